/*
 * Checks the registry that gives logged-in servers their ids and finds them by id or by name and
 * host. Its table is static and outlasts both a logout and the registry instance, so a server that
 * comes back gets its old id. Lookups go through host aliases from a made-up resolver, which makes
 * the results independent of the real network. The later tests follow server changes and lost
 * sessions to the main window and to receivers. A test registers a server after its login and
 * takes it out before the connection is destroyed.
 */
#include "ServersTestSupport.h"

#include "base/abstractdata/ServerConnections.h"
#include "base/platform/kezdbi/VDBAdmin.h"
#include "base/platform/kezdbi/VDBGroupTable.h"
#include "base/platform/kezdbi/VDBUserTable.h"
#include "base/platform/win/Messages.h"
#include "base/platform/win/NameResolutionTable.h"
#include "base/servers/KezDbServers.h"
#include "base/utilities/LightLock.h"
#include "base/utilities/ProgramConstants.h"
#include "base/utilities/TextConversion.h"
#include "support/NetworkNamingServices.h"
#include "support/RecordingWindowTarget.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <cwctype>
#include <mutex>
#include <set>
#include <thread>

namespace {

using namespace kez::test::servers;
using kez::utils::ToUtf8;

// pc07 is known by its short name, its fully qualified name and its address; this computer by
// its own name, which also stands for the local host.
std::shared_ptr<kez::win::NameResolutionTable> MakeResolver()
{
    // Read at run time, because the name differs from one machine to the next and the registry
    // treats it as the local host.
    const std::string computer = ToUtf8(GetLocalComputerName());
    return std::make_shared<kez::win::NameResolutionTable>(std::vector<kez::win::NameResolutionTable::SHost>{
        {"pc07.studio.example", {"10.1.2.7"}, {"pc07"}},
        {"localhost", {"127.0.0.1"}, {}},
        {computer + ".studio.example", {"10.1.2.99"}, {computer}},
    });
}

// Gives each test an empty table and a fresh registry over the shared fixture, with helpers to
// create, open and log out servers.
class KezDbServersTest : public ServerFixture
{
protected:
    void SetUp() override
    {
        // The base comes first, as the rest builds on it. The resolver is in place before the
        // registry is used, so aliases are never taken from the real network.
        ServerFixture::SetUp();
        m_previousResolver = kez::win::NameResolution::Install(MakeResolver());
        ClearTable();
        m_registry = CKezDbServers::GetInstance();
    }
    void TearDown() override
    {
        // Undoes the set-up in reverse. The window goes first so that nothing more is posted to
        // it, and the table is cleared separately because deleting the instance does not empty it.
        CKezDbServers::SetMainWindow(nullptr);
        CKezDbServers::Instance(CKezDbServers::eDelete);
        ClearTable();
        kez::win::NameResolution::Install(m_previousResolver);
        ServerFixture::TearDown();
    }

    static void ClearTable()
    {
        // The table is shared by all threads that use the registry, so direct access needs the
        // lock that belongs to it.
        CVLightLockGuard guard(CKezDbServers::GetLock());
        CKezDbServers::GetTable().Clear();
    }

    // A server of another host's naming service is served as that host's `qzserver serve` would.
    void CreateServer(const std::string& namingService, const std::string& name)
    {
        CVDBConstants::DBERROR error;
        // ASSERT leaves only this helper, not the calling test; a failed creation then shows up
        // again when the server is opened.
        ASSERT_TRUE(kez::engine::ServerConnector::CreateServer({namingService, name, kPort, kAdminPassword}, error))
            << error.GetText();
        // The local naming service needs no extra call here. Another host has to be served first,
        // or a session could not reach the server under that name.
        if (namingService != "LOCALHOST")
            m_network.Serve(namingService);
    }

    // A logged-in login connection to a server that exists.
    static std::unique_ptr<CKezDbServer> Open(const std::wstring& name, const std::wstring& host)
    {
        auto connection = MakeLoginConnection();
        // Uses EXPECT because ASSERT cannot be used in a function that returns a value. On failure
        // the caller still gets the session, though not a logged-in one.
        EXPECT_TRUE(connection->OpenServerAny(name, host, kPort)) << connection->GetLastErrorStr();
        EXPECT_TRUE(connection->DoLogin(L"Administrator", kAdminPasswordWide));
        return connection;
    }

    // Logs the server out of the registry before the connection goes.
    void Logout(std::unique_ptr<CKezDbServer>& server)
    {
        // The table keeps a plain pointer, so the server is unregistered while it is still alive;
        // the reset afterwards destroys it.
        EXPECT_TRUE(m_registry->UnregisterServer(CKezDbServerBase::GetDisplayName(server.get())));
        server.reset();
    }

    kez::test::NetworkNamingServices m_network;
    // Points to the singleton and does not own it. It hides the fixture's member of the same name,
    // so in these tests the name means the real registry.
    CKezDbServers* m_registry = nullptr;
    std::shared_ptr<kez::win::INameResolver> m_previousResolver;
};

TEST_F(KezDbServersTest, IdsAreHandedOutInOrderAndComeBackAfterALogout)
{
    CreateServer("LOCALHOST", "Archive");
    CreateServer("LOCALHOST", "Media");
    auto studio = Open(L"Studio", L"localhost");
    auto archive = Open(L"Archive", L"localhost");
    // Ids start at 1, which leaves 0 free to mean that a server was refused or not found.
    ASSERT_EQ(m_registry->RegisterServer(studio.get()), 1);
    ASSERT_EQ(m_registry->RegisterServer(archive.get()), 2);
    EXPECT_EQ(m_registry->RegisterServer(archive.get()), 2) << "a registered server keeps its id";
    EXPECT_EQ(m_registry->GetNumberOfServers(false, false, false), 2);
    // The order follows the keys, made of name and host, not the ids: ArchiveLOCALHOST sorts
    // before StudioLOCALHOST although it was registered second.
    EXPECT_EQ(m_registry->GetFirstServer(), archive.get()) << "key order";

    Logout(studio);
    // A logout clears the pointer but keeps the id and its name, so data that refers to id 1 can
    // still be labelled.
    EXPECT_EQ(m_registry->GetServer(1), nullptr);
    ASSERT_NE(m_registry->GetServerName(1), nullptr);
    EXPECT_EQ(*m_registry->GetServerName(1), L"Studio@LOCALHOST");
    std::uint16_t id = 0;
    EXPECT_EQ(m_registry->GetServerByName(L"Studio@LOCALHOST", &id), nullptr);
    EXPECT_EQ(id, 1) << "a logged-out server still has its id";
    // Filled with another server first, to prove that the call sets it to null. With this argument
    // only a server logged in now counts, so the result is 0; without it the reserved id 1 is
    // returned.
    CKezDbServer* found = archive.get();
    EXPECT_EQ(m_registry->GetServerIdByName(L"Studio@LOCALHOST", &found), 0);
    EXPECT_EQ(found, nullptr);
    EXPECT_EQ(m_registry->GetServerIdByName(L"Studio@LOCALHOST"), 1);
    EXPECT_EQ(m_registry->GetNumberOfServers(false, false, false), 1) << "only servers logged in now";
    EXPECT_FALSE(m_registry->UnregisterServer(L"Nowhere@LOCALHOST"));

    studio = Open(L"Studio", L"LOCALHOST");
    // The old id is found again by the key and reused. Media is new and gets 3, since 2 still
    // belongs to Archive.
    EXPECT_EQ(m_registry->RegisterServer(studio.get()), 1);
    auto media = Open(L"Media", L"127.0.0.1");
    EXPECT_EQ(m_registry->RegisterServer(media.get()), 3);
    EXPECT_EQ(m_registry->GetServer(1), studio.get());
    EXPECT_EQ(m_registry->GetServer(3), media.get());
    // 0 is never a valid id, 4 is the first one not handed out, and 255 lies far beyond the table;
    // each gives null instead of reading past the end.
    for (const std::uint16_t none : {0, 4, 255})
        EXPECT_EQ(m_registry->GetServer(none), nullptr) << none;
    EXPECT_EQ(m_registry->GetServerName(4), nullptr);

    Logout(studio);
    Logout(archive);
    Logout(media);
    EXPECT_EQ(m_registry->GetFirstServer(), nullptr);
}

TEST_F(KezDbServersTest, AServerIsFoundUnderEverySpellingOfItsHost)
{
    // The server is served under both the short and the full host name, because the test logs in
    // again later by the other spelling.
    CreateServer("pc07", "Archive");
    CreateServer("pc07.studio.example", "Archive");
    auto archive = Open(L"Archive", L"pc07");
    auto studio = Open(L"Studio", L"localhost");
    ASSERT_EQ(CKezDbServerBase::GetDisplayName(archive.get()), L"Archive@PC07");
    ASSERT_EQ(m_registry->RegisterServer(archive.get()), 1);
    ASSERT_EQ(m_registry->RegisterServer(studio.get()), 2);

    struct SCase
    {
        std::wstring fullName;
        std::uint16_t id;
    };
    // The host part ignores case and accepts aliases and addresses, while the server name must
    // match exactly: Archive@pc07 is found and archive@PC07 is not. Archive@LOCALHOST fails
    // because pc07 is another machine.
    const std::vector<SCase> cases = {
        {L"Archive@PC07", 1},      {L"Archive@pc07", 1},     {L"Archive@Pc07.Studio.Example", 1},
        {L"Archive@10.1.2.7", 1},  {L"archive@PC07", 0},     {L"Archive@PC08", 0},
        {L"Archive@LOCALHOST", 0}, {L"Studio@LOCALHOST", 2}, {L"Studio@localhost", 2},
        {L"Studio@127.0.0.1", 2},  {L"studio@LOCALHOST", 0},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(ToUtf8(c.fullName));
        // A value that no case expects, so a failed lookup has to write 0 itself.
        std::uint16_t id = 99;
        CKezDbServer* server = m_registry->GetServerByName(c.fullName, &id);
        EXPECT_EQ(id, c.id);
        EXPECT_EQ(server, c.id == 1 ? archive.get() : c.id == 2 ? studio.get() : nullptr);
        EXPECT_EQ(m_registry->GetRegisteredServerByName(c.fullName), server);
    }

    // Logged in again under another spelling: the same id, now named and keyed by it.
    Logout(archive);
    archive = Open(L"Archive", L"pc07.studio.example");
    // The new spelling is recognised as the same host through the aliases, so no second id is used
    // up. Name and key change to the spelling of the latest login.
    EXPECT_EQ(m_registry->RegisterServer(archive.get()), 1);
    ASSERT_NE(m_registry->GetServerName(1), nullptr);
    EXPECT_EQ(*m_registry->GetServerName(1), L"Archive@PC07.STUDIO.EXAMPLE");
    std::wstring key;
    std::wstring matched;
    {
        // The table is read directly here, which needs the lock. The block ends before Logout, so
        // the lock is free again when the registry is called.
        CVLightLockGuard guard(CKezDbServers::GetLock());
        for (const wchar_t* spelling : {L"Archive@pc07", L"Archive@10.1.2.7", L"Archive@PC07.STUDIO.EXAMPLE"}) {
            EXPECT_EQ(CKezDbServers::FindServerIdByName(CKezDbServers::GetTable(), spelling, &key, nullptr, nullptr,
                                                        nullptr, nullptr, &matched),
                      1)
                << ToUtf8(spelling);
            EXPECT_EQ(matched, L"PC07.STUDIO.EXAMPLE") << "the old key is gone";
        }
        // A key is the server name followed by the upper-case host, without the "@". The old one
        // must be gone, or the same id would be reachable by two keys.
        EXPECT_EQ(CKezDbServers::GetTable().m_keys.count(L"ArchivePC07"), 0u);
        EXPECT_EQ(CKezDbServers::GetTable().m_keys.count(L"ArchivePC07.STUDIO.EXAMPLE"), 1u);
    }
    Logout(archive);
    Logout(studio);
}

TEST_F(KezDbServersTest, FullNamesAreSplitAtTheFirstAt)
{
    struct SCase
    {
        std::wstring fullName;
        bool invalid;
        std::wstring key;
        std::wstring name;
        std::wstring host;
    };
    // A name needs an "@" with something behind it; an empty server name in front is accepted.
    // Only the first "@" separates, so Ar@chive@pc07 splits into Ar and CHIVE@PC07, with the key
    // ArCHIVE@PC07. An invalid name leaves the three texts empty.
    const std::vector<SCase> cases = {
        {L"", true, L"", L"", L""},
        {L"Archive", true, L"", L"", L""},
        {L"Archive@", true, L"", L"", L""},
        {L"@pc07", false, L"PC07", L"", L"PC07"},
        {L"Archive@pc07", false, L"ArchivePC07", L"Archive", L"PC07"},
        {L"Ar@chive@pc07", false, L"ArCHIVE@PC07", L"Ar", L"CHIVE@PC07"},
    };
    CVLightLockGuard guard(CKezDbServers::GetLock());
    for (const SCase& c : cases) {
        SCOPED_TRACE(ToUtf8(c.fullName));
        // Starts with the opposite of the expected value, so the check passes only if the call
        // writes the flag.
        bool invalid = !c.invalid;
        std::wstring key;
        std::wstring name;
        std::wstring host;
        // The table is empty, so even a well-formed name gives id 0. Malformed and unknown names
        // can therefore only be told apart by the flag.
        EXPECT_EQ(CKezDbServers::FindServerIdByName(CKezDbServers::GetTable(), c.fullName, &key, nullptr, &invalid,
                                                    &name, &host),
                  0);
        EXPECT_EQ(invalid, c.invalid);
        EXPECT_EQ(key, c.key);
        EXPECT_EQ(name, c.name);
        EXPECT_EQ(host, c.host);
    }
}

TEST_F(KezDbServersTest, HostAliasesFollowTheNameResolution)
{
    const std::wstring computer = GetLocalComputerName();
    const std::wstring computerHost = computer + L".studio.example";
    struct SCase
    {
        std::wstring input;
        std::set<std::wstring> expected;
    };
    // The input may be a full name or just a host. The result holds the input in upper case plus
    // what the resolver knows: pc07 adds its official name, short name and address. The local host
    // and the computer's own name lead to each other, so localhost also gets 10.1.2.99. An unknown
    // host yields only itself.
    const std::vector<SCase> cases = {
        {L"Archive@pc07", {L"PC07", L"pc07.studio.example", L"pc07", L"10.1.2.7"}},
        // The short name leads to another official name than the address's own.
        {L"10.1.2.7", {L"10.1.2.7", L"pc07.studio.example"}},
        {L"localhost", {L"LOCALHOST", L"localhost", L"127.0.0.1", L"10.1.2.99"}},
        {L"127.0.0.1", {L"127.0.0.1", L"LOCALHOST", L"localhost", L"10.1.2.99"}},
        {computerHost,
         {kez::utils::FromUtf8(ToUtf8(computerHost)),
          [&] {
              std::wstring upper;
              for (wchar_t c : computerHost)
                  upper += static_cast<wchar_t>(std::towupper(static_cast<wint_t>(c)));
              return upper;
          }(),
          computer, L"LOCALHOST", L"127.0.0.1", L"10.1.2.99"}},
        {L"unknown-host", {L"UNKNOWN-HOST"}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(ToUtf8(c.input));
        // The old entry must be gone afterwards: the call replaces the set and does not add to it.
        std::set<std::wstring> spellings = {L"left over"};
        CKezDbServersNoTS::GetHostAliases(c.input, spellings);
        EXPECT_EQ(spellings, c.expected);
    }
}

TEST_F(KezDbServersTest, TheComputersOwnNameStandsForTheLocalHost)
{
    const std::string computerHost = ToUtf8(GetLocalComputerName()) + ".studio.example";
    // The server is reached by the computer's full name, so its key contains that name and not
    // LOCALHOST. The three lookups below succeed only because the aliases join the two.
    CreateServer(computerHost, "Archive");
    auto archive = Open(L"Archive", kez::utils::FromUtf8(computerHost));
    ASSERT_EQ(m_registry->RegisterServer(archive.get()), 1);
    EXPECT_EQ(m_registry->GetServerByName(L"Archive@LOCALHOST"), archive.get());
    EXPECT_EQ(m_registry->GetServerByName(L"Archive@127.0.0.1"), archive.get());
    EXPECT_EQ(m_registry->GetServerByName(L"Archive@10.1.2.99"), archive.get());
    Logout(archive);
}

TEST_F(KezDbServersTest, AFullTableRefusesNewServersButTakesKnownOnesBack)
{
    CreateServer("LOCALHOST", "Archive");
    CreateServer("LOCALHOST", "Media");
    // All but two ids handed out already, to servers logged out since.
    {
        CVLightLockGuard guard(CKezDbServers::GetLock());
        CKezDbServersNoTS& table = CKezDbServers::GetTable();
        // Runs over the indexes 0 to 251, which take the ids 1 to 252 and leave two of the 254
        // places free.
        for (std::uint16_t index = 0; index < CKezDbServersNoTS::kMaxServers - 2; ++index) {
            const std::wstring host = L"HOST" + std::to_wstring(index);
            // A null pointer marks a place whose server is logged out. The four containers have to
            // be filled together: keys lead to the zero-based index, names are stored by id, which
            // is the index plus 1, and each host needs its alias set.
            table.m_servers.push_back(nullptr);
            table.m_keys.emplace(L"Old" + host, index);
            table.m_names.emplace(static_cast<std::uint16_t>(index + 1), L"Old@" + host);
            table.m_aliases[host].insert(host);
        }
    }
    auto studio = Open(L"Studio", L"localhost");
    auto archive = Open(L"Archive", L"localhost");
    auto media = Open(L"Media", L"localhost");
    EXPECT_EQ(m_registry->RegisterServer(studio.get()), 253);
    EXPECT_EQ(m_registry->RegisterServer(archive.get()), 254);
    // Studio and Archive took the last places, 253 and 254. Media is refused with 0, and the next
    // check shows that no entry was left for it.
    EXPECT_EQ(m_registry->RegisterServer(media.get()), 0);
    EXPECT_EQ(m_registry->GetServerIdByName(L"Media@LOCALHOST"), 0);
    // A null server is refused in the same way as a server that finds no room.
    EXPECT_EQ(m_registry->RegisterServer(nullptr), 0);

    Logout(studio);
    studio = Open(L"Studio", L"127.0.0.1");
    EXPECT_EQ(m_registry->RegisterServer(studio.get()), 253);
    EXPECT_EQ(m_registry->GetServerByName(L"Old@host7"), nullptr);
    // The lower-case host matches HOST7, which is stored at index 7 and so has id 8. The id is
    // known although there is no session behind it.
    EXPECT_EQ(m_registry->GetServerIdByName(L"Old@host7"), 8);
    Logout(studio);
    Logout(archive);
}

TEST_F(KezDbServersTest, ThreadsRegisteringAtOnceGetDistinctIds)
{
    constexpr int kServers = 8;
    std::vector<std::unique_ptr<CKezDbServer>> servers;
    for (int i = 0; i < kServers; ++i) {
        const std::string name = "Node" + std::to_string(i);
        CreateServer("LOCALHOST", name);
        // Alternating spellings make the threads register servers under both host names at the
        // same time.
        servers.push_back(Open(kez::utils::FromUtf8(name), i % 2 == 0 ? L"localhost" : L"127.0.0.1"));
    }
    // Sized in advance, and each thread writes only to its own element, so the vector needs no
    // lock.
    std::vector<std::uint16_t> ids(kServers, 0);
    std::atomic<int> ready{0};
    std::atomic<bool> lookupsFailed{false};
    std::vector<std::thread> threads;
    for (int i = 0; i < kServers; ++i) {
        threads.emplace_back([&, i] {
            // A simple barrier: each thread spins until all 8 have started, so the registrations
            // overlap as much as possible.
            ++ready;
            while (ready.load() < kServers) {
            }
            ids[i] = m_registry->RegisterServer(servers[i].get());
            // Others register meanwhile: what is found stays right.
            for (int round = 0; round < 50; ++round) {
                // Looks the server up by id and by name while other threads may still be adding
                // entries; a growing table must not disturb either lookup.
                if (m_registry->GetServer(ids[i]) != servers[i].get() ||
                    m_registry->GetServerByName(CKezDbServerBase::GetDisplayName(servers[i].get())) != servers[i].get())
                    lookupsFailed = true;
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    // Read after the joins, when no thread can change the flag or the ids any more.
    EXPECT_FALSE(lookupsFailed.load());
    // Which server gets which id depends on timing, so only the set is compared. Eight different
    // values from 1 to 8 mean no id was given twice and none was skipped.
    EXPECT_EQ(std::set<std::uint16_t>(ids.begin(), ids.end()), (std::set<std::uint16_t>{1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(m_registry->GetNumberOfServers(false, false, false), kServers);
    for (auto& server : servers)
        Logout(server);
}

TEST_F(KezDbServersTest, RequirementsAndCountsFollowTheLoggedInUser)
{
    auto admin = Open(L"Studio", L"localhost");
    CreateServer("pc07", "Archive");
    {
        auto archiveAdmin = Open(L"Archive", L"pc07");
        // The group comes first, because the user needs its id. The administrator's session closes
        // with this block, before jane logs in.
        const unsigned editors = CVDBGroupTable(archiveAdmin.get()).Add(0, "Editors", 0, true);
        ASSERT_NE(editors, 0u) << archiveAdmin->GetLastErrorStr();
        ASSERT_NE(CVDBUserTable(archiveAdmin.get()).Add("jane", "jane secret", 0, editors, "Jane", true, 0), 0)
            << archiveAdmin->GetLastErrorStr();
    }
    auto jane = MakeLoginConnection();
    ASSERT_TRUE(jane->OpenServerAny(L"Archive", L"pc07", kPort));
    ASSERT_TRUE(jane->DoLogin(L"jane", L"jane secret"));

    struct SCase
    {
        std::uint32_t flags;
        bool admin;
        bool user;
    };
    // The flags 0 accept both users; 1, 2, 4 and 4 | 2 accept the administrator but not jane. A
    // null server fails even with 0, so callers need no check of their own.
    const std::vector<SCase> cases = {
        {0, true, true}, {1, true, false}, {2, true, false}, {4, true, false}, {4 | 2, true, false},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.flags);
        EXPECT_EQ(CKezDbServers::CheckServerRequirements(admin.get(), c.flags), c.admin);
        EXPECT_EQ(CKezDbServers::CheckServerRequirements(jane.get(), c.flags), c.user);
        EXPECT_FALSE(CKezDbServers::CheckServerRequirements(nullptr, c.flags));
    }

    ASSERT_EQ(m_registry->RegisterServer(admin.get()), 1);
    ASSERT_EQ(m_registry->RegisterServer(jane.get()), 2);
    EXPECT_EQ(m_registry->GetNumberOfServers(false, false, false), 2);
    EXPECT_EQ(m_registry->GetNumberOfServers(true, false, false), 2) << "no replication server";
    // Of the two registered servers, only the one with the administrator logged in passes this
    // filter. The host pc07 fails the next one, which counts local servers.
    EXPECT_EQ(m_registry->GetNumberOfServers(false, true, false), 1);
    EXPECT_EQ(m_registry->GetNumberOfServers(false, false, true), 1) << "Studio is local";
    {
        CVLightLockGuard guard(CKezDbServers::GetLock());
        // The set starts with a foreign id to show that each call replaces its content. Despite
        // the method's name, the values are ids: Studio at index 0 appears as 1.
        std::set<std::uint16_t> ids = {77};
        EXPECT_EQ(CKezDbServers::GetTable().GetServerIndexes(ids, 0), 2u);
        EXPECT_EQ(CKezDbServers::GetTable().GetServerIndexes(ids, 1), 1u);
        EXPECT_EQ(ids, std::set<std::uint16_t>{1});
    }
    Logout(admin);
    Logout(jane);
}

TEST_F(KezDbServersTest, ServerChangesReachTheMainWindowAsACopy)
{
    auto target = std::make_shared<kez::test::RecordingWindowTarget>();
    const HWND window = kez::win::CreateWindowHandle(target);
    ASSERT_NE(window, nullptr);
    auto studio = Open(L"Studio", L"localhost");
    ASSERT_EQ(m_registry->RegisterServer(studio.get()), 1);

    // No main window yet: nothing is posted.
    EXPECT_TRUE(studio->ReportDetectedServerChange());
    // Reporting a change succeeds without a window to receive it; there is just nothing to post.
    EXPECT_EQ(target->PendingCount(), 0u);

    CKezDbServers::SetMainWindow(window);
    // The structure is a temporary that ends with this statement, while the message waits in the
    // queue. That is why the registry has to post a copy.
    m_registry->OnNotification(SServerChangedPara{studio.get(), 5, false});
    ASSERT_EQ(target->PendingCount(), 1u);
    const MSG msg = target->Pending()[0];
    EXPECT_EQ(msg.message, CKezDbServers::g_msgServerChanged);
    EXPECT_EQ(msg.lParam, 0);
    target->SetHandler([&](const MSG& delivered) {
        // The copy belongs to whoever handles the message, so the handler deletes it after
        // reading.
        auto* para = reinterpret_cast<SServerChangedPara*>(delivered.wParam);
        EXPECT_EQ(para->server, studio.get());
        EXPECT_EQ(para->change, 5u);
        EXPECT_FALSE(para->detected);
        delete para;
        return LRESULT{0};
    });
    EXPECT_EQ(target->DeliverAll(), 1u);

    // A refused post leaves nothing behind; a logged-out server no longer reaches the window.
    target->FailNextPosts(1);
    // If the post fails, nobody will ever handle the message, so the copy cannot be left to the
    // receiver in that case.
    m_registry->OnNotification(SServerChangedPara{studio.get(), 1, false});
    EXPECT_EQ(target->PendingCount(), 0u);
    ASSERT_TRUE(m_registry->UnregisterServer(L"Studio@LOCALHOST"));
    // The class has several distributor bases, so the call names the one it means. It bypasses the
    // registry and shows that logging out also ended the registry's own subscription.
    studio->CKezDbServerServerChangedDistributor::Distribute(SServerChangedPara{studio.get(), 1, false});
    EXPECT_EQ(target->PendingCount(), 0u);
    // Declares that wParam owns memory, which matches the delete in the handler above.
    EXPECT_EQ(kez::win::GetMessageOwnership(CKezDbServers::g_msgServerChanged).owner, kez::win::EParamOwner::WParam);
    kez::win::DestroyWindowHandle(window);
}

// The loss of a registered server's own session reaches the main window, named by the server;
// the loss of a pool session beside it, or of a server logged out since, does not.
TEST_F(KezDbServersTest, AServersLostSessionReachesTheMainWindow)
{
    auto target = std::make_shared<kez::test::RecordingWindowTarget>();
    const HWND window = kez::win::CreateWindowHandle(target);
    ASSERT_NE(window, nullptr);
    auto studio = Open(L"Studio", L"localhost");
    ASSERT_EQ(m_registry->RegisterServer(studio.get()), 1);
    // Created unopened and then opened like Studio, so it belongs to the same server but is a
    // different connection object.
    CKezDbServerBase pool(L"", L"", 0, CKezDbI::ePriorityHigh, L"pool", CKezDbI::eAccessReadWrite,
                          CKezDbI::eReceiveNone, L"NULL", 15000, true);
    ASSERT_TRUE(pool.OpenServerLike(*studio)) << pool.GetLastErrorStr();

    // No main window yet: nothing is posted.
    studio->CConnectionLostDistributor::Distribute(SConnectionLostPara{studio.get()});
    EXPECT_EQ(target->PendingCount(), 0u);

    CKezDbServers::SetMainWindow(window);
    // Sent through Studio's own distributor, but it names the pool session. The registry compares
    // the connection with the registered server and posts nothing.
    studio->CConnectionLostDistributor::Distribute(SConnectionLostPara{&pool});
    EXPECT_EQ(target->PendingCount(), 0u) << "a pool session alone";
    studio->CConnectionLostDistributor::Distribute(SConnectionLostPara{studio.get()});
    ASSERT_EQ(target->PendingCount(), 1u);
    const MSG msg = target->Pending()[0];
    EXPECT_EQ(msg.message, CKezDbServers::g_msgConnectionLost);
    // The message carries the server's address itself and not a copy, so the receiver must not
    // delete it.
    EXPECT_EQ(msg.wParam, reinterpret_cast<WPARAM>(studio.get()));
    EXPECT_EQ(msg.lParam, 0);
    target->DeliverAll();

    ASSERT_TRUE(m_registry->UnregisterServer(L"Studio@LOCALHOST"));
    studio->CConnectionLostDistributor::Distribute(SConnectionLostPara{studio.get()});
    EXPECT_EQ(target->PendingCount(), 0u);
    // The registry forgets the window before the window is destroyed, so no later message can go
    // to a dead handle.
    CKezDbServers::SetMainWindow(nullptr);
    kez::win::DestroyWindowHandle(window);
}

TEST_F(KezDbServersTest, TheDataLayerAndTheConnectionsFindRegisteredServers)
{
    auto studio = Open(L"Studio", L"localhost");
    ASSERT_EQ(m_registry->RegisterServer(studio.get()), 1);
    // The data layer deals in the base class CKezDbI, hence the cast for the comparison. An id
    // that was never given out yields null and an empty text.
    EXPECT_EQ(KezAD::GetConnectedServer(1), static_cast<CKezDbI*>(studio.get()));
    EXPECT_EQ(KezAD::GetServerNameAndUser(1), L"Studio@LOCALHOST (Administrator)");
    EXPECT_EQ(KezAD::GetConnectedServer(2), nullptr);
    EXPECT_EQ(KezAD::GetServerNameAndUser(2), L"");
    EXPECT_EQ(KezServers::GetRegisteredServerByName(L"Studio@127.0.0.1"), studio.get());

    Logout(studio);
    EXPECT_EQ(KezAD::GetConnectedServer(1), nullptr);
    EXPECT_EQ(KezServers::GetRegisteredServerByName(L"Studio@LOCALHOST"), nullptr);

    // After this call m_registry points to a deleted object and must not be used until it is
    // fetched again below.
    CKezDbServers::Instance(CKezDbServers::eDelete);
    EXPECT_EQ(KezAD::GetServerConnections(), nullptr) << "the instance removes itself";
    m_registry = CKezDbServers::GetInstance();
    EXPECT_EQ(KezAD::GetServerConnections(), m_registry);
}

// Records lost connections with the thread they came on.
class CLostRecorder : public CConnectionLostReceiver
{
public:
    // Called on a library thread. The lock covers both vectors, so entry i of one belongs to entry
    // i of the other, and it is released before the signal so that a woken thread can go on at
    // once.
    void OnNotification(const SConnectionLostPara& para) override
    {
        {
            std::lock_guard lock(m_mutex);
            m_lost.push_back(para.connection);
            m_threads.push_back(std::this_thread::get_id());
        }
        m_signal.notify_all();
    }
    // Counts the records since the start, so losses that came before the call are included.
    // Returns false if the number is not reached within 10 seconds.
    bool WaitFor(std::size_t count)
    {
        std::unique_lock lock(m_mutex);
        return m_signal.wait_for(lock, 10s, [&] { return m_lost.size() >= count; });
    }
    // Returns a copy made under the lock, so the caller can go through it while more records
    // arrive.
    std::vector<CKezDbServerBase*> Lost()
    {
        std::lock_guard lock(m_mutex);
        return m_lost;
    }
    std::vector<std::thread::id> Threads()
    {
        std::lock_guard lock(m_mutex);
        return m_threads;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_signal;
    std::vector<CKezDbServerBase*> m_lost;
    std::vector<std::thread::id> m_threads;
};

// An unopened pool session without notifications that lets the test report a loss by hand.
class PoolSession : public CKezDbServerBase
{
public:
    PoolSession()
        : CKezDbServerBase(L"", L"", 0, ePriorityHigh, L"NULL", eAccessReadWrite, eReceiveNone, L"NULL", 0, true)
    {
    }
    using CKezDbServerBase::OnConnectionLost;
};

TEST_F(KezDbServersTest, ALostPoolSessionReachesItsRegisteredServerOnTheLibrarysThread)
{
    auto studio = Open(L"Studio", L"localhost");
    ASSERT_EQ(m_registry->RegisterServer(studio.get()), 1);
    CLostRecorder lost;
    ASSERT_TRUE(studio->Register(&lost, true));
    PoolSession pool;
    ASSERT_TRUE(pool.OpenServerLike(*studio));
    // The pool session logs in with the password kept by the login connection, so both are live
    // sessions when the server shuts down.
    ASSERT_TRUE(pool.DoLogin(L"Administrator", studio->GetPassword()));

    CKezDbI admin;
    ASSERT_TRUE(admin.OpenServerAny(kServer, "LOCALHOST", kPort));
    ASSERT_TRUE(admin.Login("Administrator", kAdminPassword));
    ASSERT_TRUE(CVDBAdmin(&admin).Shutdown());
    // Two losses are expected: Studio's own and that of the pool session, which the registry
    // lookup leads to Studio's receivers.
    ASSERT_TRUE(lost.WaitFor(2));
    const std::vector<CKezDbServerBase*> got = lost.Lost();
    // Compared as a set, because either session may notice the shutdown first.
    EXPECT_EQ(std::set<CKezDbServerBase*>(got.begin(), got.end()),
              (std::set<CKezDbServerBase*>{&pool, static_cast<CKezDbServerBase*>(studio.get())}));
    for (const std::thread::id thread : lost.Threads())
        EXPECT_NE(thread, std::this_thread::get_id());

    // Logged out: a pool session left over reaches nobody.
    ASSERT_TRUE(m_registry->UnregisterServer(L"Studio@LOCALHOST"));
    // The pool session still carries the display name Studio@LOCALHOST, but the lookup no longer
    // finds a server there, so the count stays at 2.
    pool.OnConnectionLost();
    EXPECT_EQ(lost.Lost().size(), 2u);
    // The recorder was declared after the server and is destroyed before it, so it has to be
    // removed while both exist.
    studio->UnRegister(&lost);
}

} // namespace
