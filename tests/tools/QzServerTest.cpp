#include "platform/kezdbi/engine/core/EngineError.h"
#include "platform/kezdbi/engine/core/ServerConnector.h"
#include "support/TestEnvironment.h"

#include "KezVersion.h"
#include "platform/kezdbi/VFileVersion.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <vector>

extern char** environ;

using namespace kez::engine;
using DBERROR = CVDBConstants::DBERROR;

namespace {

constexpr const char* kAdminPassword = "admin secret";
constexpr const char* kUserPassword = "jane's secret";

struct SRun
{
    int exitCode = -1;
    std::string out;
    std::string err;
};

std::string ReadAll(const std::filesystem::path& file)
{
    std::ifstream stream(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
}

void WriteAll(const std::filesystem::path& file, const std::string& text)
{
    std::ofstream stream(file, std::ios::binary | std::ios::trunc);
    stream << text;
}

bool Contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

// Each case has a naming root of its own; the tool inherits it through the environment.
class QzServerTest : public ::testing::Test
{
protected:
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
        const std::filesystem::path in = m_dir / "stdin";
        const std::filesystem::path out = m_dir / "stdout";
        const std::filesystem::path err = m_dir / "stderr";
        WriteAll(in, input);

        std::vector<std::string> words{KEZ_QZSERVER_BINARY};
        words.insert(words.end(), arguments.begin(), arguments.end());
        std::vector<char*> argv;
        for (std::string& word : words)
            argv.push_back(word.data());
        argv.push_back(nullptr);

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, in.c_str(), O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        pid_t pid = 0;
        const int spawned = ::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        SRun run;
        if (spawned != 0) {
            ADD_FAILURE() << "cannot start " << argv[0];
            return run;
        }
        int status = 0;
        if (::waitpid(pid, &status, 0) == pid && WIFEXITED(status))
            run.exitCode = WEXITSTATUS(status);
        run.out = ReadAll(out);
        run.err = ReadAll(err);
        return run;
    }

    void CreateDemo()
    {
        const SRun run = Run({"create", "Demo"}, std::string(kAdminPassword) + "\n");
        ASSERT_EQ(run.exitCode, 0) << run.err;
    }

    bool ServerExists(const std::string& name) const { return std::filesystem::exists(m_root / "LOCALHOST" / name); }

    // Whether user logs in to Demo with password, checked through the engine itself.
    bool CanLogIn(const std::string& user, const std::string& password)
    {
        std::shared_ptr<IServerEngine> engine;
        DBERROR error;
        if (!ServerConnector::Connect("LOCALHOST", "Demo", 19396, engine, error))
            return false;
        SessionId session = 0;
        if (!engine->OpenSession({}, session, error))
            return false;
        UserRecord record;
        const bool loggedIn = engine->Login(session, user, password, record, error);
        engine->CloseSession(session, true);
        return loggedIn;
    }

    std::filesystem::path m_dir;
    std::filesystem::path m_root;
    std::string m_previousRoot;
};

TEST_F(QzServerTest, CreatesServerAddsUserAndGroupAndListsThem)
{
    CreateDemo();

    SRun run = Run({"group", "add", "Demo", "Artists"}, std::string(kAdminPassword) + "\n");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    run = Run({"user", "add", "Demo", "jane", "--group", "Artists", "--full-name", "Jane Doe"},
              std::string(kAdminPassword) + "\n" + kUserPassword + "\n");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    run = Run({"user", "add", "Demo", "bob"}, std::string(kAdminPassword) + "\nbob pw");
    ASSERT_EQ(run.exitCode, 0) << run.err;

    run = Run({"ls", "Demo"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(Contains(run.out, "Administrators")) << run.out;
    EXPECT_TRUE(Contains(run.out, "jane  [Artists]  Jane Doe")) << run.out;
    EXPECT_TRUE(Contains(run.out, "bob  [Users]")) << run.out;

    run = Run({"servers"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(Contains(run.out, "LOCALHOST\n  Demo  port 19396\n")) << run.out;

    // The passwords are the lines as given, without their line ends.
    EXPECT_TRUE(CanLogIn("jane", kUserPassword));
    EXPECT_TRUE(CanLogIn("bob", "bob pw"));
    EXPECT_FALSE(CanLogIn("jane", std::string(kUserPassword) + "\n"));
}

TEST_F(QzServerTest, ReadsPasswordsFromFirstLineOfFiles)
{
    const std::filesystem::path adminFile = m_dir / "admin.pw";
    const std::filesystem::path userFile = m_dir / "user.pw";
    WriteAll(adminFile, std::string(kAdminPassword) + "\r\nnot part of it\n");
    WriteAll(userFile, kUserPassword);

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

TEST_F(QzServerTest, BadArgumentsExitTwoWithMessage)
{
    struct SCase
    {
        std::vector<std::string> arguments;
        const char* message;
    };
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
        {{"synth", "Demo"}, "--files N is needed"},
        {{"synth", "Demo", "--files", "0"}, "--files must be a number"},
        {{"synth", "Demo", "--files", "x"}, "--files must be a number"},
        {{"synth", "Demo", "--files", "10", "--per-folder", "-1"}, "--per-folder must be a number"},
        {{"demo"}, "missing argument"},
        {{"demo", "../Demo"}, "no valid server name"},
    };
    for (const SCase& c : cases) {
        std::string label;
        for (const std::string& word : c.arguments)
            label += "[" + word + "]";
        SCOPED_TRACE(label);
        const SRun run = Run(c.arguments, std::string(kAdminPassword) + "\n" + kUserPassword + "\n");
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_TRUE(Contains(run.err, c.message)) << run.err;
        EXPECT_FALSE(ServerExists("Demo"));
    }
}

TEST_F(QzServerTest, RefusesPasswordsGivenAsArguments)
{
    CreateDemo();
    const std::string secret = "visible-secret";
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
    const SRun list = Run({"ls", "Demo"});
    EXPECT_FALSE(Contains(list.out, "jane")) << list.out;
    EXPECT_FALSE(Contains(list.out, "Artists")) << list.out;
}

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
        {{"import", "/tmp"}, "", "not available yet"},
        {{"synth", "Missing", "--files", "10"}, admin, "no server \"Missing\""},
        {{"demo", "Demo"}, admin + "pw\n", "cannot create server \"Demo\""},
        {{"demo", "Other"}, admin, "no password on standard input"},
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
    EXPECT_FALSE(ServerExists("Other"));
    const SRun list = Run({"ls", "Demo"});
    EXPECT_FALSE(Contains(list.out, "jane")) << list.out;
}

TEST_F(QzServerTest, HelpDescribesCommandsAndExitsZero)
{
    for (const std::vector<std::string>& arguments : std::vector<std::vector<std::string>>{
             {"--help"}, {"help"}, {"create", "--help"}, {"user", "add", "--help"}, {"ls", "Demo", "-h", "--bad"}}) {
        SCOPED_TRACE(arguments.front());
        const SRun run = Run(arguments);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_TRUE(Contains(run.out, "Usage: qzserver")) << run.out;
        EXPECT_TRUE(Contains(run.out, "Not available yet")) << run.out;
        EXPECT_TRUE(Contains(run.out, "standard input")) << run.out;
    }
}

TEST_F(QzServerTest, ServersListsEveryNamingService)
{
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

} // namespace

// Every object below the top level, counted through the engine: files and containers.
struct STreeCount
{
    int files = 0;
    int containers = 0;
};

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
                ++(kez::engine::ObjectRecord::IsContainerType(object.type) ? count.containers : count.files);
                return true;
            },
            reported, error);
    }
    engine->CloseSession(session, true);
    return count;
}

TEST_F(QzServerTest, DemoMakesAServerOfProjectsUsersAndThousandsOfFiles)
{
    SRun run = Run({"demo", "Demo"}, std::string(kAdminPassword) + "\n" + kUserPassword + "\n");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(Contains(run.out, "Created demo server \"Demo\"")) << run.out;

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

TEST_F(QzServerTest, SynthAddsFilesInFoldersOfTheGivenSize)
{
    CreateDemo();
    SRun run = Run({"synth", "Demo", "--files", "2500", "--per-folder", "1000"}, std::string(kAdminPassword) + "\n");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(Contains(run.out, "Created 2500 files in 3 folders of \"Synthetic\"")) << run.out;
    const STreeCount count = CountTree("Demo", kAdminPassword);
    EXPECT_EQ(count.files, 2500);

    run = Run({"synth", "Demo", "--files", "10"}, std::string(kAdminPassword) + "\n");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(Contains(run.err, "already has \"Synthetic\"")) << run.err;
    run = Run({"synth", "Demo", "--files", "10"}, "wrong password\n");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(Contains(run.err, "password is wrong")) << run.err;
}

TEST(QzServerBinaryTest, CarriesTheProjectVersion)
{
    CVFileVersion version;
    ASSERT_TRUE(version.Initialize(KEZ_QZSERVER_BINARY, "FileVersion"));
    EXPECT_EQ(version.GetText(), KEZ_VERSION_TEXT);
    std::string product;
    ASSERT_TRUE(CVFileVersion::ReadEntry(KEZ_QZSERVER_BINARY, "ProductName", product));
    EXPECT_EQ(product, KEZ_PRODUCT_NAME);
}
