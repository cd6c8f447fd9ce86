#include "gui/preparation/DlgPrepareRendezVousBase.h"

#include "base/abstractdata/RowFiles.h"
#include "base/platform/win/Kernel.h"
#include "base/platform/win/Messages.h"
#include "base/utilities/KezDebug.h"
#include "base/utilities/ProcessUtilities.h"
#include "gui/actionlog/DlgActionLog.h"
#include "gui/controls/KeyState.h"
#include "gui/controls/KezDbManagerApp.h"
#include "gui/controls/PersistentWaitCursor.h"
#include "gui/platform/ui/Accelerators.h"
#include "gui/platform/ui/Beep.h"
#include "gui/platform/ui/MessageMap.h"
#include "gui/platform/ui/UiThread.h"
#include "gui/platform/ui/WaitCursor.h"

#include <QPushButton>

namespace {

bool CreateAt(CWnd& control, CWnd& dialog, const std::wstring& text, DWORD style, const RECT& du, UINT id)
{
    return control.Create(L"Button", text.c_str(), WS_CHILD | WS_VISIBLE | WS_TABSTOP | style,
                          ::DialogUnitsToPixels(du.left, du.top, du.right, du.bottom), &dialog, id) != FALSE;
}

} // namespace

BEGIN_MESSAGE_MAP(CDlgPrepareRendezVousBase, CResizableDialog)
ON_WM_CLOSE()
ON_WM_DESTROY()
END_MESSAGE_MAP()

CDlgPrepareRendezVousBase::CDlgPrepareRendezVousBase(CWnd* parent, const UINT* finishedMessage,
                                                     std::vector<CRowFiles*>* prepared, const unsigned short* serverId,
                                                     UINT threadMessage)
    : CResizableDialog(0, parent), m_pPrepared(prepared), m_pServerId(serverId), m_pParent(parent),
      m_uiFinishedMessage(finishedMessage ? *finishedMessage : 0), m_uiThreadMessage(threadMessage),
      m_rendezVous(threadMessage, nullptr, 0)
{
}

CDlgPrepareRendezVousBase::~CDlgPrepareRendezVousBase()
{
    EndBeforeMembersGo();
}

void CDlgPrepareRendezVousBase::EndBeforeMembersGo()
{
    // The object is being deleted already: PostNcDestroy must not delete it again.
    m_bCreated = false;
    if (GetSafeHwnd())
        DestroyWindow();
    DoStopThread();
    WaitForThreadEnd();
}

bool CDlgPrepareRendezVousBase::CreateModeless()
{
    const SFrameLayout& layout = GetFrameLayout();
    m_strCaption = layout.caption;
    // Made hidden; OnInitDialog shows it.
    m_dwStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME;
    const RECT size = ::DialogUnitsToPixels(0, 0, layout.width, layout.height);
    m_rcInitial = RECT{0, 0, size.right - size.left, size.bottom - size.top};
    m_bCreated = Create(layout.templateId, m_pParent) != FALSE;
    return m_bCreated;
}

void CDlgPrepareRendezVousBase::CreateFrameControls()
{
    const SFrameLayout& layout = GetFrameLayout();
    CreateAt(m_chkAutoContinue, *this, layout.autoContinueText, 0, layout.autoContinue, IDC_CB_AUTO_CONTINUE);
    CreateAt(m_pbContinue, *this, layout.continueText, 0, layout.continueButton, IDOK);
    CreateAt(m_pbCancel, *this, L"Cancel", 0, layout.cancelButton, IDCANCEL);
    AddAnchor(IDC_CB_AUTO_CONTINUE, BOTTOM_LEFT, BOTTOM_LEFT);
    AddAnchor(IDOK, BOTTOM_RIGHT, BOTTOM_RIGHT);
    AddAnchor(IDCANCEL, BOTTOM_RIGHT, BOTTOM_RIGHT);
    m_pbContinue.EnableWindow(FALSE);
    m_chkAutoContinue.SetCheck(BST_UNCHECKED);
    SetDefID(IDOK);
    if (QPushButton* button = m_pbContinue.Button())
        button->setDefault(true);
}

void CDlgPrepareRendezVousBase::CreateAnchoredControls(const std::vector<SMemberControl>& controls)
{
    for (const SMemberControl& control : controls) {
        control.wnd->Create(control.className, control.text, control.style,
                            ::DialogUnitsToPixels(control.x, control.y, control.cx, control.cy), this,
                            static_cast<UINT>(control.id));
        AddAnchor(control.wnd, control.topLeft, control.bottomRight);
    }
}

void CDlgPrepareRendezVousBase::BeginInitDialog()
{
    m_pWaitCursor = std::make_unique<CPersistentWaitCursor>();
    CResizableDialog::OnInitDialog();
    // The keys of the dialog reach PreTranslateMessage from any of its controls.
    kez::ui::InstallPreTranslateWalk();
    CreateMemberControls();
    CreateFrameControls();
    if (CKezDbManagerApp* app = ::GetKezDbManagerApp())
        app->ApplyMainFrameIcons(this);
}

void CDlgPrepareRendezVousBase::EndInitDialog()
{
    ShowWindow(SW_SHOW);
    m_pWaitCursor.reset();
}

bool CDlgPrepareRendezVousBase::StartPreparation(RendezVous::CBaseThread::ThreadProc procedure, const std::string& name)
{
    m_rendezVous.SetWindow(m_hWnd);
    if (!m_rendezVous.AddThread(procedure, true, reinterpret_cast<DWORD_PTR>(this), name))
        return false;
    return m_rendezVous.WaitForAllThreads(INFINITE);
}

CDlgPrepareRendezVousBase* CDlgPrepareRendezVousBase::DialogOfRecord(void* record)
{
    auto* thread = static_cast<RendezVous::CBaseThread*>(record);
    if (!thread) {
        KEZ_REPORT_ERROR(KezDebug::eFailedPrecondition, L"No preparation thread!", true);
        return nullptr;
    }
    kez::utils::SetThreadName(GetCurrentThreadId(), thread->GetName());
    return reinterpret_cast<CDlgPrepareRendezVousBase*>(thread->GetParam());
}

void CDlgPrepareRendezVousBase::ReportNoDialog()
{
    KEZ_REPORT_ERROR(KezDebug::eFailedPrecondition, L"The preparation thread has no dialog!", true);
}

bool CDlgPrepareRendezVousBase::IsStopSignalled() const
{
    return WaitForSingleObject(m_rendezVous.GetStopEvent(), 0) == WAIT_OBJECT_0;
}

bool CDlgPrepareRendezVousBase::IsPreparationRunning() const
{
    return m_rendezVous.GetThreadCount() != 0 && m_rendezVous.IsThreadRunning(0);
}

void CDlgPrepareRendezVousBase::DoStopThread()
{
    ::SetEvent(m_rendezVous.GetStopEvent());
}

void CDlgPrepareRendezVousBase::WaitForThreadEnd()
{
    // The thread's calls to the GUI thread are served by this wait.
    const RendezVous::CBaseThread* thread = m_rendezVous.GetThread(0);
    if (thread && thread->GetThreadHandle() && m_rendezVous.IsThreadRunning(0))
        WaitForSingleObject(thread->GetThreadHandle(), INFINITE);
}

void CDlgPrepareRendezVousBase::OnUi(const std::function<void()>& fn)
{
    const auto guarded = [this, &fn] {
        if (GetSafeHwnd())
            fn();
    };
    if (kez::ui::IsUiThread())
        guarded();
    else
        kez::ui::RunOnUiThread(guarded);
}

void CDlgPrepareRendezVousBase::DiscardPreparedRows()
{
    if (!m_pPrepared)
        return;
    for (CRowFiles* row : *m_pPrepared)
        delete row;
    m_pPrepared->clear();
}

void CDlgPrepareRendezVousBase::MakeContinueClose()
{
    OnUi([this] {
        m_pbContinue.SetWindowTextW(L"Close");
        m_pbContinue.EnableWindow(TRUE);
    });
}

CDlgActionLog* CDlgPrepareRendezVousBase::GetActionLogParent() const
{
    return dynamic_cast<CDlgActionLog*>(m_pParent);
}

void CDlgPrepareRendezVousBase::ApplyAutoContinueToParent()
{
    if (m_chkAutoContinue.GetCheck() != BST_CHECKED)
        return;
    if (CDlgActionLog* window = GetActionLogParent())
        window->SetStartImmediately(true);
}

void CDlgPrepareRendezVousBase::Finish(bool goOn)
{
    if (m_pParent && m_pParent->GetSafeHwnd() && m_uiFinishedMessage != 0)
        ::PostMessageW(m_pParent->GetSafeHwnd(), m_uiFinishedMessage, goOn ? 1 : 0, 0);
    DestroyWindow();
}

LRESULT CDlgPrepareRendezVousBase::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message != 0 && message == m_uiThreadMessage)
        return OnPrepareFinished(wParam, lParam);
    return CResizableDialog::WindowProc(message, wParam, lParam);
}

LRESULT CDlgPrepareRendezVousBase::OnPrepareFinished(WPARAM wParam, LPARAM lParam)
{
    if (wParam == 0)
        KEZ_REPORT_ERROR(KezDebug::eFailedPrecondition, L"The preparation thread timed out!", true);
    if (lParam != 0)
        KEZ_REPORT_ERROR(KezDebug::eFailedPrecondition, L"Unexpected parameter of the finished report!", true);
    m_bFinishedReported = true;
    if (IsStopSignalled()) {
        OnCancel();
        return 0;
    }
    if (m_pPrepared && !m_pPrepared->empty()) {
        m_pbContinue.EnableWindow(TRUE);
        OnPreparedRowsReady();
        ::MessageBeep(MB_ICONEXCLAMATION);
        if (m_chkAutoContinue.GetCheck() == BST_CHECKED) {
            OnOK();
            return 0;
        }
        m_chkAutoContinue.EnableWindow(FALSE);
    } else {
        OnPreparedRowsEmpty();
        MakeContinueClose();
        ::MessageBeep(MB_ICONEXCLAMATION);
    }
    return 0;
}

void CDlgPrepareRendezVousBase::OnCancel()
{
    const bool running = IsPreparationRunning();
    if (running && IsStopSignalled())
        return;
    m_pbCancel.EnableWindow(FALSE);
    CWaitCursor wait;
    if (running) {
        DoStopThread();
        return;
    }
    Finish(false);
}

void CDlgPrepareRendezVousBase::OnClose()
{
    if (!IsStopSignalled())
        OnCancel();
}

void CDlgPrepareRendezVousBase::OnDestroy()
{
    m_rendezVous.SetWindow(nullptr);
    DoStopThread();
    CResizableDialog::OnDestroy();
}

BOOL CDlgPrepareRendezVousBase::PreTranslateMessage(MSG* pMsg)
{
    if (pMsg && pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_ESCAPE && !IsDown(VK_MENU) && !IsDown(VK_CONTROL) &&
        !IsDown(VK_SHIFT)) {
        OnClose();
        return TRUE;
    }
    return CResizableDialog::PreTranslateMessage(pMsg);
}

void CDlgPrepareRendezVousBase::PostNcDestroy()
{
    // The thread may still talk to the controls: it ends before the object goes.
    DoStopThread();
    WaitForThreadEnd();
    if (m_bCreated)
        delete this;
}
