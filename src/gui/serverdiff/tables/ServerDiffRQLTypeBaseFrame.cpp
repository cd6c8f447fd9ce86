#include "gui/serverdiff/tables/ServerDiffRQLTypeBaseFrame.h"

#include "base/abstractdata/Row.h"
#include "base/platform/kezdbi/VDBEngine.h"

IMPLEMENT_DYNAMIC(CServerDiffRQLTypeBaseFrame, "CServerDiffRQLTypeBaseFrame", CServerDiffTypeBaseFrame)

CRetrieveRQLDataThreadManager::CRetrieveRQLDataThreadManager() = default;
CRetrieveRQLDataThreadManager::~CRetrieveRQLDataThreadManager() = default;

bool CRetrieveRQLDataThreadManager::InitSide(CServerDiffTypeBaseFrame* frame, std::uint16_t handle,
                                             CKezDbServerBase* session, bool isLeft)
{
    m_pEngine.reset();
    return CRetrieveDataThreadManager::InitSide(frame, handle, session, isLeft);
}

CVDBEngine* CRetrieveRQLDataThreadManager::GetEngine() const
{
    return m_pEngine.get();
}

CServerDiffRQLTypeBaseFrame* CRetrieveRQLDataThreadManager::GetRQLFrame() const
{
    return dynamic_cast<CServerDiffRQLTypeBaseFrame*>(GetFrame());
}

CServerDiffRQLTypeBaseFrame::CServerDiffRQLTypeBaseFrame(const wchar_t* kindKey) : CServerDiffTypeBaseFrame(kindKey) {}

CServerDiffRQLTypeBaseFrame::~CServerDiffRQLTypeBaseFrame()
{
    ClearMatchMap();
}

bool CServerDiffRQLTypeBaseFrame::IsComparisonSupported(CRetrieveRQLDataThreadManager*, CRetrieveRQLDataThreadManager*)
{
    return false;
}

void CServerDiffRQLTypeBaseFrame::AdjustColumns(std::vector<SVListCtrlColumn>&, CRetrieveRQLDataThreadManager&) {}

void CServerDiffRQLTypeBaseFrame::StartRetrieveThreads() {}
void CServerDiffRQLTypeBaseFrame::StartCompareThread() {}
bool CServerDiffRQLTypeBaseFrame::PrepareCompareManager()
{
    return CServerDiffTypeBaseFrame::PrepareCompareManager();
}
void CServerDiffRQLTypeBaseFrame::OnRunFinished()
{
    ClearMatchMap();
}
CRetrieveDataThreadManager* CServerDiffRQLTypeBaseFrame::CreateRetrieveManager()
{
    return new CRetrieveRQLDataThreadManager;
}
BOOL CServerDiffRQLTypeBaseFrame::PreCreateWindow(CREATESTRUCT& cs)
{
    const BOOL result = CServerDiffTypeBaseFrame::PreCreateWindow(cs);
    SetViewClass(GetViewRuntimeClass());
    return result;
}

unsigned CServerDiffRQLTypeBaseFrame::RetrieveThreadProc(void*)
{
    return 0;
}
unsigned CServerDiffRQLTypeBaseFrame::CompareThreadProc(void*)
{
    return 0;
}
bool CServerDiffRQLTypeBaseFrame::OnRowRetrieved(const CVDBRow*, void*)
{
    return false;
}
bool CServerDiffRQLTypeBaseFrame::ProcessRetrievedRow(const CVDBRow&, CRetrieveRQLDataThreadManager&)
{
    return false;
}
CRowColorable* CServerDiffRQLTypeBaseFrame::CompareRowWithStored(const std::vector<CVDBField>&, const CRow*, bool)
{
    return nullptr;
}
void CServerDiffRQLTypeBaseFrame::CompareUnmatchedRows(CCompareDataThreadManager&) {}

void CServerDiffRQLTypeBaseFrame::ClearMatchMap()
{
    m_matcher.Clear();
}

bool CServerDiffRQLTypeBaseFrame::HasNoResultColumns()
{
    return false;
}
bool CServerDiffRQLTypeBaseFrame::ShowsInfoColumnOnly()
{
    return false;
}
CRetrieveRQLDataThreadManager* CServerDiffRQLTypeBaseFrame::GetLeftRQLRetrieveManager() const
{
    return dynamic_cast<CRetrieveRQLDataThreadManager*>(GetLeftRetrieveManager());
}
CRetrieveRQLDataThreadManager* CServerDiffRQLTypeBaseFrame::GetRightRQLRetrieveManager() const
{
    return dynamic_cast<CRetrieveRQLDataThreadManager*>(GetRightRetrieveManager());
}
std::size_t CServerDiffRQLTypeBaseFrame::GetWaitingRowCount()
{
    return m_matcher.Size();
}
void CServerDiffRQLTypeBaseFrame::ShowInformationRow(const std::wstring&) {}
std::wstring CServerDiffRQLTypeBaseFrame::GetUserNameOnServer(CKezDbI*, long)
{
    return {};
}
