/*
 * Decodes a JPEG held in memory through libjpeg into opaque RGBA. DecodeJpeg owns the buffers and
 * the library state and hands them to ReadJpeg by pointer in an SJpegRead. Errors from libjpeg and
 * from FailRead store a message and jump back to the setjmp in ReadJpeg, which returns false.
 * DecodeJpeg then destroys the library state on success and failure alike.
 */
#include "base/platform/imaging/ImageDecode.h"

#include <cstdio>
// jpeglib.h needs FILE and size_t before it.
#include <jpeglib.h>

#include <csetjmp>
#include <cstring>

namespace kez::imaging {

namespace {

struct SJpegError
{
    // Must stay the first member: OnJpegError gets a pointer to the manager and casts it to the
    // whole struct.
    jpeg_error_mgr manager;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX] = {};
};

// The library requires that error_exit does not return, hence the jump. The message is formatted
// first, while the library state still describes the error.
void OnJpegError(j_common_ptr info)
{
    auto* error = reinterpret_cast<SJpegError*>(info->err);
    (*info->err->format_message)(info, error->message);
    std::longjmp(error->jump, 1);
}

// Warnings are dropped here, so damage that libjpeg can work around does not stop the read.
void OnJpegMessage(j_common_ptr, int) {}

struct SJpegRead
{
    jpeg_decompress_struct info;
    SJpegError error;
    std::span<const std::uint8_t> bytes;
    SDecodedImage* image = nullptr;
    std::vector<std::uint8_t>* row = nullptr;
    std::string* sizeError = nullptr;
    bool tooLarge = false;
};

[[noreturn]] void FailRead(SJpegRead* read, const char* message)
{
    // Copying one byte less than the size leaves the final zero of the initialised array in place,
    // as strncpy adds none when the text is too long.
    std::strncpy(read->error.message, message, sizeof read->error.message - 1);
    std::longjmp(read->error.jump, 1);
}

// Only plain data in this frame: the error manager leaves it by longjmp.
bool ReadJpeg(SJpegRead* read)
{
    jpeg_decompress_struct* info = &read->info;
    if (setjmp(read->error.jump) != 0)
        return false;
    jpeg_create_decompress(info);
    info->mem->max_memory_to_use = 512L * 1024 * 1024;
    jpeg_mem_src(info, read->bytes.data(), static_cast<unsigned long>(read->bytes.size()));
    jpeg_read_header(info, TRUE);
    // The size is known once the header is read; checking it here comes before libjpeg and the
    // code below take their buffers.
    if (!CheckSize(info->image_width, info->image_height, *read->sizeError)) {
        read->tooLarge = true;
        return false;
    }
    // The library turns YCCK into CMYK but not CMYK into RGB, so the last step is done by hand in
    // the row loop.
    const bool cmyk = info->jpeg_color_space == JCS_CMYK || info->jpeg_color_space == JCS_YCCK;
    info->out_color_space = cmyk ? JCS_CMYK : JCS_RGB;
    jpeg_start_decompress(info);
    const JDIMENSION width = info->output_width;
    const JDIMENSION height = info->output_height;
    const int components = info->output_components;
    // The row buffer and the loop rely on this layout: one output pixel per image pixel, with 4
    // components for CMYK and 3 for RGB.
    if (width != info->image_width || height != info->image_height || components != (cmyk ? 4 : 3))
        FailRead(read, "unexpected output layout");
    SDecodedImage& image = *read->image;
    image.width = width;
    image.height = height;
    image.rgba.resize(std::size_t(width) * height * 4);
    read->row->resize(std::size_t(width) * components);
    // Adobe writes CMYK inverted.
    const bool inverted = info->saw_Adobe_marker != 0;
    while (info->output_scanline < height) {
        const JDIMENSION y = info->output_scanline;
        JSAMPROW row = read->row->data();
        if (jpeg_read_scanlines(info, &row, 1) != 1)
            FailRead(read, "premature end of data");
        std::uint8_t* out = image.rgba.data() + std::size_t(y) * width * 4;
        const std::uint8_t* in = read->row->data();
        for (JDIMENSION x = 0; x < width; ++x, out += 4, in += components) {
            if (cmyk) {
                // After this step the four values measure light, not ink, so multiplying by k
                // darkens. An inverted c of 200 with k of 128 gives 200 * 128 / 255 = 100.
                const unsigned c = inverted ? in[0] : 255u - in[0];
                const unsigned m = inverted ? in[1] : 255u - in[1];
                const unsigned ye = inverted ? in[2] : 255u - in[2];
                const unsigned k = inverted ? in[3] : 255u - in[3];
                out[0] = static_cast<std::uint8_t>(c * k / 255);
                out[1] = static_cast<std::uint8_t>(m * k / 255);
                out[2] = static_cast<std::uint8_t>(ye * k / 255);
            } else {
                out[0] = in[0];
                out[1] = in[1];
                out[2] = in[2];
            }
            out[3] = 255;
        }
    }
    jpeg_finish_decompress(info);
    return true;
}

} // namespace

bool DecodeJpeg(std::span<const std::uint8_t> bytes, SDecodedImage& image, std::string& error)
{
    image = SDecodedImage{};
    std::vector<std::uint8_t> row;
    SJpegRead read;
    // The zeroing has to come before err is set, as it would wipe the pointer.
    std::memset(&read.info, 0, sizeof read.info);
    read.info.err = jpeg_std_error(&read.error.manager);
    read.error.manager.error_exit = OnJpegError;
    read.error.manager.emit_message = OnJpegMessage;
    read.bytes = bytes;
    read.image = &image;
    read.row = &row;
    read.sizeError = &error;
    const bool ok = ReadJpeg(&read);
    jpeg_destroy_decompress(&read.info);
    if (ok)
        return true;
    // After a size refusal error already holds the text from CheckSize, written through sizeError.
    if (!read.tooLarge)
        error = std::string("The JPEG file is damaged: ") + read.error.message;
    image = SDecodedImage{};
    return false;
}

} // namespace kez::imaging
