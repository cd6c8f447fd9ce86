#include "gui/serverdiff/tables/ServerDiffRQLTypeBaseView.h"

#include "gui/serverdiff/tables/ServerDiffRQLTypeBaseFrame.h"

IMPLEMENT_DYNAMIC(CServerDiffRQLTypeBaseView, "CServerDiffRQLTypeBaseView", CServerDiffTypeBaseView)

BEGIN_MESSAGE_MAP(CServerDiffRQLTypeBaseView, CServerDiffTypeBaseView)
ON_COMMAND(CServerDiffTypeBaseView::kCmdCopy, &CServerDiffRQLTypeBaseView::OnCommandDDCLcDiff)
ON_COMMAND(CServerDiffTypeBaseView::kCmdDelete, &CServerDiffRQLTypeBaseView::OnCommandDeleteLcDiff)
ON_NOTIFY(CServerDiffRQLTypeBaseView::kNotifyDelete, CServerDiffTypeBaseView::kListId,
          &CServerDiffRQLTypeBaseView::OnDeleteFromLcDiff)
END_MESSAGE_MAP()

CServerDiffRQLTypeBaseView::CServerDiffRQLTypeBaseView() = default;
CServerDiffRQLTypeBaseView::~CServerDiffRQLTypeBaseView() = default;

CServerDiffRQLTypeBaseFrame* CServerDiffRQLTypeBaseView::GetRQLFrame()
{
    return dynamic_cast<CServerDiffRQLTypeBaseFrame*>(GetFrame());
}

bool CServerDiffRQLTypeBaseView::PrepareRowForCopy(CRow&, std::uint16_t, std::uint16_t)
{
    return true;
}

void CServerDiffRQLTypeBaseView::ProcessRclickLcDiff(NMITEMACTIVATE*) {}

void CServerDiffRQLTypeBaseView::OnInitialUpdate()
{
    CServerDiffTypeBaseView::OnInitialUpdate();
}

void CServerDiffRQLTypeBaseView::OnCommandDDCLcDiff() {}
void CServerDiffRQLTypeBaseView::OnCommandDeleteLcDiff() {}

void CServerDiffRQLTypeBaseView::OnDeleteFromLcDiff(NMHDR*, LRESULT* pResult)
{
    OnCommandDeleteLcDiff();
    if (pResult != nullptr)
        *pResult = 0;
}

bool CServerDiffRQLTypeBaseView::PreparePopup(CMenu&, NMITEMACTIVATE*)
{
    return false;
}

void CServerDiffRQLTypeBaseView::SetResultInfo(const CVDBResultInfo& info)
{
    CVLightLockGuard guard(m_lockResultInfo);
    m_resultInfo = info;
}

CVDBResultInfo CServerDiffRQLTypeBaseView::GetResultInfo() const
{
    CVLightLockGuard guard(m_lockResultInfo);
    return m_resultInfo;
}
