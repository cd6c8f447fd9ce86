#pragma once

#include "base/options/OptionsArchivesExport.h"
#include "gui/controls/EditTyped.h"
#include "gui/controls/InputValidator.h"
#include "gui/controls/VListCtrl.h"
#include "gui/platform/ui/Button.h"
#include "gui/platform/ui/CheckButton.h"
#include "gui/platform/ui/ColorCtrl.h"
#include "gui/platform/ui/ComboBox.h"
#include "gui/platform/ui/Edit.h"
#include "gui/platform/ui/Menu.h"
#include "gui/platform/ui/MessageMap.h"
#include "gui/platform/ui/Static.h"
#include "gui/preferences/MFCMenuButton.h"
#include "gui/preferences/PageControls.h"
#include "gui/preferences/PropPageOptionsBase.h"

#include <string>

// The new template edit takes every character but the seven no file name may hold and
// that no token uses; angle brackets pass, since tokens are written in them.
class CEdNewTemplateInputValidator : public IInputValidator
{
public:
    bool IsValidChar(const WCHAR* pChar) const override;
    IInputValidator* Clone() const override { return new CEdNewTemplateInputValidator(*this); }
};

// "Archives::Export": the file-name templates of new archives, the one used by default and
// two export flags. A preview shows what the template being typed gives for the first
// logged-in server now, marked when it is no usable file name.
class CPropPageOptionsArchivesExport : public CPropPageOptionsBase
{
public:
    enum : UINT
    {
        IDD = 881,
        IDC_ST_TEMPLATES = 3645,
        IDC_LC_TEMPLATES = 3646,
        IDC_PB_REMOVE = 3647,
        IDC_PB_ADD = 3648,
        IDC_ST_NEW_TEMPLATE = 3649,
        IDC_ED_NEW_TEMPLATE = 3650,
        IDC_PB_ADD_TOKEN = 3652,
        IDC_ST_PREVIEW = 3653,
        IDC_ED_PREVIEW = 3654,
        IDC_ST_DEFAULT_TEMPLATE = 3655,
        IDC_CB_DEFAULT_TEMPLATE = 3656,
        IDC_GB_INCOMPATIBLE = 3618,
        IDC_CB_ALL_LINKNAMES = 3105,
        IDC_CB_EXTENDED_HEADER = 5119,
        IDC_PB_SET_DEFAULTS = 3659,
    };
    // The token menu (its commands are the token ids) and the list's context menu.
    enum : UINT
    {
        IDR_MENU_TOKENS = 941,
        IDR_MENU_TEMPLATES = 809,
        ID_TEMPLATES_REMOVE_SELECTED = 33728,
        ID_TOKEN_FIRST = 33800,
        ID_TOKEN_LAST = 33828,
    };
    static constexpr UINT kTreeIcon = 923;
    // The list's Del-key notification.
    static constexpr UINT kNotifyDeleteKey = ID_TEMPLATES_REMOVE_SELECTED;
    static constexpr int kColTemplate = 1;
    static constexpr int kColPreview = 2;
    // The preview's background while it is no usable file name.
    static constexpr COLORREF kInvalidPreviewColor = RGB(233, 131, 0);

    static constexpr const wchar_t* kEmptyTemplate = L"The template is empty and therefore was not added.";
    static constexpr const wchar_t* kInvalidTemplate = L"This template is not valid and therefore was not added.";
    static constexpr const wchar_t* kDuplicateTemplate =
        L"This template does already exist and therefore was not added.";

    CPropPageOptionsArchivesExport();
    ~CPropPageOptionsArchivesExport() override;

    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;
    BOOL OnApply() override;

    const COptionsArchivesExport& GetWorkingOptions() const { return m_options; }
    CVListCtrl& GetTemplateList() { return m_lcTemplates; }
    CMFCMenuButton& GetAddTokenButton() { return m_pbAddToken; }
    CColorCtrl<CEdit>& GetPreviewEdit() { return m_edPreview; }
    CEditString& GetNewTemplateEdit() { return m_edNewTemplate; }

    // What the template gives for the first logged-in server at this moment.
    static std::wstring GetPreview(const std::wstring& templateText);
    // Whether the text holds a character no file name may hold.
    static bool IsInvalidFileName(const std::wstring& text);

    // The list's context menu, greyed as the selection allows; false when it cannot be made.
    bool BuildContextMenu(CMenu& menu);

protected:
    void DoDataExchange(CDataExchange* pDX) override;

    void OnEnChangeNewTemplate();
    void OnBnClickedAdd();
    void OnBnClickedRemove();
    void OnBnClickedAddToken();
    void OnBnClickedSetDefaults();
    void OnBnClickedExtendedHeader();
    void OnBnClickedAllLinknames();
    void OnCbnSelchangeDefaultTemplate();
    void OnLvnItemChangedTemplates(NMHDR* pNMHDR, LRESULT* pResult);
    void OnDeleteKeyTemplates(NMHDR* pNMHDR, LRESULT* pResult);
    void OnContextMenu(CWnd* pWnd, CPoint point);
    void OnSize(UINT nType, int cx, int cy);

    DECLARE_MESSAGE_MAP()

private:
    void CreateControls();
    void SetUpList();
    // Shows the working copy in the list, the combo and the check boxes.
    void FillControls();
    bool AddTemplateRow(const std::wstring& templateText);
    void RemoveSelectedTemplates();
    // The combo entry of exactly this text; -1 for none.
    int FindComboEntry(const std::wstring& text) const;
    // Set defaults follows the difference from the built-in defaults, the modified state the
    // difference from the current set.
    void UpdateDefaultsAndModified();
    std::wstring ListTemplateAt(std::uint64_t index) const;

    COptionsArchivesExport m_options;
    CMenu m_menuTokens;
    CStatic m_stTemplates;
    CVListCtrl m_lcTemplates{true};
    CButton m_pbRemove;
    CButton m_pbAdd;
    CStatic m_stNewTemplate;
    CEditString m_edNewTemplate;
    CMFCMenuButton m_pbAddToken;
    CStatic m_stPreview;
    CColorCtrl<CEdit> m_edPreview;
    CStatic m_stDefaultTemplate;
    CComboBox m_cbDefaultTemplate;
    CCheckButton m_cbAllLinknames;
    kez::preferences::CGroupBox m_gbIncompatible;
    CCheckButton m_cbExtendedHeader;
    CButton m_pbSetDefaults;
    int m_iExtendedHeader = 0;
    int m_iAllLinknames = 1;
    bool m_bActivated = false;
};
