#pragma once

// The shell's copy and move of files, without its dialogs: each source file goes to its own
// destination path (FOF_MULTIDESTFILES is required). Paths are full '/' paths, each closed
// by a NUL and each list by one more.
//
// Only regular files are copied or moved; a source that is a symbolic link or a folder is
// refused (ERROR_ACCESS_DENIED) rather than followed. A destination that exists is
// replaced only with FOF_NOCONFIRMATION (there is nobody to ask), and then as a whole: the
// new content is written beside it and renamed over it, so a destination that is a link is
// replaced, never written through. Otherwise FOF_RENAMEONCOLLISION picks a free name
// ("name (2).ext", "name (3).ext", ...), reported through the name mappings with
// FOF_WANTMAPPINGHANDLE, and without either flag the pair is refused with
// ERROR_ALREADY_EXISTS. A move within one file system is one rename. The pairs run in
// order and the first failure ends the operation; the pairs before it stay done.
//
// A delete (FO_DELETE, pTo unused) removes each listed regular file or symbolic link (never
// what a link points at; a folder is refused with ERROR_ACCESS_DENIED). With FOF_ALLOWUNDO
// the entry goes to the user's trash (files/ and info/ below $XDG_DATA_HOME/Trash, else
// ~/.local/share/Trash) under a free name beside its record of the original path and the
// time; an entry on another file system than the trash is not deleted then
// (ERROR_NOT_SAME_DEVICE): there is nobody to ask whether it may go for good.
//
// Results: 0, or ERROR_INVALID_PARAMETER (no operation record, lists that do not pair up,
// another operation than copy, move or delete), ERROR_FILE_NOT_FOUND (no source),
// ERROR_PATH_NOT_FOUND (no destination folder), ERROR_ACCESS_DENIED, ERROR_ALREADY_EXISTS,
// or ERROR_WRITE_FAULT / ERROR_DISK_FULL when writing the copy fails.

#include "base/platform/win/WinTypes.h"

constexpr UINT FO_MOVE = 0x1;
constexpr UINT FO_COPY = 0x2;
constexpr UINT FO_DELETE = 0x3;

using FILEOP_FLAGS = WORD;
constexpr FILEOP_FLAGS FOF_MULTIDESTFILES = 0x0001;
constexpr FILEOP_FLAGS FOF_SILENT = 0x0004;
constexpr FILEOP_FLAGS FOF_RENAMEONCOLLISION = 0x0008;
constexpr FILEOP_FLAGS FOF_NOCONFIRMATION = 0x0010;
constexpr FILEOP_FLAGS FOF_WANTMAPPINGHANDLE = 0x0020;
constexpr FILEOP_FLAGS FOF_ALLOWUNDO = 0x0040;
constexpr FILEOP_FLAGS FOF_NOCONFIRMMKDIR = 0x0200;
constexpr FILEOP_FLAGS FOF_NOERRORUI = 0x0400;
constexpr FILEOP_FLAGS FOF_WANTNUKEWARNING = 0x4000;

// hwnd and the progress title mean nothing here: there are no dialogs. FOF_ALLOWUNDO
// matters only to a delete.
struct SHFILEOPSTRUCTW
{
    HWND hwnd;
    UINT wFunc;
    LPCWSTR pFrom;
    LPCWSTR pTo;
    FILEOP_FLAGS fFlags;
    BOOL fAnyOperationsAborted;
    LPVOID hNameMappings;
    LPCWSTR lpszProgressTitle;
};

// A destination that was given another name: the requested path and the one written.
struct SHNAMEMAPPINGW
{
    LPWSTR pszOldPath;
    LPWSTR pszNewPath;
    int cchOldPath;
    int cchNewPath;
};

// What hNameMappings points at; set only when some destination was renamed.
struct SHNAMEMAPPINGHANDLEW
{
    UINT uNumberOfMappings;
    SHNAMEMAPPINGW* lpSHNameMapping;
};

int SHFileOperationW(SHFILEOPSTRUCTW* operation);
void SHFreeNameMappings(LPVOID nameMappings);
