/*
 * Runs the import page of a wizard: its Finish button starts the import, and importer events are
 * turned into table icons, two progress bars, a log and a time estimate. OnStatus stores the phase
 * in m_iLastStatus, from which OnProgress picks the list a table belongs to; m_currentStep
 * remembers the row in work so that it can be marked when the next one begins. A rollback resets
 * the display and changes how row states are shown. OnImportDone fills the bars, reports warnings
 * or failure and sets the wizard buttons. List rows belong to their lists, so pointers to them
 * must be dropped before a list is emptied.
 */
#include "gui/import/TavikImportPgWork.h"

#include "base/abstractdata/ADTexterDataAsTimeSpan.h"
#include "base/import2x/ImportRows.h"
#include "base/import2x/ImportTexters.h"
#include "base/platform/win/MessageBox.h"
#include "base/platform/win/ShellExecute.h"
#include "base/servers/KezDbServers.h"
#include "base/utilities/FormatUtilities.h"
#include "gui/controls/KezDbManagerApp.h"
#include "gui/import/RowTables.h"
#include "gui/import/TavikImportSheet.h"
#include "gui/import/VTavikImportThread.h"
#include "gui/platform/ui/DataExchange.h"
#include "gui/platform/ui/Dialog.h"
#include "gui/platform/ui/GdiDefs.h"
#include "gui/platform/ui/ListViewDefs.h"
#include "gui/platform/ui/MessageMap.h"
#include "gui/platform/ui/PropertySheetDefs.h"
#include "gui/platform/ui/Resources.h"

#include <QColor>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QPixmap>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <ctime>
#include <map>

namespace {

using TalmoQZImporterWrapper::IImporter;
using TalmoQZImporterWrapper::TableList;

// The clock is a local static, so it is constructed on first use and does not depend on the
// initialisation order of other globals. One clock serves every page object.
CTavikImportPgWork::Clock& ClockHook()
{
    static CTavikImportPgWork::Clock s_clock;
    return s_clock;
}

// Filled by the constructor; the message map reads it at dispatch.
UINT s_msgUpdateData = 0;

constexpr int kLogLevelUserWarning = TalmoQZImporterWrapper::eLogUserWarning;
// Up to 11 warnings are listed in full, because a line saying that 1 more exists would take as
// much room as the warning itself. With 12, ten are listed and the last line reads "... and 2
// more".
constexpr std::size_t kListedWarnings = 10;
constexpr std::size_t kAllListedWarnings = 11;
constexpr int kProcessedExtraWidth = 10;

// What the page shows for one status. The prefix is put before the quoted table name in the step
// label; where it is empty, text takes its place. A final status also makes OnStatus ask for an
// update of the controls.
struct SStatusEntry
{
    const wchar_t* text;
    const wchar_t* prefix;
    bool final;
};

// The keys are the status numbers that OnStatus receives, so they have to agree with the
// importer's enumeration. A number that is absent here is treated as unknown and leaves the step
// label without a prefix.
const std::map<int, SStatusEntry>& StatusTable()
{
    static const std::map<int, SStatusEntry> s_table = {
        {0, {L"cleaning tables...", L"Cleaning table ", false}},
        {1, {L"tables cleaned.", L"", false}},
        {2, {L"resetting sequences...", L"Resetting sequence ", false}},
        {3, {L"sequences reset.", L"", false}},
        {4, {L"synchronizing sequences...", L"Synchronize ", false}},
        {5, {L"sequences synchronized.", L"", false}},
        {6, {L"copying tables...", L"Copy table ", false}},
        {7, {L"tables created.", L"", false}},
        {8, {L"rollback...", L"Rollback ", false}},
        {9, {L"import canceled.", L"Canceled", true}},
        {10, {L"import finished successfully.", L"", true}},
        {11, {L"import failed.", L"", true}},
        {12, {L"cleanup...", L"", false}},
        {13, {L"cleanup done.", L"", true}},
        {14, {L"cleanup aborted.", L"", true}},
        {15, {L"deleting...", L"", false}},
        {16, {L"delete done.", L"", true}},
        {17, {L"delete aborted.", L"", true}},
        {18, {L"checking...", L"", false}},
        {19, {L"check finished.", L"", true}},
        {20, {L"check aborted.", L"", true}},
    };
    return s_table;
}

// The time of day of a time in the user's locale.
struct ADTexterDataLocaleTimeOfDay
{
    std::wstring& GetText(std::wstring& out, const CTimeVQZA& time) const
    {
        return KezUtilities::FormatTime(out, time.GetTime(), nullptr, true, L"", true);
    }
};

std::wstring DateTimeText(std::int64_t time)
{
    return KezUtilities::FormatDateTime(time, true, true, false, L" ", L"", L"", true);
}

// "<percent>%  (<done>/<of>)".
std::wstring BarText(std::uint64_t current, std::uint64_t shown, std::uint64_t maximum)
{
    // Adding half the maximum before dividing rounds to the nearest percent: 2 of 3 gives (200 +
    // 1) / 3 = 67, where plain division would give 66. A maximum of 0 yields 0 percent instead of
    // a division by zero.
    const std::uint64_t percent = maximum == 0 ? 0 : (current * 100 + maximum / 2) / maximum;
    return std::to_wstring(percent) + L"%  (" + std::to_wstring(shown) + L"/" + std::to_wstring(maximum) + L")";
}

// The progress bars take int limits, so the low 32 bits are kept; values up to 2,147,483,647 pass
// unchanged. Range comparisons must use this function on the new value too, or they would compare
// a reduced number with a full one.
int BarLimit(std::int64_t value)
{
    return static_cast<int>(static_cast<std::uint32_t>(value));
}

// The state icons: the program's done and failed icons, the others drawn.
QPixmap StateIcon(std::uint16_t state)
{
    constexpr UINT kIconDone = 322;
    constexpr UINT kIconFailed = 323;
    // The two icons from the resources are returned before a pixmap and a painter are set up for
    // the drawn ones.
    if (state == CRowTables::eStateDone)
        return kez::ui::LoadIconPixmap(kIconDone, 16, 16);
    if (state == CRowTables::eStateFailed)
        return kez::ui::LoadIconPixmap(kIconFailed, 16, 16);
    QPixmap pixmap(16, 16);
    // A new QPixmap has undefined contents. Without this fill the drawn icons would stand on
    // random pixels, and the state without a drawing would not be blank.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    switch (state) {
    case CRowTables::eStateInProgress: {
        // An orange arrow to the right.
        QPainterPath arrow;
        arrow.moveTo(2, 6);
        arrow.lineTo(8, 6);
        arrow.lineTo(8, 2);
        arrow.lineTo(14, 8);
        arrow.lineTo(8, 14);
        arrow.lineTo(8, 10);
        arrow.lineTo(2, 10);
        arrow.closeSubpath();
        painter.fillPath(arrow, QColor(255, 140, 0));
        break;
    }
    case CRowTables::eStateRolledBack: {
        // A red circular arrow.
        painter.setPen(QPen(QColor(220, 0, 0), 2.0));
        // Qt measures arcs in sixteenths of a degree, counter-clockwise from three o'clock. The
        // arc therefore begins at the top, at 90 degrees, and runs 270 degrees round to the
        // right-hand side; the arrow head below sits at its start.
        painter.drawArc(QRectF(3, 3, 10, 10), 90 * 16, 270 * 16);
        QPainterPath head;
        head.moveTo(8, 0);
        head.lineTo(12, 3);
        head.lineTo(8, 6);
        head.closeSubpath();
        painter.fillPath(head, QColor(220, 0, 0));
        break;
    }
    case CRowTables::eStateWaitingForRollback: {
        // A grey check.
        painter.setPen(QPen(QColor(128, 128, 128), 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.drawPolyline(QPolygonF({QPointF(3, 8), QPointF(6.5, 12), QPointF(13, 4)}));
        break;
    }
    // States without a drawing still return a transparent 16 by 16 image, so that they take up a
    // place in the image list.
    default:
        break;
    }
    return pixmap;
}

} // namespace

BEGIN_MESSAGE_MAP(CTavikImportPgWork, CTavikImportPgBase)
ON_WM_SIZE()
ON_WM_CLOSE()
ON_COMMAND(IDC_PB_OPEN_LOG_DIRECTORY, &CTavikImportPgWork::OnOpenLogDirectory)
ON_REGISTERED_MESSAGE(s_msgUpdateData, &CTavikImportPgWork::OnUpdateData)
END_MESSAGE_MAP()

CTavikImportPgWork::CTavikImportPgWork() : CTavikImportPgBase(IDD)
{
    s_msgUpdateData = GetTavikImporterMsgUpdateData();
    m_rcInitial = ::DialogUnitsToPixels(0, 0, kPageWidth, kPageHeight);
    m_strTimeLabel = L"Started: N/A     Finished at: N/A";
}

CTavikImportPgWork::~CTavikImportPgWork() = default;

// Replaces the time source for all pages. Passing an empty Clock brings back the system time,
// because Now tests for one before calling it.
void CTavikImportPgWork::SetClock(Clock clock)
{
    ClockHook() = std::move(clock);
}

// Whole seconds since the epoch; the update throttle and the time estimate in OnProgress both
// count in this unit.
std::int64_t CTavikImportPgWork::Now()
{
    if (ClockHook())
        return ClockHook()();
    return static_cast<std::int64_t>(std::time(nullptr));
}

// Returns false for an unknown status and then leaves the three output arguments as they were.
bool CTavikImportPgWork::GetStatusInfo(int status, std::wstring& text, std::wstring& prefix, bool& final)
{
    const auto& table = StatusTable();
    const auto found = table.find(status);
    if (found == table.end())
        return false;
    text = found->second.text;
    prefix = found->second.prefix;
    final = found->second.final;
    return true;
}

void CTavikImportPgWork::CreateControls()
{
    using kez::preferences::CreatePageControl;
    // LVS_OWNERDATA makes the lists virtual: the control asks for the contents of a row when it
    // paints. A change to a row object is therefore not visible until the row is redrawn or the
    // list invalidated, as RedrawRow and several methods below do.
    constexpr DWORD kList = WS_TABSTOP | WS_BORDER | LVS_REPORT | LVS_OWNERDATA | LVS_SHOWSELALWAYS;
    CreatePageControl(m_stImportTo, *this, L"Static", L"Import to", SS_LEFT, IDC_ST_IMPORT_TO, 7, 7, 466, 8);
    CreatePageControl(m_gbProgress, *this, L"Button", L"Progress", 0, IDC_GB_PROGRESS, 7, 18, 466, 64);
    CreatePageControl(m_stTotal, *this, L"Static", L"TOTAL", SS_LEFT, IDC_ST_TOTAL, 14, 30, 40, 8);
    CreatePageControl(m_pbTotal, *this, L"msctls_progress32", L"", WS_BORDER, IDC_PB_TOTAL, 56, 28, 410, 12);
    CreatePageControl(m_stTime, *this, L"Static", m_strTimeLabel, SS_LEFT, IDC_ST_TIME, 56, 42, 410, 8);
    // The step label names the table being worked on: a row of its own above its bar.
    CreatePageControl(m_stStep, *this, L"Static", L"Step", SS_LEFT, IDC_ST_STEP, 56, 53, 410, 8);
    CreatePageControl(m_pbStep, *this, L"msctls_progress32", L"", WS_BORDER, IDC_PB_STEP, 56, 63, 410, 12);
    // The two table lists get the room of their names and counts; the log takes the rest.
    CreatePageControl(m_gbCleanup, *this, L"Button", L"Kez QZ Cleanup", 0, IDC_GB_CLEANUP, 7, 86, 150, 146);
    CreatePageControl(m_lcCleanup, *this, L"SysListView32", L"", kList, IDC_LC_CLEANUP, 14, 98, 136, 128);
    CreatePageControl(m_gbSource, *this, L"Button", L"Import from Oracle", 0, IDC_GB_SOURCE, 161, 86, 150, 146);
    CreatePageControl(m_lcSource, *this, L"SysListView32", L"", kList, IDC_LC_SOURCE, 168, 98, 136, 128);
    CreatePageControl(m_gbLog, *this, L"Button", L"Progress log", 0, IDC_GB_LOG, 315, 86, 158, 146);
    CreatePageControl(m_lcLog, *this, L"SysListView32", L"", kList, IDC_LC_LOG, 322, 98, 144, 128);
    CreatePageControl(m_pbOpenLogDirectory, *this, L"Button", L"Open log directory...", WS_TABSTOP,
                      IDC_PB_OPEN_LOG_DIRECTORY, 393, 236, 80, 14);
}

// Builds the icons that both table lists share. The old image list is deleted first, so the method
// can run again on the same object.
void CTavikImportPgWork::CreateStateImages()
{
    CDC dc;
    const UINT depth = dc.GetDeviceCaps(BITSPIXEL) > 16 ? ILC_COLOR32 : ILC_COLOR24;
    m_imageList.DeleteImageList();
    m_imageList.Create(16, 16, ILC_MASK | depth, 4, 1);
    // Images are added in the numeric order of the states, so an image's position follows from its
    // state. The states from eStateNone to eStateWaitingForRollback must remain consecutive, and a
    // new one has to lie within this range to get an icon.
    for (std::uint16_t state = CRowTables::eStateNone; state <= CRowTables::eStateWaitingForRollback; ++state)
        m_imageList.Add(StateIcon(state));
    // In report view a list takes its row icons from the small image list.
    m_lcCleanup.SetImageList(&m_imageList, LVSIL_SMALL);
    m_lcSource.SetImageList(&m_imageList, LVSIL_SMALL);
}

void CTavikImportPgWork::DefineColumns()
{
    const KezAD::ADTexterBase& plain = KezAD::GetPlainTexter();
    const KezAD::ADLesserBase& lesser = KezAD::GetPlainLesser();
    using Column = SVListCtrlColumn;
    // Both table lists get the same three columns, which is why SizeTableColumns can handle either
    // one.
    for (CVListCtrl* list : {&m_lcCleanup, &m_lcSource}) {
        CVListCtrl::ColumnDefinitions columns;
        columns.emplace_back(CRowTables::eColName, Column::Plain(CRowTables::eColName, L"Table", 100,
                                                                 Column::kAlignLeft, false, plain, lesser));
        columns.emplace_back(CRowTables::eColEntries, Column::Plain(CRowTables::eColEntries, L"Entries", 150,
                                                                    Column::kAlignRight, true, plain, lesser));
        columns.emplace_back(CRowTables::eColProcessed, Column::Plain(CRowTables::eColProcessed, L"Processed", 150,
                                                                      Column::kAlignRight, true, plain, lesser));
        list->SetExtendedStyle(list->GetExtendedStyle() | LVS_EX_FULLROWSELECT | LVS_EX_HEADERDRAGDROP);
        list->SetColumns(columns);
        list->DisplayAllColumns();
        list->AutoSizeColumns();
        // The page sizes the columns itself.
        list->SetFitColumnsToFirstRows(false);
    }
    const ADTexter<CTimeVQZA, ADTexterDataLocaleDate> date(ADTexterDataLocaleDate(true, L"", true));
    const ADTexter<unsigned short, ADTexterUShortLogLevel> level;
    const ADTexter<CTimeVQZA, ADTexterDataLocaleTimeOfDay> time;
    CVListCtrl::ColumnDefinitions columns;
    columns.emplace_back(CRowImportLog::eColTavikDate, Column::Plain(CRowImportLog::eColTavikDate, L"Date", 0,
                                                                     Column::kAlignLeft, true, date, lesser));
    columns.emplace_back(CRowImportLog::eColTavikLevel, Column::Plain(CRowImportLog::eColTavikLevel, L"Level", 0,
                                                                      Column::kAlignLeft, true, level, lesser));
    columns.emplace_back(CRowImportLog::eColTavikTime, Column::Plain(CRowImportLog::eColTavikTime, L"Time", 70,
                                                                     Column::kAlignLeft, true, time, lesser));
    columns.emplace_back(CRowImportLog::eColTavikText, Column::Plain(CRowImportLog::eColTavikText, L"Info", 250,
                                                                     Column::kAlignLeft, false, plain, lesser));
    m_lcLog.SetExtendedStyle(m_lcLog.GetExtendedStyle() | LVS_EX_FULLROWSELECT | LVS_EX_HEADERDRAGDROP);
    m_lcLog.SetColumns(columns);
    m_lcLog.DisplayAllColumns();
    m_lcLog.SetFitColumnsToFirstRows(false);
    m_lcLog.SetBkColor(RGB(255, 255, 255));
    m_lcLog.SetTextBkColor(RGB(255, 255, 255));
}

// Creates the controls and then brings them up to date with whatever was set before the window
// existed: the total count, the destination and the waiting log rows. CreateControls comes before
// the base call because MFC's standard OnInitDialog performs a data exchange, and DoDataExchange
// looks up two of the labels by id.
BOOL CTavikImportPgWork::OnInitDialog()
{
    CreateControls();
    CTavikImportPgBase::OnInitDialog();
    m_bAborted = false;
    m_bFailed = false;
    m_pbTotal.SetStep(1);
    m_pbTotal.SetRange32(0, BarLimit(m_iTotalCount));
    m_pbStep.SetStep(1);
    m_pbStep.SetRange32(0, 0);

    m_groupSwitcher.Init(this, IDC_GB_PROGRESS, 0);
    AddAnchor(IDC_ST_IMPORT_TO, TOP_LEFT, TOP_LEFT);
    // The anchors are percentages of the page. The two table groups end at 25 and 50 percent and
    // the log takes the right half, so a page made 100 pixels wider gives each table list 25 more
    // and the log 50.
    AddAnchor(IDC_GB_CLEANUP, TOP_LEFT, ANCHOR(25, 100));
    AddAnchor(IDC_LC_CLEANUP, TOP_LEFT, ANCHOR(25, 100));
    AddAnchor(IDC_GB_SOURCE, ANCHOR(25, 0), ANCHOR(50, 100));
    AddAnchor(IDC_LC_SOURCE, ANCHOR(25, 0), ANCHOR(50, 100));
    m_groupSwitcher.AddAnchor(IDC_ST_TOTAL, {0, 0}, {0, 0});
    m_groupSwitcher.AddAnchor(IDC_ST_STEP, {0, 0}, {0, 0});
    m_groupSwitcher.AddAnchor(IDC_ST_TIME, {50, 0}, {50, 0});
    for (UINT id : {IDC_PB_TOTAL, IDC_PB_STEP, IDC_GB_PROGRESS})
        m_groupSwitcher.AddAnchor(id, {0, 0}, {100, 0});
    AddAnchor(IDC_GB_LOG, ANCHOR(50, 0), BOTTOM_RIGHT);
    AddAnchor(IDC_LC_LOG, ANCHOR(50, 0), BOTTOM_RIGHT);
    AddAnchor(IDC_PB_OPEN_LOG_DIRECTORY, BOTTOM_RIGHT, BOTTOM_RIGHT);

    CreateStateImages();
    DefineColumns();
    m_strTimeLabel = L"Started: N/A     Finished at: N/A";
    ShowWindow(SW_SHOW);

    // Rows logged before the window existed are moved in their original order. AddRow takes over a
    // row when it returns true, and only then may the unique_ptr let go; a refused row is deleted
    // by the clear below.
    for (auto& row : m_listPendingLogRows)
        if (m_lcLog.AddRow(row.get()))
            static_cast<void>(row.release());
    m_listPendingLogRows.clear();
    m_stImportTo.SetWindowTextW(m_strDestination.empty() ? L"Import to" : m_strDestination.c_str());
    UpdateData(FALSE);
    UpdateControls();
    return TRUE;
}

// Ties the step and time labels to their strings. Changing a string has no visible effect until
// UpdateData(FALSE) runs, while UpdateData(TRUE) overwrites both strings with the text on the
// screen.
void CTavikImportPgWork::DoDataExchange(CDataExchange* pDX)
{
    CTavikImportPgBase::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_ST_STEP, m_strStepLabel);
    DDX_Text(pDX, IDC_ST_TIME, m_strTimeLabel);
}

// Performs the label exchange that OnProgress posts. A wParam of 0 writes the strings to the
// labels, another value reads them back.
LRESULT CTavikImportPgWork::OnUpdateData(WPARAM wParam, LPARAM)
{
    UpdateData(wParam != 0 ? TRUE : FALSE);
    return 0;
}

BOOL CTavikImportPgWork::OnSetActive()
{
    CTavikImportPgBase::OnSetActive();
    CTavikImportSheet* sheet = GetSheet();
    if (sheet) {
        m_gbSource.SetWindowTextW(CTavikImportPgConnect::ImportFromCaption(sheet->m_pgConnect.GetDriver()).c_str());
        // A failure of an earlier run no longer matters once the user has switched to delete mode.
        if (m_bFailed && sheet->m_pgConnect.GetImportMode() == CTavikImportPgConnect::eModeDelete)
            m_bFailed = false;
        // Until the import has finished the page offers Finish, which leads to OnWizardFinish and
        // starts the import. Afterwards Next takes its place and leads on to the following page.
        if (!sheet->m_bFinished) {
            sheet->SetWizardButtons(PSWIZB_BACK | PSWIZB_FINISH | PSWIZB_CANCEL);
            UpdateControls();
        } else {
            sheet->SetWizardButtons(PSWIZB_BACK | PSWIZB_NEXT | PSWIZB_CANCEL);
        }
        // The flag is cleared as it is used, so the table lists are rebuilt once per change and
        // not at each return to this page. A rebuild discards the counts and icons of the rows.
        if (sheet->m_bSettingsChanged) {
            sheet->m_bSettingsChanged = false;
            SetDestination(sheet->GetDestinationServerId());
        }
    }
    // The page's first size change comes before its lists exist.
    if (m_lcLog.GetSafeHwnd()) {
        SizeTableColumns(m_lcCleanup);
        SizeTableColumns(m_lcSource);
        SizeLogColumns(m_lcLog);
    }
    // Posted and not called directly, so the update runs after the activation has returned to the
    // message loop.
    PostMessage(GetTavikImporterMsgUpdateUI());
    return TRUE;
}

// In MFC a FALSE here keeps the sheet open. The first Finish starts the import and the page must
// stay to show it; TRUE is returned once the sheet is marked as finished.
BOOL CTavikImportPgWork::OnWizardFinish()
{
    const CTavikImportSheet* sheet = GetSheet();
    if (sheet && sheet->m_bFinished)
        return TRUE;
    doImport();
    return FALSE;
}

// Clears what an earlier run left behind and then starts the import through the sheet. The resets
// stand before sheet->Import() so that they cannot wipe out anything the new run has already
// reported.
void CTavikImportPgWork::doImport()
{
    CTavikImportSheet* sheet = GetSheet();
    if (!sheet)
        return;
    sheet->m_pgConnect.SetImportRunning(true);
    m_listWarnings.clear();
    m_iNextEstimateTime = 0;
    m_iNextUpdateTime = 0;
    // No status has this number, so OnProgress assigns progress to the source list until a status
    // says that cleaning has begun.
    m_iLastStatus = -1;
    m_bRollback = false;
    m_currentStep = SStep();
    UpdateData(TRUE);
    m_lcLog.DeleteAllRows();
    sheet->Import();
    // Read after Import(), so that a total which OnTotalCount stored during that call is taken
    // into account.
    m_pbTotal.SetRange32(0, BarLimit(m_iTotalCount));
    m_pbTotal.SetPos(0);
    m_uiProcessedCount = 0;
    // A provisional start: OnProgress sets m_iStartTime again at the first processed element. The
    // visible "Started" text keeps the time taken here.
    m_iStartTime = Now();
    SetTimeLabelStart(m_iStartTime);
    UpdateData(FALSE);
    UpdateControls();
}

// Adds one line to the log and remembers user warnings for the summary in OnImportDone. Before the
// window exists the row is put into a waiting list, which OnInitDialog empties into the control.
void CTavikImportPgWork::AddLogRow(const std::wstring& text, int level)
{
    if (level == kLogLevelUserWarning)
        m_listWarnings.push_back(text);
    const bool hasWindow = GetSafeHwnd() != nullptr;
    // The row number comes from whichever container will receive the row, so numbering begins at 0
    // in either case.
    const auto index = static_cast<unsigned long>(hasWindow ? m_lcLog.GetRowCount() : m_listPendingLogRows.size());
    auto row = std::make_unique<CRowImportLog>(index, CTimeVQZA(Now()), static_cast<std::uint16_t>(level), text);
    if (!hasWindow) {
        m_listPendingLogRows.push_back(std::move(row));
        return;
    }
    // If the list refuses the row, the unique_ptr still owns it and deletes it on return.
    if (m_lcLog.AddRow(row.get(), true, true))
        static_cast<void>(row.release());
}

// Returns the first row with exactly this name, or null. The row still belongs to the list, so the
// pointer is good only until the list's rows are deleted.
CRowTables* CTavikImportPgWork::FindTableRow(const CVListCtrl& list, const std::wstring& name)
{
    for (CRowForVListCtrl* row : list.GetRows())
        if (auto* table = dynamic_cast<CRowTables*>(row); table && table->GetName() == name)
            return table;
    return nullptr;
}

// Accepts a null row and a list without a window, which spares the callers both checks.
void CTavikImportPgWork::RedrawRow(CVListCtrl& list, const CRowTables* row)
{
    std::uint64_t index = 0;
    if (row && list.GetSafeHwnd() && list.FindRowIndexByPointer(row, index))
        list.RedrawItems(static_cast<int>(index), static_cast<int>(index));
}

// Sets the icon state of a step, or of m_currentStep when no step is given. A step without a list
// or row is ignored, which covers the start of an import and progress for a table that is not
// listed.
void CTavikImportPgWork::SetCurrentRowState(std::uint16_t state, const SStep* step)
{
    const SStep& target = step ? *step : m_currentStep;
    if (!target.pList || !target.pRow)
        return;
    // While rolling back, finishing a table means that it has been undone, so Done and
    // WaitingForRollback are shown as rolled back. InProgress and Failed keep their own icons.
    std::uint16_t shown = state;
    if (m_bRollback && (state == CRowTables::eStateDone || state == CRowTables::eStateWaitingForRollback))
        shown = CRowTables::eStateRolledBack;
    target.pRow->SetState(shown);
    RedrawRow(*target.pList, target.pRow);
    if (m_bRollback && state == CRowTables::eStateDone && target.pList == &m_lcSource) {
        CRowTables* same = FindTableRow(m_lcSource, target.pRow->GetName());
        if (same && same->GetState() != CRowTables::eStateNone) {
            same->SetState(shown);
            RedrawRow(m_lcSource, same);
        }
    }
}

// Qt's common styles paint the filled part of a progress bar in the palette's Highlight colour. A
// bar without a widget is skipped, though the colour is still remembered in m_crBar.
void CTavikImportPgWork::SetBarColor(COLORREF color)
{
    m_crBar = color;
    const QColor qcolor(GetRValue(color), GetGValue(color), GetBValue(color));
    for (CTextProgressCtrl* bar : {&m_pbTotal, &m_pbStep}) {
        QWidget* widget = bar->GetWidget();
        if (!widget)
            continue;
        QPalette palette = widget->palette();
        palette.setColor(QPalette::Highlight, qcolor);
        widget->setPalette(palette);
    }
}

// Restarts the progress display for the way back: both bars and the processed count return to
// zero, and the count now grows with the tables being undone.
void CTavikImportPgWork::StartRollbackDisplay()
{
    SetBarColor(kRollbackBarColor);
    m_pbTotal.SetPos(0);
    m_pbStep.SetPos(0);
    m_uiProcessedCount = 0;
    m_bRollback = true;
    HideProgress();
    for (CRowForVListCtrl* row : m_lcCleanup.GetRows())
        if (auto* table = dynamic_cast<CRowTables*>(row))
            table->SetState(CRowTables::eStateNone);
    // Source tables that were touched get the waiting icon; those still in eStateNone have nothing
    // to undo and stay blank. The state is set on the row directly because SetCurrentRowState
    // would turn it into the rolled-back icon now that m_bRollback is true.
    for (CRowForVListCtrl* row : m_lcSource.GetRows())
        if (auto* table = dynamic_cast<CRowTables*>(row); table && table->GetState() != CRowTables::eStateNone)
            table->SetState(CRowTables::eStateWaitingForRollback);
    for (CVListCtrl* list : {&m_lcCleanup, &m_lcSource})
        if (list->GetSafeHwnd())
            list->Invalidate(FALSE);
}

// Records the phase, corrects the icon of the current row and chooses the prefix for the step
// label. m_iLastStatus is set first and also for unknown numbers, because OnProgress uses it to
// choose the list.
void CTavikImportPgWork::OnStatus(int status)
{
    m_iLastStatus = status;
    switch (status) {
    // OnProgress marks a row as done when the next one begins. The last table of a phase has no
    // successor, so these statuses have to complete it.
    case TalmoQZImporterWrapper::eStatusCleaned:
    case TalmoQZImporterWrapper::eStatusTablesCreated:
    case TalmoQZImporterWrapper::eStatusFinished:
        SetCurrentRowState(CRowTables::eStateDone);
        break;
    case TalmoQZImporterWrapper::eStatusRollback:
        SetCurrentRowState(CRowTables::eStateFailed);
        // Forgetting the step keeps the first progress report of the rollback from marking the
        // interrupted table as rolled back before its turn. It has to follow the line above, which
        // still needs the step.
        m_currentStep = SStep();
        StartRollbackDisplay();
        break;
    case TalmoQZImporterWrapper::eStatusCanceled:
        SetCurrentRowState(CRowTables::eStateFailed);
        break;
    case TalmoQZImporterWrapper::eStatusFailed:
        SetCurrentRowState(CRowTables::eStateFailed);
        m_bFailed = true;
        break;
    default:
        break;
    }
    std::wstring text;
    std::wstring prefix;
    bool final = false;
    // With the prefix cleared, the label shows the bare table name in place of a phrase from the
    // previous phase.
    if (!GetStatusInfo(status, text, prefix, final)) {
        m_strStepPrefix.clear();
        return;
    }
    // For example, status 6 stores "Copy table ", which OnProgress extends to "Copy table 'NAME'";
    // status 7 has no prefix and stores "tables created." instead.
    m_strStepPrefix = prefix.empty() ? text : prefix;
    if (final && GetSafeHwnd())
        PostMessage(GetTavikImporterMsgUpdateUI());
}

// Handles one progress report: it updates the row, moves the in-progress icon on when the table
// changes, and refreshes bars and labels at a limited rate. A kind of -1 is the closing report
// from OnImportDone, which belongs to no table and is always displayed.
void CTavikImportPgWork::OnProgress(int kind, const IImporter::SProgressData& data)
{
    HideProgress();
    if (kind != -1) {
        CVListCtrl* list = m_iLastStatus == TalmoQZImporterWrapper::eStatusCleaning ? &m_lcCleanup : &m_lcSource;
        CRowTables* row = FindTableRow(*list, data.strText);
        if (row) {
            row->SetProcessed(static_cast<std::int32_t>(data.iCurrent));
            RedrawRow(*list, row);
        }
        // Comparing the list and the row as well as the kind lets the same kind of work on another
        // table count as a new step.
        if (kind != m_currentStep.iKind || list != m_currentStep.pList || row != m_currentStep.pRow) {
            const SStep next{kind, list, row};
            // The order matters. The new row is marked through an explicit step, then the previous
            // one is completed through m_currentStep, and only then is m_currentStep replaced;
            // replacing it earlier would mark the new table as done at its very start.
            SetCurrentRowState(CRowTables::eStateInProgress, &next);
            SetCurrentRowState(CRowTables::eStateDone);
            m_currentStep = next;
            std::uint64_t index = 0;
            if (row && list->GetSafeHwnd() && list->FindRowIndexByPointer(row, index))
                list->EnsureVisible(static_cast<int>(index), FALSE);
        }
    }

    const bool final = kind == -1;
    // A report with a current value of 0 merely announces a step and does not count as a processed
    // element.
    const std::uint64_t increment = data.iCurrent != 0 ? 1 : 0;
    m_uiProcessedCount += increment;
    const std::int64_t now = Now();
    // Limits repainting, since reports can come in quick succession. An update in second 100 sets
    // the next time to 101, so an ordinary report is shown again from second 102. The first
    // element, the end of a step, the end of the total and the closing report are exempt. The
    // count above is raised even when nothing is shown.
    const bool show = final || m_uiProcessedCount == static_cast<std::uint64_t>(m_iTotalCount) ||
                      m_uiProcessedCount == increment || data.iCurrent == data.iMaximum || m_iNextUpdateTime < now;
    if (!show)
        return;

    const auto maximum = static_cast<std::uint64_t>(data.iMaximum < 0 ? 0 : data.iMaximum);
    const auto current = static_cast<std::uint64_t>(data.iCurrent < 0 ? 0 : data.iCurrent);
    int lower = 0;
    int upper = 0;
    m_pbStep.GetRange(lower, upper);
    // The range is set again only when the step has a different maximum.
    if (upper != BarLimit(data.iMaximum))
        m_pbStep.SetRange32(0, BarLimit(data.iMaximum));
    m_pbStep.SetPos(BarLimit(data.iCurrent));
    m_pbStep.SetWindowTextW(BarText(current, final ? maximum : current, maximum).c_str());

    // Measuring from the first processed element leaves the preparation time out of the estimate,
    // which would otherwise come out too late.
    if (m_uiProcessedCount == 1)
        m_iStartTime = now;
    const auto total = static_cast<std::uint64_t>(m_iTotalCount < 0 ? 0 : m_iTotalCount);
    m_pbTotal.SetPos(BarLimit(static_cast<std::int64_t>(m_uiProcessedCount)));
    m_pbTotal.SetWindowTextW(BarText(m_uiProcessedCount, final ? total : m_uiProcessedCount, total).c_str());
    m_iNextUpdateTime = now + 1;

    std::wstring label;
    if (m_strStepPrefix.empty())
        label = data.strText;
    else if (!data.strText.empty())
        label = m_strStepPrefix + L"'" + data.strText + L"'";
    else
        label = m_strStepPrefix;
    const bool labelChanged = label != m_strStepLabel;
    m_strStepLabel = label;

    bool estimated = false;
    // An estimate from very few elements would jump about, so more than 20 are required, which
    // also rules out a division by zero. Below 100 it is renewed at each displayed report, since
    // it still changes quickly; after that it has its own time limit.
    if (m_uiProcessedCount > 20 && m_iStartTime != 0 && (m_iNextEstimateTime < now || m_uiProcessedCount < 100)) {
        m_iNextEstimateTime = now + 1;
        const auto elapsed = static_cast<std::uint64_t>(now - m_iStartTime);
        // Assumes a constant pace. With 200 of 1000 elements done after 60 seconds, 1000 * 60 /
        // 200 puts the end 300 seconds after the start. Multiplying first avoids losing the
        // fraction in integer division.
        const std::uint64_t estimate = static_cast<std::uint64_t>(m_iStartTime) + total * elapsed / m_uiProcessedCount;
        SetTimeLabelEstimate(static_cast<std::int64_t>(estimate), now);
        estimated = true;
    }
    // The exchange is left to the message loop through OnUpdateData, and is requested only when
    // one of the two label strings has been renewed.
    if ((labelChanged || estimated) && GetSafeHwnd())
        PostMessage(s_msgUpdateData, 0);
}

// Keeps the start part in a string of its own, so that the estimate and the end time can replace
// the second half without formatting the start again. It therefore has to run before the other
// two.
void CTavikImportPgWork::SetTimeLabelStart(std::int64_t now)
{
    m_strTimeLabelStart = L"Started: " + DateTimeText(now) + L"     ";
    m_strTimeLabel = m_strTimeLabelStart + L"Finished at: N/A";
}

void CTavikImportPgWork::SetTimeLabelEstimate(std::int64_t estimate, std::int64_t now)
{
    m_strTimeLabel = m_strTimeLabelStart + L"Finished at: ~" + DateTimeText(estimate);
    // Once the estimated time has been reached there is no remaining span to show, and the
    // difference would be zero or negative.
    if (estimate > now) {
        std::wstring span;
        ADTexterDataAsTimeSpan().GetText(span, CTimeVQZA(estimate - now));
        m_strTimeLabel += L"    (in " + span + L")";
    }
}

void CTavikImportPgWork::SetTimeLabelEnd(std::int64_t now)
{
    m_strTimeLabel = m_strTimeLabelStart + L"Finished at: " + DateTimeText(now);
}

// Refreshes the entry counts of the cleanup tables by name. Rows with a processed count are
// skipped, so the total beside a table does not change while it is being cleaned; StopImport
// resets those counts to 0 and thereby opens the rows to new figures.
void CTavikImportPgWork::OnTargetInfo(const TableList& tables)
{
    bool changed = false;
    for (CRowForVListCtrl* row : m_lcCleanup.GetRows()) {
        auto* table = dynamic_cast<CRowTables*>(row);
        if (!table || table->GetProcessed() != 0)
            continue;
        for (const auto& [name, count] : tables) {
            const auto entries = static_cast<std::uint32_t>(count);
            if (name == table->GetName() && entries != table->GetEntries()) {
                table->SetEntries(entries);
                changed = true;
                break;
            }
        }
    }
    if (changed && m_lcCleanup.GetSafeHwnd())
        m_lcCleanup.Invalidate(FALSE);
}

// The count is stored as well as shown, because OnInitDialog and doImport set the range of the
// total bar again from m_iTotalCount.
void CTavikImportPgWork::OnTotalCount(std::int64_t total)
{
    m_iTotalCount = total;
    m_pbTotal.SetRange32(0, BarLimit(total));
}

// Ends the run on the page, in a fixed order: decide on failure, set the buttons, fill the bars,
// then show the message boxes. A rollback or an abort counts as a failure even if no failed status
// was reported.
void CTavikImportPgWork::OnImportDone()
{
    if (m_bRollback || m_bAborted)
        m_bFailed = true;
    // The conditional operator binds more loosely than the bitwise or, so the three combined
    // buttons form the second alternative and a failed import offers Finish alone.
    if (CTavikImportSheet* sheet = GetSheet())
        sheet->SetWizardButtons(m_bFailed ? PSWIZB_FINISH : PSWIZB_BACK | PSWIZB_NEXT | PSWIZB_CANCEL);
    if (GetSafeHwnd()) {
        // The counts of the end may be wider than those of the start.
        SizeTableColumns(m_lcCleanup);
        SizeTableColumns(m_lcSource);
        SetTimeLabelEnd(Now());
        int lower = 0;
        int totalMax = 0;
        int stepMax = 0;
        m_pbTotal.GetRange(lower, totalMax);
        m_pbStep.GetRange(lower, stepMax);
        m_pbTotal.SetPos(totalMax);
        m_pbStep.SetPos(stepMax);
        m_uiProcessedCount = static_cast<std::uint32_t>(totalMax);
        // A made-up closing report with current equal to maximum. Its kind of -1 leaves the table
        // rows alone and gets past the update limit in OnProgress.
        IImporter::SProgressData last;
        last.iMaximum = static_cast<std::uint32_t>(stepMax);
        last.iCurrent = last.iMaximum;
        OnProgress(-1, last);
    }
    // After the final step, which would show the last status instead.
    m_strStepLabel = L"Done";
    if (GetSafeHwnd())
        UpdateData(FALSE);
    // Warnings are reported after a successful import too, and before the failure message when
    // there are both.
    if (!m_listWarnings.empty()) {
        const std::size_t count = m_listWarnings.size();
        std::wstring text =
            std::to_wstring(count) + (count == 1 ? L" warning" : L" warnings") + L" occurred during import:\n\n ";
        const std::size_t listed = count > kAllListedWarnings ? kListedWarnings : count;
        for (std::size_t i = 0; i < listed; ++i)
            text += L"* " + m_listWarnings[i] + L"\n";
        if (count > kAllListedWarnings)
            text += L"... and " + std::to_wstring(count - kListedWarnings) + L" more - see log for details.\n";
        ShowAppMessageBox(text.c_str(), nullptr, MB_OK | MB_ICONWARNING, 0);
    }
    if (GetSafeHwnd())
        PostMessage(GetTavikImporterMsgUpdateUI());
    // StopImport sets both flags, so a stop by the user reads as aborted and not as failed.
    if (m_bFailed) {
        const std::wstring text =
            std::wstring(m_bAborted ? L"Import aborted" : L"Import failed") + L"\nOperation rolled back!";
        ShowAppMessageBox(text.c_str(), nullptr, MB_OK | MB_ICONERROR, 0);
    }
    HideProgress();
}

// Asks a running import to stop and returns without waiting for the thread; without a running
// import it does nothing. The flags are set before the thread is told, so that OnImportDone finds
// the abort already recorded.
void CTavikImportPgWork::StopImport()
{
    if (!IsImportRunning())
        return;
    m_bAborted = true;
    m_bFailed = true;
    for (CRowForVListCtrl* row : m_lcCleanup.GetRows())
        if (auto* table = dynamic_cast<CRowTables*>(row))
            table->SetProcessed(0);
    if (m_lcCleanup.GetSafeHwnd())
        m_lcCleanup.Invalidate(FALSE);
    ShowProgress(L"Stopping import and rollback...", 2000);
    if (CVTavikImportThread* thread = GetImportThread())
        thread->CancelImport();
    if (CTavikImportSheet* sheet = GetSheet())
        sheet->SetWizardButtons(PSWIZB_FINISH);
    if (GetSafeHwnd())
        PostMessage(GetTavikImporterMsgUpdateUI());
}

// Reacts only if the server being detached is the chosen destination. During an import the
// destination stays as it is.
void CTavikImportPgWork::OnDetachServer(std::uint16_t serverId)
{
    CTavikImportSheet* sheet = GetSheet();
    if (IsImportRunning() || !sheet || serverId != sheet->GetDestinationServerId())
        return;
    SetDestination(0);
    UpdateControls();
}

void CTavikImportPgWork::RebuildTableList(CVListCtrl& list, const TableList& tables)
{
    // The current step may point to a row that is about to be deleted; keeping it would leave
    // OnStatus and OnProgress with a dangling pointer.
    if (m_currentStep.pList == &list)
        m_currentStep = SStep();
    list.DeleteAllRows();
    for (const auto& [name, count] : tables) {
        auto row = std::make_unique<CRowTables>(name, count);
        if (list.AddRow(row.get()))
            static_cast<void>(row.release());
    }
}

void CTavikImportPgWork::SetTables(const TableList& source, const TableList& target)
{
    RebuildTableList(m_lcSource, source);
    RebuildTableList(m_lcCleanup, target);
}

// Shows the destination, allows or forbids the start and loads the table lists to match. Server id
// 0 means that there is no destination: the start is blocked and both lists are emptied. A call
// during an import is ignored, since the lists then hold the progress.
void CTavikImportPgWork::SetDestination(std::uint16_t serverId)
{
    if (IsImportRunning())
        return;
    std::wstring name = L"NOT AVAILABLE";
    if (serverId != 0) {
        const CKezDbServers* servers = CKezDbServers::GetInstance();
        const std::wstring* registered = servers ? servers->GetServerName(serverId) : nullptr;
        // A server id without a registered name gives an empty name, not the "NOT AVAILABLE" text,
        // which is kept for id 0.
        name = registered ? *registered : std::wstring();
    }
    // Kept in a member because the label may not exist yet; OnInitDialog shows it later.
    m_strDestination = L"Import to server " + name;
    if (m_stImportTo.GetSafeHwnd())
        m_stImportTo.SetWindowTextW(m_strDestination.c_str());
    CTavikImportSheet* sheet = GetSheet();
    if (sheet)
        sheet->m_bStartAllowed = serverId != 0;
    if (serverId != 0) {
        m_strStepLabel = L"Initializing";
        if (sheet)
            SetTables(sheet->m_listSourceTables, sheet->m_listTargetTables);
        else
            SetTables(TableList(), TableList());
    } else {
        SetTables(TableList(), TableList());
    }
    if (GetSafeHwnd()) {
        UpdateData(FALSE);
        UpdateControls();
    }
}

void CTavikImportPgWork::ClearAborted()
{
    m_bAborted = false;
    m_bFailed = false;
}

// The current step is dropped before the rows for the same reason as in RebuildTableList.
void CTavikImportPgWork::RemoveAllListRows()
{
    m_currentStep = SStep();
    for (CVListCtrl* list : {&m_lcLog, &m_lcSource, &m_lcCleanup})
        list->DeleteAllRows();
}

// Empties the lists, detaches the sheet from the application, hides it and has its window
// destroyed from the event loop. Without a sheet it stops after emptying the lists.
void CTavikImportPgWork::CloseWizard()
{
    RemoveAllListRows();
    CTavikImportSheet* sheet = GetSheet();
    if (!sheet)
        return;
    // The application's pointer is cleared only if it still refers to this sheet, so another
    // wizard that has taken its place is left alone.
    if (auto* app = dynamic_cast<CKezDbManagerApp*>(AfxGetApp()); app && app->GetTavikImportWizard() == sheet)
        app->ClearTavikImportWizard();
    sheet->ShowWindow(SW_HIDE);
    // The sheet deletes itself with this page once its window is gone: that waits until the
    // command that asked has returned through the sheet.
    QTimer::singleShot(0, sheet->GetWidget(), [hwnd = sheet->GetSafeHwnd()] {
        // The handle is looked up again because the window may already be gone when the timer
        // fires; the lookup then gives null and nothing is destroyed twice.
        if (CWnd* window = CWnd::FromHandlePermanent(hwnd))
            window->DestroyWindow();
    });
}

namespace {
// The second button, No, is the default, so pressing Enter by reflex does not close the dialog or
// cancel an import.
constexpr UINT kAskCancel = MB_YESNO | MB_ICONEXCLAMATION | MB_DEFBUTTON2 | MB_SYSTEMMODAL;
} // namespace

// There is nothing left to confirm once the import has been started or aborted.
bool CTavikImportPgWork::AsksBeforeClosing() const
{
    return !m_bAborted && !IsImportStarted();
}

BOOL CTavikImportPgWork::OnQueryCancel()
{
    // While there is an import thread the sheet must stay open, so the request is passed to
    // OnCancel, which may offer to stop the import, and the closing is refused.
    if (GetImportThread()) {
        OnCancel();
        return FALSE;
    }
    // The sheet resets its pages and ends once this allows it: the answer must be had here.
    if (!AsksBeforeClosing())
        return TRUE;
    if (ShowAppMessageBox(L"Close Tavik data import dialog?", L"Cancel", kAskCancel, 0) != IDYES)
        return FALSE;
    // When a property sheet is allowed to cancel it goes on to call OnCancel on its pages. The
    // flag makes that call return without a second question or a second CloseWizard.
    m_bCloseConfirmed = true;
    CloseWizard();
    return TRUE;
}

// With an import running, a Yes stops the import but leaves the wizard open so that the rollback
// can be followed. Otherwise it asks about closing, unless OnQueryCancel has already settled that.
void CTavikImportPgWork::OnCancel()
{
    if (IsImportRunning()) {
        if (ShowAppMessageBox(L"Do you really want to cancel the currently running import?", L"Cancel", kAskCancel,
                              0) == IDYES)
            StopImport();
        return;
    }
    if (m_bCloseConfirmed)
        return;
    if (AsksBeforeClosing() && ShowAppMessageBox(L"Close Tavik data import dialog?", L"Cancel", kAskCancel, 0) == IDYES)
        CloseWizard();
}

// The import thread has to be finished before the base class is called, after which the page
// object may no longer exist.
void CTavikImportPgWork::PostNcDestroy()
{
    WaitForImportThread();
    CTavikImportPgBase::PostNcDestroy();
}

// The rows are removed while the list controls still exist; Default then hands the message on to
// the normal handling of WM_CLOSE.
void CTavikImportPgWork::OnClose()
{
    RemoveAllListRows();
    Default();
}

void CTavikImportPgWork::OnOpenLogDirectory()
{
    const CTavikImportSheet* sheet = GetSheet();
    if (!sheet || sheet->m_strLogDirectory.empty())
        return;
    // The desktop's opener shows a folder in the file manager: the platform's "explore".
    const auto result = reinterpret_cast<INT_PTR>(
        ShellExecuteW(GetSafeHwnd(), L"open", sheet->m_strLogDirectory.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
    // ShellExecute reports success with a value above 32; anything up to 32 is an error code.
    if (result <= 32)
        ShowAppMessageBox((L"The log directory cannot be opened:\n" + sheet->m_strLogDirectory).c_str(), nullptr,
                          MB_OK | MB_ICONERROR, 0);
}

// Fits the two number columns first and gives the name column what is left. In a list 300 wide
// with entries at 60 and a processed content of 65, processed becomes max(70, 65) = 70 and the
// name gets 300 - 2 - 60 - 70 = 168.
void CTavikImportPgWork::SizeTableColumns(CVListCtrl& list)
{
    const int entries = static_cast<int>(list.GetColumnIndexById(CRowTables::eColEntries));
    const int processed = static_cast<int>(list.GetColumnIndexById(CRowTables::eColProcessed));
    const int name = static_cast<int>(list.GetColumnIndexById(CRowTables::eColName));
    list.AutoSizeColumns(entries);
    const int entriesWidth = list.GetColumnWidth(entries);
    // Never narrower than its own header and contents.
    list.AutoSizeColumns(processed);
    list.SetColumnWidth(processed, std::max(entriesWidth + kProcessedExtraWidth, list.GetColumnWidth(processed)));
    CRect client;
    list.GetClientRect(&client);
    const int rest = client.Width() - 2 - entriesWidth - list.GetColumnWidth(processed);
    // In a list too narrow for that, the name column keeps its width; a zero or negative one would
    // hide it.
    if (rest > 0)
        list.SetColumnWidth(name, rest);
}

// The Info column gets whatever the other log columns leave over. It is found by its id, so the
// calculation does not rely on its position.
void CTavikImportPgWork::SizeLogColumns(CVListCtrl& list)
{
    const int info = static_cast<int>(list.GetColumnIndexById(CRowImportLog::eColTavikText));
    CRect client;
    list.GetClientRect(&client);
    int rest = client.Width() - 2;
    for (int i = 0; i < list.GetColumnCount(); ++i)
        if (i != info)
            rest -= list.GetColumnWidth(i);
    if (rest > 0)
        list.SetColumnWidth(info, rest);
}

void CTavikImportPgWork::OnSize(UINT nType, int cx, int cy)
{
    CTavikImportPgBase::OnSize(nType, cx, cy);
    // Of the three lists the log is created last, so once it has a window the two table lists have
    // theirs as well.
    if (!m_lcLog.GetSafeHwnd())
        return;
    SizeTableColumns(m_lcCleanup);
    SizeTableColumns(m_lcSource);
    SizeLogColumns(m_lcLog);
}
