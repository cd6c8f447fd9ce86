#pragma once

// The warning icon in a status bar pane of a window: shown with its tip, it blinks on the
// window's timer through the two frames of bitmap 638 until the warning is taken back or
// looked at, then shows the still picture of bitmap 639; a double click on the pane posts
// the window a command. UI thread only.

#include "base/platform/win/WinTypes.h"

#include <memory>

class CFMFCStatusBar;
class CWnd;
class QObject;

class CStatusBarWarningPane
{
public:
    static constexpr UINT kTimerBlink = 1;
    static constexpr UINT kBlinkPeriodMs = 500;

    // The owner runs the blink timer and receives the double click's command.
    CStatusBarWarningPane(CWnd& owner, int pane, UINT doubleClickCommand);
    ~CStatusBarWarningPane();
    CStatusBarWarningPane(const CStatusBarWarningPane&) = delete;
    CStatusBarWarningPane& operator=(const CStatusBarWarningPane&) = delete;

    // The icon, 16 pixels wide, with its tip and the double click; it starts blinking and
    // the system beeps.
    void Show(CFMFCStatusBar& statusBar);
    // No icon, no tip, no double click; the pane narrows to one pixel.
    void Hide(CFMFCStatusBar& statusBar);
    // The icon stays, still, until the warning is hidden; without a status bar only the
    // timer stops.
    void StopBlinking(CFMFCStatusBar* statusBar);
    // The owner's timer: answers whether it was the blink timer's tick.
    bool OnTimer(UINT_PTR id, CFMFCStatusBar* statusBar);
    bool IsBlinking() const { return m_bBlinking; }

private:
    void StopTimer();

    CWnd& m_owner;
    int m_pane;
    UINT m_command;
    bool m_bBlinking = false;
    int m_iFrame = 0;
    std::unique_ptr<QObject> m_clicks;
};
