#pragma once

// Message maps: a static table of handlers per class, chained to the base class's table.
// A handler is reached through a thunk generated per entry, so each entry keeps its
// member's exact signature.

#include "gui/platform/ui/GdiDefs.h"
#include "gui/platform/ui/WindowDefs.h"

class CCmdTarget;
class CCmdUI;
class CDC;
class CWnd;
struct NMHDR;

namespace kez::ui {

enum class EMapEntryKind
{
    End,
    // A window message by number.
    Message,
    // A registered message; the id is read from its variable when dispatching, since
    // registration may happen after the table was built.
    Registered,
    // WM_COMMAND from a menu, accelerator or control, by notification code and id range.
    Command,
    // The update-UI request of a command, by id range.
    UpdateCommandUI,
    // WM_NOTIFY from a control, by notification code and id range.
    Notify,
    // A notification offered back to the control that sent it, by code; nID is 1 when
    // the handler answers whether the parent still gets it.
    ReflectedNotify,
    // A control's WM_COMMAND notification offered back to it, by code; nID as above.
    ReflectedCommand,
};

// wParam and lParam as the message carries them; for commands wParam is the id and for
// update-UI requests lParam the CCmdUI.
// Notification thunks take the LRESULT to fill in wParam and answer whether they handled
// the notification.
using MapThunk = LRESULT (*)(CCmdTarget* target, WPARAM wParam, LPARAM lParam);

namespace map {

template <class T, auto Fn> LRESULT Message(CCmdTarget* t, WPARAM w, LPARAM l)
{
    return (static_cast<T*>(t)->*Fn)(w, l);
}
template <class T, auto Fn> LRESULT Void(CCmdTarget* t, WPARAM, LPARAM)
{
    (static_cast<T*>(t)->*Fn)();
    return 0;
}
template <class T, auto Fn> LRESULT WithId(CCmdTarget* t, WPARAM w, LPARAM)
{
    (static_cast<T*>(t)->*Fn)(static_cast<UINT>(w));
    return 0;
}
template <class T, auto Fn> LRESULT UpdateUI(CCmdTarget* t, WPARAM, LPARAM l)
{
    (static_cast<T*>(t)->*Fn)(reinterpret_cast<CCmdUI*>(l));
    return 0;
}
template <class T, auto Fn> LRESULT ThreadMessage(CCmdTarget* t, WPARAM w, LPARAM l)
{
    (static_cast<T*>(t)->*Fn)(w, l);
    return 0;
}
template <class T, auto Fn> LRESULT Timer(CCmdTarget* t, WPARAM w, LPARAM)
{
    (static_cast<T*>(t)->*Fn)(static_cast<UINT_PTR>(w));
    return 0;
}
template <class T, auto Fn> LRESULT Create(CCmdTarget* t, WPARAM, LPARAM l)
{
    return (static_cast<T*>(t)->*Fn)(reinterpret_cast<LPCREATESTRUCT>(l));
}
template <class T, auto Fn> LRESULT Bool(CCmdTarget* t, WPARAM, LPARAM)
{
    return (static_cast<T*>(t)->*Fn)();
}
template <class T, auto Fn> LRESULT EraseBkgnd(CCmdTarget* t, WPARAM w, LPARAM)
{
    return (static_cast<T*>(t)->*Fn)(reinterpret_cast<CDC*>(w));
}
template <class T, auto Fn> LRESULT Mouse(CCmdTarget* t, WPARAM w, LPARAM l)
{
    (static_cast<T*>(t)->*Fn)(static_cast<UINT>(w), CPoint(GET_X_LPARAM(l), GET_Y_LPARAM(l)));
    return 0;
}
template <class T, auto Fn> LRESULT MouseWheel(CCmdTarget* t, WPARAM w, LPARAM l)
{
    return (static_cast<T*>(t)->*Fn)(static_cast<UINT>(LOWORD(w)), GET_WHEEL_DELTA_WPARAM(w),
                                     CPoint(GET_X_LPARAM(l), GET_Y_LPARAM(l)));
}
CWnd* WindowOfHandle(HWND hWnd);
template <class T, auto Fn> LRESULT MouseActivate(CCmdTarget* t, WPARAM w, LPARAM l)
{
    return (static_cast<T*>(t)->*Fn)(WindowOfHandle(reinterpret_cast<HWND>(w)), static_cast<UINT>(LOWORD(l)),
                                     static_cast<UINT>(HIWORD(l)));
}
template <class T, auto Fn> LRESULT Key(CCmdTarget* t, WPARAM w, LPARAM l)
{
    const auto bits = static_cast<DWORD>(l);
    (static_cast<T*>(t)->*Fn)(static_cast<UINT>(w), bits & 0xFFFF, bits >> 16);
    return 0;
}
template <class T, auto Fn> LRESULT Focus(CCmdTarget* t, WPARAM w, LPARAM)
{
    (static_cast<T*>(t)->*Fn)(WindowOfHandle(reinterpret_cast<HWND>(w)));
    return 0;
}
template <class T, auto Fn> LRESULT Size(CCmdTarget* t, WPARAM w, LPARAM l)
{
    (static_cast<T*>(t)->*Fn)(static_cast<UINT>(w), static_cast<int>(LOWORD(l)), static_cast<int>(HIWORD(l)));
    return 0;
}
template <class T, auto Fn> LRESULT Move(CCmdTarget* t, WPARAM, LPARAM l)
{
    (static_cast<T*>(t)->*Fn)(GET_X_LPARAM(l), GET_Y_LPARAM(l));
    return 0;
}
template <class T, auto Fn> LRESULT Scroll(CCmdTarget* t, WPARAM w, LPARAM l)
{
    (static_cast<T*>(t)->*Fn)(static_cast<UINT>(LOWORD(w)), static_cast<UINT>(HIWORD(w)),
                              WindowOfHandle(reinterpret_cast<HWND>(l)));
    return 0;
}
template <class T, auto Fn> LRESULT ContextMenu(CCmdTarget* t, WPARAM w, LPARAM l)
{
    (static_cast<T*>(t)->*Fn)(WindowOfHandle(reinterpret_cast<HWND>(w)), CPoint(GET_X_LPARAM(l), GET_Y_LPARAM(l)));
    return 0;
}
// wParam the HDC, lParam the control's handle.
template <class T, auto Fn, UINT nCtlColor> LRESULT CtlColor(CCmdTarget* t, WPARAM w, LPARAM l)
{
    return reinterpret_cast<LRESULT>(
        (static_cast<T*>(t)->*Fn)(reinterpret_cast<CDC*>(w), WindowOfHandle(reinterpret_cast<HWND>(l)), nCtlColor));
}
template <class T, auto Fn, UINT nCtlColor> LRESULT CtlColorReflect(CCmdTarget* t, WPARAM w, LPARAM)
{
    return reinterpret_cast<LRESULT>((static_cast<T*>(t)->*Fn)(reinterpret_cast<CDC*>(w), nCtlColor));
}
template <class T, auto Fn> LRESULT DrawItem(CCmdTarget* t, WPARAM w, LPARAM l)
{
    (static_cast<T*>(t)->*Fn)(static_cast<int>(w), reinterpret_cast<LPDRAWITEMSTRUCT>(l));
    return TRUE;
}
template <class T, auto Fn> LRESULT MeasureItem(CCmdTarget* t, WPARAM w, LPARAM l)
{
    (static_cast<T*>(t)->*Fn)(static_cast<int>(w), reinterpret_cast<LPMEASUREITEMSTRUCT>(l));
    return TRUE;
}
template <class T, auto Fn> LRESULT DrawItemReflect(CCmdTarget* t, WPARAM, LPARAM l)
{
    (static_cast<T*>(t)->*Fn)(reinterpret_cast<LPDRAWITEMSTRUCT>(l));
    return TRUE;
}
template <class T, auto Fn> LRESULT MeasureItemReflect(CCmdTarget* t, WPARAM, LPARAM l)
{
    (static_cast<T*>(t)->*Fn)(reinterpret_cast<LPMEASUREITEMSTRUCT>(l));
    return TRUE;
}
template <class T, auto Fn> LRESULT SetFont(CCmdTarget* t, WPARAM w, LPARAM l)
{
    (static_cast<T*>(t)->*Fn)(reinterpret_cast<HFONT>(w), l != 0 ? TRUE : FALSE);
    return 0;
}
template <class T, auto Fn> LRESULT GetFont(CCmdTarget* t, WPARAM, LPARAM)
{
    return reinterpret_cast<LRESULT>((static_cast<T*>(t)->*Fn)());
}
// Notifications: wParam points at the LRESULT to fill.
template <class T, auto Fn> LRESULT Notify(CCmdTarget* t, WPARAM w, LPARAM l)
{
    (static_cast<T*>(t)->*Fn)(reinterpret_cast<NMHDR*>(l), reinterpret_cast<LRESULT*>(w));
    return TRUE;
}
template <class T, auto Fn> LRESULT NotifyEx(CCmdTarget* t, WPARAM w, LPARAM l)
{
    return (static_cast<T*>(t)->*Fn)(reinterpret_cast<NMHDR*>(l), reinterpret_cast<LRESULT*>(w));
}
UINT NotifyIdOf(LPARAM nmhdr);
template <class T, auto Fn> LRESULT NotifyRange(CCmdTarget* t, WPARAM w, LPARAM l)
{
    (static_cast<T*>(t)->*Fn)(NotifyIdOf(l), reinterpret_cast<NMHDR*>(l), reinterpret_cast<LRESULT*>(w));
    return TRUE;
}
template <class T, auto Fn> LRESULT ReflectVoid(CCmdTarget* t, WPARAM, LPARAM)
{
    (static_cast<T*>(t)->*Fn)();
    return TRUE;
}

} // namespace map
} // namespace kez::ui

struct AFX_MSGMAP_ENTRY
{
    kez::ui::EMapEntryKind kind;
    UINT nMessage;
    UINT nCode;
    UINT nID;
    UINT nLastID;
    const UINT* pRegisteredId;
    kez::ui::MapThunk thunk;
};

struct AFX_MSGMAP
{
    const AFX_MSGMAP* (*pfnGetBaseMap)();
    const AFX_MSGMAP_ENTRY* lpEntries;
};

// What OnCmdMsg found when asked only whether a handler exists.
struct AFX_CMDHANDLERINFO
{
    CCmdTarget* pTarget = nullptr;
    const AFX_MSGMAP_ENTRY* pEntry = nullptr;
};

#define DECLARE_MESSAGE_MAP()                                                                                          \
protected:                                                                                                             \
    static const AFX_MSGMAP* GetThisMessageMap();                                                                      \
    const AFX_MSGMAP* GetMessageMap() const override;                                                                  \
                                                                                                                       \
private:

#define BEGIN_MESSAGE_MAP(theClass, baseClass)                                                                         \
    const AFX_MSGMAP* theClass::GetMessageMap() const                                                                  \
    {                                                                                                                  \
        return GetThisMessageMap();                                                                                    \
    }                                                                                                                  \
    const AFX_MSGMAP* theClass::GetThisMessageMap()                                                                    \
    {                                                                                                                  \
        using ThisClass [[maybe_unused]] = theClass;                                                                   \
        using TheBaseClass = baseClass;                                                                                \
        static const AFX_MSGMAP_ENTRY messageEntries[] = {

#define END_MESSAGE_MAP()                                                                                              \
    {                                                                                                                  \
        kez::ui::EMapEntryKind::End, 0, 0, 0, 0, nullptr, nullptr                                                      \
    }                                                                                                                  \
    }                                                                                                                  \
    ;                                                                                                                  \
    static const AFX_MSGMAP messageMap = {&TheBaseClass::GetThisMessageMap, &messageEntries[0]};                       \
    return &messageMap;                                                                                                \
    }

// memberFxn is a pointer to member, &CClass::OnSomething.
#define KEZ_MAP_THUNK(kind, signature, memberFxn) kez::ui::map::kind<ThisClass, static_cast<signature>(memberFxn)>

// LRESULT memberFxn(WPARAM, LPARAM)
#define ON_MESSAGE(message, memberFxn)                                                                                 \
    {kez::ui::EMapEntryKind::Message,                                                                                  \
     (message),                                                                                                        \
     0,                                                                                                                \
     0,                                                                                                                \
     0,                                                                                                                \
     nullptr,                                                                                                          \
     KEZ_MAP_THUNK(Message, LRESULT(ThisClass::*)(WPARAM, LPARAM), memberFxn)},
// void memberFxn()
#define ON_MESSAGE_VOID(message, memberFxn)                                                                            \
    {kez::ui::EMapEntryKind::Message,                                                                                  \
     (message),                                                                                                        \
     0,                                                                                                                \
     0,                                                                                                                \
     0,                                                                                                                \
     nullptr,                                                                                                          \
     KEZ_MAP_THUNK(Void, void(ThisClass::*)(), memberFxn)},
// LRESULT memberFxn(WPARAM, LPARAM); messageVariable is the UINT that holds the id.
#define ON_REGISTERED_MESSAGE(messageVariable, memberFxn)                                                              \
    {kez::ui::EMapEntryKind::Registered,                                                                               \
     0,                                                                                                                \
     0,                                                                                                                \
     0,                                                                                                                \
     0,                                                                                                                \
     &(messageVariable),                                                                                               \
     KEZ_MAP_THUNK(Message, LRESULT(ThisClass::*)(WPARAM, LPARAM), memberFxn)},
// void memberFxn()
#define ON_COMMAND(id, memberFxn)                                                                                      \
    {kez::ui::EMapEntryKind::Command,                                                                                  \
     WM_COMMAND,                                                                                                       \
     static_cast<UINT>(CN_COMMAND),                                                                                    \
     (id),                                                                                                             \
     (id),                                                                                                             \
     nullptr,                                                                                                          \
     KEZ_MAP_THUNK(Void, void(ThisClass::*)(), memberFxn)},
// void memberFxn(UINT id)
#define ON_COMMAND_RANGE(id, idLast, memberFxn)                                                                        \
    {kez::ui::EMapEntryKind::Command,                                                                                  \
     WM_COMMAND,                                                                                                       \
     static_cast<UINT>(CN_COMMAND),                                                                                    \
     (id),                                                                                                             \
     (idLast),                                                                                                         \
     nullptr,                                                                                                          \
     KEZ_MAP_THUNK(WithId, void(ThisClass::*)(UINT), memberFxn)},
// void memberFxn(); a control's notification by its code and the control's id.
#define ON_CONTROL(code, id, memberFxn)                                                                                \
    {kez::ui::EMapEntryKind::Command,                                                                                  \
     WM_COMMAND,                                                                                                       \
     static_cast<UINT>(code),                                                                                          \
     (id),                                                                                                             \
     (id),                                                                                                             \
     nullptr,                                                                                                          \
     KEZ_MAP_THUNK(Void, void(ThisClass::*)(), memberFxn)},
// void memberFxn(CCmdUI*)
#define ON_UPDATE_COMMAND_UI(id, memberFxn)                                                                            \
    {kez::ui::EMapEntryKind::UpdateCommandUI,                                                                          \
     WM_COMMAND,                                                                                                       \
     static_cast<UINT>(CN_UPDATE_COMMAND_UI),                                                                          \
     (id),                                                                                                             \
     (id),                                                                                                             \
     nullptr,                                                                                                          \
     KEZ_MAP_THUNK(UpdateUI, void(ThisClass::*)(CCmdUI*), memberFxn)},
#define ON_UPDATE_COMMAND_UI_RANGE(id, idLast, memberFxn)                                                              \
    {kez::ui::EMapEntryKind::UpdateCommandUI,                                                                          \
     WM_COMMAND,                                                                                                       \
     static_cast<UINT>(CN_UPDATE_COMMAND_UI),                                                                          \
     (id),                                                                                                             \
     (idLast),                                                                                                         \
     nullptr,                                                                                                          \
     KEZ_MAP_THUNK(UpdateUI, void(ThisClass::*)(CCmdUI*), memberFxn)},
// void OnTimer(UINT_PTR)
#define ON_WM_TIMER()                                                                                                  \
    {kez::ui::EMapEntryKind::Message,                                                                                  \
     WM_TIMER,                                                                                                         \
     0,                                                                                                                \
     0,                                                                                                                \
     0,                                                                                                                \
     nullptr,                                                                                                          \
     KEZ_MAP_THUNK(Timer, void(ThisClass::*)(UINT_PTR), &ThisClass::OnTimer)},
// int OnCreate(LPCREATESTRUCT); -1 fails the creation.
#define ON_WM_CREATE()                                                                                                 \
    {kez::ui::EMapEntryKind::Message,                                                                                  \
     WM_CREATE,                                                                                                        \
     0,                                                                                                                \
     0,                                                                                                                \
     0,                                                                                                                \
     nullptr,                                                                                                          \
     KEZ_MAP_THUNK(Create, int(ThisClass::*)(LPCREATESTRUCT), &ThisClass::OnCreate)},
#define ON_WM_DESTROY()                                                                                                \
    {kez::ui::EMapEntryKind::Message,                                                                                  \
     WM_DESTROY,                                                                                                       \
     0,                                                                                                                \
     0,                                                                                                                \
     0,                                                                                                                \
     nullptr,                                                                                                          \
     KEZ_MAP_THUNK(Void, void(ThisClass::*)(), &ThisClass::OnDestroy)},
#define ON_WM_CLOSE()                                                                                                  \
    {kez::ui::EMapEntryKind::Message,                                                                                  \
     WM_CLOSE,                                                                                                         \
     0,                                                                                                                \
     0,                                                                                                                \
     0,                                                                                                                \
     nullptr,                                                                                                          \
     KEZ_MAP_THUNK(Void, void(ThisClass::*)(), &ThisClass::OnClose)},
// Thread message maps: void memberFxn(WPARAM, LPARAM)
#define ON_THREAD_MESSAGE(message, memberFxn)                                                                          \
    {kez::ui::EMapEntryKind::Message,                                                                                  \
     (message),                                                                                                        \
     0,                                                                                                                \
     0,                                                                                                                \
     0,                                                                                                                \
     nullptr,                                                                                                          \
     KEZ_MAP_THUNK(ThreadMessage, void(ThisClass::*)(WPARAM, LPARAM), memberFxn)},
#define ON_REGISTERED_THREAD_MESSAGE(messageVariable, memberFxn)                                                       \
    {kez::ui::EMapEntryKind::Registered,                                                                               \
     0,                                                                                                                \
     0,                                                                                                                \
     0,                                                                                                                \
     0,                                                                                                                \
     &(messageVariable),                                                                                               \
     KEZ_MAP_THUNK(ThreadMessage, void(ThisClass::*)(WPARAM, LPARAM), memberFxn)},

// Window messages with their handlers' own signatures. wParam and lParam are unpacked as
// the platform packs them.
#define KEZ_ON_MESSAGE_THUNK(message, thunk) {kez::ui::EMapEntryKind::Message, (message), 0, 0, 0, nullptr, thunk},
#define KEZ_ON_WM(message, kind, signature, memberFxn)                                                                 \
    KEZ_ON_MESSAGE_THUNK(message, KEZ_MAP_THUNK(kind, signature, memberFxn))

// void OnPaint(); CPaintDC dc(this) inside paints the update rectangle.
#define ON_WM_PAINT() KEZ_ON_WM(WM_PAINT, Void, void (ThisClass::*)(), &ThisClass::OnPaint)
// BOOL OnEraseBkgnd(CDC*); TRUE when the window painted its background itself.
#define ON_WM_ERASEBKGND() KEZ_ON_WM(WM_ERASEBKGND, EraseBkgnd, BOOL (ThisClass::*)(CDC*), &ThisClass::OnEraseBkgnd)
// void OnXxx(UINT nFlags, CPoint point): MK_ flags, client coordinates.
#define ON_WM_LBUTTONDOWN()                                                                                            \
    KEZ_ON_WM(WM_LBUTTONDOWN, Mouse, void (ThisClass::*)(UINT, CPoint), &ThisClass::OnLButtonDown)
#define ON_WM_LBUTTONUP() KEZ_ON_WM(WM_LBUTTONUP, Mouse, void (ThisClass::*)(UINT, CPoint), &ThisClass::OnLButtonUp)
#define ON_WM_LBUTTONDBLCLK()                                                                                          \
    KEZ_ON_WM(WM_LBUTTONDBLCLK, Mouse, void (ThisClass::*)(UINT, CPoint), &ThisClass::OnLButtonDblClk)
#define ON_WM_RBUTTONDOWN()                                                                                            \
    KEZ_ON_WM(WM_RBUTTONDOWN, Mouse, void (ThisClass::*)(UINT, CPoint), &ThisClass::OnRButtonDown)
#define ON_WM_RBUTTONUP() KEZ_ON_WM(WM_RBUTTONUP, Mouse, void (ThisClass::*)(UINT, CPoint), &ThisClass::OnRButtonUp)
#define ON_WM_RBUTTONDBLCLK()                                                                                          \
    KEZ_ON_WM(WM_RBUTTONDBLCLK, Mouse, void (ThisClass::*)(UINT, CPoint), &ThisClass::OnRButtonDblClk)
#define ON_WM_MBUTTONDOWN()                                                                                            \
    KEZ_ON_WM(WM_MBUTTONDOWN, Mouse, void (ThisClass::*)(UINT, CPoint), &ThisClass::OnMButtonDown)
#define ON_WM_MBUTTONUP() KEZ_ON_WM(WM_MBUTTONUP, Mouse, void (ThisClass::*)(UINT, CPoint), &ThisClass::OnMButtonUp)
#define ON_WM_MOUSEMOVE() KEZ_ON_WM(WM_MOUSEMOVE, Mouse, void (ThisClass::*)(UINT, CPoint), &ThisClass::OnMouseMove)
// BOOL OnMouseWheel(UINT nFlags, short zDelta, CPoint pt): pt in screen coordinates.
#define ON_WM_MOUSEWHEEL()                                                                                             \
    KEZ_ON_WM(WM_MOUSEWHEEL, MouseWheel, BOOL (ThisClass::*)(UINT, short, CPoint), &ThisClass::OnMouseWheel)
// int OnMouseActivate(CWnd* pDesktopWnd, UINT nHitTest, UINT message): an MA_ value.
#define ON_WM_MOUSEACTIVATE()                                                                                          \
    KEZ_ON_WM(WM_MOUSEACTIVATE, MouseActivate, int (ThisClass::*)(CWnd*, UINT, UINT), &ThisClass::OnMouseActivate)
// void OnXxx(UINT nChar, UINT nRepCnt, UINT nFlags)
#define ON_WM_KEYDOWN() KEZ_ON_WM(WM_KEYDOWN, Key, void (ThisClass::*)(UINT, UINT, UINT), &ThisClass::OnKeyDown)
#define ON_WM_KEYUP() KEZ_ON_WM(WM_KEYUP, Key, void (ThisClass::*)(UINT, UINT, UINT), &ThisClass::OnKeyUp)
#define ON_WM_CHAR() KEZ_ON_WM(WM_CHAR, Key, void (ThisClass::*)(UINT, UINT, UINT), &ThisClass::OnChar)
// void OnSetFocus(CWnd* pOldWnd), void OnKillFocus(CWnd* pNewWnd); either may be null.
#define ON_WM_SETFOCUS() KEZ_ON_WM(WM_SETFOCUS, Focus, void (ThisClass::*)(CWnd*), &ThisClass::OnSetFocus)
#define ON_WM_KILLFOCUS() KEZ_ON_WM(WM_KILLFOCUS, Focus, void (ThisClass::*)(CWnd*), &ThisClass::OnKillFocus)
// void OnSize(UINT nType, int cx, int cy), void OnMove(int x, int y)
#define ON_WM_SIZE() KEZ_ON_WM(WM_SIZE, Size, void (ThisClass::*)(UINT, int, int), &ThisClass::OnSize)
#define ON_WM_MOVE() KEZ_ON_WM(WM_MOVE, Move, void (ThisClass::*)(int, int), &ThisClass::OnMove)
// void OnXScroll(UINT nSBCode, UINT nPos, CWnd* pScrollBar)
#define ON_WM_VSCROLL() KEZ_ON_WM(0x0115, Scroll, void (ThisClass::*)(UINT, UINT, CWnd*), &ThisClass::OnVScroll)
#define ON_WM_HSCROLL() KEZ_ON_WM(0x0114, Scroll, void (ThisClass::*)(UINT, UINT, CWnd*), &ThisClass::OnHScroll)
// void OnContextMenu(CWnd* pWnd, CPoint pos): pos in screen coordinates, -1,-1 from the keyboard.
#define ON_WM_CONTEXTMENU()                                                                                            \
    KEZ_ON_WM(WM_CONTEXTMENU, ContextMenu, void (ThisClass::*)(CWnd*, CPoint), &ThisClass::OnContextMenu)
// void OnSetFont(HFONT, BOOL bRedraw), HFONT OnGetFont()
#define ON_WM_SETFONT() KEZ_ON_WM(WM_SETFONT, SetFont, void (ThisClass::*)(HFONT, BOOL), &ThisClass::OnSetFont)
#define ON_WM_GETFONT() KEZ_ON_WM(WM_GETFONT, GetFont, HFONT (ThisClass::*)(), &ThisClass::OnGetFont)

// HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor), for all seven WM_CTLCOLOR messages.
#define KEZ_CTLCOLOR_ENTRY(base, index, kind, signature, memberFxn)                                                    \
    KEZ_ON_MESSAGE_THUNK((base) + WM_CTLCOLORMSGBOX + (index),                                                         \
                         (kez::ui::map::kind<ThisClass, static_cast<signature>(memberFxn), (index)>))
#define KEZ_CTLCOLOR_ENTRIES(base, kind, signature, memberFxn)                                                         \
    KEZ_CTLCOLOR_ENTRY(base, CTLCOLOR_MSGBOX, kind, signature, memberFxn)                                              \
    KEZ_CTLCOLOR_ENTRY(base, CTLCOLOR_EDIT, kind, signature, memberFxn)                                                \
    KEZ_CTLCOLOR_ENTRY(base, CTLCOLOR_LISTBOX, kind, signature, memberFxn)                                             \
    KEZ_CTLCOLOR_ENTRY(base, CTLCOLOR_BTN, kind, signature, memberFxn)                                                 \
    KEZ_CTLCOLOR_ENTRY(base, CTLCOLOR_DLG, kind, signature, memberFxn)                                                 \
    KEZ_CTLCOLOR_ENTRY(base, CTLCOLOR_SCROLLBAR, kind, signature, memberFxn)                                           \
    KEZ_CTLCOLOR_ENTRY(base, CTLCOLOR_STATIC, kind, signature, memberFxn)
#define ON_WM_CTLCOLOR()                                                                                               \
    KEZ_CTLCOLOR_ENTRIES(0u, CtlColor, HBRUSH (ThisClass::*)(CDC*, CWnd*, UINT), &ThisClass::OnCtlColor)
// HBRUSH CtlColor(CDC* pDC, UINT nCtlColor): the control's own answer when its parent has none.
#define ON_WM_CTLCOLOR_REFLECT()                                                                                       \
    KEZ_CTLCOLOR_ENTRIES(WM_REFLECT_BASE, CtlColorReflect, HBRUSH (ThisClass::*)(CDC*, UINT), &ThisClass::CtlColor)
// void OnDrawItem(int nIDCtl, LPDRAWITEMSTRUCT), void OnMeasureItem(int nIDCtl, LPMEASUREITEMSTRUCT)
#define ON_WM_DRAWITEM()                                                                                               \
    KEZ_ON_WM(WM_DRAWITEM, DrawItem, void (ThisClass::*)(int, LPDRAWITEMSTRUCT), &ThisClass::OnDrawItem)
#define ON_WM_MEASUREITEM()                                                                                            \
    KEZ_ON_WM(WM_MEASUREITEM, MeasureItem, void (ThisClass::*)(int, LPMEASUREITEMSTRUCT), &ThisClass::OnMeasureItem)
// void DrawItem(LPDRAWITEMSTRUCT), void MeasureItem(LPMEASUREITEMSTRUCT), on the control.
#define ON_WM_DRAWITEM_REFLECT()                                                                                       \
    KEZ_ON_WM(WM_REFLECT_BASE + WM_DRAWITEM, DrawItemReflect, void(ThisClass::*)(LPDRAWITEMSTRUCT),                    \
              &ThisClass::DrawItem)
#define ON_WM_MEASUREITEM_REFLECT()                                                                                    \
    KEZ_ON_WM(WM_REFLECT_BASE + WM_MEASUREITEM, MeasureItemReflect, void(ThisClass::*)(LPMEASUREITEMSTRUCT),           \
              &ThisClass::MeasureItem)

// void memberFxn(NMHDR*, LRESULT*): WM_NOTIFY from the control id with the code.
#define ON_NOTIFY(code, id, memberFxn)                                                                                 \
    {kez::ui::EMapEntryKind::Notify,                                                                                   \
     WM_NOTIFY,                                                                                                        \
     static_cast<UINT>(code),                                                                                          \
     static_cast<UINT>(id),                                                                                            \
     static_cast<UINT>(id),                                                                                            \
     nullptr,                                                                                                          \
     KEZ_MAP_THUNK(Notify, void(ThisClass::*)(NMHDR*, LRESULT*), memberFxn)},
// void memberFxn(UINT id, NMHDR*, LRESULT*)
#define ON_NOTIFY_RANGE(code, id, idLast, memberFxn)                                                                   \
    {kez::ui::EMapEntryKind::Notify,                                                                                   \
     WM_NOTIFY,                                                                                                        \
     static_cast<UINT>(code),                                                                                          \
     static_cast<UINT>(id),                                                                                            \
     static_cast<UINT>(idLast),                                                                                        \
     nullptr,                                                                                                          \
     KEZ_MAP_THUNK(NotifyRange, void(ThisClass::*)(UINT, NMHDR*, LRESULT*), memberFxn)},
// On the control: void memberFxn(NMHDR*, LRESULT*); the parent does not get it.
#define ON_NOTIFY_REFLECT(code, memberFxn)                                                                             \
    {kez::ui::EMapEntryKind::ReflectedNotify,                                                                          \
     WM_REFLECT_BASE + WM_NOTIFY,                                                                                      \
     static_cast<UINT>(code),                                                                                          \
     0,                                                                                                                \
     0,                                                                                                                \
     nullptr,                                                                                                          \
     KEZ_MAP_THUNK(Notify, void(ThisClass::*)(NMHDR*, LRESULT*), memberFxn)},
// BOOL memberFxn(NMHDR*, LRESULT*): FALSE lets the parent have it too.
#define ON_NOTIFY_REFLECT_EX(code, memberFxn)                                                                          \
    {kez::ui::EMapEntryKind::ReflectedNotify,                                                                          \
     WM_REFLECT_BASE + WM_NOTIFY,                                                                                      \
     static_cast<UINT>(code),                                                                                          \
     1,                                                                                                                \
     0,                                                                                                                \
     nullptr,                                                                                                          \
     KEZ_MAP_THUNK(NotifyEx, BOOL(ThisClass::*)(NMHDR*, LRESULT*), memberFxn)},
// On the control: void memberFxn() for its WM_COMMAND notification with the code.
#define ON_CONTROL_REFLECT(code, memberFxn)                                                                            \
    {kez::ui::EMapEntryKind::ReflectedCommand,                                                                         \
     WM_REFLECT_BASE + WM_COMMAND,                                                                                     \
     static_cast<UINT>(code),                                                                                          \
     0,                                                                                                                \
     0,                                                                                                                \
     nullptr,                                                                                                          \
     KEZ_MAP_THUNK(ReflectVoid, void(ThisClass::*)(), memberFxn)},
// BOOL memberFxn(): FALSE lets the parent have it too.
#define ON_CONTROL_REFLECT_EX(code, memberFxn)                                                                         \
    {kez::ui::EMapEntryKind::ReflectedCommand,                                                                         \
     WM_REFLECT_BASE + WM_COMMAND,                                                                                     \
     static_cast<UINT>(code),                                                                                          \
     1,                                                                                                                \
     0,                                                                                                                \
     nullptr,                                                                                                          \
     KEZ_MAP_THUNK(Bool, BOOL(ThisClass::*)(), memberFxn)},
