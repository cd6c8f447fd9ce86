/*
 * Turns image levels into stored form and back: attribute texts describe a level, and squish
 * converts its pixels to DXT blocks or the blocks to pixels. For writing, HalveLevel's output is
 * itself an RGBA level, so it can feed both the next halving and CompressLevel. For reading,
 * ParseLevelAttributes yields the format and size that DecompressLevel needs to check the block
 * bytes before it decodes them. The functions keep no state between calls, so the caller carries
 * sizes and formats from one to the next.
 */
#include "base/platform/imaging/ImageLayout.h"

#include <squish.h>

#include <algorithm>
#include <charconv>

namespace kez::imaging {

namespace {

constexpr std::string_view kVersionAttribute = "kez-image=1";

// Gives 0 for rgba8, which has no squish format bit, so callers must pass a DXT format for the
// flag to mean anything.
int SquishFormat(EStoredFormat format)
{
    switch (format) {
    case EStoredFormat::dxt1:
        return squish::kDxt1;
    case EStoredFormat::dxt3:
        return squish::kDxt3;
    case EStoredFormat::dxt5:
        return squish::kDxt5;
    default:
        return 0;
    }
}

// Succeeds only when the digits fill the whole text: "12x" stops before the end and a value above
// 32 bits sets ec, so both fail.
bool ParseNumber(std::string_view text, std::uint32_t& value)
{
    if (text.empty())
        return false;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size();
}

// The value of "key=value" when the text has that key.
bool ValueOf(const std::string& attribute, std::string_view key, std::string_view& value)
{
    // The '=' must follow the key directly, which keeps "levels=3" from being taken for the key
    // "level".
    if (attribute.size() <= key.size() || attribute.compare(0, key.size(), key) != 0 || attribute[key.size()] != '=')
        return false;
    // The view points into attribute, so it is valid only while that string lives unchanged.
    value = std::string_view(attribute).substr(key.size() + 1);
    return true;
}

} // namespace

// These names go into the stored texts, and ParseLevelAttributes compares against its own copies
// of the same words; a name changed here alone makes new units unreadable.
std::string_view StoredFormatName(EStoredFormat format)
{
    switch (format) {
    case EStoredFormat::dxt1:
        return "dxt1";
    case EStoredFormat::dxt3:
        return "dxt3";
    case EStoredFormat::dxt5:
        return "dxt5";
    default:
        return "rgba8";
    }
}

std::string_view AlphaName(EAlpha alpha)
{
    switch (alpha) {
    case EAlpha::bilevel:
        return "bilevel";
    case EAlpha::full:
        return "full";
    default:
        return "none";
    }
}

std::vector<std::string> LevelAttributes(const SLevelInfo& info)
{
    return {std::string(kVersionAttribute),
            "format=" + std::string(StoredFormatName(info.format)),
            "level=" + std::to_string(info.level),
            "width=" + std::to_string(info.width),
            "height=" + std::to_string(info.height),
            "levels=" + std::to_string(info.levels),
            "alpha=" + std::string(AlphaName(info.alpha)),
            "source=" + info.source};
}

// Compares the whole text at any position in the list, so another version such as "kez-image=2"
// does not count as this layout.
bool IsLayoutUnit(const std::vector<std::string>& attributes)
{
    return std::find(attributes.begin(), attributes.end(), kVersionAttribute) != attributes.end();
}

std::optional<SLevelInfo> ParseLevelAttributes(const std::vector<std::string>& attributes)
{
    if (!IsLayoutUnit(attributes))
        return std::nullopt;
    SLevelInfo info;
    // One bit for each required attribute: 1 + 2 + 4 + 8 + 16 + 32 = 63 when all six were found. A
    // missing source sets no bit and just leaves the text empty.
    unsigned seen = 0;
    // Order does not matter here, texts with other keys are skipped, and of a repeated key the
    // last value stays.
    for (const std::string& attribute : attributes) {
        std::string_view value;
        if (ValueOf(attribute, "format", value)) {
            if (value == "rgba8")
                info.format = EStoredFormat::rgba8;
            else if (value == "dxt1")
                info.format = EStoredFormat::dxt1;
            else if (value == "dxt3")
                info.format = EStoredFormat::dxt3;
            else if (value == "dxt5")
                info.format = EStoredFormat::dxt5;
            else
                return std::nullopt;
            seen |= 1;
        } else if (ValueOf(attribute, "level", value)) {
            if (!ParseNumber(value, info.level))
                return std::nullopt;
            seen |= 2;
        } else if (ValueOf(attribute, "width", value)) {
            if (!ParseNumber(value, info.width))
                return std::nullopt;
            seen |= 4;
        } else if (ValueOf(attribute, "height", value)) {
            if (!ParseNumber(value, info.height))
                return std::nullopt;
            seen |= 8;
        } else if (ValueOf(attribute, "levels", value)) {
            if (!ParseNumber(value, info.levels))
                return std::nullopt;
            seen |= 16;
        } else if (ValueOf(attribute, "alpha", value)) {
            if (value == "none")
                info.alpha = EAlpha::none;
            else if (value == "bilevel")
                info.alpha = EAlpha::bilevel;
            else if (value == "full")
                info.alpha = EAlpha::full;
            else
                return std::nullopt;
            seen |= 32;
        } else if (ValueOf(attribute, "source", value)) {
            info.source = std::string(value);
        }
    }
    std::string ignored;
    // Width and height are this level's own size, not that of level 0, so the level count is held
    // against the longest chain the side cap allows rather than against them.
    if (seen != 63 || !CheckSize(info.width, info.height, ignored) || info.levels == 0 || info.level >= info.levels ||
        info.levels > MipmapCount(kMaxSide, kMaxSide))
        return std::nullopt;
    return info;
}

std::uint64_t LevelBytes(EStoredFormat format, std::uint32_t width, std::uint32_t height)
{
    if (format == EStoredFormat::rgba8)
        return std::uint64_t(width) * height * 4;
    // Partly filled blocks at the right and bottom count as whole ones: 5 x 5 pixels make 2 x 2
    // blocks, 32 bytes for dxt1 and 64 for dxt3 or dxt5.
    const std::uint64_t blocks = std::uint64_t((width + 3) / 4) * ((height + 3) / 4);
    return blocks * (format == EStoredFormat::dxt1 ? 8 : 16);
}

std::uint32_t MipmapCount(std::uint32_t width, std::uint32_t height)
{
    std::uint32_t levels = 1;
    // Runs until both sides are 1, the shorter one waiting at 1: 5 x 3 goes to 2 x 1 and then 1 x
    // 1, which gives 3 levels.
    while (width > 1 || height > 1) {
        width = std::max<std::uint32_t>(1, width / 2);
        height = std::max<std::uint32_t>(1, height / 2);
        ++levels;
    }
    return levels;
}

std::vector<std::uint8_t> HalveLevel(std::span<const std::uint8_t> rgba, std::uint32_t width, std::uint32_t height,
                                     std::uint32_t& halfWidth, std::uint32_t& halfHeight)
{
    halfWidth = std::max<std::uint32_t>(1, width / 2);
    halfHeight = std::max<std::uint32_t>(1, height / 2);
    std::vector<std::uint8_t> out(std::size_t(halfWidth) * halfHeight * 4);
    // Rows 2y and 2y + 1, columns 2x and 2x + 1: inside the level above except where it is one
    // pixel wide or high, where the one column or row stands for both.
    const std::size_t stride = std::size_t(width) * 4;
    // A zero offset makes the sum read the same pixel twice instead of running past the row. In a
    // level one pixel wide, stacked values 10 and 20 give 10 + 10 + 20 + 20 = 60, stored as 15.
    const std::size_t right = width > 1 ? 4 : 0;
    const std::size_t down = height > 1 ? stride : 0;
    std::uint8_t* to = out.data();
    for (std::uint32_t y = 0; y < halfHeight; ++y) {
        const std::uint8_t* top = rgba.data() + (height > 1 ? std::size_t(2) * y * stride : 0);
        const std::uint8_t* bottom = top + down;
        for (std::uint32_t x = 0; x < halfWidth; ++x, top += 2 * right, bottom += 2 * right, to += 4) {
            for (std::size_t c = 0; c < 4; ++c) {
                const unsigned sum = unsigned(top[c]) + top[right + c] + bottom[c] + bottom[right + c];
                // Adding 2 rounds to the nearest value: 0, 0, 255 and 255 sum to 510 and give 128.
                // Alpha is averaged like the colours, so bilevel alpha can gain values in between.
                to[c] = static_cast<std::uint8_t>((sum + 2) / 4);
            }
        }
    }
    return out;
}

int SquishFit(unsigned long quality)
{
    switch (quality) {
    case 5:
        return squish::kColourClusterFit | squish::kWeightColourByAlpha;
    case 6:
        return squish::kColourIterativeClusterFit | squish::kWeightColourByAlpha;
    default:
        return squish::kColourClusterFit;
    }
}

std::vector<std::uint8_t> CompressLevel(std::span<const std::uint8_t> rgba, std::uint32_t width, std::uint32_t height,
                                        EStoredFormat format, unsigned long quality)
{
    const int flags = SquishFormat(format) | SquishFit(quality);
    const int w = static_cast<int>(width);
    const int h = static_cast<int>(height);
    // squish writes through a bare pointer, so the buffer must have its full size beforehand; the
    // size depends on the format bit in flags.
    std::vector<std::uint8_t> blocks(static_cast<std::size_t>(squish::GetStorageRequirements(w, h, flags)));
    squish::CompressImage(rgba.data(), w, h, blocks.data(), flags);
    return blocks;
}

std::vector<std::uint8_t> DecompressLevel(std::span<const std::uint8_t> blocks, std::uint32_t width,
                                          std::uint32_t height, EStoredFormat format)
{
    // DecompressImage gets no length and would read past a short buffer, so the byte count must
    // match exactly; a longer one is refused too.
    if (format == EStoredFormat::rgba8 || blocks.size() != LevelBytes(format, width, height))
        return {};
    std::vector<std::uint8_t> rgba(std::size_t(width) * height * 4);
    squish::DecompressImage(rgba.data(), static_cast<int>(width), static_cast<int>(height), blocks.data(),
                            SquishFormat(format));
    return rgba;
}

std::vector<std::uint8_t> ScaleToFit(std::span<const std::uint8_t> rgba, std::uint32_t width, std::uint32_t height,
                                     std::uint32_t maxSide, std::uint32_t& outWidth, std::uint32_t& outHeight)
{
    // A picture that already fits is copied unchanged and never enlarged.
    if (width <= maxSide && height <= maxSide) {
        outWidth = width;
        outHeight = height;
        return {rgba.begin(), rgba.end()};
    }
    if (width >= height) {
        outWidth = maxSide;
        // The product is taken in 64 bits before dividing. With maxSide 128, 4000 x 1000 becomes
        // 128 x 32, while 5000 x 10 would come to height 0 and is raised to 1.
        outHeight = std::max<std::uint32_t>(1, static_cast<std::uint32_t>(std::uint64_t(height) * maxSide / width));
    } else {
        outHeight = maxSide;
        outWidth = std::max<std::uint32_t>(1, static_cast<std::uint32_t>(std::uint64_t(width) * maxSide / height));
    }
    std::vector<std::uint8_t> out(std::size_t(outWidth) * outHeight * 4);
    for (std::uint32_t y = 0; y < outHeight; ++y) {
        // Each box ends where the next begins, so no source row is skipped or counted twice. From
        // 300 rows to 128, the first boxes cover rows 0-1, 2-3 and 4-6.
        const auto y0 = static_cast<std::uint32_t>(std::uint64_t(y) * height / outHeight);
        const std::uint32_t y1 =
            std::max(y0 + 1, static_cast<std::uint32_t>(std::uint64_t(y + 1) * height / outHeight));
        for (std::uint32_t x = 0; x < outWidth; ++x) {
            const auto x0 = static_cast<std::uint32_t>(std::uint64_t(x) * width / outWidth);
            const std::uint32_t x1 =
                std::max(x0 + 1, static_cast<std::uint32_t>(std::uint64_t(x + 1) * width / outWidth));
            std::uint64_t sum[4] = {0, 0, 0, 0};
            for (std::uint32_t sy = y0; sy < y1; ++sy)
                for (std::uint32_t sx = x0; sx < x1; ++sx)
                    for (int c = 0; c < 4; ++c)
                        sum[c] += rgba[(std::size_t(sy) * width + sx) * 4 + c];
            // At least 1, since y1 and x1 are kept above y0 and x0, so the division below has no
            // zero divisor. It rounds down, unlike HalveLevel: 0 and 255 average to 127.
            const std::uint64_t count = std::uint64_t(y1 - y0) * (x1 - x0);
            for (int c = 0; c < 4; ++c)
                out[(std::size_t(y) * outWidth + x) * 4 + c] = static_cast<std::uint8_t>(sum[c] / count);
        }
    }
    return out;
}

} // namespace kez::imaging
