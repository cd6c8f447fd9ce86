#pragma once

#include "gui/platform/ui/Dialog.h"
#include "gui/platform/ui/PropertySheetDefs.h"

class CPropertySheet;

// One page of a property sheet or wizard: a child dialog whose window the sheet makes
// the first time the page is activated (then OnInitDialog and its data exchange run), so
// a page never shown has no window and is neither validated nor applied. Its caption
// (m_strCaption, loaded from the string table when a caption id is given) is the tab's
// text.
class CPropertyPage : public CDialog
{
public:
    CPropertyPage();
    explicit CPropertyPage(UINT nIDTemplate, UINT nIDCaption = 0);
    ~CPropertyPage() override;

    // FALSE keeps the page from being shown.
    virtual BOOL OnSetActive();
    // Reads the controls into the members; FALSE (the exchange failed) keeps the page.
    virtual BOOL OnKillActive();
    // OK or Apply: calls OnOK; FALSE stops the sheet's apply walk at this page.
    virtual BOOL OnApply();
    // Cancel: calls OnCancel.
    virtual void OnReset();
    // FALSE refuses the sheet's Cancel; asked of the active page only.
    virtual BOOL OnQueryCancel();
    // 0 moves to the neighbouring page, -1 stays, any other value is the template id
    // of the page to go to.
    virtual LRESULT OnWizardNext();
    virtual LRESULT OnWizardBack();
    // TRUE lets the wizard close.
    virtual BOOL OnWizardFinish();
    // Neither ends anything: a page lives as long as its sheet.
    void OnOK() override;
    void OnCancel() override;

    // Marks the page as changed or not; the sheet's Apply button is enabled while any
    // page is changed. Does nothing while the page has no window.
    void SetModified(BOOL bChanged = TRUE);
    // Sends PSM_QUERYSIBLINGS to the sheet, which asks each page until one answers
    // non-zero; 0 without a sheet window.
    LRESULT QuerySiblings(WPARAM wParam, LPARAM lParam);
    // Whether the sheet's button with the id exists and is enabled; FALSE while the page
    // has no window (it then has no sheet to ask).
    BOOL IsButtonEnabled(int iButton) const;
    // The sheet the page was added to; null before.
    CPropertySheet* GetSheet() const { return m_pSheet; }
    UINT GetCaptionID() const { return m_nIDCaption; }

    PROPSHEETPAGEW m_psp;

protected:
    QWidget* CreateWidget(const CREATESTRUCT& cs, QWidget* parentWidget) override;

private:
    friend class CPropertySheet;

    // Makes the page's window as a child of the sheet; TRUE when it exists.
    BOOL CreatePage(CPropertySheet* pSheet);

    CPropertySheet* m_pSheet = nullptr;
    UINT m_nIDCaption = 0;
};
