/*
 * Reads one server's monitoring block and cluster values into a record and rates them. Fill runs
 * the whole reading: MakeHead identifies the server, a session is borrowed, and ReadSample calls
 * ReadMonitoringValues on a fresh copy of the head. Rating is a separate step:
 * CalculateMonitorState gives one overall number and stores it in the record, while the Evaluate
 * functions rate disk, memory and health singly without changing it. GetState is meaningful only
 * after CalculateMonitorState has run on that record.
 */
#include "base/monitor/MonitorServerCheckInfo.h"

#include "base/options/KezDbManagerOptions.h"
#include "base/options/OptionsMonitorWarnings.h"
#include "base/servers/KezDbServer.h"
#include "base/servers/KezDbServers.h"
#include "base/servers/VAcquireExecuteSession.h"
#include "base/utilities/KezDebug.h"

#include <cwctype>
#include <utility>

SServerMonitorData::SServerMonitorData(std::uint16_t serverId, std::wstring displayName, std::uint32_t serverType,
                                       std::wstring hostName, bool administrator)
    : nServerId(serverId), strDisplayName(std::move(displayName)), eServerType(serverType),
      strHostName(std::move(hostName)), bAdministrator(administrator)
{
}

// Going through the constructor leaves the sample, the cluster values and the overall state at
// their defaults, so nothing of an earlier reading is carried over.
SServerMonitorData SServerMonitorData::HeadOf(const SServerMonitorData& other)
{
    return {other.nServerId, other.strDisplayName, other.eServerType, other.strHostName, other.bAdministrator};
}

// The offset is not checked: it must lie inside the 72-byte block.
std::uint8_t SServerMonitorData::Byte(std::size_t offset) const
{
    std::uint8_t value = 0;
    std::memcpy(&value, reinterpret_cast<const unsigned char*>(&monitoringData) + offset, sizeof value);
    return value;
}

// Copying the bytes avoids reading the block through a pointer of another type; offset + 4 must
// not exceed the block's 72 bytes.
std::int32_t SServerMonitorData::Int(std::size_t offset) const
{
    std::int32_t value = 0;
    std::memcpy(&value, reinterpret_cast<const unsigned char*>(&monitoringData) + offset, sizeof value);
    return value;
}

std::int32_t SServerMonitorData::GetState() const
{
    if (nOverallState == kStateNotEvaluated)
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"Monitor state read before it was evaluated", true);
    return nOverallState;
}

std::int32_t CalculateMonitorState(SServerMonitorData& data)
{
    return CalculateMonitorState(data, kez::monitor::SThresholds::Current());
}

std::int32_t CalculateMonitorState(SServerMonitorData& data, const kez::monitor::SThresholds& t)
{
    using kez::monitor::PercentOf;
    // Each exit below goes through this, so the stored state and the returned one cannot differ.
    const auto result = [&data](std::int32_t state) {
        data.nOverallState = state;
        return state;
    };
    // Must come first: the sample of such a record is zero, and with the default thresholds zero
    // disk and memory figures cross nothing, so the server could rate as 0.
    if (data.bNotAnswering)
        return result(2);
    // Emergency thresholds count only where the warning threshold is crossed as well.
    bool warning = false;
    const double total = data.GetDiskTotalMB();
    const double free = data.GetDiskFreeMB();
    const double limit = data.GetDiskLimitMB();
    // With 200000 MB in total and the defaults, the warning starts below 20000 and the emergency
    // below 10000: 15000 free sets the warning, 9000 returns 2, and exactly 20000 crosses nothing.
    if (PercentOf(t.diskFreeWarning, total) > free) {
        if (PercentOf(t.diskFreeEmergency, total) > free)
            return result(2);
        warning = true;
    }
    // Here the percentages are of the server's limit and may exceed 100: for a limit of 10000 the
    // defaults give 15000 and 12500, so 13000 free is a warning. A limit of 0 makes both bounds 0,
    // which free space of 0 or more does not cross.
    if (PercentOf(t.diskNearLimitWarning, limit) > free) {
        if (PercentOf(t.diskNearLimitEmergency, limit) > free)
            return result(2);
        warning = true;
    }
    // Unlike the disk tests, reaching the threshold is enough: by default 90 warns and 95 is an
    // emergency.
    const std::int32_t used = data.GetMemoryUsedPercent();
    if (used >= static_cast<std::int32_t>(t.memoryUsedWarning)) {
        if (used >= static_cast<std::int32_t>(t.memoryUsedEmergency))
            return result(2);
        warning = true;
    }
    if (data.IsRestartNecessary())
        return result(2);
    // Warnings are answered only here, after the last emergency test, so that an earlier warning
    // cannot hide a later emergency.
    if (data.IsRestartRecommended() || data.nOpenTransactions != 0 || data.tSwitchbackWaitStart != 0 || warning)
        return result(1);
    return result(0);
}

std::uint64_t SServerMonitorData::GetCalls() const
{
    std::uint64_t value = 0;
    // The counter takes the last eight bytes of the block, 64 to 71.
    std::memcpy(&value, reinterpret_cast<const unsigned char*>(&monitoringData) + 64, sizeof value);
    return value;
}

namespace kez::monitor {

SThresholds SThresholds::From(const COptionsMonitorWarnings& options)
{
    using W = COptionsMonitorWarnings;
    SThresholds t;
    t.diskFreeWarning = options.GetValue<unsigned char>(W::idDiskFreePercentageWarning);
    t.diskFreeEmergency = options.GetValue<unsigned char>(W::idDiskFreePercentageEmergency);
    t.diskNearLimitWarning = options.GetValue<unsigned short>(W::idDiskNearLimitWarning);
    t.diskNearLimitEmergency = options.GetValue<unsigned short>(W::idDiskNearLimitEmergency);
    t.memoryUsedWarning = options.GetValue<unsigned char>(W::idMemoryUsedPercentageWarning);
    t.memoryUsedEmergency = options.GetValue<unsigned char>(W::idMemoryUsedPercentageEmergency);
    return t;
}

SThresholds SThresholds::Current()
{
    // Peeking may give no options object, for which the built-in defaults serve.
    CKezDbManagerOptions* options = CKezDbManagerOptions::PeekInstance();
    const COptionsMonitorWarnings* warnings = options ? options->GetOptionsMonitorWarnings() : nullptr;
    if (!warnings)
        return {};
    // Pollers read here while the preferences may store a new set on the UI thread.
    using W = COptionsMonitorWarnings;
    SThresholds t;
    t.diskFreeWarning = warnings->CopyValue<unsigned char>(W::idDiskFreePercentageWarning);
    t.diskFreeEmergency = warnings->CopyValue<unsigned char>(W::idDiskFreePercentageEmergency);
    t.diskNearLimitWarning = warnings->CopyValue<unsigned short>(W::idDiskNearLimitWarning);
    t.diskNearLimitEmergency = warnings->CopyValue<unsigned short>(W::idDiskNearLimitEmergency);
    t.memoryUsedWarning = warnings->CopyValue<unsigned char>(W::idMemoryUsedPercentageWarning);
    t.memoryUsedEmergency = warnings->CopyValue<unsigned char>(W::idMemoryUsedPercentageEmergency);
    return t;
}

// Once either warning is crossed, both emergency bounds are tested, whereas CalculateMonitorState
// pairs each emergency with its own warning. The two agree as long as each emergency threshold is
// not above its warning. With the defaults, total 100000, limit 4000 and 5500 free, the warning
// bounds 10000 and 6000 are crossed but both emergency bounds are 5000, so the level is eWarning.
ELevel EvaluateDisk(const SServerMonitorData& data, const SThresholds& t)
{
    const double total = data.GetDiskTotalMB();
    const double free = data.GetDiskFreeMB();
    const double limit = data.GetDiskLimitMB();
    if (free >= PercentOf(t.diskFreeWarning, total) && free >= PercentOf(t.diskNearLimitWarning, limit))
        return ELevel::eNormal;
    if (free < PercentOf(t.diskFreeEmergency, total) || free < PercentOf(t.diskNearLimitEmergency, limit))
        return ELevel::eEmergency;
    return ELevel::eWarning;
}

ELevel EvaluateMemory(const SServerMonitorData& data, const SThresholds& t)
{
    const double used = data.GetMemoryUsedPercent();
    // The emergency is tested first and on its own, so it counts even if its threshold is set
    // below the warning's.
    if (used >= t.memoryUsedEmergency)
        return ELevel::eEmergency;
    if (used >= t.memoryUsedWarning)
        return ELevel::eWarning;
    return ELevel::eNormal;
}

ELevel EvaluateHealth(const SServerMonitorData& data)
{
    const bool clusterValues = data.nOpenTransactions != 0 || data.tSwitchbackWaitStart != 0;
    if (clusterValues && !data.bClusterMember)
        KEZ_REPORT_ERROR(KezDebug::eFailedPrecondition, L"Cluster values on a server that is no cluster member", true);
    // A necessary restart outranks the cluster values, which on their own reach no more than a
    // warning.
    if (data.IsRestartNecessary())
        return ELevel::eEmergency;
    if (data.IsRestartRecommended() || clusterValues)
        return ELevel::eWarning;
    return ELevel::eNormal;
}

SLedState LedOf(ELevel level)
{
    switch (level) {
    case ELevel::eWarning:
        return {32, 0};
    case ELevel::eEmergency:
        return {0, 0};
    case ELevel::eNormal:
        break;
    }
    // Shared by eNormal and by a value outside the enumeration, so the function has a result on
    // every path.
    return {16, 1};
}

bool MakeHead(std::uint16_t serverId, SServerMonitorData& head)
{
    CKezDbServers* servers = CKezDbServers::PeekInstance();
    CKezDbServer* server = servers ? servers->GetServer(serverId) : nullptr;
    if (!server)
        return false;
    // Lowercased in a local copy; the server object keeps its own spelling.
    std::wstring host = server->GetHost();
    for (wchar_t& c : host)
        c = static_cast<wchar_t>(std::towlower(c));
    // Assigned only once the server is found, which keeps head untouched on failure. The last
    // argument marks a user of group 1 as administrator.
    head = SServerMonitorData(serverId, CKezDbServerBase::GetDisplayName(server),
                              static_cast<std::uint32_t>(server->GetServerType()), host,
                              server->GetUser().GetGroupID() == 1);
    return true;
}

bool ReadSample(const CKezDbServer& /*server*/, const CKezDbServerBase& session, const SServerMonitorData& head,
                SServerMonitorData& record)
{
    // Works on a local record so that the caller's is replaced whole or not at all. A record
    // marked as not answering is dropped here; a caller that wants to keep and rate one uses
    // ReadMonitoringValues directly.
    SServerMonitorData filled = SServerMonitorData::HeadOf(head);
    ReadMonitoringValues(session, filled);
    if (filled.bNotAnswering)
        return false;
    record = filled;
    return true;
}

// Expects a record fresh from its head: the flags for not answering and cluster membership are
// only ever set here, never cleared, so a reused record would keep them from the previous reading.
void ReadMonitoringValues(const CKezDbServerBase& session, SServerMonitorData& record)
{
    CVDBAdmin admin(&session);
    // Read into a local block first, so a failed call leaves the record's own sample as it was.
    CVDBAdmin::MONITORING_DATA_EX sample{};
    if (admin.GetMonitoringDataEx(&sample))
        record.monitoringData = sample;
    else
        record.bNotAnswering = true;
    // Runs even when the sample failed, so a record that is not answering can still carry cluster
    // values.
    if (session.IsDeployMainServer() || session.IsDeployReplicationServer()) {
        record.bClusterMember = true;
        record.bClusterConnected = admin.IsClusterConnected();
        bool main = false;
        bool recovering = false;
        // The returned count is what the record keeps; the two flags only satisfy the call.
        record.nOpenTransactions = admin.GetServerState(main, recovering);
        record.tSwitchbackWaitStart = static_cast<std::int64_t>(admin.GetClusterWaitingForSwitchbackStartTime());
    }
}

std::wstring ActivityText(const std::wstring& owner)
{
    return L"Server properties: " + owner + L"::GetMonitorServerCheckInfo";
}

bool Fill(std::uint16_t serverId, const std::wstring& owner, SServerMonitorData& record)
{
    // The head is made before borrowing, so an unknown server costs no session.
    SServerMonitorData head;
    if (!MakeHead(serverId, head))
        return false;
    CKezDbServer* server = nullptr;
    // Stays in scope until ReadSample has finished, since that call works on the borrowed session.
    CVAcquireExecuteSession borrow(serverId, ActivityText(owner), nullptr, false, &server);
    if (!borrow.GetSession() || !server)
        return false;
    return ReadSample(*server, *borrow.GetSession(), head, record);
}

} // namespace kez::monitor
