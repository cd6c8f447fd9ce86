#include "gui/archiveswindow/FolderOpener.h"

#include "base/platform/win/ShellExecute.h"
#include "gui/platform/ui/WindowDefs.h"

namespace kez::archiveswindow {

bool OpenFolderInFileManager(const std::wstring& folder, std::wstring& failure)
{
    failure.clear();
    // The shell's "open" of a folder starts the opener on it, never through a shell.
    const HINSTANCE result = ShellExecuteW(nullptr, L"open", folder.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
    if (reinterpret_cast<INT_PTR>(result) > 32)
        return true;
    failure = L"The folder '" + folder + L"' could not be shown in the file manager:\n" + kFolderOpener +
              L" could not be started.";
    return false;
}

} // namespace kez::archiveswindow
