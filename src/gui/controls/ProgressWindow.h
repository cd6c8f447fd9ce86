#pragma once

#include "base/platform/win/WinTypes.h"
#include "gui/controls/PersistentWaitCursor.h"

#include <QIcon>

#include <cstdint>
#include <memory>
#include <string>

class CVThreadProgress;
class CWnd;
class CWndProgress;

// One open progress window, owned by its caller from OpenProgressWindow until
// CloseProgressWindow. Used by one caller thread at a time; not locked.
struct SProgressWindowHandle
{
    SProgressWindowHandle();
    ~SProgressWindowHandle();
    SProgressWindowHandle(const SProgressWindowHandle&) = delete;
    SProgressWindowHandle& operator=(const SProgressWindowHandle&) = delete;

    std::unique_ptr<CPersistentWaitCursor> m_pWaitCursor;
    // Deleted by CloseProgressWindow only once its thread has ended.
    CVThreadProgress* m_pThread = nullptr;
    // Seconds since 1970.
    std::int64_t m_tLastCheck = 0;
    std::int64_t m_tLastDue = 0;
    bool m_bDue = false;
    // 0: the bar runs as a marquee and no positions are sent.
    UINT m_uiTotal = 0;

    // The update throttle: every step-th item and at most once per interval of seconds.
    // The verdict is also kept in m_bDue.
    bool IsProgressUpdateDueByCountAndTime(UINT uiItem, UINT uiStep, WORD wSeconds);
    // The thread's window while its system window exists.
    CWndProgress* GetWindow() const;
};

// The window is up (not yet visible) when this returns; null when no thread could be
// started and no wait cursor was asked for. A negative delay counts as 0; a null icon
// takes the main window's.
SProgressWindowHandle* OpenProgressWindow(const std::wstring& caption, CWnd* pParentWnd, UINT uiTotal, bool bAllowClose,
                                          int iDelayMs, const QIcon& icon, bool bWaitCursor);
// These three post and never block; a caller on the GUI thread applies them at once.
void SetProgressText(SProgressWindowHandle* pHandle, const std::wstring& text);
void SetProgressPos(SProgressWindowHandle* pHandle, int iPos);
void StepProgress(SProgressWindowHandle* pHandle);
bool IsProgressUpdateDue(SProgressWindowHandle* pHandle, UINT uiItem, UINT uiStep, WORD wSeconds);
bool HideProgressWindow(SProgressWindowHandle* pHandle);
// A negative delay is the one given at opening.
bool ShowProgressWindow(SProgressWindowHandle* pHandle, const std::wstring& caption, UINT uiTotal, int iDelayMs,
                        bool bWaitCursor);
// Waits at most 5,000 ms for the progress thread; the handle is gone afterwards.
void CloseProgressWindow(SProgressWindowHandle* pHandle);
