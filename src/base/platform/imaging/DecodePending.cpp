/*
 * Refuses TIFF, GIF, BMP, TGA and SGI input without looking at the bytes: each function clears the
 * image, names its format in the error and returns false through Refuse. A program can link only
 * one definition of a function, so a real decoder with the same signature takes the place of the
 * one here.
 */
#include "base/platform/imaging/ImageDecode.h"

namespace kez::imaging {

namespace {

bool Refuse(const char* name, SDecodedImage& image, std::string& error)
{
    image = SDecodedImage{};
    error = std::string("The ") + name + " format is not supported.";
    return false;
}

} // namespace

bool DecodeTiff(std::span<const std::uint8_t>, SDecodedImage& image, std::string& error)
{
    return Refuse("TIFF", image, error);
}
bool DecodeGif(std::span<const std::uint8_t>, SDecodedImage& image, std::string& error)
{
    return Refuse("GIF", image, error);
}
bool DecodeBmp(std::span<const std::uint8_t>, SDecodedImage& image, std::string& error)
{
    return Refuse("BMP", image, error);
}
bool DecodeTga(std::span<const std::uint8_t>, SDecodedImage& image, std::string& error)
{
    return Refuse("TGA", image, error);
}
bool DecodeSgi(std::span<const std::uint8_t>, SDecodedImage& image, std::string& error)
{
    return Refuse("SGI", image, error);
}

} // namespace kez::imaging
