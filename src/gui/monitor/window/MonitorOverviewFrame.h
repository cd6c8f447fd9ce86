#pragma once

// One server's overview inside the monitor window's overviews column: a small child window
// with a tool-window caption (the title and a close box) around one CMonitorOverviewView.
// Only its bottom edge sizes it; it cannot be moved. It lives until its host destroys it.

#include "base/monitor/MonitorServerCheckInfo.h"
#include "gui/platform/ui/FrameDefs.h"
#include "gui/platform/ui/ResizableFrame.h"

#include <string>

class CMonitorOverviewView;
class CMonitorOverviewsFrame;

class CMonitorOverviewFrame : public CResizableFrame
{
public:
    // The caption and the sizing border the window draws itself, in pixels.
    static constexpr int kCaptionHeight = 18;
    static constexpr int kBorder = 3;
    static constexpr int kMinTrackHeight = 200;
    static constexpr int kMaxTrackHeight = 10000000;
    static constexpr DWORD kStyle =
        WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME;
    static constexpr DWORD kExStyle = WS_EX_TOOLWINDOW;
    static constexpr wchar_t kClassName[] = L"KezMonitorOverviewFrame";

    // Keeps the record (owned by the server list's item); no window yet.
    explicit CMonitorOverviewFrame(const SServerMonitorData* record);
    ~CMonitorOverviewFrame() override;

    // The window at rect of the host's client area, titled for the record's server.
    BOOL CreateIn(CMonitorOverviewsFrame& host, const RECT& rect);

    const SServerMonitorData* GetRecord() const { return m_pRecord; }
    CMonitorOverviewView* GetView() const { return m_pView; }
    // Shows the window and brings it to the top of its siblings.
    void ActivateFrame();

    // The window size around a client (the view) of the size, as the style's borders and
    // caption make it.
    static CSize WindowSizeFor(CSize client);
    // The answer of a point in the window's own coordinates before the rules below: the
    // border parts, the caption, the close box or the client.
    UINT DefaultHitTest(CPoint point) const;
    // Only the bottom edge sizes: left, right, top and the top corners answer nowhere, the
    // bottom corners the bottom edge.
    static UINT AdjustHitTest(UINT defaultAnswer);
    UINT OnNcHitTest(CPoint point) const { return AdjustHitTest(DefaultHitTest(point)); }

    // Width fixed at the current one, height between 200 and 10000000 pixels; or no limits.
    void SetMinMaxXTrackSizeToActualSize();
    void SetMinMaxXTrackSizeToDefaultSize();

    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    void SetWindowTextW(LPCWSTR lpszString) override;

protected:
    QWidget* CreateWidget(const CREATESTRUCT& cs, QWidget* parentWidget) override;
    LPCWSTR GetDefaultClassName() const override { return kClassName; }

    int OnCreate(LPCREATESTRUCT lpCreateStruct);
    BOOL OnCreateClient();
    void OnClose();
    LRESULT OnSizeMessage(WPARAM wParam, LPARAM lParam);

    DECLARE_MESSAGE_MAP()

private:
    CMonitorOverviewsFrame* GetHost() const;
    void PlaceView();

    const SServerMonitorData* m_pRecord;
    int m_nLastHeight = 0;
    CMonitorOverviewView* m_pView = nullptr;
};
