/*
 * Searches several servers for one object and shows the result as list rows whose icon tells
 * whether the object's checksum matches, differs or the object is missing there. A page creates
 * the controls, defines columns and images, and then brackets a search with BeginRefresh and
 * EndRefresh, because drawing is off in between. FillAvailabilityList runs the search: EnumTree
 * calls EnumTreeCallback, which collects rows in a vector that goes into the list after the last
 * server. CAvailabilityUserCaches separately tracks at which servers' user data one receiver is
 * registered, so that it can be taken off again.
 */
#include "gui/properties/PropPageAvailabilityList.h"

#include "base/platform/kezdbi/VDBFD.h"
#include "base/serverdata/VQZServerData.h"
#include "base/serverdata/VQZServersData.h"
#include "base/servers/KezDbServer.h"
#include "base/servers/VAcquireExecuteSession.h"
#include "base/utilities/KezDebug.h"
#include "gui/platform/ui/ControlDefs.h"
#include "gui/platform/ui/Dialog.h"
#include "gui/platform/ui/ListViewDefs.h"
#include "gui/platform/ui/MenuTemplate.h"
#include "gui/platform/ui/Resizable.h"
#include "gui/platform/ui/Resources.h"
#include "gui/properties/PageControlCreation.h"
#include "gui/properties/PropPageCommon.h"
#include "gui/properties/RowAvailability.h"

namespace kez::properties {

namespace {

// One server's search, handed to the enumeration callback.
struct SEnumTreeCallbackPara
{
    // Points to the vector in FillAvailabilityList, which outlives the search; the callback
    // appends to it.
    std::vector<CRowForVListCtrl*>* rows = nullptr;
    // May be null: the checksum comparison is then skipped and the row keeps the image it was
    // constructed with.
    const CCRC64* reference = nullptr;
    // This and serverName are set anew before each EnumTree call, so that the callback labels its
    // rows with the server being asked.
    unsigned short serverId = 0;
    std::wstring serverName;
    // Both the pointer and the function behind it may be empty; the callback tests the two before
    // calling.
    const std::function<void(std::uint16_t)>* found = nullptr;
};

// Turns a record delivered by EnumTree into a row. It returns true once the row is stored, and
// false, after a report, when the parameters or the record are missing.
bool EnumTreeCallback(const char*, const VDBFD* record, void* userData)
{
    auto* para = static_cast<SEnumTreeCallbackPara*>(userData);
    if (!para || !para->rows || !record) {
        KEZ_REPORT_ERROR(KezDebug::eInvalidCaseValue, L"", true);
        return false;
    }
    // The row's constructor takes the checksum by address, so it is held in a local, which also
    // serves the comparison below.
    const CCRC64 checksum = record->checksum;
    auto* row = new CRowAvailability(para->serverName, para->serverId, record->dateModified,
                                     static_cast<unsigned short>(record->modifiedBy), record->name.c_str(), &checksum);
    // Just a difference is marked here; on equal checksums the row's initial image stands for
    // "same".
    if (para->reference && checksum != *para->reference)
        row->SetImageSmall(CRowAvailability::eStateDifferent);
    para->rows->push_back(row);
    // Runs once per record and after the row was stored, so the receiver of the call can count on
    // the row being in the vector, though not yet in the list.
    if (para->found && *para->found)
        (*para->found)(para->serverId);
    return true;
}

} // namespace

void RegisterAvailabilityMenu()
{
    using kez::ui::MenuItem;
    using kez::ui::MenuSeparator;
    // The function-local static makes the registration run on the first call; later calls find it
    // initialized and do nothing.
    static const bool registered = kez::ui::RegisterMenuTemplate(
        kIdrMenuAvailability,
        {kez::ui::MenuPopup(L"Availability", {
                                                 MenuItem(kIdAvailabilityDDCFrom, L"DDC &from..."),
                                                 MenuItem(kIdAvailabilityDDCTo, L"DDC &to..."),
                                                 MenuSeparator(),
                                                 MenuItem(kIdAvailabilityOpenInExplorer, L"Open in &explorer"),
                                                 MenuSeparator(),
                                                 MenuItem(kIdAvailabilityProperties, L"&Properties..."),
                                             })});
    (void)registered;
}

ADTexterDataLocaleDateTime AvailabilityDateTimeTexter()
{
    return ADTexterDataLocaleDateTime(/*withSeconds=*/true, /*dateForm=*/false, /*timeFirst=*/false, L" ", L"", L"N/A",
                                      /*withMinutes=*/true, /*useUserDatePattern=*/true,
                                      /*useUserTimePattern=*/true);
}

// Positions are in dialog units. The three label lines stand 11 units apart (48, 59, 70), and the
// Refresh button ends at 243 + 50 = 293, the same right edge as the separators and the list (7 +
// 286).
void SAvailabilityControls::Create(CWnd& page)
{
    header.Create(page);
    CreateAt(separatorHeader, page, L"Static", L"", SS_ETCHEDHORZ, IDC_ST_SEPARATOR_HEADER, 7, 42, 286, 1);
    CreateAt(modifiedLabel, page, L"Static", L"Modified:", SS_LEFT, IDC_ST_MODIFIED_LABEL, 7, 48, 48, 8);
    CreateAt(modified, page, L"Static", L"", SS_LEFT | SS_NOPREFIX, IDC_ST_MODIFIED, 58, 48, 170, 8);
    CreateAt(modifiedByLabel, page, L"Static", L"Modified by:", SS_LEFT, IDC_ST_MODIFIED_BY_LABEL, 7, 59, 48, 8);
    CreateAt(modifiedBy, page, L"Static", L"", SS_LEFT | SS_NOPREFIX, IDC_ST_MODIFIED_BY, 58, 59, 170, 8);
    CreateAt(checksumLabel, page, L"Static", L"Checksum:", SS_LEFT, IDC_ST_CHECKSUM_LABEL, 7, 70, 48, 8);
    CreateAt(checksum, page, L"Static", L"N/A", SS_LEFT | SS_NOPREFIX, IDC_ST_CHECKSUM, 58, 70, 170, 8);
    CreateAt(refresh, page, L"Button", L"Refresh", WS_TABSTOP, IDC_PB_REFRESH, 243, 57, 50, 14);
    CreateAt(separator, page, L"Static", L"", SS_ETCHEDHORZ, IDC_ST_SEPARATOR, 7, 82, 286, 1);
    CreateAt(caption, page, L"Static", L"Availability on the other server(s) where logged in:", SS_LEFT, IDC_ST_CAPTION,
             7, 87, 286, 8);
    // With LVS_OWNERDATA the control stores no items of its own but asks for their content, so the
    // rows live in CVListCtrl. LVS_SINGLESEL keeps the selection to one row at most.
    CreateAt(list, page, L"SysListView32", L"",
             WS_TABSTOP | WS_BORDER | LVS_REPORT | LVS_OWNERDATA | LVS_SINGLESEL | LVS_SHOWSELALWAYS,
             IDC_LC_AVAILABILITY, 7, 98, 286, 145);
    // The height of 145 is a starting value; the list is stretched or shortened here to end just
    // above the page's bottom edge.
    kez::properties::ReachPageBottom(list, page);
}

// On resizing, the labels stay in place, the value texts and separators grow in width, the button
// moves with the right edge and the list takes up the added width and height.
void SAvailabilityControls::AddAnchors(CResizablePage& page)
{
    SPropPageHeader::AddAnchors(page, TOP_LEFT);
    for (UINT id : {UINT(IDC_ST_MODIFIED_LABEL), UINT(IDC_ST_MODIFIED_BY_LABEL), UINT(IDC_ST_CHECKSUM_LABEL)})
        page.AddAnchor(id, TOP_LEFT);
    for (UINT id : {UINT(IDC_ST_MODIFIED), UINT(IDC_ST_MODIFIED_BY), UINT(IDC_ST_CHECKSUM),
                    UINT(IDC_ST_SEPARATOR_HEADER), UINT(IDC_ST_SEPARATOR), UINT(IDC_ST_CAPTION)})
        page.AddAnchor(id, TOP_LEFT, TOP_RIGHT);
    page.AddAnchor(IDC_PB_REFRESH, TOP_RIGHT);
    page.AddAnchor(IDC_LC_AVAILABILITY, TOP_LEFT, BOTTOM_RIGHT);
}

void SAvailabilityControls::BeginRefresh()
{
    // While the button is disabled, no click on it can start a second refresh inside the first.
    refresh.EnableWindow(FALSE);
    // Drawing stays off after this call, so every path that follows must reach EndRefresh;
    // otherwise the list stops repainting and the button stays disabled.
    list.DeleteAllRows(/*redraw=*/false, /*stopDrawing=*/true);
}

void SAvailabilityControls::EndRefresh()
{
    list.SetRedraw(TRUE);
    // Turning redraw on doesn't by itself paint what changed meanwhile, hence the explicit
    // invalidation.
    list.Invalidate();
    refresh.EnableWindow(TRUE);
}

void SAvailabilityControls::RepaintList()
{
    if (list.GetSafeHwnd()) {
        list.Invalidate();
        // Paints now instead of waiting until the message loop gets to the paint message.
        list.UpdateWindow();
    }
}

void SAvailabilityControls::ColourValueLabels()
{
    for (CPropLabel* label : {&modifiedLabel, &modifiedByLabel, &checksumLabel})
        label->SetTextColor(kPropLabelColor, TRUE);
}

void SAvailabilityControls::DefineColumns(const wchar_t* modifiedByTitle)
{
    list.SetExtendedStyle(list.GetExtendedStyle() | LVS_EX_FULLROWSELECT | LVS_EX_HEADERDRAGDROP);
    // FillAvailabilityList relies on this mode: it hands over its rows without dealing with a row
    // that is refused for its key.
    list.SetUniqueKeyMode(0);
    const KezAD::ADTexterBase& plainTexter = KezAD::GetPlainTexter();
    const KezAD::ADLesserBase& plainLesser = KezAD::GetPlainLesser();
    const ADTexter<CTimeVQZA, ADTexterDataLocaleDateTime> dateTexter(AvailabilityDateTimeTexter());
    struct SColumn
    {
        std::int32_t id;
        const wchar_t* title;
        std::uint32_t width;
        // A reference, so the texters must outlive the array; dateTexter is therefore a named
        // local declared before it.
        const KezAD::ADTexterBase& texter;
    };
    const SColumn columns[] = {
        {CRowAvailability::eColServer, L"Server", 136, plainTexter},
        {CRowAvailability::eColDateModified, L"Date modified", 114, dateTexter},
        {CRowAvailability::eColModifiedBy, modifiedByTitle, 60, plainTexter},
        {CRowAvailability::eColChecksum, L"Checksum", SVListCtrlColumn::kWidthFill, plainTexter},
    };
    const KezAD::ADTexterNullGlobalDefault nullTexter;
    const KezAD::ADLesserNullGlobalDefault nullLesser;
    CVListCtrl::ColumnDefinitions definitions;
    for (const SColumn& column : columns)
        definitions.emplace_back(
            column.id, SVListCtrlColumn(column.id, column.title, column.width, SVListCtrlColumn::kAlignLeft,
                                        /*removable=*/false, SVListCtrlColumnADInfo(column.texter, nullTexter, L"N/A"),
                                        SVListCtrlColumnNullInfo(plainLesser, nullLesser), false, 0, false, 0,
                                        /*shadeAsSortColumn=*/true, /*shadeAlternateRows=*/true, /*sortable=*/true));
    list.SetColumns(definitions);
    list.DisplayAllColumns();
    // Sets the order without sorting; FillAvailabilityList sorts once its rows are in the list.
    list.SortByColumn(CRowAvailability::eColServer, /*resort=*/false, /*addKey=*/false,
                      /*removeKey=*/false, /*ascending=*/true);
}

// A row's state doubles as the index into this image list, which is why the search can pass
// eStateDifferent or eStateMissing straight to SetImageSmall.
void SAvailabilityControls::CreateImages()
{
    if (!images.IsCreated())
        images.Create(16, 16, ILC_COLOR32 | ILC_MASK, 3, 0);
    // In the order of the row states: same, different, missing.
    for (UINT icon : {kAvailabilityIconSame, kAvailabilityIconDifferent, kAvailabilityIconMissing})
        images.Add(kez::ui::LoadIconPixmap(icon));
    // The list uses the image list without a copy. Since images is declared before list, it is
    // destroyed after it.
    list.SetImageList(&images, LVSIL_SMALL);
}

CRowAvailability* SAvailabilityControls::GetRow(int index, bool single)
{
    if (!list.GetSafeHwnd())
        return nullptr;
    if (index < 0) {
        // Without single, several selected rows are accepted and the first of them is taken.
        if (single && list.GetSelectedCount() != 1)
            return nullptr;
        index = list.GetNextItem(-1, LVNI_SELECTED);
        if (index < 0)
            return nullptr;
    }
    CRowForVListCtrl* row = list.GetRowAt(static_cast<std::uint64_t>(index));
    if (!row)
        return nullptr;
    auto* availability = dynamic_cast<CRowAvailability*>(row);
    if (!availability)
        KEZ_REPORT_ERROR(KezDebug::eInvalidCaseValue, L"", true);
    return availability;
}

// Servers are asked one after the other in ascending order of their index, the order of the map.
// For example, if the first has the object, the second gives no session and the third reports 0
// matches, the list gets two rows: one found, one missing.
void FillAvailabilityList(CVListCtrl& list, const wchar_t* purpose, const CUUID& object, const CCRC64& reference,
                          const std::map<std::uint16_t, std::wstring>& servers,
                          const std::function<void(std::uint16_t)>& found)
{
    std::vector<CRowForVListCtrl*> rows;
    SEnumTreeCallbackPara para;
    para.rows = &rows;
    para.reference = &reference;
    para.found = &found;
    const std::vector<CUUID> uuids{object};
    for (const auto& [id, name] : servers) {
        para.serverId = id;
        para.serverName = name;
        // Scoped to one pass of the loop, so the session object is destroyed before the next
        // server is asked.
        CVAcquireExecuteSession session(purpose, id, nullptr, L"", L"");
        CKezDbServerBase* db = session.GetSession();
        if (!db)
            continue;
        const int result = db->EnumTree(uuids, &EnumTreeCallback, &para, kAvailabilityEnumRequest, 0, nullptr, -1);
        // Ends the search but not the function: rows collected up to here are still added and
        // sorted below.
        if (result == -1)
            break;
        // The callback did not run for this server, so the row is built here, with zeros and null
        // pointers in place of the object's data.
        if (result == 0) {
            auto* missing = new CRowAvailability(name, id, 0, 0, nullptr, nullptr);
            missing->SetImageSmall(CRowAvailability::eStateMissing);
            rows.push_back(missing);
        }
    }
    // The list keys no rows (plain mode), so it takes every one of them.
    list.AddRows(CVListCtrl::Rows(rows.begin(), rows.end()), /*updateCount=*/true, /*allowScroll=*/false,
                 /*invalidateAll=*/false);
    list.Sort(false);
}

void CAvailabilityUserCaches::Follow(std::uint16_t serverId)
{
    // One registration per server is enough, and it keeps AddReceiver and the single
    // RemoveReceiver in LeaveAll in balance.
    if (m_mapFollowed.count(serverId))
        return;
    CVQZServersData* registry = KezServerData::GetServersData();
    CVQZServerData* data = registry ? registry->GetServerData(serverId) : nullptr;
    // Recorded only when the receiver was accepted. Without server data or on a refusal nothing is
    // stored, so a later call for the same server tries again.
    if (data && data->m_Users.AddReceiver(&m_receiver, true))
        m_mapFollowed.emplace(serverId, data);
}

void CAvailabilityUserCaches::LeaveAll()
{
    // The data objects outlive their server's logout, so each is still there to leave.
    for (const auto& [id, data] : m_mapFollowed)
        data->m_Users.RemoveReceiver(&m_receiver);
    // Emptying the map makes a repeated call harmless, as happens when a page leaves the caches
    // itself and the destructor calls this again.
    m_mapFollowed.clear();
}

// Returns a copy of the server indexes in ascending order, so it stays valid when the caches are
// left afterwards.
std::vector<unsigned short> CAvailabilityUserCaches::GetServers() const
{
    std::vector<unsigned short> ids;
    for (const auto& entry : m_mapFollowed)
        ids.push_back(entry.first);
    return ids;
}

} // namespace kez::properties
