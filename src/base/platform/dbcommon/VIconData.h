#pragma once

#include "base/platform/dbcommon/VPBM.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// The icon data of an enumerated record (VDBFD::icon): the object's small icon as bytes.
//
//   "KIC1", width (u16), height (u16), bits per pixel (u8: 8, 24 or 32), three zero bytes,
//   then exactly width x height pixels, rows top to bottom, as CVPBM holds them; little-endian.
class CVIconData
{
public:
    // The largest side of a small icon.
    static constexpr std::uint32_t kMaxSide = 64;
    static constexpr std::size_t kHeaderBytes = 12;

    // Empty for an empty bitmap or one with a side above kMaxSide.
    static std::vector<std::uint8_t> Encode(std::uint32_t width, std::uint32_t height, std::uint32_t bitsPerPixel,
                                            const std::vector<std::uint8_t>& pixels);
    static std::vector<std::uint8_t> Encode(const CVPBM& icon);
    // False (icon cleared) unless data is exactly one icon of that form.
    static bool Decode(const std::uint8_t* data, std::size_t size, CVPBM& icon);
    static bool Decode(const std::vector<std::uint8_t>& data, CVPBM& icon)
    {
        return Decode(data.data(), data.size(), icon);
    }
};
