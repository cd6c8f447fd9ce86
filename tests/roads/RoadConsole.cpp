/*
 * Drives the console inside the test process: it starts the application object, logs in through
 * the login dialog, finds and presses widgets by their visible text, and reads windows back as
 * plain strings. Start has to come before LogIn, since it creates the application, the main frame
 * and the responder that answers message boxes; Stop takes these down again in a fixed order. The
 * waiting methods keep the message loop turning until a condition holds or the time runs out, and
 * report a timeout as null or false.
 */
#include "roads/RoadConsole.h"

#include "app/LoginDriver.h"
#include "app/Startup.h"
#include "base/platform/win/Messages.h"
#include "base/servers/KezDbServers.h"
#include "base/utilities/TextConversion.h"
#include "gui/actionlog/DlgActionLog.h"
#include "gui/shell/frame/MainFrame.h"
#include "gui/shell/startup/KezDbManagerShellApp.h"
#include "support/MessageBoxResponder.h"
#include "support/UiTestSupport.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QWidget>

namespace kez::roads {

using kez::ui::test::RunLoopUntil;

namespace {

// Qt marks a shortcut letter with an ampersand, so "&Import" is compared as "Import". Every
// ampersand goes, including an escaped pair: "Save && Close" becomes "Save  Close" with two
// spaces.
std::wstring Plain(const QString& text)
{
    QString plain = text;
    plain.remove('&');
    return plain.toStdWString();
}

} // namespace

RoadConsole::RoadConsole() = default;

RoadConsole::~RoadConsole()
{
    // Does nothing after an explicit Stop, and otherwise also takes down a console whose Start
    // failed halfway.
    Stop();
}

bool RoadConsole::Start(std::string& problem)
{
    m_app = std::make_unique<CKezDbManagerShellApp>();
    m_app->AttachToUiThread();
    kez::app::InstallSeams(*m_app);
    // Set before InitInstance, so that Stop still removes the seams and the application when a
    // later step of the start fails.
    m_started = true;
    // After the seams: the program's own boxes are answered too.
    m_boxes = std::make_unique<kez::test::MessageBoxResponder>(IDYES);
    if (!m_app->InitInstance()) {
        problem = "the console did not start";
        return false;
    }
    m_frame = dynamic_cast<CMainFrame*>(m_app->m_pMainWnd);
    if (m_frame == nullptr) {
        problem = "the console has no main frame";
        return false;
    }
    return true;
}

bool RoadConsole::LogIn(const SRoadServer& server, const std::string& user, const std::string& password,
                        std::uint16_t& serverId, std::string& problem)
{
    // The login is judged by this count: it has to be exactly one higher once the dialog is done.
    const std::uint16_t before = CKezDbServers::Instance()->GetNumberOfServers(false, false, false);
    const std::wstring name = kez::utils::FromUtf8(server.server);
    const std::wstring userName = kez::utils::FromUtf8(user);
    const std::wstring naming = kez::utils::FromUtf8(server.namingService);
    kez::test::LogInThroughTheDialog(name.c_str(), userName.c_str(), password, server.port, naming.c_str());
    // A fatal assertion in a helper only leaves that helper, so it has to be asked for here. An
    // earlier fatal failure in the same test counts too.
    if (::testing::Test::HasFatalFailure()) {
        problem = "the login dialog failed";
        return false;
    }
    if (CKezDbServers::Instance()->GetNumberOfServers(false, false, false) != before + 1) {
        problem = "the login to " + server.server + "@" + server.namingService + " as " + user + " did not succeed";
        for (const auto& box : m_boxes->Boxes())
            problem += "; the console said: " + kez::utils::ToUtf8(box.text);
        return false;
    }
    serverId = m_app->GetCurrentServerHandle();
    return serverId != 0;
}

void RoadConsole::Stop()
{
    if (!m_started)
        return;
    m_started = false;
    if (m_frame != nullptr) {
        // The handle is kept because the wait below must not go through the frame object, which
        // may be gone once the window has closed.
        const HWND frame = m_frame->GetSafeHwnd();
        if (::IsWindow(frame))
            m_frame->SendMessage(WM_CLOSE);
        RunLoopUntil([&] { return !::IsWindow(frame); }, 30000);
        m_frame = nullptr;
    }
    if (m_app)
        m_app->ExitInstance();
    // The responder outlives the closing of the frame and ExitInstance, so boxes shown on the way
    // out are still answered. It goes before the seams, as it was installed after them.
    m_boxes.reset();
    kez::app::RemoveSeams();
    m_app.reset();
}

void RoadConsole::SetDefaultAnswer(int answer)
{
    // Has an effect only between Start and Stop; an answer given earlier is dropped, and Start
    // begins with IDYES.
    if (m_boxes)
        m_boxes->SetDefaultAnswer(answer);
}

std::vector<std::wstring> RoadConsole::BoxTexts() const
{
    std::vector<std::wstring> texts;
    if (m_boxes)
        for (const auto& box : m_boxes->Boxes())
            texts.push_back(box.text);
    return texts;
}

QWidget* RoadConsole::WaitForWindow(const std::wstring& title, int milliseconds)
{
    QWidget* found = nullptr;
    RunLoopUntil(
        [&] {
            for (QWidget* widget : QApplication::topLevelWidgets()) {
                // Part of the title is enough, and the first visible match wins; hidden windows
                // are passed over.
                if (widget->isVisible() && widget->windowTitle().toStdWString().find(title) != std::wstring::npos) {
                    found = widget;
                    return true;
                }
            }
            return false;
        },
        milliseconds);
    return found;
}

QPushButton* RoadConsole::WaitEnabled(QWidget* window, const std::wstring& text, int milliseconds)
{
    QPushButton* button = nullptr;
    RunLoopUntil(
        [&] {
            // Cleared on each pass, so a button that matched earlier but has since been disabled
            // is not returned. Among several matches the last one wins.
            button = nullptr;
            for (QPushButton* candidate : window->findChildren<QPushButton*>())
                if (Plain(candidate->text()) == text && candidate->isEnabled() && candidate->isVisible())
                    button = candidate;
            return button != nullptr;
        },
        milliseconds);
    return button;
}

bool RoadConsole::ClickWhenEnabled(QWidget* window, const std::wstring& text, int milliseconds)
{
    QPushButton* button = WaitEnabled(window, text, milliseconds);
    if (button == nullptr)
        return false;
    // The click runs directly connected slots before it returns, so one that opens a blocking
    // modal dialog holds this call until that dialog closes.
    button->click();
    return true;
}

bool RoadConsole::SetCheck(QWidget* window, const std::wstring& text, bool checked)
{
    for (QCheckBox* box : window->findChildren<QCheckBox*>()) {
        // Matches the beginning of the label: "Log" also finds "Log all files". Only the first
        // match is tried.
        if (Plain(box->text()).rfind(text, 0) != 0)
            continue;
        // A click, unlike setChecked, also emits the clicked signal, as a user's would. On a
        // disabled box it changes nothing, and the comparison below then returns false.
        if (box->isChecked() != checked)
            box->click();
        return box->isChecked() == checked;
    }
    return false;
}

bool RoadConsole::Choose(QWidget* window, const std::wstring& item)
{
    for (QComboBox* box : window->findChildren<QComboBox*>()) {
        const int index = box->findText(QString::fromStdWString(item));
        if (index < 0)
            continue;
        // The first combo box holding the exact item is used. Setting the index emits
        // currentIndexChanged but not activated, which Qt keeps for the user's own choice.
        box->setCurrentIndex(index);
        return box->currentIndex() == index;
    }
    return false;
}

std::vector<std::wstring> RoadConsole::ListTexts(QWidget* window)
{
    std::vector<std::wstring> texts;
    for (QTableView* view : window->findChildren<QTableView*>()) {
        const QAbstractItemModel* model = view->model();
        if (model == nullptr)
            continue;
        for (int row = 0; row < model->rowCount(); ++row) {
            std::wstring line;
            // Cells "a", "" and "c" give "a |  | c": an empty cell keeps its separators, so
            // columns stay countable.
            for (int column = 0; column < model->columnCount(); ++column)
                line += (column ? L" | " : L"") + model->index(row, column).data().toString().toStdWString();
            texts.push_back(line);
        }
    }
    return texts;
}

CDlgActionLog* RoadConsole::WaitForActionLog(const std::string& workerType, std::size_t entries, int milliseconds)
{
    CDlgActionLog* found = nullptr;
    RunLoopUntil(
        [&] {
            std::vector<CDlgActionLog*> windows;
            CDlgActionLog::FindByWorkerType(workerType, windows);
            // The windows are looked up afresh on each pass, and the last one with enough entries
            // is taken; with entries at 0 any window of the type will do.
            for (CDlgActionLog* window : windows)
                if (window->GetEntryCount() >= entries)
                    found = window;
            return found != nullptr;
        },
        milliseconds);
    return found;
}

bool RoadConsole::Run(CDlgActionLog& window, int milliseconds)
{
    const auto begun = [&] {
        if (window.IsRunning())
            return true;
        // An entry that has left eNotProcessed shows that a run took place, even one so short that
        // it ended between two looks.
        for (std::size_t i = 0; i < window.GetEntryCount(); ++i)
            if (window.GetEntryAt(i)->GetStatus() != CDlgActionLog::eNotProcessed)
                return true;
        return false;
    };
    // A window that starts its run by itself when filled is not pressed again: a press while it
    // runs stops the run.
    if (window.GetParams().m_bStartImmediately)
        RunLoopUntil(begun, 5000);
    if (!begun())
        window.OnAction();
    // True means the run ended in time, not that its entries succeeded; Entries gives their error
    // codes.
    return RunLoopUntil([&] { return !window.IsRunning() && window.GetCancelButton().IsWindowEnabled(); },
                        milliseconds);
}

std::vector<std::wstring> RoadConsole::Entries(const CDlgActionLog& window)
{
    std::vector<std::wstring> entries;
    for (std::size_t i = 0; i < window.GetEntryCount(); ++i) {
        const CDlgActionLog::CRowForActionLog* row = window.GetEntryAt(i);
        entries.push_back(row->GetText(CDlgActionLog::eColInfo) + L" | " + row->GetText(CDlgActionLog::eColErrorCode));
    }
    return entries;
}

std::string RoadConsole::ModalText()
{
    QWidget* modal = QApplication::activeModalWidget();
    if (modal == nullptr)
        return {};
    // Starts with a semicolon so it can be appended to a problem text. A window "Login" with one
    // button "&OK" and no labels gives: ; a modal window is open: "Login" [&OK]
    std::string text = "; a modal window is open: \"" + modal->windowTitle().toStdString() + "\"";
    for (QLabel* label : modal->findChildren<QLabel*>())
        text += " " + label->text().toStdString();
    for (QPushButton* button : modal->findChildren<QPushButton*>())
        text += " [" + button->text().toStdString() + "]";
    return text;
}

void RoadConsole::CloseActionLogs(const std::string& workerType)
{
    std::vector<CDlgActionLog*> windows;
    CDlgActionLog::FindByWorkerType(workerType, windows);
    for (CDlgActionLog* window : windows) {
        // Processing has to end before the window is destroyed, or the work would lose its window
        // midway.
        window->WaitForProcessingEnd();
        window->DestroyWindow();
    }
}

} // namespace kez::roads
