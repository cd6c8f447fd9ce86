#include "gui/shell/layouts/LayoutMenuCommands.h"
#include "FakeLayoutHost.h"
#include "base/platform/win/Registry.h"
#include "base/utilities/KezDebug.h"
#include "base/utilities/RecordingErrorReportUi.h"
#include "gui/platform/ui/CmdUI.h"
#include "gui/platform/ui/Menu.h"
#include "gui/shell/frame/MainMenuCommandIds.h"
#include "gui/shell/frame/MainWindowTitle.h"
#include "gui/shell/layouts/LayoutManager.h"
#include "support/MessageBoxResponder.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using kez::shell::CVLayoutManager;
using kez::shell::CVLayoutMenuCommands;
using kez::shell::kCleanLayoutName;
using kez::shell::kDefaultLayoutName;

namespace {

constexpr wchar_t kLayoutMenuCommandsRoot[] = L"SOFTWARE\\KezLayoutMenuTest\\manager";

// The windows' state is one counter of saves; loads and titles are recorded.
class CMenuLayoutHost : public kez::test::CFakeLayoutHostBase
{
public:
    CMenuLayoutHost() : CFakeLayoutHostBase(kLayoutMenuCommandsRoot) {}
    void SaveWindowStates() override
    {
        if (saveState)
            saves.push_back(manager->GetCurrentLayoutName());
    }
    void LoadWindowStates() override { loads.push_back(manager->GetCurrentLayoutName()); }

    std::vector<std::wstring> saves;
    std::vector<std::wstring> loads;
};

class CRecordingCmdUI : public CCmdUI
{
public:
    void Enable(BOOL bOn) override { enabled = bOn != FALSE; }
    void SetText(LPCWSTR text) override { this->text = text; }
    bool enabled = true;
    std::wstring text;
};

class LayoutMenuCommandsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ::RegDeleteTreeW(HKEY_CURRENT_USER, L"SOFTWARE\\KezLayoutMenuTest");
        KezDebug::GetRecordingErrorReportUi().Reset();
        KezDebug::GetRecordingErrorReportUi().SetEcho(false);
        manager = std::make_unique<CVLayoutManager>(kez::shell::kMaxLayouts, host);
        host.manager = manager.get();
        ASSERT_TRUE(manager->SaveLayoutAs(kCleanLayoutName, true, true));
        host.saves.clear();
        ASSERT_TRUE(menu.CreatePopupMenu());
        ASSERT_TRUE(menu.AppendMenu(MF_STRING, ID_LAYOUT_LOAD_FIRST, L"Insert loadable layouts here!"));
    }
    void TearDown() override
    {
        menu.DestroyMenu();
        manager.reset();
        ::RegDeleteTreeW(HKEY_CURRENT_USER, L"SOFTWARE\\KezLayoutMenuTest");
    }
    // The submenu's items as "id text", a separator as "-".
    std::vector<std::wstring> Items() const
    {
        std::vector<std::wstring> items;
        for (int i = 0; i < menu.GetMenuItemCount(); ++i) {
            const UINT id = menu.GetMenuItemID(i);
            if (id == 0) {
                items.push_back(L"-");
                continue;
            }
            std::wstring text;
            menu.GetMenuString(static_cast<UINT>(i), text, MF_BYPOSITION);
            items.push_back(std::to_wstring(id - ID_LAYOUT_LOAD_FIRST) + L" " + text);
        }
        return items;
    }
    void AddLayout(const std::wstring& name, bool locked)
    {
        const std::wstring current = manager->GetCurrentLayoutName();
        ASSERT_TRUE(manager->SaveLayoutAs(name, locked, false));
        ASSERT_TRUE(manager->LoadLayout(current));
        host.saves.clear();
        host.loads.clear();
    }

    CMenuLayoutHost host;
    std::unique_ptr<CVLayoutManager> manager;
    CMenu menu;
    CVLayoutMenuCommands commands;
};

TEST_F(LayoutMenuCommandsTest, LoadListShowsTheLayoutsWithTheirMarks)
{
    struct Case
    {
        const char* what;
        std::vector<std::pair<std::wstring, bool>> layouts; // added, locked
        std::wstring current;
        std::vector<std::wstring> items;
    };
    const std::vector<Case> cases = {
        {"system layouts only", {}, L"", {L"0 System-Clean (locked)", L"1 System-Default (as last saved)"}},
        {"user layouts after a separator, without regard to case",
         {{L"beta", false}, {L"Alpha", false}},
         L"",
         {L"0 System-Clean (locked)", L"1 System-Default (as last saved)", L"-", L"2 Alpha", L"3 beta"}},
        {"a locked current layout is only locked",
         {{L"Work", true}},
         L"Work",
         {L"0 System-Clean (locked)", L"1 System-Default", L"-", L"2 Work (locked)"}},
        {"the current unlocked user layout",
         {{L"Work", false}},
         L"work",
         {L"0 System-Clean (locked)", L"1 System-Default", L"-", L"2 Work (as last saved)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        for (const auto& [name, locked] : c.layouts)
            AddLayout(name, locked);
        if (!c.current.empty()) {
            ASSERT_TRUE(manager->LoadLayout(c.current));
        }
        commands.RebuildLoadList(*manager, &menu);
        EXPECT_EQ(Items(), c.items);
        // A second opening replaces the list instead of adding to it.
        commands.RebuildLoadList(*manager, &menu);
        EXPECT_EQ(Items(), c.items);
    }
}

TEST_F(LayoutMenuCommandsTest, LoadCommandLoadsItsLayoutOrSaysItCouldNot)
{
    AddLayout(L"Work", false);
    commands.RebuildLoadList(*manager, &menu);
    ASSERT_EQ(commands.GetLoadName(ID_LAYOUT_LOAD_FIRST + 2), L"Work");
    EXPECT_EQ(commands.GetLoadName(ID_LAYOUT_LOAD_FIRST + 3), L"");
    commands.RebuildLoadList(*manager, nullptr); // no submenu: the list stays
    EXPECT_EQ(commands.GetLoadName(ID_LAYOUT_LOAD_FIRST + 2), L"Work");

    kez::test::MessageBoxResponder boxes(IDOK);
    EXPECT_TRUE(commands.Load(*manager, ID_LAYOUT_LOAD_FIRST + 2));
    EXPECT_EQ(manager->GetCurrentLayoutName(), L"Work");
    EXPECT_EQ(boxes.Count(), 0u);

    // Removed since the list was built.
    ASSERT_TRUE(manager->LoadLayout(kDefaultLayoutName));
    ASSERT_TRUE(manager->RemoveLayout(L"Work"));
    EXPECT_FALSE(commands.Load(*manager, ID_LAYOUT_LOAD_FIRST + 2));
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Last().text, L"Layout could not be loaded!");
    EXPECT_EQ(boxes.Last().type & 0x0Fu, static_cast<UINT>(MB_OK)); // the one OK button
    EXPECT_FALSE(commands.Load(*manager, ID_LAYOUT_LOAD_FIRST + 9));
    EXPECT_EQ(boxes.Count(), 2u);
}

TEST_F(LayoutMenuCommandsTest, CommandStatesFollowTheCurrentLayout)
{
    AddLayout(L"Work", true);
    struct Case
    {
        std::wstring current;
        bool saveEnabled;
        std::wstring saveText;
        std::wstring saveAsText;
        bool lockEnabled;
        std::wstring lockText;
    };
    const std::vector<Case> cases = {
        {kDefaultLayoutName, true, L"Save current layout 'System-Default'",
         L"Save current layout 'System-Default' as...", true, L"Lock current layout 'System-Default'"},
        {kCleanLayoutName, false, L"Save current layout 'System-Clean'", L"Save current layout 'System-Clean' as...",
         false, L"Unlock current layout 'System-Clean'"},
        {L"Work", true, L"Save current layout 'Work'", L"Save current layout 'Work' as...", true,
         L"Unlock current layout 'Work'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.current.begin(), c.current.end()));
        ASSERT_TRUE(manager->LoadLayout(c.current));
        CRecordingCmdUI save;
        CRecordingCmdUI saveAs;
        CRecordingCmdUI lock;
        CVLayoutMenuCommands::UpdateSave(*manager, &save);
        CVLayoutMenuCommands::UpdateSaveAs(*manager, &saveAs);
        CVLayoutMenuCommands::UpdateLock(*manager, &lock);
        EXPECT_EQ(save.enabled, c.saveEnabled);
        EXPECT_EQ(save.text, c.saveText);
        EXPECT_TRUE(saveAs.enabled);
        EXPECT_EQ(saveAs.text, c.saveAsText);
        EXPECT_EQ(lock.enabled, c.lockEnabled);
        EXPECT_EQ(lock.text, c.lockText);
    }
}

TEST_F(LayoutMenuCommandsTest, SaveKeepsTheLockAndLockTogglesIt)
{
    AddLayout(L"Work", false);
    ASSERT_TRUE(manager->LoadLayout(L"Work"));
    host.saves.clear();

    EXPECT_TRUE(CVLayoutMenuCommands::Save(*manager));
    EXPECT_EQ(host.saves, std::vector<std::wstring>{L"Work"});
    EXPECT_FALSE(manager->IsLayoutLocked(L"Work"));

    // Locking stores the windows under the layout and refreshes the title.
    host.saves.clear();
    const int titles = host.titles;
    CVLayoutMenuCommands::ToggleLock(*manager);
    EXPECT_TRUE(manager->IsLayoutLocked(L"Work"));
    EXPECT_EQ(host.saves, std::vector<std::wstring>{L"Work"});
    EXPECT_GT(host.titles, titles);

    // Unlocking leaves the stored state alone.
    host.saves.clear();
    CVLayoutMenuCommands::ToggleLock(*manager);
    EXPECT_FALSE(manager->IsLayoutLocked(L"Work"));
    EXPECT_TRUE(host.saves.empty());

    // "System-Clean" is neither saved nor toggled.
    ASSERT_TRUE(manager->LoadLayout(kCleanLayoutName));
    host.saves.clear();
    EXPECT_FALSE(CVLayoutMenuCommands::Save(*manager));
    CVLayoutMenuCommands::ToggleLock(*manager);
    EXPECT_TRUE(manager->IsLayoutLocked(kCleanLayoutName));
    EXPECT_TRUE(host.saves.empty());
}

} // namespace
