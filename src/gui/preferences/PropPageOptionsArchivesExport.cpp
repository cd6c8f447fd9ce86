#include "gui/preferences/PropPageOptionsArchivesExport.h"

#include "base/abstractdata/AD.h"
#include "base/abstractdata/RowForVListCtrl.h"
#include "base/options/KezDbManagerOptions.h"
#include "base/platform/win/MessageBox.h"
#include "base/servers/KezDbServers.h"
#include "gui/controls/VArchiveTemplateUti.h"
#include "gui/platform/ui/ControlDefs.h"
#include "gui/platform/ui/DataExchange.h"
#include "gui/platform/ui/Dialog.h"
#include "gui/platform/ui/HeaderCtrl.h"
#include "gui/platform/ui/MenuTemplate.h"

#include <QWidget>

#include <vector>

namespace {

using kez::preferences::CreatePageControl;
using ExportPage = CPropPageOptionsArchivesExport;
using Export = COptionsArchivesExport;

constexpr UINT kExportSizeMinimized = 1;
constexpr UINT kExportSizeMaximized = 2;

COptionsArchivesExport& CurrentExport()
{
    return *CKezDbManagerOptions::Instance()->GetOptionsArchivesExport();
}

COptionsArchivesExport FreshExport()
{
    return COptionsArchivesExport(true, HKEY_CURRENT_USER);
}

bool IsSameSet(const COptionsArchivesExport& a, const COptionsArchivesExport& b)
{
    return a == b && a.m_setTemplates == b.m_setTemplates;
}

kez::ui::MenuTemplate TokensMenu()
{
    using kez::ui::MenuItem;
    return {kez::ui::MenuPopup(L"Tokens", {
                                              MenuItem(33800, L"User nickname - <NICK>"),
                                              MenuItem(33801, L"User full name - <USER>"),
                                              MenuItem(33802, L"Quozen - <QZ>"),
                                              MenuItem(33803, L"Folder name - <FOLDER>"),
                                              MenuItem(33804, L"Folder path - <PATH>"),
                                              MenuItem(33805, L"Computer name - <HOST>"),
                                              MenuItem(33807, L"Year (4 digits) - <YYYY>"),
                                              MenuItem(33809, L"Year (2 digits) - <YY>"),
                                              MenuItem(33812, L"Month - <MM>"),
                                              MenuItem(33814, L"Day - <dd>"),
                                              MenuItem(33816, L"Hour (24) - <HH>"),
                                              MenuItem(33818, L"Hour (12) - <hh>"),
                                              MenuItem(33822, L"Minute - <mm>"),
                                              MenuItem(33824, L"Second - <ss>"),
                                              MenuItem(33820, L"PM/AM - <tt>"),
                                              MenuItem(33825, L"Short name of month - <MMM>"),
                                              MenuItem(33826, L"Long name of month - <MMMM>"),
                                              MenuItem(33827, L"Short name of day - <ddd>"),
                                              MenuItem(33828, L"Long name of day - <dddd>"),
                                          })};
}

kez::ui::MenuTemplate TemplatesMenu()
{
    return {kez::ui::MenuPopup(
        L"Templates", {kez::ui::MenuItem(ExportPage::ID_TEMPLATES_REMOVE_SELECTED, L"&Remove selected\tDel")})};
}

void RegisterMenus()
{
    static const bool registered = [] {
        kez::ui::RegisterMenuTemplate(ExportPage::IDR_MENU_TOKENS, TokensMenu());
        kez::ui::RegisterMenuTemplate(ExportPage::IDR_MENU_TEMPLATES, TemplatesMenu());
        return true;
    }();
    (void)registered;
}

SVListCtrlColumn MakeColumn(int id, const wchar_t* title, std::uint32_t width)
{
    const SVListCtrlColumnADInfo text(KezAD::GetPlainTexter(), KezAD::GetGlobalDefaultNullTexter(), L"N/A");
    const SVListCtrlColumnNullInfo order(KezAD::GetPlainLesser(), KezAD::GetGlobalDefaultNullLesser());
    return SVListCtrlColumn(id, title, width, SVListCtrlColumn::kAlignLeft, /*removable=*/false, text, order,
                            /*ownTextColor=*/false, 0, /*ownBackgroundColor=*/false, 0, /*shadeAsSortColumn=*/true,
                            /*shadeAlternateRows=*/true, /*sortable=*/true);
}

} // namespace

bool CEdNewTemplateInputValidator::IsValidChar(const WCHAR* pChar) const
{
    if (!pChar)
        return false;
    switch (*pChar) {
    case L':':
    case L'\\':
    case L'/':
    case L'|':
    case L'*':
    case L'"':
    case L'?':
        return false;
    default:
        return true;
    }
}

BEGIN_MESSAGE_MAP(CPropPageOptionsArchivesExport, CPropPageOptionsBase)
ON_CONTROL(EN_CHANGE, CPropPageOptionsArchivesExport::IDC_ED_NEW_TEMPLATE,
           &CPropPageOptionsArchivesExport::OnEnChangeNewTemplate)
ON_COMMAND(CPropPageOptionsArchivesExport::IDC_PB_ADD, &CPropPageOptionsArchivesExport::OnBnClickedAdd)
ON_COMMAND(CPropPageOptionsArchivesExport::IDC_PB_REMOVE, &CPropPageOptionsArchivesExport::OnBnClickedRemove)
ON_COMMAND(CPropPageOptionsArchivesExport::ID_TEMPLATES_REMOVE_SELECTED,
           &CPropPageOptionsArchivesExport::OnBnClickedRemove)
ON_COMMAND(CPropPageOptionsArchivesExport::IDC_PB_ADD_TOKEN, &CPropPageOptionsArchivesExport::OnBnClickedAddToken)
ON_COMMAND(CPropPageOptionsArchivesExport::IDC_PB_SET_DEFAULTS, &CPropPageOptionsArchivesExport::OnBnClickedSetDefaults)
ON_COMMAND(CPropPageOptionsArchivesExport::IDC_CB_EXTENDED_HEADER,
           &CPropPageOptionsArchivesExport::OnBnClickedExtendedHeader)
ON_COMMAND(CPropPageOptionsArchivesExport::IDC_CB_ALL_LINKNAMES,
           &CPropPageOptionsArchivesExport::OnBnClickedAllLinknames)
ON_CONTROL(CBN_SELCHANGE, CPropPageOptionsArchivesExport::IDC_CB_DEFAULT_TEMPLATE,
           &CPropPageOptionsArchivesExport::OnCbnSelchangeDefaultTemplate)
ON_NOTIFY(LVN_ITEMCHANGED, CPropPageOptionsArchivesExport::IDC_LC_TEMPLATES,
          &CPropPageOptionsArchivesExport::OnLvnItemChangedTemplates)
ON_NOTIFY(CPropPageOptionsArchivesExport::kNotifyDeleteKey, CPropPageOptionsArchivesExport::IDC_LC_TEMPLATES,
          &CPropPageOptionsArchivesExport::OnDeleteKeyTemplates)
ON_WM_CONTEXTMENU()
ON_WM_SIZE()
END_MESSAGE_MAP()

CPropPageOptionsArchivesExport::CPropPageOptionsArchivesExport()
    : CPropPageOptionsBase(IDD, L"Archives::Export", kTreeIcon), m_options(true, HKEY_CURRENT_USER)
{
    m_rcInitial = ::DialogUnitsToPixels(0, 0, 300, 290);
    RegisterMenus();
}

CPropPageOptionsArchivesExport::~CPropPageOptionsArchivesExport() = default;

void CPropPageOptionsArchivesExport::CreateControls()
{
    constexpr DWORD kPush = WS_TABSTOP;
    CreatePageControl(m_stTemplates, *this, L"Static", L"Templates for creating name of new archives:", SS_LEFT,
                      IDC_ST_TEMPLATES, 7, 7, 286, 8);
    CreatePageControl(m_lcTemplates, *this, L"SysListView32", L"",
                      WS_TABSTOP | WS_BORDER | LVS_REPORT | LVS_OWNERDATA | LVS_SHOWSELALWAYS, IDC_LC_TEMPLATES, 7, 18,
                      286, 110);
    CreatePageControl(m_pbRemove, *this, L"Button", L"Remove", kPush, IDC_PB_REMOVE, 7, 132, 50, 14);
    CreatePageControl(m_pbAdd, *this, L"Button", L"Add", kPush, IDC_PB_ADD, 60, 132, 50, 14);
    CreatePageControl(m_stNewTemplate, *this, L"Static", L"New template:", SS_LEFT, IDC_ST_NEW_TEMPLATE, 7, 152, 286,
                      8);
    CreatePageControl(m_edNewTemplate, *this, L"Edit", L"", WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL,
                      IDC_ED_NEW_TEMPLATE, 7, 162, 226, 12);
    CreatePageControl(m_pbAddToken, *this, L"Button", L"Add token", kPush, IDC_PB_ADD_TOKEN, 236, 161, 57, 14);
    CreatePageControl(m_stPreview, *this, L"Static", L"Preview:", SS_LEFT, IDC_ST_PREVIEW, 7, 178, 286, 8);
    CreatePageControl(m_edPreview, *this, L"Edit", L"", WS_BORDER | ES_AUTOHSCROLL, IDC_ED_PREVIEW, 7, 188, 286, 12);
    m_edPreview.EnableWindow(FALSE);
    CreatePageControl(m_stDefaultTemplate, *this, L"Static", L"Default template for creating name of new archive:",
                      SS_LEFT, IDC_ST_DEFAULT_TEMPLATE, 7, 204, 286, 8);
    m_cbDefaultTemplate.Create(L"ComboBox", nullptr,
                               WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST | CBS_SORT,
                               ::DialogUnitsToPixels(7, 214, 286, 80), this, IDC_CB_DEFAULT_TEMPLATE);
    CreatePageControl(m_cbAllLinknames, *this, L"Button",
                      L"Export all linknames\n(uncheck to include only linknames in current tree)", WS_TABSTOP,
                      IDC_CB_ALL_LINKNAMES, 7, 230, 220, 18);
    CreatePageControl(m_gbIncompatible, *this, L"Button", L"Settings incompatible with pre 3.0 versions...", 0,
                      IDC_GB_INCOMPATIBLE, 7, 250, 286, 26);
    CreatePageControl(m_cbExtendedHeader, *this, L"Button", L"Allow extended header", WS_TABSTOP,
                      IDC_CB_EXTENDED_HEADER, 14, 262, 150, 10);
    CreatePageControl(m_pbSetDefaults, *this, L"Button", L"Set defaults", kPush, IDC_PB_SET_DEFAULTS, 236, 132, 57, 14);
}

BOOL CPropPageOptionsArchivesExport::OnInitDialog()
{
    CreateControls();
    CPropPageOptionsBase::OnInitDialog();
    AddAnchor(IDC_ST_TEMPLATES, TOP_LEFT);
    AddAnchor(IDC_LC_TEMPLATES, TOP_LEFT, BOTTOM_RIGHT);
    for (UINT id : {IDC_PB_REMOVE, IDC_PB_ADD, IDC_CB_ALL_LINKNAMES, IDC_CB_EXTENDED_HEADER})
        AddAnchor(id, BOTTOM_LEFT);
    for (UINT id : {IDC_ST_NEW_TEMPLATE, IDC_ED_NEW_TEMPLATE, IDC_ST_PREVIEW, IDC_ED_PREVIEW, IDC_ST_DEFAULT_TEMPLATE,
                    IDC_CB_DEFAULT_TEMPLATE, IDC_GB_INCOMPATIBLE})
        AddAnchor(id, BOTTOM_LEFT, BOTTOM_RIGHT);
    AddAnchor(IDC_PB_ADD_TOKEN, BOTTOM_RIGHT);
    AddAnchor(IDC_PB_SET_DEFAULTS, BOTTOM_RIGHT);
    return TRUE;
}

void CPropPageOptionsArchivesExport::DoDataExchange(CDataExchange* pDX)
{
    CPropPageOptionsBase::DoDataExchange(pDX);
    DDX_Check(pDX, IDC_CB_EXTENDED_HEADER, m_iExtendedHeader);
    DDX_Check(pDX, IDC_CB_ALL_LINKNAMES, m_iAllLinknames);
}

void CPropPageOptionsArchivesExport::SetUpList()
{
    m_lcTemplates.SetExtendedStyle(m_lcTemplates.GetExtendedStyle() | LVS_EX_FULLROWSELECT | LVS_EX_HEADERDRAGDROP);
    CVListCtrl::ColumnDefinitions columns;
    columns.emplace_back(kColTemplate, MakeColumn(kColTemplate, L"Template", 300));
    columns.emplace_back(kColPreview, MakeColumn(kColPreview, L"Preview", SVListCtrlColumn::kWidthFill));
    m_lcTemplates.SetColumns(columns);
    m_lcTemplates.DisplayAllColumns();
    m_lcTemplates.SetUniqueKeyMode(0);
    m_lcTemplates.SortByColumn(kColTemplate, false, false, false, true);
    m_lcTemplates.SetNotifyDeleteKey(kNotifyDeleteKey);
}

BOOL CPropPageOptionsArchivesExport::OnSetActive()
{
    if (!CPropPageOptionsBase::OnSetActive())
        return FALSE;
    if (m_bActivated)
        return TRUE;
    m_bActivated = true;
    SetUpList();
    m_edNewTemplate.SetValidator(CEdNewTemplateInputValidator());
    if (m_menuTokens.LoadMenu(IDR_MENU_TOKENS)) {
        if (CMenu* tokens = m_menuTokens.GetSubMenu(0))
            m_pbAddToken.m_hMenu = tokens->GetSafeHmenu();
    }
    m_pbRemove.EnableWindow(FALSE);
    m_pbAdd.EnableWindow(FALSE);
    m_options = CurrentExport();
    FillControls();
    m_pbSetDefaults.EnableWindow(IsSameSet(m_options, FreshExport()) ? FALSE : TRUE);
    return TRUE;
}

std::wstring CPropPageOptionsArchivesExport::GetPreview(const std::wstring& templateText)
{
    const SArchiveTemplateContext context(CKezDbServers::Instance()->GetFirstServer(), CUUID(), 0);
    std::wstring preview;
    CVArchiveTemplateUti::GetInstance()->Evaluate(templateText, preview, context);
    return preview;
}

bool CPropPageOptionsArchivesExport::IsInvalidFileName(const std::wstring& text)
{
    return text.find_first_of(L":\\/|*\"?<>") != std::wstring::npos;
}

void CPropPageOptionsArchivesExport::FillControls()
{
    m_lcTemplates.DeleteAllRows();
    m_cbDefaultTemplate.ResetContent();
    m_cbDefaultTemplate.AddString(L"");
    for (const std::wstring& text : m_options.m_setTemplates)
        AddTemplateRow(text);
    m_lcTemplates.Sort(false);
    m_lcTemplates.AutoSizeColumns();
    m_lcTemplates.Invalidate();

    const int shown = FindComboEntry(m_options.GetOptionString(Export::idDefaultTemplateNameForNewArchive));
    m_cbDefaultTemplate.SetCurSel(shown >= 0 ? shown : FindComboEntry(L""));

    m_iExtendedHeader = m_options.GetValue<bool>(Export::idDefaultExtHdr) ? 1 : 0;
    m_iAllLinknames = m_options.GetValue<bool>(Export::idDefaultAllLinknames) ? 1 : 0;
    UpdateData(FALSE);
}

bool CPropPageOptionsArchivesExport::AddTemplateRow(const std::wstring& templateText)
{
    auto* row = new CRowForVListCtrl();
    row->SetOrAddValue(kColTemplate, AD<std::wstring>(templateText));
    row->SetOrAddValue(kColPreview, AD<std::wstring>(GetPreview(templateText)));
    if (!m_lcTemplates.AddRow(row, true)) {
        delete row;
        return false;
    }
    m_cbDefaultTemplate.AddString(templateText.c_str());
    return true;
}

int CPropPageOptionsArchivesExport::FindComboEntry(const std::wstring& text) const
{
    for (int i = 0; i < m_cbDefaultTemplate.GetCount(); ++i) {
        std::wstring entry;
        m_cbDefaultTemplate.GetLBText(i, entry);
        if (entry == text)
            return i;
    }
    return -1;
}

std::wstring CPropPageOptionsArchivesExport::ListTemplateAt(std::uint64_t index) const
{
    const CRowForVListCtrl* row = m_lcTemplates.GetRowAt(index);
    return row ? row->GetColumn<std::wstring>(kColTemplate) : std::wstring();
}

void CPropPageOptionsArchivesExport::UpdateDefaultsAndModified()
{
    m_pbSetDefaults.EnableWindow(IsSameSet(m_options, FreshExport()) ? FALSE : TRUE);
    SetModified(IsSameSet(m_options, CurrentExport()) ? FALSE : TRUE);
}

void CPropPageOptionsArchivesExport::OnEnChangeNewTemplate()
{
    std::wstring text;
    m_edNewTemplate.GetWindowText(text);
    if (text.empty()) {
        m_edPreview.SetWindowTextW(L"");
        m_edPreview.SetBkColor(CColorCtrl<CEdit>::kDefaultColor);
        m_pbAdd.EnableWindow(FALSE);
        return;
    }
    m_pbAdd.EnableWindow(TRUE);
    const std::wstring preview = GetPreview(text);
    m_edPreview.SetWindowTextW(preview.c_str());
    m_edPreview.SetBkColor(IsInvalidFileName(preview) ? kInvalidPreviewColor : CColorCtrl<CEdit>::kDefaultColor);
}

void CPropPageOptionsArchivesExport::OnBnClickedAdd()
{
    std::wstring text;
    m_edNewTemplate.GetWindowText(text);
    const std::wstring preview = GetPreview(text);
    if (preview.empty()) {
        AfxMessageBox(kEmptyTemplate, MB_OK);
        return;
    }
    if (IsInvalidFileName(preview)) {
        AfxMessageBox(kInvalidTemplate, MB_OK);
        return;
    }
    if (!m_options.m_setTemplates.insert(text).second) {
        AfxMessageBox(kDuplicateTemplate, MB_OK);
        return;
    }
    AddTemplateRow(text);
    m_lcTemplates.Sort(false);
    m_lcTemplates.AutoSizeColumns();
    m_edNewTemplate.SetWindowTextW(L"");
    if (QWidget* edit = m_edNewTemplate.GetWidget())
        edit->setFocus(Qt::OtherFocusReason);
    UpdateDefaultsAndModified();
}

void CPropPageOptionsArchivesExport::OnBnClickedRemove()
{
    RemoveSelectedTemplates();
}

void CPropPageOptionsArchivesExport::OnDeleteKeyTemplates(NMHDR*, LRESULT* pResult)
{
    RemoveSelectedTemplates();
    if (pResult)
        *pResult = 0;
}

void CPropPageOptionsArchivesExport::RemoveSelectedTemplates()
{
    if (m_lcTemplates.GetSelectedCount() == 0)
        return;
    m_lcTemplates.SetRedraw(FALSE);
    for (std::uint64_t i = m_lcTemplates.GetRowCount(); i-- > 0;) {
        if (!(m_lcTemplates.GetItemState(static_cast<int>(i), LVIS_SELECTED) & LVIS_SELECTED))
            continue;
        const std::wstring text = ListTemplateAt(i);
        if (text.empty())
            break;
        if (m_options.m_setTemplates.erase(text) != 1)
            break;
        m_lcTemplates.DeleteRowAt(i, true);
        const int entry = FindComboEntry(text);
        if (entry < 0)
            continue;
        const bool wasDefault = m_cbDefaultTemplate.GetCurSel() == entry;
        m_cbDefaultTemplate.DeleteString(static_cast<UINT>(entry));
        if (wasDefault || m_cbDefaultTemplate.GetCurSel() < 0) {
            m_cbDefaultTemplate.SetCurSel(0);
            std::wstring first;
            m_cbDefaultTemplate.GetLBText(0, first);
            m_options.SetOptionValue<std::wstring>(Export::idDefaultTemplateNameForNewArchive, first);
        }
    }
    const int focused = m_lcTemplates.GetNextItem(-1, LVNI_FOCUSED);
    if (focused >= 0)
        m_lcTemplates.SelectRowAt(static_cast<std::uint64_t>(focused), true, true);
    m_lcTemplates.SetRedraw(TRUE);
    m_lcTemplates.Invalidate();
    if (QWidget* list = m_lcTemplates.GetWidget())
        list->setFocus(Qt::OtherFocusReason);
    m_pbRemove.EnableWindow(m_lcTemplates.GetSelectedCount() > 0 ? TRUE : FALSE);
    UpdateDefaultsAndModified();
}

void CPropPageOptionsArchivesExport::OnLvnItemChangedTemplates(NMHDR*, LRESULT* pResult)
{
    const UINT selected = m_lcTemplates.GetSelectedCount();
    m_pbRemove.EnableWindow(selected > 0 ? TRUE : FALSE);
    if (selected == 1) {
        const int index = m_lcTemplates.GetNextItem(-1, LVNI_SELECTED);
        if (index >= 0) {
            const std::wstring text = ListTemplateAt(static_cast<std::uint64_t>(index));
            m_edPreview.SetWindowTextW(GetPreview(text).c_str());
            m_edNewTemplate.SetWindowTextW(text.c_str());
        }
    }
    if (pResult)
        *pResult = 0;
}

void CPropPageOptionsArchivesExport::OnBnClickedAddToken()
{
    const UINT command = m_pbAddToken.m_nMenuResult;
    if (command < ID_TOKEN_FIRST || command > ID_TOKEN_LAST)
        return;
    const std::wstring& token = CVArchiveTemplateUti::GetInstance()->GetTokenText(command);
    m_edNewTemplate.ReplaceSel(token.c_str(), TRUE);
    if (QWidget* edit = m_edNewTemplate.GetWidget())
        edit->setFocus(Qt::OtherFocusReason);
}

void CPropPageOptionsArchivesExport::OnCbnSelchangeDefaultTemplate()
{
    std::wstring text;
    const int selected = m_cbDefaultTemplate.GetCurSel();
    if (selected >= 0)
        m_cbDefaultTemplate.GetLBText(selected, text);
    m_options.SetOptionValue<std::wstring>(Export::idDefaultTemplateNameForNewArchive, text);
    UpdateDefaultsAndModified();
}

void CPropPageOptionsArchivesExport::OnBnClickedExtendedHeader()
{
    UpdateData(TRUE);
    m_options.SetOptionValue<bool>(Export::idDefaultExtHdr, m_iExtendedHeader == BST_CHECKED);
    UpdateDefaultsAndModified();
}

void CPropPageOptionsArchivesExport::OnBnClickedAllLinknames()
{
    UpdateData(TRUE);
    m_options.SetOptionValue<bool>(Export::idDefaultAllLinknames, m_iAllLinknames == BST_CHECKED);
    UpdateDefaultsAndModified();
}

void CPropPageOptionsArchivesExport::OnBnClickedSetDefaults()
{
    m_options = FreshExport();
    FillControls();
    m_pbSetDefaults.EnableWindow(FALSE);
    SetModified(IsSameSet(m_options, CurrentExport()) ? FALSE : TRUE);
}

bool CPropPageOptionsArchivesExport::BuildContextMenu(CMenu& menu)
{
    if (!menu.LoadMenu(IDR_MENU_TEMPLATES))
        return false;
    CMenu* popup = menu.GetSubMenu(0);
    if (!popup)
        return false;
    if (m_lcTemplates.GetSelectedCount() == 0)
        popup->EnableMenuItem(ID_TEMPLATES_REMOVE_SELECTED, MF_BYCOMMAND | MF_GRAYED);
    return true;
}

void CPropPageOptionsArchivesExport::OnContextMenu(CWnd* pWnd, CPoint point)
{
    if (!pWnd || pWnd->GetSafeHwnd() != m_lcTemplates.GetSafeHwnd())
        return;
    CHeaderCtrl* header = m_lcTemplates.GetHeaderCtrl();
    if (point.x == -1 && point.y == -1) {
        // From the keyboard: below the focused row, or below the header.
        RECT rect{};
        const int focused = m_lcTemplates.GetNextItem(-1, LVNI_FOCUSED);
        if (focused >= 0)
            m_lcTemplates.GetItemRect(focused, &rect, LVIR_BOUNDS);
        else if (header)
            header->GetClientRect(&rect);
        CPoint below(rect.left, rect.bottom);
        m_lcTemplates.ClientToScreen(&below);
        point = below;
    } else if (header && header->GetSafeHwnd()) {
        RECT headerRect{};
        header->GetWindowRect(&headerRect);
        if (point.x >= headerRect.left && point.x < headerRect.right && point.y >= headerRect.top &&
            point.y < headerRect.bottom)
            return;
    }
    CMenu menu;
    if (!BuildContextMenu(menu))
        return;
    if (CMenu* popup = menu.GetSubMenu(0))
        popup->TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, point.x, point.y, this);
}

void CPropPageOptionsArchivesExport::OnSize(UINT nType, int cx, int cy)
{
    CPropPageOptionsBase::OnSize(nType, cx, cy);
    if (nType != kExportSizeMinimized && nType != kExportSizeMaximized && m_lcTemplates.GetSafeHwnd())
        m_lcTemplates.AutoSizeColumns();
}

BOOL CPropPageOptionsArchivesExport::OnApply()
{
    if (!m_bActivated || !IsApplyEnabled())
        return TRUE;
    if (!IsSameSet(m_options, CurrentExport()))
        CKezDbManagerOptions::Instance()->SetOptionsArchivesExport(m_options);
    return TRUE;
}
