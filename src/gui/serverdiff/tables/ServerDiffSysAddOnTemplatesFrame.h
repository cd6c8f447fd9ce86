#pragma once

// The kind that compares the add-on templates of a main/replication pair: the whole table, matched by row UUID.

#include "gui/serverdiff/tables/ServerDiffRQLTypeBaseFrame.h"

class CServerDiffSysAddOnTemplatesFrame : public CServerDiffRQLTypeBaseFrame
{
    DECLARE_DYNCREATE(CServerDiffSysAddOnTemplatesFrame)

public:
    CServerDiffSysAddOnTemplatesFrame();

    void GetSelectStatement(std::string& statement) override;
    const CRuntimeClass* GetViewRuntimeClass() override;
};
