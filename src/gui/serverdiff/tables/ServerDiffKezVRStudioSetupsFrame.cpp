/*
 * Supplies what CServerDiffRQLTypeBaseFrame needs to compare one table: whether two sides qualify,
 * the statement each retrieve thread sends and the view class of the lists.
 */
#include "gui/serverdiff/tables/ServerDiffKezVRStudioSetupsFrame.h"

#include "base/abstractdata/RowKezVRStudioSetup.h"
#include "base/abstractdata/RowUserTablesGeneric.h"
#include "base/utilities/KezDebug.h"
#include "gui/serverdiff/ServerDiffDefs.h"
#include "gui/serverdiff/tables/ServerDiffKezVRStudioSetupsView.h"

IMPLEMENT_DYNCREATE(CServerDiffKezVRStudioSetupsFrame, "CServerDiffKezVRStudioSetupsFrame", CServerDiffRQLTypeBaseFrame)

CServerDiffKezVRStudioSetupsFrame::CServerDiffKezVRStudioSetupsFrame()
    : CServerDiffRQLTypeBaseFrame(L"kez vr studio setups")
{
}

bool CServerDiffKezVRStudioSetupsFrame::IsComparisonSupported(CRetrieveRQLDataThreadManager* left,
                                                              CRetrieveRQLDataThreadManager* right)
{
    // Unlike the base check this asks for no deploy partner, so StartRetrieveThreads installs its
    // comparison of users by name for servers that are no pair.
    return left != nullptr && right != nullptr && kez::serverdiff::IsServerSide(left->GetSideHandle()) &&
           kez::serverdiff::IsServerSide(right->GetSideHandle());
}

void CServerDiffKezVRStudioSetupsFrame::GetSelectStatement(std::string& statement)
{
    // Built only to reach the table description; no setup is read through this row.
    const CRowKezVRStudioSetup row{CUUID()};
    if (!CRowUserTablesGeneric::BuildSelectStatement(statement, row.GetTableDescription(), {}, {}))
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"ServerDiff\\ServerDiffKezVRStudioSetupsFrame", true);
}

const CRuntimeClass* CServerDiffKezVRStudioSetupsFrame::GetViewRuntimeClass()
{
    return RUNTIME_CLASS(CServerDiffKezVRStudioSetupsView);
}
