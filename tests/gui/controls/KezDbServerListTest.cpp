/*
 * Tests the lists of attached servers and the holder of the current server, using derived classes
 * that record hook calls or leave them to the bases. The fixture fills the shared registry table
 * by hand, where server id n sits at index n - 1. A list remembers ids and resolves them in that
 * table when it attaches or detaches, so a server that has logged out can still be listed but no
 * longer found. Constructor flags decide whether the hooks are called, and the tests touch the
 * table only under its lock.
 */
#include "gui/controls/KezDbServerList.h"
#include "base/platform/kezdbi/KezDbI.h"
#include "base/platform/win/Messages.h"
#include "base/servers/KezDbServer.h"
#include "base/servers/KezDbServers.h"
#include "base/servers/KezDbServersNoTS.h"
#include "base/utilities/LightLock.h"
#include "base/utilities/RecordingErrorReportUi.h"
#include "gui/controls/ChangeServerBase.h"
#include "gui/controls/KezDbServerListForControlsBase.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

// One hook call in comparable form. The attach hook has no detachingAll argument and records false
// for it.
struct SHookCall
{
    std::uint16_t id = 0;
    bool select = false;
    bool detachingAll = false;

    bool operator==(const SHookCall&) const = default;
};

std::ostream& operator<<(std::ostream& out, const SHookCall& call)
{
    return out << "{" << call.id << ", " << call.select << ", " << call.detachingAll << "}";
}

// A list that records its hooks by server id and refuses the ids in m_refused.
class RecordingList : public CKezDbServerList
{
public:
    RecordingList(bool callPost, bool callPre) : CKezDbServerList(callPost, callPre) {}

    std::vector<SHookCall> m_attached;
    std::vector<SHookCall> m_detaching;
    std::set<std::uint16_t> m_refused;
    // Result of the detach hook; false vetoes a single detach.
    bool m_bAllowDetach = true;

protected:
    bool PostAttachServer(CKezDbServer* server, bool select) override
    {
        m_attached.push_back({IdOf(server), select, false});
        return true;
    }
    bool PreDetachServer(CKezDbServer* server, bool selectOther, bool detachingAll) override
    {
        m_detaching.push_back({IdOf(server), selectOther, detachingAll});
        return m_bAllowDetach;
    }
    // The id comes by reference, but this override only reads it.
    bool CanAttachServer(std::uint16_t& serverId) override { return m_refused.count(serverId) == 0; }

private:
    // Turns the pointer a hook receives back into an id by its position in the table, so index 2
    // gives id 3. It returns 0, which is no server's id, when the pointer is not found.
    static std::uint16_t IdOf(CKezDbServer* server)
    {
        CVLightLockGuard guard(CKezDbServers::GetLock());
        const std::vector<CKezDbServer*>& servers = CKezDbServers::GetTable().m_servers;
        for (std::size_t i = 0; i < servers.size(); ++i) {
            if (servers[i] == server)
                return static_cast<std::uint16_t>(i + 1);
        }
        return 0;
    }
};

// Flags set, hooks left to the bases.
class BaseHooksList : public CKezDbServerListForControlsBase
{
public:
    // One value feeds all four flags: true makes the base hooks report that they were not
    // overridden, false keeps them quiet.
    explicit BaseHooksList(bool flags = true) : CKezDbServerListForControlsBase(flags, flags, flags, flags) {}
    using CKezDbServerListForControlsBase::OnPostAttachServer;
    using CKezDbServerListForControlsBase::OnPostRemoveServerFromCb;
    using CKezDbServerListForControlsBase::OnPreDetachServer;
    using CKezDbServerListForControlsBase::PostAttachServer;
    using CKezDbServerListForControlsBase::PreDetachServer;
};

// Notes the current server as seen from inside each hook, which shows on which side of the change
// the hook runs.
class ChangeServerRecorder : public CChangeServerBase
{
public:
    ChangeServerRecorder() : CChangeServerBase(true, true) {}
    using CChangeServerBase::ChangeCurrentServer;
    using CChangeServerBase::SetCurrentServer;
    std::vector<std::uint16_t> m_before;
    std::vector<std::uint16_t> m_after;

protected:
    void OnBeforeChangingServer() override { m_before.push_back(GetCurrentServer()); }
    void OnAfterChangingServer() override { m_after.push_back(GetCurrentServer()); }
};

// Leaves both hooks to the base class and makes them callable from a test.
class BaseChangeServer : public CChangeServerBase
{
public:
    BaseChangeServer() : CChangeServerBase(true, true) {}
    using CChangeServerBase::OnAfterChangingServer;
    using CChangeServerBase::OnBeforeChangingServer;
};

// Servers 1 to 6 in the registry's table, without connecting them.
class KezDbServerListTest : public ::testing::Test
{
protected:
    static constexpr std::uint16_t kServers = 6;

    void SetUp() override
    {
        Recorder().Reset();
        Recorder().SetEcho(false);
        KezDebug::ResetReportStateForTests();
        CVLightLockGuard guard(CKezDbServers::GetLock());
        CKezDbServersNoTS& table = CKezDbServers::GetTable();
        // The table is shared by the whole process, so entries left by earlier code must go first,
        // or the ids would not start at 1.
        table.Clear();
        for (std::uint16_t id = 1; id <= kServers; ++id) {
            m_servers.push_back(
                std::make_unique<CKezDbServer>(L"", L"", 0, CKezDbI::ePriorityHigh, L"NULL", CKezDbI::eAccessReadWrite,
                                               static_cast<CKezDbI::eReceiveNotification>(0), L"NULL", 15000, true));
            const std::wstring name = L"Server" + std::to_wstring(id) + L"@HOST";
            // The table gets a raw pointer only; the fixture's m_servers owns the object.
            table.m_servers.push_back(m_servers.back().get());
            // m_keys maps the name to the zero-based index, but m_names is keyed by the one-based
            // id. Server 3 is therefore stored as 2 here and as 3 below.
            table.m_keys.emplace(name, static_cast<std::uint16_t>(id - 1));
            table.m_names.emplace(id, name);
        }
    }
    void TearDown() override
    {
        {
            // The table is emptied before the servers are destroyed, so it never holds dangling
            // pointers. The inner scope releases the lock before the destructors run.
            CVLightLockGuard guard(CKezDbServers::GetLock());
            CKezDbServers::GetTable().Clear();
        }
        m_servers.clear();
        Recorder().Reset();
        KezDebug::ResetReportStateForTests();
    }

    // The server leaves the registry (logged out); its id stays handed out.
    static void LogOut(std::uint16_t id)
    {
        CVLightLockGuard guard(CKezDbServers::GetLock());
        // The slot is set to null, not erased, because erasing it would shift the later ones and
        // turn server 3 into id 2.
        CKezDbServers::GetTable().m_servers[id - 1] = nullptr;
    }

    static KezDebug::CRecordingErrorReportUi& Recorder() { return KezDebug::GetRecordingErrorReportUi(); }

    std::vector<std::unique_ptr<CKezDbServer>> m_servers;
};

TEST_F(KezDbServerListTest, AttachServerRefusesWhatItCannotAttach)
{
    RecordingList list(true, true);
    list.m_refused = {4};
    LogOut(2);
    // Here 0 is no id, 2 is logged out, 4 is refused by the list, and 7, 255 and 300 lie beyond
    // the six servers.
    for (std::uint16_t id : {0, 255, 2, 4, 7, 300}) {
        EXPECT_FALSE(list.AttachServer(id, true)) << id;
        EXPECT_FALSE(list.IsServerAttached(id)) << id;
    }
    EXPECT_TRUE(list.m_attached.empty());

    EXPECT_TRUE(list.AttachServer(3, true));
    EXPECT_TRUE(list.IsServerAttached(3));
    // A second attach fails and does not call the hook again, even with another select value.
    EXPECT_FALSE(list.AttachServer(3, false)) << "attached twice";
    EXPECT_EQ(list.m_attached, (std::vector<SHookCall>{{3, true, false}}));
    EXPECT_FALSE(list.IsServerAttached(0));
}

TEST_F(KezDbServerListTest, AttachServerWithoutTheHookFlag)
{
    RecordingList list(false, false);
    EXPECT_TRUE(list.AttachServer(1, true));
    EXPECT_TRUE(list.m_attached.empty());
    EXPECT_EQ(list.GetAttachedServers(), (std::set<std::uint16_t>{1}));
}

// The result is true even if ids are skipped or the set is empty. Selection goes to the named id
// and, if asked, also to the first accepted one, so {3, 5} with 5 and selectFirst selects both.
// The set is sorted, so "first" means the lowest id that can be attached.
TEST_F(KezDbServerListTest, AttachServersSelectsAsAsked)
{
    struct SCase
    {
        std::set<std::uint16_t> ids;
        std::uint16_t select;
        bool selectFirst;
        std::vector<SHookCall> calls;
    };
    const std::vector<SCase> cases = {
        {{}, 5, true, {}},
        {{3, 5}, 5, true, {{3, true, false}, {5, true, false}}},
        {{3, 5}, 5, false, {{3, false, false}, {5, true, false}}},
        {{3, 5}, 0, false, {{3, false, false}, {5, false, false}}},
        // Unresolved, 0 and refused ids are skipped; the first accepted one is selected.
        {{0, 2, 4, 6, 255}, 0, true, {{2, true, false}, {6, false, false}}},
    };
    for (const SCase& test : cases) {
        RecordingList list(true, false);
        list.m_refused = {4};
        EXPECT_TRUE(list.AttachServers(test.ids, test.select, test.selectFirst));
        EXPECT_EQ(list.m_attached, test.calls);
        // The list must hold exactly the ids the hook was called for.
        std::set<std::uint16_t> expected;
        for (const SHookCall& call : test.calls)
            expected.insert(call.id);
        EXPECT_EQ(list.GetAttachedServers(), expected);
    }
}

// Unlike AttachServer, the bulk call does not stop at an id already in the list: the hook runs
// again, while the set still holds one entry. An overriding hook must cope with such repeats.
TEST_F(KezDbServerListTest, AttachServersCallsTheHookAlsoForAnAttachedServer)
{
    RecordingList list(true, false);
    ASSERT_TRUE(list.AttachServer(3, false));
    list.m_attached.clear();
    EXPECT_TRUE(list.AttachServers({3}, 0, false));
    EXPECT_EQ(list.m_attached, (std::vector<SHookCall>{{3, false, false}}));
    EXPECT_EQ(list.GetAttachedServers(), (std::set<std::uint16_t>{3}));
}

TEST_F(KezDbServerListTest, DetachServer)
{
    RecordingList list(false, true);
    ASSERT_TRUE(list.AttachServers({1, 2, 3}, 0, false));

    // Ids 0 and 255 are turned down before the hook is asked.
    EXPECT_FALSE(list.DetachServer(0, true));
    EXPECT_FALSE(list.DetachServer(255, true));
    EXPECT_TRUE(list.m_detaching.empty());

    list.m_bAllowDetach = false;
    EXPECT_FALSE(list.DetachServer(1, true)) << "refused by the hook";
    EXPECT_TRUE(list.IsServerAttached(1));
    list.m_bAllowDetach = true;

    EXPECT_TRUE(list.DetachServer(1, true));
    EXPECT_FALSE(list.IsServerAttached(1));
    // Server 4 is in the registry but not in the list, and the hook is called all the same. An
    // override can therefore be given a server that was not attached.
    EXPECT_FALSE(list.DetachServer(4, false)) << "not attached";
    EXPECT_EQ(list.m_detaching, (std::vector<SHookCall>{{1, true, false}, {1, true, false}, {4, false, false}}));

    LogOut(2);
    list.m_detaching.clear();
    EXPECT_FALSE(list.DetachServer(2, true)) << "no longer in the registry";
    // An id that no longer resolves stays in the list after DetachServer; DetachAllServers does
    // remove it.
    EXPECT_TRUE(list.IsServerAttached(2));
    EXPECT_TRUE(list.m_detaching.empty());
}

// Each server still in the registry gets a hook call with selectOther false and detachingAll true,
// and a veto has no effect. Server 2 gets no call, yet its id is removed with the rest.
TEST_F(KezDbServerListTest, DetachAllServersSkipsTheHookForLoggedOutServers)
{
    RecordingList list(false, true);
    ASSERT_TRUE(list.AttachServers({1, 2, 3}, 0, false));
    LogOut(2);
    list.m_bAllowDetach = false; // the results are not used
    EXPECT_TRUE(list.DetachAllServers());
    EXPECT_EQ(list.m_detaching, (std::vector<SHookCall>{{1, false, true}, {3, false, true}}));
    EXPECT_TRUE(list.GetAttachedServers().empty());
    EXPECT_TRUE(list.DetachAllServers()) << "an empty list";
}

TEST_F(KezDbServerListTest, AttachMessage)
{
    RecordingList list(true, false);
    EXPECT_NE(CKezDbServerList::m_msgAttachServer, 0u);
    EXPECT_EQ(CKezDbServerList::m_msgAttachServer, RegisterWindowMessageW(L"CKezDbServerList::m_msgAttachServer"));
    // The handler returns 0 when the server was attached and 1 when it was not.
    EXPECT_EQ(list.OnMsgAttachServer(0, 1), 1);
    // Cut to 16 bits, 0x10003 would become 3. That server 3 can still be attached next shows the
    // value was rejected, not shortened.
    EXPECT_EQ(list.OnMsgAttachServer(0x10003, 1), 1) << "no 16-bit id";
    // Any nonzero second argument means select, so 2 is recorded as true.
    EXPECT_EQ(list.OnMsgAttachServer(3, 2), 0);
    EXPECT_EQ(list.OnMsgAttachServer(3, 1), 1) << "attached already";
    EXPECT_EQ(list.OnMsgAttachServer(5, 0), 0);
    EXPECT_EQ(list.m_attached, (std::vector<SHookCall>{{3, true, false}, {5, false, false}}));

    EXPECT_FALSE(CKezDbServerList::PostMsgAttachServer(nullptr, 3, true));
    EXPECT_TRUE(CKezDbServerList::PostMsgAttachServer(reinterpret_cast<HWND>(0x7FFF0001), 3, true))
        << "true also when the post fails";
}

TEST_F(KezDbServerListTest, BaseHooksReportWhenTheirFlagIsSet)
{
    // A failed check is fatal: the report state is reset after each one.
    const auto reported = [](const std::function<void()>& action) {
        Recorder().Reset();
        Recorder().SetEcho(false);
        KezDebug::ResetReportStateForTests();
        action();
        std::vector<std::wstring> messages;
        // Gathers the messages in order, so an empty result means that the action raised no
        // report.
        for (const KezDebug::SRecordedReport& record : Recorder().GetReports()) {
            EXPECT_EQ(record.report.kind, KezDebug::eFailedAssertion);
            messages.push_back(record.report.message);
        }
        return messages;
    };
    const auto expected = [](const wchar_t* flag) {
        return std::vector<std::wstring>{std::wstring(L"You must overwrite this method in your derived class if "
                                                      L"you specified '") +
                                         flag + L" = true' in the constructor!"};
    };

    BaseHooksList list;
    // After reporting, the base hook still returns true. Server 1 therefore does get attached,
    // which the detach on the next line relies on.
    EXPECT_EQ(reported([&] { EXPECT_TRUE(list.AttachServer(1, false)); }), expected(L"the_bDoCallPostAttachServer"));
    EXPECT_EQ(reported([&] { EXPECT_TRUE(list.DetachServer(1, false)); }), expected(L"the_bDoCallPreDetachServer"));
    EXPECT_EQ(reported([&] { EXPECT_TRUE(list.OnPostAttachServer(nullptr)); }),
              expected(L"the_bDoCallOnPostAttachServer"));
    EXPECT_EQ(reported([&] { EXPECT_TRUE(list.OnPreDetachServer(nullptr)); }),
              expected(L"the_bDoCallOnPreDetachServer"));
    // This hook stays silent even though all four flags are set.
    EXPECT_TRUE(reported([&] { list.OnPostRemoveServerFromCb(nullptr); }).empty());

    BaseChangeServer change;
    EXPECT_EQ(reported([&] { change.OnBeforeChangingServer(); }), expected(L"the_bDoCallOnBeforeChangingServer"));
    EXPECT_EQ(reported([&] { change.OnAfterChangingServer(); }), expected(L"the_bDoCallOnAfterChangingServer"));

    BaseHooksList quiet(false);
    // With the flags off, the hooks accept a null server and return true without a report.
    EXPECT_TRUE(reported([&] {
                    EXPECT_TRUE(quiet.PostAttachServer(nullptr, true));
                    EXPECT_TRUE(quiet.PreDetachServer(nullptr, true, false));
                    EXPECT_TRUE(quiet.OnPostAttachServer(nullptr));
                    EXPECT_TRUE(quiet.OnPreDetachServer(nullptr));
                }).empty());
}

// The hook before the change sees the old server and the one after it sees the new one: 0 then 3
// for the first call, 3 then 255 for the second. The value is stored without asking the registry,
// so 255 is accepted.
TEST_F(KezDbServerListTest, ChangeServerNotifiesAroundTheStore)
{
    ChangeServerRecorder change;
    EXPECT_EQ(change.GetCurrentServer(), 0);
    change.ChangeCurrentServer(3);
    change.ChangeCurrentServer(255);
    EXPECT_EQ(change.m_before, (std::vector<std::uint16_t>{0, 3}));
    EXPECT_EQ(change.m_after, (std::vector<std::uint16_t>{3, 255}));
    // Stores the value without calling either hook, so the record stays at two entries.
    change.SetCurrentServer(0);
    EXPECT_EQ(change.GetCurrentServer(), 0);
    EXPECT_EQ(change.m_after.size(), 2u);
}

} // namespace
