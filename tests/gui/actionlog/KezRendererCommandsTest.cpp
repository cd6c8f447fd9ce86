/*
 * Checks the text side of the renderer commands without a running renderer. Tables of replies and
 * inputs cover the parsers, the list of known connections, the pool lookup and the building of the
 * connect command. The re-save sequence runs against a scripted link that answers by prefix and
 * logs each command, so both the outcome and the exact order of commands are compared. The last
 * case uses the real socket link, but with a port that keeps it from connecting.
 */
#include "gui/actionlog/KezRendererCommands.h"
#include "base/utilities/KezDebug.h"
#include "base/utilities/RecordingErrorReportUi.h"

#include <gtest/gtest.h>

#include <deque>
#include <optional>
#include <string>
#include <utility>
#include <vector>

using namespace kez::renderer;

namespace {

// A reply counts as connected only with the leading number 1, the word CONNECTED and a user,
// server, host and numeric port after it. Quotes, repeated blanks and trailing words do no harm,
// and the host comes back in upper case.
TEST(KezRendererCommands, ParsesTheDatabaseStatus)
{
    struct Case
    {
        const char* reply;
        bool ok;
        const char* status;
        const char* user;
        const char* server;
        const char* host;
        std::uint32_t port;
    };
    const std::vector<Case> cases = {
        {"1 CONNECTED alice main qzhost 6001", true, "CONNECTED", "alice", "main", "QZHOST", 6001},
        {"1 CONNECTED \"alice\"  \"main\" \"QzHost\" 6001", true, "CONNECTED", "alice", "main", "QZHOST", 6001},
        {"1   CONNECTED alice main h 1 trailing", true, "CONNECTED", "alice", "main", "H", 1},
        {"1 DISCONNECTED alice main qzhost 6001", false, "DISCONNECTED", "", "", "", 0},
        {"1 DISCONNECTED", false, "DISCONNECTED", "", "", "", 0},
        {"1 CONNECTED alice main qzhost", false, "CONNECTED", "", "", "", 0},
        {"1 CONNECTED alice main qzhost port", false, "CONNECTED", "", "", "", 0},
        {"1 CONNECTED alice main qzhost -5", false, "CONNECTED", "", "", "", 0},
        {"2 CONNECTED alice main qzhost 6001", false, "", "", "", "", 0},
        {"x CONNECTED alice main qzhost 6001", false, "", "", "", "", 0},
        {"1", false, "", "", "", "", 0},
        {"", false, "", "", "", "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply);
        // The old values show that a failed parse overwrites the outputs as well. "1 CONNECTED
        // alice main qzhost" lacks the port: the status still reads CONNECTED, but user, server
        // and host come back empty and the port is 0.
        std::string status = "old", user = "old", server = "old", host = "old";
        std::uint32_t port = 99;
        EXPECT_EQ(ParseKezDatabaseStatus(c.reply, status, user, server, host, port), c.ok);
        EXPECT_EQ(status, c.status);
        EXPECT_EQ(user, c.user);
        EXPECT_EQ(server, c.server);
        EXPECT_EQ(host, c.host);
        EXPECT_EQ(port, c.port);
    }
}

TEST(KezRendererCommands, ParsesTheVersionReply)
{
    const std::vector<std::pair<const char*, std::optional<DBVERSION>>> cases = {
        {"1 3.2.1.7", DBVERSION(3, 2, 1, 7, false)},
        {"1 kez v3.2", DBVERSION(3, 2, 0, 0, false)},
        {"1 ", std::nullopt},
        {"1", std::nullopt},
        {"1 none", std::nullopt},
        {"1 3.2 garbage", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [reply, expected] : cases) {
        SCOPED_TRACE(reply);
        DBVERSION version(9, 9, 9, 9, false);
        EXPECT_EQ(ParseKezVersion(reply, version), expected.has_value());
        // After a failed parse only the return value is checked, so callers should not count on
        // what the version then holds.
        if (expected) {
            EXPECT_EQ(version, *expected);
        }
    }
}

// User, server, host and port together identify a connection, so another port makes a new entry.
// An empty user, server or host is refused, and names are compared with regard to case.
TEST(KezRendererCommands, RemembersEachConnectionOnce)
{
    std::vector<SKezDbConnection> list;
    EXPECT_TRUE(AddKezDbConnection(list, "alice", "main", "HOST", 6001));
    EXPECT_FALSE(AddKezDbConnection(list, "alice", "main", "HOST", 6001));
    EXPECT_TRUE(AddKezDbConnection(list, "alice", "main", "HOST", 6002));
    EXPECT_FALSE(AddKezDbConnection(list, "", "main", "HOST", 6001));
    EXPECT_FALSE(AddKezDbConnection(list, "bob", "", "HOST", 6001));
    EXPECT_FALSE(AddKezDbConnection(list, "bob", "main", "", 6001));
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list.front(), (SKezDbConnection{"alice", "main", "HOST", 6001}));
    EXPECT_TRUE(FindKezDbConnection(list, "alice", "main", "HOST", 6002));
    EXPECT_FALSE(FindKezDbConnection(list, "Alice", "main", "HOST", 6001));
}

// The pool must follow the number after exactly one blank: "1  IMAGE" and "2IMAGE" both give
// nothing. The location path after the star is kept at this stage and cut off separately.
TEST(KezRendererCommands, FindsThePool)
{
    const std::vector<std::pair<const char*, std::optional<std::string>>> location = {
        {"1 IMAGE*/a/b", "IMAGE*/a/b"}, {"1 SCENE", "SCENE"}, {"1 ", std::nullopt},
        {"1  IMAGE", std::nullopt},     {"1", std::nullopt},  {"2IMAGE", std::nullopt},
    };
    for (const auto& [reply, pool] : location) {
        SCOPED_TRACE(reply);
        EXPECT_EQ(ParseLocationPool(reply), pool);
    }
    // Everything after the words "invalid location" is taken, including blanks within the path.
    EXPECT_EQ(ParseInvalidLocationPool("1 refused: invalid location SCENE*x y"), "SCENE*x y");
    EXPECT_EQ(ParseInvalidLocationPool("1 refused"), std::nullopt);
    EXPECT_EQ(CutPool("SCENE*x y"), "SCENE");
    EXPECT_EQ(CutPool("IMAGE"), "IMAGE");
    // An error needs its number in angle brackets, so "1 ERROR 7" is not one. The text found runs
    // from the word ERROR to the end of the reply.
    EXPECT_EQ(FindCommandError("1 failed ERROR <7> no"), "ERROR <7> no");
    EXPECT_EQ(FindCommandError("1 ERROR 7"), std::nullopt);
}

// A type without a pool gives a null pointer. The table has gaps, as 60 shows, and 315 lies just
// past the highest type listed here.
TEST(KezRendererCommands, NamesThePoolOfEachType)
{
    const std::vector<std::pair<unsigned short, const char*>> cases = {
        {47, "MATERIAL"},
        {48, "SCENE"},
        {49, "IMAGE"},
        {50, "GEOM"},
        {51, "FONT"},
        {148, "BASE_FONT"},
        {167, "SHARED_MEMORY_MAP"},
        {195, "AUDIO_CLIP"},
        {212, "MATERIAL_ADVANCED"},
        {248, "VIDEO_CLIP"},
        {256, "SUBSTANCE"},
        {274, "MATERIAL_DEFINITION"},
        {314, "FUSION_SHADER"},
        {0, nullptr},
        {1, nullptr},
        {60, nullptr},
        {315, nullptr},
    };
    for (const auto& [type, word] : cases) {
        SCOPED_TRACE(type);
        const char* found = GetPoolWordForType(type);
        // The text is compared only when a word is expected; otherwise the pointer itself must be
        // null.
        if (word) {
            EXPECT_STREQ(found, word);
        } else {
            EXPECT_EQ(found, nullptr);
        }
    }
}

// Fields are separated by single blanks without quoting, so a value with a blank, a quote or a
// control character would shift or break the command and is refused. An empty password drops the
// colon too, while a colon inside a password and bytes beyond ASCII pass unchanged.
TEST(KezRendererCommands, BuildsOnlyConnectCommandsItCanCarry)
{
    EXPECT_EQ(BuildConnectCommand("alice", "pw", "main", "HOST", 6001), "1 DATABASE CONNECT alice:pw main HOST 6001");
    EXPECT_EQ(BuildConnectCommand("alice", "", "main", "HOST", 6001), "1 DATABASE CONNECT alice main HOST 6001");
    EXPECT_EQ(BuildConnectCommand("j\xC3\xB6rg", "p:w", "main", "HOST", 1),
              "1 DATABASE CONNECT j\xC3\xB6rg:p:w main HOST 1");
    struct Refused
    {
        const char* field;
        std::string value;
    };
    // The user with an embedded NUL is given with its length of 6, because a plain literal would
    // end at the NUL and become the valid name "al".
    const std::vector<Refused> refused = {
        {"user", "al ice"},   {"user", "al\"ice"},  {"user", std::string("al\0ice", 6)},
        {"password", "p w"},  {"password", "p\"w"}, {"password", "p\nw"},
        {"server", "ma in"},  {"server", "ma\tin"}, {"host", "HO ST"},
        {"host", "HO\x7FST"}, {"user", ""},         {"server", ""},
        {"host", ""},
    };
    for (const Refused& r : refused) {
        SCOPED_TRACE(std::string(r.field) + ":" + r.value);
        // All four fields start out valid, and the conditional below yields a reference to the one
        // to be replaced. Each refusal is therefore due to a single bad value.
        std::string user = "alice", password = "pw", server = "main", host = "HOST";
        (r.field == std::string("user")       ? user
         : r.field == std::string("password") ? password
         : r.field == std::string("server")   ? server
                                              : host) = r.value;
        EXPECT_EQ(BuildConnectCommand(user, password, server, host, 6001), std::nullopt);
    }
}

// Backslashes become slashes and the text is cut at the last one. A program directly under the
// root and a bare file name both give an empty folder.
TEST(KezRendererCommands, CutsTheWorkingDirectory)
{
    const std::vector<std::pair<const wchar_t*, const wchar_t*>> cases = {
        {L"/opt/kez/kez.exe", L"/opt/kez"},
        {L"C:\\kez\\kez.exe", L"C:/kez"},
        {L"/kez.exe", L""},
        {L"kez.exe", L""},
        {L"", L""},
    };
    for (const auto& [path, folder] : cases)
        EXPECT_EQ(GetWorkingDirectoryOf(path), folder);
}

// Replies by command prefix; records what was sent.
class CScriptedLink : public IKezLink
{
public:
    // The first matching prefix wins, so a longer prefix has to stand before a shorter one that it
    // begins with. An entry without an answer makes the exchange fail.
    std::vector<std::pair<std::string, std::optional<std::string>>> script;
    std::vector<std::string> sent;

    bool Exchange(const std::string& command, std::string& reply) override
    {
        // Logged before the script is searched, so failed and unscripted commands appear in the
        // log too.
        sent.push_back(command);
        for (const auto& [prefix, answer] : script) {
            if (command.rfind(prefix, 0) == 0) {
                reply = answer.value_or("");
                return answer.has_value();
            }
        }
        // A command missing from the script fails like a lost connection, so an unexpected command
        // cannot pass as answered.
        reply.clear();
        return false;
    }
};

// The exchange looks for the pool in the location reply, then in the refusal of a plain GET, and
// last in the type table; then it saves and closes. Comparing the sent commands proves that
// nothing follows a failed step, for instance no CLOSE after a refused SAVE.
TEST(KezRendererCommands, RunsTheResaveExchange)
{
    const std::string uuid = "{U}";
    struct Case
    {
        const char* name;
        // Matters only when neither reply names a pool. Type 60 is not in the table, so SCENE in
        // the second case can only come from the refusal text, and the same type without such a
        // text ends in eNoPool.
        unsigned short type;
        std::vector<std::pair<std::string, std::optional<std::string>>> script;
        EResaveOutcome outcome;
        std::vector<std::string> sent;
        // Filled only when the location command itself reports an error. A refused save or close
        // leaves it empty, although its reply also holds an ERROR text.
        const char* error = "";
    };
    // An empty optional, used as an answer to stand for a failed exchange. On the location command
    // this ends the run with eSendFailed; on the plain GET after it, the type table is still
    // tried, and type 50 leads to GEOM.
    const std::optional<std::string> fail;
    const std::vector<Case> cases = {
        {"location gives the pool",
         49,
         {{"1 {U}*LOCATION_PATH", "1 IMAGE*/x"}, {"1 IMAGE SAVE", "1 ok"}, {"1 IMAGE CLOSE", "1 ok"}},
         EResaveOutcome::eSaved,
         {"1 {U}*LOCATION_PATH GET", "1 IMAGE SAVE {U}", "1 IMAGE CLOSE {U}"}},
        {"refused GET names the pool",
         60,
         {{"1 {U}*LOCATION_PATH", "1 "},
          {"1 {U} GET", "1 invalid location SCENE*a b"},
          {"1 SCENE SAVE", "1 ok"},
          {"1 SCENE CLOSE", "1 ok"}},
         EResaveOutcome::eSaved,
         {"1 {U}*LOCATION_PATH GET", "1 {U} GET", "1 SCENE SAVE {U}", "1 SCENE CLOSE {U}"}},
        {"type table as last resort",
         50,
         {{"1 {U}*LOCATION_PATH", "1 "}, {"1 {U} GET", fail}, {"1 GEOM", "1 ok"}},
         EResaveOutcome::eSaved,
         {"1 {U}*LOCATION_PATH GET", "1 {U} GET", "1 GEOM SAVE {U}", "1 GEOM CLOSE {U}"}},
        {"no pool",
         60,
         {{"1 {U}*LOCATION_PATH", "1 "}, {"1 {U} GET", "1 nothing"}},
         EResaveOutcome::eNoPool,
         {"1 {U}*LOCATION_PATH GET", "1 {U} GET"}},
        {"send failed", 49, {{"1 {U}*LOCATION_PATH", fail}}, EResaveOutcome::eSendFailed, {"1 {U}*LOCATION_PATH GET"}},
        {"command failed",
         49,
         {{"1 {U}*LOCATION_PATH", "1 x ERROR <3> gone"}},
         EResaveOutcome::eCommandFailed,
         {"1 {U}*LOCATION_PATH GET"},
         "ERROR <3> gone"},
        {"save refused",
         49,
         {{"1 {U}*LOCATION_PATH", "1 IMAGE"}, {"1 IMAGE SAVE", "1 ERROR <5>"}},
         EResaveOutcome::eSaveFailed,
         {"1 {U}*LOCATION_PATH GET", "1 IMAGE SAVE {U}"}},
        {"save lost",
         49,
         {{"1 {U}*LOCATION_PATH", "1 IMAGE"}, {"1 IMAGE SAVE", fail}},
         EResaveOutcome::eSaveFailed,
         {"1 {U}*LOCATION_PATH GET", "1 IMAGE SAVE {U}"}},
        {"close refused",
         49,
         {{"1 {U}*LOCATION_PATH", "1 IMAGE"}, {"1 IMAGE SAVE", "1 ok"}, {"1 IMAGE CLOSE", "1 ERROR <1>"}},
         EResaveOutcome::eCloseFailed,
         {"1 {U}*LOCATION_PATH GET", "1 IMAGE SAVE {U}", "1 IMAGE CLOSE {U}"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new link for each case keeps commands from an earlier one out of the log.
        CScriptedLink link;
        link.script = c.script;
        const SResaveResult result = RunResaveExchange(link, uuid, c.type);
        EXPECT_EQ(result.outcome, c.outcome);
        EXPECT_EQ(result.error, c.error);
        EXPECT_EQ(link.sent, c.sent);
    }
}

TEST(KezRendererCommands, PortZeroIsReportedAndNeverConnects)
{
    KezDebug::SetErrorReportUi(nullptr);
    // The recorder and the report state are shared by the whole process, so both are reset first;
    // the single report counted below is then this case's own.
    KezDebug::GetRecordingErrorReportUi().Reset();
    KezDebug::GetRecordingErrorReportUi().SetEcho(false);
    KezDebug::ResetReportStateForTests();
    CKezSocketLink link(0);
    // The old text shows that a failed exchange also empties the reply.
    std::string reply = "old";
    EXPECT_FALSE(link.Exchange("1 MAIN VERSION", reply));
    EXPECT_TRUE(reply.empty());
    EXPECT_EQ(KezDebug::GetRecordingErrorReportUi().GetReportCount(), 1u);
    EXPECT_TRUE(KezDebug::GetRecordingErrorReportUi().GetLastReport().report.continuable);
    // Resets the shared state again so that the report provoked here does not reach later cases.
    KezDebug::GetRecordingErrorReportUi().Reset();
    KezDebug::ResetReportStateForTests();
}

} // namespace
