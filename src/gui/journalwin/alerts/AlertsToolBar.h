#pragma once

// The alerts window's toolbar (431, resource 620): the server combo (33441), the application
// combo (33442) and the buttons Configure (33443), Import (33616) and Export (33617), whose
// commands the frame handles; and the window's bars manager.

#include "base/platform/dbcommon/UUID.h"
#include "gui/controls/FMFCStatusBar.h"
#include "gui/controls/FMFCToolBar.h"
#include "gui/controls/FMFCToolBarComboBoxButton.h"
#include "gui/controls/KezDbServerListForCbServer.h"
#include "gui/shell/panes/PanesManager.h"

#include <optional>
#include <string>
#include <vector>

class CCbServerInToolBar;

// The application combo: "any" first (no application, item data 0), then the names of
// applications, whose item data is the 1-based index of the application's UUID in the
// button's own store. The store goes with the button when the toolbar copies it, so no
// item data ever points into memory that another copy frees.
class CVToolBarComboBoxButtonApplication : public CFMFCToolBarComboBoxButton
{
    DECLARE_SERIAL(CVToolBarComboBoxButtonApplication)

public:
    static constexpr const wchar_t* kAny = L"any";

    CVToolBarComboBoxButtonApplication() = default;
    CVToolBarComboBoxButtonApplication(UINT uiID, int iImage, DWORD dwStyle = CBS_DROPDOWNLIST, int iWidth = 0)
        : CFMFCToolBarComboBoxButton(uiID, iImage, dwStyle, iWidth)
    {
    }
    ~CVToolBarComboBoxButtonApplication() override;

    // "any" sorts first; the others by the base's order.
    int Compare(LPCWSTR lpszItem1, LPCWSTR lpszItem2) override;
    void CopyFrom(const CMFCToolBarButton& src) override;

    // Empties the combo and its store.
    void ClearData();
    // Empties the combo and adds "any".
    void ResetToAny();
    // Inserts the name in sorted order with the application; the new index, or -1.
    INT_PTR AddApplication(const std::wstring& name, const CUUID& application);
    // The application of the entry (-1: the selected one); none for "any", no selection or
    // an entry out of range.
    std::optional<CUUID> GetApplication(int index = -1) const;

private:
    std::vector<CUUID> m_applications;
};

class CVAlertsToolBar : public CFMFCToolBarNonFloatable, public CKezDbServerListForCbServer
{
    DECLARE_SERIAL(CVAlertsToolBar)

public:
    CVAlertsToolBar();
    ~CVAlertsToolBar() override;

    // With a window: the two combos, the text buttons and the logged-in servers.
    void OnReset() override;

    CCbServerInToolBar* GetServerCombo() const;
    CVToolBarComboBoxButtonApplication* GetApplicationCombo() const;

    // Refills the application combo for the chosen server and lets the view search again;
    // nothing while the alerts window is not active.
    void OnAfterChangingServer() override;

    // The statement that reads the applications that have alerts.
    static const char* ApplicationsStatement();

protected:
    LRESULT OnMsgAttachServer(WPARAM wParam, LPARAM lParam);
    void OnDestroy();

    DECLARE_MESSAGE_MAP()
};

// The window's bars: the toolbar (431, resource 620) and the status bar (430).
class CVAlertsDockablePanesManagerToolBarAndStatusBar
    : public CVDockablePanesManagerInnerStandard<CVAlertsToolBar, CFMFCStatusBar>
{
public:
    ~CVAlertsDockablePanesManagerToolBarAndStatusBar() override;
    unsigned GetToolBarId() override;
    unsigned GetToolBarResourceId() override;
    unsigned GetStatusBarId() override;
};
