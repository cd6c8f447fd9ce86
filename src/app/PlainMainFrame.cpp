#include "app/PlainMainFrame.h"

#include "abstractdata/RowLog.h"
#include "platform/ui/WinApp.h"
#include "platform/ui/WindowDefs.h"
#include "platform/win/Messages.h"
#include "utilities/LogMessageBase.h"

namespace {

UINT LogRowMessage()
{
    static const UINT id = ::RegisterWindowMessageW(L"CMainFrame::gm_LogMessage");
    return id;
}

UINT LogMessageMessage()
{
    static const UINT id = ::RegisterWindowMessageW(L"CVMyLogMessageDistributor::m_stcuiLogMessage");
    return id;
}

} // namespace

bool CPlainMainFrame::LoadMainFrame(UINT, DWORD style)
{
    const RECT rect{0, 0, 1024, 768};
    if (!CreateEx(0, L"Frame", L"", style | WS_VISIBLE, rect, nullptr, 0))
        return false;
    m_loaded = true;
    return true;
}

LRESULT CPlainMainFrame::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The rows are owned by the receiver; with no events log they are dropped.
    if (message != 0 && message == LogRowMessage()) {
        delete reinterpret_cast<CRowLog*>(wParam);
        return 0;
    }
    if (message != 0 && message == LogMessageMessage()) {
        delete reinterpret_cast<CVLogMessageBase*>(wParam);
        return 0;
    }
    if (message == WM_CLOSE) {
        DestroyWindow();
        ::PostQuitMessage(0);
        return 0;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}

void CPlainMainFrame::PostNcDestroy()
{
    if (CWinApp* app = AfxGetApp(); app && app->m_pMainWnd == this)
        app->m_pMainWnd = nullptr;
    if (m_loaded)
        delete this;
}

void InstallPlainMainFrameFactory()
{
    kez::shell::SetMainFrameFactory(
        []() -> std::unique_ptr<kez::shell::IMainFrameForApp> { return std::make_unique<CPlainMainFrame>(); });
}
