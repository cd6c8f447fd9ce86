#include "gui/tavikdiff/TavikDiffIcon.h"

#include "gui/platform/ui/MessageMap.h"

BEGIN_MESSAGE_MAP(CIcon, CStatic)
ON_WM_PAINT()
ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

CIcon::CIcon() = default;

CIcon::~CIcon() = default;

void CIcon::SetState(int state)
{
    m_iState = state;
}

void CIcon::OnPaint() {}

BOOL CIcon::OnEraseBkgnd(CDC*)
{
    return TRUE;
}
