#pragma once

// An external-files worker whose files are chosen in a modeless dialog: the dropped or given
// items (files or folders) are copied to the items in preparation and handed to the dialog,
// which makes one prepared entry per file it accepts (CreatePreparedItem) and posts the
// window's preparation-finished message when it ends; the window then hands the entries over
// or the preparation is discarded. While a preparation runs the window is not reused.

#include "gui/actionlog/ActionLogWorkerBaseExternalFiles.h"

#include <set>
#include <vector>

class CDlgActionLog;
class CRowExternalFile;

class CActionLogWorkerBaseExternalFilesWithModelessPreparation : public CActionLogWorkerBaseExternalFiles
{
public:
    using CActionLogWorkerBaseExternalFiles::CActionLogWorkerBaseExternalFiles;
    CActionLogWorkerBaseExternalFilesWithModelessPreparation(
        const CActionLogWorkerBaseExternalFilesWithModelessPreparation& other);
    ~CActionLogWorkerBaseExternalFilesWithModelessPreparation() override;

    CRowExternalFileManaged* CreatePreparedItem(const std::wstring& fullPath, const std::uint64_t* size) override;

    // The items handed to the dialog, owned by the worker; the dialog reads them while it runs.
    const std::vector<CRowExternalFile*>& GetItemsInPreparation() const { return m_vecItemsInPreparation; }

protected:
    std::vector<CRowExternalFile*> m_vecItemsInPreparation;
    // Entries made here and not yet handed over; owned until then.
    std::set<CRowExternalFileManaged*> m_setPreparedNotHandedOver;
};
