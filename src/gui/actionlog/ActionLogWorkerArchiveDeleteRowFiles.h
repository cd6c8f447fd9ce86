#pragma once

// Removes objects from one archive file, one entry per object; the archive is written when
// the run ends. Works on the archive alone: no server, no worker session. With the archive
// flag each entry keeps the folder it was listed in and the object leaves that folder only.

#include "gui/actionlog/ActionLogWorkerArchiveRowFilesBaseForImportAndDelete.h"

#include <string>
#include <vector>

class CVListCtrl;

class CActionLogWorkerArchiveDeleteRowFiles : public CActionLogWorkerArchiveRowFilesBaseForImportAndDelete
{
public:
    // Results of the open functions beyond AddToActionLog's.
    enum EOpenResult : int
    {
        eOpenDone = 0,
        eOpenNoRows = 1,
        eOpenNoWorker = 6,
        eOpenNotWritable = 8,
    };
    static constexpr const char* kTypeName = "CActionLogWorkerArchiveDeleteRowFiles";
    static constexpr const wchar_t* kInfoDeleted = L"Successfully deleted!";
    static constexpr const wchar_t* kInfoFailed = L"Error occurred while deleting!";
    static constexpr const wchar_t* kErrorReferenced = L"The file is referenced.";

    explicit CActionLogWorkerArchiveDeleteRowFiles(const SFilePathParts& archivePath);
    CActionLogWorkerArchiveDeleteRowFiles(const CActionLogWorkerArchiveDeleteRowFiles&) = default;
    ~CActionLogWorkerArchiveDeleteRowFiles() override;

    // The window, or null (result, when given, tells why; 0 when no window could be opened).
    static CDlgActionLog* OpenActionLog(const std::vector<CRow*>& rows, const SFilePathParts& archivePath, CWnd* parent,
                                        int* result, bool reuse, HWND notifyWindow, bool archiveFlag);
    // The rows of the list's selection from firstItem on (-1: the first selected item).
    static CDlgActionLog* OpenActionLogForSelection(CVListCtrl* list, const SFilePathParts& archivePath, int firstItem,
                                                    CWnd* parent, int* result, bool reuse, HWND notifyWindow,
                                                    bool archiveFlag);
    // A window of this worker is processing.
    static bool IsRunning();
    static SActionLogParams MakeParams(const SFilePathParts& archivePath);

    CActionLogWorkerBase* Clone() const override;
    bool HasToBePrepared(const std::vector<CRow*>& items) override { return false; }
    bool NeedsWorkerSession() override { return false; }
    bool IsServerIndependent() const override { return true; }
    bool ProcessItem(CDlgActionLog* window, CRow* item, bool& ok) override;
};
