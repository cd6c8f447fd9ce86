#include "base/platform/kezdbi/VDBEngine.h"

#include "RqlServerFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

using namespace std::chrono_literals;

namespace {

const CUUID kStudioTable("499DEDE9-37F6-4EB7-B658FDFFA01EC32E");
const CUUID kStudioValueColumn("24ECDF9B-0B55-4880-9A2528C829776B8E");

constexpr std::uint32_t kUpdateMask = CKezDbI::eReceiveUpdateInDBEngine | CKezDbI::eReceiveUpdateInDBEngineEx;

// What a session heard, in order, as texts: "13", "14", "15" for row changes, "kw" for a
// keyword change (logins and logouts, and the journal entries the server writes for them, are
// left out). Kept outside the session so it outlives it.
struct SHeard
{
    std::mutex mutex;
    std::condition_variable signal;
    std::vector<std::string> events;
    std::vector<CKezDbI::SUpdateInDBEngine> updates;

    bool WaitForCount(std::size_t count, std::chrono::milliseconds timeout = 10s)
    {
        std::unique_lock lock(mutex);
        return signal.wait_for(lock, timeout, [&] { return events.size() >= count; });
    }
    std::vector<std::string> Events()
    {
        std::lock_guard lock(mutex);
        return events;
    }
};

class Listener : public CKezDbI
{
public:
    Listener(std::uint32_t mask, std::shared_ptr<SHeard> heard)
        : CKezDbI(nullptr, nullptr, 0, ePriorityHigh, eAccessReadWrite, static_cast<eReceiveNotification>(mask)),
          m_heard(std::move(heard))
    {
    }
    ~Listener() override { EndCallbacks(); }

protected:
    void OnUpdateInDBEngine(const SUpdateInDBEngine& update) override
    {
        static const CUUID journal("1499A210-8D61-439F-8F58892F7A8B4127");
        if (update.first == journal)
            return;
        {
            std::lock_guard lock(m_heard->mutex);
            m_heard->events.push_back(std::to_string(update.kind));
            m_heard->updates.push_back(update);
        }
        m_heard->signal.notify_all();
    }
    void OnChanged(short id, int kind, unsigned flags) override
    {
        if (kind != 18)
            return;
        {
            std::lock_guard lock(m_heard->mutex);
            m_heard->events.push_back("kw");
        }
        m_heard->signal.notify_all();
    }

private:
    std::shared_ptr<SHeard> m_heard;
};

class UpdateNotificationTest : public kez::test::RqlServerFixture
{
protected:
    // A session of its own, logged in as jane unless another user is named.
    std::unique_ptr<Listener> Listen(std::uint32_t mask, const std::shared_ptr<SHeard>& heard,
                                     const char* user = "jane", const char* password = kUserPassword)
    {
        auto listener = std::make_unique<Listener>(mask, heard);
        EXPECT_TRUE(listener->openServer(&m_admin));
        EXPECT_TRUE(listener->Login(user, password)) << Describe(*listener);
        return listener;
    }

    void Exec(CKezDbI& session, const std::string& statement)
    {
        CVDBEngine engine(&session);
        CVDBResult rows;
        ASSERT_EQ(engine.ExecuteRQLStatementAndGetDBResult(statement.c_str(), rows), 1) << Describe(session);
    }

    // A new studio setup row, changed in one column, then deleted: kinds 13, 14, 15.
    CUUID InsertUpdateDelete(CKezDbI& session)
    {
        Exec(session, "INSERT [StudioID],CameraID,Value INTO [kez_VRStudio_Setup] VALUES (7,1,'first')");
        CVDBEngine engine(&session);
        CVDBResult rows;
        EXPECT_EQ(engine.ExecuteRQLStatementAndGetDBResult("SELECT [StudioID] FROM [kez_VRStudio_Setup]", rows), 1);
        const CUUID row = rows.empty() ? CUUID() : rows[0][0].GetUUIDRow();
        Exec(session, "UPDATE [kez_VRStudio_Setup] SET Value = 'second',CameraID = 1 WHERE StudioID = 7");
        Exec(session, "DELETE FROM [kez_VRStudio_Setup] WHERE StudioID = 7");
        return row;
    }
};

TEST_F(UpdateNotificationTest, RowChangesReachSessionsWithTheUpdateBitOnly)
{
    auto heard = std::make_shared<SHeard>();
    auto deafHeard = std::make_shared<SHeard>();
    auto listener = Listen(kUpdateMask, heard);
    auto deaf = Listen(0x43F, deafHeard);
    // The writer hears its own changes too; the studio setups are written by administrators.
    auto ownHeard = std::make_shared<SHeard>();
    auto writer = Listen(kUpdateMask, ownHeard, "Administrator", kez::test::kAdminPassword);

    const CUUID row = InsertUpdateDelete(*writer);
    ASSERT_TRUE(heard->WaitForCount(3));
    ASSERT_TRUE(ownHeard->WaitForCount(3));
    // Only the changed column (Value) is reported; CameraID kept its value.
    const std::vector<std::string> expected = {"13", "14", "15"};
    EXPECT_EQ(heard->Events(), expected);
    EXPECT_EQ(ownHeard->Events(), expected);
    {
        std::lock_guard lock(heard->mutex);
        for (const CKezDbI::SUpdateInDBEngine& update : heard->updates) {
            EXPECT_EQ(update.first, kStudioTable);
            EXPECT_EQ(update.third, row);
            EXPECT_EQ(update.second, update.kind == 14 ? kStudioValueColumn : CUUID());
        }
    }
    // The dispatcher calls every session for an entry before the next: the deaf one has been
    // passed over by now.
    EXPECT_TRUE(deafHeard->Events().empty());

    deaf->SetReceiveNotification(0x43F | kUpdateMask);
    InsertUpdateDelete(*writer);
    EXPECT_TRUE(deafHeard->WaitForCount(3));
}

TEST_F(UpdateNotificationTest, AnUpdatedFieldReadsBackAsExactlyOneField)
{
    auto heard = std::make_shared<SHeard>();
    auto listener = Listen(kUpdateMask, heard);
    Exec(m_admin, "INSERT [StudioID],CameraID,Value INTO [kez_VRStudio_Setup] VALUES (3,4,'before')");
    ASSERT_TRUE(heard->WaitForCount(1));
    const CUUID row = heard->updates.at(0).third;
    Exec(m_admin, "RQL SET {" + kStudioValueColumn.ToString() + "}.{" + row.ToString() + "} = 'after'");
    ASSERT_TRUE(heard->WaitForCount(2));
    const CKezDbI::SUpdateInDBEngine update = heard->updates.at(1);
    ASSERT_EQ(update.kind, 14u);

    CVDBEngine engine(listener.get());
    bool pending = false;
    ASSERT_NE(engine.ExecuteRQLStatement(
                  ("RQL GET {" + update.second.ToString() + "}.{" + update.third.ToString() + "}").c_str(), &pending),
              -1);
    ASSERT_TRUE(pending);
    CVDBResult rows;
    ASSERT_EQ(engine.GetDBResult(rows), 1);
    ASSERT_EQ(rows[0].size(), 1u);
    EXPECT_STREQ(rows[0][0].GetString(), "after");
    EXPECT_EQ(rows[0][0].GetUUIDRow(), row);
    ASSERT_EQ(engine.GetDBResultInfo().size(), 1u);
    EXPECT_EQ(engine.GetDBResultInfo()[0].GetUUID(), kStudioValueColumn);
}

// The statements of the studio setups window, as it writes them, each with what a listening
// session hears and what the table holds afterwards.
TEST_F(UpdateNotificationTest, TheSetupWindowsStatementsRunAndNotifyTheirRows)
{
    const std::string studioColumn = "97278B57-AC75-4057-A9E12A013A1BC4F5";
    const std::string valueColumn = kStudioValueColumn.ToString();
    auto heard = std::make_shared<SHeard>();
    auto listener = Listen(kUpdateMask, heard);
    const auto table = [&] {
        CVDBEngine engine(&m_admin);
        CVDBResult rows;
        EXPECT_EQ(engine.ExecuteRQLStatementAndGetDBResult("SELECT * FROM [kez_VRStudio_Setup]", rows, 10, 30000,
                                                           nullptr, nullptr, false, false),
                  1);
        std::vector<std::string> texts;
        for (const CVDBRow& row : rows) {
            EXPECT_EQ(row.size(), 3u);
            texts.push_back(std::to_string(row[0].GetShort()) + "," + std::to_string(row[1].GetShort()) + "," +
                            (row[2].IsNull() ? std::string("NULL") : std::string(row[2].GetString())));
        }
        std::sort(texts.begin(), texts.end());
        return texts;
    };

    Exec(m_admin, "INSERT [StudioID],CameraID,Value INTO [kez_VRStudio_Setup] VALUES (-3,2,'it''s')");
    Exec(m_admin, "INSERT [StudioID],CameraID,Value INTO [kez_VRStudio_Setup] VALUES (4,1,'')");
    ASSERT_TRUE(heard->WaitForCount(2));
    const CUUID first = heard->updates.at(0).third;
    const CUUID second = heard->updates.at(1).third;
    EXPECT_EQ(table(), (std::vector<std::string>{"-3,2,it's", "4,1,"}));

    struct SCase
    {
        std::string statement;
        std::string kind;
        CUUID row;
        std::vector<std::string> after;
    };
    const std::vector<SCase> cases = {
        {"RQL SET {" + valueColumn + "}.{" + second.ToString() + "} = 'a ''b'' c'",
         "14",
         second,
         {"-3,2,it's", "4,1,a 'b' c"}},
        {"RQL SET {" + valueColumn + "}.{" + first.ToString() + "} = NULL", "14", first, {"-3,2,NULL", "4,1,a 'b' c"}},
        {"RQL DEL {" + studioColumn + "}.{" + first.ToString() + "}", "15", first, {"4,1,a 'b' c"}},
    };
    std::size_t count = 2;
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.statement);
        // Run as the window deletes: execute, then fetch what is pending.
        CVDBEngine engine(&m_admin);
        bool pending = false;
        ASSERT_NE(engine.ExecuteRQLStatement(c.statement.c_str(), &pending), -1) << Describe(m_admin);
        if (engine.Proceed()) {
            CVDBResult rows;
            EXPECT_GE(engine.GetDBResult(rows, 10, 30000, nullptr, nullptr, false, false), 0);
        }
        ASSERT_TRUE(heard->WaitForCount(++count));
        EXPECT_EQ(heard->Events().back(), c.kind);
        {
            std::lock_guard lock(heard->mutex);
            EXPECT_EQ(heard->updates.back().first, kStudioTable);
            EXPECT_EQ(heard->updates.back().third, c.row);
            EXPECT_EQ(heard->updates.back().second, c.kind == "14" ? kStudioValueColumn : CUUID());
        }
        EXPECT_EQ(table(), c.after);
    }
}

TEST_F(UpdateNotificationTest, DelayedNotificationsComeInOrderWhenTheDelayEnds)
{
    auto heard = std::make_shared<SHeard>();
    auto probeHeard = std::make_shared<SHeard>();
    auto delayed = Listen(kUpdateMask | CKezDbI::eReceiveKeyWChng, heard);
    auto probe = Listen(kUpdateMask | CKezDbI::eReceiveKeyWChng, probeHeard);
    ASSERT_TRUE(delayed->SetNotifyDelayed(true));
    EXPECT_TRUE(delayed->IsNotifyDelayed());

    Exec(m_admin, "INSERT [StudioID],CameraID,Value INTO [kez_VRStudio_Setup] VALUES (1,1,'a')");
    std::shared_ptr<kez::engine::IServerEngine> engine;
    kez::engine::SessionId session = 0;
    ASSERT_TRUE(m_admin.GetEngineSession(engine, session));
    CVDBConstants::DBERROR error;
    std::int16_t keyword = 0;
    ASSERT_TRUE(engine->AddKeyword(session, "Weather", keyword, error)) << error.GetText();
    Exec(m_admin, "DELETE FROM [kez_VRStudio_Setup]");

    const std::vector<std::string> expected = {"13", "kw", "15"};
    ASSERT_TRUE(probeHeard->WaitForCount(3));
    EXPECT_EQ(probeHeard->Events(), expected);
    EXPECT_TRUE(heard->Events().empty());

    ASSERT_TRUE(delayed->SetNotifyDelayed(false));
    EXPECT_FALSE(delayed->IsNotifyDelayed());
    // What comes after the release queues behind the held ones.
    Exec(m_admin, "INSERT [StudioID],CameraID,Value INTO [kez_VRStudio_Setup] VALUES (2,1,'b')");
    ASSERT_TRUE(heard->WaitForCount(4));
    EXPECT_EQ(heard->Events(), (std::vector<std::string>{"13", "kw", "15", "13"}));
}

TEST_F(UpdateNotificationTest, ASessionEndingWhileDelayedDropsWhatItHeld)
{
    auto heard = std::make_shared<SHeard>();
    auto probeHeard = std::make_shared<SHeard>();
    auto delayed = Listen(kUpdateMask, heard);
    auto probe = Listen(kUpdateMask, probeHeard);
    delayed->SetNotifyDelayed(true);
    InsertUpdateDelete(m_admin);
    ASSERT_TRUE(probeHeard->WaitForCount(3));
    delayed.reset();
    EXPECT_TRUE(heard->Events().empty());
}

} // namespace
