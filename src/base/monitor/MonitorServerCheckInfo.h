#pragma once

// What the console knows about one server at one moment: who it is (the head) and one
// sample of its monitoring data with its cluster state, and the three-level evaluation of
// a sample against the monitor-warning thresholds ("\options\monitor\warnings"), and the
// overall state the monitor pollers and windows compute from one record.

#include "base/platform/kezdbi/VDBAdmin.h"

#include <cstdint>
#include <cstring>
#include <string>

class CKezDbServer;
class CKezDbServerBase;
class COptionsMonitorWarnings;

struct SServerMonitorData
{
    // An empty record: server id 0, nothing filled.
    SServerMonitorData() = default;
    // From a head: the sample zero and the cluster values as a standalone server has them.
    SServerMonitorData(std::uint16_t serverId, std::wstring displayName, std::uint32_t serverType,
                       std::wstring hostName, bool administrator);
    // The head of the other record alone.
    static SServerMonitorData HeadOf(const SServerMonitorData& other);

    // The sample's figures at their offsets of the block; sizes in MiB.
    bool IsRestartRecommended() const { return Byte(0) != 0; }
    bool IsRestartNecessary() const { return Byte(1) != 0; }
    std::int32_t GetActiveSessions() const { return Int(4); }
    std::int32_t GetDeadlocks() const { return Int(8); }
    std::int32_t GetFileOpens() const { return Int(12); }
    std::int32_t GetFiles() const { return Int(16); }
    std::int32_t GetFilesInMemory() const { return Int(20); }
    // Free space before the server's limit is deducted: the figure the disk texts quote.
    std::int32_t GetDiskFreeQuotedMB() const { return Int(28); }
    std::int32_t GetDiskTotalMB() const { return Int(32); }
    std::int32_t GetDiskFreeMB() const { return Int(36); }
    std::int32_t GetDiskLimitMB() const { return Int(40); }
    std::int32_t GetMemoryUsedPercent() const { return Int(44); }
    std::int32_t GetMemoryTotalMB() const { return Int(48); }
    std::int32_t GetMemoryFreeMB() const { return Int(52); }
    std::uint64_t GetCalls() const;

    std::uint16_t nServerId = 0;
    std::wstring strDisplayName;
    std::uint32_t eServerType = 0;
    std::wstring strHostName;
    bool bAdministrator = false;
    CVDBAdmin::MONITORING_DATA_EX monitoringData{};
    // The poll reached the server but its monitoring call failed: the server does not answer.
    // Such a record rates as an emergency, and its sample stays zero.
    bool bNotAnswering = false;
    bool bClusterMember = false;
    bool bClusterConnected = true;
    std::int32_t nOpenTransactions = 0;
    std::int64_t tSwitchbackWaitStart = 0;
    // CalculateMonitorState's result: kStateNotEvaluated until it ran, then 0 OK, 1 warning,
    // 2 emergency.
    std::int32_t nOverallState = kStateNotEvaluated;

    static constexpr std::int32_t kStateNotEvaluated = -1;
    // nOverallState for readers that need an evaluated record: a record not yet evaluated is
    // reported as a failed assertion (continuable) and answers kStateNotEvaluated.
    std::int32_t GetState() const;

private:
    std::uint8_t Byte(std::size_t offset) const;
    std::int32_t Int(std::size_t offset) const;
};

static_assert(sizeof(CVDBAdmin::MONITORING_DATA_EX) == 72);

namespace kez::monitor {
struct SThresholds;
}

// The overall state of the record against the console's current warning thresholds: 2 when
// the disk (free space against size or against the server's limit), the memory or a
// necessary restart says emergency, else 1 when any of them, a recommended restart, open
// transactions or a switch-back wait says warning, else 0. Stored in nOverallState too.
std::int32_t CalculateMonitorState(SServerMonitorData& data);
std::int32_t CalculateMonitorState(SServerMonitorData& data, const kez::monitor::SThresholds& thresholds);

namespace kez::monitor {

enum class ELevel
{
    eNormal = 0,
    eWarning = 1,
    eEmergency = 2,
};

// The thresholds of "\options\monitor\warnings", in percent.
struct SThresholds
{
    double diskFreeWarning = 10;
    double diskFreeEmergency = 5;
    double diskNearLimitWarning = 150;
    double diskNearLimitEmergency = 125;
    double memoryUsedWarning = 90;
    double memoryUsedEmergency = 95;

    static SThresholds From(const COptionsMonitorWarnings& options);
    // Of the console's current options; the defaults when there are none.
    static SThresholds Current();
};

// threshold percent of figure.
inline double PercentOf(double threshold, double figure)
{
    return threshold * (figure / 100.0);
}

ELevel EvaluateDisk(const SServerMonitorData& data, const SThresholds& thresholds);
ELevel EvaluateMemory(const SServerMonitorData& data, const SThresholds& thresholds);
// Cluster values on a record of a server that is no cluster member are reported as a
// continuable failed precondition; the level stays as computed.
ELevel EvaluateHealth(const SServerMonitorData& data);

// How a lamp shows a level: colour and mode of CLed.
struct SLedState
{
    unsigned int color = 0;
    unsigned int mode = 0;
};
SLedState LedOf(ELevel level);
// The lamp of a record without monitoring data: blue and disabled.
constexpr SLedState kLedNoData{48, 2};

// The monitoring part of a record read on a session: the sample (left zero when the server
// does not give one) and, for a main or replication server of a pair, the cluster values.
void ReadMonitoringValues(const CKezDbServerBase& session, SServerMonitorData& record);

// The head of the connected server of the id; false, with head untouched, when none is.
bool MakeHead(std::uint16_t serverId, SServerMonitorData& head);
// The sample and cluster values read on a session of the head's server; false, with record
// untouched, when the server does not answer.
bool ReadSample(const CKezDbServer& server, const CKezDbServerBase& session, const SServerMonitorData& head,
                SServerMonitorData& record);
// The whole fill on an execute session borrowed with the activity text "Server properties: "
// + owner + "::GetMonitorServerCheckInfo"; false, with record untouched, without a
// connected server, a session or an answer.
bool Fill(std::uint16_t serverId, const std::wstring& owner, SServerMonitorData& record);
std::wstring ActivityText(const std::wstring& owner);

} // namespace kez::monitor
