/*
 * Drives the monitor details dialog against an embedded server and checks what it shows, how it
 * sizes itself and when its timers run. Open() goes through the static Display(), which keeps one
 * dialog per server id. A test then sets a control and calls its handler or OnTimer() directly,
 * without waiting for a real timer. Figures reach the dialog from the server through RefreshData()
 * or straight from the test through ApplyMonitoringData(). Effects that pass through the message
 * queue need RunLoopUntil() before they can be checked.
 */
#include "MonitorDetailsFixture.h"

#include "base/abstractdata/RowKezDbType.h"
#include "base/utilities/FormatUtilities.h"

#include <algorithm>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace kez::monitor::test {
namespace {

using kez::ui::test::RunLoopUntil;

// The functions list's row of the function, null when none.
const CRowKezDbFunction* FunctionRow(const CVListCtrl& list, unsigned id)
{
    // Rows are matched by function id, not by position, so callers do not depend on the list's
    // order. The list keeps ownership: a returned pointer is good only as long as its row stays in
    // the list.
    for (std::size_t i = 0; i < list.GetRowCount(); ++i)
        if (const auto* row = dynamic_cast<const CRowKezDbFunction*>(list.GetRowAt(i));
            row && row->GetFunctionId() == id)
            return row;
    return nullptr;
}

// The second argument of Display() decides whether a missing dialog is created. With false it is a
// plain lookup that gives null when no dialog is open.
TEST_F(MonitorDetailsTest, DisplayFindsOneDialogPerServerAndCloseDestroysIt)
{
    // Ids 0 and 255 stand for no server: Display() refuses them even when asked to create, and
    // Close() has to accept them quietly.
    for (std::uint16_t none : {std::uint16_t{0}, std::uint16_t{255}}) {
        EXPECT_EQ(CMonitorDetailsDialog::Display(none, true, 0), nullptr);
        CMonitorDetailsDialog::Close(none);
    }
    // Closing a server that has no dialog yet must do nothing, and the lookup after it must not
    // create one.
    CMonitorDetailsDialog::Close(serverId);
    EXPECT_EQ(CMonitorDetailsDialog::Display(serverId, false, 0), nullptr);

    CMonitorDetailsDialog* dialog = Open();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->IsWindowVisible());
    std::wstring caption;
    dialog->GetWindowText(caption);
    EXPECT_EQ(caption, L"Monitor details of server '" + CKezDbServerBase::GetDisplayName(connection.get()) + L"'");
    EXPECT_EQ(dialog->GetParentWindow(), &main);
    // With a dialog already open, the create flag makes no difference: both calls and the lookup
    // give the same pointer.
    EXPECT_EQ(CMonitorDetailsDialog::Display(serverId, false, 0), dialog);
    EXPECT_EQ(CMonitorDetailsDialog::Display(serverId, true, 0), dialog);
    EXPECT_EQ(CMonitorDetailsDialog::FindMonitorDetailsDialogOfServer(serverId), dialog);

    CMonitorDetailsDialog::Close(serverId);
    EXPECT_EQ(CMonitorDetailsDialog::FindMonitorDetailsDialogOfServer(serverId), nullptr);
    EXPECT_EQ(CMonitorDetailsDialog::Display(serverId, false, 0), nullptr);
    // The condition is never true, so the loop runs for its whole time limit. A notification still
    // waiting in the queue would be delivered here and counted before the check below.
    RunLoopUntil([] { return false; }, 50);
    EXPECT_EQ(main.closes, 0) << "Close posts no close notification";
}

// Unlike the static Close(), both ways a user can close the dialog tell the main window. The
// second pass of the loop also shows that Open() works again after a close.
TEST_F(MonitorDetailsTest, ClosingByTheUserNotifiesTheMainWindowOnceAndALaterDisplayMakesANewDialog)
{
    const struct
    {
        const char* what;
        UINT message;
        WPARAM wParam;
    } ways[] = {
        {"the Close button", WM_COMMAND, MAKEWPARAM(CMonitorDetailsDialog::IDC_PB_CLOSE, 0)},
        {"the close box", WM_CLOSE, 0},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.what);
        // The recorder lives as long as the test, so its count has to start from zero for each way
        // of closing.
        main.closes = 0;
        CMonitorDetailsDialog* dialog = Open();
        ASSERT_NE(dialog, nullptr);
        // SendMessage() returns after the message was handled, so the lookup by server must
        // already fail on the next line. The notification to the main window comes later, through
        // the loop. From here on the test leaves the old pointer alone.
        dialog->SendMessage(way.message, way.wParam, 0);
        EXPECT_EQ(CMonitorDetailsDialog::FindMonitorDetailsDialogOfServer(serverId), nullptr);
        EXPECT_TRUE(RunLoopUntil([&] { return main.closes == 1; }));
        // The wait above ends at the first notification. This further run gives a second one the
        // time to arrive, which the count of 1 would then reveal.
        RunLoopUntil([] { return false; }, 50);
        EXPECT_EQ(main.closes, 1);
    }
}

// Open() passes no window, so the dialog itself has to find the one it was opened from. Its place
// must be worked out from the collapsed width: centring the wide form and cutting off its right
// part afterwards would leave it too far left.
TEST_F(MonitorDetailsTest, OpensAtItsCollapsedSizeOverTheWindowItWasOpenedFrom)
{
    // Away from the screen's middle, where a dialog centred before it collapses lands.
    CWnd opener;
    // The horizontal centre asked for is (400 + 780) / 2 = 590.
    ASSERT_TRUE(
        opener.CreateEx(0, L"Frame", L"Properties", WS_POPUP | WS_CAPTION, RECT{400, 40, 780, 340}, nullptr, 0));
    opener.ShowWindow(SW_SHOW);
    RunLoopUntil([] { return false; }, 50);
    CMonitorDetailsDialog* dialog = Open();
    ASSERT_NE(dialog, nullptr);
    // The opener's rectangle is read back instead of reusing the numbers above, so the comparison
    // holds even if the window was placed elsewhere. Horizontally the centres may differ by 2
    // pixels; vertically the two windows only have to overlap.
    const CRect over = WindowRect(opener);
    const CRect placed = WindowRect(*dialog);
    EXPECT_NEAR(placed.CenterPoint().x, over.CenterPoint().x, 2) << placed.left << ".." << placed.right;
    EXPECT_LT(placed.top, over.bottom);
    EXPECT_GT(placed.bottom, over.top);
    opener.DestroyWindow();
}

// Compares the widths the dialog chose with those that AutoSizeColumns() finds necessary for the
// same contents.
TEST_F(MonitorDetailsTest, TypeListColumnsShowTheirHeadersAndFirstRowsWhole)
{
    // A size of three digits before the point, wider than the size column's template.
    AddFile("large.kzs", kTypeScene, 300 * 1024 * 1024);
    CMonitorDetailsDialog* dialog = Open();
    ASSERT_NE(dialog, nullptr);
    RunLoopUntil([] { return false; }, 100);
    for (CVListCtrl* list : {&dialog->GetTotalList(), &dialog->GetMemoryList()}) {
        ASSERT_GT(list->GetItemCount(), 0);
        // All widths are saved before the first AutoSizeColumns(), because that call overwrites
        // the width being tested.
        std::vector<int> shown;
        for (int i = 0; i < list->GetColumnCount(); ++i)
            shown.push_back(list->GetColumnWidth(i));
        for (int i = 0; i < list->GetColumnCount(); ++i) {
            SCOPED_TRACE((list == &dialog->GetTotalList() ? "total, column " : "memory, column ") + std::to_string(i));
            list->AutoSizeColumns(i);
            // After auto-sizing, GetColumnWidth() gives the width needed. The dialog's own width
            // may be larger, but a smaller one would cut off a header or a value.
            EXPECT_GE(shown[static_cast<std::size_t>(i)], list->GetColumnWidth(i));
        }
    }
}

// Checks the state right after opening, with the functions still hidden, and then one refresh with
// a changed file count.
TEST_F(MonitorDetailsTest, OpeningFillsTheControlsAndCountsTheFilesPerType)
{
    CMonitorDetailsDialog* dialog = Open();
    ASSERT_NE(dialog, nullptr);
    EXPECT_FALSE(dialog->AreFunctionsShown());
    EXPECT_TRUE(dialog->IsRefreshRunning());
    EXPECT_TRUE(dialog->IsLightTimerRunning());
    EXPECT_TRUE(dialog->GetActivityLight().IsWindowVisible());
    // The default of 60 seconds must agree with the combo box, where the entry at index 4 of 2, 5,
    // 10, 30, 60, 90, 120 is selected.
    EXPECT_EQ(dialog->GetRefreshInterval(), 60u);
    EXPECT_EQ(ComboTexts(dialog->GetRefreshRateCombo()),
              (std::vector<std::wstring>{L"2 seconds", L"5 seconds", L"10 seconds", L"30 seconds", L"60 seconds",
                                         L"90 seconds", L"120 seconds"}));
    EXPECT_EQ(dialog->GetRefreshRateCombo().GetCurSel(), 4);
    EXPECT_EQ(dialog->GetSessionsCombo().GetCurSel(), 0);
    EXPECT_EQ(ComboTexts(dialog->GetSessionsCombo()).front(), L"All sessions");
    EXPECT_TRUE(dialog->GetSessionsCombo().IsWindowEnabled());

    // The object types decide the rows of both lists: one row per type, including types that have
    // no file.
    const auto& types = dialog->GetObjectTypes();
    EXPECT_EQ(types.count(1) + types.count(2), 0u) << "folders and projects are not listed";
    ASSERT_TRUE(types.count(kTypeScene) && types.count(kTypeImage));

    // Sizes are the server's KiB rounded up per type.
    const std::map<std::uint16_t, std::pair<unsigned, unsigned long>> expected = {{kTypeScene, {2, 2048}},
                                                                                  {kTypeImage, {1, 3072}}};
    ASSERT_EQ(dialog->GetTotalList().GetRowCount(), types.size());
    ASSERT_EQ(dialog->GetMemoryList().GetRowCount(), types.size());
    for (std::size_t i = 0; i < types.size(); ++i) {
        const auto* total = dynamic_cast<CRowKezDbTypeIS*>(dialog->GetTotalList().GetRowAt(i));
        const auto* memory = dynamic_cast<CRowKezDbTypeIS*>(dialog->GetMemoryList().GetRowAt(i));
        ASSERT_TRUE(total && memory);
        // A type that is not in the expected table must still have its row, with count and size 0.
        // For scenes, 10 + 2000 = 2010 bytes make 2 KiB, or 2048 bytes; rounding each file
        // separately would give 1 + 2 = 3 KiB.
        const auto found = expected.find(static_cast<std::uint16_t>(total->GetTypeId()));
        const auto [count, size] = found == expected.end() ? std::pair<unsigned, unsigned long>{0, 0} : found->second;
        SCOPED_TRACE(total->GetTypeId());
        EXPECT_EQ(total->GetName(), types.at(static_cast<std::uint16_t>(total->GetTypeId())));
        EXPECT_EQ(total->GetCount(), count);
        EXPECT_EQ(total->GetSize(), size);
        // Nothing has opened a file on the server, so the memory list has all its rows but only
        // zeros.
        EXPECT_EQ(memory->GetCount(), 0u);
        EXPECT_EQ(memory->GetSize(), 0u);
    }
    const CVDBAdmin admin(connection.get());
    // The 3 files are two scenes and one image; the folder they lie in is not counted. Their size
    // is the sum of the rounded type sizes, 2048 + 3072 = 5120 bytes.
    EXPECT_EQ(dialog->GetControlText(CMonitorDetailsDialog::IDC_ST_FILES_VALUE), L"3");
    EXPECT_EQ(dialog->GetControlText(CMonitorDetailsDialog::IDC_ST_SIZE_VALUE), KezUtilities::FormatByteSize(5120));
    EXPECT_EQ(dialog->GetControlText(CMonitorDetailsDialog::IDC_ST_PROJECTS_VALUE),
              KezUtilities::FormatNumber(admin.GetTotalFiles(2)));
    EXPECT_EQ(dialog->GetControlText(CMonitorDetailsDialog::IDC_ST_FOLDERS_VALUE),
              KezUtilities::FormatNumber(admin.GetTotalFiles(1)));
    EXPECT_EQ(dialog->GetControlText(CMonitorDetailsDialog::IDC_ST_MEMORY_FILES_VALUE), L"0");
    // Logins and calls belong to the functions part, which is not shown yet, so they read N/A and
    // not 0.
    EXPECT_EQ(dialog->GetControlText(CMonitorDetailsDialog::IDC_ST_LOGINS_VALUE), L"N/A");
    EXPECT_EQ(dialog->GetControlText(CMonitorDetailsDialog::IDC_ST_CALLS), L"Calls: N/A");

    // A new file shows at the next refresh, in the same rows.
    const CRowForVListCtrl* sceneRow =
        dialog->GetTotalList().FindRowByKey(CRowKezDbTypeIS(kTypeScene, L"", 0, 0).GetKeyText());
    AddFile("d.kzs", kTypeScene, 5000);
    dialog->RefreshData();
    // The search key is built from a row with an empty name and zero figures, so only the type id
    // can make it match. Getting the same pointer as before shows that the refresh updated the row
    // in place and did not replace it.
    EXPECT_EQ(dialog->GetTotalList().FindRowByKey(CRowKezDbTypeIS(kTypeScene, L"", 0, 0).GetKeyText()), sceneRow);
    EXPECT_EQ(dynamic_cast<const CRowKezDbTypeIS*>(sceneRow)->GetCount(), 3u);
    EXPECT_EQ(dialog->GetControlText(CMonitorDetailsDialog::IDC_ST_FILES_VALUE), L"4");
}

// Calls OnTimer() with each timer id in turn. The light's timer ends itself after one tick and
// leaves the refresh timer running.
TEST_F(MonitorDetailsTest, LightTimerPutsTheLightOutAndStoppedTimersDoNothing)
{
    CMonitorDetailsDialog* dialog = Open();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->GetActivityLight().IsLit());
    dialog->OnTimer(CMonitorDetailsDialog::kLightTimer);
    EXPECT_FALSE(dialog->IsLightTimerRunning());
    EXPECT_FALSE(dialog->GetActivityLight().IsWindowVisible());
    EXPECT_TRUE(dialog->IsRefreshRunning());

    // After StopRefresh() a tick that still comes in must be ignored. The fourth file makes this
    // visible: a refresh would change the count from 3 to 4.
    dialog->StopRefresh();
    AddFile("d.kzs", kTypeScene, 10);
    dialog->OnTimer(CMonitorDetailsDialog::kRefreshTimer);
    EXPECT_EQ(dialog->GetControlText(CMonitorDetailsDialog::IDC_ST_FILES_VALUE), L"3") << "no refresh ran";
    // StopRefresh() also disables the refresh rate and the functions check box, unlike a refresh
    // that finds the server gone.
    EXPECT_FALSE(dialog->GetRefreshRateCombo().IsWindowEnabled());
    EXPECT_FALSE(dialog->GetShowFunctionsCheck().IsWindowEnabled());
}

// Display() creates a dialog even for an id without a connected server. It then has no types, no
// rows and no running timer.
TEST_F(MonitorDetailsTest, ServerThatIsNotConnectedGivesAnEmptyDialogWithoutRefreshing)
{
    const auto unknown = static_cast<std::uint16_t>(serverId + 1);
    CMonitorDetailsDialog* dialog = CMonitorDetailsDialog::Display(unknown, true, 0);
    ASSERT_NE(dialog, nullptr);
    std::wstring caption;
    dialog->GetWindowText(caption);
    EXPECT_EQ(caption, L"Monitor server details (No server available!");
    EXPECT_FALSE(dialog->GetSessionsCombo().IsWindowEnabled());
    EXPECT_EQ(dialog->GetSessionsCombo().GetCount(), 1);
    EXPECT_TRUE(dialog->GetObjectTypes().empty());
    EXPECT_EQ(dialog->GetTotalList().GetRowCount(), 0u);
    EXPECT_FALSE(dialog->IsRefreshRunning());
    EXPECT_FALSE(dialog->IsLightTimerRunning());
    EXPECT_EQ(dialog->GetControlText(CMonitorDetailsDialog::IDC_ST_FILES_VALUE), L"N/A");

    // The box is checked first because the handler reads the new state from it, and the refusal
    // must be seen to take the check mark away again.
    dialog->GetShowFunctionsCheck().SetCheck(BST_CHECKED);
    dialog->OnShowFunctions();
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Last().text, L"The server is not available anymore!");
    EXPECT_EQ(dialog->GetShowFunctionsCheck().GetCheck(), BST_UNCHECKED);
    // Selecting a session tries to show the functions first.
    EXPECT_FALSE(dialog->SelectSession(5));
    // The second message box shows that SelectSession() went through the same refusal as the check
    // box and gave up there, without looking for session 5.
    EXPECT_EQ(boxes.Count(), 2u);
    EXPECT_FALSE(dialog->AreFunctionsShown());
    // The fixture's TearDown() closes only the dialog of serverId, so this one has to be closed
    // here.
    CMonitorDetailsDialog::Close(unknown);
    EXPECT_EQ(CMonitorDetailsDialog::FindMonitorDetailsDialogOfServer(unknown), nullptr);
}

// A lost server is no error to report: the refresh ends both timers without a message box, leaves
// the last figures in place and keeps the controls enabled.
TEST_F(MonitorDetailsTest, ServerGoneAtARefreshStopsTheTimersSilentlyAndKeepsTheFigures)
{
    CMonitorDetailsDialog* dialog = Open();
    ASSERT_NE(dialog, nullptr);
    const std::size_t rows = dialog->GetTotalList().GetRowCount();
    // The server is removed from the console's list by its display name while the dialog stays
    // open, so the next refresh no longer finds it.
    ASSERT_TRUE(CKezDbServers::Instance()->UnregisterServer(CKezDbServerBase::GetDisplayName(connection.get())));
    dialog->RefreshData();
    EXPECT_FALSE(dialog->IsRefreshRunning());
    EXPECT_FALSE(dialog->IsLightTimerRunning());
    EXPECT_EQ(boxes.Count(), 0u);
    EXPECT_EQ(dialog->GetTotalList().GetRowCount(), rows);
    EXPECT_EQ(dialog->GetControlText(CMonitorDetailsDialog::IDC_ST_FILES_VALUE), L"3");
    EXPECT_TRUE(dialog->GetRefreshRateCombo().IsWindowEnabled());
    EXPECT_TRUE(dialog->GetShowFunctionsCheck().IsWindowEnabled());
}

TEST_F(MonitorDetailsTest, RefreshRateChoiceRestartsTheTimerWithItsInterval)
{
    CMonitorDetailsDialog* dialog = Open();
    ASSERT_NE(dialog, nullptr);
    // Index 0 is "2 seconds". The handler has to translate the index into the interval and start
    // the timer again, with the controls enabled at the end.
    dialog->GetRefreshRateCombo().SetCurSel(0);
    dialog->OnSelchangeRefreshRate();
    EXPECT_EQ(dialog->GetRefreshInterval(), 2u);
    EXPECT_TRUE(dialog->IsRefreshRunning());
    EXPECT_TRUE(dialog->GetRefreshRateCombo().IsWindowEnabled());
    EXPECT_TRUE(dialog->GetShowFunctionsCheck().IsWindowEnabled());
}

// Feeds counters made up by the test, so that each percentage and colour can be worked out by
// hand. The functions list is filled although it is not visible.
TEST_F(MonitorDetailsTest, FunctionRowsSkipEmptyEntriesAndColourThoseWithExceptions)
{
    CMonitorDetailsDialog* dialog = Open();
    ASSERT_NE(dialog, nullptr);
    CVDBAdmin::MONITORING_DATA data{};
    data.Logins = 4;
    data.ActiveSessions = 3;
    data.UsedFileHandles = 8;
    data.LockedFiles = 1;
    data.FilesOpened = 20;
    data.CurrentlyOpenedFiles = 2;
    // id, tCalls, cCalls, tReturns, cReturns
    data.Functions = {{7, 0, 0, 0, 0}, {0, 5, 5, 0, 0}, {9, 10, 2, 9, 1}, {0, 1, 1, 0, 0}, {12, 30, 3, 30, 3}};
    // Entries with id 0 are empty slots and give no row, even when they carry counts. Exceptions
    // are calls that did not return: function 9 has 10 - 9 = 1.
    dialog->ApplyMonitoringData(data);

    // The total percentage is relative to the function's own calls, 1 of 10 = 10%. The relative
    // one is its share of the exceptions of all functions, 1 of 1 = 100%. Function 7 has no calls,
    // so both must be 0 and not the result of a division by zero.
    const struct
    {
        unsigned id;
        std::uint32_t totalExceptions;
        double totalPercent;
        double relativePercent;
        bool coloured;
    } rows[] = {{7, 0, 0.0, 0.0, false}, {9, 1, 10.0, 100.0, true}, {12, 0, 0.0, 0.0, false}};
    CVListCtrl& list = dialog->GetFunctionsList();
    ASSERT_EQ(list.GetRowCount(), std::size(rows));
    const unsigned long yellow = CMonitorDetailsDialog::kExceptionBackground;
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        SCOPED_TRACE(rows[i].id);
        const CRowKezDbFunction* row = FunctionRow(list, rows[i].id);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->GetColumn<unsigned int>(CRowKezDbFunction::eColTotalExceptions), rows[i].totalExceptions);
        EXPECT_DOUBLE_EQ(row->GetTotalExceptionPercentage(), rows[i].totalPercent);
        EXPECT_DOUBLE_EQ(row->GetColumn<double>(CRowKezDbFunction::eColRelativeExceptionsPercent),
                         rows[i].relativePercent);
        EXPECT_EQ(row->HasColor(0, 2, &yellow), rows[i].coloured);
    }
    // The sums leave out the entries with id 0 as well: calls are 10 + 30 = 40, not 46. Returns
    // are 9 + 30 = 39, which is 97.50% of 40, and the one exception is 2.50%.
    const std::pair<int, const wchar_t*> texts[] = {
        {CMonitorDetailsDialog::IDC_ST_LOGINS_VALUE, L"4"},
        {CMonitorDetailsDialog::IDC_ST_ACTIVE_SESSIONS_VALUE, L"3"},
        {CMonitorDetailsDialog::IDC_ST_USED_HANDLES_VALUE, L"8"},
        {CMonitorDetailsDialog::IDC_ST_LOCKED_FILES_VALUE, L"1"},
        {CMonitorDetailsDialog::IDC_ST_FILES_OPENED_VALUE, L"20"},
        {CMonitorDetailsDialog::IDC_ST_OPEN_FILES_VALUE, L"2"},
        {CMonitorDetailsDialog::IDC_ST_FUNCTION_COUNT_VALUE, L"3"},
        {CMonitorDetailsDialog::IDC_ST_CALLS, L"Calls: 40"},
        {CMonitorDetailsDialog::IDC_ST_RETURNS, L"Returns: 39 (97.50%)"},
        {CMonitorDetailsDialog::IDC_ST_EXCEPTIONS, L"Exceptions: 1 (2.50%)"},
    };
    for (const auto& [id, text] : texts)
        EXPECT_EQ(dialog->GetControlText(id), text) << id;

    // The next refresh keeps the rows by key: 9 goes, 7 gains an exception, the colours follow.
    const CRowKezDbFunction* seven = FunctionRow(list, 7);
    const CRowKezDbFunction* twelve = FunctionRow(list, 12);
    // Function 7 now has 4 - 3 = 1 exception and must gain the colour; function 12 still has none.
    data.Functions = {{7, 4, 0, 3, 0}, {12, 30, 3, 30, 3}};
    dialog->ApplyMonitoringData(data);
    ASSERT_EQ(list.GetRowCount(), 2u);
    EXPECT_EQ(FunctionRow(list, 9), nullptr);
    // Both pointers were taken before the refresh. They are compared with the rows now in the list
    // before they are used, since a replaced row would leave them dangling.
    ASSERT_EQ(FunctionRow(list, 7), seven);
    ASSERT_EQ(FunctionRow(list, 12), twelve);
    EXPECT_TRUE(seven->HasColor(0, 2, &yellow));
    EXPECT_FALSE(twelve->HasColor(0, 2));
    EXPECT_EQ(dialog->GetControlText(CMonitorDetailsDialog::IDC_ST_FUNCTION_COUNT_VALUE), L"2");

    // Without calls both percentages read 0.
    data.Functions = {{12, 0, 0, 0, 0}};
    dialog->ApplyMonitoringData(data);
    EXPECT_EQ(dialog->GetControlText(CMonitorDetailsDialog::IDC_ST_RETURNS), L"Returns: 0 (0.00%)");
    EXPECT_EQ(dialog->GetControlText(CMonitorDetailsDialog::IDC_ST_EXCEPTIONS), L"Exceptions: 0 (0.00%)");
}

// Follows the dialog from collapsed to wide, through a resize by the user, and back. Sizes are
// compared with the controls' own rectangles, so most of the expected numbers come from the
// template.
TEST_F(MonitorDetailsTest, ShowFunctionsWidensAndGrowsTheDialogAndUncheckingGivesTheSizeBack)
{
    CMonitorDetailsDialog* dialog = Open();
    ASSERT_NE(dialog, nullptr);
    const CRect narrow = WindowRect(*dialog);
    CRect client;
    dialog->GetClientRect(&client);
    const CRect group =
        kez::ui::GetRectInAncestor(*dialog->GetDlgItem(CMonitorDetailsDialog::IDC_GB_FUNCTIONS), *dialog);
    // Window rectangles include the frame while control positions are relative to the client area.
    // This difference converts between the two.
    const int frame = narrow.Width() - client.Width();
    // The collapsed dialog ends exactly where the functions group begins, so the controls from
    // there on are cut off as well as hidden.
    EXPECT_EQ(client.Width(), group.left);
    EXPECT_FALSE(dialog->GetFunctionsList().IsWindowVisible());
    EXPECT_FALSE(dialog->GetDlgItem(CMonitorDetailsDialog::IDC_GB_GENERAL)->IsWindowVisible());

    dialog->GetShowFunctionsCheck().SetCheck(BST_CHECKED);
    dialog->OnShowFunctions();
    // The text after << is evaluated only when the check fails, so Last() is asked for a box only
    // when there is one.
    EXPECT_EQ(boxes.Count(), 0u) << kez::utils::WideToUtf8(boxes.Last().text);
    ASSERT_TRUE(dialog->AreFunctionsShown());
    const CRect wide = WindowRect(*dialog);
    // Growing keeps the top left corner: the dialog extends to the right, up to 8 pixels past the
    // group, and downwards by a fixed height.
    EXPECT_EQ(wide.TopLeft(), narrow.TopLeft());
    EXPECT_EQ(wide.Width(), group.right + 8 + frame);
    EXPECT_EQ(wide.Height(), narrow.Height() + CMonitorDetailsDialog::kFunctionsHeight);
    EXPECT_TRUE(dialog->GetFunctionsList().IsWindowVisible());
    EXPECT_TRUE(dialog->GetFunctionsList().IsWindowEnabled());
    EXPECT_TRUE(dialog->GetDlgItem(CMonitorDetailsDialog::IDC_ST_LOGINS)->IsWindowVisible());
    // The Close button keeps its distance from the bottom edge in both forms, so it has to move
    // whenever the height changes.
    EXPECT_EQ(WindowRect(*dialog->GetDlgItem(CMonitorDetailsDialog::IDC_PB_CLOSE)).top,
              wide.bottom - CMonitorDetailsDialog::kCloseButtonAboveBottom);
    EXPECT_TRUE(dialog->IsRefreshRunning());
    // The refresh fetched the server's figures for all sessions.
    EXPECT_GT(dialog->GetFunctionsList().GetRowCount(), 0u);
    EXPECT_EQ(dialog->GetControlText(CMonitorDetailsDialog::IDC_ST_FUNCTION_COUNT_VALUE),
              KezUtilities::FormatNumber(dialog->GetFunctionsList().GetRowCount()));
    EXPECT_NE(dialog->GetControlText(CMonitorDetailsDialog::IDC_ST_LOGINS_VALUE), L"N/A");
    QWidget* widget = dialog->GetWidget();
    ASSERT_NE(widget, nullptr);
    // Qt's size limits do not include the window frame, so a least window width of 716 becomes 716
    // - frame. The wide form has no upper limit to its width.
    EXPECT_EQ(widget->minimumWidth(), 716 - frame);
    EXPECT_EQ(widget->maximumWidth(), QWIDGETSIZE_MAX);

    // The left column keeps its width and shares the height between its two lists; the
    // functions list takes every change.
    const auto rectOf = [&](int id) { return WindowRect(*dialog->GetDlgItem(id)); };
    const CRect total = rectOf(CMonitorDetailsDialog::IDC_LC_TOTAL);
    const CRect memory = rectOf(CMonitorDetailsDialog::IDC_LC_MEMORY);
    const CRect functions = rectOf(CMonitorDetailsDialog::IDC_LC_FUNCTIONS);
    const CRect close = rectOf(CMonitorDetailsDialog::IDC_PB_CLOSE);
    // SWP_NOMOVE keeps the corner in place, so every change in the screen rectangles below comes
    // from the resize alone.
    dialog->SetWindowPos(nullptr, 0, 0, wide.Width() + 60, wide.Height() + 100, SWP_NOMOVE | SWP_NOZORDER);
    // The layout follows through the message loop. The Close button moves with any change of
    // height, so its new position tells that the layout has run.
    RunLoopUntil([&] { return rectOf(CMonitorDetailsDialog::IDC_PB_CLOSE).top != close.top; }, 1000);
    EXPECT_EQ(rectOf(CMonitorDetailsDialog::IDC_LC_TOTAL),
              CRect(total.left, total.top, total.right, total.bottom + 50));
    // Of the 100 extra pixels each list takes 50: the upper one ends 50 lower, so the lower one
    // starts 50 lower and ends 100 lower.
    EXPECT_EQ(rectOf(CMonitorDetailsDialog::IDC_LC_MEMORY),
              CRect(memory.left, memory.top + 50, memory.right, memory.bottom + 100));
    EXPECT_EQ(rectOf(CMonitorDetailsDialog::IDC_LC_FUNCTIONS),
              CRect(functions.left, functions.top, functions.right + 60, functions.bottom + 100));
    EXPECT_EQ(rectOf(CMonitorDetailsDialog::IDC_PB_CLOSE),
              CRect(close.left, close.top + 100, close.right, close.bottom + 100));
    // The extra 60 and 100 pixels are taken back before the box is unchecked, because the
    // collapsed dialog is compared with the rectangle it had at the start.
    dialog->SetWindowPos(nullptr, 0, 0, wide.Width(), wide.Height(), SWP_NOMOVE | SWP_NOZORDER);
    RunLoopUntil([&] { return rectOf(CMonitorDetailsDialog::IDC_PB_CLOSE).top == close.top; }, 1000);

    dialog->GetShowFunctionsCheck().SetCheck(BST_UNCHECKED);
    dialog->OnShowFunctions();
    EXPECT_FALSE(dialog->AreFunctionsShown());
    EXPECT_EQ(WindowRect(*dialog), narrow);
    EXPECT_FALSE(dialog->GetFunctionsList().IsWindowVisible());
    EXPECT_EQ(WindowRect(*dialog->GetDlgItem(CMonitorDetailsDialog::IDC_PB_CLOSE)).top,
              narrow.bottom - CMonitorDetailsDialog::kCloseButtonAboveBottom);
    // Equal minimum and maximum make the collapsed width fixed; the height can still be changed,
    // up to a window height of 5000 including the frame.
    EXPECT_EQ(widget->minimumWidth(), group.left);
    EXPECT_EQ(widget->maximumWidth(), group.left);
    EXPECT_EQ(widget->maximumHeight(), 5000 - (narrow.Height() - client.Height()));
}

// A refusal for lack of rights differs from a missing server: the text is another one, and the
// refresh timer keeps running.
TEST_F(MonitorDetailsAsPaulTest, ShowFunctionsWithoutAdministratorRightsExplainsAndKeepsTheSize)
{
    CMonitorDetailsDialog* dialog = Open();
    ASSERT_NE(dialog, nullptr);
    const CRect narrow = WindowRect(*dialog);
    dialog->GetShowFunctionsCheck().SetCheck(BST_CHECKED);
    dialog->OnShowFunctions();
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Last().text, L"You must be logged in as Administrator to see functions summary!");
    EXPECT_EQ(dialog->GetShowFunctionsCheck().GetCheck(), BST_UNCHECKED);
    EXPECT_FALSE(dialog->AreFunctionsShown());
    EXPECT_EQ(WindowRect(*dialog), narrow);
    EXPECT_TRUE(dialog->IsRefreshRunning());
    // The totals are open to every user.
    EXPECT_EQ(dialog->GetControlText(CMonitorDetailsDialog::IDC_ST_FILES_VALUE), L"3");
}

// The dialog can select only sessions that its combo box lists, so one that logs in after the
// dialog was filled is refused.
TEST_F(MonitorDetailsTest, SelectSessionPicksAListedSessionAndRefusesOneThatCameLater)
{
    std::vector<CVDBAdmin::ONLINEUSER> users;
    CVDBAdmin(connection.get()).GetOnlineUser(&users);
    ASSERT_FALSE(users.empty());
    const auto listed = static_cast<std::uint32_t>(users.back().sessionId);

    // Passing a session to Display() also shows the functions, without a separate click on the
    // check box.
    CMonitorDetailsDialog* dialog = Open(listed);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(boxes.Count(), 0u) << kez::utils::WideToUtf8(boxes.Last().text);
    EXPECT_TRUE(dialog->AreFunctionsShown());
    EXPECT_EQ(dialog->GetSelectedSession(), listed);
    const int selected = dialog->GetSessionsCombo().GetCurSel();
    // Index 0 is "All sessions", so a real session has to be found behind it.
    ASSERT_GT(selected, 0);
    std::wstring entry;
    dialog->GetSessionsCombo().GetLBText(selected, entry);
    EXPECT_EQ(entry, L"Session " + std::to_wstring(listed) + L" - " + kez::utils::Utf8ToWide(users.back().application));
    // 0 means all sessions and is not an entry that SelectSession() can pick.
    EXPECT_FALSE(dialog->SelectSession(0));

    kez::engine::SessionId later = 0;
    ASSERT_TRUE(Login("Administrator", kez::test::kAdminPassword, later));
    std::vector<CVDBAdmin::ONLINEUSER> now;
    CVDBAdmin(connection.get()).GetOnlineUser(&now);
    std::uint32_t unlisted = 0;
    // The new session's id is found as the one that is in the second user list but not in the
    // first.
    for (const auto& user : now)
        if (std::none_of(users.begin(), users.end(), [&](const auto& old) { return old.sessionId == user.sessionId; }))
            unlisted = static_cast<std::uint32_t>(user.sessionId);
    ASSERT_NE(unlisted, 0u);
    // Goes back to "All sessions" first, so that the refused selection below can be seen to leave
    // both the combo box and the selected session alone.
    dialog->GetSessionsCombo().SetCurSel(0);
    dialog->OnSelchangeSession();
    EXPECT_FALSE(dialog->SelectSession(unlisted));
    EXPECT_EQ(dialog->GetSessionsCombo().GetCurSel(), 0);
    EXPECT_EQ(dialog->GetSelectedSession(), 0u);
    EXPECT_TRUE(dialog->AreFunctionsShown());
    // The extra login belongs to this test, so it is ended here.
    engine->CloseSession(later, true);
}

// Makes the server call fail by choosing a session that the dialog still lists but the server has
// already closed. The order matters: log in, open the dialog, and only then close the session.
TEST_F(MonitorDetailsTest, FailedMonitoringCallShowsTheErrorAndStopsRefreshing)
{
    std::vector<CVDBAdmin::ONLINEUSER> before;
    CVDBAdmin(connection.get()).GetOnlineUser(&before);
    kez::engine::SessionId gone = 0;
    ASSERT_TRUE(Login("Administrator", kez::test::kAdminPassword, gone));
    std::vector<CVDBAdmin::ONLINEUSER> users;
    CVDBAdmin(connection.get()).GetOnlineUser(&users);
    std::uint32_t goneId = 0;
    for (const auto& user : users)
        if (std::none_of(before.begin(), before.end(),
                         [&](const auto& old) { return old.sessionId == user.sessionId; }))
            goneId = static_cast<std::uint32_t>(user.sessionId);
    ASSERT_NE(goneId, 0u);

    CMonitorDetailsDialog* dialog = Open();
    ASSERT_NE(dialog, nullptr);
    engine->CloseSession(gone, true);
    // The result tells that the session was found in the list, not that its figures could be read,
    // so it is true despite the error.
    EXPECT_TRUE(dialog->SelectSession(goneId));
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Last().caption, L"Error");
    EXPECT_EQ(boxes.Last().type & MB_ICONEXCLAMATION, static_cast<UINT>(MB_ICONEXCLAMATION));
    // Only the presence of a text is checked, since the wording comes with the failed call.
    EXPECT_FALSE(boxes.Last().text.empty());
    // A failed call stops the refresh and disables the controls, so the same error cannot come up
    // again at each tick.
    EXPECT_FALSE(dialog->IsRefreshRunning());
    EXPECT_FALSE(dialog->GetRefreshRateCombo().IsWindowEnabled());
    EXPECT_FALSE(dialog->GetShowFunctionsCheck().IsWindowEnabled());
    // The functions of all sessions read before stay.
    EXPECT_GT(dialog->GetFunctionsList().GetRowCount(), 0u);
}

} // namespace
} // namespace kez::monitor::test
