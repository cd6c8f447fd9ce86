#include "gui/platform/ui/LabelFit.h"

#include "gui/platform/ui/FrameDefs.h"
#include "gui/platform/ui/Static.h"
#include "gui/platform/ui/Wnd.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QStyleOptionFrame>
#include <QStyleOptionGroupBox>

#include <algorithm>
#include <climits>

namespace kez::ui {

namespace {

// Space kept between a grown label and the control after it or the window's edge.
constexpr int kLabelGap = 4;

// What a label's text needs inside its control.
struct Need
{
    // The width and height short of the text's; 0 or less when it fits.
    int width = 0;
    int height = 0;
    // Wrapped statics: the text's flags, the frame around the text area.
    bool wraps = false;
    int flags = 0;
    QString text;
    int frame = 0;
    // Fields grow only into the room before the next control.
    bool field = false;
};

// Inside a line edit's frame: the margin on either side of the text and the cursor.
constexpr int kLineEditMargin = 2;
constexpr int kCursorWidth = 1;

QRect ButtonTextArea(QAbstractButton& button, QStyle::SubElement element)
{
    QStyleOptionButton option;
    option.initFrom(&button);
    option.text = button.text();
    return button.style()->subElementRect(element, &option, &button);
}

// What the text of a control that shows one needs; nothing for any other control.
bool MeasureLabel(CWnd& control, QWidget& widget, Need& need)
{
    const QFontMetrics metrics(widget.font());
    QRect area;
    QString text;
    if (auto* group = qobject_cast<QGroupBox*>(&widget)) {
        if (group->title().isEmpty())
            return false;
        QStyleOptionGroupBox option;
        option.initFrom(group);
        option.text = group->title();
        option.subControls = QStyle::SC_GroupBoxLabel | QStyle::SC_GroupBoxFrame;
        option.textAlignment = group->alignment();
        const QRect label =
            group->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, group);
        // The title keeps the same distance from the right edge as from the left one.
        need.width = label.right() + 1 + label.left() - widget.width();
        need.height = 0;
        return true;
    }
    if (auto* line = qobject_cast<QLineEdit*>(&widget)) {
        // A field the user cannot type into shows a value set for it: it is read as a label.
        if ((!line->isReadOnly() && line->isEnabled()) || line->text().isEmpty())
            return false;
        QStyleOptionFrame option;
        option.initFrom(line);
        option.lineWidth =
            line->hasFrame() ? line->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, line) : 0;
        const QRect contents = line->style()
                                   ->subElementRect(QStyle::SE_LineEditContents, &option, line)
                                   .marginsRemoved(line->textMargins());
        const int room = contents.width() - 2 * kLineEditMargin - kCursorWidth;
        need.width = metrics.horizontalAdvance(line->displayText()) - room;
        need.field = true;
        return true;
    }
    if (auto* combo = qobject_cast<QComboBox*>(&widget)) {
        // A list to pick from is as wide as its widest entry.
        if (combo->isEditable() || combo->count() == 0)
            return false;
        int widest = 0;
        for (int i = 0; i < combo->count(); ++i)
            widest = std::max(widest, metrics.horizontalAdvance(combo->itemText(i)));
        QStyleOptionComboBox option;
        option.initFrom(combo);
        option.editable = false;
        option.frame = combo->hasFrame();
        const QRect field =
            combo->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo);
        need.width = widest - field.width();
        need.field = true;
        return true;
    }
    if (auto* check = qobject_cast<QCheckBox*>(&widget)) {
        area = ButtonTextArea(*check, QStyle::SE_CheckBoxContents);
        text = check->text();
    } else if (auto* radio = qobject_cast<QRadioButton*>(&widget)) {
        area = ButtonTextArea(*radio, QStyle::SE_RadioButtonContents);
        text = radio->text();
    } else if (auto* push = qobject_cast<QPushButton*>(&widget)) {
        area = ButtonTextArea(*push, QStyle::SE_PushButtonContents);
        text = push->text();
    } else if (auto* label = dynamic_cast<CStatic*>(&control)) {
        const DWORD style = label->GetStyle();
        const DWORD kind = style & SS_TYPEMASK;
        if (kind != SS_LEFT && kind != SS_CENTER && kind != SS_RIGHT && kind != SS_SIMPLE && kind != SS_LEFTNOWORDWRAP)
            return false;
        if (style & SS_ELLIPSISMASK)
            return false;
        std::wstring value;
        label->GetWindowText(value);
        text = QString::fromStdWString(value);
        if (!(style & SS_NOPREFIX))
            text = StripMnemonics(text);
        area = widget.contentsRect();
        need.wraps = (kind == SS_LEFT || kind == SS_CENTER || kind == SS_RIGHT) && !(style & SS_CENTERIMAGE);
        need.flags = Qt::TextWordWrap | (kind == SS_CENTER ? Qt::AlignHCenter : kind == SS_RIGHT ? Qt::AlignRight : 0);
        need.text = text;
        need.frame = widget.width() - area.width();
        if (text.isEmpty())
            return false;
        need.width = metrics.horizontalAdvance(text) - area.width();
        need.height = metrics.height() - area.height();
        return true;
    } else {
        return false;
    }
    if (text.isEmpty())
        return false;
    text = StripMnemonics(text);
    need.width = metrics.horizontalAdvance(text) - area.width();
    need.height = metrics.height() - area.height();
    return true;
}

// The rightmost edge the control may grow to: before the next shown control on its rows,
// inside the group box around it, inside the window (as wide as width when that is set).
int RightLimit(const QWidget& widget, int width = 0)
{
    const QWidget* parent = widget.parentWidget();
    const QRect own = widget.geometry();
    int limit = (width > 0 ? width : parent->width()) - kLabelGap;
    for (const QObject* object : parent->children()) {
        const auto* sibling = qobject_cast<const QWidget*>(object);
        if (!sibling || sibling == &widget || sibling->isWindow() || sibling->isHidden())
            continue;
        const QRect other = sibling->geometry();
        if (qobject_cast<const QGroupBox*>(sibling)) {
            if (other.contains(own.topLeft()) && other.right() > own.left())
                limit = std::min(limit, other.right() - kLabelGap);
            continue;
        }
        const bool sameRows = other.top() <= own.bottom() && other.bottom() >= own.top();
        if (sameRows && other.left() > own.left() && other.left() >= own.right() - 1)
            limit = std::min(limit, other.left() - kLabelGap);
    }
    return limit;
}

} // namespace

std::vector<CWnd*> FitLabelsToText(CWnd& window, int width)
{
    std::vector<CWnd*> changed;
    for (CWnd* control : window.GetChildren()) {
        QWidget* widget = control->GetWidget();
        if (!widget || !widget->parentWidget() || widget->isWindow())
            continue;
        Need need;
        if (!MeasureLabel(*control, *widget, need) || (need.width <= 0 && need.height <= 0))
            continue;
        QRect rect = widget->geometry();
        const int room = std::max(RightLimit(*widget, width) - rect.right(), 0);
        if (need.wraps && need.width > 0) {
            // As wide as there is room for, then as many lines as the text takes there.
            const QFontMetrics metrics(widget->font());
            rect.setWidth(rect.width() + std::min(need.width, room));
            int textWidth = rect.width() - need.frame;
            QRect lines = metrics.boundingRect(QRect(0, 0, textWidth, INT_MAX / 2), need.flags, need.text);
            if (lines.width() > textWidth) {
                // A word longer than the line: the line takes the word.
                rect.setWidth(rect.width() + lines.width() - textWidth);
                textWidth = lines.width();
                lines = metrics.boundingRect(QRect(0, 0, textWidth, INT_MAX / 2), need.flags, need.text);
            }
            const int height = lines.height() + (widget->height() - widget->contentsRect().height());
            if (height > rect.height())
                rect.setHeight(height);
        } else {
            if (need.width > 0) {
                // Past the next control when it must: a label shows whole.
                const int edge = (width > 0 ? width : widget->parentWidget()->width()) - rect.right() - 1;
                rect.setWidth(rect.width() + std::min(need.width, need.field ? room : std::max(room, edge)));
            }
            if (need.height > 0)
                rect.setHeight(rect.height() + need.height);
        }
        if (rect == widget->geometry())
            continue;
        control->MoveWindow(rect.x(), rect.y(), rect.width(), rect.height(), FALSE);
        changed.push_back(control);
    }
    return changed;
}

int FieldsWidthShortfall(CWnd& window, int width)
{
    int widest = width;
    for (CWnd* control : window.GetChildren()) {
        QWidget* widget = control->GetWidget();
        if (!widget || !widget->parentWidget() || widget->isWindow() || widget->isHidden())
            continue;
        Need need;
        if (!MeasureLabel(*control, *widget, need) || !need.field || need.width <= 0)
            continue;
        // Only a field that reaches for the window's edge gains from a wider window.
        constexpr int kFar = INT_MAX / 4;
        if (RightLimit(*widget, kFar) < kFar - kLabelGap)
            continue;
        widest = std::max(widest, widget->geometry().right() + need.width + kLabelGap);
    }
    return widest - width;
}

int TextShortfall(CWnd& control)
{
    QWidget* widget = control.GetWidget();
    Need need;
    if (!widget || !MeasureLabel(control, *widget, need))
        return 0;
    return std::max(need.width, 0);
}

int TitleWidth(const QWidget& window)
{
    const QString title = window.windowTitle();
    if (title.isEmpty())
        return 0;
    QFont font = window.font();
    font.setBold(true);
    const int bar = std::max(window.style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &window), 16);
    // The icon on the left, three buttons on the right, a margin on either side of the text.
    return QFontMetrics(font).horizontalAdvance(title) + 4 * bar + 2 * kLabelGap;
}

bool FitWindowToTitle(CWnd& window)
{
    QWidget* widget = window.GetWidget();
    if (!widget || !widget->isWindow())
        return false;
    int width = std::min(TitleWidth(*widget), widget->maximumWidth());
    if (const QScreen* screen = widget->screen())
        width = std::min(width, screen->availableGeometry().width());
    const int before = widget->width();
    if (width <= before)
        return false;
    window.SetWindowPos(nullptr, 0, 0, width, widget->height(), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    // A sizing frame lays its controls out itself; a fixed one keeps its content in the
    // middle, and what spans its whole width spans the new width.
    const int extra = widget->width() - before;
    if (extra > 0 && !(window.GetStyle() & WS_THICKFRAME)) {
        for (QWidget* child : widget->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (child->isWindow())
                continue;
            const QRect place = child->geometry();
            if (place.left() <= 0 && place.right() >= before - 1)
                child->setGeometry(place.adjusted(0, 0, extra, 0));
            else
                child->move(place.left() + extra / 2, place.top());
        }
    }
    return true;
}

} // namespace kez::ui
