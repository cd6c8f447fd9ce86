/*
 * Shows a warning icon in one status bar pane and blinks it on a timer of the owner window. Show
 * starts the timer, the owner passes its ticks to OnTimer, and StopBlinking or Hide ends it;
 * m_bBlinking tells all of them whether the timer is running. Double clicks reach the owner
 * through an event filter on the pane's label, made by the first Show and used again by later
 * ones.
 */
#include "gui/controls/StatusBarWarningPane.h"

#include "base/platform/win/Messages.h"
#include "gui/controls/FMFCStatusBar.h"
#include "gui/platform/ui/Beep.h"
#include "gui/platform/ui/Resources.h"
#include "gui/platform/ui/Wnd.h"

#include <QEvent>
#include <QIcon>
#include <QLabel>
#include <QObject>
#include <QPixmap>

namespace {

// The two frames of the blinking and the still picture, made once for every pane; the
// handles live as long as the process, so a status bar that outlives its pane never holds
// a freed one.
struct SWarningIcons
{
    HICON frames[2];
    HICON still;
};

const SWarningIcons& WarningIcons()
{
    static const SWarningIcons icons = [] {
        SWarningIcons made{};
        const QPixmap strip = kez::ui::LoadBitmapPixmap(IDB_WARNING_BLINK);
        const int side = strip.height();
        // The frames are squares lying side by side, as high as the strip: at a height of 16 they
        // start at x = 0 and x = 16.
        for (int i = 0; i < 2; ++i)
            made.frames[i] = CreateIconHandle(QIcon(strip.copy(i * side, 0, side, side)));
        made.still = CreateIconHandle(QIcon(kez::ui::LoadBitmapPixmap(IDB_WARNING_STILL)));
        return made;
    }();
    return icons;
}

// Posts the command to the owner for a double click on the pane.
class CWarningPaneClicks : public QObject
{
public:
    // Keeps a reference to the owner's handle, not a copy, so a click uses the handle of that
    // moment and posts nothing while it is null. The owner object must outlive the filter.
    CWarningPaneClicks(HWND& owner, UINT command) : m_owner(owner), m_command(command) {}

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event && event->type() == QEvent::MouseButtonDblClick && m_owner)
            ::PostMessageW(m_owner, WM_COMMAND, m_command, 0);
        return QObject::eventFilter(watched, event);
    }

private:
    HWND& m_owner;
    UINT m_command;
};

} // namespace

CStatusBarWarningPane::CStatusBarWarningPane(CWnd& owner, int pane, UINT doubleClickCommand)
    : m_owner(owner), m_pane(pane), m_command(doubleClickCommand)
{
}

CStatusBarWarningPane::~CStatusBarWarningPane() = default;

void CStatusBarWarningPane::Show(CFMFCStatusBar& statusBar)
{
    statusBar.SetPaneWidth(m_pane, 16);
    statusBar.SetPaneIcon(m_pane, WarningIcons().frames[0], TRUE);
    if (QLabel* label = statusBar.GetPaneLabel(m_pane)) {
        label->setToolTip(QStringLiteral("Important information! -> Double click here for details!"));
        if (!m_clicks)
            m_clicks = std::make_unique<CWarningPaneClicks>(m_owner.m_hWnd, m_command);
        // Qt keeps a filter once per object, so calling Show again does not make one double click
        // post two commands.
        label->installEventFilter(m_clicks.get());
    }
    // If no timer can be set, the icon stays on its first frame and m_bBlinking keeps its value.
    if (m_owner.GetSafeHwnd() && m_owner.SetTimer(kTimerBlink, kBlinkPeriodMs) != 0) {
        m_bBlinking = true;
        m_iFrame = 0;
    }
    MessageBeep(MB_ICONEXCLAMATION);
}

void CStatusBarWarningPane::Hide(CFMFCStatusBar& statusBar)
{
    // Stopped before the icon is cleared, so that no later tick draws a frame into the emptied
    // pane.
    StopTimer();
    statusBar.SetPaneIcon(m_pane, nullptr, TRUE);
    statusBar.SetPaneWidth(m_pane, 1);
    if (QLabel* label = statusBar.GetPaneLabel(m_pane)) {
        label->setToolTip(QString());
        if (m_clicks)
            label->removeEventFilter(m_clicks.get());
    }
}

void CStatusBarWarningPane::StopBlinking(CFMFCStatusBar* statusBar)
{
    if (!m_bBlinking)
        return;
    StopTimer();
    if (statusBar)
        statusBar->SetPaneIcon(m_pane, WarningIcons().still, TRUE);
}

bool CStatusBarWarningPane::OnTimer(UINT_PTR id, CFMFCStatusBar* statusBar)
{
    if (id != kTimerBlink)
        return false;
    // A tick still in the queue after the timer was stopped is claimed but draws nothing.
    if (m_bBlinking && statusBar) {
        m_iFrame = 1 - m_iFrame;
        statusBar->SetPaneIcon(m_pane, WarningIcons().frames[m_iFrame], TRUE);
    }
    return true;
}

void CStatusBarWarningPane::StopTimer()
{
    // A timer goes with its window, so without one only the flag needs clearing.
    if (m_bBlinking && m_owner.GetSafeHwnd())
        m_owner.KillTimer(kTimerBlink);
    m_bBlinking = false;
}
