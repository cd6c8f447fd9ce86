/*
 * Checks how a typed address is split into server and path, how entries of the address list are
 * ordered, and how recent folders are kept in the registry. The parsing, ordering and key tests
 * run tables of cases through functions and need no set-up. The store tests write below the
 * current user's registry key for one fixed server, which the fixture deletes before and after
 * each of them. They place raw values next to those written by Save, so that Load is tested on
 * lists that Save would not produce.
 */
#include "base/platform/win/RegistryTransaction.h"
#include "base/utilities/RegistryUtilityCU.h"
#include "gui/explore/toolbars/RecentFolders.h"
#include "gui/explore/toolbars/ToolBarComboBoxButtonAddress.h"
#include "gui/explore/toolbars/TypedAddress.h"
#include "support/AsciiText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace RecentFolders = kez::explore::RecentFolders;
namespace TypedAddress = kez::explore::TypedAddress;
using TypedAddress::EResult;
using TypedAddress::EServerBy;

namespace {

using kez::test::Narrow;

// The number is written in decimal and padded to twelve digits, so 14 ends in 000000000014 and
// different numbers give different texts. An int is at most eleven characters long, so the padding
// length can't go below zero.
CUUID Id(int n)
{
    return CUUID("0BADF00D-0000-4000-8000" + std::string(12 - std::to_string(n).size(), '0') + std::to_string(n));
}

} // namespace

TEST(TypedAddressTest, ParsesTheForms)
{
    struct SCase
    {
        const wchar_t* text;
        EResult result;
        EServerBy by;
        std::uint16_t id;
        const wchar_t* server;
        const wchar_t* path;
    };
    // A number before the first ':' selects the server, from 1 to 254. Zero, a sign or trailing
    // letters make it malformed, while 255 or a number too long for the type is well formed but
    // names no server. A name needs text on both sides of '@'. Without a ':' the path belongs to
    // the only server. Slashes become backslashes, and outer blanks, separators and a closing dot
    // are dropped; if nothing remains without a server, the result is empty, yet "12:" is valid.
    const std::vector<SCase> cases = {
        {L"1:\\Shows\\News", EResult::ok, EServerBy::id, 1, L"", L"Shows\\News"},
        {L"1:Shows/News", EResult::ok, EServerBy::id, 1, L"", L"Shows\\News"},
        {L"1:/Shows/News.", EResult::ok, EServerBy::id, 1, L"", L"Shows\\News"},
        {L"  1:\\Shows\\News\\  ", EResult::ok, EServerBy::id, 1, L"", L"Shows\\News"},
        {L"12:", EResult::ok, EServerBy::id, 12, L"", L""},
        {L"254:\\a", EResult::ok, EServerBy::id, 254, L"", L"a"},
        {L"Shows\\News", EResult::ok, EServerBy::theOnlyOne, 0, L"", L"Shows\\News"},
        {L"\\", EResult::empty, EServerBy::theOnlyOne, 0, L"", L""},
        {L"", EResult::empty, EServerBy::theOnlyOne, 0, L"", L""},
        {L" .,?!", EResult::empty, EServerBy::theOnlyOne, 0, L"", L""},
        {L"Demo@localhost:\\Shows", EResult::ok, EServerBy::fullName, 0, L"Demo@localhost", L"Shows"},
        {L"Demo@localhost:", EResult::ok, EServerBy::fullName, 0, L"Demo@localhost", L""},
        {L"Demo:\\Shows", EResult::badServer, EServerBy::theOnlyOne, 0, L"", L""},
        {L"0:\\Shows", EResult::badServer, EServerBy::theOnlyOne, 0, L"", L""},
        {L":\\Shows", EResult::badServer, EServerBy::theOnlyOne, 0, L"", L""},
        {L"@host:\\Shows", EResult::badServer, EServerBy::theOnlyOne, 0, L"", L""},
        {L"1x:\\Shows", EResult::badServer, EServerBy::theOnlyOne, 0, L"", L""},
        {L"-1:\\Shows", EResult::badServer, EServerBy::theOnlyOne, 0, L"", L""},
        {L"255:\\Shows", EResult::noSuchServer, EServerBy::theOnlyOne, 0, L"", L""},
        {L"99999999999999999999:\\Shows", EResult::noSuchServer, EServerBy::theOnlyOne, 0, L"", L""},
        // Only the first ':' separates the server.
        {L"2:\\a:b", EResult::ok, EServerBy::id, 2, L"", L"a:b"},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(Narrow(c.text));
        TypedAddress::SAddress address;
        ASSERT_EQ(TypedAddress::Parse(c.text, address), c.result);
        // After a failure only the result counts; what the address then holds is not part of the
        // contract checked here.
        if (c.result != EResult::ok)
            continue;
        EXPECT_EQ(address.serverBy, c.by);
        EXPECT_EQ(address.serverId, c.id);
        EXPECT_EQ(address.serverName, c.server);
        EXPECT_EQ(address.path, c.path);
    }
    EXPECT_EQ(TypedAddress::LibraryPath(L"Shows\\News"), "/Shows/News");
    // The path is encoded as UTF-8: the single character U+00F6 becomes the two bytes C3 B6.
    EXPECT_EQ(TypedAddress::LibraryPath(L"Sh\u00f6ws"), "/Sh\xc3\xb6ws");
}

TEST(AddressComboTest, EntriesGroupByServerIdWithTheRootFirst)
{
    CVToolBarComboBoxButtonAddress combo;
    struct SCase
    {
        const wchar_t* a;
        const wchar_t* b;
        int sign;
    };
    // Ids compare as numbers: 2 comes before 10, though as text "10" would come first. Within one
    // server the root entry leads and paths compare without regard to case, so B sorts after a.
    // Zero isn't a valid id, so the last pair falls back to comparing text.
    const std::vector<SCase> cases = {
        {L"2:\\Shows", L"10:\\Archive", -1},
        {L"10: -> Root of Demo@HOST", L"2:\\Shows", 1},
        {L"1: -> Root of Demo@HOST", L"1:\\Archive", -1},
        {L"1:\\archive", L"1:\\Shows", -1},
        {L"1:\\Shows", L"1:\\shows", 0},
        {L"1:\\B", L"1:\\a", 1},
        // Without two ids the whole texts compare.
        {L"abc", L"1:\\a", 1},
        {L"0:\\b", L"0:\\a", 1},
    };
    for (const SCase& c : cases) {
        const int result = combo.Compare(c.a, c.b);
        // Reduces the result to -1, 0 or 1, since only its sign matters.
        EXPECT_EQ((result > 0) - (result < 0), c.sign) << Narrow(c.a) << " / " << Narrow(c.b);
    }
}

TEST(RecentFoldersTest, ServerKeysKeepNamesApartAndInTheirKey)
{
    struct SCase
    {
        const wchar_t* name;
        const wchar_t* host;
        const wchar_t* key;
    };
    // The digits after '_' stand for the characters of the unescaped name, 0 for a lower-case
    // letter and 1 otherwise in these cases. Registry key names ignore case, so without them
    // KezDbServer and kezdbserver would share a key. '%' is escaped as well, so a name containing
    // "%5C" can't collide with one containing a backslash. An empty name or host gives an empty
    // key.
    const std::vector<SCase> cases = {
        {L"KezDbServer", L"LOCALHOST", L"KezDbServer_10010100000@LOCALHOST"},
        {L"kezdbserver", L"LOCALHOST", L"kezdbserver_00000000000@LOCALHOST"},
        {L"Demo1", L"host.example.com", L"Demo1_10001@host.example.com"},
        {L"a\\b", L"HOST", L"a%5Cb_010@HOST"},
        {L"a", L"..\\..\\other", L"a_0@%2E%2E%5C%2E%2E%5Cother"},
        {L"a%5C", L"x/y", L"a%255C_0111@x%2Fy"},
        {L"a", L"", L""},
        {L"", L"HOST", L""},
    };
    for (const SCase& c : cases) {
        const std::wstring key = RecentFolders::ServerKey(c.name, c.host);
        EXPECT_EQ(key, c.key) << Narrow(c.name) << "@" << Narrow(c.host);
        // A backslash in the key would open a subkey and let a name or host reach outside its own
        // place.
        EXPECT_EQ(key.find(L'\\'), std::wstring::npos);
        EXPECT_EQ(key.find(L".."), std::wstring::npos);
    }
    std::wstring name;
    std::wstring host;
    // The first '@' separates, so a further one stays in the host. Both parts must be non-empty.
    EXPECT_TRUE(RecentFolders::SplitServerName(L"Demo@host@x", name, host));
    EXPECT_EQ(name, L"Demo");
    EXPECT_EQ(host, L"host@x");
    EXPECT_FALSE(RecentFolders::SplitServerName(L"Demo@", name, host));
    EXPECT_FALSE(RecentFolders::SplitServerName(L"@host", name, host));
    EXPECT_FALSE(RecentFolders::SplitServerName(L"Demo", name, host));
}

class RecentFoldersStoreTest : public ::testing::Test
{
protected:
    // Deleting beforehand too removes what an interrupted run may have left.
    void SetUp() override { Registry().DeleteSubKey(false, false); }
    void TearDown() override { Registry().DeleteSubKey(false, false); }

    static CRegistryUtilityCU Registry() { return CRegistryUtilityCU(RecentFolders::KeyPath(kKey)); }
    static void Write(const std::wstring& name, const std::wstring& value)
    {
        // A failed ASSERT leaves only this helper; the calling test is marked as failed but goes
        // on.
        ASSERT_TRUE(CRegistryUtilityCU(RecentFolders::KeyPath(kKey)).WriteString(name, value, false, false));
    }
    static std::wstring Text(const CUUID& uuid)
    {
        const std::string text = uuid.ToString();
        // Widening char by char is enough, as the text of an identifier is plain ASCII.
        return std::wstring(text.begin(), text.end());
    }

    static constexpr const wchar_t* kKey = L"Demo_1000@LOCALHOST";
};

TEST_F(RecentFoldersStoreTest, WritesTheFirstTenAndReadsThemBackInOrder)
{
    std::deque<CUUID> folders;
    for (int i = 1; i <= 14; ++i)
        folders.push_back(Id(i));
    // Values from an earlier, longer list are gone after the write.
    Write(L"12", Text(Id(99)));
    // Save replaces the whole list: ten of the fourteen are written as values, and the old value
    // 12 is gone, so the count is exactly 10.
    ASSERT_TRUE(RecentFolders::Save(kKey, folders));
    CRegistryUtilityCU key = Registry();
    EXPECT_EQ(key.NoOfValues(false, false), 10u);
    const std::vector<CUUID> loaded = RecentFolders::Load(kKey);
    ASSERT_EQ(loaded.size(), 10u);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(loaded[i], Id(i + 1)) << i;

    // Saving an empty list succeeds and clears the stored one. A key that doesn't exist loads as
    // an empty list too, without an error.
    ASSERT_TRUE(RecentFolders::Save(kKey, {}));
    EXPECT_TRUE(RecentFolders::Load(kKey).empty());
    EXPECT_TRUE(RecentFolders::Load(L"Missing_1000000@LOCALHOST").empty());
}

TEST_F(RecentFoldersStoreTest, GapsMissingAndBadValuesLoadSanely)
{
    Write(L"0", Text(Id(1)));
    Write(L"1", Text(Id(2)));
    // No value 2 to 4: the list goes on after the gap.
    Write(L"5", Text(Id(5)));
    Write(L"7", L"");
    Write(L"8", L"not an identifier");
    Write(L"9", Text(CUUID()));
    // The same identifier as value 0: a duplicate is left out and the earlier position wins.
    Write(L"10", Text(Id(1)));
    Write(L"0011", Text(Id(11)));
    Write(L"name", Text(Id(12)));
    Write(L"-3", Text(Id(13)));
    Write(L"30", L"{" + Text(Id(30)) + L"}");
    const std::vector<CUUID> loaded = RecentFolders::Load(kKey);
    // The names are read as numbers, so "0011" counts as 11, while "name" and "-3" are ignored.
    // The empty text, the malformed one and the default identifier are dropped; the braces around
    // the last one are accepted.
    EXPECT_EQ(loaded, (std::vector<CUUID>{Id(1), Id(2), Id(5), Id(11), Id(30)}));
}

TEST_F(RecentFoldersStoreTest, TenThousandValuesLoadTheFirstHundred)
{
    {
        kez::win::RegistryTransaction transaction(HKEY_CURRENT_USER);
        ASSERT_EQ(transaction.Status(), static_cast<DWORD>(ERROR_SUCCESS));
        // Written from the highest number down, so the order of creation is the reverse of the
        // expected one and Load must order by number itself.
        for (int i = 9999; i >= 0; --i)
            Write(std::to_wstring(i), Text(Id(i + 1)));
        ASSERT_EQ(transaction.Commit(), static_cast<DWORD>(ERROR_SUCCESS));
    }
    const std::vector<CUUID> loaded = RecentFolders::Load(kKey);
    ASSERT_EQ(loaded.size(), RecentFolders::kMaxInMemory);
    EXPECT_EQ(loaded.front(), Id(1));
    // Value i holds Id(i + 1), so the hundred lowest names, 0 to 99, end with Id(100). Ordering
    // the names as text would put "10" before "2" and give another list.
    EXPECT_EQ(loaded.back(), Id(100));
}
