#pragma once

// Small encoders of the formats the importer reads, for tests: each turns RGBA8 pixels (rows
// top to bottom) into the bytes of a file.

#include <cstdint>
#include <string>
#include <vector>

namespace kez::test {

using Bytes = std::vector<std::uint8_t>;

struct SPixels
{
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    Bytes rgba;

    const std::uint8_t* At(std::uint32_t x, std::uint32_t y) const { return &rgba[(std::size_t(y) * width + x) * 4]; }
};

// A pattern of distinct colours; alpha 255, or per kind: "bilevel" (a checker of 0 and 255),
// "full" (a ramp of values).
SPixels Pattern(std::uint32_t width, std::uint32_t height, const std::string& alpha = "none");

enum class EPngKind
{
    rgba8,
    rgb8,
    grey8,
    greyAlpha8,
    paletteTrns, // palette of the pattern's colours, the alpha in tRNS
    rgba16,
};
Bytes WritePng(const SPixels& pixels, EPngKind kind = EPngKind::rgba8);
// A PNG whose header claims that size, with a valid CRC and no image data.
Bytes PngHeaderOnly(std::uint32_t width, std::uint32_t height);
// RGB, or grey when grey; quality 100.
Bytes WriteJpeg(const SPixels& pixels, bool grey = false);

} // namespace kez::test
