#pragma once

#include "base/platform/engineapi/ContentUnits.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kez::qzserver {

// The bytes of the demo's files, a few kilobytes each: pictures in formats the image importer
// reads, sound in WAV and AIFF, and small bodies of their own for the other kinds. Each is made
// from what names it alone (no clock, no random source), so the same name gives the same bytes.
class DemoContent
{
public:
    using Bytes = std::vector<std::uint8_t>;

    // 8-bit RGB pixels, rows top to bottom.
    struct SPicture
    {
        std::uint32_t width = 0;
        std::uint32_t height = 0;
        std::vector<std::uint8_t> rgb;
    };

    // Colour type 2 with the Sub filter on every row.
    static Bytes Png(const SPicture& picture);
    // Run-length encoded true colour (type 10), top row first.
    static Bytes Tga(const SPicture& picture);
    // Baseline JPEG; empty when the encoder fails.
    static Bytes Jpeg(const SPicture& picture, int quality = 85);

    // A map ("albedo", "normal", "roughness" or "height") of a surface in the colour rgb, side
    // pixels square; grain tells surfaces apart.
    static SPicture Texture(const std::uint8_t rgb[3], std::string_view map, std::uint32_t grain, std::uint32_t side);
    // One frame of a filmed plate: sky, ground and a light crossing the frame; night plates dark.
    static SPicture Plate(int plate, int frame, bool night);
    // A board of colour fields and a gradient, by name.
    static SPicture Board(std::string_view name);
    // A 16 x 16 sample of the picture, as a file's icon.
    static engine::PictureRecord Icon(const SPicture& picture);

    // Mono 16-bit sound at 8000 Hz, a tone of its own per name, in RIFF WAVE or AIFF.
    static Bytes Sound(std::string_view name, bool aiff);
    // A clip's container: its type box ("mp4" or "mov"), a box naming it and its media bytes.
    static Bytes Clip(std::string_view name, bool mp4);
    // A font family: its outline table, the same for the same family wherever it is stored.
    static Bytes Font(std::string_view family);
    // A mesh: Wavefront OBJ text for ".obj", else a binary point cloud of its own.
    static Bytes Geometry(std::string_view name, std::string_view extension);

    static Bytes Text(std::string_view text) { return Bytes(text.begin(), text.end()); }

    // A fixed 64-bit hash of a name (FNV-1a), the seed of what is made from it.
    static std::uint64_t Hash(std::string_view text);
};

} // namespace kez::qzserver
