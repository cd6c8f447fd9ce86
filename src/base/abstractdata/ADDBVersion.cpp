#include "base/abstractdata/ADDBVersion.h"

#include "base/utilities/TextConversion.h"

std::wstring& KezAD::ADValueTraits<DBVERSION>::GetText(std::wstring& out, const DBVERSION& v)
{
    if (v == DBVERSION(0, 0, 0, 0, false))
        out = L"N/A";
    else
        out = kez::utils::FromUtf8(v.ToString(true), true);
    return out;
}

std::wostream& KezAD::ADValueTraits<DBVERSION>::Write(std::wostream& os, const DBVERSION& v)
{
    std::wstring text;
    return os << GetText(text, v);
}

std::wistream& KezAD::ADValueTraits<DBVERSION>::Read(std::wistream& is, AD<DBVERSION>& holder)
{
    std::wstring word;
    is >> word;
    DBVERSION version;
    version = kez::utils::ToNarrow(word);
    holder.Set(version);
    return is;
}
