/*
 * Shows the layout manager's layouts in a combo, loads the one chosen and saves the current one
 * under its own or another name. The texts shown may carry a suffix, so each item's data is an
 * index into m_layoutNames, which holds the plain names. FillLayouts rebuilds the combo and that
 * vector together, and GetLayoutNameOfEntry leads from an entry back to its name. The list is
 * refilled whenever it drops down; without a manager it ends up empty and nothing is loaded or
 * saved.
 */
#include "gui/explore/toolbars/ExploreToolBarLayout.h"

#include "base/platform/win/MessageBox.h"
#include "gui/controls/FMFCToolBarComboBoxButton.h"
#include "gui/controls/VMFCToolbarLabel.h"
#include "gui/platform/ui/CmdUI.h"
#include "gui/shell/frame/ExplorePanes.h"
#include "gui/shell/layouts/DlgSaveLayoutAs.h"
#include "gui/shell/layouts/LayoutManager.h"

IMPLEMENT_SERIAL(CVExploreToolBarLayout, "CVExploreToolBarLayout", CVExploreToolBarsBase, 1)

namespace {

using kez::shell::CVLayoutManager;

// A button that shows its text and no picture.
void ReplaceByTextButton(CMFCToolBar& toolBar, UINT id, const wchar_t* text)
{
    CMFCToolBarButton button(id, -1, text);
    button.m_bText = TRUE;
    button.m_bImage = FALSE;
    // The toolbar stores a copy, so the local button may end with this function.
    toolBar.ReplaceButton(id, button);
}

} // namespace

BEGIN_MESSAGE_MAP(CVExploreToolBarLayout, CVExploreToolBarsBase)
ON_CONTROL(CBN_DROPDOWN, ID_EXPLORE_LAYOUT, &CVExploreToolBarLayout::OnDropDownLayouts)
ON_CONTROL(CBN_SELCHANGE, ID_EXPLORE_LAYOUT, &CVExploreToolBarLayout::OnSelChangeLayout)
ON_COMMAND(ID_EXPLORE_SAVE_LAYOUT, &CVExploreToolBarLayout::SaveCurrentLayout)
ON_COMMAND(ID_EXPLORE_SAVE_LAYOUT_AS, &CVExploreToolBarLayout::SaveCurrentLayoutAs)
ON_UPDATE_COMMAND_UI(ID_EXPLORE_LAYOUT_LABEL, &CVExploreToolBarLayout::OnUpdateEnabled)
ON_UPDATE_COMMAND_UI(ID_EXPLORE_LAYOUT, &CVExploreToolBarLayout::OnUpdateEnabled)
ON_UPDATE_COMMAND_UI(ID_EXPLORE_SAVE_LAYOUT, &CVExploreToolBarLayout::OnUpdateSaveLayout)
ON_UPDATE_COMMAND_UI(ID_EXPLORE_SAVE_LAYOUT_AS, &CVExploreToolBarLayout::OnUpdateEnabled)
END_MESSAGE_MAP()

void CVExploreToolBarLayout::OnReset()
{
    ReplaceButton(ID_EXPLORE_LAYOUT_LABEL, CVMFCToolbarLabel(ID_EXPLORE_LAYOUT_LABEL, L"Layout:"));
    ReplaceButton(ID_EXPLORE_LAYOUT, CFMFCToolBarComboBoxButton(ID_EXPLORE_LAYOUT, -1, CBS_DROPDOWNLIST, 0));
    ReplaceByTextButton(*this, ID_EXPLORE_SAVE_LAYOUT, L"Save");
    ReplaceByTextButton(*this, ID_EXPLORE_SAVE_LAYOUT_AS, L"Save as...");
    // Has to come last, since it looks up the combo button inserted above.
    FillLayouts();
}

CFMFCToolBarComboBoxButton* CVExploreToolBarLayout::GetLayoutComboButton() const
{
    return kez::explore::FindToolBarButton<CFMFCToolBarComboBoxButton>(this, ID_EXPLORE_LAYOUT);
}

std::wstring CVExploreToolBarLayout::GetLayoutNameOfEntry(int index) const
{
    CFMFCToolBarComboBoxButton* combo = GetLayoutComboButton();
    if (!combo)
        return {};
    // An index of -1 asks for the selected entry. If nothing is selected the index stays -1 and
    // the range check below answers with an empty name.
    if (index == -1)
        index = static_cast<int>(combo->GetCurSel());
    if (index < 0 || index >= static_cast<int>(combo->GetCount()))
        return {};
    const DWORD_PTR data = combo->GetItemData(index);
    // With three names the valid data are 0 to 2; anything larger gives an empty name instead of
    // reading past the vector.
    return data < m_layoutNames.size() ? m_layoutNames[data] : std::wstring();
}

void CVExploreToolBarLayout::FillLayouts()
{
    CFMFCToolBarComboBoxButton* combo = GetLayoutComboButton();
    if (!combo)
        return;
    // Must be read before the combo and the names are emptied, as both are needed to find it.
    const std::wstring remembered = GetLayoutNameOfEntry(-1);
    combo->RemoveAllItems();
    m_layoutNames.clear();
    CVLayoutManager* manager = kez::shell::GetLayoutManager();
    // By now the old entries are gone, so a missing manager leaves an empty combo and not outdated
    // names.
    if (!manager)
        return;
    CVLayoutManager::LayoutSet layouts;
    manager->GetLayouts(layouts, /*includeDefault=*/true, /*includeClean=*/true, /*includeCurrent=*/true);
    const std::wstring current = manager->GetCurrentLayoutName();
    for (const CVLayoutManager::SLayout& layout : layouts) {
        std::wstring text = layout.name;
        // The lock takes precedence: a layout that is both locked and current gets the locked
        // suffix only.
        if (layout.locked)
            text += kLockedSuffix;
        else if (CVLayoutManager::IsSameLayoutName(layout.name, current))
            text += kAsLastSavedSuffix;
        // The plain name is stored first, so the item's data is the new last index: 0 for the
        // first layout, 2 for the third.
        m_layoutNames.push_back(layout.name);
        combo->AddItem(text.c_str(), m_layoutNames.size() - 1);
    }
    if (combo->GetCount() == 0)
        return;
    // The selection is told as a choice, so without the remembered layout the current one
    // is selected: choosing it loads nothing.
    int selected = FindEntry(remembered);
    if (selected < 0)
        selected = FindEntry(current);
    combo->SelectItem(selected < 0 ? 0 : selected, TRUE);
}

void CVExploreToolBarLayout::SelectLayout(const std::wstring& name)
{
    CFMFCToolBarComboBoxButton* combo = GetLayoutComboButton();
    if (!combo)
        return;
    // Refilled first so that a layout added since the last fill can be found.
    FillLayouts();
    const int index = FindEntry(name);
    // For an unknown name the combo keeps the selection FillLayouts has just made.
    if (index < 0)
        return;
    combo->SelectItem(index, TRUE);
    combo->NotifyCommand(CBN_SELENDOK);
}

int CVExploreToolBarLayout::FindEntry(const std::wstring& name) const
{
    CFMFCToolBarComboBoxButton* combo = GetLayoutComboButton();
    // An empty name never matches. FillLayouts relies on this when nothing was selected before: it
    // gets -1 and goes on to the current layout.
    if (!combo || name.empty())
        return -1;
    for (int i = 0; i < static_cast<int>(combo->GetCount()); ++i) {
        // Compares the stored names and not the shown texts, so an entry with a suffix is still
        // found.
        if (CVLayoutManager::IsSameLayoutName(GetLayoutNameOfEntry(i), name))
            return i;
    }
    return -1;
}

void CVExploreToolBarLayout::LoadSelectedLayout()
{
    const std::wstring name = GetLayoutNameOfEntry(-1);
    CVLayoutManager* manager = kez::shell::GetLayoutManager();
    if (name.empty() || !manager)
        return;
    // Choosing the layout already in use does not load its saved state again.
    if (name == manager->GetCurrentLayoutName())
        return;
    if (!manager->LoadLayout(name))
        AfxMessageBox(kez::shell::kLayoutNotLoadedMessage, MB_OK);
}

void CVExploreToolBarLayout::SaveCurrentLayout()
{
    CVLayoutManager* manager = kez::shell::GetLayoutManager();
    if (!manager)
        return;
    const std::wstring name = manager->GetCurrentLayoutName();
    // The layout's present lock state is read and handed back, so saving under the same name asks
    // for no change of it.
    manager->SaveLayoutAs(name, manager->IsLayoutLocked(name), false);
}

void CVExploreToolBarLayout::SaveCurrentLayoutAs()
{
    CVLayoutManager* manager = kez::shell::GetLayoutManager();
    if (!manager)
        return;
    CVDlgSaveLayoutAs dialog(std::wstring(), nullptr);
    // After a cancel the layout display is left as it was.
    if (dialog.DoModal() == IDOK)
        manager->RefreshLayoutDisplay(std::wstring(), nullptr);
}

void CVExploreToolBarLayout::OnDropDownLayouts()
{
    FillLayouts();
}

void CVExploreToolBarLayout::OnSelChangeLayout()
{
    LoadSelectedLayout();
}

void CVExploreToolBarLayout::OnUpdateEnabled(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(TRUE);
}

void CVExploreToolBarLayout::OnUpdateSaveLayout(CCmdUI* pCmdUI)
{
    // The name has a second source for when there is no manager, so the button's state can still
    // be decided. Save is greyed only while the current name equals kCleanLayoutName; Save as
    // stays enabled even then.
    CVLayoutManager* manager = kez::shell::GetLayoutManager();
    const std::wstring current =
        manager ? manager->GetCurrentLayoutName() : kez::shell::GetLayoutManagerAccess().GetCurrentLayoutName();
    pCmdUI->Enable(current != kez::shell::kCleanLayoutName ? TRUE : FALSE);
}
