#pragma once

#include "gui/explore/toolbars/ExploreToolBarsBase.h"
#include "gui/shell/frame/ExploreLayoutToolBar.h"

#include <string>
#include <vector>

class CFMFCToolBarComboBoxButton;

// The explore frame's layout toolbar (resource 624): the label "Layout:", the combo of
// layouts (33423) and the text buttons "Save" (33424) and "Save as..." (33425). The combo
// lists "System-Clean", "System-Default" and the others alphabetically, a locked layout
// with " (locked)" and the current unlocked one with " (as last saved)"; each entry's item
// data is its index in the toolbar's list of bare names. It loads the chosen layout.
class CVExploreToolBarLayout : public CVExploreToolBarsBase, public kez::shell::IExploreLayoutToolBar
{
    DECLARE_SERIAL(CVExploreToolBarLayout)

public:
    static constexpr wchar_t kLockedSuffix[] = L" (locked)";
    static constexpr wchar_t kAsLastSavedSuffix[] = L" (as last saved)";

    CVExploreToolBarLayout() = default;

    // The label, the combo and the two text buttons; then the layouts.
    void OnReset() override;

    // Rebuilds the list; the entry selected before stays selected when its layout is still
    // there, else the current layout's, else the first.
    void FillLayouts();
    // Loads the chosen layout unless it is the current one.
    void LoadSelectedLayout();
    // Saves the current layout with its lock flag.
    void SaveCurrentLayout();
    // Asks for a new name and saves the current layout under it.
    void SaveCurrentLayoutAs();
    void SelectLayout(const std::wstring& name) override;

    // The bare name of the entry (-1: the selected one); empty without one.
    std::wstring GetLayoutNameOfEntry(int index = -1) const;
    CFMFCToolBarComboBoxButton* GetLayoutComboButton() const;

protected:
    void OnDropDownLayouts();
    void OnSelChangeLayout();
    void OnUpdateEnabled(CCmdUI* pCmdUI);
    void OnUpdateSaveLayout(CCmdUI* pCmdUI);

    DECLARE_MESSAGE_MAP()

private:
    // The first entry of the layout (without regard to case); -1 when none.
    int FindEntry(const std::wstring& name) const;

    std::vector<std::wstring> m_layoutNames;
};
