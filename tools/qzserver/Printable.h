#pragma once

#include <string>
#include <string_view>

namespace kez::qzserver {

// A text as it can be shown on a terminal: C0 controls, DEL and bytes that are no well-formed
// UTF-8 become "\xHH", C1 controls, bidirectional controls and other invisible format
// characters "\uHHHH" (or "\UHHHHHHHH"), and a backslash becomes "\\", so a name can neither
// move the cursor, send escape sequences nor reorder or hide what is printed, and its printed
// form tells every byte.
std::string Printable(std::string_view text);

} // namespace kez::qzserver
