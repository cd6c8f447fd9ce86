#pragma once

// Needs kez_kezrpc, tests/ on the include path and KEZ_QZSERVER, the server tool's path.

#include "base/platform/kezrpc/Certificates.h"
#include "base/platform/kezrpc/RemoteChannel.h"
#include "support/PeerProcess.h"

#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <utility>

namespace kez::bench {

// The resident memory of a process in MiB (VmRSS), 0 when it cannot be read.
inline double ResidentMiBOf(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.starts_with("VmRSS:"))
            return static_cast<double>(std::strtoull(line.c_str() + 6, nullptr, 10)) / 1024.0;
    }
    return 0;
}

// `qzserver serve` of a naming root in a process of its own, over TLS on a free loopback port,
// with a self-signed certificate made for the run in folder (its key readable by this user
// alone) and its log in folder's service.log; stopped by the destructor.
class CBenchService
{
public:
    CBenchService() = default;
    CBenchService(const CBenchService&) = delete;
    CBenchService& operator=(const CBenchService&) = delete;
    ~CBenchService() { Stop(); }

    bool Start(const std::filesystem::path& namingRoot, const std::filesystem::path& folder, std::string& problem)
    {
        std::error_code ignored;
        std::filesystem::create_directories(folder, ignored);
        std::filesystem::permissions(folder, std::filesystem::perms::owner_all, ignored);
        m_certificateFile = folder / "service.crt";
        const std::filesystem::path key = folder / "service.key";
        std::filesystem::remove(m_certificateFile, ignored);
        std::filesystem::remove(key, ignored);
        kez::rpc::SCertificatePair pair;
        if (!kez::rpc::MakeSelfSigned({"localhost", "127.0.0.1"}, 2, pair, problem) ||
            !kez::rpc::WritePair(pair, m_certificateFile, key, problem))
            return false;
        const std::filesystem::path log = folder / "service.log";
        std::string line;
        if (!m_process.Start({KEZ_QZSERVER, "serve", "--root", namingRoot.string(), "--listen", "127.0.0.1:0", "--cert",
                              m_certificateFile.string(), "--key", key.string()},
                             {}, log.string()) ||
            !m_process.ReadLine(line, std::chrono::seconds(30)) || !line.starts_with("listening ")) {
            m_process.Kill();
            // The log goes with the run's folder: its end tells why.
            std::ifstream in(log);
            std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            problem = "qzserver serve did not start: " + text.substr(text.size() > 2000 ? text.size() - 2000 : 0);
            return false;
        }
        m_endpoint.host = "127.0.0.1";
        m_endpoint.port = static_cast<std::uint16_t>(std::strtoul(line.c_str() + 10, nullptr, 10));
        m_endpoint.rootCertificates = std::move(pair.certificatePem);
        return m_endpoint.port != 0;
    }

    // Ends every client's sessions and the process.
    void Stop()
    {
        if (m_process.Signal(SIGTERM))
            m_process.Wait();
    }

    const kez::rpc::SEndpoint& Endpoint() const noexcept { return m_endpoint; }
    // "127.0.0.1:PORT", and the certificate file a client trusts the service through.
    std::string Address() const { return m_endpoint.Target(); }
    const std::filesystem::path& CertificateFile() const noexcept { return m_certificateFile; }
    pid_t Pid() const noexcept { return m_process.Pid(); }
    double ResidentMiB() const { return ResidentMiBOf(m_process.Pid()); }

private:
    kez::test::PeerProcess m_process;
    kez::rpc::SEndpoint m_endpoint;
    std::filesystem::path m_certificateFile;
};

} // namespace kez::bench
