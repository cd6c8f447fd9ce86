#include "controls/DlgCopyOrMove.h"

#include "controls/DialogControls.h"
#include "controls/KezDbManagerApp.h"
#include "platform/ui/Resources.h"

#include <QLabel>
#include <QPushButton>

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

    auto* picture = new QLabel(GetWidget());
    const QRect pictureBox = kez::controls::DialogUnitsToPixels(5, 5, 95, 50);
    picture->setGeometry(pictureBox);
    picture->setPixmap(kez::ui::LoadBitmapPixmap(IDB_COPY_OR_MOVE));
    picture->show();
    kez::controls::AddDialogLabel(*this, 0, L"Do you want the selected files to be linked, moved or duplicated?", 105,
                                  10, 215, 8);
    m_pNote = kez::controls::AddDialogLabel(*this, IDC_ST_NOTE,
                                            L"      (This applies to files only! Folders will be moved in each case!)",
                                            105, 23, 215, 8);
    kez::controls::CreateDialogButton(m_aButtons[0], *this, IDC_PB_LINK, L"Link", 105, 40, 50, 14);
    kez::controls::CreateDialogButton(m_aButtons[1], *this, IDC_PB_MOVE, L"Move", 160, 40, 50, 14);
    kez::controls::CreateDialogButton(m_aButtons[2], *this, IDC_PB_DUPLICATE, L"Duplicate", 215, 40, 50, 14);
    kez::controls::CreateDialogButton(m_aButtons[3], *this, IDCANCEL, L"Cancel", 275, 40, 45, 14);

    SetDefID(IDC_PB_LINK);
    if (QPushButton* link = m_aButtons[0].Button()) {
        link->setDefault(true);
        link->setFocus(Qt::OtherFocusReason);
    }
    if (!m_bShowNote)
        m_pNote->hide();
    return FALSE;
}
