#include "gui/controls/ThreadProgress.h"

#include "base/platform/win/Kernel.h"
#include "base/platform/win/Messages.h"
#include "gui/controls/WndProgress.h"
#include "gui/platform/ui/UiThread.h"

#include <memory>

namespace {

// The window of a handle if it still exists; handles are never reused.
CWndProgress* LiveWindow(HWND hwnd)
{
    return dynamic_cast<CWndProgress*>(CWnd::FromHandlePermanent(hwnd));
}

} // namespace

// The lParam's meaning depends on the action, so no ownership is declared for the id: the
// receiver frees a text itself, and a sender whose post fails frees it.
const UINT CVThreadProgress::g_uiMessageAction = ::RegisterWindowMessageW(L"CVThreadProgress::g_uiMessageAction");

BEGIN_MESSAGE_MAP(CVThreadProgress, CWinThread)
ON_REGISTERED_THREAD_MESSAGE(CVThreadProgress::g_uiMessageAction, &CVThreadProgress::OnAction)
END_MESSAGE_MAP()

CVThreadProgress::CVThreadProgress(const std::wstring& caption, const QIcon& icon, POINT centre, UINT total,
                                   bool allowClose, int delayMs)
{
    SetThreadName("Progress window");
    m_hReady = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    m_pWnd = new CWndProgress(caption, icon, centre, total, allowClose, delayMs);
}

CVThreadProgress::~CVThreadProgress()
{
    // Only a window that was never created is still ours here; a created one deletes itself.
    if (CWndProgress* wnd = m_pWnd.exchange(nullptr); wnd && !m_hWndProgress.load())
        delete wnd;
    // Closed here rather than on exit: the opener may still be waiting on it.
    if (m_hReady)
        ::CloseHandle(m_hReady);
}

BOOL CVThreadProgress::InitInstance()
{
    CWndProgress* wnd = m_pWnd.load();
    if (!wnd || !m_hReady)
        return FALSE;
    wnd->SetDeletedHook([this] { m_pWnd = nullptr; });
    if (wnd->Create(CWndProgress::IDD, nullptr)) {
        m_hWndProgress = wnd->GetSafeHwnd();
        m_pMainWnd = wnd;
        ::SetEvent(m_hReady);
        return TRUE;
    }
    m_pMainWnd = nullptr;
    // A window that failed after its handle existed was destroyed and has deleted itself
    // (the hook cleared the pointer).
    if (CWndProgress* left = m_pWnd.exchange(nullptr))
        delete left;
    return FALSE;
}

int CVThreadProgress::ExitInstance()
{
    if (HWND hwnd = m_hWndProgress.load()) {
        // On the GUI thread itself, so the window's teardown never runs inside a call the
        // window's own target is still answering.
        kez::ui::RunOnUiThread([hwnd] {
            if (CWndProgress* wnd = LiveWindow(hwnd))
                wnd->DestroyWindow();
        });
    }
    m_pMainWnd = nullptr;
    return CWinThread::ExitInstance();
}

CWndProgress* CVThreadProgress::GetLiveWindow() const
{
    const HWND hwnd = m_hWndProgress.load();
    CWndProgress* wnd = m_pWnd.load();
    return hwnd && wnd && ::IsWindow(hwnd) ? wnd : nullptr;
}

bool CVThreadProgress::WaitUntilReady()
{
    if (!m_hReady || !m_hThread)
        return false;
    const HANDLE objects[2] = {m_hReady, m_hThread};
    const DWORD result = ::WaitForMultipleObjects(2, objects, FALSE, INFINITE);
    if (result == WAIT_OBJECT_0)
        return true;
    // The thread may have ended after signalling.
    return ::WaitForSingleObject(m_hReady, 0) == WAIT_OBJECT_0;
}

void CVThreadProgress::OnAction(WPARAM wParam, LPARAM lParam)
{
    std::unique_ptr<std::wstring> text;
    if (wParam == ActionText)
        text.reset(reinterpret_cast<std::wstring*>(lParam));
    const HWND hwnd = m_hWndProgress.load();
    if (!hwnd || (wParam != ActionText && wParam != ActionStep && wParam != ActionPos))
        return;
    if (wParam == ActionText) {
        kez::ui::PostToUiThread([hwnd, value = std::move(*text)] {
            if (CWndProgress* wnd = LiveWindow(hwnd))
                wnd->ApplyText(value);
        });
    } else if (wParam == ActionStep) {
        kez::ui::PostToUiThread([hwnd] {
            if (CWndProgress* wnd = LiveWindow(hwnd))
                wnd->ApplyStep();
        });
    } else {
        const int pos = static_cast<int>(lParam);
        kez::ui::PostToUiThread([hwnd, pos] {
            if (CWndProgress* wnd = LiveWindow(hwnd))
                wnd->ApplyPos(pos);
        });
    }
}
