/*
 * Connects the layout menu items to the layout manager, which is fetched anew for each command and
 * update. While there is no manager, the load, save and lock commands do nothing and their items
 * are greyed. The list of layouts to load is rebuilt on two paths, when its pop-up is about to
 * open and when its menu item is updated, and both end in the same call on m_layoutMenu.
 */
#include "gui/platform/ui/CmdUI.h"
#include "gui/platform/ui/Menu.h"
#include "gui/shell/frame/MainFrame.h"
#include "gui/shell/layouts/LayoutManager.h"

#include <string>

using kez::shell::CVLayoutManager;
using kez::shell::CVLayoutMenuCommands;

namespace {

constexpr wchar_t kLoadLayoutPopupTitle[] = L"&Load layout";

// The "&Load layout" pop-up inside the menu, searched through its pop-ups.
CMenu* FindLoadLayoutMenu(CMenu* menu, int depth)
{
    // The menu bar counts as depth 0, so menus down to depth 4 are searched and anything nested
    // deeper is ignored.
    if (menu == nullptr || depth > 4)
        return nullptr;
    const int count = menu->GetMenuItemCount();
    for (int position = 0; position < count; ++position) {
        CMenu* sub = menu->GetSubMenu(position);
        if (sub == nullptr)
            continue;
        std::wstring title;
        // Read by position, since a pop-up item has no command id to ask for. The title is
        // compared whole, with its ampersand, so the constant has to change together with the
        // menu's text.
        menu->GetMenuString(static_cast<UINT>(position), title, MF_BYPOSITION);
        if (title == kLoadLayoutPopupTitle)
            return sub;
        if (CMenu* found = FindLoadLayoutMenu(sub, depth + 1))
            return found;
    }
    return nullptr;
}

} // namespace

// True means that the handle is the load pop-up, even when no manager was there to fill it;
// OnInitMenuPopup then stops looking at the Server menu.
bool CMainFrame::RebuildLayoutLoadList(HMENU menu)
{
    CVLayoutManager* manager = kez::shell::GetLayoutManager();
    CMenu* load = menu != nullptr ? FindLoadLayoutMenu(GetMenu(), 0) : nullptr;
    // The search starts from the frame's own menu bar, so a pop-up of some other menu fails this
    // comparison and is left alone.
    if (load == nullptr || load->GetSafeHmenu() != menu)
        return false;
    if (manager != nullptr)
        m_layoutMenu.RebuildLoadList(*manager, load);
    return true;
}

void CMainFrame::OnLoadLayout(UINT nID)
{
    if (CVLayoutManager* manager = kez::shell::GetLayoutManager())
        m_layoutMenu.Load(*manager, nID);
}

void CMainFrame::OnUpdateLoadLayout(CCmdUI* pCmdUI)
{
    CVLayoutManager* manager = kez::shell::GetLayoutManager();
    pCmdUI->Enable(manager != nullptr);
    if (manager != nullptr && pCmdUI->m_pSubMenu != nullptr)
        m_layoutMenu.RebuildLoadList(*manager, pCmdUI->m_pSubMenu);
}

void CMainFrame::OnSaveLayout()
{
    if (CVLayoutManager* manager = kez::shell::GetLayoutManager())
        CVLayoutMenuCommands::Save(*manager);
}

void CMainFrame::OnUpdateSaveLayout(CCmdUI* pCmdUI)
{
    if (CVLayoutManager* manager = kez::shell::GetLayoutManager())
        CVLayoutMenuCommands::UpdateSave(*manager, pCmdUI);
    else
        pCmdUI->Enable(FALSE);
}

void CMainFrame::OnSaveLayoutAs()
{
    if (CVLayoutManager* manager = kez::shell::GetLayoutManager())
        CVLayoutMenuCommands::SaveAs(*manager);
}

void CMainFrame::OnUpdateSaveLayoutAs(CCmdUI* pCmdUI)
{
    if (CVLayoutManager* manager = kez::shell::GetLayoutManager())
        CVLayoutMenuCommands::UpdateSaveAs(*manager, pCmdUI);
    else
        pCmdUI->Enable(FALSE);
}

void CMainFrame::OnToggleLayoutLock()
{
    if (CVLayoutManager* manager = kez::shell::GetLayoutManager())
        CVLayoutMenuCommands::ToggleLock(*manager);
}

void CMainFrame::OnUpdateToggleLayoutLock(CCmdUI* pCmdUI)
{
    if (CVLayoutManager* manager = kez::shell::GetLayoutManager())
        CVLayoutMenuCommands::UpdateLock(*manager, pCmdUI);
    else
        pCmdUI->Enable(FALSE);
}

void CMainFrame::OnMaintainLayouts()
{
    // Takes no manager, so unlike its neighbours this command runs without one.
    CVLayoutMenuCommands::Maintain();
}
