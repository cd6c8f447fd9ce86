/*
 * Publishes the application object through a process-wide pointer and holds the strings behind its
 * public name pointers. Run binds the object to the calling thread before it enters the loop.
 */
#include "gui/platform/ui/WinApp.h"

#include "base/platform/win/Kernel.h"
#include "gui/platform/ui/UiThread.h"

#include <atomic>

namespace {
std::atomic<CWinApp*> g_app{nullptr};
}

CWinApp::CWinApp(LPCWSTR lpszAppName)
{
    // The object is usually static, so the thread code must not delete it.
    m_bAutoDelete = FALSE;
    SetAppName(lpszAppName);
    g_app.store(this);
}

CWinApp::~CWinApp()
{
    CWinApp* self = this;
    // Clears the pointer only while it still names this object; a later one stays registered.
    g_app.compare_exchange_strong(self, nullptr);
}

void CWinApp::SetAppName(LPCWSTR lpszAppName)
{
    m_appName = lpszAppName ? lpszAppName : L"";
    // The public pointers look into m_appName and must be renewed after every assignment to it.
    m_pszAppName = m_appName.c_str();
    m_pszProfileName = m_pszAppName;
}

void CWinApp::SetRegistryKey(LPCWSTR lpszRegistryKey)
{
    m_registryKey = lpszRegistryKey ? lpszRegistryKey : L"";
    m_pszRegistryKey = m_registryKey.c_str();
    m_pszProfileName = m_pszAppName;
}

void CWinApp::AttachToUiThread()
{
    kez::ui::InitializeUiThread();
    m_nThreadID = ::GetCurrentThreadId();
}

int CWinApp::Run()
{
    AttachToUiThread();
    return RunEventLoop(true);
}

CWinApp* AfxGetApp()
{
    return g_app.load();
}

CWnd* AfxGetMainWnd()
{
    if (CWinThread* thread = AfxGetThread(); thread && thread->m_pMainWnd)
        return thread->m_pMainWnd;
    CWinApp* app = AfxGetApp();
    return app ? app->m_pMainWnd : nullptr;
}
