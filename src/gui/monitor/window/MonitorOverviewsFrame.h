#pragma once

// The monitor window's right column: the overviews of single servers stacked one below the
// other in the order they were opened, without gaps, each as wide as the column. The column
// scrolls when they do not fit; its extent is 505 pixels wide and as tall as the stack.

#include "base/monitor/MonitorServerCheckInfo.h"
#include "gui/platform/ui/FrameWnd.h"
#include "gui/platform/ui/ResizableFormView.h"

#include <cstdint>
#include <deque>
#include <map>

class CMonitorOverviewFrame;

class CMonitorOverviewsFrame : public CResizableFormView
{
    DECLARE_DYNCREATE(CMonitorOverviewsFrame)

public:
    static constexpr UINT IDD = 448;
    static constexpr int kTemplateWidth = 388;
    static constexpr int kTemplateHeight = 311;
    static constexpr int kExtentWidth = 505;

    CMonitorOverviewsFrame();
    ~CMonitorOverviewsFrame() override;

    void OnInitialUpdate() override;

    // The record must not be null.
    void CreateOrActivateMonitorOverviewView(const SServerMonitorData* record);
    bool IsMonitorOverviewViewOpened(const SServerMonitorData* record) const;
    void RemoveMonitorOverviewView(const SServerMonitorData* record);
    // The open overview's view takes a copy of the record and redraws.
    void UpdateMonitorOverviewView(const SServerMonitorData* record) const;

    // Closes the gap a removed overview leaves, or moves the overviews below a resized one.
    void RestackMonitorOverviewViews(CMonitorOverviewFrame* frame, bool removing);
    void FitMonitorOverviewViewsToWidth(int width);

    // Top to bottom.
    const std::deque<CMonitorOverviewFrame*>& GetStack() const { return m_stack; }
    CMonitorOverviewFrame* FindOverview(std::uint16_t serverId) const;
    // The client width an overview takes (scroll bars left out).
    int GetColumnWidth() const;

protected:
    BOOL EraseViewBackground(CDC* pDC, const CRect& rect) override;
    void OnViewResized() override;

    DECLARE_MESSAGE_MAP()

private:
    // The frame's rectangle in the host's client coordinates.
    CRect RectOf(const CMonitorOverviewFrame& frame) const;
    void SetExtent(CSize extent);

    std::map<std::uint16_t, CMonitorOverviewFrame*> m_map;
    std::deque<CMonitorOverviewFrame*> m_stack;
    bool m_bMapped = false;
};
