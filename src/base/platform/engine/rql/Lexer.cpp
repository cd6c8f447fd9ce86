#include "base/platform/engine/rql/Lexer.h"

#include <charconv>
#include <system_error>

namespace kez::engine::rql {
namespace {

bool IsDigit(char c) noexcept
{
    return c >= '0' && c <= '9';
}

bool IsLetter(char c) noexcept
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}

bool IsWordChar(char c) noexcept
{
    return IsLetter(c) || IsDigit(c);
}

bool IsHexDigit(char c) noexcept
{
    return IsDigit(c) || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

bool IsBlank(char c) noexcept
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}

char LowerAscii(char c) noexcept
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool ParseInt64(std::string_view digits, std::int64_t& value) noexcept
{
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    return ec == std::errc() && end == digits.data() + digits.size();
}

} // namespace

bool IsKeyword(std::string_view word, std::string_view keyword) noexcept
{
    if (word.size() != keyword.size())
        return false;
    for (std::size_t i = 0; i < word.size(); ++i)
        if (LowerAscii(word[i]) != LowerAscii(keyword[i]))
            return false;
    return true;
}

Lexer::Lexer(std::string_view source) noexcept : m_source(source) {}

Token Lexer::MakeError(std::size_t offset, const char* message)
{
    m_failed = true;
    m_last = Token();
    m_last.kind = TokenKind::Error;
    m_last.offset = offset;
    m_last.text = message;
    m_pos = offset;
    return m_last;
}

void Lexer::SkipBlanksAndComments(Token& error)
{
    while (m_pos < m_source.size()) {
        const char c = m_source[m_pos];
        if (IsBlank(c)) {
            ++m_pos;
        } else if (c == '/' && m_pos + 1 < m_source.size() && m_source[m_pos + 1] == '*') {
            const std::size_t close = m_source.find("*/", m_pos + 2);
            if (close == std::string_view::npos) {
                error = MakeError(m_pos, "unterminated comment");
                return;
            }
            m_pos = close + 2;
        } else if (c == '/' && m_pos + 1 < m_source.size() && m_source[m_pos + 1] == '/') {
            const std::size_t eol = m_source.find('\n', m_pos + 2);
            m_pos = eol == std::string_view::npos ? m_source.size() : eol + 1;
        } else {
            return;
        }
    }
}

Token Lexer::Next()
{
    if (m_failed)
        return m_last;
    Token error;
    SkipBlanksAndComments(error);
    if (m_failed)
        return error;

    Token token;
    token.offset = m_pos;
    if (m_pos >= m_source.size()) {
        token.kind = TokenKind::End;
        return token;
    }

    const char c = m_source[m_pos];
    const char next = m_pos + 1 < m_source.size() ? m_source[m_pos + 1] : '\0';
    if (IsLetter(c)) {
        const std::size_t start = m_pos;
        while (m_pos < m_source.size() && IsWordChar(m_source[m_pos]))
            ++m_pos;
        token.kind = TokenKind::Word;
        token.text = std::string(m_source.substr(start, m_pos - start));
        return token;
    }
    if (IsDigit(c) || (c == '-' && IsDigit(next)))
        return LexNumber();

    auto single = [&](TokenKind kind, std::size_t length) {
        token.kind = kind;
        m_pos += length;
        return token;
    };
    switch (c) {
    case '[':
        return LexName();
    case '\'':
        return LexText();
    case '{':
        return LexUuid();
    case '#':
        return LexTime();
    case ',':
        return single(TokenKind::Comma, 1);
    case '.':
        return single(TokenKind::Dot, 1);
    case '*':
        return single(TokenKind::Star, 1);
    case '(':
        return single(TokenKind::LeftParen, 1);
    case ')':
        return single(TokenKind::RightParen, 1);
    case '$':
        return single(TokenKind::Dollar, 1);
    case '=':
        return single(TokenKind::Equal, 1);
    case '<':
        if (next == '=')
            return single(TokenKind::LessEqual, 2);
        if (next == '>')
            return single(TokenKind::NotEqual, 2);
        return single(TokenKind::Less, 1);
    case '>':
        if (next == '=')
            return single(TokenKind::GreaterEqual, 2);
        return single(TokenKind::Greater, 1);
    default:
        return MakeError(m_pos, c == '\0' ? "unexpected NUL byte" : "unexpected character");
    }
}

Token Lexer::LexName()
{
    const std::size_t start = m_pos;
    std::size_t pos = start + 1;
    while (pos < m_source.size() && m_source[pos] != ']') {
        const auto byte = static_cast<unsigned char>(m_source[pos]);
        // A line break or a second '[' inside a name is a missing ']' far more often than a name.
        if (byte < 0x20 || byte == '[')
            return MakeError(pos, "invalid character in name");
        ++pos;
    }
    if (pos >= m_source.size())
        return MakeError(start, "unterminated name");
    if (pos == start + 1)
        return MakeError(start, "empty name");
    Token token;
    token.kind = TokenKind::Name;
    token.offset = start;
    token.text = std::string(m_source.substr(start + 1, pos - start - 1));
    m_pos = pos + 1;
    return token;
}

Token Lexer::LexNumber()
{
    const std::size_t start = m_pos;
    std::size_t pos = start;
    if (m_source[pos] == '-')
        ++pos;
    while (pos < m_source.size() && IsDigit(m_source[pos]))
        ++pos;
    bool isDecimal = false;
    if (pos < m_source.size() && m_source[pos] == '.') {
        // No statement form puts a '.' after an integer, so "1." is a broken decimal.
        if (pos + 1 >= m_source.size() || !IsDigit(m_source[pos + 1]))
            return MakeError(start, "malformed number");
        isDecimal = true;
        ++pos;
        while (pos < m_source.size() && IsDigit(m_source[pos]))
            ++pos;
    }
    if (pos < m_source.size() && (IsWordChar(m_source[pos]) || m_source[pos] == '.'))
        return MakeError(start, "malformed number");

    const std::string_view spelling = m_source.substr(start, pos - start);
    Token token;
    token.offset = start;
    if (isDecimal) {
        const auto [end, ec] = std::from_chars(spelling.data(), spelling.data() + spelling.size(), token.decimal,
                                               std::chars_format::fixed);
        if (ec != std::errc() || end != spelling.data() + spelling.size())
            return MakeError(start, "number out of range");
        token.kind = TokenKind::Decimal;
        token.text = std::string(spelling);
    } else {
        if (!ParseInt64(spelling, token.integer))
            return MakeError(start, "number out of range");
        token.kind = TokenKind::Integer;
    }
    m_pos = pos;
    return token;
}

Token Lexer::LexText()
{
    const std::size_t start = m_pos;
    Token token;
    token.kind = TokenKind::Text;
    token.offset = start;
    std::size_t pos = start + 1;
    for (;;) {
        const std::size_t quote = m_source.find('\'', pos);
        if (quote == std::string_view::npos)
            return MakeError(start, "unterminated text");
        const std::size_t nul = m_source.substr(pos, quote - pos).find('\0');
        if (nul != std::string_view::npos)
            return MakeError(pos + nul, "unexpected NUL byte");
        token.text.append(m_source.substr(pos, quote - pos));
        if (quote + 1 < m_source.size() && m_source[quote + 1] == '\'') {
            token.text.push_back('\'');
            pos = quote + 2;
            continue;
        }
        m_pos = quote + 1;
        return token;
    }
}

Token Lexer::LexUuid()
{
    const std::size_t start = m_pos;
    // The longest accepted form, 8-4-4-4-12, has 36 characters between the braces.
    constexpr std::size_t maxInner = 36;
    std::size_t pos = start + 1;
    while (pos < m_source.size() && pos - start - 1 <= maxInner && (IsHexDigit(m_source[pos]) || m_source[pos] == '-'))
        ++pos;
    Token token;
    if (pos >= m_source.size() || m_source[pos] != '}' ||
        !token.uuid.initFromString(std::string(m_source.substr(start + 1, pos - start - 1))))
        return MakeError(start, "malformed UUID");
    token.kind = TokenKind::Uuid;
    token.offset = start;
    m_pos = pos + 1;
    return token;
}

Token Lexer::LexTime()
{
    const std::size_t start = m_pos;
    std::size_t pos = start + 1;
    if (pos < m_source.size() && m_source[pos] == '-')
        ++pos;
    const std::size_t digits = pos;
    while (pos < m_source.size() && IsDigit(m_source[pos]))
        ++pos;
    if (pos == digits || pos >= m_source.size() || m_source[pos] != '#')
        return MakeError(start, "malformed time");
    Token token;
    if (!ParseInt64(m_source.substr(start + 1, pos - start - 1), token.integer))
        return MakeError(start, "time out of range");
    token.kind = TokenKind::Time;
    token.offset = start;
    m_pos = pos + 1;
    return token;
}

} // namespace kez::engine::rql
