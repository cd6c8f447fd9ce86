#include "gui/platform/ui/SpinButtonCtrl.h"

#include "base/platform/win/Messages.h"

#include <QBoxLayout>
#include <QKeyEvent>
#include <QToolButton>

#include <algorithm>
#include <string>

// The buddy's up and down keys step the control.
class SpinKeyFilter : public QObject
{
public:
    SpinKeyFilter(CSpinButtonCtrl* spin, QObject* parent) : QObject(parent), m_spin(spin) {}
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key != Qt::Key_Up && key != Qt::Key_Down)
            return false;
        m_spin->Step(key == Qt::Key_Up ? 1 : -1);
        return true;
    }

private:
    CSpinButtonCtrl* m_spin;
};

CSpinButtonCtrl::~CSpinButtonCtrl()
{
    if (m_hWnd)
        DestroyWindow();
}

QWidget* CSpinButtonCtrl::CreateWidget(const CREATESTRUCT& cs, QWidget* parentWidget)
{
    auto* frame = new QWidget(parentWidget);
    const bool horizontal = (cs.style & UDS_HORZ) != 0;
    auto* box = new QBoxLayout(horizontal ? QBoxLayout::RightToLeft : QBoxLayout::TopToBottom, frame);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(0);
    auto* up = new QToolButton(frame);
    auto* down = new QToolButton(frame);
    up->setArrowType(horizontal ? Qt::RightArrow : Qt::UpArrow);
    down->setArrowType(horizontal ? Qt::LeftArrow : Qt::DownArrow);
    up->setObjectName(QStringLiteral("up"));
    down->setObjectName(QStringLiteral("down"));
    up->setAutoRepeat(true);
    down->setAutoRepeat(true);
    box->addWidget(up);
    box->addWidget(down);
    for (QToolButton* arrow : {up, down}) {
        QObject::connect(arrow, &QToolButton::pressed, frame,
                         [this] { m_heldSince = std::chrono::steady_clock::now(); });
        QObject::connect(arrow, &QToolButton::released, frame, [this] { m_heldSince = {}; });
    }
    QObject::connect(up, &QToolButton::clicked, frame, [this] { Step(1); });
    QObject::connect(down, &QToolButton::clicked, frame, [this] { Step(-1); });
    return frame;
}

CWnd* CSpinButtonCtrl::SetBuddy(CWnd* pWndBuddy)
{
    CWnd* old = m_buddy;
    if (m_keyFilter)
        delete m_keyFilter.data();
    m_buddy = pWndBuddy;
    if (m_buddy && m_buddy->GetWidget() && (GetStyle() & UDS_ARROWKEYS)) {
        auto* filter = new SpinKeyFilter(this, m_buddy->GetWidget());
        m_buddy->GetWidget()->installEventFilter(filter);
        m_keyFilter = filter;
    }
    ShowPos();
    return old;
}

void CSpinButtonCtrl::SetRange32(int nLower, int nUpper)
{
    m_lower = nLower;
    m_upper = nUpper;
    m_pos = std::clamp(m_pos, std::min(m_lower, m_upper), std::max(m_lower, m_upper));
}

void CSpinButtonCtrl::GetRange32(int& nLower, int& nUpper) const
{
    nLower = m_lower;
    nUpper = m_upper;
}

int CSpinButtonCtrl::SetPos32(int nPos)
{
    const int old = m_pos;
    m_pos = std::clamp(nPos, std::min(m_lower, m_upper), std::max(m_lower, m_upper));
    ShowPos();
    return old;
}

int CSpinButtonCtrl::GetPos32(BOOL* pbError) const
{
    if (pbError)
        *pbError = FALSE;
    if (!m_buddy || !(GetStyle() & UDS_SETBUDDYINT))
        return m_pos;
    std::wstring text;
    m_buddy->GetWindowText(text);
    text.erase(std::remove(text.begin(), text.end(), L','), text.end());
    try {
        size_t used = 0;
        const long value = std::stol(text, &used);
        if (used == text.size() && value >= std::min(m_lower, m_upper) && value <= std::max(m_lower, m_upper))
            return static_cast<int>(value);
    } catch (const std::exception&) {
    }
    if (pbError)
        *pbError = TRUE;
    return m_pos;
}

BOOL CSpinButtonCtrl::Step(int nDirection)
{
    if (!m_hWnd || nDirection == 0)
        return FALSE;
    // The buddy's text may have been typed.
    const int current = GetPos32();
    const double held = m_heldSince == std::chrono::steady_clock::time_point{}
                            ? 0.0
                            : std::chrono::duration<double>(std::chrono::steady_clock::now() - m_heldSince).count();
    const int delta =
        (m_upper >= m_lower ? 1 : -1) * (nDirection > 0 ? 1 : -1) * static_cast<int>(GetIncrementAfter(held));
    NMUPDOWN nm;
    nm.hdr.hwndFrom = m_hWnd;
    nm.hdr.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID());
    nm.hdr.code = UDN_DELTAPOS;
    nm.iPos = current;
    nm.iDelta = delta;
    CWnd* parent = GetParent();
    if (parent && parent->GetSafeHwnd() &&
        ::SendMessageW(parent->GetSafeHwnd(), WM_NOTIFY, nm.hdr.idFrom, reinterpret_cast<LPARAM>(&nm)) != 0)
        return FALSE;
    const int low = std::min(m_lower, m_upper), high = std::max(m_lower, m_upper);
    int next = current + nm.iDelta;
    if (next < low || next > high) {
        if (!(GetStyle() & UDS_WRAP))
            next = std::clamp(next, low, high);
        else
            next = next < low ? high : low;
    }
    m_pos = next;
    ShowPos();
    if (parent && parent->GetSafeHwnd())
        ::SendMessageW(parent->GetSafeHwnd(), (GetStyle() & UDS_HORZ) ? WM_HSCROLL : WM_VSCROLL,
                       MAKEWPARAM(SB_THUMBPOSITION, static_cast<WORD>(m_pos)), reinterpret_cast<LPARAM>(m_hWnd));
    return TRUE;
}

BOOL CSpinButtonCtrl::SetAccel(int nAccel, const UDACCEL* pAccel)
{
    if (nAccel < 0 || (nAccel > 0 && !pAccel))
        return FALSE;
    m_accel.assign(pAccel, pAccel + nAccel);
    return TRUE;
}

UINT CSpinButtonCtrl::GetAccel(int nAccel, UDACCEL* pAccel) const
{
    for (int i = 0; pAccel && i < nAccel && i < static_cast<int>(m_accel.size()); ++i)
        pAccel[i] = m_accel[static_cast<std::size_t>(i)];
    return static_cast<UINT>(m_accel.size());
}

UINT CSpinButtonCtrl::GetIncrementAfter(double seconds) const
{
    UINT increment = 1;
    for (const UDACCEL& accel : m_accel)
        if (seconds >= accel.nSec)
            increment = accel.nInc;
    return increment;
}

void CSpinButtonCtrl::ShowPos()
{
    if (m_buddy && (GetStyle() & UDS_SETBUDDYINT))
        m_buddy->SetWindowTextW(std::to_wstring(m_pos).c_str());
}
