#pragma once

// The advisory lock of an archive: an OFD lock on the companion file "<archive>.lock" beside
// it. The companion file is never removed or replaced, so the lock holds across the renames
// that put a changed archive in place. Its content is the note of the writer holding the lock.

#include <string>
#include <string_view>
#include <sys/types.h>

namespace kez::kza {

class KzaLock
{
public:
    enum class Result
    {
        Locked, // held (or, for a reader on read-only media, nothing to hold)
        InUse,  // another open file description holds a conflicting lock
        Failed, // the companion file could not be opened or locked; see the text
    };

    KzaLock() = default;
    KzaLock(const KzaLock&) = delete;
    KzaLock& operator=(const KzaLock&) = delete;
    ~KzaLock() { Release(); }

    static std::string LockPath(const std::string& archivePath);

    // Takes the lock without waiting: exclusive for a writer, shared for a reader. mode is the
    // permission of a companion file created now.
    Result Acquire(const std::string& archivePath, bool exclusive, mode_t mode, std::string& error);
    void Release() noexcept;
    bool Held() const noexcept { return m_fd >= 0; }
    bool Exclusive() const noexcept { return m_exclusive; }

    // Whether a writer holds the archive's lock now, without taking it.
    static bool WriterHolds(const std::string& archivePath);

    // The companion file's content, at most kMaxNote bytes; empty without a held lock.
    std::string ReadNote() const;
    // Replaces the content; only under the exclusive lock.
    bool WriteNote(std::string_view note);
    static constexpr std::size_t kMaxNote = 64 * 1024;

private:
    int m_fd = -1;
    bool m_exclusive = false;
};

} // namespace kez::kza
