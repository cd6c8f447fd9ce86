/*
 * Copies, moves and deletes files named in path lists. SHFileOperationW splits the lists and runs
 * the entries in order up to the first failure, through COperation for copies and moves and
 * DeleteEntry for deletes. COperation renames where it can, and otherwise fills a temporary file
 * beside the destination and renames that into place. The helpers below these two answer with
 * errno values, which ErrorOf turns into platform codes. Renames caused by collisions gather in
 * COperation and go to the caller, who releases them with SHFreeNameMappings.
 */
#include "base/platform/win/ShellFileOperation.h"

#include "base/platform/win/Text.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

namespace {

struct SPair
{
    std::string source;
    std::string destination;
};

struct SMapping
{
    std::wstring oldPath;
    std::wstring newPath;
};

// Each entry ends with a NUL and an empty entry ends the list, so "/a", "/b" and one more NUL give
// two entries. The caller must supply that last NUL, as nothing else stops the scan. A null list
// counts as empty.
std::vector<std::wstring> SplitList(LPCWSTR list)
{
    std::vector<std::wstring> entries;
    if (list == nullptr)
        return entries;
    while (*list != L'\0') {
        std::wstring entry(list);
        list += entry.size() + 1;
        entries.push_back(std::move(entry));
    }
    return entries;
}

// "/a/b.txt" gives "/a", "/b.txt" gives "/", and a name without a slash gives the current folder.
std::string FolderOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Causes without a code of their own, EXDEV among them, become ERROR_ACCESS_DENIED; callers that
// need to tell such a cause apart test for it before the conversion.
DWORD ErrorOf(int error)
{
    switch (error) {
    case ENOENT:
        return ERROR_FILE_NOT_FOUND;
    case ENOTDIR:
        return ERROR_PATH_NOT_FOUND;
    case EEXIST:
    case ENOTEMPTY:
        return ERROR_ALREADY_EXISTS;
    case ENOSPC:
    case EDQUOT:
        return ERROR_DISK_FULL;
    case EIO:
        return ERROR_WRITE_FAULT;
    default:
        return ERROR_ACCESS_DENIED;
    }
}

// Moves from onto to: replacing whatever is there, or only when nothing is.
int RenameEntry(const std::string& from, const std::string& to, bool replace)
{
    if (replace)
        return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
    // The kernel checks and renames in one step, so a destination that appears after the caller's
    // own test still gives EEXIST and is not overwritten.
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS)
        return errno;
    // A file system without the no-replace rename: a hard link refuses an existing name too.
    if (::link(from.c_str(), to.c_str()) != 0)
        return errno;
    ::unlink(from.c_str());
    return 0;
}

// Copies the regular file behind sourceFd into a new hidden file in folder; its path goes
// to tempPath.
int CopyToTemp(int sourceFd, const struct stat& sourceStat, const std::string& folder, std::string& tempPath)
{
    // The file is created in the destination's folder so that the final rename need not cross file
    // systems.
    std::string pattern = folder + (folder == "/" ? "" : "/") + ".copy-XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    // mkostemp writes the chosen name over the X's, hence the writable buffer. It creates the file
    // for its owner alone; the source's mode is set only once the content is complete.
    const int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0)
        return errno;
    tempPath = name.data();
    int error = 0;
    char buffer[64 * 1024];
    for (;;) {
        const ssize_t got = ::read(sourceFd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            error = errno;
            break;
        }
        if (got == 0)
            break;
        // A write may take fewer bytes than offered. If 65536 were read and the first write takes
        // 4096, the next starts at offset 4096 with 61440 left.
        for (ssize_t done = 0; done < got;) {
            const ssize_t put = ::write(fd, buffer + done, static_cast<std::size_t>(got - done));
            if (put < 0 && errno == EINTR)
                continue;
            if (put < 0) {
                error = errno;
                break;
            }
            done += put;
        }
        if (error != 0)
            break;
    }
    // The times are set after the last write, which would otherwise stamp a new modification time.
    if (error == 0) {
        ::fchmod(fd, sourceStat.st_mode & 07777);
        const struct timespec times[2] = {sourceStat.st_atim, sourceStat.st_mtim};
        ::futimens(fd, times);
    }
    // Some file systems report a failed write only at close, so that counts as a failed copy too;
    // an earlier error keeps precedence.
    if (::close(fd) != 0 && error == 0)
        error = errno;
    if (error != 0) {
        ::unlink(tempPath.c_str());
        // After a failure the path is empty and the caller has no file to remove.
        tempPath.clear();
    }
    return error;
}

// "name (n).ext" beside the destination.
std::string CollisionName(const std::string& destination, int n)
{
    const std::string folder = FolderOf(destination);
    const std::size_t slash = destination.rfind('/');
    const std::string fileName = slash == std::string::npos ? destination : destination.substr(slash + 1);
    // Only the last dot starts the extension: "/d/a.tar.gz" with 2 gives "/d/a.tar (2).gz".
    const std::size_t dot = fileName.rfind('.');
    const std::string name = dot == std::string::npos ? fileName : fileName.substr(0, dot);
    const std::string extension = dot == std::string::npos ? "" : fileName.substr(dot);
    return folder + (folder == "/" ? "" : "/") + name + " (" + std::to_string(n) + ")" + extension;
}

// Carries out the pairs of one call. The same object serves all of them, so that m_mappings
// collects the renames of the whole operation.
class COperation
{
public:
    COperation(bool copy, FILEOP_FLAGS flags) : m_bCopy(copy), m_flags(flags) {}

    DWORD Run(const SPair& pair)
    {
        struct stat sourceStat = {};
        // lstat looks at the entry itself, so a symbolic link fails the regular file test below
        // even when it points at a regular file.
        if (::lstat(pair.source.c_str(), &sourceStat) != 0)
            return errno == ENOENT || errno == ENOTDIR ? ERROR_FILE_NOT_FOUND : ErrorOf(errno);
        if (!S_ISREG(sourceStat.st_mode))
            return ERROR_ACCESS_DENIED;
        struct stat folderStat = {};
        // stat follows links here, so a destination folder reached through a symbolic link is
        // accepted.
        if (::stat(FolderOf(pair.destination).c_str(), &folderStat) != 0 || !S_ISDIR(folderStat.st_mode))
            return ERROR_PATH_NOT_FOUND;

        // With both flags given, FOF_RENAMEONCOLLISION wins and nothing is replaced.
        const bool replace = (m_flags & FOF_NOCONFIRMATION) != 0 && (m_flags & FOF_RENAMEONCOLLISION) == 0;
        const bool renameOnCollision = (m_flags & FOF_RENAMEONCOLLISION) != 0;
        struct stat destinationStat = {};
        const bool exists = ::lstat(pair.destination.c_str(), &destinationStat) == 0;
        // Equal device and inode mean one file, even under two hard-linked names. A rename between
        // such names succeeds without doing anything, so a move would leave its source in place.
        if (exists && destinationStat.st_dev == sourceStat.st_dev && destinationStat.st_ino == sourceStat.st_ino &&
            !renameOnCollision)
            return ERROR_ALREADY_EXISTS; // onto itself
        if (exists && S_ISDIR(destinationStat.st_mode) && !renameOnCollision)
            return ERROR_ACCESS_DENIED;
        if (exists && !replace && !renameOnCollision)
            return ERROR_ALREADY_EXISTS;

        if (!m_bCopy) {
            // Only EXDEV, a rename across file systems, lets a move go on to the copy below; any
            // other outcome is final.
            const int error = Place(pair.source, pair.destination, replace, renameOnCollision);
            if (error != EXDEV)
                return error == 0 ? ERROR_SUCCESS : ErrorOf(error);
        }

        // O_NOFOLLOW refuses a source that has been exchanged for a symbolic link since the lstat
        // above.
        const int sourceFd = ::open(pair.source.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        if (sourceFd < 0)
            return ErrorOf(errno);
        std::string tempPath;
        int error = CopyToTemp(sourceFd, sourceStat, FolderOf(pair.destination), tempPath);
        ::close(sourceFd);
        if (error != 0)
            return ErrorOf(error);
        // Until this rename the destination keeps its old content, so a failed copy costs only the
        // temporary file.
        error = Place(tempPath, pair.destination, replace, renameOnCollision);
        if (error != 0) {
            ::unlink(tempPath.c_str());
            return ErrorOf(error);
        }
        // The source goes last, once the new file has its final name. If this fails, both files
        // exist and the move reports the error.
        if (!m_bCopy && ::unlink(pair.source.c_str()) != 0)
            return ErrorOf(errno);
        return ERROR_SUCCESS;
    }

    const std::vector<SMapping>& Mappings() const { return m_mappings; }

private:
    // Renames from to the destination, or to the first free collision name, which is
    // recorded.
    int Place(const std::string& from, const std::string& destination, bool replace, bool renameOnCollision)
    {
        // Callers pass replace as false when collisions are to be renamed, so a taken name shows
        // up here as EEXIST and starts the search.
        int error = RenameEntry(from, destination, replace);
        if (error != EEXIST || !renameOnCollision)
            return error;
        // The rename itself tests each candidate from "(2)" to "(9999)", so a name taken by
        // someone else meanwhile just leads to the next number. A mapping is recorded only when
        // the rename has succeeded.
        for (int n = 2; n < 10000; ++n) {
            const std::string candidate = CollisionName(destination, n);
            error = RenameEntry(from, candidate, false);
            if (error == EEXIST)
                continue;
            if (error == 0)
                m_mappings.push_back({kez::win::Utf8ToWide(destination), kez::win::Utf8ToWide(candidate)});
            return error;
        }
        return EEXIST;
    }

    const bool m_bCopy;
    const FILEOP_FLAGS m_flags;
    std::vector<SMapping> m_mappings;
};

// The user's trash: $XDG_DATA_HOME/Trash, else ~/.local/share/Trash; empty without either.
std::string TrashFolder()
{
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    // A relative value is passed over, as the trash paths must not depend on the current folder.
    if (dataHome != nullptr && dataHome[0] == '/')
        return std::string(dataHome) + "/Trash";
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] == '/')
        return std::string(home) + "/.local/share/Trash";
    return {};
}

// Creates each missing level of an absolute folder, private to the user.
int MakeFolders(const std::string& folder)
{
    // The search starts behind the leading slash: "/a/b" creates "/a", then "/a/b".
    for (std::size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
        const std::string level = slash == std::string::npos ? folder : folder.substr(0, slash);
        if (::mkdir(level.c_str(), 0700) != 0 && errno != EEXIST)
            return errno;
        if (slash == std::string::npos)
            break;
    }
    // mkdir also answers EEXIST when a file has the name, so the last level is checked to be a
    // folder.
    struct stat folderStat = {};
    if (::stat(folder.c_str(), &folderStat) != 0)
        return errno;
    return S_ISDIR(folderStat.st_mode) ? 0 : ENOTDIR;
}

// The path as the trash record keeps it: bytes outside the unreserved set and '/' as %XX.
std::string EscapePath(const std::string& path)
{
    static const char kHex[] = "0123456789ABCDEF";
    std::string escaped;
    // The unsigned type keeps bytes above 0x7F positive for the table index. A space, 0x20,
    // becomes "%20", and each byte of a multi-byte character is escaped by itself.
    for (const unsigned char c : path) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
            c == '.' || c == '~' || c == '/') {
            escaped += static_cast<char>(c);
        } else {
            escaped += '%';
            escaped += kHex[c >> 4];
            escaped += kHex[c & 0xF];
        }
    }
    return escaped;
}

// Writes the whole text to a new file that did not exist; EEXIST when it did.
int WriteNewFile(const std::string& path, const std::string& text)
{
    // O_EXCL makes creation the test for a free name, which MoveToTrash uses to claim one.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return errno;
    int error = 0;
    for (std::size_t done = 0; done < text.size();) {
        const ssize_t put = ::write(fd, text.data() + done, text.size() - done);
        if (put < 0 && errno == EINTR)
            continue;
        if (put < 0) {
            error = errno;
            break;
        }
        done += static_cast<std::size_t>(put);
    }
    if (::close(fd) != 0 && error == 0)
        error = errno;
    // A partly written record is removed, so it does not keep the name occupied.
    if (error != 0)
        ::unlink(path.c_str());
    return error;
}

// Moves the entry into the trash under a free name, its record written first.
int MoveToTrash(const std::string& path)
{
    const std::string trash = TrashFolder();
    if (trash.empty())
        return ENOENT;
    int error = MakeFolders(trash + "/files");
    if (error == 0)
        error = MakeFolders(trash + "/info");
    if (error != 0)
        return error;

    char date[32] = {};
    const std::time_t now = std::time(nullptr);
    struct tm local = {};
    ::localtime_r(&now, &local);
    std::strftime(date, sizeof date, "%Y-%m-%dT%H:%M:%S", &local);
    const std::string record = "[Trash Info]\nPath=" + EscapePath(path) + "\nDeletionDate=" + date + "\n";

    const std::size_t slash = path.rfind('/');
    const std::string fileName = path.substr(slash + 1);
    for (int n = 1; n < 10000; ++n) {
        // The slash put in front makes CollisionName work in the root folder, and substr takes it
        // off again: "a.txt" with 2 gives "/a (2).txt", then "a (2).txt".
        const std::string trashName = n == 1 ? fileName : CollisionName("/" + fileName, n).substr(1);
        const std::string info = trash + "/info/" + trashName + ".trashinfo";
        // Creating the record reserves the name, so two deletions of equally named files at the
        // same time end up with different numbers.
        error = WriteNewFile(info, record);
        if (error == EEXIST)
            continue;
        if (error != 0)
            return error;
        error = RenameEntry(path, trash + "/files/" + trashName, false);
        if (error == 0)
            return 0;
        ::unlink(info.c_str());
        // The name can still be taken in files/ by an entry that has no record. The record just
        // written has been withdrawn, and the next number is tried.
        if (error != EEXIST)
            return error;
    }
    return EEXIST;
}

DWORD DeleteEntry(const std::string& path, bool toTrash)
{
    struct stat entryStat = {};
    if (::lstat(path.c_str(), &entryStat) != 0)
        return errno == ENOENT || errno == ENOTDIR ? ERROR_FILE_NOT_FOUND : ErrorOf(errno);
    // Links are allowed here, unlike in COperation::Run, because both unlink and rename act on the
    // link and not on its target.
    if (!S_ISREG(entryStat.st_mode) && !S_ISLNK(entryStat.st_mode))
        return ERROR_ACCESS_DENIED;
    if (!toTrash)
        return ::unlink(path.c_str()) == 0 ? ERROR_SUCCESS : ErrorOf(errno);
    const int error = MoveToTrash(path);
    // The entry is still in its place and its record is withdrawn. Tested here because ErrorOf
    // would turn it into ERROR_ACCESS_DENIED.
    if (error == EXDEV)
        return ERROR_NOT_SAME_DEVICE;
    return error == 0 ? ERROR_SUCCESS : ErrorOf(error);
}

// Returns an array with its closing NUL, owned by the mapping it is stored in until
// SHFreeNameMappings deletes it.
LPWSTR CopyText(const std::wstring& text)
{
    auto* copy = new wchar_t[text.size() + 1];
    std::wmemcpy(copy, text.c_str(), text.size() + 1);
    return copy;
}

} // namespace

int SHFileOperationW(SHFILEOPSTRUCTW* operation)
{
    if (operation == nullptr)
        return static_cast<int>(ERROR_INVALID_PARAMETER);
    // Both results are reset before the checks below, so a refused request leaves no stale mapping
    // handle behind.
    operation->fAnyOperationsAborted = FALSE;
    operation->hNameMappings = nullptr;
    if (operation->wFunc == FO_DELETE) {
        const std::vector<std::wstring> entries = SplitList(operation->pFrom);
        if (entries.empty())
            return static_cast<int>(ERROR_INVALID_PARAMETER);
        DWORD result = ERROR_SUCCESS;
        for (std::size_t i = 0; i < entries.size() && result == ERROR_SUCCESS; ++i) {
            // Checked entry by entry, so a relative path in the middle of the list stops the run
            // after the entries before it are already deleted.
            if (entries[i].empty() || entries[i][0] != L'/')
                result = ERROR_INVALID_PARAMETER;
            else
                result = DeleteEntry(kez::win::WideToUtf8(entries[i]), (operation->fFlags & FOF_ALLOWUNDO) != 0);
        }
        return static_cast<int>(result);
    }
    if (operation->wFunc != FO_COPY && operation->wFunc != FO_MOVE)
        return static_cast<int>(ERROR_INVALID_PARAMETER);
    const std::vector<std::wstring> sources = SplitList(operation->pFrom);
    const std::vector<std::wstring> destinations = SplitList(operation->pTo);
    // Sources and destinations pair up by position, so both lists need the same length.
    if ((operation->fFlags & FOF_MULTIDESTFILES) == 0 || sources.empty() || sources.size() != destinations.size())
        return static_cast<int>(ERROR_INVALID_PARAMETER);

    COperation run(operation->wFunc == FO_COPY, operation->fFlags);
    DWORD result = ERROR_SUCCESS;
    for (std::size_t i = 0; i < sources.size() && result == ERROR_SUCCESS; ++i) {
        if (sources[i].empty() || destinations[i].empty() || sources[i][0] != L'/' || destinations[i][0] != L'/')
            result = ERROR_INVALID_PARAMETER;
        else
            result = run.Run({kez::win::WideToUtf8(sources[i]), kez::win::WideToUtf8(destinations[i])});
    }

    // This also runs after a failed pair, since the pairs before it stay done and the caller needs
    // their new names.
    if ((operation->fFlags & FOF_WANTMAPPINGHANDLE) != 0 && !run.Mappings().empty()) {
        auto* handle = new SHNAMEMAPPINGHANDLEW{static_cast<UINT>(run.Mappings().size()),
                                                new SHNAMEMAPPINGW[run.Mappings().size()]};
        for (std::size_t i = 0; i < run.Mappings().size(); ++i) {
            const SMapping& mapping = run.Mappings()[i];
            // The lengths count characters without the closing NUL.
            handle->lpSHNameMapping[i] = {CopyText(mapping.oldPath), CopyText(mapping.newPath),
                                          static_cast<int>(mapping.oldPath.size()),
                                          static_cast<int>(mapping.newPath.size())};
        }
        operation->hNameMappings = handle;
    }
    return static_cast<int>(result);
}

// Takes the value of hNameMappings, null included, and releases it from the inside out: the
// strings, the array that points to them, then the handle that holds the count. The handle must
// not be used afterwards.
void SHFreeNameMappings(LPVOID nameMappings)
{
    auto* handle = static_cast<SHNAMEMAPPINGHANDLEW*>(nameMappings);
    if (handle == nullptr)
        return;
    for (UINT i = 0; i < handle->uNumberOfMappings; ++i) {
        delete[] handle->lpSHNameMapping[i].pszOldPath;
        delete[] handle->lpSHNameMapping[i].pszNewPath;
    }
    delete[] handle->lpSHNameMapping;
    delete handle;
}
