/*
 * Passes the events of one shared inotify descriptor to the notifications of the folders
 * concerned. Add starts a detached thread when none is running and files each notification in
 * m_watches under its watch descriptor. Run blocks in poll and hands each read to Dispatch, which
 * collects notifications under m_mutex and signals them afterwards under KernelLock. When Remove
 * or a failed Add leaves m_watches empty, it wakes the thread through an eventfd; Run then closes
 * both descriptors and ends, and a later Add starts afresh.
 */
#include "base/platform/win/KernelChangeWatcher.h"

#include "base/platform/win/ThreadNames.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <system_error>
#include <thread>
#include <unistd.h>

namespace kez::win {

namespace {

// The watch has ended or is about to: the folder is gone from its place.
constexpr std::uint32_t kEndOfWatch = IN_DELETE_SELF | IN_MOVE_SELF | IN_UNMOUNT | IN_IGNORED;

// Enough for a few hundred events with long names per read.
constexpr std::size_t kReadBufferBytes = 64 * 1024;

DWORD WatchErrorFromErrno(int error)
{
    switch (error) {
    case ENOENT:
        return ERROR_FILE_NOT_FOUND;
    // Add passes IN_ONLYDIR, so a path that names a file ends up here.
    case ENOTDIR:
        return ERROR_DIRECTORY;
    case EACCES:
    case EPERM:
        return ERROR_ACCESS_DENIED;
    // From inotify_add_watch, ENOSPC means the user's limit on watches is reached, not that a disk
    // is full.
    case ENOSPC:
    case EMFILE:
    case ENFILE:
        return ERROR_NOT_ENOUGH_QUOTA;
    case ENOMEM:
        return ERROR_NOT_ENOUGH_MEMORY;
    default:
        return ERROR_INVALID_PARAMETER;
    }
}

using NotificationList = std::vector<std::shared_ptr<KernelChangeNotification>>;

void Keep(NotificationList& list, const std::weak_ptr<KernelChangeNotification>& notification)
{
    if (std::shared_ptr<KernelChangeNotification> alive = notification.lock())
        list.push_back(std::move(alive));
}

// The events of one read count once per notification.
void Deduplicate(NotificationList& list)
{
    // Signal on an already signalled notification records a further change, so a file created and
    // written within one read would otherwise leave it signalled after the next Rearm.
    std::sort(list.begin(), list.end());
    list.erase(std::unique(list.begin(), list.end()), list.end());
}

} // namespace

KernelChangeWatcher& KernelChangeWatcher::Instance()
{
    // Never destroyed: notifications may be released after main returns.
    static auto* watcher = new KernelChangeWatcher;
    return *watcher;
}

DWORD KernelChangeWatcher::Add(const std::shared_ptr<KernelChangeNotification>& notification, const std::string& path)
{
    std::lock_guard lock(m_mutex);
    DWORD error = ERROR_SUCCESS;
    // m_running stays true until Run has seen m_watches empty under this lock, so an Add that
    // comes between a wake and that check keeps the present thread and descriptors in use.
    if (!m_running && !StartLocked(error))
        return error;
    // IN_MASK_ADD: the folder's other notifications keep the events they asked for.
    const std::uint32_t mask =
        notification->m_masks.All() | IN_ONLYDIR | IN_EXCL_UNLINK | IN_DELETE_SELF | IN_MOVE_SELF | IN_MASK_ADD;
    // A folder that is already watched yields the same descriptor, so its notifications share one
    // m_watches entry; Matches later sorts out events that only another member asked for.
    const int watch = ::inotify_add_watch(m_inotifyFd, path.c_str(), mask);
    if (watch < 0) {
        // Taken before WakeLocked, whose write may change errno.
        error = WatchErrorFromErrno(errno);
        if (m_watches.empty())
            WakeLocked();
        return error;
    }
    notification->m_watch = watch;
    m_watches[watch].push_back(Member{notification.get(), notification});
    return ERROR_SUCCESS;
}

void KernelChangeWatcher::Remove(KernelChangeNotification* notification)
{
    std::lock_guard lock(m_mutex);
    auto it = m_watches.find(notification->m_watch);
    if (it == m_watches.end())
        return;
    std::vector<Member>& members = it->second;
    // Compared by raw pointer, since the weak_ptr has already expired when the destructor calls
    // this. Nothing is erased if Dispatch dropped the watch and a later inotify instance gave the
    // same number to another folder.
    const auto erased = std::erase_if(members, [notification](const Member& m) { return m.raw == notification; });
    if (erased == 0 || !members.empty())
        return;
    ::inotify_rm_watch(m_inotifyFd, it->first);
    m_watches.erase(it);
    if (m_watches.empty())
        WakeLocked();
}

bool KernelChangeWatcher::StartLocked(DWORD& error)
{
    const int inotifyFd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (inotifyFd < 0) {
        error = WatchErrorFromErrno(errno);
        return false;
    }
    const int wakeFd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (wakeFd < 0) {
        error = WatchErrorFromErrno(errno);
        ::close(inotifyFd);
        return false;
    }
    try {
        std::thread([this, inotifyFd, wakeFd] { Run(inotifyFd, wakeFd); }).detach();
    } catch (const std::system_error&) {
        ::close(inotifyFd);
        ::close(wakeFd);
        error = ERROR_NOT_ENOUGH_MEMORY;
        return false;
    }
    // Set only once the thread exists, so a failed start leaves both descriptors at -1. The thread
    // works on its own copies and needs m_mutex, held here, for its empty check, so it cannot end
    // before Add has filed the first watch.
    m_inotifyFd = inotifyFd;
    m_wakeFd = wakeFd;
    m_running = true;
    return true;
}

void KernelChangeWatcher::WakeLocked()
{
    // An eventfd adds up writes until a read resets it to 0, so several wakes before the thread
    // runs merge into one.
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = ::write(m_wakeFd, &one, sizeof one);
}

void KernelChangeWatcher::Run(int inotifyFd, int wakeFd)
{
    SetCurrentThreadName("ChangeWatcher");
    alignas(inotify_event) char buffer[kReadBufferBytes];
    for (;;) {
        pollfd fds[2] = {{inotifyFd, POLLIN, 0}, {wakeFd, POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) {
            if (errno != EINTR)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            continue;
        }
        if (fds[0].revents & POLLIN) {
            for (;;) {
                // The descriptor is non-blocking: once the queue is empty, read fails with EAGAIN
                // and the inner loop ends.
                const ssize_t size = ::read(inotifyFd, buffer, sizeof buffer);
                if (size > 0)
                    Dispatch(buffer, static_cast<std::size_t>(size), inotifyFd);
                else if (size < 0 && errno == EINTR)
                    continue;
                else
                    break;
            }
        }
        if (fds[1].revents & POLLIN) {
            std::uint64_t count = 0;
            [[maybe_unused]] const ssize_t drained = ::read(wakeFd, &count, sizeof count);
        }
        // Checked on every pass, not just after a wake, because Dispatch may have erased the last
        // watch itself. Closing the descriptors and clearing m_running under one lock keeps Add
        // from using a closed descriptor.
        std::lock_guard lock(m_mutex);
        if (m_watches.empty()) {
            ::close(inotifyFd);
            ::close(wakeFd);
            m_inotifyFd = -1;
            m_wakeFd = -1;
            m_running = false;
            return;
        }
    }
}

void KernelChangeWatcher::Dispatch(const char* events, std::size_t size, int inotifyFd)
{
    NotificationList signalled;
    NotificationList invalidated;
    {
        std::lock_guard lock(m_mutex);
        std::size_t offset = 0;
        while (size - offset >= sizeof(inotify_event)) {
            const auto* event = reinterpret_cast<const inotify_event*>(events + offset);
            // len counts the name with its padding: after a 16-byte header and a len of 16, the
            // next event starts 32 bytes on.
            offset += sizeof(inotify_event) + event->len;
            // Tested before the lookup, as an overflow event carries wd -1, which is never a key.
            if (event->mask & IN_Q_OVERFLOW) {
                // Events were lost: every folder may have changed.
                for (const auto& [watch, members] : m_watches)
                    for (const Member& member : members)
                        Keep(signalled, member.notification);
                continue;
            }
            auto it = m_watches.find(event->wd);
            if (it == m_watches.end())
                continue;
            if (event->mask & kEndOfWatch) {
                for (const Member& member : it->second)
                    Keep(invalidated, member.notification);
                // A folder moved away keeps its watch unless it is removed.
                if (!(event->mask & IN_IGNORED))
                    ::inotify_rm_watch(inotifyFd, event->wd);
                // The IN_IGNORED that follows a removed watch then finds no entry, so the members
                // are not invalidated again.
                m_watches.erase(it);
                continue;
            }
            // Events without a name concern the folder itself, not its entries.
            if (event->len == 0)
                continue;
            for (const Member& member : it->second) {
                std::shared_ptr<KernelChangeNotification> alive = member.notification.lock();
                if (alive && alive->Matches(event->mask))
                    signalled.push_back(std::move(alive));
            }
        }
    }
    Deduplicate(signalled);
    {
        std::lock_guard lock(KernelLock());
        for (const auto& notification : signalled)
            notification->Signal();
        for (const auto& notification : invalidated)
            notification->Invalidate();
    }
    // The last references may go here, outside both locks.
}

} // namespace kez::win
