#include "gui/serverdiff/tables/ServerDiffSysAddOnsFrame.h"

#include "base/abstractdata/RowSysAddOn.h"
#include "base/abstractdata/RowUserTablesGeneric.h"
#include "base/utilities/KezDebug.h"
#include "gui/serverdiff/ServerDiffDefs.h"
#include "gui/serverdiff/tables/ServerDiffSysAddOnsView.h"

IMPLEMENT_DYNCREATE(CServerDiffSysAddOnsFrame, "CServerDiffSysAddOnsFrame", CServerDiffRQLTypeBaseFrame)

CServerDiffSysAddOnsFrame::CServerDiffSysAddOnsFrame() : CServerDiffRQLTypeBaseFrame(L"assigned addons") {}

void CServerDiffSysAddOnsFrame::GetSelectStatement(std::string& statement)
{
    const CRowSysAddOn row{CUUID()};
    if (!CRowUserTablesGeneric::BuildSelectStatement(statement, row.GetTableDescription(), {}, {}))
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"ServerDiff\\ServerDiffSysAddOnsFrame", true);
}

const CRuntimeClass* CServerDiffSysAddOnsFrame::GetViewRuntimeClass()
{
    return RUNTIME_CLASS(CServerDiffSysAddOnsView);
}
