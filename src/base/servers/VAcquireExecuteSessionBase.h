#pragma once

// A scoped borrow of one pooled session: finds the server, borrows a session from its pool,
// keeps why it could not, shows the caller's texts when it fails, and returns the session
// when it ends (also when its scope is left by an exception or an early return). It belongs
// to the thread that made it.

#include "base/platform/dbcommon/VDBConstants.h"

#include <cstdint>
#include <string>

class CKezDbServer;
class CKezDbServerBase;
class CVExecuteSessions;
class IVExecuteSessionThread;

class CVAcquireExecuteSessionBase
{
public:
    // Why the last failed acquire failed; written by failures only.
    static constexpr std::uint32_t eStateNone = 0;
    static constexpr std::uint32_t eStateServerGone = 1;
    static constexpr std::uint32_t eStateNoFreeSession = 2;
    static constexpr std::uint32_t eStateOutOfMemory = 3;
    static constexpr std::uint32_t eStateConnectFailed = 4;
    static constexpr std::uint32_t eStateLoginFailed = 5;
    static constexpr std::uint32_t eStateUnknown = 6;

    virtual ~CVAcquireExecuteSessionBase();
    CVAcquireExecuteSessionBase(const CVAcquireExecuteSessionBase&) = delete;
    CVAcquireExecuteSessionBase& operator=(const CVAcquireExecuteSessionBase&) = delete;

    // The connected server of the id, or null.
    virtual CKezDbServer* FindServer(std::uint16_t serverId) = 0;

    // False while a session is held (nothing but the error changes then). An empty text shows
    // no box. server, when given, gets the found server (null when none).
    bool Acquire(const std::wstring& module, std::uint16_t serverId, IVExecuteSessionThread* holder,
                 const std::wstring& serverGoneText, const std::wstring& noSessionText, bool clearState,
                 CKezDbServer** server);
    bool AcquireSilently(std::uint16_t serverId, const std::wstring& module, IVExecuteSessionThread* holder,
                         bool clearState, CKezDbServer** server);

    // Gives a held session back to its pool at once; nothing when none is held.
    void Release();

    CKezDbServerBase* GetSession() const noexcept { return m_pSession; }
    std::uint32_t GetState() const noexcept { return m_nState; }
    // The library's error of a failed connect or login.
    const CVDBConstants::DBERROR& GetError() const noexcept { return m_error; }
    CVExecuteSessions* GetPool() const noexcept { return m_pPool; }

protected:
    explicit CVAcquireExecuteSessionBase(CVExecuteSessions* pool) : m_pPool(pool) {}

private:
    CVExecuteSessions* const m_pPool;
    CKezDbServerBase* m_pSession = nullptr;
    std::uint32_t m_nState = eStateNone;
    CVDBConstants::DBERROR m_error;
};
