#pragma once

#include "base/platform/dbcommon/UUID.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace kez::engine {

// What a search of the file pool looks for. Every criterion left at its empty value (empty
// list, 0, empty text) restricts nothing; the criteria that are set must all hold.
struct SearchFilter
{
    // The text forms of a search text. Free text is the marker, optionally a where marker, then
    // the text ("*" alone for everything): a part of a name, a folder path or a keyword name, or
    // the owner's whole nickname, or a part of an add-on value; objects only looks at no add-on,
    // add-ons only at add-on values alone. Any other text is a name pattern (rql::LikePattern).
    static constexpr const char* kFreeTextMarker = "$freetext$";
    static constexpr const char* kObjectsOnlyMarker = "TreeViewOnly$";
    static constexpr const char* kAddOnsOnlyMarker = "AddOnOnly$";

    enum EDirection : std::uint16_t
    {
        eDirectionNone = 0,
        // The objects found reference the listed ones.
        eDirectionUses = 1,
        // The objects found are referenced by the listed ones.
        eDirectionUsedBy = 2,
    };

    // Several keywords or references all carry the same connector: 1 all must match, 0 any.
    static constexpr std::uint32_t kConnectorAll = 1;

    struct SReference
    {
        std::uint32_t connector = kConnectorAll;
        CUUID uuid;
        bool operator==(const SReference&) const = default;
    };

    struct SKeyword
    {
        std::uint32_t connector = kConnectorAll;
        std::int32_t id = 0;
        bool operator==(const SKeyword&) const = default;
    };

    std::vector<SReference> references;
    std::vector<SKeyword> keywords;
    // A type id of 7 or less stands for any type.
    std::vector<std::uint16_t> includedTypes;
    std::vector<std::uint16_t> excludedTypes;
    // Write bits that must all be set: 0x002 user, 0x020 group, 0x200 world.
    std::uint16_t accessMask = 0;
    std::uint16_t referenceDirection = eDirectionNone;
    // User ids, or group ids with useGroups; 0 any.
    std::uint16_t owner = 0;
    std::uint16_t modifiedBy = 0;
    std::uint16_t checkedOutBy = 0;
    bool useGroups = false;
    // Add-on criteria: a CVQZAddonsXML document, one add-on per template with the values the
    // objects' add-ons must hold (FileSearch); a damaged one is refused.
    std::string attributes;
    std::string text; // UTF-8
    // Seconds since 1970; from is inclusive, until exclusive; 0 no bound.
    std::int64_t createdFrom = 0;
    std::int64_t createdUntil = 0;
    std::int64_t modifiedFrom = 0;
    std::int64_t modifiedUntil = 0;
    std::int64_t expirationFrom = 0;
    std::int64_t expirationUntil = 0;
    // Bytes, both inclusive; 0 no bound.
    std::uint32_t sizeAtLeast = 0;
    std::uint32_t sizeAtMost = 0;
    // Null: the top level. Recursive: everything below the folder, else its direct children.
    CUUID folder;
    bool recursive = true;

    // Asked between the batches a search reads; false ends the search as a visitor's false
    // does. Not a criterion: it lets a search that finds little be ended early.
    std::function<bool()> proceed;
};

} // namespace kez::engine
