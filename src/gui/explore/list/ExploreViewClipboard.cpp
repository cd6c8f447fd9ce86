// The folders-and-files list's keyboard, clipboard, drags out of the list, paste, delete and
// the commands of the right-drag menu.

#include "gui/explore/list/ExploreView.h"

#include "base/abstractdata/RowExternalFile.h"
#include "base/abstractdata/RowFiles.h"
#include "base/abstractdata/RowFilesForVListCtrlHelper.h"
#include "base/platform/win/MessageBox.h"
#include "base/servers/KezDbServer.h"
#include "base/servers/KezDbServerBase.h"
#include "base/servers/KezDbServers.h"
#include "base/utilities/FormatUtilities.h"
#include "base/utilities/KezDebug.h"
#include "base/utilities/TextConversion.h"
#include "gui/controls/ClipboardObjects.h"
#include "gui/controls/ContainerType.h"
#include "gui/controls/KeyState.h"
#include "gui/controls/KezDragDrop.h"
#include "gui/explore/ExploreAssignedAddOns.h"
#include "gui/explore/ExploreOperations.h"
#include "gui/explore/drops/DropTargetLcFoldersAndFiles.h"
#include "gui/explore/list/ExploreListKeys.h"
#include "gui/explore/tree/ExploreViewServersAndFolders.h"
#include "gui/platform/ui/Accelerators.h"
#include "gui/platform/ui/WinApp.h"
#include "gui/platform/ui/Wnd.h"
#include "gui/shell/frame/MainFrame.h"

#include <QApplication>
#include <QWidget>

#include <filesystem>
#include <system_error>

using kez::explore::EExploreOperation;
using kez::explore::EListKeyAction;
using kez::explore::SExploreOperationRequest;

namespace {

// Exclusive upper bound of the server numbers that IsServerId accepts, so 254 is the highest
// usable one and 255 is refused just like 0.
constexpr std::uint16_t kNoClipboardServer = 255;

// Looks at the range 1 to 254 only and does not tell whether such a server is logged in;
// ClipboardServerOf answers that. Code that starts its number at 0 can use this test to see that a
// lookup set nothing.
bool IsServerId(std::uint16_t id)
{
    return id >= 1 && id < kNoClipboardServer;
}

// Gives null when there is no server list yet, when the number is out of range, or when the list
// has no such server. Callers therefore test one pointer instead of three conditions.
CKezDbServer* ClipboardServerOf(std::uint16_t id)
{
    CKezDbServers* servers = CKezDbServers::PeekInstance();
    return servers && IsServerId(id) ? servers->GetServer(id) : nullptr;
}

CWnd* MainWindow()
{
    return AfxGetMainWnd();
}

// Whether a path a clipboard object names is an existing plain file; a path from another
// process is only looked at, never opened here.
bool IsExistingFile(const std::wstring& path)
{
    if (path.empty())
        return false;
    // The overload with an error code reports a failed query through that code instead of
    // throwing, so a vanished drive or a forbidden folder simply counts as no file. Links are
    // followed, and a folder fails the last test.
    std::error_code error;
    const auto status = std::filesystem::status(std::filesystem::path(kez::utils::WideToUtf8(path)), error);
    return !error && std::filesystem::is_regular_file(status);
}

// Cuts after the last separator of either kind. For C:\a\b.zip the last one is at index 4, so
// substr(5) gives b.zip. A name without a separator comes back whole, and a path that ends in one
// gives an empty name.
std::wstring FileNameOf(const std::wstring& path)
{
    const std::size_t slash = path.find_last_of(L"/\\");
    return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

// The rows of a decoded "KezFiles" object, all of them file rows and as many as its header
// counts; anything else did not decode. Server objects also need their identifier: the null
// one stands for a server's top level, which no paste or drop may move, link or copy.
bool TakeFileRows(const ClipboardUtility::CClipboardKezFiles& object, std::vector<CRow*>& rows, bool serverObjects)
{
    // The pointers put into rows are those of the object, not clones, so callers keep the object
    // in scope for as long as they use the rows. After a false result rows may hold the first few
    // entries and must not be used.
    rows.clear();
    // A header that counts 3 objects with only 2 decoded rows is refused here, so an operation is
    // not started on part of what was copied.
    if (object.GetRows().empty() || object.GetRows().size() != object.GetCount())
        return false;
    for (CRow* row : object.GetRows()) {
        const auto* file = dynamic_cast<CRowFiles*>(row);
        if (!file || (serverObjects && file->GetUUID().IsNull()))
            return false;
        rows.push_back(row);
    }
    return true;
}

// Turns the mode number shared by paste and the right-drag menu into an operation. Mode 3 has no
// case of its own: it reaches the default, as would a number outside 1 to 4, so the fallback is a
// duplicate and not a move.
EExploreOperation CopyOperationOfMode(int mode)
{
    switch (mode) {
    case 1:
        return EExploreOperation::eLink;
    case 2:
        return EExploreOperation::eMove;
    case 4:
        return EExploreOperation::eDuplicateAllReferences;
    default:
        return EExploreOperation::eDuplicate;
    }
}

// Shared by DoPaste and the right-drag commands, which refuse a link or move between servers in
// the same way; the caller passes whether exactly one row is concerned, which picks the singular
// wording.
void ShowCrossServerMessage(bool oneRow)
{
    AfxMessageBox(oneRow ? L"The file on the clipboard is from another server.\nIt is not possible to link or move "
                           L"files from one server to another."
                         : L"The files on the clipboard are from another server.\nIt is not possible to link or "
                           L"move files from one server to another.",
                  MB_OK | MB_ICONINFORMATION);
}

} // namespace

// ---- Keyboard ----

BOOL CVExploreView::PreTranslateMessage(MSG* pMsg)
{
    using Base = CVViewWithFrameBase<CVExploreFrame>;
    // Key presses with Alt held arrive as WM_SYSKEYDOWN, so both messages have to be let through
    // to the decision below. Everything else, a null message included, goes straight to the base
    // class.
    if (!pMsg || (pMsg->message != WM_KEYDOWN && pMsg->message != WM_SYSKEYDOWN))
        return Base::PreTranslateMessage(pMsg);

    // The method works in two halves: it first gathers everything the decision depends on into
    // this state, then DecideListKey picks an action and the switch carries it out. A new
    // condition for a key therefore needs a field filled in here.
    kez::explore::SListKeyState state;
    state.message = pMsg->message;
    state.key = pMsg->wParam;
    state.ctrl = IsDown(static_cast<int>(VK_CONTROL));
    state.shift = IsDown(static_cast<int>(VK_SHIFT));
    state.alt = IsDown(static_cast<int>(VK_MENU));
    state.listHasFocus = ListHasFocus(pMsg->hwnd);
    state.labelEditOpen = m_LcFoldersAndFiles.GetSafeHwnd() && m_LcFoldersAndFiles.GetEditControl() != nullptr;
    // OnKillFocus sets this flag and the eClearEnterFlag action below resets it, so it carries
    // over from one key message to a later one.
    state.enterEndedEdit = m_bEnterEndedEdit;
    state.hasCurrentServer = IsServerId(m_uiCurrentServer);
    state.serverExists = ClipboardServerOf(m_uiCurrentServer) != nullptr;
    if (m_LcFoldersAndFiles.GetSafeHwnd()) {
        state.selectedCount = m_LcFoldersAndFiles.GetSelectedCount();
        if (state.selectedCount == 1) {
            const int item = m_LcFoldersAndFiles.GetNextItem(-1, LVNI_SELECTED);
            const auto* row =
                item >= 0
                    ? dynamic_cast<const CRowFiles*>(m_LcFoldersAndFiles.GetRowAt(static_cast<std::uint64_t>(item)))
                    : nullptr;
            state.singleSelectedIsContainer = row && IsContainerType(row->GetType());
        }
        // Only Ctrl+Y asks; walking a large selection on every key would cost.
        if (state.ctrl && state.key == 'Y' && state.selectedCount > 0)
            state.allSelectedAreFiles = CRowFilesForVListCtrlHelper::AreSelectedRowsFiles(m_LcFoldersAndFiles);
    }

    const kez::explore::SListKeyDecision decision = kez::explore::DecideListKey(state);
    // The return value decides what becomes of the key. TRUE swallows it, FALSE lets normal
    // dispatch go on without asking the base class, and only ePassOn gives the base class its say.
    switch (decision.action) {
    case EListKeyAction::ePassOn:
        return Base::PreTranslateMessage(pMsg);
    case EListKeyAction::eUnhandled:
        return FALSE;
    case EListKeyAction::eHandled:
        return TRUE;
    case EListKeyAction::eClearEnterFlag:
        m_bEnterEndedEdit = false;
        return FALSE;
    case EListKeyAction::eParentFolder:
        if (auto* tree = dynamic_cast<CVExploreViewServersAndFolders*>(
                CVExploreFrame::GetViewServersAndFolders(GetExploreFrame())))
            tree->SelectParentFolder();
        return FALSE;
    case EListKeyAction::eContextMenu:
        OpenContextMenuFromKeyboard();
        return TRUE;
    case EListKeyAction::eCommand:
        OnPopupLcFoldersAndFiles(decision.command);
        return TRUE;
    case EListKeyAction::eEditLabel:
        m_LcFoldersAndFiles.EditLabel(m_LcFoldersAndFiles.GetNextItem(-1, LVNI_SELECTED));
        return TRUE;
    case EListKeyAction::ePaste:
        DoPaste();
        return TRUE;
    case EListKeyAction::ePutOnClipboard:
        // The result is not looked at: the key counts as handled even when there was no server or
        // no selection and nothing reached the clipboard.
        PutSelectionOnClipboard(decision.header);
        return TRUE;
    case EListKeyAction::eDelete:
        DoDelete(decision.command);
        return TRUE;
    }
    return FALSE;
}

// The order of the tests matters. A message aimed at the list itself is accepted at once, then an
// open label edit is ruled out, and only then are the parents of the focused widget walked.
// Walking first would claim the keys of an edit that sits inside the list.
bool CVExploreView::ListHasFocus(HWND target) const
{
    const HWND list = m_LcFoldersAndFiles.GetSafeHwnd();
    if (!list)
        return false;
    if (target == list)
        return true;
    // Keys typed into an open label edit belong to the edit.
    if (const CEdit* edit = m_LcFoldersAndFiles.GetEditControl()) {
        const QWidget* editor = edit->GetWidget();
        if (target == edit->GetSafeHwnd() || (editor && editor->isAncestorOf(QApplication::focusWidget())) ||
            editor == QApplication::focusWidget())
            return false;
    }
    // The key may name an inner widget of the list (its report or icon view).
    for (const QWidget* widget = QApplication::focusWidget(); widget; widget = widget->parentWidget())
        if (kez::ui::WindowFromWidget(widget) == list)
            return true;
    return false;
}

void CVExploreView::OpenContextMenuFromKeyboard()
{
    // All the points worked out here are in the list's client coordinates, because
    // DisplayContextMenu is called with fromMouse false and converts them to the screen itself.
    // (4, 4) remains when there is neither a selection nor a usable header.
    CPoint point(4, 4);
    const int item = m_LcFoldersAndFiles.GetNextItem(-1, LVNI_SELECTED);
    RECT bounds{};
    if (item >= 0) {
        // Scrolling comes before the rectangle is asked for, as the rectangle of an item out of
        // view would put the menu outside the list. With a right edge of 200 and a top of 40 the
        // menu opens at (196, 44).
        m_LcFoldersAndFiles.EnsureVisible(item, FALSE);
        if (m_LcFoldersAndFiles.GetItemRect(item, &bounds, LVIR_SELECTBOUNDS))
            point = CPoint(bounds.right - 4, bounds.top + 4);
    } else if (CHeaderCtrl* header = m_LcFoldersAndFiles.GetHeaderCtrl(); header && header->GetSafeHwnd()) {
        // GetWindowRect answers in screen coordinates, hence the conversion back. A header whose
        // bottom is at 24 puts the menu at (4, 28), just below it.
        header->GetWindowRect(&bounds);
        m_LcFoldersAndFiles.ScreenToClient(&bounds);
        point = CPoint(4, bounds.bottom + 4);
    }
    DisplayContextMenu(point, false);
}

// ---- Clipboard and drags ----

bool CVExploreView::PutSelectionOnClipboard(DWORD header)
{
    CKezDbServer* server = ClipboardServerOf(m_uiCurrentServer);
    if (!server || !m_LcFoldersAndFiles.GetSafeHwnd() || m_LcFoldersAndFiles.GetSelectedCount() == 0)
        return false;
    ClipboardUtility::CopyOrDragSelectedRowFiles(false, m_LcFoldersAndFiles, CKezDbServerBase::GetDisplayName(server),
                                                 header, false, &m_uuidCurrentFolder);
    return true;
}

void CVExploreView::BeginDragSelection(bool)
{
    // The drag helper tells the buttons apart; a right-button drag leaves its rows on the
    // clipboard, which the drop menu's notice removes again.
    CKezDbServer* server = ClipboardServerOf(m_uiCurrentServer);
    if (!server || m_LcFoldersAndFiles.GetSelectedCount() == 0)
        return;
    ClipboardUtility::CopyOrDragSelectedRowFiles(false, m_LcFoldersAndFiles, CKezDbServerBase::GetDisplayName(server),
                                                 ClipboardUtility::kOperationNone, true, &m_uuidCurrentFolder);
}

void CVExploreView::OnBegindragLcFoldersAndFiles(NMHDR*, LRESULT* pResult)
{
    if (pResult)
        *pResult = 0;
    BeginDragSelection(false);
}

void CVExploreView::OnBeginrdragLcFoldersAndFiles(NMHDR*, LRESULT* pResult)
{
    if (pResult)
        *pResult = 0;
    BeginDragSelection(true);
}

// ---- Paste ----

CVExploreView::SPasteOffer CVExploreView::GetPasteOffer()
{
    // Tells what a paste would do without starting it, so that the menu can word or remove its
    // item. The formats are tried in the same order as in DoPaste, and the first one present
    // settles the answer even when it proves unusable; a change of order in one method needs the
    // same change in the other.
    SPasteOffer offer;
    if (!IsServerId(m_uiCurrentServer))
        return offer;
    COleDataObject data;
    if (!data.AttachClipboard())
        return offer;
    if (data.IsDataAvailable(CF_HDROP)) {
        // Files from outside need a folder to go into, so at the top level they give an empty
        // offer.
        if (!m_uuidCurrentFolder.IsNull())
            offer.kind = EPasteKind::eExternalFiles;
        return offer;
    }
    if (data.IsDataAvailable(ClipboardUtility::GetFormatKezArchives())) {
        ClipboardUtility::CClipboardKezArchives archives;
        if (ClipboardUtility::ReadKezObjectFromClipboard(data, archives, true) && !archives.GetRows().empty()) {
            // Only the first archive counts, as in DoPaste. An entry of another row type or a path
            // that no longer names a file leaves the offer empty.
            if (const auto* first = dynamic_cast<const CRowExternalFile*>(archives.GetRows().front())) {
                const std::wstring path = first->GetFullPath();
                if (IsExistingFile(path)) {
                    offer.kind = EPasteKind::eArchive;
                    offer.archiveFileName = FileNameOf(path);
                }
            }
        }
        return offer;
    }
    if (data.IsDataAvailable(ClipboardUtility::GetFormatKezFiles())) {
        ClipboardUtility::CClipboardKezFiles files;
        // Reading just the header is enough here, since the offer needs the count and the source
        // but none of the rows. DoPaste decodes the rows later and may still refuse what was
        // offered.
        if (!ClipboardUtility::ReadKezObjectHeaderFromClipboard(data, files, true) || files.GetCount() == 0)
            return offer;
        // The source text has two meanings: for objects out of an archive it is the path of the
        // archive file, otherwise it is the name of a server. It must not be used before this flag
        // has been checked.
        if (files.IsArchive()) {
            if (IsExistingFile(files.GetSourceText())) {
                offer.kind = EPasteKind::eFilesFromArchive;
                offer.archiveFileName = FileNameOf(files.GetSourceText());
            }
            return offer;
        }
        CKezDbServers* servers = CKezDbServers::PeekInstance();
        // Starts at 0, which IsServerId refuses, so a lookup that leaves the number alone cannot
        // produce an offer.
        std::uint16_t source = 0;
        if (servers && servers->GetServerByName(files.GetSourceText(), &source) && IsServerId(source))
            offer.kind = EPasteKind::eFiles;
    }
    return offer;
}

void CVExploreView::DoPaste()
{
    // Paste reads the clipboard afresh and does not rely on an earlier GetPasteOffer, because
    // another program may have replaced the contents since, and because Ctrl+V gets here without a
    // menu.
    if (!IsServerId(m_uiCurrentServer) || !ClipboardServerOf(m_uiCurrentServer))
        return;
    COleDataObject data;
    if (!data.AttachClipboard())
        return;

    if (data.IsDataAvailable(CF_HDROP)) {
        if (m_uuidCurrentFolder.IsNull())
            return;
        ClipboardUtility::CClipboardExternalFiles files;
        if (!ClipboardUtility::ReadFromClipboard(data, files, true) || files.GetRows().empty())
            return;
        // Repacks the rows as pointers to their base type, which is what ImportExternalFiles
        // takes. They still refer to the rows in files, which stays in scope over the call.
        std::vector<CRow*> entries(files.GetRows().begin(), files.GetRows().end());
        ImportExternalFiles(entries, m_uuidCurrentFolder);
        return;
    }

    // Only the first archive is imported, so the header and the first row are enough.
    if (data.IsDataAvailable(ClipboardUtility::GetFormatKezArchives())) {
        ClipboardUtility::CClipboardKezArchives archives;
        if (!ClipboardUtility::ReadKezObjectFromClipboard(data, archives, true) || archives.GetRows().empty())
            return;
        const auto* first = dynamic_cast<const CRowExternalFile*>(archives.GetRows().front());
        if (!first)
            return;
        const std::wstring path = first->GetFullPath();
        if (IsExistingFile(path))
            kez::explore::ImportWholeArchive(m_uiCurrentServer, path, m_uuidCurrentFolder, this);
        return;
    }

    if (!data.IsDataAvailable(ClipboardUtility::GetFormatKezFiles()))
        return;
    ClipboardUtility::CClipboardKezFiles header;
    if (!ClipboardUtility::ReadKezObjectHeaderFromClipboard(data, header, true) || header.GetCount() == 0)
        return;

    if (header.IsArchive()) {
        const std::wstring archive = header.GetSourceText();
        if (!IsExistingFile(archive))
            return;
        // The header was enough for the checks so far; now the object is read a second time in
        // full. The rows are not required to have an identifier here, unlike rows that come from a
        // server.
        ClipboardUtility::CClipboardKezFiles whole;
        std::vector<CRow*> rows;
        if (!ClipboardUtility::ReadFromClipboard(data, whole, true) || !TakeFileRows(whole, rows, false))
            return;
        SExploreOperationRequest request;
        request.operation = EExploreOperation::eArchiveImport;
        // In an archive import serverId is the server that receives the files. In the
        // server-to-server request further down it is the source, and the receiver goes into
        // targetServerId.
        request.serverId = m_uiCurrentServer;
        request.rows = rows;
        request.archiveFile = archive;
        request.targetFolder = m_uuidCurrentFolder;
        request.parent = this;
        kez::explore::OpenOrReport(request);
        return;
    }

    CKezDbServers* servers = CKezDbServers::PeekInstance();
    std::uint16_t source = 0;
    if (!servers)
        return;
    CKezDbServer* sourceServer = servers->GetServerByName(header.GetSourceText(), &source);
    // When the source is the shown server, its existence was already checked on entry, so the
    // missing pointer matters only for another server.
    if (!IsServerId(source) || (source != m_uiCurrentServer && !sourceServer))
        return;
    // The clipboard's operation codes and the mode numbers are separate numberings, so they are
    // translated case by case. Mode 4, duplicating with all references, cannot come from a paste.
    int mode = 0;
    switch (header.GetOperationCode()) {
    case ClipboardUtility::kOperationMove:
        mode = 2;
        break;
    case ClipboardUtility::kOperationDuplicate:
        mode = 3;
        break;
    case ClipboardUtility::kOperationLink:
        mode = 1;
        break;
    default:
        // Rows put up for a drag are no cut, copy or link.
        return;
    }
    const bool sameServer = source == m_uiCurrentServer;
    // Settled from the header alone, before any row is decoded. Cutting on server 2 and pasting on
    // server 5 ends in the message, while copying goes on as eDeployDirectCopy with serverId 2 and
    // targetServerId 5.
    if (!sameServer && mode != 3) {
        ShowCrossServerMessage(header.GetCount() == 1);
        return;
    }
    // Declared ahead of rows and kept to the end of the method, since rows only points at what
    // this object decoded.
    ClipboardUtility::CClipboardKezFiles whole;
    std::vector<CRow*> rows;
    if (!ClipboardUtility::ReadFromClipboard(data, whole, true) || !TakeFileRows(whole, rows, true))
        return;
    SExploreOperationRequest request;
    request.operation = sameServer ? CopyOperationOfMode(mode) : EExploreOperation::eDeployDirectCopy;
    request.serverId = source;
    request.rows = rows;
    request.targetServerId = m_uiCurrentServer;
    request.targetFolder = m_uuidCurrentFolder;
    request.parent = MainWindow();
    kez::explore::OpenOrReport(request);
}

// ---- Delete ----

void CVExploreView::DoDelete(UINT commandId)
{
    if (!ClipboardServerOf(m_uiCurrentServer) || !m_LcFoldersAndFiles.GetSafeHwnd() ||
        m_LcFoldersAndFiles.GetSelectedCount() == 0)
        return;
    // A plain delete is the starting value, and a command that matches none of the cases keeps it.
    // The three stronger kinds have to be asked for by their own command.
    EExploreOperation operation = EExploreOperation::eDelete;
    switch (commandId) {
    case kCmdDeletePhysically:
        operation = EExploreOperation::eDeletePhysically;
        break;
    case kCmdDeleteWithAllReferences:
        operation = EExploreOperation::eDeleteWithAllReferences;
        break;
    case kCmdDeleteEverywhereElse:
        operation = EExploreOperation::eDeleteEverywhereElse;
        break;
    default:
        break;
    }
    // The worker removes each row's link from the folder it was selected in.
    const int first = m_LcFoldersAndFiles.GetNextItem(-1, LVNI_SELECTED);
    for (int item = first; item >= 0; item = m_LcFoldersAndFiles.GetNextItem(item, LVNI_SELECTED)) {
        auto* row = dynamic_cast<CRowFiles*>(m_LcFoldersAndFiles.GetRowAt(static_cast<std::uint64_t>(item)));
        // One selected item without a row stops the whole delete before a request exists. Rows
        // visited earlier keep the source folder they were given, but nothing has been deleted.
        if (!row) {
            KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"CVExploreView::DoDelete: a selected item without row", true);
            return;
        }
        row->SetOrAddSourceFolderUUID(m_uuidCurrentFolder.GetGUID());
    }
    SExploreOperationRequest request;
    request.operation = operation;
    request.serverId = m_uiCurrentServer;
    // The selection is handed over as the list and its first selected item, not as a vector of
    // rows like in the paste requests.
    request.list = &m_LcFoldersAndFiles;
    request.firstItem = first;
    request.parent = MainWindow();
    kez::explore::OpenOrReport(request);
}

void CVExploreView::OnDeleteFromLcFoldersAndFiles(NMHDR*, LRESULT* pResult)
{
    if (pResult)
        *pResult = 0;
    DoDelete(0);
}

// ---- Right-drop commands ----

void CVExploreView::SetPendingExternalFiles(std::span<CRowExternalFile* const> files, int dropIndex)
{
    // The rows are cloned because they have to last until the user picks a command from the menu,
    // after the drop itself is over. The vector owns the clones, null entries are skipped, and a
    // new drop replaces the one before. A negative index means the shown folder.
    m_vecPendingDrop.clear();
    for (const CRowExternalFile* file : files)
        if (file)
            m_vecPendingDrop.emplace_back(file->Clone());
    m_iPendingDropIndex = dropIndex;
}

void CVExploreView::ClearPendingDrop()
{
    // Has to be noted before the vector is cleared. Pending rows mean the drop came from outside,
    // and then the clipboard is left alone; without them the drop's rows were those a right-button
    // drag put on the clipboard, and these are removed.
    const bool hadRows = !m_vecPendingDrop.empty();
    m_vecPendingDrop.clear();
    m_iPendingDropIndex = -1;
    if (!hadRows)
        ClipboardUtility::EmptyClipboardOfDraggedFiles();
}

void CVExploreView::OnPopupLcFoldersAndFilesRightDrag(UINT commandId)
{
    // The drop commands run from kCmdLinkHere up to but not including kCmdCancelDrop. Anything
    // else counts as a cancel. Each way out of this method goes through ClearPendingDrop, so no
    // drop is left over for the next menu.
    if (commandId < kCmdLinkHere || commandId >= kCmdCancelDrop) {
        ClearPendingDrop();
        return;
    }

    // The target: the row of the pending drop item, else the shown folder.
    CRowFiles* target = nullptr;
    if (m_iPendingDropIndex >= 0) {
        target = m_LcFoldersAndFiles.GetSafeHwnd() ? dynamic_cast<CRowFiles*>(m_LcFoldersAndFiles.GetRowAt(
                                                         static_cast<std::uint64_t>(m_iPendingDropIndex)))
                                                   : nullptr;
        // An index was given but its row is gone or is no file row, so the drop is given up;
        // falling back to the shown folder would put the objects somewhere the user did not point
        // at.
        if (!target) {
            ClearPendingDrop();
            return;
        }
    }
    m_iPendingDropIndex = -1;
    const bool targetIsFile = target && !IsContainerType(target->GetType());
    const std::uint16_t targetServer = target ? target->GetServerIndex() : m_uiCurrentServer;
    const CUUID targetFolder = target ? target->GetUUID() : m_uuidCurrentFolder;
    if (targetServer == 0) {
        ClearPendingDrop();
        return;
    }

    // The rows: the pending external files, else the whole "KezFiles" object on the clipboard.
    ClipboardUtility::CClipboardKezFiles fromClipboard;
    // Points either at the clones in m_vecPendingDrop or at the rows of fromClipboard. Neither may
    // be emptied before the request has been handed over, which is why fromClipboard lives outside
    // the block that fills it.
    std::vector<CRow*> rows;
    for (const auto& row : m_vecPendingDrop)
        rows.push_back(row.get());
    if (rows.empty()) {
        COleDataObject data;
        if (!data.AttachClipboard() || !ClipboardUtility::ReadFromClipboard(data, fromClipboard, true) ||
            !TakeFileRows(fromClipboard, rows, true)) {
            ClearPendingDrop();
            return;
        }
    }

    if (const auto* first = dynamic_cast<const CRowFiles*>(rows.front()); first && first->GetServerIndex() != 0) {
        const std::uint16_t source = first->GetServerIndex();
        if (!ClipboardServerOf(source)) {
            // Rows of a server this console is not logged in to go nowhere.
        } else if (!targetIsFile) {
            // Counts from the first command: kCmdLinkHere gives mode 1 for a link, the next one 2
            // for a move, then 3 for a duplicate and 4 for a duplicate with all references. The
            // commands must therefore stay consecutive and in this order.
            const int mode = static_cast<int>(commandId - kCmdLinkHere) + 1;
            if (source != targetServer && mode != 3) {
                // Only a duplicate crosses servers.
                ShowCrossServerMessage(rows.size() == 1);
            } else {
                SExploreOperationRequest request;
                request.operation =
                    source == targetServer ? CopyOperationOfMode(mode) : EExploreOperation::eDeployDirectCopy;
                request.serverId = source;
                request.rows = rows;
                request.targetServerId = targetServer;
                request.targetFolder = targetFolder;
                request.parent = MainWindow();
                kez::explore::OpenOrReport(request);
            }
        } else if (source == targetServer && rows.size() == 1 && !IsContainerType(first->GetType()) &&
                   first->GetUUID() != target->GetUUID() && first->GetType() == target->GetType()) {
            // Reached only when a single file is dropped on a different file of the same type and
            // server. Which command was chosen plays no part here, and other combinations on a
            // file do nothing.
            SExploreOperationRequest request;
            request.operation = EExploreOperation::eOverwriteFile;
            request.serverId = source;
            request.rows = rows;
            request.targetRow = target;
            request.targetServerId = targetServer;
            request.parent = MainWindow();
            kez::explore::OpenOrReport(request);
        }
    } else if (dynamic_cast<const CRowExternalFile*>(rows.front())) {
        ImportExternalFiles(rows, targetFolder);
    }
    // Has to come last, because it frees the clones that rows and the request point at.
    ClearPendingDrop();
}

void CVExploreView::ImportExternalFiles(std::span<CRow* const> entries, const CUUID& targetFolder)
{
    if (!IsServerId(m_uiCurrentServer) || entries.empty())
        return;
    SExploreOperationRequest request;
    request.operation = EExploreOperation::eImportExternalFiles;
    request.serverId = m_uiCurrentServer;
    request.targetFolder = targetFolder;
    // All or nothing: a single entry that is no external file ends the method before the request
    // is handed over. Rows and files grow together, so the same index in both means the same file.
    for (CRow* entry : entries) {
        const auto* file = dynamic_cast<const CRowExternalFile*>(entry);
        if (!file)
            return;
        request.rows.push_back(entry);
        request.files.push_back(file->GetFullPath());
    }
    request.parent = MainWindow();
    kez::explore::OpenOrReport(request);
}

void CVExploreView::ImportExternalFilesAtPoint(std::span<CRowExternalFile* const> entries, CPoint point)
{
    if (!IsServerId(m_uiCurrentServer) || !m_LcFoldersAndFiles.GetSafeHwnd())
        return;
    // The shown folder is the target unless the point lies on a container, which then takes its
    // place. A point on a file or on empty space keeps the shown folder.
    CUUID folder = m_uuidCurrentFolder;
    const int item = m_LcFoldersAndFiles.HitTest(point);
    if (item >= 0) {
        const auto* row =
            dynamic_cast<const CRowFiles*>(m_LcFoldersAndFiles.GetRowAt(static_cast<std::uint64_t>(item)));
        if (!row)
            return;
        if (IsContainerType(row->GetType()))
            folder = row->GetUUID();
    }
    std::vector<CRow*> rows(entries.begin(), entries.end());
    ImportExternalFiles(rows, folder);
}

// ---- Mouse, selection and focus ----

void CVExploreView::OnDblclkLcFoldersAndFiles(NMHDR* pNMHDR, LRESULT* pResult)
{
    if (pResult)
        *pResult = 0;
    // The tree is needed only for opening a container, yet its absence is reported and ends the
    // method for files too.
    auto* tree =
        dynamic_cast<CVExploreViewServersAndFolders*>(CVExploreFrame::GetViewServersAndFolders(GetExploreFrame()));
    if (!tree) {
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"CVExploreView: the servers-and-folders tree is missing", true);
        return;
    }
    const auto* click = reinterpret_cast<const NMITEMACTIVATE*>(pNMHDR);
    // A double click on empty space comes with a negative item, and with several rows selected it
    // would be unclear which one is meant; both are ignored.
    if (!click || click->iItem < 0 || m_LcFoldersAndFiles.GetSelectedCount() != 1)
        return;
    auto* row = dynamic_cast<CRowFiles*>(m_LcFoldersAndFiles.GetRowAt(static_cast<std::uint64_t>(click->iItem)));
    if (!row) {
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"CVExploreView: a clicked item without row", true);
        return;
    }
    if (IsContainerType(row->GetType())) {
        tree->SelectFolderOrProject(row->GetServerIndex(), row->GetUUID(), nullptr, CUUID());
        return;
    }
    if (auto* main = dynamic_cast<CMainFrame*>(MainWindow()))
        main->ShowPropertiesOfRow(main, row);
}

void CVExploreView::OnItemchangedLcFoldersAndFiles(NMHDR* pNMHDR, LRESULT* pResult)
{
    if (pResult)
        *pResult = 0;
    // The text is built again from the current count on each notification, for example "3 objects
    // selected", and is empty without a selection. It is set before the checks below so that the
    // status pane also follows changes they ignore.
    const UINT selected = m_LcFoldersAndFiles.GetSelectedCount();
    m_strSelectionText = selected == 0 ? std::wstring()
                                       : KezUtilities::FormatNumber(static_cast<std::uint64_t>(selected)) +
                                             (selected == 1 ? L" object selected" : L" objects selected");
    SetStatusPaneText(1, m_strSelectionText);

    const auto* change = reinterpret_cast<const NMLISTVIEW*>(pNMHDR);
    if (!change || change->iItem < 0 || static_cast<std::size_t>(change->iItem) >= m_LcFoldersAndFiles.GetRowCount() ||
        !(change->uChanged & LVIF_STATE) || selected != 1)
        return;
    // Asks for the selected item instead of using the one in the notification: when the selection
    // moves, the changed item can be the one that just lost it.
    const int item = m_LcFoldersAndFiles.GetNextItem(-1, LVNI_SELECTED);
    if (const auto* row =
            item >= 0 ? dynamic_cast<const CRowFiles*>(m_LcFoldersAndFiles.GetRowAt(static_cast<std::uint64_t>(item)))
                      : nullptr)
        kez::explore::GetAssignedAddOnsView().ShowAddOnsOfRow(GetExploreFrame(), *row, std::wstring());
}

void CVExploreView::OnKillFocus(CWnd* pNewWnd)
{
    // The next key message hands this flag to DecideListKey, which can then treat an Enter after a
    // lost focus differently.
    m_bEnterEndedEdit = true;
    CVViewWithFrameBase<CVExploreFrame>::OnKillFocus(pNewWnd);
}
