#pragma once

#include <string_view>

namespace kez::utils {

// Writes all of bytes to the descriptor fd, again after interruptions; false on an error
// (errno says which).
bool WriteAll(int fd, std::string_view bytes);

} // namespace kez::utils
