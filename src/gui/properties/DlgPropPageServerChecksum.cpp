/*
 * Shows a server's checksums, one per kind, and compares them with those of the other connected
 * servers in a tree. A refresh, a server expansion or a late login only puts up the progress bar
 * and starts a timer; the blocking work then runs from OnTimer, one progress pass per checksum.
 * CalculateChecksums first fills m_aOwnChecksums and only then attaches the other servers, because
 * each tree entry is judged against those values. Root items carry a server id as item data and
 * their children carry a kind, and the context menu reads both to open the comparison windows for
 * the right pair.
 */
#include "gui/properties/DlgPropPageServerChecksum.h"

#include "base/abstractdata/RowFiles.h"
#include "base/platform/kezdbi/VDBAdmin.h"
#include "base/platform/kezdbi/VDBEngine.h"
#include "base/platform/kezdbi/VDBResult.h"
#include "base/platform/win/MessageBox.h"
#include "base/serverdata/VQZServersData.h"
#include "base/servers/KezDbServer.h"
#include "base/servers/KezDbServers.h"
#include "base/servers/VAcquireWorkerSession.h"
#include "base/utilities/FormatUtilities.h"
#include "base/utilities/KezDebug.h"
#include "base/utilities/TextConversion.h"
#include "gui/platform/ui/ControlDefs.h"
#include "gui/platform/ui/DataExchange.h"
#include "gui/platform/ui/Dialog.h"
#include "gui/platform/ui/Gdi.h"
#include "gui/platform/ui/Menu.h"
#include "gui/platform/ui/MenuDefs.h"
#include "gui/platform/ui/MessageMap.h"
#include "gui/platform/ui/Resources.h"
#include "gui/platform/ui/TreeViewDefs.h"
#include "gui/platform/ui/WaitCursor.h"
#include "gui/platform/ui/WinApp.h"
#include "gui/properties/DlgPropPageServerWindows.h"
#include "gui/properties/DlgPropertySheet.h"
#include "gui/properties/PageControlCreation.h"
#include "gui/properties/PropertyPageMakers.h"
#include "gui/shell/frame/MainFrame.h"
#include "gui/shell/frame/PropertiesDispatcher.h"

#include <QCursor>

#include <cstdio>
#include <vector>

namespace {

using ChecksumPage = CDlgPropPageServerChecksum;

// Stands in the page's own fields while their passes run, until each is replaced by a result or an
// error text.
constexpr wchar_t kReceiving[] = L"Receiving data...";
constexpr char kTavikStatement[] = "RQL GET TVK CHECKSUM";
constexpr std::uint32_t kTavikTimeoutMs = 30000;

// One static text of the page. Its height is not kept here, since CreateControls gives every label
// 8 units.
struct SChecksumLabel
{
    UINT id;
    const wchar_t* text;
    int x, y, cx;
};

// Descriptor labels and captions, in dialog units; the first three are the header's, the
// next six the checksum descriptors.
constexpr SChecksumLabel kChecksumLabels[] = {
    {ChecksumPage::IDC_ST_NAME_LABEL, L"Name:", 7, 7, 48},
    {ChecksumPage::IDC_ST_TYPE_LABEL, L"Type:", 7, 18, 48},
    {ChecksumPage::IDC_ST_VERSION_LABEL, L"Version:", 7, 29, 48},
    {ChecksumPage::IDC_ST_TOTAL_LABEL, L"Total server checksum:", 7, 48, 120},
    {ChecksumPage::IDC_ST_STRUCTURE_LABEL, L"Folder structure only:", 7, 59, 120},
    {ChecksumPage::IDC_ST_STRUCTURE_DATA_LABEL, L"Folder structure incl. file data: ", 7, 70, 120},
    {ChecksumPage::IDC_ST_DATA_LABEL, L"File data only:", 7, 81, 120},
    {ChecksumPage::IDC_ST_REFERENCES_LABEL, L"File references only:", 7, 92, 120},
    {ChecksumPage::IDC_ST_TAVIK_LABEL, L"Tavik tables:", 7, 103, 120},
    {ChecksumPage::IDC_ST_TREE_LABEL, L"Checksums of the other server(s) where logged in:", 7, 120, 200},
    {ChecksumPage::IDC_ST_HEALTH_LED_LABEL, L"Health", 250, 7, 43},
    {ChecksumPage::IDC_ST_DISK_LED_LABEL, L"Disk", 250, 18, 43},
    {ChecksumPage::IDC_ST_MEMORY_LED_LABEL, L"Memory", 250, 29, 43},
};
// These two index kChecksumLabels by position: rows 3 to 8 get the descriptor colour in
// OnSetActive, so a row inserted further up would shift the range.
constexpr std::size_t kChecksumLabelsFirst = 3;
constexpr std::size_t kChecksumLabelsCount = 6;

// By kind 1 to 6: the tree item's label.
constexpr const wchar_t* kItemLabels[] = {
    L"Total server checksum (", L"Folder structure only (", L"Folder structure incl. filedata (",
    L"File data only (",        L"File references only (",  L"Tavik tables (",
};
// The tree's images 0 to 7, then the two overlays.
constexpr UINT kImageIcons[] = {543, 704, 3912, 3900, 4016, 207, 5077, 4000};
constexpr UINT kIconDiffers = 706;
constexpr UINT kIconFailed = 707;

// Finds the registered server behind a connection by its display name, because a borrowed session
// is not itself the entry in the server list. Gives 0 when there is no list and then leaves
// *server untouched, so callers initialise it.
std::uint16_t ServerIdByName(const CKezDbServerBase& connection, CKezDbServer** server = nullptr)
{
    CKezDbServers* servers = CKezDbServers::PeekInstance();
    return servers ? servers->GetServerIdByName(CKezDbServerBase::GetDisplayName(&connection), server) : 0;
}

// Ids run from 1 to 254. The 0 that GetOwnServerId and ServerIdByName use for "none" is therefore
// refused here.
bool IsValidServerId(std::uint16_t id)
{
    return id >= 1 && id <= 254;
}

// Looks the server up anew on every call, giving null for an id out of range or a missing list.
// Callers keep ids across timers and menus and resolve them here when needed.
CKezDbServer* ConnectedServer(std::uint16_t id)
{
    CKezDbServers* servers = IsValidServerId(id) ? CKezDbServers::PeekInstance() : nullptr;
    return servers ? servers->GetServer(id) : nullptr;
}

// Accepts null, so the result of ConnectedServer can be passed straight in.
bool SupportsTavik(const CKezDbServer* server)
{
    return server && server->Supports(CVDBConstants::eFeatureTavik);
}

// Reads the connection's last error, so it is called directly after the request that failed.
std::wstring ErrorText(const CKezDbServerBase& connection)
{
    return L"Checksum determination failed with error code: (" +
           CKezDbServerBase::GetErrorCodeAsString(connection.GetLastErrorDetail()) + L")";
}

CPoint CursorPos()
{
    const QPoint pos = QCursor::pos();
    return CPoint(pos.x(), pos.y());
}

} // namespace

// Keeps only the pointer the borrow object hands out, so the borrow has to be declared first and
// stay in scope as long as the access is used.
CChecksumAccess::CChecksumAccess(CVAcquireExecuteSessionBase& borrow) : m_pSession(borrow.GetSession())
{
    // Sets the code at once, so GetText and the callers' switches give the right answer even when
    // no checksum was ever requested.
    if (!m_pSession)
        m_nCode = eNoSession;
}

// The text shown in place of a checksum. An obtained result also yields the N/A text, so callers
// test m_nCode first and format the checksum themselves.
std::wstring CChecksumAccess::GetText() const
{
    switch (m_nCode) {
    case eObtained:
    case eNotAvailable:
        return kNA;
    case eNoAdministrator:
        return L"Administrator rights needed!";
    // Supports is called only to fill info; its own result is ignored, and the first version with
    // the feature goes into the message.
    case eTooOldServer: {
        CKezDbI::CSupportInfo info;
        CKezDbI::Supports(DBVERSION(), CVDBConstants::eFeatureServerChecksum, &info);
        return L"Server version " + kez::utils::Utf8ToWide(info.GetFirstVersion().ToString(true)) + L" is required!";
    }
    case eNoSession:
        return L"Cannot get a session for this server!";
    case eServerError:
        return m_strError;
    default:
        return L"Cannot get last error code!";
    }
}

BEGIN_MESSAGE_MAP(CDlgPropPageServerChecksum, CDlgPropertyPageBase)
ON_WM_CONTEXTMENU()
ON_WM_TIMER()
ON_COMMAND(CDlgPropPageServerChecksum::IDC_PB_REFRESH, &CDlgPropPageServerChecksum::OnRefresh)
ON_REGISTERED_MESSAGE(CKezDbServerList::m_msgAttachServer, &CDlgPropPageServerChecksum::OnAttachServerMessage)
ON_NOTIFY(TVN_ITEMEXPANDING, CDlgPropPageServerChecksum::IDC_TREE, &CDlgPropPageServerChecksum::OnItemExpanding)
ON_NOTIFY(NM_RCLICK, CDlgPropPageServerChecksum::IDC_TREE, &CDlgPropPageServerChecksum::OnRightClick)
END_MESSAGE_MAP()

CDlgPropPageServerChecksum::CDlgPropPageServerChecksum(CDlgPropertySheet* pSheet)
    : CDlgPropertyPageBase(pSheet, 'C', IDD, L"&Checksum", kTreeIcon), CKezDbServerList(true, false)
{
    m_rcInitial = ::DialogUnitsToPixels(0, 0, 300, 252);
    // Neutral state until ShowLEDStatus has monitor data to judge.
    for (CLed* led : {&m_ledHealth, &m_ledDisk, &m_ledMemory})
        led->SetLed(CLed::eBlue, CLed::eDisabled, CLed::eRound);
}

CDlgPropPageServerChecksum::~CDlgPropPageServerChecksum() = default;

// Translates a kind into the number GetServerChecksum expects. The total and any kind not listed
// give 0; the Tavik kind never gets here from GetChecksum, which answers it earlier with a
// statement. GetChecksum switches on the same numbers to judge a null result, so both places have
// to change together.
int CDlgPropPageServerChecksum::RequestOf(std::uint32_t kind)
{
    switch (kind) {
    case eKindStructure:
        return 16;
    case eKindStructureData:
        return 32;
    case eKindData:
        return 48;
    case eKindReferences:
        return 64;
    default:
        return 0;
    }
}

// The page's server is that of the first row it was opened for; without a row the 0 fails
// IsValidServerId.
std::uint16_t CDlgPropPageServerChecksum::GetOwnServerId() const
{
    const CRowFiles* row = GetFirstRow();
    return row ? row->GetServerIndex() : 0;
}

// Kinds start at 1 and the array at 0, so kind 5, the references, lands in m_stOwn[4]. Any kind
// outside 1 to 5 gets the Tavik field.
CPropLabel& CDlgPropPageServerChecksum::OwnField(std::uint32_t kind)
{
    if (kind >= eKindTotal && kind <= eKindReferences)
        return m_stOwn[kind - 1];
    return m_stTavik;
}

void CDlgPropPageServerChecksum::CreateControls()
{
    // m_labels takes the order of the table, which OnSetActive relies on when it colours labels by
    // index.
    for (std::size_t i = 0; i < std::size(kChecksumLabels); ++i) {
        const SChecksumLabel& l = kChecksumLabels[i];
        CreateAt(m_labels[i], *this, L"Static", l.text, SS_LEFT, l.id, l.x, l.y, l.cx, 8);
    }
    const DWORD value = SS_LEFT | SS_NOPREFIX | SS_ENDELLIPSIS;
    CreateAt(m_stName, *this, L"Static", kNA, value, IDC_ST_NAME, 58, 7, 180, 8);
    CreateAt(m_stType, *this, L"Static", kNA, value, IDC_ST_TYPE, 58, 18, 180, 8);
    CreateAt(m_edVersion, *this, L"Edit", L"", ES_READONLY | ES_AUTOHSCROLL, IDC_ED_VERSION, 58, 28, 170, 11);
    // The order has to follow the kinds, since OwnField finds a field by kind minus one.
    const UINT ownIds[] = {IDC_ST_TOTAL, IDC_ST_STRUCTURE, IDC_ST_STRUCTURE_DATA, IDC_ST_DATA, IDC_ST_REFERENCES};
    // Rows are 11 units apart to line up with their descriptors: index 0 sits at 48 and index 4 at
    // 48 + 44 = 92.
    for (std::size_t i = 0; i < std::size(ownIds); ++i)
        CreateAt(m_stOwn[i], *this, L"Static", kNA, value, ownIds[i], 130, 48 + 11 * static_cast<int>(i), 163, 8);
    CreateAt(m_stTavik, *this, L"Static", kNA, value, IDC_ST_TAVIK, 130, 103, 163, 8);
    CreateAt(m_ledHealth, *this, L"Static", L"", 0, IDC_LED_HEALTH, 238, 6, 10, 10);
    CreateAt(m_ledDisk, *this, L"Static", L"", 0, IDC_LED_DISK, 238, 17, 10, 10);
    CreateAt(m_ledMemory, *this, L"Static", L"", 0, IDC_LED_MEMORY, 238, 28, 10, 10);
    CreateAt(m_pbRefresh, *this, L"Button", L"Refresh", WS_TABSTOP, IDC_PB_REFRESH, 243, 116, 50, 14);
    CreateAt(m_tree, *this, L"SysTreeView32", L"",
             WS_TABSTOP | WS_BORDER | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_SHOWSELALWAYS, IDC_TREE, 7,
             132, 286, 100);
    // The note and the progress bar share the strip at the bottom; ShowProgressPasses shows one
    // and hides the other.
    CreateAt(m_stNote, *this, L"Static",
             L"The checksum calculation may take a long time depending on the database size!", value, IDC_ST_NOTE, 7,
             237, 286, 8);
    CreateAt(m_progress, *this, L"msctls_progress32", L"", 0, IDC_PROGRESS, 7, 235, 286, 12);
    m_progress.ShowWindow(SW_HIDE);
}

BOOL CDlgPropPageServerChecksum::OnInitDialog()
{
    // After a failed load no controls are created; OnSetActive makes the same test before it
    // touches any of them.
    if (IsLoadFailed())
        return TRUE;
    // The controls have to exist before a data exchange runs, as DoDataExchange addresses the
    // Tavik field by its id.
    CreateControls();
    CDlgPropertyPageBase::OnInitDialog();
    // Value fields grow with the page's width, while the lights and the button below keep their
    // distance to the right edge.
    for (UINT id : {IDC_ST_NAME, IDC_ST_TYPE, IDC_ED_VERSION, IDC_ST_TOTAL, IDC_ST_STRUCTURE, IDC_ST_STRUCTURE_DATA,
                    IDC_ST_DATA, IDC_ST_REFERENCES, IDC_ST_TAVIK})
        AddAnchor(id, TOP_LEFT, TOP_RIGHT);
    for (UINT id : {IDC_LED_HEALTH, IDC_LED_DISK, IDC_LED_MEMORY, IDC_ST_HEALTH_LED_LABEL, IDC_ST_DISK_LED_LABEL,
                    IDC_ST_MEMORY_LED_LABEL, IDC_PB_REFRESH})
        AddAnchor(id, TOP_RIGHT);
    // The tree alone takes up extra height; the note and the progress bar move with the bottom
    // edge.
    AddAnchor(IDC_TREE, TOP_LEFT, BOTTOM_RIGHT);
    AddAnchor(IDC_ST_NOTE, BOTTOM_LEFT, BOTTOM_RIGHT);
    AddAnchor(IDC_PROGRESS, BOTTOM_LEFT, BOTTOM_RIGHT);
    const std::uint16_t id = GetOwnServerId();
    // Decided once when the page is created. Later refreshes reuse the flag, both for the Tavik
    // pass and for the N/A text.
    m_bSupportsTavik = IsValidServerId(id) && SupportsTavik(ConnectedServer(id));
    return TRUE;
}

// Only the Tavik value goes through the exchange; the other fields are written directly. A change
// to m_strTavikChecksum is therefore not visible before UpdateData(FALSE).
void CDlgPropPageServerChecksum::DoDataExchange(CDataExchange* pDX)
{
    CDlgPropertyPageBase::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_ST_TAVIK, m_strTavikChecksum);
}

void CDlgPropPageServerChecksum::BuildImageList()
{
    CDC dc;
    // Displays of up to 16 bits per pixel get 24-bit images, deeper ones 32-bit images.
    const UINT depth = dc.GetDeviceCaps(BITSPIXEL) < 17 ? ILC_COLOR24 : ILC_COLOR32;
    m_images.DeleteImageList();
    m_images.Create(16, 16, ILC_MASK | depth, 21, 0);
    // The order fixes the image index: servers use image 0 and a checksum entry uses its kind, 1
    // to 6, so icons must not be reordered on their own.
    for (UINT icon : kImageIcons)
        m_images.Add(kez::ui::LoadIconPixmap(icon));
    // An overlay is an ordinary image registered under an overlay number. Taking the index from
    // Add keeps this right if icons are added before it.
    m_images.SetOverlayImage(m_images.Add(kez::ui::LoadIconPixmap(kIconDiffers)), kOverlayDiffers);
    m_images.SetOverlayImage(m_images.Add(kez::ui::LoadIconPixmap(kIconFailed)), kOverlayFailed);
    m_tree.SetImageList(&m_images, TVSIL_NORMAL);
}

// The base runs on each activation, the rest only on the first, so coming back to the page does
// not start the lengthy calculation again.
BOOL CDlgPropPageServerChecksum::OnSetActive()
{
    CDlgPropertyPageBase::OnSetActive();
    if (!m_bFirstActivation || IsLoadFailed())
        return TRUE;
    // Cleared before the server is looked up, so a server that is gone is reported once and not on
    // every return to the page.
    m_bFirstActivation = false;
    SetFontColorForHeaderDescriptors(&m_labels[0], &m_labels[1], &m_labels[2]);
    for (std::size_t i = kChecksumLabelsFirst; i < kChecksumLabelsFirst + kChecksumLabelsCount; ++i)
        m_labels[i].SetTextColor(kPropLabelColor);
    BuildImageList();

    CKezDbServer* server = GetConnectedServer(true);
    if (!server) {
        m_edVersion.SetWindowTextW(kNA);
        AfxMessageBox(L"The server is not available anymore!", MB_OK | MB_ICONEXCLAMATION);
        return TRUE;
    }
    m_stName.SetWindowTextW(CKezDbServerBase::GetDisplayName(server).c_str());
    m_stType.SetWindowTextW(
        KezUtilities::ServerRoleToString(static_cast<unsigned char>(server->GetServerType())).c_str());
    m_edVersion.SetWindowTextW(kez::utils::Utf8ToWide(server->GetServerVersion(false).ToString(true)).c_str());
    // Only starts the timer, so the page can appear before the checksums are read.
    OnRefresh();
    return TRUE;
}

// Locks the controls and shows the bar, but leaves the work to CalculateChecksums on the timer.
// The calculation blocks the message loop, so running it here would keep the page from painting
// first.
void CDlgPropPageServerChecksum::OnRefresh()
{
    CWaitCursor wait;
    ShowProgressPasses(7, true);
    ShowProgressPasses(static_cast<std::uint32_t>(CKezDbServers::GetConnectedServers().size()) + 6, true);
    SetTimer(kTimerCalculate, kTimerDelay);
}

void CDlgPropPageServerChecksum::OnTimer(UINT_PTR nIDEvent)
{
    // Timers that are not the page's own are left running and ignored.
    if (nIDEvent != kTimerCalculate && nIDEvent != kTimerExpand && nIDEvent != kTimerInsert)
        return;
    // Stopped before the work starts, because a window timer repeats and would otherwise trigger
    // the same long calculation again.
    KillTimer(nIDEvent);
    if (nIDEvent == kTimerCalculate)
        CalculateChecksums();
    else if (nIDEvent == kTimerInsert)
        InsertPendingServer();
    else
        OnChksumExpand();
}

// Positions count from 1 and the total comes from m_nPasses, so ShowProgressPasses has to set that
// first; position 3 of 8 reads "Pass 3 of 8".
void CDlgPropPageServerChecksum::SetBarText(std::uint32_t position)
{
    m_strBarText = L"Pass " + std::to_wstring(position) + L" of " + std::to_wstring(m_nPasses);
    m_progress.SetWindowTextW(m_strBarText.c_str());
}

// With busy set, restarts the bar at 0 and locks the page; without it, brings back the note and
// the controls, and the number of passes no longer matters.
void CDlgPropPageServerChecksum::ShowProgressPasses(std::uint32_t passes, bool busy)
{
    m_nPasses = passes;
    m_bBusy = busy;
    if (busy) {
        // Refresh and the tree are the ways to start another calculation from the page, so both
        // are locked until the current one ends.
        m_pbRefresh.EnableWindow(FALSE);
        m_tree.EnableWindow(FALSE);
        m_progress.SetPos(0);
        m_progress.SetRange32(0, static_cast<int>(passes));
        SetBarText(1);
    }
    m_progress.ShowWindow(busy ? SW_SHOW : SW_HIDE);
    m_stNote.ShowWindow(busy ? SW_HIDE : SW_SHOW);
    if (!busy) {
        m_tree.EnableWindow(TRUE);
        m_pbRefresh.EnableWindow(TRUE);
    }
}

// Runs GetChecksum as one step of the bar. The text announces the pass before the work and the bar
// moves after it: from position 1, "Pass 2" is shown, then the bar goes to 2. Returns the access
// code, which has to be checked before the checksum is used.
int CDlgPropPageServerChecksum::DoChecksumPass(CChecksumAccess& access, std::uint32_t kind, CCRC64& checksum)
{
    const int position = m_progress.GetPos() + 1;
    SetBarText(static_cast<std::uint32_t>(position));
    // Painted at once, since no paint message is handled while the request blocks.
    m_progress.UpdateWindow();
    GetChecksum(access, kind, checksum);
    m_progress.SetPos(position);
    m_progress.UpdateWindow();
    return access.m_nCode;
}

// The first test that fails decides the code, so a user outside group 1 is told about the rights
// even if the server is also too old. The rights and features come from the registered server
// found by name, not from the borrowed session.
int CDlgPropPageServerChecksum::CheckAccess(CKezDbServerBase& session) const
{
    CKezDbServer* server = nullptr;
    if (ServerIdByName(session, &server) == 0 || !server)
        return CChecksumAccess::eNotAvailable;
    if (server->GetUser().GetGroupID() != 1)
        return CChecksumAccess::eNoAdministrator;
    if (!server->Supports(CVDBConstants::eFeatureServerChecksum))
        return CChecksumAccess::eTooOldServer;
    return CChecksumAccess::eObtained;
}

// Sums the files of all types but 1 and 2, which GetChecksum counts itself as folders and
// projects. Counts of zero or less add nothing, so 4, -1 and 3 give 7.
int CDlgPropPageServerChecksum::CountFilesOfAllTypes(const CKezDbServerBase& session) const
{
    const std::uint16_t id = ServerIdByName(session);
    CVQZServersData::NameMap types;
    CVQZServersData::GetTypeNames(id, &types);
    types.erase(1);
    types.erase(2);
    int sum = 0;
    for (const auto& [typeId, name] : types) {
        const int count = CVDBAdmin(&session).GetTotalFiles(typeId);
        if (count > 0)
            sum += count;
    }
    return sum;
}

// Fetches one checksum and leaves the outcome in access.m_nCode, which it also returns. Session
// and access are checked first; then the Tavik kind is read with a statement and the others
// through GetServerChecksum. A null answer without an error is accepted only if the server's file
// counts explain it.
int CDlgPropPageServerChecksum::GetChecksum(CChecksumAccess& access, std::uint32_t kind, CCRC64& checksum)
{
    CKezDbServerBase* session = access.GetSession();
    if (!session)
        return access.m_nCode = CChecksumAccess::eNoSession;
    access.m_nCode = CheckAccess(*session);
    if (access.m_nCode != CChecksumAccess::eObtained)
        return access.m_nCode;
    checksum.clear();

    if (kind == eKindTavik) {
        CVDBEngine engine(session);
        CVDBResult result;
        // Only a result above 0 counts as success; anything else is reported with the session's
        // error code.
        if (engine.ExecuteRQLStatementAndGetDBResult(kTavikStatement, result, 10, kTavikTimeoutMs, nullptr, nullptr,
                                                     false, false) > 0) {
            for (const CVDBRow& row : result) {
                for (const CVDBField& field : row) {
                    // The first 64-bit integer field of a row is its checksum, whatever its
                    // column; the break ends the search in that row.
                    if (field.GetType() == KezDbDB::eDataTypeInt64) {
                        // The field is signed while the checksum is not; the cast keeps the bits,
                        // so -1 becomes 0xFFFFFFFFFFFFFFFF.
                        checksum = CCRC64(static_cast<std::uint64_t>(field.GetBigInt()));
                        break;
                    }
                }
            }
            return access.m_nCode = CChecksumAccess::eObtained;
        }
        access.m_strError = ErrorText(*session);
        return access.m_nCode = CChecksumAccess::eServerError;
    }

    checksum = CVDBAdmin(session).GetServerChecksum(RequestOf(kind));
    // Tested before the null check, so a failed request shows its error code instead of being
    // weighed as an empty server.
    if (!session->GetLastErrorDetail().GetDetail().IsZero()) {
        access.m_strError = ErrorText(*session);
        return access.m_nCode = CChecksumAccess::eServerError;
    }
    if (!checksum.IsNull())
        return access.m_nCode = CChecksumAccess::eObtained;

    // A null checksum is one only of an empty server.
    CVDBAdmin admin(session);
    const int projects = admin.GetTotalFiles(2);
    const int folders = admin.GetTotalFiles(1);
    // One project and no folders still count as empty. A negative project count, or a folder count
    // other than 0, makes this false: 1 and 0 pass, -1 and 0 do not.
    const bool noContainers = projects >= 0 && projects <= 1 && folders == 0;
    switch (RequestOf(kind)) {
    // The total and the structure with file data cover files too, so a null is believed only when
    // no other type has files either. That count asks once per type and is skipped if there are
    // containers.
    case 0:
    case 32:
        access.m_nCode = noContainers && CountFilesOfAllTypes(*session) == 0 ? CChecksumAccess::eObtained
                                                                             : CChecksumAccess::eNotAvailable;
        break;
    // For the structure alone and the file data alone, the absence of containers is enough to
    // accept a null.
    case 16:
    case 48:
        access.m_nCode = noContainers ? CChecksumAccess::eObtained : CChecksumAccess::eNotAvailable;
        break;
    // Reached for the references, where an unexplained null is shown as an error text and not as
    // N/A.
    default:
        if (noContainers) {
            access.m_nCode = CChecksumAccess::eObtained;
        } else {
            access.m_strError = L"Checksum not available.";
            access.m_nCode = CChecksumAccess::eServerError;
        }
        break;
    }
    return access.m_nCode;
}

bool CDlgPropPageServerChecksum::GetMonitorServerCheckInfo(SServerMonitorData& data)
{
    return kez::monitor::Fill(GetOwnServerId(), L"CDlgPropPageServerChecksum", data);
}

// Null means that no monitor data could be had and puts all three lights into the no-data state.
void CDlgPropPageServerChecksum::ShowLEDStatus(const SServerMonitorData* data)
{
    if (!data) {
        for (CLed* led : {&m_ledHealth, &m_ledDisk, &m_ledMemory})
            led->SetLed(kez::monitor::kLedNoData.color, kez::monitor::kLedNoData.mode, CLed::eRound);
        return;
    }
    // Read on each call, so a refresh judges disk and memory by the thresholds then in force.
    const kez::monitor::SThresholds t = kez::monitor::SThresholds::Current();
    const auto show = [](CLed& led, kez::monitor::ELevel level) {
        const kez::monitor::SLedState state = kez::monitor::LedOf(level);
        led.SetLed(state.color, state.mode, CLed::eRound);
    };
    show(m_ledHealth, kez::monitor::EvaluateHealth(*data));
    show(m_ledDisk, kez::monitor::EvaluateDisk(*data, t));
    show(m_ledMemory, kez::monitor::EvaluateMemory(*data, t));
}

// The whole refresh, run from the timer: monitor lights, own checksums, then one entry with a
// total for each other server.
void CDlgPropPageServerChecksum::CalculateChecksums()
{
    CWaitCursor wait;
    const std::uint16_t ownId = GetOwnServerId();
    const auto connected = CKezDbServers::GetConnectedServers();
    // One pass for the monitor data, five for the own kinds and one per other server. With three
    // connected servers, the own one among them, that is 3 + 5 = 8: 1 + 5 + 2. If the own server
    // is not in the list, nothing is saved there and 1 is added.
    ShowProgressPasses(static_cast<std::uint32_t>(connected.size()) + 5 + (ConnectedServer(ownId) ? 0 : 1), true);

    // Detached first, so that attaching below reports the servers again and the emptied tree is
    // rebuilt.
    DetachAllServers();
    m_tree.DeleteAllItems();
    // Deleting the items made the handle invalid, so a waiting expansion must not use it.
    m_hPendingItem = nullptr;
    m_tree.Invalidate();
    m_tree.UpdateWindow();

    SServerMonitorData data;
    if (GetMonitorServerCheckInfo(data))
        ShowLEDStatus(&data);
    else
        ShowLEDStatus(nullptr);
    // Counts the monitor step as done; DoChecksumPass goes on from this position.
    m_progress.SetPos(1);
    m_progress.UpdateWindow();

    // Has to come before the servers are attached, since their entries are compared with the
    // totals stored here.
    UpdateChecksumInfo();

    std::set<std::uint16_t> ids;
    // The list is asked for again, because servers may have come or gone during the passes above.
    for (const auto& [id, server] : CKezDbServers::GetConnectedServers())
        ids.insert(id);
    // Makes PostAttachServer insert each server directly. Without the flag it would defer each one
    // to the timer, as it does for a login that comes later.
    m_bAttaching = true;
    AttachServers(ids, 0, false);
    m_bAttaching = false;
    ShowProgressPasses(0, false);
}

// Reads the own checksums kind by kind over a single borrowed session, filling both the fields and
// m_aOwnChecksums.
void CDlgPropPageServerChecksum::UpdateChecksumInfo()
{
    for (CPropLabel& field : m_stOwn)
        field.SetWindowTextW(kReceiving);
    m_strTavikChecksum = m_bSupportsTavik ? kReceiving : kNA;
    // Brings the Tavik text into its field now; the other fields were set directly.
    UpdateData(FALSE);

    CVAcquireWorkerSession borrow(GetOwnServerId(), L"CDlgPropPageServerChecksum::UpdateChecksumInfo", nullptr);
    CChecksumAccess access(borrow);
    for (std::uint32_t kind = eKindTotal; kind <= eKindReferences; ++kind) {
        CCRC64 checksum;
        const int code = DoChecksumPass(access, kind, checksum);
        OwnField(kind).SetWindowTextW(
            (code == CChecksumAccess::eObtained ? KezUtilities::CRC64ToString(checksum) : access.GetText()).c_str());
        // Kept for the later comparisons with other servers, at kind minus one, as in OwnField.
        m_aOwnChecksums[kind - 1] = checksum;
    }
    if (m_bSupportsTavik) {
        CCRC64 checksum;
        const int code = DoChecksumPass(access, eKindTavik, checksum);
        m_strTavikChecksum =
            code == CChecksumAccess::eObtained ? KezUtilities::CRC64ToString(checksum) : access.GetText();
        m_aOwnChecksums[eKindTavik - 1] = checksum;
    }
    UpdateData(FALSE);
}

// Searches the top level only. Children hold a kind as item data, so the entry of kind 5 would
// otherwise pass for server 5.
HTREEITEM CDlgPropPageServerChecksum::FindServerItem(std::uint16_t serverId) const
{
    for (HTREEITEM item = m_tree.GetRootItem(); item; item = m_tree.GetNextSiblingItem(item)) {
        if (m_tree.GetItemData(item) == serverId)
            return item;
    }
    return nullptr;
}

void CDlgPropPageServerChecksum::SetOverlay(HTREEITEM item, int overlay)
{
    // The mask limits the change to the overlay bits, so the expanded or selected state is kept.
    m_tree.SetItemState(item, INDEXTOOVERLAYMASK(static_cast<UINT>(overlay)), TVIS_OVERLAYMASK);
}

// Called for a server that joins the list. During a refresh it is inserted at once; at other times
// the insertion is put off to a timer, so the progress bar can be shown first.
bool CDlgPropPageServerChecksum::PostAttachServer(CKezDbServer* server, bool)
{
    if (!server)
        return false;
    if (m_bAttaching) {
        InsertInitChecksumInfoTreeCtrl(server);
        return true;
    }
    CWaitCursor wait;
    const std::uint16_t id = ServerIdByName(*server);
    if (id == 0)
        return false;
    // The own server, or one already in the tree, counts as handled and gets no second entry.
    if (id == GetOwnServerId() || FindServerItem(id))
        return true;
    m_pPendingServer = server;
    m_nPendingServerId = id;
    ShowProgressPasses(1, true);
    SetTimer(kTimerInsert, kTimerDelay);
    return true;
}

// The delayed half of PostAttachServer, for a server that logged in while the page was open.
void CDlgPropPageServerChecksum::InsertPendingServer()
{
    if (!m_pPendingServer)
        return;
    CWaitCursor wait;
    ShowProgressPasses(1, true);
    // The server may have logged out while its insertion waited: it is found again by its id,
    // never through the pointer kept meanwhile.
    if (CKezDbServer* server = ConnectedServer(m_nPendingServerId))
        InsertInitChecksumInfoTreeCtrl(server);
    m_pPendingServer = nullptr;
    m_nPendingServerId = 0;
    ShowProgressPasses(0, false);
}

// Adds a server's root item and marks it by comparing its total with the own one. Only the total
// is read here; the single kinds follow when the item is opened.
void CDlgPropPageServerChecksum::InsertInitChecksumInfoTreeCtrl(CKezDbServer* server)
{
    CKezDbServers* servers = CKezDbServers::PeekInstance();
    const std::wstring* ownName = servers ? servers->GetServerName(GetOwnServerId()) : nullptr;
    if (!server || !ownName || ownName->empty())
        return;
    const std::wstring name = CKezDbServerBase::GetDisplayName(server);
    const std::uint16_t id = ServerIdByName(*server);
    // The own server is left out, as it would only be compared with itself.
    if (name == *ownName || id == 0)
        return;

    std::wstring text = name;
    CVAcquireWorkerSession borrow(id, L"CDlgPropPageServerChecksum::InsertInitChecksumInfoTreeCtrl", nullptr);
    CChecksumAccess access(borrow);
    // Checked before the item is inserted, so a refusal is already part of its first label.
    if (access.GetSession())
        access.m_nCode = CheckAccess(*access.GetSession());
    if (access.m_nCode != CChecksumAccess::eObtained)
        text += L" (" + access.GetText() + L") ";

    HTREEITEM item = m_tree.InsertItem(text.c_str(), 0, 0, TVI_ROOT, TVI_LAST);
    // Shows the expand button although there are no children yet; opening the item is what makes
    // OnItemExpanding load them.
    CVTreeCtrlEx::SetItemHasChildren(m_tree, item, true);
    // The id, not a pointer, ties the item to its server, so a logout in the meantime is noticed
    // on the next lookup.
    m_tree.SetItemData(item, id);
    // The item is painted now, so the server is visible while its total is being calculated.
    m_tree.Invalidate();
    m_tree.UpdateWindow();

    const int code = access.m_nCode;
    // These refusals will not yield a checksum, so the item is marked and no pass is spent on it.
    if (code == CChecksumAccess::eNoAdministrator || code == CChecksumAccess::eTooOldServer ||
        code == CChecksumAccess::eNoSession) {
        SetOverlay(item, kOverlayFailed);
        return;
    }
    if (code != CChecksumAccess::eObtained)
        return;
    CCRC64 checksum;
    // Only a server that passed the access check gets here, so the text has no reason appended yet
    // and cannot receive two.
    if (DoChecksumPass(access, eKindTotal, checksum) != CChecksumAccess::eObtained) {
        text += L" (" + access.GetText() + L") ";
        m_tree.SetItemText(item, text.c_str());
        SetOverlay(item, kOverlayFailed);
    } else if (checksum != m_aOwnChecksums[eKindTotal - 1]) {
        // A differing total gets its overlay; an equal one stays unmarked.
        SetOverlay(item, kOverlayDiffers);
    }
}

void CDlgPropPageServerChecksum::OnItemExpanding(NMHDR* pNMHDR, LRESULT* pResult)
{
    *pResult = 0;
    const auto* notify = reinterpret_cast<const NMTREEVIEW*>(pNMHDR);
    const HTREEITEM item = notify->itemNew.hItem;
    // Items that are open or already have children need no loading. A server's kinds are thus read
    // once and kept until a refresh clears the tree.
    if (!item || (m_tree.GetItemState(item, TVIS_EXPANDED) & TVIS_EXPANDED) || m_tree.GetChildItem(item))
        return;
    CWaitCursor wait;
    // Remembered for OnChksumExpand, which runs later and gets no item from the timer.
    m_hPendingItem = item;
    ShowProgressPasses(6, true);
    SetTimer(kTimerExpand, kTimerDelay);
}

void CDlgPropPageServerChecksum::OnChksumExpand()
{
    if (!m_hPendingItem)
        return;
    CWaitCursor wait;
    ShowProgressPasses(6, true);
    const HTREEITEM parent = m_hPendingItem;
    // The handles are collected up front, so deleting the Tavik entry below does not disturb the
    // walk over the children.
    std::vector<HTREEITEM> children;
    // All six entries are inserted as N/A before the first request and filled in afterwards. The
    // kind serves both as image index and as item data.
    for (std::uint32_t kind = eKindTotal; kind <= eKindTavik; ++kind) {
        HTREEITEM child = m_tree.InsertItem(kNA, static_cast<int>(kind), static_cast<int>(kind), parent, TVI_LAST);
        m_tree.SetItemData(child, kind);
        children.push_back(child);
    }
    const auto otherId = static_cast<std::uint16_t>(m_tree.GetItemData(parent));
    CVAcquireWorkerSession borrow(otherId, L"CDlgPropPageServerChecksum::OnChksumExpand", nullptr);
    for (HTREEITEM child : children) {
        const auto kind = static_cast<std::uint32_t>(m_tree.GetItemData(child));
        // A new access per entry over the shared session, so the code and error text of one kind
        // do not carry over to the next.
        CChecksumAccess access(borrow);
        CCRC64 checksum;
        std::wstring text = kNA;
        DWORD_PTR data = kind;
        if (kind == eKindTavik) {
            CKezDbServer* other = ConnectedServer(otherId);
            // A server without Tavik support loses the entry altogether instead of showing N/A.
            if (!SupportsTavik(other)) {
                m_tree.DeleteItem(child);
                continue;
            }
        }
        // Without a session no pass runs, and the code set by the constructor leads to the failed
        // mark below.
        if (access.GetSession() && DoChecksumPass(access, kind, checksum) == CChecksumAccess::eObtained)
            text = std::wstring(kItemLabels[kind - 1]) + KezUtilities::CRC64ToString(checksum) + L")";
        switch (access.m_nCode) {
        case CChecksumAccess::eObtained:
            // Compares like with like: kind 3 is held against m_aOwnChecksums[2].
            if (checksum != m_aOwnChecksums[kind - 1]) {
                m_tree.SetItemColor(child, kPropLabelColor);
                SetOverlay(child, kOverlayDiffers);
            }
            break;
        case CChecksumAccess::eNoAdministrator:
        case CChecksumAccess::eTooOldServer:
        case CChecksumAccess::eNoSession:
            SetOverlay(child, kOverlayFailed);
            // Replaces the kind in the item data, so the context menu greys out the comparisons
            // for this entry while its icon stays.
            data = eKindFailed;
            break;
        case CChecksumAccess::eServerError:
            text = access.GetText();
            data = eKindFailed;
            break;
        default:
            break;
        }
        m_tree.SetItemText(child, text.c_str());
        m_tree.SetItemData(child, data);
    }
    // Opened only when the entries are complete; since the item has children by now,
    // OnItemExpanding does not start another load.
    m_tree.Expand(parent, TVE_EXPAND);
    m_hPendingItem = nullptr;
    ShowProgressPasses(0, false);
}

void CDlgPropPageServerChecksum::OnRightClick(NMHDR*, LRESULT* pResult)
{
    *pResult = 0;
    // A right click only highlights the item under the cursor. Selecting it makes the context
    // menu, which goes by the selection, refer to that item.
    if (HTREEITEM item = m_tree.GetDropHilightItem())
        m_tree.SelectItem(item);
}

// Builds the menu for the selected item and stores what it refers to in m_menuContext, which
// RunContextMenuCommand needs. Returns false if nothing is selected.
bool CDlgPropPageServerChecksum::PrepareContextMenu(CMenu& menu)
{
    const HTREEITEM item = m_tree.GetSelectedItem();
    if (!item || m_tree.GetCount() == 0)
        return false;
    const std::uint16_t ownId = GetOwnServerId();
    std::uint32_t kind = eKindServer;
    std::uint16_t otherId = 0;
    // A checksum entry supplies its kind and its parent the server id; a root item supplies the id
    // and stands for the whole server.
    if (HTREEITEM parent = m_tree.GetParentItem(item)) {
        kind = static_cast<std::uint32_t>(m_tree.GetItemData(item));
        otherId = static_cast<std::uint16_t>(m_tree.GetItemData(parent));
    } else {
        otherId = static_cast<std::uint16_t>(m_tree.GetItemData(item));
    }
    CKezDbServer* other = ConnectedServer(otherId);
    CKezDbServer* own = ConnectedServer(ownId);
    // With the other server logged out there is nothing to compare, so it is treated like a failed
    // entry.
    if (!other)
        kind = eKindFailed;
    m_menuContext = {kind, ownId, otherId};

    kez::properties::IServerPageWindows& windows = kez::properties::GetServerPageWindows();
    menu.CreatePopupMenu();
    menu.AppendMenu(MF_STRING, ID_OPEN_DIFFERENCES, L"Open differences...");
    menu.AppendMenu(MF_STRING, ID_OPEN_DIFFERENCES_EXECUTE, L"Open differences and execute...");
    menu.AppendMenu(MF_STRING, ID_OPEN_TAVIK_DIFFERENCES, L"Open tavik differences...");
    menu.AppendMenu(MF_SEPARATOR);
    menu.AppendMenu(MF_STRING, ID_PROPERTIES, L"Properties...");
    if (!own || kind == eKindFailed || !windows.GetServerComparison()) {
        menu.EnableMenuItem(ID_OPEN_DIFFERENCES, MF_BYCOMMAND | MF_GRAYED);
        menu.EnableMenuItem(ID_OPEN_DIFFERENCES_EXECUTE, MF_BYCOMMAND | MF_GRAYED);
    }
    // The Tavik command is removed unless both servers support it; if they do but there is no
    // window for it, it is only greyed.
    const bool tavik = own && other && SupportsTavik(own) && SupportsTavik(other);
    if (!tavik)
        menu.DeleteMenu(ID_OPEN_TAVIK_DIFFERENCES, MF_BYCOMMAND);
    else if (!windows.GetTavikComparison())
        menu.EnableMenuItem(ID_OPEN_TAVIK_DIFFERENCES, MF_BYCOMMAND | MF_GRAYED);
    return true;
}

void CDlgPropPageServerChecksum::OnContextMenu(CWnd* pWnd, CPoint pos)
{
    if (pWnd != &m_tree || m_tree.GetCount() == 0)
        return;
    // Both coordinates are -1 when the menu is called by keyboard. The mouse position is used
    // instead, and only if it lies over the tree.
    if (pos.x == -1 && pos.y == -1) {
        pos = CursorPos();
        CRect rect;
        m_tree.GetWindowRect(&rect);
        if (!rect.PtInRect(pos))
            return;
    }
    CMenu menu;
    if (!PrepareContextMenu(menu))
        return;
    const CPoint cursor = CursorPos();
    // The chosen command is returned instead of being sent as a message; 0 means the menu was
    // dismissed.
    const UINT command = static_cast<UINT>(
        menu.TrackPopupMenu(TPM_RIGHTBUTTON | TPM_NONOTIFY | TPM_RETURNCMD, cursor.x, cursor.y, this));
    if (command && CWnd::GetFocus() == &m_tree)
        RunContextMenuCommand(command);
}

void CDlgPropPageServerChecksum::RunContextMenuCommand(UINT nCommand)
{
    // Works on its own copy, so a window opened below cannot change the ids midway by way of
    // another context menu.
    const SMenuContext context = m_menuContext;
    if (!IsValidServerId(context.ownId) || !IsValidServerId(context.otherId))
        return;
    const bool differences = nCommand == ID_OPEN_DIFFERENCES || nCommand == ID_OPEN_DIFFERENCES_EXECUTE ||
                             nCommand == ID_OPEN_TAVIK_DIFFERENCES;
    // A failed entry has no comparison to open, but its server's properties can still be shown.
    if (differences && context.kind == eKindFailed)
        return;
    CKezDbServers* servers = CKezDbServers::PeekInstance();
    const std::wstring* name = servers ? servers->GetServerName(context.otherId) : nullptr;
    CRowFiles row(context.otherId, kez::shell::ServerObjectUUID(), name ? *name : L"Unknown server", 0, 0, false);
    switch (nCommand) {
    case ID_OPEN_DIFFERENCES:
    case ID_OPEN_DIFFERENCES_EXECUTE:
        // On a Tavik entry the general commands compare the whole server, as the Tavik comparison
        // has a command and a window of its own.
        OpenDifferences(context.ownId, context.otherId, context.kind == eKindTavik ? eKindServer : context.kind,
                        nCommand == ID_OPEN_DIFFERENCES_EXECUTE);
        break;
    case ID_OPEN_TAVIK_DIFFERENCES:
        OpenDifferences(context.ownId, context.otherId, eKindTavik, false);
        break;
    case ID_PROPERTIES:
        if (auto* frame = dynamic_cast<CMainFrame*>(AfxGetMainWnd()))
            frame->ShowPropertiesOfRow(this, &row);
        break;
    default:
        break;
    }
}

// Opens the comparison window for the two servers and optionally starts it. The Tavik kind goes to
// a separate window, where execute has no effect.
void CDlgPropPageServerChecksum::OpenDifferences(std::uint16_t ownId, std::uint16_t otherId, std::uint32_t kind,
                                                 bool execute)
{
    kez::properties::IServerPageWindows& windows = kez::properties::GetServerPageWindows();
    if (kind == eKindTavik) {
        kez::properties::ITavikComparison* tavik = windows.GetTavikComparison();
        if (!tavik || !tavik->Display())
            return;
        // A running Tavik comparison cannot be replaced from here; the user is only asked to wait.
        if (tavik->IsBusy()) {
            AfxMessageBox(L"A tavik table differentiation is already running!\r\nPlease wait until the running tavik "
                          L"diff has finished.",
                          MB_OK | MB_ICONEXCLAMATION);
            return;
        }
        tavik->SelectServers(ownId, otherId);
        return;
    }
    kez::properties::IServerComparison* diff = windows.GetServerComparison();
    if (!diff || !diff->Display())
        return;
    if (!diff->IsRunning()) {
        SetupServerDiff(*diff, ownId, otherId, kind);
        if (execute) {
            // A whole server runs every comparison, a single kind only what SetupServerDiff has
            // just selected.
            if (kind == eKindServer)
                diff->DiffAll();
            else
                diff->DiffSelected();
        }
        return;
    }
    const wchar_t* question =
        execute ? L"A server differentiation is already running!\r\nDo you want cancel the current process to start a "
                  L"new process?"
                : L"A server differentiation is already running!\r\nDo you want cancel the current process to start it "
                  L"manually?";
    if (AfxMessageBox(question, MB_YESNO | MB_ICONEXCLAMATION) != IDYES)
        return;
    // The new selection is made before the running comparison is cancelled. CancelRunning receives
    // the execute flag, so nothing is started directly here.
    SetupServerDiff(*diff, ownId, otherId, kind);
    diff->CancelRunning(execute);
}

// Sets the servers and the tab that matches the kind, without starting anything. It needs both the
// options pane and the view, and a failed kind is reported as an error.
void CDlgPropPageServerChecksum::SetupServerDiff(kez::properties::IServerComparison& diff, std::uint16_t ownId,
                                                 std::uint16_t otherId, std::uint32_t kind)
{
    if (kind == eKindFailed) {
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", true);
        return;
    }
    if (!diff.HasOptionsPane() || !diff.HasView()) {
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", true);
        return;
    }
    diff.SetServers(ownId, otherId);
    switch (kind) {
    case eKindServer:
    case eKindTotal:
        diff.SelectTab(0, {});
        break;
    case eKindStructure:
    case eKindStructureData:
        diff.SelectTab(1, {});
        break;
    case eKindData:
        // The references below use the same list with 22 added, so a change here usually concerns
        // both.
        diff.SelectTab(0, {2, 3, 17, 11, 23, 1});
        break;
    case eKindReferences:
        diff.SelectTab(0, {2, 3, 17, 11, 23, 1, 22});
        break;
    default:
        break;
    }
}

LRESULT CDlgPropPageServerChecksum::OnAttachServerMessage(WPARAM wParam, LPARAM lParam)
{
    return CKezDbServerList::OnMsgAttachServer(wParam, lParam);
}

namespace kez::properties {

// The page is created on the heap and not kept here, so its lifetime is in the hands of the
// caller.
CDlgPropertyPageBase* NewPropPageServerChecksum(CDlgPropertySheet* pSheet)
{
    return new CDlgPropPageServerChecksum(pSheet);
}

} // namespace kez::properties
