/*
 * Tests the distributors that take change notifications for one server and pass them on to
 * receivers. A notification enters an input queue, a worker translates, splits or drops it, and
 * ProcessOneNotificationOnIdle takes one result from the output queue and calls the recorders
 * defined here. No server is connected, so kinds that need a look-up are dropped on that last step
 * while the others arrive. As the worker runs by itself, tests wait for the queue sizes before
 * making idle passes.
 */
#include "base/serverdata/VQZServerChangedUsersEtcReceiverDistributor.h"
#include "base/serverdata/VQZServerUpdateInDBEngineReceiverDistributor.h"
#include "support/Wait.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using SUpdateInDBEngine = CKezDbI::SUpdateInDBEngine;
using kez::test::WaitUntil;

// Newer than the limits around 2.3.1 and 2.4.1 tried further down, so tests that use it see an
// item's identifiers unreplaced.
const DBVERSION kCurrent{4, 2, 0, 0, false};

// The three defaults differ so that a swapped identifier shows up in a comparison.
SUpdateInDBEngine Update(std::uint32_t kind, int first = 1, int second = 2, int third = 3)
{
    SUpdateInDBEngine item;
    item.first = CUUID(first);
    item.second = CUUID(second);
    item.third = CUUID(third);
    item.kind = kind;
    return item;
}

struct SCall
{
    std::string event;
    SUpdateInDBEngine item;
};

// Accepts every item and notes the callbacks in one list, so their order can be checked. Only a
// change adds to rows, so the two indexes differ: in the test without look-ups the third call
// belongs to rows[0].
class CEngineRecorder : public IVUpdateInDBEngineReceiver
{
public:
    bool OnNotification(const std::uint16_t&, const SUpdateInDBEngine&) override { return true; }
    void OnFileFolderRemoved(const std::uint16_t&, const SUpdateInDBEngine& item) override
    {
        calls.push_back({"removed", item});
    }
    void OnFileFolderChanged(const std::uint16_t&, const SUpdateInDBEngine& item, const CRowFiles& row) override
    {
        calls.push_back({"changed", item});
        rows.push_back(row);
    }
    void OnTableUnLock(const std::uint16_t&, const SUpdateInDBEngine& item, const std::uint16_t& lockedBy) override
    {
        // With the number in the name, one comparison with "unlock:0" checks both the callback and
        // its argument.
        calls.push_back({"unlock:" + std::to_string(lockedBy), item});
    }
    void OnColumnDelete(const std::uint16_t&, const CUUID& table, const CUUID& column) override
    {
        // This callback gets two identifiers instead of an item. They go into first and second for
        // the comparison; kind is not taken from the call, so tests must not rely on it.
        SUpdateInDBEngine item;
        item.first = table;
        item.second = column;
        calls.push_back({"column-delete", item});
    }

    std::vector<SCall> calls;
    std::vector<CRowFiles> rows;
};

// Runs idle passes until the distributor has nothing left.
void Drain(CVQZServerUpdateInDBEngineReceiverDistributor& distributor, std::size_t expected)
{
    // An empty input queue does not tell that the results of the last item are out, hence the
    // second wait. A failed ASSERT leaves only this function, so callers wrap it in
    // ASSERT_NO_FATAL_FAILURE to stop as well.
    ASSERT_TRUE(WaitUntil([&] { return distributor.GetInputQueueSize() == 0; }));
    // Counts results, not notifications sent: one move gives 3, and the six mixed kinds further
    // down give 5.
    ASSERT_TRUE(WaitUntil([&] { return distributor.GetOutputQueueSize() == expected; }));
    for (std::size_t i = 0; i < expected; ++i)
        distributor.ProcessOneNotificationOnIdle(static_cast<unsigned>(i));
}

// GetProcessingText tells whether a kind needs a look-up and describes it. It is called directly,
// with no receiver and nothing queued.
TEST(UpdateInDBEngineDistributorTest, ProcessingTextsNameTheLookUps)
{
    CVQZServerUpdateInDBEngineReceiverDistributor distributor(3, kCurrent);
    EXPECT_EQ(distributor.GetThreadName(), "DispServerUInDBERecvDist-3");
    const std::wstring prefix = L"QZServerUpdateInDBEngineReceiverDistributor: eUpdateNotification";
    const std::vector<std::pair<std::uint32_t, std::wstring>> texts = {
        {5, L"TableLock: DBEngine::GetDBTableDesc for retrieving LockedBy"},
        {7, L"TableNew: DBEngine::GetDBTableDesc + DBEngine::GetDBComment"},
        {8, L"TableUpdate: DBEngine::GetDBTableDesc + DBEngine::GetDBComment"},
        {10, L"ColumnNew: DBEngine::GetDBColumnDesc + DBEngine::GetDBComment"},
        {11, L"ColumnUpdate: DBEngine::GetDBColumnDesc + DBEngine::GetDBComment"},
        {13, L"RowNew: DBEngine::ExecuteRQLStatement + DBEngine::GetDBResult"},
        {14, L"RowUpdate: DBEngine::ExecuteRQLStatement + DBEngine::GetDBResult"},
        {100, L"FolderCreated: CRowFiles::FillColumns"},
        {103, L"FolderNameChanged: CRowFiles::FillColumns"},
        {109, L"FileChanged: CRowFiles::FillColumns"},
        {117, L"FileKeywordChanged: CRowFiles::FillColumns"},
        {131, L"FileModificationDateChanged: CRowFiles::FillColumns"},
    };
    // Starts with other content to show that the text is replaced, not appended to.
    std::wstring text = L"stale";
    for (const auto& [kind, suffix] : texts) {
        EXPECT_TRUE(distributor.GetProcessingText(Update(kind), text)) << kind;
        EXPECT_EQ(text, prefix + suffix) << kind;
    }
    // The sweep catches a kind that gains or loses its text unnoticed: the table above has the 7
    // table, column and row kinds but just 5 of the 20 others.
    std::size_t withText = 0;
    for (std::uint32_t kind = 0; kind <= 201; ++kind)
        withText += distributor.GetProcessingText(Update(kind), text) ? 1 : 0;
    // 7 table, column and row kinds and 20 file and folder kinds.
    EXPECT_EQ(withText, 27u);
    // Without a look-up the answer is false and the text is emptied, so a caller cannot go on
    // showing the previous one.
    for (std::uint32_t kind : {6u, 9u, 12u, 15u, 101u, 102u, 105u, 107u, 108u, 114u, 116u, 120u, 200u}) {
        EXPECT_FALSE(distributor.GetProcessingText(Update(kind), text)) << kind;
        EXPECT_TRUE(text.empty());
    }
}

TEST(UpdateInDBEngineDistributorTest, AMoveArrivesAsTheMoveARemovalAndACreation)
{
    // A folder move and a file move each give the removal from the old parent, with a null
    // third identifier (the object itself stays), then the creation in the new parent.
    const std::vector<std::pair<std::uint32_t, std::uint32_t>> moves = {{102, 101}, {108, 107}};
    // Each move gets a distributor of its own, so no result of the first can be counted for the
    // second.
    for (const auto& [move, removal] : moves) {
        SCOPED_TRACE(std::to_string(move));
        CVQZServerUpdateInDBEngineReceiverDistributor distributor(3, kCurrent);
        CEngineRecorder receiver;
        ASSERT_TRUE(distributor.AddReceiver(distributor.GetReceiverSet(), &receiver, true));
        // old parent 1, new parent 2, the object 3
        distributor.OnNotification(Update(move, 1, 2, 3));
        ASSERT_NO_FATAL_FAILURE(Drain(distributor, 3));
        // The creation needs the server, which is not connected here: it is dropped.
        ASSERT_EQ(receiver.calls.size(), 2u);
        EXPECT_EQ(receiver.calls[0].item.kind, move);
        EXPECT_EQ(receiver.calls[0].item.third, CUUID(3));
        EXPECT_EQ(receiver.calls[1].item.kind, removal);
        // The removal carries the object in second, not in third as the move does: (1, 2, 3)
        // becomes (1, 3, null).
        EXPECT_EQ(receiver.calls[1].item.first, CUUID(1));
        EXPECT_EQ(receiver.calls[1].item.second, CUUID(3));
        EXPECT_EQ(receiver.calls[1].item.third, CUUID());
        // The receiver is declared after the distributor and is therefore destroyed first;
        // removing it here keeps the distributor from holding a pointer to a dead object.
        distributor.RemoveReceiver(distributor.GetReceiverSet(), &receiver);
    }
}

TEST(UpdateInDBEngineDistributorTest, OlderServersGetTheUnknownFolder)
{
    struct SCase
    {
        DBVERSION version;
        std::uint32_t kind;
        bool firstUnknown;
        bool secondUnknown;
    };
    const std::vector<SCase> cases = {
        {DBVERSION(2, 3, 0, 9, false), 101, true, false},  {DBVERSION(2, 3, 1, 0, false), 101, false, false},
        {DBVERSION(2, 4, 0, 0, false), 105, false, true},  {DBVERSION(2, 4, 1, 0, false), 105, false, false},
        {DBVERSION(2, 4, 0, 0, false), 101, false, false}, {DBVERSION(2, 2, 0, 0, false), 9, false, false},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.kind));
        CVQZServerUpdateInDBEngineReceiverDistributor distributor(3, c.version);
        CEngineRecorder receiver;
        ASSERT_TRUE(distributor.AddReceiver(distributor.GetReceiverSet(), &receiver, true));
        distributor.OnNotification(Update(c.kind));
        ASSERT_NO_FATAL_FAILURE(Drain(distributor, 1));
        // Kind 9 is checked only for passing through the queues; a callback is neither expected
        // nor ruled out.
        if (c.kind != 9) {
            ASSERT_EQ(receiver.calls.size(), 1u);
            // Comparing the equality with the flag fails both for a missing replacement and for an
            // unwanted one.
            EXPECT_EQ(receiver.calls[0].item.first == g_uuidUnknownFolder, c.firstUnknown);
            EXPECT_EQ(receiver.calls[0].item.second == g_uuidUnknownFolder, c.secondUnknown);
        }
        distributor.RemoveReceiver(distributor.GetReceiverSet(), &receiver);
    }
}

TEST(UpdateInDBEngineDistributorTest, KindsWithoutLookUpsAreDeliveredWithoutAServer)
{
    CVQZServerUpdateInDBEngineReceiverDistributor distributor(3, kCurrent);
    CEngineRecorder receiver;
    ASSERT_TRUE(distributor.AddReceiver(distributor.GetReceiverSet(), &receiver, true));
    // 4 never reaches the output queue; 16 does but nobody is called; 5 needs the server.
    for (std::uint32_t kind : {4u, 16u, 5u, 6u, 12u, 114u})
        distributor.OnNotification(Update(kind, 7, 8, 9));
    ASSERT_NO_FATAL_FAILURE(Drain(distributor, 5));
    // The three calls come from kinds 6, 12 and 114, in the order they were sent.
    ASSERT_EQ(receiver.calls.size(), 3u);
    EXPECT_EQ(receiver.calls[0].event, "unlock:0");
    EXPECT_EQ(receiver.calls[1].event, "column-delete");
    // Of 7, 8 and 9 this callback gets the first two, as table and column.
    EXPECT_EQ(receiver.calls[1].item.first, CUUID(7));
    EXPECT_EQ(receiver.calls[1].item.second, CUUID(8));
    EXPECT_EQ(receiver.calls[2].event, "changed");
    ASSERT_EQ(receiver.rows.size(), 1u);
    // A bare row: identifier, empty name and the file type.
    EXPECT_EQ(receiver.rows[0].GetUUID(), CUUID(7));
    EXPECT_EQ(receiver.rows[0].GetType(), 4);
    // Results without a callback are used up too, so the failed look-up of kind 5 did not hold
    // back those behind it.
    EXPECT_EQ(distributor.GetOutputQueueSize(), 0u);
    distributor.RemoveReceiver(distributor.GetReceiverSet(), &receiver);
}

TEST(UpdateInDBEngineDistributorTest, TheFillMasksOfTheFileKinds)
{
    // The masks combine bits: 119 has 0x50, which is 0x40 | 0x10, while 131 has 0x40 alone. Kinds
    // 100, 106 and 110 have the lowest 18 bits set, which include the bits of all other rows. 105,
    // a kind without a look-up text, gives 0.
    const std::vector<std::pair<std::uint32_t, std::uint32_t>> masks = {
        {100, 0x3FFFF}, {106, 0x3FFFF}, {110, 0x3FFFF}, {103, 0x2},  {111, 0x2},    {112, 0x2},  {104, 0x4},
        {118, 0x4},     {109, 0x5C51},  {113, 0x100},   {115, 0x80}, {117, 0x2200}, {119, 0x50}, {124, 0x8},
        {125, 0x8},     {127, 0x8000},  {128, 0x8000},  {129, 0x20}, {130, 0x20},   {131, 0x40}, {105, 0},
    };
    for (const auto& [kind, mask] : masks)
        EXPECT_EQ(CVQZServerUpdateInDBEngineReceiverDistributor::GetFillMask(kind), mask) << kind;
}

// ---- changed users, groups, keywords and types ----

class CKeywordRecorder : public IVKeywChangedReceiver
{
public:
    bool IsNotificationWanted(const std::uint16_t&, const SVChangedUsersEtc::EOperation& op,
                              const std::uint16_t& id) override
    {
        ops.push_back(op);
        return true;
    }
    void OnDeleted(const std::uint16_t& serverId, const CVRowDbKeywordPrimaryKey& key) override
    {
        deleted.push_back(key.GetKeywordID());
    }
    // Operations the receiver was asked about, whether or not a callback followed.
    std::vector<SVChangedUsersEtc::EOperation> ops;
    std::vector<unsigned short> deleted;
};

// Notes questions and log-outs. A log-in shows up in ops only, since its callback is not
// overridden here.
class CUserRecorder : public IVUserChangedReceiver
{
public:
    bool IsNotificationWanted(const std::uint16_t&, const SVChangedUsersEtc::EOperation& op,
                              const std::uint16_t&) override
    {
        ops.push_back(op);
        return true;
    }
    void OnLoggedOut(const std::uint16_t&, const CVRowDbUserPrimaryKey& key) override
    {
        loggedOut.push_back(key.GetUserID());
    }
    std::vector<SVChangedUsersEtc::EOperation> ops;
    std::vector<unsigned short> loggedOut;
};

// A text exists where the record must be fetched: for additions (0x100), updates (0x400) and a
// user's log-in (0). Deletions (0x200) and log-outs (1) need no more than the identifier.
TEST(ChangedUsersEtcDistributorTest, ProcessingTexts)
{
    CVQZServerChangedUsersEtcReceiverDistributor distributor(3, kCurrent);
    EXPECT_EQ(distributor.GetThreadName(), "DispServerChUsERecvDist-3");
    const std::wstring prefix = L"QZServerChangedUsersEtcReceiverDistributor: ";
    struct SCase
    {
        std::uint32_t kind;
        std::uint32_t flags;
        // Null where no look-up is needed; the test then expects false and an empty text.
        const wchar_t* text;
    };
    // Flags of 0 mean a log-in only with kind 16, so 17 with 0 gives no text. 20 lies outside the
    // kinds 16 to 19.
    const std::vector<SCase> cases = {
        {16, 0, L"eUserLoggedIn: GetUser"},
        {16, 0x100, L"eUserAdded: GetUser"},
        {16, 0x400, L"eUserUpdated: GetUser"},
        {17, 0x100, L"eGroupAdded: GetGroup"},
        {17, 0x400, L"eGroupUpdated: GetGroup"},
        {18, 0x100, L"eKeywAdded: GetKeyw"},
        {18, 0x400, L"eKeywUpdated: GetKeyw"},
        {19, 0x100, L"eTypeAdded: GetType"},
        {19, 0x400, L"eTypeUpdated: GetType"},
        {16, 1, nullptr},
        {16, 0x200, nullptr},
        {17, 0, nullptr},
        {19, 0x200, nullptr},
        {20, 0x100, nullptr},
    };
    for (const SCase& c : cases) {
        std::wstring text = L"stale";
        const bool needed = distributor.GetProcessingText({c.kind, c.flags, 1}, text);
        EXPECT_EQ(needed, c.text != nullptr) << c.kind << " " << c.flags;
        EXPECT_EQ(text, c.text ? prefix + c.text : L"") << c.kind << " " << c.flags;
    }
}

TEST(ChangedUsersEtcDistributorTest, ConnectionEventsBecomeRecordsOfTheirKind)
{
    CVQZServerChangedUsersEtcReceiverDistributor distributor(3, kCurrent);
    CUserRecorder users;
    ASSERT_TRUE(distributor.AddReceiver(distributor.GetUsersSet(), &users, true));
    // The distributor implements one receiver interface for each kind of change; calling through
    // this base makes the event a user record.
    CKezDbIUserChangedReceiver& connectionSide = distributor;
    // Action 4 becomes eLoggedOut and 3 becomes eLoggedIn, so ops below shows them in the order
    // sent.
    for (std::uint32_t action : {4u, 5u, 3u})
        connectionSide.OnNotification({action, 12});
    ASSERT_TRUE(WaitUntil([&] { return distributor.GetInputQueueSize() == 0; }));
    // Event 5 is no event of the users' distributor.
    ASSERT_TRUE(WaitUntil([&] { return distributor.GetOutputQueueSize() == 2; }));
    distributor.ProcessOneNotificationOnIdle(0);
    distributor.ProcessOneNotificationOnIdle(1);
    EXPECT_EQ(users.loggedOut, (std::vector<unsigned short>{12}));
    // The log-in needs the server, which is not connected: asked, then dropped.
    EXPECT_EQ(users.ops, (std::vector<SVChangedUsersEtc::EOperation>{SVChangedUsersEtc::eLoggedOut,
                                                                     SVChangedUsersEtc::eLoggedIn}));
    distributor.RemoveReceiver(distributor.GetUsersSet(), &users);
}

// Users and keywords have separate receiver sets but share the queues, so emptying one set must
// not discard what the other still waits for.
TEST(ChangedUsersEtcDistributorTest, AKindWithoutReceiversIsDroppedWhileOtherSetsKeepTheQueue)
{
    CVQZServerChangedUsersEtcReceiverDistributor distributor(3, kCurrent);
    CUserRecorder users;
    CKeywordRecorder keywords;
    ASSERT_TRUE(distributor.AddReceiver(distributor.GetUsersSet(), &users, true));
    ASSERT_TRUE(distributor.AddReceiver(distributor.GetKeywordsSet(), &keywords, true));
    CKezDbIKeywChangedReceiver& keywordSide = distributor;
    CKezDbIUserChangedReceiver& userSide = distributor;
    keywordSide.OnNotification({SChangePara::eDeleted, 30});
    userSide.OnNotification({SChangePara::eLoggedOut, 31});
    // Both results must be out before the keyword receiver leaves, or the worker could stop the
    // first one itself.
    ASSERT_TRUE(WaitUntil([&] { return distributor.GetOutputQueueSize() == 2; }));
    // The users' set is active: the keywords' set stays wanted and the queue is kept.
    EXPECT_TRUE(distributor.IsWanted(distributor.GetKeywordsSet()));
    ASSERT_TRUE(distributor.RemoveReceiver(distributor.GetKeywordsSet(), &keywords));
    EXPECT_EQ(distributor.GetOutputQueueSize(), 2u);
    // The first pass meets keyword 30, whose set is now empty, and discards it without a call; the
    // second delivers user 31.
    distributor.ProcessOneNotificationOnIdle(0);
    distributor.ProcessOneNotificationOnIdle(1);
    EXPECT_TRUE(keywords.deleted.empty());
    EXPECT_EQ(users.loggedOut, (std::vector<unsigned short>{31}));

    // Later keyword changes stop at the worker.
    keywordSide.OnNotification({SChangePara::eDeleted, 32});
    ASSERT_TRUE(WaitUntil([&] { return distributor.GetInputQueueSize() == 0; }));
    EXPECT_EQ(distributor.GetOutputQueueSize(), 0u);
    // The users' receiver is still added, so a set's own receiver is not enough for true; what
    // changed is that the keywords' set is empty.
    EXPECT_FALSE(distributor.IsWanted(distributor.GetUsersSet()));
    distributor.RemoveReceiver(distributor.GetUsersSet(), &users);
}

// The inherited OnNotification turns flags into an operation and then asks IsNotificationWanted.
// Flags are matched whole: 0x300, which is 0x100 | 0x200, is refused and not taken for an
// addition. 0 and 1 have a meaning for users only.
TEST(ChangedUsersEtcDistributorTest, FlagsBecomeOperationsForEachKind)
{
    struct SCase
    {
        std::uint32_t flags;
        bool user;
        bool other;
        // Read only where user is true; the other rows hold a filler.
        SVChangedUsersEtc::EOperation op;
    };
    const std::vector<SCase> cases = {
        {0x100, true, true, SVChangedUsersEtc::eAdded},   {0x400, true, true, SVChangedUsersEtc::eModified},
        {0x200, true, true, SVChangedUsersEtc::eDeleted}, {0, true, false, SVChangedUsersEtc::eLoggedIn},
        {1, true, false, SVChangedUsersEtc::eLoggedOut},  {2, false, false, SVChangedUsersEtc::eAdded},
        {0x300, false, false, SVChangedUsersEtc::eAdded},
    };
    for (const SCase& c : cases) {
        CUserRecorder user;
        CKeywordRecorder keyword;
        // Both recorders get kind 16, so the result depends on the receiver's type and the flags,
        // not on the kind.
        const SVChangedUsersEtc item{16, c.flags, 5};
        EXPECT_EQ(user.OnNotification(3, item), c.user) << c.flags;
        EXPECT_EQ(keyword.OnNotification(3, item), c.other) << c.flags;
        // Refused flags leave ops empty, and at(0) would throw.
        if (c.user) {
            EXPECT_EQ(user.ops.at(0), c.op);
        }
    }
}

} // namespace
