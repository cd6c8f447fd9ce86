#pragma once

#include <string>
#include <vector>

class CCmdUI;
class CMenu;

namespace kez::shell {

class CVLayoutManager;

// The "&Layouts" pop-up of the main menu: the load list and the save, save-as, lock and
// maintain commands, over the application's layout manager. The load list's names are
// kept here, item i of the list as built naming the layout of command
// ID_LAYOUT_LOAD_FIRST + i. UI thread only.
class CVLayoutMenuCommands
{
public:
    // Rebuilds the whole "&Load layout" submenu from the manager's layouts: " (locked)"
    // for a locked one, " (as last saved)" for the current unlocked one, and a separator
    // after "System-Default" when another layout follows. Nothing without a submenu.
    void RebuildLoadList(CVLayoutManager& manager, CMenu* subMenu);
    // The name of the load command's layout; empty when the list holds none for it.
    std::wstring GetLoadName(unsigned id) const;
    // Loads the command's layout; "Layout could not be loaded!" when that fails.
    bool Load(CVLayoutManager& manager, unsigned id);

    static void UpdateSave(CVLayoutManager& manager, CCmdUI* pCmdUI);
    static void UpdateSaveAs(CVLayoutManager& manager, CCmdUI* pCmdUI);
    static void UpdateLock(CVLayoutManager& manager, CCmdUI* pCmdUI);

    // Saves the current layout under its name with its present lock; never "System-Clean".
    static bool Save(CVLayoutManager& manager);
    // Unlocks a locked current layout; locks an unlocked one by saving it locked.
    static void ToggleLock(CVLayoutManager& manager);
    // The save-as dialog for the current layout, then the display refreshed.
    static void SaveAs(CVLayoutManager& manager);
    static void Maintain();

private:
    std::vector<std::wstring> m_loadNames;
};

} // namespace kez::shell
