#include "gui/platform/ui/SliderCtrl.h"

#include "base/platform/win/Messages.h"

#include <QEvent>
#include <QKeyEvent>
#include <QSlider>

#include <algorithm>
#include <set>

// Tells the parent before each paint, as the platform's custom draw does, and pages
// towards the minimum with Page Up, as the platform's trackbar does.
class SliderPaintFilter : public QObject
{
public:
    SliderPaintFilter(CSliderCtrl* slider, QObject* parent) : QObject(parent), m_slider(slider) {}
    void Detach() { m_slider = nullptr; }
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (!m_slider)
            return false;
        if (event->type() == QEvent::Paint) {
            m_slider->NotifyCustomDraw();
        } else if (event->type() == QEvent::KeyPress && m_slider->Slider()) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_PageUp || key == Qt::Key_PageDown) {
                m_slider->Slider()->triggerAction(key == Qt::Key_PageUp ? QAbstractSlider::SliderPageStepSub
                                                                        : QAbstractSlider::SliderPageStepAdd);
                return true;
            }
        }
        return false;
    }

private:
    CSliderCtrl* m_slider;
};

namespace {

bool IsEndCode(int action)
{
    return action != QAbstractSlider::SliderMove && action != QAbstractSlider::SliderNoAction;
}

WORD CodeOf(int action)
{
    switch (action) {
    case QAbstractSlider::SliderSingleStepAdd:
        return TB_LINEDOWN;
    case QAbstractSlider::SliderSingleStepSub:
        return TB_LINEUP;
    case QAbstractSlider::SliderPageStepAdd:
        return TB_PAGEDOWN;
    case QAbstractSlider::SliderPageStepSub:
        return TB_PAGEUP;
    case QAbstractSlider::SliderToMinimum:
        return TB_TOP;
    case QAbstractSlider::SliderToMaximum:
        return TB_BOTTOM;
    default:
        return TB_THUMBTRACK;
    }
}

} // namespace

CSliderCtrl::~CSliderCtrl()
{
    if (m_slider)
        QObject::disconnect(m_slider, nullptr, nullptr, nullptr);
    if (m_filter)
        static_cast<SliderPaintFilter*>(m_filter.data())->Detach();
    if (m_hWnd)
        DestroyWindow();
}

BOOL CSliderCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return CWnd::Create(L"msctls_trackbar32", nullptr, dwStyle, rect, pParentWnd, nID);
}

QWidget* CSliderCtrl::CreateWidget(const CREATESTRUCT& cs, QWidget* parentWidget)
{
    const bool vertical = (cs.style & TBS_VERT) != 0;
    auto* slider = new QSlider(vertical ? Qt::Vertical : Qt::Horizontal, parentWidget);
    m_slider = slider;
    // The platform's vertical trackbar has its minimum at the top.
    slider->setInvertedAppearance(vertical);
    slider->setInvertedControls(vertical);
    slider->setTracking(true);
    auto* filter = new SliderPaintFilter(this, slider);
    m_filter = filter;
    slider->installEventFilter(filter);
    QObject::connect(slider, &QAbstractSlider::actionTriggered, slider, [this](int action) {
        if (m_applying || !m_slider || action == QAbstractSlider::SliderNoAction)
            return;
        m_pos = m_slider->sliderPosition();
        Notify(CodeOf(action), m_pos);
        if (IsEndCode(action))
            Notify(TB_ENDTRACK, 0);
    });
    QObject::connect(slider, &QAbstractSlider::sliderReleased, slider, [this] {
        if (!m_slider)
            return;
        m_pos = m_slider->sliderPosition();
        Notify(TB_THUMBPOSITION, m_pos);
        Notify(TB_ENDTRACK, 0);
    });
    QObject::connect(slider, &QAbstractSlider::valueChanged, slider, [this](int value) {
        if (!m_applying)
            m_pos = value;
    });
    Apply();
    return slider;
}

QSlider* CSliderCtrl::Slider() const
{
    return GetWidget() ? m_slider.data() : nullptr;
}

void CSliderCtrl::Apply()
{
    QSlider* slider = m_slider.data();
    if (!slider)
        return;
    m_applying = true;
    slider->setRange(m_min, m_max);
    slider->setValue(m_pos);
    slider->setSingleStep(m_line);
    slider->setPageStep(GetPageSize());
    const DWORD style = GetStyle();
    if (style & TBS_NOTICKS)
        slider->setTickPosition(QSlider::NoTicks);
    else if (style & TBS_BOTH)
        slider->setTickPosition(QSlider::TicksBothSides);
    else if (style & TBS_TOP)
        slider->setTickPosition(QSlider::TicksAbove);
    else
        slider->setTickPosition(QSlider::TicksBelow);
    slider->setTickInterval((style & TBS_AUTOTICKS) ? std::max(m_ticFreq, 1) : std::max(m_max - m_min, 1));
    m_applying = false;
}

void CSliderCtrl::Notify(WORD code, int pos) const
{
    CWnd* parent = GetParent();
    if (!parent || !parent->GetSafeHwnd() || !m_hWnd)
        return;
    const UINT message = (GetStyle() & TBS_VERT) ? WM_VSCROLL : WM_HSCROLL;
    const WORD position = (code == TB_THUMBTRACK || code == TB_THUMBPOSITION) ? static_cast<WORD>(pos) : 0;
    ::SendMessageW(parent->GetSafeHwnd(), message, MAKEWPARAM(code, position), reinterpret_cast<LPARAM>(m_hWnd));
}

void CSliderCtrl::NotifyCustomDraw() const
{
    CWnd* parent = GetParent();
    if (!parent || !parent->GetSafeHwnd() || !m_hWnd)
        return;
    NMCUSTOMDRAW nm;
    nm.hdr.hwndFrom = m_hWnd;
    nm.hdr.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID());
    nm.hdr.code = NM_CUSTOMDRAW;
    nm.dwDrawStage = CDDS_PREPAINT;
    GetClientRect(&nm.rc);
    ::SendMessageW(parent->GetSafeHwnd(), WM_NOTIFY, nm.hdr.idFrom, reinterpret_cast<LPARAM>(&nm));
}

void CSliderCtrl::SetRange(int nMin, int nMax, BOOL)
{
    m_min = nMin;
    m_max = std::max(nMin, nMax);
    m_pos = std::clamp(m_pos, m_min, m_max);
    Apply();
}

void CSliderCtrl::GetRange(int& nMin, int& nMax) const
{
    nMin = m_min;
    nMax = m_max;
}

void CSliderCtrl::SetRangeMin(int nMin, BOOL bRedraw)
{
    SetRange(nMin, std::max(nMin, m_max), bRedraw);
}

void CSliderCtrl::SetRangeMax(int nMax, BOOL bRedraw)
{
    SetRange(std::min(m_min, nMax), nMax, bRedraw);
}

void CSliderCtrl::SetPos(int nPos)
{
    m_pos = std::clamp(nPos, m_min, m_max);
    Apply();
}

int CSliderCtrl::GetPos() const
{
    return m_slider && GetWidget() ? m_slider->sliderPosition() : m_pos;
}

void CSliderCtrl::SetTicFreq(int nFreq)
{
    m_ticFreq = std::max(nFreq, 1);
    Apply();
}

BOOL CSliderCtrl::SetTic(int nTic)
{
    if (nTic <= m_min || nTic >= m_max)
        return FALSE;
    if (std::find(m_tics.begin(), m_tics.end(), nTic) == m_tics.end())
        m_tics.push_back(nTic);
    return TRUE;
}

void CSliderCtrl::ClearTics(BOOL)
{
    m_tics.clear();
}

std::vector<int> CSliderCtrl::GetTics() const
{
    std::set<int> tics(m_tics.begin(), m_tics.end());
    if (GetStyle() & TBS_AUTOTICKS)
        for (long long tic = static_cast<long long>(m_min) + m_ticFreq; tic < m_max; tic += m_ticFreq)
            tics.insert(static_cast<int>(tic));
    return std::vector<int>(tics.begin(), tics.end());
}

UINT CSliderCtrl::GetNumTics() const
{
    if (GetStyle() & TBS_NOTICKS)
        return 0;
    return static_cast<UINT>(GetTics().size() + 2);
}

int CSliderCtrl::SetPageSize(int nSize)
{
    const int old = GetPageSize();
    m_page = std::max(nSize, 1);
    Apply();
    return old;
}

int CSliderCtrl::GetPageSize() const
{
    return m_page > 0 ? m_page : std::max((m_max - m_min) / 5, 1);
}

int CSliderCtrl::SetLineSize(int nSize)
{
    const int old = m_line;
    m_line = std::max(nSize, 1);
    Apply();
    return old;
}

LRESULT CSliderCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case TBM_GETPOS:
        return GetPos();
    case TBM_GETRANGEMIN:
        return m_min;
    case TBM_GETRANGEMAX:
        return m_max;
    case TBM_SETPOS:
        SetPos(static_cast<int>(lParam));
        return 0;
    case TBM_SETRANGE:
        SetRange(static_cast<short>(LOWORD(static_cast<DWORD_PTR>(lParam))),
                 static_cast<short>(HIWORD(static_cast<DWORD_PTR>(lParam))), static_cast<BOOL>(wParam));
        return 0;
    case TBM_SETRANGEMIN:
        SetRangeMin(static_cast<int>(lParam), static_cast<BOOL>(wParam));
        return 0;
    case TBM_SETRANGEMAX:
        SetRangeMax(static_cast<int>(lParam), static_cast<BOOL>(wParam));
        return 0;
    case TBM_SETTIC:
        return SetTic(static_cast<int>(lParam));
    case TBM_CLEARTICS:
        ClearTics(static_cast<BOOL>(wParam));
        return 0;
    case TBM_GETNUMTICS:
        return static_cast<LRESULT>(GetNumTics());
    case TBM_SETTICFREQ:
        SetTicFreq(static_cast<int>(wParam));
        return 0;
    case TBM_SETPAGESIZE:
        return SetPageSize(static_cast<int>(lParam));
    case TBM_GETPAGESIZE:
        return GetPageSize();
    case TBM_SETLINESIZE:
        return SetLineSize(static_cast<int>(lParam));
    case TBM_GETLINESIZE:
        return m_line;
    default:
        return CWnd::WindowProc(message, wParam, lParam);
    }
}
