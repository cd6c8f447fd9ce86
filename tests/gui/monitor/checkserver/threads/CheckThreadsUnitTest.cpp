/*
 * Exercises the parts of the check and fixing threads that need neither a server nor a window: the
 * queue, the option bits, the choice of objects per phase, the name builders and the hand-shake.
 * Everything runs on the test thread; coordinators get a null dialog and are not started. Objects
 * take one path: AddUUIDToCheck collects them in a set, PrepareUUIDsToCheck appends those that
 * suit a phase to a queue, and GetNextUUIDToCheck takes them out again.
 */
#include "base/platform/win/Kernel.h"
#include "base/utilities/Queue.h"
#include "gui/monitor/checkserver/threads/CheckServerDialogLink.h"
#include "gui/monitor/checkserver/threads/VThreadCheckServerCoordinator.h"
#include "gui/monitor/checkserver/threads/VThreadFixErrors.h"

#include <gtest/gtest.h>

#include <chrono>
#include <set>
#include <string>
#include <vector>

namespace {

using Coordinator = CVThreadCheckServerCoordinator;

TEST(CheckThreadsQueue, ReadsInOrderAndRefusesAnEmptyQueue)
{
    KezUtilities::Queue<int> queue;
    for (int value : {3, 1, 2})
        queue.Write(value);
    EXPECT_EQ(queue.Count(), 3u);
    EXPECT_EQ(queue.Read(), 3);
    EXPECT_EQ(queue.Read(), 1);
    // Written while 2 is still waiting, so 7 must come out after it: reads and writes may
    // alternate without disturbing the order.
    queue.Write(7);
    EXPECT_EQ(queue.Read(), 2);
    EXPECT_EQ(queue.Read(), 7);
    EXPECT_EQ(queue.Count(), 0u);
    try {
        // Reading an empty queue throws instead of returning a default value, so callers have to
        // look at Count first or catch the exception.
        queue.Read();
        FAIL() << "an empty queue gave a value";
    } catch (const KezUtilities::Queue<int>::ReadEmptyQueue& error) {
        EXPECT_STREQ(error.what(), "read empty queue");
    }
}

struct SOptionCase
{
    std::uint32_t bits;
    // file integrity, folder links, file links, references, folders, Tavik, try open, verify
    bool flags[8];
    // With file integrity the count is 1 for it, 1 for each of the bits 2, 4, 8 and 16, 1 for
    // Tavik and 1 for opening and verifying together: 0xFF gives 1 + 4 + 1 + 1 = 7. It does not
    // fall below 1, so 0 and 32 both give 1.
    int phases;
};

TEST(CheckThreadsOptions, BitsGiveTheFlagsAndThePhaseCount)
{
    const SOptionCase cases[] = {
        {0, {false, false, false, false, false, false, false, false}, 1},
        {1, {true, false, false, false, false, false, false, false}, 1},
        {1 | 2 | 4 | 8 | 16, {true, true, true, true, true, false, false, false}, 5},
        // Without file integrity only the Tavik tables count.
        {2 | 4 | 8 | 16 | 64 | 128, {false, false, false, false, false, false, false, false}, 1},
        {32, {false, false, false, false, false, true, false, false}, 1},
        {32 | 16, {false, false, false, false, false, true, false, false}, 1},
        // Try file open and verify checksum are one phase.
        {1 | 64 | 128, {true, false, false, false, false, false, true, true}, 2},
        {1 | 128, {true, false, false, false, false, false, false, true}, 2},
        {0xFF, {true, true, true, true, true, true, true, true}, 7},
        {1 | 2 | 4 | 8 | 16 | 64, {true, true, true, true, true, false, true, false}, 6},
    };
    for (const SOptionCase& c : cases) {
        SCOPED_TRACE(c.bits);
        // The flags are the effective options, not the raw bits: 2 | 4 | 8 | 16 | 64 | 128 leaves
        // all eight false, because file integrity is missing.
        const Coordinator coordinator(3, nullptr, c.bits);
        const bool flags[8] = {coordinator.IsFileIntegrity(), coordinator.IsFolderLinks(),
                               coordinator.IsFileLinks(),     coordinator.IsReferences(),
                               coordinator.IsFolders(),       coordinator.IsTavikTables(),
                               coordinator.IsTryFileOpen(),   coordinator.IsVerifyChecksum()};
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ(flags[i], c.flags[i]) << "flag " << i;
        // CountPhases is static and takes the raw bits, so it has to apply the same dependency on
        // file integrity by itself.
        EXPECT_EQ(Coordinator::CountPhases(c.bits), c.phases);
    }
    EXPECT_EQ(Coordinator(12, nullptr, 0).GetName(), "CheckServerCoord-12");
}

// The number ends up in the first field of the GUID, where Queued reads it back, so the expected
// lists can be written as plain integers.
CUUID Uuid(int n)
{
    return CUUID(n);
}

// Empties the queue and gives its numbers in the order they came out. A null UUID marks the end,
// so a null UUID could not be told from an empty queue.
std::vector<int> Queued(Coordinator& coordinator)
{
    std::vector<int> numbers;
    for (;;) {
        CUUID uuid;
        // Starts at a value other than 0, so that the check at the end shows that the call itself
        // resets the type.
        std::uint16_t type = 7;
        coordinator.GetNextUUIDToCheck(uuid, type);
        if (uuid.IsNull()) {
            EXPECT_EQ(type, 0);
            return numbers;
        }
        numbers.push_back(static_cast<int>(static_cast<const GUID&>(uuid).Data1));
    }
}

TEST(CheckThreadsPrepare, EachPhaseTakesItsTypesInUuidOrder)
{
    Coordinator coordinator(1, nullptr, 0xFF);
    // UUID number, type: a folder, a project, an untyped object and the excluded file types.
    const std::pair<int, std::uint16_t> objects[] = {{9, 1},  {2, 2},   {5, 0},    {4, 60},   {3, 48},   {8, 47},
                                                     {7, 49}, {6, 148}, {10, 167}, {11, 195}, {12, 212}, {13, 256}};
    for (const auto& [number, type] : objects)
        coordinator.AddUUIDToCheck(Uuid(number), type);
    // Listed again with another type: the first one stays.
    coordinator.AddUUIDToCheck(Uuid(4), 1);
    // The repeated UUID 4 adds no entry, so the set holds the 12 listed objects. Had its type
    // changed from 60 to 1, it would move from the file phases to the folder ones and give {2, 4,
    // 9} there.
    EXPECT_EQ(coordinator.GetSetCount(), std::size(objects));

    // Object 5 has type 0 and appears in no phase. Types 1 and 2 go to the folder phases and the
    // others to the file phases, with two limits: type 48 (object 3) is left out of file links,
    // and references take 48 and 60 alone. The Tavik and dates kinds queue no objects.
    const struct
    {
        int kind;
        std::vector<int> expected;
    } cases[] = {
        {Coordinator::eKindFolderLink, {3, 4, 6, 7, 8, 10, 11, 12, 13}},
        {Coordinator::eKindFileLink, {4, 6, 7, 8, 10, 11, 12, 13}},
        {Coordinator::eKindReference, {3, 4}},
        {Coordinator::eKindFolderChild, {2, 9}},
        {Coordinator::eKindFolderFile, {2, 9}},
        {Coordinator::eKindFolderLinkMissing, {2, 9}},
        {Coordinator::eKindFileOpen, {3, 4, 6, 7, 8, 10, 11, 12, 13}},
        {Coordinator::eKindChecksumMismatch, {3, 4, 6, 7, 8, 10, 11, 12, 13}},
        {Coordinator::eKindTavik, {}},
        {Coordinator::eKindDates, {}},
        {13, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        // Preparing does not clear the queue, so each case relies on Queued having emptied it in
        // the case before.
        coordinator.PrepareUUIDsToCheck(c.kind);
        EXPECT_EQ(Queued(coordinator), c.expected);
    }
    // The queue is appended to.
    coordinator.PrepareUUIDsToCheck(Coordinator::eKindFolderChild);
    coordinator.PrepareUUIDsToCheck(Coordinator::eKindFolderChild);
    EXPECT_EQ(Queued(coordinator), (std::vector<int>{2, 9, 2, 9}));
}

TEST(CheckThreadsPrepare, AServerWithoutFoldersGivesAnEmptyFoldersQueue)
{
    Coordinator coordinator(1, nullptr, 0xFF);
    coordinator.AddUUIDToCheck(Uuid(1), 60);
    coordinator.PrepareUUIDsToCheck(Coordinator::eKindFolderChild);
    EXPECT_EQ(coordinator.GetQueueCount(), 0u);
    // Starting empties the set and the queue.
    coordinator.PrepareUUIDsToCheck(Coordinator::eKindFolderLink);
    // CanStart is more than a question: it clears what an earlier run left behind. The set and the
    // queue each hold one object at this point, so both have something to lose.
    EXPECT_TRUE(coordinator.CanStart());
    EXPECT_EQ(coordinator.GetSetCount(), 0u);
    EXPECT_EQ(coordinator.GetQueueCount(), 0u);
}

// The parts are padded to two digits, and the ticks follow the seconds without a separator: second
// 07 and ticks 83612345 end the name in 0783612345, and second 59 with ticks 0 in 590.
TEST(CheckThreadsNames, TheRecoveryProjectIsNamedAfterTheTimeAndTheTicks)
{
    std::tm time{};
    time.tm_year = 2025 - 1900;
    // Months in std::tm count from 0, so 1 is February and gives 02 in the name; years count from
    // 1900.
    time.tm_mon = 1;
    time.tm_mday = 3;
    time.tm_hour = 9;
    time.tm_min = 5;
    time.tm_sec = 7;
    EXPECT_EQ(CVThreadFixErrors::MakeRecoveryFolderName(time, 83612345),
              "QZM_Temp_Recovery_Folder-2025_02_03-09=05=0783612345");
    time.tm_year = 1999 - 1900;
    time.tm_mon = 11;
    time.tm_mday = 31;
    time.tm_hour = 23;
    time.tm_min = 59;
    time.tm_sec = 59;
    EXPECT_EQ(CVThreadFixErrors::MakeRecoveryFolderName(time, 0), "QZM_Temp_Recovery_Folder-1999_12_31-23=59=590");
}

// The plain suffix is tried first, then ~1, ~2 and so on up to the first free name. A gap is used:
// with the plain name and ~2 taken, the result is ~1. Whether the original name is taken plays no
// part.
TEST(CheckThreadsNames, TheResaveNameSkipsTheNamesTaken)
{
    const struct
    {
        std::set<std::string> taken;
        std::string expected;
    } cases[] = {
        {{}, "Logo~tmp~resave"},
        {{"Logo"}, "Logo~tmp~resave"},
        {{"Logo~tmp~resave"}, "Logo~tmp~resave~1"},
        {{"Logo~tmp~resave", "Logo~tmp~resave~1", "Logo~tmp~resave~2"}, "Logo~tmp~resave~3"},
        {{"Logo~tmp~resave", "Logo~tmp~resave~2"}, "Logo~tmp~resave~1"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> asked;
        const std::string name = CVThreadFixErrors::MakeResaveName("Logo", [&](const std::string& candidate) {
            asked.push_back(candidate);
            return c.taken.count(candidate) != 0;
        });
        EXPECT_EQ(name, c.expected);
        // The last name asked about is the one returned, so the result has been looked up as free
        // and the search stops there.
        EXPECT_EQ(asked.back(), c.expected);
    }
}

TEST(CheckThreadsHandShake, AnswersStopsAndPausesEvery91stWait)
{
    CCheckServerHandShake handShake;
    // A manual-reset event, not set at first. Once set it stays set through both of the following
    // waits, until ResetEvent.
    const HANDLE stop = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    // Created signalled: the first report passes; the next one waits for the window.
    EXPECT_TRUE(handShake.Wait(stop));
    SetEvent(stop);
    EXPECT_FALSE(handShake.Wait(stop)) << "a stop ends the wait";
    handShake.Signal();
    EXPECT_FALSE(handShake.Wait(stop)) << "a stop and an answer at once count as the stop";
    ResetEvent(stop);
    // The wait before returned because of the stop and left the signal in place. If it had used
    // the signal up, this call would block, as nothing else answers.
    EXPECT_TRUE(handShake.Wait(stop)) << "the answer given before is kept";

    // Up to the wait before the next multiple of 91, then that one sleeps first.
    while (CCheckServerHandShake::GetWaitCount() % CCheckServerHandShake::kPauseEvery !=
           CCheckServerHandShake::kPauseEvery - 1) {
        // The wait count is static, so it may already stand anywhere when the test begins; the
        // loop moves it to one below a multiple of 91. Signalling before each wait keeps the
        // single thread from blocking itself.
        handShake.Signal();
        ASSERT_TRUE(handShake.Wait(stop));
    }
    handShake.Signal();
    const auto before = std::chrono::steady_clock::now();
    EXPECT_TRUE(handShake.Wait(stop));
    // The signal was given beforehand, so the time measured is the built-in pause and not a wait
    // for an answer.
    EXPECT_GE(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(CCheckServerHandShake::kPauseMs));

    handShake.Close();
    // The stop event was reset above, so the false result comes from the closed hand-shake.
    EXPECT_FALSE(handShake.Wait(stop));
    CloseHandle(stop);
}

} // namespace
