/*
 * Deletes files and folders from an archive through an action-log window.
 * OpenActionLogForSelection collects the selected rows of a list and passes them to OpenActionLog,
 * which checks the archive, opens the window and adds the rows to its worker. ProcessItem then
 * removes one row at a time from the archive and writes the outcome to the window. Both open
 * functions report through an optional result code besides the returned window.
 */
#include "gui/actionlog/ActionLogWorkerArchiveDeleteRowFiles.h"

#include "base/abstractdata/RowFiles.h"
#include "base/utilities/KezDebug.h"
#include "gui/actionlog/DlgActionLog.h"
#include "gui/actionlog/VQZMDBArchiveActionLog.h"
#include "gui/controls/VListCtrl.h"
#include "gui/platform/ui/WaitCursor.h"

CActionLogWorkerArchiveDeleteRowFiles::CActionLogWorkerArchiveDeleteRowFiles(const SFilePathParts& archivePath)
    : CActionLogWorkerArchiveRowFilesBaseForImportAndDelete(L"DeleteFromArchive", L"\\DeleteFromArchive",
                                                            L"_DeleteFromArchive", 0, archivePath)
{
}

CActionLogWorkerArchiveDeleteRowFiles::~CActionLogWorkerArchiveDeleteRowFiles() = default;

CActionLogWorkerBase* CActionLogWorkerArchiveDeleteRowFiles::Clone() const
{
    return new CActionLogWorkerArchiveDeleteRowFiles(*this);
}

SActionLogParams CActionLogWorkerArchiveDeleteRowFiles::MakeParams(const SFilePathParts& archivePath)
{
    return MakeArchiveParams(L"Delete from archive...", L"Delete from archive '" + archivePath.GetFileName() + L"'...",
                             L"&Delete", 340);
}

CDlgActionLog* CActionLogWorkerArchiveDeleteRowFiles::OpenActionLog(const std::vector<CRow*>& rows,
                                                                    const SFilePathParts& archivePath, CWnd* parent,
                                                                    int* result, bool reuse, HWND notifyWindow,
                                                                    bool archiveFlag)
{
    // The code always has somewhere to go, so callers may pass null for result and the branches
    // below need no check.
    int ignored = 0;
    int& code = result ? *result : ignored;
    code = eOpenDone;
    // Checked before a window exists, so an archive that cannot be written leaves nothing to close
    // again.
    if (!CanOpenArchiveForWriting(archivePath.GetFullPath(), true)) {
        code = eOpenNotWritable;
        return nullptr;
    }
    // Only the pointers are copied; the rows themselves remain the caller's objects.
    const std::vector<CRow*> copied = rows;
    if (copied.empty()) {
        code = eOpenNoRows;
        return nullptr;
    }
    CDlgActionLog* window = CDlgActionLog::Open(
        MakeParams(archivePath), CActionLogWorkerArchiveDeleteRowFiles(archivePath), parent, reuse, notifyWindow);
    return AddRowsToOpenedWindow(window, L"Delete from archive", copied, eOpenDone, eOpenNoWorker, code,
                                 [&](CActionLogWorkerBase* worker) {
                                     // The flag exists only in this class. For a worker of another
                                     // class the cast gives null, which is handed back in place of
                                     // a worker.
                                     auto* deleter = dynamic_cast<CActionLogWorkerArchiveDeleteRowFiles*>(worker);
                                     if (deleter)
                                         deleter->SetArchiveFlag(archiveFlag);
                                     return deleter;
                                 });
}

CDlgActionLog* CActionLogWorkerArchiveDeleteRowFiles::OpenActionLogForSelection(CVListCtrl* list,
                                                                                const SFilePathParts& archivePath,
                                                                                int firstItem, CWnd* parent,
                                                                                int* result, bool reuse,
                                                                                HWND notifyWindow, bool archiveFlag)
{
    int ignored = 0;
    int& code = result ? *result : ignored;
    code = eOpenDone;
    if (!list)
        return nullptr;
    // A negative firstItem starts at the first selected row. Otherwise the walk starts at
    // firstItem, which is taken without asking whether it is selected, and goes on to selected
    // rows after it: with 2, 4 and 7 selected and firstItem 4, rows 4 and 7 are taken.
    int index = firstItem < 0 ? list->GetNextItem(-1, LVNI_SELECTED) : firstItem;
    if (index < 0) {
        code = eOpenNoRows;
        return nullptr;
    }
    // OpenActionLog makes the same check again; asking here first avoids walking through the
    // selection for nothing.
    if (!CanOpenArchiveForWriting(archivePath.GetFullPath(), true)) {
        code = eOpenNotWritable;
        return nullptr;
    }
    if (static_cast<std::size_t>(index) >= list->GetRowCount())
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"The first item lies past the end of the list!", true);
    std::vector<CRow*> rows;
    {
        CWaitCursor wait;
        for (; index >= 0; index = list->GetNextItem(index, LVNI_SELECTED)) {
            CRow* row = static_cast<std::size_t>(index) < list->GetRowCount()
                            ? list->GetRowAt(static_cast<std::uint64_t>(index))
                            : nullptr;
            if (!row)
                return nullptr;
            rows.push_back(row);
        }
    }
    return OpenActionLog(rows, archivePath, parent, result, reuse, notifyWindow, archiveFlag);
}

bool CActionLogWorkerArchiveDeleteRowFiles::IsRunning()
{
    // An archive belongs to no server, so the question is asked with kNoServer, and a run on
    // whichever archive counts.
    return CDlgActionLog::IsWorkerRunningOnServer(kTypeName, kNoServer);
}

bool CActionLogWorkerArchiveDeleteRowFiles::ProcessItem(CDlgActionLog* window, CRow* item, bool& ok)
{
    // Without a usable file the entry ends here, and false is returned; a removal that fails
    // further down returns true with ok cleared.
    const CRowFiles* file = GetFileToProcess(window, item);
    if (!file) {
        ok = false;
        return false;
    }
    CVQZMDBArchiveActionLog* archive = GetArchive();
    bool removed = false;
    const unsigned short type = file->GetType();
    // Types 1 and 2 are removed with RemoveFolder. For others the folder UUID is passed along when
    // the row has one, which names the file within that folder; without it the file's UUID alone
    // has to do.
    if (type == 1 || type == 2)
        removed = archive->RemoveFolder(file->GetUUID(), 0);
    else if (file->HasColumn(CRowFiles::eColFolderUUID))
        removed = archive->Remove(file->GetUUID(), file->GetFolderUUID(), 0);
    else
        removed = archive->Remove(file->GetUUID(), 0);
    // Success leaves ok as the caller set it; it is only ever cleared here.
    if (removed) {
        window->SetInfo(kInfoDeleted);
    } else {
        ok = false;
        window->SetInfo(kInfoFailed);
        window->SetErrorCode(kErrorReferenced);
    }
    return true;
}
