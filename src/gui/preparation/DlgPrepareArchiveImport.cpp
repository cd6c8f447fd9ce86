/*
 * Runs the import analysis dialog: it builds its controls in code, starts an analysis thread and
 * hands the user's decision to the parent window. The thread runs the analysis object, which shows
 * its progress through CDisplay and asks for archive data through RunContentJob and
 * RunReferencesJob. Those queue a job on the UI thread and block on m_hJobFinished, while
 * HandleJobMessage, on the UI thread, stores what the job delivers under m_jobLock and sets the
 * event; the Take methods then pass the results to the analysis. m_bStop ends this cycle and is
 * set by RequestStop, whichever way the dialog is closed. The closing order is RequestStop, the
 * thread's finished message, OnDestroy, then PostNcDestroy, which posts the result and deletes the
 * dialog once the thread has ended.
 */
#include "gui/preparation/DlgPrepareArchiveImport.h"

#include "base/abstractdata/RowFiles.h"
#include "base/abstractdata/VJobMessageArchiveGetContentStarted.h"
#include "base/abstractdata/VJobMessageArchiveGotContent.h"
#include "base/abstractdata/VJobMessageArchiveGotReferences.h"
#include "base/abstractdata/VJobMessageArchiveLoadAllFinished.h"
#include "base/abstractdata/VJobMessageArchiveOnNotify.h"
#include "base/archives/ArchiveImportOptions.h"
#include "base/archives/VArchivesInterface.h"
#include "base/archives/VJobArchiveGetContent.h"
#include "base/archives/VJobArchiveGetReferences.h"
#include "base/archives/VQZMArchive.h"
#include "base/platform/kezdbi/VDBAdmin.h"
#include "base/platform/win/Kernel.h"
#include "base/platform/win/MessageBox.h"
#include "base/platform/win/Messages.h"
#include "base/servers/KezDbServer.h"
#include "base/servers/KezDbServers.h"
#include "base/utilities/FormatUtilities.h"
#include "base/utilities/KezDebug.h"
#include "base/utilities/ProcessUtilities.h"
#include "base/utilities/TextConversion.h"
#include "gui/controls/KezDbManagerApp.h"
#include "gui/controls/PersistentWaitCursor.h"
#include "gui/platform/ui/Beep.h"
#include "gui/platform/ui/ControlDefs.h"
#include "gui/platform/ui/Menu.h"
#include "gui/platform/ui/MessageMap.h"
#include "gui/platform/ui/UiThread.h"
#include "gui/platform/ui/WinApp.h"
#include "gui/platform/ui/WinThread.h"
#include "gui/preparation/PrepDialogConstants.h"
#include "gui/preparation/PreparationDialogDisplay.h"
#include "gui/properties/PropPageObjectNavigation.h"
#include "gui/shell/seams/ArchiveViewSeams.h"

#include <QPushButton>

#include <algorithm>
#include <climits>
#include <thread>
#include <utility>

namespace {

using NVServerCopyEtcAnalysis::CRowWarning;
using NVServerCopyEtcAnalysis::CTreeEntrySource;

// The main bar's marquee step time.
constexpr int kMarqueeIntervalMs = 100;

using kez::preparation::ControlCommand;
using kez::preparation::MenuCommand;
constexpr COLORREF kWhite = 0xFFFFFF;
// Width and height in dialog units, not pixels; the constructor converts them.
constexpr int kImportWidth = 460;
constexpr int kImportHeight = 376;

constexpr const wchar_t* kImportCaption = L"Import from archive - Analysis & Options";
constexpr const wchar_t* kThreadFailed = L"Sorry,\na problem occured while trying to do the preperation and analysis.";

// Windows gives the same number to every registration of the same text. The thread posts this
// message as its last act.
const UINT s_uiMessageImportAnalyzeFinished =
    ::RegisterWindowMessageW(L"CVDlgPrepareArchiveImport::m_stcuiMessageAnalyzeFinished");
// This text has to match the one the sender of the job messages registers, otherwise no job
// message reaches the dialog and the analysis thread is not woken.
const UINT s_uiMessageArchiveJob = ::RegisterWindowMessageW(L"CVArchivesInterface::m_stcuiMessage");

// Id 0 counts as no server. The result is also null while there is no server list, so callers test
// it before use.
CKezDbServer* FindServer(std::uint16_t id)
{
    CKezDbServers* servers = CKezDbServers::PeekInstance();
    return servers && id != 0 ? servers->GetServer(id) : nullptr;
}

// One row of the label table in CreateControls. The control is a pointer to member, so a row names
// it without needing a dialog; the position and size are in dialog units, and WS_VISIBLE is added
// to the style there.
struct SImportLabel
{
    CStatic CVDlgPrepareArchiveImport::*member;
    int id;
    DWORD style;
    const wchar_t* text;
    int x, y, cx, cy;
};

} // namespace

// Buttons, combo boxes, check boxes and the tree's menu commands are not listed here, because
// OnCommand dispatches them.
BEGIN_MESSAGE_MAP(CVDlgPrepareArchiveImport, CResizableDialog)
ON_WM_CLOSE()
ON_WM_DESTROY()
ON_REGISTERED_MESSAGE(s_uiMessageImportAnalyzeFinished, &CVDlgPrepareArchiveImport::OnAnalyzeFinished)
ON_REGISTERED_MESSAGE(s_uiMessageArchiveJob, &CVDlgPrepareArchiveImport::OnArchiveJobMessage)
ON_NOTIFY(NM_DBLCLK, CVDlgPrepareArchiveImport::IDC_LC_WARNINGS, &CVDlgPrepareArchiveImport::OnDblclkWarnings)
ON_NOTIFY(NM_DBLCLK, CVDlgPrepareArchiveImport::IDC_TC_ANALYSIS, &CVDlgPrepareArchiveImport::OnDblclkTree)
ON_NOTIFY(NM_RCLICK, CVDlgPrepareArchiveImport::IDC_TC_ANALYSIS, &CVDlgPrepareArchiveImport::OnRclickTree)
ON_NOTIFY(NM_CLICK, CVDlgPrepareArchiveImport::IDC_LK_SHOW_OPTIONS, &CVDlgPrepareArchiveImport::OnClickShowOptions)
END_MESSAGE_MAP()

UINT CVDlgPrepareArchiveImport::GetMessageIdAnalyzeFinished()
{
    return s_uiMessageImportAnalyzeFinished;
}

// Makes the window at once, so OnInitDialog and the start of the thread happen inside this
// constructor. The message number and the target folder are copied, but the prepared rows, server
// id, archive path and options stay pointers into the worker's data and must outlive the dialog. A
// null target folder becomes the null UUID, which HasTargetFolder reports as no folder.
CVDlgPrepareArchiveImport::CVDlgPrepareArchiveImport(CWnd* parent, const UINT* finishedMessage,
                                                     std::vector<CRowFiles*>* prepared,
                                                     const std::uint16_t* targetServerId, const SFilePathParts* archive,
                                                     SArchiveImportOptions* options, const CUUID* targetFolder,
                                                     bool optionsEditable)
    : CResizableDialog(IDD, parent), m_pParent(parent), m_uiFinishedMessage(finishedMessage ? *finishedMessage : 0),
      m_pPrepared(prepared), m_pTargetServerId(targetServerId), m_pArchive(archive), m_pOptions(options),
      m_targetFolder(targetFolder ? *targetFolder : CUUID()), m_bOptionsEditable(optionsEditable)
{
    m_strCaption = kImportCaption;
    // Made hidden; OnInitDialog shows it once the thread runs.
    m_dwStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MAXIMIZEBOX;
    const RECT size = ::DialogUnitsToPixels(0, 0, kImportWidth, kImportHeight);
    m_rcInitial = RECT{0, 0, size.right - size.left, size.bottom - size.top};
    // The later code dereferences these four pointers without testing most of them again, so
    // without one of them no window is made and m_bCreated stays false.
    if (!m_pPrepared || !m_pTargetServerId || !m_pArchive || !m_pOptions) {
        KEZ_REPORT_ERROR(KezDebug::eFailedPrecondition, L"Missing worker data!", true);
        return;
    }
    // Without the event the window is not made.
    m_hJobFinished = ::CreateEventW(nullptr, FALSE, FALSE, nullptr);
    // The event is made with automatic reset and not signalled: one SetEvent releases one wait,
    // and a signal that comes before the wait is kept until the wait begins.
    if (!m_hJobFinished)
        return;
    // m_bCreated is still false while OnInitDialog runs, as it gets its value when Create returns.
    m_bCreated = Create(IDD, parent) != FALSE;
}

// Frees the content rows that no TakeContentRows call has fetched. No lock is needed:
// PostNcDestroy deletes the dialog after the analysis thread has ended, so nobody else uses the
// rows or waits on the event any more.
CVDlgPrepareArchiveImport::~CVDlgPrepareArchiveImport()
{
    for (CRowFiles* row : m_contentRows)
        delete row;
    if (m_hJobFinished)
        ::CloseHandle(m_hJobFinished);
}

// ---- Controls ----

void CVDlgPrepareArchiveImport::CreateControls()
{
    // Creates one child control from dialog units. WS_CHILD is added here, WS_VISIBLE is not, so a
    // caller that wants a visible control has to pass it.
    auto place = [this](CWnd& control, LPCWSTR className, const wchar_t* text, DWORD style, int id, int x, int y,
                        int cx, int cy) {
        control.Create(className, text, WS_CHILD | style, ::DialogUnitsToPixels(x, y, cx, cy), this,
                       static_cast<UINT>(id));
    };
    const DWORD visible = WS_VISIBLE;
    using D = CVDlgPrepareArchiveImport;
    place(m_grpSummary, L"Button", L"Summary", visible, IDC_GB_SUMMARY, 7, 4, 446, 96);
    // The texts N/A are what remains visible when a value cannot be found, for example the
    // destination when the target server is unknown.
    const SImportLabel labels[] = {
        {&D::m_stArchiveLabel, IDC_ST_ARCHIVE_LABEL, SS_LEFT, L"Archive:", 14, 16, 80, 8},
        {&D::m_stArchive, IDC_ST_ARCHIVE, SS_LEFT | SS_ENDELLIPSIS, L"N/A", 96, 16, 350, 8},
        {&D::m_stDestinationLabel, IDC_ST_DESTINATION_LABEL, SS_LEFT, L"Destination path:", 14, 28, 80, 8},
        {&D::m_stDestination, IDC_ST_DESTINATION, SS_LEFT | SS_ENDELLIPSIS, L"N/A", 96, 28, 350, 8},
        {&D::m_stDiskSpaceLabel, IDC_ST_DISK_SPACE_LABEL, SS_LEFT | SS_ENDELLIPSIS, L"Available disk space on server:",
         14, 40, 300, 8},
        {&D::m_stDiskSpace, IDC_ST_DISK_SPACE, SS_RIGHT, L"N/A KB", 346, 40, 100, 8},
        {&D::m_stSelectedLabel, IDC_ST_SELECTED_LABEL, SS_LEFT, L"Selected objects:", 14, 56, 90, 8},
        {&D::m_stReferencedLabel, IDC_ST_REFERENCED_LABEL, SS_LEFT, L"Referenced objects:", 14, 70, 90, 8},
        {&D::m_stAllLabel, IDC_ST_ALL_LABEL, SS_LEFT, L"All objects:", 14, 84, 90, 8},
        {&D::m_stSelectedCount, IDC_ST_SELECTED_COUNT, SS_RIGHT, L"N/A", 150, 56, 80, 8},
        {&D::m_stReferencedCount, IDC_ST_REFERENCED_COUNT, SS_RIGHT, L"N/A", 150, 70, 80, 8},
        {&D::m_stAllCount, IDC_ST_ALL_COUNT, SS_RIGHT, L"N/A", 150, 84, 80, 8},
        {&D::m_stSelectedSize, IDC_ST_SELECTED_SIZE, SS_RIGHT, L"N/A KB", 240, 56, 100, 8},
        {&D::m_stReferencedSize, IDC_ST_REFERENCED_SIZE, SS_RIGHT, L"N/A KB", 240, 70, 100, 8},
        {&D::m_stAllSize, IDC_ST_ALL_SIZE, SS_RIGHT, L"N/A KB", 240, 84, 100, 8},
        {&D::m_stSelectedImport, IDC_ST_SELECTED_IMPORT, SS_RIGHT, L"N/A KB", 346, 56, 100, 8},
        {&D::m_stReferencedImport, IDC_ST_REFERENCED_IMPORT, SS_RIGHT, L"N/A KB", 346, 70, 100, 8},
        {&D::m_stAllImport, IDC_ST_ALL_IMPORT, SS_RIGHT, L"N/A KB", 346, 84, 100, 8},
        {&D::m_stStep, IDC_ST_STEP, SS_LEFT | SS_ENDELLIPSIS, L"Main objects processed:", 14, 224, 300, 8},
        {&D::m_stStepCount, IDC_ST_STEP_COUNT, SS_RIGHT, L"0", 316, 224, 130, 8},
        {&D::m_stDetail, IDC_ST_DETAIL, SS_LEFT | SS_ENDELLIPSIS, L"Referenced objects:", 14, 244, 300, 8},
        {&D::m_stDetailCount, IDC_ST_DETAIL_COUNT, SS_RIGHT, L"0", 316, 244, 130, 8},
        {&D::m_stImportMode, IDC_ST_IMPORT_MODE, SS_LEFT, L"Import mode:", 14, 284, 60, 8},
        {&D::m_stOverwriteMode, IDC_ST_OVERWRITE_MODE, SS_LEFT, L"Overwrite mode:", 14, 300, 60, 8},
    };
    for (const SImportLabel& label : labels)
        place(this->*label.member, L"Static", label.text, visible | label.style, label.id, label.x, label.y, label.cx,
              label.cy);
    // Created without WS_VISIBLE, so it never shows by itself. It still takes part in the anchors
    // and is what GetStatic returns for an unknown id.
    place(m_stLayout, L"Static", L"", 0, IDC_ST_LAYOUT, 7, 100, 446, 2);

    place(m_grpAnalysis, L"Button", L"Analysis", visible, IDC_GB_ANALYSIS, 7, 104, 446, 162);
    place(m_tcAnalysis, L"SysTreeView32", L"",
          visible | WS_TABSTOP | WS_BORDER | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_SHOWSELALWAYS,
          IDC_TC_ANALYSIS, 14, 116, 432, 62);
    // With LVS_OWNERDATA the control stores no item texts itself; the rows belong to the
    // CVListCtrl, and OnDblclkWarnings asks it for them by index.
    place(m_lcWarnings, L"ListView", L"",
          visible | WS_TABSTOP | WS_BORDER | LVS_REPORT | LVS_OWNERDATA | LVS_SHOWSELALWAYS, IDC_LC_WARNINGS, 14, 182,
          432, 38);
    place(m_pcStep, L"msctls_progress32", L"", visible | WS_BORDER, IDC_PC_STEP, 14, 234, 432, 8);
    place(m_pcDetail, L"msctls_progress32", L"", visible | WS_BORDER, IDC_PC_DETAIL, 14, 254, 432, 8);
    m_lkShowOptions.Create(L"<a>Show Options</a>", WS_CHILD | visible, ::DialogUnitsToPixels(14, 268, 80, 8), this,
                           IDC_LK_SHOW_OPTIONS);

    place(m_grpOptions, L"Button", L"Behavior options", visible, IDC_GB_OPTIONS, 7, 272, 446, 82);
    place(m_cbImportMode, L"ComboBox", L"", visible | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, IDC_CB_IMPORT_MODE,
          76, 282, 170, 60);
    place(m_cbOverwriteMode, L"ComboBox", L"", visible | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST,
          IDC_CB_OVERWRITE_MODE, 76, 298, 170, 60);
    const DWORD check = visible | WS_TABSTOP;
    struct SCheck
    {
        CCheckButton& box;
        const wchar_t* text;
        int id;
        int x, y;
    };
    // A new check box needs a row here and also an entry in GetCheck, OptionOfCheck, FillOptions
    // and SetAnchors; these places are tied together by nothing but the id.
    const SCheck checks[] = {
        {m_chkForceLinkNames, L"Force link name creation", IDC_CB_FORCE_LINK_NAMES, 14, 316},
        {m_chkKeepNames, L"Overwrite name", IDC_CB_KEEP_NAMES, 14, 328},
        {m_chkOverwriteByName, L"Overwrite by name (NOT used currently!! - hidden by code!)", IDC_CB_OVERWRITE_BY_NAME,
         14, 340},
        {m_chkTryContinue, L"Try to continue after error (currently NOT used)", IDC_CB_TRY_CONTINUE, 130, 340},
        {m_chkKeepOwner, L"Overwrite owner", IDC_CB_KEEP_OWNER, 254, 282},
        {m_chkKeepCreateDate, L"Overwrite creation date", IDC_CB_KEEP_CREATE_DATE, 254, 294},
        {m_chkKeepModifyDate, L"Overwrite modification date", IDC_CB_KEEP_MODIFY_DATE, 254, 306},
        {m_chkKeepAccessRights, L"Overwrite access rights", IDC_CB_KEEP_ACCESS_RIGHTS, 254, 318},
        {m_chkImportAddOns, L"Import add-ons", IDC_CB_IMPORT_ADD_ONS, 254, 330},
        {m_chkImportKeywords, L"Import keywords", IDC_CB_IMPORT_KEYWORDS, 354, 330},
    };
    // The right-hand column at 354 gets a width of 92 and so ends at 446, inside the group box,
    // which ends at 7 + 446 = 453. The other boxes are 190 wide.
    for (const SCheck& c : checks)
        place(c.box, L"Button", c.text, check, c.id, c.x, c.y, c.x == 354 ? 92 : 190, 10);

    place(m_pbOk, L"Button", L"Skip analysis", visible | WS_TABSTOP, IDOK, 333, 358, 60, 14);
    place(m_pbCancel, L"Button", L"Cancel", visible | WS_TABSTOP, IDCANCEL, 397, 358, 56, 14);
    // The default button is set twice: as the dialog's default id and on the Qt button behind it,
    // if there is one.
    SetDefID(IDOK);
    if (QPushButton* button = m_pbOk.Button())
        button->setDefault(true);
}

// Finds a label by its control id, so it works after CreateControls has made the windows. An
// unknown id, or a label without a window, is reported as an error and answered with the layout
// label, so that a reference can be returned in any case.
CStatic& CVDlgPrepareArchiveImport::GetStatic(int id)
{
    CStatic* statics[] = {&m_stArchiveLabel,   &m_stArchive,          &m_stDestinationLabel,
                          &m_stDestination,    &m_stDiskSpaceLabel,   &m_stDiskSpace,
                          &m_stSelectedLabel,  &m_stSelectedCount,    &m_stSelectedSize,
                          &m_stSelectedImport, &m_stReferencedLabel,  &m_stReferencedCount,
                          &m_stReferencedSize, &m_stReferencedImport, &m_stAllLabel,
                          &m_stAllCount,       &m_stAllSize,          &m_stAllImport,
                          &m_stStep,           &m_stStepCount,        &m_stDetail,
                          &m_stDetailCount,    &m_stImportMode,       &m_stOverwriteMode,
                          &m_stLayout};
    for (CStatic* label : statics)
        if (label->GetSafeHwnd() && label->GetDlgCtrlID() == id)
            return *label;
    KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"No such static!", true);
    return m_stLayout;
}

// Any id that is not listed gives the keywords box. OnClickedCheck therefore asks OptionOfCheck
// first and comes here with known ids.
CCheckButton& CVDlgPrepareArchiveImport::GetCheck(int id)
{
    switch (id) {
    case IDC_CB_FORCE_LINK_NAMES:
        return m_chkForceLinkNames;
    case IDC_CB_KEEP_OWNER:
        return m_chkKeepOwner;
    case IDC_CB_KEEP_NAMES:
        return m_chkKeepNames;
    case IDC_CB_OVERWRITE_BY_NAME:
        return m_chkOverwriteByName;
    case IDC_CB_TRY_CONTINUE:
        return m_chkTryContinue;
    case IDC_CB_KEEP_CREATE_DATE:
        return m_chkKeepCreateDate;
    case IDC_CB_KEEP_MODIFY_DATE:
        return m_chkKeepModifyDate;
    case IDC_CB_KEEP_ACCESS_RIGHTS:
        return m_chkKeepAccessRights;
    case IDC_CB_IMPORT_ADD_ONS:
        return m_chkImportAddOns;
    default:
        return m_chkImportKeywords;
    }
}

// Controls with two anchors stretch with the dialog, those with one keep their size and move with
// that corner. The anchors are given by control id, so the controls must exist before this runs.
void CVDlgPrepareArchiveImport::SetAnchors()
{
    for (int id : {IDC_GB_SUMMARY, IDC_ST_LAYOUT, IDC_ST_ARCHIVE, IDC_ST_DESTINATION, IDC_ST_DISK_SPACE_LABEL})
        AddAnchor(static_cast<UINT>(id), TOP_LEFT, TOP_RIGHT);
    for (int id : {IDC_ST_ARCHIVE_LABEL, IDC_ST_DESTINATION_LABEL, IDC_ST_SELECTED_LABEL, IDC_ST_REFERENCED_LABEL,
                   IDC_ST_ALL_LABEL})
        AddAnchor(static_cast<UINT>(id), TOP_LEFT);
    for (int id :
         {IDC_ST_DISK_SPACE, IDC_ST_SELECTED_COUNT, IDC_ST_REFERENCED_COUNT, IDC_ST_ALL_COUNT, IDC_ST_SELECTED_SIZE,
          IDC_ST_REFERENCED_SIZE, IDC_ST_ALL_SIZE, IDC_ST_SELECTED_IMPORT, IDC_ST_REFERENCED_IMPORT, IDC_ST_ALL_IMPORT})
        AddAnchor(static_cast<UINT>(id), TOP_RIGHT);
    AddAnchor(IDC_GB_ANALYSIS, TOP_LEFT, BOTTOM_RIGHT);
    // The tree and the warning list share the extra height at the middle line. If the dialog grows
    // by 100 pixels, the tree's bottom and the list's top both move by 50, so each gains 50 and
    // the gap between them stays.
    AddAnchor(IDC_TC_ANALYSIS, TOP_LEFT, MIDDLE_RIGHT);
    AddAnchor(IDC_LC_WARNINGS, MIDDLE_LEFT, BOTTOM_RIGHT);
    for (int id : {IDC_ST_STEP, IDC_ST_DETAIL, IDC_LK_SHOW_OPTIONS})
        AddAnchor(static_cast<UINT>(id), BOTTOM_LEFT);
    for (int id : {IDC_ST_STEP_COUNT, IDC_ST_DETAIL_COUNT, IDOK, IDCANCEL})
        AddAnchor(static_cast<UINT>(id), BOTTOM_RIGHT);
    AddAnchor(IDC_PC_STEP, BOTTOM_LEFT, BOTTOM_RIGHT);
    AddAnchor(IDC_PC_DETAIL, BOTTOM_LEFT, BOTTOM_RIGHT);
    // The option group at the bottom.
    AddAnchor(IDC_GB_OPTIONS, BOTTOM_LEFT, BOTTOM_RIGHT);
    for (int id :
         {IDC_ST_IMPORT_MODE, IDC_CB_IMPORT_MODE, IDC_ST_OVERWRITE_MODE, IDC_CB_OVERWRITE_MODE, IDC_CB_FORCE_LINK_NAMES,
          IDC_CB_KEEP_NAMES, IDC_CB_OVERWRITE_BY_NAME, IDC_CB_TRY_CONTINUE, IDC_CB_KEEP_OWNER, IDC_CB_KEEP_CREATE_DATE,
          IDC_CB_KEEP_MODIFY_DATE, IDC_CB_KEEP_ACCESS_RIGHTS, IDC_CB_IMPORT_ADD_ONS, IDC_CB_IMPORT_KEYWORDS})
        AddAnchor(static_cast<UINT>(id), BOTTOM_LEFT);
}

// Fills in the destination path and the free disk space. It runs on the UI thread before the
// analysis starts, so the query to the server delays the opening of the dialog.
void CVDlgPrepareArchiveImport::FillSummaryOfTarget()
{
    CKezDbServer* target = FindServer(*m_pTargetServerId);
    // An unknown server leaves the N/A texts from CreateControls in place.
    if (!target)
        return;
    const std::wstring name = CKezDbServerBase::GetDisplayName(target);
    m_stDiskSpaceLabel.SetWindowTextW((L"Available disk space on server '" + name + L"':").c_str());
    std::wstring destination = name;
    const std::wstring path = target->GetPathName(m_targetFolder, false);
    // The folder path is appended after a colon when there is one; otherwise the server name
    // stands alone.
    if (!path.empty())
        destination += L":" + path;
    m_stDestination.SetWindowTextW(destination.c_str());
    CVDBAdmin::MONITORING_DATA_EX data{};
    CVDBAdmin admin(target);
    std::wstring space = L"N/A";
    // The server reports megabytes, and shifting by 20 bits gives bytes: 3 MB become 3145728. The
    // cast to 64 bits comes before the shift because 4096 MB are already 4294967296 bytes, too
    // many for 32 bits.
    if (admin.GetMonitoringDataEx(&data))
        space = KezUtilities::FormatByteSize(static_cast<std::int64_t>(data.DiskFreeMB) << 20);
    m_stDiskSpace.SetWindowTextW(space.c_str());
}

void CVDlgPrepareArchiveImport::PrepareWarningList()
{
    m_lcWarnings.SetBkColor(kWhite);
    m_lcWarnings.SetTextBkColor(kWhite);
    m_lcWarnings.SetUniqueKeyMode(CVListCtrl::eKeyModePlain);
    const SVListCtrlColumnADInfo text(KezAD::GetPlainTexter(), KezAD::GetGlobalDefaultNullTexter(), L"N/A");
    const SVListCtrlColumnNullInfo order(KezAD::GetPlainLesser(), KezAD::GetGlobalDefaultNullLesser());
    // A default column that is made just to read its colour and shading defaults, which the long
    // constructor below wants spelled out.
    const SVListCtrlColumn common;
    CVListCtrl::ColumnDefinitions definitions;
    definitions.emplace_back(
        kColWarning, SVListCtrlColumn(kColWarning, L"Infos, warnings & errors", SVListCtrlColumn::kWidthFill,
                                      SVListCtrlColumn::kAlignLeft, false, text, order, common.m_bOwnTextColor,
                                      common.m_uiTextColor, common.m_bOwnBackgroundColor, common.m_uiBackgroundColor,
                                      common.m_bShadeAsSortColumn, common.m_bShadeAlternateRows, false));
    m_lcWarnings.SetColumns(definitions);
    m_lcWarnings.DisplayAllColumns();
}

// The null UUID stands for an import without a chosen folder. FillOptions passes the answer on
// when it fills the import modes.
bool CVDlgPrepareArchiveImport::HasTargetFolder() const
{
    return !m_targetFolder.IsNull();
}

// Shows the worker's options in the controls. When the options are not editable the controls are
// disabled, but they still show the values that will be used.
void CVDlgPrepareArchiveImport::FillOptions()
{
    // The mode that comes back replaces the one in the worker's options, even if the user never
    // touches the box.
    m_pOptions->m_nImportMode =
        kez::preparation::FillStructureModes(m_cbImportMode, m_pOptions->m_nImportMode, HasTargetFolder());
    // The item data is the mode number, and the items must stay in this order, because the
    // selection below takes the index as mode minus 1: mode 2, Duplicate, is index 1.
    m_cbOverwriteMode.SetItemData(m_cbOverwriteMode.AddString(L"Overwrite"), 1);
    m_cbOverwriteMode.SetItemData(m_cbOverwriteMode.AddString(L"Duplicate"), 2);
    m_cbOverwriteMode.SetItemData(m_cbOverwriteMode.AddString(L"Skip"), 3);
    // With no item selected the stored mode stays as it is, since OnSelchangeOverwriteMode writes
    // it back only for a selected item. A mode of 4 therefore survives until the user picks
    // another.
    const int overwrite = m_pOptions->m_nOverwriteMode;
    // Only the three listed modes select an item; 4 (interactive) and any other value none.
    m_cbOverwriteMode.SetCurSel(overwrite >= 1 && overwrite <= 3 ? overwrite - 1 : -1);

    // The pairs must agree with OptionOfCheck, which writes a click back. If they differ, a box
    // shows one option and changes another.
    const std::pair<CCheckButton*, bool> checks[] = {
        {&m_chkForceLinkNames, m_pOptions->m_bForceLinkNameCreation},
        {&m_chkKeepOwner, m_pOptions->m_bKeepFileOwner},
        {&m_chkKeepNames, m_pOptions->m_bKeepOldNames},
        {&m_chkOverwriteByName, m_pOptions->m_bOverwriteByName},
        {&m_chkTryContinue, m_pOptions->m_bTryContinueAfterError},
        {&m_chkKeepCreateDate, m_pOptions->m_bKeepCreateDate},
        {&m_chkKeepModifyDate, m_pOptions->m_bKeepModifyDate},
        {&m_chkKeepAccessRights, m_pOptions->m_bKeepAccessRights},
        {&m_chkImportAddOns, m_pOptions->m_bImportAddOns},
        {&m_chkImportKeywords, m_pOptions->m_bImportKeywords},
    };
    for (const auto& [box, on] : checks) {
        box->SetCheck(static_cast<int>(on ? BST_CHECKED : BST_UNCHECKED));
        if (!m_bOptionsEditable)
            box->EnableWindow(FALSE);
    }
    if (!m_bOptionsEditable) {
        for (CWnd* control :
             std::initializer_list<CWnd*>{&m_stImportMode, &m_cbImportMode, &m_stOverwriteMode, &m_cbOverwriteMode})
            control->EnableWindow(FALSE);
    }
}

// Prepares the whole window before the thread is allowed to run, because the analysis writes to
// these controls from its first step. The window stays hidden until the thread has started.
BOOL CVDlgPrepareArchiveImport::OnInitDialog()
{
    CPersistentWaitCursor wait;
    CResizableDialog::OnInitDialog();
    auto* app = dynamic_cast<CKezDbManagerApp*>(AfxGetApp());
    if (app)
        app->ApplyMainFrameIcons(this);
    // Everything below sets texts, anchors or visibility of these controls, so they have to be
    // made first.
    CreateControls();
    if (app)
        m_tcAnalysis.SetImageList(app->GetCImageListOfTreeIcons(), TVSIL_NORMAL);
    m_stArchive.SetWindowTextW(m_pArchive->GetFullPath().c_str());
    FillSummaryOfTarget();
    SetAnchors();
    // The two hidden boxes still get their check marks in FillOptions, and their options keep the
    // values the worker passed in.
    for (CWnd* hidden : std::initializer_list<CWnd*>{&m_lkShowOptions, &m_chkOverwriteByName, &m_chkTryContinue})
        hidden->ShowWindow(SW_HIDE);
    FillOptions();

    m_pbOk.SetWindowTextW(L"Skip analysis");
    PrepareWarningList();
    for (CStatic* count : {&m_stSelectedCount, &m_stReferencedCount, &m_stAllCount})
        count->SetWindowTextW(L"0");
    const std::wstring zero = KezUtilities::FormatByteSize(0);
    for (CStatic* size : {&m_stSelectedSize, &m_stReferencedSize, &m_stAllSize, &m_stSelectedImport,
                          &m_stReferencedImport, &m_stAllImport})
        size->SetWindowTextW(zero.c_str());
    m_pcStep.SetStep(1);
    m_pcDetail.SetStep(1);
    // The amount of work is not known yet, so the main bar runs as a marquee.
    SetMarquee(true);
    for (CWnd* detail : std::initializer_list<CWnd*>{&m_stDetail, &m_stDetailCount, &m_pcDetail})
        detail->ShowWindow(SW_HIDE);
    // Disabled at the start; the analysis reaches this button through its logical id kIdOk in
    // CDisplay.
    m_pbOk.EnableWindow(FALSE);
    // The display comes before the analysis, which keeps using it, and both come before the
    // thread, because DoAnalyze does nothing without m_pAnalysis.
    m_pDisplay = std::make_unique<CDisplay>(*this);
    m_pAnalysis = std::make_unique<kez::preparation::CArchiveImportAnalysis>(
        *m_pDisplay, static_cast<kez::preparation::IArchiveImportJobs&>(*this), m_pPrepared, m_pTargetServerId,
        nullptr);

    // Started suspended so that automatic deletion can be switched off before the thread runs.
    // Otherwise a quick thread could delete its own object while m_pThread still points to it, and
    // the later waits would use a dead handle.
    m_pThread = AfxBeginThread(&CVDlgPrepareArchiveImport::AnalyzeThreadProc, this, 0, 0, CREATE_SUSPENDED);
    if (m_pThread) {
        m_pThread->m_bAutoDelete = FALSE;
        // ResumeThread returns -1 on failure. The thread has then run no code, so its object can
        // be deleted at once. With m_pThread null again, RequestStop returns false and the
        // WM_CLOSE posted below leads straight to DestroyWindow.
        if (m_pThread->ResumeThread() != static_cast<DWORD>(-1)) {
            ShowWindow(SW_SHOW);
            return TRUE;
        }
        delete m_pThread;
        m_pThread = nullptr;
    } else {
        ::AfxMessageBox(kThreadFailed, MB_OK);
    }
    // The window goes once the constructor has returned, handing back a cancel.
    PostMessage(WM_CLOSE, 0, 0);
    return TRUE;
}

UINT CVDlgPrepareArchiveImport::AnalyzeThreadProc(LPVOID parameter)
{
    kez::utils::SetThreadName(::GetCurrentThreadId(), "CVDlgPrepareArchiveImport::DoAnalyze");
    auto* dialog = static_cast<CVDlgPrepareArchiveImport*>(parameter);
    if (!dialog)
        return 0;
    // Read before the analysis, because GetSafeHwnd gives null once the window is gone, and a post
    // to a null window would land in this thread's own queue.
    const HWND window = dialog->GetSafeHwnd();
    dialog->DoAnalyze();
    ::PostMessageW(window, s_uiMessageImportAnalyzeFinished, 0, 0);
    return 0;
}

// ---- Options ----

void CVDlgPrepareArchiveImport::OnSelchangeImportMode()
{
    // GetCurSel is negative when nothing is selected, and the stored mode then stays. The mode is
    // taken from the item data and not from the index.
    const int selected = m_cbImportMode.GetCurSel();
    if (selected >= 0)
        m_pOptions->m_nImportMode = static_cast<int>(m_cbImportMode.GetItemData(selected));
}

void CVDlgPrepareArchiveImport::OnSelchangeOverwriteMode()
{
    const int selected = m_cbOverwriteMode.GetCurSel();
    if (selected >= 0)
        m_pOptions->m_nOverwriteMode = static_cast<int>(m_cbOverwriteMode.GetItemData(selected));
}

// The option a check box stands for; null for another control.
bool SArchiveImportOptions::*CVDlgPrepareArchiveImport::OptionOfCheck(int id)
{
    // A check box without a case here is not handled by OnCommand: its click goes on to the base
    // class and changes no option.
    switch (id) {
    case IDC_CB_FORCE_LINK_NAMES:
        return &SArchiveImportOptions::m_bForceLinkNameCreation;
    case IDC_CB_KEEP_OWNER:
        return &SArchiveImportOptions::m_bKeepFileOwner;
    case IDC_CB_KEEP_NAMES:
        return &SArchiveImportOptions::m_bKeepOldNames;
    case IDC_CB_OVERWRITE_BY_NAME:
        return &SArchiveImportOptions::m_bOverwriteByName;
    case IDC_CB_TRY_CONTINUE:
        return &SArchiveImportOptions::m_bTryContinueAfterError;
    case IDC_CB_KEEP_CREATE_DATE:
        return &SArchiveImportOptions::m_bKeepCreateDate;
    case IDC_CB_KEEP_MODIFY_DATE:
        return &SArchiveImportOptions::m_bKeepModifyDate;
    case IDC_CB_KEEP_ACCESS_RIGHTS:
        return &SArchiveImportOptions::m_bKeepAccessRights;
    case IDC_CB_IMPORT_ADD_ONS:
        return &SArchiveImportOptions::m_bImportAddOns;
    case IDC_CB_IMPORT_KEYWORDS:
        return &SArchiveImportOptions::m_bImportKeywords;
    default:
        return nullptr;
    }
}

void CVDlgPrepareArchiveImport::OnClickedCheck(int id)
{
    // The worker's options change with the click and not with the OK button, so a later cancel
    // does not take the change back.
    if (bool SArchiveImportOptions::*flag = OptionOfCheck(id))
        m_pOptions->*flag = GetCheck(id).GetCheck() == BST_CHECKED;
}

// Tries the fixed commands first, then the check boxes, then the base class. The low word of
// wParam is the id of the control or menu item, the high word the notification code.
BOOL CVDlgPrepareArchiveImport::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const int id = static_cast<int>(LOWORD(wParam));
    if (kez::preparation::RunDialogCommand(
            wParam, lParam,
            {
                MenuCommand(ID_SELECT_IN_ARCHIVES, [this] { OnSelectInArchives(); }),
                MenuCommand(ID_PROPERTIES, [this] { OnProperties(); }),
                ControlCommand(kClicked, IDOK, [this] { OnOK(); }),
                ControlCommand(kClicked, IDCANCEL, [this] { OnCancel(); }),
                ControlCommand(kSelChange, IDC_CB_IMPORT_MODE, [this] { OnSelchangeImportMode(); }),
                ControlCommand(kSelChange, IDC_CB_OVERWRITE_MODE, [this] { OnSelchangeOverwriteMode(); }),
            }))
        return TRUE;
    if (HIWORD(wParam) == kClicked && OptionOfCheck(id)) {
        OnClickedCheck(id);
        return TRUE;
    }
    return CResizableDialog::OnCommand(wParam, lParam);
}

// ---- The display of the analysis ----

// The analysis's logical controls mapped to the dialog's while the window lives.
class CVDlgPrepareArchiveImport::CDisplay : public kez::preparation::CDialogAnalysisDisplay
{
public:
    // The analysis speaks of main, referenced and total objects and of transfer sizes; this table
    // ties these to the labels for selected, referenced and all objects and their import sizes. An
    // id must be listed here for the analysis to reach its control. The base class gets references
    // to the dialog's controls, so the display must not outlive the dialog, which owns it.
    explicit CDisplay(CVDlgPrepareArchiveImport& dialog)
        : CDialogAnalysisDisplay(
              {dialog, dialog.m_pbOk, dialog.m_tcAnalysis, dialog.m_lcWarnings, dialog.m_pcStep, dialog.m_pcDetail},
              {
                  {kIdOk, IDOK},
                  {kIdMainCount, IDC_ST_SELECTED_COUNT},
                  {kIdReferencedCount, IDC_ST_REFERENCED_COUNT},
                  {kIdTotalCount, IDC_ST_ALL_COUNT},
                  {kIdMainSize, IDC_ST_SELECTED_SIZE},
                  {kIdReferencedSize, IDC_ST_REFERENCED_SIZE},
                  {kIdTotalSize, IDC_ST_ALL_SIZE},
                  {kIdMainTransferSize, IDC_ST_SELECTED_IMPORT},
                  {kIdReferencedTransferSize, IDC_ST_REFERENCED_IMPORT},
                  {kIdTotalTransferSize, IDC_ST_ALL_IMPORT},
                  {kIdStepText, IDC_ST_STEP},
                  {kIdStepCount, IDC_ST_STEP_COUNT},
                  {kIdStepProgress, IDC_PC_STEP},
                  {kIdDetailText, IDC_ST_DETAIL},
                  {kIdReferenceCount, IDC_ST_DETAIL_COUNT},
                  {kIdDetailProgress, IDC_PC_DETAIL},
                  {kIdTree, IDC_TC_ANALYSIS},
                  {kIdWarnings, IDC_LC_WARNINGS},
              }),
          m_dialog(dialog)
    {
    }

    // Leaves the bar as it is shown.
    void StepProgress(int id) override
    {
        Run([&] {
            if (CProgressCtrl* bar = Bar(id))
                bar->StepIt();
        });
    }
    // Touches no control, so it is called directly and not through Run.
    void Beep() override { ::MessageBeep(MB_ICONEXCLAMATION); }

protected:
    // OnDestroy sets this flag before the controls go. It is atomic because the UI thread writes
    // it while the analysis thread may be at work.
    bool IsLive() const override { return !m_dialog.m_bDestroying.load(); }

private:
    CVDlgPrepareArchiveImport& m_dialog;
};

// ---- The archive jobs ----

std::wstring CVDlgPrepareArchiveImport::NextStep(const std::wstring& rest)
{
    // The counter is raised before it is used, and every call takes a number. Call this just when
    // the text is really shown, or the steps on screen skip one.
    return L"Step " + std::to_wstring(++m_uiStep) + rest;
}

void CVDlgPrepareArchiveImport::SetMarquee(bool on)
{
    m_bMarquee = on;
    m_pcStep.SetMarquee(on ? TRUE : FALSE, kMarqueeIntervalMs);
}

// Runs on the analysis thread and blocks it until the job has ended or a stop was requested. True
// means that the job was queued, not that it delivered something: after a stop the caller also
// gets true and finds no results.
bool CVDlgPrepareArchiveImport::RunJob(const CVJobArchive& job)
{
    bool queued = false;
    // The stop flag is tested on the UI thread, where the button handlers and OnDestroy call
    // RequestStop. So no job can be queued after RequestStop has removed this window's jobs.
    kez::ui::RunOnUiThread([&] {
        if (GetSafeHwnd() && !m_bStop.load())
            queued = CVArchivesInterface::GetInstance()->AddJob(&job);
    });
    // Without a queued job nothing would set the event and this wait would not end. The wait has
    // no time limit; it relies on message type 0 or on RequestStop.
    if (queued)
        ::WaitForSingleObject(m_hJobFinished, INFINITE);
    return queued;
}

bool CVDlgPrepareArchiveImport::RunContentJob(const std::vector<CUUID>& folders)
{
    // The job sends its messages to this window, and kJobContent is the type by which
    // HandleJobMessage accepts them.
    const CVJobArchiveGetContent job(*m_pArchive, kJobContent, GetSafeHwnd(), nullptr, false, folders, kContentTypes,
                                     true, kContentColumns, false, false, std::wstring());
    return RunJob(job);
}

bool CVDlgPrepareArchiveImport::RunReferencesJob(const std::vector<CUUID>& objects)
{
    const CVJobArchiveGetReferences job(*m_pArchive, GetSafeHwnd(), nullptr, objects, kReferenceColumns,
                                        kReferenceTypes);
    return RunJob(job);
}

std::vector<CRowFiles*> CVDlgPrepareArchiveImport::TakeContentRows()
{
    // The exchange leaves an empty list behind, so the caller owns the rows and a second call
    // returns none. The lock is needed because HandleJobMessage appends rows on the UI thread.
    std::lock_guard<std::mutex> lock(m_jobLock);
    return std::exchange(m_contentRows, {});
}

std::unique_ptr<CVJobMessageArchiveGotReferences> CVDlgPrepareArchiveImport::TakeReferences()
{
    // Null when the job delivered no references, when the analysis was stopped, or when they have
    // already been taken.
    std::lock_guard<std::mutex> lock(m_jobLock);
    return std::move(m_pReferences);
}

bool CVDlgPrepareArchiveImport::IsTargetServerConnected() const
{
    return FindServer(*m_pTargetServerId) != nullptr;
}

void CVDlgPrepareArchiveImport::DoAnalyze()
{
    if (m_pAnalysis)
        m_pAnalysis->DoAnalyze();
}

// ---- Archive job messages ----

LRESULT CVDlgPrepareArchiveImport::OnArchiveJobMessage(WPARAM wParam, LPARAM)
{
    // wParam carries a pointer to the message, and HandleJobMessage takes over its ownership.
    HandleJobMessage(reinterpret_cast<CVJobMessage*>(wParam));
    return 0;
}

// Shows what the archive is doing and with which object. A repeated text gets a changing number of
// dots, so the user sees that work goes on: the same text five times in a row shows 0, 1, 2, 3 and
// again 0 dots.
void CVDlgPrepareArchiveImport::ShowLoadingProgress(std::uint32_t flags, const std::string& name)
{
    std::wstring text;
    CVQZMArchive::GetNotifyFlagsText(flags, text);
    text += L" - Object: " + (name.empty() ? std::wstring(L"N/A") : kez::utils::FromUtf8(name));
    if (text == m_lastLoadingText) {
        m_loadingDots = (m_loadingDots + 1) % 4;
    } else {
        m_lastLoadingText = text;
        m_loadingDots = 0;
    }
    m_stStepCount.SetWindowTextW((text + std::wstring(m_loadingDots, L'.')).c_str());
}

void CVDlgPrepareArchiveImport::HandleJobMessage(CVJobMessage* raw)
{
    // Takes ownership before any test, so the message is deleted on every way out, also when it is
    // null, belongs to another job type or is not handled.
    std::unique_ptr<CVJobMessage> message(raw);
    if (!message || (message->m_uiJobType != kJobContent && message->m_uiJobType != kJobReferences))
        return;
    // Type 0 releases the analysis thread from its wait in RunJob, so whatever a job delivers has
    // to be stored before that message is handled.
    switch (message->m_uiMessageType) {
    case 0:
        ::SetEvent(m_hJobFinished);
        break;
    case 4:
        m_stStep.SetWindowTextW(NextStep(L" - Loading archive...").c_str());
        m_stStepCount.SetWindowTextW(L"");
        break;
    case CVJobMessageArchiveOnNotify::kMessageType:
        if (const auto* notify = dynamic_cast<const CVJobMessageArchiveOnNotify*>(message.get()))
            ShowLoadingProgress(notify->m_uiFlags, notify->m_strEntryName);
        break;
    case CVJobMessageArchiveLoadAllFinished::kMessageType:
        m_stStepCount.SetWindowTextW(L"");
        // The flag follows the reported result, so a failed load also resets it to false.
        if (const auto* loaded = dynamic_cast<const CVJobMessageArchiveLoadAllFinished*>(message.get()))
            m_bArchiveLoaded = loaded->m_uiResult == CVJobMessageArchiveLoadAllFinished::eLoaded;
        break;
    case CVJobMessageArchiveGetContentStarted::kMessageType:
        // Content can be listed only from a loaded archive, so the flag is set here as well and
        // does not depend on a load message having come before.
        m_bArchiveLoaded = true;
        m_stStep.SetWindowTextW(NextStep(L" - Retrieving folder content from archive...").c_str());
        m_stStepCount.SetWindowTextW(L"");
        break;
    case CVJobMessageArchiveGotContent::kMessageType: {
        auto* content = dynamic_cast<CVJobMessageArchiveGotContent*>(message.get());
        if (!content)
            break;
        // After a stop the analysis does not come back for these rows, so they are not stored.
        if (m_bStop.load()) {
            content->ClearRows();
            break;
        }
        std::lock_guard<std::mutex> lock(m_jobLock);
        for (CRowFiles*& row : content->m_vecRows) {
            if (!row)
                continue;
            // Shows the name of every tenth row, because an update for each one would slow down a
            // long list. The counter runs on across messages: counting from 0, if the first
            // message brings 7 rows, the next name shown is that of the fourth row in the second.
            if (m_uiContentRowsSeen++ % 10 == 0)
                m_stStepCount.SetWindowTextW(row->GetName().GetText().c_str());
            // The row now belongs to m_contentRows. Its pointer in the message is cleared, so the
            // message cannot free it when it is deleted at the end of this method.
            m_contentRows.push_back(row);
            row = nullptr;
        }
        content->m_vecRows.clear();
        break;
    }
    case 10:
        m_stStepCount.SetWindowTextW(L"");
        break;
    case CVJobMessageArchiveGotReferences::kMessageType:
        m_bArchiveLoaded = true;
        if (!m_bStop.load()) {
            std::lock_guard<std::mutex> lock(m_jobLock);
            // The whole message is kept, as it holds the references. release stops the local
            // pointer from deleting it, and reset deletes an earlier message that was not taken.
            m_pReferences.reset(static_cast<CVJobMessageArchiveGotReferences*>(message.release()));
        }
        break;
    default:
        break;
    }
}

// ---- Buttons and closing ----

bool CVDlgPrepareArchiveImport::RequestStop()
{
    // The result tells the caller who closes the window. False means that no thread is left and
    // the caller destroys the window itself; true means that OnAnalyzeFinished will do it when the
    // thread reports its end.
    if (!m_pThread)
        return false;
    // A second request, such as a second click on a button, changes nothing more but still returns
    // true, because the window still waits for the thread.
    if (m_bStop.exchange(true))
        return true;
    // The stop flag is already set here, so the thread cannot queue a new job when it wakes up.
    // The analysis is told before the event is set, so it already knows of the stop when RunJob
    // returns.
    if (m_pAnalysis)
        m_pAnalysis->RequestStop();
    // A job that is removed may never send its final message, which is why the event has to be set
    // right after this. Without it the analysis thread would stay in RunJob.
    if (CVArchivesInterface* archives = CVArchivesInterface::PeekInstance())
        archives->RemoveJobsOfWindow(*m_pArchive, GetSafeHwnd());
    ::SetEvent(m_hJobFinished);
    return true;
}

// Serves both as skip and as continue. While the analysis runs it stops the thread and the window
// closes later; after the analysis it closes at once. The acceptance is noted first, because
// PostNcDestroy reads it in both cases.
void CVDlgPrepareArchiveImport::OnOK()
{
    m_bAccepted = true;
    if (RequestStop())
        return;
    DestroyWindow();
}

void CVDlgPrepareArchiveImport::OnCancel()
{
    if (RequestStop())
        return;
    DestroyWindow();
}

// The close box of the window acts like the Cancel button, and so does the WM_CLOSE that
// OnInitDialog posts when the thread cannot start.
void CVDlgPrepareArchiveImport::OnClose()
{
    OnCancel();
}

// The thread posts this message just before it returns, so the wait is normally very short. If the
// wait runs out, m_pThread stays set and OnDestroy or PostNcDestroy deals with it. The object is
// deleted only after the thread has ended.
LRESULT CVDlgPrepareArchiveImport::OnAnalyzeFinished(WPARAM, LPARAM)
{
    if (m_pThread && ::WaitForSingleObject(m_pThread->m_hThread, kThreadWaitMs) == WAIT_OBJECT_0) {
        delete m_pThread;
        m_pThread = nullptr;
    }
    // A stopped analysis closes the window now. A completed one leaves it open, with m_pThread
    // null, so that the user can read the result; the next button click then destroys the window
    // directly.
    if (m_bStop.load())
        DestroyWindow();
    return 0;
}

void CVDlgPrepareArchiveImport::OnDestroy()
{
    ShowWindow(SW_HIDE);
    // Set before the wait below, so the display no longer counts as live for calls that the thread
    // still makes.
    m_bDestroying = true;
    // RequestStop is called for its effect, and returns true whenever there is a thread. A thread
    // that does not end within kThreadWaitMs keeps its object, and PostNcDestroy takes care of it.
    if (RequestStop() || m_pThread) {
        if (m_pThread && ::WaitForSingleObject(m_pThread->m_hThread, kThreadWaitMs) == WAIT_OBJECT_0) {
            delete m_pThread;
            m_pThread = nullptr;
        }
    }
    // Each waiting job message carries a pointer that only HandleJobMessage would delete. They are
    // dropped while the window handle is still valid and after the stop has removed the jobs.
    CVArchivesInterface::DiscardPendingMessages(GetSafeHwnd());
    CResizableDialog::OnDestroy();
}

// The last call for the window, made when its handle is gone. It reports to the parent and then
// ends the life of the dialog, which is therefore never deleted by its creator once the window
// exists.
void CVDlgPrepareArchiveImport::PostNcDestroy()
{
    if (m_pParent && m_pParent->GetSafeHwnd()) {
        // Accepting is not enough: with an empty list of prepared rows the parent gets 0, the same
        // as after a cancel.
        const bool handOver = m_bAccepted && m_pPrepared && !m_pPrepared->empty();
        ::PostMessageW(m_pParent->GetSafeHwnd(), m_uiFinishedMessage, handOver ? 1 : 0, 0);
    }
    // After this deletion no member may be used any more, hence the return.
    if (!m_pThread) {
        delete this;
        return;
    }
    // The thread still runs and may touch the dialog: it goes once the thread has ended.
    CWinThread* thread = m_pThread;
    // A separate thread does the waiting, so the UI thread stays free and can still serve calls
    // from the analysis thread, which might otherwise never end.
    std::thread([this, thread] {
        ::WaitForSingleObject(thread->m_hThread, INFINITE);
        // The deletion goes back to the UI thread, where the dialog and its controls were made.
        // The dialog is deleted last, since m_pThread belongs to it.
        kez::ui::PostToUiThread([this, thread] {
            delete thread;
            m_pThread = nullptr;
            delete this;
        });
    }).detach();
}

// ---- Tree and warnings ----

const CTreeEntrySource* CVDlgPrepareArchiveImport::EntryOf(HTREEITEM item) const
{
    return kez::preparation::TreeEntryOf(m_tcAnalysis, item);
}

void CVDlgPrepareArchiveImport::OnDblclkWarnings(NMHDR*, LRESULT* result)
{
    *result = 0;
    // With several warnings selected there is no single tree entry to jump to.
    if (m_lcWarnings.GetSelectedCount() != 1)
        return;
    const int index = m_lcWarnings.GetNextItem(-1, LVNI_SELECTED);
    if (index < 0)
        return;
    const auto* row = dynamic_cast<const CRowWarning*>(m_lcWarnings.GetRowAt(static_cast<std::uint64_t>(index)));
    // A warning that refers to no tree entry has a null item, and the double click then does
    // nothing.
    if (row && row->GetTreeItem())
        m_tcAnalysis.SelectItem(row->GetTreeItem());
}

void CVDlgPrepareArchiveImport::OnDblclkTree(NMHDR*, LRESULT* result)
{
    *result = 0;
    const HTREEITEM item = m_tcAnalysis.GetSelectedItem();
    // For a folder the result stays 0, so the tree carries on with its own reaction and opens or
    // closes it. For a leaf the result is set to 1, which suppresses that reaction, and the
    // properties open instead.
    if (!IsTargetServerConnected() || !kez::preparation::IsLeafEntry(m_tcAnalysis, item))
        return;
    *result = 1;
    OnProperties();
}

void CVDlgPrepareArchiveImport::OnRclickTree(NMHDR*, LRESULT* result)
{
    *result = 0;
    kez::preparation::TrackEntryMenu(m_tcAnalysis, *this, [](CMenu& popup) {
        // The command keeps its id and gets a new text, so OnCommand still finds it under
        // ID_SELECT_IN_ARCHIVES.
        popup.ModifyMenu(ID_SELECT_IN_ARCHIVES, MF_BYCOMMAND | MF_STRING, ID_SELECT_IN_ARCHIVES,
                         L"Select in &archives view");
    });
}

void CVDlgPrepareArchiveImport::OnClickShowOptions(NMHDR*, LRESULT* result)
{
    *result = 0;
}

// Reached from the tree's menu and from a double click on a leaf. Nothing happens when no entry is
// selected.
void CVDlgPrepareArchiveImport::OnProperties()
{
    const CTreeEntrySource* entry = EntryOf(m_tcAnalysis.GetSelectedItem());
    if (!entry)
        return;
    // The object lies in the archive and not on a server, so a temporary row without a server is
    // built from the tree entry.
    const CRowFiles row(CRowFiles::kNoServer, entry->m_uuid.GetGUID(), entry->m_name, entry->m_type, entry->m_size,
                        false);
    const std::wstring title =
        L"Properties for '" + entry->m_name + L"' in archive '" + m_pArchive->GetFullPath() + L"'";
    kez::shell::GetArchiveFileProperties().DisplayRow(*m_pArchive, row, title, this);
}

void CVDlgPrepareArchiveImport::OnSelectInArchives()
{
    const CTreeEntrySource* entry = EntryOf(m_tcAnalysis.GetSelectedItem());
    if (!entry)
        return;
    // The archive is named by its full path and the object by its UUID; the last argument is a
    // null UUID.
    kez::shell::GetArchiveObjectSelector().SelectInArchive(m_pArchive->GetFullPath(), entry->m_uuid, CUUID());
}
