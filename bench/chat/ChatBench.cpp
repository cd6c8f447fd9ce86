// Chat messages from another console process reaching the chat view of this one, on the
// offscreen platform.
//
// Another process (this program again, started with --sender) logs in to the server and sends
// N messages to every session (--messages=N, KEZ_BENCH_CHAT_MESSAGES, default 10,000) at R per
// second (--rate=R, KEZ_BENCH_CHAT_RATE, default 200). This process runs the console with its
// chat frame in the main frame's chat pane, the server attached to it.
//
// Figures: the delay from the client library's delivery of a message (the steady clock when
// its callback ran) to the chat view's append of its line, median (target < 50 ms) and the
// 99th percentile and largest for information; and the largest gap of a 10 ms timer of the GUI
// thread while the messages come (target < 100 ms).
//
// --smoke sends 100 messages. The program exits 0 whether the targets are met or not, and 1
// only when the measurement cannot run.

#include "support/BenchConsole.h"
#include "support/BenchConsoleServer.h"
#include "support/BenchHome.h"
#include "support/BenchOptions.h"

#include "base/platform/engine/core/EngineSettings.h"
#include "base/platform/engine/core/ServerConnector.h"
#include "base/platform/kezdbi/KezDbI.h"
#include "gui/platform/ui/IdleDriver.h"
#include "gui/shell/frame/MainFrame.h"
#include "gui/tools/chat/ChatFrame.h"
#include "gui/tools/chat/ChatView.h"
#include "gui/tools/chat/ChatViewServersAndUsers.h"
#include "support/PeerProcess.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::uint16_t kPort = 19451;
constexpr const char* kServer = "ChatBench";
constexpr double kTargetMedianMs = 50.0;
constexpr double kTargetStallMs = 100.0;
constexpr int kTimerMs = 10;

std::size_t g_messages = 10000;
std::size_t g_rate = 200;

// The sending console: reads the password from its input, logs in, sends the messages on
// their schedule and ends. Its session hears nothing.
int RunSender()
{
    std::string password;
    if (!std::getline(std::cin, password))
        return 1;
    CKezDbI session(nullptr, nullptr, 0, CKezDbI::ePriorityHigh, CKezDbI::eAccessReadWrite, CKezDbI::eReceiveNone);
    if (!session.OpenServerAny(kServer, "LOCALHOST", kPort) || !session.Login("Administrator", password.c_str())) {
        std::printf("failed %s\n", session.GetLastErrorStr().c_str());
        return 1;
    }
    std::printf("ready\n");
    std::fflush(stdout);
    std::string go;
    if (!std::getline(std::cin, go))
        return 1;
    const auto start = Clock::now();
    const auto period = std::chrono::nanoseconds(1000000000LL / static_cast<long long>(g_rate));
    std::size_t failed = 0;
    for (std::size_t i = 0; i < g_messages; ++i) {
        std::this_thread::sleep_until(start + period * static_cast<long long>(i));
        const std::string text = "chat bench message " + std::to_string(i);
        if (!session.SendGroupMessage(text.c_str(), -1))
            ++failed;
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    std::printf("sent %zu failed %zu seconds %.2f\n", g_messages - failed, failed, seconds);
    std::fflush(stdout);
    return 0;
}

bool EnsureServer(const std::string& password)
{
    std::shared_ptr<kez::engine::IServerEngine> engine;
    CVDBConstants::DBERROR error;
    if (kez::engine::ServerConnector::Connect("LOCALHOST", kServer, kPort, engine, error))
        return true;
    if (kez::engine::ServerConnector::CreateServer({"LOCALHOST", kServer, kPort, password}, error))
        return true;
    std::fprintf(stderr, "no server: %s\n", error.GetText().c_str());
    return false;
}

double Percentile(std::vector<double> values, double fraction)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const auto index = static_cast<std::size_t>(fraction * static_cast<double>(values.size() - 1) + 0.5);
    return values[std::min(index, values.size() - 1)];
}

void Report(const char* figure, double value, double target)
{
    const bool met = value < target;
    std::printf("  %-58s %9.1f ms  (target < %.0f ms)  %s\n", figure, value, target, met ? "met" : "MISSED");
}

void Show(const char* figure, double value)
{
    std::printf("  %-58s %9.1f ms\n", figure, value);
}

// Runs the GUI thread's loop, its idle work included, until done or the time is up.
bool RunUntil(const std::function<bool()>& done, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    QEventLoop loop;
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (done() || clock.elapsed() > timeoutMs)
            loop.quit();
    });
    poll.start();
    if (!done())
        loop.exec();
    return done();
}

} // namespace

int main(int argc, char** argv)
{
    const bool sender = kez::bench::TakeFlag(argc, argv, "--sender");
    const bool smoke = kez::bench::TakeFlag(argc, argv, "--smoke");
    using kez::bench::SSizeOption;
    kez::bench::ReadSizeOptions(
        argc, argv,
        {SSizeOption{"--messages=", "KEZ_BENCH_CHAT_MESSAGES", [](std::size_t n) { g_messages = n; }},
         SSizeOption{"--rate=", "KEZ_BENCH_CHAT_RATE", [](std::size_t n) { g_rate = n; }}});
    if (smoke)
        g_messages = 100;
    g_messages = std::max<std::size_t>(1, g_messages);
    g_rate = std::max<std::size_t>(1, g_rate);
    kez::engine::EngineSettings settings;
    settings.passwordIterations = 1000;
    kez::engine::ServerConnector::SetSettings(settings);
    if (sender)
        return RunSender();

    const std::filesystem::path home = kez::bench::MakeBenchHome("chat", KEZ_BENCH_CACHE_DIR);
    if (home.empty()) {
        std::fprintf(stderr, "cannot make a private home\n");
        return 1;
    }
    const std::string password = kez::bench::BenchCachePassword(KEZ_BENCH_CACHE_DIR);
    bool ok = EnsureServer(password);
    std::vector<double> delays;
    delays.reserve(g_messages);
    qint64 worstGap = 0;
    std::string sent;
    if (ok) {
        kez::bench::CBenchConsole console(argv[0]);
        ok = console.Start();
        kez::ui::IdleDriver idle(&console.App());
        kez::bench::CBenchConsoleServer server;
        ok = ok && server.Open(console.App(), kServer, kPort, password);
        CVChatDockablePane* pane = ok ? console.MainFrame()->GetChatPane() : nullptr;
        auto* chat = pane ? dynamic_cast<CVChatFrame*>(pane->GetChatFrame()) : nullptr;
        CVChatView* view = chat ? chat->GetChatView() : nullptr;
        if (ok && !view) {
            std::fprintf(stderr, "no chat frame in the chat pane\n");
            ok = false;
        }
        if (ok) {
            pane->ShowPane(TRUE, FALSE, TRUE);
            ok = chat->PostMsgAttachServer(server.Id(), true) &&
                 RunUntil([&] { return chat->GetServersAndUsersView()->IsServerAttached(server.Id()); }, 10000);
        }
        kez::test::PeerProcess peer;
        std::string line;
        if (ok) {
            char self[4096] = {};
            const ssize_t length = ::readlink("/proc/self/exe", self, sizeof self - 1);
            ok = length > 0 &&
                 peer.Start({self, "--sender", "--messages=" + std::to_string(g_messages),
                             "--rate=" + std::to_string(g_rate)}) &&
                 peer.WriteLine(password) && peer.ReadLine(line, std::chrono::seconds(30)) && line == "ready";
            if (!ok)
                std::fprintf(stderr, "the sender did not start: %s\n", line.c_str());
        }
        if (ok) {
            const std::size_t before = static_cast<std::size_t>(view->GetHistory().GetCount());
            CVChatView::SetAppendObserver([&](std::int64_t delivered, std::int64_t appended) {
                if (delivered != 0)
                    delays.push_back(static_cast<double>(appended - delivered) / 1e6);
            });
            QElapsedTimer clock;
            QTimer ticks;
            qint64 last = 0;
            ticks.setInterval(kTimerMs);
            QObject::connect(&ticks, &QTimer::timeout, [&] {
                const qint64 now = clock.elapsed();
                worstGap = std::max(worstGap, now - last);
                last = now;
            });
            clock.start();
            ticks.start();
            ok = peer.WriteLine("go");
            const int budgetMs = static_cast<int>(g_messages * 1000 / g_rate) + 30000;
            ok = ok && RunUntil([&] { return delays.size() >= g_messages; }, budgetMs);
            ticks.stop();
            CVChatView::SetAppendObserver(nullptr);
            if (peer.ReadLine(line, std::chrono::seconds(10)))
                sent = line;
            const std::size_t shown = static_cast<std::size_t>(view->GetHistory().GetCount()) - before;
            if (!ok)
                std::fprintf(stderr, "%zu of %zu messages reached the chat view\n", delays.size(), g_messages);
            else if (shown < g_messages)
                std::fprintf(stderr, "the history holds %zu of %zu lines\n", shown, g_messages);
        }
        server.Close();
    }
    std::error_code ignored;
    std::filesystem::remove_all(home, ignored);
    if (!ok) {
        std::fprintf(stderr, "the measurement did not complete\n");
        return 1;
    }
    std::printf("Chat: %zu messages from another process at %zu per second (%s)\n", g_messages, g_rate, sent.c_str());
    Report("delivery to the chat view's append, median", Percentile(delays, 0.5), kTargetMedianMs);
    Show("delivery to the chat view's append, 99th percentile", Percentile(delays, 0.99));
    Show("delivery to the chat view's append, largest", Percentile(delays, 1.0));
    Report("largest gap of a 10 ms GUI timer", static_cast<double>(worstGap), kTargetStallMs);
    if (smoke)
        std::printf("(a smoke run: few messages)\n");
    return 0;
}
