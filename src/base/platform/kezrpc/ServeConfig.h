#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace kez::rpc {

// What a service allows its clients: how failed logins lock an address out and how large
// requests and how many sessions and streams a connection may have.
struct SServiceLimits
{
    // After loginFailures failed logins from one address within loginWindow, that address's
    // logins are refused for loginLockout.
    std::uint32_t loginFailures = 5;
    std::chrono::seconds loginWindow{60};
    std::chrono::seconds loginLockout{30};
    // Bytes a request message may have (upload parts of 256 KiB stay well within it).
    std::size_t message = std::size_t{1} << 20;
    // Bytes of an RQL statement.
    std::size_t rql = std::size_t{1} << 20;
    // Sessions open at once on one connection.
    std::size_t sessions = 1024;
    // Streaming calls running at once on one connection.
    std::size_t streams = 256;
};

// The text of a configuration file: lines "key = value", "#" comments and blank lines. An
// unknown or repeated key or a value that is no number in its range refuses the whole text,
// limits unchanged, with problem naming the line.
bool ParseServeConfig(std::string_view text, SServiceLimits& limits, std::string& problem);

// ParseServeConfig of a file, which must be a regular file of mode 0600 owned by this process's
// user: the limits hold what lockouts are, so nobody else may change them.
bool ReadServeConfig(const std::filesystem::path& file, SServiceLimits& limits, std::string& problem);

} // namespace kez::rpc
