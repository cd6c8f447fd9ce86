#pragma once

#include <cstdint>
#include <string>

namespace kez::engine {

// A keyword of a server: a positive signed 16-bit id, a name unique per server, and the number
// of objects that carry it.
struct KeywordRecord
{
    std::int16_t id = 0;
    std::string name;
    std::uint32_t objectCount = 0;

    bool operator==(const KeywordRecord& other) const = default;
};

} // namespace kez::engine
