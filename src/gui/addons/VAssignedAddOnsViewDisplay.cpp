// The assigned add-ons view's display types: their frames and tabs, the current display type
// and the header of the current object.

#include "base/platform/win/Kernel.h"
#include "base/utilities/KezDebug.h"
#include "base/utilities/TextConversion.h"
#include "gui/addons/VAssignedAddOnsDisplayTypeEditView.h"
#include "gui/addons/VAssignedAddOnsFrame.h"
#include "gui/addons/VAssignedAddOnsView.h"

#include <new>

void CVAssignedAddOnsView::CreateDisplayTypes()
{
    m_tabDisplayTypes.InsertItem(eDisplayTypeText, L"Text", eDisplayTypeText);
    m_vecDisplayTypeFrames.push_back(nullptr);
    if (IsTextOnly())
        return;
    m_tabDisplayTypes.InsertItem(eDisplayTypeEdit, L"Edit", eDisplayTypeEdit);
    auto* frame = new (std::nothrow) CVAssignedAddOnsDisplayTypeEditFrame(this);
    if (frame && frame->Create(nullptr, L"Edit", WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, CRect(0, 0, 400, 300),
                               this, nullptr, 0, nullptr)) {
        m_pDisplayTypeEditView = frame->GetViewTyped();
        m_vecDisplayTypeFrames.push_back(frame);
    } else {
        delete frame;
        m_vecDisplayTypeFrames.push_back(nullptr);
    }
    m_tabDisplayTypes.InsertItem(eDisplayTypeXML, L"XML", eDisplayTypeXML);
    m_vecDisplayTypeFrames.push_back(nullptr);
}

void CVAssignedAddOnsView::DestroyDisplayTypes()
{
    for (CFrameWnd*& frame : m_vecDisplayTypeFrames) {
        if (frame && frame->GetSafeHwnd())
            frame->DestroyWindow();
        frame = nullptr;
    }
    m_vecDisplayTypeFrames.clear();
    m_pDisplayTypeEditView = nullptr;
    m_pDisplayTypeTextView = nullptr;
    m_pDisplayTypeXMLView = nullptr;
}

CWnd* CVAssignedAddOnsView::GetCaptionWindow()
{
    return nullptr;
}

void CVAssignedAddOnsView::PlaceDisplayTypeFrame()
{
    if (m_iCurrentDisplayType < 0 || static_cast<std::size_t>(m_iCurrentDisplayType) >= m_vecDisplayTypeFrames.size())
        return;
    CFrameWnd* frame = m_vecDisplayTypeFrames[static_cast<std::size_t>(m_iCurrentDisplayType)];
    if (!frame || !frame->GetSafeHwnd() || !m_tabDisplayTypes.GetSafeHwnd())
        return;
    CRect client;
    GetClientRect(&client);
    CRect area;
    m_tabDisplayTypes.GetWindowRect(&area);
    ScreenToClient(&area);
    m_tabDisplayTypes.AdjustRect(FALSE, &area);
    frame->SetWindowPos(&CWnd::wndTop, client.left, area.top, client.Width(), client.bottom - area.top, 0);
}

void CVAssignedAddOnsView::EnableDisplayTypes(bool enable)
{
    if (m_iCurrentDisplayType >= 0 && static_cast<std::size_t>(m_iCurrentDisplayType) < m_vecDisplayTypeFrames.size())
        if (CFrameWnd* frame = m_vecDisplayTypeFrames[static_cast<std::size_t>(m_iCurrentDisplayType)])
            frame->EnableWindow(enable ? TRUE : FALSE);
    if (m_tabDisplayTypes.GetSafeHwnd())
        m_tabDisplayTypes.EnableWindow(enable ? TRUE : FALSE);
}

void CVAssignedAddOnsView::SwitchDisplayType(int index)
{
    if (index < 0 || index >= m_tabDisplayTypes.GetItemCount() ||
        static_cast<std::size_t>(index) >= m_vecDisplayTypeFrames.size()) {
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", true);
        return;
    }
    if (m_iCurrentDisplayType >= 0 && static_cast<std::size_t>(m_iCurrentDisplayType) < m_vecDisplayTypeFrames.size())
        if (CFrameWnd* previous = m_vecDisplayTypeFrames[static_cast<std::size_t>(m_iCurrentDisplayType)])
            previous->ShowWindow(SW_HIDE);
    m_iCurrentDisplayType = index;
    PlaceDisplayTypeFrame();
    RefreshDisplayTypes(true, false);
    if (CFrameWnd* frame = m_vecDisplayTypeFrames[static_cast<std::size_t>(index)])
        frame->ShowWindow(SW_SHOW);
}

void CVAssignedAddOnsView::RefreshDisplayTypes(bool objectsChanged, bool /*reset*/)
{
    if (m_iCurrentDisplayType == eDisplayTypeEdit && objectsChanged && m_pDisplayTypeEditView &&
        m_pDisplayTypeEditView->GetSafeHwnd())
        m_pDisplayTypeEditView->Display();
}

void CVAssignedAddOnsView::ShowObjectDetails(const CRowFiles* row)
{
    if (!HasObjectList())
        return;
    const bool shown = row && m_usServerId != 0;
    m_stName.SetWindowTextW(shown ? row->GetName().GetText().c_str() : L"");
    m_stType.SetWindowTextW(L"");
    m_edUUID.SetWindowTextW(
        shown
            ? std::wstring(L"{" + kez::utils::Utf8ToWide(CUUID(row->GetUUID()).ToString(CUUID::uuidFmt)) + L"}").c_str()
            : L"");
}

void CVAssignedAddOnsView::OnItemChangedObjects(NMHDR* pNMHDR, LRESULT* pResult)
{
    if (pResult)
        *pResult = 0;
    const auto* change = reinterpret_cast<const NMLISTVIEW*>(pNMHDR);
    if (m_bClosing || m_bDestroying || !change || (change->uChanged & LVIF_STATE) == 0)
        return;
    if (!m_bRemoving && !IsFillRunning())
        UpdateStatusText();
}

void CVAssignedAddOnsView::OnSelChangeTabs(NMHDR*, LRESULT* pResult)
{
    if (pResult)
        *pResult = 0;
    SwitchDisplayType(m_tabDisplayTypes.GetCurSel());
}
