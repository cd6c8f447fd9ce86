#pragma once

// The text of an image compression mode (CImageImporter's modes): "DXT1", "DXT5", "auto",
// "n/a" for any other value.

#include "base/abstractdata/ADPolicies.h"

#include <string>

struct ADTexterCompressionMode
{
    static const wchar_t* GetModeText(unsigned short mode);

    std::wstring& GetText(std::wstring& out, const unsigned short& mode) const
    {
        out = GetModeText(mode);
        return out;
    }
};
