#pragma once

#include "gui/platform/ui/GdiDefs.h"
#include "gui/platform/ui/WindowDefs.h"

class CWnd;
class QWidget;

namespace kez::ui {

// The numbers of the colour messages a control sends its parent before it paints:
// wParam is a device context (a CDC) the answer sets text colour, background colour and
// background mode on, lParam the control's handle; the answer is a CBrush of the caller's
// that outlives the paint, or 0 for the default colours.
enum class ControlColorMessage : UINT
{
    Edit = WM_CTLCOLOREDIT,
    ListBox = WM_CTLCOLORLISTBOX,
    Button = WM_CTLCOLORBTN,
    Dialog = WM_CTLCOLORDLG,
    Static = WM_CTLCOLORSTATIC,
};

constexpr UINT ToMessage(ControlColorMessage kind)
{
    return static_cast<UINT>(kind);
}
// The colour messages of controls, the message box's and the scroll bar's included.
constexpr bool IsControlColorMessage(UINT message)
{
    return message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC;
}

// What a colour request answered.
struct SControlColors
{
    bool answered = false;
    COLORREF text = 0;
    // Valid with hasBackground; without it and with transparent the parent shows.
    COLORREF background = 0;
    bool hasBackground = false;
    bool transparent = false;
};

// Sends the colour message to the control's parent. A parent that leaves it to its
// default offers it to the control as the reflected message, so a control that keeps its
// own colours answers for itself. The context starts with the widget's current colours.
SControlColors AskControlColors(CWnd& control, UINT message);
// Puts the answer on the widget's palette; an unanswered request restores the palette
// the widget had before the first answer.
void ApplyControlColors(QWidget& widget, const SControlColors& colors);
// Asks and applies to the control's widget; unanswered without a widget or a handle.
SControlColors UpdateControlColors(CWnd& control, UINT message);

// The message a control of the window asks with now, by its current state.
using ControlColorMessageOf = UINT (*)(const CWnd& control);
// Asks and applies before every paint of paintTarget (the control's widget or its
// viewport). The request follows the window by its handle, so a paint after the window
// is gone asks nothing.
void AskColorsBeforePaint(CWnd& control, QWidget& paintTarget, ControlColorMessageOf messageOf);

} // namespace kez::ui
