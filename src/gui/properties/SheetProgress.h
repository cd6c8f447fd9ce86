#pragma once

// The main window's icon on the properties windows, and the progress window a sheet lends
// its pages.

#include <QIcon>

#include <string>

class CWnd;
struct SProgressWindowHandle;

namespace kez::properties {

// The main window's icon; a null icon without a main window.
QIcon MainWindowIcon();
// Gives the window the main window's icon, when there is one.
void TakeMainWindowIcon(CWnd& wnd);
// Opens the sheet's progress window into progress, or restarts the one there, with the text
// as its line (fallback when empty). Whether it shows.
bool ShowSheetProgress(SProgressWindowHandle*& progress, CWnd& sheet, const std::wstring& text,
                       const wchar_t* fallback);
// False without a progress window.
bool HideSheetProgress(SProgressWindowHandle* progress);

} // namespace kez::properties
