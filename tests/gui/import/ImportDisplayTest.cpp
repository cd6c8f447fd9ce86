/*
 * Drives the display handlers of the import dialog directly on the test thread, with no engine
 * running, and checks what they leave in the lists, counters, labels and log files. A test opens a
 * run with StartRun, fills a job with the result an engine would report, and passes it through
 * Analyse or Import. Both hang the job on m_thread, whose address is the WPARAM by which the
 * handlers find it. The counter arrays share one layout: 0 to 4 are images, materials, fonts,
 * geometries and scenes, and 6 is the total; the analysis arrays also use 5 for unknown kinds.
 */
#include "ImportLogsFixture.h"

#include "base/import2x/ImportRows.h"
#include "base/import2x/ImportTexts.h"
#include "base/servers/KezDbServer.h"
#include "base/utilities/FormatUtilities.h"
#include "gui/controls/KezDbManagerApp.h"

#include <QTest>

#include <mutex>

namespace kez::import::test {
namespace {

namespace fs = std::filesystem;
namespace ids = kez::import::ids;

// Stands for the load balancer's thread: keeps the thread messages it receives.
class CAnswerRecorder : public CWinThread
{
public:
    // TRUE lets the thread go on to its message loop; with FALSE it would end at once and receive
    // nothing.
    BOOL InitInstance() override { return TRUE; }
    // Runs on the recorder's own thread. Returning TRUE marks the message as handled, so it is not
    // dispatched further. WM_QUIT ends the loop before it gets here and is therefore not recorded.
    BOOL PreTranslateMessage(MSG* pMsg) override
    {
        std::lock_guard lock(m_lock);
        m_answers.emplace_back(pMsg->message, pMsg->wParam);
        return TRUE;
    }
    // Returns a copy taken under the lock, so the test thread can poll while messages are still
    // arriving.
    std::vector<std::pair<UINT, WPARAM>> Answers()
    {
        std::lock_guard lock(m_lock);
        return m_answers;
    }

private:
    // Guards m_answers, which the recorder's thread appends to and the test thread reads.
    std::mutex m_lock;
    std::vector<std::pair<UINT, WPARAM>> m_answers;
};

// A run in its analysis phase over an idle balancer, with the files to analyse listed in
// the backup.
class ImportDisplay : public ImportLogsFixture
{
protected:
    // The jobs are locals of the test body and are gone by now. Clearing the pointers first keeps
    // the base teardown and the destructor of m_thread from meeting dangling ones, also after a
    // test that sets them without Analyse or Import.
    void TearDown() override
    {
        m_thread.m_pFileToAnalyze = nullptr;
        m_thread.m_pFileToImport = nullptr;
        ImportLogsFixture::TearDown();
    }

    // Returns a dialog ready to take display messages. The files have to be added before the list
    // is written, because writing it gives each listed file the entry in m_mapMarkOffsets by which
    // its analysis is later marked as done.
    CDlgImport& StartRun(const std::vector<std::pair<EImportFileType, std::wstring>>& files, bool logProblemsOnly)
    {
        CDlgImport& dialog = OpenRun(eImportSourceDataFolder, L"/d");
        for (const auto& [type, path] : files)
            dialog.AddFileToAnalyze(type, FileInfo{path, 10});
        EXPECT_TRUE(dialog.WriteAllToFilesToAnalyze());
        // Without a balancer the handlers drop their messages, as
        // MessagesOfAStoppingBalancerChangeNothing checks.
        dialog.m_pLoadBalancer = &m_balancer;
        dialog.m_bLogProblemsOnly = logProblemsOnly;
        dialog.m_bAnalyzing = true;
        // The running time and the time left are worked out from this start, so it must not lie in
        // the future.
        dialog.m_tStartTime = CTimeVQZA::Now().GetTime();
        return dialog;
    }

    // One analysis from its start to its end.
    void Analyse(CDlgImport& dialog, SFileToAnalyze& job, const std::wstring& path)
    {
        // The analysis job has no path of its own here; it refers to the entry that the balancer's
        // file manager holds for it. An import job carries its path in strFile instead.
        job.pFile = m_balancer.m_FileManagerOfFilesToAnalyze.AddFile(path).first;
        m_thread.m_pFileToAnalyze = &job;
        // The handlers are called and not posted, so their effects are complete when Analyse
        // returns.
        dialog.OnDisplayStartOfAnalyzeOfOneFile(reinterpret_cast<WPARAM>(&m_thread), 0);
        dialog.OnDisplayEndOfAnalyzeOfOneFile(reinterpret_cast<WPARAM>(&m_thread), 0);
        m_thread.m_pFileToAnalyze = nullptr;
    }
    // Counterpart of Analyse for the import phase. The caller sets strFile, eType and iResult
    // beforehand; the same job may be passed again.
    void Import(CDlgImport& dialog, SFileToImport& job)
    {
        m_thread.m_pFileToImport = &job;
        dialog.OnDisplayStartOfImportOfOneFile(reinterpret_cast<WPARAM>(&m_thread), 0);
        dialog.OnDisplayEndOfImportOfOneFile(reinterpret_cast<WPARAM>(&m_thread), 0);
        m_thread.m_pFileToImport = nullptr;
    }

    // Gives an empty text when the control does not exist, so a wrong id shows up as a failed
    // comparison and not as a crash.
    static std::wstring Label(CDlgImport& dialog, int id)
    {
        std::wstring text;
        if (CWnd* label = dialog.GetDlgItem(id))
            label->GetWindowText(text);
        return text;
    }
    // Expected numbers go through a formatter instead of being written out, so the tests do not
    // depend on how digits are grouped.
    static std::wstring Number(std::uint64_t value) { return KezUtilities::FormatNumber(value); }

    // Used as a plain object whose flags, file manager and thread id the tests set; its thread is
    // not started.
    CLoadBalanceImportThread m_balancer;
    CIdleImportThread m_thread;
};

TEST_F(ImportDisplay, AnalysisResultsGiveTheirRowsCountsAndMarks)
{
    // The row counts are what one case adds, not what the list holds afterwards. corruptColors has
    // one text colour per expected row: first the analysed file, then one for each missing
    // reference.
    struct Case
    {
        const char* name;
        std::int32_t result;
        std::list<std::wstring> missing;
        std::size_t processedRows;
        std::vector<unsigned long> corruptColors;
        bool failed;
    };
    // The run lists problems only, so a good result adds no row. Missing references are a problem
    // but not a failure: one row for the file and two for its references, with the file still
    // counted as done. Result 98 adds a corrupt row but none to the processed list.
    const std::vector<Case> cases = {
        {"ok", 0, {}, 0, {}, false},
        {"references missing",
         1,
         {L"/d/image/m1.vorn", L"/d/image/m2.vorn"},
         1,
         {g_ulImportColorBlue, g_ulImportColorBlue, g_ulImportColorBlue},
         false},
        {"not analysed", 2, {}, 1, {g_ulImportColorMagenta}, true},
        {"invalid name", -12, {}, 1, {g_ulImportColorMagenta}, true},
        {"engine gone", 98, {}, 0, {g_ulImportColorMagenta}, true},
    };
    std::vector<std::pair<EImportFileType, std::wstring>> files;
    // The index goes into the path, so files[i] belongs to cases[i] and each case has its own
    // mark.
    for (std::size_t i = 0; i < cases.size(); ++i)
        files.emplace_back(eImportFileTypeScene, L"/d/scene/" + std::to_wstring(i) + L".vorn");
    CDlgImport& dialog = StartRun(files, true);

    std::uint32_t failed = 0;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        // The cases share one dialog and its lists keep growing, so each case is measured from the
        // counts before it.
        const std::size_t processedBefore = dialog.GetLcProcessed().GetRowCount();
        const std::size_t corruptBefore = dialog.GetLcCorrupt().GetRowCount();
        SFileToAnalyze job;
        job.iResult = c.result;
        job.lstMissing = c.missing;
        job.uiSize = 10;
        job.eType = eImportFileTypeScene;
        Analyse(dialog, job, files[i].second);

        EXPECT_EQ(c.processedRows, dialog.GetLcProcessed().GetRowCount() - processedBefore);
        // Has to be an assertion that ends the test, because the loop below fetches rows by this
        // count.
        ASSERT_EQ(c.corruptColors.size(), dialog.GetLcCorrupt().GetRowCount() - corruptBefore);
        for (std::size_t r = 0; r < c.corruptColors.size(); ++r) {
            const CRowForVListCtrl* row = dialog.GetLcCorrupt().GetRowAt(corruptBefore + r);
            EXPECT_TRUE(row->HasColor(0, CVListCtrlColorInfo::kTextColor, &c.corruptColors[r])) << r;
            EXPECT_EQ(eImportFileTypeScene, row->GetColumn<unsigned char>(CRowImportLog::eColType));
            // Just the first row, that of the analysed file, has a size; the rows of the missing
            // references leave it null.
            EXPECT_EQ(r > 0, row->GetColumnHolder<unsigned long>(CRowImportLog::eColSize)->IsNull()) << r;
        }
        // Offset 2 is the second missing reference, after the file itself and m1, so the order of
        // the list is kept. The handler also empties the job's list while it makes the rows.
        if (!c.missing.empty()) {
            EXPECT_EQ(
                L"/d/image/m2.vorn",
                dialog.GetLcCorrupt().GetRowAt(corruptBefore + 2)->GetColumn<std::wstring>(CRowImportLog::eColFile));
            EXPECT_TRUE(job.lstMissing.empty());
        }
        failed += c.failed ? 1 : 0;
        // Failures count in the total and in the scene row alike, and they accumulate over the
        // cases: 0, 0, 1, 2, 3.
        EXPECT_EQ(failed, dialog.m_auiAnalyzeFailed[6]);
        EXPECT_EQ(failed, dialog.m_auiAnalyzeFailed[4]);
        // A failed analysis counts as analysed as well, so this rises by one for each case
        // whatever its result.
        EXPECT_EQ(i + 1, dialog.m_auiAnalyzed[4]);
        // A successful analysis removes the file's mark offset and a failed one keeps it.
        EXPECT_EQ(c.failed, dialog.m_mapMarkOffsets.count(files[i].second) == 1) << "still to analyse on resume";
    }
    // All five files were handled, three of them with a failure, and the percentage is still 5 of
    // 5.
    const auto& total = ids::kAnalyzeRows[ids::kAnalyzeTotalRow];
    EXPECT_EQ(Number(5), Label(dialog, total.actual));
    EXPECT_EQ(KezUtilities::FormatNumber(100.0, 2) + L"%", Label(dialog, total.percent));
    // Every start and every end but the one of the engine that went is in the log.
    EXPECT_EQ(1u + 5 + 4, Lines(RunFile("Processed.log")).size());
}

TEST_F(ImportDisplay, ImportResultsGiveTheirRowsAndCounts)
{
    // An empty corruptText means that no corrupt row is expected. importedRows is 1 for a success
    // and 0 for a failure.
    struct Case
    {
        const char* name;
        bool logProblemsOnly;
        std::int32_t result;
        std::size_t processedRows;
        std::wstring corruptText;
        std::size_t importedRows;
    };
    // With everything listed a success gives two processed rows, one for the start and one for the
    // end. With problems only it gives none, and a failure gives just its end row.
    const std::vector<Case> cases = {
        {"success, problems only", true, 0, 0, L"", 1},
        {"success, everything listed", false, 0, 2, L"", 1},
        {"unknown engine code", true, 97, 1, L"Import: Unknown error! (received ErrorCode = -18!)", 0},
        {"missing reference", true, -26, 1, L"Import: A referenced file is missing! - Error = x.vorn", 0},
    };
    CDlgImport& dialog = StartRun({{eImportFileTypeImage, L"/d/image/a.vorn"}}, true);
    SFileToAnalyze analysis;
    // The four references found here become the import total, so the four cases below end at
    // exactly 100 percent.
    analysis.uiImages = 4;
    analysis.uiAll = 4;
    analysis.eType = eImportFileTypeImage;
    Analyse(dialog, analysis, L"/d/image/a.vorn");
    // Ends the analysis phase before the first import is shown.
    dialog.OnAnalyzeDone(0, 0);

    std::uint32_t failed = 0;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        // The option is switched on the running dialog, so it must be read for each message and
        // not once at the start.
        dialog.m_bLogProblemsOnly = c.logProblemsOnly;
        const std::size_t processedBefore = dialog.GetLcProcessed().GetRowCount();
        const std::size_t corruptBefore = dialog.GetLcCorrupt().GetRowCount();
        const std::size_t importedBefore = dialog.GetLcImported().GetRowCount();
        SFileToImport job;
        job.strFile = L"/d/image/" + std::to_wstring(i) + L".vorn";
        // The name and the received code are the same in every job, but each shows up in one text
        // only: x.vorn with result -26, and -18 with the unknown code 97.
        job.strUUID = L"x.vorn";
        job.iResult = c.result;
        job.iReceivedErrorCode = -18;
        job.uiSize = 100;
        job.eType = eImportFileTypeImage;
        job.ucLevel = 1;
        Import(dialog, job);

        EXPECT_EQ(c.processedRows, dialog.GetLcProcessed().GetRowCount() - processedBefore);
        EXPECT_EQ(c.importedRows, dialog.GetLcImported().GetRowCount() - importedBefore);
        ASSERT_EQ(c.corruptText.empty() ? 0u : 1u, dialog.GetLcCorrupt().GetRowCount() - corruptBefore);
        // The processed list gets a general text and the corrupt list the actual reason.
        if (!c.corruptText.empty()) {
            EXPECT_EQ(c.corruptText,
                      dialog.GetLcCorrupt().GetRowAt(corruptBefore)->GetColumn<std::wstring>(CRowImportLog::eColInfo));
            EXPECT_EQ(
                g_szImportFinishedWithError,
                dialog.GetLcProcessed().GetRowAt(processedBefore)->GetColumn<std::wstring>(CRowImportLog::eColInfo));
        }
        failed += c.result != 0 ? 1 : 0;
        EXPECT_EQ(failed, dialog.m_auiImportFailed[6]);
        EXPECT_EQ(failed, dialog.m_auiImportFailed[0]);
        // Failed imports count as imported too, although they add no row to the imported list.
        EXPECT_EQ(i + 1, dialog.m_auiImported[0]);
    }
    const auto& images = ids::kImportRows[0];
    EXPECT_EQ(Number(4), Label(dialog, images.actual));
    EXPECT_EQ(KezUtilities::FormatNumber(100.0, 2) + L"%", Label(dialog, images.percent));
    // Header, then start and end of every import.
    EXPECT_EQ(1u + 2 + 2 * cases.size(), Lines(RunFile("Processed.log")).size());
}

TEST_F(ImportDisplay, EveryShownStepIsAnsweredWithItsDoneMessage)
{
    CAnswerRecorder recorder;
    // The recorder lives on the stack, so the thread must not delete its object when it ends. This
    // also keeps m_hThread open for the wait below.
    recorder.m_bAutoDelete = FALSE;
    ASSERT_TRUE(recorder.CreateThread());
    // Answers meant for the balancer go to this thread id and so reach the recorder.
    m_balancer.m_nThreadID = recorder.m_nThreadID;
    CDlgImport& dialog = StartRun({{eImportFileTypeImage, L"/d/image/a.vorn"}}, true);
    SFileToAnalyze analysis;
    analysis.eType = eImportFileTypeImage;
    analysis.uiImages = 1;
    analysis.uiAll = 1;
    Analyse(dialog, analysis, L"/d/image/a.vorn");
    SFileToImport job;
    job.strFile = L"/d/image/a.vorn";
    job.eType = eImportFileTypeImage;
    Import(dialog, job);

    const SLoadBalancerMessages& messages = GetLoadBalancerMessages();
    const auto thread = reinterpret_cast<WPARAM>(&m_thread);
    const std::vector<std::pair<UINT, WPARAM>> expected = {
        {messages.uiDisplayStartOfAnalyzeOfOneFileDone, thread},
        {messages.uiDisplayEndOfAnalyzeOfOneFileDone, thread},
        {messages.uiDisplayStartOfImportOfOneFileDone, thread},
        {messages.uiDisplayEndOfImportOfOneFileDone, thread},
    };
    // The answers are posted and arrive on another thread, so the test has to wait for them. The
    // comparison after it covers order and number, and an extra answer recorded by then fails it.
    EXPECT_TRUE(QTest::qWaitFor([&] { return recorder.Answers().size() >= expected.size(); }, 10000));
    EXPECT_EQ(expected, recorder.Answers());
    // The thread has to be over before recorder leaves its scope, since it works on the members of
    // that object.
    recorder.PostThreadMessage(WM_QUIT, 0, 0);
    EXPECT_EQ(::WaitForSingleObject(recorder.m_hThread, 10000), WAIT_OBJECT_0);
    // Keeps anything sent during teardown from going to the id of a thread that has ended.
    m_balancer.m_nThreadID = 0;
}

TEST_F(ImportDisplay, ReferencesRaiseTheImportTotals)
{
    CDlgImport& dialog = StartRun({{eImportFileTypeScene, L"/d/scene/s.vorn"}}, true);
    SFileToAnalyze job;
    // 3 images and 1 unknown make the 4 of uiAll. The unknown one has no import row of its own, so
    // it shows in the total alone.
    job.uiImages = 3;
    job.uiUnknowns = 1;
    job.uiAll = 4;
    job.eType = eImportFileTypeScene;
    Analyse(dialog, job, L"/d/scene/s.vorn");
    EXPECT_EQ(3u, dialog.m_auiToImport[0]);
    EXPECT_EQ(4u, dialog.m_auiToImport[6]);
    EXPECT_EQ(Number(3), Label(dialog, ids::kImportRows[0].total));
    // The scene itself counts among the files to analyse, not among the imports; here it brought
    // no scene references.
    EXPECT_EQ(Number(0), Label(dialog, ids::kImportRows[4].total));
    EXPECT_EQ(Number(4), Label(dialog, ids::kImportRows[ids::kImportTotalRow].total));
    EXPECT_EQ(Number(1), Label(dialog, ids::kAnalyzeRows[4].total));
    // Only the beginnings are compared, because the rest depends on the clock.
    EXPECT_TRUE(Label(dialog, ids::IDC_ST_RUNNING_SINCE).starts_with(L"Running since: "));
    EXPECT_TRUE(Label(dialog, ids::IDC_ST_TIME_LEFT).starts_with(L"Time left: ~ "));
    EXPECT_TRUE(Label(dialog, ids::IDC_ST_FINISHED).starts_with(L"Finished: ~ "));

    // A clock set back before the start.
    dialog.AddFileToAnalyze(eImportFileTypeScene, FileInfo{L"/d/scene/t.vorn", 10});
    // This file was added after the list had been written, so the test supplies its mark offset
    // itself.
    dialog.m_mapMarkOffsets[L"/d/scene/t.vorn"] = 0;
    // A start one hour ahead makes the elapsed time negative, and the label then shows a fixed
    // text instead of a duration.
    dialog.m_tStartTime = CTimeVQZA::Now().GetTime() + 3600;
    SFileToAnalyze next;
    next.eType = eImportFileTypeScene;
    Analyse(dialog, next, L"/d/scene/t.vorn");
    EXPECT_EQ(L"Running since: N/A (System time dated back!)", Label(dialog, ids::IDC_ST_RUNNING_SINCE));
}

// A file chosen where no folder tells its type is analysed by the engine, which names the
// file's own kind: the analysis counts it in that kind's row.
TEST_F(ImportDisplay, AnalysisCountsAFileOfNoTypeFolderByTheKindTheEngineFound)
{
    // row is where the file must be counted in the end. The type given by the folder wins: the
    // last case stays with the scenes although the engine found an image.
    const struct
    {
        const char* name;
        EImportFileType listed;
        EImportFileType found;
        int row;
    } cases[] = {
        {"image", eImportFileTypeUnknown, eImportFileTypeImage, 0},
        {"material", eImportFileTypeUnknown, eImportFileTypeMaterial, 1},
        {"font", eImportFileTypeUnknown, eImportFileTypeFont, 2},
        {"geometry", eImportFileTypeUnknown, eImportFileTypeGeometry, 3},
        {"scene", eImportFileTypeUnknown, eImportFileTypeScene, 4},
        {"no kind named", eImportFileTypeUnknown, eImportFileTypeNone, 5},
        {"a kind of no row", eImportFileTypeUnknown, eImportFileTypeUnknown, 5},
        {"typed by its folder", eImportFileTypeScene, eImportFileTypeImage, 4},
    };
    std::vector<std::pair<EImportFileType, std::wstring>> files;
    for (const auto& c : cases)
        files.emplace_back(c.listed, L"/d/files/" + kez::utils::FromUtf8(c.name) + L".vorn");
    CDlgImport& dialog = StartRun(files, true);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        SCOPED_TRACE(c.name);
        // State of the six kind rows before the case; the total at index 6 is checked separately.
        std::uint32_t analysed[6];
        std::int64_t toAnalyse[6];
        for (int row = 0; row < 6; ++row) {
            analysed[row] = dialog.m_auiAnalyzed[row];
            toAnalyse[row] = dialog.m_auiToAnalyze[row];
        }
        SFileToAnalyze job;
        job.eType = c.listed;
        job.eFoundType = c.found;
        Analyse(dialog, job, files[i].second);
        // A file changes its row only if it was listed as unknown and the engine named a kind that
        // has a row.
        const bool moved = c.listed == eImportFileTypeUnknown && c.row != 5;
        for (int row = 0; row < 6; ++row) {
            EXPECT_EQ(analysed[row] + (row == c.row ? 1u : 0u), dialog.m_auiAnalyzed[row]) << row;
            // For the font, row 2 gains one and row 5 loses one. Over all cases row 5 falls from 7
            // to 2, the two files that stay unknown.
            const std::int64_t shift = !moved ? 0 : row == c.row ? 1 : row == 5 ? -1 : 0;
            EXPECT_EQ(toAnalyse[row] + shift, dialog.m_auiToAnalyze[row]) << row;
            EXPECT_EQ(Number(dialog.m_auiToAnalyze[row]), Label(dialog, ids::kAnalyzeRows[row].total)) << row;
        }
        EXPECT_EQ(Number(dialog.m_auiAnalyzed[c.row]), Label(dialog, ids::kAnalyzeRows[c.row].actual));
        EXPECT_EQ(i + 1, dialog.m_auiAnalyzed[6]);
        // Moving a file between rows must leave the total at 8.
        EXPECT_EQ(std::size(cases), dialog.m_auiToAnalyze[6]);
    }
}

// A reference of a kind without a row of its own is imported too: it counts in the total
// only, and neither reports nor ends the console.
TEST_F(ImportDisplay, AnImportOfAFileOfNoKnownTypeCountsInTheTotalOnly)
{
    CDlgImport& dialog = StartRun({{eImportFileTypeScene, L"/d/scene/s.vorn"}}, true);
    SFileToAnalyze analysis;
    analysis.eType = eImportFileTypeScene;
    // Raises the import total by the one reference that is imported below.
    analysis.uiUnknowns = 1;
    analysis.uiAll = 1;
    Analyse(dialog, analysis, L"/d/scene/s.vorn");
    SFileToImport job;
    job.strFile = L"/d/basefont/b.vorn";
    job.eType = eImportFileTypeUnknown;
    job.iResult = -17;
    Import(dialog, job);

    // An unknown type must not be treated as a program error: no report is made and the main
    // window is not asked to close.
    EXPECT_EQ(0u, KezDebug::GetRecordingErrorReportUi().GetReportCount());
    EXPECT_EQ(0, KezDebug::GetRecordingErrorReportUi().GetCloseMainWindowCalls());
    EXPECT_EQ(1u, dialog.m_auiImported[6]);
    EXPECT_EQ(1u, dialog.m_auiImportFailed[6]);
    for (int row = 0; row < 5; ++row)
        EXPECT_EQ(0u, dialog.m_auiImported[row]) << row;
    EXPECT_EQ(Number(1), Label(dialog, ids::kImportRows[ids::kImportTotalRow].actual));
    // The failure is still listed, even though no kind row counts it.
    EXPECT_EQ(1u, dialog.GetLcCorrupt().GetRowCount());
}

TEST_F(ImportDisplay, LogsAreFlushedEveryHundredImports)
{
    CDlgImport& dialog = StartRun({{eImportFileTypeImage, L"/d/image/a.vorn"}}, true);
    SFileToAnalyze analysis;
    analysis.eType = eImportFileTypeImage;
    analysis.uiImages = 200;
    analysis.uiAll = 200;
    Analyse(dialog, analysis, L"/d/image/a.vorn");
    SFileToImport job;
    job.strFile = L"/d/image/b.vorn";
    job.eType = eImportFileTypeImage;
    // imports is the running total, not the number per step. The second step therefore makes one
    // import, the hundredth, and the counter falls from 99 to 0.
    const struct
    {
        std::uint32_t imports;
        std::uint32_t sinceFlush;
    } steps[] = {{99, 99}, {100, 0}, {199, 99}, {200, 0}};
    std::uint32_t done = 0;
    for (const auto& step : steps) {
        for (; done < step.imports; ++done)
            Import(dialog, job);
        EXPECT_EQ(step.sinceFlush, dialog.m_uiImportsSinceFlush) << step.imports;
    }
    // One header line and 200 imports, read right after the flush at 200. The same path comes each
    // time and still gets a line of its own.
    EXPECT_EQ(201u, Lines(RunFile("Imported.log")).size());
}

TEST_F(ImportDisplay, MessagesOfAStoppingBalancerChangeNothing)
{
    // Everything is listed in this run, so a message that was handled by mistake would add a row.
    CDlgImport& dialog = StartRun({{eImportFileTypeImage, L"/d/image/a.vorn"}}, false);
    const std::string before = ReadBytes(RunFile("Processed.log"));
    SFileToAnalyze analysis;
    analysis.eType = eImportFileTypeImage;
    SFileToImport job;
    job.strFile = L"/d/image/a.vorn";
    job.eType = eImportFileTypeImage;

    // Three states in which messages are dropped: the dialog has no balancer, the balancer stops
    // without waiting for its engines, or the dialog has posted a stop and waits for a balancer
    // whose thread is not running.
    const struct
    {
        const char* name;
        bool balancer;
        bool posted;
        bool stop;
        bool wait;
    } cases[] = {
        {"no balancer", false, false, false, false},
        {"stopping without waiting", true, false, true, false},
        {"stop posted, waiting for an ended balancer", true, true, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        dialog.m_pLoadBalancer = c.balancer ? &m_balancer : nullptr;
        dialog.m_bStopRequestPosted = c.posted;
        m_balancer.m_bStopRequested = c.stop;
        m_balancer.m_bWaitForEnginesOnStop = c.wait;
        // Both jobs are complete and attached, so it is the state of the run that makes the
        // handlers return and not a lack of data.
        analysis.pFile = m_balancer.m_FileManagerOfFilesToAnalyze.AddFile(L"/d/image/a.vorn").first;
        m_thread.m_pFileToAnalyze = &analysis;
        m_thread.m_pFileToImport = &job;
        const WPARAM thread = reinterpret_cast<WPARAM>(&m_thread);
        dialog.OnDisplayStartOfAnalyzeOfOneFile(thread, 0);
        dialog.OnDisplayEndOfAnalyzeOfOneFile(thread, 0);
        dialog.OnDisplayStartOfImportOfOneFile(thread, 0);
        dialog.OnDisplayEndOfImportOfOneFile(thread, 0);
        EXPECT_EQ(0u, dialog.GetLcProcessed().GetRowCount());
        EXPECT_EQ(0u, dialog.m_auiAnalyzed[6]);
        EXPECT_EQ(0u, dialog.m_auiImported[6]);
        // The file keeps its mark offset and so remains to be analysed.
        EXPECT_EQ(1u, dialog.m_mapMarkOffsets.size());
        EXPECT_EQ(before, ReadBytes(RunFile("Processed.log")));
    }
    dialog.m_bStopRequestPosted = false;
}

TEST_F(ImportDisplay, EndOfTheAnalysisStoresWhatIsLeftToAnalyse)
{
    CDlgImport& dialog = StartRun({{eImportFileTypeImage, L"/d/image/a.vorn"},
                                   {eImportFileTypeImage, L"/d/image/b.vorn"},
                                   {eImportFileTypeFont, L"/d/font/f.vorn"}},
                                  true);
    const fs::path backup = RunFile("Backup") / "Backup.bak";
    const CKezDbServer* server = dialog.GetTargetServer();
    // Makes this run's backup the last one known for the server before the analysis ends; the
    // counts are read back from the same file below.
    GetKezDbManagerApp()->SetLastImportBackupFile(server->GetHost(), server->GetServerName(), backup.wstring());
    SFileToAnalyze ok;
    ok.eType = eImportFileTypeImage;
    // Two referenced fonts, which give the import total checked at the end. They do not change the
    // number of fonts to analyse.
    ok.uiFonts = 2;
    ok.uiAll = 2;
    Analyse(dialog, ok, L"/d/image/a.vorn");
    SFileToAnalyze bad;
    bad.eType = eImportFileTypeImage;
    bad.iResult = 2;
    Analyse(dialog, bad, L"/d/image/b.vorn");

    // Left over are b.vorn, whose analysis failed, and f.vorn, which was never analysed: one image
    // and one font, two in all. a.vorn is done and drops out.
    dialog.OnAnalyzeDone(0, 0);
    EXPECT_FALSE(dialog.m_bAnalyzing);
    const struct
    {
        const wchar_t* key;
        const wchar_t* value;
    } keys[] = {{L"ToAnalyzeImages", L"1"},     {L"ToAnalyzeMaterials", L"0"}, {L"ToAnalyzeFonts", L"1"},
                {L"ToAnalyzeGeometries", L"0"}, {L"ToAnalyzeScenes", L"0"},    {L"ToAnalyzeUnknowns", L"0"},
                {L"ToAnalyzeAll", L"2"}};
    for (const auto& k : keys) {
        std::wstring value;
        GetKezDbManagerApp()->GetStringFromIniFile(value, backup.wstring(), L"BackupInfos", k.key, L"<none>",
                                                   std::wstring());
        EXPECT_EQ(k.value, value) << kez::utils::ToUtf8(k.key);
    }
    EXPECT_EQ(Number(2), Label(dialog, ids::kImportRows[2].total));
    // Nothing has been imported yet, and the row shows 0 percent of 2 instead of staying empty.
    EXPECT_EQ(KezUtilities::FormatNumber(0.0, 2) + L"%", Label(dialog, ids::kImportRows[2].percent));
}

TEST_F(ImportDisplay, ListsShowTheirColumnsWithoutSortingUntilAsked)
{
    CDlgImport& dialog = Open();
    m_pDialog = &dialog;
    // The numbers are column ids, not positions. A hidden column exists in the list but is not
    // displayed, which differs from an id the list does not have at all.
    const struct
    {
        CVListCtrl* list;
        std::vector<std::int32_t> shown;
        std::vector<std::int32_t> hidden;
    } lists[] = {
        {&dialog.GetLcCorrupt(), {1, 2, 3, 4, 5, 6, 7}, {8, 9, 10, 11}},
        {&dialog.GetLcProcessed(), {1, 2, 3, 4, 5, 6, 7}, {8, 9, 10, 11}},
        {&dialog.GetLcImported(), {1, 2, 3, 4, 5, 6, 8, 9, 10, 11, 12}, {}},
    };
    for (const auto& l : lists) {
        for (const std::int32_t id : l.shown)
            EXPECT_TRUE(l.list->IsColumnDisplayed(id)) << id;
        for (const std::int32_t id : l.hidden) {
            EXPECT_NE(nullptr, l.list->GetColumn(id)) << id;
            EXPECT_FALSE(l.list->IsColumnDisplayed(id)) << id;
        }
        // Columns 1 and 2 count as displayed but are closed to width zero.
        EXPECT_EQ(0, l.list->GetColumnWidthById(1));
        EXPECT_EQ(0, l.list->GetColumnWidthById(2));
        EXPECT_FALSE(l.list->GetSortOnHeaderClick());
        EXPECT_FALSE(l.list->IsSelectionEnabled());
        EXPECT_FALSE(l.list->GetShadeAlternateRows());
    }
    // The imported list has no column 7, and the corrupt list ends before 12.
    EXPECT_EQ(nullptr, dialog.GetLcImported().GetColumn(7));
    EXPECT_EQ(nullptr, dialog.GetLcCorrupt().GetColumn(12));
    // One call switches sorting and selection on in all three lists.
    dialog.EnableListSorting(true);
    for (const auto& l : lists) {
        EXPECT_TRUE(l.list->GetSortOnHeaderClick());
        EXPECT_TRUE(l.list->IsSelectionEnabled());
    }
}

// Every shown column is at least as wide as its heading, so no heading is cut when the window
// opens; Index and Date stay closed.
TEST_F(ImportDisplay, ListsShowTheirHeadingsWhole)
{
    CDlgImport& dialog = Open();
    m_pDialog = &dialog;
    for (CVListCtrl* list : {&dialog.GetLcCorrupt(), &dialog.GetLcProcessed(), &dialog.GetLcImported()}) {
        // Runs over positions; the id is looked up because the two closed columns are known by id.
        for (int index = 0; index < list->GetColumnCount(); ++index) {
            const int width = list->GetColumnWidth(index);
            const std::int32_t id = list->GetColumnIdAt(index);
            if (id == 1 || id == 2) {
                EXPECT_EQ(0, width) << id;
                continue;
            }
            // Lets the control size the column to its heading and then compares that with the
            // width it had on opening. The lists are empty, so no cell text widens the result.
            list->SetColumnWidth(index, LVSCW_AUTOSIZE_USEHEADER);
            EXPECT_GE(width, list->GetColumnWidth(index)) << id;
            // Puts the opening width back, so measuring one column does not alter the list for the
            // next.
            list->SetColumnWidth(index, width);
        }
    }
}

} // namespace
} // namespace kez::import::test
