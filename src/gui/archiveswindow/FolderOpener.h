#pragma once

#include <string>

namespace kez::archiveswindow {

// The program that shows a folder in the desktop's file manager.
inline constexpr const wchar_t* kFolderOpener = L"xdg-open";

// Shows the folder in the desktop's file manager, the program started apart from this
// process. False when it could not be started; failure then says which program was tried.
bool OpenFolderInFileManager(const std::wstring& folder, std::wstring& failure);

} // namespace kez::archiveswindow
