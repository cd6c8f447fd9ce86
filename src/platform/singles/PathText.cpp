/*
 * Converts between UTF-8 path bytes and wide strings with one code point per element. Whatever is
 * not valid becomes U+FFFD in either direction, so neither function fails, but a path with invalid
 * bytes does not come back unchanged from a round trip.
 */
#include "platform/singles/PathText.h"

namespace KezSingles {

std::wstring PathToWide(const std::filesystem::path& path)
{
    const std::string& bytes = path.native();
    std::wstring text;
    text.reserve(bytes.size());
    std::size_t i = 0;
    while (i < bytes.size()) {
        const auto lead = static_cast<unsigned char>(bytes[i]);
        std::size_t extra = 0;
        char32_t c = 0;
        char32_t minimum = 0;
        if (lead < 0x80) {
            c = lead;
        } else if (lead >= 0xC2 && lead <= 0xDF) {
            extra = 1;
            c = lead & 0x1F;
            minimum = 0x80;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            extra = 2;
            c = lead & 0x0F;
            minimum = 0x800;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            extra = 3;
            c = lead & 0x07;
            minimum = 0x10000;
        } else {
            text.push_back(L'\uFFFD');
            ++i;
            continue;
        }
        bool valid = true;
        for (std::size_t k = 1; valid && k <= extra; ++k) {
            if (i + k >= bytes.size()) {
                valid = false;
                break;
            }
            const auto next = static_cast<unsigned char>(bytes[i + k]);
            if ((next & 0xC0) != 0x80)
                valid = false;
            else
                c = (c << 6) | (next & 0x3F);
        }
        // The minimum rejects overlong forms: E0 80 80 decodes to 0, below 0x800. Only one byte is
        // then skipped, so a valid character right after a broken lead is still found; here the
        // three bytes give three U+FFFD.
        if (!valid || c < minimum || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
            text.push_back(L'\uFFFD');
            ++i;
            continue;
        }
        text.push_back(static_cast<wchar_t>(c));
        i += extra + 1;
    }
    return text;
}

std::filesystem::path WideToPath(const std::wstring& text)
{
    std::string bytes;
    bytes.reserve(text.size());
    for (wchar_t wc : text) {
        auto c = static_cast<char32_t>(wc);
        // Surrogates and values above 0x10FFFF have no UTF-8 form and are replaced before the
        // length is chosen.
        if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
            c = 0xFFFD;
        if (c < 0x80) {
            bytes.push_back(static_cast<char>(c));
        } else if (c < 0x800) {
            bytes.push_back(static_cast<char>(0xC0 | (c >> 6)));
            bytes.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            // 0x20AC, for example, becomes E2 82 AC.
            bytes.push_back(static_cast<char>(0xE0 | (c >> 12)));
            bytes.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            bytes.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else {
            bytes.push_back(static_cast<char>(0xF0 | (c >> 18)));
            bytes.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
            bytes.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            bytes.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return std::filesystem::path(bytes);
}

} // namespace KezSingles
