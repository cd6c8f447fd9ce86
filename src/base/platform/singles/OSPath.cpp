/*
 * Builds the folder texts from the base folders of KnownFolders; the per-user data and config
 * folders also get the application's folder name below the base. The two names behind it are the
 * only state: SetAppName writes them and GetAppFolderName reads them under one lock, so a change
 * shows in the next call.
 */
#include "base/platform/singles/OSPath.h"

#include "base/platform/singles/ApplicationName.h"
#include "base/platform/singles/KnownFolders.h"
#include "base/platform/singles/PathText.h"

namespace KezSingles {

namespace {

// A display name as a Linux folder name: lower case, blanks as '-', nothing that
// could leave the folder ('/', '\', control characters, "." and "..").
std::wstring FolderName(const std::wstring& name)
{
    std::wstring folder;
    for (wchar_t c : name) {
        if (c >= L'A' && c <= L'Z')
            folder += static_cast<wchar_t>(c - L'A' + L'a');
        else if (c == L' ' || c == L'/' || c == L'\\' || c < 0x20 || c == 0x7F)
            folder += L'-';
        else
            folder += c;
    }
    // Blanks and separators are '-' by now, so these two whole names are what could still lead out
    // of the base folder.
    if (folder == L"." || folder == L"..")
        folder = L"_";
    return folder;
}

std::wstring WithSlash(const std::filesystem::path& folder)
{
    if (folder.empty())
        return {};
    std::wstring text = PathToWide(folder);
    if (text.empty() || text.back() != L'/')
        text += L'/';
    return text;
}

} // namespace

OSPath::OSPath() : m_appName(GetApplicationName(false)) {}

void OSPath::SetAppName(const std::wstring& name, const std::wstring& secondName)
{
    std::lock_guard guard(m_lock);
    m_appName = name;
    m_secondName = secondName;
}

std::wstring OSPath::GetAppFolderName() const
{
    std::lock_guard guard(m_lock);
    std::wstring folder = FolderName(m_appName);
    // The '/' joins two cleaned names. It is left out when the first is empty, since a text
    // starting with '/' would replace the base folder when appended to it.
    if (!m_secondName.empty())
        folder += (folder.empty() ? L"" : L"/") + FolderName(m_secondName);
    return folder;
}

std::wstring OSPath::Get_TempPath() const
{
    return PathToWide(GetPrivateTempFolder());
}

std::wstring OSPath::Get_LOCALAPPDATA() const
{
    const std::filesystem::path base = GetXdgDataHome();
    return base.empty() ? std::wstring() : WithSlash(base / WideToPath(GetAppFolderName()));
}

std::wstring OSPath::Get_APPDATA() const
{
    const std::filesystem::path base = GetXdgConfigHome();
    return base.empty() ? std::wstring() : WithSlash(base / WideToPath(GetAppFolderName()));
}

std::wstring OSPath::Get_ProgramData() const
{
    return WithSlash(GetLocalMachineFolder());
}

OSPath* Get_WindowsPath()
{
    static OSPath path;
    return &path;
}

} // namespace KezSingles
