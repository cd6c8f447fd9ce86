#pragma once

#include "gui/platform/ui/WinThread.h"

#include <string>

// The application object: one per process, usually a static made before the Qt
// application object exists, so its constructor creates no Qt objects. The program's
// main makes the QApplication, then calls InitInstance and, on TRUE, Run.
class CWinApp : public CWinThread
{
public:
    explicit CWinApp(LPCWSTR lpszAppName = nullptr);
    ~CWinApp() override;

    LPCWSTR m_pszAppName = nullptr;
    LPCWSTR m_pszRegistryKey = nullptr;
    LPCWSTR m_pszProfileName = nullptr;

    // The registry key below which the application's settings live; the profile name
    // becomes the application's name.
    void SetRegistryKey(LPCWSTR lpszRegistryKey);
    void SetAppName(LPCWSTR lpszAppName);

    // Binds the object to the calling thread, which becomes the GUI thread; called by
    // Run, and by programs and tests that drive the loop themselves.
    void AttachToUiThread();
    // The application's event loop with idle processing until WM_QUIT (or
    // QCoreApplication::exit); answers ExitInstance's result.
    int Run() override;

private:
    std::wstring m_appName;
    std::wstring m_registryKey;
};

// The process's application object; null before one is constructed.
CWinApp* AfxGetApp();
// The main window of the calling thread's CWinThread, else of the application.
CWnd* AfxGetMainWnd();
