#include "platform/kezdbi/VDBAdmin.h"

#include "platform/kezdbi/EngineCall.h"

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
