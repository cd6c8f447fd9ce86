#pragma once

#include "base/platform/win/MessageWindowTarget.h"
#include "gui/platform/ui/CmdTarget.h"
#include "gui/platform/ui/GdiDefs.h"

#include <QPointer>
#include <QWidget>

#include <map>
#include <memory>
#include <string>
#include <vector>

class QTimer;
class CDC;
class CFont;
class CPaintDC;
class CRgn;

namespace kez::ui {
class QtWindowTarget;
class WidgetBridge;

// Gives a widget that no window object made (a part of a compound widget) a handle of
// its own, with a class name and a parent window. The handle lives as long as the
// widget; messages to it reach DefWindowProc until an object subclasses it.
HWND RegisterWidgetHandle(QWidget* widget, LPCWSTR lpszClassName, HWND hWndParent);
// The window of the widget or of its nearest ancestor that has one; null if none.
HWND WindowFromWidget(const QWidget* widget);
// Raises the shown top-level windows that the widget's window owns, directly or through other
// owned windows: as on Windows, an owned window stays above its owner when the owner comes to
// the front, also where the window manager does not keep it there itself.
void RaiseOwnedWindows(const QWidget* owner);
} // namespace kez::ui

using TIMERPROC = void (*)(HWND hwnd, UINT message, UINT_PTR idEvent, DWORD time);

// A window: a plain object that owns its Qt widget. Its handle is an entry of the
// process-wide handle table, null before the window is created and after it is destroyed,
// so other threads can keep it and a post to a destroyed window fails. Messages reach
// WindowProc, which runs the class's message map and falls back to DefWindowProc.
//
// Windows with a widget belong to the GUI thread: created there, and their members that
// touch the widget or the timers run there, called from another thread through a
// blocking call as a cross-thread send would be. A message-only window has no widget
// and belongs to the thread that created it, which must run an event loop.
class CWnd : public CCmdTarget
{
public:
    CWnd();
    // Destroys a window that still exists (PostNcDestroy then runs as CWnd's own).
    ~CWnd() override;

    HWND m_hWnd = nullptr;

    // The insert-after values of SetWindowPos.
    static const CWnd wndTop;
    static const CWnd wndBottom;
    static const CWnd wndTopMost;
    static const CWnd wndNoTopMost;

    HWND GetSafeHwnd() const { return m_hWnd; }
    operator HWND() const { return GetSafeHwnd(); }
    // The window object of a handle; null for a handle that is not a window of this layer.
    static CWnd* FromHandlePermanent(HWND hWnd);
    // The permanent object, or for a registered widget's handle a temporary wrapper that
    // lives as long as the handle.
    static CWnd* FromHandle(HWND hWnd);
    // The windows without parent that belong to the thread, in no particular order.
    static std::vector<CWnd*> GetTopLevelWindows(DWORD threadId);

    // PreCreateWindow may change the request; WM_CREATE answering -1 fails the creation
    // and destroys what was made. WS_VISIBLE shows the window, WS_DISABLED disables it.
    // The class name only names the kind of window (the proxies of later kinds read it).
    virtual BOOL CreateEx(DWORD dwExStyle, LPCWSTR lpszClassName, LPCWSTR lpszWindowName, DWORD dwStyle,
                          const RECT& rect, CWnd* pParentWnd, UINT nID, LPVOID lpParam = nullptr);
    virtual BOOL Create(LPCWSTR lpszClassName, LPCWSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                        CWnd* pParentWnd, UINT nID, LPVOID lpParam = nullptr);
    // A window without a widget that only receives messages, owned by the calling thread.
    BOOL CreateMessageOnly(LPCWSTR lpszWindowName = nullptr);

    // WM_DESTROY to the window and then to its children; the handles become null at once;
    // WM_NCDESTROY and PostNcDestroy to the children first, then the window itself.
    virtual BOOL DestroyWindow();

    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    virtual BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult);
    // A menu or accelerator command (no control in lParam) runs only while its update
    // handler leaves it enabled; a control's notification goes to this window's route.
    virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);
    virtual BOOL PreCreateWindow(CREATESTRUCT& cs);
    virtual BOOL PreTranslateMessage(MSG* pMsg);

    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;
    BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;
    // To every child, and with bDeep to every descendant, parents before their children.
    void SendMessageToDescendants(UINT message, WPARAM wParam = 0, LPARAM lParam = 0, BOOL bDeep = TRUE);

    CWnd* GetParent() const { return m_pParentWnd; }
    // The window's children in creation order.
    std::vector<CWnd*> GetChildren() const { return m_children; }
    CWnd* GetDlgItem(int nID) const;
    int GetDlgCtrlID() const { return static_cast<int>(m_nID); }
    int SetDlgCtrlID(int nID);

    // The client area, origin 0,0; an empty rectangle without a window.
    void GetClientRect(LPRECT lpRect) const;
    // The window's rectangle in screen coordinates, a top-level window's frame included.
    void GetWindowRect(LPRECT lpRect) const;

    BOOL ShowWindow(int nCmdShow);
    // Visible when the window and all its parents are shown, as on the platform.
    BOOL IsWindowVisible() const;
    // Answers whether the window was disabled before.
    BOOL EnableWindow(BOOL bEnable = TRUE);
    BOOL IsWindowEnabled() const;
    // Gives the window the keyboard focus; answers the window that had it, or null.
    CWnd* SetFocus();
    // The window object of the focused widget or its nearest ancestor with one; null if none.
    static CWnd* GetFocus();
    // The window's text: the title here; a control's content where the control overrides it.
    virtual void SetWindowTextW(LPCWSTR lpszString);
    void SetWindowText(LPCWSTR lpszString) { SetWindowTextW(lpszString); }
    // Copies at most nMaxCount - 1 characters and a terminator; answers the copied count.
    int GetWindowTextW(LPWSTR lpszStringBuf, int nMaxCount) const;
    virtual void GetWindowText(std::wstring& text) const;
    DWORD GetStyle() const { return m_style; }
    DWORD GetExStyle() const { return m_exStyle; }
    // WS_VISIBLE and WS_DISABLED take effect; WM_STYLECHANGED tells the window. With
    // nFlags, SetWindowPos runs with them (no move, size or z-order change). FALSE when
    // nothing changed.
    BOOL ModifyStyle(DWORD dwRemove, DWORD dwAdd, UINT nFlags = 0);
    BOOL ModifyStyleEx(DWORD dwRemove, DWORD dwAdd, UINT nFlags = 0);
    // The class name given at creation, else the window kind's own.
    const std::wstring& GetWindowClassName() const { return m_className; }
    int GetClassNameW(LPWSTR lpszClassName, int nMaxCount) const;

    // Painting: the invalid area is painted by the next paint event (WM_ERASEBKGND, then
    // WM_PAINT); bErase FALSE skips the erasing when nothing else asked for it.
    void Invalidate(BOOL bErase = TRUE);
    void InvalidateRect(LPCRECT lpRect, BOOL bErase = TRUE);
    // Paints the window now.
    void UpdateWindow();
    // RDW_INVALIDATE invalidates lpRectUpdate (or prgnUpdate, else all), RDW_ALLCHILDREN
    // the descendants too, RDW_UPDATENOW paints at once, RDW_NOERASE skips the erasing.
    BOOL RedrawWindow(LPCRECT lpRectUpdate = nullptr, CRgn* prgnUpdate = nullptr,
                      UINT flags = RDW_INVALIDATE | RDW_UPDATENOW | RDW_ERASE);
    // Stops and resumes painting, as WM_SETREDRAW does.
    void SetRedraw(BOOL bRedraw = TRUE);

    // Geometry, in the parent's client coordinates (a top-level window's in the screen's).
    void MoveWindow(int x, int y, int nWidth, int nHeight, BOOL bRepaint = TRUE);
    void MoveWindow(LPCRECT lpRect, BOOL bRepaint = TRUE);
    // pWndInsertAfter: &wndTop, &wndBottom, or a sibling to go just below.
    BOOL SetWindowPos(const CWnd* pWndInsertAfter, int x, int y, int cx, int cy, UINT nFlags);
    // A top-level window over the centre of pAlternateOwner (without one, of its owner) when
    // that is shown, else of the screen's work area; kept inside that work area.
    void CenterWindow(CWnd* pAlternateOwner = nullptr);
    void ScreenToClient(LPPOINT lpPoint) const;
    void ScreenToClient(LPRECT lpRect) const;
    void ClientToScreen(LPPOINT lpPoint) const;
    void ClientToScreen(LPRECT lpRect) const;
    // GW_CHILD: the top child; GW_HWNDFIRST, GW_HWNDLAST, GW_HWNDNEXT, GW_HWNDPREV: the
    // siblings in z-order, top first. Null when there is none.
    CWnd* GetWindow(UINT nCmd) const;
    CWnd* GetTopWindow() const;
    // The topmost child containing the client point, else this window when the point is
    // inside its client area, else null.
    CWnd* ChildWindowFromPoint(POINT point) const;
    // Moves the window under another parent (null: top level); answers the old parent.
    CWnd* SetParent(CWnd* pWndNewParent);

    // The font the window draws its text with, as WM_SETFONT and WM_GETFONT use it;
    // the font must live while the window uses it. Null until one is set.
    void SetFont(CFont* pFont, BOOL bRedraw = TRUE);
    CFont* GetFont() const;

    // Makes this object the window of an existing handle (a registered widget or a
    // window whose object lets go of it); from then on it gets the handle's messages.
    BOOL SubclassWindow(HWND hWnd);
    BOOL SubclassDlgItem(UINT nID, CWnd* pParent);
    // Hands the window back to a temporary object; answers its handle.
    HWND UnsubclassWindow();
    BOOL Attach(HWND hWndNew);
    HWND Detach();

    // Restarting an id replaces its timer; each expiry runs WM_TIMER (or the procedure)
    // on the window's thread. 0 when the window does not exist.
    UINT_PTR SetTimer(UINT_PTR nIDEvent, UINT nElapse, TIMERPROC lpfnTimer = nullptr);
    // FALSE when no timer with the id runs.
    BOOL KillTimer(UINT_PTR nIDEvent);

    // Asks pTarget's route for the state of each child control by its id.
    void UpdateDialogControls(CCmdTarget* pTarget, BOOL bDisableIfNoHndler);

    // The window's widget, for the layer; null for a message-only window or none.
    QWidget* GetWidget() const { return m_widget.data(); }

protected:
    // Makes the widget of the window kind; CWnd's is a plain widget. Called on the GUI
    // thread before the handle exists.
    virtual QWidget* CreateWidget(const CREATESTRUCT& cs, QWidget* parentWidget);
    // The class name of windows of this kind made without one.
    virtual LPCWSTR GetDefaultClassName() const { return L"Window"; }
    // Subclassing hands over an existing widget: kinds that keep pointers into their
    // widget take them here.
    virtual void OnAttachWidget(QWidget* widget) {}
    // Before an object takes over an existing window.
    virtual void PreSubclassWindow() {}
    // DefWindowProc for the message being handled now.
    LRESULT Default();

    // What DefWindowProc does; a handler that calls these lets the widget go on with the
    // event as if the window had not handled it.
    void OnPaint();
    BOOL OnEraseBkgnd(CDC* pDC);
    void OnLButtonDown(UINT nFlags, CPoint point) { Default(); }
    void OnLButtonUp(UINT nFlags, CPoint point) { Default(); }
    void OnLButtonDblClk(UINT nFlags, CPoint point) { Default(); }
    void OnRButtonDown(UINT nFlags, CPoint point) { Default(); }
    void OnRButtonUp(UINT nFlags, CPoint point) { Default(); }
    void OnRButtonDblClk(UINT nFlags, CPoint point) { Default(); }
    void OnMButtonDown(UINT nFlags, CPoint point) { Default(); }
    void OnMButtonUp(UINT nFlags, CPoint point) { Default(); }
    void OnMouseMove(UINT nFlags, CPoint point) { Default(); }
    BOOL OnMouseWheel(UINT nFlags, short zDelta, CPoint pt) { return static_cast<BOOL>(Default()); }
    int OnMouseActivate(CWnd* pDesktopWnd, UINT nHitTest, UINT message) { return static_cast<int>(Default()); }
    void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) { Default(); }
    void OnKeyUp(UINT nChar, UINT nRepCnt, UINT nFlags) { Default(); }
    void OnChar(UINT nChar, UINT nRepCnt, UINT nFlags) { Default(); }
    void OnSetFocus(CWnd* pOldWnd) { Default(); }
    void OnKillFocus(CWnd* pNewWnd) { Default(); }
    void OnSize(UINT nType, int cx, int cy) { Default(); }
    void OnMove(int x, int y) { Default(); }
    void OnContextMenu(CWnd* pWnd, CPoint pos) { Default(); }
    void OnVScroll(UINT nSBCode, UINT nPos, CWnd* pScrollBar) { Default(); }
    void OnHScroll(UINT nSBCode, UINT nPos, CWnd* pScrollBar) { Default(); }
    HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) { return reinterpret_cast<HBRUSH>(Default()); }
    // After the window is gone; windows that own themselves delete this here.
    virtual void PostNcDestroy();

    void OnDestroy() {}
    void OnClose();

    DECLARE_MESSAGE_MAP()

private:
    friend class kez::ui::WidgetBridge;
    friend class CPaintDC;
    friend HWND kez::ui::RegisterWidgetHandle(QWidget*, LPCWSTR, HWND);

    // Whether a message sent for a widget event reached DefWindowProc, which lets the
    // widget go on with the event.
    struct DefaultWatch
    {
        UINT message = 0;
        bool reached = false;
    };
    bool SendForEvent(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult = nullptr);
    // Offers a parent's message to the child it concerns; TRUE when the child handled it.
    static BOOL ReflectToChild(HWND hWndChild, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult);
    BOOL OnReflected(UINT message, UINT code, WPARAM wParam, LPARAM lParam, LRESULT* pResult);
    BOOL OnNotifyMsg(WPARAM wParam, LPARAM lParam, LRESULT* pResult);
    void AttachToWidget(QWidget* widget);
    void ApplyZOrder(const CWnd* pWndInsertAfter);
    void RestackSiblings();
    void ApplyStyleChange(DWORD oldStyle);

    BOOL CreateOnThisThread(CREATESTRUCT& cs, CWnd* pParentWnd, bool messageOnly);
    bool IsOwnerThread() const;
    // Runs fn on the window's thread, waiting when called from another.
    template <class F> void OnOwnerThread(F&& fn) const;
    void CollectSubtree(std::vector<CWnd*>& out);
    void DestroyOnThisThread();
    void StopTimers();

    CWnd* m_pParentWnd = nullptr;
    std::vector<CWnd*> m_children;
    std::shared_ptr<kez::ui::QtWindowTarget> m_target;
    // The object the handle's messages go to; subclassing changes it.
    std::shared_ptr<CWnd*> m_self;
    QPointer<QWidget> m_widget;
    // A child of the widget: gone with it when the widget is deleted from outside.
    QPointer<kez::ui::WidgetBridge> m_bridge;
    UINT m_nID = 0;
    DWORD m_style = 0;
    DWORD m_exStyle = 0;
    std::wstring m_text;
    std::wstring m_className;
    std::map<UINT_PTR, QTimer*> m_timers;
    bool m_destroying = false;
    // A registered widget's handle; FromHandle's wrapper, or the subclassing object.
    bool m_registered = false;
    bool m_temporary = false;
    HFONT m_font = nullptr;
    DefaultWatch* m_defaultWatch = nullptr;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    const MSG* m_currentMsg = nullptr;
    // The update rectangle of the paint event being handled.
    const RECT* m_paintRect = nullptr;
    bool m_skipErase = false;
};

// The deferred form of SetWindowPos: the moves are applied together, with painting of
// their parents held until the last.
HDWP BeginDeferWindowPos(int nNumWindows);
// Null (and the batch dropped) for an unknown handle.
HDWP DeferWindowPos(HDWP hWinPosInfo, HWND hWnd, HWND hWndInsertAfter, int x, int y, int cx, int cy, UINT uFlags);
BOOL EndDeferWindowPos(HDWP hWinPosInfo);
BOOL SetWindowPos(HWND hWnd, HWND hWndInsertAfter, int x, int y, int cx, int cy, UINT uFlags);
int GetClassNameW(HWND hWnd, LPWSTR lpClassName, int nMaxCount);

// GetStockObject(DEFAULT_GUI_FONT): the process-wide font of controls.
HGDIOBJ GetStockObject(int fnObject);

// A small table of window classes by name; a class made by CreateEx with the name of a
// registered class takes its background brush.
BOOL RegisterClassW(const WNDCLASSW* lpWndClass);
BOOL GetClassInfoW(HINSTANCE hInstance, LPCWSTR lpszClassName, LPWNDCLASSW lpWndClass);
// Registers a class named after its values and answers the name, kept for the process.
LPCWSTR AfxRegisterWndClass(UINT nClassStyle, HCURSOR hCursor = nullptr, HBRUSH hbrBackground = nullptr,
                            HICON hIcon = nullptr);
