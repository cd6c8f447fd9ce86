/*
 * Keeps an object-type filter and two toggle states for an explore list in step with the toolbar's
 * buttons. OnReset puts the label and an empty combo into the toolbar. FillObjectTypes then loads
 * the combo through the derived class's FillTypes and settles the current type, and
 * OnSelChangeObjectType takes over the user's choice. Both store the old type before the new one
 * and call OnObjectTypeChanged last, so the handler finds the members already updated.
 */
#include "gui/explore/toolbars/ToolBarObjectTypesAndViewType.h"

#include "gui/controls/VMFCToolbarLabel.h"
#include "gui/platform/ui/CmdUI.h"
#include "gui/shell/frame/ExplorePanes.h"

#include <cwchar>

IMPLEMENT_SERIAL(CVToolBarComboBoxButtonObjectTypes, "CVToolBarComboBoxButtonObjectTypes", CFMFCToolBarComboBoxButton,
                 1)
IMPLEMENT_DYNAMIC(CVToolBarObjectTypesAndViewType, "CVToolBarObjectTypesAndViewType", CVExploreToolBarsBase)

int CVToolBarComboBoxButtonObjectTypes::Compare(LPCWSTR lpszItem1, LPCWSTR lpszItem2)
{
    // Just the second text is tested: L"Audio" against L"ALL" gives 1 and so ranks behind it,
    // without asking the base class.
    if (lpszItem2 && std::wcscmp(lpszItem2, kAllText) == 0)
        return 1;
    return CFMFCToolBarComboBoxButton::Compare(lpszItem1, lpszItem2);
}

void CVToolBarObjectTypesAndViewType::OnReset()
{
    ReplaceButton(ID_EXPLORE_OBJECT_TYPE_LABEL, CVMFCToolbarLabel(ID_EXPLORE_OBJECT_TYPE_LABEL, L"Type:"));
    ReplaceButton(ID_EXPLORE_OBJECT_TYPE,
                  CVToolBarComboBoxButtonObjectTypes(ID_EXPLORE_OBJECT_TYPE, -1, CBS_DROPDOWNLIST, 0));
    for (const auto& [id, checked] : {std::pair{ID_EXPLORE_PROJECTS_AND_FOLDERS, m_bShowProjectsAndFolders},
                                      std::pair{ID_EXPLORE_VIEW_TYPE, m_bIconView}}) {
        // A button that is not on the toolbar gives a negative index and is skipped.
        const int index = CommandToIndex(id);
        if (index >= 0)
            SetButtonStyle(index, TBBS_CHECKBOX | (checked ? TBBS_CHECKED : 0));
    }
}

CVToolBarComboBoxButtonObjectTypes* CVToolBarObjectTypesAndViewType::GetObjectTypeComboButton() const
{
    return kez::explore::FindToolBarButton<CVToolBarComboBoxButtonObjectTypes>(this, ID_EXPLORE_OBJECT_TYPE);
}

void CVToolBarObjectTypesAndViewType::FillObjectTypes()
{
    constexpr std::uint16_t all = CVToolBarComboBoxButtonObjectTypes::kAllTypes;
    CVToolBarComboBoxButtonObjectTypes* combo = GetObjectTypeComboButton();
    if (!combo) {
        m_nPreviousObjectType = m_nObjectType;
        m_nObjectType = all;
        return;
    }
    combo->RemoveAllItems();
    if (CanShowAll())
        combo->AddItem(CVToolBarComboBoxButtonObjectTypes::kAllText, all);
    if (!FillTypes(*combo)) {
        combo->RemoveAllItems();
        combo->SelectItem(-1, TRUE);
        m_bObjectTypeChoice = false;
        return;
    }
    // The chosen type is looked up by item data, since its position can differ after each refill.
    int found = -1;
    for (int i = 0; i < static_cast<int>(combo->GetCount()); ++i) {
        if (combo->GetItemData(i) == m_nObjectType) {
            found = i;
            break;
        }
    }
    if (found >= 0) {
        combo->SelectItem(found, TRUE);
    } else {
        // With type 7 chosen but no longer offered, previous becomes 7, the type becomes 4 and the
        // handler gets (4, 7). If the type was 4 already, nothing is reported.
        const std::uint16_t previous = m_nObjectType;
        m_nPreviousObjectType = previous;
        m_nObjectType = all;
        combo->SelectItem(0, TRUE);
        if (previous != all)
            OnObjectTypeChanged(all, previous);
    }
    m_bObjectTypeChoice = combo->GetCount() >= 2;
}

void CVToolBarObjectTypesAndViewType::OnSelChangeObjectType()
{
    CVToolBarComboBoxButtonObjectTypes* combo = GetObjectTypeComboButton();
    if (!combo)
        return;
    const int selected = static_cast<int>(combo->GetCurSel());
    if (selected < 0 || selected >= static_cast<int>(combo->GetCount()))
        return;
    const DWORD_PTR data = combo->GetItemData(selected);
    // Larger item data would be cut by the cast below: 0x10004 would pass for type 4.
    if (data > 0xFFFF)
        return;
    const auto type = static_cast<std::uint16_t>(data);
    if (type == m_nObjectType)
        return;
    const std::uint16_t previous = m_nObjectType;
    m_nPreviousObjectType = previous;
    m_nObjectType = type;
    OnObjectTypeChanged(type, previous);
}

bool CVToolBarObjectTypesAndViewType::Toggle(UINT id, bool& state)
{
    const int index = CommandToIndex(id);
    if (index < 0)
        return state;
    // The button's own style is the source: XOR flips its check bit and the state is then read
    // back from it, so both agree afterwards.
    const UINT style = GetButtonStyle(index) ^ TBBS_CHECKED;
    SetButtonStyle(index, style);
    InvalidateButton(index);
    state = (style & TBBS_CHECKED) != 0;
    return state;
}

bool CVToolBarObjectTypesAndViewType::ToggleShowProjectsAndFolders()
{
    return Toggle(ID_EXPLORE_PROJECTS_AND_FOLDERS, m_bShowProjectsAndFolders);
}

bool CVToolBarObjectTypesAndViewType::ToggleViewType()
{
    return Toggle(ID_EXPLORE_VIEW_TYPE, m_bIconView);
}
