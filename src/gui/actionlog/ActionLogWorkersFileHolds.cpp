#include "gui/actionlog/ActionLogWorkersFileHolds.h"
#include "base/abstractdata/RowFiles.h"
#include "base/platform/kezdbi/VDBFile.h"
#include "base/platform/win/MessageBox.h"
#include "base/platform/win/Messages.h"
#include "base/servers/KezDbServer.h"
#include "base/servers/KezDbServers.h"
#include "base/utilities/KezDebug.h"
#include "gui/actionlog/DlgActionLog.h"

#include <typeinfo>

const SFileHoldTexts CActionLogWorkerCheckInRowFiles::kTexts = {
    L"CheckInFiles",
    L"Check in...",
    L"Check in... (on server '",
    L"Check &in",
    338,
    L"Not checked in! (Reason: ",
    L"Projects cannot be checked in!)",
    L"Folders cannot be checked in!)",
    L"Checked in successfully!",
    L"Checked in NOT successfully!",
    L"KezDbManagerCActionLogWorkerCheckInRowFilesCheckedIn",
    L"Failed to open the action log window for checking in!",
};

const SFileHoldTexts CActionLogWorkerCheckOutRowFiles::kTexts = {
    L"CheckOutFiles",
    L"Check out...",
    L"Check out... (on server '",
    L"Check &out",
    339,
    L"Not checked out! (Reason: ",
    L"Projects cannot be checked out!)",
    L"Folders cannot be checked out!)",
    L"Checked out successfully!",
    L"Checked out NOT successfully!",
    L"KezDbManagerCActionLogWorkerCheckOutRowFilesCheckedOut",
    L"Failed to open the action log window for checking out!",
};

const SFileHoldTexts CActionLogWorkerLockRowFiles::kTexts = {
    L"LockFiles",
    L"Lock...",
    L"Lock... (on server '",
    L"&Lock",
    341,
    L"Not locked! (Reason: ",
    L"Projects cannot be locked!)",
    L"Folders cannot be locked!)",
    L"Locked successfully!",
    L"Locked NOT successfully!",
    L"KezDbManagerCActionLogWorkerLockRowFilesLocked",
    L"Failed to open the action log window for locking!",
};

const SFileHoldTexts CActionLogWorkerUnLockRowFiles::kTexts = {
    L"UnLockFiles",
    L"Unlock...",
    L"Unlock... (on server '",
    L"&Unlock",
    345,
    L"Not unlocked! (Reason: ",
    L"Projects cannot be unlocked!)",
    L"Folders cannot be unlocked!)",
    L"Unlocked successfully!",
    L"Unlocked NOT successfully!",
    L"KezDbManagerCActionLogWorkerUnLockRowFilesUnLocked",
    L"Failed to open the action log window for unlocking!",
};

namespace {

// Registers the members' messages at start-up.
const bool s_fileHoldsRegistered = [] {
    for (const SFileHoldTexts* texts :
         {&CActionLogWorkerCheckInRowFiles::kTexts, &CActionLogWorkerCheckOutRowFiles::kTexts,
          &CActionLogWorkerLockRowFiles::kTexts, &CActionLogWorkerUnLockRowFiles::kTexts})
        CActionLogWorkerFileHoldBase::GetMessageId(*texts);
    return true;
}();

} // namespace

CActionLogWorkerFileHoldBase::CActionLogWorkerFileHoldBase(const SFileHoldTexts& texts, FileHoldCall call,
                                                           std::uint16_t serverId)
    : CActionLogWorkerFileHoldBase(texts, call, serverId, GetLogNames(texts.workerName, serverId))
{
}

CActionLogWorkerFileHoldBase::CActionLogWorkerFileHoldBase(const SFileHoldTexts& texts, FileHoldCall call,
                                                           std::uint16_t serverId,
                                                           std::pair<std::wstring, std::wstring> logNames)
    : CActionLogWorkerBaseRowFiles(texts.workerName, std::move(logNames.first), std::move(logNames.second), serverId),
      m_pTexts(&texts), m_call(call)
{
}

UINT CActionLogWorkerFileHoldBase::GetMessageId(const SFileHoldTexts& texts)
{
    return ::RegisterWindowMessageW(texts.message);
}

SActionLogParams CActionLogWorkerFileHoldBase::MakeParams(const SFileHoldTexts& texts, std::uint16_t serverId)
{
    return MakeServerWindowParams(texts.progressCaption, texts.titlePrefix, texts.actionButton, texts.iconId, serverId);
}

bool CActionLogWorkerFileHoldBase::BeginProcessing()
{
    if (!CActionLogWorkerBaseRowFiles::BeginProcessing())
        return false;
    CDlgActionLog* window = GetWindow();
    m_vecNotifyWindows = window ? window->GetNotifyWindows() : std::vector<HWND>();
    return true;
}

bool CActionLogWorkerFileHoldBase::ProcessItem(CDlgActionLog* window, CRow* item, bool& ok)
{
    const bool ownSession = NeedsWorkerSession();
    CKezDbServerBase* connection = ownSession ? GetWorkerSession() : FindServer(GetSourceServerId());
    if (!connection) {
        ok = false;
        window->SetInfo(ownSession ? L"Critcal internal error concerning the worker session!!"
                                   : L"Server not available anymore!!");
        return false;
    }
    const auto* file = dynamic_cast<const CRowFiles*>(item);
    if (!file) {
        ok = false;
        window->SetInfo(m_pTexts->failure);
        return true;
    }
    const unsigned short type = file->HasColumn(CRowFiles::eColType) ? file->GetType() : CRowFiles::kTypeNone;
    if (type == CRowFiles::kTypeFolder || type == CRowFiles::kTypeProject) {
        window->SetInfo(std::wstring(m_pTexts->notDone) +
                        (type == CRowFiles::kTypeProject ? m_pTexts->projectText : m_pTexts->folderText));
        return true;
    }
    CVDBFile dbFile(connection);
    const CUUID uuid = file->GetUUID();
    if (!(dbFile.*m_call)(uuid)) {
        ok = false;
        window->SetInfo(m_pTexts->failure);
        // The call's own error: the login connection's last error may be another caller's.
        const CVDBConstants::DBERROR& error = dbFile.GetLastErrorDetail();
        std::wstring code = CKezDbServerBase::GetErrorCodeAsString(error);
        if (!error.GetText().empty())
            code += L" " + std::wstring(error.GetText().begin(), error.GetText().end());
        window->SetErrorCode(code);
        return true;
    }
    window->SetInfo(m_pTexts->success);
    const UINT message = GetMessageId(*m_pTexts);
    for (HWND target : m_vecNotifyWindows) {
        auto* copy = new CUUID(uuid);
        if (!::PostMessageW(target, message, reinterpret_cast<WPARAM>(copy), 0))
            delete copy;
    }
    return true;
}

CDlgActionLog* CActionLogWorkerFileHoldBase::OpenForSelection(const CActionLogWorkerFileHoldBase& prototype,
                                                              CVListCtrl* list, int startIndex, CWnd* parent,
                                                              bool reuse, HWND notifyWindow)
{
    std::vector<CRow*> rows;
    if (!CollectSelectedRowsWaiting(list, startIndex, rows))
        return nullptr;
    return OpenForRows(prototype, rows, parent, reuse, notifyWindow);
}

CDlgActionLog* CActionLogWorkerFileHoldBase::OpenForRows(const CActionLogWorkerFileHoldBase& prototype,
                                                         const std::vector<CRow*>& rows, CWnd* parent, bool reuse,
                                                         HWND notifyWindow)
{
    if (rows.empty())
        return nullptr;
    const SFileHoldTexts& texts = prototype.GetTexts();
    CDlgActionLog* window = nullptr;
    CActionLogWorkerBase* worker = OpenWindowForPrototype(MakeParams(texts, prototype.GetSourceServerId()), prototype,
                                                          parent, reuse, notifyWindow, texts.openFailed, window);
    return worker ? AddRowsToWindow(*worker, *window, rows, /*keepWhenAdded=*/false) : nullptr;
}

CActionLogWorkerCheckInRowFiles::CActionLogWorkerCheckInRowFiles(std::uint16_t serverId)
    : TActionLogWorkerFileHold(&CVDBFile::CheckIn, serverId)
{
}

CActionLogWorkerCheckOutRowFiles::CActionLogWorkerCheckOutRowFiles(std::uint16_t serverId)
    : TActionLogWorkerFileHold(&CVDBFile::CheckOut, serverId)
{
}

CActionLogWorkerLockRowFiles::CActionLogWorkerLockRowFiles(std::uint16_t serverId)
    : TActionLogWorkerFileHold(&CVDBFile::Lock, serverId)
{
}

CActionLogWorkerUnLockRowFiles::CActionLogWorkerUnLockRowFiles(std::uint16_t serverId)
    : TActionLogWorkerFileHold(&CVDBFile::Unlock, serverId)
{
}

bool CActionLogWorkerLockRowFiles::IsRunningOnServer(std::uint16_t serverId)
{
    return CDlgActionLog::IsWorkerRunningOnServer(
        CDlgActionLog::GetWorkerTypeName(CActionLogWorkerLockRowFiles(serverId)), serverId);
}

bool CActionLogWorkerUnLockRowFiles::IsRunningOnServer(std::uint16_t serverId)
{
    return CDlgActionLog::IsWorkerRunningOnServer(
        CDlgActionLog::GetWorkerTypeName(CActionLogWorkerUnLockRowFiles(serverId)), serverId);
}
