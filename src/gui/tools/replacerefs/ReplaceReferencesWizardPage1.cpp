/*
 * Shows the sheet's selection as a tree of root, types and objects, and collects the reference
 * type and the "Common" choice. OnInitDialog makes the controls, lets the sheet filter its
 * selection if that is still undone, then fills the tree and the combo box. OnWizardNext hands
 * both choices to the sheet, where the second page reads them. The object items carry raw row
 * pointers, which GetItemRow turns back into rows. Right click and double click store an item in
 * m_hItemChosen, and the properties command works on that item.
 */
#include "gui/tools/replacerefs/ReplaceReferencesWizardPage1.h"

#include "base/abstractdata/RowFiles.h"
#include "base/platform/win/MessageBox.h"
#include "base/serverdata/VQZServersData.h"
#include "base/utilities/KezDebug.h"
#include "gui/platform/ui/CmdUI.h"
#include "gui/platform/ui/ComboBoxDefs.h"
#include "gui/platform/ui/ControlDefs.h"
#include "gui/platform/ui/CursorPos.h"
#include "gui/platform/ui/Dialog.h"
#include "gui/platform/ui/ListViewDefs.h"
#include "gui/platform/ui/Menu.h"
#include "gui/platform/ui/MenuTemplate.h"
#include "gui/platform/ui/MessageMap.h"
#include "gui/platform/ui/TreeViewDefs.h"
#include "gui/platform/ui/WinApp.h"
#include "gui/shell/frame/MainFrame.h"
#include "gui/tools/replacerefs/ReplaceReferencesWizardSheet.h"
#include "gui/tools/replacerefs/WizardPageLayout.h"

#include <map>
#include <vector>

namespace {

using WizardPage1 = CReplaceReferencesWizardPage1;

// Registered through the initialiser of a constant; OnRclickTcValidSelection can load
// kMenuResource only once this has run.
const bool s_selectionMenuRegistered = kez::ui::RegisterMenuTemplate(
    WizardPage1::kMenuResource,
    {kez::ui::MenuPopup(L"Popup CReplaceReferencesWizardPage1 TcValidSelection",
                        {kez::ui::MenuItem(WizardPage1::kCmdProperties, L"&Properties...")})});

// Makes the labels of the root and the type items: "TOTAL" and 5 give "TOTAL (5)".
std::wstring CountedText(const std::wstring& name, unsigned int count)
{
    return name + L" (" + std::to_wstring(count) + L")";
}

} // namespace

BEGIN_MESSAGE_MAP(CReplaceReferencesWizardPage1, CReplaceReferencesWizardPageBase)
ON_NOTIFY(NM_RCLICK, CReplaceReferencesWizardPage1::IDC_TC_VALID_SELECTION,
          &CReplaceReferencesWizardPage1::OnRclickTcValidSelection)
ON_NOTIFY(NM_DBLCLK, CReplaceReferencesWizardPage1::IDC_TC_VALID_SELECTION,
          &CReplaceReferencesWizardPage1::OnDblclkTcValidSelection)
ON_COMMAND_RANGE(CReplaceReferencesWizardPage1::kCmdProperties, CReplaceReferencesWizardPage1::kCmdProperties,
                 &CReplaceReferencesWizardPage1::OnPopupTcValidSelection)
ON_UPDATE_COMMAND_UI(CReplaceReferencesWizardPage1::kCmdProperties,
                     &CReplaceReferencesWizardPage1::OnUpdatePopupTcValidSelection)
END_MESSAGE_MAP()

CReplaceReferencesWizardPage1::CReplaceReferencesWizardPage1() : CReplaceReferencesWizardPageBase(IDD)
{
    (void)s_selectionMenuRegistered;
    m_strCaption = L"Replace references wizard 1";
    m_rcInitial = ::DialogUnitsToPixels(0, 0, kPageWidth, kPageHeight);
    m_psp.dwFlags |= PSP_HIDEHEADER;
    m_psp.dwFlags &= ~PSP_HASHELP;
}

CReplaceReferencesWizardPage1::~CReplaceReferencesWizardPage1() = default;

// OnInitDialog calls this first, because the fill methods need the windows made here.
void CReplaceReferencesWizardPage1::CreateControls()
{
    CreateControl(m_stWelcome, *this, L"Static",
                  L"Welcome to the wizard that will guide you through the process of replacing an object in the "
                  L"objects you have selected.",
                  SS_LEFT, 0, 7, 7, 296, 18);
    CreateControl(m_gbOverview, *this, L"Button", L"Overview", 0, 0, 7, 30, 145, 228);
    CreateControl(m_stOverview, *this, L"Static",
                  L"Summarisation of your selection.\nDepending on your previous selection, it is possible that not "
                  L"all objects are displayed here.\nE.g. objects that may not contain references (as images) are "
                  L"not displayed here.",
                  SS_LEFT, 0, 14, 42, 131, 56);
    CreateControl(m_TcValidSelection, *this, L"SysTreeView32", L"",
                  WS_TABSTOP | WS_BORDER | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_SHOWSELALWAYS |
                      TVS_TRACKSELECT,
                  IDC_TC_VALID_SELECTION, 14, 100, 131, 151);
    CreateControl(m_gbFilter, *this, L"Button", L"Filter", 0, 0, 158, 30, 145, 228);
    CreateControl(m_stFilterType, *this, L"Static",
                  L"Select below the type of object you want to replace in the objects displayed in the overview on "
                  L"the left:",
                  SS_LEFT, 0, 165, 42, 131, 30);
    // CBS_SORT keeps the names in order, so an index returned by AddString can be outdated by the
    // next insertion; FillReferenceTypes allows for that. CBS_DROPDOWNLIST limits the user to the
    // listed entries.
    CreateControl(m_cbReferenceType, *this, L"ComboBox", L"", WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST | CBS_SORT,
                  IDC_CB_REFERENCE_TYPE, 165, 74, 131, 120);
    CreateControl(m_stFilterCommon, *this, L"Static",
                  L"Specifiy below if on the following page of the wizard you want to only see objecs that are "
                  L"referenced by all the objects displayed in the overview on the left:",
                  SS_LEFT, 0, 165, 100, 131, 50);
    CreateControl(m_cbCommon, *this, L"Button", L"Common", WS_TABSTOP, IDC_CB_COMMON, 165, 154, 131, 10);
}

void CReplaceReferencesWizardPage1::DoDataExchange(CDataExchange* pDX)
{
    // The controls are made with the page's window and bound by their members.
    CReplaceReferencesWizardPageBase::DoDataExchange(pDX);
}

BOOL CReplaceReferencesWizardPage1::OnInitDialog()
{
    CreateControls();
    CReplaceReferencesWizardPageBase::OnInitDialog();
    // FillTree hangs the type items below this root and returns at once without it. The text is a
    // placeholder until the real total is known.
    m_TcValidSelection.InsertItem(L"TOTAL (0)", TVI_ROOT, TVI_LAST);

    CReplaceReferencesWizardSheet* sheet = GetSheet();
    if (!sheet)
        return TRUE;
    // Skipped if the sheet has filtered its selection before. GetValidCount below counts the
    // result of the filtering.
    if (!sheet->IsSelectionFiltered())
        sheet->FillVectorOfpRowFilesValid();
    if (sheet->GetValidCount() == 0) {
        AfxMessageBox(L"Sorry!\nYour selection does not contain any valid objects where references could be replaced!",
                      MB_OK);
        // Posted, not sent, so that the sheet closes from the message loop and not in the middle
        // of the page's initialisation.
        sheet->PostMessage(WM_CLOSE, 0, 0);
        return TRUE;
    }
    sheet->ShowWindow(SW_SHOW);
    FillTree();
    FillReferenceTypes();
    // References common to all objects differ from the plain list only with two or more objects.
    // With one object the box is therefore unchecked and disabled; with two or more it starts
    // checked.
    const bool several = sheet->GetValidCount() >= 2;
    m_cbCommon.SetCheck(static_cast<int>(several ? BST_CHECKED : BST_UNCHECKED));
    m_cbCommon.EnableWindow(several ? TRUE : FALSE);
    return TRUE;
}

// Builds both lower levels in one pass: a type's item appears with its first object, and the
// counts follow once all objects are in. Nothing is deleted first, so a second call would add the
// objects again.
void CReplaceReferencesWizardPage1::FillTree()
{
    CReplaceReferencesWizardSheet* sheet = GetSheet();
    const HTREEITEM root = m_TcValidSelection.GetRootItem();
    if (!sheet || !root)
        return;
    const std::uint16_t serverId = sheet->GetServerId();
    struct STypeItem
    {
        HTREEITEM item = nullptr;
        unsigned int count = 0;
    };
    // The map's order by type id matters only to the second loop; the order on screen comes from
    // TVI_SORT.
    std::map<std::uint16_t, STypeItem> types;
    for (std::size_t i = 0; i < sheet->GetValidCount(); ++i) {
        CRowFiles* row = sheet->GetValidRow(i);
        if (!row)
            continue;
        // For a type not seen before, operator[] adds an entry with a null item, and that null is
        // the sign to insert the type's item.
        STypeItem& type = types[row->GetType()];
        if (!type.item)
            type.item = m_TcValidSelection.InsertItem(CVQZServersData::GetTypeName(serverId, row->GetType()).c_str(),
                                                      root, TVI_SORT);
        ++type.count;
        const HTREEITEM item = m_TcValidSelection.InsertItem(row->GetName().GetText().c_str(), type.item, TVI_SORT);
        // Stored as CRow* because GetItemRow casts the number back to CRow*; a CRowFiles* could
        // have a different address. The item does not own the row, so the row has to outlive it.
        m_TcValidSelection.SetItemData(item, reinterpret_cast<DWORD_PTR>(static_cast<CRow*>(row)));
    }
    unsigned int total = 0;
    // Two objects of one type and three of another give "(2)" and "(3)" behind the type names and
    // "TOTAL (5)" at the root. Null rows were skipped above and are not counted.
    for (const auto& [typeId, type] : types) {
        m_TcValidSelection.SetItemText(type.item,
                                       CountedText(CVQZServersData::GetTypeName(serverId, typeId), type.count).c_str());
        total += type.count;
    }
    m_TcValidSelection.SetItemText(root, CountedText(L"TOTAL", total).c_str());
    m_TcValidSelection.Expand(root, TVE_EXPAND);
}

void CReplaceReferencesWizardPage1::FillReferenceTypes()
{
    CReplaceReferencesWizardSheet* sheet = GetSheet();
    const int all = m_cbReferenceType.AddString(L"ALL");
    m_cbReferenceType.SetItemData(all, CReplaceReferencesWizardSheet::kReferenceTypeAll);
    // Without a sheet the box still offers "ALL".
    if (sheet) {
        CVQZServersData::NameMap names;
        CVQZServersData::GetTypeNames(sheet->GetServerId(), &names);
        for (const auto& [typeId, name] : names) {
            if (!CReplaceReferencesWizardSheet::IsOfferedReferenceType(typeId))
                continue;
            const int index = m_cbReferenceType.AddString(name.c_str());
            // A negative index is the combo box's error result, so there is no entry to attach the
            // type id to.
            if (index >= 0)
                m_cbReferenceType.SetItemData(index, typeId);
        }
    }
    // Sorted: "ALL" moved as the types came in.
    for (int i = 0; i < m_cbReferenceType.GetCount(); ++i) {
        std::wstring text;
        m_cbReferenceType.GetLBText(i, text);
        // Text and data are both compared, so a server type that happens to be named "ALL" is not
        // taken for this entry.
        if (text == L"ALL" && m_cbReferenceType.GetItemData(i) == CReplaceReferencesWizardSheet::kReferenceTypeAll) {
            m_cbReferenceType.SetCurSel(i);
            break;
        }
    }
}

BOOL CReplaceReferencesWizardPage1::OnSetActive()
{
    // The second page sets Back and Finish, so the buttons are set again whenever this page
    // becomes active. Next is the only one offered here.
    if (CReplaceReferencesWizardSheet* sheet = GetSheet())
        sheet->SetWizardButtons(PSWIZB_NEXT);
    return CReplaceReferencesWizardPageBase::OnSetActive();
}

// Stores both choices before the base class goes on, so that the second page's OnSetActive can
// compare them with those of its last search. Without a selected entry the type falls back to
// kReferenceTypeAll.
LRESULT CReplaceReferencesWizardPage1::OnWizardNext()
{
    if (CReplaceReferencesWizardSheet* sheet = GetSheet()) {
        const int selected = m_cbReferenceType.GetCurSel();
        const DWORD_PTR type =
            selected >= 0 ? m_cbReferenceType.GetItemData(selected) : CReplaceReferencesWizardSheet::kReferenceTypeAll;
        sheet->SetReferenceType(static_cast<std::uint16_t>(type));
        sheet->SetCommon(m_cbCommon.GetCheck() == BST_CHECKED);
    }
    return CReplaceReferencesWizardPageBase::OnWizardNext();
}

CRowFiles* CReplaceReferencesWizardPage1::GetItemRow(HTREEITEM item) const
{
    if (!item)
        return nullptr;
    // FillTree sets item data on object items only. For the root and the type items the pointer is
    // null, and dynamic_cast passes the null on.
    return dynamic_cast<CRowFiles*>(reinterpret_cast<CRow*>(m_TcValidSelection.GetItemData(item)));
}

void CReplaceReferencesWizardPage1::PrepareTreeMenu(CMenu& popup, HTREEITEM item) const
{
    if (GetItemRow(item)) {
        popup.EnableMenuItem(kCmdProperties, MF_BYCOMMAND | MF_ENABLED);
        popup.SetDefaultItem(kCmdProperties);
    } else {
        popup.EnableMenuItem(kCmdProperties, MF_BYCOMMAND | MF_GRAYED);
        // With -1 the menu has no default item.
        popup.SetDefaultItem(static_cast<UINT>(-1));
    }
}

void CReplaceReferencesWizardPage1::OnUpdatePopupTcValidSelection(CCmdUI* pCmdUI)
{
    // Asks the same question as PrepareTreeMenu, so an update while the menu is open leaves the
    // state as it was.
    pCmdUI->Enable(GetItemRow(m_hItemChosen) != nullptr ? TRUE : FALSE);
}

void CReplaceReferencesWizardPage1::OnRclickTcValidSelection(NMHDR*, LRESULT* pResult)
{
    if (pResult)
        *pResult = 1;
    CPoint screen;
    GetCursorPos(&screen);
    // The hit test needs client coordinates and the menu needs screen coordinates, hence two
    // points.
    CPoint point = screen;
    m_TcValidSelection.ScreenToClient(&point);
    // The item under the cursor counts, not the selected one. Beside the items this is null, and
    // the menu opens with its command greyed.
    m_hItemChosen = m_TcValidSelection.HitTest(point);

    CMenu menu;
    CMenu* popup = menu.LoadMenu(kMenuResource) ? menu.GetSubMenu(0) : nullptr;
    if (!popup) {
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"the tree's menu could not be loaded", true);
        return;
    }
    PrepareTreeMenu(*popup, m_hItemChosen);
    popup->TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, screen.x, screen.y, this);
}

void CReplaceReferencesWizardPage1::OnDblclkTcValidSelection(NMHDR*, LRESULT* pResult)
{
    const HTREEITEM item = m_TcValidSelection.GetSelectedItem();
    if (!GetItemRow(item)) {
        // With 0 the tree goes on with its default handling, so a double click still expands or
        // collapses the root and the type items.
        if (pResult)
            *pResult = 0;
        return;
    }
    m_hItemChosen = item;
    if (pResult)
        *pResult = 1;
    // Posted so that the properties open after the tree is done with this notification. The
    // command carries no item, which is why m_hItemChosen is set first.
    PostMessage(WM_COMMAND, kCmdProperties, 0);
}

void CReplaceReferencesWizardPage1::OnPopupTcValidSelection(UINT nID)
{
    if (nID != kCmdProperties) {
        KEZ_REPORT_ERROR(KezDebug::eInvalidCaseValue, L"", true);
        return;
    }
    CRowFiles* row = GetItemRow(m_hItemChosen);
    if (!row) {
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"the chosen item carries no object", true);
        return;
    }
    if (auto* frame = dynamic_cast<CMainFrame*>(AfxGetMainWnd()))
        frame->ShowPropertiesOfRow(this, row);
}
