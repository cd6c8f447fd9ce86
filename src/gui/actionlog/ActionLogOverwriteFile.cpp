/*
 * Queues the replacement of one file's content by another's and carries it out entry by entry.
 * OpenActionLog checks the two files, gets a window with its worker and hands the worker a row
 * from CreateEntry; PrepareAddToActionLog gives the window copies of such rows, and ProcessItem
 * later replaces the file through the worker session. The row ties these steps together: its own
 * UUID is the target's, while the source travels in extra columns, which the list and the context
 * menu read as well.
 */
#include "gui/actionlog/ActionLogOverwriteFile.h"
#include "base/abstractdata/ADPolicies.h"
#include "base/abstractdata/RowFiles.h"
#include "base/platform/win/MessageBox.h"
#include "base/servers/KezDbServer.h"
#include "base/servers/KezDbServers.h"
#include "base/utilities/KezDebug.h"
#include "gui/actionlog/ActionLogEntries.h"
#include "gui/actionlog/DlgActionLog.h"
#include "gui/platform/ui/Menu.h"
#include "gui/platform/ui/WaitCursor.h"
#include "gui/platform/ui/WinApp.h"
#include "gui/shell/frame/MainFrame.h"

#include <memory>
#include <utility>

namespace {

constexpr const wchar_t* kOverwriteWorkerName = L"OverwriteFile";

// The folder's path as the columns show it: without its leading slash.
std::wstring FolderPath(CKezDbServer& server, const CUUID& folder)
{
    std::wstring path = server.GetPathName(folder, false);
    if (!path.empty() && path.front() == L'/')
        path.erase(0, 1);
    return path;
}

// The folder the file was picked in; null without one.
CUUID FolderOf(const CRowFiles& row)
{
    const AD<CUUID>* folder = row.GetFolderUUIDValue();
    return folder && folder->Get() ? *folder->Get() : CUUID();
}

} // namespace

CActionLogOverwriteFile::CActionLogOverwriteFile(std::uint16_t serverId)
    : CActionLogWorkerBaseRowFiles(kOverwriteWorkerName, serverId)
{
}

// The caller gets a new heap object and has to own it.
CActionLogWorkerBase* CActionLogOverwriteFile::Clone() const
{
    return new CActionLogOverwriteFile(*this);
}

SActionLogParams CActionLogOverwriteFile::MakeParams(std::uint16_t serverId)
{
    return MakeServerWindowParams(L"Overwrite...", L"Overwrite... (on server '", L"&Overwrite", 339, serverId);
}

// Builds the row from the target's identity and adds the source as columns. The result is released
// from its unique_ptr, so the caller has to take ownership, as OpenActionLog does.
CRowFiles* CActionLogOverwriteFile::CreateEntry(CKezDbServer& server, const CRowFiles& source, const CRowFiles& target)
{
    // Size and type are read only if the row has these columns; otherwise 0 and kTypeNone stand
    // in.
    const std::uint64_t size = target.HasColumn(CRowFiles::eColSizeAndType) ? target.GetSizeAndType().m_ui64Size : 0;
    const unsigned short type = target.HasColumn(CRowFiles::eColType) ? target.GetType() : CRowFiles::kTypeNone;
    auto entry =
        std::make_unique<CRowFiles>(target.GetServerIndex(), target.GetUUID(), NameOf(target), type, size, false);
    entry->AddColumn<std::wstring>(kColSourceName, NameOf(source));
    entry->AddColumn<CUUID>(kColTargetUUID, target.GetUUID());
    entry->AddColumn<CUUID>(kColSourceUUID, source.GetUUID());
    // Without a known folder, the folder and path columns are left out of the row rather than
    // filled with a null UUID and an empty path.
    if (const CUUID uuid = FolderOf(target); !uuid.IsNull()) {
        entry->AddColumn<CUUID>(kColTargetFolder, uuid);
        entry->AddColumn<std::wstring>(kColTargetPath, FolderPath(server, uuid));
    }
    if (const CUUID uuid = FolderOf(source); !uuid.IsNull()) {
        // The row's own folder UUID is the source's, although its own UUID is the target's; the
        // target's folder is found in kColTargetFolder.
        entry->AddFolderUUID(uuid);
        entry->AddColumn<std::wstring>(kColSourcePath, FolderPath(server, uuid));
    }
    return entry.release();
}

CDlgActionLog* CActionLogOverwriteFile::OpenActionLog(std::uint16_t serverId, const CRowFiles* source,
                                                      const CRowFiles* target, CWnd* parent, bool reuse,
                                                      HWND notifyWindow)
{
    if (!parent)
        parent = AfxGetMainWnd();
    if (!source || !target)
        return nullptr;
    // Compared before a window is opened, so dropping a file onto itself leaves no window behind.
    if (source->GetUUID() == target->GetUUID()) {
        AfxMessageBox(L"Can not overwrite the file with itself", MB_OK);
        return nullptr;
    }
    CKezDbServer* server = FindServer(serverId);
    // An entry is run on one session with nothing but two UUIDs, so both files have to belong to
    // the server the window is opened for.
    if (!server || source->GetServerIndex() != serverId || target->GetServerIndex() != serverId)
        return nullptr;
    CDlgActionLog* window = nullptr;
    // The worker passed in is a temporary. Further calls have to go to the pointer that comes
    // back, and the matching window arrives through the last argument.
    CActionLogOverwriteFile* worker =
        OpenWindowFor(MakeParams(serverId), CActionLogOverwriteFile(serverId), parent, reuse, notifyWindow,
                      L"Failed to open the action log window for overwriting files!", window);
    if (!worker)
        return nullptr;
    // The row stays owned here and is deleted on return, which is possible because
    // PrepareAddToActionLog copies what it is given.
    std::unique_ptr<CRowFiles> entry;
    {
        // CreateEntry asks the server for the folder paths, so the wait cursor covers just this
        // call and is gone before the row is added.
        CWaitCursor wait;
        entry.reset(CreateEntry(*server, *source, *target));
    }
    worker->AddToActionLog({entry.get()});
    // A window that stayed hidden and empty is destroyed here; null keeps the caller from using
    // the dead pointer.
    if (window->DestroyIfHiddenAndEmpty())
        return nullptr;
    return window;
}

// Adds the copies all together or not at all: they are gathered first and reach the window in one
// call at the end.
int CActionLogOverwriteFile::PrepareAddToActionLog(const std::vector<CRow*>& items)
{
    CDlgActionLog* window = GetWindow();
    if (!window || GetSourceServerId() == 0 || items.empty()) {
        // All three conditions are reported, but only a missing window ends the call here, since
        // the steps below need it.
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"Nothing to prepare for the action log!", true);
        if (!window)
            return eNothingToAdd;
    }
    ShowProgress(L"Preparing items for adding to the Action Log...", static_cast<unsigned>(items.size()));
    std::vector<CRow*> entries;
    for (std::size_t i = 0; i < items.size(); ++i) {
        // A row of another class stops the preparation. If the third of five is foreign, the two
        // copies made so far are deleted and the window receives none.
        const auto* row = dynamic_cast<const CRowFiles*>(items[i]);
        if (!row) {
            HideProgress();
            for (CRow* entry : entries)
                delete entry;
            return eNotPrepared;
        }
        // The window owns its entries: each is a copy of the request's row.
        entries.push_back(new CRowFiles(*row));
        if (IsProgressShown())
            SetProgressPos(static_cast<int>(i + 1));
    }
    HideProgress();
    // Ownership of the copies passes to the window with this call, so they must not be deleted
    // here afterwards.
    window->AddEntries(std::move(entries));
    return eAdded;
}

// Returns false only when there is no worker session. A failure that concerns just this entry
// clears ok, leaves its text in the window and still returns true.
bool CActionLogOverwriteFile::ProcessItem(CDlgActionLog* window, CRow* item, bool& ok)
{
    CKezDbServerBase* session = GetWorkerSession();
    if (!session) {
        ok = false;
        window->SetInfo(L"Critcal internal error concerning the worker session!");
        return false;
    }
    const auto* row = dynamic_cast<const CRowFiles*>(item);
    if (!row || !row->HasColumn(static_cast<unsigned>(kColSourceUUID))) {
        ok = false;
        window->SetInfo(L"Overwrite file NOT successful!");
        return true;
    }
    const unsigned short type = row->HasColumn(CRowFiles::eColType) ? row->GetType() : CRowFiles::kTypeNone;
    // Folders and projects are turned away before the session is asked to replace anything; ok
    // keeps the value the caller gave it.
    if (type == CRowFiles::kTypeFolder || type == CRowFiles::kTypeProject) {
        window->SetInfo(std::wstring(L"File not overwritten! (Reason: ") + (type == CRowFiles::kTypeProject
                                                                                ? L"Projects cannot be overwritten!)"
                                                                                : L"Folders cannot be overwritten!)"));
        return true;
    }
    // The source goes first and the row's own UUID, the target, second. Swapping them would
    // overwrite the file that was meant to be read.
    const CUUID source = row->GetColumn<CUUID>(static_cast<unsigned>(kColSourceUUID));
    if (!session->ReplaceFile(source, row->GetUUID())) {
        ok = false;
        window->SetInfo(L"Overwrite file NOT successful!");
        // The error detail belongs to the session, so it is fetched right after the failed call,
        // before further work on the session can change it.
        window->SetErrorCode(CKezDbServerBase::GetErrorCodeAsString(session->GetLastErrorDetail()));
        return true;
    }
    window->SetInfo(L"Overwrite file successful.");
    return true;
}

void CActionLogOverwriteFile::FillContextMenu(CMenu* menu, CDlgActionLog* window, void* reserved)
{
    if (!menu || !window)
        return;
    const CDlgActionLog::CRowForActionLog* entry = FocusedEntry(*window);
    if (!entry)
        return;
    // The base class fills the menu first, so the source's properties command comes after the
    // common ones.
    CActionLogWorkerBaseRowFiles::FillContextMenu(menu, window, reserved);
    const std::wstring text = L"Properties of '" + entry->GetText(kColSourceName) + L"' ...";
    menu->AppendMenu(MF_STRING, kCommandSourceProperties, text.c_str());
}

void CActionLogOverwriteFile::ExecuteContextMenuCommand(const unsigned* commandId, CDlgActionLog* window)
{
    // Whatever is not this class's own command goes to the base class, including a null command or
    // window.
    if (!commandId || *commandId != kCommandSourceProperties || !window) {
        CActionLogWorkerBaseRowFiles::ExecuteContextMenuCommand(commandId, window);
        return;
    }
    const CDlgActionLog::CRowForActionLog* entry = FocusedEntry(*window);
    if (!entry)
        return;
    const auto* row = dynamic_cast<const CRowFiles*>(entry->GetItem());
    // The server is looked up anew for the command, because the entry may outlast the connection
    // it was made on.
    CKezDbServer* server = row ? FindServer(row->GetServerIndex()) : nullptr;
    if (!server) {
        AfxMessageBox(L"Sorry,\nthe server is not available anymore.\nThe properties cannot be displayed.", MB_OK);
        return;
    }
    const CUUID source = row->HasColumn(static_cast<unsigned>(kColSourceUUID))
                             ? row->GetColumn<CUUID>(static_cast<unsigned>(kColSourceUUID))
                             : CUUID();
    // Type 0 is taken to mean that the source no longer exists in the database.
    if (server->GetTypeEx(source) == 0) {
        AfxMessageBox(L"The object has already been deleted in the database.\nTherefore it is not anymore possible to "
                      L"display it's properties.",
                      MB_OK);
        return;
    }
    const std::uint64_t size = row->HasColumn(CRowFiles::eColSizeAndType) ? row->GetSizeAndType().m_ui64Size : 0;
    const unsigned short type = row->HasColumn(CRowFiles::eColType) ? row->GetType() : CRowFiles::kTypeNone;
    const std::wstring name = row->HasColumn(static_cast<unsigned>(kColSourceName))
                                  ? row->GetColumn<std::wstring>(static_cast<unsigned>(kColSourceName))
                                  : std::wstring();
    // A temporary row stands for the source, since the entry itself carries the target's UUID. It
    // lives on the stack, so the pointer passed on below is good only until this method returns.
    CRowFiles properties(row->GetServerIndex(), source, name, type, size, false);
    if (properties.GetServerIndex() == 0) {
        AfxMessageBox(
            L"Sorry,\nthe properties for this object cannot be shown.\nReason: Server could not be evaluated.", MB_OK);
        return;
    }
    if (auto* frame = dynamic_cast<CMainFrame*>(AfxGetMainWnd()))
        frame->ShowPropertiesOfRow(window, &properties);
}

void CActionLogOverwriteFile::DefineColumns(CVListCtrl::ColumnDefinitions& columns)
{
    const KezAD::ADTexterNullGlobalDefault nullTexter;
    const KezAD::ADLesserNullGlobalDefault nullLesser;
    // Projects, then folders, then the other objects; by name without regard to case.
    const ADLesser<CTextWithUShort, ADLesserDataCaseRegarding> nameLesser(ADLesserDataCaseRegarding(true));
    struct SColumn
    {
        std::int32_t id;
        const wchar_t* title;
        std::uint32_t width;
        bool removable;
        // Held by reference, as a copy into the base type would lose the derived comparison;
        // nameLesser therefore has to outlive the table.
        const KezAD::ADLesserBase& lesser;
    };
    const SColumn definitions[] = {
        {CRowFiles::eColName, L"File", 200, false, nameLesser},
        {kColSourceName, L"Overwrite with", 70, false, KezAD::GetPlainLesser()},
        {kColSourcePath, L"From", 130, true, KezAD::GetPlainLesser()},
        {kColTargetPath, L"To", 130, true, KezAD::GetPlainLesser()},
        {kColSourceUUID, L"UUID of source file", 230, true, KezAD::GetPlainLesser()},
        {kColTargetUUID, L"UUID of target file", 230, true, KezAD::GetPlainLesser()},
        {kColSourceFolder, L"UUID of source folder", 230, true, KezAD::GetPlainLesser()},
        {kColTargetFolder, L"UUID of target folder", 230, true, KezAD::GetPlainLesser()},
    };
    for (const SColumn& definition : definitions) {
        SVListCtrlColumn column;
        column.m_iId = definition.id;
        column.m_strName = definition.title;
        column.m_uiWidth = definition.width;
        column.m_uiAlignment = SVListCtrlColumn::kAlignLeft;
        column.m_bRemovable = definition.removable;
        column.m_ValueText = SVListCtrlColumnADInfo(KezAD::GetPlainTexter(), nullTexter, L"N/A");
        column.m_ValueOrder = SVListCtrlColumnNullInfo(definition.lesser, nullLesser);
        // The id is both the key and a member of the column, and both come from the same table row
        // so that they cannot differ.
        columns.emplace_back(definition.id, column);
    }
}

bool CActionLogOverwriteFile::GetColumnIds(CVListCtrl::ColumnSet& ids)
{
    // Names five of the eight columns from DefineColumns. The two that cannot be removed, and the
    // target path, are not among them.
    for (std::int32_t id : {kColSourcePath, kColSourceFolder, kColTargetUUID, kColSourceUUID, kColTargetFolder})
        ids.insert(id);
    return true;
}
