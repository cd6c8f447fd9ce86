#include "gui/actionlog/ActionLogWorkerCopyEtcRowFiles.h"

#include "base/abstractdata/RowFiles.h"
#include "base/platform/singles/ApplicationName.h"
#include "base/platform/win/MessageBox.h"
#include "base/platform/win/Messages.h"
#include "base/servers/KezDbServer.h"
#include "base/servers/KezDbServers.h"
#include "base/utilities/KezDebug.h"
#include "base/utilities/TextConversion.h"
#include "gui/actionlog/DlgActionLog.h"
#include "gui/controls/ClipboardObjects.h"
#include "gui/controls/DlgCopyOrMove.h"
#include "gui/controls/MessageBoxNonBlocking.h"
#include "gui/controls/SharedControlsGlobals.h"
#include "gui/platform/ui/Menu.h"

using namespace kez::actionlog;
using ClipboardUtility::CClipboardKezFiles;
using kez::utils::WideToUtf8;

const CUUID CActionLogWorkerCopyEtcRowFiles::kNoTargetFolder("11111111-1111-1111-1111111111111111");

namespace {

bool IsContainer(std::uint16_t type)
{
    return type == 1 || type == 2;
}

// The folder's path without its leading '/'.
std::wstring PathText(CKezDbServer& server, const CUUID& folder)
{
    std::wstring path = server.GetPathName(folder, false);
    if (!path.empty() && path.front() == L'/')
        path.erase(0, 1);
    return path;
}

// The files of the object name a folder they are listed in.
bool CarriesFolder(const CClipboardKezFiles& object)
{
    const CUUID& folder = object.GetFolderUUID();
    return !folder.IsNull() && folder != KezControls::GetAllOnesUUID();
}

bool RowCarriesFolder(const CRow* row)
{
    const auto* file = dynamic_cast<const CRowFiles*>(row);
    const AD<CUUID>* folder = file ? file->GetFolderUUIDValue() : nullptr;
    return folder && folder->Get() && !folder->Get()->IsNull();
}

// " to Move", " to Duplicate", " to Link" for a clipboard operation; null for none.
const wchar_t* OperationSuffix(DWORD operation)
{
    switch (operation) {
    case ClipboardUtility::kOperationMove:
        return L" to Move";
    case ClipboardUtility::kOperationDuplicate:
        return L" to Duplicate";
    case ClipboardUtility::kOperationLink:
        return L" to Link";
    default:
        return nullptr;
    }
}

} // namespace

CActionLogWorkerCopyEtcRowFiles::CActionLogWorkerCopyEtcRowFiles(std::uint16_t sourceServerId,
                                                                 std::uint16_t targetServerId)
    : CActionLogWorkerBaseRowFiles(L"", L"", L"", sourceServerId), m_targetServerId(targetServerId),
      m_targetFolder(kNoTargetFolder)
{
    const std::wstring name = IsSameServer() ? L"CopyEtcOfFiles" : L"DeployDirectCopyOfFiles";
    const auto names = GetServerLogNames(name, sourceServerId);
    SetLogNames(name, names ? names->first : std::wstring(), names ? names->second : std::wstring());
}

CActionLogWorkerCopyEtcRowFiles::CActionLogWorkerCopyEtcRowFiles(const CActionLogWorkerCopyEtcRowFiles& other)
    : CActionLogWorkerBaseRowFiles(other), m_targetServerId(other.m_targetServerId), m_mode(other.m_mode),
      m_targetFolder(other.m_targetFolder)
{
}

CActionLogWorkerCopyEtcRowFiles::~CActionLogWorkerCopyEtcRowFiles() = default;

UINT CActionLogWorkerCopyEtcRowFiles::GetMessageIdCopyEtcDone()
{
    static const UINT id = ::RegisterWindowMessageW(L"KezDbManagerCActionLogWorkerCopyEtcRowFilesCopyEtcDone");
    return id;
}

CActionLogWorkerBase* CActionLogWorkerCopyEtcRowFiles::Clone() const
{
    if (GetSourceServerId() == 0 || GetSourceServerId() == kNoServer)
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"A copy worker without source server is cloned", true);
    return new CActionLogWorkerCopyEtcRowFiles(*this);
}

CDlgActionLog* CActionLogWorkerCopyEtcRowFiles::OpenActionLog(std::uint16_t sourceServerId,
                                                              const std::vector<CRow*>& rows,
                                                              std::uint16_t targetServerId, const CUUID& targetFolder,
                                                              std::uint32_t mode, CWnd* parent, bool reuse,
                                                              HWND notifyWindow, int* result)
{
    if (result)
        *result = 0;
    // The direct copy between servers has no processing yet.
    if (targetServerId != sourceServerId)
        return nullptr;
    std::wstring displayName;
    if (CKezDbServer* server = CKezDbServers::Instance()->GetServer(sourceServerId))
        displayName = CKezDbServerBase::GetDisplayName(server);
    const bool allReferences = mode == eCopyEtcDuplicateAllReferences;
    SActionLogParams params(
        allReferences ? L"Duplicate with all references..." : L"Duplicate, Link or Move...",
        (allReferences ? L"Duplicate... (on server '" : L"Duplicate, Link or Move... (on server '") + displayName +
            L"')",
        L"&Proceed", 0, /*actionIsDefault=*/true, /*iconForWindow=*/false, /*iconInDialog=*/true,
        /*writeLogFile=*/false, /*reuse=*/true, /*showReuseOptions=*/true, !allReferences, /*closeIfNoProblems=*/false,
        /*warnNotInserted=*/true, /*showWarnNotInserted=*/true, /*createHidden=*/true, /*statusColumn=*/false,
        /*noRemove=*/false, /*acceptDrops=*/true, allReferences, /*startImmediately=*/false, /*showWhenFilled=*/true,
        0);
    params.m_bProgressColumn = allReferences;
    params.m_bProgressInfoColumn = allReferences;
    CDlgActionLog* window = nullptr;
    {
        const CActionLogWorkerCopyEtcRowFiles prototype(sourceServerId, targetServerId);
        window = CDlgActionLog::Open(params, prototype, parent, reuse, notifyWindow);
    }
    if (!window) {
        AfxMessageBox(L"Failed to open the action log window for 'Duplicate, Link or Move'!", MB_OK | MB_ICONERROR);
        return nullptr;
    }
    auto* worker = dynamic_cast<CActionLogWorkerCopyEtcRowFiles*>(window->GetWorker());
    if (!worker) {
        window->SetActionMode(GetCopyEtcOperationFlag(mode));
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"The window's worker is no copy worker", true);
    } else {
        worker->m_operationFlags = 0;
        worker->SetOperationFlags(GetCopyEtcOperationFlag(mode));
        worker->SetTargetFolder(targetFolder);
        worker->SetTargetServerId(targetServerId);
        // Duplicating with all references, and an open without mode, decide in the preparation.
        if (worker->IsSameServer() && mode != eCopyEtcDuplicateAllReferences && mode != eCopyEtcAsk) {
            worker->SetMode(mode);
            worker->SetPrepared(true);
        }
        const int added = worker->AddToActionLog(rows);
        if (result)
            *result = added;
    }
    return window->DestroyIfHiddenAndEmpty() ? nullptr : window;
}

CDlgActionLog* CActionLogWorkerCopyEtcRowFiles::OpenActionLogForSelection(
    std::uint16_t sourceServerId, CVListCtrl* list, int start, std::uint16_t targetServerId, const CUUID& targetFolder,
    std::uint32_t mode, CWnd* parent, bool reuse, HWND notifyWindow, int* result)
{
    if (result)
        *result = 0;
    std::vector<CRow*> rows;
    if (!CollectSelectedRows(list, start, rows))
        return nullptr;
    return OpenActionLog(sourceServerId, rows, targetServerId, targetFolder, mode, parent, reuse, notifyWindow, result);
}

void CActionLogWorkerCopyEtcRowFiles::DefineColumns(CVListCtrl::ColumnDefinitions& columns)
{
    CActionLogWorkerBaseRowFiles::DefineColumns(columns);
    const KezAD::ADTexterNullGlobalDefault nullTexter;
    const KezAD::ADLesserNullGlobalDefault nullLesser;
    for (const auto& [id, title, width] :
         {std::tuple{kColAction, L"Action", 70u}, std::tuple{kColFrom, L"From", 130u}, std::tuple{kColTo, L"To", 130u},
          std::tuple{kColSourceFolder, L"UUID of source folder", 230u},
          std::tuple{kColTargetFolder, L"UUID of target folder", 230u}}) {
        SVListCtrlColumn column;
        column.m_iId = id;
        column.m_strName = title;
        column.m_uiWidth = width;
        column.m_ValueText = SVListCtrlColumnADInfo(KezAD::GetPlainTexter(), nullTexter, L"N/A");
        column.m_ValueOrder = SVListCtrlColumnNullInfo(KezAD::GetPlainLesser(), nullLesser);
        columns.emplace_back(id, column);
    }
}

bool CActionLogWorkerCopyEtcRowFiles::GetColumnIds(CVListCtrl::ColumnSet& ids)
{
    if (!ids.empty())
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"The set of hidden columns is not empty", true);
    CActionLogWorkerBaseRowFiles::GetColumnIds(ids);
    ids.insert(kColSourceFolder);
    ids.insert(kColTargetFolder);
    return true;
}

bool CActionLogWorkerCopyEtcRowFiles::IsSameSource(const CActionLogWorkerBase* other) const
{
    const auto* worker = dynamic_cast<const CActionLogWorkerCopyEtcRowFiles*>(other);
    if (!worker) {
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"The other worker is no copy worker", true);
        return false;
    }
    return worker->GetSourceServerId() == GetSourceServerId() && worker->m_targetServerId == m_targetServerId &&
           IsSameServer();
}

void CActionLogWorkerCopyEtcRowFiles::SetOperationFlags(std::uint32_t flags)
{
    m_operationFlags |= flags;
    if (CDlgActionLog* window = GetWindow())
        window->SetActionMode(m_operationFlags);
}

int CActionLogWorkerCopyEtcRowFiles::PrepareAddToActionLogSpecialized(const std::vector<CRow*>& items)
{
    CDlgActionLog* window = GetWindow();
    if (!window || m_targetFolder == kNoTargetFolder) {
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"The copy worker has no window or target folder", true);
        return eNothingToAdd;
    }
    if (m_operationFlags & CDlgActionLog::eModeDuplicateWithReferences) {
        // The entries are made at once.
        m_mode = eCopyEtcDuplicateAllReferences;
        return eAdded;
    }
    if (!IsSameServer()) {
        m_mode = eCopyEtcDuplicate;
        return eAdded;
    }
    bool containers = false;
    for (const CRow* row : items)
        if (const auto* file = dynamic_cast<const CRowFiles*>(row))
            containers = containers || (file->HasColumn(CRowFiles::eColType) && IsContainer(file->GetType()));
    CDlgCopyOrMove dialog(containers, window);
    const auto answer = static_cast<std::uint32_t>(dialog.DoModal());
    if (answer < eCopyEtcLink || answer > eCopyEtcDuplicate)
        return eCancelled;
    m_mode = answer;
    SetPrepared(true);
    return eAdded;
}

int CActionLogWorkerCopyEtcRowFiles::PrepareAddToActionLog(const std::vector<CRow*>& items)
{
    CDlgActionLog* window = GetWindow();
    const std::uint16_t serverId = GetSourceServerId();
    if (!window || serverId == 0 || serverId == kNoServer || m_targetFolder == kNoTargetFolder) {
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"The copy worker has no window, server or target", true);
        return eNothingToAdd;
    }
    if (m_mode < eCopyEtcLink || m_mode > eCopyEtcDuplicateAllReferences) {
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"The copy worker has no mode", true);
        return eCancelled;
    }
    CKezDbServer* server = CKezDbServers::Instance()->GetServer(serverId);
    if (!server) {
        AfxMessageBox(GetServerGoneText(serverId).c_str(), MB_OK | MB_ICONINFORMATION);
        return eServerGone;
    }
    SetOperationFlags(GetCopyEtcOperationFlag(m_mode));
    const std::wstring target = PathText(*server, m_targetFolder);
    const auto sourceText = [server](const CUUID& folder) { return PathText(*server, folder); };
    const unsigned n = static_cast<unsigned>(items.size());
    ShowProgress(L"Preparing items for adding to the Action Log...", n);
    std::vector<CRow*> entries;
    for (unsigned i = 0; i < n; ++i) {
        if (IsProgressUpdateDue(i + 1, 50, 1))
            SetProgressLine(L"Preparing item " + std::to_wstring(i + 1) + L" of " + std::to_wstring(n));
        const auto* file = dynamic_cast<const CRowFiles*>(items[i]);
        CRowFiles* entry = CreateEntryRow(items[i]);
        if (!file || !entry) {
            delete entry;
            for (CRow* made : entries)
                delete made;
            HideProgress();
            return eNotPrepared;
        }
        std::uint32_t mode = m_mode;
        if (IsContainer(entry->GetType()))
            mode = eCopyEtcMove;
        CUUID source;
        if (file->GetFolderUUIDValue())
            source = file->GetFolderUUID();
        if (!source.IsNull())
            entry->AddFolderUUID(source);
        if (file->HasColumn(CRowFiles::eColFolderLinks) && file->GetFolderUUIDValue() == nullptr)
            entry->AddFolderLinks(file->GetFolderLinkCount());
        m_values.Intern(target, source, sourceText);
        // Entries own their texts: rows refused as duplicates move on to a window that may
        // outlive this worker.
        entry->AddColumn<CTextWithUShort>(
            kColAction, CTextWithUShort(static_cast<std::uint16_t>(mode), GetCopyEtcActionText(mode)));
        entry->AddColumn<CUUID>(kColTargetFolder, m_targetFolder);
        entry->AddColumn<std::wstring>(kColTo, *m_values.GetTargetText());
        entry->AddColumn<std::wstring>(kColFrom, *m_values.GetSourceText());
        entries.push_back(entry);
        if (IsProgressShown())
            SetProgressPos(static_cast<int>(i + 1));
    }
    HideProgress();
    window->AddEntries(std::move(entries));
    return eAdded;
}

std::wstring CActionLogWorkerCopyEtcRowFiles::GetCurrentTargetText() const
{
    if (const std::wstring* text = m_values.GetTargetText())
        return *text;
    CKezDbServer* server = CKezDbServers::Instance()->GetServer(GetSourceServerId());
    if (!server || m_targetFolder == kNoTargetFolder)
        return std::wstring();
    return PathText(*server, m_targetFolder);
}

void CActionLogWorkerCopyEtcRowFiles::FillContextMenu(CMenu* menu, CDlgActionLog* window, void* clipboardObject)
{
    CActionLogWorkerBaseRowFiles::FillContextMenu(menu, window, clipboardObject);
    if (!menu || !window || menu->GetMenuState(kCommandPaste, MF_BYCOMMAND) == 0xFFFFFFFF)
        return;
    COleDataObject clipboard;
    CClipboardKezFiles header;
    if (!clipboard.AttachClipboard() || !ClipboardUtility::ReadKezObjectHeaderFromClipboard(clipboard, header, true))
        return;
    const DWORD operation = header.GetOperationCode();
    if (operation == ClipboardUtility::kOperationNone) {
        // A drag left these files there: they are no paste, so the entry and its separator go.
        for (int i = 0; i < menu->GetMenuItemCount(); ++i) {
            if (menu->GetMenuItemID(i) != kCommandPaste)
                continue;
            menu->DeleteMenu(static_cast<UINT>(i), MF_BYPOSITION);
            if (i < menu->GetMenuItemCount() && menu->GetMenuItemID(i) == 0)
                menu->DeleteMenu(static_cast<UINT>(i), MF_BYPOSITION);
            break;
        }
        return;
    }
    const wchar_t* suffix = OperationSuffix(operation);
    if (!suffix) {
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"The files on the clipboard carry an unknown operation", true);
        return;
    }
    std::wstring text;
    menu->GetMenuString(kCommandPaste, text, MF_BYCOMMAND);
    // Before the reason, or without one before the shortcut.
    std::size_t at = text.rfind(L'\t');
    if (at == std::wstring::npos)
        at = text.size();
    for (const wchar_t* reason : {L" (Not the same server!)", L" (Server not available anymore!)"})
        if (const std::size_t found = text.rfind(reason, at); found != std::wstring::npos)
            at = found;
    text.insert(at, std::wstring(suffix) + L" to '" + GetCurrentTargetText() + L"'");
    const UINT state = menu->GetMenuState(kCommandPaste, MF_BYCOMMAND) & (MF_GRAYED | MF_DISABLED);
    menu->ModifyMenu(kCommandPaste, MF_BYCOMMAND | MF_STRING | state, kCommandPaste, text.c_str());
}

void CActionLogWorkerCopyEtcRowFiles::ExecuteContextMenuCommand(const unsigned* commandId, CDlgActionLog* window)
{
    if (!commandId)
        return;
    m_mode = eCopyEtcLink;
    unsigned command = *commandId;
    if (command == kCommandAddToDuplicate) {
        m_mode = eCopyEtcDuplicate;
        command = kCommandAddPending;
    } else if (command == kCommandAddToMove) {
        m_mode = eCopyEtcMove;
        command = kCommandAddPending;
    }
    CActionLogWorkerBaseRowFiles::ExecuteContextMenuCommand(&command, window);
}

bool CActionLogWorkerCopyEtcRowFiles::CanAcceptData(bool fromDrag, COleDataObject* data)
{
    if (m_targetServerId == 0)
        return false;
    if (fromDrag) {
        if (!CActionLogWorkerBaseRowFiles::CanAcceptData(true, data))
            return false;
        if (!IsSameServer())
            return true;
        CClipboardKezFiles header;
        return data && ClipboardUtility::ReadKezObjectHeaderFromDataObject(*data, header, true) &&
               CarriesFolder(header);
    }
    COleDataObject clipboard;
    CClipboardKezFiles header;
    // Files without operation are a drag's, not a paste.
    if (!clipboard.AttachClipboard() || !ClipboardUtility::ReadKezObjectHeaderFromClipboard(clipboard, header, true) ||
        header.IsArchive() || header.GetOperationCode() == ClipboardUtility::kOperationNone ||
        !IsOwnFilesObject(header))
        return false;
    return !IsSameServer() || CarriesFolder(header);
}

int CActionLogWorkerCopyEtcRowFiles::AddItemsWithOperation(DWORD operation, const std::vector<CRow*>& rows)
{
    if (IsSameServer()) {
        switch (operation) {
        case ClipboardUtility::kOperationNone:
            break;
        case ClipboardUtility::kOperationMove:
            m_mode = eCopyEtcMove;
            SetPrepared(true);
            break;
        case ClipboardUtility::kOperationDuplicate:
            m_mode = eCopyEtcDuplicate;
            SetPrepared(true);
            break;
        case ClipboardUtility::kOperationLink:
            m_mode = eCopyEtcLink;
            SetPrepared(true);
            break;
        default:
            KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"The files carry an unknown operation", true);
            break;
        }
    }
    return AddToActionLog(rows);
}

void CActionLogWorkerCopyEtcRowFiles::AddItemsFromData(bool usePendingRows, COleDataObject* data)
{
    if (!IsServerConnected(GetSourceServerId())) {
        AfxMessageBox(GetServerGoneText(GetSourceServerId()).c_str(), MB_OK | MB_ICONINFORMATION);
        if (usePendingRows)
            ClearPendingItems();
        return;
    }
    COleDataObject clipboard;
    COleDataObject* source = data;
    if (!source || !source->IsAttached()) {
        if (!usePendingRows || GetPendingRows().empty()) {
            if (!clipboard.AttachClipboard()) {
                if (usePendingRows)
                    ClearPendingItems();
                return;
            }
        }
        source = &clipboard;
    }
    CClipboardKezFiles object;
    if (!usePendingRows) {
        if (ClipboardUtility::ReadFromClipboard(*source, object, false) && !object.IsArchive() &&
            IsOwnFilesObject(object) && !object.GetRows().empty())
            AddItemsWithOperation(object.GetOperationCode(), object.GetRows());
        return;
    }
    std::vector<CRow*> rows = GetPendingRows();
    if (rows.empty() && ClipboardUtility::ReadFromClipboard(*source, object, true) && !object.IsArchive() &&
        IsOwnFilesObject(object))
        rows = object.GetRows();
    if (!rows.empty()) {
        if (IsSameServer() && m_mode == eCopyEtcAsk)
            KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"The drop menu left the mode open", true);
        SetPrepared(true);
        AddToActionLog(rows);
    }
    ClearPendingItems();
}

std::vector<CActionLogWorkerCopyEtcRowFiles::SDropMenuEntry>
CActionLogWorkerCopyEtcRowFiles::GetDropMenuEntries(const std::vector<CRow*>& rows, std::uint16_t dragServerId)
{
    std::vector<SDropMenuEntry> entries;
    if (rows.empty())
        return entries;
    std::wstring label;
    if (rows.size() == 1) {
        const auto* file = dynamic_cast<const CRowFiles*>(rows.front());
        label = L"Add '" + (file ? file->GetName().GetText() : std::wstring()) + L"'";
    } else {
        label = L"Add " + std::to_wstring(rows.size()) + L" items";
    }
    std::wstring suffix =
        L" to '" + (m_targetServerId == 0 ? std::wstring(L"multi servers") : GetCurrentTargetText()) + L"' here";
    bool enabled = true;
    if (dragServerId == kNoServer || !IsServerConnected(dragServerId)) {
        suffix += L" (Server not available anymore!)";
        enabled = false;
    } else if (dragServerId != GetSourceServerId()) {
        suffix += L" (Not the same server!)";
        enabled = false;
    }
    if (IsSameServer()) {
        entries.push_back({kCommandAddPending, label + L" to Link" + suffix, enabled});
        if (RowCarriesFolder(rows.front())) {
            entries.push_back({kCommandAddToDuplicate, label + L" to Duplicate" + suffix, enabled});
            entries.push_back({kCommandAddToMove, label + L" to Move" + suffix, enabled});
        }
    } else {
        entries.push_back({kCommandAddToDuplicate, label + L" to Duplicate" + suffix, enabled});
    }
    entries.push_back({0, std::wstring(), true});
    entries.push_back({kCommandCancelPending, L"Cancel", true});
    return entries;
}

DROPEFFECT CActionLogWorkerCopyEtcRowFiles::OnDrop(CWnd* window, COleDataObject* data, DROPEFFECT, DROPEFFECT,
                                                   CPoint point)
{
    CDlgActionLog* log = GetWindow();
    CClipboardKezFiles object;
    if (!log || !window || !data || window->GetParent() != log ||
        !ClipboardUtility::ReadKezObjectFromDataObject(*data, object, true) || object.IsArchive() ||
        object.GetRows().empty()) {
        ResetDragCache(data);
        return DROPEFFECT_NONE;
    }
    const std::uint16_t sourceId = GetSourceServerId();
    if (!GetDropTarget().GetDropState().m_bRightButtonDrag) {
        // Files of another server are never added, whatever let the drag in.
        if (!IsServerConnected(sourceId))
            AfxMessageBoxNonBlocking(GetServerGoneText(sourceId), MB_ICONINFORMATION, GetApplicationName());
        else if (IsOwnFilesObject(object))
            AddItemsWithOperation(object.GetOperationCode(), object.GetRows());
        ResetDragCache(data);
        return DROPEFFECT_NONE;
    }
    std::uint16_t dragServerId = kNoServer;
    if (CKezDbServers* servers = CKezDbServers::GetInstance()) {
        const std::uint16_t id = servers->GetServerIdByName(object.GetSourceText());
        if (id != 0 && IsServerConnected(id))
            dragServerId = id;
    }
    // The dropped rows of this server wait as pending items for the menu's choice.
    std::vector<CRow*>& pending = GetPendingRows();
    for (CRow* row : pending)
        delete row;
    pending.clear();
    if (IsOwnFilesObject(object))
        for (const CRow* row : object.GetRows())
            if (CRow* copy = row ? row->Clone() : nullptr)
                pending.push_back(copy);
    CMenu menu;
    if (menu.CreatePopupMenu()) {
        for (const SDropMenuEntry& entry : GetDropMenuEntries(object.GetRows(), dragServerId)) {
            if (entry.command == 0)
                menu.AppendMenu(MF_SEPARATOR);
            else
                menu.AppendMenu(MF_STRING | (entry.enabled ? 0u : MF_GRAYED), entry.command, entry.text.c_str());
        }
        menu.SetDefaultItem(kCommandAddPending);
        CPoint screen = point;
        window->ClientToScreen(&screen);
        menu.TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, screen.x, screen.y, log);
    }
    ResetDragCache(data);
    return DROPEFFECT_NONE;
}

SCopyEtcItem CActionLogWorkerCopyEtcRowFiles::MakeCopyEtcItem(const CRowFiles& row) const
{
    SCopyEtcItem copy;
    copy.uuid = row.GetUUID();
    if (row.HasColumn(CRowFiles::eColName))
        copy.name = WideToUtf8(row.GetName().GetText());
    if (row.HasColumn(CRowFiles::eColType))
        copy.type = row.GetType();
    if (row.GetFolderUUIDValue())
        copy.sourceFolder = row.GetFolderUUID();
    if (row.HasColumn(CRowFiles::eColFolderLinks))
        copy.folderLinkCount = row.GetFolderLinkCount();
    if (row.HasColumn(kColTargetFolder))
        copy.targetFolder = row.GetColumn<CUUID>(kColTargetFolder);
    const std::uint32_t mode = row.HasColumn(kColAction) ? row.GetColumn<CTextWithUShort>(kColAction).GetUShort() : 0;
    // A file row that names no source folder (a search result, for one): a move of a row
    // that counts no links and a duplicate take the folders that list the file.
    const bool container = copy.type == CRowFiles::kTypeFolder || copy.type == CRowFiles::kTypeProject;
    const bool wanted = (mode == eCopyEtcMove && copy.folderLinkCount == 0) || mode == eCopyEtcDuplicate ||
                        mode == eCopyEtcDuplicateAllReferences;
    if (copy.sourceFolder.IsNull() && !container && wanted) {
        std::vector<CRowFiles> links;
        CRowFiles::GetFolderLinks(GetSourceServerId(), copy.uuid, links, CRowFiles::SFolderLinksOptions());
        for (const CRowFiles& link : links)
            copy.folderLinks.push_back(link.GetUUID());
    }
    return copy;
}

bool CActionLogWorkerCopyEtcRowFiles::ProcessItem(CDlgActionLog* window, CRow* item, bool& ok)
{
    auto* row = dynamic_cast<CRowFiles*>(item);
    if (!row)
        return false;
    CKezDbServerBase* session = GetWorkerSession();
    if (!session) {
        ok = false;
        window->SetInfo(L"Critcal internal error concerning the worker session!!");
        return false;
    }
    if (!row->HasColumn(kColAction) || !row->HasColumn(kColTargetFolder))
        return false;
    const SCopyEtcItem copy = MakeCopyEtcItem(*row);
    SItemOutcome outcome;
    switch (row->GetColumn<CTextWithUShort>(kColAction).GetUShort()) {
    case eCopyEtcLink:
        outcome = LinkItem(*session, copy);
        break;
    case eCopyEtcMove:
        outcome = MoveItem(*session, copy);
        break;
    case eCopyEtcDuplicate:
    case eCopyEtcDuplicateAllReferences:
        outcome = DuplicateItem(
            *session, copy, row->GetColumn<CTextWithUShort>(kColAction).GetUShort() == eCopyEtcDuplicateAllReferences,
            m_duplicates);
        break;
    default:
        return true;
    }
    if (!outcome.ok)
        ok = false;
    if (!outcome.info.empty())
        window->SetInfo(outcome.info);
    if (!outcome.errorCode.empty())
        window->SetErrorCode(outcome.errorCode);
    if (outcome.done)
        window->PostToNotifyWindows(GetMessageIdCopyEtcDone(), 0, 0);
    return true;
}
