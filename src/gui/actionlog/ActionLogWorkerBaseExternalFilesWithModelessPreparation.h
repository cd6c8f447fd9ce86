#pragma once

// An external-files worker whose files are chosen in a modeless dialog: the dropped or given
// items (files or folders) are copied to the items in preparation and handed to the dialog,
// which makes one prepared entry per file it accepts (CreatePreparedItem) and posts the
// window's preparation-finished message when it ends; the window then hands the entries over
// or the preparation is discarded. While a preparation runs the window is not reused.

#include "base/platform/win/WinTypes.h"
#include "gui/actionlog/ActionLogWorkerBaseExternalFiles.h"

#include <set>
#include <vector>

class CDlgActionLog;
class CRow;
class CRowExternalFile;

class CActionLogWorkerBaseExternalFilesWithModelessPreparation : public CActionLogWorkerBaseExternalFiles
{
public:
    using CActionLogWorkerBaseExternalFiles::CActionLogWorkerBaseExternalFiles;
    CActionLogWorkerBaseExternalFilesWithModelessPreparation(
        const CActionLogWorkerBaseExternalFilesWithModelessPreparation& other);
    ~CActionLogWorkerBaseExternalFilesWithModelessPreparation() override;

    CRowExternalFileManaged* CreatePreparedItem(const std::wstring& fullPath, const std::uint64_t* size) override;

    bool IsPreparationModeless() override { return true; }
    // Copies the items and opens the dialog: eAdded while it runs, eNotPrepared otherwise.
    int PrepareAddToActionLogSpecialized(const std::vector<CRow*>& items) override;
    // The window's call after the dialog reported entries (no items): hands them to the
    // window (eAdded), or eServerGone after telling the user.
    int PrepareAddToActionLog(const std::vector<CRow*>& items) override;
    // Destroys the items in preparation and the entries not handed over.
    void ClearModelessPreparation() override;
    // The same server, and no preparation under way here.
    bool IsSameSource(const CActionLogWorkerBase* other) const override;

    // The item's copy; null for an item whose copy is no external file.
    static CRowExternalFile* CloneExternalFileRow(const CRow* item);
    // Opens the dialog over the items in preparation that calls CreatePreparedItem for each
    // file it accepts and posts *finishedMessage to window (wParam 1 with entries, 0 without);
    // false when no dialog was made.
    virtual bool CreateModelessPreparationDialog(CDlgActionLog* window, const UINT* finishedMessage,
                                                 CActionLogWorkerBaseExternalFilesWithModelessPreparation* worker,
                                                 std::uint16_t serverId) = 0;

    // The items handed to the dialog, owned by the worker; the dialog reads them while it runs.
    const std::vector<CRowExternalFile*>& GetItemsInPreparation() const { return m_vecItemsInPreparation; }

protected:
    // After a hand-over: the items destroyed, the entries the window's now.
    void EndPreparationHandedOver();

    std::vector<CRowExternalFile*> m_vecItemsInPreparation;
    // Entries made here and not yet handed over; owned until then.
    std::set<CRowExternalFileManaged*> m_setPreparedNotHandedOver;
};
