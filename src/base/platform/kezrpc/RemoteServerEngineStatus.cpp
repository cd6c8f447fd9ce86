/*
 * Fetches status and statistics from the remote server: monitoring figures, cluster state, object
 * totals, checksums and call counters, and sets the disk limit. Each method fills a protobuf
 * request, passes it with the session and a stub method to Call, and copies the reply into the
 * caller's output once Call has answered true. Records and lists to be filled are emptied before
 * the call, so a failed one leaves no stale figures behind, just false and the error. The cluster
 * state gets more work: its numbers are range-checked before they are narrowed, and this object's
 * own knowledge of its peers may replace the server's answer.
 */
#include "base/platform/kezrpc/RemoteServerEngine.h"

#include "base/platform/engineapi/EngineError.h"

#include <limits>
#include <string>

namespace kez::rpc {

namespace {

// A role or link state beyond the 16 bits the records keep breaks the protocol.
bool FitsInt16(std::int32_t value)
{
    // Both limits belong to the range: 32767 passes and 32768 does not. Without this test a cast
    // to 16 bits would drop the high bits, so that 65536 would turn into a believable 0.
    return value >= std::numeric_limits<std::int16_t>::min() && value <= std::numeric_limits<std::int16_t>::max();
}

} // namespace

// The reply is copied field by field only after Call succeeded, so on false the caller holds a
// default record and never a half-filled one.
bool RemoteServerEngine::GetMonitoringData(SessionId session, engine::MonitoringRecord& data, DBERROR& error)
{
    data = engine::MonitoringRecord{};
    SessionRequest request;
    MonitoringReply reply;
    if (!Call(&Engine::Stub::GetMonitoringData, session, request, reply, error))
        return false;
    data.restartRecommended = reply.restart_recommended();
    data.restartNecessary = reply.restart_necessary();
    data.activeSessions = reply.active_sessions();
    data.deadlocks = reply.deadlocks();
    data.fileOpens = reply.file_opens();
    data.files = reply.files();
    data.filesInMemory = reply.files_in_memory();
    data.diskFreeGrossMb = reply.disk_free_gross_mb();
    data.diskTotalMb = reply.disk_total_mb();
    data.diskFreeMb = reply.disk_free_mb();
    data.diskLimitMb = reply.disk_limit_mb();
    data.memoryUsedPercent = reply.memory_used_percent();
    data.memoryTotalMb = reply.memory_total_mb();
    data.memoryFreeMb = reply.memory_free_mb();
    data.calls = reply.calls();
    data.databaseBytes = reply.database_bytes();
    data.walBytes = reply.wal_bytes();
    data.residentBytes = reply.resident_bytes();
    data.startTime = reply.start_time();
    data.uptimeSeconds = reply.uptime_seconds();
    data.loginsSinceStart = reply.logins_since_start();
    data.filesOpenedSinceStart = reply.files_opened_since_start();
    data.lockedFiles = reply.locked_files();
    data.usedFileHandles = reply.used_file_handles();
    return true;
}

// The limit is passed on unchecked, zero and negative values included; what becomes of it is
// decided by the server and reported through Call.
bool RemoteServerEngine::SetDiskLimit(SessionId session, std::int64_t megabytes, DBERROR& error)
{
    Int64Request request;
    request.set_value(megabytes);
    ResultReply reply;
    return Call(&Engine::Stub::SetDiskLimit, session, request, reply, error);
}

// Has three outcomes: false with a default record if the call fails or a number is out of range,
// the server's own answer, or that answer with the partner filled in from m_peers or m_home.
bool RemoteServerEngine::GetClusterState(SessionId session, engine::ClusterRecord& state, DBERROR& error)
{
    state = engine::ClusterRecord{};
    SessionRequest request;
    ClusterStateReply reply;
    if (!Call(&Engine::Stub::GetClusterState, session, request, reply, error))
        return false;
    // All four numbers are tested before the first one is copied, so a refused reply leaves the
    // record at its defaults. A port of 65535 passes; 65536 is refused, as the cast below would
    // make it 0.
    if (!FitsInt16(reply.first_role()) || !FitsInt16(reply.second_role()) || !FitsInt16(reply.link_state()) ||
        reply.partner_port() > std::numeric_limits<std::uint16_t>::max())
        return engine::EngineError::Fail(error, engine::EngineError::errInvalidArgument,
                                         "the server answered a cluster state out of range");
    state.firstRole = static_cast<std::int16_t>(reply.first_role());
    state.secondRole = static_cast<std::int16_t>(reply.second_role());
    state.linkState = static_cast<std::int16_t>(reply.link_state());
    state.partnerServer = reply.partner_server();
    state.partnerHost = reply.partner_host();
    state.partnerPort = static_cast<std::uint16_t>(reply.partner_port());
    state.connected = reply.connected();
    state.switchbackWaitStart = reply.switchback_wait_start();
    state.openTransactions = reply.open_transactions();
    // The engine under serve keeps its data alone; the cluster is that of the serves over the
    // one database: the main server's partner its first other serve, the replication server's
    // the naming service's own.
    const bool main = m_type == CVDBConstants::eServerTypeMain && !m_peers.empty();
    // An empty host means that no home is known, just as an empty m_peers does for the main
    // server. Since m_type has one value, main and replication cannot both hold, and the choices
    // below need to test main alone.
    const bool replication = m_type == CVDBConstants::eServerTypeReplication && !m_home.first.empty();
    // The replacement applies only where the server calls itself localhost and names no partner
    // host; an answer that already describes a cluster is kept.
    if ((main || replication) && state.firstRole == engine::ClusterRecord::kRoleLocalhost &&
        state.partnerHost.empty()) {
        // front() needs a non-empty list, which main includes in its condition.
        const auto& [host, port] = main ? m_peers.front() : m_home;
        // The first role is that of this server and the second that of its partner, so the two are
        // mirrored between the main and the replication case.
        state.firstRole = main ? engine::ClusterRecord::kRoleMain : engine::ClusterRecord::kRoleReplication;
        state.secondRole = main ? engine::ClusterRecord::kRoleReplication : engine::ClusterRecord::kRoleMain;
        // The partner is not contacted here: the link state and the connected flag follow from the
        // addresses this object holds.
        state.linkState = engine::ClusterRecord::kLinkConnected;
        // The pair gives just a host and a port, so the name comes from m_name.
        state.partnerServer = m_name;
        state.partnerHost = host;
        state.partnerPort = port;
        // The wait start and the open transactions are not replaced; they stay as the server
        // answered them.
        state.connected = true;
    }
    return true;
}

// The type number goes to the server unexamined. On false the totals are those of a default
// record.
bool RemoteServerEngine::GetObjectTotals(SessionId session, int type, engine::ObjectTotalsRecord& totals,
                                         DBERROR& error)
{
    totals = engine::ObjectTotalsRecord{};
    Int32Request request;
    request.set_value(type);
    ObjectTotalsReply reply;
    if (!Call(&Engine::Stub::GetObjectTotals, session, request, reply, error))
        return false;
    totals.count = reply.count();
    totals.inMemory = reply.in_memory();
    totals.bytes = reply.bytes();
    return true;
}

// The parameter already takes the name request, so the protobuf message is the one named call. The
// checksum is cleared first and stays so if the call fails.
bool RemoteServerEngine::GetServerChecksum(SessionId session, int request, CCRC64& checksum, DBERROR& error)
{
    checksum.clear();
    Int32Request call;
    call.set_value(request);
    ChecksumReply reply;
    if (!Call(&Engine::Stub::GetServerChecksum, session, call, reply, error))
        return false;
    checksum = CCRC64(reply.checksum().value());
    return true;
}

// Two sessions are involved: the call is made under session, while target travels as a field of
// the request.
bool RemoteServerEngine::GetCallCounters(SessionId session, SessionId target,
                                         std::vector<engine::CallCounterRecord>& counters, DBERROR& error)
{
    counters.clear();
    CallCountersRequest request;
    request.set_target(target);
    CallCountersReply reply;
    if (!Call(&Engine::Stub::GetCallCounters, session, request, reply, error))
        return false;
    // Sized by the counters that actually arrived, whose order is kept.
    counters.reserve(static_cast<std::size_t>(reply.counters_size()));
    for (const CallCounter& counter : reply.counters())
        counters.push_back(engine::CallCounterRecord{counter.id(), counter.total_calls(), counter.total_returns(),
                                                     counter.session_calls(), counter.session_returns()});
    return true;
}

// The checksum goes both ways: its value is sent with the request and is overwritten only if the
// server found another. After a failure or with found false it still holds what the caller passed,
// so found must be looked at before it is used.
bool RemoteServerEngine::NextDuplicateChecksum(SessionId session, int type, CCRC64& checksum, bool& found,
                                               DBERROR& error)
{
    found = false;
    NextDuplicateChecksumRequest request;
    request.set_type(type);
    request.mutable_checksum()->set_value(checksum.ToUInt64());
    NextDuplicateChecksumReply reply;
    if (!Call(&Engine::Stub::NextDuplicateChecksum, session, request, reply, error))
        return false;
    found = reply.found();
    if (found)
        checksum = CCRC64(reply.checksum().value());
    return true;
}

} // namespace kez::rpc
