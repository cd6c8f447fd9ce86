#pragma once

// WM_GETMINMAXINFO: the layer asks a window that handles it once, when WM_CREATE has made it
// (before the window is placed or shown), and gives its widget the minimum and maximum
// tracking sizes the handler answers. A top-level window's sizes are those of its window
// rectangle, frame included, as far as the frame is known then.

#include "base/platform/win/WinTypes.h"
#include "gui/platform/ui/MessageMap.h"

class CWnd;

constexpr UINT WM_GETMINMAXINFO = 0x0024;

struct MINMAXINFO
{
    POINT ptReserved;
    POINT ptMaxSize;
    POINT ptMaxPosition;
    POINT ptMinTrackSize;
    POINT ptMaxTrackSize;
};
using LPMINMAXINFO = MINMAXINFO*;

namespace kez::ui {

namespace map {
template <class T, auto Fn> LRESULT GetMinMaxInfo(CCmdTarget* t, WPARAM, LPARAM l)
{
    (static_cast<T*>(t)->*Fn)(reinterpret_cast<MINMAXINFO*>(l));
    return 0;
}
} // namespace map

// Sends the window WM_GETMINMAXINFO, filled with the widget's present limits, and applies the
// tracking sizes the handler changed. FALSE when the window has no handler for it.
BOOL ApplyMinMaxInfo(CWnd& wnd);

} // namespace kez::ui

// void OnGetMinMaxInfo(MINMAXINFO* lpMMI)
#define ON_WM_GETMINMAXINFO()                                                                                          \
    {kez::ui::EMapEntryKind::Message,                                                                                  \
     WM_GETMINMAXINFO,                                                                                                 \
     0,                                                                                                                \
     0,                                                                                                                \
     0,                                                                                                                \
     nullptr,                                                                                                          \
     KEZ_MAP_THUNK(GetMinMaxInfo, void(ThisClass::*)(MINMAXINFO*), &ThisClass::OnGetMinMaxInfo)},
