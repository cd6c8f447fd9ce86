#include "gui/serverdiff/ServerDiffTypeBaseFrame.h"

#include "base/archives/KezArchives.h"
#include "base/platform/dbcommon/VDBConstants.h"
#include "base/platform/win/Kernel.h"
#include "base/platform/win/Messages.h"
#include "base/servers/KezDbServerBase.h"
#include "base/servers/KezDbServers.h"
#include "base/utilities/FormatUtilities.h"
#include "base/utilities/KezDebug.h"
#include "gui/platform/ui/FrameWnd.h"
#include "gui/platform/ui/ProgressCtrl.h"
#include "gui/platform/ui/UiThread.h"
#include "gui/platform/ui/WaitCursor.h"
#include "gui/serverdiff/OpenArchivePath.h"
#include "gui/serverdiff/ServerDiffDefs.h"
#include "gui/serverdiff/ServerDiffOptionsView.h"
#include "gui/serverdiff/ServerDiffTypeBaseView.h"
#include "gui/serverdiff/framework/ServerDiffWindowAccess.h"

#include <algorithm>
#include <climits>
#include <mutex>
#include <optional>

using kez::serverdiff::IsServerSide;

namespace {

UINT RegisterPlainMessage(const wchar_t* text)
{
    return kez::win::RegisterWindowMessageOwned(text, kez::win::EParamOwner::None, nullptr);
}

constexpr COLORREF kTitlePartners = RGB(0, 125, 64);
constexpr COLORREF kTitleCaution = RGB(233, 131, 0);
constexpr COLORREF kTitleDanger = RGB(255, 0, 0);
constexpr COLORREF kTitleArchive = RGB(0, 0, 0);

int ClampToInt(std::uint64_t value)
{
    return static_cast<int>(std::min<std::uint64_t>(value, INT_MAX));
}

bool IsSet(HANDLE event)
{
    return event && WaitForSingleObject(event, 0) == WAIT_OBJECT_0;
}

} // namespace

UINT CServerDiffTypeBaseFrame::m_stcuiRetrieveDataLeftFinished =
    RegisterPlainMessage(L"CServerDiffTypeBaseFrame::m_stcuiRetrieveDataLeftFinished");
UINT CServerDiffTypeBaseFrame::m_stcuiRetrieveDataRightFinished =
    RegisterPlainMessage(L"CServerDiffTypeBaseFrame::m_stcuiRetrieveDataRightFinished");
UINT CServerDiffTypeBaseFrame::m_stcuiCompareDataFinished =
    RegisterPlainMessage(L"CServerDiffTypeBaseFrame::m_stcuiCompareDataFinished");
UINT CServerDiffTypeBaseFrame::m_stcuiUpdateGUI = RegisterPlainMessage(L"CServerDiffTypeBaseFrame::m_stcuiUpdateGUI");

// ---- Managers ----

CCompareDataThreadManager::CCompareDataThreadManager()
    : CCompareDataThreadManager(CServerDiffTypeBaseFrame::m_stcuiCompareDataFinished)
{
}

CCompareDataThreadManager::CCompareDataThreadManager(UINT message) : RendezVous::CAsyncRendezVous(message, nullptr, 0)
{
}

CCompareDataThreadManager::~CCompareDataThreadManager()
{
    // The threads read this object's derived members: they end before any of it goes.
    SetEvent(GetStopEvent());
    for (std::size_t i = 0; i < GetThreadCount(); ++i) {
        if (RendezVous::CBaseThread* thread = GetThread(i); thread && !thread->IsStarted())
            thread->Resume();
    }
    WaitForThreadsToEnd();
    WaitForHelper();
}

bool CCompareDataThreadManager::IsStopped() const
{
    return IsSet(GetStopEvent());
}

bool CCompareDataThreadManager::Stop()
{
    const std::size_t count = GetThreadCount();
    if (count == 0 || !AreThreadsRunning(0, count - 1))
        return false;
    SetEvent(GetStopEvent());
    return true;
}

void CCompareDataThreadManager::WaitForThreadsToEnd()
{
    for (std::size_t i = 0; i < GetThreadCount(); ++i) {
        RendezVous::CBaseThread* thread = GetThread(i);
        if (thread && thread->IsStarted() && thread->GetThreadHandle())
            WaitForSingleObject(thread->GetThreadHandle(), INFINITE);
    }
}

bool CCompareDataThreadManager::Init(CServerDiffTypeBaseFrame* frame)
{
    if (!frame)
        return false;
    // A helper of the last run has posted by now; its records may go.
    WaitForHelper();
    RemoveAllThreads();
    m_pFrame = frame;
    SetWindow(frame->GetSafeHwnd());
    SetMessage(CServerDiffTypeBaseFrame::m_stcuiCompareDataFinished);
    return true;
}

CRetrieveDataThreadManager::CRetrieveDataThreadManager()
    : CCompareDataThreadManager(CServerDiffTypeBaseFrame::m_stcuiRetrieveDataLeftFinished)
{
}

CRetrieveDataThreadManager::~CRetrieveDataThreadManager() = default;

bool CRetrieveDataThreadManager::InitSide(CServerDiffTypeBaseFrame* frame, std::uint16_t handle,
                                          CKezDbServerBase* session, bool isLeft)
{
    if (!frame)
        return false;
    WaitForHelper();
    RemoveAllThreads();
    m_pFrame = frame;
    SetWindow(frame->GetSafeHwnd());
    if (handle == kez::serverdiff::kNoSide || (IsServerSide(handle) && !session)) {
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"A side needs a handle, and a server side its session", true);
        return false;
    }
    m_nSideHandle = handle;
    m_pSession = session;
    m_bIsLeft = isLeft;
    m_nTotal = 0;
    m_nDone = 0;
    SetMessage(isLeft ? CServerDiffTypeBaseFrame::m_stcuiRetrieveDataLeftFinished
                      : CServerDiffTypeBaseFrame::m_stcuiRetrieveDataRightFinished);
    return true;
}

// ---- Frame ----

IMPLEMENT_DYNAMIC(CServerDiffTypeBaseFrame, "CServerDiffTypeBaseFrame", CObject)

BEGIN_MESSAGE_MAP(CServerDiffTypeBaseFrame, CResizableFrame)
ON_WM_CREATE()
ON_WM_SIZE()
ON_WM_DESTROY()
ON_WM_TIMER()
ON_REGISTERED_MESSAGE(CServerDiffTypeBaseFrame::m_stcuiRetrieveDataLeftFinished,
                      &CServerDiffTypeBaseFrame::OnMsgRetrieveDataLeftFinished)
ON_REGISTERED_MESSAGE(CServerDiffTypeBaseFrame::m_stcuiRetrieveDataRightFinished,
                      &CServerDiffTypeBaseFrame::OnMsgRetrieveDataRightFinished)
ON_REGISTERED_MESSAGE(CServerDiffTypeBaseFrame::m_stcuiCompareDataFinished,
                      &CServerDiffTypeBaseFrame::OnMsgCompareDataFinished)
ON_REGISTERED_MESSAGE(CServerDiffTypeBaseFrame::m_stcuiUpdateGUI, &CServerDiffTypeBaseFrame::OnMsgUpdateGUI)
END_MESSAGE_MAP()

CServerDiffTypeBaseFrame::CServerDiffTypeBaseFrame(const wchar_t* layoutKey)
    : m_strLayoutKey(layoutKey ? layoutKey : L""), m_hRunFinished(CreateEventW(nullptr, FALSE, FALSE, nullptr))
{
}

CServerDiffTypeBaseFrame::~CServerDiffTypeBaseFrame()
{
    // Without a window (creation failed, or never made) OnDestroy did not free them.
    delete m_pLeftRetrieve;
    delete m_pRightRetrieve;
    delete m_pCompare;
    if (m_hRunFinished)
        CloseHandle(m_hRunFinished);
}

CRetrieveDataThreadManager* CServerDiffTypeBaseFrame::CreateRetrieveManager()
{
    return new (std::nothrow) CRetrieveDataThreadManager();
}

CCompareDataThreadManager* CServerDiffTypeBaseFrame::CreateCompareManager()
{
    return new (std::nothrow) CCompareDataThreadManager();
}

BOOL CServerDiffTypeBaseFrame::PreCreateWindow(CREATESTRUCT& cs)
{
    const auto* context = static_cast<const CCreateContext*>(cs.lpCreateParams);
    if (!context || !context->m_pCurrentFrame)
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"A kind frame is created with its tab frame's context", true);
    else if (!(m_pTabFrame = kez::serverdiff::AsTabFrame(context->m_pCurrentFrame)))
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"The current frame is no server diff tab frame", true);
    const BOOL result = CResizableFrame::PreCreateWindow(cs);
    cs.style = static_cast<LONG>(WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN);
    cs.dwExStyle &= ~static_cast<DWORD>(WS_EX_CLIENTEDGE);
    cs.lpszClass = AfxRegisterWndClass(0);
    return result;
}

int CServerDiffTypeBaseFrame::OnCreate(LPCREATESTRUCT lpcs)
{
    if (CResizableFrame::OnCreate(lpcs) == -1)
        return -1;
    m_pLeftRetrieve = CreateRetrieveManager();
    m_pRightRetrieve = CreateRetrieveManager();
    m_pCompare = CreateCompareManager();
    if (!m_pLeftRetrieve || !m_pRightRetrieve || !m_pCompare)
        return -1;
    // A run before the managers are prepared still needs their window.
    for (CCompareDataThreadManager* manager : {static_cast<CCompareDataThreadManager*>(m_pLeftRetrieve),
                                               static_cast<CCompareDataThreadManager*>(m_pRightRetrieve), m_pCompare})
        manager->SetWindow(m_hWnd);
    m_pRightRetrieve->SetMessage(m_stcuiRetrieveDataRightFinished);

    if (!m_wndSplitter.CreateStatic(this, 1, 2, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, AFX_IDW_PANE_FIRST))
        return -1;
    const CRuntimeClass* viewClass = m_pViewClass ? m_pViewClass : RUNTIME_CLASS(CServerDiffTypeBaseView);
    CCreateContext context;
    context.m_pNewViewClass = viewClass;
    // The views find this frame as their splitter's parent: a frame of this kind is no CFrameWnd.
    m_nCreatingLeftView = 1;
    if (!m_wndSplitter.CreateView(0, 0, viewClass, CSize(kInitialViewWidth, 0), &context))
        return -1;
    m_nCreatingLeftView = 0;
    if (!m_wndSplitter.CreateView(0, 1, viewClass, CSize(0, 0), &context))
        return -1;
    m_pLeftView = dynamic_cast<CServerDiffTypeBaseView*>(m_wndSplitter.GetPane(0, 0));
    m_pRightView = dynamic_cast<CServerDiffTypeBaseView*>(m_wndSplitter.GetPane(0, 1));
    if (!m_pLeftView || !m_pRightView)
        return -1;
    m_wndSplitter.SetColumnInfo(0, kInitialViewWidth, 0);
    m_pLeftView->SendInitialUpdate();
    m_pRightView->SendInitialUpdate();
    CRect client;
    GetClientRect(&client);
    m_wndSplitter.MoveWindow(&client);
    m_wndSplitter.RecalcLayout();
    return 0;
}

int CServerDiffTypeBaseFrame::GetEqualColumnWidth(int cx0, int cx1)
{
    if (cx0 < 0 || cx1 < 0 || cx0 == cx1 || cx0 == cx1 - 1)
        return -1;
    return (cx0 + cx1) / 2;
}

void CServerDiffTypeBaseFrame::OnSize(UINT nType, int cx, int cy)
{
    HandleSize(nType, MAKELPARAM(cx, cy));
    if (!m_wndSplitter.GetSafeHwnd())
        return;
    m_wndSplitter.MoveWindow(0, 0, std::max(cx, 0), std::max(cy, 0));
    if (cx <= 0)
        return;
    int cx0 = 0;
    int cx1 = 0;
    int minimum = 0;
    m_wndSplitter.GetColumnInfo(0, cx0, minimum);
    m_wndSplitter.GetColumnInfo(1, cx1, minimum);
    const int width = GetEqualColumnWidth(cx0, cx1);
    if (width < 0)
        return;
    m_wndSplitter.GetColumnInfo(0, cx0, minimum);
    m_wndSplitter.SetColumnInfo(0, width, minimum);
    m_wndSplitter.RecalcLayout();
}

void CServerDiffTypeBaseFrame::OnDestroy()
{
    KillTimer(kCancelCursorTimer);
    EndCancelCursor();
    // The threads end before the rows go: a compare thread appends to the left list.
    for (CCompareDataThreadManager* manager : {static_cast<CCompareDataThreadManager*>(m_pLeftRetrieve),
                                               static_cast<CCompareDataThreadManager*>(m_pRightRetrieve), m_pCompare})
        if (manager)
            SetEvent(manager->GetStopEvent());
    delete m_pLeftRetrieve;
    m_pLeftRetrieve = nullptr;
    delete m_pRightRetrieve;
    m_pRightRetrieve = nullptr;
    delete m_pCompare;
    m_pCompare = nullptr;
    ResetResults();
    CResizableFrame::OnDestroy();
}

void CServerDiffTypeBaseFrame::OnTimer(UINT_PTR nIDEvent)
{
    if (nIDEvent != kCancelCursorTimer)
        return;
    KillTimer(kCancelCursorTimer);
    EndCancelCursor();
}

void CServerDiffTypeBaseFrame::EndCancelCursor()
{
    if (!m_bCancelCursor)
        return;
    m_bCancelCursor = false;
    CWaitCursor::EndWait();
}

CServerDiffTypeBaseView* CServerDiffTypeBaseFrame::GetOtherView(const CServerDiffTypeBaseView* view) const
{
    return view == m_pRightView ? m_pLeftView : m_pRightView;
}

CServerDiffTypeBaseView* CServerDiffTypeBaseFrame::ViewOfChannel(unsigned channel) const
{
    CServerDiffTypeBaseView* view = nullptr;
    if (channel == kChannelLeft)
        view = m_pLeftView;
    else if (channel == kChannelRight)
        view = m_pRightView;
    return view && view->GetSafeHwnd() ? view : nullptr;
}

bool CServerDiffTypeBaseFrame::IsListReady() const
{
    // A list of one column holds the information row of sides that cannot be compared.
    return m_pLeftView && m_pRightView && m_pLeftView->GetSafeHwnd() && m_pRightView->GetSafeHwnd() && !IsRunning() &&
           m_pLeftView->GetList().GetColumnCount() >= 2;
}

void CServerDiffTypeBaseFrame::ResetResults()
{
    if (m_pRightView) {
        const bool keep = true;
        m_pRightView->GetList().DeleteAllRows(true, true, &keep);
    }
    if (m_pLeftView) {
        // A compare thread may still append to the left list.
        CVListCtrl& left = m_pLeftView->GetList();
        const std::lock_guard<std::recursive_mutex> lock(left.GetRowLock());
        left.DeleteAllRows();
    }
}

// ---- Options and titles ----

CServerDiffOptionsView* CServerDiffTypeBaseFrame::GetOptionsView()
{
    if (m_pOptionsView)
        return m_pOptionsView;
    bool windowFound = false;
    CServerDiffOptionsView* view = kez::serverdiff::FindOptionsView(&windowFound);
    if (windowFound && !view)
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"The server diff window has no options pane", true);
    if (view)
        m_pOptionsView = view;
    return view;
}

bool CServerDiffTypeBaseFrame::GetShowDifferences()
{
    CServerDiffOptionsView* options = GetOptionsView();
    return options ? kez::serverdiff::GetShowDifferences(*options) : true;
}

std::wstring CServerDiffTypeBaseFrame::GetServerTypeText(int serverType)
{
    switch (serverType) {
    case CVDBConstants::eServerTypeStandard:
        return L"Standard";
    case CVDBConstants::eServerTypeMain:
        return L"Main";
    case CVDBConstants::eServerTypeReplication:
        return L"Replication";
    default:
        return L"Unknown";
    }
}

std::wstring CServerDiffTypeBaseFrame::GetServerTitle(CKezDbServerBase* session)
{
    if (!session)
        return {};
    return CKezDbServerBase::GetDisplayName(session) + L" / " +
           GetServerTypeText(static_cast<int>(session->GetServerType()));
}

COLORREF CServerDiffTypeBaseFrame::GetTitleColorFor(bool bothServers, bool partners, int leftType, int rightType)
{
    if (!bothServers)
        return kTitleCaution;
    if (partners)
        return kTitlePartners;
    if (leftType == CVDBConstants::eServerTypeStandard || rightType == CVDBConstants::eServerTypeStandard ||
        (leftType == CVDBConstants::eServerTypeMain && rightType == CVDBConstants::eServerTypeMain))
        return kTitleCaution;
    return kTitleDanger;
}

COLORREF CServerDiffTypeBaseFrame::GetTitleColor(CKezDbServerBase* left, std::uint16_t leftHandle,
                                                 CKezDbServerBase* right, std::uint16_t rightHandle)
{
    const bool bothServers = IsServerSide(leftHandle) && IsServerSide(rightHandle) && left && right;
    if (!bothServers)
        return GetTitleColorFor(false, false, 0, 0);
    return GetTitleColorFor(true, left->IsDeployPartner(right), static_cast<int>(left->GetServerType()),
                            static_cast<int>(right->GetServerType()));
}

std::wstring CServerDiffTypeBaseFrame::GetSideTitle(const CRetrieveDataThreadManager& side)
{
    if (IsServerSide(side.GetSideHandle()))
        return GetServerTitle(side.GetSession());
    if (!GetOptionsView())
        return L"Archive";
    return OpenArchivePath(side.GetSideHandle()).value_or(L"Archive");
}

std::wstring CServerDiffTypeBaseFrame::GetSideStatusText(std::uint16_t handle)
{
    if (IsServerSide(handle)) {
        const CKezDbServers* servers = CKezDbServers::PeekInstance();
        const std::wstring* name = servers ? servers->GetServerName(handle) : nullptr;
        return L"Server: " + (name ? *name : std::to_wstring(handle));
    }
    return L"Archive: " + OpenArchivePath(handle).value_or(std::to_wstring(handle));
}

std::wstring CServerDiffTypeBaseFrame::GetResultText(std::uint64_t count, bool showDifferences)
{
    const wchar_t* suffix = nullptr;
    if (count == 1)
        suffix = showDifferences ? L" difference found" : L" identical entry found";
    else
        suffix = showDifferences ? L" differences found" : L" identical entries found";
    return KezUtilities::FormatNumber(count) + suffix;
}

// ---- Progress ----

void CServerDiffTypeBaseFrame::SetProgressPos(unsigned channel, const std::wstring& text, std::uint32_t position)
{
    if (channel >= m_progress.size())
        return;
    CVLightLockGuard guard(m_progressLocks[channel]);
    m_progress[channel].text = text;
    m_progress[channel].position = position;
}

void CServerDiffTypeBaseFrame::SetProgressRange(unsigned channel, const std::wstring& text, std::uint32_t range)
{
    if (channel >= m_progress.size())
        return;
    CVLightLockGuard guard(m_progressLocks[channel]);
    m_progress[channel].text = text;
    m_progress[channel].range = range;
}

void CServerDiffTypeBaseFrame::SetProgressText(unsigned channel, const std::wstring& text)
{
    if (channel >= m_progress.size())
        return;
    CVLightLockGuard guard(m_progressLocks[channel]);
    m_progress[channel].text = text;
}

bool CServerDiffTypeBaseFrame::PostProgressPos(unsigned channel, const std::wstring& text, std::uint32_t position)
{
    if (channel >= m_progress.size())
        return false;
    SetProgressPos(channel, text, position);
    return PostMessageW(m_hWnd, m_stcuiUpdateGUI, kShowPosition, static_cast<LPARAM>(channel)) != FALSE;
}

bool CServerDiffTypeBaseFrame::PostProgressRange(unsigned channel, const std::wstring& text, std::uint32_t range)
{
    if (channel >= m_progress.size())
        return false;
    SetProgressRange(channel, text, range);
    return PostMessageW(m_hWnd, m_stcuiUpdateGUI, kShowRange, static_cast<LPARAM>(channel)) != FALSE;
}

bool CServerDiffTypeBaseFrame::PostProgressText(unsigned channel, const std::wstring& text)
{
    if (channel >= m_progress.size())
        return false;
    SetProgressText(channel, text);
    return PostMessageW(m_hWnd, m_stcuiUpdateGUI, kShowText, static_cast<LPARAM>(channel)) != FALSE;
}

CServerDiffTypeBaseFrame::SProgress CServerDiffTypeBaseFrame::GetProgress(unsigned channel)
{
    if (channel >= m_progress.size())
        return {};
    CVLightLockGuard guard(m_progressLocks[channel]);
    return m_progress[channel];
}

LRESULT CServerDiffTypeBaseFrame::OnMsgUpdateGUI(WPARAM wParam, LPARAM lParam)
{
    if (lParam < 0 || static_cast<std::size_t>(lParam) >= m_progress.size() || wParam < kShowPosition ||
        wParam > kShowText || !m_hWnd)
        return 0;
    const auto channel = static_cast<unsigned>(lParam);
    const SProgress record = GetProgress(channel);
    CProgressCtrl* progress = nullptr;
    if (channel == kChannelCompare) {
        if (!kez::serverdiff::HasTabWindow(m_pTabFrame))
            return 0;
        kez::serverdiff::SetTabStatusText(m_pTabFrame, record.text);
        progress = kez::serverdiff::GetTabProgress(m_pTabFrame);
    } else {
        CServerDiffTypeBaseView* view = ViewOfChannel(channel);
        if (!view)
            return 0;
        view->GetStatusBar().SetText(record.text.c_str(), 0, 0);
        progress = view->GetProgress();
    }
    if (!progress || !progress->GetSafeHwnd())
        return 0;
    if (wParam == kShowPosition)
        progress->SetPos(static_cast<int>(std::min<std::uint32_t>(record.position, INT_MAX)));
    else if (wParam == kShowRange)
        progress->SetRange32(0, static_cast<int>(std::min<std::uint32_t>(record.range, INT_MAX)));
    return 0;
}

bool CServerDiffTypeBaseFrame::AppendResultRow(CRowForVListCtrl* row)
{
    if (!row || !m_pLeftView)
        return false;
    CVListCtrl& list = m_pLeftView->GetList();
    const std::lock_guard<std::recursive_mutex> lock(list.GetRowLock());
    return list.AddRow(row, false);
}

// ---- Run ----

bool CServerDiffTypeBaseFrame::PrepareRetrieveManagers()
{
    CServerDiffOptionsView* options = GetOptionsView();
    if (!options || !m_pLeftRetrieve || !m_pRightRetrieve)
        return false;
    const SServerDiffSide& left = kez::serverdiff::GetSide(*options, true);
    const SServerDiffSide& right = kez::serverdiff::GetSide(*options, false);
    return m_pLeftRetrieve->InitSide(this, left.handle, left.session, true) &&
           m_pRightRetrieve->InitSide(this, right.handle, right.session, false);
}

bool CServerDiffTypeBaseFrame::PrepareCompareManager()
{
    return m_pCompare && m_pCompare->Init(this);
}

bool CServerDiffTypeBaseFrame::PrepareRun()
{
    bool prepared = false;
    const auto prepare = [this, &prepared] {
        // A run that has not ended keeps its managers.
        prepared = m_hWnd && !IsRunning() && PrepareRetrieveManagers();
    };
    if (kez::ui::IsUiThread())
        prepare();
    else if (!kez::ui::RunOnUiThread(prepare))
        return false;
    return prepared;
}

void CServerDiffTypeBaseFrame::StartRun()
{
    if (kez::ui::IsUiThread())
        StartRunHere();
    else
        kez::ui::RunOnUiThread([this] { StartRunHere(); });
}

void CServerDiffTypeBaseFrame::StartRunHere()
{
    if (!m_hWnd || !m_pLeftView || !m_pRightView || !m_pLeftRetrieve || !m_pRightRetrieve || !m_pCompare) {
        KEZ_REPORT_ERROR(KezDebug::eFailedPrecondition, L"A run needs the frame's window and managers", true);
        if (m_hRunFinished)
            SetEvent(m_hRunFinished);
        return;
    }
    m_bCancelRequested = false;
    kez::serverdiff::SetTabStatusText(m_pTabFrame, L"");
    if (CProgressCtrl* progress = kez::serverdiff::GetTabProgress(m_pTabFrame))
        progress->SetPos(0);

    // Found here, on the UI thread, before any thread of the run asks for it.
    GetOptionsView();
    const COLORREF color = GetTitleColor(m_pLeftRetrieve->GetSession(), m_pLeftRetrieve->GetSideHandle(),
                                         m_pRightRetrieve->GetSession(), m_pRightRetrieve->GetSideHandle());
    for (auto [view, side] : {std::pair{m_pLeftView, m_pLeftRetrieve}, std::pair{m_pRightView, m_pRightRetrieve}}) {
        view->GetTitle().SetTextColor(IsServerSide(side->GetSideHandle()) ? color : kTitleArchive);
        view->GetTitle().SetWindowTextW(GetSideTitle(*side).c_str());
        view->GetStatusBar().SetText(L"", 0, 0);
        if (CProgressCtrl* progress = view->GetProgress()) {
            progress->SetPos(0);
            progress->ShowWindow(SW_SHOW);
        }
    }
    ResetResults();
    m_bLeftRetrieved = false;
    m_bRightRetrieved = false;
    StartRetrieveThreads();
    m_pLeftRetrieve->Start(INFINITE);
    m_pRightRetrieve->Start(INFINITE);
}

LRESULT CServerDiffTypeBaseFrame::OnMsgRetrieveDataLeftFinished(WPARAM wParam, LPARAM lParam)
{
    OnRetrievalFinished(true, wParam, lParam);
    return 0;
}

LRESULT CServerDiffTypeBaseFrame::OnMsgRetrieveDataRightFinished(WPARAM wParam, LPARAM lParam)
{
    OnRetrievalFinished(false, wParam, lParam);
    return 0;
}

void CServerDiffTypeBaseFrame::OnRetrievalFinished(bool left, WPARAM wParam, LPARAM lParam)
{
    if (wParam == 0 || lParam != 0)
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion,
                         left ? L"Unexpected parameters of the left retrieval's end"
                              : L"Unexpected parameters of the right retrieval's end",
                         true);
    bool& retrieved = left ? m_bLeftRetrieved : m_bRightRetrieved;
    if (retrieved) {
        // Not this run's: the compare starts once.
        KEZ_REPORT_ERROR(KezDebug::eFailedPrecondition,
                         left ? L"The left retrieval has ended already" : L"The right retrieval has ended already",
                         true);
        return;
    }
    retrieved = true;
    if (left)
        ShowRetrieveResultLeft();
    else
        ShowRetrieveResultRight();
    CServerDiffTypeBaseView* view = left ? m_pLeftView : m_pRightView;
    if (view && view->GetProgress())
        view->GetProgress()->ShowWindow(SW_HIDE);
    if (m_bLeftRetrieved && m_bRightRetrieved)
        StartCompareIfReady();
}

namespace {

// A side's done count of its total in part 0 of its view's status bar and on its progress bar.
void ShowRetrieveResult(CServerDiffTypeBaseView* view, const CRetrieveDataThreadManager* manager)
{
    if (!view || !manager)
        return;
    view->GetStatusBar().SetText(
        (KezUtilities::FormatNumber(manager->m_nDone) + L" of " + KezUtilities::FormatNumber(manager->m_nTotal))
            .c_str(),
        0, 0);
    if (CProgressCtrl* progress = view->GetProgress())
        progress->SetPos(ClampToInt(manager->m_nDone));
}

} // namespace

void CServerDiffTypeBaseFrame::ShowRetrieveResultLeft()
{
    ShowRetrieveResult(m_pLeftView, m_pLeftRetrieve);
}

void CServerDiffTypeBaseFrame::ShowRetrieveResultRight()
{
    ShowRetrieveResult(m_pRightView, m_pRightRetrieve);
}

void CServerDiffTypeBaseFrame::StartCompareIfReady()
{
    if (!m_bLeftRetrieved || !m_bRightRetrieved) {
        KEZ_REPORT_ERROR(KezDebug::eFailedPrecondition, L"The compare waits for both retrievals", true);
        return;
    }
    m_bCompared = false;
    const bool stopped = m_bCancelRequested || !m_pLeftRetrieve || !m_pRightRetrieve || m_pLeftRetrieve->IsStopped() ||
                         m_pRightRetrieve->IsStopped();
    if (!stopped && PrepareCompareManager()) {
        m_pLeftView->GetList().SetRedraw(FALSE);
        m_pRightView->GetList().SetRedraw(FALSE);
        for (auto [view, side] : {std::pair{m_pLeftView, m_pLeftRetrieve}, std::pair{m_pRightView, m_pRightRetrieve}})
            view->GetStatusBar().SetText(GetSideStatusText(side->GetSideHandle()).c_str(), 1, 0);
        if (CProgressCtrl* progress = kez::serverdiff::GetTabProgress(m_pTabFrame)) {
            progress->SetRange32(0, 0);
            progress->ShowWindow(SW_SHOW);
        }
        StartCompareThread();
        m_pCompare->Start(INFINITE);
        return;
    }
    m_bCompared = true;
    OnRunFinished();
    SetEvent(m_hRunFinished);
}

LRESULT CServerDiffTypeBaseFrame::OnMsgCompareDataFinished(WPARAM wParam, LPARAM lParam)
{
    if (wParam == 0 || lParam != 0)
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"Unexpected parameters of the compare's end", true);
    if (!m_bLeftRetrieved || !m_bRightRetrieved || m_bCompared) {
        // Not this run's: the run ends once.
        KEZ_REPORT_ERROR(KezDebug::eFailedPrecondition, L"No compare of this run is running", true);
        return 0;
    }
    m_bCompared = true;
    CVListCtrl& left = m_pLeftView->GetList();
    CVListCtrl& right = m_pRightView->GetList();
    left.SetItemCountEx(static_cast<int>(left.GetRowCount()), LVSICF_NOINVALIDATEALL);
    m_pRightView->TakeRowsFrom(left);
    OnRunFinished();
    left.SetRedraw(TRUE);
    right.SetRedraw(TRUE);
    left.Invalidate();
    right.Invalidate();
    // The information row of sides that cannot be compared (a list of one column) is no result.
    const int results = left.GetColumnCount() >= 2 ? std::max(left.GetItemCount(), 0) : 0;
    kez::serverdiff::SetTabStatusText(m_pTabFrame,
                                      GetResultText(static_cast<std::uint64_t>(results), GetShowDifferences()));
    if (CProgressCtrl* progress = kez::serverdiff::GetTabProgress(m_pTabFrame))
        progress->ShowWindow(SW_HIDE);
    SetEvent(m_hRunFinished);
    return 0;
}

void CServerDiffTypeBaseFrame::CancelRun()
{
    bool stopped = false;
    for (CCompareDataThreadManager* manager : {static_cast<CCompareDataThreadManager*>(m_pLeftRetrieve),
                                               static_cast<CCompareDataThreadManager*>(m_pRightRetrieve), m_pCompare})
        if (manager && manager->Stop())
            stopped = true;
    if (IsRunning())
        m_bCancelRequested = true;
    if (!stopped || !m_hWnd)
        return;
    // The wait cursor shows for a moment while the threads end; the UI thread goes on.
    if (!m_bCancelCursor) {
        m_bCancelCursor = true;
        CWaitCursor::BeginWait();
    }
    SetTimer(kCancelCursorTimer, kCancelCursorMs);
}

void CServerDiffTypeBaseFrame::CancelRunAndWait()
{
    CancelRun();
    for (CCompareDataThreadManager* manager : {static_cast<CCompareDataThreadManager*>(m_pLeftRetrieve),
                                               static_cast<CCompareDataThreadManager*>(m_pRightRetrieve), m_pCompare})
        if (manager)
            manager->WaitForThreadsToEnd();
}

// ---- Columns and layouts ----

std::vector<std::uint32_t> CServerDiffTypeBaseFrame::GetRightColumnIds(const std::vector<std::uint32_t>& columnIds)
{
    std::vector<std::uint32_t> ids;
    ids.reserve(columnIds.size());
    for (std::uint32_t id : columnIds)
        ids.push_back(id == kez::serverdiff::kKeyColumn ? id : id + kez::serverdiff::kRightColumnOffset);
    return ids;
}

namespace {

void ShowColumns(CVListCtrl& list, const std::vector<std::uint32_t>& columnIds)
{
    list.RemoveAllColumns();
    if (columnIds.empty()) {
        list.DisplayAllColumns();
        return;
    }
    for (std::uint32_t id : columnIds)
        list.DisplayColumn(static_cast<std::int32_t>(id), true);
}

} // namespace

void CServerDiffTypeBaseFrame::ShowColumnsLeft(const std::vector<std::uint32_t>& columnIds)
{
    if (m_pLeftView)
        ShowColumns(m_pLeftView->GetList(), columnIds);
}

void CServerDiffTypeBaseFrame::ShowColumnsRight(const std::vector<std::uint32_t>& columnIds)
{
    if (m_pRightView)
        ShowColumns(m_pRightView->GetList(), GetRightColumnIds(columnIds));
}

void CServerDiffTypeBaseFrame::LoadListLayouts(const std::wstring& key)
{
    if (m_pLeftView)
        m_pLeftView->GetList().LoadSettingsFromRegistry(key, m_strLayoutKey + L"\\left");
    if (m_pRightView)
        m_pRightView->GetList().LoadSettingsFromRegistry(key, m_strLayoutKey + L"\\right");
}

void CServerDiffTypeBaseFrame::SaveListLayouts(const std::wstring& key)
{
    if (m_pLeftView)
        m_pLeftView->GetList().SaveSettingsToRegistry(key, m_strLayoutKey + L"\\left");
    if (m_pRightView)
        m_pRightView->GetList().SaveSettingsToRegistry(key, m_strLayoutKey + L"\\right");
}

// ---- The two lists together ----

void CServerDiffTypeBaseFrame::SyncHorzScroll(CServerDiffTypeBaseView* view, CVListCtrl* list) const
{
    if (CServerDiffTypeBaseView* other = GetOtherView(view); other && list)
        other->ScrollHorzLike(*list);
}

void CServerDiffTypeBaseFrame::SyncVertScroll(CServerDiffTypeBaseView* view, CVListCtrl* list, int index,
                                              bool select) const
{
    if (CServerDiffTypeBaseView* other = GetOtherView(view); other && list)
        other->ScrollVertLike(*list, index, select);
}

void CServerDiffTypeBaseFrame::OnSortStarted(CServerDiffTypeBaseView* view) const
{
    if (CServerDiffTypeBaseView* other = GetOtherView(view))
        other->SuspendSorting();
}

void CServerDiffTypeBaseFrame::OnSortEnded(CServerDiffTypeBaseView* view, CVListCtrl* list) const
{
    if (CServerDiffTypeBaseView* other = GetOtherView(view); other && list)
        other->TakeRowsFrom(*list);
}
