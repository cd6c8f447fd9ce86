#pragma once

// The VR studio setups window's toolbar (491, resource 621): the server combo (33505) and the
// buttons View (33506), Import (33507) and Export (33508), whose commands the frame handles;
// and the window's bars manager.

#include "gui/controls/FMFCStatusBar.h"
#include "gui/controls/FMFCToolBar.h"
#include "gui/controls/KezDbServerListForCbServer.h"
#include "gui/shell/panes/PanesManager.h"

class CCbServerInToolBar;

class CVKezVRStudioSetupsToolBar : public CFMFCToolBarNonFloatable, public CKezDbServerListForCbServer
{
    DECLARE_SERIAL(CVKezVRStudioSetupsToolBar)

public:
    CVKezVRStudioSetupsToolBar();
    ~CVKezVRStudioSetupsToolBar() override;

    // With a window: the server combo, the text button "View..." and the logged-in servers,
    // the application's current one selected.
    void OnReset() override;
    CCbServerInToolBar* GetServerCombo() const;

    // Lets the view of the open window load the chosen server's rows.
    void OnAfterChangingServer() override;

protected:
    LRESULT OnMsgAttachServer(WPARAM wParam, LPARAM lParam);
    void OnDestroy();

    DECLARE_MESSAGE_MAP()
};

// The window's bars: the toolbar (491, resource 621) and the status bar (490).
class CVKezVRStudioSetupsDockablePanesManagerToolBarAndStatusBar
    : public CVDockablePanesManagerInnerStandard<CVKezVRStudioSetupsToolBar, CFMFCStatusBar>
{
public:
    ~CVKezVRStudioSetupsDockablePanesManagerToolBarAndStatusBar() override;
    unsigned GetToolBarId() override;
    unsigned GetToolBarResourceId() override;
    unsigned GetStatusBarId() override;
};
