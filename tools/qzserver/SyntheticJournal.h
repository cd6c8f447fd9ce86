#pragma once

#include "base/platform/dbcommon/VDBConstants.h"
#include "base/platform/engine/core/EngineJournal.h"
#include "base/platform/engineapi/ServerEngine.h"

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace kez::engine {
class EmbeddedServerEngine;
}

namespace kez::qzserver {

// A large generated journal for tests and benchmarks: entries of the server's and the deploy
// agents' applications at every alert level they use, spread over the days before a given
// time, with texts like theirs. The same index and end give the same entry.
class SyntheticJournal
{
public:
    // Entries handed to the engine per transaction.
    static constexpr std::uint64_t kBatch = 50000;
    // The entries lie in this many days before the end.
    static constexpr std::int64_t kDays = 30;

    struct SResult
    {
        std::uint64_t entries = 0;
        double seconds = 0;
    };
    using Progress = std::function<void(std::uint64_t done, std::uint64_t total)>;

    // What the entries of a server that holds them name: its users, files (for the integrity
    // check's faults) and folders with the number of files in each (for the deploy tasks, which
    // copy them). Without names the entries name generated users, ids and tasks.
    struct SNames
    {
        std::vector<std::string> users;
        std::vector<CUUID> files;
        std::vector<std::pair<std::string, int>> folders; // path, files in it
        bool Empty() const { return users.empty() || files.empty() || folders.empty(); }
    };

    // Entries of batches already written stay when a later one fails; result tells how many.
    static bool Build(engine::EmbeddedServerEngine& engine, engine::SessionId session, std::uint64_t count,
                      std::int64_t end, const Progress& progress, SResult& result, CVDBConstants::DBERROR& error);
    static bool Build(engine::EmbeddedServerEngine& engine, engine::SessionId session, std::uint64_t count,
                      std::int64_t end, const SNames& names, const Progress& progress, SResult& result,
                      CVDBConstants::DBERROR& error);

    static engine::EngineJournal::SEntry MakeEntry(std::uint64_t index, std::int64_t end);
    static engine::EngineJournal::SEntry MakeEntry(std::uint64_t index, std::int64_t end, const SNames& names);
};

} // namespace kez::qzserver
