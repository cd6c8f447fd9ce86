#pragma once

// Writes a chosen list of server objects of one server into a new archive file on a thread of
// its own. The thread borrows a worker session for the run, adds the objects one by one,
// protects the archive when a password is given and saves it; saving writes a file beside the
// target and puts it in place only when it is complete. It tells its window what happens with
// posted thread messages (m_stcuiMessageThread) and passes on the library's progress
// callbacks (its distributor base). While paused it holds no worker session, unless it was
// paused inside a library call, whose open objects belong to the session it runs on.

#include "base/abstractdata/FilePathParts.h"
#include "base/archives/VThreadArchiveTransfer.h"
#include "base/platform/kezdbi/VPWD.h"
#include "base/servers/VAcquireWorkerSession.h"
#include "base/servers/VExecuteSessionThread.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CKezDbI;
class CKezDbServerBase;
class CRowFiles;
class CVQZMArchive;

// What the export thread needs of its window: the update receiver, the session holder the pool
// may ask to stop, and the archives window's password memory.
class IVArchiveExportWindow : public IVQZMArchiveUpdateReceiverWin, public IVExecuteSessionThread
{
public:
    // Called on the export thread: remember (an empty password: forget) the password of the
    // archive at fullPath.
    virtual void RememberArchivePassword(const std::wstring& fullPath, const CVPWD& password) = 0;
};

class CVThreadArchiveExport : public CVThreadArchiveTransfer
{
public:
    enum EMessageType : std::uint32_t
    {
        eMsgNoSession = 5,
        eMsgSessionUnusable = 6,
        eMsgAddFailed = 7,
        eMsgSaveFailed = 8,
    };
    enum EResult : std::uint32_t
    {
        eResultWritten = 0,
        eResultStopped = 1,
        eResultFailed = 2,
    };

    // "CVThreadArchiveExport::m_stcuiMessageThread": WPARAM the message as a
    // CDynamicCastEnabler* (owned by the receiving window), LPARAM 0.
    static const UINT m_stcuiMessageThread;

    // The server id, the objects, the flag and the path are the window's and must neither
    // change nor go while the thread runs. password null or empty: no protection.
    CVThreadArchiveExport(IVArchiveExportWindow& window, const std::uint16_t* serverId,
                          const std::vector<const CRowFiles*>* objects, const bool* allLinkNames,
                          const SFilePathParts* archivePath, const char* password);
    ~CVThreadArchiveExport() override;

    DWORD DoProcessing() override;

    // True when a session is held, borrowing one when none is.
    bool AcquireWorkerSession() override;
    void ReportWorkerSessionFailure(bool final) override;
    // eMsgFinished: stopped when the stop flag is set, else failed or written.
    void PostFinished(bool failed);

    // The text for a failed borrow (state of CVAcquireExecuteSessionBase): false and empty for
    // state 0; "continued" or "done" goes into the first line.
    static bool GetAcquireWorkerSessionErrorString(std::uint32_t state, std::uint16_t serverId, std::wstring& text,
                                                   bool continued);

    // The session held now, null when none (for tests and the window's checks).
    CKezDbServerBase* GetHeldSession() const;

    // Whether one of the objects lies outside the "data" project (a top-level project or what is
    // inside one). The archive then records its objects from the server's top, so that they come
    // back where they were; else below "data", as archives always did.
    static bool LiesOutsideData(const CKezDbI& session, const std::vector<const CRowFiles*>& objects);

private:
    // Runs the export on the held session; the result code of eMsgFinished.
    std::uint32_t RunExport();
    void ReleaseWorkerSession();
    void ReturnSessionForPause() override;
    // The archive's session is the one held now, with its root.
    bool AttachArchiveToSession();
    std::wstring LastLibraryError() const;

    const std::uint16_t* m_pServerId;
    const std::vector<const CRowFiles*>* m_pObjects;
    const bool* m_pAllLinkNames;
    const SFilePathParts* m_pArchivePath;
    IVArchiveExportWindow& m_window;
    std::unique_ptr<CVAcquireWorkerSession> m_pAcquire;
    std::uint32_t m_uiLastAcquireState = 0;
    CVPWD m_password;

    std::unique_ptr<CVQZMArchive> m_pArchive;
    // The session the archive object works on; a new one after a pause is attached at the
    // next pause point outside a library call.
    CKezDbServerBase* m_pArchiveSession = nullptr;
    CUUID m_root;
    // Set while the library runs an Add or Save: a pause then keeps the session.
    std::atomic<bool> m_bInLibrary{false};
};
