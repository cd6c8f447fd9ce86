/*
 * Hosts the add-on editor above a row of buttons and runs the assignment of its changes on a
 * worker thread. Display fills the editor from the host view and the server's templates; the
 * editor's notifications enable Apply and Discard. Apply collects the changes into a new thread
 * object and starts it, and the same button cancels while it runs. The thread reports back by
 * registered messages, and the finished one releases it. A non-null m_pThread means that an
 * assignment is under way, so each path that ends the thread must also clear it.
 */
#include "gui/addons/VAssignedAddOnsDisplayTypeEditView.h"

#include "base/platform/win/Kernel.h"
#include "base/platform/win/MessageBox.h"
#include "base/serverdata/VQZServerDataAddOnTemplates.h"
#include "base/serverdata/VQZServersData.h"
#include "base/utilities/KezDebug.h"
#include "gui/addons/VAssignedAddOnsFrame.h"
#include "gui/addons/VAssignedAddOnsView.h"
#include "gui/addons/VThreadApplyAddonAssignment.h"
#include "gui/platform/ui/Beep.h"
#include "gui/platform/ui/WaitCursor.h"

#include <algorithm>
#include <new>

namespace {

using EditView = CVAssignedAddOnsDisplayTypeEditView;

constexpr int kButtonWidth = 75;
constexpr int kButtonHeight = 23;
constexpr int kEditViewMargin = 7;
// The editor ends 40 above the bottom edge. The separator starts at 23 + 7 + 7 + 1 = 38 above it,
// which leaves a gap of 2.
constexpr int kBottomArea = 40;

// A value source without objects: a fill with it empties the editor.
const CVAssignedAddOnsInterface& NoObjects()
{
    // A static object, so the reference handed to the editor stays valid after the fill returns.
    static const CVAssignedAddOnsInterface none;
    return none;
}

} // namespace

IMPLEMENT_DYNCREATE(CVAssignedAddOnsDisplayTypeEditView, "CVAssignedAddOnsDisplayTypeEditView", CView)

BEGIN_MESSAGE_MAP(CVAssignedAddOnsDisplayTypeEditView, CResizableFormView)
ON_WM_CREATE()
ON_WM_DESTROY()
ON_COMMAND(EditView::IDC_PB_APPLY, &EditView::OnBnClickedPbApply)
ON_COMMAND(EditView::IDC_PB_DISCARD, &EditView::OnBnClickedPbDiscard)
ON_REGISTERED_MESSAGE(CVThreadApplyAddonAssignment::m_stcuiProcessed, &EditView::OnThreadApplyAddonAssignmentProcessed)
ON_REGISTERED_MESSAGE(CVThreadApplyAddonAssignment::m_stcuiFinished, &EditView::OnThreadApplyAddonAssignmentFinished)
END_MESSAGE_MAP()

CVAssignedAddOnsDisplayTypeEditView::CVAssignedAddOnsDisplayTypeEditView()
    : CVAssignedAddOnsDisplayTypeBaseView<CVAssignedAddOnsDisplayTypeEditFrame>(kTemplateId),
      m_pEditor(std::make_unique<CVAddOnsCtrl>())
{
}

// Has work only when OnDestroy has not already released the thread, as that handler leaves
// m_pThread null.
CVAssignedAddOnsDisplayTypeEditView::~CVAssignedAddOnsDisplayTypeEditView()
{
    // The thread reads the host's objects: it ends before the view goes.
    if (m_pThread) {
        m_pThread->RequestStop();
        WaitForSingleObject(m_pThread->GetThreadHandle(), INFINITE);
        delete m_pThread;
        m_pThread = nullptr;
    }
}

int CVAssignedAddOnsDisplayTypeEditView::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    if (CFormView::OnCreate(lpCreateStruct) == -1)
        return -1;
    // The minimum keeps the bottom row from overlapping. At a width of 300 the lock box spans 7 to
    // 107, Discard 136 to 211 and Apply 218 to 293.
    const int cx = std::max(lpCreateStruct->cx, 300);
    const int cy = std::max(lpCreateStruct->cy, 200);
    m_layoutSize = CSize(cx, cy);
    // A height of 200 puts the button row at 170 to 193 and the separator at 162 to 163.
    const int row = cy - kEditViewMargin - kButtonHeight;
    const DWORD child = WS_CHILD | WS_VISIBLE | WS_TABSTOP;
    // The chain stops at the first control that cannot be created, and -1 then makes the window's
    // creation fail. The progress bar shares its place with the lock box and Discard, so it is
    // created without WS_VISIBLE; ShowApplying swaps them.
    if (!m_pbPlaceholder.Create(L"Button", L">>", WS_CHILD,
                                RECT{kEditViewMargin, kEditViewMargin, kEditViewMargin + 20, kEditViewMargin + 20},
                                this, IDC_PB_PLACEHOLDER) ||
        !m_stSeparator.Create(
            L"Static", L"", WS_CHILD | WS_VISIBLE,
            RECT{kEditViewMargin, row - kEditViewMargin - 1, cx - kEditViewMargin, row - kEditViewMargin}, this,
            IDC_ST_SEPARATOR) ||
        !m_pbProgress.Create(L"msctls_progress32", L"", WS_CHILD,
                             RECT{kEditViewMargin, row, cx - 2 * kEditViewMargin - kButtonWidth, row + kButtonHeight},
                             this, IDC_PB_PROGRESS) ||
        !m_cbLockEditing.Create(L"Button", L"Lock editing", child,
                                RECT{kEditViewMargin, row, kEditViewMargin + 100, row + kButtonHeight}, this,
                                IDC_CB_LOCK_EDITING) ||
        !m_pbDiscard.Create(L"Button", L"Discard", child,
                            RECT{cx - 2 * (kEditViewMargin + kButtonWidth), row,
                                 cx - 2 * kEditViewMargin - kButtonWidth, row + kButtonHeight},
                            this, IDC_PB_DISCARD) ||
        !m_pbApply.Create(L"Button", L"Apply", child,
                          RECT{cx - kEditViewMargin - kButtonWidth, row, cx - kEditViewMargin, row + kButtonHeight},
                          this, IDC_PB_APPLY))
        return -1;
    return 0;
}

void CVAssignedAddOnsDisplayTypeEditView::OnInitialUpdate()
{
    CVResizableFormViewWithNoScrollbars::OnInitialUpdate();
    // The controls were placed for m_layoutSize, which can be larger than the real window, so the
    // anchors are set against that size.
    kez::ui::AnchorAtLayoutSize(*this, m_layoutSize, [this] {
        const int left = kEditViewMargin;
        const RECT area{left, kEditViewMargin, std::max(left + 1, static_cast<int>(m_layoutSize.cx) - left),
                        std::max(kEditViewMargin + 1, static_cast<int>(m_layoutSize.cy) - kBottomArea)};
        // A failed editor does not stop the view: the row below is still anchored, and Init,
        // Display and OnDestroy test the editor's window before using it.
        if (m_pEditor->Create(area, this, IDC_ADDONS_CTRL, true)) {
            m_pEditor->SetFont(GetFont(), FALSE);
            // Top of the Z order also puts the editor first in the tab order, although it is
            // created after the buttons.
            m_pEditor->SetWindowPos(&CWnd::wndTop, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
            AddAnchor(m_pEditor.get(), TOP_LEFT, BOTTOM_RIGHT);
        }
        AddAnchor(&m_stSeparator, BOTTOM_LEFT, BOTTOM_RIGHT);
        AddAnchor(&m_pbProgress, BOTTOM_LEFT, BOTTOM_RIGHT);
        AddAnchor(&m_cbLockEditing, BOTTOM_LEFT);
        AddAnchor(&m_pbDiscard, BOTTOM_RIGHT);
        AddAnchor(&m_pbApply, BOTTOM_RIGHT);
    });
    m_pbDiscard.EnableWindow(FALSE);
    m_pbApply.EnableWindow(FALSE);
    m_pbProgress.ShowWindow(SW_HIDE);
    // One step for each processed message, matching the range that DoStartThread sets to the
    // number of objects.
    m_pbProgress.SetStep(1);
}

void CVAssignedAddOnsDisplayTypeEditView::OnDestroy()
{
    // A window that goes stops its assignment; the objects it reads belong to the host.
    if (m_pThread) {
        // Set before the stop so that the finished handler leaves the controls alone. The stop
        // asks no question and waits, because the thread object may be deleted only once its
        // thread has ended.
        m_bClosing = true;
        DoStopThread(false, true);
        delete m_pThread;
        m_pThread = nullptr;
    }
    if (m_pEditor->GetSafeHwnd())
        m_pEditor->DestroyWindow();
    CResizableFormView::OnDestroy();
}

// Turns the editor's notifications into button states. These states are more than display: IsBusy
// takes an enabled Apply as a sign of pending changes. Other commands, the button clicks among
// them, go on to the base class and its message map.
BOOL CVAssignedAddOnsDisplayTypeEditView::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (LOWORD(wParam) == IDC_ADDONS_CTRL) {
        switch (HIWORD(wParam)) {
        case kNotifyLayoutChanged:
            return TRUE;
        case CVAddOnsCtrl::kNotifyModified:
            m_pbDiscard.EnableWindow(TRUE);
            m_pbApply.EnableWindow(TRUE);
            return TRUE;
        case CVAddOnsCtrl::kNotifyUnmodified:
            m_pbDiscard.EnableWindow(FALSE);
            m_pbApply.EnableWindow(FALSE);
            return TRUE;
        default:
            break;
        }
    }
    return CResizableFormView::OnCommand(wParam, lParam);
}

// Empties the editor and clears m_bDisplayed, so the next Display fills it again. Each control is
// tested for its window first, which allows a call before they exist.
void CVAssignedAddOnsDisplayTypeEditView::Init()
{
    if (m_pEditor->GetSafeHwnd())
        m_pEditor->Fill({}, {}, 0, const_cast<CVAssignedAddOnsInterface*>(&NoObjects()), true, false, true);
    m_bDisplayed = false;
    if (m_cbLockEditing.GetSafeHwnd())
        m_cbLockEditing.SetCheck(BST_UNCHECKED);
    if (m_pbDiscard.GetSafeHwnd())
        m_pbDiscard.EnableWindow(FALSE);
    if (m_pbApply.GetSafeHwnd())
        m_pbApply.EnableWindow(FALSE);
}

// Does nothing while the content is already displayed; Init must come first to force a new fill.
// Without a host, a server or an editor window it leaves the editor empty and m_bDisplayed false,
// so a later call tries again.
void CVAssignedAddOnsDisplayTypeEditView::Display()
{
    KEZ_FUNCTION_TRACE(L"CVAssignedAddOnsDisplayTypeEditView::Display");
    if (m_bDisplayed)
        return;
    Init();
    CVAssignedAddOnsView* host = GetHost();
    if (!host || host->GetServerId() == 0 || !m_pEditor->GetSafeHwnd())
        return;
    CWaitCursor wait;
    const std::uint16_t serverId = host->GetServerId();
    std::set<CVQZTemplateGroup> groups;
    std::set<CVQZTemplate> templates;
    CVQZServersData::GetAddOnTemplateGroups(serverId, &groups);
    // DoStartThread uses the same stage filter, so the thread gets its templates by the rule the
    // editor was filled with.
    const std::int32_t stages = kStageFilterAllButDraft;
    CVQZServersData::GetAddOnTemplates(serverId, &templates, &stages);
    m_pEditor->Fill(groups, templates, serverId, host, true, false, true);
    m_bDisplayed = true;
}

bool CVAssignedAddOnsDisplayTypeEditView::IsEditingLocked()
{
    return m_cbLockEditing.GetSafeHwnd() && m_cbLockEditing.GetCheck() == BST_CHECKED;
}

bool CVAssignedAddOnsDisplayTypeEditView::IsBusy()
{
    // Busy means a running assignment, changes not yet applied, or editing locked by the user. The
    // thread is tested on its own because Apply is disabled once a cancel has been confirmed.
    return m_pThread != nullptr || (m_pbApply.GetSafeHwnd() && m_pbApply.IsWindowEnabled()) || IsEditingLocked();
}

CVThreadApplyAddonAssignment* CVAssignedAddOnsDisplayTypeEditView::CreateThread(std::set<CVQZTemplate> templates)
{
    CVAssignedAddOnsView* host = GetHost();
    if (!host)
        return nullptr;
    // Without memory this yields null instead of an exception, and DoStartThread reports that in
    // the same way as a missing host.
    return new (std::nothrow)
        CVThreadApplyAddonAssignment(GetSafeHwnd(), host->GetServerId(), host->GetObjects(), std::move(templates));
}

// Swaps the lock box and Discard for the progress bar and relabels Apply. Apply's enabled state is
// not touched and Discard ends up disabled both ways, so callers set these afterwards where they
// need something else.
void CVAssignedAddOnsDisplayTypeEditView::ShowApplying(bool applying)
{
    m_cbLockEditing.EnableWindow(applying ? FALSE : TRUE);
    m_cbLockEditing.ShowWindow(applying ? SW_HIDE : SW_SHOW);
    m_pbDiscard.EnableWindow(FALSE);
    m_pbDiscard.ShowWindow(applying ? SW_HIDE : SW_SHOW);
    m_pbProgress.ShowWindow(applying ? SW_SHOW : SW_HIDE);
    m_pbApply.SetWindowTextW(applying ? L"Cancel" : L"Apply");
}

void CVAssignedAddOnsDisplayTypeEditView::DoStartThread()
{
    KEZ_FUNCTION_TRACE(L"CVAssignedAddOnsDisplayTypeEditView::DoStartThread");
    if (m_pThread) {
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", true);
        return;
    }
    CVAssignedAddOnsView* host = GetHost();
    if (!host || host->GetServerId() == 0)
        return;
    std::set<CVQZTemplate> templates;
    const std::int32_t stages = kStageFilterAllButDraft;
    CVQZServersData::GetAddOnTemplates(host->GetServerId(), &templates, &stages);
    // Owned locally until the start, so the early return on invalid input deletes the thread
    // object without having run it.
    std::unique_ptr<CVThreadApplyAddonAssignment> thread(CreateThread(std::move(templates)));
    if (!thread) {
        AfxMessageBox(kThreadCreationFailed, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    bool valid = false;
    {
        CWaitCursor wait;
        // The editor writes straight into the thread's own containers, which is possible because
        // the thread has not been started yet. On invalid input the buttons keep their state and
        // the user can correct the values.
        valid = m_pEditor->GetChangedAddons(thread->GetChangedAddons(), thread->GetRemovedTemplates());
    }
    if (!valid) {
        AfxMessageBox(kValidationError, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    // With 3 objects the range is 0 to 3, and the third processed message fills the bar.
    m_pbProgress.SetRange32(0, static_cast<int>(host->GetNumberOfObjects()));
    m_pbProgress.SetPos(0);
    ShowApplying(true);
    // Stored before Start, because the message handlers report an error when they find no thread.
    m_pThread = thread.release();
    if (!m_pThread->Start(nullptr)) {
        delete m_pThread;
        m_pThread = nullptr;
        ShowApplying(false);
        // ShowApplying has just disabled Discard, but the changes are still in the editor, so both
        // buttons are offered again.
        m_pbApply.EnableWindow(TRUE);
        m_pbDiscard.EnableWindow(TRUE);
        AfxMessageBox(kThreadCreationFailed, MB_OK | MB_ICONEXCLAMATION);
    }
}

void CVAssignedAddOnsDisplayTypeEditView::DoStopThread(bool ask, bool wait)
{
    if (!m_pThread)
        return;
    if (ask) {
        if (AfxMessageBox(kCancelQuestion, MB_YESNO | MB_ICONQUESTION) != IDYES)
            return;
        // Keeps a confirmed cancel from being requested a second time while the thread winds down.
        m_pbApply.EnableWindow(FALSE);
    }
    // Asks only: the finished message still comes and ends the thread's life.
    m_pThread->RequestStop();
    // Waiting does not release the thread: m_pThread stays set, and the waiting caller deletes it,
    // as OnDestroy does.
    if (wait)
        WaitForSingleObject(m_pThread->GetThreadHandle(), INFINITE);
}

void CVAssignedAddOnsDisplayTypeEditView::DoStartOrStopThread(bool ask, bool wait)
{
    if (m_pThread)
        DoStopThread(ask, wait);
    else
        DoStartThread();
}

void CVAssignedAddOnsDisplayTypeEditView::OnBnClickedPbApply()
{
    // Asks before a cancel but does not wait, since waiting here would block the window that has
    // to handle the thread's messages.
    DoStartOrStopThread(true, false);
}

void CVAssignedAddOnsDisplayTypeEditView::OnBnClickedPbDiscard()
{
    m_pEditor->ResetChanges(true);
    m_pbDiscard.EnableWindow(FALSE);
    m_pbApply.EnableWindow(FALSE);
}

LRESULT CVAssignedAddOnsDisplayTypeEditView::OnThreadApplyAddonAssignmentProcessed(WPARAM, LPARAM)
{
    if (!m_pThread) {
        KEZ_REPORT_ERROR(KezDebug::eFailedPrecondition, L"", true);
        return 0;
    }
    m_pbProgress.StepIt();
    return 0;
}

LRESULT CVAssignedAddOnsDisplayTypeEditView::OnThreadApplyAddonAssignmentFinished(WPARAM wParam, LPARAM)
{
    if (!m_pThread) {
        KEZ_REPORT_ERROR(KezDebug::eFailedPrecondition, L"", true);
    } else {
        // The message can arrive while the thread is still returning from its work, so its end is
        // awaited before the object is deleted.
        WaitForSingleObject(m_pThread->GetThreadHandle(), INFINITE);
        delete m_pThread;
        m_pThread = nullptr;
    }
    // During closing only the thread is released; the editor and buttons are not touched and no
    // message box appears.
    if (m_bClosing)
        return 0;
    m_pEditor->ResetChanges(false);
    ShowApplying(false);
    // ShowApplying leaves this button enabled as it was, and it may still be on from its time as
    // Cancel.
    m_pbApply.EnableWindow(FALSE);
    MessageBeep(MB_ICONEXCLAMATION);
    // The thread's result comes in wParam. Done and canceled need no text beyond the beep; a value
    // not listed is shown as an unknown error.
    switch (wParam) {
    case CVThreadApplyAddonAssignment::eResultDone:
    case CVThreadApplyAddonAssignment::eResultCanceled:
        break;
    case CVThreadApplyAddonAssignment::eResultNoSession:
        AfxMessageBox(L"Failed to acquire session!", MB_OK | MB_ICONEXCLAMATION);
        break;
    case CVThreadApplyAddonAssignment::eResultOutOfMemory:
        AfxMessageBox(L"Out of memory!", MB_OK | MB_ICONEXCLAMATION);
        break;
    default:
        AfxMessageBox(L"An unknown error occurred!", MB_OK | MB_ICONEXCLAMATION);
        break;
    }
    return 0;
}
