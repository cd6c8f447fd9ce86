#pragma once

#include "gui/controls/CbServer.h"
#include "gui/controls/KezDbServerListForCbServer.h"
#include "gui/controls/VListCtrl.h"
#include "gui/controls/WindowsManager.h"
#include "gui/platform/ui/Button.h"
#include "gui/platform/ui/Resizable.h"
#include "gui/platform/ui/Static.h"

#include <memory>
#include <string>

class CStatusBarCtrl;

// "Object types": the object types one logged-in server knows, by id and name, for the
// server chosen in the combo. Modeless, at most one (managed window 171); it follows logins
// and logouts and refills only when the chosen server changes. It only shows the types.
class CDlgTypes : public CResizableDialog, public CKezDbServerListForCbServer, public IVWindowManaged
{
public:
    static constexpr UINT IDD = 171;
    static constexpr int IDC_ST_SERVER = 1423;
    static constexpr int IDC_CB_SERVER = 1170;
    static constexpr int IDC_ST_TYPES = 1422;
    static constexpr int IDC_LC_TYPES = 1073;
    static constexpr int IDC_STATUS_BAR = 103;
    enum EColumn : std::int32_t
    {
        eColId = 1,
        eColName = 2,
    };

    // Opens the window, or brings the open one to the front; a null parent stands for the
    // main window. The window object, null when none could be made.
    static CDlgTypes* Display(CWnd* pParent);

    ~CDlgTypes() override;

    bool OnServerAttached(const HWND* windowHandleLocation, const unsigned short* serverHandle, bool flag) override;
    bool OnServerDetached(const unsigned short* serverHandle, bool flag) override;
    void OnMainFrameActivated() override {}
    bool CanCloseOnExit() override { return true; }
    bool IsOpenForCommand(const unsigned*) override { return true; }

    BOOL OnInitDialog() override;
    // Where the window keeps its place and size, below the registry root.
    static std::wstring GetWindowStateKey() { return L"settings\\object types\\layout\\resizable state"; }

    CVListCtrl& GetList() { return m_lcTypes; }
    CCbServer& GetServerCombo() { return m_cbServer; }
    CStatusBarCtrl* GetStatusBar() const { return m_pStatusBar.get(); }

    void OnSelchangeServer();

protected:
    explicit CDlgTypes(CWnd* pParent);

    void OnAfterChangingServer() override;
    void FillListOfTypes();

    LRESULT OnAttachServerMessage(WPARAM wParam, LPARAM lParam);
    void OnCancel() override;
    void OnDestroy();
    void PostNcDestroy() override;

    DECLARE_MESSAGE_MAP()

private:
    void CreateControls();
    void DefineColumns();

    CStatic m_stServer;
    CCbServer m_cbServer;
    CStatic m_stTypes;
    CVListCtrl m_lcTypes;
    CButton m_pbClose;
    std::unique_ptr<CStatusBarCtrl> m_pStatusBar;
    bool m_bCreated = false;
};
