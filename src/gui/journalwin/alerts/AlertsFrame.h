#pragma once

// The alerts window: a top-level frame titled "Alerts" (managed window 714) with the alerts
// toolbar, a three-pane status bar whose middle pane is the warning indicator, and the
// alerts list as its view. The list is read and follows the server only while the window is
// active (visible, after the main frame's next idle pass).

#include "gui/controls/WindowsManager.h"
#include "gui/journalwin/alerts/AlertsToolBar.h"
#include "gui/journalwin/alerts/AlertsView.h"
#include "gui/platform/ui/MinMaxInfo.h"
#include "gui/shell/panes/FrameWndBase.h"

#include <string>

class CKezDbServer;

class CAlertsFrame : public CVFrameWndEx<CAlertsView, CVAlertsDockablePanesManagerToolBarAndStatusBar>,
                     public IVWindowManaged
{
public:
    static constexpr const wchar_t* kLayoutKey = L"settings\\alerts\\layout";
    static constexpr int kDefaultWidth = 800;
    static constexpr int kDefaultHeight = 600;
    static constexpr int kMinimumWidth = 532;
    static constexpr int kMinimumHeight = 148;
    static constexpr int kStatusPaneWidth2 = 140;
    static constexpr int kContextMenuOffset = 4;

    CAlertsFrame();
    ~CAlertsFrame() override;

    // Opens the window, or brings the open one forward. A null parent is the main window.
    static void Display(CWnd* pParent);
    // The open alerts window; null when there is none.
    static CAlertsFrame* FindOpen();

    BOOL PreTranslateMessage(MSG* pMsg) override;
    BOOL GetToolbarButtonToolTipText(CMFCToolBarButton* pButton, std::wstring& strTTText) override;

    // IVWindowManaged
    bool OnServerAttached(const HWND* windowHandleLocation, const unsigned short* serverHandle, bool flag) override;
    bool OnServerDetached(const unsigned short* serverHandle, bool flag) override;
    // Active follows the frame's visibility: a shown frame fills its combos and list, a
    // hidden one empties the list and stops following the server.
    void OnMainFrameActivated() override;
    bool CanCloseOnExit() override { return true; }
    bool IsOpenForCommand(const unsigned* /*commandId*/) override { return true; }

    bool IsActive() const { return m_bActive; }
    CVAlertsToolBar* GetAlertsToolBar() const;
    CFMFCStatusBar* GetAlertsStatusBar() const;

    // The toolbar's commands.
    void OnSelchangeCbServer();
    void OnSelchangeCbApplication();
    void OnClickedPbConfigure();
    void OnClickedPbImport();
    void OnClickedPbExport();
    // Hidden, cleaned, layouts saved, destroyed.
    void OnClose();

    // The server the toolbar shows when it is connected and the user an administrator there;
    // otherwise the message of the command ("configure the Alerts" or "import Alerts") is
    // shown and null returned.
    CKezDbServer* CheckAdministratorServer(bool import);

protected:
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    int OnCreate(LPCREATESTRUCT lpCreateStruct);
    void OnGetMinMaxInfo(MINMAXINFO* lpMMI);

    void OnUpdateCbServer(CCmdUI* pCmdUI);
    void OnUpdateCbApplication(CCmdUI* pCmdUI);
    void OnUpdatePbConfigure(CCmdUI* pCmdUI);
    void OnUpdatePbImport(CCmdUI* pCmdUI);
    void OnUpdatePbExport(CCmdUI* pCmdUI);

    DECLARE_MESSAGE_MAP()

private:
    // SelChangeServer, and the after-change hook when nothing changed, so that every
    // selection reads the combo and the list anew.
    void RefreshThroughCombo();

    bool m_bActive = false;
};
