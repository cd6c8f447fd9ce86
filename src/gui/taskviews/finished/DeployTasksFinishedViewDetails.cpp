/*
 * Fills a details form for one finished deploy task: text fields from its journal record and a
 * list with a row for each file that failed. Set loads an entry, Init empties the pane, and both
 * go through DeleteRowsAndPools because the rows point into shared string pools. List commands
 * arrive from the context menu or a double click, are resolved to the first selected row, and then
 * act on servers by name. Opening and properties try the row's destination server first and the
 * record's source server second, with one message combining both failures. Deploying again
 * collects the selected rows and hands them to the action log as copies from the source server.
 */
#include "gui/taskviews/finished/DeployTasksFinishedViewDetails.h"

#include "base/abstractdata/ADPolicies.h"
#include "base/abstractdata/ADTexterDataAsTimeSpan.h"
#include "base/abstractdata/ADTimeVQZA.h"
#include "base/abstractdata/RowFiles.h"
#include "base/platform/win/MessageBox.h"
#include "base/serverdata/VQZServersData.h"
#include "base/servers/KezDbServer.h"
#include "base/servers/KezDbServers.h"
#include "base/utilities/FormatUtilities.h"
#include "base/utilities/KezDebug.h"
#include "base/utilities/TextConversion.h"
#include "gui/actionlog/ActionLogWorkerCopyEtcRowFiles.h"
#include "gui/controls/ContextMenu.h"
#include "gui/explore/tree/ExploreViewServersAndFolders.h"
#include "gui/platform/ui/MenuTemplate.h"
#include "gui/platform/ui/WaitCursor.h"
#include "gui/platform/ui/WinApp.h"
#include "gui/preferences/PageControls.h"
#include "gui/shell/frame/ExploreFrame.h"
#include "gui/shell/frame/MainFrame.h"
#include "gui/tasks/PropSheetDeploy.h"
#include "gui/taskviews/ListLayout.h"
#include "gui/taskviews/TaskRights.h"
#include "gui/taskviews/finished/DeployTasksFinishedView.h"
#include "gui/taskviews/finished/RowDeployTaskFinishedError.h"
#include "gui/taskviews/finished/RowJournalDeployTaskFinished.h"
#include "gui/taskviews/frames/DeployTasksFinishedFrame.h"

#include <algorithm>
#include <memory>

IMPLEMENT_DYNCREATE(CVDeployTasksFinishedViewDetails, "CVDeployTasksFinishedViewDetails", CView)

namespace {

using FinishedDetails = CVDeployTasksFinishedViewDetails;
using FinishedDetailsBase = CVViewWithMasterFrameBase<CVDeployTasksFinishedFrame, CVDeployTasksFinishedView>;
using Outcome = CVDeployTasksFinishedViewDetails::EOutcome;
using kez::ui::MenuItem;
using kez::ui::MenuSeparator;

// The doubled ampersand shows as a single one, because a group box caption treats a lone ampersand
// as a mnemonic mark. Set appends the row count to this text and Init restores it bare.
constexpr const wchar_t* kGroupErrors = L"Errors && Warnings";

// Tied to the view by kMenuResource, which OnContextMenu passes on when it tracks the menu. The
// three command ids run from 33351 to 33353 without a gap, and the message map routes exactly that
// range, so a command with an id outside it would not reach OnCommandRange.
const kez::ui::CMenuTemplateRegistrar g_detailsContextMenu(
    FinishedDetails::kMenuResource,
    {kez::ui::MenuPopup(L"", {
                                 MenuItem(FinishedDetails::kCmdDeploy, L"&Deploy..."),
                                 MenuSeparator(),
                                 MenuItem(FinishedDetails::kCmdOpenInExplorer, L"Open in &explorer"),
                                 MenuSeparator(),
                                 MenuItem(FinishedDetails::kCmdProperties, L"&Properties..."),
                             })});

// Label and value of the general group, in dialog units.
struct SFinishedLine
{
    const wchar_t* label;
    UINT labelId;
    UINT valueId;
    int y;
    int valueWidth;
};
// The order matters beyond the layout: CreateControls puts each label at an even index of
// m_statics and its value at the following odd one, and OnInitialUpdate anchors them by that
// pairing. The name value is only 76 units wide, so it ends at 148, just before the Properties
// button at 150.
constexpr SFinishedLine kLines[] = {
    {L"Name:", FinishedDetails::kIdStName, FinishedDetails::kIdName, 14, 76},
    {L"Deploy agent:", FinishedDetails::kIdStDeployAgent, FinishedDetails::kIdDeployAgent, 24, 126},
    {L"Source server:", FinishedDetails::kIdStSourceServer, FinishedDetails::kIdSourceServer, 34, 126},
    {L"Owner:", FinishedDetails::kIdStOwner, FinishedDetails::kIdOwner, 44, 126},
    {L"Duration:", FinishedDetails::kIdStDuration, FinishedDetails::kIdDuration, 54, 126},
    {L"Status:", FinishedDetails::kIdStStatus, FinishedDetails::kIdStatus, 64, 72},
};
// The controls that Init blanks. A value field added to the form needs its id here too, or it
// keeps showing the previous task's text after the pane is emptied.
constexpr UINT kFinishedValueIds[] = {FinishedDetails::kIdName,         FinishedDetails::kIdDeployAgent,
                                      FinishedDetails::kIdSourceServer, FinishedDetails::kIdOwner,
                                      FinishedDetails::kIdDuration,     FinishedDetails::kIdStatus,
                                      FinishedDetails::kIdProcessed};

// Logged-in servers that count for a direct copy.
std::uint16_t LoggedInServers()
{
    return CKezDbServers::Instance()->GetNumberOfServers(true, false, false);
}

// The logged-in server of the name and its id; null when the user is not logged into it.
CKezDbServer* LoggedInServer(const std::wstring& name, std::uint16_t& id)
{
    CKezDbServer* server = nullptr;
    // An id of 0 stands for no such server. The id is written in every case, so callers may pass
    // an uninitialised one, and an empty name never reaches the lookup.
    id = name.empty() ? 0 : CKezDbServers::Instance()->GetServerIdByName(name, &server);
    return id != 0 ? server : nullptr;
}

ADTexterDataLocaleDateTime ErrorTimeTexter()
{
    return {true, true, false, L" ", L"", L"N/A", true, false, false};
}

} // namespace

// The detail set orders its elements through a plain function pointer. Without this initialiser
// the pointer would be null and the first insertion that has to compare would call through it.
SFinishedTaskErrorPools::SFinishedTaskErrorPools() : m_setDetails(&KezAD::ADValueTraits<SDbErrorDetail>::IsLess) {}

// Frees the strings and details that error rows hold by pointer, so no row may be used after this
// call.
void SFinishedTaskErrorPools::Clear()
{
    m_setFileTypes.clear();
    m_setDestinations.clear();
    m_setMessages.clear();
    m_setDetails.clear();
}

BEGIN_MESSAGE_MAP(CVDeployTasksFinishedViewDetails, FinishedDetailsBase)
ON_WM_CREATE()
ON_WM_DESTROY()
ON_WM_SIZE()
ON_WM_CONTEXTMENU()
ON_COMMAND_RANGE(CVDeployTasksFinishedViewDetails::kCmdDeploy, CVDeployTasksFinishedViewDetails::kCmdProperties,
                 &CVDeployTasksFinishedViewDetails::OnCommandRange)
ON_NOTIFY(NM_DBLCLK, CVDeployTasksFinishedViewDetails::kIdLcErrors,
          &CVDeployTasksFinishedViewDetails::OnDblclkLcErrorsErrors)
ON_COMMAND(CVDeployTasksFinishedViewDetails::kIdPbProperties, &CVDeployTasksFinishedViewDetails::OnPbProperties)
END_MESSAGE_MAP()

CVDeployTasksFinishedViewDetails::CVDeployTasksFinishedViewDetails() : FinishedDetailsBase(kTemplateId) {}

CVDeployTasksFinishedViewDetails::~CVDeployTasksFinishedViewDetails()
{
    // Rows are added only while the list has a window, and OnDestroy removes them while it still
    // exists. This call covers a view whose OnDestroy never ran.
    DeleteRowsAndPools();
}

// ---- Creation and destruction ----

int CVDeployTasksFinishedViewDetails::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    if (FinishedDetailsBase::OnCreate(lpCreateStruct) == -1)
        return -1;
    // The template size is in dialog units, so it is converted to pixels before it becomes the
    // scroll size. A pane smaller than the 210 by 154 unit design then scrolls instead of cutting
    // controls off.
    const RECT design = ::DialogUnitsToPixels(0, 0, kTemplateWidth, kTemplateHeight);
    SetScrollSizes(MM_TEXT, CSize(design.right - design.left, design.bottom - design.top));
    // Returning -1 from WM_CREATE makes Windows destroy the window, so the pane never appears with
    // only some of its controls.
    if (!CreateControls())
        return -1;
    m_list.SetExtendedStyle(m_list.GetExtendedStyle() | LVS_EX_FULLROWSELECT | LVS_EX_HEADERDRAGDROP);
    DefineColumns();
    m_list.DisplayAllColumns();
    // Has to follow DisplayAllColumns, which would otherwise bring the UUID column back.
    m_list.RemoveColumn(CRowDeployTaskFinishedError::eColFileId);
    m_list.SetUniqueKeyMode(CVListCtrl::eKeyModePlain);
    Init();
    return 0;
}

// Builds the whole form in code, in dialog units. Each call stands to the left of "&& ok", so a
// control is still attempted after an earlier one failed, and the failure is remembered for the
// result.
bool CVDeployTasksFinishedViewDetails::CreateControls()
{
    using kez::preferences::CreatePageControl;
    CWnd& form = *this;
    bool ok = CreatePageControl(m_gbGeneral, form, L"Button", L"General", 0, kIdGbGeneral, 6, 4, 198, 80);
    std::size_t next = 0;
    for (const SFinishedLine& line : kLines) {
        ok = CreatePageControl(m_statics[next++], form, L"Static", line.label, SS_LEFT | SS_NOPREFIX, line.labelId, 12,
                               line.y, 58, 8) &&
             ok;
        // SS_NOPREFIX shows an ampersand in a task or server name as it is, and SS_WORDELLIPSIS
        // shortens a value too long for its field.
        ok = CreatePageControl(m_statics[next++], form, L"Static", L"", SS_LEFT | SS_NOPREFIX | SS_WORDELLIPSIS,
                               line.valueId, 72, line.y, line.valueWidth, 8) &&
             ok;
    }
    ok = CreatePageControl(m_statics[next++], form, L"Static", L"", SS_LEFT | SS_NOPREFIX | SS_WORDELLIPSIS,
                           kIdProcessed, 72, 72, 126, 8) &&
         ok;
    // Starts disabled like the list below. Set enables both once a task is shown and Init disables
    // them again, so the user cannot press the button before there is a record.
    ok = CreatePageControl(m_pbProperties, form, L"Button", L"Properties...", WS_TABSTOP | WS_DISABLED, kIdPbProperties,
                           150, 12, 48, 12) &&
         ok;
    ok = CreatePageControl(m_gbErrors, form, L"Button", kGroupErrors, 0, kIdGbErrors, 6, 88, 198, 60) && ok;
    // LVS_OWNERDATA makes this a virtual list: the Windows control knows only how many items there
    // are, and the row objects stay with m_list. LVS_SHOWSELALWAYS keeps the selection visible
    // when the focus moves elsewhere.
    ok = CreatePageControl(m_list, form, L"ListView", L"",
                           WS_TABSTOP | WS_BORDER | WS_DISABLED | LVS_REPORT | LVS_OWNERDATA | LVS_SHOWSELALWAYS,
                           kIdLcErrors, 12, 100, 186, 42) &&
         ok;
    // Six lines give 12 statics and the processed text is the 13th, which matches the array's
    // fixed size. A line added to kLines needs two more elements in m_statics, since the indexing
    // above is not range checked.
    return ok && next == m_statics.size();
}

void CVDeployTasksFinishedViewDetails::DefineColumns()
{
    const KezAD::ADTexterBase& plain = KezAD::GetPlainTexter();
    const KezAD::ADLesserBase& plainLesser = KezAD::GetPlainLesser();
    const ADTexter<CTimeVQZA, ADTexterDataLocaleDateTime> timeTexter(ErrorTimeTexter());
    const SVListCtrlColumnNullInfo order(plainLesser, KezAD::GetGlobalDefaultNullLesser());
    // Takes what differs between the columns; alignment, null text and ordering are shared. Error
    // time differs only in its texter, so it too is ordered by the plain lesser.
    const auto column = [&](std::int32_t id, const wchar_t* title, std::uint32_t width, bool flag,
                            const KezAD::ADTexterBase& texter) {
        const SVListCtrlColumnADInfo text(texter, KezAD::GetGlobalDefaultNullTexter(), L"N/A");
        return std::make_pair(id, SVListCtrlColumn(id, title, width, SVListCtrlColumn::kAlignLeft, flag, text, order,
                                                   false, 0, false, 0xF7F7F7, true, true, true));
    };
    using Row = CRowDeployTaskFinishedError;
    m_list.SetColumns({
        column(Row::eColFileName, L"Object", 120, true, plain),
        column(Row::eColFileType, L"Type", 80, true, plain),
        column(Row::eColDestination, L"Destination", 140, true, plain),
        column(Row::eColErrorMessage, L"Error message", 160, true, plain),
        column(Row::eColErrorDetail, L"Error details", 80, true, plain),
        column(Row::eColErrorTime, L"Error time", 114, true, timeTexter),
        column(Row::eColOnDestination, L"On destination?", 94, true, plain),
        column(Row::eColFileId, L"UUID", 220, false, plain),
    });
}

void CVDeployTasksFinishedViewDetails::OnInitialUpdate()
{
    FinishedDetailsBase::OnInitialUpdate();
    // With 13 statics, i runs over 0, 2, 4 up to 10 and leaves index 12, the processed text
    // without a label, for the call after the loop. Labels keep their place while values widen
    // with the pane.
    for (std::size_t i = 0; i + 1 < m_statics.size(); i += 2) {
        AddAnchor(&m_statics[i], TOP_LEFT);
        AddAnchor(&m_statics[i + 1], TOP_LEFT, TOP_RIGHT);
    }
    AddAnchor(&m_statics.back(), TOP_LEFT, TOP_RIGHT);
    AddAnchor(&m_gbGeneral, TOP_LEFT, TOP_RIGHT);
    AddAnchor(&m_pbProperties, TOP_RIGHT);
    AddAnchor(&m_gbErrors, TOP_LEFT, BOTTOM_RIGHT);
    AddAnchor(m_list.GetSafeHwnd(), TOP_LEFT, BOTTOM_RIGHT);
}

void CVDeployTasksFinishedViewDetails::OnSize(UINT nType, int cx, int cy)
{
    HandleSize(nType, MAKELPARAM(cx, cy));
}

void CVDeployTasksFinishedViewDetails::OnDestroy()
{
    // Hidden first, so that removing the rows is not visible. The rows have to go now, while the
    // child list still has its window, because DeleteRowsAndPools leaves a list without a window
    // alone.
    ShowWindow(SW_HIDE);
    DeleteRowsAndPools();
    CResizableFormView::OnDestroy();
}

void CVDeployTasksFinishedViewDetails::DeleteRowsAndPools()
{
    if (m_list.GetSafeHwnd())
        m_list.DeleteAllRows(true, true);
    // The rows refer into the pools: they go first.
    m_pools.Clear();
}

// Loading and saving use the same subkey, so a layout is found again only when both are given the
// same key.
void CVDeployTasksFinishedViewDetails::LoadListSettings(const std::wstring& key)
{
    kez::taskviews::LoadListLayout(m_list, key, kListSettingsKey, KezDebug::eInvalidCaseValue);
}

void CVDeployTasksFinishedViewDetails::SaveListSettings(const std::wstring& key)
{
    kez::taskviews::SaveListLayout(m_list, key, kListSettingsKey, KezDebug::eInvalidCaseValue);
}

void CVDeployTasksFinishedViewDetails::SetPaneCaption(const std::wstring& caption)
{
    // The pane is reached through the master frame and its panes manager. If any link is missing,
    // the caption silently stays as it was.
    CVDeployTasksFinishedFrame* frame = GetSafeHwnd() ? GetMasterFrame() : nullptr;
    auto* panes = frame ? dynamic_cast<CVDockablePanesManagerStandard*>(frame->GetPanesManager()) : nullptr;
    if (CWnd* pane = panes ? panes->GetDetailsPane() : nullptr)
        pane->SetWindowText(caption.c_str());
}

void CVDeployTasksFinishedViewDetails::SetText(UINT id, const std::wstring& text)
{
    // An id without a control is skipped, so callers need not check that the control was created.
    if (CWnd* control = GetDlgItem(static_cast<int>(id)))
        control->SetWindowText(text.c_str());
}

// ---- Contents ----

void CVDeployTasksFinishedViewDetails::Init()
{
    // A null entry id is the mark of an empty pane, so repeated calls cost nothing.
    if (m_uuidEntry.IsNull())
        return;
    SetPaneCaption(kNoneSelectedCaption);
    // Only the id is reset. m_record keeps the last task's data, so GetRecord describes the shown
    // task only while GetEntryUuid is not null.
    m_uuidEntry = CUUID();
    for (UINT id : kFinishedValueIds)
        SetText(id, L"");
    DeleteRowsAndPools();
    if (m_list.GetSafeHwnd())
        m_list.EnableWindow(FALSE);
    SetText(kIdGbErrors, kGroupErrors);
    if (m_pbProperties.GetSafeHwnd())
        m_pbProperties.EnableWindow(FALSE);
}

std::wstring CVDeployTasksFinishedViewDetails::FormatDuration(std::int64_t start, std::int64_t end)
{
    // Zero counts as a missing time. Equal times are valid and give a span of zero rather than
    // "Unavailable".
    if (start == 0 || end == 0 || start > end)
        return L"Unavailable";
    std::wstring text;
    ADTexterDataAsTimeSpan().GetText(text, CTimeVQZA(end - start));
    return text;
}

// One file gives "At least 1 object processed so far" in state 1, "1 object processed" in states 2
// and 3, and "1 object processed until cancellation" in state 4. Outside 1 to 4 the count is not
// shown at all.
std::wstring CVDeployTasksFinishedViewDetails::FormatProcessedText(std::int32_t status, std::int32_t files)
{
    if (status < 1 || status > 4)
        return ADTexterDataDeployTaskFinishedUnexpectedDetails::GetText(status);
    std::wstring text = files == 1 ? L"1 object processed" : KezUtilities::FormatNumber(files) + L" objects processed";
    if (status == 1)
        text = L"At least " + text + L" so far";
    else if (status == 4)
        text += L" until cancellation";
    return text;
}

// State 0 or 5, for example, reads "Finished unexpectedly" here, while FormatProcessedText puts
// the reason into the line below.
std::wstring CVDeployTasksFinishedViewDetails::FormatStatusText(std::int32_t status)
{
    // The journal list's texts of the plain states; every other state without its code.
    if (status >= 1 && status <= 4)
        return ADTexterDataDeployTaskFinishedStatus::GetText(status);
    return L"Finished unexpectedly";
}

void CVDeployTasksFinishedViewDetails::Set(const CUUID& entry, const SDeployTaskFinishedData& record,
                                           std::vector<SDeployTaskUnsuccessfulFile>* files)
{
    if (entry.IsNull())
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"A journal entry without its id", true);
    // Returns before files is touched, so the caller's vector keeps its elements. To show changed
    // data under the same id, call Init first.
    if (entry == m_uuidEntry)
        return;
    CWaitCursor wait;
    SetPaneCaption(L"Details of finished deploy task '" + record.taskName + L"'");
    // Must come before the pools are filled again, since the old rows still point to the old
    // values.
    DeleteRowsAndPools();
    m_uuidEntry = entry;
    m_record = record;
    SetText(kIdName, record.taskName);
    SetText(kIdDeployAgent, record.host);
    SetText(kIdSourceServer, record.sourceServer);
    SetText(kIdOwner, record.taskOwner);
    SetText(kIdDuration, FormatDuration(record.startTime, record.endTime));
    SetText(kIdStatus, FormatStatusText(record.taskStatus));
    SetText(kIdProcessed, FormatProcessedText(record.taskStatus, record.filesProcessed));

    // Taking files from the back makes each removal cheap and frees the source data while the rows
    // grow. The rows are therefore added in the reverse order of the vector.
    while (files && !files->empty()) {
        const SDeployTaskUnsuccessfulFile& file = files->back();
        // insert returns the existing element for a duplicate, so ten files with the same type
        // share one string. Elements of a std::set never move, which keeps these pointers valid
        // through later insertions.
        const std::wstring* type = &*m_pools.m_setFileTypes.insert(file.fileType).first;
        const std::wstring* destination = &*m_pools.m_setDestinations.insert(file.destinationServer).first;
        const std::wstring* message = &*m_pools.m_setMessages.insert(file.errorMessage).first;
        const SDbErrorDetail* detail = &*m_pools.m_setDetails.insert(file.internalError).first;
        // Built before pop_back, because file is a reference to the vector's last element. If the
        // list has no window or refuses the row, the unique_ptr deletes it at the end of the pass.
        auto row = std::make_unique<CRowDeployTaskFinishedError>(
            file.fileId, file, type, destination, message, CTimeVQZA(file.errorTime), detail, file.onDestinationServer);
        files->pop_back();
        // The list owns the row once it took it.
        if (m_list.GetSafeHwnd() && m_list.AddRow(row.get()))
            (void)row.release();
    }
    // Counts the rows in the list, as files is empty by now and a refused row should not be
    // included. Three rows give "Errors & Warnings (3)" on screen.
    SetText(kIdGbErrors, std::wstring(kGroupErrors) + L" (" + std::to_wstring(m_list.GetRowCount()) + L")");
    if (m_list.GetSafeHwnd())
        m_list.EnableWindow(TRUE);
    if (m_pbProperties.GetSafeHwnd())
        m_pbProperties.EnableWindow(TRUE);
}

// ---- Context menu and commands ----

void CVDeployTasksFinishedViewDetails::OnContextMenu(CWnd* pWnd, CPoint point)
{
    if (!ContextMenuPointInControl(m_list, pWnd, point))
        return;
    TrackContextMenu(*this, kMenuResource, point, [this](CMenu& popup) { PrepareContextMenu(popup); });
}

void CVDeployTasksFinishedViewDetails::PrepareContextMenu(CMenu& popup)
{
    // With three rows selected and two servers logged in, only Deploy stays available. With one
    // row, Properties becomes the default item, matching what a double click does.
    const UINT selected = m_list.GetSafeHwnd() ? m_list.GetSelectedCount() : 0;
    if (selected != 1) {
        popup.EnableMenuItem(kCmdOpenInExplorer, MF_BYCOMMAND | MF_GRAYED);
        popup.EnableMenuItem(kCmdProperties, MF_BYCOMMAND | MF_GRAYED);
    } else {
        popup.SetDefaultItem(kCmdProperties);
    }
    // A direct copy needs a source and a different target, hence at least two logged-in servers.
    if (selected == 0 || LoggedInServers() < 2)
        popup.EnableMenuItem(kCmdDeploy, MF_BYCOMMAND | MF_GRAYED);
}

void CVDeployTasksFinishedViewDetails::OnCommandRange(UINT id)
{
    OnContextMenuCommands(id);
}

// Writes the index even when the result is null: -1 stands for no selection. Callers treat null as
// nothing to do.
CRowDeployTaskFinishedError* CVDeployTasksFinishedViewDetails::FirstSelectedErrorRow(int* index)
{
    const int first = m_list.GetSafeHwnd() ? m_list.GetNextItem(-1, LVNI_SELECTED) : -1;
    if (index)
        *index = first;
    return first >= 0 ? dynamic_cast<CRowDeployTaskFinishedError*>(m_list.GetRowAt(static_cast<std::uint64_t>(first)))
                      : nullptr;
}

void CVDeployTasksFinishedViewDetails::OnContextMenuCommands(UINT id)
{
    // The selection is read again when the command arrives. Explorer and Properties act on this
    // first row only, while Deploy goes on from it through the rest of the selection.
    int index = -1;
    if (!FirstSelectedErrorRow(&index))
        return;
    switch (id) {
    case kCmdDeploy:
        DoDeployDirectCopy(index);
        break;
    case kCmdOpenInExplorer:
        DoOpenInExplorer(index);
        break;
    case kCmdProperties:
        DoShowFileProperties(index);
        break;
    default:
        break;
    }
}

void CVDeployTasksFinishedViewDetails::OnDblclkLcErrorsErrors(NMHDR* pNMHDR, LRESULT* pResult)
{
    if (pResult)
        *pResult = 0;
    const auto* activate = reinterpret_cast<const NMITEMACTIVATE*>(pNMHDR);
    if (!activate) {
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"A double click without its notification", true);
        return;
    }
    // A double click on the empty area below the rows reports item -1 and must not open the row
    // that happens to be selected.
    if (activate->iItem < 0)
        return;
    int index = -1;
    if (FirstSelectedErrorRow(&index))
        DoShowFileProperties(index);
}

void CVDeployTasksFinishedViewDetails::DoDeployDirectCopy(int firstSelected)
{
    // Repeats the menu's condition, because this public method can be called without the menu and
    // servers may have been logged out since it opened.
    if (LoggedInServers() < 2)
        return;
    const std::wstring& name = m_record.sourceServer;
    if (name.empty()) {
        AfxMessageBox(L"Sorry,\nDDC is not possible,\nbecause we do not have a source server available.", MB_OK);
        return;
    }
    std::uint16_t sourceId = 0;
    // Beyond the check, this call supplies sourceId, which the type lookup and the action log
    // below need.
    if (!LoggedInServer(name, sourceId)) {
        AfxMessageBox(
            (L"DDC is not possible,\nbecause you are not logged into the source server '" + name + L"'.").c_str(),
            MB_OK);
        return;
    }
    std::vector<std::unique_ptr<CRowFiles>> files;
    // GetNextItem searches after the given index and ends with -1. With rows 2, 5 and 6 selected
    // the loop visits 2, 5, 6 and stops; a negative start skips it entirely.
    for (int index = firstSelected; index >= 0; index = m_list.GetNextItem(index, LVNI_SELECTED)) {
        const auto* row =
            dynamic_cast<const CRowDeployTaskFinishedError*>(m_list.GetRowAt(static_cast<std::uint64_t>(index)));
        if (!row)
            continue;
        // The type name is resolved on the source server, since that is the server the new rows
        // refer to.
        const unsigned short type = CVQZServersData::GetServerTypeIdByName(sourceId, row->GetType());
        files.push_back(std::make_unique<CRowFiles>(sourceId, row->GetUUID(), row->GetName(), type, 0, false));
    }
    if (files.empty())
        return;
    std::vector<CRow*> rows;
    rows.reserve(files.size());
    // These pointers are borrowed: files owns the rows and deletes them when this function
    // returns.
    for (const auto& file : files)
        rows.push_back(file.get());
    CActionLogWorkerCopyEtcRowFiles::OpenActionLog(sourceId, rows, 0, CUUID(), 3, AfxGetMainWnd(), true, nullptr,
                                                   nullptr);
}

std::wstring CVDeployTasksFinishedViewDetails::GetObjectKindText(const std::wstring& typeName)
{
    if (typeName.empty())
        return L"object";
    // The comparison is exact and case-sensitive, so any other non-empty name, even "project" in
    // lower case, gives "file".
    if (typeName == L"Project")
        return L"project";
    if (typeName == L"Folder")
        return L"folder";
    return L"file";
}

// Expects a failed source: any outcome other than eNotLoggedIn is worded as the object not
// existing there. A null onDestination means the destination was not tried and leaves it out of
// the text. With eNotThere on the destination and eNotLoggedIn on the source, the reason reads
// that it does not exist on the destination server and you are not logged into the source server.
std::wstring CVDeployTasksFinishedViewDetails::FormatFailureMessage(bool explorer, const std::wstring& kind,
                                                                    const std::wstring& name, EOutcome onSource,
                                                                    const std::wstring& source,
                                                                    const EOutcome* onDestination,
                                                                    const std::wstring& destination)
{
    std::wstring text =
        explorer ? L"Sorry,\nthe " + kind + L" '" + name + L"' cannot be opened in explorer,\nbecause "
                 : L"Sorry,\nthe properties of the " + kind + L" '" + name + L"' cannot be displayed,\nbecause ";
    const std::wstring onD = L"\n'" + destination + L"'\n";
    const bool notLoggedIntoD = onDestination && *onDestination == Outcome::eNotLoggedIn;
    if (onSource == Outcome::eNotLoggedIn) {
        if (!onDestination)
            text += L"you are not logged into the source";
        else if (notLoggedIntoD)
            text += L"you are neither logged into the destination server" + onD + L"nor into the source";
        else
            text += L"it does not exist on the destination server" + onD + L"and you are not logged into the source";
        return text + L" server\n'" + source + L"'.";
    }
    if (!onDestination)
        text += L"it does not exist on the source";
    else if (notLoggedIntoD)
        text += L"you are not logged into the destination server" + onD + L"and it does not exist on the source";
    else
        text += L"it does neither exist on the destination server" + onD + L"nor on the source";
    return text + L" server\n'" + source + L"'\nanymore.";
}

void CVDeployTasksFinishedViewDetails::DoOpenInExplorer(int index)
{
    RunFileCommand(index, true);
}

void CVDeployTasksFinishedViewDetails::DoShowFileProperties(int index)
{
    RunFileCommand(index, false);
}

// Shared by both commands, with explorer selecting the operation and the wording. The source is
// tried only if the destination was skipped or failed, and a success on either server ends the
// command without a message.
void CVDeployTasksFinishedViewDetails::RunFileCommand(int index, bool explorer)
{
    const auto* row =
        index >= 0
            ? dynamic_cast<const CRowDeployTaskFinishedError*>(m_list.GetRowAt(static_cast<std::uint64_t>(index)))
            : nullptr;
    if (!row)
        return;
    const std::wstring type = row->GetType();
    const std::wstring name = row->GetName();
    const CUUID file = row->GetUUID();
    const std::wstring kind = GetObjectKindText(type);
    const std::wstring prefix =
        explorer ? L"Sorry,\nthe " + kind + L" '" + name + L"' cannot be opened in explorer,\n"
                 : L"Sorry,\nthe properties of the " + kind + L" '" + name + L"' cannot be displayed,\n";
    // Without an id no server can be asked for the object, so this is reported before any server
    // is tried.
    if (file.IsNull()) {
        AfxMessageBox((prefix + L"because it has an invalid UUID.").c_str(), MB_OK);
        return;
    }
    const auto run = [&](const std::wstring& server) {
        return explorer ? OpenInExplorerOnServer(server, file, type) : ShowPropertiesOnServer(server, file, type, name);
    };
    std::wstring destination;
    // The initial eDone is only a placeholder. An empty destination marks the attempt as not made,
    // and the message then gets null instead of this value.
    Outcome onDestination = Outcome::eDone;
    if (row->IsOnDestination() && !row->GetDestination().empty()) {
        destination = row->GetDestination();
        onDestination = run(destination);
        if (onDestination == Outcome::eDone)
            return;
    }
    const std::wstring& source = m_record.sourceServer;
    if (source.empty()) {
        AfxMessageBox((prefix + L"because the source server is not known.").c_str(), MB_OK);
        return;
    }
    const Outcome onSource = run(source);
    if (onSource == Outcome::eDone)
        return;
    const std::wstring text = FormatFailureMessage(explorer, kind, name, onSource, source,
                                                   destination.empty() ? nullptr : &onDestination, destination);
    AfxMessageBox(text.c_str(), MB_OK);
}

Outcome CVDeployTasksFinishedViewDetails::OpenInExplorerOnServer(const std::wstring& serverName, const CUUID& file,
                                                                 const std::wstring& type)
{
    std::uint16_t id = 0;
    CKezDbServer* server = LoggedInServer(serverName, id);
    if (!server)
        return Outcome::eNotLoggedIn;
    // The journal's type name is tried first. If this server does not know it, the object itself
    // is looked up by id, and only when that also gives 0 does it count as not there.
    std::uint16_t typeId = CVQZServersData::GetServerTypeIdByName(id, type);
    if (typeId == 0)
        typeId = server->GetTypeEx(file);
    if (typeId == 0)
        return Outcome::eNotThere;
    // A folder or project is found through its parent (the server's root at the top).
    CRowFiles::SFolderLinksOptions options;
    options.parentOnly = typeId == CRowFiles::kTypeFolder || typeId == CRowFiles::kTypeProject;
    std::vector<CRowFiles> links;
    CRowFiles::GetFolderLinks(id, file, links, options);
    if (links.empty())
        return Outcome::eNotThere;
    auto* main = dynamic_cast<CMainFrame*>(AfxGetMainWnd());
    CVExploreFrame* explore = main ? main->GetExploreFrame() : nullptr;
    auto* tree = dynamic_cast<CVExploreViewServersAndFolders*>(CVExploreFrame::GetViewServersAndFolders(explore));
    // Without the tree nothing can be selected on any server. Reporting eDone keeps the caller
    // from trying the source and from claiming that the object no longer exists.
    if (!tree)
        return Outcome::eDone;
    return tree->SelectFolderOrProject(id, links.front().GetUUID(), nullptr, file) ? Outcome::eDone
                                                                                   : Outcome::eNotThere;
}

Outcome CVDeployTasksFinishedViewDetails::ShowPropertiesOnServer(const std::wstring& serverName, const CUUID& file,
                                                                 const std::wstring& type, const std::wstring& name)
{
    (void)type;
    std::uint16_t id = 0;
    CKezDbServer* server = LoggedInServer(serverName, id);
    if (!server)
        return Outcome::eNotLoggedIn;
    // The type comes from the server's own data, not from the row's type name, so it also tells
    // whether the object still exists there: 0 means it does not.
    const std::uint16_t typeId = server->GetTypeEx(file);
    if (typeId == 0)
        return Outcome::eNotThere;
    // The name from the journal wins, even if the object has since been renamed; the server is
    // asked only when the row has none.
    const std::wstring shown = name.empty() ? server->GetName(file) : name;
    if (shown.empty())
        return Outcome::eNotThere;
    auto* main = dynamic_cast<CMainFrame*>(AfxGetMainWnd());
    if (!main)
        return Outcome::eDone;
    // A temporary row on the stack that describes the object for the call below and is gone when
    // this function returns.
    CRowFiles row(id, file, shown, typeId, server->GetFileSize(file), false);
    return main->ShowPropertiesOfRow(this, &row) ? Outcome::eDone : Outcome::eNotThere;
}

void CVDeployTasksFinishedViewDetails::OnPbProperties()
{
    bool editable = false;
    std::uint16_t id = 0;
    if (!m_record.sourceServer.empty()) {
        // The sheet is displayed in either case. Without a known, logged-in source server editable
        // stays false, and with one the task's owner helps decide whether it may be changed.
        if (CKezDbServer* server = LoggedInServer(m_record.sourceServer, id))
            editable = kez::taskviews::MayChangeTask(id, *server, m_record.taskOwner);
    }
    CPropSheetDeploy::Display(this, 12, &id, m_record.taskId, true, editable, 0);
}
