/*
 * Provides the servers that the tests work on: in this process's own naming root, behind a
 * qzserver serve process with a root of its own, or behind a second serve process whose servers
 * are kept in PostgreSQL. A serve process is started when a server first needs it and then shared
 * by later ones. The Make functions create the server and fill an SRoadServer, which Tool, Check
 * and Open take to reach it. What ties a command to its serve process is the naming root, handed
 * to both through KEZ_NAMING_ROOT.
 */
#include "roads/RoadWorld.h"

#include "base/options/NamingServiceTrust.h"
#include "base/platform/engine/core/ServerStore.h"
#include "base/platform/kezdbi/KezDbI.h"
#include "support/TestEnvironment.h"

#include <arpa/inet.h>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <netinet/in.h>
#include <sstream>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kez::roads {

namespace {

// Whether host:port could be bound a moment ago.
bool CanBind(const std::string& host, std::uint16_t port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    ::inet_pton(AF_INET, host.c_str(), &address.sin_addr);
    // The probe socket is closed again at once, so that serve can bind the port itself. Another
    // process may take it in between, which is why the callers go on to the next address when
    // serve does not come up.
    const bool bound = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return bound;
}

} // namespace

const char* WhereName(EWhere where)
{
    if (where == EWhere::servedPg)
        return "served_pg";
    return where == EWhere::embedded ? "embedded" : "served";
}

RoadWorld::RoadWorld()
{
    m_dir = kez::test::TestEnvironment::MakeTempDir("road");
    m_servedRoot = m_dir / "served-root";
    std::filesystem::create_directories(m_servedRoot);
    std::filesystem::permissions(m_servedRoot, std::filesystem::perms::owner_all);
    m_adminPasswordFile = m_dir / "admin-password";
    m_usersPasswordFile = m_dir / "users-password";
    // qzserver gets its passwords as paths of these files, so they do not appear in its argument
    // list.
    WritePrivateFile(m_adminPasswordFile, std::string(kAdminPassword) + "\n");
    WritePrivateFile(m_usersPasswordFile, std::string(kUsersPassword) + "\n");
    // The console's trust of the served naming service comes from its settings, as it reads
    // them at start-up.
    CKezDbI::SetNamingServiceTrust(&KezOptions::ReadNamingServiceCredentials);
}

RoadWorld::~RoadWorld()
{
    if (m_serve && m_serve->Signal(SIGTERM))
        m_serve->Wait();
    // This serve process ends before the cluster is stopped, since the cluster holds the database
    // it works on. Wait follows only a signal that was sent, as for the first serve.
    if (m_pgServe && m_pgServe->Signal(SIGTERM))
        m_pgServe->Wait();
    if (m_pgCluster)
        m_pgCluster->Stop();
}

std::vector<std::string> RoadWorld::EnvironmentOf(EWhere where) const
{
    if (where == EWhere::served)
        return {"KEZ_NAMING_ROOT=" + m_servedRoot.string()};
    if (where == EWhere::servedPg)
        return {"KEZ_NAMING_ROOT=" + m_pgRoot.string()};
    // No entry of its own: an embedded server's tool inherits this process's KEZ_NAMING_ROOT, the
    // same variable that NamingRootOf reads.
    return {};
}

bool RoadWorld::StartServe(std::string& problem)
{
    // Set only after a serve process has reported that it listens, so later servers share it and a
    // failed start can be tried again.
    if (m_serve)
        return true;
    // Consoles reach a naming service on its servers' port: each road takes a loopback address
    // of its own for it, the first free one from a point chosen by its process id.
    m_servedPort = kez::test::kPort;
    for (int attempt = 0; attempt < 250; ++attempt) {
        const std::string host = "127.0.0." + std::to_string(2 + (::getpid() + attempt) % 250);
        if (!CanBind(host, m_servedPort))
            continue;
        m_servedHost = host;
        m_certificate = m_dir / (host + ".pem");
        const std::filesystem::path key = m_dir / (host + ".key");
        // The certificate carries the address as its name, so it can be made only once the address
        // is chosen, and each further attempt makes another.
        const SToolRun cert = RunTool({KEZ_QZSERVER_BINARY, "cert", "--out-cert", m_certificate.string(), "--out-key",
                                       key.string(), "--name", m_servedHost});
        if (!cert.Ok()) {
            problem = "qzserver cert: " + cert.Text();
            return false;
        }
        // The console trusts the naming service through its setting, as an operator sets it.
        std::string trustProblem;
        if (!KezOptions::WriteNamingServiceTrust(m_servedHost, "ca:" + m_certificate.string(), trustProblem)) {
            problem = "cannot set the trust of " + m_servedHost + ": " + trustProblem;
            return false;
        }
        auto serve = std::make_unique<kez::test::PeerProcess>();
        const std::vector<std::string> argv = {KEZ_QZSERVER_BINARY,
                                               "serve",
                                               "--root",
                                               m_servedRoot.string(),
                                               "--listen",
                                               m_servedHost + ":" + std::to_string(m_servedPort),
                                               "--cert",
                                               m_certificate.string(),
                                               "--key",
                                               key.string()};
        std::string line;
        // The first line of output tells that serve is ready: it must start with "listening" and
        // come within 30 seconds. Any other outcome moves on to the next address, whereas a failed
        // certificate or trust setting above ends the search, as another address would not help.
        if (serve->Start(argv, EnvironmentOf(EWhere::served)) && serve->ReadLine(line, std::chrono::seconds(30)) &&
            line.rfind("listening", 0) == 0) {
            m_serve = std::move(serve);
            return true;
        }
    }
    problem = "qzserver serve found no free loopback address for port " + std::to_string(m_servedPort);
    return false;
}

bool RoadWorld::Prepare(const std::string& server, EWhere where, SRoadServer& made, std::string& problem)
{
    // Cleared first, so nothing of an earlier server stays in it. Only the address is filled in
    // here; creating the server is left to the caller.
    made = {};
    made.server = server;
    made.where = where;
    // An embedded server is opened inside this process, so there is nothing to start.
    if (where == EWhere::embedded) {
        made.namingService = "LOCALHOST";
        made.port = kez::test::kPort;
        return true;
    }
    if (!StartServe(problem))
        return false;
    made.namingService = m_servedHost;
    made.port = m_servedPort;
    return true;
}

bool RoadWorld::RunDemo(const std::string& server, bool second, std::uint16_t port,
                        const std::vector<std::string>& environment, std::string& problem) const
{
    // The environment comes from the caller because it decides where the demo is written:
    // CachedDemo points it to a scratch root, not to the root of a running serve.
    std::vector<std::string> argv = {KEZ_QZSERVER_BINARY,
                                     "demo",
                                     server,
                                     "--port",
                                     std::to_string(port),
                                     "--password-file",
                                     m_adminPasswordFile.string(),
                                     "--users-password-file",
                                     m_usersPasswordFile.string()};
    if (second)
        argv.emplace_back("--second");
    const SToolRun run = RunTool(argv, {}, environment);
    if (!run.Ok()) {
        problem = "qzserver demo " + server + ": " + run.Text();
        return false;
    }
    return true;
}

bool RoadWorld::MakeDemo(const std::string& server, bool second, EWhere where, SRoadServer& made, std::string& problem)
{
    if (!Prepare(server, where, made, problem))
        return false;
    // The port must be known before the cache is asked, since a demo is made for one port; Prepare
    // has filled it in. In each kind of root the server's folder lies under "LOCALHOST", also when
    // consoles reach it by another address.
    const std::filesystem::path root = NamingRootOf(where);
    const std::filesystem::path cached = CachedDemo(server, second, made.port, problem);
    if (cached.empty())
        return false;
    // The demo's files as `qzserver demo` leaves them; its notification folder is made anew.
    const std::filesystem::path folder = root / "LOCALHOST" / server;
    std::error_code failure;
    std::filesystem::create_directories(folder, failure);
    // The first failure skips the remaining steps and so is the one reported. copy_file does not
    // overwrite, so making a demo twice under the same name in one root fails here.
    for (const char* name : kDemoFiles) {
        if (!failure)
            std::filesystem::copy_file(cached / name, folder / name, failure);
    }
    if (!failure)
        std::filesystem::permissions(folder, std::filesystem::perms::owner_all, failure);
    if (failure) {
        problem = "cannot copy the demo " + server + " into " + folder.string() + ": " + failure.message();
        return false;
    }
    return true;
}

std::filesystem::path RoadWorld::NamingRootOf(EWhere where) const
{
    if (where == EWhere::served)
        return m_servedRoot;
    if (where == EWhere::servedPg)
        return m_pgRoot;
    // Read at each call, so it follows the environment of the moment; an unset variable gives an
    // empty path.
    const char* root = std::getenv("KEZ_NAMING_ROOT");
    return root != nullptr ? std::filesystem::path(root) : std::filesystem::path();
}

// Every road of a build starts from the same two demos: each is made once (by whichever road
// comes first, the others waiting on the cache's lock) and copied into each road's naming root.
// A demo made by another build of qzserver, or on another day, is made again.
std::filesystem::path RoadWorld::CachedDemo(const std::string& server, bool second, std::uint16_t port,
                                            std::string& problem) const
{
    const std::filesystem::path cache = KEZ_ROAD_DEMO_CACHE;
    std::error_code failure;
    std::filesystem::create_directories(cache, failure);
    // The lock belongs to the open file, and a child that inherited the descriptor would go on
    // holding it. O_CLOEXEC keeps it out of the qzserver started below.
    const int lock = ::open((cache / "lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    // flock is tried only on a valid descriptor and blocks until the present holder lets go.
    if (failure || lock < 0 || ::flock(lock, LOCK_EX) != 0) {
        if (lock >= 0)
            ::close(lock);
        problem = "cannot lock the demo cache " + cache.string();
        return {};
    }
    // Closing the descriptor releases the lock, on each of the returns below.
    struct SUnlock
    {
        int fd;
        ~SUnlock() { ::close(fd); }
    } unlock{lock};

    struct stat binary
    {
    };
    if (::stat(KEZ_QZSERVER_BINARY, &binary) != 0) {
        problem = std::string("cannot read ") + KEZ_QZSERVER_BINARY;
        return {};
    }
    const std::time_t now = std::time(nullptr);
    std::tm day{};
    ::localtime_r(&now, &day);
    // Everything that makes a kept demo usable goes into one line: size and modification time of
    // the binary stand for its build, followed by the port and the local day. tm_year counts from
    // 1900 and tm_mon from 0, hence the additions. If any part differs, the demo is made again.
    std::ostringstream stamp;
    stamp << binary.st_size << ' ' << binary.st_mtim.tv_sec << '.' << binary.st_mtim.tv_nsec << ' ' << port << ' '
          << (day.tm_year + 1900) << '-' << (day.tm_mon + 1) << '-' << day.tm_mday << '\n';
    // The two variants of a server have folders of their own, so making one does not push out the
    // other.
    const std::filesystem::path made = cache / (server + (second ? "-second" : "-first"));
    // A missing stamp reads as an empty text, which cannot equal the new one, so a folder without
    // a stamp counts as stale.
    std::ifstream kept(made / "stamp");
    const std::string keptStamp((std::istreambuf_iterator<char>(kept)), std::istreambuf_iterator<char>());
    if (keptStamp == stamp.str())
        return made;

    // The stale folder has to go first, because a rename cannot replace a directory that still has
    // files in it.
    std::filesystem::remove_all(made, failure);
    // The demo is built beside its final place and moved there only when complete. The scratch
    // folder lies inside the cache, so the move normally stays within one file system, where a
    // rename works. Leftovers of an earlier process with the same id are cleared before use.
    const std::filesystem::path scratch = cache / ("making-" + std::to_string(::getpid()));
    std::filesystem::remove_all(scratch, failure);
    std::filesystem::create_directories(scratch, failure);
    if (!RunDemo(server, second, port, {"KEZ_NAMING_ROOT=" + scratch.string()}, problem))
        return {};
    // failure now holds the result of the rename alone, and the removal after it does not touch
    // it, so the check below speaks of the move.
    std::filesystem::rename(scratch / "LOCALHOST" / server, made, failure);
    std::filesystem::remove_all(scratch);
    if (failure) {
        problem = "cannot keep the demo " + server + " in " + made.string() + ": " + failure.message();
        return {};
    }
    // Written last: a run that breaks off before this point leaves no matching stamp, and the next
    // one makes the demo anew.
    WritePrivateFile(made / "stamp", stamp.str());
    return made;
}

bool RoadWorld::MakeEmpty(const std::string& server, EWhere where, SRoadServer& made, std::string& problem)
{
    if (!Prepare(server, where, made, problem))
        return false;
    // Prepare has to come first, since the command needs the port and, through made.where, the
    // naming root of the serve process that will offer the server.
    const SToolRun run = Tool(
        made, {"create", server, "--port", std::to_string(made.port), "--password-file", m_adminPasswordFile.string()});
    if (!run.Ok()) {
        problem = "qzserver create " + server + ": " + run.Text();
        return false;
    }
    return true;
}

bool RoadWorld::CanKeepInPg()
{
    // Starts nothing; the answer is only whether PgCluster finds a directory of programs.
    return kez::test::PgCluster::BinDir().has_value();
}

bool RoadWorld::StartPgServe(std::string& problem)
{
    if (m_pgServe)
        return true;
    constexpr const char* kEntry = "road";
    m_pgCluster = std::make_unique<kez::test::PgCluster>();
    // The cluster comes before serve, whose configuration is made from its connection. On failure
    // the pointer is dropped, so the destructor does not stop a cluster that is not up and a later
    // call begins afresh.
    if (!m_pgCluster->Start(m_dir / "pg-cluster", problem) || !m_pgCluster->CreateDatabase("road", problem)) {
        m_pgCluster.reset();
        return false;
    }
    m_pgRoot = m_dir / "pg-root";
    std::filesystem::create_directories(m_pgRoot);
    std::filesystem::permissions(m_pgRoot, std::filesystem::perms::owner_all);
    // Serve's configuration: the database as entry "road".
    std::string config;
    // One line for each connection keyword: a keyword "host" with the value "h" gives
    // "pg.road.host = h".
    for (const auto& [keyword, value] : m_pgCluster->Connection("road").keywords)
        config += std::string("pg.") + kEntry + "." + keyword + " = " + value + "\n";
    m_pgConfig = m_dir / "pg-serve.conf";
    WritePrivateFile(m_pgConfig, config);
    // A loopback address of its own, other than the first serve's, on the servers' port.
    const std::uint16_t port = kez::test::kPort;
    for (int attempt = 0; attempt < 250; ++attempt) {
        const std::string host = "127.0.0." + std::to_string(2 + (::getpid() + 125 + attempt) % 250);
        // The first serve may have moved on from its starting point, so its address is also left
        // out by name. It is empty if that serve was not started, and then matches nothing.
        if (host == m_servedHost || !CanBind(host, port))
            continue;
        m_pgHost = host;
        const std::filesystem::path certificate = m_dir / (host + ".pem");
        const std::filesystem::path key = m_dir / (host + ".key");
        const SToolRun cert = RunTool({KEZ_QZSERVER_BINARY, "cert", "--out-cert", certificate.string(), "--out-key",
                                       key.string(), "--name", host});
        if (!cert.Ok()) {
            problem = "qzserver cert: " + cert.Text();
            return false;
        }
        std::string trustProblem;
        if (!KezOptions::WriteNamingServiceTrust(host, "ca:" + certificate.string(), trustProblem)) {
            problem = "cannot set the trust of " + host + ": " + trustProblem;
            return false;
        }
        auto serve = std::make_unique<kez::test::PeerProcess>();
        const std::vector<std::string> argv = {KEZ_QZSERVER_BINARY,
                                               "serve",
                                               "--root",
                                               m_pgRoot.string(),
                                               "--listen",
                                               host + ":" + std::to_string(port),
                                               "--cert",
                                               certificate.string(),
                                               "--key",
                                               key.string(),
                                               "--config",
                                               m_pgConfig.string()};
        std::string line;
        // The same sign of readiness as in StartServe. The process gets the PostgreSQL root, so it
        // offers the servers that MakeEmptyPg creates there.
        if (serve->Start(argv, EnvironmentOf(EWhere::servedPg)) && serve->ReadLine(line, std::chrono::seconds(30)) &&
            line.rfind("listening", 0) == 0) {
            m_pgServe = std::move(serve);
            return true;
        }
    }
    problem = "qzserver serve found no free loopback address for port " + std::to_string(port);
    return false;
}

bool RoadWorld::MakeEmptyPg(const std::string& server, SRoadServer& made, std::string& problem)
{
    made = {};
    made.server = server;
    made.where = EWhere::servedPg;
    if (!StartPgServe(problem))
        return false;
    made.namingService = m_pgHost;
    made.port = kez::test::kPort;
    // "pg:road" names the entry "road" of the configuration file. The command and the serve
    // process are given the same file and so mean the same database.
    const SToolRun run =
        Tool(made, {"create", server, "--port", std::to_string(made.port), "--password-file",
                    m_adminPasswordFile.string(), "--store", "pg:road", "--config", m_pgConfig.string()});
    if (!run.Ok()) {
        problem = "qzserver create " + server + ": " + run.Text();
        return false;
    }
    // Reads back how the new server is stored. Without this a server that ended up in another kind
    // of store would let the PostgreSQL tests pass without testing PostgreSQL.
    kez::engine::SServerStore store;
    if (!kez::engine::SServerStore::Read(m_pgRoot / "LOCALHOST" / server, store, problem))
        return false;
    if (store.kind != kez::engine::SServerStore::EKind::pg) {
        problem = server + " is not kept in PostgreSQL";
        return false;
    }
    return true;
}

SToolRun RoadWorld::Tool(const SRoadServer& server, const std::vector<std::string>& arguments,
                         const std::string& input) const
{
    // Only the program's path is put in front; a command that needs the server's name or port must
    // have them in its arguments. server itself just selects the naming root.
    std::vector<std::string> argv = {KEZ_QZSERVER_BINARY};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return RunTool(argv, input, EnvironmentOf(server.where));
}

SToolRun RoadWorld::Check(const SRoadServer& server) const
{
    return Tool(server, {"check", server.server, "--port", std::to_string(server.port), "--admin-password-file",
                         m_adminPasswordFile.string()});
}

bool RoadWorld::Open(RoadSession& session, const SRoadServer& server, std::string& problem,
                     const std::string& user) const
{
    // Administrator gets the administrator's password and every other name the users' common one,
    // so a user given another password cannot be opened this way.
    return session.Open(server.namingService, server.server, server.port, user,
                        user == "Administrator" ? kAdminPassword : kUsersPassword, problem);
}

} // namespace kez::roads
