/*
 * Checks the layout manager against a real registry key and a host that stands in for the
 * application and its main frame. A test starts a manager over what the registry holds, usually
 * captures "System-Clean" first, then calls the manager and compares three things: its answers,
 * the stored values and what the host was asked to do. Stored state is shared through the
 * registry, so a second manager sees what the first one wrote, which is how restarts and parallel
 * instances are played. The last part swaps the fake window text for the framework's own docking
 * state and damages it.
 */
#include "gui/shell/layouts/LayoutManager.h"
#include "base/platform/win/Registry.h"
#include "base/utilities/KezDebug.h"
#include "base/utilities/RecordingErrorReportUi.h"
#include "gui/platform/ui/DockablePane.h"
#include "gui/platform/ui/FrameWndEx.h"
#include "gui/platform/ui/WinAppEx.h"
#include "gui/shell/frame/MainWindowTitle.h"
#include "support/RegistryKeyExists.h"
#include "support/UiTestSupport.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QMainWindow>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

using kez::shell::CVLayoutManager;
using kez::shell::kCleanLayoutName;
using kez::shell::kDefaultLayoutName;

namespace {

// The tests' keys lie below "SOFTWARE\KezLayoutTest", the parent that SetUp and TearDown delete as
// a whole.
constexpr wchar_t kLayoutManagerRoot[] = L"SOFTWARE\\KezLayoutTest\\manager";

// Each layout is a subkey here, with its lock in the value "IsLocked" and its windows in the
// subkey "main". The current layout of an instance is a value of this key itself.
std::wstring LayoutsPath()
{
    return std::wstring(kLayoutManagerRoot) + L"\\layouts";
}

using kez::test::RegistryKeyExists;

// Creates the key with its missing parents, so writing one value is enough to make a layout exist.
// It calls the registry directly and the manager is not told, which lets a test change the store
// behind a running manager.
bool WriteText(const std::wstring& path, const wchar_t* name, const std::wstring& value)
{
    HKEY key = nullptr;
    if (::RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr,
                          &key, nullptr) != ERROR_SUCCESS)
        return false;
    // The size is in bytes and counts the terminating null: "true" is (4 + 1) * 2 = 10 bytes.
    const LSTATUS status = ::RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                                            static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
    ::RegCloseKey(key);
    return status == ERROR_SUCCESS;
}

// Failures come back as texts that begin with '<', so a comparison shows what went wrong and
// LoadWindowStates can tell them from a stored state. The type of the value is not looked at: the
// same text stored as REG_EXPAND_SZ reads the same.
std::wstring ReadText(const std::wstring& path, const wchar_t* name)
{
    HKEY key = nullptr;
    if (::RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return L"<no key>";
    wchar_t buffer[512] = {};
    // One character is held back from the 512, so the zeroed buffer stays terminated even when the
    // stored text has no null. A text of more than 1022 bytes fails with ERROR_MORE_DATA and reads
    // as "<no value>".
    DWORD size = sizeof(buffer) - sizeof(wchar_t);
    DWORD type = 0;
    const LSTATUS status = ::RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size);
    ::RegCloseKey(key);
    return status == ERROR_SUCCESS ? std::wstring(buffer) : L"<no value>";
}

// The application and its main frame as the layouts see them. The windows' "state" is one
// text: saving writes it below the current layout's "\main" (only with the save-state
// switch on), loading reads it back from there.
class CFakeLayoutHost : public kez::shell::ILayoutManagerHost
{
public:
    std::wstring GetAppRegistryPath() override { return kLayoutManagerRoot; }
    std::wstring GetInstanceNumber() override { return instance; }
    bool GetSaveState() override { return saveState; }
    void SetSaveState(bool on) override { saveState = on; }
    bool CleanState(const std::wstring& section) override
    {
        // Recorded before the delete, so a test sees which sections were asked for even when the
        // key was not there.
        cleaned.push_back(section);
        const LSTATUS status =
            ::RegDeleteTreeW(HKEY_CURRENT_USER, (std::wstring(kLayoutManagerRoot) + L"\\" + section).c_str());
        // A key that does not exist counts as cleaned; saving a new layout has nothing to delete.
        return status == ERROR_SUCCESS || status == static_cast<LSTATUS>(ERROR_FILE_NOT_FOUND);
    }
    bool HasMainWindow() override { return mainWindow; }
    void ShowMainWindow(int showCommand) override { shows.push_back(showCommand); }
    // The fake asks the manager for the current name and writes below it. To store windows under
    // some layout the manager therefore has to answer with that layout's name while this call
    // runs, as it does for "System-Clean" in the capture.
    void SaveWindowStates() override
    {
        // The manager's cache lock must not be held by anything the frame calls back.
        const std::wstring layout = manager->GetCurrentLayoutName();
        // The answer is not used. The call is there to enter the manager again from inside its own
        // call to the host.
        manager->IsLayoutLocked(layout);
        if (!saveState)
            return;
        // Recorded after the switch is checked and before the write. The fault test relies on this
        // order: its hook starts to refuse writes once this list is no longer empty.
        saves.push_back(layout);
        WriteText(LayoutsPath() + L"\\" + layout + L"\\main", L"Windows", windows);
    }
    void LoadWindowStates() override
    {
        const std::wstring layout = manager->GetCurrentLayoutName();
        loads.push_back(layout);
        const std::wstring state = ReadText(LayoutsPath() + L"\\" + layout + L"\\main", L"Windows");
        // A marker from ReadText means that nothing is stored, and the windows stay as they are. A
        // window text used in a test must not begin with '<' for this reason.
        if (state.front() != L'<')
            windows = state;
    }
    void RebuildMainWindowTitle() override
    {
        const std::wstring layout = manager->GetCurrentLayoutName();
        // The title comes from the real title builder, with "App" as the application name, so the
        // tests compare the wording users see.
        title = kez::shell::BuildMainWindowTitle(L"App", instance, layout, manager->IsLayoutLocked(layout), L"");
    }
    void SelectLayoutInToolbar(CWnd*, const std::wstring& name) override { toolbar = name; }

    // Filled in by Start after the constructor has returned. On a new host it is null until then,
    // so the window calls above cannot be used from the manager's constructor.
    CVLayoutManager* manager = nullptr;
    std::wstring instance = L"1";
    bool saveState = true;
    bool mainWindow = true;
    // The text that stands for the whole window arrangement. Tests change it to play a user who
    // moves windows.
    std::wstring windows = L"as built";
    std::vector<std::wstring> cleaned;
    std::vector<int> shows;
    std::vector<std::wstring> saves;
    std::vector<std::wstring> loads;
    std::wstring title;
    std::wstring toolbar;
};

// Gives each test an empty registry key and an empty list of reports, and holds the managers it
// starts.
class LayoutManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ::RegDeleteTreeW(HKEY_CURRENT_USER, L"SOFTWARE\\KezLayoutTest");
        // Reports are counted by a test below, so those of earlier tests must be gone.
        KezDebug::GetRecordingErrorReportUi().Reset();
        KezDebug::GetRecordingErrorReportUi().SetEcho(false);
    }
    void TearDown() override
    {
        // A test that stops at an ASSERT may leave its hook set, and one hook captures the
        // fixture. It is removed here before the fixture goes.
        kez::win::SetRegistryWriteFaultHook(nullptr);
        ::RegDeleteTreeW(HKEY_CURRENT_USER, L"SOFTWARE\\KezLayoutTest");
    }

    // A manager made as at a start, over what the registry holds now.
    CVLayoutManager& Start(CFakeLayoutHost& h)
    {
        managers.push_back(std::make_unique<CVLayoutManager>(kez::shell::kMaxLayouts, h));
        // The host learns its manager here; a second Start on the same host points it to the newer
        // manager, while the older one stays alive in the list.
        h.manager = managers.back().get();
        return *managers.back();
    }
    // The start-up's first state load: the windows as built become "System-Clean".
    CVLayoutManager& StartAndCapture(CFakeLayoutHost& h)
    {
        CVLayoutManager& manager = Start(h);
        // The windows text is exchanged for "clean" just for the capture and then put back. Tests
        // can so tell the captured state "clean" from the later "as built".
        const std::wstring built = h.windows;
        h.windows = L"clean";
        // The last argument is what permits saving under the name "System-Clean"; with false the
        // same call is refused.
        EXPECT_TRUE(manager.SaveLayoutAs(kCleanLayoutName, true, true));
        h.windows = built;
        return manager;
    }
    // The names in the order of the set, that is the order of LayoutNameLess, with none of the
    // three groups filtered out.
    static std::vector<std::wstring> Names(CVLayoutManager& manager)
    {
        CVLayoutManager::LayoutSet layouts;
        manager.GetLayouts(layouts, true, true, true);
        std::vector<std::wstring> names;
        for (const auto& layout : layouts)
            names.push_back(layout.name);
        return names;
    }
    // The stored current layout of one instance: instance "2" reads the value "DefaultLayout_2".
    static std::wstring CurrentValue(const wchar_t* instance = L"1")
    {
        return ReadText(LayoutsPath(), (std::wstring(L"DefaultLayout_") + instance).c_str());
    }

    CFakeLayoutHost host;
    // Declared after the host, so the managers are destroyed before it. A manager started on a
    // host local to a test outlives that host and must not be called once the host is gone.
    std::vector<std::unique_ptr<CVLayoutManager>> managers;
};

// An empty registry gives an empty list, yet the current name already answers "System-Default".
// The capture then brings both system layouts into the list.
TEST_F(LayoutManagerTest, FirstStartHasOnlyTheTwoSystemLayoutsAfterTheCapture)
{
    CVLayoutManager& manager = Start(host);
    EXPECT_EQ(manager.GetLayoutCount(), 0u);
    EXPECT_EQ(manager.GetCurrentLayoutName(), kDefaultLayoutName);

    host.windows = L"clean";
    ASSERT_TRUE(manager.SaveLayoutAs(kCleanLayoutName, true, true));
    EXPECT_EQ(Names(manager), (std::vector<std::wstring>{kCleanLayoutName, kDefaultLayoutName}));
    EXPECT_TRUE(manager.IsLayoutLocked(kCleanLayoutName));
    EXPECT_FALSE(manager.IsLayoutLocked(kDefaultLayoutName));
    // The capture stores the windows under "System-Clean" and keeps the current layout.
    EXPECT_EQ(host.saves, std::vector<std::wstring>{kCleanLayoutName});
    EXPECT_EQ(ReadText(LayoutsPath() + L"\\System-Clean\\main", L"Windows"), L"clean");
    // While the capture ran the current name was "System-Clean", as the recorded save shows;
    // afterwards it is back, in the manager and in the registry.
    EXPECT_EQ(manager.GetCurrentLayoutName(), kDefaultLayoutName);
    EXPECT_EQ(CurrentValue(), kDefaultLayoutName);
    EXPECT_TRUE(host.saveState); // "System-Default" is unlocked
}

// The order behind the layout set. Two names of which neither is less than the other count as one
// layout, so this comparison also decides which names are duplicates.
TEST_F(LayoutManagerTest, NamesOrderSystemLayoutsFirstThenWithoutRegardToCase)
{
    struct Case
    {
        const wchar_t* a;
        const wchar_t* b;
        // Whether a comes before b. The pairs given in both directions check that the order does
        // not hold both ways.
        bool less;
    };
    // Rank goes before letters: "system-clean" precedes "Alpha" although 's' follows 'a', and
    // "zeta" does not precede "System-Clean". Within the ordinary names the letter case is
    // ignored, so "alpha" and "ALPHA" give false in both directions.
    const Case cases[] = {
        {L"System-Clean", L"System-Default", true},
        {L"System-Default", L"System-Clean", false},
        {L"System-Default", L"Alpha", true},
        {L"Alpha", L"System-Default", false},
        {L"zeta", L"System-Clean", false},
        {L"system-clean", L"Alpha", true},
        {L"Alpha", L"beta", true},
        {L"beta", L"Alpha", false},
        {L"alpha", L"ALPHA", false},
        {L"ALPHA", L"alpha", false},
        {L"System-Clean", L"SYSTEM-CLEAN", false},
        {L"Aa", L"ab", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CVLayoutManager::LayoutNameLess::Less(c.a, c.b), c.less) << c.a << L" < " << c.b;
}

// "beta" is saved before "Alpha" so that the expected order cannot come from the order of saving.
TEST_F(LayoutManagerTest, ListsShowTheOrderAndTheMarks)
{
    CVLayoutManager& manager = StartAndCapture(host);
    ASSERT_TRUE(manager.SaveLayoutAs(L"beta", true, false));
    ASSERT_TRUE(manager.SaveLayoutAs(L"Alpha", false, false));
    // An unlocked ordinary layout is marked "(as last saved)" and a locked one "(locked)".
    // "System-Default" carries no mark while it is unlocked.
    EXPECT_EQ(manager.GetLayoutDisplayNames(true, true, true),
              (std::vector<std::wstring>{L"System-Clean (locked)", L"System-Default", L"Alpha (as last saved)",
                                         L"beta (locked)"}));
    // With the three switches off, both system layouts and the unlocked "Alpha" drop out and the
    // locked ordinary layout stays.
    EXPECT_EQ(manager.GetLayoutDisplayNames(false, false, false), (std::vector<std::wstring>{L"beta (locked)"}));
    // The mark is cut off again to get the name; a text without a mark, such as "Alpha", comes
    // through as a usable name too.
    for (const wchar_t* text : {L"Alpha (as last saved)", L"beta (locked)", L"Alpha"})
        EXPECT_TRUE(manager.FindLayout(CVLayoutManager::GetLayoutNameFromDisplayName(text))) << text;
}

// Runs each operation on the layouts it may be refused for, and checks after every case that the
// system layouts came through unharmed.
TEST_F(LayoutManagerTest, SystemLayoutsRefuseWhatTheyMustNotDo)
{
    enum Op
    {
        eLock,
        eUnlock,
        eRemove,
        eInitialize,
        eSave
    };
    struct Case
    {
        Op op;
        const wchar_t* name;
        bool allowed;
    };
    // "System-Clean" refuses all five operations, "System-Default" refuses removal alone, and an
    // ordinary layout refuses none. The last two rows use other letter cases, so the rules cannot
    // be avoided by spelling.
    const Case cases[] = {
        {eLock, kCleanLayoutName, false},
        {eUnlock, kCleanLayoutName, false},
        {eRemove, kCleanLayoutName, false},
        {eInitialize, kCleanLayoutName, false},
        {eSave, kCleanLayoutName, false},
        {eLock, kDefaultLayoutName, true},
        {eUnlock, kDefaultLayoutName, true},
        {eRemove, kDefaultLayoutName, false},
        {eInitialize, kDefaultLayoutName, true},
        {eSave, kDefaultLayoutName, true},
        {eLock, L"Report", true},
        {eUnlock, L"Report", true},
        {eRemove, L"Report", true},
        {eInitialize, L"Report", true},
        {eSave, L"Report", true},
        {eRemove, L"system-default", false},
        {eUnlock, L"SYSTEM-clean", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "op " << c.op << " on " << c.name);
        // Called again for an empty registry per case; otherwise a lock or a removal from one case
        // would change the next.
        SetUp();
        managers.clear();
        CFakeLayoutHost h;
        CVLayoutManager& manager = StartAndCapture(h);
        ASSERT_TRUE(manager.SaveLayoutAs(L"Report", false, false));
        // Saving gives "System-Default" a key of its own, which the check below looks for, and
        // makes it the current layout again.
        ASSERT_TRUE(manager.SaveLayoutAs(kDefaultLayoutName, false, false));
        bool done = false;
        switch (c.op) {
        case eLock:
            done = manager.SetLayoutLocked(c.name, true);
            break;
        case eUnlock:
            done = manager.SetLayoutLocked(c.name, false);
            break;
        case eRemove:
            done = manager.RemoveLayout(c.name);
            break;
        case eInitialize:
            done = manager.InitializeLayouts({c.name});
            break;
        case eSave:
            done = manager.SaveLayoutAs(c.name, false, false);
            break;
        }
        EXPECT_EQ(done, c.allowed);
        // The system layouts are still there, "System-Clean" locked and with its windows.
        EXPECT_TRUE(manager.FindLayout(kCleanLayoutName));
        EXPECT_TRUE(manager.FindLayout(kDefaultLayoutName));
        EXPECT_TRUE(manager.IsLayoutLocked(kCleanLayoutName));
        EXPECT_EQ(ReadText(LayoutsPath() + L"\\System-Clean\\main", L"Windows"), L"clean");
        EXPECT_TRUE(RegistryKeyExists(LayoutsPath() + L"\\System-Default"));
        // The one removal that is allowed in the table is that of "Report", so in the other cases
        // the layout must still be found.
        EXPECT_EQ(manager.FindLayout(L"Report"), !(c.op == eRemove && c.allowed));
    }
}

// An empty name gives false and one assertion report. Null is accepted for the answers the caller
// does not want.
TEST_F(LayoutManagerTest, PermissionsOfAnEmptyNameAreAFailedAssertion)
{
    bool lock = true;
    EXPECT_FALSE(CVLayoutManager::GetLayoutPermissions(L"", &lock, nullptr, nullptr));
    ASSERT_EQ(KezDebug::GetRecordingErrorReportUi().GetReportCount(), 1u);
    EXPECT_EQ(KezDebug::GetRecordingErrorReportUi().GetReports()[0].report.kind, KezDebug::eFailedAssertion);
    // These two start with the opposite of what is expected, so the checks pass only if the call
    // writes both.
    bool removed = true;
    bool initialized = false;
    EXPECT_TRUE(CVLayoutManager::GetLayoutPermissions(L"system-default", &lock, &removed, &initialized));
    EXPECT_TRUE(lock);
    EXPECT_FALSE(removed);
    EXPECT_TRUE(initialized);
}

// A layout can be reached under any letter case, while the list and the registry keep the spelling
// of the last save.
TEST_F(LayoutManagerTest, NamesCompareWithoutRegardToCase)
{
    CVLayoutManager& manager = StartAndCapture(host);
    ASSERT_TRUE(manager.SaveLayoutAs(L"report", true, false));
    CVLayoutManager::SLayout entry;
    ASSERT_TRUE(manager.FindLayout(L"REPORT", &entry));
    EXPECT_EQ(entry.name, L"report");
    EXPECT_TRUE(manager.IsLayoutLocked(L"Report"));
    EXPECT_TRUE(manager.IsCurrentLayout(L"REPORT"));

    // Saving under another letter case replaces the layout and takes the new case.
    host.windows = L"second";
    ASSERT_TRUE(manager.SaveLayoutAs(L"Report", false, false));
    ASSERT_TRUE(manager.FindLayout(L"report", &entry));
    EXPECT_EQ(entry.name, L"Report");
    EXPECT_FALSE(entry.locked);
    // Still three: the two system layouts and one "Report". Had the spelling counted, "report" and
    // "Report" would make it four.
    EXPECT_EQ(Names(manager).size(), 3u);
    EXPECT_EQ(manager.GetCurrentLayoutName(), L"Report");
    EXPECT_EQ(CurrentValue(), L"Report");
    EXPECT_EQ(ReadText(LayoutsPath() + L"\\Report\\main", L"Windows"), L"second");

    // Any letter case of "System-Default" stores and selects "System-Default".
    ASSERT_TRUE(manager.SaveLayoutAs(L"system-DEFAULT", false, false));
    EXPECT_EQ(manager.GetCurrentLayoutName(), kDefaultLayoutName);
    EXPECT_EQ(CurrentValue(), kDefaultLayoutName);
    ASSERT_TRUE(manager.FindLayout(L"SYSTEM-default", &entry));
    EXPECT_EQ(entry.name, kDefaultLayoutName);
}

// Follows the window text through two switches. What was changed under a locked layout is dropped
// on leaving it, and what was changed under an unlocked one is stored.
TEST_F(LayoutManagerTest, LoadingSwitchesTheWindowsAndSavesTheUnlockedLayoutFirst)
{
    CVLayoutManager& manager = StartAndCapture(host);
    host.windows = L"report windows";
    ASSERT_TRUE(manager.SaveLayoutAs(L"Report", false, false));
    host.windows = L"studio windows";
    ASSERT_TRUE(manager.SaveLayoutAs(L"Studio", true, false));
    EXPECT_FALSE(host.saveState);

    // The locked current layout is not stored when another is loaded.
    host.windows = L"changed in studio";
    // Emptied after the setup, so that a save recorded from here on comes from LoadLayout.
    host.saves.clear();
    ASSERT_TRUE(manager.LoadLayout(L"report"));
    EXPECT_TRUE(host.saves.empty());
    EXPECT_EQ(ReadText(LayoutsPath() + L"\\Studio\\main", L"Windows"), L"studio windows");
    EXPECT_EQ(host.windows, L"report windows");
    // Asked for as "report", the layout becomes current under its stored spelling.
    EXPECT_EQ(manager.GetCurrentLayoutName(), L"Report");
    EXPECT_EQ(CurrentValue(), L"Report");
    EXPECT_TRUE(host.saveState);
    EXPECT_EQ(host.toolbar, L"Report");
    EXPECT_EQ(host.title, L"App - using Layout 'Report'");
    // These are SW_HIDE and SW_SHOW: the main window is hidden and then shown once for the switch.
    // The list runs from the start of the test, so the saves before it gave no show command.
    EXPECT_EQ(host.shows, (std::vector<int>{0, 5}));

    // The unlocked one is.
    host.windows = L"changed in report";
    ASSERT_TRUE(manager.LoadLayout(L"Studio"));
    EXPECT_EQ(host.saves, std::vector<std::wstring>{L"Report"});
    EXPECT_EQ(ReadText(LayoutsPath() + L"\\Report\\main", L"Windows"), L"changed in report");
    EXPECT_EQ(host.windows, L"studio windows");
    EXPECT_EQ(host.title, L"App - using Layout 'Studio (locked)'");

    // A layout that is not there is refused, and the current one stays.
    EXPECT_FALSE(manager.LoadLayout(L"Missing"));
    EXPECT_EQ(manager.GetCurrentLayoutName(), L"Studio");
}

// The lock of the current layout reaches three places at once: the stored value, the host's
// save-state switch and the title. Unlocking takes all three back.
TEST_F(LayoutManagerTest, LockingTheCurrentLayoutShowsItAndStopsSaving)
{
    CVLayoutManager& manager = StartAndCapture(host);
    ASSERT_TRUE(manager.SaveLayoutAs(L"Report", false, false));
    // An empty name stands for the current layout. The answer changes from false here to true
    // below with the lock of "Report".
    EXPECT_FALSE(manager.IsLayoutLocked(L""));
    ASSERT_TRUE(manager.SetLayoutLocked(L"Report", true));
    EXPECT_TRUE(manager.IsLayoutLocked(L""));
    EXPECT_EQ(ReadText(LayoutsPath() + L"\\Report", L"IsLocked"), L"true");
    EXPECT_FALSE(host.saveState);
    EXPECT_EQ(host.title, L"App - using Layout 'Report (locked)'");
    ASSERT_TRUE(manager.SetLayoutLocked(L"REPORT", false));
    EXPECT_EQ(ReadText(LayoutsPath() + L"\\Report", L"IsLocked"), L"false");
    EXPECT_TRUE(host.saveState);
    EXPECT_EQ(host.title, L"App - using Layout 'Report'");
}

// A change that cannot be stored must not show in the manager either, or the manager and the
// registry would disagree until the next start.
TEST_F(LayoutManagerTest, AFailedWriteLeavesLockAndCurrentLayoutAsTheyWere)
{
    CVLayoutManager& manager = StartAndCapture(host);
    ASSERT_TRUE(manager.SaveLayoutAs(L"Report", false, false));
    ASSERT_TRUE(manager.SaveLayoutAs(L"Studio", false, false));
    // The hook returns the error that a registry write shall end with. This one refuses from the
    // first write on, so nothing in the calls below gets stored.
    kez::win::SetRegistryWriteFaultHook([] { return static_cast<LONG>(ERROR_ACCESS_DENIED); });
    EXPECT_FALSE(manager.SetLayoutLocked(L"Report", true));
    EXPECT_FALSE(manager.IsLayoutLocked(L"Report"));
    // The call returns nothing, so its failure shows just in the name that stays.
    manager.SetCurrentLayoutName(L"Report");
    EXPECT_EQ(manager.GetCurrentLayoutName(), L"Studio");
    // Saving over a layout keeps the old one whole when the layout cannot become current.
    host.windows = L"new windows";
    EXPECT_FALSE(manager.SaveLayoutAs(L"Report", true, false));
    EXPECT_FALSE(manager.SaveLayoutAs(L"Other", false, false));
    kez::win::SetRegistryWriteFaultHook(nullptr);
    EXPECT_EQ(CurrentValue(), L"Studio");
    EXPECT_EQ(manager.GetCurrentLayoutName(), L"Studio");
    // "Report" was first saved with the text the host starts with, so "as built" here means that
    // the old windows were not replaced by "new windows".
    EXPECT_EQ(ReadText(LayoutsPath() + L"\\Report\\main", L"Windows"), L"as built");
    EXPECT_FALSE(manager.IsLayoutLocked(L"Report"));
    EXPECT_FALSE(manager.FindLayout(L"Other"));
}

// Old layout, new windows, lock and current name change together or not at all. The commit counter
// shows the single commit, and the hook breaks the save in the middle.
TEST_F(LayoutManagerTest, ASaveIsOneCommitAndAStoreFaultInItKeepsTheOldLayoutWhole)
{
    CVLayoutManager& manager = StartAndCapture(host);
    ASSERT_TRUE(manager.SaveLayoutAs(L"Report", false, false));
    ASSERT_TRUE(manager.SaveLayoutAs(L"Studio", true, false));
    // The counter runs on over the whole process, so the differences are compared and not its
    // value.
    const std::uint64_t before = kez::win::GetRegistryCommitCount();
    host.windows = L"again";
    ASSERT_TRUE(manager.SaveLayoutAs(L"Report", false, false));
    EXPECT_EQ(kez::win::GetRegistryCommitCount() - before, 1u);
    // This capture commits because the windows now read "again" while "clean" is stored. With
    // equal windows it would not, as the warm start test shows.
    ASSERT_TRUE(manager.SaveLayoutAs(kCleanLayoutName, true, true));
    EXPECT_EQ(kez::win::GetRegistryCommitCount() - before, 2u);

    // The host's own write of the windows fails: the old windows stay, and so do the
    // current layout, its lock and the save-state switch.
    struct Case
    {
        const wchar_t* label;
        const wchar_t* name;
        bool locked;
        bool allowClean;
    };
    const Case cases[] = {
        {L"over a layout", L"Report", true, false},
        {L"a new layout", L"Other", false, false},
        {L"the capture", kCleanLayoutName, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // For "Other" this is "<no key>", so the comparison after the failure also proves that no
        // half-made key was left.
        const std::wstring old = ReadText(LayoutsPath() + L"\\" + c.name + L"\\main", L"Windows");
        const bool saveState = host.saveState;
        host.windows = L"lost";
        // Lets the manager's writes through as long as the host has recorded no save, then answers
        // with an error. The save thus gets as far as the windows before it fails.
        kez::win::SetRegistryWriteFaultHook(
            [this]() -> LONG { return host.saves.empty() ? 0 : static_cast<LONG>(ERROR_WRITE_FAULT); });
        // Has to come before the save: with the entries of earlier saves still in the list the
        // hook would refuse from the first write.
        host.saves.clear();
        EXPECT_FALSE(manager.SaveLayoutAs(c.name, c.locked, c.allowClean));
        kez::win::SetRegistryWriteFaultHook(nullptr);
        EXPECT_EQ(ReadText(LayoutsPath() + L"\\" + c.name + L"\\main", L"Windows"), old);
        EXPECT_EQ(manager.GetCurrentLayoutName(), L"Report");
        EXPECT_EQ(CurrentValue(), L"Report");
        EXPECT_FALSE(manager.IsLayoutLocked(L"Report"));
        EXPECT_FALSE(manager.FindLayout(L"Other"));
        EXPECT_EQ(host.saveState, saveState);
    }
}

// A capture happens at every start, so an unchanged one must cost no commit, and one that finds a
// difference must put the stored layout right.
TEST_F(LayoutManagerTest, AWarmStartsCaptureCommitsOnlyWhenItChangesTheStoredLayouts)
{
    // Each case: a first start captures "clean", something changes, and a second start's
    // capture of "clean" commits as many times as given and leaves the values given.
    struct Case
    {
        const char* label;
        // Returns void because the ASSERT macros need it; a failure inside ends the change and not
        // the test.
        std::function<void()> change;
        std::uint64_t commits;
        const wchar_t* windows;
    };
    // The second capture stores "clean" again except in the case "other windows". The rows differ
    // in what is wrong in the store: a value or key missing, one too many, a wrong type, or a lock
    // spelled "TRUE", which is understood but still rewritten as "true".
    const Case cases[] = {
        {"nothing changed", [] {}, 0u, L"clean"},
        {"other windows", [this] { host.windows = L"moved"; }, 1u, L"moved"},
        {"a value gone",
         [] {
             HKEY key = nullptr;
             ASSERT_EQ(::RegOpenKeyExW(HKEY_CURRENT_USER, (LayoutsPath() + L"\\System-Clean\\main").c_str(), 0,
                                       KEY_WRITE, &key),
                       ERROR_SUCCESS);
             ::RegDeleteValueW(key, L"Windows");
             ::RegCloseKey(key);
         },
         1u, L"clean"},
        {"the layout gone", [] { ::RegDeleteTreeW(HKEY_CURRENT_USER, (LayoutsPath() + L"\\System-Clean").c_str()); },
         1u, L"clean"},
        {"a value of another type",
         [] {
             HKEY key = nullptr;
             ASSERT_EQ(::RegOpenKeyExW(HKEY_CURRENT_USER, (LayoutsPath() + L"\\System-Clean\\main").c_str(), 0,
                                       KEY_WRITE, &key),
                       ERROR_SUCCESS);
             // Same text, other type. ReadText would not notice, so the commit count is what
             // proves this case.
             const wchar_t text[] = L"clean";
             ::RegSetValueExW(key, L"Windows", 0, REG_EXPAND_SZ, reinterpret_cast<const BYTE*>(text), sizeof(text));
             ::RegCloseKey(key);
         },
         1u, L"clean"},
        {"a left-over window",
         [] { ASSERT_TRUE(WriteText(LayoutsPath() + L"\\System-Clean\\old", L"Windows", L"stale")); }, 1u, L"clean"},
        {"the lock in other letters",
         [] { ASSERT_TRUE(WriteText(LayoutsPath() + L"\\System-Clean", L"IsLocked", L"TRUE")); }, 1u, L"clean"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        ::RegDeleteTreeW(HKEY_CURRENT_USER, L"SOFTWARE\\KezLayoutTest");
        // The managers go before the host they refer to is reset.
        managers.clear();
        host = CFakeLayoutHost();
        StartAndCapture(host);
        // StartAndCapture put "as built" back. Without this line the second capture would differ
        // in each case, and "nothing changed" would commit.
        host.windows = L"clean";
        c.change();
        // A second manager plays the next start: it reads the registry after the change, while the
        // first one still has its earlier view.
        CVLayoutManager& manager = Start(host);
        const std::uint64_t before = kez::win::GetRegistryCommitCount();
        EXPECT_TRUE(manager.SaveLayoutAs(kCleanLayoutName, true, true));
        EXPECT_EQ(kez::win::GetRegistryCommitCount() - before, c.commits);
        EXPECT_EQ(ReadText(LayoutsPath() + L"\\System-Clean\\main", L"Windows"), c.windows);
        EXPECT_FALSE(RegistryKeyExists(LayoutsPath() + L"\\System-Clean\\old"));
        EXPECT_EQ(ReadText(LayoutsPath() + L"\\System-Clean", L"IsLocked"), L"true");
        EXPECT_EQ(CurrentValue(), kDefaultLayoutName);
        EXPECT_EQ(manager.GetCurrentLayoutName(), kDefaultLayoutName);
        EXPECT_TRUE(manager.IsLayoutLocked(kCleanLayoutName));
    }
}

// The three names share the beginning "Rep", so a removal that went by the start of the name would
// take the neighbours too.
TEST_F(LayoutManagerTest, RemovingDeletesOnlyTheLayoutsOwnSubtree)
{
    CVLayoutManager& manager = StartAndCapture(host);
    ASSERT_TRUE(manager.SaveLayoutAs(L"Rep", false, false));
    // A key several levels down, to show that the whole subtree goes and not just "main".
    ASSERT_TRUE(WriteText(LayoutsPath() + L"\\Rep\\explore\\listcontrols\\main", L"Columns", L"1,2"));
    ASSERT_TRUE(manager.SaveLayoutAs(L"Rep x", false, false));
    ASSERT_TRUE(manager.SaveLayoutAs(L"Repo", false, false));
    ASSERT_TRUE(
        WriteText(std::wstring(kLayoutManagerRoot) + L"\\settings\\explorer\\general", L"ShowTerminals", L"true"));

    ASSERT_TRUE(manager.RemoveLayout(L"REP"));
    EXPECT_FALSE(RegistryKeyExists(LayoutsPath() + L"\\Rep"));
    EXPECT_FALSE(manager.FindLayout(L"Rep"));
    // The second removal finds no layout and says so.
    EXPECT_FALSE(manager.RemoveLayout(L"Rep"));
    for (const wchar_t* kept : {L"\\layouts\\Rep x\\main", L"\\layouts\\Repo\\main", L"\\layouts\\System-Clean\\main",
                                L"\\settings\\explorer\\general"})
        EXPECT_TRUE(RegistryKeyExists(std::wstring(kLayoutManagerRoot) + kept)) << kept;
    EXPECT_EQ(CurrentValue(), L"Repo");
    // The section is built from the stored spelling "Rep" and not from the "REP" that was passed.
    EXPECT_EQ(host.cleaned.back(), L"layouts\\Rep");
}

// "Report" is current and unlocked, a state in which switching away would store it. Removal must
// skip that save, because it would create the deleted key again.
TEST_F(LayoutManagerTest, RemovingTheCurrentLayoutFallsBackToSystemDefault)
{
    CVLayoutManager& manager = StartAndCapture(host);
    host.windows = L"default windows";
    // Gives "System-Default" windows of its own, so that the fallback has something to load that
    // differs from "report windows".
    ASSERT_TRUE(manager.SaveLayoutAs(kDefaultLayoutName, false, false));
    host.windows = L"report windows";
    ASSERT_TRUE(manager.SaveLayoutAs(L"Report", false, false));
    host.saves.clear();
    host.loads.clear();

    ASSERT_TRUE(manager.RemoveLayout(L"Report"));
    EXPECT_EQ(manager.GetCurrentLayoutName(), kDefaultLayoutName);
    EXPECT_EQ(CurrentValue(), kDefaultLayoutName);
    EXPECT_EQ(host.loads, std::vector<std::wstring>{kDefaultLayoutName});
    EXPECT_EQ(host.windows, L"default windows");
    // Nothing is written back under the removed layout.
    EXPECT_TRUE(host.saves.empty());
    EXPECT_FALSE(RegistryKeyExists(LayoutsPath() + L"\\Report"));
    // "System-Default" adds no layout part to the title.
    EXPECT_EQ(host.title, L"App");
}

// Initializing puts the windows of "System-Clean" into the named layouts. A locked layout may be
// initialized too and stays locked.
TEST_F(LayoutManagerTest, InitializingCopiesTheCleanWindowsAndKeepsTheLocks)
{
    CVLayoutManager& manager = StartAndCapture(host);
    host.windows = L"a windows";
    ASSERT_TRUE(manager.SaveLayoutAs(L"A", false, false));
    host.windows = L"b windows";
    ASSERT_TRUE(manager.SaveLayoutAs(L"B", true, false));
    // Makes the unlocked "A" current, so the test covers both a layout in use and one that is not.
    ASSERT_TRUE(manager.LoadLayout(L"A"));
    host.loads.clear();

    // The false is for "System-Clean" alone; the names before and after it are still done. "b"
    // reaches the layout stored as "B".
    EXPECT_FALSE(manager.InitializeLayouts({L"b", kCleanLayoutName, L"A"}));
    EXPECT_EQ(ReadText(LayoutsPath() + L"\\B\\main", L"Windows"), L"clean");
    EXPECT_EQ(ReadText(LayoutsPath() + L"\\A\\main", L"Windows"), L"clean");
    EXPECT_EQ(ReadText(LayoutsPath() + L"\\System-Clean\\main", L"Windows"), L"clean");
    EXPECT_TRUE(manager.IsLayoutLocked(L"B"));
    EXPECT_EQ(ReadText(LayoutsPath() + L"\\B", L"IsLocked"), L"true");
    EXPECT_FALSE(manager.IsLayoutLocked(L"A"));
    // The windows show "System-Clean" meanwhile, then the current layout again.
    EXPECT_EQ(host.loads, (std::vector<std::wstring>{kCleanLayoutName, L"A"}));
    EXPECT_EQ(manager.GetCurrentLayoutName(), L"A");
    EXPECT_TRUE(host.saveState);
    // An empty list is a success with nothing to do.
    EXPECT_TRUE(manager.InitializeLayouts({}));
}

// "yes", "true" and "1" mean locked; "no", "false" and "0" mean unlocked. Any other text reads as
// unlocked.
TEST_F(LayoutManagerTest, LockValuesAcceptTheSixWordsInAnyCase)
{
    struct Case
    {
        const wchar_t* value;
        bool locked;
    };
    // "yes " shows that spaces are not trimmed, "10" and "t" that a matching beginning is not
    // enough.
    const Case cases[] = {{L"Yes", true}, {L"1", true},     {L"TRUE", true},   {L"true", true},
                          {L"no", false}, {L"0", false},    {L"False", false}, {L"maybe", false},
                          {L"", false},   {L"yes ", false}, {L"10", false},    {L"t", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "value '" << c.value << "'");
        ASSERT_TRUE(WriteText(LayoutsPath() + L"\\Report", L"IsLocked", c.value));
        CFakeLayoutHost h;
        // A new manager per value, so the lock is read from what was just written.
        CVLayoutManager& manager = Start(h);
        EXPECT_EQ(manager.ReadIsLocked(L"Report"), c.locked);
        EXPECT_EQ(manager.IsLayoutLocked(L"report"), c.locked);
    }
    CFakeLayoutHost h;
    CVLayoutManager& manager = Start(h);
    EXPECT_FALSE(manager.ReadIsLocked(L""));
    EXPECT_FALSE(manager.ReadIsLocked(L"Missing"));
}

// The limit holds for layouts found at the start as well as for new ones. Five of the 25 keys,
// "L20" to "L24", are left out of the list.
TEST_F(LayoutManagerTest, OnlyTwentyLayoutsAreKept)
{
    for (int i = 0; i < 25; ++i) {
        wchar_t name[16];
        // Two digits, so that the order of the names is the order of the numbers; without the zero
        // "L10" would come before "L2".
        std::swprintf(name, 16, L"L%02d", i);
        ASSERT_TRUE(WriteText(LayoutsPath() + L"\\" + name, L"IsLocked", L"false"));
    }
    CVLayoutManager& manager = Start(host);
    const std::vector<std::wstring> names = Names(manager);
    ASSERT_EQ(names.size(), 20u);
    EXPECT_EQ(names.front(), L"L00");
    EXPECT_EQ(names.back(), L"L19");
    // The list is full, so a new name is refused, and refused before a key is made for it.
    EXPECT_FALSE(manager.SaveLayoutAs(L"New", false, false));
    EXPECT_FALSE(RegistryKeyExists(LayoutsPath() + L"\\New"));
    // An existing one may still be saved over.
    EXPECT_TRUE(manager.SaveLayoutAs(L"L03", false, false));
    ASSERT_TRUE(manager.RemoveLayout(L"L05"));
    // The removal has freed one place, which the new layout takes.
    EXPECT_TRUE(manager.SaveLayoutAs(L"New", false, false));
}

// Two managers live at once over the same key. They share the layouts, but each stores its current
// one under its own instance number.
TEST_F(LayoutManagerTest, EachInstanceKeepsItsOwnCurrentLayout)
{
    CVLayoutManager& first = StartAndCapture(host);
    ASSERT_TRUE(first.SaveLayoutAs(L"Report", false, false));
    ASSERT_TRUE(first.SaveLayoutAs(L"Studio", false, false));

    CFakeLayoutHost second;
    second.instance = L"2";
    CVLayoutManager& other = Start(second);
    // No value "DefaultLayout_2" exists yet, so the second instance does not take over "Studio"
    // from the first.
    EXPECT_EQ(other.GetCurrentLayoutName(), kDefaultLayoutName);
    ASSERT_TRUE(other.LoadLayout(L"Report"));
    EXPECT_EQ(CurrentValue(L"1"), L"Studio");
    EXPECT_EQ(CurrentValue(L"2"), L"Report");
    EXPECT_EQ(first.GetCurrentLayoutName(), L"Studio");
    EXPECT_EQ(second.title, L"App (2nd instance) - using Layout 'Report'");
}

// The second start has nothing but the registry to go by: the first host is gone with its block
// and its manager is cleared after it.
TEST_F(LayoutManagerTest, ARestartFindsWhatWasSaved)
{
    {
        CFakeLayoutHost h;
        CVLayoutManager& manager = StartAndCapture(h);
        h.windows = L"report windows";
        ASSERT_TRUE(manager.SaveLayoutAs(L"Report", true, false));
        ASSERT_TRUE(manager.SaveLayoutAs(L"Alpha", false, false));
        // "Alpha" was saved last and is current, so "Report" has to be loaded to become the one
        // that the restart finds.
        ASSERT_TRUE(manager.LoadLayout(L"Report"));
    }
    managers.clear();
    CVLayoutManager& manager = StartAndCapture(host);
    EXPECT_EQ(Names(manager), (std::vector<std::wstring>{kCleanLayoutName, kDefaultLayoutName, L"Alpha", L"Report"}));
    EXPECT_EQ(manager.GetCurrentLayoutName(), L"Report");
    EXPECT_TRUE(manager.IsLayoutLocked(L""));
    // The capture needs the switch on to store the windows; afterwards the switch is off again
    // because the current layout is locked.
    EXPECT_FALSE(host.saveState);
    ASSERT_TRUE(manager.LoadLayout(L"Report"));
    // The new host began with "as built". Loading the layout that is already current still brings
    // its windows back.
    EXPECT_EQ(host.windows, L"report windows");
}

// The stored name may belong to a layout that is gone, be empty, or be one that could not name a
// layout at all. The manager starts with "System-Default" in each case.
TEST_F(LayoutManagerTest, ACurrentLayoutThatIsGoneFallsBackToSystemDefault)
{
    struct Case
    {
        const wchar_t* value;
        // Whether "System-Default" has a stored state. The fallback must work without one and must
        // not create it.
        bool makeDefault;
    };
    const Case cases[] = {
        {L"Gone", true}, {L"Gone", false}, {L"", true}, {L"..\\..\\settings", true}, {L"a/b", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "value '" << c.value << "'");
        SetUp();
        ASSERT_TRUE(WriteText(LayoutsPath(), L"DefaultLayout_1", c.value));
        if (c.makeDefault) {
            ASSERT_TRUE(WriteText(LayoutsPath() + L"\\System-Default\\main", L"Windows", L"x"));
        }
        CFakeLayoutHost h;
        CVLayoutManager& manager = Start(h);
        EXPECT_EQ(manager.GetCurrentLayoutName(), kDefaultLayoutName);
        // A wrong name is replaced in the registry, while an empty value is left as it is.
        EXPECT_EQ(CurrentValue(), std::wstring(c.value).empty() ? std::wstring(c.value) : kDefaultLayoutName);
        EXPECT_TRUE(RegistryKeyExists(std::wstring(kLayoutManagerRoot) + L"\\layouts"));
        EXPECT_EQ(RegistryKeyExists(LayoutsPath() + L"\\System-Default\\main"), c.makeDefault);
    }
}

// A layout name becomes part of a registry path, and saving and removing delete below that path. A
// name that can lead to another key, or that looks like a display name with its mark, must
// therefore be refused by every call that takes one.
TEST_F(LayoutManagerTest, NamesThatWouldReachAnotherKeyAreRefused)
{
    CVLayoutManager& manager = StartAndCapture(host);
    // A neighbour of the layouts key. "..\settings" would point at it if names were resolved like
    // file paths.
    ASSERT_TRUE(WriteText(std::wstring(kLayoutManagerRoot) + L"\\settings", L"Keep", L"1"));
    const wchar_t* names[] = {L"a\\b",      L"\\",    L"..",     L".",          L"..\\settings",     L"a/b",
                              L"tab\there", L" lead", L"trail ", L"x (locked)", L"y (as last saved)"};
    for (const wchar_t* name : names) {
        SCOPED_TRACE(testing::Message() << "name '" << name << "'");
        std::wstring message;
        EXPECT_FALSE(CVLayoutManager::IsSafeLayoutName(name, &message));
        EXPECT_FALSE(message.empty());
        EXPECT_FALSE(manager.SaveLayoutAs(name, false, false));
        EXPECT_FALSE(manager.RemoveLayout(name));
        EXPECT_FALSE(manager.InitializeLayouts({name}));
        EXPECT_FALSE(manager.LoadLayout(name));
        EXPECT_FALSE(manager.WriteIsLocked(name, true));
        manager.SetCurrentLayoutName(name);
        EXPECT_EQ(manager.GetCurrentLayoutName(), kDefaultLayoutName);
    }
    // The limit itself is still allowed: one character more fails, exactly kMaxLayoutNameLength
    // passes.
    EXPECT_FALSE(CVLayoutManager::IsSafeLayoutName(std::wstring(kez::shell::kMaxLayoutNameLength + 1, L'x')));
    EXPECT_TRUE(CVLayoutManager::IsSafeLayoutName(std::wstring(kez::shell::kMaxLayoutNameLength, L'x')));
    EXPECT_EQ(Names(manager), (std::vector<std::wstring>{kCleanLayoutName, kDefaultLayoutName}));
    EXPECT_EQ(ReadText(std::wstring(kLayoutManagerRoot) + L"\\settings", L"Keep"), L"1");
    EXPECT_FALSE(RegistryKeyExists(LayoutsPath() + L"\\a"));
    EXPECT_EQ(CurrentValue(), kDefaultLayoutName);
    // "layouts\" has 8 characters, so "layouts\Rep" leaves "Rep". What remains must be a valid
    // single name, or a delete went outside one layout.
    for (const std::wstring& section : host.cleaned)
        EXPECT_TRUE(CVLayoutManager::IsSafeLayoutName(section.substr(8))) << section;

    // Keys of such names written by hand are not offered as layouts.
    ASSERT_TRUE(WriteText(LayoutsPath() + L"\\x/y", L"IsLocked", L"false"));
    ASSERT_TRUE(WriteText(LayoutsPath() + L"\\ lead", L"IsLocked", L"false"));
    CFakeLayoutHost restarted;
    // This manager has made no capture, so it lists what the registry offers. That is
    // "System-Clean" alone: the two keys written above are passed over and "System-Default" has no
    // key yet.
    EXPECT_EQ(Names(Start(restarted)), (std::vector<std::wstring>{kCleanLayoutName}));
}

// The access stays callable when no manager is set: it then names "System-Default" and refuses to
// save.
TEST_F(LayoutManagerTest, TheAccessOfTheApplicationAnswersThroughItsManager)
{
    kez::shell::InstallLayoutManagerAccess();
    kez::shell::ILayoutManagerAccess& access = kez::shell::GetLayoutManagerAccess();
    EXPECT_EQ(access.GetCurrentLayoutName(), kDefaultLayoutName);
    EXPECT_FALSE(access.SaveLayoutAs(L"Report", false, false));

    CVLayoutManager& manager = StartAndCapture(host);
    // From here the access works on this test's manager. The previous one is kept to be put back.
    CVLayoutManager* previous = kez::shell::SetLayoutManager(&manager);
    EXPECT_TRUE(access.SaveLayoutAs(L"Report", true, false));
    EXPECT_EQ(access.GetCurrentLayoutName(), L"Report");
    EXPECT_TRUE(access.IsLayoutLocked(L""));
    EXPECT_TRUE(access.ExistsLayout(L"report"));
    EXPECT_TRUE(access.SetCurrentLayout(kDefaultLayoutName, false));
    EXPECT_EQ(CurrentValue(), kDefaultLayoutName);
    EXPECT_FALSE(access.SetCurrentLayout(L"Missing", false));
    // Put back before the fixture destroys its managers, which would leave the access with a
    // dangling pointer.
    kez::shell::SetLayoutManager(previous);
    kez::shell::SetLayoutManagerAccess(nullptr);
}

} // namespace

namespace {

// The application's state store and a real frame: what a layout's "\main" holds is the
// framework's own docking and placement state.
class CStateStoreApp : public CWinAppEx
{
public:
    CStateStoreApp()
    {
        // Company and profile name together give the key in kLayoutManagerRoot, so the fixture
        // also clears what the framework stores.
        SetRegistryKey(L"KezLayoutTest");
        m_pszProfileName = L"manager";
    }
};

// Sends the host's calls to the framework's application object and frame in place of the fake's
// texts. The members "windows", "saves" and "loads" of the base are not used by it. The
// application and the frame are held by reference and have to outlive it.
class CStateStoreHost : public CFakeLayoutHost
{
public:
    CStateStoreHost(CWinAppEx& app, CFrameWndEx& frame) : m_app(app), m_frame(frame) {}
    std::wstring GetAppRegistryPath() override { return m_app.GetAppRegistryPath(); }
    bool GetSaveState() override { return m_app.m_bSaveState != FALSE; }
    void SetSaveState(bool on) override { m_app.m_bSaveState = on ? TRUE : FALSE; }
    bool CleanState(const std::wstring& section) override { return m_app.CleanState(section.c_str()) != FALSE; }
    void SaveWindowStates() override { m_app.SaveState(Section().c_str(), &m_frame); }
    void LoadWindowStates() override { loaded.push_back(m_app.LoadState(Section().c_str(), &m_frame) != FALSE); }

    // One entry per load: whether the framework accepted the stored state.
    std::vector<bool> loaded;

private:
    // Built anew at each call, since the manager changes the current name between a save and the
    // next load.
    std::wstring Section() const
    {
        return CVLayoutManager::GetLayoutSection(manager->GetCurrentLayoutName()) + L"\\main";
    }
    CWinAppEx& m_app;
    CFrameWndEx& m_frame;
};

// Every binary value below the key, replaced.
void ReplaceBinaryValues(const std::wstring& path, const std::function<std::vector<BYTE>(std::vector<BYTE>)>& change)
{
    // The values are read completely before the first is written, because changing a key while
    // RegEnumValueW walks through it can upset the enumeration.
    HKEY key = nullptr;
    ASSERT_EQ(::RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ | KEY_WRITE, &key), ERROR_SUCCESS);
    std::vector<std::pair<std::wstring, std::vector<BYTE>>> values;
    for (DWORD i = 0;; ++i) {
        wchar_t name[256] = {};
        // Set again in each round: the call takes the room in the buffer and overwrites it with
        // the length of the name.
        DWORD nameLength = 256;
        DWORD type = 0;
        DWORD size = 0;
        if (::RegEnumValueW(key, i, name, &nameLength, nullptr, &type, nullptr, &size) != ERROR_SUCCESS)
            break;
        // Text and number values keep their content, so the damage is limited to the binary state.
        if (type != REG_BINARY)
            continue;
        std::vector<BYTE> data(size);
        ASSERT_EQ(::RegQueryValueExW(key, name, nullptr, &type, data.data(), &size), ERROR_SUCCESS);
        values.emplace_back(name, data);
    }
    // Without a binary value nothing would be damaged, and the test would pass or fail for the
    // wrong reason.
    ASSERT_FALSE(values.empty());
    for (auto& [name, data] : values) {
        const std::vector<BYTE> changed = change(data);
        ASSERT_EQ(
            ::RegSetValueExW(key, name.c_str(), 0, REG_BINARY, changed.data(), static_cast<DWORD>(changed.size())),
            ERROR_SUCCESS);
    }
    ::RegCloseKey(key);
}

// Stores a real docking state, damages it in several ways and checks that loading refuses it and
// leaves the frame's arrangement as it was.
TEST_F(LayoutManagerTest, DamagedWindowStatesAreRefusedAndTheWindowsStay)
{
    CStateStoreApp app;
    auto* frame = new CFrameWndEx;
    ASSERT_TRUE(frame->Create(nullptr, L"Layouts", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(100, 100, 900, 700)));
    frame->EnableDocking(CBRS_ALIGN_ANY);
    CDockablePane pane;
    ASSERT_TRUE(pane.Create(L"Journal", frame, CRect(0, 0, 200, 150), TRUE, 621, WS_CHILD | WS_VISIBLE | CBRS_BOTTOM,
                            AFX_CBRS_REGULAR_TABS, AFX_DEFAULT_DOCKING_PANE_STYLE));
    pane.EnableDocking(CBRS_ALIGN_ANY);
    frame->DockPane(&pane, AFX_IDW_DOCKBAR_LEFT);
    // The condition stays false, so this simply lets the event loop run for the given time and the
    // windows settle.
    kez::ui::test::RunLoopUntil([] { return false; }, 20);

    CStateStoreHost h(app, *frame);
    CVLayoutManager& manager = StartAndCapture(h);
    ASSERT_TRUE(manager.SaveLayoutAs(L"Report", true, false));
    ASSERT_TRUE(manager.LoadLayout(L"Report"));
    // The undamaged state must load first; otherwise a refusal below would prove nothing.
    ASSERT_EQ(h.loaded, std::vector<bool>{true});

    struct Case
    {
        const char* name;
        std::function<std::vector<BYTE>(std::vector<BYTE>)> change;
    };
    const Case cases[] = {
        {"truncated",
         [](std::vector<BYTE> d) {
             d.resize(d.size() / 2);
             return d;
         }},
        {"cut to one byte",
         [](std::vector<BYTE> d) {
             // The minimum keeps an empty value empty; a plain resize to 1 would lengthen it.
             d.resize(std::min<std::size_t>(d.size(), 1));
             return d;
         }},
        {"empty", [](std::vector<BYTE>) { return std::vector<BYTE>(); }},
        {"random",
         [](std::vector<BYTE> d) {
             // A fixed start value gives the same bytes in each run, beginning with 0xDC, so a
             // failure can be repeated.
             unsigned seed = 12345;
             for (BYTE& b : d) {
                 seed = seed * 1103515245u + 12345u;
                 b = static_cast<BYTE>(seed >> 16);
             }
             return d;
         }},
        {"flipped",
         [](std::vector<BYTE> d) {
             // Changes every second byte and keeps the length, so a check of the size alone would
             // not find the damage.
             for (std::size_t i = 0; i < d.size(); i += 2)
                 d[i] ^= 0xA5;
             return d;
         }},
    };
    const std::wstring section = app.GetAppRegistryPath() + L"\\layouts\\Report\\main";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Unlocked, "Report" is stored again when the next line switches away from it. This
        // replaces the damaged state of the case before with an intact one.
        ASSERT_TRUE(manager.SetLayoutLocked(L"Report", false));
        ASSERT_TRUE(manager.LoadLayout(kDefaultLayoutName));
        ASSERT_TRUE(manager.LoadLayout(L"Report"));
        ReplaceBinaryValues(section, c.change);
        // Locked before switching away, or leaving "Report" would write a good state over the
        // damage.
        ASSERT_TRUE(manager.SetLayoutLocked(L"Report", true));
        ASSERT_TRUE(manager.LoadLayout(kDefaultLayoutName));
        kez::ui::test::RunLoopUntil([] { return false; }, 200);
        // The frame's arrangement as bytes. Both calls pass the same version number, which is part
        // of the data, so equal bytes mean an unchanged arrangement.
        const QByteArray before = frame->GetMainWindowWidget()->saveState(1);
        h.loaded.clear();
        // The layout is still chosen; its windows' state is refused and the frame stays.
        EXPECT_TRUE(manager.LoadLayout(L"Report"));
        EXPECT_EQ(h.loaded, std::vector<bool>{false});
        kez::ui::test::RunLoopUntil([] { return false; }, 10);
        EXPECT_EQ(before, frame->GetMainWindowWidget()->saveState(1));
        EXPECT_EQ(manager.GetCurrentLayoutName(), L"Report");
    }
    frame->DestroyWindow();
}

} // namespace
