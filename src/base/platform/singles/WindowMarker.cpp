/*
 * Marks a title by a shared flock on a file and finds the mark by trying an exclusive one.
 * CWindowMarkerLock opens the file and keeps the descriptor; IsWindowMarkerPresent opens the same
 * file anew, and as flock belongs to the open file, the two conflict even inside one process.
 */
#include "base/platform/singles/WindowMarker.h"

#include "base/platform/singles/KnownFolders.h"
#include "base/platform/win/Text.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace KezSingles {

namespace {

// Serialises the queries: a query probes with an exclusive lock, which two probes at
// once would each see as a holder.
constexpr char kQueryGuard[] = ".window-marker-query";

int OpenLockFile(const std::filesystem::path& file, bool create)
{
    // Reading rights are enough for flock. O_NOFOLLOW makes the open fail when the name is a
    // symlink.
    int flags = O_RDONLY | O_CLOEXEC | O_NOFOLLOW;
    if (create)
        flags |= O_CREAT;
    int descriptor;
    do {
        descriptor = ::open(file.c_str(), flags, 0600);
    } while (descriptor < 0 && errno == EINTR);
    return descriptor;
}

bool Lock(int descriptor, int operation)
{
    int result;
    do {
        result = ::flock(descriptor, operation);
    } while (result != 0 && errno == EINTR);
    return result == 0;
}

} // namespace

bool IsValidWindowMarkerTitle(const std::wstring& title)
{
    if (title.empty() || title.size() > 200 || title == L"." || title == L"..")
        return false;
    return title.find(L'/') == std::wstring::npos && title.find(L'\0') == std::wstring::npos;
}

std::filesystem::path GetWindowMarkerFile(const std::wstring& title)
{
    if (!IsValidWindowMarkerTitle(title))
        return {};
    const std::filesystem::path folder = GetPrivateTempFolder();
    if (folder.empty())
        return {};
    return folder / kez::win::WideToUtf8(title);
}

CWindowMarkerLock::CWindowMarkerLock(const std::wstring& title)
{
    const std::filesystem::path file = GetWindowMarkerFile(title);
    if (file.empty())
        return;
    m_descriptor = OpenLockFile(file, true);
    // This may wait for a moment while a query holds its exclusive probe. A failed lock closes the
    // file, so IsHeld tells the truth.
    if (m_descriptor >= 0 && !Lock(m_descriptor, LOCK_SH))
        Release();
}

CWindowMarkerLock::~CWindowMarkerLock()
{
    Release();
}

void CWindowMarkerLock::Release()
{
    if (m_descriptor >= 0)
        ::close(m_descriptor);
    m_descriptor = -1;
}

bool IsWindowMarkerPresent(const std::wstring& title)
{
    const std::filesystem::path file = GetWindowMarkerFile(title);
    if (file.empty())
        return false;
    // The guard is held until the probe is closed again; queries wait here in turn.
    const int guard = OpenLockFile(file.parent_path() / kQueryGuard, true);
    if (guard < 0 || !Lock(guard, LOCK_EX)) {
        if (guard >= 0)
            ::close(guard);
        return false;
    }
    bool present = false;
    // Opened without creating: a missing file means that nobody holds the marker.
    const int probe = OpenLockFile(file, false);
    if (probe >= 0) {
        // Just the refusal for a held lock counts as present; a lock that was granted goes with
        // the close.
        present = ::flock(probe, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
        ::close(probe);
    }
    ::close(guard);
    return present;
}

} // namespace KezSingles
