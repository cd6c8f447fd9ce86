/*
 * Has the server session restore one file per entry and writes the outcome into that entry. A
 * selection is first collected into rows, then a window is opened or reused for them, and
 * ProcessItem handles each entry during the run. No dialog comes between adding and processing,
 * and the class adds no state to its base, so the plain copy is enough for Clone.
 */
#include "gui/actionlog/ActionLogWorkerRestoreRowFiles.h"
#include "base/abstractdata/RowFiles.h"
#include "base/platform/win/MessageBox.h"
#include "base/servers/KezDbServer.h"
#include "base/servers/KezDbServers.h"
#include "base/utilities/KezDebug.h"
#include "gui/actionlog/DlgActionLog.h"

#include <utility>

namespace {

constexpr const wchar_t* kRestoreWorkerName = L"RestoreFiles";

} // namespace

CActionLogWorkerRestoreRowFiles::CActionLogWorkerRestoreRowFiles(std::uint16_t serverId)
    : CActionLogWorkerBaseRowFiles(kRestoreWorkerName, serverId)
{
}

CActionLogWorkerBase* CActionLogWorkerRestoreRowFiles::Clone() const
{
    return new CActionLogWorkerRestoreRowFiles(*this);
}

SActionLogParams CActionLogWorkerRestoreRowFiles::MakeParams(std::uint16_t serverId)
{
    // A server that went meanwhile shows in the title as the display name of none.
    return MakeServerWindowParams(L"Verify & restore...", L"Verify/restore... (on server '", L"&Verify", 338, serverId);
}

// False is returned only when there is no worker session. A file that fails sets ok to false and
// still returns true.
bool CActionLogWorkerRestoreRowFiles::ProcessItem(CDlgActionLog* window, CRow* item, bool& ok)
{
    CKezDbServerBase* session = GetWorkerSession();
    if (!session) {
        ok = false;
        window->SetInfo(L"Critcal internal error concerning the worker session!!");
        return false;
    }
    const auto* file = dynamic_cast<const CRowFiles*>(item);
    if (!file) {
        ok = false;
        window->SetInfo(L"Restore failed!");
        return true;
    }
    // A row without a type column is treated as kTypeNone, so it passes the check below and goes
    // to the server like a file.
    const unsigned short type = file->HasColumn(CRowFiles::eColType) ? file->GetType() : CRowFiles::kTypeNone;
    // These entries make no server call and leave ok as the caller passed it.
    if (type == CRowFiles::kTypeFolder || type == CRowFiles::kTypeProject) {
        window->SetInfo(std::wstring(L"Not restored! (Reason: ") + (type == CRowFiles::kTypeProject
                                                                        ? L"Projects cannot be restored!)"
                                                                        : L"Folders cannot be restored!)"));
        return true;
    }
    // Zero means success here, so the test must not be turned into a plain truth check.
    if (session->RestoreFile(file->GetUUID()) == 0) {
        window->SetInfo(L"Verified/restored successfully!");
        return true;
    }
    // The entry gets a general text as its info; the server's own explanation goes into the error
    // code.
    ok = false;
    window->SetInfo(L"Restore failed!");
    window->SetErrorCode(CKezDbServerBase::GetErrorString(session->GetLastErrorDetail(), true, false));
    return true;
}

CDlgActionLog* CActionLogWorkerRestoreRowFiles::OpenActionLog(std::uint16_t serverId, const std::vector<CRow*>& rows,
                                                              CWnd* parent, bool reuse, HWND notifyWindow)
{
    CDlgActionLog* window = nullptr;
    CActionLogWorkerRestoreRowFiles* worker =
        OpenWindowFor(MakeParams(serverId), CActionLogWorkerRestoreRowFiles(serverId), parent, reuse, notifyWindow,
                      L"Failed to open the action log window for verifying/restoring!", window);
    // Nothing else has to be awaited once the rows are added, hence keepWhenAdded is false.
    return worker ? AddRowsToWindow(*worker, *window, rows, /*keepWhenAdded=*/false) : nullptr;
}

CDlgActionLog* CActionLogWorkerRestoreRowFiles::OpenActionLogForSelection(std::uint16_t serverId, CVListCtrl* list,
                                                                          int startIndex, CWnd* parent, bool reuse,
                                                                          HWND notifyWindow)
{
    std::vector<CRow*> rows;
    if (!CollectSelectedRowsWaiting(list, startIndex, rows))
        return nullptr;
    return OpenActionLog(serverId, rows, parent, reuse, notifyWindow);
}
