#pragma once

// Restores the whole content of one or more archive files into a server. The window that
// owns the thread receives the library's progress as update messages (the distributor base)
// and the thread's own state changes as thread messages. The thread borrows a worker session
// of the server, gives it back while it stands paused and borrows a new one when it goes on.

#include "base/abstractdata/FilePathParts.h"
#include "base/archives/VThreadArchiveTransfer.h"
#include "base/platform/dbcommon/UUID.h"
#include "base/platform/kezdbi/VPWD.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CVAcquireWorkerSession;
class CVQZMArchive;
class IVExecuteSessionThread;

class CVThreadArchiveImport : public CVThreadArchiveTransfer
{
public:
    enum EMessageType : std::uint32_t
    {
        eMsgNoWorkerSession = 5, // SMessageError
        eMsgSevereError = 6,     // SMessageError
        eMsgLoadFailed = 7,      // SMessageError
        eMsgRestoreFailed = 8,   // SMessageError
    };
    enum EResult : std::uint32_t
    {
        eResultDone = 0,
        eResultStopped = 1,
        eResultErrors = 2,
    };
    enum EExitCode : DWORD
    {
        eExitWorkedThrough = 0, // also after a stop or an error
        eExitNoWorkerSession = 1,
        eExitArchiveWithoutSession = 2,
        eExitNoArchive = 3,
    };

    // "CVThreadArchiveImport::m_stcuiMessageThread": WPARAM the message as a
    // CDynamicCastEnabler* (owned by the receiving window), LPARAM 0.
    static const UINT m_stcuiMessageThread;

    // The mode bits an import of this window sets and clears, and the by-name bit.
    static constexpr std::uint32_t kModeSet = 0x10 | 0x40000 | 0x20 | 0x40 | 0x80 | 0x10000 | 0x2000;
    static constexpr std::uint32_t kModeCleared = 0x100 | 0x200 | 0x1 | 0x20000 | 0x400 | 0x800 | 0x1000 | 0x4000;
    static constexpr std::uint32_t kModeByName = 0x20000;
    static std::uint32_t ImportMode(std::uint32_t mode, bool byName);

    // The pointers are the window's and stay valid while the thread runs; the window posts
    // nothing through them. holder is what the session pool may ask to stop. password (null:
    // none) opens the protected archives of the list.
    CVThreadArchiveImport(IVQZMArchiveUpdateReceiverWin& window, IVExecuteSessionThread* holder,
                          const std::uint16_t* serverId, const CUUID* folderId,
                          const std::vector<SFilePathParts>* archivePaths, bool byName, bool overwrite,
                          const char* password = nullptr);
    ~CVThreadArchiveImport() override;

    DWORD DoProcessing() override;

    bool AcquireWorkerSession() override;
    void ReportWorkerSessionFailure(bool fatal) override;
    void PostFinished(bool errors);

    bool IsByName() const noexcept { return m_bByName; }
    bool IsOverwrite() const noexcept { return m_bOverwrite; }
    bool HoldsWorkerSession() const;

    // The reason an archive is not restored when its root cannot be the session's root.
    static std::wstring RootRefusedText(const std::string& root, const std::string& cause);

    // "Sorry,\nthe import from archive cannot be done!..." for an acquisition state; false
    // and an empty text for state 0.
    static bool GetAcquireWorkerSessionErrorString(std::uint32_t state, std::uint16_t serverId, std::wstring& text,
                                                   bool continued);

private:
    void ReturnWorkerSession();
    void ReturnSessionForPause() override { ReturnWorkerSession(); }
    // After a new session was borrowed while an archive is open: the archive works on it;
    // false when it cannot.
    bool MoveArchiveToSession();
    // False (and the reason kept) when the session cannot take the archive's root.
    bool SetRootOfSession();

    IVExecuteSessionThread* m_pHolder;
    const std::uint16_t* m_pServerId;
    const CUUID* m_pFolderId;
    const std::vector<SFilePathParts>* m_pArchivePaths;
    const bool m_bByName;
    const bool m_bOverwrite;

    std::unique_ptr<CVAcquireWorkerSession> m_pWorkerSession;
    std::uint32_t m_uiAcquireState = 0;
    std::unique_ptr<CVQZMArchive> m_pArchive;
    std::string m_strRoot;
    bool m_bRootSet = false;
    CUUID m_root; // the folder m_strRoot named when the restore began
    CVPWD m_password;
    std::wstring m_strRootError;
    // The archive could not take the session borrowed after a pause (reported).
    bool m_bSessionLost = false;
};
