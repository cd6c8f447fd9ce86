#pragma once

#include "base/platform/engine/store/PgSettings.h"

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kez::rpc {

// What a service allows its clients: how failed logins lock an address out, how large
// requests and how many sessions and streams a connection may have, and how many event streams
// a connection and an address may attach.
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
    // Event streams (Attach calls) open at once on one connection, and from one address. A
    // connection of a local socket is its event stream: its peers all look alike.
    std::size_t attaches = 4;
    std::size_t addressAttaches = 256;
};

// What serve's configuration file holds: the service's limits, the PostgreSQL databases its
// servers may be kept in, by entry name, and the other serves of those servers.
struct SServeConfig
{
    SServiceLimits limits;
    // From lines "pg.ENTRY.KEY = VALUE": ENTRY of 1 to 64 letters, digits, "_" and "-"; KEY one
    // of kPgKeys, each a libpq keyword, or "readonly_user" and "readonly_password", a role that
    // may only read (SServerStore::kReadOnlyPrefix), given both or neither. An entry needs its
    // dbname.
    std::map<std::string, kez::engine::PgConnectionValues, std::less<>> pgEntries;
    // From "failover.peers = HOST:PORT[, HOST:PORT ...]": the other serves of this root's
    // servers kept in PostgreSQL, in the order their clients try them; HOST a host name, an IPv4
    // address or a bracketed IPv6 address (kept with its brackets), PORT from 1 to 65535; at
    // most kMaxFailoverPeers, none twice.
    std::vector<std::pair<std::string, std::uint16_t>> failoverPeers;
    // From "failover.timeout = SECONDS" (1 to 3600): how long such a server's database may stay
    // unwritable before its sessions end, so that their clients go to a peer. Only with peers;
    // without them the sessions wait for the database however long it takes.
    std::chrono::seconds failoverTimeout{2};
};

inline constexpr std::size_t kMaxFailoverPeers = 16;

inline constexpr std::array<std::string_view, 14> kPgKeys{"host",
                                                          "port",
                                                          "dbname",
                                                          "user",
                                                          "password",
                                                          "sslmode",
                                                          "sslrootcert",
                                                          "sslcert",
                                                          "sslkey",
                                                          "connect_timeout",
                                                          "target_session_attrs",
                                                          "application_name",
                                                          "readonly_user",
                                                          "readonly_password"};

// The text of a configuration file: lines "key = value", "#" comments and blank lines. An
// unknown or repeated key or a value out of its range refuses the whole text, config
// unchanged, with problem naming the line; a problem never holds a value of the text.
bool ParseServeConfig(std::string_view text, SServeConfig& config, std::string& problem);
// The same for the limits alone; database entries are read and left out.
bool ParseServeConfig(std::string_view text, SServiceLimits& limits, std::string& problem);

// ParseServeConfig of a file, which must be a regular file of mode 0600 owned by this process's
// user: the limits hold what lockouts are, and the entries hold the databases' passwords, so
// nobody else may read or change them.
bool ReadServeConfig(const std::filesystem::path& file, SServeConfig& config, std::string& problem);
bool ReadServeConfig(const std::filesystem::path& file, SServiceLimits& limits, std::string& problem);

} // namespace kez::rpc
