/*
 * Implements the file pool part of the embedded engine: looking up, listing, creating, renaming
 * and removing folders, projects and files, and setting their keywords. Each engine operation runs
 * as a lambda inside a read or write transaction, where the session is resolved before the pool is
 * queried. Writes to an existing object or into a folder pass through ResolveWriter and collect
 * their notifications alongside the change. A lambda that returns false leaves the reason in the
 * store error or in the failure it was given. Enumerations gather records inside a transaction and
 * visit them after it has ended.
 */
#include "base/platform/dbcommon/TimeVQZA.h"
#include "base/platform/dbcommon/VHistoryEntry.h"
#include "base/platform/engine/core/ContentStore.h"
#include "base/platform/engine/core/EmbeddedServerEngine.h"
#include "base/platform/engine/core/FilePool.h"
#include "base/platform/engine/core/FilePoolRights.h"
#include "base/platform/engine/core/ListingPages.h"
#include "base/platform/engine/rql/LikePattern.h"
#include "base/platform/engineapi/EngineError.h"
#include "base/platform/engineapi/NameRules.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>

namespace kez::engine {

namespace {

using DBERROR = CVDBConstants::DBERROR;
using namespace filepool;

std::int64_t Now()
{
    return CTimeVQZA::Now().GetTime();
}

// Folder paths already read during one enumeration.
class PathCache
{
public:
    // Keeps a reference, so the pool must outlive the cache. The callers declare both as locals,
    // with the pool first.
    explicit PathCache(const FilePool& pool) : m_pool(pool) {}

    // Records of one enumeration often share a folder, so its path is read from the store once and
    // then copied from the map. EnumObjects and EnumByKeyword keep one cache across their batches:
    // a folder renamed between two batches still shows the path that was read first.
    bool Get(ITransaction& transaction, const CUUID& folder, std::string& path, StoreError& error)
    {
        const auto found = m_paths.find(folder);
        if (found != m_paths.end()) {
            path = found->second;
            return true;
        }
        bool exists = false;
        if (!m_pool.ReadPath(transaction, folder, path, exists, error))
            return false;
        m_paths.emplace(folder, path);
        return true;
    }

private:
    const FilePool& m_pool;
    std::unordered_map<CUUID, std::string> m_paths;
};

// Deletes a container with everything below it, children first: one 101 per container, 120
// per file. A file also listed outside the container only loses its links inside it (107 with
// a null third identifier), so removing a folder never takes a file out of another one.
// A file below that another user holds keeps the whole container.
bool DeleteTree(ITransaction& transaction, const FilePool& pool, const ContentStore& content, const CUUID& container,
                const CUUID& parent, SessionId session, int userId, std::vector<Notification>& notes, StoreError& error,
                DBERROR& failure)
{
    // An entry pairs an object with the folder it is listed in, so a file linked into two folders
    // below the container has two entries. The container itself is among them, with parent as its
    // folder.
    std::vector<FilePool::SSubtreeEntry> entries;
    if (!pool.ReadSubtreePostOrder(transaction, container, parent, entries, error))
        return false;
    // The first pass only looks for files another user holds. It finishes before the second pass
    // deletes anything, so a held file deep in the tree is reported while the tree is still whole.
    for (const auto& entry : entries) {
        if (entry.container)
            continue;
        std::optional<FilePool::SAccess> access;
        if (!pool.ReadAccess(transaction, entry.uuid, access, error))
            return false;
        if (!access)
            continue;
        // A lock counts before a check-out, and the caller's own holds do not count. For user 3,
        // lockedBy 7 gives holder 7; lockedBy 3 with checkedOutBy 7 also gives 7; lockedBy 3 with
        // checkedOutBy 3 gives 0, and the file may go.
        const int holder =
            access->lockedBy != 0 && access->lockedBy != userId
                ? access->lockedBy
                : (access->checkedOutBy != 0 && access->checkedOutBy != userId ? access->checkedOutBy : 0);
        if (holder != 0)
            return HeldByOther(*access, holder, failure);
    }
    // The containers to be removed are collected before any deletion, because a file met early in
    // the order may also be linked into a folder that comes later. Without the full set that
    // folder would look like one outside the tree.
    std::unordered_set<CUUID> doomed;
    for (const auto& entry : entries) {
        if (entry.container)
            doomed.insert(entry.uuid);
    }
    // Files already deleted as whole objects. A file linked into two folders of the tree is
    // deleted at its first entry, and its second entry must then be skipped, since its object is
    // gone.
    std::unordered_set<CUUID> deleted;
    for (const auto& entry : entries) {
        if (entry.container) {
            if (!pool.DeleteObject(transaction, entry.uuid, error))
                return false;
            notes.push_back(
                Notification::Update(Notification::kFolderRemoved, entry.folder, entry.uuid, CUUID(), session));
            continue;
        }
        if (deleted.contains(entry.uuid))
            continue;
        // The links are read again for each entry because earlier rounds change them. Take a file
        // in A and B inside the tree and in C outside: at A the links are A, B and C, and A's link
        // goes; at B they are B and C, and B's link goes; C's link stays. With A and B alone no
        // link lies outside, and the object is deleted at A.
        std::vector<FilePool::SLink> links;
        if (!pool.ReadLinks(transaction, entry.uuid, links, error))
            return false;
        const bool listedElsewhere =
            std::any_of(links.begin(), links.end(), [&](const auto& link) { return !doomed.contains(link.folder); });
        if (listedElsewhere) {
            // The file lives on in another folder, so losing this link is recorded as a change in
            // its history. The branch that deletes the whole object records none.
            if (!pool.DeleteLink(transaction, entry.folder, entry.uuid, error) ||
                !content.RecordChange(transaction, entry.uuid, CVHistoryBaseTypes::eChangeFileLink, userId, session,
                                      error))
                return false;
            notes.push_back(
                Notification::Update(Notification::kFileRemoved, entry.folder, entry.uuid, CUUID(), session));
        } else {
            if (!pool.DeleteObject(transaction, entry.uuid, error))
                return false;
            deleted.insert(entry.uuid);
            notes.push_back(Notification::Update(Notification::kFileDeleted, entry.uuid, CUUID(), CUUID(), session));
        }
    }
    return true;
}

} // namespace

// With a null folder the pool picks the link through which the object is described; with a folder
// given, the record describes the object as listed there. The path filled in is that of the
// containing folder, not of the object itself.
bool EmbeddedServerEngine::GetObject(SessionId session, const CUUID& uuid, const CUUID& folder, ObjectRecord& object,
                                     DBERROR& error)
{
    const FilePool pool(m_sql);
    return Read(session, error, [&](ITransaction& transaction, StoreError& storeError, DBERROR& failure) {
        Rights::Caller caller;
        if (!ResolveLoggedIn(transaction, session, caller, storeError, failure))
            return false;
        // The unlinked flag lets an object without any folder be returned with an empty folder
        // path instead of failing. It is the one case in which the path is not read, and exists
        // then stays false, which the later check accepts for a null folder.
        std::optional<ObjectRecord> found;
        bool unlinked = false;
        if (!pool.ReadObject(transaction, uuid, folder, found, storeError, &unlinked))
            return false;
        if (!found)
            return NoObject(failure);
        bool exists = false;
        // An object in no folder has no path.
        if (!unlinked && !pool.ReadPath(transaction, found->folder, found->folderPath, exists, storeError))
            return false;
        // A link into a folder that is gone names the object nowhere.
        if (!folder.IsNull() && !exists)
            return EngineError::Fail(failure, EngineError::errInvalidArgument,
                                     "invalid argument to function: the folder does not exist");
        // The caller's record is assigned last, so a failed call leaves it as it was.
        object = std::move(*found);
        return true;
    });
}

bool EmbeddedServerEngine::GetPath(SessionId session, const CUUID& uuid, std::string& path, DBERROR& error)
{
    const FilePool pool(m_sql);
    path.clear();
    return Read(session, error, [&](ITransaction& transaction, StoreError& storeError, DBERROR& failure) {
        Rights::Caller caller;
        if (!ResolveLoggedIn(transaction, session, caller, storeError, failure))
            return false;
        bool found = false;
        if (!pool.ReadPath(transaction, uuid, path, found, storeError))
            return false;
        // ReadPath tells a missing object through found and not as a store error, so absence has
        // to be turned into a failure here.
        return found || NoObject(failure);
    });
}

// Finding no child is a success: the call returns true with found false and a null uuid. False is
// kept for session and store failures, so callers must look at found as well as at the result.
bool EmbeddedServerEngine::FindChild(SessionId session, const CUUID& parent, const std::string& name, int mask,
                                     CUUID& uuid, bool& found, DBERROR& error)
{
    const FilePool pool(m_sql);
    found = false;
    uuid.Clear();
    return Read(session, error, [&](ITransaction& transaction, StoreError& storeError, DBERROR& failure) {
        Rights::Caller caller;
        if (!ResolveLoggedIn(transaction, session, caller, storeError, failure))
            return false;
        std::optional<CUUID> child;
        if (!pool.FindChild(transaction, parent, name, mask, child, storeError))
            return false;
        if (child) {
            uuid = *child;
            found = true;
        }
        return true;
    });
}

// Walks the path down from the top level, one FindChild per name, in a single read transaction, so
// the steps see the same tree. For "/a/b/" it looks up "a" under the null identifier and then "b"
// under the result. A path that leads nowhere is a success with found false.
bool EmbeddedServerEngine::ResolvePath(SessionId session, const std::string& path, int mask, CUUID& uuid, bool& found,
                                       DBERROR& error)
{
    const FilePool pool(m_sql);
    found = false;
    uuid.Clear();
    return Read(session, error, [&](ITransaction& transaction, StoreError& storeError, DBERROR& failure) {
        Rights::Caller caller;
        if (!ResolveLoggedIn(transaction, session, caller, storeError, failure))
            return false;
        // The session has been checked by now, so a caller without a login gets an error even for
        // a malformed path. A relative or empty path is merely not found.
        if (path.empty() || path.front() != '/')
            return true;
        std::string rest = path.substr(1);
        // One trailing slash is tolerated: "/a/" resolves like "/a". A second one leaves an empty
        // last name, so "/a//" is not found.
        if (!rest.empty() && rest.back() == '/')
            rest.pop_back();
        // The path "/" names the top level, which is reported as found with a null uuid. A caller
        // must therefore not take a null uuid to mean that nothing was found.
        if (rest.empty()) {
            found = true;
            return true;
        }
        CUUID current;
        std::size_t begin = 0;
        for (;;) {
            const std::size_t slash = rest.find('/', begin);
            const bool last = slash == std::string::npos;
            const std::string name = rest.substr(begin, last ? std::string::npos : slash - begin);
            if (name.empty())
                return true;
            std::optional<CUUID> child;
            // The caller's mask applies to the last name alone; the names before it are looked up
            // with the fixed mask 3. In "/a/b" with mask m, "a" is searched with 3 and "b" with m.
            if (!pool.FindChild(transaction, current, name, last ? mask : 3, child, storeError))
                return false;
            if (!child)
                return true;
            current = *child;
            if (last)
                break;
            begin = slash + 1;
        }
        // The result is written once the last name has matched, so a walk that breaks off halfway
        // leaves uuid null and does not expose the folder reached so far.
        uuid = current;
        found = true;
        return true;
    });
}

bool EmbeddedServerEngine::AddContainer(SessionId session, const CUUID& parent, const std::string& name,
                                        std::uint16_t type, CUUID& uuid, DBERROR& error)
{
    return MakeContainer(session, parent, name, type, CUUID(), uuid, error);
}

bool EmbeddedServerEngine::AddContainerWithUuid(SessionId session, const CUUID& parent, const std::string& name,
                                                std::uint16_t type, const CUUID& uuid, DBERROR& error)
{
    // MakeContainer reads a null identifier as a request to generate one, so it must be refused
    // here; otherwise the container would get an identifier the caller never learns.
    if (uuid.IsNull())
        return EngineError::Fail(error, EngineError::errInvalidArgument, "no UUID for the new container");
    CUUID made;
    return MakeContainer(session, parent, name, type, uuid, made, error);
}

// Shared by both ways of adding a container: kept is the identifier to use, or null to have one
// generated. Type and name are checked before the transaction begins, while rights, identifier and
// name clashes are checked inside it, together with the insert.
bool EmbeddedServerEngine::MakeContainer(SessionId session, const CUUID& parent, const std::string& name,
                                         std::uint16_t type, const CUUID& kept, CUUID& uuid, DBERROR& error)
{
    if (!ObjectRecord::IsContainerType(type))
        return EngineError::Fail(error, EngineError::errInvalidArgument, "a container is a folder or a project");
    if (!NameRules::IsValid(name, NameRules::EKind::object))
        return BadName(error);
    const FilePool pool(m_sql);
    CUUID created;
    if (!Write(session, error, [&](ITransaction& transaction, Notes& notes, StoreError& storeError, DBERROR& failure) {
            Rights::Caller caller;
            if (!ResolveLoggedIn(transaction, session, caller, storeError, failure))
                return false;
            // The top level is no object and has no access record to check against, so being an
            // administrator takes the place of the write right on a parent.
            if (parent.IsNull()) {
                if (!IsAdministrator(caller))
                    return EngineError::Fail(failure, EngineError::errAccessDenied,
                                             "only administrators create at the top level",
                                             EngineError::AdministratorsOnly());
            } else {
                std::optional<FilePool::SAccess> access;
                if (!pool.ReadAccess(transaction, parent, access, storeError))
                    return false;
                // A parent that is a file is reported just like one that does not exist.
                if (!access || !ObjectRecord::IsContainerType(access->type))
                    return NoObject(failure);
                if (!MayWrite(caller, *access))
                    return Denied(failure);
            }
            if (!kept.IsNull()) {
                // The lookup covers objects of any type and place, as an identifier must be unique
                // in the whole pool and not just below this parent.
                std::optional<FilePool::SAccess> taken;
                if (!pool.ReadAccess(transaction, kept, taken, storeError))
                    return false;
                if (taken)
                    return EngineError::Fail(failure, EngineError::errCantAddFile,
                                             "failed to add folder: an object with the UUID " + kept.ToString() +
                                                 " exists already");
            }
            bool used = false;
            if (!pool.IsNameUsed(transaction, parent, name, used, storeError))
                return false;
            if (used)
                return NameUsed(failure);
            // A null identifier at this point means that generating one failed, because a null
            // kept value always leads to NewUuid. Inserting it would make the object
            // indistinguishable from the top level.
            created = kept.IsNull() ? FilePool::NewUuid() : kept;
            if (created.IsNull())
                return EngineError::Fail(failure, EngineError::errDatabaseError, "no identifier for the new object");
            if (!pool.InsertContainer(transaction, parent, created, name, type, caller.userId, FilePool::kDefaultRights,
                                      Now(), storeError))
                return false;
            notes.push_back(Notification::Update(Notification::kFolderCreated, parent, created, CUUID(), session));
            return true;
        }))
        return false;
    // Set after Write has succeeded, so the caller never receives the identifier of a container
    // that was not stored.
    uuid = created;
    return true;
}

namespace {

// Why a new file cannot be added as it stands; empty when it can.
const char* NewFileFault(const NewFileRecord& file)
{
    // Container types are refused because folders and projects are made by MakeContainer, with its
    // own rules for the top level. Type 0 is refused as an unset type.
    if (file.type == 0 || ObjectRecord::IsContainerType(file.type))
        return "a file needs a file type";
    if (file.keywords.size() > FilePool::kMaxKeywords)
        return "a file carries at most 20 keywords";
    // Callers test the returned pointer directly, so null has to mean no fault. The messages are
    // string literals and need no release.
    return nullptr;
}

// Notifications kept in memory before they are written to the log, while files stream in.
constexpr std::size_t kNoteBatch = 4096;

} // namespace

// Adds a list that is already in memory by wrapping it as a source for StoreNewFiles. The
// identifiers come back in the order of the files, so uuids[i] belongs to files[i]. An error
// leaves uuids untouched.
bool EmbeddedServerEngine::AddFiles(SessionId session, const CUUID& folder, const std::vector<NewFileRecord>& files,
                                    std::vector<CUUID>& uuids, DBERROR& error)
{
    if (folder.IsNull())
        return EngineError::Fail(error, EngineError::errInvalidArgument,
                                 "the top level holds only folders and projects");
    // Checking the whole list first means that a bad last record is refused before a transaction
    // is opened and any file is inserted. StoreNewFiles repeats the checks for sources whose
    // records cannot be seen in advance.
    for (const NewFileRecord& file : files) {
        if (!NameRules::IsValid(file.name, NameRules::EKind::object))
            return BadName(error);
        if (const char* fault = NewFileFault(file))
            return EngineError::Fail(error, EngineError::errInvalidArgument, fault);
    }
    std::size_t index = 0;
    std::vector<CUUID> created;
    created.reserve(files.size());
    // Hands out one record per call and returns false once index reaches the end, which is how the
    // loop in StoreNewFiles learns to stop. An empty list ends it at the first call.
    const auto next = [&](NewFileRecord& record) {
        if (index == files.size())
            return false;
        record = files[index++];
        return true;
    };
    if (!StoreNewFiles(session, folder, next, ETransactionKind::write, created, error))
        return false;
    uuids = std::move(created);
    return true;
}

// The source is called while the write transaction is open on this thread. As the store allows one
// transaction per thread, the source must not call the engine itself.
bool EmbeddedServerEngine::AddFilesFrom(SessionId session, const CUUID& folder, const NewFileSource& next,
                                        std::vector<CUUID>& uuids, DBERROR& error)
{
    // A fill of many files is not synced file by file, and its pages reach the database file
    // in a few large copies.
    return StoreNewFiles(session, folder, next, ETransactionKind::bulkWrite, uuids, error);
}

// Streams files from the source into one folder inside a single write transaction, so memory does
// not have to hold the records at once; only the new identifiers and a limited batch of
// notifications pile up. The folder is resolved once, by WriteContainer, and not for each file.
bool EmbeddedServerEngine::StoreNewFiles(SessionId session, const CUUID& folder, const NewFileSource& next,
                                         ETransactionKind kind, std::vector<CUUID>& uuids, DBERROR& error)
{
    if (folder.IsNull())
        return EngineError::Fail(error, EngineError::errInvalidArgument,
                                 "the top level holds only folders and projects");
    const FilePool pool(m_sql);
    // Readiness is tested before the transaction starts, so the loop can take identifiers without
    // checking each one.
    FilePool::UuidMaker maker;
    if (!maker.Ready())
        return EngineError::Fail(error, EngineError::errDatabaseError, "no identifiers for the new objects");
    std::vector<CUUID> created;
    const auto body = [&](ITransaction& transaction, Notes& notes, Rights::Caller& caller, const FilePool::SAccess&,
                          StoreError& storeError, DBERROR& failure) {
        // Keywords found to exist during this call. A fill of thousands of files that share a few
        // keywords asks the store once per keyword; ids that do not exist are never added, because
        // the first one ends the call.
        std::unordered_set<std::int16_t> knownKeywords;
        FilePool::FileInserter inserter;
        if (!inserter.Prepare(transaction, m_sql, folder, caller.userId,
                              {m_settings.checksumRunFiles, m_settings.checksumFirstFanIn, m_settings.checksumRunFanIn},
                              storeError))
            return false;
        // One time is taken for the whole call, so files added together carry the same time.
        const std::int64_t now = Now();
        // The same record is reused for each round, so a source must set all the fields it cares
        // about; a field left alone keeps the value of the previous file.
        NewFileRecord file;
        while (next(file)) {
            if (!NameRules::IsValid(file.name, NameRules::EKind::object))
                return BadName(failure);
            if (const char* fault = NewFileFault(file))
                return EngineError::Fail(failure, EngineError::errInvalidArgument, fault);
            for (const std::int16_t id : file.keywords) {
                if (knownKeywords.contains(id))
                    continue;
                bool exists = false;
                if (!pool.AllKeywordsExist(transaction, {id}, exists, storeError))
                    return false;
                if (!exists)
                    return EngineError::Fail(failure, EngineError::errCantGetKeyword, "no such keyword");
                knownKeywords.insert(id);
            }
            const CUUID uuid = maker.Next();
            // A constraint error is translated into the name-used failure. Other store errors
            // return false as they are, and storeError carries the reason.
            if (!inserter.Insert(uuid, file, now, storeError))
                return storeError.code == EStoreCode::constraint ? NameUsed(failure) : false;
            // The log takes the notes in order as they fill up; Write logs the rest.
            if (notes.size() == kNoteBatch) {
                // The test for equality is enough because notes grows by one per file and is
                // emptied here. With 10000 files the log is written before file 4097 and before
                // file 8193, and the remaining 1808 notes are left for Write.
                if (!m_log.AppendAll(transaction, notes, SessionManager::NowMs(), storeError))
                    return false;
                notes.clear();
            }
            notes.push_back(Notification::Update(Notification::kFileCreated, folder, uuid, CUUID(), session));
            created.push_back(uuid);
        }
        // Must follow the last Insert and stay inside the transaction. It can report a constraint
        // error too, so a name clash may come to light only here, after the inserts themselves
        // have succeeded.
        if (!inserter.Finish(storeError))
            return storeError.code == EStoreCode::constraint ? NameUsed(failure) : false;
        return true;
    };
    if (!WriteContainer(session, folder, error, body, kind))
        return false;
    // The caller's list is replaced, not extended, and only after the transaction has succeeded.
    uuids = std::move(created);
    return true;
}

// Changes the object's own name. For a file that is all, and its names in the folders stay as they
// are; RenameLink changes those. For a container the link name has to change with it, which can
// clash with a sibling.
bool EmbeddedServerEngine::Rename(SessionId session, const CUUID& uuid, const std::string& name, DBERROR& error)
{
    if (!NameRules::IsValid(name, NameRules::EKind::object))
        return BadName(error);
    const FilePool pool(m_sql);
    return WriteObject(session, uuid, error,
                       [&](ITransaction& transaction, Notes& notes, Rights::Caller& caller,
                           const FilePool::SAccess& access, StoreError& storeError, DBERROR& failure) {
                           // For a container the clash check comes after this change, so a refusal
                           // further down relies on Write dropping the work of a body that returns
                           // false.
                           if (!pool.RenameObject(transaction, uuid, name, storeError) ||
                               !ContentStore(m_sql).RecordChange(transaction, uuid, CVHistoryBaseTypes::eChangeName,
                                                                 caller.userId, session, storeError))
                               return false;
                           if (!ObjectRecord::IsContainerType(access.type)) {
                               notes.push_back(Notification::Update(Notification::kFileOrigNameChanged, uuid, CUUID(),
                                                                    CUUID(), session));
                               return true;
                           }
                           // A container's own name is also its only link name.
                           std::vector<FilePool::SLink> links;
                           if (!pool.ReadLinks(transaction, uuid, links, storeError))
                               return false;
                           if (links.empty())
                               return NoObject(failure);
                           // The object may find itself under the new name, for instance when it
                           // is renamed to the name it already has. Only a different object with
                           // that name is a clash.
                           std::optional<CUUID> other;
                           if (!pool.FindChild(transaction, links.front().folder, name, -1, other, storeError))
                               return false;
                           if (other && *other != uuid)
                               return NameUsed(failure);
                           if (!pool.RenameLink(transaction, links.front().folder, uuid, name, storeError))
                               return false;
                           notes.push_back(Notification::Update(Notification::kFolderNameChanged, uuid,
                                                                links.front().folder, CUUID(), session));
                           return true;
                       });
}

// Changes the name a file carries in one folder and leaves its own name and its other links alone.
// A container is passed on to Rename, because its two names must stay equal.
bool EmbeddedServerEngine::RenameLink(SessionId session, const CUUID& folder, const CUUID& uuid,
                                      const std::string& name, DBERROR& error)
{
    if (!NameRules::IsValid(name, NameRules::EKind::object))
        return BadName(error);
    const FilePool pool(m_sql);
    bool container = false;
    {
        // The type is read in a transaction of its own, which has ended before Rename or
        // WriteObject begins the next one; they could not be nested on one thread. GetObject also
        // refuses an object that cannot be found through this folder.
        DBERROR readError;
        ObjectRecord object;
        if (!GetObject(session, uuid, folder, object, readError)) {
            error = readError;
            return false;
        }
        container = ObjectRecord::IsContainerType(object.type);
    }
    if (container)
        return Rename(session, uuid, name, error);
    return WriteObject(
        session, uuid, error,
        [&](ITransaction& transaction, Notes& notes, Rights::Caller& caller, const FilePool::SAccess&,
            StoreError& storeError, DBERROR& failure) {
            // The link is looked for again, because the file may have been moved or removed
            // between the read above and this transaction.
            std::vector<FilePool::SLink> links;
            if (!pool.ReadLinks(transaction, uuid, links, storeError))
                return false;
            if (std::none_of(links.begin(), links.end(), [&](const auto& link) { return link.folder == folder; }))
                return NoObject(failure);
            std::optional<CUUID> other;
            if (!pool.FindChild(transaction, folder, name, -1, other, storeError))
                return false;
            if (other && *other != uuid)
                return NameUsed(failure);
            if (!pool.RenameLink(transaction, folder, uuid, name, storeError) ||
                !ContentStore(m_sql).RecordChange(transaction, uuid, CVHistoryBaseTypes::eChangeLinkName, caller.userId,
                                                  session, storeError))
                return false;
            notes.push_back(Notification::Update(Notification::kFileLinkNameChanged, folder, uuid, CUUID(), session));
            return true;
        });
}

// A file can be linked into several folders; the first link in the pool's order then decides. An
// object at the top level succeeds with a null parent, so null is a valid answer and not a sign of
// failure.
bool EmbeddedServerEngine::GetParent(SessionId session, const CUUID& uuid, CUUID& parent, DBERROR& error)
{
    const FilePool pool(m_sql);
    parent.Clear();
    return Read(session, error, [&](ITransaction& transaction, StoreError& storeError, DBERROR& failure) {
        Rights::Caller caller;
        if (!ResolveLoggedIn(transaction, session, caller, storeError, failure))
            return false;
        std::vector<FilePool::SLink> links;
        if (!pool.ReadLinks(transaction, uuid, links, storeError))
            return false;
        if (links.empty())
            return NoObject(failure);
        parent = links.front().folder;
        return true;
    });
}

// The parent itself is not looked up here, so this method has no failure of its own for an unknown
// one.
bool EmbeddedServerEngine::HasSubContainer(SessionId session, const CUUID& parent, bool& has, DBERROR& error)
{
    const FilePool pool(m_sql);
    has = false;
    return Read(session, error, [&](ITransaction& transaction, StoreError& storeError, DBERROR& failure) {
        Rights::Caller caller;
        return ResolveLoggedIn(transaction, session, caller, storeError, failure) &&
               pool.HasSubContainer(transaction, parent, has, storeError);
    });
}

bool EmbeddedServerEngine::CountFiles(SessionId session, const CUUID& folder, int typeFilter, int& count,
                                      DBERROR& error)
{
    const FilePool pool(m_sql);
    count = 0;
    return Read(session, error, [&](ITransaction& transaction, StoreError& storeError, DBERROR& failure) {
        Rights::Caller caller;
        return ResolveLoggedIn(transaction, session, caller, storeError, failure) &&
               pool.CountFiles(transaction, folder, typeFilter, count, storeError);
    });
}

// What is removed depends on the object and on folder. A container goes with its tree. A file goes
// entirely when folder is null or is its last link; otherwise it loses just that link. A file in A
// and B removed from A stays in B, and removing it from B then deletes it.
bool EmbeddedServerEngine::Remove(SessionId session, const CUUID& uuid, const CUUID& folder, DBERROR& error)
{
    const FilePool pool(m_sql);
    return WriteObject(
        session, uuid, error,
        [&](ITransaction& transaction, Notes& notes, Rights::Caller& caller, const FilePool::SAccess& access,
            StoreError& storeError, DBERROR& failure) {
            std::vector<FilePool::SLink> links;
            if (!pool.ReadLinks(transaction, uuid, links, storeError))
                return false;
            if (links.empty())
                return NoObject(failure);
            // A given folder must really list the object, for containers as well, so a stale
            // folder from the caller cannot remove something that has since been moved elsewhere.
            if (!folder.IsNull() &&
                std::none_of(links.begin(), links.end(), [&](const auto& link) { return link.folder == folder; }))
                return NoObject(failure);
            if (ObjectRecord::IsContainerType(access.type))
                return DeleteTree(transaction, pool, ContentStore(m_sql), uuid, links.front().folder, session,
                                  caller.userId, notes, storeError, failure);
            if (folder.IsNull()) {
                if (!pool.DeleteObject(transaction, uuid, storeError))
                    return false;
                notes.push_back(Notification::Update(Notification::kFileDeleted, uuid, CUUID(), CUUID(), session));
                return true;
            }
            // The count includes the link being removed, so more than one means that the file is
            // still listed somewhere afterwards.
            if (links.size() > 1) {
                if (!pool.DeleteLink(transaction, folder, uuid, storeError) ||
                    !ContentStore(m_sql).RecordChange(transaction, uuid, CVHistoryBaseTypes::eChangeFileLink,
                                                      caller.userId, session, storeError))
                    return false;
                notes.push_back(Notification::Update(Notification::kFileRemoved, folder, uuid, CUUID(), session));
                return true;
            }
            if (!pool.DeleteObject(transaction, uuid, storeError))
                return false;
            // The file goes with its last link. The third identifier carries the file here and is
            // null in the branch above, which is the one difference by which a receiver can tell
            // the two notifications apart.
            notes.push_back(Notification::Update(Notification::kFileRemoved, folder, uuid, uuid, session));
            return true;
        });
}

// Unlike Remove it takes no folder and is kept for administrators. A file is deleted whole,
// however many folders list it.
bool EmbeddedServerEngine::Kill(SessionId session, const CUUID& uuid, DBERROR& error)
{
    const FilePool pool(m_sql);
    return WriteObject(session, uuid, error,
                       [&](ITransaction& transaction, Notes& notes, Rights::Caller& caller,
                           const FilePool::SAccess& access, StoreError& storeError, DBERROR& failure) {
                           // The forced removal skips every check of the object's state.
                           if (!IsAdministrator(caller))
                               return EngineError::Fail(failure, EngineError::errAccessDenied,
                                                        "only administrators remove an object by force",
                                                        EngineError::AdministratorsOnly());
                           if (ObjectRecord::IsContainerType(access.type)) {
                               std::vector<FilePool::SLink> links;
                               if (!pool.ReadLinks(transaction, uuid, links, storeError))
                                   return false;
                               // A container without any link is accepted here, where Remove
                               // answers that there is no such object. Its parent is then null,
                               // and this goes into the notification for the removed folder.
                               const CUUID parent = links.empty() ? CUUID() : links.front().folder;
                               return DeleteTree(transaction, pool, ContentStore(m_sql), uuid, parent, session,
                                                 caller.userId, notes, storeError, failure);
                           }
                           if (!pool.DeleteObject(transaction, uuid, storeError))
                               return false;
                           notes.push_back(
                               Notification::Update(Notification::kFileDeleted, uuid, CUUID(), CUUID(), session));
                           return true;
                       });
}

// Works for files and containers alike, as no type is checked; both send the same notification.
// The two checks that need no store come first, before a write transaction is opened.
bool EmbeddedServerEngine::SetObjectKeywords(SessionId session, const CUUID& uuid,
                                             const std::vector<std::int16_t>& keywords, DBERROR& error)
{
    if (keywords.size() > FilePool::kMaxKeywords)
        return EngineError::Fail(error, EngineError::errInvalidArgument, "an object carries at most 20 keywords");
    // A set drops repeats, so a smaller size reveals them: the keywords 4, 7 and 4 make a set of 2
    // against a list of 3 and are refused.
    if (std::unordered_set<std::int16_t>(keywords.begin(), keywords.end()).size() != keywords.size())
        return EngineError::Fail(error, EngineError::errInvalidArgument, "a keyword is given twice");
    const FilePool pool(m_sql);
    return WriteObject(
        session, uuid, error,
        [&](ITransaction& transaction, Notes& notes, Rights::Caller& caller, const FilePool::SAccess&,
            StoreError& storeError, DBERROR& failure) {
            // The keywords are checked in the same transaction that writes them, so the list is
            // not stored on the strength of an earlier read.
            bool exist = false;
            if (!pool.AllKeywordsExist(transaction, keywords, exist, storeError))
                return false;
            if (!exist)
                return EngineError::Fail(failure, EngineError::errCantGetKeyword, "no such keyword");
            if (!pool.WriteKeywords(transaction, uuid, keywords, storeError) ||
                !ContentStore(m_sql).RecordChange(transaction, uuid, CVHistoryBaseTypes::eChangeKeyword, caller.userId,
                                                  session, storeError))
                return false;
            notes.push_back(Notification::Update(Notification::kFileKeywordChanged, uuid, CUUID(), CUUID(), session));
            return true;
        });
}

bool EmbeddedServerEngine::GetObjectKeywords(SessionId session, const CUUID& uuid, std::vector<KeywordRecord>& keywords,
                                             DBERROR& error)
{
    const FilePool pool(m_sql);
    // Collected aside and moved out at the end, so a failure halfway leaves the caller's list
    // unchanged. The keywords keep the order in which the object holds them.
    std::vector<KeywordRecord> read;
    if (!Read(session, error, [&](ITransaction& transaction, StoreError& storeError, DBERROR& failure) {
            Rights::Caller caller;
            if (!ResolveLoggedIn(transaction, session, caller, storeError, failure))
                return false;
            std::optional<ObjectRecord> found;
            if (!pool.ReadObject(transaction, uuid, CUUID(), found, storeError))
                return false;
            if (!found)
                return NoObject(failure);
            read.reserve(found->keywords.size());
            for (const std::int16_t id : found->keywords) {
                std::optional<KeywordRecord> keyword;
                if (!m_directory.ReadKeyword(transaction, id, keyword, storeError))
                    return false;
                // Deleting a keyword takes it from every object in the same transaction.
                if (keyword)
                    read.push_back(std::move(*keyword));
            }
            return true;
        }))
        return false;
    keywords = std::move(read);
    return true;
}

// The enumerations collect at most FilePool::kBatch records per read transaction and call the
// visitor only after it ended: the store allows one transaction per thread, and the visitor may
// call the engine again. Each batch sees the database as it is when the batch is read; the
// pages of a folder listed on reader threads (ListingPages, only where the store shares its
// snapshots, IRelationalStore::ShareSnapshot) as the batch that began them did.

bool EmbeddedServerEngine::VisitRecords(const std::vector<ObjectRecord>& records, const ObjectVisitor& visit,
                                        int& count)
{
    for (const ObjectRecord& record : records) {
        // Counted before the visit, so the record at which the visitor stops is included: stopping
        // at the third of five gives 3. The count is added to and not reset, which lets the
        // callers total several batches; they set it to zero first.
        ++count;
        if (!visit(record))
            return false;
    }
    return true;
}

// First lists the folders to visit, then reads their children in batches and visits each batch
// between transactions. Where the store can share its snapshot, the rest of a folder larger than a
// batch is read ahead on several threads. A visitor that stops the enumeration makes the call
// succeed early; a failure may come after some records have been visited.
bool EmbeddedServerEngine::EnumTree(SessionId session, const EnumTreeQuery& query, const ObjectVisitor& visit,
                                    int& count, DBERROR& error)
{
    count = 0;
    std::optional<rql::LikePattern> pattern;
    // An empty pattern turns filtering off. A pattern that does not compile is reported before the
    // session is even looked at.
    if (!query.pattern.empty()) {
        pattern = rql::LikePattern::Compile(query.pattern, query.ignoreCase ? rql::LikePattern::ECase::insensitive
                                                                            : rql::LikePattern::ECase::sensitive);
        if (!pattern)
            return EngineError::Fail(error, EngineError::errInvalidArgument, "the name pattern is not valid");
    }
    const FilePool pool(m_sql);
    // The folder list is fixed by this one read. Folders created below the parent afterwards are
    // not visited, although new children of a listed folder can still appear in a later batch.
    std::vector<FilePool::SFolder> folders;
    if (!Read(session, error, [&](ITransaction& transaction, StoreError& storeError, DBERROR& failure) {
            Rights::Caller caller;
            if (!ResolveLoggedIn(transaction, session, caller, storeError, failure))
                return false;
            // A null parent starts at the top level, whose path is "/". For a real container this
            // path is only a placeholder that ReadPath replaces.
            FilePool::SFolder start{query.parent, "/", 0};
            if (!query.parent.IsNull()) {
                std::optional<FilePool::SAccess> access;
                if (!pool.ReadAccess(transaction, query.parent, access, storeError))
                    return false;
                if (!access || !ObjectRecord::IsContainerType(access->type))
                    return NoObject(failure);
                bool found = false;
                if (!pool.ReadPath(transaction, query.parent, start.path, found, storeError))
                    return false;
            }
            if (query.depth == 0) {
                folders.push_back(start);
                return true;
            }
            // Negative depths all mean no limit and are passed on as -1; a depth of 2 is passed on
            // as 2. Depth 0 has been handled above, with the start folder alone.
            return pool.ReadSubtreeFolders(transaction, start, query.depth < 0 ? -1 : query.depth, folders, storeError);
        }))
        return false;

    // What a page keeps of the rows read after first: those the pattern matches, with their
    // folder's path and, when asked for, their icons.
    const auto finish = [&](ITransaction& transaction, const FilePool::SFolder& folder, std::vector<ObjectRecord>& rows,
                            std::size_t first, StoreError& storeError) {
        // Filtering begins at first because a batch can already hold finished rows of earlier
        // folders. The lambda also runs on several reader threads at once, so it must only read
        // what it captures and change nothing but the rows it is given.
        if (pattern) {
            const auto kept =
                std::remove_if(rows.begin() + static_cast<std::ptrdiff_t>(first), rows.end(),
                               [&](const ObjectRecord& record) { return !pattern->Matches(record.linkName); });
            rows.erase(kept, rows.end());
        }
        for (std::size_t i = first; i < rows.size(); ++i)
            rows[i].folderPath = folder.path;
        // Icons are read after the filter, so rows that were dropped cost no lookup.
        return !query.withIcons || pool.ReadIcons(transaction, rows, first, storeError);
    };
    // A reader count in the settings overrides the store's own; 0 leaves the choice to the store.
    const std::size_t readers = m_settings.listingReaders != 0 ? m_settings.listingReaders : m_store.ListingReaders();

    // These two are the place to resume from: the current folder and the key of the last row read
    // in it. An empty key means the folder starts from its beginning, so whoever advances the
    // index must also clear the key.
    std::size_t folderIndex = 0;
    std::string afterKey;
    std::vector<ObjectRecord> batch;
    while (folderIndex < folders.size()) {
        batch.clear();
        // The rest of a folder larger than a batch, in pages read at once on several threads.
        // Each reader reads in a transaction of its own, begun while the batch's is open and in
        // its snapshot, so that the pages show the folder as the batch saw it.
        std::optional<ListingPages> pages;
        if (!Read(session, error, [&](ITransaction& transaction, StoreError& storeError, DBERROR&) {
                // Small folders share a batch. If kBatch were 100, a folder with 30 rows would be
                // read to its end and leave a limit of 70; a next folder with 200 rows would then
                // give 70 and keep its key. The loop condition keeps the limit at 1 or more.
                while (folderIndex < folders.size() && batch.size() < FilePool::kBatch) {
                    const FilePool::SFolder& folder = folders[folderIndex];
                    const std::size_t first = batch.size();
                    const std::size_t limit = FilePool::kBatch - first;
                    std::string lastKey;
                    if (!pool.ReadChildren(transaction, folder.uuid, query.selector, afterKey, limit, batch, lastKey,
                                           storeError))
                        return false;
                    // Taken before finish drops rows, because only the number read tells whether
                    // the folder has ended. Counting the rows kept would make a folder with few
                    // matches look finished and skip the rest of it.
                    const std::size_t read = batch.size() - first;
                    if (!finish(transaction, folder, batch, first, storeError))
                        return false;
                    // Fewer rows than asked for means the folder is exhausted. One that ends
                    // exactly at the limit is not recognised yet and costs one further read, which
                    // returns nothing.
                    if (read < limit) {
                        ++folderIndex;
                        afterKey.clear();
                    } else {
                        afterKey = std::move(lastKey);
                    }
                }
                // A key left over means the batch ended inside folders[folderIndex], so that index
                // is valid below. With fewer than two readers there is nothing to gain, and the
                // next round reads on from the key.
                if (readers < 2 || afterKey.empty())
                    return true;
                // Without one snapshot for every page, a file renamed or moved meanwhile would be
                // listed twice or not at all: the folder is then read on in batches here.
                std::string snapshot;
                if (!m_store.ShareSnapshot(transaction, snapshot, storeError))
                    return false;
                // An empty snapshot means the store does not share it here. This is no error: the
                // key is still set, so the outer loop goes on with this folder in ordinary
                // batches.
                if (snapshot.empty())
                    return true;
                // Run for a reader to open its transaction and return the function that reads its
                // pages. Folder and snapshot are captured by value; pool, query and finish by
                // reference, which works because they are declared before pages and so outlive it.
                const auto start = [this, session, &pool, &query, &finish, folder = folders[folderIndex],
                                    snapshot](DBERROR& failure) -> ListingPages::ReadPage {
                    StoreError readerError;
                    // Shared ownership keeps the transaction open for as long as the returned page
                    // function exists, across the pages it reads.
                    std::shared_ptr<ITransaction> reader = m_store.BeginInSnapshot(snapshot, readerError);
                    if (!reader) {
                        StoreFailure(readerError, failure);
                        return nullptr;
                    }
                    return [this, session, &pool, &query, &finish, folder,
                            reader](const std::string& after, const ListingPages::EndFound& ended,
                                    std::vector<ObjectRecord>& rows, DBERROR& pageFailure) {
                        m_sessions.Touch(session);
                        StoreError pageError;
                        std::optional<std::string> end;
                        // The end of the page is determined first and announced through ended
                        // before the rows are read. The page behind it can thus be started while
                        // this one is still being filled.
                        if (!pool.ReadPageEnd(*reader, folder.uuid, query.selector, after, FilePool::kBatch, end,
                                              pageError))
                            return StoreFailure(pageError, pageFailure);
                        ended(end);
                        // The page is read up to the key already announced, so neighbouring pages
                        // neither overlap nor leave a gap. The rows belong to this page alone,
                        // hence the 0 passed to finish.
                        if (!pool.ReadChildrenThrough(*reader, folder.uuid, query.selector, after, end,
                                                      FilePool::kBatch, rows, pageError) ||
                            !finish(*reader, folder, rows, 0, pageError))
                            return StoreFailure(pageError, pageFailure);
                        return true;
                    };
                };
                // Has to happen inside this Read: the readers join the snapshot of the transaction
                // that is still open here, and that transaction ends with the lambda. The key is
                // moved out, as the pages continue from it.
                pages.emplace(readers, std::move(afterKey), start);
                return true;
            }))
            return false;
        // Visiting waits until Read has returned. The rows before the paged part go out first,
        // which keeps a folder's records in order.
        if (!VisitRecords(batch, visit, count))
            return true;
        if (!pages)
            continue;
        // Next returns false both at the end and on an error; this flag tells the two apart, with
        // the reason then in error.
        bool failed = false;
        while (pages->Next(batch, failed, error)) {
            // A page read ahead is handed on only while the session lasts, as its own read
            // would have been.
            if (!CheckActive(session, error))
                return false;
            if (!VisitRecords(batch, visit, count))
                return true;
        }
        if (failed)
            return false;
        // The pages have read the folder to its end. The key was moved from above, so its content
        // is unspecified and must be cleared before the next folder starts with it.
        ++folderIndex;
        afterKey.clear();
    }
    return true;
}

bool EmbeddedServerEngine::EnumObjects(SessionId session, const std::vector<CUUID>& uuids, bool withIcons,
                                       const ObjectVisitor& visit, int& count, DBERROR& error)
{
    count = 0;
    // Repeated identifiers are dropped and the first occurrence keeps its place, so 5, 2, 5 is
    // visited as 5, 2.
    std::vector<CUUID> unique;
    {
        std::unordered_set<CUUID> seen;
        for (const CUUID& uuid : uuids) {
            if (seen.insert(uuid).second)
                unique.push_back(uuid);
        }
    }
    const FilePool pool(m_sql);
    PathCache paths(pool);
    std::size_t next = 0;
    std::vector<ObjectRecord> batch;
    // The body runs at least once, so an empty list still has its session checked instead of
    // succeeding for anyone.
    do {
        batch.clear();
        if (!Read(session, error, [&](ITransaction& transaction, StoreError& storeError, DBERROR& failure) {
                Rights::Caller caller;
                if (!ResolveLoggedIn(transaction, session, caller, storeError, failure))
                    return false;
                // The position is kept outside the loop, so the next batch goes on where this one
                // stopped. Identifiers without an object are passed over silently, which makes the
                // final count smaller than the list and takes no room in the batch.
                for (; next < unique.size() && batch.size() < FilePool::kBatch; ++next) {
                    std::optional<ObjectRecord> object;
                    if (!pool.ReadObject(transaction, unique[next], CUUID(), object, storeError))
                        return false;
                    if (!object)
                        continue;
                    if (!paths.Get(transaction, object->folder, object->folderPath, storeError))
                        return false;
                    batch.push_back(std::move(*object));
                }
                return !withIcons || pool.ReadIcons(transaction, batch, 0, storeError);
            }))
            return false;
        if (!VisitRecords(batch, visit, count))
            return true;
    } while (next < unique.size());
    return true;
}

// Pages through the objects by identifier: each batch asks for those after the last one seen,
// beginning with null. This relies on ReadByKeyword returning records in the order of their
// identifiers.
bool EmbeddedServerEngine::EnumByKeyword(SessionId session, std::int16_t keyword, const ObjectVisitor& visit,
                                         int& count, DBERROR& error)
{
    count = 0;
    const FilePool pool(m_sql);
    PathCache paths(pool);
    CUUID after;
    std::vector<ObjectRecord> batch;
    for (;;) {
        batch.clear();
        if (!Read(session, error, [&](ITransaction& transaction, StoreError& storeError, DBERROR& failure) {
                Rights::Caller caller;
                if (!ResolveLoggedIn(transaction, session, caller, storeError, failure) ||
                    !pool.ReadByKeyword(transaction, keyword, after, FilePool::kBatch, batch, storeError))
                    return false;
                for (ObjectRecord& record : batch) {
                    if (!paths.Get(transaction, record.folder, record.folderPath, storeError))
                        return false;
                }
                return true;
            }))
            return false;
        if (!VisitRecords(batch, visit, count))
            return true;
        // A short batch is the last one. When the number of objects is an exact multiple of
        // kBatch, one more read returns nothing and ends the loop here, before back() could be
        // called on an empty batch.
        if (batch.size() < FilePool::kBatch)
            return true;
        after = batch.back().uuid;
    }
}

// Visits the folders that list the object, not the object itself. They are read in one transaction
// without batching, so the list reflects a single state of the links.
bool EmbeddedServerEngine::EnumFolderLinks(SessionId session, const CUUID& uuid, const ObjectVisitor& visit, int& count,
                                           DBERROR& error)
{
    count = 0;
    const FilePool pool(m_sql);
    PathCache paths(pool);
    std::vector<ObjectRecord> folders;
    if (!Read(session, error, [&](ITransaction& transaction, StoreError& storeError, DBERROR& failure) {
            Rights::Caller caller;
            if (!ResolveLoggedIn(transaction, session, caller, storeError, failure))
                return false;
            std::vector<FilePool::SLink> links;
            if (!pool.ReadLinks(transaction, uuid, links, storeError))
                return false;
            if (links.empty()) {
                // An object in no folder (a damaged server) has no folder links to report.
                std::optional<FilePool::SAccess> access;
                // No links can mean an object without a folder or no object at all. The access
                // record decides: the first is a success with a count of 0, the second a failure.
                if (!pool.ReadAccess(transaction, uuid, access, storeError))
                    return false;
                return access ? true : NoObject(failure);
            }
            for (const FilePool::SLink& link : links) {
                // The top level is no object of its own.
                if (link.folder.IsNull())
                    continue;
                std::optional<ObjectRecord> folder;
                if (!pool.ReadObject(transaction, link.folder, CUUID(), folder, storeError))
                    return false;
                if (!folder) {
                    // A link to a folder whose record is gone is reported as a placeholder with
                    // the folder's identifier, so the visitor still learns of the link.
                    folders.push_back(ObjectRecord::Missing(link.folder));
                    continue;
                }
                if (!paths.Get(transaction, folder->folder, folder->folderPath, storeError))
                    return false;
                folders.push_back(std::move(*folder));
            }
            return true;
        }))
        return false;
    // The result is ignored because nothing follows: a visitor that stops early ends the call with
    // success just the same.
    VisitRecords(folders, visit, count);
    return true;
}

// The common gate for writes to an object. The order decides which failure the caller sees: first
// the login, then existence, then the write right, then another user's hold. Access is filled only
// when the whole gate is passed.
bool EmbeddedServerEngine::ResolveWriter(ITransaction& transaction, SessionId session, const CUUID& uuid,
                                         bool containerOnly, Rights::Caller& caller, FilePool::SAccess& access,
                                         StoreError& storeError, DBERROR& error) const
{
    if (!ResolveLoggedIn(transaction, session, caller, storeError, error))
        return false;
    std::optional<FilePool::SAccess> found;
    if (!FilePool(m_sql).ReadAccess(transaction, uuid, found, storeError))
        return false;
    // With containerOnly set, a file counts as no such object, so nothing can be added below one.
    if (!found || (containerOnly && !ObjectRecord::IsContainerType(found->type)))
        return NoObject(error);
    if (!MayWrite(caller, *found))
        return Denied(error);
    // Holds are looked at for changes to the object itself. Adding to a container skips this check
    // and needs only the write right.
    if (!containerOnly) {
        if (const int holder = OtherHolder(caller, *found); holder != 0)
            return HeldByOther(*found, holder, error);
    }
    access = *found;
    return true;
}

// For changes to an object of any type. The body runs after the checks, with the caller and the
// access record they produced.
bool EmbeddedServerEngine::WriteObject(SessionId session, const CUUID& uuid, DBERROR& error, const ObjectBody& body)
{
    return WriteResolved(session, uuid, false, ETransactionKind::write, error, body);
}

// For adding to a folder or project. The kind is passed through so that a large fill can use a
// bulk transaction.
bool EmbeddedServerEngine::WriteContainer(SessionId session, const CUUID& folder, DBERROR& error,
                                          const ObjectBody& body, ETransactionKind kind)
{
    return WriteResolved(session, folder, true, kind, error, body);
}

// The checks and the body share one transaction, so what was checked is what the body works on. If
// the checks fail, the body is not called. The caller and access passed to it live only for that
// call and must not be kept.
bool EmbeddedServerEngine::WriteResolved(SessionId session, const CUUID& uuid, bool containerOnly,
                                         ETransactionKind kind, DBERROR& error, const ObjectBody& body)
{
    return Write(
        session, error, kind, [&](ITransaction& transaction, Notes& notes, StoreError& storeError, DBERROR& failure) {
            Rights::Caller caller;
            FilePool::SAccess access;
            return ResolveWriter(transaction, session, uuid, containerOnly, caller, access, storeError, failure) &&
                   body(transaction, notes, caller, access, storeError, failure);
        });
}

// Two steps with different outcomes: ResolveCaller fails when the session cannot be resolved,
// while a resolved session without a login is refused here. The operations in this code use it
// before touching the pool.
bool EmbeddedServerEngine::ResolveLoggedIn(ITransaction& transaction, SessionId session, Rights::Caller& caller,
                                           StoreError& storeError, DBERROR& error) const
{
    if (!ResolveCaller(transaction, session, caller, storeError, error))
        return false;
    // An inactive account also counts as not logged in; the flag merely selects the clearer
    // message, and the error code is the same.
    if (!caller.loggedIn)
        return EngineError::Fail(error, EngineError::errAccessDenied,
                                 caller.inactive ? "the account is not active" : "the session is not logged in");
    return true;
}

} // namespace kez::engine
