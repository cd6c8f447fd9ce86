#pragma once

// The journal window inside the main frame's journal pane: the filter pane (1) left and the
// details pane (2) right around an inner frame that holds the journal list with its toolbar
// and status bar. The window shows either one server's entries on demand (normal mode) or
// the new entries of every logged-in server as they are written (feed mode). The accessors
// answer null as soon as one link is missing. UI thread only.

#include "gui/controls/FMFCStatusBar.h"
#include "gui/controls/FMFCToolBar.h"
#include "gui/controls/KezDbServerListForCbServer.h"
#include "gui/journalwin/filter/JournalFilterHost.h"
#include "gui/shell/panes/DockablePanesManagerStandard.h"
#include "gui/shell/panes/FrameWndExStandard.h"
#include "gui/shell/panes/PanesManager.h"

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

class CCbServerInToolBar;
class CKezDbServer;
class CVJournalFrameInner;
class CVJournalView;
class CVJournalViewDetails;
class CVJournalViewFilter;

namespace kez::journalwin {

// Toolbar commands.
inline constexpr UINT kIdCbServer = 33387;
inline constexpr UINT kIdSearch = 33388;
inline constexpr UINT kIdOptimizeForExport = 33400;
inline constexpr UINT kIdImport = 33401;
inline constexpr UINT kIdExport = 33402;
inline constexpr UINT kIdBackupTask = 33403;
inline constexpr UINT kIdFeedMode = 33404;

// Bars, panes and resources.
inline constexpr UINT kIdStatusBar = 250;
inline constexpr UINT kIdToolBar = 251;
inline constexpr UINT kToolBarResource = 612;
inline constexpr UINT kIdPaneFilter = 242;
inline constexpr UINT kIdPaneDetails = 243;
inline constexpr UINT kIconFilterPane = 468;
inline constexpr UINT kIconDetailsPane = 462;
inline constexpr int kServerComboWidth = 274;
inline constexpr int kActivatedPaneMinWidth = 180;
inline constexpr int kActivatedPaneMinHeight = 80;
// The feed's queued entries go to the list at most this often, in at most this many batches.
inline constexpr std::chrono::milliseconds kFeedDrainInterval{40};
inline constexpr int kFeedDrainPasses = 100;

} // namespace kez::journalwin

class CVJournalDockablePanesManager : public CVDockablePanesManagerStandard
{
public:
    ~CVJournalDockablePanesManager() override;
    // The filter pane, then the details pane; false as soon as one cannot be made.
    bool DoCreateDockablePanes(CFrameWndEx* frame) override;
};

// The toolbar with the server combo in front. Choosing a server there selects it in the
// filter pane and starts a search; the journal view hears of each server before it leaves.
class CVJournalToolBar : public CFMFCToolBarNonFloatable, public CKezDbServerListForCbServer
{
    DECLARE_SERIAL(CVJournalToolBar)

public:
    CVJournalToolBar();
    ~CVJournalToolBar() override;

    void OnReset() override;
    CCbServerInToolBar* GetServerCombo() const;
    // The server id of the combo's selected entry: 0 none, 255 all servers.
    std::uint16_t GetSelectedServerId() const;
    void ProcessOnSelchangeCbServer();

    // The check state of a check-box button.
    bool IsButtonChecked(UINT id) const;
    void SetButtonChecked(UINT id, bool checked);

protected:
    void OnAfterChangingServer() override {}
    bool OnPreDetachServer(CKezDbServer* server) override;
    LRESULT OnAttachServerMessage(WPARAM wParam, LPARAM lParam);
    void OnDestroy();

    DECLARE_MESSAGE_MAP()

private:
    bool m_bDestroying = false;
};

class CVJournalDockablePanesManagerToolBarAndStatusBar
    : public CVDockablePanesManagerInnerStandard<CVJournalToolBar, CFMFCStatusBar>
{
public:
    ~CVJournalDockablePanesManagerToolBarAndStatusBar() override;
    unsigned GetToolBarId() override;
    unsigned GetToolBarResourceId() override;
    unsigned GetStatusBarId() override;
};

class CVJournalFrame : public CVFrameWndExStandard<CVJournalView, CVJournalDockablePanesManager,
                                                   CVJournalDockablePanesManagerToolBarAndStatusBar>,
                       public IVJournalFilterHost
{
    DECLARE_DYNCREATE(CVJournalFrame)

public:
    CVJournalFrame();
    ~CVJournalFrame() override;

    // The window in the application's main frame; null when a link is missing.
    static CVJournalFrame* GetOfApp();

    CVJournalViewFilter* GetViewFilter();
    CVJournalViewDetails* GetViewDetails();
    CVJournalFrameInner* GetFrameInner();
    CVJournalView* GetViewMain();
    CVJournalToolBar* GetToolBar();

    bool IsActive() const { return m_bActive; }
    bool IsFeedMode() override { return m_bFeedMode; }

    // Every idle update of the main frame, with whether the journal pane is visible: shown
    // after being hidden, the list starts empty in the current mode; hidden after being shown,
    // the feed stops and the search ends.
    void UpdateActivation(bool visible);
    // Enters a mode; with clean, leaving the feed mode detaches its receivers first.
    void PrepareMode(bool feedMode, bool clean);
    void CleanMode(bool wasFeedMode);
    void DoToggleBetweenNormalAndRSSFeedMode();
    // The window's receivers with one server's data.
    void AttachUpdateReceivers(const std::uint16_t& serverId);
    void DetachUpdateReceivers(const std::uint16_t& serverId);
    // The servers whose receivers are attached.
    const std::vector<std::uint16_t>& GetAttachedServers() const { return m_vecAttached; }

    // The main frame's server changes: the combos gain or lose the server; in feed mode the
    // receivers follow, and a server that leaves takes its queued entries with it.
    void OnServerAttached(std::uint16_t serverId);
    void OnServerDetached(std::uint16_t serverId);

    // The application's idle processing; true while entries remain queued.
    bool ProcessOnIdle(long idleCount);

    // The list layout below a window layout's key.
    void LoadListLayout(const std::wstring& key);
    void SaveListLayout(const std::wstring& key);

    // The toolbar's optimise-for-export check box.
    bool IsOptimizeForExport();
    void SetOptimizeForExport(bool checked);

    // F5 to F8 run the view's commands when their rules allow (taken in any case); then the
    // shortcuts of the base.
    BOOL PreTranslateMessage(MSG* pMsg) override;

    // IVJournalFilterHost
    bool CanSearch() override;
    bool HasFillThread() override;
    void StartSearch() override;
    void OnViewCommand(unsigned int command) override;
    CCbServerBase* GetToolBarServerCombo() override;

protected:
    BOOL OnCreateClient(LPCREATESTRUCT lpcs, CCreateContext* pContext) override;
    void OnDestroy();

    DECLARE_MESSAGE_MAP()

private:
    std::vector<std::uint16_t> LoggedInServers() const;

    bool m_bActive = false;
    bool m_bFeedMode = false;
    std::vector<std::uint16_t> m_vecAttached;
    std::chrono::steady_clock::time_point m_tLastDrain{};
};

class CVJournalFrameInner
    : public CVFrameWndExInnerStandard<CVJournalView, CVJournalFrame, CVJournalDockablePanesManagerToolBarAndStatusBar>
{
    DECLARE_DYNCREATE(CVJournalFrameInner)

public:
    using InnerBase =
        CVFrameWndExInnerStandard<CVJournalView, CVJournalFrame, CVJournalDockablePanesManagerToolBarAndStatusBar>;

    ~CVJournalFrameInner() override;

    CVJournalFrame* GetOuterFrame();
    CVJournalToolBar* GetJournalToolBar();

    BOOL GetToolbarButtonToolTipText(CMFCToolBarButton* pButton, std::wstring& strTTText) override;

    // Command handlers, public for the window's tests.
    void OnSelchangeCbServer();
    void OnCommandStartOrCancelSearch();
    void OnCommandStartOrCancelImport();
    void OnCommandStartOrCancelExport();
    void OnCommandDisplayBackupTaskOptions();
    void OnCommandToggleBetweenNormalAndRSSFeedMode();
    void OnUpdateCbServer(CCmdUI* pCmdUI);
    void OnUpdateSearch(CCmdUI* pCmdUI);
    void OnUpdateOptimize(CCmdUI* pCmdUI);
    void OnUpdateImport(CCmdUI* pCmdUI);
    void OnUpdateExport(CCmdUI* pCmdUI);
    void OnUpdateBackupTask(CCmdUI* pCmdUI);
    void OnUpdateFeedMode(CCmdUI* pCmdUI);
    void OnCommandOptimize();

protected:
    DECLARE_MESSAGE_MAP()
};
