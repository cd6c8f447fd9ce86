#pragma once

#include "base/platform/win/KernelObject.h"

#include <cstdint>

namespace kez::win {

// A change notification of one folder. It is signalled by the first matching change and
// stays signalled (waits consume nothing) until Rearm; changes while it is signalled are
// remembered, so Rearm leaves it signalled then. Once the folder's watch has ended
// (deleted, moved away, unmounted) it is signalled for good and Rearm fails.
class KernelChangeNotification : public KernelObject
{
public:
    // The inotify events each filter bit stands for; a name event counts for files or
    // for folders according to IN_ISDIR.
    struct EventMasks
    {
        std::uint32_t anyEntry = 0;
        std::uint32_t fileNames = 0;
        std::uint32_t folderNames = 0;

        std::uint32_t All() const { return anyEntry | fileNames | folderNames; }
    };
    static EventMasks MasksForFilter(DWORD filter);

    explicit KernelChangeNotification(const EventMasks& masks);
    // Ends its part of the folder's watch; runs outside KernelLock.
    ~KernelChangeNotification() override;

    // Whether an event of an entry of the folder is one this notification reports.
    bool Matches(std::uint32_t eventMask) const;

    // With KernelLock held.
    void Signal();
    void Invalidate();
    bool Rearm();

    bool IsSignalledFor(DWORD threadId) const override;

private:
    friend class KernelChangeWatcher;

    // The folder's watch descriptor; only the watcher reads and writes it, under its lock.
    int m_watch = -1;
    const EventMasks m_masks;
    bool m_signalled = false;
    bool m_changedWhileSignalled = false;
    bool m_invalid = false;
};

} // namespace kez::win
