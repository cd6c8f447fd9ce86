#pragma once

// The kind that compares the add-ons assigned to objects, of a main/replication pair: the whole table, matched by row
// UUID.

#include "gui/serverdiff/tables/ServerDiffRQLTypeBaseFrame.h"

class CServerDiffSysAddOnsFrame : public CServerDiffRQLTypeBaseFrame
{
    DECLARE_DYNCREATE(CServerDiffSysAddOnsFrame)

public:
    CServerDiffSysAddOnsFrame();

    void GetSelectStatement(std::string& statement) override;
    const CRuntimeClass* GetViewRuntimeClass() override;
};
