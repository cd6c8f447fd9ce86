// The server check on a synthetic server (--objects=N, KEZ_BENCH_CHECK_OBJECTS, default
// 1,000,000 files in folders of 1,000: the users windows' benchmark's server, made once and kept
// in the build tree between runs, support/BenchUsersServer.h). The
// coordinator runs the search and every object phase (folder links, file links, references,
// folders, file open with checksum verification) with a headless window that hands the search's
// objects back and answers each hand-shake at once. Each phase's time, from its start report
// to its end report as the window takes them (the search: from the start to the search's last
// message), is set against a plain loop of the same client-library calls over the same objects
// on the console's session in the same run; the target is 1.5 times that.
//
// Prints every figure with "met" or "MISSED" and exits 0 either way; 1 only when a run cannot
// complete. --smoke: the users benchmark's smoke server of 1,000 files.

#include "support/BenchConsole.h"
#include "support/BenchConsoleServer.h"
#include "support/BenchHome.h"
#include "support/BenchOptions.h"
#include "support/BenchUsersServer.h"

#include "base/abstractdata/RowFiles.h"
#include "base/platform/engine/core/EngineSettings.h"
#include "base/platform/kezdbi/VDBFD.h"
#include "base/platform/kezdbi/VDBFile.h"
#include "base/platform/kezdbi/VDBSearchEx.h"
#include "base/platform/win/Kernel.h"
#include "base/platform/win/Messages.h"
#include "gui/explore/search/VThreadDBSearchExMessages.h"
#include "gui/monitor/checkserver/threads/CheckServerDialogLink.h"
#include "gui/monitor/checkserver/threads/CheckServerEvents.h"
#include "gui/monitor/checkserver/threads/VThreadCheckServerCoordinator.h"

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using Coordinator = CVThreadCheckServerCoordinator;

// The port is the users benchmark's own, since both benchmarks use the same kept server.
constexpr std::uint16_t kPort = kez::bench::kUsersPort;
constexpr double kTarget = 1.5;
constexpr std::uint64_t kPerFolder = kez::bench::kUsersPerFolder;
// Keep these in step with the phases table in main: a phase listed there whose start or end report
// never arrives makes the whole run fail.
constexpr std::uint32_t kOptions = Coordinator::eOptionFileIntegrity | Coordinator::eOptionFolderLinks |
                                   Coordinator::eOptionFileLinks | Coordinator::eOptionReferences |
                                   Coordinator::eOptionFolders | Coordinator::eOptionVerifyChecksum;

// Global because the --objects option's captureless lambda writes to it; main replaces this
// full-size default once it knows whether --smoke was given.
kez::qzserver::SyntheticUsers::SSizes g_sizes = kez::bench::UsersServerSizes(false);

double Seconds(Clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

// The check window without a window: takes the messages on a thread of its own, as a dialog's
// thread would, and answers the hand-shake as soon as it takes a report.
class CHeadlessCheckWindow : public kez::win::IWindowTarget, public ICheckServerDialog
{
public:
    CHeadlessCheckWindow() : m_thread([this] { Run(); }) {}
    // The thread returns only when the queue is empty, so messages still waiting at the stop are
    // taken and their payloads freed before the join ends.
    ~CHeadlessCheckWindow() override
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_stop = true;
        }
        m_wake.notify_all();
        m_thread.join();
    }

    // True when the hand-shake came, false when the stop event did. With a stop event the
    // hand-shake is index 1, and if both are signalled the wait returns the lower index, so the
    // stop wins. Without one, the array is entered at its second element and the hand-shake is
    // index 0.
    bool WaitForPostingNextErrorMsg(HANDLE stopEvent) override
    {
        const HANDLE objects[2] = {stopEvent, m_handShake};
        return WaitForMultipleObjects(stopEvent ? 2 : 1, stopEvent ? objects : objects + 1, FALSE, INFINITE) ==
               (stopEvent ? WAIT_OBJECT_0 + 1 : WAIT_OBJECT_0);
    }

    // Only queues a copy of the message and returns, so the sender's time does not include the
    // handling. Whatever lParam points to belongs to this window from here on and is freed in
    // Take.
    DWORD Post(const MSG& msg) override
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_queue.push_back(msg);
        }
        m_wake.notify_one();
        return ERROR_SUCCESS;
    }
    DWORD SendNotify(const MSG& msg) override { return Post(msg); }
    // Handled on the caller's thread, past the queue. Take can therefore run on two threads at
    // once, which is one reason it locks results.
    bool Dispatch(const MSG& msg, LRESULT&) override
    {
        Take(msg);
        return true;
    }
    bool SendAndWait(const MSG& msg, LRESULT&) override
    {
        Take(msg);
        return true;
    }
    std::size_t RemovePosted(UINT) override { return 0; }
    void Detached() override {}

    // Take calls through this pointer for the search's messages, so main sets it before it starts
    // the coordinator.
    Coordinator* coordinator = nullptr;
    // When each report kind came first and last, and when the search ended.
    std::map<WPARAM, Clock::time_point> first;
    Clock::time_point searchFinished;
    std::size_t listed = 0;
    std::size_t rows = 0;
    // Guards the times and counts above. It is separate from m_mutex so that a sender can go on
    // posting while a message is being taken.
    std::mutex results;

private:
    // Removes one message at a time under m_mutex and handles it with the mutex released, in the
    // order of posting.
    void Run()
    {
        for (;;) {
            MSG msg;
            {
                std::unique_lock<std::mutex> lock(m_mutex);
                m_wake.wait(lock, [this] { return m_stop || !m_queue.empty(); });
                if (m_queue.empty())
                    return;
                msg = m_queue.front();
                m_queue.pop_front();
            }
            Take(msg);
        }
    }
    // Handles one message and frees its payload.
    void Take(const MSG& msg)
    {
        // Read before the lock, so that waiting for results does not shift the measured time.
        const Clock::time_point now = Clock::now();
        std::lock_guard<std::mutex> lock(results);
        if (msg.message == Coordinator::m_stcuiEventMessage) {
            // Signalled before the report is even looked at, so the coordinator's next wait is
            // held up as little as possible.
            SetEvent(m_handShake);
            std::unique_ptr<SCheckServerEvent> event(reinterpret_cast<SCheckServerEvent*>(msg.lParam));
            // emplace leaves an existing entry alone, so a kind reported many times keeps the time
            // of its first arrival.
            first.emplace(msg.wParam, now);
            if (event->pRow)
                ++rows;
        } else if (msg.message == SDBSearchExMessages::m_stcuiAddRowFiles) {
            std::unique_ptr<CVMessageDBSearchExRowFiles> batch(
                reinterpret_cast<CVMessageDBSearchExRowFiles*>(msg.lParam));
            // Each object goes back to the coordinator as input for the object phases. The rows
            // are read and counted before DeleteRows frees them; the batch itself goes with the
            // unique_ptr.
            for (CRowFilesForVListCtrlIIS* row : batch->m_vecRows)
                coordinator->AddUUIDToCheck(row->GetUUID(), row->GetType());
            listed += batch->m_vecRows.size();
            batch->DeleteRows();
        } else if (msg.message == SDBSearchExMessages::m_stcuiDone) {
            delete reinterpret_cast<CVMessageDBSearchExProgressInfo*>(msg.lParam);
        } else if (msg.message == SDBSearchExMessages::m_stcuiFinished) {
            // Ends the measured search, then tells the coordinator that no further objects will be
            // added.
            searchFinished = now;
            coordinator->SetAllUUIDsAdded();
        }
    }

    // Auto-reset and signalled at first: the first wait passes before any report was taken, and
    // each successful wait uses the signal up until Take sets it again.
    HANDLE m_handShake = CreateEventW(nullptr, FALSE, TRUE, nullptr);
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<MSG> m_queue;
    bool m_stop = false;
    // Declared last because members are built in this order: the thread starts running at once and
    // uses the mutex, the queue and the stop flag above.
    std::thread m_thread;
};

// One object of the baseline search, as the phase loops need it. They skip type 0.
struct SObject
{
    CUUID uuid;
    std::uint16_t type = 0;
};

bool IsContainer(std::uint16_t type)
{
    return type == 1 || type == 2;
}

bool CollectUuid(const char*, const VDBFD* record, void* context)
{
    // Gives up the time slice once per record; this cost is part of the baseline's time. The set
    // drops repeated ids, so the loops ask for each name once per object.
    Sleep(0);
    static_cast<std::set<CUUID>*>(context)->insert(record->uuid);
    return true;
}

bool CollectTyped(const char*, const VDBFD* record, void* context)
{
    Sleep(0);
    static_cast<std::map<CUUID, std::uint16_t>*>(context)->emplace(record->uuid, record->type);
    return true;
}

// The search as the coordinator asks for it, listing every object.
double BaselineSearch(CKezDbI& session, std::vector<SObject>& objects)
{
    // Returns the seconds taken, or -1 when the search does not start, which main treats as a
    // failed run. Results are appended, so the caller passes an empty vector.
    const Clock::time_point start = Clock::now();
    CVDBSearchEx search(session);
    CVDBSearchEx::FILTER filter;
    filter.searchText = "$freetext$TreeViewOnly$*";
    search.SetFilter(filter);
    if (!search.Start())
        return -1;
    // Polled in 10 ms steps, so the time can come out up to about one step too long.
    while (!search.IsDone())
        Sleep(10);
    // The unary plus turns the captureless lambda into a plain function pointer; the vector
    // travels through the context argument. Fetching the results counts as part of the search.
    search.EnumResult(
        +[](const char*, const VDBFD* record, void* context) {
            static_cast<std::vector<SObject>*>(context)->push_back({record->uuid, record->type});
            return true;
        },
        &objects, 0xC006C6 | eRequestName | eRequestType | eRequestFolderLinks);
    return Seconds(Clock::now() - start);
}

// The calls of one object phase of the check, in a plain loop.
double BaselinePhase(CKezDbServerBase& session, const std::vector<SObject>& objects, int kind)
{
    const Clock::time_point start = Clock::now();
    for (const SObject& object : objects) {
        const bool container = IsContainer(object.type);
        // The folder phase takes only containers, the others only the rest. Type 1 in the file
        // links phase gives true != false and is skipped; type 48 in the folder links phase gives
        // false != false and is kept.
        if (object.type == 0 || container != (kind == Coordinator::eKindFolderChild))
            continue;
        // Type 48 is left out of this phase only; the other file phases still handle it.
        if (kind == Coordinator::eKindFileLink && object.type == 48)
            continue;
        if (kind == Coordinator::eKindReference &&
            (object.type == 47 || object.type == 49 || object.type == 148 || object.type == 167 || object.type == 195 ||
             object.type == 212 || object.type == 256))
            continue;
        CVDBFile file(&session);
        std::set<CUUID> found;
        switch (kind) {
        case Coordinator::eKindFolderLink:
            file.EnumFolderLinks(object.uuid, &CollectUuid, &found, 0);
            for (const CUUID& folder : found)
                session.GetName(folder, object.uuid);
            break;
        case Coordinator::eKindFileLink:
        case Coordinator::eKindReference:
            if (kind == Coordinator::eKindFileLink)
                file.EnumFileLinks(object.uuid, &CollectUuid, &found, 0, 0);
            else
                file.EnumReferences(object.uuid, &CollectUuid, &found, 0, 0);
            for (const CUUID& target : found)
                session.GetName(target);
            break;
        case Coordinator::eKindFolderChild: {
            std::map<CUUID, std::uint16_t> children;
            session.EnumTree(object.uuid, &CollectTyped, &children, eRequestType, 3, 0, nullptr);
            // Without this the first call's entries would stay in the map, and the loop below
            // would ask for their links too. Only the second call's children are followed.
            children.clear();
            session.EnumTree(object.uuid, &CollectTyped, &children, eRequestType, 4, 0, nullptr);
            for (const auto& [child, type] : children) {
                if (IsContainer(type))
                    continue;
                CVDBFile links(&session);
                // The ids gathered here are not read afterwards; the calls are made for their
                // time.
                links.EnumFolderLinks(child, &CollectUuid, &found, 0);
            }
            break;
        }
        default:
            // The file open phase. A file that cannot be opened is passed over, with nothing to
            // close.
            if (file.Open(object.uuid, CVDBFile::eOpenRead, -1, nullptr, 0) == 0) {
                // A stored checksum equal to this value skips the calculation, so such a file
                // costs just the open and the close.
                if (!(file.GetCheckSum(CUUID()) == CCRC64(1, 1))) {
                    CCRC64 computed;
                    bool added = false;
                    const int failed = file.CalcCheckSum(computed, nullptr, &added);
                    // A mismatch costs the check the completion of its row from the server too.
                    if (failed != 0 || !(computed == file.GetCheckSum(CUUID()))) {
                        CRowFiles row(0, object.uuid, std::wstring(), object.type, 0, false);
                        row.FillColumns(&session, 0x4003, false, nullptr);
                    }
                }
                file.Close(nullptr, false);
            }
            break;
        }
    }
    return Seconds(Clock::now() - start);
}

} // namespace

int main(int argc, char** argv)
{
    const bool smoke = kez::bench::TakeFlag(argc, argv, "--smoke");
    // The order matters: --smoke picks the sizes first, then --objects or its environment variable
    // may replace the number of files.
    g_sizes = kez::bench::UsersServerSizes(smoke);
    using kez::bench::SSizeOption;
    kez::bench::ReadSizeOptions(
        argc, argv, {SSizeOption{"--objects=", "KEZ_BENCH_CHECK_OBJECTS", [](std::size_t n) { g_sizes.files = n; }}});
    const std::filesystem::path home = kez::bench::MakeBenchHome("check-server", KEZ_BENCH_CACHE_DIR);
    if (home.empty()) {
        std::fprintf(stderr, "cannot make a private home\n");
        return 1;
    }
    // Applied before the server is made or opened, so both steps run with the same settings.
    kez::engine::EngineSettings settings;
    settings.passwordIterations = 1000;
    kez::engine::ServerConnector::SetSettings(settings);
    const std::string password = kez::bench::BenchCachePassword(KEZ_BENCH_CACHE_DIR);
    const std::string name = kez::bench::UsersServerName(g_sizes);
    bool ok = kez::bench::EnsureUsersServer(g_sizes, password);
    {
        // From here each step runs only if those before it succeeded, while the clean-up below
        // runs either way. The block ends the console and its server before their home directory
        // is removed.
        kez::bench::CBenchConsole console(argv[0]);
        ok = ok && console.Start();
        kez::bench::CBenchConsoleServer server;
        ok = ok && server.Open(console.App(), name, kPort, password);
        if (ok) {
            // Declared before the coordinator, so it is destroyed after it and outlives the raw
            // pointer the coordinator was given.
            auto window = std::make_shared<CHeadlessCheckWindow>();
            const HWND handle = kez::win::CreateWindowHandle(window);
            Coordinator coordinator(server.Id(), window.get(), kOptions);
            window->coordinator = &coordinator;
            coordinator.SetWindowHandle(handle);
            // Taken before Start, so the search's figure includes starting the coordinator.
            const Clock::time_point start = Clock::now();
            int result = 0;
            ok = coordinator.Start(&result);
            // This coarse polling does not blur the figures, as the times are stamped when the
            // window takes the messages.
            while (ok && coordinator.IsRunning())
                Sleep(50);
            // Leaves the window's thread time to take what is still queued before the handle goes
            // and the results are read.
            Sleep(100);
            kez::win::DestroyWindowHandle(handle);

            std::vector<SObject> objects;
            // Runs after the check has ended, so the two do not compete for the server.
            const double searchBase = BaselineSearch(server.Connection(), objects);
            // Held while the results are read. Being declared after the window, it is released
            // before the window's destructor, whose thread may still need it to empty the queue.
            std::lock_guard<std::mutex> lock(window->results);
            // The check must have reported its end, and both searches must have found the same
            // number of objects, or the ratios would compare different work.
            ok = ok && searchBase >= 0 && window->first.count(Coordinator::eEventRunOver) != 0 &&
                 window->listed == objects.size();
            if (ok) {
                std::printf("server check of %zu objects (%zu files in folders of %llu), %zu rows\n", objects.size(),
                            g_sizes.files, static_cast<unsigned long long>(kPerFolder), window->rows);
                // 3.0 s against 2.0 s gives 1.50 and "met"; 3.2 s gives 1.60 and "MISSED". A base
                // of zero yields ratio 0 instead of a division by zero.
                const auto report = [](const char* phase, double check, double base) {
                    const double ratio = base > 0 ? check / base : 0;
                    std::printf("  %-28s %9.2f s  plain calls %9.2f s  ratio %5.2f  (target <= %.1f)  %s\n", phase,
                                check, base, ratio, kTarget, ratio <= kTarget ? "met" : "MISSED");
                };
                report("search", Seconds(window->searchFinished - start), searchBase);
                // begin and end are the wParam values of a phase's start and end reports, the keys
                // under which Take stored their times.
                const struct
                {
                    const char* name;
                    int kind;
                    WPARAM begin;
                    WPARAM end;
                } phases[] = {
                    {"folder links", Coordinator::eKindFolderLink, 2, 5},
                    {"file links", Coordinator::eKindFileLink, 6, 8},
                    {"references", Coordinator::eKindReference, 9, 11},
                    {"folders", Coordinator::eKindFolderChild, 12, 14},
                    {"file open and checksums", Coordinator::eKindFileOpen, 18, 20},
                };
                for (const auto& phase : phases) {
                    // Checked before the lookups below, because operator[] would insert a default
                    // time for a missing report and yield a meaningless duration.
                    if (!window->first.count(phase.begin) || !window->first.count(phase.end)) {
                        ok = false;
                        break;
                    }
                    // The plain loop for a phase runs here, just before its line is printed, so
                    // the lines appear one by one.
                    report(phase.name, Seconds(window->first[phase.end] - window->first[phase.begin]),
                           BaselinePhase(server.Connection(), objects, phase.kind));
                }
            }
        }
        server.Close();
    }
    // With an error code remove_all reports a failure without throwing, so leftovers in the home
    // directory do not change the exit code.
    std::error_code ignored;
    std::filesystem::remove_all(home, ignored);
    if (!ok) {
        std::fprintf(stderr, "the measurements did not complete\n");
        return 1;
    }
    return 0;
}
