/*
 * Keeps a scrolling column of overview frames, one for each server id. m_map finds a frame by id
 * and m_stack holds the same frames from top to bottom, so both must change together. Opening
 * appends a frame at the bottom edge of the extent, and removing first closes the gap and then
 * drops the frame from both containers. Child rectangles are in client coordinates, which move
 * with the scroll position, so positions within the stack come from adding the scroll offset back.
 */
#include "gui/monitor/window/MonitorOverviewsFrame.h"

#include "base/utilities/KezDebug.h"
#include "gui/monitor/window/MonitorOverviewFrame.h"
#include "gui/monitor/window/MonitorOverviewView.h"
#include "gui/monitor/window/MonitorServersFrame.h"
#include "gui/platform/ui/DialogSize.h"
#include "gui/platform/ui/Gdi.h"
#include "gui/platform/ui/Resizable.h"

#include <algorithm>
#include <new>

IMPLEMENT_DYNCREATE(CMonitorOverviewsFrame, "CMonitorOverviewsFrame", CView)

namespace {

constexpr COLORREF kWhite = 0xFFFFFF;

// Runs at static initialisation, so both template sizes are registered before a window asks for
// them. The overview's size is also read by CMonitorServersFrame when it works out its first size.
const bool g_templateSizes = [] {
    RegisterDialogSize(CMonitorOverviewsFrame::IDD,
                       SIZE{CMonitorOverviewsFrame::kTemplateWidth, CMonitorOverviewsFrame::kTemplateHeight});
    RegisterDialogSize(CMonitorOverviewView::IDD,
                       SIZE{CMonitorOverviewView::kTemplateWidth, CMonitorOverviewView::kTemplateHeight});
    return true;
}();

} // namespace

BEGIN_MESSAGE_MAP(CMonitorOverviewsFrame, CResizableFormView)
END_MESSAGE_MAP()

CMonitorOverviewsFrame::CMonitorOverviewsFrame() : CResizableFormView(IDD)
{
    (void)g_templateSizes;
}

CMonitorOverviewsFrame::~CMonitorOverviewsFrame() = default;

void CMonitorOverviewsFrame::OnInitialUpdate()
{
    CResizableFormView::OnInitialUpdate();
    // An extent of 0 by 0 stands for an empty stack; CreateOrActivateMonitorOverviewView tests for
    // it. Only after this may FitMonitorOverviewViewsToWidth move frames, hence the flag.
    SetExtent(CSize(0, 0));
    m_bMapped = true;
}

void CMonitorOverviewsFrame::SetExtent(CSize extent)
{
    SetScrollSizes(MM_TEXT, extent);
}

// The result already has the scroll offset taken off: a frame 300 pixels down the stack has top
// 200 while the view is scrolled by 100.
CRect CMonitorOverviewsFrame::RectOf(const CMonitorOverviewFrame& frame) const
{
    return kez::ui::GetRectInAncestor(frame, *this);
}

int CMonitorOverviewsFrame::GetColumnWidth() const
{
    CRect client;
    GetViewClientRect(&client);
    return client.Width();
}

CMonitorOverviewFrame* CMonitorOverviewsFrame::FindOverview(std::uint16_t serverId) const
{
    const auto found = m_map.find(serverId);
    return found == m_map.end() ? nullptr : found->second;
}

// An overview that is already open is only brought forward; it does not take the record's new
// values. When creation fails, m_map, m_stack and the extent stay as they were.
void CMonitorOverviewsFrame::CreateOrActivateMonitorOverviewView(const SServerMonitorData* record)
{
    if (!record) {
        KEZ_REPORT_ERROR(KezDebug::eFailedPrecondition, L"No record for an overview", true);
        return;
    }
    if (CMonitorOverviewFrame* open = FindOverview(record->nServerId)) {
        open->ActivateFrame();
        return;
    }
    auto* frame = new (std::nothrow) CMonitorOverviewFrame(record);
    if (!frame) {
        KEZ_REPORT_ERROR(KezDebug::eOutOfMemory, L"", true);
        return;
    }

    const int columnWidth = GetColumnWidth();
    CSize size;
    // A further overview copies the current size of the lowest one, including a height changed
    // since it opened. Only the first is sized from the template, with the column's width if there
    // is one.
    if (!m_stack.empty()) {
        size = RectOf(*m_stack.back()).Size();
    } else {
        CSize form;
        if (!GetDialogSizeInPixels(CMonitorOverviewView::IDD, form))
            KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"No size of the overview's template", true);
        size = CMonitorOverviewFrame::WindowSizeFor(form);
        if (columnWidth != 0)
            size.cx = columnWidth;
    }
    const CSize extent = GetTotalSize();
    const int extentWidth = extent.cx == 0 && extent.cy == 0 ? kExtentWidth : extent.cx;
    const CPoint scroll = GetScrollPosition();
    // The extent's height is the bottom of the stack, so the new frame starts there. With an
    // extent of 400 and a scroll of 150 its top is at client position 250.
    const CRect rect(CPoint(-scroll.x, extent.cy - scroll.y), size);
    if (!frame->CreateIn(*this, rect)) {
        // A frame whose window was never made is still the caller's.
        if (!frame->GetSafeHwnd())
            delete frame;
        return;
    }

    // A column without width cannot show the frame, so the monitor window grows by the frame's
    // size. The frame is not in m_stack yet, so a resize handled during this call does not refit
    // it.
    if (columnWidth == 0) {
        auto* monitor = dynamic_cast<CMonitorServersFrame*>(GetParentFrame());
        if (monitor)
            monitor->WidenForFirstOverview(RectOf(*frame).Size());
        else
            KEZ_REPORT_ERROR(KezDebug::eFailedPrecondition, L"The host must sit in the monitor window", true);
    }
    if (!m_map.emplace(record->nServerId, frame).second)
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"An overview of the server is open", true);
    m_stack.push_back(frame);
    SetExtent(CSize(extentWidth, extent.cy + RectOf(*frame).Height()));
}

bool CMonitorOverviewsFrame::IsMonitorOverviewViewOpened(const SServerMonitorData* record) const
{
    return record && FindOverview(record->nServerId) != nullptr;
}

// The order matters: restacking needs the frame in m_stack and its window alive to measure it, and
// both containers must forget the frame before its window goes.
void CMonitorOverviewsFrame::RemoveMonitorOverviewView(const SServerMonitorData* record)
{
    if (!record)
        return;
    CMonitorOverviewFrame* frame = FindOverview(record->nServerId);
    if (!frame)
        return;
    RestackMonitorOverviewViews(frame, true);
    m_stack.erase(std::remove(m_stack.begin(), m_stack.end(), frame), m_stack.end());
    m_map.erase(record->nServerId);
    frame->DestroyWindow();
}

// A server without an open overview is an ordinary case and returns silently; results arrive for
// each polled server, shown or not.
void CMonitorOverviewsFrame::UpdateMonitorOverviewView(const SServerMonitorData* record) const
{
    CMonitorOverviewFrame* frame = record ? FindOverview(record->nServerId) : nullptr;
    if (!frame)
        return;
    CMonitorOverviewView* view = frame->GetView();
    if (!view) {
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"An overview without its view", true);
        return;
    }
    view->SetRecord(*record);
}

// When removing, the frame must still be in m_stack. The last frame needs only a new extent; for
// another one, each frame below is moved to the bottom edge of the one above it.
void CMonitorOverviewsFrame::RestackMonitorOverviewViews(CMonitorOverviewFrame* frame, bool removing)
{
    if (m_stack.empty() || !frame)
        return;
    if (m_stack.size() == 1 && removing) {
        SetExtent(CSize(0, 0));
        return;
    }
    const CPoint scroll = GetScrollPosition();
    const CSize extent = GetTotalSize();
    if (frame == m_stack.back()) {
        if (removing) {
            SetExtent(CSize(kExtentWidth, extent.cy - RectOf(*frame).Height()));
            return;
        }
        // Growth of the lowest frame is followed by the scroll position, if the view is scrolled
        // at all. With extent 600 and scroll 100, a frame grown by 50 ends at client 550, so the
        // stack is 650 high and the scroll becomes 150.
        const int stackHeight = RectOf(*frame).bottom + scroll.y;
        SetExtent(CSize(kExtentWidth, stackHeight));
        if (scroll.y >= 1)
            ScrollToPosition(CPoint(scroll.x, scroll.y + stackHeight - extent.cy));
        return;
    }

    auto at = std::find(m_stack.begin(), m_stack.end(), frame);
    if (at == m_stack.end())
        return;
    // Removing the top frame leaves nothing above, so an empty rectangle ending at the scrolled
    // origin stands in. With three frames of 200 and a scroll of 100, the second moves to -100,
    // the third to 100, and the extent becomes 300 + 100 = 400.
    CRect predecessor;
    if (!removing)
        predecessor = RectOf(*frame);
    else if (at == m_stack.begin())
        predecessor = CRect(0, 0, 0, -scroll.y);
    else
        predecessor = RectOf(**(at - 1));
    for (auto next = at + 1; next != m_stack.end(); ++next) {
        const CRect own = RectOf(**next);
        (*next)->MoveWindow(-scroll.x, predecessor.bottom, own.Width(), own.Height(), TRUE);
        predecessor = RectOf(**next);
    }
    SetExtent(CSize(kExtentWidth, predecessor.bottom + scroll.y));
}

void CMonitorOverviewsFrame::FitMonitorOverviewViewsToWidth(int width)
{
    if (!m_bMapped)
        return;
    const CPoint scroll = GetScrollPosition();
    for (CMonitorOverviewFrame* frame : m_stack) {
        // The width limits are reset before the move, since limits set for the earlier width could
        // hold the frame to it, and are set again from the new size afterwards.
        frame->SetMinMaxXTrackSizeToDefaultSize();
        const CRect own = RectOf(*frame);
        frame->MoveWindow(-scroll.x, own.top, width, own.Height(), TRUE);
        frame->SetMinMaxXTrackSizeToActualSize();
    }
}

void CMonitorOverviewsFrame::OnViewResized()
{
    CResizableFormView::OnViewResized();
    FitMonitorOverviewViewsToWidth(GetColumnWidth());
}

BOOL CMonitorOverviewsFrame::EraseViewBackground(CDC* pDC, const CRect& rect)
{
    if (!pDC)
        return FALSE;
    // Returning TRUE reports the background as painted, so no other erase follows.
    pDC->FillSolidRect(&rect, kWhite);
    return TRUE;
}
