// The refresh of the session list: kept rows change in place, gone ones leave, new ones come,
// the selection stays and a changed count sorts again when the list is sorted by it.

#include "gui/sessions/OnlineUsersFixture.h"

#include <set>

namespace kez::sessions::test {
namespace {

using Row = CRowKezDbSession;
using Entry = CDlgOnlineUsers::ONLINE_USERINFO;

// A fixed time instead of the clock, so that the durations in the rows can be compared exactly.
constexpr std::int64_t kNow = 1'700'000'000;

// Hands made-up entries and a made-up time to SyncSessionRows, so that each refresh is under the
// test's control. Rows are looked up by session id, since their index changes with sorting.
class OnlineUsersRefreshTest : public OnlineUsersTest
{
protected:
    void SetUp() override
    {
        OnlineUsersTest::SetUp();
        window = Open();
        // A fatal failure in SetUp keeps the test body from running, so the tests use the window
        // without checking it again.
        ASSERT_NE(window, nullptr);
        window->SetPooledMode(false);
        // Ids and RowOf cast the rows without a check, which holds only while the list shows the
        // session table.
        ASSERT_TRUE(window->IsShowingFullTable());
    }

    // A session that logged in 100 seconds before kNow and was last active 10 seconds before it.
    // User id 1 appears in the list as "Administrator".
    static Entry Make(int sessionId, std::uint32_t openFiles, const char* application = "sessions test")
    {
        Entry entry;
        entry.user.sessionId = sessionId;
        entry.user.userId = 1;
        entry.user.openFiles = openFiles;
        entry.user.loginTime = kNow - 100;
        entry.user.lastActivity = kNow - 10;
        entry.user.hostAddress = "127.0.0.1";
        entry.user.application = application;
        entry.user.priority = 2;
        entry.user.access = 2;
        entry.user.notifications = 0;
        return entry;
    }

    std::vector<long> Ids() const
    {
        std::vector<long> ids;
        for (std::size_t i = 0; i < window->GetList().GetRowCount(); ++i)
            ids.push_back(static_cast<const Row*>(window->GetList().GetRowAt(i))->GetSessionId());
        return ids;
    }

    // For checks in which the order does not matter. A set also hides doubled rows, so a test for
    // those must count Ids instead.
    std::set<long> IdSet() const
    {
        const std::vector<long> ids = Ids();
        return {ids.begin(), ids.end()};
    }

    std::int64_t IndexOf(long sessionId) const
    {
        const std::vector<long> ids = Ids();
        const auto found = std::find(ids.begin(), ids.end(), sessionId);
        return found == ids.end() ? -1 : found - ids.begin();
    }

    // The pointer belongs to the list. Tests compare it to see whether a row is still the same
    // object after a refresh.
    const Row* RowOf(long sessionId) const
    {
        const std::int64_t index = IndexOf(sessionId);
        return index < 0 ? nullptr : static_cast<const Row*>(window->GetList().GetRowAt(index));
    }

    CDlgOnlineUsers* window = nullptr;
};

TEST_F(OnlineUsersRefreshTest, KeptRowsChangeInPlaceGoneOnesLeaveNewOnesComeAndTheSelectionStays)
{
    // The first sync also removes the rows that the list had from opening, since exactly these
    // three remain.
    window->SyncSessionRows(serverId, {Make(901, 0), Make(902, 0), Make(903, 0)}, kNow);
    ASSERT_EQ(IdSet(), (std::set<long>{901, 902, 903}));
    const Row* kept = RowOf(902);
    ASSERT_NE(kept, nullptr);
    // kNow - (kNow - 100) = 100 seconds.
    EXPECT_EQ(kept->GetColumn<CTimeVQZA>(Row::eColLoggedInSince).GetTime(), 100);
    EXPECT_EQ(kept->GetUserName(), L"Administrator");
    CVListCtrl& list = window->GetList();
    list.SetItemState(static_cast<int>(IndexOf(902)), LVIS_SELECTED, LVIS_SELECTED);

    // Ten seconds on: 903 has gone, 904 came, 902 opened files and was active, 901 changed its
    // application, a value no refresh changes in place.
    Entry busy = Make(902, 4);
    // With the refresh at kNow + 10 this makes the last activity 5 seconds old.
    busy.user.lastActivity = kNow + 5;
    window->SyncSessionRows(serverId, {Make(901, 0, "renamed"), busy, Make(904, 0)}, kNow + 10);
    EXPECT_EQ(IdSet(), (std::set<long>{901, 902, 904}));
    // The same object as before the refresh: the row was changed, not replaced.
    EXPECT_EQ(RowOf(902), kept);
    struct Case
    {
        const char* what;
        std::int64_t actual;
        std::int64_t expected;
    };
    // The login at kNow - 100 is 110 seconds old at kNow + 10, although the entry itself still has
    // the same login time.
    const Case cases[] = {
        {"logged in since", kept->GetColumn<CTimeVQZA>(Row::eColLoggedInSince).GetTime(), 110},
        {"last activity before", kept->GetColumn<CTimeVQZA>(Row::eColLastActivityBefore).GetTime(), 5},
        {"last activity", kept->GetColumn<CTimeVQZA>(Row::eColLastActivity).GetTime(), kNow + 5},
        {"open files", kept->GetColumn<long>(Row::eColOpenFiles), 4},
        {"new row's login", RowOf(904)->GetColumn<CTimeVQZA>(Row::eColLoginTime).GetTime(), kNow - 100},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.actual, c.expected) << c.what;
    // Only the value is checked for 901, not the object, because its row need not be the one from
    // before.
    EXPECT_EQ(RowOf(901)->GetColumn<std::wstring>(Row::eColApplication), L"renamed");
    EXPECT_EQ(list.GetSelectedCount(), 1u);
    // The index is looked up again, since the refresh may have moved the row.
    EXPECT_EQ(list.GetItemState(static_cast<int>(IndexOf(902)), LVIS_SELECTED), static_cast<UINT>(LVIS_SELECTED));

    // The same entries again change nothing; a duplicate entry makes no second row.
    window->SyncSessionRows(serverId, {Make(901, 0, "renamed"), busy, Make(904, 0), Make(904, 7)}, kNow + 10);
    EXPECT_EQ(Ids().size(), 3u);
    // The first of the two entries for 904 counts: 0 open files, not 7.
    EXPECT_EQ(RowOf(904)->GetColumn<long>(Row::eColOpenFiles), 0);
}

TEST_F(OnlineUsersRefreshTest, AChangedCountSortsAgainWhenTheListIsSortedByIt)
{
    struct Case
    {
        Row::EColumn column;
        // A plain function pointer is enough, as the lambdas in the table capture nothing.
        void (*set)(Entry&, std::uint32_t);
    };
    const Case cases[] = {
        {Row::eColOpenFiles, [](Entry& e, std::uint32_t n) { e.user.openFiles = n; }},
        {Row::eColLockedFiles, [](Entry& e, std::uint32_t n) { e.user.lockedFiles = n; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.column);
        // Session 901 gets the given count, 902 and 903 get 2 and 3. So 1 puts 901 first, 5 puts
        // it last, and 0 puts it first again.
        const auto entries = [&](std::uint32_t first) {
            std::vector<Entry> list = {Make(901, 0), Make(902, 0), Make(903, 0)};
            for (std::uint32_t i = 0; i < list.size(); ++i)
                c.set(list[i], i == 0 ? first : i + 1);
            return list;
        };
        window->SyncSessionRows(serverId, entries(1), kNow);
        CVListCtrl& list = window->GetList();
        // Drops the key of the previous pass, so that only this pass's column decides the order.
        list.ClearSortKeys();
        list.SortByColumn(static_cast<std::int32_t>(c.column), true, true, false, true);
        ASSERT_EQ(Ids(), (std::vector<long>{901, 902, 903}));
        // The test does not sort here; the new order can only come from the refresh itself.
        window->SyncSessionRows(serverId, entries(5), kNow + 1);
        EXPECT_EQ(Ids(), (std::vector<long>{902, 903, 901}));
        window->SyncSessionRows(serverId, entries(0), kNow + 2);
        EXPECT_EQ(Ids(), (std::vector<long>{901, 902, 903}));
    }
}

} // namespace
} // namespace kez::sessions::test
