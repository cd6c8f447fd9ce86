#pragma once

// "Search by UUID": a small modeless window (managed window 446) in which a UUID is typed or
// pasted, corrected on every change into its canonical form, and looked up on the chosen
// server; a found object's property sheet opens, and the window stays for further look-ups.

#include "gui/controls/CbServer.h"
#include "gui/controls/KezDbServerListForCbServer.h"
#include "gui/controls/WindowsManager.h"
#include "gui/platform/ui/Button.h"
#include "gui/platform/ui/Dialog.h"
#include "gui/platform/ui/Resizable.h"
#include "gui/platform/ui/RichEditCtrl.h"
#include "gui/platform/ui/Static.h"

#include <cstdint>
#include <string>

class CKezDbServer;

class CDlgSearchByUUID : public CDialog,
                         public CKezDbServerListForCbServer,
                         public IVWindowManaged,
                         public CResizableState
{
public:
    static constexpr UINT IDD = 446;

    enum EControl : int
    {
        IDC_GB_SERVER = 1732,
        IDC_CB_SERVER = 1731,
        IDC_ST_FORMAT = 1729,
        IDC_RE_UUID = 1727,
    };

    // Brings up the open window, or opens one; a null parent stands for the main window.
    static void Display(CWnd* parent);
    // The open window, or null.
    static CDlgSearchByUUID* GetOpen();
    // Where the window keeps its place, below the registry root.
    static std::wstring GetWindowStateKey() { return L"settings\\search by uuid\\layout\\resizable state"; }

    ~CDlgSearchByUUID() override;

    bool OnServerAttached(const HWND* windowHandleLocation, const unsigned short* serverHandle, bool flag) override;
    bool OnServerDetached(const unsigned short* serverHandle, bool flag) override;
    void OnMainFrameActivated() override {}
    bool CanCloseOnExit() override { return true; }
    bool IsOpenForCommand(const unsigned*) override { return true; }

    BOOL OnInitDialog() override;
    // The "Properties..." button: looks the UUID up on the chosen server.
    void OnOK() override;

    void OnEnChangeUUID();
    void OnCbnSelchangeCbServer();

    CRichEditCtrl& GetUuidEdit() { return m_reUUID; }
    CCbServer& GetServerCombo() { return m_cbServer; }
    CButton& GetPropertiesButton() { return m_pbProperties; }

protected:
    explicit CDlgSearchByUUID(CWnd* parent);

    void OnAfterChangingServer() override;
    CWnd* GetResizableWnd() const override { return const_cast<CDlgSearchByUUID*>(this); }

    LRESULT OnMsgAttachServer(WPARAM wParam, LPARAM lParam);
    void OnCancel() override;
    void OnDestroy();
    void PostNcDestroy() override;

    DECLARE_MESSAGE_MAP()

private:
    void CreateControls();
    // The combo's server when one is chosen and still logged in.
    CKezDbServer* SelectedServer() const;
    // Puts text into the edit without checking it again, the caret at caret.
    void PutText(const std::wstring& text, long caret);
    void ReturnFocusToEdit();

    CStatic m_gbServer;
    CStatic m_stServerCaption;
    CCbServer m_cbServer;
    CButton m_pbCancel;
    CStatic m_stFormat;
    CRichEditCtrl m_reUUID;
    CButton m_pbProperties;

    bool m_bCreated = false;
    // Set while the dialog writes the edit itself: its own corrections are not checked again.
    bool m_bPuttingText = false;
};
