#pragma once

// The stored image layout of ImageImporter.h: the levels of an image, their DXT compression,
// and the attribute texts of their units.

#include "base/platform/imaging/ImageDecode.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kez::imaging {

enum class EStoredFormat
{
    rgba8 = 0,
    dxt1 = 1,
    dxt3 = 2,
    dxt5 = 3,
};

std::string_view StoredFormatName(EStoredFormat format);
std::string_view AlphaName(EAlpha alpha);

// What the attributes of one unit of the layout tell.
struct SLevelInfo
{
    EStoredFormat format = EStoredFormat::rgba8;
    std::uint32_t level = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t levels = 1;
    EAlpha alpha = EAlpha::none;
    std::string source;
};

// The attribute texts of a unit, in the layout's order.
std::vector<std::string> LevelAttributes(const SLevelInfo& info);
// Whether the attributes carry the layout's version.
bool IsLayoutUnit(const std::vector<std::string>& attributes);
// Parses a unit of the layout; nullopt when a value is missing, unknown or out of the caps.
std::optional<SLevelInfo> ParseLevelAttributes(const std::vector<std::string>& attributes);

// The bytes a level of that format and size holds.
std::uint64_t LevelBytes(EStoredFormat format, std::uint32_t width, std::uint32_t height);
// The number of levels from width x height halving down to 1 x 1.
std::uint32_t MipmapCount(std::uint32_t width, std::uint32_t height);
// The next level: half the size (rounding down, at least 1), each pixel the mean of the 2 x 2
// pixels above it (the last row or column repeated where the level above has only one).
std::vector<std::uint8_t> HalveLevel(std::span<const std::uint8_t> rgba, std::uint32_t width, std::uint32_t height,
                                     std::uint32_t& halfWidth, std::uint32_t& halfHeight);

// Colour fits of the quality values (ImageImporter.h).
int SquishFit(unsigned long quality);
// DXT blocks of an rgba8 level.
std::vector<std::uint8_t> CompressLevel(std::span<const std::uint8_t> rgba, std::uint32_t width, std::uint32_t height,
                                        EStoredFormat format, unsigned long quality);
// rgba8 pixels of a DXT level; empty when the bytes are not the level's size.
std::vector<std::uint8_t> DecompressLevel(std::span<const std::uint8_t> blocks, std::uint32_t width,
                                          std::uint32_t height, EStoredFormat format);

// A picture of at most maxSide x maxSide (the aspect kept, box-filtered), RGBA.
std::vector<std::uint8_t> ScaleToFit(std::span<const std::uint8_t> rgba, std::uint32_t width, std::uint32_t height,
                                     std::uint32_t maxSide, std::uint32_t& outWidth, std::uint32_t& outHeight);

} // namespace kez::imaging
