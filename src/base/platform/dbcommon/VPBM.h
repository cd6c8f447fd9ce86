#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// A pixel bitmap (a file's icon or preview picture): rows top to bottom, no padding between
// rows, each pixel of GetBitsPerPixel bits: 8 grey, 24 RGB, 32 RGBA (bytes in that order).
class CVPBM
{
public:
    // The largest picture: its pixel bytes.
    static constexpr std::size_t kMaxPixelBytes = 4 * 1024 * 1024;
    static constexpr std::uint32_t kMaxSide = 4096;

    CVPBM() = default;

    // False (and the bitmap left as it was) for an unknown depth, a side of 0 or above kMaxSide,
    // more than kMaxPixelBytes, or pixel bytes that are not exactly width x height pixels.
    bool Set(std::uint32_t width, std::uint32_t height, std::uint32_t bitsPerPixel, std::vector<std::uint8_t> pixels);
    // Whether these values make a bitmap Set accepts.
    static bool IsValid(std::uint32_t width, std::uint32_t height, std::uint32_t bitsPerPixel,
                        std::size_t pixelBytes) noexcept;
    void Clear() noexcept;

    bool IsEmpty() const noexcept { return m_pixels.empty(); }
    std::uint32_t GetWidth() const noexcept { return m_width; }
    std::uint32_t GetHeight() const noexcept { return m_height; }
    std::uint32_t GetBitsPerPixel() const noexcept { return m_bitsPerPixel; }
    std::size_t GetBytesPerRow() const noexcept { return std::size_t(m_width) * (m_bitsPerPixel / 8); }
    const std::vector<std::uint8_t>& GetPixels() const noexcept { return m_pixels; }
    // The colour at (x, y) as 0x00BBGGRR (red in the low byte; a grey value in all three, no
    // alpha); 0 outside the bitmap.
    std::uint32_t GetPixel(std::uint32_t x, std::uint32_t y) const noexcept;

    bool operator==(const CVPBM& other) const = default;

private:
    std::uint32_t m_width = 0;
    std::uint32_t m_height = 0;
    std::uint32_t m_bitsPerPixel = 0;
    std::vector<std::uint8_t> m_pixels;
};
