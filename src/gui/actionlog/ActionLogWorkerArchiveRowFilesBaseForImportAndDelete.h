#pragma once

// The archive workers whose items are objects inside their archive (import and delete): a
// context menu with a paste entry and the properties of an archive object, and pasting or
// dropping items copied or dragged out of the same archive. Copied archive items carry the
// full path of their archive as their source; only items of this worker's archive are taken.

#include "gui/actionlog/ActionLogWorkerArchiveRowFilesBase.h"

class CActionLogWorkerArchiveRowFilesBaseForImportAndDelete : public CActionLogWorkerArchiveRowFilesBase
{
public:
    using CActionLogWorkerArchiveRowFilesBase::CActionLogWorkerArchiveRowFilesBase;
    CActionLogWorkerArchiveRowFilesBaseForImportAndDelete(
        const CActionLogWorkerArchiveRowFilesBaseForImportAndDelete&) = default;
    ~CActionLogWorkerArchiveRowFilesBaseForImportAndDelete() override = default;

    void FillContextMenu(CMenu* menu, CDlgActionLog* window, void* clipboardObject) override;
    // 4 shows the properties of the focused entry's object; the rest go to the file-row base.
    void ExecuteContextMenuCommand(const unsigned* commandId, CDlgActionLog* window) override;
    bool CanAcceptData(bool fromDrag, COleDataObject* data) override;
    void AddItemsFromData(bool usePendingRows, COleDataObject* data) override;
    DROPEFFECT OnDrop(CWnd* window, COleDataObject* data, DROPEFFECT dropDefault, DROPEFFECT dropList,
                      CPoint point) override;

    // Whether a copied or dragged item set came out of this worker's archive.
    bool IsOwnArchiveSource(const std::wstring& source) const;
    bool ArchiveExists() const;

private:
    // The focused entry's object; null without one.
    static const CRowFiles* FocusedRow(CDlgActionLog& window);
    void ShowArchiveGone() const;
    void DropWithRightButton(CDlgActionLog& window, COleDataObject* data);
};
