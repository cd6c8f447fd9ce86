/*
 * Paints a lamp and drives its blinking. The setters store their values and call Changed, which
 * brings the timer in line with the mode and requests a repaint; OnTimer flips the phase and
 * OnPaint draws in the colour GetDrawColor picks. Without a window the setters only store, and
 * OnCreate or PreSubclassWindow applies the stored state once there is one.
 */
#include "gui/platform/ui/Led.h"

#include "gui/platform/ui/Gdi.h"
#include "gui/platform/ui/MessageMap.h"

#include <QPainter>

#include <algorithm>

namespace {

bool IsColor(UINT nColor)
{
    return nColor == CLed::eRed || nColor == CLed::eGreen || nColor == CLed::eYellow || nColor == CLed::eBlue;
}

bool IsMode(UINT nMode)
{
    // The modes run from 0 to eBlink without gaps and the type is unsigned, so one comparison is
    // enough.
    return nMode <= CLed::eBlink;
}

bool IsShape(UINT nShape)
{
    return nShape == CLed::eRound || nShape == CLed::eSquare;
}

// Lit, then unlit, by colour index / 16.
constexpr COLORREF kLit[] = {RGB(255, 0, 0), RGB(0, 255, 0), RGB(255, 159, 0), RGB(0, 0, 255)};
constexpr COLORREF kUnlit[] = {RGB(128, 0, 0), RGB(0, 128, 0), RGB(128, 128, 0), RGB(0, 0, 128)};
constexpr COLORREF kDisabled = RGB(128, 128, 128);

} // namespace

BEGIN_MESSAGE_MAP(CLed, CWnd)
ON_WM_CREATE()
ON_WM_TIMER()
ON_WM_PAINT()
END_MESSAGE_MAP()

CLed::~CLed()
{
    if (m_hWnd)
        DestroyWindow();
}

void CLed::OnPaint()
{
    CPaintDC dc(this);
    QPainter* painter = dc.Painter();
    if (!painter)
        return;
    CRect client;
    GetClientRect(&client);
    const int side = std::min(client.Width(), client.Height());
    // The largest centred square: a client area of 40 by 20 gives a side of 20 starting at x 10, y
    // 0.
    const QRect cell((client.Width() - side) / 2, (client.Height() - side) / 2, side, side);
    painter->save();
    painter->setPen(Qt::NoPen);
    painter->setBrush(ToQColor(GetDrawColor()));
    if (m_nShape == eSquare) {
        painter->drawRect(cell.adjusted(1, 1, -1, -1));
    } else {
        painter->setRenderHint(QPainter::Antialiasing, true);
        painter->drawEllipse(cell.adjusted(1, 1, -1, -1));
    }
    painter->restore();
}

void CLed::PreSubclassWindow()
{
    // A newly attached window has no blink timer yet. A period left from an earlier window would
    // make Changed take the timer as running and not start it.
    m_nTimerMs = 0;
    Changed();
}

int CLed::OnCreate(LPCREATESTRUCT)
{
    m_nTimerMs = 0;
    Changed();
    return 0;
}

void CLed::SetLed(UINT nColor, UINT nMode, UINT nShape)
{
    if (IsColor(nColor))
        m_nColor = nColor;
    if (IsShape(nShape))
        m_nShape = nShape;
    // Only a real change of mode returns to the lit phase; setting eBlink again leaves the blink
    // where it is.
    if (IsMode(nMode) && nMode != m_nMode) {
        m_nMode = nMode;
        m_bBlinkLit = true;
    }
    Changed();
}

void CLed::SetColor(UINT nColor)
{
    SetLed(nColor, m_nMode, m_nShape);
}

void CLed::SetMode(UINT nMode)
{
    SetLed(m_nColor, nMode, m_nShape);
}

void CLed::SetShape(UINT nShape)
{
    SetLed(m_nColor, m_nMode, nShape);
}

void CLed::SetBlinkPeriod(UINT nMilliseconds)
{
    m_nBlinkMs = nMilliseconds == 0 ? kDefaultBlinkMs : nMilliseconds;
    Changed();
}

bool CLed::IsLit() const
{
    return m_nMode == eOn || (m_nMode == eBlink && m_bBlinkLit);
}

COLORREF CLed::GetDrawColor() const
{
    if (m_nMode == eDisabled)
        return kDisabled;
    // SetLed lets only the four known colours through, so the row stays within 0 to 3: eYellow,
    // 32, gives row 2.
    const UINT row = m_nColor / 16;
    return IsLit() ? kLit[row] : kUnlit[row];
}

void CLed::Changed()
{
    if (!m_hWnd)
        return;
    // A running blink keeps its rhythm while only colour or shape change.
    const UINT period = m_nMode == eBlink ? m_nBlinkMs : 0;
    // Starting to blink goes from 0 to the period, a new period sets the same timer again, and
    // leaving eBlink goes back to 0 and stops it.
    if (period != m_nTimerMs) {
        if (period != 0)
            SetTimer(kBlinkTimer, period);
        else
            KillTimer(kBlinkTimer);
        m_nTimerMs = period;
    }
    if (QWidget* widget = GetWidget())
        widget->update();
}

void CLed::OnTimer(UINT_PTR nIDEvent)
{
    if (nIDEvent != kBlinkTimer || m_nMode != eBlink)
        return;
    m_bBlinkLit = !m_bBlinkLit;
    if (QWidget* widget = GetWidget())
        widget->update();
}
