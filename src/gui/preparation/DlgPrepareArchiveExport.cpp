/*
 * Runs the preparation dialog for an archive export: it analyses the selected objects on a worker
 * thread, shows totals and warnings, and tells the parent whether to go on. OnInitDialog builds
 * the controls and starts the thread; archive job messages reach the window, which collects the
 * entries while the worker waits in WaitForContent. Two events and a stop flag link both sides. OK
 * and Cancel request a stop while a thread is held, and the window closes once the thread reports
 * its end. The dialog is modeless and frees itself, or is freed by the thread if that ends last.
 */
#include "gui/preparation/DlgPrepareArchiveExport.h"

#include "base/abstractdata/ADTexterDataFileSizeInKBOrMBFromSizeInBytes.h"
#include "base/abstractdata/RowFiles.h"
#include "base/abstractdata/VJobMessageArchiveGetContentStarted.h"
#include "base/abstractdata/VJobMessageArchiveGotContent.h"
#include "base/abstractdata/VJobMessageArchiveLoadAllFinished.h"
#include "base/abstractdata/VJobMessageArchiveOnNotify.h"
#include "base/archives/VArchivesInterface.h"
#include "base/archives/VJobArchiveGetContent.h"
#include "base/archives/VQZMArchive.h"
#include "base/platform/win/Kernel.h"
#include "base/platform/win/MessageBox.h"
#include "base/platform/win/Messages.h"
#include "base/servers/KezDbServer.h"
#include "base/servers/KezDbServers.h"
#include "base/servers/VExecuteSessionThread.h"
#include "base/utilities/FormatUtilities.h"
#include "base/utilities/KezDebug.h"
#include "base/utilities/ProcessUtilities.h"
#include "base/utilities/TextConversion.h"
#include "gui/controls/KezDbManagerApp.h"
#include "gui/controls/PersistentWaitCursor.h"
#include "gui/platform/ui/Beep.h"
#include "gui/platform/ui/ControlDefs.h"
#include "gui/platform/ui/DataExchange.h"
#include "gui/platform/ui/Menu.h"
#include "gui/platform/ui/MessageMap.h"
#include "gui/platform/ui/UiThread.h"
#include "gui/platform/ui/WinApp.h"
#include "gui/platform/ui/WinThread.h"
#include "gui/preparation/PrepDialogConstants.h"
#include "gui/preparation/PreparationDialogDisplay.h"
#include "gui/properties/PropPageObjectNavigation.h"

#include <QPushButton>

#include <algorithm>
#include <climits>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <system_error>

#include <sys/stat.h>

namespace {

using NVServerCopyEtcAnalysis::CTreeEntrySource;
using D = kez::preparation::IServerCopyAnalysisDisplay;
using kez::preparation::ControlCommand;
using kez::preparation::MenuCommand;

constexpr const wchar_t* kExportCaption = L"Export to archive - Analysis";
// The template size in dialog units.
constexpr int kExportWidth = 400;
constexpr int kExportHeight = 330;

// Registered by name at start-up because the id is assigned at run time; the message map, the
// worker thread and GetMessageIdAnalyzeFinished all have to use this one value.
const UINT s_uiMessageExportAnalyzeFinished =
    ::RegisterWindowMessageW(L"CVDlgPrepareArchiveExport::m_stcuiMessageAnalyzeFinished");

// One row of the table CreateControls uses to build the labels. Position and size are in dialog
// units, not pixels.
struct SExportLabel
{
    // A pointer to member keeps the table free of a particular dialog; CreateControls applies it
    // with this->*.
    CStatic CVDlgPrepareArchiveExport::*member;
    int id;
    const wchar_t* text;
    DWORD style;
    int x, y, cx, cy;
};

bool IsFolderOrProject(std::uint16_t type)
{
    return type == CRowFiles::kTypeFolder || type == CRowFiles::kTypeProject;
}

// Turns a server path into the form shown to the user, for example "/Team/Plans" into
// "\Team\Plans".
std::wstring Backslashed(std::wstring path)
{
    std::replace(path.begin(), path.end(), L'/', L'\\');
    return path;
}

// The mount point of the file system that holds the folder.
std::wstring MountRootOf(const std::wstring& folder)
{
    // Climbs towards the root for as long as the parent lies on the same device. With a separate
    // file system mounted at /mnt/data, the folder /mnt/data/a/b goes to /mnt/data/a, then
    // /mnt/data, and stops there because /mnt has another device number.
    std::filesystem::path path(folder);
    struct stat info
    {
    };
    // A folder that cannot be examined is returned unchanged, so the label still names something.
    if (::stat(path.c_str(), &info) != 0)
        return folder;
    const dev_t device = info.st_dev;
    while (path.has_relative_path()) {
        const std::filesystem::path parent = path.parent_path();
        struct stat above
        {
        };
        // A parent that cannot be read ends the climb as well, leaving the last folder known to be
        // on the device. For a one-part relative path the parent is empty, so the stat call fails
        // and the path stays as it is.
        if (::stat(parent.c_str(), &above) != 0 || above.st_dev != device)
            break;
        path = parent;
    }
    return path.wstring();
}

} // namespace

// What the analysis shows. Once the window is being torn down the calls do nothing.
class CVDlgPrepareArchiveExport::CDisplay : public kez::preparation::CDialogAnalysisDisplay
{
public:
    // Pairs the ids the analysis reports with this dialog's controls. The base class gets the
    // dialog and its controls, so the display must be built after CreateControls and must not be
    // used once they are gone.
    explicit CDisplay(CVDlgPrepareArchiveExport& dialog)
        : CDialogAnalysisDisplay(
              {dialog, dialog.m_pbOk, dialog.m_tcAnalysis, dialog.m_lcWarnings, dialog.m_pcStep, dialog.m_pcDetail},
              {
                  {D::kIdMainCount, IDC_ST_SELECTED_COUNT},
                  {D::kIdMainSize, IDC_ST_SELECTED_SIZE},
                  {D::kIdMainTransferSize, IDC_ST_SELECTED_WRITE},
                  {D::kIdReferencedCount, IDC_ST_REFERENCED_COUNT},
                  {D::kIdReferencedSize, IDC_ST_REFERENCED_SIZE},
                  {D::kIdReferencedTransferSize, IDC_ST_REFERENCED_WRITE},
                  {D::kIdTotalCount, IDC_ST_ALL_COUNT},
                  {D::kIdTotalSize, IDC_ST_ALL_SIZE},
                  {D::kIdTotalTransferSize, IDC_ST_ALL_WRITE},
                  {D::kIdStepText, IDC_ST_STEP},
                  {D::kIdStepCount, IDC_ST_STEP_COUNT},
                  {D::kIdStepProgress, IDC_PC_STEP},
                  {D::kIdDetailText, IDC_ST_DETAIL},
                  {D::kIdReferenceCount, IDC_ST_DETAIL_COUNT},
                  {D::kIdDetailProgress, IDC_PC_DETAIL},
                  {D::kIdOk, IDOK},
              })
    {
    }

    void AddWarningRow(std::unique_ptr<NVServerCopyEtcAnalysis::CRowWarning> row) override
    {
        if (!row)
            return;
        // The row is released inside the callback on purpose: if Run skips the callback, the
        // unique_ptr still owns the row and frees it on return.
        Run([&] {
            CVListCtrl& list = m_controls.warnings;
            NVServerCopyEtcAnalysis::CRowWarning* added = row.release();
            // A row the list refuses has no other owner by now, so it is deleted here.
            if (!list.AddRow(added, false))
                delete added;
            // The list is created with LVS_OWNERDATA, so it draws as many lines as it is told to;
            // without this call a new row would not show up.
            list.SetItemCount(static_cast<int>(list.GetRowCount()));
        });
    }
};

// The analysis thread as the session pools see it: it can be stopped and waited for.
class CVDlgPrepareArchiveExport::CSessionHolder : public IVExecuteSessionThread
{
public:
    explicit CSessionHolder(CVDlgPrepareArchiveExport& dialog) : m_dialog(dialog) {}

    bool CanStopThread() override { return true; }
    // RequestStop returns without waiting, so a caller that needs the thread gone must call
    // WaitForThreadEnd afterwards.
    void DoStopThread() override { m_dialog.RequestStop(); }
    void WaitForThreadEnd() override
    {
        // Waits without a time limit, unlike the dialog's own waits, which are bounded by
        // kThreadWaitMs. With no thread held it returns at once.
        if (m_dialog.m_pThread && m_dialog.m_pThread->m_hThread)
            ::WaitForSingleObject(m_dialog.m_pThread->m_hThread, INFINITE);
    }

private:
    CVDlgPrepareArchiveExport& m_dialog;
};

// Who frees the dialog: normally its PostNcDestroy; when the thread still runs then, the
// thread at its end.
struct CVDlgPrepareArchiveExport::SThreadLife
{
    // Guards both flags, so that the check of one and the change of the other are a single step.
    // The record is held by shared_ptr because it has to outlive the dialog on either side.
    std::mutex mutex;
    // Set before the thread starts and cleared by the thread as the last thing it does before
    // deciding on the deletion.
    bool running = false;
    // Set by PostNcDestroy when it finds the thread still running; it passes the duty to delete
    // the dialog to the thread.
    bool orphaned = false;
};

// Clicks on the buttons and menu commands are not listed here; they come in through OnCommand.
BEGIN_MESSAGE_MAP(CVDlgPrepareArchiveExport, CResizableDialog)
ON_WM_CREATE()
ON_WM_CLOSE()
ON_WM_DESTROY()
ON_REGISTERED_MESSAGE(s_uiMessageExportAnalyzeFinished, &CVDlgPrepareArchiveExport::OnAnalyzeFinished)
ON_REGISTERED_MESSAGE(CVArchivesInterface::m_stcuiMessage, &CVDlgPrepareArchiveExport::OnArchiveJobMessage)
ON_NOTIFY(NM_DBLCLK, CVDlgPrepareArchiveExport::IDC_LC_WARNINGS, &CVDlgPrepareArchiveExport::OnDblclkWarnings)
ON_NOTIFY(NM_DBLCLK, CVDlgPrepareArchiveExport::IDC_TC_ANALYSIS, &CVDlgPrepareArchiveExport::OnDblclkTree)
ON_NOTIFY(NM_RCLICK, CVDlgPrepareArchiveExport::IDC_TC_ANALYSIS, &CVDlgPrepareArchiveExport::OnRclickTree)
END_MESSAGE_MAP()

UINT CVDlgPrepareArchiveExport::GetMessageIdAnalyzeFinished()
{
    return s_uiMessageExportAnalyzeFinished;
}

// Keeps the pointers to the caller's list, server id, link name flag and entry points, so those
// must outlive the dialog; the archive path is copied instead. The window is created right here,
// so OnInitDialog has already run and the analysis thread may already be working when the
// constructor returns.
CVDlgPrepareArchiveExport::CVDlgPrepareArchiveExport(CWnd* parent, const UINT* finishedMessage,
                                                     std::vector<CRowFiles*>* prepared,
                                                     const std::uint16_t* sourceServerId,
                                                     const SFilePathParts* archivePath, bool* allLinkNames,
                                                     std::map<CUUID, bool>* entryPoints)
    : CResizableDialog(IDD, parent), m_pParent(parent), m_uiFinishedMessage(finishedMessage ? *finishedMessage : 0),
      m_pPrepared(prepared), m_pSourceServerId(sourceServerId), m_pAllLinkNames(allLinkNames),
      m_pEntryPoints(entryPoints), m_pLife(std::make_shared<SThreadLife>())
{
    m_strCaption = kExportCaption;
    // Made hidden; OnInitDialog shows it once the analysis thread runs.
    m_dwStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MAXIMIZEBOX;
    // The size constants are dialog units and depend on the font, so they are converted before
    // they become the initial pixel rectangle.
    const RECT size = ::DialogUnitsToPixels(0, 0, kExportWidth, kExportHeight);
    m_rcInitial = RECT{0, 0, size.right - size.left, size.bottom - size.top};
    // Later code reads these pointers without checking them again, so no window is made when one
    // is missing.
    if (!m_pPrepared || !m_pSourceServerId || !archivePath || !m_pAllLinkNames || !m_pEntryPoints) {
        KEZ_REPORT_ERROR(KezDebug::eFailedPrecondition, L"Missing worker data!", true);
        return;
    }
    m_archivePath = *archivePath;
    // Covers the case that Create fails and the window is torn down inside this call:
    // PostNcDestroy sees the flag and does not delete an object whose constructor is still
    // running.
    m_bCreating = true;
    m_bCreated = Create(IDD, parent) != FALSE;
    m_bCreating = false;
}

CVDlgPrepareArchiveExport::~CVDlgPrepareArchiveExport()
{
    // Still open when the thread outlived the window.
    for (HANDLE event : {m_hStep4Event, m_hContentFinishedEvent})
        if (event)
            ::CloseHandle(event);
}

int CVDlgPrepareArchiveExport::OnCreate(LPCREATESTRUCT)
{
    // Both events are auto-reset and start unsignaled, so one successful wait uses up the signal.
    // A signal set before anyone waits is kept until then. The first tells the window that the
    // worker has reached its wait for the content, the second tells the worker that the wait is
    // over.
    m_hStep4Event = ::CreateEventW(nullptr, FALSE, FALSE, nullptr);
    m_hContentFinishedEvent = ::CreateEventW(nullptr, FALSE, FALSE, nullptr);
    // Returning -1 makes the window creation fail, so the thread never starts without its events.
    if (!m_hStep4Event || !m_hContentFinishedEvent)
        return -1;
    return 0;
}

// ---- Controls ----

void CVDlgPrepareArchiveExport::CreateControls()
{
    // Takes dialog units and converts them, so all the coordinates below can be read on the 400 by
    // 330 grid of the dialog.
    auto place = [this](CWnd& control, LPCWSTR className, const wchar_t* text, DWORD style, int id, int x, int y,
                        int cx, int cy) {
        control.Create(className, text, WS_CHILD | style, ::DialogUnitsToPixels(x, y, cx, cy), this,
                       static_cast<UINT>(id));
    };
    const DWORD visible = WS_VISIBLE;
    place(m_grpSummary, L"Button", L"Summary", visible, IDC_GB_SUMMARY, 7, 4, 386, 94);
    const SExportLabel labels[] = {
        {&CVDlgPrepareArchiveExport::m_stArchiveLabel, IDC_ST_ARCHIVE_LABEL, L"Archive:", SS_LEFT, 14, 16, 80, 8},
        {&CVDlgPrepareArchiveExport::m_stArchive, IDC_ST_ARCHIVE, L"N/A", SS_LEFT | SS_PATHELLIPSIS, 96, 16, 290, 8},
        {&CVDlgPrepareArchiveExport::m_stFreeSpaceLabel, IDC_ST_FREE_SPACE_LABEL, L"Available free disk space:",
         SS_LEFT | SS_ENDELLIPSIS, 14, 28, 270, 8},
        {&CVDlgPrepareArchiveExport::m_stFreeSpace, IDC_ST_FREE_SPACE, L"N/A", SS_RIGHT, 286, 28, 100, 8},
        {&CVDlgPrepareArchiveExport::m_stSourceLabel, IDC_ST_SOURCE_LABEL, L"Source/Entrypoint:", SS_LEFT, 14, 40, 80,
         8},
        {&CVDlgPrepareArchiveExport::m_stSource, IDC_ST_SOURCE, L"N/A", SS_LEFT | SS_PATHELLIPSIS, 96, 40, 290, 8},
        {&CVDlgPrepareArchiveExport::m_stSelectedLabel, IDC_ST_SELECTED_LABEL, L"Selected objects:", SS_LEFT, 14, 56,
         90, 8},
        {&CVDlgPrepareArchiveExport::m_stReferencedLabel, IDC_ST_REFERENCED_LABEL, L"Referenced objects:", SS_LEFT, 14,
         68, 90, 8},
        {&CVDlgPrepareArchiveExport::m_stAllLabel, IDC_ST_ALL_LABEL, L"All objects:", SS_LEFT, 14, 80, 90, 8},
        {&CVDlgPrepareArchiveExport::m_stSelectedCount, IDC_ST_SELECTED_COUNT, L"N/A", SS_RIGHT, 110, 56, 70, 8},
        {&CVDlgPrepareArchiveExport::m_stReferencedCount, IDC_ST_REFERENCED_COUNT, L"N/A", SS_RIGHT, 110, 68, 70, 8},
        {&CVDlgPrepareArchiveExport::m_stAllCount, IDC_ST_ALL_COUNT, L"N/A", SS_RIGHT, 110, 80, 70, 8},
        {&CVDlgPrepareArchiveExport::m_stSelectedSize, IDC_ST_SELECTED_SIZE, L"N/A KB", SS_RIGHT, 184, 56, 98, 8},
        {&CVDlgPrepareArchiveExport::m_stReferencedSize, IDC_ST_REFERENCED_SIZE, L"N/A KB", SS_RIGHT, 184, 68, 98, 8},
        {&CVDlgPrepareArchiveExport::m_stAllSize, IDC_ST_ALL_SIZE, L"N/A KB", SS_RIGHT, 184, 80, 98, 8},
        {&CVDlgPrepareArchiveExport::m_stSelectedWrite, IDC_ST_SELECTED_WRITE, L"N/A KB", SS_RIGHT, 286, 56, 100, 8},
        {&CVDlgPrepareArchiveExport::m_stReferencedWrite, IDC_ST_REFERENCED_WRITE, L"N/A KB", SS_RIGHT, 286, 68, 100,
         8},
        {&CVDlgPrepareArchiveExport::m_stAllWrite, IDC_ST_ALL_WRITE, L"N/A KB", SS_RIGHT, 286, 80, 100, 8},
        {&CVDlgPrepareArchiveExport::m_stStep, IDC_ST_STEP, L"Main objects processed:", SS_LEFT | SS_ENDELLIPSIS, 14,
         248, 250, 8},
        {&CVDlgPrepareArchiveExport::m_stStepCount, IDC_ST_STEP_COUNT, L"0", SS_RIGHT, 266, 248, 120, 8},
        {&CVDlgPrepareArchiveExport::m_stDetail, IDC_ST_DETAIL, L"Referenced objects:", SS_LEFT | SS_ENDELLIPSIS, 14,
         270, 250, 8},
        {&CVDlgPrepareArchiveExport::m_stDetailCount, IDC_ST_DETAIL_COUNT, L"0", SS_RIGHT, 266, 270, 120, 8},
    };
    // Creates the labels in table order; the text given there is what stays visible if no value is
    // found later, such as "N/A" for the source.
    for (const SExportLabel& label : labels)
        place(this->*label.member, L"Static", label.text, visible | label.style, label.id, label.x, label.y, label.cx,
              label.cy);
    place(m_stLayout, L"Static", L"", visible | SS_ETCHEDHORZ, IDC_ST_LAYOUT, 7, 302, 386, 2);

    place(m_grpAnalysis, L"Button", L"Analysis", visible, IDC_GB_ANALYSIS, 7, 102, 386, 194);
    place(m_tcAnalysis, L"SysTreeView32", L"",
          visible | WS_TABSTOP | WS_BORDER | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_SHOWSELALWAYS,
          IDC_TC_ANALYSIS, 14, 114, 372, 64);
    // LVS_OWNERDATA means the list stores no items itself, which is why CDisplay::AddWarningRow
    // has to set the item count.
    place(m_lcWarnings, L"ListView", L"",
          visible | WS_TABSTOP | WS_BORDER | LVS_REPORT | LVS_OWNERDATA | LVS_SHOWSELALWAYS, IDC_LC_WARNINGS, 14, 182,
          372, 60);
    place(m_pcStep, L"msctls_progress32", L"", visible | WS_BORDER, IDC_PC_STEP, 14, 258, 372, 8);
    place(m_pcDetail, L"msctls_progress32", L"", visible | WS_BORDER, IDC_PC_DETAIL, 14, 280, 372, 8);
    place(m_chkAllLinkNames, L"Button", L"Export all linknames to the archive", visible | WS_TABSTOP,
          IDC_CB_ALL_LINK_NAMES, 7, 312, 200, 10);
    place(m_pbOk, L"Button", L"Skip analysis", visible | WS_TABSTOP, IDOK, 273, 310, 60, 14);
    place(m_pbCancel, L"Button", L"Cancel", visible | WS_TABSTOP, IDCANCEL, 337, 310, 56, 14);
    // The default button is set twice, once as the dialog's default id and once on the Qt button
    // behind the control, which may be absent.
    SetDefID(IDOK);
    if (QPushButton* button = m_pbOk.Button())
        button->setDefault(true);
}

CStatic& CVDlgPrepareArchiveExport::GetStatic(int id)
{
    // Searches by control id among the labels that already have a window. Labels not created yet
    // are skipped, so a lookup before CreateControls ends in the error below.
    CStatic* statics[] = {&m_stArchiveLabel,   &m_stArchive,         &m_stFreeSpaceLabel,
                          &m_stFreeSpace,      &m_stSourceLabel,     &m_stSource,
                          &m_stSelectedLabel,  &m_stSelectedCount,   &m_stSelectedSize,
                          &m_stSelectedWrite,  &m_stReferencedLabel, &m_stReferencedCount,
                          &m_stReferencedSize, &m_stReferencedWrite, &m_stAllLabel,
                          &m_stAllCount,       &m_stAllSize,         &m_stAllWrite,
                          &m_stStep,           &m_stStepCount,       &m_stDetail,
                          &m_stDetailCount,    &m_stLayout};
    for (CStatic* label : statics)
        if (label->GetSafeHwnd() && label->GetDlgCtrlID() == id)
            return *label;
    // A reference has to be returned, so after the report the frame line stands in for the unknown
    // id.
    KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"No such static!", true);
    return m_stLayout;
}

// Two anchors make a control stretch with the window, one makes it move and keep its size. The
// controls must exist already, so this runs after CreateControls.
void CVDlgPrepareArchiveExport::SetAnchors()
{
    for (int id : {IDC_GB_SUMMARY, IDC_ST_LAYOUT, IDC_ST_ARCHIVE, IDC_ST_FREE_SPACE_LABEL, IDC_ST_SOURCE})
        AddAnchor(static_cast<UINT>(id), TOP_LEFT, TOP_RIGHT);
    for (int id :
         {IDC_ST_ARCHIVE_LABEL, IDC_ST_SOURCE_LABEL, IDC_ST_SELECTED_LABEL, IDC_ST_REFERENCED_LABEL, IDC_ST_ALL_LABEL})
        AddAnchor(static_cast<UINT>(id), TOP_LEFT);
    for (int id :
         {IDC_ST_FREE_SPACE, IDC_ST_SELECTED_COUNT, IDC_ST_REFERENCED_COUNT, IDC_ST_ALL_COUNT, IDC_ST_SELECTED_SIZE,
          IDC_ST_REFERENCED_SIZE, IDC_ST_ALL_SIZE, IDC_ST_SELECTED_WRITE, IDC_ST_REFERENCED_WRITE, IDC_ST_ALL_WRITE})
        AddAnchor(static_cast<UINT>(id), TOP_RIGHT);
    // The frame line sits at the bottom above the buttons.
    AddAnchor(IDC_ST_LAYOUT, BOTTOM_LEFT, BOTTOM_RIGHT);
    AddAnchor(IDC_GB_ANALYSIS, TOP_LEFT, BOTTOM_RIGHT);
    // The tree ends and the warning list begins at the middle anchor, so they share extra height:
    // if the window grows by 100 pixels, each gets 50.
    AddAnchor(IDC_TC_ANALYSIS, TOP_LEFT, MIDDLE_RIGHT);
    AddAnchor(IDC_LC_WARNINGS, MIDDLE_LEFT, BOTTOM_RIGHT);
    for (int id : {IDC_ST_STEP, IDC_ST_DETAIL, IDC_CB_ALL_LINK_NAMES})
        AddAnchor(static_cast<UINT>(id), BOTTOM_LEFT);
    for (int id : {IDC_ST_STEP_COUNT, IDC_ST_DETAIL_COUNT, IDOK, IDCANCEL})
        AddAnchor(static_cast<UINT>(id), BOTTOM_RIGHT);
    AddAnchor(IDC_PC_STEP, BOTTOM_LEFT, BOTTOM_RIGHT);
    AddAnchor(IDC_PC_DETAIL, BOTTOM_LEFT, BOTTOM_RIGHT);
}

void CVDlgPrepareArchiveExport::ShowFreeSpace()
{
    const std::wstring& folder = m_archivePath.m_Folder;
    std::wstring space = L"N/A";
    if (SFilePathParts::IsValidFolder(folder)) {
        std::error_code error;
        // The error_code overload reports a failure instead of throwing, so an unreadable folder
        // just leaves "N/A" and the neutral label text. The available figure counts what an
        // ordinary user may write, which can be less than all free blocks.
        const std::filesystem::space_info info = std::filesystem::space(std::filesystem::path(folder), error);
        if (!error) {
            const std::wstring label = L"Available free disk space on '" + MountRootOf(folder) + L"':";
            m_stFreeSpaceLabel.SetWindowTextW(label.c_str());
            const auto bytes = static_cast<unsigned long>(info.available);
            ADTexterDataFileSizeInKBOrMBFromSizeInBytes().GetText(space, bytes);
        }
    }
    m_stFreeSpace.SetWindowTextW(space.c_str());
}

// Shows the server name followed by the path of a single entry point. A lone folder or project
// shows its own path; any other object shows its folder's path, a backslash and its name. Several
// rows give only the server name and a note. Without a server the label keeps its "N/A".
void CVDlgPrepareArchiveExport::ShowSource()
{
    CKezDbServers* servers = CKezDbServers::PeekInstance();
    CKezDbServer* server = servers ? servers->GetServer(*m_pSourceServerId) : nullptr;
    if (!server)
        return;
    std::wstring text = CKezDbServerBase::GetDisplayName(server);
    const std::vector<CRowFiles*>& rows = *m_pPrepared;
    if (rows.size() == 1 && rows.front()) {
        const CRowFiles& row = *rows.front();
        if (IsFolderOrProject(row.GetType())) {
            text += Backslashed(server->GetPathName(row.GetUUID(), false));
        } else {
            const AD<CUUID>* folder = row.GetFolderUUIDValue();
            // The folder may be unknown for a row, in which case the name follows the server name
            // directly.
            if (folder && folder->Get())
                text += Backslashed(server->GetPathName(*folder->Get(), false)) + L"\\";
            text += row.GetName().GetText();
        }
    } else if (rows.size() > 1) {
        text += L" - multiple entrypoints";
    }
    m_stSource.SetWindowTextW(text.c_str());
}

// Tells whether the link name choice can be offered. A null row or one without a folder value
// makes it false; an empty list makes it true.
bool CVDlgPrepareArchiveExport::AllItemsHaveFolder() const
{
    return std::all_of(m_pPrepared->begin(), m_pPrepared->end(), [](const CRowFiles* row) {
        const AD<CUUID>* folder = row ? row->GetFolderUUIDValue() : nullptr;
        return folder && folder->Get();
    });
}

void CVDlgPrepareArchiveExport::DoDataExchange(CDataExchange* pDX)
{
    CResizableDialog::DoDataExchange(pDX);
    // The base class's OnInitDialog can trigger a data exchange before CreateControls has run, so
    // the check box is skipped until it has a window.
    if (m_chkAllLinkNames.GetSafeHwnd())
        DDX_Check(pDX, IDC_CB_ALL_LINK_NAMES, m_nAllLinkNames);
}

BOOL CVDlgPrepareArchiveExport::OnInitDialog()
{
    CPersistentWaitCursor wait;
    // The base class comes first, since the child controls are created on an initialised dialog.
    CResizableDialog::OnInitDialog();
    CreateControls();
    // Objects whose folder is not known always go with all their link names.
    const bool offered = AllItemsHaveFolder();
    // The condition groups as (not offered, or the caller's flag set). With an unknown folder the
    // box is checked and disabled, so OnOK reads it as checked and hands back true even if the
    // caller passed false.
    m_nAllLinkNames = static_cast<int>(!offered || *m_pAllLinkNames ? BST_CHECKED : BST_UNCHECKED);
    UpdateData(FALSE);
    m_chkAllLinkNames.EnableWindow(offered ? TRUE : FALSE);
    auto* app = dynamic_cast<CKezDbManagerApp*>(AfxGetApp());
    if (app) {
        app->ApplyMainFrameIcons(this);
        m_tcAnalysis.SetImageList(app->GetCImageListOfTreeIcons(), TVSIL_NORMAL);
    }
    m_stArchive.SetWindowTextW(m_archivePath.GetFullPath().c_str());
    ShowFreeSpace();
    ShowSource();
    SetAnchors();
    // The detail line stays hidden until there is a detail to report.
    for (CWnd* control : std::initializer_list<CWnd*>{&m_stDetail, &m_stDetailCount, &m_pcDetail})
        control->ShowWindow(SW_HIDE);
    m_pbOk.SetWindowTextW(L"Skip analysis");
    m_pcStep.SetStep(1);
    m_pcDetail.SetStep(1);
    NVServerCopyEtcAnalysis::PrepareWarningList(m_lcWarnings);
    for (CStatic* count : {&m_stSelectedCount, &m_stReferencedCount, &m_stAllCount})
        count->SetWindowTextW(L"0");
    const std::wstring zero = KezUtilities::FormatByteSize(0);
    for (CStatic* size : {&m_stSelectedSize, &m_stReferencedSize, &m_stAllSize, &m_stSelectedWrite,
                          &m_stReferencedWrite, &m_stAllWrite})
        size->SetWindowTextW(zero.c_str());

    // The order matters: the analysis is given the display and the holder, so both must exist
    // first, and all three must exist before the thread starts.
    m_pDisplay = std::make_unique<CDisplay>(*this);
    m_pHolder = std::make_unique<CSessionHolder>(*this);
    m_pAnalysis = std::make_unique<kez::preparation::CArchiveExportAnalysis>(
        *m_pDisplay, *this, m_pPrepared, m_pSourceServerId, m_pEntryPoints, m_pHolder.get());
    m_pbOk.EnableWindow(FALSE);
    // Set before the thread exists, because the thread clears it at its end; setting it later
    // could overwrite that and leave the dialog waiting for an end that has passed.
    m_pLife->running = true;
    // Started suspended so that m_pThread is stored and auto-delete is switched off before any of
    // the thread's code runs.
    m_pThread = AfxBeginThread(&CVDlgPrepareArchiveExport::AnalyzeThreadProc, this, 0, 0, CREATE_SUSPENDED);
    if (m_pThread) {
        // With auto-delete on, the thread object and its handle could vanish while RequestStop,
        // OnDestroy or WaitForThread still use them. WaitForThread deletes the object instead.
        m_pThread->m_bAutoDelete = FALSE;
        // ResumeThread returns the previous suspend count, so 1 means the thread was suspended
        // once and runs now.
        if (m_pThread->ResumeThread() == 1) {
            ShowWindow(SW_SHOW);
            return TRUE;
        }
        // Never resumed, so it never runs the analysis.
        delete m_pThread;
        m_pThread = nullptr;
    } else {
        ::AfxMessageBox(L"Sorry,\na problem occured while trying to do the preperation and analysis.", MB_OK);
    }
    // No thread will clear the flag, so it is taken back here; otherwise PostNcDestroy would leave
    // the deletion to a thread that does not exist.
    m_pLife->running = false;
    // The window goes once the constructor has returned, handing back a cancel.
    PostMessage(WM_CLOSE, 0, 0);
    return TRUE;
}

// ---- The analysis thread ----

UINT CVDlgPrepareArchiveExport::AnalyzeThreadProc(LPVOID parameter)
{
    kez::utils::SetThreadName(::GetCurrentThreadId(), "CVDlgPrepareArchiveExport::DoAnalyze");
    auto* dialog = static_cast<CVDlgPrepareArchiveExport*>(parameter);
    if (!dialog)
        return 0;
    // The life record and the window handle are copied first. Once running is false the window's
    // thread may delete the dialog, so nothing after that point may go through the dialog pointer
    // unless it was orphaned.
    const std::shared_ptr<SThreadLife> life = dialog->m_pLife;
    const HWND window = dialog->GetSafeHwnd();
    dialog->DoAnalyze();
    ::PostMessageW(window, s_uiMessageExportAnalyzeFinished, 0, 0);
    bool orphaned = false;
    {
        // The same lock is taken in PostNcDestroy, so whichever side comes second sees the other's
        // mark. If the window went first, orphaned is set and the thread deletes; if the thread
        // came first, running is false and PostNcDestroy deletes. It is never both.
        std::lock_guard<std::mutex> lock(life->mutex);
        life->running = false;
        orphaned = life->orphaned;
    }
    // The window went while the thread still ran: the dialog waited for this end.
    if (orphaned)
        delete dialog;
    return 0;
}

void CVDlgPrepareArchiveExport::DoAnalyze()
{
    if (!m_pAnalysis)
        return;
    if (m_pAnalysis->GetOutcome() != kez::preparation::CServerCopyAnalysis::EOutcome::eNotRun) {
        // The analysis runs once.
        m_pDisplay->EnableOk(true);
        m_pDisplay->SetOkText(L"Close");
        return;
    }
    m_pAnalysis->DoAnalyze();
}

// Asks for the whole archive content with checksums, with this window as the receiver. The answers
// come back as messages to OnArchiveJobMessage, which accepts this job mode and drops others.
void CVDlgPrepareArchiveExport::QueueContentJob()
{
    CVArchivesInterface* archives = CVArchivesInterface::GetInstance();
    if (!archives)
        return;
    const CVJobArchiveGetContent job(m_archivePath, CVJobArchiveGetContent::eModeAll, GetSafeHwnd(), nullptr, true,
                                     std::vector<CUUID>{CUUID()}, 0, false, CVJobArchiveGetContent::eColChecksum, false,
                                     false, std::wstring());
    archives->AddJob(&job);
}

// Called on the worker side. It first signals that the worker has come this far, which lets the
// window take over the progress controls, and then blocks until the content job ends or a stop is
// requested.
void CVDlgPrepareArchiveExport::WaitForContent()
{
    ::SetEvent(m_hStep4Event);
    // RequestStop sets the flag before the event. A stop that comes before this check is seen
    // here, and one that comes just after it leaves the event signaled, so the wait returns at
    // once.
    if (!IsStopRequested())
        ::WaitForSingleObject(m_hContentFinishedEvent, INFINITE);
}

// Returns true when a thread is held, which means the caller must leave the window open and let
// OnAnalyzeFinished close it. False means there is nothing to wait for and the window can be
// destroyed right away. Repeated calls are harmless: the second one just returns true.
bool CVDlgPrepareArchiveExport::RequestStop()
{
    if (!m_pThread)
        return false;
    if (m_bStopRequested.load())
        return true;
    // The queued archive jobs of this window are withdrawn first, as their results are no longer
    // wanted.
    if (CVArchivesInterface* archives = CVArchivesInterface::GetInstance())
        archives->RemoveJobsOfWindow(m_archivePath, GetSafeHwnd());
    // Must be set before the event below, since WaitForContent checks the flag and then waits.
    m_bStopRequested.store(true);
    if (m_pAnalysis)
        m_pAnalysis->RequestStop();
    ::SetEvent(m_hContentFinishedEvent);
    return true;
}

// Returns true when the thread has ended or none is held, and then m_pThread is null, so later
// RequestStop calls return false. On a timeout nothing changes and the thread object stays valid.
bool CVDlgPrepareArchiveExport::WaitForThread(DWORD milliseconds)
{
    if (!m_pThread)
        return true;
    if (::WaitForSingleObject(m_pThread->m_hThread, milliseconds) != WAIT_OBJECT_0)
        return false;
    delete m_pThread;
    m_pThread = nullptr;
    return true;
}

// ---- Archive job messages ----

bool CVDlgPrepareArchiveExport::IsStep4Seen()
{
    // A zero timeout only polls. A successful poll resets the event, so the result is latched in
    // m_bStep4Seen; a second poll would otherwise answer no.
    if (!m_bStep4Seen && m_hStep4Event && ::WaitForSingleObject(m_hStep4Event, 0) == WAIT_OBJECT_0)
        m_bStep4Seen = true;
    return m_bStep4Seen;
}

void CVDlgPrepareArchiveExport::ShowContentProgress()
{
    // The progress bar takes a signed int, so the unsigned count is capped: 3,000,000,000 entries
    // give a range up to 2,147,483,647.
    m_pcStep.SetRange32(0, static_cast<int>(std::min<std::uint32_t>(m_uiExpectedEntries, INT_MAX)));
    m_pcStep.SetPos(0);
    m_stStep.SetWindowTextW(L"Step 5 - Retrieving archive content:");
    m_stStepCount.SetWindowTextW(L"");
    for (CWnd* control : std::initializer_list<CWnd*>{&m_stDetail, &m_stDetailCount, &m_pcDetail})
        control->ShowWindow(SW_HIDE);
}

// Shows that work goes on while the same text keeps arriving. Five calls with "X" show "X", "X.",
// "X..", "X..." and "X" again; a different text starts over without dots.
void CVDlgPrepareArchiveExport::ShowLoadingProgress(const std::wstring& text)
{
    std::wstring shown = text;
    if (text == m_strLastLoadingText) {
        m_uiLoadingDots = (m_uiLoadingDots + 1) % 4;
        shown.append(m_uiLoadingDots, L'.');
    } else {
        m_strLastLoadingText = text;
        m_uiLoadingDots = 0;
    }
    m_stDetail.SetWindowTextW(shown.c_str());
}

LRESULT CVDlgPrepareArchiveExport::OnArchiveJobMessage(WPARAM wParam, LPARAM)
{
    // The message object travels as a raw pointer in wParam, and from here on this handler owns it
    // and frees it on each return path.
    std::unique_ptr<CVJobMessage> message(reinterpret_cast<CVJobMessage*>(wParam));
    if (!message)
        return 0;
    // Null unless the message carries rows, which is why the branches below test it before
    // clearing.
    auto* rows = dynamic_cast<CVJobMessageArchiveRowFiles*>(message.get());
    if (message->m_uiJobType != CVJobArchiveGetContent::eModeAll) {
        if (rows)
            rows->ClearRows();
        return 0;
    }
    switch (message->m_uiMessageType) {
    // The job has ended, so the worker blocked in WaitForContent may go on.
    case 0:
        ::SetEvent(m_hContentFinishedEvent);
        break;
    case 4:
        // The step and detail controls also belong to the running analysis, so the job's progress
        // is held back until the worker has reached its wait.
        if (IsStep4Seen())
            m_stDetail.SetWindowTextW(L"Loading archive...");
        break;
    case CVJobMessageArchiveOnNotify::kMessageType:
        if (const auto* notify = dynamic_cast<const CVJobMessageArchiveOnNotify*>(message.get());
            notify && IsStep4Seen()) {
            std::wstring text;
            CVQZMArchive::GetNotifyFlagsText(notify->m_uiFlags, text);
            text += L" - Object: ";
            text +=
                notify->m_strEntryName.empty() ? std::wstring(L"N/A") : kez::utils::Utf8ToWide(notify->m_strEntryName);
            ShowLoadingProgress(text);
        }
        break;
    case CVJobMessageArchiveLoadAllFinished::kMessageType:
        // A load that ended in any result other than eLoaded sets the flag to false.
        if (const auto* loaded = dynamic_cast<const CVJobMessageArchiveLoadAllFinished*>(message.get()))
            m_bArchiveLoaded.store(loaded->m_uiResult == CVJobMessageArchiveLoadAllFinished::eLoaded);
        break;
    case CVJobMessageArchiveGetContentStarted::kMessageType:
        if (const auto* started = dynamic_cast<const CVJobMessageArchiveGetContentStarted*>(message.get())) {
            // Content can be listed only from a loaded archive, so this message also counts as
            // proof of the load. The expected count is kept even if it cannot be shown yet.
            m_bArchiveLoaded.store(true);
            m_uiExpectedEntries = started->m_uiExpectedCount;
            if (IsStep4Seen())
                ShowContentProgress();
        }
        break;
    case CVJobMessageArchiveGotContent::kMessageType:
        if (!rows)
            break;
        // After a stop the rows are dropped without being counted or stored.
        if (IsStopRequested()) {
            rows->ClearRows();
            break;
        }
        for (CRowFiles* row : rows->m_vecRows) {
            if (!row)
                continue;
            // Entries without a checksum column are still recorded, with a default checksum, so
            // that their presence in the archive is known. emplace keeps the first entry for a
            // UUID; a repeated one changes nothing in the map but still raises the received count.
            if (row->HasColumn(CRowFiles::eColChecksum))
                m_mapArchiveContent.emplace(row->GetUUID(), row->GetChecksum());
            else
                m_mapArchiveContent.emplace(row->GetUUID(), CCRC64());
            ++m_ui64ReceivedEntries;
        }
        rows->ClearRows();
        // Switches the display at the moment the worker is first seen waiting. The short-circuit
        // keeps this from running for later batches, which would set the bar back to 0.
        if (!m_bStep4Seen && IsStep4Seen())
            ShowContentProgress();
        if (m_bStep4Seen) {
            m_pcStep.SetPos(static_cast<int>(std::min<std::uint64_t>(m_ui64ReceivedEntries, INT_MAX)));
            const std::wstring count = KezUtilities::FormatNumber(m_ui64ReceivedEntries) + L" of " +
                                       KezUtilities::FormatNumber(static_cast<std::uint64_t>(m_uiExpectedEntries));
            m_stStepCount.SetWindowTextW(count.c_str());
        }
        break;
    default:
        if (rows)
            rows->ClearRows();
        break;
    }
    return 0;
}

// ---- Buttons and closing ----

void CVDlgPrepareArchiveExport::OnOK()
{
    // Reads the check box into m_nAllLinkNames; the caller's flag is written now because the
    // window may be gone soon after.
    UpdateData(TRUE);
    *m_pAllLinkNames = m_nAllLinkNames == static_cast<int>(BST_CHECKED);
    // Remembered here and read in PostNcDestroy, since the window may close only later, when the
    // thread has reported its end.
    m_bAccepted = true;
    if (RequestStop())
        return;
    DestroyWindow();
}

void CVDlgPrepareArchiveExport::OnCancel()
{
    if (RequestStop())
        return;
    DestroyWindow();
}

void CVDlgPrepareArchiveExport::OnClose()
{
    OnCancel();
}

// Runs after the worker has posted its last message. Without a stop request the window stays open
// so the user can read the result; the next OK or Cancel then finds no thread and closes directly.
LRESULT CVDlgPrepareArchiveExport::OnAnalyzeFinished(WPARAM, LPARAM)
{
    // The message is posted shortly before the thread ends, hence the brief wait. If that runs
    // out, the pointer is dropped so OK and Cancel can still close the window; the life record
    // settles who deletes the dialog.
    if (m_pThread && !WaitForThread(kThreadWaitMs))
        m_pThread = nullptr;
    if (IsStopRequested() && GetSafeHwnd())
        DestroyWindow();
    return 0;
}

// Also covers a window destroyed from outside, without OK or Cancel: it stops the thread, waits a
// limited time, and cleans up according to whether the thread has ended.
void CVDlgPrepareArchiveExport::OnDestroy()
{
    ShowWindow(SW_HIDE);
    m_bDestroying.store(true);
    bool ended = true;
    if (RequestStop())
        ended = m_pThread && ::WaitForSingleObject(m_pThread->m_hThread, kThreadWaitMs) == WAIT_OBJECT_0;
    // What the thread still shows after this goes nowhere.
    if (m_pDisplay)
        m_pDisplay->Disconnect();
    // Each job message owns a heap object that is freed in OnArchiveJobMessage; one still queued
    // for a destroyed window would not get there.
    CVArchivesInterface::DiscardPendingMessages(GetSafeHwnd());
    if (ended) {
        // The handles are closed only when the thread can no longer wait on them, and set to null
        // so the destructor does not close them again.
        for (HANDLE* event : {&m_hStep4Event, &m_hContentFinishedEvent}) {
            if (*event)
                ::CloseHandle(*event);
            *event = nullptr;
        }
        if (m_pThread)
            WaitForThread(kThreadWaitMs);
    } else {
        // The thread still uses the object; it frees the dialog at its end.
        m_pThread = nullptr;
    }
    CResizableDialog::OnDestroy();
}

void CVDlgPrepareArchiveExport::PostNcDestroy()
{
    // A window that failed to come up: the creator deletes the object.
    if (m_bCreating)
        return;
    if (m_pParent && m_pParent->GetSafeHwnd()) {
        // The parent gets 1 when the user accepted and there is something to export, and 0 for a
        // cancel or an empty list.
        const bool handOver = m_bAccepted && m_pPrepared && !m_pPrepared->empty();
        ::PostMessageW(m_pParent->GetSafeHwnd(), m_uiFinishedMessage, handOver ? 1 : 0, 0);
    }
    {
        // The lock sits in its own block so that it is released before the deletion below, which
        // gives up this object's share in the record holding the mutex.
        std::lock_guard<std::mutex> lock(m_pLife->mutex);
        if (m_pLife->running) {
            m_pLife->orphaned = true;
            return;
        }
    }
    delete this;
}

// Buttons and context menu commands are matched here first; whatever is not in the table goes on
// to the base class.
BOOL CVDlgPrepareArchiveExport::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (kez::preparation::RunDialogCommand(wParam, lParam,
                                           {
                                               MenuCommand(ID_OPEN_IN_EXPLORER, [this] { OnOpenInExplorer(); }),
                                               MenuCommand(ID_PROPERTIES, [this] { OnProperties(); }),
                                               ControlCommand(kClicked, IDOK, [this] { OnOK(); }),
                                               ControlCommand(kClicked, IDCANCEL, [this] { OnCancel(); }),
                                           }))
        return TRUE;
    return CResizableDialog::OnCommand(wParam, lParam);
}

// ---- Tree and warnings ----

const CTreeEntrySource* CVDlgPrepareArchiveExport::EntryOf(HTREEITEM item) const
{
    return kez::preparation::TreeEntryOf(m_tcAnalysis, item);
}

bool CVDlgPrepareArchiveExport::IsSourceServerConnected() const
{
    return kez::preparation::IsServerConnected(*m_pSourceServerId);
}

void CVDlgPrepareArchiveExport::ShowServerGone()
{
    kez::preparation::ShowServerGone();
}

// Jumps from a warning to the tree item it belongs to; without a selected warning, or one without
// an item, nothing changes.
void CVDlgPrepareArchiveExport::OnDblclkWarnings(NMHDR*, LRESULT* result)
{
    *result = 0;
    if (const HTREEITEM item = NVServerCopyEtcAnalysis::GetSelectedWarningItem(m_lcWarnings))
        m_tcAnalysis.SelectItem(item);
}

// Opens the properties for a leaf entry while the server is connected. The result 1 then
// suppresses the tree's own double-click handling; in other cases 0 leaves it in place, so a
// branch still expands or collapses.
void CVDlgPrepareArchiveExport::OnDblclkTree(NMHDR*, LRESULT* result)
{
    *result = 0;
    const HTREEITEM item = m_tcAnalysis.GetSelectedItem();
    if (!IsSourceServerConnected() || !kez::preparation::IsLeafEntry(m_tcAnalysis, item))
        return;
    *result = 1;
    OnProperties();
}

void CVDlgPrepareArchiveExport::OnRclickTree(NMHDR*, LRESULT* result)
{
    *result = 0;
    kez::preparation::TrackEntryMenu(m_tcAnalysis, *this);
}

void CVDlgPrepareArchiveExport::OnOpenInExplorer()
{
    const CTreeEntrySource* entry = EntryOf(m_tcAnalysis.GetSelectedItem());
    if (!entry)
        return;
    // A lost connection is tested first, so no attempt to open is made then; a failed attempt ends
    // in the same notice.
    if (!IsSourceServerConnected() || !kez::properties::OpenObjectInExplorer(*m_pSourceServerId, entry->m_uuid))
        ShowServerGone();
}

void CVDlgPrepareArchiveExport::OnProperties()
{
    kez::preparation::ShowSelectedEntryProperties(*this, m_tcAnalysis, *m_pSourceServerId);
}
