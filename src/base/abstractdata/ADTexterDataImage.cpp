/*
 * Maps the numeric codes of image compression and image quality to display texts. The two code
 * sets are independent: 5 is "Select automatically" as a compression level but "MEDIUM" as a
 * quality.
 */
#include "base/abstractdata/ADTexterDataImage.h"

std::wstring& ADTexterDataImageCompressionLevel::GetText(std::wstring& out, const unsigned long& value) const
{
    switch (value) {
    case 0:
        out = L"None";
        break;
    case 1:
        out = L"DXT1";
        break;
    case 2:
        out = L"DXT3";
        break;
    case 3:
        out = L"DXT5";
        break;
    case 5:
        out = L"Select automatically";
        break;
    default:
        out = L"Unknown";
        break;
    }
    return out;
}

std::wstring& ADTexterDataImageQuality::GetText(std::wstring& out, const unsigned long& value) const
{
    // The codes are not consecutive, so 1 to 4 fall through to "Unknown".
    switch (value) {
    case 0:
        out = L"LOW";
        break;
    case 5:
        out = L"MEDIUM";
        break;
    case 6:
        out = L"HIGH";
        break;
    default:
        out = L"Unknown";
        break;
    }
    return out;
}
