#include "gui/controls/ProgressWindow.h"

#include "base/platform/win/Clock.h"
#include "base/platform/win/Kernel.h"
#include "base/platform/win/Messages.h"
#include "gui/controls/ThreadProgress.h"
#include "gui/controls/WndProgress.h"
#include "gui/platform/ui/UiThread.h"
#include "gui/platform/ui/WinApp.h"
#include "gui/platform/ui/Wnd.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <chrono>

namespace {

constexpr DWORD kCloseWaitMs = 5000;

std::int64_t NowSeconds()
{
    using namespace std::chrono;
    return duration_cast<seconds>(kez::win::CurrentClock().SystemNow().time_since_epoch()).count();
}

struct SPlacement
{
    POINT centre;
    QIcon icon;
};

// GUI thread: the centre of the parent (or the main window) and the main window's icon.
// Without either window the window goes to the middle of the primary screen.
SPlacement FindPlacement(CWnd* pParentWnd, const QIcon& icon)
{
    SPlacement placement;
    placement.icon = icon;
    CWnd* mainWnd = AfxGetMainWnd();
    QWidget* mainWidget = mainWnd ? mainWnd->GetWidget() : nullptr;
    if (placement.icon.isNull() && mainWidget)
        placement.icon = mainWidget->windowIcon();
    QWidget* around = pParentWnd && pParentWnd->GetWidget() ? pParentWnd->GetWidget() : mainWidget;
    QRect rect;
    if (around)
        rect = around->frameGeometry();
    else if (QScreen* screen = QGuiApplication::primaryScreen())
        rect = screen->availableGeometry();
    // As the platform computes it from a window rectangle whose right and bottom are
    // exclusive.
    const int right = rect.x() + rect.width();
    const int bottom = rect.y() + rect.height();
    placement.centre = POINT{(rect.x() + right) / 2, (rect.y() + bottom) / 2};
    return placement;
}

// For a caller on the GUI thread, which keeps the event loop (and so timer 1 and the
// forwarded actions) from running while it works.
CWndProgress* WindowForGuiCaller(SProgressWindowHandle* pHandle)
{
    if (!kez::ui::IsUiThread())
        return nullptr;
    return pHandle->GetWindow();
}

bool PostAction(SProgressWindowHandle* pHandle, WPARAM action, LPARAM lParam)
{
    return pHandle->m_pThread->PostThreadMessage(CVThreadProgress::g_uiMessageAction, action, lParam) != FALSE;
}

} // namespace

SProgressWindowHandle::SProgressWindowHandle() = default;

SProgressWindowHandle::~SProgressWindowHandle() = default;

CWndProgress* SProgressWindowHandle::GetWindow() const
{
    return m_pThread ? m_pThread->GetLiveWindow() : nullptr;
}

bool SProgressWindowHandle::IsProgressUpdateDueByCountAndTime(UINT uiItem, UINT uiStep, WORD wSeconds)
{
    if (wSeconds == 0 && (uiItem == 0 || uiStep < 2)) {
        m_bDue = true;
        return m_bDue;
    }
    if (uiItem != 0 && uiStep >= 2 && uiItem % uiStep != 0) {
        m_bDue = false;
        return m_bDue;
    }
    const std::int64_t now = NowSeconds();
    m_tLastCheck = now;
    if (now < m_tLastDue + wSeconds) {
        m_bDue = false;
        return m_bDue;
    }
    m_tLastDue = now;
    m_bDue = true;
    return m_bDue;
}

SProgressWindowHandle* OpenProgressWindow(const std::wstring& caption, CWnd* pParentWnd, UINT uiTotal, bool bAllowClose,
                                          int iDelayMs, const QIcon& icon, bool bWaitCursor)
{
    auto handle = std::make_unique<SProgressWindowHandle>();
    handle->m_uiTotal = uiTotal;
    if (bWaitCursor)
        handle->m_pWaitCursor = std::make_unique<CPersistentWaitCursor>();

    SPlacement placement;
    if (!kez::ui::RunOnUiThread([&] { placement = FindPlacement(pParentWnd, icon); }))
        placement.icon = icon;

    auto* thread = new CVThreadProgress(caption, placement.icon, placement.centre, uiTotal, bAllowClose, iDelayMs);
    thread->m_bAutoDelete = FALSE;
    if (!AfxBeginThread(thread, 0, 0, 0)) {
        delete thread;
        return handle->m_pWaitCursor ? handle.release() : nullptr;
    }
    if (!thread->WaitUntilReady()) {
        // The thread ended without a window: nothing is left to post to.
        ::WaitForSingleObject(thread->m_hThread, INFINITE);
        delete thread;
        return handle->m_pWaitCursor ? handle.release() : nullptr;
    }
    handle->m_pThread = thread;
    return handle.release();
}

void SetProgressText(SProgressWindowHandle* pHandle, const std::wstring& text)
{
    if (!pHandle || !pHandle->m_pThread)
        return;
    if (CWndProgress* wnd = WindowForGuiCaller(pHandle)) {
        wnd->ApplyText(text);
        wnd->ShowIfDueAndRepaint();
        return;
    }
    auto* copy = new std::wstring(text);
    if (!PostAction(pHandle, CVThreadProgress::ActionText, reinterpret_cast<LPARAM>(copy)))
        delete copy;
}

void SetProgressPos(SProgressWindowHandle* pHandle, int iPos)
{
    if (!pHandle || !pHandle->m_pThread || pHandle->m_uiTotal == 0)
        return;
    if (CWndProgress* wnd = WindowForGuiCaller(pHandle)) {
        wnd->ApplyPos(iPos);
        wnd->ShowIfDueAndRepaint();
        return;
    }
    PostAction(pHandle, CVThreadProgress::ActionPos, static_cast<LPARAM>(iPos));
}

void StepProgress(SProgressWindowHandle* pHandle)
{
    if (!pHandle || !pHandle->m_pThread || pHandle->m_uiTotal == 0)
        return;
    if (CWndProgress* wnd = WindowForGuiCaller(pHandle)) {
        wnd->ApplyStep();
        wnd->ShowIfDueAndRepaint();
        return;
    }
    PostAction(pHandle, CVThreadProgress::ActionStep, 0);
}

bool IsProgressUpdateDue(SProgressWindowHandle* pHandle, UINT uiItem, UINT uiStep, WORD wSeconds)
{
    if (!pHandle)
        return false;
    if (CWndProgress* wnd = WindowForGuiCaller(pHandle))
        wnd->ShowIfDueAndRepaint();
    if (!pHandle->IsProgressUpdateDueByCountAndTime(uiItem, uiStep, wSeconds))
        return false;
    CWndProgress* wnd = pHandle->GetWindow();
    return wnd && wnd->IsShown();
}

bool HideProgressWindow(SProgressWindowHandle* pHandle)
{
    if (!pHandle)
        return false;
    pHandle->m_pWaitCursor.reset();
    CWndProgress* wnd = pHandle->GetWindow();
    if (!wnd)
        return false;
    wnd->Hide();
    return true;
}

bool ShowProgressWindow(SProgressWindowHandle* pHandle, const std::wstring& caption, UINT uiTotal, int iDelayMs,
                        bool bWaitCursor)
{
    if (!pHandle)
        return false;
    if (!bWaitCursor)
        pHandle->m_pWaitCursor.reset();
    else if (!pHandle->m_pWaitCursor)
        pHandle->m_pWaitCursor = std::make_unique<CPersistentWaitCursor>();
    pHandle->m_uiTotal = uiTotal;
    pHandle->m_tLastCheck = 0;
    pHandle->m_tLastDue = 0;
    pHandle->m_bDue = false;
    CWndProgress* wnd = pHandle->GetWindow();
    if (!wnd)
        return false;
    wnd->Restart(caption, uiTotal, iDelayMs);
    return true;
}

void CloseProgressWindow(SProgressWindowHandle* pHandle)
{
    if (!pHandle)
        return;
    pHandle->m_pWaitCursor.reset();
    if (CVThreadProgress* thread = pHandle->m_pThread) {
        // A queue filled to its quota by updates refuses the quit message too; it drains
        // quickly, so try again within the same budget.
        const ULONGLONG deadline = ::GetTickCount64() + kCloseWaitMs;
        while (!thread->PostThreadMessage(WM_QUIT, 0, 0) && ::GetLastError() == ERROR_NOT_ENOUGH_QUOTA &&
               ::GetTickCount64() < deadline)
            ::Sleep(1);
        const ULONGLONG now = ::GetTickCount64();
        const DWORD left = now < deadline ? static_cast<DWORD>(deadline - now) : 0;
        if (::WaitForSingleObject(thread->m_hThread, left) == WAIT_OBJECT_0)
            delete thread;
        pHandle->m_pThread = nullptr;
    }
    delete pHandle;
}
