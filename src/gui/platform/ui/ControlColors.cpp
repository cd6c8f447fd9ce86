/*
 * Lets a control's parent choose its colours through a colour message, as on Windows, and carries
 * the answer into the Qt widget's palette. AskControlColors sends the message and reads the reply,
 * and ApplyControlColors sets or restores the palette. An event filter repeats both before each
 * paint, so the parent's current answer is used. The widget's original look is kept in dynamic
 * properties on the widget itself.
 */
#include "gui/platform/ui/ControlColors.h"

#include "gui/platform/ui/Gdi.h"
#include "gui/platform/ui/Wnd.h"

#include <QEvent>
#include <QPalette>
#include <QPixmap>
#include <QPointer>
#include <QWidget>

namespace kez::ui {

namespace {

// The palette a widget had before it was first coloured, kept on the widget.
constexpr const char* kSavedPalette = "kezControlColorsSaved";
// Meaningful only while the saved palette is present; both are written together.
constexpr const char* kSavedAutoFill = "kezControlColorsAutoFill";

// Keeps the handle instead of a pointer and looks the control up at each paint, so a control that
// is gone is skipped. m_asking stops a paint caused by the asking from asking again.
class PaintColorAsker : public QObject
{
public:
    PaintColorAsker(HWND hWnd, ControlColorMessageOf messageOf, QObject* parent)
        : QObject(parent), m_hWnd(hWnd), m_messageOf(messageOf)
    {
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && !m_asking) {
            if (CWnd* control = CWnd::FromHandlePermanent(m_hWnd)) {
                m_asking = true;
                UpdateControlColors(*control, m_messageOf(*control));
                m_asking = false;
            }
        }
        // The paint event is passed on, so the widget then draws with the colours just set.
        return QObject::eventFilter(watched, event);
    }

private:
    HWND m_hWnd;
    ControlColorMessageOf m_messageOf;
    bool m_asking = false;
};

} // namespace

SControlColors AskControlColors(CWnd& control, UINT message)
{
    SControlColors colors;
    const HWND hWnd = control.GetSafeHwnd();
    if (!hWnd)
        return colors;
    // A painter is needed for a context handle; the answer may also select objects.
    QPixmap scratch(1, 1);
    // Declared after the pixmap it draws on, so it is destroyed first.
    CDC dc(&scratch);
    if (const QWidget* widget = control.GetWidget()) {
        const QPalette& palette = widget->palette();
        const bool edit = message == ToMessage(ControlColorMessage::Edit);
        // Starts the context with the widget's own colours, so a parent that returns a brush
        // without setting colours leaves the text as it was.
        dc.SetTextColor(FromQColor(palette.color(edit ? QPalette::Text : QPalette::WindowText)));
        dc.SetBkColor(FromQColor(palette.color(edit ? QPalette::Base : QPalette::Window)));
    }
    const auto hdc = reinterpret_cast<WPARAM>(dc.GetSafeHdc());
    const auto self = reinterpret_cast<LPARAM>(hWnd);
    LRESULT answer = 0;
    if (CWnd* parent = control.GetParent(); parent && parent->GetSafeHwnd())
        answer = parent->SendMessage(message, hdc, self);
    if (!answer)
        return colors;
    // The answer is taken as a pointer to a CBrush, so a parent must return one that is still
    // alive, or 0 for no opinion.
    const auto* brush = reinterpret_cast<const CBrush*>(answer);
    colors.answered = true;
    colors.text = dc.GetTextColor();
    colors.transparent = dc.GetBkMode() == TRANSPARENT || brush->IsHollow();
    // A solid brush decides the background ahead of the context's colour, which counts only if the
    // brush was not created and the mode is opaque.
    if (!brush->IsHollow() && brush->IsCreated()) {
        colors.hasBackground = true;
        colors.background = brush->GetColor();
    } else if (!colors.transparent) {
        colors.hasBackground = true;
        colors.background = dc.GetBkColor();
    }
    return colors;
}

void ApplyControlColors(QWidget& widget, const SControlColors& colors)
{
    const QVariant saved = widget.property(kSavedPalette);
    if (!colors.answered) {
        if (saved.isValid()) {
            widget.setPalette(saved.value<QPalette>());
            widget.setAutoFillBackground(widget.property(kSavedAutoFill).toBool());
            // An invalid value removes the property, so the next answer saves the palette afresh.
            widget.setProperty(kSavedPalette, QVariant());
        }
        return;
    }
    // Saved only on the first colouring; later the widget's palette already holds the parent's
    // colours.
    if (!saved.isValid()) {
        widget.setProperty(kSavedPalette, QVariant::fromValue(widget.palette()));
        widget.setProperty(kSavedAutoFill, widget.autoFillBackground());
    }
    QPalette palette = widget.property(kSavedPalette).value<QPalette>();
    const QColor text = ToQColor(colors.text);
    const QColor back = colors.hasBackground ? ToQColor(colors.background) : QColor(Qt::transparent);
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        palette.setColor(group, QPalette::WindowText, text);
        palette.setColor(group, QPalette::Text, text);
        palette.setColor(group, QPalette::ButtonText, text);
        palette.setColor(group, QPalette::Window, back);
        palette.setColor(group, QPalette::Base, back);
        palette.setColor(group, QPalette::Button, back);
    }
    // Only a change is set: setting the palette repaints, and the repaint asks again.
    if (palette != widget.palette() || palette.resolveMask() != widget.palette().resolveMask())
        widget.setPalette(palette);
    const bool fill = colors.hasBackground;
    if (widget.autoFillBackground() != fill)
        widget.setAutoFillBackground(fill);
}

// Returns the answer as well, since callers may need the transparent flag, which
// ApplyControlColors does not read.
SControlColors UpdateControlColors(CWnd& control, UINT message)
{
    const SControlColors colors = AskControlColors(control, message);
    if (QWidget* widget = control.GetWidget())
        ApplyControlColors(*widget, colors);
    return colors;
}

// Call it once the control has its window, because the handle is read here, and once per target,
// because each call adds another filter. The target owns the filter and deletes it.
void AskColorsBeforePaint(CWnd& control, QWidget& paintTarget, ControlColorMessageOf messageOf)
{
    paintTarget.installEventFilter(new PaintColorAsker(control.GetSafeHwnd(), messageOf, &paintTarget));
}

} // namespace kez::ui
