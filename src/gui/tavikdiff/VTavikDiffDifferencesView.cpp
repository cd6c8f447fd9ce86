#include "gui/tavikdiff/VTavikDiffDifferencesView.h"

IMPLEMENT_DYNCREATE(CVTavikDiffDifferencesView, "CVTavikDiffDifferencesView", CView)

BEGIN_MESSAGE_MAP(CVTavikDiffDifferencesView, CResizableFormView)
END_MESSAGE_MAP()

CVTavikDiffDifferencesView::CVTavikDiffDifferencesView() : CResizableFormView(kez::tavikdiff::kIddDifferences) {}

CVTavikDiffDifferencesView::~CVTavikDiffDifferencesView() = default;

CVTavikDiffView* CVTavikDiffDifferencesView::GetDiffView() const
{
    return nullptr;
}

CVTavikDiffFrame* CVTavikDiffDifferencesView::GetDiffFrame() const
{
    return nullptr;
}

BOOL CVTavikDiffDifferencesView::PreCreateWindow(CREATESTRUCT& cs)
{
    return CResizableFormView::PreCreateWindow(cs);
}

void CVTavikDiffDifferencesView::OnInitialUpdate()
{
    CResizableFormView::OnInitialUpdate();
}
