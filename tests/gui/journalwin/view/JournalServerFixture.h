/*
 * Lets a journal search run against a real embedded server while its messages land in memory
 * instead of a window. RecordingThread replaces the posting step of the search and files each
 * message in an SReceived, which it writes under a lock. JournalServerTest brings up the server,
 * the application and the connection in that order, and its helpers write applications, alerts and
 * journal entries through that connection. A derived fixture calls this SetUp first and this
 * TearDown last.
 */
#pragma once

// A journal search whose messages a test reads, and an embedded server "Ledger" logged into
// as the administrator and attached as the main frame attaches servers, whose journal the
// tests write with the journal writer, with one application ("Deployment") and its alerts.

#include "base/abstractdata/SysJournalEntry.h"
#include "base/platform/kezdbi/VDBEngine.h"
#include "base/serverdata/ServerAttachment.h"
#include "base/serverdata/VQZServersData.h"
#include "base/servers/KezDbServer.h"
#include "base/servers/KezDbServers.h"
#include "gui/journalwin/view/ThreadFillListForJournalView.h"
#include "gui/shell/ShellAppFixture.h"
#include "gui/taskviews/TaskViewsConnect.h"
#include "support/TestServerRoot.h"
#include "support/UiTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace kez::journalwin::test {

// What a view received: the messages in order and the rows of the add messages.
struct SReceived
{
    std::vector<UINT> messages;
    // wParam of the start message: the number of rows the search announces, which can exceed the
    // number that arrive.
    std::vector<WPARAM> startRows;
    std::vector<std::unique_ptr<CJournalRow>> rows;
    // Taken on arrival, because PostToView then empties the batch into rows.
    std::vector<std::size_t> batchSizes;
    std::vector<LPARAM> sources;
};

class RecordingThread : public CVThreadFillListForJournalView
{
public:
    using CVThreadFillListForJournalView::CVThreadFillListForJournalView;

    // Guards received. A test has to hold it to read while the search runs on its own thread, but
    // not after calling DoProcessing directly.
    std::mutex lock;
    SReceived received;
    // Holds back the first add message until a stop is requested.
    bool holdFirstBatch = false;
    // Set by the search thread on reaching the held message, and only if holdFirstBatch is on; a
    // test waits for it before stopping the search.
    std::atomic<bool> firstBatchReached{false};

protected:
    bool PostToView(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // The exchange lets only the first add message wait here. The wait comes before the lock
        // is taken, so a test can still read received meanwhile.
        if (message == m_stcuiAddEntriesToList && holdFirstBatch && !firstBatchReached.exchange(true)) {
            while (!IsStopRequested(nullptr))
                Sleep(5);
        }
        std::lock_guard<std::mutex> guard(lock);
        received.messages.push_back(message);
        if (message == m_stcuiStartFillList)
            received.startRows.push_back(wParam);
        if (message == m_stcuiAddEntriesToList) {
            // wParam hands over ownership of the batch, so it is freed here.
            std::unique_ptr<CVMessageAddEntriesToList> batch(reinterpret_cast<CVMessageAddEntriesToList*>(wParam));
            received.batchSizes.push_back(batch->m_deqEntries.size());
            received.sources.push_back(lParam);
            // Each row leaves the batch once a unique_ptr owns it; a row left behind would be
            // deleted with the batch and again through rows.
            while (!batch->m_deqEntries.empty()) {
                received.rows.emplace_back(batch->m_deqEntries.front());
                batch->m_deqEntries.pop_front();
            }
        }
        return true;
    }
};

class JournalServerTest : public kez::test::ShellAppTest
{
protected:
    static constexpr const char* kDeployment = "5E1A0001-0000-4000-8000000000000001";
    static constexpr const char* kUnknownApplication = "5E1A0002-0000-4000-8000000000000002";

    void SetUp() override
    {
        ShellAppTest::SetUp();
        root.emplace("journal-window");
        std::string failure;
        ASSERT_TRUE(kez::test::TestServerRoot::CreateServer("Ledger", failure)) << failure;
        ASSERT_TRUE(Start());
        const std::wstring password(kez::test::kAdminPassword,
                                    kez::test::kAdminPassword +
                                        std::char_traits<char>::length(kez::test::kAdminPassword));
        connection = kez::taskviews::test::ConnectAndAttach(*app, frame, L"Ledger", L"Administrator", password,
                                                            kez::taskviews::test::kConnectionNotifications, serverId);
        ASSERT_NE(connection, nullptr);
        serverName = CKezDbServers::Instance()->GetServerName(serverId);
        ASSERT_NE(serverName, nullptr);
    }

    void TearDown() override
    {
        // Also runs after a SetUp that failed half way, when connection may be null. The server is
        // detached before the base class shuts down, and root goes last.
        Disconnect();
        ShellAppTest::TearDown();
        root.reset();
    }

    void Disconnect()
    {
        if (!connection)
            return;
        // GetDisplayName reads the connection, so it is released only after detaching and
        // unregistering. The null it leaves makes a second call do nothing, such as TearDown's
        // after a test has disconnected itself.
        KezServerData::DetachServer(*connection, serverId);
        CKezDbServers::Instance()->UnregisterServer(CKezDbServerBase::GetDisplayName(connection.get()));
        connection.reset();
    }

    // Runs a statement on the test's connection; false with the error.
    ::testing::AssertionResult Run(const std::string& statement)
    {
        CVDBEngine engine(connection.get());
        CVDBResult result;
        if (engine.ExecuteRQLStatementAndGetDBResult(statement.c_str(), result) == 1)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << statement << ": " << engine.GetLastErrorLocal().GetText();
    }

    // The texts go into the statements as they are, so pass none with an apostrophe. A failing
    // ASSERT leaves only this helper; a caller that must stop too wraps the call in
    // ASSERT_NO_FATAL_FAILURE.
    void AddApplicationAndAlert(const std::string& name, short level, const std::string& subject,
                                const std::string& description)
    {
        ASSERT_TRUE(Run("INSERT [ApplicationID],Name INTO [sys_Application] VALUES ({" + std::string(kDeployment) +
                        "},'" + name + "')"));
        ASSERT_TRUE(Run("INSERT [ApplicationID],Level,Subject,Description INTO [sys_Alert] VALUES ({" +
                        std::string(kDeployment) + "}," + std::to_string(level) + ",'" + subject + "','" + description +
                        "')"));
    }

    void WriteEntry(std::int64_t date, const char* application, std::int16_t level, const CUUID& systemId,
                    const std::wstring& data)
    {
        SSysJournalEntry entry;
        entry.date = date;
        entry.applicationId = CUUID(application);
        entry.alertLevel = level;
        entry.systemId = systemId;
        entry.data = data;
        CVDBConstants::DBERROR error;
        ASSERT_TRUE(WriteSysJournalEntry(connection.get(), entry, error)) << error.GetText();
    }

    // Runs the idle processing (which brings the server's changes into the caches) until done.
    bool IdleUntil(const std::function<bool()>& done, int timeoutMs = 15000)
    {
        return kez::ui::test::RunLoopUntil(
            [&] {
                // At most eight idle calls a round, fewer once OnIdle reports nothing left, so
                // done is tested again even if idle work never runs out.
                for (LONG count = 0; count < 8 && app->OnIdle(count); ++count) {
                }
                return done();
            },
            timeoutMs);
    }

    std::optional<kez::test::TestServerRoot> root;
    std::unique_ptr<CKezDbServer> connection;
    std::uint16_t serverId = 0;
    const std::wstring* serverName = nullptr;
};

} // namespace kez::journalwin::test
