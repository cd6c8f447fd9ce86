/*
 * Fills the menu of loadable layouts and carries out the layout commands on the current layout.
 * RebuildLoadList gives out consecutive command ids and remembers the name behind each, and Load
 * turns an id back into a name through that list. The update methods set the enabled state and
 * text from the manager's present state, while the commands ask the manager again when they run.
 */
#include "gui/shell/layouts/LayoutMenuCommands.h"

#include "base/platform/win/MessageBox.h"
#include "gui/platform/ui/CmdUI.h"
#include "gui/platform/ui/Menu.h"
#include "gui/shell/frame/MainMenuCommandIds.h"
#include "gui/shell/layouts/DlgMaintainLayouts.h"
#include "gui/shell/layouts/DlgSaveLayoutAs.h"
#include "gui/shell/layouts/LayoutManager.h"

namespace kez::shell {

void CVLayoutMenuCommands::RebuildLoadList(CVLayoutManager& manager, CMenu* subMenu)
{
    if (subMenu == nullptr)
        return;
    // Backwards, because deleting an item moves the later ones down by one position.
    for (int position = subMenu->GetMenuItemCount() - 1; position >= 0; --position)
        subMenu->DeleteMenu(static_cast<UINT>(position), MF_BYPOSITION);
    m_loadNames.clear();

    CVLayoutManager::LayoutSet layouts;
    manager.GetLayouts(layouts, /*includeDefault=*/true, /*includeClean=*/true, /*includeCurrent=*/true);
    const std::wstring current = manager.GetCurrentLayoutName();
    const std::wstring* previous = nullptr;
    for (const auto& layout : layouts) {
        // The id follows the index in m_loadNames: the third layout gets ID_LAYOUT_LOAD_FIRST + 2.
        // Layouts beyond the last reserved id are left out of the menu.
        const UINT id = ID_LAYOUT_LOAD_FIRST + static_cast<UINT>(m_loadNames.size());
        if (id > ID_LAYOUT_LOAD_LAST)
            break;
        std::wstring text = layout.name;
        if (layout.locked)
            text += kLockedLayoutSuffix;
        else if (CVLayoutManager::IsSameLayoutName(layout.name, current))
            text += kAsLastSavedLayoutSuffix;
        // The set puts "System-Clean" and "System-Default" first, so the separator lands between
        // them and the rest. It is added only when another layout follows: no separator ends the
        // menu.
        if (previous != nullptr && CVLayoutManager::IsSameLayoutName(*previous, kDefaultLayoutName))
            subMenu->AppendMenu(MF_SEPARATOR);
        subMenu->AppendMenu(MF_STRING, id, text.c_str());
        // The bare name, without the mark in the menu text, since LoadLayout looks it up in the
        // cache.
        m_loadNames.push_back(layout.name);
        previous = &layout.name;
    }
}

std::wstring CVLayoutMenuCommands::GetLoadName(unsigned id) const
{
    if (id < ID_LAYOUT_LOAD_FIRST || id - ID_LAYOUT_LOAD_FIRST >= m_loadNames.size())
        return std::wstring();
    return m_loadNames[id - ID_LAYOUT_LOAD_FIRST];
}

bool CVLayoutMenuCommands::Load(CVLayoutManager& manager, unsigned id)
{
    const std::wstring name = GetLoadName(id);
    // An id outside the remembered list gives an empty name and ends in the same message as a
    // failed load.
    if (!name.empty() && manager.LoadLayout(name))
        return true;
    AfxMessageBox(kLayoutNotLoadedMessage, MB_OK);
    return false;
}

void CVLayoutMenuCommands::UpdateSave(CVLayoutManager& manager, CCmdUI* pCmdUI)
{
    const std::wstring name = manager.GetCurrentLayoutName();
    pCmdUI->Enable(name != kCleanLayoutName);
    pCmdUI->SetText((L"Save current layout '" + name + L"'").c_str());
}

void CVLayoutMenuCommands::UpdateSaveAs(CVLayoutManager& manager, CCmdUI* pCmdUI)
{
    pCmdUI->Enable(TRUE);
    pCmdUI->SetText((L"Save current layout '" + manager.GetCurrentLayoutName() + L"' as...").c_str());
}

void CVLayoutMenuCommands::UpdateLock(CVLayoutManager& manager, CCmdUI* pCmdUI)
{
    const std::wstring name = manager.GetCurrentLayoutName();
    pCmdUI->Enable(CVLayoutManager::CanToggleLayoutLock(name));
    const wchar_t* verb = manager.IsLayoutLocked(std::wstring()) ? L"Unlock" : L"Lock";
    pCmdUI->SetText((std::wstring(verb) + L" current layout '" + name + L"'").c_str());
}

bool CVLayoutMenuCommands::Save(CVLayoutManager& manager)
{
    const std::wstring name = manager.GetCurrentLayoutName();
    // Passing the present lock flag keeps it unchanged by the save.
    return manager.SaveLayoutAs(name, manager.IsLayoutLocked(std::wstring()), false);
}

void CVLayoutMenuCommands::ToggleLock(CVLayoutManager& manager)
{
    const std::wstring name = manager.GetCurrentLayoutName();
    if (!CVLayoutManager::CanToggleLayoutLock(name))
        return;
    if (manager.IsLayoutLocked(std::wstring())) {
        manager.SetLayoutLocked(name, false);
        return;
    }
    // Locking also stores the present window state, so the layout is frozen as it looks now;
    // unlocking above changes the flag alone.
    manager.SaveLayoutAs(name, true, false);
    manager.RefreshLayoutDisplay(std::wstring(), nullptr);
}

void CVLayoutMenuCommands::SaveAs(CVLayoutManager& manager)
{
    {
        // The inner scope destroys the dialog before the title and toolbar are refreshed, which
        // happens however it was closed.
        CVDlgSaveLayoutAs dialog(std::wstring(), nullptr);
        dialog.DoModal();
    }
    manager.RefreshLayoutDisplay(std::wstring(), nullptr);
}

void CVLayoutMenuCommands::Maintain()
{
    CVDlgMaintainLayouts dialog(nullptr);
    dialog.DoModal();
}

} // namespace kez::shell
