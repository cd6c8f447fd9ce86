/*
 * Each damage is a short list of SQL statements on the object, link, reference and content tables,
 * handed to Run, which opens the server's database, executes them in one write transaction and
 * closes it again. Apply picks the method for a table entry, so a test can loop over the table or
 * call a method directly. Nothing is kept between damages but the text of the last failure.
 */
#include "support/ServerDamage.h"

#include "base/platform/engine/core/EngineSql.h"
#include "support/ServerStoreAccess.h"

#include <cstdlib>
#include <filesystem>
#include <utility>

namespace kez::test {

using namespace kez::engine;

ServerDamage::ServerDamage(std::string server, std::string namingService)
    : m_server(std::move(server)), m_namingService(std::move(namingService))
{
}

const std::vector<SServerDamageInfo>& ServerDamage::Table()
{
    // The two damages with a link to a missing folder share one fault text, so the text alone does
    // not tell which was done. A new enumerator needs a row here and a case in Apply.
    static const std::vector<SServerDamageInfo> table = {
        {EServerDamage::zeroSizeAndChecksum, "size and checksum 0", "file marked corrupt: size 0 and no checksum",
         true},
        {EServerDamage::notVerifiableChecksum, "checksum 11", "file of content whose checksum cannot be verified",
         false},
        {EServerDamage::zeroDates, "dates 0", "file without a creation or modification date", false},
        {EServerDamage::folderLinkToMissingFolder, "folder link to a missing folder", "folder link to a missing folder",
         true},
        {EServerDamage::onlyFolderLinkToMissingFolder, "only folder link to a missing folder",
         "folder link to a missing folder", true},
        {EServerDamage::fileLinkFromMissingObject, "file link from a missing object", "file link from a missing object",
         true},
        {EServerDamage::referenceToMissingObject, "reference to a missing object", "reference to a missing object",
         true},
        {EServerDamage::fileAmongSubFolders, "file among the sub-folders", "file listed among the folders of a folder",
         false},
        {EServerDamage::containerAmongFiles, "folder among the files",
         "folder or project listed among the files of a folder", false},
        {EServerDamage::contentMissing, "content missing", "stored content that does not add up to the file's size",
         true},
        {EServerDamage::checksumDiffersFromContent, "checksum differs from the content",
         "stored content that differs from the file's checksum", true},
        {EServerDamage::folderLinksRemoved, "folder links removed", "object without a folder link", true},
        {EServerDamage::contentRemoved, "content removed", "file without content", true},
    };
    return table;
}

// No statement here gives this UUID a row in engine_objects, which is what leaves the links and
// references to it dangling.
const CUUID& ServerDamage::Missing()
{
    static const CUUID missing("{0BADF00D-0000-4000-8000-00000000DEAD}");
    return missing;
}

bool ServerDamage::Apply(EServerDamage damage, const CUUID& target, const CUUID& folder)
{
    switch (damage) {
    case EServerDamage::zeroSizeAndChecksum:
        return ZeroSizeAndChecksum(target);
    case EServerDamage::notVerifiableChecksum:
        return NotVerifiableChecksum(target);
    case EServerDamage::zeroDates:
        return ZeroDates(target);
    case EServerDamage::folderLinkToMissingFolder:
        return FolderLinkToMissingFolder(target);
    case EServerDamage::onlyFolderLinkToMissingFolder:
        return OnlyFolderLinkToMissingFolder(target);
    case EServerDamage::fileLinkFromMissingObject:
        return FileLinkFromMissingObject(target);
    case EServerDamage::referenceToMissingObject:
        return ReferenceToMissingObject(target);
    // The listing damages take the folder first and the target second, and need the folder
    // argument that the others ignore.
    case EServerDamage::fileAmongSubFolders:
        return FileAmongSubFolders(folder, target);
    case EServerDamage::containerAmongFiles:
        return ContainerAmongFiles(folder, target);
    case EServerDamage::contentMissing:
        return ContentMissing(target);
    case EServerDamage::checksumDiffersFromContent:
        return ChecksumDiffersFromContent(target);
    case EServerDamage::folderLinksRemoved:
        return FolderLinksRemoved(target);
    case EServerDamage::contentRemoved:
        return ContentRemoved(target);
    }
    // Reached only by a value outside the enumeration, as every case returns.
    m_failure = "no such damage";
    return false;
}

bool ServerDamage::ZeroSizeAndChecksum(const CUUID& file)
{
    // For an object of type 1 or 2 the statement matches no row, and Run fails with "nothing to
    // damage" instead of changing it.
    return Run({"UPDATE engine_objects SET size = 0, crc_lo = 0, crc_hi = 0 WHERE uuid = ?1 AND type NOT IN (1, 2)"},
               file);
}

bool ServerDamage::NotVerifiableChecksum(const CUUID& file)
{
    return Run({"UPDATE engine_objects SET crc_lo = 1, crc_hi = 1 WHERE uuid = ?1 AND type NOT IN (1, 2)"}, file);
}

bool ServerDamage::ZeroDates(const CUUID& object)
{
    return Run({"UPDATE engine_objects SET created = 0, modified = 0 WHERE uuid = ?1"}, object);
}

bool ServerDamage::FolderLinkToMissingFolder(const CUUID& file)
{
    // The new link goes behind the object's existing ones: with positions 0 and 1 taken it gets 2.
    // Only the INSERT checks the type; when it adds no row, Run stops before link_count is raised.
    return Run({"INSERT INTO engine_links (folder, object, name, name_key, position, container) SELECT ?2, uuid, "
                "name, lower(name), (SELECT MAX(position) + 1 FROM engine_links WHERE object = ?1), 0 FROM "
                "engine_objects WHERE uuid = ?1 AND type NOT IN (1, 2)",
                "UPDATE engine_objects SET link_count = link_count + 1 WHERE uuid = ?1"},
               file, Missing());
}

bool ServerDamage::OnlyFolderLinkToMissingFolder(const CUUID& file)
{
    // Keeps the first link only, the count with it, and moves that one.
    return Run({"UPDATE engine_objects SET link_count = 1 WHERE uuid = ?1 AND type NOT IN (1, 2)",
                "UPDATE engine_links SET folder = ?2 WHERE object = ?1 AND position = (SELECT MIN(position) FROM "
                "engine_links WHERE object = ?1)",
                "DELETE FROM engine_links WHERE object = ?1 AND folder <> ?2"},
               file, Missing(), 2);
}

bool ServerDamage::FileLinkFromMissingObject(const CUUID& file)
{
    // The missing UUID stands on the referencing side, so the file's referenced_count rises.
    // ReferenceToMissingObject is the mirror image and raises reference_count; the missing side
    // has no row to count in.
    return Run({"INSERT INTO engine_references (object, referenced) VALUES (?2, ?1)",
                "UPDATE engine_objects SET referenced_count = referenced_count + 1 WHERE uuid = ?1"},
               file, Missing());
}

bool ServerDamage::ReferenceToMissingObject(const CUUID& file)
{
    return Run({"INSERT INTO engine_references (object, referenced) VALUES (?1, ?2)",
                "UPDATE engine_objects SET reference_count = reference_count + 1 WHERE uuid = ?1"},
               file, Missing());
}

bool ServerDamage::FileAmongSubFolders(const CUUID& folder, const CUUID& file)
{
    // Run binds its first UUID to ?1, here the object, so the arguments are passed in the opposite
    // order to this method's own. The row stays and only its container flag changes, so no count
    // needs adjusting.
    return Run({"UPDATE engine_links SET container = 1 WHERE object = ?1 AND folder = ?2"}, file, folder);
}

bool ServerDamage::ContainerAmongFiles(const CUUID& folder, const CUUID& container)
{
    return Run({"UPDATE engine_links SET container = 0 WHERE object = ?1 AND folder = ?2"}, container, folder);
}

bool ServerDamage::ContentMissing(const CUUID& file)
{
    // Leaves engine_units alone, unlike ContentRemoved, so the file still claims content that is
    // no longer stored.
    return Run({"DELETE FROM engine_content WHERE object = ?1"}, file);
}

bool ServerDamage::ChecksumDiffersFromContent(const CUUID& file)
{
    // Another low half; the checksum of real content does not become (0, 0) or (1, 1) by it.
    return Run({"UPDATE engine_objects SET crc_lo = (crc_lo + 1) % 4294967296 WHERE uuid = ?1 AND type NOT IN (1, 2)"},
               file);
}

bool ServerDamage::FolderLinksRemoved(const CUUID& file)
{
    // The type check stands only in the UPDATE, which therefore has to come first: if it matches
    // nothing, Run gives up before the links are deleted.
    return Run({"UPDATE engine_objects SET link_count = 0 WHERE uuid = ?1 AND type NOT IN (1, 2)",
                "DELETE FROM engine_links WHERE object = ?1"},
               file);
}

bool ServerDamage::ContentRemoved(const CUUID& file)
{
    // Only the units must be there to delete; the other two tables may hold no rows for the file.
    // The empty UUID merely fills the parameter before mustChange, since no statement here names
    // ?2.
    return Run({"DELETE FROM engine_units WHERE object = ?1", "DELETE FROM engine_content WHERE object = ?1",
                "DELETE FROM engine_unit_attributes WHERE object = ?1"},
               file, CUUID(), 1);
}

bool ServerDamage::Run(const std::vector<const char*>& statements, const CUUID& first, const CUUID& second,
                       std::size_t mustChange)
{
    // Cleared first, so that Failure never shows the reason of an earlier damage.
    m_failure.clear();
    const char* root = std::getenv("KEZ_NAMING_ROOT");
    if (root == nullptr || *root == '\0') {
        m_failure = "no naming root";
        return false;
    }
    // The database is looked for under root, naming service and server, in that order, for example
    // root/LOCALHOST/server.
    const std::unique_ptr<IRelationalStore> opened =
        OpenServerDatabase(std::filesystem::path(root) / m_namingService / m_server, m_failure);
    if (!opened)
        return false;
    IRelationalStore& store = *opened;
    StoreError error;
    const EngineSql sql(store.GetDialect());
    std::unique_ptr<ITransaction> transaction = store.Begin(ETransactionKind::write, error);
    bool done = transaction != nullptr;
    for (std::size_t i = 0; done && i < statements.size(); ++i) {
        const std::string_view statement = statements[i];
        // The second UUID is bound only where the statement names ?2, so the values match its
        // parameters.
        std::vector<StoreValue> values = {StoreValue::Uuid(first)};
        if (statement.find("?2") != std::string_view::npos)
            values.push_back(StoreValue::Uuid(second));
        std::int64_t changed = 0;
        done = sql.Run(*transaction, statement, values, error, &changed);
        // A statement that runs but changes nothing counts as a failure while its index is below
        // mustChange. The default is the largest size_t, which makes every statement count. The
        // transaction is dropped uncommitted, so earlier statements of the list do not take
        // effect.
        if (done && changed == 0 && i < mustChange) {
            m_failure = "nothing to damage: " + std::string(statement);
            transaction.reset();
            store.Close();
            return false;
        }
    }
    // The short circuit also covers a transaction that could not begin: the pointer is null then
    // and Commit is not reached.
    done = done && transaction->Commit(error);
    if (!done && m_failure.empty())
        m_failure = error.message;
    // The transaction runs on the store, so it has to end before the store is closed.
    transaction.reset();
    store.Close();
    return done;
}

} // namespace kez::test
