#pragma once

#include "gui/controls/FMFCToolBar.h"
#include "gui/controls/KezDbServerListForCbServer.h"

class CCbServerInToolBar;

// The groups window's toolbar (571, resource 725): the server combo (33444) over the
// toolbar's own list of attached servers, with "All servers", and the text buttons New
// (33447), Edit (33446) and Delete (33648), whose commands the frame handles. A change of
// the combo's server, and a server about to go, reach the view while the frame is live.
class CVGroupsToolBar : public CFMFCToolBarNonFloatable, public CKezDbServerListForCbServer
{
    DECLARE_SERIAL(CVGroupsToolBar)

public:
    static constexpr UINT kToolBarId = 571;
    static constexpr UINT kToolBarResourceId = 725;
    static constexpr UINT kIdServer = 33444;
    static constexpr UINT kIdEdit = 33446;
    static constexpr UINT kIdNew = 33447;
    static constexpr UINT kIdDelete = 33648;
    static constexpr int kServerComboWidth = 274;

    CVGroupsToolBar();
    ~CVGroupsToolBar() override;

    // With a window: the server combo, the three text buttons and the logged-in servers.
    void OnReset() override;

    // The server combo's button; null before OnReset.
    CCbServerInToolBar* GetServerComboButton() const;

    // The combo's current server changed: the view reads the list anew.
    void OnAfterChangingServer() override;

protected:
    bool OnPreDetachServer(CKezDbServer* server) override;
    LRESULT OnMsgAttachServer(WPARAM wParam, LPARAM lParam);
    void OnDestroy();

    DECLARE_MESSAGE_MAP()
};
