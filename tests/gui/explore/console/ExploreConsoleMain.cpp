// A console of its own on an X display for tests with several consoles: the application with
// a main frame, logged in to one embedded server, whose explorer list shows one folder. It is
// driven line by line through its standard input:
//
//   kez-explore-console --server NAME --folder PATH [--user Administrator]
//
// The first input line is the password (never an argument). Once the folder is loaded the
// console writes "ready ROWS", or "failed TEXT" and ends with 1. Then each command gets one
// answer line:
//
//   names                 names NAME|NAME|...     the list's rows, in their order
//   rename OLD NEW        ok | error TEXT         renames the row's object in the shown folder
//                                                 on the server
//   wait NAME MS          ok | timeout            until the list has a row NAME
//   gone NAME MS          ok | timeout            until it has none
//   quit                  ok                      then the console ends with 0
//
// The console also ends when its input ends, so it never outlives a parent that died.

#include "base/abstractdata/RowFiles.h"
#include "base/platform/engine/core/EngineSettings.h"
#include "base/platform/engine/core/ServerConnector.h"
#include "base/serverdata/ServerAttachment.h"
#include "base/servers/KezDbServer.h"
#include "base/servers/KezDbServers.h"
#include "base/servers/SessionPools.h"
#include "base/servers/VAcquireExecuteSession.h"
#include "base/utilities/TextConversion.h"
#include "gui/explore/ExploreWindows.h"
#include "gui/explore/list/ExploreView.h"
#include "gui/platform/ui/UiThread.h"
#include "gui/shell/FakeMainFrame.h"
#include "gui/shell/frame/MainFrame.h"
#include "gui/shell/startup/KezDbManagerShellApp.h"
#include "gui/shell/startup/StartupSteps.h"
#include "support/TestServerRoot.h"

#include <QApplication>

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;

constexpr std::uint32_t kLoginMask = 0x43F;

struct SOptions
{
    std::string server;
    std::string folder;
    std::string user = "Administrator";
};

void Answer(const std::string& line)
{
    std::fputs((line + "\n").c_str(), stdout);
    std::fflush(stdout);
}

[[noreturn]] void Fail(const std::string& text)
{
    Answer("failed " + text);
    std::_Exit(1);
}

// Reads the standard input without blocking the event loop.
class CInput
{
public:
    // A complete line, or false; ended is set once the input is closed.
    bool Next(std::string& line, bool& ended)
    {
        ended = false;
        for (;;) {
            const std::size_t end = m_buffer.find('\n');
            if (end != std::string::npos) {
                line = m_buffer.substr(0, end);
                m_buffer.erase(0, end + 1);
                return true;
            }
            pollfd request{0, POLLIN, 0};
            if (::poll(&request, 1, 0) <= 0)
                return false;
            char chunk[512];
            const ssize_t n = ::read(0, chunk, sizeof chunk);
            if (n <= 0) {
                ended = true;
                return false;
            }
            // A runaway writer cannot grow the buffer without end.
            if (m_buffer.size() > 64 * 1024)
                m_buffer.clear();
            m_buffer.append(chunk, static_cast<std::size_t>(n));
        }
    }

private:
    std::string m_buffer;
};

// One reader for the whole run: what follows the password is not lost.
CInput g_input;

class CConsole
{
public:
    explicit CConsole(const SOptions& options) : m_options(options) {}

    void Start(const std::string& password)
    {
        m_app = std::make_unique<CKezDbManagerShellApp>();
        m_app->AttachToUiThread();
        KezServers::SetSessionPools(m_app.get());
        kez::shell::SetMainFrameFactory([this]() -> std::unique_ptr<kez::shell::IMainFrameForApp> {
            return std::make_unique<kez::test::FakeMainFrame>(m_record);
        });
        kez::shell::SetStartupStepHook([](int) { return true; });
        if (!m_app->InitInstance())
            Fail("the application did not start");
        kez::explore::InstallExploreWindows();

        m_connection = std::make_unique<CKezDbServer>(
            L"", L"", 0, CKezDbI::ePriorityHigh, L"NULL", CKezDbI::eAccessReadWrite,
            static_cast<CKezDbI::eReceiveNotification>(kLoginMask), L"NULL", 15000, true);
        if (!m_connection->OpenServerAny(kez::utils::FromUtf8(m_options.server), L"localhost", 19396))
            Fail("open: " + m_connection->GetLastErrorStr());
        if (!m_connection->DoLogin(kez::utils::FromUtf8(m_options.user), kez::utils::FromUtf8(password)))
            Fail("login: " + m_connection->GetLastErrorStr());
        if (!m_app->AddToAvailableServers(m_connection.get(), false) || m_record.attached.empty())
            Fail("the server was not added");
        m_serverId = m_record.attached.front();
        if (!KezServerData::AttachServer(*m_connection, m_serverId))
            Fail("the server data did not attach");
        m_folder = m_connection->GetUuidFolder(m_options.folder.c_str());
        if (m_folder.IsNull())
            Fail("no folder " + m_options.folder);

        m_frame = new CMainFrame;
        if (!m_frame->LoadMainFrame(IDR_MAINFRAME, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE))
            Fail("no main frame");
        m_frame->ShowWindow(SW_SHOW);
        // The frame owns the connection from here on: it detaches and deletes it as it goes.
        static_cast<void>(m_connection.release());
        m_view = CVExploreView::GetFromFrame(m_frame->GetExploreFrame());
        if (!m_view)
            Fail("no list");
        m_view->LoadInternal(m_serverId, m_folder, true, false, false, CVExploreView::kTypeFilterAll,
                             CVExploreView::kTypeFilterAll);
        if (!RunUntil([this] { return !m_view->IsLoading(); }, 20s))
            Fail("the folder did not load");
        Answer("ready " + std::to_string(m_view->GetListCtrl().GetRowCount()));
    }

    // Serves the commands until quit or the end of the input.
    int Run()
    {
        for (;;) {
            std::string line;
            bool ended = false;
            if (g_input.Next(line, ended)) {
                if (!Command(line))
                    return 0;
                continue;
            }
            if (ended)
                return 0;
            Pump();
            ::usleep(2000);
        }
    }

    void Stop()
    {
        if (m_frame)
            m_frame->DestroyWindow();
        m_frame = nullptr;
    }

private:
    // Events, then the idle passes that hand the servers' notifications on.
    void Pump()
    {
        QCoreApplication::processEvents();
        for (LONG count = 0; count < 1000 && m_app->OnIdle(count); ++count) {
        }
    }

    bool RunUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit)
    {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (!condition()) {
            if (std::chrono::steady_clock::now() >= end)
                return condition();
            Pump();
            ::usleep(1000);
        }
        return true;
    }

    CRowFiles* FindRow(const std::wstring& name) const
    {
        for (CRowForVListCtrl* row : m_view->GetListCtrl().GetRows()) {
            auto* file = dynamic_cast<CRowFiles*>(row);
            if (file && file->GetName().GetText() == name)
                return file;
        }
        return nullptr;
    }

    // False once the console is to end.
    bool Command(const std::string& line)
    {
        std::istringstream words(line);
        std::string verb;
        words >> verb;
        if (verb == "quit") {
            Answer("ok");
            return false;
        }
        if (verb == "names") {
            std::string names;
            for (CRowForVListCtrl* row : m_view->GetListCtrl().GetRows())
                if (auto* file = dynamic_cast<CRowFiles*>(row))
                    names += (names.empty() ? "" : "|") + kez::utils::WideToUtf8(file->GetName().GetText());
            Answer("names " + names);
            return true;
        }
        if (verb == "rename") {
            std::string from;
            std::string to;
            words >> from >> to;
            CRowFiles* row = FindRow(kez::utils::FromUtf8(from));
            if (!row || to.empty()) {
                Answer("error no row " + from);
                return true;
            }
            CUUID uuid = row->GetUUID();
            CVAcquireExecuteSession session(m_serverId, L"kez-explore-console: rename", nullptr);
            if (!session.GetSession()) {
                Answer("error no session");
                return true;
            }
            if (!session.GetSession()->SetName(m_folder, uuid, kez::utils::FromUtf8(to))) {
                Answer("error " + session.GetSession()->GetLastErrorStr());
                return true;
            }
            Answer("ok");
            return true;
        }
        if (verb == "wait" || verb == "gone") {
            std::string name;
            long ms = 0;
            words >> name >> ms;
            const std::wstring wide = kez::utils::FromUtf8(name);
            const bool present = verb == "wait";
            const bool met = RunUntil([&] { return (FindRow(wide) != nullptr) == present; },
                                      std::chrono::milliseconds(std::clamp(ms, 0L, 60000L)));
            Answer(met ? "ok" : "timeout");
            return true;
        }
        Answer("error unknown command");
        return true;
    }

    SOptions m_options;
    kez::test::FakeMainFrame::Record m_record;
    std::unique_ptr<CKezDbManagerShellApp> m_app;
    std::unique_ptr<CKezDbServer> m_connection;
    std::uint16_t m_serverId = 0;
    CUUID m_folder;
    CMainFrame* m_frame = nullptr;
    CVExploreView* m_view = nullptr;
};

} // namespace

int main(int argc, char** argv)
{
    SOptions options;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string name = argv[i];
        if (name == "--server")
            options.server = argv[i + 1];
        else if (name == "--folder")
            options.folder = argv[i + 1];
        else if (name == "--user")
            options.user = argv[i + 1];
    }
    if (options.server.empty() || options.folder.empty())
        Fail("usage: kez-explore-console --server NAME --folder PATH");

    // The same engine timings as the test that started it.
    kez::engine::EngineSettings settings;
    settings.heartbeatPeriod = 50ms;
    settings.sessionExpiry = kez::test::kSessionExpiry;
    settings.passwordIterations = 1000;
    kez::engine::ServerConnector::SetSettings(settings);

    std::string password;
    {
        bool ended = false;
        while (!g_input.Next(password, ended)) {
            if (ended)
                Fail("no password");
            ::usleep(1000);
        }
    }

    QApplication application(argc, argv);
    kez::ui::InitializeUiThread();
    CConsole console(options);
    console.Start(password);
    const int code = console.Run();
    console.Stop();
    std::fflush(stdout);
    // Skips the libraries' exit-time teardown, which the test does not need.
    std::_Exit(code);
}
