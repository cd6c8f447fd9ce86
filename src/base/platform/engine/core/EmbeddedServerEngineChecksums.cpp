#include "base/platform/dbcommon/TimeVQZA.h"
#include "base/platform/dbcommon/VHistoryEntry.h"
#include "base/platform/engine/core/ChecksumRuns.h"
#include "base/platform/engine/core/ContentStore.h"
#include "base/platform/engine/core/ContentVersions.h"
#include "base/platform/engine/core/EmbeddedServerEngine.h"
#include "base/platform/engine/core/FilePool.h"
#include "base/platform/engine/core/FilePoolRights.h"
#include "base/platform/engineapi/EngineError.h"

#include <algorithm>
#include <optional>
#include <vector>

// Checksums of file content, the search for files of the same content and the restore of a
// damaged file from its earlier contents (ContentVersions).

namespace kez::engine {

namespace {

using DBERROR = CVDBConstants::DBERROR;
using namespace filepool;

// The checksums one step of NextDuplicateChecksum's walk reads: the first step's, doubled each
// step up to the last's.
constexpr std::int64_t kFirstWalkStep = 64;
constexpr std::int64_t kLastWalkStep = 4096;

bool NoChecksum(DBERROR& error)
{
    return EngineError::Fail(error, EngineError::errInvalidArgument, "a folder or project has no content checksum");
}

struct SStoredFile
{
    std::uint64_t size = 0;
    CCRC64 checksum;
    bool defect = false;
};

bool ReadStoredFile(ITransaction& transaction, const EngineSql& sql, const CUUID& file, SStoredFile& stored,
                    StoreError& error)
{
    return sql.ReadRow(transaction, "SELECT size, crc_lo, crc_hi, defect FROM engine_objects WHERE uuid = ?1",
                       {StoreValue::Uuid(file)}, error, [&](const IStatement& row) {
                           stored.size = static_cast<std::uint64_t>(EngineSql::Int(row, 0));
                           stored.checksum = CCRC64(static_cast<std::uint32_t>(EngineSql::Int(row, 2)),
                                                    static_cast<std::uint32_t>(EngineSql::Int(row, 1)));
                           stored.defect = EngineSql::Int(row, 3) != 0;
                           return true;
                       });
}

// The folder that takes in a file whose every folder link led to a missing folder, so that it
// stays reachable: "Recovered files" in the "/data" project, made when missing.
constexpr const char* kRecoveryFolder = "Recovered files";

// What RestoreFile mended of a file's links and references.
struct SLinkRepairs
{
    std::int64_t folderLinks = 0;
    std::int64_t fileLinks = 0;
    std::int64_t references = 0;
    CUUID recoveredIn; // the recovery folder when the file was relinked there
    bool Any() const noexcept { return folderLinks + fileLinks + references != 0; }
};

// The number of rows statement selects for the file.
bool CountRows(ITransaction& transaction, const EngineSql& sql, const char* statement, const CUUID& file,
               std::int64_t& rows, StoreError& error)
{
    bool found = false;
    return sql.ReadInt(transaction, std::string("SELECT COUNT(*) FROM (") + statement + ") rows",
                       {StoreValue::Uuid(file)}, rows, found, error);
}

// Links the file into the recovery folder under its own name, or its UUID when that is taken.
bool Relink(ITransaction& transaction, const EngineSql& sql, const FilePool& pool, const CUUID& file, int owner,
            std::int64_t now, CUUID& folder, std::vector<Notification>& notes, SessionId session, StoreError& error)
{
    std::optional<CUUID> data;
    if (!pool.FindChild(transaction, CUUID(), FilePool::kDataProject, 3, data, error))
        return false;
    if (!data)
        return error.Set(EStoreCode::damaged, "the server has no \"/data\" project to recover a file into");
    std::optional<CUUID> recovery;
    if (!pool.FindChild(transaction, *data, kRecoveryFolder, 3, recovery, error))
        return false;
    if (!recovery) {
        recovery = FilePool::NewUuid();
        if (!pool.InsertContainer(transaction, *data, *recovery, kRecoveryFolder, ObjectRecord::kTypeFolder, owner,
                                  FilePool::kDefaultRights, now, error))
            return false;
        notes.push_back(Notification::Update(Notification::kFolderCreated, *data, *recovery, CUUID(), session));
    }
    std::string name;
    if (!sql.ReadRow(transaction, "SELECT name FROM engine_objects WHERE uuid = ?1", {StoreValue::Uuid(file)}, error,
                     [&](const IStatement& row) {
                         name = EngineSql::Text(row, 0);
                         return true;
                     }))
        return false;
    bool used = false;
    if (!pool.IsNameUsed(transaction, *recovery, name, used, error))
        return false;
    if (used || name.empty())
        name = file.ToString();
    if (!sql.Run(transaction,
                 "INSERT INTO engine_links (folder, object, name, name_key, position, container) VALUES (?1, ?2, ?3, "
                 "?4, (SELECT COALESCE(MAX(position), 0) + 1 FROM engine_links WHERE object = ?2), 0)",
                 {StoreValue::Uuid(*recovery), StoreValue::Uuid(file), StoreValue::Text(name),
                  StoreValue::Text(FilePool::NameKey(name))},
                 error))
        return false;
    notes.push_back(Notification::Update(Notification::kFileFolderLinkAdded, *recovery, file, CUUID(), session));
    folder = *recovery;
    return true;
}

// Removes the file's folder links to missing folders (or to files), its file links from missing
// objects and its references to missing objects, and sets its counts to the rows left. A file
// without a folder link is listed in the recovery folder.
bool RepairLinks(ITransaction& transaction, const EngineSql& sql, const FilePool& pool, const CUUID& file, int owner,
                 std::int64_t now, SLinkRepairs& repairs, std::vector<Notification>& notes, SessionId session,
                 StoreError& error)
{
    struct SStep
    {
        const char* rows;
        std::int64_t SLinkRepairs::*removed;
    };
    static const SStep kSteps[] = {
        {"SELECT 1 FROM engine_links l WHERE l.object = ?1 AND NOT EXISTS (SELECT 1 FROM engine_objects f WHERE "
         "f.uuid = l.folder AND f.type IN (1, 2))",
         &SLinkRepairs::folderLinks},
        {"SELECT 1 FROM engine_references r WHERE r.referenced = ?1 AND NOT EXISTS (SELECT 1 FROM engine_objects o "
         "WHERE o.uuid = r.object)",
         &SLinkRepairs::fileLinks},
        {"SELECT 1 FROM engine_references r WHERE r.object = ?1 AND NOT EXISTS (SELECT 1 FROM engine_objects o "
         "WHERE o.uuid = r.referenced)",
         &SLinkRepairs::references},
    };
    static const char* const kDeletes[] = {
        "DELETE FROM engine_links WHERE object = ?1 AND NOT EXISTS (SELECT 1 FROM engine_objects f WHERE f.uuid = "
        "engine_links.folder AND f.type IN (1, 2))",
        "DELETE FROM engine_references WHERE referenced = ?1 AND NOT EXISTS (SELECT 1 FROM engine_objects o WHERE "
        "o.uuid = engine_references.object)",
        "DELETE FROM engine_references WHERE object = ?1 AND NOT EXISTS (SELECT 1 FROM engine_objects o WHERE o.uuid "
        "= engine_references.referenced)",
    };
    for (std::size_t i = 0; i < std::size(kSteps); ++i) {
        std::int64_t& removed = repairs.*(kSteps[i].removed);
        if (!CountRows(transaction, sql, kSteps[i].rows, file, removed, error))
            return false;
        if (removed != 0 && !sql.Run(transaction, kDeletes[i], {StoreValue::Uuid(file)}, error))
            return false;
    }
    std::int64_t links = 0;
    bool found = false;
    if (!sql.ReadInt(transaction, "SELECT COUNT(*) FROM engine_links WHERE object = ?1", {StoreValue::Uuid(file)},
                     links, found, error))
        return false;
    // A file in no folder, whether its links led nowhere or are gone, is listed in the recovery
    // folder: one folder link mended.
    if (links == 0) {
        if (!Relink(transaction, sql, pool, file, owner, now, repairs.recoveredIn, notes, session, error))
            return false;
        repairs.folderLinks = std::max<std::int64_t>(repairs.folderLinks, 1);
    }
    if (!repairs.Any())
        return true;
    return sql.Run(transaction,
                   "UPDATE engine_objects SET link_count = (SELECT COUNT(*) FROM engine_links l WHERE l.object = ?1), "
                   "reference_count = (SELECT COUNT(*) FROM engine_references r WHERE r.object = ?1), "
                   "referenced_count = (SELECT COUNT(*) FROM engine_references r WHERE r.referenced = ?1) "
                   "WHERE uuid = ?1",
                   {StoreValue::Uuid(file)}, error);
}

// Whether the file's current content is whole: it has units, the bytes stored for each add up
// to the unit's size, and all of them to computed (what the stored bytes give).
bool ContentWhole(ITransaction& transaction, const EngineSql& sql, const CUUID& file,
                  const ContentVersions::SComputed& computed, bool& whole, StoreError& error)
{
    whole = false;
    std::int64_t units = 0;
    std::int64_t total = 0;
    std::int64_t incomplete = 0;
    if (!sql.ReadRow(transaction,
                     "SELECT COUNT(*), COALESCE(SUM(u.size), 0), COALESCE(SUM(CASE WHEN u.size <> (SELECT "
                     "COALESCE(SUM(LENGTH(c.data)), 0) FROM engine_content c WHERE c.object = u.object AND c.unit = "
                     "u.unit) THEN 1 ELSE 0 END), 0) FROM engine_units u WHERE u.object = ?1",
                     {StoreValue::Uuid(file)}, error, [&](const IStatement& row) {
                         units = EngineSql::Int(row, 0);
                         total = EngineSql::Int(row, 1);
                         incomplete = EngineSql::Int(row, 2);
                         return true;
                     }))
        return false;
    whole = units > 0 && incomplete == 0 && total > 0 && static_cast<std::uint64_t>(total) == computed.size;
    return true;
}

} // namespace

bool EmbeddedServerEngine::GetChecksum(SessionId session, const CUUID& file, CCRC64& checksum, DBERROR& error)
{
    checksum.clear();
    const FilePool pool(m_sql);
    return Read(session, error, [&](ITransaction& transaction, StoreError& storeError, DBERROR& failure) {
        Rights::Caller caller;
        std::optional<FilePool::SAccess> access;
        if (!ResolveLoggedIn(transaction, session, caller, storeError, failure) ||
            !pool.ReadAccess(transaction, file, access, storeError))
            return false;
        if (!access)
            return NoObject(failure);
        if (ObjectRecord::IsContainerType(access->type))
            return NoChecksum(failure);
        if (!MayRead(caller, *access))
            return NotReadable(failure);
        SStoredFile stored;
        if (!ReadStoredFile(transaction, m_sql, file, stored, storeError))
            return false;
        checksum = stored.checksum;
        return true;
    });
}

bool EmbeddedServerEngine::NextDuplicate(SessionId session, const CCRC64& checksum, int type, const CUUID& exclude,
                                         CUUID& cursor, bool& found, DBERROR& error)
{
    found = false;
    if (type < -1 || type > 0xFFFF)
        return EngineError::Refuse(error, "an object type is a 16-bit id");
    return Read(session, error, [&](ITransaction& transaction, StoreError& storeError, DBERROR& failure) {
        found = false;
        Rights::Caller caller;
        if (!ResolveLoggedIn(transaction, session, caller, storeError, failure))
            return false;
        // Neither marks content that two files could be found to share.
        if (checksum.IsNull() || checksum == ContentStore::kNotVerifiable)
            return true;
        // A seek of the settled index for the type, or for each type its files have (the
        // recursive part lists those types by one seek of the index each), and of each run that
        // holds files of the type (of any type).
        std::string sql = type == -1 ? "WITH RECURSIVE types(id) AS (SELECT MIN(type) FROM engine_objects WHERE "
                                       "checksum_recent = 0 UNION ALL SELECT (SELECT MIN(type) FROM engine_objects "
                                       "WHERE type > types.id AND checksum_recent = 0) FROM types WHERE types.id IS "
                                       "NOT NULL) "
                                     : std::string();
        std::vector<StoreValue> values = {StoreValue::Int64(checksum[0]),
                                          StoreValue::Int64(checksum[1]),
                                          StoreValue::Int64(ObjectRecord::kTypeFolder),
                                          StoreValue::Int64(ObjectRecord::kTypeProject),
                                          StoreValue::Uuid(cursor),
                                          StoreValue::Uuid(exclude)};
        if (type != -1)
            values.push_back(StoreValue::Int64(type));
        const std::string settled =
            std::string("SELECT uuid, type, owner, rights, locked_by, checked_out_by FROM engine_objects "
                        "WHERE crc_lo = ?1 AND crc_hi = ?2 AND type <> ?3 AND type <> ?4 AND uuid > ?5 "
                        "AND uuid <> ?6") +
            (type != -1 ? " AND type = ?7" : " AND type IN (SELECT id FROM types WHERE id IS NOT NULL)") +
            " AND checksum_recent = 0";
        std::vector<ChecksumRuns::SRun> runs;
        if (!ChecksumRuns::ReadRuns(transaction, m_sql, type, runs, storeError))
            return false;
        const std::string join(m_sql.GetDialect().OrderedJoin());
        const std::string inRuns =
            ChecksumRuns::Arms(runs, "c", values, [&](const std::string& table, const std::string& condition) {
                return "SELECT o.uuid, o.type, o.owner, o.rights, o.locked_by, o.checked_out_by FROM " + table + " c " +
                       join + " engine_objects o ON o.uuid = c.object WHERE " + condition +
                       " AND c.crc_lo = ?1 AND c.crc_hi = ?2 AND c.object > ?5 AND c.object <> ?6";
            });
        sql +=
            "SELECT o.uuid, o.type, o.owner, COALESCE(u.group_id, 0), o.rights, o.locked_by, o.checked_out_by FROM (" +
            settled + inRuns + ") o LEFT JOIN engine_users u ON u.id = o.owner ORDER BY o.uuid";
        std::unique_ptr<IStatement> s = m_sql.Query(transaction, sql, values, storeError);
        if (!s)
            return false;
        for (;;) {
            const EStepResult step = s->Step(storeError);
            if (step == EStepResult::error)
                return false;
            if (step == EStepResult::done)
                return true;
            const FilePool::SAccess access{
                static_cast<std::uint16_t>(EngineSql::Int(*s, 1)), static_cast<int>(EngineSql::Int(*s, 2)),
                static_cast<int>(EngineSql::Int(*s, 3)),           static_cast<std::uint16_t>(EngineSql::Int(*s, 4)),
                static_cast<int>(EngineSql::Int(*s, 5)),           static_cast<int>(EngineSql::Int(*s, 6))};
            if (!MayRead(caller, access))
                continue;
            cursor = EngineSql::Uuid(*s, 0);
            found = true;
            return true;
        }
    });
}

bool EmbeddedServerEngine::NextDuplicateChecksum(SessionId session, int type, CCRC64& checksum, bool& found,
                                                 DBERROR& error)
{
    found = false;
    if (type < 0 || type > 0xFFFF)
        return EngineError::Refuse(error, "an object type is a 16-bit id");
    if (ObjectRecord::IsContainerType(static_cast<std::uint16_t>(type)))
        return NoChecksum(error);
    CCRC64 next;
    if (!Read(session, error, [&](ITransaction& transaction, StoreError& storeError, DBERROR& failure) {
            found = false;
            Rights::Caller caller;
            if (!ResolveLoggedIn(transaction, session, caller, storeError, failure))
                return false;
            std::vector<ChecksumRuns::SRun> runs;
            if (!ChecksumRuns::ReadRuns(transaction, m_sql, type, runs, storeError))
                return false;
            // In ascending order of the 64-bit value (high half first), from the one after from,
            // as the settled index and each run that holds the type keep them: all read in step,
            // each in its order, up to ?6 of them; (0, 0) and (1, 1) are passed over by the bounds
            // and the condition. The checksums alone, which the runs give without their files.
            std::vector<StoreValue> walkValues = {StoreValue::Int64(type),
                                                  StoreValue::Int64(0),
                                                  StoreValue::Int64(0),
                                                  StoreValue::Int64(ContentStore::kNotVerifiable[1]),
                                                  StoreValue::Int64(ContentStore::kNotVerifiable[0]),
                                                  StoreValue::Int64(0)};
            const std::string walk =
                "SELECT crc_hi, crc_lo FROM (SELECT crc_hi, crc_lo FROM engine_objects WHERE type = ?1 AND (crc_hi, "
                "crc_lo) > (?2, ?3) AND NOT (crc_hi = ?4 AND crc_lo = ?5) AND checksum_recent = 0" +
                ChecksumRuns::Arms(runs, "c", walkValues,
                                   [](const std::string& table, const std::string& condition) {
                                       return "SELECT c.crc_hi, c.crc_lo FROM " + table + " c WHERE " + condition +
                                              " AND (c.crc_hi, c.crc_lo) > (?2, ?3) AND NOT (c.crc_hi = ?4 AND "
                                              "c.crc_lo = ?5)";
                                   }) +
                ") f ORDER BY crc_hi, crc_lo LIMIT ?6";
            // Who may read the files of one checksum ?2, ?3: asked only of a checksum that the
            // walk found twice or more.
            std::vector<StoreValue> fileValues = {StoreValue::Int64(type), StoreValue::Int64(0), StoreValue::Int64(0)};
            const std::string join(m_sql.GetDialect().OrderedJoin());
            const std::string files =
                "SELECT f.owner, COALESCE(u.group_id, 0), f.rights, f.locked_by, f.checked_out_by FROM (SELECT owner, "
                "rights, locked_by, checked_out_by FROM engine_objects WHERE type = ?1 AND crc_hi = ?2 AND crc_lo = ?3 "
                "AND checksum_recent = 0" +
                ChecksumRuns::Arms(runs, "c", fileValues,
                                   [&](const std::string& table, const std::string& condition) {
                                       return "SELECT o.owner, o.rights, o.locked_by, o.checked_out_by FROM " + table +
                                              " c " + join + " engine_objects o ON o.uuid = c.object WHERE " +
                                              condition + " AND c.crc_hi = ?2 AND c.crc_lo = ?3";
                                   }) +
                ") f LEFT JOIN engine_users u ON u.id = f.owner";
            const auto twoReadable = [&](const CCRC64& value, bool& two) {
                two = false;
                fileValues[1] = StoreValue::Int64(value[1]);
                fileValues[2] = StoreValue::Int64(value[0]);
                std::unique_ptr<IStatement> s = m_sql.Query(transaction, files, fileValues, storeError);
                if (!s)
                    return false;
                int readable = 0;
                for (;;) {
                    const EStepResult step = s->Step(storeError);
                    if (step != EStepResult::row)
                        return step == EStepResult::done;
                    const FilePool::SAccess access{
                        static_cast<std::uint16_t>(type),        static_cast<int>(EngineSql::Int(*s, 0)),
                        static_cast<int>(EngineSql::Int(*s, 1)), static_cast<std::uint16_t>(EngineSql::Int(*s, 2)),
                        static_cast<int>(EngineSql::Int(*s, 3)), static_cast<int>(EngineSql::Int(*s, 4))};
                    if (MayRead(caller, access) && ++readable == 2) {
                        two = true;
                        return true;
                    }
                }
            };
            // A step reads its checksums whole before it asks about any (a store reading rows as they
            // come would otherwise take all the rest of the walk first); the steps grow, as most
            // walks end within a few hundred files.
            CCRC64 from = checksum;
            std::int64_t limit = kFirstWalkStep;
            std::vector<CCRC64> values;
            for (;;) {
                walkValues[1] = StoreValue::Int64(from[1]);
                walkValues[2] = StoreValue::Int64(from[0]);
                walkValues[5] = StoreValue::Int64(limit);
                values.clear();
                std::unique_ptr<IStatement> s = m_sql.Query(transaction, walk, walkValues, storeError);
                if (!s || !s->ForEachRow(storeError, [&](const IStatement& row) {
                        values.emplace_back(static_cast<std::uint32_t>(EngineSql::Int(row, 0)),
                                            static_cast<std::uint32_t>(EngineSql::Int(row, 1)));
                        return true;
                    }))
                    return false;
                s.reset();
                const bool full = static_cast<std::int64_t>(values.size()) == limit;
                for (std::size_t first = 0; first < values.size();) {
                    std::size_t end = first + 1;
                    while (end < values.size() && values[end] == values[first])
                        ++end;
                    // The last checksum of a full step may have more files after it: read again from
                    // there, unless it is all the step holds (twice or more, then).
                    if (full && end == values.size() && first != 0)
                        break;
                    bool two = false;
                    if (!values[first].IsNull() && end - first >= 2 && !twoReadable(values[first], two))
                        return false;
                    if (two) {
                        next = values[first];
                        found = true;
                        return true;
                    }
                    from = values[first];
                    first = end;
                }
                if (!full)
                    return true;
                limit = std::min(limit * 2, kLastWalkStep);
            }
        }))
        return false;
    if (found)
        checksum = next;
    return true;
}

bool EmbeddedServerEngine::RestoreFile(SessionId session, const CUUID& file, DBERROR& error)
{
    const ContentVersions versions(m_sql);
    return WriteObject(
        session, file, error,
        [&](ITransaction& transaction, Notes& notes, Rights::Caller& caller, const FilePool::SAccess& access,
            StoreError& storeError, DBERROR& failure) {
            if (ObjectRecord::IsContainerType(access.type))
                return NoChecksum(failure);
            SLinkRepairs repairs;
            if (!RepairLinks(transaction, m_sql, FilePool(m_sql), file, caller.userId, CTimeVQZA::Now().GetTime(),
                             repairs, notes, session, storeError))
                return false;
            SStoredFile stored;
            ContentVersions::SComputed current;
            if (!ReadStoredFile(transaction, m_sql, file, stored, storeError) ||
                !versions.ComputeCurrent(transaction, file, current, storeError))
                return false;
            // Empty content carries the "not verifiable" checksum and is sound; content of any
            // other size with that checksum cannot be checked, so nothing shows it is damaged.
            const bool unverifiable = stored.checksum == ContentStore::kNotVerifiable && current.size == stored.size;
            const bool sound = ContentVersions::Holds(stored.size, stored.checksum, current);
            const std::uint32_t linkChanges =
                (repairs.folderLinks != 0 ? CVHistoryBaseTypes::eChangeFileLink : 0u) |
                (repairs.fileLinks + repairs.references != 0 ? CVHistoryBaseTypes::eChangeReference : 0u);
            const auto record = [&](std::uint32_t changes) {
                if (!ContentStore(m_sql).RecordChange(transaction, file, changes | linkChanges, caller.userId, session,
                                                      storeError))
                    return false;
                notes.push_back(Notification::Update(Notification::kFileChanged, file, CUUID(), CUUID(), session));
                return true;
            };
            const auto recordRestore = [&]() {
                return record(CVHistoryBaseTypes::eChangeData | CVHistoryBaseTypes::eChangeState);
            };
            // Verified: no content to bring back; only mended links, if any, change it.
            if (!stored.defect && (unverifiable || sound))
                return !repairs.Any() || record(CVHistoryBaseTypes::eChangeState);
            // Marked defect, yet its content holds: the mark is all that goes.
            if (sound)
                return m_sql.Run(transaction, "UPDATE engine_objects SET defect = 0 WHERE uuid = ?1",
                                 {StoreValue::Uuid(file)}, storeError) &&
                       recordRestore();
            // Size and checksum cleared, the mark of a corrupt file, over content that is whole: they
            // are computed anew from it, which keeps the file's newest content.
            if (stored.size == 0 && stored.checksum.IsNull()) {
                bool whole = false;
                if (!ContentWhole(transaction, m_sql, file, current, whole, storeError))
                    return false;
                if (whole)
                    return m_sql.Run(transaction,
                                     "UPDATE engine_objects SET size = ?2, crc_lo = ?3, crc_hi = ?4, defect = 0 "
                                     "WHERE uuid = ?1",
                                     {StoreValue::Uuid(file),
                                      StoreValue::Int64(static_cast<std::int64_t>(current.size)),
                                      StoreValue::Int64(current.checksum[0]), StoreValue::Int64(current.checksum[1])},
                                     storeError) &&
                           recordRestore();
            }
            std::vector<ContentVersions::SVersion> kept;
            if (!versions.List(transaction, file, kept, storeError))
                return false;
            const ContentVersions::SVersion* earlier = nullptr;
            for (const ContentVersions::SVersion& version : kept) {
                ContentVersions::SComputed computed;
                if (!versions.Compute(transaction, file, version.version, computed, storeError))
                    return false;
                if (ContentVersions::Holds(version.size, version.checksum, computed)) {
                    earlier = &version;
                    break;
                }
            }
            if (earlier == nullptr)
                return EngineError::Fail(failure, EngineError::errChecksumInvalid,
                                         "the file cannot be restored: no earlier content of it matches its checksum",
                                         EngineError::NoSoundVersion());
            if (!versions.Reinstate(transaction, file, earlier->version, storeError) ||
                !m_sql.Run(transaction,
                           "UPDATE engine_objects SET size = ?2, crc_lo = ?3, crc_hi = ?4, original_checksum = ?5, "
                           "defect = 0, modified = ?6, modified_by = ?7 WHERE uuid = ?1",
                           {StoreValue::Uuid(file), StoreValue::Int64(static_cast<std::int64_t>(earlier->size)),
                            StoreValue::Int64(earlier->checksum[0]), StoreValue::Int64(earlier->checksum[1]),
                            StoreValue::Text(earlier->originalChecksum), StoreValue::Int64(CTimeVQZA::Now().GetTime()),
                            StoreValue::Int64(caller.userId)},
                           storeError))
                return false;
            return recordRestore();
        });
}

} // namespace kez::engine
