#pragma once

// A one-server worker whose items need no preparation step: items handed to its windows go
// straight to PrepareAddToActionLog.

#include "gui/actionlog/ActionLogWorkerBaseForOneSourceServer.h"

#include <cstdint>
#include <string>
#include <vector>

class CRow;

class CActionLogWorkerBaseForOneSourceServerWithoutPreparation : public CActionLogWorkerBaseForOneSourceServer
{
public:
    using CActionLogWorkerBaseForOneSourceServer::CActionLogWorkerBaseForOneSourceServer;

    bool HasToBePrepared(const std::vector<CRow*>&) override { return false; }
};
