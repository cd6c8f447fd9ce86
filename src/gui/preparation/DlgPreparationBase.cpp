#include "gui/preparation/DlgPreparationBase.h"

#include "base/abstractdata/ADNumbers.h"
#include "base/abstractdata/RowFiles.h"
#include "base/abstractdata/RowFilesForVListCtrlHelper.h"
#include "base/platform/win/Kernel.h"
#include "base/platform/win/MessageBox.h"
#include "base/platform/win/Messages.h"
#include "base/utilities/FormatUtilities.h"
#include "base/utilities/KezDebug.h"
#include "gui/actionlog/ActionLogWorkerBase.h"
#include "gui/actionlog/DlgActionLog.h"
#include "gui/controls/KezDbManagerApp.h"
#include "gui/controls/ProgressWindow.h"
#include "gui/platform/ui/Accelerators.h"
#include "gui/platform/ui/ControlDefs.h"
#include "gui/platform/ui/MessageMap.h"
#include "gui/platform/ui/SystemMenu.h"
#include "gui/platform/ui/WaitCursor.h"
#include "gui/platform/ui/WinApp.h"
#include "gui/preparation/PrepDialogConstants.h"
#include "gui/preparation/VThreadDlgPreparationBase.h"

#include <QPushButton>

#include <algorithm>
#include <chrono>
#include <climits>
#include <memory>

namespace {

constexpr const wchar_t* kStartText = L"Set...";
constexpr const wchar_t* kContinueText = L"Continue...";
// The first pass updates its progress on every 50th row at most once a second.
constexpr unsigned kFirstPassStep = 50;

std::uint64_t NowSeconds()
{
    return static_cast<std::uint64_t>(
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now().time_since_epoch()).count());
}

bool CreateControlAt(CWnd& control, CWnd& dialog, LPCWSTR className, const std::wstring& text, DWORD style,
                     const SPreparationControl& at)
{
    return control.Create(className, text.c_str(), WS_CHILD | style, ::DialogUnitsToPixels(at.x, at.y, at.cx, at.cy),
                          &dialog, static_cast<UINT>(at.id)) != FALSE;
}

} // namespace

BEGIN_MESSAGE_MAP(CDlgPreparationBase, CDialog)
ON_WM_CREATE()
ON_WM_CLOSE()
ON_WM_DESTROY()
END_MESSAGE_MAP()

CDlgPreparationBase::CDlgPreparationBase(CWnd* parent, const UINT* finishedMessage, const std::wstring& singleItemName,
                                         std::vector<CRowFiles*>* prepared, bool suppress)
    : CDialog(0, parent), m_strSingleItemName(singleItemName), m_pPrepared(prepared), m_pParent(parent),
      m_uiFinishedMessage(finishedMessage ? *finishedMessage : 0), m_bSuppress(suppress)
{
}

CDlgPreparationBase::~CDlgPreparationBase()
{
    delete m_pThread;
}

bool CDlgPreparationBase::CreateModeless()
{
    const SPreparationLayout& layout = GetLayout();
    m_strCaption = layout.caption;
    // Made hidden; OnInitDialog shows it.
    m_dwStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU;
    const RECT size = ::DialogUnitsToPixels(0, 0, layout.width, layout.height);
    m_rcInitial = RECT{0, 0, size.right - size.left, size.bottom - size.top};
    m_bCreated = Create(layout.templateId, m_pParent) != FALSE;
    return m_bCreated;
}

int CDlgPreparationBase::OnCreate(LPCREATESTRUCT)
{
    if (!m_pPrepared || m_pPrepared->empty()) {
        KEZ_REPORT_ERROR(KezDebug::eFailedPrecondition, L"No prepared rows!", true);
        return -1;
    }
    return 0;
}

void CDlgPreparationBase::CreateCommonControls()
{
    const SPreparationLayout& layout = GetLayout();
    const DWORD check = WS_TABSTOP;
    if (layout.exclusive.id != 0)
        CreateControlAt(m_chkExclusive, *this, L"Button", L"Apply only to objects which aren't in other folders",
                        WS_VISIBLE | check, layout.exclusive);
    if (layout.walk.id != 0)
        CreateControlAt(m_chkWalk, *this, L"Button", layout.walkText, WS_VISIBLE | check, layout.walk);
    CreateControlAt(m_grpProgress, *this, L"Button", layout.progressGroupText, 0, layout.progressGroup);
    CreateControlAt(m_stProgress, *this, L"Static", L"", SS_LEFT | layout.progressTextStyle, layout.progressText);
    CreateControlAt(m_progress, *this, L"msctls_progress32", L"", WS_BORDER, layout.progressBar);
    CreateControlAt(m_chkAutoContinue, *this, L"Button", L"Auto continue", WS_VISIBLE | check, layout.autoContinue);
    CreateControlAt(m_pbStart, *this, L"Button", kStartText, WS_VISIBLE | WS_TABSTOP, layout.start);
    CreateControlAt(m_pbCancel, *this, L"Button", L"Cancel", WS_VISIBLE | WS_TABSTOP, layout.cancel);
    SetDefID(static_cast<UINT>(layout.start.id));
    if (QPushButton* button = m_pbStart.Button())
        button->setDefault(true);
}

BOOL CDlgPreparationBase::OnInitDialog()
{
    CDialog::OnInitDialog();
    CreateOptionControls();
    CreateCommonControls();
    const bool hasExclusive = GetLayout().exclusive.id != 0;
    const bool hasWalk = GetLayout().walk.id != 0;
    if (m_bSuppress) {
        if (hasExclusive) {
            m_chkExclusive.EnableWindow(FALSE);
            m_chkExclusive.SetCheck(BST_UNCHECKED);
        }
        if (hasWalk)
            m_chkWalk.ShowWindow(SW_HIDE);
    }
    UpdateStartButton();
    if (auto* app = dynamic_cast<CKezDbManagerApp*>(AfxGetApp()))
        app->ApplyMainFrameIcons(this);
    SetWindowTextW(GetDialogCaption().c_str());
    m_usServerId = m_pPrepared->front() ? m_pPrepared->front()->GetServerIndex() : 0;
    FillOptionControls();
    if (AreNoRowsFoldersOrProjects(*m_pPrepared)) {
        m_bNoContainers = true;
        if (hasWalk)
            m_chkWalk.ShowWindow(SW_HIDE);
    } else if (AreAllRowsFoldersOrProjects(*m_pPrepared)) {
        m_bAllContainers = true;
    }
    InitAreaAndOptions();
    m_chkAutoContinue.ShowWindow(SW_HIDE);
    m_chkAutoContinue.SetCheck(BST_CHECKED);
    RegisterReceivers();
    ShowWindow(SW_SHOW);
    return TRUE;
}

void CDlgPreparationBase::InitAreaAndOptions()
{
    AdaptWindowHeight(-CalculateWindowHeightDifference(m_bNoContainers));
    if (!m_bAllContainers) {
        for (const CRowFiles* row : *m_pPrepared) {
            if (!row || IsFolderOrProject(row->GetType()))
                continue;
            bool isNull = true;
            const bool has = row->GetValue(CRowFiles::eColFolderLinks, &isNull) != nullptr && !isNull;
            if (!has || row->GetFolderLinkCount() != 1) {
                m_bSingleLink = false;
                break;
            }
        }
    }
    if (GetLayout().exclusive.id != 0) {
        if (m_bAllContainers || m_bSingleLink || m_bSuppress)
            m_chkExclusive.EnableWindow(FALSE);
        else
            m_chkExclusive.SetCheck(BST_CHECKED);
    }
}

bool CDlgPreparationBase::IsWalkChosen() const
{
    // Counts as on with its box disabled by the start.
    return GetLayout().walk.id != 0 && m_chkWalk.IsWindowVisible() && m_chkWalk.GetCheck() == BST_CHECKED;
}

bool CDlgPreparationBase::IsWalkOn() const
{
    return GetLayout().walk.id != 0 && m_chkWalk.IsWindowVisible() && m_chkWalk.GetCheck() == BST_CHECKED &&
           m_chkWalk.IsWindowEnabled();
}

bool CDlgPreparationBase::IsAutoContinueOn() const
{
    return m_chkAutoContinue.IsWindowVisible() && m_chkAutoContinue.GetCheck() == BST_CHECKED &&
           m_chkAutoContinue.IsWindowEnabled();
}

// ---- Height ----

RECT CDlgPreparationBase::ControlRect(CWnd& control) const
{
    RECT rect{};
    control.GetWindowRect(&rect);
    ScreenToClient(&rect);
    return rect;
}

int CDlgPreparationBase::CalculateWindowHeightDifference(bool noContainers)
{
    const RECT group = ControlRect(m_grpProgress);
    int difference = 0;
    if (noContainers && GetLayout().walk.id != 0)
        difference = group.bottom - ControlRect(m_chkWalk).top;
    else
        difference = group.bottom - group.top;
    if (difference == 0)
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"No height difference!", true);
    return difference;
}

void CDlgPreparationBase::MoveControlBy(CWnd& control, int dy)
{
    const RECT rect = ControlRect(control);
    control.SetWindowPos(nullptr, rect.left, rect.top + dy, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CDlgPreparationBase::AdaptWindowHeight(int difference)
{
    if (difference == 0)
        return;
    RECT window{};
    GetWindowRect(&window);
    SetWindowPos(nullptr, 0, 0, window.right - window.left, window.bottom - window.top + difference,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    const int show = difference > 0 ? SW_SHOW : SW_HIDE;
    m_grpProgress.ShowWindow(show);
    m_stProgress.ShowWindow(show);
    m_progress.ShowWindow(show);
    MoveControlBy(m_chkAutoContinue, difference);
    MoveControlBy(m_pbStart, difference);
    MoveControlBy(m_pbCancel, difference);
}

// ---- Walk option ----

void CDlgPreparationBase::OnClickedCbApplyToSubfoldersAndObjects()
{
    const bool hasExclusive = GetLayout().exclusive.id != 0;
    const bool on = IsWalkOn();
    if (on) {
        m_chkAutoContinue.ShowWindow(SW_SHOW);
        m_chkAutoContinue.SetCheck(BST_UNCHECKED);
        if (hasExclusive && !m_bSuppress && (m_bAllContainers || m_bSingleLink)) {
            m_chkExclusive.SetCheck(BST_CHECKED);
            m_chkExclusive.EnableWindow(TRUE);
        }
    } else {
        if (hasExclusive && (m_bAllContainers || m_bSingleLink)) {
            m_chkExclusive.SetCheck(BST_UNCHECKED);
            m_chkExclusive.EnableWindow(FALSE);
        }
        m_chkAutoContinue.ShowWindow(SW_HIDE);
    }
    const int difference = CalculateWindowHeightDifference(m_bNoContainers);
    AdaptWindowHeight(on ? difference : -difference);
    UpdateStartButton();
}

// ---- Start ----

void CDlgPreparationBase::OnClickedPbSetOrContinue()
{
    if (m_pThread) {
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"The preparation thread exists already!", true);
        return;
    }
    std::wstring text;
    m_pbStart.GetWindowText(text);
    if (text != kStartText) {
        Finish(true);
        return;
    }
    if (!IsOptionUsable())
        return;
    const bool hasExclusive = GetLayout().exclusive.id != 0;
    EnableOptionControls(false);
    if (hasExclusive)
        m_chkExclusive.EnableWindow(FALSE);
    if (GetLayout().walk.id != 0)
        m_chkWalk.EnableWindow(FALSE);
    m_pbStart.EnableWindow(FALSE);
    m_pbCancel.EnableWindow(FALSE);
    EnableClose(false);
    WriteChosenValue();
    const bool exclusive =
        hasExclusive && !m_bSuppress && m_chkExclusive.IsWindowVisible() && m_chkExclusive.GetCheck() == BST_CHECKED;
    const bool walk = IsWalkChosen();
    RunFirstPass(exclusive);
    if (!walk) {
        Finish(true);
        return;
    }
    auto* window = dynamic_cast<CDlgActionLog*>(m_pParent);
    if (CActionLogWorkerBase* worker = window ? window->GetWorker() : nullptr)
        worker->HideProgress();
    CVThreadDlgPreparationBase* thread = nullptr;
    try {
        thread = CreatePreparationThread();
    } catch (const std::bad_alloc&) {
        thread = nullptr;
    }
    if (!thread) {
        AfxMessageBox(GetNoThreadText().c_str(), MB_OK | MB_ICONINFORMATION);
        Finish(false);
        return;
    }
    m_pThread = thread;
    m_bStopRequested = false;
    m_pbCancel.EnableWindow(TRUE);
    EnableClose(true);
    m_bExclusiveObjects = exclusive;
    const std::size_t total = m_pPrepared->size();
    m_progress.SetRange32(0, static_cast<int>(std::min<std::size_t>(total, INT_MAX)));
    int result = 0;
    if (!m_pThread->Start(&result)) {
        delete m_pThread;
        m_pThread = nullptr;
        AfxMessageBox(GetNoThreadText().c_str(), MB_OK | MB_ICONINFORMATION);
        Finish(false);
    }
}

void CDlgPreparationBase::RunFirstPass(bool exclusive)
{
    const std::size_t total = m_pPrepared->size();
    const unsigned range = static_cast<unsigned>(std::min<std::size_t>(total, UINT_MAX));
    auto* window = dynamic_cast<CDlgActionLog*>(m_pParent);
    CActionLogWorkerBase* worker = window ? window->GetWorker() : nullptr;
    std::unique_ptr<CWaitCursor> wait;
    SProgressWindowHandle* own = nullptr;
    if (worker) {
        worker->ShowProgress(L"Preparing items...", range);
    } else {
        wait = std::make_unique<CWaitCursor>();
        own = OpenProgressWindow(GetFirstPassCaption(), this, range, false, kProgressShowDelayMs, QIcon(), false);
    }
    std::uint64_t lastUpdate = NowSeconds();
    for (std::size_t i = 1; i <= total; ++i) {
        bool due = false;
        if (i % kFirstPassStep == 0) {
            const std::uint64_t now = NowSeconds();
            if (now >= lastUpdate + 1) {
                due = true;
                lastUpdate = now;
            }
        }
        const bool shown = worker ? worker->IsProgressShown() : own != nullptr;
        if (due && shown) {
            const std::wstring line = L"Preparing item " + KezUtilities::FormatNumber(static_cast<std::uint64_t>(i)) +
                                      L" of " + KezUtilities::FormatNumber(static_cast<std::uint64_t>(total));
            if (worker)
                worker->SetProgressLine(line);
            else
                SetProgressText(own, line);
        }
        if (!RegisterSelectedRow((*m_pPrepared)[i - 1], exclusive))
            break;
        if (due && shown) {
            const int position = static_cast<int>(std::min<std::size_t>(i, INT_MAX));
            if (worker)
                worker->SetProgressPos(position);
            else
                SetProgressPos(own, position);
        }
    }
    wait.reset();
    if (own)
        CloseProgressWindow(own);
}

// ---- Registered rows ----

bool CDlgPreparationBase::AddRegisteredRow(CRowFiles* row, bool exclusive)
{
    if (!row) {
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"No row to register!", true);
        return false;
    }
    if (!m_mapRegistered.Insert(row->GetUUID(), row))
        return false;
    if (exclusive) {
        int counter = 0;
        if (!IsFolderOrProject(row->GetType()))
            counter = static_cast<int>(row->GetFolderLinkCount()) - 1;
        row->AddColumn<int>(kColFolderLinkDecrementCtr, counter);
    }
    return true;
}

int CDlgPreparationBase::GetValueOfColumnFolderLinkDecrementCtr(const CRowFiles* row)
{
    const KezAD::ADBase* holder = row ? row->FindValue(kColFolderLinkDecrementCtr) : nullptr;
    if (!holder) {
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"No folder link decrement counter!", true);
        return 0;
    }
    const AD<int>* counter = KezAD::ADCast<int>(holder);
    if (!counter || !counter->Get()) {
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"The folder link decrement counter holds no number!", true);
        return 0;
    }
    return *counter->Get();
}

CRowFiles* CDlgPreparationBase::FindRegisteredRow(const CUUID& uuid) const
{
    return m_mapRegistered.Find(uuid);
}

// ---- Thread ----

void CDlgPreparationBase::DoStopThread(bool wait)
{
    if (!m_pThread || m_bStopRequested)
        return;
    m_bStopRequested = true;
    if (m_pbCancel.GetSafeHwnd())
        m_pbCancel.EnableWindow(FALSE);
    m_pThread->Stop(nullptr, 1);
    if (wait && m_pThread->GetThreadHandle())
        WaitForSingleObject(m_pThread->GetThreadHandle(), INFINITE);
}

LRESULT CDlgPreparationBase::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message != 0 && message == GetThreadMessageId())
        return OnThreadMessage(wParam, lParam);
    return CDialog::WindowProc(message, wParam, lParam);
}

LRESULT CDlgPreparationBase::OnThreadMessage(WPARAM wParam, LPARAM lParam)
{
    switch (wParam) {
    case kThreadSetPos: {
        std::unique_ptr<CDynamicCastEnabler> object(reinterpret_cast<CDynamicCastEnabler*>(lParam));
        if (auto* message = dynamic_cast<CVThreadDlgPreparationBase::SMessageSetPos*>(object.get()))
            m_progress.SetPos(static_cast<int>(std::min<std::uint32_t>(message->m_uiPos, INT_MAX)));
        else
            KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"Not a position message!", true);
        break;
    }
    case kThreadProgress: {
        std::unique_ptr<CDynamicCastEnabler> object(reinterpret_cast<CDynamicCastEnabler*>(lParam));
        if (auto* message = dynamic_cast<CVThreadDlgPreparationBase::SMessageProgress*>(object.get())) {
            // The thread's newest text; the message's own when the thread is gone.
            const std::wstring newest = m_pThread ? m_pThread->TakeProgressText() : std::wstring();
            m_stProgress.SetWindowTextW(newest.empty() ? message->m_strText.c_str() : newest.c_str());
        } else
            KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"Not a progress message!", true);
        break;
    }
    case kThreadFinished: {
        if (!m_pThread) {
            KEZ_REPORT_ERROR(KezDebug::eFailedPrecondition, L"No preparation thread!", true);
            break;
        }
        if (m_pThread->GetThreadHandle())
            WaitForSingleObject(m_pThread->GetThreadHandle(), INFINITE);
        // The last texts of the walk may have come after its last message.
        if (const std::wstring newest = m_pThread->TakeProgressText(); !newest.empty())
            m_stProgress.SetWindowTextW(newest.c_str());
        delete m_pThread;
        m_pThread = nullptr;
        m_bStopRequested = false;
        const DWORD result = static_cast<DWORD>(lParam);
        if (result == kResultDone) {
            if (IsAutoContinueOn()) {
                if (auto* window = dynamic_cast<CDlgActionLog*>(m_pParent))
                    window->SetStartImmediately(true);
                else
                    KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"The parent is no action log window!", true);
                Finish(true);
            } else {
                m_pbStart.SetWindowTextW(kContinueText);
                m_pbStart.EnableWindow(TRUE);
            }
            break;
        }
        if (result == kResultFailed)
            AfxMessageBox(GetOutOfMemoryText().c_str(), MB_OK | MB_ICONINFORMATION);
        Finish(false);
        break;
    }
    default:
        KEZ_REPORT_ERROR(KezDebug::eInvalidCaseValue, L"Invalid case value", true);
        break;
    }
    return 0;
}

// ---- Cancel and closing ----

void CDlgPreparationBase::EnableClose(bool enable)
{
    m_bCloseEnabled = enable;
    if (GetSafeHwnd())
        kez::ui::EnableSystemMenuItem(*this, SC_CLOSE, MF_BYCOMMAND | (enable ? MF_ENABLED : MF_GRAYED));
}

void CDlgPreparationBase::OnClickedPbCancel()
{
    if (!m_pThread) {
        Finish(false);
        return;
    }
    DoStopThread(true);
}

BOOL CDlgPreparationBase::PreTranslateMessage(MSG* pMsg)
{
    if (pMsg && pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_ESCAPE && GetKeyState(VK_MENU) >= 0 &&
        GetKeyState(VK_CONTROL) >= 0 && GetKeyState(VK_SHIFT) >= 0) {
        if (m_pbCancel.IsWindowEnabled())
            OnClickedPbCancel();
        return TRUE;
    }
    return CDialog::PreTranslateMessage(pMsg);
}

BOOL CDlgPreparationBase::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const int id = static_cast<int>(LOWORD(wParam));
    const UINT code = HIWORD(wParam);
    const SPreparationLayout& layout = GetLayout();
    if (code == kClicked && id != 0) {
        if (id == layout.walk.id) {
            OnClickedCbApplyToSubfoldersAndObjects();
            return TRUE;
        }
        if (id == layout.start.id) {
            OnClickedPbSetOrContinue();
            return TRUE;
        }
        if (id == layout.cancel.id) {
            OnClickedPbCancel();
            return TRUE;
        }
    }
    return CDialog::OnCommand(wParam, lParam);
}

void CDlgPreparationBase::OnOK()
{
    // Enter reaches the default button's id; IDOK itself does nothing.
}

void CDlgPreparationBase::OnCancel()
{
    if (m_bCloseEnabled && m_pbCancel.IsWindowEnabled())
        OnClickedPbCancel();
}

void CDlgPreparationBase::OnClose()
{
    if (m_bCloseEnabled && m_pbCancel.IsWindowEnabled())
        OnClickedPbCancel();
}

void CDlgPreparationBase::Finish(bool goOn)
{
    if (goOn)
        PrepareHandOver();
    m_mapRegistered.Clear();
    if (m_pParent && m_pParent->GetSafeHwnd() && m_uiFinishedMessage != 0)
        ::PostMessageW(m_pParent->GetSafeHwnd(), m_uiFinishedMessage, goOn ? 1 : 0, 0);
    DestroyWindow();
}

void CDlgPreparationBase::OnDestroy()
{
    if (m_pThread) {
        DoStopThread(true);
        delete m_pThread;
        m_pThread = nullptr;
    }
    UnregisterReceivers();
    CDialog::OnDestroy();
}

void CDlgPreparationBase::PostNcDestroy()
{
    if (m_bCreated)
        delete this;
}
