#pragma once

// What the agent remembers of the task runs it started, in a file of its data folder, so that
// a run survives the agent's end: per task, the scheduled moment of the last run started and
// whether it ended. A run that started and did not end (the agent was killed or stopped) is run
// again; one that ended is not. Lines "<task UUID> <moment> started|ended"; lines that do not
// read are skipped. The file is replaced whole, through a temporary file, on every change.

#include "base/platform/dbcommon/UUID.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace kez::qzagent {

struct STaskRun
{
    std::int64_t due = 0;
    bool ended = false;

    bool operator==(const STaskRun&) const = default;
};

class CTaskRunBook
{
public:
    static constexpr std::size_t kMaxFileBytes = 16 * 1024 * 1024;
    static constexpr std::size_t kMaxTasks = 100'000;

    // An empty path keeps the runs in memory only.
    explicit CTaskRunBook(std::filesystem::path file);

    // A missing file is an empty book. False, with problem, when the file cannot be read.
    bool Load(std::string& problem);
    std::optional<STaskRun> Find(const CUUID& task) const;
    // False, with problem, when the file cannot be written; the book holds the run all the same.
    bool Record(const CUUID& task, const STaskRun& run, std::string& problem);
    std::size_t Size() const;

private:
    bool Save(std::string& problem) const;

    const std::filesystem::path m_file;
    mutable std::mutex m_mutex;
    std::map<CUUID, STaskRun> m_runs;
};

} // namespace kez::qzagent
