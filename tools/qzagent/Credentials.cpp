/*
 * Parses the credentials file line by line into two maps, one of server logins and one of naming
 * service trust, and answers lookups from them. Read has to succeed before Find and Trust can be
 * relied on. Storing and looking up both pass the naming service through NamingServiceKey, which
 * is what makes the comparison ignore case. The first bad line ends the reading with a message
 * that gives its line number.
 */
#include "Credentials.h"

#include "peerkit/PrivateFile.h"

#include <cctype>
#include <sstream>

namespace kez::qzagent {

namespace {

// The next blank-separated word of line from position; empty at the end.
std::string NextWord(const std::string& line, std::size_t& position)
{
    const std::size_t begin = line.find_first_not_of(" \t", position);
    if (begin == std::string::npos) {
        position = line.size();
        return {};
    }
    std::size_t end = line.find_first_of(" \t", begin);
    if (end == std::string::npos)
        end = line.size();
    position = end;
    return line.substr(begin, end - begin);
}

// Trims blanks at both ends but keeps those inside, so a password or a file path may contain them.
std::string Rest(const std::string& line, std::size_t position)
{
    const std::size_t begin = line.find_first_not_of(" \t", position);
    if (begin == std::string::npos)
        return {};
    return line.substr(begin, line.find_last_not_of(" \t") - begin + 1);
}

// The cast matters where char is signed: bytes from 0x80 up, as in UTF-8 text, would be negative
// there and count as control characters.
bool HasControl(const std::string& text)
{
    for (const char c : text)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            return true;
    return false;
}

} // namespace

std::string NamingServiceKey(const std::string& namingService)
{
    std::string key = namingService;
    for (char& c : key)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return key;
}

bool CCredentials::Read(const std::string& path, std::string& problem)
{
    std::string content;
    if (!peerkit::ReadPrivateFile(path, kMaxFileBytes, "the credentials file", "it holds passwords", content, problem))
        return false;
    // Cleared only once the file has been read, so an unreadable file leaves the earlier entries
    // in place. A bad line further down leaves the entries of the lines above it in the maps.
    m_servers.clear();
    m_trust.clear();
    std::istringstream lines(content);
    std::size_t number = 0;
    for (std::string line; std::getline(lines, line);) {
        ++number;
        // Files with CR LF line ends are accepted; without this the control character check would
        // refuse each of their lines.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        const std::string where = "the credentials file, line " + std::to_string(number) + ": ";
        if (HasControl(line)) {
            problem = where + "control characters";
            return false;
        }
        std::size_t position = 0;
        const std::string keyword = NextWord(line, position);
        if (keyword.empty() || keyword.front() == '#')
            continue;
        if (keyword == "server") {
            const std::string namingService = NextWord(line, position);
            const std::string server = NextWord(line, position);
            SServerCredentials credentials;
            credentials.user = NextWord(line, position);
            credentials.password = Rest(line, position);
            // NextWord gives an empty word at the end of the line, so a missing password, user or
            // server all end up here as an empty password.
            if (credentials.password.empty()) {
                problem = where + "a server entry is \"server <naming service> <server> <user> <password>\"";
                return false;
            }
            // emplace does not overwrite, so a duplicate is reported instead of replacing the
            // first entry. ns1 and NS1 make the same key.
            if (!m_servers.emplace(std::make_pair(NamingServiceKey(namingService), server), credentials).second) {
                problem = where + "a second entry for the server " + server + " of " + namingService;
                return false;
            }
        } else if (keyword == "trust") {
            const std::string namingService = NextWord(line, position);
            const std::string text = Rest(line, position);
            KezOptions::SNamingServiceTrust trust;
            std::string why;
            // The parser runs only when both parts are there; otherwise why stays empty and the
            // message carries no detail.
            if (namingService.empty() || text.empty() || !KezOptions::ParseNamingServiceTrust(text, trust, why)) {
                problem = where + "a trust entry is \"trust <naming service> sha256:<hex>\" or \"... ca:<file>\"" +
                          (why.empty() ? "" : " (" + why + ")");
                return false;
            }
            if (!m_trust.emplace(NamingServiceKey(namingService), trust).second) {
                problem = where + "a second trust entry for " + namingService;
                return false;
            }
        } else {
            problem = where + "unknown entry \"" + keyword + "\" (server or trust)";
            return false;
        }
    }
    return true;
}

std::optional<SServerCredentials> CCredentials::Find(const std::string& namingService, const std::string& server) const
{
    const auto found = m_servers.find({NamingServiceKey(namingService), server});
    if (found == m_servers.end())
        return std::nullopt;
    return found->second;
}

std::optional<KezOptions::SNamingServiceTrust> CCredentials::Trust(const std::string& namingService) const
{
    const auto found = m_trust.find(NamingServiceKey(namingService));
    if (found == m_trust.end())
        return std::nullopt;
    return found->second;
}

} // namespace kez::qzagent
