#include "base/platform/win/ToolHelp.h"

#include "base/platform/win/KernelObject.h"
#include "base/platform/win/Text.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr std::string_view kDeletedSuffix = " (deleted)";

std::string ProcFile(DWORD processId, const char* name)
{
    return "/proc/" + std::to_string(processId) + "/" + name;
}

// Calls visit(processId) for each process the system lists; false when it lists none.
template <class Visit> bool ForEachProcessId(Visit&& visit)
{
    DIR* proc = ::opendir("/proc");
    if (proc == nullptr)
        return false;
    while (const dirent* item = ::readdir(proc)) {
        DWORD processId = 0;
        const std::string_view name(item->d_name);
        const auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), processId);
        if (error == std::errc() && end == name.data() + name.size() && processId != 0)
            visit(processId);
    }
    ::closedir(proc);
    return true;
}

struct ProcessStatus
{
    DWORD parentId = 0;
    DWORD threads = 0;
    uid_t realUid = 0;
};

// The first number after a "Name:" line's tab; false when there is none.
template <class T> bool ParseField(std::string_view line, std::string_view name, T& value)
{
    if (line.substr(0, name.size()) != name)
        return false;
    line.remove_prefix(name.size());
    while (!line.empty() && (line.front() == '\t' || line.front() == ' '))
        line.remove_prefix(1);
    const auto [end, error] = std::from_chars(line.data(), line.data() + line.size(), value);
    return error == std::errc() && end != line.data();
}

bool ReadStatus(DWORD processId, ProcessStatus& status)
{
    const int fd = ::open(ProcFile(processId, "status").c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    std::string text;
    char buffer[4096];
    ssize_t length = 0;
    while ((length = ::read(fd, buffer, sizeof buffer)) > 0)
        text.append(buffer, static_cast<std::size_t>(length));
    ::close(fd);
    if (length < 0)
        return false;
    bool haveUid = false;
    bool haveParent = false;
    std::string_view rest(text);
    while (!rest.empty()) {
        const std::size_t end = rest.find('\n');
        const std::string_view line = rest.substr(0, end);
        haveUid = ParseField(line, "Uid:", status.realUid) || haveUid;
        haveParent = ParseField(line, "PPid:", status.parentId) || haveParent;
        ParseField(line, "Threads:", status.threads);
        rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
    }
    return haveUid && haveParent;
}

bool ReadExeLink(DWORD processId, std::string& target)
{
    std::vector<char> buffer(256);
    const std::string link = ProcFile(processId, "exe");
    for (;;) {
        const ssize_t length = ::readlink(link.c_str(), buffer.data(), buffer.size());
        if (length < 0)
            return false;
        if (static_cast<std::size_t>(length) < buffer.size()) {
            target.assign(buffer.data(), static_cast<std::size_t>(length));
            return !target.empty();
        }
        if (buffer.size() >= 65536)
            return false;
        buffer.resize(buffer.size() * 2);
    }
}

bool SameFile(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// The link target without the suffix the system gives a deleted executable. A file
// whose name really ends in the suffix is told apart by its inode.
std::string ExecutablePath(DWORD processId, const std::string& target, bool& deleted)
{
    deleted = false;
    if (target.size() <= kDeletedSuffix.size() ||
        target.compare(target.size() - kDeletedSuffix.size(), kDeletedSuffix.size(), kDeletedSuffix) != 0)
        return target;
    struct stat running
    {
    };
    struct stat named
    {
    };
    if (::stat(ProcFile(processId, "exe").c_str(), &running) == 0 && ::stat(target.c_str(), &named) == 0 &&
        SameFile(running, named))
        return target;
    deleted = true;
    return target.substr(0, target.size() - kDeletedSuffix.size());
}

class Snapshot : public kez::win::KernelObject
{
public:
    explicit Snapshot(std::vector<PROCESSENTRY32W> entries)
        : KernelObject(kez::win::ObjectKind::Snapshot), m_entries(std::move(entries))
    {
    }
    bool IsSignalledFor(DWORD) const override { return false; }

    // With KernelLock held.
    bool Next(bool first, PROCESSENTRY32W& entry)
    {
        if (first)
            m_next = 0;
        if (m_next >= m_entries.size())
            return false;
        entry = m_entries[m_next++];
        return true;
    }

private:
    const std::vector<PROCESSENTRY32W> m_entries;
    std::size_t m_next = 0;
};

bool ReadEntry(DWORD processId, PROCESSENTRY32W& entry)
{
    ProcessStatus status;
    if (!ReadStatus(processId, status) || status.realUid != ::getuid())
        return false;
    std::string target;
    if (!ReadExeLink(processId, target))
        return false;
    bool deleted = false;
    const std::string path = ExecutablePath(processId, target, deleted);
    const std::size_t slash = path.rfind('/');
    const std::wstring name = kez::win::Utf8ToWide(slash == std::string::npos ? path : path.substr(slash + 1));
    entry = PROCESSENTRY32W{};
    entry.dwSize = sizeof(PROCESSENTRY32W);
    entry.th32ProcessID = processId;
    entry.th32ParentProcessID = status.parentId;
    entry.cntThreads = status.threads;
    const std::size_t length = std::min<std::size_t>(name.size(), MAX_PATH - 1);
    std::copy_n(name.data(), length, entry.szExeFile);
    entry.szExeFile[length] = L'\0';
    return true;
}

BOOL NextEntry(HANDLE handle, LPPROCESSENTRY32W entry, bool first)
{
    auto snapshot = kez::win::ReferenceObjectOf<Snapshot>(handle, kez::win::ObjectKind::Snapshot);
    if (snapshot == nullptr)
        return FALSE;
    if (entry == nullptr || entry->dwSize < sizeof(PROCESSENTRY32W)) {
        SetLastError(ERROR_BAD_LENGTH);
        return FALSE;
    }
    bool found;
    {
        std::lock_guard lock(kez::win::KernelLock());
        found = snapshot->Next(first, *entry);
    }
    SetLastError(found ? ERROR_SUCCESS : ERROR_NO_MORE_FILES);
    return found ? TRUE : FALSE;
}

} // namespace

HANDLE CreateToolhelp32Snapshot(DWORD flags, DWORD)
{
    if (flags != TH32CS_SNAPPROCESS) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    std::vector<PROCESSENTRY32W> entries;
    const bool listed = ForEachProcessId([&entries](DWORD processId) {
        PROCESSENTRY32W entry;
        if (ReadEntry(processId, entry))
            entries.push_back(entry);
    });
    if (!listed) {
        SetLastError(ERROR_ACCESS_DENIED);
        return INVALID_HANDLE_VALUE;
    }
    HANDLE handle = kez::win::CreateKernelObject(nullptr, kez::win::ObjectKind::Snapshot,
                                                 [&] { return std::make_shared<Snapshot>(std::move(entries)); });
    return handle == nullptr ? INVALID_HANDLE_VALUE : handle;
}

BOOL Process32FirstW(HANDLE snapshot, LPPROCESSENTRY32W entry)
{
    return NextEntry(snapshot, entry, true);
}

BOOL Process32NextW(HANDLE snapshot, LPPROCESSENTRY32W entry)
{
    return NextEntry(snapshot, entry, false);
}

namespace kez::win {

bool IsProcessOfThisUser(DWORD processId)
{
    ProcessStatus status;
    return processId != 0 && ReadStatus(processId, status) && status.realUid == ::getuid();
}

bool GetProcessExecutablePath(DWORD processId, std::wstring& path, bool* deleted)
{
    std::string target;
    if (!IsProcessOfThisUser(processId) || !ReadExeLink(processId, target))
        return false;
    bool wasDeleted = false;
    path = Utf8ToWide(ExecutablePath(processId, target, wasDeleted));
    if (deleted != nullptr)
        *deleted = wasDeleted;
    return true;
}

bool IsProcessRunningExecutable(DWORD processId, const std::wstring& executable)
{
    return FindProcessExecutable(processId, {executable}) == 0;
}

namespace {

// An executable looked for, with its file as it is now.
struct WantedExecutable
{
    const std::wstring* path = nullptr;
    bool absolute = false;
    bool exists = false;
    struct stat file
    {
    };
};

std::vector<WantedExecutable> LookUp(const std::vector<std::wstring>& executables)
{
    std::vector<WantedExecutable> wanted(executables.size());
    for (std::size_t i = 0; i < executables.size(); ++i) {
        wanted[i].path = &executables[i];
        wanted[i].absolute = !executables[i].empty() && executables[i].front() == L'/';
        wanted[i].exists = wanted[i].absolute && ::stat(WideToUtf8(executables[i]).c_str(), &wanted[i].file) == 0;
    }
    return wanted;
}

// The running file first: most processes run none of the executables, and telling so
// takes one call. Only a match, or a file that is gone (no link left to it), reads the
// process's owner and the path its executable had.
int FindIn(DWORD processId, const std::vector<WantedExecutable>& wanted)
{
    struct stat runningFile
    {
    };
    if (::stat(ProcFile(processId, "exe").c_str(), &runningFile) != 0)
        return -1;
    int sameFile = -1;
    for (std::size_t i = 0; i < wanted.size() && sameFile < 0; ++i)
        if (wanted[i].exists && SameFile(runningFile, wanted[i].file))
            sameFile = static_cast<int>(i);
    if (sameFile < 0 && runningFile.st_nlink > 0)
        return -1;
    std::wstring running;
    bool deleted = false;
    if (!GetProcessExecutablePath(processId, running, &deleted))
        return -1;
    for (std::size_t i = 0; i < wanted.size(); ++i) {
        if (static_cast<int>(i) == sameFile)
            return sameFile;
        if (deleted && wanted[i].absolute && running == *wanted[i].path)
            return static_cast<int>(i);
    }
    return -1;
}

} // namespace

int FindProcessExecutable(DWORD processId, const std::vector<std::wstring>& executables)
{
    const std::vector<WantedExecutable> wanted = LookUp(executables);
    if (std::none_of(wanted.begin(), wanted.end(), [](const WantedExecutable& w) { return w.absolute; }))
        return -1;
    return FindIn(processId, wanted);
}

bool FindProcessesRunning(const std::vector<std::wstring>& executables, std::vector<std::pair<DWORD, int>>& processes)
{
    processes.clear();
    const std::vector<WantedExecutable> wanted = LookUp(executables);
    if (std::none_of(wanted.begin(), wanted.end(), [](const WantedExecutable& w) { return w.absolute; }))
        return true;
    return ForEachProcessId([&](DWORD processId) {
        const int found = FindIn(processId, wanted);
        if (found >= 0)
            processes.emplace_back(processId, found);
    });
}

} // namespace kez::win
