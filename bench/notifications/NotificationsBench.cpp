// Row changes of "sys_Alert" on the embedded server until a window of this process hears them,
// each timed against a baseline in the same run:
//   burst   N subject changes through the whole chain (the client library's callback, the
//           distributor's input queue and worker thread, the output queue, the idle drain with
//           its "RQL GET" read, the alerts cache and the window receiver's registered message),
//           against the library's own callbacks of the same N changes plus the same N "RQL GET"
//           reads in a plain loop
//   single  the median delay of one change, from the write to the window's message
//   stall   the longest call of the idle drain on the window thread during the burst
//
// The writer is a second session of this process, on a thread of its own. N comes from
// --changes=N or KEZ_BENCH_CHANGES (default 100,000), the single changes from --singles=M or
// KEZ_BENCH_SINGLES (default 100). The server lives in a temporary folder removed at the end.

#include "support/BenchOptions.h"
#include "support/RecordingWindowTarget.h"

#include "base/abstractdata/RowLog.h"
#include "base/abstractdata/RowSysAlert.h"
#include "base/abstractdata/RowUserTablesGeneric.h"
#include "base/abstractdata/UserTablesUtilities.h"
#include "base/platform/engine/core/ServerConnector.h"
#include "base/platform/kezdbi/VDBEngine.h"
#include "base/platform/win/Messages.h"
#include "base/platform/win/NameResolution.h"
#include "base/platform/win/NameResolutionTable.h"
#include "base/serverdata/ServerAttachment.h"
#include "base/serverdata/VQZServerData.h"
#include "base/serverdata/VQZServersData.h"
#include "base/serverdata/VUpdateInDBEngineReceiverWin.h"
#include "base/servers/KezDbServer.h"
#include "base/servers/KezDbServers.h"
#include "base/servers/RegisteredServerLookup.h"
#include "base/servers/ServerConnectionShell.h"
#include "base/servers/SessionPools.h"
#include "base/servers/VExecuteSessions.h"
#include "base/utilities/LightLock.h"
#include "base/utilities/ProgramConstants.h"
#include "base/utilities/TextConversion.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using SUpdate = CKezDbI::SUpdateInDBEngine;

// The name, password and port below are used both to create the server and to open the two
// sessions, so the narrow and wide forms of each text must stay equal.
constexpr const char* kServer = "Bench";
constexpr const wchar_t* kServerWide = L"Bench";
constexpr const char* kPassword = "bench secret";
constexpr const wchar_t* kPasswordWide = L"bench secret";
constexpr std::uint16_t kPort = 19396;
constexpr std::uint32_t kLoginMask = 0x43F;
// The one notification kind counted here; both the library's receiver and the window's receiver
// drop every other kind, so the two sides count the same sort of event.
constexpr std::uint32_t kKindRowUpdate = 14;
const CUUID kApplication("49DEE533-C6FB-4837-9841B0BF403E0C89");
// The inserted alert row carries this level, every UPDATE selects by it and the cache lookup at
// the end uses it again. Were they to differ, the updates would miss the row and no change would
// ever be heard.
constexpr int kLevel = 10;
// The longest a change may take to arrive before the run gives up.
constexpr auto kPatience = 120s;

std::size_t g_nChanges = 100000;
std::size_t g_nSingles = 100;

// Converts the clock's own ticks to fractional seconds, so 1,500 ms becomes 1.5; callers multiply
// by 1000 where they report milliseconds.
double Seconds(Clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

// The application side the connections expect: log rows are dropped, no server is looked up by
// name, and the two session pools.
class CShell : public IServerConnectionShell
{
public:
    // Installing hands back the shell that was set before, and the destructor puts it back.
    // Objects of this kind must therefore end in the reverse order of their creation, as locals
    // do. CNoLookup and CPools work the same way.
    CShell() { m_previous = KezServers::SetServerConnectionShell(this); }
    ~CShell() override { KezServers::SetServerConnectionShell(m_previous); }
    bool SendLogRowToMainFrame(CRowLog* row) override
    {
        // The row belongs to this method once it is handed over, so it has to be deleted here even
        // though nothing is logged.
        delete row;
        return true;
    }
    DBVERSION GetApplicationVersion() const override { return DBVERSION{4, 2, 0, 17, false}; }

private:
    IServerConnectionShell* m_previous = nullptr;
};

class CNoLookup : public IRegisteredServerLookup
{
public:
    CNoLookup() { m_previous = KezServers::SetRegisteredServerLookup(this); }
    ~CNoLookup() override { KezServers::SetRegisteredServerLookup(m_previous); }
    CKezDbServer* GetRegisteredServerByName(const std::wstring&) const override { return nullptr; }

private:
    IRegisteredServerLookup* m_previous = nullptr;
};

class CPools : public ISessionPools
{
public:
    CPools() : m_execute(4, false, L"Kez execute"), m_work(4, false, L"Kez work")
    {
        m_previous = KezServers::SetSessionPools(this);
    }
    ~CPools() override { KezServers::SetSessionPools(m_previous); }
    CVExecuteSessions* GetExecuteSessions() const override { return &m_execute; }
    CVExecuteSessions* GetWorkSessions() const override { return &m_work; }

    // Mutable because the interface's const getters hand out non-const pointers. Public because
    // RunAll empties both pools itself before the server is unregistered.
    mutable CVExecuteSessions m_execute;
    mutable CVExecuteSessions m_work;

private:
    ISessionPools* m_previous = nullptr;
};

// Opens a connection and logs in, in that order; the login is not tried when the opening fails.
// Either failure prints the connection's error and gives null, which RunAll checks before it uses
// the session.
std::unique_ptr<CKezDbServer> Connect()
{
    auto connection =
        std::make_unique<CKezDbServer>(L"", L"", 0, CKezDbI::ePriorityHigh, L"NULL", CKezDbI::eAccessReadWrite,
                                       static_cast<CKezDbI::eReceiveNotification>(kLoginMask), L"NULL", 15000, true);
    if (!connection->OpenServerAny(kServerWide, L"localhost", kPort) ||
        !connection->DoLogin(L"Administrator", kPasswordWide)) {
        std::fprintf(stderr, "no session: %s\n", connection->GetLastErrorStr().c_str());
        return nullptr;
    }
    return connection;
}

// Runs one statement on the session given, with an engine object made for this call only. The
// window thread and the writer thread both come through here, each with a session of its own.
bool Run(CKezDbServerBase* session, const std::string& statement, CVDBResult* result = nullptr)
{
    CVDBEngine engine(session);
    CVDBResult rows;
    // Only -1 means failure; any other answer, zero included, counts as success.
    const bool ok = engine.ExecuteRQLStatementAndGetDBResult(statement.c_str(), rows) != -1;
    if (!ok)
        std::fprintf(stderr, "%s: %s\n", statement.c_str(), engine.GetLastErrorLocal().GetText().c_str());
    // The caller's result is replaced on failure too, so the return value has to be looked at
    // before the rows.
    if (result)
        *result = std::move(rows);
    return ok;
}

// The subject goes between the quotes as it is and must not contain a quote itself; the callers
// build it from fixed words, digits and hyphens. The subject "base-1-0" gives UPDATE [sys_Alert]
// SET Subject = 'base-1-0' WHERE Level = 10.
std::string SubjectChange(const std::string& subject)
{
    return "UPDATE [sys_Alert] SET Subject = '" + subject + "' WHERE Level = " + std::to_string(kLevel);
}

// The writing session on a thread of its own: a burst of changes, or one change whose start it
// keeps.
class CWriter
{
public:
    explicit CWriter(std::unique_ptr<CKezDbServer> session) : m_session(std::move(session)) {}
    // A std::thread destroyed while still joinable ends the process, and the running thread uses
    // m_session, so it is waited for before any member goes.
    ~CWriter() { Join(); }

    void StartBurst(std::size_t count, const std::string& prefix)
    {
        // The earlier thread must be finished first: it still writes m_ok, and assigning to a
        // joinable std::thread would end the process.
        Join();
        m_ok = true;
        // Count and prefix are captured by value, because the caller's prefix is a temporary that
        // is gone before the thread is done.
        m_thread = std::thread([this, count, prefix] {
            // The first failed statement ends the burst; Join then reports false and the listener
            // never reaches its full count.
            for (std::size_t i = 0; i < count && m_ok; ++i)
                m_ok = Run(m_session.get(), SubjectChange(prefix + std::to_string(i)));
        });
    }
    // The thread writes through the reference to started, so the caller must keep that variable
    // alive until Join has returned.
    void StartOne(const std::string& subject, std::atomic<std::int64_t>& started)
    {
        Join();
        m_ok = true;
        m_thread = std::thread([this, subject, &started] {
            // Taken on the writer's thread just before the statement, so that the time needed to
            // start the thread is not part of the measured delay. The raw tick count is kept
            // because it fits an atomic integer; BM_SingleChange turns it back into a time point.
            started = Clock::now().time_since_epoch().count();
            m_ok = Run(m_session.get(), SubjectChange(subject));
        });
    }
    // May be called repeatedly, or with nothing started: it then waits for nothing and gives the
    // last outcome, which is true at the beginning.
    bool Join()
    {
        if (m_thread.joinable())
            m_thread.join();
        return m_ok;
    }

private:
    std::unique_ptr<CKezDbServer> m_session;
    std::thread m_thread;
    std::atomic<bool> m_ok{true};
};

// The library's own callback: counts the row changes it is told of and keeps the last.
class CCountingReceiver : public CKezDbIUpdateInDBEngineReceiver
{
public:
    void OnNotification(const SUpdate& para) override
    {
        if (para.kind != kKindRowUpdate)
            return;
        {
            // The count and the last change are updated together under the lock, so Last never
            // sees a half-written record. The waiter is woken after the lock is released and need
            // not block on it at once.
            std::lock_guard lock(m_mutex);
            ++m_count;
            m_last = para;
        }
        m_signal.notify_all();
    }
    bool WaitFor(std::size_t count)
    {
        std::unique_lock lock(m_mutex);
        // The predicate is tested before the first wait, so changes that came in before this call
        // are counted as well. False means that kPatience ran out first.
        return m_signal.wait_for(lock, kPatience, [&] { return m_count >= count; });
    }
    // Has to run before the next burst starts, or changes of that burst could be wiped from the
    // count. The last change is left as it was.
    void Reset()
    {
        std::lock_guard lock(m_mutex);
        m_count = 0;
    }
    SUpdate Last()
    {
        std::lock_guard lock(m_mutex);
        return m_last;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_signal;
    std::size_t m_count = 0;
    SUpdate m_last;
};

// The window's receiver: wants the row changes of the alerts table.
class CAlertsWindowReceiver : public IVUpdateInDBEngineReceiverWin
{
public:
    explicit CAlertsWindowReceiver(HWND& window) : IVUpdateInDBEngineReceiverWin(window) {}
    bool OnNotification(const std::uint16_t&, const SUpdateInDBEngine& item) override
    {
        // Both tests are needed: a row update of another table has the same kind, and would
        // otherwise add to the number of messages the burst waits for.
        return item.kind == kKindRowUpdate && item.first == CRowSysAlert::GetDescription().m_uuidTable;
    }
};

// What the benchmark functions work on. They are registered as plain function pointers and take no
// context, so it reaches them through g_run. The raw pointers refer to locals of RunAll and are
// valid only until it resets g_run.
struct SRun
{
    CPools* pools = nullptr;
    CKezDbServer* connection = nullptr;
    std::uint16_t serverId = 0;
    CWriter* writer = nullptr;
    // Null until the server is attached; the benchmarks run only after that.
    CVQZServerData* data = nullptr;
    std::shared_ptr<kez::test::RecordingWindowTarget> target;
    // Row-change messages the window was handed, and when the last came.
    std::size_t received = 0;
    Clock::time_point lastReceived;
    std::string lastSubject;
};
SRun g_run;
// Raised for each burst and each single change, across all benchmarks, so no subject is used twice
// in a run. BM_SingleChange depends on this to tell its own change from an earlier one.
int g_round = 0;

// Figures for the summary.
double g_baselineSeconds = 0;
// These figures stay 0 when their benchmark does not run or stops early. The summary reads 0 as
// "not measured" and gives no "met" for it.
double g_callbackSeconds = 0;
double g_readSeconds = 0;
double g_chainSeconds = 0;
double g_stallMs = 0;
double g_singleMedianMs = 0;
std::size_t g_chainReceived = 0;
bool g_chainComplete = false;

// One pass of the window thread: the idle drain, then the messages it posted. Answers how long
// the drain held the thread.
Clock::duration Pump(long pass)
{
    const auto start = Clock::now();
    g_run.data->ProcessAllNotificationQueuesOnIdle(pass);
    // Read before the delivery, so the time spent in the window's message handler counts towards
    // the whole chain but not towards the stall.
    const auto held = Clock::now() - start;
    g_run.target->DeliverAll();
    return held;
}

void BM_BaselineCallbackAndReads(benchmark::State& state)
{
    CCountingReceiver receiver;
    // The receiver is registered on the same connection the chain uses, and taken off again at the
    // end, so that the later benchmarks do not carry the cost of this extra callback.
    if (!g_run.connection->Register(&receiver, true)) {
        state.SkipWithError("the callback could not be registered");
        return;
    }
    for (auto _ : state) {
        receiver.Reset();
        const auto start = Clock::now();
        g_run.writer->StartBurst(g_nChanges, "base-" + std::to_string(++g_round) + "-");
        const bool heard = receiver.WaitFor(g_nChanges);
        // Taken before the writer is joined, so the callback time ends with the last change heard
        // and not with the end of the writer's thread.
        const auto heardAt = Clock::now();
        // Join stands first in the condition so that the writer is waited for even when the
        // changes were not all heard.
        if (!g_run.writer->Join() || !heard) {
            state.SkipWithError("the baseline changes were not all heard");
            break;
        }
        // The record's second and third identifiers form the path of the "RQL GET". All changes
        // hit the same row, so reading that one path N times matches the reads the chain makes for
        // the burst.
        const SUpdate last = receiver.Last();
        const std::string read =
            "RQL GET {" + last.second.ToString(CUUID::uuidFmt) + "}.{" + last.third.ToString(CUUID::uuidFmt) + "}";
        const auto readStart = Clock::now();
        bool ok = true;
        for (std::size_t i = 0; i < g_nChanges && ok; ++i) {
            CVDBResult result;
            // An empty answer counts as a failed read; otherwise a path that finds nothing would
            // make the baseline look faster than it is.
            ok = Run(g_run.connection, read, &result) && !result.empty();
            benchmark::DoNotOptimize(result);
        }
        const auto end = Clock::now();
        if (!ok) {
            state.SkipWithError("a baseline read failed");
            break;
        }
        g_callbackSeconds = Seconds(heardAt - start);
        g_readSeconds = Seconds(end - readStart);
        g_baselineSeconds = g_callbackSeconds + g_readSeconds;
        // The two parts run one after the other and are added: 2 s of callbacks and 3 s of reads
        // give a baseline of 5 s, and the chain then meets its target up to 7.5 s.
        state.SetIterationTime(g_baselineSeconds);
    }
    g_run.connection->UnRegisterUpdateInDBEngineReceiver(&receiver, nullptr, false);
}

void BM_ChainBurst(benchmark::State& state)
{
    for (auto _ : state) {
        g_run.received = 0;
        Clock::duration stall{};
        const auto start = Clock::now();
        g_run.writer->StartBurst(g_nChanges, "chain-" + std::to_string(++g_round) + "-");
        long pass = 0;
        // The window thread pumps without sleeping, as the messages can only arrive through its
        // own passes. The time limit ends the loop if changes are missing.
        while (g_run.received < g_nChanges && Clock::now() - start < kPatience) {
            stall = std::max(stall, Pump(pass));
            ++pass;
        }
        const bool written = g_run.writer->Join();
        g_chainReceived = g_run.received;
        g_chainComplete = written && g_run.received >= g_nChanges;
        // Ends at the last message and not at the end of the loop, so the writer's join is left
        // out.
        g_chainSeconds = Seconds(g_run.lastReceived - start);
        g_stallMs = Seconds(stall) * 1000;
        state.SetIterationTime(g_chainSeconds);
        state.counters["stall_ms"] = g_stallMs;
        if (!g_chainComplete) {
            state.SkipWithError("the window did not hear every change");
            break;
        }
    }
}

void BM_SingleChange(benchmark::State& state)
{
    for (auto _ : state) {
        std::vector<double> delays;
        for (std::size_t i = 0; i < g_nSingles; ++i) {
            // Whatever is still on its way goes first.
            for (long pass = 0; pass < 100000 && g_run.data->ProcessAllNotificationQueuesOnIdle(pass); ++pass)
                g_run.target->DeliverAll();
            // The loop above stops on the pass whose drain reports nothing more, without
            // delivering after it; messages posted by that pass are handed over here, before the
            // count is noted.
            g_run.target->DeliverAll();
            const std::size_t before = g_run.received;
            std::atomic<std::int64_t> started{0};
            const std::string subject = "single-" + std::to_string(++g_round);
            g_run.writer->StartOne(subject, started);
            const auto begin = Clock::now();
            long pass = 0;
            // A new message alone is not enough, since it could belong to another change; the wait
            // ends only when the subject just written has arrived, or after ten seconds.
            while ((g_run.received == before || g_run.lastSubject != subject) && Clock::now() - begin < 10s) {
                Pump(pass++);
                std::this_thread::yield();
            }
            // Join comes first here as well: the thread writes to the local variable started,
            // which must not go out of scope before the thread is done.
            if (!g_run.writer->Join() || g_run.lastSubject != subject) {
                state.SkipWithError("a single change was not heard");
                return;
            }
            // The ticks come from the same steady clock of the same process, so they can be
            // subtracted from the arrival time directly.
            const Clock::time_point from{Clock::duration(started.load())};
            delays.push_back(Seconds(g_run.lastReceived - from) * 1000);
        }
        std::sort(delays.begin(), delays.end());
        // The element at half the size: of 100 sorted delays this is index 50, the 51st smallest,
        // with no averaging of the two in the middle.
        g_singleMedianMs = delays[delays.size() / 2];
        state.counters["median_ms"] = g_singleMedianMs;
        state.SetIterationTime(g_singleMedianMs / 1000);
    }
}

void ReadSettings(int& argc, char** argv)
{
    using kez::bench::SSizeOption;
    kez::bench::ReadSizeOptions(
        argc, argv,
        {SSizeOption{"--changes=", "KEZ_BENCH_CHANGES", [](std::size_t n) { g_nChanges = n; }},
         SSizeOption{"--singles=", "KEZ_BENCH_SINGLES", [](std::size_t n) { g_nSingles = n; }}});
}

const char* Verdict(bool met)
{
    return met ? "met" : "MISSED";
}

// The server, the chain and the benchmarks; false when the server could not be set up.
bool RunAll()
{
    CShell shell;
    CNoLookup lookup;
    CVDBConstants::DBERROR error;
    if (!kez::engine::ServerConnector::CreateServer({"LOCALHOST", kServer, kPort, kPassword}, error)) {
        std::fprintf(stderr, "no server: %s\n", error.GetText().c_str());
        return false;
    }
    const std::string computer = kez::utils::ToUtf8(GetLocalComputerName());
    // The resolver that was installed before is kept and put back at the end of this function,
    // also when no session could be opened.
    const auto previousResolver = kez::win::NameResolution::Install(
        std::make_shared<kez::win::NameResolutionTable>(std::vector<kez::win::NameResolutionTable::SHost>{
            {"localhost", {"127.0.0.1"}, {}}, {computer, {"10.1.2.99"}, {}}}));

    bool ok = false;
    std::unique_ptr<CKezDbServer> connection = Connect();
    std::unique_ptr<CKezDbServer> writerSession = Connect();
    CKezDbServers* servers = CKezDbServers::GetInstance();
    // An id of 0 stands for no registered server; the whole measuring block is then skipped and
    // only the clean-up below runs.
    const std::uint16_t serverId = connection ? servers->RegisterServer(connection.get()) : 0;
    if (serverId != 0 && writerSession) {
        CPools pools;
        CVQZServersData registry;
        CVQZServersData* previousRegistry = KezServerData::SetServersData(&registry);
        // The row all later updates change. It must exist before the first burst, since an UPDATE
        // that matches no row produces no change to hear. Text values are passed with their own
        // quotes.
        std::string insert;
        CRowUserTablesGeneric::BuildInsertStatement(
            insert, CRowSysAlert::GetDescription(),
            {{KezDbDB::eDataTypeShort, CRowSysAlert::eColLevel, std::to_string(kLevel)},
             {KezDbDB::eDataTypeUUID, CRowSysAlert::eColApplicationID, kApplication.ToFullString()},
             {KezDbDB::eDataTypeText, CRowSysAlert::eColSubject, "'Task done'"},
             {KezDbDB::eDataTypeText, CRowSysAlert::eColDescription, "'The task is done'"}});
        // Takes over the second session. As a local of this block it ends, and closes the session,
        // before the first connection is released below.
        CWriter writer(std::move(writerSession));
        g_run.pools = &pools;
        g_run.connection = connection.get();
        g_run.serverId = serverId;
        g_run.writer = &writer;
        g_run.target = std::make_shared<kez::test::RecordingWindowTarget>();
        g_run.target->SetHandler([](const MSG& msg) {
            // The message's wParam carries a record that the handler owns. It is taken over before
            // the message number is tested, so records of other messages are freed too.
            std::unique_ptr<CDynamicCastEnabler> record(reinterpret_cast<CDynamicCastEnabler*>(msg.wParam));
            if (msg.message != IVUpdateInDBEngineReceiverWin::m_stcuiMessageIdRowUpdate)
                return LRESULT{0};
            ++g_run.received;
            g_run.lastReceived = Clock::now();
            // The message has already been counted, so a record of another type raises the count
            // but leaves the subject alone. A null string is stored as an empty subject.
            if (auto* update = dynamic_cast<IVUpdateInDBEngineReceiverWin::SMessageRowUpdate*>(record.get()))
                g_run.lastSubject = update->field.GetString() ? update->field.GetString() : "";
            return LRESULT{0};
        });
        // The receiver keeps to this window through a reference, so the handle is made before the
        // receiver and destroyed after it.
        HWND window = kez::win::CreateWindowHandle(g_run.target);
        if (Run(connection.get(), insert) && KezServerData::AttachServer(*connection, serverId)) {
            g_run.data = registry.GetServerData(serverId);
            CAlertsWindowReceiver receiver(window);
            auto& updates = g_run.data->m_UpdateInDBEngineDistributor;
            updates.AddReceiver(updates.GetReceiverSet(), &receiver, true);
            // Set once the set-up has worked, before anything is measured. A missed target or a
            // skipped benchmark therefore does not change the exit code, only the printed verdict.
            ok = true;

            using CFunction = void (*)(benchmark::State&);
            const std::pair<const char*, CFunction> benchmarks[] = {
                {"BM_BaselineCallbackAndReads", BM_BaselineCallbackAndReads},
                {"BM_ChainBurst", BM_ChainBurst},
                {"BM_SingleChange", BM_SingleChange},
            };
            // One iteration each, since a single one already covers the whole burst or all single
            // changes. Manual time makes the library report the seconds the functions set, instead
            // of its own measurement around the loop.
            for (const auto& [name, function] : benchmarks)
                benchmark::RegisterBenchmark(name, function)
                    ->UseManualTime()
                    ->Iterations(1)
                    ->Unit(benchmark::kMillisecond);
            benchmark::RunSpecifiedBenchmarks();

            const CVRowSysAlertData* alert = g_run.data->m_Alerts.FindAlert(kApplication, kLevel);
            // Without a baseline the ratio is 0, which the verdict below refuses; dividing by it
            // would give no usable figure.
            const double ratio = g_baselineSeconds > 0 ? g_chainSeconds / g_baselineSeconds : 0;
            std::printf("\nwriter: a second session on a thread of this process\n");
            std::printf("burst of %zu changes: chain %.1f ms (%zu heard), baseline %.1f ms (callbacks %.1f ms + "
                        "reads %.1f ms), %.2fx; target the chain within 1.5 times the baseline in the burst %s\n",
                        g_nChanges, g_chainSeconds * 1000, g_chainReceived, g_baselineSeconds * 1000,
                        g_callbackSeconds * 1000, g_readSeconds * 1000, ratio,
                        Verdict(g_chainComplete && ratio > 0 && ratio <= 1.5));
            std::printf("single change, median of %zu: %.2f ms; target under 100 ms %s\n", g_nSingles, g_singleMedianMs,
                        Verdict(g_singleMedianMs > 0 && g_singleMedianMs < 100));
            // Printed without a target: the drain only tries the queue's lock, so this is the
            // longest single pass (its "RQL GET" read included), not a wait on a busy queue.
            std::printf("longest idle-drain call during the burst: %.2f ms\n", g_stallMs);
            std::printf("alerts cache subject after the run: %s\n",
                        alert ? kez::utils::ToUtf8(alert->GetSubject()).c_str() : "(none)");

            // The receiver is a local of this block and the distributor holds its address, so it
            // is removed before the block ends, and before the server is detached.
            updates.RemoveReceiver(updates.GetReceiverSet(), &receiver);
            KezServerData::DetachServer(*connection, serverId);
        }
        kez::win::DestroyWindowHandle(window);
        // Drops the pointers to locals that are about to end, along with this reference to the
        // window's target.
        g_run = SRun{};
        pools.m_execute.RemoveSessionsOfServer(serverId, false);
        pools.m_work.RemoveSessionsOfServer(serverId, false);
        KezServerData::SetServersData(previousRegistry);
        // The display name is asked of the connection, so this must come before the connection is
        // released.
        servers->UnregisterServer(CKezDbServerBase::GetDisplayName(connection.get()));
    }
    connection.reset();
    CKezDbServers::Instance(CKezDbServers::eDelete);
    {
        // The guard has a block of its own, so the table is cleared under the lock and the lock is
        // released before the resolver is put back.
        CVLightLockGuard guard(CKezDbServers::GetLock());
        CKezDbServers::GetTable().Clear();
    }
    kez::win::NameResolution::Install(previousResolver);
    return ok;
}

} // namespace

int main(int argc, char** argv)
{
    // The bench's own options are read first, because any argument the benchmark library does not
    // know ends the run just below.
    ReadSettings(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;

    std::string rootText = (std::filesystem::temp_directory_path() / "kez-bench-XXXXXX").string();
    // mkdtemp replaces the six X characters in place, so it needs the string's writable buffer;
    // afterwards rootText holds the real folder name.
    if (::mkdtemp(rootText.data()) == nullptr) {
        std::perror("mkdtemp");
        return 1;
    }
    const std::filesystem::path root = rootText;
    // The user folders are pointed into the temporary root before the server is created, so what
    // is stored under them goes when the root is removed.
    for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"}) {
        const std::filesystem::path folder = root / name;
        std::filesystem::create_directories(folder);
        ::setenv(name, folder.c_str(), 1);
    }
    ::setenv("KEZ_NAMING_ROOT", (root / "naming").c_str(), 1);
    ::setenv("KEZ_KEY_STORE", "file", 1);
    kez::engine::EngineSettings settings;
    settings.passwordIterations = 1000;
    kez::engine::ServerConnector::SetSettings(settings);

    const bool ok = RunAll();
    benchmark::Shutdown();
    // RunAll has released its sessions by now, and the folder is removed whether the set-up worked
    // or not.
    std::filesystem::remove_all(root);
    return ok ? 0 : 1;
}
