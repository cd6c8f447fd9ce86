#include "base/platform/kezdbi/VDBAdmin.h"

#include "base/platform/engineapi/EngineError.h"
#include "base/platform/kezdbi/EngineCall.h"

#include <openssl/crypto.h>

#include <cstring>

using kez::engine::EngineError;
using kez::engine::IServerEngine;
using kez::engine::SessionId;
using kez::engine::SessionRecord;
using DBERROR = CVDBConstants::DBERROR;

const CKezDbI* CVDBAdmin::GetConnection() const
{
    return m_session;
}

bool CVDBAdmin::GetOnlineUser(std::int64_t* startTime, std::int64_t* currentTime, std::vector<ONLINEUSER>* users) const
{
    if (users != nullptr)
        users->clear();
    std::int64_t start = 0;
    std::int64_t now = 0;
    std::vector<SessionRecord> sessions;
    if (!CEngineCall::Run(m_session, [&](IServerEngine& e, SessionId s, DBERROR& err) {
            return e.GetServerTimes(s, start, now, err) && (users == nullptr || e.ListSessions(s, sessions, err));
        }))
        return false;
    if (startTime != nullptr)
        *startTime = start;
    if (currentTime != nullptr)
        *currentTime = now;
    if (users == nullptr)
        return true;
    users->reserve(sessions.size());
    for (const SessionRecord& session : sessions) {
        ONLINEUSER user;
        user.sessionId = session.id;
        user.userId = session.userId & 0xFFFF;
        user.openFiles = session.openFiles;
        user.lockedFiles = session.lockedFiles;
        user.loginTime = session.loginTime;
        user.lastActivity = session.lastActivity;
        user.hostAddress = session.address;
        user.application = session.appName;
        user.priority = session.priority;
        user.access = session.access;
        user.notifications = session.notificationMask;
        users->push_back(std::move(user));
    }
    return true;
}

bool CVDBAdmin::GetOnlineUser(std::vector<ONLINEUSER>* users) const
{
    return GetOnlineUser(nullptr, nullptr, users);
}

bool CVDBAdmin::DisconnectSession(int sessionId)
{
    return CEngineCall::Run(
        m_session, [&](IServerEngine& e, SessionId s, DBERROR& err) { return e.DisconnectSession(s, sessionId, err); });
}

int CVDBAdmin::GetSessionLimit() const
{
    int limit = kSessionLimitNotAvailable;
    if (!CEngineCall::Run(
            m_session, [&](IServerEngine& e, SessionId s, DBERROR& err) { return e.GetSessionLimit(s, limit, err); }))
        return kSessionLimitNotAvailable;
    return limit;
}

int CVDBAdmin::GetDefaultSessionLimit() const
{
    return kSessionLimitNotAvailable;
}

bool CVDBAdmin::SetSessionLimit(int limit)
{
    return CEngineCall::Run(
        m_session, [&](IServerEngine& e, SessionId s, DBERROR& err) { return e.SetSessionLimit(s, limit, err); });
}

bool CVDBAdmin::Shutdown(bool orderly, bool flag)
{
    return CEngineCall::Run(m_session, [](IServerEngine& e, SessionId s, DBERROR& err) { return e.Shutdown(s, err); });
}

bool CVDBAdmin::EmergencyShutdown()
{
    if (m_session != nullptr)
        m_session->SetLastError(DBERROR(EngineError::errInvalidArgument, {},
                                        "invalid argument to function: only a replication server has an emergency "
                                        "shutdown"));
    return false;
}

bool CVDBAdmin::GetSpecialInfo(std::uint16_t request, std::uint16_t parameter, char** answer) const
{
    if (answer == nullptr) {
        if (m_session != nullptr)
            m_session->SetLastError(
                DBERROR(EngineError::errInvalidArgument, {}, "invalid argument to function: no answer pointer"));
        return false;
    }
    *answer = nullptr;
    std::string secret;
    const bool done = CEngineCall::Run(m_session, [&](IServerEngine& e, SessionId s, DBERROR& err) {
        switch (request) {
        case eSpecialInfoUserPassword:
            return e.ReadUserPassword(s, SpecialInfoUserId(parameter), secret, err);
        case eSpecialInfoDataStorePassword:
            return e.ReadDataStorePassword(s, secret, err);
        default:
            return EngineError::Fail(err, EngineError::errInvalidArgument,
                                     "invalid argument to function: unknown request " + std::to_string(request));
        }
    });
    if (done) {
        *answer = new char[secret.size() + 1];
        std::memcpy(*answer, secret.c_str(), secret.size() + 1);
    }
    if (!secret.empty())
        OPENSSL_cleanse(secret.data(), secret.size());
    return done;
}

void CVDBAdmin::FreeSpecialInfo(char* answer) noexcept
{
    if (answer == nullptr)
        return;
    OPENSSL_cleanse(answer, std::strlen(answer));
    delete[] answer;
}

int CVDBAdmin::GetSessionTransactionCount(int sessionId, bool* failed) const
{
    if (failed != nullptr)
        *failed = false;
    std::vector<SessionRecord> sessions;
    const bool listed = CEngineCall::Run(
        m_session, [&](IServerEngine& e, SessionId s, DBERROR& err) { return e.ListSessions(s, sessions, err); });
    if (listed) {
        for (const SessionRecord& session : sessions) {
            if (session.id == sessionId)
                return 0;
        }
        m_session->SetLastError(
            DBERROR(EngineError::errInvalidArgument, {}, "there is no session " + std::to_string(sessionId)));
    }
    if (failed != nullptr)
        *failed = true;
    return -1;
}

int CVDBAdmin::GetServerState(bool& clusterMain, bool& recovering) const
{
    clusterMain = false;
    recovering = false;
    std::int64_t start = 0;
    std::int64_t now = 0;
    if (!CEngineCall::Run(m_session, [&](IServerEngine& e, SessionId s, DBERROR& err) {
            return e.GetServerTimes(s, start, now, err);
        }))
        return -1;
    return 0;
}
