/*
 * Drives a QProgressBar from range, position, step, text and marquee state held in the control
 * itself. Setters that affect the display change that state on the UI thread and then call Show,
 * which copies it to the widget; WindowProc translates the PBM_ messages into the same methods.
 * State set before the widget exists is kept and appears when CreateWidget calls Show.
 */
#include "gui/platform/ui/ProgressCtrl.h"

#include "gui/platform/ui/UiThread.h"

#include <QProgressBar>

#include <algorithm>

// The callers' lambdas capture locals by reference and the results are read right after, so fn
// must have finished when this returns.
template <class F> void CProgressCtrl::OnUiThread(F&& fn) const
{
    if (kez::ui::IsUiThread())
        fn();
    else
        kez::ui::RunOnUiThread(fn);
}

QWidget* CProgressCtrl::CreateWidget(const CREATESTRUCT& cs, QWidget* parentWidget)
{
    auto* bar = new QProgressBar(parentWidget);
    bar->setTextVisible(false);
    bar->setOrientation((cs.style & PBS_VERTICAL) ? Qt::Vertical : Qt::Horizontal);
    m_bar = bar;
    Show();
    return bar;
}

int CProgressCtrl::Clamp(long long pos) const
{
    // The range may be given reversed (lower above upper), while std::clamp needs its bounds in
    // order.
    const long long low = std::min(m_lower, m_upper);
    const long long high = std::max(m_lower, m_upper);
    return static_cast<int>(std::clamp(pos, low, high));
}

void CProgressCtrl::SetWindowTextW(LPCWSTR lpszString)
{
    OnUiThread([&] {
        m_text = lpszString ? lpszString : L"";
        CWnd::SetWindowTextW(lpszString);
        Show();
    });
}

void CProgressCtrl::Show()
{
    if (!m_bar)
        return;
    m_bar->setFormat(QString::fromStdWString(m_text));
    m_bar->setTextVisible(!m_text.empty());
    // The members keep the real range and position meanwhile, so the first Show after the marquee
    // ends displays them again.
    if (m_marquee) {
        // QProgressBar's busy indicator.
        m_bar->setRange(0, 0);
        return;
    }
    const int low = std::min(m_lower, m_upper);
    const int high = std::max(m_lower, m_upper);
    if (low == high) {
        // QProgressBar shows a busy indicator for an empty range.
        m_bar->setRange(0, 1);
        m_bar->setValue(0);
        return;
    }
    m_bar->setRange(low, high);
    m_bar->setValue(m_pos);
}

void CProgressCtrl::SetRange32(int nLower, int nUpper)
{
    OnUiThread([&] {
        m_lower = nLower;
        m_upper = nUpper;
        // A narrower range pulls the position in: 80 becomes 50 after 0..50.
        m_pos = Clamp(m_pos);
        Show();
    });
}

void CProgressCtrl::GetRange(int& nLower, int& nUpper) const
{
    OnUiThread([&] {
        nLower = m_lower;
        nUpper = m_upper;
    });
}

int CProgressCtrl::SetPos(int nPos)
{
    int old = 0;
    OnUiThread([&] {
        old = m_pos;
        m_pos = Clamp(nPos);
        Show();
    });
    return old;
}

int CProgressCtrl::OffsetPos(int nPos)
{
    int old = 0;
    OnUiThread([&] {
        old = m_pos;
        // Added in 64 bits so that a sum beyond int is clamped rather than overflowing.
        m_pos = Clamp(static_cast<long long>(m_pos) + nPos);
        Show();
    });
    return old;
}

int CProgressCtrl::SetStep(int nStep)
{
    int old = 0;
    OnUiThread([&] {
        old = m_step;
        m_step = nStep;
    });
    return old;
}

int CProgressCtrl::StepIt()
{
    int old = 0;
    OnUiThread([&] {
        old = m_pos;
        const long long low = std::min(m_lower, m_upper);
        const long long high = std::max(m_lower, m_upper);
        const long long span = high - low;
        long long next = static_cast<long long>(m_pos) + m_step;
        // Landing on the end does not wrap: in 0..100 with step 10, 90 goes to 100, while 95 gives
        // 105 and becomes 5. A zero span skips the division and Clamp settles the position.
        if (span > 0 && (next > high || next < low)) {
            long long offset = (next - low) % span;
            // The remainder takes the sign of the dividend: from 5 with step -10 in 0..100, -5
            // becomes 95.
            if (offset < 0)
                offset += span;
            next = low + offset;
        }
        m_pos = Clamp(next);
        Show();
    });
    return old;
}

BOOL CProgressCtrl::SetMarquee(BOOL fMarqueeMode, int nInterval)
{
    OnUiThread([&] {
        m_marquee = fMarqueeMode != FALSE;
        Show();
    });
    return TRUE;
}

int CProgressCtrl::GetPos() const
{
    int pos = 0;
    OnUiThread([&] { pos = m_pos; });
    return pos;
}

LRESULT CProgressCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case PBM_SETRANGE: {
        int lower = 0;
        int upper = 0;
        GetRange(lower, upper);
        // Each 16-bit half is sign-extended, so 0xFFFF means -1.
        SetRange32(static_cast<SHORT>(LOWORD(static_cast<DWORD_PTR>(lParam))),
                   static_cast<SHORT>(HIWORD(static_cast<DWORD_PTR>(lParam))));
        // The former range, lower limit in the low word: 0..100 answers 0x00640000.
        return static_cast<LRESULT>(MAKEWPARAM(static_cast<WORD>(lower), static_cast<WORD>(upper)));
    }
    case PBM_SETRANGE32: {
        int lower = 0;
        int upper = 0;
        GetRange(lower, upper);
        SetRange32(static_cast<int>(wParam), static_cast<int>(lParam));
        // Only the low 16 bits of each former limit fit in this answer.
        return static_cast<LRESULT>(MAKEWPARAM(static_cast<WORD>(lower), static_cast<WORD>(upper)));
    }
    case PBM_SETPOS:
        return SetPos(static_cast<int>(wParam));
    case PBM_DELTAPOS:
        return OffsetPos(static_cast<int>(wParam));
    case PBM_SETSTEP:
        return SetStep(static_cast<int>(wParam));
    case PBM_STEPIT:
        return StepIt();
    case PBM_GETPOS:
        return GetPos();
    case PBM_SETMARQUEE:
        return SetMarquee(wParam != 0 ? TRUE : FALSE, static_cast<int>(lParam));
    case PBM_GETRANGE: {
        int lower = 0;
        int upper = 0;
        GetRange(lower, upper);
        return wParam ? lower : upper;
    }
    default:
        return CWnd::WindowProc(message, wParam, lParam);
    }
}
