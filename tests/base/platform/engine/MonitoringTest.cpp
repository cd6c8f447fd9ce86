/*
 * Tests what the engine reports about itself and its files: call counters by kind and session,
 * process and disk figures, and checksums shared by several files. The fixture supplies a server,
 * an administrator session and a data container; its helpers add a plain user, register files and
 * collect results through the engine's own calls. Most counter checks compare a reading taken
 * before some calls with one taken after, so an added call between the two shifts the expected
 * numbers. The disk reader is shared state outside the engine, replaced by a test and cleared in
 * TearDown.
 */
#include "base/platform/dbcommon/TimeVQZA.h"
#include "base/platform/engine/EngineErrorText.h"
#include "base/platform/engine/core/DiskSpace.h"
#include "base/platform/engineapi/EngineCallKind.h"
#include "base/platform/engineapi/EngineError.h"
#include "support/EngineFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

using namespace kez::engine;
using DBERROR = CVDBConstants::DBERROR;

namespace {

constexpr const char* kServer = "Monitoring";
constexpr const char* kUserPassword = "user secret";
constexpr std::uint16_t kImage = 49;
constexpr std::uint16_t kScene = 48;
const CUUID kUnknown("{6B29FC40-CA47-1067-B31D-00DD010662DA}");

// Call ids begin at 1 and the records lie in id order, so login with id 3 is found at index 2. The
// reference points into counters: a result taken from a temporary vector has to be copied, as is
// done for the refused calls below.
const CallCounterRecord& Of(const std::vector<CallCounterRecord>& counters, EEngineCall kind)
{
    return counters.at(static_cast<std::size_t>(kind) - 1);
}

class MonitoringTest : public kez::test::EngineFixture
{
protected:
    MonitoringTest() : EngineFixture(kServer, "monitoring test", "monitoring") {}

    // SetReader is static, so an installed reader would outlive its test, and one that captures
    // local variables would then refer to variables that are gone. It is cleared before the base
    // class takes the server down.
    void TearDown() override
    {
        DiskSpace::SetReader({});
        EngineFixture::TearDown();
    }

    // A session of a new user "jane" of group "Users".
    SessionId PlainUser()
    {
        // Call this once per test, since the engine takes a user name only once. The EXPECT checks
        // do not stop the helper, so after a failure it still returns whatever session it has,
        // possibly 0.
        int id = 0;
        DBERROR error;
        EXPECT_TRUE(m_engine->AddUser(m_admin, UserRecord{0, "jane", "Jane", 0, 2, {}, true}, kUserPassword, id, error))
            << Describe(error);
        SessionId session = 0;
        EXPECT_TRUE(m_engine->OpenSession({}, session, error)) << Describe(error);
        UserRecord user;
        EXPECT_TRUE(m_engine->Login(session, "jane", kUserPassword, user, error)) << Describe(error);
        return session;
    }

    CUUID File(const std::string& name, std::uint16_t type, std::uint64_t checksum, std::uint64_t size = 10)
    {
        // Only a record is passed, with a checksum and size chosen freely, so tests can produce
        // duplicates or inconsistent entries without any file content. If the engine refuses the
        // file, the result is a default CUUID.
        NewFileRecord file;
        file.name = name;
        file.type = type;
        file.size = size;
        file.checksum = CCRC64(checksum);
        std::vector<CUUID> uuids;
        DBERROR error;
        EXPECT_TRUE(m_engine->AddFiles(m_admin, m_data, {file}, uuids, error)) << Describe(error);
        return uuids.empty() ? CUUID() : uuids.front();
    }

    std::vector<CallCounterRecord> Counters(SessionId target)
    {
        // A target of 0 asks for no particular session; the session columns then repeat the
        // totals. The request is itself a counted call of the administrator's.
        std::vector<CallCounterRecord> counters;
        DBERROR error;
        EXPECT_TRUE(m_engine->GetCallCounters(m_admin, target, counters, error)) << Describe(error);
        return counters;
    }

    // The checksums NextDuplicateChecksum walks through for session, from the start.
    std::vector<std::uint64_t> Walk(SessionId session, int type)
    {
        std::vector<std::uint64_t> walked;
        // The checksum is both input and output: each call receives the last one found and
        // replaces it with the next higher duplicate, so the loop needs no other position.
        CCRC64 checksum;
        for (;;) {
            bool found = false;
            DBERROR error;
            EXPECT_TRUE(m_engine->NextDuplicateChecksum(session, type, checksum, found, error)) << Describe(error);
            // The size limit ends the walk after 11 entries, so an engine that kept returning the
            // same checksum would fail the comparison instead of looping forever.
            if (!found || walked.size() > 10)
                return walked;
            walked.push_back(checksum.ToUInt64());
        }
    }
};

TEST(EngineCallKindTest, IdsAreStableAndNamesUnique)
{
    // Ids are part of the protocol and of the console's function names: these must never move.
    struct SCase
    {
        EEngineCall kind;
        std::uint32_t id;
        const char* name;
    };
    // The first three rows fix ids as literal numbers. The getUnits row takes its id from the
    // enumeration and so fixes only the name.
    const std::vector<SCase> cases = {
        {EEngineCall::openSession, 1, "OpenSession"},
        {EEngineCall::login, 3, "Login"},
        {EEngineCall::loginById, 4, "LoginById"},
        {EEngineCall::getUnits, static_cast<std::uint32_t>(EEngineCall::getUnits), "GetUnits"},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(static_cast<std::uint32_t>(c.kind), c.id);
        EXPECT_EQ(EngineCallName(c.id), c.name);
    }
    std::set<std::string_view> names;
    for (const SEngineCallKind& kind : EngineCallKinds())
        EXPECT_TRUE(names.insert(kind.name).second) << kind.name;
    EXPECT_EQ(names.size(), EngineCallKindCount());
    // Valid ids run from 1 to EngineCallKindCount(); the values just outside both ends give an
    // empty name.
    EXPECT_TRUE(EngineCallName(0).empty());
    EXPECT_TRUE(EngineCallName(EngineCallKindCount() + 1).empty());
}

TEST_F(MonitoringTest, CallsAreCountedByKindOutcomeAndSession)
{
    const SessionId jane = PlainUser();
    // Taken after jane's login and before her GetPath calls, so the differences below come from
    // those calls alone.
    const std::vector<CallCounterRecord> before = Counters(0);
    ASSERT_EQ(before.size(), EngineCallKindCount());
    for (std::size_t i = 0; i < before.size(); ++i) {
        EXPECT_EQ(before[i].id, i + 1);
        // Without a session asked for, the session's figures are the totals.
        EXPECT_EQ(before[i].sessionCalls, before[i].totalCalls);
        EXPECT_EQ(before[i].sessionReturns, before[i].totalReturns);
    }

    // Two paths found and one of an object that does not exist.
    std::string path;
    DBERROR error;
    EXPECT_TRUE(m_engine->GetPath(jane, m_data, path, error)) << Describe(error);
    EXPECT_TRUE(m_engine->GetPath(jane, m_data, path, error)) << Describe(error);
    EXPECT_FALSE(m_engine->GetPath(jane, kUnknown, path, error));

    const std::vector<CallCounterRecord> after = Counters(jane);
    // All three calls count, but only the two that succeeded count as returns, both for the
    // session and in the totals.
    const CallCounterRecord& paths = Of(after, EEngineCall::getPath);
    EXPECT_EQ(paths.sessionCalls, 3u);
    EXPECT_EQ(paths.sessionReturns, 2u);
    EXPECT_EQ(paths.totalCalls, Of(before, EEngineCall::getPath).totalCalls + 3);
    EXPECT_EQ(paths.totalReturns, Of(before, EEngineCall::getPath).totalReturns + 2);
    // Her login, but none of the administrator's calls.
    EXPECT_EQ(Of(after, EEngineCall::login).sessionCalls, 1u);
    // The counters were read through the administrator's session, so jane's share is 0 while the
    // total already holds at least the first reading.
    EXPECT_EQ(Of(after, EEngineCall::getCallCounters).sessionCalls, 0u);
    EXPECT_GE(Of(after, EEngineCall::getCallCounters).totalCalls, 1u);

    struct SRefusal
    {
        const char* what;
        SessionId caller;
        SessionId target;
        int code;
    };
    // The plain user is refused even for the totals, target 0. The administrator's request fails
    // for another reason, so the codes must differ.
    const std::vector<SRefusal> refusals = {
        {"a plain user", jane, 0, EngineError::errAccessDenied},
        {"an unknown session", m_admin, 987654, EngineError::errInvalidArgument},
    };
    for (const SRefusal& r : refusals) {
        SCOPED_TRACE(r.what);
        std::vector<CallCounterRecord> counters;
        EXPECT_FALSE(m_engine->GetCallCounters(r.caller, r.target, counters, error));
        EXPECT_EQ(error.GetCode(), r.code) << Describe(error);
        EXPECT_TRUE(counters.empty());
    }
    // The refusals are counted as calls that did not return.
    const CallCounterRecord refused = Of(Counters(jane), EEngineCall::getCallCounters);
    // Of the two refusals only the first was made by jane; the one for the unknown session was the
    // administrator's call and does not appear in her figures.
    EXPECT_EQ(refused.sessionCalls, 1u);
    EXPECT_EQ(refused.sessionReturns, 0u);
}

TEST_F(MonitoringTest, TheServerMeasuresItself)
{
    const CUUID file = File("locked.png", kImage, 7);
    DBERROR error;
    // This hold is the one locked file expected in the first reading; it is released before the
    // second, which must report 0.
    ASSERT_TRUE(m_engine->SetHold(m_admin, file, IServerEngine::EHold::lock, true, error)) << Describe(error);

    MonitoringRecord first;
    ASSERT_TRUE(m_engine->GetMonitoringData(m_admin, first, error)) << Describe(error);
    EXPECT_GT(first.databaseBytes, 0u);
    EXPECT_GT(first.residentBytes, 1024u * 1024u);
    EXPECT_GT(first.usedFileHandles, 2);
    EXPECT_EQ(first.lockedFiles, 1);
    EXPECT_GE(first.loginsSinceStart, 1);
    // The clock is read after the record was filled, so the start time cannot be later. The sum of
    // start and uptime gets one second of slack for rounding.
    const std::int64_t now = CTimeVQZA::Now().GetTime();
    EXPECT_GT(first.startTime, 0);
    EXPECT_LE(first.startTime, now);
    EXPECT_GE(first.uptimeSeconds, 0);
    EXPECT_LE(first.startTime + first.uptimeSeconds, now + 1);

    // An open of a file reads its unit table; a login that succeeds counts, a refused one not.
    std::vector<UnitHeader> units;
    ASSERT_TRUE(m_engine->GetUnits(m_admin, file, units, error)) << Describe(error);
    const SessionId jane = PlainUser();
    UserRecord user;
    SessionId refused = 0;
    // The refused login uses a session of its own. Together with jane's successful one it must
    // raise loginsSinceStart by 1, not 2.
    ASSERT_TRUE(m_engine->OpenSession({}, refused, error));
    EXPECT_FALSE(m_engine->Login(refused, "jane", "wrong", user, error));
    ASSERT_TRUE(m_engine->SetHold(m_admin, file, IServerEngine::EHold::lock, false, error)) << Describe(error);

    MonitoringRecord second;
    // Read through jane's session: a plain user may see the monitoring data, though not the call
    // counters.
    ASSERT_TRUE(m_engine->GetMonitoringData(jane, second, error)) << Describe(error);
    EXPECT_EQ(second.filesOpenedSinceStart, first.filesOpenedSinceStart + 1);
    EXPECT_EQ(second.loginsSinceStart, first.loginsSinceStart + 1);
    EXPECT_EQ(second.lockedFiles, 0);
    EXPECT_EQ(second.startTime, first.startTime);
}

TEST_F(MonitoringTest, TheDiskFiguresComeFromTheReaderATestInstalls)
{
    std::filesystem::path asked;
    DiskSpace::SetReader([&](const std::filesystem::path& folder, std::int64_t& freeMb, std::int64_t& totalMb) {
        asked = folder;
        freeMb = 100;
        totalMb = 1000;
        return true;
    });
    DBERROR error;
    // The limit is held back from the free space: 100 MB free less 30 gives a diskFreeMb of 70,
    // while the gross figure stays 100.
    ASSERT_TRUE(m_engine->SetDiskLimit(m_admin, 30, error)) << Describe(error);
    MonitoringRecord data;
    ASSERT_TRUE(m_engine->GetMonitoringData(m_admin, data, error)) << Describe(error);
    EXPECT_EQ(data.diskFreeGrossMb, 100);
    EXPECT_EQ(data.diskTotalMb, 1000);
    EXPECT_EQ(data.diskFreeMb, 70);
    // Both paths are brought to canonical form, so that two spellings of the same folder compare
    // equal.
    EXPECT_EQ(std::filesystem::weakly_canonical(asked), std::filesystem::weakly_canonical(ServerFolder()));

    // The disk fills: nothing is left above the limit.
    DiskSpace::SetReader([](const std::filesystem::path&, std::int64_t& freeMb, std::int64_t& totalMb) {
        freeMb = 20;
        totalMb = 1000;
        return true;
    });
    // The limit of 30 still applies, and 20 - 30 would be negative, so the net figure stops at 0.
    ASSERT_TRUE(m_engine->GetMonitoringData(m_admin, data, error)) << Describe(error);
    EXPECT_EQ(data.diskFreeGrossMb, 20);
    EXPECT_EQ(data.diskFreeMb, 0);

    // A reader that returns false makes the whole request fail rather than deliver a record
    // without disk figures.
    DiskSpace::SetReader([](const std::filesystem::path&, std::int64_t&, std::int64_t&) { return false; });
    EXPECT_FALSE(m_engine->GetMonitoringData(m_admin, data, error));
    EXPECT_EQ(error.GetCode(), EngineError::errCantOpenRead) << Describe(error);
}

TEST_F(MonitoringTest, DuplicateChecksumsAscendOverReadableFilesOfTheType)
{
    // Files are added out of checksum order, so the ascending results cannot come from insertion
    // order. The low 32 bits of 0x200000000 are zero: a comparison cut to 32 bits would place it
    // before 0x400 instead of last.
    File("a1", kImage, 0x500);
    File("a2", kImage, 0x500);
    File("single", kImage, 0x300);
    File("b1", kImage, 0x200000000ull);
    File("b2", kImage, 0x200000000ull);
    File("b3", kImage, 0x200000000ull);
    // The same checksum on an image and on a scene makes no pair, because duplicates are sought
    // within one type.
    File("c1", kImage, 0x100);
    File("other type", kScene, 0x100);
    File("null1", kImage, 0, 0);
    File("null2", kImage, 0, 0);
    // These two agree in a nonzero checksum but have size 0, and the expected walks leave them
    // out.
    File("unverifiable1", kImage, 0x100000001ull, 0);
    File("unverifiable2", kImage, 0x100000001ull, 0);
    File("s1", kScene, 0x700);
    File("s2", kScene, 0x700);
    // A pair only the administrator may read both of.
    File("h1", kImage, 0x400);
    const CUUID hidden = File("h2", kImage, 0x400);
    DBERROR error;
    // With h2 closed to her, jane can read only one file with checksum 0x400. One readable file is
    // no duplicate, so her walk starts at 0x500.
    ASSERT_TRUE(m_engine->SetRights(m_admin, hidden, 0x033, error)) << Describe(error);
    const SessionId jane = PlainUser();

    struct SCase
    {
        const char* who;
        SessionId session;
        int type;
        std::vector<std::uint64_t> walked;
    };
    const std::vector<SCase> cases = {
        {"administrator, images", m_admin, kImage, {0x400, 0x500, 0x200000000ull}},
        {"user, images", jane, kImage, {0x500, 0x200000000ull}},
        {"administrator, scenes", m_admin, kScene, {0x700}},
        {"a type without files", m_admin, 51, {}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.who);
        EXPECT_EQ(Walk(c.session, c.type), c.walked);
    }

    // From within the sequence, and past its end the checksum stays.
    CCRC64 checksum(0x401);
    bool found = false;
    ASSERT_TRUE(m_engine->NextDuplicateChecksum(m_admin, kImage, checksum, found, error)) << Describe(error);
    EXPECT_TRUE(found);
    EXPECT_EQ(checksum.ToUInt64(), 0x500u);
    checksum = CCRC64(0x200000000ull);
    ASSERT_TRUE(m_engine->NextDuplicateChecksum(m_admin, kImage, checksum, found, error)) << Describe(error);
    EXPECT_FALSE(found);
    EXPECT_EQ(checksum.ToUInt64(), 0x200000000ull);

    // Refused types are errors, unlike type 51 above, which is valid but has no files. 0x10000 is
    // one more than the 16 bits of a file's type can hold.
    for (const int type : {-1, 1, 2, 0x10000}) {
        SCOPED_TRACE(type);
        EXPECT_FALSE(m_engine->NextDuplicateChecksum(m_admin, type, checksum, found, error));
        EXPECT_EQ(error.GetCode(), EngineError::errInvalidArgument) << Describe(error);
    }
}

} // namespace
