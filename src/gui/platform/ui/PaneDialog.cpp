/*
 * Builds a dockable pane around a dialog template. Create parks the template id in a member, the
 * pane's window creation reaches OnCreate, and OnCreate makes the dialog from that id inside the
 * pane; from then on OnSize stretches the dialog over the pane's client area. The pane owns the
 * dialog object and deletes it in its destructor.
 */
#include "gui/platform/ui/PaneDialog.h"

#include "gui/platform/ui/Dialog.h"
#include "gui/platform/ui/FrameWnd.h"

#include <QWidget>

IMPLEMENT_SERIAL(CPaneDialog, "CPaneDialog", CDockablePane, 2)

namespace kez::ui {

// The dialog inside a pane dialog: commands it does not handle go to the frame that owns
// the pane, as the pane's own commands would.
class PaneDialogBody : public CDialog
{
public:
    explicit PaneDialogBody(CPaneDialog* pane) : m_pane(pane) {}

    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override
    {
        // The dialog gets the command first; one passed on to the frame counts as handled whatever
        // the frame answers.
        if (CDialog::OnCommand(wParam, lParam))
            return TRUE;
        if (CFrameWnd* frame = AFXGetParentFrame(m_pane); frame && frame->GetSafeHwnd()) {
            frame->SendMessage(WM_COMMAND, wParam, lParam);
            return TRUE;
        }
        return FALSE;
    }
    // Enter and Escape do not close a dialog that lives in a pane.
    void OnOK() override {}
    void OnCancel() override {}

protected:
    // Keeps the C++ object alive when its window goes; the pane's destructor deletes it, so
    // deleting it here too would free it twice.
    void PostNcDestroy() override {}

private:
    CPaneDialog* m_pane;
};

} // namespace kez::ui

BEGIN_MESSAGE_MAP(CPaneDialog, CDockablePane)
ON_WM_CREATE()
ON_WM_SIZE()
ON_WM_DESTROY()
END_MESSAGE_MAP()

CPaneDialog::CPaneDialog() = default;

CPaneDialog::~CPaneDialog()
{
    delete m_pDialog;
}

BOOL CPaneDialog::Create(LPCWSTR lpszWindowName, CWnd* pParentWnd, BOOL bHasGripper, UINT nIDTemplate, UINT nStyle,
                         UINT nID, DWORD dwTabbedStyle, DWORD dwControlBarStyle)
{
    // Must be set before the base Create, during which OnCreate reads it.
    m_nIDTemplate = nIDTemplate;
    const BOOL created = CDockablePane::Create(lpszWindowName, pParentWnd, CRect(0, 0, 0, 0), bHasGripper, nID, nStyle,
                                               dwTabbedStyle, dwControlBarStyle);
    m_nIDTemplate = 0;
    return created;
}

int CPaneDialog::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    if (Default() == -1)
        return -1;
    auto* dialog = new kez::ui::PaneDialogBody(this);
    dialog->m_dwStyle = WS_CHILD | WS_VISIBLE;
    if (!dialog->Create(m_nIDTemplate, this)) {
        delete dialog;
        return -1;
    }
    if (QWidget* widget = dialog->GetWidget(); widget && widget->isWindow() && GetWidget()) {
        // Changing the parent hides a Qt widget, hence the show() after it.
        widget->setParent(GetWidget(), Qt::Widget);
        widget->show();
    }
    m_pDialog = dialog;
    return 0;
}

void CPaneDialog::OnSize(UINT nType, int cx, int cy)
{
    Default();
    if (m_pDialog && m_pDialog->GetSafeHwnd())
        m_pDialog->MoveWindow(0, 0, cx, cy);
}

void CPaneDialog::OnDestroy()
{
    CDockablePane::OnDestroy();
}
