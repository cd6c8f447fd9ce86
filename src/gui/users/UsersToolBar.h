#pragma once

// The toolbar of the users window (resource 726): the server combo (33629) with "All
// servers", the group combo (33630) and the text buttons "New...", "Edit..." and "Delete...".

#include "gui/controls/FMFCStatusBar.h"
#include "gui/controls/FMFCToolBar.h"
#include "gui/controls/FMFCToolBarComboBoxButton.h"
#include "gui/controls/KezDbServerListForCbServer.h"
#include "gui/shell/panes/PanesManager.h"
#include "gui/users/UsersIds.h"

#include <cstdint>
#include <string>

class CCbServerInToolBar;

// The group combo: every entry carries its group id as item data; "All groups" carries 0,
// no group filter. "All groups" stays first, the groups follow without regard to case.
class CVToolBarComboBoxButtonGroup : public CFMFCToolBarComboBoxButton
{
    DECLARE_SERIAL(CVToolBarComboBoxButtonGroup)

public:
    static const wchar_t* const kAllGroups;

    CVToolBarComboBoxButtonGroup() = default;
    CVToolBarComboBoxButtonGroup(UINT uiID, int iImage, DWORD dwStyle = CBS_DROPDOWNLIST, int iWidth = 0)
        : CFMFCToolBarComboBoxButton(uiID, iImage, dwStyle, iWidth)
    {
    }

    int Compare(LPCWSTR lpszItem1, LPCWSTR lpszItem2) override;

    // The selected entry's group; 0 for "All groups" or no selection.
    std::uint16_t GetSelectedGroup() const;
    // Selects the last entry of the group, notifying; false when there is none.
    bool SelectGroup(std::uint16_t groupId);
};

class CVUsersToolBar : public CFMFCToolBarNonFloatable, public CKezDbServerListForCbServer
{
    DECLARE_SERIAL(CVUsersToolBar)

public:
    CVUsersToolBar();
    ~CVUsersToolBar() override;

    // Replaces the buttons of the resource by the combos and text buttons, binds the server
    // combo and attaches the logged-in servers.
    void OnReset() override;

    CCbServerInToolBar* GetServerCombo() const;
    CVToolBarComboBoxButtonGroup* GetGroupCombo() const;
    // The server combo's current server: 0 none, 255 all servers.
    std::uint16_t GetSelectedServer() const;
    // The selected group; 0 without a group combo (reported) or without a filter.
    std::uint16_t GetSelectedGroup() const;
    bool SelectGroup(std::uint16_t groupId);
    // Sets the text of the first button of the command.
    void SetButtonText(UINT id, const std::wstring& text);

    // SelChangeServer, and OnAfterChangingServer when the server did not change.
    void Refresh();

    // Fills the group combo for the chosen server, keeps the group of the same name and
    // lets the view search again; nothing while the window is not live.
    void OnAfterChangingServer() override;

protected:
    bool OnPreDetachServer(CKezDbServer* server) override;
    LRESULT OnAttachServerMessage(WPARAM wParam, LPARAM lParam);
    void OnDestroy();

    DECLARE_MESSAGE_MAP()
};

// The users window's bars: the toolbar (551) and the status bar (550) with three panes.
class CVUsersDockablePanesManagerToolBarAndStatusBar
    : public CVDockablePanesManagerInnerStandard<CVUsersToolBar, CFMFCStatusBar>
{
public:
    bool SetStatusBarIndicators() override;
    unsigned GetToolBarId() override { return kez::users::kUsersToolBarId; }
    unsigned GetToolBarResourceId() override { return kez::users::kUsersToolBarResource; }
    unsigned GetStatusBarId() override { return kez::users::kUsersStatusBarId; }
};
