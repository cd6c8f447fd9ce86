#include "base/platform/dbcommon/VPBM.h"

#include <utility>

bool CVPBM::IsValid(std::uint32_t width, std::uint32_t height, std::uint32_t bitsPerPixel,
                    std::size_t pixelBytes) noexcept
{
    if (bitsPerPixel != 8 && bitsPerPixel != 24 && bitsPerPixel != 32)
        return false;
    if (width == 0 || height == 0 || width > kMaxSide || height > kMaxSide)
        return false;
    // Both sides are at most 4096, so the product fits in 64 bits with room to spare.
    const std::uint64_t bytes = std::uint64_t(width) * height * (bitsPerPixel / 8);
    return bytes <= kMaxPixelBytes && bytes == pixelBytes;
}

bool CVPBM::Set(std::uint32_t width, std::uint32_t height, std::uint32_t bitsPerPixel, std::vector<std::uint8_t> pixels)
{
    if (!IsValid(width, height, bitsPerPixel, pixels.size()))
        return false;
    m_width = width;
    m_height = height;
    m_bitsPerPixel = bitsPerPixel;
    m_pixels = std::move(pixels);
    return true;
}

void CVPBM::Clear() noexcept
{
    m_width = 0;
    m_height = 0;
    m_bitsPerPixel = 0;
    m_pixels.clear();
}
