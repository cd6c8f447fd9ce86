/*
 * Turns a BMP file held in memory into top-down RGBA pixels with 8 bits per channel. DecodeBmp
 * reads the header, then the masks or palette, and checks size, depth and compression against each
 * other before it converts a pixel. Run-length data goes through DecodeRle first, which yields a
 * grid of palette indices; other data is read in place, row by row. Both ways meet in one loop,
 * and the image is filled only after the last check that can refuse the file.
 */
#include "base/platform/imaging/ImageBytes.h"
#include "base/platform/imaging/ImageDecode.h"

#include <algorithm>
#include <bit>

namespace kez::imaging {

namespace {

constexpr std::uint32_t kRgb = 0;
constexpr std::uint32_t kRle8 = 1;
constexpr std::uint32_t kRle4 = 2;
constexpr std::uint32_t kBitfields = 3;
constexpr std::uint32_t kAlphaBitfields = 6;

// The result is false so that a check can set its reason and leave in one return statement.
bool BmpDamaged(std::string& error, const char* reason)
{
    error = std::string("The BMP file is damaged: ") + reason;
    return false;
}

// A channel given by a bit mask, scaled to 8 bits.
struct SMask
{
    std::uint32_t mask = 0;
    int shift = 0;
    int bits = 0;

    explicit SMask(std::uint32_t m = 0) : mask(m)
    {
        // A zero mask keeps shift at 0: countr_zero would give 32, and shifting a 32-bit value by
        // 32 is undefined.
        if (m != 0) {
            shift = std::countr_zero(m);
            bits = std::popcount(m >> shift);
        }
    }
    // Brings the masked bits down to bit 0 and scales them to 0..255 with rounding. For the mask
    // 0x7C00, shift is 10 and max is 31, so 16 gives (16 * 255 + 15) / 31 = 132 and 31 gives 255.
    // The early return for a missing mask also keeps max from being 0 in the division.
    std::uint8_t Get(std::uint32_t value, std::uint8_t absent) const
    {
        if (mask == 0)
            return absent;
        const std::uint32_t v = (value & mask) >> shift;
        // A full 32-bit mask takes its maximum directly, as 1u << 32 is undefined.
        const std::uint32_t max = bits >= 32 ? 0xFFFFFFFFu : (1u << bits) - 1;
        return static_cast<std::uint8_t>((std::uint64_t(v) * 255 + max / 2) / max);
    }
};

// Decodes RLE8 or RLE4 data into palette indices (0 where the data skips), rows bottom-up.
bool DecodeRle(std::span<const std::uint8_t> data, bool four, std::uint32_t width, std::uint32_t height,
               std::vector<std::uint8_t>& indices, std::string& error)
{
    indices.assign(std::size_t(width) * height, 0);
    std::uint32_t x = 0;
    std::uint32_t y = 0;
    std::size_t at = 0;
    // Pixels outside the picture are dropped but x still advances, so an overlong run cannot spill
    // into the next row, and the test at the end can tell that the row was filled.
    const auto put = [&](std::uint8_t index) {
        if (x < width && y < height)
            indices[std::size_t(y) * width + x] = index;
        ++x;
    };
    while (at + 2 <= data.size()) {
        const std::uint8_t count = data[at];
        const std::uint8_t value = data[at + 1];
        at += 2;
        // A non-zero count repeats the value. In RLE4 the value holds two indices that alternate,
        // high half first: the bytes 03 5A give 5, A, 5.
        if (count != 0) {
            for (unsigned i = 0; i < count; ++i)
                put(four ? static_cast<std::uint8_t>(i % 2 == 0 ? value >> 4 : value & 0x0F) : value);
            continue;
        }
        // A zero count is an escape: 0 ends the row, 1 ends the picture, 2 moves x and y on by the
        // next two bytes, and a larger value is the number of literal pixels that follow.
        if (value == 0) {
            x = 0;
            ++y;
        } else if (value == 1) {
            return true;
        } else if (value == 2) {
            if (at + 2 > data.size())
                return BmpDamaged(error, "the run-length data ends early");
            x += data[at];
            y += data[at + 1];
            at += 2;
        } else {
            // Literals are padded to an even number of bytes. Five RLE4 pixels take (5 + 1) / 2 =
            // 3 bytes and at advances by 4; without the padding the next pair would be read one
            // byte off.
            const std::size_t bytes = four ? (std::size_t(value) + 1) / 2 : value;
            const std::size_t padded = (bytes + 1) & ~std::size_t(1);
            if (at + padded > data.size())
                return BmpDamaged(error, "the run-length data ends early");
            for (unsigned i = 0; i < value; ++i)
                put(four ? static_cast<std::uint8_t>(i % 2 == 0 ? data[at + i / 2] >> 4 : data[at + i / 2] & 0x0F)
                         : data[at + i]);
            at += padded;
        }
        // A row end or a move past the last row finishes the picture even without an end marker.
        if (y >= height)
            return true;
    }
    // Data without its end marker stands only when it reached the last pixel; a stream cut
    // short would leave the rest of the picture made up.
    if (y + 1 == height && x >= width)
        return true;
    return BmpDamaged(error, "the run-length data ends early");
}

} // namespace

bool DecodeBmp(std::span<const std::uint8_t> bytes, SDecodedImage& image, std::string& error)
{
    image = SDecodedImage{};
    if (bytes.size() < 18 || bytes[0] != 'B' || bytes[1] != 'M')
        return BmpDamaged(error, "the header is incomplete");
    const std::uint32_t pixelOffset = Le32(bytes, 10);
    const std::uint32_t headerSize = Le32(bytes, 14);
    if (headerSize < 12 || !InBounds(14, headerSize, bytes.size()))
        return BmpDamaged(error, "the header is incomplete");
    // With 64 bits the height can be negated even at -2147483648, which has no positive
    // counterpart in 32 bits.
    std::int64_t width = 0;
    std::int64_t height = 0;
    std::uint32_t bpp = 0;
    std::uint32_t compression = kRgb;
    std::uint32_t paletteCount = 0;
    std::size_t paletteEntry = 4;
    SMask red;
    SMask green;
    SMask blue;
    SMask alpha;
    std::size_t paletteOffset = 14 + headerSize;
    // The 12-byte header has unsigned 16-bit sizes, no compression field and palette entries of
    // three bytes instead of four.
    if (headerSize == 12) {
        width = Le16(bytes, 18);
        height = Le16(bytes, 20);
        bpp = Le16(bytes, 24);
        paletteEntry = 3;
    } else {
        if (headerSize < 40)
            return BmpDamaged(error, "the header is incomplete");
        width = static_cast<std::int32_t>(Le32(bytes, 18));
        height = static_cast<std::int32_t>(Le32(bytes, 22));
        bpp = Le16(bytes, 28);
        compression = Le32(bytes, 30);
        paletteCount = Le32(bytes, 46);
        if (compression == kBitfields || compression == kAlphaBitfields) {
            // Masks inside a longer header, or after the 40 bytes of the short one.
            const std::size_t masks = compression == kAlphaBitfields ? 4 : 3;
            if (!InBounds(54, masks * 4, bytes.size()))
                return BmpDamaged(error, "the colour masks are missing");
            red = SMask(Le32(bytes, 54));
            green = SMask(Le32(bytes, 58));
            blue = SMask(Le32(bytes, 62));
            // A header of 56 bytes or more reaches offset 70 and so holds a fourth mask. Otherwise
            // alpha keeps its zero mask and the pixels come out opaque.
            if (masks == 4 || headerSize >= 56)
                alpha = SMask(Le32(bytes, 66));
            if (headerSize == 40)
                paletteOffset += masks * 4;
        }
    }
    const bool topDown = height < 0;
    if (topDown)
        height = -height;
    if (width <= 0 || height <= 0)
        return BmpDamaged(error, "the image has no pixels");
    // Has to come before the casts to 32 bits and before the buffers whose size is width times
    // height.
    if (!CheckSize(static_cast<std::uint64_t>(width), static_cast<std::uint64_t>(height), error))
        return false;
    const auto w = static_cast<std::uint32_t>(width);
    const auto h = static_cast<std::uint32_t>(height);
    const bool rle = compression == kRle8 || compression == kRle4;
    // DecodeRle takes its index size from the compression while the palette is sized from the
    // depth, so the two must agree.
    if (rle && (topDown || bpp != (compression == kRle8 ? 8u : 4u)))
        return BmpDamaged(error, "run-length data of an unexpected kind");
    const bool masked = compression == kBitfields || compression == kAlphaBitfields;
    if (masked && bpp != 16 && bpp != 32)
        return BmpDamaged(error, "colour masks for an unexpected depth");
    if (!rle && !masked && compression != kRgb)
        return BmpDamaged(error, "an unknown compression");
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32)
        return BmpDamaged(error, "an unknown colour depth");
    // Plain 16-bit pixels carry 5 bits per channel. The top bit is ignored, as alpha has no mask
    // here.
    if (!masked && bpp == 16) {
        red = SMask(0x7C00);
        green = SMask(0x03E0);
        blue = SMask(0x001F);
    }

    std::vector<std::uint8_t> palette;
    if (bpp <= 8) {
        const std::uint32_t most = 1u << bpp;
        const std::uint32_t count = paletteCount == 0 ? most : std::min(paletteCount, most);
        if (!InBounds(paletteOffset, std::uint64_t(count) * paletteEntry, bytes.size()))
            return BmpDamaged(error, "the colour table is incomplete");
        // There is room for each index the depth can express, so an index past the stored colours
        // gives black instead of a read beyond the palette. With 4 bits and 10 stored colours,
        // entries 10 to 15 are black.
        palette.assign(std::size_t(most) * 3, 0);
        for (std::uint32_t i = 0; i < count; ++i) {
            const std::size_t at = paletteOffset + std::size_t(i) * paletteEntry;
            palette[std::size_t(i) * 3] = bytes[at + 2];
            palette[std::size_t(i) * 3 + 1] = bytes[at + 1];
            palette[std::size_t(i) * 3 + 2] = bytes[at];
        }
    }
    if (pixelOffset >= bytes.size())
        return BmpDamaged(error, "the pixel data is missing");
    const std::span<const std::uint8_t> data = bytes.subspan(pixelOffset);
    // Rows are padded to whole 4-byte units: 5 pixels of 24 bits are 120 bits, and (120 + 31) / 32
    // * 4 = 16 bytes. The size check below asks for the padding of the last row too.
    const std::uint64_t stride = ((std::uint64_t(w) * bpp + 31) / 32) * 4;
    std::vector<std::uint8_t> indices;
    if (rle) {
        if (!DecodeRle(data, compression == kRle4, w, h, indices, error))
            return false;
    } else if (!InBounds(0, stride * h, data.size())) {
        return BmpDamaged(error, "the pixel data is incomplete");
    }

    image.width = w;
    image.height = h;
    image.rgba.resize(std::size_t(w) * h * 4);
    bool anyAlpha = false;
    for (std::uint32_t row = 0; row < h; ++row) {
        // Here row counts rows as the file stores them and y is the row in the image. With h = 3
        // and a bottom-up file, row 0 lands in y = 2.
        const std::uint32_t y = topDown ? row : h - 1 - row;
        std::uint8_t* out = &image.rgba[std::size_t(y) * w * 4];
        const std::uint8_t* in = rle ? nullptr : data.data() + stride * row;
        for (std::uint32_t x = 0; x < w; ++x, out += 4) {
            out[3] = 255;
            if (bpp <= 8) {
                // In packed depths the leftmost pixel sits in the highest bits. At 1 bit, x = 10
                // reads byte 1 shifted right by 7 - 2 = 5.
                unsigned index = 0;
                if (rle)
                    index = indices[std::size_t(row) * w + x];
                else if (bpp == 8)
                    index = in[x];
                else if (bpp == 4)
                    index = (in[x / 2] >> (x % 2 == 0 ? 4 : 0)) & 0x0F;
                else
                    index = (in[x / 8] >> (7 - x % 8)) & 1;
                out[0] = palette[std::size_t(index) * 3];
                out[1] = palette[std::size_t(index) * 3 + 1];
                out[2] = palette[std::size_t(index) * 3 + 2];
            } else if (bpp == 24 || (bpp == 32 && !masked)) {
                const std::uint8_t* px = in + std::size_t(x) * (bpp / 8);
                out[0] = px[2];
                out[1] = px[1];
                out[2] = px[0];
                if (bpp == 32) {
                    out[3] = px[3];
                    // Whether the fourth byte is in use shows only once the whole picture has been
                    // seen, so the finding is kept for the pass after the loop.
                    anyAlpha = anyAlpha || px[3] != 0;
                }
            } else {
                const std::uint32_t value = bpp == 16 ? Le16(data, stride * row + std::size_t(x) * 2)
                                                      : Le32(data, stride * row + std::size_t(x) * 4);
                out[0] = red.Get(value, 0);
                out[1] = green.Get(value, 0);
                out[2] = blue.Get(value, 0);
                out[3] = alpha.Get(value, 255);
            }
        }
    }
    // 32-bit pixels whose fourth byte is 0 throughout leave it unused: opaque.
    if (bpp == 32 && !masked && !anyAlpha)
        for (std::size_t i = 3; i < image.rgba.size(); i += 4)
            image.rgba[i] = 255;
    return true;
}

} // namespace kez::imaging
