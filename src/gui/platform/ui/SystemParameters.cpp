#include "gui/platform/ui/SystemParameters.h"

#include <QApplication>

#include <algorithm>
#include <atomic>
#include <climits>

namespace {

// Set by SPI_SETWHEELSCROLLLINES; unset follows the desktop.
std::atomic<long long> g_wheelLines{-2};

} // namespace

BOOL SystemParametersInfoW(UINT uiAction, UINT uiParam, LPVOID pvParam, UINT)
{
    switch (uiAction) {
    case SPI_GETWHEELSCROLLLINES: {
        if (!pvParam)
            return FALSE;
        const long long lines = g_wheelLines.load();
        *static_cast<UINT*>(pvParam) =
            lines >= 0 ? static_cast<UINT>(lines) : static_cast<UINT>(std::max(QApplication::wheelScrollLines(), 0));
        return TRUE;
    }
    case SPI_SETWHEELSCROLLLINES:
        g_wheelLines.store(static_cast<long long>(uiParam));
        return TRUE;
    default:
        return FALSE;
    }
}

namespace kez::ui {

int WheelScrollLines()
{
    UINT lines = 0;
    if (!SystemParametersInfoW(SPI_GETWHEELSCROLLLINES, 0, &lines, 0))
        return 0;
    // Any count beyond what a scroll bar could use is a page as well.
    return lines == WHEEL_PAGESCROLL || lines > static_cast<UINT>(INT_MAX / 120) ? -1 : static_cast<int>(lines);
}

} // namespace kez::ui
