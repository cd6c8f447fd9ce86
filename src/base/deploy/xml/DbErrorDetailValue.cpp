/*
 * Formats and orders error details; both functions index the four numbers from 1 to 4, not from 0.
 */
#include "base/deploy/xml/DbErrorDetailValue.h"

std::wstring& KezAD::ADValueTraits<SDbErrorDetail>::GetText(std::wstring& out, const SDbErrorDetail& value)
{
    const CVDBConstants::DBERROR::Detail& d = value.detail;
    out = L"[" + std::to_wstring(d[1]) + L"," + std::to_wstring(d[2]) + L"," + std::to_wstring(d[3]) + L"," +
          std::to_wstring(d[4]) + L"]";
    return out;
}

bool KezAD::ADValueTraits<SDbErrorDetail>::IsLess(const SDbErrorDetail& a, const SDbErrorDetail& b)
{
    // The first difference decides: 1,2,9,9 sorts before 1,3,0,0, and the code counts only when
    // all four match.
    for (int index = 1; index <= 4; ++index) {
        if (a.detail[index] != b.detail[index])
            return a.detail[index] < b.detail[index];
    }
    return a.code < b.code;
}
