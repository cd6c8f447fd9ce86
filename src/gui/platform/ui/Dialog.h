#pragma once

#include "gui/platform/ui/Wnd.h"

class CDataExchange;
class QEventLoop;

constexpr UINT WM_INITDIALOG = 0x0110;
// WM_KICKIDLE's wParam while a dialog's modal loop is idle.
constexpr WPARAM MSGF_DIALOGBOX = 0;

// The dialog base units: the average width of the letters A-Z and a-z and the height of
// the font dialogs are shown in, as the platform computes them from a dialog's font. 6 x 13
// (an 8-point font at 96 dots per inch) before there is a GUI application.
SIZE GetDialogBaseUnits();

// A rectangle of a dialog template, in dialog units, in pixels: a horizontal unit is a
// quarter of the base width, a vertical unit an eighth of the base height. Each edge is
// converted on its own, as the platform's MapDialogRect does.
RECT DialogUnitsToPixels(LONG x, LONG y, LONG cx, LONG cy);

// A dialog box over a Qt dialog widget. The window is made hidden, WM_INITDIALOG runs
// OnInitDialog (which loads the members into the controls), and the dialog is shown
// after it. IDOK and IDCANCEL commands reach OnOK and OnCancel; Escape and closing the
// window send IDCANCEL, Enter the default id (IDOK unless SetDefID changed it), each
// after PreTranslateMessage had the key.
//
// DoModal runs its own nested event loop until EndDialog and destroys the window before
// it returns; while that loop is idle it sends WM_KICKIDLE (MSGF_DIALOGBOX, the idle
// count) to the dialog until the dialog answers 0, restarting on user input.
class CDialog : public CWnd
{
public:
    CDialog();
    explicit CDialog(UINT nIDTemplate, CWnd* pParentWnd = nullptr);
    ~CDialog() override;

    // Modeless: answers once OnInitDialog has run; the dialog shows unless its style
    // lacks WS_VISIBLE. FALSE when the window exists already or cannot be made.
    virtual BOOL Create(UINT nIDTemplate, CWnd* pParentWnd = nullptr);
    using CWnd::Create;
    // The EndDialog result; -1 when the window could not be made or was destroyed
    // before EndDialog. From another thread it runs on the GUI thread and waits.
    virtual INT_PTR DoModal();
    // Ends a modal dialog's loop with the result; hides a modeless dialog.
    void EndDialog(int nResult);

    // Runs UpdateData(FALSE); answers TRUE for the default focus.
    virtual BOOL OnInitDialog();
    // Saves the controls into the members and ends with IDOK; stays open when the data
    // exchange fails.
    virtual void OnOK();
    virtual void OnCancel();

    // bSaveAndValidate TRUE reads the controls into the members, FALSE writes them back.
    BOOL UpdateData(BOOL bSaveAndValidate = TRUE);

    void SetDefID(UINT nID) { m_defID = nID; }
    DWORD GetDefID() const { return m_defID; }
    BOOL IsModal() const { return m_modalLoop != nullptr ? TRUE : FALSE; }
    UINT GetTemplateID() const { return m_nIDTemplate; }

    // The dialog's caption, styles and rectangle for creation.
    std::wstring m_strCaption;
    DWORD m_dwStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE;
    DWORD m_dwExStyle = 0;
    RECT m_rcInitial{0, 0, 320, 200};

protected:
    virtual void DoDataExchange(CDataExchange* pDX);
    QWidget* CreateWidget(const CREATESTRUCT& cs, QWidget* parentWidget) override;

    LRESULT HandleInitDialog(WPARAM wParam, LPARAM lParam);
    void OnClose();
    void OnDestroy();

    DECLARE_MESSAGE_MAP()

private:
    // Makes the hidden window and runs WM_INITDIALOG.
    BOOL CreateDialogWindow(CWnd* pParentWnd, bool modal);
    INT_PTR RunModal();

    UINT m_nIDTemplate = 0;
    CWnd* m_pDlgParent = nullptr;
    DWORD m_defID = IDOK;
    int m_nModalResult = -1;
    bool m_creatingModal = false;
    bool m_ended = false;
    QEventLoop* m_modalLoop = nullptr;
};
