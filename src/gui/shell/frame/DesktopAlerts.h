#pragma once

#include "base/utilities/LightLock.h"
#include "gui/platform/ui/DesktopAlert.h"

#include <map>

// The alerts the main frame shows when a message arrives.
constexpr int kDesktopAlertChatMessage = 1;
constexpr int kDesktopAlertServerMessage = 2;

// A desktop alert that tells its owner which kind of alert had its link clicked
// ("CVDesktopAlertWnd::g_cuiMessageURLClicked", wParam the kind, lParam 0).
class CVDesktopAlertWnd : public CMFCDesktopAlertWnd
{
public:
    static const UINT g_cuiMessageURLClicked;

    explicit CVDesktopAlertWnd(int kind) : m_iKind(kind) {}

    int GetKind() const { return m_iKind; }
    // Posts the link message to the owner; FALSE without one.
    BOOL OnClickLinkButton(UINT uiCmdID) override;

private:
    int m_iKind;
};

// The open desktop alerts by kind, at most one each, under the light lock. UI thread.
class CDesktopAlerts
{
public:
    CDesktopAlerts() = default;
    CDesktopAlerts(const CDesktopAlerts&) = delete;
    CDesktopAlerts& operator=(const CDesktopAlerts&) = delete;

    // Kind 1 "A new message arrived!" closes itself after 5 s, kind 2 "A new server
    // message arrived!" stays; an alert of the same kind is replaced. Another kind is
    // reported ("Invalid case value") and shows nothing. The owner gets the link message.
    void ShowDesktopAlert(CWnd* pOwner, int kind, HICON hIcon);
    // lock false when the caller holds the alerts lock already.
    void CloseDesktopAlert(int kind, bool lock);
    // Closes every open alert.
    void CloseAll();

    // The window of the alert of the kind; null when none is open.
    CVDesktopAlertWnd* GetAlert(int kind);

private:
    CVLightLock m_lock;
    std::map<int, HWND> m_alerts;
};
