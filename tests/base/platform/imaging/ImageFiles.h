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
// RGB, grey, or CMYK as Adobe writes it (inverted, with the Adobe marker); quality 100.
enum class EJpegKind
{
    rgb,
    grey,
    cmyk,
};
Bytes WriteJpeg(const SPixels& pixels, EJpegKind kind = EJpegKind::rgb);

// RGB, or RGBA with unassociated alpha.
Bytes WriteTiff(const SPixels& pixels, bool alpha);
// The pixels' colours as a palette (at most 255); alpha 0 pixels take a transparent index.
Bytes WriteGif(const SPixels& pixels, bool interlaced = false);

enum class EBmpKind
{
    rgb,       // bpp 1, 4, 8 (a palette of the pixels' colours), 24 or 32 (BGRA)
    bitfields, // 32 bit with masks and an alpha mask (a 56-byte header)
    rle8,
    rle4, // runs of one pixel, and an absolute run of three pixels on each row
};
Bytes WriteBmp(const SPixels& pixels, unsigned bpp, bool topDown, EBmpKind kind = EBmpKind::rgb);
// type 1 (8-bit indices into a 24-bit table), 2 (depth 16, 24 or 32), 3 (grey), +8 run-length.
Bytes WriteTga(const SPixels& pixels, unsigned type, unsigned depth, bool topDown);
// 1 (grey), 3 or 4 channels; bytesPerChannel 1 or 2.
Bytes WriteSgi(const SPixels& pixels, unsigned channels, bool rle, unsigned bytesPerChannel = 1);

// The pixels with the red channel copied to green and blue.
SPixels Grey(SPixels pixels);
// The pixels with alpha 255.
SPixels Opaque(SPixels pixels);

} // namespace kez::test
