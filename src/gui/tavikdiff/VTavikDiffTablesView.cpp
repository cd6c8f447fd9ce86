#include "gui/tavikdiff/VTavikDiffTablesView.h"

IMPLEMENT_DYNCREATE(CVTavikDiffTablesView, "CVTavikDiffTablesView", CView)

BEGIN_MESSAGE_MAP(CVTavikDiffTablesView, CResizableFormView)
END_MESSAGE_MAP()

CVTavikDiffTablesView::CVTavikDiffTablesView() : CResizableFormView(kez::tavikdiff::kIddTables) {}

CVTavikDiffTablesView::~CVTavikDiffTablesView() = default;

BOOL CVTavikDiffTablesView::PreCreateWindow(CREATESTRUCT& cs)
{
    return CResizableFormView::PreCreateWindow(cs);
}

void CVTavikDiffTablesView::OnInitialUpdate()
{
    CResizableFormView::OnInitialUpdate();
}

void CVTavikDiffTablesView::SetTables(const KezQZTavikDiff::TableMap&) {}

void CVTavikDiffTablesView::ClearRows() {}

void CVTavikDiffTablesView::RequestDetailsOfTable(bool, const CUUID&) {}
