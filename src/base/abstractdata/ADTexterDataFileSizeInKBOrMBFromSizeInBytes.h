#pragma once

#include <string>

// A byte count in KB, MB, GB or TB (1024-based, two decimals in the user's number
// format), as ADTexter<unsigned long, ADTexterDataFileSizeInKBOrMBFromSizeInBytes>
// (unsigned long is the unsigned 64-bit type here).
struct ADTexterDataFileSizeInKBOrMBFromSizeInBytes
{
    std::wstring& GetText(std::wstring& out, const unsigned long& bytes) const;
};
