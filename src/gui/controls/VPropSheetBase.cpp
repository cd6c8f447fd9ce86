/*
 * Runs a property sheet from opening to deletion, modal or modeless, and remembers which control
 * of a page had the focus. OK, Finish, Cancel and closing all meet in End, which hides the sheet,
 * posts the notify message and, for a modeless sheet, queues the destruction of its window. That
 * destruction leads to PostNcDestroy, where the owned pages and then the modeless sheet itself are
 * deleted. Pages note the focus in OnKillActive and get it back through a message posted from
 * OnSetActive.
 */
#include "gui/controls/VPropSheetBase.h"

#include "base/platform/win/Messages.h"
#include "base/utilities/KezDebug.h"
#include "gui/controls/VTreeCtrl.h"

#include <QApplication>
#include <QSizeGrip>
#include <QTimer>
#include <QWidget>

#include <vector>

BEGIN_MESSAGE_MAP(CVPropSheetBase, TreePropSheet::CTreePropSheetEx)
ON_WM_CLOSE()
ON_COMMAND(IDCANCEL, &CVPropSheetBase::OnCancel)
ON_COMMAND(IDOK, &CVPropSheetBase::OnOK)
ON_COMMAND(ID_WIZFINISH, &CVPropSheetBase::OnFinish)
ON_MESSAGE(WM_KICKIDLE, &CVPropSheetBase::OnKickIdle)
END_MESSAGE_MAP()

CVPropSheetBase::CVPropSheetBase(LPCWSTR pszCaption, CWnd* pParentWnd, UINT nNotifyMessage, bool bWizard, bool bTree,
                                 bool bResizable, bool bViewOnly, bool bKeepButtons, UINT nSelectPage)
    : CTreePropSheetEx(pszCaption, pParentWnd, nSelectPage), m_nNotifyMessage(nNotifyMessage), m_bViewOnly(bViewOnly),
      m_bKeepButtons(bKeepButtons)
{
    if (nNotifyMessage != 0 && pParentWnd)
        m_hNotifyWnd = pParentWnd->GetSafeHwnd();
    // Among the sheets that are no wizards, only a view-only one that keeps its buttons goes
    // without PSH_NOAPPLYNOW, the flag that removes the Apply button.
    if (bWizard)
        m_psh.dwFlags |= PSH_WIZARD;
    else if (!(bViewOnly && bKeepButtons))
        m_psh.dwFlags |= PSH_NOAPPLYNOW;
    SetIsResizable(bResizable);
    if (bTree && !bWizard) {
        SetTreeViewMode(/*bTreeViewMode=*/TRUE, /*bPageCaption=*/TRUE, /*bTreeImages=*/TRUE);
        SetSplitterMovable(false);
        SetAutoExpandTree(true);
        SetSkipEmptyPages(true);
        SetTreeHasRootLines(false);
    }
}

CVPropSheetBase::~CVPropSheetBase()
{
    if (m_pbDeleted)
        *m_pbDeleted = true;
    if (m_hWnd)
        DestroyWindow();
}

bool CVPropSheetBase::CreateModeless(CVPropSheetBase* pSheet, CWnd* pParentWnd, DWORD dwStyle)
{
    // The flag lives in this stack frame. A surviving sheet must have its pointer to it cleared
    // before the return, while a deleted sheet may not be touched even for that.
    bool bDeleted = false;
    pSheet->m_pbDeleted = &bDeleted;
    const BOOL bCreated = pSheet->Create(pParentWnd, dwStyle, 0);
    if (bDeleted)
        return false;
    pSheet->m_pbDeleted = nullptr;
    if (bCreated)
        return true;
    // Destroying the window runs PostNcDestroy, which deletes pages and sheet. Without a window
    // that never comes, so they are deleted directly.
    if (pSheet->GetSafeHwnd())
        pSheet->DestroyWindow(); // the modeless sheet deletes itself
    else
        pSheet->DeleteWithoutWindow();
    return false;
}

void CVPropSheetBase::DeleteWithoutWindow()
{
    if (m_bOwnsPages) {
        // The pages are gathered first, so that the sheet's page list is not indexed while its
        // pages are being deleted.
        std::vector<CPropertyPage*> pages;
        for (int i = 0; i < GetPageCount(); ++i)
            pages.push_back(GetPage(i));
        for (CPropertyPage* page : pages)
            delete page;
    }
    delete this;
}

CTreeCtrl* CVPropSheetBase::CreatePageTreeObject()
{
    return new CVTreeCtrlEx;
}

BOOL CVPropSheetBase::Create(CWnd* pParentWnd, DWORD dwStyle, DWORD dwExStyle)
{
    m_bModeless = true;
    m_bEnded = false;
    return CTreePropSheetEx::Create(pParentWnd, dwStyle, dwExStyle);
}

INT_PTR CVPropSheetBase::DoModal()
{
    m_bModeless = false;
    m_bEnded = false;
    return CTreePropSheetEx::DoModal();
}

BOOL CVPropSheetBase::OnInitDialog()
{
    const BOOL result = CTreePropSheetEx::OnInitDialog();
    if (!(m_psh.dwFlags & (PSH_WIZARD | PSH_WIZARD97)) && m_bViewOnly && !m_bKeepButtons) {
        if (CWnd* ok = GetDlgItem(IDOK))
            ok->ShowWindow(SW_HIDE);
        if (CWnd* cancel = GetDlgItem(IDCANCEL))
            cancel->SetWindowTextW(L"Close");
    }
    return result;
}

void CVPropSheetBase::End(int nResult)
{
    // Only the first end counts until Create or DoModal clears the flag, so one run posts the
    // notify message at most once.
    if (m_bEnded)
        return;
    m_bEnded = true;
    ShowWindow(SW_HIDE);
    if (m_hNotifyWnd && m_nNotifyMessage)
        ::PostMessageW(m_hNotifyWnd, m_nNotifyMessage, 0, 0);
    EndDialog(nResult);
    // The timer gets the window handle instead of this, because the sheet may already be deleted
    // when it fires; the handle is then simply not found.
    if (m_bModeless) {
        // After the command that ended it has returned, unless it is gone by then.
        QTimer::singleShot(0, GetWidget(), [hwnd = GetSafeHwnd()] {
            if (CWnd* sheet = CWnd::FromHandlePermanent(hwnd))
                sheet->DestroyWindow();
        });
    }
}

void CVPropSheetBase::OnOK()
{
    End(IDOK);
}

void CVPropSheetBase::OnFinish()
{
    End(IDOK);
}

void CVPropSheetBase::OnCancel()
{
    End(IDCANCEL);
}

void CVPropSheetBase::OnClose()
{
    OnCancel();
}

LRESULT CVPropSheetBase::OnKickIdle(WPARAM wParam, LPARAM lParam)
{
    // A page with a window answers for itself. Otherwise the answer is TRUE for the idle counts 0
    // to 2 and FALSE from 3 on, which ends the idle calls.
    if (CPropertyPage* page = GetActivePage(); page && page->GetSafeHwnd())
        return page->SendMessage(WM_KICKIDLE, wParam, lParam);
    return lParam < 3 ? TRUE : FALSE;
}

void CVPropSheetBase::PostNcDestroy()
{
    const bool bModeless = m_bModeless;
    if (m_bOwnsPages) {
        std::vector<CPropertyPage*> pages;
        for (int i = 0; i < GetPageCount(); ++i)
            pages.push_back(GetPage(i));
        for (CPropertyPage* page : pages)
            delete page;
    }
    CTreePropSheetEx::PostNcDestroy();
    // This must stay the last statement, as no member may be used after it. A modal sheet is left
    // to its caller.
    if (bModeless)
        delete this;
}

const UINT CVPropPageBase::m_stcuiMessageSetPageFocus =
    ::RegisterWindowMessageW(L"CVPropPageBase::m_stcuiMessageSetPageFocus");

BEGIN_MESSAGE_MAP(CVPropPageBase, CResizablePage)
ON_REGISTERED_MESSAGE(CVPropPageBase::m_stcuiMessageSetPageFocus, &CVPropPageBase::OnSetPageFocus)
END_MESSAGE_MAP()

CVPropPageBase::CVPropPageBase(CPropertySheet* pSheet, UINT nIDTemplate, UINT nIDCaption)
    : CResizablePage(nIDTemplate, nIDCaption), m_pOwnerSheet(pSheet)
{
    if (!pSheet)
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"Failed Assertion", false);
    m_psp.dwFlags &= ~PSP_HASHELP;
    m_psp.dwFlags |= PSP_USEHICON;
}

BOOL CVPropPageBase::OnSetActive()
{
    // Posted, not sent, so the focus is set only after the activation under way has finished.
    PostMessage(m_stcuiMessageSetPageFocus, 0, 0);
    return CResizablePage::OnSetActive();
}

LRESULT CVPropPageBase::OnSetPageFocus(WPARAM, LPARAM)
{
    if (m_hFocus) {
        if (CWnd* focus = CWnd::FromHandlePermanent(m_hFocus); focus && focus->GetWidget())
            focus->GetWidget()->setFocus(Qt::OtherFocusReason);
    }
    return 0;
}

BOOL CVPropPageBase::OnKillActive()
{
    if (!m_hWnd)
        return TRUE;
    const bool bWizard = m_pOwnerSheet && (m_pOwnerSheet->m_psh.dwFlags & PSH_WIZARD);
    // Validate runs before the focus is read: if it moves the focus to the control at fault, that
    // control is the one remembered.
    const bool bValid = bWizard ? Validate() : true;
    // The control with the focus now, found through its widget.
    m_hFocus = nullptr;
    // The focus may sit in an inner widget of a control, so the walk goes up until a child's
    // widget matches. It ends at the page; a focus elsewhere leaves m_hFocus null.
    for (QWidget* w = QApplication::focusWidget(); w && !m_hFocus; w = w->parentWidget()) {
        for (CWnd* child : GetChildren())
            if (child->GetWidget() == w)
                m_hFocus = child->GetSafeHwnd();
        if (w == GetWidget())
            break;
    }
    if (!bValid)
        return FALSE;
    return CResizablePage::OnKillActive();
}

bool CVPropPageBase::OnValidate()
{
    return m_hWnd ? Validate() : true;
}

bool CVPropPageBase::Validate()
{
    return true;
}
