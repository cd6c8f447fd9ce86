/*
 * Drives a real CMainFrame through saving its pane states to the registry, loading them back and
 * reopening tool windows at start. The fixture replaces the layout access and catches message
 * boxes, and it wipes the registry keys involved before a test runs. NewFrame called twice over
 * the same registry stands for two runs of the program: the first frame saves, the second must
 * load. States lie under layouts, then the layout's name, then a section, and sections that are
 * absent or unreadable come from the clean layout. The later tests write the flags of the last run
 * and check which windows open from them.
 */
#include "FakeArchivesWindow.h"
#include "FakeDeployTaskWindows.h"
#include "FakeFeatureWindows.h"
#include "base/options/KezDbManagerOptions.h"
#include "base/options/OptionsGeneralStartup.h"
#include "base/platform/win/Messages.h"
#include "base/platform/win/Registry.h"
#include "base/utilities/RecordingErrorReportUi.h"
#include "base/utilities/RegistryAccess.h"
#include "base/utilities/RegistryUtility.h"
#include "gui/controls/WindowsManager.h"
#include "gui/platform/ui/WinAppEx.h"
#include "gui/shell/frame/MainFrame.h"
#include "gui/shell/frame/MainMenuCommandIds.h"
#include "gui/shell/frame/MainMenuTemplate.h"
#include "gui/shell/layouts/LayoutManagerAccess.h"
#include "gui/shell/seams/ShellSeams.h"
#include "support/MessageBoxResponder.h"
#include "support/RegistryKeyExists.h"
#include "support/UiTestSupport.h"

#include <gtest/gtest.h>

#include <QDockWidget>

#include <memory>
#include <random>
#include <string>
#include <vector>

using kez::ui::test::RunLoopUntil;

namespace {

constexpr DWORD kMainFrameStateMainFrameStyle = WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE;

// The application object with the program's registry key.
class CStateApp : public CWinAppEx
{
public:
    // Set in the constructor, so key and profile name are in place before SetUp runs and before a
    // frame is loaded.
    CStateApp()
    {
        SetRegistryKey(L"talmo\\kez|db");
        m_pszProfileName = L"manager";
    }
};

// The layouts as a fixed current name, locked or not.
class CFixedLayout : public kez::shell::ILayoutManagerAccess
{
public:
    // Installs itself as the layout access and remembers the one before it, which the destructor
    // puts back. Objects of this kind must therefore go away in the reverse order of their making.
    CFixedLayout() { m_previous = kez::shell::SetLayoutManagerAccess(this); }
    ~CFixedLayout() override { kez::shell::SetLayoutManagerAccess(m_previous); }

    std::wstring GetCurrentLayoutName() const override { return name; }
    // No layout counts as locked here; tests that need saving switched off clear m_bSaveState on
    // the application instead.
    bool IsLayoutLocked(const std::wstring&) const override { return false; }
    // Changes the name and nothing else: no pane state is loaded or saved by the switch.
    bool SetCurrentLayout(const std::wstring& layout, bool) override
    {
        name = layout;
        return true;
    }
    bool ExistsLayout(const std::wstring&) const override { return true; }
    bool SaveLayoutAs(const std::wstring&, bool, bool) override { return false; }

    // Public so that a test can move to another layout by assigning the name between two saves.
    // The start value is the key that most expectations look under.
    std::wstring name = L"Studio";

private:
    kez::shell::ILayoutManagerAccess* m_previous = nullptr;
};

// Gives the path below HKEY_CURRENT_USER: "Studio\main" becomes the root key followed by
// \layouts\Studio\main.
std::wstring LayoutPath(const std::wstring& relative)
{
    return GetRegistryRootKeyPath() + L"\\layouts\\" + relative;
}

using kez::test::RegistryKeyExists;

// Every binary value below the key, rewritten by the function.
void RewriteBinaryValues(const std::wstring& path, const std::function<std::vector<BYTE>(std::vector<BYTE>)>& rewrite)
{
    // The value names are collected before anything is written, so the rewriting does not disturb
    // the enumeration.
    CRegistryUtility key(path, HKEY_CURRENT_USER);
    std::vector<std::wstring> values;
    key.GetSubValues(values, false, false);
    HKEY handle = nullptr;
    // If the key does not open, its values are left alone, but the walk over its subkeys below
    // still takes place.
    if (::RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ | KEY_WRITE, &handle) == ERROR_SUCCESS) {
        for (const std::wstring& name : values) {
            DWORD type = 0;
            DWORD size = 0;
            // Without a buffer the call yields just type and size. Values of other types are
            // skipped, so strings and numbers in the same key stay as saved.
            if (::RegQueryValueExW(handle, name.c_str(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS ||
                type != REG_BINARY)
                continue;
            std::vector<BYTE> data(size);
            ::RegQueryValueExW(handle, name.c_str(), nullptr, &type, data.data(), &size);
            // The function may return another length than it was given, so the size written is
            // that of the result: 10 bytes cut in half are stored as 5.
            const std::vector<BYTE> changed = rewrite(data);
            ::RegSetValueExW(handle, name.c_str(), 0, REG_BINARY, changed.data(), static_cast<DWORD>(changed.size()));
        }
        ::RegCloseKey(handle);
    }
    std::vector<std::wstring> subKeys;
    // Sections are subkeys of a layout, so one call with the layout's path reaches the values of
    // all of them.
    key.GetSubKeys(subKeys, false, false);
    for (const std::wstring& sub : subKeys)
        RewriteBinaryValues(path + L"\\" + sub, rewrite);
}

class MainFrameStateTest : public ::testing::Test
{
protected:
    // Both registry trees are deleted so that states and flags of an earlier test cannot satisfy
    // or spoil the checks of this one. The recorded reports are cleared for the same reason, since
    // several tests end by expecting none.
    void SetUp() override
    {
        ASSERT_TRUE(kez::shell::IsMainMenuRegistered());
        KezDebug::GetRecordingErrorReportUi().Reset();
        KezDebug::GetRecordingErrorReportUi().SetEcho(false);
        ::RegDeleteTreeW(HKEY_CURRENT_USER, (GetRegistryRootKeyPath() + L"\\layouts").c_str());
        ::RegDeleteTreeW(HKEY_CURRENT_USER, CMainFrame::GetExplorerGeneralKey().c_str());
    }
    void TearDown() override
    {
        // The frame must go before the check, which looks for managed windows left behind once the
        // frame's own are gone.
        DestroyFrame();
        EXPECT_TRUE(CVWindowsManager::HasNoManagedWindows());
        KezDebug::GetRecordingErrorReportUi().SetEcho(true);
    }

    // Replaces the current frame, so the fixture holds at most one. Returns null if loading fails,
    // which is why callers assert on the result before they use the frame member.
    CMainFrame* NewFrame()
    {
        DestroyFrame();
        frame = new CMainFrame;
        if (!frame->LoadMainFrame(kez::shell::kMainFrameResourceId, kMainFrameStateMainFrameStyle)) {
            // Deleted by hand only on this path; after a successful load the frame is ended
            // through DestroyWindow and never deleted here.
            delete frame;
            frame = nullptr;
            return nullptr;
        }
        // A fixed size gives the docked panes the same room in both frames of a test.
        frame->MoveWindow(0, 0, 1200, 800);
        frame->ShowWindow(SW_SHOW);
        // The handle is kept apart from the pointer because a frame closed by WM_CLOSE is gone
        // while the pointer still holds its old value. The copy can be tested without touching the
        // object.
        hFrame = frame->GetSafeHwnd();
        return frame;
    }
    // Can be called repeatedly, or after the frame has closed itself: the window is destroyed only
    // if the kept handle still names one, and both members are null afterwards.
    void DestroyFrame()
    {
        if (frame && ::IsWindow(hFrame))
            frame->DestroyWindow();
        frame = nullptr;
        hFrame = nullptr;
    }

    static const wchar_t* const kSections[];

    // Declared first, so it is constructed before the layout access and the message box responder
    // and outlives both.
    CStateApp app;
    CFixedLayout layout;
    kez::test::MessageBoxResponder boxes;
    CMainFrame* frame = nullptr;
    HWND hFrame = nullptr;
};

const wchar_t* const MainFrameStateTest::kSections[] = {
    L"main", L"archives", L"tasksfinished", L"tasksrunning", L"tasksscheduled", L"journal", L"explore"};

TEST_F(MainFrameStateTest, SavedStateComesBackInANewFrameOverTheSameRegistry)
{
    ASSERT_NE(NewFrame(), nullptr);
    // Three different changes are made: one pane shown, one hidden, one floated. All three must
    // come back from the registry.
    frame->GetJournalPane()->ShowPane(TRUE, FALSE, FALSE);
    frame->GetChatPane()->ShowPane(FALSE, FALSE, FALSE);
    ASSERT_TRUE(frame->GetArchivesPane()->FloatPane(CRect(100, 100, 500, 400)));
    frame->SavePaneStates();
    for (const wchar_t* section : kSections)
        EXPECT_TRUE(RegistryKeyExists(LayoutPath(std::wstring(L"Studio\\") + section))) << section;
    EXPECT_FALSE(RegistryKeyExists(LayoutPath(L"System-Clean")));

    ASSERT_NE(NewFrame(), nullptr);
    // Before the load the new frame has the pane docked, so the floating state seen further down
    // can only come from what was saved.
    EXPECT_FALSE(frame->GetArchivesPane()->IsFloating());
    EXPECT_TRUE(frame->LoadPaneStates(true));
    EXPECT_TRUE(frame->GetJournalPane()->IsVisible());
    EXPECT_FALSE(frame->GetChatPane()->IsVisible());
    EXPECT_TRUE(frame->GetArchivesPane()->IsFloating());
    // The window library's own saving of the frame goes to the loaded layout's main.
    EXPECT_EQ(std::wstring(app.GetRegistryBase()), L"layouts\\Studio\\main");
    // Nothing was missing: the clean layout was not touched.
    EXPECT_FALSE(RegistryKeyExists(LayoutPath(L"System-Clean")));
    EXPECT_TRUE(KezDebug::GetRecordingErrorReportUi().GetReports().empty());
}

TEST_F(MainFrameStateTest, TheArchivesWindowKeepsItsListLayoutInTheArchivesSection)
{
    kez::test::FakeArchivesWindow archives;
    ASSERT_NE(NewFrame(), nullptr);
    // Not made while the pane is hidden, so there is nothing to save.
    EXPECT_EQ(frame->GetArchivesPane()->GetInnerWindow(), nullptr);
    frame->SavePaneStates();
    EXPECT_FALSE(RegistryKeyExists(LayoutPath(L"Studio\\archives")));
    // Makes the inner window while the pane itself stays hidden; the next frame depends on this,
    // as it must load the layout without making the window.
    ASSERT_TRUE(frame->EnsureArchivesWindow(false));
    ASSERT_NE(dynamic_cast<kez::test::CFakeArchivesFrame*>(frame->GetArchivesPane()->GetInnerWindow()), nullptr);
    frame->SavePaneStates();
    EXPECT_TRUE(RegistryKeyExists(LayoutPath(L"Studio\\archives")));
    // The window is handed the layout's key, not its own section's. The single entry also shows
    // that the earlier save, with no window there, did not reach it.
    EXPECT_EQ(archives.savedLayouts, std::vector<std::wstring>{L"layouts\\Studio"});

    // Read when the pane first shows.
    ASSERT_NE(NewFrame(), nullptr);
    EXPECT_TRUE(frame->LoadPaneStates(true));
    // Loading the states of a hidden pane neither makes its window nor reads its list layout; the
    // ShowPane that follows does both.
    EXPECT_TRUE(archives.loadedLayouts.empty());
    frame->GetArchivesPane()->ShowPane(TRUE, FALSE, FALSE);
    ASSERT_NE(frame->GetArchivesPane()->GetInnerWindow(), nullptr);
    EXPECT_EQ(archives.loadedLayouts, std::vector<std::wstring>{L"layouts\\Studio"});
    // The captions of its panes are kept around the load of its docking state.
    EXPECT_EQ(archives.beforeLoads, 1);
    EXPECT_EQ(archives.afterLoads, 1);

    // A layout that shows the pane has the window made while the states are read.
    ASSERT_TRUE(frame->GetArchivesPane()->IsVisible());
    frame->SavePaneStates();
    // The fake outlives the frames and goes on collecting, so the list is emptied to count only
    // what the next frame reads.
    archives.loadedLayouts.clear();
    ASSERT_NE(NewFrame(), nullptr);
    EXPECT_TRUE(frame->LoadPaneStates(true));
    EXPECT_NE(frame->GetArchivesPane()->GetInnerWindow(), nullptr);
    EXPECT_EQ(archives.loadedLayouts, std::vector<std::wstring>{L"layouts\\Studio"});
    EXPECT_TRUE(KezDebug::GetRecordingErrorReportUi().GetReports().empty());
}

TEST_F(MainFrameStateTest, TheDeployTaskWindowsKeepTheirListLayoutsWithTheLayout)
{
    kez::test::FakeDeployTaskWindows windows;
    using Layouts = std::vector<std::pair<UINT, std::wstring>>;
    const std::wstring key = L"layouts\\Studio";
    ASSERT_NE(NewFrame(), nullptr);
    // Not made while the panes are hidden, so there is nothing to save.
    frame->SavePaneStates();
    EXPECT_TRUE(windows.savedLayouts.empty());
    EXPECT_FALSE(RegistryKeyExists(LayoutPath(L"Studio\\tasksrunning")));

    // Read when a pane first shows; a layout without their sections reads the clean layout's
    // and writes them under its own key at once.
    frame->GetDeployTasksRunningPane()->ShowPane(TRUE, FALSE, FALSE);
    frame->GetDeployTasksFinishedPane()->ShowPane(TRUE, FALSE, FALSE);
    const std::wstring clean = L"layouts\\System-Clean";
    // The entries pair a pane's id with the key it read from, in the order in which the panes were
    // shown. The clean layout's key is used even though this test has saved nothing there.
    EXPECT_EQ(windows.loadedLayouts,
              (Layouts{{IDP_MAIN_DEPLOY_TASKS_RUNNING, clean}, {IDP_MAIN_DEPLOY_TASKS_FINISHED, clean}}));
    EXPECT_EQ(windows.savedLayouts,
              (Layouts{{IDP_MAIN_DEPLOY_TASKS_RUNNING, key}, {IDP_MAIN_DEPLOY_TASKS_FINISHED, key}}));
    // Emptied because it already holds the same two entries; otherwise the next check could not
    // tell what SavePaneStates itself wrote.
    windows.savedLayouts.clear();
    frame->SavePaneStates();
    EXPECT_EQ(windows.savedLayouts,
              (Layouts{{IDP_MAIN_DEPLOY_TASKS_RUNNING, key}, {IDP_MAIN_DEPLOY_TASKS_FINISHED, key}}));
    for (const wchar_t* section : {L"tasksfinished", L"tasksrunning"})
        EXPECT_TRUE(RegistryKeyExists(LayoutPath(std::wstring(L"Studio\\") + section))) << section;

    // A layout that shows the panes has their windows made while the states are read.
    windows.loadedLayouts.clear();
    ASSERT_NE(NewFrame(), nullptr);
    EXPECT_TRUE(frame->LoadPaneStates(true));
    EXPECT_NE(frame->GetDeployTasksRunningPane()->GetDeployTaskFrame(), nullptr);
    // The scheduled pane was never shown, so it was saved as hidden and gets no window. This is
    // also why the expected lists hold two entries and not three.
    EXPECT_EQ(frame->GetDeployTasksScheduledPane()->GetDeployTaskFrame(), nullptr);
    // The sections now exist under the layout's own key, so the clean layout is no longer read.
    EXPECT_EQ(windows.loadedLayouts,
              (Layouts{{IDP_MAIN_DEPLOY_TASKS_RUNNING, key}, {IDP_MAIN_DEPLOY_TASKS_FINISHED, key}}));
    EXPECT_TRUE(KezDebug::GetRecordingErrorReportUi().GetReports().empty());
}

TEST_F(MainFrameStateTest, ALayoutWithOnlyItsMainGetsTheCleanSectionsWrittenUnderItsOwnKey)
{
    ASSERT_NE(NewFrame(), nullptr);
    // Saving under the clean name first gives the completion a source to copy from. After the
    // switch to Fresh, SaveMainState writes main and no other section, as the two assertions
    // confirm.
    layout.name = kez::shell::kCleanLayoutName;
    frame->GetJournalPane()->ShowPane(TRUE, FALSE, FALSE);
    frame->SavePaneStates();
    layout.name = L"Fresh";
    frame->SaveMainState(false);
    ASSERT_TRUE(RegistryKeyExists(LayoutPath(L"Fresh\\main")));
    ASSERT_FALSE(RegistryKeyExists(LayoutPath(L"Fresh\\journal")));

    ASSERT_NE(NewFrame(), nullptr);
    // Saving is off, as for a locked layout: the completion is written all the same.
    app.m_bSaveState = FALSE;
    EXPECT_TRUE(frame->LoadPaneStates(true));
    app.m_bSaveState = TRUE;
    // Fresh had its main alone before the load, so the other six sections found here were written
    // by LoadPaneStates.
    for (const wchar_t* section : kSections)
        EXPECT_TRUE(RegistryKeyExists(LayoutPath(std::wstring(L"Fresh\\") + section))) << section;
    EXPECT_TRUE(frame->GetJournalPane()->IsVisible());
    for (CVDockablePaneBase* pane : frame->GetPanes())
        EXPECT_FALSE(pane->IsFloating());
}

TEST_F(MainFrameStateTest, NothingIsSavedWhileSavingIsOffOrTheNameCouldReachAnotherKey)
{
    ASSERT_NE(NewFrame(), nullptr);
    app.m_bSaveState = FALSE;
    frame->SavePaneStates();
    // The layout's key itself must be absent: with saving off, not even an empty key is created.
    EXPECT_FALSE(RegistryKeyExists(LayoutPath(L"Studio")));
    app.m_bSaveState = TRUE;

    // The names cover a step to the parent, a path that climbs out of layouts to a sibling key, a
    // name that would land in the main section of a layout called x, an empty name and the current
    // key.
    for (const wchar_t* name : {L"..", L"a\\..\\..\\evil", L"x\\main", L"", L"."}) {
        layout.name = name;
        // An empty key marks the name as refused. Saving then writes nothing, while loading still
        // returns true.
        EXPECT_EQ(CMainFrame::GetLayoutKey(), L"") << name;
        frame->SavePaneStates();
        EXPECT_TRUE(frame->LoadPaneStates(true)) << name;
    }
    // SetUp deleted this tree, so its absence shows that none of the saves and loads above wrote
    // below it.
    EXPECT_FALSE(RegistryKeyExists(GetRegistryRootKeyPath() + L"\\layouts"));
    EXPECT_FALSE(RegistryKeyExists(GetRegistryRootKeyPath() + L"\\evil"));
}

TEST_F(MainFrameStateTest, TruncatedOrRandomStateIsRefusedAndReplaced)
{
    // A fixed seed makes each run damage the same data in the same way, so a failure can be
    // repeated. The lambdas share the generator by reference, so its sequence runs on from one
    // rewrite to the next.
    std::mt19937 random(4711);
    const std::function<std::vector<BYTE>(std::vector<BYTE>)> rewrites[] = {
        [](std::vector<BYTE> data) {
            // 100 bytes become 50; a single byte or an empty value ends up empty.
            data.resize(data.size() / 2);
            return data;
        },
        [](std::vector<BYTE>) { return std::vector<BYTE>(); },
        [&random](std::vector<BYTE> data) {
            for (BYTE& b : data)
                b = static_cast<BYTE>(random());
            return data;
        },
        [&random](std::vector<BYTE> data) {
            // A few bytes changed, the length kept.
            for (int i = 0; i < 8 && !data.empty(); ++i)
                data[random() % data.size()] ^= static_cast<BYTE>(1 + random() % 255);
            // The XOR operand lies between 1 and 255, never 0, so a step changes the byte it hits,
            // though two steps may hit the same one. The check for empty data also prevents a
            // remainder by zero.
            return data;
        },
    };
    int round = 0;
    for (const auto& rewrite : rewrites) {
        // A round uses three frames: one saves, one loads the damaged layout, and one reads what
        // the second wrote back.
        ASSERT_NE(NewFrame(), nullptr) << round;
        frame->GetJournalPane()->ShowPane(TRUE, FALSE, FALSE);
        // The clean layout is saved from the same frame with the journal shown and is not damaged
        // afterwards, so the fallback has good data that also shows the journal.
        layout.name = kez::shell::kCleanLayoutName;
        frame->SavePaneStates();
        layout.name = L"Studio";
        frame->SavePaneStates();
        RewriteBinaryValues(LayoutPath(L"Studio"), rewrite);

        ASSERT_NE(NewFrame(), nullptr) << round;
        // Damaged values must not make the load fail as a whole, and the panes must still have
        // their windows afterwards.
        EXPECT_TRUE(frame->LoadPaneStates(true)) << round;
        ASSERT_EQ(frame->GetPanes().size(), 6u);
        for (CVDockablePaneBase* pane : frame->GetPanes())
            EXPECT_NE(pane->GetSafeHwnd(), nullptr) << round;
        // Whatever did not read was taken from the clean layout and written back: a next
        // frame reads the layout as saved.
        ASSERT_NE(NewFrame(), nullptr) << round;
        EXPECT_TRUE(frame->LoadPaneStates(true)) << round;
        EXPECT_TRUE(frame->GetJournalPane()->IsVisible()) << round;
        ++round;
    }
}

TEST_F(MainFrameStateTest, WithoutAnApplicationOrAWindowNothingLoads)
{
    // May live on the stack because it never gets a window, so it is never destroyed through one.
    CMainFrame unloaded;
    EXPECT_FALSE(unloaded.LoadPaneStates(true));
    unloaded.SavePaneStates();
    EXPECT_FALSE(RegistryKeyExists(LayoutPath(L"Studio")));
}

// A monitor-servers frame that can be made; the frame deletes itself with its window.
class CFakeMonitorServers : public kez::shell::IMonitorServersFrame
{
public:
    CFakeMonitorServers() { m_previous = kez::shell::SetMonitorServersFrame(this); }
    // The frame is closed while this object is still the installed one; after that the former one
    // is put back.
    ~CFakeMonitorServers() override
    {
        RemoveFrame();
        kez::shell::SetMonitorServersFrame(m_previous);
    }
    bool IsAvailable() override { return true; }
    // The kept handle is tested before the pointer is given out, because the user or the main
    // frame may have closed the window and the frame object is then gone.
    CFrameWnd* GetFrame() override { return m_frame && ::IsWindow(m_hFrame) ? m_frame : nullptr; }
    CFrameWnd* CreateFrame(CWnd*) override
    {
        // Counted before the window is made, so the number stands for requests to create, not for
        // successes.
        ++created;
        auto* frame = new CFrameWnd;
        if (!frame->Create(nullptr, L"Monitor servers")) {
            delete frame;
            return nullptr;
        }
        m_frame = frame;
        m_hFrame = frame->GetSafeHwnd();
        return frame;
    }
    void RemoveFrame() override
    {
        // Goes through GetFrame so that a frame already closed is not destroyed a second time.
        // DestroyWindow is enough, since the frame deletes itself.
        if (CFrameWnd* frame = GetFrame())
            frame->DestroyWindow();
        m_frame = nullptr;
        m_hFrame = nullptr;
    }
    int created = 0;

private:
    CFrameWnd* m_frame = nullptr;
    HWND m_hFrame = nullptr;
    kez::shell::IMonitorServersFrame* m_previous = nullptr;
};

TEST_F(MainFrameStateTest, ToolWindowsOfTheLastRunOpenAsTheStartOptionsSay)
{
    struct Case
    {
        // With allLastOpened set the stored flag alone decides. Without it, option must be set,
        // and onlyIfLastOpened then makes the flag count as well.
        bool allLastOpened;
        bool option;
        bool onlyIfLastOpened;
        const wchar_t* flag; // null: missing
        bool opens;
    };
    // The second case has the option on but the flag "false" and stays closed, since allLastOpened
    // lets the flag decide. The sixth has the same flag and opens, because there the option stands
    // alone. A missing or unreadable flag counts as false.
    const Case cases[] = {
        {true, false, false, L"true", true},   {true, true, false, L"false", false},
        {true, true, false, nullptr, false},   {true, false, false, L"garbage", false},
        {false, false, false, L"true", false}, {false, true, false, L"false", true},
        {false, true, true, L"false", false},  {false, true, true, L"true", true},
        {false, true, true, nullptr, false},
    };
    COptionsGeneralStartup* options = CKezDbManagerOptions::Instance()->GetOptionsGeneralStartup();
    // The options are shared by the whole process, so a copy is taken here and assigned back after
    // the last case.
    const COptionsGeneralStartup saved(*options);
    boxes.SetDefaultAnswer(IDOK);
    for (const Case& c : cases) {
        // New for each case, so the count starts at 0.
        CFakeMonitorServers monitor;
        options->SetOptionValue<bool>(COptionsGeneralStartup::idDoAutoOpenAllLastOpenedWindows, c.allLastOpened);
        options->SetOptionValue<bool>(COptionsGeneralStartup::idDoAutoOpenMonitorServers, c.option);
        options->SetOptionValue<bool>(COptionsGeneralStartup::idDoAutoOpenMonitorServersOnlyIfLastOpened,
                                      c.onlyIfLastOpened);
        CRegistryUtility key(CMainFrame::GetExplorerGeneralKey(), HKEY_CURRENT_USER);
        if (c.flag)
            key.WriteString(CMainFrame::kShowMonitorServers, c.flag, false, false);
        else
            key.Delete(CMainFrame::kShowMonitorServers, false, false);
        // The active sessions and terminals flags ask for windows this program cannot open.
        key.WriteBool(CMainFrame::kShowActiveSessions, true, false, false);
        key.WriteBool(CMainFrame::kShowTerminals, true, false, false);

        ASSERT_NE(NewFrame(), nullptr);
        frame->RestoreToolWindowsAtStart();
        // Opening happens from the message loop, not inside the call. A case that opens stops
        // waiting at the first request; one that must stay closed runs for the whole shorter time.
        RunLoopUntil([&] { return monitor.created > 0; }, c.opens ? 5000 : 200);
        EXPECT_EQ(monitor.created, c.opens ? 1 : 0) << c.allLastOpened << c.option << c.onlyIfLastOpened;
        // The two flags for windows that cannot be opened are passed over silently at start; no
        // message box may appear for them.
        EXPECT_EQ(boxes.Count(), 0u);
        // Once per run.
        frame->OpenStartupWindows();
        // The condition is never true, so the loop runs its full time and a second opening would
        // have the chance to show up.
        RunLoopUntil([] { return false; }, 50);
        EXPECT_EQ(monitor.created, c.opens ? 1 : 0);
        // Ended before the fake goes out of scope, so the frame never outlives the monitor access
        // it was started with.
        DestroyFrame();
    }
    *options = saved;
}

TEST_F(MainFrameStateTest, BuiltToolWindowsOfTheLastRunOpenThroughTheirCommands)
{
    kez::test::FakeFeatureWindows windows;
    COptionsGeneralStartup* options = CKezDbManagerOptions::Instance()->GetOptionsGeneralStartup();
    const COptionsGeneralStartup saved(*options);
    options->SetOptionValue<bool>(COptionsGeneralStartup::idDoAutoOpenAllLastOpenedWindows, true);
    CRegistryUtility key(CMainFrame::GetExplorerGeneralKey(), HKEY_CURRENT_USER);
    key.WriteBool(CMainFrame::kShowActiveSessions, true, false, false);
    key.WriteBool(CMainFrame::kShowTerminals, true, false, false);
    // Set to false so that the two requests below are the only ones expected.
    key.WriteBool(CMainFrame::kShowMonitorServers, false, false, false);
    ASSERT_NE(NewFrame(), nullptr);
    frame->RestoreToolWindowsAtStart();
    EXPECT_TRUE(RunLoopUntil([&] { return windows.requests.size() == 2; }));
    // The order counts too: active sessions are requested before terminals.
    EXPECT_EQ(windows.Commands(), (std::vector<UINT>{ID_VIEW_ACTIVE_SESSIONS, ID_SERVER_TERMINALS}));
    DestroyFrame();
    *options = saved;
}

TEST_F(MainFrameStateTest, MonitorServersOpensOnceAndTheCloseKeepsItsFlag)
{
    CFakeMonitorServers monitor;
    ASSERT_NE(NewFrame(), nullptr);
    frame->OpenMonitorServers();
    // The second call finds the frame already there, so the count below stays at 1.
    frame->OpenMonitorServers();
    EXPECT_EQ(monitor.created, 1);
    EXPECT_NE(frame->GetMenu()->GetMenuState(ID_TOOLS_MONITOR_SERVERS, MF_BYCOMMAND) & MF_CHECKED, 0u);

    // Sent as a message so that the frame's own handling of a close runs. Afterwards the frame is
    // gone, so the next check uses the kept handle.
    frame->SendMessage(WM_CLOSE);
    EXPECT_FALSE(::IsWindow(hFrame));
    EXPECT_EQ(monitor.GetFrame(), nullptr);
    CRegistryUtility key(CMainFrame::GetExplorerGeneralKey(), HKEY_CURRENT_USER);
    // Closing the main frame also closes the monitor window, yet its flag must say it was open, or
    // the next start would not bring it back. The two windows that were not open are stored as
    // "false".
    EXPECT_EQ(key.GetString(CMainFrame::kShowMonitorServers, L"", false, false, false), L"true");
    EXPECT_EQ(key.GetString(CMainFrame::kShowActiveSessions, L"", false, false, false), L"false");
    EXPECT_EQ(key.GetString(CMainFrame::kShowTerminals, L"", false, false, false), L"false");
    // The close saved the layout's state.
    EXPECT_TRUE(RegistryKeyExists(LayoutPath(L"Studio\\main")));
    EXPECT_TRUE(RegistryKeyExists(LayoutPath(L"Studio\\explore")));
}

TEST_F(MainFrameStateTest, WithoutMonitoringTheCommandSaysSo)
{
    ASSERT_NE(NewFrame(), nullptr);
    frame->OpenMonitorServers();
    // Asserted rather than expected because the next line reads the last box, which must exist.
    // Unlike the opening at start, the direct command tells the user that it cannot be done.
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Last().text, L"Sorry, monitoring servers is not available.");
}

} // namespace
