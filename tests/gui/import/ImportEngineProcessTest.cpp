// The engine process without the engine: its argument vector and working folder, the start
// and its readiness with stand-in programs, the priority classes, the check of the listener
// before a log-in, and the pre-check's engine check.
#include "support/LoopbackPorts.h"

#include "base/options/KezDbManagerOptions.h"
#include "base/options/NamingServiceTrust.h"
#include "base/options/OptionsImportGeneral.h"
#include "base/platform/win/Kernel.h"
#include "base/utilities/KezDebug.h"
#include "base/utilities/RecordingErrorReportUi.h"
#include "base/utilities/TextConversion.h"
#include "gui/import/ImportEngineListener.h"
#include "gui/import/ImportEngineVersionCheck.h"
#include "gui/import/ImportThread.h"
#include "gui/shell/startup/ImportPreCheck.h"
#include "gui/shell/startup/ModuleVersion.h"
#include "support/TestEnvironment.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using kez::test::FindFreePortRange;

// The flag decides only whether -C stands second: false puts it in, true leaves it out, and the
// other arguments keep their order. The port is joined to -p without a blank, so 7001 becomes the
// single argument -p7001.
TEST(ImportEngineProcessTest, ArgumentsFollowTheConsoleFlag)
{
    EXPECT_EQ(CImportThread::EngineArguments(L"/opt/kez/kez_import.exe", 7001, false),
              (std::vector<std::wstring>{L"/opt/kez/kez_import.exe", L"-C", L"-D", L"-n", L"-p7001"}));
    EXPECT_EQ(CImportThread::EngineArguments(L"/opt/kez/kez_import.exe", 7000, true),
              (std::vector<std::wstring>{L"/opt/kez/kez_import.exe", L"-D", L"-n", L"-p7000"}));
    // A path with blanks or quotes stays one argument.
    EXPECT_EQ(CImportThread::EngineArguments(L"/opt/k \"z\"/e", 1, true).front(), L"/opt/k \"z\"/e");
}

TEST(ImportEngineProcessTest, WorkingFolderIsThePathsFolder)
{
    // Both '/' and '\' separate folders, and the result is spelled with '/' only, so
    // "/opt\kez/bin\kez_import.exe" gives "/opt/kez/bin". A program directly in the root keeps the
    // slash as its folder; cutting everything from the last separator on would leave nothing
    // there.
    const struct
    {
        std::wstring path;
        std::wstring folder;
    } cases[] = {
        {L"/opt/kez/kez_import.exe", L"/opt/kez"},
        {L"C:\\Program Files\\kez\\kez_import.exe", L"C:/Program Files/kez"},
        {L"/opt\\kez/bin\\kez_import.exe", L"/opt/kez/bin"},
        {L"/kez_import.exe", L"/"},
        // No folder part: the console's own folder.
        {L"kez_import.exe", L""},
        {L"", L""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CImportThread::EngineWorkingFolder(c.path), c.folder) << c.path.c_str();
}

// The trust is stored under "studio" in each case, and only the name that is asked for changes.
// The lookup ignores case, yet the argument repeats the caller's spelling: STUDIO finds the entry
// of studio and comes back as STUDIO=ca:... A name without an entry of its own, such as archive,
// gets no argument at all.
TEST(ImportEngineProcessTest, TrustArgumentsAreTheConsolesTrustOfTheNamingService)
{
    // The pinned case stores the digest in capitals and expects this lower-case form, so the
    // digest is normalised somewhere between storing it and building the argument.
    const std::string hex(64, 'a');
    // A relative path is expected as an absolute one with "certs/.." resolved. The engine may run
    // in a working folder other than the console's, where the relative form would name a different
    // file.
    const std::filesystem::path current = std::filesystem::current_path();
    const struct
    {
        const char* name;
        std::string stored;
        std::wstring namingService;
        std::vector<std::wstring> arguments;
    } cases[] = {
        {"pinned",
         "sha256:" + std::string(64, 'A'),
         L"studio",
         {L"--trust", L"studio=sha256:" + kez::utils::FromUtf8(hex)}},
        {"authorities of a file", "ca:/etc/kez/ca.pem", L"STUDIO", {L"--trust", L"STUDIO=ca:/etc/kez/ca.pem"}},
        {"a file named relative to the console's folder",
         "ca:certs/../ca.pem",
         L"studio",
         {L"--trust", L"studio=ca:" + (current / "ca.pem").wstring()}},
        {"the system's authorities", "", L"studio", {}},
        {"another naming service's trust", "sha256:" + hex, L"archive", {}},
    };
    std::string problem;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each write replaces the entry of the case before. A write that fails must end the test,
        // or the next comparison would run against the trust of the previous case.
        ASSERT_TRUE(KezOptions::WriteNamingServiceTrust("studio", c.stored, problem)) << problem;
        EXPECT_EQ(CImportThread::EngineTrustArguments(c.namingService), c.arguments);
    }
    // The last case leaves a pin for studio behind; this write takes it out again for the tests
    // that follow.
    EXPECT_TRUE(KezOptions::WriteNamingServiceTrust("studio", "", problem)) << problem;
}

TEST(ImportEngineProcessTest, PathAndBasePortFollowTheirOptions)
{
    COptionsImportGeneral* options = CKezDbManagerOptions::GetInstance()->GetOptionsImportGeneral();
    ASSERT_NE(options, nullptr);
    // The options object is shared by the whole process, so both values are copied before the
    // first change and written back in the last two lines.
    const auto path = options->CopyValue<std::wstring>(COptionsImportGeneral::idKezImportExe);
    const auto port = options->CopyValue<unsigned int>(COptionsImportGeneral::idEngineBasePort);

    ASSERT_TRUE(options->SetOptionValue<std::wstring>(COptionsImportGeneral::idKezImportExe, L""));
    // The fallback path is built from the startup directory at run time, so the expectation holds
    // wherever the test program lies.
    EXPECT_EQ(CImportThread::GetImportEnginePath(), (kez::shell::GetStartupDirectory() / "kez_import.exe").wstring());
    ASSERT_TRUE(options->SetOptionValue<std::wstring>(COptionsImportGeneral::idKezImportExe, L"/opt/e/engine"));
    EXPECT_EQ(CImportThread::GetImportEnginePath(), L"/opt/e/engine");

    // A port that leaves no room for the engines above it gives the default.
    const struct
    {
        // The stored value is wider than the port it yields, so the range has to be checked before
        // narrowing. 65535 is a valid port but has none above it, and 70000 cut down to 16 bits
        // would pass as 4464; both must give 7000.
        unsigned int stored;
        std::uint16_t base;
    } cases[] = {{7000, 7000}, {9100, 9100}, {0, 7000}, {65535, 7000}, {70000, 7000}};
    for (const auto& c : cases) {
        ASSERT_TRUE(options->SetOptionValue<unsigned int>(COptionsImportGeneral::idEngineBasePort, c.stored));
        EXPECT_EQ(CImportThread::GetBasePort(), c.base) << c.stored;
    }
    // A port set for tests goes first.
    CImportThread::SetBasePortForTests(12345);
    // The option still holds 70000 here, which alone would give 7000, so 12345 can only come from
    // the override.
    EXPECT_EQ(CImportThread::GetBasePort(), 12345);
    // The override is static and would outlive this test; 0 takes it away, so later calls follow
    // the option again.
    CImportThread::SetBasePortForTests(0);

    options->SetOptionValue<std::wstring>(COptionsImportGeneral::idKezImportExe, path);
    options->SetOptionValue<unsigned int>(COptionsImportGeneral::idEngineBasePort, port);
}

class ImportEngineProcessStartTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_folder = kez::test::TestEnvironment::MakeTempDir("engine-process");
        m_port = FindFreePortRange(1);
        // Port 0 means that no free port was found. A fatal failure in SetUp keeps the test body
        // from running, so the bodies can rely on m_port.
        ASSERT_NE(m_port, 0);
    }

    // An executable script that never signals readiness.
    std::wstring Script(const std::string& name, const std::string& body)
    {
        // The .exe in the names has no effect on how the script runs: the system takes the
        // interpreter from the "#!" line.
        const std::filesystem::path path = m_folder / name;
        // The stream is a temporary and closes at the end of this statement. That matters, because
        // Linux refuses to execute a file that is still open for writing.
        std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
        // Without the execute bit the start itself would fail, and the tests would see
        // kEngineNotCreated where they expect kEngineNotReady.
        std::filesystem::permissions(path, std::filesystem::perms::owner_all);
        return path.wstring();
    }

    std::filesystem::path m_folder;
    std::uint16_t m_port = 0;
};

TEST_F(ImportEngineProcessStartTest, AMissingExecutableIsNotCreated)
{
    // The out handle has to be null on entry, and a failed start must leave it so; the second call
    // below passes the same variable again and relies on that.
    HANDLE process = nullptr;
    EXPECT_EQ(CImportThread::CreateKezEngineProcess((m_folder / "missing.exe").wstring(), m_port, false, false, 1000,
                                                    &process),
              CImportThread::kEngineNotCreated);
    EXPECT_EQ(process, nullptr);
    EXPECT_EQ(CImportThread::CreateKezEngineProcess(L"", m_port, false, false, 1000, &process),
              CImportThread::kEngineNotCreated);
}

TEST_F(ImportEngineProcessStartTest, AnEngineThatNeverGetsReadyIsTerminatedAfterTheWait)
{
    const std::filesystem::path pidFile = m_folder / "pid";
    // The shell writes its own process id and then replaces itself through exec, so sleep keeps
    // that id. Without exec the id would name only the shell, and sleep would be a child that
    // could outlive it.
    const std::wstring path = Script("silent.exe", "echo $$ > '" + pidFile.string() + "'; exec sleep 60");
    HANDLE process = nullptr;
    const auto before = std::chrono::steady_clock::now();
    EXPECT_EQ(CImportThread::CreateKezEngineProcess(path, m_port, false, false, 700, &process),
              CImportThread::kEngineNotReady);
    // The bound lies 50 ms under the wait of 700 ms, so coarse timers don't fail the test while an
    // early return still does.
    EXPECT_GE(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(650));
    // On kEngineNotReady the caller gets no handle and has nothing to close, although a process
    // did exist for a while.
    EXPECT_EQ(process, nullptr);
    pid_t pid = 0;
    std::ifstream(pidFile) >> pid;
    // The id stays 0 if the script never wrote its file. This must stop the test, since kill with
    // id 0 addresses the caller's own process group and would succeed. A child that had ended but
    // was not yet reaped would also still answer the probe below.
    ASSERT_GT(pid, 0);
    // Terminated and reaped: the id names no process any more.
    EXPECT_NE(::kill(pid, 0), 0);
}

TEST_F(ImportEngineProcessStartTest, AnEngineThatEndsWithoutReadinessFailsAtOnce)
{
    const std::wstring path = Script("quitter.exe", "exit 3");
    const auto before = std::chrono::steady_clock::now();
    // The script starts properly and then exits, so the result is kEngineNotReady and not
    // kEngineNotCreated. The null out pointer shows that a caller may do without the handle.
    EXPECT_EQ(CImportThread::CreateKezEngineProcess(path, m_port, false, false, 20000, nullptr),
              CImportThread::kEngineNotReady);
    // The wait allowed above is 20 seconds. Returning in under 10 is only possible if the end of
    // the process is noticed during the wait.
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(10));
}

TEST_F(ImportEngineProcessStartTest, AHandleThatHoldsAProcessIsABreach)
{
    // The recorder is shared by the process; without the reset, reports of earlier tests would add
    // to the count of one expected below.
    KezDebug::GetRecordingErrorReportUi().Reset();
    // An arbitrary non-null value that is only compared, never opened or closed. The path is that
    // of a program that can be started, so the refusal comes from the handle check and not from a
    // missing file.
    HANDLE process = reinterpret_cast<HANDLE>(0x1234);
    EXPECT_EQ(CImportThread::CreateKezEngineProcess(L"/bin/true", m_port, false, false, 100, &process),
              CImportThread::kEngineNotCreated);
    ASSERT_EQ(KezDebug::GetRecordingErrorReportUi().GetReportCount(), 1u);
    EXPECT_EQ(KezDebug::GetRecordingErrorReportUi().GetLastReport().report.kind, KezDebug::eFailedAssertion);
}

TEST(ImportEngineProcessPriorityTest, ClassesApplyToTheEngineProcess)
{
    kez::win::ProcessStart start;
    // Any long-lived process will do as the engine here, because the priority call works on the
    // process handle alone.
    start.arguments = {L"/bin/sleep", L"60"};
    PROCESS_INFORMATION child{};
    ASSERT_TRUE(kez::win::CreateProcessFromArguments(start, &child));
    CImportThread thread;
    // The handle is put in directly, so no start and no wait for readiness take part in this test.
    thread.m_hProcess = child.hProcess;
    const pid_t pid = static_cast<pid_t>(child.dwProcessId);

    EXPECT_TRUE(thread.SetKezProcessPriorityClass(eImportPriorityBelowNormal));
    EXPECT_EQ(thread.m_ucPriority, eImportPriorityBelowNormal);
    errno = 0;
    // Below normal corresponds to nice value 5. The value is read from the system, which proves
    // that the class reached the process and not just the member.
    EXPECT_EQ(::getpriority(PRIO_PROCESS, static_cast<id_t>(pid)), 5);
    // The same priority again makes no call; raising may be refused by the system, which is
    // no failure.
    EXPECT_TRUE(thread.SetKezProcessPriorityClass(eImportPriorityBelowNormal));
    // Lowering a nice value usually needs a privilege. The call reports success either way and
    // m_ucPriority takes the requested class, so the member can differ from the nice value the
    // process really has.
    EXPECT_TRUE(thread.SetKezProcessPriorityClass(eImportPriorityHigh));
    EXPECT_EQ(thread.m_ucPriority, eImportPriorityHigh);

    KezDebug::GetRecordingErrorReportUi().Reset();
    // 7 is none of the known classes: the call reports an invalid case value, returns false and
    // leaves the member at its last good value.
    EXPECT_FALSE(thread.SetKezProcessPriorityClass(7));
    EXPECT_EQ(thread.m_ucPriority, eImportPriorityHigh);
    ASSERT_EQ(KezDebug::GetRecordingErrorReportUi().GetReportCount(), 1u);
    EXPECT_EQ(KezDebug::GetRecordingErrorReportUi().GetLastReport().report.kind, KezDebug::eInvalidCaseValue);

    // An ended engine keeps its priority byte.
    ASSERT_TRUE(::TerminateProcess(child.hProcess, 0));
    // TerminateProcess doesn't wait for the end, so the wait has to come before the next call.
    // That call must also ask for a class other than the current one, because repeating High would
    // return true without touching the process.
    ASSERT_EQ(::WaitForSingleObject(child.hProcess, 10000), WAIT_OBJECT_0);
    EXPECT_FALSE(thread.SetKezProcessPriorityClass(eImportPriorityNormal));
    EXPECT_EQ(thread.m_ucPriority, eImportPriorityHigh);
    ::CloseHandle(child.hThread);
}

// --- The listener check ---------------------------------------------------------------

TEST(ImportEngineProcessListenerTest, TablesGiveTheListenersThatLoopbackReaches)
{
    // Port 7001 is 1B59; state 0A is LISTEN, 01 ESTABLISHED.
    const std::string tcp =
        "  sl  local_address rem_address   st tx_queue rx_queue tr tm->when retrnsmt   uid  timeout inode\n"
        "   0: 0100007F:1B59 00000000:0000 0A 00000000:00000000 00:00000000 00000000  1000        0 111 1 0\n"
        "   1: 00000000:1B59 00000000:0000 0A 00000000:00000000 00:00000000 00000000  1000        0 222 1 0\n"
        "   2: 0200007F:1B59 00000000:0000 0A 00000000:00000000 00:00000000 00000000  1000        0 333 1 0\n"
        "   3: 0100007F:1B59 0100007F:9C40 01 00000000:00000000 00:00000000 00000000  1000        0 444 1 0\n"
        "   4: 0100007F:1B58 00000000:0000 0A 00000000:00000000 00:00000000 00000000  1000        0 555 1 0\n"
        "   5: broken line\n";
    EXPECT_EQ(kez::import::ListenerInodesOf(tcp, 7001), (std::set<std::uint64_t>{111, 222}));
    EXPECT_EQ(kez::import::ListenerInodesOf(tcp, 7000), (std::set<std::uint64_t>{555}));
    EXPECT_TRUE(kez::import::ListenerInodesOf(tcp, 7002).empty());
    const std::string tcp6 =
        "  sl  local_address                         remote_address                        st tx_queue rx_queue tr "
        "tm->when retrnsmt   uid  timeout inode\n"
        "   0: 0000000000000000FFFF00000100007F:1B59 00000000000000000000000000000000:0000 0A 00000000:00000000 "
        "00:00000000 00000000  1000        0 666 1 0\n"
        "   1: 00000000000000000000000001000000:1B59 00000000000000000000000000000000:0000 0A 00000000:00000000 "
        "00:00000000 00000000  1000        0 777 1 0\n"
        "   2: 00000000000000000000000000000000:1B59 00000000000000000000000000000000:0000 0A 00000000:00000000 "
        "00:00000000 00000000  1000        0 888 1 0\n";
    EXPECT_EQ(kez::import::ListenerInodesOf(tcp6, 7001), (std::set<std::uint64_t>{666, 888}));
}

TEST(ImportEngineProcessListenerTest, OnlyTheHoldersOfTheListenerPass)
{
    const std::uint16_t port = FindFreePortRange(1);
    ASSERT_NE(port, 0);
    // Establishes that nothing of this process listens on the port yet, so the later true result
    // is due to the socket made below.
    EXPECT_FALSE(kez::import::IsListenerOfProcess(port, ::getpid()));

    // SOCK_CLOEXEC closes the descriptor when a child executes its program. Without it the sleep
    // process could inherit the listener and count as a holder too.
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(listener, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    // A socket that is only bound is not in the LISTEN state, so the check can't find it before
    // this call.
    ASSERT_EQ(::listen(listener, 1), 0);

    EXPECT_TRUE(kez::import::IsListenerOfProcess(port, ::getpid()));
    // A process that was started by the holder holds none of its sockets.
    kez::win::ProcessStart start;
    start.arguments = {L"/bin/sleep", L"60"};
    PROCESS_INFORMATION child{};
    ASSERT_TRUE(kez::win::CreateProcessFromArguments(start, &child));
    EXPECT_FALSE(kez::import::IsListenerOfProcess(port, static_cast<pid_t>(child.dwProcessId)));
    // Process id 0 is refused even while the port has a listener.
    EXPECT_FALSE(kez::import::IsListenerOfProcess(port, 0));
    ::TerminateProcess(child.hProcess, 0);
    ::WaitForSingleObject(child.hProcess, 10000);
    ::CloseHandle(child.hProcess);
    ::CloseHandle(child.hThread);
    ::close(listener);
}

// --- The pre-check's engine check -----------------------------------------------------

TEST(ImportEngineProcessPreCheckTest, TheInstalledCheckStartsTheConfiguredEngine)
{
    CImportPreCheckServices services;
    std::wstring path;
    DBVERSION version;
    // The hook is process-wide, so it is cleared first; without an installed check the service
    // answers eEngineCheckNotAvailable.
    kez::shell::SetImportEngineVersionCheck(nullptr);
    EXPECT_EQ(services.StartImportEngine(path, version), IImportPreCheckServices::eEngineCheckNotAvailable);

    // No engine beside the test program: the executable is missing.
    kez::import::InstallEngineVersionCheck();
    const std::uint16_t base = FindFreePortRange(2);
    ASSERT_NE(base, 0);
    CImportThread::SetBasePortForTests(base);
    EXPECT_EQ(services.StartImportEngine(path, version), IImportPreCheckServices::eEngineMissing);
    // The path is handed back even though the engine is missing, while the version stays empty.
    EXPECT_EQ(path, CImportThread::GetImportEnginePath());
    // Holds only while idKezImportExe has no path of its own, since a stored path goes before the
    // startup directory.
    EXPECT_TRUE(path.ends_with(L"/kez_import.exe")) << path.c_str();
    EXPECT_TRUE(version.IsEmpty());
    kez::shell::SetImportEngineVersionCheck(nullptr);
    CImportThread::SetBasePortForTests(0);
}

} // namespace
