/*
 * Translates wanted list columns into the bit mask of a file pool request, and sorts sets of file
 * rows by what they hold and by the server they share. The functions keep no state and only read
 * the rows, whose pointers must not be null. GetRowsServer builds on AreAllRowsFoldersOrProjects.
 * The selection kind can be had either by walking the rows or from counts of each kind, and both
 * ways follow the same rules.
 */
#include "base/abstractdata/RowFilesForVListCtrlHelper.h"

#include "base/abstractdata/RowFiles.h"

#include <algorithm>
#include <cstdint>

namespace {

using Helper = CRowFilesForVListCtrlHelper;

// Name, type, size and the size companion bit.
constexpr std::uint32_t kBaseRequest = 0x400046;

struct SColumnRequest
{
    unsigned int columnId;
    std::uint32_t requestBit;
};

// Columns without an entry add no bit. An id column and its name column share one, so asking for
// either or both gives the same request. The order of entries is free, since the bits are only
// combined with OR.
constexpr SColumnRequest kColumnRequests[] = {
    {CRowFiles::eColDateModified, eRequestDateModified},
    {CRowFiles::eColModifiedBy, eRequestModifiedBy},
    {CRowFiles::eColModifiedByName, eRequestModifiedBy},
    {CRowFiles::eColDateCreated, eRequestDateCreated},
    {CRowFiles::eColExpirationDate, eRequestDateExpiration},
    {CRowFiles::eColOwner, eRequestOwner},
    {CRowFiles::eColOwnerName, eRequestOwner},
    {CRowFiles::eColCheckedOutBy, eRequestCheckedOutBy},
    {CRowFiles::eColCheckedOutByName, eRequestCheckedOutBy},
    {CRowFiles::eColLockedBy, eRequestLockedBy},
    {CRowFiles::eColLockedByName, eRequestLockedBy},
    {CRowFiles::eColAccessRights, eRequestAccessRights},
    {CRowFiles::eColKeywordCount, eRequestKeywords},
    {CRowFiles::eColKeywords, eRequestKeywords},
    {CRowFiles::eColFolderLinks, eRequestFolderLinks},
    {CRowFiles::eColFileLinks, eRequestFileLinks},
    {CRowFiles::eColReferences, eRequestReferences},
    {CRowFiles::eColChecksum, eRequestChecksum},
    {CRowFiles::eColOriginalFileChecksum, eRequestOriginalChecksum},
};

bool IsContainerType(unsigned short type)
{
    return type == CRowFiles::kTypeFolder || type == CRowFiles::kTypeProject;
}

bool IsNoObject(const CRowFiles& row)
{
    return row.GetUUID().IsNull();
}

} // namespace

CKezDbI::EFilePoolRequest Helper::GetFilePoolRequestFromColumns(const std::set<unsigned int>& wantedColumns,
                                                                bool* keywordCountWanted, bool* keywordsWanted)
{
    // Even an empty set asks for the base bits. For example, {eColOwnerName, eColKeywords} gives
    // 0x400046 | eRequestOwner | eRequestKeywords, with keywordCountWanted false and
    // keywordsWanted true.
    std::uint32_t request = kBaseRequest;
    for (const SColumnRequest& entry : kColumnRequests) {
        if (wantedColumns.count(entry.columnId))
            request |= entry.requestBit;
    }
    if (keywordCountWanted)
        *keywordCountWanted = wantedColumns.count(CRowFiles::eColKeywordCount) != 0;
    if (keywordsWanted)
        *keywordsWanted = wantedColumns.count(CRowFiles::eColKeywords) != 0;
    return static_cast<CKezDbI::EFilePoolRequest>(request);
}

bool AreNoRowsFoldersOrProjects(const std::vector<CRowFiles*>& rows)
{
    return std::none_of(rows.begin(), rows.end(), [](const CRowFiles* row) { return IsContainerType(row->GetType()); });
}

bool IsAnyRowFolderOrProject(const std::vector<CRowFiles*>& rows)
{
    // This negates a test that an empty set passes, so an empty set gives false here.
    return !AreNoRowsFoldersOrProjects(rows);
}

bool AreAllRowsFoldersOrProjects(const std::vector<CRowFiles*>& rows)
{
    return std::all_of(rows.begin(), rows.end(), [](const CRowFiles* row) { return IsContainerType(row->GetType()); });
}

bool AreAllFilesLinkedOnce(const std::vector<CRowFiles*>& rows)
{
    return std::all_of(rows.begin(), rows.end(), [](const CRowFiles* row) {
        if (IsContainerType(row->GetType()))
            return true;
        const AD<unsigned int>* links = row->GetColumnHolder<unsigned int>(CRowFiles::eColFolderLinks);
        const unsigned int* count = links ? links->Get() : nullptr;
        // A file row whose link count column is absent or empty fails the test, so the column has
        // to be filled before asking.
        return count && *count == 1;
    });
}

bool GetRowsServer(const std::vector<CRowFiles*>& rows, unsigned short* serverIndex, bool* allFoldersOrProjects)
{
    unsigned short index = 0;
    bool allContainers = true;
    bool result = true;
    if (!rows.empty()) {
        index = rows.front()->GetServerIndex();
        // The first row's index is checked before the others are compared with it, so rows that
        // all share index 0 or kNoServer still fail.
        result = index != 0 && index != CRowFiles::kNoServer &&
                 std::all_of(rows.begin(), rows.end(),
                             [index](const CRowFiles* row) { return row->GetServerIndex() == index; });
        if (result) {
            allContainers = AreAllRowsFoldersOrProjects(rows);
        } else {
            // On failure the outputs are 0 and false, so a caller never sees the first row's index
            // as if it were common to all.
            index = 0;
            allContainers = false;
        }
    }
    if (serverIndex)
        *serverIndex = index;
    if (allFoldersOrProjects)
        *allFoldersOrProjects = allContainers;
    return result;
}

unsigned int GetRowsSelectionType(const std::vector<CRowFiles*>& rows)
{
    unsigned int state = Helper::eSelectionEmpty;
    for (const CRowFiles* row : rows) {
        const unsigned short type = row->GetType();
        // Mixed is the default, and each branch below only names the states it can continue from.
        // Project, folder, project runs through eSelectionProjects and
        // eSelectionFoldersAndProjects and stays there; a file after that gives eSelectionMixed.
        unsigned int next = Helper::eSelectionMixed;
        // The null UUID is tested before the type, so a row typed as folder or project but without
        // an object counts as no object.
        if (IsNoObject(*row)) {
            if (state == Helper::eSelectionEmpty || state == Helper::eSelectionNoObjects)
                next = Helper::eSelectionNoObjects;
        } else if (type == CRowFiles::kTypeProject) {
            if (state == Helper::eSelectionEmpty || state == Helper::eSelectionProjects)
                next = Helper::eSelectionProjects;
            else if (state == Helper::eSelectionFolders || state == Helper::eSelectionFoldersAndProjects)
                next = Helper::eSelectionFoldersAndProjects;
        } else if (type == CRowFiles::kTypeFolder) {
            if (state == Helper::eSelectionEmpty || state == Helper::eSelectionFolders)
                next = Helper::eSelectionFolders;
            else if (state == Helper::eSelectionProjects || state == Helper::eSelectionFoldersAndProjects)
                next = Helper::eSelectionFoldersAndProjects;
        } else if (state == Helper::eSelectionEmpty || state == Helper::eSelectionFiles) {
            next = Helper::eSelectionFiles;
        }
        state = next;
        // No branch leads out of the mixed state, so the remaining rows cannot change the answer.
        if (state == Helper::eSelectionMixed)
            break;
    }
    return state;
}

unsigned int GetSelectionTypeFromCounts(const std::size_t& noObjectCount, const std::size_t& projectCount,
                                        const std::size_t& folderCount, const std::size_t& fileCount)
{
    // Without containers only files and empty rows can meet: 3 files and 1 row without an object
    // are mixed, 3 files alone are files, and four zeros are an empty selection.
    if (folderCount == 0 && projectCount == 0) {
        if (fileCount)
            return noObjectCount ? Helper::eSelectionMixed : Helper::eSelectionFiles;
        return noObjectCount ? Helper::eSelectionNoObjects : Helper::eSelectionEmpty;
    }
    if (noObjectCount || fileCount)
        return Helper::eSelectionMixed;
    if (projectCount == 0)
        return Helper::eSelectionFolders;
    return folderCount ? Helper::eSelectionFoldersAndProjects : Helper::eSelectionProjects;
}
