/*
 * Drives the server check window through its public methods and window messages, without running a
 * real check. The tests open it by way of the fixture or the static Display, feed it rows, options
 * or thread messages, and then compare controls, texts, counters and recorded message boxes.
 * Messages carry heap objects whose ownership is given up on sending, so Report and the similar
 * lambda further down release them into the LPARAM. Option tests set the value first, then push it
 * to the boxes with UpdateData(FALSE), and only then trigger whatever depends on it. Many tests
 * walk a table of cases in one window, so each round has to clear the rows or selection left by
 * the round before.
 */
#include "CheckDialogFixture.h"

#include "gui/explore/search/VThreadDBSearchExMessages.h"
#include "gui/monitor/checkserver/CheckListExport.h"
#include "gui/monitor/checkserver/CheckServerUtilityInstaller.h"
#include "gui/monitor/checkserver/RowTavikError.h"
#include "gui/monitor/checkserver/threads/CheckServerEvents.h"
#include "gui/monitor/checkserver/threads/VThreadCheckServerCoordinator.h"
#include "gui/platform/ui/Menu.h"
#include "gui/platform/ui/MenuDefs.h"
#include "gui/shell/seams/FeatureWindowsTable.h"

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QWidget>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace kez::checkserver::test {
namespace {

using D = CDlgCheckServerUtility;
using C = CVThreadCheckServerCoordinator;
using kez::ui::test::RunLoopUntil;

// Spliced into the expected refusal text below, so it has to equal the minimum version that the
// window itself names.
constexpr const wchar_t* kVersionOfCheck = L"2.2.2.0";

// Posts nothing: hands the coordinator's report to the window as its message does.
void Report(D& window, WPARAM kind, std::uint64_t value = 0, std::unique_ptr<CRowFilesForVListCtrlCoIS> row = nullptr)
{
    // The event holds the row in a unique_ptr, so moving the row in and then releasing the event
    // hands both over together. A null row suits messages that carry only a number.
    auto event = std::make_unique<SCheckServerEvent>();
    event->ullValue = value;
    event->pRow = std::move(row);
    window.OnThreadCoordinatorEventMessage(kind, reinterpret_cast<LPARAM>(event.release()));
}

// Splits at '\n' and keeps blank lines in the middle as empty strings, so indexes match the shown
// lines. A final newline adds no extra entry: "a\n\nb\n" gives three lines.
std::vector<std::wstring> Lines(const std::wstring& text)
{
    std::vector<std::wstring> lines;
    std::wstringstream in(text);
    for (std::wstring line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

TEST_F(CheckDialogTest, OpensOnceForAnAdministratorAndComesForward)
{
    // The second argument asks for a message box on refusal. On success no box may appear, which
    // the count of 0 further down confirms.
    EXPECT_TRUE(D::IsItPossibleToRunCheckServerUtility(serverId, true));
    D::Display(nullptr, &serverId);
    D* window = D::FindOpen();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(Text(*window), L"Check server");
    EXPECT_EQ(window->GetCurrentServer(), serverId);
    // GetManagedWnd takes the id by address, hence the named variable.
    const unsigned id = IDW_MANAGED_CHECK_SERVER;
    EXPECT_EQ(CVWindowsManager::GetManagedWnd(&id), window);

    // A second opening brings the open window back from the task bar and makes none.
    window->ShowWindow(SW_MINIMIZE);
    // No server is passed here, yet no server choice or refusal follows, because the open window
    // is found first.
    D::Display(nullptr, nullptr);
    EXPECT_EQ(D::FindOpen(), window);
    EXPECT_FALSE(window->GetWidget()->isMinimized());
    EXPECT_EQ(boxes.Count(), 0u);

    // Closing while idle asks nothing and frees the registry's slot.
    window->SendMessage(WM_COMMAND, MAKEWPARAM(D::IDC_PB_CLOSE, 0), 0);
    EXPECT_EQ(D::FindOpen(), nullptr);
    EXPECT_EQ(boxes.Count(), 0u);
}

// Installing fills two places: the table passed in and the explorer's global operations. Both
// routes must lead to the same window, and removal must withdraw both, since the global operations
// outlive this test's table.
TEST_F(CheckDialogTest, TheMainMenuAndTheExplorersServerMenuOpenIt)
{
    kez::shell::CFeatureWindowsTable table;
    InstallCheckServerUtility(table);
    constexpr UINT kCheckCommand = 33619;
    ASSERT_TRUE(table.IsAvailable(kCheckCommand));
    ASSERT_TRUE(kez::explore::GetExploreOperations().IsAvailable(kez::explore::EExploreOperation::eCheckServer));

    kez::explore::SExploreOperationRequest request;
    request.operation = kez::explore::EExploreOperation::eCheckServer;
    request.serverId = serverId;
    EXPECT_TRUE(kez::explore::GetExploreOperations().Open(request));
    ASSERT_NE(D::FindOpen(), nullptr);
    EXPECT_EQ(D::FindOpen()->GetCurrentServer(), serverId);
    // The window has to go before the second route is tried, otherwise FindOpen would still return
    // the first one and prove nothing about the menu.
    D::FindOpen()->DestroyWindow();

    kez::shell::SFeatureWindowRequest menu;
    // Unlike the explorer's request, this one names no server, so the window has to find a
    // suitable one by itself.
    menu.command = kCheckCommand;
    EXPECT_TRUE(table.Display(menu));
    EXPECT_NE(D::FindOpen(), nullptr);

    RemoveCheckServerUtility(table);
    EXPECT_FALSE(table.IsAvailable(kCheckCommand));
    EXPECT_FALSE(kez::explore::GetExploreOperations().IsAvailable(kez::explore::EExploreOperation::eCheckServer));
}

TEST_F(CheckDialogTest, RefusesServersThatAreGone)
{
    // With false as second argument the refusal is silent: the caller gets only the result and no
    // box is shown.
    EXPECT_FALSE(D::IsItPossibleToRunCheckServerUtility(0, false));
    EXPECT_EQ(boxes.Count(), 0u);
    // Id 0 and the top value 255 are tried beside an ordinary unused id, so the limits of the id
    // range are refused with the same text and not treated as special.
    for (std::uint16_t gone : {std::uint16_t{0}, std::uint16_t{200}, std::uint16_t{255}}) {
        EXPECT_FALSE(D::IsItPossibleToRunCheckServerUtility(gone, true)) << gone;
        EXPECT_EQ(boxes.Last().text, L"Sorry, the server is not available anymore.\nIt is not possible to run the "
                                     L"'Check server utility' on it.");
    }
    const std::uint16_t gone = 200;
    D::Display(nullptr, &gone);
    EXPECT_EQ(D::FindOpen(), nullptr);
}

class CheckDialogAsPaulTest : public CheckDialogTest
{
protected:
    void SetUp() override
    {
        // The user has to be set before the base class runs its set-up, because the set-up is what
        // works with this name. Setting it afterwards would come too late for the tests below.
        consoleUser = "paul";
        CheckDialogTest::SetUp();
    }
};

TEST_F(CheckDialogAsPaulTest, RefusesAUserWhoIsNoAdministrator)
{
    EXPECT_FALSE(D::IsItPossibleToRunCheckServerUtility(serverId, true));
    // A refusal for one given server speaks about that server. The menu route further down has no
    // server to speak about and lists the criteria instead.
    EXPECT_EQ(boxes.Last().text, L"Sorry, but you must be logged in as an administrator on this server\nto use the "
                                 L"'Check server utility'.");
    // A refusal warns with its picture.
    EXPECT_EQ(boxes.Last().type & MB_ICONMASK, static_cast<UINT>(MB_ICONEXCLAMATION));
    D::Display(nullptr, &serverId);
    EXPECT_EQ(D::FindOpen(), nullptr);

    // From the menu no server passes: the refusal names the version the check needs.
    boxes.Clear();
    D::Display(nullptr, nullptr);
    EXPECT_EQ(D::FindOpen(), nullptr);
    // The boxes were cleared just before, so this counts the menu's refusal alone and shows that
    // it is reported once, not once per server.
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Last().text, std::wstring(L"Sorry, no servers are available which satisfy the following "
                                              L"criteria.\n\nYou must be logged in as an administrator on a "
                                              L"server.\nThe server must have at least version '") +
                                     kVersionOfCheck + L"'.");
    EXPECT_EQ(boxes.Last().type & MB_ICONMASK, static_cast<UINT>(MB_ICONEXCLAMATION));
}

TEST_F(CheckDialogTest, EnablingFollowsTheOptionsAndTheRows)
{
    // Each case gives two options and a set of rows, then the expected state of three groups of
    // controls. The sub-options follow file integrity alone, the check button needs at least one
    // of the two options, and repairing needs file integrity together with a row that can still be
    // repaired.
    struct Case
    {
        const char* name;
        int integrity;
        int tavik;
        std::vector<std::pair<int, int>> rows; // kind, 0 untried / 1 fixed / 2 failed
        bool subOptions;
        bool check;
        bool fixAll;
    };
    // Kinds 2 and 11 cannot be repaired automatically, so they leave repairing off. Kind 3 shows
    // the effect of an attempt: {3, 2} has failed and may be tried again, so it enables repairing,
    // while {3, 1} is done and does not.
    const Case cases[] = {
        {"defaults without rows", 1, 0, {}, true, true, false},
        {"nothing ticked", 0, 0, {}, false, false, false},
        {"only Tavik tables", 0, 1, {}, false, true, false},
        {"a repairable row", 1, 0, {{1, 0}}, true, true, true},
        {"a failed row", 1, 0, {{3, 2}}, true, true, true},
        {"only rows repaired already", 1, 0, {{3, 1}}, true, true, false},
        {"only manual rows", 1, 0, {{2, 0}, {11, 0}}, true, true, false},
        {"repairable rows while file integrity is off", 0, 1, {{1, 0}}, false, true, false},
    };
    D& window = Open();
    for (const Case& c : cases) {
        // Rows of the previous case would otherwise still count towards the repair button of this
        // one.
        window.GetObjectsList().DeleteAllRows(true, true);
        for (const auto& [kind, state] : c.rows) {
            CRowFilesForVListCtrlCoIS* row = Add(window, Row(L"r", kind));
            if (state != 0)
                Tried(*row, state == 1);
        }
        // The value and the box are two separate things. UpdateData(FALSE) brings the boxes in
        // line with the values before the click handler runs, so the handler meets the same state
        // as after a real click.
        window.SetOptionValue(D::eOptFileIntegrity, c.integrity);
        window.SetOptionValue(D::eOptTavikTables, c.tavik);
        window.UpdateData(FALSE);
        window.OnOptionClicked();
        EXPECT_TRUE(Enabled(window.GetOptionBox(D::eOptFileIntegrity))) << c.name;
        for (D::EOption option : {D::eOptFolderLinks, D::eOptFileLinks, D::eOptReferences, D::eOptFolders,
                                  D::eOptIgnoreChecksum11, D::eOptTryFileOpen, D::eOptVerifyChecksum})
            EXPECT_EQ(Enabled(window.GetOptionBox(option)), c.subOptions) << c.name << " option " << option;
        EXPECT_EQ(Enabled(window.GetButton(D::IDC_PB_CHECK)), c.check) << c.name;
        EXPECT_EQ(Enabled(window.GetButton(D::IDC_PB_FIX_ALL)), c.fixAll) << c.name;
        // Automatic removal only matters while repairing, so its box shares the state of the
        // repair button.
        EXPECT_EQ(Enabled(window.GetOptionBox(D::eOptAutoRemove)), c.fixAll) << c.name;
        // This stays off even for the case with a repaired row, because Tried marks the row
        // directly and the window gets no message from which it could count a repair.
        EXPECT_FALSE(Enabled(window.GetButton(D::IDC_PB_REMOVE_FIXED))) << c.name;
    }
}

TEST_F(CheckDialogTest, OptionsTheServerHasStayTicked)
{
    D& window = Open(false);
    // Ticked beforehand, so that a wrong untick by the preparation step would show.
    window.SetOptionValue(D::eOptTavikTables, 1);
    window.UpdateData(FALSE);
    window.PrepareCbCheckFoldersAccordingToDBVersion();
    // Free-text search (the folders check) and the Tavik tables are there: nothing is unticked.
    EXPECT_TRUE(window.IsFolderCheckPossible());
    EXPECT_TRUE(window.IsTavikCheckPossible());
    // The stored value and the box are checked apart, since one could change without the other.
    EXPECT_EQ(window.GetOptionValue(D::eOptTavikTables), 1);
    EXPECT_EQ(window.GetOptionBox(D::eOptTavikTables).GetCheck(), BST_CHECKED);
    EXPECT_EQ(boxes.Count(), 0u);
}

TEST_F(CheckDialogTest, RowsArriveColouredWithTheirFixabilityAndCount)
{
    D& window = Open();
    // Pairs each coordinator message with the row kind it carries. Rows of different kinds may
    // share a colour, as 11 and 12 do, and still differ in whether they can be repaired.
    struct Case
    {
        WPARAM message;
        int kind;
        COLORREF row;
        const wchar_t* fixable;
    };
    const Case cases[] = {
        {C::eEventFolderLinkError, 4, RGB(255, 175, 0), L"Automatically"},
        {C::eEventFileLinkError, 5, RGB(255, 0, 101), L"Automatically"},
        {C::eEventReferenceError, 6, RGB(102, 102, 255), L"Automatically"},
        {C::eEventFolderError, 7, RGB(255, 255, 63), L"Currently not"},
        {C::eEventFileOpenError, 11, RGB(255, 0, 0), L"Corrupt"},
        {C::eEventChecksumError, 12, RGB(255, 0, 0), L"Automatically"},
    };
    // The rows come in by message and are not added straight to the list, because the message is
    // also what raises the error counters checked at the end.
    for (const Case& c : cases)
        Report(window, c.message, 0, Row(L"object", c.kind));
    CVListCtrl& list = window.GetObjectsList();
    // The loop below reads both sides by the same index, so the count must match first. It also
    // relies on the list keeping the order of arrival.
    ASSERT_EQ(list.GetRowCount(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const CRowForVListCtrl* row = list.GetRowAt(i);
        CVListCtrlColor colour;
        // Column 0 stands for the colour of the row as a whole. The fixable column has a
        // background of its own, which is why it is asked for separately below.
        ASSERT_TRUE(row->GetColor(colour, 0, CVListCtrlColorInfo::kBackgroundColor, true));
        EXPECT_EQ(colour.GetColor(), cases[i].row) << i;
        const int fixable = row->GetColumn<int>(kColFixable);
        EXPECT_EQ(std::wstring(FixableText(fixable)), cases[i].fixable) << i;
        ASSERT_TRUE(row->GetColor(colour, kColFixable, CVListCtrlColorInfo::kBackgroundColor, true));
        EXPECT_EQ(colour.GetColor(), FixableColor(fixable)) << i;
    }
    // Kinds 11 and 12 both count as file integrity errors, giving 2. Kinds 4, 5, 6 and 7 give one
    // each, and no Tavik rows came, so the six reports add up to the six counted errors.
    EXPECT_EQ(window.GetInfoLabelText(), L"File integrity error(s) 2 : Folder link error(s) 1 : File link error(s) "
                                         L"1 : Reference error(s) 1 : Folder error(s) 1 : Tavik table error(s) 0");
}

TEST_F(CheckDialogTest, OwnFindingsOfTheListedObjects)
{
    D& window = Open();
    // One object can yield no row, one row or two. Checksum and size faults share a row, and so do
    // the two dates: with everything 0 the result is two rows, not four.
    struct Case
    {
        const char* name;
        std::uint16_t type;
        std::uint64_t size;
        CCRC64 checksum;
        std::int64_t created;
        std::int64_t modified;
        int ignore11;
        std::vector<std::wstring> texts;
    };
    // Neither zero nor (1, 1), so this checksum raises no finding and the other fields can be
    // tested alone.
    const CCRC64 sound(0xABCD, 0x1234);
    // The last two cases are all zero as well but are not images. They expect no rows, which shows
    // that the type is looked at before the values. The ignore option silences only the checksum
    // of (1, 1).
    const Case cases[] = {
        {"sound", kTypeImage, 10, sound, 5, 6, 0, {}},
        {"empty", kTypeImage, 0, CCRC64(), 5, 6, 0, {L"Checksum is 0 + Size is 0"}},
        {"empty without dates",
         kTypeImage,
         0,
         CCRC64(),
         0,
         0,
         0,
         {L"Checksum is 0 + Size is 0", L"Create date is 0 + Modified date is 0"}},
        {"no size", kTypeImage, 0, sound, 5, 6, 0, {L"Size is 0"}},
        {"no creation date", kTypeImage, 10, sound, 0, 6, 0, {L"Create date is 0"}},
        {"checksum 11", kTypeImage, 10, CCRC64(1, 1), 5, 6, 0, {L"Checksum is 11"}},
        {"checksum 11 ignored", kTypeImage, 10, CCRC64(1, 1), 5, 6, 1, {}},
        {"folder", 1, 0, CCRC64(), 0, 0, 0, {}},
        {"project", 2, 0, CCRC64(), 0, 0, 0, {}},
    };
    for (const Case& c : cases) {
        window.GetObjectsList().DeleteAllRows(true, true);
        window.SetOptionValue(D::eOptIgnoreChecksum11, c.ignore11);
        // A fresh id for each case lets the comparison below prove that a finding belongs to this
        // object.
        CRowFilesForVListCtrlIIS listed(serverId, CUUID(++nextId), L"listed", c.type, c.size, false);
        listed.SetOrAddValue(CRowFiles::eColChecksum, AD<CCRC64>(c.checksum));
        listed.SetOrAddValue(CRowFiles::eColDateCreated, AD<CTimeVQZA>(CTimeVQZA(c.created)));
        listed.SetOrAddValue(CRowFiles::eColDateModified, AD<CTimeVQZA>(CTimeVQZA(c.modified)));
        // The result is true for sound and faulty objects alike, so it does not tell whether a row
        // was added.
        EXPECT_TRUE(window.InspectSearchRow(listed)) << c.name;
        std::vector<std::wstring> texts;
        for (std::size_t i = 0; i < window.GetObjectsList().GetRowCount(); ++i) {
            const CRowForVListCtrl* row = window.GetObjectsList().GetRowAt(i);
            texts.push_back(row->GetColumn<std::wstring>(kColErrorText));
            EXPECT_EQ(row->GetColumn<CUUID>(CRowFiles::eColUUID), listed.GetUUID()) << c.name;
            // These findings come from the object's own values and not from a failed database
            // call, so the error code stays at its default.
            EXPECT_EQ(row->GetColumn<SDbErrorDetail>(kColErrorCode), SDbErrorDetail()) << c.name;
        }
        // Both sides are sorted because the order in which findings are added is not part of the
        // expectation.
        std::sort(texts.begin(), texts.end());
        std::vector<std::wstring> expected = c.texts;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(texts, expected) << c.name;
    }
}

TEST_F(CheckDialogTest, DetailsOfTheSelectedRow)
{
    D& window = Open();
    CRowFilesForVListCtrlCoIS* manual = Add(window, Row(L"Manual", 2), 0);
    CRowFilesForVListCtrlCoIS* failed = Add(window, Row(L"Failed", 1), 0);
    // A failed attempt is what brings the status, fix error and hint lines into the details. The
    // row that was never tried goes without them.
    Tried(*failed, false);
    CVListCtrl& list = window.GetObjectsList();
    std::uint64_t index = 0;
    // The position is looked up by pointer, so the test does not depend on where the list placed
    // the row.
    ASSERT_TRUE(list.FindRowIndexByPointer(manual, index));
    Select(list, {index});
    window.ShowObjectDetails();
    EXPECT_NE(window.GetInfoText().find(L"Name:\t\tManual\nError type:\tFile integrity\nCheck error string:\terror of "
                                        L"Manual\nCheck error code:\t[0,0,0,0]\nFixable:\t\tManually only\n"
                                        L"Note:\t\tThis issue can be fixed the following way:"),
              std::wstring::npos)
        << kez::utils::WideToUtf8(window.GetInfoText());
    ASSERT_TRUE(list.FindRowIndexByPointer(failed, index));
    Select(list, {index});
    window.ShowObjectDetails();
    EXPECT_NE(window.GetInfoText().find(L"Status:\t\tFix failed!\nFix error code:\t[1,2,3,4]\nFix error string:\tno "
                                        L"way\nHint:\t\tYou should delete"),
              std::wstring::npos)
        << kez::utils::WideToUtf8(window.GetInfoText());
    // Two rows selected: no details.
    Select(list, {0, 1});
    window.ShowObjectDetails();
    EXPECT_EQ(window.GetInfoText(), L"");
}

// The first inner list names the columns and the later ones are rows. A row may be shorter than
// the header, as the second one is here.
TEST_F(CheckDialogTest, TavikRowsAndTheirDetails)
{
    D& window = Open();
    window.FillTavikErrorList({{L"Table", L"Ids"}, {L"Orders", L"1,2,,3"}, {L"Lines"}});
    CVListCtrl& list = window.GetTavikList();
    ASSERT_EQ(list.GetRowCount(), 2u);
    // Two columns come from the header and the window adds one of its own for the fixable state.
    EXPECT_EQ(list.GetColumnCount(), 3);
    EXPECT_EQ(list.GetRowAt(0)->GetColumn<int>(kColFixable), eFixDeleteOnly);
    Select(list, {0});
    window.ShowTavikDetails();
    const std::vector<std::wstring> lines = Lines(window.GetInfoText());
    // The seven lines are the title, one line not checked here, the fixable state, three lines for
    // "Ids" and one for "Table". "1,2,,3" makes three lines and not four because the empty item is
    // dropped.
    ASSERT_EQ(lines.size(), 7u) << kez::utils::WideToUtf8(window.GetInfoText());
    EXPECT_EQ(lines[0], L"Details for tavik integrity error:");
    EXPECT_EQ(lines[2].rfind(L"Fixable:", 0), 0u);
    EXPECT_NE(lines[2].find(L"Delete or fix manually with Tavik Client Applications using provided information"),
              std::wstring::npos);
    // "Ids" lists three items, one per line, each at the same tab stop as the other values.
    EXPECT_EQ(lines[3].rfind(L"Ids:", 0), 0u);
    const std::size_t at = lines[3].find(L'1');
    const auto tabs = [](const std::wstring& line) { return std::count(line.begin(), line.end(), L'\t'); };
    // The number of tabs is read from the text itself, so the test does not fix it. It only asks
    // that both continuation lines hold nothing but the same tabs and their item.
    EXPECT_EQ(lines[4], std::wstring(static_cast<std::size_t>(tabs(lines[4])), L'\t') + L"2");
    EXPECT_EQ(lines[5], std::wstring(static_cast<std::size_t>(tabs(lines[4])), L'\t') + L"3");
    EXPECT_NE(at, std::wstring::npos);
    EXPECT_EQ(lines[6].rfind(L"Table:", 0), 0u);
    // The missing cell of the second row has no line.
    Select(list, {1});
    window.ShowTavikDetails();
    EXPECT_EQ(window.GetInfoText().find(L"Ids:"), std::wstring::npos);
}

TEST_F(CheckDialogTest, OnlyTavikRowsBringTheirTabForwardAndAskBeforeTheirDeletion)
{
    D& window = Open();
    window.FillTavikErrorList({{L"Table"}, {L"Orders"}});
    // With no object rows and one Tavik row, the second tab is the one worth showing.
    window.ChooseTab();
    EXPECT_EQ(window.GetTab().GetCurSel(), 1);
    EXPECT_TRUE(window.GetTavikList().IsWindowVisible());
    EXPECT_FALSE(window.GetObjectsList().IsWindowVisible());

    // "Fix all" with Tavik tables ticked asks first; "No" unticks the option and touches no
    // Tavik data.
    window.SetOptionValue(D::eOptTavikTables, 1);
    window.UpdateData(FALSE);
    // The answer has to be queued before the call, because the question is asked inside OnFixAll.
    boxes.QueueAnswer(IDNO);
    window.OnFixAll();
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Last().text.rfind(L"Warning:\nThis will delete all listed Tavik data.", 0), 0u);
    EXPECT_EQ(window.GetOptionValue(D::eOptTavikTables), 0);
    EXPECT_EQ(window.GetOptionBox(D::eOptTavikTables).GetCheck(), BST_UNCHECKED);
    // After the "No" nothing else was left to repair, as the objects list is empty, so no thread
    // may have been started.
    EXPECT_EQ(window.GetFixThread(), nullptr);
    EXPECT_EQ(window.GetTavikList().GetRowCount(), 1u);
    EXPECT_FALSE(window.IsTavikDataCleanedUp());
}

TEST_F(CheckDialogTest, ContextMenuEntriesFollowTheSelection)
{
    D& window = Open();
    // Gives three untried rows, one failed, one that can only be repaired by hand and one with a
    // size error, so each selection below can be put together from them.
    for (int i = 0; i < 3; ++i)
        Add(window, Row(L"fix" + std::to_wstring(i), 4));
    Tried(*Add(window, Row(L"failed", 4)), false);
    Add(window, Row(L"manual", 2));
    Add(window, Row(L"size", 1));
    CVListCtrl& list = window.GetObjectsList();
    // Looks rows up by name, so the cases do not depend on their order in the list.
    const auto indexOf = [&list](const std::wstring& name) {
        for (std::uint64_t i = 0; i < list.GetRowCount(); ++i)
            if (dynamic_cast<const CRowFiles*>(list.GetRowAt(i))->GetName().GetText() == name)
                return i;
        // An unknown name also ends here and would pick the first row, so each name used in the
        // cases must be one of those added above. The type is spelled out because both returns of
        // the lambda must agree.
        return std::uint64_t{0};
    };
    struct Case
    {
        const char* name;
        std::vector<std::wstring> selected;
        std::wstring fixText;
        bool fixEnabled;
        bool properties;
    };
    // Untried and failed rows are counted apart: three untried and one failed give "Fix 3 / Refix
    // 1 entries". Properties need exactly one selected row, and even then not one with a size
    // error.
    const Case cases[] = {
        {"three to fix and one again", {L"fix0", L"fix1", L"fix2", L"failed"}, L"Fix 3 / Refix 1 entries", true, false},
        {"one to fix", {L"fix0"}, L"Fix 1 entry", true, true},
        {"one to fix again", {L"failed"}, L"Refix 1 entry", true, true},
        {"nothing repairable", {L"manual"}, L"Nothing to fix.", false, true},
        {"a size row has no properties", {L"size"}, L"Fix 1 entry", true, false},
        {"nothing selected", {}, L"Nothing to fix.", false, false},
    };
    for (const Case& c : cases) {
        // Selecting a row adds to the selection, so the rows of the previous case have to be
        // released first.
        list.DeselectAllRows();
        for (const std::wstring& name : c.selected)
            list.SelectRowAt(indexOf(name), false, false);
        // Loaded anew for each case because the preparation changes texts and states in the menu
        // itself.
        CMenu menu;
        ASSERT_TRUE(menu.LoadMenu(D::IDR_MENU_CONTEXT));
        CMenu* popup = menu.GetSubMenu(0);
        ASSERT_NE(popup, nullptr);
        window.PrepareContextMenu(*popup, D::IDC_LC_OBJECTS);
        std::wstring text;
        popup->GetMenuString(D::ID_FIX_SELECTED, text, MF_BYCOMMAND);
        EXPECT_EQ(text, c.fixText) << c.name;
        EXPECT_EQ((popup->GetMenuState(D::ID_FIX_SELECTED, MF_BYCOMMAND) & MF_GRAYED) == 0, c.fixEnabled) << c.name;
        EXPECT_EQ((popup->GetMenuState(D::ID_PROPERTIES, MF_BYCOMMAND) & MF_GRAYED) == 0, c.properties) << c.name;
        // Verify and restore ask only for a selection. The row that cannot be repaired
        // automatically is enough.
        EXPECT_EQ((popup->GetMenuState(D::ID_VERIFY_RESTORE, MF_BYCOMMAND) & MF_GRAYED) == 0, !c.selected.empty())
            << c.name;
        // The default entry stays the same even in the cases where it is greyed.
        EXPECT_EQ(popup->GetDefaultItem(0, FALSE), D::ID_PROPERTIES) << c.name;
        EXPECT_EQ(popup->GetMenuState(D::ID_COPY_TO_CLIPBOARD, MF_BYCOMMAND) & MF_GRAYED, 0u) << c.name;
    }

    // The empty Tavik list has nothing to fix, copy or export while file integrity is off.
    window.SetOptionValue(D::eOptFileIntegrity, 0);
    CMenu menu;
    ASSERT_TRUE(menu.LoadMenu(D::IDR_MENU_CONTEXT));
    // The menu resource holds one popup for each list: 0 for the objects and 1 for the Tavik rows.
    CMenu* tavik = menu.GetSubMenu(1);
    window.PrepareContextMenu(*tavik, D::IDC_LC_TAVIK);
    std::wstring text;
    tavik->GetMenuString(D::ID_FIX_TAVIK, text, MF_BYCOMMAND);
    EXPECT_EQ(text, L"Nothing to fix.");
    EXPECT_NE(tavik->GetMenuState(D::ID_FIX_TAVIK, MF_BYCOMMAND) & MF_GRAYED, 0u);
    EXPECT_NE(tavik->GetMenuState(D::ID_COPY_TO_CLIPBOARD, MF_BYCOMMAND) & MF_GRAYED, 0u);
    EXPECT_NE(tavik->GetMenuState(D::ID_EXPORT_TO_FILE, MF_BYCOMMAND) & MF_GRAYED, 0u);
    // With file integrity ticked the objects list's rows can be exported from there too.
    window.SetOptionValue(D::eOptFileIntegrity, 1);
    window.PrepareContextMenu(*tavik, D::IDC_LC_TAVIK);
    EXPECT_EQ(tavik->GetMenuState(D::ID_EXPORT_TO_FILE, MF_BYCOMMAND) & MF_GRAYED, 0u);
}

TEST_F(CheckDialogTest, ExportWritesBothListsToAFileAndOneToTheClipboard)
{
    D& window = Open();
    Add(window, Row(L"Logo", 4, {64, 1, 142, 35}));
    // The empty name makes the first cell of this row empty, which the separator checks below
    // need.
    Add(window, Row(L"", 5));
    window.FillTavikErrorList({{L"Table"}, {L"Orders"}});
    window.SetOptionValue(D::eOptTavikTables, 1);
    window.UpdateData(FALSE);

    const std::filesystem::path file = std::filesystem::temp_directory_path() / "check-dialog-export.csv";
    // A file left by an earlier run could otherwise pass for the result of this one.
    std::filesystem::remove(file);
    std::wstring offered;
    // Takes the place of the file dialog. The path arrives with the window's suggestion, leaves
    // with the choice, and true means that the user accepted.
    D::SetExportPathChooser([&](std::wstring& path) {
        offered = path;
        path = file.wstring();
        return true;
    });
    window.OnCopy(true);
    // Read as binary so that "\r\n" arrives unchanged and can be compared byte for byte.
    std::ifstream in(file, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string rule(136, '=');
    const std::string objects = rule +
                                "\r\nFile; Type; Size; Error type; Error string; Error code; Fixable; Fixed; "
                                "Fix error string; Fix error code\r\n" +
                                rule + "\r\n";
    ASSERT_EQ(bytes.rfind(objects, 0), 0u) << bytes;
    // A block consists of a rule, the header, a rule, the rows, a closing rule and an empty line.
    // As the objects come first, this one is looked for at the very end of the file.
    const std::string tavik =
        rule + "\r\nTable; Fixable\r\n" + rule + "\r\nOrders; Delete only\r\n" + rule + "\r\n\r\n";
    EXPECT_EQ(bytes.substr(bytes.size() - tavik.size()), tavik) << bytes;
    // Every line of a block has as many fields as its header; an empty first cell leaves
    // the line starting with the separator.
    std::istringstream lines(bytes.substr(objects.size()));
    std::string line;
    int rows = 0;
    // Reading starts right behind the header and stops at the closing rule, so only data lines are
    // counted.
    for (; std::getline(lines, line) && line.rfind("=", 0) != 0; ++rows) {
        // The header has ten fields, so each line needs nine separators.
        EXPECT_EQ(std::count(line.begin(), line.end(), ';'), 9) << line;
        // getline removes only the '\n', so the '\r' of the line end is still there.
        EXPECT_EQ(line.back(), '\r');
    }
    EXPECT_EQ(rows, 2);
    EXPECT_NE(bytes.find("\r\n; "), std::string::npos) << bytes;
    EXPECT_NE(bytes.find("Logo; "), std::string::npos) << bytes;
    // The window may suggest a folder but no file name, so the suggestion is either empty or ends
    // with a slash.
    EXPECT_EQ(offered.empty() || offered.back() == L'/', true);
    std::filesystem::remove(file);

    // The clipboard takes the list of the selected tab only, with ";" between the fields.
    window.GetTab().SetCurSel(1);
    // Setting the selection in code does not notify the window, so the handler is called by hand.
    window.OnSelchangeTab();
    window.OnCopy(false);
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdWString(), L"Table;Fixable\nOrders;Delete only\n");

    // A file that cannot be made says so.
    D::SetExportPathChooser([&](std::wstring& path) {
        // The folder in the middle does not exist, so the file cannot be created there.
        path = (file.parent_path() / "no such folder" / "x.txt").wstring();
        return true;
    });
    boxes.Clear();
    window.OnCopy(true);
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Last().text.rfind(L"Error: Export failed!\r\nCould not open/create file \"", 0), 0u);
}

TEST_F(CheckDialogTest, VerifyAndRestoreNeedTheServerUnderCheck)
{
    D& window = Open();
    Add(window, Row(L"left", 4));
    // With a row selected, the refusal cannot come from an empty selection.
    Select(window.GetObjectsList(), {0});
    // No check ran: no server is under check.
    window.VerifyRestore();
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Last().text, L"You are not anymore logged into the server...!");
}

TEST_F(CheckDialogTest, RepairedRowsAreCountedAndRemoved)
{
    D& window = Open();
    window.OnRemoveFixed();
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Last().caption, L"Info");
    EXPECT_EQ(boxes.Last().text, L"No entry available that could be removed from the list!\nNothing to do.");

    CRowFilesForVListCtrlCoIS* fixed = Add(window, Row(L"fixed", 4));
    CRowFilesForVListCtrlCoIS* failed = Add(window, Row(L"failed", 4));
    // Adding rows directly does not count them, so the two errors are entered by hand. Kind 4
    // belongs to the folder link counter, which should go from 2 to 1 after the first repair and
    // to 0 after the second.
    window.IncrementNumOfErrors(4, 2);
    // Plays the part of the repair thread for one row. The result is written to the row before the
    // message is sent, because the window reads it from there. The event carries a plain pointer,
    // as the list goes on owning the row.
    const auto processed = [&](CRowFilesForVListCtrlCoIS* row, bool result, std::uint64_t n) {
        Tried(*row, result);
        auto event = std::make_unique<SFixErrorsEvent>();
        event->pRow = row;
        event->ullProcessed = n;
        event->ullTotal = 2;
        window.OnThreadErrorFixingEventMessage(CVThreadFixErrors::eEventRowProcessed,
                                               reinterpret_cast<LPARAM>(event.release()));
    };
    processed(fixed, true, 1);
    processed(failed, false, 2);
    // A failed attempt counts as processed too, so the bar reaches 2 of 2.
    EXPECT_EQ(Text(window.GetFixProgress()), L"Pass (Error fixing) - 2 of 2");
    EXPECT_EQ(window.GetRepairedRowsListed(), 1);
    // Only the successful repair lowers the counter.
    EXPECT_EQ(window.GetErrorCounters()[eCounterFolderLink], 1);
    // The messages alone are not relied on to refresh the buttons, so the test asks for it before
    // looking.
    window.EnableControls();
    EXPECT_TRUE(Enabled(window.GetButton(D::IDC_PB_REMOVE_FIXED)));

    window.SendMessage(WM_COMMAND, MAKEWPARAM(D::IDC_PB_REMOVE_FIXED, 0), 0);
    ASSERT_EQ(window.GetObjectsList().GetRowCount(), 1u);
    // Compared by pointer, which shows that the failed row itself was kept and not replaced by a
    // copy.
    EXPECT_EQ(window.GetObjectsList().GetRowAt(0), failed);
    EXPECT_EQ(window.GetRepairedRowsListed(), 0);
    EXPECT_FALSE(Enabled(window.GetButton(D::IDC_PB_REMOVE_FIXED)));

    // With "Automatically remove fixed entries" a repaired row leaves at once.
    window.SetOptionValue(D::eOptAutoRemove, 1);
    // The row that failed earlier now succeeds. It is removed during this call, so the pointer
    // must not be used afterwards.
    processed(failed, true, 1);
    EXPECT_EQ(window.GetObjectsList().GetRowCount(), 0u);
    EXPECT_EQ(window.GetRepairedRowsListed(), 0);
    EXPECT_EQ(window.GetErrorCounters()[eCounterFolderLink], 0);
}

TEST_F(CheckDialogTest, PassesAndPhasesNameTheProgress)
{
    D& window = Open();
    // Only Tavik tables: no search, the first phase stays pass 1.
    window.SetOptionValue(D::eOptFileIntegrity, 0);
    window.SetOptionValue(D::eOptTavikTables, 1);
    EXPECT_EQ(window.CountPasses(), 1);
    // Switching file integrity off leaves the bits of its sub-options set, so the bits alone do
    // not tell which passes will run.
    EXPECT_EQ(window.GetOptionBits(), std::uint32_t{C::eOptionFileLinks | C::eOptionReferences | C::eOptionFolders |
                                                    C::eOptionFolderLinks | C::eOptionTavikTables});
    // No search ran, so there is no server and no progress object to hand over.
    window.OnThreadDBSearchExDone(0, 0);
    EXPECT_EQ(window.GetCheckProgress().GetShownText(), L"Pass 1/1 (Tavik data integrity) - 0%");
    Report(window, C::eEventSearchOver, 1);
    Report(window, C::eEventTavikTotal, 4);
    EXPECT_EQ(Text(window.GetCheckProgress()), L"Pass 1/1 (Tavik tables)");
    // One object of the announced four gives 25%. The total has to be reported first, as the
    // percentage is worked out from it.
    Report(window, C::eEventObjectDone, 1);
    EXPECT_EQ(window.GetCheckProgress().GetShownText(), L"Pass 1/1 (Tavik tables) - 25%");

    // File integrity with every object check and file open: six passes.
    window.SetOptionValue(D::eOptFileIntegrity, 1);
    window.SetOptionValue(D::eOptTavikTables, 0);
    window.SetOptionValue(D::eOptTryFileOpen, 1);
    // File integrity, the four object checks among the bits above and the file open make six. The
    // Tavik pass is switched off and does not count.
    EXPECT_EQ(window.CountPasses(), 6);
    // The bar still stands at the 25% of the Tavik phase, so it is set back before the next phase
    // is named.
    window.GetCheckProgress().SetPos(0);
    auto found = std::make_unique<CVMessageDBSearchExProgressInfo>(10);
    // As with the reports above, releasing the object leaves the window to deal with it.
    window.OnThreadDBSearchExDone(serverId, reinterpret_cast<LPARAM>(found.release()));
    EXPECT_EQ(window.GetCheckProgress().GetShownText(), L"Pass 1/6 (File integrity) - 0%");
}

} // namespace
} // namespace kez::checkserver::test
