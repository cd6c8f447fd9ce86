/*
 * Passes the main window's icon on to other windows and manages the progress window of a sheet.
 * The caller keeps the progress handle: the first showing fills it, later ones restart the same
 * window, and hiding leaves the handle as it is.
 */
#include "gui/properties/SheetProgress.h"

#include "gui/controls/ProgressWindow.h"
#include "gui/platform/ui/WinApp.h"
#include "gui/platform/ui/Wnd.h"

#include <QWidget>

namespace kez::properties {

QIcon MainWindowIcon()
{
    CWnd* main = AfxGetMainWnd();
    QWidget* widget = main ? main->GetWidget() : nullptr;
    return widget ? widget->windowIcon() : QIcon();
}

void TakeMainWindowIcon(CWnd& wnd)
{
    if (QWidget* widget = wnd.GetWidget()) {
        const QIcon icon = MainWindowIcon();
        if (!icon.isNull())
            widget->setWindowIcon(icon);
    }
}

bool ShowSheetProgress(SProgressWindowHandle*& progress, CWnd& sheet, const std::wstring& text, const wchar_t* fallback)
{
    bool shown = false;
    if (!progress) {
        progress = OpenProgressWindow(L"Progress", &sheet, 0, false, 1000, MainWindowIcon(), true);
        shown = progress != nullptr;
    } else {
        shown = ShowProgressWindow(progress, L"Progress", 0, -1, true);
    }
    // The line is set after the window shows, so a failed opening, which leaves progress null, is
    // not touched.
    if (shown)
        SetProgressText(progress, text.empty() ? std::wstring(fallback) : text);
    return shown;
}

bool HideSheetProgress(SProgressWindowHandle* progress)
{
    return progress && HideProgressWindow(progress);
}

} // namespace kez::properties
