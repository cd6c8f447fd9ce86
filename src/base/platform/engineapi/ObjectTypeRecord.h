#pragma once

#include <string>

namespace kez::engine {

// An entry of a server's object-type table (the file types objects of the file pool carry).
struct ObjectTypeRecord
{
    int id = 0;
    std::string name;

    bool operator==(const ObjectTypeRecord& other) const = default;
};

} // namespace kez::engine
