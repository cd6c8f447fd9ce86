#pragma once

#include "gui/controls/FMFCToolBarComboBoxButton.h"
#include "gui/explore/toolbars/ExploreToolBarsBase.h"

#include <cstdint>

// The object-type combo of a toolbar: each entry's item data is an object type id, the entry
// "ALL" carries 4 and stays first whatever the type names.
class CVToolBarComboBoxButtonObjectTypes : public CFMFCToolBarComboBoxButton
{
    DECLARE_SERIAL(CVToolBarComboBoxButtonObjectTypes)

public:
    static constexpr std::uint16_t kAllTypes = 4;
    static constexpr wchar_t kAllText[] = L"ALL";

    CVToolBarComboBoxButtonObjectTypes() = default;
    CVToolBarComboBoxButtonObjectTypes(UINT uiID, int iImage, DWORD dwStyle = CBS_DROPDOWNLIST, int iWidth = 0)
        : CFMFCToolBarComboBoxButton(uiID, iImage, dwStyle, iWidth)
    {
    }

    // A new text counts as greater than "ALL"; otherwise the base order.
    int Compare(LPCWSTR lpszItem1, LPCWSTR lpszItem2) override;
};

// A toolbar with an object-type filter (label 33418, combo 33419) and two toggles: projects
// and folders shown beside the files (33420) and icons rather than details (33421). It
// keeps the state that the list reads when it loads.
class CVToolBarObjectTypesAndViewType : public CVExploreToolBarsBase
{
    DECLARE_DYNAMIC(CVToolBarObjectTypesAndViewType)

public:
    CVToolBarObjectTypesAndViewType() = default;

    // The label and an empty combo; the toggles checked by the state.
    void OnReset() override;

    // Whether the combo offers "ALL".
    virtual bool CanShowAll() { return true; }
    // Adds the object types to the combo; false when there is nothing to offer.
    virtual bool FillTypes(CVToolBarComboBoxButtonObjectTypes& comboButton) = 0;
    // m_nObjectType changed from oldType to newType.
    virtual void OnObjectTypeChanged(std::uint16_t newType, std::uint16_t oldType) = 0;

    // Fills the combo anew and keeps the chosen type when it is still offered; otherwise
    // falls back to 4 ("ALL") and tells OnObjectTypeChanged. Without the combo the type
    // becomes 4 untold.
    void FillObjectTypes();
    // The user's choice in the combo: a new type is kept and told.
    void OnSelChangeObjectType();
    // Flip the toggle and its state; answer the new state.
    bool ToggleShowProjectsAndFolders();
    bool ToggleViewType();

    // The object type the list shows; 4 for all.
    std::uint16_t GetObjectType() const { return m_nObjectType; }
    std::uint16_t GetPreviousObjectType() const { return m_nPreviousObjectType; }
    bool IsShowProjectsAndFolders() const { return m_bShowProjectsAndFolders; }
    bool IsIconView() const { return m_bIconView; }
    // The combo offers at least two entries; the label and the combo are enabled only then.
    bool HasObjectTypeChoice() const { return m_bObjectTypeChoice; }

    CVToolBarComboBoxButtonObjectTypes* GetObjectTypeComboButton() const;

protected:
    std::uint16_t m_nObjectType = CVToolBarComboBoxButtonObjectTypes::kAllTypes;
    std::uint16_t m_nPreviousObjectType = CVToolBarComboBoxButtonObjectTypes::kAllTypes;
    bool m_bShowProjectsAndFolders = true;
    bool m_bIconView = false;
    bool m_bObjectTypeChoice = false;

private:
    bool Toggle(UINT id, bool& state);
};
