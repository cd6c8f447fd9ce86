#pragma once

// A one-server worker over file rows: its entries are reduced copies of the chosen rows
// (UUID, name, type, size), shown in the columns "File" and "UUID"; further files of the same
// server come by paste. The open functions of the derived workers collect the rows of a list
// selection with CollectSelectedRows.

#include "actionlog/ActionLogWorkerBaseForOneSourceServer.h"

#include <cstdint>
#include <string>
#include <vector>

class CRowFiles;
class CVListCtrl;
class CWnd;

namespace ClipboardUtility {
class CClipboardKezFiles;
}

class CActionLogWorkerBaseRowFiles : public CActionLogWorkerBaseForOneSourceServer
{
public:
    // Context-menu commands of the base.
    static constexpr unsigned kCommandPaste = 1;
    static constexpr unsigned kCommandAddPending = 2;
    static constexpr unsigned kCommandCancelPending = 3;
    static constexpr unsigned kCommandProperties = 4;

    CActionLogWorkerBaseRowFiles(std::wstring workerName, std::wstring logSubFolder, std::wstring fileNamePart,
                                 std::uint16_t serverId);
    CActionLogWorkerBaseRowFiles(const CActionLogWorkerBaseRowFiles& other) = default;

    void FillContextMenu(CMenu* menu, CDlgActionLog* window, void* clipboardObject) override;
    void ExecuteContextMenuCommand(const unsigned* commandId, CDlgActionLog* window) override;
    int GetDoubleClickCommand() override { return static_cast<int>(kCommandProperties); }
    void DefineColumns(CVListCtrl::ColumnDefinitions& columns) override;
    bool GetColumnIds(CVListCtrl::ColumnSet& ids) override;
    bool CanAcceptData(bool fromDrag, COleDataObject* data) override;
    void AddItemsFromData(bool usePendingRows, COleDataObject* data) override;
    int PrepareAddToActionLog(const std::vector<CRow*>& items) override;

    // The entry of a file row: a row of the same server with its UUID, name, type and size;
    // null for a row that is no file row.
    static CRowFiles* CreateEntryRow(const CRow* row);
    // The list's selected rows from startIndex on (negative: the first selected row); false
    // when nothing is selected. The rows stay the list's.
    static bool CollectSelectedRows(CVListCtrl* list, int startIndex, std::vector<CRow*>& rows);

    // A files object whose source is this worker's server and whose rows all have UUIDs.
    bool IsOwnFilesObject(const ClipboardUtility::CClipboardKezFiles& object) const;
};
