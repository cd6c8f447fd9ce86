#pragma once

// Overwrites the content of one file with that of another file of the same server, one entry
// per request: the target file, with the source file, both folders and the four UUIDs as
// further columns. Opened by dropping a file onto another one; it needs no preparation and
// takes no further items, drops or clipboard data. Each entry runs on the worker session of
// the run.

#include "gui/actionlog/ActionLogParams.h"
#include "gui/actionlog/ActionLogWorkerBaseRowFiles.h"

#include <cstdint>
#include <vector>

class CDlgActionLog;
class CKezDbServer;
class CRowFiles;
class CWnd;

class CActionLogOverwriteFile : public CActionLogWorkerBaseRowFiles
{
public:
    static constexpr std::int32_t kColSourceName = 4711;
    static constexpr std::int32_t kColSourcePath = 4712;
    static constexpr std::int32_t kColTargetPath = 4713;
    static constexpr std::int32_t kColTargetUUID = 4714;
    static constexpr std::int32_t kColSourceUUID = 4715;
    static constexpr std::int32_t kColSourceFolder = 25;
    static constexpr std::int32_t kColTargetFolder = 4716;
    // The context command that shows the source file's properties.
    static constexpr unsigned kCommandSourceProperties = 5;

    explicit CActionLogOverwriteFile(std::uint16_t serverId);
    CActionLogOverwriteFile(const CActionLogOverwriteFile& other) = default;
    ~CActionLogOverwriteFile() override = default;

    // Opens or reuses a window and adds the one entry: target overwritten with source, both
    // files of the server. Null when nothing was added (the same file twice, another server,
    // the server gone, no window).
    static CDlgActionLog* OpenActionLog(std::uint16_t serverId, const CRowFiles* source, const CRowFiles* target,
                                        CWnd* parent, bool reuse, HWND notifyWindow);
    static SActionLogParams MakeParams(std::uint16_t serverId);

    void FillContextMenu(CMenu* menu, CDlgActionLog* window, void* reserved) override;
    void ExecuteContextMenuCommand(const unsigned* commandId, CDlgActionLog* window) override;
    bool CanAddItems() override { return false; }
    void DefineColumns(CVListCtrl::ColumnDefinitions& columns) override;
    bool GetColumnIds(CVListCtrl::ColumnSet& ids) override;
    bool HasToBePrepared(const std::vector<CRow*>&) override { return false; }
    CActionLogWorkerBase* Clone() const override;
    bool CanAcceptData(bool, COleDataObject*) override { return false; }
    bool ConfirmStart() override { return true; }
    bool NeedsWorkerSession() override { return true; }
    bool ProcessItem(CDlgActionLog* window, CRow* item, bool& ok) override;
    int PrepareAddToActionLog(const std::vector<CRow*>& items) override;
    bool AcceptsDrops(CVListCtrl*) override { return false; }
    UINT GetMessageIdModelessPreparationFinished() override { return 0; }
    void ClearCaches() override {}

    // The entry of a request, as OpenActionLog adds it; folder paths are read from the server.
    static CRowFiles* CreateEntry(CKezDbServer& server, const CRowFiles& source, const CRowFiles& target);
};
