#pragma once

// The archive export window: writes chosen objects of one server into a new archive file on an
// export thread, or, with no objects, creates a new empty archive. The user picks the folder,
// the name (typed or from a name template), a password and whether every link name goes into
// the archive; the window shows the thread's progress, pauses, continues and cancels it, and
// asks before it closes while the export runs. UI thread only.

#include "base/abstractdata/FilePathParts.h"
#include "base/archives/VThreadArchiveExport.h"
#include "base/platform/kezdbi/VPWD.h"
#include "gui/platform/ui/Button.h"
#include "gui/platform/ui/CheckButton.h"
#include "gui/platform/ui/ColorCtrl.h"
#include "gui/platform/ui/ComboBox.h"
#include "gui/platform/ui/Edit.h"
#include "gui/platform/ui/FontCtrl.h"
#include "gui/platform/ui/Static.h"
#include "gui/shell/panes/FrameWndBase.h"
#include "gui/shell/panes/ViewWithFrameBase.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class CRowFiles;
class CVFrameArchiveExport;

class CVViewArchiveExport : public CVViewWithFrameSimpleBase<CVFrameArchiveExport>
{
public:
    static constexpr UINT kTemplateId = 696;
    // The form's design size in dialog units.
    static constexpr int kTemplateWidth = 314;
    static constexpr int kTemplateHeight = 118;
    static constexpr COLORREF kNoteColor = RGB(233, 131, 0);
    static constexpr COLORREF kErrorColor = RGB(255, 0, 0);

    enum EControlId : UINT
    {
        kIdStFolder = 3078,
        kIdCbArchivePath = 3079,
        kIdPbBrowse = 3080,
        kIdStTemplates = 3081,
        kIdCbTemplates = 3082,
        kIdStName = 3083,
        kIdEdArchiveName = 3084,
        kIdEdExtension = 3085,
        kIdStProgress = 3086,
        kIdProgress = 3087,
        kIdStNote = 3088,
        kIdNote = 3089,
        kIdPbExport = 3090,
        kIdPbCancel = 3091,
        kIdCbAllLinkNames = 3105,
        kIdPbApplyPassword = 33770,
    };

    using CLabel = CColorCtrl<CFontCtrl<CStatic>>;

    CVViewArchiveExport();
    ~CVViewArchiveExport() override;

    void OnInitialUpdate() override;

    // "Export" is enabled exactly when the path's folder, name and extension are set.
    void EnDisablePbExport();
    // The checks of the target in order; the first failing one shows its message (when asked)
    // and answers false.
    bool ValidateTarget(bool showMessages);
    // The inputs are locked and the progress shown; record puts the folder first in the
    // recently used ones.
    void OnExportStarted(bool record);
    // Moves the default-button mark from one button to the other.
    void SetDefaultButton(CButton& from, CButton& to);

    // The handlers of the form's controls.
    void OnCbnSelchangeCbArchivePath();
    void OnBnClickedPbBrowse();
    void OnCbnSelchangeCbTemplates();
    void OnEnChangeEdArchiveName();
    void OnBnClickedPbApplyPassword();
    void OnBnClickedPbExport();
    void OnBnClickedPbCancel();

    // For the frame and for tests.
    CComboBox& GetFolderList() { return m_cbArchivePath; }
    CComboBox& GetTemplateList() { return m_cbTemplates; }
    CEdit& GetNameEdit() { return m_edArchiveName; }
    CEdit& GetExtensionEdit() { return m_edExtension; }
    CButton& GetExportButton() { return m_pbExport; }
    CButton& GetCancelButton() { return m_pbCancel; }
    CButton& GetBrowseButton() { return m_pbBrowse; }
    CButton& GetPasswordButton() { return m_pbApplyPassword; }
    CCheckButton& GetAllLinkNamesCheck() { return m_cbAllLinkNames; }
    CLabel& GetProgressCaption() { return m_stProgress; }
    CLabel& GetProgressLine() { return m_stProgressLine; }
    CLabel& GetNoteCaption() { return m_stNote; }
    CLabel& GetNoteText() { return m_stNoteText; }
    const CVPWD& GetPassword() const { return m_password; }
    void SetPassword(const CVPWD& password) { m_password = password; }
    UINT GetDefaultButtonId() const { return m_uiDefaultId; }
    // The note caption and text in the note colour, or red for errors.
    void ColorNote(bool error);

    // The name of a template evaluated now in the context of the only logged-in server.
    static std::wstring EvaluateTemplate(const std::wstring& nameTemplate);
    // Not empty and none of : \ / | * " ? < >.
    static bool IsValidName(const std::wstring& name);

protected:
    int OnCreate(LPCREATESTRUCT lpCreateStruct);
    void OnInitDialog();

    DECLARE_MESSAGE_MAP()

private:
    bool IsNewArchiveMode();
    SFilePathParts* GetPath();
    bool CreateControls(bool newArchive);
    void SelectFolderInList(const std::wstring& folder);
    // Creates the empty archive of the new-archive mode.
    void CreateNewArchive();

    CStatic m_stFolder;
    CComboBox m_cbArchivePath;
    CButton m_pbBrowse;
    CStatic m_stTemplates;
    CComboBox m_cbTemplates;
    CStatic m_stName;
    CEdit m_edArchiveName;
    CEdit m_edExtension;
    CLabel m_stProgress;
    CLabel m_stProgressLine;
    CLabel m_stNote;
    CLabel m_stNoteText;
    CButton m_pbApplyPassword;
    CCheckButton m_cbAllLinkNames;
    CButton m_pbExport;
    CButton m_pbCancel;

    CVPWD m_password;
    bool m_bAllLinkNames = true;
    UINT m_uiDefaultId = kIdPbExport;
};

class CVFrameArchiveExport : public CVFrameWnd<CVViewArchiveExport>, public IVArchiveExportWindow
{
public:
    // "CVFrameArchiveExport::m_stcuiMessage": WPARAM a heap SFilePathParts of the created
    // archive, owned by the receiver; LPARAM 0.
    static const UINT m_stcuiMessage;

    static constexpr int kExportWidth = 600;
    static constexpr int kExportHeight = 240;

    // Export of copies of the objects.
    CVFrameArchiveExport(std::uint16_t serverId, const std::vector<const CRowFiles*>& objects,
                         const SFilePathParts& archivePath);
    // A new empty archive; notifyWindow (may be null) is told of it.
    CVFrameArchiveExport(const SFilePathParts& archivePath, HWND notifyWindow);
    ~CVFrameArchiveExport() override;

    // The frame, or null when its window cannot be created. Positioned: a pop-up window at the
    // position (kept inside the work area), else a child window.
    static CVFrameArchiveExport* CreateFrameArchiveExport(std::uint16_t serverId,
                                                          const std::vector<const CRowFiles*>& objects,
                                                          const SFilePathParts& archivePath, CWnd* parent,
                                                          bool positioned, POINT position, SIZE size);
    static CVFrameArchiveExport* CreateFrameNewArchive(const SFilePathParts& archivePath, CWnd* parent,
                                                       HWND notifyWindow, POINT position, SIZE size);

    // The registry of the open export windows (see ArchiveFrames.h).
    static bool DisplayFrame(std::uint16_t serverId, const std::vector<const CRowFiles*>& objects,
                             const std::wstring& name, CWnd* parent, const std::wstring& folder, POINT position);
    static void StopFramesOfServer(std::uint16_t serverId);
    static std::size_t ShowRunningFrames(std::uint16_t serverId,
                                         std::map<std::uint16_t, std::vector<std::wstring>>* names);
    static bool UnregisterFrame(CVFrameArchiveExport* frame);
    static bool IsRegistered(const CVFrameArchiveExport* frame);
    static std::size_t RegisteredCount();

    bool StartExporting();
    bool PauseThread();
    bool ContinueThread();
    // A test borrow of a worker session; on failure the running archive windows of the server
    // are shown and the reason is told.
    static bool TryAcquireWorkerSession(std::uint16_t serverId);
    static bool GetAcquireWorkerSessionErrorString(std::uint32_t state, std::uint16_t serverId, std::wstring& text,
                                                   bool continued)
    {
        return CVThreadArchiveExport::GetAcquireWorkerSessionErrorString(state, serverId, text, continued);
    }

    bool IsThreadRunning() const;
    bool IsThreadStopping() const;
    bool IsThreadPausing() const;
    // Stops and waits for the thread when the frame exports from that server.
    bool StopIfOfServer(std::uint16_t serverId);

    bool IsNewArchiveMode() const { return m_vecObjects.empty(); }
    std::uint16_t GetServerId() const { return m_usServerId; }
    SFilePathParts& GetPath() { return m_archivePath; }
    const SFilePathParts* GetArchivePath() const { return &m_archivePath; }
    const std::vector<const CRowFiles*>& GetObjects() const { return m_vecObjects; }
    HWND GetNotifyWindow() const { return m_hNotifyWindow; }
    bool GetAllLinkNames() const { return m_bAllLinkNames; }
    void SetAllLinkNames(bool all) { m_bAllLinkNames = all; }
    void SetPassword(const CVPWD& password) { m_password = password; }
    const CVPWD& GetPassword() const { return m_password; }
    CVThreadArchiveExport* GetThread() const { return m_pThread.get(); }

    // IVQZMArchiveUpdateReceiverWin
    const HWND* GetWnd() override { return &m_hWnd; }
    void OnNotifyMessage(const SArchiveUpdateRecord& record) override;
    void OnFileErrorMessage(const SArchiveUpdateRecord& record) override;
    void OnRestoreMessage(const SArchiveUpdateRecord& record) override;
    // IVExecuteSessionThread
    bool CanStopThread() override { return true; }
    void DoStopThread() override;
    void WaitForThreadEnd() override;
    // IVArchiveExportWindow
    void RememberArchivePassword(const std::wstring& fullPath, const CVPWD& password) override;

    int OnCreate(LPCREATESTRUCT lpCreateStruct);
    void OnDestroy();
    void OnClose();

protected:
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;

    LRESULT OnMessageThread(WPARAM wParam, LPARAM lParam);
    LRESULT OnMessageUpdate(WPARAM wParam, LPARAM lParam);

    DECLARE_MESSAGE_MAP()

private:
    static bool Place(CVFrameArchiveExport* frame, const std::wstring& title, CWnd* parent, bool positioned,
                      POINT position, SIZE size);
    void SetProgress(const std::wstring& text);
    void HandleSessionError(std::uint32_t type, const std::wstring& text);
    void HandleFinished(std::uint32_t result);

    std::uint16_t m_usServerId = 0;
    SFilePathParts m_archivePath;
    std::vector<std::unique_ptr<CRowFiles>> m_vecRows;
    std::vector<const CRowFiles*> m_vecObjects;
    bool m_bAllLinkNames = true;
    std::unique_ptr<CVThreadArchiveExport> m_pThread;
    std::wstring m_strSavedProgress;
    HWND m_hNotifyWindow = nullptr;
    CVPWD m_password;
};
