#pragma once

// Pieces of ODBC connection texts shared by the reader and the writer.

#include <string>
#include <string_view>

namespace kez::tavik::detail {

// The value as it may follow "KEY=": in braces (with '}' doubled) when it holds ';', '{', '}',
// '=' or blanks at either end, as it is otherwise.
std::wstring QuoteOdbcValue(std::wstring_view value);

} // namespace kez::tavik::detail
