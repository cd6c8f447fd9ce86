#include "base/abstractdata/SysJournalEntry.h"

#include "base/abstractdata/DBTask.h"
#include "base/platform/kezdbi/VDBField.h"
#include "base/platform/kezdbi/VDBResult.h"
#include "base/utilities/TextConversion.h"

#include "UserTableTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class SysJournalEntryTest : public kez::test::UserTableServerFixture
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(UserTableServerFixture::SetUp());
        // The server journals the fixture's own login; the cases see their entries alone.
        ASSERT_NE(Run("DELETE FROM [sys_Journal]"), -1) << m_admin.GetLastErrorStr();
    }

    CVDBResult Entries()
    {
        CVDBResult rows;
        EXPECT_NE(Run("SELECT [Date],[ApplicationID],[AlertLevel],[SystemID],[Data] FROM [sys_Journal]", &rows), -1)
            << m_admin.GetLastErrorStr();
        return rows;
    }
};

TEST_F(SysJournalEntryTest, EntriesReachTheJournalUnchanged)
{
    const struct
    {
        CUUID systemId;
        std::wstring data;
    } cases[] = {
        {CUUID("A88B81C4-F368-49F8-8237C576EF79629D"), L"<NKEZXML><KEZApplication func='x'/></NKEZXML>"},
        {CUUID(), L"it's \"quoted\"; DROP TABLE [sys_Journal] -- \u00e4\u20ac"},
    };
    for (const auto& entry : cases) {
        SSysJournalEntry written;
        written.date = 1'767'225'600;
        written.applicationId = CDBTask::DeployTaskApplicationID();
        written.alertLevel = SSysJournalEntry::kAlertLevelFailure;
        written.systemId = entry.systemId;
        written.data = entry.data;
        CVDBConstants::DBERROR error;
        ASSERT_TRUE(WriteSysJournalEntry(&m_admin, written, error)) << error.GetText();
    }
    const CVDBResult rows = Entries();
    ASSERT_EQ(rows.size(), std::size(cases));
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(i);
        ASSERT_EQ(rows[i].size(), 5u);
        EXPECT_EQ(rows[i][0].GetTime(), 1'767'225'600);
        EXPECT_EQ(CUUID(rows[i][1].GetUUID()), CDBTask::DeployTaskApplicationID());
        EXPECT_EQ(rows[i][2].GetShort(), SSysJournalEntry::kAlertLevelFailure);
        EXPECT_EQ(rows[i][3].IsNull(), cases[i].systemId.IsNull());
        if (!cases[i].systemId.IsNull()) {
            EXPECT_EQ(CUUID(rows[i][3].GetUUID()), cases[i].systemId);
        }
        EXPECT_EQ(kez::utils::FromUtf8(rows[i][4].GetString()), cases[i].data);
    }
}

TEST_F(SysJournalEntryTest, NoSessionWritesNothing)
{
    SSysJournalEntry entry;
    entry.data = L"x";
    CVDBConstants::DBERROR error;
    EXPECT_FALSE(WriteSysJournalEntry(nullptr, entry, error));
    EXPECT_TRUE(Entries().empty());
}

} // namespace
