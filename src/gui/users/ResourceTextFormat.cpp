#include "gui/users/ResourceTextFormat.h"

#include <string>
#include <variant>
#include <vector>

namespace kez::users {

namespace {

using Argument = std::variant<int, std::wstring>;

// Replaces the directives in order; a directive without an argument of its kind, and any
// other one, stays as written, so no text can read past the arguments.
std::wstring Format(const std::wstring& format, const std::vector<Argument>& arguments)
{
    std::wstring out;
    std::size_t next = 0;
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (format[i] != L'%' || i + 1 >= format.size()) {
            out += format[i];
            continue;
        }
        const wchar_t kind = format[i + 1];
        if (kind == L'%') {
            out += L'%';
            ++i;
            continue;
        }
        const Argument* argument = next < arguments.size() ? &arguments[next] : nullptr;
        if (kind == L's' && argument && std::holds_alternative<std::wstring>(*argument)) {
            out += std::get<std::wstring>(*argument);
        } else if (kind == L'd' && argument && std::holds_alternative<int>(*argument)) {
            out += std::to_wstring(std::get<int>(*argument));
        } else {
            out += format[i];
            continue;
        }
        ++next;
        ++i;
    }
    return out;
}

} // namespace

std::wstring FormatResourceText(const std::wstring& format, const std::wstring& first)
{
    return Format(format, {first});
}

std::wstring FormatResourceText(const std::wstring& format, const std::wstring& first, const std::wstring& second)
{
    return Format(format, {first, second});
}

std::wstring FormatResourceText(const std::wstring& format, int first)
{
    return Format(format, {first});
}

std::wstring FormatResourceText(const std::wstring& format, int first, const std::wstring& second)
{
    return Format(format, {first, second});
}

} // namespace kez::users
