#pragma once

// A raw data unit to write whose reader hands out the bytes of a shared buffer.

#include "base/platform/engineapi/ContentUnits.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace kez::engine {

inline NewUnit MakeBytesUnit(std::shared_ptr<const std::vector<std::uint8_t>> bytes,
                             std::vector<std::string> attributes = {})
{
    NewUnit unit;
    unit.header.size = bytes->size();
    unit.header.attributes = std::move(attributes);
    unit.header.tokens = false;
    auto position = std::make_shared<std::size_t>(0);
    unit.reader = [bytes = std::move(bytes), position](void* buffer, std::size_t size) -> long {
        const std::size_t n = std::min(size, bytes->size() - *position);
        if (n != 0)
            std::memcpy(buffer, bytes->data() + *position, n);
        *position += n;
        return static_cast<long>(n);
    };
    return unit;
}

} // namespace kez::engine
