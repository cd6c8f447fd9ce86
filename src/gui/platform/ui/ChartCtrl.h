#pragma once

#include "gui/platform/ui/GdiDefs.h"
#include "gui/platform/ui/Wnd.h"

#include <QPointer>

#include <cstddef>
#include <string>
#include <vector>

class QChart;

namespace kez::ui {
class IChartView;
}

// A chart of labelled, coloured points drawn by Qt Charts (the chart module, loaded at the
// first chart; without it the control says so in its place); the pie types show each point as
// a slice in the order the points were added. Hovering a slice asks the parent for its
// pop-up text with kMsgGetPopupText. Constructed as a pie with legend, texts and labels
// shown.
class CChartCtrl : public CWnd
{
public:
    enum EChartType : int
    {
        eChartPie = 5,
        eChart3DPie = 6,
    };
    struct SChartPoint
    {
        double dIndex = 0.0;
        double dValue = 0.0;
        COLORREF color = 0;
        std::wstring strLabel;
    };
    // To the parent: wParam the const SChartPoint*, lParam the std::wstring* to fill.
    static constexpr UINT kMsgGetPopupText = WM_USER + 1010;

    CChartCtrl() = default;
    ~CChartCtrl() override;

    BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
    using CWnd::Create;

    // False for a type the control cannot draw; the type is then kept.
    bool SetChartType(int nType);
    int GetChartType() const { return m_nType; }
    // The view angle and the depth (percent of the radius) of a pie with depth.
    void Set3DPieParams(double dAngle, double dDepth);
    double Get3DPieAngle() const { return m_dPieAngle; }
    double Get3DPieDepth() const { return m_dPieDepth; }

    void SetBackgroundColor(COLORREF color);
    COLORREF GetBackgroundColor() const { return m_background; }
    // The brush of a colour answer; its colour becomes the background. Null keeps it.
    void SetBackgroundBrush(HBRUSH hBrush);
    HBRUSH GetBackgroundBrush() const { return m_hBackgroundBrush; }

    void ShowLegend(bool bShow) { m_bLegend = bShow; }
    void ShowTexts(bool bShow) { m_bTexts = bShow; }
    void ShowLabels(bool bShow) { m_bLabels = bShow; }
    bool IsLegendShown() const { return m_bLegend; }
    bool AreTextsShown() const { return m_bTexts; }
    bool AreLabelsShown() const { return m_bLabels; }

    void AddPoint(const SChartPoint& point) { m_points.push_back(point); }
    void RemoveAllPoints() { m_points.clear(); }
    std::size_t GetPointCount() const { return m_points.size(); }
    // Null past the end.
    const SChartPoint* GetPoint(std::size_t index) const;
    // Free texts shown as the chart's title, one line each.
    void AddText(const std::wstring& text) { m_texts.push_back(text); }
    void RemoveAllTexts() { m_texts.clear(); }
    const std::vector<std::wstring>& GetTexts() const { return m_texts; }

    // Draws the points, texts and settings as they are now.
    void Refresh();
    // The text the parent gives for the point; empty past the end or without a parent.
    std::wstring GetPopupText(std::size_t index) const;

    // The drawing, for a look at what is shown; null before the window exists.
    QChart* GetChart() const;

protected:
    QWidget* CreateWidget(const CREATESTRUCT& cs, QWidget* parentWidget) override;
    LPCWSTR GetDefaultClassName() const override { return L"ChartCtrl"; }

private:
    QPointer<QWidget> m_widget;
    // The drawing of m_widget, null without the module.
    kez::ui::IChartView* m_view = nullptr;
    int m_nType = eChartPie;
    double m_dPieAngle = 0.0;
    double m_dPieDepth = 0.0;
    COLORREF m_background = RGB(255, 255, 255);
    HBRUSH m_hBackgroundBrush = nullptr;
    bool m_bLegend = true;
    bool m_bTexts = true;
    bool m_bLabels = true;
    std::vector<SChartPoint> m_points;
    std::vector<std::wstring> m_texts;
};
