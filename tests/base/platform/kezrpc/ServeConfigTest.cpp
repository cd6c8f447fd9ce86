/*
 * Checks how the text of a serve configuration becomes limits, database entries and failover
 * peers, and which texts and files are refused. The tests are mostly tables: each row is parsed
 * into a fresh object, then the result, the problem text and the untouched fields are compared.
 * Parsing has two forms, one filling only the limits and one filling the whole configuration, and
 * both are run here on strings. The file tests go through the reading function instead, with real
 * files whose mode matters. Throughout, a refused text must leave the caller's object exactly as
 * it was.
 */
#include "base/platform/kezrpc/ServeConfig.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

using kez::rpc::SServiceLimits;

namespace {

// Compares field by field, so a field added to the limits must be added here too, or the tests
// below would pass without looking at it. Argument-dependent lookup searches the namespace of the
// limits and not this unnamed one, so EXPECT_EQ's templates would not find this operator; that is
// why the tests write EXPECT_TRUE(a == b).
bool operator==(const SServiceLimits& a, const SServiceLimits& b)
{
    return a.loginFailures == b.loginFailures && a.loginWindow == b.loginWindow && a.loginLockout == b.loginLockout &&
           a.message == b.message && a.rql == b.rql && a.sessions == b.sessions && a.streams == b.streams &&
           a.attaches == b.attaches && a.addressAttaches == b.addressAttaches;
}

TEST(ServeConfigTest, DefaultsAreTheDocumentedOnes)
{
    // Nothing is parsed here: the values come from the struct itself. Later tests use a
    // default-constructed object as their baseline, so a changed default shows up here by name and
    // value.
    const SServiceLimits limits;
    EXPECT_EQ(limits.loginFailures, 5u);
    EXPECT_EQ(limits.loginWindow, std::chrono::seconds(60));
    EXPECT_EQ(limits.loginLockout, std::chrono::seconds(30));
    // 1048576 is 1024 * 1024, and it is also the smallest value limit.message accepts, so this
    // default can be raised by a configuration but not lowered.
    EXPECT_EQ(limits.message, 1048576u);
    EXPECT_EQ(limits.rql, 1048576u);
    EXPECT_EQ(limits.sessions, 1024u);
    EXPECT_EQ(limits.streams, 256u);
    EXPECT_EQ(limits.attaches, 4u);
    EXPECT_EQ(limits.addressAttaches, 256u);
    const kez::rpc::SServeConfig config;
    EXPECT_TRUE(config.failoverPeers.empty());
    EXPECT_EQ(config.failoverTimeout, std::chrono::seconds(2));
}

// Each row states only what its text changes. Because whole objects are compared, a key that wrote
// to the wrong field, or disturbed a second one, would fail even though the intended field is
// right.
TEST(ServeConfigTest, GoodTextsSetTheirKeysAndLeaveTheRest)
{
    struct SCase
    {
        std::string text;
        // Edits a default object into the expected result; an empty body means the text must
        // change nothing.
        std::function<void(SServiceLimits&)> expect;
    };
    // Between them the rows fix the line format: blank lines and lines starting with #, even
    // indented ones, are skipped, spaces and tabs around key and value are dropped, both line
    // endings work, and the last line needs no newline. Several values sit on the ends of their
    // ranges, such as 1 and 1000.
    const std::vector<SCase> cases{
        {"", [](SServiceLimits&) {}},
        {"# nothing but a comment\n\n   \n", [](SServiceLimits&) {}},
        {"login.failures = 3\n", [](SServiceLimits& l) { l.loginFailures = 3; }},
        {"login.window=120\r\nlogin.lockout =\t600\r\n",
         [](SServiceLimits& l) {
             l.loginWindow = std::chrono::seconds(120);
             l.loginLockout = std::chrono::seconds(600);
         }},
        {"  limit.message = 67108864  \nlimit.rql = 1\n",
         [](SServiceLimits& l) {
             // 67108864 is 64 * 1048576, the largest value accepted for limit.message and
             // limit.rql; the 1 on the next line is the smallest for limit.rql.
             l.message = 67108864;
             l.rql = 1;
         }},
        {"limit.sessions = 1\nlimit.streams = 65536", // no newline at the end
         [](SServiceLimits& l) {
             l.sessions = 1;
             l.streams = 65536;
         }},
        {"limit.attaches = 64\nlimit.address = 1\n",
         [](SServiceLimits& l) {
             l.attaches = 64;
             // The key limit.address fills addressAttaches, a pairing that cannot be guessed from
             // the key alone.
             l.addressAttaches = 1;
         }},
        {"  # indented comment\nlogin.failures = 1000\n", [](SServiceLimits& l) { l.loginFailures = 1000; }},
    };
    for (const SCase& c : cases) {
        SServiceLimits limits;
        SServiceLimits expected;
        // Starts from the defaults just as the parsed object does, so keys absent from the text
        // are expected to keep their default values.
        c.expect(expected);
        std::string problem;
        EXPECT_TRUE(kez::rpc::ParseServeConfig(c.text, limits, problem)) << c.text << ": " << problem;
        EXPECT_TRUE(limits == expected) << c.text;
    }
}

// A bad line refuses the whole text, the limits as they were, naming the line.
TEST(ServeConfigTest, ABadLineRefusesTheWholeText)
{
    // Messages are compared whole, so changing the wording or a range in the parser means changing
    // it here. The first three rows put a valid line before the bad one; without it a parser that
    // applied lines as it went could not be caught. The row with a trailing "# three" shows that a
    // comment must have its own line, and the 23-digit number must be refused as out of range, not
    // wrapped into some smaller value.
    const std::vector<std::pair<std::string, std::string>> cases{
        {"login.failures = 3\nlimit.streams\n", "line 2: \"key = value\" expected"},
        {"login.failures = 3\nlogin.faliures = 4\n", "line 2: unknown key \"login.faliures\""},
        {"login.failures = 3\n# again\nlogin.failures = 4\n", "line 3: login.failures is given twice"},
        {"login.failures = 0\n", "line 1: login.failures takes a number from 1 to 1000"},
        {"login.failures = 1001\n", "line 1: login.failures takes a number from 1 to 1000"},
        {"login.failures = -1\n", "line 1: login.failures takes a number from 1 to 1000"},
        {"login.failures = 3 # three\n", "line 1: login.failures takes a number from 1 to 1000"},
        {"login.window = 60s\n", "line 1: login.window takes a number from 1 to 86400"},
        {"login.lockout =\n", "line 1: login.lockout takes a number from 1 to 86400"},
        {"limit.message = 1048575\n", "line 1: limit.message takes a number from 1048576 to 67108864"},
        {"limit.message = 99999999999999999999999\n", "line 1: limit.message takes a number from 1048576 to 67108864"},
        {"limit.rql = 0x10\n", "line 1: limit.rql takes a number from 1 to 67108864"},
        {"limit.sessions = 65537\n", "line 1: limit.sessions takes a number from 1 to 65536"},
        {"limit.streams = 1.5\n", "line 1: limit.streams takes a number from 1 to 65536"},
        {"limit.attaches = 65\n", "line 1: limit.attaches takes a number from 1 to 64"},
        {"limit.address = 0\n", "line 1: limit.address takes a number from 1 to 65536"},
        {"= 5\n", "line 1: unknown key \"\""},
        {"LOGIN.FAILURES = 5\n", "line 1: unknown key \"LOGIN.FAILURES\""},
    };
    for (const auto& [text, message] : cases) {
        SServiceLimits limits;
        std::string problem;
        EXPECT_FALSE(kez::rpc::ParseServeConfig(text, limits, problem)) << text;
        EXPECT_EQ(problem, message) << text;
        // In the row with login.failures = 3 followed by a bad line, loginFailures must still be
        // 5, not 3.
        EXPECT_TRUE(limits == SServiceLimits()) << "half applied: " << text;
    }
}

using Keywords = std::vector<std::pair<std::string, std::string>>;

// Looks an entry up without creating it and returns a copy of its keywords. A missing entry and
// one without keywords both give an empty list, so tests that care about the difference also check
// pgEntries itself.
Keywords KeywordsOf(const kez::rpc::SServeConfig& config, const std::string& entry)
{
    const auto found = config.pgEntries.find(entry);
    return found == config.pgEntries.end() ? Keywords{} : found->second.keywords;
}

TEST(ServeConfigPgTest, EntriesGetTheirKeywordsInTheOrderGiven)
{
    // The limit in the middle of the entry's lines must neither end the entry nor disturb its
    // order. The password value holds both # and =, so the key ends at the first = and the rest is
    // taken literally. The last line has an entry name with a capital, an underscore, a digit and
    // a hyphen, plus surrounding blanks and a carriage return that must not reach the value.
    const std::string text = "# databases\n"
                             "pg.main.host = db1.example.net,db2.example.net\n"
                             "pg.main.port = 5432,5433\n"
                             "pg.main.dbname = kez\n"
                             "pg.main.user = kez_serve\n"
                             "pg.main.password = p#ss = word\n"
                             "limit.sessions = 9\n"
                             "pg.main.sslmode = verify-full\n"
                             "pg.main.sslrootcert = /etc/kez/ca.pem\n"
                             "pg.main.sslcert = /etc/kez/client.pem\n"
                             "pg.main.sslkey = /etc/kez/client.key\n"
                             "pg.main.connect_timeout = 10\n"
                             "pg.main.target_session_attrs = read-write\n"
                             "pg.main.application_name = kez serve\n"
                             "pg.main.readonly_user = kez_reader\n"
                             "pg.main.readonly_password = r3ad\n"
                             "  pg.Other_2-b.dbname=other  \r\n";
    kez::rpc::SServeConfig config;
    std::string problem;
    // ASSERT stops the test here, since the comparisons below mean nothing if the text was
    // refused.
    ASSERT_TRUE(kez::rpc::ParseServeConfig(text, config, problem)) << problem;
    EXPECT_EQ(config.limits.sessions, 9u);
    ASSERT_EQ(config.pgEntries.size(), 2u);
    // The keywords are a list of pairs, so equality covers order as well as content: host first,
    // readonly_password last. Numbers stay text, as "10" for connect_timeout shows.
    EXPECT_EQ(KeywordsOf(config, "main"), (Keywords{{"host", "db1.example.net,db2.example.net"},
                                                    {"port", "5432,5433"},
                                                    {"dbname", "kez"},
                                                    {"user", "kez_serve"},
                                                    {"password", "p#ss = word"},
                                                    {"sslmode", "verify-full"},
                                                    {"sslrootcert", "/etc/kez/ca.pem"},
                                                    {"sslcert", "/etc/kez/client.pem"},
                                                    {"sslkey", "/etc/kez/client.key"},
                                                    {"connect_timeout", "10"},
                                                    {"target_session_attrs", "read-write"},
                                                    {"application_name", "kez serve"},
                                                    {"readonly_user", "kez_reader"},
                                                    {"readonly_password", "r3ad"}}));
    EXPECT_EQ(KeywordsOf(config, "Other_2-b"), (Keywords{{"dbname", "other"}}));
    // An entry name of 64 characters is one.
    const std::string longest(64, 'e');
    // Parses into the same object on purpose: it still holds the two entries of the first text.
    ASSERT_TRUE(kez::rpc::ParseServeConfig("pg." + longest + ".dbname = d\n", config, problem)) << problem;
    EXPECT_EQ(KeywordsOf(config, longest), (Keywords{{"dbname", "d"}}));
    // A successful parse replaces the entries and does not merge them: two entries before, one
    // after. The message describes the failure.
    EXPECT_EQ(config.pgEntries.size(), 1u) << "entries of an earlier text stay";

    // The limits-only form reads such a file too and takes its limits.
    SServiceLimits limits;
    ASSERT_TRUE(kez::rpc::ParseServeConfig(text, limits, problem)) << problem;
    EXPECT_EQ(limits.sessions, 9u);
}

// A bad database line refuses the whole text, naming the line, and no problem text ever holds
// a value of the text: the values hold passwords.
TEST(ServeConfigPgTest, ABadDatabaseLineRefusesTheWholeTextWithoutItsValue)
{
    // A recognisable marker that stands in the value of most rows, so that a problem text quoting
    // its line would give itself away.
    const std::string secret = "Sw0rdf1sh-secret";
    const std::string good = "pg.main.dbname = kez\npg.main.password = " + secret + "\n";
    const std::vector<std::pair<std::string, std::string>> cases{
        {good + "pg.main.passwd = " + secret + "\n", "line 3: unknown key \"pg.main.passwd\"; an entry takes host, "},
        {good + "pg.main.password = " + secret + "\n", "line 3: pg.main.password is given twice"},
        {good + "pg.main.host = a\npg.main.host = " + secret + "\n", "line 4: pg.main.host is given twice"},
        {good + "pg.main = " + secret + "\n", "line 3: unknown key \"pg.main\""},
        {good + "pg.main. = " + secret + "\n", "line 3: unknown key \"pg.main.\""},
        {good + "pg.main.ssl.mode = " + secret + "\n", "line 3: unknown key \"pg.main.ssl.mode\""},
        {good + "pg.main.HOST = " + secret + "\n", "line 3: unknown key \"pg.main.HOST\""},
        {good + "pg..host = " + secret + "\n", "line 3: \"pg..host\": an entry's name has 1 to 64 letters"},
        {good + "pg.ma in.host = " + secret + "\n", "line 3: \"pg.ma in.host\": an entry's name has"},
        {good + "pg.m\xc3\xa4in.host = " + secret + "\n", "line 3: \"pg.m\xc3\xa4in.host\": an entry's name has"},
        {good + "pg." + std::string(65, 'e') + ".host = " + secret + "\n",
         "line 3: \"pg." + std::string(65, 'e') + ".host\": an entry's name has 1 to 64"},
        {good + "pg.main.port = 0\n",
         "line 3: pg.main.port takes a port from 1 to 65535, or one per host separated by commas"},
        {good + "pg.main.port = 65536\n",
         "line 3: pg.main.port takes a port from 1 to 65535, or one per host separated by commas"},
        {good + "pg.main.port = 5432x\n",
         "line 3: pg.main.port takes a port from 1 to 65535, or one per host separated by commas"},
        {good + "pg.main.port = 5432,\n",
         "line 3: pg.main.port takes a port from 1 to 65535, or one per host separated by commas"},
        {good + "pg.main.port = 5432,,5433\n",
         "line 3: pg.main.port takes a port from 1 to 65535, or one per host separated by commas"},
        {good + "pg.main.connect_timeout = 0\n", "line 3: pg.main.connect_timeout takes seconds from 1 to 3600"},
        {good + "pg.main.sslmode = " + secret + "\n", "line 3: pg.main.sslmode takes disable, allow, prefer,"},
        {good + "pg.main.target_session_attrs = " + secret + "\n", "line 3: pg.main.target_session_attrs takes any"},
        {good + "pg.main.user =\n", "line 3: pg.main.user needs a value"},
        {"pg.main.dbname = kez\npg.main.password = " + secret + "\x01\n",
         "line 2: pg.main.password holds a control character"},
        {"pg.main.password = " + secret + "\n", "line 1: the entry \"main\" needs pg.main.dbname"},
        {"pg.a.dbname = x\npg.b.host = h\npg.b.password = " + secret + "\n",
         "line 2: the entry \"b\" needs pg.b.dbname"},
        {good + "pg.main.readonly_user = reader\n",
         "line 1: the entry \"main\" needs both pg.main.readonly_user and pg.main.readonly_password"},
        {good + "pg.main.readonly_password = " + secret + "\n",
         "line 1: the entry \"main\" needs both pg.main.readonly_user and pg.main.readonly_password"},
        {good + "login.failures = 0\n", "line 3: login.failures takes a number from 1 to 1000"},
    };
    for (const auto& [text, message] : cases) {
        kez::rpc::SServeConfig config;
        // An entry from before the parse, so the checks below can tell an untouched object from
        // one that was cleared.
        config.pgEntries["kept"].Set("dbname", "kept");
        std::string problem;
        EXPECT_FALSE(kez::rpc::ParseServeConfig(text, config, problem)) << text;
        // A position of 0 means the problem starts with the expected text; a match further in
        // would fail.
        EXPECT_EQ(problem.find(message), 0u) << "problem: " << problem << "\nexpected: " << message;
        // Searches for the first part of the marker only, so a shortened quotation is caught as
        // well.
        EXPECT_EQ(problem.find("Sw0rdf1sh"), std::string::npos) << problem;
        EXPECT_EQ(KeywordsOf(config, "kept"), (Keywords{{"dbname", "kept"}})) << "half applied: " << text;
        // Together with the check above this proves nothing was added: an entry "main" left over
        // from the valid lines would make the size 2.
        EXPECT_EQ(config.pgEntries.size(), 1u) << text;
        EXPECT_TRUE(config.limits == SServiceLimits()) << text;
    }
}

using Peers = std::vector<std::pair<std::string, std::uint16_t>>;

TEST(ServeConfigFailoverTest, PeersKeepTheirOrderAndTheTimeOutItsDefaultUnlessGiven)
{
    struct SCase
    {
        std::string text;
        // Expected host and port pairs in the order written; the order is part of the comparison.
        Peers peers;
        std::chrono::seconds timeout;
    };
    std::string sixteen;
    Peers sixteenPeers;
    // Builds "db.example.net:1,db.example.net:2," and so on up to port 16, the largest list
    // accepted. The ports differ because a repeated peer would be refused as a duplicate.
    for (std::uint16_t port = 1; port <= 16; ++port) {
        sixteen += (port == 1 ? "" : ",") + std::string("db.example.net:") + std::to_string(port);
        sixteenPeers.emplace_back("db.example.net", port);
    }
    // Blanks around the commas are dropped, ports 1 and 65535 are both accepted, and an IPv6 host
    // keeps its brackets in the parsed pair. The timeout rows use 1 and 3600, the ends of its
    // range.
    const std::vector<SCase> cases{
        {"", {}, std::chrono::seconds(2)},
        {"failover.peers = serve2.example.net:19396\n", {{"serve2.example.net", 19396}}, std::chrono::seconds(2)},
        {"failover.peers = b.example.net:1 ,a.example.net:65535,\t10.0.0.7:19396, [fe80::1]:5\nfailover.timeout = 30\n",
         {{"b.example.net", 1}, {"a.example.net", 65535}, {"10.0.0.7", 19396}, {"[fe80::1]", 5}},
         std::chrono::seconds(30)},
        // The same host on another port, or another host on the same port, is another serve.
        {"failover.peers = h:1, h:2, [::1]:1, [::2]:1\n",
         {{"h", 1}, {"h", 2}, {"[::1]", 1}, {"[::2]", 1}},
         std::chrono::seconds(2)},
        {"failover.peers = " + sixteen + "\nfailover.timeout = 3600\n", sixteenPeers, std::chrono::seconds(3600)},
        // Taken, though it applies only with peers.
        {"failover.timeout = 1\n", {}, std::chrono::seconds(1)},
    };
    for (const SCase& c : cases) {
        kez::rpc::SServeConfig config;
        // Present before the parse so that rows without failover.peers prove something: their
        // expected list is empty, so a successful parse must drop the earlier peer.
        config.failoverPeers = {{"earlier.example.net", 1}};
        std::string problem;
        ASSERT_TRUE(kez::rpc::ParseServeConfig(c.text, config, problem)) << c.text << ": " << problem;
        EXPECT_EQ(config.failoverPeers, c.peers) << c.text;
        EXPECT_EQ(config.failoverTimeout, c.timeout) << c.text;
    }
}

// A bad failover line refuses the whole text, naming the line and the place of a bad peer, never
// its text.
TEST(ServeConfigFailoverTest, ABadFailoverLineRefusesTheWholeText)
{
    // The fixed part of the message for a malformed peer. What follows it is only the peer's
    // position, counted from 1.
    const std::string form = "failover.peers takes HOST:PORT[, HOST:PORT ...] with HOST a host name, an IPv4 "
                             "address or a bracketed IPv6 address and PORT from 1 to 65535; ";
    // Builds "h:1, h:2" up to "h:17", one more than allowed. All the peers are well formed and
    // distinct, so the count is the only reason to refuse the list.
    std::string seventeen;
    for (int port = 1; port <= 17; ++port)
        seventeen += (port == 1 ? "" : ", ") + std::string("h:") + std::to_string(port);
    // An empty piece between or after commas counts as a peer: "a:1,,b:2" fails at peer 2.
    // Duplicates are found by meaning, not spelling: host names match regardless of case, and two
    // spellings of the IPv6 loopback with the same port are one peer. Hosts meant to stay out of
    // the message contain the word "secret", which the check below looks for.
    const std::vector<std::pair<std::string, std::string>> cases{
        {"failover.peers =\n", "line 1: " + form + "peer 1 is none"},
        {"failover.peers = secret-host\n", "line 1: " + form + "peer 1 is none"},
        {"failover.peers = a:1, secret-host:0\n", "line 1: " + form + "peer 2 is none"},
        {"failover.peers = a:1, secret-host:65536\n", "line 1: " + form + "peer 2 is none"},
        {"failover.peers = a:1, secret-host:1x\n", "line 1: " + form + "peer 2 is none"},
        {"failover.peers = a:1,,b:2\n", "line 1: " + form + "peer 2 is none"},
        {"failover.peers = a:1,\n", "line 1: " + form + "peer 2 is none"},
        {"failover.peers = :1\n", "line 1: " + form + "peer 1 is none"},
        {"failover.peers = secret_host:1\n", "line 1: " + form + "peer 1 is none"},
        {"failover.peers = -secret:1\n", "line 1: " + form + "peer 1 is none"},
        {"failover.peers = secret host:1\n", "line 1: " + form + "peer 1 is none"},
        {"failover.peers = ::1:5\n", "line 1: " + form + "peer 1 is none"},
        {"failover.peers = [secret]:5\n", "line 1: " + form + "peer 1 is none"},
        {"failover.peers = [::1:5\n", "line 1: " + form + "peer 1 is none"},
        {"failover.peers = []:5\n", "line 1: " + form + "peer 1 is none"},
        {"failover.peers = [fe80::1%eth0]:5\n", "line 1: " + form + "peer 1 is none"},
        {"failover.peers = a:1, secret.example.net:2, SECRET.Example.NET:2\n",
         "line 1: failover.peers names peer 2 again as peer 3"},
        {"failover.peers = [::1]:7, [0:0::1]:7\n", "line 1: failover.peers names peer 1 again as peer 2"},
        {"failover.peers = " + seventeen + "\n", "line 1: failover.peers takes at most 16 peers"},
        {"failover.peers = a:1\n# again\nfailover.peers = b:2\n", "line 3: failover.peers is given twice"},
        {"failover.timeout = 0\n", "line 1: failover.timeout takes seconds from 1 to 3600"},
        {"failover.timeout = 3601\n", "line 1: failover.timeout takes seconds from 1 to 3600"},
        {"failover.timeout = 2s\n", "line 1: failover.timeout takes seconds from 1 to 3600"},
        {"failover.timeout = 2\nfailover.timeout = 3\n", "line 2: failover.timeout is given twice"},
        {"failover.peers = a:1\nfailover.peer = b:2\n", "line 2: unknown key \"failover.peer\""},
    };
    for (const auto& [text, message] : cases) {
        kez::rpc::SServeConfig config;
        // Both values differ from what a new object holds, the timeout being 9 and not 2, so a
        // refusal that reset the fields to their defaults would fail just like one that applied
        // half the text.
        config.failoverPeers = {{"kept.example.net", 1}};
        config.failoverTimeout = std::chrono::seconds(9);
        std::string problem;
        EXPECT_FALSE(kez::rpc::ParseServeConfig(text, config, problem)) << text;
        EXPECT_EQ(problem, message) << text;
        // None of the expected messages contains this word, so if the comparison above fails, this
        // line tells whether the new wording quotes the peer.
        EXPECT_EQ(problem.find("secret"), std::string::npos) << problem;
        EXPECT_EQ(config.failoverPeers, (Peers{{"kept.example.net", 1}})) << "half applied: " << text;
        EXPECT_EQ(config.failoverTimeout, std::chrono::seconds(9)) << "half applied: " << text;
    }
}

// Gives each test its own folder for real files, created before the test and removed after it,
// because modes and links cannot be checked on strings.
class ServeConfigFileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The process id keeps parallel runs apart and the test name keeps tests within one run
        // apart.
        m_folder =
            std::filesystem::temp_directory_path() / ("serve-config-" + std::to_string(::getpid()) + "-" +
                                                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what an interrupted run with the same process id may have left; a leftover
        // "link", for one, would make create_symlink throw.
        std::filesystem::remove_all(m_folder);
        std::filesystem::create_directories(m_folder);
    }
    void TearDown() override { std::filesystem::remove_all(m_folder); }

    // Creates the file and sets its exact mode. The mode needs its own chmod because a newly
    // created file gets its permissions through the umask, which differs between environments.
    std::filesystem::path Write(const std::string& name, const std::string& text, mode_t mode)
    {
        const std::filesystem::path file = m_folder / name;
        // The stream is a temporary, destroyed at the end of this statement, so the text is
        // written and the file closed before the mode changes.
        std::ofstream(file) << text;
        // EXPECT and not ASSERT, because a failed ASSERT returns without a value and this function
        // must return a path.
        EXPECT_EQ(::chmod(file.c_str(), mode), 0);
        return file;
    }

    std::filesystem::path m_folder;
};

TEST_F(ServeConfigFileTest, OnlyAPrivateRegularFileOfThisUserIsRead)
{
    // The accepted case comes first: it shows that the text and the folder are fine, so the
    // refusals below are due to what each row changes.
    const std::filesystem::path good = Write("good", "limit.sessions = 7\n", 0600);
    SServiceLimits limits;
    std::string problem;
    ASSERT_TRUE(kez::rpc::ReadServeConfig(good, limits, problem)) << problem;
    EXPECT_EQ(limits.sessions, 7u);

    // Points at the file that was just read successfully, so only its being a link can cause the
    // refusal.
    const std::filesystem::path link = m_folder / "link";
    std::filesystem::create_symlink(good, link);
    struct SCase
    {
        std::filesystem::path file;
        std::string problem;
    };
    // The mode must be exactly 0600: 0400 gives fewer rights and is refused all the same. The
    // limit of 8 differs from the default 1024, so a value taken from a refused file would be
    // noticed. The last row has the right mode and fails in the parser, whose line number must
    // survive into the file's problem.
    const std::vector<SCase> cases{
        {Write("group", "limit.sessions = 8\n", 0640), "has mode 0640; it must be 0600 (chmod 600 it)"},
        {Write("world", "limit.sessions = 8\n", 0604), "has mode 0604; it must be 0600 (chmod 600 it)"},
        {Write("exec", "limit.sessions = 8\n", 0700), "has mode 0700; it must be 0600 (chmod 600 it)"},
        {Write("readonly", "limit.sessions = 8\n", 0400), "has mode 0400; it must be 0600 (chmod 600 it)"},
        {link, "is a symbolic link, not a regular file"},
        {m_folder, "is not a regular file"},
        {m_folder / "missing", "cannot be read"},
        {Write("bad", "limit.sessions = 8\nlimit.bogus = 1\n", 0600), ", line 2: unknown key \"limit.bogus\""},
    };
    for (const SCase& c : cases) {
        SServiceLimits read;
        // The string is shared by all rows; clearing it keeps an earlier row's text from
        // satisfying this one.
        problem.clear();
        EXPECT_FALSE(kez::rpc::ReadServeConfig(c.file, read, problem)) << c.file;
        EXPECT_NE(problem.find(c.problem), std::string::npos) << problem;
        EXPECT_EQ(problem.find('"' + c.file.string() + '"'), 0u) << problem;
        EXPECT_TRUE(read == SServiceLimits()) << c.file;
    }
}

// The database entries come from a file as private as the limits, and the file's problems name
// the line without its value.
TEST_F(ServeConfigFileTest, DatabaseEntriesComeOnlyFromAPrivateFile)
{
    const std::string text = "limit.sessions = 7\npg.main.dbname = kez\npg.main.password = Sw0rdf1sh\n";
    kez::rpc::SServeConfig config;
    std::string problem;
    ASSERT_TRUE(kez::rpc::ReadServeConfig(Write("good", text, 0600), config, problem)) << problem;
    EXPECT_EQ(config.limits.sessions, 7u);
    EXPECT_EQ(KeywordsOf(config, "main"), (Keywords{{"dbname", "kez"}, {"password", "Sw0rdf1sh"}}));

    // The failure messages print the mode in decimal, so 0640 appears as 416.
    for (const mode_t mode : {0640, 0604, 0644, 0400}) {
        kez::rpc::SServeConfig read;
        EXPECT_FALSE(kez::rpc::ReadServeConfig(Write("open", text, mode), read, problem)) << mode;
        EXPECT_NE(problem.find("it must be 0600"), std::string::npos) << problem;
        // The text itself is valid, so an entry found here would mean the contents were applied
        // despite the mode.
        EXPECT_TRUE(read.pgEntries.empty()) << mode;
        // Each round starts with a new file. Opening an existing one would keep the mode of the
        // round before until chmod runs, and a read-only mode could stop the write.
        std::filesystem::remove(m_folder / "open");
    }
    kez::rpc::SServeConfig read;
    EXPECT_FALSE(kez::rpc::ReadServeConfig(Write("bad", text + "pg.main.pasword = Sw0rdf1sh\n", 0600), read, problem));
    EXPECT_NE(problem.find(", line 4: unknown key \"pg.main.pasword\""), std::string::npos) << problem;
    // The misspelt line carries the password too, so the key may be quoted in the problem but the
    // value may not.
    EXPECT_EQ(problem.find("Sw0rdf1sh"), std::string::npos) << problem;
    EXPECT_TRUE(read.pgEntries.empty());
}

} // namespace
