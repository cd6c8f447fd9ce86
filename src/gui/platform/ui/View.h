#pragma once

#include "base/platform/win/RuntimeClass.h"
#include "gui/platform/ui/Gdi.h"
#include "gui/platform/ui/MessageMap.h"
#include "gui/platform/ui/Wnd.h"

#include <QPointer>

class QPainter;
class QRect;
class QWheelEvent;
class CFrameWnd;

namespace kez::ui {
class ViewWidget;
} // namespace kez::ui

// A window that draws its content in OnDraw and is told once, by WM_INITIALUPDATE, that
// its content is ready to show. Without a document or frame: whoever creates the view
// sends WM_INITIALUPDATE (or calls SendInitialUpdate). A view deletes itself when its
// window is destroyed, unless a derived class's PostNcDestroy says otherwise; a view
// destroyed by its own destructor (one on the stack) does not. A frame makes its views
// by run-time class and sends them WM_INITIALUPDATE itself.
class CView : public CWnd, public CObject
{
    DECLARE_DYNAMIC(CView)

public:
    CView();
    ~CView() override;

    // The frame the view sits in; null when no ancestor is a frame.
    CFrameWnd* GetParentFrame() const;

    virtual void OnInitialUpdate() {}
    virtual void OnDraw(CDC* pDC) {}
    // Before OnDraw: a scrolled view moves the context's origin here.
    virtual void OnPrepareDC(CDC* pDC) {}
    void SendInitialUpdate() { SendMessage(WM_INITIALUPDATE); }
    // Whether WM_INITIALUPDATE reached the view.
    BOOL HadInitialUpdate() const { return m_bInitialUpdateDone; }

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    friend class kez::ui::ViewWidget;

    QWidget* CreateWidget(const CREATESTRUCT& cs, QWidget* parentWidget) override;
    void PostNcDestroy() override { delete this; }

    // Before OnPrepareDC and OnDraw: TRUE when the background was painted here; the view
    // then paints nothing under its content.
    virtual BOOL EraseViewBackground(CDC* pDC, const CRect& rect) { return FALSE; }
    // The wheel over the view or over a child that did not take it; TRUE when used.
    virtual BOOL OnViewWheel(UINT nFlags, short zDelta, CPoint pt) { return FALSE; }
    // After the widget took its new size (and WM_SIZE ran).
    virtual void OnViewResized() {}
    // A widget was made inside the view's widget.
    virtual void OnViewChildAdded() {}

    LRESULT HandleInitialUpdate(WPARAM, LPARAM);

    DECLARE_MESSAGE_MAP()

private:
    QPointer<kez::ui::ViewWidget> m_viewWidget;
    BOOL m_bInitialUpdateDone = FALSE;
};
