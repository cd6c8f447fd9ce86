#pragma once

#include "gui/platform/ui/CheckButton.h"
#include "gui/platform/ui/ComboBox.h"
#include "gui/platform/ui/GroupBox.h"
#include "gui/platform/ui/Static.h"
#include "gui/platform/ui/TreeCtrl.h"
#include "gui/tools/replacerefs/ReplaceReferencesWizardPageBase.h"

#include <cstdint>
#include <string>

class CCmdUI;
class CMenu;
class CRowFiles;

// The first page of the replace-references wizard: the objects of the selection that can
// hold references, by type, and the choice of the reference type and of "Common".
class CReplaceReferencesWizardPage1 : public CReplaceReferencesWizardPageBase
{
public:
    static constexpr UINT IDD = 440;
    static constexpr UINT IDC_TC_VALID_SELECTION = 1722;
    static constexpr UINT IDC_CB_REFERENCE_TYPE = 1709;
    static constexpr UINT IDC_CB_COMMON = 1704;
    static constexpr UINT kMenuResource = 443;
    static constexpr UINT kCmdProperties = 33001;

    CReplaceReferencesWizardPage1();
    ~CReplaceReferencesWizardPage1() override;

    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;
    LRESULT OnWizardNext() override;

    CTreeCtrl& GetValidSelectionTree() { return m_TcValidSelection; }
    CComboBox& GetReferenceTypeBox() { return m_cbReferenceType; }
    CCheckButton& GetCommonBox() { return m_cbCommon; }
    HTREEITEM GetRememberedItem() const { return m_hItemChosen; }
    // The object row an item carries; null for the root and the type items.
    CRowFiles* GetItemRow(HTREEITEM item) const;

    // The tree's context menu for the item: "&Properties..." enabled and default only for
    // an object's item.
    void PrepareTreeMenu(CMenu& popup, HTREEITEM item) const;

protected:
    void DoDataExchange(CDataExchange* pDX) override;

    void OnRclickTcValidSelection(NMHDR* pNMHDR, LRESULT* pResult);
    void OnDblclkTcValidSelection(NMHDR* pNMHDR, LRESULT* pResult);
    void OnPopupTcValidSelection(UINT nID);
    // The menu's state while it shows: the window's command route decides it.
    void OnUpdatePopupTcValidSelection(CCmdUI* pCmdUI);

    DECLARE_MESSAGE_MAP()

private:
    void CreateControls();
    void FillTree();
    void FillReferenceTypes();

    CTreeCtrl m_TcValidSelection;
    CComboBox m_cbReferenceType;
    CCheckButton m_cbCommon;
    HTREEITEM m_hItemChosen = nullptr;

    CStatic m_stWelcome;
    CGroupBox m_gbOverview;
    CStatic m_stOverview;
    CGroupBox m_gbFilter;
    CStatic m_stFilterType;
    CStatic m_stFilterCommon;
};
