#pragma once

#include "base/platform/win/KernelChangeNotification.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace kez::win {

// One inotify descriptor for every change notification of the process, read by one
// thread. The system gives one watch per folder and descriptor, so the notifications of
// one folder share its watch, which is removed with the last of them. The thread and its
// descriptors exist only while some folder is watched.
//
// Lock order: the watcher's lock before KernelLock, never the other way; notifications are
// signalled and released outside the watcher's lock.
class KernelChangeWatcher
{
public:
    static KernelChangeWatcher& Instance();

    // Starts watching path (UTF-8) for notification; 0, or the platform error code.
    DWORD Add(const std::shared_ptr<KernelChangeNotification>& notification, const std::string& path);
    // Called by a notification's destructor.
    void Remove(KernelChangeNotification* notification);

private:
    struct Member
    {
        KernelChangeNotification* raw;
        std::weak_ptr<KernelChangeNotification> notification;
    };

    KernelChangeWatcher() = default;
    bool StartLocked(DWORD& error);
    void Run(int inotifyFd, int wakeFd);
    // Signals and invalidates the notifications that one read's events concern.
    void Dispatch(const char* events, std::size_t size, int inotifyFd);
    void WakeLocked();

    std::mutex m_mutex;
    std::unordered_map<int, std::vector<Member>> m_watches;
    int m_inotifyFd = -1;
    int m_wakeFd = -1;
    bool m_running = false;
};

} // namespace kez::win
