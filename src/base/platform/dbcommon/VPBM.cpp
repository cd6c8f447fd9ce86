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

std::uint32_t CVPBM::GetPixel(std::uint32_t x, std::uint32_t y) const noexcept
{
    if (x >= m_width || y >= m_height)
        return 0;
    const std::size_t bytes = m_bitsPerPixel / 8;
    const std::uint8_t* pixel = m_pixels.data() + (std::size_t(y) * m_width + x) * bytes;
    if (bytes == 1)
        return pixel[0] | (std::uint32_t(pixel[0]) << 8) | (std::uint32_t(pixel[0]) << 16);
    return pixel[0] | (std::uint32_t(pixel[1]) << 8) | (std::uint32_t(pixel[2]) << 16);
}
