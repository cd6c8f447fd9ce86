#include "TerminalConfig.h"

#include "CommandLine.h"
#include "Printable.h"

#include "base/platform/net/UdpSearch.h"
#include "peerkit/PrivateFile.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <set>

namespace kez::qzserver {

namespace {
constexpr std::size_t kMaxFile = 64 * 1024;
constexpr std::size_t kMaxValue = 4096;
constexpr unsigned long kMaxStartTimeoutMs = 600000;

std::string Trim(const std::string& text)
{
    const std::size_t begin = text.find_first_not_of(" \t");
    if (begin == std::string::npos)
        return {};
    const std::size_t end = text.find_last_not_of(" \t");
    return text.substr(begin, end - begin + 1);
}

bool HasControl(const std::string& text)
{
    for (const char c : text) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            return true;
    }
    return false;
}

} // namespace

bool ParseIpv4ListenAddress(const std::string& text, std::uint32_t& addressNetworkOrder, std::uint16_t& port,
                            bool allowZeroPort)
{
    const std::size_t colon = text.rfind(':');
    if (colon == std::string::npos)
        return false;
    unsigned long number = 0;
    if (!CommandLine::ParseUnsigned(text.substr(colon + 1), 65535, number) || (number == 0 && !allowZeroPort))
        return false;
    in_addr address{};
    if (::inet_pton(AF_INET, text.substr(0, colon).c_str(), &address) != 1)
        return false;
    addressNetworkOrder = address.s_addr;
    port = static_cast<std::uint16_t>(number);
    return true;
}

bool ReadTerminalConfig(const std::string& path, STerminalConfig& config, std::string& problem)
{
    std::string content;
    if (!peerkit::ReadPrivateFile(path, kMaxFile, "the configuration", "it names the service's key", content, problem))
        return false;
    STerminalConfig read;
    std::set<std::string> seen;
    const std::string where = "the configuration \"" + Printable(path) + "\", line ";
    std::size_t number = 0;
    for (std::size_t begin = 0; begin < content.size();) {
        std::size_t end = content.find('\n', begin);
        if (end == std::string::npos)
            end = content.size();
        std::string line = content.substr(begin, end - begin);
        begin = end + 1;
        ++number;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        line = Trim(line);
        if (line.empty() || line.front() == '#')
            continue;
        const std::string at = where + std::to_string(number) + ": ";
        const std::size_t equals = line.find('=');
        if (equals == std::string::npos) {
            problem = at + "\"key = value\" expected";
            return false;
        }
        const std::string key = Trim(line.substr(0, equals));
        const std::string value = Trim(line.substr(equals + 1));
        if (value.empty() || value.size() > kMaxValue || HasControl(value)) {
            problem = at + "\"" + Printable(key) + "\" needs a value of at most " + std::to_string(kMaxValue) +
                      " bytes without control characters";
            return false;
        }
        if (key != "listen" && !seen.insert(key).second) {
            problem = at + "\"" + Printable(key) + "\" is given twice";
            return false;
        }
        std::uint32_t address = 0;
        std::uint16_t port = 0;
        if (key == "root") {
            read.root = value;
        } else if (key == "server") {
            read.server = value;
        } else if (key == "host") {
            if (!kez::net::IsHostName(value)) {
                problem = at + "host \"" + Printable(value) + "\" is no host name";
                return false;
            }
            read.host = value;
        } else if (key == "listen") {
            if (!ParseIpv4ListenAddress(value, address, port)) {
                problem = at + "listen takes ADDR:PORT with a dotted IPv4 address (such as \"0.0.0.0:19395\"), not \"" +
                          Printable(value) + "\"";
                return false;
            }
            read.listen.push_back(value);
        } else if (key == "serve.listen") {
            read.serveListen = value;
        } else if (key == "serve.cert") {
            read.serveCert = value;
        } else if (key == "serve.key") {
            read.serveKey = value;
        } else if (key == "serve.config") {
            read.serveConfig = value;
        } else if (key == "start.timeout") {
            unsigned long ms = 0;
            if (!CommandLine::ParseUnsigned(value, kMaxStartTimeoutMs, ms) || ms == 0) {
                problem = at + "start.timeout takes milliseconds from 1 to " + std::to_string(kMaxStartTimeoutMs);
                return false;
            }
            read.startTimeoutMs = static_cast<unsigned>(ms);
        } else {
            problem = at + "unknown key \"" + Printable(key) + "\"";
            return false;
        }
    }
    const std::string file = "the configuration \"" + Printable(path) + "\" ";
    for (const auto& [key, value] : {std::pair<const char*, const std::string*>{"root", &read.root},
                                     {"server", &read.server},
                                     {"serve.listen", &read.serveListen},
                                     {"serve.cert", &read.serveCert},
                                     {"serve.key", &read.serveKey}}) {
        if (value->empty()) {
            problem = file + "needs \"" + key + " = ...\"";
            return false;
        }
    }
    if (read.listen.empty()) {
        problem = file + "needs at least one \"listen = ADDR:PORT\"";
        return false;
    }
    std::error_code error;
    const std::filesystem::path root = std::filesystem::absolute(read.root, error).lexically_normal();
    struct stat info
    {
    };
    if (error || ::stat(root.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
        problem = file + "names the root \"" + Printable(read.root) + "\", which is no folder";
        return false;
    }
    read.root = root.string();
    if (read.host.empty()) {
        read.host = kez::net::LocalHostName();
        if (!kez::net::IsHostName(read.host)) {
            problem = "this computer's name \"" + Printable(read.host) +
                      "\" is no host name the consoles can reach; give one with \"host = NAME\"";
            return false;
        }
    }
    config = std::move(read);
    return true;
}

} // namespace kez::qzserver
