// The user settings kind run over two real servers that are no main/replication pair: the
// rows are read and paired, a user of the same name counts as the same user whatever its id,
// and a copy writes the target's id of that user.
#include "UserSettingsServersFixture.h"

#include "base/abstractdata/RowKezUserSettings.h"
#include "base/platform/win/Kernel.h"
#include "base/utilities/RecordingErrorReportUi.h"
#include "base/utilities/TextConversion.h"
#include "gui/platform/ui/FrameWnd.h"
#include "gui/serverdiff/ServerDiffDefs.h"
#include "gui/serverdiff/usersettings/ServerDiffKezUserSettingsFrame.h"
#include "gui/serverdiff/usersettings/ServerDiffKezUserSettingsView.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <utility>
#include <vector>

namespace kez::serverdiff::test {

namespace {

// The kind with the fixture's two attached servers as its sides.
class CTestUserSettingsFrame : public CServerDiffKezUserSettingsFrame
{
public:
    bool PrepareRetrieveManagers() override
    {
        return GetLeftRetrieveManager()->InitSide(this, sides[0].first, sides[0].second, true) &&
               GetRightRetrieveManager()->InitSide(this, sides[1].first, sides[1].second, false);
    }
    std::array<std::pair<std::uint16_t, CKezDbServerBase*>, 2> sides{};
};

class SDRemoteUserSettingsRun : public UserSettingsServersTest
{
protected:
    const CRect kHostRect{0, 0, 1000, 400};

    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(UserSettingsServersTest::SetUp());
        annaFavourite = AddSetting(left, annaId, 1, "fav");
        annaHistory = AddSetting(left, annaId, 30, "hist");
        carlBookmark = AddSetting(left, carlId, 2, "bm");
        ASSERT_NO_FATAL_FAILURE(MakeRight());
        // Right: anna under another id, her rows with it; carl's row changed; one more row of
        // anna on the left only.
        CVDBConstants::DBERROR error;
        ASSERT_TRUE(right.engine->DeleteUser(right.admin, annaId, error)) << error.GetText();
        int zed = 0;
        ASSERT_TRUE(right.engine->AddUser(right.admin, {0, "zed", "Zed", 0, 2, {}, true}, "Zed-Passw0rd!", zed, error));
        ASSERT_TRUE(right.engine->AddUser(right.admin,
                                          {0, "anna", "Anna Berg", 0, static_cast<int>(artistsId), {}, true},
                                          kAnnaPassword, annaOnRight, error));
        ASSERT_NE(annaOnRight, annaId);
        Rql(right, "UPDATE [kez_UserSettings] SET UserID = " + std::to_string(annaOnRight) +
                       " WHERE UserID = " + std::to_string(annaId));
        Rql(right, "UPDATE [kez_UserSettings] SET Value = 'bm2' WHERE UserID = " + std::to_string(carlId));
        annaPath = AddSetting(left, annaId, 3, "path");
        ASSERT_NO_FATAL_FAILURE(Attach(left));
        ASSERT_NO_FATAL_FAILURE(Attach(right));

        host = new CWnd;
        ASSERT_TRUE(host->CreateEx(0, L"Window", L"server diff", WS_OVERLAPPED | WS_VISIBLE, kHostRect, nullptr, 0));
        frame = new CTestUserSettingsFrame;
        frame->sides = {{{left.id, left.connection.get()}, {right.id, right.connection.get()}}};
        CCreateContext context;
        ASSERT_TRUE(frame->Create(nullptr, L"", WS_CHILD | WS_VISIBLE, kHostRect, host, AFX_IDW_PANE_FIRST, &context));
        leftView = dynamic_cast<CServerDiffKezUserSettingsView*>(frame->GetLeftView());
        ASSERT_NE(leftView, nullptr);
        ASSERT_NE(dynamic_cast<CServerDiffKezUserSettingsView*>(frame->GetRightView()), nullptr);
    }

    void TearDown() override
    {
        if (host) {
            host->DestroyWindow();
            delete host;
        }
        UserSettingsServersTest::TearDown();
    }

    bool RunToEnd()
    {
        if (!frame->PrepareRun())
            return false;
        frame->StartRun();
        bool ended = false;
        return Until(
            [&] { return ended || (ended = WaitForSingleObject(frame->GetRunFinishedEvent(), 0) == WAIT_OBJECT_0); },
            20000);
    }

    CVListCtrl& Left() { return leftView->GetList(); }

    // The list index of the row with that row UUID (column 6), -1 when it is not listed.
    int IndexOf(const CUUID& key)
    {
        for (std::size_t i = 0; i < Left().GetRowCount(); ++i) {
            const CRowForVListCtrl* row = Left().GetRowAt(i);
            if (const AD<CUUID>* id = row->GetColumnHolder<CUUID>(6); id && id->Get() && *id->Get() == key)
                return static_cast<int>(i);
        }
        return -1;
    }

    // A cell's text as the list draws it; "?" when the list has no such column.
    static std::wstring CellText(CVListCtrl& list, int index, std::int32_t columnId)
    {
        for (const auto& [id, column] : list.GetColumnDefinitions()) {
            if (id != columnId)
                continue;
            const CRowForVListCtrl* row = list.GetRowAt(static_cast<std::uint64_t>(index));
            const KezAD::ADBase* value = row->FindValue(static_cast<unsigned>(columnId));
            std::wstring text;
            return column.m_ValueText.GetText(text, value, value != nullptr);
        }
        return L"?";
    }

    CWnd* host = nullptr;
    CTestUserSettingsFrame* frame = nullptr;
    CServerDiffKezUserSettingsView* leftView = nullptr;
    int annaOnRight = 0;
    CUUID annaFavourite;
    CUUID annaHistory;
    CUUID carlBookmark;
    CUUID annaPath;
};

TEST_F(SDRemoteUserSettingsRun, SameUserByNameIsNoDifferenceAndACopyWritesTheTargetsId)
{
    ASSERT_TRUE(RunToEnd());
    // anna's two rows stored on both sides under her two ids are the same: not listed.
    EXPECT_EQ(Left().GetRowCount(), 2u);
    EXPECT_LT(IndexOf(annaFavourite), 0);
    EXPECT_LT(IndexOf(annaHistory), 0);
    ASSERT_GE(IndexOf(carlBookmark), 0);
    ASSERT_GE(IndexOf(annaPath), 0);

    // Both sides show their users by name, the categories by theirs.
    CVListCtrl& rightList = frame->GetRightView()->GetList();
    EXPECT_EQ(CellText(Left(), IndexOf(annaPath), 1), L"anna");
    EXPECT_EQ(CellText(Left(), IndexOf(annaPath), 4), L"PathDefault");
    EXPECT_EQ(CellText(Left(), IndexOf(carlBookmark), 1), L"carl");
    EXPECT_EQ(CellText(rightList, IndexOf(carlBookmark), 201), L"carl");
    EXPECT_EQ(CellText(rightList, IndexOf(carlBookmark), 204), L"Bookmark");

    Left().SetItemState(-1, 0, LVIS_SELECTED);
    Left().SetItemState(IndexOf(carlBookmark), LVIS_SELECTED, LVIS_SELECTED);
    Left().SetItemState(IndexOf(annaPath), LVIS_SELECTED, LVIS_SELECTED);
    // The copy's question, anna's different id (Continue), the summary.
    boxes.QueueAnswers({IDYES, IDYES, IDOK});
    leftView->OnCommandDDCLcDiff();
    const auto shown = boxes.Boxes();
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_TRUE(shown[1].text.starts_with(L"The user 'anna' exists on ")) << kez::utils::WideToUtf8(shown[1].text);
    EXPECT_TRUE(shown[2].text.find(L"1 object was copied successfully.") != std::wstring::npos)
        << kez::utils::WideToUtf8(shown[2].text);
    EXPECT_TRUE(shown[2].text.find(L"1 object was updated successfully") != std::wstring::npos)
        << kez::utils::WideToUtf8(shown[2].text);

    const std::string anna = std::to_string(annaOnRight);
    const std::string carl = std::to_string(carlId);
    std::vector<std::string> expected = {anna + ",1,fav", anna + ",3,path", anna + ",30,hist", carl + ",2,bm"};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(Settings(right), expected) << "the copied row is anna's on the right, with her id there";

    // Compared again: nothing differs any more.
    ASSERT_TRUE(RunToEnd());
    EXPECT_EQ(Left().GetRowCount(), 0u);
}

} // namespace

} // namespace kez::serverdiff::test
