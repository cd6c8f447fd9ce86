/*
 * Runs the qzserver binary as a child process and checks its exit code, its output and what it
 * leaves in a naming root of the case's own. Commands that end go through Run and RunFrom, which
 * give back exit code, standard output and standard error; a serve or an interrupted creation runs
 * as a PeerProcess that the case can signal or kill. The child finds the root through
 * KEZ_NAMING_ROOT, and this process uses the same variable when it opens a server through the
 * engine to verify a result. In the expectations exit code 2 stands for bad arguments and 1 for a
 * command that failed. Derived fixtures add a PostgreSQL database, a folder tree to import, or a
 * certificate pair.
 */
#include "base/platform/dbcommon/VOFChecksum.h"
#include "base/platform/engine/core/ServerConnector.h"
#include "base/platform/engine/core/ServerKey.h"
#include "base/platform/engine/core/ServerStore.h"
#include "base/platform/engine/store/PgStore.h"
#include "base/platform/engine/store/SqliteStore.h"
#include "base/platform/engine/store/StoreRegistry.h"
#include "base/platform/engineapi/EngineCallKind.h"
#include "base/platform/engineapi/EngineError.h"
#include "base/platform/engineapi/TavikTables.h"
#include "base/platform/kezrpc/Certificates.h"
#include "base/platform/kezrpc/RemoteServerEngine.h"
#include "support/PeerProcess.h"
#include "support/PgCluster.h"
#include "support/TestEnvironment.h"
#include "support/TestServerRoot.h"

#include "KezVersion.h"
#include "base/platform/kezdbi/VFileVersion.h"

#include <gtest/gtest.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <sqlite3.h>

#include <arpa/inet.h>
#include <array>
#include <charconv>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <poll.h>
#include <regex>
#include <set>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

// POSIX leaves this declaration to the program. It is passed to posix_spawn, which is how the
// child gets the KEZ_NAMING_ROOT that SetUp put in place.
extern char** environ;

using namespace kez::engine;
using DBERROR = CVDBConstants::DBERROR;

namespace {

using kez::test::kAdminPassword;
// Holds a space and an apostrophe, so a line that were split or unquoted on its way would no
// longer log in.
constexpr const char* kUserPassword = "jane's secret";

// The exit code stays -1 when the tool could not be started or was ended by a signal, so it cannot
// be mistaken for a code of the tool itself.
struct SRun
{
    int exitCode = -1;
    std::string out;
    std::string err;
};

// Reads bytes as they are, which keeps a CR LF visible to the cases. A file that does not exist
// gives an empty string, so a log can be polled before it has been created.
std::string ReadAll(const std::filesystem::path& file)
{
    std::ifstream stream(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
}

// Replaces what the file held. The stream closes on return, so a child started afterwards sees the
// whole text; the mode of an existing file is kept.
void WriteAll(const std::filesystem::path& file, const std::string& text)
{
    std::ofstream stream(file, std::ios::binary | std::ios::trunc);
    stream << text;
}

// An empty part is found in any text, so a table row with an empty message puts no demand on the
// output.
bool Contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

// Each case has a naming root of its own; the tool inherits it through the environment.
class QzServerTest : public ::testing::Test
{
protected:
    // The environment belongs to the whole test program, so the former value is kept for TearDown.
    // The root is a path and not yet a folder here: a case that needs the folder before the first
    // server exists has to create it.
    void SetUp() override
    {
        const char* previous = std::getenv("KEZ_NAMING_ROOT");
        m_previousRoot = previous ? previous : "";
        m_dir = kez::test::TestEnvironment::MakeTempDir("qzserver");
        m_root = m_dir / "naming";
        ::setenv("KEZ_NAMING_ROOT", m_root.c_str(), 1);
    }
    void TearDown() override { ::setenv("KEZ_NAMING_ROOT", m_previousRoot.c_str(), 1); }

    // Runs the tool with a fixed argument vector; input becomes its standard input.
    SRun Run(const std::vector<std::string>& arguments, const std::string& input = {})
    {
        // The input goes through a file, so an empty input is an immediate end of file and a tool
        // that asks for a password cannot hang on a terminal.
        const std::filesystem::path in = m_dir / "stdin";
        WriteAll(in, input);
        return RunFrom(in, arguments);
    }

    // Runs the tool with the file in as its standard input; a tool that has not ended after
    // the time-out is killed and counts as failed.
    SRun RunFrom(const std::filesystem::path& in, const std::vector<std::string>& arguments,
                 std::chrono::seconds timeout = std::chrono::seconds(60))
    {
        // Output goes to files instead of pipes. A pipe could fill up and block the tool while
        // this process waits for its end; a file cannot. Both files are emptied at each run.
        const std::filesystem::path out = m_dir / "stdout";
        const std::filesystem::path err = m_dir / "stderr";

        // Owns the strings that argv points into, so it has to live until the spawn. The pointers
        // are taken after the last word is in place, because a growing vector may move its
        // strings.
        std::vector<std::string> words{KEZ_QZSERVER_BINARY};
        words.insert(words.end(), arguments.begin(), arguments.end());
        std::vector<char*> argv;
        for (std::string& word : words)
            argv.push_back(word.data());
        // The null pointer marks the end of the argument vector for the child.
        argv.push_back(nullptr);

        // These steps are carried out in the child before the program starts: descriptors 0, 1 and
        // 2 are opened on the three files, and this process keeps its own.
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, in.c_str(), O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        pid_t pid = 0;
        // Gives an error number instead of setting errno, so anything but 0 is a failure. The
        // program is named by argv[0] as a path; posix_spawn does not search PATH.
        const int spawned = ::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        SRun run;
        if (spawned != 0) {
            ADD_FAILURE() << "cannot start " << argv[0];
            return run;
        }
        // The descriptor of a process becomes readable when the process ends, which lets poll wait
        // with a time-out where waitpid has none. Where it cannot be had, the waitpid below waits
        // without a limit.
        const int process = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
        if (process >= 0) {
            pollfd ended{process, POLLIN, 0};
            const int timeoutMs = static_cast<int>(std::chrono::milliseconds(timeout).count());
            // A result of 0 from poll means the time is up. The killed process is still collected
            // by waitpid below, and since it did not exit by itself the exit code stays -1.
            if (::poll(&ended, 1, timeoutMs) == 0) {
                ADD_FAILURE() << "the tool did not end within " << timeout.count() << " s";
                ::kill(pid, SIGKILL);
            }
            ::close(process);
        }
        int status = 0;
        if (::waitpid(pid, &status, 0) == pid && WIFEXITED(status))
            run.exitCode = WEXITSTATUS(status);
        // Read after waitpid, when the tool has ended and can add no more to either file.
        run.out = ReadAll(out);
        run.err = ReadAll(err);
        return run;
    }

    // Makes the server "Demo" on the default port 19396, the pair that CanLogIn and the engine
    // calls of the cases connect to.
    void CreateDemo()
    {
        const SRun run = Run({"create", "Demo"}, std::string(kAdminPassword) + "\n");
        ASSERT_EQ(run.exitCode, 0) << run.err;
    }

    // Looks for the server's folder under the default naming service. It says nothing about
    // whether the server opens, which is what the cases on broken servers need.
    bool ServerExists(const std::string& name) const { return std::filesystem::exists(m_root / "LOCALHOST" / name); }

    // Whether user logs in to Demo with password, checked through the engine itself.
    bool CanLogIn(const std::string& user, const std::string& password)
    {
        std::shared_ptr<IServerEngine> engine;
        DBERROR error;
        // Connects from this process, so the tool's own reading of passwords takes no part in the
        // answer. False also stands for a server that does not open, which is why the cases pair a
        // refused login with an accepted one.
        if (!ServerConnector::Connect("LOCALHOST", "Demo", 19396, engine, error))
            return false;
        SessionId session = 0;
        if (!engine->OpenSession({}, session, error))
            return false;
        UserRecord record;
        const bool loggedIn = engine->Login(session, user, password, record, error);
        // The session is closed after a refused login as well, so a check leaves none behind on
        // the server.
        engine->CloseSession(session, true);
        return loggedIn;
    }

    std::filesystem::path m_dir;
    std::filesystem::path m_root;
    std::string m_previousRoot;
};

// Builds a small server step by step through the command line and then checks it twice: as the
// tool lists it, and by logging in through the engine with the passwords that were sent.
TEST_F(QzServerTest, CreatesServerAddsUserAndGroupAndListsThem)
{
    CreateDemo();

    SRun run = Run({"group", "add", "Demo", "Artists"}, std::string(kAdminPassword) + "\n");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // Standard input carries two passwords here, the Administrator's on the first line and the new
    // user's on the second. The order matters, because each is taken from its own line.
    run = Run({"user", "add", "Demo", "jane", "--group", "Artists", "--full-name", "Jane Doe"},
              std::string(kAdminPassword) + "\n" + kUserPassword + "\n");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // The last line has no line end and still counts as a password. Without --group the user lands
    // in Users, as the listing below shows.
    run = Run({"user", "add", "Demo", "bob"}, std::string(kAdminPassword) + "\nbob pw");
    ASSERT_EQ(run.exitCode, 0) << run.err;

    run = Run({"ls", "Demo"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(Contains(run.out, "Administrators")) << run.out;
    EXPECT_TRUE(Contains(run.out, "jane  [Artists]  Jane Doe")) << run.out;
    EXPECT_TRUE(Contains(run.out, "bob  [Users]")) << run.out;

    run = Run({"servers"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // The heading is the naming service, with its servers indented below it.
    EXPECT_TRUE(Contains(run.out, "LOCALHOST\n  Demo  port 19396\n")) << run.out;

    // The passwords are the lines as given, without their line ends.
    EXPECT_TRUE(CanLogIn("jane", kUserPassword));
    EXPECT_TRUE(CanLogIn("bob", "bob pw"));
    // Would succeed if the tool had kept the line end as part of the stored password.
    EXPECT_FALSE(CanLogIn("jane", std::string(kUserPassword) + "\n"));
}

// Passwords from files follow the same rule as those from standard input: the first line without
// its line end, be that CR LF, LF or none.
TEST_F(QzServerTest, ReadsPasswordsFromFirstLineOfFiles)
{
    const std::filesystem::path adminFile = m_dir / "admin.pw";
    const std::filesystem::path userFile = m_dir / "user.pw";
    // Ends the password with CR LF and adds a second line, both of which have to stay out of it.
    WriteAll(adminFile, std::string(kAdminPassword) + "\r\nnot part of it\n");
    WriteAll(userFile, kUserPassword);

    // A port other than the default, so the later commands have to name it too. They do it once as
    // "--port=20000" and once as two words, which covers both spellings.
    SRun run = Run({"create", "Demo", "--port", "20000", "--password-file", adminFile.string()});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // Standard input is not read when both passwords come from files.
    run = Run({"user", "add", "Demo", "jane", "--port=20000", "--admin-password-file", adminFile.string(),
               "--password-file", userFile.string()},
              "wrong\nwrong\n");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    run = Run({"ls", "Demo", "--port", "20000"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(Contains(run.out, "jane  [Users]")) << run.out;
    EXPECT_TRUE(Contains(run.out, "port 20000")) << run.out;
}

// A table of argument lists that have to be refused with exit code 2, a telling message, nothing
// on standard output and no change on disk.
TEST_F(QzServerTest, BadArgumentsExitTwoWithMessage)
{
    // Only names: every case fails before a file is read or written.
    const std::string root = m_dir.string();
    const std::string cert = (m_dir / "serve.crt").string();
    const std::string key = (m_dir / "serve.key").string();
    const std::string newCert = (m_dir / "new.crt").string();
    const std::string newKey = (m_dir / "new.key").string();
    // The message is a part of the expected text, not the whole, so the wording around it may
    // change.
    struct SCase
    {
        std::vector<std::string> arguments;
        const char* message;
    };
    // Where a row has more than one fault, its message also fixes which is reported. A bare
    // "serve" names --root before --listen, and "serve --udp -1" complains of the value although
    // --root is absent. "--task-lease 5000" alone fails because the default expiry is then not
    // longer than the lease. The row with an escape character expects it printed as "\x1b", so a
    // bad argument cannot steer a terminal.
    const std::vector<SCase> cases = {
        {{}, "Usage:"},
        {{"frobnicate"}, "unknown command \"frobnicate\""},
        {{"user"}, "needs a subcommand"},
        {{"user", "remove", "Demo", "jane"}, "unknown subcommand \"remove\""},
        {{"create"}, "missing argument"},
        {{"create", "Demo", "Extra"}, "too many arguments"},
        {{"create", "Demo", "--port", "70000"}, "1 to 65535"},
        {{"create", "Demo", "--port", "0"}, "1 to 65535"},
        {{"create", "Demo", "--port", "-1"}, "1 to 65535"},
        {{"create", "Demo", "--port", "12ab"}, "1 to 65535"},
        {{"create", "Demo", "--port"}, "needs a value"},
        {{"create", "Demo", "--frobnicate"}, "unknown option \"--frobnicate\""},
        {{"create", "Demo", "-x"}, "unknown option \"-x\""},
        {{"create", "../Demo"}, "no valid server name"},
        {{"create", "Demo", "--naming", "../up"}, "no valid naming-service host"},
        {{"ls", "Demo", "--group", "Users"}, "unknown option \"--group\""},
        {{"user", "add", "Demo"}, "missing argument"},
        {{"user", "add", "Demo", "jane", "--group", "a", "--group", "b"}, "given twice"},
        {{"user", "add", "Demo", ""}, "user name is empty"},
        {{"servers", "Demo"}, "too many arguments"},
        {{"copy", "Demo"}, "missing argument"},
        {{"copy", "Demo", "Copy", "Extra"}, "too many arguments"},
        {{"copy", "Demo", "../Copy"}, "no valid server name"},
        {{"copy", "Demo", ""}, "no valid server name"},
        {{"copy", "Demo", "Copy", "--target-naming", "../up"}, "no valid naming-service host"},
        {{"copy", "Demo", "Copy", "--naming", "../up"}, "no valid naming-service host"},
        {{"copy", "Demo", "Copy", "--password-file", "pw"}, "unknown option \"--password-file\""},
        {{"synth", "Demo"}, "--files N or --journal N is needed"},
        {{"synth", "Demo", "--journal", "0"}, "--journal must be a number"},
        {{"synth", "Demo", "--journal", "100000001"}, "--journal must be a number"},
        {{"journal", "Demo", "--limit", "0"}, "--limit must be a number"},
        {{"journal", "Demo", "--limit", "x"}, "--limit must be a number"},
        {{"journal"}, "missing argument"},
        {{"synth", "Demo", "--files", "0"}, "--files must be a number"},
        {{"synth", "Demo", "--files", "x"}, "--files must be a number"},
        {{"synth", "Demo", "--files", "10", "--per-folder", "-1"}, "--per-folder must be a number"},
        {{"demo"}, "missing argument"},
        {{"demo", "../Demo"}, "no valid server name"},
        {{"serve"}, "--root is needed"},
        {{"serve", "--listen", "127.0.0.1:0", "--cert", cert, "--key", key}, "--root is needed"},
        {{"serve", "--root", root, "--cert", cert, "--key", key}, "--listen is needed"},
        {{"serve", "--root", root, "--listen", "127.0.0.1:0", "--key", key}, "--cert is needed"},
        {{"serve", "--root", root, "--listen", "127.0.0.1:0", "--cert", cert}, "--key is needed"},
        {{"serve", "--root", root, "--listen", "127.0.0.1:0", "--cert", cert, "--key", key, "--udp", "0"},
         "--udp takes a port from 1 to 65535"},
        {{"serve", "--root", root, "--listen", "127.0.0.1:0", "--cert", cert, "--key", key, "--udp", "65536"},
         "--udp takes a port from 1 to 65535"},
        {{"serve", "--udp", "-1"}, "--udp takes a port from 1 to 65535"},
        {{"serve", "--udp", "x19394"}, "--udp takes a port from 1 to 65535"},
        {{"serve", "--udp"}, "needs a value"},
        {{"serve", "--root", root, "--listen", "127.0.0.1:0", "--cert", cert, "--key", key, "--udp", "19394",
          "--udp-name", "bad name"},
         "--udp-name \"bad name\" is no host name"},
        {{"serve", "--udp", "19394", "--udp-name", ""}, "--udp-name \"\" is no host name"},
        {{"serve", "--udp", "19394", "--udp-name", "a_b"}, "is no host name"},
        {{"serve", "--udp", "19394", "--udp-name", "ns\x1b[2J"}, "--udp-name \"ns\\x1b[2J\" is no host name"},
        {{"serve", "--root", root, "--listen", "127.0.0.1:0", "--cert", cert, "--key", key, "--udp-name", "ns1"},
         "--udp-name needs --udp"},
        {{"serve", "--root", root, "--listen", "127.0.0.1", "--cert", cert, "--key", key}, "ADDR:PORT"},
        {{"serve", "--root", root, "--listen", "127.0.0.1:70000", "--cert", cert, "--key", key}, "ADDR:PORT"},
        {{"serve", "--root", root, "--listen", "127.0.0.1:-1", "--cert", cert, "--key", key}, "ADDR:PORT"},
        {{"serve", "--root", root, "--listen", ":19396", "--cert", cert, "--key", key}, "ADDR:PORT"},
        {{"serve", "--root", root, "--listen", "::1:19396", "--cert", cert, "--key", key}, "ADDR:PORT"},
        {{"serve", "--root", root, "--listen", "[::1]19396", "--cert", cert, "--key", key}, "ADDR:PORT"},
        {{"serve", "--root", root, "--listen", "a b:19396", "--cert", cert, "--key", key}, "ADDR:PORT"},
        {{"serve", "--root", root, "--listen", "unix:/tmp/x", "--cert", cert, "--key", key}, "ADDR:PORT"},
        {{"serve", "--root", root, "--listen", "127.0.0.1:0", "--cert", cert, "--key", key, "--unix", ""},
         "--unix needs the path"},
        {{"serve", "--root", root + "/missing", "--listen", "127.0.0.1:0", "--cert", cert, "--key", key},
         "is no folder"},
        {{"serve", "--root", "/dev/null", "--listen", "127.0.0.1:0", "--cert", cert, "--key", key}, "is no folder"},
        {{"serve", "--task-lease", "0"}, "--task-lease takes milliseconds from 1 to 3600000, not \"0\""},
        {{"serve", "--task-lease", "1s"}, "--task-lease takes milliseconds"},
        {{"serve", "--task-lease-expiry", "3600001"}, "--task-lease-expiry takes milliseconds"},
        {{"serve", "--task-lease", "5000"}, "--task-lease-expiry must be longer than the lease period (5000 ms)"},
        {{"serve", "--task-lease", "100", "--task-lease-expiry", "100"}, "must be longer than the lease period"},
        {{"serve", "--root", root, "--root", root}, "given twice"},
        {{"serve", "Demo"}, "too many arguments"},
        {{"serve", "--port", "19396"}, "unknown option \"--port\""},
        {{"serve", "--print-fingerprint"}, "--print-fingerprint needs --cert FILE"},
        {{"serve", "--print-fingerprint", "--cert", ""}, "--print-fingerprint needs --cert FILE"},
        {{"serve", "--print-fingerprint", "--root", root, "--key", key}, "--print-fingerprint needs --cert FILE"},
        {{"serve", "--print-fingerprint=yes", "--cert", cert}, "takes no value"},
        {{"cert"}, "--out-cert FILE is needed"},
        {{"cert", "--out-cert", newCert}, "--out-key FILE is needed"},
        {{"cert", "--out-key", newKey}, "--out-cert FILE is needed"},
        {{"cert", "--out-cert", "", "--out-key", newKey}, "--out-cert FILE is needed"},
        {{"cert", "--out-cert", newCert, "--out-key", newKey, "--days", "0"}, "--days must be a number"},
        {{"cert", "--out-cert", newCert, "--out-key", newKey, "--days", "36526"}, "--days must be a number"},
        {{"cert", "--out-cert", newCert, "--out-key", newKey, "--days", "1y"}, "--days must be a number"},
        {{"cert", "--out-cert", newCert, "--out-key", newKey, "--name", "bad name"}, "neither a DNS name"},
        {{"cert", "--out-cert", newCert, "--out-key", newKey, "--name", "localhost", "--name", ""},
         "neither a DNS name"},
        {{"cert", "--out-cert", newCert, "--out-key", newKey, "--name", "a,IP:10.0.0.1"}, "neither a DNS name"},
        {{"cert", "--out-cert", newCert, "--out-key", newKey, "--days", "1", "--days", "2"}, "given twice"},
        {{"cert", "--out-cert", newCert, "--out-key", newKey, "extra"}, "too many arguments"},
    };
    for (const SCase& c : cases) {
        // The words are put in brackets so that empty ones show: "user add Demo" with an empty
        // name gives "[user][add][Demo][]".
        std::string label;
        for (const std::string& word : c.arguments)
            label += "[" + word + "]";
        SCOPED_TRACE(label);
        // Valid passwords stand ready on standard input, so a refusal cannot be due to a password
        // that was not given.
        const SRun run = Run(c.arguments, std::string(kAdminPassword) + "\n" + kUserPassword + "\n");
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_TRUE(Contains(run.err, c.message)) << run.err;
        EXPECT_FALSE(ServerExists("Demo"));
        EXPECT_TRUE(run.out.empty()) << run.out;
    }
    // Checked once after all rows: none of the refused cert commands may have written a file, not
    // even the rows where just --days or --name was bad.
    EXPECT_FALSE(std::filesystem::exists(newCert));
    EXPECT_FALSE(std::filesystem::exists(newKey));
}

// serve reads its configuration before it serves: a file others could change, or one with a
// bad line, ends it with the tool's failure.
TEST_F(QzServerTest, ServeRefusesAnUnsafeOrBadConfiguration)
{
    const std::filesystem::path config = m_dir / "serve.conf";
    struct SCase
    {
        std::string text;
        mode_t mode;
        std::string message;
    };
    const std::vector<SCase> cases{
        {"limit.sessions = 8\n", 0644, "has mode 0644; it must be 0600"},
        {"limit.sessions = 8\n", 0660, "has mode 0660; it must be 0600"},
        {"limit.sessions = 8\nlimit.session = 9\n", 0600, "line 2: unknown key \"limit.session\""},
        {"login.lockout = forever\n", 0600, "line 1: login.lockout takes a number from 1 to 86400"},
        {"failover.peers = serve2.example.net:19396, serve3.example.net\n", 0600,
         "line 1: failover.peers takes HOST:PORT[, HOST:PORT ...] with HOST a host name, an IPv4 address or a "
         "bracketed IPv6 address and PORT from 1 to 65535; peer 2 is none"},
        {"failover.peers = serve2.example.net:19396\nfailover.timeout = 0\n", 0600,
         "line 2: failover.timeout takes seconds from 1 to 3600"},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.message);
        WriteAll(config, c.text);
        // Set explicitly because the mode of a new file depends on the umask, and because WriteAll
        // keeps the mode that the row before left on the file.
        ASSERT_EQ(::chmod(config.c_str(), c.mode), 0);
        // The certificate and key named here do not exist. The message is about the configuration
        // all the same, which shows that it is read before them.
        const SRun run = Run({"serve", "--root", m_dir.string(), "--listen", "127.0.0.1:0", "--cert",
                              (m_dir / "missing.crt").string(), "--key", (m_dir / "missing.key").string(), "--config",
                              config.string()});
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_TRUE(Contains(run.err, "qzserver: serve: the configuration \"" + config.string() + "\"")) << run.err;
        EXPECT_TRUE(Contains(run.err, c.message)) << run.err;
        EXPECT_TRUE(run.out.empty()) << run.out;
    }
}

// A password on the command line would be visible in the process list, so these options are
// refused outright. The case also checks that the refusal does not repeat the secret and that
// nothing was made.
TEST_F(QzServerTest, RefusesPasswordsGivenAsArguments)
{
    CreateDemo();
    const std::string secret = "visible-secret";
    // Both spellings are tried, the value as a word of its own and behind an equals sign, since a
    // message that quotes the whole option would reveal the second.
    const std::vector<std::vector<std::string>> cases = {
        {"create", "Other", "--password", secret},
        {"create", "Other", "--password=" + secret},
        {"user", "add", "Demo", "jane", "--password", secret},
        {"user", "add", "Demo", "jane", "--admin-password=" + secret},
        {"group", "add", "Demo", "Artists", "--admin-password", secret},
    };
    for (const auto& arguments : cases) {
        SCOPED_TRACE(arguments.back());
        const SRun run = Run(arguments, std::string(kAdminPassword) + "\n" + kUserPassword + "\n");
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_TRUE(Contains(run.err, "never taken from the command line")) << run.err;
        EXPECT_FALSE(Contains(run.err + run.out, secret));
    }
    EXPECT_FALSE(ServerExists("Other"));
    // The Administrator's password was on standard input, so a tool that ignored the option
    // instead of refusing it would have added the user and the group.
    const SRun list = Run({"ls", "Demo"});
    EXPECT_FALSE(Contains(list.out, "jane")) << list.out;
    EXPECT_FALSE(Contains(list.out, "Artists")) << list.out;
}

// Well-formed commands that cannot be carried out end with exit code 1, unlike the argument errors
// with 2, and leave no server or user behind.
TEST_F(QzServerTest, FailuresExitOneWithMessage)
{
    CreateDemo();
    const std::string admin = std::string(kAdminPassword) + "\n";
    struct SCase
    {
        std::vector<std::string> arguments;
        std::string input;
        const char* message;
    };
    // An input that ends at once and an input of an empty line have messages of their own: there
    // no password was given, here it is empty. In the rows with two passwords the first is the
    // Administrator's, so "wrong" on the first line is refused at the login, while the
    // Administrator's alone leaves the new user's unanswered.
    const std::vector<SCase> cases = {
        {{"create", "Demo"}, admin, "cannot create server \"Demo\""},
        {{"create", "Other"}, "", "no password on standard input"},
        {{"create", "Other"}, "\n", "is empty"},
        {{"create", "Other"}, std::string(2000, 'x') + "\n", "longer than 1024 bytes"},
        {{"create", "Other", "--password-file", "/nonexistent/pw"}, admin, "cannot read the password file"},
        {{"user", "add", "Demo", "jane"}, "wrong\n" + std::string(kUserPassword) + "\n", "password is wrong"},
        {{"user", "add", "Demo", "jane"}, admin, "no password on standard input"},
        {{"user", "add", "Demo", "jane", "--group", "Nobody"}, admin + "pw\n", "no group \"Nobody\""},
        {{"user", "add", "Demo", "jane", "--group", "99"}, admin + "pw\n", "no group \"99\""},
        {{"user", "add", "Demo", "Administrator"}, admin + "pw\n", "cannot add user"},
        {{"user", "add", "Missing", "jane"}, admin + "pw\n", "no server \"Missing\""},
        {{"group", "add", "Demo", "Users"}, admin, "cannot add group"},
        {{"ls", "Missing"}, "", "no server \"Missing\""},
        {{"ls", "Demo", "--port", "19397"}, "", "no server \"Demo\" on port 19397"},
        {{"ls", "Demo", "--naming", "elsewhere"}, "", "no naming service \"elsewhere\""},
        {{"import", "Missing", "/tmp"}, admin, "no server \"Missing\""},
        {{"synth", "Missing", "--files", "10"}, admin, "no server \"Missing\""},
        {{"demo", "Demo"}, admin + "pw\n", "cannot create server \"Demo\""},
        {{"demo", "Other"}, admin, "no password on standard input"},
        {{"copy", "Demo", "Demo"}, "", "there is a server 'Demo' already"},
        {{"copy", "Missing", "Other"}, "", "cannot copy server \"Missing\" to \"Other\""},
        {{"copy", "Demo", "Other", "--port", "19397"}, "", "no server 'Demo' at port 19397"},
        {{"copy", "Demo", "Other", "--naming", "elsewhere"}, "", "no naming service"},
    };
    for (const SCase& c : cases) {
        std::string label;
        for (const std::string& word : c.arguments)
            label += "[" + word + "]";
        SCOPED_TRACE(label);
        const SRun run = Run(c.arguments, c.input);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_TRUE(Contains(run.err, c.message)) << run.err;
    }
    // Several rows tried to create "Other", with a bad password, as a demo or as a copy; none may
    // leave a folder of that name.
    EXPECT_FALSE(ServerExists("Other"));
    const SRun list = Run({"ls", "Demo"});
    EXPECT_FALSE(Contains(list.out, "jane")) << list.out;
}

// The tool makes up the passwords itself and writes them to a file for its user. The case checks
// that each one logs in, that no two are equal and that none shows up in the output.
TEST_F(QzServerTest, DemoWithNewPasswordFileMakesEachPasswordAndKeepsThemPrivate)
{
    const std::filesystem::path file = m_dir / "demo-passwords";
    const SRun run = Run({"demo", "Demo", "--new-password-file", file.string()});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(Contains(run.out, file.string())) << run.out;
    struct stat st
    {
    };
    // lstat does not follow a symbolic link, so a link in the file's place would show its own mode
    // instead of that of its target.
    ASSERT_EQ(::lstat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    std::ifstream in(file);
    std::map<std::string, std::string> passwords;
    for (std::string text; std::getline(in, text);) {
        // A line has the form "user: password" and is split at the first colon and space. For
        // "anna" the colon is at 4 and the password starts at 6, so a later colon stays part of
        // the password.
        const std::size_t colon = text.find(": ");
        ASSERT_NE(colon, std::string::npos) << text;
        passwords[text.substr(0, colon)] = text.substr(colon + 2);
    }
    ASSERT_EQ(passwords.size(), 7u);
    std::set<std::string> distinct;
    for (const auto& [user, password] : passwords) {
        SCOPED_TRACE(user);
        EXPECT_GE(password.size(), 16u);
        EXPECT_TRUE(CanLogIn(user, password));
        EXPECT_FALSE(Contains(run.out + run.err, password));
        distinct.insert(password);
    }
    // The set drops duplicates, so it is as large as the map only when no two users share a
    // password.
    EXPECT_EQ(distinct.size(), passwords.size());

    // An existing file is never overwritten, and nothing is made then.
    const std::string before = ReadAll(file);
    // The server name is new, so the existing file is the one thing that can stop this run. The
    // file is compared afterwards because a refusal that had already emptied it would be no help.
    const SRun again = Run({"demo", "Other", "--new-password-file", file.string()});
    EXPECT_EQ(again.exitCode, 1);
    EXPECT_TRUE(Contains(again.err, "never overwritten")) << again.err;
    EXPECT_EQ(ReadAll(file), before);
    EXPECT_FALSE(ServerExists("Other"));
}

// Covers what could go wrong around the password file: a link in its place, a demo that fails
// after the file was chosen, and an option that contradicts it.
TEST_F(QzServerTest, DemoWithNewPasswordFileRefusesLinksAndLeavesNoFileBehind)
{
    const std::filesystem::path target = m_dir / "target";
    // The link points to a file that does not exist. Opening it in the ordinary way for creation
    // would make the target, which is what is looked for below.
    std::filesystem::create_symlink(target, m_dir / "link");
    SRun run = Run({"demo", "Demo", "--new-password-file", (m_dir / "link").string()});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_FALSE(std::filesystem::exists(target));
    EXPECT_FALSE(ServerExists("Demo"));

    // With "Demo" in place the demo has to fail, and a file of passwords that belong to no server
    // must not stay behind.
    CreateDemo();
    const std::filesystem::path file = m_dir / "unused";
    run = Run({"demo", "Demo", "--new-password-file", file.string()});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(Contains(run.err, "cannot create server")) << run.err;
    EXPECT_FALSE(std::filesystem::exists(file));

    // Made-up and given passwords exclude each other, which is an argument error and therefore
    // exit code 2.
    run = Run({"demo", "Other", "--new-password-file", file.string(), "--password-file", file.string()});
    EXPECT_EQ(run.exitCode, 2);
}

// Runs the check on a new server, with a wrong password, and on one whose database was damaged
// directly.
TEST_F(QzServerTest, CheckReportsASoundServerAndEachFault)
{
    CreateDemo();
    SRun run = Run({"check", "Demo"}, std::string(kAdminPassword) + "\n");
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "Server \"Demo\" is sound.\n");
    run = Run({"check", "Demo"}, "wrong\n");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(Contains(run.err, "password is wrong")) << run.err;

    // A folder link to nothing, written behind the engine's back.
    sqlite3* db = nullptr;
    // The database is changed with SQLite itself, because the engine would have no reason to write
    // a link to an object that does not exist.
    const std::string file = (m_root / "LOCALHOST" / "Demo" / "server.kzqdb").string();
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    // The folder of the new link is the real "data" folder, taken from engine_objects, and its
    // object is a UUID that no object has. Only one end is broken, so exactly one fault is
    // expected.
    ASSERT_EQ(sqlite3_exec(db,
                           "INSERT INTO engine_links (folder, object, name, name_key, position, container) SELECT "
                           "uuid, x'00000000000000000000000000000002', 'ghost', 'ghost', 0, 0 FROM engine_objects "
                           "WHERE name = 'data'",
                           nullptr, nullptr, nullptr),
              SQLITE_OK)
        << sqlite3_errmsg(db);
    // Closed before the tool runs, so this connection holds no lock on the database that the check
    // opens.
    sqlite3_close(db);
    run = Run({"check", "Demo"}, std::string(kAdminPassword) + "\n");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(Contains(run.out, "folder link to a missing object: ")) << run.out;
    EXPECT_TRUE(Contains(run.err, "1 faults found in \"Demo\"")) << run.err;
}

// A synthetic tree holds empty files, which are sound; a file that declares a size or a
// checksum without content is a fault, named by its path.
TEST_F(QzServerTest, CheckNamesEachFileWithoutContentByItsPath)
{
    CreateDemo();
    const std::string admin = std::string(kAdminPassword) + "\n";
    // 25 files at 10 a folder make folders of 10, 10 and 5. They have no content and declare none,
    // so the check that follows has to call the server sound.
    SRun run = Run({"synth", "Demo", "--files", "25", "--per-folder", "10"}, admin);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    run = Run({"check", "Demo"}, admin);
    EXPECT_EQ(run.exitCode, 0) << run.out << run.err;

    std::vector<CUUID> files;
    {
        std::shared_ptr<IServerEngine> engine;
        DBERROR error;
        ASSERT_TRUE(ServerConnector::Connect("LOCALHOST", "Demo", 19396, engine, error)) << error.GetText();
        SessionId session = 0;
        UserRecord user;
        ASSERT_TRUE(engine->OpenSession({}, session, error) &&
                    engine->Login(session, "Administrator", kAdminPassword, user, error))
            << error.GetText();
        CUUID data;
        bool found = false;
        // A null parent with the name "data" looks for the folder at the top level. The call can
        // succeed without finding it, hence the second condition.
        ASSERT_TRUE(engine->FindChild(session, CUUID(), "data", -1, data, found, error) && found) << error.GetText();
        NewFileRecord sized;
        sized.name = "sized.png";
        sized.type = 49;
        // Declares five bytes for which no content is ever stored; the other file declares a
        // checksum in the same way. Either one alone is enough for the fault.
        sized.size = 5;
        NewFileRecord summed;
        summed.name = "summed.png";
        summed.type = 49;
        summed.checksum = CCRC64(7, 8);
        // The new UUIDs come back in the order of the records, which is how files[0] is the sized
        // file and files[1] the summed one in the expected lines.
        ASSERT_TRUE(engine->AddFiles(session, data, {sized, summed}, files, error)) << error.GetText();
        engine->CloseSession(session, true);
    }
    ASSERT_EQ(files.size(), 2u);
    run = Run({"check", "Demo"}, admin);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(Contains(run.out, "file without content: /data/sized.png " + files[0].ToString() + "\n")) << run.out;
    EXPECT_TRUE(Contains(run.out, "file without content: /data/summed.png " + files[1].ToString() + "\n")) << run.out;
    EXPECT_TRUE(Contains(run.err, "2 faults found in \"Demo\"")) << run.err;
}

// The copy passes the check, lists the same groups and users, and they log in with the same
// passwords; the source is open in this process meanwhile.
TEST_F(QzServerTest, CopyMakesASoundServerWithTheSameUsers)
{
    CreateDemo();
    const std::string admin = std::string(kAdminPassword) + "\n";
    SRun run = Run({"group", "add", "Demo", "Artists"}, admin);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    run = Run({"user", "add", "Demo", "jane", "--group", "Artists"}, admin + kUserPassword + "\n");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    ASSERT_TRUE(CanLogIn("jane", kUserPassword));
    std::shared_ptr<IServerEngine> open;
    DBERROR error;
    // This engine stays open through the copying, so the copy has to work while another process
    // holds the source.
    ASSERT_TRUE(ServerConnector::Connect("LOCALHOST", "Demo", 19396, open, error)) << error.GetText();

    run = Run({"copy", "Demo", "Copy"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "Copied server \"Demo\" to \"Copy\" on LOCALHOST, port 19396.\n");
    run = Run({"check", "Copy"}, admin);
    EXPECT_EQ(run.exitCode, 0) << run.err << run.out;
    EXPECT_EQ(run.out, "Server \"Copy\" is sound.\n");
    const SRun source = Run({"ls", "Demo"});
    const SRun copy = Run({"ls", "Copy"});
    ASSERT_EQ(copy.exitCode, 0) << copy.err;
    EXPECT_TRUE(Contains(copy.out, "jane")) << copy.out;
    // The first line of a listing names its server and differs, so both are compared from the
    // first line end onwards.
    EXPECT_EQ(copy.out.substr(copy.out.find('\n')), source.out.substr(source.out.find('\n')));

    std::shared_ptr<IServerEngine> engine;
    ASSERT_TRUE(ServerConnector::Connect("LOCALHOST", "Copy", 19396, engine, error)) << error.GetText();
    // The logins go to the copy and use the source's passwords, which shows that the copy took the
    // stored credentials over and not just the names.
    for (const auto& [user, password] :
         {std::pair{"jane", kUserPassword}, std::pair{"Administrator", kAdminPassword}}) {
        SCOPED_TRACE(user);
        SessionId session = 0;
        ASSERT_TRUE(engine->OpenSession({}, session, error));
        UserRecord record;
        EXPECT_TRUE(engine->Login(session, user, password, record, error)) << error.GetText();
        engine->CloseSession(session, true);
    }

    // Into another naming service, under the source's name.
    run = Run({"copy", "Demo", "Demo", "--target-naming", "studio"});
    // A server name has to be free within its naming service, so the copy can keep the name "Demo"
    // when it goes to another one.
    EXPECT_EQ(run.exitCode, 0) << run.err;
    run = Run({"servers"});
    EXPECT_TRUE(Contains(run.out, "STUDIO")) << run.out;
    run = Run({"check", "Demo", "--naming", "studio"}, admin);
    EXPECT_EQ(run.exitCode, 0) << run.err << run.out;
}

// Of a demo server the copy holds every table's rows under the same row UUIDs (add-on
// templates and add-ons, tasks, VR studio setups, the journal, ...) and the same files by the
// server checksums.
TEST_F(QzServerTest, CopyOfADemoHoldsItsTablesRowsAndFiles)
{
    const std::string admin = std::string(kAdminPassword) + "\n";
    SRun run = Run({"demo", "Demo"}, admin + kUserPassword + "\n");
    ASSERT_EQ(run.exitCode, 0) << run.err;

    // Logs in to a server and gives the sorted row UUIDs of each table, together with the server
    // checksums under the key "checksums". It is run on the source and on the copy, whose results
    // are then compared key by key.
    const auto holdings = [](const std::string& server) {
        std::map<std::string, std::vector<std::string>> rows;
        std::shared_ptr<IServerEngine> engine;
        DBERROR error;
        EXPECT_TRUE(ServerConnector::Connect("LOCALHOST", server, 19396, engine, error)) << error.GetText();
        if (!engine)
            return rows;
        SessionId session = 0;
        UserRecord user;
        EXPECT_TRUE(engine->OpenSession({}, session, error));
        EXPECT_TRUE(engine->Login(session, "Administrator", kAdminPassword, user, error)) << error.GetText();
        for (const char* table : {"sys_AddOn_Template", "sys_AddOn", "sys_Scheduler_Task", "kez_VRStudio_Setup",
                                  "sys_Journal", "sys_Application", "kez_UserSettings"}) {
            RqlResult result;
            EXPECT_TRUE(engine->ExecuteRql(session, std::string("SELECT * FROM [") + table + "]", result, error))
                << table << ": " << error.GetText();
            auto& list = rows[table];
            for (std::size_t i = 0; i < result.rows.size(); ++i)
                list.push_back(result.FieldRowUuid(i, 0).ToString_8_4_4_16());
            // Sorted because std::includes below takes sorted ranges; the queries ask for no order
            // of their own.
            std::sort(list.begin(), list.end());
        }
        for (const int request : {0, 16, 32, 48, 64}) {
            CCRC64 checksum;
            EXPECT_TRUE(engine->GetServerChecksum(session, request, checksum, error)) << error.GetText();
            rows["checksums"].push_back(std::to_string(checksum.ToUInt64()));
        }
        engine->CloseSession(session, true);
        return rows;
    };
    // Read first, then copied: the journal of the copy holds besides the source's entries read
    // here the end of that reading session and the login of the session that reads the copy.
    const auto source = holdings("Demo");
    run = Run({"copy", "Demo", "Copy"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // The comparison below would also pass for a table that is empty on both sides, so the tables
    // that the demo has to fill are checked first.
    EXPECT_FALSE(source.at("sys_AddOn_Template").empty());
    EXPECT_FALSE(source.at("sys_AddOn").empty());
    EXPECT_FALSE(source.at("sys_Scheduler_Task").empty());
    EXPECT_FALSE(source.at("kez_VRStudio_Setup").empty());
    const auto copy = holdings("Copy");
    for (const auto& [table, rows] : source) {
        SCOPED_TRACE(table);
        const auto found = copy.find(table);
        ASSERT_NE(found, copy.end());
        const std::size_t sessionEntries = table == "sys_Journal" ? 2 : 0;
        EXPECT_EQ(found->second.size(), rows.size() + sessionEntries);
        // Asks that the source's rows are among those of the copy, since the journal of the copy
        // has grown by the two entries allowed above.
        EXPECT_TRUE(std::includes(found->second.begin(), found->second.end(), rows.begin(), rows.end()));
    }
    run = Run({"check", "Copy"}, admin);
    EXPECT_EQ(run.exitCode, 0) << run.err << run.out;
}

// The server's key seals a copy of each password next to what a login checks. With another key in
// its place the logins go on working, so the check is what has to notice.
TEST_F(QzServerTest, CheckFindsSealedPasswordsThatAReplacedKeyCannotOpen)
{
    CreateDemo();
    const std::string admin = std::string(kAdminPassword) + "\n";
    SRun run = Run({"user", "add", "Demo", "jane"}, admin + kUserPassword + "\n");
    ASSERT_EQ(run.exitCode, 0) << run.err;

    // Another key in place of the server's: logins still work, the sealed copies do not open.
    const std::filesystem::path keyFile = m_root / "LOCALHOST" / "Demo" / "server.key";
    // Removed first, so that CreateFile writes a new file instead of meeting the old one.
    ASSERT_TRUE(std::filesystem::remove(keyFile));
    ServerKey other;
    std::string failure;
    ASSERT_TRUE(other.CreateFile(keyFile, failure)) << failure;
    EXPECT_TRUE(CanLogIn("jane", kUserPassword));

    run = Run({"check", "Demo"}, admin);
    EXPECT_EQ(run.exitCode, 1) << run.out;
    // User 1 is the Administrator and user 2 is jane, the first one added. Each has a sealed copy
    // made under the old key, which accounts for the two faults.
    EXPECT_TRUE(Contains(run.out, "sealed password copy that does not open under the server's key: user 1\n"))
        << run.out;
    EXPECT_TRUE(Contains(run.out, "sealed password copy that does not open under the server's key: user 2\n"))
        << run.out;
    EXPECT_TRUE(Contains(run.err, "2 faults found in \"Demo\"")) << run.err;
}

// The check's Tavik phase: a kind whose row UUID its key does not give and two elements of one
// key, written behind the engine's back.
class TavikEngineServerCheckTest : public QzServerTest
{
};

// A row of these tables has to have the UUID that its key gives, and a key belongs to one row. The
// case writes a good row first, checks it, and then adds rows that break both rules.
TEST_F(TavikEngineServerCheckTest, CheckListsTavikRowsOutOfKey)
{
    CreateDemo();
    const std::string admin = std::string(kAdminPassword) + "\n";
    sqlite3* db = nullptr;
    const std::string file = (m_root / "LOCALHOST" / "Demo" / "server.kzqdb").string();
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    // Binds the row UUID as the one parameter of the statement and runs it. SQLITE_TRANSIENT makes
    // SQLite copy the bytes, and the statement is finalized here so that the database can be
    // closed later.
    const auto insert = [db](const std::string& statement, const CUUID& row) {
        sqlite3_stmt* s = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(db, statement.c_str(), -1, &s, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
        const kez::engine::StoreValue::UuidBytes bytes = kez::engine::StoreValue::ToBytes(row);
        sqlite3_bind_blob(s, 1, bytes.data(), static_cast<int>(bytes.size()), SQLITE_TRANSIENT);
        EXPECT_EQ(sqlite3_step(s), SQLITE_DONE) << sqlite3_errmsg(db);
        sqlite3_finalize(s);
    };
    const std::string element = "INSERT INTO tvk_DataElement (rowuuid, ElementID, KindID, Name, IsLibrary, Created, "
                                "Modified) VALUES (?1, 7, 1, 'e', 0, 0, 0)";
    // The same element with the UUID that key 7 gives is no fault, which shows that the faults
    // found later come from the two inserts that follow.
    insert(element, kez::tavik::RowUuidOfElement(7));
    EXPECT_EQ(Run({"check", "Demo"}, admin).exitCode, 0);
    const CUUID stray("{6B29FC40-CA47-1067-B31D-00DD010662DB}");
    insert("INSERT INTO tvk_ElementKind (rowuuid, KindID, Name) VALUES (?1, 1, 'k')", stray);
    // The same statement again, so key 7 is now held by two rows, and the UUID is one made for a
    // kind instead of the one that key 7 gives.
    insert(element, kez::tavik::RowUuidOfKind(99));
    sqlite3_close(db);
    const SRun run = Run({"check", "Demo"}, admin);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(
        Contains(run.out, "Tavik row whose UUID its key does not give (tvk_ElementKind): " + stray.ToString() + "\n"))
        << run.out;
    EXPECT_TRUE(Contains(run.out, "Tavik row of a key another row holds too (tvk_DataElement): " +
                                      kez::tavik::RowUuidOfElement(7).ToString() + "\n"))
        << run.out;
    // More than the two inserts that caused them: the second element breaks both rules at once,
    // with a UUID that is not its key's and a key that is taken.
    EXPECT_TRUE(Contains(run.err, "4 faults found in \"Demo\"")) << run.err;
}

// SQLite takes a file of zero bytes for a new, empty database and would fill it on the first
// write. The commands have to refuse it instead and leave it at zero bytes.
TEST_F(QzServerTest, AnEmptyDatabaseFileIsRefusedAndLeftAsItIs)
{
    CreateDemo();
    const std::filesystem::path folder = m_root / "LOCALHOST" / "Demo";
    // The side files go first, since a write-ahead log beside the emptied file could still hold
    // pages of the old database.
    for (const char* journal : {"server.kzqdb-wal", "server.kzqdb-shm"})
        std::filesystem::remove(folder / journal);
    std::filesystem::resize_file(folder / "server.kzqdb", 0);

    for (const std::vector<std::string>& arguments :
         std::vector<std::vector<std::string>>{{"servers"}, {"ls", "Demo"}, {"check", "Demo"}}) {
        SCOPED_TRACE(arguments.front());
        const SRun run = Run(arguments, std::string(kAdminPassword) + "\n");
        // The listing leaves the server out and succeeds, because one broken folder must not hide
        // the others; a command that names the server fails.
        if (arguments.front() == "servers") {
            EXPECT_EQ(run.exitCode, 0) << run.err;
            EXPECT_EQ(run.out, "LOCALHOST\n  (no servers)\n");
        } else {
            EXPECT_EQ(run.exitCode, 1) << run.out;
            EXPECT_TRUE(Contains(run.err, "empty")) << run.err;
        }
        // Checked after each command, so the one that first wrote to the file would be the one
        // reported. A write-ahead log beside it would show that the database had been opened for
        // writing.
        EXPECT_EQ(std::filesystem::file_size(folder / "server.kzqdb"), 0u);
        EXPECT_FALSE(std::filesystem::exists(folder / "server.kzqdb-wal"));
    }
}

// A request for help wins over whatever else is on the line: the last list has the unknown option
// "--bad" behind "-h" and still exits with 0.
TEST_F(QzServerTest, HelpDescribesCommandsAndExitsZero)
{
    for (const std::vector<std::string>& arguments : std::vector<std::vector<std::string>>{
             {"--help"}, {"help"}, {"create", "--help"}, {"user", "add", "--help"}, {"ls", "Demo", "-h", "--bad"}}) {
        SCOPED_TRACE(arguments.front());
        const SRun run = Run(arguments);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_TRUE(Contains(run.out, "Usage: qzserver")) << run.out;
        // Searched with a line end and two spaces in front, so a command has to start a line of
        // its own in the list and a mention in running text does not count.
        for (const char* command : {"create", "user add", "group add", "ls", "servers", "functions", "demo", "synth",
                                    "journal", "import", "check", "copy", "serve", "cert"})
            EXPECT_TRUE(Contains(run.out, std::string("\n  ") + command)) << command;
        EXPECT_TRUE(Contains(run.out, "standard input")) << run.out;
    }
}

// The output is meant to be used as a file in which each line holds a number, a hash sign and a
// call name, ended by CR LF.
TEST_F(QzServerTest, FunctionsPrintsEachCallKindAsALineOfFunctionsTxt)
{
    const SRun run = Run({"functions"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    std::vector<std::string> lines;
    std::size_t begin = 0;
    // Splits at CR LF and moves begin past it. For the single line "1#OpenSession" the end is
    // found at 13 and begin becomes 15, the size of the output; a last line without CR LF would
    // leave begin short of the size.
    for (std::size_t end = run.out.find("\r\n"); end != std::string::npos; end = run.out.find("\r\n", begin)) {
        lines.push_back(run.out.substr(begin, end - begin));
        begin = end + 2;
    }
    EXPECT_EQ(begin, run.out.size()) << "every line ends with CR LF";
    ASSERT_EQ(lines.size(), kez::engine::EngineCallKindCount());
    EXPECT_EQ(lines.front(), "1#OpenSession");
    const std::uint32_t getUnits = static_cast<std::uint32_t>(kez::engine::EEngineCall::getUnits);
    // The numbers start at 1 and the vector at 0, so the line of a call is found at its number
    // less one.
    EXPECT_EQ(lines[getUnits - 1], std::to_string(getUnits) + "#GetUnits");
    // Finds a line that was ended with LF alone, which the splitting would have joined with the
    // next one.
    for (const std::string& line : lines)
        EXPECT_EQ(line.find('\n'), std::string::npos) << line;

    EXPECT_EQ(Run({"functions", "extra"}).exitCode, 2);
}

// Goes from a root without a naming service to one with two of them, which are listed with their
// names in upper case although "studio" was given in lower case.
TEST_F(QzServerTest, ServersListsEveryNamingService)
{
    // No server has been made yet, so the root may not even exist as a folder; that is an empty
    // listing and no failure.
    SRun run = Run({"servers"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(Contains(run.out, "No naming services.")) << run.out;

    CreateDemo();
    run = Run({"create", "Remote", "--naming", "studio", "--port", "20001"}, std::string(kAdminPassword) + "\n");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    run = Run({"servers"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "LOCALHOST\n  Demo  port 19396\nSTUDIO\n  Remote  port 20001\n");
}

// Tries the limit of 1024 bytes from both sides, and with an input that has no end at all.
TEST_F(QzServerTest, APasswordOnStandardInputEndsAtItsLimit)
{
    CreateDemo();
    // An input without line ends is read no further than the limit.
    const std::vector<std::vector<std::string>> cases = {
        {"create", "Other"},
        {"user", "add", "Demo", "jane"},
        {"group", "add", "Demo", "Artists"},
    };
    for (const auto& arguments : cases) {
        SCOPED_TRACE(arguments.front());
        // /dev/zero gives bytes without end and without a line end. A tool that read on to the
        // next line would run until the time-out of RunFrom kills it.
        const SRun run = RunFrom("/dev/zero", arguments);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_TRUE(Contains(run.err, "longer than 1024 bytes")) << run.err;
    }
    EXPECT_FALSE(ServerExists("Other"));
    // A password of exactly the limit is taken.
    const std::string longest(1024, 'p');
    // The line end does not count towards the limit: 1024 letters and a line end are accepted, and
    // one letter more is refused.
    SRun run = Run({"create", "Other"}, longest + "\n");
    EXPECT_EQ(run.exitCode, 0) << run.err;
    run = Run({"create", "Third"}, longest + "q\n");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(Contains(run.err, "longer than 1024 bytes")) << run.err;
}

// The staging folders beside the servers of the default naming service.
std::vector<std::filesystem::path> StagingFolders(const std::filesystem::path& root)
{
    // Staging folders are recognized by the leading dot of their names. The overload with an error
    // code gives an empty list when the naming service has no folder yet, instead of throwing.
    std::vector<std::filesystem::path> found;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(root / "LOCALHOST", ec)) {
        if (entry.path().filename().string().front() == '.')
            found.push_back(entry.path());
    }
    return found;
}

// A creation of server stopped once the server is complete in its staging folder; the
// folder is in staging.
void StartStoppedCreation(kez::test::PeerProcess& stopper, const std::string& server, std::filesystem::path& staging)
{
    // The helper program makes a server up to the point before its rename and then reports "staged
    // " and the folder. The function returns nothing because ASSERT needs a void function, so the
    // folder goes out through the parameter.
    ASSERT_TRUE(stopper.Start({KEZ_CREATE_STOPPER, server}));
    ASSERT_TRUE(stopper.WriteLine(kAdminPassword));
    std::string line;
    ASSERT_TRUE(stopper.ReadLine(line, std::chrono::seconds(60)));
    ASSERT_EQ(line.rfind("staged ", 0), 0u) << line;
    // "staged " has 7 characters; the rest of the line is the path.
    staging = line.substr(7);
    ASSERT_TRUE(std::filesystem::exists(staging / "server.key")) << staging;
}

// A server is built in a staging folder and renamed into place when it is complete. This case
// checks who may clear such a folder away: nobody while its builder runs, and the next listing or
// creation once the builder is gone.
TEST_F(QzServerTest, AKilledCreationsFolderGoesOnceItsProcessIsGone)
{
    kez::test::PeerProcess first;
    std::filesystem::path staging;
    // The macro stops the case when the helper failed; its own ASSERT would merely return from the
    // helper and leave staging unset.
    ASSERT_NO_FATAL_FAILURE(StartStoppedCreation(first, "Killed", staging));
    EXPECT_EQ(StagingFolders(m_root), std::vector<std::filesystem::path>{staging});

    // While its process runs, neither a listing nor another creation takes the folder.
    SRun run = Run({"servers"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "LOCALHOST\n  (no servers)\n");
    CreateDemo();
    // Creating "Demo" passed through the same folder of servers and had its chance to take the
    // other creation's files.
    EXPECT_TRUE(std::filesystem::exists(staging / "server.key"));

    // Killed before its rename: the folder stays behind until a listing looks.
    const pid_t killedPid = first.Pid();
    first.Kill();
    EXPECT_TRUE(std::filesystem::exists(staging / "server.key"));
    run = Run({"servers"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "LOCALHOST\n  Demo  port 19396\n");
    EXPECT_TRUE(StagingFolders(m_root).empty());
    EXPECT_FALSE(ServerExists("Killed"));

    // Staging folders of another host, or without a readable record, are never taken; one of
    // a killed creation goes with the next creation too.
    const std::filesystem::path otherHost = m_root / "LOCALHOST" / ".Remote.new-abc123";
    const std::filesystem::path unrecorded = m_root / "LOCALHOST" / ".Unknown.new-def456";
    std::filesystem::create_directory(otherHost);
    std::filesystem::create_directory(unrecorded);
    // Both records name the killed process, so a look at the number alone would call both folders
    // abandoned. The first belongs to another host, where that number means a different process,
    // and the second does not say which host it means.
    WriteAll(otherHost / "builder", "host some-other-host-of-the-network\npid " + std::to_string(killedPid) + "\n");
    WriteAll(unrecorded / "builder", "pid " + std::to_string(killedPid) + "\n");
    kez::test::PeerProcess second;
    ASSERT_NO_FATAL_FAILURE(StartStoppedCreation(second, "Killed", staging));
    second.Kill();
    // This time it is a creation, not a listing, that has to clear the folder of the killed
    // process.
    run = Run({"create", "Other"}, std::string(kAdminPassword) + "\n");
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_FALSE(std::filesystem::exists(staging));
    EXPECT_TRUE(std::filesystem::exists(otherHost));
    EXPECT_TRUE(std::filesystem::exists(unrecorded));
    // The two folders that have to stay are what is left, so the creation of "Other" left no
    // staging folder of its own either.
    EXPECT_EQ(StagingFolders(m_root).size(), 2u);
    // A finished server keeps no record of its builder.
    EXPECT_FALSE(std::filesystem::exists(m_root / "LOCALHOST" / "Other" / "builder"));
    EXPECT_TRUE(CanLogIn("Administrator", kAdminPassword));
}

// Whether text holds a byte that a terminal takes as a control: C0, DEL, or the lead of a C1.
bool HoldsControls(const std::string& text)
{
    // A line end is allowed, because any output has some. In UTF-8 the C1 controls are the byte C2
    // followed by 80 to 9F, so C2 9B counts as a control while C2 A9, a printable character, does
    // not.
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Converted first, because a plain char may be signed and bytes from 0x80 would then
        // compare as negative numbers.
        const auto byte = static_cast<unsigned char>(text[i]);
        if ((byte < 0x20 && byte != '\n') || byte == 0x7F)
            return true;
        if (byte == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
            static_cast<unsigned char>(text[i + 1]) <= 0x9F)
            return true;
    }
    return false;
}

// Writes names into a server's database directly, as an engine that did not check them could.
void StoreNames(const std::filesystem::path& serverFolder, const std::string& groupName, const std::string& fullName)
{
    // Writes past the name checks of the engine, in one transaction, so both names are stored or
    // neither. The store closes on return, before the tool opens the same file.
    SqliteStore store;
    StoreError error;
    ASSERT_TRUE(store.Open((serverFolder / "server.kzqdb").string(), EOpenMode::openExisting, error)) << error.message;
    std::unique_ptr<ITransaction> transaction = store.Begin(ETransactionKind::write, error);
    ASSERT_TRUE(transaction) << error.message;
    ASSERT_TRUE(
        transaction->Execute("UPDATE engine_groups SET name = ?1 WHERE id = 2", {StoreValue::Text(groupName)}, error))
        << error.message;
    ASSERT_TRUE(transaction->Execute("UPDATE engine_users SET full_name = ?1 WHERE id = 1",
                                     {StoreValue::Text(fullName)}, error))
        << error.message;
    ASSERT_TRUE(transaction->Commit(error)) << error.message;
}

// Names can hold escape sequences that a terminal would act on. The case feeds them in by three
// ways, as arguments, as stored names and as a folder name, and expects each to be printed as
// visible text.
TEST_F(QzServerTest, PrintsNamesWithControlCharactersEscaped)
{
    CreateDemo();
    const std::string admin = std::string(kAdminPassword) + "\n";

    // A refused name is echoed in the message, escaped.
    SRun run = Run({"user", "add", "Demo", "ja\x1b[2Jne"}, admin + "pw\n");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(Contains(run.err, "\"ja\\x1b[2Jne\"")) << run.err;
    EXPECT_FALSE(HoldsControls(run.err)) << run.err;
    // The naming service is folded to upper case in the message, and the bell character in the
    // middle is escaped and otherwise unchanged.
    run = Run({"ls", "Demo", "--naming", "ho\x07st"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(Contains(run.err, "HO\\x07ST")) << run.err;
    EXPECT_FALSE(HoldsControls(run.err)) << run.err;

    // Names stored before the engine checked them, and a server folder named by hand.
    ASSERT_NO_FATAL_FAILURE(StoreNames(m_root / "LOCALHOST" / "Demo",
                                       "Us\x1b]0;owned\x07"
                                       "ers",
                                       "Admin\xC2\x9B"
                                       "31m \\ \xFF"));
    const std::string folder = "De\x1b[31mmo";
    // A server is listed by the name of its folder, so renaming the folder is enough to give it a
    // name that create would have to refuse.
    std::filesystem::rename(m_root / "LOCALHOST" / "Demo", m_root / "LOCALHOST" / folder);
    run = Run({"servers"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "LOCALHOST\n  De\\x1b[31mmo  port 19396\n");
    run = Run({"ls", folder});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_FALSE(HoldsControls(run.out)) << run.out;
    EXPECT_TRUE(Contains(run.out, "  Us\\x1b]0;owned\\x07ers\n")) << run.out;
    EXPECT_TRUE(Contains(run.out, "  [Administrators]  Admin\\u009b31m \\\\ \\xff\n")) << run.out;
}

// Characters that cannot be seen, or that turn the reading direction, could make two names look
// alike. New names with them are refused, and old ones are printed as their code points.
TEST_F(QzServerTest, RefusesAndEscapesInvisibleAndBidirectionalCharactersInNames)
{
    CreateDemo();
    const std::string admin = std::string(kAdminPassword) + "\n";
    const std::string rlo = "\xE2\x80\xAE";       // U+202E, right-to-left override
    const std::string zeroWidth = "\xE2\x80\x8B"; // U+200B, zero-width space

    // Refused by the engine, and echoed escaped.
    SRun run = Run({"user", "add", "Demo", "ja" + rlo + "ne"}, admin + "pw\n");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(Contains(run.err, "\"ja\\u202ene\"")) << run.err;
    run = Run({"group", "add", "Demo", "Art" + zeroWidth + "ists"}, admin);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(Contains(run.err, "\"Art\\u200bists\"")) << run.err;
    // The dots would be path steps where a name becomes part of a path, and the name in capitals
    // differs from the existing Administrator in case alone.
    for (const std::string& name : {std::string("."), std::string(".."), std::string("ADMINISTRATOR")}) {
        SCOPED_TRACE(name);
        run = Run({"user", "add", "Demo", name}, admin + "pw\n");
        EXPECT_EQ(run.exitCode, 1) << run.out;
    }
    run = Run({"group", "add", "Demo", "."}, admin);
    EXPECT_EQ(run.exitCode, 1) << run.out;
    // A server name is checked with the arguments, hence 2; the user and group names above were
    // refused later, by the engine, hence 1.
    run = Run({"create", "De" + rlo + "mo"}, admin);
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_TRUE(Contains(run.err, "De\\u202emo")) << run.err;

    // Names stored before the engine checked them are printed escaped.
    ASSERT_NO_FATAL_FAILURE(StoreNames(m_root / "LOCALHOST" / "Demo", "Us" + rlo + "sre",
                                       "Ad" + zeroWidth + "min \xEF\xBB\xBF\xF3\xA0\x80\x81"));
    run = Run({"ls", "Demo"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_FALSE(Contains(run.out, rlo)) << run.out;
    EXPECT_FALSE(Contains(run.out, zeroWidth)) << run.out;
    EXPECT_TRUE(Contains(run.out, "  Us\\u202esre\n")) << run.out;
    // The last two characters are U+FEFF, in the bytes EF BB BF, and U+E0001, in F3 A0 80 81. The
    // second does not fit four hexadecimal digits and is therefore printed with \U and eight.
    EXPECT_TRUE(Contains(run.out, "  [Administrators]  Ad\\u200bmin \\ufeff\\U000e0001\n")) << run.out;
}
} // namespace

// Every object below the top level, counted through the engine: files and containers.
struct STreeCount
{
    int files = 0;
    int containers = 0;
};

// Logs in as user 1, the Administrator, and counts through the engine instead of trusting what the
// tool printed. A server that does not open, or a refused login, gives zero for both counts.
STreeCount CountTree(const std::string& server, const std::string& password)
{
    STreeCount count;
    std::shared_ptr<IServerEngine> engine;
    DBERROR error;
    if (!ServerConnector::Connect("LOCALHOST", server, 19396, engine, error))
        return count;
    SessionId session = 0;
    UserRecord user;
    if (engine->OpenSession({}, session, error) && engine->Login(session, 1, password, user, error)) {
        kez::engine::EnumTreeQuery query;
        query.depth = -1;
        int reported = 0;
        engine->EnumTree(
            session, query,
            [&](const kez::engine::ObjectRecord& object) {
                // The conditional yields one of the two counters, so one increment serves both
                // kinds. The engine's own count in reported is not used.
                ++(kez::engine::ObjectRecord::IsContainerType(object.type) ? count.containers : count.files);
                return true;
            },
            reported, error);
    }
    engine->CloseSession(session, true);
    return count;
}

// Checks the demo from the outside: the summary line, the listing, a user's login and a count of
// the tree. Its content is examined in cases of its own.
TEST_F(QzServerTest, DemoMakesAServerOfProjectsUsersAndThousandsOfFiles)
{
    SRun run = Run({"demo", "Demo"}, std::string(kAdminPassword) + "\n" + kUserPassword + "\n");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(Contains(run.out, "Created demo server \"Demo\"")) << run.out;
    EXPECT_TRUE(Contains(run.out, " files, 2000 journal entries, 4 add-on templates, ")) << run.out;
    // The number of add-ons is left open; a summary with zero would hold exactly this text.
    EXPECT_FALSE(Contains(run.out, " templates, 0 add-ons")) << run.out;
    EXPECT_TRUE(Contains(run.out, " add-ons, 6 VR studio setups.\n")) << run.out;

    run = Run({"ls", "Demo"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(Contains(run.out, "anna  [Artists]  Anna Berg")) << run.out;
    EXPECT_TRUE(CanLogIn("carla", kUserPassword));

    const STreeCount count = CountTree("Demo", kAdminPassword);
    EXPECT_GE(count.files, 2000);
    EXPECT_GE(count.containers, 50);

    // A second demo of the same name is refused and leaves the first as it was.
    run = Run({"demo", "Demo"}, std::string(kAdminPassword) + "\n" + kUserPassword + "\n");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(CountTree("Demo", kAdminPassword).files, count.files);
}

// Each project keeps its own copy of the same fonts, so the duplicates finder has groups to show.
TEST_F(QzServerTest, DemoFontsAreStoredOncePerProject)
{
    const SRun run = Run({"demo", "Demo"}, std::string(kAdminPassword) + "\n" + kUserPassword + "\n");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    sqlite3* db = nullptr;
    const std::string file = (m_root / "LOCALHOST" / "Demo" / "server.kzqdb").string();
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    sqlite3_stmt* statement = nullptr;
    // The inner query groups the font files by type, checksum and size, so one group is one
    // content and its count the number of copies. Nine files of three fonts give three groups of
    // three; equal minimum and maximum mean that no font is short of a copy.
    ASSERT_EQ(sqlite3_prepare_v2(db,
                                 "SELECT COUNT(*), MIN(copies), MAX(copies) FROM (SELECT COUNT(*) AS copies FROM "
                                 "engine_objects WHERE name LIKE '%.ttf' GROUP BY type, crc_lo, crc_hi, size)",
                                 -1, &statement, nullptr),
              SQLITE_OK)
        << sqlite3_errmsg(db);
    ASSERT_EQ(sqlite3_step(statement), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(statement, 0), 3); // three fonts
    EXPECT_EQ(sqlite3_column_int(statement, 1), 3); // each in the three film projects
    EXPECT_EQ(sqlite3_column_int(statement, 2), 3);
    sqlite3_finalize(statement);
    sqlite3_close(db);
}

// The first demo user writes two projects, through the group and as the owner, and may only
// read the third.
TEST_F(QzServerTest, DemoProjectsAreWrittenByTheirGroups)
{
    const SRun run = Run({"demo", "Demo"}, std::string(kAdminPassword) + "\n" + kUserPassword + "\n");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    std::shared_ptr<IServerEngine> engine;
    DBERROR error;
    ASSERT_TRUE(ServerConnector::Connect("LOCALHOST", "Demo", 19396, engine, error)) << error.GetText();
    struct SCase
    {
        const char* user;
        const char* path;
        bool mayWrite;
    };
    // The rows for anna differ by project: write access in two, none in the third, neither at its
    // top nor in a folder below. The last row shows that "/data" is open to her as well.
    const SCase cases[] = {
        {"anna", "/Aurora Commercial/Materials", true},
        {"anna", "/Northwind Trailer/Audio/Music", true},
        {"anna", "/Harbor Documentary/Materials", false},
        {"anna", "/Harbor Documentary", false},
        {"carla", "/Harbor Documentary/Video/Dailies", true},
        {"eve", "/Aurora Commercial/Materials", false},
        {"anna", "/data", true},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(std::string(c.user) + " in " + c.path);
        SessionId session = 0;
        UserRecord user;
        // Each row has a session of its own, because the rights follow from the user who is logged
        // in.
        ASSERT_TRUE(engine->OpenSession({}, session, error));
        ASSERT_TRUE(engine->Login(session, c.user, kUserPassword, user, error)) << error.GetText();
        CUUID folder;
        bool found = false;
        ASSERT_TRUE(engine->ResolvePath(session, c.path, 3, folder, found, error));
        ASSERT_TRUE(found);
        CUUID created;
        DBERROR refusal;
        // Creating a container named "try" is the probe for write access. The outcome has to equal
        // mayWrite, so a right too many fails as surely as one too few.
        EXPECT_EQ(engine->AddContainer(session, folder, "try", 1, created, refusal), c.mayWrite) << refusal.GetText();
        if (!c.mayWrite) {
            // Other causes could refuse the container too; the code makes sure that it was the
            // rights.
            EXPECT_EQ(refusal.GetCode(), EngineError::errAccessDenied);
        }
        engine->CloseSession(session, true);
    }
}

// Covers the division into folders, a second run on the same server, and a wrong password.
TEST_F(QzServerTest, SynthAddsFilesInFoldersOfTheGivenSize)
{
    CreateDemo();
    SRun run = Run({"synth", "Demo", "--files", "2500", "--per-folder", "1000"}, std::string(kAdminPassword) + "\n");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // 2500 files at 1000 a folder need three folders: 1000, 1000 and 500.
    EXPECT_TRUE(Contains(run.out, "Created 2500 files in 3 folders of \"Synthetic\"")) << run.out;
    const STreeCount count = CountTree("Demo", kAdminPassword);
    // Exact because a newly created server holds no files of its own.
    EXPECT_EQ(count.files, 2500);

    // The files go into a project of a fixed name, so a server takes them once; the second run is
    // refused instead of adding to the first.
    run = Run({"synth", "Demo", "--files", "10"}, std::string(kAdminPassword) + "\n");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(Contains(run.err, "already has \"Synthetic\"")) << run.err;
    run = Run({"synth", "Demo", "--files", "10"}, "wrong password\n");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(Contains(run.err, "password is wrong")) << run.err;
}

// Fills the journal and reads it back with a limit, which checks the order, the form of a line and
// the total.
TEST_F(QzServerTest, SynthMakesJournalEntriesThatJournalListsNewestFirst)
{
    CreateDemo();
    const std::string admin = std::string(kAdminPassword) + "\n";
    SRun run = Run({"synth", "Demo", "--journal", "2500"}, admin);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(Contains(run.out, "Created 2500 journal entries in ")) << run.out;

    run = Run({"journal", "Demo", "--limit", "3"}, admin);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    std::vector<std::string> lines;
    std::istringstream out(run.out);
    for (std::string line; std::getline(out, line);)
        lines.push_back(line);
    // Three entries for the limit of 3 and one closing line with the total.
    ASSERT_EQ(lines.size(), 4u) << run.out;
    // The newest entry is the listing's own login.
    EXPECT_TRUE(std::regex_match(lines[0], std::regex(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d  Quozen Server  0  -  User )"
                                                      R"('Administrator' logged in \(session \d+, 'qzserver' from )"
                                                      R"('127\.0\.0\.1'\)\.)")))
        << lines[0];
    std::smatch total;
    ASSERT_TRUE(std::regex_match(lines[3], total, std::regex(R"(3 entries of (\d+)\.)"))) << lines[3];
    // The synthetic entries, and the logins and session ends of the runs.
    EXPECT_GE(std::stoul(total[1]), 2503u);
    EXPECT_LE(std::stoul(total[1]), 2510u);

    run = Run({"journal", "Demo"}, "wrong password\n");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(Contains(run.err, "password is wrong")) << run.err;
}

// A demo becomes visible under its name before its files are in it. When it is interrupted then,
// the half-filled server has to be recognized and replaced on request, and on request alone.
TEST_F(QzServerTest, ADemoStoppedAfterItsRenameIsMadeAgainOnlyWithRedo)
{
    const std::string passwords = std::string(kAdminPassword) + "\n" + kUserPassword + "\n";
    {
        kez::test::PeerProcess demo;
        ASSERT_TRUE(demo.Start({KEZ_QZSERVER_BINARY, "demo", "Demo"}));
        ASSERT_TRUE(demo.WriteLine(kAdminPassword));
        ASSERT_TRUE(demo.WriteLine(kUserPassword));
        // Killed once the server is in place, long before its thousands of files are.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        // The waiting is done in steps of 200 microseconds, so the kill follows the rename closely
        // and the demo has no time to finish. The deadline keeps a tool that fails early from
        // holding the case.
        while (!ServerExists("Demo") && std::chrono::steady_clock::now() < deadline)
            ::usleep(200);
        ASSERT_TRUE(ServerExists("Demo"));
        demo.Kill();
    }
    // Shows that the kill came in time: a finished demo has at least 2000 files.
    EXPECT_LT(CountTree("Demo", kAdminPassword).files, 2000);

    SRun run = Run({"demo", "Demo"}, passwords);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(Contains(run.err, "did not finish; \"qzserver demo Demo --redo\" makes it again")) << run.err;
    run = Run({"demo", "Demo", "--redo"}, passwords);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // The removal is reported before the new demo, so a user can see that something was taken
    // away.
    EXPECT_TRUE(Contains(run.out, "Removed the unfinished demo \"Demo\".\n")) << run.out;
    EXPECT_TRUE(Contains(run.out, "Created demo server \"Demo\"")) << run.out;
    const STreeCount count = CountTree("Demo", kAdminPassword);
    EXPECT_GE(count.files, 2000);
    EXPECT_TRUE(CanLogIn("carla", kUserPassword));

    // Neither a finished demo nor a server that is no demo is made again.
    run = Run({"demo", "Demo", "--redo"}, passwords);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(Contains(run.err, "no unfinished demo")) << run.err;
    // The count from before shows that the finished demo was refused, not silently built again.
    EXPECT_EQ(CountTree("Demo", kAdminPassword).files, count.files);
    run = Run({"create", "Other"}, std::string(kAdminPassword) + "\n");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    run = Run({"demo", "Other", "--redo"}, passwords);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(ServerExists("Other"));
}

// Removing cannot be undone, so it needs --yes. The case also tries a link, a server that is
// already gone and one that does not open.
TEST_F(QzServerTest, RemoveTakesAServerAwayOnlyWhenConfirmed)
{
    CreateDemo();
    SRun run = Run({"remove", "Demo"});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_TRUE(Contains(run.err, "give --yes to confirm")) << run.err;
    EXPECT_TRUE(ServerExists("Demo"));

    // A link in a server's place is no server.
    const std::filesystem::path services = m_root / "LOCALHOST";
    // Removing through the link would take the files of the real "Demo"; its database is looked
    // for right after.
    std::filesystem::create_directory_symlink(services / "Demo", services / "Link");
    run = Run({"remove", "Link", "--yes"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(std::filesystem::exists(services / "Demo" / "server.kzqdb"));

    run = Run({"remove", "Demo", "--yes"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "Removed server \"Demo\" from LOCALHOST.\n");
    EXPECT_FALSE(ServerExists("Demo"));
    // The server is gone, so the same command fails this time instead of reporting a success with
    // nothing done.
    run = Run({"remove", "Demo", "--yes"});
    EXPECT_EQ(run.exitCode, 1);

    // A server that does not open goes as well.
    run = Run({"create", "Broken"}, std::string(kAdminPassword) + "\n");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // An emptied database is refused when it is opened, so remove must not depend on opening the
    // server it takes away.
    std::filesystem::resize_file(services / "Broken" / "server.kzqdb", 0);
    run = Run({"remove", "Broken", "--yes"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_FALSE(ServerExists("Broken"));
}

// A server kept in PostgreSQL is made only in an entry of a private configuration file, and a
// refusal never shows what the file holds.
TEST_F(QzServerTest, CreateInADatabaseNeedsItsEntryInAPrivateConfiguration)
{
    const std::string secret = "Sw0rdf1sh-db";
    const std::string entries =
        "pg.main.host = /nonexistent\npg.main.dbname = kez\npg.main.password = " + secret + "\n";
    const std::filesystem::path good = m_dir / "good.conf";
    const std::filesystem::path open = m_dir / "open.conf";
    const std::filesystem::path bad = m_dir / "bad.conf";
    WriteAll(good, entries);
    WriteAll(open, entries);
    WriteAll(bad, entries + "pg.main.pasword = " + secret + "\n");
    ASSERT_EQ(::chmod(good.c_str(), 0600), 0);
    ASSERT_EQ(::chmod(open.c_str(), 0640), 0);
    ASSERT_EQ(::chmod(bad.c_str(), 0600), 0);
    struct SCase
    {
        std::vector<std::string> arguments;
        int exitCode;
        std::string message;
    };
    // A wrong use of --store or --config ends with 2, also when the file does not have the entry
    // asked for; a file that is unreadable, too open or malformed ends with 1. In the rows for
    // copy and remove no server exists, and the message is still about the configuration, so it is
    // read first.
    const std::vector<SCase> cases{
        {{"create", "Demo", "--store", "pg:main"}, 2, "--store needs --config FILE"},
        {{"create", "Demo", "--store", "sqlite", "--config", good.string()}, 2, "--store takes pg:ENTRY"},
        {{"create", "Demo", "--store", "pg:", "--config", good.string()}, 2, "--store takes pg:ENTRY"},
        {{"create", "Demo", "--store", "pg:ma in", "--config", good.string()}, 2, "--store takes pg:ENTRY"},
        {{"create", "Demo", "--store", "pg:main/x", "--config", good.string()}, 2, "--store takes pg:ENTRY"},
        {{"create", "Demo", "--config", good.string()}, 2, "--config is only for --store pg:ENTRY"},
        {{"create", "Demo", "--store", "pg:other", "--config", good.string()},
         2,
         "the configuration \"" + good.string() + "\" has no entry \"other\""},
        {{"create", "Demo", "--store", "pg:main", "--config", open.string()}, 1, "has mode 0640; it must be 0600"},
        {{"create", "Demo", "--store", "pg:main", "--config", bad.string()},
         1,
         "create: the configuration \"" + bad.string() + "\", line 4: unknown key \"pg.main.pasword\""},
        {{"create", "Demo", "--store", "pg:main", "--config", (m_dir / "missing.conf").string()}, 1, "cannot be read"},
        {{"copy", "Demo", "Copy", "--config", open.string()}, 1, "copy: the configuration"},
        {{"remove", "Demo", "--yes", "--config", bad.string()}, 1, "remove: the configuration"},
    };
    for (const SCase& c : cases) {
        std::string label;
        for (const std::string& word : c.arguments)
            label += "[" + word + "]";
        SCOPED_TRACE(label);
        const SRun run = Run(c.arguments, std::string(kAdminPassword) + "\n");
        EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
        EXPECT_TRUE(Contains(run.err, c.message)) << run.err;
        EXPECT_TRUE(run.out.empty()) << run.out;
        EXPECT_FALSE(Contains(run.out + run.err, secret)) << run.err;
        // Checked after each row, because a refusal that came after the folder was made would
        // leave a server without a store.
        EXPECT_FALSE(ServerExists("Demo"));
    }
}

namespace {

// The cases that keep servers in a throwaway PostgreSQL cluster, one for the program, and a
// database of their own each, named by the entry "main" of a private configuration file.
class QzServerPgTest : public QzServerTest
{
protected:
    // Starts the cluster once for all cases, since starting one takes far longer than making a
    // database in it. When it cannot be started, the pointer goes back to null and s_problem keeps
    // the reason for SetUp to report.
    static void SetUpTestSuite()
    {
        if (!kez::test::PgCluster::BinDir() || s_cluster)
            return;
        s_cluster = new kez::test::PgCluster;
        if (!s_cluster->Start(kez::test::TestEnvironment::MakeTempDir("qzserver-cluster"), s_problem)) {
            delete s_cluster;
            s_cluster = nullptr;
        }
    }
    static void TearDownTestSuite()
    {
        delete s_cluster;
        s_cluster = nullptr;
    }

    void SetUp() override
    {
        // Skips before the base SetUp has run, so neither the environment nor the registry has
        // been touched; TearDown relies on that when it returns early.
        if (!kez::test::PgCluster::BinDir())
            GTEST_SKIP() << "PostgreSQL is not installed (no pg_config --bindir with initdb and pg_ctl)";
        QzServerTest::SetUp();
        ASSERT_NE(s_cluster, nullptr) << s_problem;
        // The running number gives each case a database of its own, so what one leaves behind
        // cannot be seen by another.
        m_database = "qzserver_" + std::to_string(++s_databases);
        std::string problem;
        ASSERT_TRUE(s_cluster->CreateDatabase(m_database, problem)) << problem;
        std::string text = "# the test's database\n";
        // The connection's keywords become lines such as "pg.main.host = ...", the form in which
        // the tool reads an entry from its configuration.
        for (const auto& [keyword, value] : s_cluster->Connection(m_database).keywords)
            text += "pg.main." + keyword + " = " + value + "\n";
        // The cluster lets its local users in without one; it must never be shown all the same.
        text += "pg.main.password = " + std::string(kDatabasePassword) + "\n";
        m_config = m_dir / "serve.conf";
        WriteAll(m_config, text);
        // A configuration with any other mode is refused, as the cases on open files show.
        ASSERT_EQ(::chmod(m_config.c_str(), 0600), 0);
        // This process opens the servers the tool makes with the same entry.
        m_previousEntry = StoreRegistry::FindPgEntry("main");
        // These values go without the password line of the file, because this process connects as
        // the cluster's local user.
        PgConnectionValues values = s_cluster->Connection(m_database);
        StoreRegistry::SetPgEntries({{"main", values}});
    }
    void TearDown() override
    {
        if (IsSkipped())
            return;
        QzServerTest::TearDown();
        // The entry of this case goes first, so that nothing in the registry names the database
        // that is dropped below.
        StoreRegistry::SetPgEntries({});
        if (m_previousEntry)
            StoreRegistry::SetPgEntries({{"main", *m_previousEntry}});
        std::string problem;
        if (s_cluster && !m_database.empty()) {
            EXPECT_TRUE(s_cluster->DropDatabase(m_database, problem)) << problem;
        }
    }

    // Reads the file in the server's folder that says where its data is kept. The cases take the
    // entry and the name of the schema from it.
    SServerStore StoreOf(const std::string& server) const
    {
        SServerStore store;
        std::string problem;
        EXPECT_TRUE(SServerStore::Read(m_root / "LOCALHOST" / server, store, problem)) << problem;
        return store;
    }
    bool SchemaExists(const std::string& schema) const
    {
        // Goes to the database with the cluster's own connection and not through the registry or
        // the tool. Opening with openExisting creates nothing, so a schema that is not there gives
        // false.
        PgStoreSettings settings;
        settings.connection = s_cluster->Connection(m_database);
        PgStore store(settings);
        StoreError error;
        return store.Open(schema, EOpenMode::openExisting, error);
    }

    static constexpr const char* kDatabasePassword = "Sw0rdf1sh-db";

    std::string m_database;
    std::filesystem::path m_config;
    std::optional<PgConnectionValues> m_previousEntry;

    // Static, as the cluster outlives the cases; inline lets the three members be defined inside
    // the class.
    static inline kez::test::PgCluster* s_cluster = nullptr;
    static inline std::string s_problem;
    static inline int s_databases = 0;
};

} // namespace

// Follows a server through its life in PostgreSQL. Each step is checked on both sides: the folder,
// which keeps the key and the reference to the store, and the schema in the database.
TEST_F(QzServerPgTest, CreateCopyAndRemoveAServerKeptInADatabase)
{
    SRun run = Run({"create", "Demo", "--store", "pg:main", "--config", m_config.string()},
                   std::string(kAdminPassword) + "\n");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out,
              "Created server \"Demo\" on LOCALHOST, port 19396, kept in the PostgreSQL database of entry \"main\".\n");
    const std::filesystem::path folder = m_root / "LOCALHOST" / "Demo";
    // The folder exists as for any server, but without the SQLite file; the key stays on disk and
    // does not go into the database.
    EXPECT_FALSE(std::filesystem::exists(folder / "server.kzqdb"));
    EXPECT_TRUE(std::filesystem::exists(folder / "server.key"));
    const SServerStore demo = StoreOf("Demo");
    EXPECT_EQ(demo.kind, SServerStore::EKind::pg);
    EXPECT_EQ(demo.entry, "main");
    EXPECT_TRUE(SchemaExists(demo.schema));
    // The store file names the entry and the schema. The credentials stay in the configuration, so
    // they must not be copied into the folder.
    EXPECT_FALSE(Contains(ReadAll(folder / SServerStore::kStoreFile), kDatabasePassword));
    EXPECT_TRUE(CanLogIn("Administrator", kAdminPassword));

    run = Run({"copy", "Demo", "Copy", "--config", m_config.string()});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "Copied server \"Demo\" to \"Copy\" on LOCALHOST, port 19396.\n");
    const SServerStore copy = StoreOf("Copy");
    EXPECT_EQ(copy.entry, "main");
    // Both servers live in the same database, and the name of the schema is what keeps them apart.
    // With equal names, removing one would remove the data of both.
    EXPECT_NE(copy.schema, demo.schema);
    EXPECT_TRUE(SchemaExists(copy.schema));

    // Without the entry nothing is removed: the schema would be left with nothing naming it.
    run = Run({"remove", "Copy", "--yes"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(Contains(run.err, "cannot remove server \"Copy\"")) << run.err;
    EXPECT_TRUE(Contains(run.err, "\"main\" is not in serve's configuration")) << run.err;
    EXPECT_TRUE(ServerExists("Copy"));
    EXPECT_TRUE(SchemaExists(copy.schema));

    run = Run({"remove", "Copy", "--yes", "--config", m_config.string()});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "Removed server \"Copy\" from LOCALHOST.\n");
    EXPECT_FALSE(ServerExists("Copy"));
    EXPECT_FALSE(SchemaExists(copy.schema));
    // The schema of the other server is still there, and the login on the next line shows that it
    // also still works.
    EXPECT_TRUE(SchemaExists(demo.schema));
    EXPECT_TRUE(CanLogIn("Administrator", kAdminPassword));

    // serve opens it with the entries of its configuration, and logs no credential.
    const std::filesystem::path log = m_dir / "serve.log";
    const std::filesystem::path certificate = m_dir / "serve.crt";
    const std::filesystem::path key = m_dir / "serve.key";
    run = Run({"cert", "--out-cert", certificate.string(), "--out-key", key.string()});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    {
        kez::test::PeerProcess serve;
        ASSERT_TRUE(serve.Start({KEZ_QZSERVER_BINARY, "serve", "--root", m_root.string(), "--listen", "127.0.0.1:0",
                                 "--cert", certificate.string(), "--key", key.string(), "--config", m_config.string()},
                                {}, log.string()));
        std::string line;
        ASSERT_TRUE(serve.ReadLine(line, std::chrono::seconds(20)));
        EXPECT_EQ(line.rfind("listening ", 0), 0u) << line;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        // The line with the port does not tell whether the servers have been opened yet, so the
        // log is watched for that message. A log that does not exist yet reads as empty and the
        // loop goes on.
        while (!Contains(ReadAll(log), "holding the server") && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        // Stopped with a signal and waited for, so the log read below is complete.
        ASSERT_TRUE(serve.Signal(SIGTERM));
        serve.Wait();
    }
    const std::string text = ReadAll(log);
    EXPECT_TRUE(Contains(text, "PostgreSQL entries of the configuration: main")) << text;
    EXPECT_TRUE(Contains(text, "holding the server Demo:19396 open")) << text;
    EXPECT_FALSE(Contains(text, "cannot open the server")) << text;
    EXPECT_FALSE(Contains(text, kDatabasePassword)) << text;
}

// The check reads a server kept in PostgreSQL with the entry of serve's configuration, finds
// it sound and then finds a fault written behind the engine's back, as it does for SQLite.
TEST_F(QzServerPgTest, CheckReportsASoundServerAndAFaultOfAServerKeptInADatabase)
{
    const std::string admin = std::string(kAdminPassword) + "\n";
    SRun run = Run({"create", "Demo", "--store", "pg:main", "--config", m_config.string()}, admin);
    ASSERT_EQ(run.exitCode, 0) << run.err;

    // Without the entry the server cannot be opened, and nothing of the file shows.
    run = Run({"check", "Demo"}, admin);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(Contains(run.err, "\"main\" is not in serve's configuration")) << run.err;

    run = Run({"check", "Demo", "--config", m_config.string()}, admin);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "Server \"Demo\" is sound.\n");
    run = Run({"check", "Demo", "--config", m_config.string()}, "wrong\n");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(Contains(run.err, "password is wrong")) << run.err;

    // A folder link to nothing.
    std::string problem;
    // Writes the same fault as the SQLite case, a link from "data" to a UUID that no object has.
    // The schema comes from the store file, and decode takes the place of the blob literal, which
    // PostgreSQL writes differently.
    ASSERT_TRUE(s_cluster->Execute(
        m_database,
        "INSERT INTO \"" + StoreOf("Demo").schema +
            "\".engine_links (folder, object, name, name_key, position, container) SELECT "
            "uuid, decode('00000000000000000000000000000002', 'hex'), 'ghost', 'ghost', 0, 0 FROM \"" +
            StoreOf("Demo").schema + "\".engine_objects WHERE name = 'data'",
        problem))
        << problem;
    run = Run({"check", "Demo", "--config", m_config.string()}, admin);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(Contains(run.out, "folder link to a missing object: ")) << run.out;
    EXPECT_TRUE(Contains(run.err, "1 faults found in \"Demo\"")) << run.err;
    EXPECT_FALSE(Contains(run.out + run.err, kDatabasePassword)) << run.err;

    run = Run({"remove", "Demo", "--yes", "--config", m_config.string()});
    EXPECT_EQ(run.exitCode, 0) << run.err;
}

// Deletes a folder and then the project around it, checks the reported numbers, and compares the
// tree with what it was before the synthetic files were added.
TEST_F(QzServerTest, DeleteRemovesAProjectOrFolderWithEverythingInIt)
{
    CreateDemo();
    const std::string admin = std::string(kAdminPassword) + "\n";
    const STreeCount before = CountTree("Demo", kAdminPassword);
    SRun run = Run({"synth", "Demo", "--files", "25", "--per-folder", "10"}, admin);
    ASSERT_EQ(run.exitCode, 0) << run.err;

    run = Run({"delete", "Demo", "/Synthetic/batch_000001"}, admin);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    // The folder itself counts: 10 files and the folder make 11.
    EXPECT_EQ(run.out, "Deleted 11 objects of \"/Synthetic/batch_000001\".\n");
    run = Run({"delete", "Demo", "/Synthetic"}, admin);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    // The project began with 25 files, 3 folders and itself, 29 objects. After the 11 of the first
    // folder 18 are left: 15 files, 2 folders and the project.
    EXPECT_EQ(run.out, "Deleted 18 objects of \"/Synthetic\".\n");
    const STreeCount after = CountTree("Demo", kAdminPassword);
    EXPECT_EQ(after.files, before.files);
    EXPECT_EQ(after.containers, before.containers);

    struct SCase
    {
        std::vector<std::string> arguments;
        std::string input;
        int exitCode;
        std::string message;
    };
    // A path that does not start below the top level is an argument error with 2; a good path to
    // nothing, or a wrong password, is a failure with 1. The last row has an existing folder, so
    // the wrong password alone protects it.
    const std::vector<SCase> cases = {
        {{"delete", "Demo", "/Synthetic"}, admin, 1, "there is no project or folder \"/Synthetic\""},
        {{"delete", "Demo", "/"}, admin, 2, "names a project or folder from the top level"},
        {{"delete", "Demo", "data"}, admin, 2, "names a project or folder from the top level"},
        {{"delete", "Demo", "/data"}, "wrong\n", 1, "password is wrong"},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.arguments.back());
        run = Run(c.arguments, c.input);
        EXPECT_EQ(run.exitCode, c.exitCode) << run.out;
        EXPECT_TRUE(Contains(run.err, c.message)) << run.err;
    }
    // The refused commands named "/" and "/data", so the same number of containers shows that
    // neither was touched.
    EXPECT_EQ(CountTree("Demo", kAdminPassword).containers, before.containers);
}

// Reads the version entries from the built binary and compares them with the constants of
// KezVersion.h, so a build that left them out or took old ones is noticed.
TEST(QzServerBinaryTest, CarriesTheProjectVersion)
{
    CVFileVersion version;
    ASSERT_TRUE(version.Initialize(KEZ_QZSERVER_BINARY, "FileVersion"));
    EXPECT_EQ(version.GetText(), KEZ_VERSION_TEXT);
    std::string product;
    ASSERT_TRUE(CVFileVersion::ReadEntry(KEZ_QZSERVER_BINARY, "ProductName", product));
    EXPECT_EQ(product, KEZ_PRODUCT_NAME);
}

namespace {

// The objects below a server path, by their path relative to it: type, size and, for files,
// the content and dates as the engine gives them back.
struct SServerEntry
{
    // The object's type as the engine numbers it; the import cases compare it with the type that
    // belongs to the file's extension.
    std::uint16_t type = 0;
    std::uint64_t size = 0;
    std::string content;
    std::int64_t modified = 0;
    std::string originalChecksum;
};

// Lists the whole tree first and reads the contents afterwards, so no engine call is made from
// within the callback of another. On a failed login it records the failure and gives an empty map.
std::map<std::string, SServerEntry> ReadServerTree(const std::string& path)
{
    std::map<std::string, SServerEntry> tree;
    std::shared_ptr<IServerEngine> engine;
    DBERROR error;
    SessionId session = 0;
    UserRecord user;
    if (!ServerConnector::Connect("LOCALHOST", "Demo", 19396, engine, error) ||
        !engine->OpenSession({}, session, error) || !engine->Login(session, 1, kAdminPassword, user, error)) {
        ADD_FAILURE() << "cannot log in: " << error.GetText();
        return tree;
    }
    EnumTreeQuery query;
    bool found = false;
    // Fills query.parent directly, so the listing below starts at this object and not at the top
    // level.
    EXPECT_TRUE(engine->ResolvePath(session, path, 3, query.parent, found, error) && found) << path;
    query.depth = -1;
    std::vector<ObjectRecord> objects;
    int count = 0;
    EXPECT_TRUE(engine->EnumTree(
        session, query,
        [&](const ObjectRecord& object) {
            objects.push_back(object);
            return true;
        },
        count, error));
    for (const ObjectRecord& object : objects) {
        // Initialized by position: the empty braces are the content, which ReadContent then fills
        // piece by piece. Containers keep it empty.
        SServerEntry entry{object.type, object.size, {}, object.modified, object.originalChecksum};
        if (!ObjectRecord::IsContainerType(object.type)) {
            EXPECT_TRUE(engine->ReadContent(
                session, object.uuid,
                [&](const void* data, std::size_t size) {
                    entry.content.append(static_cast<const char*>(data), size);
                    return true;
                },
                error))
                << object.name << ": " << error.GetText();
        }
        // Cuts the starting path off. Below "/Shots", a file "shot.scn" in "/Shots/seq01" gets the
        // key "/seq01/shot.scn", and one directly in "/Shots" gets a slash and its name.
        tree[object.folderPath.substr(path.size()) + "/" + object.linkName] = entry;
    }
    engine->CloseSession(session, true);
    return tree;
}

// Whole seconds since the epoch, the unit in which the engine's date is compared with it. -1 means
// that the file could not be examined.
std::int64_t ModificationTime(const std::filesystem::path& file)
{
    struct stat info
    {
    };
    return ::stat(file.c_str(), &info) == 0 ? info.st_mtime : -1;
}

class QzServerImportTest : public QzServerTest
{
protected:
    // The base fixture has to come first, as it sets the naming root in which CreateDemo makes the
    // server. The folder without files is there to show that the import keeps empty folders.
    void SetUp() override
    {
        QzServerTest::SetUp();
        CreateDemo();
        m_admin = m_dir / "admin-password";
        WriteAll(m_admin, std::string(kAdminPassword) + "\n");
        m_tree = m_dir / "Shots";
        std::filesystem::create_directories(m_tree / "seq01" / "plates");
        std::filesystem::create_directories(m_tree / "empty folder");
    }

    // The Administrator's password comes from a file, so the cases give nothing but the options
    // that matter to them.
    SRun Import(std::vector<std::string> extra = {})
    {
        std::vector<std::string> arguments{"import", "Demo", m_tree.string(), "--admin-password-file", m_admin};
        arguments.insert(arguments.end(), extra.begin(), extra.end());
        return Run(arguments);
    }

    std::filesystem::path m_admin;
    std::filesystem::path m_tree;
};

// Imports a small tree with the awkward members on purpose: a large file, an empty one, an
// extension in capitals, an unknown type and a link that leads in a circle.
TEST_F(QzServerImportTest, CopiesTheTreeWithSizesDatesAndContents)
{
    // 600 * 1024 + 3 = 614403 bytes, a size that is no round number of blocks. The values repeat
    // every 256 bytes and shift by one every 1000, so a block that is lost, doubled or out of
    // order changes the content.
    std::string big(600 * 1024 + 3, '\0');
    for (std::size_t i = 0; i < big.size(); ++i)
        big[i] = static_cast<char>(i * 7 + i / 1000);
    struct SFile
    {
        std::string content;
        std::uint16_t type;
    };
    const std::map<std::string, SFile> files = {
        {"/cover.png", {"png bytes", 49}},
        {"/seq01/shot.scn", {"scene", 48}},
        {"/seq01/empty.obj", {"", 50}},
        {"/seq01/plates/plate_0001.EXR", {big, 49}},
    };
    for (const auto& [path, file] : files)
        WriteAll(m_tree.string() + path, file.content);
    WriteAll(m_tree / "seq01" / "notes.xyz", "unknown");
    // The link points to the folder above it, so an import that followed links would descend
    // without end. It has to be counted as skipped.
    std::filesystem::create_directory_symlink("..", m_tree / "seq01" / "plates" / "loop");

    const SRun run = Import();
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(Contains(run.out, "Imported 4 files")) << run.out;
    EXPECT_TRUE(Contains(run.out, "into \"/Shots\"")) << run.out;
    EXPECT_TRUE(Contains(run.out, "Skipped 1 symbolic links.")) << run.out;
    EXPECT_TRUE(Contains(run.out, "skipped 1 files of unknown type: seq01/notes.xyz\n")) << run.out;

    const std::map<std::string, SServerEntry> tree = ReadServerTree("/Shots");
    // Starts with the folders, to which the files are added. Neither the unknown file nor the link
    // is in the set, so the comparison below also fails when one of them was imported.
    std::set<std::string> expected = {"/seq01", "/seq01/plates", "/empty folder"};
    for (const auto& [path, file] : files)
        expected.insert(path);
    std::set<std::string> listed;
    for (const auto& [path, entry] : tree)
        listed.insert(path);
    EXPECT_EQ(listed, expected);
    for (const auto& [path, file] : files) {
        SCOPED_TRACE(path);
        const std::string& content = file.content;
        const auto found = tree.find(path);
        ASSERT_NE(found, tree.end());
        EXPECT_EQ(found->second.type, file.type);
        EXPECT_EQ(found->second.size, content.size());
        // Compared inside EXPECT_TRUE, because EXPECT_EQ would print more than 600 kilobytes on a
        // difference.
        EXPECT_TRUE(found->second.content == content);
        EXPECT_EQ(found->second.modified, ModificationTime(m_tree.string() + path));
        // The checksum is computed anew from the content that was written to disk, so it tests
        // both the import and what the engine gives back.
        EXPECT_EQ(found->second.originalChecksum,
                  CVOFChecksum::FromData(content.data(), content.size()).ToString(false));
    }
    EXPECT_EQ(tree.at("/seq01").type, ObjectRecord::kTypeFolder);

    // The same folder again is refused, and the first import stays as it was.
    const SRun again = Import();
    EXPECT_EQ(again.exitCode, 1);
    EXPECT_TRUE(Contains(again.err, "already has \"Shots\"")) << again.err;
    EXPECT_EQ(ReadServerTree("/Shots").size(), tree.size());
}

// An import normally becomes a project of its own at the top level. With --into it goes inside a
// container that exists, and the other runs show what happens when the target or the source does
// not.
TEST_F(QzServerImportTest, IntoPutsAFolderInsideAnExistingContainer)
{
    WriteAll(m_tree / "seq01" / "a.png", "a");
    SRun run = Import({"--into", "/data"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(Contains(run.out, "into \"/data/Shots\"")) << run.out;
    EXPECT_EQ(ReadServerTree("/data/Shots").at("/seq01/a.png").content, "a");

    run = Import({"--into", "/missing"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(Contains(run.err, "no folder or project \"/missing\"")) << run.err;
    run = Import({"--into", "data"});
    // A target without a leading slash is an argument error with 2, whereas the well-formed
    // "/missing" fails with 1 when it is looked up.
    EXPECT_EQ(run.exitCode, 2);
    run = Run({"import", "Demo", (m_dir / "nothing").string(), "--admin-password-file", m_admin});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(Contains(run.err, "is no folder")) << run.err;
}

// One bad name or unreadable file must not stop the import. The rest is imported, each refusal is
// reported with its path, and the exit code still tells that something is missing.
TEST_F(QzServerImportTest, ReportsRefusedNamesAndUnreadableFilesAndKeepsTheRest)
{
    WriteAll(m_tree / "good.png", "good");
    WriteAll(m_tree / "bad:name.png", "refused");
    std::filesystem::create_directory(m_tree / "bad|folder");
    // The name of this file is fine, but its folder is refused, so the file must not turn up
    // elsewhere in the tree.
    WriteAll(m_tree / "bad|folder" / "inside.png", "never");
    // Permissions do not keep the superuser from reading, so under that user the locked file is
    // imported and both expectations about it change.
    const bool asRoot = ::geteuid() == 0;
    WriteAll(m_tree / "locked.png", "locked");
    std::filesystem::permissions(m_tree / "locked.png", std::filesystem::perms::none);

    const SRun run = Import();
    // Given back right after the run and before the checks, so the file does not stay locked when
    // one of them ends the case.
    std::filesystem::permissions(m_tree / "locked.png", std::filesystem::perms::owner_all);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(Contains(run.err, "refuses \"" + (m_tree / "bad:name.png").string() + "\"")) << run.err;
    EXPECT_TRUE(Contains(run.err, "refuses the folder \"" + (m_tree / "bad|folder").string())) << run.err;
    if (!asRoot) {
        EXPECT_TRUE(Contains(run.err, "cannot read \"" + (m_tree / "locked.png").string() + "\"")) << run.err;
    }
    EXPECT_TRUE(Contains(run.err, "what was imported is kept")) << run.err;

    const std::map<std::string, SServerEntry> tree = ReadServerTree("/Shots");
    EXPECT_EQ(tree.at("/good.png").content, "good");
    // Refused names are never changed into accepted ones.
    for (const auto& [path, entry] : tree) {
        EXPECT_FALSE(Contains(path, "bad")) << path;
        EXPECT_FALSE(Contains(path, "inside")) << path;
    }
    EXPECT_EQ(tree.count("/locked.png"), asRoot ? 1u : 0u);
}

// Has more unknown files than the message lists, and enough known ones for several lines of
// progress.
TEST_F(QzServerImportTest, ListsAtMostTenUnknownFilesAndReportsProgress)
{
    // Adding 10 makes all numbers two digits long, so the order by name is the order of the
    // numbers. Of u10 to u21 the first ten are listed, and the dots stand for u20 and u21.
    for (int i = 0; i < 12; ++i)
        WriteAll(m_tree / ("u" + std::to_string(i + 10) + ".xyz"), "?");
    for (int i = 0; i < 20; ++i)
        WriteAll(m_tree / ("f" + std::to_string(i + 10) + ".png"), std::to_string(i));
    const SRun run = Import();
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(Contains(run.out, "skipped 12 files of unknown type: u10.xyz, u11.xyz, u12.xyz, u13.xyz, u14.xyz, "
                                  "u15.xyz, u16.xyz, u17.xyz, u18.xyz, u19.xyz, ...\n"))
        << run.out;
    // One early and one late line are looked for, which shows that the progress goes on through
    // the import.
    EXPECT_TRUE(Contains(run.out, "  2 of 20 files\n")) << run.out;
    EXPECT_TRUE(Contains(run.out, "  18 of 20 files\n")) << run.out;
}

} // namespace

namespace {

// A stateless type as the deleter, so the unique_ptr that uses it needs no function pointer passed
// along and frees the certificate on each way out.
struct X509Free
{
    void operator()(X509* certificate) const { X509_free(certificate); }
};

// The subject alternative names of a PEM certificate, "DNS:name" or "IP:address".
std::set<std::string> AlternativeNames(const std::string& pem)
{
    // The BIO reads the memory of pem in place and makes no copy, so pem has to outlive it; it is
    // freed as soon as the certificate has been parsed.
    BIO* bio = BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size()));
    std::unique_ptr<X509, X509Free> certificate(PEM_read_bio_X509(bio, nullptr, nullptr, nullptr));
    BIO_free(bio);
    std::set<std::string> names;
    if (!certificate)
        return names;
    // Gives a decoded list that the caller owns, or null when the certificate has no such
    // extension. The loop tests for null, and freeing null is harmless.
    auto* all =
        static_cast<GENERAL_NAMES*>(X509_get_ext_d2i(certificate.get(), NID_subject_alt_name, nullptr, nullptr));
    for (int i = 0; all != nullptr && i < sk_GENERAL_NAME_num(all); ++i) {
        int type = 0;
        const auto* value =
            static_cast<const ASN1_STRING*>(GENERAL_NAME_get0_value(sk_GENERAL_NAME_value(all, i), &type));
        // The strings carry their length and need not end with a zero byte, so the length is used
        // and not the first zero.
        const std::string bytes(reinterpret_cast<const char*>(ASN1_STRING_get0_data(value)),
                                static_cast<std::size_t>(ASN1_STRING_length(value)));
        char text[INET6_ADDRSTRLEN] = {};
        // An address is stored as raw bytes, 4 for IPv4 and 16 for IPv6, and is turned into text
        // here. The address ::1 therefore appears in the set as "IP:::1".
        if (type == GEN_IPADD)
            inet_ntop(bytes.size() == 4 ? AF_INET : AF_INET6, bytes.data(), text, sizeof text);
        names.insert(type == GEN_DNS ? "DNS:" + bytes : std::string("IP:") + text);
    }
    GENERAL_NAMES_free(all);
    return names;
}

// Keeps the set-user, set-group and sticky bits beside the nine permission bits, so a comparison
// with 0600 fails when one of those is set.
unsigned FileMode(const std::filesystem::path& file)
{
    struct stat info
    {
    };
    EXPECT_EQ(::stat(file.c_str(), &info), 0) << file;
    return info.st_mode & 07777;
}

// The value after "label: " on a line of text; empty when there is none.
std::string LineValue(const std::string& text, const std::string& label)
{
    const std::size_t start = text.find(label + ": ");
    if (start == std::string::npos)
        return {};
    // Skips the label and the two characters behind it. In "port: 5" the label starts at 0 and the
    // value at 6. When no line end follows, the length is larger than what is left and substr
    // stops at the end of the text.
    const std::size_t from = start + label.size() + 2;
    return text.substr(from, text.find('\n', from) - from);
}

} // namespace

// Makes a pair once with the defaults and once with given names and days, and compares the files,
// their modes and the printed fingerprint. It then checks that neither file is written over.
TEST_F(QzServerTest, CertWritesAPrivateKeyAndPrintsTheFingerprint)
{
    struct SCase
    {
        std::vector<std::string> names;
        std::set<std::string> expected;
        int days;
    };
    // Filled with zeros and passed with one byte less than its size, so the name ends with a zero
    // byte even when it is cut off.
    char host[256] = {};
    ::gethostname(host, sizeof host - 1);
    std::set<std::string> defaults{"DNS:localhost", "IP:127.0.0.1"};
    // A machine may have a name that cannot stand in a certificate, and the tool then leaves it
    // out. The expected set follows the same rule through the same function.
    if (kez::rpc::IsCertificateName(host))
        defaults.insert(std::string("DNS:") + host);
    const std::vector<SCase> cases = {
        {{}, defaults, 825},
        {{"files.example.org", "10.0.0.5", "::1"}, {"DNS:files.example.org", "IP:10.0.0.5", "IP:::1"}, 30},
    };
    int index = 0;
    for (const SCase& c : cases) {
        SCOPED_TRACE(index);
        const std::filesystem::path certificate = m_dir / ("out" + std::to_string(index) + ".crt");
        // The number is raised here, after both file names have used it, so certificate and key of
        // one case share it.
        const std::filesystem::path key = m_dir / ("out" + std::to_string(index++) + ".key");
        std::vector<std::string> arguments{"cert", "--out-cert", certificate.string(), "--out-key", key.string()};
        for (const std::string& name : c.names) {
            arguments.push_back("--name");
            arguments.push_back(name);
        }
        // For 825 the option is left out, which makes the first case a test of the default.
        if (c.days != 825)
            arguments.push_back("--days=" + std::to_string(c.days));
        const SRun run = Run(arguments);
        ASSERT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(FileMode(certificate), 0644u);
        EXPECT_EQ(FileMode(key), 0600u);
        const std::string pem = ReadAll(certificate);
        EXPECT_EQ(AlternativeNames(pem), c.expected);
        // The printed value is compared with a fingerprint computed here from the file, so it has
        // to describe the certificate that was really written.
        EXPECT_EQ(LineValue(run.out, "SHA-256 fingerprint"), "sha256:" + kez::rpc::FingerprintHex(pem)) << run.out;
        EXPECT_TRUE(Contains(run.out, "valid for " + std::to_string(c.days) + " days")) << run.out;
        EXPECT_FALSE(Contains(run.out + run.err, "PRIVATE KEY"));

        // Neither file is overwritten, and neither is made when one of them exists.
        const std::string keyBefore = ReadAll(key);
        const SRun again = Run(arguments);
        EXPECT_EQ(again.exitCode, 1);
        EXPECT_TRUE(Contains(again.err, "will not overwrite")) << again.err;
        EXPECT_EQ(ReadAll(certificate), pem);
        EXPECT_EQ(ReadAll(key), keyBefore);
        const std::filesystem::path fresh = m_dir / "fresh.key";
        // The certificate exists and the key does not. The command has to find that out before it
        // writes, or a key without its certificate would be left behind.
        const SRun half = Run({"cert", "--out-cert", certificate.string(), "--out-key", fresh.string()});
        EXPECT_EQ(half.exitCode, 1);
        EXPECT_FALSE(std::filesystem::exists(fresh));
    }
}

// A client can be told to accept exactly one certificate by its fingerprint. The case checks that
// the value from serve equals the one from cert, in a form that can be copied as it stands.
TEST_F(QzServerTest, ServePrintsTheFingerprintOfItsCertificateAsAPin)
{
    const std::filesystem::path certificate = m_dir / "pin.crt";
    const std::filesystem::path key = m_dir / "pin.key";
    const SRun made = Run({"cert", "--out-cert", certificate.string(), "--out-key", key.string()});
    ASSERT_EQ(made.exitCode, 0) << made.err;
    const std::string pin = "sha256:" + kez::rpc::FingerprintHex(ReadAll(certificate));
    // Seven characters for "sha256:" and 64 for the 32 bytes of the hash in hexadecimal.
    ASSERT_EQ(pin.size(), 7U + 64U);
    EXPECT_EQ(LineValue(made.out, "SHA-256 fingerprint"), pin);

    // The first certificate of a chain is the server's own.
    kez::rpc::SCertificatePair authority;
    std::string problem;
    ASSERT_TRUE(kez::rpc::MakeSelfSigned({"authority.example"}, 2, authority, problem)) << problem;
    const std::filesystem::path chain = m_dir / "chain.pem";
    // The server's certificate comes first and the other after it. A tool that took the last one,
    // or the hash of the whole file, would print another value.
    WriteAll(chain, ReadAll(certificate) + authority.certificatePem);
    const std::string missing = (m_dir / "missing.crt").string();
    struct SCase
    {
        std::vector<std::string> arguments;
        int exitCode;
        std::string out;
        const char* err;
    };
    // The expected output is the pin and a line end, nothing else, so that a script can use it
    // directly. The failing rows expect empty output. An empty err puts no demand on standard
    // error.
    const std::vector<SCase> cases = {
        {{"serve", "--cert", certificate.string(), "--print-fingerprint"}, 0, pin + "\n", ""},
        {{"serve", "--print-fingerprint", "--cert=" + chain.string()}, 0, pin + "\n", ""},
        // Nothing but the certificate is read: the other options need not hold.
        {{"serve", "--print-fingerprint", "--cert", certificate.string(), "--root", missing, "--listen", "x"},
         0,
         pin + "\n",
         ""},
        {{"serve", "--print-fingerprint", "--cert", key.string()}, 1, "", "holds no certificate"},
        {{"serve", "--print-fingerprint", "--cert", missing}, 1, "", "cannot open"},
    };
    for (const SCase& c : cases) {
        std::string label;
        for (const std::string& word : c.arguments)
            label += "[" + word + "]";
        SCOPED_TRACE(label);
        const SRun run = Run(c.arguments);
        EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
        EXPECT_EQ(run.out, c.out);
        EXPECT_TRUE(Contains(run.err, c.err)) << run.err;
        EXPECT_FALSE(Contains(run.out + run.err, "PRIVATE KEY"));
    }
}

namespace {

using kez::rpc::SCertificatePair;

// The sessions a process holds on a server, as rows of its database; -1 when they cannot be read.
int SessionRows(const std::filesystem::path& serverFolder, pid_t pid)
{
    sqlite3* db = nullptr;
    int rows = -1;
    const std::string file = (serverFolder / "server.kzqdb").string();
    // Opened without the flag that creates a file, so a wrong path gives -1 and leaves no empty
    // database behind. The time-out lets this wait for up to 30 seconds while the running service
    // writes.
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
        sqlite3_busy_timeout(db, 30000);
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT COUNT(*) FROM engine_sessions WHERE pid = ?1", -1, &statement, nullptr) ==
            SQLITE_OK) {
            sqlite3_bind_int64(statement, 1, pid);
            if (sqlite3_step(statement) == SQLITE_ROW)
                rows = sqlite3_column_int(statement, 0);
        }
        // Finalized before the database is closed, as an open statement would keep it from
        // closing; for a statement that was not prepared the call does nothing.
        sqlite3_finalize(statement);
    }
    sqlite3_close(db);
    return rows;
}

// A certificate pair for the loopback names, written beside the test's files.
class QzServerServeTest : public QzServerTest
{
protected:
    // Makes the pair in this process and not with the cert command, so a fault there does not fail
    // these cases too. The certificate text is kept in m_pair, because the client needs it as its
    // trusted root.
    void SetUp() override
    {
        QzServerTest::SetUp();
        std::string problem;
        ASSERT_TRUE(kez::rpc::MakeSelfSigned({"localhost", "127.0.0.1"}, 2, m_pair, problem)) << problem;
        m_certificate = m_dir / "serve.crt";
        m_key = m_dir / "serve.key";
        ASSERT_TRUE(kez::rpc::WritePair(m_pair, m_certificate, m_key, problem)) << problem;
    }

    // The serve command's arguments for the naming root, on a free loopback port.
    std::vector<std::string> ServeArguments() const
    {
        // Port 0 lets the system choose a free port, so runs side by side do not collide. The
        // service prints the port that it got.
        return {"serve", "--root",      m_root.string(), "--listen", "127.0.0.1:0", "--cert", m_certificate.string(),
                "--key", m_key.string()};
    }

    SCertificatePair m_pair;
    std::filesystem::path m_certificate;
    std::filesystem::path m_key;
};

} // namespace

// Each row has a certificate or key that cannot be used, so serve ends by itself. This also allows
// the warning about an open root to be tested without a running service.
TEST_F(QzServerServeTest, ServeFailsOnUnreadableCertificatesAndWarnsOfAnOpenRoot)
{
    // No server is made in this case, so nothing else has created the root, and serve refuses a
    // root that is no folder.
    std::filesystem::create_directories(m_root);
    const std::filesystem::path text = m_dir / "text.pem";
    WriteAll(text, "no PEM here\n");
    const std::string root = m_root.string();
    const std::string cert = m_certificate.string();
    const std::string key = m_key.string();
    struct SCase
    {
        mode_t rootMode;
        std::string certificate;
        std::string key;
        std::string message;
    };
    // The third row gives the key file as the certificate: it is good PEM of the wrong kind, and
    // has a message different from that of a file without any PEM. The last row differs from the
    // first in the mode of the root.
    const std::vector<SCase> cases = {
        {0700, (m_dir / "missing.crt").string(), key, "the certificate: cannot open"},
        {0700, text.string(), key, "the certificate: \"" + text.string() + "\" holds no PEM block"},
        {0700, key, key, "holds no certificate"},
        {0700, cert, (m_dir / "missing.key").string(), "the key: cannot open"},
        {0755, (m_dir / "missing.crt").string(), key, "the certificate: cannot open"},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.message + " " + std::to_string(c.rootMode));
        std::filesystem::permissions(m_root, static_cast<std::filesystem::perms>(c.rootMode));
        const SRun run =
            Run({"serve", "--root", root, "--listen", "127.0.0.1:0", "--cert", c.certificate, "--key", c.key});
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_TRUE(Contains(run.err, c.message)) << run.err;
        // Two truth values are compared, so the warning has to appear for mode 0755 and has to be
        // absent for 0700.
        EXPECT_EQ(Contains(run.err, "is open to other users (mode 0755)"), c.rootMode == 0755) << run.err;
        EXPECT_TRUE(run.out.empty()) << run.out;
    }
}

// Starts the service, uses it over the network as a client would, stops it by a signal, and then
// reads the database and the log to see what it left. SIGTERM and SIGINT have to give the same
// result.
TEST_F(QzServerServeTest, ServesTheRootsServersUntilAStopSignal)
{
    CreateDemo();
    for (const int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal == SIGTERM ? "SIGTERM" : "SIGINT");
        // The number of the signal is part of the name, so the second round does not meet a socket
        // file of the first.
        const std::filesystem::path socket = m_dir / ("serve" + std::to_string(signal) + ".sock");
        const std::filesystem::path log = m_dir / "serve.log";
        std::vector<std::string> arguments{KEZ_QZSERVER_BINARY};
        for (const std::string& word : ServeArguments())
            arguments.push_back(word);
        arguments.insert(arguments.end(), {"--unix", socket.string()});
        kez::test::PeerProcess serve;
        // Another root in the environment: --root is the one served.
        ASSERT_TRUE(serve.Start(arguments, {"KEZ_NAMING_ROOT=" + (m_dir / "elsewhere").string()}, log.string()));
        std::string line;
        ASSERT_TRUE(serve.ReadLine(line, std::chrono::seconds(60))) << ReadAll(log);
        ASSERT_EQ(line.rfind("listening ", 0), 0u) << line;
        unsigned long port = 0;
        // "listening " has 10 characters and the rest of the line is the port. The check on end
        // below asks that the number reaches to the end of the line, so anything behind it fails.
        const std::string portText = line.substr(10);
        const auto [end, ec] = std::from_chars(portText.data(), portText.data() + portText.size(), port);
        ASSERT_TRUE(ec == std::errc() && end == portText.data() + portText.size() && port > 0 && port <= 65535) << line;
        EXPECT_TRUE(std::filesystem::is_socket(socket));

        {
            std::shared_ptr<IServerEngine> engine;
            DBERROR error;
            kez::rpc::SEndpoint endpoint;
            endpoint.host = "127.0.0.1";
            endpoint.port = static_cast<std::uint16_t>(port);
            // The certificate is signed by itself, so it serves as its own root; without it the
            // client would have no reason to accept the service.
            endpoint.rootCertificates = m_pair.certificatePem;
            ASSERT_TRUE(kez::rpc::RemoteServerEngine::Connect(endpoint, "Demo", 19396, engine, error))
                << kez::test::TestServerRoot::Describe(error);
            SessionId session = 0;
            ASSERT_TRUE(engine->OpenSession({}, session, error)) << kez::test::TestServerRoot::Describe(error);
            UserRecord user;
            // The size of the log before and after each login shows that an accepted and a refused
            // login both write something, without fixing the wording.
            const std::size_t before = ReadAll(log).size();
            ASSERT_TRUE(engine->Login(session, "Administrator", kAdminPassword, user, error))
                << kez::test::TestServerRoot::Describe(error);
            const std::size_t afterLogin = ReadAll(log).size();
            EXPECT_GT(afterLogin, before);
            SessionId refused = 0;
            ASSERT_TRUE(engine->OpenSession({}, refused, error)) << kez::test::TestServerRoot::Describe(error);
            EXPECT_FALSE(engine->Login(refused, "Administrator", "not the password", user, error));
            EXPECT_EQ(error.GetCode(), EngineError::errCantLogin);
            EXPECT_GT(ReadAll(log).size(), afterLogin);
            // A name a client chose reaches the log escaped.
            EXPECT_FALSE(engine->Login(refused, "mallory\x1b[2J\r\nforged line", "x", user, error));
            // Two sessions were opened, one logged in and one refused, and both have rows on the
            // server under the process number of the service.
            EXPECT_GE(SessionRows(m_root / "LOCALHOST" / "Demo", serve.Pid()), 2);

            // The stop ends every session the service holds, on the server too.
            const pid_t pid = serve.Pid();
            ASSERT_TRUE(serve.Signal(signal));
            const int status = serve.Wait();
            ASSERT_TRUE(WIFEXITED(status)) << status;
            EXPECT_EQ(WEXITSTATUS(status), 0);
            EXPECT_EQ(SessionRows(m_root / "LOCALHOST" / "Demo", pid), 0);
            // The service is gone by now, so these calls are made for the client's side and their
            // outcome is not checked.
            engine->CloseSession(session, false);
            engine->CloseSession(refused, false);
        }

        // Every line has its UTC time; no password is ever logged.
        const std::string text = ReadAll(log);
        std::istringstream lines(text);
        int stamped = 0;
        for (std::string entry; std::getline(lines, entry);) {
            // Lines with this prefix are messages of the command itself and carry no time; the
            // rest of the log has to be stamped.
            if (entry.rfind("qzserver: ", 0) == 0)
                continue;
            EXPECT_TRUE(std::regex_search(entry, std::regex(R"(^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z )"))) << entry;
            ++stamped;
        }
        EXPECT_GE(stamped, 4) << text;
        EXPECT_TRUE(Contains(text, std::string("stopping on ") + (signal == SIGTERM ? "SIGTERM" : "SIGINT"))) << text;
        EXPECT_FALSE(Contains(text, kAdminPassword)) << text;
        EXPECT_FALSE(Contains(text, "not the password")) << text;
        // The user name in the refused login had an escape sequence and a line end in it. Neither
        // may reach the log as it is, because the part behind the line end would look like an
        // entry of its own.
        EXPECT_FALSE(HoldsControls(text)) << text;
        EXPECT_FALSE(Contains(text, "\nforged line")) << text;
    }
}
