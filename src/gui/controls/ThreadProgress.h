#pragma once

#include "gui/platform/ui/WinThread.h"
#include "gui/platform/ui/WindowDefs.h"

#include <QIcon>

#include <atomic>
#include <string>

class CWndProgress;

// The progress thread: a user-interface thread whose queue takes the window's updates, so
// posting one never blocks the caller. The window itself lives on the GUI thread (where
// Qt makes widgets); each action is handed on to it there without waiting.
class CVThreadProgress : public CWinThread
{
public:
    // wParam: the action; lParam: an owned std::wstring* for ActionText, the position for
    // ActionPos, unused for ActionStep.
    static const UINT g_uiMessageAction;
    enum : WPARAM
    {
        ActionText = 1,
        ActionStep = 2,
        ActionPos = 3,
    };

    CVThreadProgress(const std::wstring& caption, const QIcon& icon, POINT centre, UINT total, bool allowClose,
                     int delayMs);
    ~CVThreadProgress() override;

    BOOL InitInstance() override;
    int ExitInstance() override;

    // The window object while it exists.
    CWndProgress* GetWindow() const { return m_pWnd.load(); }
    // The window while its system window exists too; safe from any thread.
    CWndProgress* GetLiveWindow() const;
    HANDLE GetReadyEvent() const { return m_hReady; }
    // The window's handle once it was created; it stays invalid after the window is gone.
    HWND GetWindowHandle() const { return m_hWndProgress.load(); }
    // Blocks until the window exists or the thread has ended without one; true for the
    // former. The thread must have been started.
    bool WaitUntilReady();

protected:
    void OnAction(WPARAM wParam, LPARAM lParam);

    DECLARE_MESSAGE_MAP()

private:
    std::atomic<CWndProgress*> m_pWnd{nullptr};
    // The window's handle, for actions that reach the GUI thread after it was destroyed.
    std::atomic<HWND> m_hWndProgress{nullptr};
    HANDLE m_hReady = nullptr;
};
