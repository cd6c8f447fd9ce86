#pragma once

// Files that hold secrets: read only when they are regular files of the user running the
// program, of mode 0600 and of bounded size.

#include <cstddef>
#include <string>

namespace kez::peerkit {

// Reads the whole file into content. what names the file in problems ("the configuration",
// "the credentials file") and why says what it holds ("it names the service's key"). False, with
// problem, for a file that cannot be opened, is no regular file, belongs to another user, has
// another mode than 0600 or is longer than maxBytes.
bool ReadPrivateFile(const std::string& path, std::size_t maxBytes, const std::string& what, const std::string& why,
                     std::string& content, std::string& problem);

} // namespace kez::peerkit
