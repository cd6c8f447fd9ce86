/*
 * Shows a list of entries in a modeless window and runs a worker over them on a second thread.
 * Rows come in through AddEntries, AddNextSlice wraps them into list entries a slice at a time,
 * and FinishAdding enables the start button. OnAction begins a run, ProcessEntries hands each
 * unprocessed entry to the worker, and a timer then calls FinishRun on the GUI thread. The two
 * threads share the row lock, the stop flag and a set of atomic counters that ShowRunProgress
 * turns into display. Each BeginProcessing needs one EndProcessing, which m_bEndProcessingDue
 * tracks over the different ways a run can end. Open windows stand in a global list, so that Open
 * can reuse one for the same worker type.
 */
#include "gui/actionlog/DlgActionLog.h"

#include "base/abstractdata/ADPolicies.h"
#include "base/abstractdata/ADTimeVQZA.h"
#include "base/platform/win/Kernel.h"
#include "base/platform/win/MessageBox.h"
#include "base/platform/win/Messages.h"
#include "base/platform/win/Text.h"
#include "base/utilities/FormatUtilities.h"
#include "base/utilities/KezDebug.h"
#include "base/utilities/LocalFolders.h"
#include "base/utilities/ProcessUtilities.h"
#include "base/utilities/RegistryAccess.h"
#include "gui/actionlog/ActionLogWorkerBase.h"
#include "gui/actionlog/ActionLogWorkerNotInserted.h"
#include "gui/controls/DialogControls.h"
#include "gui/controls/KezDbManagerApp.h"
#include "gui/controls/PersistentWaitCursor.h"
#include "gui/platform/ui/Accelerators.h"
#include "gui/platform/ui/CmdUI.h"
#include "gui/platform/ui/Menu.h"
#include "gui/platform/ui/Resources.h"
#include "gui/platform/ui/UiThread.h"
#include "gui/platform/ui/WinApp.h"

#include <QApplication>
#include <QCursor>
#include <QPushButton>
#include <QWidget>

#include <cxxabi.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <thread>
#include <typeinfo>
#include <utility>

namespace {

// How often a run brings the list, the status bar and the progress bar up to date.
constexpr std::chrono::milliseconds kRunDisplayInterval{50};

// The global list of open windows, in creation order, and the lock that guards it.
std::recursive_mutex g_lock;
// The pointers do not own the windows: Open adds one after its creation succeeded, OnDestroy takes
// it out, and PostNcDestroy then deletes the object.
std::vector<CDlgActionLog*> g_windows;

// A caption's height plus a sizing frame's: how far each new window is cascaded.
constexpr int kCascadeOffset = 27;
// Height of the status bar in pixels.
constexpr int kStatusBarHeight = 20;
constexpr int kMinWidth = 524;
// Replaces kMinWidth when the "Automatically continue on error" box is shown.
constexpr int kMinWidthContinueOnError = 624;
constexpr int kMinHeight = 200;
// Status-bar parts: the first ends at a third of the width up to this, the last part
// (the times) is at most kMaxTimesPart wide.
constexpr int kMaxCountsPart = 240;
constexpr int kMaxTimesPart = 460;
// The progress part keeps this much while the times take room from it.
constexpr int kMinProgressPart = 80;
constexpr int kProgressUpdateStep = 100;
constexpr UINT kIconNotProcessed = 320;
constexpr UINT kIconSucceeded = 322;
constexpr UINT kIconFailed = 323;
// WM_SIZE's type of a minimised window.
constexpr UINT kSizeMinimized = 1;

std::wstring Number(std::uint64_t value)
{
    return std::to_wstring(value);
}

std::wstring EntriesToBeProcessedText(std::size_t count)
{
    return count == 1 ? std::wstring(L"1 entry to be processed.") : Number(count) + L" entries to be processed.";
}

std::wstring LocaleDateTimeText(std::time_t time)
{
    const ADTexterDataLocaleDateTime texter(/*withSeconds=*/true, /*dateForm=*/false, /*timeFirst=*/false, L" ", L"",
                                            L"", /*withMinutes=*/true, /*useUserDatePattern=*/true,
                                            /*useUserTimePattern=*/true);
    std::wstring text;
    texter.GetText(text, CTimeVQZA(static_cast<std::int64_t>(time)));
    return text;
}

SVListCtrlColumn TextColumn(std::int32_t id, const wchar_t* name, std::uint32_t width, std::uint32_t alignment)
{
    // A default-constructed column supplies the colours and the shading, so the window's own
    // columns differ from each other just in id, title, width and alignment.
    const KezAD::ADTexterNullGlobalDefault nullTexter;
    const KezAD::ADLesserNullGlobalDefault nullLesser;
    const SVListCtrlColumn common;
    return SVListCtrlColumn(id, name, width, alignment, true,
                            SVListCtrlColumnADInfo(KezAD::GetPlainTexter(), nullTexter, L"N/A"),
                            SVListCtrlColumnNullInfo(KezAD::GetPlainLesser(), nullLesser), common.m_bOwnTextColor,
                            common.m_uiTextColor, common.m_bOwnBackgroundColor, common.m_uiBackgroundColor,
                            common.m_bShadeAsSortColumn, common.m_bShadeAlternateRows, true);
}

// Ids from 0x80000000 to 0x80000006 belong to the window, the others to the worker. The ids are
// signed, so 0x80000003 arrives as a negative number; the casts to unsigned make the range test
// work. AddNextSlice relies on this to tell which columns refer to the item, and the copy
// constructor to tell which texts it must copy.
bool IsOwnColumn(std::int32_t id)
{
    return static_cast<std::uint32_t>(id) >= 0x80000000u && static_cast<std::uint32_t>(id) <= 0x80000006u;
}

bool IsProgressColumn(std::int32_t id)
{
    return id == CDlgActionLog::eColProgress || id == CDlgActionLog::eColProgressInfo ||
           id == CDlgActionLog::eColRemaining;
}

} // namespace

// ---- Entries ----

CDlgActionLog::CRowForActionLog::CRowForActionLog(CRow* item) : m_pItem(item) {}

// The list-row base is default-constructed on purpose instead of copied: the other row's worker
// columns are references into its own item, and taking them over would tie this copy to the life
// of that item.
CDlgActionLog::CRowForActionLog::CRowForActionLog(const CRowForActionLog& other)
    : CRowForVListCtrl(), CImageableSmall(other)
{
    if (other.m_pItem)
        m_pItem.reset(other.m_pItem->Clone());
    // Copies the window's own texts by value. The worker's columns are left out here, since they
    // are made anew as references into the cloned item.
    for (const auto& [id, value] : other) {
        if (IsOwnColumn(static_cast<std::int32_t>(id)) && value)
            SetOrAddValue(id, *value);
    }
    // The references point into the copy's own item.
    AddItemReferences(other.m_vecReferencedIds);
}

CDlgActionLog::CRowForActionLog::~CRowForActionLog()
{
    // The references go before the item they point into.
    RemoveAll();
}

// Lets the row show the item's own values instead of copies of them. An id is passed over when the
// item has no such value or the row already has that column, and m_vecReferencedIds keeps just the
// ids that were added. The walk runs backwards, so ids 1, 2, 3 are recorded as 3, 2, 1, and
// copying the row turns them round again. The item must outlive these references.
void CDlgActionLog::CRowForActionLog::AddItemReferences(const std::vector<std::int32_t>& ids)
{
    if (!m_pItem)
        return;
    for (auto it = ids.rbegin(); it != ids.rend(); ++it) {
        const KezAD::ADBase* value = m_pItem->FindValue(static_cast<unsigned>(*it));
        if (!value || FindValue(static_cast<unsigned>(*it)))
            continue;
        if (KezAD::ADBase* reference = value->CreateReference()) {
            InsertValue(static_cast<unsigned>(*it), reference);
            m_vecReferencedIds.push_back(*it);
        }
    }
}

void CDlgActionLog::CRowForActionLog::SetText(std::int32_t columnId, const std::wstring& text)
{
    SetOrAddColumn<std::wstring>(static_cast<unsigned>(columnId), text);
}

// ---- Messages ----

const UINT CDlgActionLog::m_stcuiMessageIdModelessPreparationFinished =
    ::RegisterWindowMessageW(L"CDlgActionLog::m_stcuiMessageIdModelessPreparationFinished");

UINT CDlgActionLog::GetMessageIdModelessPreparationFinished()
{
    return m_stcuiMessageIdModelessPreparationFinished;
}

UINT CDlgActionLog::GetMessageIdActionLogDone()
{
    // RegisterWindowMessageW returns the same id for the same string throughout the Windows
    // session, so a notify window can recognise the message by registering "ActionLogDone" itself.
    // OnClose posts it.
    static const UINT id = ::RegisterWindowMessageW(L"ActionLogDone");
    return id;
}

// The command range 1 to 12 serves the context menu: OnCommandRange passes 1 to 10 to the worker
// and handles the window's own remove and retry commands itself.
BEGIN_MESSAGE_MAP(CDlgActionLog, CResizableDialog)
ON_WM_CLOSE()
ON_WM_DESTROY()
ON_WM_TIMER()
ON_WM_SIZE()
ON_COMMAND(IDC_PB_ACTION, &CDlgActionLog::OnAction)
ON_COMMAND(IDC_PB_CANCEL, &CDlgActionLog::OnCancelButton)
ON_COMMAND(IDC_CHK_REUSE, &CDlgActionLog::OnReuseClicked)
ON_COMMAND(IDC_CHK_SKIP_DUPLICATES, &CDlgActionLog::OnSkipDuplicatesClicked)
ON_COMMAND(IDC_CHK_CONTINUE_ON_ERROR, &CDlgActionLog::OnContinueOnErrorClicked)
ON_COMMAND_RANGE(1, 12, &CDlgActionLog::OnCommandRange)
ON_UPDATE_COMMAND_UI_RANGE(1, 12, &CDlgActionLog::OnUpdateContextMenuCommand)
ON_NOTIFY(kNotifyDeleteKey, IDC_LC_ENTRIES, &CDlgActionLog::OnListDeleteKey)
ON_NOTIFY(NM_RCLICK, IDC_LC_ENTRIES, &CDlgActionLog::OnListRightClick)
ON_NOTIFY(NM_DBLCLK, IDC_LC_ENTRIES, &CDlgActionLog::OnListDoubleClick)
ON_REGISTERED_MESSAGE(CDlgActionLog::m_stcuiMessageIdModelessPreparationFinished,
                      &CDlgActionLog::OnModelessPreparationFinishedMessage)
END_MESSAGE_MAP()

// ---- Life ----

CDlgActionLog::CDlgActionLog(const SActionLogParams& params, CActionLogWorkerBase* worker)
    : CResizableDialog(IDD, nullptr), m_Params(params), m_pWorker(worker)
{
    // The window keeps the worker for its whole life, and the worker has to know its window before
    // the dialog is created: OnInitDialog checks this link before it registers the drop target.
    if (m_pWorker)
        m_pWorker->SetWindow(this);
    // The key is built from the progress caption, not from the title, so windows with the same
    // progress caption share one saved placement and column layout. Case folding makes captions
    // that differ just in case use the same key.
    m_strLayoutKey = L"settings\\action log\\" + kez::win::CaseFold(m_Params.m_strProgressCaption) + L"\\layout\\";
    m_strCaption = m_Params.m_strTitle;
    // Created hidden: Open places the window before it shows it.
    m_dwStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
    const QRect size = kez::controls::DialogUnitsToPixels(0, 0, 435, 255);
    m_rcInitial = RECT{0, 0, size.width(), size.height()};
}

CDlgActionLog::~CDlgActionLog()
{
    // Rows that still wait for a slice belong to this window and are in no list yet, so they are
    // deleted separately. After a normal close OnDestroy has already done this and nothing is
    // left; the call matters for a window that goes without it. Both steps run while the worker
    // still exists, since members are destroyed after this body.
    DropPendingEntries();
    m_lcEntries.DeleteAllRows(false, false);
}

// Gives the readable type name that FindByWorkerType compares exactly, so a caller must pass the
// full name with its namespace, if it has one. If demangling fails, the mangled name is returned
// instead.
std::string CDlgActionLog::GetWorkerTypeName(const CActionLogWorkerBase& worker)
{
    const char* mangled = typeid(worker).name();
    int status = 0;
    char* demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    std::string name = status == 0 && demangled ? demangled : mangled;
    // __cxa_demangle allocates its result with malloc, so it is released with free, after the name
    // was copied into the string. After a failure the pointer is null, which free accepts.
    std::free(demangled);
    return name;
}

// Returns a window for the prototype's worker type, or null if none could be created. The
// prototype is cloned, so the caller keeps its own. When an open window is reused, the params
// passed in are not applied to it: it keeps the ones it was opened with. The lock is held
// throughout and is recursive, so code reached from here on the same thread may take it again.
CDlgActionLog* CDlgActionLog::Open(const SActionLogParams& params, const CActionLogWorkerBase& prototype, CWnd* parent,
                                   bool reuse, HWND notifyWindow)
{
    std::lock_guard lock(g_lock);
    CDlgActionLog* window = nullptr;
    if (reuse) {
        for (CDlgActionLog* open : g_windows) {
            // Both sides must agree to the reuse: the caller asks for it, and the open window
            // still has its reuse option set. The first match wins, which is the oldest such
            // window.
            if (open->m_Params.m_bReuse && open->m_pWorker && open->m_pWorker->IsSameWorkerType(&prototype)) {
                window = open;
                break;
            }
        }
    }
    if (!window) {
        auto* created = new CDlgActionLog(params, prototype.Clone());
        if (!created->m_pWorker || !created->Create(IDD, parent ? parent : AfxGetMainWnd())) {
            // m_bDeleteWithWindow is still false here, so PostNcDestroy has left the object alone
            // and this is the one place that deletes it.
            delete created;
            return nullptr;
        }
        created->m_bDeleteWithWindow = true;
        if (!g_windows.empty()) {
            // Each further window is placed from the one opened last: if that stands at 100, 80,
            // the new one goes to 127, 107. This overrides a position loaded from the saved
            // layout; its size is kept.
            RECT last{};
            g_windows.back()->GetWindowRect(&last);
            created->SetWindowPos(&wndTop, last.left + kCascadeOffset, last.top + kCascadeOffset, 0, 0,
                                  SWP_NOSIZE | SWP_NOACTIVATE);
        } else {
            // The first window keeps its saved position, if OnInitDialog could load one, and is
            // centred otherwise.
            if (!created->m_bPlacedFromLayout)
                created->CenterWindow(parent ? parent : AfxGetMainWnd());
            created->SetWindowPos(&wndTop, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        }
        if (!params.m_bCreateHidden)
            created->ShowWindow(SW_SHOW);
        g_windows.push_back(created);
        window = created;
    }
    // Applies to a reused window too. A handle is entered once, so a caller that opens the same
    // window several times still gets one message for each post.
    if (notifyWindow && std::find(window->m_vecNotifyWindows.begin(), window->m_vecNotifyWindows.end(), notifyWindow) ==
                            window->m_vecNotifyWindows.end())
        window->m_vecNotifyWindows.push_back(notifyWindow);
    return window;
}

// Fills the vector with the matching windows, newest first, and returns their number. Whatever the
// vector held before is dropped, even if the name is empty and nothing can match.
std::size_t CDlgActionLog::FindByWorkerType(const std::string& typeName, std::vector<CDlgActionLog*>& windows)
{
    windows.clear();
    if (typeName.empty())
        return 0;
    for (auto it = g_windows.rbegin(); it != g_windows.rend(); ++it) {
        if ((*it)->m_pWorker && GetWorkerTypeName(*(*it)->m_pWorker) == typeName)
            windows.push_back(*it);
    }
    return windows.size();
}

// Returns the windows that would notify the given one, newest first. A null handle matches nothing
// and just empties the vector.
std::size_t CDlgActionLog::FindByNotifyWindow(HWND window, std::vector<CDlgActionLog*>& windows)
{
    windows.clear();
    if (!window)
        return 0;
    for (auto it = g_windows.rbegin(); it != g_windows.rend(); ++it) {
        const std::vector<HWND>& set = (*it)->m_vecNotifyWindows;
        if (std::find(set.begin(), set.end(), window) != set.end())
            windows.push_back(*it);
    }
    return windows.size();
}

// Takes the handle off the list of every open log window, so later posts leave it out. The result
// is 0 whether or not anything was removed.
int CDlgActionLog::RemoveNotifyWindow(HWND window)
{
    for (CDlgActionLog* open : g_windows)
        std::erase(open->m_vecNotifyWindows, window);
    return 0;
}

bool CDlgActionLog::IsWorkerRunningOnServer(const std::string& typeName, std::uint16_t serverId)
{
    std::vector<CDlgActionLog*> windows;
    FindByWorkerType(typeName, windows);
    for (CDlgActionLog* window : windows) {
        // A run disables the cancel button until its end.
        if (window->m_pbCancel.IsWindowEnabled())
            continue;
        if (!window->m_pWorker)
            return false;
        // kNoServer asks whether such a worker runs on any server; another id must equal the
        // source server of the running worker.
        if (serverId == CActionLogWorkerBase::kNoServer || window->m_pWorker->GetSourceServerId() == serverId)
            return true;
    }
    return false;
}

void CDlgActionLog::PostNcDestroy()
{
    // A window whose creation failed is deleted by Open instead.
    if (m_bDeleteWithWindow)
        delete this;
}

// ---- Initialisation ----

void CDlgActionLog::CreateControls()
{
    using kez::controls::CreateDialogButton;
    const DWORD child = WS_CHILD | WS_VISIBLE | WS_TABSTOP;
    // With LVS_OWNERDATA the control is a virtual list that has to be told its number of rows,
    // which is why FinishAdding and RemoveSelectedEntries call SetItemCountEx after they changed
    // the rows.
    m_lcEntries.Create(L"ListView", nullptr, child | LVS_REPORT | LVS_OWNERDATA | LVS_SHOWSELALWAYS,
                       ::DialogUnitsToPixels(7, 7, 421, 176), this, static_cast<UINT>(IDC_LC_ENTRIES));
    const struct
    {
        CCheckButton& check;
        int id;
        const wchar_t* text;
        int x;
        int y;
        int width;
    } checks[] = {
        {m_chkCloseIfNoProblems, IDC_CHK_CLOSE_IF_NO_PROBLEMS,
         L"Close this window automatically if no problems occurred", 7, 188, 300},
        {m_chkReuse, IDC_CHK_REUSE, L"Reuse this window for same actions", 7, 199, 300},
        {m_chkSkipDuplicates, IDC_CHK_SKIP_DUPLICATES, L"Do not insert entries that are already in the list", 7, 210,
         300},
        {m_chkContinueOnError, IDC_CHK_CONTINUE_ON_ERROR, L"Automatically continue on error", 7, 221, 140},
        {m_chkWarnNotInserted, IDC_CHK_WARN_NOT_INSERTED, L"Warn me about not inserted", 150, 221, 165},
    };
    // The check boxes are created without WS_VISIBLE. The first one is shown right below in every
    // case, the others by OnInitDialog, depending on the parameters; a hidden box can still be
    // asked for its state.
    for (const auto& c : checks)
        c.check.Create(L"Button", c.text, WS_CHILD | WS_TABSTOP, ::DialogUnitsToPixels(c.x, c.y, c.width, 10), this,
                       static_cast<UINT>(c.id));
    m_chkCloseIfNoProblems.ShowWindow(SW_SHOW);
    CreateDialogButton(m_pbAction, *this, IDC_PB_ACTION, L"&Action", 320, 220, 50, 14);
    CreateDialogButton(m_pbCancel, *this, IDC_PB_CANCEL, L"&Cancel", 378, 220, 50, 14);
    kez::controls::CreateDialogStatic(m_stIcon, *this, IDC_ST_ICON, L"", SS_ICON, 406, 194, 21, 20);
    // The status bar takes the bottom strip of the client area; the anchors keep it there.
    RECT client{};
    GetClientRect(&client);
    const RECT bar{0, client.bottom - kStatusBarHeight, client.right, client.bottom};
    m_StatusBar.Create(WS_CHILD | WS_VISIBLE, bar, this, static_cast<UINT>(IDC_STATUS_BAR));
}

BOOL CDlgActionLog::OnInitDialog()
{
    CResizableDialog::OnInitDialog();
    // The steps below use the controls, so these must exist first. The icon, the button texts, the
    // anchors and the columns are all set on controls made here.
    CreateControls();
    ApplyIcon();
    SetWindowText(m_Params.m_strTitle.c_str());
    m_pbAction.SetWindowText(m_Params.m_strActionButtonText.c_str());
    // Nothing to start until entries arrive (AddEntries enables it).
    m_pbAction.EnableWindow(FALSE);
    SetStatusBarParts();

    m_lcEntries.SetExtendedStyle(m_lcEntries.GetExtendedStyle() | LVS_EX_FULLROWSELECT | LVS_EX_HEADERDRAGDROP);
    m_lcEntries.SetUniqueKeyMode(CVListCtrl::eKeyModePlain);
    if (!m_Params.m_bNoRemove)
        m_lcEntries.SetNotifyDeleteKey(kNotifyDeleteKey);
    if (!m_pWorker || m_pWorker->GetWindow() != this)
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"The action log window has no worker of its own!", true);
    else
        m_pWorker->RegisterDropTarget(&m_lcEntries);

    // The status icons: not yet processed, successful, failed.
    if (m_ilStatus.Create(16, 16, ILC_COLOR32 | ILC_MASK, 3, 0)) {
        // The images get the indexes 0, 1 and 2 in this order, so a change of the order changes
        // which icon an index shows.
        for (const UINT icon : {kIconNotProcessed, kIconSucceeded, kIconFailed})
            m_ilStatus.Add(kez::ui::LoadIconPixmap(icon, 16, 16));
        m_lcEntries.SetImageList(&m_ilStatus, LVSIL_SMALL);
    }

    if (m_Params.m_bShowReuseOptions) {
        m_chkReuse.SetCheck(m_Params.m_bReuse ? BST_CHECKED : BST_UNCHECKED);
        m_chkReuse.ShowWindow(SW_SHOW);
        m_chkSkipDuplicates.SetCheck(m_Params.m_bSkipDuplicates ? BST_CHECKED : BST_UNCHECKED);
        // The options build on each other: skipping duplicates can be changed just while reuse is
        // on, and the warning just while both are on. The click handlers keep to the same rule.
        m_chkSkipDuplicates.EnableWindow(m_Params.m_bReuse ? TRUE : FALSE);
        m_chkSkipDuplicates.ShowWindow(SW_SHOW);
        if (m_Params.m_bShowWarnNotInserted) {
            m_chkWarnNotInserted.SetCheck(m_Params.m_bWarnNotInserted ? BST_CHECKED : BST_UNCHECKED);
            m_chkWarnNotInserted.EnableWindow(m_Params.m_bReuse && m_Params.m_bSkipDuplicates ? TRUE : FALSE);
            m_chkWarnNotInserted.ShowWindow(SW_SHOW);
        }
    }
    m_chkCloseIfNoProblems.SetCheck(m_Params.m_bCloseIfNoProblems ? BST_CHECKED : BST_UNCHECKED);
    if (m_Params.m_bShowContinueOnError) {
        m_chkContinueOnError.SetCheck(m_Params.m_bContinueOnError ? BST_CHECKED : BST_UNCHECKED);
        m_chkContinueOnError.ShowWindow(SW_SHOW);
    }

    AddAnchor(IDC_LC_ENTRIES, TOP_LEFT, BOTTOM_RIGHT);
    for (int id : {IDC_CHK_CLOSE_IF_NO_PROBLEMS, IDC_CHK_REUSE, IDC_CHK_SKIP_DUPLICATES, IDC_CHK_CONTINUE_ON_ERROR,
                   IDC_CHK_WARN_NOT_INSERTED})
        AddAnchor(static_cast<UINT>(id), BOTTOM_LEFT);
    AddAnchor(IDC_PB_ACTION, BOTTOM_RIGHT);
    AddAnchor(IDC_PB_CANCEL, BOTTOM_RIGHT);
    AddAnchor(IDC_ST_ICON, BOTTOM_RIGHT);
    AddAnchor(IDC_STATUS_BAR, BOTTOM_LEFT, BOTTOM_RIGHT);
    SetMinTrackSize(CSize(m_Params.m_bShowContinueOnError ? kMinWidthContinueOnError : kMinWidth, kMinHeight));
    ApplyTrackSizes();

    // The columns have to be in place before the saved list settings are loaded over them. Whether
    // a window position was loaded is remembered for Open, which centres the window if not.
    SetUpColumns();
    m_bPlacedFromLayout = LoadWindowRect((m_strLayoutKey + L"resizable state").c_str(), FALSE) != FALSE;
    m_lcEntries.LoadSettingsFromRegistry(GetRegistryRootKeyPath() + L"\\" + m_strLayoutKey + L"listcontrols", L"main");

    MakeDefaultButton(m_Params.m_bActionIsDefault ? m_pbAction : m_pbCancel);
    // FALSE tells the dialog code that the focus has already been set, here by MakeDefaultButton;
    // TRUE would let it move the focus to the first control.
    return FALSE;
}

void CDlgActionLog::ApplyIcon()
{
    const bool wanted = m_Params.m_uiIconId != 0 && (m_Params.m_bIconForWindow || m_Params.m_bIconInDialog);
    // An icon that could not be loaded counts as none: the window then takes the application's
    // icons and the icon field is hidden.
    HICON icon = wanted ? ::LoadIcon(m_Params.m_uiIconId) : nullptr;
    if (icon && m_Params.m_bIconForWindow) {
        SendMessage(WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon));
        SendMessage(WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon));
    } else if (CKezDbManagerApp* app = GetKezDbManagerApp()) {
        app->ApplyMainFrameIcons(this);
    }
    // "Automatically continue on error" takes the field's place.
    if (icon && m_Params.m_bIconInDialog && !m_Params.m_bShowContinueOnError)
        m_stIcon.SetIcon(icon);
    else
        m_stIcon.ShowWindow(SW_HIDE);
}

void CDlgActionLog::SetUpColumns()
{
    CVListCtrl::ColumnDefinitions columns;
    // The worker's columns come first and the window's own are appended after them, which is also
    // the order in which they are displayed and logged.
    if (m_pWorker)
        m_pWorker->DefineColumns(columns);
    const bool status = m_Params.m_bStatusColumn;
    const struct
    {
        bool present;
        std::int32_t id;
        const wchar_t* title;
        std::uint32_t width;
        std::uint32_t alignment;
    } own[] = {
        {status, eColStatus, L"Status", 130, SVListCtrlColumn::kAlignLeft},
        {m_Params.m_bProgressColumn, eColProgress, L"Progress", 130, SVListCtrlColumn::kAlignRight},
        {m_Params.m_bProgressInfoColumn, eColProgressInfo, L"Progress info", 130, SVListCtrlColumn::kAlignLeft},
        {m_Params.m_bRemainingColumn, eColRemaining, L"Remaining", 130, SVListCtrlColumn::kAlignLeft},
        // The results' texts take the room the other columns leave.
        {true, eColInfo, L"Info", SVListCtrlColumn::kWidthFill, SVListCtrlColumn::kAlignLeft},
        {true, eColErrorCode, L"Error code", 130, SVListCtrlColumn::kAlignLeft},
    };
    for (const auto& column : own) {
        if (column.present)
            columns.emplace_back(column.id, TextColumn(column.id, column.title, column.width, column.alignment));
    }
    m_lcEntries.SetColumns(columns);

    // Shown in their order but for Info, the last one, which ends at the list's edge.
    CVListCtrl::ColumnSet hidden;
    if (!m_pWorker || !m_pWorker->GetColumnIds(hidden))
        hidden.clear();
    for (const auto& [id, column] : columns) {
        if (!hidden.count(id) && id != eColInfo)
            m_lcEntries.DisplayColumn(id, false);
    }
    if (!hidden.count(eColInfo))
        m_lcEntries.DisplayColumn(eColInfo, false);

    // Each logged column keeps its own text formatter, so the processing thread can build the log
    // line without asking the list for its column definitions. Hidden columns are logged too; just
    // the three progress columns are left out.
    m_vecLogColumns.clear();
    for (const auto& [id, column] : columns) {
        if (!IsProgressColumn(id))
            m_vecLogColumns.push_back({id, column.m_ValueText});
    }
}

// Sets three things that must agree: the dialog's default id, which PreTranslateMessage reads to
// decide what Enter does, the default mark on exactly one of the two buttons, and the keyboard
// focus.
void CDlgActionLog::MakeDefaultButton(CButton& button)
{
    SetDefID(static_cast<UINT>(button.GetDlgCtrlID()));
    for (CButton* each : {&m_pbAction, &m_pbCancel}) {
        if (QPushButton* push = each->Button())
            push->setDefault(each == &button);
    }
    if (QPushButton* push = button.Button())
        push->setFocus(Qt::OtherFocusReason);
}

void CDlgActionLog::BringToForeground()
{
    QWidget* widget = GetWidget();
    // A hidden window is left alone, so one that was created hidden and is being filled does not
    // take the focus from the window the user works in.
    if (!widget || !widget->isVisible())
        return;
    widget->raise();
    widget->activateWindow();
}

void CDlgActionLog::SetStatusBarParts()
{
    // Size messages can arrive while the dialog is being created, before CreateControls has made
    // the status bar.
    if (!m_StatusBar.GetSafeHwnd())
        return;
    RECT client{};
    GetClientRect(&client);
    const int w = client.right - client.left;
    int edges[3];
    // Up to a width of 722 the bar is split into thirds: 600 gives edges at 200, 400 and 600.
    // Beyond that the first part stays at 240 and the rest is halved, with the last part capped:
    // at 1200 the middle edge would be 720, leaving 480 for the times, so it moves to 740 and
    // leaves 460.
    if (w / 3 <= kMaxCountsPart) {
        edges[0] = w / 3;
        edges[1] = 2 * w / 3;
    } else {
        edges[0] = kMaxCountsPart;
        int b = (w - kMaxCountsPart) / 2 + kMaxCountsPart;
        if (w - b > kMaxTimesPart)
            b = w - kMaxTimesPart;
        edges[1] = b;
    }
    // The times take what their whole line needs, from the progress and then the counts.
    const int times = m_StatusBar.GetTextExtent(2);
    // Example: at a width of 600 the edges are 200 and 400, but times of 350 pixels need more than
    // the 200 left. The second edge moves to 250 and the first to 170, so that the progress keeps
    // its 80. When less than 160 is left for both, they share it in halves. Times wider than the
    // bar push both edges to 0.
    if (w - edges[1] < times) {
        edges[1] = std::max(w - times, 0);
        edges[0] = std::min(edges[0], std::max(edges[1] - kMinProgressPart, edges[1] / 2));
    }
    edges[2] = w;
    m_StatusBar.SetParts(3, edges);
    // The progress bar is fitted again after the parts have moved.
    if (m_bProgressBarCreated)
        m_ProgressBar.Resize();
}

void CDlgActionLog::OnSize(UINT nType, int cx, int cy)
{
    CResizableDialog::OnSize(nType, cx, cy);
    if (nType != kSizeMinimized && cx > 0)
        SetStatusBarParts();
}

// ---- Entries ----

std::wstring CDlgActionLog::ActionButtonTextForMode() const
{
    // Just the bits that name a kind of action count; other mode bits are masked out. One kind
    // gives its own label, and a mixture such as link and move matches no case and becomes
    // "&Proceed".
    const std::uint32_t kinds =
        m_uiActionMode & (eModeLink | eModeMove | eModeDuplicateOrDeploy | eModeReplace | eModeDuplicateWithReferences);
    switch (kinds) {
    case eModeLink:
        return L"&Link";
    case eModeMove:
        return L"&Move";
    case eModeDuplicateOrDeploy:
        return m_pWorker && m_pWorker->IsPreparationModeless() ? L"&Deploy" : L"&Duplicate";
    case eModeReplace:
        return L"&Replace";
    case eModeDuplicateWithReferences:
        return L"&Duplicate";
    case 0:
        return m_Params.m_strActionButtonText.empty() ? std::wstring(L"&Apply") : m_Params.m_strActionButtonText;
    default:
        return L"&Proceed";
    }
}

CDlgActionLog::CRowForActionLog* CDlgActionLog::GetEntryAt(std::size_t index) const
{
    // dynamic_cast gives null for a null row as well as for one of another type, so callers have
    // to check the result.
    return dynamic_cast<CRowForActionLog*>(m_lcEntries.GetRowAt(index));
}

// Takes over the rows on every path: they are either queued for insertion or deleted at once when
// the window refuses them, so the caller must not use or delete them afterwards.
void CDlgActionLog::AddEntries(std::vector<CRow*> rows)
{
    const auto destroy = [](std::vector<CRow*>& list) {
        for (CRow* row : list)
            delete row;
        list.clear();
    };
    if (!m_pWorker) {
        destroy(rows);
        return;
    }
    const std::size_t before = m_lcEntries.GetRowCount();
    if (before != 0 && !m_Params.m_bReuse) {
        AfxMessageBox(L"You may not add additional entries here,\nsince this dialog is not marked as reusable!", MB_OK);
        destroy(rows);
        return;
    }
    // The end-of-run timer counts as running too: the processing thread has ended by then, but
    // FinishRun has still to call EndProcessing and set the buttons.
    if (IsRunning() || m_uiTimerEndOfRun) {
        AfxMessageBox(L"Please stop the action first before adding additional entries!", MB_OK);
        destroy(rows);
        return;
    }
    const auto count = static_cast<unsigned>(std::min<std::size_t>(rows.size(), UINT_MAX));
    // While slices are under way, a further call just queues its rows behind them and raises the
    // total. The sum is formed in 64 bits before it is capped, so it cannot wrap round.
    if (IsAddingEntries()) {
        // The rows wait behind the slices still to come.
        m_uiAddTotal = static_cast<unsigned>(std::min<std::uint64_t>(std::uint64_t{m_uiAddTotal} + count, UINT_MAX));
        // The batch has no comparison limit yet; AddNextSlice sets it when the batch gets its
        // turn, after the rows of the earlier batches are in the list.
        m_deqPendingBatches.push_back(SPendingBatch{std::move(rows), 0, std::nullopt});
        m_pWorker->ShowProgress(L"Adding items to the Action Log...", m_uiAddTotal);
        m_pWorker->SetProgressPos(static_cast<int>(m_uiAddNumber));
        return;
    }
    m_uiAddBefore = before;
    m_uiAddNumber = 0;
    m_uiAddTotal = count;
    m_pWorker->ShowProgress(L"Adding items to the Action Log...", m_uiAddTotal);
    m_deqPendingBatches.push_back(SPendingBatch{std::move(rows), 0, std::nullopt});
    AddNextSlice();
}

// Moves up to kEntriesPerSlice rows from the waiting batches into the list. If rows are left it
// arms a timer for the next slice and returns, so the window stays responsive; otherwise it ends
// with FinishAdding, which may close the window, so nothing may follow that call.
void CDlgActionLog::AddNextSlice()
{
    std::vector<std::int32_t> workerIds;
    for (const auto& [id, column] : m_lcEntries.GetColumnDefinitions()) {
        if (!IsOwnColumn(id))
            workerIds.push_back(id);
    }
    {
        std::lock_guard rowLock(m_lcEntries.GetRowLock());
        std::size_t added = 0;
        while (!m_deqPendingBatches.empty() && added < kEntriesPerSlice) {
            SPendingBatch& batch = m_deqPendingBatches.front();
            // New rows are compared with what the list held when their batch began, not with each
            // other. If a batch brings the same new key twice, both rows are inserted; a later
            // batch with that key finds them and skips its own. The limit stays fixed over all
            // slices of the batch.
            if (!batch.before)
                batch.before = m_lcEntries.GetRowCount();
            const std::size_t before = std::min(*batch.before, m_lcEntries.GetRowCount());
            // Null rows and duplicates count towards the slice as well. Comparing a row with the
            // whole list can be the costly part, so a batch made up of duplicates must not run on
            // without a pause.
            for (; batch.next < batch.rows.size() && added < kEntriesPerSlice; ++added) {
                // Emptying the slot and moving the index on together hand the row over: from here
                // this function is responsible for it, and DropPendingEntries starts behind it.
                CRow* row = std::exchange(batch.rows[batch.next++], nullptr);
                ++m_uiAddNumber;
                if (m_pWorker->IsProgressUpdateDue(m_uiAddNumber, kProgressUpdateStep, 1)) {
                    m_pWorker->SetProgressLine(L"Adding item " + Number(m_uiAddNumber) + L" of " +
                                               Number(m_uiAddTotal));
                    m_pWorker->SetProgressPos(static_cast<int>(m_uiAddNumber));
                }
                if (!row)
                    continue;
                bool duplicate = false;
                if (m_Params.m_bSkipDuplicates && before != 0) {
                    for (std::size_t i = 0; i < before && !duplicate; ++i) {
                        const CRowForActionLog* entry = GetEntryAt(i);
                        const CRow* item = entry ? entry->GetItem() : nullptr;
                        duplicate = item && row->IsEqualInKey(*item, item->GetUniqueKey());
                    }
                }
                if (duplicate) {
                    // Kept instead of deleted, because FinishAdding may show these rows in a
                    // window of their own before it destroys them.
                    m_vecNotInserted.push_back(row);
                    continue;
                }
                // The entry takes over the row as its item, so from here deleting the entry
                // deletes the row as well.
                auto* entry = new CRowForActionLog(row);
                entry->AddItemReferences(workerIds);
                // Without a status column the Info column tells the state, until the worker puts
                // its result there.
                if (m_Params.m_bStatusColumn) {
                    entry->SetText(eColStatus, L"not yet processed!");
                    entry->SetText(eColInfo, std::wstring());
                } else {
                    entry->SetText(eColInfo, L"Not yet processed!");
                }
                entry->SetText(eColErrorCode, std::wstring());
                for (const std::int32_t id : {eColProgress, eColProgressInfo, eColRemaining}) {
                    if (m_lcEntries.GetColumn(id))
                        entry->SetText(id, std::wstring());
                }
                entry->SetStatus(eNotProcessed);
                if (!m_lcEntries.InsertRow(entry, false))
                    delete entry;
            }
            // A batch is removed once its last row has been handed over. An empty batch is dropped
            // here too, so the outer loop moves on.
            if (batch.next == batch.rows.size())
                m_deqPendingBatches.pop_front();
        }
    }
    if (IsAddingEntries()) {
        // A timer rather than a posted message: the loop handles its other timers and paints
        // between two slices instead of running every slice in one pass of posted messages.
        SetTimer(kTimerNextSlice, 0);
        return;
    }
    m_pWorker->SetProgressPos(static_cast<int>(m_uiAddTotal));
    FinishAdding();
}

void CDlgActionLog::FinishAdding()
{
    // Closing may delete the window: nothing below touches it after OnClose.
    std::vector<CRow*> notInserted = std::move(m_vecNotInserted);
    // The list was moved to a local variable, so the rows can still be shown and deleted even if
    // the window starts a new run or closes meanwhile.
    m_vecNotInserted.clear();
    const auto destroy = [](std::vector<CRow*>& list) {
        for (CRow* row : list)
            delete row;
        list.clear();
    };
    m_pWorker->HideProgress();
    const std::size_t before = m_uiAddBefore;
    const std::size_t count = m_lcEntries.GetRowCount();
    m_lcEntries.SetItemCountEx(static_cast<int>(std::min<std::size_t>(count, INT_MAX)), LVSICF_NOINVALIDATEALL);

    // Nothing was inserted: the call brought no rows, or just duplicates. A hidden window that is
    // still empty has no further use and closes; any other one stays as it was and can still
    // report the duplicates below.
    if (count == before) {
        if (count == 0 && m_Params.m_bCreateHidden) {
            destroy(notInserted);
            OnClose();
            return;
        }
    } else {
        const std::wstring actionText = ActionButtonTextForMode();
        BringToForeground();
        // The progress bar is made at the first start, so without it no run has been started yet
        // and the status bar just states how many entries wait.
        if (!m_bProgressBarCreated) {
            m_StatusBar.SetText(EntriesToBeProcessedText(count).c_str(), 0, 0);
            if (!m_pbAction.IsWindowEnabled()) {
                m_pbAction.SetWindowText(actionText.c_str());
                m_pbAction.EnableWindow(TRUE);
                MakeDefaultButton(m_pbAction);
            }
        } else {
            UpdateCountsText();
            if (!m_pbAction.IsWindowEnabled()) {
                // If all earlier rows have been processed, the new ones are a fresh start and get
                // the action's own label: 5 rows, 5 processed, 3 added. If some of them were still
                // open, as with 2 of 5 processed, the run continues and the button says "&Go on".
                m_pbAction.SetWindowText(before == m_ui64Processed.load() ? actionText.c_str() : L"&Go on");
                m_pbAction.EnableWindow(TRUE);
                MakeDefaultButton(m_pbAction);
            }
            m_ProgressBar.SetRange32(0, static_cast<int>(std::min<std::size_t>(count, INT_MAX)));
        }
        if (m_Params.m_bCreateHidden && m_Params.m_bShowWhenFilled && !IsWindowVisible())
            ShowWindow(SW_SHOW);
        if (m_Params.m_bStartImmediately)
            OnAction();
    }
    if (!notInserted.empty() && m_chkWarnNotInserted.GetCheck() == BST_CHECKED)
        ShowNotInserted(notInserted);
    destroy(notInserted);
}

void CDlgActionLog::DropPendingEntries()
{
    // Read before the queue is emptied, as it tells whether a progress display is up that has to
    // be taken down.
    const bool adding = IsAddingEntries();
    {
        std::lock_guard rowLock(m_lcEntries.GetRowLock());
        for (SPendingBatch& batch : m_deqPendingBatches) {
            // The slots before batch.next were handed to the list or to m_vecNotInserted and must
            // not be deleted here.
            for (std::size_t i = batch.next; i < batch.rows.size(); ++i)
                delete batch.rows[i];
        }
        m_deqPendingBatches.clear();
    }
    for (CRow* row : m_vecNotInserted)
        delete row;
    m_vecNotInserted.clear();
    if (adding && m_pWorker)
        m_pWorker->HideProgress();
}

// Shows the duplicates in a second log window with its own worker type, reusing one that is
// already open. The rows stay with the caller: FinishAdding destroys them after this returns.
void CDlgActionLog::ShowNotInserted(const std::vector<CRow*>& rows)
{
    const CActionLogWorkerNotInserted prototype(m_pWorker.get());
    CDlgActionLog* window =
        Open(CActionLogWorkerNotInserted::MakeParams(m_Params.m_strTitle), prototype, this, true, nullptr);
    if (!window || !window->GetWorker()) {
        AfxMessageBox(L"Failed to open informational window to display duplicates not inserted!", MB_OK);
        return;
    }
    window->GetWorker()->AddToActionLog(rows);
    // If no row reached the new window and it is still hidden, it is closed here, so the pointer
    // must not be used afterwards.
    window->DestroyIfHiddenAndEmpty();
}

void CDlgActionLog::UpdateCountsText()
{
    const std::wstring text =
        L"Processed " + Number(m_ui64Processed.load()) + L" of " + Number(m_lcEntries.GetRowCount()) + L" entries.";
    m_StatusBar.SetText(text.c_str(), 0, 0);
}

// Closes a window that was made hidden and got nothing to show. After true the object may be
// deleted, so the caller must not touch it again.
bool CDlgActionLog::DestroyIfHiddenAndEmpty()
{
    if (!m_Params.m_bCreateHidden || IsRunning() || m_uiTimerEndOfRun || IsAddingEntries() || IsWindowVisible() ||
        m_lcEntries.GetRowCount() != 0)
        return false;
    OnClose();
    return true;
}

// Like the three setters after it, this writes to the entry that the worker is processing. The
// current entry is set and cleared under the same row lock, so a call outside ProcessItem finds
// null and does nothing, and the GUI thread cannot paint a text that is half written.
void CDlgActionLog::SetInfo(const std::wstring& text)
{
    std::lock_guard lock(m_lcEntries.GetRowLock());
    if (CRowForActionLog* entry = m_pCurrentEntry.load())
        entry->SetText(eColInfo, text);
}

void CDlgActionLog::SetErrorCode(const std::wstring& text)
{
    std::lock_guard lock(m_lcEntries.GetRowLock());
    if (CRowForActionLog* entry = m_pCurrentEntry.load())
        entry->SetText(eColErrorCode, text);
}

void CDlgActionLog::SetProgress(const std::wstring& text)
{
    std::lock_guard lock(m_lcEntries.GetRowLock());
    if (CRowForActionLog* entry = m_pCurrentEntry.load())
        entry->SetText(eColProgress, text);
}

void CDlgActionLog::SetProgressInfo(const std::wstring& text)
{
    std::lock_guard lock(m_lcEntries.GetRowLock());
    if (CRowForActionLog* entry = m_pCurrentEntry.load())
        entry->SetText(eColProgressInfo, text);
}

void CDlgActionLog::PostToNotifyWindows(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Posted, not sent: the call does not wait for the receivers, so closing is not held up by a
    // busy window.
    for (HWND window : m_vecNotifyWindows)
        ::PostMessageW(window, message, wParam, lParam);
}

void CDlgActionLog::PostCommand(UINT commandId)
{
    // The command is handled from the message queue after the current handler has returned, by the
    // same message map entries as a menu choice.
    PostMessage(WM_COMMAND, commandId, 0);
}

void CDlgActionLog::RemoveSelectedEntries()
{
    if (IsRunning() || m_uiTimerEndOfRun) {
        AfxMessageBox(L"Please stop the action first before removing selected entries!", MB_OK);
        return;
    }
    if (IsAddingEntries())
        return;
    std::vector<std::uint64_t> selected;
    for (int index = m_lcEntries.GetNextItem(-1, LVNI_SELECTED); index >= 0;
         index = m_lcEntries.GetNextItem(index, LVNI_SELECTED))
        selected.push_back(static_cast<std::uint64_t>(index));
    if (selected.empty())
        return;
    // Drawing is off while the rows and the item count disagree. Both ways out below have to turn
    // it on again, or the list would stay frozen.
    m_lcEntries.SetRedraw(FALSE);
    const std::size_t before = m_lcEntries.GetRowCount();
    std::size_t deleted = 0;
    // Deletes from the bottom up, since each deletion moves the rows behind it: with rows 2 and 5
    // selected, removing 2 first would turn 5 into 4.
    for (auto it = selected.rbegin(); it != selected.rend(); ++it) {
        const CRowForActionLog* entry = GetEntryAt(*it);
        // Processed entries stay in the list, because m_ui64Processed and m_ui64Failed count them;
        // removing one would leave the counters too high.
        if (entry && entry->GetStatus() == eNotProcessed && m_lcEntries.DeleteRowAt(*it, false))
            ++deleted;
    }
    if (deleted == 0) {
        m_lcEntries.SetRedraw(TRUE);
        AfxMessageBox(L"Already processed entries can not be removed!", MB_OK);
        return;
    }
    const std::size_t count = m_lcEntries.GetRowCount();
    if (count != before - deleted)
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"The removed entries do not add up!", true);
    m_lcEntries.SetItemCountEx(static_cast<int>(std::min<std::size_t>(count, INT_MAX)), LVSICF_NOINVALIDATEALL);
    m_lcEntries.SetRedraw(TRUE);
    m_lcEntries.Invalidate();
    // Removing the last open entries can complete the list: of 10 rows with 6 processed, taking
    // out the other 4 leaves nothing to do. An emptied list is excluded, since 0 processed of 0
    // would look finished as well.
    if (count != 0 && m_ui64Processed.load() == count) {
        m_pbAction.SetWindowText(L"Finished");
        m_pbAction.EnableWindow(FALSE);
        MakeDefaultButton(m_pbCancel);
    }
    if (!m_bProgressBarCreated) {
        m_StatusBar.SetText(EntriesToBeProcessedText(count).c_str(), 0, 0);
    } else {
        UpdateCountsText();
        m_ProgressBar.SetRange32(0, static_cast<int>(std::min<std::size_t>(count, INT_MAX)));
    }
    if (deleted != selected.size())
        AfxMessageBox(L"Already processed entries can not be removed!", MB_OK);
}

void CDlgActionLog::ShowContextMenu()
{
    CMenu menu;
    if (!menu.CreatePopupMenu())
        return;
    // The window's own commands change the list, so they are offered just while nothing runs and
    // no rows are being added. The worker may add its commands at any time.
    if (!IsRunning() && !m_uiTimerEndOfRun && !IsAddingEntries()) {
        if (!m_Params.m_bNoRemove)
            menu.AppendMenu(MF_STRING | (m_lcEntries.GetSelectedCount() ? 0u : MF_GRAYED), kCommandRemoveSelected,
                            L"Remove selected items\tDel");
        if (m_ui64Failed.load() != 0) {
            if (menu.GetMenuItemCount() > 0)
                menu.AppendMenu(MF_SEPARATOR);
            menu.AppendMenu(MF_STRING, kCommandRetryFailed, L"Retry failed items");
        }
    }
    if (m_pWorker)
        m_pWorker->FillContextMenu(&menu, this, nullptr);
    if (menu.GetMenuItemCount() == 0)
        return;
    const QPoint cursor = QCursor::pos();
    menu.TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, cursor.x(), cursor.y(), this);
}

void CDlgActionLog::OnCommandRange(UINT nID)
{
    if (nID >= 1 && nID <= 10) {
        if (m_pWorker)
            m_pWorker->ExecuteContextMenuCommand(&nID, this);
    } else if (nID == kCommandRemoveSelected) {
        RemoveSelectedEntries();
    } else if (nID == kCommandRetryFailed) {
        RetryFailedEntries(false);
    }
}

void CDlgActionLog::OnUpdateContextMenuCommand(CCmdUI* pCmdUI)
{
    // Repeats the state that ShowContextMenu gave the item, so that updating the menu does not
    // enable a greyed command. GetMenuState returns 0xFFFFFFFF for an item that does not exist,
    // which counts as disabled.
    if (!pCmdUI || !pCmdUI->m_pMenu)
        return;
    const UINT state = pCmdUI->m_pMenu->GetMenuState(pCmdUI->m_nIndex, MF_BYPOSITION);
    pCmdUI->Enable(state != 0xFFFFFFFF && (state & (MF_GRAYED | MF_DISABLED)) == 0);
}

// Turns the failed entries back into unprocessed ones and starts a run. The run visits unprocessed
// entries alone: with 10 processed and 3 failed, the counters go to 7 and 0 and just those 3 are
// handled again. The context menu keeps the worker's caches, while the question in FinishRun has
// them cleared.
void CDlgActionLog::RetryFailedEntries(bool clearCaches)
{
    if (IsRunning())
        return;
    {
        std::lock_guard lock(m_lcEntries.GetRowLock());
        for (std::size_t i = 0; i < m_lcEntries.GetRowCount(); ++i) {
            CRowForActionLog* entry = GetEntryAt(i);
            if (!entry || entry->GetStatus() != eFailed)
                continue;
            entry->SetStatus(eNotProcessed);
            // The counters are unsigned, so they are lowered just while above 0; otherwise they
            // would wrap to a huge value.
            if (m_ui64Failed.load())
                --m_ui64Failed;
            if (m_ui64Processed.load())
                --m_ui64Processed;
            if (m_Params.m_bStatusColumn)
                entry->SetText(eColStatus, L"not yet processed!");
        }
    }
    m_lcEntries.RedrawVisibleRows(true);
    if (m_bProgressBarCreated)
        m_ProgressBar.SetPos(static_cast<int>(m_ui64Processed.load()));
    if (clearCaches && m_pWorker)
        m_pWorker->ClearCaches();
    OnAction();
}

void CDlgActionLog::OnListDeleteKey(NMHDR*, LRESULT* pResult)
{
    if (!m_Params.m_bNoRemove)
        RemoveSelectedEntries();
    if (pResult)
        *pResult = 0;
}

void CDlgActionLog::OnListRightClick(NMHDR*, LRESULT* pResult)
{
    ShowContextMenu();
    if (pResult)
        *pResult = 0;
}

void CDlgActionLog::OnListDoubleClick(NMHDR*, LRESULT* pResult)
{
    const int command = m_pWorker ? m_pWorker->GetDoubleClickCommand() : 0;
    // The worker names the command that a double click runs; a number outside its own range of 1
    // to 10 is ignored.
    if (command >= 1 && command <= 10)
        OnCommandRange(static_cast<UINT>(command));
    if (pResult)
        *pResult = 0;
}

void CDlgActionLog::OnReuseClicked()
{
    // Open reads this option when it looks for a window to reuse, so a click takes effect for the
    // next call.
    m_Params.m_bReuse = m_chkReuse.GetCheck() == BST_CHECKED;
    m_chkSkipDuplicates.EnableWindow(m_Params.m_bReuse ? TRUE : FALSE);
    m_Params.m_bSkipDuplicates = m_chkSkipDuplicates.GetCheck() == BST_CHECKED;
    m_chkWarnNotInserted.EnableWindow(m_Params.m_bReuse && m_Params.m_bSkipDuplicates ? TRUE : FALSE);
}

void CDlgActionLog::OnSkipDuplicatesClicked()
{
    m_Params.m_bSkipDuplicates = m_chkSkipDuplicates.GetCheck() == BST_CHECKED;
    m_chkWarnNotInserted.EnableWindow(m_Params.m_bReuse && m_Params.m_bSkipDuplicates ? TRUE : FALSE);
}

void CDlgActionLog::OnContinueOnErrorClicked()
{
    m_Params.m_bContinueOnError = m_chkContinueOnError.GetCheck() == BST_CHECKED;
}

LRESULT CDlgActionLog::OnModelessPreparationFinishedMessage(WPARAM wParam, LPARAM lParam)
{
    if (lParam != 0)
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"The preparation message carries an unexpected parameter!", true);
    // A wParam of 0 is passed to the worker as true. In that case a window that is still hidden,
    // idle and empty has nothing left to show and closes.
    if (m_pWorker)
        m_pWorker->OnModelessPreparationFinished(wParam == 0);
    if (wParam == 0 && m_Params.m_bCreateHidden && !IsRunning() && !IsAddingEntries() && !IsWindowVisible() &&
        m_lcEntries.GetRowCount() == 0)
        OnClose();
    return 0;
}

// ---- Keys and closing ----

BOOL CDlgActionLog::PreTranslateMessage(MSG* pMsg)
{
    if (pMsg && pMsg->message == WM_KEYDOWN) {
        if (pMsg->wParam == VK_ESCAPE) {
            // Esc closes through a short timer instead of directly, so the window is not destroyed
            // in the middle of handling its own key message. During a run the cancel button is
            // disabled and the key is swallowed without effect.
            if (m_pbCancel.IsWindowEnabled() && !m_uiTimerAutoClose)
                m_uiTimerAutoClose = SetTimer(kTimerAutoClose, 100);
            return TRUE;
        }
        if (pMsg->wParam == VK_RETURN) {
            const QWidget* focus = QApplication::focusWidget();
            const UINT defId = GetDefID();
            // Enter on the default close button hides the window at once and leaves the closing to
            // the timer. If the action button has the focus, Enter is not treated as closing, even
            // while close is the default.
            if (m_pbCancel.IsWindowEnabled() && focus != m_pbAction.GetWidget() && defId == IDC_PB_CANCEL) {
                ShowWindow(SW_HIDE);
                if (!m_uiTimerAutoClose)
                    m_uiTimerAutoClose = SetTimer(kTimerAutoClose, 100);
                return TRUE;
            }
            // The cancel button is disabled during a run, so here Enter works as a click on
            // "&Stop".
            if (!m_pbCancel.IsWindowEnabled() && m_pbAction.IsWindowEnabled() && focus != m_pbCancel.GetWidget() &&
                defId == IDC_PB_ACTION) {
                OnAction();
                return TRUE;
            }
        }
        // The high bit of GetKeyState's result is set while the key is held down.
        if (pMsg->wParam == 'V' && (::GetKeyState(static_cast<int>(VK_CONTROL)) & 0x8000) && m_pWorker &&
            m_pWorker->CanAddItems()) {
            m_pWorker->PasteItems(false);
            return TRUE;
        }
    }
    return CResizableDialog::PreTranslateMessage(pMsg);
}

// Left empty so that the dialog's standard OK handling, which Enter can reach, does not close the
// window.
void CDlgActionLog::OnOK() {}

void CDlgActionLog::OnCancel()
{
    OnClose();
}

void CDlgActionLog::OnCancelButton()
{
    OnClose();
}

void CDlgActionLog::OnClose()
{
    // A run has to be stopped first; its thread uses this object and the rows in its list.
    if (IsRunning() || m_uiTimerEndOfRun)
        return;
    if (m_pWorker && m_pWorker->IsPreparing())
        return;
    // Switched off before anything else, so that Open does not pick a window that is about to go.
    m_Params.m_bReuse = false;
    ShowWindow(SW_HIDE);
    // Failed entries count as done here; an entry that was not processed makes the result 2
    // instead of 1. An empty list gives 1.
    bool all = true;
    for (std::size_t i = 0; i < m_lcEntries.GetRowCount() && all; ++i) {
        const CRowForActionLog* entry = GetEntryAt(i);
        all = entry && entry->GetStatus() != eNotProcessed;
    }
    PostToNotifyWindows(GetMessageIdActionLogDone(), all ? 1 : 2, 0);
    // Must stay last: destroying the window leads to PostNcDestroy, which deletes this object.
    DestroyWindow();
}

void CDlgActionLog::OnDestroy()
{
    ShowWindow(SW_HIDE);
    DropPendingEntries();
    if (IsRunning()) {
        // The flag and the reason are set before OnAction, which during a run just asks for a
        // stop. The wait that follows keeps the object alive until the processing thread has let
        // go of it.
        m_bAborted = true;
        m_strAbortReason = L"Aborted because action log window gets destroyed!";
        OnAction();
        WaitForProcessingEnd();
    }
    // The end-of-run timer cannot run on a window that is going: finish the run here, so
    // the worker gives back what it took for it.
    if (m_bEndProcessingDue && m_pWorker) {
        m_bEndProcessingDue = false;
        m_pWorker->EndProcessing();
    }
    // The layout is saved now, while the window and its list still exist. The next window with the
    // same progress caption starts from it.
    SaveWindowRect((m_strLayoutKey + L"resizable state").c_str(), FALSE);
    m_lcEntries.SaveSettingsToRegistry(GetRegistryRootKeyPath() + L"\\" + m_strLayoutKey + L"listcontrols", L"main");
    m_Params.m_bReuse = false;
    {
        std::lock_guard lock(g_lock);
        const auto it = std::find(g_windows.begin(), g_windows.end(), this);
        if (it == g_windows.end())
            KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"The action log window is not in the list of windows!", true);
        else
            g_windows.erase(it);
        // A duplicates window may outlive this one: it no longer reaches this worker.
        for (CDlgActionLog* open : g_windows) {
            if (auto* duplicates = dynamic_cast<CActionLogWorkerNotInserted*>(open->m_pWorker.get()))
                duplicates->ForgetSource(m_pWorker.get());
        }
    }
    m_LogFile.Close();
    if (m_pWorker)
        m_pWorker->RevokeDropTarget();
    CResizableDialog::OnDestroy();
}

// ---- The run ----

void CDlgActionLog::OnAction()
{
    if (IsRunning()) {
        // The button acts as "&Stop" during a run. It already gets the label for the next start
        // but stays disabled until FinishRun, because the entry in progress is finished first:
        // ProcessEntries looks at m_bStop between two entries.
        m_pbAction.SetWindowText(m_bAborted ? L"&Retry" : L"&Go on");
        m_pbAction.EnableWindow(FALSE);
        m_bStop = true;
        return;
    }
    // Entries still being added wait for their last slice, which enables the button.
    if (m_uiTimerEndOfRun || !m_pWorker || !GetSafeHwnd() || IsAddingEntries())
        return;
    m_bStop = false;
    m_bAborted = false;
    // Remembered so that the buttons can go back to their former state if the worker declines to
    // start.
    const bool actionEnabled = m_pbAction.IsWindowEnabled() != FALSE;
    const bool cancelEnabled = m_pbCancel.IsWindowEnabled() != FALSE;
    m_pbAction.EnableWindow(FALSE);
    m_pbCancel.EnableWindow(FALSE);
    if (!m_pWorker->BeginProcessing()) {
        // EndProcessing also follows a BeginProcessing that returned false, so a worker must cope
        // with being ended after a start that got only part of the way.
        m_pWorker->EndProcessing();
        m_pbAction.EnableWindow(actionEnabled ? TRUE : FALSE);
        m_pbCancel.EnableWindow(cancelEnabled ? TRUE : FALSE);
        return;
    }
    m_bEndProcessingDue = true;
    const int count = static_cast<int>(std::min<std::size_t>(m_lcEntries.GetRowCount(), INT_MAX));
    // The log file belongs to the first start, whether or not the progress bar could be made.
    if (m_Params.m_bWriteLogFile && !m_bLogFileTried) {
        m_bLogFileTried = true;
        CreateLogFile();
    }
    if (!m_bProgressBarCreated) {
        m_bProgressBarCreated = m_ProgressBar.Create(L"Progress:", &m_StatusBar, 1, 100, count) != FALSE;
    } else {
        // An aborted run has hidden the bar and written its reason into this part, so both are
        // undone for the next run.
        m_StatusBar.SetText(L"", 1, 0);
        m_ProgressBar.ShowWindow(SW_SHOW);
    }
    m_pbAction.GetWindowText(m_strSavedActionText);
    m_pbAction.SetWindowText(L"&Stop");
    if (actionEnabled)
        m_pbAction.EnableWindow(TRUE);
    // ProcessEntries walks the list by index, so sorting during the run could move an unprocessed
    // row to a place it has already passed.
    m_lcEntries.SetSortOnHeaderClick(false);

    // Set before the thread can run. Action clears the flag as its last step, and if it were set
    // later, a very short run could leave it true for good.
    m_bThreadRunning = true;
    DWORD threadId = 0;
    const HANDLE thread = ::CreateThread(nullptr, 0, &CDlgActionLog::Action, this, CREATE_SUSPENDED, &threadId);
    if (!thread) {
        const DWORD error = ::GetLastError();
        // Takes back in full what was prepared above, so that the user can simply start again: the
        // flags, the worker's start, the button text, the cancel button and sorting.
        m_bThreadRunning = false;
        m_bEndProcessingDue = false;
        m_pWorker->EndProcessing();
        m_pbAction.SetWindowText(m_strSavedActionText.c_str());
        m_pbCancel.EnableWindow(TRUE);
        m_lcEntries.SetSortOnHeaderClick(true);
        const std::wstring text = L"Sorry,\nthe thread for processing the entries could not be created!\nThe system "
                                  L"reported the error '" +
                                  Number(error) + L"'\nPlease try again!";
        AfxMessageBox(text.c_str(), MB_OK);
        return;
    }
    ::ResumeThread(thread);
    ::CloseHandle(thread);
}

void CDlgActionLog::AbortRun(const std::wstring& reason)
{
    // May be called from any thread, such as the worker's, and repeats itself on the GUI thread,
    // since OnAction changes buttons. The flag and the reason must be set before OnAction, which
    // picks "&Retry" by the flag.
    if (!kez::ui::IsUiThread()) {
        kez::ui::RunOnUiThread([this, reason] { AbortRun(reason); });
        return;
    }
    if (!IsRunning())
        return;
    m_bAborted = true;
    m_strAbortReason = reason;
    OnAction();
}

DWORD CDlgActionLog::Action(LPVOID window)
{
    auto* self = static_cast<CDlgActionLog*>(window);
    kez::utils::SetThreadName(::GetCurrentThreadId(), "CDlgActionLog::Action");
    self->ProcessEntries();
    // Last: the window may go as soon as the GUI thread sees this.
    self->m_bThreadRunning = false;
    return 0;
}

// Runs on the processing thread. The number of entries is read once at the start; it holds for the
// whole run, since adding and removing entries and closing are all refused until the run is over.
bool CDlgActionLog::ProcessEntries()
{
    if (!m_pWorker) {
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"The action log window has no worker!", true);
        return true;
    }
    // Each call waits on the GUI thread; none is made while the row lock is held, since
    // the paint there takes it too. A window being destroyed is left alone.
    const auto onUi = [this](const std::function<void()>& fn) {
        kez::ui::RunOnUiThread([this, &fn] {
            if (GetSafeHwnd())
                fn();
        });
    };
    m_tStart = static_cast<std::int64_t>(std::time(nullptr));
    m_ui64FailedLastRun = 0;
    m_ui64ProcessedInRun = 0;
    m_i64FirstUndisplayed = -1;
    m_i64LastProcessed = -1;
    std::size_t entriesOfRun = 0;
    {
        std::lock_guard lock(m_lcEntries.GetRowLock());
        entriesOfRun = m_lcEntries.GetRowCount();
    }
    m_ui64EntriesOfRun = entriesOfRun;
    // Timers, controls and the wait cursor belong to the GUI thread, so they are set up there. The
    // last estimate is forgotten, so that a new run does not show the time left of the one before.
    onUi([this] {
        m_ui64ProcessedAtEstimate = 0;
        m_strTimeLeft.clear();
        m_StatusBar.SetText(L"", 2, 0);
        SetTimer(kTimerElapsed, 1000);
        SetTimer(kTimerRunDisplay, static_cast<UINT>(kRunDisplayInterval.count()));
        m_pWaitCursor = std::make_unique<CPersistentWaitCursor>();
        if (QWidget* list = m_lcEntries.GetWidget())
            list->setFocus(Qt::OtherFocusReason);
    });

    const bool statusColumn = m_Params.m_bStatusColumn;
    bool goOn = true;
    for (std::size_t i = 0; i < entriesOfRun; ++i) {
        // Checked before the next entry, not after the current one: if the worker asks to stop on
        // the last of 10 entries, the loop just ends and the run counts as finished, not as
        // stopped.
        if (!goOn) {
            onUi([this] {
                m_pbAction.SetWindowText(L"&Go on");
                m_pbAction.EnableWindow(FALSE);
            });
            m_bStop = true;
            break;
        }
        if (m_bStop)
            break;
        CRowForActionLog* entry = nullptr;
        {
            std::lock_guard lock(m_lcEntries.GetRowLock());
            entry = GetEntryAt(i);
            // Passing over processed entries is what lets "&Go on" and the retry continue with a
            // plain walk from the top.
            if (!entry || entry->GetStatus() != eNotProcessed)
                continue;
            m_pCurrentEntry = entry;
            m_i64CurrentIndex = static_cast<std::int64_t>(i);
            entry->SetText(statusColumn ? eColStatus : eColInfo, statusColumn ? L"processing..." : L"Processing...");
        }

        // Two separate answers: ok tells whether this entry succeeded, and the return value
        // whether the run should go on to the next one. A failed entry therefore need not end the
        // run.
        bool ok = true;
        // Called without the row lock, because the worker may take long, the list must be able to
        // paint meanwhile, and the worker's calls to SetInfo and its siblings take that lock
        // themselves.
        goOn = m_pWorker->ProcessItem(this, entry->GetItem(), ok);

        std::vector<std::wstring> logTexts;
        {
            std::lock_guard lock(m_lcEntries.GetRowLock());
            if (!ok) {
                ++m_ui64Failed;
                ++m_ui64FailedLastRun;
                entry->SetStatus(eFailed);
                if (statusColumn)
                    entry->SetText(eColStatus, L"processed unsuccessfully");
            } else {
                entry->SetStatus(eSucceeded);
                if (statusColumn)
                    entry->SetText(eColStatus, L"processed successfully");
            }
            // The texts are collected under the lock, as they read the row, but written to the
            // file after it is released, so a slow disk does not hold up painting.
            if (m_LogFile.IsOpen()) {
                for (const SLogColumn& column : m_vecLogColumns) {
                    const KezAD::ADBase* value = entry->FindValue(static_cast<unsigned>(column.id));
                    std::wstring text;
                    column.text.GetText(text, value, value != nullptr);
                    logTexts.push_back(std::move(text));
                }
            }
            m_pCurrentEntry = nullptr;
            m_i64CurrentIndex = -1;
        }
        if (m_LogFile.IsOpen()) {
            __timeb64 now{};
            KezUtilities::GetCurrentTimeB(&now);
            m_LogFile.WriteEntry(static_cast<std::time_t>(now.time), now.millitm, logTexts);
        }
        ++m_ui64Processed;
        ++m_ui64ProcessedInRun;
        // The display timer redraws from the first entry it has not shown through the last one.
        m_i64LastProcessed = static_cast<std::int64_t>(i);
        // The index is stored just if the display has taken the previous range and left -1. If
        // entries 4, 5 and 6 finish between two ticks, the first stays 4 and the last becomes 6.
        // The last index is stored before the first, so whoever sees a new first index finds a
        // last one that belongs to it.
        std::int64_t none = -1;
        m_i64FirstUndisplayed.compare_exchange_strong(none, static_cast<std::int64_t>(i));
    }

    bool autoClose = false;
    onUi([this, &autoClose] {
        KillTimer(kTimerElapsed);
        KillTimer(kTimerRunDisplay);
        // One more call after the timers are gone, to show entries that finished since the last
        // tick.
        ShowRunProgress();
        m_lcEntries.UpdateWindow();
        if (m_bProgressBarCreated)
            m_ProgressBar.UpdateWindow();
        // Closes by itself just if no entry in the whole list failed and none is left open. A
        // stopped run therefore stays visible, and so does one with old failures that were not
        // retried. On this path OnTimer ends the worker's run instead of FinishRun.
        if (m_chkCloseIfNoProblems.GetCheck() == BST_CHECKED && m_ui64Failed.load() == 0 &&
            m_ui64Processed.load() >= m_lcEntries.GetRowCount()) {
            autoClose = true;
            if (!m_uiTimerAutoClose)
                m_uiTimerAutoClose = SetTimer(kTimerAutoClose, 100);
        }
    });
    if (!autoClose && m_pWorker->ConfirmStart()) {
        onUi([this] {
            // FinishRun cannot be called from here, as this thread still counts as running. The
            // timer keeps firing, and OnTimer ignores it until Action has cleared the flag.
            if (!m_uiTimerEndOfRun)
                m_uiTimerEndOfRun = SetTimer(kTimerEndOfRun, 100);
        });
    }
    // Not sent through onUi, since the wait cursor has to be given back even if the window handle
    // is already gone.
    kez::ui::RunOnUiThread([this] { m_pWaitCursor.reset(); });
    return true;
}

void CDlgActionLog::UpdateElapsedTime()
{
    const std::int64_t now = static_cast<std::int64_t>(std::time(nullptr));
    const std::int64_t start = m_tStart.load();
    std::wstring text;
    if (now < start) {
        text = L"Running since: N/A (System time dated back!)";
    } else {
        const auto elapsed = static_cast<std::uint64_t>(now - start);
        text = L"Running since: " + KezUtilities::FormatDuration(elapsed, false, true);
        const std::uint64_t inRun = m_ui64ProcessedInRun.load();
        // Estimated anew just when another entry has finished, so one long entry does not make the
        // time left jump about. The pace comes from this run alone: with 100 entries, 60 processed
        // in all, 10 of them in this run in 30 seconds, the 40 left take 40 * 30 / 10 = 120
        // seconds. Requiring a count above 0 also rules out a division by zero.
        if (inRun != 0 && inRun > m_ui64ProcessedAtEstimate) {
            const std::uint64_t entries = m_ui64EntriesOfRun.load();
            const std::uint64_t processed = m_ui64Processed.load();
            const std::uint64_t remaining = (entries > processed ? entries - processed : 0) * elapsed / inRun;
            m_strTimeLeft = L" / Time left: ~" + KezUtilities::FormatDuration(remaining, false, true) +
                            L" / Finished at: ~" + LocaleDateTimeText(static_cast<std::time_t>(now + remaining));
            m_ui64ProcessedAtEstimate = inRun;
        }
        if (inRun != 0)
            text += m_strTimeLeft;
    }
    m_StatusBar.SetText(text.c_str(), 2, 0);
    // Follows the new text, because the width of the parts depends on how long the times are.
    SetStatusBarParts();
}

void CDlgActionLog::OnTimer(UINT_PTR nIDEvent)
{
    if (nIDEvent == kTimerNextSlice) {
        // Used as a one-shot timer; AddNextSlice sets it again if rows are left.
        KillTimer(kTimerNextSlice);
        if (IsAddingEntries() && m_pWorker)
            AddNextSlice();
        return;
    }
    // During a run just the two display timers are served. The others stay armed and fire again,
    // so a close or end-of-run timer set by the processing thread takes effect once that thread is
    // done.
    if (IsRunning()) {
        if (nIDEvent == kTimerElapsed)
            UpdateElapsedTime();
        else if (nIDEvent == kTimerRunDisplay)
            ShowRunProgress();
        return;
    }
    if (nIDEvent == kTimerAutoClose && m_uiTimerAutoClose) {
        KillTimer(kTimerAutoClose);
        m_uiTimerAutoClose = 0;
        // Closing by timer goes round FinishRun, so the worker's run has to be ended here. The
        // flag is cleared first, which keeps OnDestroy from ending it a second time.
        if (m_bEndProcessingDue && m_pWorker) {
            m_bEndProcessingDue = false;
            m_pWorker->EndProcessing();
        }
        OnClose();
    } else if (nIDEvent == kTimerEndOfRun && m_uiTimerEndOfRun) {
        FinishRun();
    } else if (nIDEvent == kTimerElapsed || nIDEvent == kTimerRunDisplay) {
        // A tick that was still queued when the run ended; killing the timer again does no harm.
        KillTimer(nIDEvent);
    }
}

void CDlgActionLog::ShowRunProgress()
{
    // Only the GUI thread draws: the processing thread leaves its counters and the range of
    // entries it finished since the last call, and never waits for a repaint.
    const auto clampIndex = [](std::int64_t index) { return static_cast<int>(std::min<std::int64_t>(index, INT_MAX)); };
    // Takes the range and resets it in one step, so an entry that finishes meanwhile starts a new
    // range for the next call.
    const std::int64_t first = m_i64FirstUndisplayed.exchange(-1);
    if (first >= 0)
        m_lcEntries.RedrawItems(clampIndex(first), clampIndex(std::max(first, m_i64LastProcessed.load())));
    const std::uint64_t processed = m_ui64Processed.load();
    const std::size_t entries = m_ui64EntriesOfRun.load();
    const std::int64_t index = m_i64CurrentIndex.load();
    if (index >= 0) {
        // The entry in progress, shown while it runs.
        const std::wstring text = L"Processing " + Number(processed + 1) + L" of " + Number(entries) + L" entries...";
        m_StatusBar.SetText(text.c_str(), 0, 0);
        // Keeps two rows behind the current one in view, up to the end of the list: index 3 of 10
        // scrolls to 5, index 9 stays at 9. An index of 0 or more means there is at least one
        // entry, so entries - 1 does not wrap.
        m_lcEntries.EnsureVisible(
            static_cast<int>(std::min<std::size_t>(static_cast<std::size_t>(index) + 2, entries - 1)), FALSE);
        m_lcEntries.SetDropHighlight(static_cast<std::int32_t>(index), false);
    } else {
        const std::wstring text = L"Processed " + Number(processed) + L" of " + Number(entries) + L" entries.";
        m_StatusBar.SetText(text.c_str(), 0, 0);
        if (m_lcEntries.GetDropHighlight() >= 0)
            m_lcEntries.SetDropHighlight(-1, false);
    }
    if (m_bProgressBarCreated)
        m_ProgressBar.SetPos(static_cast<int>(std::min<std::uint64_t>(processed, INT_MAX)));
}

void CDlgActionLog::FinishRun()
{
    KillTimer(kTimerEndOfRun);
    if (m_pWorker && m_bEndProcessingDue) {
        // Done while m_uiTimerEndOfRun is still set. AddEntries, OnAction and OnClose all refuse
        // while it is, so nothing can start or close the window if EndProcessing lets messages
        // through.
        m_bEndProcessingDue = false;
        m_pWorker->EndProcessing();
    }
    m_uiTimerEndOfRun = 0;

    const std::int64_t now = static_cast<std::int64_t>(std::time(nullptr));
    const std::int64_t start = m_tStart.load();
    std::wstring text = L"Duration: " + KezUtilities::FormatDuration(now > start ? now - start : 0, false, true);
    const bool stopped = m_bStop.load();
    const bool aborted = m_bAborted.load();
    if (!stopped)
        text += L" / Finished at: ";
    else if (!aborted)
        text += L" / Stopped at: ";
    else {
        text += L" / Aborted at: ";
        // The bar makes room for the reason of the abort, which is written into the same part; the
        // next start shows the bar again.
        m_ProgressBar.ShowWindow(SW_HIDE);
        m_StatusBar.SetText(m_strAbortReason.c_str(), 1, 0);
    }
    text += LocaleDateTimeText(static_cast<std::time_t>(now));
    m_StatusBar.SetText(text.c_str(), 2, 0);
    SetStatusBarParts();
    // The entries' results are longer than "Not yet processed!".
    m_lcEntries.WidenColumnsToFirstRows();

    m_pbCancel.SetWindowText(L"&Close");
    m_pbCancel.EnableWindow(TRUE);
    m_lcEntries.SetSortOnHeaderClick(true);
    // A stop that came during the last entry leaves nothing open, so it ends as "Finished" too.
    // Otherwise the button keeps the "&Go on" or "&Retry" label it got when the stop was asked
    // for.
    if (!stopped || m_ui64Processed.load() >= m_lcEntries.GetRowCount()) {
        m_pbAction.EnableWindow(FALSE);
        m_pbAction.SetWindowText(L"Finished");
        BringToForeground();
        MakeDefaultButton(m_pbCancel);
    } else {
        m_pbAction.EnableWindow(TRUE);
        if (QPushButton* push = m_pbAction.Button())
            push->setFocus(Qt::OtherFocusReason);
    }

    const std::uint64_t failed = m_ui64FailedLastRun.load();
    // After an abort no retry is offered, since the reason for the abort may still hold. The count
    // is that of this run, so failures from earlier runs do not bring up the question.
    if (m_Params.m_bOfferRetry && failed != 0 && !aborted) {
        const std::wstring question = L"There were " + Number(failed) + L" errors!\nDo you want to retry those again?";
        // Owned by this window: the box goes when the window does, and the window may be gone
        // (deleted with it) once the box answers.
        const HWND hwnd = GetSafeHwnd();
        const int answer = ::MessageBoxW(hwnd, question.c_str(), kez::win::GetApplicationCaption().c_str(),
                                         MB_YESNO | MB_DEFBUTTON2 | MB_ICONQUESTION);
        // The handle is looked up again before any member is used: if the window was destroyed
        // while the box was open, it no longer leads to this object and the retry is dropped.
        if (answer == IDYES && CWnd::FromHandlePermanent(hwnd) == this)
            RetryFailedEntries(true);
    }
}

void CDlgActionLog::WaitForProcessingEnd()
{
    while (IsRunning() || m_uiTimerEndOfRun) {
        // Events have to be handled here: the processing thread waits for the GUI thread in each
        // of its display calls, and a plain wait would leave both threads waiting for each other.
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        // Without a window handle the end-of-run timer cannot fire and clear itself, so the loop
        // ends once the thread is done.
        if (!IsRunning() && m_uiTimerEndOfRun && !GetSafeHwnd())
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

// ---- Log file ----

void CDlgActionLog::CreateLogFile()
{
    if (!m_pWorker)
        return;
    std::wstring folder;
    if (!GetLogFilesFolder(folder)) {
        AfxMessageBox(L"Sorry, no logfile will be written,\nbecause its path could not be created!",
                      MB_ICONINFORMATION);
        return;
    }
    // A log that cannot be made does not stop the run. The user is told once, and ProcessEntries
    // writes nothing while the file is not open.
    const CActionLogFile::ECreate result =
        m_LogFile.Create(folder, m_pWorker->GetLogSubFolder(), m_pWorker->GetFileNamePart(), std::time(nullptr));
    if (result == CActionLogFile::ECreate::ePathNotCreated) {
        AfxMessageBox(L"Sorry, no logfile will be written,\nbecause its path could not be created!",
                      MB_ICONINFORMATION);
        return;
    }
    if (result != CActionLogFile::ECreate::eCreated) {
        AfxMessageBox(L"Sorry, no logfile will be written,\nbecause it could not be opened!", MB_ICONINFORMATION);
        return;
    }
    std::vector<std::wstring> titles;
    for (const SLogColumn& column : m_vecLogColumns) {
        const SVListCtrlColumn* definition = m_lcEntries.GetColumn(column.id);
        // A column that is no longer defined still gets an empty title, so that the titles stay in
        // step with the texts ProcessEntries writes for the same list of columns.
        titles.push_back(definition ? definition->m_strName : std::wstring());
    }
    m_LogFile.WriteHeader(titles);
}
