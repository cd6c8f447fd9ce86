#include "base/archives/FolderWriteAccess.h"

#include "base/abstractdata/FilePathParts.h"
#include "base/platform/win/Text.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

namespace {

bool IsFolder(const std::string& path)
{
    struct stat folderStat = {};
    return ::stat(path.c_str(), &folderStat) == 0 && S_ISDIR(folderStat.st_mode);
}

bool Fail(int* reason, int value)
{
    if (reason != nullptr)
        *reason = value;
    return false;
}

// Creates a file of the user's own in the folder and removes it again; 0 or the error.
// The probe name is taken only when nothing is there (never through a link); when it is
// taken, an unnamed file (or a fresh unique name) answers the same question.
int Probe(const std::string& folder)
{
    const std::string probe = folder + (folder == "/" ? "" : "/") + kez::win::WideToUtf8(kFolderWriteProbeName);
    int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0) {
        ::close(fd);
        ::unlink(probe.c_str());
        return 0;
    }
    if (errno != EEXIST)
        return errno;
    fd = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (fd >= 0) {
        ::close(fd);
        return 0;
    }
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
        return errno;
    std::string pattern = probe + "-XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0)
        return errno;
    ::close(fd);
    ::unlink(name.data());
    return 0;
}

} // namespace

bool CanWriteToFolder(const std::wstring& folder, bool probe, int* reason)
{
    if (reason != nullptr)
        *reason = eFolderWritable;
    if (!SFilePathParts::IsValidFolder(folder))
        return Fail(reason, eFolderNotValid);
    const std::string path = kez::win::WideToUtf8(folder);

    if (!probe) {
        if (::access(path.c_str(), W_OK) == 0)
            return IsFolder(path) || Fail(reason, eFolderMissing);
        switch (errno) {
        case ENOENT:
        case ENOTDIR:
            return Fail(reason, eFolderMissing);
        case EACCES:
        case EPERM:
        case EROFS:
            return Fail(reason, eFolderNotWritable);
        case EINVAL:
        case ENAMETOOLONG:
            return Fail(reason, eFolderNotValid);
        default:
            return true;
        }
    }

    if (!IsFolder(path))
        return Fail(reason, eFolderMissing);
    return Probe(path) == 0 || Fail(reason, eFolderNotWritable);
}
