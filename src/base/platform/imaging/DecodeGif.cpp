/*
 * Decodes the first frame of a GIF held in memory through giflib. DecodeGif opens the library on a
 * cursor over the bytes that ReadGif advances, and ReadFirstFrame walks the records until it meets
 * an image, keeping the transparency setting found on the way. Failures travel as a code in
 * gif->Error, which DecodeGif turns into text; a refusal by CheckSize brings its own text instead.
 */
#include "base/platform/imaging/ImageDecode.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstring>

namespace kez::imaging {

namespace {

struct SGifMemory
{
    std::span<const std::uint8_t> bytes;
    std::size_t position = 0;
};

int ReadGif(GifFileType* gif, GifByteType* buffer, int size)
{
    auto* memory = static_cast<SGifMemory*>(gif->UserData);
    if (size <= 0)
        return 0;
    // The position never passes the end, so the subtraction cannot wrap. Near the end n is short
    // or 0, which giflib takes for a failed read.
    const std::size_t n =
        std::min<std::size_t>(static_cast<std::size_t>(size), memory->bytes.size() - memory->position);
    std::memcpy(buffer, memory->bytes.data() + memory->position, n);
    memory->position += n;
    return static_cast<int>(n);
}

// The first frame on the logical screen (uncovered pixels transparent).
bool ReadFirstFrame(GifFileType* gif, SDecodedImage& image, std::string& error, bool& sized)
{
    // Pixel indices are unsigned bytes, so -1 matches none of them and means no transparency.
    int transparent = -1;
    for (;;) {
        GifRecordType record = UNDEFINED_RECORD_TYPE;
        if (DGifGetRecordType(gif, &record) == GIF_ERROR)
            return false;
        if (record == TERMINATE_RECORD_TYPE) {
            // An end record is valid to giflib and sets no error, so the code is set by hand to
            // give DecodeGif something to report.
            gif->Error = D_GIF_ERR_NO_IMAG_DSCR;
            return false;
        }
        if (record == EXTENSION_RECORD_TYPE) {
            int code = 0;
            GifByteType* block = nullptr;
            if (DGifGetExtension(gif, &code, &block) == GIF_ERROR)
                return false;
            // In a graphics control block, block[0] is the length, bit 0 of block[1] tells whether
            // a transparent index is given, and block[4] is that index. A later block replaces the
            // setting of an earlier one.
            if (code == GRAPHICS_EXT_FUNC_CODE && block != nullptr && block[0] >= 4)
                transparent = (block[1] & 1) != 0 ? block[4] : -1;
            // The sub-blocks must be read up to the closing null, or the next record type would be
            // taken from the middle of the extension.
            while (block != nullptr)
                if (DGifGetExtensionNext(gif, &block) == GIF_ERROR)
                    return false;
            continue;
        }
        if (record != IMAGE_DESC_RECORD_TYPE)
            continue;
        if (DGifGetImageDesc(gif) == GIF_ERROR)
            return false;
        const GifImageDesc& desc = gif->Image;
        const ColorMapObject* colours = desc.ColorMap != nullptr ? desc.ColorMap : gif->SColorMap;
        if (colours == nullptr || colours->Colors == nullptr) {
            gif->Error = D_GIF_ERR_NO_COLOR_MAP;
            return false;
        }
        if (desc.Width <= 0 || desc.Height <= 0 || desc.Left < 0 || desc.Top < 0) {
            gif->Error = D_GIF_ERR_WRONG_RECORD;
            return false;
        }
        // A frame beyond the logical screen gets a canvas of its own size.
        const bool fits = gif->SWidth > 0 && gif->SHeight > 0 && std::int64_t(desc.Left) + desc.Width <= gif->SWidth &&
                          std::int64_t(desc.Top) + desc.Height <= gif->SHeight;
        // On a screen 100 wide, a frame at 90 with width 20 would end at 110. It does not fit, so
        // the canvas becomes 20 wide and the offsets drop to 0, which keeps the writes in put
        // inside the buffer.
        const std::uint32_t width = fits ? gif->SWidth : desc.Width;
        const std::uint32_t height = fits ? gif->SHeight : desc.Height;
        const std::uint32_t left = fits ? desc.Left : 0;
        const std::uint32_t top = fits ? desc.Top : 0;
        if (!CheckSize(width, height, error)) {
            // Tells DecodeGif that error is already filled in and must not be replaced.
            sized = true;
            return false;
        }
        image.width = width;
        image.height = height;
        image.rgba.assign(std::size_t(width) * height * 4, 0);
        std::vector<GifPixelType> line(static_cast<std::size_t>(desc.Width));
        const auto put = [&](std::uint32_t y) {
            std::uint8_t* out = &image.rgba[(std::size_t(top + y) * width + left) * 4];
            for (int x = 0; x < desc.Width; ++x, out += 4) {
                const int index = line[static_cast<std::size_t>(x)];
                if (index == transparent)
                    continue;
                // An index beyond the colour table keeps the zeros of the canvas but still gets
                // its alpha, so it shows as opaque black.
                if (index < colours->ColorCount) {
                    out[0] = colours->Colors[index].Red;
                    out[1] = colours->Colors[index].Green;
                    out[2] = colours->Colors[index].Blue;
                }
                out[3] = 255;
            }
        };
        const auto rows = static_cast<std::uint32_t>(desc.Height);
        if (desc.Interlace) {
            // Interlaced rows arrive in four passes. With 10 rows the order is 0, 8, then 4, then
            // 2, 6, then 1, 3, 5, 7, 9; a pass that starts beyond the last row does nothing.
            static constexpr std::uint32_t kStart[] = {0, 4, 2, 1};
            static constexpr std::uint32_t kStep[] = {8, 8, 4, 2};
            for (int pass = 0; pass < 4; ++pass)
                for (std::uint32_t y = kStart[pass]; y < rows; y += kStep[pass]) {
                    if (DGifGetLine(gif, line.data(), desc.Width) == GIF_ERROR)
                        return false;
                    put(y);
                }
        } else {
            for (std::uint32_t y = 0; y < rows; ++y) {
                if (DGifGetLine(gif, line.data(), desc.Width) == GIF_ERROR)
                    return false;
                put(y);
            }
        }
        return true;
    }
}

} // namespace

bool DecodeGif(std::span<const std::uint8_t> bytes, SDecodedImage& image, std::string& error)
{
    image = SDecodedImage{};
    SGifMemory memory{bytes, 0};
    int code = 0;
    GifFileType* gif = DGifOpen(&memory, ReadGif, &code);
    if (gif == nullptr) {
        const char* text = GifErrorString(code);
        error = std::string("The GIF file is damaged: ") + (text != nullptr ? text : "unknown error");
        return false;
    }
    bool sized = false;
    const bool ok = ReadFirstFrame(gif, image, error, sized);
    // The code has to be copied before DGifCloseFile, which frees gif.
    code = gif->Error;
    int closeError = 0;
    DGifCloseFile(gif, &closeError);
    if (ok)
        return true;
    image = SDecodedImage{};
    if (!sized) {
        const char* text = GifErrorString(code);
        error = std::string("The GIF file is damaged: ") + (text != nullptr ? text : "unknown error");
    }
    return false;
}

} // namespace kez::imaging
