/*
 * Keeps a divider's side and the orientation derived from it in step.
 */
#include "gui/platform/ui/PaneDivider.h"

IMPLEMENT_SERIAL(CPaneDivider, "CPaneDivider", CBasePane, 1)

const CRuntimeClass* CPaneDivider::m_pSliderRTC = nullptr;

CPaneDivider::CPaneDivider() = default;

CPaneDivider::CPaneDivider(BOOL bDefaultSlider, CWnd* pParent) : m_bDefaultDivider(bDefaultSlider) {}

CPaneDivider::~CPaneDivider() = default;

void CPaneDivider::SetAlignment(DWORD dwAlignment)
{
    m_dwAlignment = dwAlignment & CBRS_ALIGN_ANY;
    // A top or bottom side gives SS_HORZ; left, right or no side gives SS_VERT.
    m_dwDividerStyle = (m_dwAlignment & CBRS_ORIENT_HORZ) ? SS_HORZ : SS_VERT;
}
