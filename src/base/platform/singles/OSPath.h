#pragma once

#include <mutex>
#include <string>

namespace KezSingles {

// The well-known folders of this user and machine, as the console asks for them.
// Folder texts use '/'. The application folders are named after the application
// name given to SetAppName in the Linux manner ("Kez QZ Manager" -> "kez-qz-manager").
class OSPath
{
public:
    OSPath();
    OSPath(const OSPath&) = delete;
    OSPath& operator=(const OSPath&) = delete;

    // Names the application (and an optional second level below it) whose folders
    // Get_LOCALAPPDATA and Get_APPDATA return; "Kez QZ Manager" until set.
    void SetAppName(const std::wstring& name, const std::wstring& secondName);

    // The private per-user temp folder (mode 0700, ours), created on demand, without
    // trailing '/'; empty when no safe folder can be had.
    std::wstring Get_TempPath() const;

    // $XDG_DATA_HOME (default ~/.local/share) and the application's folder in it,
    // ending with '/'. Not created.
    std::wstring Get_LOCALAPPDATA() const;

    // $XDG_CONFIG_HOME (default ~/.config) and the application's folder in it,
    // ending with '/'. Not created.
    std::wstring Get_APPDATA() const;

    // The machine's folder ($KEZ_LOCAL_MACHINE_DIR or /var/lib/kez-qz-manager), ending
    // with '/'; the folders of the machine's other programs are made inside it.
    std::wstring Get_ProgramData() const;

    // The application folder's name for the current application name.
    std::wstring GetAppFolderName() const;

private:
    mutable std::mutex m_lock;
    std::wstring m_appName;
    std::wstring m_secondName;
};

// The process-wide path object; never null.
OSPath* Get_WindowsPath();

} // namespace KezSingles
