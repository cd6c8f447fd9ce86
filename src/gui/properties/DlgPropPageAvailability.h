#pragma once

#include "base/platform/dbcommon/CRC64.h"
#include "base/serverdata/VQZServerDataUsersUpdateReceivers.h"
#include "gui/controls/VListCtrl.h"
#include "gui/platform/ui/Button.h"
#include "gui/platform/ui/ImageList.h"
#include "gui/platform/ui/MessageMap.h"
#include "gui/platform/ui/Static.h"
#include "gui/properties/DlgPropertyPageBase.h"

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
    enum : UINT
    {
        IDD = 637,
        IDC_LC_AVAILABILITY = 2794,
        IDC_ST_SEPARATOR_HEADER = 2795,
        IDC_ST_CHECKSUM_LABEL = 2796,
        IDC_ST_CHECKSUM = 2797,
        IDC_ST_MODIFIED_LABEL = 2798,
        IDC_ST_MODIFIED = 2799,
        IDC_ST_MODIFIED_BY_LABEL = 2800,
        IDC_ST_MODIFIED_BY = 2801,
        IDC_ST_CAPTION = 2802,
        IDC_PB_REFRESH = 2803,
        IDC_ST_SEPARATOR = 2804,
    };
    // The list's context menu and its commands.
    enum : UINT
    {
        IDR_MENU_AVAILABILITY = 634,
        ID_DDC_TO = 33519,
        ID_DDC_FROM = 33520,
        ID_OPEN_IN_EXPLORER = 33521,
        ID_PROPERTIES = 33522,
    };
    static constexpr UINT kTreeIcon = 675;
    // The state icons: same checksum, different checksum, not on that server.
    static constexpr UINT kIconSame = 322;
    static constexpr UINT kIconDifferent = 323;
    static constexpr UINT kIconMissing = 320;
    // The object's name, modification date, modifier and checksum.
    static constexpr std::uint32_t kEnumRequest = 0xC82;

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

    CVListCtrl& GetList() { return m_lcAvailability; }
    const CImageList& GetImages() const { return m_images; }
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
    // One server's scan, handed to the enumeration callback.
    struct SEnumTreeCallbackPara
    {
        CDlgPropPageAvailability* pPage = nullptr;
        const CCRC64* pReferenceChecksum = nullptr;
        unsigned short serverId = 0;
        std::wstring serverName;
    };

    void CreateControls();
    void DefineColumns();
    void CreateImages();
    void FillHeaderValues();
    void FillAvailability();
    void DisplayContextMenu(CPoint point, bool bScreen);
    static bool EnumTreeCallback(const char* folderPath, const VDBFD* record, void* userData);
    void RegisterWithUsers(unsigned short serverId);
    void UnregisterFromUsers();

    SPropPageHeader m_header;
    CImageList m_images;
    CPropLabel m_stModifiedLabel;
    CPropLabel m_stModifiedByLabel;
    CPropLabel m_stChecksumLabel;
    CStatic m_stModified;
    CStatic m_stModifiedBy;
    CStatic m_stChecksum;
    CStatic m_stSeparatorHeader;
    CStatic m_stSeparator;
    CStatic m_stCaption;
    CButton m_pbRefresh;
    CVListCtrl m_lcAvailability{true};

    bool m_bActivated = false;
    // Rows found during a scan, added to the list at once when it ends.
    std::vector<CRowForVListCtrl*> m_vecScanRows;
    // The user caches the page registered with, kept to leave each of them again even when
    // a later refresh no longer finds the object on that server.
    std::map<unsigned short, CVQZServerData*> m_mapRegistered;
};
