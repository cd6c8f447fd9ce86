/*
 * Writes the agent's records as the field texts it sends to the console. A record is written field
 * by field in a fixed order, lists are joined from the texts of their items, and larger records
 * carry smaller ones as quoted parts. Fields are told apart by position, so their order must match
 * what the reader expects. Text inside two levels of quotes follows stricter rules: the nested
 * flags and the helpers for bare and nested text see to those, by leaving out or changing what
 * cannot travel there.
 */
#include "AgentRecordsText.h"

#include "base/deploy/protocol/DeployAgentCodec.h"

#include <algorithm>

namespace kez::qzagent {

namespace {

using kez::deploy::CFieldWriter;
using kez::deploy::EncodeField;
using kez::deploy::JoinList;

// A list item of the search answer: text that needs no quotes inside the quoted list.
bool IsBareText(const std::wstring& text)
{
    // Commas, semicolons and quotes would break the surrounding list. Digits alone are refused
    // because, without quotes, nothing would tell such a text from a number: "srv1" passes, "123"
    // does not.
    return !text.empty() && text.find_first_of(L",;\"") == std::wstring::npos && !kez::deploy::IsAllDigits(text);
}

// A server entry two quoting levels down: its names bare. Empty for one that cannot travel so.
std::wstring PlainServerText(const SDeployAgentServer& server)
{
    // The names are written raw below, so both must pass as bare text. A status below 1 also keeps
    // the entry out; callers take the empty text as the sign to skip it or to write "0".
    if (!IsBareText(server.serverName) || !IsBareText(server.namingServiceHost) || server.status < 1)
        return {};
    // A copy is put in upper case, so the record itself stays as it was: a host "ns1" travels as
    // NS1.
    std::wstring host = server.namingServiceHost;
    kez::deploy::ToUpperInPlace(host);
    return CFieldWriter().AddRaw(server.serverName).AddRaw(host).Add(server.tcpPort).Add(server.status).Text();
}

// A string two quoting levels down: its quotes cannot be escaped twice and become apostrophes.
std::wstring NestedText(std::wstring text)
{
    // The change is one way: a name such as a"b arrives as a'b and cannot be told from one that
    // had the apostrophe.
    std::replace(text.begin(), text.end(), L'"', L'\'');
    return text;
}

std::wstring ServerField(const SDeployAgentServer& server)
{
    std::wstring text;
    // A server that cannot be written as text still takes up its field, as "0", so the fields
    // after it keep their positions.
    return kez::deploy::DeployAgentServerToText(server, text) ? EncodeField(text) : L"0";
}

// Each item's text, joined as a list.
template <class Items, class ItemText> std::wstring ListText(const Items& items, ItemText itemText)
{
    std::vector<std::wstring> texts;
    for (const auto& item : items)
        texts.push_back(itemText(item));
    return JoinList(texts);
}

// A position; extraValue, where given, travels after the flag.
std::wstring PositionText(const STaskPositionBase& position, const std::int32_t* extraValue)
{
    // A plain position has 11 fields. With extraValue there are 12, and the fields from the task
    // state on move back by one. The pointer, not the value, decides: an extraValue of 0 still
    // travels.
    CFieldWriter writer;
    writer.Add(position.threadId).Add(position.actualAmount).Add(position.flag);
    if (extraValue != nullptr)
        writer.Add(*extraValue);
    // The task state travels before the total amount.
    return writer.Add(position.taskState)
        .Add(position.totalAmount)
        .Add(position.updateQueueSize)
        .Add(position.verifiedQueueSize)
        .Add(position.currentObjectUUID)
        .Add(position.currentObject)
        .Add(position.currentTargetServer)
        .Add(position.currentProgress)
        .Text();
}

// The statistics' three quoted parts.
CFieldWriter& AddStatistics(CFieldWriter& writer, const SDeployAgentStatistics& statistics)
{
    // The general part is written in its nested form because it is quoted here, inside a text that
    // PropertiesText also builds on. The writer is returned so that the caller can add further
    // parts behind these three.
    return writer.AddQuoted(StatisticsGeneralText(statistics.general, true))
        .AddQuoted(StatisticsMemoryText(statistics.health.memory))
        .AddQuoted(StatisticsDiskSpaceText(statistics.health.diskSpace));
}

} // namespace

std::wstring InitializeInfoText(const SInitializeInfo& info, unsigned fields)
{
    // Only the lengths 2, 5 and 11 to 14 exist; another number, such as 3 or 20, gives the full 14
    // fields.
    if (fields != 2 && fields != 5 && (fields < 11 || fields > 14))
        fields = 14;
    std::vector<std::wstring> items;
    // Texts that would need quotes are dropped from the list without a sign to the reader, since
    // the list itself is already quoted.
    for (const std::wstring& text : info.texts)
        if (IsBareText(text))
            items.push_back(text);
    CFieldWriter writer;
    writer.Add(info.tcpPort).Add(info.agentName);
    // The steps add up, so a shorter answer is the beginning of a longer one. For 12 fields: 2 at
    // the start, 3 here, 6 from the next step and 1 for flag2.
    if (fields >= 5)
        writer.Add(info.version).Add(info.currentTime).Add(info.flag1);
    if (fields >= 11) {
        writer.Add(info.shortValue1).Add(info.shortValue2).Add(info.shortValue3).Add(info.shortValue4);
        writer.Add(info.text1);
        // An empty list is a bare 0, not a quoted one. It is also what is sent when every text was
        // dropped above.
        if (items.empty())
            writer.AddRaw(L"0");
        else
            writer.AddQuoted(JoinList(items));
    }
    if (fields >= 12)
        writer.Add(info.flag2);
    if (fields >= 13)
        writer.Add(info.flag3);
    if (fields >= 14)
        writer.Add(info.lastText);
    return writer.Text();
}

std::wstring RunningTaskText(const SRunningTask& task)
{
    // 23 fields, read by position. The total amount comes before the actual one here, the other
    // way round from a task position, so the two orders must not be aligned.
    return CFieldWriter()
        .Add(task.threadId)
        .Add(task.name)
        .Add(task.taskUUID)
        .Add(task.secondUUID)
        .Add(task.sourceServerAfterAt)
        .Add(task.sourceServerBeforeAt)
        .Add(task.startTime)
        .Add(task.recovered)
        .Add(task.totalAmount)
        .Add(task.actualAmount)
        .Add(task.secondFlag)
        .Add(task.owner)
        .Add(task.value1)
        .Add(task.value2)
        .Add(task.taskType)
        .Add(task.taskState)
        .Add(task.updateQueueSize)
        .Add(task.verifiedQueueSize)
        .Add(task.pauseReason)
        .Add(task.currentObjectUUID)
        .Add(task.currentObject)
        .Add(task.currentTargetServer)
        .Add(task.currentProgress)
        .Text();
}

std::wstring RunningTasksText(const CVecOfRunningTasks& tasks)
{
    return ListText(tasks, RunningTaskText);
}

std::wstring TaskPositionBaseText(const STaskPositionBase& position)
{
    // Without the extra value: the form for items of a position list and for a position sent by
    // itself as the base record.
    return PositionText(position, nullptr);
}

std::wstring TaskPositionsText(const CVecOfTaskPositionBase& positions)
{
    return ListText(positions, TaskPositionBaseText);
}

std::wstring TaskPositionText(const STaskPosition& position)
{
    // The address of a member is never null, so this form has its twelfth field whatever the value
    // is.
    return PositionText(position, &position.extraValue);
}

std::wstring TaskAdvancedInfoText(const STaskAdvancedInfo& info)
{
    std::vector<std::wstring> items;
    // Each server's counters are written by a writer of their own and become one list item.
    for (const SDestinationServerStats& stats : info.destinationStats)
        items.push_back(CFieldWriter()
                            .Add(stats.serverName)
                            .Add(stats.counter1)
                            .Add(stats.counter2)
                            .Add(stats.counter3)
                            .Add(stats.counter4)
                            .Add(stats.counter5)
                            .Text());
    // The joined list goes in as a single text field, so the outer record has 6 fields however
    // many servers there are.
    return CFieldWriter()
        .Add(info.threadId)
        .Add(JoinList(items))
        .Add(info.uuid)
        .Add(info.text1)
        .Add(info.text2)
        .Add(info.shortValue)
        .Text();
}

std::wstring TaskDeployStartedText(const STaskDeployStarted& event)
{
    return CFieldWriter().Add(event.threadId).Add(event.totalAmount).Add(event.value).Text();
}

std::wstring TaskRangeText(const STaskRange& range)
{
    return CFieldWriter().Add(range.threadId).Add(range.range).Add(range.value).Text();
}

std::wstring ThreadValueText(std::uint32_t threadId, std::int32_t value)
{
    return CFieldWriter().Add(threadId).Add(value).Text();
}

std::wstring TaskRestartedByTaskIDText(const STaskRestartedByTaskID& event)
{
    return CFieldWriter().Add(event.taskUUID).Add(event.value).Text();
}

std::wstring EventTaskPausedText(const SEventTaskPaused& event)
{
    return CFieldWriter().Add(event.threadId).Add(event.pauseReason).Text();
}

std::wstring ServersText(const std::vector<SDeployAgentServer>& servers)
{
    std::wstring text;
    // One "0" stands for an empty list and also for a list that cannot be written; in the second
    // case none of the servers is sent.
    if (servers.empty() || !kez::deploy::DeployAgentServersToText(servers, text))
        return L"0";
    return text;
}

std::wstring StatisticsGeneralText(const SDeployAgentStatisticsGeneral& general, bool nested)
{
    CFieldWriter writer;
    writer.Add(general.value1).Add(general.value2).Add(nested ? NestedText(general.text) : general.text);
    writer.Add(general.tasksExecuted)
        .Add(general.amountSucceeded)
        .Add(general.amountFailed)
        .Add(general.filesSucceeded)
        .Add(general.filesFailed);
    std::vector<std::wstring> plain;
    // Servers that have no bare form are left out, so the nested list can be shorter than
    // general.servers: of three servers, one with status 0, two are sent.
    for (const SDeployAgentServer& server : general.servers)
        if (const std::wstring text = PlainServerText(server); !text.empty())
            plain.push_back(text);
    const std::wstring servers = nested ? JoinList(plain) : ServersText(general.servers);
    // Both ways of building the list can give "0" for no servers. That is written raw, so the
    // reader finds the number 0 and not a quoted text.
    if (servers == L"0")
        writer.AddRaw(L"0");
    else
        writer.AddQuoted(servers);
    writer.Add(general.lastValue);
    return writer.Text();
}

std::wstring StatisticsMemoryText(const SDeployAgentStatisticsMemory& memory)
{
    return CFieldWriter().Add(memory.value1).Add(memory.value2).Add(memory.value3).Text();
}

std::wstring StatisticsDiskSpaceText(const SDeployAgentStatisticsDiskSpace& disk)
{
    return CFieldWriter().Add(disk.value1).Add(disk.value2).Add(disk.value3).Add(disk.value4).Add(disk.value5).Text();
}

std::wstring StatisticsHealthText(const SDeployAgentStatisticsHealth& health)
{
    // Memory first, then disk space, the same order in which AddStatistics writes these two parts.
    return CFieldWriter()
        .AddQuoted(StatisticsMemoryText(health.memory))
        .AddQuoted(StatisticsDiskSpaceText(health.diskSpace))
        .Text();
}

std::wstring StatisticsText(const SDeployAgentStatistics& statistics)
{
    CFieldWriter writer;
    // The writer is a named local because AddStatistics takes it by reference and returns that
    // same reference.
    return AddStatistics(writer, statistics).Text();
}

// Writes 23 fields in both forms. nested changes how four of them are written, the logging server,
// the data directory, the HA partner and its IP, because only these can bring quotes of their own
// into a text that PropertiesText quotes again. A logging server without a bare form is then sent
// as "0".
std::wstring ConfigurationText(const SDeployAgentConfiguration& config, bool nested)
{
    CFieldWriter writer;
    writer.Add(config.portTCP)
        .Add(config.portUDP)
        .Add(config.eventLogLevel)
        .Add(config.journalLogLevel)
        .Add(config.sameLogLevelBufferAmount)
        .Add(config.logCheckInterval)
        .Add(config.sleepInMsBetweenReconnectTries)
        .Add(config.noOfReconnectTries)
        .Add(config.timeoutInMsForFailover)
        .AddRaw(nested ? (PlainServerText(config.loggingServer).empty()
                              ? std::wstring(L"0")
                              : EncodeField(PlainServerText(config.loggingServer)))
                       : ServerField(config.loggingServer))
        .Add(nested ? NestedText(config.dataDirectory) : config.dataDirectory)
        .Add(config.deletionWarningPercent)
        .Add(config.deletionWarningMaxFiles)
        .Add(config.haPortTCP)
        .Add(nested ? NestedText(config.haPartner) : config.haPartner)
        .Add(config.haModeCurrent)
        .Add(config.haModeOriginal)
        .Add(config.originalDDCBehaviour)
        .Add(config.defaultGlobalTimeoutInMs)
        .Add(config.defaultOpenServerTimeoutInMs)
        .Add(config.overwriteFilesIfNewer)
        .Add(nested ? NestedText(config.haPartnerIP) : config.haPartnerIP)
        .Add(config.bufferMultiplier);
    return writer.Text();
}

std::wstring VersionInfoText(const SDeployAgentVersionInfo& versions)
{
    return CFieldWriter().Add(versions.version1).Add(versions.version2).Add(versions.version3).Text();
}

std::wstring PropertiesText(const SDeployAgentProperties& properties)
{
    CFieldWriter writer;
    // Five quoted parts: the three of the statistics, then the configuration and the versions. The
    // configuration must be in its nested form here, since the whole of it becomes one quoted
    // field.
    return AddStatistics(writer, properties.statistics)
        .AddQuoted(ConfigurationText(properties.configuration, true))
        .AddQuoted(VersionInfoText(properties.versionInfo))
        .Text();
}

std::wstring HAStatusText(const SHAStatus& status)
{
    // A status equal to a default-made one is sent as a single "0" in place of the five fields, so
    // a reader has to expect both shapes.
    if (status == SHAStatus())
        return L"0";
    return CFieldWriter()
        .Add(status.partnerName)
        .Add(status.status1)
        .Add(status.status2)
        .Add(status.status3)
        .Add(status.text)
        .Text();
}

} // namespace kez::qzagent
