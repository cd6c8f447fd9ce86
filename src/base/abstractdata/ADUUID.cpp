/*
 * Converts a UUID to and from text and orders UUIDs by that text. IsLess and Write both go through
 * GetText, so the order matches what is shown and written.
 */
#include "base/abstractdata/ADUUID.h"

#include "base/utilities/TextConversion.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace KezAD {

// The CUUID::ToString text (8-4-4-16, upper case), written straight into out.
std::wstring& ADValueTraits<CUUID>::GetText(std::wstring& out, const CUUID& v)
{
    static constexpr wchar_t kHexDigits[] = L"0123456789ABCDEF";
    // 16 bytes give 32 hex digits, and the dashes before bytes 4, 6 and 8 make 35.
    static constexpr std::size_t kTextLength = 35;
    const std::array<std::uint8_t, 16> bytes = v.ToBytes();
    out.resize(kTextLength);
    wchar_t* text = out.data();
    // The high half of each byte goes first, so 0xA7 becomes "A7".
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (i == 4 || i == 6 || i == 8)
            *text++ = L'-';
        *text++ = kHexDigits[bytes[i] >> 4];
        *text++ = kHexDigits[bytes[i] & 0xF];
    }
    return out;
}

bool ADValueTraits<CUUID>::IsLess(const CUUID& a, const CUUID& b)
{
    // Both texts have the same length and digits sort before upper-case letters, so this equals
    // comparing the bytes in order.
    std::wstring ta;
    std::wstring tb;
    return GetText(ta, a) < GetText(tb, b);
}

std::wostream& ADValueTraits<CUUID>::Write(std::wostream& os, const CUUID& v)
{
    std::wstring text;
    return os << GetText(text, v);
}

std::wistream& ADValueTraits<CUUID>::Read(std::wistream& is, AD<CUUID>& holder)
{
    // Extraction stops at white space, which the text from Write does not contain.
    std::wstring word;
    is >> word;
    holder.Set(CUUID(kez::utils::ToNarrow(word)));
    return is;
}

} // namespace KezAD
