/*
 * Turns host and server texts into folders below the naming root. A host text is first folded to
 * one folder name, then checked as a single path component, and only then joined to the root.
 * ResolveServer takes its parent folder from ResolveFolder and adds the server name after the same
 * check. Both assign the output folder only on success; a failure returns through
 * EngineError::Fail and leaves it as it was.
 */
#include "base/platform/engine/core/NamingService.h"

#include "base/platform/engineapi/EngineError.h"
#include "base/platform/singles/KnownFolders.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace kez::engine {

namespace {
// Changes only the bytes 'a' to 'z', whatever the locale, so the bytes of a multi-byte UTF-8
// letter stay as they are.
std::string UpperAscii(std::string_view text)
{
    std::string upper(text);
    for (char& c : upper) {
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    }
    return upper;
}
} // namespace

// lstat does not follow a link in the last component, so a link to a folder gives false, as does a
// path that does not exist.
bool NamingService::IsPlainFolder(const std::filesystem::path& path)
{
    struct stat info
    {
    };
    return ::lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::string NamingService::FolderName(std::string_view host)
{
    const std::string upper = UpperAscii(host);
    if (upper == kDefaultName || upper == "127.0.0.1")
        return std::string(kDefaultName);
    return upper;
}

bool NamingService::IsSame(std::string_view host1, std::string_view host2)
{
    return FolderName(host1) == FolderName(host2);
}

bool NamingService::IsValidName(std::string_view name) noexcept
{
    if (name.empty() || name.size() > 255 || name.front() == '.')
        return false;
    for (const char c : name) {
        // The path reaches the system through c_str(), where a NUL would cut the name short and
        // name another folder than the one checked.
        if (c == '/' || c == '\0')
            return false;
    }
    return true;
}

bool NamingService::ResolveFolder(std::string_view host, bool create, std::filesystem::path& folder,
                                  CVDBConstants::DBERROR& error)
{
    const std::string name = FolderName(host);
    // The folded name is checked rather than the host text, because it is the one that becomes
    // part of the path. An empty host stays empty and fails here.
    if (!IsValidName(name))
        return EngineError::Fail(error, EngineError::errNamingServiceUnreachable,
                                 "there is no naming service '" + std::string(host) + "'");
    const std::filesystem::path root = KezSingles::GetNamingRoot(create);
    if (root.empty())
        return EngineError::Fail(error, EngineError::errNamingServiceUnreachable, "there is no naming-service root");
    std::filesystem::path candidate = root / name;
    if (!IsPlainFolder(candidate)) {
        if (!create)
            return EngineError::Fail(error, EngineError::errNamingServiceUnreachable,
                                     "there is no naming service '" + name + "'");
        // Another process may create the folder between the check above and this call. EEXIST then
        // counts as success, but only if a real folder stands there, not a file or a link.
        if (::mkdir(candidate.c_str(), 0700) != 0 && !(errno == EEXIST && IsPlainFolder(candidate)))
            return EngineError::Fail(error, EngineError::errCantOpenCreate,
                                     "cannot create the naming service '" + name + "': " + std::strerror(errno));
    }
    folder = std::move(candidate);
    return true;
}

bool NamingService::ResolveServer(std::string_view host, std::string_view serverName, std::filesystem::path& folder,
                                  CVDBConstants::DBERROR& error)
{
    std::filesystem::path namingFolder;
    if (!ResolveFolder(host, false, namingFolder, error))
        return false;
    const std::string shown(serverName);
    if (!IsValidName(serverName))
        return EngineError::Fail(error, EngineError::errCantOpenRead, "there is no server '" + shown + "'");
    std::filesystem::path candidate = namingFolder / serverName;
    if (!IsPlainFolder(candidate))
        return EngineError::Fail(error, EngineError::errCantOpenRead,
                                 "there is no server '" + shown + "' at naming service '" + FolderName(host) + "'");
    folder = std::move(candidate);
    return true;
}

} // namespace kez::engine
