#pragma once

#include "base/platform/dbcommon/CRC64.h"
#include "base/platform/dbcommon/UUID.h"
#include "base/platform/dbcommon/VOFChecksum.h"
#include "base/platform/dbcommon/VPBM.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

namespace kez::engine {
struct ObjectRecord;
}

// What an enumeration is asked to deliver per object (the request of EnumTree and the link
// enumerations). Bits without a field of their own are passed through.
enum EFilePoolRequest : std::uint32_t
{
    eRequestNone = 0,
    eRequestName = 0x2,
    eRequestType = 0x4,
    eRequestAccessRights = 0x8,
    eRequestOwner = 0x10,
    eRequestCheckedOutBy = 0x20,
    eRequestSize = 0x40,
    eRequestChecksum = 0x80,
    eRequestKeywords = 0x100,
    eRequestDateCreated = 0x200,
    eRequestDateModified = 0x400,
    eRequestModifiedBy = 0x800,
    eRequestLockedBy = 0x1000,
    eRequestReferences = 0x4000,
    eRequestFileLinks = 0x8000,
    // Also the request of a list's icon: the folder-link count and the icon data.
    eRequestFolderLinks = 0x10000,
    // The icon data alone.
    eRequestIcon = 0x40000,
    // Link enumerations: the callback's path is the linking folder's own path.
    eRequestFolderLinkPath = 0x80000,
    // Sent with every size request; nothing of the record depends on it.
    eRequestWithSize = 0x400000,
    eRequestDateExpiration = 0x800000,
    eRequestOriginalChecksum = 0x1000000,
    eRequestUntilFirstPreparation = 0x80000000,
};

// The record of one enumerated object. Readers test the presence mask before a field: a field
// whose bit is clear holds its empty value and was not asked for.
//
// The layout is fixed (readers address fields by byte offset: size at 24, type at 32, access
// rights at 36, name at 40, owner at 72, locked-by at 188, checked-out-by at 192, references at
// 196, UUID at 232, checksum at 252), so the record stays standard-layout: no virtual members,
// and the records derived from it add no virtual members either.
struct VDBFD
{
    enum EPresence : std::uint32_t
    {
        ePresentSize = 0x1,
        ePresentType = 0x2,
        ePresentName = 0x8,
        ePresentUuid = 0x10,
        ePresentDateCreated = 0x20,
        ePresentDateModified = 0x40,
        ePresentChecksum = 0x80,
        ePresentOwner = 0x100,
        ePresentModifiedBy = 0x200,
        ePresentCheckedOutBy = 0x400,
        ePresentLockedBy = 0x800,
        ePresentAccessRights = 0x1000,
        ePresentKeywords = 0x4000,
        ePresentReferences = 0x8000,
        ePresentFileLinks = 0x10000,
        ePresentFolderLinks = 0x20000,
        ePresentIcon = 0x40000,
        ePresentDateExpiration = 0x100000,
        ePresentOriginalChecksum = 0x200000,
        // Only in VDBFDWithParent.
        ePresentParent = 0x400000,
    };

    // Ends a keyword id list that is shorter than its storage.
    static constexpr std::uint16_t kKeywordEnd = 0xFFFF;

    std::uint32_t mask = 0;
    std::uint32_t folderLinks = 0;
    std::int64_t dateCreated = 0; // seconds since 1970; 0 = none
    std::int64_t dateModified = 0;
    std::uint64_t size = 0; // bytes of a file; the number of children of a folder or project
    std::uint16_t type = 0;
    std::uint16_t reserved34 = 0;
    std::uint16_t accessRights = 0;
    std::uint16_t reserved38 = 0;
    std::string name; // UTF-8
    std::uint32_t owner = 0;
    std::uint32_t modifiedBy = 0;
    std::int64_t dateExpiration = 0; // 0 = none
    std::vector<std::uint16_t> keywords;
    std::uint32_t fileLinks = 0; // objects that reference this one
    bool hasOriginalChecksum = false;
    std::array<std::uint8_t, 16> originalChecksum{};
    std::vector<std::uint8_t> icon; // CVIconData bytes, with ePresentIcon
    std::array<std::uint8_t, 28> reserved160{};
    std::uint32_t lockedBy = 0;
    std::uint32_t checkedOutBy = 0;
    std::uint32_t references = 0;
    std::array<std::uint8_t, 32> reserved200{};
    CUUID uuid;
    std::uint32_t reserved248 = 0;
    CCRC64 checksum;

    bool Has(std::uint32_t presence) const noexcept { return (mask & presence) == presence; }
    // An entry of a link or reference whose target does not exist: its UUID and type 0, with an
    // empty name when one was asked for, and nothing else.
    bool IsMissing() const noexcept { return Has(ePresentType) && type == 0; }
    void Clear();

    // Appends a keyword id, before the end mark when the list has one.
    void AddKeyword(std::uint16_t id);
    // The ids up to the first end mark.
    std::vector<std::uint16_t> GetKeywordIds() const;

    // Empty when the record carries none.
    CVOFChecksum GetOriginalFileCheckSum() const;
    void SetOriginalFileCheckSum(const CVOFChecksum& checksum);

    // The small icon the record carries; false (picture cleared) without one or when its data
    // is no icon.
    bool GetIcon(CVPBM& picture) const;

    // The record of an engine object with what request asks for; the UUID always, and the type
    // always for a target that does not exist (IsMissing).
    static VDBFD FromObject(const kez::engine::ObjectRecord& object, std::uint32_t request);
    void Fill(const kez::engine::ObjectRecord& object, std::uint32_t request);
};

static_assert(std::is_standard_layout_v<VDBFD>);
static_assert(offsetof(VDBFD, size) == 24);
static_assert(offsetof(VDBFD, type) == 32);
static_assert(offsetof(VDBFD, accessRights) == 36);
static_assert(offsetof(VDBFD, name) == 40);
static_assert(offsetof(VDBFD, owner) == 72);
static_assert(offsetof(VDBFD, lockedBy) == 188);
static_assert(offsetof(VDBFD, checkedOutBy) == 192);
static_assert(offsetof(VDBFD, references) == 196);
static_assert(offsetof(VDBFD, uuid) == 232);
static_assert(offsetof(VDBFD, checksum) == 252);

// A record made from what a file row knows: UUID, type, name and size.
struct VDBFDEX : VDBFD
{
    VDBFDEX() = default;
    VDBFDEX(const CUUID& objectUuid, std::uint16_t objectType, std::string objectName, std::uint64_t objectSize);
};

static_assert(sizeof(VDBFDEX) == sizeof(VDBFD));

// A record that also names its parent folder (archive entries); the parent counts only with
// ePresentParent.
struct VDBFDWithParent : VDBFD
{
    CUUID parent;

    void SetParent(const CUUID& parentUuid);
    void Clear();
};
