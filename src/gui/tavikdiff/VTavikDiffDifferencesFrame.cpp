#include "gui/tavikdiff/VTavikDiffDifferencesFrame.h"

BEGIN_MESSAGE_MAP(CVTavikDiffDifferencesFrame, CResizableFrame)
END_MESSAGE_MAP()

CVTavikDiffDifferencesFrame::CVTavikDiffDifferencesFrame(const CUUID& tableId, bool differencesOnly)
    : m_tableId(tableId), m_bDifferencesOnly(differencesOnly)
{
}

CVTavikDiffDifferencesFrame::~CVTavikDiffDifferencesFrame() = default;

BOOL CVTavikDiffDifferencesFrame::PreCreateWindow(CREATESTRUCT& cs)
{
    return CResizableFrame::PreCreateWindow(cs);
}

BOOL CVTavikDiffDifferencesFrame::OnCreateClient(LPCREATESTRUCT, CCreateContext*)
{
    return TRUE;
}

void CVTavikDiffDifferencesFrame::OnSize(UINT nType, int cx, int cy)
{
    HandleSize(nType, MAKELPARAM(cx, cy));
}

void CVTavikDiffDifferencesFrame::OnClose() {}
