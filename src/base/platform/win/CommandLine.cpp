/*
 * Splits a command line in one forward pass: the program first, by its own simpler quoting rule,
 * then each further argument with backslash and quote handling. A blank line gives no arguments at
 * all.
 */
#include "base/platform/win/Kernel.h"

namespace kez::win {

namespace {

bool IsBlank(wchar_t c)
{
    return c == L' ' || c == L'\t';
}

} // namespace

std::vector<std::wstring> SplitCommandLine(std::wstring_view line)
{
    std::vector<std::wstring> arguments;
    std::size_t i = 0;
    const std::size_t n = line.size();
    while (i < n && IsBlank(line[i]))
        ++i;
    if (i == n)
        return arguments;

    // The program: a path may hold backslashes, so only quotes are special.
    std::wstring program;
    bool quoted = false;
    for (; i < n && (quoted || !IsBlank(line[i])); ++i) {
        if (line[i] == L'"')
            quoted = !quoted;
        else
            program += line[i];
    }
    arguments.push_back(std::move(program));

    for (;;) {
        while (i < n && IsBlank(line[i]))
            ++i;
        if (i == n)
            break;
        std::wstring argument;
        quoted = false;
        // An unclosed quote runs to the end of the line. The argument is stored even when nothing
        // was added to it, so "" standing alone gives an empty one.
        while (i < n && (quoted || !IsBlank(line[i]))) {
            const wchar_t c = line[i];
            if (c == L'\\') {
                std::size_t slashes = 0;
                while (i < n && line[i] == L'\\') {
                    ++slashes;
                    ++i;
                }
                if (i < n && line[i] == L'"') {
                    // Three backslashes and a quote give one backslash and a literal quote. With
                    // two, one backslash is added and i stays on the quote, so the next pass
                    // toggles quoting.
                    argument.append(slashes / 2, L'\\');
                    if (slashes % 2 == 1) {
                        argument += L'"';
                        ++i;
                    }
                } else {
                    argument.append(slashes, L'\\');
                }
            } else if (c == L'"') {
                // Quoting stays on afterwards: "a""b c" is the one argument a"b c.
                if (quoted && i + 1 < n && line[i + 1] == L'"') {
                    argument += L'"';
                    i += 2;
                } else {
                    quoted = !quoted;
                    ++i;
                }
            } else {
                argument += c;
                ++i;
            }
        }
        arguments.push_back(std::move(argument));
    }
    return arguments;
}

} // namespace kez::win
