/*
 * Exercises the Win32 folder change notification calls on top of inotify, using real changes in a
 * temporary folder. A change travels from the kernel through a reader thread to the handles of
 * that folder, so the tests wait with a time limit for a signal and use a second handle as a fence
 * before they claim that none came. A handle stays signalled until FindNextChangeNotification
 * re-arms it. The fixture keeps the open handles and closes the leftovers, which matters because
 * the last test counts the inotify descriptors of the whole process.
 */
#include "base/platform/win/ChangeNotification.h"

#include "support/TestEnvironment.h"
#include "support/Wait.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr DWORD kAllFilters = FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_DIR_NAME |
                              FILE_NOTIFY_CHANGE_ATTRIBUTES | FILE_NOTIFY_CHANGE_SIZE | FILE_NOTIFY_CHANGE_LAST_WRITE |
                              FILE_NOTIFY_CHANGE_CREATION | FILE_NOTIFY_CHANGE_SECURITY;
// The filter of the archives window.
constexpr DWORD kArchiveFilter =
    FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_ATTRIBUTES | FILE_NOTIFY_CHANGE_LAST_WRITE;

// An upper limit only: the wait returns as soon as the handle is signalled, so a passing test does
// not spend this time.
constexpr DWORD kSignalWaitMs = 5000;
// How long a handle must stay quiet after the reader has dispatched the same events.
constexpr DWORD kQuietWaitMs = 150;

// Appends, so it creates a missing file and extends an existing one; an empty text just creates
// it. The temporary stream is closed at the end of the statement, so the data is written out
// before the function returns.
void WriteFile(const fs::path& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary | std::ios::app) << text;
}

// With 0 milliseconds this only polls. A failed wait also gives false, so false alone does not
// prove that the handle is valid.
bool IsSignalled(HANDLE handle, DWORD milliseconds)
{
    return WaitForSingleObject(handle, milliseconds) == WAIT_OBJECT_0;
}

// The inotify descriptors of this process and the number of watches on each.
std::vector<int> InotifyWatchCounts()
{
    std::vector<int> counts;
    for (const auto& entry : fs::directory_iterator("/proc/self/fd")) {
        // The error code overload does not throw when a descriptor disappears during the walk; the
        // path is then empty and the entry is skipped.
        std::error_code error;
        if (fs::read_symlink(entry.path(), error).string() != "anon_inode:inotify")
            continue;
        std::ifstream info("/proc/self/fdinfo/" + entry.path().filename().string());
        int watches = 0;
        // The kernel lists one such line per watch. An empty result thus means no inotify
        // descriptor at all, while {0} would mean an open one without watches.
        for (std::string line; std::getline(info, line);)
            if (line.rfind("inotify wd:", 0) == 0)
                ++watches;
        counts.push_back(watches);
    }
    return counts;
}

// The watcher closes its descriptor on its own thread once nothing is watched.
bool WaitForInotifyCounts(const std::vector<int>& expected)
{
    return kez::test::WaitUntil([&] { return InotifyWatchCounts() == expected; });
}

class ChangeNotificationTest : public ::testing::Test
{
protected:
    void SetUp() override { m_dir = kez::test::TestEnvironment::MakeTempDir("notify"); }

    // Also runs after a failed ASSERT, so handles of an aborted test do not stay open and disturb
    // the descriptor counts of another one.
    void TearDown() override
    {
        for (HANDLE handle : m_handles)
            FindCloseChangeNotification(handle);
    }

    // Uses EXPECT because an ASSERT cannot leave a function that returns a value. After a failure
    // the caller gets INVALID_HANDLE_VALUE, which is not put on the list.
    HANDLE Watch(const fs::path& folder, DWORD filter)
    {
        HANDLE handle = FindFirstChangeNotificationW(folder.wstring().c_str(), FALSE, filter);
        EXPECT_NE(handle, INVALID_HANDLE_VALUE) << folder << " error " << GetLastError();
        if (handle != INVALID_HANDLE_VALUE)
            m_handles.push_back(handle);
        return handle;
    }

    void Close(HANDLE handle)
    {
        EXPECT_TRUE(FindCloseChangeNotification(handle));
        // Without this TearDown would close the same handle a second time.
        std::erase(m_handles, handle);
    }

    fs::path m_dir;
    // Holds the handles that are still open and that TearDown has to close.
    std::vector<HANDLE> m_handles;
};

} // namespace

TEST_F(ChangeNotificationTest, EachFilterReportsItsOwnChanges)
{
    struct Case
    {
        const char* what;
        std::function<void(const fs::path&)> prepare;
        std::function<void(const fs::path&)> change;
        DWORD filter;
        bool reported;
        // Whether the folder's watch sees the change at all.
        bool visible = true;
    };
    const auto none = [](const fs::path&) {};
    const auto withFile = [](const fs::path& d) { WriteFile(d / "f", "x"); };
    const auto withFolder = [](const fs::path& d) { fs::create_directory(d / "sub"); };
    const auto createFile = [](const fs::path& d) { WriteFile(d / "new", ""); };
    const auto removeFile = [](const fs::path& d) { fs::remove(d / "f"); };
    const auto renameFile = [](const fs::path& d) { fs::rename(d / "f", d / "g"); };
    const auto makeFolder = [](const fs::path& d) { fs::create_directory(d / "made"); };
    const auto removeFolder = [](const fs::path& d) { fs::remove(d / "sub"); };
    const auto chmodFile = [](const fs::path& d) { ::chmod((d / "f").c_str(), 0600); };
    const auto appendFile = [](const fs::path& d) { WriteFile(d / "f", "more"); };
    const auto inSubfolder = [](const fs::path& d) { WriteFile(d / "sub" / "deep", "x"); };
    const auto chmodFolder = [](const fs::path& d) { ::chmod(d.c_str(), 0750); };
    // The rows pair each change with filters that must report it and filters that must not.
    // Creating a file, for example, counts as a file name change and a creation but not as a
    // folder name change. The last two rows are invisible even to the full filter: the watch does
    // not reach into subfolders and does not report a mode change of the folder itself.
    const std::vector<Case> cases = {
        {"create file", none, createFile, FILE_NOTIFY_CHANGE_FILE_NAME, true},
        {"create file", none, createFile, FILE_NOTIFY_CHANGE_DIR_NAME, false},
        {"create file", none, createFile, FILE_NOTIFY_CHANGE_CREATION, true},
        {"delete file", withFile, removeFile, FILE_NOTIFY_CHANGE_FILE_NAME, true},
        {"delete file", withFile, removeFile, FILE_NOTIFY_CHANGE_DIR_NAME, false},
        {"rename file", withFile, renameFile, FILE_NOTIFY_CHANGE_FILE_NAME, true},
        {"rename file", withFile, renameFile, FILE_NOTIFY_CHANGE_LAST_WRITE, false},
        {"make folder", none, makeFolder, FILE_NOTIFY_CHANGE_DIR_NAME, true},
        {"make folder", none, makeFolder, FILE_NOTIFY_CHANGE_FILE_NAME, false},
        {"remove folder", withFolder, removeFolder, FILE_NOTIFY_CHANGE_DIR_NAME, true},
        {"chmod file", withFile, chmodFile, FILE_NOTIFY_CHANGE_ATTRIBUTES, true},
        {"chmod file", withFile, chmodFile, FILE_NOTIFY_CHANGE_SECURITY, true},
        {"chmod file", withFile, chmodFile, FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_LAST_WRITE, false},
        {"append to file", withFile, appendFile, FILE_NOTIFY_CHANGE_LAST_WRITE, true},
        {"append to file", withFile, appendFile, FILE_NOTIFY_CHANGE_SIZE, true},
        {"append to file", withFile, appendFile, FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_ATTRIBUTES, false},
        {"write in subfolder", withFolder, inSubfolder, kAllFilters, false, false},
        {"chmod watched folder", none, chmodFolder, kAllFilters, false, false},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.what) + " filter " + std::to_string(c.filter));
        // A new folder per row keeps late events of one row from reaching the handles of the next.
        const fs::path folder = m_dir / std::to_string(index++);
        fs::create_directory(folder);
        // Must come before the handles are opened, or the preparation itself could signal them.
        c.prepare(folder);
        HANDLE tested = Watch(folder, c.filter);
        // Shares the folder's watch, so once it is signalled the reader has dispatched
        // the same events to the tested handle.
        HANDLE fence = Watch(folder, kAllFilters);
        c.change(folder);
        if (c.visible) {
            // An invisible change never signals the fence, so waiting for it there would only run
            // into the time limit.
            ASSERT_TRUE(IsSignalled(fence, kSignalWaitMs));
        }
        // An expected signal gets the long limit. An expected silence gets the short one, which
        // costs its full 150 ms in each such row.
        EXPECT_EQ(IsSignalled(tested, c.reported ? kSignalWaitMs : kQuietWaitMs), c.reported);
        Close(tested);
        Close(fence);
    }
}

TEST_F(ChangeNotificationTest, StaysSignalledUntilRearmed)
{
    HANDLE handle = Watch(m_dir, kArchiveFilter);
    EXPECT_FALSE(IsSignalled(handle, 0));

    // A symlink is one new name made by one call.
    ASSERT_EQ(::symlink("target", (m_dir / "a").c_str()), 0);
    ASSERT_TRUE(IsSignalled(handle, kSignalWaitMs));
    EXPECT_TRUE(IsSignalled(handle, 0)) << "a wait consumes nothing";

    // Re-arming clears the signal. Since the symlink was a single event, nothing is pending that
    // could set it again.
    ASSERT_TRUE(FindNextChangeNotification(handle));
    EXPECT_FALSE(IsSignalled(handle, kQuietWaitMs));

    ASSERT_EQ(::symlink("target", (m_dir / "b").c_str()), 0);
    EXPECT_TRUE(IsSignalled(handle, kSignalWaitMs));
}

TEST_F(ChangeNotificationTest, ChangeBeforeRearmSignalsAgainAtOnce)
{
    HANDLE handle = Watch(m_dir, FILE_NOTIFY_CHANGE_FILE_NAME);
    // The fence shows when the second change has been dispatched, which handle cannot show because
    // it is still signalled from the first.
    HANDLE fence = Watch(m_dir, FILE_NOTIFY_CHANGE_FILE_NAME);
    ASSERT_EQ(::symlink("target", (m_dir / "a").c_str()), 0);
    ASSERT_TRUE(IsSignalled(handle, kSignalWaitMs));
    ASSERT_TRUE(IsSignalled(fence, kSignalWaitMs));
    // Re-armed here so that its next signal can only come from the second symlink.
    ASSERT_TRUE(FindNextChangeNotification(fence));

    // Recorded while handle is still signalled.
    ASSERT_EQ(::symlink("target", (m_dir / "b").c_str()), 0);
    ASSERT_TRUE(IsSignalled(fence, kSignalWaitMs));

    ASSERT_TRUE(FindNextChangeNotification(handle));
    // Polled without waiting: the recorded change must signal within the re-arm call itself. The
    // next re-arm finds nothing recorded and leaves the handle quiet.
    EXPECT_TRUE(IsSignalled(handle, 0));
    ASSERT_TRUE(FindNextChangeNotification(handle));
    EXPECT_FALSE(IsSignalled(handle, kQuietWaitMs));
}

TEST_F(ChangeNotificationTest, HandlesOfOneFolderAreIndependent)
{
    HANDLE first = Watch(m_dir, FILE_NOTIFY_CHANGE_FILE_NAME);
    HANDLE second = Watch(m_dir, FILE_NOTIFY_CHANGE_FILE_NAME);
    // The same folder and filter still give two handles, each with its own signal state.
    ASSERT_NE(first, second);

    ASSERT_EQ(::symlink("target", (m_dir / "a").c_str()), 0);
    ASSERT_TRUE(IsSignalled(first, kSignalWaitMs));
    ASSERT_TRUE(IsSignalled(second, kSignalWaitMs));
    ASSERT_TRUE(FindNextChangeNotification(first));
    EXPECT_FALSE(IsSignalled(first, 0));
    EXPECT_TRUE(IsSignalled(second, 0));

    Close(first);
    // second is still signalled from the first symlink, so it has to be re-armed before its
    // silence after the other handle's closing means anything.
    ASSERT_TRUE(FindNextChangeNotification(second));
    EXPECT_FALSE(IsSignalled(second, kQuietWaitMs));
    ASSERT_EQ(::symlink("target", (m_dir / "b").c_str()), 0);
    EXPECT_TRUE(IsSignalled(second, kSignalWaitMs)) << "the folder's watch outlives the first handle";
}

TEST_F(ChangeNotificationTest, FolderDeletedOrMovedAwayEndsTheWatch)
{
    struct Case
    {
        const char* what;
        std::function<void(const fs::path&)> removeFolder;
    };
    const std::vector<Case> cases = {
        {"deleted", [](const fs::path& d) { fs::remove_all(d); }},
        {"moved away", [](const fs::path& d) { fs::rename(d, d.parent_path() / (d.filename().string() + "-moved")); }},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path folder = m_dir / std::to_string(index++);
        fs::create_directory(folder);
        // Deleting the folder then also deletes a file, so the first signal can come from that
        // file while the watch has not ended yet.
        WriteFile(folder / "archive", "x");
        HANDLE handle = Watch(folder, kArchiveFilter);

        c.removeFolder(folder);
        ASSERT_TRUE(IsSignalled(handle, kSignalWaitMs));
        // The end of the watch may come in a later read than the folder's last changes.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        BOOL rearmed = TRUE;
        // Re-arming succeeds as long as the end has not been read, and the short wait lets the
        // next events arrive. The deadline keeps a watch that never ends from hanging the test.
        while (rearmed && std::chrono::steady_clock::now() < deadline) {
            rearmed = FindNextChangeNotification(handle);
            if (rearmed)
                IsSignalled(handle, 100);
        }
        EXPECT_FALSE(rearmed);
        EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
        EXPECT_TRUE(IsSignalled(handle, 0)) << "an ended watch stays signalled";
        // The failure is permanent, so a caller cannot revive the handle, but it must still close
        // it.
        EXPECT_FALSE(FindNextChangeNotification(handle));
        Close(handle);

        // The path now names a new folder, so a new handle must watch this one and not the ended
        // watch.
        fs::create_directory(folder);
        HANDLE again = Watch(folder, kArchiveFilter);
        WriteFile(folder / "archive", "x");
        EXPECT_TRUE(IsSignalled(again, kSignalWaitMs));
        Close(again);
    }
}

TEST_F(ChangeNotificationTest, RefusesWhatItCannotWatch)
{
    WriteFile(m_dir / "file", "x");
    // These strings must outlive the table, which keeps only pointers to their characters.
    const std::wstring folder = m_dir.wstring();
    const std::wstring missing = (m_dir / "missing").wstring();
    const std::wstring file = (m_dir / "file").wstring();
    struct Case
    {
        const char* what;
        const wchar_t* path;
        BOOL subtree;
        DWORD filter;
        DWORD error;
    };
    // The unknown bit is combined with a valid flag, so a single bad bit is enough for a refusal.
    // The subtree row has a valid folder and filter, so its error comes from the flag alone.
    const std::vector<Case> cases = {
        {"missing folder", missing.c_str(), FALSE, kArchiveFilter, ERROR_FILE_NOT_FOUND},
        {"a file", file.c_str(), FALSE, kArchiveFilter, ERROR_DIRECTORY},
        {"no path", nullptr, FALSE, kArchiveFilter, ERROR_INVALID_PARAMETER},
        {"no filter", folder.c_str(), FALSE, 0, ERROR_INVALID_PARAMETER},
        {"unknown filter bit", folder.c_str(), FALSE, FILE_NOTIFY_CHANGE_FILE_NAME | 0x200, ERROR_INVALID_PARAMETER},
        {"subtree", folder.c_str(), TRUE, kArchiveFilter, ERROR_NOT_SUPPORTED},
    };
    for (const Case& c : cases) {
        // Clears the error of the previous row, which could otherwise satisfy the check when a
        // call fails without setting its own.
        SetLastError(ERROR_SUCCESS);
        EXPECT_EQ(FindFirstChangeNotificationW(c.path, c.subtree, c.filter), INVALID_HANDLE_VALUE) << c.what;
        EXPECT_EQ(GetLastError(), c.error) << c.what;
    }
}

TEST_F(ChangeNotificationTest, BackslashSeparatesLikeSlash)
{
    fs::create_directory(m_dir / "sub");
    std::wstring path = m_dir.wstring() + L"\\sub";
    HANDLE handle = FindFirstChangeNotificationW(path.c_str(), FALSE, kArchiveFilter);
    ASSERT_NE(handle, INVALID_HANDLE_VALUE);
    // This handle was not opened through Watch, so it is listed by hand for TearDown to close.
    m_handles.push_back(handle);
    WriteFile(m_dir / "sub" / "a", "x");
    EXPECT_TRUE(IsSignalled(handle, kSignalWaitMs));
}

TEST_F(ChangeNotificationTest, OtherHandlesAreRefused)
{
    HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    ASSERT_NE(event, nullptr);
    EXPECT_FALSE(FindNextChangeNotification(event));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    EXPECT_FALSE(FindCloseChangeNotification(event));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    // Closing works only if the refused call above did not already close the event.
    EXPECT_TRUE(CloseHandle(event)) << "the event was left open";

    HANDLE handle = Watch(m_dir, kArchiveFilter);
    Close(handle);
    // A closed handle has to be rejected by its value alone, by re-arming, waiting and closing
    // alike.
    EXPECT_FALSE(FindNextChangeNotification(handle));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    EXPECT_EQ(WaitForSingleObject(handle, 0), WAIT_FAILED);
    EXPECT_FALSE(FindCloseChangeNotification(handle));
}

TEST_F(ChangeNotificationTest, WaitedForTogetherWithEvents)
{
    HANDLE stop = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HANDLE handle = Watch(m_dir, kArchiveFilter);
    // The order matters for the results below: index 0 is the stop event and index 1 the folder.
    const HANDLE handles[] = {stop, handle};
    EXPECT_EQ(WaitForMultipleObjects(2, handles, FALSE, 0), WAIT_TIMEOUT);

    DWORD result = WAIT_FAILED;
    std::thread waiter([&] { result = WaitForMultipleObjects(2, handles, FALSE, kSignalWaitMs); });
    // The file may appear before or after the thread begins to wait. Both orders work because the
    // handle stays signalled.
    WriteFile(m_dir / "a", "x");
    // Joining first makes it valid to read result, which the thread writes without a lock.
    waiter.join();
    EXPECT_EQ(result, WAIT_OBJECT_0 + 1);

    // The folder handle was not re-armed, so both are signalled now and the lower index has to
    // win.
    SetEvent(stop);
    EXPECT_EQ(WaitForMultipleObjects(2, handles, FALSE, 0), WAIT_OBJECT_0) << "lowest signalled index";
    CloseHandle(stop);
}

TEST_F(ChangeNotificationTest, WatchesEndWithTheirLastHandleAndDescriptorsClose)
{
    // Waits instead of checking once, because the descriptor of an earlier test may still be
    // closing on the watcher's thread.
    ASSERT_TRUE(WaitForInotifyCounts({})) << "no descriptor while nothing is watched";
    fs::create_directory(m_dir / "a");
    fs::create_directory(m_dir / "b");

    HANDLE a1 = Watch(m_dir / "a", kArchiveFilter);
    HANDLE a2 = Watch(m_dir / "a", FILE_NOTIFY_CHANGE_DIR_NAME);
    HANDLE b = Watch(m_dir / "b", kArchiveFilter);
    // Three handles on two folders give one descriptor with two watches, so handles on the same
    // folder share a watch.
    EXPECT_EQ(InotifyWatchCounts(), std::vector<int>{2});

    Close(a1);
    EXPECT_EQ(InotifyWatchCounts(), std::vector<int>{2}) << "a2 still watches folder a";
    Close(a2);
    // Read once without waiting, so the watch must be gone by the time the close call returns.
    // Only the descriptor itself may close later.
    EXPECT_EQ(InotifyWatchCounts(), std::vector<int>{1});

    Close(b);
    EXPECT_TRUE(WaitForInotifyCounts({}));

    // Watching again after the descriptors were closed starts afresh.
    HANDLE again = Watch(m_dir / "a", kArchiveFilter);
    WriteFile(m_dir / "a" / "y", "x");
    EXPECT_TRUE(IsSignalled(again, kSignalWaitMs));
    Close(again);
    EXPECT_TRUE(WaitForInotifyCounts({}));
}
