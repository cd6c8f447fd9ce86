/*
 * Works out where the application keeps its data, settings, logs, temporary files and crash
 * reports, following the XDG variables with fallbacks below the home folder. An empty path means
 * that no folder could be determined or created, and it is passed along the chain of functions.
 * Nothing is cached, so a changed environment shows at the next call. Folders for temporary files
 * and crash reports go through EnsurePrivateFolder, which checks owner and mode; the others are
 * merely created on request.
 */
#include "base/platform/singles/KnownFolders.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace KezSingles {

namespace {

constexpr const char* kAppFolder = "kez-qz-manager";

std::filesystem::path EnvironmentPath(const char* name)
{
    const char* value = std::getenv(name);
    // A relative value counts as unset, since it would depend on the current directory.
    if (value == nullptr || *value != '/')
        return {};
    // Resolves "." and ".." by text alone: "/a/../b" becomes "/b" without a look at the disk.
    return std::filesystem::path(value).lexically_normal();
}

std::filesystem::path BelowHome(const char* relative)
{
    const std::filesystem::path home = GetHomeFolder();
    // Without a home the result stays empty; joining would give a relative path such as ".config".
    return home.empty() ? std::filesystem::path() : home / relative;
}

// Creates each missing level of folder with mode; existing levels are left as they are.
bool CreateFolders(const std::filesystem::path& folder, mode_t mode)
{
    std::filesystem::path current;
    for (const auto& part : folder) {
        current /= part;
        // For "/a/b" this tries "/", "/a" and "/a/b". EEXIST is accepted for a plain file as well,
        // so the stat below decides whether the end is a directory.
        if (::mkdir(current.c_str(), mode) != 0 && errno != EEXIST)
            return false;
    }
    struct stat info = {};
    if (::stat(folder.c_str(), &info) != 0)
        return false;
    if (!S_ISDIR(info.st_mode)) {
        errno = ENOTDIR;
        return false;
    }
    return true;
}

// A folder that only this user may change; used for the parent of a private folder.
bool IsOwnedAndClosed(const std::filesystem::path& folder)
{
    struct stat info = {};
    // lstat does not follow links, so a symlink fails the directory test even if it leads to a
    // suitable folder.
    if (::lstat(folder.c_str(), &info) != 0)
        return false;
    if (!S_ISDIR(info.st_mode) || info.st_uid != ::geteuid() || (info.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
        errno = EACCES;
        return false;
    }
    return true;
}

// Without create the path is returned unchecked and may not exist.
std::filesystem::path CreatedOrEmpty(const std::filesystem::path& folder, bool create)
{
    if (folder.empty())
        return {};
    if (create && !CreateFolders(folder, 0700))
        return {};
    return folder;
}

} // namespace

std::filesystem::path GetHomeFolder()
{
    std::filesystem::path home = EnvironmentPath("HOME");
    if (!home.empty())
        return home;
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf gives -1 when the system names no limit; 16384 bytes are used then.
    std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    // getpwuid_r returns 0 with found null when the user has no entry. The strings of entry lie in
    // buffer, so the path is copied out before buffer goes.
    if (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr &&
        found->pw_dir != nullptr && *found->pw_dir == '/')
        return std::filesystem::path(found->pw_dir);
    return {};
}

std::filesystem::path GetXdgDataHome()
{
    std::filesystem::path folder = EnvironmentPath("XDG_DATA_HOME");
    return folder.empty() ? BelowHome(".local/share") : folder;
}

std::filesystem::path GetXdgConfigHome()
{
    std::filesystem::path folder = EnvironmentPath("XDG_CONFIG_HOME");
    return folder.empty() ? BelowHome(".config") : folder;
}

std::filesystem::path GetXdgCacheHome()
{
    std::filesystem::path folder = EnvironmentPath("XDG_CACHE_HOME");
    return folder.empty() ? BelowHome(".cache") : folder;
}

// Has no fallback; callers must cope with an empty path.
std::filesystem::path GetXdgRuntimeDir()
{
    return EnvironmentPath("XDG_RUNTIME_DIR");
}

std::filesystem::path GetUserDataFolder(bool create)
{
    const std::filesystem::path base = GetXdgDataHome();
    return CreatedOrEmpty(base.empty() ? base : base / kAppFolder, create);
}

std::filesystem::path GetUserLogFilesFolder(bool create)
{
    const std::filesystem::path data = GetUserDataFolder(false);
    return CreatedOrEmpty(data.empty() ? data : data / "LogFiles", create);
}

std::filesystem::path GetNamingRoot(bool create)
{
    // The variable names the root itself, so neither the application's folder nor "naming" is
    // added to it.
    std::filesystem::path root = EnvironmentPath("KEZ_NAMING_ROOT");
    if (root.empty()) {
        root = GetUserDataFolder(false);
        if (!root.empty())
            root /= "naming";
    }
    return CreatedOrEmpty(root, create);
}

std::filesystem::path GetUserRegistryFile(bool createFolder)
{
    const std::filesystem::path config = GetXdgConfigHome();
    if (config.empty())
        return {};
    const std::filesystem::path folder = config / kAppFolder;
    if (createFolder && !CreateFolders(folder, 0700))
        return {};
    return folder / "registry.db";
}

std::filesystem::path GetLocalMachineFolder()
{
    std::filesystem::path folder = EnvironmentPath("KEZ_LOCAL_MACHINE_DIR");
    return folder.empty() ? std::filesystem::path("/var/lib/kez-qz-manager") : folder;
}

// Creates folder if needed and leaves it with mode 0700, owned by the effective user. On false,
// errno tells why.
bool EnsurePrivateFolder(const std::filesystem::path& folder)
{
    // A path ending in "/" has no filename and is refused.
    if (folder.empty() || !folder.has_filename()) {
        errno = EINVAL;
        return false;
    }
    if (folder.has_parent_path() && !CreateFolders(folder.parent_path(), 0700))
        return false;
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        return false;
    // Checked through a descriptor, so a symlink planted in the folder's place is refused
    // and the mode is fixed on the folder that was checked.
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat info = {};
    bool ok = ::fstat(fd, &info) == 0;
    // A folder that others may write to is refused, not repaired, as they may already have put
    // something in it. So 0775 fails with EACCES, while 0755 passes and is narrowed to 0700 below.
    if (ok && (info.st_uid != ::geteuid() || (info.st_mode & (S_IWGRP | S_IWOTH)) != 0)) {
        errno = EACCES;
        ok = false;
    }
    if (ok && (info.st_mode & 07777) != 0700)
        ok = ::fchmod(fd, 0700) == 0;
    // close may overwrite errno, which callers read as the reason.
    const int savedErrno = errno;
    ::close(fd);
    errno = savedErrno;
    return ok;
}

std::filesystem::path GetPrivateTempFolder()
{
    const std::filesystem::path runtime = GetXdgRuntimeDir();
    // The runtime folder itself is checked but neither created nor changed; one that fails the
    // check leads to the cache.
    if (!runtime.empty() && IsOwnedAndClosed(runtime) && EnsurePrivateFolder(runtime / kAppFolder))
        return runtime / kAppFolder;
    const std::filesystem::path cache = GetXdgCacheHome();
    // The application's folder is secured before "tmp", because as a mere parent it would be
    // accepted with whatever owner and mode it has.
    if (!cache.empty() && EnsurePrivateFolder(cache / kAppFolder) && EnsurePrivateFolder(cache / kAppFolder / "tmp"))
        return cache / kAppFolder / "tmp";
    return {};
}

// Gives just the path of the cache variant, without creating or checking it.
std::filesystem::path GetCachePrivateTempFolder()
{
    const std::filesystem::path cache = GetXdgCacheHome();
    return cache.empty() ? cache : cache / kAppFolder / "tmp";
}

std::filesystem::path GetCrashReportFolder()
{
    const std::filesystem::path cache = GetXdgCacheHome();
    // The cache comes first here, unlike in GetPrivateTempFolder: a runtime directory usually goes
    // away with the login session, and the reports with it.
    if (!cache.empty() && EnsurePrivateFolder(cache / kAppFolder) && EnsurePrivateFolder(cache / kAppFolder / "crash"))
        return cache / kAppFolder / "crash";
    const std::filesystem::path runtime = GetXdgRuntimeDir();
    if (!runtime.empty() && IsOwnedAndClosed(runtime) && EnsurePrivateFolder(runtime / kAppFolder) &&
        EnsurePrivateFolder(runtime / kAppFolder / "crash"))
        return runtime / kAppFolder / "crash";
    return {};
}

} // namespace KezSingles
