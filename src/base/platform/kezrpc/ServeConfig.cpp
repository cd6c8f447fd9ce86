/*
 * Turns configuration text of keys and values into an SServeConfig, or refuses it with a problem
 * worded for the reader. A file is opened, checked through its descriptor and read up to a size
 * limit; its text then goes to the parser and is wiped from the buffers afterwards. The parser
 * fills a copy of the caller's config, sending each key down one of three paths: database entries,
 * the list of failover peers, or the table of numeric keys. Rules that span several keys of an
 * entry are checked once all lines are read, and only then does the copy replace the caller's
 * config. The overloads for SServiceLimits run the same path and keep just the limits.
 */
#include "base/platform/kezrpc/ServeConfig.h"

#include "base/platform/engine/core/KeyValueLines.h"
#include "base/platform/engine/core/ServerStore.h"
#include "base/platform/net/UdpSearch.h"

#include <openssl/crypto.h>

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <fcntl.h>
#include <initializer_list>
#include <map>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace kez::rpc {

namespace {

// A file larger than this is no configuration.
constexpr std::size_t kMaxFileBytes = 64 * 1024;

// A key that takes a number: its range, what a refusal says it takes ("a number", "seconds")
// and where the value goes.
struct SKey
{
    const char* name;
    // Both bounds are inclusive, and a refusal prints them as the range.
    std::uint64_t minimum;
    std::uint64_t maximum;
    const char* takes;
    // A plain function pointer, so the table's lambdas capture nothing and get the config to fill
    // as an argument. It is called only with a value already found within the range, which is what
    // makes the narrowing casts in the table lossless.
    void (*set)(SServeConfig&, std::uint64_t);
};

constexpr std::uint64_t kDay = 86400;
// 64 MiB, or 67108864, the upper bound for both limit.message and limit.rql.
constexpr std::uint64_t kMaxMessage = std::uint64_t{64} << 20;
constexpr const char* kNumber = "a number";

// One row is all a new numeric key needs: lookup, range check, refusal text and storing all work
// from it. A maximum must fit the type its lambda casts to.
const SKey kKeys[] = {
    {"login.failures", 1, 1000, kNumber,
     [](SServeConfig& c, std::uint64_t v) { c.limits.loginFailures = static_cast<std::uint32_t>(v); }},
    {"login.window", 1, kDay, kNumber,
     [](SServeConfig& c, std::uint64_t v) { c.limits.loginWindow = std::chrono::seconds(v); }},
    {"login.lockout", 1, kDay, kNumber,
     [](SServeConfig& c, std::uint64_t v) { c.limits.loginLockout = std::chrono::seconds(v); }},
    // Clients split their requests for servers that take 1 MiB; none may take less.
    {"limit.message", std::uint64_t{1} << 20, kMaxMessage, kNumber,
     [](SServeConfig& c, std::uint64_t v) { c.limits.message = static_cast<std::size_t>(v); }},
    {"limit.rql", 1, kMaxMessage, kNumber,
     [](SServeConfig& c, std::uint64_t v) { c.limits.rql = static_cast<std::size_t>(v); }},
    {"limit.sessions", 1, 65536, kNumber,
     [](SServeConfig& c, std::uint64_t v) { c.limits.sessions = static_cast<std::size_t>(v); }},
    {"limit.streams", 1, 65536, kNumber,
     [](SServeConfig& c, std::uint64_t v) { c.limits.streams = static_cast<std::size_t>(v); }},
    {"limit.attaches", 1, 64, kNumber,
     [](SServeConfig& c, std::uint64_t v) { c.limits.attaches = static_cast<std::size_t>(v); }},
    {"limit.address", 1, 65536, kNumber,
     [](SServeConfig& c, std::uint64_t v) { c.limits.addressAttaches = static_cast<std::size_t>(v); }},
    {"failover.timeout", 1, 3600, "seconds",
     [](SServeConfig& c, std::uint64_t v) { c.failoverTimeout = std::chrono::seconds(v); }},
};

// The match is exact, letter case included; nullptr means the key is unknown.
const SKey* FindKey(std::string_view name)
{
    for (const SKey& key : kKeys) {
        if (name == key.name)
            return &key;
    }
    return nullptr;
}

// Names with this prefix are taken before the numeric table is searched, so a row of kKeys must
// not begin with it.
constexpr std::string_view kPgPrefix = "pg.";

// True only when the whole of value is a decimal number within the bounds. from_chars skips no
// blanks and takes no sign here, reports an overflow as a fault, and leaves rest short of the end
// for text such as "12x".
bool IsNumber(std::string_view value, std::uint64_t minimum, std::uint64_t maximum)
{
    std::uint64_t number = 0;
    const auto [rest, fault] = std::from_chars(value.data(), value.data() + value.size(), number);
    return !value.empty() && fault == std::errc() && rest == value.data() + value.size() && number >= minimum &&
           number <= maximum;
}

// Ports from 1 to 65535 separated by commas, as libpq takes one per host of a list.
bool IsPortList(std::string_view value)
{
    for (;;) {
        const std::size_t comma = value.find(',');
        // Without a comma, substr gets npos and yields all that is left. "5432,5433" passes in two
        // rounds, while "5432," fails in the second on an empty piece. Blanks are not trimmed, so
        // "5432, 5433" is refused.
        if (!IsNumber(value.substr(0, comma), 1, 65535))
            return false;
        if (comma == std::string_view::npos)
            return true;
        value.remove_prefix(comma + 1);
    }
}

bool IsOneOf(std::string_view value, std::initializer_list<std::string_view> choices)
{
    return std::find(choices.begin(), choices.end(), value) != choices.end();
}

// Why value cannot be the value of the database key; empty when it can. Never quotes value,
// which may be a password.
std::string PgValueProblem(std::string_view key, std::string_view value)
{
    if (value.empty())
        return "needs a value";
    for (const char c : value) {
        // The cast matters where char is signed: bytes from 0x80 up, as in UTF-8 text, would be
        // negative there and be taken for control characters.
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            return "holds a control character";
    }
    if (key == "port" && !IsPortList(value))
        return "takes a port from 1 to 65535, or one per host separated by commas";
    if (key == "connect_timeout" && !IsNumber(value, 1, 3600))
        return "takes seconds from 1 to 3600";
    if (key == "sslmode" && !IsOneOf(value, {"disable", "allow", "prefer", "require", "verify-ca", "verify-full"}))
        return "takes disable, allow, prefer, require, verify-ca or verify-full";
    if (key == "target_session_attrs" &&
        !IsOneOf(value, {"any", "read-write", "read-only", "primary", "standby", "prefer-standby"}))
        return "takes any, read-write, read-only, primary, standby or prefer-standby";
    // Keys without a rule of their own need only be non-empty and free of control characters.
    return {};
}

constexpr std::string_view kFailoverPeers = "failover.peers";

// One "HOST:PORT" of failover.peers; false when it is none. key names the peer whatever the
// letter case of a host name or the spelling of an IPv6 address, for finding repeats.
bool ParsePeer(std::string_view text, std::pair<std::string, std::uint16_t>& peer, std::string& key)
{
    // The last colon is the one before the port; an IPv6 address has others: "[::1]:7000" splits
    // into "[::1]" and "7000".
    const std::size_t colon = text.rfind(':');
    if (colon == std::string_view::npos || colon == 0)
        return false;
    const std::string_view host = text.substr(0, colon);
    const std::string_view port = text.substr(colon + 1);
    if (!IsNumber(port, 1, 65535))
        return false;
    // The host has at least one character here, since a colon in first place was refused above.
    if (host.front() == '[') {
        if (host.size() < 3 || host.back() != ']')
            return false;
        const std::string inside(host.substr(1, host.size() - 2));
        in6_addr address{};
        char canonical[INET6_ADDRSTRLEN] = {};
        // Going to binary and back gives one spelling per address: "[0:0:0:0:0:0:0:1]" and "[::1]"
        // both get the key "[::1]".
        if (::inet_pton(AF_INET6, inside.c_str(), &address) != 1 ||
            ::inet_ntop(AF_INET6, &address, canonical, sizeof canonical) == nullptr)
            return false;
        key = std::string("[") + canonical + "]";
    } else {
        if (!kez::net::IsHostName(host))
            return false;
        key = host;
        // Folds ASCII letters only, so the result does not depend on the locale.
        std::transform(key.begin(), key.end(), key.begin(),
                       [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
    }
    std::uint64_t number = 0;
    std::from_chars(port.data(), port.data() + port.size(), number);
    // The peer keeps the host as it was written, brackets included; only key is normalized.
    peer = {std::string(host), static_cast<std::uint16_t>(number)};
    key += ":" + std::string(port);
    return true;
}

// Why value cannot be failover.peers, as the rest of a sentence that begins with the key; empty
// when it can, peers then holding it. Names the peers by their place, never by their text.
std::string FailoverPeersProblem(std::string_view value, std::vector<std::pair<std::string, std::uint16_t>>& peers)
{
    // After a refusal peers may hold the ones read before the fault, so the caller must discard it
    // then.
    peers.clear();
    std::vector<std::string> keys;
    for (std::size_t place = 1;; ++place) {
        const std::size_t comma = value.find(',');
        std::pair<std::string, std::uint16_t> peer;
        std::string key;
        // Blanks around a peer are dropped, so a list may have them after its commas. An empty
        // piece, as a trailing comma leaves, has no colon and is refused.
        if (!ParsePeer(kez::engine::TrimmedBlanks(value.substr(0, comma)), peer, key))
            return "takes HOST:PORT[, HOST:PORT ...] with HOST a host name, an IPv4 address or a bracketed IPv6 "
                   "address and PORT from 1 to 65535; peer " +
                   std::to_string(place) + " is none";
        // keys grows by one per accepted peer, so an index plus one is the peer's place:
        // "a:1,b:2,A:1" names peer 1 again as peer 3.
        if (const auto repeated = std::find(keys.begin(), keys.end(), key); repeated != keys.end())
            return "names peer " + std::to_string(repeated - keys.begin() + 1) + " again as peer " +
                   std::to_string(place);
        // Tested before the peer is added, so a list of exactly kMaxFailoverPeers passes.
        if (peers.size() == kMaxFailoverPeers)
            return "takes at most " + std::to_string(kMaxFailoverPeers) + " peers";
        keys.push_back(std::move(key));
        peers.push_back(std::move(peer));
        if (comma == std::string_view::npos)
            return {};
        value.remove_prefix(comma + 1);
    }
}

std::string PgKeyList()
{
    std::string list;
    for (const std::string_view key : kPgKeys)
        list += (list.empty() ? "" : ", ") + std::string(key);
    return list;
}

} // namespace

// On failure config is left as it was and problem says why.
bool ParseServeConfig(std::string_view text, SServeConfig& config, std::string& problem)
{
    // Starting from the caller's values lets a key the text leaves out keep its present setting.
    // Entries and peers are instead replaced as a whole, so a text without them leaves none.
    SServeConfig parsed = config;
    parsed.pgEntries.clear();
    parsed.failoverPeers.clear();
    // Holds full key names from all three paths, so a repeat is refused rather than the later
    // value winning.
    std::set<std::string, std::less<>> seen;
    // The line each entry was first named on, for the problems of the entry as a whole.
    std::map<std::string, std::size_t, std::less<>> entryLines;
    // The callback sets problem before each return of false.
    const bool read = kez::engine::ReadKeyValueLines(
        text, problem,
        [&](std::size_t number, const std::string& where, std::string_view name, std::string_view value) {
            if (name.substr(0, kPgPrefix.size()) == kPgPrefix) {
                const std::string_view rest = name.substr(kPgPrefix.size());
                const std::size_t dot = rest.find('.');
                // "pg.main.host" gives the entry "main" and the key "host". Without a second dot
                // the entry is all of rest and the key is empty.
                const std::string_view entry = rest.substr(0, dot);
                const std::string_view key = dot == std::string_view::npos ? std::string_view() : rest.substr(dot + 1);
                if (!kez::engine::SServerStore::IsEntryName(entry)) {
                    problem = where + "\"" + std::string(name.substr(0, 80)) +
                              "\": an entry's name has 1 to 64 letters, digits, \"_\" and \"-\"";
                    return false;
                }
                if (std::find(kPgKeys.begin(), kPgKeys.end(), key) == kPgKeys.end()) {
                    problem = where + "unknown key \"" + std::string(name.substr(0, 80)) + "\"; an entry takes " +
                              PgKeyList();
                    return false;
                }
                if (!seen.emplace(name).second) {
                    problem = where + std::string(name) + " is given twice";
                    return false;
                }
                if (const std::string fault = PgValueProblem(key, value); !fault.empty()) {
                    problem = where + std::string(name) + " " + fault;
                    return false;
                }
                // emplace does nothing for an entry already present, which keeps the number of its
                // first line.
                entryLines.emplace(entry, number);
                parsed.pgEntries[std::string(entry)].Set(std::string(key), std::string(value));
                return true;
            }
            if (name == kFailoverPeers) {
                if (!seen.emplace(name).second) {
                    problem = where + std::string(name) + " is given twice";
                    return false;
                }
                if (const std::string fault = FailoverPeersProblem(value, parsed.failoverPeers); !fault.empty()) {
                    problem = where + std::string(name) + " " + fault;
                    return false;
                }
                return true;
            }
            const SKey* key = FindKey(name);
            if (key == nullptr) {
                problem = where + "unknown key \"" + std::string(name.substr(0, 64)) + "\"";
                return false;
            }
            if (!seen.emplace(name).second) {
                problem = where + std::string(key->name) + " is given twice";
                return false;
            }
            const std::string range = std::to_string(key->minimum) + " to " + std::to_string(key->maximum);
            if (!IsNumber(value, key->minimum, key->maximum)) {
                problem = where + std::string(key->name) + " takes " + key->takes + " from " + range;
                return false;
            }
            // Needs no check of its own, as IsNumber has just accepted the same text.
            std::uint64_t number64 = 0;
            std::from_chars(value.data(), value.data() + value.size(), number64);
            key->set(parsed, number64);
            return true;
        });
    if (!read)
        return false;
    // Waits until all lines are read because an entry's keys may come in any order.
    for (const auto& [entry, values] : parsed.pgEntries) {
        // The lookup finds a number for each entry, since the callback fills entryLines and
        // pgEntries together.
        const std::string where = "line " + std::to_string(entryLines[entry]) + ": the entry \"" + entry + "\" ";
        // Empty values were refused line by line, so an empty result here means the key was not
        // given.
        if (values.Find("dbname").empty()) {
            problem = where + "needs pg." + entry + ".dbname";
            return false;
        }
        // The two sides differ when just one of the pair is given; both or neither is accepted.
        if (values.Find("readonly_user").empty() != values.Find("readonly_password").empty()) {
            problem = where + "needs both pg." + entry + ".readonly_user and pg." + entry + ".readonly_password";
            return false;
        }
    }
    config = std::move(parsed);
    return true;
}

// Database entries and failover peers are still checked and can refuse the text, but their values
// are dropped.
bool ParseServeConfig(std::string_view text, SServiceLimits& limits, std::string& problem)
{
    SServeConfig config;
    config.limits = limits;
    if (!ParseServeConfig(text, config, problem))
        return false;
    limits = config.limits;
    return true;
}

bool ReadServeConfig(const std::filesystem::path& file, SServiceLimits& limits, std::string& problem)
{
    SServeConfig config;
    config.limits = limits;
    if (!ReadServeConfig(file, config, problem))
        return false;
    limits = config.limits;
    return true;
}

bool ReadServeConfig(const std::filesystem::path& file, SServeConfig& config, std::string& problem)
{
    const std::string shown = "\"" + file.string() + "\"";
    // Opened without following a link and checked through its descriptor, so that what is read
    // is what was checked.
    const int fd = ::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    // O_NONBLOCK keeps the open from waiting on a FIFO that has no writer; the file type check
    // below then refuses it.
    if (fd < 0) {
        problem = errno == ELOOP ? shown + " is a symbolic link, not a regular file" : shown + " cannot be read";
        return false;
    }
    // Closes the descriptor on every way out of the function from here on.
    struct Closer
    {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat info
    {
    };
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        problem = shown + " is not a regular file";
        return false;
    }
    if (info.st_uid != ::geteuid()) {
        problem = shown + " is not owned by this user";
        return false;
    }
    // The mask takes in the setuid, setgid and sticky bits, and the match is exact: 0640 is
    // refused, and so is the stricter 0400.
    if ((info.st_mode & 07777) != 0600) {
        char mode[8];
        std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(info.st_mode & 07777));
        problem = shown + " has mode " + mode + "; it must be 0600 (chmod 600 it)";
        return false;
    }
    if (static_cast<std::uint64_t>(info.st_size) > kMaxFileBytes) {
        problem = shown + " is larger than " + std::to_string(kMaxFileBytes) + " bytes";
        return false;
    }
    std::string text;
    char buffer[4096];
    for (;;) {
        const ssize_t read = ::read(fd, buffer, sizeof buffer);
        // A signal interrupted the read before any data came, so it is tried again.
        if (read < 0 && errno == EINTR)
            continue;
        if (read < 0) {
            problem = shown + " cannot be read";
            return false;
        }
        if (read == 0)
            break;
        text.append(buffer, static_cast<std::size_t>(read));
        // The size is checked again while reading because the file may have grown since fstat.
        if (text.size() > kMaxFileBytes) {
            problem = shown + " is larger than " + std::to_string(kMaxFileBytes) + " bytes";
            return false;
        }
    }
    // The result is kept until both buffers are wiped, so a refused text is wiped like an accepted
    // one; it may hold database passwords. OPENSSL_cleanse is used because a compiler may drop a
    // plain memset on memory that is not read again.
    const bool parsed = ParseServeConfig(text, config, problem);
    OPENSSL_cleanse(text.data(), text.size());
    OPENSSL_cleanse(buffer, sizeof buffer);
    if (!parsed) {
        problem = shown + ", " + problem;
        return false;
    }
    return true;
}

} // namespace kez::rpc
