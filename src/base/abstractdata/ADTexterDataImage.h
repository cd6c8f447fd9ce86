#pragma once

// The texts of an image import's compression mode and quality, as
// ADTexter<unsigned long, ADTexterDataImageCompressionLevel> and
// ADTexter<unsigned long, ADTexterDataImageQuality>.

#include <string>

// 0 "None", 1 "DXT1", 2 "DXT3", 3 "DXT5", 5 "Select automatically", else "Unknown".
struct ADTexterDataImageCompressionLevel
{
    std::wstring& GetText(std::wstring& out, const unsigned long& value) const;
};

// 0 "LOW", 5 "MEDIUM", 6 "HIGH", else "Unknown".
struct ADTexterDataImageQuality
{
    std::wstring& GetText(std::wstring& out, const unsigned long& value) const;
};
