/*
 * Answers the calls that read an engine's figures and state or set its disk limit, each with a
 * single reply. Every handler hands Unary a lambda that takes the engine, the session id and an
 * error, calls the engine method of the handler's own name, copies what it delivered into the
 * protobuf reply and returns whether the call succeeded. The handlers keep no state between calls.
 * The lambdas capture the request and reply by reference, so they are valid only while their
 * handler runs.
 */
#include "base/platform/kezrpc/EngineService.h"

#include <string>

namespace kez::rpc {

using engine::IServerEngine;
using engine::SessionId;

// The record is copied field by field, so a new figure in MonitoringRecord reaches clients only
// with a field in MonitoringReply and a line here; a forgotten one still compiles and stays unset.
grpc::Status EngineService::GetMonitoringData(grpc::ServerContext* context, const SessionRequest* request,
                                              MonitoringReply* reply)
{
    return Unary(*context, *request, *reply, [&](IServerEngine& engine, SessionId session, DBERROR& error) {
        engine::MonitoringRecord data;
        // A failure returns before any figure is copied, so a failed call never carries part of a
        // record.
        if (!engine.GetMonitoringData(session, data, error))
            return false;
        reply->set_restart_recommended(data.restartRecommended);
        reply->set_restart_necessary(data.restartNecessary);
        reply->set_active_sessions(data.activeSessions);
        reply->set_deadlocks(data.deadlocks);
        reply->set_file_opens(data.fileOpens);
        reply->set_files(data.files);
        reply->set_files_in_memory(data.filesInMemory);
        reply->set_disk_free_gross_mb(data.diskFreeGrossMb);
        reply->set_disk_total_mb(data.diskTotalMb);
        reply->set_disk_free_mb(data.diskFreeMb);
        reply->set_disk_limit_mb(data.diskLimitMb);
        reply->set_memory_used_percent(data.memoryUsedPercent);
        reply->set_memory_total_mb(data.memoryTotalMb);
        reply->set_memory_free_mb(data.memoryFreeMb);
        reply->set_calls(data.calls);
        reply->set_database_bytes(data.databaseBytes);
        reply->set_wal_bytes(data.walBytes);
        reply->set_resident_bytes(data.residentBytes);
        reply->set_start_time(data.startTime);
        reply->set_uptime_seconds(data.uptimeSeconds);
        reply->set_logins_since_start(data.loginsSinceStart);
        reply->set_files_opened_since_start(data.filesOpenedSinceStart);
        reply->set_locked_files(data.lockedFiles);
        reply->set_used_file_handles(data.usedFileHandles);
        return true;
    });
}

// Nothing is copied back: the engine's own answer is the lambda's result. The value is passed on
// as it came, with no range check here.
grpc::Status EngineService::SetDiskLimit(grpc::ServerContext* context, const Int64Request* request, ResultReply* reply)
{
    return Unary(*context, *request, *reply, [&](IServerEngine& engine, SessionId session, DBERROR& error) {
        return engine.SetDiskLimit(session, request->value(), error);
    });
}

// Roles and link state go out as the engine reports them, with no mapping in between, so a change
// of their values in the engine shows up directly at the clients.
grpc::Status EngineService::GetClusterState(grpc::ServerContext* context, const SessionRequest* request,
                                            ClusterStateReply* reply)
{
    return Unary(*context, *request, *reply, [&](IServerEngine& engine, SessionId session, DBERROR& error) {
        engine::ClusterRecord state;
        if (!engine.GetClusterState(session, state, error))
            return false;
        reply->set_first_role(state.firstRole);
        reply->set_second_role(state.secondRole);
        reply->set_link_state(state.linkState);
        reply->set_partner_server(state.partnerServer);
        reply->set_partner_host(state.partnerHost);
        reply->set_partner_port(state.partnerPort);
        reply->set_connected(state.connected);
        reply->set_switchback_wait_start(state.switchbackWaitStart);
        reply->set_open_transactions(state.openTransactions);
        return true;
    });
}

// The request's number goes to the engine unchanged and selects nothing here; the three totals are
// set together or not at all.
grpc::Status EngineService::GetObjectTotals(grpc::ServerContext* context, const Int32Request* request,
                                            ObjectTotalsReply* reply)
{
    return Unary(*context, *request, *reply, [&](IServerEngine& engine, SessionId session, DBERROR& error) {
        engine::ObjectTotalsRecord totals;
        if (!engine.GetObjectTotals(session, request->value(), totals, error))
            return false;
        reply->set_count(totals.count);
        reply->set_in_memory(totals.inMemory);
        reply->set_bytes(totals.bytes);
        return true;
    });
}

grpc::Status EngineService::GetServerChecksum(grpc::ServerContext* context, const Int32Request* request,
                                              ChecksumReply* reply)
{
    return Unary(*context, *request, *reply, [&](IServerEngine& engine, SessionId session, DBERROR& error) {
        CCRC64 checksum;
        if (!engine.GetServerChecksum(session, request->value(), checksum, error))
            return false;
        // mutable_checksum creates the submessage, so its presence in the reply also tells that
        // the engine delivered a checksum.
        reply->mutable_checksum()->set_value(checksum.ToUInt64());
        return true;
    });
}

grpc::Status EngineService::GetCallCounters(grpc::ServerContext* context, const CallCountersRequest* request,
                                            CallCountersReply* reply)
{
    return Unary(*context, *request, *reply, [&](IServerEngine& engine, SessionId session, DBERROR& error) {
        std::vector<engine::CallCounterRecord> counters;
        if (!engine.GetCallCounters(session, request->target(), counters, error))
            return false;
        // The counters keep the engine's order. An empty list is a success with no counters, not
        // an error. The reply owns each entry that add_counters returns.
        for (const engine::CallCounterRecord& record : counters) {
            CallCounter* counter = reply->add_counters();
            counter->set_id(record.id);
            counter->set_total_calls(record.totalCalls);
            counter->set_total_returns(record.totalReturns);
            counter->set_session_calls(record.sessionCalls);
            counter->set_session_returns(record.sessionReturns);
        }
        return true;
    });
}

grpc::Status EngineService::NextDuplicateChecksum(grpc::ServerContext* context,
                                                  const NextDuplicateChecksumRequest* request,
                                                  NextDuplicateChecksumReply* reply)
{
    return Unary(*context, *request, *reply, [&](IServerEngine& engine, SessionId session, DBERROR& error) {
        // The checksum goes both ways: it enters the engine with the client's value and comes back
        // with what the engine left in it. A request without the submessage starts from the
        // field's default value.
        CCRC64 checksum(request->checksum().value());
        bool found = false;
        if (!engine.NextDuplicateChecksum(session, request->type(), checksum, found, error))
            return false;
        reply->set_found(found);
        // Finding none is a success too: the call returns true with found unset and no checksum,
        // so a client has to look at found before it reads the checksum.
        if (found)
            reply->mutable_checksum()->set_value(checksum.ToUInt64());
        return true;
    });
}

} // namespace kez::rpc
