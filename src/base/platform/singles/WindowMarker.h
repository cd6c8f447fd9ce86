#pragma once

#include <filesystem>
#include <string>

// A window whose title tells other instances of the console about a state (an import is
// running) is marked across processes by a lock file of the title's name in the private
// per-user temp folder: held with a shared flock while the window exists. The lock goes
// with the holder, also when its process dies. The file stays; only its lock counts.
namespace KezSingles {

// Whether title can name a marker: not empty, at most 200 characters, no '/', no NUL,
// not "." or "..".
bool IsValidWindowMarkerTitle(const std::wstring& title);

// The marker's lock file; empty for an invalid title or without a private temp folder.
std::filesystem::path GetWindowMarkerFile(const std::wstring& title);

// Holds the marker while it lives (a window owns one for its lifetime). The descriptor
// is closed on exec; a child forked without exec shares the lock until it ends.
class CWindowMarkerLock
{
public:
    explicit CWindowMarkerLock(const std::wstring& title);
    ~CWindowMarkerLock();
    CWindowMarkerLock(const CWindowMarkerLock&) = delete;
    CWindowMarkerLock& operator=(const CWindowMarkerLock&) = delete;

    // False when the lock file could not be made or locked; then nothing is marked.
    bool IsHeld() const { return m_descriptor >= 0; }
    // Gives up the marker before the object ends.
    void Release();

private:
    int m_descriptor = -1;
};

// Whether a window with this title exists in any process of this user, this one
// included: a holder of its lock. Queries wait for one another, never for a holder.
bool IsWindowMarkerPresent(const std::wstring& title);

} // namespace KezSingles
