#pragma once

// What a ".kza" archive holds, as the library keeps it in memory after loading the tables.
// Unit data is not part of it: it stays in the file and is read chunk by chunk. Texts are
// UTF-8. Positions are byte offsets of stored segments in the archive file; 0 means "not
// stored (yet)".

#include "base/platform/dbcommon/CRC64.h"
#include "base/platform/dbcommon/DBVersion.h"
#include "base/platform/dbcommon/UUID.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace kez::kza {

using Position = std::uint64_t;

// The kinds of stored segments; values 1 to 11 are the object kinds the archive reports.
enum class SegmentKind : std::uint16_t
{
    Free = 0,
    Comment = 1,
    Keyword = 2,
    User = 3,
    FileHeader = 4,
    FileName = 5,
    PathName = 6,
    UnitHeader = 7,
    UnitData = 8,
    AddonTemplate = 10,
    ExtHeaderItem = 11,
    QuickInfo = 12,
    FileTypes = 13,
    EntryPoints = 14,
    ArchiveInfo = 15,
    FreeList = 16,
};

struct UserRecord
{
    std::uint32_t id = 0;
    std::string name;
    Position position = 0;
};

struct KeywordRecord
{
    std::uint32_t id = 0;
    std::string name;
    Position position = 0;
};

struct FileTypeRecord
{
    std::uint32_t id = 0;
    std::string name;
};

// A folder (type 1) or project (type 2).
struct PathNameRecord
{
    CUUID uuid;
    std::uint16_t type = 1;
    std::string name;
    CUUID parent; // null: at the archive's top
    std::uint16_t rights = 0;
    std::uint32_t owner = 0;
    std::int64_t created = 0;
    std::int64_t modified = 0;
    std::int64_t expiration = 0;
    std::vector<std::uint32_t> keywords;
    std::string addonsXml; // assigned add-ons; empty when none
    Position position = 0;
};

// One path name of a file: the name under which a folder lists it.
struct FileNameRecord
{
    std::string name;
    CUUID folder; // null: at the archive's top
    Position position = 0;
};

struct ReferenceRecord
{
    CUUID uuid; // the referenced object
    CCRC64 checksum;
    std::uint16_t type = 0;
    std::string name;
    std::int64_t value = 0;
    CUUID extra;
};

struct HistoryRecord
{
    std::int64_t time = 0;
    std::array<std::uint32_t, 2> serial{};
    std::uint32_t user = 0;
    std::uint32_t changes = 0;
    std::string extra; // "key=value;..."; empty when none
};

struct VersionTagRecord
{
    bool present = false;
    std::string appName;
    std::string appVersion;
    std::string dbiVersion;
    std::string sysName;
    std::string sysVersion;
    std::string extra;
};

struct PictureRecord
{
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t format = 0;
    std::vector<std::uint8_t> pixels; // empty: no picture
};

// One stored chunk of unit data: at most 64 KiB before compression.
struct ChunkRecord
{
    Position position = 0;
    std::uint32_t storedSize = 0;
    std::uint32_t rawSize = 0;
};

struct UnitRecord
{
    std::uint32_t id = 0;
    std::string name;
    std::vector<std::string> attributes;
    std::uint8_t flag = 0; // non-zero: the version unit
    bool tokens = true;    // a token stream; false: raw bytes
    std::uint64_t size = 0;
    std::uint32_t fragments = 0;
    CCRC64 checksum; // of the raw bytes
    std::vector<ChunkRecord> chunks;
    Position position = 0;
};

struct FileHeaderRecord
{
    CUUID uuid;
    std::uint16_t type = 0;
    std::string typeName;
    std::uint64_t size = 0;
    std::string fileName;
    CCRC64 checksum;
    std::string originalChecksum; // MD5 hex; empty when none
    std::uint16_t rights = 0;
    std::uint32_t owner = 0;
    std::uint32_t modifiedBy = 0;
    std::vector<std::uint32_t> keywords;
    std::int64_t created = 0;
    std::int64_t modified = 0;
    std::int64_t expiration = 0;
    std::vector<ReferenceRecord> references;
    std::uint32_t usageCounter = 0;
    bool referenceOnly = false; // recorded as referenced, content not in the archive
    std::vector<CUUID> fileLinks;
    PictureRecord icon;
    PictureRecord preview;
    std::string addonsXml;
    std::vector<HistoryRecord> history;
    VersionTagRecord version;
    std::vector<FileNameRecord> names;
    std::vector<UnitRecord> units;
    Position position = 0;
};

struct AddonTemplateRecord
{
    std::uint32_t id = 0;
    std::string xml;
    Position position = 0;
};

struct ExtHeaderItemRecord
{
    std::uint32_t type = 0;
    std::string name;
    std::string text;
    Position position = 0;
};

struct FreeBlock
{
    Position position = 0;
    std::uint64_t size = 0;
};

// One stored segment, as the segment walk reports it.
struct SegmentInfo
{
    Position position = 0;
    SegmentKind kind = SegmentKind::Free;
    std::uint64_t sizeOnDisk = 0;
    Position prev = 0;
    Position next = 0;
};

// The archive-wide information: who made it, from where, when, with what.
struct ArchiveInfoRecord
{
    std::string userName;
    std::uint32_t userId = 0;
    std::string serverName;
    std::string application;
    std::string rootPath;
    CUUID root;
    CUUID originalRoot;
    std::array<std::uint8_t, 16> appIdentifier{};
    std::uint32_t createMode = 0; // the mode Create was given (0x80000: extended header)
    bool addOns = true;
    bool addonTemplates = false;
    std::int64_t created = 0;
    std::int64_t modified = 0;
    std::int64_t newestFile = 0;
    std::uint64_t totalDataSize = 0; // stored unit bytes
    std::uint64_t totalFileSize = 0; // sum of the files' sizes
    DBVERSION archiveVersion;
    DBVERSION serverVersion;
    DBVERSION clientVersion;
    DBVERSION appVersion;
    bool hasComment = false;
    std::string comment;
};

struct ArchiveModel
{
    ArchiveInfoRecord info;
    std::vector<UserRecord> users;
    std::vector<KeywordRecord> keywords;
    std::vector<FileTypeRecord> fileTypes;
    std::vector<PathNameRecord> paths;
    std::vector<FileHeaderRecord> files;
    std::vector<CUUID> entryPoints;
    std::vector<AddonTemplateRecord> addonTemplates;
    std::vector<ExtHeaderItemRecord> extHeader;
    std::vector<FreeBlock> freeBlocks;
};

} // namespace kez::kza
