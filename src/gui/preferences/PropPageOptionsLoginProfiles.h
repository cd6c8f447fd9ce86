#pragma once

// The preferences page "General::Login::Login profiles": creates, renames and deletes
// login profiles and ticks the auto-login servers and deploy agents of each. Every edit
// goes into a working copy of the stored profiles; Apply stores it and, when the
// profile in use was changed or renamed, tells the user and the running session.

#include "base/options/OptionsLoginProfiles.h"
#include "gui/controls/SpecialComboBox.h"
#include "gui/controls/VListCtrl.h"
#include "gui/platform/ui/Button.h"
#include "gui/platform/ui/ColorCtrl.h"
#include "gui/platform/ui/Static.h"
#include "gui/preferences/PageControls.h"
#include "gui/preferences/PropPageOptionsBase.h"

#include <string>
#include <vector>

class CPropPageOptionsLoginProfiles : public CPropPageOptionsBase
{
public:
    static constexpr UINT IDD = 873;
    static constexpr UINT IDI_TREE = 454;

    static constexpr int IDC_GB_PROFILES = 3555;
    static constexpr int IDC_CB_PROFILE = 3556;
    static constexpr int IDC_PB_NEW = 3557;
    static constexpr int IDC_PB_DELETE = 3558;
    static constexpr int IDC_ST_SERVERS_CAPTION = 3559;
    static constexpr int IDC_LC_SERVERS = 3560;
    static constexpr int IDC_ST_SERVERS_COUNT = 3561;
    static constexpr int IDC_ST_AGENTS_CAPTION = 3562;
    static constexpr int IDC_LC_AGENTS = 3563;
    static constexpr int IDC_ST_AGENTS_COUNT = 3564;
    static constexpr int IDC_PB_REVERT = 3565;

    // The lists' checked-count notification: the list-view range's first code minus 97.
    static constexpr UINT kNotifyCheckedCountChanged = 0u - 197;

    static constexpr COLORREF kInvalidNameColor = RGB(233, 131, 0);
    static constexpr COLORREF kNoneCheckedColor = RGB(255, 0, 0);

    CPropPageOptionsLoginProfiles();
    ~CPropPageOptionsLoginProfiles() override;

    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;
    BOOL OnApply() override;
    // Refuses a name typed into the profile combo that could not be taken (empty, or
    // another profile's), so that Apply never stores the old name silently.
    bool OnValidate() override;

    // The working copy; filled from the stored profiles the first time.
    COptionsLoginProfiles& GetWorkingOptions();
    COptionsLoginProfiles* GetWorkingLoginProfiles() override { return &GetWorkingOptions(); }
    void OnAutoLoginServersChanged() override { m_bServersChanged = true; }
    // Also empties a shown agent list: its rows are about to go.
    void OnDeployAgentsChanged() override;
    bool IsLoaded() const { return m_bLoaded; }

    // Set by the sheet when another page changed the auto-login servers or the deploy
    // agents; the next activation refills that list.
    void SetServersChanged(bool changed) { m_bServersChanged = changed; }
    bool GetServersChanged() const { return m_bServersChanged; }
    void SetDeployAgentsChanged(bool changed) { m_bDeployAgentsChanged = changed; }
    bool GetDeployAgentsChanged() const { return m_bDeployAgentsChanged; }
    // The agent list shows the sheet's rows without owning them; it is emptied when the
    // sheet is about to rebuild them.
    CVListCtrl& GetDeployAgentList() { return m_lcDeployAgents; }
    CVListCtrl& GetServerList() { return m_lcServers; }
    CSpecialStringComboBox& GetProfileCombo() { return m_cbProfile; }

    // The profile whose servers and agents the lists show; empty when none.
    const std::wstring& GetDisplayedProfile() const { return m_strDisplayedProfile; }

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

    void OnBnClickedNew();
    void OnBnClickedDelete();
    void OnBnClickedRevert();
    void OnCbnEditchangeProfile();
    void OnCbnSelchangeProfile();
    void OnCheckedCountChangedServers(UINT_PTR row);
    void OnCheckedCountChangedDeployAgents(UINT_PTR row);

    DECLARE_MESSAGE_MAP()

private:
    void CreateControls();
    void DefineListColumns();

    // keepWorking leaves the working copy as it is and shows its profiles.
    void ReloadProfiles(bool refill, int index, bool keepWorking = false);
    void OnProfileSelected(int index, bool refill);
    void FillServerList(bool refill);
    void FillDeployAgentList(bool refill);
    void CheckServersOfProfile(const COptionsLoginProfiles::CNameSet& servers);
    void CheckDeployAgentsOfProfile(const COptionsLoginProfiles::CNameSet& agents);
    void UpdateServerCaption();
    void UpdateServerCount();
    void UpdateDeployAgentCaption();
    void UpdateDeployAgentCount();
    void UpdateCaptionsAndCounts();
    void EnableProfileControls(bool enable);
    void SetModifiedAndRevert(bool modified);
    bool DiffersFromStored() const;

    // The combo item's text; empty for an index that does not exist.
    std::wstring ItemText(int index) const;
    // The loaded name kept as the item's data; false for a profile created since.
    bool LoadedNameOf(int index, std::wstring& name) const;
    // Empties the combo and forgets the loaded names.
    void ResetProfileCombo();
    void UpdateCount(CColorCtrl<CStatic>& label, const CVListCtrl& list, const wchar_t* noun);
    void UpdateCaption(CColorCtrl<CStatic>& label, const wchar_t* text);
    // The sheet's rows, loaded by the sheet; false when the page is not in the
    // preferences sheet.
    bool CopySheetServers(std::vector<CRowServerCheckable*>& rows);
    bool GetSheetDeployAgentRows(CVListCtrl::Rows& rows);

    COptionsLoginProfiles m_Options;
    COptionsLoginProfiles m_OptionsLoaded;
    bool m_bLoaded = false;
    std::wstring m_strDisplayedProfile;
    bool m_bServersChanged = false;
    bool m_bDeployAgentsChanged = false;
    bool m_bActivated = false;
    // Item data of a combo item: 1 + the index of its loaded name here; 0 for none.
    std::vector<std::wstring> m_vecLoadedNames;

    kez::preferences::CGroupBox m_gbProfiles;
    CSpecialStringComboBox m_cbProfile;
    CButton m_pbNew;
    CButton m_pbDelete;
    CColorCtrl<CStatic> m_stServersCaption;
    CVListCtrl m_lcServers;
    CColorCtrl<CStatic> m_stServersCount;
    CColorCtrl<CStatic> m_stDeployAgentsCaption;
    CVListCtrl m_lcDeployAgents;
    CColorCtrl<CStatic> m_stDeployAgentsCount;
    CButton m_pbRevert;
};
