#include "base/archives/VDirectoryWatcher.h"
#include "base/archives/VDirectoryWatcherMessageDispatcher.h"

#include "base/platform/win/ChangeNotification.h"
#include "base/platform/win/KernelObject.h"
#include "base/platform/win/Messages.h"
#include "support/FakeClock.h"
#include "support/RecordingWindowTarget.h"
#include "support/TestEnvironment.h"
#include "support/Wait.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using kez::test::FakeClock;
using kez::test::RecordingWindowTarget;
using kez::test::TestEnvironment;
using kez::test::WaitUntil;
using namespace std::chrono_literals;

constexpr DWORD kFilter = CVDirectoryWatcher::m_stcdwArchivesFilter;

// A window that keeps the watcher's messages pending; the folders they name can be read.
struct WatchWindow
{
    WatchWindow() : target(std::make_shared<RecordingWindowTarget>()), hwnd(kez::win::CreateWindowHandle(target)) {}
    ~WatchWindow() { kez::win::DestroyWindowHandle(hwnd); }

    std::vector<std::wstring> Folders() const
    {
        std::vector<std::wstring> folders;
        for (const MSG& msg : target->Pending()) {
            EXPECT_EQ(msg.message, CVDirectoryWatcher::GetMessageId());
            EXPECT_EQ(msg.lParam, 0);
            folders.push_back(*reinterpret_cast<const std::wstring*>(msg.wParam));
        }
        return folders;
    }

    std::shared_ptr<RecordingWindowTarget> target;
    HWND hwnd;
};

void WriteFile(const fs::path& path, const std::string& content = "kza")
{
    std::ofstream(path, std::ios::binary) << content;
}

TEST(DirectoryWatcherTest, AddAndRemoveAnswerTheirResults)
{
    const fs::path root = TestEnvironment::MakeTempDir("watch");
    fs::create_directories(root / "Case");
    fs::create_directories(root / "case");
    WatchWindow window;
    CVDirectoryWatcher watcher(&window.hwnd);
    ASSERT_TRUE(watcher.Start());

    struct Step
    {
        bool add;
        fs::path folder;
        bool ok;
        DWORD result;
    };
    const Step steps[] = {
        {true, root / "Case", true, 0},
        {true, root / "Case", false, CVDirectoryWatcher::eResultAlreadyWatched},
        {true, root / "case", true, 0}, // letter case makes another folder
        {true, root / "missing", false, CVDirectoryWatcher::eResultNotificationFailed},
        {false, root / "missing", false, CVDirectoryWatcher::eResultNotWatched},
        {false, root / "Case", true, 0},
        {false, root / "Case", false, CVDirectoryWatcher::eResultNotWatched},
        {true, root / "Case", true, 0},
    };
    for (const Step& step : steps) {
        const std::wstring folder = step.folder.wstring();
        const bool ok = step.add ? watcher.AddFolder(folder, kFilter) : watcher.RemoveFolder(folder);
        EXPECT_EQ(ok, step.ok) << step.folder << (step.add ? " add" : " remove");
        EXPECT_EQ(watcher.GetResult(), step.result) << step.folder;
    }
    EXPECT_TRUE(watcher.Stop());
    EXPECT_EQ(watcher.GetDispatcher(), nullptr);
}

TEST(DirectoryWatcherTest, SixtyFirstFolderIsRefused)
{
    const fs::path root = TestEnvironment::MakeTempDir("watch");
    WatchWindow window;
    CVDirectoryWatcher watcher(&window.hwnd);
    ASSERT_TRUE(watcher.Start());
    for (int i = 0; i <= 60; ++i)
        fs::create_directories(root / std::to_string(i));
    for (int i = 0; i < 60; ++i)
        ASSERT_TRUE(watcher.AddFolder((root / std::to_string(i)).wstring(), kFilter)) << i;

    const std::wstring last = (root / "60").wstring();
    EXPECT_FALSE(watcher.AddFolder(last, kFilter));
    EXPECT_EQ(watcher.GetResult(), CVDirectoryWatcher::eResultTooManyFolders);
    // Refused, not half-watched: it is not in the set and can be added once there is room.
    EXPECT_FALSE(watcher.RemoveFolder(last));
    EXPECT_EQ(watcher.GetResult(), CVDirectoryWatcher::eResultNotWatched);
    ASSERT_TRUE(watcher.RemoveFolder((root / "0").wstring()));
    EXPECT_TRUE(watcher.AddFolder(last, kFilter));
}

// Changes are recorded at the fake clock's time; the test runs the dispatcher's tick itself
// at chosen times (its own ticks see the same frozen time and decide alike).
class DirectoryWatcherTimingTest : public ::testing::Test
{
protected:
    void SetUp() override { root = TestEnvironment::MakeTempDir("watch"); }

    // After the dispatcher read its time base, so that the changes are not in its millisecond.
    void LeaveTimeZero() { clock.Advance(10ms); }

    FakeClock clock;
    fs::path root;
    WatchWindow window;
};

TEST_F(DirectoryWatcherTimingTest, BurstGivesOneMessageAfterTheQuietTime)
{
    CVDirectoryWatcher watcher(&window.hwnd);
    ASSERT_TRUE(watcher.Start());
    LeaveTimeZero();
    const fs::path first = root / "first";
    const fs::path second = root / "second";
    fs::create_directories(first);
    fs::create_directories(second);
    ASSERT_TRUE(watcher.AddFolder(first.wstring(), kFilter));
    ASSERT_TRUE(watcher.AddFolder(second.wstring(), kFilter));
    CVDirectoryWatcherMessageDispatcher* dispatcher = watcher.GetDispatcher();
    ASSERT_NE(dispatcher, nullptr);

    // An archive file being written, and a damaged one: both are just changes.
    for (int i = 0; i < 10; ++i)
        WriteFile(first / ("a" + std::to_string(i) + ".kza"), std::string(100, 'x'));
    WriteFile(first / "damaged.kza", "not an archive");
    ASSERT_TRUE(WaitUntil([&] { return dispatcher->GetPendingFolderCount() == 1; }));
    std::this_thread::sleep_for(300ms); // let every event of the burst arrive

    clock.Advance(400ms);
    dispatcher->ExecuteTimedAction();
    EXPECT_TRUE(window.Folders().empty());
    clock.Advance(1ms);
    dispatcher->ExecuteTimedAction();
    ASSERT_TRUE(WaitUntil([&] { return !window.Folders().empty(); }));
    clock.Advance(2s);
    dispatcher->ExecuteTimedAction();
    EXPECT_EQ(window.Folders(), std::vector<std::wstring>{first.wstring()});
    EXPECT_EQ(dispatcher->GetPendingFolderCount(), 0u);

    // The watcher goes on after a damaged archive: a later change is reported again.
    WriteFile(first / "later.kza");
    ASSERT_TRUE(WaitUntil([&] { return dispatcher->GetPendingFolderCount() == 1; }));
    std::this_thread::sleep_for(100ms);
    clock.Advance(401ms);
    dispatcher->ExecuteTimedAction();
    EXPECT_EQ(window.Folders(), (std::vector<std::wstring>{first.wstring(), first.wstring()}));
}

TEST_F(DirectoryWatcherTimingTest, BurstLargerThanTheEventQueueReportsEachFolderOnce)
{
    CVDirectoryWatcher watcher(&window.hwnd);
    ASSERT_TRUE(watcher.Start());
    LeaveTimeZero();
    const fs::path busy = root / "busy";
    const fs::path quiet = root / "quiet";
    fs::create_directories(busy);
    fs::create_directories(quiet);
    ASSERT_TRUE(watcher.AddFolder(busy.wstring(), kFilter));
    ASSERT_TRUE(watcher.AddFolder(quiet.wstring(), kFilter));
    CVDirectoryWatcherMessageDispatcher* dispatcher = watcher.GetDispatcher();

    // More events than the system queues (16,384 by default) while the kernel lock holds
    // back the reader of the queue: the overflow signals every folder, which must still give
    // one message each.
    {
        std::lock_guard stall(kez::win::KernelLock());
        for (int i = 0; i < 17000; ++i)
            WriteFile(busy / (std::to_string(i) + ".kza"), "");
    }
    ASSERT_TRUE(WaitUntil([&] { return dispatcher->GetPendingFolderCount() >= 1; }));
    std::this_thread::sleep_for(500ms);
    clock.Advance(401ms);
    dispatcher->ExecuteTimedAction();
    ASSERT_TRUE(WaitUntil([&] { return !window.Folders().empty(); }));
    clock.Advance(2s);
    dispatcher->ExecuteTimedAction();

    const std::vector<std::wstring> folders = window.Folders();
    EXPECT_EQ(std::count(folders.begin(), folders.end(), busy.wstring()), 1);
    EXPECT_EQ(std::count(folders.begin(), folders.end(), quiet.wstring()), 1);
    EXPECT_TRUE(watcher.IsRunning());
}

TEST_F(DirectoryWatcherTimingTest, KeepsChangingFolderIsReportedAtTheLatestTime)
{
    HWND hwnd = window.hwnd;
    CVDirectoryWatcherMessageDispatcher dispatcher(&hwnd);
    const std::wstring folder = L"/archives";
    dispatcher.AddChange(folder);
    EXPECT_EQ(dispatcher.GetPendingFolderCount(), 0u); // dropped: the thread does not run
    ASSERT_TRUE(dispatcher.Start(nullptr));
    LeaveTimeZero();

    // A change every 100 ms for 10 s: never quiet, so due 5 s after each first change.
    std::vector<int> postedAt;
    for (int ms = 0; ms <= 10400; ms += 100) {
        dispatcher.AddChange(folder);
        dispatcher.ExecuteTimedAction();
        if (window.Folders().size() > postedAt.size())
            postedAt.push_back(ms);
        clock.Advance(100ms);
    }
    // The first tick after 5,000 ms; the next entry starts with the following change.
    EXPECT_EQ(postedAt, (std::vector<int>{5100, 10300}));
}

// A change in the time base's own millisecond (a folder deleted right after the watcher
// started) is reported as any other; a wall clock set back before the base drops the changes.
TEST_F(DirectoryWatcherTimingTest, AChangeAtTimeZeroIsKeptAndAClockSetBackDropsThem)
{
    HWND hwnd = window.hwnd;
    CVDirectoryWatcherMessageDispatcher dispatcher(&hwnd);
    ASSERT_TRUE(dispatcher.Start(nullptr));
    dispatcher.AddChange(L"/archives");
    EXPECT_TRUE(dispatcher.ExecuteTimedAction());
    EXPECT_EQ(dispatcher.GetPendingFolderCount(), 1u);
    clock.Advance(401ms);
    EXPECT_TRUE(dispatcher.ExecuteTimedAction());
    EXPECT_EQ(window.Folders(), std::vector<std::wstring>{L"/archives"});

    dispatcher.AddChange(L"/later");
    clock.SetSystemTime(std::chrono::system_clock::now() - std::chrono::hours(1));
    EXPECT_TRUE(dispatcher.ExecuteTimedAction());
    EXPECT_EQ(dispatcher.GetPendingFolderCount(), 0u);
}

TEST_F(DirectoryWatcherTimingTest, DispatcherEndsWhenTheWindowIsGone)
{
    HWND hwnd = window.hwnd;
    CVDirectoryWatcherMessageDispatcher dispatcher(&hwnd);
    ASSERT_TRUE(dispatcher.Start(nullptr));
    LeaveTimeZero();
    dispatcher.AddChange(L"/archives");
    hwnd = nullptr;
    clock.Advance(401ms);
    EXPECT_FALSE(dispatcher.ExecuteTimedAction());
    EXPECT_EQ(dispatcher.GetPendingFolderCount(), 0u);
    EXPECT_TRUE(window.Folders().empty());
}

TEST(DirectoryWatcherTest, DeletedFolderIsReportedAndNoLongerWatched)
{
    const fs::path root = TestEnvironment::MakeTempDir("watch");
    const fs::path folder = root / "gone";
    fs::create_directories(folder);
    WriteFile(folder / "a.kza");
    WatchWindow window;
    CVDirectoryWatcher watcher(&window.hwnd);
    ASSERT_TRUE(watcher.Start());
    ASSERT_TRUE(watcher.AddFolder(folder.wstring(), kFilter));

    fs::remove_all(folder);
    ASSERT_TRUE(WaitUntil([&] { return !window.Folders().empty(); }));
    EXPECT_EQ(window.Folders(), std::vector<std::wstring>{folder.wstring()});
    EXPECT_FALSE(watcher.RemoveFolder(folder.wstring()));
    EXPECT_EQ(watcher.GetResult(), CVDirectoryWatcher::eResultNotWatched);

    fs::create_directories(folder);
    EXPECT_TRUE(watcher.AddFolder(folder.wstring(), kFilter));
    EXPECT_TRUE(watcher.IsRunning());
}

} // namespace
