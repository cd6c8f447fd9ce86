#pragma once

// Decoders of the image files the importer reads, free of the client library. Each takes the
// whole file and gives RGBA8 pixels; every offset and length is checked against the buffer and
// the size against the caps before pixel memory is taken. A failure leaves a text for the user.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kez::imaging {

// Caps on outside input (CImageImporter repeats them).
inline constexpr std::uint32_t kMaxSide = 16384;
inline constexpr std::uint64_t kMaxPixels = 64ull * 1024 * 1024;

enum class EAlpha
{
    none,    // every pixel opaque
    bilevel, // only 0 and 255
    full,
};

struct SDecodedImage
{
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint8_t> rgba; // width x height pixels, rows top to bottom
    EAlpha alpha = EAlpha::none;
    int bitsPerChannel = 8; // of the source
};

enum class EImageFormat
{
    unknown,
    png,
    jpeg,
    tiff,
    gif,
    bmp,
    tga,
    sgi,
    psd,
    pic,
    pct,
};

// The format by the first bytes; TGA (no signature), PIC and PCT by the lower-case extension
// (without the dot) only.
EImageFormat DetectFormat(std::span<const std::uint8_t> bytes, std::string_view extension);
// "png", "jpeg", ... as the stored layout names the source; empty for the others.
std::string_view FormatName(EImageFormat format);

// Whether width x height is within the caps; otherwise false with a text.
bool CheckSize(std::uint64_t width, std::uint64_t height, std::string& error);
// Whether a decoder's text is CheckSize's refusal of a size above the caps.
bool IsTooLarge(std::string_view error);
// What the alpha of rgba pixels is.
EAlpha ClassifyAlpha(std::span<const std::uint8_t> rgba);

bool DecodePng(std::span<const std::uint8_t> bytes, SDecodedImage& image, std::string& error);
bool DecodeJpeg(std::span<const std::uint8_t> bytes, SDecodedImage& image, std::string& error);
bool DecodeTiff(std::span<const std::uint8_t> bytes, SDecodedImage& image, std::string& error);
bool DecodeGif(std::span<const std::uint8_t> bytes, SDecodedImage& image, std::string& error);
bool DecodeBmp(std::span<const std::uint8_t> bytes, SDecodedImage& image, std::string& error);
bool DecodeTga(std::span<const std::uint8_t> bytes, SDecodedImage& image, std::string& error);
bool DecodeSgi(std::span<const std::uint8_t> bytes, SDecodedImage& image, std::string& error);

// Detects the format and decodes; format receives what was detected. Refused and unknown
// formats fail with their text.
bool DecodeImage(std::span<const std::uint8_t> bytes, std::string_view extension, SDecodedImage& image,
                 EImageFormat& format, std::string& error);

} // namespace kez::imaging
