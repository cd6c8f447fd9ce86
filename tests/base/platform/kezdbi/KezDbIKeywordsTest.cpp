/*
 * Checks both overloads of GetKeywords, the one that fills in whole keywords and the one that
 * fills in ids. The order in which SetKeywords was given the ids is the order expected back, and
 * deleting a keyword takes it off the files that carry it. The result is the number of keywords, 0
 * for an object without any and -1 for a failure, and in each case the vector's old content must
 * be gone.
 */
#include "FilePoolFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using kez::test::FilePoolFixture;

namespace {

const CUUID kKezDbIKeywordsMissing("0BADF00D-0000-4000-8000000000000002");

// Plain pairs of id and name can be compared with == in one step and are printed in full when a
// test fails.
std::vector<std::pair<int, std::string>> Pairs(const std::vector<CVKeyword>& keywords)
{
    std::vector<std::pair<int, std::string>> pairs;
    for (const CVKeyword& keyword : keywords)
        pairs.emplace_back(keyword.GetId(), keyword.GetName());
    return pairs;
}

} // namespace

// The fixture's image carries "Wood"; the scene is given "Stone", "Wood" and "Äsche" in an order
// that is neither by id nor by name.
class KezDbIKeywordsTest : public FilePoolFixture
{
protected:
    void SetUp() override
    {
        FilePoolFixture::SetUp();
        // A fatal failure in the base fixture ends only the base's SetUp, so it has to be asked
        // for here before m_db is used.
        if (HasFatalFailure())
            return;
        std::shared_ptr<kez::engine::IServerEngine> engine;
        kez::engine::SessionId session = 0;
        ASSERT_TRUE(m_db.GetEngineSession(engine, session));
        CVDBConstants::DBERROR error;
        ASSERT_TRUE(engine->AddKeyword(session, "Stone", m_stone, error)) << error.GetText();
        // The name is spelled in UTF-8 bytes. The escape ends by itself before the s, which is no
        // hex digit.
        ASSERT_TRUE(engine->AddKeyword(session, "\xC3\x84sche", m_ash, error)) << error.GetText();
        ASSERT_TRUE(m_db.SetKeywords(m_scene, {m_ash, m_keyword, m_stone})) << Describe(m_db);
    }

    std::int16_t m_stone = 0;
    std::int16_t m_ash = 0;
};

TEST_F(KezDbIKeywordsTest, ReadsTheKeywordsInTheServersOrder)
{
    struct SCase
    {
        const char* what;
        CUUID uuid;
        std::vector<std::pair<int, std::string>> expected;
    };
    const std::vector<SCase> cases = {
        {"file with keywords", m_scene, {{m_ash, "\xC3\x84sche"}, {m_keyword, "Wood"}, {m_stone, "Stone"}}},
        {"file with one keyword", m_image, {{m_keyword, "Wood"}}},
        {"folder", m_assets, {}},
        {"project", m_show, {}},
        {"empty folder", m_empty, {}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Filled beforehand, so a call that appends or leaves the vector untouched is noticed,
        // above all where no keyword is expected.
        std::vector<CVKeyword> keywords{CVKeyword(99, "stale")};
        EXPECT_EQ(m_db.GetKeywords(c.uuid, keywords), static_cast<int>(c.expected.size())) << Describe(m_db);
        EXPECT_EQ(Pairs(keywords), c.expected);

        std::vector<int> ids{99};
        std::vector<int> expectedIds;
        for (const auto& [id, name] : c.expected)
            expectedIds.push_back(id);
        EXPECT_EQ(m_db.GetKeywords(c.uuid, ids), static_cast<int>(expectedIds.size())) << Describe(m_db);
        EXPECT_EQ(ids, expectedIds);
    }
}

TEST_F(KezDbIKeywordsTest, FollowsChangesAndDeletedKeywords)
{
    // The new list replaces the old one as a whole, order included: three keywords become two,
    // with m_stone first.
    ASSERT_TRUE(m_db.SetKeywords(m_scene, {m_stone, m_ash})) << Describe(m_db);
    std::vector<int> ids;
    EXPECT_EQ(m_db.GetKeywords(m_scene, ids), 2);
    EXPECT_EQ(ids, (std::vector<int>{m_stone, m_ash}));

    std::shared_ptr<kez::engine::IServerEngine> engine;
    kez::engine::SessionId session = 0;
    ASSERT_TRUE(m_db.GetEngineSession(engine, session));
    CVDBConstants::DBERROR error;
    // The scene is not written here, yet it loses the deleted keyword, so m_ash alone is left.
    ASSERT_TRUE(engine->DeleteKeyword(session, m_stone, error)) << error.GetText();
    std::vector<CVKeyword> keywords;
    EXPECT_EQ(m_db.GetKeywords(m_scene, keywords), 1);
    EXPECT_EQ(Pairs(keywords), (std::vector<std::pair<int, std::string>>{{m_ash, "\xC3\x84sche"}}));
}

TEST_F(KezDbIKeywordsTest, AnyLoggedInUserReadsThem)
{
    // Reading needs no right on the object beyond a login, as reading its other fields.
    ASSERT_TRUE(m_db.SetAccessRights(m_scene, 0)) << Describe(m_db);
    const auto paul = LoginUser("paul");
    std::vector<int> ids;
    EXPECT_EQ(paul->GetKeywords(m_scene, ids), 3) << Describe(*paul);
    EXPECT_EQ(ids, (std::vector<int>{m_ash, m_keyword, m_stone}));
}

TEST_F(KezDbIKeywordsTest, FailuresAnswerMinusOneWithTheLastError)
{
    CKezDbI closed;
    struct SCase
    {
        const char* what;
        CKezDbI* session;
        CUUID uuid;
    };
    const std::vector<SCase> cases = {
        {"unknown object", &m_db, kKezDbIKeywordsMissing},
        {"top level", &m_db, CUUID()},
        {"closed session", &closed, m_scene},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        c.session->ClearLastError();
        std::vector<CVKeyword> keywords{CVKeyword(99, "stale")};
        // The answer -1 keeps a failure apart from 0 for an object without keywords, and the stale
        // entry has to go in this case as well.
        EXPECT_EQ(c.session->GetKeywords(c.uuid, keywords), -1);
        EXPECT_TRUE(keywords.empty());
        EXPECT_NE(c.session->GetLastError(), 0);
        EXPECT_NE(c.session->GetLastErrorDetail().GetCode(), 0);

        // Cleared again, so the error checked next comes from the second overload and is not left
        // over from the first.
        c.session->ClearLastError();
        std::vector<int> ids{99};
        EXPECT_EQ(c.session->GetKeywords(c.uuid, ids), -1);
        EXPECT_TRUE(ids.empty());
        EXPECT_NE(c.session->GetLastError(), 0);
    }
}
