/*
 * Decides whether a loopback TCP port is served by a given process tree by matching two views of
 * /proc on the socket inode. IsListenerOfProcess takes the inodes listening on the port from both
 * TCP tables through ListenerInodesOf, then gathers the sockets of the tree with
 * ProcessAndDescendants and SocketInodesOf. Nothing is cached and the sources are read one after
 * another, so the answer is not one consistent snapshot. A descriptor folder that can't be read
 * adds no sockets, which can only turn the answer to false.
 */
#include "gui/import/ImportEngineListener.h"

#include <algorithm>
#include <charconv>
#include <dirent.h>
#include <fstream>
#include <map>
#include <sstream>
#include <unistd.h>
#include <vector>

namespace kez::import {

namespace {

// The tables write the socket state as two hex digits; 0A is 10, TCP_LISTEN.
constexpr char kStateListen[] = "0A";

// A file that can't be opened gives an empty string, so a process that ends during the scan just
// drops out at the parsing.
std::string ReadWhole(const std::string& path)
{
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Addresses as the tables write them (each 32-bit word in host order, little endian here).
bool AcceptsLoopback(const std::string& address)
{
    static const std::vector<std::string> accepted = {
        "0100007F",                         // 127.0.0.1
        "00000000",                         // 0.0.0.0
        "00000000000000000000000000000000", // ::
        "0000000000000000FFFF00000100007F", // ::ffff:127.0.0.1
    };
    return std::ranges::find(accepted, address) != accepted.end();
}

// One pass over /proc builds a map from parent to children; then the result list is extended while
// it is walked, which adds the tree level by level. The walk goes by index because push_back may
// move the elements. The root is in the result even when /proc has no entry for it.
std::vector<pid_t> ProcessAndDescendants(pid_t root)
{
    std::map<pid_t, std::vector<pid_t>> children;
    if (DIR* proc = ::opendir("/proc")) {
        while (const dirent* entry = ::readdir(proc)) {
            pid_t pid = 0;
            const char* name = entry->d_name;
            const char* end = name + std::char_traits<char>::length(name);
            // Skips entries such as "self" or "net": the whole name has to be a positive number.
            if (std::from_chars(name, end, pid).ptr != end || pid <= 0)
                continue;
            // "pid (comm) state ppid ...": the name may hold blanks and parentheses.
            const std::string stat = ReadWhole("/proc/" + std::string(name) + "/stat");
            // The last parenthesis ends the name: in "12 (a) b) S 1" the rest is " S 1", so the
            // parent is 1. Searching for the first one would read "b)" as the state.
            const std::size_t close = stat.rfind(')');
            if (close == std::string::npos)
                continue;
            std::istringstream rest(stat.substr(close + 1));
            std::string state;
            pid_t parent = 0;
            if (rest >> state >> parent)
                children[parent].push_back(pid);
        }
        ::closedir(proc);
    }
    std::vector<pid_t> found = {root};
    for (std::size_t index = 0; index < found.size(); ++index) {
        for (pid_t child : children[found[index]])
            found.push_back(child);
    }
    return found;
}

std::set<std::uint64_t> SocketInodesOf(pid_t processId)
{
    std::set<std::uint64_t> inodes;
    const std::string folder = "/proc/" + std::to_string(processId) + "/fd";
    DIR* fds = ::opendir(folder.c_str());
    if (fds == nullptr)
        return inodes;
    while (const dirent* entry = ::readdir(fds)) {
        char target[128] = {};
        const std::string link = folder + "/" + entry->d_name;
        // readlink adds no terminator, so the length it returns bounds the text. The entries "."
        // and ".." are no links, fail here and are skipped.
        const ssize_t length = ::readlink(link.c_str(), target, sizeof target - 1);
        if (length <= 0)
            continue;
        const std::string text(target, static_cast<std::size_t>(length));
        const std::string prefix = "socket:[";
        if (!text.starts_with(prefix) || !text.ends_with("]"))
            continue;
        std::uint64_t inode = 0;
        const char* begin = text.data() + prefix.size();
        const char* end = text.data() + text.size() - 1;
        // "socket:[4711]" yields 4711; a number with anything else behind it is dropped.
        if (std::from_chars(begin, end, inode).ptr == end)
            inodes.insert(inode);
    }
    ::closedir(fds);
    return inodes;
}

} // namespace

std::set<std::uint64_t> ListenerInodesOf(const std::string& table, std::uint16_t port)
{
    std::set<std::uint64_t> inodes;
    std::istringstream lines(table);
    std::string line;
    std::getline(lines, line); // the heading
    while (std::getline(lines, line)) {
        // sl local rem st tx:rx tr:when retrnsmt uid timeout inode
        std::istringstream fields(line);
        std::string columns[10];
        for (std::string& column : columns)
            fields >> column;
        // A row with fewer than ten columns leaves the stream failed and is skipped.
        if (!fields)
            continue;
        const std::string& local = columns[1];
        const std::string& state = columns[3];
        const std::string& inodeText = columns[9];
        const std::size_t colon = local.find(':');
        if (colon == std::string::npos || state != kStateListen)
            continue;
        unsigned int localPort = 0;
        const char* portBegin = local.data() + colon + 1;
        const char* portEnd = local.data() + local.size();
        if (std::from_chars(portBegin, portEnd, localPort, 16).ptr != portEnd || localPort != port)
            continue;
        if (!AcceptsLoopback(local.substr(0, colon)))
            continue;
        std::uint64_t inode = 0;
        const char* inodeEnd = inodeText.data() + inodeText.size();
        if (std::from_chars(inodeText.data(), inodeEnd, inode).ptr == inodeEnd && inode != 0)
            inodes.insert(inode);
    }
    return inodes;
}

bool IsListenerOfProcess(std::uint16_t port, pid_t processId)
{
    // Process 0 is the parent that /proc gives for the first processes, so taking it as the root
    // would count nearly the whole system as descendants.
    if (processId <= 0)
        return false;
    std::set<std::uint64_t> listeners = ListenerInodesOf(ReadWhole("/proc/net/tcp"), port);
    listeners.merge(ListenerInodesOf(ReadWhole("/proc/net/tcp6"), port));
    // all_of is true for an empty set, so without this test a port nobody listens on would count
    // as owned.
    if (listeners.empty())
        return false;
    std::set<std::uint64_t> held;
    for (pid_t pid : ProcessAndDescendants(processId))
        held.merge(SocketInodesOf(pid));
    // Listeners {501, 502} with only 501 held give false, since a connection might reach the other
    // socket.
    return std::ranges::all_of(listeners, [&held](std::uint64_t inode) { return held.contains(inode); });
}

} // namespace kez::import
