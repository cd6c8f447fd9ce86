#pragma once

#include "base/platform/win/WinTypes.h"

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

// Profile files ("name.INI"): "[section]" lines and "key=value" lines below them. Section
// and key names match case-blind; a value read through GetPrivateProfileStringW is trimmed
// and loses one pair of enclosing quotes, while a section's lines are given as they stand.
// A bare file name lies in the console's per-user settings folder.
//
// Files are read strictly: more than kMaxProfileFileBytes, a NUL, text that is not UTF-8
// (or UTF-16LE after the byte-order mark FF FE), an odd UTF-16 length or a section line
// without its closing bracket makes the whole file malformed: reads then answer their
// defaults with ERROR_INVALID_DATA and writes change nothing. Writes keep the file's
// encoding (a file holding only FF FE stays UTF-16LE) and replace it whole.
namespace kez::win {

inline constexpr std::size_t kMaxProfileFileBytes = 16u << 20;

struct ProfileSection
{
    std::wstring name;
    std::vector<std::wstring> lines; // every line below the header but blank ones
};

struct ProfileFile
{
    bool utf16 = false;
    std::vector<ProfileSection> sections;
};

// Parses the bytes of a profile file; false with a reason when they are malformed.
bool ParseProfile(std::string_view bytes, ProfileFile& file, std::string* reason = nullptr);
std::string SerializeProfile(const ProfileFile& file);
// Where a profile file name lies: a name holding '/' as it stands, a bare one in the
// per-user settings folder ($XDG_CONFIG_HOME/kez-qz-manager). Empty without a home.
std::filesystem::path ResolveProfilePath(const std::wstring& fileName);

} // namespace kez::win

// The value of key in section, copied into the buffer (nSize - 1 characters at most and a
// NUL; the answer is the copied count). A null section lists the section names, a null key
// the key names of the section, each closed by a NUL and the list by another; a list cut
// short answers nSize - 2.
DWORD GetPrivateProfileStringW(LPCWSTR lpAppName, LPCWSTR lpKeyName, LPCWSTR lpDefault, LPWSTR lpReturnedString,
                               DWORD nSize, LPCWSTR lpFileName);
// The value read as a decimal number (leading digits, saturated); nDefault when absent.
UINT GetPrivateProfileIntW(LPCWSTR lpAppName, LPCWSTR lpKeyName, INT nDefault, LPCWSTR lpFileName);
// The section's lines, each closed by a NUL and the list by another.
DWORD GetPrivateProfileSectionW(LPCWSTR lpAppName, LPWSTR lpReturnedString, DWORD nSize, LPCWSTR lpFileName);
DWORD GetPrivateProfileSectionNamesW(LPWSTR lpszReturnBuffer, DWORD nSize, LPCWSTR lpFileName);
// Sets key in section (creating both as needed); a null value removes the key, a null key
// the section. The file is created with mode 0600 when missing.
BOOL WritePrivateProfileStringW(LPCWSTR lpAppName, LPCWSTR lpKeyName, LPCWSTR lpString, LPCWSTR lpFileName);
