#pragma once

// The chat views' spacing in pixels: the margin around and between controls and a
// label's height.
inline constexpr int kMargin = 4;
inline constexpr int kLabelHeight = 16;
