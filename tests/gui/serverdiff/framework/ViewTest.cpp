/*
 * Checks the pair of list views that show the left and right side of a server comparison, from
 * layout and selection to menus and refusals. Both lists show the same row objects: the left one
 * owns them and the right one borrows them, so rows go into the left list first and are then
 * handed across. Right-hand column ids are the left ones plus 200, except for the shared key
 * column 1. Tests that depend on which servers or archives are compared set the frame's handles
 * and then call PrepareRun, because the views learn their sides from it. The wording and refusal
 * rules are static functions and are checked from tables without a run.
 */
#include "TestKindFrame.h"

#include "base/utilities/RegistryUtilityCU.h"

#include "gui/platform/ui/ListViewDefs.h"
#include "gui/platform/ui/Menu.h"
#include "gui/platform/ui/ProgressCtrl.h"
#include "gui/platform/ui/Resizable.h"
#include "support/MessageBoxResponder.h"

#include <algorithm>

namespace {

using kez::serverdiff::test::CDiffRow;
using kez::serverdiff::test::kColName;
using kez::serverdiff::test::kColSide;
using kez::serverdiff::test::SDFrameworkFixture;
using kez::ui::test::RunLoopUntil;
using View = CServerDiffTypeBaseView;

// Adds row filling, name reading and faked list notifications to the shared frame fixture, so that
// the tests below can work on both lists without a real comparison.
class SDFrameworkViewTest : public SDFrameworkFixture
{
protected:
    // Rows "r00" ... in the left list, shown by the right one, as a run leaves them.
    void Fill(int count)
    {
        for (int i = 0; i < count; ++i) {
            // Seven characters and the terminator fit, and the two-digit padding makes text order
            // equal to number order for counts up to 100, which the sorting test relies on.
            wchar_t name[8];
            swprintf(name, 8, L"r%02d", i);
            // Even rows have both sides and odd rows only the right one, so with four rows r01 and
            // r03 are missing on the left.
            auto* row = new CDiffRow(name, i % 2 == 0, true);
            // A refused row still belongs to the caller and has to be deleted here; an accepted
            // one belongs to the left list.
            if (!Left().AddRow(row, false)) {
                delete row;
                ADD_FAILURE() << "row " << i << " refused";
            }
        }
        Left().SetItemCountEx(count, LVSICF_NOINVALIDATEALL);
        // The right list takes over the row pointers, so this has to come after the last row has
        // been added.
        frame->GetRightView()->TakeRowsFrom(Left());
    }

    static std::vector<std::wstring> Names(const CVListCtrl& list)
    {
        std::vector<std::wstring> names;
        // The cast holds because the rows in these lists come from Fill, which creates nothing but
        // CDiffRow objects.
        for (const CRowForVListCtrl* row : list.GetRows())
            names.push_back(static_cast<const CDiffRow*>(row)->Name());
        return names;
    }

    // Sends the view the message its list would send on a click. The list itself is not touched,
    // so the clicked row does not become selected there. SendMessage returns only after the view
    // has handled the message, so the structure may live on the stack.
    static void Notify(View& view, UINT code, int item)
    {
        NMITEMACTIVATE notification;
        notification.hdr.hwndFrom = view.GetList().GetSafeHwnd();
        notification.hdr.idFrom = View::kListId;
        notification.hdr.code = code;
        notification.iItem = item;
        view.SendMessage(WM_NOTIFY, View::kListId, reinterpret_cast<LPARAM>(&notification));
    }
};

TEST_F(SDFrameworkViewTest, StatusBarParts)
{
    struct Case
    {
        int cx;
        int first;
        int second;
    };
    // The second part ends at the width, but at no less than 300. The first ends at half the width
    // less 40, rounded down, but at no less than 120: 322 gives 161 - 40 = 121, 321 gives 160 - 40
    // = 120, and 1000 gives 460.
    const Case cases[] = {{1, 120, 300},   {200, 120, 300}, {300, 120, 300}, {301, 120, 301},
                          {320, 120, 320}, {321, 120, 321}, {322, 121, 322}, {1000, 460, 1000}};
    for (const Case& c : cases)
        EXPECT_EQ(View::GetStatusBarParts(c.cx), std::make_pair(c.first, c.second)) << c.cx;
}

TEST_F(SDFrameworkViewTest, RepositionProgressPlacesTheBarInPartOne)
{
    View& view = *frame->GetLeftView();
    for (const auto& [cx, first, second] : {std::tuple{250, 120, 300}, std::tuple{1000, 460, 1000}}) {
        view.RepositionProgress(cx);
        int parts[2] = {0, 0};
        // The count is asserted first, since the two ends mean nothing unless the bar really has
        // two parts.
        ASSERT_EQ(view.GetStatusBar().GetParts(2, parts), 2);
        EXPECT_EQ(parts[0], first) << cx;
        EXPECT_EQ(parts[1], second) << cx;
        const CRect bar = kez::ui::GetRectInAncestor(*view.GetProgress(), view.GetStatusBar());
        // The bar keeps 5 pixels free at both ends of the second part. For a width of 250 the
        // parts end at 120 and 300, so it runs from 125 to 295; for 1000 it runs from 465 to 995.
        EXPECT_EQ(bar, CRect(first + 5, 4, first + 5 + (second - first) - 10, 18)) << cx;
    }
    EXPECT_EQ(view.GetProgress()->GetDlgCtrlID(), 4750);
    EXPECT_EQ(view.GetStatusBar().GetDlgCtrlID(), 59646);
}

TEST_F(SDFrameworkViewTest, TheViewsKnowTheirSide)
{
    EXPECT_TRUE(frame->GetLeftView()->IsLeft());
    EXPECT_FALSE(frame->GetRightView()->IsLeft());
    EXPECT_TRUE(Left().OwnsRows());
    EXPECT_FALSE(Right().OwnsRows()) << "the right list never deletes the rows it shows";
    EXPECT_EQ(frame->GetLeftView()->GetColumnOffset(), 0u);
    // The offset turns a left column id into the right one, so one row can hold the values of both
    // sides under different ids.
    EXPECT_EQ(frame->GetRightView()->GetColumnOffset(), 200u);
    EXPECT_EQ(frame->GetOtherView(frame->GetLeftView()), frame->GetRightView());
    EXPECT_EQ(frame->GetOtherView(frame->GetRightView()), frame->GetLeftView());
}

TEST_F(SDFrameworkViewTest, ShowColumnsRightOffsetsAllButTheKey)
{
    // Column 1 identifies the row on both sides and keeps its id, while 5 becomes 205.
    frame->ShowColumnsRight({1, 5});
    std::vector<std::int32_t> shown;
    for (const auto& [id, column] : Right().GetDisplayedColumns())
        shown.push_back(id);
    EXPECT_EQ(shown, (std::vector<std::int32_t>{1, 205}));
    // An empty list does not hide everything: the left list then shows its columns 1 and 2.
    frame->ShowColumnsLeft({});
    shown.clear();
    for (const auto& [id, column] : Left().GetDisplayedColumns())
        shown.push_back(id);
    EXPECT_EQ(shown, (std::vector<std::int32_t>{1, 2}));
}

TEST_F(SDFrameworkViewTest, EachListKeepsItsLayoutUnderTheKindsKey)
{
    const std::wstring key = L"Software\\Kez QZ Manager Tests\\Server diff\\listcontrols";
    // Only the left list is changed, so the right one serves as the control when the layouts are
    // read back.
    Left().HideColumn(kColSide);
    frame->SaveListLayouts(key);
    std::vector<std::wstring> sides;
    CRegistryUtilityCU(key + L"\\test kind").GetSubKeys(sides, false, false);
    // The order in which the registry lists subkeys is not part of what is checked, so the names
    // are sorted before they are compared.
    std::sort(sides.begin(), sides.end());
    EXPECT_EQ(sides, (std::vector<std::wstring>{L"left", L"right"}));

    // The columns are shown afresh between saving and loading, so that the zero width checked
    // below has to come from the stored layout and not from the earlier HideColumn.
    frame->ShowColumnsLeft({});
    frame->LoadListLayouts(key);
    EXPECT_EQ(Left().GetColumnWidthById(kColSide), 0) << "the left list's hidden column";
    EXPECT_NE(Right().GetColumnWidthById(kColSide + 200), 0) << "the right list keeps its own";
}

TEST_F(SDFrameworkViewTest, ClickingARowOfOneListSelectsItInTheOther)
{
    Fill(60);
    // The list has no page size until it has been laid out, and the scrolling below needs one.
    ASSERT_TRUE(RunLoopUntil([&] { return Right().GetCountPerPage() > 0; }));
    Right().EnsureVisible(59, FALSE);
    // Scroll takes pixels, so three rows are converted by the row height. Going back from the last
    // row leaves the list somewhere between its two ends, where a copied position can be told from
    // a list that merely hit its limit.
    Right().Scroll(CSize(0, -3 * static_cast<int>(Right().View()->verticalHeader()->defaultSectionSize())));
    const int top = Right().GetTopIndex();
    // With a top index of 0 the comparison below would pass even if the other list had not
    // scrolled at all.
    ASSERT_GT(top, 0);
    Notify(*frame->GetRightView(), NM_CLICK, 7);
    EXPECT_EQ(Left().GetNextItem(-1, LVNI_SELECTED), 7);
    // The first selected row is 7 and none follows it, so exactly one row is selected.
    EXPECT_EQ(Left().GetNextItem(7, LVNI_SELECTED), -1);
    EXPECT_EQ(Left().GetTopIndex(), top) << "scrolled to the same place";

    // A click beside the rows leaves the other list alone.
    Notify(*frame->GetLeftView(), NM_CLICK, -1);
    // The right list had no selection of its own, because Notify only sends the message; a click
    // with item -1 must not give it one.
    EXPECT_EQ(Right().GetNextItem(-1, LVNI_SELECTED), -1);
    EXPECT_EQ(ReportCount(), baseReports) << LastReport();
}

TEST_F(SDFrameworkViewTest, SortingOneListShowsTheSameOrderInTheOther)
{
    Fill(10);
    struct Case
    {
        const char* name;
        bool sortLeft;
        bool ascending;
    };
    // The rows start in ascending order and each case reverses the order left by the one before,
    // so no case can pass without a real sort.
    for (const Case& c : {Case{"left, descending", true, false}, Case{"right, ascending", false, true},
                          Case{"right, descending", false, false}, Case{"left, ascending", true, true}}) {
        CVListCtrl& sorted = c.sortLeft ? Left() : Right();
        CVListCtrl& other = c.sortLeft ? Right() : Left();
        sorted.SortByColumn(kColName, true, false, false, c.ascending);
        // The left list's names serve only as the set of texts; the expected order is worked out
        // apart from the list's own sorting.
        std::vector<std::wstring> expected = Names(Left());
        std::sort(expected.begin(), expected.end());
        if (!c.ascending)
            std::reverse(expected.begin(), expected.end());
        EXPECT_EQ(Names(sorted), expected) << c.name;
        // This compares row pointers, so the other list must show the very same objects in the
        // same order, not just equal texts.
        EXPECT_EQ(other.GetRows(), sorted.GetRows()) << c.name;
        EXPECT_TRUE(other.GetSortKeys().empty()) << c.name << ": no sort marks";
        EXPECT_TRUE(other.GetSortOnHeaderClick()) << c.name;
    }
    EXPECT_EQ(Left().GetRowCount(), 10u);
}

TEST_F(SDFrameworkViewTest, AreAllSelectedMissing)
{
    Fill(4);
    // With nothing selected the answer is true, so a caller that needs a selection has to check
    // for one itself.
    EXPECT_TRUE(frame->GetLeftView()->AreAllSelectedMissing(kColSide)) << "nothing selected";
    // Rows 1 and 3 lack the left side.
    Left().SelectRowAt(1, true, false);
    Left().SelectRowAt(3, false, false);
    EXPECT_TRUE(frame->GetLeftView()->AreAllSelectedMissing(kColSide));
    // The same two rows do have their right side, so the answer depends on the column asked for.
    EXPECT_FALSE(frame->GetLeftView()->AreAllSelectedMissing(kColSide + 200));
    // Row 2 has its left side, and a single such row is enough to turn the answer to false.
    Left().SelectRowAt(2, false, false);
    EXPECT_FALSE(frame->GetLeftView()->AreAllSelectedMissing(kColSide));
}

TEST_F(SDFrameworkViewTest, CopyMenuTexts)
{
    const std::wstring server = L"prod@HOST";
    const std::wstring archive = L"/data/backup.kza";
    struct Case
    {
        std::uint16_t source;
        std::uint16_t target;
        const std::wstring* name;
        const wchar_t* text;
    };
    // The verb follows from the kinds of both ends, with handles from 256 up worded as archives:
    // server to server is DDC, archive to server Import, server to archive Export, archive to
    // archive Copy. Targets 0 and 256 stand for no particular one and give the open text without a
    // name. For other targets a null name gives an empty text.
    const Case cases[] = {
        {3, 0, nullptr, L"&DDC to ..."},
        {257, 0, nullptr, L"&Import to ..."},
        {3, 4, &server, L"&DDC to server 'prod@HOST'..."},
        {257, 4, &server, L"&Import to server 'prod@HOST'..."},
        {3, 4, nullptr, L""},
        {3, 256, nullptr, L"&Export to ..."},
        {257, 256, nullptr, L"&Copy to ..."},
        {3, 258, &archive, L"&Export to archive '/data/backup.kza'..."},
        {256, 258, &archive, L"&Copy to archive '/data/backup.kza'..."},
        {3, 258, nullptr, L""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(View::GetCopyMenuText(c.source, c.target, c.name), c.text) << c.source << " to " << c.target;
}

TEST_F(SDFrameworkViewTest, TheContextMenuTakesTheCopyText)
{
    frame->handles = {257, 256};
    ASSERT_TRUE(frame->PrepareRun());
    struct Case
    {
        bool left;
        const wchar_t* text;
    };
    // From the archive to the placeholder; from the placeholder to an archive that is gone.
    for (const Case& c : {Case{true, L"&Copy to ..."}, Case{false, L"&DDC to..."}}) {
        // The menu is loaded anew for each case, so a text set for the left view cannot show up in
        // the check of the right one.
        CMenu menu;
        ASSERT_TRUE(menu.LoadMenu(View::kContextMenuId));
        CMenu* popup = menu.GetSubMenu(0);
        ASSERT_NE(popup, nullptr);
        (c.left ? frame->GetLeftView() : frame->GetRightView())->SetCopyMenuText(popup);
        std::wstring text;
        popup->GetMenuString(View::kCmdCopy, text, MF_BYCOMMAND);
        // The second case leaves the entry as loaded. It can be told from a text built by
        // GetCopyMenuText, which has a space before the dots.
        EXPECT_EQ(text, c.text);
        // Only the copy entry may change; the others have to keep their loaded texts.
        for (const auto& [id, entry] :
             {std::pair{View::kCmdVerifyRestore, L"&Verify/restore..."}, std::pair{View::kCmdDelete, L"Delete...\tDel"},
              std::pair{View::kCmdRemoveCorrupt, L"&Remove corrupt..."},
              std::pair{View::kCmdProperties, L"&Properties..."}}) {
            popup->GetMenuString(id, text, MF_BYCOMMAND);
            EXPECT_EQ(text, entry);
        }
    }
}

TEST_F(SDFrameworkViewTest, CheckSourceAndTargetRefusesServersThatAreGone)
{
    kez::test::MessageBoxResponder boxes;
    View& view = *frame->GetLeftView();
    const std::uint16_t gone = 5;
    const std::uint16_t archive = 257;
    struct Case
    {
        const char* name;
        const std::uint16_t* source;
        const std::uint16_t* target;
        bool forDDC;
        bool askSource;
        bool askTarget;
        bool result;
        const wchar_t* box;
    };
    // A side's server is looked up only when its out pointer is given, which is why the fifth case
    // passes with two gone servers. The DDC flag just selects the wording. The quotes in the texts
    // are empty because a gone server has no name to show, and an archive passes with a null
    // server.
    const Case cases[] = {
        {"DDC from a gone server", &gone, &archive, true, false, false, false,
         L"Sorry,\nDDC is not possible at the moment, because the source server '' is not available anymore!"},
        {"DDC to a gone server", &archive, &gone, true, false, true, false,
         L"Sorry,\nDDC is not possible at the moment, because the target server '' is not available anymore!"},
        {"a gone server's connection", &gone, nullptr, false, true, false, false,
         L"Sorry,\nThe server '' is not available anymore!"},
        {"a gone target's connection", &archive, &gone, false, false, true, false,
         L"Sorry,\nThe server '' is not available anymore!"},
        {"a gone server, nothing asked", &gone, &gone, false, false, false, true, nullptr},
        {"between archives", &archive, &archive, true, true, true, true, nullptr},
    };
    for (const Case& c : cases) {
        boxes.Clear();
        // This non-null mark is not dereferenced here; it lets the checks below tell a pointer
        // that was set to null from one that was left alone.
        CKezDbServerBase* source = reinterpret_cast<CKezDbServerBase*>(0x10);
        CKezDbServerBase* target = reinterpret_cast<CKezDbServerBase*>(0x10);
        EXPECT_EQ(view.CheckSourceAndTarget(c.source, c.target, c.forDDC, c.askSource ? &source : nullptr,
                                            c.askTarget ? &target : nullptr),
                  c.result)
            << c.name;
        if (c.askSource) {
            EXPECT_EQ(source, nullptr) << c.name;
        }
        if (c.askTarget) {
            EXPECT_EQ(target, nullptr) << c.name;
        }
        // This must stop the test on a mismatch, because Last below needs a box to read.
        ASSERT_EQ(boxes.Count(), c.box ? 1u : 0u) << c.name;
        if (c.box) {
            EXPECT_EQ(boxes.Last().text, c.box) << c.name;
        }
    }
}

TEST_F(SDFrameworkViewTest, DDCDirectionsBetweenServers)
{
    const std::wstring recovery =
        L"Sorry,\nDDC is not possible at the moment, since the Main server is currently in recovery mode!";
    const std::wstring replication = L"Sorry,\nDDC to a Replication server is not allowed from a source server other "
                                     L"than the Main server in the same cluster!";
    struct Case
    {
        const char* name;
        bool partners;
        bool mainInRecovery;
        int targetType;
        const std::wstring* refusal;
    };
    // Partnership is decided first: partners are refused only while the Main server recovers, and
    // others only when the target is of type 3. The fourth case therefore gets the replication
    // text although recovery is on.
    const Case cases[] = {
        {"partners", true, false, 3, nullptr},
        {"partners while the Main server recovers", true, true, 3, &recovery},
        {"Standard to Replication, no partners", false, false, 3, &replication},
        {"to a Replication server, recovery not asked", false, true, 3, &replication},
        {"Standard to Main", false, false, 2, nullptr},
        {"Main to Standard", false, false, 1, nullptr},
    };
    for (const Case& c : cases)
        EXPECT_EQ(View::GetDDCRefusal(c.partners, c.mainInRecovery, c.targetType), c.refusal ? *c.refusal : L"")
            << c.name;
}

TEST_F(SDFrameworkViewTest, GetSelectedItemAndSidesNeedsASelectedRow)
{
    Fill(3);
    frame->handles = {257, 258};
    ASSERT_TRUE(frame->PrepareRun());
    View& view = *frame->GetRightView();
    // The nines are marks: after the failed call the index must be -1 and the source 0, so old
    // values do not survive a failure.
    int index = 9;
    std::uint16_t source = 9;
    std::uint16_t target = 9;
    EXPECT_FALSE(view.GetSelectedItemAndSides(true, &index, &source, nullptr, &target, nullptr));
    EXPECT_EQ(index, -1);
    EXPECT_EQ(source, 0);
    Right().SelectRowAt(2, true, false);
    EXPECT_TRUE(view.GetSelectedItemAndSides(true, &index, &source, nullptr, &target, nullptr));
    EXPECT_EQ(index, 2);
    // Source means the side of the view that is asked, so the right view reports 258 as source and
    // 257 as target.
    EXPECT_EQ(source, 258);
    EXPECT_EQ(target, 257);
}

} // namespace
