#include "gui/serverdiff/usersettings/ServerDiffKezUserSettingsFrame.h"

#include "base/abstractdata/RowKezUserSettings.h"
#include "base/utilities/KezDebug.h"
#include "gui/serverdiff/ServerDiffDefs.h"
#include "gui/serverdiff/usersettings/ServerDiffKezUserSettingsView.h"
#include "gui/serverdiff/usersettings/UserSettingsColumns.h"

IMPLEMENT_DYNCREATE(CServerDiffKezUserSettingsFrame, "CServerDiffKezUserSettingsFrame", CServerDiffRQLTypeBaseFrame)

CServerDiffKezUserSettingsFrame::CServerDiffKezUserSettingsFrame() : CServerDiffRQLTypeBaseFrame(kKindName) {}

CServerDiffKezUserSettingsFrame::~CServerDiffKezUserSettingsFrame() = default;

bool CServerDiffKezUserSettingsFrame::IsComparisonSupported(CRetrieveRQLDataThreadManager* left,
                                                            CRetrieveRQLDataThreadManager* right)
{
    return left != nullptr && right != nullptr && kez::serverdiff::IsServerSide(left->GetSideHandle()) &&
           kez::serverdiff::IsServerSide(right->GetSideHandle());
}

void CServerDiffKezUserSettingsFrame::GetSelectStatement(std::string& statement)
{
    const CRowKezUserSettings row;
    if (!CRowUserTablesGeneric::BuildSelectStatement(statement, row.GetTableDescription(), {}, {}))
        KezDebug::ReportError(CVSourceLoc(L"serverdiff\\ServerDiffKezUserSettingsFrame", 17), 1,
                              KezDebug::eFailedAssertion, L"", false);
}

const CRuntimeClass* CServerDiffKezUserSettingsFrame::GetViewRuntimeClass()
{
    return RUNTIME_CLASS(CServerDiffKezUserSettingsView);
}

void CServerDiffKezUserSettingsFrame::AdjustColumns(std::vector<SVListCtrlColumn>& columns,
                                                    CRetrieveRQLDataThreadManager& manager)
{
    AdjustColumnsForServer(columns, manager.GetSideHandle());
}

void CServerDiffKezUserSettingsFrame::AdjustColumnsForServer(std::vector<SVListCtrlColumn>& columns,
                                                             std::uint16_t serverId)
{
    // 255 is the id of no server.
    const std::uint16_t server = serverId == 255 ? 0 : serverId;
    bool userDone = false;
    bool categoryDone = false;
    for (SVListCtrlColumn& column : columns) {
        if (userDone && categoryDone)
            break;
        if (!userDone && column.m_strName == L"UserID") {
            column.m_strName = L"User";
            column.m_uiAlignment = SVListCtrlColumn::kAlignLeft;
            column.m_ValueText.m_pTexter =
                std::make_unique<ADTexterUserNameFromIDs>(ADTexterDataUserNameFromIDs(server));
            column.m_ValueOrder.m_pLesser =
                std::make_unique<ADLesserUserNameFromIDs>(ADLesserDataUserNameFromIDs(server));
            userDone = true;
        } else if (!categoryDone && column.m_strName == L"CategoryID") {
            column.m_strName = L"Category";
            column.m_uiAlignment = SVListCtrlColumn::kAlignLeft;
            column.m_ValueText.m_pTexter = std::make_unique<ADTexterCategoryName>();
            column.m_ValueOrder.m_pLesser = std::make_unique<ADLesserCategory>();
            categoryDone = true;
        }
    }
}
