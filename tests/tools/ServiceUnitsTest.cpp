// The services' systemd units as the service manager would run them: each unit's ExecStart with
// its specifiers, Environment= and EnvironmentFile= applied, over a scratch /etc and /var/lib.
// qzserver serve of a naming root and qzagent tell the manager they are ready ("READY=1" on
// $NOTIFY_SOCKET), a console logs in through the serve, and the agent, handed the served
// server, keeps it in the configuration of its state folder and logs in to it. In a network
// namespace of the case's own, so that the agent's default ports on every address reach no one.

#include "base/platform/engine/core/ServerConnector.h"
#include "base/platform/kezrpc/Certificates.h"
#include "base/platform/kezrpc/RemoteServerEngine.h"
#include "support/PeerProcess.h"
#include "support/TestEnvironment.h"
#include "support/TestServerRoot.h"
#include "tools/OwnNetwork.h"
#include "tools/QzAgentProcess.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#ifndef KEZ_UNITS_DIR
#error "KEZ_UNITS_DIR names the folder of the unit templates"
#endif

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Each case turns a unit template into a command line and environment, starts that command with a
// bound notify socket, and checks what the process prints, notifies and returns on exit. ReadUnit
// does the translation, and StartAsUnit hands its result to a PeerProcess. Files a unit names with
// EnvironmentFile= have to exist before ReadUnit runs, and a CNotifySocket has to exist before its
// process starts. The case functions return the text of the first failure, or an empty string on
// success, and the tests at the end pass them to RunInOwnNetwork.
constexpr const char* kServer = "Studio";
// Replaces %i in the units. The literal paths further down, such as "serve-studio.env" and
// "serve/studio", spell the same name, so a change here has to be made there too.
constexpr const char* kInstance = "studio";
// The serve's own loopback address: consoles and agents take 127.0.0.1 for their embedded
// naming service.
constexpr const char* kHost = "127.0.0.2";

// Where the service manager's specifiers point in this case: %S and %E.
struct SPlaces
{
    fs::path state;  // /var/lib
    fs::path config; // /etc
};

// A file that is missing or cannot be opened reads as empty text, which lets WaitForText poll a
// log that does not exist yet.
std::string ReadText(const fs::path& path)
{
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteText(const fs::path& path, const std::string& text, mode_t mode)
{
    // The temporary stream is closed at the end of this statement, so the text is written out
    // before the mode changes. The chmod sets the exact mode whatever the umask is.
    std::ofstream(path, std::ios::trunc) << text;
    ::chmod(path.c_str(), mode);
}

std::string Replace(std::string text, const std::string& from, const std::string& to)
{
    // The search goes on behind the inserted text, so a replacement that itself contains the
    // searched text is not replaced again and the loop ends.
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

std::string Specifiers(const std::string& text, const SPlaces& places)
{
    // "%%" is parked as a byte that is not expected in a unit and turned into "%" last. So "%%i"
    // becomes the literal "%i"; without the detour, the later %i replacement would hit its second
    // percent sign.
    std::string out = Replace(text, "%%", "\x01");
    out = Replace(out, "%i", kInstance);
    out = Replace(out, "%S", places.state.string());
    out = Replace(out, "%E", places.config.string());
    // The templates still carry the install folder's placeholder. It is filled only together with
    // these two program names, so that the units run the binaries of this build.
    out = Replace(out, "@KEZ_INSTALL_BINDIR@/qzserver", KEZ_QZSERVER_BINARY);
    out = Replace(out, "@KEZ_INSTALL_BINDIR@/qzagent", KEZ_QZAGENT_BINARY);
    return Replace(out, "\x01", "%");
}

// Words at blanks, a double-quoted part one word without its quotes.
std::vector<std::string> SplitWords(const std::string& text)
{
    std::vector<std::string> words;
    std::string word;
    bool quoted = false;
    // Tells whether a word has begun, even an empty one. The input a "b c" "" gives three words:
    // a, then b c, then an empty one; a run of blanks gives none.
    bool any = false;
    for (const char c : text) {
        if (c == '"') {
            // A quote toggles the state in the middle of a word as well, so A="x y" is the single
            // word A=x y. A quote that is never closed takes the rest of the text into one word.
            quoted = !quoted;
            any = true;
        } else if (!quoted && (c == ' ' || c == '\t')) {
            if (any)
                words.push_back(word);
            word.clear();
            any = false;
        } else {
            word += c;
            any = true;
        }
    }
    if (any)
        words.push_back(word);
    return words;
}

// A unit's command line and environment as the service manager gives them.
struct SUnit
{
    // The program comes first, followed by its arguments, with all variables already expanded.
    std::vector<std::string> command;
    std::vector<std::string> environment; // KEY=VALUE
    // Full paths below SPlaces::state. ReadUnit only names them; the case has to create them
    // before it starts the unit.
    std::vector<fs::path> stateDirectories;
    std::string user;
    std::string type;
    // Empty when the unit could be read. Callers check it first, because an early return leaves
    // the other fields partly filled.
    std::string failure;
};

SUnit ReadUnit(const std::string& name, const SPlaces& places)
{
    SUnit unit;
    std::map<std::string, std::string> variables;
    // Records an assignment twice: in the map for expanding ExecStart, where a later value
    // replaces an earlier one, and in the list for the process, which keeps the order of the
    // lines. It splits at the first equals sign, so a value may contain more of them. Text without
    // one is dropped.
    const auto set = [&](const std::string& assignment) {
        const std::size_t equals = assignment.find('=');
        if (equals == std::string::npos)
            return;
        variables[assignment.substr(0, equals)] = assignment.substr(equals + 1);
        unit.environment.push_back(assignment);
    };
    std::string exec;
    std::istringstream lines(ReadText(fs::path(KEZ_UNITS_DIR) / (name + ".in")));
    for (std::string line; std::getline(lines, line);) {
        const std::size_t equals = line.find('=');
        // Section headers are skipped like comments, so a key counts the same in whichever section
        // it stands.
        if (line.empty() || line[0] == '#' || line[0] == '[' || equals == std::string::npos)
            continue;
        const std::string key = line.substr(0, equals);
        const std::string value = Specifiers(line.substr(equals + 1), places);
        if (key == "Environment") {
            for (const std::string& assignment : SplitWords(value))
                set(assignment);
        } else if (key == "EnvironmentFile") {
            // The file is read here, while the unit is being parsed, so a case has to write it
            // before calling ReadUnit. One that cannot be opened ends the parsing with a failure.
            std::ifstream file(value);
            if (!file) {
                unit.failure = "no environment file " + value;
                return unit;
            }
            // Unlike Environment=, a line here is one assignment taken whole, without splitting at
            // blanks or removing quotes. "KEZ_SERVE_OPTIONS=--udp 19394" therefore keeps both
            // words in its value.
            for (std::string assignment; std::getline(file, assignment);)
                if (!assignment.empty() && assignment[0] != '#')
                    set(assignment);
        } else if (key == "ExecStart") {
            // Only kept for now: expansion waits until all lines are read, so variables set below
            // ExecStart count too. If the key occurs again, the last one wins.
            exec = value;
        } else if (key == "StateDirectory") {
            for (const std::string& folder : SplitWords(value))
                unit.stateDirectories.push_back(places.state / folder);
        } else if (key == "User") {
            unit.user = value;
        } else if (key == "Type") {
            unit.type = value;
        }
    }
    // "$NAME" alone is its value's words; "${NAME}" is its value within the word.
    for (const std::string& word : SplitWords(exec)) {
        if (word.size() > 1 && word[0] == '$' && word[1] != '{') {
            // A value of "--udp 19394" becomes two arguments here. A name that was never set
            // yields an empty value and so adds no argument at all.
            for (const std::string& part : SplitWords(variables[word.substr(1)]))
                unit.command.push_back(part);
            continue;
        }
        std::string expanded = word;
        // The value stays inside its word even when it contains blanks. A "${NAME}" whose variable
        // is not set remains in the word as written.
        for (const auto& [variable, value] : variables)
            expanded = Replace(expanded, "${" + variable + "}", value);
        unit.command.push_back(expanded);
    }
    if (unit.command.empty())
        unit.failure = name + " has no ExecStart";
    return unit;
}

// The service manager's end of $NOTIFY_SOCKET.
class CNotifySocket
{
public:
    // Binding happens in the constructor, so the address exists before the service starts. A
    // datagram sent before Receive is called waits in the socket's queue.
    explicit CNotifySocket(const fs::path& path) : m_path(path)
    {
        m_fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_un address = {};
        address.sun_family = AF_UNIX;
        // The address was zeroed and at most all but its last byte is copied, so the path is
        // terminated whatever its length.
        std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
        if (m_fd >= 0 && ::bind(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            ::close(m_fd);
            // A failed socket or bind is not reported here. It makes Receive return an empty
            // string, and the case then fails at its READY=1 check.
            m_fd = -1;
        }
    }
    ~CNotifySocket()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    // The object owns the descriptor and closes it when destroyed; a copy would close the same
    // number a second time.
    CNotifySocket(const CNotifySocket&) = delete;
    CNotifySocket& operator=(const CNotifySocket&) = delete;

    std::string Variable() const { return "NOTIFY_SOCKET=" + m_path.string(); }
    // The next datagram, empty when none came in time.
    std::string Receive(std::chrono::milliseconds timeout) const
    {
        pollfd waiting = {m_fd, POLLIN, 0};
        // A timeout, a poll error and a socket that was never bound all end here with the same
        // empty result.
        if (m_fd < 0 || ::poll(&waiting, 1, static_cast<int>(timeout.count())) != 1)
            return {};
        // One datagram is taken per call, and anything beyond 256 bytes of it is cut off. The
        // callers compare the whole text, so "READY=1" has to arrive as a datagram of its own.
        char buffer[256];
        const ssize_t n = ::recv(m_fd, buffer, sizeof buffer, 0);
        return n > 0 ? std::string(buffer, static_cast<std::size_t>(n)) : std::string();
    }

private:
    fs::path m_path;
    int m_fd = -1;
};

// Starts the unit's command with its environment and $NOTIFY_SOCKET; standard error to errors.
bool StartAsUnit(const SUnit& unit, const CNotifySocket& notify, kez::test::PeerProcess& process,
                 const fs::path& errors)
{
    // Works on a copy, so the unit stays as it was read and the notify variable belongs to this
    // start only.
    std::vector<std::string> environment = unit.environment;
    environment.push_back(notify.Variable());
    return process.Start(unit.command, environment, errors.string());
}

// A certificate of the serve's address and its key as <name>.pem and <name>.key in folder.
bool MakeCertificate(const fs::path& folder, const std::string& name, kez::rpc::SCertificatePair& pair,
                     std::string& problem)
{
    // The certificate names kHost alone, so clients that check it have to connect to that address.
    if (kez::rpc::MakeSelfSigned({kHost}, 2, pair, problem) &&
        kez::rpc::WritePair(pair, folder / (name + ".pem"), folder / (name + ".key"), problem))
        return true;
    problem = "no certificate: " + problem;
    return false;
}

// Waits until the text occurs in the file at least the given number of times, rereading the whole
// file every 50 ms for up to 30 seconds. Occurrences are counted over the entire file, so earlier
// ones have to be included in the number.
bool WaitForText(const fs::path& file, const std::string& text, int times)
{
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    while (std::chrono::steady_clock::now() < deadline) {
        const std::string log = ReadText(file);
        int found = 0;
        for (std::size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1))
            ++found;
        if (found >= times)
            return true;
        std::this_thread::sleep_for(50ms);
    }
    return false;
}

// The whole case; what failed, empty when all passed.
std::string ServeAndAgentAsTheirUnitsRunThem()
{
    const fs::path scratch = kez::test::TestEnvironment::MakeTempDir("units");
    const SPlaces places{scratch / "var/lib", scratch / "etc"};
    const fs::path etc = places.config / "kez-qz-manager";
    fs::create_directories(etc);

    // The serve of the naming root "studio" on the servers' own port: its environment file, certificate, key and
    // configuration in /etc, its root in its state folder, made as the manager makes it.
    std::string problem;
    kez::rpc::SCertificatePair pair;
    if (!MakeCertificate(etc, "serve-studio", pair, problem))
        return problem;
    // ReadUnit opens this file, so it is written first. The address and port end up in one
    // variable, the extra options in another whose value has two words.
    WriteText(etc / "serve-studio.env",
              "KEZ_SERVE_LISTEN=" + std::string(kHost) + ":19396\nKEZ_SERVE_OPTIONS=--udp 19394\n", 0600);
    WriteText(etc / "serve-studio.conf", "login.failures = 5\n", 0600);
    const SUnit serveUnit = ReadUnit("qzserver-serve@.service", places);
    if (!serveUnit.failure.empty())
        return serveUnit.failure;
    if (serveUnit.type != "notify" || serveUnit.user != "kez-serve")
        return "the serve unit is not of Type=notify as kez-serve";
    // Stands in for the manager's handling of StateDirectory=. Replacing the permissions leaves
    // the owner's rights only, whatever the umask gave the new folder.
    for (const fs::path& folder : serveUnit.stateDirectories) {
        fs::create_directories(folder);
        fs::permissions(folder, fs::perms::owner_all, fs::perm_options::replace);
    }
    const fs::path root = places.state / "kez-qz-manager/serve/studio";
    const char* namingRoot = std::getenv("KEZ_NAMING_ROOT");
    // Copied into a string because the setenv below may invalidate the pointer getenv returned.
    const std::string previousRoot = namingRoot != nullptr ? namingRoot : "";
    ::setenv("KEZ_NAMING_ROOT", root.c_str(), 1);
    std::string failure;
    // CreateServer is given no root, so the variable carries it during this call. The result is
    // checked only after the variable is set back, so a failure does not leave the scratch root in
    // the environment.
    const bool made = kez::test::TestServerRoot::CreateServer(kServer, failure);
    ::setenv("KEZ_NAMING_ROOT", previousRoot.c_str(), 1);
    if (!made)
        return "the server cannot be made: " + failure;

    CNotifySocket serveNotify(scratch / "serve.notify");
    kez::test::PeerProcess serve;
    const fs::path serveLog = scratch / "serve.log";
    if (!StartAsUnit(serveUnit, serveNotify, serve, serveLog))
        return "serve did not start";
    std::string line;
    unsigned port = 0;
    // The port used from here on is the one serve reports, not the one in the environment file.
    if (!serve.ReadLine(line, 20s) || std::sscanf(line.c_str(), "listening %u", &port) != 1 || port == 0)
        return "serve is not listening: " + line + "\n" + ReadText(serveLog);
    if (serveNotify.Receive(10s) != "READY=1")
        return "serve did not say READY=1 on $NOTIFY_SOCKET";

    kez::rpc::SEndpoint endpoint;
    endpoint.host = kHost;
    endpoint.port = static_cast<std::uint16_t>(port);
    endpoint.rootCertificates = pair.certificatePem;
    std::shared_ptr<kez::engine::IServerEngine> console;
    CVDBConstants::DBERROR error;
    kez::engine::SessionId session = 0;
    kez::engine::UserRecord user;
    if (!kez::rpc::RemoteServerEngine::Connect(endpoint, kServer, kez::test::kPort, console, error) ||
        !console->OpenSession({}, session, error) ||
        !console->Login(session, "Administrator", kez::test::kAdminPassword, user, error))
        return std::string("no login through the serve: ") + error.GetText();
    // This login leaves the first "login of 'Administrator'" in the serve's log. The wait further
    // down counts on it and asks for two.
    console->CloseSession(session, true);

    // The agent: its credentials in /etc, its configuration in its state folder.
    const std::string fingerprint = std::string(kez::rpc::kPinPrefix) + kez::rpc::FingerprintHex(pair.certificatePem);
    WriteText(etc / "agent-credentials",
              "server " + std::string(kHost) + " Studio Administrator " + kez::test::kAdminPassword + "\ntrust " +
                  kHost + " " + fingerprint + "\n",
              0600);
    const SUnit agentUnit = ReadUnit("qzagent.service", places);
    if (!agentUnit.failure.empty())
        return agentUnit.failure;
    if (agentUnit.type != "notify" || agentUnit.user != "kez-agent" || agentUnit.stateDirectories.size() != 1)
        return "the agent unit is not of Type=notify as kez-agent with one state folder";
    const fs::path agentState = agentUnit.stateDirectories.front();
    fs::create_directories(agentState);
    fs::permissions(agentState, fs::perms::owner_all, fs::perm_options::replace);
    const fs::path agentConfig = agentState / "DeployAgentConfig.cfg";
    // The configuration starts without any server in it, so finding "Studio" there later shows
    // that the agent wrote it.
    WriteText(agentConfig, "$TOKEN_FILE_VERSION$=\"1\"\n", 0600);
    kez::test::agent::LocalMachineFolder();
    CNotifySocket agentNotify(scratch / "agent.notify");
    kez::test::PeerProcess agent;
    if (!StartAsUnit(agentUnit, agentNotify, agent, scratch / "agent.err"))
        return "the agent did not start";
    unsigned tcp = 0;
    unsigned udp = 0;
    bool listening = false;
    std::vector<std::string> agentLines;
    // The flag is tested before the read, so no line after the listening one is consumed. Lines
    // printed earlier are passed over, and the 20 seconds apply to each line, not to the whole
    // wait.
    for (std::string said; !listening && agent.ReadLine(said, 20s);) {
        agentLines.push_back(said);
        listening = std::sscanf(said.c_str(), "listening tcp=%u udp=%u", &tcp, &udp) == 2;
    }
    if (!listening)
        return "the agent is not listening: " + ReadText(scratch / "agent.err");
    if (agentNotify.Receive(10s) != "READY=1")
        return "the agent did not say READY=1 on $NOTIFY_SOCKET";

    kez::test::agent::AgentConnection connection;
    if (!connection.Connect("127.0.0.1", static_cast<std::uint16_t>(tcp)) ||
        connection.Handshake() != std::optional<std::string>("101 0"))
        return "no handshake with the agent";
    const std::string record = "\"\\\"Studio\\\",\\\"" + std::string(kHost) + "\\\"," + std::to_string(port) + ",1\"";
    const std::optional<std::string> added = connection.Ask("205 " + record + ",1");
    if (added != std::optional<std::string>("206 0"))
        return "the agent did not take the served server: " + added.value_or("no answer");
    // Read right after the reply without waiting, so the agent has to have the server in its file
    // by the time it answers 206 0.
    if (ReadText(agentConfig).find("Studio") == std::string::npos)
        return "the agent's configuration does not keep the server:\n" + ReadText(agentConfig);
    // The agent reads the server's tasks: a second login at the serve.
    if (!WaitForText(serveLog, "login of 'Administrator'", 2)) {
        std::string said;
        // Collects what the agent has printed since, for the failure text, and stops once 100 ms
        // pass without a line.
        for (std::string more; agent.ReadLine(more, 100ms);)
            said += more + "\n";
        return "the agent did not log in to the served server:\n" + ReadText(serveLog) + "the agent:\n" + said;
    }

    // The agent goes first, so it is not left connected to a serve that has already ended.
    for (kez::test::PeerProcess* process : {&agent, &serve}) {
        process->Signal(SIGTERM);
        const int status = process->Wait();
        // A process that SIGTERM simply kills has no exit status and fails here. The service has
        // to catch the signal and exit with 0.
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
            return "a service did not end cleanly on SIGTERM";
    }
    return {};
}

// The terminal as its unit runs it: ready, listening, and ended cleanly by SIGTERM.
std::string TerminalAsItsUnitRunsIt()
{
    const fs::path scratch = kez::test::TestEnvironment::MakeTempDir("terminal-unit");
    const SPlaces places{scratch / "var/lib", scratch / "etc"};
    const fs::path etc = places.config / "kez-qz-manager";
    fs::create_directories(etc);
    const SUnit unit = ReadUnit("qzserver-terminal.service", places);
    if (!unit.failure.empty())
        return unit.failure;
    if (unit.type != "notify" || unit.user != "kez-terminal" || unit.stateDirectories.size() != 1)
        return "the terminal unit is not of Type=notify as kez-terminal with one state folder";
    // This case creates the root folder but no server in it, so the terminal has to get ready over
    // an empty root.
    const fs::path root = unit.stateDirectories.front() / "root";
    fs::create_directories(root);
    for (const fs::path& folder : {unit.stateDirectories.front(), root})
        fs::permissions(folder, fs::perms::owner_all, fs::perm_options::replace);
    std::string problem;
    kez::rpc::SCertificatePair pair;
    if (!MakeCertificate(etc, "terminal-serve", pair, problem))
        return problem;
    // Port 0 in listen leaves the choice to the system, and the real ports are read from the
    // terminal's output. The port in serve.listen is fixed.
    WriteText(etc / "terminal.conf",
              "root = " + root.string() + "\nserver = Studio\nhost = " + kHost + "\nlisten = " + kHost +
                  ":0\nserve.listen = " + kHost + ":19396\nserve.cert = " + (etc / "terminal-serve.pem").string() +
                  "\nserve.key = " + (etc / "terminal-serve.key").string() + "\n",
              0600);
    CNotifySocket notify(scratch / "terminal.notify");
    kez::test::PeerProcess terminal;
    const fs::path log = scratch / "terminal.log";
    if (!StartAsUnit(unit, notify, terminal, log))
        return "the terminal did not start";
    std::string line;
    unsigned tcp = 0;
    unsigned udp = 0;
    // Only one line is read, so the listening line has to be the first thing the terminal prints,
    // while the agent may print others before it.
    if (!terminal.ReadLine(line, 20s) || std::sscanf(line.c_str(), "listening tcp=%u udp=%u", &tcp, &udp) != 2)
        return "the terminal is not listening: " + line + "\n" + ReadText(log);
    if (notify.Receive(10s) != "READY=1")
        return "the terminal did not say READY=1 on $NOTIFY_SOCKET";
    terminal.Signal(SIGTERM);
    const int status = terminal.Wait();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return "the terminal did not end cleanly on SIGTERM";
    return {};
}

} // namespace

TEST(ServiceUnitsTest, TheTerminalRunsAsItsUnitSays)
{
    // Both cases name port 19396 on the same loopback address; a network of its own for each keeps
    // them from colliding.
    kez::test::RunInOwnNetwork(TerminalAsItsUnitRunsIt);
}

TEST(ServiceUnitsTest, ServeAndAgentRunAsTheirUnitsSayAndWorkTogether)
{
    kez::test::RunInOwnNetwork(ServeAndAgentAsTheirUnitsRunThem);
}
