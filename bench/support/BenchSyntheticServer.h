#pragma once

// Needs tools/qzserver on the include path and its SyntheticTree.cpp and FileTypes.cpp
// among the benchmark's sources.

#include "SyntheticTree.h"

#include "base/platform/engine/core/EngineSchema.h"
#include "base/platform/engine/core/NamingService.h"
#include "base/platform/engine/core/ServerConnector.h"

#include <sqlite3.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace kez::bench {

// Fills a new server's project: true when it was made.
using ServerContentBuilder = std::function<bool(kez::engine::IServerEngine& engine, kez::engine::SessionId session,
                                                CVDBConstants::DBERROR& error)>;

// Rewrites the database of the server `name` of LOCALHOST without the room its filling left:
// pages freed on the way and the half-filled pages of keys inserted in random order, a tenth
// to a sixth of a made server. No session of this process may be open on it; says on standard
// error when it cannot be done (the server stays as it is).
inline void CompactBenchServer(const std::string& name)
{
    CVDBConstants::DBERROR error;
    std::filesystem::path folder;
    if (!kez::engine::NamingService::ResolveServer("LOCALHOST", name, folder, error)) {
        std::fprintf(stderr, "no server %s to compact: %s\n", name.c_str(), error.GetText().c_str());
        return;
    }
    const std::string path = (folder / kez::engine::NamingService::kDatabaseFile).string();
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
    if (rc == SQLITE_OK) {
        sqlite3_busy_timeout(db, 30000);
        rc = sqlite3_exec(db, "VACUUM", nullptr, nullptr, nullptr);
        // The log took every page of the rewrite; it goes back into the file, and the file
        // keeps none of it.
        if (rc == SQLITE_OK)
            rc = sqlite3_exec(db, "PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr);
    }
    if (rc != SQLITE_OK)
        std::fprintf(stderr, "%s not compacted: %s\n", name.c_str(), db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
    sqlite3_close(db);
}

// Pauses the server's daily journal backup: a kept server opened after midnight would write
// the day's entries into a new file of its folder and grow from run to run, and a backup run
// would land inside a measurement.
inline bool PauseJournalBackup(kez::engine::IServerEngine& engine, kez::engine::SessionId session,
                               CVDBConstants::DBERROR& error)
{
    kez::engine::RqlResult result;
    return engine.ExecuteRql(session,
                             std::string("UPDATE [sys_Scheduler_Task] SET Paused = 1 WHERE TaskID = {") +
                                 kez::engine::EngineSchema::kJournalBackupTaskId + "}",
                             result, error);
}

// The embedded server `name` of LOCALHOST on the port, its top-level `project` made by build
// when it is missing, compacted and kept for later runs with its journal backup paused; false,
// with the reason on standard error, when it cannot be had.
inline bool EnsureBenchServer(const std::string& name, std::uint16_t port, const std::string& password,
                              const char* project, const ServerContentBuilder& build)
{
    CVDBConstants::DBERROR error;
    std::shared_ptr<kez::engine::IServerEngine> engine;
    if (!kez::engine::ServerConnector::Connect("LOCALHOST", name, port, engine, error)) {
        if (!kez::engine::ServerConnector::CreateServer({"LOCALHOST", name, port, password}, error) ||
            !kez::engine::ServerConnector::Connect("LOCALHOST", name, port, engine, error)) {
            std::fprintf(stderr, "no server %s: %s\n", name.c_str(), error.GetText().c_str());
            return false;
        }
    }
    kez::engine::SessionOpenRequest request;
    request.appName = "bench";
    kez::engine::SessionId session = 0;
    kez::engine::UserRecord user;
    if (!engine->OpenSession(request, session, error) ||
        !engine->Login(session, "Administrator", password, user, error)) {
        std::fprintf(stderr, "no session on %s: %s\n", name.c_str(), error.GetText().c_str());
        return false;
    }
    CUUID folder;
    bool found = false;
    bool ok = PauseJournalBackup(*engine, session, error) &&
              engine->FindChild(session, CUUID(), project, -1, folder, found, error);
    if (ok && !found) {
        std::fprintf(stderr, "making %s (kept for later runs)...\n", name.c_str());
        ok = build(*engine, session, error);
    }
    engine->CloseSession(session, true);
    engine.reset();
    if (!ok)
        std::fprintf(stderr, "no content on %s: %s\n", name.c_str(), error.GetText().c_str());
    // A server left as it was made is only larger.
    if (ok && !found)
        CompactBenchServer(name);
    return ok;
}

// The servers of one folder of synthetic files in the project "Synthetic", which the programs
// that only read them share: one cache folder (kez_bench_synthetic_cache in
// bench/CMakeLists.txt), one port and one server per number of files.
constexpr std::uint16_t kSyntheticPort = 19396;
constexpr const char* kSyntheticProject = "Synthetic";

inline std::string SyntheticServerName(std::size_t files)
{
    return "Synthetic" + std::to_string(files);
}

// The server with the project of `files` files in one folder.
inline bool EnsureSyntheticServer(const std::string& name, std::uint16_t port, const std::string& password,
                                  const char* project, std::size_t files)
{
    return EnsureBenchServer(
        name, port, password, project,
        [&](kez::engine::IServerEngine& engine, kez::engine::SessionId session, CVDBConstants::DBERROR& error) {
            kez::qzserver::SyntheticTree::SResult result;
            return kez::qzserver::SyntheticTree::Build(engine, session, project, files, 0, {}, result, error) &&
                   result.files == files;
        });
}

} // namespace kez::bench
