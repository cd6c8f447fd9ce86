#pragma once

// The "Properties" pane of the add-ons window: the selected template's properties above the
// selected entry's, each half under a check box that carries its caption and folds its list.
// The lists never scroll themselves: each is exactly as high as its rows and the pane
// scrolls as a whole. Display only; the template tree decides what is shown.

#include "gui/controls/VListCtrl.h"
#include "gui/platform/ui/CheckButton.h"
#include "gui/platform/ui/FormView.h"

#include <cstdint>
#include <string>

class CVAddOnsProperties;
class CVAddOnsPropertiesField;
template <class T> class CProperties;

class CVAddOnsViewProperties : public CFormView
{
public:
    static constexpr UINT kTemplateId = 668;
    static constexpr int kTemplateWidth = 108;
    static constexpr int kTemplateHeight = 230;

    enum EControlId : UINT
    {
        kIdCbShowAddOnsProperties = 2848,
        kIdCbShowAddOnsPropertiesField = 2849,
        kIdLcAddOnsProperties = 2850,
        kIdLcAddOnsPropertiesField = 2851,
    };

    static constexpr const wchar_t* kNoAddOnProperties = L"No add-on properties to display!";
    static constexpr const wchar_t* kNoFieldProperties = L"No field properties to display!";

    CVAddOnsViewProperties();
    ~CVAddOnsViewProperties() override;

    void OnInitialUpdate() override;

    // Replaces the template half (unless keepTemplate) and the entry half (unless keepEntry);
    // a null list leaves its half empty with its "nothing to display" caption and box disabled.
    void Update(const CVAddOnsProperties* templateProperties, const CVAddOnsPropertiesField* entryProperties,
                const bool* keepEntry, const bool* keepTemplate);

    void OnBnClickedCbShowAddOnsProperties();
    void OnBnClickedCbShowAddOnsPropertiesField();

    // Lays out the template list and everything below it, or only the entry list; -1 takes
    // the template list's height from its window.
    void SizeAllBelowCbShowAddOnsProperties();
    void SizeAllBelowCbShowAddOnsPropertiesField(int templateListHeight);

    CCheckButton& GetTemplateBox() { return m_cbShowAddOnsProperties; }
    CCheckButton& GetEntryBox() { return m_cbShowAddOnsPropertiesField; }
    CVListCtrl& GetTemplateList() { return m_lcAddOnsProperties; }
    CVListCtrl& GetEntryList() { return m_lcAddOnsPropertiesField; }
    std::uint32_t GetRowHeight() const { return m_rowHeight; }
    int GetTopOffset() const { return m_topOffset; }

protected:
    int OnCreate(LPCREATESTRUCT lpCreateStruct);
    void OnSize(UINT nType, int cx, int cy);

    DECLARE_MESSAGE_MAP()

private:
    bool CreateControls();
    void DefineColumns(CVListCtrl& list);
    template <class T> void FillList(CVListCtrl& list, const CProperties<T>& properties);
    void MeasureRowHeight(CVListCtrl& list, CCheckButton& box);
    int ClientWidth() const;

    std::uint32_t m_rowHeight = 0;
    int m_topOffset = 0;
    CCheckButton m_cbShowAddOnsProperties;
    CVListCtrl m_lcAddOnsProperties;
    CCheckButton m_cbShowAddOnsPropertiesField;
    CVListCtrl m_lcAddOnsPropertiesField;
};
