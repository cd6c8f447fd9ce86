#include "gui/shell/panes/PaneTemplates.h"

#include "gui/platform/ui/PaneDivider.h"

#include <algorithm>

namespace kez::shell {

bool IsWidgetWithin(const QWidget* widget, std::initializer_list<const QWidget*> targets)
{
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        for (const QWidget* target : targets) {
            if (target && w == target)
                return true;
        }
    }
    return false;
}

bool KeepsAutoHiddenPaneOpen(CVDockablePaneBase& pane, CWnd* frame, bool focusInFramePanes)
{
    // The pane has the focus, or is being resized (a mouse button held over it).
    if (pane.HasFocus() ||
        (QApplication::mouseButtons() != Qt::NoButton && pane.GetWidget() && pane.GetWidget()->underMouse()))
        return true;
    if (!pane.IsAutoHideMode() || QApplication::activePopupWidget() != nullptr)
        return true;
    if (QToolTip::isVisible())
        return true;
    if (focusInFramePanes)
        return true;
    CMFCAutoHideButton* button = pane.GetAutoHideButton();
    if (!button || !pane.GetAutoHideToolBar())
        return true;

    const QPoint cursor = QCursor::pos();
    CPaneDivider* divider = pane.GetDefaultPaneDivider();
    const QWidget* under = QApplication::widgetAt(cursor);
    if (IsWidgetWithin(under, {pane.GetWidget(), pane.GetDockingWidget(), divider ? divider->GetWidget() : nullptr,
                               frame ? frame->GetWidget() : nullptr}))
        return true;

    RECT paneRect{};
    pane.GetWindowRect(&paneRect);
    CRect area(paneRect);
    if (divider && divider->GetSafeHwnd()) {
        RECT dividerRect{};
        divider->GetWindowRect(&dividerRect);
        area = CRect(std::min(area.left, dividerRect.left), std::min(area.top, dividerRect.top),
                     std::max(area.right, dividerRect.right), std::max(area.bottom, dividerRect.bottom));
    }
    const POINT point{cursor.x(), cursor.y()};
    return area.PtInRect(point) || button->GetRect().PtInRect(point);
}

} // namespace kez::shell
