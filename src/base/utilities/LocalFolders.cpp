/*
 * Finds the per-user folders of the application, creating them where asked, and reads the version
 * entry of a file. GetLogFilesFolder builds on GetLocalDataFolder, which puts the
 * GetLocalDataSubfolder name under the XDG data home. The folder functions clear their output
 * first and fill it only once the folder is seen to exist, so false goes with an empty text.
 * Version texts pass through ParseFileVersion before either GetFileVersion overload hands out
 * numbers.
 */
#include "base/utilities/LocalFolders.h"

#include "base/platform/kezdbi/VFileVersion.h"
#include "base/platform/singles/ApplicationName.h"
#include "base/platform/singles/KnownFolders.h"
#include "base/platform/singles/PathText.h"
#include "base/utilities/TextConversion.h"

#include <cerrno>
#include <filesystem>
#include <string>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

bool IsFolder(const fs::path& path)
{
    struct stat info = {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Creates each missing level; the user's own folders are kept private, as the XDG rules
// ask for the folders they create.
bool EnsureFolder(const fs::path& folder)
{
    fs::path current;
    for (const fs::path& part : folder) {
        current /= part;
        // mkdir reports EEXIST for a plain file too, so the closing IsFolder check decides. Mode
        // 0700 applies to newly made levels; existing ones keep theirs.
        if (::mkdir(current.c_str(), 0700) != 0 && errno != EEXIST)
            return false;
    }
    return IsFolder(folder);
}

bool Output(const fs::path& path, std::wstring& folder)
{
    folder = KezSingles::PathToWide(path);
    return true;
}

// "1.2.3.4" or "1, 2, 3, 4": one to four numbers of 16 bits; parts not given stay 0.
bool ParseFileVersion(const std::string& text, WORD (&parts)[4])
{
    std::size_t count = 0;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find_first_of(".,", start);
        const std::string field = text.substr(start, end == std::string::npos ? end : end - start);
        const std::size_t first = field.find_first_not_of(" \t");
        const std::size_t last = field.find_last_not_of(" \t");
        // An empty field, as in "1..2" or after a closing dot, and a fifth number are refused.
        if (first == std::string::npos || count == 4)
            return false;
        const std::string digits = field.substr(first, last - first + 1);
        // Five digits at most keep stoul within range, so it cannot throw; 70000 passes here and
        // fails the 16-bit test below.
        if (digits.size() > 5 || digits.find_first_not_of("0123456789") != std::string::npos)
            return false;
        const unsigned long value = std::stoul(digits);
        if (value > 0xFFFF)
            return false;
        parts[count++] = static_cast<WORD>(value);
        if (end == std::string::npos)
            return true;
        start = end + 1;
    }
}

} // namespace

std::wstring GetLocalDataSubfolder()
{
    std::wstring name;
    // Only A to Z are lowered, whatever the locale: "My App" becomes "my-app".
    for (wchar_t c : GetApplicationName(false)) {
        if (c == L' ')
            name.push_back(L'-');
        else if (c >= L'A' && c <= L'Z')
            name.push_back(static_cast<wchar_t>(c - L'A' + L'a'));
        else
            name.push_back(c);
    }
    return name;
}

bool GetLocalDataFolder(std::wstring& folder)
{
    folder.clear();
    const fs::path base = KezSingles::GetXdgDataHome();
    if (base.empty() || !EnsureFolder(base))
        return false;
    const fs::path wanted = base / KezSingles::WideToPath(GetLocalDataSubfolder());
    if (!EnsureFolder(wanted))
        return false;
    return Output(wanted, folder);
}

bool GetLogFilesFolder(std::wstring& folder)
{
    std::wstring data;
    folder.clear();
    if (!GetLocalDataFolder(data))
        return false;
    // One level is enough, as GetLocalDataFolder has just ensured the parent.
    const fs::path logs = KezSingles::WideToPath(data) / "LogFiles";
    if (::mkdir(logs.c_str(), 0700) != 0 && errno != EEXIST)
        return false;
    if (!IsFolder(logs))
        return false;
    return Output(logs, folder);
}

bool GetSpecialFolderPath(std::wstring& folder, int folderId, bool create)
{
    folder.clear();
    // The create flag inside folderId counts like the parameter, and the switch strips the flag
    // bits before choosing a folder.
    create = create || (folderId & CSIDL_FLAG_CREATE) != 0;
    fs::path path;
    switch (folderId & ~CSIDL_FLAG_MASK) {
    case CSIDL_LOCAL_APPDATA:
        path = KezSingles::GetXdgDataHome();
        break;
    case CSIDL_APPDATA:
        path = KezSingles::GetXdgConfigHome();
        break;
    case CSIDL_INTERNET_CACHE:
        path = KezSingles::GetXdgCacheHome();
        break;
    case CSIDL_COMMON_APPDATA:
        path = KezSingles::GetLocalMachineFolder();
        break;
    case CSIDL_PERSONAL:
    case CSIDL_PROFILE:
        path = KezSingles::GetHomeFolder();
        break;
    default:
        return false;
    }
    if (path.empty() || !(create ? EnsureFolder(path) : IsFolder(path)))
        return false;
    return Output(path, folder);
}

bool GetFileVersion(const std::wstring& path, WORD& major, WORD& minor, WORD& build, WORD& revision)
{
    major = minor = build = revision = 0;
    std::string text;
    // Parsing into a local array means that a text failing midway, such as "1.2.x", leaves the
    // four outputs at 0.
    WORD parts[4] = {};
    if (!CVFileVersion::ReadEntry(kez::utils::WideToUtf8(path), "FileVersion", text) || !ParseFileVersion(text, parts))
        return false;
    major = parts[0];
    minor = parts[1];
    build = parts[2];
    revision = parts[3];
    return true;
}

bool GetFileVersion(const std::wstring& path, DBVERSION& version)
{
    WORD major = 0, minor = 0, build = 0, revision = 0;
    if (!GetFileVersion(path, major, minor, build, revision)) {
        version = DBVERSION();
        return false;
    }
    // Major and minor are reduced to 8 bits while build and revision keep 16: 2022.3.5.1 becomes
    // 230, 3, 5, 1.
    version = DBVERSION(major % 256, minor % 256, build, revision, false);
    return true;
}
