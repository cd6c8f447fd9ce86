#pragma once

// The archive import window: the user picks the archive's folder and file and the two import
// options, presses "Import", and the window runs the import thread, shows its progress, lets
// it be paused, continued and cancelled, and reports the end. Several can be open, each for
// one server; the open ones are kept in a registry.

#include "base/abstractdata/FilePathParts.h"
#include "base/archives/VQZMArchiveUpdateReceiverWin.h"
#include "base/archives/VThreadArchiveImport.h"
#include "base/platform/dbcommon/UUID.h"
#include "base/servers/VExecuteSessionThread.h"
#include "base/utilities/FileSearcher.h"
#include "gui/archiveswindow/transfer/ArchiveFrameRegistry.h"
#include "gui/platform/ui/Button.h"
#include "gui/platform/ui/CheckButton.h"
#include "gui/platform/ui/ColorCtrl.h"
#include "gui/platform/ui/ComboBox.h"
#include "gui/platform/ui/Static.h"
#include "gui/shell/panes/FrameWndBase.h"
#include "gui/shell/panes/ViewWithFrameBase.h"

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

class CVFrameArchiveImport;

// Lists the archive files of one folder: their names, and the ones written and read last.
class CFileSearcherKez3xArchives : public CFileSearcher
{
public:
    bool OnFileFound(const std::wstring& folder, const SFileSearcher::SFoundFile& file) override;
    void ResetResults() override;

    std::set<std::wstring> m_names;
    std::wstring m_strLastWritten;
    __int64 m_lastWritten = 0;
    std::wstring m_strLastAccessed;
    __int64 m_lastAccessed = 0;
};

class CVViewArchiveImport : public CVViewWithFrameSimpleBase<CVFrameArchiveImport>
{
public:
    static constexpr UINT IDD = 697;
    enum EControl : UINT
    {
        IDC_ST_FOLDER = 3120,
        IDC_CB_ARCHIVE_PATH = 3121,
        IDC_PB_BROWSE = 3122,
        IDC_ST_NAME = 3123,
        IDC_CB_ARCHIVE_NAME = 3124,
        IDC_CB_OVERWRITE = 3125,
        IDC_CB_BY_NAME = 3126,
        IDC_ST_PROGRESS_CAPTION = 3127,
        IDC_ST_PROGRESS = 3128,
        IDC_ST_NOTE_CAPTION = 3129,
        IDC_ST_NOTE = 3130,
        IDC_PB_IMPORT = 3131,
        IDC_PB_CANCEL = 3132,
    };
    static constexpr COLORREF kNoteColor = RGB(233, 131, 0);
    static constexpr COLORREF kErrorColor = RGB(255, 0, 0);
    static constexpr int kWidthDlu = 240;
    static constexpr int kHeightDlu = 130;

    CVViewArchiveImport();
    ~CVViewArchiveImport() override;

    void OnInitialUpdate() override;
    void EnDisablePbImport();
    // Fills the name list with the archives of the folder and makes the path's name the
    // given one, or the archive written last.
    void FillCbArchiveNameAndPrepareCorrectUsage(const std::wstring& folder, const std::wstring& name);
    void OnImportStarted(bool recordFolder);

    void OnCbnSelchangeCbArchivePath();
    void OnCbnSelchangeCbArchiveName();
    void OnBnClickedPbBrowse();
    void OnBnClickedPbImport();
    void OnBnClickedCbCheckForExistingByName();
    void OnBnClickedPbCancel();

    CComboBox& GetFolderList() { return m_cbArchivePath; }
    CComboBox& GetNameList() { return m_cbArchiveName; }
    CButton& GetBrowseButton() { return m_pbBrowse; }
    CCheckButton& GetByNameCheck() { return m_chkByName; }
    CCheckButton& GetOverwriteCheck() { return m_chkOverwrite; }
    CColorCtrl<CStatic>& GetProgressCaption() { return m_stProgressCaption; }
    CColorCtrl<CStatic>& GetProgress() { return m_stProgress; }
    CColorCtrl<CStatic>& GetNoteCaption() { return m_stNoteCaption; }
    CColorCtrl<CStatic>& GetNote() { return m_stNote; }
    CButton& GetImportButton() { return m_pbImport; }
    CButton& GetCancelButton() { return m_pbCancel; }
    // Makes the button the default one instead of the other.
    static void MakeDefault(CButton& button, CButton& other);

protected:
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    void OnInitDialog();

    DECLARE_MESSAGE_MAP()

private:
    void CreateControls();
    void ShowProgressLabels(bool show);

    bool m_bInitialised = false;
    CStatic m_stFolder;
    CComboBox m_cbArchivePath;
    CButton m_pbBrowse;
    CStatic m_stName;
    CComboBox m_cbArchiveName;
    CCheckButton m_chkByName;
    CCheckButton m_chkOverwrite;
    CColorCtrl<CStatic> m_stProgressCaption;
    CColorCtrl<CStatic> m_stProgress;
    CColorCtrl<CStatic> m_stNoteCaption;
    CColorCtrl<CStatic> m_stNote;
    CButton m_pbImport;
    CButton m_pbCancel;
};

class CVFrameArchiveImport : public CVFrameWnd<CVViewArchiveImport>,
                             public IVQZMArchiveUpdateReceiverWin,
                             public IVExecuteSessionThread
{
public:
    using Registry = CArchiveFrameRegistry<CVFrameArchiveImport>;
    static constexpr int kWidth = 600;
    static constexpr int kHeight = 250;
    static constexpr DWORD kStylePositioned = 0x96CF0000;
    static constexpr DWORD kExStylePositioned = 0x40000;
    static constexpr DWORD kStyleChild = 0x56000000;

    static const wchar_t* const kPause;
    static const wchar_t* const kPausing;
    static const wchar_t* const kContinue;
    static const wchar_t* const kCanceling;

    CVFrameArchiveImport(std::uint16_t serverId, const CUUID& folderId, std::vector<SFilePathParts> archivePaths);
    ~CVFrameArchiveImport() override;

    // The window over the parent, or null when it cannot be created.
    static CVFrameArchiveImport* CreateFrameArchiveImport(std::uint16_t serverId, const CUUID& folderId,
                                                          const std::vector<SFilePathParts>& archivePaths, CWnd* parent,
                                                          bool positioned, POINT position, SIZE size);
    // Opens a window for the archive of folder and name (either may be empty) and registers it.
    static bool DisplayFrame(std::uint16_t serverId, const CUUID& folderId, CWnd* parent, const std::wstring& folder,
                             const std::wstring& name, POINT position);
    static void StopFramesOfServer(std::uint16_t serverId);
    static std::size_t ShowRunningFrames(std::uint16_t serverId,
                                         std::map<std::uint16_t, std::vector<std::wstring>>* names);
    static bool UnregisterFrame(CVFrameArchiveImport* frame);
    static Registry& GetRegistry();

    // Borrows a worker session of the server and gives it back; on failure brings the
    // server's running transfer windows into view and tells the user.
    static bool TryAcquireWorkerSession(std::uint16_t serverId);
    static bool GetAcquireWorkerSessionErrorString(std::uint32_t state, std::uint16_t serverId, std::wstring& text,
                                                   bool continued);

    bool StartImporting();
    bool PauseThread();
    bool ContinueThread();
    void GetThreadState(bool& running, bool* stopping, bool* pauseRequested) const;
    bool IsThreadRunning() const;
    bool IsThreadStopping() const;
    bool IsThreadPausing() const;
    bool StopIfOfServer(std::uint16_t serverId);

    // The archive chosen so far; null when the window holds none.
    const SFilePathParts* GetArchivePath() const { return m_paths.empty() ? nullptr : &m_paths.front(); }
    SFilePathParts* GetArchivePath() { return m_paths.empty() ? nullptr : &m_paths.front(); }
    std::size_t GetArchivePathCount() const { return m_paths.size(); }
    // Whether the single path is complete (an archive can be imported from it).
    bool HasCompletePath() const;
    std::uint16_t GetServerId() const { return m_uiServerId; }
    const CUUID& GetFolderId() const { return m_folderId; }
    CVThreadArchiveImport* GetThread() const { return m_pThread.get(); }
    CVViewArchiveImport* GetImportView() { return GetViewTyped(); }

    // IVQZMArchiveUpdateReceiverWin
    const HWND* GetWnd() override { return &m_hWnd; }
    void OnNotifyMessage(const SArchiveUpdateRecord& record) override;
    void OnFileErrorMessage(const SArchiveUpdateRecord& record) override;
    void OnRestoreMessage(const SArchiveUpdateRecord& record) override;

    // IVExecuteSessionThread
    bool CanStopThread() override { return true; }
    void DoStopThread() override;
    void WaitForThreadEnd() override;

    bool CanClosePane() override { return true; }

    int OnCreate(LPCREATESTRUCT lpCreateStruct);
    void OnDestroy();
    void OnClose();
    LRESULT OnMessageThread(WPARAM wParam, LPARAM lParam);
    LRESULT OnMessageUpdate(WPARAM wParam, LPARAM lParam);

protected:
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;

    DECLARE_MESSAGE_MAP()

private:
    void OnMessageNoSession(const CVThreadArchiveImport::SMessageBase& message);
    void OnMessageFinished(std::uint32_t result);

    std::uint16_t m_uiServerId;
    std::vector<SFilePathParts> m_paths;
    CUUID m_folderId;
    std::unique_ptr<CVThreadArchiveImport> m_pThread;
    std::wstring m_strSavedProgress;
    bool m_bAsking = false;
    bool m_bClosePending = false;
};
