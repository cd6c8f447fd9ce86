// The result lists and the progress of a run.

#include "gui/import/DlgImport.h"

#include "base/abstractdata/ADFileManagerFile.h"
#include "base/abstractdata/ADNumbers.h"
#include "base/abstractdata/ADTexterDataAsTimeSpan.h"
#include "base/abstractdata/ADTexterDataFileSizeInKBOrMBFromSizeInBytes.h"
#include "base/abstractdata/ADTimeVQZA.h"
#include "base/abstractdata/ADUShort.h"
#include "base/abstractdata/FileManagerPolicies.h"
#include "base/abstractdata/VListCtrlColumn.h"
#include "base/import2x/ImportTexters.h"
#include "base/import2x/ImportTexts.h"
#include "base/platform/win/Kernel.h"
#include "base/servers/KezDbServer.h"
#include "base/utilities/FormatUtilities.h"
#include "base/utilities/KezDebug.h"
#include "gui/controls/KezDbManagerApp.h"
#include "gui/import/ImportLogLines.h"
#include "gui/import/ImportThread.h"
#include "gui/import/LoadBalanceImportThread.h"
#include "gui/platform/ui/ListViewDefs.h"
#include "gui/platform/ui/ProgressCtrl.h"

namespace ids = kez::import::ids;

// The time of day of a time in the user's pattern with minutes and seconds, "N/A" unset.
struct ADTexterDataImportLocaleTime
{
    std::wstring& GetText(std::wstring& out, const CTimeVQZA& time) const
    {
        return KezUtilities::FormatTime(out, time.GetTime(), nullptr, true, L"N/A", true);
    }
};

namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255);
// Used for the Imported list alone; the other two keep their text colour.
constexpr COLORREF kImportedText = RGB(0, 100, 25);

// Tells PrepareList which list it sets up; the text colour, the kind of the File cells and the set
// of columns depend on it.
enum class EList
{
    Corrupt,
    Processed,
    Imported,
};

// The row of the unknown files, which only the analysis has.
constexpr int kUnknownRow = 5;

// The index of a file code's row (0 to 5), -1 for any other code.
int RowOfType(std::uint8_t type)
{
    // The position in g_aeImportFileCodes is the row, so its order has to match the counter arrays
    // and the control rows: a code found at index 2 counts in row 2.
    for (int i = 0; i < 6; ++i)
        if (g_aeImportFileCodes[i] == type)
            return i;
    return -1;
}

// The values are handed over by position, so their order has to follow the fields of
// SVListCtrlColumn. Missing values show "N/A".
SVListCtrlColumn MakeColumn(std::int32_t id, const wchar_t* header, std::uint32_t width, std::uint32_t alignment,
                            bool removable, const KezAD::ADTexterBase& texter, const KezAD::ADLesserBase& lesser)
{
    // Created just to take over the default text and background colours.
    const SVListCtrlColumn common;
    return {id,
            header,
            width,
            alignment,
            removable,
            SVListCtrlColumnADInfo(texter, KezAD::ADTexterNullGlobalDefault(), L"N/A"),
            SVListCtrlColumnNullInfo(lesser, KezAD::ADLesserNullGlobalDefault()),
            false,
            common.m_uiTextColor,
            false,
            common.m_uiBackgroundColor,
            true,
            true,
            true};
}

// Works with or without a window: the behaviour flags and column definitions are set in both
// cases, styles, colours and widths only when the window exists. The address of the file manager
// goes into the File column of the Imported list, so the manager has to outlive that list's
// columns.
void PrepareList(CVListCtrl& list, EList kind, const CFileManager& imported)
{
    if (list.GetSafeHwnd() != nullptr) {
        list.SetExtendedStyle(list.GetExtendedStyle() | LVS_EX_FULLROWSELECT | LVS_EX_HEADERDRAGDROP);
        list.SetBkColor(kWhite);
        list.SetTextBkColor(kWhite);
        if (kind == EList::Imported)
            list.SetTextColor(kImportedText);
    }
    list.SetShadeAlternateRows(false);
    // Header sorting and selection start switched off; EnableListSorting turns both on or off
    // together later.
    list.SetSortOnHeaderClick(false);
    list.SetSelectionEnabled(false);
    list.SetFitColumnsToFirstRows(false);

    constexpr std::uint32_t left = SVListCtrlColumn::kAlignLeft;
    constexpr std::uint32_t right = SVListCtrlColumn::kAlignRight;
    const KezAD::ADTexterBase& plainText = KezAD::GetPlainTexter();
    const KezAD::ADLesserBase& plainOrder = KezAD::GetPlainLesser();
    const bool isImported = kind == EList::Imported;

    CVListCtrl::ColumnDefinitions columns;
    // The key is taken from the column itself, so the two ids cannot differ. DisplayColumn and
    // GetColumnIndexById look columns up by this id further down.
    const auto add = [&columns](const SVListCtrlColumn& column) { columns.emplace_back(column.m_iId, column); };
    add(MakeColumn(1, L"Index", 0, right, false, plainText, plainOrder));
    add(MakeColumn(2, L"Date", 0, left, false,
                   ADTexter<CTimeVQZA, ADTexterDataLocaleDate>(ADTexterDataLocaleDate(true, L"N/A", true)),
                   plainOrder));
    add(MakeColumn(3, L"Time", 70, left, false, ADTexter<CTimeVQZA, ADTexterDataImportLocaleTime>(), plainOrder));
    add(MakeColumn(4, L"Type", 55, left, false, ADTexterImportFileType(), plainOrder));
    // An Imported row holds a file object instead of text, so both its display and its sort order
    // need the file manager. The other two lists hold the path as plain text.
    if (isImported)
        add(MakeColumn(
            5, L"File", 420, left, false,
            ADTexter<CFileManagerFile, ADTexterDataUsingFileManager>(ADTexterDataUsingFileManager(&imported, false)),
            ADLesser<CFileManagerFile, ADLesserDataUsingFileManager>(ADLesserDataUsingFileManager(&imported, true))));
    else
        add(MakeColumn(5, L"File", 420, left, false, plainText, plainOrder));
    add(MakeColumn(6, L"Size", 70, right, false, ADTexter<unsigned long, ADTexterDataFileSizeInKBOrMBFromSizeInBytes>(),
                   plainOrder));
    // Id 7 exists in the Corrupt and Processed lists and id 12 in the Imported list; the ids
    // between them are defined for all three.
    if (!isImported)
        add(MakeColumn(7, kind == EList::Corrupt ? L"Info" : L"Message", 230, left, false, plainText, plainOrder));
    add(MakeColumn(8, L"Level", 40, right, true, ADTexter<unsigned char, ADTexterDataUnformatted>(), plainOrder));
    add(MakeColumn(9, L"Port", 40, left, true, ADTexter<unsigned short, ADTexterDataUnformatted>(), plainOrder));
    add(MakeColumn(10, L"Special", 70, left, true, ADTexterImportSpecial(), plainOrder));
    add(MakeColumn(11, L"Priority", 80, left, true, ADTexterImportPriority(), plainOrder));
    if (isImported)
        add(MakeColumn(12, L"Duration", 80, right, true, ADTexterImportDuration(), plainOrder));
    list.SetColumns(columns);

    // Level, Port, Special and Priority are defined for the Corrupt and Processed lists but not
    // displayed there at first. The Imported list goes from 6 to 8 because it has no column 7.
    const std::vector<std::int32_t> shown = isImported ? std::vector<std::int32_t>{1, 2, 3, 4, 5, 6, 8, 9, 10, 11, 12}
                                                       : std::vector<std::int32_t>{1, 2, 3, 4, 5, 6, 7};
    for (const std::int32_t id : shown)
        list.DisplayColumn(id, false);
    if (list.GetSafeHwnd() == nullptr)
        return;
    // Index and Date wait at zero width for the user to drag them open.
    for (const std::int32_t id : {1, 2})
        if (const std::uint32_t index = list.GetColumnIndexById(id); index != CVListCtrl::kColumnNotDisplayed)
            list.SetColumnWidth(static_cast<int>(index), 0);
    // A column narrower than its heading is widened to show the heading whole.
    for (int index = 0; index < list.GetColumnCount(); ++index) {
        const int width = list.GetColumnWidth(index);
        // Skipping zero widths keeps Index and Date closed; fitting them to their headings would
        // open them again.
        if (width == 0)
            continue;
        // Fitting to the heading can also shrink a column, so the old width is put back when it
        // was larger. If the heading of a column 40 wide needs 48, it ends at 48; a column 420
        // wide whose heading needs less goes back to 420.
        list.SetColumnWidth(index, LVSCW_AUTOSIZE_USEHEADER);
        if (list.GetColumnWidth(index) < width)
            list.SetColumnWidth(index, width);
    }
}

void SetNumber(CDlgImport& dlg, int id, std::uint32_t value)
{
    KezUtilities::SetWindowTextNumber(static_cast<std::uint64_t>(value), dlg.GetDlgItem(id));
}

// count x 100 in 32-bit arithmetic, divided in floating point; nothing for a total of 0.
void SetPercent(CDlgImport& dlg, int id, std::uint32_t count, std::uint32_t total)
{
    if (total == 0)
        return;
    // For 25 of 200 this is 2500 / 200, shown as 12.50 %. The product fits up to a count of
    // 42,949,672 and wraps above that.
    const double percent = static_cast<double>(count * 100u) / static_cast<double>(total);
    KezUtilities::SetWindowTextNumber(percent, dlg.GetDlgItem(id), L"%", 2);
}

void StepBar(CDlgImport& dlg, int id)
{
    // A missing control or one that is no progress bar gives null from the cast and is passed
    // over. The bar moves by the step last set for it, which SetBar makes 1, so one call stands
    // for one file.
    if (auto* bar = dynamic_cast<CProgressCtrl*>(dlg.GetDlgItem(id)))
        bar->StepIt();
}

void SetBar(CDlgImport& dlg, int id, std::uint32_t total, std::uint32_t position)
{
    if (auto* bar = dynamic_cast<CProgressCtrl*>(dlg.GetDlgItem(id))) {
        // The range comes before the position because a progress control limits the position to
        // its current range.
        bar->SetRange32(0, static_cast<int>(total));
        bar->SetStep(1);
        bar->SetPos(static_cast<int>(position));
    }
}

void SetLabel(CDlgImport& dlg, int id, const std::wstring& text)
{
    if (CWnd* label = dlg.GetDlgItem(id))
        label->SetWindowTextW(text.c_str());
}

std::wstring SpanText(std::int64_t seconds)
{
    std::wstring text;
    return ADTexterDataAsTimeSpan().GetText(text, CTimeVQZA(seconds));
}

// Raises a counter; a wrap to 0 is a failed assertion.
void Raise(std::uint32_t& counter)
{
    // The report does not undo the wrap: the counter stays at 0.
    if (++counter == 0)
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"A progress counter wrapped.", false);
}

// The common entry of the four handlers: the engine thread when the message is to be
// shown, null when it is dropped (no balancer, or the balancer is stopping).
CImportThread* EnterDisplay(CDlgImport& dlg, WPARAM wParam, LPARAM lParam, bool analysis, bool start)
{
    if (lParam != 0)
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"Unexpected parameter of a display message.", false);
    const CLoadBalanceImportThread* balancer = dlg.m_pLoadBalancer;
    if (balancer == nullptr)
        return nullptr;
    // Once stopped, the balancer may end at any moment and free its engine threads with it;
    // it waits only for its busy import engines, whose files are still shown then.
    if (dlg.m_bStopRequestPosted || balancer->m_bStopRequested) {
        // Analysis messages are dropped from here on. Import messages go on only while the
        // balancer still waits for its busy engines.
        if (analysis || !balancer->m_bWaitForEnginesOnStop)
            return nullptr;
        // A wait of zero just asks for the state: WAIT_TIMEOUT means the balancer thread still
        // runs. With any other result its engine threads may already be freed, so the message is
        // dropped.
        if (balancer->m_hThread == nullptr || ::WaitForSingleObject(balancer->m_hThread, 0) != WAIT_TIMEOUT)
            return nullptr;
    }
    // The pointer is used only after the checks above, since a message left in the queue can
    // outlive the engine thread it names.
    auto* thread = reinterpret_cast<CImportThread*>(wParam);
    if (thread == nullptr || (analysis ? thread->m_pFileToAnalyze == nullptr : thread->m_pFileToImport == nullptr)) {
        KEZ_REPORT_ERROR(KezDebug::eFailedPrecondition, L"A display message without its engine thread or job.", false);
        return nullptr;
    }
    // Holds for start messages until the first file has been analyzed or imported; after that the
    // status text is left alone.
    if (start && dlg.m_auiAnalyzed[6] == 0 && dlg.m_auiImported[6] == 0)
        dlg.SetStatusText(0, L"Importing... Please standby.");
    return thread;
}

// Tells the balancer that the message of this engine thread has been handled. The handlers call it
// last, when they need nothing more of the job. A message dropped by EnterDisplay gets no answer.
void Answer(CDlgImport& dlg, UINT message, CImportThread* thread)
{
    if (dlg.m_pLoadBalancer != nullptr)
        dlg.m_pLoadBalancer->PostThreadMessage(message, reinterpret_cast<WPARAM>(thread), 0);
}

// The full path of an analysis job and the path shown for it.
void AnalysisPaths(CDlgImport& dlg, const SFileToAnalyze& job, std::wstring& full, std::wstring& shown)
{
    // Needs the balancer, which EnterDisplay has checked. The full path is kept next to the shown
    // one because MarkAsAnalyzedInFilesToAnalyze is called with it.
    full = dlg.m_pLoadBalancer->m_FileManagerOfFilesToAnalyze.GetFullPath(job.pFile, true);
    dlg.RemoveTempPathPrefix(shown, full, true);
}

// Refreshes the three time labels from one reading of the clock, so that running time, time left
// and finish time agree with each other.
void ShowTimes(CDlgImport& dlg, bool afterAnalysis)
{
    const std::int64_t now = CTimeVQZA::Now().GetTime();
    const std::int64_t elapsed = now - dlg.m_tStartTime;
    // Elapsed time is negative when the system clock was set back behind the start of the run;
    // after an analysis the label says so instead of showing a span.
    if (afterAnalysis && elapsed < 0)
        SetLabel(dlg, ids::IDC_ST_RUNNING_SINCE, L"Running since: N/A (System time dated back!)");
    else
        SetLabel(dlg, ids::IDC_ST_RUNNING_SINCE, L"Running since: " + SpanText(elapsed));
    // Both sides are compared as unsigned, so a negative elapsed time turns into a huge value and
    // does not raise this assertion.
    if (static_cast<std::uint64_t>(elapsed) < static_cast<std::uint64_t>(dlg.m_tPausedSeconds))
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"More time paused than run.", false);
    // Pauses do not count as work, or they would stretch the estimate: 600 seconds since the start
    // with 120 paused leave 480.
    const std::int64_t work = elapsed - dlg.m_tPausedSeconds;
    kez::import::SImportProgress progress;
    // Index 6 holds the totals over all kinds, so the estimate does not depend on the single rows.
    progress.toAnalyze = dlg.m_auiToAnalyze[6];
    progress.analyzed = dlg.m_auiAnalyzed[6];
    progress.toImport = dlg.m_auiToImport[6];
    progress.imported = dlg.m_auiImported[6];
    const std::int64_t left = kez::import::EstimateImportSecondsLeft(progress, work, afterAnalysis);
    SetLabel(dlg, ids::IDC_ST_TIME_LEFT, L"Time left: ~ " + SpanText(left));
    // With 90 seconds left, the finish time shown is 90 seconds after the clock reading above.
    SetLabel(dlg, ids::IDC_ST_FINISHED, L"Finished: ~ " + kez::import::FormatImportLabelDateTime(now + left));
}

} // namespace

// The file manager is passed for the common signature; PrepareList uses it for the Imported kind
// alone.
void CDlgImport::PrepareLcCorrupt()
{
    PrepareList(m_lcCorrupt, EList::Corrupt, m_FileManagerImported);
}

// The File cells of this list get their text and sort order through m_FileManagerImported, so that
// member is needed as long as the columns are in use.
void CDlgImport::PrepareLcImported()
{
    PrepareList(m_lcImported, EList::Imported, m_FileManagerImported);
}

void CDlgImport::PrepareLcProcessed()
{
    PrepareList(m_lcProcessed, EList::Processed, m_FileManagerImported);
}

// Collects a file for the analysis and raises the totals that the percentages and the counts left
// are later worked out from.
void CDlgImport::AddFileToAnalyze(EImportFileType type, const FileInfo& file)
{
    const int row = RowOfType(type);
    // The unknown type has a row of its own, 5, and passes; a code outside the table is reported
    // and gets no place in the file lists.
    if (row < 0) {
        KEZ_REPORT_ERROR(KezDebug::eInvalidCaseValue, L"No such file type to analyse.", true);
    } else {
        m_avecFilesToAnalyze[row].push_back(file);
        ++m_auiToAnalyze[row];
        SetNumber(*this, ids::kAnalyzeRows[row].total, m_auiToAnalyze[row]);
    }
    // Stands outside the branch because the total is kept apart from the rows and is not summed up
    // from them.
    ++m_auiToAnalyze[6];
    SetNumber(*this, ids::kAnalyzeRows[ids::kAnalyzeTotalRow].total, m_auiToAnalyze[6]);
}

LRESULT CDlgImport::OnDisplayStartOfAnalyzeOfOneFile(WPARAM wParam, LPARAM lParam)
{
    CImportThread* thread = EnterDisplay(*this, wParam, lParam, true, true);
    if (thread == nullptr)
        return 0;
    const SFileToAnalyze& job = *thread->m_pFileToAnalyze;
    std::wstring full;
    std::wstring shown;
    AnalysisPaths(*this, job, full, shown);
    // An analysis job has no level, so the null code stands in for it; import jobs bring their
    // own.
    const std::uint8_t level = g_ucImportNullCode;
    // The last argument is false when only problems are to be logged. Rows about a problem pass
    // true instead, whatever that setting says.
    AddToLcProcessed(shown, L"Analysis started", thread, &level, &job.uiSize, &job.eType, !m_bLogProblemsOnly);
    Answer(*this, GetLoadBalancerMessages().uiDisplayStartOfAnalyzeOfOneFileDone, thread);
    return 0;
}

// Takes over the result of one analysis in a fixed order: list rows, the total, the row of the
// type, the references to import, then the times. The job is read throughout, so the answer to the
// balancer comes at the very end.
LRESULT CDlgImport::OnDisplayEndOfAnalyzeOfOneFile(WPARAM wParam, LPARAM lParam)
{
    CImportThread* thread = EnterDisplay(*this, wParam, lParam, true, false);
    if (thread == nullptr)
        return 0;
    // Not const, unlike in the start handler, because the list of missing references is emptied
    // below.
    SFileToAnalyze& job = *thread->m_pFileToAnalyze;
    std::wstring full;
    std::wstring shown;
    AnalysisPaths(*this, job, full, shown);
    const std::uint8_t level = g_ucImportNullCode;
    const std::int32_t result = job.iResult;
    switch (result) {
    // The file was not analyzed at all, so it appears in both the Processed and the Corrupt list.
    case g_iAnalysisNotAnalysed:
    case g_iAnalysisInvalidName:
        AddToLcProcessed(shown, GetAnalysisProcessedText(result), thread, &level, &job.uiSize, &job.eType, true);
        AddToLcCorrupt(shown, GetAnalysisCorruptText(result), thread, &level, &job.uiSize, &job.eType);
        break;
    case g_iAnalysisOk:
        AddToLcProcessed(shown, GetAnalysisProcessedText(result), thread, &level, &job.uiSize, &job.eType,
                         !m_bLogProblemsOnly);
        break;
    // The Corrupt list gets one row for the file and one more for each missing reference, so a
    // file with 3 missing references adds 4 rows.
    case g_iAnalysisReferencesMissing: {
        AddToLcProcessed(shown, GetAnalysisProcessedText(result), thread, &level, &job.uiSize, &job.eType, true);
        AddToLcCorrupt(shown, GetAnalysisCorruptText(result), thread, &level, &job.uiSize, &job.eType);
        if (job.lstMissing.empty())
            KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"References missing, but none named.", false);
        for (const std::wstring& missing : job.lstMissing) {
            std::wstring name;
            RemoveTempPathPrefix(name, missing, false);
            // A file that was not found has no size, so the null size is passed; the type is that
            // of the file that refers to it.
            AddToLcCorrupt(name, g_szAnalysisReferenceNotFound, thread, &level, &g_uiImportNullSize, &job.eType);
        }
        // Emptied once shown, so the same names cannot be listed twice from this job.
        job.lstMissing.clear();
        break;
    }
    // Only the Corrupt list gets a row here; nothing is added to the Processed list for an engine
    // that is gone or timed out.
    case g_iResultEngineGone:
    case g_iResultTimedOut:
        AddToLcCorrupt(shown, GetAnalysisCorruptText(result), thread, &level, &job.uiSize, &job.eType);
        break;
    // An unexpected result is reported but still counts below, so that the number of analyzed
    // files keeps up with the jobs that ended.
    default:
        KEZ_REPORT_ERROR(KezDebug::eInvalidCaseValue, L"No such analysis result.", false);
        break;
    }

    // Decided once and used for the total, for the row and for the mark at the end. A failed file
    // counts as analyzed and as failed, which the formula for the counts left relies on.
    const bool failed = IsFailedAnalysis(result);
    const auto& total = ids::kAnalyzeRows[ids::kAnalyzeTotalRow];
    if (failed)
        ++m_auiAnalyzeFailed[6];
    Raise(m_auiAnalyzed[6]);
    SetNumber(*this, total.actual, m_auiAnalyzed[6]);
    SetPercent(*this, total.percent, m_auiAnalyzed[6], m_auiToAnalyze[6]);
    StepBar(*this, total.bar);
    int row = RowOfType(job.eType);
    // A file chosen where no folder told its type counts as the kind the engine found: it
    // moves from the unknowns to the row of that kind.
    if (const int found = RowOfType(job.eFoundType);
        job.eType == eImportFileTypeUnknown && found >= 0 && found < kUnknownRow && m_auiToAnalyze[kUnknownRow] > 0) {
        // The file changes rows while the total at index 6 stays the same: with 3 unknowns and 10
        // files of the found kind, the totals become 2 and 11.
        --m_auiToAnalyze[kUnknownRow];
        ++m_auiToAnalyze[found];
        SetNumber(*this, ids::kAnalyzeRows[kUnknownRow].total, m_auiToAnalyze[kUnknownRow]);
        SetNumber(*this, ids::kAnalyzeRows[found].total, m_auiToAnalyze[found]);
        // The share of the unknown row has to be worked out again because its total shrank. The
        // found row gets its new share further down with its raised count.
        SetPercent(*this, ids::kAnalyzeRows[kUnknownRow].percent, m_auiAnalyzed[kUnknownRow],
                   m_auiToAnalyze[kUnknownRow]);
        // The analyzed and failed counts and the bar now follow the file to its new row; otherwise
        // the unknowns could show more files analyzed than they have.
        row = found;
    }
    // No row can take such a file, so it counts in the total alone.
    if (row < 0) {
        KEZ_REPORT_ERROR(KezDebug::eInvalidCaseValue, L"No such file type analysed.", true);
    } else {
        if (failed)
            ++m_auiAnalyzeFailed[row];
        Raise(m_auiAnalyzed[row]);
        SetNumber(*this, ids::kAnalyzeRows[row].actual, m_auiAnalyzed[row]);
        SetPercent(*this, ids::kAnalyzeRows[row].percent, m_auiAnalyzed[row], m_auiToAnalyze[row]);
        StepBar(*this, ids::kAnalyzeRows[row].bar);
    }

    // What the file refers to is to be imported.
    const std::uint32_t references[5] = {job.uiImages, job.uiMaterials, job.uiFonts, job.uiGeometries, job.uiScenes};
    for (int i = 0; i < 5; ++i) {
        m_auiToImport[i] += references[i];
        SetNumber(*this, ids::kImportRows[i].total, m_auiToImport[i]);
    }
    // Added on its own because it can exceed the sum of the five kinds: 2 images, 1 material and
    // an overall count of 4 raise the rows by 2 and 1 and the total by 4.
    m_auiToImport[6] += job.uiAll;
    SetNumber(*this, ids::kImportRows[ids::kImportTotalRow].total, m_auiToImport[6]);

    // Needs the full path, not the one shortened for display. A failed file is left unmarked.
    if (!failed)
        MarkAsAnalyzedInFilesToAnalyze(full);
    ShowTimes(*this, true);
    Answer(*this, GetLoadBalancerMessages().uiDisplayEndOfAnalyzeOfOneFileDone, thread);
    return 0;
}

// Adds a row to the Processed list and moves no counter; the counters change when the import ends.
LRESULT CDlgImport::OnDisplayStartOfImportOfOneFile(WPARAM wParam, LPARAM lParam)
{
    CImportThread* thread = EnterDisplay(*this, wParam, lParam, false, true);
    if (thread == nullptr)
        return 0;
    const SFileToImport& job = *thread->m_pFileToImport;
    std::wstring shown;
    RemoveTempPathPrefix(shown, job.strFile, true);
    AddToLcProcessed(shown, L"Import started", thread, &job.ucLevel, &job.uiSize, &job.eType, !m_bLogProblemsOnly);
    Answer(*this, GetLoadBalancerMessages().uiDisplayStartOfImportOfOneFileDone, thread);
    return 0;
}

// Takes over the result of one import. A failure counts as imported as well as failed but adds no
// Imported row, and OnExitDone recognizes a run with errors by that difference: 50 counted and 48
// rows mean errors.
LRESULT CDlgImport::OnDisplayEndOfImportOfOneFile(WPARAM wParam, LPARAM lParam)
{
    CImportThread* thread = EnterDisplay(*this, wParam, lParam, false, false);
    if (thread == nullptr)
        return 0;
    // Files to import come from analyzed files, so one analysis must have ended before. A run with
    // nothing to analyze is exempt.
    if (m_auiToAnalyze[6] != 0 && m_auiAnalyzed[6] == 0)
        KEZ_REPORT_ERROR(KezDebug::eFailedPrecondition, L"An import ended before any analysis.", false);
    SFileToImport& job = *thread->m_pFileToImport;
    std::wstring shown;
    RemoveTempPathPrefix(shown, job.strFile, true);
    const std::int32_t result = job.iResult;
    if (result != 0) {
        AddToLcProcessed(shown, g_szImportFinishedWithError, thread, &job.ucLevel, &job.uiSize, &job.eType, true);
        // An empty text means that the result code is not known; it is reported instead of adding
        // a Corrupt row without an explanation.
        const std::wstring text = GetImportCorruptText(result, job.iReceivedErrorCode);
        if (text.empty())
            KEZ_REPORT_ERROR(KezDebug::eInvalidCaseValue, L"No such import result.", false);
        else
            AddToLcCorrupt(shown, text, thread, &job.ucLevel, &job.uiSize, &job.eType);
    } else {
        AddToLcProcessed(shown, g_szImportFinishedSuccessfully, thread, &job.ucLevel, &job.uiSize, &job.eType,
                         !m_bLogProblemsOnly);
        AddToLcImported(&job, job.strUUID, thread, &job.ucLevel, &job.uiSize, &job.eType);
    }

    const auto& total = ids::kImportRows[ids::kImportTotalRow];
    if (result != 0)
        ++m_auiImportFailed[6];
    // Counted before the type is looked at, so a file of any kind, failed or not, moves the total.
    Raise(m_auiImported[6]);
    SetNumber(*this, total.actual, m_auiImported[6]);
    const int row = RowOfType(job.eType);
    // Row 5 is not typed either, but it is passed over without a report; a code without any row is
    // reported.
    const bool typed = row >= 0 && row < kUnknownRow;
    // A reference of a kind without a row of its own (the analysis counts it in the total
    // only) is imported like any other: it counts in the total only here too.
    if (!typed && row != kUnknownRow) {
        KEZ_REPORT_ERROR(KezDebug::eInvalidCaseValue, L"No such file type imported.", true);
    } else if (typed) {
        if (result != 0)
            ++m_auiImportFailed[row];
        Raise(m_auiImported[row]);
        SetNumber(*this, ids::kImportRows[row].actual, m_auiImported[row]);
    }
    // While the analysis runs the totals still grow.
    if (!m_bAnalyzing) {
        // Nothing is lost by skipping this during the analysis: OnAnalyzeDone sets each bar to the
        // files imported so far before it clears m_bAnalyzing, and the single steps go on from
        // there.
        SetPercent(*this, total.percent, m_auiImported[6], m_auiToImport[6]);
        StepBar(*this, total.bar);
        if (typed) {
            SetPercent(*this, ids::kImportRows[row].percent, m_auiImported[row], m_auiToImport[row]);
            StepBar(*this, ids::kImportRows[row].bar);
        }
    }

    // Flushing every 100th import limits what a crash can lose without the cost of a flush per
    // file. With 250 imports it happens at 100 and 200; endRun in OnExitDone flushes the rest.
    if (++m_uiImportsSinceFlush >= 100) {
        FlushLogFilesToDisk();
        m_uiImportsSinceFlush = 0;
    }
    ShowTimes(*this, false);
    Answer(*this, GetLoadBalancerMessages().uiDisplayEndOfImportOfOneFileDone, thread);
    return 0;
}

// The totals to import are final from here on, so the bars get their ranges now. The counts left
// of the analysis are saved before the flag that holds back the import progress is cleared.
LRESULT CDlgImport::OnAnalyzeDone(WPARAM wParam, LPARAM lParam)
{
    if (wParam != 0 || lParam != 0)
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"Unexpected parameters of the end of the analysis.", false);
    // Index 5 is the unknown files: nothing of theirs is imported.
    for (const int i : {0, 1, 2, 3, 4, 6})
        if (m_auiToImport[i] < m_auiImported[i])
            KEZ_REPORT_ERROR(KezDebug::eFailedPrecondition, L"More files imported than to import.", false);
    if (m_auiToImport[5] != 0 || m_auiImported[5] != 0)
        KEZ_REPORT_ERROR(KezDebug::eFailedPrecondition, L"Unknown files counted for the import.", false);

    // Maps the six display rows to counters: the last row shows the total, whose counter is 6,
    // since index 5 belongs to the unknown files.
    const int counters[6] = {0, 1, 2, 3, 4, 6};
    for (int i = 0; i < 6; ++i) {
        const auto& row = ids::kImportRows[i];
        const std::uint32_t toImport = m_auiToImport[counters[i]];
        const std::uint32_t imported = m_auiImported[counters[i]];
        // With 40 files to import and 12 already done, the bar runs from 0 to 40, stands at 12 and
        // the share reads 30.00 %.
        SetBar(*this, row.bar, toImport, imported);
        SetNumber(*this, row.total, toImport);
        SetPercent(*this, row.percent, imported, toImport);
    }
    SetStatusText(0, L"Analyze done.");

    // The counts still to analyse go to the run's Backup.bak.
    const CKezDbServer* server = GetTargetServer();
    // The connected target server comes first; the host and name kept in the dialog serve when
    // there is none.
    const std::wstring host = server != nullptr ? server->GetHost() : m_strServerHost;
    const std::wstring name = server != nullptr ? server->GetServerName() : m_strServerName;
    CKezDbManagerApp* app = GetKezDbManagerApp();
    if (name.empty() || app == nullptr) {
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"The import has no target server.", false);
    } else {
        std::wstring backup;
        app->GetLastImportBackupFile(backup, host, name);
        static const wchar_t* const keys[7] = {L"ToAnalyzeImages",     L"ToAnalyzeMaterials", L"ToAnalyzeFonts",
                                               L"ToAnalyzeGeometries", L"ToAnalyzeScenes",    L"ToAnalyzeUnknowns",
                                               L"ToAnalyzeAll"};
        // Without a recorded backup file nothing is written, and this is not reported as an error.
        if (!backup.empty())
            for (int i = 0; i < 7; ++i) {
                // When every file has been analyzed, only the failures remain: 10 - 10 + 2 gives
                // 2. Writing these numbers also replaces the not-known mark, so OnExitDone leaves
                // the analysis counts alone.
                const std::uint32_t left = m_auiToAnalyze[i] - m_auiAnalyzed[i] + m_auiAnalyzeFailed[i];
                app->WriteStringToIniFile(backup, L"BackupInfos", keys[i], std::to_wstring(left), std::wstring());
            }
    }
    // From now on OnDisplayEndOfImportOfOneFile updates shares and bars itself, and IsClosable
    // sees a running import only through m_bImporting or an open long action.
    m_bAnalyzing = false;
    return 0;
}

// Sorting and selecting are switched together for all three lists, so that they behave alike;
// PrepareList starts them with both off.
void CDlgImport::EnableListSorting(bool bEnable)
{
    // Goes over pointers because the list controls themselves are to be changed, not copies of
    // them.
    for (CVListCtrl* list : {&m_lcCorrupt, &m_lcProcessed, &m_lcImported}) {
        list->SetSortOnHeaderClick(bEnable);
        list->SetSelectionEnabled(bEnable);
    }
}
