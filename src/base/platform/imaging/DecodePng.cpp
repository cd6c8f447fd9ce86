/*
 * Decodes a PNG held in memory through libpng into RGBA with 8 bits per channel. DecodePng first
 * walks the chunk lengths and the header itself, to refuse impossible files before memory is taken
 * for them, and then passes its buffers to ReadPng by pointer in an SPngRead. A libpng error lands
 * in OnPngError, which keeps the message and jumps back to the setjmp in ReadPng. Cleanup happens
 * in DecodePng, outside the frame that the jump leaves.
 */
#include "base/platform/imaging/ImageDecode.h"

#include <png.h>

#include <csetjmp>
#include <cstring>

namespace kez::imaging {

namespace {

struct SPngRead
{
    std::span<const std::uint8_t> bytes;
    std::size_t position = 0;
    char message[256] = {};
    png_structp png = nullptr;
    png_infop info = nullptr;
    SDecodedImage* image = nullptr;
    std::vector<png_bytep>* rows = nullptr;
    std::string* sizeError = nullptr;
    bool tooLarge = false;
};

void OnPngError(png_structp png, png_const_charp message)
{
    auto* read = static_cast<SPngRead*>(png_get_error_ptr(png));
    std::strncpy(read->message, message != nullptr ? message : "unknown error", sizeof read->message - 1);
    png_longjmp(png, 1);
}

void OnPngWarning(png_structp, png_const_charp) {}

void ReadPngBytes(png_structp png, png_bytep out, png_size_t count)
{
    auto* read = static_cast<SPngRead*>(png_get_io_ptr(png));
    // The position never exceeds the size, so the subtraction cannot wrap; png_error does not
    // return, so the copy below runs only when all the bytes are there.
    if (count > read->bytes.size() - read->position)
        png_error(png, "unexpected end of file");
    std::memcpy(out, read->bytes.data() + read->position, count);
    read->position += count;
}

// Only plain data in this frame: libpng leaves it by longjmp.
bool ReadPng(SPngRead* read)
{
    png_structp png = read->png;
    png_infop info = read->info;
    if (setjmp(png_jmpbuf(png)) != 0)
        return false;
    png_set_read_fn(png, read, ReadPngBytes);
    png_set_user_limits(png, kMaxSide, kMaxSide);
    png_set_chunk_malloc_max(png, png_alloc_size_t(8) * 1024 * 1024);
    png_read_info(png, info);
    const png_uint_32 width = png_get_image_width(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    if (!CheckSize(width, height, *read->sizeError)) {
        read->tooLarge = true;
        return false;
    }
    const int depth = png_get_bit_depth(png, info);
    const int colour = png_get_color_type(png, info);
    // Keeps the depth stored in the file, as the pixels themselves are brought to 8 bits below.
    read->image->bitsPerChannel = depth;
    // Expands palettes to RGB, grey below 8 bits to 8, and a transparency chunk to a full alpha
    // channel.
    png_set_expand(png);
    if (depth == 16)
        png_set_scale_16(png);
    if (colour == PNG_COLOR_TYPE_GRAY || colour == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb(png);
    // Adds an opaque fourth byte only where the expanded pixels have no alpha yet.
    png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    // The row pointers below are spaced by width * 4 bytes, so any other row size would make
    // libpng write across rows.
    if (png_get_rowbytes(png, info) != std::size_t(width) * 4)
        png_error(png, "unexpected row layout");
    read->image->width = width;
    read->image->height = height;
    read->image->rgba.resize(std::size_t(width) * height * 4);
    // The pointers lead into rgba, which must not be resized between here and the end of
    // png_read_image. Having all the rows at once lets interlaced passes fill in the same picture.
    read->rows->resize(height);
    for (png_uint_32 y = 0; y < height; ++y)
        (*read->rows)[y] = read->image->rgba.data() + std::size_t(y) * width * 4;
    png_read_image(png, read->rows->data());
    png_read_end(png, nullptr);
    return true;
}

} // namespace

bool DecodePng(std::span<const std::uint8_t> bytes, SDecodedImage& image, std::string& error)
{
    image = SDecodedImage{};
    const auto be32 = [&](std::size_t at) {
        return std::uint32_t(bytes[at]) << 24 | std::uint32_t(bytes[at + 1]) << 16 | std::uint32_t(bytes[at + 2]) << 8 |
               bytes[at + 3];
    };
    // libpng takes a chunk's stated length in memory before it reads the chunk: one that runs
    // past the end of the file is refused here, whatever it says.
    for (std::size_t at = 8; at + 12 <= bytes.size();) {
        const std::uint32_t length = be32(at);
        if (length > bytes.size() - at - 12) {
            error = "The PNG file is damaged: a chunk runs past the end of the file";
            return false;
        }
        if (std::memcmp(bytes.data() + at + 4, "IEND", 4) == 0)
            break;
        at += 12 + std::size_t(length);
    }
    // The size of the header first, so that the refusal names it (libpng's limits only stop).
    if (bytes.size() >= 26 && std::memcmp(bytes.data() + 12, "IHDR", 4) == 0) {
        const std::uint32_t width = be32(16);
        const std::uint32_t height = be32(20);
        if (!CheckSize(width, height, error))
            return false;
        // Deflate packs at most 1032 bytes into one: a file far too short for its rows is
        // refused before the rows are taken.
        static constexpr unsigned kChannels[] = {1, 0, 3, 1, 2, 0, 4};
        const unsigned depth = bytes[24];
        const unsigned colour = bytes[25];
        const unsigned channels = colour < 7 ? kChannels[colour] : 0;
        // A row is one filter byte plus its pixels rounded up to whole bytes. For 1000 x 1000 RGBA
        // at 8 bits that is 4001 bytes, 4001000 in all, so a file below 3877 bytes is refused.
        // Colour types with 0 channels are not valid and skip the test.
        const std::uint64_t rowBytes = 1 + (std::uint64_t(width) * channels * depth + 7) / 8;
        if (channels != 0 && std::uint64_t(bytes.size()) * 1032 < rowBytes * height) {
            error = "The PNG file is damaged: the image data is too short for its size";
            return false;
        }
    }
    std::vector<png_bytep> rows;
    SPngRead read;
    read.bytes = bytes;
    read.image = &image;
    read.rows = &rows;
    read.sizeError = &error;
    read.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &read, OnPngError, OnPngWarning);
    if (read.png == nullptr) {
        error = "Not enough memory to read the PNG file.";
        return false;
    }
    read.info = png_create_info_struct(read.png);
    const bool ok = read.info != nullptr && ReadPng(&read);
    // Runs on both outcomes, and passes no info pointer when that struct could not be created.
    png_destroy_read_struct(&read.png, read.info != nullptr ? &read.info : nullptr, nullptr);
    if (ok)
        return true;
    if (!read.tooLarge)
        error = std::string("The PNG file is damaged: ") + read.message;
    image = SDecodedImage{};
    return false;
}

} // namespace kez::imaging
