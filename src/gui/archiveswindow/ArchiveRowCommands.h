#pragma once

// What the content list and the archive search results do with selected rows of objects
// inside an archive: copy or drag them, open the delete-from-archive log for them, and
// show their property sheet. UI thread only.

#include <functional>
#include <string>
#include <vector>

class CRowFiles;
class CVListCtrl;
class CWnd;
struct SFilePathParts;

namespace kez::archiveswindow {

// A folder or a project.
bool IsContainerRow(const CRowFiles& row);

// The rows selected in the list, in list order.
std::vector<const CRowFiles*> SelectedArchiveRows(const CVListCtrl& list);

// Puts the list's selection, rows of the archive at archivePath, on the clipboard or
// starts a drag with it; false without a path or a selection.
bool CopyOrDragArchiveRows(CVListCtrl& list, const std::wstring& archivePath, bool drag);

// Opens the delete-from-archive log for the list's selection from firstItem on (-1: the
// first selected item); archiveFlag deletes only the listed folder link of each object.
using ArchiveRowsDeleter =
    std::function<void(CVListCtrl* list, const SFilePathParts& archive, int firstItem, CWnd* parent, bool archiveFlag)>;
void DeleteArchiveRows(CVListCtrl* list, const SFilePathParts& archive, int firstItem, CWnd* parent, bool archiveFlag);
// Replaces the action log by deleter (empty: the action log again); answers the one before.
ArchiveRowsDeleter SetArchiveRowsDeleter(ArchiveRowsDeleter deleter);

// "Properties for '<name>' in archive '<path>'"; the name is "content" for several rows.
std::wstring FormatArchiveRowsPropertiesTitle(const std::vector<const CRowFiles*>& rows,
                                              const std::wstring& archivePath);
// One property sheet for the rows of the archive, titled as above; false when none opened.
bool ShowArchiveRowsProperties(const SFilePathParts& archive, const std::vector<const CRowFiles*>& rows, CWnd* parent);

} // namespace kez::archiveswindow
