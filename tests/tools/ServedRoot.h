#pragma once

// Helpers of the tests that run `qzserver serve` processes over a naming root of the test's own.

#include "base/platform/engine/core/ServerConnector.h"
#include "base/platform/engine/store/SqliteStore.h"
#include "base/platform/engineapi/ServerEngine.h"
#include "base/platform/kezrpc/Certificates.h"
#include "support/PeerProcess.h"
#include "support/ShutdownTaskRql.h"
#include "support/TestEnvironment.h"
#include "support/TestServerRoot.h"

#include <chrono>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace kez::test {

// A self-signed certificate for the names given, written to a folder of its own.
struct SServeCertificate
{
    std::filesystem::path certificate;
    std::filesystem::path key;
    std::string pem;

    bool Make(const std::vector<std::string>& names, std::string& problem)
    {
        const std::filesystem::path folder = TestEnvironment::MakeTempDir("serve-pair");
        certificate = folder / "server.pem";
        key = folder / "server.key";
        kez::rpc::SCertificatePair pair;
        if (!kez::rpc::MakeSelfSigned(names, 2, pair, problem) || !kez::rpc::WritePair(pair, certificate, key, problem))
            return false;
        pem = pair.certificatePem;
        return true;
    }
};

// Starts the program's serve on listen ("ADDR:0") with the extra arguments and waits for its
// "listening PORT" line; the port, 0 when it did not get ready.
inline std::uint16_t StartServe(PeerProcess& serve, const std::string& program, const std::filesystem::path& root,
                                const SServeCertificate& certificate, const std::string& listen,
                                const std::vector<std::string>& extra = {})
{
    std::vector<std::string> argv = {program,    "serve",
                                     "--root",   root.string(),
                                     "--listen", listen,
                                     "--cert",   certificate.certificate.string(),
                                     "--key",    certificate.key.string()};
    argv.insert(argv.end(), extra.begin(), extra.end());
    std::string line;
    if (!serve.Start(argv) || !serve.ReadLine(line, std::chrono::seconds(20)))
        return 0;
    std::istringstream words(line);
    std::string word;
    unsigned port = 0;
    if (!(words >> word >> port) || word != "listening" || port == 0 || port > 0xFFFF)
        return 0;
    return static_cast<std::uint16_t>(port);
}

// One value of a server's database read straight from its file; fallback when the query finds
// no row. A read that fails (the file busy while a serve process writes it) is tried again, so
// a failure is never taken for "no row".
inline std::int64_t ReadServerValue(const std::filesystem::path& database, const std::string& query,
                                    std::int64_t fallback)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    for (;;) {
        kez::engine::SqliteStore store;
        kez::engine::StoreError error;
        if (store.Open(database.string(), kez::engine::EOpenMode::openExisting, error)) {
            auto transaction = store.Begin(kez::engine::ETransactionKind::read, error);
            auto statement = transaction ? transaction->Prepare(query, error) : nullptr;
            const kez::engine::EStepResult step = statement ? statement->Step(error) : kez::engine::EStepResult::error;
            if (step == kez::engine::EStepResult::row)
                return statement->ColumnValue(0).AsInt64();
            if (step == kez::engine::EStepResult::done)
                return fallback;
        }
        if (std::chrono::steady_clock::now() >= deadline)
            return fallback;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

// The process that holds the server's task lease, 0 for none.
inline std::int64_t LeaseHolder(const std::filesystem::path& database)
{
    return ReadServerValue(database, "SELECT pid FROM engine_task_lease WHERE id = 1", 0);
}

// How many runs (not warnings) of the server's tasks are done.
inline std::int64_t TaskRunsDone(const std::filesystem::path& database)
{
    return ReadServerValue(database, "SELECT COUNT(*) FROM engine_task_done WHERE lead = 0", 0);
}

// The server's shutdown task, once at `at` (seconds), warning `lead` seconds before (0: never).
inline bool WriteShutdownTask(kez::engine::IServerEngine& engine, kez::engine::SessionId session, std::int64_t at,
                              unsigned lead, CVDBConstants::DBERROR& error)
{
    const std::string statement = ShutdownTaskStatement(at, lead);
    kez::engine::RqlResult result;
    return engine.ExecuteRql(session, statement, result, error);
}

// Writes the shutdown task through a console of this process that logs in as the administrator
// and is gone again before this returns, so no client of a serve ever reaches it. dueAt gives
// the task's time once the console is logged in.
template <typename DueAt>
bool WriteShutdownTaskAndLeaveDue(const std::string& server, DueAt dueAt, unsigned lead, CVDBConstants::DBERROR& error)
{
    std::shared_ptr<kez::engine::IServerEngine> console;
    kez::engine::SessionId session = 0;
    if (!kez::engine::ServerConnector::Connect("LOCALHOST", server, kPort, console, error) ||
        !console->OpenSession({}, session, error))
        return false;
    kez::engine::UserRecord user;
    const bool written = console->Login(session, "Administrator", kAdminPassword, user, error) &&
                         WriteShutdownTask(*console, session, dueAt(), lead, error);
    console->CloseSession(session, true);
    return written;
}

inline bool WriteShutdownTaskAndLeave(const std::string& server, std::int64_t at, unsigned lead,
                                      CVDBConstants::DBERROR& error)
{
    return WriteShutdownTaskAndLeaveDue(
        server, [at] { return at; }, lead, error);
}

// Due seconds after the console's login, however long the login took on a busy machine; *at
// gets the task's time.
inline bool WriteShutdownTaskInAndLeave(const std::string& server, std::int64_t seconds, unsigned lead,
                                        CVDBConstants::DBERROR& error, std::int64_t* at = nullptr)
{
    return WriteShutdownTaskAndLeaveDue(
        server,
        [seconds, at] {
            const std::int64_t due = static_cast<std::int64_t>(std::time(nullptr)) + seconds;
            if (at)
                *at = due;
            return due;
        },
        lead, error);
}

} // namespace kez::test
