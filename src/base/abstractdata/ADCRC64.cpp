#include "base/abstractdata/ADCRC64.h"

#include "base/utilities/FormatUtilities.h"

#include <cstdint>

std::wstring& KezAD::ADValueTraits<CCRC64>::GetText(std::wstring& out, const CCRC64& v)
{
    out = KezUtilities::CRC64ToString(v);
    return out;
}

bool KezAD::ADValueTraits<CCRC64>::IsLess(const CCRC64& a, const CCRC64& b)
{
    return KezUtilities::CRC64ToString(a) < KezUtilities::CRC64ToString(b);
}

std::wistream& KezAD::ADValueTraits<CCRC64>::Read(std::wistream& is, AD<CCRC64>& holder)
{
    std::uint32_t half0 = 0;
    std::uint32_t half1 = 0;
    is >> half0 >> half1;
    // The constructor takes the high half (index 1) first.
    holder.Set(CCRC64(half1, half0));
    return is;
}
