#pragma once

// A server kept in a throwaway PostgreSQL primary with a streaming standby, served by two
// `qzserver serve` processes on loopback, each naming the other as the server's other serve:
// "first" reaches the primary alone, as a serve beside its database does, and "second" both
// clusters (the primary, whichever that is). Consoles log in through the first. Shared by the
// failover tests and benchmark; needs no test framework.

#include "PgServeSupport.h"
#include "base/platform/engine/core/NamingService.h"
#include "base/platform/engine/core/ServerConnector.h"
#include "base/platform/engine/store/StoreRegistry.h"
#include "base/platform/kezrpc/Certificates.h"
#include "support/LoopbackPorts.h"
#include "support/PeerProcess.h"
#include "support/PgCluster.h"

#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace kez::test {

class CPgFailoverPair
{
public:
    static constexpr const char* kServer = "Shared";
    static constexpr const char* kEntry = "main";
    static constexpr const char* kNaming = "studio";
    static constexpr std::uint16_t kServerPort = 19396;

    struct SOptions
    {
        std::filesystem::path qzserver;
        // Seconds a serve's database may stay unwritable before it ends its connections.
        unsigned storeTimeout = 1;
        bool standby = true;
        // PostgreSQL's own durability (benchmarks) instead of the tests' fsync off.
        bool durable = false;
        // The Administrator's password of the server.
        std::string password = "failover secret";
        // The serves' logs go to files of the pair's folder ("first.log", "second.log") rather
        // than this process's standard error.
        bool logToFiles = false;
    };

    CPgFailoverPair() = default;
    CPgFailoverPair(const CPgFailoverPair&) = delete;
    CPgFailoverPair& operator=(const CPgFailoverPair&) = delete;
    ~CPgFailoverPair() { Stop(); }

    bool Start(const SOptions& options, std::string& problem)
    {
        m_options = options;
        if (!PgCluster::MakeOwnerFolder("/tmp/kzfo-XXXXXX", m_folder, problem) ||
            !m_primary.Start(m_folder / "primary", problem, options.durable) ||
            !m_primary.CreateDatabase(kDatabase, problem))
            return false;
        if (options.standby && !m_standby.StartStandby(m_primary, m_folder / "standby", problem))
            return false;

        // The server is made in the first root, its schema in the primary's database; the
        // second root holds a copy of its folder (its store file and key).
        kez::engine::EngineSettings settings;
        settings.passwordIterations = 1000;
        kez::engine::ServerConnector::SetSettings(settings);
        m_firstRoot = m_folder / "first";
        m_secondRoot = m_folder / "second";
        std::error_code ec;
        for (const std::filesystem::path& root : {m_firstRoot, m_secondRoot}) {
            std::filesystem::create_directories(root / "LOCALHOST", ec);
            std::filesystem::permissions(root, std::filesystem::perms::owner_all, ec);
        }
        ::setenv("KEZ_NAMING_ROOT", m_firstRoot.c_str(), 1);
        kez::engine::StoreRegistry::SetPgEntries({{kEntry, m_primary.Connection(kDatabase)}});
        kez::engine::StoreRegistry::SetNewServerStore(std::string("pg:") + kEntry);
        CVDBConstants::DBERROR error;
        const bool created =
            kez::engine::ServerConnector::CreateServer({"LOCALHOST", kServer, kServerPort, options.password}, error);
        kez::engine::StoreRegistry::SetNewServerStore("");
        kez::engine::StoreRegistry::SetPgEntries({});
        if (!created) {
            problem = "the server is not made: " + error.GetText();
            return false;
        }
        std::filesystem::copy(m_firstRoot / "LOCALHOST" / kServer, m_secondRoot / "LOCALHOST" / kServer,
                              std::filesystem::copy_options::recursive, ec);
        if (ec) {
            problem = "the server's folder is not copied: " + ec.message();
            return false;
        }

        kez::rpc::SCertificatePair pair;
        m_certificate = m_folder / "server.pem";
        m_key = m_folder / "server.key";
        if (!kez::rpc::MakeSelfSigned({"localhost", "127.0.0.1"}, 2, pair, problem) ||
            !kez::rpc::WritePair(pair, m_certificate, m_key, problem))
            return false;

        std::vector<const PgCluster*> both = {&m_primary};
        if (options.standby)
            both.push_back(&m_standby);
        // Each serve must know the other's port before either listens: ports found free a moment
        // ago, tried again should another process take one meanwhile.
        for (int attempt = 0; attempt < 3; ++attempt) {
            const std::uint16_t ports = FindFreePortRange(2);
            if (ports == 0) {
                problem = "no two free loopback ports";
                return false;
            }
            m_firstPort = ports;
            m_secondPort = static_cast<std::uint16_t>(ports + 1);
            if (!WriteConfig(m_folder / "first.conf", m_primary.Connection(kDatabase), m_secondPort, problem) ||
                !WriteConfig(m_folder / "second.conf", PgCluster::Connection(both, kDatabase), m_firstPort, problem))
                return false;
            if (StartServe(m_first, m_firstRoot, m_firstPort, m_folder / "first.conf", problem) &&
                StartServe(m_second, m_secondRoot, m_secondPort, m_folder / "second.conf", problem))
                return true;
            StopServes();
        }
        return false;
    }

    void Stop()
    {
        StopServes();
        m_standby.Stop();
        m_primary.Stop();
        std::error_code ec;
        if (!m_folder.empty())
            std::filesystem::remove_all(m_folder, ec);
        m_folder.clear();
    }

    // A console (kez-db-peer) logged in through the first serve with the fail-safe time-out and
    // pool sessions given; its "ready" line in ready.
    bool StartConsole(PeerProcess& console, const std::filesystem::path& program, const std::string& app,
                      std::uint32_t failoverMs, int pool, std::string& ready) const
    {
        if (!console.Start({program.string(), "--root", m_firstRoot.string(), "--server", kServer, "--naming", kNaming,
                            "--app", app, "--serve", "127.0.0.1:" + std::to_string(m_firstPort), "--ca",
                            m_certificate.string(), "--failover", std::to_string(failoverMs), "--pool",
                            std::to_string(pool)}))
            return false;
        return console.WriteLine(m_options.password) && console.ReadLine(ready, std::chrono::seconds(30)) &&
               ready.starts_with("ready ");
    }

    // Stops the first serve, its connections ending with it; StartFirstServe serves on its port
    // again.
    void StopFirstServe()
    {
        if (m_first.Pid() > 0) {
            m_first.Signal(SIGTERM);
            m_first.Wait();
        }
    }
    bool StartFirstServe(std::string& problem)
    {
        return StartServe(m_first, m_firstRoot, m_firstPort, m_folder / "first.conf", problem);
    }

    PgCluster& Primary() noexcept { return m_primary; }
    PgCluster& Standby() noexcept { return m_standby; }
    PeerProcess& FirstServe() noexcept { return m_first; }
    PeerProcess& SecondServe() noexcept { return m_second; }
    std::uint16_t FirstPort() const noexcept { return m_firstPort; }
    std::uint16_t SecondPort() const noexcept { return m_secondPort; }
    const std::filesystem::path& Folder() const noexcept { return m_folder; }

private:
    static constexpr const char* kDatabase = "kez";

    void StopServes()
    {
        for (PeerProcess* serve : {&m_first, &m_second}) {
            if (serve->Pid() > 0) {
                serve->Signal(SIGTERM);
                serve->Wait();
            }
        }
    }

    bool WriteConfig(const std::filesystem::path& file, const kez::engine::PgConnectionValues& values,
                     std::uint16_t peerPort, std::string& problem) const
    {
        if (!WritePgServeConfig(file, kEntry, values, problem))
            return false;
        std::ofstream out(file, std::ios::app);
        out << "failover.peers = 127.0.0.1:" << peerPort << "\n"
            << "failover.timeout = " << m_options.storeTimeout << "\n";
        if (!out.flush()) {
            problem = "cannot write " + file.string();
            return false;
        }
        return true;
    }

    bool StartServe(PeerProcess& serve, const std::filesystem::path& root, std::uint16_t port,
                    const std::filesystem::path& config, std::string& problem) const
    {
        const std::vector<std::string> argv = {m_options.qzserver.string(),
                                               "serve",
                                               "--root",
                                               root.string(),
                                               "--listen",
                                               "127.0.0.1:" + std::to_string(port),
                                               "--cert",
                                               m_certificate.string(),
                                               "--key",
                                               m_key.string(),
                                               "--config",
                                               config.string()};
        std::string line;
        const std::string log =
            m_options.logToFiles ? (m_folder / (root.filename().string() + ".log")).string() : std::string();
        if (!serve.Start(argv, {}, log) || !serve.ReadLine(line, std::chrono::seconds(30)) ||
            line != "listening " + std::to_string(port)) {
            problem = "serve over " + root.string() + " did not start: \"" + line + "\"";
            return false;
        }
        return true;
    }

    SOptions m_options;
    std::filesystem::path m_folder;
    PgCluster m_primary;
    PgCluster m_standby;
    std::filesystem::path m_firstRoot;
    std::filesystem::path m_secondRoot;
    std::filesystem::path m_certificate;
    std::filesystem::path m_key;
    std::uint16_t m_firstPort = 0;
    std::uint16_t m_secondPort = 0;
    PeerProcess m_first;
    PeerProcess m_second;
};

} // namespace kez::test
