/*
 * Searches the file pool and passes matching objects to a visitor, batch by batch. Each round
 * reads candidates after the last uuid seen, drops those whose name fails, completes the rest with
 * their record and folder path, and applies the full filter. The FileSearch object carries the
 * compiled filter and what the first round loads through all later rounds, so Compile must come
 * first and the loading before any candidate is read.
 */
#include "base/platform/engine/core/EmbeddedServerEngine.h"
#include "base/platform/engine/core/FilePool.h"
#include "base/platform/engine/core/FileSearch.h"
#include "base/platform/engineapi/EngineError.h"

#include <unordered_map>

namespace kez::engine {

// A search reads its candidates in batches of FilePool::kBatch, each in a read transaction of
// its own, and calls the visitor only after that transaction ended, as the enumerations do:
// the visitor may call the engine again. Each batch sees the database as it is when read.
bool EmbeddedServerEngine::Search(SessionId session, const SearchFilter& filter, const ObjectVisitor& visit, int& count,
                                  DBERROR& error)
{
    // Set before the filter is compiled, so a bad filter also reports zero objects.
    count = 0;
    FileSearch search(m_sql);
    std::string problem;
    if (!search.Compile(filter, problem))
        return EngineError::Fail(error, EngineError::errInvalidArgument, problem);
    const FilePool pool(m_sql);
    // Folder paths found so far, kept across batches so that many files of one folder cost one
    // path lookup.
    std::unordered_map<CUUID, std::string> paths;
    bool first = true;
    CUUID after;
    std::vector<FileSearch::SCandidate> candidates;
    std::vector<std::optional<ObjectRecord>> records;
    std::vector<ObjectRecord> found;
    for (;;) {
        // The caller can stop the search between batches, though not before the first. Stopping
        // counts as success, with the objects visited so far.
        if (!first && filter.proceed && !filter.proceed())
            return true;
        found.clear();
        // The caller is resolved again in each batch, because the login may have ended while the
        // visitor ran.
        if (!Read(session, error, [&](ITransaction& transaction, StoreError& storeError, DBERROR& failure) {
                Rights::Caller caller;
                if (!ResolveLoggedIn(transaction, session, caller, storeError, failure))
                    return false;
                // Scope, names and addon plan are prepared once, inside the first batch's
                // transaction, and a folder to search must exist and be a container.
                if (first) {
                    if (!search.Folder().IsNull()) {
                        std::optional<FilePool::SAccess> access;
                        if (!pool.ReadAccess(transaction, search.Folder(), access, storeError))
                            return false;
                        if (!access || !ObjectRecord::IsContainerType(access->type))
                            return EngineError::Fail(failure, EngineError::errCantOpenRead,
                                                     "the folder to search is no folder or project");
                    }
                    if (!search.LoadFreeTextNames(transaction, storeError) ||
                        !search.LoadScope(transaction, storeError) || !search.PlanAddons(transaction, storeError))
                        return false;
                }
                if (!search.ReadCandidates(transaction, after, FilePool::kBatch, candidates, records, storeError))
                    return false;
                // Addon data is loaded in one call for the whole batch, limited to candidates that
                // pass the name test, since the others are skipped below anyway.
                if (search.ReadsAddons()) {
                    std::vector<CUUID> named;
                    for (const FileSearch::SCandidate& candidate : candidates)
                        if (search.MatchesName(candidate))
                            named.push_back(candidate.uuid);
                    if (!search.LoadAddons(transaction, named, storeError))
                        return false;
                }
                for (std::size_t i = 0; i < candidates.size(); ++i) {
                    const FileSearch::SCandidate& candidate = candidates[i];
                    if (!search.MatchesName(candidate))
                        continue;
                    std::optional<ObjectRecord> object;
                    // When ReadCandidates also filled records, entry i belongs to candidate i and
                    // saves a read per object; otherwise the object is read singly.
                    if (!records.empty())
                        object = std::move(records[i]);
                    else if (!pool.ReadObject(transaction, candidate.uuid, candidate.folder, object, storeError))
                        return false;
                    // A candidate without an object is passed over; it does not end the search.
                    if (!object)
                        continue;
                    const auto cached = paths.find(object->folder);
                    // An unlinked object lies in no folder, so its path is empty and must not come
                    // from the cache.
                    if (candidate.unlinked) {
                        object->folderPath.clear();
                    } else if (cached != paths.end()) {
                        object->folderPath = cached->second;
                    } else {
                        bool exists = false;
                        if (!pool.ReadPath(transaction, object->folder, object->folderPath, exists, storeError))
                            return false;
                        paths.emplace(object->folder, object->folderPath);
                    }
                    // The full match comes last because it is given the object with its folder
                    // path filled in.
                    if (search.Matches(*object))
                        found.push_back(std::move(*object));
                }
                return true;
            }))
            return false;
        first = false;
        // A visitor that ends the enumeration early is no error.
        if (!VisitRecords(found, visit, count))
            return true;
        // A short batch is the last one. If the candidates fill exactly two batches, a third,
        // empty one is read and ends the loop.
        if (candidates.size() < FilePool::kBatch)
            return true;
        // A full batch is not empty, so back() is valid here. It is the last candidate read, not
        // the last match, so skipped ones are not read again.
        after = candidates.back().uuid;
    }
}

} // namespace kez::engine
