/*
 * Lets the user tick keywords in a virtual list and hands the ticked ones back through a vector
 * the caller owns. OnInitDialog builds the controls and, in remove mode, fills the list once from
 * the given set. In add mode the rows come from typing: OnEnChangeSearch drops the unticked rows
 * and has the keyword table report its matches to EnumKeywordsCB. The two share m_setKeptNames,
 * which holds the names of the rows that stayed. A change of the tick count comes back as a
 * notification that updates the confirm button, and OnPbAssign or OnPbCancel ends the dialog.
 */
#include "gui/actionlog/DlgAssignKeywords.h"

#include "base/abstractdata/ADPolicies.h"
#include "base/abstractdata/RowKeyword.h"
#include "base/platform/kezdbi/VDBKeywordTable.h"
#include "base/platform/win/MessageBox.h"
#include "base/platform/win/Text.h"
#include "base/servers/KezDbServer.h"
#include "base/servers/KezDbServers.h"
#include "base/utilities/TextConversion.h"
#include "gui/controls/DialogControls.h"
#include "gui/controls/KezDbManagerApp.h"
#include "gui/platform/ui/ControlDefs.h"
#include "gui/platform/ui/ListViewDefs.h"
#include "gui/platform/ui/WaitCursor.h"

#include <QPushButton>

#include <cstdio>

namespace {

// LVS_OWNERDATA makes the list virtual, so the rows live in CVListCtrl and not in the native
// control. LVS_SHOWSELALWAYS keeps the selection visible while the focus is in the search box.
constexpr DWORD kListStyle =
    WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_BORDER | LVS_LIST | LVS_SHOWSELALWAYS | LVS_OWNERDATA;

// The server of the id in the global server list; ids 0 and 255 name none.
CKezDbServer* FindServer(std::uint16_t serverId)
{
    if (serverId == 0 || serverId == 255)
        return nullptr;
    // Without a server list the answer is null as well; the search then skips the enumeration and
    // shows just the kept rows.
    CKezDbServers* servers = CKezDbServers::PeekInstance();
    return servers ? servers->GetServer(serverId) : nullptr;
}

std::wstring TooManyText()
{
    wchar_t text[160];
    // swprintf takes the buffer size in wide characters, not bytes, hence the division. With 20
    // filled in, the text needs 106 characters plus the terminator, so check the 160 before making
    // it longer.
    std::swprintf(text, sizeof text / sizeof text[0],
                  L"You may check at most %ld keywords,\nbecause this is the maximum of keywords that may be "
                  L"assigned to a file!",
                  static_cast<long>(CDlgAssignKeywords::kMaxKeywords));
    return text;
}

} // namespace

BEGIN_MESSAGE_MAP(CDlgAssignKeywords, CResizableDialog)
ON_CONTROL(EN_CHANGE, CDlgAssignKeywords::IDC_ED_SEARCH, &CDlgAssignKeywords::OnEnChangeSearch)
ON_COMMAND(CDlgAssignKeywords::IDC_PB_ASSIGN, &CDlgAssignKeywords::OnPbAssign)
ON_COMMAND(CDlgAssignKeywords::IDC_PB_CANCEL, &CDlgAssignKeywords::OnPbCancel)
// The list names the row whose check changed in the id field, so every id is taken.
ON_NOTIFY_RANGE(CDlgAssignKeywords::kNotifyCheckedCount, 0, 0xFFFFFFFF, &CDlgAssignKeywords::OnCheckedCountChanged)
END_MESSAGE_MAP()

CDlgAssignKeywords::CDlgAssignKeywords(CWnd* parent, const std::wstring& name, std::uint16_t serverId,
                                       std::vector<CVKeyword>* result, const std::set<CVKeyword>* keywords,
                                       bool preCheck)
    : CResizableDialog(keywords ? IDD_REMOVE : IDD_ADD, parent), m_strName(name), m_usServerId(serverId),
      m_pvecResult(result), m_psetKeywords(keywords), m_bPreCheck(preCheck), m_bAddMode(keywords == nullptr)
{
    // Emptied before the dialog is shown, so entries from an earlier use cannot pass for a new
    // answer.
    if (m_pvecResult)
        m_pvecResult->clear();
    // The heights follow the layout in CreateControls: the list ends at 47 + 238 = 285 of 294
    // units in add mode and at 7 + 238 = 245 of 246 in remove mode.
    const QRect size = kez::controls::DialogUnitsToPixels(0, 0, 271, m_bAddMode ? 294 : 246);
    m_rcInitial = RECT{0, 0, size.width(), size.height()};
}

CDlgAssignKeywords::~CDlgAssignKeywords() = default;

// The hint and the search box are created in add mode alone, so code that touches them has to look
// at m_bAddMode first.
void CDlgAssignKeywords::CreateControls()
{
    using kez::controls::CreateDialogButton;
    using kez::controls::CreateDialogStatic;
    // In add mode the hint (7 to 24) and the search box (27 to 39) take the space above the list.
    const int top = m_bAddMode ? 47 : 7;
    if (m_bAddMode) {
        CreateDialogStatic(m_stcSearchHint, *this, IDC_ST_SEARCH_HINT,
                           L"To search for available keywords, enter one or more characters in the box (* shows all "
                           L"keywords)",
                           SS_LEFT, 7, 7, 203, 17);
        m_edtSearch.Create(L"Edit", L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL,
                           ::DialogUnitsToPixels(5, 27, 205, 12), this, static_cast<UINT>(IDC_ED_SEARCH));
    }
    m_lcKeywords.Create(L"ListView", nullptr, kListStyle, ::DialogUnitsToPixels(5, top, 205, 238), this,
                        static_cast<UINT>(IDC_LC_KEYWORDS));
    CreateDialogStatic(m_stcSelect, *this, IDC_ST_SELECT,
                       m_bAddMode ? L"Select the keywords that should be added"
                                  : L"Select the keywords that should be removed",
                       SS_LEFT, 215, top, 45, 190);
    const int buttons = m_bAddMode ? 250 : 210;
    CreateDialogButton(m_pbAssign, *this, IDC_PB_ASSIGN, L"Add...", 215, buttons, 50, 14);
    CreateDialogButton(m_pbCancel, *this, IDC_PB_CANCEL, L"Cancel", 215, buttons + 20, 50, 14);
    // Nothing is ticked yet; UpdateAssignButton enables the button once something is.
    m_pbAssign.EnableWindow(FALSE);
    if (QPushButton* assign = m_pbAssign.Button())
        assign->setDefault(true);
}

void CDlgAssignKeywords::DefineList()
{
    // The current extended style is read first so that adding the check boxes keeps the bits
    // already set.
    m_lcKeywords.SetExtendedStyle(m_lcKeywords.GetExtendedStyle() | LVS_EX_CHECKBOXES);
    const SVListCtrlColumnNullInfo nameOrder(
        ADLesser<std::wstring, ADLesserDataCaseRegarding>(ADLesserDataCaseRegarding(true)),
        KezAD::GetGlobalDefaultNullLesser());
    const SVListCtrlColumnADInfo text(KezAD::GetPlainTexter(), KezAD::GetGlobalDefaultNullTexter(), L"N/A");
    CVListCtrl::ColumnDefinitions columns;
    columns.emplace_back(CRowKeyword::eColKeyword,
                         SVListCtrlColumn(CRowKeyword::eColKeyword, L"Name", SVListCtrlColumn::kWidthFill,
                                          SVListCtrlColumn::kAlignLeft, false, text, nameOrder, false, 0, false,
                                          0xFFFFFF, true, true, true));
    m_lcKeywords.SetColumns(columns);
    m_lcKeywords.DisplayColumn(CRowKeyword::eColKeyword, true);
    m_lcKeywords.AddToColumnSet(CRowKeyword::eColKeyword);
    m_lcKeywords.SortByColumn(CRowKeyword::eColKeyword, false, false, false, true);
    // This code must equal the one in the message map; otherwise the confirm button would no
    // longer follow the ticks.
    m_lcKeywords.SetNotifyCheckCountChanged(kNotifyCheckedCount);
}

// The order matters: the controls must exist before they are given columns, texts or anchors, and
// the column is defined before rows are added.
BOOL CDlgAssignKeywords::OnInitDialog()
{
    CResizableDialog::OnInitDialog();
    if (auto* app = dynamic_cast<CKezDbManagerApp*>(AfxGetApp()))
        app->ApplyMainFrameIcons(this);
    CreateControls();

    std::wstring title;
    if (m_bAddMode)
        title = m_strName.empty() ? L"Add keywords to multiple files..." : L"Add keywords to '" + m_strName + L"'...";
    else
        title = m_strName.empty() ? L"Remove keywords from multiple files..."
                                  : L"Remove keywords from '" + m_strName + L"'...";
    SetWindowTextW(title.c_str());
    if (!m_bAddMode)
        m_pbAssign.SetWindowTextW(L"Remove...");

    DefineList();

    if (m_bAddMode) {
        AddAnchor(IDC_ST_SEARCH_HINT, TOP_LEFT, TOP_LEFT);
        AddAnchor(IDC_ED_SEARCH, TOP_LEFT, TOP_LEFT);
    }
    // The list stretches with the dialog in both directions, while the text beside it and the
    // buttons keep their distance to the right edge.
    AddAnchor(IDC_ST_SELECT, TOP_RIGHT, TOP_RIGHT);
    AddAnchor(IDC_LC_KEYWORDS, TOP_LEFT, BOTTOM_RIGHT);
    AddAnchor(IDC_PB_ASSIGN, BOTTOM_RIGHT, BOTTOM_RIGHT);
    AddAnchor(IDC_PB_CANCEL, BOTTOM_RIGHT, BOTTOM_RIGHT);

    if (!m_bAddMode && m_psetKeywords) {
        m_lcKeywords.SetRedraw(FALSE);
        for (const CVKeyword& keyword : *m_psetKeywords) {
            auto* row = new CRowKeyword(static_cast<unsigned short>(keyword.GetId()));
            row->InsertKeyword(kez::utils::FromUtf8(keyword.GetName()));
            // Set before the row joins the list; the button is then brought up to date by the
            // explicit call after the loop.
            row->SetCheck(m_bPreCheck);
            // The list owns a row once AddRow succeeds; a refused row still belongs to this code
            // and would leak without the delete.
            if (!m_lcKeywords.AddRow(row))
                delete row;
        }
        m_lcKeywords.Sort(false);
        m_lcKeywords.SetRedraw(TRUE);
        m_lcKeywords.Invalidate();
        UpdateAssignButton();
    }
    if (m_bAddMode) {
        if (QWidget* edit = m_edtSearch.GetWidget())
            edit->setFocus(Qt::OtherFocusReason);
    }
    // FALSE tells the framework not to set the focus itself, which would take it away from the
    // search box in add mode.
    return FALSE;
}

// Reads the count afresh from the list, so it can be called after a fill, a search or a
// notification alike. OnOK relies on the resulting button state.
void CDlgAssignKeywords::UpdateAssignButton()
{
    m_pbAssign.EnableWindow(m_lcKeywords.GetCheckedCount() != 0 ? TRUE : FALSE);
}

void CDlgAssignKeywords::OnCheckedCountChanged(UINT, NMHDR*, LRESULT* result)
{
    UpdateAssignButton();
    if (result)
        *result = 0;
}

// For example, "inv" becomes "INV*", "[ab]c" becomes "[AB]C*", and "[ab" gives no pattern.
std::optional<std::wstring> CDlgAssignKeywords::SearchPattern(const std::wstring& text)
{
    if (text.empty())
        return std::nullopt;
    // An opening bracket without a closing one is a pattern still being typed.
    if (text.find(L'[') != std::wstring::npos && text.find(L']') == std::wstring::npos)
        return std::nullopt;
    std::wstring pattern = text;
    // A star anywhere counts as the user's own wildcard, so "*ce" becomes "*CE" and is not widened
    // to "*CE*".
    if (pattern.find(L'*') == std::wstring::npos)
        pattern += L'*';
    return kez::win::UpperCase(pattern);
}

void CDlgAssignKeywords::OnEnChangeSearch()
{
    // The search box is created before the list, so a change message could arrive while there is
    // no list window yet.
    if (!m_bAddMode || !m_lcKeywords.GetSafeHwnd())
        return;
    std::wstring text;
    m_edtSearch.GetWindowText(text);
    const std::optional<std::wstring> pattern = SearchPattern(text);
    // Without a pattern the list stays as it is; emptying the box therefore does not remove the
    // rows of the last search.
    if (!pattern)
        return;

    CWaitCursor wait;
    // Names left from the previous search would make EnumKeywordsCB skip keywords whose rows are
    // no longer in the list.
    m_setKeptNames.clear();
    m_lcKeywords.SetRedraw(FALSE);
    // Checked rows stay, in their order, and their names keep them from being listed twice.
    for (std::size_t index = m_lcKeywords.GetRowCount(); index-- > 0;) {
        auto* row = dynamic_cast<CRowKeyword*>(m_lcKeywords.GetRowAt(index));
        if (row && row->IsChecked()) {
            if (row->HasColumn(CRowKeyword::eColKeyword))
                m_setKeptNames.insert(row->GetKeyword());
            continue;
        }
        // Going from the last row to the first keeps the indexes still to be visited valid after a
        // deletion.
        m_lcKeywords.DeleteRowAt(index);
    }

    if (CKezDbServer* server = FindServer(m_usServerId)) {
        const CVDBKeywordTable table(server);
        // The UTF-8 temporary lives until the end of this statement, so its pointer holds for the
        // whole call. The dialog itself travels as the context.
        table.EnumKeyword(&CDlgAssignKeywords::EnumKeywordsCB, kez::utils::ToUtf8(*pattern).c_str(), this);
        // The kept rows stay first in their order; only the new ones are sorted.
        m_lcKeywords.SetFixedTopRows(m_setKeptNames.size());
        m_lcKeywords.Sort(false);
        // Reset, or later sorts would still leave the top rows out.
        m_lcKeywords.SetFixedTopRows(0);
    }
    m_lcKeywords.SetRedraw(TRUE);
    m_lcKeywords.Invalidate();
    UpdateAssignButton();
}

// Adds one match of the search as an unticked row. It returns true on each path, so a skipped or
// refused keyword gives the enumeration the same answer as an added one.
bool CDlgAssignKeywords::EnumKeywordsCB(const CVKeywordCBInfo* keyword, void* context)
{
    auto* dialog = static_cast<CDlgAssignKeywords*>(context);
    if (!dialog || !keyword)
        return true;
    const std::wstring name = kez::utils::FromUtf8(keyword->GetName());
    // The comparison is exact, which suffices because a kept row was itself filled with a name
    // converted in this way.
    if (dialog->m_setKeptNames.count(name) != 0)
        return true;
    auto* row = new CRowKeyword(static_cast<unsigned short>(keyword->GetId()));
    row->InsertKeyword(name);
    row->InsertObjectCount(keyword->GetObjectCount());
    if (!dialog->m_lcKeywords.AddRow(row))
        delete row;
    return true;
}

void CDlgAssignKeywords::OnPbAssign()
{
    if (!m_pvecResult)
        return;
    // A rejected attempt leaves the dialog open, so this can run more than once and must start
    // from an empty vector.
    m_pvecResult->clear();
    for (std::size_t index = m_lcKeywords.GetRowCount(); index-- > 0;) {
        const auto* row = dynamic_cast<const CRowKeyword*>(m_lcKeywords.GetRowAt(index));
        if (!row || !row->IsChecked())
            continue;
        const std::wstring name = row->HasColumn(CRowKeyword::eColKeyword) ? row->GetKeyword() : std::wstring();
        // The row's id goes back to the signed 16-bit form of CVKeyword; 40000 becomes -25536 with
        // the same bits.
        m_pvecResult->emplace_back(static_cast<std::int16_t>(row->GetKeywordID()), kez::utils::ToUtf8(name));
    }
    // Exactly 20 ticks are accepted; 21 bring up the message. The rows are deleted on acceptance
    // alone, so after the message the ticks are still there to be reduced.
    if (m_pvecResult->size() <= kMaxKeywords) {
        m_lcKeywords.DeleteAllRows();
        EndDialog(IDOK);
        return;
    }
    AfxMessageBox(TooManyText().c_str(), MB_OK);
    m_pvecResult->clear();
}

void CDlgAssignKeywords::OnPbCancel()
{
    if (m_pvecResult)
        m_pvecResult->clear();
    m_lcKeywords.DeleteAllRows();
    EndDialog(IDCANCEL);
}

// The base class version is not called, since it would end the dialog with IDOK without collecting
// the ticked rows.
void CDlgAssignKeywords::OnOK()
{
    if (m_pbAssign.GetSafeHwnd() && m_pbAssign.IsWindowEnabled())
        OnPbAssign();
}

// Takes the same path as the Cancel button, so the caller's vector is emptied here too.
void CDlgAssignKeywords::OnCancel()
{
    OnPbCancel();
}
