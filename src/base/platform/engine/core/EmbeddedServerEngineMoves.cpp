/*
 * Moves an object to another folder by changing its folder link, with one method for folders and
 * projects and one for files. Refusals that need no database come first; the rest run in the
 * lambda given to WriteObject, so the checks and the change share one transaction. The order there
 * is object type, rights on the target, existing links, free name, then MoveLink, RecordChange and
 * the notification. Broken rules are reported through the DBERROR, while database failures travel
 * in the StoreError.
 */
#include "base/platform/dbcommon/VHistoryEntry.h"
#include "base/platform/engine/core/ContentStore.h"
#include "base/platform/engine/core/EmbeddedServerEngine.h"
#include "base/platform/engine/core/FilePool.h"
#include "base/platform/engine/core/FilePoolRights.h"
#include "base/platform/engineapi/EngineError.h"

#include <algorithm>
#include <string>

namespace kez::engine {

namespace {

using DBERROR = CVDBConstants::DBERROR;
using namespace filepool;

} // namespace

bool EmbeddedServerEngine::MoveContainer(SessionId session, const CUUID& uuid, const CUUID& target, DBERROR& error)
{
    // A null uuid stands for the top level, which has no link that could be changed.
    if (uuid.IsNull())
        return EngineError::Refuse(error, "the top level cannot be moved");
    const FilePool pool(m_sql);
    const ContentStore content(m_sql);
    return WriteObject(
        session, uuid, error,
        [&](ITransaction& transaction, Notes& notes, Rights::Caller& caller, const FilePool::SAccess& access,
            StoreError& storeError, DBERROR& failure) {
            if (!ObjectRecord::IsContainerType(access.type))
                return EngineError::Refuse(failure, "only a folder or project is moved with its contents");
            // The top level has no folder record to check rights on, so the administrator role
            // decides instead.
            if (target.IsNull()) {
                if (!IsAdministrator(caller))
                    return EngineError::Fail(failure, EngineError::errAccessDenied,
                                             "only administrators create at the top level");
            } else {
                FilePool::SAccess targetAccess;
                if (!ResolveWriter(transaction, session, target, true, caller, targetAccess, storeError, failure))
                    return false;
                // Without this test, moving /a into /a/b would make the two contain each other and
                // cut both off from the top level.
                bool within = false;
                if (!pool.IsWithin(transaction, target, uuid, within, storeError))
                    return false;
                if (within)
                    return EngineError::Refuse(failure, "a folder cannot be moved into itself or below it");
            }
            std::vector<FilePool::SLink> links;
            if (!pool.ReadLinks(transaction, uuid, links, storeError))
                return false;
            if (links.empty())
                return NoObject(failure);
            // A container is expected to have one link, so the first gives both its present folder
            // and its name.
            const FilePool::SLink& link = links.front();
            // This has to precede the name check: in its own folder the object's name is already
            // taken, by the object itself, and the caller would get a misleading name error.
            if (link.folder == target)
                return EngineError::Refuse(failure, "the object is already in that folder");
            bool used = false;
            if (!pool.IsNameUsed(transaction, target, link.name, used, storeError))
                return false;
            if (used)
                return NameUsed(failure);
            // The history entry is written only if the link was moved, and in the same
            // transaction.
            if (!pool.MoveLink(transaction, link.folder, target, uuid, storeError) ||
                !content.RecordChange(transaction, uuid, CVHistoryBaseTypes::eChangeFileLink, caller.userId, session,
                                      storeError))
                return false;
            // Reached only when both writes succeeded, so a refused move adds no note here.
            notes.push_back(Notification::Update(Notification::kFolderMoved, link.folder, target, uuid, session));
            return true;
        });
}

// Moves one link of a file. A file may be listed in several folders, so the caller names the
// source; links in other folders stay as they are.
bool EmbeddedServerEngine::MoveFile(SessionId session, const CUUID& uuid, const CUUID& source, const CUUID& target,
                                    DBERROR& error)
{
    if (target.IsNull())
        return EngineError::Refuse(error, "the top level holds only folders and projects");
    if (source == target)
        return EngineError::Refuse(error, "the object is already in that folder");
    const FilePool pool(m_sql);
    const ContentStore content(m_sql);
    return WriteObject(
        session, uuid, error,
        [&](ITransaction& transaction, Notes& notes, Rights::Caller& caller, const FilePool::SAccess& access,
            StoreError& storeError, DBERROR& failure) {
            // Containers are turned away because this path makes no check against a folder landing
            // below itself.
            if (ObjectRecord::IsContainerType(access.type))
                return EngineError::Refuse(failure, "a folder or project is moved as a folder");
            FilePool::SAccess targetAccess;
            if (!ResolveWriter(transaction, session, target, true, caller, targetAccess, storeError, failure))
                return false;
            std::vector<FilePool::SLink> links;
            if (!pool.ReadLinks(transaction, uuid, links, storeError))
                return false;
            // Finds the link to move. If the file exists but is not listed in the source folder,
            // the answer is the same as for a missing object.
            const auto from =
                std::find_if(links.begin(), links.end(), [&](const auto& link) { return link.folder == source; });
            if (from == links.end())
                return NoObject(failure);
            // Checked before the name so that a file already linked in the target gets its own
            // message and not a name clash.
            if (std::any_of(links.begin(), links.end(), [&](const auto& link) { return link.folder == target; }))
                return EngineError::Refuse(failure, "the file is already listed in that folder");
            // The name belongs to the link, so the one used in the source folder must be free in
            // the target.
            bool used = false;
            if (!pool.IsNameUsed(transaction, target, from->name, used, storeError))
                return false;
            if (used)
                return NameUsed(failure);
            if (!pool.MoveLink(transaction, source, target, uuid, storeError) ||
                !content.RecordChange(transaction, uuid, CVHistoryBaseTypes::eChangeFileLink, caller.userId, session,
                                      storeError))
                return false;
            notes.push_back(Notification::Update(Notification::kFileMoved, source, target, uuid, session));
            return true;
        });
}

} // namespace kez::engine
