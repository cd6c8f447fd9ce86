#pragma once

#include <cstdarg>
#include <cstdio>
#include <string>

namespace kez::test {

// The text of a library trace message: its printf format filled with its arguments.
inline std::string TraceText(const char* format, va_list arguments)
{
    char text[512];
    std::vsnprintf(text, sizeof text, format, arguments);
    return text;
}

} // namespace kez::test
