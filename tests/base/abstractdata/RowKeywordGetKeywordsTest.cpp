#include "base/abstractdata/RowKeyword.h"
#include "base/platform/engine/core/ServerConnector.h"
#include "base/platform/kezdbi/KezDbI.h"
#include "base/platform/kezdbi/VDBKeywordTable.h"
#include "support/TestServerRoot.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <deque>
#include <memory>
#include <set>
#include <string>
#include <vector>

using namespace std::chrono_literals;
using kez::engine::EngineSettings;
using kez::engine::ServerConnector;

namespace {

using kez::test::kAdminPassword;
using kez::test::kPort;

class RowKeywordGetKeywordsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CVDBConstants::DBERROR error;
        ASSERT_TRUE(ServerConnector::CreateServer({"LOCALHOST", "Studio", kPort, kAdminPassword}, error));
        m_db = std::make_unique<CKezDbI>();
        ASSERT_TRUE(m_db->OpenServerAny("Studio", "LOCALHOST", kPort));
        ASSERT_TRUE(m_db->Login("Administrator", kAdminPassword));
        CVDBKeywordTable keywords(m_db.get());
        for (const char* name : {"Alpha", "beta", "Gamma", "Grün"})
            m_ids.push_back(static_cast<unsigned short>(keywords.Add(name)));
        ASSERT_NE(m_ids.back(), 0);
    }
    void TearDown() override
    {
        for (CRowKeyword* row : m_rows)
            delete row;
        m_db.reset();
    }

    std::vector<std::wstring> Texts() const
    {
        std::vector<std::wstring> texts;
        for (const CRowKeyword* row : m_rows)
            texts.push_back(row->GetKeyword());
        return texts;
    }

    std::unique_ptr<CKezDbI> m_db;
    std::vector<unsigned short> m_ids;
    std::deque<CRowKeyword*> m_rows;
    kez::test::TestServerRoot m_root;
};

TEST_F(RowKeywordGetKeywordsTest, FiltersAndRecordsEveryEnumeratedId)
{
    struct SCase
    {
        const char* name;
        std::wstring filter;
        bool onlyAssigned;
        std::set<std::wstring> excludedNames;
        std::set<unsigned short> excludedIds; // indexes into m_ids
        std::vector<std::wstring> expected;
        std::size_t seen;
    };
    const std::vector<SCase> cases = {
        {"all", L"*", false, {}, {}, {L"Alpha", L"beta", L"Gamma", L"Grün"}, 4},
        {"pattern", L"G*", false, {}, {}, {L"Gamma", L"Grün"}, 2},
        // No object carries a keyword yet: all are left out, but their ids are seen.
        {"only assigned", L"*", true, {}, {}, {}, 4},
        {"excluded name (exact)", L"*", false, {L"Alpha", L"gamma"}, {}, {L"beta", L"Gamma", L"Grün"}, 4},
        {"excluded id", L"*", false, {}, {3}, {L"Alpha", L"beta", L"Gamma"}, 4},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        for (CRowKeyword* row : m_rows)
            delete row;
        m_rows.clear();
        std::set<unsigned short> excludedIds;
        for (const unsigned short index : c.excludedIds)
            excludedIds.insert(m_ids[index]);
        std::set<unsigned short> seen = {999};
        CRowKeyword::SGetKeywordsParams params;
        params.db = m_db.get();
        params.filter = c.filter;
        params.rows = &m_rows;
        params.onlyAssigned = c.onlyAssigned;
        params.excludedNames = &c.excludedNames;
        params.excludedIds = &excludedIds;
        params.expectEmpty = true;
        params.seenIds = &seen;
        CRowKeyword::GetKeywords(params);
        EXPECT_EQ(Texts(), c.expected);
        EXPECT_EQ(seen.size(), c.seen);
        EXPECT_EQ(seen.count(999), 0u);
    }
    // The rows carry id, text and object count.
    ASSERT_FALSE(m_rows.empty());
    EXPECT_EQ(m_rows[1]->GetKeywordID(), m_ids[1]);
    EXPECT_EQ(m_rows[0]->GetColumn<unsigned long>(CRowKeyword::eColObjectCount), 0ul);
}

TEST_F(RowKeywordGetKeywordsTest, WithoutASessionNothingChanges)
{
    const std::set<std::wstring> noNames;
    const std::set<unsigned short> noIds;
    std::set<unsigned short> seen = {7};
    CRowKeyword::SGetKeywordsParams params;
    params.rows = &m_rows;
    params.excludedNames = &noNames;
    params.excludedIds = &noIds;
    params.seenIds = &seen;
    CRowKeyword::GetKeywords(params);
    EXPECT_TRUE(m_rows.empty());
    EXPECT_EQ(seen, (std::set<unsigned short>{7}));

    // A failing server keeps what was appended before: an unopened session appends nothing.
    CKezDbI unopened;
    params.db = &unopened;
    CRowKeyword::GetKeywords(params);
    EXPECT_TRUE(m_rows.empty());
    EXPECT_TRUE(seen.empty());
}

} // namespace
