#include "base/platform/dbcommon/VDBConstants.h"
#include "base/platform/win/Text.h"

#include <cstring>

using DBERROR = CVDBConstants::DBERROR;

CVDBConstants::DBERROR::Detail::Detail(std::int16_t code1, std::int16_t code2, std::int16_t code3,
                                       std::int16_t code4) noexcept
    : m_codes{code1, code2, code3, code4}
{
}

std::int16_t CVDBConstants::DBERROR::Detail::operator[](int index) const noexcept
{
    return index >= 1 && index <= 4 ? m_codes[index - 1] : std::int16_t{0};
}

bool CVDBConstants::DBERROR::Detail::Set(int index, std::int16_t value) noexcept
{
    if (index < 1 || index > 4)
        return false;
    m_codes[index - 1] = value;
    return true;
}

bool CVDBConstants::DBERROR::Detail::IsZero() const noexcept
{
    return *this == Detail();
}

DBERROR::DBERROR(int code) noexcept : m_code(code) {}

DBERROR::DBERROR(const char* text)
{
    SetText(text != nullptr ? text : "");
}

DBERROR::DBERROR(const std::string& text)
{
    SetText(text);
}

DBERROR::DBERROR(int code, const Detail& detail, std::string text)
    : m_code(code), m_detail(detail), m_text(std::move(text))
{
}

DBERROR& DBERROR::operator=(int code) noexcept
{
    Clear();
    m_code = code;
    return *this;
}

DBERROR& DBERROR::operator=(const char* text)
{
    return *this = DBERROR(text);
}

DBERROR& DBERROR::operator=(const std::string& text)
{
    return *this = DBERROR(text);
}

int DBERROR::operator[](int index) const noexcept
{
    return index == 0 ? m_code : m_detail[index];
}

void DBERROR::SetText(std::string text)
{
    m_text = std::move(text);
    // A message must not read as success when nobody set a code.
    if (m_code == 0 && !m_text.empty())
        m_code = errUnknown;
}

void DBERROR::Clear() noexcept
{
    m_code = 0;
    m_detail = Detail();
    m_text.clear();
}

namespace {
// Length of the UTF-8 character that starts with lead, 0 when lead cannot start one.
int Utf8Length(unsigned char lead) noexcept
{
    if (lead < 0x80)
        return 1;
    if (lead >= 0xC2 && lead <= 0xDF)
        return 2;
    if (lead >= 0xE0 && lead <= 0xEF)
        return 3;
    if (lead >= 0xF0 && lead <= 0xF4)
        return 4;
    return 0;
}

bool IsAsciiLetterOrDigit(unsigned char c) noexcept
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}
} // namespace

bool CVDBConstants::IsValidDbNameChar(char firstByte, int mode) noexcept
{
    const auto byte = static_cast<unsigned char>(firstByte);
    if (mode != eValidateName && mode != eValidatePath && mode != eValidateNickname)
        return false;
    if (byte < 0x20 || byte == 0x7F)
        return false;
    if (byte >= 0x80)
        return Utf8Length(byte) > 1;
    if (mode == eValidateNickname)
        return IsAsciiLetterOrDigit(byte) || byte == '_' || byte == '-' || byte == '.';
    if (byte == '\\' || byte == '/')
        return mode == eValidatePath;
    return std::strchr(":*?\"<>|", byte) == nullptr;
}

void CVDBConstants::ValidateDbString(std::string& text, int mode, char replacement)
{
    std::string result;
    result.reserve(text.size());
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    std::size_t i = 0;
    while (i < text.size()) {
        std::size_t next = i;
        char32_t ignored = 0;
        if (!kez::win::DecodeUtf8Char(text, next, ignored)) {
            result.push_back(replacement);
            ++i;
            // Continuation bytes that belong to no character go with the malformed start.
            while (i < text.size() && (bytes[i] & 0xC0) == 0x80)
                ++i;
            continue;
        }
        if (IsValidDbNameChar(static_cast<char>(bytes[i]), mode))
            result.append(text, i, next - i);
        else
            result.push_back(replacement);
        i = next;
    }
    text = std::move(result);
}
