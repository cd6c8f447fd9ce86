/*
 * Turns the three write flags of an access value into a fixed five-character text and into a rank,
 * and orders two values by that rank alone.
 */
#include "base/utilities/AccessRights.h"

namespace KezUtilities {

namespace {

// The letter of the write flag in the flag names "RWDP".
constexpr wchar_t g_chWrite = L"RWDP"[1];

} // namespace

std::wstring& GetAccessRightsText(std::wstring& out, unsigned short access)
{
    out.clear();
    out += (access & g_usAccessUserWrite) ? g_chWrite : L'-';
    out += L' ';
    out += (access & g_usAccessGroupWrite) ? g_chWrite : L'-';
    out += L' ';
    out += (access & g_usAccessWorldWrite) ? g_chWrite : L'-';
    return out;
}

int GetAccessRightsRank(unsigned short access)
{
    int rank = 0;
    for (const unsigned short flag : {g_usAccessUserWrite, g_usAccessGroupWrite, g_usAccessWorldWrite}) {
        // Stops at the first gap: 0x0022 gives 2, 0x0202 gives 1 because group write is missing,
        // and 0x0220 gives 0.
        if (!(access & flag))
            break;
        ++rank;
    }
    return rank;
}

bool IsAccessRightsLess(unsigned short a, unsigned short b)
{
    return GetAccessRightsRank(a) < GetAccessRightsRank(b);
}

} // namespace KezUtilities
