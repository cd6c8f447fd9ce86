#pragma once

#include "base/platform/dbcommon/CRC64.h"
#include "base/platform/dbcommon/DBVersion.h"
#include "base/platform/dbcommon/UUID.h"
#include "base/platform/engineapi/ContentWriteOptions.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kez::engine {

// A file's content is a list of units, in order. Data units hold bytes, stored in chunks of
// kContentChunkSize: raw bytes, or a token stream in the byte form of TOK (FileToken.h). When a
// file carries a version tag or history, the unit table ends with the version unit (flag
// kVersionUnitFlag), which the engine makes from them: its bytes are VersionUnitBytes of the
// tag and the history, and it is never written as a unit itself.
struct UnitHeader
{
    static constexpr std::uint8_t kVersionUnitFlag = 1;
    // Attribute texts per unit, and bytes per text.
    static constexpr std::size_t kMaxAttributes = 64;
    static constexpr std::size_t kMaxAttributeBytes = 1024;
    // Units per file.
    static constexpr std::size_t kMaxUnits = 4096;

    std::uint8_t flag = 0;               // non-zero: the version unit
    std::int32_t fragments = 0;          // as written; 0 on a write: the number of chunks stored
    std::uint64_t size = 0;              // bytes
    std::vector<std::string> attributes; // UTF-8
    bool tokens = false;                 // a token unit; otherwise raw

    bool operator==(const UnitHeader& other) const = default;
};

// A data unit to write: its header (flag 0; size, when not 0, must equal the bytes the reader
// gives) and the reader of its bytes.
struct NewUnit
{
    UnitHeader header;
    ContentReader reader;
};

// The version tag of a file's content; a missing text is nullopt.
struct VersionTagRecord
{
    std::optional<std::string> appName;
    DBVERSION appVersion;
    DBVERSION dbiVersion;
    std::optional<std::string> sysName;
    DBVERSION sysVersion;
    std::optional<std::string> extra;

    bool operator==(const VersionTagRecord& other) const = default;
};

// One history entry; change flags as CVHistoryBaseTypes::EChange.
struct HistoryRecord
{
    static constexpr std::size_t kMaxExtraBytes = 4096;
    // Entries kept per object; the oldest go first.
    static constexpr std::size_t kMaxEntries = 1000;

    std::int64_t time = 0; // seconds since 1970
    std::uint32_t serial[2] = {0, 0};
    std::uint32_t userId = 0;
    std::uint32_t changes = 0;
    std::string extra; // "key=value;..."

    bool operator==(const HistoryRecord& other) const = default;
};

// A picture of a file: its icon or its preview, as CVPBM holds it (the same limits).
struct PictureRecord
{
    enum EKind : int
    {
        eIcon = 0,
        ePreview = 1,
    };
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t bitsPerPixel = 0;
    std::vector<std::uint8_t> pixels;

    bool operator==(const PictureRecord& other) const = default;
};

// The bytes of the version unit: "KVU1", the tag (a presence byte, then each text as a
// presence byte and u32 length + bytes, each version as the 12 bytes major, minor, revision
// (u16), build (u32), debug, padding), u32 entry count, then per entry time (i64), serial
// (2 x u32), user (u32), changes (u32), extra (u32 length + bytes); little-endian.
std::vector<std::uint8_t> VersionUnitBytes(const std::optional<VersionTagRecord>& tag,
                                           const std::vector<HistoryRecord>& history);

// A file made whole in one transaction (an archive's restore).
struct NewFileWithContent
{
    CUUID folder;                        // where it is listed; null for the top level
    std::string name;                    // validated as every object name
    std::uint16_t type = 0;              // a file type (above 7)
    CUUID uuid;                          // null: a new one; otherwise kept, refused when an object has it
    int owner = 0;                       // a user id; 0: the caller
    std::optional<std::uint16_t> rights; // bits 0x333 only; nullopt: the default of a new object
    std::int64_t created = 0;            // seconds since 1970; 0: now
    std::int64_t modified = 0;           // 0: created
    std::int64_t expiration = 0;         // 0: none
    std::vector<std::int16_t> keywords;  // existing keyword ids, at most 20
    std::string originalChecksum;        // hex MD5, may be empty
    // When given, the checksum of the data units must equal it, else the file is refused.
    std::optional<CCRC64> expectedChecksum;
    std::vector<NewUnit> units; // data units only (flag 0)
    std::optional<VersionTagRecord> versionTag;
    std::vector<HistoryRecord> history; // kept as given, oldest first
    // The entry the creation adds after them: its change flags (0: Created) and extra text
    // (empty: the session's application, as for every change).
    std::uint32_t historyChanges = 0x70000000;
    std::string historyExtra;
    std::optional<PictureRecord> icon;
    std::optional<PictureRecord> preview;
    // Objects the file references. One that does not exist is left out and reported in
    // CreatedFile::missingReferences (set it later with SetReferences).
    std::vector<CUUID> references;
};

struct CreatedFile
{
    CUUID uuid;
    std::vector<CUUID> missingReferences;
};

} // namespace kez::engine
