#pragma once

// The console's per-user folders and the version of program files. Folder texts use '/'
// and have no trailing separator; a function that returns false leaves an empty text.

#include "base/platform/dbcommon/DBVersion.h"
#include "base/platform/win/WinTypes.h"

#include <string>

// Well-known folder ids; a folder id may carry CSIDL_FLAG_CREATE.
constexpr int CSIDL_PERSONAL = 0x0005;
constexpr int CSIDL_APPDATA = 0x001A;
constexpr int CSIDL_LOCAL_APPDATA = 0x001C;
constexpr int CSIDL_INTERNET_CACHE = 0x0020;
constexpr int CSIDL_COMMON_APPDATA = 0x0023;
constexpr int CSIDL_PROFILE = 0x0028;
constexpr int CSIDL_FLAG_CREATE = 0x8000;
constexpr int CSIDL_FLAG_MASK = 0xFF00;

// The data folder's name below the per-user data folder ($XDG_DATA_HOME): the
// application's display name in the Linux manner, "kez-qz-manager".
std::wstring GetLocalDataSubfolder();

// $XDG_DATA_HOME/kez-qz-manager, created (mode 0700, with $XDG_DATA_HOME when missing)
// on demand.
bool GetLocalDataFolder(std::wstring& folder);

// "LogFiles" in the data folder, created (mode 0700) on demand.
bool GetLogFilesFolder(std::wstring& folder);

// The folder of a well-known id: CSIDL_LOCAL_APPDATA $XDG_DATA_HOME, CSIDL_APPDATA
// $XDG_CONFIG_HOME, CSIDL_INTERNET_CACHE $XDG_CACHE_HOME, CSIDL_COMMON_APPDATA the
// machine's folder, CSIDL_PERSONAL and CSIDL_PROFILE the home folder. With create a
// missing folder is made (mode 0700); without it a missing folder gives false, as does
// an unknown id.
bool GetSpecialFolderPath(std::wstring& folder, int folderId, bool create);

// The "FileVersion" of a program or library file (CVFileVersion: its ELF note, else its
// ".version" side file): one to four numbers of 0 to 65535, major first, separated by '.'
// or ','; missing numbers are 0. False, with every part 0 or the empty version, when the
// file has no readable version.
bool GetFileVersion(const std::wstring& path, WORD& major, WORD& minor, WORD& build, WORD& revision);
// The same as a DBVERSION: (major % 256, minor % 256, build, revision), no debug flag.
bool GetFileVersion(const std::wstring& path, DBVERSION& version);
