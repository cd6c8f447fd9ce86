#include "base/platform/kezdbi/VDBAdmin.h"

#include "base/platform/engineapi/EngineError.h"
#include "base/platform/kezdbi/EngineCall.h"

#include <openssl/crypto.h>

#include <algorithm>
#include <cstring>
#include <limits>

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
    return CEngineCall::Run(m_session,
                            [](IServerEngine& e, SessionId s, DBERROR& err) { return e.EmergencyShutdown(s, err); });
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
    kez::engine::ClusterRecord state;
    if (!CEngineCall::Run(
            m_session, [&](IServerEngine& e, SessionId s, DBERROR& err) { return e.GetClusterState(s, state, err); }))
        return -1;
    clusterMain = state.firstRole == kez::engine::ClusterRecord::kRoleMain;
    recovering = !state.partnerHost.empty() && state.linkState == kez::engine::ClusterRecord::kLinkRecovering;
    return state.openTransactions;
}

bool CVDBAdmin::IsClusterConnected() const
{
    kez::engine::ClusterRecord state;
    return CEngineCall::Run(m_session, [&](IServerEngine& e, SessionId s,
                                           DBERROR& err) { return e.GetClusterState(s, state, err); }) &&
           state.connected;
}

int CVDBAdmin::GetClusterWaitingForSwitchbackStartTime() const
{
    kez::engine::ClusterRecord state;
    if (!CEngineCall::Run(
            m_session, [&](IServerEngine& e, SessionId s, DBERROR& err) { return e.GetClusterState(s, state, err); }))
        return 0;
    return static_cast<int>(std::clamp<std::int64_t>(state.switchbackWaitStart, 0, std::numeric_limits<int>::max()));
}

namespace {

std::int32_t Saturated(std::int64_t value)
{
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, std::numeric_limits<std::int32_t>::min(),
                                                              std::numeric_limits<std::int32_t>::max()));
}

} // namespace

bool CVDBAdmin::GetMonitoringDataEx(MONITORING_DATA_EX* data) const
{
    if (data == nullptr) {
        if (m_session != nullptr)
            m_session->SetLastError(
                DBERROR(EngineError::errInvalidArgument, {}, "invalid argument to function: no monitoring record"));
        return false;
    }
    kez::engine::MonitoringRecord record;
    if (!CEngineCall::Run(m_session, [&](IServerEngine& e, SessionId s, DBERROR& err) {
            return e.GetMonitoringData(s, record, err);
        }))
        return false;
    MONITORING_DATA_EX out{};
    out.RestartRecommended = record.restartRecommended ? 1 : 0;
    out.RestartNecessary = record.restartNecessary ? 1 : 0;
    out.ActiveSessions = Saturated(record.activeSessions);
    out.Deadlocks = Saturated(record.deadlocks);
    out.FileOpens = Saturated(record.fileOpens);
    out.Files = Saturated(record.files);
    out.FilesInMemory = Saturated(record.filesInMemory);
    out.DiskFreeGrossMB = Saturated(record.diskFreeGrossMb);
    out.DiskTotalMB = Saturated(record.diskTotalMb);
    out.DiskFreeMB = Saturated(record.diskFreeMb);
    out.DiskLimitMB = Saturated(record.diskLimitMb);
    out.MemoryUsedPercent = Saturated(record.memoryUsedPercent);
    out.MemoryTotalMB = Saturated(record.memoryTotalMb);
    out.MemoryFreeMB = Saturated(record.memoryFreeMb);
    out.Calls = record.calls;
    *data = out;
    return true;
}

bool CVDBAdmin::GetMonitoringData(MONITORING_DATA& data, int session) const
{
    std::vector<kez::engine::CallCounterRecord> counters;
    kez::engine::MonitoringRecord record;
    // The counters first: they are what only an administrator may read.
    if (!CEngineCall::Run(m_session, [&](IServerEngine& e, SessionId s, DBERROR& err) {
            return e.GetCallCounters(s, session, counters, err) && e.GetMonitoringData(s, record, err);
        }))
        return false;
    const auto counter = [](std::uint64_t value) {
        return static_cast<std::uint32_t>(std::min<std::uint64_t>(value, std::numeric_limits<std::uint32_t>::max()));
    };
    MONITORING_DATA out{};
    out.Logins = Saturated(record.loginsSinceStart);
    out.ActiveSessions = Saturated(record.activeSessions);
    out.UsedFileHandles = Saturated(record.usedFileHandles);
    out.LockedFiles = Saturated(record.lockedFiles);
    out.FilesOpened = Saturated(record.filesOpenedSinceStart);
    out.CurrentlyOpenedFiles = Saturated(record.fileOpens);
    out.Functions.reserve(counters.size());
    for (const kez::engine::CallCounterRecord& c : counters)
        out.Functions.push_back(FUNCTION_COUNTER{c.id, counter(c.totalCalls), counter(c.sessionCalls),
                                                 counter(c.totalReturns), counter(c.sessionReturns)});
    data = std::move(out);
    return true;
}

int CVDBAdmin::GetNextDuplicate(int type, CCRC64& checksum) const
{
    CCRC64 next = checksum;
    bool found = false;
    if (!CEngineCall::Run(m_session, [&](IServerEngine& e, SessionId s, DBERROR& err) {
            return e.NextDuplicateChecksum(s, type, next, found, err);
        }))
        return -1;
    if (!found)
        return 0;
    checksum = next;
    return 1;
}

int CVDBAdmin::GetTotalFiles(int type, int* inMemory) const
{
    if (inMemory != nullptr)
        *inMemory = 0;
    kez::engine::ObjectTotalsRecord totals;
    if (!CEngineCall::Run(m_session, [&](IServerEngine& e, SessionId s, DBERROR& err) {
            return e.GetObjectTotals(s, type, totals, err);
        }))
        return -1;
    if (inMemory != nullptr)
        *inMemory = static_cast<int>(std::clamp<std::int64_t>(totals.inMemory, 0, std::numeric_limits<int>::max()));
    return static_cast<int>(std::clamp<std::int64_t>(totals.count, 0, std::numeric_limits<int>::max()));
}

std::uint32_t CVDBAdmin::GetTotalFileSize(int type) const
{
    kez::engine::ObjectTotalsRecord totals;
    if (!CEngineCall::Run(m_session, [&](IServerEngine& e, SessionId s, DBERROR& err) {
            return e.GetObjectTotals(s, type, totals, err);
        }))
        return kTotalFileSizeFailed;
    const std::uint64_t kib = totals.bytes / 1024 + (totals.bytes % 1024 != 0 ? 1 : 0);
    return static_cast<std::uint32_t>(std::min<std::uint64_t>(kib, kTotalFileSizeFailed - 1));
}

CCRC64 CVDBAdmin::GetServerChecksum(int request) const
{
    if (m_session == nullptr)
        return {};
    m_session->SetLastError(DBERROR());
    CCRC64 checksum;
    if (CEngineCall::Run(m_session, [&](IServerEngine& e, SessionId s, DBERROR& err) {
            return e.GetServerChecksum(s, request, checksum, err);
        }))
        return checksum;
    // The caller tells a failure by the detail alone.
    DBERROR failure = m_session->GetLastErrorDetail();
    if (failure.GetDetail().IsZero()) {
        failure.SetDetail(EngineError::ServerChecksumFailed());
        m_session->SetLastError(failure);
    }
    return {};
}
