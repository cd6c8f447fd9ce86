#pragma once

// One run of a deploy task: the objects it names (files, the files below folders and projects,
// or what its searches find on the source), copied to every target server through the client
// library's server copy, one transaction of the target per object, in the task's order; with
// "sync Tavik data" the source's Tavik data then synchronised to every target (a file-based
// task without objects does only that). The result is the journal entry's summary and its
// list of unsuccessful files and messages.

#include "base/abstractdata/DBTask.h"
#include "base/abstractdata/VXMLDeployTaskCommand.h"
#include "base/deploy/xml/DeployTaskJournal.h"
#include "base/deploy/xml/DeployTaskJournalWriter.h"
#include "base/platform/tavik/TavikSync.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class CKezDbI;

namespace kez::qzagent {

// The stop reasons a run ends with (the journal's "TaskStatus").
enum EDeployTaskStatus : std::int32_t
{
    eTaskStatusSuccessful = 2,
    eTaskStatusWithErrors = 3,
    eTaskStatusNoObjectsDefined = 7,
    eTaskStatusNoDestinationServers = 8,
    eTaskStatusCannotConnectSource = 9,
    eTaskStatusModeNotSupported = 13,
    eTaskStatusNoFilesToDeploy = 16,
    eTaskStatusCannotConnectDestinations = 17,
    eTaskStatusStoppedByUser = 35,
    eTaskStatusSettingsInvalid = 45,
    eTaskStatusAgentStopped = 103,
    eTaskStatusSearchFailed = 129,
    eTaskStatusTavikNotSynched = 135,
};

// One object to deploy: a file of the source.
struct SDeployObject
{
    CUUID uuid;
    std::uint16_t type = 0;
    std::uint64_t size = 0;
    std::string name;   // UTF-8
    std::string folder; // its folder's path on the source, "/" at the top level
};

struct SDeployTaskRunHooks
{
    // A logged-in session on a target server; null with the reason.
    std::function<std::unique_ptr<CKezDbI>(const SDeployTaskServerInfo& server, std::string& problem)> openTarget;
    // The objects are known.
    std::function<void(std::int64_t total)> onTotal;
    // The reachable targets (their server names as the task names them), each to receive
    // objects copies.
    std::function<void(const std::vector<std::wstring>& targets, std::int64_t objects)> onTargets;
    // Before each copy, with the copies done so far: 0 to go on, or the stop reason.
    std::function<std::int32_t(const SDeployObject& object, const std::wstring& target, std::int64_t done)> beforeCopy;
    // After each copy to the target (its index among onTargets'), successful or not.
    std::function<void(std::size_t target)> afterCopy;
    // Before the Tavik data sync to each target, with the copies done: 0 to go on, or the stop
    // reason.
    std::function<std::int32_t(const std::wstring& target, std::int64_t done)> beforeTavikSync;
    // After it, with its counts, or false with the reason.
    std::function<void(const std::wstring& target, bool synced, const kez::tavik::SSyncResult& counts,
                       const std::wstring& problem)>
        afterTavikSync;
};

struct SDeployTaskRunResult
{
    SDeployTaskFinishedData summary;
    std::vector<SDeployTaskJournalItem> items;
};

// Runs the task on the source session (logged in). sourceText names the source in the journal
// ("server@HOST"), host the agent.
SDeployTaskRunResult RunDeployTask(CKezDbI& source, const CDBTask& task, const CVXMLDeployTaskCommand& command,
                                   const std::wstring& sourceText, const std::wstring& host,
                                   const SDeployTaskRunHooks& hooks);

// Whether the task only synchronises Tavik data: file-based without objects, with the sync.
bool IsTavikDataSyncOnly(const CVXMLDeployTaskCommand& command);

// The objects of the task on the source, each once, in the task's order (none for a Tavik
// data sync alone): false with the stop reason when they cannot be found. notes receives what the run should tell
// besides (objects the source no longer holds, the cap).
bool CollectDeployObjects(const CKezDbI& source, const CVXMLDeployTaskCommand& command,
                          std::vector<SDeployObject>& objects, std::int32_t& reason, std::wstring& problem,
                          std::vector<std::wstring>& notes);

// The name of the task's owner on the source, empty when the source has no such user.
std::wstring TaskOwnerName(const CKezDbI& source, const CDBTask& task);

// "server@HOST" for a journal.
std::wstring ServerText(const SDeployTaskServerInfo& server);

// At most this many objects are deployed by one run.
inline constexpr std::size_t kMaxDeployObjects = 1'000'000;

} // namespace kez::qzagent
