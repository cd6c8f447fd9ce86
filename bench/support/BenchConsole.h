#pragma once

// Needs src and tests on the include path and kez_app among the benchmark's libraries.

#include "gui/shell/FakeMainFrame.h"

#include "app/Startup.h"
#include "gui/shell/frame/MainFrame.h"
#include "gui/shell/startup/KezDbManagerShellApp.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>

#include <cstdio>
#include <memory>

namespace kez::bench {

// The console as the explorer's benchmarks run it: the application with every seam, a
// stand-in main window, and a main frame of its own holding the explorer, as the explorer's
// tests have it. The destructor takes it all down again.
class CBenchConsole
{
public:
    explicit CBenchConsole(char* program) : m_argv{program, nullptr}, m_application(m_argc, m_argv) {}
    CBenchConsole(const CBenchConsole&) = delete;
    CBenchConsole& operator=(const CBenchConsole&) = delete;

    ~CBenchConsole()
    {
        if (m_mainFrame)
            m_mainFrame->DestroyWindow();
        if (m_app && m_app->m_pMainWnd)
            m_app->m_pMainWnd->DestroyWindow();
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (m_app)
            m_app->ExitInstance();
        kez::app::RemoveSeams();
        m_app.reset();
        if (m_factorySet)
            kez::shell::SetMainFrameFactory(m_previousFactory);
    }

    // Starts the application and shows the main frame at 1280 by 900; false, with the reason on
    // standard error, when either fails.
    bool Start()
    {
        m_app = std::make_unique<CKezDbManagerShellApp>();
        m_app->AttachToUiThread();
        kez::app::InstallSeams(*m_app);
        m_previousFactory = kez::shell::SetMainFrameFactory([this]() -> std::unique_ptr<kez::shell::IMainFrameForApp> {
            return std::make_unique<kez::test::FakeMainFrame>(m_record);
        });
        m_factorySet = true;
        if (!m_app->InitInstance()) {
            std::fprintf(stderr, "start-up failed\n");
            return false;
        }
        m_mainFrame = new CMainFrame;
        if (!m_mainFrame->LoadMainFrame(IDR_MAINFRAME, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE)) {
            std::fprintf(stderr, "no main frame\n");
            return false;
        }
        m_mainFrame->MoveWindow(0, 0, 1280, 900);
        m_mainFrame->ShowWindow(SW_SHOW);
        // The first layout and paint settle.
        QElapsedTimer settle;
        settle.start();
        while (settle.elapsed() < 200)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        return true;
    }

    CKezDbManagerShellApp& App() { return *m_app; }
    CMainFrame* MainFrame() const { return m_mainFrame; }

private:
    int m_argc = 1;
    char* m_argv[2];
    QApplication m_application;
    std::unique_ptr<CKezDbManagerShellApp> m_app;
    kez::test::FakeMainFrame::Record m_record;
    kez::shell::MainFrameFactory m_previousFactory;
    bool m_factorySet = false;
    CMainFrame* m_mainFrame = nullptr;
};

} // namespace kez::bench
