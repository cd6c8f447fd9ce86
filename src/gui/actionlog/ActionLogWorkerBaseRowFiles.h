#pragma once

// A one-server worker over file rows: its entries are reduced copies of the chosen rows
// (UUID, name, type, size), shown in the columns "File" and "UUID"; further files of the same
// server come by paste and by drops onto the list. A drop with the right button shows a drop
// menu whose choice reaches the window as command 2 (add) or 3 (cancel); the dragged files
// wait on the clipboard meanwhile (the drag source renders them there), so no rows are kept.
// The context menu's properties entry (command 4, also the double click) opens the focused
// entry's property sheet through the main frame. The open functions of the derived workers
// collect the rows of a list selection with CollectSelectedRows.

#include "gui/actionlog/ActionLogWorkerBaseForOneSourceServer.h"
#include "gui/controls/DragAndDropOptimize.h"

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
    // The log names from GetLogNames.
    CActionLogWorkerBaseRowFiles(const std::wstring& workerName, std::uint16_t serverId);
    CActionLogWorkerBaseRowFiles(const CActionLogWorkerBaseRowFiles& other) = default;
    ~CActionLogWorkerBaseRowFiles() override = default;

    void FillContextMenu(CMenu* menu, CDlgActionLog* window, void* clipboardObject) override;
    void ExecuteContextMenuCommand(const unsigned* commandId, CDlgActionLog* window) override;
    int GetDoubleClickCommand() override { return static_cast<int>(kCommandProperties); }
    void DefineColumns(CVListCtrl::ColumnDefinitions& columns) override;
    bool GetColumnIds(CVListCtrl::ColumnSet& ids) override;
    bool CanAcceptData(bool fromDrag, COleDataObject* data) override;
    void AddItemsFromData(bool usePendingRows, COleDataObject* data) override;
    int PrepareAddToActionLog(const std::vector<CRow*>& items) override;
    void ResetDragCache(COleDataObject* data) override;
    // Takes a drop on the list: a left drop adds the files, a right drop shows the drop menu.
    // Always no effect, so the source never deletes anything.
    DROPEFFECT OnDrop(CWnd* window, COleDataObject* data, DROPEFFECT dropDefault, DROPEFFECT dropList,
                      CPoint point) override;
    // Without pending rows the dragged files waiting on the clipboard go as well.
    void ClearPendingItems() override;

    // The entry of a file row: a row of the same server with its UUID, name, type and size;
    // null for a row that is no file row.
    static CRowFiles* CreateEntryRow(const CRow* row);
    // The list's selected rows from startIndex on (negative: the first selected row); false
    // when nothing is selected. The rows stay the list's.
    static bool CollectSelectedRows(CVListCtrl* list, int startIndex, std::vector<CRow*>& rows);
    // The same under a wait cursor.
    static bool CollectSelectedRowsWaiting(CVListCtrl* list, int startIndex, std::vector<CRow*>& rows);

    // A files object whose source is this worker's server and whose rows all have UUIDs.
    bool IsOwnFilesObject(const ClipboardUtility::CClipboardKezFiles& object) const;

    // "Add '<name>'" for one object with a known name, else "Add <count> items", the count
    // in the user's digit grouping.
    static std::wstring GetAddItemsText(std::uint64_t count, const std::wstring* name);
    // The files decoded from the current drag.
    NVDragAndDropOptimize::CVCacheClipboardKezFiles& GetDragCache() { return m_DragCache; }

private:
    // The drop menu's add entry for the dragged files and whether it may be chosen (not for
    // files of another connected server or of one that went); false: no menu.
    bool GetDropMenuEntry(COleDataObject* data, std::wstring& text, bool& enabled);
    void DropWithRightButton(CDlgActionLog& window, COleDataObject* data);
    // Command 4: the property sheet of the focused entry's object, from the main frame.
    void ShowPropertiesOfFocusedEntry(CDlgActionLog& window);

    NVDragAndDropOptimize::CVCacheClipboardKezFiles m_DragCache;
};
