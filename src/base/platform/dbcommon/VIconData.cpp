#include "base/platform/dbcommon/VIconData.h"

#include <cstring>

namespace {

constexpr char kMagic[4] = {'K', 'I', 'C', '1'};

std::uint32_t ReadU16(const std::uint8_t* p)
{
    return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8);
}

void PutU16(std::vector<std::uint8_t>& out, std::uint32_t value)
{
    out.push_back(static_cast<std::uint8_t>(value));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
}

} // namespace

std::vector<std::uint8_t> CVIconData::Encode(std::uint32_t width, std::uint32_t height, std::uint32_t bitsPerPixel,
                                             const std::vector<std::uint8_t>& pixels)
{
    if (width > kMaxSide || height > kMaxSide || !CVPBM::IsValid(width, height, bitsPerPixel, pixels.size()))
        return {};
    std::vector<std::uint8_t> out;
    out.reserve(kHeaderBytes + pixels.size());
    out.insert(out.end(), std::begin(kMagic), std::end(kMagic));
    PutU16(out, width);
    PutU16(out, height);
    out.push_back(static_cast<std::uint8_t>(bitsPerPixel));
    out.insert(out.end(), 3, 0);
    out.insert(out.end(), pixels.begin(), pixels.end());
    return out;
}

std::vector<std::uint8_t> CVIconData::Encode(const CVPBM& icon)
{
    return Encode(icon.GetWidth(), icon.GetHeight(), icon.GetBitsPerPixel(), icon.GetPixels());
}

bool CVIconData::Decode(const std::uint8_t* data, std::size_t size, CVPBM& icon)
{
    icon.Clear();
    if (data == nullptr || size < kHeaderBytes || std::memcmp(data, kMagic, sizeof kMagic) != 0)
        return false;
    const std::uint32_t width = ReadU16(data + 4);
    const std::uint32_t height = ReadU16(data + 6);
    const std::uint32_t bits = data[8];
    if (data[9] != 0 || data[10] != 0 || data[11] != 0 || width > kMaxSide || height > kMaxSide)
        return false;
    const std::size_t pixelBytes = size - kHeaderBytes;
    if (!CVPBM::IsValid(width, height, bits, pixelBytes))
        return false;
    return icon.Set(width, height, bits, std::vector<std::uint8_t>(data + kHeaderBytes, data + size));
}
