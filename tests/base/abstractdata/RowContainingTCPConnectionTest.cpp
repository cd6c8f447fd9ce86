#include "base/abstractdata/RowContainingTCPConnection.h"

#include "base/abstractdata/ADMTSnapshot.h"
#include "base/abstractdata/LoopbackPeer.h"
#include "base/platform/win/Messages.h"
#include "base/utilities/RecordingErrorReportUi.h"
#include "base/utilities/TCPConnectionHandler.h"
#include "support/RecordingWindowTarget.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using kez::test::LoopbackListener;
using kez::test::RecordingWindowTarget;
using kez::test::WaitUntil;
using Row = CRowContainingTCPConnection;

KezDebug::CRecordingErrorReportUi& Ui()
{
    return KezDebug::GetRecordingErrorReportUi();
}

class RowTCPConnectionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Ui().Reset();
        Ui().SetEcho(false);
        m_target = std::make_shared<RecordingWindowTarget>();
        m_window = kez::win::CreateWindowHandle(m_target);
        ASSERT_NE(m_window, nullptr);
        ASSERT_TRUE(m_listener.IsOpen());
    }
    void TearDown() override
    {
        kez::win::DestroyWindowHandle(m_window);
        Ui().Reset();
    }

    std::unique_ptr<Row> MakeRow(HWND window)
    {
        return std::make_unique<Row>(window, m_listener.GetAddress(), L"terminal-1", m_listener.GetPort());
    }
    std::vector<MSG> Redraws() const
    {
        std::vector<MSG> redraws;
        for (const MSG& msg : m_target->Pending())
            if (msg.message == Row::GetRedrawMessage())
                redraws.push_back(msg);
        return redraws;
    }
    void ExpectRedraws(const Row& row, std::size_t count)
    {
        const std::vector<MSG> redraws = Redraws();
        EXPECT_EQ(redraws.size(), count);
        for (const MSG& msg : redraws) {
            EXPECT_EQ(msg.wParam, reinterpret_cast<WPARAM>(&row));
            EXPECT_EQ(msg.lParam, 0);
        }
        EXPECT_EQ(m_target->PendingCount(), count);
    }

    LoopbackListener m_listener;
    std::shared_ptr<RecordingWindowTarget> m_target;
    HWND m_window = nullptr;
};

TEST_F(RowTCPConnectionTest, ANewRowShowsItsColumnsAndHasNoConnection)
{
    std::unique_ptr<Row> bare = MakeRow(m_window);
    EXPECT_EQ(bare->GetColumn<std::wstring>(Row::eColName), L"terminal-1");
    EXPECT_EQ(bare->GetColumn<unsigned short>(Row::eColPort), m_listener.GetPort());
    EXPECT_EQ(bare->GetConnectionStatusText(), L"Not connected!");
    EXPECT_FALSE(bare->IsConnected());
    EXPECT_EQ(bare->GetLastCommandFromTerminal(), 0u);
    for (unsigned int column : {Row::eColHostNetworkIP, Row::eColHostNetworkName, Row::eColHostNetworkNameDuration}) {
        ASSERT_TRUE(bare->HasColumn(column)) << column;
        EXPECT_TRUE(bare->FindValue(column)->IsNull()) << column;
    }
    ASSERT_NE(bare->GetHostNetworkIP(), nullptr);
    EXPECT_TRUE(bare->GetHostNetworkIP()->IsNull());

    // The host name and duration stay the registry's: the row shows their changes.
    const std::wstring ip = L"10.0.0.7";
    ADMTSnapshot<std::wstring> name{AD<std::wstring>(L"Determining...")};
    ADMTSnapshot<unsigned long> duration{AD<unsigned long>(5)};
    Row full(m_window, m_listener.GetAddress(), L"terminal-2", 7, &ip, &name, &duration);
    EXPECT_EQ(*full.GetHostNetworkIP()->Get(), ip);
    std::wstring text;
    EXPECT_EQ(KezAD::GetText(full.FindValue(Row::eColHostNetworkName), text), L"Determining...");
    name.Assign(AD<std::wstring>(L"HOST"));
    duration.Assign(AD<unsigned long>(1234));
    EXPECT_EQ(KezAD::GetText(full.FindValue(Row::eColHostNetworkName), text), L"HOST");
    EXPECT_EQ(full.GetColumn<unsigned long>(Row::eColHostNetworkNameDuration), 1234u);
    EXPECT_EQ(full.GetColumn<std::wstring>(Row::eColHostNetworkName), L"HOST");

    // A copy of the row keeps the columns but no connection state of its own.
    std::unique_ptr<CRow> clone(full.Clone());
    EXPECT_EQ(clone->GetColumn<std::wstring>(Row::eColConnectionStatus), L"Not connected!");
    EXPECT_EQ(Ui().GetReportCount(), 0u);
}

TEST_F(RowTCPConnectionTest, AnAttemptWhereNothingListensFailsQuietly)
{
    ACE_INET_Addr address;
    {
        LoopbackListener closed;
        ASSERT_TRUE(closed.IsOpen());
        address = closed.GetAddress();
    }
    Row row(m_window, address, L"down", address.get_port_number());
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(row.EstablishTCPConnection());
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    EXPECT_FALSE(row.IsConnected());
    EXPECT_EQ(row.GetConnectionStatusText(), L"Not connected!");
    EXPECT_FALSE(row.SendCommandToTCPConnection("abc", 1000));
    EXPECT_EQ(m_target->PendingCount(), 0u);
}

TEST_F(RowTCPConnectionTest, ConnectsSendsAndReportsThePeersClose)
{
    std::unique_ptr<Row> row = MakeRow(m_window);
    ASSERT_TRUE(row->EstablishTCPConnection());
    ACE_SOCK_Stream peer;
    ASSERT_TRUE(m_listener.Accept(peer));
    EXPECT_TRUE(row->IsConnected());
    EXPECT_EQ(row->GetConnectionStatusText(), L"Connected!");
    ExpectRedraws(*row, 1);

    EXPECT_TRUE(row->EstablishTCPConnection());
    ExpectRedraws(*row, 1);

    ASSERT_TRUE(row->SendCommandToTCPConnection("abc", 1000));
    EXPECT_EQ(kez::test::ReadBytes(peer, 4), std::string("abc\0", 4));

    peer.close();
    ASSERT_TRUE(WaitUntil([&] { return Redraws().size() == 2; }));
    EXPECT_EQ(row->GetConnectionStatusText(), L"Connection lost!");
    EXPECT_FALSE(row->IsConnected());
    EXPECT_FALSE(row->SendCommandToTCPConnection("abc", 1000));
    ExpectRedraws(*row, 2);

    // Lost rows connect again; a failed attempt leaves the loss shown.
    ASSERT_TRUE(row->EstablishTCPConnection());
    ACE_SOCK_Stream second;
    ASSERT_TRUE(m_listener.Accept(second));
    EXPECT_EQ(row->GetConnectionStatusText(), L"Connected!");
    ExpectRedraws(*row, 3);
    second.close();
    ASSERT_TRUE(WaitUntil([&] { return !row->IsConnected(); }));
    m_listener.Close();
    EXPECT_FALSE(row->EstablishTCPConnection());
    EXPECT_EQ(row->GetConnectionStatusText(), L"Connection lost!");
    EXPECT_EQ(Ui().GetReportCount(), 0u);
}

TEST_F(RowTCPConnectionTest, WithoutOwnerWindowTheRowConnectsAndPostsNothing)
{
    std::unique_ptr<Row> row = MakeRow(nullptr);
    ASSERT_TRUE(row->EstablishTCPConnection());
    ACE_SOCK_Stream peer;
    ASSERT_TRUE(m_listener.Accept(peer));
    EXPECT_EQ(row->GetConnectionStatusText(), L"Connected!");
    peer.close();
    ASSERT_TRUE(WaitUntil([&] { return !row->IsConnected(); }));
    EXPECT_EQ(row->GetConnectionStatusText(), L"Connection lost!");
    EXPECT_EQ(m_target->PendingCount(), 0u);
}

TEST_F(RowTCPConnectionTest, FinishingStopsTheConnectionWithoutStatusOrMessage)
{
    std::unique_ptr<Row> row = MakeRow(m_window);
    row->FinishTCPConnection();
    ASSERT_TRUE(row->EstablishTCPConnection());
    ACE_SOCK_Stream peer;
    ASSERT_TRUE(m_listener.Accept(peer));
    row->FinishTCPConnection();
    EXPECT_FALSE(row->IsConnected());
    EXPECT_FALSE(row->SendCommandToTCPConnection("abc", 1000));
    EXPECT_TRUE(kez::test::WaitForEnd(peer));
    peer.close();
    EXPECT_EQ(row->GetConnectionStatusText(), L"Connected!");
    ExpectRedraws(*row, 1);
}

TEST_F(RowTCPConnectionTest, DestroyingAConnectedRowEndsItsConnection)
{
    std::unique_ptr<Row> row = MakeRow(m_window);
    ASSERT_TRUE(row->EstablishTCPConnection());
    ACE_SOCK_Stream peer;
    ASSERT_TRUE(m_listener.Accept(peer));
    // Texts still arriving while the row goes must not reach it afterwards.
    const std::string texts(std::string("one\0two\0", 8));
    ASSERT_EQ(peer.send_n(texts.data(), texts.size()), static_cast<ssize_t>(texts.size()));
    row.reset();
    EXPECT_TRUE(kez::test::WaitForEnd(peer));
}

// The peer ends the connection while the window's thread finishes it or sends through it:
// neither may reach a connection that is destroying itself, nor wait for ever.
TEST_F(RowTCPConnectionTest, FinishAndSendRaceThePeersClose)
{
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE(round);
        std::unique_ptr<Row> row = MakeRow(m_window);
        ASSERT_TRUE(row->EstablishTCPConnection());
        ACE_SOCK_Stream peer;
        ASSERT_TRUE(m_listener.Accept(peer));
        std::thread closer([&peer] { peer.close(); });
        if (round % 2 == 0) {
            row->FinishTCPConnection();
        } else {
            while (row->SendCommandToTCPConnection("ping", 1000)) {
            }
        }
        closer.join();
        if (round % 2 == 1) {
            ASSERT_TRUE(WaitUntil([&] { return !row->IsConnected(); }));
            EXPECT_EQ(row->GetConnectionStatusText(), L"Connection lost!");
        }
        const std::wstring status = row->GetConnectionStatusText();
        EXPECT_TRUE(status == L"Connected!" || status == L"Connection lost!");
        row.reset();
        m_target->DeliverAll();
    }
}

class ForeignHandler : public CTCPConnectionHandler
{
public:
    void OnReceive(const std::string&) override {}
};

class RowWithHandler : public Row
{
public:
    RowWithHandler(const ACE_INET_Addr& address, bool foreign) : Row(nullptr, address, L"x", 1), m_bForeign(foreign) {}
    CTCPConnectionHandler* CreateTCPConnectionHandler() override { return m_bForeign ? new ForeignHandler() : nullptr; }

private:
    bool m_bForeign;
};

TEST_F(RowTCPConnectionTest, AHandlerThatCannotBeBoundOpensNoConnection)
{
    struct Case
    {
        const char* name;
        bool foreign;
        std::vector<int> kinds;
    };
    const std::vector<Case> cases = {
        {"foreign handler", true, {KezDebug::eOutOfMemory}},
        {"no handler", false, {KezDebug::eFailedAssertion, KezDebug::eOutOfMemory}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Ui().Reset();
        Ui().SetEcho(false);
        RowWithHandler row(m_listener.GetAddress(), c.foreign);
        EXPECT_FALSE(row.EstablishTCPConnection());
        EXPECT_FALSE(row.IsConnected());
        EXPECT_EQ(row.GetConnectionStatusText(), L"Not connected!");
        std::vector<int> kinds;
        for (const KezDebug::SRecordedReport& record : Ui().GetReports())
            kinds.push_back(record.report.kind);
        EXPECT_EQ(kinds, c.kinds);
    }
}

} // namespace
