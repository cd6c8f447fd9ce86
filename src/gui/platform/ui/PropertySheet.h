#pragma once

#include "gui/platform/ui/Dialog.h"
#include "gui/platform/ui/PropertySheetDefs.h"

#include <QPointer>

#include <set>
#include <vector>

class CPropertyPage;
class QStackedWidget;
class QTabBar;

// A property sheet or, with PSH_WIZARD, a wizard: a dialog holding its pages in a page
// area, a tab bar for plain sheets (hidden in a wizard) and a button row of ordinary
// child controls with the platform's ids (IDOK, IDCANCEL, ID_APPLY_NOW, IDHELP; a
// wizard has ID_WIZBACK, ID_WIZNEXT, ID_WIZFINISH and IDCANCEL), found with GetDlgItem
// and retitled with SetWindowText.
//
// The pages are the caller's objects; the sheet only keeps them in order. A page's
// window is made when it is first activated. OK and Apply walk the pages that have a
// window in page order, calling OnKillActive then OnApply, and stop at the first FALSE;
// OK then ends the sheet with IDOK. Cancel asks the active page's OnQueryCancel, then
// calls OnReset of every page with a window and ends with IDCANCEL. A wizard's Finish
// asks the active page's OnWizardFinish and ends with ID_WIZFINISH.
//
// The enabled Apply button is the only record of unapplied changes: it is enabled while
// any page is marked changed and disabled after an apply walk that went through.
class CPropertySheet : public CDialog
{
public:
    CPropertySheet();
    explicit CPropertySheet(LPCWSTR pszCaption, CWnd* pParentWnd = nullptr, UINT iSelectPage = 0);
    ~CPropertySheet() override;

    void AddPage(CPropertyPage* pPage);
    // Destroys the page's window; the active page moves to a neighbour.
    void RemovePage(CPropertyPage* pPage);
    void RemovePage(int nPage);
    int GetPageCount() const { return static_cast<int>(m_pages.size()); }
    CPropertyPage* GetPage(int nPage) const;
    // -1 for a page that is not in the sheet.
    int GetPageIndex(const CPropertyPage* pPage) const;
    // The active page; before the window exists, the start page.
    CPropertyPage* GetActivePage() const;
    int GetActiveIndex() const;
    // Before the window exists this chooses the start page. FALSE when the index is out
    // of range or the change was refused (the old page's OnKillActive, or the new
    // page's OnSetActive).
    BOOL SetActivePage(int nPage);
    BOOL SetActivePage(CPropertyPage* pPage);

    // The sheet's caption; nStyle is accepted and ignored.
    void SetTitle(LPCWSTR lpszText, UINT nStyle = 0);
    void SetWizardMode() { m_psh.dwFlags |= PSH_WIZARD; }
    BOOL IsWizard() const { return (m_psh.dwFlags & (PSH_WIZARD | PSH_WIZARD97)) != 0 ? TRUE : FALSE; }
    // Posts PSM_SETWIZBUTTONS, so it takes effect in the order of the pages' own posts.
    void SetWizardButtons(DWORD dwFlags);
    // Posts the button's command; FALSE for an unknown button or no window.
    BOOL PressButton(int nButton);
    BOOL IsButtonEnabled(int iButton) const;
    // Changes cannot be undone any more: OK reads "Close" and Cancel is disabled.
    void CancelToClose();

    // Modeless; the default style is the dialog's own.
    BOOL Create(CWnd* pParentWnd = nullptr, DWORD dwStyle = static_cast<DWORD>(-1), DWORD dwExStyle = 0);
    using CDialog::Create;
    // IDOK, IDCANCEL, or ID_WIZFINISH for a finished wizard; -1 when the window could
    // not be made.
    INT_PTR DoModal() override;

    // Makes the button row and the start page, then calls the dialog's OnInitDialog.
    BOOL OnInitDialog() override;

    PROPSHEETHEADERW m_psh;

protected:
    void OnOK() override;
    void OnCancel() override;
    void OnApplyNow();
    void OnWizBack();
    void OnWizNext();
    void OnWizFinish();
    void OnHelp();

    LRESULT OnSetWizButtonsMsg(WPARAM wParam, LPARAM lParam);
    LRESULT OnChangedMsg(WPARAM wParam, LPARAM lParam);
    LRESULT OnUnchangedMsg(WPARAM wParam, LPARAM lParam);
    LRESULT OnQuerySiblingsMsg(WPARAM wParam, LPARAM lParam);
    LRESULT OnPressButtonMsg(WPARAM wParam, LPARAM lParam);
    LRESULT OnCancelToCloseMsg(WPARAM wParam, LPARAM lParam);
    LRESULT OnSetCurSelMsg(WPARAM wParam, LPARAM lParam);
    int OnCreate(LPCREATESTRUCT lpCreateStruct);
    void OnDestroy();

    DECLARE_MESSAGE_MAP()

private:
    friend class CPropertyPage;

    // A page object going away forgets its sheet and the sheet it.
    void ForgetPage(const CPropertyPage* pPage);
    void BuildFrame();
    void AddButton(int nID, LPCWSTR text);
    void ApplyWizardButtons(DWORD dwFlags);
    // Makes the page's window when it has none and shows it; FALSE when its OnSetActive
    // refused.
    BOOL ShowPage(int nPage);
    // Grows a shown sheet so that its page area holds the page.
    void GrowToPage(const QWidget& page);
    BOOL ChangePage(int nPage);
    void MoveWizard(int direction, LRESULT target);
    // OnKillActive then OnApply of each page with a window; FALSE at the first refusal.
    BOOL ApplyPages();
    void UpdateApplyButton();
    void UpdateHelpButton();
    // The button exists, is shown and enabled; commands of other buttons are ignored.
    bool IsLive(int nID) const;
    void OnTabChanged(int index);

    std::vector<CPropertyPage*> m_pages;
    std::set<const CPropertyPage*> m_changed;
    QPointer<QStackedWidget> m_stack;
    QPointer<QTabBar> m_tabs;
    int m_active = -1;
    bool m_cancelFlagSeen = false;
    bool m_switching = false;
};
