#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kez::engine {

// Lower-case hexadecimal text of bytes, as the engine keeps salts, hashes and sealed data in
// text columns that every backend holds alike.
class HexCodec
{
public:
    static std::string Encode(const std::uint8_t* data, std::size_t size);
    static std::string Encode(const std::vector<std::uint8_t>& bytes) { return Encode(bytes.data(), bytes.size()); }
    // Either letter case; false for an odd length or a character that is no hex digit.
    static bool Decode(std::string_view text, std::vector<std::uint8_t>& bytes);
    static bool IsHex(std::string_view text) noexcept;
};

} // namespace kez::engine
