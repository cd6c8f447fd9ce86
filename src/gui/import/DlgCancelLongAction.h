#pragma once

// The import dialog's long steps: a small modeless window (template 266) that runs one step
// on a worker thread of its own, can be cancelled with its Cancel button, and when the
// worker has ended closes itself and posts "KezImportDlgCancleLongActionOK" or
// "KezImportDlgCancelLongActionCanceled" (wParam the action code, lParam 0) to its parent,
// which then deletes the object.

#include "base/import2x/ArchiveContent.h"
#include "base/platform/win/WinTypes.h"
#include "gui/import/TreeFillerInfoForStandardDialog.h"
#include "gui/platform/ui/Button.h"
#include "gui/platform/ui/Dialog.h"
#include "gui/platform/ui/Gdi.h"
#include "gui/platform/ui/ProgressBar.h"
#include "gui/platform/ui/Static.h"
#include "gui/platform/ui/StatusBarCtrl.h"
#include "gui/platform/ui/TreeViewDefs.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>

class CDlgImport;
class CVTreeCtrlEx;
class CWinThread;

// The registered ids of the two result messages.
UINT GetLongActionOkMessage();       // "KezImportDlgCancleLongActionOK"
UINT GetLongActionCanceledMessage(); // "KezImportDlgCancelLongActionCanceled"

class CDlgCancelLongAction : public CDialog
{
public:
    CDlgCancelLongAction(CWnd* pParent, std::uint64_t actionCode);
    ~CDlgCancelLongAction() override;

    // Sets the cancel flag; the window stays until the worker has ended.
    void DoCancelStuff();
    // The timer: once the worker has ended, closes the window and posts the result.
    void DoTimerStuff(UINT_PTR timerId);

    std::uint64_t GetActionCode() const { return m_nActionCode; }
    bool IsCancelRequested() const { return m_ucCancel != 0; }
    volatile std::uint8_t* GetCancelFlag() { return &m_ucCancel; }

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    void OnCancel() override;
    void OnTimer(UINT_PTR nIDEvent);
    // Common start: icons, caption, main text, the other texts cleared, the worker started
    // (fn(this) on a thread of its own), the timer, the window shown.
    BOOL StartLongAction(const std::wstring& caption, const std::wstring& mainText, UINT timerMs, UINT (*work)(LPVOID));
    // Its two halves: the controls, icons and texts; then worker, timer and showing.
    void PrepareLongAction(const std::wstring& caption, const std::wstring& mainText);
    BOOL StartWorkerAndTimer(UINT timerMs, UINT (*work)(LPVOID));
    // Creates the window from template 266 (modeless, owner the parent).
    BOOL CreateLongActionWindow();
    // The worker's last act.
    // The worker's last act: lets go of the object and wakes the window, which closes at once
    // instead of at its next timer tick.
    void WorkEnded();
    LRESULT OnWorkEnded(WPARAM wParam, LPARAM lParam);
    // For destructors: a worker still running is told to stop and served until it has
    // ended, so it never touches a member that is gone; no result is posted any more.
    void StopWorker();
    // The controls of template 266, in dialog units.
    void CreateControls();
    void OnPbCancel();

    DECLARE_MESSAGE_MAP()

    CButton m_pbCancel; // 1306
    CStatic m_stPicture;
    CBitmap m_bmPicture;

public:
    CWnd* m_pParent;
    std::uint64_t m_nActionCode;
    std::atomic<CWinThread*> m_pWorker{nullptr};
    UINT_PTR m_nTimer = 0;
    volatile std::uint8_t m_ucCancel = 0;

    CStatic m_stFramed; // 1311
    CStatic m_stHeader; // 1308
    CStatic m_stStatus; // 1307
    CStatic m_stSecond; // 1305
    CStatic m_stMain;   // 1304
};

// Top of the selection tree from a data folder or an archives folder.
struct SLoadFolderFileStructureRequest
{
    CVTreeCtrlEx* pTree = nullptr;
    std::wstring strFolder;
    HTREEITEM hParent = TVI_ROOT;
    bool bArchiveMode = false;
    bool bChecked = false;
    bool bRecurse = false;
    std::set<std::wstring> setNames;
};

class CDlgLoadFolderFileStructure : public CDlgCancelLongAction
{
public:
    CDlgLoadFolderFileStructure(CWnd* pParent, std::uint64_t actionCode, SLoadFolderFileStructureRequest request);
    ~CDlgLoadFolderFileStructure() override;
    static UINT Work(LPVOID pDlg);

protected:
    BOOL OnInitDialog() override;

public:
    SLoadFolderFileStructureRequest m_request;
    CTreeFillerInfoForStandardDialog m_info{&m_stStatus, &m_stHeader, &m_stFramed};
};

// Every checked, not yet filled folder and archive of the tree, from disk or a list file.
struct SFillTreeRequest
{
    CVTreeCtrlEx* pTree = nullptr;
    HTREEITEM hRoot = TVI_ROOT;
    std::wstring strPath;
    // 0 disk, 1 list file.
    std::uint32_t uiSource = 0;
    int iListFile = -1;
    // 0: no progress bar.
    std::uint32_t uiProgressMax = 0;
    std::uint32_t uiArchiveMode = 0;
};

class CDlgFillTree : public CDlgCancelLongAction
{
public:
    CDlgFillTree(CWnd* pParent, std::uint64_t actionCode, SFillTreeRequest request);
    ~CDlgFillTree() override;
    static UINT Work(LPVOID pDlg);
    void DoFill(CTreeFillerBase& filler, CVTreeCtrlEx& tree, HTREEITEM item, bool archiveDiskMode);

protected:
    BOOL OnInitDialog() override;

public:
    SFillTreeRequest m_request;
    std::unique_ptr<CStatusBarCtrl> m_pStatusBar;
    CProgressBar m_progress;
    CTreeFillerInfoForStandardDialog m_info{&m_stStatus, &m_stHeader, &m_stFramed};
};

// The checked archives, or their checked entries, into the temporary folder.
struct SExtractFilesFromArchiveRequest
{
    CVTreeCtrlEx* pTree = nullptr;
    bool bResume = false;
    std::wstring strSourceFolder;
};

class CDlgExtractFilesFromArchive : public CDlgCancelLongAction
{
public:
    class CUserDataForCallbackForWriteArchiveToDisk;

    CDlgExtractFilesFromArchive(CDlgImport* pParent, std::uint64_t actionCode, SExtractFilesFromArchiveRequest request);
    ~CDlgExtractFilesFromArchive() override;
    static UINT Work(LPVOID pDlg);
    void DoExtract();
    static void CallbackForWriteArchiveToDisk(const Kez26Utilities::SArchiveObjectInfo& info,
                                              Kez26Utilities::SArchiveWriteControl* control,
                                              Kez26Utilities::CCallbackUserData* userData);

protected:
    BOOL OnInitDialog() override;

public:
    SExtractFilesFromArchiveRequest m_request;
};

// On resume: the entries still to import of each archive into the temporary folder.
struct SExtractFilesToImportFromArchiveRequest
{
    std::map<std::wstring, std::set<std::wstring>>* pArchives = nullptr;
    const std::wstring* pTempFolder = nullptr;
    std::size_t nSourceFolderLength = 0;
};

class CDlgExtractFilesToImportFromArchive : public CDlgCancelLongAction
{
public:
    class CUserDataForCallbackForWriteArchiveToDisk;

    CDlgExtractFilesToImportFromArchive(CWnd* pParent, std::uint64_t actionCode,
                                        const SExtractFilesToImportFromArchiveRequest& request);
    ~CDlgExtractFilesToImportFromArchive() override;
    static UINT Work(LPVOID pDlg);
    void DoExtract();
    static void CallbackForWriteArchiveToDisk(const Kez26Utilities::SArchiveObjectInfo& info,
                                              Kez26Utilities::SArchiveWriteControl* control,
                                              Kez26Utilities::CCallbackUserData* userData);

protected:
    BOOL OnInitDialog() override;

public:
    SExtractFilesToImportFromArchiveRequest m_request;
};
