#pragma once

// The console itself, started as the program starts it (every seam installed, its main frame
// and login dialog) on the offscreen platform, logged in through its login dialog, and driven
// through its own commands and windows: the requests its explorer makes, the analysis dialogs
// and the action-log windows they open.

#include "roads/RoadWorld.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class CKezDbManagerShellApp;
class CMainFrame;
class CDlgActionLog;
class QPushButton;
class QWidget;

namespace kez::test {
class MessageBoxResponder;
}

namespace kez::roads {

// The worker type of the action log that copies rows with their files.
inline constexpr const char* kCopyWorker = "CActionLogWorkerCopyEtcRowFiles";

class RoadConsole
{
public:
    RoadConsole();
    ~RoadConsole();
    RoadConsole(const RoadConsole&) = delete;
    RoadConsole& operator=(const RoadConsole&) = delete;

    bool Start(std::string& problem);
    // Logs in through the login dialog; serverId gets the console's id of the server.
    bool LogIn(const SRoadServer& server, const std::string& user, const std::string& password, std::uint16_t& serverId,
               std::string& problem);
    void Stop();

    CMainFrame* Frame() const { return m_frame; }
    // How the console's message boxes are answered (IDYES unless set), and the texts they showed.
    void SetDefaultAnswer(int answer);
    std::vector<std::wstring> BoxTexts() const;

    // The first visible top-level window whose title holds text, within the wait.
    static QWidget* WaitForWindow(const std::wstring& title, int milliseconds = 30000);
    // The button of that text in the window, once it is enabled; null after the wait.
    static QPushButton* WaitEnabled(QWidget* window, const std::wstring& text, int milliseconds = 60000);
    // The same, then clicked.
    static bool ClickWhenEnabled(QWidget* window, const std::wstring& text, int milliseconds = 60000);
    // Ticks or clears the check box whose text starts with text.
    static bool SetCheck(QWidget* window, const std::wstring& text, bool checked);
    // Picks the item of that text in the window's combo box that holds it.
    static bool Choose(QWidget* window, const std::wstring& item);
    // The texts of every cell of every list (table view) of the window, row by row.
    static std::vector<std::wstring> ListTexts(QWidget* window);

    // The action-log window of the worker type, once it holds entries.
    static CDlgActionLog* WaitForActionLog(const std::string& workerType, std::size_t entries,
                                           int milliseconds = 30000);
    // Runs its entries and waits for the end of the run.
    static bool Run(CDlgActionLog& window, int milliseconds = 300000);
    // Each entry's info and error code, "info | code".
    static std::vector<std::wstring> Entries(const CDlgActionLog& window);
    // The title and texts of the modal window open now, if any.
    static std::string ModalText();
    // Closes every action-log window of the worker type.
    static void CloseActionLogs(const std::string& workerType);

private:
    std::unique_ptr<CKezDbManagerShellApp> m_app;
    std::unique_ptr<kez::test::MessageBoxResponder> m_boxes;
    CMainFrame* m_frame = nullptr;
    bool m_started = false;
};

} // namespace kez::roads
