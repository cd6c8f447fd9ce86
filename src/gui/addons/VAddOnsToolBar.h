#pragma once

// The add-ons window's toolbar (511, resource 622): the server combo (33551) and the switches
// of the "Add-ons" (33552), "Properties" (33553) and "XML" (33554) panes, whose commands the
// inner frame handles; and the inner frame's bars manager (no status bar).

#include "gui/controls/FMFCStatusBar.h"
#include "gui/controls/FMFCToolBar.h"
#include "gui/controls/KezDbServerListForCbServer.h"
#include "gui/shell/panes/PanesManager.h"

class CCbServerInToolBar;

namespace kez::addons {

inline constexpr UINT kIdToolBar = 511;
inline constexpr UINT kToolBarResource = 622;
inline constexpr UINT kIdCbServer = 33551;
inline constexpr UINT kIdShowHideAddOns = 33552;
inline constexpr UINT kIdShowHideProperties = 33553;
inline constexpr UINT kIdShowHideXML = 33554;
inline constexpr int kServerComboWidth = 300;

} // namespace kez::addons

class CVAddOnsToolBar : public CFMFCToolBarNonFloatable, public CKezDbServerListForCbServer
{
    DECLARE_SERIAL(CVAddOnsToolBar)

public:
    CVAddOnsToolBar();
    ~CVAddOnsToolBar() override;

    // The server combo in place of its button, bound to the list, with every logged-in server
    // attached and the application's current server selected; the switches as check boxes.
    void OnReset() override;
    CCbServerInToolBar* GetServerCombo() const;
    bool IsButtonChecked(UINT id) const;
    void SetButtonChecked(UINT id, bool checked);

    // The "Add-ons" pane shows the server the combo has selected.
    void OnAfterChangingServer() override;

protected:
    LRESULT OnMsgAttachServer(WPARAM wParam, LPARAM lParam);
    void OnDestroy();

    DECLARE_MESSAGE_MAP()
};

class CVAddOnsDockablePanesManagerToolBarAndStatusBar
    : public CVDockablePanesManagerInnerStandard<CVAddOnsToolBar, CFMFCStatusBar>
{
public:
    ~CVAddOnsDockablePanesManagerToolBarAndStatusBar() override;
    unsigned GetToolBarId() override { return kez::addons::kIdToolBar; }
    unsigned GetToolBarResourceId() override { return kez::addons::kToolBarResource; }
    unsigned GetStatusBarId() override { return 0; }
};
