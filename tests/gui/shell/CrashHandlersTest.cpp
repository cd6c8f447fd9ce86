/*
 * Each crash report is checked twice over: by calling the text, name and write functions directly,
 * and by killing child processes to see what the installed handlers leave behind. The direct tests
 * pass a fixed time and a temporary folder, so the file name and both messages can be compared
 * exactly. The death tests install the handlers inside the child and judge it by its exit code and
 * standard error. One last test covers the abort hook, which is process-wide state and is put back
 * at the end.
 */
#include "gui/shell/startup/CrashHandlers.h"

#include "CountingAbortHook.h"
#include "base/utilities/KezDebug.h"
#include "gui/shell/startup/AbortHook.h"
#include "support/MessageBoxResponder.h"
#include "support/TestEnvironment.h"
#include "support/TraceLogCapture.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <sstream>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace kez::shell;

namespace {

// 3 July 2024 14:05:09 UTC.
constexpr std::time_t kCrashTime = 1720015509;
// The UTC form of kCrashTime, day before month: 3 July gives 03_07, then the year and 14_05_09.
constexpr char kCrashName[] = "kez-qz-manager_03_07_2024_14_05_09.txt";

std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(CrashHandlersTest, NameFollowsTheUtcTime)
{
    // The stem comes from the broken-down time when there is one. With null it falls back to the
    // raw seconds, sign included, so -1 ends in "_-1".
    std::tm utc{};
    ASSERT_NE(::gmtime_r(&kCrashTime, &utc), nullptr);
    EXPECT_EQ(BuildCrashReportStem(&utc, kCrashTime), "kez-qz-manager_03_07_2024_14_05_09");
    EXPECT_EQ(BuildCrashReportStem(nullptr, kCrashTime), "kez-qz-manager_1720015509");
    EXPECT_EQ(BuildCrashReportStem(nullptr, -1), "kez-qz-manager_-1");
}

TEST(CrashHandlersTest, ReportTextTellsTheOutcome)
{
    struct Case
    {
        KezDebug::SCrashReportFile file;
        std::wstring expected;
    };
    // The first flag decides between "create" and the rest, the second between success and "save".
    // So true and false with error 28 means the file was made but its content was not stored.
    const std::vector<Case> cases = {
        {{"/c/a.txt", true, true, 0}, L"Saved dump file to '/c/a.txt'."},
        {{"/c/a.txt", false, false, 13}, L"Failed to create dump file '/c/a.txt' (error=13)."},
        {{"/c/a.txt", true, false, 28}, L"Failed to save dump file to '/c/a.txt' (error=28)."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BuildCrashReportText(c.file), c.expected);
}

TEST(CrashHandlersTest, CauseNamesTheSignal)
{
    // A signal is told by number, name and fault address. A null cause stands for an end that no
    // signal started.
    const SCrashCause segv{SIGSEGV, reinterpret_cast<const void*>(0x10)};
    EXPECT_EQ(DescribeCrashCause(&segv), "signal 11 (SIGSEGV) at address 0x10");
    EXPECT_EQ(DescribeCrashCause(nullptr), "pure virtual call or std::terminate");
}

TEST(CrashHandlersTest, WritesReportLogsAndShowsTheBox)
{
    const fs::path folder = kez::test::TestEnvironment::MakeTempDir("crash");
    kez::test::MessageBoxResponder boxes;
    kez::test::TraceLogCapture log;
    const SCrashCause cause{SIGSEGV, nullptr};

    const std::wstring text = WriteCrashDumpAndReportTo(folder, kCrashTime, &cause);

    const fs::path written = folder / kCrashName;
    EXPECT_EQ(text, L"Saved dump file to '" + written.wstring() + L"'.");
    const std::string report = ReadFile(written);
    EXPECT_NE(report.find("Crash report\n"), std::string::npos);
    EXPECT_NE(report.find("Cause: signal 11 (SIGSEGV)"), std::string::npos);
    // The mask keeps only the group and other bits, so the report must be closed to everyone but
    // its owner, whatever the owner bits are.
    EXPECT_EQ(fs::status(written).permissions() & (fs::perms::group_all | fs::perms::others_all), fs::perms::none);

    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Last().caption, L"Manager has terminated unexpectedly");
    EXPECT_EQ(boxes.Last().text, L"Manager has terminated unexpectedly:\n" + text);
    EXPECT_EQ(boxes.Last().type, MB_OK | MB_ICONERROR | MB_TOPMOST);
    EXPECT_EQ(boxes.Last().owner, nullptr);
    // The log has a space after the colon where the box has a line break, so this looks for the
    // one-line form, once, at error level.
    EXPECT_EQ(log.CountHolding("Manager has terminated unexpectedly: Saved dump file to '", LM_ERROR), 1u);

    // A second crash in the same second keeps the first report.
    const std::wstring again = WriteCrashDumpAndReportTo(folder, kCrashTime, &cause);
    // The taken name gets "_1" before the extension instead of being overwritten; reading the
    // first file again shows that its content is unchanged.
    EXPECT_EQ(again, L"Saved dump file to '" + (folder / "kez-qz-manager_03_07_2024_14_05_09_1.txt").wstring() + L"'.");
    EXPECT_EQ(ReadFile(written), report);
}

TEST(CrashHandlersTest, UnwritableFolderGivesFailedToCreate)
{
    const fs::path base = kez::test::TestEnvironment::MakeTempDir("crash");
    // The temporary stream closes at the end of this statement, so the plain file exists before
    // any case uses it.
    std::ofstream(base / "plain-file") << "x";
    fs::create_directory(base / "read-only");
    // Read and execute without write lets the folder be searched but takes no new file, which is
    // what yields EACCES.
    fs::permissions(base / "read-only", fs::perms::owner_read | fs::perms::owner_exec);
    struct Case
    {
        const char* name;
        fs::path folder;
        int error;
    };
    std::vector<Case> cases = {
        {"missing folder", base / "missing", ENOENT},
        {"a file where the folder should be", base / "plain-file", ENOTDIR},
    };
    // Root writes into read-only folders.
    if (::geteuid() != 0)
        cases.push_back({"read-only folder", base / "read-only", EACCES});
    for (const Case& c : cases) {
        // A new responder for each case, so the count of one box covers this case alone.
        kez::test::MessageBoxResponder boxes;
        const std::wstring text = WriteCrashDumpAndReportTo(c.folder, kCrashTime, nullptr);
        EXPECT_EQ(text, L"Failed to create dump file '" + (c.folder / kCrashName).wstring() + L"' (error=" +
                            std::to_wstring(c.error) + L").")
            << c.name;
        ASSERT_EQ(boxes.Count(), 1u) << c.name;
        EXPECT_EQ(boxes.Last().text, L"Manager has terminated unexpectedly:\n" + text) << c.name;
        // A missing folder and a file in the folder's place both count as "not found", and the
        // read-only folder can still be searched, so the query answers false without throwing.
        EXPECT_FALSE(fs::exists(c.folder / kCrashName)) << c.name;
    }
    fs::permissions(base / "read-only", fs::perms::owner_all);
}

// What the child writes on standard error when the box has no window to go to.
const char kSavedBox[] =
    "Manager has terminated unexpectedly:\nSaved dump file to '[^']*/kez-qz-manager_[0-9_]+\\.txt'\\.";

TEST(CrashHandlersDeathTest, FatalSignalsWriteTheReportAndEnd)
{
    for (int signal : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) {
        // Matched as a regular expression against the child's standard error: the line naming the
        // signal number must come first, then the text of the box.
        const std::string expected = "fatal signal " + std::to_string(signal) + " .*" + kSavedBox;
        // The statement runs in a child process, so the handlers are not installed in the test
        // program itself. ExitedWithCode accepts only a normal exit: a child killed by the signal
        // fails even if its report was written.
        EXPECT_EXIT(
            {
                InstallCrashHandlers();
                std::raise(signal);
            },
            testing::ExitedWithCode(kFatalSignalExitBase + signal), expected)
            << signal;
    }
}

// Uses up the stack, at least 4096 bytes a call, so 8 MiB last for fewer than 2048 calls. The
// volatile buffer has to be kept, and adding frame[0] after the inner call stops it from becoming
// a loop that needs no stack. Starting from 1, the depth cannot turn negative before the stack
// ends.
[[gnu::noinline]] int Recurse(int depth)
{
    volatile char frame[4096];
    frame[0] = static_cast<char>(depth);
    return depth < 0 ? 0 : Recurse(depth + 1) + frame[0];
}

TEST(CrashHandlersDeathTest, FaultsAndStackOverflowReachTheHandler)
{
    // A page that may not be touched: a real fault, which no sanitizer stops before it happens.
    void* const page = ::mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    // mmap reports failure with MAP_FAILED, which is not null.
    ASSERT_NE(page, MAP_FAILED);
    // Unlike std::raise, a real write carries a fault address, and the pattern wants its first
    // digit to be other than zero.
    EXPECT_EXIT(
        {
            InstallCrashHandlers();
            *static_cast<volatile int*>(page) = 1;
        },
        testing::ExitedWithCode(kFatalSignalExitBase + SIGSEGV),
        std::string("address 0x[1-9a-f][0-9a-f]*,.*") + kSavedBox);
    // The used-up stack has no room for a handler's frame, so this passes only if the handler runs
    // on a stack of its own.
    EXPECT_EXIT(
        {
            InstallCrashHandlers();
            Recurse(1);
        },
        testing::ExitedWithCode(kFatalSignalExitBase + SIGSEGV), kSavedBox);
}

} // namespace

// Outside the anonymous namespace, so the optimiser cannot know every class that derives
// from the base and devirtualise the call to the one override it sees.
struct CrashHandlersPureBase
{
    // While the base is being constructed the object is still a base, so Run finds the pure slot
    // and not the derived override.
    CrashHandlersPureBase() { Call(); }
    virtual ~CrashHandlersPureBase() = default;
    // The object is hidden from the optimiser, so the call goes through the vtable the
    // constructor installed, whose slot is the pure-call handler.
    void Call()
    {
        CrashHandlersPureBase* self = this;
        asm volatile("" : "+r"(self) : : "memory");
        self->Run();
    }
    virtual void Run() = 0;
};

// Overrides Run only so that an object can be made; the call from the base constructor comes too
// early to reach it.
struct CrashHandlersPureDerived : CrashHandlersPureBase
{
    void Run() override {}
};

namespace {

// An exit status keeps just its low eight bits, hence the mask: -5 arrives in the parent as 251.
TEST(CrashHandlersDeathTest, PureCallAndTerminateEndWithMinusFive)
{
    EXPECT_EXIT(
        {
            InstallCrashHandlers();
            CrashHandlersPureDerived object;
        },
        testing::ExitedWithCode(kPureCallExitCode & 0xFF), kSavedBox);
    EXPECT_EXIT(
        {
            InstallCrashHandlers();
            std::terminate();
        },
        testing::ExitedWithCode(kPureCallExitCode & 0xFF), kSavedBox);
}

using kez::test::CountingHook;

// SetAbortHook returns the hook it replaces. The earlier one is kept and set again at the end,
// because the installed hook is a local and would otherwise be left dangling for later tests.
TEST(AbortHookTest, DefaultDoesNothingAndInstalledHookRuns)
{
    IAbortHook* const previous = SetAbortHook(nullptr);
    CallAbortHook();
    CountingHook hook;
    SetAbortHook(&hook);
    EXPECT_EQ(GetAbortHook(), &hook);
    CallAbortHook();
    EXPECT_EQ(hook.calls, 1);
    EXPECT_NE(SetAbortHook(previous), nullptr);
}

} // namespace
