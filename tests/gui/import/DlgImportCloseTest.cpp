/*
 * Checks how the import dialog ends, either by the load balancer's exit message, which the tests
 * send themselves, or by a request to close. The run is faked: OpenAfterRun opens a real dialog,
 * fills its counters and flags by hand and stores "Crashed" as the result. A test then sends a
 * message or answers the abort question, and compares the stored result, the counts in the backup
 * file, the message boxes and the dialog's state. Host, server and backup path are shared through
 * the test class, so they must be set before a stored result is read.
 */
#include "DlgImportFixture.h"

#include "gui/controls/KezDbManagerApp.h"
#include "gui/import/LoadBalanceImportThread.h"
#include "support/TestEnvironment.h"

#include <QTest>

#include <filesystem>
#include <optional>

namespace kez::import::test {
namespace {

namespace ids = kez::import::ids;

// Adds to the dialog fixture a backup file and the keys under which the application stores a run's
// result. The application object is only borrowed. host and server stay empty until OpenAfterRun
// or the test itself fills them.
class DlgImportCloseTest : public DlgImportTest
{
protected:
    void SetUp() override
    {
        // A fatal failure in the base SetUp only returns from that function; the macro makes this
        // one stop too, instead of going on with a half-built fixture.
        ASSERT_NO_FATAL_FAILURE(DlgImportTest::SetUp());
        app = GetKezDbManagerApp();
        folder = kez::test::TestEnvironment::MakeTempDir("import-close");
        backup = (folder / "Backup.bak").wstring();
    }

    // The dialog at the end of a run into the console's server: the run's counts, the
    // backup file the application recorded for it, and "Crashed" stored as the start does.
    CDlgImport& OpenAfterRun(bool errors, bool analyzeCountsKnown)
    {
        // The host and server names are read back from the dialog after InitializeAll, so that the
        // results stored below and those read later use the same key as the dialog.
        CDlgImport& dialog = Open();
        dialog.InitializeAll(true, false);
        host = dialog.m_strServerHost;
        server = dialog.m_strServerName;
        app->SetLastImportBackupFile(host, server, backup);
        // This entry decides whether the end of the run writes the analysis counts: the "not
        // known" number lets them be replaced, while a real count such as 12 is kept.
        app->WriteStringToIniFile(backup, L"BackupInfos", L"ToAnalyzeAll",
                                  analyzeCountsKnown ? L"12" : std::to_wstring(g_uiImportCountNotKnown), L"");
        // The result is kept in two places, once for the server and once in the backup file, and
        // both start as "Crashed". A test can thus tell a result that was stored from one that was
        // left alone.
        app->SetLastImportResult(host, server, eImportResultCrashed);
        app->SetLastImportResult(host, server, eImportResultCrashed, &backup);
        dialog.m_bAnalyzing = true;
        dialog.m_bImporting = true;
        dialog.m_tStartTime = 1000;
        // Images: 3 to analyse, 2 ended, 1 of them failed; 5 to import, 4 ended, 1 failed.
        dialog.m_auiToAnalyze[0] = 3;
        // Failed files count as still to do, so what is left is 3 - 2 + 1 = 2. Index 6 holds the
        // totals over the file types and gets the same numbers here.
        dialog.m_auiAnalyzed[0] = 2;
        dialog.m_auiAnalyzeFailed[0] = 1;
        dialog.m_auiToAnalyze[6] = 3;
        dialog.m_auiAnalyzed[6] = 2;
        dialog.m_auiAnalyzeFailed[6] = 1;
        dialog.m_auiToImport[0] = 5;
        dialog.m_auiImported[0] = 4;
        dialog.m_auiImportFailed[0] = 1;
        // The Imported list stays empty: an ended import without its row is an error.
        dialog.m_auiToImport[6] = 5;
        // Ended and failed rise together, so the total left to import is 5 with errors (5 - 1 + 1)
        // and without (5 - 0 + 0). The cases can therefore share one expected value.
        dialog.m_auiImported[6] = errors ? 1 : 0;
        dialog.m_auiImportFailed[6] = errors ? 1 : 0;
        return dialog;
    }

    std::wstring Backup(const wchar_t* key)
    {
        std::wstring value;
        // The default "missing" tells a key that was never written from one written as "0".
        app->GetStringFromIniFile(value, backup, L"BackupInfos", key, L"missing", L"");
        return value;
    }
    unsigned StoredResult() { return app->GetLastImportResult(host, server); }
    unsigned StoredResultInBackup() { return app->GetLastImportResult(host, server, &backup); }

    static void SendExitDone(CDlgImport& dialog, std::uint32_t reason)
    {
        // SendMessage returns only after the dialog has handled the message, so the effects can be
        // checked at once. The reason travels as the WPARAM.
        dialog.SendMessage(GetLoadBalancerMessages().uiExitDone, reason, 0);
    }

    CKezDbManagerApp* app = nullptr;
    std::filesystem::path folder;
    std::wstring backup;
    std::wstring host;
    std::wstring server;
};

TEST_F(DlgImportCloseTest, ExitDoneEndsTheRunByItsReason)
{
    struct SCase
    {
        std::uint32_t reason;
        bool errors;
        std::optional<unsigned> result; // none: the "Crashed" of the start stays
        const wchar_t* status;
        const wchar_t* endText;
        const wchar_t* box;
        bool closes;
    };
    // Reasons 10 to 13 reset the dialog but leave the stored result and the texts alone. 15 closes
    // the dialog, 16 is a finished run and the only one with a box, 17 a canceled one. 18 stores
    // "canceled with errors" even though no file failed.
    const SCase cases[] = {
        {10, false, std::nullopt, nullptr, nullptr, nullptr, false},
        {11, true, std::nullopt, nullptr, nullptr, nullptr, false},
        {12, false, std::nullopt, nullptr, nullptr, nullptr, false},
        {13, false, std::nullopt, nullptr, nullptr, nullptr, false},
        {15, false, eImportResultCanceledWithoutErrors, nullptr, nullptr, nullptr, true},
        {15, true, eImportResultCanceledWithErrors, nullptr, nullptr, nullptr, true},
        {16, false, eImportResultFinishedWithoutErrors, L"Import done without errors.", L"Finished: ",
         L"Import finished successfully!", false},
        {16, true, eImportResultFinishedWithErrors, L"Import done with errors.", L"Finished: ",
         L"Import finished!\n\nThere was at least one error.\nPlease check the log-files for details.", false},
        {17, false, eImportResultCanceledWithoutErrors, L"Import canceled. (without errors so far)", L"Canceled: ",
         nullptr, false},
        {17, true, eImportResultCanceledWithErrors, L"Import canceled. (with errors so far)", L"Canceled: ", nullptr,
         false},
        {18, false, eImportResultCanceledWithErrors, L"Import aborted due to error.", L"Aborted: ", nullptr, false},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "reason " << c.reason << (c.errors ? " with errors" : ""));
        CDlgImport& dialog = OpenAfterRun(c.errors, false);
        // Drops whatever opening the dialog may have recorded, so that the counts below belong to
        // the exit message alone.
        boxes.Clear();
        SendExitDone(dialog, c.reason);

        EXPECT_EQ(StoredResult(), c.result.value_or(eImportResultCrashed));
        EXPECT_EQ(StoredResultInBackup(), c.result.value_or(eImportResultCrashed));
        // What is left to do, for every reason.
        EXPECT_EQ(Backup(L"ToAnalyzeImages"), L"2");
        EXPECT_EQ(Backup(L"ToAnalyzeUnknowns"), L"0");
        EXPECT_EQ(Backup(L"ToAnalyzeAll"), L"2");
        // Images: 5 to import, 4 ended, 1 of them failed, which leaves 5 - 4 + 1 = 2.
        EXPECT_EQ(Backup(L"ToImportImages"), L"2");
        EXPECT_EQ(Backup(L"ToImportAll"), L"5");
        EXPECT_EQ(Backup(L"ToImportUnknowns"), L"missing");
        // Once the dialog has closed, the reference must not be used again, so this case leaves
        // the loop body before the checks on the dialog and before FreeDlg.
        if (c.closes) {
            EXPECT_EQ(CDlgImport::GetOpenDialog(), nullptr);
            EXPECT_EQ(boxes.Count(), 0u);
            continue;
        }
        ASSERT_EQ(CDlgImport::GetOpenDialog(), &dialog);
        EXPECT_FALSE(dialog.IsAnalyzing());
        EXPECT_FALSE(dialog.IsImporting());
        // The start time was set to 1000, so 0 proves that the run's data was reset.
        EXPECT_EQ(dialog.m_tStartTime, 0);
        EXPECT_EQ(dialog.m_auiToImport[0], 0u);
        EXPECT_EQ(dialog.GetLoadBalancer(), nullptr);
        EXPECT_FALSE(dialog.HasWaitCursor());
        EXPECT_EQ(dialog.GetDialogMenu()->GetMenuState(0, MF_BYPOSITION) & MF_GRAYED, 0u);
        if (c.status != nullptr) {
            EXPECT_EQ(dialog.GetStatusBar()->GetText(0), c.status);
            // rfind from position 0 is a prefix test. The text after the prefix varies, so the
            // next check only asks that there is some.
            EXPECT_EQ(dialog.GetItemText(ids::IDC_ST_FINISHED).rfind(c.endText, 0), 0u)
                << kez::utils::WideToUtf8(dialog.GetItemText(ids::IDC_ST_FINISHED));
            EXPECT_GT(dialog.GetItemText(ids::IDC_ST_FINISHED).size(), std::wstring(c.endText).size());
            EXPECT_EQ(dialog.GetItemText(ids::IDC_ST_TIME_LEFT).rfind(L"Time left: ", 0), 0u);
            EXPECT_NE(dialog.GetItemText(ids::IDC_ST_TIME_LEFT), L"Time left: N/A");
            EXPECT_TRUE(Enabled(dialog.m_pbImport));
            EXPECT_TRUE(Enabled(dialog.GetTree()));
        } else {
            EXPECT_EQ(dialog.GetItemText(ids::IDC_ST_FINISHED), L"Finished: N/A");
        }
        if (c.box != nullptr) {
            ASSERT_EQ(boxes.Count(), 1u);
            EXPECT_EQ(boxes.Last().text, c.box);
            EXPECT_NE(boxes.Last().type & MB_TOPMOST, 0u);
            EXPECT_EQ((boxes.Last().type & MB_ICONINFORMATION) != 0, !c.errors);
        } else {
            EXPECT_EQ(boxes.Count(), 0u);
        }
        // Frees the dialog so that the next case opens a fresh one with no state left from this
        // run.
        CDlgImport::FreeDlg();
    }
}

// With 12 already recorded, the analysis counts are not touched and no count per type appears,
// while the import counts are still written.
TEST_F(DlgImportCloseTest, KnownAnalyzeCountsStayInTheBackupFile)
{
    CDlgImport& dialog = OpenAfterRun(false, true);
    SendExitDone(dialog, eImportStopCanceled);
    EXPECT_EQ(Backup(L"ToAnalyzeAll"), L"12");
    EXPECT_EQ(Backup(L"ToAnalyzeImages"), L"missing");
    EXPECT_EQ(Backup(L"ToImportImages"), L"2");
    EXPECT_EQ(Backup(L"ToImportAll"), L"5");
}

// 14 is not a reason the dialog knows: it gives one error report, the result stays "Crashed" and
// the dialog stays open. The recorder is reset just before sending, so the count covers this
// message only.
TEST_F(DlgImportCloseTest, AnUnknownReasonChangesNothing)
{
    m_bErrorReportsExpected = true;
    CDlgImport& dialog = OpenAfterRun(false, false);
    KezDebug::GetRecordingErrorReportUi().Reset();
    SendExitDone(dialog, 14);
    EXPECT_EQ(KezDebug::GetRecordingErrorReportUi().GetReportCount(), 1u);
    EXPECT_EQ(StoredResult(), eImportResultCrashed);
    EXPECT_EQ(CDlgImport::GetOpenDialog(), &dialog);
}

TEST_F(DlgImportCloseTest, ClosingWhileIdleAsksNothingAndStoresNothing)
{
    for (const bool byMenu : {false, true}) {
        CDlgImport& dialog = Open();
        // OpenAfterRun is not used here, so the key for the stored result comes from the
        // connection.
        host = connection->GetHost();
        server = connection->GetServerName();
        app->SetLastImportResult(host, server, eImportResultFinishedWithErrors);
        const std::filesystem::path temp = folder / (byMenu ? "kezimport-menu" : "kezimport-close");
        // The subfolder makes the temporary folder non-empty, so closing has to remove a whole
        // tree.
        std::filesystem::create_directories(temp / "scenes");
        dialog.m_strTempFolder = temp.wstring();
        boxes.Clear();
        // The main frame posts WM_CLOSE; File > Exit ends the same way.
        if (byMenu)
            dialog.PostMessage(WM_COMMAND, MAKEWPARAM(ids::ID_FILE_EXIT, 0), 0);
        else
            dialog.PostMessage(WM_CLOSE);
        // Both requests are posted, not sent, so the dialog goes only when the event loop runs;
        // the wait drives it for up to ten seconds.
        EXPECT_TRUE(QTest::qWaitFor([] { return CDlgImport::GetOpenDialog() == nullptr; }, 10000));
        EXPECT_EQ(boxes.Count(), 0u);
        EXPECT_EQ(StoredResult(), eImportResultFinishedWithErrors);
        EXPECT_FALSE(std::filesystem::exists(temp));
    }
}

TEST_F(DlgImportCloseTest, ClosingDuringARunAsksWhetherToAbort)
{
    struct SCase
    {
        int answer;
        bool errors;
        std::optional<unsigned> result;
    };
    const SCase cases[] = {
        {IDNO, false, std::nullopt},
        {IDYES, false, eImportResultCanceledWithoutErrors},
        {IDYES, true, eImportResultCanceledWithErrors},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.answer == IDYES ? "yes" : "no") << (c.errors ? " with errors" : ""));
        CDlgImport& dialog = OpenAfterRun(c.errors, false);
        // OpenAfterRun sets both flags; with only the analysis left, the case shows that this
        // phase alone is enough to bring up the question.
        dialog.m_bImporting = false; // still analysing
        boxes.Clear();
        // The answer has to be queued first, because the box is shown and answered inside the
        // SendMessage call below.
        boxes.QueueAnswer(c.answer);
        dialog.SendMessage(WM_CLOSE);
        ASSERT_EQ(boxes.Count(), 1u);
        EXPECT_EQ(boxes.Last().caption, L"Abort");
        // MB_DEFBUTTON2 makes No the default, so a stray Enter does not abort the run.
        EXPECT_EQ(boxes.Last().type, static_cast<UINT>(MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2 | MB_SYSTEMMODAL));
        EXPECT_EQ(boxes.Last().text.rfind(L"The import is currently running and has not yet finished!", 0), 0u);
        EXPECT_EQ(StoredResult(), c.result.value_or(eImportResultCrashed));
        if (c.answer == IDNO) {
            ASSERT_EQ(CDlgImport::GetOpenDialog(), &dialog);
            EXPECT_TRUE(dialog.IsAnalyzing());
            EXPECT_FALSE(dialog.HasWaitCursor());
            // After No the run still counts as active; the flag is cleared so that the dialog is
            // idle when it is freed.
            dialog.m_bAnalyzing = false;
            CDlgImport::FreeDlg();
        } else {
            // No balancer or long step to wait for: the run ends and the dialog goes at once.
            EXPECT_EQ(CDlgImport::GetOpenDialog(), nullptr);
        }
    }
}

TEST_F(DlgImportCloseTest, AnsweringYesMarksTheAbort)
{
    CDlgImport& dialog = Open();
    // Starts as true so that the checks for false prove IsClosable writes the flag, both without a
    // dialog and with an idle one.
    bool abort = true;
    EXPECT_TRUE(CDlgImport::IsClosable(nullptr, &abort));
    EXPECT_FALSE(abort);
    EXPECT_TRUE(CDlgImport::IsClosable(&dialog, &abort));
    EXPECT_FALSE(abort);
    EXPECT_EQ(boxes.Count(), 0u);

    dialog.m_bImporting = true;
    boxes.QueueAnswer(IDYES);
    // The return value says that closing may go on, the flag that a run has to be aborted for it.
    EXPECT_TRUE(CDlgImport::IsClosable(&dialog, &abort));
    EXPECT_TRUE(abort);
    EXPECT_EQ(dialog.GetStatusBar()->GetText(0), L"Aborting the import...");
    EXPECT_TRUE(dialog.HasWaitCursor());
    // A second Yes keeps the one wait cursor.
    boxes.QueueAnswer(IDYES);
    EXPECT_TRUE(CDlgImport::IsClosable(&dialog, &abort));
    EXPECT_TRUE(dialog.HasWaitCursor());
    // No exit message ends this faked run, so the flag and the wait cursor are put back by hand.
    // One DeleteWaitCursor call is made for the two Yes answers.
    dialog.m_bImporting = false;
    dialog.DeleteWaitCursor();

    // While a fatal error is reported nothing is asked: the work is aborted.
    dialog.m_bImporting = true;
    boxes.Clear();
    KezDebug::GetRecordingErrorReportUi().SetFatalErrorReported(true);
    // Still true from the calls above, so it is cleared to show that this call sets it.
    abort = false;
    EXPECT_TRUE(CDlgImport::IsClosable(&dialog, &abort));
    // The recorder is reached through a global getter, so the state is taken back right after the
    // call, before any check.
    KezDebug::GetRecordingErrorReportUi().SetFatalErrorReported(false);
    EXPECT_TRUE(abort);
    EXPECT_EQ(boxes.Count(), 0u);
    dialog.m_bImporting = false;
}

} // namespace
} // namespace kez::import::test
