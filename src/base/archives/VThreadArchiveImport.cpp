/*
 * DoProcessing takes the archives in list order: it loads one, checks the password, makes the
 * archive's root the session's root and restores from there, and the first failure ends the whole
 * run. While the library works, its callbacks can reach IsAborted, where a pause gives the session
 * back; the session pointer may therefore differ after such a call. AcquireWorkerSession then
 * attaches the open archive to the new session, and m_bRootSet tells whether a root has to be
 * carried over with it.
 */
#include "base/archives/VThreadArchiveImport.h"

#include "base/archives/VQZMArchive.h"
#include "base/platform/kezarchive/VArchiveDB.h"
#include "base/platform/singles/ApplicationName.h"
#include "base/platform/win/Messages.h"
#include "base/servers/KezDbServerBase.h"
#include "base/servers/VAcquireWorkerSession.h"
#include "base/utilities/TextConversion.h"

#include <exception>

namespace {

constexpr const wchar_t* kImportAction = L"import from archive";

} // namespace

const UINT CVThreadArchiveImport::m_stcuiMessageThread = kez::win::RegisterWindowMessageOwned<CDynamicCastEnabler>(
    L"CVThreadArchiveImport::m_stcuiMessageThread", kez::win::EParamOwner::WParam);

// The order matters: kModeCleared contains kModeByName, so a by-name bit from earlier goes before
// the flag decides. Mode 0x301 becomes 0x523F1 after the set, 0x520F0 after the clear and 0x720F0
// with byName. Bits in none of the masks pass through.
std::uint32_t CVThreadArchiveImport::ImportMode(std::uint32_t mode, bool byName)
{
    mode |= kModeSet;
    mode &= ~kModeCleared;
    if (byName)
        mode |= kModeByName;
    return mode;
}

CVThreadArchiveImport::CVThreadArchiveImport(IVQZMArchiveUpdateReceiverWin& window, IVExecuteSessionThread* holder,
                                             const std::uint16_t* serverId, const CUUID* folderId,
                                             const std::vector<SFilePathParts>* archivePaths, bool byName,
                                             bool overwrite, const char* password)
    : CVThreadArchiveTransfer(window, "ArchiveImport", m_stcuiMessageThread), m_pHolder(holder), m_pServerId(serverId),
      m_pFolderId(folderId), m_pArchivePaths(archivePaths), m_bByName(byName), m_bOverwrite(overwrite)
{
    if (password != nullptr && *password != '\0')
        m_password = CVPWD(password);
}

CVThreadArchiveImport::~CVThreadArchiveImport()
{
    // The body uses this object's members: it ends before they go.
    if (IsRunning()) {
        // A stop already requested is not repeated. The wait below has no time limit, so
        // destruction blocks until the thread has ended.
        if (!IsStopRequested(nullptr))
            Stop(nullptr, 1);
        WaitForSingleObject(GetThreadHandle(), INFINITE);
    }
    m_password.Clear();
}

bool CVThreadArchiveImport::HoldsWorkerSession() const
{
    return m_pWorkerSession != nullptr && m_pWorkerSession->GetSession() != nullptr;
}

// A stop outranks errors: with the stop flag set, errors true still posts eResultStopped (1), not
// eResultErrors (2).
void CVThreadArchiveImport::PostFinished(bool errors)
{
    std::uint32_t result = errors ? eResultErrors : eResultDone;
    if (IsStopRequested(nullptr))
        result = eResultStopped;
    PostFinishedResult(result);
}

void CVThreadArchiveImport::ReturnWorkerSession()
{
    if (HoldsWorkerSession()) {
        // Pooled sessions go back at the top level, knowing no root of this import.
        CKezDbServerBase* session = m_pWorkerSession->GetSession();
        session->SetRoot(GUID{});
        session->GetOriginalRoot() = CUUID();
    }
    m_pWorkerSession.reset();
}

bool CVThreadArchiveImport::AcquireWorkerSession()
{
    if (HoldsWorkerSession())
        return true;
    m_pWorkerSession.reset();
    const std::wstring file = m_pArchivePaths->empty() ? std::wstring() : m_pArchivePaths->front().GetFileName();
    auto borrow = std::make_unique<CVAcquireWorkerSession>(*m_pServerId, L"Import archive '" + file + L"'", m_pHolder);
    // Kept before a failed borrow is dropped, because ReportWorkerSessionFailure builds its text
    // from this state later.
    m_uiAcquireState = borrow->GetState();
    if (borrow->GetSession() == nullptr)
        return false;
    m_pWorkerSession = std::move(borrow);
    // A failed move still returns true, because a session is held; the stop requested here is what
    // ends the run, and IsAborted sees it by asking the stopper after the borrow. m_bSessionLost
    // keeps DoProcessing from posting a second error.
    if (!MoveArchiveToSession()) {
        // The archive still names the session given back while paused: the run ends here.
        m_bSessionLost = true;
        PostError(eMsgSevereError, FailureText(kImportAction, true, kSessionUnusableReason));
        Stop(nullptr, 1);
    }
    return true;
}

bool CVThreadArchiveImport::MoveArchiveToSession()
{
    if (m_pArchive == nullptr || m_pArchive->DB() == m_pWorkerSession->GetSession())
        return true;
    // The session the archive worked on went back to the pool while paused; it must not
    // be used any more.
    if (!m_pArchive->SetServerExt(m_pWorkerSession->GetSession()))
        return false;
    if (!m_bRootSet)
        return true;
    // The running restore goes on below the folder it began in, whatever its path is now; a
    // folder gone meanwhile fails the restore's next write.
    CKezDbServerBase* session = m_pWorkerSession->GetSession();
    session->SetRoot(m_root);
    session->GetOriginalRoot() = m_root;
    return true;
}

bool CVThreadArchiveImport::SetRootOfSession()
{
    CKezDbI* session = m_pWorkerSession->GetSession();
    if (!session->SetRoot(m_strRoot.c_str())) {
        // The session keeps the root it had: restoring now would write somewhere else.
        m_strRootError = RootRefusedText(m_strRoot, session->GetLastErrorStr());
        return false;
    }
    m_root = session->GetRoot();
    if (CVArchiveDB* db = m_pArchive->DB())
        db->GetOriginalRoot() = db->GetUuidFast(m_strRoot.c_str(), -1);
    // From here on, MoveArchiveToSession also puts a newly borrowed session below m_root.
    m_bRootSet = true;
    return true;
}

std::wstring CVThreadArchiveImport::RootRefusedText(const std::string& root, const std::string& cause)
{
    std::wstring text = L"Nothing was restored: the archive restores into '" + kez::utils::FromUtf8(root) +
                        L"', which is no folder or project on this server.";
    if (!cause.empty())
        text += L"\n" + kez::utils::FromUtf8(cause);
    return text;
}

void CVThreadArchiveImport::ReportWorkerSessionFailure(bool fatal)
{
    if (HoldsWorkerSession())
        return;
    std::wstring text;
    // A fatal failure, at the start of the run, reads "cannot be done"; a failed borrow on the way
    // reads "cannot be continued".
    GetAcquireWorkerSessionErrorString(m_uiAcquireState, *m_pServerId, text, !fatal);
    PostError(eMsgNoWorkerSession, text);
    if (fatal) {
        Stop(nullptr, 1);
        PostFinished(true);
        return;
    }
    // Waits at the run gate until let go on (and tries again) or stopped.
    if (GetPauseCode() == 0)
        Pause(nullptr, 1);
}

DWORD CVThreadArchiveImport::DoProcessing()
{
    // This check has to come before the borrow, which dereferences m_pArchivePaths to name its
    // action.
    if (m_pArchivePaths == nullptr || m_pArchivePaths->empty()) {
        ReturnWorkerSession();
        PostError(eMsgSevereError, FailureText(kImportAction, false,
                                               L"An severe error occurred. (No archive to import from available!)"));
        Stop(nullptr, 1);
        PostFinished(true);
        return eExitNoArchive;
    }
    // Without a session at the start the run gives up at once, whereas a borrow that fails later,
    // in IsAborted, pauses and is tried again.
    if (!AcquireWorkerSession()) {
        ReportWorkerSessionFailure(true);
        return eExitNoWorkerSession;
    }
    PostType(eMsgStarted);

    {
        // The raw pointer stays inside this block on purpose of lifetime: after a pause
        // m_pWorkerSession may hold another session, so later code has to ask it again.
        CKezDbI* session = m_pWorkerSession->GetSession();
        const std::string keptName = session->GetAppName();
        const std::string importName = kez::utils::ToUtf8(GetApplicationName()) + " archive import";
        const DBVERSION version = session->GetAppVersion();
        const std::string extra = session->GetExtraInfo();
        session->SetAppInfo(importName.c_str(), version, extra.c_str());
        m_pArchive = std::make_unique<CVQZMArchive>(this, *session, m_bOverwrite);
        // The import's name is in place only while the archive object is constructed; then the
        // session gets its own name back, with version and extra text passed through as they were.
        session->SetAppInfo(keptName.c_str(), version, extra.c_str());
    }

    bool errors = false;
    for (const SFilePathParts& path : *m_pArchivePaths) {
        // This is also the pause point between two archives. When it answers false, a session is
        // held, though perhaps not the one used for the archive before.
        if (IsAborted())
            break;
        m_pArchive->SetMode(ImportMode(m_pArchive->GetMode(), m_bByName));
        bool loaded = false;
        std::wstring loadThrown;
        try {
            loaded = m_pArchive->Load(kez::utils::ToUtf8(path.GetFullPath()).c_str(), 0);
        } catch (const std::exception& error) {
            loaded = false;
            loadThrown = LibraryExceptionText(error);
        }
        if (!loaded) {
            if (!IsStopRequested(nullptr)) {
                errors = true;
                PostError(eMsgLoadFailed, loadThrown.empty() ? LibraryErrorText(m_pArchive.get()) : loadThrown);
            }
            break;
        }
        if (IsStopRequested(nullptr))
            continue;
        // One password serves the whole list. It is tried only on an archive that needs one, and a
        // refusal ends the run, so later archives are not restored.
        if (m_pArchive->NeedPassword() && !m_pArchive->Approve(m_password.Unscrambled().c_str())) {
            errors = true;
            PostError(eMsgLoadFailed, LibraryErrorText(m_pArchive.get()));
            break;
        }
        m_strRoot = m_pArchive->GetRoot();
        m_bRootSet = false;
        if (m_pArchive->DB() == nullptr) {
            PostError(eMsgSevereError, FailureText(kImportAction, false, kSessionUnusableReason));
            Stop(nullptr, 1);
            PostFinished(true);
            m_pArchive.reset();
            return eExitArchiveWithoutSession;
        }
        if (!SetRootOfSession()) {
            errors = true;
            PostError(eMsgRestoreFailed, m_strRootError);
            break;
        }
        // An exception out of the library ends this run with its text, never the program.
        int restored = -1;
        std::wstring thrown;
        try {
            restored = m_pArchive->Restore("/");
        } catch (const std::exception& error) {
            thrown = LibraryExceptionText(error);
        }
        // Tested first, since AcquireWorkerSession has already posted the reason and the branches
        // below would report the same loss again.
        if (m_bSessionLost) {
            errors = true;
            break;
        }
        if (!thrown.empty()) {
            errors = true;
            PostError(eMsgRestoreFailed, thrown);
            break;
        }
        // Only a negative result is a failure, and after a stop request it does not count as an
        // error; 0 goes on to the next archive.
        if (restored < 0) {
            if (!IsStopRequested(nullptr)) {
                errors = true;
                PostError(eMsgRestoreFailed, LibraryErrorText(m_pArchive.get()));
            }
            break;
        }
    }

    // The archive object works on the borrowed session, so it has to go before the session returns
    // to the pool.
    m_pArchive.reset();
    ReturnWorkerSession();
    // Unlike IsAborted this borrows nothing: a pause requested near the end is still honoured, and
    // eMsgFinished waits until it is released.
    PausePointAndWaitForRelease();
    PostFinished(errors);
    return eExitWorkedThrough;
}

bool CVThreadArchiveImport::GetAcquireWorkerSessionErrorString(std::uint32_t state, std::uint16_t serverId,
                                                               std::wstring& text, bool continued)
{
    return SessionErrorText(state, serverId, kImportAction, text, continued);
}
