// The users, keywords and types caches of open archives (handles from 257), the placeholders
// of caches without a source, and the failed-load rule.

#include "ServerDataTestSupport.h"

#include "base/serverdata/VQZServerDataGroups.h"
#include "base/serverdata/VQZServerDataKeywords.h"
#include "base/serverdata/VQZServerDataTypes.h"
#include "base/serverdata/VQZServerDataUsers.h"
#include "support/FakeClock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <string>

namespace {

using namespace std::chrono_literals;
using kez::test::serverdata::FakeOpenArchives;
using NameMap = std::map<unsigned short, std::wstring>;

// The tests derive further handles from this one; a handle that has not been opened makes a load
// fail.
constexpr std::uint16_t kArchive = 257;

SOpenArchiveTables MakeTables()
{
    SOpenArchiveTables tables;
    // Names are stored as UTF-8 and served as wide strings. The row with id 0 is there to be left
    // out: neither the name list nor FindUser may return it.
    tables.m_mapUsers = {{1, "Administrator"}, {5, "J\xC3\xBCrgen"}, {0, "nobody"}};
    tables.m_mapKeywords = {{3, "Sky"}, {4, "Sea"}};
    tables.m_mapTypes = {{1, "Folder"}, {20, "JPEG image"}};
    return tables;
}

// Opens one archive with known tables before each test and sets the retry delays, which are shared
// by the cache classes, to the same values.
class ArchiveCachesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_archives.Open(kArchive, MakeTables());
        CVQZServerDataBase::SetLoadRetryDelays(2s, 60s);
    }
    // The delays are static, so values set by one test would otherwise carry over into later ones.
    void TearDown() override { CVQZServerDataBase::SetLoadRetryDelays(2s, 60s); }

    FakeOpenArchives m_archives;
};

TEST_F(ArchiveCachesTest, UsersKeywordsAndTypesAreServedByIdAndByName)
{
    CVQZServerDataUsers users(kArchive);
    CVQZServerDataKeywords keywords(kArchive);
    CVQZServerDataTypes types(kArchive);

    NameMap names;
    users.GetUserNames(&names);
    EXPECT_EQ(names, (NameMap{{1, L"Administrator"}, {5, L"J\u00FCrgen"}}));
    // The same map is passed again: each call replaces its contents rather than adding to them.
    keywords.GetKeywordNames(&names);
    EXPECT_EQ(names, (NameMap{{3, L"Sky"}, {4, L"Sea"}}));
    types.GetTypeNames(&names);
    EXPECT_EQ(names, (NameMap{{1, L"Folder"}, {20, L"JPEG image"}}));

    EXPECT_EQ(users.GetUserIdByName(L"J\u00FCrgen"), 5);
    // Names are compared with regard to case. An unknown name gives 0, which cannot be mistaken
    // for a row because id 0 is not served.
    EXPECT_EQ(users.GetUserIdByName(L"j\u00FCrgen"), 0);
    EXPECT_EQ(keywords.GetKeywordIdByName(L"Sea"), 4);
    EXPECT_EQ(types.GetTypeIdByName(L"Folder"), 1);
    EXPECT_EQ(types.GetTypeIdByName(L"PNG image"), 0);

    ASSERT_NE(types.FindType(20), nullptr);
    EXPECT_EQ(types.FindType(20)->GetName(), L"JPEG image");
    EXPECT_EQ(users.FindUser(0), nullptr);
    EXPECT_EQ(users.FindUser(9), nullptr);
    EXPECT_TRUE(users.IsLoaded());
}

TEST_F(ArchiveCachesTest, UsersReadAllAtOnceAreActiveAndSinglyReadOnesAreNot)
{
    CVQZServerDataUsers all(kArchive);
    CVQZServerDataUsers::UserMap users;
    all.GetAllUsers(users);
    ASSERT_EQ(users.size(), 2u);
    EXPECT_TRUE(users.begin()->second.IsActive());
    // The archive tables hold names only, so the cache itself supplies the rights, here 65535 with
    // all 16 bits set, and an empty full name.
    EXPECT_EQ(users.begin()->second.GetRights(), 65535);
    EXPECT_EQ(users.begin()->second.GetFullName(), L"");

    CVQZServerDataUsers single(kArchive);
    // A look-up in a fresh cache fetches this one row and does not load the table, so the cache
    // still counts as not loaded.
    const CVRowDbUserData* user = single.FindUser(5);
    ASSERT_NE(user, nullptr);
    EXPECT_EQ(user->GetName(), L"J\u00FCrgen");
    EXPECT_FALSE(user->IsActive());
    EXPECT_EQ(user->GetRights(), 0);
    EXPECT_FALSE(single.IsLoaded());
    EXPECT_EQ(single.FindUser(5), user) << "the second look-up answers from memory";
}

TEST_F(ArchiveCachesTest, ClearingReadsTheArchiveTablesAgain)
{
    CVQZServerDataKeywords keywords(kArchive);
    NameMap names;
    keywords.GetKeywordNames(&names);
    SOpenArchiveTables changed = MakeTables();
    changed.m_mapKeywords = {{3, "Sky"}, {7, "Forest"}};
    // Opening the same handle again replaces its tables: id 4 goes and id 7 comes.
    m_archives.Open(kArchive, changed);

    keywords.GetKeywordNames(&names);
    EXPECT_EQ(names.count(7), 0u) << "a loaded cache keeps what it read";
    // Clearing is what makes the next call read from the archive again.
    keywords.Clear();
    keywords.GetKeywordNames(&names);
    EXPECT_EQ(names, (NameMap{{3, L"Sky"}, {7, L"Forest"}}));
}

TEST_F(ArchiveCachesTest, CachesWithoutSourceServePlaceholders)
{
    // The groups cache of an archive gets index 0: it never loads.
    CVQZServerDataGroups groups(0);
    // Without a source the cache makes up a row whose name is its id as text, inactive and without
    // rights.
    const CVRowDbGroupData* group = groups.FindGroup(12);
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->GetName(), L"12");
    EXPECT_FALSE(group->IsActive());
    EXPECT_EQ(group->GetRights(), 0);
    // The placeholder is kept: a second look-up returns the same object.
    EXPECT_EQ(groups.FindGroup(12), group);
    // Filled beforehand to show that the call empties the map.
    NameMap names{{1, L"kept"}};
    groups.GetGroupNames(&names);
    EXPECT_TRUE(names.empty()) << "the name operations of a cache without source give nothing";

    CVQZServerDataUsers users(0);
    const CVRowDbUserData* user = users.FindUser(40000);
    ASSERT_NE(user, nullptr);
    // 40000 does not fit a signed 16-bit number and becomes 40000 - 65536 = -25536, which is the
    // name expected here.
    const AD<short> asShort(static_cast<short>(-25536));
    std::wstring expected;
    EXPECT_EQ(user->GetName(), KezAD::GetText(&asShort, expected)) << "the id as a signed 16-bit number";
    EXPECT_EQ(user->GetFullName(), user->GetName());
}

TEST_F(ArchiveCachesTest, NamesAreSharedAcrossCachesThroughThePool)
{
    // A second archive with equal tables, so that both caches hold the same text for id 3.
    m_archives.Open(kArchive + 1, MakeTables());
    CVQZServerDataKeywords first(kArchive);
    CVQZServerDataKeywords second(kArchive + 1);
    ASSERT_NE(first.FindKeyword(3), nullptr);
    ASSERT_NE(second.FindKeyword(3), nullptr);
    EXPECT_EQ(first.FindKeyword(3)->GetpName()->Get(), second.FindKeyword(3)->GetpName()->Get());
}

TEST_F(ArchiveCachesTest, FailedLoadIsNotLoadedEmptyAndIsRetriedAfterItsDelay)
{
    // The fake clock lets the test pass the retry delay without sleeping.
    kez::test::FakeClock clock;
    kez::test::serverdata::RecordingServerDataLog log;
    // Handle 257 + 5 = 262 has not been opened, so the first load fails.
    CVQZServerDataTypes types(kArchive + 5);
    NameMap names;
    types.GetTypeNames(&names);
    EXPECT_TRUE(names.empty());
    EXPECT_EQ(types.GetLoadState(), CVQZServerDataBase::eLoadFailed);
    EXPECT_EQ(types.GetFailedLoads(), 1u);
    ASSERT_EQ(log.Rows().size(), 1u);
    EXPECT_EQ(log.Rows()[0].first, IServerDataLog::kWarning);
    // rfind with position 0 tests only whether the text starts this way; what follows is left
    // open.
    EXPECT_EQ(log.Rows()[0].second.rfind(L"Archive 262: Get all types from Db failed", 0), 0u) << log.Rows()[0].second;

    // The archive can be read from now on, so the empty answers below come from the delay alone.
    m_archives.Open(kArchive + 5, MakeTables());
    types.GetTypeNames(&names);
    EXPECT_TRUE(names.empty()) << "no new try before the delay";
    EXPECT_EQ(types.FindType(1), nullptr) << "nor a single-row fetch";
    EXPECT_EQ(types.GetFailedLoads(), 1u);

    // Exactly the first delay set in SetUp: a try is allowed as soon as it has passed. Success
    // also resets the count of failures.
    clock.Advance(2s);
    types.GetTypeNames(&names);
    EXPECT_EQ(names.size(), 2u);
    EXPECT_EQ(types.GetLoadState(), CVQZServerDataBase::eLoaded);
    EXPECT_EQ(types.GetFailedLoads(), 0u);
    EXPECT_EQ(log.Rows().size(), 1u) << "a warning per failed try only";
}

TEST_F(ArchiveCachesTest, RetryDelaysGrowWithEachFailureUpToTheLongest)
{
    kez::test::FakeClock clock;
    // A short longest delay lets the limit be reached after a few failures.
    CVQZServerDataBase::SetLoadRetryDelays(1s, 3s);
    CVQZServerDataKeywords keywords(kArchive + 6);
    // The wait starts at 1 s and doubles up to 3 s. The first failure allows a new try after 1 s,
    // the second after 2 s, so one step of 1 s changes nothing and the next one gives failure 3.
    // Doubling again would give 4 s, but the limit makes it 3 s from then on.
    const struct
    {
        std::chrono::seconds wait;
        std::uint32_t failures;
    } steps[] = {{0s, 1}, {1s, 2}, {1s, 2}, {1s, 3}, {3s, 4}, {3s, 5}};
    for (const auto& step : steps) {
        clock.Advance(step.wait);
        // No map is needed to start a load, so null is passed.
        keywords.GetKeywordNames(nullptr);
        EXPECT_EQ(keywords.GetFailedLoads(), step.failures) << "after " << step.wait.count() << " s more";
    }
}

} // namespace
