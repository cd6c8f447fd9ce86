#include "gui/platform/ui/ChartCtrl.h"

#include "gui/platform/ui/Gdi.h"

#include <QChart>
#include <QChartView>
#include <QCursor>
#include <QPieSeries>
#include <QPieSlice>
#include <QStringList>
#include <QToolTip>

CChartCtrl::~CChartCtrl()
{
    if (m_hWnd)
        DestroyWindow();
}

BOOL CChartCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return CWnd::Create(L"ChartCtrl", L"", dwStyle | WS_CHILD, rect, pParentWnd, nID);
}

QWidget* CChartCtrl::CreateWidget(const CREATESTRUCT&, QWidget* parentWidget)
{
    auto* view = new QChartView(parentWidget);
    view->setRenderHint(QPainter::Antialiasing, true);
    view->chart()->setMargins(QMargins(0, 0, 0, 0));
    m_view = view;
    Refresh();
    return view;
}

bool CChartCtrl::SetChartType(int nType)
{
    if (nType != eChartPie && nType != eChart3DPie)
        return false;
    m_nType = nType;
    return true;
}

void CChartCtrl::Set3DPieParams(double dAngle, double dDepth)
{
    m_dPieAngle = dAngle;
    m_dPieDepth = dDepth;
}

void CChartCtrl::SetBackgroundColor(COLORREF color)
{
    m_background = color;
}

void CChartCtrl::SetBackgroundBrush(HBRUSH hBrush)
{
    if (!hBrush)
        return;
    m_hBackgroundBrush = hBrush;
    if (const CBrush* brush = CBrush::FromHandle(hBrush); brush && !brush->IsHollow())
        m_background = brush->GetColor();
}

const CChartCtrl::SChartPoint* CChartCtrl::GetPoint(std::size_t index) const
{
    return index < m_points.size() ? &m_points[index] : nullptr;
}

QChart* CChartCtrl::GetChart() const
{
    return m_view ? m_view->chart() : nullptr;
}

std::wstring CChartCtrl::GetPopupText(std::size_t index) const
{
    std::wstring text;
    const SChartPoint* point = GetPoint(index);
    CWnd* parent = GetParent();
    if (point && parent && parent->GetSafeHwnd())
        parent->SendMessage(kMsgGetPopupText, reinterpret_cast<WPARAM>(point), reinterpret_cast<LPARAM>(&text));
    return text;
}

void CChartCtrl::Refresh()
{
    QChart* chart = GetChart();
    if (!chart)
        return;
    chart->removeAllSeries();
    chart->setBackgroundBrush(QBrush(ToQColor(m_background)));
    chart->setBackgroundRoundness(0);
    chart->legend()->setVisible(m_bLegend);
    QStringList lines;
    if (m_bTexts) {
        for (const std::wstring& text : m_texts)
            lines << QString::fromStdWString(text);
    }
    chart->setTitle(lines.join(QLatin1Char('\n')));

    auto* series = new QPieSeries(chart);
    // A pie with depth is drawn flat: its depth shows as a thicker slice border.
    const qreal border = m_nType == eChart3DPie ? 1.0 + m_dPieDepth / 14.0 : 1.0;
    for (std::size_t i = 0; i < m_points.size(); ++i) {
        const SChartPoint& point = m_points[i];
        auto* slice = series->append(QString::fromStdWString(point.strLabel), point.dValue);
        slice->setColor(ToQColor(point.color));
        slice->setBorderWidth(border);
        slice->setLabelVisible(m_bLabels);
        QObject::connect(slice, &QPieSlice::hovered, slice, [this, i](bool state) {
            if (state)
                QToolTip::showText(QCursor::pos(), QString::fromStdWString(GetPopupText(i)));
            else
                QToolTip::hideText();
        });
    }
    chart->addSeries(series);
    if (m_view)
        m_view->update();
}
