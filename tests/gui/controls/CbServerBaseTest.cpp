/*
 * Tests how the list of attached servers and its combo box stay in step: which entries exist,
 * which is selected, when the box is enabled and when an entry for all servers appears. Most tests
 * drive the list or the static functions against an in-memory combo box, then compare the box's
 * entries with the list's current server; the last one uses the real toolbar button. The fixture
 * fills the global server registry under its lock and empties it afterwards. It also turns every
 * error report left in the recorder into a test failure, so a test that provokes reports must
 * clear them itself.
 */
#include "gui/controls/CbServerBase.h"
#include "base/platform/kezdbi/KezDbI.h"
#include "base/platform/win/NameResolutionTable.h"
#include "base/servers/KezDbServer.h"
#include "base/servers/KezDbServers.h"
#include "base/servers/KezDbServersNoTS.h"
#include "base/utilities/LightLock.h"
#include "base/utilities/RecordingErrorReportUi.h"
#include "base/utilities/TextConversion.h"
#include "gui/controls/CbServerInToolBar.h"
#include "gui/controls/KezDbServerListForCbServer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cwctype>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

// A sorted combo box in memory; "All servers" sorts first.
class FakeCombo : public CCbServerI
{
public:
    struct SEntry
    {
        std::wstring text;
        std::uint16_t data = 0;
    };
    std::vector<SEntry> m_entries;
    // The index of the selected entry, or -1 for none. Tests also write it directly to change the
    // selection without the list noticing.
    int m_iSel = -1;
    bool m_bEnabled = true;

    std::vector<std::uint16_t> Servers() const
    {
        std::vector<std::uint16_t> ids;
        for (const SEntry& entry : m_entries)
            ids.push_back(entry.data);
        return ids;
    }
    // Gives 0 when nothing is selected, the same value as an entry whose server was not set yet.
    std::uint16_t Selected() const { return m_iSel >= 0 ? m_entries[m_iSel].data : 0; }

    std::uint16_t GetServerOfItem(int index) override { return Valid(index) ? m_entries[index].data : 0; }
    int GetCount() override { return static_cast<int>(m_entries.size()); }
    // An index out of range clears the selection and returns -1.
    int SetCurSel(int index) override
    {
        m_iSel = Valid(index) ? index : -1;
        return m_iSel;
    }
    int GetCurSel() override { return m_iSel; }
    bool EnableCombo(bool enable) override
    {
        m_bEnabled = enable;
        return true;
    }
    // Inserts at the sorted place and returns that index; the server stays 0 until SetServerOfItem
    // is called with it. With entries "All servers" and "Alpha", adding "bravo" passes both and
    // returns 2, while "All servers" stops the loop at once and lands at 0.
    int AddString(const std::wstring& text) override
    {
        const auto before = [&](const SEntry& entry) {
            if (entry.text == CCbServerBase::GetAllServersText())
                return true;
            // Less-or-equal rather than less puts a new entry behind those with an equal text,
            // which gives the order of adding that the tests rely on.
            return Lower(entry.text) <= Lower(text);
        };
        int index = 0;
        while (index < GetCount() && text != CCbServerBase::GetAllServersText() && before(m_entries[index]))
            ++index;
        m_entries.insert(m_entries.begin() + index, {text, 0});
        // Keeps the selection on the same entry: with entry 0 selected, an insertion at 0 moves
        // the selection to 1. A selection of -1 is below any index and stays.
        if (m_iSel >= index)
            ++m_iSel;
        return index;
    }
    int InsertAllServers() override { return AddString(CCbServerBase::GetAllServersText()); }
    // Returns the number of entries left, or -1 for a bad index. Deleting the selected entry
    // leaves nothing selected, and deleting one before it moves the selection down by one.
    int DeleteString(int index) override
    {
        if (!Valid(index))
            return -1;
        m_entries.erase(m_entries.begin() + index);
        if (m_iSel == index)
            m_iSel = -1;
        else if (m_iSel > index)
            --m_iSel;
        return GetCount();
    }
    // Leaves the text untouched when the index is out of range.
    void GetLBText(int index, std::wstring& text) override
    {
        if (Valid(index))
            text = m_entries[index].text;
    }
    int SetServerOfItem(int index, std::uint16_t serverId) override
    {
        if (!Valid(index))
            return 0;
        m_entries[index].data = serverId;
        return 1;
    }
    int GetComboType() override { return 1; }

private:
    bool Valid(int index) const { return index >= 0 && index < static_cast<int>(m_entries.size()); }
    static std::wstring Lower(std::wstring text)
    {
        std::transform(text.begin(), text.end(), text.begin(), [](wchar_t c) { return std::towlower(c); });
        return text;
    }
};

// Records the current server each time the list announces a change, so a test can check both the
// number of changes and the value seen before and after each.
class ComboList : public CKezDbServerListForCbServer
{
public:
    ComboList(CCbServerI* combo, bool allServers) : CKezDbServerListForCbServer(combo, false, false, true, allServers)
    {
    }
    std::vector<std::uint16_t> m_before;
    std::vector<std::uint16_t> m_after;

protected:
    void OnBeforeChangingServer() override { m_before.push_back(GetCurrentServer()); }
    void OnAfterChangingServer() override { m_after.push_back(GetCurrentServer()); }
};

// Servers 1 to 4 in the registry's table, not connected: their entry texts are equal, so the
// combo box keeps them in the order they were added.
class CbServerBaseTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Recorder().Reset();
        Recorder().SetEcho(false);
        KezDebug::ResetReportStateForTests();
        // Makes localhost resolve from a fixed table instead of the machine's own settings. The
        // resolver that was active is kept for TearDown to put back.
        m_previousResolver = kez::win::NameResolution::Install(std::make_shared<kez::win::NameResolutionTable>(
            std::vector<kez::win::NameResolutionTable::SHost>{{"localhost", {"127.0.0.1"}, {}}}));
        CKezDbServers::GetInstance();
        // Held until SetUp returns, so the whole filling of the shared table happens under the
        // registry's lock.
        CVLightLockGuard guard(CKezDbServers::GetLock());
        CKezDbServersNoTS& table = CKezDbServers::GetTable();
        table.Clear();
        std::uint16_t id = 1;
        for (const wchar_t* name : {L"bravo", L"Alpha", L"Charlie", L"Delta"}) {
            m_servers.push_back(
                std::make_unique<CKezDbServer>(L"", L"", 0, CKezDbI::ePriorityHigh, L"NULL", CKezDbI::eAccessReadWrite,
                                               static_cast<CKezDbI::eReceiveNotification>(0), L"NULL", 15000, true));
            const std::wstring key = std::wstring(name) + L"@LOCALHOST";
            // The table gets a plain pointer; m_servers stays the owner and must outlive the
            // table's use of it.
            table.m_servers.push_back(m_servers.back().get());
            // Keys map to positions counted from 0, while server ids count from 1:
            // "bravo@LOCALHOST" gets position 0 and id 1.
            table.m_keys.emplace(key, static_cast<std::uint16_t>(id - 1));
            table.m_names.emplace(id, key);
            ++id;
        }
    }
    void TearDown() override
    {
        {
            // The inner block releases the lock before the registry is deleted below.
            CVLightLockGuard guard(CKezDbServers::GetLock());
            CKezDbServers::GetTable().Clear();
        }
        CKezDbServers::Instance(CKezDbServers::eDelete);
        // The servers go only after the table that points to them has been cleared.
        m_servers.clear();
        kez::win::NameResolution::Install(m_previousResolver);
        // Reports a test did not expect end up here and fail it, which is why tests that cause
        // reports reset the recorder.
        for (const KezDebug::SRecordedReport& record : Recorder().GetReports())
            ADD_FAILURE() << kez::utils::ToUtf8(record.report.fullText);
        Recorder().Reset();
        KezDebug::ResetReportStateForTests();
    }

    static KezDebug::CRecordingErrorReportUi& Recorder() { return KezDebug::GetRecordingErrorReportUi(); }

    std::vector<std::unique_ptr<CKezDbServer>> m_servers;
    std::shared_ptr<kez::win::INameResolver> m_previousResolver;
};

constexpr std::uint16_t kAll = CCbServerBase::kAllServers;

TEST_F(CbServerBaseTest, AllServersEntryFollowsTheNumberOfServers)
{
    FakeCombo combo;
    ComboList list(&combo, true);
    // With one server there is no choice to make, so there is no entry for all servers and the box
    // is disabled.
    EXPECT_TRUE(list.AttachServer(1, false));
    EXPECT_EQ(combo.Servers(), (std::vector<std::uint16_t>{1}));
    EXPECT_EQ(list.GetCurrentServer(), 1) << "a single entry is selected";
    EXPECT_FALSE(combo.m_bEnabled);

    // The second server brings in the entry for all servers at index 0, and that entry becomes
    // current in place of server 1.
    EXPECT_TRUE(list.AttachServer(2, false));
    EXPECT_EQ(combo.Servers(), (std::vector<std::uint16_t>{kAll, 1, 2}));
    EXPECT_EQ(combo.m_entries[0].text, L"All servers");
    EXPECT_EQ(combo.Selected(), kAll);
    EXPECT_EQ(list.GetCurrentServer(), kAll);
    EXPECT_TRUE(combo.m_bEnabled);

    EXPECT_TRUE(list.AttachServer(3, false));
    EXPECT_EQ(combo.Servers(), (std::vector<std::uint16_t>{kAll, 1, 2, 3}));
    EXPECT_EQ(combo.Selected(), kAll);

    std::set<std::uint16_t> ids;
    // The entry for all servers is left out of the set, as it stands for no single server.
    CCbServerBase::GetServersOfCb(&combo, ids);
    EXPECT_EQ(ids, (std::set<std::uint16_t>{1, 2, 3}));

    EXPECT_TRUE(list.DetachServer(3, true));
    // Two servers are left after 3 goes. Removing 1 as well leaves only server 2, so the entry for
    // all servers disappears with it and the current server moves from kAll to 2.
    EXPECT_TRUE(list.DetachServer(1, true));
    EXPECT_EQ(combo.Servers(), (std::vector<std::uint16_t>{2}));
    EXPECT_EQ(list.GetCurrentServer(), 2) << "the one left is selected when all servers were current";
    EXPECT_EQ(list.m_after.back(), 2);

    EXPECT_TRUE(list.DetachAllServers());
    EXPECT_TRUE(combo.m_entries.empty());
    // Zero means that there is no current server.
    EXPECT_EQ(list.GetCurrentServer(), 0);
}

TEST_F(CbServerBaseTest, WithoutAllServersTheSelectionStays)
{
    FakeCombo combo;
    ComboList list(&combo, false);
    EXPECT_TRUE(list.AttachServers({1, 2}, 0, true));
    EXPECT_EQ(combo.Servers(), (std::vector<std::uint16_t>{1, 2}));
    EXPECT_EQ(list.GetCurrentServer(), 1);
    // Passing true makes the added server current, here a move from 1 to 4.
    EXPECT_TRUE(list.AttachServer(4, true));
    EXPECT_EQ(list.GetCurrentServer(), 4);
    // Two changes in all, 0 to 1 and 1 to 4: attaching servers 1 and 2 together announces a single
    // change, not one per server.
    EXPECT_EQ(list.m_before, (std::vector<std::uint16_t>{0, 1}));
    EXPECT_EQ(list.m_after, (std::vector<std::uint16_t>{1, 4}));

    EXPECT_TRUE(list.DetachServer(4, true));
    EXPECT_EQ(list.GetCurrentServer(), 1) << "entry 0 selected";
    EXPECT_TRUE(list.DetachServer(2, true)) << "not the current server: nothing else selected";
    EXPECT_EQ(list.GetCurrentServer(), 1);

    EXPECT_FALSE(list.SetToNewServer(3)) << "not attached";
    // The list was built without support for all servers, so kAll is refused like a server that is
    // not attached, and the current one stays.
    EXPECT_FALSE(list.SetToNewServer(kAll));
    EXPECT_EQ(list.GetCurrentServer(), 1);
    // Zero is accepted although no entry carries it.
    EXPECT_TRUE(list.SetToNewServer(0));
}

TEST_F(CbServerBaseTest, SelChangeServerWithoutSelection)
{
    FakeCombo combo;
    ComboList list(&combo, false);
    EXPECT_TRUE(list.SelChangeServer()) << "an empty combo box counts as a change";
    EXPECT_EQ(list.GetCurrentServer(), 0);

    EXPECT_TRUE(list.AttachServers({4}, 0, false));
    EXPECT_EQ(list.GetCurrentServer(), 4);
    // Clears the selection behind the list's back: the box now shows nothing while the list still
    // holds 4 as its current server.
    combo.m_iSel = -1;
    list.m_before.clear();
    list.m_after.clear();
    EXPECT_TRUE(list.SelChangeServer());
    // The change is announced although the current server is 4 both before and after it.
    EXPECT_EQ(list.m_before, (std::vector<std::uint16_t>{4}));
    EXPECT_EQ(list.m_after, (std::vector<std::uint16_t>{4}));
    // A single entry normally leaves the box disabled, but with nothing selected the user must
    // still be able to pick it.
    EXPECT_TRUE(CCbServerBase::IsEnableable(&combo)) << "one entry, nothing selected";

    list.SetToNewServer(0);
    // After the list was set to 0, the same call reports no change.
    EXPECT_FALSE(list.SelChangeServer());
    EXPECT_TRUE(list.SelectServer(4));
    EXPECT_EQ(list.GetCurrentServer(), 4);
    EXPECT_FALSE(list.SelectServer(3));
}

TEST_F(CbServerBaseTest, SupportForAllServersSwitchedLater)
{
    FakeCombo combo;
    ComboList list(&combo, false);
    // The second argument names the server to make current, so 3 wins over the first entry.
    EXPECT_TRUE(list.AttachServers({1, 2, 3}, 3, false));
    EXPECT_EQ(list.GetCurrentServer(), 3);
    // Switching the support on with three servers attached adds the entry at once and makes it
    // current instead of 3.
    list.AddSupportAllServers(true);
    EXPECT_EQ(combo.Servers(), (std::vector<std::uint16_t>{kAll, 1, 2, 3}));
    EXPECT_EQ(list.GetCurrentServer(), kAll);
    // The entry for all servers was current and goes away, so the first argument says which server
    // takes over.
    list.RemoveSupportAllServers(1, false);
    EXPECT_EQ(combo.Servers(), (std::vector<std::uint16_t>{1, 2, 3}));
    EXPECT_EQ(list.GetCurrentServer(), 1);
    // Without the entry for all servers, servers 1, 2 and 3 sit at indexes 0, 1 and 2; an absent
    // server gives -1.
    EXPECT_EQ(CCbServerBase::GetIndexOfServer(&combo, 3), 2);
    EXPECT_EQ(CCbServerBase::GetIndexOfServer(&combo, 4), -1);
}

} // namespace

namespace {

// As a toolbar's combo box: its enabled state follows the toolbar, not the entries.
class FakeToolbarCombo : public FakeCombo
{
public:
    // Only the type differs from the plain fake, which answers 1, so a different outcome comes
    // from the type alone.
    int GetComboType() override { return 2; }
};

TEST_F(CbServerBaseTest, StaticFormsKeepNoCurrentServer)
{
    FakeCombo combo;
    // Returns the index of the new entry. These functions work on the combo box alone, and the
    // selection is read from the box because there is no list object to hold a current server.
    EXPECT_EQ(CCbServerBase::AddServerToCb(&combo, m_servers[0].get(), false), 0);
    EXPECT_EQ(combo.Selected(), 1) << "a single entry is selected";
    EXPECT_FALSE(combo.m_bEnabled);
    EXPECT_EQ(CCbServerBase::AddServerToCb(&combo, m_servers[1].get(), false), 1);
    EXPECT_EQ(combo.Selected(), 1);
    EXPECT_TRUE(combo.m_bEnabled);
    // With true the new entry is selected, moving the selection from 1 to 3; the call before
    // passed false and left it alone.
    EXPECT_EQ(CCbServerBase::AddServerToCb(&combo, m_servers[2].get(), true), 2);
    EXPECT_EQ(combo.Servers(), (std::vector<std::uint16_t>{1, 2, 3}));
    EXPECT_EQ(combo.Selected(), 3);

    EXPECT_TRUE(CCbServerBase::SelectServer(&combo, 2));
    EXPECT_EQ(combo.Selected(), 2);
    EXPECT_FALSE(CCbServerBase::SelectServer(&combo, 4));
    EXPECT_FALSE(CCbServerBase::SelectServer(&combo, kAll));
    EXPECT_EQ(combo.Selected(), 2);

    struct Case
    {
        const char* name;
        std::uint16_t remove;
        bool selectOther;
        std::vector<std::uint16_t> left;
        std::uint16_t selected;
    };
    // The cases run in order on one combo box, each starting from what the one before left. Server
    // 2 is selected at first; removing 3 does not touch that, and removing 2 from {1, 2} with
    // selectOther set moves the selection to 1. An expected selection of 0 means none.
    const std::vector<Case> cases = {
        {"all servers is no server", kAll, true, {1, 2, 3}, 2},
        {"not in the combo box", 4, true, {1, 2, 3}, 2},
        {"another one, nothing selected", 3, false, {1, 2}, 2},
        {"the selected one, selecting another", 2, true, {1}, 1},
        {"the last one", 1, true, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CCbServerBase::RemoveServerFromCb(&combo, c.remove, c.selectOther);
        EXPECT_EQ(combo.Servers(), c.left);
        EXPECT_EQ(combo.Selected(), c.selected);
    }
    EXPECT_FALSE(combo.m_bEnabled) << "nothing left";
}

TEST_F(CbServerBaseTest, StaticFormsWithoutComboBoxOrOnAToolbar)
{
    // A missing combo box is an invalid case; the remove form just does nothing.
    const std::vector<std::function<void()>> misuses = {
        [&] { EXPECT_EQ(CCbServerBase::AddServerToCb(nullptr, m_servers[0].get(), true), 0); },
        [] { EXPECT_FALSE(CCbServerBase::SelectServer(nullptr, 1)); },
        [] { CCbServerBase::EnDisableCbServer(nullptr); },
    };
    // Each call must cause exactly one report. Resetting after it lets the next count start from
    // zero and keeps TearDown from failing the test.
    for (const auto& call : misuses) {
        call();
        EXPECT_EQ(Recorder().GetReportCount(), 1u);
        Recorder().Reset();
        KezDebug::ResetReportStateForTests();
    }
    // No count is checked here because a report would remain in the recorder and fail the test in
    // TearDown.
    CCbServerBase::RemoveServerFromCb(nullptr, 1, true);

    FakeToolbarCombo toolbar;
    toolbar.m_bEnabled = true;
    CCbServerBase::AddServerToCb(&toolbar, m_servers[0].get(), false);
    // The single entry is selected as in a plain combo box, but the box is not disabled.
    EXPECT_EQ(toolbar.Selected(), 1);
    EXPECT_TRUE(toolbar.m_bEnabled) << "a toolbar's combo box is left alone";
}

TEST_F(CbServerBaseTest, AToolbarComboBoxFollowsTheAttachedServers)
{
    // The real button replaces the fake here; the list reaches it through the same combo box
    // interface, and no window is created for it.
    CCbServerInToolBar button(33700, -1);
    ComboList list(&button, true);
    EXPECT_TRUE(list.AttachServer(1, false));
    EXPECT_TRUE(list.AttachServer(2, false));
    EXPECT_EQ(button.GetServerOfItem(0), kAll);
    EXPECT_EQ(button.GetCount(), 3);
    EXPECT_EQ(list.GetCurrentServer(), kAll);
    std::set<std::uint16_t> ids;
    CCbServerBase::GetServersOfCb(&button, ids);
    EXPECT_EQ(ids, (std::set<std::uint16_t>{1, 2}));
    EXPECT_TRUE(list.DetachServer(1, true));
    // From three entries to one: server 1 and the entry for all servers go together.
    EXPECT_EQ(button.GetCount(), 1);
    EXPECT_EQ(button.GetServerOfItem(0), 2);
    EXPECT_EQ(list.GetCurrentServer(), 2);
    EXPECT_TRUE(list.DetachAllServers());
    EXPECT_EQ(button.GetCount(), 0);
    EXPECT_EQ(list.GetCurrentServer(), 0);
}

} // namespace
