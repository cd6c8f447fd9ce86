#pragma once

// The access-rights column of file and folder lists: a 16-bit value of four flags
// (R, W, D, P from the lowest bit) for each of user, group and world. Only the three
// write flags are shown and sorted on.

#include <string>

namespace KezUtilities {

constexpr unsigned short g_usAccessUserWrite = 0x0002;
constexpr unsigned short g_usAccessGroupWrite = 0x0020;
constexpr unsigned short g_usAccessWorldWrite = 0x0200;

// "W" or "-" for user, group and world, separated by single blanks ("W W -").
std::wstring& GetAccessRightsText(std::wstring& out, unsigned short access);

// The write flags set in the order user, group, world before the first one missing
// (0 to 3), so world write without user write ranks like no write at all.
int GetAccessRightsRank(unsigned short access);

// By rank; values of equal rank are equivalent.
bool IsAccessRightsLess(unsigned short a, unsigned short b);

} // namespace KezUtilities
