#pragma once

#include <string>

namespace kez::win {

// Appends one code point as UTF-8; surrogates and values above U+10FFFF become U+FFFD.
// The full conversions live in utilities; this serves the layer below them.
void AppendUtf8(std::string& out, char32_t c);

} // namespace kez::win
