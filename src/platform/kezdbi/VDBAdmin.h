#pragma once

#include <cstdint>
#include <string>
#include <vector>

class CKezDbI;

// Administration of the server of a session. The online sessions are open to every session;
// the other calls need an administrator (group 1), which the server checks itself. Failures
// leave their reason in the session's last error.
class CVDBAdmin
{
public:
    // One online session of the server, of this or of any other process.
    struct ONLINEUSER
    {
        int sessionId = 0;
        int userId = 0; // 16 bits used; 0 while the session is not logged in
        std::uint32_t openFiles = 0;
        std::uint32_t lockedFiles = 0;
        std::int64_t loginTime = 0;    // server time, seconds since 1970; 0 before the login
        std::int64_t lastActivity = 0; // server time, seconds since 1970
        std::string hostAddress;       // the client machine's address
        std::string application;       // as the session announced it with SetAppInfo
        std::uint32_t priority = 0;
        std::uint32_t access = 0;
        std::uint32_t notifications = 0; // the session's notification mask
    };

    explicit CVDBAdmin(const CKezDbI* session) : m_session(session) {}
    virtual ~CVDBAdmin() = default;

    // The session this object was built on.
    virtual const CKezDbI* GetConnection() const;

    // The server's start and current time (seconds since 1970) and its online sessions; any of
    // the three may be null. users is emptied first, also on failure.
    bool GetOnlineUser(std::int64_t* startTime, std::int64_t* currentTime, std::vector<ONLINEUSER>* users) const;
    bool GetOnlineUser(std::vector<ONLINEUSER>* users) const;

    // Ends another session; a session of this process is lost at once, one of another process
    // at its next heartbeat.
    bool DisconnectSession(int sessionId);

private:
    const CKezDbI* m_session;
};
