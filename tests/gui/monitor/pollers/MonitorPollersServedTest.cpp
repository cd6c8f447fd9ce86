// The check poller against a server of a `qzserver serve` process that stops answering.

#include "gui/monitor/pollers/MonitorServerCheckThread.h"

#include "base/monitor/MonitorServerCheckInfo.h"
#include "base/platform/kezrpc/EngineConnector.h"
#include "base/serverdata/ServerAttachment.h"
#include "base/servers/KezDbServer.h"
#include "base/servers/KezDbServers.h"
#include "gui/platform/ui/MessageMap.h"
#include "gui/platform/ui/Wnd.h"
#include "gui/shell/ShellAppFixture.h"
#include "support/TestServerRoot.h"
#include "support/UiTestSupport.h"
#include "tools/ServedRoot.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QTimer>

#include <chrono>
#include <csignal>
#include <memory>
#include <vector>

namespace {

// Takes the records posted to it on the GUI thread.
class CRecordsWindow : public CWnd
{
public:
    std::vector<std::unique_ptr<SServerMonitorData>> records;

protected:
    LRESULT OnCheckDone(WPARAM wParam, LPARAM)
    {
        records.emplace_back(reinterpret_cast<SServerMonitorData*>(wParam));
        return 0;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CRecordsWindow, CWnd)
ON_REGISTERED_MESSAGE(CMonitorServerCheckThread::g_uiCheckDone, &CRecordsWindow::OnCheckDone)
END_MESSAGE_MAP()

// How late a 10 ms timer of the GUI thread fires at worst.
class CLatenessWatch
{
public:
    CLatenessWatch()
    {
        m_timer.setInterval(kIntervalMs);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            const qint64 now = m_clock.elapsed();
            m_worst = std::max(m_worst, now - m_last - kIntervalMs);
            m_last = now;
        });
        m_clock.start();
        m_timer.start();
    }
    qint64 WorstMs() const { return m_worst; }

private:
    static constexpr int kIntervalMs = 10;
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    qint64 m_worst = 0;
};

class MonitorPollersServedTest : public kez::test::ShellAppTest
{
protected:
    static constexpr std::uint32_t kLoginMask = 0x43F;

    void SetUp() override
    {
        ShellAppTest::SetUp();
        std::string problem;
        ASSERT_TRUE(kez::test::TestServerRoot::CreateServer("Studio", problem)) << problem;
        ASSERT_TRUE(m_certificate.Make({"localhost", "127.0.0.1"}, problem)) << problem;
        const std::uint16_t port =
            kez::test::StartServe(m_serve, KEZ_QZSERVER_BINARY, m_root.Path(), m_certificate, "127.0.0.1:0");
        ASSERT_NE(port, 0);
        kez::rpc::SEndpoint endpoint;
        endpoint.host = "127.0.0.1";
        endpoint.port = port;
        endpoint.rootCertificates = m_certificate.pem;
        kez::rpc::EngineConnector::SetRoute("LOCALHOST", endpoint);
        m_routed = true;

        ASSERT_TRUE(Start());
        connection = std::make_unique<CKezDbServer>(
            L"", L"", 0, CKezDbI::ePriorityHigh, L"NULL", CKezDbI::eAccessReadWrite,
            static_cast<CKezDbI::eReceiveNotification>(kLoginMask), L"NULL", 15000, true);
        ASSERT_TRUE(connection->OpenServerAny(L"Studio", L"localhost", kez::test::kPort))
            << connection->GetLastErrorStr();
        const std::string password = kez::test::kAdminPassword;
        ASSERT_TRUE(connection->DoLogin(L"Administrator", std::wstring(password.begin(), password.end())));
        ASSERT_TRUE(app->AddToAvailableServers(connection.get(), false));
        ASSERT_FALSE(frame.attached.empty());
        serverId = frame.attached.front();
        ASSERT_TRUE(KezServerData::AttachServer(*connection, serverId));
        ASSERT_TRUE(window.CreateEx(0, L"Records", L"Records", WS_OVERLAPPED, CRect(0, 0, 100, 100), nullptr, 0));
    }
    void TearDown() override
    {
        m_serve.Signal(SIGCONT);
        window.DestroyWindow();
        if (connection) {
            KezServerData::DetachServer(*connection, serverId);
            CKezDbServers::Instance()->UnregisterServer(CKezDbServerBase::GetDisplayName(connection.get()));
        }
        connection.reset();
        ShellAppTest::TearDown();
        if (m_routed)
            kez::rpc::EngineConnector::SetRoute("LOCALHOST", std::nullopt);
        if (m_serve.Signal(SIGTERM))
            m_serve.Wait();
    }

    kez::test::TestServerRoot m_root{"served"};
    kez::test::SServeCertificate m_certificate;
    kez::test::PeerProcess m_serve;
    bool m_routed = false;
    std::unique_ptr<CKezDbServer> connection;
    std::uint16_t serverId = 0;
    CRecordsWindow window;
};

TEST_F(MonitorPollersServedTest, AServerThatStopsAnsweringIsGivenUpWithoutBlockingTheGui)
{
    SServerMonitorData head;
    ASSERT_TRUE(kez::monitor::MakeHead(serverId, head));
    CMonitorServerCheckThread poller(head, nullptr, window.m_hWnd, 200, 0, nullptr, 3, 0);
    ASSERT_TRUE(poller.Start(nullptr));
    ASSERT_TRUE(kez::ui::test::RunLoopUntil([&] { return !window.records.empty(); }, 20000));
    EXPECT_GT(window.records.back()->GetDiskTotalMB(), 0);

    CLatenessWatch watch;
    ASSERT_TRUE(m_serve.Signal(SIGSTOP));
    const std::size_t before = window.records.size();
    // Past the five keepalive periods in which the connection is found lost, the poller asking
    // on its own thread all the while.
    kez::ui::test::RunLoopUntil([] { return false; }, 6000);
    EXPECT_LT(watch.WorstMs(), 100);
    EXPECT_FALSE(connection->IsValid());
    // Nothing passes the last figures off as fresh ones.
    for (std::size_t i = before; i < window.records.size(); ++i) {
        EXPECT_EQ(window.records[i]->GetDiskTotalMB(), 0) << i;
        // A record of the silent server is marked, and rates as an emergency.
        EXPECT_TRUE(window.records[i]->bNotAnswering) << i;
        EXPECT_EQ(CalculateMonitorState(*window.records[i]), 2) << i;
    }

    // The stop request returns at once; a tick still opening a session on the silent server
    // ends at the library's open deadline (15 s) at the latest.
    const auto begin = std::chrono::steady_clock::now();
    EXPECT_TRUE(poller.Stop(nullptr, 1));
    EXPECT_LT(std::chrono::steady_clock::now() - begin, std::chrono::milliseconds(100));
    EXPECT_EQ(WaitForSingleObject(poller.GetThreadHandle(), 30000), WAIT_OBJECT_0);
}

} // namespace
