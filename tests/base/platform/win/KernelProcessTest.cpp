/*
 * Starts real child processes and checks what reaches them (arguments, environment, working
 * folder, descriptors) and what comes back as exit code or error. Apart from a few system
 * programs, the child is this test program itself, with KEZ_TEST_CHILD choosing what DISABLED_Main
 * does. ChildStart prepares such a start, ChildOutput carries the child's report back, and Finish
 * waits for the end and closes the handles. After a start the parent must close its own write end
 * of the pipe, or ReadReport would block for good on a child that ends without a report.
 */
#include "base/platform/win/Kernel.h"

#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// The child side: this test program started again with only this case and a mode in
// KEZ_TEST_CHILD. It reports between "<<" and ">>" on its standard error, or into the
// file KEZ_TEST_REPORT names.
constexpr const char* kChildFilter = "--gtest_filter=KernelProcessChild.DISABLED_Main";
// The DISABLED_ prefix keeps the child case out of ordinary runs, so the child has to be told to
// run it all the same.
constexpr const char* kAlsoDisabled = "--gtest_also_run_disabled_tests";

// The frame lets the parent pick the report out of anything else that arrives on the same stream.
void Report(const std::string& text)
{
    const std::string framed = "<<" + text + ">>\n";
    if (const char* file = std::getenv("KEZ_TEST_REPORT")) {
        std::ofstream(file) << framed;
        return;
    }
    // A raw write has no stdio buffer, so the report is out even if the process is killed later,
    // as in the wait mode. The result is ignored: a lost report shows up as a failed comparison in
    // the parent.
    [[maybe_unused]] ssize_t written = ::write(2, framed.data(), framed.size());
}

TEST(KernelProcessChild, DISABLED_Main)
{
    const char* mode = std::getenv("KEZ_TEST_CHILD");
    // Disabled tests can also be run by hand, with no mode set. The skip keeps such a run from
    // reaching the exit at the end, which would stop the whole program.
    if (mode == nullptr)
        GTEST_SKIP() << "runs only as a child";
    const std::string m = mode;
    // rfind with position 0 can match only at the start, so this is a prefix test. For "exit:7"
    // the five characters of the prefix are skipped and atoi reads 7.
    if (m.rfind("exit:", 0) == 0)
        std::exit(std::atoi(m.c_str() + 5));
    if (m == "cwd") {
        Report(std::filesystem::current_path().string());
    } else if (m == "args") {
        // The kernel ends each argument with a NUL, the last one included, so arguments a and b
        // are reported as "a|b|", with a bar at the end.
        std::ifstream in("/proc/self/cmdline", std::ios::binary);
        std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        for (char& c : all)
            if (c == '\0')
                c = '|';
        Report(all);
    } else if (m.rfind("fd:", 0) == 0) {
        const int fd = std::atoi(m.c_str() + 3);
        // F_GETFD fails on a descriptor that isn't open, so -1 means it did not reach the child.
        Report(::fcntl(fd, F_GETFD) == -1 ? "closed" : "open");
    } else if (m == "wait") {
        Report("ready");
        // pause returns after a handled signal; the loop then keeps the child waiting until
        // something ends the process.
        for (;;)
            ::pause();
    }
    // Ends the process from inside the case, so gtest's own result has no say in the exit code. A
    // mode that matches no branch ends here with 0 as well.
    std::exit(0);
}

// Widens byte by byte, which is right for ASCII only: é in UTF-8 would become two wide characters.
// Paths and modes passed through here are expected to be plain ASCII.
std::wstring Wide(const std::string& text)
{
    return std::wstring(text.begin(), text.end());
}

// The link names the running binary, whatever folder is current and however the program was
// started.
std::string SelfPath()
{
    return std::filesystem::read_symlink("/proc/self/exe").string();
}

// A pipe whose write end becomes the child's standard error.
class ChildOutput
{
public:
    ChildOutput()
    {
        int fds[2];
        // Close-on-exec keeps both original descriptors out of the children, so a child reaches
        // the pipe only as its standard error.
        EXPECT_EQ(::pipe2(fds, O_CLOEXEC), 0);
        m_read = fds[0];
        m_write = fds[1];
    }
    ~ChildOutput()
    {
        CloseWriteEnd();
        ::close(m_read);
    }
    // Two copies would close the same descriptors twice.
    ChildOutput(const ChildOutput&) = delete;
    ChildOutput& operator=(const ChildOutput&) = delete;

    int WriteEnd() const { return m_write; }
    void CloseWriteEnd()
    {
        if (m_write >= 0)
            ::close(m_write);
        // -1 marks the end as closed, so a test may close it early and the destructor won't close
        // a number that by then belongs to another file.
        m_write = -1;
    }
    // The first framed report, or what was read when the pipe ended without one.
    std::string ReadReport()
    {
        std::string all;
        char buffer[512];
        for (;;) {
            // The search for the end starts at the opening mark, so a stray ">>" before it doesn't
            // count. For "x<<cwd>>" begin is 1 and end is 6, and substr(3, 3) answers "cwd".
            const auto begin = all.find("<<");
            const auto end = all.find(">>", begin == std::string::npos ? 0 : begin);
            if (begin != std::string::npos && end != std::string::npos)
                return all.substr(begin + 2, end - begin - 2);
            // A report may come in pieces, so each read is appended and the marks are looked for
            // again.
            const ssize_t n = ::read(m_read, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR)
                continue;
            // 0 means that all write ends are closed. What was read so far goes into the answer,
            // so the failed comparison shows it.
            if (n <= 0)
                return "no report: " + all;
            all.append(buffer, static_cast<std::size_t>(n));
        }
    }

private:
    int m_read = -1;
    int m_write = -1;
};

kez::win::ProcessStart ChildStart(const std::string& mode, int standardError)
{
    kez::win::ProcessStart start;
    start.arguments = {Wide(SelfPath()), Wide(kChildFilter), Wide(kAlsoDisabled)};
    start.useEnvironment = true;
    // TMPDIR must be set in this process: getenv answers null for a missing variable, and a
    // std::string can't be made from null.
    start.environment = {L"KEZ_TEST_CHILD=" + Wide(mode), L"TMPDIR=" + Wide(std::getenv("TMPDIR"))};
    start.standardError = standardError;
    return start;
}

// Waits for the process and answers its exit code; closes both handles.
DWORD Finish(PROCESS_INFORMATION& info)
{
    EXPECT_EQ(WaitForSingleObject(info.hProcess, 60000), WAIT_OBJECT_0);
    // As a start value this keeps a failed query from passing for exit code 0.
    DWORD code = STILL_ACTIVE;
    EXPECT_TRUE(GetExitCodeProcess(info.hProcess, &code));
    EXPECT_EQ(WaitForSingleObject(info.hThread, 0), WAIT_OBJECT_0) << "the thread handle ends with the process";
    CloseHandle(info.hThread);
    CloseHandle(info.hProcess);
    return code;
}

TEST(KernelProcessTest, SplitsCommandLinesByThePlatformsRules)
{
    struct Case
    {
        std::wstring line;
        std::vector<std::wstring> arguments;
    };
    // The first argument has its own rule: a backslash doesn't escape its closing quote, so
    // "C:\dir\" keeps both backslashes. Later on, backslashes matter only before a quote: each
    // pair gives one, and an odd one makes the quote literal, so three and a quote give one
    // backslash and a quote. A doubled quote inside quotes gives one quote, and an unclosed quote
    // runs to the end of the line.
    const std::vector<Case> cases = {
        {L"", {}},
        {L"   \t ", {}},
        {L"prog", {L"prog"}},
        {L"  prog  a\tb   c ", {L"prog", L"a", L"b", L"c"}},
        {L"\"/opt/my engine/run\" -x", {L"/opt/my engine/run", L"-x"}},
        {L"C:\\dir\\prog.exe a\\b", {L"C:\\dir\\prog.exe", L"a\\b"}},
        {L"\"C:\\dir\\\" x", {L"C:\\dir\\", L"x"}},
        {L"p \"a b\" c", {L"p", L"a b", L"c"}},
        {L"p a\"b c\"d", {L"p", L"ab cd"}},
        {L"p \"\" x", {L"p", L"", L"x"}},
        {L"p a\\\\\"b c\"", {L"p", L"a\\b c"}},
        {L"p a\\\\\\\"b", {L"p", L"a\\\"b"}},
        {L"p a\\\\b", {L"p", L"a\\\\b"}},
        {L"p \\\"quoted\\\"", {L"p", L"\"quoted\""}},
        {L"p \"say \"\"hi\"\"\"", {L"p", L"say \"hi\""}},
        {L"p \"unclosed arg", {L"p", L"unclosed arg"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "line: " << std::string(c.line.begin(), c.line.end()));
        EXPECT_EQ(kez::win::SplitCommandLine(c.line), c.arguments);
    }
}

TEST(KernelProcessTest, ExitCodesOfChildren)
{
    struct Case
    {
        const char* name;
        std::vector<std::wstring> arguments;
        const char* mode; // for the test program itself
        DWORD exitCode;
    };
    // The codes reach from 0 to 255, the range that a POSIX exit status can carry.
    const std::vector<Case> cases = {
        {"/bin/true", {L"/bin/true"}, nullptr, 0},
        {"/bin/false", {L"/bin/false"}, nullptr, 1},
        {"true found on PATH", {L"true"}, nullptr, 0},
        {"the test program's exit code", {}, "exit:7", 7},
        {"the test program's exit code 255", {}, "exit:255", 255},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        kez::win::ProcessStart start;
        if (c.mode != nullptr)
            start = ChildStart(c.mode, -1);
        else
            start.arguments = c.arguments;
        PROCESS_INFORMATION info{};
        ASSERT_TRUE(kez::win::CreateProcessFromArguments(start, &info)) << GetLastError();
        EXPECT_NE(info.dwProcessId, 0u);
        EXPECT_EQ(GetProcessId(info.hProcess), info.dwProcessId);
        EXPECT_EQ(Finish(info), c.exitCode);
    }
}

TEST(KernelProcessTest, CreateProcessSplitsItsCommandLineAndPassesItsEnvironment)
{
    const std::filesystem::path folder = kez::test::TestEnvironment::MakeTempDir("process");
    const std::string self = SelfPath();
    // The tail covers three splitting rules: quotes keep two words together, the two backslashes
    // in back\\slash stay two because no quote follows, and the one in q\"uote is used up in
    // making the quote literal.
    std::wstring line = L"\"" + Wide(self) + L"\" " + Wide(kChildFilter) + L" " + Wide(kAlsoDisabled) +
                        L" \"two words\" back\\\\slash q\\\"uote";
    // A relative report file: it lands in the working folder.
    std::wstring environment = L"KEZ_TEST_CHILD=args";
    // Each entry needs a NUL of its own. It is added as a character, since appending the literal
    // L"\0" would add nothing. The string's own terminator is the extra NUL that ends the block.
    environment += L'\0';
    environment += L"KEZ_TEST_REPORT=report.txt";
    environment += L'\0';
    environment += L"TMPDIR=" + Wide(std::getenv("TMPDIR"));
    environment += L'\0';

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    // The folder's temporary wide string lives until the whole call expression ends, so its
    // c_str() stays valid during the call. line is passed as a writable buffer, as the parameter's
    // type asks.
    ASSERT_TRUE(CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, CREATE_UNICODE_ENVIRONMENT,
                               environment.data(), Wide(folder.string()).c_str(), &startup, &info))
        << GetLastError();
    EXPECT_EQ(Finish(info), 0u);
    // Read only after Finish: the child has ended by then and the file is complete.
    std::ifstream report(folder / "report.txt");
    std::string text((std::istreambuf_iterator<char>(report)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "<<" + self + "|" + kChildFilter + "|" + kAlsoDisabled + "|two words|back\\\\slash|q\"uote|>>\n");
}

TEST(KernelProcessTest, ChildSeesItsArgumentsAndWorkingFolder)
{
    const std::filesystem::path folder = kez::test::TestEnvironment::MakeTempDir("process folder");
    {
        ChildOutput output;
        kez::win::ProcessStart start = ChildStart("cwd", output.WriteEnd());
        start.workingFolder = Wide(folder.string());
        PROCESS_INFORMATION info{};
        ASSERT_TRUE(kez::win::CreateProcessFromArguments(start, &info)) << GetLastError();
        output.CloseWriteEnd();
        // The child answers its folder with symbolic links resolved, so the expected path is
        // resolved too.
        EXPECT_EQ(output.ReadReport(), std::filesystem::canonical(folder).string());
        EXPECT_EQ(Finish(info), 0u);
    }
    {
        ChildOutput output;
        kez::win::ProcessStart start = ChildStart("args", output.WriteEnd());
        start.arguments.push_back(L"two words");
        start.arguments.push_back(L"\"quoted\" $HOME; *");
        // One wide character must arrive as the two UTF-8 bytes C3 A9.
        start.arguments.push_back(L"é");
        PROCESS_INFORMATION info{};
        ASSERT_TRUE(kez::win::CreateProcessFromArguments(start, &info)) << GetLastError();
        output.CloseWriteEnd();
        EXPECT_EQ(output.ReadReport(),
                  SelfPath() + "|" + kChildFilter + "|" + kAlsoDisabled + "|two words|\"quoted\" $HOME; *|\xC3\xA9|")
            << "every argument arrives as it was given, nothing is expanded";
        EXPECT_EQ(Finish(info), 0u);
    }
}

TEST(KernelProcessTest, ChildGetsNoDescriptorsBeyondItsStandardOnes)
{
    const int open = ::open("/dev/null", O_RDONLY); // without close-on-exec
    // 0 to 2 are the standard streams, which the child has anyway, so a lower number would make
    // its answer meaningless.
    ASSERT_GE(open, 3);
    ChildOutput output;
    PROCESS_INFORMATION info{};
    ASSERT_TRUE(
        kez::win::CreateProcessFromArguments(ChildStart("fd:" + std::to_string(open), output.WriteEnd()), &info));
    output.CloseWriteEnd();
    EXPECT_EQ(output.ReadReport(), "closed");
    EXPECT_EQ(Finish(info), 0u);
    ::close(open);
}

TEST(KernelProcessTest, TerminateEndsARunningChildWithTheGivenCode)
{
    ChildOutput output;
    PROCESS_INFORMATION info{};
    ASSERT_TRUE(kez::win::CreateProcessFromArguments(ChildStart("wait", output.WriteEnd()), &info));
    output.CloseWriteEnd();
    // After this report the child only pauses, so it can't end by itself before the checks below.
    ASSERT_EQ(output.ReadReport(), "ready");

    DWORD code = 0;
    ASSERT_TRUE(GetExitCodeProcess(info.hProcess, &code));
    EXPECT_EQ(code, STILL_ACTIVE);
    HANDLE stop = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    // The process handle is waited for beside an event: neither is signalled while the child runs,
    // and index 1 answers once it has ended.
    const HANDLE stopOrChild[] = {stop, info.hProcess};
    EXPECT_EQ(WaitForMultipleObjects(2, stopOrChild, FALSE, 20), WAIT_TIMEOUT);

    EXPECT_TRUE(TerminateProcess(info.hProcess, 101));
    EXPECT_EQ(WaitForMultipleObjects(2, stopOrChild, FALSE, 60000), WAIT_OBJECT_0 + 1);
    SetLastError(0);
    // The late code 5 must not replace the first one: Finish still reads 101.
    EXPECT_FALSE(TerminateProcess(info.hProcess, 5)) << "it has ended";
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    EXPECT_EQ(Finish(info), 101u);
    CloseHandle(stop);
}

TEST(KernelProcessTest, RefusedStarts)
{
    const std::filesystem::path folder = kez::test::TestEnvironment::MakeTempDir("refused");
    // One file serves two cases: as a program it lacks the execute permission, and as a working
    // folder it is no folder.
    std::ofstream(folder / "not-a-program") << "plain text\n";
    ::chmod((folder / "not-a-program").c_str(), 0600);
    struct Case
    {
        const char* name;
        std::wstring application;
        std::wstring line;
        DWORD flags;
        std::wstring folder;
        DWORD error;
    };
    const std::vector<Case> cases = {
        {"no program", L"", L"", 0, L"", ERROR_INVALID_PARAMETER},
        {"missing program", L"", L"/nonexistent/prog arg", 0, L"", ERROR_FILE_NOT_FOUND},
        {"missing on PATH", L"", L"kez-no-such-program-here", 0, L"", ERROR_FILE_NOT_FOUND},
        {"not executable", Wide((folder / "not-a-program").string()), L"x", 0, L"", ERROR_ACCESS_DENIED},
        {"missing working folder", L"/bin/true", L"true", 0, Wide((folder / "gone").string()), ERROR_DIRECTORY},
        {"a file as working folder", L"/bin/true", L"true", 0, Wide((folder / "not-a-program").string()),
         ERROR_DIRECTORY},
        {"suspended", L"/bin/true", L"true", CREATE_SUSPENDED, L"", ERROR_NOT_SUPPORTED},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The call takes a writable buffer, so each case works on a copy of its const line.
        std::wstring line = c.line;
        PROCESS_INFORMATION info{};
        STARTUPINFOW startup{};
        SetLastError(0);
        EXPECT_FALSE(CreateProcessW(c.application.empty() ? nullptr : c.application.c_str(), line.data(), nullptr,
                                    nullptr, FALSE, c.flags, nullptr, c.folder.empty() ? nullptr : c.folder.c_str(),
                                    &startup, &info));
        EXPECT_EQ(GetLastError(), c.error);
        // info starts zeroed, and a refused start must leave no handle in it that somebody would
        // have to close.
        EXPECT_EQ(info.hProcess, nullptr);
    }
}

TEST(KernelProcessTest, ApplicationNameRunsWithTheCommandLineAsArguments)
{
    // The line names no program to run. Exit code 1 shows that the application name alone chose
    // it.
    std::wstring line = L"renamed-zero";
    PROCESS_INFORMATION info{};
    STARTUPINFOW startup{};
    ASSERT_TRUE(CreateProcessW(L"/bin/false", line.data(), nullptr, nullptr, FALSE, CREATE_NEW_CONSOLE, nullptr,
                               nullptr, &startup, &info));
    EXPECT_EQ(Finish(info), 1u);
}

} // namespace
