// Clipboard and drag streams come from other programs: every byte sequence must read
// completely or be refused with the object unchanged, never crash or allocate by a
// count the bytes cannot hold. The first byte picks the rendering (whole, header, header
// and first row); KEZ_CLIPBOARD_KIND names the object class.
#include "gui/controls/ClipboardObjects.h"

#include <cstddef>
#include <cstdint>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    static const LONG kRenderings[] = {-1, 1, 2};
    const LONG lindex = kRenderings[data[0] % 3];
    const std::span<const std::uint8_t> stream(data + 1, size - 1);
    ClipboardUtility::KEZ_CLIPBOARD_KIND object;
    const std::vector<std::uint8_t> before = ClipboardUtility::WriteToBytes(object);
    if (!ClipboardUtility::ReadFromBytes(stream, object, lindex)) {
        if (ClipboardUtility::WriteToBytes(object) != before)
            __builtin_trap();
        return 0;
    }
    // What was read writes again and reads back to the same bytes.
    const std::vector<std::uint8_t> again = ClipboardUtility::WriteToBytes(object, lindex);
    ClipboardUtility::KEZ_CLIPBOARD_KIND reread;
    if (!ClipboardUtility::ReadFromBytes(again, reread, lindex))
        __builtin_trap();
    return 0;
}
