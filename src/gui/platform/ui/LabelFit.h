#pragma once

#include <vector>

class CWnd;

namespace kez::ui {

// Fits the labels among the window's children to their texts in the fonts they are shown
// in: a static, push button, check box, radio button or group box whose text is wider
// (or taller) than its control grows to the right as far as the next control on its row
// or the window's edge allows; a static that wraps lines takes the width there is and
// grows down for the lines its text needs; any other label grows as far as its text
// needs within the window. Statics that elide their text stay as they are. Answers the
// controls that changed.
std::vector<CWnd*> FitLabelsToText(CWnd& window);

} // namespace kez::ui
