#include "gui/tavikdiff/VTavikDiffFrame.h"

BEGIN_MESSAGE_MAP(CVTavikDiffFrame, CVFrameWithDockableChilds)
ON_WM_CREATE()
ON_WM_CLOSE()
END_MESSAGE_MAP()

CVTavikDiffDockablePanesManager::~CVTavikDiffDockablePanesManager() = default;

bool CVTavikDiffDockablePanesManager::DoCreateDockablePanes(CFrameWndEx* /*frame*/)
{
    return true;
}

CVTavikDiffFrame::CVTavikDiffFrame() : IVWindowManaged(&kez::tavikdiff::kWindowId, &m_hWnd) {}

CVTavikDiffFrame::~CVTavikDiffFrame() = default;

void CVTavikDiffFrame::Display(CWnd* /*pParent*/) {}

CVTavikDiffFrame* CVTavikDiffFrame::GetFrame(bool /*report*/)
{
    return nullptr;
}

CVTavikDiffOverviewPane* CVTavikDiffFrame::GetOverviewPane()
{
    return nullptr;
}

CVTavikDiffTablesPane* CVTavikDiffFrame::GetTablesPane(bool /*left*/)
{
    return nullptr;
}

CVTavikDiffOverviewView* CVTavikDiffFrame::GetOverviewView()
{
    return nullptr;
}

CVTavikDiffTablesView* CVTavikDiffFrame::GetTablesView(bool /*left*/)
{
    return nullptr;
}

CVTavikDiffView* CVTavikDiffFrame::GetDiffView()
{
    return nullptr;
}

bool CVTavikDiffFrame::IsLocked()
{
    return false;
}

bool CVTavikDiffFrame::IsBusy()
{
    return false;
}

void CVTavikDiffFrame::ClearTables() {}

void CVTavikDiffFrame::CloseAllDifferences() {}

void CVTavikDiffFrame::FillTables(const KezQZTavikDiff::TableMap& /*left*/, const KezQZTavikDiff::TableMap& /*right*/)
{
}

void CVTavikDiffFrame::RequestTableDetails(const CUUID& /*tableId*/, const std::wstring& /*tableName*/,
                                           bool /*differencesOnly*/)
{
}

void CVTavikDiffFrame::RefreshOutdated(const CUUID& /*tableId*/) {}

bool CVTavikDiffFrame::OnServerAttached(const HWND* /*windowHandleLocation*/, const unsigned short* /*serverHandle*/,
                                        bool /*flag*/)
{
    return false;
}

bool CVTavikDiffFrame::OnServerDetached(const unsigned short* /*serverHandle*/, bool /*flag*/)
{
    return false;
}

bool CVTavikDiffFrame::CanCloseOnExit()
{
    return true;
}

BOOL CVTavikDiffFrame::PreTranslateMessage(MSG* pMsg)
{
    return CFrameWndEx::PreTranslateMessage(pMsg);
}

void CVTavikDiffFrame::OnClose()
{
    DestroyWindow();
}

BOOL CVTavikDiffFrame::PreCreateWindow(CREATESTRUCT& cs)
{
    return CVFrameWndEx::PreCreateWindow(cs);
}

int CVTavikDiffFrame::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    return CVFrameWithDockableChilds::OnCreate(lpCreateStruct);
}
