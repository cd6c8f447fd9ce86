#include "gui/tavikdiff/TavikDiffIcon.h"

#include "gui/platform/ui/Gdi.h"
#include "gui/platform/ui/MessageMap.h"
#include "gui/platform/ui/Resources.h"

#include <QPainter>
#include <QPixmap>
#include <QWidget>

BEGIN_MESSAGE_MAP(CIcon, CStatic)
ON_WM_PAINT()
ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

CIcon::CIcon() = default;

CIcon::~CIcon() = default;

void CIcon::SetState(int state)
{
    if (state == m_iState)
        return;
    m_iState = state;
    if (GetSafeHwnd())
        Invalidate();
}

void CIcon::OnPaint()
{
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    QPainter* painter = dc.Painter();
    // Without a brush the control's own background, as the painting is opaque.
    if (!OnEraseBkgnd(&dc) && painter && GetWidget())
        painter->fillRect(QRect(client.left, client.top, client.Width(), client.Height()),
                          GetWidget()->palette().color(GetWidget()->backgroundRole()));
    if (!painter || (m_iState != eStateEqual && m_iState != eStateDifferent))
        return;
    // Made on first use: pictures need the GUI thread's application.
    static const QPixmap equal = kez::ui::ThemePixmap(kPictureEqual, kCellSize, kCellSize);
    static const QPixmap different = kez::ui::ThemePixmap(kPictureDifferent, kCellSize, kCellSize);
    // A side of the cell's size or less starts at the edge.
    const int x = client.Width() > kCellSize ? (client.Width() - kCellSize) / 2 : 0;
    const int y = client.Height() > kCellSize ? (client.Height() - kCellSize) / 2 : 0;
    painter->drawPixmap(QRect(client.left + x, client.top + y, kCellSize, kCellSize),
                        m_iState == eStateEqual ? equal : different);
}

BOOL CIcon::OnEraseBkgnd(CDC* pDC)
{
    if (!m_hBrush || !pDC)
        return FALSE;
    CRect client;
    GetClientRect(&client);
    pDC->FillRect(&client, CBrush::FromHandle(m_hBrush));
    return TRUE;
}
