#pragma once

// The "Monitor servers" window: a top-level frame with its own taskbar button, split into
// the list of monitored servers on the left and the column of overviews on the right. A new
// window has room for the list and one overview; a column narrowed to nothing gets its width
// back when the first overview opens.

#include "gui/platform/ui/FrameWndEx.h"
#include "gui/platform/ui/ResizableSplitterWndDecent.h"

class CMonitorOverviewsFrame;
class CMonitorServersTreeView;

// The bar keeps 50 pixels from either side.
class CMonitorServerSplitterWnd : public CResizableSplitterWndDecent
{
public:
    static constexpr int kMargin = 50;

    CMonitorServerSplitterWnd() = default;

    void StartTracking(int ht) override;
    const CRect& GetTrackingLimits() const { return m_rectLimit; }
};

class CMonitorServersFrame : public CFrameWndEx
{
public:
    static constexpr wchar_t kTitle[] = L"Monitor servers";
    static constexpr wchar_t kStateSection[] = L"\\monitorservers";
    static constexpr wchar_t kMainSection[] = L"\\main";
    static constexpr int kColumnMargin = 50;

    CMonitorServersFrame();
    ~CMonitorServersFrame() override;

    using CFrameWndEx::Create;
    virtual BOOL Create(const RECT& rect, CWnd* pParentWnd);

    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    BOOL OnCreateClient(LPCREATESTRUCT lpcs, CCreateContext* pContext) override;
    // Esc closes the window, whichever of its children has the focus.
    BOOL PreTranslateMessage(MSG* pMsg) override;

    // Hides the window, saves its state below the current layout's "\monitorservers" and
    // destroys it; the registry base goes back to the layout's "\main".
    void Remove();

    // The first overview opened into a column without width: the window grows by it and
    // becomes just tall enough for it; the list keeps its width.
    void WidenForFirstOverview(CSize overview);
    // Narrowing the window keeps 50 pixels for the overviews column.
    void ApplyColumnRule(int clientWidth);

    CMonitorServersTreeView* GetTreeView() const { return m_pTreeView; }
    CMonitorOverviewsFrame* GetOverviews() const { return m_pOverviews; }
    CMonitorServerSplitterWnd& GetSplitter() { return m_wndSplitter; }
    bool IsCreated() const { return m_bCreated; }

protected:
    int OnCreate(LPCREATESTRUCT lpcs);
    void OnSize(UINT nType, int cx, int cy);
    void OnClose();

    DECLARE_MESSAGE_MAP()

private:
    // The first size: the list's template, the splitter and one overview, centred over the
    // owner.
    void ApplyFirstSize();

    CMonitorServerSplitterWnd m_wndSplitter;
    CMonitorServersTreeView* m_pTreeView = nullptr;
    CMonitorOverviewsFrame* m_pOverviews = nullptr;
    bool m_bCreated = false;
    int m_nLastClientWidth = -1;
};
