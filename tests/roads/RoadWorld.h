#pragma once

// The machines of a road: the console's own naming service (its embedded servers, in the test's
// naming root) and a second one behind a `qzserver serve` of its own on a loopback address, which
// the console trusts through its trust setting as an operator sets it. Servers are made with
// `qzserver demo` and checked with `qzserver check`, the real programs.

#include "roads/RoadSnapshot.h"
#include "roads/RoadTool.h"
#include "support/PeerProcess.h"
#include "support/PgCluster.h"
#include "support/TestServerRoot.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace kez::roads {

// Where a server of a road lives.
enum class EWhere
{
    embedded, // the console's own naming service LOCALHOST, opened in its process
    served,   // the naming service of a serve process, reached over TLS
    servedPg, // the naming service of a second serve, its servers kept in PostgreSQL
};

const char* WhereName(EWhere where);

struct SRoadServer
{
    std::string namingService; // as the console names it
    std::string server;
    std::uint16_t port = 0;
    EWhere where = EWhere::embedded;
};

class RoadWorld
{
public:
    static constexpr const char* kAdminPassword = "road admin secret";
    static constexpr const char* kUsersPassword = "road users secret";

    RoadWorld();
    ~RoadWorld();
    RoadWorld(const RoadWorld&) = delete;
    RoadWorld& operator=(const RoadWorld&) = delete;

    // A server filled by `qzserver demo` (the second demo with second); where served, the
    // serve is started first.
    bool MakeDemo(const std::string& server, bool second, EWhere where, SRoadServer& made, std::string& problem);
    // An empty server made by `qzserver create`.
    bool MakeEmpty(const std::string& server, EWhere where, SRoadServer& made, std::string& problem);

    // Whether this machine can run the throwaway PostgreSQL cluster of EWhere::servedPg.
    static bool CanKeepInPg();
    // An empty server kept in PostgreSQL (`qzserver create --store pg:ENTRY`) behind a serve of
    // its own with the cluster's entry in its configuration, on a loopback address of its own
    // that the console trusts; the cluster is started first.
    bool MakeEmptyPg(const std::string& server, SRoadServer& made, std::string& problem);

    // `qzserver check` of the server, run where its files are.
    SToolRun Check(const SRoadServer& server) const;
    // Another run of qzserver on the server's naming root (arguments after the program).
    SToolRun Tool(const SRoadServer& server, const std::vector<std::string>& arguments,
                  const std::string& input = {}) const;

    // A session of the server for reading it back.
    bool Open(RoadSession& session, const SRoadServer& server, std::string& problem,
              const std::string& user = "Administrator") const;

    const std::filesystem::path& AdminPasswordFile() const { return m_adminPasswordFile; }
    // The naming root of the served naming service.
    const std::filesystem::path& ServedRoot() const { return m_servedRoot; }
    const std::string& ServedHost() const { return m_servedHost; }
    // The certificate that the serve of a served naming service presents.
    std::filesystem::path CertificateOf(const SRoadServer& server) const
    {
        return m_dir / (server.namingService + ".pem");
    }

private:
    bool StartServe(std::string& problem);
    std::vector<std::string> EnvironmentOf(EWhere where) const;
    bool Prepare(const std::string& server, EWhere where, SRoadServer& made, std::string& problem);
    std::filesystem::path NamingRootOf(EWhere where) const;
    // `qzserver demo` of server into the naming root of environment.
    bool RunDemo(const std::string& server, bool second, std::uint16_t port,
                 const std::vector<std::string>& environment, std::string& problem) const;
    // The folder of the demo made for this build of qzserver; empty with problem on failure.
    std::filesystem::path CachedDemo(const std::string& server, bool second, std::uint16_t port,
                                     std::string& problem) const;
    // What `qzserver demo` leaves in the server's folder.
    static constexpr const char* kDemoFiles[] = {"server.kzqdb", "server.key", "demo"};

    kez::test::TestServerRoot m_consoleRoot{"roads"};
    std::filesystem::path m_dir;
    std::filesystem::path m_servedRoot;
    std::filesystem::path m_adminPasswordFile;
    std::filesystem::path m_usersPasswordFile;
    std::filesystem::path m_certificate;
    std::string m_servedHost;
    std::uint16_t m_servedPort = 0;
    std::unique_ptr<kez::test::PeerProcess> m_serve;
    bool StartPgServe(std::string& problem);
    std::unique_ptr<kez::test::PgCluster> m_pgCluster;
    std::filesystem::path m_pgRoot;
    std::filesystem::path m_pgConfig;
    std::string m_pgHost;
    std::unique_ptr<kez::test::PeerProcess> m_pgServe;
};

} // namespace kez::roads
