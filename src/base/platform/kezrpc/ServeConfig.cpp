#include "base/platform/kezrpc/ServeConfig.h"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <fcntl.h>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace kez::rpc {

namespace {

// A file larger than this is no configuration.
constexpr std::size_t kMaxFileBytes = 64 * 1024;

std::string_view Trimmed(std::string_view text)
{
    const std::size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos)
        return {};
    const std::size_t last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

struct SKey
{
    const char* name;
    std::uint64_t minimum;
    std::uint64_t maximum;
    void (*set)(SServiceLimits&, std::uint64_t);
};

constexpr std::uint64_t kDay = 86400;
constexpr std::uint64_t kMaxMessage = std::uint64_t{64} << 20;

const SKey kKeys[] = {
    {"login.failures", 1, 1000,
     [](SServiceLimits& l, std::uint64_t v) { l.loginFailures = static_cast<std::uint32_t>(v); }},
    {"login.window", 1, kDay, [](SServiceLimits& l, std::uint64_t v) { l.loginWindow = std::chrono::seconds(v); }},
    {"login.lockout", 1, kDay, [](SServiceLimits& l, std::uint64_t v) { l.loginLockout = std::chrono::seconds(v); }},
    // Clients split their requests for servers that take 1 MiB; none may take less.
    {"limit.message", std::uint64_t{1} << 20, kMaxMessage,
     [](SServiceLimits& l, std::uint64_t v) { l.message = static_cast<std::size_t>(v); }},
    {"limit.rql", 1, kMaxMessage, [](SServiceLimits& l, std::uint64_t v) { l.rql = static_cast<std::size_t>(v); }},
    {"limit.sessions", 1, 65536, [](SServiceLimits& l, std::uint64_t v) { l.sessions = static_cast<std::size_t>(v); }},
    {"limit.streams", 1, 65536, [](SServiceLimits& l, std::uint64_t v) { l.streams = static_cast<std::size_t>(v); }},
};

const SKey* FindKey(std::string_view name)
{
    for (const SKey& key : kKeys) {
        if (name == key.name)
            return &key;
    }
    return nullptr;
}

} // namespace

bool ParseServeConfig(std::string_view text, SServiceLimits& limits, std::string& problem)
{
    SServiceLimits parsed = limits;
    std::set<std::string_view> seen;
    std::size_t number = 0;
    while (!text.empty()) {
        ++number;
        const std::size_t end = text.find('\n');
        const std::string_view raw = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        const std::string where = "line " + std::to_string(number) + ": ";
        const std::string_view line = Trimmed(raw);
        if (line.empty() || line.front() == '#')
            continue;
        const std::size_t equals = line.find('=');
        if (equals == std::string_view::npos) {
            problem = where + "\"key = value\" expected";
            return false;
        }
        const std::string_view name = Trimmed(line.substr(0, equals));
        const std::string_view value = Trimmed(line.substr(equals + 1));
        const SKey* key = FindKey(name);
        if (key == nullptr) {
            problem = where + "unknown key \"" + std::string(name.substr(0, 64)) + "\"";
            return false;
        }
        if (!seen.insert(name).second) {
            problem = where + std::string(key->name) + " is given twice";
            return false;
        }
        std::uint64_t number64 = 0;
        const auto [rest, fault] = std::from_chars(value.data(), value.data() + value.size(), number64);
        const std::string range = std::to_string(key->minimum) + " to " + std::to_string(key->maximum);
        if (value.empty() || fault != std::errc() || rest != value.data() + value.size() || number64 < key->minimum ||
            number64 > key->maximum) {
            problem = where + std::string(key->name) + " takes a number from " + range;
            return false;
        }
        key->set(parsed, number64);
    }
    limits = parsed;
    return true;
}

bool ReadServeConfig(const std::filesystem::path& file, SServiceLimits& limits, std::string& problem)
{
    const std::string shown = "\"" + file.string() + "\"";
    // Opened without following a link and checked through its descriptor, so that what is read
    // is what was checked.
    const int fd = ::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        problem = errno == ELOOP ? shown + " is a symbolic link, not a regular file" : shown + " cannot be read";
        return false;
    }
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
        if (read < 0 && errno == EINTR)
            continue;
        if (read < 0) {
            problem = shown + " cannot be read";
            return false;
        }
        if (read == 0)
            break;
        text.append(buffer, static_cast<std::size_t>(read));
        if (text.size() > kMaxFileBytes) {
            problem = shown + " is larger than " + std::to_string(kMaxFileBytes) + " bytes";
            return false;
        }
    }
    if (!ParseServeConfig(text, limits, problem)) {
        problem = shown + ", " + problem;
        return false;
    }
    return true;
}

} // namespace kez::rpc
