#pragma once

// A worker bound to the objects of one server. When the window starts a run it borrows a
// session from the application's work pool for the whole run and gives it back at the run's
// end; the pool, taking its sessions back from a server that goes, stops the run through
// this worker (IVExecuteSessionThread). Workers that use the login connection instead answer
// false to NeedsWorkerSession and borrow nothing.

#include "base/platform/dbcommon/VDBConstants.h"
#include "base/servers/VExecuteSessionThread.h"
#include "gui/actionlog/ActionLogParams.h"
#include "gui/actionlog/ActionLogWorkerBase.h"

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

class CKezDbServer;
class CKezDbServerBase;

class CActionLogWorkerBaseForOneSourceServer : public CActionLogWorkerBase, public IVExecuteSessionThread
{
public:
    // Error kinds of AcquireExecuteSession beyond the pool's own (1 to 4).
    static constexpr std::uint32_t eAcquireServerGone = 5;
    static constexpr std::uint32_t eAcquireInvalidServer = 6;

    CActionLogWorkerBaseForOneSourceServer(std::wstring workerName, std::wstring logSubFolder,
                                           std::wstring fileNamePart, std::uint16_t serverId,
                                           std::uint16_t clipboardFormat = kNoClipboardFormat);
    // Takes the server, never the session.
    CActionLogWorkerBaseForOneSourceServer(const CActionLogWorkerBaseForOneSourceServer& other);
    // Gives a session still held back to the pool.
    ~CActionLogWorkerBaseForOneSourceServer() override;

    virtual bool IsServerIndependent() const { return false; }
    // A session of the worker's server from the work pool, or null with the error kind and
    // the library's error.
    virtual CKezDbServerBase* AcquireExecuteSession(std::uint32_t& errorKind, CVDBConstants::DBERROR& error);
    // True at once without a session; otherwise the pool's answer, and session is null.
    virtual bool ReleaseExecuteSession(CKezDbServerBase*& session);

    // Borrows the run's session; false (after telling the user why) when there is none.
    bool BeginProcessing() override;
    void EndProcessing() override;
    bool NeedsWorkerSession() override { return true; }
    bool IsSameSource(const CActionLogWorkerBase* other) const override;
    std::uint16_t GetSourceServerId() const override { return m_usServerId; }
    void SetSourceServerId(std::uint16_t serverId) { m_usServerId = serverId; }

    bool CanStopThread() override { return true; }
    // Aborts the window's run: the server is going.
    void DoStopThread() override;
    void WaitForThreadEnd() override;

    // The run's session; null outside a run.
    CKezDbServerBase* GetWorkerSession() const { return m_pSession.load(); }

    // The message for an acquire failure of that kind.
    static std::wstring GetAcquireErrorText(std::uint32_t errorKind, std::uint16_t serverId,
                                            const CVDBConstants::DBERROR& error);
    // "Sorry,\nthe server '<name>' is not available anymore!", or the server-handle form.
    static std::wstring GetServerGoneText(std::uint16_t serverId);
    // Whether the server is logged in.
    static bool IsServerConnected(std::uint16_t serverId);
    // The log folder part "<server>\<worker>\<user>" and file-name part
    // "<server>_<worker>_<user>", server and user in their file-name forms; none when the
    // server is not logged in.
    static std::optional<std::pair<std::wstring, std::wstring>> GetServerLogNames(const std::wstring& workerName,
                                                                                  std::uint16_t serverId);
    // GetServerLogNames, or "unknown server\<worker>\unknown user" and
    // "unknown server_<worker>_unknown user" when the server is not logged in.
    static std::pair<std::wstring, std::wstring> GetLogNames(const std::wstring& workerName, std::uint16_t serverId);
    // The logged-in server; null for none.
    static CKezDbServer* FindServer(std::uint16_t serverId);
    // The parameters of a window over one server's objects: created hidden, reusable, takes
    // drops, skips duplicates, writes no log file. Its title is titlePrefix, the server's
    // display name and "')".
    static SActionLogParams MakeServerWindowParams(std::wstring progressCaption, const std::wstring& titlePrefix,
                                                   std::wstring actionButtonText, std::uint32_t iconId,
                                                   std::uint16_t serverId);

    static constexpr const wchar_t* kAbortReasonServerGone = L"Aborted, because server is not available anymore!";

private:
    std::uint16_t m_usServerId;
    std::atomic<CKezDbServerBase*> m_pSession{nullptr};
};
