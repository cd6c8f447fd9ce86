#pragma once

// A raw data unit to write, or a content reader, that hands out the bytes of a shared buffer.

#include "base/platform/engineapi/ContentUnits.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace kez::engine {

// A reader that hands out the bytes of a shared buffer once, from the start.
inline ContentReader MakeBytesReader(std::shared_ptr<const std::vector<std::uint8_t>> bytes)
{
    auto position = std::make_shared<std::size_t>(0);
    return [bytes = std::move(bytes), position](void* buffer, std::size_t size) -> long {
        const std::size_t n = std::min(size, bytes->size() - *position);
        if (n != 0)
            std::memcpy(buffer, bytes->data() + *position, n);
        *position += n;
        return static_cast<long>(n);
    };
}

inline NewUnit MakeBytesUnit(std::shared_ptr<const std::vector<std::uint8_t>> bytes,
                             std::vector<std::string> attributes = {})
{
    NewUnit unit;
    unit.header.size = bytes->size();
    unit.header.attributes = std::move(attributes);
    unit.header.tokens = false;
    unit.reader = MakeBytesReader(std::move(bytes));
    return unit;
}

} // namespace kez::engine
