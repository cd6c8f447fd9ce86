/*
 * Compares the Toolhelp-style process calls and the kez::win process helpers with real processes.
 * Children come from SteppedChild, which answers one step per Ask, and from SleepingCopy, which
 * runs a program from a chosen path. Snapshot tests look at which processes are listed and to whom
 * they belong, executable tests at how a running file is recognised, and the last tests at the
 * life of an opened process. Failing calls are checked together with GetLastError, which has to be
 * read before another call can change it.
 */
#include "base/platform/win/ToolHelp.h"
#include "base/platform/win/Kernel.h"

#include "support/SleepingCopy.h"
#include "support/SteppedChild.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using kez::test::SleepingCopy;

// The processes of a fresh snapshot by id.
std::map<DWORD, PROCESSENTRY32W> TakeSnapshot()
{
    std::map<DWORD, PROCESSENTRY32W> entries;
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    EXPECT_NE(snapshot, INVALID_HANDLE_VALUE);
    // EXPECT_NE does not leave the function, so a failed snapshot returns an empty map here.
    if (snapshot == INVALID_HANDLE_VALUE)
        return entries;
    PROCESSENTRY32W entry{};
    // The size must be set before the first call, which refuses a wrong one with ERROR_BAD_LENGTH.
    entry.dwSize = sizeof(entry);
    for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry))
        entries[entry.th32ProcessID] = entry;
    // The loop ends the same way at the end of the list and on an error; the last error tells them
    // apart.
    EXPECT_EQ(GetLastError(), ERROR_NO_MORE_FILES);
    EXPECT_TRUE(CloseHandle(snapshot));
    return entries;
}

std::wstring OwnExecutable()
{
    // The link in /proc points to the full path of the running program.
    return fs::read_symlink("/proc/self/exe").wstring();
}

TEST(ProcessSnapshot, HoldsThisProcessAndAForkedChild)
{
    // The child is forked without running another program, so it shows the same executable name as
    // this process.
    kez::test::SteppedChild child(1, [](int) { return 'x'; });
    ASSERT_TRUE(child.Started());

    const auto entries = TakeSnapshot();
    const auto self = entries.find(GetCurrentProcessId());
    ASSERT_NE(self, entries.end());
    EXPECT_EQ(self->second.th32ParentProcessID, static_cast<DWORD>(::getppid()));
    EXPECT_EQ(std::wstring(self->second.szExeFile), fs::path(OwnExecutable()).filename().wstring());
    EXPECT_GE(self->second.cntThreads, 1u);

    // Looks for an entry with this process as parent and the same executable name, which is how a
    // forked child appears.
    const bool childSeen = std::any_of(entries.begin(), entries.end(), [&](const auto& item) {
        return item.second.th32ParentProcessID == GetCurrentProcessId() &&
               std::wstring(item.second.szExeFile) == self->second.szExeFile;
    });
    EXPECT_TRUE(childSeen);
    EXPECT_EQ(child.Ask(), 'x');
    EXPECT_TRUE(child.Finish());

    // Once Finish has returned, a fresh snapshot must no longer hold the child, not even as an
    // ended process.
    for (const auto& [id, entry] : TakeSnapshot())
        EXPECT_FALSE(entry.th32ParentProcessID == GetCurrentProcessId() &&
                     std::wstring(entry.szExeFile) == self->second.szExeFile)
            << "ended child " << id << " still listed";
}

// The ids of this process's children, read from /proc directly.
std::vector<DWORD> ChildrenOfThisProcess()
{
    std::vector<DWORD> children;
    // The status file puts a tab between the key and the number; the whole line is compared, so
    // parent 12 does not match 123.
    const std::string wanted = "PPid:\t" + std::to_string(::getpid());
    for (const fs::directory_entry& item : fs::directory_iterator("/proc")) {
        const std::string name = item.path().filename().string();
        // Entries of /proc that are not pure digits are not processes.
        if (name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        // If the process has ended meanwhile, the file does not open, the loop reads no line and
        // the process is skipped.
        std::ifstream status(item.path() / "status");
        for (std::string line; std::getline(status, line);)
            if (line == wanted)
                children.push_back(static_cast<DWORD>(std::stoul(name)));
    }
    return children;
}

TEST(ProcessSnapshot, LeavesOutOtherUsers)
{
    // An ordinary user must not see process 1, which is taken to belong to the superuser, and
    // opening it is denied rather than reported as an unknown id.
    if (::getuid() != 0) {
        EXPECT_EQ(TakeSnapshot().count(1), 0u);
        EXPECT_EQ(OpenProcess(PROCESS_TERMINATE, FALSE, 1), nullptr);
        EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
        return;
    }
    // As the superuser: a child that has become another user.
    kez::test::SteppedChild stranger(2, [](int round) {
        // The group is changed first: after giving up the superuser id the child would no longer
        // be allowed to change it. The answer 'f' reports a failed change.
        if (round == 0)
            return ::setresgid(65534, 65534, 65534) == 0 && ::setresuid(65534, 65534, 65534) == 0 ? 'u' : 'f';
        return 'x';
    });
    ASSERT_TRUE(stranger.Started());
    // The answer has to arrive before the snapshot is taken, otherwise the child might still
    // belong to the superuser.
    ASSERT_EQ(stranger.Ask(), 'u');
    const std::vector<DWORD> children = ChildrenOfThisProcess();
    // With exactly one child, the first id must be the stranger's.
    ASSERT_EQ(children.size(), 1u);
    const DWORD strangerId = children.front();

    const auto entries = TakeSnapshot();
    EXPECT_EQ(entries.count(strangerId), 0u);
    for (const auto& [id, entry] : entries) {
        // A process that ended since the snapshot has no owner left to ask.
        const bool ofThisUser = kez::win::IsProcessOfThisUser(id);
        // Signal 0 sends nothing and only tests whether the process exists; ESRCH means that it
        // does not.
        const bool gone = !ofThisUser && ::kill(static_cast<pid_t>(id), 0) != 0 && errno == ESRCH;
        EXPECT_TRUE(ofThisUser || gone) << id;
    }
    std::wstring path;
    EXPECT_FALSE(kez::win::GetProcessExecutablePath(strangerId, path));
    EXPECT_FALSE(kez::win::IsProcessRunningExecutable(strangerId, OwnExecutable()));
    EXPECT_EQ(OpenProcess(PROCESS_TERMINATE, FALSE, strangerId), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);

    EXPECT_EQ(stranger.Ask(), 'x');
    EXPECT_TRUE(stranger.Finish());
}

TEST(ProcessSnapshot, RefusesBadArguments)
{
    EXPECT_EQ(CreateToolhelp32Snapshot(0x8, 0), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);

    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    ASSERT_NE(snapshot, INVALID_HANDLE_VALUE);
    PROCESSENTRY32W entry{};
    // One byte too small is enough to be refused.
    entry.dwSize = sizeof(entry) - 1;
    EXPECT_FALSE(Process32FirstW(snapshot, &entry));
    EXPECT_EQ(GetLastError(), ERROR_BAD_LENGTH);
    EXPECT_FALSE(Process32FirstW(snapshot, nullptr));
    EXPECT_TRUE(CloseHandle(snapshot));

    // A valid handle of another kind must be refused as a handle, so the size is put right first.
    HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    entry.dwSize = sizeof(entry);
    EXPECT_FALSE(Process32FirstW(event, &entry));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    CloseHandle(event);
    // The snapshot was closed above, so its handle no longer counts.
    EXPECT_FALSE(Process32NextW(snapshot, &entry));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

TEST(ProcessExecutable, RecognisesTheFileNotTheName)
{
    const fs::path folder = kez::test::TestEnvironment::MakeTempDir("exe");
    SleepingCopy copy(folder, "kez-qz-manager");
    fs::create_symlink(copy.Path(), folder / "link");
    fs::create_hard_link(copy.Path(), folder / "hard");
    // The twin has the same bytes but is a file of its own, unlike the hard link, which is a
    // second name for the same file.
    fs::copy_file(copy.Path(), folder / "twin");

    std::wstring path;
    ASSERT_TRUE(kez::win::GetProcessExecutablePath(copy.Id(), path));
    EXPECT_EQ(path, copy.Path().wstring());

    struct Case
    {
        const char* what;
        std::wstring executable;
        bool recognised;
    };
    // A path counts when it leads to the very file being run, whichever link names it. Equal
    // content, an equal bare name, a relative path or an empty string do not count.
    const Case cases[] = {
        {"its path", copy.Path().wstring(), true},
        {"a symbolic link to it", (folder / "link").wstring(), true},
        {"a hard link to it", (folder / "hard").wstring(), true},
        {"an equal copy", (folder / "twin").wstring(), false},
        {"the original program", L"/bin/sleep", false},
        {"the bare name", L"kez-qz-manager", false},
        {"a relative path", (fs::path("..") / folder.filename() / "kez-qz-manager").wstring(), false},
        {"nothing", L"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(kez::win::IsProcessRunningExecutable(copy.Id(), c.executable), c.recognised) << c.what;

    // Several at once: the first one it runs, by the same rule.
    const std::wstring twin = (folder / "twin").wstring();
    const std::wstring link = (folder / "link").wstring();
    struct Many
    {
        std::vector<std::wstring> executables;
        int found;
    };
    // The result is the index of the first match, or -1. In {twin, "", link} the twin is another
    // file and the empty string matches nothing, so the link gives 2; with /bin/sleep in front,
    // the copy's own path gives 1 before the link is reached.
    const Many many[] = {
        {{}, -1},
        {{twin, L"", L"kez-qz-manager"}, -1},
        {{twin, L"", link}, 2},
        {{L"/bin/sleep", copy.Path().wstring(), link}, 1},
    };
    for (const Many& m : many)
        EXPECT_EQ(kez::win::FindProcessExecutable(copy.Id(), m.executables), m.found) << m.executables.size();

    // The same over every process: the copy is found, with the first executable it runs.
    for (const Many& m : many) {
        // Pairs of process id and index into the executables. A process that runs none of them has
        // no pair, which the check below turns into -1.
        std::vector<std::pair<DWORD, int>> running;
        ASSERT_TRUE(kez::win::FindProcessesRunning(m.executables, running));
        const auto it = std::find_if(running.begin(), running.end(),
                                     [&copy](const std::pair<DWORD, int>& p) { return p.first == copy.Id(); });
        EXPECT_EQ(it == running.end() ? -1 : it->second, m.found) << m.executables.size();
    }
}

TEST(ProcessExecutable, NamesADeletedFileByItsPath)
{
    const fs::path folder = kez::test::TestEnvironment::MakeTempDir("deleted");
    SleepingCopy gone(folder, "engine");
    // Linux appends " (deleted)" to the link of a removed executable. This file really bears that
    // ending, so the text alone cannot decide.
    SleepingCopy oddName(folder, "engine (deleted)");
    // The process keeps running from the removed file.
    fs::remove(gone.Path());

    std::wstring path;
    bool deleted = false;
    ASSERT_TRUE(kez::win::GetProcessExecutablePath(gone.Id(), path, &deleted));
    EXPECT_EQ(path, gone.Path().wstring());
    EXPECT_TRUE(deleted);
    // No file is left at this path to compare with, yet the process is still recognised by it.
    EXPECT_TRUE(kez::win::IsProcessRunningExecutable(gone.Id(), gone.Path().wstring()));

    // The flag is still true from the call before, so a false afterwards shows that it is written
    // each time.
    ASSERT_TRUE(kez::win::GetProcessExecutablePath(oddName.Id(), path, &deleted));
    EXPECT_EQ(path, oddName.Path().wstring());
    EXPECT_FALSE(deleted);
    EXPECT_FALSE(kez::win::IsProcessRunningExecutable(oddName.Id(), gone.Path().wstring()));
}

TEST(OpenedProcess, TerminatesAndReportsTheEnd)
{
    const fs::path folder = kez::test::TestEnvironment::MakeTempDir("open");
    SleepingCopy copy(folder, "engine");

    // Waiting on the handle needs SYNCHRONIZE in addition to the right to terminate.
    HANDLE opened = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, copy.Id());
    ASSERT_NE(opened, nullptr);
    DWORD code = 0;
    EXPECT_TRUE(GetExitCodeProcess(opened, &code));
    EXPECT_EQ(code, STILL_ACTIVE);
    // A timeout of zero only asks: the process is still running.
    EXPECT_EQ(WaitForSingleObject(opened, 0), WAIT_TIMEOUT);
    EXPECT_EQ(GetProcessId(opened), copy.Id());

    EXPECT_TRUE(TerminateProcess(opened, 1));
    // Termination need not be complete when the call returns, so the end is awaited before the
    // exit code is read.
    EXPECT_EQ(WaitForSingleObject(opened, 10000), WAIT_OBJECT_0);
    EXPECT_TRUE(GetExitCodeProcess(opened, &code));
    // The exit code is the one passed to TerminateProcess.
    EXPECT_EQ(code, 1u);
    // A process that has already ended cannot be terminated again.
    EXPECT_FALSE(TerminateProcess(opened, 1));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    EXPECT_TRUE(CloseHandle(opened));
}

TEST(OpenedProcess, RefusesAnIdOfNoProcess)
{
    // Past the largest id the system hands out.
    EXPECT_EQ(OpenProcess(PROCESS_TERMINATE, FALSE, 0x7FFFFFF0), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(OpenProcess(PROCESS_TERMINATE, FALSE, 0), nullptr);
}

} // namespace
