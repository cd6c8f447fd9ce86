#include "gui/preferences/ServerTextColors.h"

#include "gui/platform/ui/Wnd.h"

#include <QColor>
#include <QColorDialog>

namespace kez::preferences {

namespace {

IServerTextColors* g_colors = nullptr;

// COLORREF order: red in the low byte.
bool ChooseWithDialog(CWnd* parent, unsigned long& color)
{
    const QColor initial(static_cast<int>(color & 0xFF), static_cast<int>((color >> 8) & 0xFF),
                         static_cast<int>((color >> 16) & 0xFF));
    const QColor chosen = QColorDialog::getColor(initial, parent ? parent->GetWidget() : nullptr);
    if (!chosen.isValid())
        return false;
    color = static_cast<unsigned long>(chosen.red()) | (static_cast<unsigned long>(chosen.green()) << 8) |
            (static_cast<unsigned long>(chosen.blue()) << 16);
    return true;
}

ColorChooser g_chooser = &ChooseWithDialog;

} // namespace

IServerTextColors* GetServerTextColors()
{
    return g_colors;
}

IServerTextColors* SetServerTextColors(IServerTextColors* colors)
{
    IServerTextColors* previous = g_colors;
    g_colors = colors;
    return previous;
}

ColorChooser SetColorChooser(ColorChooser chooser)
{
    const ColorChooser previous = g_chooser;
    g_chooser = chooser ? chooser : &ChooseWithDialog;
    return previous;
}

bool ChooseColor(CWnd* parent, unsigned long& color)
{
    return g_chooser(parent, color);
}

} // namespace kez::preferences
