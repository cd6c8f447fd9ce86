/*
 * Builds, fills and lays out the property page for a single file, a single folder or project, or a
 * selection of several objects. OnInitDialog creates the controls, LoadProperties settles the kind
 * and hands over to LoadFile or LoadContainer, and LayOut then places the rows that this kind
 * shows. m_valuesCurrent follows what the page shows and m_valuesLoaded is the state it is
 * compared with to mark a change. Folder links live in a tree whose items lead back to their
 * folders through m_mapTreeLinks, and m_bFilling is raised while code, not the user, writes to the
 * controls.
 */
#include "gui/properties/DlgPropPageGeneral.h"
#include "gui/controls/ClipboardObjects.h"

#include "base/abstractdata/ADPolicies.h"
#include "base/abstractdata/RowFiles.h"
#include "base/abstractdata/RowFilesForVListCtrl.h"
#include "base/platform/kezdbi/VDBFD.h"
#include "base/platform/kezdbi/VDBFile.h"
#include "base/platform/win/MessageBox.h"
#include "base/serverdata/VQZServersData.h"
#include "base/servers/KezDbServer.h"
#include "base/servers/VAcquireWorkerSession.h"
#include "base/utilities/FormatUtilities.h"
#include "base/utilities/KezDebug.h"
#include "base/utilities/TextConversion.h"
#include "gui/controls/KezDbManagerApp.h"
#include "gui/explore/tree/ExploreViewServersAndFolders.h"
#include "gui/explore/tree/ObjectTypeImages.h"
#include "gui/platform/ui/Accelerators.h"
#include "gui/platform/ui/ControlDefs.h"
#include "gui/platform/ui/Dialog.h"
#include "gui/platform/ui/Menu.h"
#include "gui/platform/ui/Ole.h"
#include "gui/platform/ui/Resources.h"
#include "gui/platform/ui/WaitCursor.h"
#include "gui/properties/DlgPropertySheet.h"
#include "gui/properties/PropPageCommon.h"
#include "gui/properties/PropertyPageMakers.h"
#include "gui/shell/frame/ExploreFrame.h"
#include "gui/shell/frame/MainFrame.h"

#include <QCursor>
#include <QImage>
#include <QPixmap>

#include <algorithm>
#include <ctime>
#include <optional>

namespace {

using kez::properties::CreatePageControl;
using kez::properties::PlacePageControl;
namespace general_grid = kez::properties::general_grid;

constexpr UINT_PTR kBlinkTimer = 1;
// Each tick flips the warning between shown and blank, so one full blink takes two ticks, 1000 ms.
constexpr UINT kBlinkMs = 500;
// The largest signed 32-bit value; it bounds the date picker from above, with 0 as the lower
// bound.
constexpr std::int64_t kLatestExpiration = 0x7FFFFFFF;
constexpr wchar_t kNoFolderLinks[] = L"No folder links found! Right click the box below to see what to do!";

std::wstring LocaleDateTimeFormat()
{
    const kez::win::LocaleRecord locale = kez::win::GetLocaleRecord();
    return locale.shortDate + L" " + locale.timeFormat;
}

// An unset time is caught here and reads N/A, so callers only have to check whether the row has
// the column at all.
std::wstring DateTimeText(const CTimeVQZA& time)
{
    if (!time.IsSet())
        return L"N/A";
    return KezUtilities::FormatDateTime(time.GetTime(), true, true, false, L" ", L"", L"N/A", true);
}

// User ID 0 stands for nobody and gives an empty text without a lookup, so an object that is not
// locked or checked out shows a blank field.
std::wstring UserName(std::uint16_t serverId, std::uint16_t userId)
{
    return userId == 0 ? std::wstring() : CVQZServersData::GetUserName(serverId, userId);
}

} // namespace

// The button entries use ON_COMMAND because a click notification has code 0. EN_CHANGE also
// arrives when code sets the text of an edit, which is why the page raises m_bFilling around its
// own writes. The read boxes have no entry, since OnInitDialog leaves them disabled.
BEGIN_MESSAGE_MAP(CDlgPropPageGeneral, CDlgPropertyPageBase)
ON_WM_DESTROY()
ON_WM_TIMER()
ON_MESSAGE(CDlgPropPageGeneral::WM_COUNT_PROGRESS, &CDlgPropPageGeneral::OnCountProgress)
ON_CONTROL(CBN_SELCHANGE, CDlgPropPageGeneral::IDC_CB_OWNER, &CDlgPropPageGeneral::OnOwnerChanged)
ON_COMMAND(CDlgPropPageGeneral::IDC_PB_CHECK_OUT, &CDlgPropPageGeneral::OnCheckOutClicked)
ON_COMMAND(CDlgPropPageGeneral::IDC_PB_LOCK, &CDlgPropPageGeneral::OnLockClicked)
ON_CONTROL(EN_CHANGE, CDlgPropPageGeneral::IDC_ED_NAME, &CDlgPropPageGeneral::OnNameChanged)
ON_CONTROL(EN_CHANGE, CDlgPropPageGeneral::IDC_ED_LINK_NAME, &CDlgPropPageGeneral::OnLinkNameChanged)
ON_NOTIFY(DTN_DATETIMECHANGE, CDlgPropPageGeneral::IDC_DT_EXPIRES, &CDlgPropPageGeneral::OnExpiresChanged)
ON_COMMAND(CDlgPropPageGeneral::IDC_CB_USER_WRITE, &CDlgPropPageGeneral::OnUserWriteClicked)
ON_COMMAND(CDlgPropPageGeneral::IDC_CB_GROUP_WRITE, &CDlgPropPageGeneral::OnGroupWriteClicked)
ON_COMMAND(CDlgPropPageGeneral::IDC_CB_WORLD_WRITE, &CDlgPropPageGeneral::OnWorldWriteClicked)
ON_NOTIFY(TVN_SELCHANGED, CDlgPropPageGeneral::IDC_TC_FOLDER_LINKS, &CDlgPropPageGeneral::OnFolderLinkSelChanged)
ON_NOTIFY(NM_DBLCLK, CDlgPropPageGeneral::IDC_TC_FOLDER_LINKS, &CDlgPropPageGeneral::OnFolderLinkDblClk)
ON_NOTIFY(NM_RCLICK, CDlgPropPageGeneral::IDC_TC_FOLDER_LINKS, &CDlgPropPageGeneral::OnFolderLinkRClick)
ON_COMMAND(CDlgPropPageGeneral::ID_FOLDER_LINK_OPEN_IN_EXPLORER, &CDlgPropPageGeneral::OnOpenInExplorer)
ON_COMMAND(CDlgPropPageGeneral::ID_FOLDER_LINK_PROPERTIES, &CDlgPropPageGeneral::OnFolderLinkProperties)
END_MESSAGE_MAP()

bool CDlgPropPageGeneral::SGeneralValues::operator==(const SGeneralValues& other) const
{
    // The rights are an array and so are compared element by element. A field added to
    // SGeneralValues has to be added here too, or two sets that differ only in that field count as
    // equal.
    return owner == other.owner && lockedBy == other.lockedBy && checkedOutBy == other.checkedOutBy &&
           std::equal(std::begin(rights), std::end(rights), std::begin(other.rights)) && name == other.name &&
           linkNames == other.linkNames && expiration == other.expiration;
}

CDlgPropPageGeneral::CDlgPropPageGeneral(CDlgPropertySheet* pSheet)
    : CDlgPropertyPageBase(pSheet, 'G', IDD, L"&General", kTreeIcon)
{
    // The size is given in dialog units and converted to pixels, so it scales with the dialog
    // font.
    m_rcInitial = ::DialogUnitsToPixels(0, 0, general_grid::kPageWidth, 300);
}

// The flag has to be set before the join, or the join could wait for a count that was never told
// to end. OnDestroy sets it as well, but does not run for a page whose window was never created.
CDlgPropPageGeneral::~CDlgPropPageGeneral()
{
    // The window is gone by now, so the thread stops on its own.
    m_bWindowGone = true;
    JoinCountThread();
}

std::wstring CDlgPropPageGeneral::GetTypeNameText(const CRowFiles& row)
{
    // Server index 255 is looked up as server 0; other indexes are used as they are.
    const unsigned short server = row.GetServerIndex() == 255 ? 0 : row.GetServerIndex();
    std::wstring text;
    ADTexter<unsigned short, ADTexterDataTypeNameFromId>(ADTexterDataTypeNameFromId(server))
        .GetText(text, row.GetColumnHolder<unsigned short>(CRowFiles::eColType));
    return text;
}

// The column may be absent, or present without a value. Both give 0, which the page treats as not
// checked out.
std::uint16_t CDlgPropPageGeneral::GetCheckedOutByID(const CRowFiles& row)
{
    const AD<unsigned short>* value = row.GetCheckedOutByValue();
    return value && value->Get() ? *value->Get() : 0;
}

// Reads the lock holder in the same way as GetCheckedOutByID: a missing column or value gives 0,
// meaning not locked.
std::uint16_t CDlgPropPageGeneral::GetLockedByID(const CRowFiles& row)
{
    const AD<unsigned short>* value = row.GetLockedByValue();
    return value && value->Get() ? *value->Get() : 0;
}

// Drops one leading separator, cuts at the last remaining one and turns slashes into backslashes.
// "/Projects/Tools/a" becomes "Projects/Tools/a", is cut at index 14 and gives "Projects\Tools". A
// top-level path such as "/Projects" has no separator left after the first step and gives an empty
// text.
std::wstring CDlgPropPageGeneral::ParentPathText(const std::wstring& path)
{
    std::wstring text = path;
    if (!text.empty() && (text.front() == L'/' || text.front() == L'\\'))
        text.erase(0, 1);
    const std::size_t last = text.find_last_of(L"/\\");
    if (last == std::wstring::npos)
        return std::wstring();
    text.resize(last);
    std::replace(text.begin(), text.end(), L'/', L'\\');
    return text;
}

// Creates the controls for all kinds at once, without final positions; LayOut later places and
// shows the ones the kind needs. It has to run before anything writes to a control.
void CDlgPropPageGeneral::CreateControls()
{
    m_header.Create(*this, general_grid::kPageWidth);
    // SS_NOPREFIX makes an ampersand in a path or user name appear as it is instead of underlining
    // the next letter.
    const DWORD label = SS_LEFT | SS_NOPREFIX;
    CreatePageControl(m_stPreview, *this, L"Static", L"", SS_BITMAP, IDC_ST_PREVIEW);
    CreatePageControl(m_stPathLabel, *this, L"Static", L"Path:", label, IDC_ST_PATH_LABEL);
    CreatePageControl(m_stPath, *this, L"Static", L"", label | SS_PATHELLIPSIS, IDC_ST_PATH);
    CreatePageControl(m_stNameLabel, *this, L"Static", L"Original name:", label, IDC_ST_NAME_LABEL);
    CreatePageControl(m_edName, *this, L"Edit", L"", WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, IDC_ED_NAME);
    CreatePageControl(m_stOwnerLabel, *this, L"Static", L"Owner:", label, IDC_ST_OWNER_LABEL);
    CreatePageControl(m_cbOwner, *this, L"ComboBox", L"", WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST | CBS_SORT,
                      IDC_CB_OWNER);
    CreatePageControl(m_stCheckedOutLabel, *this, L"Static", L"Checked out by:", label, IDC_ST_CHECKED_OUT_LABEL);
    CreatePageControl(m_stCheckedOut, *this, L"Static", L"", label, IDC_ST_CHECKED_OUT);
    CreatePageControl(m_pbCheckOut, *this, L"Button", L"Check out", WS_TABSTOP, IDC_PB_CHECK_OUT);
    CreatePageControl(m_stLockedLabel, *this, L"Static", L"Locked by:", label, IDC_ST_LOCKED_LABEL);
    CreatePageControl(m_stLocked, *this, L"Static", L"", label, IDC_ST_LOCKED);
    CreatePageControl(m_pbLock, *this, L"Button", L"Lock", WS_TABSTOP, IDC_PB_LOCK);
    CreatePageControl(m_stSizeLabel, *this, L"Static", L"Size:", label, IDC_ST_SIZE_LABEL);
    CreatePageControl(m_stSize, *this, L"Static", L"", label, IDC_ST_SIZE);
    CreatePageControl(m_stCreatedLabel, *this, L"Static", L"Created:", label, IDC_ST_CREATED_LABEL);
    CreatePageControl(m_stCreated, *this, L"Static", L"", label, IDC_ST_CREATED);
    CreatePageControl(m_stModifiedLabel, *this, L"Static", L"Modified:", label, IDC_ST_MODIFIED_LABEL);
    CreatePageControl(m_stModified, *this, L"Static", L"", label, IDC_ST_MODIFIED);
    CreatePageControl(m_stModifiedByLabel, *this, L"Static", L"Modified by:", label, IDC_ST_MODIFIED_BY_LABEL);
    CreatePageControl(m_stModifiedBy, *this, L"Static", L"", label, IDC_ST_MODIFIED_BY);
    CreatePageControl(m_stExpiresLabel, *this, L"Static", L"Expires:", label, IDC_ST_EXPIRES_LABEL);
    CreatePageControl(m_dtExpires, *this, L"SysDateTimePick32", L"", WS_TABSTOP | DTS_SHOWNONE, IDC_DT_EXPIRES);
    CreatePageControl(m_stFolderLinksLabel, *this, L"Static", L"Folder links:", label, IDC_ST_FOLDER_LINKS_LABEL);
    CreatePageControl(m_stFolderLinks, *this, L"Static", L"", label, IDC_ST_FOLDER_LINKS);
    CreatePageControl(m_tcFolderLinks, *this, L"SysTreeView32", L"",
                      WS_TABSTOP | WS_BORDER | TVS_SHOWSELALWAYS | TVS_LINESATROOT | TVS_HASLINES, IDC_TC_FOLDER_LINKS);
    CreatePageControl(m_stLinkNameLabel, *this, L"Static", L"Link name:", label, IDC_ST_LINK_NAME_LABEL);
    CreatePageControl(m_edLinkName, *this, L"Edit", L"", WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, IDC_ED_LINK_NAME);
    const wchar_t* rightsTexts[3] = {L"User rights:", L"Group rights:", L"World rights:"};
    // The label IDs are counted up from IDC_ST_USER_RIGHTS, so the three IDs must stay consecutive
    // and in the order user, group, world.
    for (int i = 0; i < 3; ++i)
        CreatePageControl(m_stRightsLabels[i], *this, L"Static", rightsTexts[i], label,
                          IDC_ST_USER_RIGHTS + static_cast<UINT>(i));
    // The order is read then write for user, group and world. Other code relies on it: an even
    // index is a read box, an odd one a write box, and index i also selects kRightBits[i] and
    // m_valuesCurrent.rights[i].
    const UINT rightIds[eRightCount] = {IDC_CB_USER_READ,   IDC_CB_USER_WRITE, IDC_CB_GROUP_READ,
                                        IDC_CB_GROUP_WRITE, IDC_CB_WORLD_READ, IDC_CB_WORLD_WRITE};
    for (int i = 0; i < eRightCount; ++i)
        CreatePageControl(m_cbRights[i], *this, L"Button", i % 2 == 0 ? L"Read" : L"Write", WS_TABSTOP, rightIds[i]);
    CreatePageControl(m_stContainsLabel, *this, L"Static", L"Contains:", label, IDC_ST_CONTAINS_LABEL);
    // With LVS_OWNERDATA the list stores no item texts itself; it asks for them when it has to
    // draw a row.
    CreatePageControl(m_lcContains, *this, L"SysListView32", L"",
                      WS_TABSTOP | WS_BORDER | LVS_REPORT | LVS_OWNERDATA | LVS_SHOWSELALWAYS, IDC_LC_CONTAINS);
    m_stContainsLabel.ShowWindow(SW_HIDE);
    m_lcContains.ShowWindow(SW_HIDE);
    // Set last, so that a true value means each control above has been through its creation.
    m_bControlsMade = true;
}

// Creates the controls before the base class initializes, then loads, lays out and, for anything
// but a single file, starts the count of the contents. A load that failed, in the base class or in
// LoadProperties, ends the set-up early and leaves the rows without a layout.
BOOL CDlgPropPageGeneral::OnInitDialog()
{
    CreateControls();
    CDlgPropertyPageBase::OnInitDialog();
    if (IsLoadFailed())
        return TRUE;

    if (auto* app = dynamic_cast<CKezDbManagerApp*>(AfxGetApp()))
        m_tcFolderLinks.SetImageList(app->GetCImageListOfTreeIcons(), TVSIL_NORMAL);
    // Both ends must convert to local time before the range is set; if either fails, the picker
    // keeps its default range.
    const std::optional<SYSTEMTIME> earliest = KezUtilities::LocalSystemTime(0);
    const std::optional<SYSTEMTIME> latest = KezUtilities::LocalSystemTime(kLatestExpiration);
    if (earliest && latest)
        m_dtExpires.SetRange(&*earliest, &*latest);

    // Filling the edits and the picker can send the same change notifications as typing does. The
    // flag spans the whole load, including the tree selection made while folder links are added.
    m_bFilling = true;
    LoadProperties();
    m_bFilling = false;
    if (IsLoadFailed())
        return TRUE;
    UpdateModified();

    SetFontColorForHeaderDescriptors(&m_header.stNameLabel, &m_header.stTypeLabel, &m_header.stUUIDLabel);
    for (CPropLabel* field :
         {&m_stPathLabel, &m_stNameLabel, &m_stOwnerLabel, &m_stCheckedOutLabel, &m_stLockedLabel, &m_stSizeLabel,
          &m_stCreatedLabel, &m_stModifiedLabel, &m_stModifiedByLabel, &m_stExpiresLabel, &m_stFolderLinksLabel,
          &m_stLinkNameLabel, &m_stRightsLabels[0], &m_stRightsLabels[1], &m_stRightsLabels[2], &m_stContainsLabel})
        field->SetTextColor(kPropLabelColor, true);

    LayOut();
    // A single file has no contents to sum up. For the other kinds the summary list is set up
    // before the search starts, so that it is ready when results come in.
    if (m_kind != EKind::eFile) {
        SetUpContentSummary();
        if (m_kind == EKind::eSeveral)
            ShowMultipleSelection();
        StartFindFiles();
    }

    // With several objects the name edit is disabled and cannot take the focus, so the list gets
    // it instead.
    m_pWndLastFocus = m_kind == EKind::eSeveral ? static_cast<CWnd*>(&m_lcContains) : &m_edName;
    const bool single = m_pSheet && m_pSheet->m_vecRows.size() == 1;
    // Only the write boxes, at indexes 1, 3 and 5, can be changed, and only when the sheet holds
    // exactly one row. The read boxes just display their state.
    for (int i = 0; i < eRightCount; ++i)
        m_cbRights[i].EnableWindow(i % 2 == 1 && single ? TRUE : FALSE);
    return TRUE;
}

// The visible rows top to bottom, each a label and its value controls, then the rights rows
// at the bottom; what a kind does not show is hidden.
void CDlgPropPageGeneral::LayOut()
{
    // One line of the page. A null label lets the value start at the label column and gain that
    // column's width, as the tree and the list do; a null button leaves the full value width to
    // the value.
    struct SRow
    {
        CWnd* label;
        CWnd* value;
        CWnd* button;
        int height;
    };
    const bool file = m_kind == EKind::eFile;
    // The right edge of the values minus their left edge. For a file the values end at 200,
    // because the preview starts at 204; otherwise they run to 7 units before the page edge.
    const int valueWidth = (file ? 200 : general_grid::kPageWidth - 7) - general_grid::kValueX;
    std::vector<SRow> rows;
    if (m_kind == EKind::eContainer)
        rows.push_back({&m_stPathLabel, &m_stPath, nullptr, general_grid::kRowHeight});
    if (m_kind != EKind::eSeveral) {
        rows.push_back({&m_stNameLabel, &m_edName, nullptr, general_grid::kRowHeight});
        rows.push_back({&m_stOwnerLabel, &m_cbOwner, nullptr, general_grid::kRowHeight});
    }
    if (file) {
        rows.push_back({&m_stCheckedOutLabel, &m_stCheckedOut, &m_pbCheckOut, general_grid::kRowHeight});
        rows.push_back({&m_stLockedLabel, &m_stLocked, &m_pbLock, general_grid::kRowHeight});
        rows.push_back({&m_stSizeLabel, &m_stSize, nullptr, general_grid::kRowHeight});
    }
    if (m_kind != EKind::eSeveral)
        rows.push_back({&m_stCreatedLabel, &m_stCreated, nullptr, general_grid::kRowHeight});
    if (file) {
        rows.push_back({&m_stModifiedLabel, &m_stModified, nullptr, general_grid::kRowHeight});
        rows.push_back({&m_stModifiedByLabel, &m_stModifiedBy, nullptr, general_grid::kRowHeight});
    }
    if (m_kind != EKind::eSeveral)
        rows.push_back({&m_stExpiresLabel, &m_dtExpires, nullptr, general_grid::kRowHeight});
    if (file) {
        rows.push_back({&m_stFolderLinksLabel, &m_stFolderLinks, nullptr, general_grid::kRowHeight});
        rows.push_back({nullptr, &m_tcFolderLinks, nullptr, 52});
        rows.push_back({&m_stLinkNameLabel, &m_edLinkName, nullptr, general_grid::kRowHeight});
    } else {
        // The size field is used again here: without a file it stands beside "Contains:", not
        // "Size:".
        rows.push_back({&m_stContainsLabel, &m_stSize, nullptr, general_grid::kRowHeight});
        rows.push_back({nullptr, &m_lcContains, nullptr, 110});
    }

    // Collects the placed controls. The set decides below what is shown and what gets an anchor,
    // so a control left out of it ends up hidden.
    std::set<CWnd*> shown;
    int y = general_grid::kFirstRowY;
    for (const SRow& row : rows) {
        if (row.label) {
            PlacePageControl(*row.label, general_grid::kLabelX, y + 2,
                             general_grid::kValueX - general_grid::kLabelX - 2, 8);
            shown.insert(row.label);
        }
        const int x = row.label ? general_grid::kValueX : general_grid::kLabelX;
        // A button takes 52 units from the value: a gap of 2 and its own width of 50. Its right
        // edge therefore lines up with the values in the rows without a button.
        const int width =
            valueWidth + (row.label ? 0 : general_grid::kValueX - general_grid::kLabelX) - (row.button ? 52 : 0);
        // Edits, the combo box, the picker and the tall rows start at the top of the row. Plain
        // texts sit 2 units lower and are 8 high, which puts them level with their label.
        const bool control = row.value == &m_edName || row.value == &m_cbOwner || row.value == &m_dtExpires ||
                             row.value == &m_edLinkName || row.height > general_grid::kRowHeight;
        // The height of a combo box includes its opened list, hence 80 instead of the row height;
        // with the usual height the list would have no room to drop down.
        PlacePageControl(*row.value, x, control ? y : y + 2, width,
                         control ? (row.value == &m_cbOwner ? 80 : row.height - 2) : 8);
        shown.insert(row.value);
        if (row.button) {
            PlacePageControl(*row.button, x + width + 2, y, 50, 12);
            shown.insert(row.button);
        }
        y += row.height;
    }
    // The three rights rows follow the last row at offsets 2, 14 and 26. Box 2*i is the read box
    // of row i and box 2*i+1 the write box, so row 1 holds the group boxes 2 and 3.
    for (int i = 0; i < 3; ++i) {
        const int rowY = y + 2 + i * 12;
        PlacePageControl(m_stRightsLabels[i], general_grid::kLabelX, rowY + 2,
                         general_grid::kValueX - general_grid::kLabelX - 2, 8);
        PlacePageControl(m_cbRights[2 * i], general_grid::kValueX, rowY, 50, 10);
        PlacePageControl(m_cbRights[2 * i + 1], general_grid::kValueX + 55, rowY, 50, 10);
    }
    if (file)
        PlacePageControl(m_stPreview, 204, general_grid::kFirstRowY, 90, 70);

    // Holds the controls that the rows above can name. One that is added to a row but not here
    // would be neither hidden for the other kinds nor anchored. The preview and the rights
    // controls are handled separately.
    CWnd* all[] = {&m_stPathLabel,     &m_stPath,          &m_stNameLabel,        &m_edName,
                   &m_stOwnerLabel,    &m_cbOwner,         &m_stCheckedOutLabel,  &m_stCheckedOut,
                   &m_pbCheckOut,      &m_stLockedLabel,   &m_stLocked,           &m_pbLock,
                   &m_stSizeLabel,     &m_stSize,          &m_stCreatedLabel,     &m_stCreated,
                   &m_stModifiedLabel, &m_stModified,      &m_stModifiedByLabel,  &m_stModifiedBy,
                   &m_stExpiresLabel,  &m_dtExpires,       &m_stFolderLinksLabel, &m_stFolderLinks,
                   &m_tcFolderLinks,   &m_stLinkNameLabel, &m_edLinkName,         &m_stContainsLabel,
                   &m_lcContains};
    for (CWnd* control : all)
        control->ShowWindow(shown.count(control) ? SW_SHOW : SW_HIDE);
    m_stPreview.ShowWindow(file ? SW_SHOW : SW_HIDE);

    // Anchors come after placement, and only for shown controls, since the hidden ones were not
    // placed. The tree or list is tied to all four sides and takes up the extra height when the
    // sheet grows. The rows above it stay at the top, while the link name and rights rows below it
    // move with the bottom edge.
    for (CWnd* control : all) {
        if (!shown.count(control))
            continue;
        const bool stretch = control != &m_pbCheckOut && control != &m_pbLock;
        if (control == &m_tcFolderLinks || control == &m_lcContains)
            AddAnchor(control, TOP_LEFT, BOTTOM_RIGHT);
        else if (control == &m_pbCheckOut || control == &m_pbLock)
            AddAnchor(control, TOP_RIGHT);
        else if (stretch && control != &m_stPathLabel && control != &m_stNameLabel && control != &m_stOwnerLabel &&
                 control != &m_stCheckedOutLabel && control != &m_stLockedLabel && control != &m_stSizeLabel &&
                 control != &m_stCreatedLabel && control != &m_stModifiedLabel && control != &m_stModifiedByLabel &&
                 control != &m_stExpiresLabel && control != &m_stFolderLinksLabel && control != &m_stContainsLabel)
            AddAnchor(control,
                      file && (control == &m_edLinkName || control == &m_stLinkNameLabel) ? BOTTOM_LEFT : TOP_LEFT,
                      file && (control == &m_edLinkName || control == &m_stLinkNameLabel) ? BOTTOM_RIGHT : TOP_RIGHT);
        else
            AddAnchor(control, TOP_LEFT);
    }
    SPropPageHeader::AddAnchors(*this, TOP_LEFT);
    for (int i = 0; i < 3; ++i)
        AddAnchor(&m_stRightsLabels[i], BOTTOM_LEFT);
    for (CCheckButton& box : m_cbRights)
        AddAnchor(&box, BOTTOM_LEFT);
    if (file)
        AddAnchor(&m_stPreview, TOP_RIGHT);
}

// Clears the fields, settles the kind, loads the data for it and finishes with the rights. Without
// a server or a first row, the page is marked as failed before any field is touched.
void CDlgPropPageGeneral::LoadProperties()
{
    CKezDbServer* server = GetConnectedServer(false);
    CRowFiles* row = GetFirstRow();
    if (!server || !row) {
        SetLoadFailed();
        return;
    }
    // Text in single quotes is literal in a date format, so the picker shows the word itself
    // instead of a date. FillFromRow replaces the format once there is a date to show.
    if (server->Supports(CVDBConstants::eFeatureExpirationDate)) {
        m_dtExpires.SetFormat(L"'Never'");
    } else {
        m_dtExpires.SetFormat(L"'Never (not supported)'");
        m_dtExpires.EnableWindow(FALSE);
        m_stExpiresLabel.EnableWindow(FALSE);
    }
    // A null time puts the picker into its "no date" state, which the DTS_SHOWNONE style makes
    // possible.
    m_dtExpires.SetTime(nullptr);
    for (CWnd* text :
         std::initializer_list<CWnd*>{&m_stPath, &m_edName, &m_edLinkName, &m_stCreated, &m_stModified, &m_stModifiedBy,
                                      &m_stSize, &m_stCheckedOut, &m_stLocked, &m_stFolderLinks})
        text->SetWindowTextW(L"");

    const std::size_t count = m_pSheet->m_vecRows.size();
    const bool container = IsContainerType(row->GetType());
    // The number of rows is tested before the type, so three selected files count as a multiple
    // selection, not as files. The header is filled only for a single row, because several objects
    // share no single name or UUID.
    m_kind = count > 1 ? EKind::eSeveral : (container ? EKind::eContainer : EKind::eFile);
    if (count == 1)
        FillHeader(m_header);

    bool loaded = true;
    if (m_kind == EKind::eContainer)
        loaded = LoadContainer(*server);
    else if (m_kind == EKind::eFile)
        loaded = LoadFile(*server);
    // A defective file has already been given its reduced view by LoadFile, so the icon, name and
    // rights steps below are skipped for it as well as for a failed load.
    if (!loaded || IsLoadFailed() || IsObjectDefect())
        return;

    if (m_kind != EKind::eFile) {
        m_stNameLabel.SetWindowTextW(L"Name:");
        const UINT icon = kez::properties::ContainerIconId(m_kind == EKind::eSeveral ? count : 1, row->GetType());
        auto* bitmap = new CBitmap;
        bitmap->CreateFromPixmap(kez::ui::LoadIconPixmap(icon, 64, 64));
        ShowHeaderBitmap(m_header, bitmap);
    }
    if (m_kind == EKind::eSeveral) {
        // Takes owner, expiration and creation date from the first row only; ShowMultipleSelection
        // then replaces the creation date with the multiple-selection text.
        FillFromRow(true);
    } else {
        // The name comes from m_valuesCurrent, not from the row, whose name may by now be that of
        // a folder link. Start and end of the selection are both the length, so the caret stands
        // behind the last letter and typing does not overwrite the name.
        m_edName.SetWindowTextW(m_valuesCurrent.name.c_str());
        m_edName.SetSel(static_cast<int>(m_valuesCurrent.name.size()), static_cast<int>(m_valuesCurrent.name.size()));
    }
    LoadRights();
}

// Fills the missing columns of the row through a worker session and shows them. It returns false
// after marking the load as failed, so the caller must not go on.
bool CDlgPropPageGeneral::LoadContainer(CKezDbServer& server)
{
    CRowFiles& row = *GetFirstRow();
    CVAcquireWorkerSession acquire(L"CDlgPropPageGeneral::LoadProperties", GetFirstRow()->GetServerIndex(), nullptr,
                                   L"Sorry,\nloading the properties cannot be done!\n\nReason:\nThe Kez QZ server is "
                                   L"not available anymore!",
                                   L"Sorry,\nloading the properties cannot be done!\n\nReason:\nNo worker session "
                                   L"could be acquired.\nPlease wait until another job is done and then try again.");
    auto* session = acquire.GetSession();
    if (!session) {
        SetLoadFailed();
        return false;
    }
    const CUUID uuid = row.GetUUID();
    // A null UUID has no path. An empty path then skips the column fill in the condition below and
    // leads to the same error message as a fill that failed.
    const std::wstring path = uuid.IsNull() ? std::wstring() : server.GetPathName(uuid, false);
    bool found = true;
    const bool filled = !path.empty() && row.FillColumns(session, 0x802C, true, &found);
    if (!filled) {
        SetLoadFailed();
        const std::wstring text = L"Sorry,\nThe folder/project could not be opened.\nThe following error occurred:\n" +
                                  CKezDbServerBase::GetErrorStringFromLastDBERROR(session, false) +
                                  L"\n\nThe properties for this folder/project can therefore not be displayed!";
        AfxMessageBox(text.c_str(), MB_OK | MB_ICONEXCLAMATION | MB_TOPMOST);
        return false;
    }
    FillFromRow(true);
    m_valuesCurrent.name = row.GetName().GetText();
    m_stPath.SetWindowTextW(ParentPathText(path).c_str());
    return true;
}

// Opens the file, refreshes its row and shows header icon, preview and folder links. False means
// that either the load failed or the defect view is up; the caller tells these apart by the flags
// they set.
bool CDlgPropPageGeneral::LoadFile(CKezDbServer& server)
{
    CRowFiles& row = *GetFirstRow();
    const CUUID uuid = row.GetUUID();
    // Shows what the row already holds, so that the page is not blank while the file is opened.
    // The second call further down repeats this with the refreshed columns.
    FillFromRow(false);
    CVDBFile file(&server);
    // Takes the results of HandleOpenFailure: 0 gives up, 1 shows the defect view, 2 goes on. It
    // starts at 2 because a file that opens at once needs no decision.
    int decision = 2;
    if (file.Open(uuid, CVDBFile::eOpenRead) != 0) {
        decision = HandleOpenFailure(uuid, file);
        if (decision == 0) {
            SetLoadFailed();
            return false;
        }
        if (decision == 1) {
            ShowDefectView();
            return false;
        }
    }
    {
        // The block limits the life of the acquired session to the column fill and the name
        // lookup; the drawing that follows does without it.
        CVAcquireWorkerSession acquire(
            L"CDlgPropPageGeneral::LoadProperties", row.GetServerIndex(), nullptr,
            L"Sorry,\nloading the properties cannot be done!\n\nReason:\nThe Kez QZ server is not available anymore!",
            L"Sorry,\nloading the properties cannot be done!\n\nReason:\nNo worker session could be acquired.\nPlease "
            L"wait until another job is done and then try again.");
        auto* session = acquire.GetSession();
        if (!session) {
            SetLoadFailed();
            return false;
        }
        bool found = true;
        // A failed fill ends the load only if the row was also reported as not found. As found
        // starts out true, a fill that fails without clearing it lets the page go on with the
        // columns it has.
        if (!row.FillColumns(session, 0xC5FF, true, &found) && !found) {
            SetLoadFailed();
            const std::wstring text = L"Sorry,\nThe file could not be opened.\nThe following error occurred:\n" +
                                      CKezDbServerBase::GetErrorStringFromLastDBERROR(session, false) +
                                      L"\n\nThe properties for this file can therefore not be displayed!";
            AfxMessageBox(text.c_str(), MB_OK | MB_ICONEXCLAMATION | MB_TOPMOST);
            return false;
        }
        // Asks for the file's own name, because AddFolderLink may already have set the row's name
        // to that of a link. The result goes into the loaded and the current values alike, so it
        // does not count as a change.
        std::wstring name = session->GetName(uuid);
        if (name.empty())
            name = row.GetName().GetText();
        m_valuesLoaded.name = m_valuesCurrent.name = name;
    }
    DrawIconFromRow();
    FillFromRow(false);
    const std::uint64_t size = row.GetSizeAndType().m_ui64Size;
    if (size > 0 && file.IsOpen())
        ShowPreview(file);
    file.Close();
    // An empty link name after the fill means that no link was selected or found. The blinking
    // then starts, and a later FillFolderLinks that finds links stops it.
    if (m_edLinkName.GetWindowTextLength() == 0) {
        m_stFolderLinks.SetWindowTextW(kNoFolderLinks);
        m_stFolderLinks.SetTextColor(kPropChangedColor, true);
        SetTimer(kBlinkTimer, kBlinkMs);
    }
    return true;
}

void CDlgPropPageGeneral::FillOwners()
{
    const unsigned short server = GetFirstRow()->GetServerIndex();
    CVQZServersData::NameMap users;
    CVQZServersData::GetUserNames(server, &users);
    m_cbOwner.ResetContent();
    for (const auto& [id, name] : users) {
        const int index = m_cbOwner.AddString(name.c_str());
        if (index >= 0)
            m_cbOwner.SetItemData(index, id);
    }
}

// Copies the row into the controls and m_valuesCurrent. It can run more than once for a page,
// since the owner list and the folder links are emptied before they are filled again. For a
// container it stops after the creation date.
void CDlgPropPageGeneral::FillFromRow(bool bContainer)
{
    CRowFiles& row = *GetFirstRow();
    const unsigned short server = row.GetServerIndex();
    FillOwners();
    const std::uint16_t owner = row.HasOwner() ? row.GetOwnerID() : 0;
    for (int i = 0; i < m_cbOwner.GetCount(); ++i) {
        if (m_cbOwner.GetItemData(i) == owner) {
            m_cbOwner.SetCurSel(i);
            break;
        }
    }
    // The owner is recorded even if no entry matched, so an ID missing from the user list is kept
    // although the box shows no selection.
    m_valuesCurrent.owner = owner;

    const AD<CTimeVQZA>* expiration = row.GetColumnHolder<CTimeVQZA>(CRowFiles::eColExpirationDate);
    if (expiration && expiration->Get() && expiration->Get()->IsSet()) {
        if (const std::optional<SYSTEMTIME> picked = KezUtilities::LocalSystemTime(expiration->Get()->GetTime())) {
            m_dtExpires.SetTime(&*picked);
            // Without this the picker would hold the date but still show the literal text set in
            // LoadProperties.
            m_dtExpires.SetFormat(LocaleDateTimeFormat().c_str());
        }
        m_valuesCurrent.expiration = expiration->Get()->GetTime();
    }
    m_stCreated.SetWindowTextW(row.HasDateCreated() ? DateTimeText(row.GetDateCreated()).c_str() : L"N/A");
    if (bContainer)
        return;

    m_edName.SetWindowTextW(row.GetName().GetText().c_str());
    m_stModified.SetWindowTextW(row.HasDateModified() ? DateTimeText(row.GetDateModified()).c_str() : L"N/A");
    m_stModifiedBy.SetWindowTextW(UserName(server, row.HasModifiedBy() ? row.GetModifiedByID() : 0).c_str());
    m_valuesCurrent.checkedOutBy = GetCheckedOutByID(row);
    m_valuesCurrent.lockedBy = GetLockedByID(row);
    UpdateCheckOutTexts();
    ShowSize(row.GetSizeAndType().m_ui64Size);
    FillFolderLinks();
}

// Sets names, button captions and button states from m_valuesCurrent. A button offers the opposite
// of the current state, so the caption changes as soon as there is a holder.
void CDlgPropPageGeneral::UpdateCheckOutTexts()
{
    const unsigned short server = GetFirstRow()->GetServerIndex();
    m_stCheckedOut.SetWindowTextW(UserName(server, m_valuesCurrent.checkedOutBy).c_str());
    m_pbCheckOut.SetWindowTextW(m_valuesCurrent.checkedOutBy ? L"Check in" : L"Check out");
    m_stLocked.SetWindowTextW(UserName(server, m_valuesCurrent.lockedBy).c_str());
    m_pbLock.SetWindowTextW(m_valuesCurrent.lockedBy ? L"Unlock" : L"Lock");

    // Only the holder or an administrator gives a check-out or lock back.
    const CKezDbServer* connection = GetConnectedServer(true);
    const int me = connection ? connection->GetUser().GetID() : 0;
    const bool admin = connection && connection->GetUser().GetGroupID() == 1;
    // True if somebody else holds the object and the user is no administrator. With user 5, holder
    // 7 disables the button, while holder 5 or 0 leaves it enabled. Without a connection me is 0
    // and admin false, so any holder disables it.
    const auto othersHold = [&](std::uint16_t holder) { return holder != 0 && holder != me && !admin; };
    m_pbCheckOut.EnableWindow(othersHold(m_valuesCurrent.checkedOutBy) ? FALSE : TRUE);
    m_pbLock.EnableWindow(othersHold(m_valuesCurrent.lockedBy) ? FALSE : TRUE);
}

void CDlgPropPageGeneral::ShowSize(std::uint64_t size)
{
    m_stSize.SetWindowTextW(kez::properties::SizeWithBytesText(size).c_str());
}

void CDlgPropPageGeneral::ShowPreview(const CVDBFile& file)
{
    CVPBM picture;
    // The preview is optional: a picture that cannot be read or is empty leaves the field blank
    // and does not stop the page from loading.
    try {
        if (!file.GetIcon(picture) || picture.IsEmpty())
            return;
    } catch (...) {
        return;
    }
    if (kez::properties::DrawPreviewBitmap(picture, m_bmpPreview))
        m_stPreview.SetBitmap(m_bmpPreview);
}

void CDlgPropPageGeneral::DrawIconFromRow()
{
    CRowFilesForVListCtrlI large(*GetFirstRow());
    // The bitmap is deleted here only if the row yields no image. Otherwise the pointer is handed
    // to ShowHeaderBitmap and must not be deleted in this method.
    auto* bitmap = new CBitmap;
    if (large.ComputeImageAndBitmap(nullptr, bitmap, nullptr) == 0) {
        delete bitmap;
        return;
    }
    ShowHeaderBitmap(m_header, bitmap);
}

// Shows only the icon and header of a file that could not be opened, and marks the whole sheet as
// defective. The mark is appended to the present title, so each further call would append it
// again.
void CDlgPropPageGeneral::ShowDefectView()
{
    DrawIconFromRow();
    m_pSheet->m_bObjectDefect = true;
    FillHeader(m_header);
    std::wstring title;
    m_pSheet->GetWindowText(title);
    m_pSheet->SetTitle((title + L"  -  *** DEFECT ***").c_str());
}

// Asks the user what to do with a file that does not open and carries it out. Returns 0 to give
// up, 1 to show the defect view, and 2 when the file was restored and is now open in the object
// passed in, so LoadFile can go on with it.
int CDlgPropPageGeneral::HandleOpenFailure(const CUUID& uuid, CVDBFile& file)
{
    CKezDbServer* server = GetConnectedServer(false);
    if (!server)
        return 0;
    const std::wstring name = GetFirstRow()->GetName().GetText();
    // For a deleted file there is nothing to restore or remove, so the question is skipped.
    if (file.GetLastError() == -32717) {
        AfxMessageBox((L"File '" + name + L"' has been deleted!").c_str(), MB_OK | MB_ICONEXCLAMATION | MB_TOPMOST);
        return 0;
    }
    XMSGBOXPARAMS params;
    params.buttonTexts = {{IDYES, L"Restore file"}, {IDNO, L"Remove file"}, {IDCANCEL, L"Open anyway"}};
    const std::wstring question = L"The file '" + name +
                                  L"' could not be opened because of a serious error!\nYou can now try to restore it "
                                  L"or remove it completely from the database.";
    // The standard buttons carry other captions here: Yes restores, No removes, Cancel opens
    // anyway. The mask keeps the low byte, which is enough for these button IDs (6, 7 and 2).
    const int answer =
        XMessageBox(GetSafeHwnd(), question.c_str(), L"A T T E N T I O N !", MB_YESNOCANCEL | MB_ICONSTOP, &params) &
        0xFF;
    // Returns 0 whether or not the removal worked, as there are no properties to show in either
    // case. Only the path after a failed restore asks for the error details.
    const auto remove = [&](bool detailed) {
        if (server->KillFile(uuid) != 0) {
            std::wstring text = L"The invalid file could not be removed from the database!";
            if (detailed)
                text += L"\n\nError:\n" + CKezDbServerBase::GetErrorStringFromLastDBERROR(server, false);
            AfxMessageBox(text.c_str(), MB_OK | MB_ICONEXCLAMATION | MB_TOPMOST);
        } else {
            AfxMessageBox(L"The invalid file has been successfully removed from the database!",
                          MB_OK | MB_ICONINFORMATION | MB_TOPMOST);
        }
        return 0;
    };
    if (answer == IDYES) {
        if (server->RestoreFile(uuid) == 0) {
            AfxMessageBox(L"The invalid file has been successfully restored to a valid file!",
                          MB_OK | MB_ICONINFORMATION | MB_TOPMOST);
            if (file.Open(uuid, CVDBFile::eOpenRead) != 0) {
                const std::wstring text = L"The restored file could not be opened.\nThe following error occurred:\n" +
                                          CKezDbServerBase::GetErrorStringFromLastDBERROR(server, false) +
                                          L"\n\nThe properties for this file can therefore not be displayed!";
                AfxMessageBox(text.c_str(), MB_OK | MB_ICONEXCLAMATION | MB_TOPMOST);
                return 0;
            }
            return 2;
        }
        const std::wstring text = L"The file could not be restored!\n\nError:\n" +
                                  CKezDbServerBase::GetErrorStringFromLastDBERROR(server, false) +
                                  L"\n\nIt is recommended now to remove this invalid file completely from the "
                                  L"database.\nDo you want to remove this file from the database?";
        // The second button, No, is the default, so pressing Enter without reading does not remove
        // the file. Any answer but Yes falls back to the defect view.
        if (AfxMessageBox(text.c_str(), MB_YESNO | MB_DEFBUTTON2 | MB_ICONQUESTION | MB_TOPMOST) != IDYES)
            return 1;
        return remove(true);
    }
    if (answer == IDNO)
        return remove(false);
    if (answer == IDCANCEL)
        return 1;
    return 0;
}

// Merges the rights of the selected rows into one state per box: 0 off, 1 on, 2 mixed. It also
// takes the finished values as the loaded state, so it has to run after everything else is filled.
void CDlgPropPageGeneral::LoadRights()
{
    const CRowFiles& first = *GetFirstRow();
    for (int& value : m_valuesCurrent.rights)
        value = 0;
    if (first.HasAccessRights()) {
        const std::uint16_t rights = first.GetAccessRights();
        for (int i = 0; i < eRightCount; ++i)
            m_valuesCurrent.rights[i] = (rights & kRightBits[i]) ? 1 : 0;
        for (std::size_t r = 1; r < m_pSheet->m_vecRows.size(); ++r) {
            const CRowFiles* other = m_pSheet->m_vecRows[r];
            if (!other->HasAccessRights())
                break;
            const std::uint16_t otherRights = other->GetAccessRights();
            // Once a box is mixed it stays mixed. With the bits 1, 0, 0 the second row differs and
            // sets 2; the third matches the 0 that a mixed state compares as, and the extra test
            // for 2 keeps the result.
            for (int i = 0; i < eRightCount; ++i)
                if (((otherRights & kRightBits[i]) ? 1 : 0) != (m_valuesCurrent.rights[i] == 1 ? 1 : 0) ||
                    m_valuesCurrent.rights[i] == 2)
                    m_valuesCurrent.rights[i] = 2;
        }
    }
    // From here on a difference between the two sets means a change by the user. A value put into
    // m_valuesCurrent later by code has to go into m_valuesLoaded as well, as AddFolderLink does.
    m_valuesLoaded = m_valuesCurrent;
    for (int i = 0; i < eRightCount; ++i) {
        // A box shows the mixed state only in three-state mode, so the mode is set before the
        // check. Boxes with a clear state keep two states.
        if (m_valuesCurrent.rights[i] == 2)
            m_cbRights[i].SetThreeState(true);
        m_cbRights[i].SetCheck(m_valuesCurrent.rights[i]);
    }
}

void CDlgPropPageGeneral::ShowMultipleSelection()
{
    m_edName.SetWindowTextW(kez::properties::kMultiSelectionText);
    m_edName.EnableWindow(FALSE);
    for (CWnd* text :
         std::initializer_list<CWnd*>{&m_stPath, &m_stCreated, &m_header.stName, &m_header.stType, &m_header.edUUID})
        text->SetWindowTextW(kez::properties::kMultiSelectionText);
    m_lcContains.SetFocus();
}

// The flag comes first, so that a running count learns of the end before the controls go. The
// static controls let go of their bitmaps before the preview bitmap is deleted, so that neither
// refers to a deleted object.
void CDlgPropPageGeneral::OnDestroy()
{
    m_bWindowGone = true;
    m_hWndTarget = nullptr;
    KillTimer(kBlinkTimer);
    m_header.stIcon.SetBitmap(nullptr);
    m_stPreview.SetBitmap(nullptr);
    m_bmpPreview.DeleteObject();
    CDlgPropertyPageBase::OnDestroy();
}

// Serves the blinking warning only; ticks of other timers are ignored.
void CDlgPropPageGeneral::OnTimer(UINT_PTR nIDEvent)
{
    if (nIDEvent != kBlinkTimer)
        return;
    m_bBlinkOn = !m_bBlinkOn;
    m_stFolderLinks.SetWindowTextW(m_bBlinkOn ? L"" : kNoFolderLinks);
}

// ---- Folder links ----

void CDlgPropPageGeneral::FillFolderLinks()
{
    if (m_tcFolderLinks.GetCount() > 0) {
        if (const SFolderLink* selected = GetSelectedLink()) {
            // The folder is copied because the pointer leads into m_mapTreeLinks, which is cleared
            // a few lines below. AddFolderLink uses the copy to select the same folder again.
            m_uuidSelectedBeforeRefill = selected->folder;
            m_bHaveSelectedBeforeRefill = true;
        }
        // The tree is emptied while the maps still know its items. A selection change sent during
        // the deletion looks up its item in m_mapTreeLinks, and a miss there is reported as a
        // failed assertion.
        m_tcFolderLinks.DeleteAllItems();
        m_mapTreeLinks.clear();
        m_mapLinks.clear();
        m_valuesCurrent.linkNames.clear();
        m_valuesLoaded.linkNames.clear();
    }
    CKezDbServer* server = GetConnectedServer(true);
    if (server) {
        CVDBFile file(server);
        file.EnumFolderLinks(
            GetFirstRow()->GetUUID(),
            [this](const char* path, const VDBFD* record, void*) {
                // A link to a folder that does not exist names no folder to show or rename in.
                return (record != nullptr && record->IsMissing()) || AddFolderLink(path, record);
            },
            nullptr, 0x80006);
    }
    // No added link matched the wanted selection, so the first one is taken; the link name edit
    // then has a folder to refer to.
    if (!m_tcFolderLinks.GetSelectedItem()) {
        if (HTREEITEM first = m_tcFolderLinks.GetRootItem()) {
            m_tcFolderLinks.SelectItem(first);
            const auto found = m_mapTreeLinks.find(first);
            if (found != m_mapTreeLinks.end())
                m_edLinkName.SetWindowTextW(m_valuesCurrent.linkNames[found->second.folder].c_str());
        }
    }
    const CRowFiles& row = *GetFirstRow();
    const AD<unsigned int>* links = row.GetColumnHolder<unsigned int>(CRowFiles::eColFolderLinks);
    // With neither a tree item nor a count in the row, the warning and its blinking are left
    // alone.
    if (m_mapTreeLinks.empty() && !(links && links->Get() && *links->Get() > 0))
        return;
    KillTimer(kBlinkTimer);
    m_stFolderLinks.SetTextColor(kPropLabelColor, false);
    m_stFolderLinks.SetTextColor(0, true);
    // The number comes from the row's column, not from the tree. The two can differ, for example
    // because links to missing folders are not added to the tree.
    m_stFolderLinks.SetWindowTextW(std::to_wstring(links && links->Get() ? *links->Get() : 0).c_str());
}

// Adds one link to the tree, to both maps and to both sets of values. Returns false, without
// adding anything, for missing data, for a record that is the object itself, and for a path that
// does not begin with a separator.
bool CDlgPropPageGeneral::AddFolderLink(const char* folderPath, const VDBFD* record)
{
    CKezDbServer* server = GetConnectedServer(true);
    CRowFiles& row = *GetFirstRow();
    if (!server || !record || !folderPath || record->uuid == row.GetUUID())
        return false;
    std::wstring path = kez::utils::Utf8ToWide(folderPath);
    if (path.empty() || (path.front() != L'\\' && path.front() != L'/'))
        return false;
    std::replace(path.begin(), path.end(), L'/', L'\\');
    // Asks for the object's name within this folder, which can differ from link to link. If there
    // is none, the error text takes its place in the tree.
    std::wstring name = server->GetName(record->uuid, row.GetUUID());
    if (name.empty())
        name = L"Error: " + CKezDbServerBase::GetErrorStringFromLastDBERROR(server, false);

    const int image = kez::explore::GetImageIndexForObjectType(record->type);
    const std::wstring text = path + L" (" + name + L")";
    HTREEITEM item = m_tcFolderLinks.InsertItem(text.c_str(), image, image, TVI_ROOT, TVI_SORT);
    SFolderLink link{record->uuid, path, kez::utils::Utf8ToWide(record->name.c_str()), record->type};
    m_mapLinks[link.folder] = link;
    m_mapTreeLinks[item] = link;
    m_valuesCurrent.linkNames[link.folder] = name;
    m_valuesLoaded.linkNames[link.folder] = name;

    const AD<CUUID>* listing = row.GetFolderUUIDValue();
    const bool isListing = listing && listing->Get() && *listing->Get() == link.folder;
    // When the link lies in the folder through which the row was listed, the row takes over its
    // name. This precedes the selection below, which compares the row's name.
    if (isListing)
        row.SetName(name);
    if (!m_tcFolderLinks.GetSelectedItem()) {
        // After a refill only the folder selected before is chosen. On the first fill it is the
        // listing folder or the first link named like the row. Once an item is selected, later
        // links do not change it.
        const bool select = m_bHaveSelectedBeforeRefill ? m_uuidSelectedBeforeRefill == link.folder
                                                        : (isListing || row.GetName().GetText() == name);
        if (select) {
            m_tcFolderLinks.SelectItem(item);
            m_edLinkName.SetWindowTextW(name.c_str());
        }
    }
    return true;
}

// Returns null if nothing is selected or the item is unknown. The pointer leads into
// m_mapTreeLinks and is valid only until FillFolderLinks clears that map.
const CDlgPropPageGeneral::SFolderLink* CDlgPropPageGeneral::GetSelectedLink() const
{
    HTREEITEM item = m_tcFolderLinks.GetSelectedItem();
    if (!item)
        return nullptr;
    const auto found = m_mapTreeLinks.find(item);
    if (found == m_mapTreeLinks.end()) {
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", true);
        return nullptr;
    }
    return &found->second;
}

void CDlgPropPageGeneral::OnFolderLinkSelChanged(NMHDR*, LRESULT* pResult)
{
    if (pResult)
        *pResult = 0;
    if (const SFolderLink* link = GetSelectedLink()) {
        // The old value is restored instead of false, because this handler can also run during the
        // load, when SelectItem changes the selection; clearing the flag would end the protection
        // too early.
        const bool filling = m_bFilling;
        m_bFilling = true;
        // The name is taken from the current values, so a name edited for one link is still there
        // when the user returns to it.
        m_edLinkName.SetWindowTextW(m_valuesCurrent.linkNames[link->folder].c_str());
        m_bFilling = filling;
        MarkField(m_stLinkNameLabel, m_valuesCurrent.linkNames[link->folder] != m_valuesLoaded.linkNames[link->folder]);
    }
}

void CDlgPropPageGeneral::OnFolderLinkDblClk(NMHDR*, LRESULT* pResult)
{
    if (pResult)
        *pResult = 0;
    OnOpenInExplorer();
}

// Serves both the menu command and the double click. If the main window or the folder view is not
// available, nothing happens.
void CDlgPropPageGeneral::OnOpenInExplorer()
{
    const SFolderLink* link = GetSelectedLink();
    if (!link || !GetConnectedServer(false))
        return;
    auto* main = dynamic_cast<CMainFrame*>(AfxGetMainWnd());
    auto* view = main ? dynamic_cast<CVExploreViewServersAndFolders*>(
                            CVExploreFrame::GetViewServersAndFolders(main->GetExploreFrame()))
                      : nullptr;
    if (view)
        view->SelectFolderOrProject(GetFirstRow()->GetServerIndex(), link->folder, nullptr, GetFirstRow()->GetUUID());
}

void CDlgPropPageGeneral::OnFolderLinkProperties()
{
    const SFolderLink* link = GetSelectedLink();
    if (!link || !GetConnectedServer(false))
        return;
    auto* main = dynamic_cast<CMainFrame*>(AfxGetMainWnd());
    if (!main)
        return;
    // A row built just for this call from the stored link data. It is a local, so its address must
    // not be kept after ShowPropertiesOfRow returns.
    CRowFiles row(GetFirstRow()->GetServerIndex(), link->folder, link->name, link->type, 0, false);
    main->ShowPropertiesOfRow(m_pSheet ? m_pSheet->GetParent() : nullptr, &row);
}

void CDlgPropPageGeneral::OnFolderLinkRClick(NMHDR*, LRESULT* pResult)
{
    // A nonzero result tells the tree to skip its own handling of the right click.
    if (pResult)
        *pResult = 1;
    const QPoint position = QCursor::pos();
    POINT cursor{position.x(), position.y()};
    POINT local = cursor;
    m_tcFolderLinks.ScreenToClient(&local);
    if (HTREEITEM hit = m_tcFolderLinks.HitTest(CPoint(local.x, local.y)))
        m_tcFolderLinks.SelectItem(hit);
    const SFolderLink* link = m_tcFolderLinks.GetSelectedItem() ? GetSelectedLink() : nullptr;
    if (!link) {
        AfxMessageBox(kez::properties::kNoFolderLinksMessage, MB_OK | MB_ICONEXCLAMATION | MB_TOPMOST);
        return;
    }
    m_edLinkName.SetWindowTextW(m_valuesCurrent.linkNames[link->folder].c_str());
    CMenu menu;
    if (!menu.CreatePopupMenu())
        return;
    menu.AppendMenu(MF_STRING, ID_FOLDER_LINK_OPEN_IN_EXPLORER, L"Open in &explorer");
    const std::wstring properties = kez::properties::FolderLinkPropertiesText(link->type, link->name);
    menu.AppendMenu(MF_STRING, ID_FOLDER_LINK_PROPERTIES, properties.c_str());
    // The page itself is the menu's owner, so the chosen command arrives at its two ID_FOLDER_LINK
    // handlers.
    menu.TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, cursor.x, cursor.y, this);
}

// Copies a link as a full path. The item "\Projects\Tools (a.txt)" with the name "a.txt" is cut at
// index 15 and becomes "\Projects\Tools\a.txt". If the current name is not in the item text, for
// example after an edit, the text is copied unchanged.
void CDlgPropPageGeneral::CopyFolderLinkToClipboard()
{
    // A drop-highlighted item goes before the selected one.
    HTREEITEM item = m_tcFolderLinks.GetDropHilightItem();
    if (!item)
        item = m_tcFolderLinks.GetSelectedItem();
    if (!item)
        return;
    const std::wstring text = m_tcFolderLinks.GetItemText(item);
    const auto found = m_mapTreeLinks.find(item);
    if (found != m_mapTreeLinks.end()) {
        const std::wstring& name = m_valuesCurrent.linkNames[found->second.folder];
        const std::size_t at = text.find(L" (" + name);
        if (at != std::wstring::npos) {
            ClipboardUtility::CopyTextToClipboard(text.substr(0, at) + L"\\" + name, m_tcFolderLinks.GetSafeHwnd());
            return;
        }
    }
    ClipboardUtility::CopyTextToClipboard(text, m_tcFolderLinks.GetSafeHwnd());
}

// Takes Ctrl+C only while the tree has the focus, so that the edits keep their own copy command.
// TRUE ends the handling of the key; everything else goes to the base class.
BOOL CDlgPropPageGeneral::PreTranslateMessage(MSG* pMsg)
{
    if (pMsg && pMsg->message == WM_KEYDOWN && pMsg->wParam == 'C' && (GetKeyState(VK_CONTROL) & 0x8000) != 0 &&
        m_tcFolderLinks.GetSafeHwnd() && CWnd::GetFocus() == &m_tcFolderLinks) {
        CopyFolderLinkToClipboard();
        return TRUE;
    }
    return CDlgPropertyPageBase::PreTranslateMessage(pMsg);
}

namespace kez::properties {

// Returns the page as its base class, so callers can create it without knowing
// CDlgPropPageGeneral. It is allocated with new and nothing here keeps or deletes it.
CDlgPropertyPageBase* NewPropPageGeneral(CDlgPropertySheet* pSheet)
{
    return new CDlgPropPageGeneral(pSheet);
}

} // namespace kez::properties
