#pragma once

#include <string>
#include <string_view>

namespace kez::qzserver {

// A text as it can be shown on a terminal: control characters (C0, DEL and C1) and bytes that
// are no well-formed UTF-8 become "\xHH" (C1 characters "\u00HH"), and a backslash becomes
// "\\", so a name can neither move the cursor nor send escape sequences, and its printed form
// tells every byte.
std::string Printable(std::string_view text);

} // namespace kez::qzserver
