#include "gui/tavikdiff/VTavikDiffView.h"

#include "gui/tavikdiff/VTavikDiffDifferencesFrame.h"

IMPLEMENT_DYNCREATE(CVTavikDiffView, "CVTavikDiffView", CView)

BEGIN_MESSAGE_MAP(CVTavikDiffView, CResizableFormView)
ON_WM_CREATE()
ON_WM_SIZE()
ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

CVTavikDiffView::CVTavikDiffView() : CResizableFormView(kez::tavikdiff::kIddDiffView) {}

CVTavikDiffView::~CVTavikDiffView() = default;

CVTavikDiffDifferencesFrame* CVTavikDiffView::GetOrCreateDifferencesFrame(const CUUID& /*tableId*/,
                                                                          bool /*differencesOnly*/,
                                                                          const std::wstring& /*tableName*/)
{
    return nullptr;
}

CVTavikDiffDifferencesFrame* CVTavikDiffView::FindDifferencesTab(const CUUID& /*tableId*/, bool /*differencesOnly*/,
                                                                 bool /*activate*/, bool /*skipOutdated*/)
{
    return nullptr;
}

bool CVTavikDiffView::CloseDifferencesTab(const CUUID& /*tableId*/, bool /*differencesOnly*/)
{
    return false;
}

void CVTavikDiffView::MarkOutdated(const CUUID& /*tableId*/) {}

bool CVTavikDiffView::IsTableOutdated(const CUUID& /*tableId*/) const
{
    return false;
}

bool CVTavikDiffView::CollectOutdatedTabs(std::vector<SOutdatedTab>& tabs)
{
    return !tabs.empty();
}

CVTavikDiffDifferencesFrame* CVTavikDiffView::GetDifferencesFrameAt(int /*index*/)
{
    return nullptr;
}

int CVTavikDiffView::GetTabCount() const
{
    return 0;
}

void CVTavikDiffView::OnInitialUpdate()
{
    CResizableFormView::OnInitialUpdate();
}

CVTavikDiffDifferencesFrame* CVTavikDiffView::AddDifferencesTab(const CUUID& /*tableId*/, bool /*differencesOnly*/,
                                                                const std::wstring& /*tableName*/)
{
    return nullptr;
}

BOOL CVTavikDiffView::PreCreateWindow(CREATESTRUCT& cs)
{
    return CResizableFormView::PreCreateWindow(cs);
}

int CVTavikDiffView::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    return CResizableFormView::OnCreate(lpCreateStruct);
}

void CVTavikDiffView::OnSize(UINT nType, int cx, int cy)
{
    CResizableFormView::OnSize(nType, cx, cy);
}

BOOL CVTavikDiffView::OnEraseBkgnd(CDC* /*pDC*/)
{
    return TRUE;
}

LRESULT CVTavikDiffView::OnChangeActiveTab(WPARAM /*wParam*/, LPARAM /*lParam*/)
{
    return 0;
}
