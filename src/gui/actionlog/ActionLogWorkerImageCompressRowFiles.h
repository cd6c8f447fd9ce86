#pragma once

// The worker that compresses image objects of one server in place, one entry per image, on a
// worker session of the run. Opening reads the chosen rows' folder-link counts on a borrowed
// worker session and opens the compression dialog (GetPreparationDialogs().CreateImageCompress),
// which keeps the images, may add those of the chosen folders, and puts the compression mode
// (column 4711) and the folder-link counter (4712) on every row; its finished message makes
// the entries. An entry without a mode gets the worker's mode (automatic). An entry whose
// counter is 2 or more (linked from a folder outside the chosen objects) is refused; a failed
// compression stops the run after its entry.

#include "gui/actionlog/ActionLogParams.h"
#include "gui/actionlog/ActionLogWorkerBaseRowFilesWithModelessPreparation.h"

#include <cstdint>
#include <string>
#include <vector>

class CDlgActionLog;
class CVListCtrl;
class CWnd;

class CActionLogWorkerImageCompressRowFiles : public CActionLogWorkerBaseRowFilesWithModelessPreparation
{
public:
    // The entry's compression mode (AD<unsigned short>) and its folder-link counter (AD<int>, as the dialogs count it).
    static constexpr unsigned kColCompressionMode = 4711;
    static constexpr unsigned kColFolderLinkCounter = kColFolderLinkDecrementCounter;
    static constexpr std::uint16_t kModeAuto = 5;
    // The importer's flag that makes it compress.
    static constexpr unsigned long kImporterCompressFlag = 0x20000;

    static constexpr const wchar_t* kNotAvailable =
        L"Sorry,\nchoosing the compression of images is not available in this version!";

    explicit CActionLogWorkerImageCompressRowFiles(std::uint16_t serverId);
    CActionLogWorkerImageCompressRowFiles(const CActionLogWorkerImageCompressRowFiles& other) = default;
    ~CActionLogWorkerImageCompressRowFiles() override = default;

    void DefineColumns(CVListCtrl::ColumnDefinitions& columns) override;
    CActionLogWorkerBase* Clone() const override;
    bool ProcessItem(CDlgActionLog* window, CRow* item, bool& ok) override;
    // Reads the rows' folder-link counts and opens the dialog: eAdded while it runs;
    // eCancelled without a worker session, eNotPrepared for a row that is no file row or
    // without the dialog.
    int PrepareAddToActionLogSpecialized(const std::vector<CRow*>& items) override;
    // Every prepared row without a mode gets the worker's, then all go to the window;
    // eServerGone (the rows dropped) when the server went.
    int PrepareAddToActionLog(const std::vector<CRow*>& items) override;

    // hideRecursion: the dialog does not offer the contents of folders and projects (unless a
    // single one is chosen). The rows stay the caller's. Null when no window is left open.
    static CDlgActionLog* OpenActionLog(std::uint16_t serverId, const std::vector<CRow*>& rows, CWnd* parent,
                                        bool reuse, HWND notifyWindow, bool hideRecursion);
    // The list's row at startItem (negative: the first selected one) and each next selected row.
    static CDlgActionLog* OpenActionLogForSelection(std::uint16_t serverId, CVListCtrl* list, int startItem,
                                                    CWnd* parent, bool reuse, HWND notifyWindow, bool hideRecursion);
    static SActionLogParams MakeParams(std::uint16_t serverId);
    // The text of the Error code column for a Compress answer other than 0 and 1.
    static const wchar_t* GetCompressErrorText(int result);

    std::uint16_t GetCompressionMode() const { return m_usCompressionMode; }
    void SetCompressionMode(std::uint16_t mode) { m_usCompressionMode = mode; }
    bool IsHideRecursion() const { return m_bHideRecursion; }
    void SetHideRecursion(bool hideRecursion) { m_bHideRecursion = hideRecursion; }

private:
    std::uint16_t m_usCompressionMode = kModeAuto;
    bool m_bHideRecursion = false;
};
