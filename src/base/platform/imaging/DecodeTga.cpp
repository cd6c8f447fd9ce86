/*
 * Turns a TGA image held in memory into RGBA8 pixels. DecodeTga reads the little-endian header,
 * refuses unexpected type and depth combinations, converts the colour table if the pixels need
 * one, and brings run-length data into the same plain form that uncompressed files already have. A
 * single loop then handles both, placing each pixel by the direction bits of the descriptor and
 * converting it through the table, as grey, or with PutPixel. The offset at moves forward through
 * the file, so the sections have to be passed in their stored order.
 */
#include "base/platform/imaging/ImageBytes.h"
#include "base/platform/imaging/ImageDecode.h"

#include <algorithm>

namespace kez::imaging {

namespace {

bool TgaDamaged(std::string& error, const char* reason)
{
    error = std::string("The TGA file is damaged: ") + reason;
    return false;
}

// One pixel of depth bits (8 grey, 15/16 A1R5G5B5, 24 BGR, 32 BGRA) as RGBA.
void PutPixel(const std::uint8_t* in, unsigned depth, bool useAlpha, std::uint8_t* out)
{
    switch (depth) {
    case 8:
        out[0] = out[1] = out[2] = in[0];
        out[3] = 255;
        break;
    case 15:
    case 16: {
        const unsigned v = in[0] | in[1] << 8;
        // Five bits are stretched to eight so that the ends meet: 0 stays 0, 31 gives 255 and 16
        // gives 16 * 255 / 31 = 131.
        out[0] = static_cast<std::uint8_t>(((v >> 10) & 0x1F) * 255 / 31);
        out[1] = static_cast<std::uint8_t>(((v >> 5) & 0x1F) * 255 / 31);
        out[2] = static_cast<std::uint8_t>((v & 0x1F) * 255 / 31);
        // The top bit counts as alpha at depth 16 with useAlpha set; at depth 15 it is ignored and
        // the pixel is opaque.
        out[3] = useAlpha && depth == 16 ? ((v & 0x8000) != 0 ? 255 : 0) : 255;
        break;
    }
    default:
        out[0] = in[2];
        out[1] = in[1];
        out[2] = in[0];
        out[3] = depth == 32 && useAlpha ? in[3] : 255;
        break;
    }
}

} // namespace

bool DecodeTga(std::span<const std::uint8_t> bytes, SDecodedImage& image, std::string& error)
{
    image = SDecodedImage{};
    if (bytes.size() < 18)
        return TgaDamaged(error, "the header is incomplete");
    const unsigned idLength = bytes[0];
    const unsigned mapType = bytes[1];
    const unsigned type = bytes[2];
    const unsigned mapFirst = Le16(bytes, 3);
    const unsigned mapLength = Le16(bytes, 5);
    const unsigned mapDepth = bytes[7];
    const std::uint32_t width = Le16(bytes, 12);
    const std::uint32_t height = Le16(bytes, 14);
    const unsigned depth = bytes[16];
    const unsigned descriptor = bytes[17];
    const bool rle = type >= 9;
    // The run-length types are the plain ones plus 8, so type 10 becomes kind 2. Kind 1 takes
    // colours from the table, 2 holds them directly and 3 is grey.
    const unsigned kind = rle ? type - 8 : type;
    if (kind < 1 || kind > 3 || (type > 3 && type < 9) || type > 11)
        return TgaDamaged(error, "an unknown image type");
    if ((kind == 1 && (mapType != 1 || (depth != 8 && depth != 16))) || (kind == 3 && depth != 8 && depth != 16) ||
        (kind == 2 && depth != 15 && depth != 16 && depth != 24 && depth != 32))
        return TgaDamaged(error, "an unexpected pixel depth");
    if (kind == 1 && mapDepth != 15 && mapDepth != 16 && mapDepth != 24 && mapDepth != 32)
        return TgaDamaged(error, "an unexpected colour table depth");
    if (width == 0 || height == 0)
        return TgaDamaged(error, "the image has no pixels");
    if (!CheckSize(width, height, error))
        return false;
    // The low four bits give the number of alpha bits. With zero there, a 32-bit pixel of kind 2
    // is made opaque and its fourth byte is ignored.
    const unsigned alphaBits = descriptor & 0x0F;
    const bool topDown = (descriptor & 0x20) != 0;
    const bool rightToLeft = (descriptor & 0x10) != 0;
    std::size_t at = 18 + idLength;
    // Rounded up to whole bytes: a 15-bit entry takes (15 + 7) / 8 = 2.
    const std::size_t mapEntry = (mapDepth + 7) / 8;
    std::vector<std::uint8_t> palette;
    // A table may be present although the pixels do not use it. It is then stepped over without
    // being converted, since the pixel data starts behind it.
    if (mapType == 1) {
        if (!InBounds(at, std::uint64_t(mapLength) * mapEntry, bytes.size()))
            return TgaDamaged(error, "the colour table is incomplete");
        if (kind == 1) {
            palette.resize(std::size_t(mapLength) * 4);
            for (unsigned i = 0; i < mapLength; ++i)
                PutPixel(&bytes[at + i * mapEntry], mapDepth, alphaBits != 0 || mapDepth == 32,
                         &palette[std::size_t(i) * 4]);
        }
        at += std::size_t(mapLength) * mapEntry;
    }
    // Grey with 16 bits is grey and alpha.
    const std::size_t pixelBytes = (depth + 7) / 8;
    const std::size_t count = std::size_t(width) * height;
    // raw has to outlive the loop at the end, because pixels is a view into it for run-length
    // files and into the input for plain ones.
    std::vector<std::uint8_t> raw;
    std::span<const std::uint8_t> pixels;
    if (rle) {
        // A packet gives at most 128 pixels: too few bytes are refused before the pixels are taken.
        if ((bytes.size() - std::min(at, bytes.size())) / (1 + pixelBytes) < (count + 127) / 128)
            return TgaDamaged(error, "the run-length data ends early");
        raw.resize(count * pixelBytes);
        std::size_t done = 0;
        while (done < count) {
            if (at >= bytes.size())
                return TgaDamaged(error, "the run-length data ends early");
            const unsigned header = bytes[at++];
            // The count is stored less one, so 0x00 means one pixel and 0x7F means 128. Packets
            // may run on from one row into the next; a packet that would pass the last pixel is
            // cut to what is still wanted.
            const std::size_t n = std::min<std::size_t>((header & 0x7F) + 1, count - done);
            if ((header & 0x80) != 0) {
                if (!InBounds(at, pixelBytes, bytes.size()))
                    return TgaDamaged(error, "the run-length data ends early");
                for (std::size_t i = 0; i < n; ++i)
                    std::copy_n(&bytes[at], pixelBytes, &raw[(done + i) * pixelBytes]);
                at += pixelBytes;
            } else {
                if (!InBounds(at, n * pixelBytes, bytes.size()))
                    return TgaDamaged(error, "the run-length data ends early");
                std::copy_n(&bytes[at], n * pixelBytes, &raw[done * pixelBytes]);
                at += n * pixelBytes;
            }
            done += n;
        }
        pixels = raw;
    } else {
        if (!InBounds(at, count * pixelBytes, bytes.size()))
            return TgaDamaged(error, "the pixel data is incomplete");
        pixels = bytes.subspan(at, count * pixelBytes);
    }

    // The checks are over by now, so the returns above leave image as it was reset at the start.
    image.width = width;
    image.height = height;
    image.rgba.resize(count * 4);
    for (std::uint32_t row = 0; row < height; ++row) {
        // Rows are stored bottom to top unless the descriptor says otherwise: with height 10,
        // stored row 0 lands in row 9.
        const std::uint32_t y = topDown ? row : height - 1 - row;
        for (std::uint32_t column = 0; column < width; ++column) {
            const std::uint32_t x = rightToLeft ? width - 1 - column : column;
            const std::uint8_t* in = &pixels[(std::size_t(row) * width + column) * pixelBytes];
            std::uint8_t* out = &image.rgba[(std::size_t(y) * width + x) * 4];
            if (kind == 1) {
                const unsigned index = (depth == 16 ? unsigned(in[0] | in[1] << 8) : in[0]);
                // Indices count from mapFirst. With mapFirst 16 and mapLength 240, index 16 takes
                // entry 0, while 10 and 256 fall outside the table and become opaque black.
                // Testing the lower end first keeps the subtraction from wrapping.
                if (index < mapFirst || index - mapFirst >= mapLength) {
                    out[0] = out[1] = out[2] = 0;
                    out[3] = 255;
                } else {
                    std::copy_n(&palette[std::size_t(index - mapFirst) * 4], 4, out);
                }
            } else if (kind == 3) {
                out[0] = out[1] = out[2] = in[0];
                out[3] = depth == 16 ? in[1] : 255;
            } else {
                PutPixel(in, depth, alphaBits != 0, out);
            }
        }
    }
    return true;
}

} // namespace kez::imaging
