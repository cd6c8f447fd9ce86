/*
 * Builds the Add-Ons page around a frame obtained from the factory. A placeholder control marks
 * the frame's rectangle; the data exchange creates the frame there, and OnInitDialog then places
 * it, hides the placeholder and anchors the frame. The content is loaded only when the page is
 * first activated.
 */
#include "gui/properties/DlgPropPageAssignedAddOns.h"

#include "gui/platform/ui/Dialog.h"
#include "gui/properties/DlgPropertySheet.h"
#include "gui/properties/PropertyPageMakers.h"

namespace kez::properties {

void CreateAddOnsPageControls(CWnd& page, SPropPageHeader& header, CStatic& placeholder, UINT id)
{
    header.Create(page, kAddOnsPageWidthDlu);
    const int top = SPropPageHeader::kHeightDlu + 4;
    // Keeps 7 units free at the left, right and bottom: of a width of 300, the placeholder gets
    // 286.
    placeholder.Create(L"Static", L"", WS_CHILD | WS_VISIBLE,
                       ::DialogUnitsToPixels(7, top, kAddOnsPageWidthDlu - 14, kAddOnsPageHeightDlu - top - 7), &page,
                       id);
}

void PlaceAddOnsFrame(CWnd& page, CStatic& placeholder, CWnd& frame)
{
    RECT rect{};
    placeholder.GetWindowRect(&rect);
    // GetWindowRect answers screen coordinates, but a child window is positioned in its parent's
    // client coordinates.
    page.ScreenToClient(&rect);
    frame.SetWindowPos(nullptr, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
                       SWP_NOZORDER | SWP_NOACTIVATE);
    placeholder.EnableWindow(FALSE);
    placeholder.ShowWindow(SW_HIDE);
}

} // namespace kez::properties

CDlgPropPageAssignedAddOns::CDlgPropPageAssignedAddOns(CDlgPropertySheet* pSheet)
    : CDlgPropertyPageBase(pSheet, 'O', IDD, L"Add-&Ons", kTreeIcon)
{
    m_rcInitial =
        ::DialogUnitsToPixels(0, 0, kez::properties::kAddOnsPageWidthDlu, kez::properties::kAddOnsPageHeightDlu);
}

CDlgPropPageAssignedAddOns::~CDlgPropPageAssignedAddOns() = default;

void CDlgPropPageAssignedAddOns::DoDataExchange(CDataExchange* pDX)
{
    CDlgPropertyPageBase::DoDataExchange(pDX);
    // The exchange can run more than once; the frame is made the first time only.
    if (m_pFrame)
        return;
    m_pFrame = kez::properties::CreateAssignedAddOnsFrame();
    RECT rect{};
    m_stPlaceholder.GetWindowRect(&rect);
    ScreenToClient(&rect);
    // A frame without a window is dropped, so OnInitDialog sees one null case for both failures.
    if (m_pFrame && !m_pFrame->Create(*this, IDC_FRAME, rect))
        m_pFrame.reset();
}

BOOL CDlgPropPageAssignedAddOns::OnInitDialog()
{
    if (IsLoadFailed())
        return TRUE;
    // The placeholder must exist before the base call, because DoDataExchange reads its rectangle
    // and OnInitDialog expects the frame right after that call.
    kez::properties::CreateAddOnsPageControls(*this, m_header, m_stPlaceholder, IDC_ST_PLACEHOLDER);
    CDlgPropertyPageBase::OnInitDialog();

    CWnd* frame = m_pFrame ? m_pFrame->GetWindow() : nullptr;
    if (!frame) {
        SetLoadFailed();
        return TRUE;
    }
    SetHeaderControls(&m_header.stIcon, nullptr, nullptr, nullptr);
    kez::properties::PlaceAddOnsFrame(*this, m_stPlaceholder, *frame);

    SPropPageHeader::AddAnchors(*this, TOP_LEFT);
    AddAnchor(frame, TOP_LEFT, BOTTOM_RIGHT);
    m_pWndLastFocus = frame;
    return TRUE;
}

BOOL CDlgPropPageAssignedAddOns::OnSetActive()
{
    CDlgPropertyPageBase::OnSetActive();
    SetHeaderControls(&m_header.stIcon, &m_header.stName, &m_header.stType, &m_header.edUUID);
    // Later activations keep the header and the frame as they are, so the assignments are not
    // requested again.
    if (m_bFirstActivation) {
        m_bFirstActivation = false;
        FillHeader(m_header);
        CWnd* frame = m_pFrame ? m_pFrame->GetWindow() : nullptr;
        if (frame)
            frame->ModifyStyle(WS_BORDER, 0);
        if (const CRowFiles* row = GetFirstRow(); row && m_pFrame)
            m_pFrame->ShowAddOnsOfObject(*row, std::wstring());
    }
    return TRUE;
}

namespace kez::properties {

CDlgPropertyPageBase* NewPropPageAssignedAddOns(CDlgPropertySheet* pSheet)
{
    return new CDlgPropPageAssignedAddOns(pSheet);
}

} // namespace kez::properties
