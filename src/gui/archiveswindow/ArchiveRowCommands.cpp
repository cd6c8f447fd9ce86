/*
 * Carries out the commands on rows selected in a list of archive contents. SelectedArchiveRows
 * collects the rows that the property functions take, while copying, dragging and deleting hand on
 * the list itself. Deletion goes through a replaceable function held in a static, with the action
 * log as its fallback.
 */
#include "gui/archiveswindow/ArchiveRowCommands.h"

#include "base/abstractdata/FilePathParts.h"
#include "base/abstractdata/RowFiles.h"
#include "gui/actionlog/ActionLogWorkerArchiveDeleteRowFiles.h"
#include "gui/controls/KezDragDrop.h"
#include "gui/controls/VListCtrl.h"
#include "gui/shell/seams/ArchiveViewSeams.h"

#include <utility>

namespace kez::archiveswindow {

namespace {

ArchiveRowsDeleter& Deleter()
{
    // Built on first use, so it does not depend on the order in which other statics are
    // initialised.
    static ArchiveRowsDeleter deleter;
    return deleter;
}

} // namespace

bool IsContainerRow(const CRowFiles& row)
{
    return row.GetType() == CRowFiles::kTypeFolder || row.GetType() == CRowFiles::kTypeProject;
}

std::vector<const CRowFiles*> SelectedArchiveRows(const CVListCtrl& list)
{
    std::vector<const CRowFiles*> rows;
    if (!list.GetSafeHwnd())
        return rows;
    // Rows of another type are skipped. The pointers are the list's rows, not copies, so they are
    // good only as long as the list keeps them.
    for (int item = list.GetNextItem(-1, LVNI_SELECTED); item >= 0; item = list.GetNextItem(item, LVNI_SELECTED))
        if (const auto* row = dynamic_cast<const CRowFiles*>(list.GetRowAt(static_cast<std::uint64_t>(item))))
            rows.push_back(row);
    return rows;
}

bool CopyOrDragArchiveRows(CVListCtrl& list, const std::wstring& archivePath, bool drag)
{
    if (archivePath.empty() || !list.GetSafeHwnd() || list.GetSelectedCount() == 0)
        return false;
    ClipboardUtility::CopyOrDragSelectedRowFiles(/*archive=*/true, list, archivePath, ClipboardUtility::kOperationNone,
                                                 drag);
    // True says that the selection was handed over, not that the copy or drag succeeded.
    return true;
}

void DeleteArchiveRows(CVListCtrl* list, const SFilePathParts& archive, int firstItem, CWnd* parent, bool archiveFlag)
{
    // An empty function tests false, which selects the action log below.
    if (const ArchiveRowsDeleter& deleter = Deleter()) {
        deleter(list, archive, firstItem, parent, archiveFlag);
        return;
    }
    CActionLogWorkerArchiveDeleteRowFiles::OpenActionLogForSelection(list, archive, firstItem, parent, nullptr, false,
                                                                     nullptr, archiveFlag);
}

ArchiveRowsDeleter SetArchiveRowsDeleter(ArchiveRowsDeleter deleter)
{
    // The caller gets the former function back and can pass it in again to restore it.
    return std::exchange(Deleter(), std::move(deleter));
}

std::wstring FormatArchiveRowsPropertiesTitle(const std::vector<const CRowFiles*>& rows,
                                              const std::wstring& archivePath)
{
    // One row named "Plan" gives "Properties for 'Plan' in archive ..."; no rows, several rows or
    // a single null row give "content".
    const std::wstring name =
        rows.size() == 1 && rows.front() ? rows.front()->GetName().GetText() : std::wstring(L"content");
    return L"Properties for '" + name + L"' in archive '" + archivePath + L"'";
}

bool ShowArchiveRowsProperties(const SFilePathParts& archive, const std::vector<const CRowFiles*>& rows, CWnd* parent)
{
    // Only the first row is checked here; later null entries would reach the property sheet.
    if (rows.empty() || !rows.front())
        return false;
    const std::wstring title = FormatArchiveRowsPropertiesTitle(rows, archive.GetFullPath());
    return kez::shell::GetArchiveFileProperties().Display(archive, rows, title, parent);
}

} // namespace kez::archiveswindow
