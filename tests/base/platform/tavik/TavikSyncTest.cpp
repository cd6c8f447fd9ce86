/*
 * Fills one server through an import, syncs it into a second server that already holds differing
 * rows, and checks the counts in the result. A repeated sync must write nothing, and a target that
 * holds an import state row must be refused with an error text.
 */
#include "TavikImporterFixture.h"

#include "base/platform/tavik/TavikSync.h"

namespace kez::tavik::test {
namespace {

using TavikSync = TavikImporterFixture;

TEST_F(TavikSync, CopiesChangesAndDeletesExtraRows)
{
    SRecorder recorder;
    ASSERT_GE(RunImport(Settings(), recorder), 0);
    CKezDbI second;
    ASSERT_NO_FATAL_FAILURE(OpenServer("TavikB", second));
    CServerTables target(second);
    ASSERT_TRUE(target.Write(SElementKind{9, "Only here", std::nullopt}));
    // One of these two rows counts as deleted below. The other is replaced, so it is among the 3 +
    // 12 + 11 + 2 = 28 written rows.
    ASSERT_TRUE(target.Write(SDataElement{3, 1, "Old 3", false, 5, 5, "x"}));

    SSyncResult result;
    std::wstring error;
    ASSERT_TRUE(SyncTavikData(m_session, second, result, error)) << kez::win::WideToUtf8(error);
    EXPECT_EQ(ReadRows(second), ReadRows(m_session));
    EXPECT_EQ(result.written, 3 + 12 + 11 + 2);
    EXPECT_EQ(result.deleted, 1);

    ASSERT_TRUE(SyncTavikData(m_session, second, result, error));
    EXPECT_EQ(result.written, 0);
    EXPECT_EQ(result.deleted, 0);
    EXPECT_EQ(result.unchanged, 3 + 12 + 11 + 2);

    // A running import on the target makes it busy.
    CKezDbI other;
    ASSERT_TRUE(other.openServer(&second));
    ASSERT_TRUE(other.Login("Administrator", kez::test::kAdminPassword));
    SImportStateRow state;
    state.sessionId = other.GetSessionID();
    CUUID row;
    ASSERT_TRUE(target.InsertImportState(state, row));
    EXPECT_FALSE(SyncTavikData(m_session, second, result, error));
    EXPECT_FALSE(error.empty());
}

} // namespace
} // namespace kez::tavik::test
