#include "Printable.h"

#include "base/platform/engineapi/NameRules.h"
#include "base/platform/win/Text.h"

#include <cstdio>

namespace kez::qzserver {

namespace {

void AppendEscape(std::string& out, const char* format, unsigned value)
{
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, format, value);
    out += buffer;
}

} // namespace

std::string Printable(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        char32_t ch = 0;
        const std::size_t start = i;
        if (!kez::win::DecodeUtf8Char(text, i, ch)) {
            for (std::size_t k = start; k < i; ++k)
                AppendEscape(out, "\\x%02x", static_cast<unsigned char>(text[k]));
            continue;
        }
        const std::size_t length = i - start;
        if (ch < 0x20 || ch == 0x7F)
            AppendEscape(out, "\\x%02x", static_cast<unsigned>(ch));
        else if (engine::NameRules::IsHidden(ch))
            AppendEscape(out, ch <= 0xFFFF ? "\\u%04x" : "\\U%08x", static_cast<unsigned>(ch));
        else if (ch == '\\')
            out += "\\\\";
        else
            out.append(text, start, length);
    }
    return out;
}

} // namespace kez::qzserver
