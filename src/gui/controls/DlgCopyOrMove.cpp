/*
 * Asks how dropped files are to be handled and returns the choice as the result of DoModal.
 * OnInitDialog creates the picture, texts and buttons; each button then ends the dialog with its
 * own code. The caller decides through the constructor whether the note about folders is visible.
 */
#include "gui/controls/DlgCopyOrMove.h"

#include "gui/controls/DialogControls.h"
#include "gui/controls/KezDbManagerApp.h"
#include "gui/platform/ui/Resources.h"

#include <QPushButton>

// Cancel needs no entry: its button has the id IDCANCEL, which the base dialog passes to the
// OnCancel override.
BEGIN_MESSAGE_MAP(CDlgCopyOrMove, CDialog)
ON_COMMAND(CDlgCopyOrMove::IDC_PB_LINK, &CDlgCopyOrMove::OnPbLink)
ON_COMMAND(CDlgCopyOrMove::IDC_PB_MOVE, &CDlgCopyOrMove::OnPbMove)
ON_COMMAND(CDlgCopyOrMove::IDC_PB_DUPLICATE, &CDlgCopyOrMove::OnPbDuplicate)
END_MESSAGE_MAP()

CDlgCopyOrMove::CDlgCopyOrMove(bool bShowNote, CWnd* pParent) : CDialog(IDD, pParent), m_bShowNote(bShowNote)
{
    m_strCaption = L"Link, move or duplicate?";
    const QRect size = kez::controls::DialogUnitsToPixels(0, 0, 327, 62);
    m_rcInitial = RECT{0, 0, size.width(), size.height()};
}

CDlgCopyOrMove::~CDlgCopyOrMove() = default;

void CDlgCopyOrMove::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
}

BOOL CDlgCopyOrMove::OnInitDialog()
{
    CDialog::OnInitDialog();
    if (CKezDbManagerApp* app = GetKezDbManagerApp())
        app->ApplyMainFrameIcons(this);

    using kez::controls::CreateDialogStatic;
    // The bitmap is a member and is loaded only once, so showing the same object again reuses it.
    if (!m_bmPicture.IsCreated())
        m_bmPicture.CreateFromPixmap(kez::ui::LoadBitmapPixmap(IDB_COPY_OR_MOVE));
    CreateDialogStatic(m_stPicture, *this, kez::controls::kUnnamedControlId, L"", SS_BITMAP, 5, 5, 95, 50);
    m_stPicture.SetBitmap(m_bmPicture);
    CreateDialogStatic(m_stQuestion, *this, kez::controls::kUnnamedControlId,
                       L"Do you want the selected files to be linked, moved or duplicated?", SS_LEFT, 105, 10, 215, 8);
    CreateDialogStatic(m_stNote, *this, IDC_ST_NOTE,
                       L"      (This applies to files only! Folders will be moved in each case!)", SS_LEFT, 105, 23,
                       215, 8);
    kez::controls::CreateDialogButton(m_aButtons[0], *this, IDC_PB_LINK, L"Link", 105, 40, 50, 14);
    kez::controls::CreateDialogButton(m_aButtons[1], *this, IDC_PB_MOVE, L"Move", 160, 40, 50, 14);
    kez::controls::CreateDialogButton(m_aButtons[2], *this, IDC_PB_DUPLICATE, L"Duplicate", 215, 40, 50, 14);
    kez::controls::CreateDialogButton(m_aButtons[3], *this, IDCANCEL, L"Cancel", 275, 40, 45, 14);

    // Link is the default and has the focus, so it is the preselected answer.
    SetDefID(IDC_PB_LINK);
    if (QPushButton* link = m_aButtons[0].Button()) {
        link->setDefault(true);
        link->setFocus(Qt::OtherFocusReason);
    }
    // The note is created in any case and only hidden here, so the layout is the same with and
    // without it.
    if (!m_bShowNote)
        m_stNote.ShowWindow(SW_HIDE);
    // FALSE leaves the focus on Link instead of letting the framework set it.
    return FALSE;
}
