#pragma once

#include "base/platform/dbcommon/UUID.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace kez::engine::rql {

enum class TokenKind
{
    End,   // end of the statement
    Error, // text holds the message; the lexer stays at the faulty position
    Word,  // a bare name or keyword: a letter or '_', then letters, digits and '_' (ASCII)
    Name,  // "[...]": text holds what stands between the brackets
    Integer,
    Decimal,
    Text,
    Uuid,
    Time,
    Comma,
    Dot,
    Star,
    LeftParen,
    RightParen,
    Dollar,
    Equal,
    NotEqual,
    Less,
    Greater,
    LessEqual,
    GreaterEqual,
};

struct Token
{
    TokenKind kind = TokenKind::End;
    std::size_t offset = 0; // byte offset of the token's first character
    // Word and Name: the name as written; Text: the bytes with doubled quotes undone;
    // Decimal: the digits as written; Error: the message.
    std::string text;
    std::int64_t integer = 0; // Integer, and Time (signed seconds)
    double decimal = 0.0;
    CUUID uuid;
};

// Splits an RQL statement into tokens, one at a time. Blanks, tabs and line breaks separate tokens;
// "/* ... */" and "// ..." up to the end of the line are skipped like blanks.
//
// Literals: integers "-"? digits (64-bit signed); decimals "-"? digits "." digits; texts in single
// quotes with a quote doubled inside ('O''Neil', '' is empty) and any byte but NUL, line breaks
// included; UUIDs "{8-4-4-16}" or "{8-4-4-4-12}" in either letter case; times "#" "-"? digits "#".
// A "-" belongs to a number only when a digit follows it directly. A NUL byte is never valid: the
// statement of a C-string interface would have ended there.
class Lexer
{
public:
    explicit Lexer(std::string_view source) noexcept;

    // The next token; after an Error or End token, the same token again.
    Token Next();

private:
    void SkipBlanksAndComments(Token& error);
    Token LexName();
    Token LexNumber();
    Token LexText();
    Token LexUuid();
    Token LexTime();
    Token MakeError(std::size_t offset, const char* message);

    std::string_view m_source;
    std::size_t m_pos = 0;
    bool m_failed = false;
    Token m_last;
};

// Whether a word equals a keyword, ignoring ASCII letter case.
bool IsKeyword(std::string_view word, std::string_view keyword) noexcept;

} // namespace kez::engine::rql
