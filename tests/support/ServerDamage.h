#pragma once

// Damages a temporary embedded server behind the engine's back, row by row in its database
// (reached through the server's own store, SQLite or PostgreSQL), as a failing disk or a
// crashed writer of an older server would, so that integrity checks and repairs meet real
// damage. The server is found under the test's naming root (TestServerRoot); its sessions may
// stay open, since every damage is one write transaction of its own, which the store keeps
// apart from the engine's reads.
//
// Each damage leaves the link and reference counts of the object rows in step with the rows,
// so that exactly the damage done is there to find. One damage the data model cannot express:
// a file listed in a folder without that link among its own folder links. One row of the
// link table is both the folder's entry and the file's link, so neither exists without the
// other.

#include "base/platform/dbcommon/UUID.h"

#include <cstddef>
#include <string>
#include <vector>

namespace kez::test {

enum class EServerDamage
{
    zeroSizeAndChecksum,
    notVerifiableChecksum,
    zeroDates,
    folderLinkToMissingFolder,
    onlyFolderLinkToMissingFolder,
    fileLinkFromMissingObject,
    referenceToMissingObject,
    fileAmongSubFolders,
    containerAmongFiles,
    contentMissing,
    checksumDiffersFromContent,
    folderLinksRemoved,
    contentRemoved,
};

// What a damage is and how the engine answers it: the start of the line CheckIntegrity reports
// for it, and whether RestoreFile of the damaged file repairs it.
struct SServerDamageInfo
{
    EServerDamage damage;
    const char* name;
    const char* fault;
    bool restoreRepairs;
};

class ServerDamage
{
public:
    explicit ServerDamage(std::string server, std::string namingService = "LOCALHOST");

    // Every damage, in the order of EServerDamage.
    static const std::vector<SServerDamageInfo>& Table();

    // The damage of the table on target: a file for all but containerAmongFiles (a folder or
    // project); folder is the folder that lists target, used by the two listing damages.
    bool Apply(EServerDamage damage, const CUUID& target, const CUUID& folder = CUUID());

    // The file's size and checksum become 0, the mark of a corrupt file; its content stays.
    bool ZeroSizeAndChecksum(const CUUID& file);
    // The file's checksum becomes (1, 1), which prints as "11": content that cannot be verified.
    bool NotVerifiableChecksum(const CUUID& file);
    // The object's creation and modification dates become 0 (none).
    bool ZeroDates(const CUUID& object);
    // One more folder link of the file, to a folder that does not exist.
    bool FolderLinkToMissingFolder(const CUUID& file);
    // Every folder link of the file now leads to one folder that does not exist.
    bool OnlyFolderLinkToMissingFolder(const CUUID& file);
    // A file link of the file: an object that does not exist referencing it.
    bool FileLinkFromMissingObject(const CUUID& file);
    // A reference of the file to an object that does not exist.
    bool ReferenceToMissingObject(const CUUID& file);
    // The folder's entry of the file moves among its sub-folders (a container link of a file).
    bool FileAmongSubFolders(const CUUID& folder, const CUUID& file);
    // The folder's entry of the sub-folder or project moves among its files.
    bool ContainerAmongFiles(const CUUID& folder, const CUUID& container);
    // The file's stored bytes go, its unit table stays: its content cannot be read.
    bool ContentMissing(const CUUID& file);
    // The file's stored checksum changes, its content stays.
    bool ChecksumDiffersFromContent(const CUUID& file);
    // Every folder link of the file goes: it lies in no folder.
    bool FolderLinksRemoved(const CUUID& file);
    // The file's units and bytes go; its size and checksum stay.
    bool ContentRemoved(const CUUID& file);

    // Why the last damage failed.
    const std::string& Failure() const noexcept { return m_failure; }

    // The UUID the damages use for objects that do not exist.
    static const CUUID& Missing();

private:
    // Runs the statements, each with ?1 bound to first and ?2 to second, in one transaction; the
    // first mustChange of them must each change a row, or nothing is damaged.
    bool Run(const std::vector<const char*>& statements, const CUUID& first, const CUUID& second = CUUID(),
             std::size_t mustChange = static_cast<std::size_t>(-1));

    std::string m_server;
    std::string m_namingService;
    std::string m_failure;
};

} // namespace kez::test
