/*
 * Creates uniquely named hidden folders that record which process is building in them, and deletes
 * such folders once that process is gone. The name pattern and the owner record link the two
 * halves: what one writes, the other must recognise before it deletes anything. A folder that
 * fails any of the checks is left alone.
 */
#include "base/platform/engine/core/ServerStaging.h"

#include "base/platform/engine/core/ProcessIdentity.h"
#include "base/platform/engineapi/NameRules.h"
#include "base/platform/win/SafeFile.h"

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace kez::engine {

namespace {

constexpr std::string_view kSuffixStart = ".new-";
constexpr std::size_t kUniqueLength = 6;
// Far above a host name, a process id and their labels.
constexpr std::size_t kMaxRecord = 512;

// lstat does not follow links, so a symbolic link to a folder does not count as one.
bool IsFolder(const std::filesystem::path& path)
{
    struct stat info
    {
    };
    return ::lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// The owner record: "host NAME\npid N\n".
bool ReadOwner(const std::filesystem::path& folder, std::string& host, std::int64_t& pid)
{
    const std::filesystem::path file = folder / ServerStaging::kOwnerFile;
    const int fd = ::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    std::string text;
    // One byte above the limit, so an oversized record shows itself instead of looking like one
    // that just fits.
    char buffer[kMaxRecord + 1];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        text.append(buffer, static_cast<std::size_t>(n));
        if (text.size() > kMaxRecord)
            break;
    }
    ::close(fd);
    if (text.size() > kMaxRecord || text.rfind("host ", 0) != 0)
        return false;
    const std::size_t hostEnd = text.find('\n');
    const std::size_t pidStart = hostEnd + 1;
    if (hostEnd == std::string::npos || text.compare(pidStart, 4, "pid ") != 0)
        return false;
    const std::size_t pidEnd = text.find('\n', pidStart);
    // The closing newline is required, so a record cut off at "pid 12" is not taken for process 12
    // when 1234 was meant.
    if (pidEnd == std::string::npos)
        return false;
    host = text.substr(5, hostEnd - 5);
    const char* begin = text.data() + pidStart + 4;
    const char* end = text.data() + pidEnd;
    const auto [last, ec] = std::from_chars(begin, end, pid);
    // The whole rest of the line must be the number; "42x" fails because parsing stops before the
    // end.
    return ec == std::errc() && last == end && begin != end;
}

} // namespace

bool ServerStaging::IsStagingName(std::string_view name) noexcept
{
    if (name.size() < 1 + kSuffixStart.size() + kUniqueLength || name.front() != '.')
        return false;
    // In ".db.new-a1B2c3" (14 characters) the suffix starts at 14 - 6 - 5 = 3. It must be above 1,
    // so that a name stands between the leading dot and the suffix.
    const std::size_t suffix = name.size() - kUniqueLength - kSuffixStart.size();
    return suffix > 1 && name.substr(suffix, kSuffixStart.size()) == kSuffixStart;
}

bool ServerStaging::Make(const std::filesystem::path& namingFolder, std::string_view serverName,
                         const std::string& host, std::filesystem::path& folder, std::string& problem)
{
    // IsStagingName counts back from the end by these lengths, so a suffix of another length would
    // go unrecognised.
    static_assert(NameRules::kStagingSuffix.size() == kSuffixStart.size() + kUniqueLength);
    std::string tmpl =
        (namingFolder / ("." + std::string(serverName) + std::string(NameRules::kStagingSuffix))).string();
    // mkdtemp replaces the trailing X characters in the string itself and makes the folder with
    // mode 0700.
    if (::mkdtemp(tmpl.data()) == nullptr) {
        problem = std::string("cannot create the server's folder: ") + std::strerror(errno);
        return false;
    }
    folder = tmpl;
    const std::filesystem::path file = folder / kOwnerFile;
    if (!kez::win::SafeFile::WriteFile(file, "host " + host + "\npid " + std::to_string(::getpid()) + "\n", 0600)) {
        problem = std::string("cannot write the server's folder: ") + std::strerror(errno);
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
        return false;
    }
    return true;
}

void ServerStaging::RemoveAbandoned(const std::filesystem::path& namingFolder, const std::string& host)
{
    std::error_code ec;
    std::filesystem::directory_iterator it(namingFolder, ec);
    if (ec)
        return;
    // On an error, increment turns the iterator into the end iterator, which ends the loop.
    for (const std::filesystem::directory_iterator end; it != end; it.increment(ec)) {
        const std::filesystem::path path = it->path();
        if (!IsStagingName(path.filename().string()) || !IsFolder(path))
            continue;
        std::string owner;
        std::int64_t pid = 0;
        // The host is compared before the process id, since an id says nothing about a process on
        // another machine.
        if (!ReadOwner(path, owner, pid) || owner != host || !ProcessIdentity::IsGone(pid))
            continue;
        std::error_code ignored;
        // A failed removal is not reported; the folder can be tried again by a later call.
        std::filesystem::remove_all(path, ignored);
    }
}

} // namespace kez::engine
