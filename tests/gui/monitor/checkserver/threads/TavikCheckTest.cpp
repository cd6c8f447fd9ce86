// The server check's Tavik phase and its Tavik clean-up over the importer, on Studio's Tavik
// tables filled by an import and then broken: an element deleted under its links.

#include "gui/monitor/checkserver/threads/CheckThreadsFixture.h"

#include "base/platform/engineapi/TavikTables.h"
#include "base/utilities/TextConversion.h"
#include "support/TavikServerData.h"
#include "support/TestEnvironment.h"

#include <memory>
#include <string>
#include <vector>

namespace kez::monitor::test {
namespace {

using kez::test::tavik::CountRows;

// Adds a session of its own, logged in to the same server, and lends it to the importer through
// m_lender; the threads under test reach the Tavik tables by way of the lender. Each test starts
// from freshly imported tables with m_links as the number of sound links, and breaks them itself
// where it needs to.
class TavikCheckTest : public CheckThreadsServerTest
{
protected:
    void SetUp() override
    {
        CheckThreadsServerTest::SetUp();
        // A fatal failure in the base SetUp leaves just that function, so it has to be asked for
        // here before the server is used.
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(m_session.OpenServerAny("Studio", "localhost", kez::test::kPort) &&
                    m_session.Login("Administrator", kez::test::kAdminPassword))
            << m_session.GetLastErrorStr();
        m_lender = std::make_unique<kez::test::tavik::CScopedSessionSource>(m_session);
        kez::tavik::SSourceContent content;
        content.kinds = 2;
        content.elements = 8;
        content.linksPerElement = 2;
        std::wstring error;
        ASSERT_TRUE(kez::test::tavik::ImportSource(kez::test::TestEnvironment::MakeTempDir("tavik-check"), content,
                                                   kez::test::tavik::DestinationText(L"Studio", kez::test::kPort),
                                                   error))
            << kez::utils::ToUtf8(error);
        m_links = Links("");
        // With no links at all, the comparisons in the tests would hold without showing anything.
        ASSERT_GT(m_links, 0);
    }
    void TearDown() override
    {
        // The lender refers to m_session and goes before the base class takes the server down. A
        // test may have released it already; resetting it again does nothing.
        m_lender.reset();
        CheckThreadsServerTest::TearDown();
    }

    // The condition is appended directly after the table name, so it must begin with a space, as
    // in " WHERE [ParentID] = 3"; an empty one counts all links.
    std::int64_t Links(const std::string& where)
    {
        return CountRows(m_session, std::string("SELECT * FROM [") + kez::tavik::ElementLink::kTable + "]" + where);
    }
    std::int64_t Elements() { return CountRows(m_session, "SELECT * FROM [tvk_DataElement]"); }
    // Deletes one element in the middle of the chain; gives the number of its links.
    std::int64_t BreakLinks()
    {
        const std::string id = "3";
        // Counted before the deletion, with the element as parent or as child; a link that matched
        // on both sides would count once. The deletion takes the element's row and leaves its
        // links, which is the damage the check looks for.
        const std::int64_t broken = Links(" WHERE [ParentID] = " + id + " OR [ChildID] = " + id);
        EXPECT_GT(broken, 0);
        EXPECT_TRUE(kez::test::tavik::Execute(m_session, "DELETE FROM [tvk_DataElement] WHERE [ElementID] = " + id));
        return broken;
    }

    // Runs the fixing thread to its end on the window. The window holds a bare pointer to the
    // local fixer, so the pointer is cleared after the last delivery and before the fixer is
    // destroyed.
    void RunCleanup(CRecordingCheckWindow& window)
    {
        CVThreadFixErrors fixer(serverId, nullptr, true);
        fixer.SetWindowHandle(window.Handle());
        window.fixer = &fixer;
        int result = 0;
        ASSERT_TRUE(fixer.Start(&result)) << result;
        EXPECT_TRUE(window.PumpUntil([&] { return !fixer.IsRunning(); }));
        window.PumpUntil([] { return true; });
        window.fixer = nullptr;
    }

    CKezDbI m_session;
    // Declared after m_session, so it is destroyed before the session it lends, even when TearDown
    // has not released it.
    std::unique_ptr<kez::test::tavik::CScopedSessionSource> m_lender;
    std::int64_t m_links = 0;
};

TEST_F(TavikCheckTest, TheCheckFindsLinksToAMissingElementAndReportsItsProgress)
{
    {
        CRecordingCheckWindow window;
        RunCheck(Coordinator::eOptionTavikTables, window);
        EXPECT_EQ(window.Find(Coordinator::m_stcuiEventMessage, Coordinator::eEventTavikErrors), nullptr)
            << "sound Tavik tables give no rows";
        // A run that got no session would report no errors either; this shows that the clean
        // result comes from a check that used the lent session.
        EXPECT_GT(m_lender->acquired, 0);
        // The importer was told the attached server, as the console is logged in to it.
        EXPECT_EQ(m_lender->asked.database, L"Studio");
        EXPECT_EQ(m_lender->asked.user, connection->GetUserName());
    }
    const std::int64_t broken = BreakLinks();
    CRecordingCheckWindow window;
    RunCheck(Coordinator::eOptionTavikTables, window);
    const std::vector<WPARAM> kinds = window.PhaseKinds();
    ASSERT_GE(kinds.size(), 4u);
    EXPECT_EQ(kinds.front(), 1u);
    // After the opening report and the total, the errors come in one report, followed by the end
    // of the Tavik phase and the end of the run. PhaseKinds leaves the positions out.
    EXPECT_EQ((std::vector<WPARAM>(kinds.end() - 3, kinds.end())),
              (std::vector<WPARAM>{Coordinator::eEventTavikErrors, Coordinator::eEventTavikEnd, 24}));
    const SReport* errors = window.Find(Coordinator::m_stcuiEventMessage, Coordinator::eEventTavikErrors);
    ASSERT_NE(errors, nullptr);
    ASSERT_EQ(errors->tavikRows.size(), static_cast<std::size_t>(1 + broken)) << "a header, then one row per link";
    for (const std::vector<std::wstring>& row : errors->tavikRows)
        EXPECT_EQ(row.size(), errors->tavikRows.front().size());
    // The total comes once, before the positions, and no position passes it.
    const SReport* total = window.Find(Coordinator::m_stcuiEventMessage, Coordinator::eEventTavikTotal);
    ASSERT_NE(total, nullptr);
    EXPECT_GT(total->value, 0u);
    // Kinds, unlike PhaseKinds, keeps the per-object reports, so index 1 means directly after the
    // opening report and before any position.
    EXPECT_EQ(window.Kinds(Coordinator::m_stcuiEventMessage)[1], Coordinator::eEventTavikTotal);
    std::uint64_t last = 0;
    for (const SReport& report : window.reports)
        if (report.message == Coordinator::m_stcuiEventMessage && report.kind == Coordinator::eEventObjectDone) {
            EXPECT_GE(report.value, last);
            last = report.value;
        }
    // The loop has shown that the positions do not fall, so the last one is the highest and
    // comparing it covers them all.
    EXPECT_LE(last, total->value);
    EXPECT_EQ(Links(""), m_links) << "the check changes nothing";
}

TEST_F(TavikCheckTest, TheCleanupDeletesTheBrokenLinksAndKeepsTheRest)
{
    // Taken before BreakLinks, so the element deleted there accounts for the difference of 1 at
    // the end, and the clean-up must not remove another.
    const std::int64_t elements = Elements();
    const std::int64_t broken = BreakLinks();
    {
        CRecordingCheckWindow window;
        RunCleanup(window);
        const std::vector<WPARAM> kinds = window.Kinds(CVThreadFixErrors::m_stcuiEventMessage);
        ASSERT_FALSE(kinds.empty());
        EXPECT_EQ(kinds.back(), static_cast<WPARAM>(CVThreadFixErrors::eEventFinished));
        const SReport* progress =
            window.Find(CVThreadFixErrors::m_stcuiEventMessage, CVThreadFixErrors::eEventTavikProgress);
        ASSERT_NE(progress, nullptr);
        // The progress is optional in every report, so its presence is asserted before it is read.
        ASSERT_TRUE(progress->progress.has_value());
        EXPECT_LE(progress->progress->iCurrent, progress->progress->iMaximum);
    }
    // The clean-up removes exactly the links counted as broken: no sound link goes with them and
    // none is created.
    EXPECT_EQ(Links(""), m_links - broken);
    EXPECT_EQ(Links(" WHERE [ParentID] = 3 OR [ChildID] = 3"), 0);
    EXPECT_EQ(Elements(), elements - 1) << "only the deleted element is gone";

    CRecordingCheckWindow window;
    // A second check over the repaired tables shows that the check and the clean-up agree on what
    // a broken link is.
    RunCheck(Coordinator::eOptionTavikTables, window);
    EXPECT_EQ(window.Find(Coordinator::m_stcuiEventMessage, Coordinator::eEventTavikErrors), nullptr);
}

TEST_F(TavikCheckTest, WithoutASessionForTheServerNothingIsCheckedOrCleaned)
{
    const std::int64_t broken = BreakLinks();
    // Takes the session from the importer alone; m_session stays logged in, so the test can still
    // count the links at the end.
    m_lender.reset();
    CRecordingCheckWindow check;
    RunCheck(Coordinator::eOptionTavikTables, check);
    // The phase goes straight to its end, with neither a total nor errors, although broken links
    // are there. A run without error rows is therefore no proof of sound tables.
    EXPECT_EQ(check.PhaseKinds(), (std::vector<WPARAM>{1, Coordinator::eEventTavikEnd, 24}));
    CRecordingCheckWindow cleanup;
    RunCleanup(cleanup);
    // The fixing thread reports its end and nothing else, so a caller that waits for the finished
    // report is not left hanging.
    EXPECT_EQ(cleanup.Kinds(CVThreadFixErrors::m_stcuiEventMessage),
              (std::vector<WPARAM>{CVThreadFixErrors::eEventFinished}));
    EXPECT_EQ(Links(" WHERE [ParentID] = 3 OR [ChildID] = 3"), broken);
}

} // namespace
} // namespace kez::monitor::test
