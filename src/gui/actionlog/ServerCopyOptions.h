#pragma once

#include <compare>
#include <cstdint>

// The options of a copy to other servers, in the order the entries refer to them: filled from
// the direct-copy preferences when the worker is made, changed by the preparation dialogs.
struct SServerCopyOptions
{
    // 0: several target servers, one per entry.
    std::uint16_t targetServerId = 0;
    // CVDBConstants::EServerCopyMode: 1 target folder only, 2 rebuild the original structure,
    // 3 rebuild the structure under the target folder.
    std::uint32_t structureMode = 2;
    bool overwrite = true;
    bool overwriteReferences = true;
    bool useSourceOwner = true;
    bool overwriteCreationDate = false;
    bool overwriteModificationDate = false;

    auto operator<=>(const SServerCopyOptions&) const = default;
};
