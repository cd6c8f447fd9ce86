#pragma once

#include "gui/controls/KezDragDrop.h"
#include "gui/controls/VPropSheetBase.h"
#include "gui/explore/search/SearchAddOnsSeam.h"
#include "gui/platform/ui/CheckButton.h"
#include "gui/platform/ui/ColorCtrl.h"
#include "gui/platform/ui/Static.h"
#include "gui/preferences/PageControls.h"

#include <cstdint>
#include <memory>
#include <set>
#include <string>

class CPropSheetDeploy;

// The page "Search criteria::Add-ons" of a search-based deploy-task sheet: the search in
// add-ons on or off and the add-on values to search for, kept as the add-on attribute text
// of the task's search entry.
class CPropPageDeploySearchAssignedAddOns : public CVPropPageBaseSpecial<CPropSheetDeploy>,
                                            public ClipboardUtility::CKezDropable
{
public:
    enum : UINT
    {
        IDD = 524,
        // The Data page's tree icon.
        kTabIcon = 454,
    };
    enum EControlId : UINT
    {
        IDC_GB_ADDONS = 3027,
        IDC_CB_USE_SEARCH_IN_ADDONS = 3028,
        IDC_ST_USE_SEARCH_IN_ADDONS = 3029,
        IDC_ST_NOT_AVAILABLE = 3030,
        IDC_ADDONS_CTRL = 4903,
    };
    // Notifications of the add-ons editor (WM_COMMAND codes from IDC_ADDONS_CTRL).
    enum : UINT
    {
        kNotifyHeightChanged = 0x87DA,
        kNotifyEntryChanged = 0x87DB,
        kNotifyNoEntryChanged = 0x87DC,
    };
    // Template stage filter: every template that is not a draft.
    static constexpr std::uint32_t kStageFilter = 9998;
    static constexpr COLORREF kChangedColor = 0x0083E9;
    static constexpr COLORREF kDefaultColor = 0xFF000000;
    // The notice where the editor would be: no editor installed, or nothing for it to show.
    static constexpr const wchar_t* kNotAvailableText = L"The add-on value editor is not available yet.";
    static constexpr const wchar_t* kNoTemplatesText = L"The server has no add-on templates to search in.";

    // The add-on search data.
    struct SData
    {
        SData() = default;
        // From a stored attribute text of the server's search entry.
        SData(const std::string& attribute, std::uint16_t serverId);

        // Empties the values and takes the attribute text; false for an empty text.
        bool GetAddonsFromAttribute(const std::string& attribute, std::uint16_t serverId);
        // The attribute text of the values, or the text as taken when there are none; false
        // when values could not be converted (the text is empty then).
        bool GetAttribute(std::string& attribute) const;
        bool HasCriteria() const { return !setAddons.empty() || !strAttribute.empty(); }

        // Same values: neither orders before the other.
        static bool SameAddons(const std::set<kez::search::SSearchAddOnValue>& a,
                               const std::set<kez::search::SSearchAddOnValue>& b);
        bool operator==(const SData& other) const;

        bool bIsToUseSearchInAddOns = false;
        // Values entered in the editor, one per template entry.
        std::set<kez::search::SSearchAddOnValue> setAddons;
        // The attribute text as taken; used while no values were entered.
        std::string strAttribute;
    };

    explicit CPropPageDeploySearchAssignedAddOns(CPropSheetDeploy* pSheet);
    ~CPropPageDeploySearchAssignedAddOns() override;

    // Takes the data as original and current; before the window exists.
    void SetData(const SData& data);
    const SData& GetOriginalData() const { return m_dataOriginal; }
    const SData& GetData() const { return m_dataCurrent; }
    // The check box while it exists, else the current data's flag.
    bool IsToUseSearchInAddOns() const;
    // The attribute text of the task's search entry; empty when conversion fails.
    void GetAttributeFromAddons(std::string& attribute);
    // Never refuses.
    bool Validate() override;

    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;

    void OnBnClickedCbUseSearchInAddOns();
    // The editor's notifications.
    void OnAddOnsCtrlHeightChanged();
    void OnAddOnsCtrlEntryChanged();
    void OnAddOnsCtrlNoEntryChanged();

    kez::search::ISearchAddOnsCtrl* GetAddOnsCtrl() const { return m_pAddOnsCtrl.get(); }
    // The editor shows no entries: the notice says it is not available.
    bool IsEditorAvailable() const;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

    DECLARE_MESSAGE_MAP()

private:
    bool IsExistingTask() const;
    void CollectEnteredAddons();
    void EnableEditor(bool bEnable);

    SData m_dataOriginal;
    SData m_dataCurrent;
    kez::preferences::CGroupBox m_gbAddOns;
    CCheckButton m_cbUseSearchInAddOns;
    CColorCtrl<CStatic> m_stUseSearchInAddOns;
    CStatic m_stNotAvailable;
    std::unique_ptr<kez::search::ISearchAddOnsCtrl> m_pAddOnsCtrl;
    bool m_bFirstActivation = true;
};
