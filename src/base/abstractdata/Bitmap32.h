#pragma once

#include <cstdint>
#include <vector>

// A plain 32-bit bitmap below the window layer: rows top to bottom, each pixel one word
// 0xAARRGGBB. The window layer turns it into its own pictures.
class CVBitmap32
{
public:
    CVBitmap32() = default;

    // A bitmap of that size, every pixel 0 (transparent black); false (and empty) for a side
    // of 0 or above 4096.
    bool Create(int width, int height);
    void Clear() noexcept;

    bool IsEmpty() const noexcept { return m_pixels.empty(); }
    int GetWidth() const noexcept { return m_width; }
    int GetHeight() const noexcept { return m_height; }
    const std::vector<std::uint32_t>& GetPixels() const noexcept { return m_pixels; }

    // Outside the bitmap: 0, and setting does nothing.
    std::uint32_t GetPixel(int x, int y) const noexcept;
    void SetPixel(int x, int y, std::uint32_t colour) noexcept;

    // Draws the area of source at (sourceX, sourceY) of width by height at (x, y), blending by
    // the source's alpha and by opacity (0 to 100; 100 with an opaque source copies it). What
    // lies outside either bitmap is left out.
    void Draw(int x, int y, int width, int height, const CVBitmap32& source, int sourceX, int sourceY,
              int opacity = 100);

    bool operator==(const CVBitmap32& other) const = default;

private:
    int m_width = 0;
    int m_height = 0;
    std::vector<std::uint32_t> m_pixels;
};
