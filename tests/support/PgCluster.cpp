/*
 * Makes, starts, copies, crashes and removes throwaway PostgreSQL servers by running PostgreSQL's
 * own programs and by sending SQL through libpq. Start and StartStandby differ in where the data
 * comes from and share MakeAndStart, which makes two folders under /tmp, starts the server and
 * then records the folders in the object. A pointer file in the caller's folder carries both paths
 * and the port to Attach in another process. A non-empty m_socketDir without m_crashed counts as
 * running, while m_owned decides whether Stop and the destructor end the server or leave it alone.
 */
#include "support/PgCluster.h"
#include "support/PgConnect.h"

#include <libpq-fe.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <memory>
#include <pwd.h>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace kez::test {

namespace {

constexpr const char* kSuperuser = "kez";
// The same port serves every cluster at once: without TCP it only ends up in the name of the
// socket file, and each cluster has a socket folder of its own.
constexpr const char* kPort = "5432";
constexpr const char* kTemplate = "kez_template";
// What Start writes into the cluster's folder, so that Attach in another process finds it.
constexpr const char* kPointerFile = "cluster";

struct ConnectionCloser
{
    void operator()(PGconn* connection) const { PQfinish(connection); }
};

// How long pg_ctl waits for a start or a promotion, and a standby for its promotion or replay.
constexpr int kWaitSeconds = 60;

// Runs sql on values; the first column of its first row in value (empty without rows), or false
// with the server's message in problem.
bool Query(const kez::engine::PgConnectionValues& values, const std::string& sql, std::string& value,
           std::string& problem)
{
    // One connection per call, closed on return. No session stays behind that would make
    // PostgreSQL refuse to copy or drop the database it was connected to.
    const std::unique_ptr<PGconn, ConnectionCloser> connection(ConnectPg(values));
    if (!connection || PQstatus(connection.get()) != CONNECTION_OK) {
        problem = connection ? PQerrorMessage(connection.get()) : "out of memory";
        return false;
    }
    PGresult* result = PQexec(connection.get(), sql.c_str());
    const ExecStatusType status = PQresultStatus(result);
    // With several statements in sql, PQexec returns the last result, or that of the statement
    // that failed. The value is copied out before PQclear frees it; an SQL NULL reads as an empty
    // string, like no rows.
    const bool ok = status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK;
    if (!ok)
        problem = PQresultErrorMessage(result);
    else
        value = status == PGRES_TUPLES_OK && PQntuples(result) > 0 ? PQgetvalue(result, 0, 0) : "";
    PQclear(result);
    return ok;
}

// Repeats sql on values until its value is "t"; false with the last value or problem when it is
// not within kWaitSeconds.
bool WaitUntilTrue(const kez::engine::PgConnectionValues& values, const std::string& sql, std::string& problem)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(kWaitSeconds);
    for (;;) {
        std::string value;
        // A failed query is retried like a false one, since a server may refuse connections for a
        // moment. NULL reads as "" and so also means "not yet".
        if (!Query(values, sql, value, problem))
            value = problem;
        else if (value == "t")
            return true;
        // Checked after the query, so sql runs at least once, and the last value or error can go
        // into the message.
        if (std::chrono::steady_clock::now() >= end) {
            problem = sql;
            problem.append(" stays false: ").append(value);
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

// pg_ctl start of the cluster in data ("pg" in it, its log beside it), listening on the socket
// in sockets only; on failure, what pg_ctl and the server wrote in output. A standby needs the
// same max_connections as its primary at least.
bool StartServer(const std::filesystem::path& bin, const std::filesystem::path& data,
                 const std::filesystem::path& sockets, bool durable, std::string& output)
{
    // pg_ctl hands these options to the server through a shell, which turns the two single quotes
    // into an empty address list. A durable cluster leaves out the two switches that turn off
    // fsync and full page writes, and gets 256MB of shared buffers instead of 32MB.
    const std::string options = "-k " + sockets.string() + " -c listen_addresses=''" +
                                (durable ? "" : " -c fsync=off -c full_page_writes=off") +
                                " -c max_connections=400 -c shared_buffers=" + (durable ? "256MB" : "32MB") +
                                " -c port=" + kPort;
    // The -l log matters beyond error reports: without it the server would inherit RunAsOwner's
    // pipe as its output, and the read loop there would not end while the server runs.
    if (PgCluster::RunAsOwner({(bin / "pg_ctl").string(), "-D", (data / "pg").string(), "-w", "-s", "-t",
                               std::to_string(kWaitSeconds), "-l", (data / "server.log").string(), "-o", options,
                               "start"},
                              output))
        return true;
    std::string log;
    std::ifstream in(data / "server.log");
    // The NUL delimiter makes getline take the whole text log at once. If the server never got as
    // far as making a log, nothing is added to output.
    std::getline(in, log, '\0');
    output += log;
    return false;
}

// The data and socket folders of a new cluster.
bool MakeClusterFolders(std::filesystem::path& data, std::filesystem::path& sockets, std::string& problem)
{
    if (!PgCluster::MakeOwnerFolder("/tmp/kzpgd-XXXXXX", data, problem))
        return false;
    // Both folders or none: when the socket folder cannot be made, the data folder goes again.
    if (!PgCluster::MakeOwnerFolder("/tmp/kzpgs-XXXXXX", sockets, problem)) {
        std::error_code ec;
        std::filesystem::remove_all(data, ec);
        return false;
    }
    return true;
}

} // namespace

std::optional<std::filesystem::path> PgCluster::BinDir()
{
    // Looked up once per process and kept, a failed lookup included, so a later change of PATH has
    // no effect here.
    static const std::optional<std::filesystem::path> dir = []() -> std::optional<std::filesystem::path> {
        std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen("pg_config --bindir 2>/dev/null", "r"), ::pclose);
        if (!pipe)
            return std::nullopt;
        std::array<char, 512> line{};
        if (std::fgets(line.data(), static_cast<int>(line.size()), pipe.get()) == nullptr)
            return std::nullopt;
        std::string text = line.data();
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
            text.pop_back();
        const std::filesystem::path bin(text);
        std::error_code ec;
        // The check for empty text comes first, because an empty path joined with "initdb" would
        // look in the current directory.
        if (text.empty() || !std::filesystem::exists(bin / "initdb", ec) ||
            !std::filesystem::exists(bin / "pg_ctl", ec))
            return std::nullopt;
        return bin;
    }();
    return dir;
}

bool PgCluster::RunAsOwner(const std::vector<std::string>& argv, std::string& output)
{
    std::vector<std::string> command;
    // setpriv is named by its full path since execv does not search PATH; for the same reason
    // argv[0] has to be a path.
    if (::geteuid() == 0)
        command = {"/usr/bin/setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups"};
    command.insert(command.end(), argv.begin(), argv.end());
    // These pointers lead into the strings of command, so command must not change between here and
    // execv. The null pointer ends the list, as execv requires.
    std::vector<char*> args;
    for (std::string& word : command)
        args.push_back(word.data());
    args.push_back(nullptr);

    int pipeFds[2];
    // Close-on-exec keeps the pipe's own descriptors out of the started program; the copies that
    // dup2 makes on standard output and error do not inherit that flag.
    if (::pipe2(pipeFds, O_CLOEXEC) != 0)
        return false;
    const pid_t child = ::fork();
    if (child < 0) {
        ::close(pipeFds[0]);
        ::close(pipeFds[1]);
        return false;
    }
    if (child == 0) {
        ::dup2(pipeFds[1], STDOUT_FILENO);
        ::dup2(pipeFds[1], STDERR_FILENO);
        // Sanitizer options of the test would only confuse the server's own programs.
        ::unsetenv("LD_PRELOAD");
        ::execv(args[0], args.data());
        ::_exit(127);
    }
    ::close(pipeFds[1]);
    output.clear();
    char buffer[4096];
    // Reads until the last write end is closed, which is why the parent closes its own copy first.
    // Draining the pipe before waitpid also keeps a child with much output from blocking on a full
    // pipe while the parent waits for it.
    for (;;) {
        const ssize_t got = ::read(pipeFds[0], buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        output.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(pipeFds[0]);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    // Death by a signal counts as failure, as does 127, with which the child ends when execv
    // fails.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool PgCluster::MakeOwnerFolder(const char* pattern, std::filesystem::path& folder, std::string& problem)
{
    std::string path = pattern;
    // mkdtemp replaces the six X in place, so it needs this writable copy of pattern. The folder
    // is open to its maker alone, which is why a root process has to give it to nobody below.
    if (::mkdtemp(path.data()) == nullptr) {
        problem = "cannot make a folder under /tmp: " + std::string(std::strerror(errno));
        return false;
    }
    if (::geteuid() == 0) {
        const passwd* nobody = ::getpwnam("nobody");
        if (nobody == nullptr || ::chown(path.c_str(), nobody->pw_uid, nobody->pw_gid) != 0) {
            problem = "cannot give " + path + " to nobody";
            ::rmdir(path.c_str());
            return false;
        }
    }
    folder = path;
    return true;
}

bool PgCluster::MakeAndStart(const std::filesystem::path& folder, bool durable, const char* making,
                             const MakeData& make, std::string& problem)
{
    // Nothing is recorded in the object until the server runs, so a failure on the way leaves its
    // fields as they were and only has to remove the two new folders.
    const auto bin = BinDir();
    if (!bin) {
        problem = "PostgreSQL is not installed (no pg_config, initdb or pg_ctl)";
        return false;
    }
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    std::filesystem::path data;
    std::filesystem::path sockets;
    if (!MakeClusterFolders(data, sockets, problem))
        return false;
    std::string output;
    // The data goes into "pg" below the new folder, which the making program creates itself;
    // server.log can then lie beside it without being part of the cluster.
    const bool made = make(*bin, data / "pg", output);
    if (!made || !StartServer(*bin, data, sockets, durable, output)) {
        problem = std::string(made ? "the cluster does not start" : making) + ": " + output;
        std::filesystem::remove_all(data, ec);
        std::filesystem::remove_all(sockets, ec);
        return false;
    }
    SetFolders(folder, data, sockets);
    return true;
}

bool PgCluster::Start(const std::filesystem::path& folder, std::string& problem, bool durable)
{
    const auto initdb = [durable](const std::filesystem::path& bin, const std::filesystem::path& cluster,
                                  std::string& output) {
        std::vector<std::string> argv = {(bin / "initdb").string(),
                                         "-D",
                                         cluster.string(),
                                         "-U",
                                         kSuperuser,
                                         "-A",
                                         "trust",
                                         "-E",
                                         "UTF8",
                                         "--locale=C",
                                         "--no-instructions"};
        if (!durable)
            argv.emplace_back("--no-sync");
        return RunAsOwner(argv, output);
    };
    if (!MakeAndStart(folder, durable, "initdb failed", initdb, problem))
        return false;
    // template0 may be copied with a locale and encoding of one's own choice. The statement goes
    // through "postgres", which initdb has made, and after MakeAndStart, as Execute needs the
    // recorded socket folder.
    if (!Execute("postgres",
                 std::string("CREATE DATABASE ") + kTemplate +
                     " TEMPLATE template0 ENCODING 'UTF8' LC_COLLATE 'C' LC_CTYPE 'C'",
                 problem)) {
        Stop();
        return false;
    }
    // Written last, so that a process that finds the pointer file finds a cluster with its
    // template database in place.
    return WritePointer(problem);
}

bool PgCluster::StartStandby(const PgCluster& primary, const std::filesystem::path& folder, std::string& problem)
{
    if (!primary.IsRunning()) {
        problem = "the primary is not running";
        return false;
    }
    // A replication connection over the primary's socket, which initdb's pg_hba trusts; -R leaves
    // standby.signal and the primary's connection values in the copy.
    const auto copy = [&primary](const std::filesystem::path& bin, const std::filesystem::path& cluster,
                                 std::string& output) {
        // Runs as the clusters' owner, who can enter the primary's socket folder. "-c fast" asks
        // for a checkpoint at once instead of a spread one, and "-X stream" fetches the log
        // written during the copy. The template database comes along with the rest.
        return RunAsOwner({(bin / "pg_basebackup").string(), "-D", cluster.string(), "-h", primary.m_socketDir.string(),
                           "-p", primary.m_port, "-U", kSuperuser, "-R", "-X", "stream", "-c", "fast", "--no-sync",
                           "--no-manifest"},
                          output);
    };
    return MakeAndStart(folder, false, "pg_basebackup failed", copy, problem) && WritePointer(problem);
}

// From here on IsRunning is true and the destructor will stop the server, so this is called only
// once the server has started.
void PgCluster::SetFolders(const std::filesystem::path& folder, const std::filesystem::path& data,
                           const std::filesystem::path& sockets)
{
    m_folder = folder;
    m_dataDir = data;
    m_socketDir = sockets;
    m_port = kPort;
    m_owned = true;
    m_crashed = false;
}

bool PgCluster::WritePointer(std::string& problem)
{
    // Three lines in the order Attach reads them, for example "/tmp/kzpgd-a1B2c3",
    // "/tmp/kzpgs-d4E5f6" and "5432".
    std::ofstream pointer(m_folder / kPointerFile, std::ios::trunc);
    pointer << m_dataDir.string() << '\n' << m_socketDir.string() << '\n' << m_port << '\n';
    // Flushing brings write errors to light before success is reported; a file that could not be
    // opened fails here too. Nobody could attach without the file, so the cluster is stopped.
    if (!pointer.flush()) {
        problem = "cannot write " + (m_folder / kPointerFile).string();
        Stop();
        return false;
    }
    return true;
}

bool PgCluster::Attach(const std::filesystem::path& folder, std::string& problem)
{
    std::ifstream pointer(folder / kPointerFile);
    std::string data;
    std::string sockets;
    std::string port;
    if (!std::getline(pointer, data) || !std::getline(pointer, sockets) || !std::getline(pointer, port)) {
        problem = "no cluster was started in " + folder.string();
        return false;
    }
    m_folder = folder;
    m_dataDir = data;
    m_socketDir = sockets;
    m_port = port;
    m_owned = false;
    m_crashed = false;
    std::string ignored;
    // The file may outlive its server, so a query has to prove that one answers. Execute needs the
    // fields set first; on failure clearing m_socketDir makes IsRunning false again.
    if (!Execute("postgres", "SELECT 1", ignored)) {
        problem = "the cluster of " + folder.string() + " does not answer: " + ignored;
        m_socketDir.clear();
        return false;
    }
    return true;
}

void PgCluster::Stop()
{
    // An empty socket folder means there is nothing to stop, so a second call does nothing. For an
    // attached or released cluster the object merely forgets it.
    if (m_socketDir.empty())
        return;
    if (m_owned) {
        // A crashed server is already down. Otherwise an immediate stop is enough, because the
        // data it would write out at shutdown is deleted next.
        if (const auto bin = BinDir(); bin && !m_crashed) {
            std::string output;
            RunAsOwner(
                {(*bin / "pg_ctl").string(), "-D", (m_dataDir / "pg").string(), "-w", "-s", "-m", "immediate", "stop"},
                output);
        }
        std::error_code ec;
        std::filesystem::remove_all(m_dataDir, ec);
        std::filesystem::remove_all(m_socketDir, ec);
        // Only the pointer file goes from the caller's folder; the folder itself stays.
        std::filesystem::remove(m_folder / kPointerFile, ec);
    }
    m_socketDir.clear();
    m_owned = false;
    m_crashed = false;
}

bool PgCluster::Promote(std::string& problem)
{
    const auto bin = BinDir();
    if (!bin || !IsRunning()) {
        problem = "the cluster is not running";
        return false;
    }
    std::string output;
    if (!RunAsOwner({(*bin / "pg_ctl").string(), "-D", (m_dataDir / "pg").string(), "-w", "-s", "-t",
                     std::to_string(kWaitSeconds), "promote"},
                    output)) {
        problem = "pg_ctl promote failed: " + output;
        return false;
    }
    // pg_ctl returns once the control file says so, a moment before the server takes writes.
    return WaitUntilTrue(Connection("postgres"), "SELECT NOT pg_is_in_recovery()", problem);
}

bool PgCluster::Crash(std::string& problem)
{
    const auto bin = BinDir();
    // A second call fails here, since m_crashed makes IsRunning false. m_socketDir is kept, so
    // that Connection still gives the same values and Stop still finds the folders to remove.
    if (!bin || !IsRunning()) {
        problem = "the cluster is not running";
        return false;
    }
    std::string output;
    if (!RunAsOwner(
            {(*bin / "pg_ctl").string(), "-D", (m_dataDir / "pg").string(), "-w", "-s", "-m", "immediate", "stop"},
            output)) {
        problem = "pg_ctl stop failed: " + output;
        return false;
    }
    m_crashed = true;
    return true;
}

bool PgCluster::IsInRecovery(std::string& problem, bool& inRecovery) const
{
    if (!IsRunning()) {
        problem = "the cluster is not running";
        return false;
    }
    std::string value;
    if (!Query(Connection("postgres"), "SELECT pg_is_in_recovery()", value, problem))
        return false;
    // Set only when the server has answered; on failure the caller's value stays as it was.
    inRecovery = value == "t";
    return true;
}

bool PgCluster::WaitForReplay(const PgCluster& primary, std::string& problem) const
{
    if (!IsRunning() || !primary.IsRunning()) {
        problem = "the cluster is not running";
        return false;
    }
    std::string written;
    // The position is taken once, so writes that follow do not move the goal. For "0/3000148" the
    // standby is asked until its replay position is at or past that value. On a server still in
    // recovery this function is an error, so primary must be a real primary.
    if (!Query(primary.Connection("postgres"), "SELECT pg_current_wal_lsn()", written, problem))
        return false;
    return WaitUntilTrue(Connection("postgres"), "SELECT pg_last_wal_replay_lsn() >= '" + written + "'", problem);
}

PgCluster::~PgCluster()
{
    // Attached and released clusters are left running.
    if (m_owned)
        Stop();
}

kez::engine::PgConnectionValues PgCluster::Connection(const std::string& database) const
{
    kez::engine::PgConnectionValues values;
    // libpq takes a host that begins with a slash as the folder of a Unix socket and builds the
    // file name from the port.
    values.Set("host", m_socketDir.string());
    values.Set("port", m_port);
    values.Set("dbname", database);
    values.Set("user", kSuperuser);
    return values;
}

kez::engine::PgConnectionValues PgCluster::Connection(const std::vector<const PgCluster*>& clusters,
                                                      const std::string& database)
{
    std::string hosts;
    std::string ports;
    for (std::size_t i = 0; i < clusters.size(); ++i) {
        // Hosts and ports are matched by position, so both lists get one entry per cluster even
        // though the ports are equal: two clusters give "/tmp/kzpgs-A,/tmp/kzpgs-B" and
        // "5432,5432".
        hosts += (i == 0 ? "" : ",") + clusters[i]->m_socketDir.string();
        ports += (i == 0 ? "" : ",") + clusters[i]->m_port;
    }
    kez::engine::PgConnectionValues values;
    values.Set("host", hosts);
    values.Set("port", ports);
    values.Set("dbname", database);
    values.Set("user", kSuperuser);
    values.Set("target_session_attrs", "read-write");
    return values;
}

bool PgCluster::CreateDatabase(const std::string& name, std::string& problem) const
{
    // The quotes keep upper case in name, which is put in as it stands and so must hold no double
    // quote. PostgreSQL refuses the copy while another session is connected to the template.
    return Execute("postgres", "CREATE DATABASE \"" + name + "\" TEMPLATE " + kTemplate, problem);
}

bool PgCluster::DropDatabase(const std::string& name, std::string& problem) const
{
    // Sent through "postgres", because a session cannot drop the database it is connected to.
    return Execute("postgres", "DROP DATABASE IF EXISTS \"" + name + "\" WITH (FORCE)", problem);
}

bool PgCluster::Execute(const std::string& database, const std::string& sql, std::string& problem) const
{
    if (!IsRunning()) {
        problem = "the cluster is not running";
        return false;
    }
    std::string ignored;
    return Query(Connection(database), sql, ignored, problem);
}

} // namespace kez::test
