#pragma once

// Links, moves and duplicates objects inside one server, or duplicates them together with
// everything they reference. Each entry keeps the mode it was prepared with in its "Action"
// column; folders and projects are always moved. A worker towards another server (the direct
// copy between servers) takes no entries here.
//
// Pasted files take their mode from the clipboard's operation (cut moves, copy duplicates,
// link links); files without one, and an open without mode, ask the user. The paste entry of
// the context menu and the entries of the right-drop menu name the mode and the target.

#include "gui/actionlog/ActionLogCopyEtcItems.h"
#include "gui/actionlog/ActionLogWorkerBaseRowFiles.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class CWnd;

class CActionLogWorkerCopyEtcRowFiles : public CActionLogWorkerBaseRowFiles
{
public:
    static constexpr std::int32_t kColAction = 4711;
    static constexpr std::int32_t kColTargetFolder = 4714;
    static constexpr std::int32_t kColTo = 4715;
    static constexpr std::int32_t kColFrom = 4716;
    static constexpr std::int32_t kColSourceFolder = 25;
    // The right-drop menu's entries beyond the base's: add to duplicate, add to move.
    static constexpr unsigned kCommandAddToDuplicate = 5;
    static constexpr unsigned kCommandAddToMove = 6;
    // The target folder before one is set.
    static const CUUID kNoTargetFolder;

    CActionLogWorkerCopyEtcRowFiles(std::uint16_t sourceServerId, std::uint16_t targetServerId);
    CActionLogWorkerCopyEtcRowFiles(const CActionLogWorkerCopyEtcRowFiles& other);
    ~CActionLogWorkerCopyEtcRowFiles() override;

    // mode 1 link, 2 move, 3 duplicate, 4 duplicate with all references, 0xFFFFFFFF ask.
    // result, when given, receives the result of adding the rows. Null when no window stays
    // open.
    static CDlgActionLog* OpenActionLog(std::uint16_t sourceServerId, const std::vector<CRow*>& rows,
                                        std::uint16_t targetServerId, const CUUID& targetFolder, std::uint32_t mode,
                                        CWnd* parent, bool reuse, HWND notifyWindow, int* result = nullptr);
    static CDlgActionLog* OpenActionLogForSelection(std::uint16_t sourceServerId, CVListCtrl* list, int start,
                                                    std::uint16_t targetServerId, const CUUID& targetFolder,
                                                    std::uint32_t mode, CWnd* parent, bool reuse, HWND notifyWindow,
                                                    int* result = nullptr);
    // The message posted to the notify windows after an entry changed something.
    static UINT GetMessageIdCopyEtcDone();

    void FillContextMenu(CMenu* menu, CDlgActionLog* window, void* clipboardObject) override;
    // Every command first sets the mode to link; the drop menu's duplicate and move set
    // their mode and add as its link entry does.
    void ExecuteContextMenuCommand(const unsigned* commandId, CDlgActionLog* window) override;
    bool CanAcceptData(bool fromDrag, COleDataObject* data) override;
    void AddItemsFromData(bool usePendingRows, COleDataObject* data) override;
    DROPEFFECT OnDrop(CWnd* window, COleDataObject* data, DROPEFFECT dropDefault, DROPEFFECT dropList,
                      CPoint point) override;
    void DefineColumns(CVListCtrl::ColumnDefinitions& columns) override;
    bool GetColumnIds(CVListCtrl::ColumnSet& ids) override;
    CActionLogWorkerBase* Clone() const override;
    bool NeedsWorkerSession() override { return IsSameServer(); }
    bool ProcessItem(CDlgActionLog* window, CRow* item, bool& ok) override;
    int PrepareAddToActionLogSpecialized(const std::vector<CRow*>& items) override;
    int PrepareAddToActionLog(const std::vector<CRow*>& items) override;
    bool IsSameSource(const CActionLogWorkerBase* other) const override;

    // The clipboard's operation (1 move, 2 duplicate, 3 link) decides the mode without asking;
    // 0 leaves it to the question.
    int AddItemsWithOperation(DWORD operation, const std::vector<CRow*>& rows);
    // The entries of the right-drop menu for these rows: (command, text, enabled), the add
    // entries first, then a separator (command 0) and "Cancel". dragServerId is the server
    // the dragged files come from, kNoServer when it is not known.
    struct SDropMenuEntry
    {
        unsigned command;
        std::wstring text;
        bool enabled;
    };
    std::vector<SDropMenuEntry> GetDropMenuEntries(const std::vector<CRow*>& rows, std::uint16_t dragServerId);
    // The item that processing an entry row hands to the item functions; a file row without
    // a source folder gets the folders that list the file when its move or duplicate needs
    // them.
    kez::actionlog::SCopyEtcItem MakeCopyEtcItem(const CRowFiles& row) const;
    // The target text of the last prepared entry; before any, the target folder's path.
    std::wstring GetCurrentTargetText() const;

    bool IsSameServer() const { return m_targetServerId == GetSourceServerId(); }
    std::uint32_t GetMode() const { return m_mode; }
    void SetMode(std::uint32_t mode) { m_mode = mode; }
    const CUUID& GetTargetFolder() const { return m_targetFolder; }
    void SetTargetFolder(const CUUID& folder) { m_targetFolder = folder; }
    std::uint16_t GetTargetServerId() const { return m_targetServerId; }
    void SetTargetServerId(std::uint16_t id) { m_targetServerId = id; }

private:
    void SetOperationFlags(std::uint32_t flags);

    std::uint16_t m_targetServerId;
    std::uint32_t m_mode = kez::actionlog::eCopyEtcNone;
    CUUID m_targetFolder;
    // The operation flags this worker gave its window.
    std::uint32_t m_operationFlags = 0;
    kez::actionlog::CCopyEntryValues m_values;
    // Used by the processing thread only.
    kez::actionlog::SDuplicateMaps m_duplicates;
};
