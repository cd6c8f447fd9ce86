#pragma once

// The client of the VR studio setups window: every row of "kez_VRStudio_Setup" of the
// toolbar's server. Filled by DoSearch, kept current from the server's row notifications,
// emptied by DoClean; counts and warnings (replication server without SysAdmin session,
// server without the feature, duplicate pairs) go to the frame's status bar. The commands
// view the selected rows, delete them, export them to a file and import a file.

#include "base/serverdata/VUpdateInDBEngineReceiverWin.h"
#include "gui/controls/StatusBarWarningPane.h"
#include "gui/controls/VListCtrl.h"
#include "gui/shell/panes/ViewWithFrameBase.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class CFMFCStatusBar;
class CKezDbServer;
class CKezVRStudioSetupsFrame;
class CMenu;
class CRowKezVRStudioSetup;
class CVKezVRStudioSetupsToolBar;

class CKezVRStudioSetupsView : public CVViewWithFrameSimpleBase<CKezVRStudioSetupsFrame>,
                               public IVUpdateInDBEngineReceiverWin
{
    DECLARE_DYNCREATE(CKezVRStudioSetupsView)

public:
    static constexpr const wchar_t* kListName = L"listcontrols\\main";
    static constexpr std::uint32_t kWarningNone = 0;
    static constexpr std::uint32_t kWarningReplication = 1;
    static constexpr std::uint32_t kWarningNotSupported = 2;
    static constexpr std::uint32_t kWarningDuplicates = 3;

    // The path the user chose; empty for Cancel. open: an existing file to read, otherwise
    // the file to write; proposal is a file name (an existing file for an open) and folder
    // the folder to start in, either may be empty.
    using PathChooser =
        std::function<std::wstring(CWnd* parent, bool open, const std::wstring& proposal, const std::wstring& folder)>;
    // The answer (a CDlgAskExtended result) to the question whether a listed setup is
    // overwritten.
    using OverwriteQuestion = std::function<UINT(CWnd* parent, const std::wstring& text)>;
    // Empty functions restore the dialogs; answers the previous one.
    static PathChooser SetPathChooser(PathChooser chooser);
    static OverwriteQuestion SetOverwriteQuestion(OverwriteQuestion question);

    // The remembered export or import file; empty when there is none.
    static std::wstring GetLastUsedExportFile();
    static bool SetLastUsedExportFile(const std::wstring& path);

    CKezVRStudioSetupsView();
    ~CKezVRStudioSetupsView() override;

    void OnInitialUpdate() override;

    // ---- Operations of the frame and the toolbar ----

    void DoSearch();
    void DoClean();
    // Opens the viewer on the selected rows; nothing unless CanView.
    void DoConfigure();
    // Asks, then deletes the selected rows.
    void OnDeleteFromLcKezVRStudioSetups();
    void DoDelete(int firstSelected);
    // What a delete tells when failed of the selected rows were not sent; empty for none.
    static std::wstring BuildDeleteFailureText(std::size_t failed, std::size_t selected);
    // True when the operation ran to its end.
    bool DoExport();
    bool DoImport();

    // True when no two rows (of the selection with selectedOnly, else of all rows) share
    // StudioID and CameraID. Over all rows it also sets or resets the duplicates warning.
    bool CheckForDuplicates(bool selectedOnly);

    void DisplayContextMenu(CPoint point, bool screen);
    // Loads menu 633 into menu and answers its popup with the items' states set for the
    // selection; null when the menu cannot be loaded.
    CMenu* PrepareContextMenu(CMenu& menu) const;
    void OnContextMenuCommands(UINT id);

    void LoadStateOfListControl(const std::wstring& key);
    void SaveStateOfListControl(const std::wstring& key);

    // A server is shown, a row selected and no warning 1 or 2: View and Export.
    bool CanView() const;
    // A server is shown and no warning 1 or 2.
    bool CanImport() const;

    // ---- Links ----

    CVKezVRStudioSetupsToolBar* GetpKezVRStudioSetupsToolBar();
    CFMFCStatusBar* GetpKezVRStudioSetupsStatusBar();

    // ---- Warning indicator ----

    void SetStatusBarWarning(std::uint32_t kind, CFMFCStatusBar* statusBar);
    void ResetStatusBarWarning(CFMFCStatusBar* statusBar);
    void ResetStatusBar();
    void OnDblclkStatusBarWarning();

    // ---- Receiver ----

    // Row notifications of the shown server's table; runs on the server's thread, so it
    // does not look at the list (the window's handlers do).
    bool OnNotification(const std::uint16_t& serverId, const SUpdateInDBEngine& item) override;
    bool IsVisible() override { return false; }

    LRESULT OnMessageIdRowNew(WPARAM wParam, LPARAM lParam);
    LRESULT OnMessageIdRowUpdate(WPARAM wParam, LPARAM lParam);
    LRESULT OnMessageIdRowDelete(WPARAM wParam, LPARAM lParam);

    // ---- State ----

    std::uint16_t GetServerId() const { return m_usServerId; }
    const std::wstring& GetServerName() const { return m_strServerName; }
    const std::wstring& GetNamingService() const { return m_strNamingService; }
    std::uint32_t GetWarning() const { return m_dwWarning; }
    bool IsBlinking() const { return m_warningPane.IsBlinking(); }
    CVListCtrl* GetListCtrl() { return m_list.GetSafeHwnd() ? &m_list : nullptr; }
    std::size_t GetSelectedCount() const;
    // The selected setup rows in list order; false (with an internal error) when a selected
    // row is of another kind.
    bool GetSelectedSetups(std::vector<CRowKezVRStudioSetup*>& rows, int first = -1);
    // The first row of the pair in list order; null when there is none.
    CRowKezVRStudioSetup* FindSetup(short studioId, short cameraId);

protected:
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    virtual void OnInitDialog();
    void OnDestroy();
    void OnTimer(UINT_PTR id);
    void OnRclickLcSetups(NMHDR* pNMHDR, LRESULT* pResult);
    void OnDblclkLcSetups(NMHDR* pNMHDR, LRESULT* pResult);
    void OnDeleteKeyLcSetups(NMHDR* pNMHDR, LRESULT* pResult);
    void OnCommandRange(UINT id);

    DECLARE_MESSAGE_MAP()

private:
    void SetCountText(std::uint64_t count, bool pluralForOne, const std::wstring& displayName);
    std::wstring ServerDisplayName() const;
    std::wstring ChoosePath(bool open, const std::wstring& proposal, const std::wstring& folder);
    UINT AskOverwrite(const std::wstring& text);

    CVListCtrl m_list;
    std::atomic<std::uint16_t> m_usServerId{0};
    std::wstring m_strServerName;
    std::wstring m_strNamingService;
    std::wstring m_strDisplayName;
    std::uint32_t m_dwWarning = kWarningNone;
    bool m_bInitialised = false;
    bool m_bRegistered = false;
    CStatusBarWarningPane m_warningPane;
};
