#include "gui/shell/frame/DesktopAlerts.h"

#include "base/platform/win/Messages.h"
#include "base/utilities/KezDebug.h"

#include <memory>

const UINT CVDesktopAlertWnd::g_cuiMessageURLClicked =
    ::RegisterWindowMessageW(L"CVDesktopAlertWnd::g_cuiMessageURLClicked");

namespace {

constexpr BYTE kAlertTransparency = 215;
constexpr int kChatAlertAutoCloseMs = 5000;

} // namespace

BOOL CVDesktopAlertWnd::OnClickLinkButton(UINT)
{
    const HWND owner = GetOwnerHwnd();
    if (!owner)
        return FALSE;
    ::PostMessageW(owner, g_cuiMessageURLClicked, static_cast<WPARAM>(m_iKind), 0);
    return TRUE;
}

void CDesktopAlerts::ShowDesktopAlert(CWnd* pOwner, int kind, HICON hIcon)
{
    auto alert = std::make_unique<CVDesktopAlertWnd>(kind);
    alert->SetTransparency(kAlertTransparency);
    alert->SetAnimationType(CMFCDesktopAlertWnd::FADE);
    CMFCDesktopAlertWndInfo info;
    switch (kind) {
    case kDesktopAlertChatMessage:
        info.m_strText = L"A new message arrived!";
        alert->SetAutoCloseTime(kChatAlertAutoCloseMs);
        break;
    case kDesktopAlertServerMessage:
        info.m_strText = L"A new server message arrived!";
        alert->SetAutoCloseTime(0);
        break;
    default:
        KEZ_REPORT_ERROR(KezDebug::eInvalidCaseValue, L"", true);
        return;
    }
    info.m_hIcon = hIcon;
    info.m_strURL = L"Click here to show the chat window";
    info.m_nURLCmdID = CVDesktopAlertWnd::g_cuiMessageURLClicked;
    if (!alert->Create(pOwner, info, nullptr, CPoint(-1, -1)))
        return;
    // The window deletes itself from now on.
    CVDesktopAlertWnd* pAlert = alert.release();

    CVLightLockGuard guard(m_lock);
    CloseDesktopAlert(kind, false);
    if (!m_alerts.emplace(kind, pAlert->GetSafeHwnd()).second)
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", true);
}

void CDesktopAlerts::CloseDesktopAlert(int kind, bool lock)
{
    std::unique_ptr<CVLightLockGuard> guard;
    if (lock)
        guard = std::make_unique<CVLightLockGuard>(m_lock);
    const auto found = m_alerts.find(kind);
    if (found == m_alerts.end())
        return;
    // An alert that closed itself has a dead handle, which finds no window.
    if (CWnd* pWnd = CWnd::FromHandlePermanent(found->second))
        pWnd->DestroyWindow();
    m_alerts.erase(found);
}

void CDesktopAlerts::CloseAll()
{
    CVLightLockGuard guard(m_lock);
    while (!m_alerts.empty())
        CloseDesktopAlert(m_alerts.begin()->first, false);
}

CVDesktopAlertWnd* CDesktopAlerts::GetAlert(int kind)
{
    CVLightLockGuard guard(m_lock);
    const auto found = m_alerts.find(kind);
    return found == m_alerts.end() ? nullptr
                                   : dynamic_cast<CVDesktopAlertWnd*>(CWnd::FromHandlePermanent(found->second));
}
