#pragma once

// The worker of the informational window that lists the rows another action-log window
// refused as duplicates. It shows the columns of the source window's worker, takes no
// items by paste or drop, and its run only marks every entry as done. Every such worker is
// of one type and accepts any other as the same source, so one window collects the
// duplicates of all operations while it is open and reusable.
//
// The source worker belongs to another window; when that window goes, CDlgActionLog
// calls ForgetSource, and the forwarded operations do nothing from then on.

#include "gui/actionlog/ActionLogParams.h"
#include "gui/actionlog/ActionLogWorkerBase.h"

class CActionLogWorkerNotInserted : public CActionLogWorkerBase
{
public:
    // A null source is reported as a failed check.
    explicit CActionLogWorkerNotInserted(CActionLogWorkerBase* source);
    CActionLogWorkerNotInserted(const CActionLogWorkerNotInserted& other) = default;
    ~CActionLogWorkerNotInserted() override = default;

    // The parameters of the window that lists the duplicates of the window titled sourceTitle.
    static SActionLogParams MakeParams(const std::wstring& sourceTitle);

    void FillContextMenu(CMenu* menu, CDlgActionLog* window, void* reserved) override;
    void ExecuteContextMenuCommand(const unsigned* commandId, CDlgActionLog* window) override;
    int GetDoubleClickCommand() override;
    bool CanAddItems() override { return false; }
    void DefineColumns(CVListCtrl::ColumnDefinitions& columns) override;
    bool GetColumnIds(CVListCtrl::ColumnSet& ids) override;
    bool HasToBePrepared(const std::vector<CRow*>&) override { return false; }
    CActionLogWorkerBase* Clone() const override { return new CActionLogWorkerNotInserted(*this); }
    bool ProcessItem(CDlgActionLog* window, CRow* item, bool& ok) override;
    // Copies the rows and hands the copies to the window; the rows stay the caller's.
    int PrepareAddToActionLog(const std::vector<CRow*>& items) override;
    bool IsSameSource(const CActionLogWorkerBase* other) const override;
    DROPEFFECT OnDrop(CWnd* window, COleDataObject* data, DROPEFFECT dropDefault, DROPEFFECT dropList,
                      CPoint point) override;

    CActionLogWorkerBase* GetSource() const { return m_pSource; }
    // Clears the source pointer wherever it is source.
    void ForgetSource(const CActionLogWorkerBase* source)
    {
        if (m_pSource == source)
            m_pSource = nullptr;
    }

private:
    CActionLogWorkerBase* m_pSource;
};
