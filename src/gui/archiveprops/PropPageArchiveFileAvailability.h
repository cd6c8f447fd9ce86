#pragma once

#include "base/serverdata/VQZServerDataUsersUpdateReceivers.h"
#include "gui/archiveprops/PropPageArchiveFileBase.h"
#include "gui/platform/ui/MessageMap.h"
#include "gui/properties/PropPageAvailabilityList.h"

#include <string>
#include <vector>

class CMenu;

// "A&vailability" of a file inside an archive: which of the servers the user is logged in
// to hold an object with its UUID, and whether that object's checksum is the archived one.
// One row per server (or per object found), marked same, different or absent; a found
// object can be shown in the explorer or in its server's properties. The page follows the
// user caches of the servers it found the object on, so a renamed modifier shows at once.
class CVPropPageArchiveFileAvailability : public CVPropPageArchiveFileBase, public CVQZServerDataUsersUpdateReceiver
{
public:
    enum : UINT
    {
        IDD = 637,
    };
    static constexpr UINT kTreeIcon = 675;

    explicit CVPropPageArchiveFileAvailability(kez::archiveprops::IArchiveFileSheet& sheet);
    ~CVPropPageArchiveFileAvailability() override;

    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;
    void OnFileProperties() override;

    void DoRefresh();
    // index is a list item, -1 the single selected one.
    void OnOpenInExplorer(int index = -1);
    void OnProperties(int index = -1);
    // The context menu as it is shown for the list's selection; false when it cannot be made.
    bool BuildContextMenu(CMenu& menu);

    kez::properties::SAvailabilityControls& GetControls() { return m_controls; }
    std::vector<unsigned short> GetFollowedServers() const { return m_userCaches.GetServers(); }

    // A renamed user repaints the modifier column.
    bool WantsNameChange(const std::uint16_t& serverId, const CVRowBaseForPrimaryKey& key) override;
    void OnNameChanged(const std::uint16_t& serverId, const CVRowBaseForPrimaryKey& key,
                       const std::wstring* name) override;

protected:
    void OnDestroy();
    void OnDblClkList(NMHDR* pNMHDR, LRESULT* pResult);
    void OnRclickList(NMHDR* pNMHDR, LRESULT* pResult);
    void OnCmdOpenInExplorer();
    void OnCmdProperties();

    DECLARE_MESSAGE_MAP()

private:
    void FillHeaderValues();
    void FillAvailability();

    kez::properties::SAvailabilityControls m_controls;
    bool m_bFirstActivation = true;
    bool m_bHeaderFilled = false;
    kez::properties::CAvailabilityUserCaches m_userCaches{*this};
};
