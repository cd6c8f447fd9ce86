#pragma once

// Directory change notifications: a waitable handle per watched folder that becomes
// signalled when something in the folder changes, and stays so until it is re-armed.

#include "base/platform/win/Kernel.h"
#include "base/platform/win/WinTypes.h"

constexpr DWORD FILE_NOTIFY_CHANGE_FILE_NAME = 0x1;
constexpr DWORD FILE_NOTIFY_CHANGE_DIR_NAME = 0x2;
constexpr DWORD FILE_NOTIFY_CHANGE_ATTRIBUTES = 0x4;
constexpr DWORD FILE_NOTIFY_CHANGE_SIZE = 0x8;
constexpr DWORD FILE_NOTIFY_CHANGE_LAST_WRITE = 0x10;
constexpr DWORD FILE_NOTIFY_CHANGE_LAST_ACCESS = 0x20;
constexpr DWORD FILE_NOTIFY_CHANGE_CREATION = 0x40;
constexpr DWORD FILE_NOTIFY_CHANGE_SECURITY = 0x100;

// Watches the entries of one folder (its subfolders' contents are not watched): names of
// files (created, deleted, renamed), names of subfolders, attributes and permissions,
// writes (size and last write), reads (last access), creation. Changes of the folder's
// own entry in its parent are not reported. Every call gives a handle of its own, also
// for a folder that is watched already; each is re-armed and closed on its own.
// Failure: INVALID_HANDLE_VALUE with last error ERROR_INVALID_PARAMETER (null path, a
// filter of none or unknown bits), ERROR_NOT_SUPPORTED (watching a subtree),
// ERROR_FILE_NOT_FOUND, ERROR_DIRECTORY (not a folder), ERROR_ACCESS_DENIED or
// ERROR_NOT_ENOUGH_QUOTA (the system's limit of watches is reached). A '\' in the path
// is taken as '/'.
HANDLE FindFirstChangeNotificationW(LPCWSTR path, BOOL watchSubtree, DWORD filter);

// Makes the handle non-signalled again; a change that came after the handle was
// signalled and before this call signals it again at once. Fails with
// ERROR_PATH_NOT_FOUND once the folder was deleted, moved away or unmounted (the handle
// was signalled when that happened), and with ERROR_INVALID_HANDLE for a handle that is
// no change notification.
BOOL FindNextChangeNotification(HANDLE changeHandle);

// Closes a change-notification handle (CloseHandle does the same); ERROR_INVALID_HANDLE
// for other handles. The folder's watch ends with the last handle and wait on it.
BOOL FindCloseChangeNotification(HANDLE changeHandle);
