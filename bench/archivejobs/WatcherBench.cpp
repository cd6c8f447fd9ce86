// Watched folders: N archive files (default 1,000, --watched-files=N or
// KEZ_BENCH_WATCHED_FILES) written into a watched folder, evenly within 0.9 s. Reports the
// delay of the folder's message after the last write (target 400 to 600 ms), how many
// messages came (target 1) and how many archive files a search of the folder then finds
// (target all N). The files are plain files with the archive extension: the watcher only
// sees names and writes, it never opens them.

#include "ArchiveJobsBench.h"

#include "base/archives/VDirectoryWatcher.h"
#include "base/platform/win/Messages.h"
#include "base/utilities/FileSearcher.h"
#include "support/RecordingWindowTarget.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr double kTargetDelayFromMs = 400;
constexpr double kTargetDelayToMs = 600;

std::size_t g_nFiles = 1000;

const kez::bench::SArchiveJobsOption g_filesOption({"--watched-files=", "KEZ_BENCH_WATCHED_FILES",
                                                    [](std::size_t n) { g_nFiles = n; }});

bool WriteArchiveFile(const std::filesystem::path& path)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    static const char kContent[256] = "KZA";
    const bool written = ::write(fd, kContent, sizeof kContent) == static_cast<ssize_t>(sizeof kContent);
    return ::close(fd) == 0 && written;
}

void BM_WatchedFolderBurst(benchmark::State& state)
{
    const std::filesystem::path folder = kez::bench::ArchiveJobsRoot() / "watched";
    // The receiver owns each message's folder text.
    auto target = std::make_shared<kez::test::RecordingWindowTarget>([](const MSG& msg) -> LRESULT {
        if (msg.message == CVDirectoryWatcher::GetMessageId())
            delete reinterpret_cast<std::wstring*>(msg.wParam);
        return 0;
    });
    HWND window = kez::win::CreateWindowHandle(target);
    double delayMs = 0;
    std::size_t messages = 0;
    unsigned int found = 0;

    for (auto _ : state) {
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        CVDirectoryWatcher watcher(&window);
        if (!watcher.Start() || !watcher.AddFolder(folder.wstring(), CVDirectoryWatcher::m_stcdwArchivesFilter)) {
            state.SkipWithError("the folder cannot be watched");
            break;
        }

        const Clock::time_point start = Clock::now();
        bool written = true;
        for (std::size_t i = 0; i < g_nFiles && written; ++i) {
            std::this_thread::sleep_until(start + 900ms * i / g_nFiles);
            written = WriteArchiveFile(folder / ("archive" + std::to_string(i) + ".kza"));
        }
        const Clock::time_point lastWrite = Clock::now();
        if (!written) {
            state.SkipWithError("cannot write the archive files");
            break;
        }

        // The message, then a while longer for any second one.
        while (target->PendingCount() == 0 && Clock::now() - lastWrite < 10s)
            std::this_thread::sleep_for(1ms);
        const Clock::time_point heard = Clock::now();
        std::this_thread::sleep_for(1s);
        messages = target->PendingCount();
        delayMs = messages > 0 ? std::chrono::duration<double, std::milli>(heard - lastWrite).count() : 0;
        state.SetIterationTime(std::chrono::duration<double>(heard - start).count());

        SFileSearcher::SSearchCriteria files;
        files.directory = SFileSearcher::eMustNotHave;
        found = SFileSearcher::Search(folder.wstring(), nullptr, nullptr, L"*.kza", nullptr, nullptr, &files);
        watcher.Stop();
        target->DeliverAll();
    }
    kez::win::DestroyWindowHandle(window);

    state.counters["files"] = static_cast<double>(g_nFiles);
    state.counters["delay_ms"] = delayMs;
    state.counters["messages"] = static_cast<double>(messages);
    state.counters["found"] = found;
    std::printf("%zu archive files written within 0.9 s: message %.0f ms after the last write, target %.0f to %.0f "
                "ms %s; %zu message(s), target 1 %s; the search finds %u, target %zu %s\n",
                g_nFiles, delayMs, kTargetDelayFromMs, kTargetDelayToMs,
                kez::bench::Verdict(delayMs >= kTargetDelayFromMs && delayMs <= kTargetDelayToMs), messages,
                kez::bench::Verdict(messages == 1), found, g_nFiles, kez::bench::Verdict(found == g_nFiles));
}

BENCHMARK(BM_WatchedFolderBurst)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
