/*
 * Encodes in-memory RGBA pictures as TIFF, GIF, BMP, TGA and SGI bytes, giving a test input files
 * whose pixels it already knows. TIFF and GIF go through libtiff and giflib, whose callbacks write
 * to memory; the other three are laid out byte by byte with the little- and big-endian helpers.
 * The writers read the picture top row first and turn the rows over themselves where the format or
 * topDown wants the bottom row first. Formats with a colour table take it from Palette, which also
 * gives one index per pixel.
 */
#include "ImageFiles.h"

#include <gif_lib.h>
#include <tiffio.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <stdexcept>

namespace kez::test {

// Copies red into green and blue and leaves alpha alone: (10, 20, 30, 40) becomes (10, 10, 10,
// 40). The picture is taken by value, so the caller's own keeps its colours.
SPixels Grey(SPixels pixels)
{
    for (std::size_t i = 0; i < pixels.rgba.size(); i += 4)
        pixels.rgba[i + 1] = pixels.rgba[i + 2] = pixels.rgba[i];
    return pixels;
}

SPixels Opaque(SPixels pixels)
{
    // Offset 3 is the alpha byte of the first pixel; whole-pixel steps keep the colours untouched.
    for (std::size_t i = 3; i < pixels.rgba.size(); i += 4)
        pixels.rgba[i] = 255;
    return pixels;
}

namespace {

// The casts keep only the low 16 bits of v; anything above them is dropped.
void Le16(Bytes& out, unsigned v)
{
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}
// The low half goes first, so 0x11223344 comes out as 44 33 22 11.
void Le32(Bytes& out, std::uint32_t v)
{
    Le16(out, v & 0xFFFF);
    Le16(out, v >> 16);
}
void Be16(Bytes& out, unsigned v)
{
    out.push_back(static_cast<std::uint8_t>(v >> 8));
    out.push_back(static_cast<std::uint8_t>(v));
}
// The high half goes first, so 0x11223344 comes out as 11 22 33 44.
void Be32(Bytes& out, std::uint32_t v)
{
    Be16(out, v >> 16);
    Be16(out, v & 0xFFFF);
}

// The distinct colours of the pixels (alpha ignored), and each pixel's index.
std::vector<std::uint32_t> Palette(const SPixels& p, std::vector<std::uint8_t>& indices)
{
    // Maps each colour to its place in colours, so a repeated colour reuses its first index.
    std::map<std::uint32_t, std::uint8_t> seen;
    std::vector<std::uint32_t> colours;
    for (std::size_t i = 0; i < p.rgba.size(); i += 4) {
        // Packed as 0xRRGGBB; the writers split table entries with the same shifts.
        const std::uint32_t c = std::uint32_t(p.rgba[i]) << 16 | std::uint32_t(p.rgba[i + 1]) << 8 | p.rgba[i + 2];
        auto it = seen.find(c);
        if (it == seen.end()) {
            it = seen.emplace(c, static_cast<std::uint8_t>(colours.size())).first;
            colours.push_back(c);
        }
        indices.push_back(it->second);
    }
    // The limit is 255, not 256, so that WriteGif has one index left for transparency: with 255
    // colours that index is 255, the last one a byte can hold. The throw also covers indices that
    // wrapped in the cast above.
    if (colours.size() > 255)
        throw std::runtime_error("too many colours for a palette");
    return colours;
}

// The file in memory that libtiff writes to. Reads, writes and seeks share one position, which a
// seek may put past the end of bytes.
struct STiffOut
{
    Bytes bytes;
    toff_t position = 0;
};

tmsize_t TiffRead(thandle_t h, void* buffer, tmsize_t size)
{
    auto* out = static_cast<STiffOut*>(h);
    // The sizes are unsigned, so the subtraction is made only when position lies before the end;
    // otherwise it would wrap to a huge count. With 10 bytes and position 8, a request for 4
    // yields 2.
    const std::size_t n =
        std::min<std::size_t>(size, out->bytes.size() > out->position ? out->bytes.size() - out->position : 0);
    std::memcpy(buffer, out->bytes.data() + out->position, n);
    out->position += n;
    return static_cast<tmsize_t>(n);
}
// Overwrites in place and grows the buffer only when the write passes its end, because libtiff
// goes back to fill in offsets in bytes it has already written. Growing after a seek past the end
// fills the gap with zeros.
tmsize_t TiffWrite(thandle_t h, void* buffer, tmsize_t size)
{
    auto* out = static_cast<STiffOut*>(h);
    if (out->bytes.size() < out->position + size)
        out->bytes.resize(out->position + size);
    std::memcpy(out->bytes.data() + out->position, buffer, size);
    out->position += size;
    return size;
}
toff_t TiffSeek(thandle_t h, toff_t offset, int whence)
{
    auto* out = static_cast<STiffOut*>(h);
    // Any whence other than SEEK_SET and SEEK_CUR counts from the end. The offset is unsigned, so
    // a step backwards works through wraparound in the addition.
    out->position = whence == SEEK_SET   ? offset
                    : whence == SEEK_CUR ? out->position + offset
                                         : out->bytes.size() + offset;
    return out->position;
}
// Leaves the buffer alone: it belongs to WriteTiff, which still returns it after TIFFClose.
int TiffClose(thandle_t)
{
    return 0;
}
toff_t TiffSize(thandle_t h)
{
    return static_cast<STiffOut*>(h)->bytes.size();
}
// Zero reports that the file cannot be mapped, so libtiff uses the read callback instead.
int TiffMap(thandle_t, void**, toff_t*)
{
    return 0;
}
void TiffUnmap(thandle_t, void*, toff_t) {}

// UserData is the Bytes pointer given to EGifOpen. giflib takes a return value other than size as
// a failed write.
int GifWrite(GifFileType* gif, const GifByteType* data, int size)
{
    auto* out = static_cast<Bytes*>(gif->UserData);
    out->insert(out->end(), data, data + size);
    return size;
}

} // namespace

// Writes 8-bit interleaved RGB or RGBA as a single strip. Throws if libtiff cannot open its
// output.
Bytes WriteTiff(const SPixels& p, bool alpha)
{
    STiffOut out;
    TIFF* tiff =
        TIFFClientOpen("test", "w", &out, TiffRead, TiffWrite, TiffSeek, TiffClose, TiffSize, TiffMap, TiffUnmap);
    if (tiff == nullptr)
        throw std::runtime_error("TIFF writer");
    const unsigned channels = alpha ? 4 : 3;
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, p.width);
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, p.height);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, channels);
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tiff, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, p.height);
    if (alpha) {
        // PHOTOMETRIC_RGB accounts for three samples, so the fourth has to be declared.
        // Unassociated alpha means that the colours are not multiplied by it.
        const std::uint16_t extra[] = {EXTRASAMPLE_UNASSALPHA};
        TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, 1, extra);
    }
    Bytes row(p.width * channels);
    for (std::uint32_t y = 0; y < p.height; ++y) {
        // Takes the first 3 or 4 bytes of each RGBA pixel; with 3, the alpha byte is left out.
        for (std::uint32_t x = 0; x < p.width; ++x)
            std::memcpy(&row[x * channels], p.At(x, y), channels);
        TIFFWriteScanline(tiff, row.data(), y, 0);
    }
    // Closing flushes the strip and writes the directory, so out.bytes is complete only after this
    // call.
    TIFFClose(tiff);
    return out.bytes;
}

// GIF has no partial transparency: pixels with alpha below 128 get the transparent index, the rest
// are opaque.
Bytes WriteGif(const SPixels& p, bool interlaced)
{
    std::vector<std::uint8_t> indices;
    const std::vector<std::uint32_t> colours = Palette(p, indices);
    // The first index after the real colours stands for transparent.
    const int transparent = static_cast<int>(colours.size());
    // A GIF colour table holds a power of two entries, here with room for the transparent one: 3
    // colours need 4 entries, 4 colours need 8.
    int size = 2;
    while (size < transparent + 1)
        size *= 2;
    std::vector<GifColorType> entries(static_cast<std::size_t>(size), GifColorType{0, 0, 0});
    for (std::size_t i = 0; i < colours.size(); ++i)
        entries[i] = GifColorType{static_cast<GifByteType>(colours[i] >> 16), static_cast<GifByteType>(colours[i] >> 8),
                                  static_cast<GifByteType>(colours[i])};
    for (std::size_t i = 0; i < indices.size(); ++i)
        if (p.rgba[i * 4 + 3] < 128)
            indices[i] = static_cast<std::uint8_t>(transparent);
    Bytes out;
    int error = 0;
    GifFileType* gif = EGifOpen(&out, GifWrite, &error);
    ColorMapObject* map = GifMakeMapObject(size, entries.data());
    // The graphics control extension belongs to GIF89a. The version has to be chosen before
    // EGifPutScreenDesc, which writes it out.
    EGifSetGifVersion(gif, true);
    EGifPutScreenDesc(gif, static_cast<int>(p.width), static_cast<int>(p.height), 8, 0, map);
    // Bit 0 of the first byte announces a transparent index, two zero bytes give no delay, and the
    // last byte is the index. The block applies to the image that follows, so it precedes the
    // image descriptor.
    GifByteType control[4] = {1, 0, 0, static_cast<GifByteType>(transparent)};
    EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, control);
    EGifPutImageDesc(gif, 0, 0, static_cast<int>(p.width), static_cast<int>(p.height), interlaced, nullptr);
    std::vector<GifPixelType> line(p.width);
    const auto putRow = [&](std::uint32_t y) {
        std::copy_n(&indices[std::size_t(y) * p.width], p.width, line.begin());
        EGifPutLine(gif, line.data(), static_cast<int>(p.width));
    };
    // giflib does not reorder lines, so they must be put in the order in which the file stores
    // them. For a height of 5 the four passes give rows 0, 4, 2, 1, 3.
    if (interlaced) {
        const std::uint32_t start[] = {0, 4, 2, 1};
        const std::uint32_t step[] = {8, 8, 4, 2};
        for (int pass = 0; pass < 4; ++pass)
            for (std::uint32_t y = start[pass]; y < p.height; y += step[pass])
                putRow(y);
    } else {
        for (std::uint32_t y = 0; y < p.height; ++y)
            putRow(y);
    }
    // Closing writes the trailer, so out is complete only now. giflib made its own copy of the
    // colour map, which leaves this one to be freed here.
    EGifCloseFile(gif, &error);
    GifFreeMapObject(map);
    return out;
}

// Encodes the pixels first, because the header states their size, then writes header, masks or
// palette, and pixels. The arguments must agree: rle8 needs 8 bits per pixel, rle4 needs 4 and
// bitfields needs 32. The picture's colours must also fit the depth, since a larger index would
// spill into a neighbouring pixel's bits.
Bytes WriteBmp(const SPixels& p, unsigned bpp, bool topDown, EBmpKind kind)
{
    std::vector<std::uint8_t> indices;
    std::vector<std::uint32_t> colours;
    if (bpp <= 8)
        colours = Palette(p, indices);
    // The larger header is the 40-byte one plus four masks of 4 bytes.
    const std::uint32_t headerSize = kind == EBmpKind::bitfields ? 56 : 40;
    const std::uint32_t paletteBytes = static_cast<std::uint32_t>(colours.size() * 4);
    const std::uint32_t offset = 14 + headerSize + paletteBytes;
    Bytes data;
    // Rows are padded to 4 bytes. A width of 3 at 24 bits is 72 bits, (72 + 31) / 32 = 3 words, so
    // 12 bytes for 9 bytes of pixels.
    const std::size_t stride = ((std::size_t(p.width) * bpp + 31) / 32) * 4;
    for (std::uint32_t row = 0; row < p.height; ++row) {
        const std::uint32_t y = topDown ? row : p.height - 1 - row;
        if (kind == EBmpKind::rle4) {
            const auto at = [&](std::uint32_t x) { return indices[std::size_t(y) * p.width + x]; };
            std::uint32_t x = 0;
            // An absolute run needs at least 3 pixels, because the values 0, 1 and 2 after a zero
            // byte are escape codes.
            if (p.width >= 3) {
                // Absolute: 0, 3, then 3 nibbles padded to a 16-bit boundary.
                data.insert(data.end(), {0, 3, static_cast<std::uint8_t>(at(0) << 4 | at(1)),
                                         static_cast<std::uint8_t>(at(2) << 4)});
                x = 3;
            }
            // The remaining pixels become runs of length one, with the index in the high nibble,
            // the first to be drawn.
            for (; x < p.width; ++x) {
                data.push_back(1);
                data.push_back(static_cast<std::uint8_t>(at(x) << 4));
            }
            data.push_back(0);
            data.push_back(0);
            continue;
        }
        if (kind == EBmpKind::rle8) {
            // One run per pixel, then the end of the line.
            for (std::uint32_t x = 0; x < p.width; ++x) {
                data.push_back(1);
                data.push_back(indices[std::size_t(y) * p.width + x]);
            }
            data.push_back(0);
            data.push_back(0);
            continue;
        }
        Bytes line(stride, 0);
        for (std::uint32_t x = 0; x < p.width; ++x) {
            const std::uint8_t* px = p.At(x, y);
            const std::uint8_t index = bpp <= 8 ? indices[std::size_t(y) * p.width + x] : 0;
            // The leftmost pixel takes the highest bits: at 1 bit, x = 10 lands in byte 1, shifted
            // by 7 - 2 = 5.
            if (bpp == 1)
                line[x / 8] |= static_cast<std::uint8_t>(index << (7 - x % 8));
            else if (bpp == 4)
                line[x / 2] |= static_cast<std::uint8_t>(index << (x % 2 == 0 ? 4 : 0));
            else if (bpp == 8)
                line[x] = index;
            else {
                std::uint8_t* o = &line[x * (bpp / 8)];
                o[0] = px[2];
                o[1] = px[1];
                o[2] = px[0];
                if (bpp == 32)
                    o[3] = px[3];
            }
        }
        data.insert(data.end(), line.begin(), line.end());
    }
    // Each row ended with 0 0; the pair 0 1 ends the whole bitmap.
    if (kind == EBmpKind::rle8 || kind == EBmpKind::rle4) {
        data.push_back(0);
        data.push_back(1);
    }
    Bytes out = {'B', 'M'};
    Le32(out, offset + static_cast<std::uint32_t>(data.size()));
    Le32(out, 0);
    Le32(out, offset);
    Le32(out, headerSize);
    Le32(out, p.width);
    // A negative height marks rows stored from the top: 4 becomes 0xFFFFFFFC.
    Le32(out, topDown ? static_cast<std::uint32_t>(-static_cast<std::int32_t>(p.height)) : p.height);
    Le16(out, 1);
    Le16(out, bpp);
    Le32(out, kind == EBmpKind::bitfields ? 3 : kind == EBmpKind::rle8 ? 1 : kind == EBmpKind::rle4 ? 2 : 0);
    Le32(out, static_cast<std::uint32_t>(data.size()));
    Le32(out, 2835);
    Le32(out, 2835);
    Le32(out, static_cast<std::uint32_t>(colours.size()));
    Le32(out, 0);
    if (kind == EBmpKind::bitfields) {
        // R, G, B and A masks of a pixel stored as the bytes A, B, G, R.
        Le32(out, 0xFF000000u);
        Le32(out, 0x00FF0000u);
        Le32(out, 0x0000FF00u);
        Le32(out, 0x000000FFu);
    }
    for (const std::uint32_t c : colours) {
        out.push_back(static_cast<std::uint8_t>(c));
        out.push_back(static_cast<std::uint8_t>(c >> 8));
        out.push_back(static_cast<std::uint8_t>(c >> 16));
        out.push_back(0);
    }
    if (kind == EBmpKind::bitfields) {
        // Rewrite the pixels in the masks' order.
        for (std::uint32_t row = 0; row < p.height; ++row) {
            const std::uint32_t y = topDown ? row : p.height - 1 - row;
            for (std::uint32_t x = 0; x < p.width; ++x) {
                const std::uint8_t* px = p.At(x, y);
                // Overwrites the blue-first bytes written above. Read as a little-endian word, A,
                // B, G, R has red in the top byte, matching the first mask.
                std::uint8_t* o = &data[row * stride + x * 4];
                o[0] = px[3];
                o[1] = px[2];
                o[2] = px[1];
                o[3] = px[0];
            }
        }
    }
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

// Types 1, 2 and 3 are palette, true colour and grey; adding 8 selects run-length packets, so type
// 10 is kind 2, compressed. Palette and grey pixels are written as one byte whatever depth says,
// so depth must be 8 for them.
Bytes WriteTga(const SPixels& p, unsigned type, unsigned depth, bool topDown)
{
    const unsigned kind = type > 8 ? type - 8 : type;
    std::vector<std::uint8_t> indices;
    std::vector<std::uint32_t> colours;
    if (kind == 1)
        colours = Palette(p, indices);
    Bytes out = {0, static_cast<std::uint8_t>(kind == 1 ? 1 : 0), static_cast<std::uint8_t>(type)};
    Le16(out, 0);
    Le16(out, static_cast<unsigned>(colours.size()));
    out.push_back(kind == 1 ? 24 : 0);
    Le16(out, 0);
    Le16(out, 0);
    Le16(out, p.width);
    Le16(out, p.height);
    out.push_back(static_cast<std::uint8_t>(depth));
    // The low bits of the descriptor count the alpha bits per pixel, and 0x20 says that the first
    // stored row is the top one.
    const unsigned alphaBits = depth == 32 ? 8 : depth == 16 && kind == 2 ? 1 : 0;
    out.push_back(static_cast<std::uint8_t>(alphaBits | (topDown ? 0x20 : 0)));
    for (const std::uint32_t c : colours) {
        out.push_back(static_cast<std::uint8_t>(c));
        out.push_back(static_cast<std::uint8_t>(c >> 8));
        out.push_back(static_cast<std::uint8_t>(c >> 16));
    }
    // Each pixel is kept as its own byte string, so the packet code below can compare pixels of
    // any depth.
    std::vector<Bytes> pixels;
    for (std::uint32_t row = 0; row < p.height; ++row) {
        const std::uint32_t y = topDown ? row : p.height - 1 - row;
        for (std::uint32_t x = 0; x < p.width; ++x) {
            const std::uint8_t* px = p.At(x, y);
            Bytes one;
            if (kind == 1) {
                one.push_back(indices[std::size_t(y) * p.width + x]);
            } else if (kind == 3) {
                one.push_back(px[0]);
            } else if (depth == 16) {
                // One alpha bit, then five bits per colour, losing the low three bits of each.
                // Opaque pure red is 0x8000 | 31 << 10 = 0xFC00.
                const unsigned v = (px[3] >= 128 ? 0x8000u : 0u) | unsigned(px[0] >> 3) << 10 |
                                   unsigned(px[1] >> 3) << 5 | unsigned(px[2] >> 3);
                Le16(one, v);
            } else {
                one = {px[2], px[1], px[0]};
                if (depth == 32)
                    one.push_back(px[3]);
            }
            pixels.push_back(one);
        }
    }
    if (type < 8) {
        for (const Bytes& one : pixels)
            out.insert(out.end(), one.begin(), one.end());
        return out;
    }
    // Runs of equal pixels as run packets, the rest as raw packets.
    for (std::size_t i = 0; i < pixels.size();) {
        // A packet holds at most 128 pixels, as seven bits store the count less one: 5 equal
        // pixels give 0x84. Runs may cross row ends, because pixels is one list.
        std::size_t run = 1;
        while (i + run < pixels.size() && run < 128 && pixels[i + run] == pixels[i])
            ++run;
        if (run > 1) {
            out.push_back(static_cast<std::uint8_t>(0x80 | (run - 1)));
            out.insert(out.end(), pixels[i].begin(), pixels[i].end());
            i += run;
            continue;
        }
        // A raw packet stops before two equal pixels, leaving them to start a run: A B C C gives
        // raw A B, then a run of two C. The size test takes the last pixel without looking past
        // the end.
        std::size_t raw = 1;
        while (i + raw < pixels.size() && raw < 128 &&
               (i + raw + 1 >= pixels.size() || pixels[i + raw] != pixels[i + raw + 1]))
            ++raw;
        out.push_back(static_cast<std::uint8_t>(raw - 1));
        for (std::size_t k = 0; k < raw; ++k)
            out.insert(out.end(), pixels[i + k].begin(), pixels[i + k].end());
        i += raw;
    }
    return out;
}

// Channels are the first bytes of each RGBA pixel, so 1 stores red alone and 4 is the maximum. bpc
// is the number of bytes per channel value, 1 or 2.
Bytes WriteSgi(const SPixels& p, unsigned channels, bool rle, unsigned bpc)
{
    Bytes out;
    Be16(out, 474);
    out.push_back(rle ? 1 : 0);
    out.push_back(static_cast<std::uint8_t>(bpc));
    Be16(out, channels == 1 ? 2 : 3);
    Be16(out, p.width);
    Be16(out, p.height);
    Be16(out, channels);
    // The header is a fixed 512 bytes, with zeros in the fields not set here.
    out.resize(512, 0);
    // Channel planes, rows bottom to top.
    std::vector<Bytes> rows;
    for (unsigned c = 0; c < channels; ++c)
        for (std::uint32_t row = 0; row < p.height; ++row) {
            Bytes values;
            for (std::uint32_t x = 0; x < p.width; ++x)
                values.push_back(p.At(x, p.height - 1 - row)[c]);
            rows.push_back(values);
        }
    // Writing the byte twice stretches 0..255 over 0..65535: 0xAB becomes 0xABAB and 255 becomes
    // 65535.
    const auto value = [&](Bytes& to, std::uint8_t v) {
        to.push_back(v);
        if (bpc == 2)
            to.push_back(v);
    };
    if (!rle) {
        for (const Bytes& r : rows)
            for (const std::uint8_t v : r)
                value(out, v);
        return out;
    }
    // Each row: one literal packet, then the end marker.
    std::vector<Bytes> packed;
    for (const Bytes& r : rows) {
        Bytes one;
        // With two bytes per value the control word is 16 bits wide too, and its count sits in the
        // low byte.
        const auto control = [&](unsigned c) {
            if (bpc == 2)
                one.push_back(0);
            one.push_back(static_cast<std::uint8_t>(c));
        };
        // The top bit marks a literal packet and seven bits hold the count, so rows can be at most
        // 127 pixels wide.
        control(0x80 | static_cast<unsigned>(r.size()));
        for (const std::uint8_t v : r)
            value(one, v);
        control(0);
        packed.push_back(one);
    }
    // Two tables, offsets and then lengths, take 4 bytes each per row and plane. With 4 rows and 3
    // channels that is 12 entries, so the first row starts at 512 + 96 = 608.
    std::uint32_t at = 512 + static_cast<std::uint32_t>(rows.size() * 8);
    for (const Bytes& r : packed) {
        Be32(out, at);
        at += static_cast<std::uint32_t>(r.size());
    }
    for (const Bytes& r : packed)
        Be32(out, static_cast<std::uint32_t>(r.size()));
    for (const Bytes& r : packed)
        out.insert(out.end(), r.begin(), r.end());
    return out;
}

} // namespace kez::test
