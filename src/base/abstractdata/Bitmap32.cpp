#include "base/abstractdata/Bitmap32.h"

#include <algorithm>

namespace {
constexpr int kMaxSide = 4096;
} // namespace

bool CVBitmap32::Create(int width, int height)
{
    Clear();
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide)
        return false;
    m_width = width;
    m_height = height;
    m_pixels.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
    return true;
}

void CVBitmap32::Clear() noexcept
{
    m_width = 0;
    m_height = 0;
    m_pixels.clear();
}

std::uint32_t CVBitmap32::GetPixel(int x, int y) const noexcept
{
    if (x < 0 || y < 0 || x >= m_width || y >= m_height)
        return 0;
    return m_pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(m_width) + static_cast<std::size_t>(x)];
}

void CVBitmap32::SetPixel(int x, int y, std::uint32_t colour) noexcept
{
    if (x < 0 || y < 0 || x >= m_width || y >= m_height)
        return;
    m_pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(m_width) + static_cast<std::size_t>(x)] = colour;
}

void CVBitmap32::Draw(int x, int y, int width, int height, const CVBitmap32& source, int sourceX, int sourceY,
                      int opacity)
{
    opacity = std::clamp(opacity, 0, 100);
    for (int row = 0; row < height; ++row)
        for (int column = 0; column < width; ++column) {
            const int sx = sourceX + column;
            const int sy = sourceY + row;
            const int tx = x + column;
            const int ty = y + row;
            if (sx < 0 || sy < 0 || sx >= source.m_width || sy >= source.m_height || tx < 0 || ty < 0 ||
                tx >= m_width || ty >= m_height)
                continue;
            const std::uint32_t over = source.GetPixel(sx, sy);
            const std::uint32_t under = GetPixel(tx, ty);
            // Weight of the source pixel, 0 to 25500.
            const std::uint32_t weight = (over >> 24) * static_cast<std::uint32_t>(opacity);
            std::uint32_t result = 0;
            for (int shift = 0; shift < 32; shift += 8) {
                const std::uint32_t a = (over >> shift) & 0xFF;
                const std::uint32_t b = (under >> shift) & 0xFF;
                const std::uint32_t mixed = (a * weight + b * (25500 - weight) + 12750) / 25500;
                result |= mixed << shift;
            }
            if (weight == 25500)
                result = over;
            else {
                // The alpha of the result covers what either pixel covered.
                const std::uint32_t alpha = std::max(under >> 24, (weight + 50) / 100);
                result = (result & 0x00FFFFFF) | (alpha << 24);
            }
            SetPixel(tx, ty, result);
        }
}
