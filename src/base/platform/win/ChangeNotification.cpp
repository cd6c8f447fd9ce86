/*
 * Turns a folder path and a filter into a waitable handle, and re-arms or closes it.
 * FindFirstChangeNotificationW checks its arguments, registers a notification with the watcher,
 * then wraps that same object in a handle. The other two calls look the object up by handle and
 * kind, so a handle of another kind is refused before anything changes. Failures are reported
 * through the last error.
 */
#include "base/platform/win/ChangeNotification.h"
#include "base/platform/win/Text.h"

#include "base/platform/win/KernelChangeNotification.h"
#include "base/platform/win/KernelChangeWatcher.h"

#include <memory>
#include <string>

namespace {

constexpr DWORD kKnownFilterBits = FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_DIR_NAME |
                                   FILE_NOTIFY_CHANGE_ATTRIBUTES | FILE_NOTIFY_CHANGE_SIZE |
                                   FILE_NOTIFY_CHANGE_LAST_WRITE | FILE_NOTIFY_CHANGE_LAST_ACCESS |
                                   FILE_NOTIFY_CHANGE_CREATION | FILE_NOTIFY_CHANGE_SECURITY;

// File-system paths are UTF-8; '\' separates as '/' does.
std::string PathToUtf8(const wchar_t* path)
{
    std::string out;
    for (const wchar_t* p = path; *p != L'\0'; ++p) {
        char32_t c = static_cast<char32_t>(*p);
        if (c == U'\\')
            c = U'/';
        kez::win::AppendUtf8(out, c);
    }
    return out;
}

} // namespace

using kez::win::KernelChangeNotification;
using kez::win::ObjectKind;

HANDLE FindFirstChangeNotificationW(LPCWSTR path, BOOL watchSubtree, DWORD filter)
{
    // One unknown bit refuses the whole filter: the known bits add up to 0x17F, so 0x180 fails
    // because of 0x80 although 0x100 is known.
    if (path == nullptr || filter == 0 || (filter & ~kKnownFilterBits) != 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    // The system watches single folders; no caller asks for a subtree.
    if (watchSubtree) {
        SetLastError(ERROR_NOT_SUPPORTED);
        return INVALID_HANDLE_VALUE;
    }
    auto notification = std::make_shared<KernelChangeNotification>(KernelChangeNotification::MasksForFilter(filter));
    const DWORD error = kez::win::KernelChangeWatcher::Instance().Add(notification, PathToUtf8(path));
    if (error != ERROR_SUCCESS) {
        // The reference goes before the last error is set, so nothing its release does can replace
        // the reported code.
        notification.reset();
        SetLastError(error);
        return INVALID_HANDLE_VALUE;
    }
    HANDLE handle = kez::win::CreateKernelObject(nullptr, ObjectKind::ChangeNotification, [&] { return notification; });
    if (handle == nullptr) {
        notification.reset();
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return INVALID_HANDLE_VALUE;
    }
    return handle;
}

BOOL FindNextChangeNotification(HANDLE changeHandle)
{
    auto notification =
        kez::win::ReferenceObjectOf<KernelChangeNotification>(changeHandle, ObjectKind::ChangeNotification);
    if (notification == nullptr)
        return FALSE;
    std::lock_guard lock(kez::win::KernelLock());
    if (!notification->Rearm()) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return FALSE;
    }
    return TRUE;
}

BOOL FindCloseChangeNotification(HANDLE changeHandle)
{
    // CloseHandle takes a handle of any kind, so the kind is checked first; the reference taken
    // for the check is gone again before the close.
    if (kez::win::ReferenceObjectOf<KernelChangeNotification>(changeHandle, ObjectKind::ChangeNotification) == nullptr)
        return FALSE;
    return CloseHandle(changeHandle);
}
