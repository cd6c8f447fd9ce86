#pragma once

#include <vector>

class CWnd;
class QWidget;

namespace kez::ui {

// Fits the labels among the window's children to their texts in the fonts they are shown
// in: a static, push button, check box, radio button or group box whose text is wider
// (or taller) than its control grows to the right as far as the next control on its row
// or the window's edge allows; a static that wraps lines takes the width there is and
// grows down for the lines its text needs; any other label grows as far as its text
// needs within the window. Statics that elide their text stay as they are. A line edit
// that cannot be typed into and a drop-down list grow to their text and widest entry as
// far as the next control on their row or the window's edge allows. With width set, the
// window's edge stands there (a form's total width) instead. Answers the controls that
// changed.
std::vector<CWnd*> FitLabelsToText(CWnd& window, int width = 0);

// How much wider than width the window must be for its drop-down lists and read-only
// fields that end at its edge to show their texts (and widest entries) whole; 0 when
// they do.
int FieldsWidthShortfall(CWnd& window, int width);

// How much wider the control must be to show its text (or widest entry) whole, as
// FitLabelsToText measures it; 0 when it does or shows no text.
int TextShortfall(CWnd& control);

// The width a top-level window needs to show its title whole: the title in the bold face the
// title bar may use, with room for the bar's icon and buttons.
int TitleWidth(const QWidget& window);

// Widens a top-level window narrower than TitleWidth (within its maximum width and its
// screen); answers whether it changed. Without a sizing frame the window's controls move by
// half the added width, so the content stays in the middle, and those spanning the whole
// width grow with it.
bool FitWindowToTitle(CWnd& window);

} // namespace kez::ui
