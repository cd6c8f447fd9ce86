/*
 * Hands the count to FormatByteSize as a signed 64-bit number and stores the text in out.
 */
#include "base/abstractdata/ADTexterDataFileSizeInKBOrMBFromSizeInBytes.h"

#include "base/utilities/FormatUtilities.h"

#include <cstdint>

std::wstring& ADTexterDataFileSizeInKBOrMBFromSizeInBytes::GetText(std::wstring& out, const unsigned long& bytes) const
{
    out = KezUtilities::FormatByteSize(static_cast<std::int64_t>(bytes));
    return out;
}
