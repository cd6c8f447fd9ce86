/*
 * Gives CUUID values their text, order and stream form, all through the uuidFmt text: GetText
 * builds it, IsLess compares two such texts, Write streams it, and Read parses one
 * whitespace-delimited word back into an id.
 */
#include "abstractdata/ADUUID.h"

#include "utilities/TextConversion.h"

namespace KezAD {

std::wstring& ADValueTraits<CUUID>::GetText(std::wstring& out, const CUUID& v)
{
    out = kez::utils::ToWide(v.ToString(CUUID::uuidFmt));
    return out;
}

bool ADValueTraits<CUUID>::IsLess(const CUUID& a, const CUUID& b)
{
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
    std::wstring word;
    is >> word;
    holder.Set(CUUID(kez::utils::ToNarrow(word)));
    return is;
}

} // namespace KezAD
