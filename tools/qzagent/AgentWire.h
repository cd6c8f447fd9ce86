#pragma once

// Reading the console's command lines and writing the agent's fields, in UTF-8.

#include <cstdint>
#include <string>
#include <vector>

namespace kez::qzagent {

// A line's code (-1 when the text before the first blank is no code of at most 5 digits below
// 32767) and its parameter text.
int SplitCommandLine(const std::string& line, std::string& parameters);

// The fields of a parameter text, split at commas outside quotes, each as written.
std::vector<std::string> SplitTopFields(const std::string& text);

// A quoted field's text unescaped, or a bare field that is not all digits; false for others.
bool ReadStringField(const std::string& field, std::string& value);
// A field of decimal digits of at most 10 characters and at most limit.
bool ReadUnsignedField(const std::string& field, std::uint32_t limit, std::uint32_t& value);

// Backslash-quote pairs become quotes.
std::string Unescape(const std::string& text);
// Every quote not after a backslash gets one, and the whole stands between quotes.
std::string Quote(const std::string& text);

} // namespace kez::qzagent
