/*
 * Builds the import dialog in code, ties it to a target server, and keeps its controls in step
 * with the state of the run. OnInitDialog creates the controls first, then the status bar,
 * pictures and anchors, resets everything through InitializeAll, attaches the servers, and starts
 * the requested source command once the window is visible. The dialog counts as busy while a
 * long-action dialog is open or an analysis or import runs; m_pLoadBalancer is set only while
 * there is an engine run whose settings can be changed. Messages about engines are passed to
 * m_reports, and settings reach a run through members of the load balancer.
 */
#include "gui/import/DlgImport.h"

#include "base/options/KezDbManagerOptions.h"
#include "base/options/OptionsImportGeneral.h"
#include "base/platform/dbcommon/VDBConstants.h"
#include "base/platform/singles/WindowMarker.h"
#include "base/platform/win/SystemInfo.h"
#include "base/servers/KezDbServer.h"
#include "base/servers/KezDbServers.h"
#include "base/utilities/FolderCleanup.h"
#include "base/utilities/FormatUtilities.h"
#include "base/utilities/KezDebug.h"
#include "base/utilities/ProgramConstants.h"
#include "gui/controls/KezDbManagerApp.h"
#include "gui/controls/PersistentWaitCursor.h"
#include "gui/import/DlgCancelLongAction.h"
#include "gui/import/ImportHelpers.h"
#include "gui/import/LoadBalanceImportThread.h"
#include "gui/platform/ui/CmdUI.h"
#include "gui/platform/ui/GroupBox.h"
#include "gui/platform/ui/MenuTemplate.h"
#include "gui/platform/ui/MessageMap.h"
#include "gui/platform/ui/ProgressCtrl.h"
#include "gui/platform/ui/Static.h"
#include "gui/platform/ui/TreeViewDefs.h"
#include "gui/platform/ui/WinApp.h"
#include "gui/preferences/PropSheetOptions.h"
#include "gui/shell/frame/AdminFrameState.h"
#include "gui/shell/startup/KezDbManagerShellApp.h"

#include <QApplication>
#include <QGuiApplication>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QStyle>
#include <QWidget>

#include <algorithm>
#include <cwctype>
#include <string_view>

namespace ids = kez::import::ids;

// Taken by the first dialog constructed and cleared only by the destructor of that same dialog. A
// further dialog leaves it alone.
CDlgImport* CDlgImport::s_pApplicationDialog = nullptr;

namespace {

// The size is in dialog units and goes through DialogUnitsToPixels, whereas the minimum track size
// below is in pixels already.
constexpr int kWidthDlu = 826;
constexpr int kHeightDlu = 538;
constexpr int kMinTrackWidth = 909;
constexpr int kMinTrackHeight = 720;
constexpr int kStatusBarHeight = 20;
constexpr int kFirstStatusPartWidth = 215;
// The longest texts the first part of the status bar shows.
constexpr const wchar_t* kLongestStatusTexts[] = {L"Creation of tree structure from backup file...",
                                                  L"Extracting files to analyze... Please standby."};
constexpr std::uint32_t kDefaultRestartCount = 200;
constexpr std::uint32_t kDefaultTimeoutSeconds = 600;
// Lower limit shared by the restart count and the timeout; IsNumberEditValid accepts 5 and refuses
// 4.
constexpr std::uint32_t kMinimumRestartOrTimeout = 5;
constexpr int kNumberEditLimit = 13;
constexpr std::uint64_t kMemoryPerEngine = 0x10000000ull;    // 256 MiB
constexpr std::uint64_t kReserveLocalServer = 0x20000000ull; // 512 MiB
constexpr std::uint64_t kReserveRemoteServer = 0x10000000ull;
constexpr std::uint32_t kMaxEngines = 4;
// RemoveTempFolder deletes a folder only if its path contains this text, so the temporary folder's
// name has to carry it.
constexpr wchar_t kOurTempMark[] = L"kezimport";

const kez::ui::MenuTemplate& ImportMenu()
{
    using kez::ui::MenuItem;
    using kez::ui::MenuPopup;
    using kez::ui::MenuSeparator;
    // Built at the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const kez::ui::MenuTemplate menu = {
        MenuPopup(L"&File",
                  {
                      MenuItem(ids::ID_FILE_OPEN_DATA, L"&Select a kez 2.x data directory to import from..."),
                      MenuSeparator(),
                      MenuItem(ids::ID_FILE_SELECT_DIR_WITH_ARCHIVES,
                               L"Select a directory with one or more 2.x &archives to import from..."),
                      MenuItem(ids::ID_FILE_SELECTED_ARCHIVES,
                               L"Directly select one ore more 2.x archives to import from..."),
                      MenuSeparator(),
                      MenuItem(ids::ID_FILE_RESUME_IMPORT,
                               L"Select a backup file to &resume a canceled, erroneus or crashed import..."),
                      MenuSeparator(),
                      MenuItem(ids::ID_FILE_EDIT_PREFERENCES, L"Edit &preferences..."),
                      MenuSeparator(),
                      MenuItem(ids::ID_FILE_EXIT, L"&Exit"),
                  }),
    };
    return menu;
}

void RegisterImportMenu()
{
    // Each dialog's constructor comes through here, and the template is registered under its id
    // only if it is not there yet.
    if (!kez::ui::FindMenuTemplate(ids::IDR_MENU_IMPORT))
        kez::ui::RegisterMenuTemplate(ids::IDR_MENU_IMPORT, ImportMenu());
}

COptionsImportGeneral* ImportOptions()
{
    // Null when the options are missing. The two readers below have a default for that case: a
    // fixed folder name, and the warning switched on.
    CKezDbManagerOptions* options = CKezDbManagerOptions::GetInstance();
    return options != nullptr ? options->GetOptionsImportGeneral() : nullptr;
}

std::wstring OptionImportDir()
{
    COptionsImportGeneral* general = ImportOptions();
    return general != nullptr ? general->CopyValue<std::wstring>(COptionsImportGeneral::idImportDir)
                              : std::wstring(L"Kez_2x");
}

bool OptionWarnAboutExpertSettings()
{
    COptionsImportGeneral* general = ImportOptions();
    return general == nullptr || general->CopyValue<bool>(COptionsImportGeneral::idDoWarnMeAboutExpertSettings);
}

// The C library's decimal conversion of the leading digits; anything else reads as 0.
std::uint32_t LeadingNumber(const std::wstring& text)
{
    // Reads " 12abc" as 12, "-5" as 0, and an empty or purely alphabetic text as 0. Callers
    // therefore need their own lower limit to tell bad input from a number.
    std::size_t i = 0;
    while (i < text.size() && std::iswspace(text[i]))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == L'+' || text[i] == L'-')) {
        negative = text[i] == L'-';
        ++i;
    }
    std::uint64_t value = 0;
    for (; i < text.size() && text[i] >= L'0' && text[i] <= L'9'; ++i) {
        value = value * 10 + static_cast<std::uint64_t>(text[i] - L'0');
        // Tested after each digit, so value is at most 0xFFFFFFFF before the next multiplication
        // and cannot overflow its 64 bits. A longer number ends at the largest 32-bit value.
        if (value > 0xFFFFFFFFull)
            return 0xFFFFFFFFu;
    }
    return negative ? 0u : static_cast<std::uint32_t>(value);
}

// The tree's eight item pictures: folder, archive, unknown, font, image, material,
// geometry, scene.
QPixmap TreeIcon(int index)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    static const QColor kColours[] = {QColor(230, 190, 60), QColor(150, 100, 50), QColor(150, 150, 150),
                                      QColor(60, 120, 200), QColor(70, 170, 70),  QColor(200, 80, 160),
                                      QColor(90, 90, 200),  QColor(210, 110, 40)};
    painter.setPen(Qt::black);
    // OnInitDialog adds the pictures in the order 0 to 7, so a colour's place in the table is also
    // its image index in the tree. The modulo keeps larger indices inside the table.
    painter.setBrush(kColours[index % 8]);
    if (index == 0)
        painter.drawRect(1, 4, 13, 10);
    else if (index == 1)
        painter.drawRoundedRect(2, 2, 11, 12, 2, 2);
    else
        painter.drawRect(3, 1, 10, 14);
    return pixmap;
}

// A check-box picture of the tree's state images: 0 none, 1 unchecked, 2 checked, 3 partly.
QPixmap StateImage(int state)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    // State 0 stays fully transparent, so an item without a check box shows nothing there.
    if (state == 0)
        return pixmap;
    QPainter painter(&pixmap);
    painter.setPen(Qt::black);
    painter.setBrush(Qt::white);
    painter.drawRect(2, 2, 11, 11);
    if (state == 2) {
        painter.drawLine(4, 8, 7, 11);
        painter.drawLine(7, 11, 12, 4);
    } else if (state == 3) {
        painter.fillRect(5, 5, 6, 6, QColor(120, 120, 120));
    }
    return pixmap;
}

// Null outside tests; GetServerType then asks the server itself.
CDlgImport::ServerTypeReader g_serverTypeReader = nullptr;

// The registered ids the message map reads (registered once, at start-up).
const SLoadBalancerMessages g_messages = GetLoadBalancerMessages();
const UINT g_uiLongActionOk = GetLongActionOkMessage();
const UINT g_uiLongActionCanceled = GetLongActionCanceledMessage();

} // namespace

// clang-format off
BEGIN_MESSAGE_MAP(CDlgImport, CResizableDialog)
ON_WM_SIZE()
ON_WM_TIMER()
ON_MESSAGE(WM_IDLEUPDATECMDUI, &CDlgImport::OnIdleUpdateCmdUI)
ON_UPDATE_COMMAND_UI(ids::IDC_CB_SERVER, &CDlgImport::OnUpdateCbServer)
ON_REGISTERED_MESSAGE(CKezDbServerList::m_msgAttachServer, &CDlgImport::OnAttachServer)
// Controls of the dialog.
ON_COMMAND(ids::IDC_CHK_EXPERT, &CDlgImport::OnCbExpertSettings)
ON_COMMAND(ids::IDC_CHK_SHOW_INSTANCES, &CDlgImport::OnCbDoShowConsole)
ON_COMMAND(ids::IDC_CHK_LOG_PROBLEMS_ONLY, &CDlgImport::OnCbDisplayAllInLcProcess)
ON_CONTROL(EN_CHANGE, ids::IDC_ED_RESTART, &CDlgImport::OnChangeRestartCount)
ON_CONTROL(EN_CHANGE, ids::IDC_ED_TIMEOUT, &CDlgImport::OnChangeTimeoutSeconds)
ON_COMMAND(ids::IDC_PB_APPLY_RESTART, &CDlgImport::OnPbApplyRestartCount)
ON_COMMAND(ids::IDC_PB_APPLY_TIMEOUT, &CDlgImport::OnPbApplyTimeoutSeconds)
ON_CONTROL(CBN_SELCHANGE, ids::IDC_CB_SERVER, &CDlgImport::OnSelchangeCbServer)
ON_CONTROL(CBN_SELCHANGE, ids::IDC_CB_INSTANCES, &CDlgImport::OnSelchangeInstanceNr)
ON_COMMAND(ids::IDC_PB_OPEN_LOG_CORRUPT, &CDlgImport::OnPbOpenLogFileCorrupt)
ON_COMMAND(ids::IDC_PB_OPEN_LOG_PROCESSED, &CDlgImport::OnPbOpenLogFileProcessed)
ON_COMMAND(ids::IDC_PB_OPEN_LOG_IMPORTED, &CDlgImport::OnPbOpenLogFileImported)
// Run control.
ON_COMMAND(ids::IDC_PB_IMPORT, &CDlgImport::OnPbImport)
ON_COMMAND(ids::IDC_PB_PAUSE, &CDlgImport::OnPbSuspendResume)
ON_COMMAND(ids::IDC_PB_CANCEL, &CDlgImport::OnPbCancel)
// Menu 238.
ON_COMMAND(ids::ID_FILE_OPEN_DATA, &CDlgImport::OnFileOpen)
ON_COMMAND(ids::ID_FILE_SELECT_DIR_WITH_ARCHIVES, &CDlgImport::OnFileSelectDirWithArchive)
ON_COMMAND(ids::ID_FILE_SELECTED_ARCHIVES, &CDlgImport::OnFileSelectedArchives)
ON_COMMAND(ids::ID_FILE_RESUME_IMPORT, &CDlgImport::OnFileResumeImport)
ON_COMMAND(ids::ID_FILE_EDIT_PREFERENCES, &CDlgImport::OnFileEditPreferences)
ON_COMMAND(ids::ID_FILE_EXIT, &CDlgImport::OnFileExit)
// The selection tree.
ON_NOTIFY(NM_CLICK, ids::IDC_TC_FILES, &CDlgImport::OnClickTcFiles)
ON_NOTIFY(TVN_KEYDOWN, ids::IDC_TC_FILES, &CDlgImport::OnKeydownTcFiles)
ON_NOTIFY(TVN_ITEMEXPANDING, ids::IDC_TC_FILES, &CDlgImport::OnItemexpandingTcFiles)
ON_NOTIFY(TVN_DELETEITEM, ids::IDC_TC_FILES, &CDlgImport::OnDeleteitemTcFiles)
// The long-action dialogs.
ON_REGISTERED_MESSAGE(g_uiLongActionOk, &CDlgImport::OnDlgCancelLongActionOK)
ON_REGISTERED_MESSAGE(g_uiLongActionCanceled, &CDlgImport::OnDlgCancelLongActionCanceled)
// The load balancer.
ON_REGISTERED_MESSAGE(g_messages.uiDisplayStartOfAnalyzeOfOneFile, &CDlgImport::OnDisplayStartOfAnalyzeOfOneFile)
ON_REGISTERED_MESSAGE(g_messages.uiDisplayEndOfAnalyzeOfOneFile, &CDlgImport::OnDisplayEndOfAnalyzeOfOneFile)
ON_REGISTERED_MESSAGE(g_messages.uiDisplayStartOfImportOfOneFile, &CDlgImport::OnDisplayStartOfImportOfOneFile)
ON_REGISTERED_MESSAGE(g_messages.uiDisplayEndOfImportOfOneFile, &CDlgImport::OnDisplayEndOfImportOfOneFile)
ON_REGISTERED_MESSAGE(g_messages.uiAnalyzeDone, &CDlgImport::OnAnalyzeDone)
ON_REGISTERED_MESSAGE(g_messages.uiImportDone, &CDlgImport::OnImportDone)
ON_REGISTERED_MESSAGE(g_messages.uiExitDone, &CDlgImport::OnExitDone)
ON_REGISTERED_MESSAGE(g_messages.uiDisplayKezEngineStartupError, &CDlgImport::OnDisplayKezEngineStartupError)
ON_REGISTERED_MESSAGE(g_messages.uiDisplayKezEngineStartUnsuccessful, &CDlgImport::OnDisplayKezEngineStartUnsuccessful)
ON_REGISTERED_MESSAGE(g_messages.uiDisplayKezEngineIncreaseSuccessful, &CDlgImport::OnDisplayKezEngineIncreaseSuccessful)
ON_REGISTERED_MESSAGE(g_messages.uiDisplayKezEngineIncreaseUnsuccessful, &CDlgImport::OnDisplayKezEngineIncreaseUnsuccessful)
ON_REGISTERED_MESSAGE(g_messages.uiDisplayKezEngineDecreaseForced, &CDlgImport::OnDisplayKezEngineDecreaseForced)
ON_REGISTERED_MESSAGE(g_messages.uiDisplayKezEngineDecreaseSuccessful, &CDlgImport::OnDisplayKezEngineDecreaseSuccessful)
END_MESSAGE_MAP()
// clang-format on

// ---- Construction and first display ----

CDlgImport::CDlgImport(CWnd* pMainFrame, std::uint32_t sourceKind)
    : CResizableDialog(ids::IDD_IMPORT, pMainFrame),
      CKezDbServerListForCbServer(&m_cbServer, /*doCallOnPostAttachServer=*/false,
                                  /*doCallOnPreDetachServer=*/true, /*doCallOnBeforeChangingServer=*/false,
                                  /*supportAllServers=*/false)
{
    m_strTargetFolder = OptionImportDir();
    m_uiInitialSourceKind = sourceKind;
    m_strCaption = L"Import";
    // Shown by OnInitDialog once it is placed; its own taskbar button.
    m_dwStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
    m_dwExStyle = WS_EX_APPWINDOW;
    const RECT size = ::DialogUnitsToPixels(0, 0, kWidthDlu, kHeightDlu);
    // Moved to the origin, since only the width and height are used: OnInitDialog takes them as
    // the starting size when no earlier placement is restored.
    m_rcInitial = RECT{0, 0, size.right - size.left, size.bottom - size.top};
    RegisterImportMenu();
    // The application's dialog from the start: the source command of the first display may
    // run a modal step, during which the main frame must find the dialog open.
    if (s_pApplicationDialog == nullptr)
        s_pApplicationDialog = this;
    // Last, because OnInitDialog needs the source kind, the initial size and the registered menu
    // template from above.
    Create(ids::IDD_IMPORT, pMainFrame);
}

CDlgImport::~CDlgImport()
{
    if (s_pApplicationDialog == this)
        s_pApplicationDialog = nullptr;
    // The load balancer deletes itself when its thread ends.
    m_pLoadBalancer = nullptr;
    // The wait cursor and the temporary folder are released while the members still exist. Both
    // calls do nothing when there is nothing to release.
    DeleteWaitCursor();
    RemoveTempFolder();
    if (GetSafeHwnd())
        DestroyWindow();
}

CDlgImport* CDlgImport::GetOpenDialog()
{
    return s_pApplicationDialog;
}

std::uint16_t CDlgImport::GetRunningServerId() const
{
    // An idle dialog answers kAllServers rather than 0, so callers have to compare with that
    // constant to see whether an import is going on.
    if (m_pLongActionDlg == nullptr && !m_bAnalyzing && !m_bImporting)
        return CCbServerBase::kAllServers;
    return GetCurrentServer();
}

void CDlgImport::DoDataExchange(CDataExchange* pDX)
{
    CResizableDialog::DoDataExchange(pDX);
}

void CDlgImport::CreateControls()
{
    using ids::SProgressRowIds;
    // Takes dialog units and adds the child and visible styles. The control must be an object that
    // outlives the window, such as a member of the dialog.
    const auto place = [this](CWnd& control, LPCWSTR className, const wchar_t* text, DWORD style, int id, int x, int y,
                              int cx, int cy) {
        control.Create(className, text, WS_CHILD | WS_VISIBLE | style, ::DialogUnitsToPixels(x, y, cx, cy), this,
                       static_cast<UINT>(id));
    };
    // For controls without a member of their own. The vector keeps them alive, and later code
    // reaches them by id through GetDlgItem.
    const auto own = [this, &place](auto control, LPCWSTR className, const wchar_t* text, DWORD style, int id, int x,
                                    int y, int cx, int cy) {
        place(*control, className, text, style, id, x, y, cx, cy);
        m_vecTemplateControls.push_back(std::move(control));
    };
    const auto group = [&own](int id, const wchar_t* text, int x, int y, int cx, int cy) {
        own(std::make_unique<CGroupBox>(), L"Button", text, 0, id, x, y, cx, cy);
    };
    const auto label = [&own](int id, const wchar_t* text, DWORD align, int x, int y, int cx, int cy) {
        own(std::make_unique<CStatic>(), L"Static", text, align, id, x, y, cx, cy);
    };
    const DWORD button = WS_TABSTOP;
    const DWORD check = WS_TABSTOP;

    // Left column: the server, the actions and the selection tree.
    group(ids::IDC_GB_SERVER, L"Server to import to", 7, 4, 220, 32);
    place(m_cbServer, L"ComboBox", L"", WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST | CBS_SORT, ids::IDC_CB_SERVER, 14,
          16, 206, 100);
    // A button that is only a carrier of the marker text. It is hidden and disabled at once;
    // OnInitDialog takes a window marker lock under the same text.
    place(m_pbMarker, L"Button", ids::kRunningImportMarker, 0, ids::IDC_MARKER, 14, 16, 10, 10);
    m_pbMarker.ShowWindow(SW_HIDE);
    m_pbMarker.EnableWindow(FALSE);
    group(ids::IDC_GB_ACTIONS, L"Actions", 7, 40, 220, 34);
    place(m_pbImport, L"Button", L"Import", button, ids::IDC_PB_IMPORT, 14, 53, 64, 15);
    place(m_pbPause, L"Button", L"Pause", button, ids::IDC_PB_PAUSE, 85, 53, 64, 15);
    place(m_pbCancel, L"Button", L"Cancel", button, ids::IDC_PB_CANCEL, 156, 53, 64, 15);
    group(ids::IDC_GB_ITEMS, L"Items to import", 7, 78, 220, 444);
    place(m_tcFiles, L"SysTreeView32", L"Tree1",
          WS_TABSTOP | WS_BORDER | TVS_CHECKBOXES | TVS_HASLINES | TVS_HASBUTTONS | TVS_LINESATROOT |
              TVS_FULLROWSELECT | TVS_TRACKSELECT | TVS_DISABLEDRAGDROP,
          ids::IDC_TC_FILES, 14, 90, 206, 426);

    // Middle: the three result lists.
    struct SResultGroup
    {
        const wchar_t* title;
        CVListCtrl* list;
        const wchar_t* leftPlaceholder;
        const wchar_t* rightPlaceholder;
        CButton* open;
        int group;
        int top;
        int count;
        int leftText;
        int rightText;
        int openId;
    };
    const SResultGroup groups[] = {
        {L"Corrupt files", &m_lcCorrupt, L"Started: N/A", L"Running since: N/A", &m_pbOpenLogCorrupt,
         ids::IDC_GB_CORRUPT, 4, ids::IDC_ST_CORRUPT_COUNT, ids::IDC_ST_STARTED, ids::IDC_ST_RUNNING_SINCE,
         ids::IDC_PB_OPEN_LOG_CORRUPT},
        {L"Process log", &m_lcProcessed, L"Time left: N/A", L"Finished: N/A", &m_pbOpenLogProcessed,
         ids::IDC_GB_PROCESSED, 178, ids::IDC_ST_PROCESSED_COUNT, ids::IDC_ST_TIME_LEFT, ids::IDC_ST_FINISHED,
         ids::IDC_PB_OPEN_LOG_PROCESSED},
        {L"Imported files", &m_lcImported, L"\u00D8 duration: N/A", L"\u00D8 size: N/A", &m_pbOpenLogImported,
         ids::IDC_GB_IMPORTED, 352, ids::IDC_ST_IMPORTED_COUNT, ids::IDC_ST_AVERAGE_DURATION, ids::IDC_ST_AVERAGE_SIZE,
         ids::IDC_PB_OPEN_LOG_IMPORTED},
    };
    // LVS_OWNERDATA makes these virtual lists: the control knows only the number of rows and asks
    // for their contents when it draws them.
    const DWORD list = WS_TABSTOP | WS_BORDER | LVS_REPORT | LVS_OWNERDATA | LVS_SHOWSELALWAYS;
    for (const SResultGroup& g : groups) {
        group(g.group, g.title, 234, g.top, 399, 170);
        // The table holds no id for the list itself, so it is found by comparing the pointer.
        place(*g.list, L"ListView", L"", list,
              g.list == &m_lcCorrupt     ? ids::IDC_LC_CORRUPT
              : g.list == &m_lcProcessed ? ids::IDC_LC_PROCESSED
                                         : ids::IDC_LC_IMPORTED,
              241, g.top + 14, 385, 122);
        // The sample number is replaced by a zero count in InitializeAll before the window is
        // shown.
        label(g.count, L"Count: 1.123.000", SS_LEFT, 241, g.top + 140, 150, 8);
        label(g.leftText, g.leftPlaceholder, SS_LEFT, 241, g.top + 152, 150, 8);
        label(g.rightText, g.rightPlaceholder, SS_LEFT, 396, g.top + 152, 150, 8);
        place(*g.open, L"Button", L"Open log file", button, g.openId, 566, g.top + 148, 60, 15);
    }
    place(m_chkLogProblemsOnly, L"Button", L"Log problems only", check, ids::IDC_CHK_LOG_PROBLEMS_ONLY, 540, 178, 86,
          10);
    m_lcImported.EnableWindow(FALSE);

    // Right column: expert settings and the two progress groups.
    group(ids::IDC_GB_EXPERT, L"Expert settings", 640, 4, 179, 108);
    place(m_chkExpert, L"Button", L"", check, ids::IDC_CHK_EXPERT, 700, 4, 10, 10);
    label(ids::IDC_ST_INSTANCES, L"No. of instances:", SS_LEFT, 648, 20, 70, 8);
    place(m_cbInstances, L"ComboBox", L"", WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, ids::IDC_CB_INSTANCES, 722, 18,
          40, 100);
    place(m_chkShowInstances, L"Button", L"Show instances", check, ids::IDC_CHK_SHOW_INSTANCES, 648, 35, 90, 10);
    label(ids::IDC_ST_RESTART, L"Restart after: ", SS_LEFT, 648, 53, 70, 8);
    place(m_edRestart, L"Edit", L"", WS_TABSTOP | WS_BORDER | ES_NUMBER | ES_AUTOHSCROLL, ids::IDC_ED_RESTART, 722, 51,
          40, 12);
    place(m_pbApplyRestart, L"Button", L"Apply", button, ids::IDC_PB_APPLY_RESTART, 767, 50, 45, 14);
    label(ids::IDC_ST_TIMEOUT, L"Timeout (in sec.):", SS_LEFT, 648, 72, 70, 8);
    place(m_edTimeout, L"Edit", L"", WS_TABSTOP | WS_BORDER | ES_NUMBER | ES_AUTOHSCROLL, ids::IDC_ED_TIMEOUT, 722, 70,
          40, 12);
    place(m_pbApplyTimeout, L"Button", L"Apply", button, ids::IDC_PB_APPLY_TIMEOUT, 767, 69, 45, 14);
    place(m_chkOverwrite, L"Button", L"Overwrite existing files", check, ids::IDC_CHK_OVERWRITE, 648, 90, 120, 10);
    // Thirteen digits can exceed 32 bits; LeadingNumber then gives the largest 32-bit value.
    m_edRestart.LimitText(kNumberEditLimit);
    m_edTimeout.LimitText(kNumberEditLimit);

    static const wchar_t* const kAnalyzeNames[] = {L"Images", L"Materials", L"Fonts", L"Geometries",
                                                   L"Scenes", L"Unknowns",  L"TOTAL"};
    static const wchar_t* const kImportNames[] = {L"Images",     L"Materials", L"Fonts",
                                                  L"Geometries", L"Scenes",    L"TOTAL"};
    // Lays out one progress group of count rows, 26 units each. Seven rows make 12 + 7 * 26 = 194
    // units, so the analysis group starting at 116 ends at 310, just above the import group at
    // 312.
    const auto rows = [&](int groupId, const wchar_t* title, int top, const SProgressRowIds* row, int count,
                          const wchar_t* const* names) {
        group(groupId, title, 640, top, 179, 12 + count * 26);
        for (int i = 0; i < count; ++i) {
            // The first row of the group at 116 starts at 127 and the second at 153. The bar lies
            // 9 units and the three texts 17 units below the start of their row.
            const int y = top + 11 + i * 26;
            label(row[i].label, names[i], SS_LEFT, 648, y, 100, 8);
            own(std::make_unique<CProgressCtrl>(), L"msctls_progress32", L"", WS_BORDER, row[i].bar, 648, y + 9, 164,
                7);
            label(row[i].actual, L"Actual", SS_LEFT, 648, y + 17, 54, 8);
            label(row[i].percent, L"Percent", SS_CENTER, 703, y + 17, 54, 8);
            label(row[i].total, L"Total", SS_RIGHT, 758, y + 17, 54, 8);
        }
    };
    rows(ids::IDC_GB_ANALYZE_PROGRESS, L"Analyze progress", 116, ids::kAnalyzeRows, 7, kAnalyzeNames);
    rows(ids::IDC_GB_IMPORT_PROGRESS, L"Import progress", 312, ids::kImportRows, 6, kImportNames);

    // Makes Import the default button, the one the Enter key presses.
    SetDefID(static_cast<UINT>(ids::IDC_PB_IMPORT));
}

BOOL CDlgImport::OnInitDialog()
{
    CResizableDialog::OnInitDialog();
    // Must come before the rest of this method, which disables, fills, anchors and labels these
    // controls.
    CreateControls();
    m_menuBar.Create(*this, ids::IDR_MENU_IMPORT);
    // The marker for the other consoles' pre-check, held as long as the window lives.
    m_pMarkerLock = std::make_unique<KezSingles::CWindowMarkerLock>(ids::kRunningImportMarker);
    if (CKezDbManagerApp* app = KezApp())
        app->ApplyMainFrameIcons(this);

    // Nothing can be operated until a server is attached or a source is loaded. The server box and
    // the tree are not in that list and keep their state.
    DeactivateAllChilds();

    m_pStatusBar = std::make_unique<CStatusBarCtrl>();
    RECT client{};
    GetClientRect(&client);
    const RECT bar{0, client.bottom - kStatusBarHeight, client.right, client.bottom};
    m_pStatusBar->Create(WS_CHILD | WS_VISIBLE, bar, this, static_cast<UINT>(ids::IDC_STATUS_BAR));
    // The first part holds the run's state texts: as wide as the longest of them needs in
    // the bar's font, at least the template's width.
    const int first[] = {kFirstStatusPartWidth, -1};
    // A provisional split. The extent is measured on text that stands in a part, so each candidate
    // is put into part 0 and the part is cleared afterwards.
    m_pStatusBar->SetParts(2, first);
    int width = kFirstStatusPartWidth;
    for (const wchar_t* text : kLongestStatusTexts) {
        m_pStatusBar->SetText(text, 0, 0);
        width = std::max(width, m_pStatusBar->GetTextExtent(0));
    }
    const int parts[] = {width, -1};
    m_pStatusBar->SetText(L"", 0, 0);
    m_pStatusBar->SetParts(2, parts);

    SYSTEM_INFO system;
    ::GetSystemInfo(&system);
    m_uiProcessorCount = std::max<std::uint32_t>(1, system.dwNumberOfProcessors);
    MEMORYSTATUSEX memory;
    // The call fails unless the structure's size is filled in first.
    memory.dwLength = sizeof(memory);
    // If the query fails the size is 0, and ChooseInstanceCount then suggests a single engine for
    // a server that is not a main server.
    m_ullPhysicalMemory = ::GlobalMemoryStatusEx(&memory) ? memory.ullTotalPhys : 0;

    m_cbInstances.ResetContent();
    m_cbInstances.AddString(L"1");
    m_cbInstances.SetCurSel(0);

    // The tree's pictures and the check-box states with a fourth, partly checked one.
    int depth = 32;
    // Without a screen the depth stays at 32, which selects the 32-bit image list below.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        depth = screen->depth();
    const UINT colour = (depth <= 16 ? ILC_COLOR24 : ILC_COLOR32) | ILC_MASK;
    if (m_ilTree.Create(16, 16, colour, 16, 1)) {
        for (int i = 0; i < 8; ++i)
            m_ilTree.Add(TreeIcon(i));
        m_tcFiles.SetImageList(&m_ilTree, TVSIL_NORMAL);
    }
    // TVS_CHECKBOXES may have given the tree its own state images. Only if it has none is a list
    // with the first three pictures built here.
    CImageList* states = m_tcFiles.GetImageList(TVSIL_STATE);
    if (states == nullptr && m_ilTreeStates.Create(16, 16, colour, 4, 1)) {
        // The tree draws its check boxes itself; the list gives the pictures by state.
        for (int state = 0; state < 3; ++state)
            m_ilTreeStates.Add(StateImage(state));
        m_tcFiles.SetImageList(&m_ilTreeStates, TVSIL_STATE);
        states = &m_ilTreeStates;
    }
    // There must be exactly three pictures, because the one added next has to get index 3. The
    // extraction reads that number from an item as partly checked.
    if (states == nullptr || states->GetImageCount() != 3) {
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"The tree's state images are missing.", false);
    } else {
        states->Add(StateImage(3));
        if (states->GetImageCount() != 4)
            KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"The partly checked state image could not be added.", false);
    }

    // Needs the controls and the status bar; AddAllAnchors leaves the bar out if it does not
    // exist.
    AddAllAnchors();
    SetMinTrackSize(CSize(kMinTrackWidth, kMinTrackHeight));
    ApplyTrackSizes();

    PrepareLcCorrupt();
    PrepareLcImported();
    PrepareLcProcessed();

    // Setting the texts may run the change handlers. They leave the Apply buttons disabled as long
    // as there is no load balancer.
    m_edRestart.SetWindowText(std::to_wstring(kDefaultRestartCount).c_str());
    m_edTimeout.SetWindowText(std::to_wstring(kDefaultTimeoutSeconds).c_str());
    m_chkExpert.SetCheck(static_cast<int>(m_bExpertMode ? BST_CHECKED : BST_UNCHECKED));
    m_chkShowInstances.SetCheck(static_cast<int>(m_bExpertMode ? BST_CHECKED : BST_UNCHECKED));
    m_chkLogProblemsOnly.SetCheck(static_cast<int>(m_bLogProblemsOnly ? BST_CHECKED : BST_UNCHECKED));

    const std::uint32_t kind = m_uiInitialSourceKind;
    // Not the start of a run, so the tree is emptied and the source kind set back; the second
    // argument also drops a backup file chosen for resuming.
    InitializeAll(false, true);

    std::set<std::uint16_t> servers;
    std::uint16_t current = 0;
    // In an application of another type the set stays empty and the handle 0, which leads to the
    // state without a target server below.
    if (auto* shell = dynamic_cast<CKezDbManagerShellApp*>(AfxGetApp())) {
        if (const std::set<std::uint16_t>* global = shell->GetSetOfGlobalServers())
            servers = *global;
        current = shell->GetCurrentServerHandle();
    }
    AttachServers(servers, current, false);
    // The handler is called directly here, so that the title, the menu and the Import button show
    // the missing connection from the start.
    if (GetTargetServer() == nullptr) {
        EnDisableCbServer();
        OnAfterChangingServer();
    }

    // Where the user last left it; else over its owner at its template's size, no smaller than
    // its minimum and no larger than the work area (the screen without its task bars).
    QWidget* widget = GetWidget();
    // Only when no stored placement could be restored is a size worked out here.
    if (widget && !kez::shell::RestoreWindowPlacementOf(*this, kPlacementKey)) {
        const QScreen* screen = widget->screen() ? widget->screen() : QGuiApplication::primaryScreen();
        const QRect area = screen ? screen->availableGeometry() : QRect();
        // Before its first showing a window knows no decoration of its own: its owner's then.
        QSize decoration = widget->frameGeometry().size() - widget->size();
        const CWnd* owner = GetParent();
        if (decoration.isNull() && owner && owner->GetWidget() && owner->GetWidget()->isWindow())
            decoration = owner->GetWidget()->frameGeometry().size() - owner->GetWidget()->size();
        int width = std::max(static_cast<int>(m_rcInitial.right - m_rcInitial.left), kMinTrackWidth);
        int height = std::max(static_cast<int>(m_rcInitial.bottom - m_rcInitial.top), kMinTrackHeight);
        // Applied after the minimum, so the work area wins. With 900 pixels of width and a frame
        // of 16 the window gets 884, although the minimum track width is 909.
        if (area.isValid()) {
            width = std::min(width, area.width() - decoration.width());
            height = std::min(height, area.height() - decoration.height());
        }
        SetWindowPos(nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        CenterWindow(GetParent());
    }
    // The window has to be visible before the source command below, which may open a modal step on
    // top of it.
    ShowWindow(SW_SHOWNORMAL);

    // A source command runs only with a usable server; otherwise the user is told that no import
    // is possible, whatever kind was asked for.
    if (GetTargetServer() != nullptr) {
        switch (kind) {
        case eImportSourceNone:
            break;
        case eImportSourceDataFolder:
            OnFileOpen();
            break;
        case eImportSourceFolderWithArchives:
            OnFileSelectDirWithArchive();
            break;
        case eImportSourceSelectedArchives:
            OnFileSelectedArchives();
            break;
        // Both resume kinds start with the same command, which has the user pick a backup file.
        case eImportSourceResumeFolder:
        case eImportSourceResumeArchives:
            OnFileResumeImport();
            break;
        default:
            KEZ_REPORT_ERROR(KezDebug::eInvalidCaseValue, L"Unknown source kind of the import dialog.", false);
            break;
        }
    } else if (CKezDbManagerApp* app = KezApp()) {
        app->MessageImportNotPossible();
    }
    return TRUE;
}

void CDlgImport::AddAllAnchors()
{
    const auto anchor = [this](int id, ANCHOR topLeft, ANCHOR bottomRight) {
        AddAnchor(static_cast<UINT>(id), topLeft, bottomRight);
    };
    // Both corners are tied to the top left, so these controls neither move nor grow with the
    // window.
    for (int id : {ids::IDC_GB_SERVER, ids::IDC_CB_SERVER, ids::IDC_MARKER, ids::IDC_GB_ACTIONS, ids::IDC_PB_IMPORT,
                   ids::IDC_PB_PAUSE, ids::IDC_PB_CANCEL})
        anchor(id, TOP_LEFT, TOP_LEFT);
    anchor(ids::IDC_GB_ITEMS, TOP_LEFT, BOTTOM_LEFT);
    anchor(ids::IDC_TC_FILES, TOP_LEFT, BOTTOM_LEFT);

    for (int id : {ids::IDC_GB_EXPERT, ids::IDC_CHK_EXPERT, ids::IDC_ST_INSTANCES, ids::IDC_CB_INSTANCES,
                   ids::IDC_ST_RESTART, ids::IDC_ED_RESTART, ids::IDC_PB_APPLY_RESTART, ids::IDC_CHK_SHOW_INSTANCES,
                   ids::IDC_ST_TIMEOUT, ids::IDC_ED_TIMEOUT, ids::IDC_PB_APPLY_TIMEOUT, ids::IDC_CHK_OVERWRITE})
        anchor(id, TOP_RIGHT, TOP_RIGHT);

    // The share of the height one result group gets, in percent, with the ids of its controls.
    struct SThird
    {
        int top;
        int bottom;
        int group;
        int list;
        int texts[3];
        int open;
    };
    const SThird thirds[] = {
        {0,
         33,
         ids::IDC_GB_CORRUPT,
         ids::IDC_LC_CORRUPT,
         {ids::IDC_ST_CORRUPT_COUNT, ids::IDC_ST_STARTED, ids::IDC_ST_RUNNING_SINCE},
         ids::IDC_PB_OPEN_LOG_CORRUPT},
        {33,
         66,
         ids::IDC_GB_PROCESSED,
         ids::IDC_LC_PROCESSED,
         {ids::IDC_ST_PROCESSED_COUNT, ids::IDC_ST_TIME_LEFT, ids::IDC_ST_FINISHED},
         ids::IDC_PB_OPEN_LOG_PROCESSED},
        {66,
         100,
         ids::IDC_GB_IMPORTED,
         ids::IDC_LC_IMPORTED,
         {ids::IDC_ST_IMPORTED_COUNT, ids::IDC_ST_AVERAGE_DURATION, ids::IDC_ST_AVERAGE_SIZE},
         ids::IDC_PB_OPEN_LOG_IMPORTED},
    };
    // The groups take 0 to 33, 33 to 66 and 66 to 100 percent of added height. If the window grows
    // by 100 pixels, the first list gets 33 of them and the second starts 33 lower.
    for (const SThird& third : thirds) {
        anchor(third.group, ANCHOR(0, third.top), ANCHOR(100, third.bottom));
        anchor(third.list, ANCHOR(0, third.top), ANCHOR(100, third.bottom));
        // The texts keep their size and follow the lower edge of their list, at the left; the log
        // button does the same at the right.
        for (int text : third.texts)
            anchor(text, ANCHOR(0, third.bottom), ANCHOR(0, third.bottom));
        anchor(third.open, ANCHOR(100, third.bottom), ANCHOR(100, third.bottom));
    }
    anchor(ids::IDC_CHK_LOG_PROBLEMS_ONLY, ANCHOR(100, 33), ANCHOR(100, 33));

    anchor(ids::IDC_GB_ANALYZE_PROGRESS, ANCHOR(100, 0), ANCHOR(100, 49));
    anchor(ids::IDC_GB_IMPORT_PROGRESS, ANCHOR(100, 59), ANCHOR(100, 100));
    // The parameter hides the namespace alias ids inside this lambda, so ids.label is the label of
    // the row.
    const auto row = [&anchor](const ids::SProgressRowIds& ids, int y) {
        anchor(ids.label, ANCHOR(100, y), ANCHOR(100, y));
        // The bar takes one percent of added height and the texts below it move by the same
        // percent, so the two do not drift into each other.
        anchor(ids.bar, ANCHOR(100, y), ANCHOR(100, y + 1));
        for (int text : {ids.actual, ids.percent, ids.total})
            anchor(text, ANCHOR(100, y + 1), ANCHOR(100, y + 1));
    };
    // The rows start at 0, 8, up to 48 percent and end one percent later at 49, the lower edge of
    // their group. The import rows run from 59 to 99 and end at 100 in the same way.
    for (int i = 0; i < 7; ++i)
        row(ids::kAnalyzeRows[i], i * 8);
    for (int i = 0; i < 6; ++i)
        row(ids::kImportRows[i], 59 + i * 8);
    if (m_pStatusBar)
        AddAnchor(m_pStatusBar.get(), BOTTOM_LEFT, BOTTOM_RIGHT);
}

void CDlgImport::OnSize(UINT nType, int cx, int cy)
{
    CResizableDialog::OnSize(nType, cx, cy);
}

// ---- Servers ----

CKezDbServer* CDlgImport::GetTargetServer() const
{
    const std::uint16_t current = GetCurrentServer();
    // Null covers no selection, the entry for all servers, an id without a server and a server
    // that is not valid. The methods here treat these cases alike, as not connected.
    if (current == 0 || current == CCbServerBase::kAllServers)
        return nullptr;
    CKezDbServer* server = CKezDbServers::GetInstance()->GetServer(current);
    return server != nullptr && server->IsValid() ? server : nullptr;
}

std::wstring CDlgImport::GetTargetServerDisplayName() const
{
    CKezDbServer* server = GetTargetServer();
    return server != nullptr ? CKezDbServerBase::GetDisplayName(server) : std::wstring();
}

CDlgImport::ServerTypeReader CDlgImport::SetServerTypeReaderForTests(ServerTypeReader reader)
{
    // The former reader is handed back so that a test can put it in place again.
    const ServerTypeReader previous = g_serverTypeReader;
    g_serverTypeReader = reader;
    return previous;
}

int CDlgImport::GetServerType(const CKezDbServer& server)
{
    return g_serverTypeReader != nullptr ? g_serverTypeReader(server) : static_cast<int>(server.GetServerType());
}

const std::wstring& CDlgImport::GetLoweredComputerName()
{
    // Worked out once and then kept, so the returned reference stays valid and the name is not
    // asked for on each comparison.
    static const std::wstring name = Lowered(::GetLocalComputerName());
    return name;
}

bool CDlgImport::IsLocalServerHost(const std::wstring& host)
{
    const std::wstring lowered = Lowered(host);
    // Only localhost and the plain computer name count as local. The test for an empty text keeps
    // an empty host from matching a computer name that could not be read. An IP address counts as
    // remote, which selects the smaller memory reserve in ChooseInstanceCount.
    return lowered == L"localhost" || (!lowered.empty() && lowered == GetLoweredComputerName());
}

// Gives the number of engines to start with and the largest number the user may choose. Apart from
// the main server case, the count follows from the memory and is limited by the processors and by
// kMaxEngines.
CDlgImport::SInstanceChoice CDlgImport::ChooseInstanceCount(bool bMainServer, bool bLocalServer,
                                                            std::uint32_t processors, std::uint64_t physicalMemory)
{
    SInstanceChoice choice;
    // A main server is limited to two engines whatever the memory: one to start with on a single
    // processor, otherwise two.
    if (bMainServer) {
        choice.bound = 2;
        choice.count = processors < 2 ? 1 : 2;
        return choice;
    }
    const std::uint64_t reserve = bLocalServer ? kReserveLocalServer : kReserveRemoteServer;
    std::uint64_t count = 1;
    // Strictly greater, so the unsigned subtraction below cannot wrap around. With less memory the
    // count stays at 1.
    if (physicalMemory > reserve) {
        // A local server with 1 GiB gives (1024 - 512) / 256 = 2 engines. A remote one with 2 GiB
        // gives (2048 - 256) / 256 = 7, which eight processors allow and the limit below cuts to
        // 4.
        count = std::min<std::uint64_t>((physicalMemory - reserve) / kMemoryPerEngine, processors);
        // Less than 256 MiB above the reserve divides to 0, as does a processor count of 0; one
        // engine is used all the same.
        if (count == 0)
            count = 1;
    }
    // The user may go up to twice the suggested count, but not beyond four: a count of 1 allows 2,
    // a count of 2 or more allows 4.
    choice.bound = static_cast<std::uint32_t>(std::min<std::uint64_t>(2 * count, kMaxEngines));
    choice.count = static_cast<std::uint32_t>(std::min<std::uint64_t>(count, kMaxEngines));
    return choice;
}

void CDlgImport::OnAfterChangingServer()
{
    // Emptied first, since both ways through this method fill the box again.
    m_cbInstances.ResetContent();
    CKezDbServer* server = GetTargetServer();
    const bool replication = server != nullptr && GetServerType(*server) == CVDBConstants::eServerTypeReplication;
    // Without a server, or with a replication server, nothing can be imported: the menu is greyed,
    // Import is disabled and the box keeps a single entry.
    if (server == nullptr || replication) {
        m_cbInstances.AddString(L"1");
        m_cbInstances.SetCurSel(0);
        SetWindowText(server == nullptr ? L"Import (Not connected to any server!)"
                                        : L"Import (No valid server to import to (Replication server!)");
        DeactivateMenu();
        m_pbImport.EnableWindow(FALSE);
        return;
    }
    ActivateMenu();
    SetWindowText((L"Import into '" + CKezDbServerBase::GetDisplayName(server) + L"'").c_str());
    const bool local = IsLocalServerHost(server->GetHost());
    const SInstanceChoice choice = ChooseInstanceCount(GetServerType(*server) == CVDBConstants::eServerTypeMain, local,
                                                       m_uiProcessorCount, m_ullPhysicalMemory);
    if (choice.count == 0)
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"No engine instance for the import.", false);
    // The upper bound is a global shared with the engine code, so it changes with the chosen
    // server.
    g_uiMaxImportEngines = choice.bound;
    // Set here because SetCurSel sends no CBN_SELCHANGE, so OnSelchangeInstanceNr does not run for
    // a selection made by code.
    m_uiInstanceCount = choice.count;
    for (std::uint32_t i = 1; i <= choice.bound; ++i) {
        const int index = m_cbInstances.AddString(std::to_wstring(i).c_str());
        if (i == choice.count)
            m_cbInstances.SetCurSel(index);
    }
    m_pbImport.EnableWindow(TRUE);
}

void CDlgImport::OnSelchangeCbServer()
{
    // The selection has to be taken over first; GetTargetServer then already gives the new server.
    SelChangeServer();
    CKezDbServer* server = GetTargetServer();
    if (server != nullptr && GetServerType(*server) == CVDBConstants::eServerTypeReplication) {
        const std::wstring text = L"Attention: The server '" + CKezDbServerBase::GetDisplayName(server) +
                                  L"' selected to import to is a replication server!\nIt is not allowed to import to "
                                  L"a replication server.\nPlease select another server.";
        ShowAppMessageBox(text.c_str(), nullptr, MB_OK, 0);
    }
}

bool CDlgImport::OnPreDetachServer(CKezDbServer* server)
{
    // Each way through this method returns true, so the dialog reacts to a server going away but
    // does not hold it back.
    if (server == nullptr) {
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"No server to detach.", false);
        return true;
    }
    const std::uint16_t current = GetCurrentServer();
    // Nothing to report if the server is not the one selected here, or if the window is not
    // visible.
    if (current == 0 || current == CCbServerBase::kAllServers || FindServerId(server) != current || !IsWindowVisible())
        return true;
    const std::wstring name = CKezDbServerBase::GetDisplayName(server);
    if (m_pLongActionDlg == nullptr && !m_bAnalyzing && !m_bImporting) {
        const std::wstring text =
            L"Attention: The server '" + name + L"' selected to import to is not available anymore!";
        ShowAppMessageBox(text.c_str(), nullptr, MB_OK, 0);
    } else {
        // The run is cancelled before the message box, so that it does not go on against the lost
        // server until the user answers.
        DoCancel(false, false);
        const std::wstring text = L"Attention: The server '" + name +
                                  L"' where import was importing to is not available anymore!\nImport has "
                                  L"automatically been canceled!";
        ShowAppMessageBox(text.c_str(), nullptr, MB_OK, 0);
    }
    return true;
}

void CDlgImport::OnUpdateCbServer(CCmdUI* pCmdUI)
{
    // The server must not change under a running step, so the box can be used only while the
    // dialog is idle and the base class allows it.
    const bool idle = m_pLongActionDlg == nullptr && !m_bAnalyzing && !m_bImporting;
    pCmdUI->Enable(idle && CCbServerBase::IsEnableable(GetComboBox()) ? TRUE : FALSE);
}

LRESULT CDlgImport::OnIdleUpdateCmdUI(WPARAM, LPARAM)
{
    // During a run the display timer updates the controls.
    if (!m_bRunDisplayHeld)
        UpdateDialogControls(this, FALSE);
    return 0;
}

BOOL CDlgImport::OnSetCursor(CWnd*, UINT, UINT)
{
    // The persistent wait cursors keep the application's cursor themselves.
    return CPersistentWaitCursor::IsAnyActive() ? TRUE : FALSE;
}

LRESULT CDlgImport::OnAttachServer(WPARAM wParam, LPARAM lParam)
{
    // Server ids have 16 bits and 0 is not an id. Other values are answered with 1 and do not
    // reach the server list.
    if (wParam == 0 || wParam > 0xFFFF)
        return 1;
    return CKezDbServerList::OnMsgAttachServer(wParam, lParam);
}

// ---- Settings ----

void CDlgImport::OnSelchangeInstanceNr()
{
    const int selected = m_cbInstances.GetCurSel();
    if (selected < 0)
        return;
    std::wstring text;
    m_cbInstances.GetLBText(selected, text);
    const std::uint32_t count = LeadingNumber(text);
    // Selecting the same number again must not send the balancer a change of 0 or lock the box.
    if (count == m_uiInstanceCount)
        return;
    if (m_pLoadBalancer != nullptr) {
        // The balancer is told the difference, not the new number: going from 2 to 4 gives +2,
        // from 4 to 1 gives -3.
        m_iInstanceDelta = static_cast<std::int32_t>(count) - static_cast<std::int32_t>(m_uiInstanceCount);
        const std::int32_t delta = m_iInstanceDelta;
        m_pLoadBalancer->SetInDecreaseOfImportThreads(delta);
        // Locked while the change is under way, so that a second difference is not sent on top of
        // it; EnableInstancesCombo is the way to unlock it.
        m_cbInstances.EnableWindow(FALSE);
    }
    // Taken over at once, so the next difference starts from the number asked for, not from the
    // number of engines that are already running.
    m_uiInstanceCount = count;
}

void CDlgImport::OnCbExpertSettings()
{
    if (m_chkExpert.GetCheck() != BST_CHECKED) {
        // m_bExpertConfirmed stays set, so switching the settings on again does not ask a second
        // time.
        m_bExpertMode = false;
        for (CWnd* control :
             {static_cast<CWnd*>(GetDlgItem(ids::IDC_ST_INSTANCES)), static_cast<CWnd*>(&m_cbInstances),
              static_cast<CWnd*>(&m_chkShowInstances), static_cast<CWnd*>(&m_chkOverwrite),
              GetDlgItem(ids::IDC_ST_TIMEOUT), static_cast<CWnd*>(&m_edTimeout), static_cast<CWnd*>(&m_pbApplyTimeout),
              GetDlgItem(ids::IDC_ST_RESTART), static_cast<CWnd*>(&m_edRestart), static_cast<CWnd*>(&m_pbApplyRestart)})
            if (control != nullptr)
                control->EnableWindow(FALSE);
        return;
    }
    // The question is left out once it has been confirmed or when the option turns the warning
    // off. No is the default button, so a careless Enter changes nothing.
    if (!m_bExpertConfirmed && OptionWarnAboutExpertSettings() &&
        ShowAppMessageBox(L"Changing the settings in this area is really for experts only!\nIt may lead to undesired "
                          L"results.\nAre you really sure you want to do any modifications in the expert settings "
                          L"area?",
                          nullptr, MB_YESNO | MB_ICONINFORMATION | MB_DEFBUTTON2 | MB_SETFOREGROUND | MB_TOPMOST,
                          0) != IDYES) {
        // The click has already set the check mark, so it is taken back to match m_bExpertMode,
        // which stays false.
        m_chkExpert.SetCheck(BST_UNCHECKED);
        return;
    }
    // Set before UpdateOverwriteCheckBox runs below, which reads it.
    m_bExpertMode = true;
    m_bExpertConfirmed = true;
    if (CWnd* label = GetDlgItem(ids::IDC_ST_INSTANCES))
        label->EnableWindow(TRUE);
    m_chkShowInstances.EnableWindow(TRUE);
    UpdateOverwriteCheckBox();
    m_cbInstances.EnableWindow(TRUE);
    if (CWnd* label = GetDlgItem(ids::IDC_ST_TIMEOUT))
        label->EnableWindow(TRUE);
    m_edTimeout.EnableWindow(TRUE);
    UpdateApplyButtons();
    if (CWnd* label = GetDlgItem(ids::IDC_ST_RESTART))
        label->EnableWindow(TRUE);
    m_edRestart.EnableWindow(TRUE);
}

void CDlgImport::UpdateApplyButtons()
{
    std::uint32_t value = 0;
    // Apply makes sense only with a run, a valid number and a value that differs from the one the
    // run uses. The false keeps the check silent, since this also runs without the user pressing
    // anything.
    const bool restart = m_pLoadBalancer != nullptr && IsRestartCountValid(&value, false) &&
                         value != m_pLoadBalancer->m_uiRestartCount.load();
    m_pbApplyRestart.EnableWindow(restart ? TRUE : FALSE);
    const bool timeout = m_pLoadBalancer != nullptr && IsTimeoutSecondsValid(&value, false) &&
                         value != m_pLoadBalancer->m_uiTimeoutSeconds.load();
    m_pbApplyTimeout.EnableWindow(timeout ? TRUE : FALSE);
}

void CDlgImport::OnChangeRestartCount()
{
    std::uint32_t value = 0;
    // Repeated at each change of the text: typing the value already in use disables the button
    // again.
    const bool enable = m_pLoadBalancer != nullptr && IsRestartCountValid(&value, false) &&
                        value != m_pLoadBalancer->m_uiRestartCount.load();
    m_pbApplyRestart.EnableWindow(enable ? TRUE : FALSE);
}

void CDlgImport::OnChangeTimeoutSeconds()
{
    std::uint32_t value = 0;
    const bool enable = m_pLoadBalancer != nullptr && IsTimeoutSecondsValid(&value, false) &&
                        value != m_pLoadBalancer->m_uiTimeoutSeconds.load();
    m_pbApplyTimeout.EnableWindow(enable ? TRUE : FALSE);
}

void CDlgImport::OnPbApplyRestartCount()
{
    if (m_pLoadBalancer == nullptr) {
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"Apply without a running import.", false);
        return;
    }
    std::uint32_t value = 0;
    if (!IsRestartCountValid(&value, true))
        return;
    // The edit field and the run now agree, which is the state in which Apply is disabled; the
    // next change of the text decides anew.
    m_pbApplyRestart.EnableWindow(FALSE);
    m_pLoadBalancer->m_uiRestartCount = value;
}

void CDlgImport::OnPbApplyTimeoutSeconds()
{
    if (m_pLoadBalancer == nullptr) {
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"Apply without a running import.", false);
        return;
    }
    std::uint32_t value = 0;
    // Passing true shows the message and puts the focus back into the field, because here the user
    // has asked for the value to be used.
    if (!IsTimeoutSecondsValid(&value, true))
        return;
    m_pbApplyTimeout.EnableWindow(FALSE);
    m_pLoadBalancer->m_uiTimeoutSeconds = value;
}

bool CDlgImport::IsNumberEditValid(CEdit& edit, std::uint32_t* value, bool bMessage, const wchar_t* message)
{
    std::wstring text;
    edit.GetWindowText(text);
    // Cut to the same limit the edit fields have, for a text that got in by another way.
    if (text.size() > static_cast<std::size_t>(kNumberEditLimit))
        text.resize(static_cast<std::size_t>(kNumberEditLimit));
    const std::uint32_t number = LeadingNumber(text);
    // An empty field reads as 0 and is refused here like any number below 5. value is written only
    // on success, so callers must not use it after false.
    if (number >= kMinimumRestartOrTimeout) {
        if (value != nullptr)
            *value = number;
        return true;
    }
    if (bMessage) {
        ShowAppMessageBox(message, L"Error", MB_OK | MB_ICONEXCLAMATION, 0);
        // The whole text is selected and gets the focus, so that the next key replaces the refused
        // number.
        edit.SetSel(0, -1);
        edit.ScrollCaret();
        edit.SetFocus();
    }
    return false;
}

bool CDlgImport::IsRestartCountValid(std::uint32_t* value, bool bMessage)
{
    return IsNumberEditValid(m_edRestart, value, bMessage, L"Please enter a valid Restart count (must be >= 5!)");
}

bool CDlgImport::IsTimeoutSecondsValid(std::uint32_t* value, bool bMessage)
{
    return IsNumberEditValid(m_edTimeout, value, bMessage, L"Please enter a valid Timeout (must be >= 5!)");
}

// NOLINTNEXTLINE(readability-make-member-function-const): a handler of the message map
void CDlgImport::OnCbDoShowConsole()
{
    // Reaches a running import at once. Without a balancer nothing is stored here and the check
    // box itself keeps the choice.
    if (m_pLoadBalancer != nullptr)
        m_pLoadBalancer->m_bShowInstances = m_chkShowInstances.GetCheck() == BST_CHECKED;
}

void CDlgImport::OnCbDisplayAllInLcProcess()
{
    m_bLogProblemsOnly = m_chkLogProblemsOnly.GetCheck() == BST_CHECKED;
}

void CDlgImport::OnFileEditPreferences()
{
    CPropSheetOptions::Display(this, CPropSheetOptions::ePageImportGeneral);
}

void CDlgImport::OnFileExit()
{
    OnCancel();
}

void CDlgImport::OnPbOpenLogFileCorrupt()
{
    // The logs are chosen by number: 3 for corrupt files, 2 for the process log and 1 for imported
    // files.
    OpenLogFileWithAssociatedProgram(3);
}

void CDlgImport::OnPbOpenLogFileProcessed()
{
    OpenLogFileWithAssociatedProgram(2);
}

void CDlgImport::OnPbOpenLogFileImported()
{
    OpenLogFileWithAssociatedProgram(1);
}

// ---- Enabling ----

void CDlgImport::UpdateOverwriteCheckBox()
{
    // Overwriting can be chosen only in expert mode and before a run exists. When resuming it is
    // not offered at all.
    const bool enable = m_bExpertMode && m_pLoadBalancer == nullptr && !IsResumeSource(m_uiSourceKind);
    m_chkOverwrite.EnableWindow(enable ? TRUE : FALSE);
}

void CDlgImport::DeactivateAllChilds()
{
    // The element type is written out because the pointers have different control types, from
    // which it could not be deduced.
    for (CWnd* control : std::initializer_list<CWnd*>{
             &m_pbImport, &m_pbPause, &m_pbCancel, &m_chkExpert, &m_cbInstances, &m_chkShowInstances, &m_chkOverwrite,
             &m_edRestart, &m_edTimeout, &m_pbApplyRestart, &m_pbApplyTimeout, &m_lcCorrupt, &m_lcProcessed,
             &m_lcImported, &m_chkLogProblemsOnly})
        control->EnableWindow(FALSE);
}

void CDlgImport::ActivateAllChilds()
{
    // The state between runs: there is nothing to pause or cancel, and an import can be started.
    m_pbPause.EnableWindow(FALSE);
    m_pbCancel.EnableWindow(FALSE);
    m_pbImport.EnableWindow(TRUE);
    // Opens the top level, so the user sees the items to choose from. An empty tree has no root
    // and is left as it is.
    if (HTREEITEM root = m_tcFiles.GetRootItem())
        m_tcFiles.Expand(root, TVE_EXPAND);
    EnableTree(true);
    m_chkExpert.EnableWindow(TRUE);
    const BOOL expert = m_bExpertMode ? TRUE : FALSE;
    for (int id : {ids::IDC_ST_INSTANCES, ids::IDC_ST_RESTART, ids::IDC_ST_TIMEOUT})
        if (CWnd* label = GetDlgItem(id))
            label->EnableWindow(expert);
    for (CWnd* control :
         std::initializer_list<CWnd*>{&m_cbInstances, &m_chkShowInstances, &m_chkOverwrite, &m_edRestart, &m_edTimeout})
        control->EnableWindow(expert);
    // The Apply buttons depend on more than expert mode, so they are left out of the loop above
    // and go through their own check.
    if (m_bExpertMode) {
        UpdateApplyButtons();
    } else {
        m_pbApplyRestart.EnableWindow(FALSE);
        m_pbApplyTimeout.EnableWindow(FALSE);
    }
    // Has to follow the loop above, which enables the overwrite box by expert mode alone; this
    // call disables it again during a run or for a resume source.
    UpdateOverwriteCheckBox();
    for (CWnd* control :
         std::initializer_list<CWnd*>{&m_lcCorrupt, &m_lcProcessed, &m_lcImported, &m_chkLogProblemsOnly})
        control->EnableWindow(TRUE);
}

// NOLINTNEXTLINE(readability-make-member-function-const): changes the menu bar
void CDlgImport::ActivateMenu()
{
    CMenu* menu = m_menuBar.GetMenu();
    if (menu == nullptr) {
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"The import dialog has no menu.", false);
        return;
    }
    // By position, the first entry is the File popup, the only one in this menu. Greying it
    // therefore blocks its commands together, Exit included.
    menu->EnableMenuItem(0, MF_BYPOSITION | MF_ENABLED);
    // The menu object has changed, but the bar that shows it must be asked to redraw.
    if (QWidget* bar = m_menuBar.GetBar())
        bar->update();
}

// NOLINTNEXTLINE(readability-make-member-function-const): changes the menu bar
void CDlgImport::DeactivateMenu()
{
    CMenu* menu = m_menuBar.GetMenu();
    if (menu == nullptr) {
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"The import dialog has no menu.", false);
        return;
    }
    menu->EnableMenuItem(0, MF_BYPOSITION | MF_GRAYED);
}

void CDlgImport::EnableTree(bool bEnable)
{
    m_tcFiles.EnableWindow(bEnable ? TRUE : FALSE);
}

// ---- Reset ----

void CDlgImport::InitializeAll(bool bStartOfRun, bool bForgetResumedBackup)
{
    SetStatusText(0, L"Initializing... Please standby.");
    // Comes first, so that files extracted for an earlier source are gone before the new one
    // starts.
    RemoveTempFolder();
    // At the start of a run the source, the target folder and the tree are kept, because the run
    // is about to use them, and the server's names are noted. Otherwise the dialog goes back to
    // having no source.
    if (bStartOfRun) {
        if (CKezDbServer* server = GetTargetServer()) {
            m_strServerHost = server->GetHost();
            m_strServerName = server->GetServerName();
        } else {
            // Cleared so that a run without a target does not keep the names of an earlier server.
            m_strServerHost.clear();
            m_strServerName.clear();
        }
    } else {
        m_uiSourceKind = eImportSourceNone;
        m_pbImport.SetWindowText(L"Import");
        m_strTargetFolder = OptionImportDir();
    }
    // When a run resumes from a backup file, the caller passes false so that the file's name
    // survives this reset.
    if (bForgetResumedBackup) {
        m_strResumedBackupFile.clear();
        CloseBackupFilesBackedUp();
    }
    CloseBackupFiles();
    ResetValues();
    FreeDataStructs();
    if (!bStartOfRun) {
        // Redrawing is off while the items go, otherwise the tree would repaint during the
        // removal. Each removed item sends TVN_DELETEITEM, which the message map sends to
        // OnDeleteitemTcFiles.
        m_tcFiles.SetRedraw(FALSE);
        m_tcFiles.DeleteAllItems();
        m_tcFiles.SetRedraw(TRUE);
    }
    ResetLists();

    const std::wstring zeroCount = L"Count: " + KezUtilities::FormatNumber(std::uint64_t{0});
    for (int id : {ids::IDC_ST_CORRUPT_COUNT, ids::IDC_ST_PROCESSED_COUNT, ids::IDC_ST_IMPORTED_COUNT})
        SetItemText(id, zeroCount);
    const std::pair<int, const wchar_t*> texts[] = {
        {ids::IDC_ST_STARTED, L"Started: N/A"},
        {ids::IDC_ST_RUNNING_SINCE, L"Running since: N/A"},
        {ids::IDC_ST_TIME_LEFT, L"Time left: N/A"},
        {ids::IDC_ST_FINISHED, L"Finished: N/A"},
        {ids::IDC_ST_AVERAGE_DURATION, L"\u00D8 duration: N/A"},
        {ids::IDC_ST_AVERAGE_SIZE, L"\u00D8 size: N/A"},
    };
    for (const auto& [id, text] : texts)
        SetItemText(id, text);
    // Formatted once and used for each row, so the resting text has the same two decimals
    // everywhere.
    const std::wstring zeroPercent = KezUtilities::FormatNumber(0.0, 2) + L"%";
    const auto resetRow = [this, &zeroPercent](const ids::SProgressRowIds& row) {
        // GetDlgItem gives a plain window, and the cast finds the progress bar created in
        // CreateControls. A missing bar is skipped.
        if (auto* bar = dynamic_cast<CProgressCtrl*>(GetDlgItem(row.bar)))
            bar->SetPos(0);
        SetItemText(row.actual, L"0");
        SetItemText(row.total, L"0");
        SetItemText(row.percent, zeroPercent);
    };
    for (const ids::SProgressRowIds& row : ids::kAnalyzeRows)
        resetRow(row);
    for (const ids::SProgressRowIds& row : ids::kImportRows)
        resetRow(row);
    SetStatusText(0, L"");
    SetStatusText(1, L"");
}

void CDlgImport::ResetLists()
{
    SetStatusText(0, L"Initializing... Please standby.");
    // A list that has no window yet is left out, so a reset can run before the controls exist.
    for (CVListCtrl* list : {&m_lcCorrupt, &m_lcProcessed, &m_lcImported})
        if (list->GetSafeHwnd())
            list->DeleteAllRows(true, true);
    // Belongs to the imported list and is emptied along with its rows; entries left here would
    // refer to rows that are gone.
    m_FileManagerImported.Clear();
    SetStatusText(0, L"");
}

void CDlgImport::ResetValues()
{
    // The arrays turn into plain pointers in this list, so their length of 7 is no longer known
    // and is written by hand below. An array of another size would need its own call.
    for (std::uint32_t* counters :
         {m_auiToAnalyze, m_auiAnalyzed, m_auiAnalyzeFailed, m_auiToImport, m_auiImported, m_auiImportFailed})
        std::fill(counters, counters + 7, 0u);
    m_uiImportsSinceFlush = 0;
}

void CDlgImport::FreeDataStructs()
{
    m_mapMarkOffsets.clear();
    m_vecPendingMarks.clear();
    // The lists are emptied one by one because the outer container has a fixed set of them, one
    // per kind of file.
    for (std::vector<FileInfo>& files : m_avecFilesToAnalyze)
        files.clear();
}

// ---- Texts, status bar, temporary folder, wait cursor ----

std::wstring CDlgImport::GetItemText(int id) const
{
    std::wstring text;
    // A missing control gives an empty text, the same as an empty control; callers cannot tell the
    // two apart.
    if (const CWnd* control = GetDlgItem(id))
        control->GetWindowText(text);
    return text;
}

void CDlgImport::SetItemText(int id, const std::wstring& text)
{
    if (CWnd* control = GetDlgItem(id))
        control->SetWindowText(text.c_str());
}

// NOLINTNEXTLINE(readability-make-member-function-const): changes the status bar
void CDlgImport::SetStatusText(int pane, const std::wstring& text)
{
    // Without a status bar the text is dropped, so callers need not know whether the bar exists.
    if (m_pStatusBar && m_pStatusBar->GetSafeHwnd())
        m_pStatusBar->SetText(text.c_str(), pane, 0);
}

void CDlgImport::RemoveTempFolder()
{
    // Deletion is recursive, so a folder without the mark is left alone and m_strTempFolder keeps
    // its value. An empty path means there is nothing to remove.
    if (m_strTempFolder.empty() || m_strTempFolder.find(kOurTempMark) == std::wstring::npos)
        return;
    kez::utils::RemoveDirectoryRecursively(m_strTempFolder);
    // Emptied so that a second call does nothing; both InitializeAll and the destructor call this
    // method.
    m_strTempFolder.clear();
    // The stored path is blanked as well, because it would otherwise go on naming a folder that
    // has been deleted.
    if (CKezDbManagerApp* app = KezApp())
        app->WriteStringToRegistry(kGeneralSection, L"LRU-TempPath", L"", L"");
}

void CDlgImport::CreateWaitCursor()
{
    // There is at most one cursor object per dialog, so repeated calls do not stack up and one
    // DeleteWaitCursor ends them all.
    if (m_pWaitCursor == nullptr)
        m_pWaitCursor = new CPersistentWaitCursor();
}

void CDlgImport::DeleteWaitCursor()
{
    delete m_pWaitCursor;
    // Reset so that CreateWaitCursor can make a new one and a second delete meets a null pointer,
    // which does nothing.
    m_pWaitCursor = nullptr;
}

// ---- IImportReportHost ----

void CDlgImport::AddToLcProcessed(const std::wstring& title, const std::wstring& text, CImportThread* thread,
                                  bool addRow)
{
    // The short form for reports that concern no particular file: the three file-related arguments
    // of the full overload are null.
    AddToLcProcessed(title, text, thread, nullptr, nullptr, nullptr, addRow);
}

void CDlgImport::AddToLcCorrupt(const std::wstring& title, const std::wstring& text, CImportThread* thread)
{
    AddToLcCorrupt(title, text, thread, nullptr, nullptr, nullptr);
}

void CDlgImport::EnableInstancesCombo(bool enable)
{
    // The counterpart of the lock in OnSelchangeInstanceNr, offered to the reports for the moment
    // the change has been dealt with.
    m_cbInstances.EnableWindow(enable ? TRUE : FALSE);
}

bool CDlgImport::IsStopRequested() const
{
    // Without a balancer there is no run to stop, and the answer is false.
    return m_pLoadBalancer != nullptr && m_pLoadBalancer->m_bStopRequested;
}

bool CDlgImport::IsWaitForEnginesOnStop() const
{
    return m_pLoadBalancer != nullptr && m_pLoadBalancer->m_bWaitForEnginesOnStop.load();
}

// ---- Engine reports ----

LRESULT CDlgImport::OnDisplayKezEngineStartUnsuccessful(WPARAM wParam, LPARAM lParam)
{
    // This and the handlers below only receive the message. m_reports does the work, and its
    // result goes back to the sender unchanged.
    return m_reports.OnDisplayKezEngineStartUnsuccessful(wParam, lParam);
}

LRESULT CDlgImport::OnDisplayKezEngineStartupError(WPARAM wParam, LPARAM lParam)
{
    return m_reports.OnDisplayKezEngineStartupError(wParam, lParam);
}

LRESULT CDlgImport::OnDisplayKezEngineIncreaseSuccessful(WPARAM wParam, LPARAM lParam)
{
    return m_reports.OnDisplayKezEngineIncreaseSuccessful(wParam, lParam);
}

LRESULT CDlgImport::OnDisplayKezEngineIncreaseUnsuccessful(WPARAM wParam, LPARAM lParam)
{
    return m_reports.OnDisplayKezEngineIncreaseUnsuccessful(wParam, lParam);
}

LRESULT CDlgImport::OnDisplayKezEngineDecreaseForced(WPARAM wParam, LPARAM lParam)
{
    return m_reports.OnDisplayKezEngineDecreaseForced(wParam, lParam);
}

LRESULT CDlgImport::OnDisplayKezEngineDecreaseSuccessful(WPARAM wParam, LPARAM lParam)
{
    return m_reports.OnDisplayKezEngineDecreaseSuccessful(wParam, lParam);
}
