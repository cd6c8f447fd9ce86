/*
 * Checks the window's parts and its connections to the rest of the application: how a tab frame
 * divides its status bar and colours its tab, which list layouts reach the registry, and how the
 * checksum page and the menu command reach the window. The three suite names stand for the same
 * fixture, so every case starts from clean stored state. The seam tests install the window into a
 * local table and take it out again at their end.
 */
#include "SDWindowFixture.h"

#include "base/platform/win/Registry.h"
#include "gui/serverdiff/window/ServerDiffInstaller.h"
#include "gui/shell/frame/ManagedWindowCommands.h"
#include "gui/shell/seams/FeatureWindowsTable.h"

#include <QWidget>

namespace kez::serverdiff::test {

namespace {

// Any failure to open the key for reading counts as "not there", not only a missing key.
bool KeyExists(const std::wstring& path)
{
    HKEY key = nullptr;
    if (::RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    ::RegCloseKey(key);
    return true;
}

using SDWindowTabFrameTest = SDWindowTest;
using SDWindowLayoutsTest = SDWindowTest;
using SDWindowSeamTest = SDWindowTest;

} // namespace

TEST_F(SDWindowTabFrameTest, RepositionProgressDividesTheStatusBar)
{
    ASSERT_NO_FATAL_FAILURE(Open());
    CServerDiffTabFrame* tab = view->GetpTabFrame(0);
    ASSERT_NE(tab, nullptr);
    ASSERT_NE(tab->GetProgressCtrl(), nullptr);
    EXPECT_EQ(tab->GetStatusBar()->GetDlgCtrlID(), 59646);
    EXPECT_EQ(tab->GetProgressCtrl()->GetDlgCtrlID(), 4749);
    EXPECT_EQ(tab->GetStatusBar()->GetCount(), 2);
    struct SCase
    {
        int width, left, right;
    };
    // The cases agree with left = max(200, width - 210) and right = max(width, 300). Width 500
    // gives 290 and 500. Width 321 would give 111 on the left and is held at 200, and width 100 is
    // widened to a right edge of 300.
    for (const SCase& c : {SCase{321, 200, 321}, SCase{500, 290, 500}, SCase{320, 200, 320}, SCase{100, 200, 300},
                           SCase{301, 200, 301}}) {
        tab->RepositionProgress(c.width);
        EXPECT_EQ(tab->GetStatusBarParts(), std::make_pair(c.left, c.right)) << c.width;
        EXPECT_EQ(tab->GetStatusBar()->GetPaneWidth(0), c.left) << c.width;
        EXPECT_EQ(tab->GetStatusBar()->GetPaneWidth(1), c.right - c.left) << c.width;
        const QWidget* progress = tab->GetProgressCtrl()->GetWidget();
        ASSERT_NE(progress, nullptr);
        // The bar sits 5 pixels inside its pane on both sides: for width 500 it starts at 295 and
        // is 200 wide.
        EXPECT_EQ(progress->geometry(), QRect(c.left + 5, 4, c.right - c.left - 10, 14)) << c.width;
    }
    // The progress bar starts hidden; the kind shows it.
    EXPECT_FALSE(tab->GetProgressCtrl()->GetWidget()->isVisibleTo(tab->GetStatusBar()->GetWidget()));
    // The details pane and its empty rich edit.
    EXPECT_EQ(tab->GetDetailsPane()->GetDlgCtrlID(), 263);
    EXPECT_EQ(KezDebug::GetRecordingErrorReportUi().GetReportCount(), 0U) << Reports();
}

TEST_F(SDWindowTabFrameTest, TabTextTurnsRedOnlyWithRowsAndShowDifferences)
{
    UseTestKinds({0, 1});
    ASSERT_NO_FATAL_FAILURE(Open());
    // Set after opening, which is early enough because the compare step reads it. Kind 1 keeps
    // zero rows and serves as the counter-example.
    KindScripts()[0].rows = 2;
    window->DoDiffAll();
    // The rows arrive during the run, so the colour means something only once it is over.
    ASSERT_TRUE(UntilIdle());
    COLORREF color = 0;
    EXPECT_TRUE(view->GetpTabFrame(0)->UseTextColor(color));
    // A COLORREF holds red in its lowest byte, so 255 is pure red, the same as QColor(255, 0, 0)
    // below.
    EXPECT_EQ(color, 255U);
    EXPECT_TRUE(view->GetTabCtrl().GetItemTextColor(0, color));
    // Without rows, and without a kind frame, the normal colour stays.
    EXPECT_FALSE(view->GetpTabFrame(1)->UseTextColor(color));
    EXPECT_FALSE(view->GetpTabFrame(2)->UseTextColor(color));
    // Brings the Qt tab bar up to date with the items before its colours are read.
    view->GetTabCtrl().SyncItems();
    ASSERT_NE(view->GetTabCtrl().TabBar(), nullptr);
    EXPECT_EQ(view->GetTabCtrl().TabBar()->tabTextColor(0), QColor(255, 0, 0));
    // An invalid colour means that the tab bar has no colour set for this tab.
    EXPECT_FALSE(view->GetTabCtrl().TabBar()->tabTextColor(1).isValid());
}

TEST_F(SDWindowLayoutsTest, ListLayoutsOfTheFirstThreeKindsAreKept)
{
    // All eight kinds get a frame, so a layout missing below is not due to a missing frame.
    UseTestKinds({0, 1, 2, 3, 4, 5, 6, 7});
    ASSERT_NO_FATAL_FAILURE(Open());
    const std::wstring key = CServerDiffFrame::GetListLayoutsKey();
    ASSERT_FALSE(key.empty());
    const std::wstring lists = key + L"\\listcontrols";
    ::RegDeleteTreeW(HKEY_CURRENT_USER, lists.c_str());
    // An empty key saves nothing.
    view->SaveStateOfListControls(L"");
    EXPECT_FALSE(KeyExists(lists));
    view->SaveStateOfListControls(key);
    for (const wchar_t* kind : {L"files", L"folders", L"keywords"}) {
        EXPECT_TRUE(KeyExists(lists + L"\\" + kind + L"\\left")) << kind;
        EXPECT_TRUE(KeyExists(lists + L"\\" + kind + L"\\right")) << kind;
    }
    // The other kinds have no layout key and store nothing.
    EXPECT_FALSE(KeyExists(lists + L"\\left"));
    EXPECT_FALSE(KeyExists(lists + L"\\right"));
    view->LoadStateOfListControls(key);

    // After the checksum page chose the columns, closing does not store them.
    ::RegDeleteTreeW(HKEY_CURRENT_USER, lists.c_str());
    // Choosing columns this way sets a flag in the view, and the close below must then leave the
    // registry alone.
    view->SelectPaneAndShowColumns(0, {2, 3}, true);
    EXPECT_TRUE(view->AreColumnsSetByCaller());
    EXPECT_EQ(view->GetCurrentTab(), 0);
    window->OnClose();
    EXPECT_EQ(CServerDiffFrame::FindOpen(), nullptr);
    EXPECT_FALSE(KeyExists(lists));
    window = nullptr;

    // A close without it stores them under the layout section, and the next opening finds
    // the stored frame state.
    ASSERT_NO_FATAL_FAILURE(Open());
    window->OnClose();
    // The reopened window has a new view without that flag, so this close stores the layouts
    // again.
    EXPECT_TRUE(KeyExists(lists + L"\\files\\left"));
    EXPECT_TRUE(app->IsStateExists(CServerDiffFrame::kLayoutSection));
    ASSERT_NO_FATAL_FAILURE(Open());
    EXPECT_EQ(KezDebug::GetRecordingErrorReportUi().GetReportCount(), 0U) << Reports();
}

TEST_F(SDWindowSeamTest, ServerChecksumPageDrivesTheWindow)
{
    UseTestKinds({0, 1});
    kez::shell::CFeatureWindowsTable table;
    InstallServerDiffWindow(table);
    // From here on the test goes through this interface, as the page does, and uses the window
    // itself only to check the results.
    kez::properties::IServerComparison* diff = kez::properties::GetServerPageWindows().GetServerComparison();
    ASSERT_NE(diff, nullptr);
    // The monitor details of the windows installed before stay theirs.
    EXPECT_FALSE(kez::properties::GetServerPageWindows().IsMonitorDetailsAvailable());
    EXPECT_FALSE(diff->HasView());
    EXPECT_FALSE(diff->IsRunning());
    ASSERT_TRUE(diff->Display());
    window = CServerDiffFrame::FindOpen();
    ASSERT_NE(window, nullptr);
    view = window->GetServerDiffView();
    EXPECT_TRUE(diff->HasView());
    EXPECT_TRUE(diff->HasOptionsPane());
    diff->SelectTab(1, {});
    EXPECT_EQ(view->GetCurrentTab(), 1);
    EXPECT_TRUE(view->AreColumnsSetByCaller());
    ::ResetEvent(KindGate());
    diff->DiffSelected();
    EXPECT_TRUE(diff->IsRunning());
    // The gate is closed, so the run now stands at kind 1 and the cancel below is sure to meet a
    // live run.
    ASSERT_TRUE(Until([] { return !KindLog().Events().empty(); }));
    // Cancelling with a new start runs the selected kind again.
    diff->CancelRunning(true);
    ::SetEvent(KindGate());
    // Waits for the four entries before UntilIdle, because between the cancelled run and its
    // successor the window could already look idle.
    ASSERT_TRUE(Until([] { return KindLog().Events().size() == 4; }));
    ASSERT_TRUE(UntilIdle());
    // The first pair belongs to the cancelled run: a cancelled kind still gets its end call, and
    // the new run starts only after it.
    EXPECT_EQ(KindLog().Events(), (std::vector<std::string>{"start 1", "end 1", "start 1", "end 1"}));
    KindLog().Clear();
    diff->DiffAll();
    ASSERT_TRUE(UntilIdle());
    // The kinds run one after the other: kind 0 has ended before kind 1 starts.
    EXPECT_EQ(KindLog().Events(), (std::vector<std::string>{"start 0", "end 0", "start 1", "end 1"}));
    RemoveServerDiffWindow();
    EXPECT_EQ(kez::properties::GetServerPageWindows().GetServerComparison(), nullptr);
}

TEST_F(SDWindowSeamTest, DifferencesCommandOpensTheWindow)
{
    kez::shell::CFeatureWindowsTable table;
    InstallServerDiffWindow(table);
    // The table is a local object, so the previous one is kept and put back before this test
    // returns.
    kez::shell::IFeatureWindows* previous = kez::shell::SetFeatureWindows(&table);
    EXPECT_TRUE(kez::shell::GetFeatureWindows().IsAvailable(33138));
    kez::shell::SFeatureWindowRequest request;
    request.command = 33138;
    EXPECT_TRUE(kez::shell::DisplayFeatureWindowOrReport(request));
    window = CServerDiffFrame::FindOpen();
    ASSERT_NE(window, nullptr);
    // Comes before the query below, which asks the window manager by command number whether a
    // window is open.
    kez::shell::InstallManagedWindowCommands();
    const unsigned command = 33138;
    EXPECT_TRUE(CVWindowsManager::IsOpenForCommand(&command, nullptr, nullptr));
    kez::shell::SetFeatureWindows(previous);
    RemoveServerDiffWindow();
}

} // namespace kez::serverdiff::test
