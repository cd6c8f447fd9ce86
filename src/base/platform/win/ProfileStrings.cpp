#include "base/platform/win/ProfileStrings.h"

#include "base/platform/win/Kernel.h"
#include "base/platform/win/Registry.h"
#include "base/platform/win/SafeFile.h"
#include "base/platform/win/Text.h"

#include <sys/stat.h>

#include <algorithm>
#include <climits>
#include <cwctype>
#include <fstream>
#include <mutex>
#include <optional>

namespace kez::win {

namespace {

std::mutex g_profileMutex;

constexpr std::string_view kUtf16Mark = "\xFF\xFE";
constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";

bool Fail(std::string* reason, const char* text)
{
    if (reason)
        *reason = text;
    return false;
}

std::wstring Trim(std::wstring_view text)
{
    const auto blank = [](wchar_t c) { return c == L' ' || c == L'\t'; };
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && blank(text[begin]))
        ++begin;
    while (end > begin && blank(text[end - 1]))
        --end;
    return std::wstring(text.substr(begin, end - begin));
}

bool SameName(std::wstring_view a, std::wstring_view b)
{
    return CaseFold(a) == CaseFold(b);
}

// The key of a line (the trimmed text before its first '='), or nothing.
std::optional<std::wstring> KeyOf(const std::wstring& line)
{
    const std::size_t eq = line.find(L'=');
    if (eq == std::wstring::npos)
        return std::nullopt;
    return Trim(std::wstring_view(line).substr(0, eq));
}

bool DecodeText(std::string_view bytes, bool& utf16, std::wstring& text, std::string* reason)
{
    if (bytes.substr(0, 2) == kUtf16Mark) {
        utf16 = true;
        bytes.remove_prefix(2);
        if (bytes.size() % 2 != 0)
            return Fail(reason, "odd length of UTF-16 text");
        std::u16string units(bytes.size() / 2, u'\0');
        for (std::size_t i = 0; i < units.size(); ++i)
            units[i] = static_cast<char16_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                             (static_cast<unsigned char>(bytes[2 * i + 1]) << 8));
        text.clear();
        for (std::size_t i = 0; i < units.size(); ++i) {
            char32_t c = units[i];
            if (c >= 0xD800 && c <= 0xDBFF) {
                if (i + 1 == units.size() || units[i + 1] < 0xDC00 || units[i + 1] > 0xDFFF)
                    return Fail(reason, "broken UTF-16 surrogate pair");
                c = 0x10000 + ((c - 0xD800) << 10) + (units[++i] - 0xDC00);
            } else if (c >= 0xDC00 && c <= 0xDFFF) {
                return Fail(reason, "broken UTF-16 surrogate pair");
            }
            text += static_cast<wchar_t>(c);
        }
        return true;
    }
    utf16 = false;
    if (bytes.substr(0, 3) == kUtf8Mark)
        bytes.remove_prefix(3);
    if (!IsWellFormedUtf8(bytes))
        return Fail(reason, "text is not UTF-8");
    text = Utf8ToWide(bytes);
    return true;
}

std::string EncodeText(const std::wstring& text, bool utf16)
{
    if (!utf16)
        return WideToUtf8(text);
    std::string out(kUtf16Mark);
    const auto unit = [&out](char16_t u) {
        out += static_cast<char>(u & 0xFF);
        out += static_cast<char>(u >> 8);
    };
    for (wchar_t wc : text) {
        const auto c = static_cast<char32_t>(wc);
        if (c >= 0x10000) {
            unit(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
            unit(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
        } else {
            unit(static_cast<char16_t>(c));
        }
    }
    return out;
}

enum class ReadResult
{
    ok,
    missing,
    malformed,
};

ReadResult ReadProfile(const std::filesystem::path& path, ProfileFile& file)
{
    file = ProfileFile{};
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    if (ec)
        return ReadResult::missing;
    if (size > kMaxProfileFileBytes)
        return ReadResult::malformed;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return ReadResult::missing;
    std::string bytes(static_cast<std::size_t>(size), '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    return ParseProfile(bytes, file) ? ReadResult::ok : ReadResult::malformed;
}

// Reads the named file under the lock; false (with the last error set) when it is missing
// or malformed, then `file` is empty.
bool Load(LPCWSTR lpFileName, ProfileFile& file, std::filesystem::path* where = nullptr)
{
    file = ProfileFile{};
    if (lpFileName == nullptr || *lpFileName == L'\0') {
        ::SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    const std::filesystem::path path = ResolveProfilePath(lpFileName);
    if (where)
        *where = path;
    if (path.empty()) {
        ::SetLastError(ERROR_PATH_NOT_FOUND);
        return false;
    }
    switch (ReadProfile(path, file)) {
    case ReadResult::ok:
        ::SetLastError(ERROR_SUCCESS);
        return true;
    case ReadResult::missing:
        ::SetLastError(ERROR_FILE_NOT_FOUND);
        return false;
    case ReadResult::malformed:
        ::SetLastError(ERROR_INVALID_DATA);
        return false;
    }
    return false;
}

const ProfileSection* FindSection(const ProfileFile& file, std::wstring_view name)
{
    const std::wstring trimmed = Trim(name);
    for (const ProfileSection& section : file.sections)
        if (SameName(section.name, trimmed))
            return &section;
    return nullptr;
}

// Copies text into a buffer of nSize characters: at most nSize - 1 and a NUL.
DWORD CopyString(const std::wstring& text, LPWSTR buffer, DWORD nSize)
{
    if (buffer == nullptr || nSize == 0)
        return 0;
    const std::size_t count = std::min<std::size_t>(text.size(), nSize - 1);
    std::copy_n(text.data(), count, buffer);
    buffer[count] = L'\0';
    return static_cast<DWORD>(count);
}

// Copies NUL-closed items and a final NUL; a list that does not fit is cut and answers
// nSize - 2, as the platform does.
DWORD CopyList(const std::vector<std::wstring>& items, LPWSTR buffer, DWORD nSize)
{
    if (buffer == nullptr || nSize == 0)
        return 0;
    if (nSize == 1) {
        buffer[0] = L'\0';
        return 0;
    }
    std::wstring all;
    for (const std::wstring& item : items) {
        all += item;
        all += L'\0';
    }
    if (all.size() + 1 <= nSize) {
        std::copy(all.begin(), all.end(), buffer);
        buffer[all.size()] = L'\0';
        return static_cast<DWORD>(all.size());
    }
    std::copy_n(all.data(), nSize - 2, buffer);
    buffer[nSize - 2] = L'\0';
    buffer[nSize - 1] = L'\0';
    return nSize - 2;
}

std::wstring Unquote(std::wstring value)
{
    if (value.size() >= 2 &&
        ((value.front() == L'"' && value.back() == L'"') || (value.front() == L'\'' && value.back() == L'\'')))
        return value.substr(1, value.size() - 2);
    return value;
}

} // namespace

bool ParseProfile(std::string_view bytes, ProfileFile& file, std::string* reason)
{
    file = ProfileFile{};
    if (bytes.size() > kMaxProfileFileBytes)
        return Fail(reason, "file too large");
    if (bytes.find('\0') != std::string_view::npos && bytes.substr(0, 2) != kUtf16Mark)
        return Fail(reason, "NUL in the text");
    std::wstring text;
    if (!DecodeText(bytes, file.utf16, text, reason))
        return false;
    if (text.find(L'\0') != std::wstring::npos)
        return Fail(reason, "NUL in the text");

    ProfileSection* current = nullptr;
    std::size_t pos = 0;
    while (pos <= text.size()) {
        std::size_t end = text.find(L'\n', pos);
        if (end == std::wstring::npos)
            end = text.size();
        std::wstring line = text.substr(pos, end - pos);
        pos = end + 1;
        if (!line.empty() && line.back() == L'\r')
            line.pop_back();
        const std::wstring trimmed = Trim(line);
        if (trimmed.empty())
            continue;
        if (trimmed.front() == L'[') {
            const std::size_t close = trimmed.find(L']');
            if (close == std::wstring::npos)
                return Fail(reason, "section line without ']'");
            file.sections.push_back(ProfileSection{Trim(std::wstring_view(trimmed).substr(1, close - 1)), {}});
            current = &file.sections.back();
            continue;
        }
        // Lines before the first section belong to none and are dropped.
        if (current)
            current->lines.push_back(std::move(line));
    }
    return true;
}

std::string SerializeProfile(const ProfileFile& file)
{
    std::wstring text;
    for (const ProfileSection& section : file.sections) {
        text += L'[';
        text += section.name;
        text += L"]\r\n";
        for (const std::wstring& line : section.lines) {
            text += line;
            text += L"\r\n";
        }
    }
    return EncodeText(text, file.utf16);
}

std::filesystem::path ResolveProfilePath(const std::wstring& fileName)
{
    const std::filesystem::path name(fileName);
    if (fileName.find(L'/') != std::wstring::npos)
        return name;
    if (fileName == L"." || fileName == L"..")
        return {};
    // Beside the user's registry file in the per-user settings folder.
    const std::filesystem::path registry = GetDefaultRegistryFile(RegistryRoot::CurrentUser);
    return registry.empty() ? std::filesystem::path() : registry.parent_path() / name;
}

} // namespace kez::win

using kez::win::ProfileFile;
using kez::win::ProfileSection;

DWORD GetPrivateProfileStringW(LPCWSTR lpAppName, LPCWSTR lpKeyName, LPCWSTR lpDefault, LPWSTR lpReturnedString,
                               DWORD nSize, LPCWSTR lpFileName)
{
    std::lock_guard lock(kez::win::g_profileMutex);
    ProfileFile file;
    const bool loaded = kez::win::Load(lpFileName, file);
    const DWORD error = ::GetLastError();
    DWORD copied = 0;
    if (lpAppName == nullptr) {
        std::vector<std::wstring> names;
        for (const ProfileSection& section : file.sections)
            names.push_back(section.name);
        copied = kez::win::CopyList(names, lpReturnedString, nSize);
    } else if (const ProfileSection* section = kez::win::FindSection(file, lpAppName); lpKeyName == nullptr) {
        std::vector<std::wstring> keys;
        if (section)
            for (const std::wstring& line : section->lines)
                if (auto key = kez::win::KeyOf(line))
                    keys.push_back(*key);
        copied = kez::win::CopyList(keys, lpReturnedString, nSize);
    } else {
        std::optional<std::wstring> value;
        if (section)
            for (const std::wstring& line : section->lines)
                if (auto key = kez::win::KeyOf(line); key && kez::win::SameName(*key, kez::win::Trim(lpKeyName))) {
                    value = kez::win::Unquote(kez::win::Trim(std::wstring_view(line).substr(line.find(L'=') + 1)));
                    break;
                }
        copied =
            kez::win::CopyString(value ? *value : kez::win::Trim(lpDefault ? lpDefault : L""), lpReturnedString, nSize);
    }
    ::SetLastError(loaded ? ERROR_SUCCESS : error);
    return copied;
}

UINT GetPrivateProfileIntW(LPCWSTR lpAppName, LPCWSTR lpKeyName, INT nDefault, LPCWSTR lpFileName)
{
    if (lpAppName == nullptr || lpKeyName == nullptr)
        return static_cast<UINT>(nDefault);
    wchar_t buffer[64];
    const wchar_t none[] = L"\x1";
    GetPrivateProfileStringW(lpAppName, lpKeyName, none, buffer, 64, lpFileName);
    if (std::wstring_view(buffer) == none)
        return static_cast<UINT>(nDefault);
    std::size_t i = 0;
    bool negative = false;
    if (buffer[i] == L'-' || buffer[i] == L'+')
        negative = buffer[i++] == L'-';
    long long value = 0;
    for (; buffer[i] >= L'0' && buffer[i] <= L'9'; ++i)
        value = std::min<long long>(value * 10 + (buffer[i] - L'0'), static_cast<long long>(UINT_MAX));
    return static_cast<UINT>(negative ? -value : value);
}

DWORD GetPrivateProfileSectionW(LPCWSTR lpAppName, LPWSTR lpReturnedString, DWORD nSize, LPCWSTR lpFileName)
{
    std::lock_guard lock(kez::win::g_profileMutex);
    ProfileFile file;
    kez::win::Load(lpFileName, file);
    const ProfileSection* section = lpAppName ? kez::win::FindSection(file, lpAppName) : nullptr;
    return kez::win::CopyList(section ? section->lines : std::vector<std::wstring>{}, lpReturnedString, nSize);
}

DWORD GetPrivateProfileSectionNamesW(LPWSTR lpszReturnBuffer, DWORD nSize, LPCWSTR lpFileName)
{
    return GetPrivateProfileStringW(nullptr, nullptr, nullptr, lpszReturnBuffer, nSize, lpFileName);
}

BOOL WritePrivateProfileStringW(LPCWSTR lpAppName, LPCWSTR lpKeyName, LPCWSTR lpString, LPCWSTR lpFileName)
{
    if (lpAppName == nullptr) {
        ::SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::lock_guard lock(kez::win::g_profileMutex);
    ProfileFile file;
    std::filesystem::path path;
    if (!kez::win::Load(lpFileName, file, &path) && ::GetLastError() != ERROR_FILE_NOT_FOUND)
        return FALSE; // malformed files are left as they are
    auto section = std::find_if(file.sections.begin(), file.sections.end(), [&](const ProfileSection& s) {
        return kez::win::SameName(s.name, kez::win::Trim(lpAppName));
    });
    if (lpKeyName == nullptr) {
        if (section != file.sections.end())
            file.sections.erase(section);
    } else {
        const std::wstring key = kez::win::Trim(lpKeyName);
        // Nothing written may read back as another line, key or section.
        const std::wstring_view value = lpString ? lpString : L"";
        const std::wstring_view sectionName = lpAppName;
        if (key.empty() || key.front() == L'[' || key.find_first_of(L"=\r\n") != std::wstring::npos ||
            value.find_first_of(L"\r\n") != std::wstring_view::npos ||
            sectionName.find_first_of(L"]\r\n") != std::wstring_view::npos) {
            ::SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        if (section == file.sections.end()) {
            if (lpString == nullptr)
                return TRUE;
            file.sections.push_back(ProfileSection{kez::win::Trim(lpAppName), {}});
            section = std::prev(file.sections.end());
        }
        auto& lines = section->lines;
        auto line = std::find_if(lines.begin(), lines.end(), [&](const std::wstring& l) {
            const auto k = kez::win::KeyOf(l);
            return k && kez::win::SameName(*k, key);
        });
        if (lpString == nullptr) {
            if (line != lines.end())
                lines.erase(line);
        } else if (line != lines.end()) {
            *line = key + L"=" + lpString;
        } else {
            lines.push_back(key + L"=" + lpString);
        }
    }
    const std::string bytes = kez::win::SerializeProfile(file);
    if (bytes.size() > kez::win::kMaxProfileFileBytes) {
        ::SetLastError(ERROR_NOT_ENOUGH_QUOTA);
        return FALSE;
    }
    if (std::wstring_view(lpFileName).find(L'/') == std::wstring_view::npos) {
        std::error_code ec;
        if (std::filesystem::create_directories(path.parent_path(), ec))
            std::filesystem::permissions(path.parent_path(), std::filesystem::perms::owner_all, ec);
    }
    if (!kez::win::SafeFile::WriteFile(path, bytes, 0600))
        return FALSE;
    ::SetLastError(ERROR_SUCCESS);
    return TRUE;
}
