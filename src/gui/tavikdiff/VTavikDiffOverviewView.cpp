#include "gui/tavikdiff/VTavikDiffOverviewView.h"

#include "base/servers/KezDbServer.h"
#include "base/servers/KezDbServerBase.h"
#include "gui/platform/ui/ComboBoxDefs.h"
#include "gui/platform/ui/MessageMap.h"
#include "gui/tavikdiff/VTavikDiffThread.h"

IMPLEMENT_DYNCREATE(CVTavikDiffOverviewView, "CVTavikDiffOverviewView", CView)

namespace {

// The ids of the window's registered messages, read when the first view is built (the
// message map skips an id of 0).
UINT s_msgThreadProgress = 0;
UINT s_msgThreadLog = 0;
UINT s_msgThreadDone = 0;
UINT s_msgThreadCancel = 0;
UINT s_msgConnectionLost = 0;
UINT s_msgServerChanged = 0;
UINT s_msgUpdateUI = 0;

void ReadMessageIds()
{
    using namespace kez::tavikdiff;
    s_msgThreadProgress = GetTavikDiffMsgProgress();
    s_msgThreadLog = GetTavikDiffMsgLog();
    s_msgThreadDone = GetTavikDiffMsgDone();
    s_msgThreadCancel = GetTavikDiffMsgCancel();
    s_msgConnectionLost = GetTavikDiffMsgConnectionLost();
    s_msgServerChanged = GetTavikDiffMsgServerChanged();
    s_msgUpdateUI = GetTavikDiffMsgUpdateUI();
}

} // namespace

BEGIN_MESSAGE_MAP(CVTavikDiffOverviewView, CResizableFormView)
ON_WM_CTLCOLOR()
ON_WM_TIMER()
ON_WM_DESTROY()
ON_CONTROL(CBN_SELCHANGE, CVTavikDiffOverviewView::kIdCbServerLeft, &CVTavikDiffOverviewView::OnSelChangeLeftServer)
ON_CONTROL(CBN_SELCHANGE, CVTavikDiffOverviewView::kIdCbServerRight, &CVTavikDiffOverviewView::OnSelChangeRightServer)
ON_COMMAND(CVTavikDiffOverviewView::kIdPbLock, &CVTavikDiffOverviewView::OnLockDatabase)
ON_COMMAND(CVTavikDiffOverviewView::kIdPbCompare, &CVTavikDiffOverviewView::OnCheckDifferences)
ON_COMMAND(CVTavikDiffOverviewView::kIdPbDeployRight, &CVTavikDiffOverviewView::OnDeployLeftToRight)
ON_COMMAND(CVTavikDiffOverviewView::kIdPbDeployLeft, &CVTavikDiffOverviewView::OnDeployRightToLeft)
ON_REGISTERED_MESSAGE(s_msgThreadProgress, &CVTavikDiffOverviewView::OnMsgThreadProgress)
ON_REGISTERED_MESSAGE(s_msgThreadLog, &CVTavikDiffOverviewView::OnMsgThreadLog)
ON_REGISTERED_MESSAGE(s_msgThreadDone, &CVTavikDiffOverviewView::OnMsgThreadDone)
ON_REGISTERED_MESSAGE(s_msgThreadCancel, &CVTavikDiffOverviewView::OnMsgThreadCancel)
ON_REGISTERED_MESSAGE(s_msgConnectionLost, &CVTavikDiffOverviewView::OnMsgConnectionLost)
ON_REGISTERED_MESSAGE(s_msgServerChanged, &CVTavikDiffOverviewView::OnMsgServerChanged)
ON_REGISTERED_MESSAGE(s_msgUpdateUI, &CVTavikDiffOverviewView::OnMsgUpdateUI)
ON_REGISTERED_MESSAGE(CKezDbServerList::m_msgAttachServer, &CVTavikDiffOverviewView::OnMsgAttachServer)
ON_REGISTERED_MESSAGE(IVUpdateInDBEngineReceiverWin::m_stcuiMessageIdRowNew, &CVTavikDiffOverviewView::OnRowChanged)
ON_REGISTERED_MESSAGE(IVUpdateInDBEngineReceiverWin::m_stcuiMessageIdRowUpdate, &CVTavikDiffOverviewView::OnRowChanged)
ON_REGISTERED_MESSAGE(IVUpdateInDBEngineReceiverWin::m_stcuiMessageIdRowDelete, &CVTavikDiffOverviewView::OnRowChanged)
END_MESSAGE_MAP()

CVTavikDiffOverviewView::CVTavikDiffOverviewView()
    : CResizableFormView(kez::tavikdiff::kIddOverview),
      CKezDbServerListForCbServer(&m_cbLeft, true, true, false, false), m_updateReceiver(*this, m_hWnd)
{
    ReadMessageIds();
}

CVTavikDiffOverviewView::~CVTavikDiffOverviewView() = default;

void CVTavikDiffOverviewView::OnInitialUpdate()
{
    CResizableFormView::OnInitialUpdate();
}

bool CVTavikDiffOverviewView::SelectLeftServer(std::uint16_t)
{
    return false;
}

bool CVTavikDiffOverviewView::SelectRightServer(std::uint16_t)
{
    return false;
}

void CVTavikDiffOverviewView::OnSelChangeLeftServer() {}

void CVTavikDiffOverviewView::OnSelChangeRightServer() {}

void CVTavikDiffOverviewView::ResetResults() {}

void CVTavikDiffOverviewView::ResetWatchedTables() {}

void CVTavikDiffOverviewView::ShowOverview(const KezQZTavikDiff::OverviewMap&, const KezQZTavikDiff::OverviewMap&) {}

void CVTavikDiffOverviewView::SetOverviewRow(bool, int, const KezQZTavikDiff::STavikOverview*, bool) {}

void CVTavikDiffOverviewView::RemoveServerFromLists(std::uint16_t) {}

bool CVTavikDiffOverviewView::CanLockDatabase()
{
    return false;
}

bool CVTavikDiffOverviewView::CanDeploy(bool)
{
    return false;
}

void CVTavikDiffOverviewView::UpdateCommandState() {}

void CVTavikDiffOverviewView::OnNotification(const SConnectionLostPara&) {}

void CVTavikDiffOverviewView::OnNotification(const SServerChangedPara&) {}

LRESULT CVTavikDiffOverviewView::OnMsgConnectionLost(WPARAM, LPARAM)
{
    return 0;
}

LRESULT CVTavikDiffOverviewView::OnMsgServerChanged(WPARAM, LPARAM)
{
    return 0;
}

LRESULT CVTavikDiffOverviewView::OnMsgUpdateUI(WPARAM, LPARAM)
{
    return 0;
}

LRESULT CVTavikDiffOverviewView::OnMsgAttachServer(WPARAM, LPARAM)
{
    return 0;
}

CKezDbI::EServerType CVTavikDiffOverviewView::GetServerTypeOf(CKezDbI& server)
{
    return server.GetServerType();
}

bool CVTavikDiffOverviewView::IsDeployPartnerOf(CKezDbI& server, CKezDbI& other)
{
    return server.IsDeployPartner(&other);
}

bool CVTavikDiffOverviewView::IsDeployReplicationServerOf(CKezDbI& server)
{
    return server.IsDeployReplicationServer();
}

std::uint32_t CVTavikDiffOverviewView::GetSessionPriorityOf(CKezDbI& server)
{
    return server.GetSessionPriority();
}

bool CVTavikDiffOverviewView::CanAttachServer(std::uint16_t&)
{
    return true;
}

bool CVTavikDiffOverviewView::OnPostAttachServer(CKezDbServer*)
{
    return true;
}

bool CVTavikDiffOverviewView::OnPreDetachServer(CKezDbServer*)
{
    return true;
}

HBRUSH CVTavikDiffOverviewView::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor)
{
    return CResizableFormView::OnCtlColor(pDC, pWnd, nCtlColor);
}
