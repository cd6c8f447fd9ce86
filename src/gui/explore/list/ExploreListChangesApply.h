#pragma once

#include "gui/explore/list/ExploreListChanges.h"

#include <cstdint>
#include <vector>

class CRowFilesForVListCtrlIIS;
class CRowFiles;
class CVListCtrl;

namespace kez::explore {

// The background of a cell whose value a server change replaced.
inline constexpr unsigned long kChangedCellBackground = 0x7FFFFF;

// The change codes the list acts on.
inline constexpr std::uint32_t kChangeFolderCreated = 100;
inline constexpr std::uint32_t kChangeFolderRemoved = 101;
inline constexpr std::uint32_t kChangeFolderMoved = 102;
inline constexpr std::uint32_t kChangeFolderNameChanged = 103;
inline constexpr std::uint32_t kChangeFileCreated = 106;
inline constexpr std::uint32_t kChangeFileRemovedFromFolder = 107;
inline constexpr std::uint32_t kChangeFileMoved = 108;
inline constexpr std::uint32_t kChangeFileChanged = 109;
inline constexpr std::uint32_t kChangeFileFolderLinkAdded = 110;
inline constexpr std::uint32_t kChangeFileLinkNameChanged = 111;
inline constexpr std::uint32_t kChangeFileOrigNameChanged = 112;
inline constexpr std::uint32_t kChangeFileDeleted = 120;

// The codes that concern projects and folders.
bool IsContainerChange(std::uint32_t code);

// Which UUID of a change record names the object and which its parent; hasParent is false
// for a code that names none (or whose parent UUID is null where that means none).
struct SChangeTarget
{
    CUUID object;
    CUUID parent;
    bool hasParent = false;
};
SChangeTarget GetChangeTarget(const CKezDbI::SUpdateInDBEngine& change);

// Gives the cells the change colour and sorts again when one of them is a sort key and
// mayResort, else redraws them.
void MarkChangedCells(CVExploreView& view, CRowFilesForVListCtrlIIS& row, const std::vector<unsigned int>& columns,
                      bool mayResort);
// The same in the list, or only the colours without a list.
void MarkChangedCells(CVListCtrl* list, CRowFilesForVListCtrlIIS& row, const std::vector<unsigned int>& columns,
                      bool mayResort);
// Takes the columns the row holds from the server's row; the ids of those whose value
// differed, in the order given.
std::vector<unsigned int> CopyChangedColumns(CRowFilesForVListCtrlIIS& row, const CRowFiles& source,
                                             const std::vector<unsigned int>& columns);
// Recomputes the row's small and large images from its state (folders and projects: content
// and expiration; files: several folder links, locked or checked out, expiration) and
// redraws them in the list when there is one.
void UpdateRowImages(CVListCtrl* list, CRowFilesForVListCtrlIIS& row);
// A folder or project shown as a row gained or lost a child: its count and image follow.
void UpdateFolderContentCount(CVListCtrl* list, CRowFilesForVListCtrlIIS* row, bool added);

// Applies the changes row by row: new rows, removals, new names and replaced content are
// applied in place and the changed cells marked; a change that comes without the data it
// needs reloads the shown container.
IExploreListChanges& GetRowListChanges();

} // namespace kez::explore
