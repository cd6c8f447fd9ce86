#pragma once

#include "base/platform/dbcommon/UUID.h"
#include "base/platform/engine/core/EngineSettings.h"
#include "base/platform/engine/core/EngineSql.h"
#include "base/platform/engine/core/Notification.h"
#include "base/platform/engine/core/NotificationHub.h"
#include "base/platform/engine/core/NotificationLog.h"
#include "base/platform/engine/store/RelationalStore.h"

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace kez::engine {

// Runs the server's own tasks of "sys_Scheduler_Task" (those of the server's application and of
// the Tavik application) when they are due, on a thread of its own per open engine.
//
// Of all processes that have the server open, one runs them: the holder of the lease row,
// which it renews every period. A lease not renewed within the expiry, or held by a process of
// this host that has ended, goes to the next live process that looks; a process that prefers
// the lease (the one that serves the server over the network) takes it from one that does not.
// Each warning and each run is recorded (task, due time, lead) in the transaction that claims
// it, together with what it writes, so it happens once however the lease moves.
class TaskRunner
{
public:
    using Notes = std::vector<Notification>;

    // The server's own application, whose tasks the engine runs.
    static constexpr const char* kServerApplicationId = "6B9908E9-BE7B-46C8-99ECC3A6748CB2D4";
    // The Tavik application, whose clean-up tasks the engine runs too (TavikCleanup).
    static constexpr const char* kTavikApplicationId = "2E79C5CD-D4BE-47F9-B479E38C2C529587";
    // The server's shutdown task; its command holds the warnings' text and lead times.
    static constexpr const char* kShutdownTaskId = "1764F3A5-D25A-45AF-A4FF0C90E3BA9218";

    struct STask
    {
        CUUID id;
        std::int64_t start = 0;
        std::int64_t end = 0;
        std::int32_t interval = 0;
        std::string command;
    };

    // What the runner does for one kind of task, by TaskID. Both writers append to notes in
    // the claiming transaction; false fails it (nothing is recorded, the next pass tries again).
    struct SHandler
    {
        // Lead times in seconds before a run at which a warning is due; none when empty.
        std::function<std::vector<std::int64_t>(const STask&)> warnings;
        // A warning, left seconds before the run.
        std::function<bool(ITransaction&, Notes&, const STask&, std::int64_t left, StoreError&)> warn;
        std::function<bool(ITransaction&, Notes&, const STask&, StoreError&)> run;
    };

    TaskRunner(IRelationalStore& store, const EngineSql& sql, const NotificationLog& log, NotificationHub& hub,
               const EngineSettings& settings);
    ~TaskRunner();
    TaskRunner(const TaskRunner&) = delete;
    TaskRunner& operator=(const TaskRunner&) = delete;

    // Before Start.
    void AddHandler(const CUUID& taskId, SHandler handler);
    // Makes the runner's tables where missing and starts the thread.
    bool Start(StoreError& error);
    // Stops the thread (within one period) and gives the lease up.
    void Stop();

    // One pass on the calling thread: the lease, then what is due.
    bool Pass(StoreError& error);
    bool HoldsLease() const;

    // The warnings of a shutdown task's command, the task-command XML of function
    // "razStartShutdown": its text ("Message") and lead times in seconds ("MessageStart", then
    // every "MessageInterval", and "MessageAtLeast"; 0 for none). False for a command that is
    // no such XML.
    static bool ReadShutdownCommand(const std::string& command, std::string& message, std::vector<std::int64_t>& leads);
    // The time left before a run in words, such as "30 minutes" or "1 hour 5 minutes".
    static std::string TimeLeftText(std::int64_t seconds);

private:
    struct SLease
    {
        bool present = false;
        std::string holder;
        std::string host;
        std::int64_t pid = 0;
        bool preferred = false;
        std::int64_t expires = 0; // ms since 1970, as the holder set it
    };

    void Run();
    bool ReadLease(ITransaction& transaction, SLease& lease, StoreError& error) const;
    bool MayTake(const SLease& lease, std::int64_t nowMs) const;
    // Inside the holder's transaction: every due warning and run of the server's tasks.
    bool RunDue(ITransaction& transaction, Notes& notes, StoreError& error) const;
    bool RunTask(ITransaction& transaction, Notes& notes, const STask& task, const SHandler& handler, std::int64_t now,
                 StoreError& error) const;
    // Records (task, due, lead); claimed is false when it was recorded before.
    bool Claim(ITransaction& transaction, const STask& task, std::int64_t due, std::int64_t lead, bool& claimed,
               StoreError& error) const;
    bool EnsureTables(StoreError& error);
    void ReleaseLease();

    IRelationalStore& m_store;
    const EngineSql& m_sql;
    const NotificationLog& m_log;
    NotificationHub& m_hub;
    const EngineSettings m_settings;
    const std::string m_host;
    const std::int64_t m_pid;
    const std::string m_token;
    std::map<std::string, SHandler> m_handlers; // by TaskID text

    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stop = false;
    bool m_holding = false;
    std::thread m_thread;
};

} // namespace kez::engine
