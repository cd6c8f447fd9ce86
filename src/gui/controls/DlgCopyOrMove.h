#pragma once

#include "gui/platform/ui/Button.h"
#include "gui/platform/ui/Dialog.h"
#include "gui/platform/ui/Gdi.h"
#include "gui/platform/ui/Static.h"

#include <array>

// Asks whether files dropped on the same server are linked, moved or duplicated.
// DoModal answers 0 (Cancel, Escape, the close command), 1 link, 2 move or 3 duplicate.
class CDlgCopyOrMove : public CDialog
{
public:
    enum EResult : int
    {
        eCancel = 0,
        eLink = 1,
        eMove = 2,
        eDuplicate = 3,
    };
    static constexpr UINT IDD = 234;
    static constexpr UINT IDB_COPY_OR_MOVE = 481;
    static constexpr int IDC_ST_NOTE = 1362;
    static constexpr int IDC_PB_LINK = 1194;
    static constexpr int IDC_PB_MOVE = 1193;
    static constexpr int IDC_PB_DUPLICATE = 1195;

    explicit CDlgCopyOrMove(bool bShowNote, CWnd* pParent = nullptr);
    ~CDlgCopyOrMove() override;

    BOOL OnInitDialog() override;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override {}
    void OnCancel() override { EndDialog(eCancel); }

    void OnPbLink() { EndDialog(eLink); }
    void OnPbMove() { EndDialog(eMove); }
    void OnPbDuplicate() { EndDialog(eDuplicate); }

    DECLARE_MESSAGE_MAP()

private:
    bool m_bShowNote;
    CBitmap m_bmPicture;
    CStatic m_stPicture;
    CStatic m_stQuestion;
    CStatic m_stNote;
    // Link, move, duplicate, cancel.
    std::array<CButton, 4> m_aButtons;
};
