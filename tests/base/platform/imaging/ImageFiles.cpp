/*
 * Makes test pixels and encodes them as PNG and JPEG files in memory. Input is tightly packed
 * RGBA8 with rows from the top; the writers pick the channels a kind needs and hand the library
 * one row at a time. PNG output reaches the result through a callback that appends to a vector,
 * JPEG output through a buffer that libjpeg allocates and that is copied and freed at the end. A
 * PNG without image data is put together by hand, chunk by chunk.
 */
#include "ImageFiles.h"

#include <cstdio>
#include <jpeglib.h>
#include <png.h>
#include <zlib.h>

#include <cstring>
#include <stdexcept>

namespace kez::test {

// Any other alpha name, "none" included, leaves alpha at 255. Values wrap at 256: green in row 4
// is 260, stored as 4, and the "full" ramp wraps from pixel 17 on (40 + 17 * 13 = 261, stored as
// 5).
SPixels Pattern(std::uint32_t width, std::uint32_t height, const std::string& alpha)
{
    SPixels p{width, height, Bytes(std::size_t(width) * height * 4)};
    for (std::uint32_t y = 0; y < height; ++y)
        for (std::uint32_t x = 0; x < width; ++x) {
            std::uint8_t* px = &p.rgba[(std::size_t(y) * width + x) * 4];
            px[0] = static_cast<std::uint8_t>(x * 60 + 10);
            px[1] = static_cast<std::uint8_t>(y * 60 + 20);
            px[2] = static_cast<std::uint8_t>(((x + y) % 2) * 200 + 30);
            px[3] = 255;
            if (alpha == "bilevel")
                px[3] = (x + y) % 2 == 0 ? 255 : 0;
            else if (alpha == "full")
                px[3] = static_cast<std::uint8_t>(40 + (y * width + x) * 13);
        }
    return p;
}

namespace {

void PngWriteBytes(png_structp png, png_bytep data, png_size_t size)
{
    // The pointer is the one given to png_set_write_fn, so the vector must stay in place until
    // writing ends.
    auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + size);
}

// Nothing is buffered, but the function has to exist: for a null one libpng uses its own, which
// takes the pointer for a FILE.
void PngFlush(png_structp) {}

void PngFail(png_structp, png_const_charp message)
{
    // A libpng error handler must not return to its caller, so it leaves by an exception carrying
    // the message.
    throw std::runtime_error(message);
}

} // namespace

Bytes WritePng(const SPixels& pixels, EPngKind kind)
{
    Bytes out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, PngFail, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(png, &out, PngWriteBytes, PngFlush);
    int colour = PNG_COLOR_TYPE_RGB_ALPHA;
    int depth = 8;
    // Counts bytes per pixel, not channels: rgba16 has four channels of two bytes, hence 8.
    std::size_t channels = 4;
    switch (kind) {
    case EPngKind::rgba8:
        break;
    case EPngKind::rgb8:
        colour = PNG_COLOR_TYPE_RGB;
        channels = 3;
        break;
    case EPngKind::grey8:
        colour = PNG_COLOR_TYPE_GRAY;
        channels = 1;
        break;
    case EPngKind::greyAlpha8:
        colour = PNG_COLOR_TYPE_GRAY_ALPHA;
        channels = 2;
        break;
    case EPngKind::paletteTrns:
        colour = PNG_COLOR_TYPE_PALETTE;
        channels = 1;
        break;
    case EPngKind::rgba16:
        depth = 16;
        channels = 8;
        break;
    }
    png_set_IHDR(png, info, pixels.width, pixels.height, depth, colour, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    const std::size_t count = std::size_t(pixels.width) * pixels.height;
    std::vector<png_color> palette;
    std::vector<png_byte> trns;
    if (kind == EPngKind::paletteTrns) {
        // Each pixel gets its own entry in row order, without merging equal colours, so the index
        // of a pixel is simply its position. This holds for up to 256 pixels; the index written
        // below is one byte and would start again at 0.
        for (std::size_t i = 0; i < count && i < 256; ++i) {
            const std::uint8_t* px = &pixels.rgba[i * 4];
            palette.push_back(png_color{px[0], px[1], px[2]});
            trns.push_back(px[3]);
        }
        png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
        png_set_tRNS(png, info, trns.data(), static_cast<int>(trns.size()), nullptr);
    }
    // Writes the header chunks, so the palette and its transparency must be set before this call.
    png_write_info(png, info);
    Bytes row(pixels.width * channels);
    for (std::uint32_t y = 0; y < pixels.height; ++y) {
        for (std::uint32_t x = 0; x < pixels.width; ++x) {
            const std::uint8_t* px = pixels.At(x, y);
            std::uint8_t* o = &row[x * channels];
            switch (kind) {
            case EPngKind::rgba8:
                std::memcpy(o, px, 4);
                break;
            case EPngKind::rgb8:
                std::memcpy(o, px, 3);
                break;
            case EPngKind::grey8:
                // Takes red unweighted, so the file matches what Grey makes of the same pixels.
                o[0] = px[0];
                break;
            case EPngKind::greyAlpha8:
                o[0] = px[0];
                o[1] = px[3];
                break;
            case EPngKind::paletteTrns:
                o[0] = static_cast<std::uint8_t>(y * pixels.width + x);
                break;
            case EPngKind::rgba16:
                // Doubling a byte multiplies it by 257: 130 becomes 33410. Both dropping the low
                // byte and scaling by 255 / 65535 give 130 back, and byte order does not matter.
                for (int c = 0; c < 4; ++c) {
                    o[c * 2] = px[c];
                    o[c * 2 + 1] = px[c];
                }
                break;
            }
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

Bytes PngHeaderOnly(std::uint32_t width, std::uint32_t height)
{
    Bytes out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    const auto be32 = [&](std::uint32_t v) {
        // The shift must be signed, as the loop ends when it reaches -8.
        for (int shift = 24; shift >= 0; shift -= 8)
            out.push_back(static_cast<std::uint8_t>(v >> shift));
    };
    const auto chunk = [&](const char* type, const Bytes& data) {
        be32(static_cast<std::uint32_t>(data.size()));
        // Taken after the length is written, because the CRC covers the type and data only.
        const std::size_t start = out.size();
        out.insert(out.end(), type, type + 4);
        out.insert(out.end(), data.begin(), data.end());
        be32(static_cast<std::uint32_t>(crc32(0, out.data() + start, static_cast<uInt>(out.size() - start))));
    };
    Bytes ihdr;
    for (const std::uint32_t v : {width, height})
        for (int shift = 24; shift >= 0; shift -= 8)
            ihdr.push_back(static_cast<std::uint8_t>(v >> shift));
    // Eight bits per channel, colour type 6 (RGBA), then compression, filter and interlace methods
    // 0; with the two sizes this makes the 13 bytes of an IHDR.
    ihdr.insert(ihdr.end(), {8, 6, 0, 0, 0});
    chunk("IHDR", ihdr);
    chunk("IEND", {});
    return out;
}

Bytes WriteJpeg(const SPixels& pixels, EJpegKind kind)
{
    const bool grey = kind == EJpegKind::grey;
    const bool cmyk = kind == EJpegKind::cmyk;
    jpeg_compress_struct info;
    jpeg_error_mgr error;
    // Must be set before the compressor is created. The standard handler ends the process on a
    // fatal error, so this function does not report one to its caller.
    info.err = jpeg_std_error(&error);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // Starting from null and 0, libjpeg allocates the buffer itself and may replace it as it
    // grows; pointer and size are final only after jpeg_finish_compress.
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = pixels.width;
    info.image_height = pixels.height;
    info.input_components = grey ? 1 : cmyk ? 4 : 3;
    info.in_color_space = grey ? JCS_GRAYSCALE : cmyk ? JCS_CMYK : JCS_RGB;
    // Derives its settings from in_color_space, so that must be set first, and later changes must
    // follow it. For CMYK input it also turns on the Adobe marker.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 100, TRUE);
    // No chroma subsampling, so that small patterns come back close.
    for (int i = 0; i < info.num_components; ++i)
        info.comp_info[i].h_samp_factor = info.comp_info[i].v_samp_factor = 1;
    jpeg_start_compress(&info, TRUE);
    // Sized for CMYK, the widest case; grey and RGB fill only the front of it.
    Bytes row(pixels.width * 4);
    // The library advances next_scanline with each row written, so it serves as both loop counter
    // and source row.
    while (info.next_scanline < info.image_height) {
        for (std::uint32_t x = 0; x < pixels.width; ++x) {
            const std::uint8_t* px = pixels.At(x, info.next_scanline);
            if (grey) {
                row[x] = px[0];
            } else if (cmyk) {
                // Inverted: no ink is 255; K none.
                std::memcpy(&row[x * 4], px, 3);
                // A reader that scales each colour by K / 255 gets it back unchanged: 130 * 255 /
                // 255 is 130.
                row[x * 4 + 3] = 255;
            } else {
                std::memcpy(&row[x * 3], px, 3);
            }
        }
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    // Destroying the compressor does not release this buffer, so it is copied and then freed here.
    Bytes out(buffer, buffer + size);
    std::free(buffer);
    return out;
}

} // namespace kez::test
