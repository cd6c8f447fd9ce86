/*
 * Checks the list of automatic logins against the registry of the current user. The tests put raw
 * text values below the list's own path, let Read turn them into rows, and compare the rows; in
 * the other direction they Add rows, call Write, and look at the text stored. Between the two, the
 * list is probed in memory: how it keys servers, compares, copies and clears passwords. Changes to
 * a list reach the registry only through Write, so tests that inspect stored values call it first.
 */
#include "gui/login/AutoLoginServers.h"

#include "base/abstractdata/VListCtrlColor.h"
#include "base/abstractdata/VListCtrlColorInfo.h"
#include "base/options/OptionsGeneralLogin.h"
#include "base/options/OptionsTestSupport.h"
#include "base/platform/win/NameResolution.h"
#include "base/platform/win/NameResolutionTable.h"
#include "base/platform/win/RegistryTransaction.h"
#include "base/utilities/RecordingErrorReportUi.h"
#include "base/utilities/RegistryUtilityCU.h"
#include "gui/controls/VListCtrl.h"
#include "gui/login/FakeLoginApp.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cwchar>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using Values = std::map<std::wstring, std::wstring>;

// Each test gets a fresh fixture. The helpers below reach the registry directly instead of through
// Read and Write, so a mistake made the same way in both would still show up.
class AutoLoginServersTest : public kez::test::OptionsRegistryTest
{
protected:
    static std::wstring Entry(const std::wstring& name) { return CAutoLoginServers::GetRegistryPath() + L"\\" + name; }

    // Writes only the values given and leaves others already in the key alone, so a test that
    // reuses an entry name has to delete the key first. It returns void because ASSERT_TRUE
    // requires that; a failed write ends this helper, not the test that called it.
    static void Store(const std::wstring& name, const Values& values)
    {
        CRegistryUtilityCU key(Entry(name));
        key.CreateKey(false, true);
        for (const auto& [value, text] : values)
            ASSERT_TRUE(key.WriteString(value, text, false, false));
    }

    // The entries Write makes have zero-padded names, so sorting them as text also puts them in
    // number order.
    static std::vector<std::wstring> StoredNames()
    {
        std::vector<std::wstring> names;
        CRegistryUtilityCU logins(CAutoLoginServers::GetRegistryPath());
        logins.GetSubKeys(names, false, false);
        std::sort(names.begin(), names.end());
        return names;
    }

    // The optional keeps a missing value apart from a stored empty text: comparing a missing one
    // with any text fails.
    static std::optional<std::wstring> Stored(const std::wstring& name, const std::wstring& value)
    {
        return ReadStored(Entry(name), value);
    }

    static CRowServerCheckable Row(const std::wstring& server, bool checked = true,
                                   const std::wstring& password = L"@@00", const std::wstring& user = L"anna")
    {
        return CRowServerCheckable(CRowServer(server, 1, DBVERSION(3, 1, 0, 7, false), 12, user, password, false, 0),
                                   checked);
    }

    // GetRows with false returns checked and unchecked rows alike, in list order. The rows are
    // copies that belong to the caller, so each is deleted once its server name is taken.
    static std::vector<std::wstring> Servers(const CAutoLoginServers& list)
    {
        std::vector<CRowServerCheckable*> rows;
        list.GetRows(rows, false);
        std::vector<std::wstring> servers;
        for (CRowServerCheckable* row : rows) {
            servers.push_back(row->GetServer());
            delete row;
        }
        return servers;
    }

    // The tests for skipped entries expect exactly one message in its log, so further logging
    // during Read would make them fail.
    kez::test::FakeLoginApp m_app;
};

// The key splits at the first @: the part before it keeps its letter case, everything after it is
// put in upper case. "a@b@c" therefore gives "a@B@C". Without an @, or with nothing after it,
// there is no key, while an empty part before it is accepted.
TEST_F(AutoLoginServersTest, KeysFoldOnlyTheNamingService)
{
    struct Case
    {
        const wchar_t* server;
        bool hasKey;
        const wchar_t* key;
    } cases[] = {
        {L"Media@host", true, L"Media@HOST"},
        {L"Media@HoSt", true, L"Media@HOST"},
        {L"media@host", true, L"media@HOST"},
        {L"a@b@c", true, L"a@B@C"},
        {L"@host", true, L"@HOST"},
        {L"Media", false, L""},
        {L"Media@", false, L""},
        {L"", false, L""},
    };
    for (const Case& c : cases) {
        std::wstring key;
        EXPECT_EQ(c.hasKey, CAutoLoginServers::GetKey(c.server, key, false)) << c.server;
        if (c.hasKey) {
            EXPECT_EQ(c.key, key) << c.server;
        }
    }

    CAutoLoginServers list;
    EXPECT_TRUE(list.Add(Row(L"Media@host")));
    // This has the same key as the row before, so it replaces that row in its place and still
    // returns true. The list then holds two rows, the first now spelled "Media@HOST" and
    // unchecked, because "media@host" differs before the @.
    EXPECT_TRUE(list.Add(Row(L"Media@HOST", false)));
    EXPECT_TRUE(list.Add(Row(L"media@host")));
    EXPECT_FALSE(list.Add(Row(L"NoService")));
    EXPECT_FALSE(list.Add(Row(L"NoService@")));
    EXPECT_EQ((std::vector<std::wstring>{L"Media@HOST", L"media@host"}), Servers(list));

    ASSERT_NE(nullptr, list.Find(L"Media@Host"));
    EXPECT_FALSE(list.Find(L"Media@Host")->IsChecked());
    EXPECT_EQ(nullptr, list.Find(L"MEDIA@host"));
    EXPECT_EQ(nullptr, list.Find(L"Media"));
    EXPECT_TRUE(list.SetChecked(L"media@HOST", false));
    EXPECT_FALSE(list.Find(L"media@host")->IsChecked());
    // An unknown server makes SetChecked return false; no row is added for it.
    EXPECT_FALSE(list.SetChecked(L"other@host", true));
}

TEST_F(AutoLoginServersTest, ReadsEveryValueAsStoredWithItsDefault)
{
    struct Case
    {
        const char* what;
        Values values;
        // A missing or empty type reads as 1, but text that is no number reads as 0. Only the low
        // 8 bits are kept: 258 is 256 + 2 and reads as 2.
        unsigned int type;
        std::optional<std::string> version; // nullopt: no version column ("0.0.0.0" is the empty one)
        // Kept in 16 bits, so 65537, which is 65536 + 1, reads as 1. Missing values and letters
        // both give 0.
        unsigned short userId;
        const wchar_t* userName;
        const wchar_t* password;
        // For both flags "true", "yes" and "1" count as set in any letter case; a missing value or
        // another word such as "on" means false.
        bool asSysAdmin;
        bool enabled;
        unsigned long color;
    } cases[] = {
        {"all values",
         {{L"Type", L"2"},
          {L"Version", L"4.2.1.9"},
          {L"UserId", L"17"},
          {L"UserName", L"anna"},
          {L"Password", L"@@abcd"},
          {L"AsSysAdmin", L"true"},
          {L"EnableAutoLogin", L"yes"},
          {L"TextColor", L"255"}},
         2,
         "4.2.1.9",
         17,
         L"anna",
         L"@@abcd",
         true,
         true,
         255},
        {"only the server", {}, 1, std::nullopt, 0, L"", L"", false, false, 0},
        {"empty values count as missing",
         {{L"Type", L""}, {L"Version", L""}, {L"UserName", L""}},
         1,
         std::nullopt,
         0,
         L"",
         L"",
         false,
         false,
         0},
        {"letters as numbers",
         {{L"Type", L"abc"}, {L"UserId", L"x1"}, {L"TextColor", L"red"}},
         0,
         std::nullopt,
         0,
         L"",
         L"",
         false,
         false,
         0},
        {"numbers keep their low bits",
         {{L"Type", L"258"}, {L"UserId", L"65537"}},
         2,
         std::nullopt,
         1,
         L"",
         L"",
         false,
         false,
         0},
        {"flags in any letter case",
         {{L"AsSysAdmin", L"YeS"}, {L"EnableAutoLogin", L"1"}},
         1,
         std::nullopt,
         0,
         L"",
         L"",
         true,
         true,
         0},
        {"other words are false",
         {{L"AsSysAdmin", L"sure"}, {L"EnableAutoLogin", L"on"}},
         1,
         std::nullopt,
         0,
         L"",
         L"",
         false,
         false,
         0},
        {"empty version text", {{L"Version", L"N/A"}}, 1, std::nullopt, 0, L"", L"", false, false, 0},
    };
    for (const Case& c : cases) {
        // Removes the entry of the case before; its values would otherwise remain wherever the new
        // case leaves one out.
        SHDeleteKeyW(HKEY_CURRENT_USER, CAutoLoginServers::GetRegistryPath().c_str());
        Values values = c.values;
        // Added to each case because an entry without a server is skipped. It is stored in upper
        // case and looked up in lower case below, which works since the part after the @ is
        // folded.
        values[L"Server"] = L"Media@LOCALHOST";
        Store(L"0001", values);

        CAutoLoginServers list;
        list.Read();
        ASSERT_EQ(1u, list.GetCount()) << c.what;
        const CRowServerCheckable* row = list.Find(L"Media@localhost");
        ASSERT_NE(nullptr, row) << c.what;
        EXPECT_EQ(0, row->GetColumn<unsigned char>(CRowServer::eColServerId)) << c.what;
        EXPECT_EQ(c.type, CAutoLoginServers::GetType(*row)) << c.what;
        // Tests whether the column exists at all, since an absent version and an empty one could
        // look alike when read through GetVersion.
        EXPECT_EQ(c.version.has_value(), row->FindValue(CRowServer::eColVersion) != nullptr) << c.what;
        if (c.version) {
            EXPECT_EQ(*c.version, row->GetVersion().ToString(true)) << c.what;
        }
        EXPECT_EQ(c.userId, CAutoLoginServers::GetUserId(*row)) << c.what;
        EXPECT_EQ(c.userName, CAutoLoginServers::GetUserName(*row)) << c.what;
        EXPECT_EQ(c.password, CAutoLoginServers::GetPassword(*row)) << c.what;
        EXPECT_EQ(c.asSysAdmin, CAutoLoginServers::GetAsSysAdmin(*row)) << c.what;
        EXPECT_EQ(c.enabled, row->IsChecked()) << c.what;
        EXPECT_EQ(c.color, CAutoLoginServers::GetTextColor(*row)) << c.what;
    }
}

TEST_F(AutoLoginServersTest, ReadsInNameOrderAndSkipsWhatIsNotWhole)
{
    // Gaps, a name of letters, two entries of one server, one without and one with an
    // empty server text, one whose server text has no naming service.
    Store(L"0010", {{L"Server", L"Ten@H"}});
    Store(L"0002", {{L"Server", L"Two@H"}, {L"UserName", L"first"}});
    Store(L"abc", {{L"Server", L"Letters@H"}});
    Store(L"0003", {{L"UserName", L"no server"}});
    Store(L"0004", {{L"Server", L""}});
    Store(L"0005", {{L"Server", L"two@h"}});
    Store(L"0006", {{L"Server", L"Two@h"}, {L"UserName", L"second"}, {L"EnableAutoLogin", L"true"}});
    Store(L"0007", {{L"Server", L"Bare"}});

    CAutoLoginServers list;
    list.Read();
    // In name order 0002 comes first; 0005 has a different key because of its small t; 0006 has
    // the key of 0002 and takes over its place with its own spelling and values. 0010 follows, and
    // "abc" sorts after the digits.
    EXPECT_EQ((std::vector<std::wstring>{L"Two@h", L"two@h", L"Ten@H", L"Letters@H"}), Servers(list));
    const CRowServerCheckable* two = list.Find(L"Two@H");
    ASSERT_NE(nullptr, two);
    EXPECT_EQ(L"second", CAutoLoginServers::GetUserName(*two));
    EXPECT_TRUE(two->IsChecked());
    // The three entries counted are 0003, 0004 and 0007. The replaced duplicate 0002 is not among
    // them.
    ASSERT_EQ(1u, m_app.m_log.size());
    EXPECT_EQ(4u, m_app.m_log[0].first);
    EXPECT_NE(std::wstring::npos, m_app.m_log[0].second.find(L"3 entries"));

    // The entries dropped are gone after the next write.
    list.Write();
    // Write numbers the rows afresh from 0001 in list order, so the gaps and the name "abc"
    // disappear and Letters@H, the fourth row, becomes 0004.
    EXPECT_EQ((std::vector<std::wstring>{L"0001", L"0002", L"0003", L"0004"}), StoredNames());
    EXPECT_EQ(L"Letters@H", Stored(L"0004", L"Server"));
}

TEST_F(AutoLoginServersTest, ReadsNoMoreThanTheCap)
{
    // Has to be larger than kMaxEntries, or nothing would be left out and no message logged.
    constexpr std::size_t kStored = 10000;
    {
        kez::win::RegistryTransaction transaction(HKEY_CURRENT_USER);
        ASSERT_EQ(ERROR_SUCCESS, transaction.Status());
        for (std::size_t i = 1; i <= kStored; ++i) {
            wchar_t name[16];
            // Five digits keep text order equal to number order up to 10000. With four, "10000"
            // would sort before "1001" and the entries within the cap would be different ones.
            std::swprintf(name, 16, L"%05zu", i);
            Store(name, {{L"Server", L"S" + std::to_wstring(i) + L"@H"}});
        }
        // The commit is checked and the transaction destroyed before Read starts, so a failed
        // commit shows here and not as a wrong count below.
        ASSERT_EQ(ERROR_SUCCESS, transaction.Commit());
    }
    CAutoLoginServers list;
    list.Read();
    ASSERT_EQ(CAutoLoginServers::kMaxEntries, list.GetCount());
    EXPECT_NE(nullptr, list.Find(L"S1@H"));
    // The last entry inside the cap and the first one beyond it pin down the limit from both
    // sides.
    EXPECT_NE(nullptr, list.Find(L"S" + std::to_wstring(CAutoLoginServers::kMaxEntries) + L"@H"));
    EXPECT_EQ(nullptr, list.Find(L"S" + std::to_wstring(CAutoLoginServers::kMaxEntries + 1) + L"@H"));
    ASSERT_EQ(1u, m_app.m_log.size());
    EXPECT_NE(std::wstring::npos,
              m_app.m_log[0].second.find(std::to_wstring(kStored - CAutoLoginServers::kMaxEntries)));
}

TEST_F(AutoLoginServersTest, WritesExactlyTheListAndReadsItBack)
{
    CAutoLoginServers five;
    for (const wchar_t* server : {L"A@H", L"B@H", L"C@H", L"D@H", L"E@H"})
        five.Add(Row(server));
    five.Write();
    EXPECT_EQ(5u, StoredNames().size());

    // A shorter list written over the five entries: 0004 and 0005 must be removed, not just 0001
    // to 0003 overwritten.
    CAutoLoginServers three;
    CRowServerCheckable noVersion(CRowServer(L"Old@H", 3, DBVERSION(), 4, L"bo", L"@@11", true, 0), false);
    // 0x00FF00 is 65280, the decimal text expected for TextColor below.
    CAutoLoginServers::SetTextColor(noVersion, 0x00FF00);
    three.Add(Row(L"New@H"));
    three.Add(noVersion);
    three.Add(Row(L"Last@H", true, L"@@22", L"cy"));
    three.Write();
    EXPECT_EQ((std::vector<std::wstring>{L"0001", L"0002", L"0003"}), StoredNames());

    const std::vector<std::pair<const wchar_t*, const wchar_t*>> second = {
        {L"Server", L"Old@H"},    {L"Type", L"3"},        {L"Version", L"N/A"},     {L"UserId", L"4"},
        {L"UserName", L"bo"},     {L"Password", L"@@11"}, {L"AsSysAdmin", L"true"}, {L"EnableAutoLogin", L"false"},
        {L"TextColor", L"65280"},
    };
    for (const auto& [value, text] : second)
        EXPECT_EQ(text, Stored(L"0002", value)) << value;
    EXPECT_EQ(L"3.1.0.7", Stored(L"0001", L"Version"));
    EXPECT_EQ(L"0", Stored(L"0001", L"TextColor"));

    CAutoLoginServers back;
    back.Read();
    EXPECT_EQ((std::vector<std::wstring>{L"New@H", L"Old@H", L"Last@H"}), Servers(back));
    const CRowServerCheckable* old = back.Find(L"Old@H");
    ASSERT_NE(nullptr, old);
    // The empty version was stored as "N/A", which reads back as no version column.
    EXPECT_EQ(nullptr, old->FindValue(CRowServer::eColVersion));
    EXPECT_EQ(0x00FF00u, CAutoLoginServers::GetTextColor(*old));
    EXPECT_FALSE(old->IsChecked());
    EXPECT_TRUE(CAutoLoginServers::GetAsSysAdmin(*old));
}

TEST_F(AutoLoginServersTest, ClearPasswordsKeepsEverythingElse)
{
    CAutoLoginServers list;
    list.Add(Row(L"A@H", true, L"@@aa"));
    list.Add(Row(L"B@H", false, L"@@bb", L"ben"));
    // Changes the rows in memory only; the stored passwords are replaced by the Write that
    // follows. The check state, user and server must come through unchanged.
    list.ClearPasswords();
    list.Write();
    for (const wchar_t* name : {L"0001", L"0002"})
        EXPECT_EQ(COptionsGeneralLogin::GetNoPasswordValue(), Stored(name, L"Password")) << name;
    EXPECT_EQ(L"A@H", Stored(L"0001", L"Server"));
    EXPECT_EQ(L"ben", Stored(L"0002", L"UserName"));
    EXPECT_EQ(L"false", Stored(L"0002", L"EnableAutoLogin"));
}

// Equality depends on the order of the rows as well as their contents, so the same two servers the
// other way round are a different list.
TEST_F(AutoLoginServersTest, ComparesEntriesInOrder)
{
    CAutoLoginServers ab;
    ab.Add(Row(L"A@H"));
    ab.Add(Row(L"B@H"));
    CAutoLoginServers ba;
    ba.Add(Row(L"B@H"));
    ba.Add(Row(L"A@H"));
    EXPECT_FALSE(ab == ba);

    CAutoLoginServers copy(ab);
    EXPECT_TRUE(copy == ab);
    CAutoLoginServers assigned;
    // Gives the target a row of its own, so the comparison also shows that assignment drops the
    // old contents.
    assigned.Add(Row(L"Z@H"));
    assigned = ab;
    EXPECT_TRUE(assigned == ab);
    // Self-assignment must leave the rows intact; clearing the target before copying would empty
    // the source as well.
    assigned = assigned;
    EXPECT_TRUE(assigned == ab);

    struct Change
    {
        const char* what;
        void (*apply)(CRowServerCheckable& row);
    } changes[] = {
        {"check state", [](CRowServerCheckable& row) { row.SetCheck(!row.IsChecked()); }},
        {"password", [](CRowServerCheckable& row) { CAutoLoginServers::ModifyPassword(row, L"@@ff"); }},
        {"text colour", [](CRowServerCheckable& row) { CAutoLoginServers::SetTextColor(row, 7); }},
        {"version dropped", [](CRowServerCheckable& row) { row.RemoveValue(CRowServer::eColVersion); }},
    };
    for (const Change& change : changes) {
        CAutoLoginServers changed(ab);
        // Find returns the row inside the list, not a copy, so the change applies to the list
        // directly.
        change.apply(*changed.Find(L"B@H"));
        EXPECT_FALSE(changed == ab) << change.what;
        // Compared from both sides because a dropped column exists in only one of the rows; a
        // comparison that walked the columns of just one side could miss it.
        EXPECT_FALSE(ab == changed) << change.what;
    }

    // The copy owns its rows.
    copy.Find(L"A@H")->SetCheck(false);
    EXPECT_TRUE(ab.Find(L"A@H")->IsChecked());
}

TEST_F(AutoLoginServersTest, GetRowsHandsOutCopies)
{
    CAutoLoginServers list;
    list.Add(Row(L"A@H", true));
    list.Add(Row(L"B@H", false));
    list.Add(Row(L"C@H", true));
    // Starts with one null element so that the size of 2 below proves GetRows replaces the
    // contents of the vector and does not append.
    std::vector<CRowServerCheckable*> rows{nullptr};
    list.GetRows(rows, true);
    ASSERT_EQ(2u, rows.size());
    EXPECT_EQ(L"A@H", rows[0]->GetServer());
    EXPECT_EQ(L"C@H", rows[1]->GetServer());
    EXPECT_NE(list.Find(L"A@H"), rows[0]);
    for (CRowServerCheckable* row : rows)
        delete row;

    std::vector<std::wstring> visited;
    // Visits the unchecked B@H too, unlike GetRows with true, which returned only A@H and C@H.
    list.GetAccess().ForEachServer([&](const CRowServer& row) { visited.push_back(row.GetServer()); });
    EXPECT_EQ((std::vector<std::wstring>{L"A@H", L"B@H", L"C@H"}), visited);
}

TEST_F(AutoLoginServersTest, ReportsAColourEntryWithoutColour)
{
    auto& reports = KezDebug::GetRecordingErrorReportUi();
    reports.Reset();
    reports.SetEcho(false);
    CAutoLoginServers list;
    CRowServerCheckable row = Row(L"A@H");
    // Adds a text colour entry that holds no colour. Write then stores 0, the same as for a row
    // without an entry, but reports one failed assertion.
    row.SetColor(CVListCtrlColor(0, false), CRowServer::eColServer, CVListCtrlColorInfo::kTextColor);
    list.Add(row);
    list.Write();
    EXPECT_EQ(L"0", Stored(L"0001", L"TextColor"));
    ASSERT_EQ(1u, reports.GetReportCount());
    EXPECT_EQ(KezDebug::eFailedAssertion, reports.GetLastReport().report.kind);
    reports.Reset();
    reports.SetEcho(true);
}

TEST_F(AutoLoginServersTest, CopiesTheServerRowsOfAListControl)
{
    auto& reports = KezDebug::GetRecordingErrorReportUi();
    reports.Reset();
    reports.SetEcho(false);
    CVListCtrl control;
    control.AddRow(new CRowServerCheckable(Row(L"B@H", false)));
    control.AddRow(new CRowServerCheckable(Row(L"A@H", true)));
    {
        // Two server rows are copied in the order of the control, with their check state and
        // without any report.
        CAutoLoginServers list(control);
        EXPECT_EQ((std::vector<std::wstring>{L"B@H", L"A@H"}), Servers(list));
        EXPECT_FALSE(list.Find(L"B@H")->IsChecked());
        EXPECT_EQ(0u, reports.GetReportCount());
    }
    // A row of another kind is a fault of the caller: reported, and the copy ends there.
    control.AddRow(new CRowImageable());
    control.AddRow(new CRowServerCheckable(Row(L"C@H")));
    CAutoLoginServers list(control);
    // C@H comes after the foreign row and is therefore missing, while the rows copied before it
    // stay in the list.
    EXPECT_EQ((std::vector<std::wstring>{L"B@H", L"A@H"}), Servers(list));
    ASSERT_EQ(1u, reports.GetReportCount());
    EXPECT_EQ(KezDebug::eInvalidCaseValue, reports.GetLastReport().report.kind);
    reports.Reset();
    reports.SetEcho(true);
}

TEST_F(AutoLoginServersTest, FindResolvesAnAddressWhenTheOptionAllowsIt)
{
    const auto previous = kez::win::NameResolution::Install(std::make_shared<kez::win::NameResolutionTable>(
        std::vector<kez::win::NameResolutionTable::SHost>{{"media.example", {"10.0.0.7"}, {}}}));
    CAutoLoginServers list;
    list.Add(Row(L"Studio@media"));
    list.Add(Row(L"Studio@10.0.0.8"));
    // With the option off the address is compared as written, so it does not match the row stored
    // under a host name.
    EXPECT_EQ(nullptr, list.Find(L"Studio@10.0.0.7"));
    EXPECT_NE(nullptr, list.Find(L"Studio@10.0.0.8"));
    CKezDbManagerOptions::GetInstance()->GetOptionsGeneralLogin()->SetOptionValue<bool>(
        COptionsGeneralLogin::idIP2Hostname, true);
    const CRowServerCheckable* found = list.Find(L"Studio@10.0.0.7");
    ASSERT_NE(nullptr, found);
    EXPECT_EQ(L"Studio@media", found->GetServer());
    // An address without a name stays itself.
    EXPECT_NE(nullptr, list.Find(L"Studio@10.0.0.8"));
    kez::win::NameResolution::Install(previous);
}

} // namespace
