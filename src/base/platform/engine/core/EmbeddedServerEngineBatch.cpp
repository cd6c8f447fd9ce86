/*
 * Carries out the engine's work on stored files in database transactions: holds on a file, copies,
 * swapped references, bulk deletion and the check of the whole store. A change to an object runs
 * as a lambda given to a write helper; it checks first, then changes rows, then queues a
 * notification, and a false return reports failure through the error objects. Deletion plans a
 * subtree in one read, then removes its entries in separate writes, so it can end half done. The
 * check collects faults as text in one read and journals a summary afterwards. User id 0 means
 * nobody; the null UUID stands for the top level.
 */
#include "base/platform/dbcommon/TimeVQZA.h"
#include "base/platform/dbcommon/VHistoryEntry.h"
#include "base/platform/engine/core/ContentStore.h"
#include "base/platform/engine/core/ContentVersions.h"
#include "base/platform/engine/core/EmbeddedServerEngine.h"
#include "base/platform/engine/core/FilePool.h"
#include "base/platform/engine/core/FilePoolRights.h"
#include "base/platform/engine/core/TavikIntegrity.h"
#include "base/platform/engineapi/EngineError.h"
#include "base/platform/engineapi/NameRules.h"

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace kez::engine {

namespace {

using DBERROR = CVDBConstants::DBERROR;
using namespace filepool;

// What one step of DeleteItems did.
enum class EDeleted
{
    // Also set when a file lost just one listing and lives on in other folders.
    deleted,
    gone, // already deleted through another of its links
    // The starting value; it stays when the write reports an error before reaching a result.
    failed,
};

} // namespace

// Takes or gives back one of two holds on a file, the lock or the check-out. Both share the same
// checks; the kind selects which column is read and written, which error is reported and which
// notification goes out.
bool EmbeddedServerEngine::SetHold(SessionId session, const CUUID& file, EHold kind, bool take, DBERROR& error)
{
    const FilePool pool(m_sql);
    const ContentStore content(m_sql);
    const bool lock = kind == EHold::lock;
    return Write(
        session, error, [&](ITransaction& transaction, Notes& notes, StoreError& storeError, DBERROR& failure) {
            Rights::Caller caller;
            if (!ResolveLoggedIn(transaction, session, caller, storeError, failure))
                return false;
            std::optional<FilePool::SAccess> found;
            if (!pool.ReadAccess(transaction, file, found, storeError))
                return false;
            // The null UUID names the top level and not a file, so it gets the same answer as an
            // unknown object, whatever the read found.
            if (!found || file.IsNull())
                return NoObject(failure);
            const FilePool::SAccess& access = *found;
            if (ObjectRecord::IsContainerType(access.type))
                return EngineError::Fail(failure, EngineError::errInvalidArgument,
                                         lock ? "folders and projects cannot be locked"
                                              : "folders and projects cannot be checked out",
                                         EngineError::ContainerNotHeld());
            // The holder of the requested kind alone. If the caller has the file checked out and
            // nobody locked it, a lock request sees holder 0 here and goes on to write the lock.
            const int holder = lock ? access.lockedBy : access.checkedOutBy;
            if (take) {
                // The write right is asked for when taking, not when giving back, so a user who
                // lost the right meanwhile can still release a hold.
                if (!MayWrite(caller, access))
                    return Denied(failure);
                if (const int other = OtherHolder(caller, access); other != 0) {
                    // The first number tells which hold is in the way: 1 when the other user has
                    // the lock, 2 otherwise. With lockedBy 0 and user 7 as the other holder, the
                    // detail is 2 and 7, while the error code still follows the kind that was
                    // requested.
                    const EngineError::Detail detail{static_cast<std::int16_t>(access.lockedBy == other ? 1 : 2), 0, 0,
                                                     static_cast<std::int16_t>(other)};
                    return lock ? EngineError::Fail(failure, EngineError::errFileLockedByOther,
                                                    "file is locked by another user", detail)
                                : EngineError::Fail(failure, EngineError::errCantSetCheckedOutBy,
                                                    "failed to check-out file", detail);
                }
                // Taking what the caller holds already changes nothing.
                if (holder == caller.userId)
                    return true;
            } else {
                // Giving back a hold that nobody has is an error, unlike taking one twice, which
                // succeeds without a change.
                if (holder == 0)
                    return EngineError::Fail(failure, EngineError::errInvalidArgument,
                                             lock ? "the file is not locked" : "the file is not checked out",
                                             EngineError::NotHeld(lock));
                // An administrator may release another user's hold. If user 7 holds the file, user
                // 9 is refused with 7 named as holder, unless 9 is an administrator.
                if (holder != caller.userId && !IsAdministrator(caller))
                    return HeldByOther(access, holder, failure);
            }
            // Writing user id 0 frees the file. The history entry belongs to the same transaction
            // and uses one change type for all four actions; which of them took place shows only
            // in the notification below.
            if (!pool.WriteHolder(transaction, file, lock, take ? caller.userId : 0, storeError) ||
                !content.RecordChange(transaction, file, CVHistoryBaseTypes::eChangeState, caller.userId, session,
                                      storeError))
                return false;
            const int note = lock ? (take ? Notification::kFileLocked : Notification::kFileUnlocked)
                                  : (take ? Notification::kFileCheckedOut : Notification::kFileCheckedIn);
            notes.push_back(Notification::Update(note, file, CUUID(), CUUID(), session));
            return true;
        });
}

// Copies one file into the folder target under a new name. The source is the folder the file is
// expected to be listed in, or null to accept the file wherever it is listed.
bool EmbeddedServerEngine::Duplicate(SessionId session, const CUUID& source, const CUUID& uuid, const CUUID& target,
                                     const std::string& name, CUUID& copy, DBERROR& error)
{
    // Cleared first and filled at the very end, so every failing path leaves the caller with a
    // null UUID.
    copy.Clear();
    if (!NameRules::IsValid(name, NameRules::EKind::object))
        return BadName(error);
    // Refused before any transaction starts. The integrity check counts a file linked directly to
    // the null folder as a fault, so none may be created here.
    if (target.IsNull())
        return EngineError::Refuse(error, "the top level holds only folders and projects");
    // The identifier is chosen up front because the rows of several tables need it, and because it
    // must outlive the lambda to be returned.
    const CUUID made = FilePool::NewUuid();
    if (made.IsNull())
        return EngineError::Fail(error, EngineError::errDatabaseError, "no identifier for the new object");
    const FilePool pool(m_sql);
    const ContentStore content(m_sql);
    const bool done = WriteContainer(
        session, target, error,
        [&](ITransaction& transaction, Notes& notes, Rights::Caller& caller, const FilePool::SAccess&,
            StoreError& storeError, DBERROR& failure) {
            // WriteContainer hands in the caller and the access record of the target, which is
            // left unnamed here; the original still has to be read in this transaction.
            std::optional<FilePool::SAccess> original;
            if (!pool.ReadAccess(transaction, uuid, original, storeError))
                return false;
            if (!original)
                return NoObject(failure);
            if (ObjectRecord::IsContainerType(original->type))
                return EngineError::Refuse(failure, "only files are duplicated");
            std::vector<FilePool::SLink> links;
            if (!pool.ReadLinks(transaction, uuid, links, storeError))
                return false;
            // Catches a request based on an outdated listing. If the file is linked in folders A
            // and B and source is C, no link matches and the answer is the same as for an unknown
            // object.
            if (!source.IsNull() &&
                std::none_of(links.begin(), links.end(), [&](const auto& link) { return link.folder == source; }))
                return NoObject(failure);
            // Looked up in the transaction that also inserts the link, under the target folder, so
            // equal names in other folders do not matter.
            bool used = false;
            if (!pool.IsNameUsed(transaction, target, name, used, storeError))
                return false;
            if (used)
                return NameUsed(failure);
            // The order is fixed by the statements below: ?1 is the original to read from and ?2
            // the copy to write. CopyContentRows receives the same pair, so swapping them would
            // aim every copy step the wrong way.
            const std::vector<StoreValue> ids = {StoreValue::Uuid(uuid), StoreValue::Uuid(made)};
            // Goes into the created column alone; modified and expires are taken over from the
            // original. The new row also starts with link_count 1, which must equal the single
            // engine_links row inserted after it, since the integrity check compares the two. The
            // chain of || stops at the first statement that fails.
            const std::int64_t now = CTimeVQZA::Now().GetTime();
            // The copy is the caller's, with the original's rights, content and relations, and
            // held by nobody.
            if (!m_sql.Run(
                    transaction,
                    "INSERT INTO engine_objects (uuid, type, name, size, created, modified, expires, owner, "
                    "modified_by, checked_out_by, locked_by, rights, crc_lo, crc_hi, original_checksum, "
                    "defect, link_count, keywords) SELECT ?2, type, ?3, size, ?4, modified, expires, ?5, ?5, 0, 0, "
                    "rights, crc_lo, crc_hi, original_checksum, defect, 1, keywords FROM engine_objects WHERE uuid = "
                    "?1",
                    {ids[0], ids[1], StoreValue::Text(name), StoreValue::Int64(now), StoreValue::Int64(caller.userId)},
                    storeError) ||
                !m_sql.Run(transaction,
                           "INSERT INTO engine_links (folder, object, name, name_key, position, container) "
                           "VALUES (?1, ?2, ?3, ?4, 0, 0)",
                           {StoreValue::Uuid(target), ids[1], StoreValue::Text(name),
                            StoreValue::Text(FilePool::NameKey(name))},
                           storeError) ||
                !m_sql.Run(transaction,
                           "INSERT INTO engine_object_keywords (object, position, keyword) SELECT ?2, position, "
                           "keyword FROM engine_object_keywords WHERE object = ?1",
                           ids, storeError) ||
                !pool.CopyReferences(transaction, uuid, made, storeError) ||
                !CopyContentRows(transaction, ids, storeError) ||
                !content.RecordChange(transaction, made,
                                      CVHistoryBaseTypes::eChangeCreated | CVHistoryBaseTypes::eChangeCopied,
                                      caller.userId, session, storeError))
                return false;
            // The first UUID is the folder that gained an entry, the second the new file.
            notes.push_back(Notification::Update(Notification::kFileCreated, target, made, CUUID(), session));
            return true;
        });
    // Handed out only after the whole write succeeded, so the caller does not receive an
    // identifier whose rows were refused.
    if (done)
        copy = made;
    return done;
}

// Makes a file point to replacement where it pointed to original. The new reference comes before
// the old one in the parameter list.
bool EmbeddedServerEngine::ReplaceReference(SessionId session, const CUUID& file, const CUUID& replacement,
                                            const CUUID& original, DBERROR& error)
{
    // Both refusals here need no database, so they come before the transaction. Without this one,
    // an existing reference would be reported further down as already present, which hides the
    // real mistake.
    if (replacement == original)
        return EngineError::Refuse(error, "Replacement is same as original!");
    if (replacement == file)
        return EngineError::Refuse(error, "an object cannot reference itself");
    const FilePool pool(m_sql);
    const ContentStore content(m_sql);
    return WriteObject(
        session, file, error,
        [&](ITransaction& transaction, Notes& notes, Rights::Caller& caller, const FilePool::SAccess&,
            StoreError& storeError, DBERROR& failure) {
            // The replacement has to exist, or the change would create what the integrity check
            // lists as a reference to a missing object. The original is not looked up as an
            // object, so a reference to something already deleted can still be replaced.
            std::optional<FilePool::SAccess> replacing;
            if (!pool.ReadAccess(transaction, replacement, replacing, storeError))
                return false;
            if (!replacing)
                return NoObject(failure);
            // Tells through has whether the file refers to the given object. The return value
            // speaks only of the query: false means a store error, not an absent reference, and
            // the number read is of no interest.
            const auto references = [&](const CUUID& referenced, bool& has) {
                std::int64_t value = 0;
                return m_sql.ReadInt(transaction,
                                     "SELECT 1 FROM engine_references WHERE object = ?1 AND referenced = ?2",
                                     {StoreValue::Uuid(file), StoreValue::Uuid(referenced)}, value, has, storeError);
            };
            bool hasNew = false;
            bool hasOld = false;
            if (!references(replacement, hasNew) || !references(original, hasOld))
                return false;
            // Tested before the old reference, so when the new one is present and the old one is
            // absent, the caller hears that the reference already exists. Letting it pass would
            // give the file the same reference twice.
            if (hasNew)
                return EngineError::Fail(
                    failure, EngineError::errRefAlreadyExists,
                    "ReplaceReference: the file already has the reference in its reference-table! (checked on "
                    "parameter 'ruuidNewReference' of 'ReplaceReference'!)");
            if (!hasOld)
                return EngineError::Fail(
                    failure, EngineError::errRefDoesNotExist,
                    "ReplaceReference: the file does not have the reference in its reference-table! (checked on "
                    "parameter 'ruuidOldReference' of 'ReplaceReference'!)");
            // The pool takes the old reference first and the new one second, the reverse of this
            // method's own parameters. Both have the same type, so the compiler would not notice a
            // swap.
            if (!pool.ReplaceReference(transaction, file, original, replacement, storeError) ||
                !content.RecordChange(transaction, file, CVHistoryBaseTypes::eChangeReference, caller.userId, session,
                                      storeError))
                return false;
            notes.push_back(Notification::Update(Notification::kFileChanged, file, CUUID(), CUUID(), session));
            return true;
        });
}

// Deletes files and whole folder trees as far as possible. True means that the run ended in an
// orderly way, not that everything went: refused entries are in failures. False is returned only
// when the session is no longer active, and what was deleted before that point stays counted in
// deleted.
bool EmbeddedServerEngine::DeleteItems(SessionId session, const std::vector<CUUID>& uuids,
                                       const ContinueCheck& shouldContinue, std::vector<DeleteFailure>& failures,
                                       int& deleted, DBERROR& error)
{
    // Counts entries and not distinct files. A file that loses two listings in the deleted tree
    // but keeps a third elsewhere adds 2.
    deleted = 0;
    failures.clear();
    const FilePool pool(m_sql);
    const ContentStore content(m_sql);
    // Records one refused entry with its path. The path is looked up through the session in a call
    // of its own, after the read or write that failed has returned; an error there is dropped so
    // that it cannot replace the real reason.
    const auto fail = [&](const CUUID& uuid, const DBERROR& reason) {
        DeleteFailure record;
        record.uuid = uuid;
        DBERROR ignored;
        GetPath(session, uuid, record.path, ignored);
        record.error = reason;
        failures.push_back(std::move(record));
    };
    // Each requested UUID is planned and carried out before the next is planned, so a later plan
    // sees the deletions of the earlier ones.
    for (const CUUID& uuid : uuids) {
        // What goes, children before their containers, read before the first deletion.
        std::vector<FilePool::SSubtreeEntry> entries;
        DBERROR planError;
        const bool planned =
            Read(session, planError, [&](ITransaction& transaction, StoreError& storeError, DBERROR& failure) {
                // Rights and holds are left out of the plan; they are checked for each entry when
                // it is deleted, because they may change in between.
                Rights::Caller caller;
                if (!ResolveLoggedIn(transaction, session, caller, storeError, failure))
                    return false;
                std::optional<FilePool::SAccess> access;
                if (!pool.ReadAccess(transaction, uuid, access, storeError))
                    return false;
                if (!access || uuid.IsNull())
                    return NoObject(failure);
                if (!ObjectRecord::IsContainerType(access->type)) {
                    // The null folder marks a file that was named directly. Further down it means
                    // that the file goes with all its listings, not just one.
                    entries.push_back({uuid, CUUID(), false});
                    return true;
                }
                // The folder of the container itself is needed for the notification and for
                // marking the parent as kept. Containers have at most one link by the integrity
                // rules, so the first is taken.
                std::vector<FilePool::SLink> links;
                if (!pool.ReadLinks(transaction, uuid, links, storeError))
                    return false;
                return pool.ReadSubtreePostOrder(transaction, uuid, links.empty() ? CUUID() : links.front().folder,
                                                 entries, storeError);
            });
        if (!planned) {
            // An inactive session would fail every remaining item the same way, so it ends the
            // run. Other errors concern this item alone and are recorded.
            if (planError.GetCode() == EngineError::errSessionNotActive) {
                error = planError;
                return false;
            }
            fail(uuid, planError);
            continue;
        }
        // All containers of this plan, gathered before the loop because the links of a file are
        // compared with the full set, including containers whose turn comes later.
        std::unordered_set<CUUID> doomed;
        for (const auto& entry : entries) {
            if (entry.container)
                doomed.insert(entry.uuid);
        }
        // Containers that keep an object that could not be deleted.
        std::unordered_set<CUUID> kept;
        for (const auto& entry : entries) {
            // Asked before every entry, so a stop takes effect between two writes. It skips the
            // rest of this tree and all further UUIDs, keeps what was done and still returns true.
            // An empty callback means no asking.
            if (shouldContinue && !shouldContinue())
                return true;
            if (entry.container && kept.contains(entry.uuid)) {
                // Passes the mark up one level, which works because children come before their
                // containers. If file X in B, which lies in A, is refused, X marks B, B marks A,
                // and both folders are reported without an attempt to delete them.
                kept.insert(entry.folder);
                fail(entry.uuid, DBERROR(EngineError::errCantDeleteFolder, {},
                                         "failed to delete folder: it still holds objects that could not be deleted"));
                continue;
            }
            // Set from inside the lambda, since the write's return value cannot tell a deletion
            // from an entry that was already gone.
            EDeleted result = EDeleted::failed;
            DBERROR itemError;
            const bool written =
                Write(session, itemError,
                      [&](ITransaction& transaction, Notes& notes, StoreError& storeError, DBERROR& failure) {
                          // Resolved again for each entry, so a logout or a change of rights
                          // during a long deletion takes effect at the next entry.
                          Rights::Caller caller;
                          if (!ResolveLoggedIn(transaction, session, caller, storeError, failure))
                              return false;
                          std::optional<FilePool::SAccess> found;
                          if (!pool.ReadAccess(transaction, entry.uuid, found, storeError))
                              return false;
                          // Counts as success, but not as a deletion. If X is listed in A and B
                          // and both are being deleted, the first entry removes the object and the
                          // second arrives here, so deleted grows by 1.
                          if (!found) {
                              result = EDeleted::gone;
                              return true;
                          }
                          if (!MayWrite(caller, *found))
                              return Denied(failure);
                          // A file held by another user is refused even when the caller may write
                          // it. The refusal then keeps its folder as well.
                          if (const int holder = OtherHolder(caller, *found); holder != 0)
                              return HeldByOther(*found, holder, failure);
                          if (entry.container) {
                              // Only the existence of a row matters; the value read is a
                              // placeholder. The containers below this one had their turn earlier,
                              // so a remaining link was not removed by this run.
                              std::int64_t any = 0;
                              bool hasChild = false;
                              if (!m_sql.ReadInt(transaction, "SELECT 1 FROM engine_links WHERE folder = ?1 LIMIT 1",
                                                 {StoreValue::Uuid(entry.uuid)}, any, hasChild, storeError))
                                  return false;
                              // Filled again since the plan was read.
                              if (hasChild)
                                  return EngineError::Fail(failure, EngineError::errCantDeleteFolder,
                                                           "failed to delete folder: it is not empty");
                              if (!pool.DeleteObject(transaction, entry.uuid, storeError))
                                  return false;
                              // Names the parent first and the removed folder second, so the
                              // parent's listing can be updated.
                              notes.push_back(Notification::Update(Notification::kFolderRemoved, entry.folder,
                                                                   entry.uuid, CUUID(), session));
                              result = EDeleted::deleted;
                              return true;
                          }
                          std::vector<FilePool::SLink> links;
                          if (!pool.ReadLinks(transaction, entry.uuid, links, storeError))
                              return false;
                          // A file also listed outside the deleted containers keeps those listings.
                          const bool listedElsewhere =
                              !entry.folder.IsNull() && std::any_of(links.begin(), links.end(), [&](const auto& link) {
                                  // One link to a folder outside the plan is enough. The link
                                  // being removed does not count, as its own folder is in the set.
                                  return !doomed.contains(link.folder);
                              });
                          // If X is listed in B, which is being deleted, and in C, which is not,
                          // just the link in B goes and X survives with a history entry. If all
                          // its folders are in the plan, or it was named directly, the object
                          // itself is deleted.
                          if (listedElsewhere) {
                              if (!pool.DeleteLink(transaction, entry.folder, entry.uuid, storeError) ||
                                  !content.RecordChange(transaction, entry.uuid, CVHistoryBaseTypes::eChangeFileLink,
                                                        caller.userId, session, storeError))
                                  return false;
                              notes.push_back(Notification::Update(Notification::kFileRemoved, entry.folder, entry.uuid,
                                                                   CUUID(), session));
                          } else {
                              if (!pool.DeleteObject(transaction, entry.uuid, storeError))
                                  return false;
                              // Carries the file alone and no folder, because the file disappears
                              // from all its listings at once.
                              notes.push_back(Notification::Update(Notification::kFileDeleted, entry.uuid, CUUID(),
                                                                   CUUID(), session));
                          }
                          result = EDeleted::deleted;
                          return true;
                      });
            if (!written) {
                if (itemError.GetCode() == EngineError::errSessionNotActive) {
                    error = itemError;
                    return false;
                }
                // Keeps the parent from being tried later, when it would still hold this entry.
                kept.insert(entry.folder);
                fail(entry.uuid, itemError);
                continue;
            }
            if (result == EDeleted::deleted)
                ++deleted;
        }
    }
    return true;
}

// Runs the full check and leaves one text per fault in faults. True means that the check was
// completed, so callers must look at the list to learn whether anything was found. On false the
// list may already hold faults found before the error.
bool EmbeddedServerEngine::CheckIntegrity(SessionId session, std::vector<std::string>& faults, DBERROR& error)
{
    faults.clear();
    if (!ReadIntegrityFaults(session, faults, error))
        return false;
    if (faults.empty())
        return true;
    // The check reads in a transaction of its own, so writers wait for no check; its faults are
    // journaled after it. An entry that cannot be written leaves the faults reported all the same.
    DBERROR ignored;
    Write(session, ignored, [&](ITransaction& transaction, Notes& notes, StoreError& storeError, DBERROR&) {
        // With three faults the text reads "The integrity check found 3 faults; the first: ..."
        // and ends with the first fault and a full stop. Reading front() relies on the early
        // return for an empty list above.
        std::string text = "The integrity check found " + std::to_string(faults.size()) +
                           (faults.size() == 1 ? " fault" : " faults") + "; the first: " + faults.front() + ".";
        return EngineJournal::Append(transaction, m_sql, notes, EngineJournal::kError, CUUID(), text, storeError);
    });
    return true;
}

namespace {

// Names files by the path of their first folder link and their UUID, or by the UUID alone when
// no path leads to them; the paths of their folders are read once.
class FileNamer
{
public:
    // Keeps references only, so the engine's SQL access and the pool must outlive the namer.
    FileNamer(const EngineSql& sql, const FilePool& pool) : m_sql(sql), m_pool(pool) {}

    // Store errors are dropped on purpose: a name is an aid to the reader, and failing to find one
    // must not end the check that asked for it.
    std::string Name(ITransaction& transaction, const CUUID& file)
    {
        StoreError ignored;
        std::optional<std::pair<CUUID, std::string>> link;
        if (!m_sql.ReadRow(transaction,
                           "SELECT folder, name FROM engine_links WHERE object = ?1 ORDER BY position LIMIT 1",
                           {StoreValue::Uuid(file)}, ignored,
                           [&](const IStatement& row) {
                               link.emplace(EngineSql::Uuid(row, 0), EngineSql::Text(row, 1));
                               return true;
                           }) ||
            !link)
            return file.ToString();
        // A new folder enters the map with no path, and that stays if the lookup fails. A folder
        // without a readable path is therefore remembered too and not looked up again for its next
        // file.
        auto [known, added] = m_folders.try_emplace(link->first);
        if (added) {
            std::string path;
            bool found = false;
            if (m_pool.ReadPath(transaction, link->first, path, found, ignored) && found)
                known->second = path == "/" ? std::string() : path;
        }
        if (!known->second)
            return file.ToString();
        return *known->second + "/" + link->second + " " + file.ToString();
    }

private:
    const EngineSql& m_sql;
    const FilePool& m_pool;
    std::unordered_map<CUUID, std::optional<std::string>> m_folders;
};

} // namespace

// Compares what files declare with what is stored for them. Problems of a file go into faults;
// false is left for store errors. Rows with type 1 or 2 (folders and projects) and rows with a
// defect value other than 0 are not examined.
bool EmbeddedServerEngine::CheckStoredContent(ITransaction& transaction, std::vector<std::string>& faults,
                                              StoreError& storeError) const
{
    const FilePool pool(m_sql);
    FileNamer namer(m_sql, pool);
    // A file that declares content (a size, or any checksum but that of no content) holds units
    // of it; only an empty file has none.
    std::vector<CUUID> empty;
    {
        // Size 0 with checksum halves 1 and 1 is a properly empty file and is not selected. Size 0
        // with halves 0 and 0 is selected when it has no units. The UUIDs are collected first, and
        // the block ends the statement before Name runs queries of its own.
        std::unique_ptr<IStatement> s = m_sql.Query(
            transaction,
            "SELECT uuid FROM engine_objects o WHERE type NOT IN (1, 2) AND defect = 0 AND (size <> 0 OR crc_lo <> "
            "1 OR crc_hi <> 1) AND NOT EXISTS (SELECT 1 FROM engine_units u WHERE u.object = o.uuid) ORDER BY uuid",
            {}, storeError);
        if (!s || !s->ForEachRow(storeError, [&](const IStatement& row) {
                empty.push_back(EngineSql::Uuid(row, 0));
                return true;
            }))
            return false;
    }
    for (const CUUID& uuid : empty)
        faults.push_back("file without content: " + namer.Name(transaction, uuid));
    // Files whose content was written (they have units): the bytes stored must give the size and
    // checksum the file carries.
    std::vector<std::pair<CUUID, SStoredContent>> files;
    {
        std::unique_ptr<IStatement> s = m_sql.Query(
            transaction,
            "SELECT uuid, size, crc_lo, crc_hi FROM engine_objects o WHERE type NOT IN (1, 2) AND defect = 0 AND "
            "EXISTS (SELECT 1 FROM engine_units u WHERE u.object = o.uuid) ORDER BY uuid",
            {}, storeError);
        if (!s || !s->ForEachRow(storeError, [&](const IStatement& row) {
                // CCRC64 is given column 3 (crc_hi) before column 2 (crc_lo), although the query
                // selects them the other way round. Mixing them up would report nearly every file
                // as damaged.
                files.emplace_back(EngineSql::Uuid(row, 0),
                                   SStoredContent{static_cast<std::uint64_t>(EngineSql::Int(row, 1)),
                                                  CCRC64(static_cast<std::uint32_t>(EngineSql::Int(row, 3)),
                                                         static_cast<std::uint32_t>(EngineSql::Int(row, 2)))});
                return true;
            }))
            return false;
    }
    const ContentVersions versions(m_sql);
    for (const auto& [uuid, stored] : files) {
        ContentVersions::SComputed computed;
        if (!versions.ComputeCurrent(transaction, uuid, computed, storeError))
            return false;
        // At most one fault per file: if 100 bytes are declared and 90 computed, the checksum is
        // not compared any more. A null checksum, or one marked as not verifiable, skips the
        // comparison too, but the size is still checked.
        if (computed.size != stored.size)
            faults.push_back("stored content that does not add up to the file's size: " +
                             namer.Name(transaction, uuid));
        else if (!stored.checksum.IsNull() && stored.checksum != ContentStore::kNotVerifiable &&
                 computed.checksum != stored.checksum)
            faults.push_back("stored content that differs from the file's checksum: " + namer.Name(transaction, uuid));
    }
    return true;
}

// Runs all checks in one read transaction and appends to faults without clearing it. A fault found
// does not stop the run; a store error does, at once.
bool EmbeddedServerEngine::ReadIntegrityFaults(SessionId session, std::vector<std::string>& faults, DBERROR& error)
{
    return Read(session, error, [&](ITransaction& transaction, StoreError& storeError, DBERROR& failure) {
        Rights::Caller caller;
        if (!ResolveLoggedIn(transaction, session, caller, storeError, failure))
            return false;
        // Checked before the first query, since the faults reveal objects and paths regardless of
        // the caller's rights to them.
        if (!IsAdministrator(caller))
            return EngineError::Fail(failure, EngineError::errAccessDenied, "only administrators check a server");
        struct SCheck
        {
            // Put in front of the object's UUID in the report, so it reads as a short noun phrase.
            const char* fault;
            // Must return a UUID in its first column. Where it uses ?1, the null UUID is bound to
            // it; no other parameter is available.
            const char* sql;
        };
        // Each query lists what breaks one rule: the first column names the object.
        static const SCheck kChecks[] = {
            {"object without a folder link",
             "SELECT o.uuid FROM engine_objects o WHERE NOT EXISTS (SELECT 1 FROM engine_links l WHERE l.object = "
             "o.uuid)"},
            {"folder link to a missing object",
             "SELECT l.object FROM engine_links l WHERE NOT EXISTS (SELECT 1 FROM engine_objects o WHERE o.uuid = "
             "l.object)"},
            {"folder link to a missing folder",
             "SELECT l.object FROM engine_links l WHERE l.folder <> ?1 AND NOT EXISTS (SELECT 1 FROM engine_objects "
             "o WHERE o.uuid = l.folder)"},
            {"folder link in a file",
             "SELECT l.object FROM engine_links l JOIN engine_objects o ON o.uuid = l.folder WHERE o.type NOT IN (1, "
             "2)"},
            {"folder or project with more than one folder link",
             "SELECT l.object FROM engine_links l JOIN engine_objects o ON o.uuid = l.object WHERE o.type IN (1, 2) "
             "GROUP BY l.object HAVING COUNT(*) > 1"},
            {"file listed among the folders of a folder",
             "SELECT l.object FROM engine_links l JOIN engine_objects o ON o.uuid = l.object WHERE l.container = 1 "
             "AND o.type NOT IN (1, 2)"},
            {"folder or project listed among the files of a folder",
             "SELECT l.object FROM engine_links l JOIN engine_objects o ON o.uuid = l.object WHERE l.container = 0 "
             "AND o.type IN (1, 2)"},
            {"file at the top level", "SELECT l.object FROM engine_links l WHERE l.folder = ?1 AND l.container = 0"},
            {"file link from a missing object",
             "SELECT r.referenced FROM engine_references r WHERE NOT EXISTS (SELECT 1 FROM engine_objects o WHERE "
             "o.uuid = r.object)"},
            {"reference to a missing object",
             "SELECT r.object FROM engine_references r WHERE NOT EXISTS (SELECT 1 FROM engine_objects o WHERE "
             "o.uuid = r.referenced)"},
            // Without units it is a file without content (CheckStoredContent).
            {"file marked corrupt: size 0 and no checksum",
             "SELECT uuid FROM engine_objects o WHERE type NOT IN (1, 2) AND size = 0 AND crc_lo = 0 AND crc_hi = 0 "
             "AND EXISTS (SELECT 1 FROM engine_units u WHERE u.object = o.uuid)"},
            {"file of content whose checksum cannot be verified",
             "SELECT uuid FROM engine_objects WHERE type NOT IN (1, 2) AND size > 0 AND crc_lo = 1 AND crc_hi = 1"},
            {"file without a creation or modification date",
             "SELECT uuid FROM engine_objects WHERE type NOT IN (1, 2) AND (created = 0 OR modified = 0)"},
            {"keyword of a missing object or a missing keyword",
             "SELECT k.object FROM engine_object_keywords k WHERE NOT EXISTS (SELECT 1 FROM engine_objects o WHERE "
             "o.uuid = k.object) OR NOT EXISTS (SELECT 1 FROM engine_keywords w WHERE w.id = k.keyword)"},
            {"more than 20 keywords", "SELECT object FROM engine_object_keywords GROUP BY object HAVING COUNT(*) > 20"},
            {"held by a missing user, or a folder held",
             "SELECT o.uuid FROM engine_objects o WHERE (o.locked_by <> 0 AND (o.type IN (1, 2) OR NOT EXISTS "
             "(SELECT 1 FROM engine_users u WHERE u.id = o.locked_by))) OR (o.checked_out_by <> 0 AND (o.type IN "
             "(1, 2) OR NOT EXISTS (SELECT 1 FROM engine_users u WHERE u.id = o.checked_out_by)))"},
            {"link or reference counts that differ from the rows",
             "SELECT o.uuid FROM engine_objects o WHERE o.link_count <> (SELECT COUNT(*) FROM engine_links l "
             "WHERE l.object = o.uuid) OR o.reference_count <> (SELECT COUNT(*) FROM engine_references r WHERE "
             "r.object = o.uuid) OR o.referenced_count <> (SELECT COUNT(*) FROM engine_references r WHERE "
             "r.referenced = o.uuid)"},
            {"content of a missing object",
             "SELECT c.object FROM engine_content c WHERE NOT EXISTS (SELECT 1 FROM engine_objects o WHERE o.uuid = "
             "c.object) UNION SELECT u.object FROM engine_units u WHERE NOT EXISTS (SELECT 1 FROM engine_objects o "
             "WHERE o.uuid = u.object)"},
        };
        // The checks are independent, so an object that breaks two rules is listed under both, and
        // one with two bad links can appear twice under the same rule.
        for (const SCheck& check : kChecks) {
            std::vector<StoreValue> parameters;
            // Found by looking for the placeholder in the text, so a new query gets its top-level
            // value without a flag in the table, and queries without one are run with no
            // parameters.
            if (std::string_view(check.sql).find("?1") != std::string_view::npos)
                parameters.push_back(StoreValue::Uuid(CUUID()));
            std::unique_ptr<IStatement> s = m_sql.Query(transaction, check.sql, parameters, storeError);
            if (!s)
                return false;
            if (!s->ForEachRow(storeError, [&](const IStatement& row) {
                    faults.push_back(std::string(check.fault) + ": " + EngineSql::Uuid(row, 0).ToString());
                    return true;
                }))
                return false;
        }
        // Stands apart from the table because the expression that rebuilds the list from the
        // keyword rows depends on the database dialect and is put together at run time. It is
        // compared with the keywords column kept on the object.
        const std::string keywordLists = "SELECT o.uuid FROM engine_objects o WHERE o.keywords <> " +
                                         FilePool::KeywordListOf(m_sql.GetDialect(), "o.uuid");
        std::unique_ptr<IStatement> drifted = m_sql.Query(transaction, keywordLists, {}, storeError);
        if (!drifted || !drifted->ForEachRow(storeError, [&](const IStatement& row) {
                faults.push_back("keyword list that differs from the rows: " + EngineSql::Uuid(row, 0).ToString());
                return true;
            }))
            return false;
        // Every container reached from the top level, so the links form no cycle.
        std::int64_t unreached = 0;
        bool found = false;
        if (!m_sql.ReadInt(transaction,
                           "WITH RECURSIVE reached(uuid) AS (SELECT object FROM engine_links WHERE folder = ?1 AND "
                           "container = 1 UNION SELECT l.object FROM engine_links l JOIN reached r ON l.folder = "
                           "r.uuid WHERE l.container = 1) SELECT COUNT(*) FROM engine_objects o WHERE o.type IN (1, "
                           "2) AND o.uuid NOT IN (SELECT uuid FROM reached)",
                           {StoreValue::Uuid(CUUID())}, unreached, found, storeError))
            return false;
        if (unreached != 0)
            faults.push_back("folders or projects not reached from the top level: " + std::to_string(unreached));
        // The slower comparison of stored bytes comes after the checks on rows and uses the same
        // transaction, as do the two checks that follow it.
        if (!CheckStoredContent(transaction, faults, storeError))
            return false;
        if (!CheckSealedCopies(transaction, faults, storeError))
            return false;
        if (!CheckTavikRows(transaction, m_sql, faults, storeError))
            return false;
        // A backend that checks its own pages has no query for it.
        const std::optional<std::string> check = m_sql.GetDialect().IntegrityCheckQuery();
        if (!check)
            return true;
        // The query comes from the dialect and takes no parameters. Each row is read as one line
        // of text: "ok" adds nothing, and any other line becomes a fault of its own.
        std::unique_ptr<IStatement> s = m_sql.Query(transaction, *check, {}, storeError);
        if (!s)
            return false;
        return s->ForEachRow(storeError, [&](const IStatement& row) {
            const std::string line = EngineSql::Text(row, 0);
            if (line != "ok")
                faults.push_back("database: " + line);
            return true;
        });
    });
}

} // namespace kez::engine
