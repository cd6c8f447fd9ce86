#include "gui/properties/DlgPropPageAssignedAddOns.h"

#include "gui/platform/ui/Dialog.h"
#include "gui/properties/DlgPropertySheet.h"
#include "gui/properties/PropertyPageMakers.h"

namespace {

constexpr int kPageWidthDlu = 300;
constexpr int kPageHeightDlu = 200;

} // namespace

CDlgPropPageAssignedAddOns::CDlgPropPageAssignedAddOns(CDlgPropertySheet* pSheet)
    : CDlgPropertyPageBase(pSheet, 'O', IDD, L"Add-&Ons", kTreeIcon)
{
    m_rcInitial = ::DialogUnitsToPixels(0, 0, kPageWidthDlu, kPageHeightDlu);
}

CDlgPropPageAssignedAddOns::~CDlgPropPageAssignedAddOns() = default;

void CDlgPropPageAssignedAddOns::DoDataExchange(CDataExchange* pDX)
{
    CDlgPropertyPageBase::DoDataExchange(pDX);
    if (m_pFrame)
        return;
    m_pFrame = kez::properties::CreateAssignedAddOnsFrame();
    RECT rect{};
    m_stPlaceholder.GetWindowRect(&rect);
    ScreenToClient(&rect);
    if (m_pFrame && !m_pFrame->Create(*this, IDC_FRAME, rect))
        m_pFrame.reset();
}

BOOL CDlgPropPageAssignedAddOns::OnInitDialog()
{
    if (IsLoadFailed())
        return TRUE;
    m_header.Create(*this, kPageWidthDlu);
    const int top = SPropPageHeader::kHeightDlu + 4;
    m_stPlaceholder.Create(L"Static", L"", WS_CHILD | WS_VISIBLE,
                           ::DialogUnitsToPixels(7, top, kPageWidthDlu - 14, kPageHeightDlu - top - 7), this,
                           IDC_ST_PLACEHOLDER);
    CDlgPropertyPageBase::OnInitDialog();

    CWnd* frame = m_pFrame ? m_pFrame->GetWindow() : nullptr;
    if (!frame) {
        SetLoadFailed();
        return TRUE;
    }
    SetHeaderControls(&m_header.stIcon, nullptr, nullptr, nullptr);
    RECT rect{};
    m_stPlaceholder.GetWindowRect(&rect);
    ScreenToClient(&rect);
    frame->SetWindowPos(nullptr, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
                        SWP_NOZORDER | SWP_NOACTIVATE);
    m_stPlaceholder.EnableWindow(FALSE);
    m_stPlaceholder.ShowWindow(SW_HIDE);

    SPropPageHeader::AddAnchors(*this, TOP_LEFT);
    AddAnchor(frame, TOP_LEFT, BOTTOM_RIGHT);
    m_pWndLastFocus = frame;
    return TRUE;
}

BOOL CDlgPropPageAssignedAddOns::OnSetActive()
{
    CDlgPropertyPageBase::OnSetActive();
    SetHeaderControls(&m_header.stIcon, &m_header.stName, &m_header.stType, &m_header.edUUID);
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
