#include "gui/serverdiff/tables/ServerDiffTasksFrame.h"

#include "base/abstractdata/DBFieldValue.h"
#include "base/abstractdata/DBTask.h"
#include "base/abstractdata/RowSysTask.h"
#include "base/abstractdata/RowUserTablesGeneric.h"
#include "base/utilities/KezDebug.h"
#include "gui/serverdiff/tables/ServerDiffTasksView.h"

IMPLEMENT_DYNCREATE(CServerDiffTasksFrame, "CServerDiffTasksFrame", CServerDiffRQLTypeBaseFrame)

CServerDiffTasksFrame::CServerDiffTasksFrame() : CServerDiffRQLTypeBaseFrame(L"tasks") {}

void CServerDiffTasksFrame::GetSelectStatement(std::string& statement)
{
    // Only the deploy tasks: the table holds the tasks of other applications as well.
    const std::vector<SUserTableCondition> filter = {
        SDBFieldCondition(SDBFieldValue(CRowSysTask::eColApplicationID, CDBTask::DeployTaskApplicationID()))};
    const CRowSysTask row{CUUID()};
    if (!CRowUserTablesGeneric::BuildSelectStatement(statement, row.GetTableDescription(), {}, filter))
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"ServerDiff\\ServerDiffTasksFrame", true);
}

const CRuntimeClass* CServerDiffTasksFrame::GetViewRuntimeClass()
{
    return RUNTIME_CLASS(CServerDiffTasksView);
}
