#pragma once

// Has the server verify files and restore the damaged ones, one entry per file, on a worker
// session of the run. Folders and projects get an entry that says they cannot be restored and
// count as done. Who may open it is the caller's decision.

#include "gui/actionlog/ActionLogParams.h"
#include "gui/actionlog/ActionLogWorkerBaseRowFiles.h"

#include <cstdint>
#include <vector>

class CDlgActionLog;
class CVListCtrl;
class CWnd;

class CActionLogWorkerRestoreRowFiles : public CActionLogWorkerBaseRowFiles
{
public:
    explicit CActionLogWorkerRestoreRowFiles(std::uint16_t serverId);
    CActionLogWorkerRestoreRowFiles(const CActionLogWorkerRestoreRowFiles& other) = default;
    ~CActionLogWorkerRestoreRowFiles() override = default;

    // The window for the rows (the caller's), or null when none opened or it closed again.
    static CDlgActionLog* OpenActionLog(std::uint16_t serverId, const std::vector<CRow*>& rows, CWnd* parent,
                                        bool reuse, HWND notifyWindow);
    // The same for the list's selection from startIndex on (negative: the first selected row);
    // null when nothing is selected.
    static CDlgActionLog* OpenActionLogForSelection(std::uint16_t serverId, CVListCtrl* list, int startIndex,
                                                    CWnd* parent, bool reuse, HWND notifyWindow);
    static SActionLogParams MakeParams(std::uint16_t serverId);

    bool HasToBePrepared(const std::vector<CRow*>&) override { return false; }
    CActionLogWorkerBase* Clone() const override;
    bool ProcessItem(CDlgActionLog* window, CRow* item, bool& ok) override;
};
