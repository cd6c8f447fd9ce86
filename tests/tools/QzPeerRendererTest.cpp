// The stand-in renderer as a process of its own, driven over its command port with the
// console's text connection: every command, the fault and start rules, the log and a save
// through the client library.

#include "base/platform/dbcommon/UUID.h"
#include "base/platform/dbcommon/VHistoryEntry.h"
#include "base/platform/engineapi/ServerEngine.h"
#include "base/platform/kezdbi/KezDbI.h"
#include "base/platform/kezdbi/VDBUserTable.h"
#include "base/platform/kezdbi/VPWD.h"
#include "base/utilities/KezRenderer.h"
#include "base/utilities/SocketACEed.h"
#include "support/LoopbackPorts.h"
#include "support/PeerProcess.h"
#include "support/TestEnvironment.h"
#include "support/TestServerRoot.h"
#include "tools/LogFileLines.h"
#include "tools/qzpeer/RendererVersion.h"

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

using namespace std::chrono_literals;
using kez::test::PeerProcess;

namespace {

// Limits each wait for an output line of the process or a line in its log. kLong is the same 20
// seconds in milliseconds, the unit the socket calls take.
constexpr auto kDeadline = 20s;
constexpr unsigned kLong = 20000;
// Held as a std::string so that the expected texts can be built with plain concatenation, as in "1
// " + kVersion.
const std::string kVersion = kez::qzpeer::kRendererVersion;

// The stand-in as a process, its log file and its port.
class Renderer
{
public:
    // m_log is built from m_folder and members are initialised in order of declaration, so
    // m_folder has to stay declared before m_log.
    Renderer() : m_folder(kez::test::TestEnvironment::MakeTempDir("renderer")), m_log(m_folder / "renderer.log") {}

    // Starts the program with the arguments and waits for its "listening" line.
    bool Start(const std::vector<std::string>& arguments, const std::vector<std::string>& environment = {},
               const std::string& program = KEZ_QZPEER_BINARY)
    {
        std::vector<std::string> argv = {program};
        // The qzpeer binary needs the subcommand "renderer" in front of the options; a different
        // program, such as KEZ_TEST_RENDERER_EXE, gets the options directly.
        if (program == KEZ_QZPEER_BINARY)
            argv.push_back("renderer");
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        std::vector<std::string> env = {"QZPEER_RENDERER_LOG=" + m_log.string()};
        env.insert(env.end(), environment.begin(), environment.end());
        if (!m_process.Start(argv, env, (m_folder / "stderr.txt").string()))
            return false;
        // Lines before the "listening" line are skipped. The deadline applies to each line read,
        // not to the whole start, and the loop ends as soon as a line can't be had.
        for (std::string line; m_process.ReadLine(line, kDeadline);) {
            const std::string prefix = "listening 127.0.0.1:";
            if (line.rfind(prefix, 0) == 0) {
                m_port = static_cast<std::uint16_t>(std::stoi(line.substr(prefix.size())));
                return true;
            }
        }
        // No "listening" line came. The process has been launched nevertheless, so the tests of
        // refused starts go on to call Process().Wait() for its exit status.
        return false;
    }
    bool Start(const std::vector<std::string>& arguments, const std::vector<std::string>& environment,
               const char* program)
    {
        // The explicit std::string selects the overload above. Passing the pointer on as it is
        // would pick this overload again and recurse without end.
        return Start(arguments, environment, std::string(program));
    }

    // Stays 0 until Start has returned true.
    std::uint16_t Port() const { return m_port; }
    PeerProcess& Process() { return m_process; }

    std::vector<std::string> LogLines() const { return kez::test::FileLines(m_log); }
    // Looks without a deadline, so it suits a line that must already be there, for instance one
    // written before a line that WaitLogged has found.
    bool Logged(const std::string& line) const { return kez::test::HasLine(m_log, line); }
    // Waits for the line, which the process writes on its own threads.
    bool WaitLogged(const std::string& line) const { return kez::test::WaitForLine(m_log, line, kDeadline); }

private:
    PeerProcess m_process;
    std::filesystem::path m_folder;
    std::filesystem::path m_log;
    std::uint16_t m_port = 0;
};

// The outcome of one command. A refusal such as "1 ERROR <unknown command>" is still an answer and
// leaves ok true; ok is false when the exchange broke down or the socket rejected the answer.
struct SExchange
{
    bool ok = false;
    std::string answer;
    std::uint32_t stage = 0;
    std::uint32_t kind = 0;
};

// The id 1 passed to the socket is the number the command texts start with, and the socket checks
// the answer against it: "2 OK" comes back as rejected. The receive time-out can be shortened for
// tests that expect silence; the other two stay long.
SExchange Exchange(CSocketACEed& socket, const std::string& command, unsigned receiveMs = kLong)
{
    SExchange result;
    result.ok = socket.SendAndReceive(1, command, &result.answer, receiveMs, kLong, kLong);
    result.stage = socket.GetFailureStage();
    // Forced to 0 on success, so that the kind means something only next to a failure and the
    // expected rows can state a plain 0.
    result.kind = result.ok ? 0 : socket.GetFailureKind();
    return result;
}

// Whether the text occurs in any log line.
bool LogHas(const Renderer& renderer, const std::string& text)
{
    // Matches a part of a line, whereas Logged and WaitLogged take the complete line. That makes
    // it fit for proving that something is absent from the log.
    for (const std::string& line : renderer.LogLines())
        if (line.find(text) != std::string::npos)
            return true;
    return false;
}

TEST(QzPeerRendererTest, KezExeAnswersEveryCommandWithoutADatabase)
{
    Renderer renderer;
    ASSERT_TRUE(renderer.Start({"-n", "-C", "--port", "0"}, {}, KEZ_TEST_RENDERER_EXE));
    // Without a database no object can be looked up, so the commands that need one must report the
    // lost connection and not a missing object.
    const std::string uuid = "{49DEE533-C6FB-4837-9841B0BF403E0C89}";
    struct Case
    {
        std::string command;
        std::string answer;
    };
    // Sent in this order over one socket. The two DATABASE CONNECT rows fail on their form, one
    // for missing fields and one for port 0, and leave the renderer disconnected. ONAIR without
    // REGISTER shows that a known first word is not enough.
    const std::vector<Case> cases = {
        {"1 MAIN VERSION", "1 " + kVersion},
        {"1 ONAIR REGISTER", "1 OK"},
        {"1 SWITCH_EXTERNAL HIDDEN", "1 OK"},
        {"1 SWITCH_EDIT HIDDEN", "1 OK"},
        {"1 DATABASE STATUS", "1 DISCONNECTED"},
        {"1 " + uuid + "*LOCATION_PATH GET", "1 ERROR <not connected to a database>"},
        {"1 " + uuid + " GET", "1 ERROR <not connected to a database>"},
        {"1 IMAGE SAVE " + uuid, "1 ERROR <not connected to a database>"},
        {"1 IMAGE CLOSE " + uuid, "1 OK"},
        {"1 DATABASE CONNECT someone", "1 ERROR <DATABASE CONNECT needs user[:password] server host port>"},
        {"1 DATABASE CONNECT a:b S LOCALHOST 0", "1 ERROR <invalid port 0>"},
        {"1 ONAIR", "1 ERROR <unknown command>"},
        {"1 PLAY", "1 ERROR <unknown command>"},
    };
    CSocketACEed socket;
    socket.SetPort(renderer.Port());
    for (const Case& c : cases) {
        const SExchange result = Exchange(socket, c.command);
        EXPECT_TRUE(result.ok) << c.command;
        EXPECT_EQ(result.answer, c.answer) << c.command;
    }
    // One connection carried them all.
    socket.Close();
    // The close has to be in the log before the signal goes out. Otherwise "stopping" could come
    // ahead of "connection 1 closed" and the check of the last three lines would fail.
    ASSERT_TRUE(renderer.WaitLogged("connection 1 closed"));
    EXPECT_EQ(renderer.Process().Signal(SIGTERM), true);
    const int status = renderer.Process().Wait();
    // Wait gives the raw wait status. WIFEXITED is false for a process killed by the signal, so
    // this proves that SIGTERM is handled and leads to an ordinary exit with code 0.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    const std::vector<std::string> lines = renderer.LogLines();
    // Guards the fixed indexes and the end() - 3 below against a log that is too short.
    ASSERT_GE(lines.size(), 5u);
    EXPECT_EQ(lines[0], "listening 127.0.0.1:" + std::to_string(renderer.Port()));
    EXPECT_EQ(lines[1], "connection 1 accepted");
    EXPECT_EQ(lines[2], "connection 1 received \"1 MAIN VERSION\"");
    EXPECT_EQ(lines[3], "connection 1 sent \"1 " + kVersion + "\"");
    EXPECT_EQ(std::vector<std::string>(lines.end() - 3, lines.end()),
              (std::vector<std::string>{"connection 1 closed", "stopping", "stopped"}));
    // A socket that had reconnected between commands would still have got the right answers; only
    // the log tells.
    EXPECT_FALSE(LogHas(renderer, "connection 2"));
}

TEST(QzPeerRendererTest, FaultRulesOverrideTheReply)
{
    // The expected result of sending the command once, field by field as in SExchange.
    struct Step
    {
        bool ok;
        std::string answer;
        std::uint32_t stage;
        std::uint32_t kind;
    };
    // One renderer process with its fault rules, given as arguments or through the environment,
    // and one command to try them on.
    struct Case
    {
        std::string name;
        std::vector<std::string> arguments;
        std::vector<std::string> environment;
        std::string command;
        // Set against the delay in the rule: delay:300 fits into kLong and the answer arrives,
        // while delay:3000 against 200 ends in a receive time-out.
        unsigned receiveMs;
        std::vector<Step> steps; // the command sent once per step
        // A complete log line to wait for; empty means that the log is not checked.
        std::string logged;
    };
    // Short names for the table. A connection closed by the peer shows as kReceive with kOther,
    // silence as kReceive with kTimedOut, and an answer that arrived but doesn't fit as kRejected
    // with kind 0.
    constexpr std::uint32_t kOk = CSocketACEed::kStageNone;
    constexpr std::uint32_t kRejected = CSocketACEed::kStageAnswerRejected;
    constexpr std::uint32_t kReceive = CSocketACEed::kStageReceive;
    constexpr std::uint32_t kTimedOut = CSocketACEed::kFailureTimedOut;
    constexpr std::uint32_t kOther = CSocketACEed::kFailureOther;
    // A rule names a part of the command and an action: CLOSE catches IMAGE CLOSE. A count limits
    // how often it applies, so with error:1 the first send gets the error and the second "1 OK".
    // Rules for the same command follow one another: GET=error:1,GET=empty gives the error, then
    // the empty answer. In the garbage row the log escapes 0x01 and 0x7F but keeps 0xFE as it is.
    const std::vector<Case> cases = {
        {"error",
         {"--fault", "MAIN VERSION=error"},
         {},
         "1 MAIN VERSION",
         kLong,
         {{true, "1 ERROR <fault MAIN VERSION>", kOk, 0}, {true, "1 ERROR <fault MAIN VERSION>", kOk, 0}},
         "connection 1 fault MAIN VERSION=error"},
        {"error for the first match only",
         {"--fault", "CLOSE=error:1"},
         {},
         "1 IMAGE CLOSE {49DEE533-C6FB-4837-9841B0BF403E0C89}",
         kLong,
         {{true, "1 ERROR <fault CLOSE>", kOk, 0}, {true, "1 OK", kOk, 0}},
         ""},
        {"empty", {"--fault", "ONAIR=empty"}, {}, "1 ONAIR REGISTER", kLong, {{false, "", kRejected, 0}}, ""},
        {"wrong id",
         {"--fault", "SWITCH_EXTERNAL=wrongid"},
         {},
         "1 SWITCH_EXTERNAL HIDDEN",
         kLong,
         {{false, "2 OK", kRejected, 0}},
         ""},
        {"late within the time-out",
         {"--fault", "DATABASE STATUS=delay:300"},
         {},
         "1 DATABASE STATUS",
         kLong,
         {{true, "1 DISCONNECTED", kOk, 0}},
         ""},
        {"late beyond the time-out",
         {"--fault", "DATABASE STATUS=delay:3000"},
         {},
         "1 DATABASE STATUS",
         200,
         {{false, "", kReceive, kTimedOut}},
         ""},
        {"close, then a new connection answers",
         {"--fault", "SWITCH_EDIT=close:1"},
         {},
         "1 SWITCH_EDIT HIDDEN",
         kLong,
         {{false, "", kReceive, kOther}, {true, "1 OK", kOk, 0}},
         "connection 2 sent \"1 OK\""},
        {"hang",
         {"--fault", "LOCATION=hang"},
         {},
         "1 {49DEE533-C6FB-4837-9841B0BF403E0C89}*LOCATION_PATH GET",
         300,
         {{false, "", kReceive, kTimedOut}},
         ""},
        {"split",
         {"--fault", "MAIN VERSION=split"},
         {},
         "1 MAIN VERSION",
         kLong,
         {{true, "1 " + kVersion, kOk, 0}},
         "connection 1 sent \"1 " + kVersion + "\" in 3 writes"},
        {"garbage",
         {"--fault", "SAVE=garbage"},
         {},
         "1 IMAGE SAVE {49DEE533-C6FB-4837-9841B0BF403E0C89}",
         kLong,
         {{false, "\x01\xFEgarbage\x7F", kRejected, 0}},
         "connection 1 sent \"\\x01\xFEgarbage\\x7F\""},
        {"rules from the environment",
         {},
         {"QZPEER_RENDERER_FAULTS=GET=error:1,GET=empty"},
         "1 {49DEE533-C6FB-4837-9841B0BF403E0C89} GET",
         kLong,
         {{true, "1 ERROR <fault GET>", kOk, 0}, {false, "", kRejected, 0}},
         ""},
        {"a rule of another command leaves this one alone",
         {"--fault", "DATABASE CONNECT=close"},
         {},
         "1 DATABASE STATUS",
         kLong,
         {{true, "1 DISCONNECTED", kOk, 0}},
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new process for each case, because used-up rule counts and connection numbers must
        // start afresh: the expected log lines name connection 1 or 2.
        Renderer renderer;
        std::vector<std::string> arguments = {"--port", "0"};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        ASSERT_TRUE(renderer.Start(arguments, c.environment));
        // Shared by the steps of a case. After the renderer has closed the connection, the next
        // exchange opens a new one, which the log counts as connection 2.
        CSocketACEed socket;
        socket.SetPort(renderer.Port());
        for (const Step& step : c.steps) {
            const SExchange result = Exchange(socket, c.command, c.receiveMs);
            EXPECT_EQ(result.ok, step.ok);
            EXPECT_EQ(result.answer, step.answer);
            EXPECT_EQ(result.stage, step.stage);
            EXPECT_EQ(result.kind, step.kind);
        }
        if (!c.logged.empty()) {
            EXPECT_TRUE(renderer.WaitLogged(c.logged)) << c.logged;
        }
    }
}

TEST(QzPeerRendererTest, StartRulesAndBadArguments)
{
    {
        // Refused: no listener, exit code 1.
        Renderer renderer;
        // Start fails here because the output ends without a "listening" line, not because the
        // program could not be launched.
        EXPECT_FALSE(renderer.Start({"--port", "0", "--fault", "refuse"}));
        const int status = renderer.Process().Wait();
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
        EXPECT_EQ(renderer.LogLines(), std::vector<std::string>{"refusing to start"});
    }
    {
        // A slow start: connections are refused until it listens.
        const std::uint16_t port = kez::test::FreeLoopbackPort();
        // Used directly because Renderer::Start would read past the "starting" line and return
        // only after the delay.
        PeerProcess process;
        ASSERT_TRUE(process.Start({KEZ_QZPEER_BINARY, "renderer", "--fault", "startdelay:1000"},
                                  {"QZPEER_RENDERER_PORT=" + std::to_string(port)}));
        std::string line;
        ASSERT_TRUE(process.ReadLine(line, kDeadline));
        EXPECT_EQ(line, "starting in 1000 ms");
        CSocketACEed early;
        early.SetPort(port);
        // Having read "starting in 1000 ms", the test knows the process is in its delay. This
        // exchange must run within that second to fail at the connect stage.
        EXPECT_EQ(Exchange(early, "1 MAIN VERSION").stage, CSocketACEed::kStageConnect);
        ASSERT_TRUE(process.ReadLine(line, kDeadline));
        EXPECT_EQ(line, "listening 127.0.0.1:" + std::to_string(port));
        // The same socket object works after its failed connect, so a client can simply try again.
        EXPECT_TRUE(Exchange(early, "1 MAIN VERSION").ok);
    }
    // In order: an unknown action, an unknown command, a delay without a number, one that is no
    // number, a count of zero, a start delay without a number, a port above 65535, an address
    // other than loopback and an unknown option.
    const std::vector<std::vector<std::string>> bad = {
        {"--fault", "SAVE=explode"}, {"--fault", "NOPE=error"},    {"--fault", "SAVE=delay"},
        {"--fault", "SAVE=delay:x"}, {"--fault", "SAVE=error:0"},  {"--fault", "startdelay:"},
        {"--port", "70000"},         {"--address", "192.168.1.1"}, {"--bogus"},
    };
    for (const auto& arguments : bad) {
        SCOPED_TRACE(arguments.back());
        Renderer renderer;
        EXPECT_FALSE(renderer.Start(arguments));
        const int status = renderer.Process().Wait();
        // Any exit code but 0 will do, yet it must be a regular exit: a crash on a bad argument
        // fails the check.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) != 0) << status;
    }
    {
        PeerProcess help;
        ASSERT_TRUE(help.Start({KEZ_QZPEER_BINARY, "renderer", "--help"}));
        std::string first;
        EXPECT_TRUE(help.ReadLine(first, kDeadline));
        // rfind with position 0 can match at the start only, so this tests a prefix and leaves the
        // rest of the usage line free.
        EXPECT_EQ(first.rfind("usage: qzpeer renderer", 0), 0u) << first;
        EXPECT_EQ(help.Wait(), 0);
    }
    {
        Renderer renderer;
        // No --port is given, so the port comes from the variable, whose text is not a number.
        EXPECT_FALSE(renderer.Start({}, {"QZPEER_RENDERER_PORT=port"}));
        EXPECT_NE(renderer.Process().Wait(), 0);
    }
}

TEST(QzPeerRendererTest, OverlongCommandDropsTheConnectionAndStopEndsAHang)
{
    Renderer renderer;
    ASSERT_TRUE(renderer.Start({"--port", "0", "--address", "127.0.0.1", "--fault", "SAVE=hang"}));
    CSocketACEed socket;
    socket.SetPort(renderer.Port());
    // 70 * 1024 bytes and the two of "1 " make 71682, above the limit of 65536. The renderer
    // answers nothing and closes, which the socket sees as a receive failure that is not a
    // time-out.
    const SExchange dropped = Exchange(socket, "1 " + std::string(70 * 1024, 'x'));
    EXPECT_EQ(dropped.stage, CSocketACEed::kStageReceive);
    EXPECT_EQ(dropped.kind, CSocketACEed::kFailureOther);
    EXPECT_TRUE(renderer.WaitLogged("connection 1 dropped: a command over 65536 bytes"));

    // A control byte is escaped in the log.
    EXPECT_EQ(Exchange(socket, "1 A\tB\nC").answer, "1 ERROR <unknown command>");
    // The socket has reconnected after the drop, hence connection 2. The line feed inside the text
    // doesn't split it: the command is received and logged as one.
    EXPECT_TRUE(renderer.WaitLogged("connection 2 received \"1 A\\tB\\nC\""));

    // SIGTERM ends the process while a connection hangs.
    ASSERT_TRUE(socket.Send("1 IMAGE SAVE {49DEE533-C6FB-4837-9841B0BF403E0C89}", kLong));
    // The command was sent without waiting for an answer, as none will come. The log line shows
    // that the connection is hanging by now, so the signal hits the state under test.
    ASSERT_TRUE(renderer.WaitLogged("connection 2 fault SAVE=hang"));
    ASSERT_TRUE(renderer.Process().Signal(SIGTERM));
    const int status = renderer.Process().Wait();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    const std::vector<std::string> lines = renderer.LogLines();
    ASSERT_GE(lines.size(), 3u);
    // Here the connection is closed by the stop itself, so its line comes after "stopping"; when
    // the client closes first, it comes before.
    EXPECT_EQ(std::vector<std::string>(lines.end() - 3, lines.end()),
              (std::vector<std::string>{"stopping", "connection 2 closed", "stopped"}));
}

// A server with an image, an object of a type without a pool, and a user that may only read
// them; the stand-in logs in to it.
class QzPeerRendererDatabaseTest : public ::testing::Test
{
protected:
    // The tests also spell this name out as "Render" in commands and expected answers, so a change
    // has to be made in both.
    static constexpr const char* kServer = "Render";
    // Objects of this type belong to the pool IMAGE; those of the type below have no pool and get
    // an empty location.
    static constexpr std::uint16_t kTypeImage = 49;
    static constexpr std::uint16_t kTypeWithoutPool = 60;
    // Create hands this out in a single read, so it has to fit the buffer offered there. The save
    // test compares the stored bytes with it afterwards.
    const std::string kContent = "image bytes";

    // The order matters: the server must exist before it is opened, and the administrator's login
    // comes before the user, folder and objects are added. A failed ASSERT in here keeps the test
    // body from running.
    void SetUp() override
    {
        std::string failure;
        ASSERT_TRUE(kez::test::TestServerRoot::CreateServer(kServer, failure)) << failure;
        ASSERT_TRUE(m_db.OpenServerAny(kServer, "LOCALHOST", kez::test::kPort));
        ASSERT_TRUE(m_db.Login("Administrator", kez::test::kAdminPassword));
        ASSERT_NE(CVDBUserTable(&m_db).Add("reader", "reader-pw", 0, 2, "reader", true, 0), 0);
        m_folder = m_db.AddFolder(CUUID(), "Assets");
        ASSERT_FALSE(m_folder.IsNull());
        m_image = Create("wood.png", kTypeImage);
        m_other = Create("thing.bin", kTypeWithoutPool);
        ASSERT_TRUE(m_renderer.Start({"--port", "0"}));
        m_socket.SetPort(m_renderer.Port());
    }

    CUUID Create(const std::string& name, std::uint16_t type)
    {
        kez::engine::NewFileWithContent file;
        file.folder = m_folder;
        file.name = name;
        file.type = type;
        file.rights = 0x133; // everyone else may read only
        // Held by shared pointers so that copies of the callback share one done flag, and the
        // bytes stay alive independently of this function's locals.
        auto bytes = std::make_shared<std::string>(kContent);
        auto done = std::make_shared<bool>(false);
        // Acts as a source that is read until it returns 0. For "image bytes" the first call
        // copies 11 bytes and returns 11; the second finds done set and returns 0.
        file.units.push_back({kez::engine::UnitHeader{}, [bytes, done](void* buffer, std::size_t size) -> long {
                                  if (*done)
                                      return 0;
                                  *done = true;
                                  const std::size_t count = std::min(size, bytes->size());
                                  std::memcpy(buffer, bytes->data(), count);
                                  return static_cast<long>(count);
                              }});
        // The name "painter" marks the object as not yet written by the renderer; the save test
        // tells by it whether a save took place.
        file.versionTag = kez::engine::VersionTagRecord{
            "painter", DBVERSION(1, 2, 0, 0, false), DBVERSION(), std::nullopt, DBVERSION(), std::nullopt};
        kez::engine::CreatedFile created;
        // EXPECT and not ASSERT, because ASSERT can be used only in functions that return void.
        // After a failure the test is marked as failed but runs on.
        EXPECT_TRUE(m_db.CreateFileWithContent(file, created)) << m_db.GetLastErrorStr();
        return created.uuid;
    }

    // Fails the test only if the exchange itself fails. An answer with ERROR is returned like any
    // other, for the caller to compare.
    std::string Ask(const std::string& command)
    {
        const SExchange result = Exchange(m_socket, command);
        EXPECT_TRUE(result.ok) << command;
        return result.answer;
    }

    // Reads through the fixture's own engine session, not through the renderer, so it shows what
    // is really stored. Empty if the object has no tag.
    std::optional<kez::engine::VersionTagRecord> Tag(const CUUID& uuid)
    {
        std::optional<kez::engine::VersionTagRecord> tag;
        CVDBConstants::DBERROR error;
        // Engine() sets m_session on its first use. Since C++17 the object expression is evaluated
        // before the arguments, so the session id is already filled in when it is passed.
        EXPECT_TRUE(Engine().GetVersionTag(m_session, uuid, tag, error)) << error.GetText();
        return tag;
    }
    std::vector<kez::engine::HistoryRecord> History(const CUUID& uuid)
    {
        std::vector<kez::engine::HistoryRecord> history;
        CVDBConstants::DBERROR error;
        EXPECT_TRUE(Engine().GetHistory(m_session, uuid, history, error)) << error.GetText();
        return history;
    }
    std::string Content(const CUUID& uuid)
    {
        std::string content;
        CVDBConstants::DBERROR error;
        EXPECT_TRUE(Engine().ReadContent(
            m_session, uuid,
            [&](const void* data, std::size_t size) {
                // The content may come in several pieces, which are joined in the order of the
                // calls.
                content.append(static_cast<const char*>(data), size);
                return true;
            },
            error))
            << error.GetText();
        return content;
    }
    kez::engine::IServerEngine& Engine()
    {
        // Fetched once, on first use; m_engine and m_session are set together, so m_session must
        // not be used before this has run.
        if (!m_engine)
            m_db.GetEngineSession(m_engine, m_session);
        return *m_engine;
    }

    // Declared first and therefore destroyed last, after the socket, the renderer and the database
    // handle that work with the server.
    kez::test::TestServerRoot m_root{"renderer-naming"};
    CKezDbI m_db;
    std::shared_ptr<kez::engine::IServerEngine> m_engine;
    kez::engine::SessionId m_session = 0;
    CUUID m_folder;
    CUUID m_image;
    CUUID m_other;
    Renderer m_renderer;
    CSocketACEed m_socket;
};

TEST_F(QzPeerRendererDatabaseTest, ConnectsWithThePasswordAsGivenOrScrambledAndRedactsIt)
{
    const std::string port = std::to_string(kez::test::kPort);
    // The same password in its second form. The renderer must take it both as plain text and
    // scrambled.
    const std::string scrambled = CVPWD(kez::test::kAdminPassword).Scrambled();
    struct Case
    {
        std::string login;
        std::string host;
        bool accepted;
        // The status after this attempt, which depends on the rows before it as well.
        std::string status;
    };
    // The order of the rows counts. The first fails with nobody logged in, so the state stays
    // DISCONNECTED; the last two fail after the administrator's login, which must survive. The
    // second row sends "localhost" and the status reports LOCALHOST.
    const std::vector<Case> cases = {
        {"reader:wrong", "LOCALHOST", false, "1 DISCONNECTED"},
        {"reader:reader-pw", "localhost", true, "1 CONNECTED reader Render LOCALHOST " + port},
        {"Administrator:" + scrambled, "LOCALHOST", true, "1 CONNECTED Administrator Render LOCALHOST " + port},
        // A failed login keeps the connection there was.
        {"nobody:x", "LOCALHOST", false, "1 CONNECTED Administrator Render LOCALHOST " + port},
        {"reader:reader-pw", "NOWHERE", false, "1 CONNECTED Administrator Render LOCALHOST " + port},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.login + "@" + c.host);
        const std::string answer = Ask("1 DATABASE CONNECT " + c.login + " " + kServer + " " + c.host + " " + port);
        EXPECT_EQ(answer == "1 OK", c.accepted) << answer;
        // Together with the line above, this requires a refused login to carry an error text and
        // an accepted one to be exactly "1 OK".
        EXPECT_EQ(answer.find("ERROR <") == std::string::npos, c.accepted) << answer;
        EXPECT_EQ(Ask("1 DATABASE STATUS"), c.status);
    }
    EXPECT_TRUE(m_renderer.WaitLogged("connection 1 received \"1 DATABASE CONNECT Administrator:*** Render LOCALHOST " +
                                      port + "\""));
    // No wait is needed: the reader's command was received before the administrator's, whose line
    // has just been found. The log keeps the host as it was sent, in small letters.
    EXPECT_TRUE(
        m_renderer.Logged("connection 1 received \"1 DATABASE CONNECT reader:*** Render localhost " + port + "\""));
    for (const std::string& line : m_renderer.LogLines()) {
        EXPECT_EQ(line.find("reader-pw"), std::string::npos) << line;
        // The scrambled form is accepted as a login too, so it has to stay out of the log just
        // like the plain password.
        EXPECT_EQ(line.find(scrambled), std::string::npos) << line;
        EXPECT_EQ(line.find(kez::test::kAdminPassword), std::string::npos) << line;
    }
}

TEST_F(QzPeerRendererDatabaseTest, LocationsNameThePoolOfTheObjectType)
{
    const std::string port = std::to_string(kez::test::kPort);
    // The reader's login is enough, as none of the commands below gets as far as writing an
    // object.
    ASSERT_EQ(Ask("1 DATABASE CONNECT reader:reader-pw Render LOCALHOST " + port), "1 OK");
    const std::string image = m_image.ToFullString();
    const std::string other = m_other.ToFullString();
    const std::string missing = "{49DEE533-C6FB-4837-9841B0BF403E0C89}";
    struct Case
    {
        std::string command;
        std::string answer;
    };
    // For the object without a pool the location is empty, so the answer is "1 " with its trailing
    // space, while a plain GET names the type 60 as the reason. Text that is no UUID is reported
    // as a missing object. SAVE checks that the object belongs to the pool named in the command,
    // in both directions.
    const std::vector<Case> cases = {
        {"1 " + image + "*LOCATION_PATH GET", "1 IMAGE*/Assets/wood.png"},
        {"1 " + image + " GET", "1 ERROR <invalid location IMAGE*/Assets/wood.png>"},
        {"1 " + other + "*LOCATION_PATH GET", "1 "},
        {"1 " + other + " GET", "1 ERROR <no pool for object type 60>"},
        {"1 " + missing + "*LOCATION_PATH GET", "1 ERROR <no object " + missing + ">"},
        {"1 nonsense GET", "1 ERROR <no object nonsense>"},
        {"1 IMAGE SAVE " + other, "1 ERROR <object " + other + " is not in pool IMAGE>"},
        {"1 SCENE SAVE " + image, "1 ERROR <object " + image + " is not in pool SCENE>"},
        {"1 IMAGE CLOSE " + image, "1 OK"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Ask(c.command), c.answer) << c.command;
}

TEST_F(QzPeerRendererDatabaseTest, SaveRewritesTheObjectWithTheRenderersVersionTag)
{
    const std::string port = std::to_string(kez::test::kPort);
    const std::string image = m_image.ToFullString();
    // Creating the image may itself have left entries, so the later checks count from here and not
    // from zero.
    const std::size_t historyBefore = History(m_image).size();

    // A user without the write right: refused, the object as it was.
    ASSERT_EQ(Ask("1 DATABASE CONNECT reader:reader-pw Render LOCALHOST " + port), "1 OK");
    const std::string refused = Ask("1 IMAGE SAVE " + image);
    // Only the beginning is compared; the reason after the colon is left open.
    EXPECT_EQ(refused.rfind("1 ERROR <cannot save " + image + ": ", 0), 0u) << refused;
    // Protects the dereference in the next line, which would be undefined on an empty optional.
    ASSERT_TRUE(Tag(m_image).has_value());
    EXPECT_EQ(Tag(m_image)->appName, "painter");
    EXPECT_EQ(History(m_image).size(), historyBefore);

    // A second login on the running renderer replaces the reader's, and the save that was refused
    // before must now succeed.
    ASSERT_EQ(Ask("1 DATABASE CONNECT Administrator:" + CVPWD(kez::test::kAdminPassword).Scrambled() +
                  " Render LOCALHOST " + port),
              "1 OK");
    EXPECT_EQ(Ask("1 " + image + "*LOCATION_PATH GET"), "1 IMAGE*/Assets/wood.png");
    EXPECT_EQ(Ask("1 IMAGE SAVE " + image), "1 OK");
    EXPECT_EQ(Ask("1 IMAGE CLOSE " + image), "1 OK");

    const auto tag = Tag(m_image);
    ASSERT_TRUE(tag.has_value());
    EXPECT_EQ(tag->appName, std::string(kez::renderer::kApplicationName));
    EXPECT_EQ(tag->appVersion, DBVERSION(kVersion));
    // The save writes the object's own bytes back: the tag changes, the content doesn't.
    EXPECT_EQ(Content(m_image), kContent);
    // The path still leads to the same UUID, so the object was rewritten in place and not replaced
    // by a new one.
    EXPECT_EQ(m_db.GetUuidFast("/Assets/wood.png", -1), m_image);
    const auto history = History(m_image);
    // Exactly one entry more for one save. Stopping here on a mismatch also keeps back() from
    // being called on an empty history.
    ASSERT_EQ(history.size(), historyBefore + 1);
    // The changes are a set of bits, so the data bit is tested by itself and others may be set
    // beside it.
    EXPECT_NE(history.back().changes & CVHistoryBaseTypes::eChangeData, 0u);
}

} // namespace
