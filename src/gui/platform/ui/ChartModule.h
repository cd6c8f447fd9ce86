#pragma once

#include <QColor>
#include <QString>

#include <cstddef>
#include <functional>
#include <vector>

class QChart;
class QWidget;

namespace kez::ui {

// What the chart control draws: a pie of slices in their order, with its title, legend and
// look.
struct SChartSlice
{
    QString label;
    double value = 0.0;
    QColor color;
};

struct SChartDrawing
{
    QColor background;
    bool legend = true;
    QString title;
    bool labels = true;
    qreal border = 1.0;
    std::vector<SChartSlice> slices;
    // The pop-up text of a slice, by its index, shown while the pointer is over it.
    std::function<QString(std::size_t)> popupText;
};

// The chart control's drawing, made by the chart module (a library loaded at the first chart,
// so that the charts' libraries are loaded by the programs that draw one only).
class IChartView
{
public:
    virtual ~IChartView() = default;
    // The widget, owned by the parent it was made with; the view goes with it.
    virtual QWidget* Widget() = 0;
    virtual QChart* Chart() = 0;
    virtual void Draw(const SChartDrawing& drawing) = 0;
};

// The module's entry point: a view made in parent.
using MakeChartViewFunction = IChartView* (*)(QWidget* parent);
inline constexpr const char* kChartModuleEntry = "kez_make_chart_view";

} // namespace kez::ui
