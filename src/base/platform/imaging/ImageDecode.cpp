/*
 * Recognises an image file, passes it to the decoder for its format and classifies the alpha of
 * the result. DecodeImage is the common entry: it calls DetectFormat, runs one decoder and clears
 * the image if that fails. CheckSize holds the size limits for the decoders that call it, and
 * IsTooLarge recognises its refusal later by the opening words of the text.
 */
#include "base/platform/imaging/ImageDecode.h"

#include <algorithm>
#include <cstring>

namespace kez::imaging {

namespace {

// Shared by CheckSize and IsTooLarge. A decoder has to pass the text on unchanged at its start, or
// the refusal is no longer recognised.
constexpr std::string_view kTooLarge = "The image is too large (";

bool StartsWith(std::span<const std::uint8_t> bytes, std::string_view magic)
{
    return bytes.size() >= magic.size() && std::memcmp(bytes.data(), magic.data(), magic.size()) == 0;
}

} // namespace

EImageFormat DetectFormat(std::span<const std::uint8_t> bytes, std::string_view extension)
{
    using namespace std::string_view_literals;
    // The sv suffix keeps the full length of each literal. Without it "MM\0*" would end at its
    // zero byte and match any file starting with MM. Signatures come before extensions, so a file
    // named x.tga that starts with BM is taken as bmp. The longest signature has 8 bytes, which
    // lets callers pass just the head of a file.
    if (StartsWith(bytes, "\x89PNG\r\n\x1a\n"sv))
        return EImageFormat::png;
    if (StartsWith(bytes, "\xff\xd8\xff"sv))
        return EImageFormat::jpeg;
    if (StartsWith(bytes, "II*\0"sv) || StartsWith(bytes, "MM\0*"sv))
        return EImageFormat::tiff;
    if (StartsWith(bytes, "GIF87a"sv) || StartsWith(bytes, "GIF89a"sv))
        return EImageFormat::gif;
    if (StartsWith(bytes, "BM"sv))
        return EImageFormat::bmp;
    if (StartsWith(bytes, "\x01\xda"sv))
        return EImageFormat::sgi;
    if (StartsWith(bytes, "8BPS"sv) || extension == "psd")
        return EImageFormat::psd;
    if (extension == "tga")
        return EImageFormat::tga;
    if (extension == "pic")
        return EImageFormat::pic;
    if (extension == "pct")
        return EImageFormat::pct;
    return EImageFormat::unknown;
}

std::string_view FormatName(EImageFormat format)
{
    switch (format) {
    case EImageFormat::png:
        return "png";
    case EImageFormat::jpeg:
        return "jpeg";
    case EImageFormat::tiff:
        return "tiff";
    case EImageFormat::gif:
        return "gif";
    case EImageFormat::bmp:
        return "bmp";
    case EImageFormat::tga:
        return "tga";
    case EImageFormat::sgi:
        return "sgi";
    // The importer also reads an empty name as a format that cannot be decoded, so a new decoder
    // needs a name here.
    default:
        return {};
    }
}

bool CheckSize(std::uint64_t width, std::uint64_t height, std::string& error)
{
    if (width == 0 || height == 0) {
        error = "The image has no pixels.";
        return false;
    }
    // The sides are tested first, so the product cannot overflow. 16384 x 4096 is exactly
    // kMaxPixels and passes; 16384 x 4097 does not.
    if (width > kMaxSide || height > kMaxSide || width * height > kMaxPixels) {
        error = std::string(kTooLarge) + std::to_string(width) + " x " + std::to_string(height) + " pixels).";
        return false;
    }
    return true;
}

bool IsTooLarge(std::string_view error)
{
    return error.substr(0, kTooLarge.size()) == kTooLarge;
}

EAlpha ClassifyAlpha(std::span<const std::uint8_t> rgba)
{
    EAlpha alpha = EAlpha::none;
    // Starts at the first alpha byte and steps by pixel. Values 255, 0, 255 give bilevel, while a
    // single 128 settles on full at once. No pixels at all give none.
    for (std::size_t i = 3; i < rgba.size(); i += 4) {
        const std::uint8_t a = rgba[i];
        if (a == 255)
            continue;
        if (a != 0)
            return EAlpha::full;
        alpha = EAlpha::bilevel;
    }
    return alpha;
}

bool DecodeImage(std::span<const std::uint8_t> bytes, std::string_view extension, SDecodedImage& image,
                 EImageFormat& format, std::string& error)
{
    image = SDecodedImage{};
    // Set before decoding, so a caller can still tell after a failure which format was refused.
    format = DetectFormat(bytes, extension);
    bool decoded = false;
    switch (format) {
    case EImageFormat::png:
        decoded = DecodePng(bytes, image, error);
        break;
    case EImageFormat::jpeg:
        decoded = DecodeJpeg(bytes, image, error);
        break;
    case EImageFormat::tiff:
        decoded = DecodeTiff(bytes, image, error);
        break;
    case EImageFormat::gif:
        decoded = DecodeGif(bytes, image, error);
        break;
    case EImageFormat::bmp:
        decoded = DecodeBmp(bytes, image, error);
        break;
    case EImageFormat::tga:
        decoded = DecodeTga(bytes, image, error);
        break;
    case EImageFormat::sgi:
        decoded = DecodeSgi(bytes, image, error);
        break;
    case EImageFormat::psd:
        error = "The PSD format is not supported.";
        return false;
    case EImageFormat::pic:
        error = "The PIC format is not supported.";
        return false;
    case EImageFormat::pct:
        error = "The PCT format is not supported.";
        return false;
    case EImageFormat::unknown:
        error = "Unknown image file type.";
        return false;
    }
    if (!decoded) {
        image = SDecodedImage{};
        return false;
    }
    // Worked out from the finished pixels for all formats alike, so a decoder does not have to set
    // it.
    image.alpha = ClassifyAlpha(image.rgba);
    return true;
}

} // namespace kez::imaging
