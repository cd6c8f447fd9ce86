#pragma once

// The journal window benchmark's server and its plain readers and writers: a server of N
// generated journal entries (the engine's bulk insert, as `qzserver synth --journal N` writes
// them) with its applications and their alerts, made once and kept in the build tree; the
// window's SELECT enumerated through the client library alone; and the feed writer, a process
// of its own that writes entries through the client library at a steady rate and keeps the
// monotonic moment before each write.

#include "SyntheticJournal.h"

#include "support/BenchServerCopy.h"
#include "support/BenchSyntheticServer.h"

#include "base/abstractdata/SysJournalEntry.h"
#include "base/abstractdata/UserTablesUtilities.h"
#include "base/platform/engine/core/EmbeddedServerEngine.h"
#include "base/platform/engine/core/EngineJournal.h"
#include "base/platform/engine/core/ServerConnector.h"
#include "base/platform/kezdbi/VDBEngine.h"
#include "base/platform/kezdbi/VDBRow.h"
#include "base/servers/KezDbServer.h"
#include "base/utilities/TextConversion.h"
#include "gui/journalwin/view/ThreadFillListForJournalView.h"

#include <time.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace kez::bench::journalwindow {

// Marks a server whose entries are all written.
inline constexpr const char* kJournalProject = "Journal";
// The newest generated entry lies just before this moment (2026-01-01 00:00 UTC); the
// entries span the SyntheticJournal::kDays days before it.
inline constexpr std::int64_t kJournalEnd = 1'767'225'600;

inline std::string JournalServerName(std::size_t entries)
{
    return "JournalWindow" + std::to_string(entries);
}

inline std::int64_t MonotonicMicroseconds()
{
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1'000'000 + now.tv_nsec / 1000;
}

struct SAlert
{
    const char* application;
    std::int16_t level;
    const char* subject;
};

// The alerts of the generated entries' applications and levels.
inline constexpr SAlert kAlerts[] = {
    {engine::EngineJournal::kServerApplicationId, engine::EngineJournal::kInformation, "Information"},
    {engine::EngineJournal::kServerApplicationId, engine::EngineJournal::kWarning, "Warning"},
    {engine::EngineJournal::kServerApplicationId, engine::EngineJournal::kError, "Error"},
    {engine::EngineJournal::kDeployApplicationId, 10, "Deploy task finished"},
    {engine::EngineJournal::kDeployApplicationId, 20, "Deploy task failed"},
};

inline bool RunStatement(const CKezDbI& session, const std::string& statement)
{
    CVDBEngine engine(&session);
    CVDBResult result;
    if (engine.ExecuteRQLStatementAndGetDBResult(statement.c_str(), result) == 1)
        return true;
    std::fprintf(stderr, "%s: %s\n", statement.c_str(), engine.GetLastErrorLocal().GetText().c_str());
    return false;
}

// The applications and alerts the window's filter pane lists.
inline bool AddApplicationsAndAlerts(const CKezDbI& session)
{
    using Journal = engine::EngineJournal;
    const std::pair<const char*, const char*> applications[] = {
        {Journal::kServerApplicationId, Journal::kServerApplicationName},
        {Journal::kDeployApplicationId, Journal::kDeployApplicationName},
    };
    for (const auto& [id, name] : applications)
        if (!RunStatement(session, std::string("INSERT [ApplicationID],Name INTO [sys_Application] VALUES ({") + id +
                                       "},'" + name + "')"))
            return false;
    for (const SAlert& alert : kAlerts)
        if (!RunStatement(session, std::string("INSERT [ApplicationID],Level,Subject,Description INTO [sys_Alert] "
                                               "VALUES ({") +
                                       alert.application + "}," + std::to_string(alert.level) + ",'" + alert.subject +
                                       "','" + alert.subject + "')"))
            return false;
    return true;
}

// The server of `entries` generated entries, made when it is missing and kept.
inline bool EnsureJournalServer(std::size_t entries, std::uint16_t port, const std::string& password)
{
    const std::string name = JournalServerName(entries);
    return EnsureBenchServer(
        name, port, password, kJournalProject,
        [&](engine::IServerEngine& engine, engine::SessionId session, CVDBConstants::DBERROR& error) {
            auto* embedded = engine::ServerConnector::EmbeddedOf(&engine);
            if (embedded == nullptr) {
                std::fprintf(stderr, "the journal's server is not of this process\n");
                return false;
            }
            qzserver::SyntheticJournal::SResult result;
            if (!qzserver::SyntheticJournal::Build(*embedded, session, entries, kJournalEnd, {}, result, error) ||
                result.entries != entries)
                return false;
            std::fprintf(stderr, "%zu entries in %.1f s\n", entries, result.seconds);
            std::unique_ptr<CKezDbServer> admin = LogInCopyServer(name, port, password);
            CUUID project;
            return admin && AddApplicationsAndAlerts(*admin) &&
                   engine.AddContainer(session, CUUID(), kJournalProject, 2, project, error);
        });
}

struct SPlainSearch
{
    double firstRow = 0; // seconds until the first row was read
    double all = 0;      // seconds until every row was read
    std::size_t rows = 0;
};

// The statement enumerated as the window's fill thread enumerates it, each row counted.
inline bool PlainJournalSearch(const CKezDbI& session, const std::string& statement, SPlainSearch& result)
{
    using Clock = std::chrono::steady_clock;
    struct SState
    {
        Clock::time_point start;
        SPlainSearch& result;
    } state{Clock::now(), result};
    result = {};
    CVDBEngine engine(&session);
    const auto onRow = [](const CVDBRow* row, void* data) {
        auto* into = static_cast<SState*>(data);
        if (row == nullptr || row->GetEState() != CVDBRow::kStateValid)
            return true;
        if (into->result.rows++ == 0)
            into->result.firstRow = std::chrono::duration<double>(Clock::now() - into->start).count();
        return true;
    };
    const int rows = engine.ExecuteRQLStatementAndEnumDBRow(statement.c_str(), +onRow, &state, 10,
                                                            CUserTablesUtilities::kStatementTimeoutMs, nullptr, nullptr,
                                                            false, false);
    result.all = std::chrono::duration<double>(Clock::now() - state.start).count();
    if (rows < 0) {
        std::fprintf(stderr, "the journal's SELECT failed: %s\n", engine.GetLastErrorLocal().GetText().c_str());
        return false;
    }
    return true;
}

// The SystemID of feed entry n: the entry's number in its first field.
inline CUUID FeedSystemId(std::uint32_t n)
{
    return CUUID(n, 0xFEED, 0x4000, {0x80, 0, 0, 0, 0, 0, 0, 7});
}

// The feed writer's connection: the administrator's, with no notifications of its own.
inline std::unique_ptr<CKezDbServer> OpenFeedWriter(const std::string& name, std::uint16_t port,
                                                    const std::string& password)
{
    auto writer =
        std::make_unique<CKezDbServer>(L"", L"", 0, CKezDbI::ePriorityHigh, L"NULL", CKezDbI::eAccessReadWrite,
                                       static_cast<CKezDbI::eReceiveNotification>(0), L"NULL", 15000, true);
    if (!writer->OpenServerAny(utils::FromUtf8(name), L"LOCALHOST", port) ||
        !writer->DoLogin(L"Administrator", utils::FromUtf8(password))) {
        std::fprintf(stderr, "feed writer: no login on %s\n", name.c_str());
        return nullptr;
    }
    return writer;
}

// Writes `count` entries at `rate` a second (entry n due at n / rate seconds after the start),
// then "n moment" lines (the monotonic microsecond before each write) to the stamp file, put
// in place whole; the seconds the writes took.
inline double WriteFeed(CKezDbServer& writer, std::size_t count, std::size_t rate, const std::string& stampFile,
                        std::size_t& written)
{
    std::vector<std::int64_t> stamps;
    stamps.reserve(count);
    const auto start = std::chrono::steady_clock::now();
    const auto interval = std::chrono::nanoseconds(1'000'000'000 / static_cast<std::int64_t>(rate));
    CVDBConstants::DBERROR error;
    for (std::size_t n = 0; n < count; ++n) {
        std::this_thread::sleep_until(start + interval * static_cast<std::int64_t>(n));
        SSysJournalEntry entry;
        entry.date = ::time(nullptr);
        entry.applicationId = CUUID(engine::EngineJournal::kServerApplicationId);
        entry.alertLevel = n % 10 == 9 ? engine::EngineJournal::kWarning : engine::EngineJournal::kInformation;
        entry.systemId = FeedSystemId(static_cast<std::uint32_t>(n));
        entry.data = L"Feed entry " + std::to_wstring(n) + L" written by the feed writer.";
        stamps.push_back(MonotonicMicroseconds());
        if (!WriteSysJournalEntry(&writer, entry, error)) {
            std::fprintf(stderr, "feed writer: entry %zu: %s\n", n, error.GetText().c_str());
            stamps.pop_back();
            break;
        }
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const std::string part = stampFile + ".part";
    {
        std::ofstream out(part, std::ios::trunc);
        for (std::size_t n = 0; n < stamps.size(); ++n)
            out << n << ' ' << stamps[n] << '\n';
    }
    std::rename(part.c_str(), stampFile.c_str());
    written = stamps.size();
    return seconds;
}

// The feed writer's process: logs in, answers "ready", waits for a line on its input, writes
// the entries and answers "done <written> <seconds>".
inline int RunFeedWriter(const std::string& name, std::uint16_t port, const std::string& password, std::size_t count,
                         std::size_t rate, const std::string& stampFile)
{
    std::unique_ptr<CKezDbServer> writer = OpenFeedWriter(name, port, password);
    if (!writer)
        return 1;
    std::cout << "ready" << std::endl;
    std::string go;
    if (!std::getline(std::cin, go))
        return 1;
    std::size_t written = 0;
    const double seconds = WriteFeed(*writer, count, rate, stampFile, written);
    std::cout << "done " << written << ' ' << seconds << std::endl;
    return written == count ? 0 : 1;
}

// The stamps the writer kept, by entry number.
inline std::vector<std::int64_t> ReadStamps(const std::string& stampFile)
{
    std::vector<std::int64_t> stamps;
    std::ifstream in(stampFile);
    std::size_t n = 0;
    std::int64_t stamp = 0;
    while (in >> n >> stamp) {
        if (n >= stamps.size())
            stamps.resize(n + 1, -1);
        stamps[n] = stamp;
    }
    return stamps;
}

} // namespace kez::bench::journalwindow
