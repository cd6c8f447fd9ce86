/*
 * Runs an export on a worker thread: borrow a server session, build a CVQZMArchive on it, add the
 * chosen objects, save the file and post the outcome to the window. DoProcessing frames the run
 * and posts the finished message, while RunExport adds and saves and returns a result code. The
 * session can be given back during a pause and another taken afterwards, which
 * AttachArchiveToSession then hands to the archive. At the end the archive is destroyed before the
 * session it names. m_stopper is the shared stop flag that the steps check and PostFinished reads.
 */
#include "base/archives/VThreadArchiveExport.h"

#include "base/abstractdata/RowFiles.h"
#include "base/archives/VQZMArchive.h"
#include "base/platform/kezarchive/VArchiveDB.h"
#include "base/platform/singles/ApplicationName.h"
#include "base/platform/win/Kernel.h"
#include "base/platform/win/Messages.h"
#include "base/servers/KezDbServerBase.h"
#include "base/servers/VAcquireExecuteSessionBase.h"
#include "base/utilities/TextConversion.h"

#include <algorithm>
#include <new>

namespace {

constexpr const char* kDataFolder = "/data";
constexpr const wchar_t* kExportAction = L"export to archive";
// Deeper folder chains than this are taken for a loop in the server's answers.
constexpr int kMaxFolderDepth = 256;

} // namespace

const UINT CVThreadArchiveExport::m_stcuiMessageThread = kez::win::RegisterWindowMessageOwned<CDynamicCastEnabler>(
    L"CVThreadArchiveExport::m_stcuiMessageThread", kez::win::EParamOwner::WParam);

// The server id, object list, link flag and path are kept as pointers and read during the run, so
// the caller must keep them, and the rows listed, alive until the thread has ended.
CVThreadArchiveExport::CVThreadArchiveExport(IVArchiveExportWindow& window, const std::uint16_t* serverId,
                                             const std::vector<const CRowFiles*>* objects, const bool* allLinkNames,
                                             const SFilePathParts* archivePath, const char* password)
    : CVThreadArchiveTransfer(window, "ArchiveExport", m_stcuiMessageThread), m_pServerId(serverId),
      m_pObjects(objects), m_pAllLinkNames(allLinkNames), m_pArchivePath(archivePath), m_window(window)
{
    // A null or empty password leaves m_password empty, and RunExport then skips the encryption
    // step.
    if (password != nullptr && *password != '\0')
        m_password = CVPWD(password);
}

CVThreadArchiveExport::~CVThreadArchiveExport()
{
    // The body uses this object's members: it must have ended before they go.
    if (IsRunning()) {
        Stop(nullptr, 1);
        WaitForSingleObject(GetThreadHandle(), INFINITE);
    }
    m_pArchive.reset();
    ReleaseWorkerSession();
    m_password.Clear();
}

CKezDbServerBase* CVThreadArchiveExport::GetHeldSession() const
{
    return m_pAcquire ? m_pAcquire->GetSession() : nullptr;
}

bool CVThreadArchiveExport::AcquireWorkerSession()
{
    if (GetHeldSession() != nullptr)
        return true;
    const std::wstring module = L"Export archive '" + m_pArchivePath->GetFileName() + L"'";
    m_pAcquire.reset(new (std::nothrow) CVAcquireWorkerSession(*m_pServerId, module, &m_window));
    if (!m_pAcquire) {
        m_uiLastAcquireState = CVAcquireExecuteSessionBase::eStateOutOfMemory;
        return false;
    }
    m_uiLastAcquireState = m_pAcquire->GetState();
    if (GetHeldSession() == nullptr)
        return false;
    // On the first call there is no archive yet and DoProcessing builds it afterwards; this branch
    // serves a session taken again after a pause.
    if (m_pArchive && !AttachArchiveToSession()) {
        // The archive still names the session given back while paused: the run ends here.
        PostError(eMsgSessionUnusable, FailureText(kExportAction, true, kSessionUnusableReason));
        m_stopper.Set();
    }
    return true;
}

void CVThreadArchiveExport::ReleaseWorkerSession()
{
    if (CKezDbServerBase* session = GetHeldSession()) {
        // Pooled sessions go back at the top level.
        session->SetRoot(GUID{});
    }
    m_pAcquire.reset();
}

bool CVThreadArchiveExport::AttachArchiveToSession()
{
    CKezDbServerBase* session = GetHeldSession();
    if (session == nullptr || !m_pArchive)
        return false;
    // Set on every call, even for the session already in use, because ReleaseWorkerSession puts
    // the root back to the top level.
    session->SetRoot(m_root);
    if (session == m_pArchiveSession)
        return true;
    if (!m_pArchive->SetServerExt(session))
        return false;
    m_pArchiveSession = session;
    if (CVArchiveDB* db = m_pArchive->DB())
        db->GetOriginalRoot() = m_root;
    return true;
}

bool CVThreadArchiveExport::GetAcquireWorkerSessionErrorString(std::uint32_t state, std::uint16_t serverId,
                                                               std::wstring& text, bool continued)
{
    return SessionErrorText(state, serverId, kExportAction, text, continued);
}

void CVThreadArchiveExport::ReportWorkerSessionFailure(bool final)
{
    if (GetHeldSession() != nullptr)
        return;
    std::wstring text;
    GetAcquireWorkerSessionErrorString(m_uiLastAcquireState, *m_pServerId, text, !final);
    PostError(eMsgNoSession, text);
    if (final) {
        m_stopper.Set();
        PostFinished(false);
        return;
    }
    // Waits at the next pause point until the user continues (another try) or cancels.
    Pause(nullptr, 1);
}

// The stopper is looked at first, so a stopped run is reported as eResultStopped even when failed
// is true.
void CVThreadArchiveExport::PostFinished(bool failed)
{
    PostFinishedResult(m_stopper.IsSet() ? eResultStopped : failed ? eResultFailed : eResultWritten);
}

std::wstring CVThreadArchiveExport::LastLibraryError() const
{
    return LibraryErrorText(m_pArchive.get());
}

void CVThreadArchiveExport::ReturnSessionForPause()
{
    // Inside a library call the open objects belong to the session in use: it stays.
    if (!m_bInLibrary)
        ReleaseWorkerSession();
}

DWORD CVThreadArchiveExport::DoProcessing()
{
    if (!AcquireWorkerSession()) {
        ReportWorkerSessionFailure(true);
        return 1;
    }
    PostType(eMsgStarted);

    CKezDbServerBase* session = GetHeldSession();
    // Copies, because the session's own values are put back after the archive is built: the
    // export's name stands on it just for that construction.
    const std::string appName = session->GetAppName();
    const DBVERSION appVersion = session->GetAppVersion();
    const std::string extraInfo = session->GetExtraInfo();
    const std::string exportName = kez::utils::WideToNarrow(GetApplicationName()) + " archive export";
    session->SetAppInfo(exportName.c_str(), appVersion, extraInfo.c_str());
    m_pArchive.reset(new (std::nothrow) CVQZMArchive(this, session, false));
    session->SetAppInfo(appName.c_str(), appVersion, extraInfo.c_str());

    if (!m_pArchive || m_pArchive->DB() == nullptr) {
        m_pArchive.reset();
        ReleaseWorkerSession();
        PostError(eMsgSessionUnusable, FailureText(kExportAction, false, kSessionUnusableReason));
        m_stopper.Set();
        PostFinished(false);
        return 2;
    }
    m_pArchiveSession = session;

    const std::uint32_t result = RunExport();

    // The session is given back before the pause point, so a run held there does not keep it from
    // others. The finished message comes last and needs just the failed case, as PostFinished
    // reads a stop from the stopper.
    m_pArchive.reset();
    m_pArchiveSession = nullptr;
    ReleaseWorkerSession();
    PausePointAndWaitForRelease();
    PostFinished(result == eResultFailed);
    return 0;
}

// One object outside is enough to make the whole export start from the top level instead of the
// data folder. Each object is followed up through its parents: for a folder two levels below data,
// the third round finds data and it counts as inside. A chain that ends, or takes 256 rounds,
// without meeting data counts as outside.
bool CVThreadArchiveExport::LiesOutsideData(const CKezDbI& session, const std::vector<const CRowFiles*>& objects)
{
    const CUUID data = session.GetUuidFast(kDataFolder, -1);
    return std::any_of(objects.begin(), objects.end(), [&](const CRowFiles* object) {
        const std::uint16_t type = session.GetTypeEx(object->GetUUID());
        // A file is placed by the folder it is listed in; one listed nowhere goes below "data".
        CUUID current = type == 1 || type == 2 ? object->GetUUID() : object->GetFolderUUID();
        if (current.IsNull())
            return false;
        for (int depth = 0; !current.IsNull() && depth < kMaxFolderDepth; ++depth) {
            if (current == data)
                return false;
            current = session.GetParentFolder(current);
        }
        return true;
    });
}

std::uint32_t CVThreadArchiveExport::RunExport()
{
    CKezDbServerBase* session = GetHeldSession();
    m_root = LiesOutsideData(*session, *m_pObjects) ? CUUID() : session->GetUuidFast(kDataFolder, -1);
    session->SetRoot(m_root);
    m_pArchive->DB()->GetOriginalRoot() = m_root;

    const bool allLinkNames = *m_pAllLinkNames;
    m_pArchive->DoNotAddLinkedFolders(!allLinkNames);
    for (const CRowFiles* object : *m_pObjects) {
        if (IsAborted())
            return eResultStopped;
        // While this is true a pause keeps the session, so it must be cleared on the exception
        // path as well.
        m_bInLibrary = true;
        bool added = false;
        // An exception out of the library ends this run with its text, never the program.
        try {
            // With all link names the object is added by its id alone; otherwise the folder it is
            // listed in goes along.
            added = allLinkNames ? m_pArchive->Add(object->GetUUID(), true)
                                 : m_pArchive->Add(object->GetFolderUUID(), object->GetUUID(), true);
        } catch (const std::exception& error) {
            m_bInLibrary = false;
            PostError(eMsgAddFailed, LibraryExceptionText(error));
            return eResultFailed;
        }
        m_bInLibrary = false;
        if (added)
            continue;
        // A refused add after a stop is taken as the stop itself, so no error is posted.
        if (m_stopper.IsSet())
            return eResultStopped;
        Sleep(0);
        // Asked for again, because a pause can have replaced the session fetched at the start.
        // Without a session the type is 0, which fails the test below before current is used.
        CKezDbServerBase* current = GetHeldSession();
        const std::uint16_t type = current != nullptr ? current->GetTypeEx(object->GetUUID()) : 0;
        // A folder without files, or one the library does not find, is skipped and the export goes
        // on; for other objects a failed add ends it.
        if ((type == 1 || type == 2) &&
            (current->GetFileCount(object->GetUUID()) == 0 || m_pArchive->GetLastErrorStr() == "FolderID not found"))
            continue;
        PostError(eMsgAddFailed, LastLibraryError());
        return eResultFailed;
    }
    if (m_stopper.IsSet())
        return eResultStopped;
    Sleep(0);

    const std::wstring fullPath = m_pArchivePath->GetFullPath();
    if (!m_password.IsEmpty()) {
        m_pArchive->SetCrypted(m_password.Unscrambled().c_str());
        m_window.RememberArchivePassword(fullPath, m_password);
    }
    m_bInLibrary = true;
    bool saved = false;
    try {
        saved = m_pArchive->Save(kez::utils::ToUtf8(fullPath).c_str());
    } catch (const std::exception& error) {
        m_bInLibrary = false;
        PostError(eMsgSaveFailed, LibraryExceptionText(error));
        return eResultFailed;
    }
    m_bInLibrary = false;
    // A failed save with the stopper set is returned as a stop, without an error text.
    if (saved || m_stopper.IsSet())
        return saved ? eResultWritten : eResultStopped;
    Sleep(0);
    PostError(eMsgSaveFailed, LastLibraryError());
    return eResultFailed;
}
