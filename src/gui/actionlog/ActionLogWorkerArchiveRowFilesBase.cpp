#include "gui/actionlog/ActionLogWorkerArchiveRowFilesBase.h"

#include "base/abstractdata/ADPolicies.h"
#include "base/abstractdata/RowFiles.h"
#include "base/platform/kezarchive/VDBArchive.h"
#include "base/platform/kezdbi/VPWD.h"
#include "base/platform/win/MessageBox.h"
#include "base/servers/KezDbServerBase.h"
#include "base/servers/KezDbServers.h"
#include "base/utilities/FormatUtilities.h"
#include "base/utilities/TextConversion.h"
#include "gui/actionlog/DlgActionLog.h"
#include "gui/actionlog/VQZMDBArchiveActionLog.h"
#include "gui/login/DlgPassword.h"
#include "gui/login/SecretText.h"
#include "gui/shell/seams/ArchiveViewSeams.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <new>

using kez::utils::FromUtf8;
using kez::utils::ToUtf8;

namespace {

constexpr const wchar_t* kSessionErrorText =
    L"Sorry,\na critical internal error concerning the worker session occurred!";

// Another process (or open file) holds the archive's writer lock.
bool IsHeldByWriter(const std::string& path)
{
    int reply = 0;
    CVDBArchive::IsArchive(path.c_str(), &reply);
    return reply == CVDBArchive::eErrInUse;
}

// The open of the file for the access, as exclusive as the archive's lock allows: 0, or the
// system error number (EACCES for an archive a writer holds).
int TryOpen(const std::string& path, int access)
{
    const int fd = ::open(path.c_str(), access | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return errno;
    ::close(fd);
    return IsHeldByWriter(path) ? EACCES : 0;
}

} // namespace

CActionLogWorkerArchiveRowFilesBase::CActionLogWorkerArchiveRowFilesBase(std::wstring workerName,
                                                                         std::wstring logSubFolder,
                                                                         std::wstring fileNamePart,
                                                                         std::uint16_t serverId,
                                                                         const SFilePathParts& archivePath)
    : CActionLogWorkerBaseRowFilesWithModelessPreparation(std::move(workerName), std::move(logSubFolder),
                                                          std::move(fileNamePart), serverId),
      m_ArchivePath(archivePath)
{
}

CActionLogWorkerArchiveRowFilesBase::CActionLogWorkerArchiveRowFilesBase(
    const CActionLogWorkerArchiveRowFilesBase& other)
    : CActionLogWorkerBaseRowFilesWithModelessPreparation(other), m_bArchiveFlag(other.m_bArchiveFlag),
      m_ArchivePath(other.m_ArchivePath)
{
}

// EndProcessing always deletes the archive; a worker destroyed in a run's middle drops it here.
CActionLogWorkerArchiveRowFilesBase::~CActionLogWorkerArchiveRowFilesBase() = default;

std::wstring CActionLogWorkerArchiveRowFilesBase::GetCannotOpenReason(const std::wstring& fullPath, int error)
{
    switch (error) {
    case ENOENT:
        return L"It either doesn't exist (anymore) at all or it is just inaccessible currently.";
    case EACCES: {
        const std::string path = ToUtf8(fullPath);
        if (::access(path.c_str(), W_OK) != 0)
            return L"The file attribute 'Read-only' is set.\nYou may want to remove this read only attribute and "
                   L"retry.";
        if (TryOpen(path, O_RDONLY) != 0)
            return L"It is most likely that the archive file just is/was accessed exclusively by another process.\n"
                   L"But it could also be that required write premissions are missing."
                   L"\nYou may want to retry (after some time).";
        return L"It is most likely that required write permissions are missing.\nBut it could also be that the "
               L"archive file is/was just exclusively accessed."
               L"\nYou may want to check the write permissions.";
    }
    case EINVAL:
        return L"The programer did something wrong.\nSorry for the inconvenience.\nYou may want to report this bug to "
               L"Talmo.";
    case EMFILE:
        return L"Of technical nature: No more 'file descriptors' are available.\nYou may want to retry after a "
               L"restart of your computer.";
    default:
        return L"Unfortunately unknown.";
    }
}

bool CActionLogWorkerArchiveRowFilesBase::CanOpenArchiveForWriting(const std::wstring& fullPath, bool explain)
{
    const int error = fullPath.empty() ? ENOENT : TryOpen(ToUtf8(fullPath), O_RDWR);
    if (error == 0)
        return true;
    if (explain) {
        const std::wstring text = L"Sorry,\nthe archive '" + fullPath +
                                  L"'\ncannot be opened for writing.\n\nReason:\n" +
                                  GetCannotOpenReason(fullPath, error);
        AfxMessageBox(text.c_str(), MB_OK);
    }
    return false;
}

bool CActionLogWorkerArchiveRowFilesBase::BeginProcessing()
{
    if (!CActionLogWorkerBaseRowFilesWithModelessPreparation::BeginProcessing())
        return false;
    CKezDbServerBase* session = GetWorkerSession();
    if (NeedsWorkerSession() && !session) {
        AfxMessageBox(kSessionErrorText, MB_OK);
        return false;
    }
    if (session && ModifiesArchive())
        session->SetRoot(session->GetUuidFast("/data"));
    if (!m_pArchive) {
        m_pArchive.reset(new (std::nothrow) CVQZMDBArchiveActionLog(this));
        if (!m_pArchive) {
            AfxMessageBox(L"Sorry,\nthere is not enough memory available at the moment.\n\nClose some programs and "
                          L"then try again!",
                          MB_OK);
            return false;
        }
    }
    if (session && !m_pArchive->SetServerExt(session)) {
        AfxMessageBox(kSessionErrorText, MB_OK);
        return false;
    }
    if (!m_pArchive->IsOpen() && !LoadArchive())
        return false;
    m_pArchive->StartReportingEntries();
    PrepareArchive();
    return true;
}

bool CActionLogWorkerArchiveRowFilesBase::LoadArchive()
{
    m_pArchive->ShowProgress(L"Loading archive '" + m_ArchivePath.GetFileName() + L"'...", L"Loading...");
    std::uint32_t mode = kLoadModeRead;
    if (ModifiesArchive()) {
        m_pArchive->SetEntryPointsManual(true);
        mode = kLoadModeWrite;
    }
    const std::wstring fullPath = m_ArchivePath.GetFullPath();
    const std::string path = ToUtf8(fullPath);
    bool loaded = false;
    try {
        loaded = m_pArchive->Load(path.c_str(), mode);
    } catch (...) {
        // Quick information that cannot be read is read once more from the full tables.
        if ((mode & kLoadQuickInfo) != 0 && m_pArchive->HasQuickInfoAny() != 0) {
            try {
                loaded = m_pArchive->Load(path.c_str(), mode & ~kLoadQuickInfo);
            } catch (...) {
                loaded = false;
            }
        }
    }
    m_pArchive->HideProgress();
    if (!loaded) {
        std::wstring text = L"Failed to load archive '" + fullPath + L"'!";
        const std::string cause = m_pArchive->GetLastErrorStr();
        if (!cause.empty())
            text += L"\nCause: " + FromUtf8(cause);
        AfxMessageBox(text.c_str(), MB_OK);
        return false;
    }
    return !m_pArchive->NeedPassword() || UnlockArchive();
}

bool CActionLogWorkerArchiveRowFilesBase::UnlockArchive()
{
    kez::shell::IArchivePasswords& passwords = kez::shell::GetArchivePasswords();
    // Without the archives window nothing is asked; the archive stays locked.
    if (!passwords.IsAvailable())
        return true;
    const std::wstring fullPath = m_ArchivePath.GetFullPath();
    bool retry = false;
    for (;;) {
        if (retry || !passwords.HasArchivePassword(fullPath)) {
            // The archive keeps no password to compare with: each entered text is tried on it.
            CVPWD accepted;
            CDlgPassword dialog(GetWindow(), std::wstring(), kPasswordPrompt, FALSE, kPasswordTries);
            dialog.SetEnteredPasswordCheck([&](const std::wstring& entered) {
                std::string text = ToUtf8(entered);
                kez::login::CWipeOnScopeExit wipe(text);
                if (!m_pArchive->Approve(text.c_str()))
                    return false;
                accepted = CVPWD(text);
                return true;
            });
            if (dialog.DoModal() != IDOK)
                return false;
            passwords.SetArchivePassword(fullPath, accepted);
            // The dialog's check has just unlocked the archive with it.
            return true;
        }
        CVPWD remembered;
        passwords.GetArchivePassword(fullPath, remembered);
        std::string text = remembered.Unscrambled();
        kez::login::CWipeOnScopeExit wipe(text);
        if (m_pArchive->Approve(text.c_str()))
            return true;
        if (AfxMessageBox(L"Please enter the password to unlock the archive.", MB_RETRYCANCEL | MB_ICONERROR) !=
            IDRETRY)
            return false;
        retry = true;
    }
}

void CActionLogWorkerArchiveRowFilesBase::EndProcessing()
{
    if (m_pArchive) {
        if (m_pArchive->IsOpen()) {
            m_pArchive->StartReportingProgress();
            ShowProgress(L"Saving archive '" + m_ArchivePath.GetFileName() + L"'...", 0, std::wstring(), L"Writing...");
            ApplyEntryPoints();
            if (!m_pArchive->Close(false)) {
                std::wstring text = L"Failed to save archive '" + m_ArchivePath.GetFullPath() + L"'!";
                const std::string cause = m_pArchive->GetLastErrorStr();
                if (!cause.empty())
                    text += L"\nCause: " + FromUtf8(cause);
                m_pArchive->HideProgress();
                AfxMessageBox(text.c_str(), MB_OK);
            }
            m_pArchive->HideProgress();
        }
        m_pArchive->StopReporting();
        m_pArchive.reset();
    }
    if (NeedsWorkerSession()) {
        if (CKezDbServerBase* session = GetWorkerSession())
            session->SetRoot(GUID{});
    }
    CActionLogWorkerBaseRowFilesWithModelessPreparation::EndProcessing();
}

CRowFiles* CActionLogWorkerArchiveRowFilesBase::CreateArchiveItem(const CRow* row) const
{
    CRowFiles* item = CreateEntryRow(row);
    if (!item || !GetArchiveFlag())
        return item;
    const auto* file = static_cast<const CRowFiles*>(row);
    item->AddFolderUUID(file->HasColumn(CRowFiles::eColFolderUUID) ? file->GetFolderUUID() : CUUID());
    return item;
}

void CActionLogWorkerArchiveRowFilesBase::AddValueColumns(CVListCtrl::ColumnDefinitions& columns,
                                                          std::initializer_list<SValueColumn> definitions,
                                                          bool removable)
{
    const KezAD::ADTexterNullGlobalDefault nullTexter;
    const KezAD::ADLesserNullGlobalDefault nullLesser;
    for (const SValueColumn& definition : definitions) {
        SVListCtrlColumn column;
        column.m_iId = static_cast<std::int32_t>(definition.id);
        column.m_strName = definition.title;
        column.m_uiWidth = definition.width;
        column.m_uiAlignment = definition.alignRight ? SVListCtrlColumn::kAlignRight : SVListCtrlColumn::kAlignLeft;
        column.m_bSortable = true;
        column.m_bRemovable = removable;
        column.m_ValueText = SVListCtrlColumnADInfo(definition.texter, nullTexter, L"N/A");
        column.m_ValueOrder = SVListCtrlColumnNullInfo(definition.lesser, nullLesser);
        columns.emplace_back(column.m_iId, column);
    }
}

const CRowFiles* CActionLogWorkerArchiveRowFilesBase::GetFileToProcess(const CDlgActionLog* window,
                                                                       const CRow* item) const
{
    const auto* file = dynamic_cast<const CRowFiles*>(item);
    if (!file || !window || !m_pArchive || !m_pArchive->IsOpen())
        return nullptr;
    return file;
}

SActionLogParams CActionLogWorkerArchiveRowFilesBase::MakeArchiveParams(std::wstring progressCaption,
                                                                        std::wstring title,
                                                                        std::wstring actionButtonText,
                                                                        std::uint32_t iconId)
{
    SActionLogParams params(std::move(progressCaption), std::move(title), std::move(actionButtonText), iconId,
                            /*actionIsDefault=*/true, /*iconForWindow=*/false, /*iconInDialog=*/true,
                            /*writeLogFile=*/false, /*reuse=*/true, /*showReuseOptions=*/true, /*skipDuplicates=*/true,
                            /*closeIfNoProblems=*/false, /*warnNotInserted=*/true, /*showWarnNotInserted=*/true,
                            /*createHidden=*/true, /*statusColumn=*/false, /*noRemove=*/false, /*acceptDrops=*/true,
                            /*offerRetry=*/false, /*startImmediately=*/false, /*showWhenFilled=*/true);
    params.m_bProgressColumn = true;
    return params;
}

std::wstring CActionLogWorkerArchiveRowFilesBase::AppendServerName(std::wstring title, const wchar_t* preposition,
                                                                   std::uint16_t serverId)
{
    const CKezDbServers* servers = CKezDbServers::PeekInstance();
    if (const std::wstring* name = servers ? servers->GetServerName(serverId) : nullptr)
        title += L" (" + std::wstring(preposition) + L" server '" + *name + L"')";
    return title;
}

CDlgActionLog* CActionLogWorkerArchiveRowFilesBase::AddRowsToOpenedWindow(
    CDlgActionLog* window, const wchar_t* operation, const std::vector<CRow*>& rows, int noWindowCode, int noWorkerCode,
    int& code, const std::function<CActionLogWorkerArchiveRowFilesBase*(CActionLogWorkerBase*)>& adopt)
{
    if (!window) {
        AfxMessageBox((L"Failed to open the action log window for '" + std::wstring(operation) + L"'!").c_str(), MB_OK);
        code = noWindowCode;
        return nullptr;
    }
    CActionLogWorkerArchiveRowFilesBase* worker = adopt(window->GetWorker());
    if (!worker) {
        window->DestroyIfHiddenAndEmpty();
        code = noWorkerCode;
        return nullptr;
    }
    code = worker->AddToActionLog(rows);
    if (code != eAdded) {
        window->DestroyIfHiddenAndEmpty();
        return nullptr;
    }
    return window;
}

int CActionLogWorkerArchiveRowFilesBase::CheckPreparationStart()
{
    if (!GetWindow())
        return eNoWindow;
    const std::uint16_t serverId = GetSourceServerId();
    if ((serverId == 0 || serverId == kNoServer) && !IsServerIndependent())
        return eNoSourceServer;
    if (!GetPreparedItems().empty())
        return ePreparationPending;
    return eAdded;
}

bool CActionLogWorkerArchiveRowFilesBase::AppendReducedItems(const std::vector<CRow*>& items,
                                                             void (*complete)(CRowFiles& item, const CRowFiles& row))
{
    std::vector<CRowFiles*>& pending = GetPreparedItems();
    const std::size_t total = items.size();
    ShowProgress(L"Preparing items for adding to the Options window...",
                 static_cast<unsigned>(std::min<std::size_t>(total, UINT_MAX)));
    for (std::size_t i = 0; i < total; ++i) {
        const std::size_t count = i + 1;
        if (IsProgressUpdateDue(static_cast<unsigned>(std::min<std::size_t>(count, UINT_MAX)), 100, 1))
            SetProgressLine(L"Preparing item " + KezUtilities::FormatNumber(static_cast<std::uint64_t>(count)) +
                            L" of " + KezUtilities::FormatNumber(static_cast<std::uint64_t>(total)));
        CRowFiles* item = items[i] ? CreateEntryRow(items[i]) : nullptr;
        if (!item) {
            HideProgress();
            return false;
        }
        const auto* file = static_cast<const CRowFiles*>(items[i]);
        if (complete)
            complete(*item, *file);
        if (file->HasColumn(CRowFiles::eColFolderUUID)) {
            const AD<CUUID>* folder = file->GetFolderUUIDValue();
            item->AddFolderUUID(folder && folder->Get() ? *folder->Get() : CUUID());
        }
        pending.push_back(item);
        if (IsProgressShown())
            SetProgressPos(static_cast<int>(std::min<std::size_t>(count, INT_MAX)));
    }
    HideProgress();
    return true;
}

int CActionLogWorkerArchiveRowFilesBase::PrepareAddToActionLog(const std::vector<CRow*>& items)
{
    CDlgActionLog* window = GetWindow();
    if (!window)
        return eNoWindow;
    const std::uint16_t serverId = GetSourceServerId();
    if (serverId == 0 || serverId == kNoServer) {
        if (!IsServerIndependent())
            return eNoSourceServer;
    } else if (!IsServerConnected(serverId)) {
        AfxMessageBox(GetServerGoneText(serverId).c_str(), MB_OK | MB_ICONINFORMATION);
        return eServerGone;
    }
    ResolveTargetServer();

    const bool prepared = HasToBePrepared(items);
    std::vector<CRowFiles*>& pending = GetPreparedItems();
    std::vector<CRowFiles*> made;
    std::size_t total = prepared ? pending.size() : items.size();
    ShowProgress(L"Preparing items for adding to the Action Log...", static_cast<unsigned>(total));
    const auto fail = [&] {
        HideProgress();
        for (CRowFiles* item : made)
            delete item;
        return static_cast<int>(eNotPrepared);
    };
    std::size_t count = 0;
    for (std::size_t i = 0; i < (prepared ? pending.size() : items.size());) {
        ++count;
        UpdatePreparingItemLine(count, total, 50);
        SetProgressPos(static_cast<int>(count));
        if (prepared) {
            CRowFiles* item = pending[i];
            if (!item)
                return fail();
            if (item->GetType() == 1 || item->GetType() == 2) {
                // Folders and projects come with their content; they are no entries themselves.
                delete item;
                pending.erase(pending.begin() + static_cast<std::ptrdiff_t>(i));
                --count;
                --total;
                continue;
            }
            FillItemOptionColumns(*item);
        } else {
            CRowFiles* item = items[i] ? CreateArchiveItem(items[i]) : nullptr;
            if (!item)
                return fail();
            made.push_back(item);
            FillItemOptionColumns(*item);
        }
        ++i;
    }
    HideProgress();
    std::vector<CRow*> entries;
    if (prepared) {
        entries.assign(pending.begin(), pending.end());
        pending.clear();
    } else {
        entries.assign(made.begin(), made.end());
    }
    window->AddEntries(std::move(entries));
    return eAdded;
}

bool CActionLogWorkerArchiveRowFilesBase::IsSameSource(const CActionLogWorkerBase* other) const
{
    const auto* worker = dynamic_cast<const CActionLogWorkerArchiveRowFilesBase*>(other);
    if (!worker || worker->GetSourceServerId() != GetSourceServerId())
        return false;
    const SFilePathParts& path = worker->m_ArchivePath;
    if (path.m_Folder != m_ArchivePath.m_Folder || path.m_Name != m_ArchivePath.m_Name ||
        path.m_Extension != m_ArchivePath.m_Extension)
        return false;
    auto* self = const_cast<CActionLogWorkerArchiveRowFilesBase*>(this);
    return GetPreparedItems().empty() || !self->HasToBePrepared({});
}
