#pragma once

#include "base/platform/dbcommon/CRC64.h"
#include "base/serverdata/VQZServerDataUsersUpdateReceivers.h"
#include "gui/controls/VListCtrl.h"
#include "gui/platform/ui/Button.h"
#include "gui/platform/ui/ImageList.h"
#include "gui/platform/ui/MessageMap.h"
#include "gui/platform/ui/Static.h"
#include "gui/properties/DlgPropertyPageBase.h"
#include "gui/properties/PropPageAvailabilityList.h"

#include <map>
#include <string>
#include <vector>

class CMenu;
class CRowAvailability;
class CVQZServerData;
struct VDBFD;

// "A&vailability": the object (same UUID) on every other server the console is logged in
// to, one row per server with its modification date, modifier and checksum, and an icon
// for the same checksum, a different one, or no such object there. From a row: a direct
// copy either way, the object's folder in the explorer, or the properties of that copy.
// The page follows the user caches of the servers it found the object on, so a renamed
// modifier shows at once.
class CDlgPropPageAvailability : public CDlgPropertyPageBase, public CVQZServerDataUsersUpdateReceiver
{
public:
    using Controls = kez::properties::SAvailabilityControls;
    enum : UINT
    {
        IDD = 637,
        IDC_LC_AVAILABILITY = Controls::IDC_LC_AVAILABILITY,
        IDC_PB_REFRESH = Controls::IDC_PB_REFRESH,
    };
    // The list's context menu and its commands.
    enum : UINT
    {
        IDR_MENU_AVAILABILITY = kez::properties::kIdrMenuAvailability,
        ID_DDC_TO = kez::properties::kIdAvailabilityDDCTo,
        ID_DDC_FROM = kez::properties::kIdAvailabilityDDCFrom,
        ID_OPEN_IN_EXPLORER = kez::properties::kIdAvailabilityOpenInExplorer,
        ID_PROPERTIES = kez::properties::kIdAvailabilityProperties,
    };
    static constexpr UINT kTreeIcon = 675;
    // The state icons: same checksum, different checksum, not on that server.
    static constexpr UINT kIconSame = kez::properties::kAvailabilityIconSame;
    static constexpr UINT kIconDifferent = kez::properties::kAvailabilityIconDifferent;
    static constexpr UINT kIconMissing = kez::properties::kAvailabilityIconMissing;

    explicit CDlgPropPageAvailability(CDlgPropertySheet* pSheet);
    ~CDlgPropPageAvailability() override;

    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;

    // The row actions: index is a list item, -1 the single selected one.
    void DoRefresh();
    void DoDDCFrom(int index);
    void DoDDCTo(int index);
    void DoOpenInExplorer(int index);
    void DoProperties(int index);

    // The context menu as it is shown for the list's selection; false when it cannot be made.
    bool BuildContextMenu(CMenu& menu);
    // The row of the item (-1: the selected one; with bSingle only when exactly one is).
    CRowAvailability* GetpRowAvailability(int index, bool bSingle);

    CVListCtrl& GetList() { return m_controls.list; }
    const CImageList& GetImages() const { return m_controls.images; }
    std::wstring GetModifiedText() const;
    std::wstring GetModifiedByText() const;
    std::wstring GetChecksumText() const;
    bool IsRefreshEnabled() const;
    // The servers whose user cache the page is registered with.
    std::vector<unsigned short> GetRegisteredServers() const;

    // CVQZServerDataUsersUpdateReceiver: a renamed user repaints the modifier column.
    bool WantsNameChange(const std::uint16_t& serverId, const CVRowBaseForPrimaryKey& key) override;
    void OnNameChanged(const std::uint16_t& serverId, const CVRowBaseForPrimaryKey& key,
                       const std::wstring* name) override;

protected:
    void OnDestroy();
    void OnDblClkLcAvailability(NMHDR* pNMHDR, LRESULT* pResult);
    void OnRclickLcAvailability(NMHDR* pNMHDR, LRESULT* pResult);
    void OnCmdDDCFrom();
    void OnCmdDDCTo();
    void OnCmdOpenInExplorer();
    void OnCmdProperties();
    void OnCmdRefresh();

    DECLARE_MESSAGE_MAP()

private:
    void FillHeaderValues();
    void FillAvailability();
    void DisplayContextMenu(CPoint point, bool bScreen);

    Controls m_controls;
    bool m_bActivated = false;
    kez::properties::CAvailabilityUserCaches m_userCaches{*this};
};
