#pragma once

#include "gui/platform/ui/MessageMap.h"
#include "gui/platform/ui/PropertyPage.h"
#include "gui/platform/ui/Resizable.h"
#include "gui/platform/ui/TreePropSheet.h"

// The base of the console's tree-navigated property sheets and wizards. It settles the
// buttons of view-only sheets, the page tree, how the sheet ends (hidden at once, the
// notify message posted to the opener) and that the sheet deletes its pages when its
// window goes. The derived sheet adds the pages and applies their data in its own IDOK
// handler; the ends here neither validate nor apply.
class CVPropSheetBase : public TreePropSheet::CTreePropSheetEx
{
public:
    // The parent must be given when a notify message is given.
    CVPropSheetBase(LPCWSTR pszCaption, CWnd* pParentWnd, UINT nNotifyMessage, bool bWizard, bool bTree,
                    bool bResizable, bool bViewOnly, bool bKeepButtons, UINT nSelectPage);
    ~CVPropSheetBase() override;

    // Modeless: the sheet is destroyed when it ends, and deletes itself then.
    BOOL Create(CWnd* pParentWnd = nullptr, DWORD dwStyle = static_cast<DWORD>(-1), DWORD dwExStyle = 0);
    // Makes the modeless window of a sheet made with new: true when it exists. Otherwise the
    // sheet is gone: a window that was refused during its creation deleted it, or it is
    // destroyed or deleted here. Nothing of the sheet may be touched after a false.
    static bool CreateModeless(CVPropSheetBase* pSheet, CWnd* pParentWnd, DWORD dwStyle);
    INT_PTR DoModal() override;

    BOOL OnInitDialog() override;

    bool IsViewOnly() const { return m_bViewOnly; }
    bool IsKeepButtons() const { return m_bKeepButtons; }
    bool OwnsPages() const { return m_bOwnsPages; }
    // A sheet whose pages are its own members turns this off: the pages are not deleted.
    void SetOwnsPages(bool bOwns) { m_bOwnsPages = bOwns; }
    HWND GetNotifyWindow() const { return m_hNotifyWnd; }
    UINT GetNotifyMessage() const { return m_nNotifyMessage; }

    void OnOK() override;
    void OnCancel() override;
    void OnFinish();
    void OnClose();

protected:
    LRESULT OnKickIdle(WPARAM wParam, LPARAM lParam);
    void PostNcDestroy() override;
    // Deletes a sheet whose window was never made, with the pages it owns.
    virtual void DeleteWithoutWindow();
    CTreeCtrl* CreatePageTreeObject() override;

    DECLARE_MESSAGE_MAP()

private:
    void End(int nResult);

    bool m_bOwnsPages = true;
    HWND m_hNotifyWnd = nullptr;
    UINT m_nNotifyMessage = 0;
    bool m_bViewOnly = false;
    bool m_bKeepButtons = false;
    bool m_bModeless = false;
    bool m_bEnded = false;
    // Set while CreateModeless waits: told when the sheet is deleted.
    bool* m_pbDeleted = nullptr;
};

// The base of the pages of those sheets: a page is checked through Validate, a wizard
// cannot leave an invalid page, and the control that had the focus when the page was
// left gets it back when the page is shown again.
class CVPropPageBase : public CResizablePage
{
public:
    static const UINT m_stcuiMessageSetPageFocus;

    // A missing sheet is a fatal failed assertion.
    CVPropPageBase(CPropertySheet* pSheet, UINT nIDTemplate, UINT nIDCaption = 0);
    ~CVPropPageBase() override = default;

    BOOL OnSetActive() override;
    BOOL OnKillActive() override;
    // Validate when the page's window exists; TRUE for a page never shown.
    virtual bool OnValidate();
    // Whether the page's input is acceptable. A page that refuses makes itself the
    // active page, tells the user why and focuses the control at fault first.
    virtual bool Validate();

    HWND GetRememberedFocus() const { return m_hFocus; }

protected:
    LRESULT OnSetPageFocus(WPARAM wParam, LPARAM lParam);

    DECLARE_MESSAGE_MAP()

private:
    CPropertySheet* m_pOwnerSheet;
    HWND m_hFocus = nullptr;
};

// A page bound to the type of its sheet.
template <class Sheet> class CVPropPageBaseSpecial : public CVPropPageBase
{
public:
    CVPropPageBaseSpecial(Sheet* pSheet, UINT nIDTemplate, UINT nIDCaption = 0)
        : CVPropPageBase(pSheet, nIDTemplate, nIDCaption), m_pTypedSheet(pSheet)
    {
    }
    Sheet* GetTypedSheet() const { return m_pTypedSheet; }

private:
    Sheet* m_pTypedSheet;
};
