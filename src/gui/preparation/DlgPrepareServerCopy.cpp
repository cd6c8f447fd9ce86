/*
 * Shows the modeless dialog that analyses a direct copy or a duplication with references, and lets
 * the user set its options. The analysis runs on its own thread and writes to CDisplay, which
 * keeps the latest control values and a queue of tree and list changes under one mutex.
 * OnDisplayUpdate applies both on the UI thread in timed slices, started by a posted message and
 * continued by a timer. OK and Cancel stop a running analysis first, and OnAnalyzeFinished then
 * closes the window. PostNcDestroy tells the parent the outcome and deletes the dialog, so the
 * object must live on the heap.
 */
#include "gui/preparation/DlgPrepareServerCopy.h"

#include "base/abstractdata/ADPolicies.h"
#include "base/abstractdata/RowFiles.h"
#include "base/platform/kezdbi/VDBAdmin.h"
#include "base/platform/win/Kernel.h"
#include "base/platform/win/MessageBox.h"
#include "base/platform/win/Messages.h"
#include "base/servers/KezDbServer.h"
#include "base/servers/KezDbServers.h"
#include "base/servers/VExecuteSessionThread.h"
#include "base/utilities/FormatUtilities.h"
#include "base/utilities/KezDebug.h"
#include "base/utilities/ProcessUtilities.h"
#include "gui/actionlog/DlgActionLog.h"
#include "gui/controls/KezDbManagerApp.h"
#include "gui/controls/PersistentWaitCursor.h"
#include "gui/explore/tree/ObjectTypeImages.h"
#include "gui/platform/ui/Beep.h"
#include "gui/platform/ui/ControlDefs.h"
#include "gui/platform/ui/Menu.h"
#include "gui/platform/ui/MessageMap.h"
#include "gui/platform/ui/WinApp.h"
#include "gui/platform/ui/WinThread.h"
#include "gui/preparation/PrepDialogConstants.h"
#include "gui/preparation/PreparationDialogDisplay.h"
#include "gui/properties/PropPageObjectNavigation.h"

#include <QPushButton>

#include <algorithm>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>

namespace {

using NVServerCopyEtcAnalysis::CTreeEntrySource;

using kez::preparation::ControlCommand;
using kez::preparation::MenuCommand;
constexpr DWORD kTypeListExtendedStyles = 0x34;
constexpr const wchar_t* kCaptionCopy = L"Deploy Direct Copy - Analysis & Options";
constexpr const wchar_t* kCaptionDuplicate = L"Duplicate with references - Analysis & Options";
// The template size in dialog units.
constexpr int kServerCopyWidth = 460;
constexpr int kServerCopyHeight = 356;

// Registered message ids are known only at run time, so they are variables and the message map
// handles them with ON_REGISTERED_MESSAGE.
const UINT s_uiMessageServerCopyAnalyzeFinished =
    ::RegisterWindowMessageW(L"CDlgPrepareServerCopy::m_stcuiMessageAnalyzeFinished");
const UINT s_uiMessageDisplayUpdate = ::RegisterWindowMessageW(L"CDlgPrepareServerCopy::DisplayUpdate");
// Queued display operations applied between two looks at the clock.
constexpr std::size_t kDisplayBatch = 256;

// One row of the label table in CreateControls. The pointer to member lets a plain loop reach each
// static through this->*member.
struct SServerCopyLabel
{
    CStatic CDlgPrepareServerCopy::*member;
    int id;
    const wchar_t* text;
    DWORD style;
    int x, y, cx, cy;
};

// Gives the server id used to look up type names: 255 becomes 0, and another id such as 7 stays 7.
std::uint16_t TypeServerId(std::uint16_t serverId)
{
    return serverId == 255 ? std::uint16_t{0} : serverId;
}

} // namespace

// What the analysis shows, kept for the UI thread: the newest text, visibility and progress of
// each control, and the tree items, colours, warning rows and type changes in their order. A
// display message is posted only when none is on its way; the UI thread applies the queue in
// slices. Tree items are handed out as handles at once (a slot that receives the inserted
// item), so the analysis never waits for the UI thread.
class CDlgPrepareServerCopy::CDisplay : public kez::preparation::IServerCopyAnalysisDisplay
{
public:
    // State of one progress bar. Until a range is set, the upper end is 100, so a position is
    // already limited to 0 to 100.
    struct SProgress
    {
        std::uint64_t upper = 100;
        std::uint64_t position = 0;
        bool rangeChanged = false;
        bool positionChanged = false;
    };
    // Data for one tree item still to be inserted. The parent is a handle given out by
    // InsertTreeItem or TVI_ROOT, not yet a handle of the tree control, and the UI thread writes
    // the real one into slot.
    struct STreeInsert
    {
        HTREEITEM* slot = nullptr;
        HTREEITEM parent = nullptr;
        std::wstring text;
        int image = 0;
        NVServerCopyEtcAnalysis::CTreeEntrySource* entry = nullptr;
    };
    // One queued step whose order matters. The kind decides which of the other fields are filled;
    // the rest keep their defaults. The unique_ptr makes it move-only, so it is moved through the
    // queue and never copied.
    struct SOperation
    {
        enum class EKind
        {
            eInsert,
            eColor,
            eRedraw,
            eWarning,
            eEnsureVisible,
            eTypeFilter,
        };
        EKind kind = EKind::eInsert;
        STreeInsert insert;
        HTREEITEM item = nullptr;
        unsigned long color = 0;
        std::unique_ptr<NVServerCopyEtcAnalysis::CRowWarning> row;
        STypeInfo type;
    };
    // Values where only the newest counts, keyed by control id. If a counter text is set 500 times
    // between two turns, the map still holds one entry and the UI thread writes the control once.
    // Beeps are counted instead of overwritten.
    struct SScalars
    {
        std::map<int, std::wstring> texts;
        std::map<int, bool> shown;
        std::map<int, SProgress> progress;
        std::optional<bool> okEnabled;
        std::optional<std::wstring> okText;
        unsigned beeps = 0;

        bool IsEmpty() const
        {
            return texts.empty() && shown.empty() && progress.empty() && !okEnabled && !okText && beeps == 0;
        }
    };

    explicit CDisplay(HWND window, UINT message) : m_hWnd(window), m_uiMessage(message) {}

    void SetItemText(int id, const std::wstring& text) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_scalars.texts[id] = text;
        Post();
    }
    void ShowItem(int id, bool show) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_scalars.shown[id] = show;
        Post();
    }
    // A smaller range pulls the position down with it: position 80 with a new upper end of 50
    // becomes 50. This keeps the position within the range for the later steps.
    void SetProgressRange(int id, std::uint64_t upper) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        SProgress& bar = m_bars[id];
        bar.upper = upper;
        bar.position = std::min(bar.position, upper);
        Publish(id, bar, true);
    }
    // Positions past the end are cut to the upper end, so 120 in a range of 100 is kept as 100.
    // Setting a position also makes the bar visible, see Publish.
    void SetProgressPos(int id, std::uint64_t position) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        SProgress& bar = m_bars[id];
        bar.position = std::min(position, bar.upper);
        Publish(id, bar, false);
    }
    // Moves the bar one step and wraps at the end, for work whose total may not be known: with an
    // upper end of 100 the positions run 99, 100, 1, 2.
    void StepProgress(int id) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        SProgress& bar = m_bars[id];
        bar.position = bar.position >= bar.upper ? 1 : bar.position + 1;
        // Only an upper end of 0 gets here: the wrap above gives 1, which is past the end, so the
        // position goes back to 0.
        if (bar.position > bar.upper)
            bar.position = 0;
        Publish(id, bar, false);
    }
    void EnableOk(bool enable) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_scalars.okEnabled = enable;
        Post();
    }
    void SetOkText(const std::wstring& text) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_scalars.okText = text;
        Post();
    }
    // Called on the analysis thread. The slot starts as null and its address is returned as the
    // handle, so the caller can name this item as a parent at once. The handle is given out only
    // after the insert is queued, hence a child's insert always stands behind its parent's. Such a
    // handle must go through ResolveTreeItem before it reaches the tree control.
    HTREEITEM InsertTreeItem(HTREEITEM parent, const std::wstring& text, int image,
                             NVServerCopyEtcAnalysis::CTreeEntrySource* entry) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        HTREEITEM* slot = &m_slots.emplace_back(nullptr);
        SOperation operation;
        operation.kind = SOperation::EKind::eInsert;
        operation.insert = STreeInsert{slot, parent, text, image, entry};
        m_queue.push_back(std::move(operation));
        Post();
        return reinterpret_cast<HTREEITEM>(slot);
    }
    void SetTreeItemColor(HTREEITEM item, unsigned long color) override
    {
        SOperation operation;
        operation.kind = SOperation::EKind::eColor;
        operation.item = item;
        operation.color = color;
        Queue(std::move(operation));
    }
    void RedrawTree() override
    {
        SOperation operation;
        operation.kind = SOperation::EKind::eRedraw;
        Queue(std::move(operation));
    }
    void AddWarningRow(std::unique_ptr<NVServerCopyEtcAnalysis::CRowWarning> row) override
    {
        // An empty row is dropped here, because OnDisplayUpdate hands the pointer to the list
        // without testing it.
        if (!row)
            return;
        SOperation operation;
        operation.kind = SOperation::EKind::eWarning;
        operation.row = std::move(row);
        Queue(std::move(operation));
    }
    void EnsureLastWarningVisible() override
    {
        SOperation operation;
        operation.kind = SOperation::EKind::eEnsureVisible;
        Queue(std::move(operation));
    }
    void Beep() override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        ++m_scalars.beeps;
        Post();
    }
    void TypeFilterChanged(const STypeInfo& info) override
    {
        SOperation operation;
        operation.kind = SOperation::EKind::eTypeFilter;
        operation.type = info;
        Queue(std::move(operation));
    }

    // UI thread: the scalars since the last call and at most `most` operations of the queue.
    // True when the queue is empty afterwards.
    bool Take(SScalars& scalars, std::deque<SOperation>& operations, std::size_t most)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        scalars = std::move(m_scalars);
        // The reset is needed after the move: a moved-from optional still counts as set and the
        // beep count is merely copied, so without it old values would be delivered again and
        // IsEmpty would stay false.
        m_scalars = SScalars();
        const std::size_t count = std::min(most, m_queue.size());
        for (std::size_t i = 0; i < count; ++i) {
            operations.push_back(std::move(m_queue.front()));
            m_queue.pop_front();
        }
        return m_queue.empty();
    }
    // True when no operation is queued and no turn is due. m_bPosted stays set from the post until
    // Release succeeds, so this is also false while the timer is still carrying on a turn.
    bool IsIdle()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_queue.empty() && !m_bPosted;
    }
    // UI thread, after a turn: true when nothing came meanwhile, and the next change posts a
    // message again; otherwise the dialog's timer brings the next turn.
    bool Release()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Tested under the same lock that the writers take. A change made just before is seen
        // here, and one made just after finds m_bPosted cleared and posts its own message, so no
        // change is left waiting without a turn.
        if (!m_queue.empty() || !m_scalars.IsEmpty())
            return false;
        m_bPosted = false;
        return true;
    }

private:
    void Queue(SOperation&& operation)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_queue.push_back(std::move(operation));
        Post();
    }
    // Copies the lasting bar state into the scalars for the next turn. Expects the mutex to be
    // held. The changed flags are only ever added to, so a range change followed by several
    // positions before the next turn is still reported as a range change.
    void Publish(int id, const SProgress& bar, bool range)
    {
        SProgress& shown = m_scalars.progress[id];
        shown.upper = bar.upper;
        shown.position = bar.position;
        shown.rangeChanged = shown.rangeChanged || range;
        shown.positionChanged = shown.positionChanged || !range;
        // A new position shows the bar, a new range alone does not. The references bar, hidden at
        // the start, therefore appears with its first position or step.
        if (!range)
            m_scalars.shown[id] = true;
        Post();
    }
    // Expects the mutex to be held. PostMessage returns without waiting for the UI thread; a
    // sending call here would lock up, as the UI thread needs the same mutex in Take. If posting
    // fails, m_bPosted stays false and the next change tries again.
    void Post()
    {
        if (m_bPosted)
            return;
        m_bPosted = ::PostMessageW(m_hWnd, m_uiMessage, 0, 0) != FALSE;
    }

    HWND m_hWnd;
    UINT m_uiMessage;
    std::mutex m_mutex;
    bool m_bPosted = false;
    SScalars m_scalars;
    // The current state of each bar, kept apart from m_scalars because Take empties those on every
    // turn, while StepProgress has to count on from the last position.
    std::map<int, SProgress> m_bars;
    std::deque<SOperation> m_queue;
    // The handles given out; a deque keeps their addresses.
    std::deque<HTREEITEM> m_slots;
};

// The analysis thread as the session pools see it: it can be stopped and waited for.
class CDlgPrepareServerCopy::CSessionHolder : public IVExecuteSessionThread
{
public:
    explicit CSessionHolder(CDlgPrepareServerCopy& dialog) : m_dialog(dialog) {}

    bool CanStopThread() override { return true; }
    // Only asks the analysis to stop and returns at once; WaitForThreadEnd does the waiting. The
    // dialog learns of such a stop too, because IsStopRequested also asks the analysis.
    void DoStopThread() override
    {
        if (kez::preparation::CServerCopyAnalysis* analysis = m_dialog.GetAnalysis())
            analysis->RequestStop();
    }
    // Returns at once when the thread was never started, as m_bRunning begins as false. The
    // predicate is checked again after each wake-up, so a spurious one does not end the wait.
    void WaitForThreadEnd() override
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_ended.wait(lock, [this] { return !m_bRunning; });
    }
    // Notifies under the lock: a waiter may delete the holder as soon as it returns.
    void SetRunning(bool running)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_bRunning = running;
        m_ended.notify_all();
    }

private:
    CDlgPrepareServerCopy& m_dialog;
    std::mutex m_mutex;
    std::condition_variable m_ended;
    bool m_bRunning = false;
};

// Button, check box and menu commands are not listed here, they go through OnCommand. The type
// list's check notification is picked out in OnWndMsg.
BEGIN_MESSAGE_MAP(CDlgPrepareServerCopy, CResizableDialog)
ON_WM_CLOSE()
ON_WM_DESTROY()
ON_WM_TIMER()
ON_REGISTERED_MESSAGE(s_uiMessageServerCopyAnalyzeFinished, &CDlgPrepareServerCopy::OnAnalyzeFinished)
ON_REGISTERED_MESSAGE(s_uiMessageDisplayUpdate, &CDlgPrepareServerCopy::OnDisplayUpdate)
ON_NOTIFY(NM_DBLCLK, CDlgPrepareServerCopy::IDC_LC_WARNINGS, &CDlgPrepareServerCopy::OnDblclkWarnings)
ON_NOTIFY(NM_DBLCLK, CDlgPrepareServerCopy::IDC_TC_ANALYSIS, &CDlgPrepareServerCopy::OnDblclkTree)
ON_NOTIFY(NM_RCLICK, CDlgPrepareServerCopy::IDC_TC_ANALYSIS, &CDlgPrepareServerCopy::OnRclickTree)
END_MESSAGE_MAP()

UINT CDlgPrepareServerCopy::GetMessageIdAnalyzeFinished()
{
    return s_uiMessageServerCopyAnalyzeFinished;
}

// Stores the pointers without copying what they point to, so rows, options, server id and target
// folder must outlive the dialog. Create runs OnInitDialog, which already starts the analysis; for
// that reason the members are set and the pointers tested before it.
CDlgPrepareServerCopy::CDlgPrepareServerCopy(CWnd* parent, const UINT* finishedMessage,
                                             std::vector<CRowFiles*>* prepared, const std::uint16_t* sourceServerId,
                                             SServerCopyOptions* options, const CUUID* targetFolder)
    : CResizableDialog(IDD, parent), m_pParent(parent), m_uiFinishedMessage(finishedMessage ? *finishedMessage : 0),
      m_pPrepared(prepared), m_pSourceServerId(sourceServerId), m_pOptions(options), m_pTargetFolder(targetFolder)
{
    m_strCaption = kCaptionCopy;
    // Made hidden; OnInitDialog shows it once the analysis thread runs.
    m_dwStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MAXIMIZEBOX;
    const RECT size = ::DialogUnitsToPixels(0, 0, kServerCopyWidth, kServerCopyHeight);
    m_rcInitial = RECT{0, 0, size.right - size.left, size.bottom - size.top};
    // These four are read without further tests by the analysis setup and the option handlers. If
    // one is missing, no window is made and no analysis starts.
    if (!m_pPrepared || !m_pSourceServerId || !m_pOptions || !m_pTargetFolder) {
        KEZ_REPORT_ERROR(KezDebug::eFailedPrecondition, L"Missing worker data!", true);
        return;
    }
    m_bCreated = Create(IDD, parent) != FALSE;
}

// Defined here and not in the class, because the unique_ptr members can only delete CDisplay and
// CSessionHolder where these types are complete.
CDlgPrepareServerCopy::~CDlgPrepareServerCopy() = default;

// The mode comes from the parent window: only an action log with the duplicate bit set counts. A
// null parent or another kind of window gives false, which means a plain copy.
bool CDlgPrepareServerCopy::IsDuplicateWithReferences() const
{
    const auto* log = dynamic_cast<const CDlgActionLog*>(m_pParent);
    return log && (log->GetActionMode() & CDlgActionLog::eModeDuplicateWithReferences) != 0;
}

// ---- Controls ----

void CDlgPrepareServerCopy::CreateControls()
{
    auto place = [this](CWnd& control, LPCWSTR className, const wchar_t* text, DWORD style, int id, int x, int y,
                        int cx, int cy) {
        control.Create(className, text, WS_CHILD | style, ::DialogUnitsToPixels(x, y, cx, cy), this,
                       static_cast<UINT>(id));
    };
    const DWORD visible = WS_VISIBLE;
    place(m_grpSummary, L"Button", L"Summary", visible, IDC_GB_SUMMARY, 7, 4, 446, 94);
    place(m_stPicture, L"Static", L"", visible | SS_BITMAP, IDC_ST_PICTURE, 14, 16, 24, 24);
    const SServerCopyLabel labels[] = {
        {&CDlgPrepareServerCopy::m_stDestinationLabel, IDC_ST_DESTINATION_LABEL, L"Destination path:", SS_LEFT, 44, 16,
         80, 8},
        {&CDlgPrepareServerCopy::m_stDestination, IDC_ST_DESTINATION, L"", SS_LEFT | SS_ENDELLIPSIS, 126, 16, 320, 8},
        {&CDlgPrepareServerCopy::m_stDiskSpaceLabel, IDC_ST_DISK_SPACE_LABEL, L"Available disk space on server:",
         SS_LEFT | SS_ENDELLIPSIS, 44, 28, 300, 8},
        {&CDlgPrepareServerCopy::m_stDiskSpace, IDC_ST_DISK_SPACE, L"N/A KB", SS_RIGHT, 346, 28, 100, 8},
        {&CDlgPrepareServerCopy::m_stSelectedLabel, IDC_ST_SELECTED_LABEL, L"Selected objects:", SS_LEFT, 44, 48, 90,
         8},
        {&CDlgPrepareServerCopy::m_stReferencedLabel, IDC_ST_REFERENCED_LABEL, L"Referenced objects:", SS_LEFT, 44, 62,
         90, 8},
        {&CDlgPrepareServerCopy::m_stAllLabel, IDC_ST_ALL_LABEL, L"All objects:", SS_LEFT, 44, 76, 90, 8},
        {&CDlgPrepareServerCopy::m_stSelectedCount, IDC_ST_SELECTED_COUNT, L"N/A", SS_RIGHT, 150, 48, 80, 8},
        {&CDlgPrepareServerCopy::m_stReferencedCount, IDC_ST_REFERENCED_COUNT, L"N/A", SS_RIGHT, 150, 62, 80, 8},
        {&CDlgPrepareServerCopy::m_stAllCount, IDC_ST_ALL_COUNT, L"N/A", SS_RIGHT, 150, 76, 80, 8},
        {&CDlgPrepareServerCopy::m_stSelectedSize, IDC_ST_SELECTED_SIZE, L"N/A KB", SS_RIGHT, 240, 48, 100, 8},
        {&CDlgPrepareServerCopy::m_stReferencedSize, IDC_ST_REFERENCED_SIZE, L"N/A KB", SS_RIGHT, 240, 62, 100, 8},
        {&CDlgPrepareServerCopy::m_stAllSize, IDC_ST_ALL_SIZE, L"N/A KB", SS_RIGHT, 240, 76, 100, 8},
        {&CDlgPrepareServerCopy::m_stSelectedTransfer, IDC_ST_SELECTED_TRANSFER, L"N/A KB", SS_RIGHT, 346, 48, 100, 8},
        {&CDlgPrepareServerCopy::m_stReferencedTransfer, IDC_ST_REFERENCED_TRANSFER, L"N/A KB", SS_RIGHT, 346, 62, 100,
         8},
        {&CDlgPrepareServerCopy::m_stAllTransfer, IDC_ST_ALL_TRANSFER, L"N/A KB", SS_RIGHT, 346, 76, 100, 8},
        {&CDlgPrepareServerCopy::m_stStep, IDC_ST_STEP, L"Main objects processed:", SS_LEFT | SS_ENDELLIPSIS, 14, 222,
         300, 8},
        {&CDlgPrepareServerCopy::m_stStepCount, IDC_ST_STEP_COUNT, L"0", SS_RIGHT, 316, 222, 130, 8},
        {&CDlgPrepareServerCopy::m_stReferences, IDC_ST_REFERENCES, L"Referenced objects:", SS_LEFT | SS_ENDELLIPSIS,
         14, 242, 300, 8},
        {&CDlgPrepareServerCopy::m_stReferenceCount, IDC_ST_REFERENCE_COUNT, L"0", SS_RIGHT, 316, 242, 130, 8},
    };
    for (const SServerCopyLabel& label : labels)
        place(this->*label.member, L"Static", label.text, visible | label.style, label.id, label.x, label.y, label.cx,
              label.cy);
    // Made without WS_VISIBLE. GetStatic also returns this one when it finds no match.
    place(m_stLayout, L"Static", L"", 0, IDC_ST_LAYOUT, 7, 98, 446, 2);

    place(m_grpAnalysis, L"Button", L"Analysis", visible, IDC_GB_ANALYSIS, 7, 102, 446, 162);
    place(m_tcAnalysis, L"SysTreeView32", L"",
          visible | WS_TABSTOP | WS_BORDER | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_SHOWSELALWAYS,
          IDC_TC_ANALYSIS, 14, 114, 432, 62);
    // LVS_OWNERDATA means the control stores no rows of its own; it has to be told the row count
    // after rows are added, which OnDisplayUpdate does with SetItemCount.
    place(m_lcWarnings, L"ListView", L"",
          visible | WS_TABSTOP | WS_BORDER | LVS_REPORT | LVS_OWNERDATA | LVS_SHOWSELALWAYS, IDC_LC_WARNINGS, 14, 180,
          432, 38);
    place(m_pcStep, L"msctls_progress32", L"", visible | WS_BORDER, IDC_PC_STEP, 14, 232, 432, 8);
    place(m_pcReferences, L"msctls_progress32", L"", WS_BORDER, IDC_PC_REFERENCES, 14, 252, 432, 8);

    place(m_grpOptions, L"Button", L"Behavior options", visible, IDC_GB_OPTIONS, 7, 268, 446, 64);
    place(m_cbStructureMode, L"ComboBox", L"", visible | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST,
          IDC_CB_STRUCTURE_MODE, 14, 280, 150, 60);
    const DWORD check = visible | WS_TABSTOP;
    place(m_chkOverwriteObjects, L"Button", L"Overwrite existing objects (Does not apply to referenced objects)", check,
          IDC_CB_OVERWRITE_OBJECTS, 14, 296, 280, 10);
    place(m_chkOverwriteReferences, L"Button", L"Overwrite existing references", check, IDC_CB_OVERWRITE_REFERENCES, 14,
          307, 280, 10);
    place(m_chkOverwriteOwner, L"Button", L"Overwrite owner", check, IDC_CB_OVERWRITE_OWNER, 14, 318, 280, 10);
    place(m_chkOverwriteCreationDate, L"Button", L"Overwrite creation date", check, IDC_CB_OVERWRITE_CREATION_DATE, 300,
          280, 146, 10);
    place(m_chkOverwriteModificationDate, L"Button", L"Overwrite modification date", check,
          IDC_CB_OVERWRITE_MODIFICATION_DATE, 300, 292, 146, 10);
    // Lies over the structure combo box and the three overwrite checks on the left, so only one of
    // the two sets may be shown. It spans x 14 to 294 and so leaves the date checks at 300
    // uncovered, which stay visible in both modes. It starts hidden.
    place(m_lcTypes, L"ListView", L"", WS_TABSTOP | WS_BORDER | LVS_REPORT | LVS_OWNERDATA | LVS_SHOWSELALWAYS,
          IDC_LC_TYPES, 14, 280, 280, 48);

    place(m_pbOk, L"Button", L"Skip analysis", visible | WS_TABSTOP, IDOK, 333, 338, 60, 14);
    place(m_pbCancel, L"Button", L"Cancel", visible | WS_TABSTOP, IDCANCEL, 397, 338, 56, 14);
    SetDefID(IDOK);
    if (QPushButton* button = m_pbOk.Button())
        button->setDefault(true);
}

// Searches the created statics by control id. For an unknown id it reports an error and returns
// m_stLayout, so the caller still gets a usable reference.
CStatic& CDlgPrepareServerCopy::GetStatic(int id)
{
    CStatic* statics[] = {&m_stPicture,          &m_stDestinationLabel,
                          &m_stDestination,      &m_stDiskSpaceLabel,
                          &m_stDiskSpace,        &m_stSelectedLabel,
                          &m_stReferencedLabel,  &m_stAllLabel,
                          &m_stSelectedCount,    &m_stReferencedCount,
                          &m_stAllCount,         &m_stSelectedSize,
                          &m_stReferencedSize,   &m_stAllSize,
                          &m_stSelectedTransfer, &m_stReferencedTransfer,
                          &m_stAllTransfer,      &m_stStep,
                          &m_stStepCount,        &m_stReferences,
                          &m_stReferenceCount,   &m_stLayout};
    for (CStatic* label : statics)
        if (label->GetSafeHwnd() && label->GetDlgCtrlID() == id)
            return *label;
    KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"No such static!", true);
    return m_stLayout;
}

CCheckButton& CDlgPrepareServerCopy::GetCheck(int id)
{
    switch (id) {
    case IDC_CB_OVERWRITE_OBJECTS:
        return m_chkOverwriteObjects;
    case IDC_CB_OVERWRITE_REFERENCES:
        return m_chkOverwriteReferences;
    case IDC_CB_OVERWRITE_OWNER:
        return m_chkOverwriteOwner;
    case IDC_CB_OVERWRITE_CREATION_DATE:
        return m_chkOverwriteCreationDate;
    // Takes in the modification date and also every id not named above, so an unknown id yields
    // this check box without a report.
    default:
        return m_chkOverwriteModificationDate;
    }
}

// Puts control at the position and size of place without repainting. The window rectangle comes in
// screen coordinates and has to be converted, as MoveWindow expects those of the parent. An
// anchored control needs UpdateAnchor afterwards, or the next resize works from its old place.
void CDlgPrepareServerCopy::MoveToPlaceOf(CWnd& control, CWnd& place)
{
    RECT rect{};
    place.GetWindowRect(&rect);
    ScreenToClient(&rect);
    control.MoveWindow(&rect, FALSE);
}

// Fixes how the controls follow a resize; the controls must exist and stand at their starting
// positions. The summary is the same in both modes and keeps its height at the top. The rest
// depends on which part should grow.
void CDlgPrepareServerCopy::SetAnchors(bool duplicate)
{
    for (int id : {IDC_GB_SUMMARY, IDC_ST_LAYOUT, IDC_ST_DESTINATION})
        AddAnchor(static_cast<UINT>(id), TOP_LEFT, TOP_RIGHT);
    for (int id : {IDC_ST_PICTURE, IDC_ST_DISK_SPACE_LABEL, IDC_ST_DESTINATION_LABEL, IDC_ST_SELECTED_LABEL,
                   IDC_ST_REFERENCED_LABEL, IDC_ST_ALL_LABEL})
        AddAnchor(static_cast<UINT>(id), TOP_LEFT);
    for (int id : {IDC_ST_DISK_SPACE, IDC_ST_SELECTED_COUNT, IDC_ST_REFERENCED_COUNT, IDC_ST_ALL_COUNT,
                   IDC_ST_SELECTED_SIZE, IDC_ST_REFERENCED_SIZE, IDC_ST_ALL_SIZE, IDC_ST_SELECTED_TRANSFER,
                   IDC_ST_REFERENCED_TRANSFER, IDC_ST_ALL_TRANSFER})
        AddAnchor(static_cast<UINT>(id), TOP_RIGHT);
    AddAnchor(IDOK, BOTTOM_RIGHT);
    AddAnchor(IDCANCEL, BOTTOM_RIGHT);
    AddAnchor(IDC_TC_ANALYSIS, TOP_LEFT, MIDDLE_RIGHT);
    // Plain copy: the options keep their height at the bottom edge, and the height gained goes to
    // the analysis group, shared by the tree above the middle line and the warnings below it.
    if (!duplicate) {
        AddAnchor(IDC_GB_ANALYSIS, TOP_LEFT, BOTTOM_RIGHT);
        AddAnchor(IDC_LC_WARNINGS, MIDDLE_LEFT, BOTTOM_RIGHT);
        AddAnchor(IDC_ST_STEP, BOTTOM_LEFT);
        AddAnchor(IDC_ST_REFERENCES, BOTTOM_LEFT);
        AddAnchor(IDC_ST_STEP_COUNT, BOTTOM_RIGHT);
        AddAnchor(IDC_ST_REFERENCE_COUNT, BOTTOM_RIGHT);
        AddAnchor(IDC_PC_STEP, BOTTOM_LEFT, BOTTOM_RIGHT);
        AddAnchor(IDC_PC_REFERENCES, BOTTOM_LEFT, BOTTOM_RIGHT);
        AddAnchor(IDC_GB_OPTIONS, BOTTOM_LEFT, BOTTOM_RIGHT);
        AddAnchor(IDC_CB_STRUCTURE_MODE, BOTTOM_LEFT);
        for (int id : {IDC_CB_OVERWRITE_OBJECTS, IDC_CB_OVERWRITE_REFERENCES, IDC_CB_OVERWRITE_OWNER})
            AddAnchor(static_cast<UINT>(id), BOTTOM_LEFT, BOTTOM_CENTER);
        AddAnchor(IDC_CB_OVERWRITE_CREATION_DATE, BOTTOM_CENTER, BOTTOM_RIGHT);
        AddAnchor(IDC_CB_OVERWRITE_MODIFICATION_DATE, BOTTOM_CENTER, BOTTOM_RIGHT);
        return;
    }
    // Duplicate: the analysis group ends at the middle line and the options group takes the lower
    // half, so that the type list in it grows with the window.
    AddAnchor(IDC_GB_ANALYSIS, TOP_LEFT, MIDDLE_RIGHT);
    AddAnchor(IDC_LC_WARNINGS, MIDDLE_LEFT, MIDDLE_RIGHT);
    AddAnchor(IDC_ST_STEP, MIDDLE_LEFT);
    AddAnchor(IDC_ST_REFERENCES, MIDDLE_LEFT);
    AddAnchor(IDC_ST_STEP_COUNT, MIDDLE_RIGHT);
    AddAnchor(IDC_ST_REFERENCE_COUNT, MIDDLE_RIGHT);
    AddAnchor(IDC_PC_STEP, MIDDLE_LEFT, MIDDLE_RIGHT);
    AddAnchor(IDC_PC_REFERENCES, MIDDLE_LEFT, MIDDLE_RIGHT);
    AddAnchor(IDC_GB_OPTIONS, MIDDLE_LEFT, BOTTOM_RIGHT);
    AddAnchor(IDC_LC_TYPES, MIDDLE_LEFT, BOTTOM_RIGHT);
}

// Fills in destination and free disk space. If the server list or the target server is not there,
// it leaves the texts from CreateControls, an empty destination and N/A KB.
void CDlgPrepareServerCopy::FillSummaryOfTarget(bool duplicate)
{
    CKezDbServers* servers = CKezDbServers::PeekInstance();
    CKezDbServer* target = servers ? servers->GetServer(m_pOptions->targetServerId) : nullptr;
    if (!target)
        return;
    const std::wstring name = CKezDbServerBase::GetDisplayName(target);
    m_stDiskSpaceLabel.SetWindowTextW((L"Available disk space on server '" + name + L"':").c_str());
    const std::wstring path = target->GetPathName(*m_pTargetFolder, false);
    std::wstring destination = path;
    // A copy names the server as well, so server S1 and path \A give S1:\A, or just S1 if the path
    // is empty. A duplicate shows the path alone.
    if (!duplicate) {
        destination = name;
        if (!path.empty())
            destination += L":" + path;
    }
    m_stDestination.SetWindowTextW(destination.c_str());
    CVDBAdmin::MONITORING_DATA_EX data{};
    CVDBAdmin admin(target);
    std::wstring space = L"N/A";
    // Shifting by 20 turns megabytes into bytes. The cast to 64 bits must come first: 4096 MB are
    // 4294967296 bytes, which no longer fits into 32 bits. If the query fails, N/A stays.
    if (admin.GetMonitoringDataEx(&data))
        space = KezUtilities::FormatByteSize(static_cast<std::int64_t>(data.DiskFreeMB) << 20);
    m_stDiskSpace.SetWindowTextW(space.c_str());
}

// Sets up columns and check notifications of the type list; used only for a duplicate. It must run
// before the analysis starts, because AddToTypeFilter adds rows made of these three columns.
void CDlgPrepareServerCopy::PrepareTypeList()
{
    m_lcTypes.SetExtendedStyle(m_lcTypes.GetExtendedStyle() | kTypeListExtendedStyles);
    m_lcTypes.SetUniqueKeyMode(CVListCtrl::eKeyModePlain);
    // Type names and their sort order are looked up through this server id, so both use the same
    // one.
    const std::uint16_t typeServer = TypeServerId(*m_pSourceServerId);
    const ADTexter<unsigned short, ADTexterDataTypeNameFromId> typeName{ADTexterDataTypeNameFromId(typeServer)};
    const ADLesser<unsigned short, ADLesserDataTypeNameFromId> typeOrder{ADLesserDataTypeNameFromId(typeServer)};
    const ADTexter<std::uint64_t, ADTexterDataDiskSpaceInMBOrGBFromSizeInBytes> sizeText;
    const KezAD::ADTexterNullGlobalDefault nullTexter;
    const KezAD::ADLesserNullGlobalDefault nullLesser;
    // A default column that supplies the colour, shading and sorting settings, so the table below
    // holds only what differs between the columns.
    const SVListCtrlColumn common;
    struct
    {
        std::int32_t id;
        const wchar_t* title;
        std::uint32_t width;
        std::uint32_t alignment;
        // The table holds references, which is why the texters and lessers above are named locals
        // that last until the loop is done.
        const KezAD::ADTexterBase& texter;
        const KezAD::ADLesserBase& lesser;
    } const columns[] = {
        {CRowChkType::kColType, L"Name", 200, SVListCtrlColumn::kAlignLeft, typeName, typeOrder},
        {CRowChkType::kColSize, L"Size", 100, SVListCtrlColumn::kAlignRight, sizeText, KezAD::GetPlainLesser()},
        {CRowChkType::kColCount, L"Count", 50, SVListCtrlColumn::kAlignRight, KezAD::GetPlainTexter(),
         KezAD::GetPlainLesser()},
    };
    CVListCtrl::ColumnDefinitions definitions;
    for (const auto& column : columns)
        definitions.emplace_back(
            column.id, SVListCtrlColumn(column.id, column.title, column.width, column.alignment, false,
                                        SVListCtrlColumnADInfo(column.texter, nullTexter, L"N/A"),
                                        SVListCtrlColumnNullInfo(column.lesser, nullLesser), common.m_bOwnTextColor,
                                        common.m_uiTextColor, common.m_bOwnBackgroundColor, common.m_uiBackgroundColor,
                                        common.m_bShadeAsSortColumn, common.m_bShadeAlternateRows, common.m_bSortable));
    m_lcTypes.SetColumns(definitions);
    m_lcTypes.DisplayAllColumns();
    // The list sends this code whenever a check changes, and OnWndMsg passes it to
    // OnTypeCheckChanged. AddToTypeFilter switches it off for a moment while it replaces a row.
    m_lcTypes.SetNotifyCheckCountChanged(kNotifyTypeCheckChanged);
    m_lcTypes.SetCheckNotificationPerRow(true);
    if (auto* app = dynamic_cast<CKezDbManagerApp*>(AfxGetApp()))
        m_lcTypes.SetImageList(app->GetCImageListOfTreeIcons(), LVSIL_SMALL);
}

void CDlgPrepareServerCopy::FillStructureModes()
{
    // The mode returned by the helper is written back to the options, so they are set even if the
    // user never touches the combo box.
    m_pOptions->structureMode = static_cast<std::uint32_t>(kez::preparation::FillStructureModes(
        m_cbStructureMode, static_cast<int>(m_pOptions->structureMode), !m_pTargetFolder->IsNull()));
}

// Runs inside Create, so still within the constructor. The order matters: controls first, then
// anchors, then the changes for the mode, and last the thread, which may write to the display as
// soon as it is resumed.
BOOL CDlgPrepareServerCopy::OnInitDialog()
{
    CPersistentWaitCursor wait;
    CResizableDialog::OnInitDialog();
    auto* app = dynamic_cast<CKezDbManagerApp*>(AfxGetApp());
    if (app)
        app->ApplyMainFrameIcons(this);
    CreateControls();
    if (app)
        m_tcAnalysis.SetImageList(app->GetCImageListOfTreeIcons(), TVSIL_NORMAL);
    const bool duplicate = IsDuplicateWithReferences();
    FillSummaryOfTarget(duplicate);
    SetAnchors(duplicate);
    m_stReferences.ShowWindow(SW_HIDE);
    m_stReferenceCount.ShowWindow(SW_HIDE);
    m_pcReferences.ShowWindow(SW_HIDE);
    if (duplicate) {
        const std::pair<CStatic*, CStatic*> moves[] = {{&m_stSelectedSize, &m_stSelectedTransfer},
                                                       {&m_stReferencedSize, &m_stReferencedTransfer},
                                                       {&m_stAllSize, &m_stAllTransfer}};
        // A duplicate has no transfer column, so the sizes move into its place. SetAnchors has
        // already run with the old positions, so each moved control has its anchor renewed.
        for (const auto& [size, transfer] : moves) {
            MoveToPlaceOf(*size, *transfer);
            transfer->ShowWindow(SW_HIDE);
            UpdateAnchor(size->GetSafeHwnd());
        }
        m_grpOptions.SetWindowTextW(L"Duplicate references of the types selected:");
        for (const CRowFiles* row : *m_pPrepared)
            if (row)
                m_setSelectedUUIDs.insert(row->GetUUID());
        m_lcTypes.ShowWindow(SW_SHOW);
        for (CWnd* control : std::initializer_list<CWnd*>{&m_cbStructureMode, &m_chkOverwriteObjects,
                                                          &m_chkOverwriteReferences, &m_chkOverwriteOwner})
            control->ShowWindow(SW_HIDE);
        PrepareTypeList();
        SetWindowTextW(kCaptionDuplicate);
    } else {
        m_lcTypes.ShowWindow(SW_HIDE);
        SetWindowTextW(kCaptionCopy);
    }
    FillStructureModes();
    const std::pair<CCheckButton*, bool> checks[] = {
        {&m_chkOverwriteObjects, m_pOptions->overwrite},
        {&m_chkOverwriteReferences, m_pOptions->overwriteReferences},
        {&m_chkOverwriteOwner, m_pOptions->useSourceOwner},
        {&m_chkOverwriteCreationDate, m_pOptions->overwriteCreationDate},
        {&m_chkOverwriteModificationDate, m_pOptions->overwriteModificationDate}};
    for (const auto& [check, on] : checks)
        check->SetCheck(on ? BST_CHECKED : BST_UNCHECKED);
    m_pbOk.SetWindowTextW(L"Skip analysis");
    m_pcStep.SetStep(1);
    m_pcReferences.SetStep(1);
    NVServerCopyEtcAnalysis::PrepareWarningList(m_lcWarnings);

    // The display needs the window handle, so it cannot be made before this point. The analysis is
    // given both the display and the holder, so these two come first.
    m_pDisplay = std::make_unique<CDisplay>(GetSafeHwnd(), s_uiMessageDisplayUpdate);
    m_pHolder = std::make_unique<CSessionHolder>(*this);
    m_pAnalysis = std::make_unique<kez::preparation::CServerCopyAnalysis>(
        *m_pDisplay, m_pPrepared, m_pSourceServerId, m_pOptions, m_pTargetFolder, duplicate, m_pHolder.get());
    // Set before the thread exists. Otherwise a wait could return too early, or a quick analysis
    // could report its end first and then be marked as running for good, which would block
    // OnDestroy.
    m_pHolder->SetRunning(true);
    m_pThread = AfxBeginThread(&CDlgPrepareServerCopy::AnalyzeThreadProc, this, 0, 0, CREATE_SUSPENDED);
    // ResumeThread returns the previous suspend count: 1 means that the thread, created suspended,
    // runs now. Any other value counts as a failure, and the dialog is closed without being shown.
    if (m_pThread && m_pThread->ResumeThread() == 1) {
        ShowWindow(SW_SHOW);
        return TRUE;
    }
    if (!m_pThread) {
        m_pHolder->SetRunning(false);
        ::AfxMessageBox(L"Sorry,\na problem occured while trying to do the preperation and analysis.", MB_OK);
    }
    // A thread that did not resume never runs the analysis; the window goes once the
    // constructor has returned, handing back a cancel.
    m_pThread = nullptr;
    // With m_pThread cleared and the holder not running, the posted WM_CLOSE finds nothing to stop
    // and OnCancel destroys the window directly.
    m_pHolder->SetRunning(false);
    PostMessage(WM_CLOSE, 0, 0);
    return TRUE;
}

// Body of the analysis thread. The finished message is posted after every run, whether it was
// completed or stopped, since OnAnalyzeFinished is what closes a dialog waiting for the stop.
UINT CDlgPrepareServerCopy::AnalyzeThreadProc(LPVOID parameter)
{
    kez::utils::SetThreadName(::GetCurrentThreadId(), "CDlgPrepareServerCopy::DoAnalyze");
    auto* dialog = static_cast<CDlgPrepareServerCopy*>(parameter);
    if (!dialog)
        return 0;
    // Read before the analysis because the dialog may be gone at the end: once SetRunning(false)
    // has been called, OnDestroy can go on and the object may be deleted. Posting the message
    // therefore uses this copy, and nothing after that call may touch the dialog.
    const HWND window = dialog->GetSafeHwnd();
    dialog->DoAnalyze();
    if (dialog->m_pHolder)
        dialog->m_pHolder->SetRunning(false);
    ::PostMessageW(window, s_uiMessageServerCopyAnalyzeFinished, 0, 0);
    return 0;
}

// For the UI thread. True means a thread is still there and the caller must not destroy the
// window, as OnAnalyzeFinished will do it. m_pThread is cleared only when that message is handled,
// so a click between the end of the thread and the message takes the same path.
bool CDlgPrepareServerCopy::RequestStop()
{
    if (!m_pThread)
        return false;
    m_bStopRequested.store(true);
    if (m_pAnalysis)
        m_pAnalysis->RequestStop();
    return true;
}

// Covers both ways to stop: the dialog's own flag, set by OK, Cancel or OnDestroy, and a stop that
// reached the analysis directly through the session holder. In the second case the dialog closes
// as well, once the thread has ended.
bool CDlgPrepareServerCopy::IsStopRequested() const
{
    return m_bStopRequested.load() || (m_pAnalysis && m_pAnalysis->IsStopRequested());
}

void CDlgPrepareServerCopy::DoAnalyze()
{
    if (m_pAnalysis)
        m_pAnalysis->DoAnalyze();
}

// ---- Buttons and closing ----

void CDlgPrepareServerCopy::OnOK()
{
    m_bOkPressed = true;
    if (RequestStop())
        return;
    if (IsDuplicateWithReferences()) {
        // The rebuild reads the tree: all the analysis showed goes in first.
        FlushDisplay();
        RebuildItemsFromTree();
    }
    DestroyWindow();
}

// Applies everything still queued in one go, without the time limit of a normal turn. It does
// nothing while the thread runs, because the queue could be refilled as fast as it empties.
void CDlgPrepareServerCopy::FlushDisplay()
{
    if (m_pThread || !m_pDisplay)
        return;
    // Makes OnDisplayUpdate ignore its deadline, so one call goes on until the queue is empty.
    m_bUnsliced = true;
    while (!m_pDisplay->IsIdle())
        OnDisplayUpdate(0, 0);
    m_bUnsliced = false;
}

// Unlike OnOK it leaves m_bOkPressed alone, so without an earlier OK the parent receives 0.
// WM_CLOSE takes this path too, through OnClose.
void CDlgPrepareServerCopy::OnCancel()
{
    if (RequestStop())
        return;
    DestroyWindow();
}

void CDlgPrepareServerCopy::OnClose()
{
    OnCancel();
}

LRESULT CDlgPrepareServerCopy::OnAnalyzeFinished(WPARAM, LPARAM)
{
    // The thread object deletes itself.
    m_pThread = nullptr;
    // Someone asked for the stop, so whatever is still queued no longer matters and the window
    // goes at once.
    if (IsStopRequested()) {
        DestroyWindow();
        return 0;
    }
    // What the analysis showed last is still queued: the result stands once it is applied.
    if (m_pDisplay && !m_pDisplay->IsIdle()) {
        m_bFinishPending = true;
        // The rest comes at the short interval from now on.
        SetTimer(kTimerDisplay, kDisplayIntervalMs, nullptr);
        return 0;
    }
    FinishAnalysis();
    return 0;
}

// Called once the thread has ended and its last output is on screen, either directly from
// OnAnalyzeFinished or from the display turn that empties the queue.
void CDlgPrepareServerCopy::FinishAnalysis()
{
    m_bFinishPending = false;
}

kez::preparation::IServerCopyAnalysisDisplay* CDlgPrepareServerCopy::GetDisplay() const
{
    return m_pDisplay.get();
}

// Turns a handle from InsertTreeItem into the one of the tree control by reading the slot it
// points to. Null and TVI_ROOT are not slot addresses and pass unchanged. The result is null if
// the item has not been inserted yet or its insertion failed. Never pass it a handle that came
// from the tree control itself.
HTREEITEM CDlgPrepareServerCopy::ResolveTreeItem(HTREEITEM handle) const
{
    if (!handle || handle == TVI_ROOT)
        return handle;
    return *reinterpret_cast<const HTREEITEM*>(handle);
}

// One display turn on the UI thread, reached by the posted message, the timer or FlushDisplay. It
// applies queued operations batch by batch until the queue is empty or the time is used up, then
// writes the collected control values once, and finally arranges the next turn.
LRESULT CDlgPrepareServerCopy::OnDisplayUpdate(WPARAM, LPARAM)
{
    if (!m_pDisplay)
        return 0;
    using Clock = std::chrono::steady_clock;
    // A steady clock is not affected by changes of the system time. The deadline is looked at only
    // between batches, so a turn can run over by the length of one batch.
    const Clock::time_point end = Clock::now() + std::chrono::milliseconds(kDisplaySliceMs);
    CDisplay::SScalars scalars;
    std::deque<CDisplay::SOperation> operations;
    bool drained = m_pDisplay->Take(scalars, operations, kDisplayBatch);
    bool warningsAdded = false;
    bool redraw = false;
    for (;;) {
        for (CDisplay::SOperation& operation : operations) {
            switch (operation.kind) {
            case CDisplay::SOperation::EKind::eInsert: {
                const CDisplay::STreeInsert& insert = operation.insert;
                TVINSERTSTRUCTW item{};
                // The parent's insert was queued earlier, so its slot is already filled. If that
                // insert failed, the parent resolves to null and this item is left out with a null
                // slot; the same then happens to everything below it, instead of the items landing
                // at the top level.
                item.hParent = ResolveTreeItem(insert.parent);
                item.hInsertAfter = TVI_LAST;
                item.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_PARAM;
                item.item.pszText = const_cast<LPWSTR>(insert.text.c_str());
                item.item.iImage = insert.image;
                item.item.iSelectedImage = insert.image;
                item.item.lParam = reinterpret_cast<LPARAM>(insert.entry);
                *insert.slot = item.hParent || insert.parent == TVI_ROOT ? m_tcAnalysis.InsertItem(&item) : nullptr;
                break;
            }
            case CDisplay::SOperation::EKind::eColor:
                if (HTREEITEM item = ResolveTreeItem(operation.item))
                    m_tcAnalysis.SetItemColor(item, operation.color);
                break;
            case CDisplay::SOperation::EKind::eRedraw:
                redraw = true;
                break;
            case CDisplay::SOperation::EKind::eWarning:
                // The row belongs to the list once AddRow accepts it, so the unique_ptr lets go. A
                // refused row stays with the operation and is deleted when the batch is cleared.
                if (m_lcWarnings.AddRow(operation.row.get(), false))
                    operation.row.release();
                warningsAdded = true;
                break;
            case CDisplay::SOperation::EKind::eEnsureVisible:
                // The list control must know the new row count before it can scroll to the last
                // row. Otherwise the count is set once at the end of the turn, which saves an
                // update for each row.
                if (warningsAdded) {
                    m_lcWarnings.SetItemCount(static_cast<int>(m_lcWarnings.GetRowCount()));
                    warningsAdded = false;
                }
                if (m_lcWarnings.GetRowCount() > 0)
                    m_lcWarnings.EnsureVisible(static_cast<int>(m_lcWarnings.GetRowCount() - 1), FALSE);
                break;
            case CDisplay::SOperation::EKind::eTypeFilter:
                AddToTypeFilter(operation.type);
                break;
            }
        }
        operations.clear();
        if (drained || (!m_bUnsliced && Clock::now() >= end))
            break;
        // Take replaces its scalars, so later ones go into a second object and are merged with the
        // newer value winning. Only the change flags and the beeps add up.
        CDisplay::SScalars more;
        drained = m_pDisplay->Take(more, operations, kDisplayBatch);
        for (auto& [id, text] : more.texts)
            scalars.texts[id] = std::move(text);
        for (const auto& [id, shown] : more.shown)
            scalars.shown[id] = shown;
        for (const auto& [id, bar] : more.progress) {
            CDisplay::SProgress& merged = scalars.progress[id];
            merged.rangeChanged = merged.rangeChanged || bar.rangeChanged;
            merged.positionChanged = merged.positionChanged || bar.positionChanged;
            merged.upper = bar.upper;
            merged.position = bar.position;
        }
        if (more.okEnabled)
            scalars.okEnabled = more.okEnabled;
        if (more.okText)
            scalars.okText = std::move(more.okText);
        scalars.beeps += more.beeps;
    }
    if (warningsAdded)
        m_lcWarnings.SetItemCount(static_cast<int>(m_lcWarnings.GetRowCount()));
    // However many redraws were requested, the tree is invalidated once per turn.
    if (redraw)
        m_tcAnalysis.Invalidate();
    for (const auto& [id, text] : scalars.texts)
        if (CWnd* control = GetDlgItem(id))
            control->SetWindowTextW(text.c_str());
    for (const auto& [id, bar] : scalars.progress) {
        CProgressCtrl& control = id == IDC_PC_STEP ? static_cast<CProgressCtrl&>(m_pcStep) : m_pcReferences;
        // Ids other than the two bars are skipped; without this they would move the references
        // bar, which the line above picks for every id but IDC_PC_STEP.
        if (id != IDC_PC_STEP && id != IDC_PC_REFERENCES)
            continue;
        // The control takes int values, so 64-bit counts are cut to INT_MAX. The range is set
        // before the position, because the control limits a position to its current range.
        if (bar.rangeChanged)
            control.SetRange32(0, static_cast<int>(std::min<std::uint64_t>(bar.upper, INT_MAX)));
        control.SetPos(static_cast<int>(std::min<std::uint64_t>(bar.position, INT_MAX)));
    }
    for (const auto& [id, shown] : scalars.shown)
        if (CWnd* control = GetDlgItem(id))
            control->ShowWindow(shown ? SW_SHOW : SW_HIDE);
    // The OK button follows once everything before it is shown.
    if (scalars.okText)
        m_heldOkText = std::move(scalars.okText);
    if (scalars.okEnabled)
        m_heldOkEnabled = scalars.okEnabled;
    // The scalars arrive whole with the first batch, so a new OK state can be here while thousands
    // of rows are still queued. It waits in the members, over several turns if need be, until the
    // queue has been emptied.
    if (drained) {
        if (m_heldOkText)
            m_pbOk.SetWindowTextW(m_heldOkText->c_str());
        if (m_heldOkEnabled)
            m_pbOk.EnableWindow(*m_heldOkEnabled ? TRUE : FALSE);
        m_heldOkText.reset();
        m_heldOkEnabled.reset();
    }
    // Several beeps collected in one turn sound as one.
    for (unsigned i = 0; i < std::min(scalars.beeps, 1u); ++i)
        ::MessageBeep(MB_ICONEXCLAMATION);
    // Further turns come by the timer, so that input, painting and timers get their turns
    // between two slices however fast the analysis writes.
    if (!m_pDisplay->Release()) {
        // While the analysis runs, the pause grows with the number of tree items, within a lower
        // and an upper limit, as a large tree takes longer to update and paint. After the thread
        // has ended the shortest interval is used.
        const UINT interval = m_pThread ? std::clamp(m_tcAnalysis.GetCount() / kDisplayItemsPerMs, kDisplayIntervalMs,
                                                     kDisplayLongestIntervalMs)
                                        : kDisplayIntervalMs;
        SetTimer(kTimerDisplay, interval, nullptr);
        return 0;
    }
    // Release has succeeded, so the next change posts a message of its own and the timer is not
    // needed until a turn is cut short again.
    KillTimer(kTimerDisplay);
    if (m_bFinishPending && !m_pThread)
        FinishAnalysis();
    return 0;
}

void CDlgPrepareServerCopy::OnTimer(UINT_PTR nIDEvent)
{
    if (nIDEvent == kTimerDisplay)
        OnDisplayUpdate(0, 0);
}

void CDlgPrepareServerCopy::OnDestroy()
{
    // Destroyed with its owner while the analysis still runs: the analysis, which never
    // waits for this thread, is stopped and waited for before the object goes.
    if (m_pThread && m_pHolder) {
        RequestStop();
        m_pHolder->WaitForThreadEnd();
        m_pThread = nullptr;
    }
    // No more turns may come once the window is going, since they would write to its controls.
    KillTimer(kTimerDisplay);
    ShowWindow(SW_HIDE);
    CResizableDialog::OnDestroy();
}

// The last call the window gets. The parent's message carries 1 only if OK was pressed and there
// are rows to process, otherwise 0. It is posted, so the parent handles it after this object is
// gone and must not use the dialog then. No member may be touched after the delete.
void CDlgPrepareServerCopy::PostNcDestroy()
{
    if (m_pParent && m_pParent->GetSafeHwnd()) {
        const bool handOver = m_bOkPressed && m_pPrepared && !m_pPrepared->empty();
        ::PostMessageW(m_pParent->GetSafeHwnd(), m_uiFinishedMessage, handOver ? 1 : 0, 0);
    }
    delete this;
}

BOOL CDlgPrepareServerCopy::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // A command without an entry in this list is left to the base class.
    if (kez::preparation::RunDialogCommand(
            wParam, lParam,
            {
                MenuCommand(ID_OPEN_IN_EXPLORER, [this] { OnOpenInExplorer(); }),
                MenuCommand(ID_PROPERTIES, [this] { OnProperties(); }),
                ControlCommand(kClicked, IDOK, [this] { OnOK(); }),
                ControlCommand(kClicked, IDCANCEL, [this] { OnCancel(); }),
                ControlCommand(kClicked, IDC_CB_OVERWRITE_OBJECTS, [this] { OnClickedCbOverwriteObjects(); }),
                ControlCommand(kClicked, IDC_CB_OVERWRITE_REFERENCES, [this] { OnClickedCbOverwriteReferences(); }),
                ControlCommand(kClicked, IDC_CB_OVERWRITE_OWNER, [this] { OnClickedCbOverwriteOwner(); }),
                ControlCommand(kClicked, IDC_CB_OVERWRITE_CREATION_DATE,
                               [this] { OnClickedCbOverwriteCreationDate(); }),
                ControlCommand(kClicked, IDC_CB_OVERWRITE_MODIFICATION_DATE,
                               [this] { OnClickedCbOverwriteModificationDate(); }),
                ControlCommand(kSelChange, IDC_CB_STRUCTURE_MODE, [this] { OnSelchangeCbStructureMode(); }),
            }))
        return TRUE;
    return CResizableDialog::OnCommand(wParam, lParam);
}

BOOL CDlgPrepareServerCopy::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    // The type list's check notification carries the row index in place of the control id.
    if (message == WM_NOTIFY && lParam != 0) {
        auto* header = reinterpret_cast<NMHDR*>(lParam);
        // Must be caught before the base class sees it: a row index in idFrom could equal the id
        // of some control and be sent to the wrong handler. The sender is compared as well, so
        // another control using the same code is not mistaken for the type list.
        if (header->code == kNotifyTypeCheckChanged && header->hwndFrom &&
            header->hwndFrom == m_lcTypes.GetSafeHwnd()) {
            LRESULT ignored = 0;
            OnTypeCheckChanged(header, pResult ? pResult : &ignored);
            return TRUE;
        }
    }
    return CResizableDialog::OnWndMsg(message, wParam, lParam, pResult);
}

// ---- Options ----

void CDlgPrepareServerCopy::StoreCheck(CCheckButton& check, bool SServerCopyOptions::*flag)
{
    m_pOptions->*flag = check.GetCheck() == BST_CHECKED;
}

void CDlgPrepareServerCopy::OnClickedCbOverwriteObjects()
{
    StoreCheck(m_chkOverwriteObjects, &SServerCopyOptions::overwrite);
}

void CDlgPrepareServerCopy::OnClickedCbOverwriteReferences()
{
    StoreCheck(m_chkOverwriteReferences, &SServerCopyOptions::overwriteReferences);
}

void CDlgPrepareServerCopy::OnClickedCbOverwriteOwner()
{
    StoreCheck(m_chkOverwriteOwner, &SServerCopyOptions::useSourceOwner);
}

void CDlgPrepareServerCopy::OnClickedCbOverwriteCreationDate()
{
    StoreCheck(m_chkOverwriteCreationDate, &SServerCopyOptions::overwriteCreationDate);
}

void CDlgPrepareServerCopy::OnClickedCbOverwriteModificationDate()
{
    StoreCheck(m_chkOverwriteModificationDate, &SServerCopyOptions::overwriteModificationDate);
}

void CDlgPrepareServerCopy::OnSelchangeCbStructureMode()
{
    const int selected = m_cbStructureMode.GetCurSel();
    // GetCurSel gives a negative value when nothing is selected, and the stored mode is kept then.
    // The mode is read from the item's data and not from its index, so the entries need not be in
    // the order of the mode values.
    if (selected >= 0)
        m_pOptions->structureMode = static_cast<std::uint32_t>(m_cbStructureMode.GetItemData(selected));
}

// ---- Type filter ----

void CDlgPrepareServerCopy::AddToTypeFilter(const STypeInfo& info)
{
    if (!IsDuplicateWithReferences())
        return;
    const auto [found, added] = m_mapTypeFilter.try_emplace(info.type, info);
    if (!added) {
        const bool checked = found->second.checked;
        found->second = info;
        found->second.checked = checked;
    }
    auto* row = new CRowChkType(true);
    row->SetImageSmall(kez::explore::GetImageIndexForObjectType(info.type));
    row->InsertValue(CRowChkType::kColType, new AD<unsigned short>(info.type));
    row->InsertValue(CRowChkType::kColSize, new AD<std::uint64_t>(info.size));
    row->InsertValue(CRowChkType::kColCount, new AD<unsigned int>(static_cast<unsigned int>(info.uuids.size())));
    // The row goes without reporting its check: the type's flag is the user's choice.
    m_lcTypes.SetNotifyCheckCountChanged(0);
    // The list holds one row per type, so the old row is looked up by its type value and removed
    // before the new one goes in, and the search ends at the first match.
    for (std::uint64_t index = 0; index < m_lcTypes.GetRowCount(); ++index) {
        const auto* type = KezAD::ADCast<unsigned short>(m_lcTypes.GetRowAt(index)->FindValue(CRowChkType::kColType));
        if (type && type->Get() && *type->Get() == info.type) {
            m_lcTypes.DeleteRowAt(index, false);
            break;
        }
    }
    // The list did not take the row, so it still belongs to this method.
    if (!m_lcTypes.AddRow(row, true))
        delete row;
    m_lcTypes.SetNotifyCheckCountChanged(kNotifyTypeCheckChanged);
}

// Copies the check of one row into the type filter, which CollectCheckedReferences reads later.
// The row index comes from idFrom and is tested against the row count before use.
void CDlgPrepareServerCopy::OnTypeCheckChanged(NMHDR* header, LRESULT* result)
{
    *result = 0;
    const std::uint64_t index = header->idFrom;
    if (m_lcTypes.GetRowCount() == 0 || index >= m_lcTypes.GetRowCount())
        return;
    auto* row = dynamic_cast<CRowCheckable*>(m_lcTypes.GetRowAt(index));
    if (!row)
        return;
    const auto* type = KezAD::ADCast<unsigned short>(row->FindValue(CRowChkType::kColType));
    if (!type || !type->Get())
        return;
    const auto found = m_mapTypeFilter.find(*type->Get());
    if (found != m_mapTypeFilter.end())
        found->second.checked = row->IsChecked();
}

// ---- Rebuild of the prepared rows ----

// The selected objects (the rows as the analysis left them) stay first, so that they are
// duplicated too; after them the checked references below every top-level item, each once,
// an object before the objects it references.
void CDlgPrepareServerCopy::RebuildItemsFromTree()
{
    m_setCollectedUUIDs.clear();
    std::vector<CRowFiles*> selected;
    selected.swap(*m_pPrepared);
    for (const CRowFiles* row : selected)
        if (row)
            m_setCollectedUUIDs.insert(row->GetUUID());
    for (HTREEITEM top = m_tcAnalysis.GetChildItem(TVI_ROOT); top; top = m_tcAnalysis.GetNextSiblingItem(top))
        CollectCheckedReferences(top);
    // References are collected with the deepest first, so the reversal puts each referencing
    // object ahead. If the top item refers to A and B, and A to C, the collected order is C, A, B
    // and becomes B, A, C. The selected rows are inserted afterwards and so keep their own order.
    std::reverse(m_pPrepared->begin(), m_pPrepared->end());
    m_pPrepared->insert(m_pPrepared->begin(), selected.begin(), selected.end());
}

// Walks the children of an item and adds each accepted one after its own references. False only
// means that there was nothing below the item; the callers do not use the result.
bool CDlgPrepareServerCopy::CollectCheckedReferences(HTREEITEM item)
{
    if (!item || !m_tcAnalysis.ItemHasChildren(item))
        return false;
    for (HTREEITEM child = m_tcAnalysis.GetChildItem(item); child; child = m_tcAnalysis.GetNextSiblingItem(child)) {
        const CTreeEntrySource* entry = EntryOf(child);
        if (!entry)
            continue;
        const auto info = m_mapTypeFilter.find(entry->m_type);
        // Skipping an entry skips everything below it as well. What only an unchecked type refers
        // to is therefore left out, even if its own type is checked, unless it also hangs under an
        // accepted entry.
        if (info == m_mapTypeFilter.end() || !info->second.checked || m_setCollectedUUIDs.count(entry->m_uuid) != 0)
            continue;
        CollectCheckedReferences(child);
        // The new row is held by a plain pointer in the caller's list. Nothing here deletes it, so
        // that is left to whoever owns the list.
        m_pPrepared->push_back(
            new CRowFiles(*m_pSourceServerId, entry->m_uuid, entry->m_name, entry->m_type, entry->m_size, false));
        m_setCollectedUUIDs.insert(entry->m_uuid);
    }
    return true;
}

// ---- Tree and warnings ----

const CTreeEntrySource* CDlgPrepareServerCopy::EntryOf(HTREEITEM item) const
{
    return kez::preparation::TreeEntryOf(m_tcAnalysis, item);
}

bool CDlgPrepareServerCopy::IsSourceServerConnected() const
{
    return kez::preparation::IsServerConnected(*m_pSourceServerId);
}

void CDlgPrepareServerCopy::ShowServerGone()
{
    kez::preparation::ShowServerGone();
}

void CDlgPrepareServerCopy::OnDblclkWarnings(NMHDR*, LRESULT* result)
{
    *result = 0;
    // The row holds the handle the analysis was given for the item.
    if (const HTREEITEM item = ResolveTreeItem(NVServerCopyEtcAnalysis::GetSelectedWarningItem(m_lcWarnings)))
        m_tcAnalysis.SelectItem(item);
}

// Opens the properties of a leaf entry while the source server is connected. Any other item keeps
// the result 0, so the tree goes on with its usual double-click action, such as opening a branch;
// the result 1 suppresses that.
void CDlgPrepareServerCopy::OnDblclkTree(NMHDR*, LRESULT* result)
{
    *result = 0;
    const HTREEITEM item = m_tcAnalysis.GetSelectedItem();
    if (!IsSourceServerConnected() || !kez::preparation::IsLeafEntry(m_tcAnalysis, item))
        return;
    *result = 1;
    OnProperties();
}

void CDlgPrepareServerCopy::OnRclickTree(NMHDR*, LRESULT* result)
{
    *result = 0;
    kez::preparation::TrackEntryMenu(m_tcAnalysis, *this);
}

void CDlgPrepareServerCopy::OnOpenInExplorer()
{
    const CTreeEntrySource* entry = EntryOf(m_tcAnalysis.GetSelectedItem());
    if (!entry)
        return;
    // Asked at the moment of use, because the connection may have been lost since the analysis
    // filled the tree.
    if (!IsSourceServerConnected()) {
        ShowServerGone();
        return;
    }
    kez::properties::OpenObjectInExplorer(*m_pSourceServerId, entry->m_uuid);
}

void CDlgPrepareServerCopy::OnProperties()
{
    kez::preparation::ShowSelectedEntryProperties(*this, m_tcAnalysis, *m_pSourceServerId);
}
