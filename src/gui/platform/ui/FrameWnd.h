#pragma once

#include "base/platform/win/RuntimeClass.h"
#include "gui/platform/ui/FrameDefs.h"
#include "gui/platform/ui/Menu.h"
#include "gui/platform/ui/Resources.h"
#include "gui/platform/ui/View.h"
#include "gui/platform/ui/Wnd.h"

#include <QPointer>

#include <memory>
#include <string>

class CFrameWnd;
class CMFCToolBarButton;
class CView;
class QMainWindow;

struct HACCEL__;
using HACCEL = HACCEL__*;

class QDockWidget;

namespace kez::ui {
class FrameWidget;

// The docked panes of window across orientation give up lost pixels, shared among their
// dock areas by the areas' extents (the panes of one area keep one extent), each down to
// its smallest size; except keeps its size.
void GiveUpDockSpace(QMainWindow& window, Qt::Orientation orientation, int lost, const QDockWidget* except = nullptr);
} // namespace kez::ui

// A class whose objects the framework makes by run-time class (views and frames in
// CreateView, splitter panes): the class's CreateObject makes an empty object.
#ifndef DECLARE_DYNCREATE
#define DECLARE_DYNCREATE(class_name)                                                                                  \
    DECLARE_DYNAMIC(class_name)                                                                                        \
    static CObject* CreateObject();
#endif
#ifndef IMPLEMENT_DYNCREATE
#define IMPLEMENT_DYNCREATE(class_name, text_name, base_class_name)                                                    \
    CObject* class_name::CreateObject()                                                                                \
    {                                                                                                                  \
        return new class_name;                                                                                         \
    }                                                                                                                  \
    KEZ_IMPLEMENT_RUNTIMECLASS(class_name, text_name, base_class_name, 0xFFFF, class_name::CreateObject)
#endif

// What a frame needs to make its client: the class of the view to create and the frame
// and view it goes with. Members the caller does not use stay null.
struct CCreateContext
{
    const CRuntimeClass* m_pNewViewClass = nullptr;
    CFrameWnd* m_pCurrentFrame = nullptr;
    CView* m_pLastView = nullptr;
    // Documents and templates: kept for the callers that fill them, never read here.
    void* m_pCurrentDoc = nullptr;
    void* m_pNewDocTemplate = nullptr;
};

// The default position and size of a new frame: the platform decides.
extern const CRect rectDefault;

// A frame window over a QMainWindow: a menu bar from a menu template, an icon, an
// accelerator table, and one client window (its view) as the central widget. Top-level
// frames are the application's windows; a frame made as a child (an inner frame inside a
// view or a pane) is a QMainWindow inside its parent, without menu, with its own toolbar
// and status bar areas. Commands reach the active view first, then the frame, then the
// application. A frame deletes itself when its window is gone (not when its creation
// fails: the caller still owns it then).
class CFrameWnd : public CWnd, public CObject
{
    DECLARE_DYNCREATE(CFrameWnd)

public:
    CFrameWnd();
    ~CFrameWnd() override;

    using CWnd::Create;
    // lpszMenuName: a menu template's id given as MAKEINTRESOURCE, or null for none.
    virtual BOOL Create(LPCWSTR lpszClassName, LPCWSTR lpszWindowName, DWORD dwStyle = WS_OVERLAPPEDWINDOW,
                        const RECT& rect = rectDefault, CWnd* pParentWnd = nullptr, LPCWSTR lpszMenuName = nullptr,
                        DWORD dwExStyle = 0, CCreateContext* pContext = nullptr);
    // Creates the frame with the resources of the id: the menu template (top-level frames
    // only), the icon when the program has one of that id, the accelerator table when one
    // is registered, and the title from the string table's entry of the id, if any.
    virtual BOOL LoadFrame(UINT nIDResource, DWORD dwDefaultStyle = WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE,
                           CWnd* pParentWnd = nullptr, CCreateContext* pContext = nullptr);

    // Makes the client: the view of the context's class as AFX_IDW_PANE_FIRST.
    virtual BOOL OnCreateClient(LPCREATESTRUCT lpcs, CCreateContext* pContext);
    // Makes a window of the context's new-view class as the frame's child with the id,
    // which becomes the central widget when it is the first pane. Null when the class
    // cannot be made, is no window, or its creation fails (such a window is left to
    // delete itself, as its kind does).
    CWnd* CreateView(CCreateContext* pContext, UINT nID = AFX_IDW_PANE_FIRST);

    // The view that gets commands first; null until one is set (InitialUpdateFrame sets
    // the first pane's) and after it is destroyed.
    virtual CView* GetActiveView() const;
    virtual void SetActiveView(CView* pViewNew, BOOL bNotify = TRUE);
    // Sends WM_INITIALUPDATE to the frame's views (each view once) and shows the frame.
    virtual void InitialUpdateFrame(void* pDoc, BOOL bMakeVisible);
    // Places the bars and the client; frames with bars of their own override it.
    virtual void RecalcLayout(BOOL bNotify = TRUE);
    // Shows the frame (restoring it when minimised) and brings it to the top.
    virtual void ActivateFrame(int nCmdShow = -1);
    void BringToTop(int nCmdShow);

    // The menu of the menu bar, null without one.
    CMenu* GetMenu() const;
    // Replaces the menu (the frame owns it from then on; null removes it).
    BOOL SetMenu(CMenu* pMenu);
    // Shows the menu's current top-level items in the bar.
    void DrawMenuBar();

    // Menu items and bar buttons without any handler in the route are disabled.
    BOOL m_bAutoMenuEnable = TRUE;

    // The accelerator table of the frame; the frame does not own a loaded one.
    HACCEL m_hAccelTable = nullptr;
    HACCEL GetDefaultAccelerator() const { return m_hAccelTable; }
    BOOL LoadAccelTable(UINT nIDResource);

    // The title: the frame's name, and with FWS_ADDTOTITLE the active view's text after it.
    virtual void OnUpdateFrameTitle(BOOL bAddToTitle);
    void SetTitle(LPCWSTR lpszTitle);
    LPCWSTR GetTitle() const { return m_strTitle.c_str(); }

    // The frame's route: active view, frame, then the application.
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
    // The frame's accelerator table for key messages.
    BOOL PreTranslateMessage(MSG* pMsg) override;
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    BOOL DestroyWindow() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    // The idle update-UI pass of the frame's own bars; the frame's handler of
    // WM_IDLEUPDATECMDUI calls it. Frames with bars override it.
    virtual void OnUpdateFrameBars(BOOL bDisableIfNoHndler);
    // While a frame's close is refused (a pane or a view says no), WM_CLOSE does nothing.
    virtual BOOL CanCloseFrame() { return TRUE; }
    // The tip of a button on a toolbar the frame owns, asked each time the tip is about to
    // show: TRUE with the text, FALSE (here) leaves the toolbar's own tip.
    virtual BOOL GetToolbarButtonToolTipText(CMFCToolBarButton* /*pButton*/, std::wstring& /*strTTText*/)
    {
        return FALSE;
    }

    // The frame's own state in a key (its path below HKEY_CURRENT_USER, as the state
    // store's GetRegSectionPath gives it): here the main window's bar layout. Loading
    // answers TRUE when nothing was saved and FALSE when the saved state does not read;
    // either way the frame then keeps its layout.
    virtual BOOL SaveFrameState(const std::wstring& regPath);
    virtual BOOL LoadFrameState(const std::wstring& regPath);

    // The frame that holds this one; null for a top-level frame.
    CFrameWnd* GetParentFrame() const;
    // Whether the frame is minimised, maximised.
    BOOL IsIconic() const;
    BOOL IsZoomed() const;

    // For the layer: the frame's main window (bars and dock widgets go there).
    QMainWindow* GetMainWindowWidget() const;

protected:
    QWidget* CreateWidget(const CREATESTRUCT& cs, QWidget* parentWidget) override;
    LPCWSTR GetDefaultClassName() const override { return L"AfxFrameOrView"; }
    // A frame deletes itself when its window is gone, except when its creation failed:
    // the caller of Create or LoadFrame then still owns the object.
    void PostNcDestroy() override;

    int OnCreate(LPCREATESTRUCT lpcs);
    void OnClose();
    void OnDestroy();
    // WM_IDLEUPDATECMDUI: the frame's bars; derived handlers call it after their own work.
    void OnIdleUpdateCmdUI();

    // The id whose resources LoadFrame used; 0 for Create.
    UINT m_nIDHelp = 0;
    std::wstring m_strTitle;

    DECLARE_MESSAGE_MAP()

private:
    friend class kez::ui::FrameWidget;

    void ApplyMenu();
    void SetCentralWindow(CWnd* pWnd);

    QPointer<kez::ui::FrameWidget> m_frameWidget;
    std::unique_ptr<CMenu> m_menu;
    // By handle, so that a destroyed view is never answered.
    HWND m_hWndViewActive = nullptr;
    bool m_bInRecalcLayout = false;
    bool m_bCreating = false;
};

// The frame that holds the window: its nearest ancestor that is a frame. Null for none.
CFrameWnd* AfxGetParentFrame(const CWnd* pWnd);
CFrameWnd* AFXGetParentFrame(const CWnd* pWnd);
// The frame at the top of the window's ancestors; null when none is a frame.
CFrameWnd* AfxGetTopLevelFrame(const CWnd* pWnd);

// Destroys the window of a handle; FALSE for a handle that is no window (any more).
BOOL DestroyWindow(HWND hWnd);

// MAKEINTRESOURCE: a small integer id carried as a resource name.
#ifndef MAKEINTRESOURCE
#define MAKEINTRESOURCE(id) (reinterpret_cast<LPCWSTR>(static_cast<ULONG_PTR>(static_cast<WORD>(id))))
#endif
inline bool IS_INTRESOURCE(LPCWSTR name)
{
    return (reinterpret_cast<ULONG_PTR>(name) >> 16) == 0;
}
