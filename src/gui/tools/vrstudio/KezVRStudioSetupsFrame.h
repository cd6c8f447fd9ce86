#pragma once

// The VR studio setups window: a top-level frame titled "Kez VR Studio Setups" (managed
// window 715, at most one) with the setups toolbar, a three-pane status bar whose middle pane
// is the warning indicator, and the setups list as its view. The list is read while the
// window is shown (from the main frame's next activation on) and after every server choice.

#include "gui/controls/WindowsManager.h"
#include "gui/platform/ui/MinMaxInfo.h"
#include "gui/shell/panes/FrameWndBase.h"
#include "gui/tools/vrstudio/KezVRStudioSetupsToolBar.h"
#include "gui/tools/vrstudio/KezVRStudioSetupsView.h"

#include <string>

class CKezDbServer;

class CKezVRStudioSetupsFrame
    : public CVFrameWndEx<CKezVRStudioSetupsView, CVKezVRStudioSetupsDockablePanesManagerToolBarAndStatusBar>,
      public IVWindowManaged
{
public:
    static constexpr const wchar_t* kCaption = L"Kez VR Studio Setups";
    static constexpr const wchar_t* kSettingsKey = L"settings\\kez vr studio setups";
    static constexpr const wchar_t* kLayoutKey = L"settings\\kez vr studio setups\\layout";
    static constexpr int kDefaultWidth = 746;
    static constexpr int kDefaultHeight = 300;
    static constexpr int kMinimumWidth = 300;
    static constexpr int kMinimumHeight = 148;
    static constexpr int kStatusPaneWidth2 = 140;
    static constexpr int kContextMenuOffset = 4;

    CKezVRStudioSetupsFrame();
    ~CKezVRStudioSetupsFrame() override;

    // Opens the window, or brings the open one forward (restored when minimised, else
    // focused). A null parent is the application's main window.
    static void Display(CWnd* pParent);
    // The open window; null when there is none.
    static CKezVRStudioSetupsFrame* FindOpen();

    BOOL PreTranslateMessage(MSG* pMsg) override;
    // True with the tips of the combo and the three buttons; false for other ids.
    BOOL GetToolbarButtonToolTipText(CMFCToolBarButton* pButton, std::wstring& strTTText) override;

    // IVWindowManaged
    bool OnServerAttached(const HWND* windowHandleLocation, const unsigned short* serverHandle, bool flag) override;
    bool OnServerDetached(const unsigned short* serverHandle, bool flag) override;
    // Loaded follows the frame's visibility: a shown frame loads its list, a hidden one
    // empties it and stops following the server.
    void OnMainFrameActivated() override;
    bool CanCloseOnExit() override { return true; }
    bool IsOpenForCommand(const unsigned* /*commandId*/) override { return true; }

    bool IsLoaded() const { return m_bLoaded; }
    CVKezVRStudioSetupsToolBar* GetSetupsToolBar() const;
    CFMFCStatusBar* GetSetupsStatusBar() const;

    // The toolbar's commands.
    void OnSelchangeCbServer();
    void OnClickedPbConfigure();
    void OnClickedPbImport();
    void OnClickedPbExport();
    // Hidden, cleaned, layouts saved, destroyed.
    void OnClose();

    // The toolbar's server when it is connected and the user an administrator there;
    // otherwise the message of the command ("configure" or "import") is shown and null
    // returned.
    CKezDbServer* CheckAdministratorServer(bool import) const;

protected:
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    int OnCreate(LPCREATESTRUCT lpCreateStruct);
    void OnGetMinMaxInfo(MINMAXINFO* lpMMI);

    void OnUpdateCbServer(CCmdUI* pCmdUI);
    void OnUpdatePbConfigure(CCmdUI* pCmdUI);
    void OnUpdatePbImport(CCmdUI* pCmdUI);
    void OnUpdatePbExport(CCmdUI* pCmdUI);

    DECLARE_MESSAGE_MAP()

private:
    bool m_bLoaded = false;
};
