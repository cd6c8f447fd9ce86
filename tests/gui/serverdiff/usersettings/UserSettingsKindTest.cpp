#include "base/abstractdata/RowForVListCtrl.h"
#include "gui/serverdiff/ServerDiffDefs.h"
#include "gui/serverdiff/usersettings/ServerDiffKezUserSettingsFrame.h"
#include "gui/serverdiff/usersettings/ServerDiffKezUserSettingsView.h"
#include "gui/serverdiff/usersettings/UserSettingsColumns.h"
#include "support/MessageBoxResponder.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

// A side's manager with a handle of the case's choosing, without a session.
class CSideManager : public CRetrieveRQLDataThreadManager
{
public:
    explicit CSideManager(std::uint16_t handle) { m_nSideHandle = handle; }
};

SVListCtrlColumn Column(std::int32_t id, const wchar_t* name)
{
    SVListCtrlColumn column = SVListCtrlColumn::Plain(id, name, 80, SVListCtrlColumn::kAlignRight, true,
                                                      KezAD::ADTexterBase(), KezAD::ADLesserBase());
    return column;
}

TEST(SDUserSettingsKind, IsTheUserSettingsTabsFrameAndReadsTheWholeTable)
{
    EXPECT_EQ(kez::serverdiff::GetKindFrameClass(kez::serverdiff::eKindUserSettings),
              RUNTIME_CLASS(CServerDiffKezUserSettingsFrame));
    std::unique_ptr<CObject> made(RUNTIME_CLASS(CServerDiffKezUserSettingsFrame)->CreateObject());
    auto* frame = dynamic_cast<CServerDiffKezUserSettingsFrame*>(made.get());
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->GetLayoutKey(), L"kez user settings");
    EXPECT_EQ(frame->GetViewRuntimeClass(), RUNTIME_CLASS(CServerDiffKezUserSettingsView));
    std::string statement;
    frame->GetSelectStatement(statement);
    EXPECT_EQ(statement, "SELECT * FROM [kez_UserSettings]");

    // Any two servers, paired or not; never an archive.
    struct SCase
    {
        std::uint16_t left;
        std::uint16_t right;
        bool supported;
    };
    const SCase cases[] = {{1, 2, true}, {3, 3, true}, {1, 257, false}, {257, 2, false}, {256, 258, false}};
    for (const SCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.left) + " " + std::to_string(c.right));
        CSideManager left(c.left);
        CSideManager right(c.right);
        EXPECT_EQ(frame->IsComparisonSupported(&left, &right), c.supported);
    }
    EXPECT_FALSE(frame->IsComparisonSupported(nullptr, nullptr));
}

TEST(SDUserSettingsKind, IdColumnsShowNamesLeftAligned)
{
    for (const std::uint16_t server : {std::uint16_t{3}, std::uint16_t{255}}) {
        SCOPED_TRACE(server);
        std::vector<SVListCtrlColumn> columns = {Column(201, L"UserID"),   Column(202, L"Application"),
                                                 Column(203, L"DateTime"), Column(204, L"CategoryID"),
                                                 Column(205, L"Value"),    Column(6, L"UUID")};
        CServerDiffKezUserSettingsFrame::AdjustColumnsForServer(columns, server);
        EXPECT_EQ(columns[0].m_strName, L"User");
        EXPECT_EQ(columns[0].m_uiAlignment, SVListCtrlColumn::kAlignLeft);
        const auto* userText = dynamic_cast<const ADTexterUserNameFromIDs*>(columns[0].m_ValueText.m_pTexter.get());
        const auto* userOrder = dynamic_cast<const ADLesserUserNameFromIDs*>(columns[0].m_ValueOrder.m_pLesser.get());
        ASSERT_NE(userText, nullptr);
        ASSERT_NE(userOrder, nullptr);
        EXPECT_EQ(userText->GetData().GetServerId(), server == 255 ? 0 : server);
        EXPECT_EQ(userOrder->GetData().GetServerId(), server == 255 ? 0 : server);
        EXPECT_EQ(columns[3].m_strName, L"Category");
        EXPECT_EQ(columns[3].m_uiAlignment, SVListCtrlColumn::kAlignLeft);
        EXPECT_NE(dynamic_cast<const ADTexterCategoryName*>(columns[3].m_ValueText.m_pTexter.get()), nullptr);
        EXPECT_NE(dynamic_cast<const ADLesserCategory*>(columns[3].m_ValueOrder.m_pLesser.get()), nullptr);
        // The others keep what they had.
        for (std::size_t i : {1u, 2u, 4u, 5u}) {
            EXPECT_EQ(columns[i].m_uiAlignment, SVListCtrlColumn::kAlignRight);
            EXPECT_EQ(typeid(*columns[i].m_ValueText.m_pTexter), typeid(KezAD::ADTexterBase));
        }
        EXPECT_EQ(columns[1].m_strName, L"Application");
    }
}

TEST(SDUserSettingsKind, ViewNamesItsTableAndForgetsItsAnswersAtEachCopy)
{
    CServerDiffKezUserSettingsView view;
    EXPECT_EQ(view.GetTableName(), "kez_UserSettings");

    // Two servers without connections: a row is skipped silently.
    kez::test::MessageBoxResponder responder(IDOK);
    CRowForVListCtrl row;
    row.AddColumn<short>(1, 5);
    EXPECT_FALSE(view.PrepareRowForCopy(row, 1, 2));
    EXPECT_EQ(view.GetUserMapping().GetMap().at(5), 0);
    EXPECT_EQ(responder.Count(), 0u);
    view.OnBeforeDDC(CServerDiffTypeBaseView::kCmdCopy, 1, 2);
    EXPECT_TRUE(view.GetUserMapping().GetMap().empty());
}

} // namespace
