#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kez::qzserver {

// The object types of a server's file pool that the tool creates, and the file-name extensions
// each is made from.
class FileTypes
{
public:
    struct SType
    {
        std::uint16_t id;
        const char* name;
        std::vector<std::string_view> extensions; // lower case, with the dot
    };

    static const std::vector<SType>& All();
    // 0 for an extension of no known type; the comparison ignores ASCII case.
    static std::uint16_t ForFileName(std::string_view fileName);
};

} // namespace kez::qzserver
