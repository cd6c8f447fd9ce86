// Icon data arrives in enumerated records from the server: any bytes must decode cleanly or be
// refused, and what decodes must encode back to the same bytes.
#include "base/platform/dbcommon/VIconData.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    CVPBM icon;
    if (!CVIconData::Decode(data, size, icon)) {
        if (!icon.IsEmpty())
            std::abort();
        return 0;
    }
    if (icon.GetWidth() > CVIconData::kMaxSide || icon.GetHeight() > CVIconData::kMaxSide)
        std::abort();
    const std::vector<std::uint8_t> again = CVIconData::Encode(icon);
    if (again != std::vector<std::uint8_t>(data, data + size))
        std::abort();
    return 0;
}
