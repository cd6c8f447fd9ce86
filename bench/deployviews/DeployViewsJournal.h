#pragma once

// The finished-tasks measurement's server: the journal of `entries` finished deploy tasks
// written with the deploy-task journal writer (every tenth one failed, with three unsuccessful
// files and a message), made once and kept in the build tree; and the plain way to list them:
// the finished view's SELECT enumerated row by row with the journal reader over each Data text.

#include "support/BenchServerCopy.h"
#include "support/BenchSyntheticServer.h"

#include "base/abstractdata/DBTask.h"
#include "base/abstractdata/SysJournalEntry.h"
#include "base/deploy/xml/DeployTaskJournalReader.h"
#include "base/deploy/xml/DeployTaskJournalWriter.h"
#include "base/platform/kezdbi/VDBEngine.h"
#include "base/platform/kezdbi/VDBField.h"
#include "base/platform/kezdbi/VDBRow.h"
#include "base/servers/KezDbServer.h"
#include "base/utilities/TextConversion.h"
#include "gui/taskviews/finished/ThreadSearchFinishedDeployTasks.h"

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace kez::bench::deployviews {

// Marks a journal server whose entries are all written.
inline constexpr const char* kJournalProject = "Journal";

inline std::string JournalServerName(std::size_t entries)
{
    return "DeployJournal" + std::to_string(entries);
}

// The journal entry of finished task n.
inline SSysJournalEntry FinishedTaskEntry(std::size_t n)
{
    const bool failed = n % 10 == 9;
    SDeployTaskFinishedData summary;
    summary.taskId = CUUID(static_cast<std::uint32_t>(n), 0x5151, 0x4000, {0x80, 0, 0, 0, 0, 0, 0, 2});
    summary.taskName = L"Nightly deploy " + std::to_wstring(n % 500);
    summary.host = L"BENCHVIEWS" + std::to_wstring(n % 20);
    summary.taskOwner = n % 3 == 0 ? L"Administrator" : L"operator" + std::to_wstring(n % 7);
    summary.sourceServer = L"Source" + std::to_wstring(n % 4) + L"@LOCALHOST";
    summary.startTime = 1'700'000'000 + static_cast<std::int64_t>(n) * 60;
    summary.endTime = summary.startTime + 45 + static_cast<std::int64_t>(n % 300);
    summary.filesProcessed = static_cast<std::int32_t>(10 + n % 90);
    summary.bytesProcessedSuccess = static_cast<std::int64_t>(summary.filesProcessed) * 16384;
    summary.taskStatus = failed ? 3 : 2;
    summary.text = L"Copied " + std::to_wstring(summary.filesProcessed) + L" objects to their servers.";
    SSysJournalEntry entry;
    entry.date = summary.endTime;
    entry.applicationId = CDBTask::DeployTaskApplicationID();
    entry.alertLevel = failed ? SSysJournalEntry::kAlertLevelFailure : SSysJournalEntry::kAlertLevelSuccess;
    entry.systemId = summary.taskId;
    if (!failed) {
        entry.data = WriteDeployTaskFinishedDataToXml(summary);
        return entry;
    }
    std::vector<SDeployTaskJournalItem> items;
    for (int f = 0; f < 3; ++f) {
        SDeployTaskJournalItem item;
        item.file.fileName = L"shot" + std::to_wstring(n) + L"_" + std::to_wstring(f) + L".scn";
        item.file.objectType = 48;
        item.file.destinationServer = L"Target" + std::to_wstring(f) + L"@LOCALHOST";
        item.file.fileId =
            CUUID(static_cast<std::uint32_t>(n), static_cast<std::uint16_t>(f), 0x4000, {0x80, 0, 0, 0, 0, 0, 0, 3});
        item.file.errorMessage = L"Deploy Direct Copy NOT successful! (Reason: the target is full)";
        item.file.errorTime = summary.endTime;
        item.file.onDestinationServer = true;
        items.push_back(std::move(item));
    }
    SDeployTaskJournalItem message;
    message.isMessage = true;
    message.time = summary.endTime;
    message.message = L"Cannot connect to the destination server Target3@LOCALHOST";
    items.push_back(std::move(message));
    entry.data = WriteDeployTaskJournalToXml(summary, items);
    return entry;
}

// The journal server of `entries` entries, made when it is missing (four writers side by side)
// and kept.
inline bool EnsureJournalServer(std::size_t entries, std::uint16_t port, const std::string& password)
{
    const std::string name = JournalServerName(entries);
    return EnsureBenchServer(
        name, port, password, kJournalProject,
        [&](kez::engine::IServerEngine& engine, kez::engine::SessionId session, CVDBConstants::DBERROR& error) {
            constexpr std::size_t kWriters = 4;
            std::atomic<bool> ok{true};
            std::vector<std::thread> writers;
            for (std::size_t w = 0; w < kWriters; ++w)
                writers.emplace_back([&, w] {
                    std::unique_ptr<CKezDbServer> writer = LogInCopyServer(name, port, password);
                    CVDBConstants::DBERROR failure;
                    for (std::size_t n = w; ok && writer && n < entries; n += kWriters)
                        if (!WriteSysJournalEntry(writer.get(), FinishedTaskEntry(n), failure)) {
                            std::fprintf(stderr, "journal entry %zu: %s\n", n, failure.GetText().c_str());
                            ok = false;
                        }
                    ok = ok && writer;
                });
            for (std::thread& writer : writers)
                writer.join();
            CUUID project;
            return ok && engine.AddContainer(session, CUUID(), kJournalProject, 2, project, error);
        });
}

struct SPlainSearch
{
    double firstRow = 0; // seconds until the first row was read
    double all = 0;      // seconds until every row was read
    std::size_t rows = 0;
    std::size_t unreadable = 0;
};

// The finished view's statement (no filter) on the session, each row's Data read by the
// journal reader.
inline bool PlainJournalSearch(const CKezDbI& session, SPlainSearch& result)
{
    using Clock = std::chrono::steady_clock;
    struct SState
    {
        Clock::time_point start;
        SPlainSearch& result;
    } state{Clock::now(), result};
    result = {};
    const std::string statement = kez::taskviews::BuildSearchFinishedDeployTasksStatement({});
    CVDBEngine engine(&session);
    const auto onRow = [](const CVDBRow* row, void* data) {
        auto* into = static_cast<SState*>(data);
        if (into->result.rows++ == 0)
            into->result.firstRow = std::chrono::duration<double>(Clock::now() - into->start).count();
        SDeployTaskJournalEntry entry;
        if (row == nullptr || row->size() != 5 ||
            !ReadDeployTaskJournalFromXml(kez::utils::FromUtf8((*row)[4].GetString()), entry))
            ++into->result.unreadable;
        return true;
    };
    const int rows = engine.ExecuteRQLStatementAndEnumDBRow(statement.c_str(), +onRow, &state, 10);
    result.all = std::chrono::duration<double>(Clock::now() - state.start).count();
    if (rows < 0) {
        std::fprintf(stderr, "the journal's SELECT failed: %s\n", engine.GetLastErrorLocal().GetText().c_str());
        return false;
    }
    return true;
}

} // namespace kez::bench::deployviews
