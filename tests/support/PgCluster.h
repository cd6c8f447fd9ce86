#pragma once

#include "base/platform/engine/store/PgSettings.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace kez::test {

// A throwaway PostgreSQL cluster for tests: initdb into a folder of its own (as "nobody" when
// the process runs as root, since initdb refuses root), started with pg_ctl with no TCP
// listener and its Unix socket in a short folder (socket paths have at most 107 bytes),
// fsync off. The programs come from `pg_config --bindir` (Debian keeps them off PATH).
// Databases are made with UTF-8 and the "C" collation from the empty template "kez_template".
class PgCluster
{
public:
    // The folder of initdb and pg_ctl; nothing when PostgreSQL is not installed.
    static std::optional<std::filesystem::path> BinDir();
    // Runs argv (no shell) as the account that owns the clusters ("nobody" when this process is
    // root, as the cluster's programs refuse root), its output and errors in output; whether it
    // ended with 0.
    static bool RunAsOwner(const std::vector<std::string>& argv, std::string& output);
    // A new folder under /tmp, named from pattern ("/tmp/NAME-XXXXXX"), that the clusters' owner
    // may write.
    static bool MakeOwnerFolder(const char* pattern, std::filesystem::path& folder, std::string& problem);

    // Makes and starts a cluster in folder (made when missing, left for Stop to remove). Tests
    // run without fsync; a durable cluster (for benchmarks) keeps PostgreSQL's defaults.
    bool Start(const std::filesystem::path& folder, std::string& problem, bool durable = false);
    // Makes and starts a streaming standby of the running primary in folder, as Start does a
    // cluster: a copy by pg_basebackup over the primary's socket, with a socket folder of its own.
    bool StartStandby(const PgCluster& primary, const std::filesystem::path& folder, std::string& problem);
    // Attaches to a cluster that Start made (in this or another process) in folder.
    bool Attach(const std::filesystem::path& folder, std::string& problem);
    // Stops the cluster this object started and removes its folder; nothing for an attached one.
    void Stop();
    // Leaves the cluster running when this object goes (a fixture that starts it for others).
    void Release() { m_owned = false; }
    // Takes over an attached cluster, so that Stop stops it and removes its folders (the
    // fixture that ends a cluster another process started).
    void Adopt() { m_owned = IsRunning(); }
    ~PgCluster();
    // Ends a standby's recovery; true once it takes writes.
    bool Promote(std::string& problem);
    // Stops the server at once, as a power loss would. Its folders stay until Stop, and its
    // connection values stay the same (nothing answers them).
    bool Crash(std::string& problem);

    bool IsRunning() const { return !m_socketDir.empty() && !m_crashed; }
    // Whether the cluster is a standby that has not been promoted.
    bool IsInRecovery(std::string& problem, bool& inRecovery) const;
    // Waits until this standby has replayed everything that primary has written so far.
    bool WaitForReplay(const PgCluster& primary, std::string& problem) const;
    // The connection values of database on this cluster, for the superuser of the cluster.
    kez::engine::PgConnectionValues Connection(const std::string& database) const;
    // The values of database on clusters as lists of hosts and ports, for a session that takes
    // writes: libpq tries them in their order and skips the ones that are down or standbys.
    static kez::engine::PgConnectionValues Connection(const std::vector<const PgCluster*>& clusters,
                                                      const std::string& database);
    // CREATE DATABASE name TEMPLATE kez_template; DROP DATABASE name WITH (FORCE).
    bool CreateDatabase(const std::string& name, std::string& problem) const;
    bool DropDatabase(const std::string& name, std::string& problem) const;
    // Runs sql (one or more statements) on database through libpq; false with the server's
    // message in problem.
    bool Execute(const std::string& database, const std::string& sql, std::string& problem) const;

private:
    // Makes a cluster's data in cluster (a folder of data) with the programs of bin; false with
    // the programs' output.
    using MakeData = std::function<bool(const std::filesystem::path& bin, const std::filesystem::path& cluster,
                                        std::string& output)>;
    // Makes the folders of a new cluster for folder, its data with make, and starts it; on
    // failure problem begins with making (or tells that it does not start).
    bool MakeAndStart(const std::filesystem::path& folder, bool durable, const char* making, const MakeData& make,
                      std::string& problem);
    void SetFolders(const std::filesystem::path& folder, const std::filesystem::path& data,
                    const std::filesystem::path& sockets);
    // Writes where the cluster is into its folder, for Attach.
    bool WritePointer(std::string& problem);

    std::filesystem::path m_folder;
    std::filesystem::path m_dataDir;
    std::filesystem::path m_socketDir;
    std::string m_port;
    bool m_owned = false;
    bool m_crashed = false;
};

// Whether this run keeps new servers in PostgreSQL (KEZ_TEST_ENGINE=pg): the test program's
// cluster (KEZ_TEST_PG_CLUSTER, made by the CTest fixture, or one of its own) with a database
// for this process, made from the template, in StoreRegistry as entry "test".
bool IsPgEngineRun();
// The cluster and the database of this process in a PostgreSQL run; nullptr otherwise.
const PgCluster* PgEngineCluster();
std::string PgEngineDatabase();

} // namespace kez::test
