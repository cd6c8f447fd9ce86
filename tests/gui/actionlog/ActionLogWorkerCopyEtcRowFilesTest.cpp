/*
 * Tests the worker that links, copies, duplicates and moves file rows, mostly without any server
 * behind it. OpenActionLog is expected to fail in each case, to report why through a result code
 * and a message box, and to let its window disappear once the message loop runs. The other tests
 * use bare workers to check cloning, naming and columns, which depend on the pair of source and
 * target server.
 */
#include "gui/actionlog/ActionLogWorkerCopyEtcRowFiles.h"
#include "base/abstractdata/RowFiles.h"
#include "base/utilities/RecordingErrorReportUi.h"
#include "gui/actionlog/DlgActionLog.h"
#include "gui/actionlog/WorkerColumns.h"
#include "gui/controls/TestKezDbManagerApp.h"
#include "support/MessageBoxResponder.h"
#include "support/UiTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <tuple>
#include <vector>

namespace kez::actionlog::test {
namespace {

class ActionLogWorkerCopyEtcRowFilesTest : public kez::test::AppFixture
{
protected:
    // Returns the number of open windows with this worker. The lookup goes by type name, taken
    // here from a temporary worker, and the list it fills is not needed.
    std::size_t OpenWindows()
    {
        std::vector<CDlgActionLog*> windows;
        return CDlgActionLog::FindByWorkerType(CDlgActionLog::GetWorkerTypeName(CActionLogWorkerCopyEtcRowFiles(7, 7)),
                                               windows);
    }

    kez::test::MessageBoxResponder m_boxes;
};

TEST_F(ActionLogWorkerCopyEtcRowFilesTest, OpensNothingWithoutTheServerOrTheAnalysisDialog)
{
    // The rows name server 7, but the test registers no such server.
    CRowFiles row(7, CUUID(42), L"scene.scn", 48, 100, false);
    const CUUID target(43);
    struct Case
    {
        const char* label;
        std::uint16_t targetServer;
        std::uint32_t mode;
        int result;
        std::wstring box;
    };
    // The third case targets another server and still gets the text about the dialog, although
    // server 7 is missing there too. So the need for the analysis is checked before the server is
    // looked up, and only the plain link gets as far as the missing server.
    const Case cases[] = {
        {"link", 7, eCopyEtcLink, 9, L"Sorry,\nthe server with server handle '7' is not available anymore!"},
        // Both analyse their objects first, in a dialog this build lacks.
        {"duplicate with references", 7, eCopyEtcDuplicateAllReferences, 4,
         CActionLogWorkerCopyEtcRowFiles::kNotAvailable},
        {"another server", 8, eCopyEtcDuplicate, 4, CActionLogWorkerCopyEtcRowFiles::kNotAvailable},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Last must return the box of this case and not that of the one before.
        m_boxes.Clear();
        // No case expects -1, so a result that was never written is noticed.
        int result = -1;
        EXPECT_EQ(CActionLogWorkerCopyEtcRowFiles::OpenActionLog(7, {&row}, c.targetServer, target, c.mode, nullptr,
                                                                 true, nullptr, &result),
                  nullptr);
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(m_boxes.Last().text, c.box);
        // A window whose preparation ended goes when the window hears of it.
        EXPECT_TRUE(kez::ui::test::RunLoopUntil([&] { return OpenWindows() == 0u; }));
    }
}

TEST_F(ActionLogWorkerCopyEtcRowFilesTest, ClonesKeepModeAndTarget)
{
    CActionLogWorkerCopyEtcRowFiles worker(7, 7);
    // A new worker holds a marker value until a target folder is set.
    EXPECT_EQ(worker.GetTargetFolder(), CActionLogWorkerCopyEtcRowFiles::kNoTargetFolder);
    // The name follows from the two servers: 7 and 7 give the copy name, while 7 and 8 below give
    // the deploy name.
    EXPECT_EQ(worker.GetWorkerName(), L"CopyEtcOfFiles");
    EXPECT_TRUE(worker.NeedsWorkerSession());
    worker.SetMode(eCopyEtcMove);
    worker.SetTargetFolder(CUUID(43));
    std::unique_ptr<CActionLogWorkerBase> clone(worker.Clone());
    // Clone returns the base type, and the cast proves that the copy is of the full derived type.
    auto* copy = dynamic_cast<CActionLogWorkerCopyEtcRowFiles*>(clone.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetMode(), eCopyEtcMove);
    EXPECT_EQ(copy->GetTargetFolder(), CUUID(43));
    // The clone has the same servers, mode and folder as the worker.
    EXPECT_TRUE(worker.IsSameSource(copy));
    const CActionLogWorkerCopyEtcRowFiles across(7, 8);
    EXPECT_EQ(across.GetWorkerName(), L"DeployDirectCopyOfFiles");
    // Both workers read from server 7, yet they do not count as the same source, because the
    // target server differs.
    EXPECT_FALSE(worker.IsSameSource(&across));
    CVListCtrl::ColumnSet hidden;
    EXPECT_TRUE(worker.GetColumnIds(hidden));
    // These are the three UUID columns: the object itself, the source folder and the target
    // folder.
    EXPECT_EQ(hidden, (CVListCtrl::ColumnSet{1, 25, 4714}));
    // A set handed over filled is a failed check.
    KezDebug::GetRecordingErrorReportUi().Reset();
    // The set still holds the three ids from above. The call goes on and returns true, but it must
    // leave exactly one error report.
    EXPECT_TRUE(worker.GetColumnIds(hidden));
    EXPECT_EQ(KezDebug::GetRecordingErrorReportUi().GetReportCount(), 1u);
}

TEST_F(ActionLogWorkerCopyEtcRowFilesTest, DefinesItsColumnsAfterTheBase)
{
    CActionLogWorkerCopyEtcRowFiles worker(7, 7);
    // The sequence is part of the check: the ids are not ascending, since the file and UUID
    // columns come first and the worker adds its own five behind them.
    const ColumnTable expected = {{2, L"File", 200},
                                  {1, L"UUID", 230},
                                  {4711, L"Action", 70},
                                  {4716, L"From", 130},
                                  {4715, L"To", 130},
                                  {25, L"UUID of source folder", 230},
                                  {4714, L"UUID of target folder", 230}};
    EXPECT_EQ(ColumnsOf(worker), expected);
}

} // namespace
} // namespace kez::actionlog::test
