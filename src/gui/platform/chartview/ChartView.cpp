// The chart control's drawing by Qt Charts, built as the module the control loads.
#include "gui/platform/ui/ChartModule.h"

#include <QBrush>
#include <QChart>
#include <QChartView>
#include <QCursor>
#include <QPieSeries>
#include <QPieSlice>
#include <QToolTip>

namespace {

// Widget and drawing interface are one object, so the pointer from the factory serves as both.
class CChartView final : public QChartView, public kez::ui::IChartView
{
public:
    explicit CChartView(QWidget* parent) : QChartView(parent)
    {
        setRenderHint(QPainter::Antialiasing, true);
        chart()->setMargins(QMargins(0, 0, 0, 0));
    }

    QWidget* Widget() override { return this; }
    QChart* Chart() override { return chart(); }

    // Rebuilds the pie on each call. removeAllSeries deletes the old series with its slices and
    // their hover connections, so repeated calls do not pile up.
    void Draw(const kez::ui::SChartDrawing& drawing) override
    {
        QChart* pie = chart();
        pie->removeAllSeries();
        pie->setBackgroundBrush(QBrush(drawing.background));
        pie->setBackgroundRoundness(0);
        pie->legend()->setVisible(drawing.legend);
        pie->setTitle(drawing.title);
        auto* series = new QPieSeries(pie);
        for (std::size_t i = 0; i < drawing.slices.size(); ++i) {
            const kez::ui::SChartSlice& point = drawing.slices[i];
            auto* slice = series->append(point.label, point.value);
            slice->setColor(point.color);
            slice->setBorderWidth(static_cast<int>(drawing.border));
            slice->setLabelVisible(drawing.labels);
            // Copies the popup function and the index, because the hover comes after Draw has
            // returned and the drawing may be gone. With the slice as context, the connection ends
            // with it.
            QObject::connect(slice, &QPieSlice::hovered, slice, [popup = drawing.popupText, i](bool state) {
                if (state && popup)
                    QToolTip::showText(QCursor::pos(), popup(i));
                else
                    QToolTip::hideText();
            });
        }
        // The chart takes ownership of the series here.
        pie->addSeries(series);
        update();
    }
};

} // namespace

// C linkage keeps the name unmangled for a lookup by name, and default visibility exports it from
// a module built with hidden symbols.
extern "C" __attribute__((visibility("default"))) kez::ui::IChartView* kez_make_chart_view(QWidget* parent)
{
    return new CChartView(parent);
}
