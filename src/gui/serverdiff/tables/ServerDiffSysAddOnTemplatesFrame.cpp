#include "gui/serverdiff/tables/ServerDiffSysAddOnTemplatesFrame.h"

#include "base/abstractdata/RowSysAddOnTemplate.h"
#include "base/abstractdata/RowUserTablesGeneric.h"
#include "base/utilities/KezDebug.h"
#include "gui/serverdiff/ServerDiffDefs.h"
#include "gui/serverdiff/tables/ServerDiffSysAddOnTemplatesView.h"

IMPLEMENT_DYNCREATE(CServerDiffSysAddOnTemplatesFrame, "CServerDiffSysAddOnTemplatesFrame", CServerDiffRQLTypeBaseFrame)

CServerDiffSysAddOnTemplatesFrame::CServerDiffSysAddOnTemplatesFrame() : CServerDiffRQLTypeBaseFrame(L"addons") {}

void CServerDiffSysAddOnTemplatesFrame::GetSelectStatement(std::string& statement)
{
    const CRowSysAddOnTemplate row{CUUID()};
    if (!CRowUserTablesGeneric::BuildSelectStatement(statement, row.GetTableDescription(), {}, {}))
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"ServerDiff\\ServerDiffSysAddOnTemplatesFrame", true);
}

const CRuntimeClass* CServerDiffSysAddOnTemplatesFrame::GetViewRuntimeClass()
{
    return RUNTIME_CLASS(CServerDiffSysAddOnTemplatesView);
}
