#include "base/abstractdata/ADVOFChecksum.h"

#include "base/utilities/TextConversion.h"

std::wstring& KezAD::ADValueTraits<CVOFChecksum>::GetText(std::wstring& out, const CVOFChecksum& value)
{
    out = value.empty() ? std::wstring(L"N/A") : kez::utils::ToWide(value.hex_digest(true));
    return out;
}

bool KezAD::ADValueTraits<CVOFChecksum>::IsLess(const CVOFChecksum& a, const CVOFChecksum& b)
{
    std::wstring textA;
    std::wstring textB;
    return GetText(textA, a) < GetText(textB, b);
}

std::wostream& KezAD::ADValueTraits<CVOFChecksum>::Write(std::wostream& os, const CVOFChecksum& value)
{
    return os << kez::utils::ToWide(value.hex_digest(false));
}

std::wistream& KezAD::ADValueTraits<CVOFChecksum>::Read(std::wistream& is, AD<CVOFChecksum>& holder)
{
    std::wstring word;
    is >> word;
    holder.Set(CVOFChecksum(kez::utils::ToNarrow(word)));
    return is;
}
