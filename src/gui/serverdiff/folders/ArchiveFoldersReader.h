#pragma once

// Reading the folders and projects of an archive side, one tree level per content-listing job:
// each batch of rows is taken (an entry listed twice only once), every folder taken waits for
// the next level's job, and the folder index gives each folder its full path ("data/A/B": the
// top folders of an export hang below the server's "data" project, which the archive does not
// hold).

#include "base/platform/dbcommon/UUID.h"
#include "base/platform/kezdbi/VDBFD.h"
#include "gui/serverdiff/folders/FoldersMatcher.h"

#include <functional>
#include <set>
#include <string>
#include <vector>

class CRowFiles;

namespace kez::serverdiff {

class CArchiveFoldersReader
{
public:
    // One folder taken under its full path; false ends the batch.
    using Process = std::function<bool(const VDBFD& record, const CUUID* parent, const std::wstring& path)>;

    void Reset();

    // The folders of the batch in order, up to a null row; the rows are deleted, those after a
    // false from process unread. False when process ended the batch.
    bool TakeRows(std::vector<CRowFiles*>& rows, const Process& process);
    // The folders to list in the next level's job; the list is emptied.
    std::vector<CUUID> TakeAwaiting();
    void DropAwaiting() { m_vecAwaiting.clear(); }
    bool HasAwaiting() const { return !m_vecAwaiting.empty(); }
    // The index is needed only while the listing runs.
    void ClearIndex() { m_folderIndex.clear(); }
    std::size_t GetSeenCount() const { return m_setSeen.size(); }

    // The record of an archive row: UUID, type, name, creation date, owner, access rights and,
    // when the row has one, the parent folder.
    static VDBFDWithParent RecordOf(const CRowFiles& row);

private:
    ArchiveFolderIndex m_folderIndex;
    std::vector<CUUID> m_vecAwaiting;
    std::set<CUUID> m_setSeen;
};

} // namespace kez::serverdiff
