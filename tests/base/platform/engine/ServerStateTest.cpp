/*
 * Checks what an engine reports about its server as a whole: checksums over the content, object
 * totals, monitoring data, the disk limit and the cluster state. An SServer bundles an engine, an
 * administrator session and the UUID of "/data", so the same helpers fill and query either the
 * fixture's server or a second one connected beside it. The checksum test builds equal content on
 * both in different orders, compares them, and then changes one of them step by step. PlainUser
 * and NotLoggedIn supply the sessions whose rights the refusal cases probe. Helpers that return a
 * value report failures with EXPECT and carry on, so a test must itself stop when a result it
 * needs is missing.
 */
#include "base/platform/engine/EngineErrorText.h"
#include "base/platform/engineapi/EngineError.h"
#include "base/platform/kezrpc/EngineConnector.h"
#include "support/EngineFixture.h"

#include <gtest/gtest.h>

#include <sys/statvfs.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace kez::engine;
using DBERROR = CVDBConstants::DBERROR;
using kez::test::TestServerRoot;

namespace {

constexpr const char* kServer = "State";
constexpr const char* kUserPassword = "user secret";
// The totals test also asks for type 51 and expects nothing there, so a further file type added to
// these tests must not take that number unnoticed.
constexpr std::uint16_t kImage = 49;
constexpr std::uint16_t kGeometry = 50;

// The requests of a server checksum, in the order ServerChecksums answers them.
constexpr std::array<int, 5> kRequests = {0, 16, 32, 48, 64};

// One server of the case: its engine with the administrator logged in.
struct SServer
{
    // Shared with the fixture when the value comes from Own(), so both work on one engine and
    // closing the session through either ends it for both.
    std::shared_ptr<IServerEngine> engine;
    SessionId admin = 0;
    CUUID data;

    // A null parent is passed for a project, while folders get the UUID of what they lie in. A
    // failure is recorded with EXPECT because GoogleTest's ASSERT macros cannot be used in a
    // function that returns a value.
    CUUID Container(const CUUID& parent, const std::string& name, std::uint16_t type = ObjectRecord::kTypeFolder)
    {
        CUUID uuid;
        DBERROR error;
        EXPECT_TRUE(engine->AddContainer(admin, parent, name, type, uuid, error)) << Describe(error);
        return uuid;
    }
    // Registers the file from its metadata alone: size and checksum are whatever the caller states
    // and no bytes are handed over. That is how a file of 10 bytes can carry the checksum 0x1111.
    CUUID File(const CUUID& folder, const std::string& name, std::uint16_t type, std::uint64_t size, std::uint64_t crc)
    {
        NewFileRecord file;
        file.name = name;
        file.type = type;
        file.size = size;
        file.checksum = CCRC64(crc);
        std::vector<CUUID> uuids;
        DBERROR error;
        EXPECT_TRUE(engine->AddFiles(admin, folder, {file}, uuids, error)) << Describe(error);
        // After a failed call the list may be empty, and front() on an empty vector is undefined,
        // so a null UUID is returned instead.
        return uuids.empty() ? CUUID() : uuids.front();
    }
    // Element i answers kRequests[i]. The tests compare by this index, and their tables of
    // expected flags use the same order.
    std::array<CCRC64, 5> Checksums()
    {
        std::array<CCRC64, 5> checksums;
        for (std::size_t i = 0; i < kRequests.size(); ++i) {
            DBERROR error;
            EXPECT_TRUE(engine->GetServerChecksum(admin, kRequests[i], checksums[i], error)) << Describe(error);
        }
        return checksums;
    }
};

class ServerStateTest : public kez::test::EngineFixture
{
protected:
    ServerStateTest() : EngineFixture(kServer, "state test", "state") {}

    SServer Own() { return SServer{m_engine, m_admin, m_data}; }

    // A second server of the same naming service.
    SServer Other(const std::string& name)
    {
        // Follows the order the engine needs: create the server, connect, open a session, log in
        // on that session, and then resolve "/data" with it.
        SServer server;
        std::string failure;
        EXPECT_TRUE(TestServerRoot::CreateServer(name, failure)) << failure;
        DBERROR error;
        EXPECT_TRUE(kez::rpc::EngineConnector::Connect("LOCALHOST", name, kPort, server.engine, error))
            << Describe(error);
        // Without an engine the calls below would go through a null pointer. The caller sees the
        // empty pointer and has to stop there, as the checksum test does with its ASSERT.
        if (!server.engine)
            return server;
        EXPECT_TRUE(server.engine->OpenSession({}, server.admin, error)) << Describe(error);
        UserRecord user;
        EXPECT_TRUE(server.engine->Login(server.admin, "Administrator", kAdminPassword, user, error))
            << Describe(error);
        bool found = false;
        EXPECT_TRUE(server.engine->ResolvePath(server.admin, "/data", 3, server.data, found, error));
        return server;
    }

    // A session of a new user of group "Users".
    SessionId PlainUser()
    {
        // The user name is fixed, so each call adds "jane" anew; the tests here call this at most
        // once each.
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

    // The session is open and has a valid id but no user, which is a different state from both a
    // plain user and a closed session.
    SessionId NotLoggedIn()
    {
        SessionId session = 0;
        DBERROR error;
        EXPECT_TRUE(m_engine->OpenSession({}, session, error)) << Describe(error);
        return session;
    }
};

// The same content made in two orders on two servers, whose UUIDs all differ.
void BuildContent(SServer& server, bool reversed)
{
    // Filled in by the steps through reference captures. The link and the reference after the loop
    // need b, x and y, so they can only be made once each step has run.
    CUUID a, b, x, y;
    const std::vector<std::function<void()>> steps = {
        [&] { a = server.Container(server.data, "a"); },
        [&] { b = server.Container(a, "b"); },
        [&] { server.Container(CUUID(), "Archive", ObjectRecord::kTypeProject); },
        [&] { x = server.File(a, "x.png", kImage, 10, 0x1111); },
        [&] { y = server.File(a, "y.png", kImage, 20, 0x2222); },
        [&] { server.File(a, "z.geo", kGeometry, 30, 0x3333); },
    };
    // "a" first in both, as the others lie in it.
    const std::vector<std::size_t> order =
        reversed ? std::vector<std::size_t>{0, 5, 4, 3, 2, 1} : std::vector<std::size_t>{0, 1, 2, 3, 4, 5};
    // With reversed set the order is a, z.geo, y.png, x.png, Archive, b; otherwise it is a, b,
    // Archive, x.png, y.png, z.geo.
    for (const std::size_t step : order)
        steps[step]();
    DBERROR error;
    EXPECT_TRUE(server.engine->AddLink(server.admin, y, b, "y2.png", error)) << Describe(error);
    EXPECT_TRUE(server.engine->SetReferences(server.admin, x, {y}, error)) << Describe(error);
}

TEST_F(ServerStateTest, ChecksumsAgreeOnServersOfTheSameContentAndFollowWhatTheyCover)
{
    SServer own = Own();
    SServer other = Other("State copy");
    ASSERT_TRUE(other.engine);
    BuildContent(own, false);
    BuildContent(other, true);
    const std::array<CCRC64, 5> reference = own.Checksums();
    // Equal although neither the UUIDs nor the order of creation agree, so a checksum may depend
    // on neither of them.
    EXPECT_EQ(other.Checksums(), reference);
    for (std::size_t i = 0; i < kRequests.size(); ++i)
        EXPECT_FALSE(reference[i].IsNull()) << kRequests[i];
    // The walks differ from one another.
    for (std::size_t i = 0; i < kRequests.size(); ++i)
        for (std::size_t j = i + 1; j < kRequests.size(); ++j)
            EXPECT_NE(reference[i], reference[j]) << kRequests[i] << " " << kRequests[j];

    // Looks the path up when a case runs, not when the table is built, because earlier cases add
    // and rename objects.
    auto find = [&](const std::string& path) {
        CUUID uuid;
        bool found = false;
        DBERROR error;
        EXPECT_TRUE(other.engine->ResolvePath(other.admin, path, -1, uuid, found, error)) << Describe(error);
        EXPECT_TRUE(found) << path;
        return uuid;
    };
    // The cases run in sequence on the same server and build on one another: the folder "new" of
    // the first is renamed by the last, and z.geo gets its reference before it is renamed.
    // Reordering them changes what they test.
    struct SCase
    {
        const char* change;
        std::function<bool(DBERROR&)> apply;
        // Whether each of kRequests changes.
        std::array<bool, 5> changes;
    };
    // The flags stand for requests 0, 16, 32, 48 and 64. Request 0 changes in each case, while a
    // new file content, for example, also moves 32 and 48 but leaves 16 and 64 alone. Renaming
    // z.geo moves 64 as well, since it holds a reference from the case before.
    const std::vector<SCase> cases = {
        {"an empty folder more",
         [&](DBERROR&) {
             other.Container(other.data, "new");
             return true;
         },
         {true, true, true, false, false}},
        {"a file's content",
         [&](DBERROR& error) {
             const std::string bytes = "new content";
             std::size_t at = 0;
             return other.engine->WriteContent(
                 other.admin, find("/data/a/x.png"),
                 [&](void* buffer, std::size_t size) -> long {
                     // Taking the minimum keeps at from passing the end, so the unsigned
                     // subtraction cannot wrap. With a buffer of 4 bytes the 11 bytes go out as 4,
                     // 4 and 3, and then 0.
                     const std::size_t n = std::min(size, bytes.size() - at);
                     std::memcpy(buffer, bytes.data() + at, n);
                     at += n;
                     return static_cast<long>(n);
                 },
                 error);
         },
         {true, false, true, true, false}},
        {"a reference less",
         [&](DBERROR& error) { return other.engine->SetReferences(other.admin, find("/data/a/x.png"), {}, error); },
         {true, false, false, false, true}},
        {"a reference more",
         [&](DBERROR& error) {
             return other.engine->SetReferences(other.admin, find("/data/a/z.geo"), {find("/data/a/x.png")}, error);
         },
         {true, false, false, false, true}},
        {"a file renamed",
         [&](DBERROR& error) {
             // The file's name is changed through its folder, as the name belongs to the link
             // there; y.png, for instance, is called y2.png in folder b.
             return other.engine->RenameLink(other.admin, find("/data/a"), find("/data/a/z.geo"), "w.geo", error);
         },
         {true, false, true, false, true}},
        {"a folder renamed",
         [&](DBERROR& error) { return other.engine->Rename(other.admin, find("/data/new"), "old", error); },
         {true, true, true, false, false}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.change);
        // Taken anew for each case, so the comparison shows the effect of this one change and not
        // of those before it.
        const std::array<CCRC64, 5> before = other.Checksums();
        DBERROR error;
        ASSERT_TRUE(c.apply(error)) << Describe(error);
        const std::array<CCRC64, 5> after = other.Checksums();
        for (std::size_t i = 0; i < kRequests.size(); ++i)
            EXPECT_EQ(before[i] != after[i], c.changes[i]) << kRequests[i];
    }
}

TEST_F(ServerStateTest, ChecksumsOfANewServerAreNullWhereItHasNothing)
{
    const std::array<CCRC64, 5> checksums = Own().Checksums();
    // "/data" is a folder structure; there are no files and no references.
    const std::array<bool, 5> null = {false, false, false, true, true};
    for (std::size_t i = 0; i < kRequests.size(); ++i)
        EXPECT_EQ(checksums[i].IsNull(), null[i]) << kRequests[i];
}

TEST_F(ServerStateTest, ChecksumsAreForAdministratorsAndKnownRequestsOnly)
{
    // Each row differs from a permitted call in one respect, either the session or the request, so
    // the expected code can be traced to a single cause.
    struct SCase
    {
        const char* who;
        SessionId session;
        int request;
        int code;
    };
    const SessionId jane = PlainUser();
    // 8 lies between the known requests 0 and 16, and -16 is a known request with its sign turned,
    // so neither rounding nor dropping the sign may make them pass.
    const std::vector<SCase> cases = {
        {"plain user", jane, 0, EngineError::errAccessDenied},
        {"not logged in", NotLoggedIn(), 16, EngineError::errAccessDenied},
        {"unknown request", m_admin, 8, EngineError::errInvalidArgument},
        {"negative request", m_admin, -16, EngineError::errInvalidArgument},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.who);
        // Starts out as something other than null, so the check below shows that a refused call
        // clears the result.
        CCRC64 checksum(7, 7);
        DBERROR error;
        EXPECT_FALSE(m_engine->GetServerChecksum(c.session, c.request, checksum, error));
        EXPECT_EQ(error.GetCode(), c.code) << Describe(error);
        EXPECT_TRUE(checksum.IsNull());
    }
}

TEST_F(ServerStateTest, TotalsCountEachObjectOnceBySizeAndType)
{
    SServer own = Own();
    const CUUID folder = own.Container(m_data, "shots");
    own.Container(folder, "takes");
    own.Container(CUUID(), "Archive", ObjectRecord::kTypeProject);
    const CUUID plate = own.File(folder, "plate.png", kImage, 1000, 1);
    own.File(folder, "matte.png", kImage, 1500, 2);
    own.File(m_data, "set.geo", kGeometry, 7, 3);
    DBERROR error;
    // Gives plate.png a second place, which must not count twice: the images come to 1000 + 1500 =
    // 2500 bytes, not 3500.
    ASSERT_TRUE(m_engine->AddLink(m_admin, plate, m_data, "plate.png", error)) << Describe(error);

    struct SCase
    {
        int type;
        std::int64_t count;
        std::uint64_t bytes;
    };
    // The folders are "shots" and "takes"; the projects are "Archive" and one the server had
    // already. Type 0 asks for everything: 2 + 2 + 2 + 1 = 7 objects and 2500 + 7 = 2507 bytes.
    const std::vector<SCase> cases = {
        {ObjectRecord::kTypeFolder, 2, 0},
        {ObjectRecord::kTypeProject, 2, 0},
        {kImage, 2, 2500},
        {kGeometry, 1, 7},
        {51, 0, 0},
        {0, 7, 2507},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.type);
        ObjectTotalsRecord totals;
        ASSERT_TRUE(m_engine->GetObjectTotals(m_admin, c.type, totals, error)) << Describe(error);
        EXPECT_EQ(totals.count, c.count);
        EXPECT_EQ(totals.bytes, c.bytes);
        EXPECT_EQ(totals.inMemory, 0);
    }
    // A plain user reads them too; a session not logged in and an impossible type do not.
    ObjectTotalsRecord totals;
    EXPECT_TRUE(m_engine->GetObjectTotals(PlainUser(), kImage, totals, error)) << Describe(error);
    EXPECT_EQ(totals.count, 2);
    EXPECT_FALSE(m_engine->GetObjectTotals(NotLoggedIn(), kImage, totals, error));
    EXPECT_FALSE(m_engine->GetObjectTotals(m_admin, -1, totals, error));
    // The code is that of the last call, the one with type -1; the refusal of the session before
    // it is checked by its result alone.
    EXPECT_EQ(error.GetCode(), EngineError::errInvalidArgument);
}

// Reads the total from the kernel's own table as a value to compare with, rounded down: 2048000 kB
// gives 2000. The result is -1 if the file cannot be read or has no such line.
std::int64_t MemTotalMb()
{
    std::ifstream in("/proc/meminfo");
    std::string key;
    std::int64_t kb = 0;
    while (in >> key >> kb) {
        if (key == "MemTotal:")
            return kb / 1024;
        // Drops the unit and the line end. Otherwise "kB" would be read as the next key, the
        // number after it would fail to parse, and the loop would end early.
        in.ignore(1024, '\n');
    }
    return -1;
}

TEST_F(ServerStateTest, MonitoringDataTellWhatTheServerHolds)
{
    SServer own = Own();
    own.File(m_data, "a.png", kImage, 10, 1);
    own.File(m_data, "b.png", kImage, 10, 2);
    own.Container(m_data, "folder");
    const SessionId jane = PlainUser();

    MonitoringRecord first;
    DBERROR error;
    ASSERT_TRUE(m_engine->GetMonitoringData(jane, first, error)) << Describe(error);
    // The two files count and the folder does not. The two sessions are the administrator's and
    // jane's, which is why the session without a login is opened only at the end of the test.
    EXPECT_EQ(first.files, 2);
    EXPECT_EQ(first.activeSessions, 2);
    EXPECT_EQ(first.fileOpens, 0);
    EXPECT_EQ(first.filesInMemory, 0);
    EXPECT_EQ(first.deadlocks, 0);
    EXPECT_FALSE(first.restartRecommended);
    EXPECT_FALSE(first.restartNecessary);

    // The keyword struct is needed here because a function of the same name hides the type.
    struct statvfs disk = {};
    ASSERT_EQ(statvfs(ServerFolder().c_str(), &disk), 0);
    // The block count is widened to 64 bits before it is multiplied, and the division rounds down:
    // 1000000 blocks of 4096 bytes give 3906 MB. The total can be compared exactly, while free
    // space may move between two readings and only gets bounds.
    EXPECT_EQ(first.diskTotalMb,
              static_cast<std::int64_t>(static_cast<std::uint64_t>(disk.f_blocks) * disk.f_frsize / (1024 * 1024)));
    EXPECT_GT(first.diskTotalMb, 0);
    EXPECT_LE(first.diskFreeGrossMb, first.diskTotalMb);
    EXPECT_EQ(first.diskLimitMb, 0);
    EXPECT_EQ(first.diskFreeMb, first.diskFreeGrossMb);
    EXPECT_EQ(first.memoryTotalMb, MemTotalMb());
    EXPECT_LE(first.memoryFreeMb, first.memoryTotalMb);
    EXPECT_GE(first.memoryUsedPercent, 0);
    EXPECT_LE(first.memoryUsedPercent, 100);
    EXPECT_GT(first.calls, 0u);

    MonitoringRecord second;
    ASSERT_TRUE(m_engine->GetMonitoringData(jane, second, error)) << Describe(error);
    // Nothing but a monitoring request lies between the two readings, so these requests must count
    // as calls themselves.
    EXPECT_GT(second.calls, first.calls);

    EXPECT_FALSE(m_engine->GetMonitoringData(NotLoggedIn(), second, error));
}

TEST_F(ServerStateTest, TheDiskLimitIsDeductedFromTheFreeSpace)
{
    struct SCase
    {
        std::int64_t limit;
        bool clampedToZero;
    };
    // The largest limit comes last because the end of the test expects it to be still in force. At
    // 2^31 - 1 MB, about 2 PB, it exceeds the free space expected on a test machine, so the result
    // must stop at 0 and not turn negative.
    const std::vector<SCase> cases = {{1, false}, {0, false}, {0x7FFFFFFF, true}};
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.limit);
        DBERROR error;
        ASSERT_TRUE(m_engine->SetDiskLimit(m_admin, c.limit, error)) << Describe(error);
        MonitoringRecord data;
        ASSERT_TRUE(m_engine->GetMonitoringData(m_admin, data, error)) << Describe(error);
        EXPECT_EQ(data.diskLimitMb, c.limit);
        // Both figures come from the same record, so other programs using the disk cannot upset
        // the sum: 500 MB gross with a limit of 1 gives 499.
        EXPECT_EQ(data.diskFreeMb, c.clampedToZero ? 0 : data.diskFreeGrossMb - c.limit);
    }

    struct SRefusal
    {
        const char* who;
        SessionId session;
        std::int64_t limit;
        int code;
    };
    // 0x80000000 is one more than the largest limit accepted above, which pins the upper bound
    // exactly.
    const std::vector<SRefusal> refusals = {
        {"plain user", PlainUser(), 5, EngineError::errAccessDenied},
        {"negative", m_admin, -1, EngineError::errInvalidArgument},
        {"beyond 32 bits", m_admin, 0x80000000LL, EngineError::errInvalidArgument},
    };
    for (const SRefusal& r : refusals) {
        SCOPED_TRACE(r.who);
        DBERROR error;
        EXPECT_FALSE(m_engine->SetDiskLimit(r.session, r.limit, error));
        EXPECT_EQ(error.GetCode(), r.code) << Describe(error);
    }
    MonitoringRecord data;
    DBERROR error;
    ASSERT_TRUE(m_engine->GetMonitoringData(m_admin, data, error)) << Describe(error);
    // None of the refused calls may have altered the limit set before them.
    EXPECT_EQ(data.diskLimitMb, 0x7FFFFFFF);
}

TEST_F(ServerStateTest, AServerRunsStandaloneForEverySession)
{
    // The state can be read without a login; an open session is enough.
    for (const SessionId session : {m_admin, NotLoggedIn()}) {
        ClusterRecord state;
        // Stale values in the record show that the call overwrites the fields and does not merely
        // leave defaults standing.
        state.firstRole = 9;
        state.partnerHost = "left over";
        DBERROR error;
        ASSERT_TRUE(m_engine->GetClusterState(session, state, error)) << Describe(error);
        EXPECT_EQ(state.firstRole, ClusterRecord::kRoleLocalhost);
        EXPECT_EQ(state.secondRole, ClusterRecord::kRoleLocalhost);
        EXPECT_EQ(state.linkState, ClusterRecord::kLinkNone);
        EXPECT_TRUE(state.partnerServer.empty());
        EXPECT_TRUE(state.partnerHost.empty());
        EXPECT_EQ(state.partnerPort, 0);
        EXPECT_FALSE(state.connected);
        EXPECT_EQ(state.switchbackWaitStart, 0);
        EXPECT_EQ(state.openTransactions, 0);
    }
    ClusterRecord state;
    DBERROR error;
    // Closes the fixture's own administrator session, so nothing that needs m_admin can follow in
    // this test.
    m_engine->CloseSession(m_admin, true);
    EXPECT_FALSE(m_engine->GetClusterState(m_admin, state, error));
    EXPECT_EQ(error.GetCode(), EngineError::errSessionNotActive);
}

} // namespace
