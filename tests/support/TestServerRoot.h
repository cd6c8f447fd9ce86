#pragma once

// Only for test programs that link the client library.

#include "base/platform/dbcommon/VDBConstants.h"
#include "base/platform/engine/core/EngineSettings.h"
#include "base/platform/engine/core/ServerConnector.h"
#include "base/platform/kezdbi/KezDbI.h"
#include "support/TestEnvironment.h"

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace kez::test {

// The administrator's password and the port of every server a test makes.
inline constexpr const char* kAdminPassword = "admin secret";
inline constexpr std::uint16_t kPort = 19396;
// How long a session of the tests' servers lives without a heartbeat: far longer than any stall
// of a live process on a busy machine (sanitizers, parallel tests, a peer holding the write
// lock). A test that waits for an expiry sets a short one of its own.
inline constexpr std::chrono::milliseconds kSessionExpiry{30000};

// A naming root of its own for the embedded servers of one test, and engine settings fit for
// tests: heartbeats every 50 ms, sessions given up after `expiry`, task leases of 50 ms and
// 250 ms, cheap password hashing. The
// previous root and settings come back when the object goes, so it must outlive every engine
// and session of the test: declare it before them.
class TestServerRoot
{
public:
    static constexpr const char* kAdminPassword = kez::test::kAdminPassword;
    static constexpr std::uint16_t kPort = kez::test::kPort;

    explicit TestServerRoot(const std::string& label = "naming", std::chrono::milliseconds expiry = kSessionExpiry)
    {
        const char* previous = std::getenv("KEZ_NAMING_ROOT");
        m_previousRoot = previous ? previous : "";
        m_root = TestEnvironment::MakeTempDir(label);
        ::setenv("KEZ_NAMING_ROOT", m_root.c_str(), 1);
        kez::engine::EngineSettings settings;
        settings.heartbeatPeriod = std::chrono::milliseconds(50);
        settings.sessionExpiry = expiry;
        settings.taskLeasePeriod = std::chrono::milliseconds(50);
        settings.taskLeaseExpiry = std::chrono::milliseconds(250);
        settings.passwordIterations = 1000;
        kez::engine::ServerConnector::SetSettings(settings);
    }
    ~TestServerRoot()
    {
        ::setenv("KEZ_NAMING_ROOT", m_previousRoot.c_str(), 1);
        kez::engine::ServerConnector::SetSettings(kez::engine::EngineSettings{});
    }
    TestServerRoot(const TestServerRoot&) = delete;
    TestServerRoot& operator=(const TestServerRoot&) = delete;

    const std::filesystem::path& Path() const noexcept { return m_root; }
    // The folder of a server of the default naming service.
    std::filesystem::path ServerFolder(const std::string& server) const { return m_root / "LOCALHOST" / server; }

    // A new server of the default naming service; the failure is described in failure.
    static bool CreateServer(const std::string& server, std::string& failure,
                             const std::string& administratorPassword = kAdminPassword, std::uint16_t port = kPort)
    {
        CVDBConstants::DBERROR error;
        if (kez::engine::ServerConnector::CreateServer({"LOCALHOST", server, port, administratorPassword}, error))
            return true;
        failure = Describe(error);
        return false;
    }

    // A copy of the server source of the default naming service (every object under the same
    // UUID, the same users and passwords), made while source may be open.
    static bool CopyServer(const std::string& source, const std::string& target, std::string& failure,
                           std::uint16_t port = kPort)
    {
        kez::engine::ServerConnector::SCopyRequest request;
        request.sourceName = source;
        request.sourcePort = port;
        request.targetName = target;
        CVDBConstants::DBERROR error;
        if (kez::engine::ServerConnector::CopyServer(request, error))
            return true;
        failure = Describe(error);
        return false;
    }

    static std::string Describe(const CVDBConstants::DBERROR& error)
    {
        return std::to_string(error.GetCode()) + " [" + std::to_string(error[1]) + "," + std::to_string(error[2]) +
               "," + std::to_string(error[3]) + "," + std::to_string(error[4]) + "] " + error.GetText();
    }

    static std::string Describe(const CKezDbI& session) { return Describe(session.GetLastErrorDetail()); }

private:
    std::filesystem::path m_root;
    std::string m_previousRoot;
};

} // namespace kez::test
