/*
 * Maps a mode number to fixed text; numbers without a case, such as 2, give "n/a".
 */
#include "base/abstractdata/ADTexterCompressionMode.h"

const wchar_t* ADTexterCompressionMode::GetModeText(unsigned short mode)
{
    switch (mode) {
    case 1:
        return L"DXT1";
    case 3:
        return L"DXT5";
    case 5:
        return L"auto";
    default:
        return L"n/a";
    }
}
