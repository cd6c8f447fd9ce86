/*
 * Starts the shell application on a fake main frame and follows it from the first start-up step to
 * its shutdown. The fixture records the steps, message boxes and frame calls, and the tests
 * compare these records after Start returns. Faults, options, layouts and login objects are put in
 * place before Start where start-up is to see them, because it reads them while it runs. Other
 * tests call single methods on the started application, such as OnIdle, LoadState or ExitInstance.
 * Hooks, layout access and profile names are shared by the whole program, so tests that change
 * them set them back.
 */
#include "gui/shell/startup/KezDbManagerShellApp.h"

#include "FakeMainFrame.h"
#include "FakeStartupLogin.h"
#include "ShellAppFixture.h"
#include "base/options/CurrentLoginProfile.h"
#include "base/options/KezDbManagerOptions.h"
#include "base/options/OptionsInternal.h"
#include "base/platform/win/Messages.h"
#include "base/platform/win/Registry.h"
#include "base/serverdata/VQZServersData.h"
#include "base/servers/SessionPools.h"
#include "base/servers/VExecuteSessions.h"
#include "base/utilities/RecordingErrorReportUi.h"
#include "gui/platform/ui/DockablePane.h"
#include "gui/platform/ui/PaneDivider.h"
#include "gui/platform/ui/TabbedPane.h"
#include "gui/shell/frame/MainFrameForApp.h"
#include "gui/shell/layouts/LayoutManagerAccess.h"
#include "gui/shell/panes/DockingClasses.h"
#include "gui/shell/startup/StartupLogin.h"
#include "gui/shell/startup/StartupSteps.h"
#include "support/MessageBoxResponder.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

using kez::test::FakeMainFrame;
using kez::test::ShellAppTest;
using namespace kez::shell;

TEST_F(ShellAppTest, StartupRunsItsStepsInOrder)
{
    ASSERT_TRUE(Start());
    const std::vector<int> expected = {eStepTrace,
                                       eStepAceInit,
                                       eStepAceLog,
                                       eStepCommonControls,
                                       eStepFrameworkInit,
                                       eStepOle,
                                       eStepClientLibrary,
                                       eStepControlContainers,
                                       eStepPendingImport,
                                       eStepSettingsTransfer,
                                       eStepServiceObjects,
                                       eStepRunningInstances,
                                       eStepRegistryKey,
                                       eStepManagers,
                                       eStepStaleImportFolder,
                                       eStepProgramVersion,
                                       eStepListTreeLook,
                                       eStepDockingSettings,
                                       eStepMainFrame,
                                       eStepFirstStateLoad,
                                       eStepRemoveLoggingPanel,
                                       eStepLogDistributor,
                                       eStepEventsLogStart,
                                       eStepCrashHandling,
                                       eStepIcons,
                                       eStepVisualStyle,
                                       eStepLayoutToolbar,
                                       eStepWindowTitle,
                                       eStepFocus,
                                       eStepCommandLine,
                                       eStepStartupCheck,
                                       eStepLoginDialog,
                                       eStepSyncPanes,
                                       eStepLoginProfiles,
                                       eStepAutoLogin,
                                       eStepManipulatedAutoLogin,
                                       eStepProfilesSearchOnShow,
                                       eStepAgentSearch,
                                       eStepStartupWindows,
                                       eStepDone};
    // The whole list is compared, so a step that is new, missing, repeated or moved fails the test
    // and has to be entered above.
    EXPECT_EQ(steps, expected);
    EXPECT_EQ(boxes.Count(), 0u);

    // The frame was loaded before anything else was asked of it; with auto-login off the
    // automatic-login flag was never set.
    ASSERT_FALSE(frame.calls.empty());
    EXPECT_EQ(frame.calls.front(), "LoadMainFrame");
    EXPECT_FALSE(frame.autoLoginSeen);
    EXPECT_FALSE(app->GetMainFrame()->IsAutoLoginRunning());
    // The frame known to the application and its main window have to be the same object.
    EXPECT_EQ(app->GetMainFrame()->GetFrameWnd(), app->m_pMainWnd);
    EXPECT_TRUE(app->IsReactorRunning());
    // Without a login the start-up windows stay closed.
    EXPECT_EQ(std::count(frame.calls.begin(), frame.calls.end(), "OpenStartupWindows"), 0);
    // The docking settings hold before the main frame makes its panes.
    EXPECT_TRUE(CDockablePane::m_bHideInAutoHideMode);
    EXPECT_TRUE(CTabbedPane::m_bTabsAlwaysTop);
    EXPECT_EQ(CPaneDivider::m_pSliderRTC, RUNTIME_CLASS(CFPaneDivider));
}

// A start-up step that is made to fail, with the text the user then sees. The text is not copied,
// so it has to be a constant that lives as long as the program.
struct FailingStep
{
    int step;
    const wchar_t* message;
};

// Joins the application fixture with a parameter, so that the test below runs once for each step
// in the list.
class ShellAppFailingStepTest : public ShellAppTest, public ::testing::WithParamInterface<FailingStep>
{
};

// Checks both ends of the enumeration and the values just outside it. 0 lies before the first step
// and eStepDone + 1 after the last, and both give "?" instead of reading past the names.
TEST(StartupStepNames, EachStepIsNamedAsInItsEnumeration)
{
    const std::pair<int, const char*> cases[] = {
        {eStepTrace, "Trace"},
        {eStepMainFrame, "MainFrame"},
        {eStepFirstStateLoad, "FirstStateLoad"},
        {eStepDone, "Done"},
        {0, "?"},
        {eStepDone + 1, "?"},
    };
    for (const auto& [step, name] : cases)
        EXPECT_STREQ(kez::shell::GetStartupStepName(step), name) << step;
}

TEST_P(ShellAppFailingStepTest, EndsStartupWithItsMessage)
{
    // Has to be set before Start, which runs the steps.
    failingStep = GetParam().step;
    EXPECT_FALSE(Start());
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Last().text, GetParam().message);
    // The mask keeps only the icon bits, so buttons and other flags may differ.
    EXPECT_EQ(boxes.Last().type & MB_ICONMASK, MB_ICONEXCLAMATION);
    ASSERT_FALSE(steps.empty());
    // The failed step is the last one recorded, which shows that nothing after it was run.
    EXPECT_EQ(steps.back(), failingStep);
    EXPECT_EQ(app->GetMainFrame(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Steps, ShellAppFailingStepTest,
                         ::testing::Values(FailingStep{eStepOle, kOleFailedMessage},
                                           FailingStep{eStepServiceObjects, kOutOfMemoryMessage},
                                           FailingStep{eStepMainFrame, kMainFrameNewFailedMessage}),
                         [](const ::testing::TestParamInfo<FailingStep>& info) {
                             // Test names may hold only letters, digits and underscores, and must
                             // differ from each other. The step number meets both rules.
                             return "Step" + std::to_string(info.param.step);
                         });

TEST_F(ShellAppTest, MainFrameFailuresEndStartup)
{
    // An empty factory makes no frame, and the user sees the same message as when the step itself
    // is made to fail.
    SetMainFrameFactory({});
    EXPECT_FALSE(Start());
    EXPECT_EQ(boxes.Last().text, kMainFrameNewFailedMessage);
    EXPECT_EQ(steps.back(), eStepMainFrame);
}

TEST_F(ShellAppTest, FrameThatCannotLoadEndsStartup)
{
    // Here the frame is made but cannot load. The message is a different one, and the main window
    // pointer must be null again afterwards.
    frame.failLoad = true;
    EXPECT_FALSE(Start());
    EXPECT_EQ(boxes.Last().text, kMainFrameLoadFailedMessage);
    EXPECT_EQ(app->m_pMainWnd, nullptr);
    EXPECT_EQ(steps.back(), eStepMainFrame);
}

TEST_F(ShellAppTest, IdleGoesQuietWithNothingQueued)
{
    ASSERT_TRUE(Start());
    // Count 0 is the update pass, which always asks for more.
    EXPECT_TRUE(app->OnIdle(0));
    EXPECT_FALSE(app->OnIdle(1));
    EXPECT_FALSE(app->OnIdle(2));
}

TEST_F(ShellAppTest, IdleAsksForMoreWhileTheJournalHasEntries)
{
    ASSERT_TRUE(Start());
    // Three batches for four idle calls: the first two leave something queued and ask for more,
    // the third takes the last batch and the fourth finds nothing.
    frame.journalBatches = 3;
    EXPECT_TRUE(app->OnIdle(1));
    EXPECT_TRUE(app->OnIdle(2));
    EXPECT_FALSE(app->OnIdle(3));
    EXPECT_FALSE(app->OnIdle(4));
}

TEST_F(ShellAppTest, FrequentMessagesDoNotRestartIdle)
{
    // Registering the same text gives the same number throughout the session, so these strings
    // must match those the program registers, letter for letter.
    const UINT newInEngine = ::RegisterWindowMessageW(L"IVUpdateInDBEngineReceiverWin::m_stcuiNewMessageId");
    const UINT journal = ::RegisterWindowMessageW(L"CVThreadFillListForJournalView::m_stcuiAddEntriesToList");
    const UINT other = ::RegisterWindowMessageW(L"ShellAppTest::other");
    struct Case
    {
        UINT message;
        BOOL restarts;
    };
    // The main frame posts the idle update on to the import dialog.
    for (const Case& c : {Case{WM_TIMER, FALSE}, Case{WM_IDLEUPDATECMDUI, FALSE}, Case{newInEngine, FALSE},
                          Case{journal, FALSE}, Case{other, TRUE}, Case{WM_CLOSE, TRUE}}) {
        MSG msg{};
        msg.message = c.message;
        EXPECT_EQ(app->IsIdleMessage(&msg), c.restarts) << c.message;
    }
}

TEST_F(ShellAppTest, PoolsAreNamedAfterTheApplicationAndSizedFromTheOptions)
{
    COptionsInternal* internal = CKezDbManagerOptions::Instance()->GetOptionsInternal();
    // Set before Start, because the pools take their sizes while the application starts. The 7
    // comes back below as the size of the work pool, while the execute pool has 16 without being
    // set here.
    internal->SetOptionValue<unsigned char>(COptionsInternal::idNoOfWorkerSessions, 7);
    internal->SetOptionValue<bool>(COptionsInternal::idDoEnableHistoryForExecuteSessions, true);
    ASSERT_TRUE(Start());
    ASSERT_NE(KezServers::GetExecuteSessions(), nullptr);
    ASSERT_NE(KezServers::GetWorkSessions(), nullptr);
    EXPECT_EQ(KezServers::GetExecuteSessions()->GetName(), L"Kez QZ Manager execute");
    EXPECT_EQ(KezServers::GetExecuteSessions()->GetMaxSessions(), 16u);
    EXPECT_EQ(KezServers::GetWorkSessions()->GetName(), L"Kez QZ Manager work");
    EXPECT_EQ(KezServers::GetWorkSessions()->GetMaxSessions(), 7u);
    // The history keeps 1000 borrows when it is on, the newest one alone when off.
    EXPECT_EQ(KezServers::GetExecuteSessions()->GetHistoryDepth(), 1000u);
    // Only the history of the execute sessions was switched on, so the work pool keeps the short
    // one.
    EXPECT_EQ(KezServers::GetWorkSessions()->GetHistoryDepth(), 1u);
}

TEST_F(ShellAppTest, ShutdownStopsWorkersAndLeavesNoWindow)
{
    ASSERT_TRUE(Start());
    ASSERT_NE(app->GetServersData(), nullptr);
    // The main window closes first, as it does when the message loop ends.
    app->m_pMainWnd->DestroyWindow();
    EXPECT_TRUE(frame.destroyed);
    EXPECT_EQ(app->GetMainFrame(), nullptr);

    app->ExitInstance();
    // ExitInstance was called by hand, so the fixture's flag is cleared along with it.
    initialised = false;
    EXPECT_FALSE(app->IsReactorRunning());
    EXPECT_EQ(app->GetServersData(), nullptr);
    EXPECT_EQ(app->GetExecuteSessions(), nullptr);
    EXPECT_EQ(app->GetWorkSessions(), nullptr);
    // The pools and the server data can also be reached through global functions. These must give
    // null as well, or later code would use objects that are gone.
    EXPECT_EQ(KezServers::GetSessionPools(), nullptr);
    EXPECT_EQ(KezServerData::GetServersData(), nullptr);
    EXPECT_TRUE(CWnd::GetTopLevelWindows(::GetCurrentThreadId()).empty());
    // A failed check during shutdown would have left a report here.
    EXPECT_TRUE(KezDebug::GetRecordingErrorReportUi().GetReports().empty());
}

TEST_F(ShellAppTest, WindowLeftRegisteredAtShutdownIsAFailedCheck)
{
    ASSERT_TRUE(Start());
    // Stands in for a window that is still registered, without having to leave a real one behind.
    CKezDbManagerShellApp::SetHasNoManagedWindows([] { return false; });
    app->ExitInstance();
    initialised = false;
    // The hook is static and would outlast this test. It is removed before the assertions, since a
    // failing one would leave the function early.
    CKezDbManagerShellApp::SetHasNoManagedWindows({});
    const auto reports = KezDebug::GetRecordingErrorReportUi().GetReports();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports.front().report.kind, KezDebug::eFailedAssertion);
}

// Layouts and login profiles as the title shows them.
class FixedLayouts : public ILayoutManagerAccess
{
public:
    std::wstring GetCurrentLayoutName() const override { return current; }
    // Every layout counts as locked, which is why the title test expects "(locked)" after the
    // name.
    bool IsLayoutLocked(const std::wstring&) const override { return true; }
    bool SetCurrentLayout(const std::wstring&, bool) override { return false; }
    bool ExistsLayout(const std::wstring&) const override { return true; }
    // Records the request instead of storing a layout. Saving "System-Clean" as locked adds
    // "System-Clean (locked)" to the list.
    bool SaveLayoutAs(const std::wstring& name, bool locked, bool) override
    {
        saved.push_back(name + (locked ? L" (locked)" : L""));
        return true;
    }

    std::wstring current = L"Review";
    std::vector<std::wstring> saved;
};

TEST_F(ShellAppTest, TitleShowsTheInstalledLayoutAndProfile)
{
    FixedLayouts layouts;
    ILayoutManagerAccess* previousLayouts = SetLayoutManagerAccess(&layouts);
    // The profile has to be set before Start, which builds the title. It can be cleared straight
    // afterwards, as the finished title keeps the name.
    SetCurrentLoginProfileName(L"Night");
    ASSERT_TRUE(Start());
    SetCurrentLoginProfileName(L"");
    std::wstring title;
    app->m_pMainWnd->GetWindowText(title);
    // Other test programs running beside this one count as instances.
    const std::wstring tail = L" - using Layout 'Review (locked)' - Login profile 'Night'";
    EXPECT_EQ(title.rfind(L"Kez QZ Manager", 0), 0u) << title;
    // Without this check a shorter title would make the unsigned subtraction below wrap round to a
    // huge position.
    ASSERT_GE(title.size(), tail.size());
    EXPECT_EQ(title.substr(title.size() - tail.size()), tail);
    SetLayoutManagerAccess(previousLayouts);
}

TEST_F(ShellAppTest, LoginCommandComesAtOnceAndTheDialogCountsTheWait)
{
    constexpr UINT kLogin = 33013;
    kez::test::FakeStartupLogin login;
    kez::test::ScopedStartupLogin installed(login);
    // -W1 asks for a wait of one second, which has to arrive in nWaitSeconds and then in the login
    // dialog.
    app->SetCommandLineArguments({L"kez-qz-manager", L"-W1", L"-HLOCALHOST"});
    QElapsedTimer timer;
    timer.start();
    ASSERT_TRUE(Start());
    // 900 ms is less than the one second asked for, so a start-up that slept through the wait
    // would fail here.
    EXPECT_LT(timer.elapsed(), 900) << "start-up must not sleep through the wait";
    EXPECT_EQ(app->GetCommandLine().nWaitSeconds, 1);
    // The login dialog shows at once and shows the wait itself.
    QCoreApplication::processEvents();
    // The command was posted and is delivered by the call above. The time is checked again to show
    // that the delivery did not wait either.
    EXPECT_LT(timer.elapsed(), 900);
    ASSERT_EQ(frame.commands.size(), 1u);
    EXPECT_EQ(frame.commands.front(), kLogin);
    EXPECT_EQ(login.waitSeconds, 1);
}

TEST_F(ShellAppTest, WithoutALoginDialogNoLoginCommandIsPosted)
{
    ASSERT_TRUE(Start());
    // Runs the event loop for 50 ms, so that a posted command would have arrived. Without it the
    // list would be empty in any case.
    QTest::qWait(50);
    EXPECT_TRUE(frame.commands.empty());
}

TEST_F(ShellAppTest, FirstStateLoadKeepsTheCleanLayoutAndLoadsTheCurrentOne)
{
    // The panes load only if a state is saved and the layout name is a plain one. The third case
    // has a saved state but a name with path parts, and nothing may be loaded for it.
    struct Case
    {
        const wchar_t* layout;
        bool stateSaved;
        bool panesLoaded;
    };
    // The first state load of the start-up is over before the layouts are installed, so it leaves
    // nothing in their list.
    ASSERT_TRUE(Start());
    FixedLayouts layouts;
    ILayoutManagerAccess* previous = SetLayoutManagerAccess(&layouts);
    for (const Case& c :
         {Case{L"Review", true, true}, Case{L"Review", false, false}, Case{L"..\\..\\Review", true, false}}) {
        layouts.current = c.layout;
        layouts.saved.clear();
        // Start already left calls in this list, and each round may count only its own.
        frame.calls.clear();
        const std::wstring section = std::wstring(L"layouts\\") + c.layout + L"\\main";
        const std::wstring path = app->GetSectionPath(section.c_str());
        if (c.stateSaved) {
            // An empty key is enough to count as a saved state; no values are written.
            HKEY key = nullptr;
            ASSERT_EQ(
                ::RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr),
                ERROR_SUCCESS);
            ::RegCloseKey(key);
        }
        // True in all three cases: having no panes to load is not a failure.
        EXPECT_TRUE(app->LoadState());
        EXPECT_EQ(layouts.saved, std::vector<std::wstring>{L"System-Clean (locked)"}) << c.layout;
        EXPECT_EQ(std::count(frame.calls.begin(), frame.calls.end(), "LoadPaneStates"), c.panesLoaded ? 1 : 0)
            << c.layout << " saved " << c.stateSaved;
        // The second case uses the same path as the first and expects no saved state, so the key
        // must not stay behind.
        if (c.stateSaved)
            ::RegDeleteTreeW(HKEY_CURRENT_USER, path.c_str());
    }
    SetLayoutManagerAccess(previous);
}

TEST_F(ShellAppTest, FirstStateLoadWithoutMainFrameLoadsNothing)
{
    // Start was not called, so there is no main frame yet.
    EXPECT_FALSE(app->LoadState());
}

TEST_F(ShellAppTest, LogRowsReachTheMainFrame)
{
    ASSERT_TRUE(Start());
    auto* main = dynamic_cast<FakeMainFrame*>(app->m_pMainWnd);
    ASSERT_NE(main, nullptr);
    // Start-up may have logged rows of its own, so only the difference counts.
    const int before = main->rowsReceived;
    EXPECT_TRUE(app->LogMessage(2, L"hello"));
    EXPECT_EQ(app->LogError(L"bad"), 1);
    EXPECT_EQ(app->LogError(nullptr), 0);
    // Two rows for three calls: the null text gives 0 and adds no row.
    EXPECT_EQ(main->rowsReceived, before + 2);
}

TEST_F(ShellAppTest, AppMessageBoxCompletesTheIcon)
{
    // The answer has to be queued before the box is shown, because the call returns with it.
    boxes.QueueAnswer(IDNO);
    EXPECT_EQ(ShowAppMessageBox(L"Go?", L"", MB_YESNO, 0), IDNO);
    EXPECT_EQ(boxes.Last().type & MB_ICONMASK, MB_ICONQUESTION);
}

// The file part goes into the text as given, quotation marks included, so quoting a path with
// spaces is up to the caller. The second argument adds STDERR to the flags and is off in the full
// comparison.
TEST(ShellAppAceLog, SettingsTextNamesPrioritiesRotationAndFile)
{
    EXPECT_EQ(CKezDbManagerShellApp::BuildAceLogSettings(L"\"/l/A - ACE.log\"", false),
              L" -p STARTUP|SHUTDOWN|~TRACE|~DEBUG|~INFO|WARNING|NOTICE|ERROR|CRITICAL|ALERT|EMERGENCY"
              L" -f OSTREAM|VERBOSE_LITE -i 60 -m 1000 -N 8 -o -s \"/l/A - ACE.log\"");
    // The space at the end of the searched text makes sure that STDERR is the last flag in its
    // list.
    EXPECT_NE(CKezDbManagerShellApp::BuildAceLogSettings(L"f", true).find(L" -f OSTREAM|VERBOSE_LITE|STDERR "),
              std::wstring::npos);
}

} // namespace
