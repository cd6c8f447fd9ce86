/*
 * Decodes a TIFF image through libtiff, reading from memory instead of a file. STiffMemory carries
 * the input, the read position and the first error text, and libtiff hands it back to the
 * callbacks as their handle. DecodeTiff opens the image, checks its size before taking pixel
 * memory, lets libtiff render it as RGBA, and then undoes the multiplication by alpha. The TIFF
 * handle is closed on each way out that follows a successful open.
 */
#include "base/platform/imaging/ImageDecode.h"

#include <tiffio.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>

namespace kez::imaging {

namespace {

struct STiffMemory
{
    std::span<const std::uint8_t> bytes;
    toff_t position = 0;
    std::string message;
};

// Serves at most what is left, so a request for 100 bytes with 30 remaining returns 30. The
// position may stand beyond the end after a seek; testing that first keeps the subtraction from
// wrapping.
tmsize_t ReadTiff(thandle_t handle, void* buffer, tmsize_t size)
{
    auto* memory = static_cast<STiffMemory*>(handle);
    if (size <= 0 || memory->position >= memory->bytes.size())
        return 0;
    const std::size_t n =
        std::min<std::size_t>(static_cast<std::size_t>(size), memory->bytes.size() - memory->position);
    std::memcpy(buffer, memory->bytes.data() + memory->position, n);
    memory->position += n;
    return static_cast<tmsize_t>(n);
}

tmsize_t WriteTiff(thandle_t, void*, tmsize_t)
{
    return 0;
}

toff_t SeekTiff(thandle_t handle, toff_t offset, int whence)
{
    auto* memory = static_cast<STiffMemory*>(handle);
    toff_t base = 0;
    if (whence == SEEK_CUR)
        base = memory->position;
    else if (whence == SEEK_END)
        base = memory->bytes.size();
    else if (whence != SEEK_SET)
        return static_cast<toff_t>(-1);
    // Offsets arrive as unsigned: a "negative" one wraps and is refused with the rest beyond.
    if (offset > std::numeric_limits<toff_t>::max() - base)
        return static_cast<toff_t>(-1);
    memory->position = base + offset;
    return memory->position;
}

// The buffer belongs to the caller of DecodeTiff, so there is nothing to release.
int CloseTiff(thandle_t)
{
    return 0;
}

toff_t SizeTiff(thandle_t handle)
{
    return static_cast<STiffMemory*>(handle)->bytes.size();
}

// Zero tells libtiff that mapping is not available, which leaves it with ReadTiff.
int MapTiff(thandle_t, void**, toff_t*)
{
    return 0;
}

void UnmapTiff(thandle_t, void*, toff_t) {}

int OnTiffError(TIFF*, void* data, const char* module, const char* format, va_list arguments)
{
    auto* memory = static_cast<STiffMemory*>(data);
    // The first message is kept because later ones tend to be consequences of it. Text beyond 511
    // characters is cut off.
    if (memory->message.empty()) {
        char text[512];
        std::vsnprintf(text, sizeof text, format, arguments);
        memory->message = text;
    }
    // A nonzero result marks the error as handled, so libtiff does not pass it on to its global
    // handler.
    return 1;
}

int OnTiffWarning(TIFF*, void*, const char*, const char*, va_list)
{
    return 1;
}

} // namespace

bool DecodeTiff(std::span<const std::uint8_t> bytes, SDecodedImage& image, std::string& error)
{
    image = SDecodedImage{};
    STiffMemory memory{bytes, 0, {}};
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    if (options == nullptr) {
        error = "Not enough memory to read the TIFF file.";
        return false;
    }
    TIFFOpenOptionsSetErrorHandlerExtR(options, OnTiffError, &memory);
    TIFFOpenOptionsSetWarningHandlerExtR(options, OnTiffWarning, &memory);
    // Four bytes for each of kMaxPixels come to 256 MiB, the size of the RGBA raster of the
    // largest image CheckSize accepts.
    TIFFOpenOptionsSetMaxSingleMemAlloc(options, static_cast<tmsize_t>(kMaxPixels * 4));
    // "m": never map the memory (it is not a file).
    TIFF* tiff = TIFFClientOpenExt("image", "rm", &memory, ReadTiff, WriteTiff, SeekTiff, CloseTiff, SizeTiff, MapTiff,
                                   UnmapTiff, options);
    // The options are no longer needed once the open call returns, but memory must live until
    // TIFFClose because the handlers and callbacks still use it.
    TIFFOpenOptionsFree(options);
    const auto damaged = [&] {
        error = "The TIFF file is damaged: " + (memory.message.empty() ? std::string("unknown error") : memory.message);
        image = SDecodedImage{};
        return false;
    };
    if (tiff == nullptr)
        return damaged();
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint16_t bits = 8;
    if (TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width) != 1 || TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height) != 1) {
        TIFFClose(tiff);
        return damaged();
    }
    // The depth is merely reported in bitsPerChannel; the raster from libtiff has 8 bits per
    // channel whatever the source has.
    TIFFGetFieldDefaulted(tiff, TIFFTAG_BITSPERSAMPLE, &bits);
    if (!CheckSize(width, height, error)) {
        TIFFClose(tiff);
        return false;
    }
    std::vector<std::uint32_t> raster(std::size_t(width) * height);
    const int read = TIFFReadRGBAImageOriented(tiff, width, height, raster.data(), ORIENTATION_TOPLEFT, 0);
    TIFFClose(tiff);
    if (read != 1)
        return damaged();
    image.width = width;
    image.height = height;
    image.bitsPerChannel = bits;
    image.rgba.resize(raster.size() * 4);
    for (std::size_t i = 0; i < raster.size(); ++i) {
        const std::uint32_t px = raster[i];
        std::uint8_t* out = &image.rgba[i * 4];
        const unsigned a = TIFFGetA(px);
        out[3] = static_cast<std::uint8_t>(a);
        // The interface gives colour multiplied by alpha; the stored layout keeps it apart.
        const unsigned rgb[3] = {TIFFGetR(px), TIFFGetG(px), TIFFGetB(px)};
        // Division by alpha, rounded to nearest: colour 64 at alpha 128 gives (64 * 255 + 64) /
        // 128 = 128. Alpha 0 is left out to avoid dividing by zero, and 255 needs no change. The
        // min catches a colour greater than its alpha, such as 200 at 100, which would give 510.
        for (int c = 0; c < 3; ++c)
            out[c] =
                static_cast<std::uint8_t>(a == 255 || a == 0 ? rgb[c] : std::min(255u, (rgb[c] * 255 + a / 2) / a));
    }
    return true;
}

} // namespace kez::imaging
