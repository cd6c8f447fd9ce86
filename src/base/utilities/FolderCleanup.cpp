#include "base/utilities/FolderCleanup.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <iterator>
#include <string>

namespace kez::utils {

namespace {

// Empties the folder open at dirFd (the descriptor is consumed); true when nothing stays.
bool EmptyFolder(int dirFd)
{
    DIR* dir = ::fdopendir(dirFd);
    if (!dir) {
        ::close(dirFd);
        return false;
    }
    bool ok = true;
    while (dirent* entry = ::readdir(dir)) {
        const char* name = entry->d_name;
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)
            continue;
        struct stat st
        {
        };
        if (::fstatat(::dirfd(dir), name, &st, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        if (!S_ISDIR(st.st_mode)) {
            // Files and links; a failure shows when the folder itself will not go.
            ::unlinkat(::dirfd(dir), name, 0);
            continue;
        }
        const int child = ::openat(::dirfd(dir), name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (child < 0 || !EmptyFolder(child) || ::unlinkat(::dirfd(dir), name, AT_REMOVEDIR) != 0) {
            ok = false;
            break;
        }
    }
    ::closedir(dir);
    return ok;
}

bool IsStrictlyInside(const std::filesystem::path& path, const std::filesystem::path& base)
{
    auto p = path.begin();
    for (auto b = base.begin(); b != base.end(); ++b, ++p) {
        if (p == path.end() || *p != *b)
            return false;
    }
    return p != path.end() && !p->empty();
}

} // namespace

bool RemoveDirectoryRecursively(const std::wstring& path)
{
    const std::filesystem::path folder(path);
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return true; // cannot be entered: nothing to do
    if (!EmptyFolder(fd))
        return false;
    return ::rmdir(folder.c_str()) == 0 || errno == ENOENT;
}

bool CleanUpImportTempFolder(const std::wstring& rememberedPath, const std::filesystem::path& privateBase)
{
    if (rememberedPath.empty() || rememberedPath.find(L"kezimport") == std::wstring::npos || privateBase.empty())
        return false;
    const std::filesystem::path path(rememberedPath);
    if (!path.is_absolute() || !privateBase.is_absolute())
        return false;
    for (const auto& part : path)
        if (part == "." || part == "..")
            return false;
    std::filesystem::path base = privateBase.lexically_normal();
    if (!base.has_filename())
        base = base.parent_path();
    if (!IsStrictlyInside(path.lexically_normal(), base))
        return false;

    // Every folder below the base, the target included, must be a real folder, not a link.
    const std::filesystem::path target = path.lexically_normal();
    std::filesystem::path walk = base;
    std::error_code ec;
    for (auto part = std::next(target.begin(), std::distance(walk.begin(), walk.end())); part != target.end(); ++part) {
        if (part->empty())
            continue;
        walk /= *part;
        const auto status = std::filesystem::symlink_status(walk, ec);
        if (ec || status.type() != std::filesystem::file_type::directory)
            return false;
    }
    return RemoveDirectoryRecursively(target.wstring()) &&
           !std::filesystem::exists(std::filesystem::symlink_status(target, ec));
}

} // namespace kez::utils
