#pragma once

#include "base/platform/dbcommon/CRC64.h"
#include "base/platform/dbcommon/UUID.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kez::engine {

// One object of the file pool as the engine reports it: a folder (type 1), a project (type 2)
// or a file (any other type id). A file may be listed in several folders, each time under a
// name of its own; an enumeration reports it once per folder it is reached through.
struct ObjectRecord
{
    static constexpr std::uint16_t kTypeFolder = 1;
    static constexpr std::uint16_t kTypeProject = 2;
    // The type of an entry that names an object which does not exist (a dangling link).
    static constexpr std::uint16_t kTypeMissing = 0;
    static bool IsContainerType(std::uint16_t type) noexcept { return type == kTypeFolder || type == kTypeProject; }
    // A link or reference target that does not exist: its UUID, type 0, nothing else.
    static ObjectRecord Missing(const CUUID& uuid)
    {
        ObjectRecord record;
        record.uuid = uuid;
        return record;
    }
    bool IsMissing() const noexcept { return type == kTypeMissing; }

    CUUID uuid;
    std::uint16_t type = 0;
    std::string name;         // the object's own name (UTF-8)
    std::string linkName;     // the name under which folder lists it; the own name for a container
    CUUID folder;             // the folder it was reached through; null at the top level
    std::string folderPath;   // that folder's path, "/" at the top level, else "/a/b"; empty for
                              // an object in no folder, which only a whole-server search reports
    std::uint64_t size = 0;   // bytes of a file; the number of children of a container
    std::int64_t created = 0; // seconds since 1970; 0 = none
    std::int64_t modified = 0;
    std::int64_t expiration = 0; // 0 = none
    int owner = 0;
    int modifiedBy = 0;
    int checkedOutBy = 0;
    int lockedBy = 0;
    std::uint16_t rights = 0;
    CCRC64 checksum;
    std::string originalChecksum; // hex MD5 of the source file, may be empty
    std::vector<std::int16_t> keywords;
    std::uint32_t referenceCount = 0;
    std::uint32_t fileLinkCount = 0;   // objects that reference this one
    std::uint32_t folderLinkCount = 0; // folders that list it
    bool defect = false;               // unreadable: opening fails until restored or killed
    // The small icon as CVIconData bytes; filled only by enumerations that ask for icons, and
    // empty for an object without one.
    std::vector<std::uint8_t> icon;

    bool operator==(const ObjectRecord& other) const = default;
};

// A file to create, for imports and generated servers.
struct NewFileRecord
{
    std::string name;
    std::uint16_t type = 0;
    std::uint64_t size = 0;
    std::int64_t created = 0; // 0 = now
    std::int64_t modified = 0;
    CCRC64 checksum;
    std::string originalChecksum;
    std::vector<std::int16_t> keywords;
};

// What an enumeration below one folder reports.
struct EnumTreeQuery
{
    // Kind selector values.
    static constexpr int kEverything = 0;
    static constexpr int kFolders = 1;
    static constexpr int kProjects = 2;
    static constexpr int kContainers = 3;
    static constexpr int kFiles = 4;

    CUUID parent;               // null = the top level
    int selector = kEverything; // one of the above, or a file type id (above 7): files of that type
    int depth = 0;              // 0 = the direct children, -1 = the whole subtree, n = n levels below them
    std::string pattern;        // LIKE pattern on the listed name; empty for every name
    bool ignoreCase = false;    // pattern letters match either case (FilePool::NameKey's fold)
    bool withIcons = false;     // the files' small icons in ObjectRecord::icon
};

} // namespace kez::engine
