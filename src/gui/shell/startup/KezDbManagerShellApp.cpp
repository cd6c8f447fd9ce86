/*
 * Runs the console from start to exit as its application object. InitInstance goes through an
 * ordered series of named steps: logging and the client library, then the per-server data and
 * session pools, the layout manager, the main frame and finally the first login. Several of these
 * objects are owned here but published through global accessors, so they are withdrawn before they
 * are deleted. The main frame belongs to its own window once loaded and may vanish at any time;
 * GetMainFrame therefore tests the window handle before handing the frame out. ExitInstance takes
 * things down again, with the client library and the reactor thread last.
 */
#include "gui/shell/startup/KezDbManagerShellApp.h"

#include "base/abstractdata/RowLog.h"
#include "base/options/CurrentLoginProfile.h"
#include "base/options/KezDbManagerOptions.h"
#include "base/options/OptionsGeneralTimeouts.h"
#include "base/options/OptionsInternal.h"
#include "base/platform/kezdbi/KezDbI.h"
#include "base/platform/singles/KnownFolders.h"
#include "base/platform/singles/OSPath.h"
#include "base/platform/win/Kernel.h"
#include "base/platform/win/MessageBox.h"
#include "base/platform/win/Messages.h"
#include "base/platform/win/Text.h"
#include "base/serverdata/VQZServerDataNames.h"
#include "base/serverdata/VQZServersData.h"
#include "base/servers/KezDbServers.h"
#include "base/servers/ManagerProfileUtility.h"
#include "base/servers/VExecuteSessions.h"
#include "base/utilities/FolderCleanup.h"
#include "base/utilities/KezDebug.h"
#include "base/utilities/KezServicesLogger.h"
#include "base/utilities/LocalFolders.h"
#include "base/utilities/LogMessageBase.h"
#include "base/utilities/MessageLogger.h"
#include "base/utilities/PathFunctions.h"
#include "base/utilities/SingletonBase.h"
#include "base/utilities/VMyLogMessageDistributor.h"
#include "gui/controls/SharedControlsGlobals.h"
#include "gui/controls/VListCtrl.h"
#include "gui/controls/VTreeCtrl.h"
#include "gui/platform/ui/DockablePane.h"
#include "gui/platform/ui/PaneDivider.h"
#include "gui/platform/ui/PaneFrameWnd.h"
#include "gui/platform/ui/TabbedPane.h"
#include "gui/platform/ui/WindowDefs.h"
#include "gui/platform/ui/Wnd.h"
#include "gui/shell/frame/MainFrameForApp.h"
#include "gui/shell/layouts/LayoutManager.h"
#include "gui/shell/layouts/LayoutManagerAccess.h"
#include "gui/shell/layouts/LayoutManagerHostOfApp.h"
#include "gui/shell/panes/DockingClasses.h"
#include "gui/shell/seams/ShellSeams.h"
#include "gui/shell/startup/AutoLoginRun.h"
#include "gui/shell/startup/CrashHandlers.h"
#include "gui/shell/startup/ModuleVersion.h"
#include "gui/shell/startup/RunningProcesses.h"
#include "gui/shell/startup/SettingsTransfer.h"
#include "gui/shell/startup/StartupLogin.h"
#include "gui/shell/startup/StartupSteps.h"

#include <ace/Init_ACE.h>
#include <ace/Log_Msg.h>
#include <ace/Reactor.h>

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <new>

using namespace kez::shell;

namespace {

constexpr wchar_t kWelcomeMessage[] =
    L"Kez QZ Manager: Welcome! (This message is only visible in Debug and Release Internal builds!)";
constexpr wchar_t kLoggingStarted[] = L"***** Logging started *****";
constexpr std::uint32_t kPoolHistoryLength = 1000;
// Commands of the main menu (the menu's own header names the frame's resource as well).
constexpr UINT kLoginCommand = 33013;
constexpr UINT kLoggingPanelCommand = 33721;
// The kind of an information row of the events log.
constexpr unsigned int kLogInfo = 2;

// One wide text for the log-message distributor.
class CVMyLogMessage : public CVLogMessageBase
{
public:
    CVMyLogMessage(std::wstring text, bool stampNow) : CVLogMessageBase(stampNow), m_text(std::move(text)) {}
    CVLogMessageBase* Clone() const override { return new CVMyLogMessage(*this); }
    const std::wstring& GetText() const { return m_text; }

private:
    std::wstring m_text;
};

// Registering the same text yields the same id throughout the session, so this must be the text
// the sender registers. The id is looked up once and kept; IsIdleMessage compares each message
// with it.
UINT NewMessageInDBEngineId()
{
    static const UINT id = ::RegisterWindowMessageW(L"IVUpdateInDBEngineReceiverWin::m_stcuiNewMessageId");
    return id;
}

UINT JournalEntriesId()
{
    static const UINT id = ::RegisterWindowMessageW(L"CVThreadFillListForJournalView::m_stcuiAddEntriesToList");
    return id;
}

// A static inside a function is built on first use, so the check can be set before the application
// object exists.
CKezDbManagerShellApp::ManagedWindowsCheck& ManagedWindows()
{
    static CKezDbManagerShellApp::ManagedWindowsCheck check;
    return check;
}

std::wstring CurrentDirectory()
{
    // The error_code form does not throw. An unreadable working folder gives an empty text, and
    // the constructor then leaves the import folder unset.
    std::error_code error;
    const std::filesystem::path current = std::filesystem::current_path(error);
    return error ? std::wstring() : current.wstring();
}

} // namespace

// The look step's view of the docking globals and the main frame.
class CKezDbManagerShellApp::CLookHost : public ILookHost
{
public:
    explicit CLookHost(CKezDbManagerShellApp& app) : m_app(app) {}

    void SetTabbedPaneTabStyle(int style) override { m_tabStyle = style; }
    void ResetTabbedPaneTabs() override
    {
        if (IMainFrameForApp* frame = m_app.GetMainFrame())
            frame->ApplyTabLook();
    }
    void SetSmartDocking() override { m_smartDocking = true; }
    void SetHighColorDisplay(bool highColor) override { m_app.m_highColorDisplay = highColor; }
    int ScreenBitsPerPixel() const override
    {
        // Without a screen the depth is taken as 32 bits, so the look is not reduced for lack of
        // an answer.
        const QScreen* screen = QGuiApplication::primaryScreen();
        return screen ? screen->depth() : 32;
    }
    bool HasMainFrame() const override { return m_app.GetMainFrame() != nullptr; }
    void LockFrameUpdates() override {}
    void ApplyLook(bool dockedTabColors) override
    {
        if (IMainFrameForApp* frame = m_app.GetMainFrame())
            frame->ApplyLook(dockedTabColors);
    }
    void UnlockAndRedrawFrame() override
    {
        if (IMainFrameForApp* frame = m_app.GetMainFrame(); frame && frame->GetFrameWnd()) {
            // Invalidate only marks the window; UpdateWindow paints it at once instead of with the
            // next paint message.
            frame->GetFrameWnd()->Invalidate(TRUE);
            frame->GetFrameWnd()->UpdateWindow();
        }
    }

    int GetTabStyle() const { return m_tabStyle; }

private:
    CKezDbManagerShellApp& m_app;
    int m_tabStyle = kTabStyle3D;
    bool m_smartDocking = false;
};

// What the window title is made of.
class CKezDbManagerShellApp::CTitleSource : public IMainWindowTitleSource
{
public:
    explicit CTitleSource(CKezDbManagerShellApp& app) : m_app(app) {}

    bool HasMainWindow() override { return m_app.GetMainFrame() && m_app.GetMainFrame()->GetFrameWnd(); }
    std::wstring GetInstanceNumber() override { return m_app.GetInstanceNumber(); }
    std::wstring GetCurrentLayoutName() override { return GetLayoutManagerAccess().GetCurrentLayoutName(); }
    bool IsLayoutLocked(const std::wstring& layoutName) override
    {
        return GetLayoutManagerAccess().IsLayoutLocked(layoutName);
    }
    std::wstring GetActiveLoginProfileName() override
    {
        std::wstring name;
        GetCurrentLoginProfileName(name);
        return name;
    }
    void SetMainWindowText(const std::wstring& title) override
    {
        if (CWnd* wnd = m_app.GetMainFrame() ? m_app.GetMainFrame()->GetFrameWnd() : nullptr)
            wnd->SetWindowTextW(title.c_str());
    }

private:
    CKezDbManagerShellApp& m_app;
};

// Lets the startup check switch off the 2.x import of one frame. It holds a bare reference, so it
// must not outlive the frame; InitInstance makes it on the stack for the one call.
class CKezDbManagerShellApp::CStartupCheckTarget : public IStartupCheckTarget
{
public:
    explicit CStartupCheckTarget(IMainFrameForApp& frame) : m_frame(frame) {}
    void ClearImport2xAllowed() override { m_frame.SetImport2xEnabled(false); }

private:
    IMainFrameForApp& m_frame;
};

CKezDbManagerShellApp::CKezDbManagerShellApp()
{
    // Read in the constructor, before any startup step could change the working folder. From
    // "/opt/kez" the import folder becomes "/opt/kez/Import".
    m_startupDirectory = CurrentDirectory();
    if (!m_startupDirectory.empty())
        m_importDirectory = m_startupDirectory + L"/Import";
    m_reactor.SetThreadName("ACE reactor");
}

CKezDbManagerShellApp::~CKezDbManagerShellApp()
{
    // After a regular ExitInstance both calls find nothing to do. They matter when the object is
    // destroyed without it.
    DeleteServiceObjects();
    DeleteLayoutManager();
}

void CKezDbManagerShellApp::SetHasNoManagedWindows(ManagedWindowsCheck check)
{
    ManagedWindows() = std::move(check);
}

bool CKezDbManagerShellApp::IsManagedWindowsCheckInstalled()
{
    return static_cast<bool>(ManagedWindows());
}

void CKezDbManagerShellApp::ShowStartupMessage(const wchar_t* text)
{
    ::AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
}

BOOL CKezDbManagerShellApp::InitInstance()
{
    // Each step is announced before its work starts. Most answers are ignored; where one is
    // tested, a refusal takes the same path as a real failure of that step.
    EnterStartupStep(eStepTrace);
    KEZ_FUNCTION_TRACE(L"CKezDbManagerShellApp::InitInstance");

    EnterStartupStep(eStepAceInit);
    m_aceInitialised = ACE::init() >= 0;

    EnterStartupStep(eStepAceLog);
    ConfigureAceLogging(false);

    // Common controls and the framework's own start: nothing to load with Qt.
    EnterStartupStep(eStepCommonControls);
    EnterStartupStep(eStepFrameworkInit);
    CKezDbManagerApp::InitInstance();

    // Clipboard and drag and drop come with Qt; the step fails only when told to.
    if (!EnterStartupStep(eStepOle)) {
        // Returning FALSE ends the start before the client library is set up, so ExitInstance has
        // no CKezDbI::fini to call.
        ShowStartupMessage(kOleFailedMessage);
        return FALSE;
    }

    EnterStartupStep(eStepClientLibrary);
    {
        // The client library takes both timeouts when it is initialised, so the options have to be
        // read first.
        COptionsGeneralTimeouts* timeouts = CKezDbManagerOptions::Instance()->GetOptionsGeneralTimeouts();
        const auto communication =
            timeouts->CopyValue<unsigned int>(COptionsGeneralTimeouts::idServerCommunicationTimeoutInSeconds);
        const auto open = timeouts->CopyValue<unsigned int>(COptionsGeneralTimeouts::idServerOpenTimeoutInSeconds);
        CKezDbI::init(communication, open);
        // Tells ExitInstance that fini is due; a start that stops earlier leaves it unset.
        m_clientLibraryInitialised = true;
    }
    // The console's other processes are counted beside the next steps.
    std::future<int> runningInstances = CountRunningInstancesAside();

    EnterStartupStep(eStepControlContainers);
    EnableTaskbarInteraction(FALSE);

    EnterStartupStep(eStepPendingImport);
    // An import of settings left pending in a temporary file is completed first, ahead of the
    // settings transfer and of the session pools, which take their sizes from the options.
    if (std::wstring pending; CManagerProfileUtility::ExistsTempFileToImportFrom(pending))
        CManagerProfileUtility::FinishImport(pending);

    EnterStartupStep(eStepSettingsTransfer);
    TransferSettingsIfNeeded();

    // The layout manager is the installed layout access; then the per-server data and the
    // two pools.
    const bool serviceObjectsAllowed = EnterStartupStep(eStepServiceObjects);
    try {
        // A refused step throws what a real shortage of memory would throw, so both end in the one
        // handler below.
        if (!serviceObjectsAllowed)
            throw std::bad_alloc();
        CKezDbServers::Instance();
        m_serversData = std::make_unique<CVQZServersData>();
        // The accessors get a bare pointer while m_serversData keeps the ownership.
        // DeleteServiceObjects has to withdraw it before the object goes.
        KezServerData::SetServersData(m_serversData.get());
        KezServerData::InstallServerDataNames(m_serversData.get());
        COptionsInternal* internal = CKezDbManagerOptions::Instance()->GetOptionsInternal();
        const std::wstring name = ::GetApplicationName(false);
        // The two pools differ in name, session count and history switch, each taken from its own
        // option; the history length is the same for both.
        m_executeSessions = std::make_unique<CVExecuteSessions>(
            internal->CopyValue<unsigned char>(COptionsInternal::idNoOfExecuteSessions),
            internal->CopyValue<bool>(COptionsInternal::idDoEnableHistoryForExecuteSessions), name + L" execute",
            kPoolHistoryLength, 1);
        m_workSessions = std::make_unique<CVExecuteSessions>(
            internal->CopyValue<unsigned char>(COptionsInternal::idNoOfWorkerSessions),
            internal->CopyValue<bool>(COptionsInternal::idDoEnableHistoryForWorkerSessions), name + L" work",
            kPoolHistoryLength, 1);
        // The application itself stands in as the session pools: its methods further down pass
        // each request on to both.
        KezServers::SetSessionPools(this);
    } catch (const std::bad_alloc&) {
        ShowStartupMessage(kOutOfMemoryMessage);
        return FALSE;
    }

    EnterStartupStep(eStepRunningInstances);
    // Waits here if the count started earlier has not finished. The steps in between run alongside
    // it, so the wait is mostly shorter than the count.
    m_instanceNumber = std::to_wstring(runningInstances.get());

    EnterStartupStep(eStepRegistryKey);
    SetRegistryKey(L"talmo\\kez|db");
    m_pszProfileName = L"manager";
    CreateLayoutManager();

    EnterStartupStep(eStepManagers);
    InitContextMenuManager();
    InitKeyboardManager();
    InitTooltipManager();

    EnterStartupStep(eStepStaleImportFolder);
    {
        std::wstring stale;
        GetStringFromRegistry(stale, L"settings\\import\\general", L"LRU-TempPath", L"", L"");
        // Only a folder of ours inside the private temp folder is ever removed.
        if (!stale.empty())
            kez::utils::CleanUpImportTempFolder(stale, KezSingles::GetPrivateTempFolder());
    }

    EnterStartupStep(eStepProgramVersion);
    m_programVersion = GetProgramVersion();

    EnterStartupStep(eStepListTreeLook);
    // These are defaults for the whole class and are set before the main frame exists, so the
    // lists and trees it builds start out with them.
    CVListCtrl::SetDefaultUseTheme(true);
    CVListCtrl::SetDefaultExplorerThemeInIconView(false);
    CVTreeCtrl::SetDefaultFadeExpandos(false);
    CVTreeCtrl::SetDefaultExplorerLook(true);

    EnterStartupStep(eStepDockingSettings);
    CDockablePane::m_bHideInAutoHideMode = TRUE;
    CTabbedPane::m_bTabsAlwaysTop = TRUE;
    // The framework creates dividers and pane containers from these class records, so they must be
    // in place before CreateMainFrame.
    CPaneDivider::m_pSliderRTC = RUNTIME_CLASS(CFPaneDivider);
    CPaneContainerManager::m_pContainerManagerRTC = RUNTIME_CLASS(CPaneContainerManager);
    // The toolbar button classes enrolled by name stay linked in.
    KezControls::GetToolBarButtonClasses();

    // CreateMainFrame has already shown its own message box when it answers false.
    if (!CreateMainFrame())
        return FALSE;

    EnterStartupStep(eStepRemoveLoggingPanel);
    m_pMainFrame->RemoveMainMenuItem(kLoggingPanelCommand);

    EnterStartupStep(eStepLogDistributor);
    {
        // The log target comes from the frame, so this cannot move ahead of CreateMainFrame.
        m_logDistributor = std::make_unique<CVMyLogMessageDistributor>(m_pMainFrame->GetLogRowTarget());
        // Registration precedes the welcome message; otherwise that message would pass the
        // distributor by.
        CVMessageLogger::Instance()->Register(*m_logDistributor);
        CVMessageLogger::Instance()->Distribute(CVMyLogMessage(kWelcomeMessage, true));
    }

    EnterStartupStep(eStepEventsLogStart);
    {
        auto* row = new CRowLog(kLoggingStarted, CTimeVQZA(), 0, kLogInfo, L"", 0, ::GetApplicationName(false));
        // Set before the row is sent; the pointer is not touched here after that.
        row->SetClientVersion(m_programVersion);
        SendLogRowToMainFrame(row);
    }

    EnterStartupStep(eStepCrashHandling);
    // Also gives the calling thread its alternate signal stack, so that a stack overflow on it can
    // still be reported.
    InstallCrashHandlers();

    EnterStartupStep(eStepIcons);
    ApplyMainFrameIcons(m_pMainFrame->GetFrameWnd());

    EnterStartupStep(eStepVisualStyle);
    ApplyVisualStyle();

    EnterStartupStep(eStepLayoutToolbar);
    m_pMainFrame->SelectLayoutInExploreToolbar(GetLayoutManagerAccess().GetCurrentLayoutName());

    EnterStartupStep(eStepWindowTitle);
    BuildAndSetMainWindowTitle();

    EnterStartupStep(eStepFocus);
    m_pMainFrame->FocusServersAndFoldersView();

    EnterStartupStep(eStepCommandLine);
    // Starts from the defaults, because the parser leaves a field alone when its option is absent.
    // Arguments handed to the application take precedence over the process's own command line.
    m_commandLine = SCommandLineParameters();
    if (m_arguments)
        ParseCommandLineArguments(*m_arguments, m_commandLine);
    else
        ParseCommandLine(m_commandLine);

    EnterStartupStep(eStepStartupCheck);
    {
        // The unattended flag has to be known here, which is why the command line is parsed before
        // this check.
        CStartupCheckTarget target(*m_pMainFrame);
        CheckImportantFilesInWorkingDirectory(m_commandLine.bUnattended, target);
    }

    RunStartupLogin();

    EnterStartupStep(eStepDone);
    return TRUE;
}

// Tests the handle rather than the frame, since the object behind the pointer may be deleted
// already. A caller should ask again after anything that can run messages instead of keeping the
// result.
kez::shell::IMainFrameForApp* CKezDbManagerShellApp::GetMainFrame() const
{
    // A frame whose window is gone has deleted itself with it.
    return m_pMainFrame && ::IsWindow(m_hMainFrame) ? m_pMainFrame : nullptr;
}

bool CKezDbManagerShellApp::CreateMainFrame()
{
    const bool allowed = EnterStartupStep(eStepMainFrame);
    const MainFrameFactory& factory = GetMainFrameFactory();
    std::unique_ptr<IMainFrameForApp> frame;
    if (allowed && factory) {
        try {
            // Running out of memory in the factory is treated like a factory that returns nothing.
            frame = factory();
        } catch (const std::bad_alloc&) {
            frame.reset();
        }
    }
    // A refused step, an absent factory, a null frame and a frame without a window all end in the
    // same message.
    if (!frame || !frame->GetFrameWnd()) {
        ShowStartupMessage(kMainFrameNewFailedMessage);
        return false;
    }
    m_pMainWnd = frame->GetFrameWnd();
    // m_pMainWnd is already set while the frame loads and is taken back if that fails. The
    // unique_ptr still owns the frame then and deletes it on return.
    if (!frame->LoadMainFrame(kMainFrameResourceId, kMainFrameStyle)) {
        m_pMainWnd = nullptr;
        ShowStartupMessage(kMainFrameLoadFailedMessage);
        return false;
    }
    // The window owns the frame from here on.
    m_pMainFrame = frame.release();
    // Kept beside m_pMainWnd so that ExitInstance can tell whether that member still names this
    // frame.
    m_pMainFrameWnd = m_pMainWnd;
    // Has to be set before LoadState: GetMainFrame answers null without a valid handle, and
    // LoadState would then return FALSE without doing anything.
    m_hMainFrame = m_pMainWnd->GetSafeHwnd();
    CKezDbServers::SetMainWindow(m_hMainFrame);
    // The frame's first state load, which shows it maximised; the frame does not ask for
    // it while it loads.
    EnterStartupStep(eStepFirstStateLoad);
    LoadState();
    return true;
}

void CKezDbManagerShellApp::RunStartupLogin()
{
    IStartupLogin& login = GetStartupLogin();
    CKezDbManagerOptions* options = CKezDbManagerOptions::Instance();
    IDeployAgentSearch& agents = GetDeployAgentSearch();

    EnterStartupStep(eStepLoginDialog);
    login.CreateLoginDialog(m_commandLine, *m_pMainFrame);
    m_pMainFrame->UpdatePaneActivity();

    EnterStartupStep(eStepSyncPanes);
    m_pMainFrame->SyncPaneStates();
    if (CWnd* wnd = m_pMainFrame->GetFrameWnd()) {
        wnd->Invalidate(TRUE);
        wnd->UpdateWindow();
    }

    EnterStartupStep(eStepLoginProfiles);
    // The presence of stored profiles decides when agents are searched: without any the search
    // starts right away, with them it waits for the first show unless a later step finds it
    // necessary.
    const bool withProfiles = !options->GetOptionsLoginProfiles()->GetProfiles().empty();
    if (!withProfiles) {
        agents.SetSearchOnFirstShow();
        agents.SearchForRunningDeployAgents(false);
    }

    EnterStartupStep(eStepAutoLogin);
    // A copy: the dialog may store new login options meanwhile.
    const COptionsGeneralLogin loginOptions(*options->GetOptionsGeneralLogin());
    const bool autoLogin = loginOptions.CopyValue<bool>(COptionsGeneralLogin::idAutoLoginEnable);
    const bool passwordValid = loginOptions.IsAutoLoginPasswordValid();
    if (autoLogin && passwordValid) {
        // The flag encloses exactly the run of the dialog. The fourth argument of that run is the
        // confirm option turned round.
        m_pMainFrame->SetAutoLoginRunning(true);
        login.RunAutoLoginDialog(m_pMainFrame->GetFrameWnd(), loginOptions.IsAutoLoginPasswordSet(),
                                 loginOptions.CopyValue<std::wstring>(COptionsGeneralLogin::idAutoLoginPassword),
                                 !loginOptions.CopyValue<bool>(COptionsGeneralLogin::idAutoLoginConfirm),
                                 kAutoLoginTries);
        m_pMainFrame->SetAutoLoginRunning(false);
    }
    std::wstring profile;
    // The name itself is not needed, only whether a profile is active. Without stored profiles the
    // question is not asked at all.
    const bool profileActive = withProfiles && GetCurrentLoginProfileName(profile);
    const CKezDbServers* servers = CKezDbServers::PeekInstance();
    // Complete means there is something to work with: at least one server of any kind, or an
    // active profile. PeekInstance may answer null, which counts as no server.
    const bool complete =
        (servers && servers->GetNumberOfServers(/*skipReplication=*/false, /*administratorsOnly=*/false,
                                                /*skipLocal=*/false) > 0) ||
        profileActive;

    EnterStartupStep(eStepManipulatedAutoLogin);
    // The invalid password has already kept the automatic login from running; this deals with the
    // stored option itself.
    if (autoLogin && !passwordValid)
        DisableManipulatedAutoLogin(login);

    EnterStartupStep(eStepProfilesSearchOnShow);
    if (withProfiles)
        agents.SetSearchOnFirstShow();

    EnterStartupStep(eStepAgentSearch);
    // With profiles stored but none active the search runs even if a server is connected. With one
    // server and no profiles it does not run again here, as it was started above.
    if (!complete || (withProfiles && !profileActive))
        agents.SearchForRunningDeployAgents(false);

    EnterStartupStep(eStepStartupWindows);
    if (!complete) {
        // Without a login dialog there is nothing to log in with yet.
        if (login.HasLoginDialog() && GetMainFrame())
            PostLoginCommand();
        return;
    }
    // The pending mark goes first because the startup windows are opened right here. On the early
    // return above it stays as it is.
    login.ClearPendingStartupWindows();
    m_pMainFrame->OpenStartupWindows();
    m_pMainFrame->RestoreToolWindowsAtStart();
    m_pMainFrame->FocusServersAndFoldersView();
}

// Posted, not sent: the command is handled only once the message loop runs, after InitInstance has
// returned.
void CKezDbManagerShellApp::PostLoginCommand()
{
    // The login dialog shows at once; its first show counts down the -W wait.
    ::PostMessageW(m_hMainFrame, WM_COMMAND, kLoginCommand, 0);
}

void CKezDbManagerShellApp::ConfigureAceLogging(bool toStderr)
{
    const std::wstring appName = ::GetApplicationName(false);
    KezSingles::OSPath* path = KezSingles::Get_WindowsPath();
    path->SetAppName(appName, L"");
    // The local folder is used only when its environment variable exists; otherwise the roaming
    // one takes its place.
    std::wstring base = std::getenv("LOCALAPPDATA") ? path->Get_LOCALAPPDATA() : path->Get_APPDATA();
    kez::utils::EnsureDirectoryExists(base, false);

    // Both file names are put in quotes because they can contain blanks; the log name always does,
    // through " - ACE.log".
    const std::wstring configFile = L"\"" + base + appName + L".conf\"";
    std::wstring logFile = L"\"";
    // Without a log folder the bare file name remains, which places the log in the working folder.
    if (std::wstring folder; GetLogFilesFolder(folder))
        logFile += folder + L"/";
    logFile += appName + L" - ACE.log\"";

    const std::wstring settings = BuildAceLogSettings(logFile, toStderr);
    KezUtilityLib::KezServices::InitializeACELogging(appName.c_str(), configFile.c_str(), settings.c_str(), toStderr);

    // The reactor thread is started once; a later call only sets up the logging anew. The thread
    // gets its reactor before it runs, and the flag is set only if activate succeeded, so that
    // ExitInstance does not stop a thread that never started.
    if (!m_reactorRunning) {
        m_reactor.SetReactor(ACE_Reactor::instance());
        m_reactorRunning = m_reactor.activate(THR_NEW_LWP | THR_JOINABLE, 1) == 0;
    }
}

std::wstring CKezDbManagerShellApp::BuildAceLogSettings(const std::wstring& logFile, bool toStderr)
{
    // A leading "~" switches a priority off, so trace, debug and info messages do not reach the
    // log.
    std::wstring settings = L" -p STARTUP|SHUTDOWN|~TRACE|~DEBUG|~INFO|WARNING|NOTICE|ERROR|CRITICAL|ALERT|EMERGENCY";
    settings += toStderr ? L" -f OSTREAM|VERBOSE_LITE|STDERR" : L" -f OSTREAM|VERBOSE_LITE";
    // In ACE's option syntax the log's size is checked every 60 seconds, a file above 1000 KB is
    // rolled over, and at most 8 files are kept.
    settings += L" -i 60 -m 1000 -N 8 -o";
    settings += L" -s " + logFile;
    return settings;
}

BOOL CKezDbManagerShellApp::OnIdle(LONG lCount)
{
    // TRUE asks for another idle call. The work below therefore starts only after the framework
    // has finished its own.
    if (CKezDbManagerApp::OnIdle(lCount))
        return TRUE;
    const bool handled = m_serversData && m_serversData->ProcessOnIdle(lCount);
    IMainFrameForApp* frame = GetMainFrame();
    // Both sources are called before either answer is tested, so a busy server list does not hold
    // up the journal.
    const bool more = frame && frame->ProcessJournalOnIdle(lCount);
    if (handled || more)
        return TRUE;
    // Reached only when no idle work is left, so a requested quit waits for it. The flag is
    // cleared first, which keeps the quit from being posted twice.
    if (m_quitWhenIdle) {
        m_quitWhenIdle = false;
        ::PostQuitMessage(0);
    }
    return FALSE;
}

BOOL CKezDbManagerShellApp::LoadState(LPCWSTR lpszSectionName, CFrameWnd* pFrame)
{
    // A named section is left to the framework; only the call without a name goes through the
    // layouts.
    if (lpszSectionName)
        return CKezDbManagerApp::LoadState(lpszSectionName, pFrame);
    IMainFrameForApp* frame = GetMainFrame();
    if (!frame)
        return FALSE;
    frame->GetFrameWnd()->ShowWindow(SW_SHOWMAXIMIZED);
    ILayoutManagerAccess& layouts = GetLayoutManagerAccess();
    // Saved before LoadPaneStates below, so the clean layout holds the panes as the program
    // creates them and not as the user last left them.
    layouts.SaveLayoutAs(kCleanLayoutName, true, true);
    // The name becomes a key path: a name with a separator would reach another key.
    const std::wstring layout = layouts.GetCurrentLayoutName();
    if (layout.empty() || layout.find(L'\\') != std::wstring::npos)
        return TRUE;
    // A layout named "Admin" gives "layouts\Admin\main". The base is set even if nothing is stored
    // there yet; only the loading depends on an existing state.
    const std::wstring base = L"layouts\\" + layout + L"\\main";
    SetRegistryBase(base.c_str());
    if (IsStateExists(base.c_str()))
        frame->LoadPaneStates(true);
    return TRUE;
}

BOOL CKezDbManagerShellApp::IsIdleMessage(MSG* pMsg)
{
    // FALSE keeps these messages from starting a new round of idle work. Timers and the two
    // registered messages can arrive in quick succession, and each would otherwise set off OnIdle
    // again.
    if (pMsg &&
        (pMsg->message == WM_TIMER || pMsg->message == NewMessageInDBEngineId() || pMsg->message == JournalEntriesId()))
        return FALSE;
    return CKezDbManagerApp::IsIdleMessage(pMsg);
}

int CKezDbManagerShellApp::ExitInstance()
{
    KEZ_FUNCTION_TRACE(L"CKezDbManagerShellApp::ExitInstance");

    // A frame that is gone deleted itself with its window: nothing may reach it now.
    if (m_pMainFrame && !::IsWindow(m_hMainFrame) && m_pMainWnd == m_pMainFrameWnd)
        m_pMainWnd = nullptr;
    // All references to the frame are dropped before anything is deleted, so GetMainFrame answers
    // null for whatever runs during the clean-up.
    m_pMainFrame = nullptr;
    m_pMainFrameWnd = nullptr;
    m_hMainFrame = nullptr;
    CKezDbServers::SetMainWindow(nullptr);

    const ManagedWindowsCheck& check = ManagedWindows();
    // An empty check counts as passed; the report is made only when an installed one answers
    // false.
    if (check && !check()) {
        // No main window is left: after its box the report ends the process (code 3).
        KezDebug::ReportError(CVSourceLoc(KEZ_WFILE, __LINE__), 1, KezDebug::eFailedAssertion, L"", false);
    }

    DeleteServiceObjects();
    DeleteLayoutManager();
    // The singletons go after the objects owned here, which can thus still reach them while they
    // are being deleted.
    kez::utils::detail::CSingletonBase::DestroyAllInstances();

    if (m_clientLibraryInitialised) {
        // Closed only after the session pools and singletons are gone, and once only, thanks to
        // the flag.
        CKezDbI::fini();
        m_clientLibraryInitialised = false;
    }
    if (m_reactorRunning) {
        // The thread is stopped before its reactor pointer is cleared below; in the other order it
        // could still be using it.
        m_reactor.Stop(true);
        m_reactorRunning = false;
    }
    // The reactor is not used again; the task's destructor must not reach it.
    m_reactor.SetReactor(nullptr);
    // From here on ACE messages are discarded, so late ones do not reach a log that is being
    // closed.
    ACE_LOG_MSG->open(nullptr, ACE_Log_Msg::SILENT, nullptr);
    return CKezDbManagerApp::ExitInstance();
}

// Can be called repeatedly and after a start that stopped halfway, since each part is tested
// first.
void CKezDbManagerShellApp::DeleteServiceObjects()
{
    if (m_logDistributor)
        m_logDistributor.reset();
    // Withdrawn only if the global pointer is still this object's, so that pools installed by
    // someone else stay in place. The same holds for the server data below.
    if (KezServers::GetSessionPools() == this)
        KezServers::SetSessionPools(nullptr);
    if (m_serversData && KezServerData::GetServersData() == m_serversData.get()) {
        KezServerData::InstallServerDataNames(nullptr);
        KezServerData::SetServersData(nullptr);
    }
    m_serversData.reset();
    m_executeSessions.reset();
    m_workSessions.reset();
}

void CKezDbManagerShellApp::CreateLayoutManager()
{
    // Drops an earlier pair first, so a repeated call does not leave the accessor pointing at a
    // deleted manager.
    DeleteLayoutManager();
    m_layoutHost = std::make_unique<kez::shell::CLayoutManagerHostOfApp>(*this);
    // The manager is built on a reference to the host, and the host then learns its manager. It is
    // published last, when both sides are connected.
    m_layoutManager = std::make_unique<kez::shell::CVLayoutManager>(kez::shell::kMaxLayouts, *m_layoutHost);
    m_layoutHost->SetManager(m_layoutManager.get());
    kez::shell::SetLayoutManager(m_layoutManager.get());
}

void CKezDbManagerShellApp::DeleteLayoutManager()
{
    if (m_layoutManager && kez::shell::GetLayoutManager() == m_layoutManager.get())
        kez::shell::SetLayoutManager(nullptr);
    // The manager goes before the host because it holds a reference to it.
    m_layoutManager.reset();
    m_layoutHost.reset();
}

void CKezDbManagerShellApp::RemoveSessionsOfServer(std::uint16_t serverId, bool noServerAccess)
{
    // Either pool may be null, before its creation or after DeleteServiceObjects, and is then
    // passed over.
    for (CVExecuteSessions* pool : {m_executeSessions.get(), m_workSessions.get()})
        if (pool)
            pool->RemoveSessionsOfServer(serverId, noServerAccess);
}

void CKezDbManagerShellApp::StopSessionHolders(std::uint16_t serverId)
{
    for (CVExecuteSessions* pool : {m_executeSessions.get(), m_workSessions.get()})
        if (pool)
            pool->StopSessionHolders(serverId);
}

bool CKezDbManagerShellApp::IsAnySessionInUse(std::uint16_t serverId, std::vector<std::wstring>* modules,
                                              bool stopAtFirst, std::uint32_t mode)
{
    bool inUse = false;
    for (CVExecuteSessions* pool : {m_executeSessions.get(), m_workSessions.get()}) {
        if (!pool)
            continue;
        // The pool is asked on the left of the ||, so the second one still adds its modules when
        // the first is in use. Only stopAtFirst ends the search early.
        inUse = pool->IsAnySessionInUse(serverId, modules, stopAtFirst, mode) || inUse;
        if (inUse && stopAtFirst)
            break;
    }
    return inUse;
}

bool CKezDbManagerShellApp::HasLayoutManager() const
{
    return IsLayoutManagerAccessInstalled();
}

std::wstring CKezDbManagerShellApp::GetCurrentLayoutName() const
{
    return GetLayoutManagerAccess().GetCurrentLayoutName();
}

bool CKezDbManagerShellApp::IsCurrentLayoutLocked() const
{
    return GetLayoutManagerAccess().IsLayoutLocked(L"");
}

bool CKezDbManagerShellApp::SetCurrentLayout(const std::wstring& name, bool locked)
{
    return GetLayoutManagerAccess().SetCurrentLayout(name, locked);
}

void CKezDbManagerShellApp::ExitApplication()
{
    // Posted, so the window closes through its usual handling after the current call has returned.
    if (GetMainFrame())
        ::PostMessageW(m_hMainFrame, WM_CLOSE, 0, 0);
}

void CKezDbManagerShellApp::ApplyVisualStyle()
{
    // Made on first use and then kept, since it remembers the tab style between calls.
    if (!m_lookHost)
        m_lookHost = std::make_unique<CLookHost>(*this);
    kez::shell::ApplyVisualStyle(*m_lookHost);
}

void CKezDbManagerShellApp::BuildAndSetMainWindowTitle()
{
    CTitleSource source(*this);
    kez::shell::BuildAndSetMainWindowTitle(source);
}

bool CKezDbManagerShellApp::LogMessage(unsigned int kind, const std::wstring& text)
{
    // The answer is that of the frame's log, so false means that the row was not accepted there.
    return SendLogRowToMainFrame(new CRowLog(text, CTimeVQZA(), 0, kind, L"", 0, ::GetApplicationName(false)));
}

int CKezDbManagerShellApp::LogError(const wchar_t* text)
{
    constexpr unsigned int kLogError = 8;
    // A null text is refused here, because turning it into a wide string below would be undefined.
    if (!text)
        return 0;
    return LogMessage(kLogError, text) ? 1 : 0;
}

CKezDbManagerShellApp* GetKezDbManagerShellApp()
{
    // Null when there is no application object or when it is of another class, so callers have to
    // test the result.
    return dynamic_cast<CKezDbManagerShellApp*>(AfxGetApp());
}
