/*
 * Runs the options pane of the server diff window: two combos choose the sides, and other controls
 * choose what is compared. The left combo leads; the right one is rebuilt from its entries when
 * the left choice changes or a server comes or goes. A side handle below 256 means a connected
 * server, compared through a diff session of its own; one above it means an open archive, which
 * needs no session. PrepareOptionsForRun must succeed before a comparison starts, because off the
 * UI thread the folder options are read from the copies it makes. Sessions of departed servers are
 * parked until no comparison runs.
 */
#include "gui/serverdiff/ServerDiffOptionsView.h"

#include "base/abstractdata/VJobMessage.h"
#include "base/abstractdata/VJobMessageArchiveGotFileTypeMap.h"
#include "base/abstractdata/VJobMessageArchiveGotHeader.h"
#include "base/abstractdata/VJobMessageArchiveGotStats.h"
#include "base/abstractdata/VJobMessageArchiveRowFiles.h"
#include "base/archives/KezArchives.h"
#include "base/archives/VArchivesInterface.h"
#include "base/platform/win/MessageBox.h"
#include "base/serverdata/VQZServersData.h"
#include "base/servers/KezDbServer.h"
#include "base/servers/KezDbServerBase.h"
#include "base/servers/KezDbServers.h"
#include "base/servers/VExecuteSessions.h"
#include "base/utilities/KezDebug.h"
#include "base/utilities/TextConversion.h"
#include "gui/controls/KezDbManagerApp.h"
#include "gui/controls/MessageBoxNonBlocking.h"
#include "gui/controls/ServerPairStart.h"
#include "gui/platform/ui/ComboBoxDefs.h"
#include "gui/platform/ui/ControlDefs.h"
#include "gui/platform/ui/Dialog.h"
#include "gui/platform/ui/MessageMap.h"
#include "gui/platform/ui/UiThread.h"
#include "gui/serverdiff/ServerDiffDefs.h"
#include "gui/serverdiff/options/DropTargetServerArchive.h"
#include "gui/serverdiff/window/ServerDiffFrame.h"
#include "gui/shell/startup/KezDbManagerShellApp.h"
#include "gui/users/VQZObjectSelectionDlg.h"

#include <algorithm>

IMPLEMENT_DYNCREATE(CServerDiffOptionsView, "CServerDiffOptionsView", CView)

namespace {

using kez::serverdiff::kArchivePlaceholder;
using kez::serverdiff::kNoSide;

constexpr DWORD kTab = WS_TABSTOP;
constexpr DWORD kDropList = CBS_DROPDOWNLIST | WS_VSCROLL | kTab;
constexpr DWORD kCheckBox = kTab;
constexpr std::uint32_t kSystemAdministrator = 2048;
// The two object kinds that may limit a comparison, matched against a server's GetTypeEx; the
// folder value is also matched against the type the selection dialog reports.
constexpr std::uint32_t kFolderKind = 1;
constexpr std::uint32_t kProjectKind = 2;

const wchar_t* SideWord(std::size_t side)
{
    return side == CServerDiffOptionsView::kLeft ? L"left" : L"right";
}

void Tell(const std::wstring& text)
{
    AfxMessageBox(text.c_str(), MB_OK | MB_ICONEXCLAMATION);
}

std::wstring RegisteredName(std::uint16_t handle)
{
    CKezDbServers* servers = CKezDbServers::GetInstance();
    const std::wstring* name = servers ? servers->GetServerName(handle) : nullptr;
    return name ? *name : std::wstring();
}

} // namespace

BEGIN_MESSAGE_MAP(CServerDiffOptionsView, CResizableFormView)
ON_WM_DESTROY()
ON_WM_SIZE()
ON_CONTROL(CBN_SELCHANGE, CServerDiffOptionsView::kIdCbServerLeft, &CServerDiffOptionsView::OnSelchangeServerLeft)
ON_CONTROL(CBN_SELCHANGE, CServerDiffOptionsView::kIdCbServerRight, &CServerDiffOptionsView::OnSelchangeServerRight)
ON_COMMAND(CServerDiffOptionsView::kIdChkShowDifferences, &CServerDiffOptionsView::OnBnClickedCbShowDifferences)
ON_COMMAND(CServerDiffOptionsView::kIdChkShowOnlyMissing, &CServerDiffOptionsView::OnBnClickedCbShowOnlyMissing)
ON_COMMAND(CServerDiffOptionsView::kIdChkFolders, &CServerDiffOptionsView::OnBnClickedCbFolders)
ON_COMMAND(CServerDiffOptionsView::kIdPbBrowseLeft, &CServerDiffOptionsView::OnBnClickedPbBrowseForFolderLeft)
ON_COMMAND(CServerDiffOptionsView::kIdPbBrowseRight, &CServerDiffOptionsView::OnBnClickedPbBrowseForFolderRight)
ON_REGISTERED_MESSAGE(CKezDbServerList::m_msgAttachServer, &CServerDiffOptionsView::OnMsgAttachServer)
ON_REGISTERED_MESSAGE(CVArchivesInterface::m_stcuiMessage, &CServerDiffOptionsView::OnMsgArchiveJob)
END_MESSAGE_MAP()

CServerDiffOptionsView::CServerDiffOptionsView()
    : CResizableFormView(IDD), CKezDbServerListForCbServer(&m_cbServerLeft, true, true, false, false)
{
}

// The pane's window is gone by now: OnDestroy retired every diff session.
CServerDiffOptionsView::~CServerDiffOptionsView() = default;

// ---- Creation ----

bool CServerDiffOptionsView::CreateControls()
{
    bool ok = true;
    const auto make = [&](CWnd& control, LPCWSTR className, const wchar_t* text, DWORD style, UINT id, int x, int y,
                          int cx, int cy) {
        // Create stands left of && on purpose: with ok first, short-circuiting would skip the
        // controls after the first failure.
        ok = control.Create(className, text, WS_CHILD | WS_VISIBLE | style, ::DialogUnitsToPixels(x, y, cx, cy), this,
                            id) != FALSE &&
             ok;
    };
    make(m_gbGeneral, L"Button", L"General", 0, kIdGbGeneral, 4, 2, 192, 90);
    make(m_stServerLeft, L"Static", L"Server left:", SS_LEFT | SS_NOPREFIX, kIdStServerLeft, 10, 13, 180, 8);
    make(m_cbServerLeft, L"ComboBox", L"", kDropList, kIdCbServerLeft, 10, 23, 180, 100);
    make(m_stServerRight, L"Static", L"Server right:", SS_LEFT | SS_NOPREFIX, kIdStServerRight, 10, 39, 180, 8);
    make(m_cbServerRight, L"ComboBox", L"", kDropList, kIdCbServerRight, 10, 49, 180, 100);
    make(m_chkShowDifferences, L"Button", L"Show differences", kCheckBox, kIdChkShowDifferences, 10, 65, 180, 10);
    make(m_chkShowOnlyMissing, L"Button", L"Show only missing", kCheckBox, kIdChkShowOnlyMissing, 10, 77, 180, 10);
    make(m_gbFiles, L"Button", L"Files", 0, kIdGbFiles, 4, 96, 192, 118);
    make(m_stType, L"Static", L"Type:", SS_LEFT | SS_NOPREFIX, kIdStType, 10, 109, 24, 8);
    make(m_cbType, L"ComboBox", L"", kDropList | CBS_SORT, kIdCbType, 36, 107, 154, 100);
    make(m_chkIgnoreHistorySize, L"Button", L"Ignore different size because of history only", kCheckBox,
         kIdChkIgnoreHistorySize, 10, 123, 180, 10);
    make(m_chkFolders, L"Button", L"Compare within specified folders/projects only", kCheckBox, kIdChkFolders, 10, 135,
         180, 10);
    make(m_stFolderLeft, L"Static", L"", SS_LEFT | SS_NOPREFIX | WS_DISABLED, kIdStFolderLeft, 10, 149, 180, 8);
    make(m_edFolderLeft, L"Edit", L"", ES_READONLY | ES_AUTOHSCROLL | WS_BORDER | kTab, kIdEdFolderLeft, 10, 159, 158,
         12);
    make(m_pbBrowseLeft, L"Button", L"...", kTab | WS_DISABLED, kIdPbBrowseLeft, 172, 159, 18, 12);
    make(m_stFolderRight, L"Static", L"", SS_LEFT | SS_NOPREFIX | WS_DISABLED, kIdStFolderRight, 10, 175, 180, 8);
    make(m_edFolderRight, L"Edit", L"", ES_READONLY | ES_AUTOHSCROLL | WS_BORDER | kTab, kIdEdFolderRight, 10, 185, 158,
         12);
    make(m_pbBrowseRight, L"Button", L"...", kTab | WS_DISABLED, kIdPbBrowseRight, 172, 185, 18, 12);
    make(m_chkSubfolders, L"Button", L"Compare subfolders", kCheckBox | WS_DISABLED, kIdChkSubfolders, 10, 201, 180,
         10);
    return ok;
}

// When the pane widens, the Type caption stays put, the browse buttons move with the right edge
// and the other controls stretch. It walks the existing child windows, so it must run after
// CreateControls.
void CServerDiffOptionsView::AnchorControls()
{
    for (CWnd* control : GetChildren()) {
        if (control == &m_stType)
            AddAnchor(control, TOP_LEFT);
        else if (control == &m_pbBrowseLeft || control == &m_pbBrowseRight)
            AddAnchor(control, TOP_RIGHT);
        else
            AddAnchor(control, TOP_LEFT, TOP_RIGHT);
    }
}

void CServerDiffOptionsView::OnInitialUpdate()
{
    CResizableFormView::OnInitialUpdate();
    // The scroll range is the full template in pixels, so the lower controls of a smaller pane can
    // still be reached.
    const RECT design = ::DialogUnitsToPixels(0, 0, kTemplateWidth, kTemplateHeight);
    SetScrollSizes(MM_TEXT, CSize(design.right - design.left, design.bottom - design.top));
    // A window handle on the left combo means that the controls exist already, so a repeated call
    // does not create them twice.
    if (!m_cbServerLeft.GetSafeHwnd() && !CreateControls())
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"The options pane's controls could not be created!", false);

    const CVDropTargetServerArchive prototype;
    if (!RegisterDropTarget(&m_cbServerLeft, prototype))
        AfxMessageBox(L"CServerDiffOptionsView::OnInitDialog: m_CbServerLeft could not be registered as a valid "
                      L"drop-target for archives!",
                      MB_OK);
    if (!RegisterDropTarget(&m_cbServerRight, prototype))
        AfxMessageBox(L"CServerDiffOptionsView::OnInitDialog: m_CbServerRight could not be registered as a valid "
                      L"drop-target for archives!",
                      MB_OK);

    AnchorControls();

    // These defaults come before the servers are attached, since the folder prompts set on the way
    // read the checkboxes.
    m_chkShowDifferences.SetCheck(BST_CHECKED);
    m_chkIgnoreHistorySize.SetCheck(BST_CHECKED);
    m_chkFolders.SetCheck(BST_UNCHECKED);
    m_chkSubfolders.SetCheck(BST_CHECKED);
    UpdateFolderLabel(kLeft);
    UpdateFolderLabel(kRight);

    if (CKezDbManagerShellApp* app = GetKezDbManagerShellApp()) {
        if (const std::set<std::uint16_t>* servers = app->GetSetOfGlobalServers())
            AttachServers(*servers, app->GetCurrentServerHandle(), false);
    }

    // Without a server, both combos get the archive placeholder and both labels say Archive,
    // because handle 256 is not below the server limit.
    if (m_cbServerLeft.GetCount() == 0) {
        EnsureArchivePlaceholder(m_cbServerLeft, 0);
        EnsureArchivePlaceholder(m_cbServerRight, 0);
        OnAfterChangingServer();
        UpdateSideLabel(kLeft);
        UpdateSideLabel(kRight);
    } else {
        // The first Main server that is a deploy partner of a connected server, else the
        // first Main server, else the first entry.
        const int start = ChooseServerPairStart(
            m_cbServerLeft, [&](std::uint16_t handle) { return handle == kNoSide ? nullptr : ConnectedServer(handle); },
            [&](CKezDbServer& server) { return GetServerTypeOf(server); },
            [&](CKezDbServer& server, CKezDbServer& other) { return IsDeployPartnerOf(server, other); });
        m_cbServerLeft.SetCurSel(start);
        OnSelchangeServerLeft();
    }
    FillCbType();
}

void CServerDiffOptionsView::OnSize(UINT nType, int cx, int cy)
{
    HandleSize(nType, MAKELPARAM(cx, cy));
}

void CServerDiffOptionsView::OnDestroy()
{
    // Set first, because the detach hooks look at it: OnPreDetachServer then stops after closing
    // the session, and OnPostRemoveServerFromCb leaves the combos alone.
    m_bDestroying = true;
    DetachAllServers();
    // Servers that left the registry before the pane saw them go.
    for (const auto& entry : m_diffSessions)
        if (entry.second)
            entry.second->Logout();
    // Ownership moves to the retired list instead of ending here, because threads of a cancelled
    // comparison may still use these objects.
    for (auto& entry : m_diffSessions)
        m_retiredSessions.push_back(std::move(entry.second));
    m_diffSessions.clear();
    // The sides hold plain pointers to the sessions, so they are cleared before the sessions can
    // be freed below.
    for (SServerDiffSide& side : m_sides)
        side.session = nullptr;
    for (CWnd* combo : {static_cast<CWnd*>(&m_cbServerLeft), static_cast<CWnd*>(&m_cbServerRight)})
        if (GetDropTarget(combo))
            RevokeDropTarget(combo);
    // Kept until the pane is deleted while the window's comparison still runs.
    ReleaseRetiredSessions();
    CResizableFormView::OnDestroy();
}

// ---- Helpers ----

CKezDbServer* CServerDiffOptionsView::ConnectedServer(std::uint16_t handle)
{
    // Null for no handle, for the placeholder and for archives. Look the server up afresh instead
    // of keeping the pointer, because it can leave between two calls.
    if (handle == kNoSide || !kez::serverdiff::IsServerSide(handle))
        return nullptr;
    CKezDbServers* servers = CKezDbServers::GetInstance();
    return servers ? servers->GetServer(handle) : nullptr;
}

int CServerDiffOptionsView::IndexOfHandle(CCbServer& combo, std::uint16_t handle)
{
    for (int index = 0; index < combo.GetCount(); ++index)
        if (combo.GetServerOfItem(index) == handle)
            return index;
    return -1;
}

int CServerDiffOptionsView::IndexOfText(CCbServer& combo, const std::wstring& text)
{
    for (int index = 0; index < combo.GetCount(); ++index) {
        std::wstring entry;
        combo.GetLBText(index, entry);
        if (entry == text)
            return index;
    }
    return -1;
}

// kNoSide covers three cases: the combo has no window, nothing is selected, or the selected entry
// has handle 0.
std::uint16_t CServerDiffOptionsView::GetSelectedHandle(std::size_t side)
{
    CCbServer& combo = GetSideCombo(side);
    if (!combo.GetSafeHwnd())
        return kNoSide;
    const int selected = combo.GetCurSel();
    return selected < 0 ? kNoSide : combo.GetServerOfItem(selected);
}

bool CServerDiffOptionsView::IsAnySideArchive() const
{
    auto* self = const_cast<CServerDiffOptionsView*>(this);
    // The placeholder counts as an archive too: handles 3 and 256 give true, 3 and 5 give false.
    // The cast is there because GetSelectedHandle is not const, though it changes nothing.
    return self->GetSelectedHandle(kLeft) >= kArchivePlaceholder ||
           self->GetSelectedHandle(kRight) >= kArchivePlaceholder;
}

// On the UI thread the checkbox answers, elsewhere the copy that PrepareOptionsForRun stored. A
// comparison's threads thus stay off the controls and keep their run's value even if the user
// changes the checkbox meanwhile.
bool CServerDiffOptionsView::IsCompareWithinFolders() const
{
    if (!kez::ui::IsUiThread())
        return m_bRunCompareWithinFolders.load();
    return m_chkFolders.GetSafeHwnd() && m_chkFolders.GetCheck() == BST_CHECKED;
}

bool CServerDiffOptionsView::IsCompareSubfolders() const
{
    if (!kez::ui::IsUiThread())
        return m_bRunCompareSubfolders.load();
    return m_chkSubfolders.GetSafeHwnd() && m_chkSubfolders.GetCheck() == BST_CHECKED;
}

CKezDbServerBase* CServerDiffOptionsView::GetDiffSession(std::uint16_t handle) const
{
    const auto found = m_diffSessions.find(handle);
    return found == m_diffSessions.end() ? nullptr : found->second.get();
}

void CServerDiffOptionsView::RetireSession(std::uint16_t handle)
{
    const auto found = m_diffSessions.find(handle);
    if (found == m_diffSessions.end())
        return;
    // The entry leaves the map first, so that GetDiffSession cannot hand out a session that is
    // logged out. Then the side pointers are cleared, and the object waits in the retired list
    // because a comparison may still be using it.
    std::unique_ptr<CKezDbServerBase> session = std::move(found->second);
    m_diffSessions.erase(found);
    if (!session)
        return;
    session->Logout();
    for (SServerDiffSide& side : m_sides)
        if (side.session == session.get())
            side.session = nullptr;
    m_retiredSessions.push_back(std::move(session));
    // Without a comparison it goes at once.
    ReleaseRetiredSessions();
}

// Called after a retirement, on destroy and before the next run, so sessions held back by a
// running comparison are freed at a later one of these moments.
void CServerDiffOptionsView::ReleaseRetiredSessions()
{
    // A cancelled comparison's threads may still hold them until its run ends.
    if (!IsComparisonRunning())
        m_retiredSessions.clear();
}

// ---- What the pane asks of servers and of the window ----

CKezDbI::EServerType CServerDiffOptionsView::GetServerTypeOf(CKezDbServer& server)
{
    return server.GetServerType();
}

bool CServerDiffOptionsView::IsDeployPartnerOf(CKezDbServer& server, CKezDbServer& other)
{
    return server.IsDeployPartner(&other);
}

bool CServerDiffOptionsView::IsDeployReplicationServerOf(CKezDbServer& server)
{
    return server.IsDeployReplicationServer();
}

// Opens a login of its own for the comparison, under the application's name plus " diff". Null
// means failure, with the reason in result; PrepareSide turns that into a message.
CKezDbServerBase* CServerDiffOptionsView::CreateDiffSession(CKezDbServer& server, std::uint32_t* result)
{
    return CVExecuteSessions::CreateNewSession(&server, GetApplicationName() + L" diff", false, result, nullptr, false,
                                               false);
}

// The three outputs are written only after OK, so a cancelled dialog leaves the caller's values
// alone.
bool CServerDiffOptionsView::SelectFolder(std::uint16_t handle, const CUUID& start, CUUID& folder, bool& isFolder,
                                          std::wstring& path)
{
    const bool foldersProjects = true;
    const std::uint16_t kind = 0;
    const bool multiSelection = false;
    CVQZObjectSelectionDlg dialog(this, &handle, &start, &foldersProjects, &kind, &multiSelection);
    if (dialog.DoModal() != IDOK)
        return false;
    folder = dialog.GetSelectedObject();
    isFolder = dialog.GetSelectedType() == kFolderKind;
    path = dialog.GetPath();
    return true;
}

// True only if a comparison was running in the window that holds this very pane. OnPreDetachServer
// relies on that to show its message just when something was cancelled.
bool CServerDiffOptionsView::CancelRunningComparison()
{
    CServerDiffFrame* frame = CServerDiffFrame::FindOpen();
    if (!frame || frame->GetOptionsView() != this || !frame->IsRunning())
        return false;
    frame->CancelDiff(false);
    return true;
}

bool CServerDiffOptionsView::IsComparisonRunning()
{
    CServerDiffFrame* frame = CServerDiffFrame::FindOpen();
    return frame && frame->GetOptionsView() == this && frame->IsRunning();
}

// ---- The side combos ----

bool CServerDiffOptionsView::EnsureArchivePlaceholder(CCbServer& combo, int mode)
{
    // Mode 1 removes the placeholder. Other modes add and select it, but only in an empty combo,
    // so it is not put beside a real entry. False means that there is no window or that adding
    // failed.
    if (!combo.GetSafeHwnd())
        return false;
    const int placeholder = IndexOfHandle(combo, kArchivePlaceholder);
    if (mode == 1) {
        if (placeholder >= 0)
            combo.DeleteString(placeholder);
        return true;
    }
    if (placeholder >= 0 || combo.GetCount() != 0)
        return true;
    const int index = combo.AddString(kPlaceholderText);
    if (index < 0)
        return false;
    combo.SetServerOfItem(index, kArchivePlaceholder);
    combo.SetCurSel(index);
    return true;
}

// Takes the placeholder out of both combos and puts it back where nothing else is left. A combo
// with 256 selected and a new server 3 ends with 3 alone and no selection, which
// OnSelchangeServerLeft then repairs.
void CServerDiffOptionsView::RefreshPlaceholders()
{
    EnsureArchivePlaceholder(m_cbServerLeft, 1);
    EnsureArchivePlaceholder(m_cbServerRight, 1);
    EnsureArchivePlaceholder(m_cbServerLeft, 0);
    EnsureArchivePlaceholder(m_cbServerRight, 0);
}

void CServerDiffOptionsView::UpdateSideLabel(std::size_t side)
{
    if (m_chkFolders.GetSafeHwnd())
        m_chkFolders.EnableWindow(!IsAnySideArchive());
    const std::uint16_t handle = GetSelectedHandle(side);
    const std::wstring text = std::wstring(kez::serverdiff::IsServerSide(handle) ? L"Server" : L"Archive") +
                              (side == kLeft ? L" left:" : L" right:");
    CStatic& label = GetSideLabel(side);
    if (label.GetSafeHwnd())
        label.SetWindowTextW(text.c_str());
}

void CServerDiffOptionsView::UpdateFolderLabel(std::size_t side, const std::uint16_t* handle)
{
    CStatic& label = GetFolderLabel(side);
    if (!label.GetSafeHwnd())
        return;
    // A given handle overrides the selection, which lets a caller ask for the text without a
    // server.
    const std::uint16_t shown = handle ? *handle : GetSelectedHandle(side);
    const std::wstring name =
        shown != kNoSide && kez::serverdiff::IsServerSide(shown) ? RegisteredName(shown) : std::wstring();
    std::wstring text;
    if (!name.empty()) {
        const SServerDiffSide& options = m_sides[side];
        // For a server named Studio the label reads Folder/project on 'Studio': while nothing is
        // chosen, then Folder on 'Studio': or Project on 'Studio':. Archives have no such name and
        // get the plain left or right text.
        text = options.folder.IsNull() ? L"Folder/project on '" : options.isFolder ? L"Folder on '" : L"Project on '";
        text += name + L"':";
    } else {
        text = std::wstring(L"Folder/project ") + (side == kLeft ? L"left:" : L"right:");
    }
    label.SetWindowTextW(text.c_str());
}

// Settles what depends on the left choice. The right combo is rebuilt from the left one's entries
// without the chosen one, so the rebuilt list does not offer the same side twice; labels, type
// list and folders follow. It also runs when servers attach or detach and when an archive is
// dropped on the left.
void CServerDiffOptionsView::OnSelchangeServerLeft()
{
    RefreshPlaceholders();
    // The placeholder that stood alone left the combo when a server came in.
    if (m_cbServerLeft.GetCurSel() < 0 && m_cbServerLeft.GetCount() > 0)
        m_cbServerLeft.SetCurSel(0);
    const int leftIndex = m_cbServerLeft.GetCurSel();
    if (leftIndex < 0) {
        const std::uint16_t none = kNoSide;
        UpdateFolderLabel(kLeft, &none);
        return;
    }
    const std::uint16_t leftHandle = m_cbServerLeft.GetServerOfItem(leftIndex);
    if (leftHandle == kNoSide) {
        UpdateFolderLabel(kLeft);
        return;
    }
    UpdateSideLabel(kLeft);

    // Stays null for an archive on the left, which rules out a deploy partner further down.
    CKezDbServer* leftServer = nullptr;
    if (kez::serverdiff::IsServerSide(leftHandle)) {
        leftServer = ConnectedServer(leftHandle);
        if (!leftServer) {
            UpdateFolderLabel(kLeft);
            return;
        }
        SelChangeServer();
        SmartSetFolder(kLeft);
    }

    // Noted before ResetContent wipes the combo, so that the choice can be restored after the
    // rebuild.
    std::uint16_t rememberedRight = kNoSide;
    if (m_cbServerRight.GetCurSel() >= 0) {
        rememberedRight = m_cbServerRight.GetServerOfItem(m_cbServerRight.GetCurSel());
        if (rememberedRight == kNoSide) {
            UpdateFolderLabel(kLeft);
            return;
        }
    }

    m_cbServerRight.ResetContent();
    bool partnerFound = false;
    for (int index = 0; index < m_cbServerLeft.GetCount(); ++index) {
        if (index == leftIndex)
            continue;
        const std::uint16_t handle = m_cbServerLeft.GetServerOfItem(index);
        if (handle == kNoSide) {
            UpdateFolderLabel(kLeft);
            return;
        }
        if (handle == kArchivePlaceholder)
            continue;
        if (kez::serverdiff::IsServerSide(handle)) {
            CKezDbServer* server = ConnectedServer(handle);
            // During a detach the leaving server is still in the left combo and may still be
            // connected; m_nDetachingServer keeps it from being offered on the right. The mark is
            // cleared at the first server skipped here.
            if (!server || handle == m_nDetachingServer) {
                m_nDetachingServer = 0;
                continue;
            }
            const bool partner = !partnerFound && leftServer && IsDeployPartnerOf(*leftServer, *server);
            // Until a partner is found, a server that lands at index 0 clears the selection, so
            // that the remembered choice can be restored after the loop.
            const int added = CCbServerBase::AddServerToCb(&m_cbServerRight, server, partner);
            if (partner)
                partnerFound = true;
            else if (added == 0 && !partnerFound)
                m_cbServerRight.SetCurSel(-1);
            continue;
        }
        std::wstring text;
        m_cbServerLeft.GetLBText(index, text);
        const int added = m_cbServerRight.AddString(text);
        if (added >= 0)
            m_cbServerRight.SetServerOfItem(added, handle);
    }

    // With handles 3, 5 and 300 on the left and 3 chosen, the right gets 5 and 300. If it stood on
    // 300 before and has no selection now, 300 is chosen again; had it stood on 3, which is gone,
    // entry 0 is taken.
    if (m_cbServerRight.GetCount() > 0 && m_cbServerRight.GetCurSel() < 0) {
        const int noted = rememberedRight != kNoSide ? IndexOfHandle(m_cbServerRight, rememberedRight) : -1;
        m_cbServerRight.SetCurSel(noted >= 0 ? noted : 0);
        UpdateFolderLabel(kRight);
    } else if (m_cbServerRight.GetCount() == 0) {
        // With a single server the loop copies nothing, and the right side then waits for an
        // archive.
        EnsureArchivePlaceholder(m_cbServerRight, 0);
    }
    UpdateSideLabel(kRight);
    m_cbServerRight.EnableWindow(TRUE);
    // The type list reads both selections, so it waits until both combos are settled.
    FillCbType();
    SmartSetFolder(kRight);
}

void CServerDiffOptionsView::OnSelchangeServerRight()
{
    FillCbType();
    SmartSetFolder(kRight);
    UpdateSideLabel(kRight);
}

void CServerDiffOptionsView::FillCbType()
{
    if (!m_cbType.GetSafeHwnd())
        return;
    // Disabled until both sides prove usable; the early return below leaves the list empty and
    // disabled when a side is missing or its server is gone.
    m_cbType.EnableWindow(FALSE);
    const int selected = m_cbType.GetCurSel();
    const auto remembered = static_cast<std::uint16_t>(selected >= 0 ? m_cbType.GetItemData(selected) : 0);
    m_cbType.ResetContent();

    const std::uint16_t left = GetSelectedHandle(kLeft);
    const std::uint16_t right = GetSelectedHandle(kRight);
    for (const std::uint16_t handle : {left, right})
        if (handle == kNoSide || (kez::serverdiff::IsServerSide(handle) && !ConnectedServer(handle)))
            return;
    m_cbType.EnableWindow(TRUE);

    std::wstring rememberedName;
    const auto addTypes = [&](std::uint16_t handle, bool skipKnownNames) {
        CVQZServersData::NameMap names;
        CVQZServersData::GetTypeNames(handle, &names);
        for (const auto& [id, name] : names) {
            // Ids 1 and 2, the values of kFolderKind and kProjectKind, are not offered as file
            // types.
            if (id == 1 || id == 2)
                continue;
            // A name present on both sides is listed once, under the left side's id: with 7 Mesh
            // on the left and 9 Mesh on the right, the entry carries 7.
            if (skipKnownNames && m_cbType.FindStringExact(-1, name.c_str()) != CB_ERR)
                continue;
            const int index = m_cbType.AddString(name.c_str());
            if (index < 0)
                continue;
            m_cbType.SetItemData(index, id);
            if (remembered != 0 && id == remembered && rememberedName.empty())
                rememberedName = name;
        }
    };
    addTypes(left, false);
    if (right != left)
        addTypes(right, true);

    // InsertString ignores CBS_SORT and so keeps this entry at the top. Its data 0 is what m_nType
    // receives when no particular type is chosen.
    m_cbType.InsertString(0, kAnyTypeText);
    m_cbType.SetItemData(0, 0);
    int select = 0;
    if (!rememberedName.empty()) {
        // The search starts after entry 0 and wraps round to it, so a result of 0 or CB_ERR is not
        // taken and the first entry stays selected.
        const int found = m_cbType.FindString(0, rememberedName.c_str());
        if (found > 0)
            select = found;
    }
    m_cbType.SetCurSel(select);
    if (m_cbType.GetCount() == 1)
        m_cbType.EnableWindow(FALSE);
}

// ---- Folders ----

void CServerDiffOptionsView::SetFolder(std::size_t side, const CUUID& folder, bool isFolder, const std::wstring& path,
                                       const std::uint16_t* handle)
{
    SServerDiffSide& options = m_sides[side];
    options.folder = folder;
    // The kind changes only together with a real folder and its path; clearing a side leaves the
    // stored kind as it was.
    if (!folder.IsNull() && !path.empty())
        options.isFolder = isFolder;
    UpdateFolderLabel(side, handle);
    CColorCtrl<CEdit>& edit = GetFolderEdit(side);
    if (!edit.GetSafeHwnd())
        return;
    if (folder.IsNull()) {
        // Without a folder, the edit shows the coloured prompt while the comparison is limited to
        // folders, and is blank otherwise.
        if (IsCompareWithinFolders()) {
            edit.SetTextColor(kSelectFolderColor);
            edit.SetWindowTextW(kSelectFolderText);
        } else {
            edit.SetTextColor(CColorCtrl<CEdit>::kDefaultColor);
            edit.SetWindowTextW(L"");
        }
        return;
    }
    edit.SetTextColor(CColorCtrl<CEdit>::kDefaultColor);
    // An empty path with a valid folder means that the caller has no new path; the text already
    // shown stays.
    if (!path.empty())
        edit.SetWindowTextW(path.c_str());
}

void CServerDiffOptionsView::SetFolderLeft(const CUUID& folder, bool isFolder, const std::wstring& path,
                                           const std::uint16_t* handle)
{
    SetFolder(kLeft, folder, isFolder, path, handle);
}

void CServerDiffOptionsView::SetFolderRight(const CUUID& folder, bool isFolder, const std::wstring& path,
                                            const std::uint16_t* handle)
{
    SetFolder(kRight, folder, isFolder, path, handle);
}

void CServerDiffOptionsView::ClearFolder(std::size_t side)
{
    SetFolder(side, CUUID(), true, std::wstring(), nullptr);
}

// Checks the side's stored folder against the server now selected there. It stays if that server
// knows the UUID as a folder or project with a path, and its kind and path are then taken from
// this server; otherwise the side is cleared. A choice can thus survive a switch to a server that
// holds the same object.
void CServerDiffOptionsView::SmartSetFolder(std::size_t side)
{
    const CUUID folder = m_sides[side].folder;
    if (folder.IsNull()) {
        ClearFolder(side);
        return;
    }
    const std::uint16_t handle = GetSelectedHandle(side);
    CKezDbServer* server = handle == kNoSide ? nullptr : ConnectedServer(handle);
    if (!server) {
        ClearFolder(side);
        return;
    }
    const std::uint32_t kind = server->GetTypeEx(folder);
    if (kind != kFolderKind && kind != kProjectKind) {
        ClearFolder(side);
        return;
    }
    std::wstring path = kez::utils::Utf8ToWide(static_cast<const CKezDbI&>(*server).GetPathName(folder));
    if (path.empty()) {
        ClearFolder(side);
        return;
    }
    // Brings the server's path into the form shown: /Scenes/Demo becomes Scenes\Demo.
    if (path.front() == L'/')
        path.erase(0, 1);
    std::replace(path.begin(), path.end(), L'/', L'\\');
    SetFolder(side, folder, kind == kFolderKind, path, nullptr);
}

void CServerDiffOptionsView::EnableFolderControls()
{
    const BOOL enable = IsCompareWithinFolders() && !IsAnySideArchive();
    for (CWnd* control :
         std::initializer_list<CWnd*>{&m_stFolderLeft, &m_edFolderLeft, &m_pbBrowseLeft, &m_stFolderRight,
                                      &m_edFolderRight, &m_pbBrowseRight, &m_chkSubfolders})
        if (control->GetSafeHwnd())
            control->EnableWindow(enable);
}

void CServerDiffOptionsView::OnBnClickedCbFolders()
{
    // The folders themselves do not change. The empty path keeps a chosen path on show, while an
    // unset side switches between prompt and blank, since SetFolder reads the checkbox.
    for (const std::size_t side : {kLeft, kRight})
        SetFolder(side, m_sides[side].folder, m_sides[side].isFolder, std::wstring(), nullptr);
    EnableFolderControls();
}

void CServerDiffOptionsView::OnBnClickedPbBrowseForFolderLeft()
{
    const std::uint16_t handle = GetSelectedHandle(kLeft);
    if (handle == kNoSide || !kez::serverdiff::IsServerSide(handle))
        return;
    CUUID folder;
    bool isFolder = true;
    std::wstring path;
    if (!SelectFolder(handle, m_sides[kLeft].folder, folder, isFolder, path))
        return;
    SetFolderLeft(folder, isFolder, path);
    SmartSetFolder(kRight);
}

void CServerDiffOptionsView::OnBnClickedPbBrowseForFolderRight()
{
    const std::uint16_t handle = GetSelectedHandle(kRight);
    if (handle == kNoSide || !kez::serverdiff::IsServerSide(handle))
        return;
    CUUID folder;
    bool isFolder = true;
    std::wstring path;
    if (!SelectFolder(handle, m_sides[kRight].folder, folder, isFolder, path))
        return;
    SetFolderRight(folder, isFolder, path);
}

void CServerDiffOptionsView::OnBnClickedCbShowDifferences()
{
    // The enabled state set here is read by the call that follows, so the order matters.
    m_chkShowOnlyMissing.EnableWindow(m_chkShowDifferences.GetCheck() == BST_CHECKED);
    OnBnClickedCbShowOnlyMissing();
}

void CServerDiffOptionsView::OnBnClickedCbShowOnlyMissing()
{
    const bool onlyMissing = m_chkShowDifferences.GetCheck() == BST_CHECKED && m_chkShowOnlyMissing.IsWindowEnabled() &&
                             m_chkShowOnlyMissing.GetCheck() == BST_CHECKED;
    // A difference in history size needs an entry on both sides, so the option is off when missing
    // entries alone are shown; PrepareOptionsForRun takes a disabled box as false.
    m_chkIgnoreHistorySize.EnableWindow(!onlyMissing);
}

// ---- The run options ----

bool CServerDiffOptionsView::PrepareSide(std::size_t side)
{
    // Makes one side ready for a run: it checks the selection and sees to a diff session for a
    // server. On false the user has been told why, and the side has a handle but no session.
    SServerDiffSide& options = m_sides[side];
    const std::wstring word = SideWord(side);
    const std::uint16_t handle = GetSelectedHandle(side);
    options.handle = handle;
    options.session = nullptr;
    // The placeholder is no side either.
    if (handle == kNoSide || handle == kArchivePlaceholder) {
        Tell(L"Server " + word + L": No server selected!");
        return false;
    }
    if (!kez::serverdiff::IsServerSide(handle))
        return true;
    CKezDbServer* server = ConnectedServer(handle);
    if (!server) {
        const std::wstring name = RegisteredName(handle);
        Tell(L"Server " + word + L": The server " +
             (name.empty() ? L" with server handle '" + std::to_wstring(handle) : L"' " + name) +
             L"' is not avaialable anymore!");
        return false;
    }
    // On a replication server the priority must equal kSystemAdministrator; a different login is
    // turned away before a session is opened.
    if (IsDeployReplicationServerOf(*server) && server->GetSessionPriority() != kSystemAdministrator) {
        Tell(L"Please log in as system administrator on the replication server '" +
             CKezDbServerBase::GetDisplayName(server) + L"'\nto be able to find the differences!");
        return false;
    }
    if (CKezDbServerBase* session = GetDiffSession(handle)) {
        options.session = session;
        return true;
    }
    std::uint32_t result = 0;
    CKezDbServerBase* session = CreateDiffSession(*server, &result);
    if (session) {
        // The map takes ownership; the side keeps a plain pointer that RetireSession and OnDestroy
        // clear.
        m_diffSessions[handle].reset(session);
        options.session = session;
        return true;
    }
    switch (result) {
    case CVExecuteSessions::eResultOutOfMemory:
        Tell(L"Out of memory: Connection to " + word + L" server could not be established!");
        break;
    case CVExecuteSessions::eResultOpenFailed:
        Tell(L"Failed to connect to " + word + L" server!");
        break;
    case CVExecuteSessions::eResultLoginFailed:
        Tell(L"Failed to login to " + word + L" server!");
        break;
    default:
        Tell(L"Unknown error: Connection to " + word + L" server could not be established!");
        break;
    }
    return false;
}

// Freezes the options for a run and must be called on the UI thread, as it reads controls and
// shows messages. The right side is not tried when the left one fails, so the user gets one
// message at a time.
bool CServerDiffOptionsView::PrepareOptionsForRun(const std::uint32_t* kind)
{
    // No comparison runs between runs: the sessions of servers that left may go now.
    ReleaseRetiredSessions();
    if (!PrepareSide(kLeft) || !PrepareSide(kRight))
        return false;
    // The type and the folder check concern files, so other single kinds skip this block;
    // kAllKinds includes files. A null kind skips it too, and m_nType then keeps its earlier
    // value.
    if (kind && (*kind == kez::serverdiff::eKindFiles || *kind == kez::serverdiff::kAllKinds)) {
        const int selected = m_cbType.GetCurSel();
        if (selected < 0)
            return false;
        m_nType = static_cast<std::uint16_t>(m_cbType.GetItemData(selected));
        if (IsCompareWithinFolders()) {
            for (const std::size_t side : {kLeft, kRight}) {
                const SServerDiffSide& options = m_sides[side];
                if (!options.folder.IsNull())
                    continue;
                const std::wstring name = kez::serverdiff::IsServerSide(options.handle)
                                              ? L"server '" + CKezDbServerBase::GetDisplayName(options.session) + L"'"
                                              : std::wstring(side == kLeft ? L"left archive" : L"right archive");
                Tell(L"You need to select a folder/project for " + name + L" first!");
                GetBrowseButton(side).SetFocus();
                return false;
            }
        }
    }
    m_bShowDifferences = m_chkShowDifferences.GetCheck() == BST_CHECKED;
    // A disabled box counts as unchecked, even if its tick is still set.
    m_bShowOnlyMissing =
        m_bShowDifferences && m_chkShowOnlyMissing.IsWindowEnabled() && m_chkShowOnlyMissing.GetCheck() == BST_CHECKED;
    m_bIgnoreHistorySize = m_chkIgnoreHistorySize.IsWindowEnabled() && m_chkIgnoreHistorySize.GetCheck() == BST_CHECKED;
    // On the UI thread these calls read the checkboxes; the copies stored here are what the same
    // calls return on other threads.
    m_bRunCompareWithinFolders = IsCompareWithinFolders();
    m_bRunCompareSubfolders = IsCompareSubfolders();
    return true;
}

std::size_t CServerDiffOptionsView::SearchServerHandleInCb(const std::uint16_t* handle, std::uint32_t side)
{
    // All bits set stands for not found, and a null handle gives the same. Side 0 is the left
    // combo, other values mean the right.
    if (!handle)
        return ~std::size_t{0};
    const int index = IndexOfHandle(GetSideCombo(side == 0 ? kLeft : kRight), *handle);
    return index < 0 ? ~std::size_t{0} : static_cast<std::size_t>(index);
}

bool CServerDiffOptionsView::setServerHandle(std::uint16_t handle, std::uint32_t side)
{
    const std::size_t index = SearchServerHandleInCb(&handle, side);
    if (index == ~std::size_t{0})
        return false;
    // To set both sides, set the left first: its handler rebuilds the right combo and may change
    // the choice there.
    GetSideCombo(side == 0 ? kLeft : kRight).SetCurSel(static_cast<int>(index));
    if (side == 0)
        OnSelchangeServerLeft();
    else
        OnSelchangeServerRight();
    return true;
}

// ---- Servers coming and going ----

LRESULT CServerDiffOptionsView::OnMsgAttachServer(WPARAM wParam, LPARAM lParam)
{
    return CKezDbServerList::OnMsgAttachServer(wParam, lParam);
}

bool CServerDiffOptionsView::OnPostAttachServer(CKezDbServer* server)
{
    if (!server)
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", false);
    OnSelchangeServerLeft();
    return true;
}

// Runs while the leaving server may still be in the combo. Its session is retired first, then a
// comparison that uses it is cancelled, and last another left entry is chosen.
bool CServerDiffOptionsView::OnPreDetachServer(CKezDbServer* server)
{
    if (!server)
        return true;
    const std::wstring displayName = CKezDbServerBase::GetDisplayName(server);
    CKezDbServers* servers = CKezDbServers::GetInstance();
    const std::uint16_t leaving = servers ? servers->GetServerIdByName(displayName) : std::uint16_t{0};
    if (leaving != kNoSide)
        RetireSession(leaving);
    // Stands after RetireSession, so that sessions are closed even while the pane is being
    // destroyed.
    if (m_bDestroying)
        return true;

    m_nDetachingServer = 0;
    // The handles in m_sides date from the last PrepareSide, so they name the sides of the
    // comparison and not what the combos show now. CancelRunningComparison comes last in the
    // condition, so it runs only when one of them is leaving.
    if (leaving != kNoSide && (m_sides[kLeft].handle == leaving || m_sides[kRight].handle == leaving) &&
        CancelRunningComparison())
        AfxMessageBoxNonBlocking(L"The comparison was canceled because the server '" + displayName + L"' logged out!",
                                 MB_ICONWARNING);

    // Finds the entry to take over the left side: the first remaining Main server, else the first
    // remaining server; archives are passed over. With entries 3 (leaving), 5 (not Main) and 7
    // (Main), candidate becomes 1 and mainCandidate 2, so 7 is selected and m_nDetachingServer is
    // 3.
    int candidate = -1;
    int mainCandidate = -1;
    for (int index = 0; index < m_cbServerLeft.GetCount(); ++index) {
        const std::uint16_t handle = m_cbServerLeft.GetServerOfItem(index);
        if (handle == kNoSide)
            return false;
        if (!kez::serverdiff::IsServerSide(handle))
            continue;
        CKezDbServer* entry = ConnectedServer(handle);
        if (!entry || handle == leaving) {
            m_nDetachingServer = handle;
        } else {
            if (candidate < 0)
                candidate = index;
            if (mainCandidate < 0 && GetServerTypeOf(*entry) == CKezDbI::eServerTypeMain)
                mainCandidate = index;
        }
        if (mainCandidate >= 0 && m_nDetachingServer != 0)
            break;
    }
    if (candidate >= 0)
        m_cbServerLeft.SetCurSel(mainCandidate >= 0 ? mainCandidate : candidate);
    OnSelchangeServerLeft();
    return true;
}

void CServerDiffOptionsView::OnPostRemoveServerFromCb(CKezDbServer* /*server*/)
{
    if (m_bDestroying || !m_cbServerLeft.GetSafeHwnd())
        return;
    m_cbServerLeft.EnableWindow(TRUE);
    // Must be read before RefreshPlaceholders, which can select the placeholder and so hide that
    // the selection was lost.
    const bool hadSelection = m_cbServerLeft.GetCurSel() >= 0;
    RefreshPlaceholders();
    // The left side left with its server: the next entry (or the placeholder) takes over.
    if (!hadSelection)
        OnSelchangeServerLeft();
}

void CServerDiffOptionsView::OnAfterChangingServer()
{
    if (m_cbServerLeft.GetSafeHwnd())
        m_cbServerLeft.EnableWindow(TRUE);
}

// ---- Archives ----

bool CServerDiffOptionsView::OnArchiveDropped(CWnd* target, const SFilePathParts& archive)
{
    if (!archive.Exists(nullptr))
        return false;
    CKezArchives* archives = CKezArchives::GetInstance();
    const std::optional<SOpenArchiveEntry> entry =
        archives ? archives->FindOrRegister(archive, CKezArchives::eRegisterAndReadTypes, GetSafeHwnd()) : std::nullopt;
    if (!entry || entry->m_usHandle == kNoSide)
        return false;
    const std::uint16_t handle = entry->m_usHandle;
    EraseArchiveKeywords(handle);
    if (target != &m_cbServerLeft && target != &m_cbServerRight)
        return false;

    // The placeholders go before the indexes below are taken, because deleting an entry later
    // would shift them.
    EnsureArchivePlaceholder(m_cbServerLeft, 1);
    EnsureArchivePlaceholder(m_cbServerRight, 1);
    const std::wstring path = entry->m_Archive.GetFullPath();
    int leftIndex = IndexOfHandle(m_cbServerLeft, handle);
    // If the archive dropped on the right is the left side's choice, the left moves on: from entry
    // 0 to 1, from another entry to 0, or to no selection if it is the sole entry.
    if (leftIndex >= 0) {
        // The same archive is never on both sides.
        if (leftIndex == m_cbServerLeft.GetCurSel() && target == &m_cbServerRight)
            m_cbServerLeft.SetCurSel(m_cbServerLeft.GetCount() > 1 ? (leftIndex == 0 ? 1 : 0) : -1);
    } else {
        // The archive enters the left combo even when dropped on the right, because the right list
        // is rebuilt from the left and would lose it at the next change.
        leftIndex = m_cbServerLeft.AddString(path);
        if (leftIndex >= 0)
            m_cbServerLeft.SetServerOfItem(leftIndex, handle);
    }

    if (leftIndex >= 0) {
        if (target == &m_cbServerLeft) {
            m_cbServerLeft.SetCurSel(leftIndex);
            OnSelchangeServerLeft();
        } else {
            int rightIndex = IndexOfHandle(m_cbServerRight, handle);
            if (rightIndex < 0) {
                rightIndex = m_cbServerRight.AddString(path);
                if (rightIndex >= 0)
                    m_cbServerRight.SetServerOfItem(rightIndex, handle);
            }
            m_cbServerRight.SetCurSel(rightIndex);
            OnSelchangeServerRight();
            UpdateSideLabel(kLeft);
            UpdateFolderLabel(kLeft);
        }
    }
    EnsureArchivePlaceholder(m_cbServerLeft, 0);
    EnsureArchivePlaceholder(m_cbServerRight, 0);
    m_cbServerLeft.EnableWindow(TRUE);
    return IndexOfHandle(m_cbServerLeft, handle) >= 0;
}

LRESULT CServerDiffOptionsView::OnMsgArchiveJob(WPARAM wParam, LPARAM)
{
    // The message arrives as a raw pointer in wParam and is owned from here on, so it is freed on
    // each way out.
    std::unique_ptr<CVJobMessage> message(reinterpret_cast<CVJobMessage*>(wParam));
    if (!message)
        return 0;
    if (auto* rows = dynamic_cast<CVJobMessageArchiveRowFiles*>(message.get()))
        rows->ClearRows();
    switch (message->m_uiMessageType) {
    case CVJobMessageArchiveGotHeader::kMessageType:
    case CVJobMessageArchiveGotStats::kMessageType:
    case CVJobMessageArchiveGotFileTypeMap::kMessageType:
        FillCbType();
        break;
    default:
        break;
    }
    return 0;
}

CServerDiffOptionsView::KeywordObjects& CServerDiffOptionsView::GetArchiveKeywords(std::uint16_t archive)
{
    std::lock_guard<std::mutex> guard(m_archiveKeywordsLock);
    return m_archiveKeywords[archive];
}

std::uint32_t CServerDiffOptionsView::GetArchiveKeywordObjectCount(std::uint16_t archive, std::uint16_t keyword)
{
    // Uses find instead of [], so that a mere question adds no entries; an unknown archive or
    // keyword counts 0.
    std::lock_guard<std::mutex> guard(m_archiveKeywordsLock);
    const auto found = m_archiveKeywords.find(archive);
    if (found == m_archiveKeywords.end())
        return 0;
    const auto objects = found->second.find(keyword);
    return objects == found->second.end() ? 0 : static_cast<std::uint32_t>(objects->second.size());
}

void CServerDiffOptionsView::AddArchiveKeywordObject(std::uint16_t archive, std::uint16_t keyword, const CUUID& object)
{
    std::lock_guard<std::mutex> guard(m_archiveKeywordsLock);
    m_archiveKeywords[archive][keyword].insert(object);
}

void CServerDiffOptionsView::EraseArchiveKeywords(std::uint16_t archive)
{
    std::lock_guard<std::mutex> guard(m_archiveKeywordsLock);
    // Emptied, not removed: a reference that GetArchiveKeywords handed out stays valid.
    const auto found = m_archiveKeywords.find(archive);
    if (found != m_archiveKeywords.end())
        found->second.clear();
}
