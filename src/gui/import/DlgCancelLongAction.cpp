#include "gui/import/DlgCancelLongAction.h"

#include "base/platform/win/Kernel.h"
#include "base/platform/win/Messages.h"
#include "base/utilities/KezDebug.h"
#include "gui/controls/DialogControls.h"
#include "gui/controls/KezDbManagerApp.h"
#include "gui/import/DlgImportIds.h"
#include "gui/platform/ui/ControlDefs.h"
#include "gui/platform/ui/MessageMap.h"
#include "gui/platform/ui/Resources.h"
#include "gui/platform/ui/WinApp.h"
#include "gui/platform/ui/WinThread.h"

#include <QCoreApplication>
#include <QEventLoop>

#include <chrono>
#include <thread>

namespace {

namespace ids = kez::import::ids;

// Template 266 in dialog units.
constexpr int kWidth = 270;
constexpr int kHeight = 112;
constexpr UINT kPictureBitmap = 483;
constexpr UINT_PTR kTimerId = 1;

} // namespace

// Registered on first use: other files read the ids while their statics are initialised.
UINT GetLongActionOkMessage()
{
    static const UINT message = ::RegisterWindowMessageW(L"KezImportDlgCancleLongActionOK");
    return message;
}

UINT GetLongActionCanceledMessage()
{
    static const UINT message = ::RegisterWindowMessageW(L"KezImportDlgCancelLongActionCanceled");
    return message;
}

namespace {

// Posted by the worker when it has ended.
UINT GetWorkEndedMessage()
{
    static const UINT message = ::RegisterWindowMessageW(L"KezImportLongActionWorkEnded");
    return message;
}

const UINT g_uiWorkEnded = GetWorkEndedMessage();

} // namespace

BEGIN_MESSAGE_MAP(CDlgCancelLongAction, CDialog)
ON_WM_TIMER()
ON_REGISTERED_MESSAGE(g_uiWorkEnded, &CDlgCancelLongAction::OnWorkEnded)
ON_COMMAND(kez::import::ids::IDC_LA_CANCEL, &CDlgCancelLongAction::OnPbCancel)
END_MESSAGE_MAP()

CDlgCancelLongAction::CDlgCancelLongAction(CWnd* pParent, std::uint64_t actionCode)
    : CDialog(ids::IDD_LONG_ACTION, pParent), m_pParent(pParent), m_nActionCode(actionCode)
{
    if (!m_pParent)
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"A long action needs a parent window!", false);
    m_strCaption = L"WindowTitle";
    // Made hidden; OnInitDialog shows it once the worker runs.
    m_dwStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU;
    const RECT size = ::DialogUnitsToPixels(0, 0, kWidth, kHeight);
    m_rcInitial = RECT{0, 0, size.right - size.left, size.bottom - size.top};
}

CDlgCancelLongAction::~CDlgCancelLongAction()
{
    StopWorker();
    if (GetSafeHwnd())
        DestroyWindow();
}

void CDlgCancelLongAction::StopWorker()
{
    if (m_nTimer != 0 && GetSafeHwnd())
        KillTimer(m_nTimer);
    m_nTimer = 0;
    if (m_pWorker.load() == nullptr)
        return;
    m_ucCancel = 1;
    // The worker's calls to the GUI thread are served meanwhile.
    while (m_pWorker.load() != nullptr) {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 20);
        if (m_pWorker.load() != nullptr)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

void CDlgCancelLongAction::DoDataExchange(CDataExchange* pDX)
{
    // The static texts are members made with the window (CreateControls).
    CDialog::DoDataExchange(pDX);
}

BOOL CDlgCancelLongAction::CreateLongActionWindow()
{
    return Create(ids::IDD_LONG_ACTION, m_pParent);
}

void CDlgCancelLongAction::CreateControls()
{
    using kez::controls::CreateDialogStatic;
    if (!m_bmPicture.IsCreated())
        m_bmPicture.CreateFromPixmap(kez::ui::LoadBitmapPixmap(kPictureBitmap));
    CreateDialogStatic(m_stPicture, *this, kez::controls::kUnnamedControlId, L"", SS_BITMAP, 7, 7, 40, 40);
    m_stPicture.SetBitmap(m_bmPicture);
    const DWORD line = SS_LEFT | SS_LEFTNOWORDWRAP | SS_PATHELLIPSIS;
    CreateDialogStatic(m_stMain, *this, ids::IDC_LA_MAIN_TEXT, L"Loading files to import... Please standby.", line, 54,
                       7, 209, 8);
    CreateDialogStatic(m_stSecond, *this, ids::IDC_LA_SECOND_TEXT, L"This procedure can take up to some minutes.", line,
                       54, 19, 209, 8);
    CreateDialogStatic(m_stHeader, *this, ids::IDC_LA_HEADER, L"HeaderOfTextSunken", line, 54, 33, 209, 8);
    CreateDialogStatic(m_stFramed, *this, ids::IDC_LA_FRAMED, L"TextSunken", line | SS_SUNKEN, 54, 43, 209, 11);
    CreateDialogStatic(m_stStatus, *this, ids::IDC_LA_STATUS, L"Text3", line, 54, 59, 209, 8);
    kez::controls::CreateDialogButton(m_pbCancel, *this, ids::IDC_LA_CANCEL, L"Cancel", 110, 74, 50, 14);
}

BOOL CDlgCancelLongAction::StartLongAction(const std::wstring& caption, const std::wstring& mainText, UINT timerMs,
                                           UINT (*work)(LPVOID))
{
    PrepareLongAction(caption, mainText);
    return StartWorkerAndTimer(timerMs, work);
}

void CDlgCancelLongAction::PrepareLongAction(const std::wstring& caption, const std::wstring& mainText)
{
    CreateControls();
    CDialog::OnInitDialog();
    if (auto* app = dynamic_cast<CKezDbManagerApp*>(AfxGetApp()))
        app->ApplyMainFrameIcons(this);
    SetWindowTextW(caption.c_str());
    m_stMain.SetWindowTextW(mainText.c_str());
    for (CStatic* text : {&m_stSecond, &m_stStatus, &m_stFramed, &m_stHeader})
        text->SetWindowTextW(L"");
}

BOOL CDlgCancelLongAction::StartWorkerAndTimer(UINT timerMs, UINT (*work)(LPVOID))
{
    CWinThread* worker = AfxBeginThread(work, this, 0, 0, CREATE_SUSPENDED);
    bool started = false;
    if (worker) {
        m_pWorker.store(worker);
        started = worker->ResumeThread() != static_cast<DWORD>(-1);
        if (!started)
            m_pWorker.store(nullptr);
    }
    // Without a worker the step ends as failed at the first tick. A worker that has already
    // ended has let go of m_pWorker, so only the start itself tells.
    if (!started)
        m_ucCancel = 1;
    m_nTimer = SetTimer(kTimerId, timerMs);
    if (m_nTimer == 0)
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"The timer of a long action could not be started!", false);
    ShowWindow(SW_SHOW);
    return TRUE;
}

void CDlgCancelLongAction::OnPbCancel()
{
    OnCancel();
}

void CDlgCancelLongAction::OnCancel()
{
    DoCancelStuff();
}

void CDlgCancelLongAction::DoCancelStuff()
{
    m_ucCancel = 1;
}

void CDlgCancelLongAction::OnTimer(UINT_PTR nIDEvent)
{
    DoTimerStuff(nIDEvent);
}

void CDlgCancelLongAction::WorkEnded()
{
    // Read first: once the worker has let go, the object may be gone. A window made later
    // under the same handle takes the wake for a look at its own worker.
    const HWND window = GetSafeHwnd();
    m_pWorker.store(nullptr);
    if (window != nullptr)
        ::PostMessageW(window, GetWorkEndedMessage(), 0, 0);
}

LRESULT CDlgCancelLongAction::OnWorkEnded(WPARAM, LPARAM)
{
    if (m_nTimer != 0 && m_pWorker.load() == nullptr)
        DoTimerStuff(m_nTimer);
    return 0;
}

void CDlgCancelLongAction::DoTimerStuff(UINT_PTR timerId)
{
    if (timerId != m_nTimer || m_nTimer == 0) {
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"Timer of another window!", false);
        return;
    }
    if (m_pWorker.load() != nullptr)
        return;
    KillTimer(m_nTimer);
    m_nTimer = 0;
    ShowWindow(SW_HIDE);
    const HWND parent = m_pParent ? m_pParent->GetSafeHwnd() : nullptr;
    if (m_pParent)
        m_pParent->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    DestroyWindow();
    const UINT message = m_ucCancel != 0 ? GetLongActionCanceledMessage() : GetLongActionOkMessage();
    if (parent)
        ::PostMessageW(parent, message, static_cast<WPARAM>(m_nActionCode), 0);
}
