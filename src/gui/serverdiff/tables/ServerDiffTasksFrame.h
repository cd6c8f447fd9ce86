#pragma once

// The kind that compares the deploy tasks of two servers: the rows of "sys_Scheduler_Task" of
// the deploy-task application, matched by row UUID.

#include "gui/serverdiff/tables/ServerDiffRQLTypeBaseFrame.h"

class CServerDiffTasksFrame : public CServerDiffRQLTypeBaseFrame
{
    DECLARE_DYNCREATE(CServerDiffTasksFrame)

public:
    CServerDiffTasksFrame();

    void GetSelectStatement(std::string& statement) override;
    const CRuntimeClass* GetViewRuntimeClass() override;
};
