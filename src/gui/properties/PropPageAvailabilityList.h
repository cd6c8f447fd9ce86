#pragma once

// What the availability pages of server objects and of archive objects share: the controls
// and layout, the list's columns and state icons, the search of the logged-in servers for an
// object, the user caches followed for the rows found, and the rows' context menu.

#include "base/abstractdata/ADPolicies.h"
#include "base/platform/dbcommon/CRC64.h"
#include "base/platform/dbcommon/UUID.h"
#include "gui/controls/VListCtrl.h"
#include "gui/platform/ui/Button.h"
#include "gui/platform/ui/ImageList.h"
#include "gui/platform/ui/Static.h"
#include "gui/properties/DlgPropertyPageBase.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

class CResizablePage;
class CRowAvailability;
class CVQZServerData;
class CVQZServerDataUsersUpdateReceiver;

namespace kez::properties {

// The list's context menu and its commands.
enum : UINT
{
    kIdrMenuAvailability = 634,
    kIdAvailabilityDDCTo = 33519,
    kIdAvailabilityDDCFrom = 33520,
    kIdAvailabilityOpenInExplorer = 33521,
    kIdAvailabilityProperties = 33522,
};
// The state icons: same checksum, different checksum, not on that server.
constexpr UINT kAvailabilityIconSame = 322;
constexpr UINT kAvailabilityIconDifferent = 323;
constexpr UINT kAvailabilityIconMissing = 320;
// The object's name, modification date, modifier and checksum.
constexpr std::uint32_t kAvailabilityEnumRequest = 0xC82;

// Registers the menu once: "DDC &from...", "DDC &to...", "Open in &explorer", "&Properties...".
void RegisterAvailabilityMenu();

// The locale date and time of the "Date modified" column and the "Modified" line.
ADTexterDataLocaleDateTime AvailabilityDateTimeTexter();

// The controls of an availability page below its header.
struct SAvailabilityControls
{
    enum : UINT
    {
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

    SPropPageHeader header;
    CImageList images;
    CPropLabel modifiedLabel;
    CPropLabel modifiedByLabel;
    CPropLabel checksumLabel;
    CStatic modified;
    CStatic modifiedBy;
    CStatic checksum;
    CStatic separatorHeader;
    CStatic separator;
    CStatic caption;
    CButton refresh;
    CVListCtrl list{true};

    void Create(CWnd& page);
    void AddAnchors(CResizablePage& page);
    void ColourValueLabels();
    // A refresh disables the button and empties the list without drawing; its end draws the
    // list again and enables the button.
    void BeginRefresh();
    void EndRefresh();
    // Repaints the list at once (a modifier's name changed); nothing before it has a window.
    void RepaintList();
    // The columns (Server, Date modified, the modifier's title, Checksum), sorted by server.
    void DefineColumns(const wchar_t* modifiedByTitle);
    // The three state icons as the list's small images.
    void CreateImages();
    // The row at index, or (index -1) the selected one (with single only when exactly one
    // is); a row of another kind is reported and gives null.
    CRowAvailability* GetRow(int index, bool single);
};

// Asks each of the servers (index and display name) for the object and adds a row per object
// found (its image tells whether its checksum is reference) or one for a server without it;
// a server without a free session gets none, and a failing server ends the search. found
// is told each server on which the object was found.
void FillAvailabilityList(CVListCtrl& list, const wchar_t* purpose, const CUUID& object, const CCRC64& reference,
                          const std::map<std::uint16_t, std::wstring>& servers,
                          const std::function<void(std::uint16_t)>& found);

// The user caches a page follows, left again together.
class CAvailabilityUserCaches
{
public:
    explicit CAvailabilityUserCaches(CVQZServerDataUsersUpdateReceiver& receiver) : m_receiver(receiver) {}
    ~CAvailabilityUserCaches() { LeaveAll(); }
    CAvailabilityUserCaches(const CAvailabilityUserCaches&) = delete;
    CAvailabilityUserCaches& operator=(const CAvailabilityUserCaches&) = delete;

    void Follow(std::uint16_t serverId);
    void LeaveAll();
    std::vector<unsigned short> GetServers() const;

private:
    CVQZServerDataUsersUpdateReceiver& m_receiver;
    // Kept to leave each cache again even when a later search no longer finds the object.
    std::map<unsigned short, CVQZServerData*> m_mapFollowed;
};

} // namespace kez::properties
