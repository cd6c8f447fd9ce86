// The stand-in import engine as a process of its own, started as the console starts it (with a
// readiness semaphore of the test's own, on a port of the test's own) and driven with the
// console's text connection: the commands, the log-in, ANALYZE_2X over a tree of 2.x files,
// IMPORT_2X into a server, the fault and start rules, and the end with its parent.

#include "base/import2x/ImportEngineWire.h"
#include "base/platform/dbcommon/UUID.h"
#include "base/platform/engineapi/ServerEngine.h"
#include "base/platform/kezdbi/KezDbI.h"
#include "base/platform/kezdbi/VDBUserTable.h"
#include "base/platform/win/Kernel.h"
#include "base/utilities/PasswordScrambler.h"
#include "base/utilities/SocketACEed.h"
#include "support/LoopbackPorts.h"
#include "support/PeerProcess.h"
#include "support/TestEnvironment.h"
#include "support/TestServerRoot.h"
#include "support/Vorn2xWriter.h"
#include "tools/LogFileLines.h"
#include "tools/ServedRoot.h"
#include "tools/qzpeer/ImportEngineVersion.h"

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

using namespace std::chrono_literals;
using kez::test::PeerProcess;
namespace fs = std::filesystem;
namespace wire = kez::import2x;

namespace {

// An upper bound for waits on processes, tool output and log lines, not a delay: WaitEnded, for
// one, returns as soon as the engine is reaped, so only a failing run spends the whole time.
constexpr auto kDeadline = 20s;
// Milliseconds, passed for the three time limits of SendAndReceive. The hang test passes 300 for
// the receive limit instead, as it expects that limit to run out.
constexpr unsigned kLong = 20000;
// The stages tell apart three outcomes: an accepted answer, an answer that arrived but was turned
// down (its text is still compared, as in "0 not logged in"), and a connection on which no answer
// came.
constexpr std::uint32_t kOk = CSocketACEed::kStageNone;
constexpr std::uint32_t kRejected = CSocketACEed::kStageAnswerRejected;
constexpr std::uint32_t kReceive = CSocketACEed::kStageReceive;
const std::string kVersion = kez::qzpeer::kImportEngineVersion;

// The name carries the port, so engines on different ports do not release each other's semaphores.
// It is widened character by character, which holds only while the format yields plain ASCII.
std::wstring SemaphoreName(std::uint16_t port)
{
    char name[64];
    std::snprintf(name, sizeof name, wire::kReadinessSemaphoreFormat, static_cast<unsigned>(port));
    const std::string narrow = name;
    return {narrow.begin(), narrow.end()};
}

// The readiness semaphore as the console makes it, closed with the object.
class ReadinessSemaphore
{
public:
    // Created with count 0 and maximum 1, so a wait succeeds only after a release. The semaphore
    // has to exist before the engine is started on that port, which is why it is constructed ahead
    // of StartProcess wherever readiness matters.
    explicit ReadinessSemaphore(std::uint16_t port)
        : m_handle(::CreateSemaphoreW(nullptr, 0, 1, SemaphoreName(port).c_str()))
    {
    }
    ~ReadinessSemaphore()
    {
        if (m_handle != nullptr)
            ::CloseHandle(m_handle);
    }
    // A copy would hold the same handle and close it a second time.
    ReadinessSemaphore(const ReadinessSemaphore&) = delete;
    ReadinessSemaphore& operator=(const ReadinessSemaphore&) = delete;

    bool Made() const { return m_handle != nullptr; }
    // A successful wait takes the count back to 0. With 0 milliseconds it only asks whether a
    // release has happened, which StartRules uses to show that a refusing engine gave none.
    bool Wait(DWORD milliseconds) const { return ::WaitForSingleObject(m_handle, milliseconds) == WAIT_OBJECT_0; }

private:
    HANDLE m_handle;
};

// The outcome of one command, copied out of the socket so that a later command on the same socket
// cannot change it. An answer can be filled in although ok is false.
struct SExchange
{
    bool ok = false;
    std::string answer;
    std::uint32_t stage = 0;
    std::uint32_t kind = 0;
};

// The id goes in beside the command text because the answer has to begin with it: "9 not logged
// in" to a command sent with id 3 ends at kRejected. The failure kind is read only for a failed
// exchange and is 0 otherwise.
SExchange Exchange(CSocketACEed& socket, unsigned id, const std::string& command, unsigned receiveMs = kLong)
{
    SExchange result;
    result.ok = socket.SendAndReceive(id, command, &result.answer, receiveMs, kLong, kLong);
    result.stage = socket.GetFailureStage();
    result.kind = result.ok ? 0 : socket.GetFailureKind();
    return result;
}

// The id at the start of a command; the version query has none and is answered with 1.
unsigned IdOf(const std::string& command)
{
    // std::stoul stops at the first character that is no digit, so "5 IMPORT_2X ..." gives 5. It
    // throws when a command has no leading number, hence the separate case for the version query.
    return command == wire::kVersionQuery ? wire::kIdVersion : static_cast<unsigned>(std::stoul(command));
}

// kez_import.exe started as the console starts it, with its log file and its port.
class Engine
{
public:
    // m_log is built from m_folder, which works because m_folder is declared first; members are
    // initialised in the order of declaration, not in that of this list.
    Engine() : m_folder(kez::test::TestEnvironment::MakeTempDir("import-engine")), m_log(m_folder / "engine.log") {}

    // Starts the engine on a free port and waits up to waitMs for its semaphore; false when it
    // did not come.
    bool Start(const std::vector<std::string>& environment = {}, DWORD waitMs = 20000,
               const std::vector<std::string>& arguments = {})
    {
        // Replaces arguments given earlier through SetArguments, with an empty list too. A test
        // that uses SetArguments therefore has to go on with StartProcess.
        SetArguments(arguments);
        m_port = kez::test::FreeLoopbackPort();
        // Made before the process so that a quick engine finds it, and closed when Start returns.
        // A test that wants to look at the semaphore later makes its own and calls StartProcess
        // with the same port.
        ReadinessSemaphore semaphore(m_port);
        if (!semaphore.Made() || !StartProcess(environment))
            return false;
        return semaphore.Wait(waitMs);
    }

    // Starts without waiting for readiness, for engines that are expected to end at once or whose
    // semaphore the test holds itself. Port 0 keeps the port chosen before, which is how Start
    // calls it.
    bool StartProcess(const std::vector<std::string>& environment, std::uint16_t port = 0)
    {
        if (port != 0)
            m_port = port;
        // The log path is set for each engine, so every Engine object reads only the log in its
        // own temporary folder.
        std::vector<std::string> env = {"QZPEER_IMPORT_LOG=" + m_log.string()};
        env.insert(env.end(), environment.begin(), environment.end());
        std::vector<std::string> argv = {KEZ_IMPORT_ENGINE_EXE, "-C", "-D", "-n", "-p" + std::to_string(m_port)};
        argv.insert(argv.end(), m_arguments.begin(), m_arguments.end());
        return m_process.Start(argv, env, (m_folder / "stderr.txt").string());
    }

    // Arguments after the console's own.
    void SetArguments(const std::vector<std::string>& arguments) { m_arguments = arguments; }
    std::uint16_t Port() const { return m_port; }
    PeerProcess& Process() { return m_process; }
    const fs::path& Folder() const { return m_folder; }
    const fs::path& LogFile() const { return m_log; }

    std::vector<std::string> LogLines() const { return kez::test::FileLines(m_log); }
    bool WaitLogged(const std::string& line) const { return kez::test::WaitForLine(m_log, line, kDeadline); }
    // Looks once at what is already in the file and accepts a match anywhere in a line. It fits
    // lines written before something the test has already seen, such as an answer or the engine's
    // end; for lines that may still be on their way there is WaitLogged.
    bool LogHas(const std::string& text) const
    {
        const std::vector<std::string> lines = LogLines();
        return std::any_of(lines.begin(), lines.end(),
                           [&](const std::string& line) { return line.find(text) != std::string::npos; });
    }
    // The wait status once it ended by itself.
    std::optional<int> WaitEnded(std::chrono::milliseconds timeout = kDeadline)
    {
        // Polled with a deadline instead of a blocking waitpid, so an engine that never ends fails
        // its test and does not stall the whole run.
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (std::chrono::steady_clock::now() < deadline) {
            int status = 0;
            // With WNOHANG the call gives 0 while the engine runs and its id once it is reaped.
            // The status can be collected only this one time, and the system may then hand the id
            // to another process, so m_process must not keep it.
            if (::waitpid(m_process.Pid(), &status, WNOHANG) == m_process.Pid()) {
                m_process.Wait(); // forgets the reaped id
                return status;
            }
            std::this_thread::sleep_for(10ms);
        }
        // No status means that the time ran out; ExitedWith counts that as a failure.
        return std::nullopt;
    }

private:
    PeerProcess m_process;
    fs::path m_folder;
    fs::path m_log;
    std::uint16_t m_port = 0;
    std::vector<std::string> m_arguments;
};

// False for a time-out, for an end by signal and for another exit code alike. WEXITSTATUS has a
// meaning only after WIFEXITED, so the order of the tests matters. The codes expected here are 0
// for an orderly end, 1 for a refused start and 2 for settings that the engine does not accept.
bool ExitedWith(const std::optional<int>& status, int code)
{
    return status && WIFEXITED(*status) && WEXITSTATUS(*status) == code;
}

TEST(QzPeerImportEngineTest, KezImportExeReleasesTheSemaphoreAndAnswersWithoutAServer)
{
    Engine engine;
    ASSERT_TRUE(engine.Start());
    // Nothing creates this path, so analysing it gives -3. Importing it gives -16 before the file
    // matters, because no log-in has succeeded.
    const std::string missing = (engine.Folder() / "data/scene/none.vorn").string();
    struct Case
    {
        std::string command;
        bool ok;
        std::string answer;
    };
    // Here ok means that the answer began with the command's id, not that the command succeeded:
    // "2 507" is accepted, while "0 invalid folder" to a command with id 3 is not. The rows also
    // fix which check comes first: a/../b is refused as a folder and a badly formed import gives
    // -12, both without a log-in. EXIT has to stay last because it ends the engine.
    const std::vector<Case> cases = {
        {"MAIN VERSION", true, "1 " + kVersion},
        {"1 INIT_IMPORT \"/tmp/log folder/FontRefTrans.log\"", true, "1"},
        {"2 MAIN*DATABASE CONNECT \"nobody\" Import LOCALHOST 19396", true, "2 507"},
        {"2 MAIN*DATABASE CONNECT \":pw\" Import LOCALHOST 19396", true, "2 507"},
        {"2 MAIN*DATABASE CONNECT \"a:b\" Import LOCALHOST 0", true, "2 500"},
        {"2 MAIN*DATABASE CONNECT \"a:b\" Import", true, "2 500"},
        {"3 DB_PATH SET Kez_2x", false, "0 not logged in"},
        {"3 DB_PATH SET a/../b", false, "0 invalid folder"},
        {"4 ANALYZE_2X \"" + missing + "\" 1", true, "4 -3\n"},
        {"4 ANALYZE_2X \"/tmp/a\"b.vorn\" 1", true, "4 -12\n"},
        {"4 ANALYZE_2X \"/tmp/a\tb.vorn\" 0", true, "4 -12\n"},
        {"4 ANALYZE_2X /tmp/unquoted.vorn 1", true, "4 -12\n"},
        {"5 IMPORT_2X \"" + missing + "\" 0 0 0", true, "5 -16"},
        {"5 IMPORT_2X \"/tmp/a\"b.vorn\" 0 0 0", true, "5 -12"},
        {"5 IMPORT_2X \"" + missing + "\" 0 0", true, "5 -12"},
        {"6 MAIN*DATABASE DISCONNECT", true, "6"},
        {"1 PLAY", false, "0 unknown command"},
        {"7 EXIT", true, "7"},
    };
    // One socket serves the whole table, which is why the log names connection 1 from the first
    // command to the last.
    CSocketACEed socket;
    socket.SetPort(engine.Port());
    for (const Case& c : cases) {
        const SExchange result = Exchange(socket, IdOf(c.command), c.command);
        EXPECT_EQ(result.ok, c.ok) << c.command;
        EXPECT_EQ(result.answer, c.answer) << c.command;
    }
    // The log is read only after the engine has ended, as its last lines are written after the
    // answer to EXIT.
    EXPECT_TRUE(ExitedWith(engine.WaitEnded(), 0));
    const std::vector<std::string> lines = engine.LogLines();
    // Guards the indexing from the front and the step of four lines back from the end below.
    ASSERT_GE(lines.size(), 6u);
    const std::string port = std::to_string(engine.Port());
    EXPECT_EQ(lines[0], "listening 127.0.0.1:" + port);
    EXPECT_EQ(lines[1], "released semaphore KezSemaphoreImportClientWithPort" + port);
    EXPECT_EQ(lines[2], "connection 1 accepted");
    EXPECT_EQ(lines[3], "connection 1 received \"MAIN VERSION\"");
    EXPECT_EQ(lines[4], "connection 1 sent \"1 " + kVersion + "\"");
    // Control characters are escaped in the log, a tab as a backslash and a t, so that one command
    // or answer stays on one line. Quotes inside the command are left as they are.
    EXPECT_TRUE(engine.LogHas("connection 1 received \"4 ANALYZE_2X \"/tmp/a\\tb.vorn\" 0\""));
    EXPECT_TRUE(engine.LogHas("connection 1 sent \"4 -3\\n\""));
    // The answer to EXIT is sent before the shutdown begins, so the console still gets it; after
    // that the connection is closed and "stopped" comes last.
    EXPECT_EQ(std::vector<std::string>(lines.end() - 4, lines.end()),
              (std::vector<std::string>{"connection 1 sent \"7\"", "exiting", "connection 1 closed", "stopped"}));
}

// A 2.x data folder three levels deep; the server "Import" with an importing user.
class QzPeerImportEngineDatabaseTest : public ::testing::Test
{
protected:
    static constexpr const char* kServer = "Import";
    static constexpr const char* kUser = "importer";
    // The blank makes the clear-text case send a credential with a space in it, which only the
    // quotes of the connect command hold together.
    static constexpr const char* kPassword = "import pw";

    // The order matters: the server has to exist before m_db can open it, the administrator has to
    // be logged in before the user is added, and the engine comes last, when its server and its
    // files are in place.
    void SetUp() override
    {
        std::string failure;
        ASSERT_TRUE(kez::test::TestServerRoot::CreateServer(kServer, failure)) << failure;
        ASSERT_TRUE(m_db.OpenServerAny(kServer, "LOCALHOST", kez::test::kPort));
        ASSERT_TRUE(m_db.Login("Administrator", kez::test::kAdminPassword));
        ASSERT_NE(CVDBUserTable(&m_db).Add(kUser, kPassword, 0, 1, kUser, true, 0), 0);

        // The blank in the folder name puts a space into the file paths sent by these tests. The
        // extra level gives the tree a parent folder that still belongs to the test, for the file
        // that lies outside the data.
        m_data = kez::test::TestEnvironment::MakeTempDir("data2x") / "2x data";
        // Levels: images, materials and fonts 0; body and wheel 1; garage 2; world 3.
        const std::vector<kez::test::SDataFolderEntry> entries = {
            {"image/wood", {}, 10},
            {"image/sky", {}, 20},
            {"material/paint/red", {"image*wood"}, 30},
            {"font/sans", {}, 40},
            {"geom/car/body", {"material*paint/red", "wood"}, 50},
            {"geom/car/wheel", {"material*paint/red", "BUILT_IN*rubber"}, 60},
            {"scene/garage", {"geom*car/body", "geom*car/wheel", "font*sans", "material*missing/one"}, 70},
            {"scene/world", {"scene*garage", "sky", "scene*world", "geom*../../outside"}, 80},
            {"scene/loop/a", {"scene*loop/b"}, 0},
            {"scene/loop/b", {"scene*loop/a", "image*wood"}, 0},
            {"image/Mixed/Case", {}, 5},
            {"image/Keep/Case", {}, 6},
        };
        const std::vector<fs::path> files = kez::test::MakeDataFolder(m_data, entries);
        // One file is expected for each entry, so a tree written only in part stops the test here
        // and not in a puzzling analysis later.
        ASSERT_EQ(files.size(), entries.size());
        // A base font (kind 10) and a scene of titles set in it.
        fs::create_directories(m_data / "basefont");
        ASSERT_TRUE(kez::test::WriteBytes(m_data / "basefont/serif.vorn", kez::test::MakeVornObject(10, {}, 45)));
        ASSERT_TRUE(
            kez::test::WriteBytes(m_data / "scene/titles.vorn", kez::test::MakeVornObject(6, {"basefont*serif"}, 15)));
        // Has the right extension but not the right content. It separates the import code for a
        // file that is no 2.x file (-17) from the one for a file that cannot be opened (-11).
        std::ofstream(m_data / "image/text.vorn") << "no 2.x file";
        // A file that opening could block on, and one that a reference leaving the data folder
        // would name.
        ASSERT_EQ(::mkfifo((m_data / "image/pipe.vorn").c_str(), 0600), 0);
        // "geom*../../outside" leads from geom up to the data folder, then to its parent, and so
        // to exactly this file. Because it exists, the -1 expected in the analysis shows that the
        // reference was refused and not merely left unfound.
        ASSERT_TRUE(kez::test::WriteBytes(m_data.parent_path() / "outside.vorn", kez::test::MakeVornObject(3, {})));
        ASSERT_TRUE(m_engine.Start());
        m_socket.SetPort(m_engine.Port());
    }

    std::string File(const std::string& relative) const { return (m_data / (relative + ".vorn")).string(); }
    // Read from the disk at the time of the call, so the expected lines follow what the writer
    // really produced.
    std::string Size(const std::string& relative) const { return std::to_string(fs::file_size(File(relative))); }
    // A line of an analysis answer.
    std::string Line(const std::string& relative, int level, char type) const
    {
        // The fields are path, level, size and kind letter, so geom/car/body gives its full path
        // followed by "|1|", its size in bytes and "|G". A reference without a usable file appears
        // instead under its own name with "|-1|0|0".
        return File(relative) + "|" + std::to_string(level) + "|" + Size(relative) + "|" + type;
    }

    // Scrambled with the same schedule that an engine uses when its environment names none; this
    // is the form it expects in a connect command.
    std::string Stored(const char* password) const
    {
        return PasswordScrambler::ToLegacyStoredForm(password, PasswordScrambler::GetPeerSchedule());
    }
    // The credential is put in as it stands, so the caller chooses between the stored form and
    // clear text. Server, host and port follow the closing quote as separate words.
    std::string ConnectCommand(const std::string& user, const std::string& credential,
                               const std::string& server = kServer) const
    {
        return "2 MAIN*DATABASE CONNECT \"" + user + ":" + credential + "\" " + server + " LOCALHOST " +
               std::to_string(kez::test::kPort);
    }

    SExchange Ask(const std::string& command) { return Exchange(m_socket, IdOf(command), command); }
    // For commands whose answer carries the right id, including those that report an error code.
    // An answer starting with "0 " would fail the check here, so tests that expect a refusal use
    // Ask.
    std::string Answer(const std::string& command)
    {
        const SExchange result = Ask(command);
        EXPECT_TRUE(result.ok) << command;
        return result.answer;
    }
    // A failed ASSERT leaves only this helper, not the test that called it; the test runs on, with
    // the failure recorded.
    void LogIn()
    {
        ASSERT_EQ(Answer(ConnectCommand("Administrator", Stored(kez::test::kAdminPassword))), "2");
        ASSERT_EQ(Answer("3 DB_PATH SET Kez_2x/run"), "3");
    }

    // Reads the object through the test's own session with the server and not through the import
    // engine, so a comparison with the source file shows what was really stored.
    std::string Content(const CUUID& uuid)
    {
        std::shared_ptr<kez::engine::IServerEngine> engine;
        kez::engine::SessionId session = 0;
        EXPECT_TRUE(m_db.GetEngineSession(engine, session));
        std::string content;
        CVDBConstants::DBERROR error;
        // The content is handed over in one or more pieces; each is appended, and returning true
        // asks for the next one.
        EXPECT_TRUE(engine->ReadContent(
            session, uuid,
            [&](const void* data, std::size_t size) {
                content.append(static_cast<const char*>(data), size);
                return true;
            },
            error))
            << error.GetText();
        return content;
    }
    // Opened as binary so that no byte is changed. A file that cannot be opened gives an empty
    // string and no error.
    static std::string Bytes(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    // Declared first, so the server root is made before the connection, the engine and the socket
    // below it and is destroyed after them.
    kez::test::TestServerRoot m_root{"import-naming"};
    CKezDbI m_db;
    fs::path m_data;
    Engine m_engine;
    CSocketACEed m_socket;
};

// The commands run in this order on one connection. A wrong password and an unknown user both give
// 508, so the answer does not tell which of the two it was. The administrator comes last because
// the log-out afterwards needs a session to end.
TEST_F(QzPeerImportEngineDatabaseTest, LogsInOnlyWithTheRightPasswordInItsStoredForm)
{
    struct Case
    {
        std::string name;
        std::string command;
        std::string answer;
    };
    const std::vector<Case> cases = {
        {"right password", ConnectCommand(kUser, Stored(kPassword)), "2"},
        {"wrong password", ConnectCommand(kUser, Stored("guess")), "2 508"},
        {"password in the clear", ConnectCommand(kUser, kPassword), "2 508"},
        {"unknown user", ConnectCommand("nobody", Stored(kPassword)), "2 508"},
        {"unknown server", ConnectCommand(kUser, Stored(kPassword), "Elsewhere"), "2 500"},
        {"administrator", ConnectCommand("Administrator", Stored(kez::test::kAdminPassword)), "2"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Answer(c.command), c.answer) << c.name;
    // Waits for the line of the last log-in, so the checks and the search for passwords below see
    // the log of all the connect commands.
    EXPECT_TRUE(m_engine.WaitLogged("connection 1 logged in as Administrator to Import"));
    EXPECT_TRUE(m_engine.LogHas("connection 1 received \"2 MAIN*DATABASE CONNECT \"importer:***\" Import"));
    // Neither the clear password nor its stored form may reach the log: the stored form alone is
    // enough to log in, so it has to be masked as well.
    for (const std::string& line : m_engine.LogLines()) {
        EXPECT_EQ(line.find(kPassword), std::string::npos) << line;
        EXPECT_EQ(line.find(Stored(kPassword)), std::string::npos) << line;
        EXPECT_EQ(line.find(kez::test::kAdminPassword), std::string::npos) << line;
    }
    // Logged out: imports need a log-in again.
    EXPECT_EQ(Answer("6 MAIN*DATABASE DISCONNECT"), "6");
    // The same -16 as on a connection that never logged in.
    EXPECT_EQ(Answer("5 IMPORT_2X \"" + File("image/wood") + "\" 0 0 0"), "5 -16");
}

TEST_F(QzPeerImportEngineDatabaseTest, ReadsTheStoredFormWithTheScheduleItIsGiven)
{
    // Adding 3 changes every entry, and the cast keeps it within a byte: 254 becomes 1. The
    // altered schedule therefore differs from the default one throughout.
    PasswordScrambler::Schedule schedule = PasswordScrambler::GetPeerSchedule();
    for (unsigned char& amount : schedule)
        amount = static_cast<unsigned char>(amount + 3);
    // The schedule is read from the environment when an engine starts, so this needs an engine of
    // its own beside the one of the fixture.
    Engine engine;
    ASSERT_TRUE(engine.Start({"QZPEER_IMPORT_SCHEDULE=" + PasswordScrambler::FormatSchedule(schedule)}));
    CSocketACEed socket;
    socket.SetPort(engine.Port());
    // The right password, but scrambled with the default schedule: it now reads as a wrong one.
    // The next command scrambles it with the altered schedule and is let in.
    EXPECT_EQ(Exchange(socket, 2, ConnectCommand(kUser, Stored(kPassword))).answer, "2 508");
    EXPECT_EQ(
        Exchange(socket, 2, ConnectCommand(kUser, PasswordScrambler::ToLegacyStoredForm(kPassword, schedule))).answer,
        "2");

    Engine refused;
    // StartProcess and not Start, as an engine that rejects its settings ends without ever
    // becoming ready.
    ASSERT_TRUE(refused.StartProcess({"QZPEER_IMPORT_SCHEDULE=00"}, kez::test::FreeLoopbackPort()));
    EXPECT_TRUE(ExitedWith(refused.WaitEnded(), 2));
}

TEST_F(QzPeerImportEngineDatabaseTest, AnalysisListsEveryReferencedFileWithItsLevel)
{
    struct Case
    {
        std::string file;
        bool references;
        std::vector<std::string> lines; // the analysed file last
    };
    // Each file comes after the files it refers to and is listed once. For scene/world the walk
    // goes to the garage, then to the body, whose material and image have level 0, so the body has
    // 1. The wheel also has 1, as the red material is already listed. The garage is one above its
    // highest part, 2, and the world is 3. Without references only the last line is sent, but the
    // level is still 3.
    const std::vector<Case> cases = {
        {"scene/world",
         true,
         {Line("material/paint/red", 0, 'M'), Line("image/wood", 0, 'I'), Line("geom/car/body", 1, 'G'),
          Line("geom/car/wheel", 1, 'G'), Line("font/sans", 0, 'F'), "material*missing/one|-1|0|0",
          Line("scene/garage", 2, 'S'), Line("image/sky", 0, 'I'), "geom*../../outside|-1|0|0",
          Line("scene/world", 3, 'S')}},
        {"scene/world", false, {Line("scene/world", 3, 'S')}},
        {"geom/car/body",
         true,
         {Line("material/paint/red", 0, 'M'), Line("image/wood", 0, 'I'), Line("geom/car/body", 1, 'G')}},
        // Materials are not followed; a cycle adds nothing.
        {"material/paint/red", true, {Line("material/paint/red", 0, 'M')}},
        {"scene/loop/a",
         true,
         {Line("image/wood", 0, 'I'), Line("scene/loop/b", 1, 'S'), Line("scene/loop/a", 2, 'S')}},
        // A base font is a font.
        {"scene/titles", true, {Line("basefont/serif", 0, 'F'), Line("scene/titles", 1, 'S')}},
        {"basefont/serif", true, {Line("basefont/serif", 0, 'F')}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file + (c.references ? " with references" : ""));
        // The first line holds the id and the number of lines that follow, "4 10" for scene/world
        // with references. The whole text is compared, so the order of the lines counts too.
        std::string expected = "4 " + std::to_string(c.lines.size()) + "\n";
        for (const std::string& line : c.lines)
            expected += line + "\n";
        EXPECT_EQ(Answer("4 ANALYZE_2X \"" + File(c.file) + "\" " + (c.references ? "1" : "0")), expected);
    }
    // A file of other content, a named pipe and a path without a file all give -3. Opening the
    // pipe for reading would block for want of a writer, and the command would then run into the
    // receive limit.
    for (const char* unreadable : {"image/text", "image/pipe", "image/none"})
        EXPECT_EQ(Answer("4 ANALYZE_2X \"" + File(unreadable) + "\" 1"), "4 -3\n") << unreadable;
}

TEST_F(QzPeerImportEngineDatabaseTest, ImportWritesTheObjectBelowTheTargetFolder)
{
    // Without a target folder nothing is written.
    ASSERT_EQ(Answer(ConnectCommand("Administrator", Stored(kez::test::kAdminPassword))), "2");
    // Logged in but without a target folder: -25 with a reason, as against -16 without a log-in.
    EXPECT_EQ(Answer("5 IMPORT_2X \"" + File("image/wood") + "\" 0 0 0"), "5 -25 no target folder (DB_PATH SET)");
    LogIn();
    // Setting the target folder also creates it; no import has run into it yet.
    EXPECT_FALSE(m_db.GetUuidFolder("/Kez_2x/run").IsNull());

    struct Case
    {
        std::string file;
        std::string flags; // overwrite, lower case, references
        std::string object;
        std::uint16_t type;
    };
    // The lower-case flag changes the path below the target folder, from image/Mixed/Case to
    // image/mixed/case, but not the target folder itself. scene/world is imported without its
    // references, so the files it cannot reach do not stop it, whereas scene/garage fails further
    // down when they are asked for.
    const std::vector<Case> cases = {
        {"geom/car/body", "0 0 1", "/Kez_2x/run/geom/car/body", 50},
        {"image/wood", "0 0 0", "/Kez_2x/run/image/wood", 49},
        {"image/Mixed/Case", "0 1 0", "/Kez_2x/run/image/mixed/case", 49},
        {"image/Keep/Case", "0 0 0", "/Kez_2x/run/image/Keep/Case", 49},
        {"scene/world", "0 0 0", "/Kez_2x/run/scene/world", 48},
        {"basefont/serif", "0 0 0", "/Kez_2x/run/basefont/serif", 148},
        {"scene/titles", "0 0 1", "/Kez_2x/run/scene/titles", 48},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file + " " + c.flags);
        const std::string answer = Answer("5 IMPORT_2X \"" + File(c.file) + "\" " + c.flags);
        // The object is looked up through the test's own connection, so the id in the answer is
        // checked against the server and not just for its form.
        const CUUID uuid = m_db.GetUuidFast(c.object.c_str(), -1);
        ASSERT_FALSE(uuid.IsNull()) << answer;
        EXPECT_EQ(answer, "5 0 " + uuid.ToFullString());
        // The path is read back from the id and compared letter by letter, which is what settles
        // the case of the names.
        EXPECT_EQ(m_db.GetPathName(uuid), c.object);
        EXPECT_EQ(m_db.GetTypeEx(uuid), c.type);
        EXPECT_EQ(Content(uuid), Bytes(File(c.file)));
    }

    // An existing object: kept without overwrite, its content replaced with it.
    const CUUID wood = m_db.GetUuidFast("/Kez_2x/run/image/wood", -1);
    const std::string before = Bytes(File("image/wood"));
    // The source file has to differ from the stored object from here on, or keeping and
    // overwriting would look the same.
    kez::test::WriteBytes(File("image/wood"), kez::test::MakeVornObject(4, {}, 500));
    EXPECT_EQ(Answer("5 IMPORT_2X \"" + File("image/wood") + "\" 0 0 0"), "5 0 " + wood.ToFullString());
    EXPECT_EQ(Content(wood), before);
    EXPECT_EQ(Answer("5 IMPORT_2X \"" + File("image/wood") + "\" 1 0 0"), "5 0 " + wood.ToFullString());
    EXPECT_EQ(Content(wood), Bytes(File("image/wood")));

    struct Failure
    {
        std::string file;
        std::string flags;
        std::string answer;
    };
    // -26 names the reference that could not be found, -17 stands for a file that opens but is no
    // 2.x file, and -11 for one that is absent or is a pipe.
    const std::vector<Failure> failures = {
        {"scene/garage", "0 0 1", "5 -26 material*missing/one"},
        {"image/text", "0 0 0", "5 -17"},
        {"image/none", "0 0 0", "5 -11"},
        {"image/pipe", "0 0 0", "5 -11"},
    };
    for (const Failure& f : failures)
        EXPECT_EQ(Answer("5 IMPORT_2X \"" + File(f.file) + "\" " + f.flags), f.answer) << f.file;
    // The failed import of the scene has left no object of its own behind.
    EXPECT_TRUE(m_db.GetUuidFast("/Kez_2x/run/scene/garage", -1).IsNull());
    // The folder is the rest of the command, blanks included.
    ASSERT_EQ(Answer("3 DB_PATH SET Kez 2x/second run"), "3");
    const std::string answer = Answer("5 IMPORT_2X \"" + File("image/wood") + "\" 0 0 0");
    const CUUID spaced = m_db.GetUuidFast("/Kez 2x/second run/image/wood", -1);
    ASSERT_FALSE(spaced.IsNull()) << answer;
    EXPECT_EQ(answer, "5 0 " + spaced.ToFullString());
    // A target folder that cannot be made fails the start-up command.
    const SExchange refused = Ask("3 DB_PATH SET Kez_2x/run/image/wood/below");
    EXPECT_EQ(refused.stage, kRejected);
    EXPECT_EQ(refused.answer, "0 \"/Kez_2x/run/image/wood\" is no folder");
}

// A server of a naming service on the network, reached through `qzserver serve` on a loopback
// address of the test's own with a self-signed certificate: the engine logs in only when it
// is given the trust the console keeps for that naming service.
class QzPeerImportEngineServeTest : public ::testing::Test
{
protected:
    static constexpr const char* kServer = "Served";

    void SetUp() override
    {
        m_host = "127.0.0." + std::to_string(2 + ::getpid() % 250);
        std::string failure;
        // The certificate is made for this very address, so the address has to be settled first.
        ASSERT_TRUE(m_certificate.Make({m_host}, failure)) << failure;
        // A serve listens on the port of its servers.
        for (int attempt = 0; attempt < 5 && m_port == 0; ++attempt) {
            const std::uint16_t port = kez::test::FreeLoopbackPort();
            std::error_code ignored;
            fs::remove_all(m_root.ServerFolder(kServer), ignored);
            ASSERT_TRUE(kez::test::TestServerRoot::CreateServer(kServer, failure, kez::test::kAdminPassword, port))
                << failure;
            m_port = kez::test::StartServe(m_serve, KEZ_QZSERVER_BINARY, m_root.Path(), m_certificate,
                                           m_host + ":" + std::to_string(port));
            if (m_port == 0)
                m_serve.Kill();
        }
        ASSERT_NE(m_port, 0);
        m_data = kez::test::TestEnvironment::MakeTempDir("served-data");
        ASSERT_EQ(kez::test::MakeDataFolder(m_data, {{"image/wood", {}, 10}}).size(), 1u);
    }
    void TearDown() override
    {
        // Waits only when the signal could be sent, so a set-up that failed before the serve
        // started does not wait for it here.
        if (m_serve.Signal(SIGTERM))
            m_serve.Wait();
    }

    std::string Connect() const
    {
        // The same form as the connect command of the other fixture, but with the address of the
        // serve as host, which is also the name that the trust has to be given for.
        return "2 MAIN*DATABASE CONNECT \"Administrator:" +
               PasswordScrambler::ToLegacyStoredForm(kez::test::kAdminPassword, PasswordScrambler::GetPeerSchedule()) +
               "\" " + kServer + " " + m_host + " " + std::to_string(m_port);
    }

    kez::test::TestServerRoot m_root{"served-import"};
    kez::test::SServeCertificate m_certificate;
    PeerProcess m_serve;
    std::string m_host;
    std::uint16_t m_port = 0;
    fs::path m_data;
};

TEST_F(QzPeerImportEngineServeTest, LogsInThroughAServeWithTheTrustOfTheNamingService)
{
    // Only the first hex digit changes, to 1 if it was 0 and to 0 otherwise. The result is still a
    // well-formed fingerprint but never the right one, so the engine starts and refuses at the
    // log-in.
    std::string other = kez::rpc::FingerprintHex(m_certificate.pem);
    other[0] = other[0] == '0' ? '1' : '0';
    // Trust is given as name=ca:file or as name=fingerprint. All refusals answer 500, so the log
    // text is what tells a naming service without trust from one whose certificate does not match
    // the pin.
    const struct
    {
        const char* name;
        std::vector<std::string> arguments;
        std::string answer;
        std::string logged;
    } cases[] = {
        {"no trust given", {}, "2 500", "is not trusted"},
        {"the trust of another naming service",
         {"--trust", "elsewhere=ca:" + m_certificate.certificate.string()},
         "2 500",
         "is not trusted"},
        {"its authority", {"--trust", m_host + "=ca:" + m_certificate.certificate.string()}, "2", "logged in"},
        {"its pinned certificate",
         {"--trust", m_host + "=" + std::string(kez::rpc::kPinPrefix) + kez::rpc::FingerprintHex(m_certificate.pem)},
         "2",
         "logged in"},
        {"another pinned certificate", {"--trust", m_host + "=sha256:" + other}, "2 500", "cannot open server"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Trust is an argument of the start, so each case needs a fresh engine.
        Engine engine;
        ASSERT_TRUE(engine.Start({}, 20000, c.arguments));
        CSocketACEed socket;
        socket.SetPort(engine.Port());
        EXPECT_EQ(Exchange(socket, 2, Connect()).answer, c.answer);
        EXPECT_TRUE(engine.LogHas(c.logged)) << ::testing::PrintToString(engine.LogLines());
        // Where the log-in works, an import is tried as well, to show that the connection carries
        // content and not only the log-in.
        if (c.answer == "2") {
            EXPECT_EQ(Exchange(socket, 3, "3 DB_PATH SET Kez_2x/served").answer, "3");
            const std::string file = (m_data / "image/wood.vorn").string();
            // A test for the beginning of the answer only: this fixture has no connection of its
            // own to look up the id that follows.
            EXPECT_EQ(Exchange(socket, 5, "5 IMPORT_2X \"" + file + "\" 1 0 0").answer.rfind("5 0 ", 0), 0u);
        }
        for (const std::string& line : engine.LogLines())
            EXPECT_EQ(line.find(kez::test::kAdminPassword), std::string::npos) << line;
        // Ends the engine before the next case starts; the answer is not checked here.
        Exchange(socket, 7, "7 EXIT");
        engine.WaitEnded();
    }
}

TEST(QzPeerImportEngineTest, AMalformedTrustIsRefused)
{
    // In turn: no equals sign, no name before it, a fingerprint that is too short, and a value of
    // no known form. Each has to end the engine at the start with code 2, not at the first log-in.
    for (const std::string trust : {"127.0.0.9", "=ca:/x.pem", "127.0.0.9=sha256:12", "127.0.0.9=trust me"}) {
        SCOPED_TRACE(trust);
        Engine engine;
        engine.SetArguments({"--trust", trust});
        ASSERT_TRUE(engine.StartProcess({}, kez::test::FreeLoopbackPort()));
        EXPECT_TRUE(ExitedWith(engine.WaitEnded(), 2));
    }
}

// The sample data of `qzserver sample-2x`: every file is analysed with its kind and imported;
// a folder that holds something is refused.
TEST_F(QzPeerImportEngineDatabaseTest, TheSampleOfQzserverIsAnalysedAndImported)
{
    // A folder that does not exist yet, below a temporary one; the tool creates it.
    const fs::path sample = kez::test::TestEnvironment::MakeTempDir("sample2x") / "sample";
    std::vector<std::string> lines;
    {
        PeerProcess tool;
        ASSERT_TRUE(tool.Start({KEZ_QZSERVER_BINARY, "sample-2x", sample.string()}));
        // The output is read to its end before the tool is waited for, as a tool blocked on a full
        // pipe would never exit.
        for (std::string line; tool.ReadLine(line, kDeadline);)
            lines.push_back(line);
        const int status = tool.Wait();
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }
    ASSERT_GE(lines.size(), 2u);
    // The tool prints one path for each file, relative to the sample folder, and the folder itself
    // last. The check for two lines above makes sure that there is at least one file.
    EXPECT_EQ(lines.back(), sample.string());
    const std::vector<std::string> files(lines.begin(), lines.end() - 1);
    for (const char* folder : {"image/", "material/", "font/", "geom/", "scene/"})
        EXPECT_TRUE(std::any_of(files.begin(), files.end(), [&](const std::string& f) {
            return f.rfind(folder, 0) == 0;
        })) << folder;

    // Each file names its own kind; a scene lists everything below it, nothing missing.
    const std::map<std::string, char> kinds = {
        {"image", 'I'}, {"material", 'M'}, {"font", 'F'}, {"geom", 'G'}, {"scene", 'S'}};
    std::size_t listedByScenes = 0;
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        const std::string path = (sample / file).string();
        const std::string answer = Answer("4 ANALYZE_2X \"" + path + "\" 1");
        EXPECT_EQ(answer.find("|-1|"), std::string::npos) << answer;
        // The bar after the path keeps a longer path that starts the same way from being taken for
        // this file.
        const std::string own = path + "|";
        const std::size_t at = answer.find(own);
        ASSERT_NE(at, std::string::npos) << answer;
        const std::size_t end = answer.find('\n', at);
        ASSERT_NE(end, std::string::npos);
        // The kind letter is the last character before the line break. The expected one comes from
        // the first folder of the path, so geom/car/x.vorn looks up "geom"; a folder outside the
        // table would throw.
        EXPECT_EQ(answer[end - 1], kinds.at(file.substr(0, file.find('/')))) << answer;
        if (file.rfind("scene/", 0) == 0)
            listedByScenes += static_cast<std::size_t>(std::count(answer.begin(), answer.end(), '\n')) - 1;
    }
    EXPECT_GT(listedByScenes, 6u);

    LogIn();
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        const std::string answer = Answer("5 IMPORT_2X \"" + (sample / file).string() + "\" 0 0 1");
        // Five characters are cut off for ".vorn", as objects are named without the extension.
        const std::string object = "/Kez_2x/run/" + file.substr(0, file.size() - 5);
        const CUUID uuid = m_db.GetUuidFast(object.c_str(), -1);
        ASSERT_FALSE(uuid.IsNull()) << answer;
        EXPECT_EQ(answer, "5 0 " + uuid.ToFullString());
    }

    // The folder now holds the sample of the first run, so the tool has to refuse with code 1.
    PeerProcess again;
    ASSERT_TRUE(again.Start({KEZ_QZSERVER_BINARY, "sample-2x", sample.string()}));
    const int status = again.Wait();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
}

TEST(QzPeerImportEngineTest, OverlongCommandDropsTheConnection)
{
    Engine engine;
    ASSERT_TRUE(engine.Start());
    CSocketACEed socket;
    socket.SetPort(engine.Port());
    // 70 * 1024 is 71680 characters, above the limit of 65536 that the log line names. The engine
    // gives up the connection without an answer, which the socket reports at the receive stage.
    const SExchange dropped = Exchange(socket, 4, "4 ANALYZE_2X \"" + std::string(70 * 1024, 'x') + "\" 1");
    EXPECT_EQ(dropped.stage, kReceive);
    EXPECT_TRUE(engine.WaitLogged("connection 1 dropped: a command over 65536 bytes"));
    // The next connection is served.
    EXPECT_EQ(Exchange(socket, 1, "MAIN VERSION").answer, "1 " + kVersion);
    // The number 2 shows that the socket connected anew and that the engine itself outlived the
    // dropped connection.
    EXPECT_TRUE(engine.WaitLogged("connection 2 sent \"1 " + kVersion + "\""));
}

TEST(QzPeerImportEngineTest, FaultRulesOverrideTheAnswer)
{
    struct Step
    {
        std::string command;
        bool ok;
        std::string answer;
        std::uint32_t stage;
    };
    struct Case
    {
        std::string name;
        std::string rules; // "@PORT" stands for the engine's port
        std::vector<Step> steps;
        std::string logged;
    };
    const std::string connect = "2 MAIN*DATABASE CONNECT \"a:b\" Import LOCALHOST 1";
    const std::string analyze = "4 ANALYZE_2X \"/data/scene/a.vorn\" 1";
    // A rule is a command and an action, with an optional count of uses and an optional port. The
    // first rule that matches wins: 508 comes twice although a rule for 513 follows. With a count
    // of 1 the second command gets the ordinary answer, 500 after 501. A rule for port 1 is passed
    // over by an engine on another port, and a pattern after "~" has to occur in the file's path.
    const std::vector<Case> cases = {
        {"old version", "VERSION=old", {{"MAIN VERSION", true, "1 3.97.0.20000", kOk}}, ""},
        {"log-in refused",
         "CONNECT=code:508,CONNECT=code:513",
         {{connect, true, "2 508", kOk}, {connect, true, "2 508", kOk}},
         "connection 1 fault CONNECT=code"},
        {"first match only", "CONNECT=code:501:1", {{connect, true, "2 501", kOk}, {connect, true, "2 500", kOk}}, ""},
        {"this port only", "CONNECT=code:502@1,CONNECT=code:503@PORT", {{connect, true, "2 503", kOk}}, ""},
        {"garbage", "INIT=garbage", {{"1 INIT_IMPORT \"/x\"", false, "\x01\xFEgarbage\x7F", kRejected}}, ""},
        {"wrong id", "DB_PATH=wrongid", {{"3 DB_PATH SET Kez", false, "9 not logged in", kRejected}}, ""},
        {"empty", "DISCONNECT=empty", {{"6 MAIN*DATABASE DISCONNECT", false, "", kRejected}}, ""},
        {"invalid name", "ANALYZE=fail:12", {{analyze, true, "4 -12\n", kOk}}, ""},
        {"cannot analyse", "ANALYZE=fail:3", {{analyze, true, "4 -3\n", kOk}}, ""},
        {"import code with detail", "IMPORT=fail:25", {{"5 IMPORT_2X \"/x\" 0 0 0", true, "5 -25 fault", kOk}}, ""},
        {"split",
         "VERSION=split",
         {{"MAIN VERSION", true, "1 " + kVersion, kOk}},
         "connection 1 sent \"1 " + kVersion + "\" in 3 writes"},
        {"close, then the next connection",
         "INIT=close:1",
         {{"1 INIT_IMPORT \"/x\"", false, "", kReceive}, {"1 INIT_IMPORT \"/x\"", true, "1", kOk}},
         "connection 2 sent \"1\""},
        {"late", "VERSION=delay:300", {{"MAIN VERSION", true, "1 " + kVersion, kOk}}, ""},
        {"a path that does not match",
         "IMPORT=crash~crashme",
         {{"5 IMPORT_2X \"/data/image/fine.vorn\" 0 0 0", true, "5 -16", kOk}},
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Engine engine;
        std::string rules = c.rules;
        // The port has to be known before the engine starts, as it is written into the rules. That
        // is why the semaphore is made here and Start is not used.
        const std::uint16_t port = kez::test::FreeLoopbackPort();
        // Ends because the text put in is "@" and digits, which never contains "@PORT" again.
        for (std::size_t at; (at = rules.find("@PORT")) != std::string::npos;)
            rules.replace(at, 5, "@" + std::to_string(port));
        ReadinessSemaphore semaphore(port);
        // The naming root lies in the engine's own folder, where no server is created, so a
        // connect command that no rule catches is answered with 500 on every machine.
        ASSERT_TRUE(engine.StartProcess(
            {"QZPEER_IMPORT_FAULTS=" + rules, "KEZ_NAMING_ROOT=" + (engine.Folder() / "naming").string()}, port));
        ASSERT_TRUE(semaphore.Wait(20000));
        CSocketACEed socket;
        socket.SetPort(engine.Port());
        for (const Step& step : c.steps) {
            const SExchange result = Exchange(socket, IdOf(step.command), step.command);
            EXPECT_EQ(result.ok, step.ok) << step.command;
            EXPECT_EQ(result.answer, step.answer) << step.command;
            EXPECT_EQ(result.stage, step.stage) << step.command;
        }
        // Waited for, since a line about sending may be written only after the test already has
        // the answer.
        if (!c.logged.empty()) {
            EXPECT_TRUE(engine.WaitLogged(c.logged)) << c.logged;
        }
    }
}

TEST(QzPeerImportEngineTest, CrashHangAndSlowExit)
{
    {
        // A crash inside the named file: the connection breaks, the process aborts.
        Engine engine;
        ASSERT_TRUE(engine.Start({"QZPEER_IMPORT_FAULTS=IMPORT=crash~crashme"}));
        CSocketACEed socket;
        socket.SetPort(engine.Port());
        // The path contains "crashme", the pattern of the rule.
        const SExchange crashed = Exchange(socket, 5, "5 IMPORT_2X \"/data/image/crashme.vorn\" 0 0 0");
        EXPECT_EQ(crashed.stage, kReceive);
        const std::optional<int> status = engine.WaitEnded();
        ASSERT_TRUE(status.has_value());
        // Ended by the abort signal and not by an exit code, so it is a true crash from the
        // outside. The line about the rule was written before it and is still in the log.
        EXPECT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == SIGABRT) << *status;
        EXPECT_TRUE(engine.LogHas("connection 1 fault IMPORT=crash"));
    }
    {
        // A hang: no answer, the connection open, the process still ending on SIGTERM.
        Engine engine;
        ASSERT_TRUE(engine.Start({"QZPEER_IMPORT_FAULTS=ANALYZE=hang"}));
        CSocketACEed socket;
        socket.SetPort(engine.Port());
        // The short receive limit keeps the test quick. A closed connection also fails at the
        // receive stage, so the failure kind is what shows that the engine kept the connection
        // open and stayed silent.
        const SExchange hung = Exchange(socket, 4, "4 ANALYZE_2X \"/data/scene/a.vorn\" 1", 300);
        EXPECT_EQ(hung.stage, kReceive);
        EXPECT_EQ(hung.kind, CSocketACEed::kFailureTimedOut);
        ASSERT_TRUE(engine.WaitLogged("connection 1 fault ANALYZE=hang"));
        // The signal is sent only after the log shows that the engine is in the hang; it must
        // still shut down in order, with code 0 and "stopped" as its last line.
        ASSERT_TRUE(engine.Process().Signal(SIGTERM));
        EXPECT_TRUE(ExitedWith(engine.WaitEnded(), 0));
        const std::vector<std::string> lines = engine.LogLines();
        EXPECT_EQ(lines.back(), "stopped");
    }
    {
        // A slow EXIT: the answer late, then the end.
        Engine engine;
        ASSERT_TRUE(engine.Start({"QZPEER_IMPORT_FAULTS=EXIT=delay:500"}));
        CSocketACEed socket;
        socket.SetPort(engine.Port());
        // Taken before the command is sent, so the time measured covers the whole delay.
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(Exchange(socket, 7, "7 EXIT").answer, "7");
        // The engine's timer works in whole milliseconds of its own clock.
        EXPECT_GE(std::chrono::steady_clock::now() - start, 490ms);
        EXPECT_TRUE(ExitedWith(engine.WaitEnded(), 0));
    }
}

TEST(QzPeerImportEngineTest, StartRules)
{
    {
        // No semaphore: the engine listens, but the wait for it times out.
        Engine engine;
        // The wait is kept to half a second because it is meant to run out. The engine goes on
        // running although Start returned false.
        EXPECT_FALSE(engine.Start({"QZPEER_IMPORT_FAULTS=nosemaphore"}, 500));
        std::string line;
        // With no semaphore to wait for, the line on the engine's output is the sign that it
        // accepts connections.
        ASSERT_TRUE(engine.Process().ReadLine(line, kDeadline));
        EXPECT_EQ(line, "listening 127.0.0.1:" + std::to_string(engine.Port()));
        CSocketACEed socket;
        socket.SetPort(engine.Port());
        EXPECT_TRUE(Exchange(socket, 1, "MAIN VERSION").ok);
        EXPECT_FALSE(engine.LogHas("semaphore"));
    }
    {
        // Refused connects: the semaphore at once, listening only later.
        Engine engine;
        ASSERT_TRUE(engine.Start({"QZPEER_IMPORT_FAULTS=startdelay:1500"}));
        CSocketACEed early;
        early.SetPort(engine.Port());
        // Start came back as soon as the semaphore was released, so this attempt falls into the
        // 1500 milliseconds before the engine listens. The same socket connects once the log shows
        // that it does.
        const SExchange refused = Exchange(early, 1, "MAIN VERSION");
        EXPECT_EQ(refused.stage, CSocketACEed::kStageConnect);
        ASSERT_TRUE(engine.WaitLogged("listening 127.0.0.1:" + std::to_string(engine.Port())));
        EXPECT_TRUE(Exchange(early, 1, "MAIN VERSION").ok);
    }
    {
        // Refused for this port only: the engine ends at once.
        Engine engine;
        const std::uint16_t port = kez::test::FreeLoopbackPort();
        ReadinessSemaphore semaphore(port);
        ASSERT_TRUE(engine.StartProcess({"QZPEER_IMPORT_FAULTS=refuse@" + std::to_string(port)}, port));
        EXPECT_TRUE(ExitedWith(engine.WaitEnded(), 1));
        // Asked after the engine has ended, so a release can no longer come late.
        EXPECT_FALSE(semaphore.Wait(0));
        EXPECT_EQ(engine.LogLines(), std::vector<std::string>{"refusing to start"});
    }
    // In turn: an unknown action, an unknown command, a code left out, a code that is no number, a
    // delay left out, an empty pattern, a port above 65535, and a count of 0.
    const std::vector<std::string> bad = {
        "IMPORT=explode", "NOPE=hang",     "CONNECT=code",       "CONNECT=code:x",
        "startdelay:",    "IMPORT=crash~", "ANALYZE=hang@70000", "EXIT=delay:10:0",
    };
    for (const std::string& rule : bad) {
        SCOPED_TRACE(rule);
        Engine engine;
        ASSERT_TRUE(engine.StartProcess({"QZPEER_IMPORT_FAULTS=" + rule}, kez::test::FreeLoopbackPort()));
        // A rule that cannot be read ends the engine with code 2, so a mistyped one cannot pass as
        // a run without faults.
        EXPECT_TRUE(ExitedWith(engine.WaitEnded(), 2));
    }
    PeerProcess help;
    ASSERT_TRUE(help.Start({KEZ_QZPEER_BINARY, "import-engine", "--help"}));
    std::string first;
    EXPECT_TRUE(help.ReadLine(first, kDeadline));
    EXPECT_EQ(first.rfind("usage: qzpeer import-engine", 0), 0u) << first;
    EXPECT_EQ(help.Wait(), 0);
}

TEST(QzPeerImportEngineTest, EndsWithItsParentProcessButNotWithTheThreadThatStartedIt)
{
    {
        // Started from a thread that ends: the engine goes on.
        Engine engine;
        const std::uint16_t port = kez::test::FreeLoopbackPort();
        ReadinessSemaphore semaphore(port);
        // The thread ends once the engine is ready, so after it asked for its parent's end.
        bool ready = false;
        // The result is written in the thread and read only after join, so the two never touch it
        // at the same time.
        std::thread starter([&] { ready = engine.StartProcess({}, port) && semaphore.Wait(20000); });
        starter.join();
        ASSERT_TRUE(ready);
        // Linux sends a parent-death signal when the thread that created the child ends, even if
        // its process lives on. The engine has to tell the two apart, and this line shows that the
        // signal came and was not taken for the end of the parent.
        ASSERT_TRUE(engine.WaitLogged("the thread that started the engine ended; its process goes on"));
        CSocketACEed socket;
        socket.SetPort(port);
        EXPECT_EQ(Exchange(socket, 1, "MAIN VERSION").answer, "1 " + kVersion);
    }
    {
        // Started by a process that is killed: the engine ends. This process adopts it, so
        // that its end can be waited for.
        ASSERT_EQ(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
        Engine engine;
        const std::uint16_t port = kez::test::FreeLoopbackPort();
        ReadinessSemaphore semaphore(port);
        // The engine is started in the forked process, and its id is known only to the copy of the
        // Engine object there; the pipe brings it back.
        int pipe[2];
        ASSERT_EQ(::pipe(pipe), 0);
        const pid_t console = ::fork();
        ASSERT_GE(console, 0);
        // The child must never return into the test framework, which it holds a copy of. It
        // reports the id, -1 if the start failed, and then sleeps until it is killed.
        if (console == 0) {
            ::close(pipe[0]);
            const bool started = engine.StartProcess({}, port);
            const pid_t pid = started ? engine.Process().Pid() : -1;
            [[maybe_unused]] const ssize_t n = ::write(pipe[1], &pid, sizeof pid);
            ::pause();
            ::_exit(0);
        }
        ::close(pipe[1]);
        // This process has closed its own write end by now; held open, it would keep the read
        // below from ever seeing the end of the pipe.
        pid_t enginePid = -1;
        ASSERT_EQ(::read(pipe[0], &enginePid, sizeof enginePid), static_cast<ssize_t>(sizeof enginePid));
        ::close(pipe[0]);
        ASSERT_GT(enginePid, 0);
        // The parent is killed only after the engine is ready, as it can notice the end of its
        // parent only once it has asked to be told.
        EXPECT_TRUE(semaphore.Wait(20000));
        ::kill(console, SIGKILL);
        ::waitpid(console, nullptr, 0);
        // WaitEnded is of no use here, since the Engine object in this process never started
        // anything; the id from the pipe is polled directly.
        const auto deadline = std::chrono::steady_clock::now() + kDeadline;
        int status = 0;
        pid_t reaped = 0;
        while (reaped != enginePid && std::chrono::steady_clock::now() < deadline) {
            // Gives -1 while the engine is not yet a child of this process and 0 while it still
            // runs; the loop goes on in both cases.
            reaped = ::waitpid(enginePid, &status, WNOHANG);
            std::this_thread::sleep_for(10ms);
        }
        ::prctl(PR_SET_CHILD_SUBREAPER, 0);
        // Checked only after the subreaper setting is taken back, so that a failure here does not
        // leave it on for later tests.
        ASSERT_EQ(reaped, enginePid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        // The log path was fixed before the fork, so this copy of the object finds the file that
        // the engine wrote.
        EXPECT_TRUE(engine.LogHas("parent gone"));
    }
}

} // namespace
