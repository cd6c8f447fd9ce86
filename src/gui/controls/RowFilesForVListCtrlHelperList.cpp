// The members of CRowFilesForVListCtrlHelper that read a list control.

#include "base/abstractdata/RowFiles.h"
#include "base/abstractdata/RowFilesForVListCtrlHelper.h"
#include "gui/controls/VListCtrl.h"
#include "gui/platform/ui/ListViewDefs.h"

namespace {

using Helper = CRowFilesForVListCtrlHelper;

constexpr unsigned int kFirstColumn = CRowFiles::eColUUID;
constexpr unsigned int kLastColumn = CRowFiles::eColOwnerNameText;

} // namespace

CKezDbI::EFilePoolRequest Helper::GetFilePoolRequestFromShownColumns(const CVListCtrl& list,
                                                                     const std::set<unsigned int>* extraColumns,
                                                                     bool* keywordCountWanted, bool* keywordsWanted)
{
    std::set<unsigned int> wanted;
    if (extraColumns)
        wanted = *extraColumns;
    for (unsigned int columnId = kFirstColumn; columnId <= kLastColumn; ++columnId) {
        if (list.IsColumnDisplayed(static_cast<std::int32_t>(columnId)))
            wanted.insert(columnId);
    }
    return GetFilePoolRequestFromColumns(wanted, keywordCountWanted, keywordsWanted);
}

bool Helper::GetSelectedRowFiles(const CVListCtrl& list, std::vector<CRowFiles*>& rows)
{
    rows.clear();
    for (int item = list.GetNextItem(-1, LVNI_SELECTED); item >= 0; item = list.GetNextItem(item, LVNI_SELECTED)) {
        auto* row = dynamic_cast<CRowFiles*>(list.GetRowAt(static_cast<std::uint64_t>(item)));
        if (!row)
            return false;
        rows.push_back(row);
    }
    return true;
}

bool Helper::AreSelectedRowsFiles(const CVListCtrl& list)
{
    std::vector<CRowFiles*> rows;
    return GetSelectedRowFiles(list, rows) && AreNoRowsFoldersOrProjects(rows);
}

bool Helper::AreSelectedRowsFoldersOrProjects(const CVListCtrl& list)
{
    std::vector<CRowFiles*> rows;
    return GetSelectedRowFiles(list, rows) && AreAllRowsFoldersOrProjects(rows);
}

bool Helper::IsAnySelectedRowFolderOrProject(const CVListCtrl& list)
{
    std::vector<CRowFiles*> rows;
    return GetSelectedRowFiles(list, rows) && IsAnyRowFolderOrProject(rows);
}

bool Helper::GetSelectionServer(const CVListCtrl& list, unsigned short* serverIndex, bool* allFoldersOrProjects)
{
    std::vector<CRowFiles*> rows;
    if (GetSelectedRowFiles(list, rows))
        return GetRowsServer(rows, serverIndex, allFoldersOrProjects);
    if (serverIndex)
        *serverIndex = 0;
    if (allFoldersOrProjects)
        *allFoldersOrProjects = false;
    return false;
}

unsigned int Helper::GetSelectionType(const CVListCtrl& list)
{
    std::vector<CRowFiles*> rows;
    return GetSelectedRowFiles(list, rows) ? GetRowsSelectionType(rows) : eSelectionEmpty;
}
