/*
 * Hands the assigned add-ons view to the explorer and the properties sheets. Install registers one
 * shared pane object with the explorer and a factory with the sheets, and the factory makes a new
 * frame holder for each call. The pane object keeps no state and finds its view anew from the
 * frame passed in, while a page's holder keeps the frame it made until that window goes. Requests
 * that find no view are dropped without an error.
 */
#include "gui/addons/AssignedAddOnsSeams.h"

#include "base/abstractdata/RowFiles.h"
#include "base/platform/win/Messages.h"
#include "gui/addons/VAssignedAddOnsFrame.h"
#include "gui/addons/VAssignedAddOnsPaneView.h"
#include "gui/addons/VAssignedAddOnsView.h"
#include "gui/shell/frame/ExploreFrame.h"
#include "gui/shell/frame/ExplorePanes.h"

#include <new>

namespace kez::addons {

// ---- The explore window's pane ----

CVAssignedAddOnsView* CAssignedAddOnsExplorePane::GetPaneView(CVExploreFrame* frame)
{
    // Each step may come up empty, and the cast also gives null when the pane shows a view of
    // another class, so callers test one result.
    CVAssignedAddOnsDockablePane* pane = CVExploreFrame::GetAssignedAddOnsPane(frame);
    auto* inner = pane ? pane->GetInnerFrame() : nullptr;
    auto* host = inner ? dynamic_cast<CVAssignedAddOnsPaneView*>(inner->GetViewWnd()) : nullptr;
    return host ? host->GetAddOnsView() : nullptr;
}

void CAssignedAddOnsExplorePane::ShowAddOnsOfRow(CVExploreFrame* frame, const CRowFiles& row, const std::wstring& text)
{
    if (CVAssignedAddOnsDockablePane* pane = CVExploreFrame::GetAssignedAddOnsPane(frame))
        pane->ShowObject(row, text);
}

void CAssignedAddOnsExplorePane::RemoveObject(CVExploreFrame* frame, unsigned short serverId, const CUUID& uuid)
{
    if (CVAssignedAddOnsView* view = GetPaneView(frame))
        view->RemoveObject(serverId, uuid);
}

void CAssignedAddOnsExplorePane::ClearServer(CVExploreFrame* frame, unsigned short serverId)
{
    if (CVAssignedAddOnsView* view = GetPaneView(frame))
        view->ClearServer(serverId);
}

const CRuntimeClass* CAssignedAddOnsExplorePane::GetPaneViewClass()
{
    return RUNTIME_CLASS(CVAssignedAddOnsPaneView);
}

// ---- The properties pages ----

CAssignedAddOnsPageFrame::~CAssignedAddOnsPageFrame()
{
    if (CVAssignedAddOnsFrame* frame = GetFrame())
        frame->DestroyWindow();
}

CVAssignedAddOnsFrame* CAssignedAddOnsPageFrame::GetFrame()
{
    // The frame object goes with its window, so the handle is asked first; m_pFrame may be stale
    // by then and must be reached through here.
    return m_hFrame && ::IsWindow(m_hFrame) ? m_pFrame : nullptr;
}

bool CAssignedAddOnsPageFrame::Create(CWnd& parent, UINT id, const RECT& rect)
{
    // One holder has one live frame at a time; after its window is destroyed, Create may be called
    // again.
    if (GetFrame())
        return false;
    // The text-only flag is read here, so SetTextOnly takes effect only when called before Create.
    auto* frame = new (std::nothrow) CVAssignedAddOnsFrame(/*objectList=*/false, m_bTextOnly, /*showAtOnce=*/true);
    if (!frame)
        return false;
    // A page may give an empty rectangle and place the frame later.
    const CRect area(rect.left, rect.top, std::max(rect.right, rect.left + 1), std::max(rect.bottom, rect.top + 1));
    // The area is at least one pixel each way: an empty rectangle at 10,10 becomes 10,10,11,11.
    if (!frame->Create(nullptr, kWindowName, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, area, &parent,
                       nullptr, 0, nullptr)) {
        delete frame;
        return false;
    }
    frame->SetDlgCtrlID(static_cast<int>(id));
    m_pFrame = frame;
    m_hFrame = frame->GetSafeHwnd();
    return true;
}

CWnd* CAssignedAddOnsPageFrame::GetWindow()
{
    return GetFrame();
}

CVAssignedAddOnsView* CAssignedAddOnsPageFrame::GetView()
{
    CVAssignedAddOnsFrame* frame = GetFrame();
    CVAssignedAddOnsView* view = frame ? frame->GetViewTyped() : nullptr;
    return view && view->GetSafeHwnd() ? view : nullptr;
}

void CAssignedAddOnsPageFrame::ShowAddOnsOfObject(const CRowFiles& row, const std::wstring& text)
{
    if (CVAssignedAddOnsView* view = GetView())
        view->ShowObject(row, text, nullptr);
}

void CAssignedAddOnsPageFrame::ShowText(const std::wstring& text, const std::wstring& search)
{
    if (CVAssignedAddOnsView* view = GetView())
        view->ShowText(text, search);
}

std::unique_ptr<kez::properties::IAssignedAddOnsFrame> CreateAssignedAddOnsPageFrame()
{
    return std::make_unique<CAssignedAddOnsPageFrame>();
}

// ---- Installation ----

namespace {

CAssignedAddOnsExplorePane& ExplorePane()
{
    // Built on first use and kept until the program ends, so the pointer given to the explorer
    // stays valid.
    static CAssignedAddOnsExplorePane pane;
    return pane;
}

} // namespace

void InstallAssignedAddOnsSeams()
{
    kez::explore::SetAssignedAddOnsView(&ExplorePane());
    kez::properties::SetAssignedAddOnsFrameFactory(&CreateAssignedAddOnsPageFrame);
}

void RemoveAssignedAddOnsSeams()
{
    kez::explore::SetAssignedAddOnsView(nullptr);
    kez::properties::SetAssignedAddOnsFrameFactory(nullptr);
}

} // namespace kez::addons
