#pragma once

#include <string>
#include <vector>

namespace kez::test {

// RQL patterns and texts that every backend's translation must match exactly as
// rql::LikePattern does, pattern by text: wildcards, sets, negated and reversed ranges, escapes,
// the metacharacters of the backends' own pattern languages as literals, newlines and non-ASCII
// texts. Patterns that do not compile are in the table too (every backend refuses them).
inline const std::vector<std::string>& RqlPatternCasePatterns()
{
    static const std::vector<std::string> patterns = {
        "", "*", "News", "*News*", "N?ws", "[abc]x", "[!abc]x", "[a-c]*", "[z-a]", "[]]", "[]a]", "[!]]", "[-a]",
        "[a-]", "[^a]", "[^]", "[!^]", "[\\]-a]", "\\*", "a\\?b", "\\[x", "[\\]]", "[\\-a]", "*.txt", "?", "??", "é?",
        "[à-ü]", "Gr[üu]ße", "[*?]", "x[", "a\\", "[", "[]", "*a*b*", "[!é]", "]", "[a-c-e]", "\\a",
        // Characters that mean something in a regular expression or a GLOB stand for themselves.
        ".", "a.c", "*.*", "(a)", "a+", "a+*", "$x", "x$", "^a", "{1}", "a{1}", "a|b", "\\\\", "[\\\\]", "[.]", "[$^]",
        "[|(]", "[\\[]", "[[:alpha:]]", "[[.a.]]", "[[=a=]]", "*\\**", "\\.*",
        // Newlines are characters like any other.
        "a*", "a?b", "a\nb", "*\n", "?News", "[\n]", "[!\n]x", "[!x]",
        // Non-ASCII characters, sets and ranges of them, one character of any length.
        "日*", "?本", "[!日]本", "[α-ω]", "[ω-α]?", "[a-ω]", "😀", "[😀-😂]", "[!😀]", "Ω\\Ω",
        // Control characters.
        "\x01", "[\x01-\x1f]", "[!\x01-\x1f]"};
    return patterns;
}

inline const std::vector<std::string>& RqlPatternCaseTexts()
{
    static const std::vector<std::string> texts = {
        "",      "News",   "news",     "xNewsy", "Nxws", "ax",   "dx",  "b",    "]",   "-",      "^",
        "a",     "z",      "*",        "a?b",    "axb",  "[x",   "x[",  "é",    "éa",  "ü",      "Grüße",
        "Gruße", "\\",     "file.txt", "!",      "ab",   "aXbY", "e",   "?",    ".",   "a.c",    "abc",
        "(a)",   "a+",     "aa",       "a+x",    "$x",   "x$",   "{1}", "a{1}", "a|b", "|",      "(",
        "$",     "[",      ":",        "l",      "=",    "**",   "x",   "\n",   "a\n", "\nNews", "News\n",
        "a\nb",  "a\n\nb", "x\nx",     "\nx",    "日本", "本",   "日",  "α",    "ω",   "λ",      "😀",
        "😁",     "😃",      "Ω\\Ω",     "ΩΩ",     "\x01", "\x1f", " ",   "\t"};
    return texts;
}

} // namespace kez::test
