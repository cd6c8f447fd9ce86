#include "base/utilities/TextConversion.h"
#include "base/platform/win/HexDigits.h"
#include "base/platform/win/Text.h"

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <iconv.h>
#include <vector>

namespace kez::utils {

namespace {

constexpr char32_t kReplacement = 0xFFFD;
constexpr const char* kAnsiCodePage = "CP1252";
constexpr const char* kShiftJisCodePage = "CP932";
// glibc's name for the host's wchar_t encoding (UTF-32 in host byte order).
constexpr const char* kWideCodePage = "WCHAR_T";

bool IsHighSurrogate(char32_t c)
{
    return c >= 0xD800 && c <= 0xDBFF;
}

bool IsLowSurrogate(char32_t c)
{
    return c >= 0xDC00 && c <= 0xDFFF;
}

std::string_view UpToNul(const std::string& text)
{
    return std::string_view(text.c_str());
}

std::wstring_view UpToNul(const std::wstring& text)
{
    return std::wstring_view(text.c_str());
}

std::wstring DecodeUtf8(std::string_view text)
{
    return win::Utf8ToWide(text);
}

std::string EncodeUtf8(std::wstring_view text)
{
    return win::WideToUtf8(text);
}

// An iconv descriptor kept per thread and code-page pair: opening one loads the
// conversion module, far more work than converting a short text. A descriptor is not
// safe for concurrent use, hence per thread.
class CIconv
{
public:
    CIconv(const char* to, const char* from) : m_cd(iconv_open(to, from)) {}
    ~CIconv()
    {
        if (Valid())
            iconv_close(m_cd);
    }
    CIconv(const CIconv&) = delete;
    CIconv& operator=(const CIconv&) = delete;

    bool Valid() const { return m_cd != reinterpret_cast<iconv_t>(-1); }
    iconv_t Get()
    {
        iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
        return m_cd;
    }

private:
    iconv_t m_cd;
};

enum class EUndefinedByte
{
    eAsCodePoint, // single-byte pages: the byte's own value, as the platform's tables do
    eReplacement,
};

iconv_t DecoderFor(const char* codePage)
{
    if (std::strcmp(codePage, kAnsiCodePage) == 0) {
        thread_local CIconv ansi(kWideCodePage, kAnsiCodePage);
        return ansi.Valid() ? ansi.Get() : reinterpret_cast<iconv_t>(-1);
    }
    thread_local CIconv shiftJis(kWideCodePage, kShiftJisCodePage);
    return shiftJis.Valid() ? shiftJis.Get() : reinterpret_cast<iconv_t>(-1);
}

iconv_t EncoderFor(const char* codePage)
{
    if (std::strcmp(codePage, kAnsiCodePage) == 0) {
        thread_local CIconv ansi(kAnsiCodePage, kWideCodePage);
        return ansi.Valid() ? ansi.Get() : reinterpret_cast<iconv_t>(-1);
    }
    thread_local CIconv shiftJis(kShiftJisCodePage, kWideCodePage);
    return shiftJis.Valid() ? shiftJis.Get() : reinterpret_cast<iconv_t>(-1);
}

std::wstring DecodeCodePage(std::string_view text, const char* codePage, EUndefinedByte undefined)
{
    std::wstring out;
    if (text.empty())
        return out;
    iconv_t cd = DecoderFor(codePage);
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        for (char c : text)
            out.push_back(static_cast<unsigned char>(c) < 0x80 ? static_cast<wchar_t>(c) : L'\xFFFD');
        return out;
    }
    // No page used here needs more than one wide character per byte.
    std::vector<wchar_t> buffer(text.size() + 1);
    char* in = const_cast<char*>(text.data());
    std::size_t inLeft = text.size();
    auto* outPtr = reinterpret_cast<char*>(buffer.data());
    std::size_t outLeft = buffer.size() * sizeof(wchar_t);
    while (inLeft > 0) {
        if (iconv(cd, &in, &inLeft, &outPtr, &outLeft) != static_cast<std::size_t>(-1))
            break;
        if (errno != EILSEQ && errno != EINVAL)
            break;
        // An undefined byte or a broken (EINVAL: cut-off) multi-byte sequence: replace
        // one byte and go on after it.
        wchar_t replacement = L'\xFFFD';
        if (undefined == EUndefinedByte::eAsCodePoint)
            replacement = static_cast<wchar_t>(static_cast<unsigned char>(*in));
        if (outLeft < sizeof(wchar_t))
            break;
        std::memcpy(outPtr, &replacement, sizeof(wchar_t));
        outPtr += sizeof(wchar_t);
        outLeft -= sizeof(wchar_t);
        ++in;
        --inLeft;
    }
    out.assign(buffer.data(), reinterpret_cast<wchar_t*>(outPtr) - buffer.data());
    return out;
}

// Encodes up to maxBytes bytes, never cutting a character in two; characters the page
// cannot represent become "?".
std::string EncodeCodePage(std::wstring_view text, const char* codePage, std::size_t maxBytes)
{
    std::string out;
    if (text.empty())
        return out;
    iconv_t cd = EncoderFor(codePage);
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        for (wchar_t c : text) {
            if (out.size() >= maxBytes)
                break;
            out.push_back(static_cast<char32_t>(c) < 0x80 ? static_cast<char>(c) : '?');
        }
        return out;
    }
    std::vector<char> buffer(maxBytes + 1);
    char* in = reinterpret_cast<char*>(const_cast<wchar_t*>(text.data()));
    std::size_t inLeft = text.size() * sizeof(wchar_t);
    char* outPtr = buffer.data();
    std::size_t outLeft = maxBytes;
    while (inLeft > 0) {
        if (iconv(cd, &in, &inLeft, &outPtr, &outLeft) != static_cast<std::size_t>(-1))
            break;
        if (errno != EILSEQ || outLeft == 0)
            break; // E2BIG: the limit is reached
        *outPtr++ = '?';
        --outLeft;
        in += sizeof(wchar_t);
        inLeft -= sizeof(wchar_t);
    }
    out.assign(buffer.data(), outPtr);
    return out;
}

std::string_view FromPointer(const char* text)
{
    return text != nullptr ? std::string_view(text) : std::string_view();
}

std::wstring_view FromPointer(const wchar_t* text)
{
    return text != nullptr ? std::wstring_view(text) : std::wstring_view();
}

std::string EncodeForPage(std::wstring_view text, const char* codePage)
{
    // A multi-byte page needs at most two bytes per character.
    const std::size_t limit = std::strcmp(codePage, kAnsiCodePage) == 0 ? text.size() : 2 * text.size();
    return EncodeCodePage(text, codePage, limit);
}

} // namespace

bool DecodeUtf8Char(std::string_view text, std::size_t& pos, char32_t& codePoint)
{
    return win::DecodeUtf8Char(text, pos, codePoint);
}

void AppendUtf8(std::string& out, char32_t codePoint)
{
    win::AppendUtf8(out, codePoint);
}

std::wstring Utf8ToWide(const char* text)
{
    return DecodeUtf8(FromPointer(text));
}

std::wstring Utf8ToWide(const std::string& text)
{
    return DecodeUtf8(UpToNul(text));
}

std::string WideToUtf8(const wchar_t* text)
{
    return EncodeUtf8(FromPointer(text));
}

std::string WideToUtf8(const std::wstring& text)
{
    return EncodeUtf8(UpToNul(text));
}

std::wstring ToWide(const std::string& text)
{
    std::wstring out;
    out.reserve(text.size());
    for (char c : text) {
        // Through 16 bits on purpose: bytes 0x80..0xFF become 0xFF80..0xFFFF, the
        // values other modules and stored data expect from this widening.
        const auto unit = static_cast<std::uint16_t>(static_cast<std::int16_t>(static_cast<signed char>(c)));
        out.push_back(static_cast<wchar_t>(unit));
    }
    return out;
}

std::wstring ToWide(const char* text)
{
    return text != nullptr ? ToWide(std::string(text)) : std::wstring();
}

std::string ToNarrow(const std::wstring& text)
{
    std::string out;
    out.reserve(text.size());
    for (wchar_t c : text)
        out.push_back(static_cast<char>(static_cast<std::uint32_t>(c) & 0xFF));
    return out;
}

bool IsAscii(const char* text)
{
    for (; text != nullptr && *text != '\0'; ++text) {
        if (static_cast<unsigned char>(*text) >= 0x80)
            return false;
    }
    return true;
}

bool IsAscii(const wchar_t* text)
{
    for (; text != nullptr && *text != L'\0'; ++text) {
        if (static_cast<std::uint32_t>(*text) >= 0x80)
            return false;
    }
    return true;
}

bool IsAscii(const std::wstring& text)
{
    for (wchar_t c : text) {
        if (static_cast<std::uint32_t>(c) >= 0x80)
            return false;
    }
    return true;
}

std::wstring NarrowToWide(const std::string& text, bool plain)
{
    return FromUtf8(text, plain);
}

std::string WideToNarrow(const std::wstring& text, bool plain)
{
    return ToUtf8(text, plain);
}

std::wstring AnsiToWide(const std::string& text)
{
    return DecodeCodePage(UpToNul(text), kAnsiCodePage, EUndefinedByte::eAsCodePoint);
}

std::wstring AnsiToWide(const char* text)
{
    return DecodeCodePage(FromPointer(text), kAnsiCodePage, EUndefinedByte::eAsCodePoint);
}

std::string WideToAnsi(const std::wstring& text)
{
    return EncodeForPage(UpToNul(text), kAnsiCodePage);
}

std::wstring LocaleToWide(const std::string& text)
{
    const char* source = text.c_str();
    std::mbstate_t state{};
    const std::size_t count = std::mbsrtowcs(nullptr, &source, 0, &state);
    if (count == static_cast<std::size_t>(-1))
        return {};
    std::wstring out(count, L'\0');
    source = text.c_str();
    state = std::mbstate_t{};
    std::mbsrtowcs(out.data(), &source, count + 1, &state);
    return out;
}

std::string WideToLocale(const std::wstring& text)
{
    const wchar_t* source = text.c_str();
    std::mbstate_t state{};
    const std::size_t count = std::wcsrtombs(nullptr, &source, 0, &state);
    if (count == static_cast<std::size_t>(-1))
        return {};
    std::string out(count, '\0');
    source = text.c_str();
    state = std::mbstate_t{};
    std::wcsrtombs(out.data(), &source, count + 1, &state);
    return out;
}

char* WideToLocaleCopy(const wchar_t* text)
{
    const std::size_t length = text != nullptr ? std::wcslen(text) : 0;
    auto* out = new char[length + 1]();
    if (length == 0)
        return out;
    const wchar_t* source = text;
    std::mbstate_t state{};
    // Stops before a character that no longer fits in length bytes.
    const std::size_t written = std::wcsrtombs(out, &source, length, &state);
    if (written == static_cast<std::size_t>(-1))
        out[0] = '\0';
    else
        out[written < length ? written : length] = '\0';
    return out;
}

std::wstring ShiftJisToWide(const char* text)
{
    return DecodeCodePage(FromPointer(text), kShiftJisCodePage, EUndefinedByte::eReplacement);
}

std::string WideToShiftJis(const wchar_t* text)
{
    return EncodeForPage(FromPointer(text), kShiftJisCodePage);
}

std::string WideToShiftJis(const std::wstring& text)
{
    return EncodeForPage(UpToNul(text), kShiftJisCodePage);
}

std::string AnsiToShiftJis(const char* text)
{
    return WideToShiftJis(AnsiToWide(text));
}

std::string ShiftJisToAnsi(const char* text)
{
    return WideToAnsi(ShiftJisToWide(text));
}

std::string ShiftJisToUtf8(const char* text)
{
    return WideToUtf8(ShiftJisToWide(text));
}

std::string Utf8ToShiftJis(const char* text)
{
    return WideToShiftJis(Utf8ToWide(text));
}

std::string AnsiToUtf8(const char* text)
{
    return WideToUtf8(AnsiToWide(text));
}

std::string Utf8ToAnsi(const char* text)
{
    return WideToAnsi(Utf8ToWide(text));
}

std::u16string WideToUtf16(const std::wstring& text)
{
    std::u16string out;
    out.reserve(text.size());
    for (wchar_t wc : text) {
        auto c = static_cast<char32_t>(wc);
        if (c > 0x10FFFF)
            c = kReplacement;
        if (c >= 0x10000) {
            c -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(c));
        }
    }
    return out;
}

std::wstring Utf16ToWide(const std::u16string& text)
{
    std::wstring out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char32_t c = text[i];
        if (IsHighSurrogate(c) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) {
            out.push_back(static_cast<wchar_t>(0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00)));
            ++i;
        } else {
            out.push_back(static_cast<wchar_t>(c));
        }
    }
    return out;
}

namespace {

// Letters, digits, "-._~" and the eighteen delimiters ":/?#[]@!$&'()*+,;=".
bool IsUriCharacter(unsigned char c)
{
    static const auto table = [] {
        std::array<bool, 256> t{};
        for (int c = 'a'; c <= 'z'; ++c)
            t[c] = true;
        for (int c = 'A'; c <= 'Z'; ++c)
            t[c] = true;
        for (int c = '0'; c <= '9'; ++c)
            t[c] = true;
        for (unsigned char c : std::string_view("-._~:/?#[]@!$&'()*+,;="))
            t[c] = true;
        return t;
    }();
    return table[c];
}

char* CopyToMalloc(const std::string& text)
{
    auto* out = static_cast<char*>(std::malloc(text.size() + 1));
    if (out != nullptr)
        std::memcpy(out, text.c_str(), text.size() + 1);
    return out;
}

} // namespace

char* PercentEncode(const char* text)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : FromPointer(text)) {
        if (IsUriCharacter(c)) {
            out.push_back(static_cast<char>(c));
        } else {
            out.push_back('%');
            out.push_back(kHex[c >> 4]);
            out.push_back(kHex[c & 0xF]);
        }
    }
    return CopyToMalloc(out);
}

char* PercentDecode(const char* text)
{
    const std::string_view in = FromPointer(text);
    std::string out;
    out.reserve(in.size());
    for (std::size_t i = 0; i < in.size(); ++i) {
        const bool escape = in[i] == '%' && i + 2 < in.size();
        const int high = escape ? kez::win::HexDigitValue(in[i + 1]) : -1;
        const int low = high >= 0 ? kez::win::HexDigitValue(in[i + 2]) : -1;
        if (low >= 0) {
            out.push_back(static_cast<char>(high * 16 + low));
            i += 2;
        } else {
            out.push_back(in[i]);
        }
    }
    return CopyToMalloc(out);
}

} // namespace kez::utils
