#pragma once

#include "base/platform/engine/core/ChecksumRuns.h"
#include "base/platform/engine/core/EngineSql.h"
#include "base/platform/engineapi/NameRules.h"
#include "base/platform/engineapi/ObjectRecord.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace kez::engine {

// The rows of the file pool (objects, the folder links that list them, their keywords),
// read and written inside the caller's transaction. Rights, notifications and error codes are
// the engine's business; this class only keeps the rows consistent.
//
// The top level is the folder with the null UUID. A container is listed by exactly one link,
// a file by one or more; the first link (lowest position) gives an object its path. Sibling
// names are unique per folder without regard to case (NameKey), for files as for containers,
// so a path always names one object.
class FilePool
{
public:
    static constexpr std::size_t kMaxNameBytes = NameRules::kMaxObjectName;
    static constexpr std::size_t kMaxKeywords = 20;
    // Rows collected per read transaction by the enumerations, so that a visitor, which may
    // call the engine again, never runs inside one. Each transaction costs a store over a
    // connection some round trips, which a batch this large makes a small share of its time.
    static constexpr std::size_t kBatch = 8192;
    // Rights of "/data": every user works in it.
    static constexpr std::uint16_t kSharedRights = 0x333;
    // Rights of a new object: owner and group read and write, everyone else reads.
    static constexpr std::uint16_t kDefaultRights = 0x133;
    static constexpr const char* kDataProject = "data";

    // NameRules' rule for object names.
    static bool IsValidName(const std::string& name) { return NameRules::IsValid(name, NameRules::EKind::object); }
    // The case-folded form under which a name is unique among its siblings (NameRules::FoldedKey),
    // whatever the locale; ill-formed bytes stay as they are.
    static std::string NameKey(const std::string& name);

    // What the rights of a write depend on.
    struct SAccess
    {
        std::uint16_t type = 0;
        int owner = 0;
        int ownerGroup = 0; // 0 when the owner is no user any more
        std::uint16_t rights = 0;
        int lockedBy = 0;     // 0: nobody
        int checkedOutBy = 0; // 0: nobody
    };

    struct SLink
    {
        CUUID folder;
        std::string name;
    };

    // One folder whose children an enumeration lists.
    struct SFolder
    {
        CUUID uuid;
        std::string path; // "/" for the top level
        int level = 0;
    };

    explicit FilePool(const EngineSql& sql) : m_sql(sql) {}

    // Fresh identifiers, in ascending order: the milliseconds since 1970 in the first 48 bits
    // (the layout of version 7 UUIDs), then a counter, then 48 random bits. Files created
    // together then append to the indexes on UUIDs instead of touching random pages of them.
    // Every identifier the process makes orders after those it made before, whichever call
    // made them. Empty when the system has no random seed to give.
    static std::vector<CUUID> NewUuids(std::size_t count);
    // NewUuids one at a time, for files made while they are written.
    class UuidMaker
    {
    public:
        UuidMaker();
        // False when the system had no random seed to give.
        bool Ready() const noexcept { return m_ready; }
        CUUID Next();

    private:
        std::mt19937_64 m_random;
        bool m_ready = false;
    };
    // One of NewUuids; the null UUID on failure.
    static CUUID NewUuid();
    // Whether an object of type passes a FindChild mask: 3 any container, -1 or 7 any object,
    // another value exactly that type.
    static bool MatchesMask(std::uint16_t type, int mask) noexcept;

    // The project "/data" of a new server, owned by ownerId.
    bool CreateDataProject(ITransaction& transaction, int ownerId, std::int64_t now, StoreError& error) const;

    bool ReadAccess(ITransaction& transaction, const CUUID& uuid, std::optional<SAccess>& access,
                    StoreError& error) const;
    // The columns of a record as ReadRecord reads them (kRecordColumns of them), over
    // engine_objects o and the engine_links l that lists it.
    static std::string RecordColumns();
    static constexpr int kRecordColumns = 22;
    // The keyword list an object row keeps: the ids in their order, separated by commas.
    static std::string KeywordList(const std::vector<std::int16_t>& keywords);
    // An SQL expression of the keyword list the rows of engine_object_keywords give the object
    // that the SQL expression object names ('' for none).
    static std::string KeywordListOf(const Dialect& dialect, std::string_view object);
    // The record of the current row of a statement over RecordColumns; scratch is reused text.
    static void ReadRecord(const IStatement& row, ObjectRecord& object, std::string& scratch);
    // The object as folder lists it, or through its first link for a null folder; folderPath
    // is left empty. With unlinked given, a null folder also reaches an object in no folder
    // (a damaged server): its own name as link name, no folder, *unlinked set.
    bool ReadObject(ITransaction& transaction, const CUUID& uuid, const CUUID& folder,
                    std::optional<ObjectRecord>& object, StoreError& error, bool* unlinked = nullptr) const;
    bool ReadLinks(ITransaction& transaction, const CUUID& uuid, std::vector<SLink>& links, StoreError& error) const;
    // "/a/b"; found is false for an unknown object. The top level's path is "/".
    bool ReadPath(ITransaction& transaction, const CUUID& uuid, std::string& path, bool& found,
                  StoreError& error) const;
    // The child listed under name (any case) whose type matches mask.
    bool FindChild(ITransaction& transaction, const CUUID& parent, const std::string& name, int mask,
                   std::optional<CUUID>& child, StoreError& error) const;
    bool IsNameUsed(ITransaction& transaction, const CUUID& folder, const std::string& name, bool& used,
                    StoreError& error) const;
    bool HasSubContainer(ITransaction& transaction, const CUUID& parent, bool& has, StoreError& error) const;
    bool CountFiles(ITransaction& transaction, const CUUID& folder, int typeFilter, int& count,
                    StoreError& error) const;
    // Every keyword id that exists among ids.
    bool AllKeywordsExist(ITransaction& transaction, const std::vector<std::int16_t>& ids, bool& exist,
                          StoreError& error) const;

    bool InsertContainer(ITransaction& transaction, const CUUID& parent, const CUUID& uuid, const std::string& name,
                         std::uint16_t type, int owner, std::uint16_t rights, std::int64_t now,
                         StoreError& error) const;

    // Adds files owned by owner to folder, kBatchRows object and link rows to a statement,
    // with statements prepared once for the whole run.
    class FileInserter
    {
    public:
        static constexpr std::size_t kBatchRows = 64;

        // False when a statement does not prepare. The files' checksums that the duplicate
        // searches seek go into the checksum runs of that shape where the store keeps them
        // (ChecksumRuns::Kept), a run's worth at a time and the rest by Finish.
        bool Prepare(ITransaction& transaction, const EngineSql& sql, const CUUID& folder, int owner,
                     const ChecksumRuns::SShape& runs, StoreError& error);
        // Takes the file into the current batch, which it writes when full. A name already used
        // in the folder fails with EStoreCode::constraint, by Finish at the latest.
        bool Insert(const CUUID& uuid, const NewFileRecord& file, std::int64_t now, StoreError& error);
        // Writes the files still held.
        bool Finish(StoreError& error);

    private:
        struct SRow
        {
            CUUID uuid;
            NewFileRecord file;
            std::string nameKey;
            std::int64_t created = 0;
            std::int64_t modified = 0;
        };

        // Values of its own each row binds.
        static constexpr std::size_t kObjectValues = 11;
        static constexpr std::size_t kLinkValues = 3;
        // The number of each statement's first value of a row: after the values all rows share.
        static constexpr std::size_t kFirstObjectValue = 3;
        static constexpr std::size_t kFirstLinkValue = 2;

        std::unique_ptr<IStatement> PrepareBatch(std::size_t rows, bool objects, StoreError& error) const;
        bool WriteRows(IStatement& objects, IStatement& links, StoreError& error);

        ITransaction* m_transaction = nullptr;
        const EngineSql* m_sql = nullptr;
        CUUID m_folder;
        int m_owner = 0;
        std::unique_ptr<IStatement> m_objects;
        std::unique_ptr<IStatement> m_links;
        std::unique_ptr<IStatement> m_keyword;
        std::vector<SRow> m_rows;
        std::size_t m_held = 0;
        // The entries of the files written since the last run was written; none where the
        // store keeps no runs.
        bool m_keepRuns = false;
        ChecksumRuns::SShape m_shape;
        std::vector<ChecksumRuns::SEntry> m_entries;
    };

    bool RenameObject(ITransaction& transaction, const CUUID& uuid, const std::string& name, StoreError& error) const;
    bool RenameLink(ITransaction& transaction, const CUUID& folder, const CUUID& uuid, const std::string& name,
                    StoreError& error) const;
    // Lists the object in to instead of from, keeping its name and position.
    bool MoveLink(ITransaction& transaction, const CUUID& from, const CUUID& to, const CUUID& uuid,
                  StoreError& error) const;
    // Whether container is ancestor itself or lies below it (through first links).
    bool IsWithin(ITransaction& transaction, const CUUID& container, const CUUID& ancestor, bool& within,
                  StoreError& error) const;
    // The small icons of the files among objects from first on, as CVIconData bytes; a stored
    // picture that is no small icon gives none.
    bool ReadIcons(ITransaction& transaction, std::vector<ObjectRecord>& objects, std::size_t first,
                   StoreError& error) const;
    // The users holding a lock and a check-out on the object (0: nobody).
    bool ReadHolders(ITransaction& transaction, const CUUID& uuid, int& lockedBy, int& checkedOutBy,
                     StoreError& error) const;
    // Sets the lock (lock) or the check-out holder of the object; 0 gives it back.
    bool WriteHolder(ITransaction& transaction, const CUUID& uuid, bool lock, int userId, StoreError& error) const;
    bool DeleteLink(ITransaction& transaction, const CUUID& folder, const CUUID& uuid, StoreError& error) const;

    // Every write of links and references keeps the counts of the object rows (link_count,
    // reference_count, referenced_count) in the same transaction: a new object row carries one
    // link, AddLinkCount follows any other link added or removed, and references change only
    // through these calls.
    bool AddLinkCount(ITransaction& transaction, const CUUID& uuid, int delta, StoreError& error) const;
    bool InsertReference(ITransaction& transaction, const CUUID& object, const CUUID& referenced,
                         StoreError& error) const;
    bool ReplaceReference(ITransaction& transaction, const CUUID& object, const CUUID& original,
                          const CUUID& replacement, StoreError& error) const;
    // The references object makes, given to copy as well.
    bool CopyReferences(ITransaction& transaction, const CUUID& object, const CUUID& copy, StoreError& error) const;
    // The references object makes.
    bool DeleteReferencesFrom(ITransaction& transaction, const CUUID& object, StoreError& error) const;
    // The object row with its links, keywords, references, content units, version tag,
    // history and pictures.
    bool DeleteObject(ITransaction& transaction, const CUUID& uuid, StoreError& error) const;
    // The object row keeps its keyword list (KeywordList) beside the rows of
    // engine_object_keywords, which every writer of keywords changes with it.
    bool WriteKeywords(ITransaction& transaction, const CUUID& uuid, const std::vector<std::int16_t>& keywords,
                       StoreError& error) const;

    // The children of folder whose type passes the selector (an EnumTreeQuery selector), in
    // name-key order: at most limit rows after afterKey, appended to children. When limit rows
    // came, lastKey receives the name key of the last (where the next page goes on).
    bool ReadChildren(ITransaction& transaction, const CUUID& folder, int selector, const std::string& afterKey,
                      std::size_t limit, std::vector<ObjectRecord>& children, std::string& lastKey,
                      StoreError& error) const;
    // The key that ends the page of the selector's listing of folder after afterKey: the
    // count-th entry key after it (of container entries only for the container selectors);
    // nothing when fewer follow, the page then going to the last entry.
    bool ReadPageEnd(ITransaction& transaction, const CUUID& folder, int selector, const std::string& afterKey,
                     std::size_t count, std::optional<std::string>& end, StoreError& error) const;
    // The children of ReadChildren after afterKey up to and including the key end (to the last
    // without one), at most limit, appended to children.
    bool ReadChildrenThrough(ITransaction& transaction, const CUUID& folder, int selector, const std::string& afterKey,
                             const std::optional<std::string>& end, std::size_t limit,
                             std::vector<ObjectRecord>& children, StoreError& error) const;
    // The containers below start (itself at level 0) down to maxLevel (-1: all), parents before
    // their children, in one recursive query.
    bool ReadSubtreeFolders(ITransaction& transaction, const SFolder& start, int maxLevel,
                            std::vector<SFolder>& folders, StoreError& error) const;
    // Objects carrying keyword after the object afterUuid (null: from the start), through their
    // first links, in UUID order.
    bool ReadByKeyword(ITransaction& transaction, std::int16_t keyword, const CUUID& afterUuid, std::size_t limit,
                       std::vector<ObjectRecord>& objects, StoreError& error) const;

    // The files and containers below a container, children before their parents, each with the
    // folder it is listed in.
    struct SSubtreeEntry
    {
        CUUID uuid;
        CUUID folder;
        bool container = false;
    };
    bool ReadSubtreePostOrder(ITransaction& transaction, const CUUID& container, const CUUID& parent,
                              std::vector<SSubtreeEntry>& entries, StoreError& error) const;

private:
    bool ReadRows(ITransaction& transaction, const std::string& sql, const std::vector<StoreValue>& parameters,
                  std::vector<ObjectRecord>& objects, StoreError& error) const;

    const EngineSql& m_sql;
};

} // namespace kez::engine
