#pragma once

#include "platform/ui/CmdTarget.h"
#include "platform/win/MessageWindowTarget.h"

#include <QPointer>
#include <QWidget>

#include <map>
#include <memory>
#include <string>
#include <vector>

class QTimer;

namespace kez::ui {
class QtWindowTarget;
class WidgetBridge;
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

    HWND GetSafeHwnd() const { return m_hWnd; }
    operator HWND() const { return GetSafeHwnd(); }
    // The window object of a handle; null for a handle that is not a window of this layer.
    static CWnd* FromHandlePermanent(HWND hWnd);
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
    // The window's text: the title here; a control's content where the control overrides it.
    virtual void SetWindowTextW(LPCWSTR lpszString);
    void SetWindowText(LPCWSTR lpszString) { SetWindowTextW(lpszString); }
    // Copies at most nMaxCount - 1 characters and a terminator; answers the copied count.
    int GetWindowTextW(LPWSTR lpszStringBuf, int nMaxCount) const;
    virtual void GetWindowText(std::wstring& text) const;
    DWORD GetStyle() const { return m_style; }
    DWORD GetExStyle() const { return m_exStyle; }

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
    // After the window is gone; windows that own themselves delete this here.
    virtual void PostNcDestroy();

    void OnDestroy() {}
    void OnClose();

    DECLARE_MESSAGE_MAP()

private:
    friend class kez::ui::WidgetBridge;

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
    QPointer<QWidget> m_widget;
    kez::ui::WidgetBridge* m_bridge = nullptr;
    UINT m_nID = 0;
    DWORD m_style = 0;
    DWORD m_exStyle = 0;
    std::wstring m_text;
    std::map<UINT_PTR, QTimer*> m_timers;
    bool m_destroying = false;
};
