/*
 * Translates a Win32 change filter into inotify masks and keeps the signalled state of one
 * notification. The watcher tests entry events with Matches, then calls Signal, or Invalidate once
 * the watch has ended; Rearm begins the next round. The state flags change with KernelLock held,
 * while m_masks is constant and can be read without it.
 */
#include "base/platform/win/KernelChangeNotification.h"

#include "base/platform/win/ChangeNotification.h"
#include "base/platform/win/KernelChangeWatcher.h"

#include <sys/inotify.h>

namespace kez::win {

namespace {
constexpr std::uint32_t kNameEvents = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO;
constexpr std::uint32_t kWriteEvents = IN_MODIFY | IN_CLOSE_WRITE;
} // namespace

KernelChangeNotification::EventMasks KernelChangeNotification::MasksForFilter(DWORD filter)
{
    EventMasks masks;
    // FILE_NAME together with LAST_WRITE, for example, puts kNameEvents in fileNames and
    // kWriteEvents in anyEntry; folderNames stays 0.
    if (filter & FILE_NOTIFY_CHANGE_FILE_NAME)
        masks.fileNames |= kNameEvents;
    if (filter & FILE_NOTIFY_CHANGE_DIR_NAME)
        masks.folderNames |= kNameEvents;
    if (filter & (FILE_NOTIFY_CHANGE_ATTRIBUTES | FILE_NOTIFY_CHANGE_SECURITY))
        masks.anyEntry |= IN_ATTRIB;
    if (filter & (FILE_NOTIFY_CHANGE_SIZE | FILE_NOTIFY_CHANGE_LAST_WRITE))
        masks.anyEntry |= kWriteEvents;
    if (filter & FILE_NOTIFY_CHANGE_LAST_ACCESS)
        masks.anyEntry |= IN_ACCESS;
    // A new entry is the one way its creation time changes here.
    if (filter & FILE_NOTIFY_CHANGE_CREATION)
        masks.anyEntry |= IN_CREATE;
    return masks;
}

KernelChangeNotification::KernelChangeNotification(const EventMasks& masks)
    : KernelObject(ObjectKind::ChangeNotification), m_masks(masks)
{
}

KernelChangeNotification::~KernelChangeNotification()
{
    // m_watch is still -1 if no watch was added; Remove then finds no entry.
    KernelChangeWatcher::Instance().Remove(this);
}

bool KernelChangeNotification::Matches(std::uint32_t eventMask) const
{
    if (eventMask & m_masks.anyEntry)
        return true;
    // A created folder arrives as IN_CREATE | IN_ISDIR, so it does not match when only fileNames
    // is set.
    return (eventMask & ((eventMask & IN_ISDIR) ? m_masks.folderNames : m_masks.fileNames)) != 0;
}

void KernelChangeNotification::Signal()
{
    if (m_signalled) {
        m_changedWhileSignalled = true;
        return;
    }
    m_signalled = true;
    WakeWaiters();
}

void KernelChangeNotification::Invalidate()
{
    m_invalid = true;
    m_signalled = true;
    WakeWaiters();
}

bool KernelChangeNotification::Rearm()
{
    if (m_invalid)
        return false;
    // A change remembered while signalled is used up here: a second Rearm with no new change
    // clears the signal.
    m_signalled = m_changedWhileSignalled;
    m_changedWhileSignalled = false;
    return true;
}

bool KernelChangeNotification::IsSignalledFor(DWORD threadId) const
{
    return m_signalled;
}

} // namespace kez::win
