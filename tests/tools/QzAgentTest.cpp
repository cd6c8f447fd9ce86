// qzagent as a process of its own: its start and refusals, the agent search over UDP with its
// forms and faults, the handshake with right and wrong values, each command with its answer,
// events after subscription, the TCP faults and the end on SIGTERM. The program is
// KEZ_QZAGENT_BINARY.

#include "tools/QzAgentProcess.h"

#include "base/deploy/connection/VUDPCommandInterpreterApplication.h"
#include "base/utilities/TextConversion.h"
#include "tools/OwnNetwork.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <string>
#include <vector>

using namespace std::chrono_literals;
using kez::test::agent::AgentConnection;
using kez::test::agent::AgentProcess;
using kez::test::agent::Search;
using kez::test::agent::StartAgentsSharingUdpPort;

namespace {

// The fields of a parameter text, split at commas outside quotes.
std::size_t FieldCount(const std::string& text)
{
    std::size_t count = 1;
    bool quoted = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '"' && (i == 0 || text[i - 1] != '\\'))
            quoted = !quoted;
        count += text[i] == ',' && !quoted ? 1 : 0;
    }
    return count;
}

bool Contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

} // namespace

TEST(QzAgentTest, RefusesBadStartsWithTheReason)
{
    struct SCase
    {
        const char* what;
        std::function<void(AgentProcess&)> prepare;
        std::vector<std::string> extra;
        const char* message;
    };
    const std::vector<SCase> cases = {
        {"credentials readable by others",
         [](AgentProcess& agent) { ::chmod(agent.Credentials().c_str(), 0644); },
         {},
         "has mode 0644; it holds passwords and must be of mode 0600"},
        {"credentials without a password",
         [](AgentProcess& agent) { AgentProcess::WriteFile(agent.Credentials(), "server ns1 Main agent\n", 0600); },
         {},
         "line 1: a server entry is"},
        {"credentials with an unknown entry",
         [](AgentProcess& agent) { AgentProcess::WriteFile(agent.Credentials(), "# x\nuser a b\n", 0600); },
         {},
         "line 2: unknown entry \"user\""},
        {"a trust that is none",
         [](AgentProcess& agent) { AgentProcess::WriteFile(agent.Credentials(), "trust ns1 sha256:zz\n", 0600); },
         {},
         "line 1: a trust entry is"},
        {"an empty configuration",
         [](AgentProcess& agent) { AgentProcess::WriteFile(agent.Config(), ""); },
         {},
         "cannot read the configuration: "},
        {"an unknown fault rule", [](AgentProcess&) {}, {"--faults", "205=explode"}, "unknown reply: explode"},
        {"an unknown option", [](AgentProcess&) {}, {"--colour", "red"}, "unknown option --colour"},
    };
    for (const SCase& entry : cases) {
        SCOPED_TRACE(entry.what);
        AgentProcess agent;
        entry.prepare(agent);
        EXPECT_EQ(agent.RunToEnd(agent.Arguments(entry.extra)), 2);
        EXPECT_TRUE(Contains(agent.ErrorText(), entry.message)) << agent.ErrorText();
        EXPECT_FALSE(Contains(agent.ErrorText(), "s3cret-pw"));
    }
}

TEST(QzAgentTest, AnswersTheSearchInEveryForm)
{
    AgentProcess agent;
    ASSERT_TRUE(agent.Start({"--faults", "UDP=form:2:1,UDP=form:5:1,UDP=form:11:1,UDP=form:12:1,UDP=form:13:1"}));
    for (const std::size_t fields : {2u, 5u, 11u, 12u, 13u, 14u}) {
        SCOPED_TRACE(fields);
        const std::vector<std::string> answers = Search(agent.Host(), agent.UdpPort());
        ASSERT_EQ(answers.size(), 1u);
        const std::string& answer = answers[0];
        ASSERT_EQ(answer.back(), '\0');
        EXPECT_EQ(FieldCount(answer.substr(2, answer.size() - 3)), fields) << answer;
        // As the console reads it.
        CVUDPCommandInterpreterApplication interpreter;
        ASSERT_EQ(interpreter.Interpret(answer.substr(0, answer.size() - 1)), 2u) << answer;
        const SInitializeInfo* info = interpreter.GetInitializeInfo();
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(info->tcpPort, agent.TcpPort());
        EXPECT_EQ(info->agentName, L"Agent1");
        EXPECT_EQ(info->version, fields >= 5 ? DBVERSION(2, 3, 0, 0, false) : DBVERSION());
        EXPECT_EQ(info->lastText, fields == 14 ? L"/srv/agent" : L"");
    }
    EXPECT_EQ(agent.Stop(), 0);
}

TEST(QzAgentTest, SearchFaultsChangeTheAnswer)
{
    AgentProcess agent;
    ASSERT_TRUE(agent.Start(
        {"--faults", "UDP=twice:1,UDP=split:1,UDP=late:50:1,UDP=garbage:1,UDP=unknown:1,UDP=other:1,UDP=silence:1"}));
    // Two lines in one datagram.
    std::vector<std::string> answers = Search(agent.Host(), agent.UdpPort());
    ASSERT_EQ(answers.size(), 1u);
    const std::size_t first = answers[0].find('\0');
    ASSERT_NE(first, std::string::npos);
    EXPECT_EQ(answers[0].substr(0, first + 1) + answers[0].substr(0, first + 1), answers[0]);
    // One line over two datagrams, the first full and without a NUL.
    answers = Search(agent.Host(), agent.UdpPort(), 2);
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_EQ(answers[0].size(), 2048u);
    EXPECT_EQ(answers[0].find('\0'), std::string::npos);
    EXPECT_EQ(answers[1].find('\0'), answers[1].size() - 1);
    EXPECT_EQ(answers[0].rfind("2 ", 0), 0u);
    // The same with its rest late.
    answers = Search(agent.Host(), agent.UdpPort(), 2);
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_EQ(answers[0].size(), 2048u);
    EXPECT_TRUE(agent.Logged("udp fault UDP=late:50"));
    // Bytes that are no line, then a line of another code.
    answers = Search(agent.Host(), agent.UdpPort());
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].rfind("\x01\x02garbage", 0), 0u);
    answers = Search(agent.Host(), agent.UdpPort());
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0], std::string("3 1", 4));
    // The answer from another port than the one searched.
    std::uint16_t sender = 0;
    answers = Search(agent.Host(), agent.UdpPort(), 1, kez::test::agent::kDeadline, &sender);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_NE(sender, agent.UdpPort());
    EXPECT_EQ(answers[0].rfind("2 ", 0), 0u);
    // No answer at all.
    answers = Search(agent.Host(), agent.UdpPort(), 1, 300ms);
    EXPECT_TRUE(answers.empty());
    EXPECT_TRUE(agent.WaitLogged("udp fault UDP=silence"));
    // Other datagrams are no search.
    answers = Search(agent.Host(), agent.UdpPort(), 1, 300ms, nullptr, std::string("3", 2));
    EXPECT_TRUE(answers.empty());
    EXPECT_TRUE(agent.WaitLogged("udp ignored (no search)"));
    EXPECT_EQ(agent.Stop(), 0);
}

TEST(QzAgentTest, AnswersBroadcastsOnItsOwnAddress)
{
    kez::test::RunInOwnNetwork([]() -> std::string {
        std::vector<std::unique_ptr<AgentProcess>> agents;
        std::uint16_t port = 0;
        if (std::string problem = StartAgentsSharingUdpPort(agents, port); !problem.empty())
            return problem;
        const std::vector<std::string> answers = Search("127.255.255.255", port, 2);
        if (answers.size() != 2)
            return "broadcast answers: " + std::to_string(answers.size());
        // Unicast reaches the one agent only.
        if (Search("127.0.0.3", port, 2, 300ms).size() != 1)
            return "unicast answered by more than one agent";
        // A second agent on an address and port in use does not start.
        AgentProcess twin;
        twin.SetHost("127.0.0.3");
        std::vector<std::string> arguments = twin.Arguments();
        arguments.insert(arguments.end(), {"--udp-port", std::to_string(port)});
        if (twin.RunToEnd(arguments) != 1)
            return "a second agent took the port of the first";
        return {};
    });
}

TEST(QzAgentTest, HandshakeAdmitsOnlyTheSharedValues)
{
    AgentProcess agent;
    ASSERT_TRUE(agent.Start());
    {
        AgentConnection right;
        ASSERT_TRUE(right.Connect(agent.Host(), agent.TcpPort()));
        EXPECT_EQ(right.Handshake(), std::optional<std::string>("101 0"));
        EXPECT_EQ(right.Ask("211 1"), std::optional<std::string>("211 0"));
    }
    struct SWrong
    {
        const char* what;
        std::function<void(SDeployAgentHandshakeSetting&)> change;
    };
    const std::vector<SWrong> wrong = {
        {"the defaults", [](SDeployAgentHandshakeSetting& setting) { setting = SDeployAgentHandshakeSetting(); }},
        {"another text A",
         [](SDeployAgentHandshakeSetting& setting) { setting.fixedTextA = "0123abcd-4567-89ab-cdef0123456789ac-"; }},
        {"another text B",
         [](SDeployAgentHandshakeSetting& setting) { setting.fixedTextB = "-fedcba98-7654-3210-aaaa-bbbbccccddde"; }},
        {"another version", [](SDeployAgentHandshakeSetting& setting) { setting.variant2 = 23; }},
    };
    for (const SWrong& entry : wrong) {
        SCOPED_TRACE(entry.what);
        SDeployAgentHandshakeSetting setting = kez::test::agent::TestHandshakeSetting();
        entry.change(setting);
        AgentConnection connection;
        ASSERT_TRUE(connection.Connect(agent.Host(), agent.TcpPort()));
        EXPECT_EQ(connection.Handshake(setting), std::optional<std::string>("101 1"));
        EXPECT_TRUE(connection.WaitClosed());
    }
    // A reply that is none, and commands before the handshake, get no answer but the result.
    AgentConnection early;
    ASSERT_TRUE(early.Connect(agent.Host(), agent.TcpPort()));
    ASSERT_TRUE(early.Read().has_value());
    ASSERT_TRUE(early.Send("406"));
    ASSERT_TRUE(early.Send("100 5,1"));
    EXPECT_EQ(early.Read(), std::optional<std::string>("101 1"));
    EXPECT_TRUE(agent.WaitLogged("tcp 6 ignored (before the handshake)"));
    // The log holds no handshake value.
    for (const std::string& line : agent.LogLines()) {
        const bool reply = Contains(line, "received \"100 ");
        EXPECT_TRUE(!reply || Contains(line, "<redacted>") || Contains(line, "100 5,1")) << line;
    }
    EXPECT_EQ(agent.Stop(), 0);
}

TEST(QzAgentTest, NoHandshakeDigestIsEverLogged)
{
    AgentProcess agent;
    ASSERT_TRUE(agent.Start());
    AgentConnection console;
    ASSERT_TRUE(console.Connect(agent.Host(), agent.TcpPort()));
    const std::optional<std::string> request = console.Read();
    ASSERT_TRUE(request && request->rfind("100 ", 0) == 0);
    const auto challenge = static_cast<std::uint32_t>(std::stoul(request->substr(4)));
    const SDeployAgentHandshakeSetting setting = kez::test::agent::TestHandshakeSetting();
    const std::uint32_t variant = GetConsoleHandshakeVariant(setting);
    const std::string digest = kez::utils::ToUtf8(BuildHandshakeValue(challenge, variant, setting));
    ASSERT_FALSE(digest.empty());
    ASSERT_TRUE(console.Send(BuildHandshakeReply(challenge, variant, 1, setting)));
    ASSERT_EQ(console.Read(), std::optional<std::string>("101 0"));
    // The same digest again, once validated, in the reply's form and in others.
    const std::vector<std::string> repeated = {
        BuildHandshakeReply(challenge, variant, 1, setting),
        "100 " + digest + ",1",
        "0100 \"" + digest + "\",1",
        "100 \"a\\\"" + digest + "\",1",
    };
    for (const std::string& line : repeated)
        ASSERT_TRUE(console.Send(line)) << line;
    EXPECT_EQ(console.Ask("211 1"), std::optional<std::string>("211 0"));
    ASSERT_TRUE(agent.WaitLogged("tcp 1 sent \"211 0\""));
    const std::vector<std::string> lines = agent.LogLines();
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& line) { return Contains(line, "received \"100 <redacted>\""); }),
              4);
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                            [](const std::string& line) { return Contains(line, "received \"0100 <redacted>\""); }));
    for (const std::string& line : lines)
        EXPECT_FALSE(Contains(line, digest)) << line;
    EXPECT_EQ(agent.Stop(), 0);
}

TEST(QzAgentTest, HandshakeFaults)
{
    AgentProcess agent;
    ASSERT_TRUE(agent.Start({"--faults", "HANDSHAKE=refuse:1,HANDSHAKE=close:1,HANDSHAKE=silence:1"}));
    AgentConnection refused;
    ASSERT_TRUE(refused.Connect(agent.Host(), agent.TcpPort()));
    EXPECT_EQ(refused.Handshake(), std::optional<std::string>("101 1"));
    AgentConnection closed;
    ASSERT_TRUE(closed.Connect(agent.Host(), agent.TcpPort()));
    EXPECT_EQ(closed.Handshake(), std::optional<std::string>("101 0"));
    EXPECT_TRUE(closed.WaitClosed());
    AgentConnection silent;
    ASSERT_TRUE(silent.Connect(agent.Host(), agent.TcpPort()));
    EXPECT_TRUE(agent.WaitLogged("tcp 3 fault HANDSHAKE=silence"));
    EXPECT_EQ(silent.Read(300ms), std::nullopt);
    AgentConnection normal;
    EXPECT_TRUE(agent.Open(normal));
    EXPECT_EQ(agent.Stop(), 0);
}

TEST(QzAgentTest, AnswersEachSetterAndKeepsItsValue)
{
    AgentProcess agent;
    AgentConnection console;
    ASSERT_TRUE(agent.StartAndOpen(console));
    struct SCase
    {
        const char* command;
        const char* answer;
    };
    const std::vector<SCase> cases = {
        {"200 19393,1", "200 0"},
        {"200 0,1", "200 1"},
        {"201 19392,1", "201 0"},
        {"202 1,1", "202 0"},
        {"203 0,1", "203 0"},
        {"204 45000,1", "204 0"},
        {"218 3,1", "218 0"},
        {"219 2000,1", "219 0"},
        {"220 50,1", "220 0"},
        {"221 500,1", "221 0"},
        {"222 15,1", "222 0"},
        {"222 100,1", "222 1"},
        {"223 9999999,1", "223 0"},
        {"223 10000000,1", "223 1"},
        {"229 1,1", "229 0"},
        {"230 31000,1", "230 0"},
        {"231 16000,1", "231 0"},
        {"232 0,1", "232 0"},
        {"233 21,1", "233 0"},
        {"233 101,1", "233 1"},
        {"233 x,1", "233 1"},
        {"216 C:\\Data, the second,1", "216 0"},
        {"216 ,1", "216 1"},
        {"215 \"\\\"Log\\\",\\\"ns1\\\",80,1\",1", "215 0"},
        {"215 \"\\\"\\\",\\\"ns1\\\",80,1\",1", "215 1"},
        {"214 1,text", "214 0"},
        {"217 text,1", "217 0"},
    };
    for (const SCase& entry : cases)
        EXPECT_EQ(console.Ask(entry.command), std::optional<std::string>(entry.answer)) << entry.command;
    EXPECT_EQ(agent.Stop(), 0);
}

TEST(QzAgentTest, ServesServersItHasCredentialsFor)
{
    AgentProcess agent;
    AgentConnection console;
    ASSERT_TRUE(agent.StartAndOpen(console));
    const std::string main = "\"\\\"Main\\\",\\\"NS1\\\",80,1\"";
    const std::string other = "\"\\\"Other\\\",\\\"NS1\\\",80,1\"";
    const std::string mainEx = "\"\\\"Main\\\",\\\"ns1\\\",80,1,0\"";
    const std::string lowerCase = "\"\\\"Main\\\",\\\"ns1\\\",81,1\"";
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"205 " + main + ",1", "206 0"},     {"205 " + lowerCase + ",1", "206 1"}, {"205 " + other + ",1", "206 4"},
        {"205 \"not a record\",1", "206 4"}, {"226 " + mainEx + ",1", "226 0"},    {"226 " + mainEx + ",1", "226 1"},
        {"205 " + main + ",1", "206 0"},
    };
    for (const auto& [command, answer] : cases)
        EXPECT_EQ(console.Ask(command), std::optional<std::string>(answer)) << command;
    EXPECT_TRUE(agent.WaitLogged("tcp 1 refused (no credentials for Other of NS1)"));
    for (const std::string& line : agent.LogLines())
        EXPECT_FALSE(Contains(line, "s3cret-pw")) << line;
    EXPECT_EQ(agent.Stop(), 0);
}

TEST(QzAgentTest, SendsEventsOnlyAfterSubscription)
{
    AgentProcess agent;
    ASSERT_TRUE(agent.Start());
    AgentConnection watcher;
    AgentConnection other;
    ASSERT_TRUE(agent.Open(watcher));
    ASSERT_TRUE(agent.Open(other));
    EXPECT_EQ(watcher.Ask("207 1,1"), std::optional<std::string>("205 0"));
    EXPECT_EQ(other.Ask("211 1"), std::optional<std::string>("211 0"));
    EXPECT_EQ(watcher.Read(), std::optional<std::string>("605"));
    EXPECT_EQ(other.Ask("211 1"), std::optional<std::string>("211 0"));
    EXPECT_EQ(other.Ask("212 1"), std::optional<std::string>("212 0"));
    // No event for a pause that changed nothing; the other connection never subscribed.
    EXPECT_EQ(watcher.Read(), std::optional<std::string>("606"));
    EXPECT_EQ(watcher.Ask("207 0,1"), std::optional<std::string>("205 0"));
    EXPECT_EQ(other.Ask("211 1"), std::optional<std::string>("211 0"));
    EXPECT_EQ(watcher.Ask("212 1"), std::optional<std::string>("212 0"));
    EXPECT_EQ(agent.Stop(), 0);
}

TEST(QzAgentTest, TakesSplitAndJoinedLines)
{
    AgentProcess agent;
    AgentConnection console;
    ASSERT_TRUE(agent.StartAndOpen(console));
    ASSERT_TRUE(console.SendBytes("202 1,1"));
    std::this_thread::sleep_for(20ms);
    ASSERT_TRUE(console.SendBytes(std::string(",1\0", 3)));
    EXPECT_EQ(console.Read(), std::optional<std::string>("202 0"));
    ASSERT_TRUE(console.SendBytes(std::string("203 1,1\0"
                                              "204 1,1\0",
                                              16)));
    EXPECT_EQ(console.Read(), std::optional<std::string>("203 0"));
    EXPECT_EQ(console.Read(), std::optional<std::string>("204 0"));
    // Unknown codes and lines that are none get no answer.
    ASSERT_TRUE(console.Send("399 1"));
    ASSERT_TRUE(console.Send("x"));
    EXPECT_EQ(console.Ask("202 1,1"), std::optional<std::string>("202 0"));
    EXPECT_TRUE(agent.WaitLogged("tcp 1 ignored (unknown command)"));
    EXPECT_TRUE(agent.WaitLogged("tcp 1 ignored (malformed command)"));
    // A line beyond the cap ends the connection.
    ASSERT_TRUE(console.SendBytes(std::string(65 * 1024, '7')));
    EXPECT_TRUE(console.WaitClosed());
    EXPECT_EQ(agent.Stop(), 0);
}

TEST(QzAgentTest, MalformedCommandsFailWithoutEndingTheAgent)
{
    AgentProcess agent;
    AgentConnection console;
    ASSERT_TRUE(agent.StartAndOpen(console, {"--demo-tasks", "1"}));
    // Setters answer a failure; the other commands nothing.
    const std::vector<std::pair<std::string, std::string>> answered = {
        {"200", "200 1"},
        {"200 -5,1", "200 1"},
        {"201 99999999999,1", "201 1"},
        {"205 \"", "206 4"},
        {"205 0,1", "206 4"},
        {"205 \"\\\"a\\\",\\\"b\\\",x,1\",1", "206 4"},
        {"207 x,y", "205 1"},
        {"226 \"\\\"a\\\"\",1", "226 1"},
        {"222 \"7\",1", "222 1"},
        {"227 0,1", "227 2"},
    };
    for (const auto& [command, answer] : answered)
        EXPECT_EQ(console.Ask(command), std::optional<std::string>(answer)) << command;
    const std::vector<std::string> silent = {
        "",
        "\xff\xfe",
        "32767 1",
        "99999",
        " 406",
        "208 x",
        "412 \"1\"",
        "225 not-a-uuid,1",
        "406" + std::string(1000, ';'),
        std::string(60000, '"'),
    };
    for (const std::string& command : silent)
        ASSERT_TRUE(console.Send(command));
    EXPECT_EQ(console.Ask("202 1,1"), std::optional<std::string>("202 0")) << "no answer to the lines before";
    EXPECT_EQ(agent.Stop(), 0);
}

TEST(QzAgentTest, CommandFaultsReplaceTheAnswer)
{
    AgentProcess agent;
    AgentConnection console;
    ASSERT_TRUE(
        agent.StartAndOpen(console, {"--faults", "202=split:1,202=twice:1,202=garbage:1,202=unknown:1,202=malformed:1,"
                                                 "202=delay:50:1,202=silence:1,202=close:1"}));
    EXPECT_EQ(console.Ask("202 1,1"), std::optional<std::string>("202 0"));
    EXPECT_EQ(console.Ask("202 1,1"), std::optional<std::string>("202 0"));
    EXPECT_EQ(console.Read(), std::optional<std::string>("202 0"));
    EXPECT_EQ(console.Ask("202 1,1"), std::optional<std::string>("\x01\x02garbage\xff"));
    EXPECT_EQ(console.Ask("202 1,1"), std::optional<std::string>("399 1"));
    EXPECT_EQ(console.Ask("202 1,1"), std::optional<std::string>("202 \"malformed"));
    EXPECT_EQ(console.Ask("202 1,1"), std::optional<std::string>("202 0"));
    // The silenced answer: the next line is the answer to the next command.
    ASSERT_TRUE(console.Send("202 1,1"));
    EXPECT_EQ(console.Ask("203 1,1"), std::optional<std::string>("203 0"));
    EXPECT_TRUE(agent.Logged("tcp 1 fault 202=split for \"202 0\""));
    ASSERT_TRUE(console.Send("202 1,1"));
    EXPECT_TRUE(console.WaitClosed());
    EXPECT_EQ(agent.Stop(), 0);
}

TEST(QzAgentTest, EndsOnSigtermAndOnStopService)
{
    {
        AgentProcess agent;
        ASSERT_TRUE(agent.Start());
        AgentConnection console;
        ASSERT_TRUE(agent.Open(console));
        EXPECT_EQ(agent.Stop(), 0);
        EXPECT_TRUE(agent.Logged("stopped"));
        EXPECT_TRUE(console.WaitClosed());
    }
    AgentProcess agent;
    AgentConnection console;
    ASSERT_TRUE(agent.StartAndOpen(console));
    EXPECT_EQ(console.Ask("213 1"), std::optional<std::string>("213 0"));
    EXPECT_TRUE(console.WaitClosed());
    const int status = agent.Process().Wait();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}
