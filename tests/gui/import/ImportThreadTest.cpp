// The engine thread against the stand-in engine on ports of the test's own: the start-up
// dialogue and its failures, analyses and imports with the engine's faults, restarts, the
// stop, the version query and the whole thread with its message loop. The thread's
// handlers run on the test's thread unless a case starts the thread; its posts to the load
// balancer arrive at a recording receiver of the test's thread.
#include "support/LoopbackPorts.h"

#include "base/archives/RegisteredServerFixture.h"
#include "base/import2x/ImportEngineWire.h"
#include "base/options/NamingServiceTrust.h"
#include "base/platform/win/Kernel.h"
#include "base/platform/win/Messages.h"
#include "base/servers/KezDbServer.h"
#include "base/servers/KezDbServers.h"
#include "base/utilities/TextConversion.h"
#include "gui/import/ImportThread.h"
#include "gui/import/LoadBalanceImportThread.h"
#include "support/RecordingWindowTarget.h"
#include "support/TestEnvironment.h"
#include "support/Vorn2xWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using kez::test::FindFreePortRange;

// Both variables are read from the environment, and a process gets its copy of the environment
// when it is created. A case therefore sets its fault rules before the engine starts; changing
// them later does not reach an engine that is already running.
constexpr char kFaultsVariable[] = "QZPEER_IMPORT_FAULTS";
constexpr char kLogVariable[] = "QZPEER_IMPORT_LOG";

// The stand-in engine, built beside the console.
std::wstring EnginePath()
{
    return kez::utils::Utf8ToWide(KEZ_TEST_IMPORT_ENGINE);
}

// A file that cannot be opened gives an empty string and no error, so a case may read a log that
// no engine has written yet. A check that a text is absent then holds as well.
std::string ReadFile(const std::filesystem::path& path)
{
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Gives each case a registered server, a temporary folder, four ports and a load balancer that is
// filled in by hand. The cases call the thread's handlers directly, so a handler has finished, and
// its posts are waiting in m_receiver, by the time the next line runs. The threads point at
// m_balancer and share its start-up event.
class ImportThreadFixture : public RegisteredServerFixture
{
protected:
    void SetUp() override
    {
        RegisteredServerFixture::SetUp();
        // A fatal failure inside a called function returns from that function alone; the wrapper
        // makes it end this SetUp too, before m_id and the rest are used.
        ASSERT_NO_FATAL_FAILURE(SetUpRegisteredServer(1, 1));
        m_folder = kez::test::TestEnvironment::MakeTempDir("import-thread");
        // Four ports in a row: the base for the analysis thread and base + 1 to base + 3 for
        // import threads. Zero means that no such range was found.
        m_base = FindFreePortRange(4);
        ASSERT_NE(m_base, 0);
        CImportThread::SetBasePortForTests(m_base);
        ::setenv(kLogVariable, (m_folder / "engine.log").c_str(), 1);
        ::unsetenv(kFaultsVariable);

        m_receiver = std::make_shared<kez::test::RecordingWindowTarget>();
        ASSERT_TRUE(kez::win::RegisterThreadMessageTarget(m_receiver));
        // The balancer is given the id of the test's own thread, the one m_receiver has just been
        // registered for. This is what brings the threads' posts to the receiver.
        m_balancer.m_nThreadID = ::GetCurrentThreadId();
        m_balancer.m_strEnginePath = EnginePath();
        m_balancer.m_usBasePort = m_base;
        m_balancer.m_usServerId = m_id;
        m_balancer.m_strLogFolder = m_folder.wstring();
        m_balancer.m_strFontRefTransLog = (m_folder / "FontRefTrans.log").wstring();
        m_balancer.m_strTargetFolder = L"Kez_2x";
        // The arguments make the event signalled at first and auto-reset, so it acts as a single
        // token: a wait that succeeds takes it, and SetEvent puts it back.
        m_balancer.m_pEventEngineStartup = new CEvent(TRUE, FALSE);
    }
    // The order matters: the engines are stopped and the thread objects destroyed while the
    // balancer's event and the message receiver still exist, and the server goes last. The
    // environment variables and the base port belong to the whole process, so they are reset here
    // to keep them from the next case.
    void TearDown() override
    {
        // This also runs for threads whose engine a case has already stopped.
        for (auto& thread : m_threads)
            thread->StopKezEngine(false);
        m_threads.clear();
        delete m_balancer.m_pEventEngineStartup;
        m_balancer.m_pEventEngineStartup = nullptr;
        kez::win::UnregisterThreadMessageTarget();
        ::unsetenv(kFaultsVariable);
        ::unsetenv(kLogVariable);
        CImportThread::SetBasePortForTests(0);
        TearDownRegisteredServer();
    }

    // A thread object on the base port + offset (0: the analysis thread); its thread is not
    // started.
    CImportThread& Thread(unsigned offset)
    {
        m_threads.push_back(std::make_unique<CImportThread>());
        // The reference stays valid when m_threads grows, because the vector moves the owning
        // pointers and not the thread objects. It ends when the case pops the entry.
        CImportThread& thread = *m_threads.back();
        thread.m_pLoadBalancer = &m_balancer;
        // With auto-delete on, the framework would delete the object at the end of its thread,
        // although m_threads owns it.
        thread.m_bAutoDelete = FALSE;
        thread.m_Socket.SetPort(static_cast<std::uint16_t>(m_base + offset));
        return thread;
    }
    // A rule is either a command with its fault, such as INIT=close, or a single word such as
    // refuse. The call replaces the earlier rules, and an empty string sets none.
    static void SetFaults(const std::string& rules) { ::setenv(kFaultsVariable, rules.c_str(), 1); }

    // The posts of one id that reached the balancer's thread, oldest first.
    std::vector<MSG> Posted(UINT message) const
    {
        std::vector<MSG> posts;
        // Looking at the pending posts does not take them, so counts add up over a case until
        // DeliverAll empties the receiver.
        for (const MSG& msg : m_receiver->Pending())
            if (msg.message == message)
                posts.push_back(msg);
        return posts;
    }
    // Polls every 10 ms until at least count posts have come. The limit matters just for a failing
    // case, since a post that is already there returns at once.
    bool WaitForPost(UINT message, std::size_t count, std::chrono::seconds limit = std::chrono::seconds(60)) const
    {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (Posted(message).size() < count) {
            if (std::chrono::steady_clock::now() > end)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return true;
    }
    std::string EngineLog() const { return ReadFile(m_folder / "engine.log"); }
    std::string DebugLog() const { return ReadFile(m_folder / "Debug.log"); }

    // An image file of a 2.x data folder.
    std::wstring ImageFile(const std::string& name)
    {
        const auto files = kez::test::MakeDataFolder(m_folder / "data", {{"image/" + name, {}}});
        return files.front().wstring();
    }

    // Asks without waiting. On an auto-reset event the successful Lock takes the signal, and
    // Unlock does not give it back. A case that checks the start-up token this way has to call
    // SetEvent before another engine can start.
    static bool IsSet(CEvent* event)
    {
        if (!event->Lock(0))
            return false;
        event->Unlock();
        return true;
    }

    const SImportMessages& m_messages = GetImportMessages();
    std::filesystem::path m_folder;
    std::uint16_t m_base = 0;
    std::shared_ptr<kez::test::RecordingWindowTarget> m_receiver;
    CLoadBalanceImportThread m_balancer;
    // Declared after m_balancer, so the threads are destroyed before the balancer they point at,
    // even if TearDown did not clear them.
    std::vector<std::unique_ptr<CImportThread>> m_threads;
};

// --- Start-up dialogue and stop -------------------------------------------------------

TEST_F(ImportThreadFixture, AnImportEngineStartsLogsInAndStopsGracefully)
{
    CImportThread& thread = Thread(1);
    ASSERT_TRUE(thread.StartKezEngine());
    EXPECT_NE(thread.m_hProcess, nullptr);
    EXPECT_EQ(thread.m_eError, eImportEngineErrorNone);
    EXPECT_EQ(thread.m_ucPriority, eImportPriorityNormal);
    EXPECT_TRUE(IsSet(thread.m_pEventAvailable));
    EXPECT_TRUE(IsSet(thread.m_pEventAvailableAfterStartup));
    EXPECT_FALSE(thread.IsRestartNeeded());
    // The token was given back.
    EXPECT_TRUE(IsSet(m_balancer.m_pEventEngineStartup));
    m_balancer.m_pEventEngineStartup->SetEvent();
    const std::vector<MSG> started = Posted(m_messages.uiStartSuccessful);
    ASSERT_EQ(started.size(), 1u);
    // wParam carries the address of the thread object and lParam the error code: 0 here, 508 for
    // the refused log-in further down.
    EXPECT_EQ(started[0].wParam, reinterpret_cast<WPARAM>(&thread));
    EXPECT_EQ(started[0].lParam, 0);

    // StopKezEngine clears m_hProcess, so a handle of the test's own is needed to ask about the
    // process afterwards.
    HANDLE process = kez::win::DuplicateObjectHandle(thread.m_hProcess);
    ASSERT_TRUE(thread.StopKezEngine(true));
    EXPECT_EQ(thread.m_hProcess, nullptr);
    EXPECT_FALSE(IsSet(thread.m_pEventAvailable));
    // A wait of zero succeeds only if the process has already ended, so a graceful stop must not
    // return while the engine is still running.
    EXPECT_EQ(::WaitForSingleObject(process, 0), WAIT_OBJECT_0);
    ::CloseHandle(process);

    const std::string log = EngineLog();
    EXPECT_NE(log.find("received \"1 INIT_IMPORT \"" + (m_folder / "FontRefTrans.log").string() + "\"\""),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("logged in as Administrator to Studio"), std::string::npos) << log;
    EXPECT_NE(log.find("received \"3 DB_PATH SET Kez_2x\""), std::string::npos) << log;
    // The number belongs to the command and does not count what was sent: EXIT is 7 here and also
    // for the analysis engine, which gets neither DISCONNECT nor DB_PATH.
    EXPECT_NE(log.find("received \"6 MAIN*DATABASE DISCONNECT\""), std::string::npos) << log;
    EXPECT_NE(log.find("received \"7 EXIT\""), std::string::npos) << log;
    // Both texts were found above, so this compares real positions: the engine has to leave the
    // database before it is told to exit.
    EXPECT_LT(log.find("DISCONNECT"), log.find("7 EXIT"));
}

// An engine that logs in is started with the console's trust of the target's naming service;
// the analysis engine, which never logs in, without.
TEST_F(ImportThreadFixture, AnEngineThatLogsInGetsTheTrustOfTheNamingService)
{
    CKezDbServer* server = CKezDbServers::Instance()->GetServer(m_id);
    ASSERT_NE(server, nullptr);
    const std::string host = kez::utils::ToUtf8(server->GetHost());
    const std::string pin = "sha256:" + std::string(64, 'b');
    std::string problem;
    ASSERT_TRUE(KezOptions::WriteNamingServiceTrust(host, pin, problem)) << problem;
    // Reads the arguments of a running process from /proc, where each one ends with a zero byte;
    // hence the binary mode and the split at '\0'. The process must still be alive, so both calls
    // come before the stop.
    const auto CommandLine = [](HANDLE process) {
        std::ifstream in("/proc/" + std::to_string(::GetProcessId(process)) + "/cmdline", std::ios::binary);
        std::vector<std::string> words;
        for (std::string word; std::getline(in, word, '\0');)
            words.push_back(word);
        return words;
    };

    CImportThread& thread = Thread(1);
    ASSERT_TRUE(thread.StartKezEngine());
    m_balancer.m_pEventEngineStartup->SetEvent();
    std::vector<std::string> words = CommandLine(thread.m_hProcess);
    ASSERT_GE(words.size(), 2u);
    // The trust option and its value have to be the last two arguments. The size check above keeps
    // end() - 2 inside the vector.
    EXPECT_EQ(std::vector<std::string>(words.end() - 2, words.end()),
              (std::vector<std::string>{"--trust", host + "=" + pin}));
    EXPECT_TRUE(thread.StopKezEngine(true));

    const auto files = kez::test::MakeDataFolder(m_folder / "data", {{"image/wood", {}}});
    const auto [entry, added] = m_balancer.m_FileManagerOfFilesToAnalyze.AddFile(files[0].wstring());
    ASSERT_TRUE(added);
    SFileToAnalyze job;
    job.pFile = entry;
    CImportThread& analysis = Thread(0);
    analysis.m_pFileToAnalyze = &job;
    // The analysis engine is started through the restart handler, which goes on to analyse
    // m_pFileToAnalyze, so the job has to be set first.
    analysis.OnRestartKezEngine(0, 0);
    ASSERT_NE(analysis.m_hProcess, nullptr);
    words = CommandLine(analysis.m_hProcess);
    EXPECT_EQ(std::find(words.begin(), words.end(), "--trust"), words.end());
    // The job is a local of the case, while the thread object lives until TearDown. The pointer is
    // cleared so that it does not outlive the job.
    analysis.m_pFileToAnalyze = nullptr;
    EXPECT_TRUE(analysis.StopKezEngine(true));
    EXPECT_TRUE(KezOptions::WriteNamingServiceTrust(host, "", problem)) << problem;
}

TEST_F(ImportThreadFixture, ARefusedLogInIsReportedAndKeptAfterTheStop)
{
    SetFaults("CONNECT=code:508");
    CImportThread& thread = Thread(1);
    EXPECT_FALSE(thread.StartKezEngine());
    // A refusal code such as 508 is passed on unchanged. The code 42 in the next case is not taken
    // as one and becomes eImportEngineErrorConnectAnswer.
    EXPECT_EQ(thread.m_eError, 508);
    EXPECT_EQ(thread.m_hProcess, nullptr);
    // The event for the end of the start-up is set after a failure too, so whoever waits for it is
    // released. The event that offers the engine for work stays unset.
    EXPECT_TRUE(IsSet(thread.m_pEventAvailableAfterStartup));
    EXPECT_FALSE(IsSet(thread.m_pEventAvailable));
    // Asking clears the mark: the first call tells of the needed restart and the second no longer
    // does. A caller that gets true has to act on it.
    EXPECT_TRUE(thread.IsRestartNeeded());
    EXPECT_FALSE(thread.IsRestartNeeded());
    EXPECT_TRUE(IsSet(m_balancer.m_pEventEngineStartup));
    const std::vector<MSG> failed = Posted(m_messages.uiStartUnsuccessful);
    ASSERT_EQ(failed.size(), 1u);
    EXPECT_EQ(failed[0].wParam, reinterpret_cast<WPARAM>(&thread));
    EXPECT_EQ(failed[0].lParam, 508);
    EXPECT_TRUE(Posted(m_messages.uiStartSuccessful).empty());
    // The engine was stopped with its disconnect and exit commands.
    EXPECT_NE(EngineLog().find("received \"7 EXIT\""), std::string::npos);
}

TEST_F(ImportThreadFixture, StartFailuresGiveTheirCodes)
{
    const struct
    {
        std::string faults;
        std::wstring targetFolder;
        std::int32_t code;
    } cases[] = {
        {"INIT=close", L"Kez_2x", eImportEngineErrorInitReceive},
        {"INIT=wrongid", L"Kez_2x", eImportEngineErrorInitAnswer},
        {"CONNECT=garbage", L"Kez_2x", eImportEngineErrorConnectAnswer},
        {"CONNECT=code:42", L"Kez_2x", eImportEngineErrorConnectAnswer},
        {"CONNECT=close", L"Kez_2x", eImportEngineErrorConnectReceive},
        {"DB_PATH=wrongid", L"Kez_2x", eImportEngineErrorDbPathAnswer},
        {"DB_PATH=empty", L"Kez_2x", eImportEngineErrorDbPathAnswer},
        {"refuse", L"Kez_2x", eImportEngineErrorNotReady},
        // A target folder the command cannot carry is not sent.
        {"", L" Kez_2x", eImportEngineErrorDbPathAnswer},
        {"", L"Kez\"2x", eImportEngineErrorDbPathAnswer},
    };
    // The ports go round: offset 1 gives 1 % 3 + 1 = 2, then come 3, 1 and 2 again. Two cases in a
    // row never share a port, and none gets offset 0, which would make an analysis thread.
    unsigned offset = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.faults + " " + kez::utils::ToUtf8(c.targetFolder));
        // The engines of all cases write to the same file, so it is removed to let the check below
        // see this case alone.
        std::filesystem::remove(m_folder / "engine.log");
        SetFaults(c.faults);
        m_balancer.m_strTargetFolder = c.targetFolder;
        CImportThread& thread = Thread(offset++ % 3 + 1);
        // Empties the receiver, so that exactly one failure post is expected in each round.
        m_receiver->DeliverAll();
        EXPECT_FALSE(thread.StartKezEngine());
        EXPECT_EQ(thread.m_eError, c.code);
        EXPECT_EQ(thread.m_hProcess, nullptr);
        const std::vector<MSG> failed = Posted(m_messages.uiStartUnsuccessful);
        ASSERT_EQ(failed.size(), 1u);
        EXPECT_EQ(failed[0].lParam, c.code);
        EXPECT_TRUE(IsSet(m_balancer.m_pEventEngineStartup));
        // IsSet has just taken the token that the failed start gave back; the start in the next
        // round needs it again.
        m_balancer.m_pEventEngineStartup->SetEvent();
        EXPECT_EQ(EngineLog().find("DB_PATH SET Kez "), std::string::npos);
        m_threads.pop_back();
    }
}

TEST_F(ImportThreadFixture, AGoneTargetServerEndsTheStartBeforeTheLogIn)
{
    // An id that the fixture has not registered. The engine itself answers normally, yet the start
    // ends with the code of a bad INIT answer, and no log-in command reaches the engine's log.
    m_balancer.m_usServerId = static_cast<std::uint16_t>(m_id + 100);
    CImportThread& thread = Thread(1);
    EXPECT_FALSE(thread.StartKezEngine());
    EXPECT_EQ(thread.m_eError, eImportEngineErrorInitAnswer);
    EXPECT_EQ(EngineLog().find("MAIN*DATABASE CONNECT"), std::string::npos);
}

TEST_F(ImportThreadFixture, TheCredentialGoesOnlyToTheEngineInItsStoredFormAndIsNeverLogged)
{
    // A log-in refused by the engine's answer, so the socket logs the failing command.
    SetFaults("CONNECT=wrongid");
    CImportThread& thread = Thread(1);
    EXPECT_FALSE(thread.StartKezEngine());
    EXPECT_EQ(thread.m_eError, eImportEngineErrorConnectAnswer);
    const std::string debug = DebugLog();
    // The command is logged with its user name but with *** in place of the password. Finding this
    // line first shows that the command was logged at all, which gives the two absence checks
    // below their meaning.
    EXPECT_NE(debug.find("MAIN*DATABASE CONNECT \"Administrator:***\""), std::string::npos) << debug;
    EXPECT_EQ(debug.find(kez::test::kAdminPassword), std::string::npos);
    EXPECT_EQ(debug.find("@@"), std::string::npos);
}

// --- Jobs -----------------------------------------------------------------------------

TEST_F(ImportThreadFixture, AnImportGivesItsUuidDurationAndRestartCount)
{
    // With a count of 1 the first import already reaches the limit: m_uiImportsSinceStart becomes
    // 1, the restart mark is set and both availability events are unset, so no further job is
    // offered to this engine.
    m_balancer.m_uiRestartCount = 1;
    m_balancer.m_uiTimeoutSeconds = 60;
    CImportThread& thread = Thread(1);
    ASSERT_TRUE(thread.StartKezEngine());
    SFileToImport job;
    job.strFile = ImageFile("wood");
    job.eType = eImportFileTypeImage;
    thread.m_pFileToImport = &job;
    thread.OnImportAFile(0, 0);
    EXPECT_EQ(job.iResult, 0);
    EXPECT_EQ(job.iReceivedErrorCode, 0);
    EXPECT_FALSE(job.strUUID.empty());
    EXPECT_EQ(thread.m_uiImportsSinceStart, 1u);
    ASSERT_EQ(Posted(m_messages.uiRealImportOfOneFileDone).size(), 1u);
    // A restart count of 1 marks the engine for a restart after every import.
    EXPECT_TRUE(thread.IsRestartNeeded());
    EXPECT_FALSE(IsSet(thread.m_pEventAvailable));
    EXPECT_FALSE(IsSet(thread.m_pEventAvailableAfterStartup));

    thread.OnRestartKezEngine(1, 0);
    EXPECT_NE(thread.m_hProcess, nullptr);
    EXPECT_EQ(thread.m_uiImportsSinceStart, 0u);
    // The first start and the restart each posted once, and nothing has been delivered in between.
    EXPECT_EQ(Posted(m_messages.uiStartSuccessful).size(), 2u);
    thread.m_pFileToImport = nullptr;
}

TEST_F(ImportThreadFixture, AnEngineThatCrashesOrHangsEndsTheFileAndAsksForARestart)
{
    const struct
    {
        std::string faults;
        std::int32_t result;
    } cases[] = {
        {"IMPORT=crash", g_iResultEngineGone},
        {"IMPORT=close", g_iResultEngineGone},
        {"IMPORT=hang", g_iResultTimedOut},
        // An answer that cannot be read is no transport failure: no restart.
        {"IMPORT=wrongid", g_iImportUnreadableAnswer},
        {"IMPORT=empty", g_iImportUnreadableAnswer},
        {"IMPORT=garbage", g_iImportUnreadableAnswer},
        {"IMPORT=fail:18", g_iImportUnknownCode},
    };
    // One second lets the hanging engine reach its timeout quickly. The other faults end by an
    // answer or a closed connection.
    m_balancer.m_uiTimeoutSeconds = 1;
    unsigned offset = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.faults);
        SetFaults(c.faults);
        m_receiver->DeliverAll();
        CImportThread& thread = Thread(offset++ % 3 + 1);
        ASSERT_TRUE(thread.StartKezEngine());
        SFileToImport job;
        job.strFile = ImageFile("stone");
        thread.m_pFileToImport = &job;
        thread.OnImportAFile(0, 0);
        EXPECT_EQ(job.iResult, c.result);
        // The file is reported as done whatever its result, exactly once, so the balancer is not
        // left waiting for a lost engine.
        EXPECT_EQ(Posted(m_messages.uiRealImportOfOneFileDone).size(), 1u);
        // Just these two results mean that the connection is gone. They must ask for a restart and
        // withhold the engine, while after an unreadable answer or an unknown code it stays
        // available.
        const bool lost = c.result == g_iResultEngineGone || c.result == g_iResultTimedOut;
        EXPECT_EQ(thread.IsRestartNeeded(), lost);
        EXPECT_EQ(IsSet(thread.m_pEventAvailable), !lost);
        if (lost) {
            EXPECT_EQ(thread.m_uiLastDuration, 0u);
            // The restart after a lost engine ends its process at once.
            thread.OnRestartKezEngine(0, 0);
            // The fault rule is still set, but it concerns the IMPORT command, so the start-up
            // dialogue of the new engine succeeds.
            EXPECT_NE(thread.m_hProcess, nullptr);
        }
        thread.m_pFileToImport = nullptr;
        // The engine is ended before its thread object is popped, because TearDown stops just the
        // threads still in m_threads.
        thread.StopKezEngine(false);
        m_threads.pop_back();
    }
}

TEST_F(ImportThreadFixture, NamesThatWouldChangeTheCommandAreNeverSent)
{
    CImportThread& thread = Thread(1);
    ASSERT_TRUE(thread.StartKezEngine());
    SFileToImport job;
    // The quote would end the quoted name inside the command. The file is never created: the name
    // is turned down before anything is sent, the job still counts as done and the engine stays
    // available.
    job.strFile = m_folder.wstring() + L"/image/a\"b.vorn";
    thread.m_pFileToImport = &job;
    thread.OnImportAFile(0, 0);
    EXPECT_EQ(job.iResult, g_iAnalysisInvalidName);
    EXPECT_EQ(Posted(m_messages.uiRealImportOfOneFileDone).size(), 1u);
    EXPECT_TRUE(IsSet(thread.m_pEventAvailable));
    EXPECT_EQ(EngineLog().find("IMPORT_2X"), std::string::npos);
    EXPECT_NE(DebugLog().find("is not imported"), std::string::npos);
    thread.m_pFileToImport = nullptr;
}

TEST_F(ImportThreadFixture, TheAnalysisThreadStartsWithItsFirstFileAndStopsWithExitOnly)
{
    // The table refers to two images, of which wood exists and gone does not. The result is
    // therefore one image and one geometry, two files in all, with gone listed as missing and not
    // counted.
    const auto files = kez::test::MakeDataFolder(m_folder / "data",
                                                 {{"image/wood", {}}, {"geom/table", {"image*wood", "image*gone"}}});
    const auto [entry, added] = m_balancer.m_FileManagerOfFilesToAnalyze.AddFile(files[1].wstring());
    ASSERT_TRUE(added);
    SFileToAnalyze job;
    job.pFile = entry;
    job.eType = eImportFileTypeGeometry;
    CImportThread& thread = Thread(0);
    ASSERT_TRUE(thread.IsAnalysisThread());
    thread.m_pFileToAnalyze = &job;
    // The restart message starts the engine, which analyses the file at once.
    thread.OnRestartKezEngine(0, 0);
    EXPECT_NE(thread.m_hProcess, nullptr);
    EXPECT_EQ(thread.m_ucPriority, eImportPriorityHigh);
    EXPECT_EQ(Posted(m_messages.uiRealAnalyzeOfOneFileDone).size(), 1u);
    // The start of the analysis engine is not announced; the finished analysis is the one sign the
    // balancer gets.
    EXPECT_TRUE(Posted(m_messages.uiStartSuccessful).empty());
    EXPECT_EQ(job.iResult, g_iAnalysisReferencesMissing);
    EXPECT_EQ(job.uiImages, 1u);
    EXPECT_EQ(job.uiGeometries, 1u);
    EXPECT_EQ(job.uiAll, 2u);
    ASSERT_EQ(job.lstMissing.size(), 1u);
    EXPECT_NE(job.lstMissing.front().find(L"gone"), std::wstring::npos);
    ASSERT_GE(m_balancer.m_vecLevels.size(), 2u);
    // The two files found are spread over two levels, one in each, which agrees with uiAll being
    // 2.
    EXPECT_EQ(m_balancer.m_vecLevels[0].size(), 1u);
    EXPECT_EQ(m_balancer.m_vecLevels[1].size(), 1u);

    thread.m_pFileToAnalyze = nullptr;
    ASSERT_TRUE(thread.StopKezEngine(true));
    const std::string log = EngineLog();
    EXPECT_NE(log.find("received \"7 EXIT\""), std::string::npos) << log;
    EXPECT_EQ(log.find("DISCONNECT"), std::string::npos) << log;
    EXPECT_EQ(log.find("MAIN*DATABASE CONNECT"), std::string::npos) << log;
    EXPECT_EQ(log.find("DB_PATH"), std::string::npos) << log;
}

// Outside the folders that tell a type, the file's own kind comes from the engine's answer.
TEST_F(ImportThreadFixture, TheAnalysisTellsTheKindTheEngineFoundForTheFileItself)
{
    // The kind is the number written into the object, and found is the type expected for it. A
    // tree is recognised but has no import type, so it gives None and not Unknown.
    const struct
    {
        const char* name;
        std::uint8_t kind;
        EImportFileType found;
    } cases[] = {
        {"image", 4, eImportFileTypeImage}, {"material", 5, eImportFileTypeMaterial},
        {"font", 2, eImportFileTypeFont},   {"geometry", 3, eImportFileTypeGeometry},
        {"scene", 6, eImportFileTypeScene}, {"tree", 7, eImportFileTypeNone},
    };
    std::filesystem::create_directories(m_folder / "loose");
    CImportThread& thread = Thread(0);
    // The first file goes through the restart handler, which starts the engine and analyses at
    // once. Later files use the analysis handler on the same running engine.
    bool started = false;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::filesystem::path file = m_folder / "loose" / (std::string(c.name) + ".vorn");
        ASSERT_TRUE(kez::test::WriteBytes(file, kez::test::MakeVornObject(c.kind, {})));
        const auto [entry, added] = m_balancer.m_FileManagerOfFilesToAnalyze.AddFile(file.wstring());
        ASSERT_TRUE(added);
        SFileToAnalyze job;
        job.pFile = entry;
        job.eType = eImportFileTypeUnknown;
        thread.m_pFileToAnalyze = &job;
        if (!started)
            thread.OnRestartKezEngine(0, 0);
        else
            thread.OnAnalyzeAFile(0, 0);
        started = true;
        EXPECT_EQ(job.eFoundType, c.found);
        // What the engine found goes to eFoundType; the type the job came with is left as it was.
        EXPECT_EQ(job.eType, eImportFileTypeUnknown);
        thread.m_pFileToAnalyze = nullptr;
    }
    thread.StopKezEngine(false);
}

TEST_F(ImportThreadFixture, AnalysisAnswersSetTheJobsResult)
{
    // The code 12 is told apart as an invalid name, while 3 and an unreadable answer both end as
    // not analysed. A crash gives the same result as for an import. None of them adds to uiAll.
    const struct
    {
        std::string faults;
        std::int32_t result;
    } cases[] = {
        {"ANALYZE=fail:12", g_iAnalysisInvalidName},
        {"ANALYZE=fail:3", g_iAnalysisNotAnalysed},
        {"ANALYZE=garbage", g_iAnalysisNotAnalysed},
        {"ANALYZE=crash", g_iResultEngineGone},
    };
    const auto files = kez::test::MakeDataFolder(m_folder / "data", {{"image/wood", {}}});
    const auto [entry, added] = m_balancer.m_FileManagerOfFilesToAnalyze.AddFile(files[0].wstring());
    ASSERT_TRUE(added);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.faults);
        SetFaults(c.faults);
        SFileToAnalyze job;
        job.pFile = entry;
        // An analysis thread has to sit on the base port, so the ports cannot go round here. Each
        // engine is stopped at the end of its round to free the port for the next.
        CImportThread& thread = Thread(0);
        thread.m_pFileToAnalyze = &job;
        thread.OnRestartKezEngine(0, 0);
        EXPECT_EQ(job.iResult, c.result);
        EXPECT_EQ(job.uiAll, 0u);
        thread.m_pFileToAnalyze = nullptr;
        thread.StopKezEngine(false);
        m_threads.pop_back();
    }
}

// --- The thread, the version and the readiness ----------------------------------------

TEST_F(ImportThreadFixture, TheThreadStartsItsEngineImportsAndEndsWithTheEngine)
{
    m_balancer.m_uiTimeoutSeconds = 60;
    // Not made with Thread(), because this object really runs: it stops its own engine when it
    // ends, and the case deletes it after that.
    auto* thread = new CImportThread;
    thread->m_pLoadBalancer = &m_balancer;
    // The object is still read after its thread has ended, for m_hThread and m_hProcess, so it
    // must not delete itself.
    thread->m_bAutoDelete = FALSE;
    thread->m_Socket.SetPort(static_cast<std::uint16_t>(m_base + 1));
    ASSERT_EQ(AfxBeginThread(thread, 0, 0, CREATE_SUSPENDED), thread);
    thread->ResumeThread();
    // The running thread sets m_hProcess during its start. The post shows that this is done, so
    // the handle is not read before.
    ASSERT_TRUE(WaitForPost(m_messages.uiStartSuccessful, 1));
    HANDLE process = kez::win::DuplicateObjectHandle(thread->m_hProcess);

    SFileToImport job;
    job.strFile = ImageFile("glass");
    // The job is in place before the message is posted, since the handler takes it from this
    // pointer. Its result is read only after the done post has arrived.
    thread->m_pFileToImport = &job;
    ASSERT_TRUE(::PostThreadMessageW(thread->m_nThreadID, m_messages.uiImportAFile, 0, 0));
    ASSERT_TRUE(WaitForPost(m_messages.uiRealImportOfOneFileDone, 1));
    EXPECT_EQ(job.iResult, 0);

    // WM_QUIT ends the message loop, and the thread stops its engine on the way out. The process
    // must therefore already be gone once the thread handle is signalled.
    ASSERT_TRUE(::PostThreadMessageW(thread->m_nThreadID, WM_QUIT, 0, 0));
    ASSERT_EQ(::WaitForSingleObject(thread->m_hThread, 60000), WAIT_OBJECT_0);
    EXPECT_EQ(::WaitForSingleObject(process, 0), WAIT_OBJECT_0);
    EXPECT_EQ(thread->m_hProcess, nullptr);
    ::CloseHandle(process);
    delete thread;
}

TEST_F(ImportThreadFixture, TheVersionQueryAsksAFreshEngine)
{
    DBVERSION version;
    ASSERT_EQ(CImportThread::GetEngineVersion(EnginePath(), version), CImportThread::kEngineStarted);
    EXPECT_EQ(version.ToString(), "3.99.0.22000");
    // Each query starts an engine of its own, so the second one picks up the new rule and
    // overwrites the version from the first.
    SetFaults("VERSION=old");
    ASSERT_EQ(CImportThread::GetEngineVersion(EnginePath(), version), CImportThread::kEngineStarted);
    EXPECT_EQ(version.ToString(), "3.97.0.20000");
    // The engine was started on the base port + 1 and asked nothing else.
    const std::string log = EngineLog();
    EXPECT_NE(log.find(":" + std::to_string(m_base + 1)), std::string::npos) << log;
    EXPECT_EQ(log.find("INIT_IMPORT"), std::string::npos);
}

TEST_F(ImportThreadFixture, AnEngineWithoutItsSemaphoreIsNotReady)
{
    SetFaults("nosemaphore");
    HANDLE process = nullptr;
    // A start that fails leaves process null, so the caller has no handle to close.
    EXPECT_EQ(CImportThread::CreateKezEngineProcess(EnginePath(), m_base + 2, false, false, 1500, &process),
              CImportThread::kEngineNotReady);
    EXPECT_EQ(process, nullptr);
    // The port is free again: the engine was ended.
    EXPECT_TRUE(kez::test::CanBindLoopback(static_cast<std::uint16_t>(m_base + 2)));
}

} // namespace
