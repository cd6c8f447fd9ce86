/*
 * Lets the user edit one or several alerts in a resizable dialog and writes the ticked fields to
 * the server as RQL statements. OnInitDialog builds the controls in code, fills them from private
 * copies of the alert rows and keeps the starting texts. Change handlers compare the current text
 * with that starting text and tick or clear the box beside the field; OK is enabled while a box is
 * ticked. Recipients live in a list control and are stored as one string with blanks between them.
 * OnOK finds the server through the open alerts window, builds a statement for each ticked field
 * of each alert and runs them one by one. OnCancel asks first when OK is enabled, and may end up
 * in OnOK.
 */
#include "gui/journalwin/alerts/AlertsEdit.h"

#include "base/abstractdata/RowSysAlert.h"
#include "base/abstractdata/UserTablesUtilities.h"
#include "base/platform/kezdbi/VDBEngine.h"
#include "base/platform/win/MessageBox.h"
#include "base/servers/KezDbServer.h"
#include "base/servers/KezDbServers.h"
#include "base/servers/VAcquireExecuteSession.h"
#include "base/utilities/KezDebug.h"
#include "base/utilities/TextConversion.h"
#include "gui/controls/DlgAskExtended.h"
#include "gui/controls/KezDbManagerApp.h"
#include "gui/journalwin/alerts/AlertsFrame.h"
#include "gui/journalwin/alerts/AlertsIds.h"
#include "gui/journalwin/alerts/AlertsToolBar.h"
#include "gui/platform/ui/Accelerators.h"
#include "gui/platform/ui/ComboBoxDefs.h"
#include "gui/platform/ui/ControlDefs.h"
#include "gui/platform/ui/CursorPos.h"
#include "gui/platform/ui/ListViewDefs.h"
#include "gui/platform/ui/Menu.h"
#include "gui/platform/ui/MenuTemplate.h"

#include <cwctype>

using namespace kez::alerts;

namespace {

// The only column of a recipient row.
constexpr std::int32_t kColRecipient = 1;
// Distance in pixels by which a keyboard-opened menu is set in from the corner of the row or list.
constexpr int kMenuOffset = 4;
constexpr COLORREF kWhite = 0x00FFFFFF;

// Registers the menu template during static initialisation, so that PrepareRecipientsMenu can load
// it later by the same id. The key names after the tab are display text only: Ctrl+1 to Ctrl+4 are
// handled in PreTranslateMessage, and Del arrives as the list's kNotifyDeleteKey notification.
const kez::ui::CMenuTemplateRegistrar g_recipientsMenu(
    kContextMenuRecipients,
    {kez::ui::MenuPopup(L"Popup Recipients", {kez::ui::MenuItem(kIdCmdRemoveSelected, L"&Remove selected...\tDel"),
                                              kez::ui::MenuItem(kIdCmdRemoveAll, L"R&emove all\tAlt+E"),
                                              kez::ui::MenuItem(kIdCmdMoveTop, L"Move to &top\tCtrl+1"),
                                              kez::ui::MenuItem(kIdCmdMoveUp, L"Move &up\tCtrl+2"),
                                              kez::ui::MenuItem(kIdCmdMoveDown, L"Move &down\tCtrl+3"),
                                              kez::ui::MenuItem(kIdCmdMoveBottom, L"Move to &bottom\tCtrl+4")})});

bool KeyDown(int key)
{
    // GetKeyState sets the high bit of its SHORT while the key is down, which makes the value
    // negative. The low toggle bit does not disturb this test.
    return ::GetKeyState(key) < 0;
}

// A text of digits only, as the minutes edit accepts them.
bool IsMinutesText(const std::wstring& text)
{
    // Nine digits give at most 999999999, which fits a 32-bit long, so std::stol cannot throw
    // out_of_range on a text that passes here. Ten digits could exceed 2147483647.
    if (text.empty() || text.size() > 9)
        return false;
    for (wchar_t c : text) {
        if (c < L'0' || c > L'9')
            return false;
    }
    return true;
}

// Text that is empty or not a number also gives 0. A caller that must tell a typed 0 from an empty
// edit has to test IsMinutesText first, as OnOK does.
long MinutesOf(const std::wstring& text)
{
    return IsMinutesText(text) ? std::stol(text) : 0;
}

// Null means either that the row has no holder for the column or that the holder has no value. The
// string belongs to the row, so the pointer must not outlive it.
const std::wstring* TextValue(const CRowSysAlert& row, unsigned column)
{
    const auto* holder = row.GetColumnHolder<std::wstring>(column);
    return holder ? holder->Get() : nullptr;
}

// Statements name columns by UUID, so the column numbers of CRowSysAlert are translated through
// its description.
const CUUID& ColumnUUID(unsigned column)
{
    return CRowSysAlert::GetDescription().GetColumn(column).m_uuidColumn;
}

} // namespace

BEGIN_MESSAGE_MAP(CAlertsEdit, CResizableDialog)
ON_CONTROL(EN_CHANGE, CAlertsEdit::IDC_ED_SUBJECT, &CAlertsEdit::OnChangeSubject)
ON_CONTROL(EN_CHANGE, CAlertsEdit::IDC_RE_DESCRIPTION, &CAlertsEdit::OnChangeDescription)
ON_CONTROL(EN_CHANGE, CAlertsEdit::IDC_ED_MINUTES, &CAlertsEdit::OnChangeMinutes)
ON_COMMAND(CAlertsEdit::IDC_CB_SUBJECT, &CAlertsEdit::OnClickedSubjectBox)
ON_COMMAND(CAlertsEdit::IDC_CB_DESCRIPTION, &CAlertsEdit::OnClickedBox)
ON_COMMAND(CAlertsEdit::IDC_CB_MAIL, &CAlertsEdit::OnClickedBox)
ON_COMMAND(CAlertsEdit::IDC_CB_COLLECT, &CAlertsEdit::OnClickedBox)
ON_CONTROL(CBN_SELCHANGE, CAlertsEdit::IDC_CO_DURATIONS, &CAlertsEdit::OnSelchangeDurations)
ON_CONTROL(CBN_EDITCHANGE, CAlertsEdit::IDC_CO_MAIL, &CAlertsEdit::OnRecipientTextChanged)
ON_CONTROL(CBN_SELCHANGE, CAlertsEdit::IDC_CO_MAIL, &CAlertsEdit::OnRecipientTextChanged)
ON_COMMAND(CAlertsEdit::IDC_PB_ADD, &CAlertsEdit::OnAdd)
ON_COMMAND(CAlertsEdit::IDC_PB_REMOVE, &CAlertsEdit::OnRemove)
ON_COMMAND(CAlertsEdit::IDC_PB_REMOVE_ALL, &CAlertsEdit::OnRemoveAll)
ON_COMMAND(CAlertsEdit::IDC_PB_UP, &CAlertsEdit::OnMoveUp)
ON_COMMAND(CAlertsEdit::IDC_PB_TOP, &CAlertsEdit::OnMoveTop)
ON_COMMAND(CAlertsEdit::IDC_PB_DOWN, &CAlertsEdit::OnMoveDown)
ON_COMMAND(CAlertsEdit::IDC_PB_BOTTOM, &CAlertsEdit::OnMoveBottom)
ON_NOTIFY(LVN_ITEMCHANGED, CAlertsEdit::IDC_LC_MAIL, &CAlertsEdit::OnItemchangedLcMail)
ON_NOTIFY(CAlertsEdit::kNotifyDeleteKey, CAlertsEdit::IDC_LC_MAIL, &CAlertsEdit::OnDeleteKeyLcMail)
ON_NOTIFY(NM_RCLICK, CAlertsEdit::IDC_LC_MAIL, &CAlertsEdit::OnRclickLcMail)
ON_COMMAND_RANGE(kIdCmdRemoveSelected, kIdCmdMoveBottom, &CAlertsEdit::OnMenuRange)
END_MESSAGE_MAP()

const std::vector<CAlertsEdit::SDuration>& CAlertsEdit::Durations()
{
    // Built on the first call and shared afterwards. The minutes become the item data of the combo
    // box and are what SelectMatchingDuration compares, so text and number must agree: 1 week is 7
    // * 24 * 60 = 10080.
    static const std::vector<SDuration> durations = {
        {L"1 hour", 60},  {L"2 hours", 120}, {L"4 hours", 240}, {L"8 hours", 480},  {L"12 hours", 720},
        {L"1 day", 1440}, {L"2 days", 2880}, {L"4 days", 5760}, {L"1 week", 10080},
    };
    return durations;
}

// Copies the given rows, so the dialog does not depend on the caller's objects afterwards; null
// entries are reported and left out. The proposals set is not copied: OnAdd inserts into it, so it
// must live as long as the dialog, or be null.
CAlertsEdit::CAlertsEdit(CWnd* pParent, const std::vector<CRowSysAlert*>& rows, std::set<std::wstring>* proposals)
    : CResizableDialog(kEditTemplate, pParent), m_pProposals(proposals)
{
    for (const CRowSysAlert* row : rows) {
        if (row)
            m_rows.push_back(std::make_unique<CRowSysAlert>(*row));
        else
            KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", true);
    }
    // Dialog units that fit the layout in CreateControls: the rightmost controls end at 243 + 50 =
    // 293 and the lowest at 181 + 14 = 195, which leaves a margin of 7 on both sides.
    m_rcInitial = ::DialogUnitsToPixels(0, 0, 300, 202);
}

CAlertsEdit::~CAlertsEdit() = default;

// ---- Texts and statements ----

std::size_t CAlertsEdit::SplitMailString(const std::wstring& text, std::vector<std::wstring>& pieces)
{
    // Each blank starts a new piece, even directly after another one: "a b" gives two pieces, "a
    // b" gives "a", "" and "b". An empty text gives no piece at all, not one empty piece.
    pieces.clear();
    if (text.empty())
        return 0;
    pieces.emplace_back();
    for (wchar_t c : text) {
        if (c == L' ')
            pieces.emplace_back();
        else
            pieces.back() += c;
    }
    return pieces.size();
}

// Joins the rows in list order, so the result depends on the order as well as on the content. It
// is both the text that OnOK stores and the one that ReactOnSelchangeLcMail compares with the
// starting recipients.
std::wstring CAlertsEdit::GetMailStringFromLcMail() const
{
    std::wstring joined;
    for (const CRowForVListCtrl* row : m_lcMail.GetRows()) {
        const auto* holder = row ? row->GetColumnHolder<std::wstring>(kColRecipient) : nullptr;
        if (!holder || !holder->Get() || holder->Get()->empty())
            continue;
        // The separator goes in front of every entry but the first one, so the string never starts
        // or ends with a blank.
        if (!joined.empty())
            joined += L' ';
        joined += *holder->Get();
    }
    return joined;
}

std::string CAlertsEdit::BuildSetTextStatement(const CUUID& column, const CUUID& row, const std::wstring& text)
{
    std::string value = kez::utils::WideToNarrow(text);
    // The text ends up inside single quotes; an unescaped quote in a subject such as Bob's disk
    // would end the literal early and break the statement. The escaping works on the narrow text
    // that is really sent.
    CUserTablesUtilities::EscapeSingleQuotes(value);
    return "RQL SET {" + column.ToString() + "}.{" + row.ToString() + "} = '" + value + "'";
}

// An empty edit stores NULL, "060" is written as 60, and "12a" gives an empty statement. Callers
// must treat the empty result as a failure and not run it; OnOK adds a message instead.
std::string CAlertsEdit::BuildSetMinutesStatement(const CUUID& column, const CUUID& row, const std::wstring& minutes)
{
    const std::string head = "RQL SET {" + column.ToString() + "}.{" + row.ToString() + "} = ";
    if (minutes.empty())
        return head + "NULL";
    // Only digits reach the statement: the edit's style does not hold for pasted text.
    if (!IsMinutesText(minutes))
        return {};
    return head + std::to_string(std::stol(minutes));
}

// ---- Opening ----

void CAlertsEdit::CreateControls()
{
    constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
    constexpr DWORD kTab = kChild | WS_TABSTOP;
    // Positions and sizes are dialog units and are turned into pixels here. The order of the calls
    // is also the Tab order, because new child windows are placed behind their siblings.
    auto make = [this](CWnd& wnd, const wchar_t* cls, const wchar_t* text, DWORD style, int id, int x, int y, int cx,
                       int cy) {
        wnd.Create(cls, text, style, ::DialogUnitsToPixels(x, y, cx, cy), this, static_cast<UINT>(id));
    };
    make(m_stSubject, L"Static", L"Subject:", kChild | SS_LEFT, IDC_ST_SUBJECT, 7, 9, 50, 8);
    make(m_cbSubject, L"Button", L"", kTab, IDC_CB_SUBJECT, 60, 8, 10, 10);
    make(m_edSubject, L"Edit", L"", kTab | WS_BORDER | ES_AUTOHSCROLL, IDC_ED_SUBJECT, 72, 7, 221, 12);
    make(m_stDescription, L"Static", L"Description:", kChild | SS_LEFT, IDC_ST_DESCRIPTION, 7, 25, 50, 8);
    make(m_cbDescription, L"Button", L"", kTab, IDC_CB_DESCRIPTION, 60, 24, 10, 10);
    // The window class RichEdit20W exists only once the rich edit library has been loaded into the
    // process; without it this control cannot be created.
    make(m_reDescription, L"RichEdit20W", L"", kTab | WS_BORDER | WS_VSCROLL | ES_MULTILINE | ES_WANTRETURN,
         IDC_RE_DESCRIPTION, 72, 23, 221, 48);
    make(m_stMail, L"Static", L"Send e-mail to:", kChild | SS_LEFT, IDC_ST_MAIL, 7, 77, 50, 8);
    make(m_cbMail, L"Button", L"", kTab, IDC_CB_MAIL, 60, 76, 10, 10);
    // LVS_OWNERDATA makes this a virtual list: the rows are kept in m_lcMail and the control
    // itself knows only their number. LVS_SHOWSELALWAYS keeps the selection visible while the
    // buttons beside the list have the focus.
    make(m_lcMail, L"SysListView32", L"",
         kTab | WS_BORDER | LVS_REPORT | LVS_NOCOLUMNHEADER | LVS_OWNERDATA | LVS_SHOWSELALWAYS, IDC_LC_MAIL, 72, 75,
         110, 80);
    make(m_pbAdd, L"Button", L"<       &Add", kTab, IDC_PB_ADD, 186, 75, 50, 14);
    make(m_coMail, L"ComboBox", L"", kTab | WS_VSCROLL | CBS_DROPDOWN | CBS_SORT | CBS_AUTOHSCROLL, IDC_CO_MAIL, 240,
         76, 53, 100);
    make(m_pbRemove, L"Button", L"&Remove >", kTab, IDC_PB_REMOVE, 186, 93, 50, 14);
    // Two buttons share the width of one large one: 24 + 2 + 24 = 50, so the pair ends at 236 like
    // Add and Remove.
    make(m_pbUp, L"Button", L"&Up", kTab, IDC_PB_UP, 186, 111, 24, 14);
    make(m_pbTop, L"Button", L"&Top", kTab, IDC_PB_TOP, 212, 111, 24, 14);
    make(m_pbDown, L"Button", L"&Dn.", kTab, IDC_PB_DOWN, 186, 129, 24, 14);
    make(m_pbBottom, L"Button", L"&Bot.", kTab, IDC_PB_BOTTOM, 212, 129, 24, 14);
    // Created without WS_VISIBLE, so it is not drawn; the context menu also leads to OnRemoveAll.
    make(m_pbRemoveAll, L"Button", L"R&emove all >>", WS_CHILD | WS_TABSTOP, IDC_PB_REMOVE_ALL, 186, 147, 50, 14);
    make(m_stCollect, L"Static", L"Collect for:", kChild | SS_LEFT, IDC_ST_COLLECT, 7, 163, 50, 8);
    make(m_cbCollect, L"Button", L"", kTab, IDC_CB_COLLECT, 60, 162, 10, 10);
    make(m_edMinutes, L"Edit", L"", kTab | WS_BORDER | ES_NUMBER | ES_AUTOHSCROLL, IDC_ED_MINUTES, 72, 161, 40, 12);
    make(m_stMin, L"Static", L"min.", kChild | SS_LEFT, IDC_ST_MIN, 114, 163, 16, 8);
    make(m_coDurations, L"ComboBox", L"", kTab | WS_VSCROLL | CBS_DROPDOWNLIST, IDC_CO_DURATIONS, 132, 161, 80, 100);
    make(m_pbCancel, L"Button", L"&Cancel", kTab, IDCANCEL, 243, 181, 50, 14);
    make(m_pbOK, L"Button", L"&OK", kTab, IDOK, 189, 181, 50, 14);
}

void CAlertsEdit::DoDataExchange(CDataExchange* pDX)
{
    CResizableDialog::DoDataExchange(pDX);
}

BOOL CAlertsEdit::OnInitDialog()
{
    CResizableDialog::OnInitDialog();
    // Filling the edits and selecting a row send the same notifications as user input. While this
    // flag is set the handlers ignore them, otherwise boxes would be ticked before the starting
    // values are complete.
    m_bInitialising = true;
    SetWindowText(L"Configure");
    if (auto* app = dynamic_cast<CKezDbManagerApp*>(AfxGetApp()))
        app->ApplyMainFrameIcons(this);
    // Has to come before everything below, since styles, anchors and texts need existing windows.
    CreateControls();

    m_lcMail.SetExtendedStyle(m_lcMail.GetExtendedStyle() | LVS_EX_FULLROWSELECT);
    m_lcMail.SetBkColor(kWhite);
    m_lcMail.SetTextBkColor(kWhite);
    SVListCtrlColumn column = SVListCtrlColumn::Plain(kColRecipient, L"", 0, SVListCtrlColumn::kAlignLeft, false,
                                                      KezAD::GetPlainTexter(), KezAD::GetPlainLesser());
    column.m_ValueText.m_strMissingText = L"N/A";
    m_lcMail.SetUniqueKeyMode(CVListCtrl::eKeyModePlain);
    m_lcMail.SetSortOnHeaderClick(false);
    m_lcMail.SetColumns({{kColRecipient, column}});
    m_lcMail.DisplayAllColumns();
    m_lcMail.SetNotifyDeleteKey(kNotifyDeleteKey);

    // Anchors are percentages of the dialog's growth. If it gets 100 pixels taller, the
    // description grows by 20, the mail block moves down by 20 and the list grows by the other 80,
    // while the collect line stays at the bottom. Neighbours must share their edge percentages or
    // they overlap after resizing.
    AddAnchor(IDC_ST_SUBJECT, TOP_LEFT, TOP_LEFT);
    AddAnchor(IDC_CB_SUBJECT, TOP_LEFT, TOP_LEFT);
    AddAnchor(IDC_ST_DESCRIPTION, TOP_LEFT, TOP_LEFT);
    AddAnchor(IDC_CB_DESCRIPTION, TOP_LEFT, TOP_LEFT);
    AddAnchor(IDC_ED_SUBJECT, TOP_LEFT, TOP_RIGHT);
    AddAnchor(IDC_RE_DESCRIPTION, TOP_LEFT, ANCHOR(100, 20));
    AddAnchor(IDC_ST_MAIL, ANCHOR(0, 20), ANCHOR(0, 20));
    AddAnchor(IDC_CB_MAIL, ANCHOR(0, 20), ANCHOR(0, 20));
    AddAnchor(IDC_LC_MAIL, ANCHOR(0, 20), ANCHOR(50, 100));
    for (int id : {IDC_PB_ADD, IDC_PB_REMOVE, IDC_PB_UP, IDC_PB_TOP, IDC_PB_DOWN, IDC_PB_BOTTOM})
        AddAnchor(static_cast<UINT>(id), ANCHOR(50, 20), ANCHOR(50, 20));
    AddAnchor(IDC_CO_MAIL, ANCHOR(50, 20), ANCHOR(100, 20));
    AddAnchor(IDC_ST_COLLECT, BOTTOM_LEFT, BOTTOM_LEFT);
    AddAnchor(IDC_CB_COLLECT, BOTTOM_LEFT, BOTTOM_LEFT);
    AddAnchor(IDC_ED_MINUTES, BOTTOM_LEFT, ANCHOR(20, 100));
    AddAnchor(IDC_ST_MIN, ANCHOR(20, 100), ANCHOR(20, 100));
    AddAnchor(IDC_CO_DURATIONS, ANCHOR(20, 100), ANCHOR(50, 100));
    AddAnchor(IDOK, BOTTOM_RIGHT, BOTTOM_RIGHT);
    AddAnchor(IDCANCEL, BOTTOM_RIGHT, BOTTOM_RIGHT);

    // Nothing has been changed yet, so the boxes start disabled; the change handlers enable them
    // when a value differs. The list buttons follow the selection further down.
    for (CWnd* wnd : std::initializer_list<CWnd*>{&m_pbAdd, &m_pbRemove, &m_pbUp, &m_pbTop, &m_pbDown, &m_pbBottom,
                                                  &m_cbSubject, &m_cbDescription, &m_cbMail, &m_cbCollect})
        wnd->EnableWindow(FALSE);
    for (const SDuration& duration : Durations()) {
        const int index = m_coDurations.AddString(duration.text);
        if (index >= 0)
            m_coDurations.SetItemData(index, static_cast<DWORD_PTR>(duration.minutes));
    }
    if (m_pProposals) {
        for (const std::wstring& proposal : *m_pProposals)
            m_coMail.AddString(proposal.c_str());
    }

    if (m_rows.size() == 1 && m_rows.front()) {
        const CRowSysAlert& row = *m_rows.front();
        // A rich edit sends EN_CHANGE only if ENM_CHANGE is in its event mask; without this
        // OnChangeDescription would never run.
        m_reDescription.SetEventMask(m_reDescription.GetEventMask() | ENM_CHANGE);
        const std::wstring* subject = TextValue(row, CRowSysAlert::eColSubject);
        m_strInitialSubject = subject ? *subject : std::wstring();
        SetTitle(m_strInitialSubject);
        if (const std::wstring* description = TextValue(row, CRowSysAlert::eColDescription)) {
            m_reDescription.SetWindowText(description->c_str());
            // The starting text is read back from the control, not taken from the row, because a
            // rich edit may change line breaks. Comparing with the row's text could then show a
            // change nobody made.
            m_reDescription.GetWindowText(m_strInitialDescription);
        }
    }

    // Minutes and recipients: equal over all alerts, compared with the first present value.
    const KezAD::ADBase* firstMinutes = nullptr;
    // These pointers refer to values inside the copies in m_rows, so that vector must stay
    // untouched until they have been used.
    const KezAD::ADBase* firstMail = nullptr;
    bool haveMinutes = false;
    bool haveMail = false;
    bool equalMinutes = true;
    for (const auto& row : m_rows) {
        // An alert for which FindValue returns null does not count as different: 60, none, 60 is
        // equal and shows 60, whereas 60 and 120 leave the minutes edit empty.
        if (const KezAD::ADBase* minutes = row->FindValue(CRowSysAlert::eColCollectForMinutes)) {
            if (!haveMinutes) {
                firstMinutes = minutes;
                haveMinutes = true;
            } else if (KezAD::IsNotEqual(firstMinutes, minutes)) {
                equalMinutes = false;
            }
        }
        if (const KezAD::ADBase* mail = row->FindValue(CRowSysAlert::eColEmailAccount)) {
            if (!haveMail) {
                firstMail = mail;
                haveMail = true;
            } else if (KezAD::IsNotEqual(firstMail, mail)) {
                m_bEqualRecipients = false;
            }
        }
    }
    if (!equalMinutes) {
        // Empty stands for differing values. A missing or NULL value that is equal everywhere is
        // shown as 0 instead, so the two cases stay distinguishable in the edit.
        m_strInitialMinutes.clear();
    } else if (firstMinutes && !firstMinutes->IsNull()) {
        const auto* holder = KezAD::ADCast<long>(const_cast<KezAD::ADBase*>(firstMinutes));
        m_strInitialMinutes = holder && holder->Get() ? std::to_wstring(*holder->Get()) : L"0";
    } else {
        m_strInitialMinutes = L"0";
    }
    // With differing recipients the starting string stays empty and so does the list; the split
    // below then yields no rows.
    if (m_bEqualRecipients && firstMail && !firstMail->IsNull()) {
        const auto* holder = KezAD::ADCast<std::wstring>(const_cast<KezAD::ADBase*>(firstMail));
        m_strInitialRecipients = holder && holder->Get() ? *holder->Get() : std::wstring();
    }
    std::vector<std::wstring> pieces;
    SplitMailString(m_strInitialRecipients, pieces);
    for (const std::wstring& piece : pieces) {
        auto* row = new CRowForVListCtrl;
        row->AddColumn<std::wstring>(kColRecipient, piece);
        // A row that AddRow refuses still belongs to the caller and has to be deleted here; an
        // accepted one is left to the list.
        if (!m_lcMail.AddRow(row, false))
            delete row;
    }
    // The rows were added first and the control gets its item count once, after the loop.
    m_lcMail.SetItemCount(static_cast<int>(m_lcMail.GetRowCount()));
    if (m_lcMail.GetRowCount() > 0) {
        m_lcMail.AutoSizeColumns();
        m_lcMail.SelectRowAt(0, true, true);
        // Set directly because the selection notification is ignored while initialising.
        m_pbRemove.EnableWindow(TRUE);
        UpdateMoveButtons();
    }

    m_edMinutes.SetWindowText(m_strInitialMinutes.c_str());
    SelectMatchingDuration();

    if (m_rows.size() == 1) {
        m_edSubject.SetWindowText(m_strInitialSubject.c_str());
        m_edSubject.SetFocus();
    } else if (m_rows.size() > 1) {
        // Subject and description are edited for a single alert only, since one text would
        // overwrite those of all the others. Recipients and minutes remain available.
        for (CWnd* wnd : std::initializer_list<CWnd*>{&m_stSubject, &m_edSubject, &m_stDescription, &m_reDescription})
            wnd->EnableWindow(FALSE);
        SetWindowText(L"Configure multiple alerts");
        m_pbAdd.SetFocus();
    } else {
        // Without any alert even OK and Cancel are disabled. Esc still closes the dialog, because
        // PreTranslateMessage calls OnCancel directly and that ends at once when m_rows is empty.
        for (CWnd* wnd : std::initializer_list<CWnd*>{
                 &m_stSubject, &m_cbSubject, &m_edSubject,   &m_stDescription, &m_cbDescription, &m_reDescription,
                 &m_stMail,    &m_cbMail,    &m_lcMail,      &m_pbAdd,         &m_coMail,        &m_pbRemove,
                 &m_pbUp,      &m_pbTop,     &m_pbDown,      &m_pbBottom,      &m_stCollect,     &m_cbCollect,
                 &m_edMinutes, &m_stMin,     &m_coDurations, &m_pbOK,          &m_pbCancel})
            wnd->EnableWindow(FALSE);
    }
    // With differing recipients the list is empty and equals its starting string, so no change
    // would be detected. Enabling the box lets the user tick it by hand and so clear the
    // recipients of all alerts.
    if (m_rows.size() > 1 && !m_bEqualRecipients)
        m_cbMail.EnableWindow(TRUE);
    m_bInitialising = false;
    UpdateOkButton();
    // FALSE tells the dialog manager that the focus has been set here already; TRUE would move it
    // to the first control with a tab stop.
    return FALSE;
}

// ---- Helpers ----

std::wstring CAlertsEdit::TextOf(const CWnd& wnd) const
{
    // Returns an empty text for a control that has not been created yet.
    std::wstring text;
    if (wnd.GetSafeHwnd())
        wnd.GetWindowText(text);
    return text;
}

void CAlertsEdit::SetTitle(const std::wstring& subject)
{
    SetWindowText((L"Configure '" + subject + L"'").c_str());
}

bool CAlertsEdit::IsAnyBoxChecked() const
{
    for (const CCheckButton* box : {&m_cbSubject, &m_cbDescription, &m_cbMail, &m_cbCollect}) {
        if (box->GetSafeHwnd() && box->GetCheck() == BST_CHECKED)
            return true;
    }
    return false;
}

void CAlertsEdit::UpdateOkButton()
{
    // With no alerts the button stays disabled, as OnInitDialog left it.
    if (m_pbOK.GetSafeHwnd() && !m_rows.empty())
        m_pbOK.EnableWindow(IsAnyBoxChecked() ? TRUE : FALSE);
}

void CAlertsEdit::SelectMatchingDuration()
{
    // The old selection is cleared first, so minutes without an entry, such as 90, leave the combo
    // box blank. Invalid text counts as 0, which no entry has. SetCurSel sends no CBN_SELCHANGE,
    // so this cannot loop back into OnSelchangeDurations.
    m_coDurations.SetCurSel(-1);
    const long minutes = MinutesOf(TextOf(m_edMinutes));
    for (int i = 0; i < m_coDurations.GetCount(); ++i) {
        if (static_cast<long>(m_coDurations.GetItemData(i)) == minutes) {
            m_coDurations.SetCurSel(i);
            break;
        }
    }
}

// One answer serves two buttons each: a selection that can go up one row can also go to the top.
// The context menu and the Ctrl keys read these button states, so they must be refreshed after
// each change of rows or selection.
void CAlertsEdit::UpdateMoveButtons()
{
    const BOOL up = m_lcMail.CanMoveSelectionUp(true) ? TRUE : FALSE;
    const BOOL down = m_lcMail.CanMoveSelectionDown(true) ? TRUE : FALSE;
    m_pbUp.EnableWindow(up);
    m_pbTop.EnableWindow(up);
    m_pbDown.EnableWindow(down);
    m_pbBottom.EnableWindow(down);
}

// ---- Reactions ----

void CAlertsEdit::OnChangeSubject()
{
    if (m_bInitialising)
        return;
    const std::wstring subject = TextOf(m_edSubject);
    SetTitle(subject);
    // Typing the original text again clears and disables the box, so an unchanged subject is not
    // written. The description and minutes handlers work alike.
    const bool changed = subject != m_strInitialSubject;
    m_cbSubject.EnableWindow(changed ? TRUE : FALSE);
    m_cbSubject.SetCheck(changed ? BST_CHECKED : BST_UNCHECKED);
    UpdateOkButton();
}

void CAlertsEdit::OnChangeDescription()
{
    if (m_bInitialising)
        return;
    const bool changed = TextOf(m_reDescription) != m_strInitialDescription;
    m_cbDescription.EnableWindow(changed ? TRUE : FALSE);
    m_cbDescription.SetCheck(changed ? BST_CHECKED : BST_UNCHECKED);
    UpdateOkButton();
}

void CAlertsEdit::OnChangeMinutes()
{
    if (m_bInitialising)
        return;
    SelectMatchingDuration();
    // Compares texts, not numbers: with 60 as the starting value, "060" counts as a change
    // although it means the same.
    const bool changed = TextOf(m_edMinutes) != m_strInitialMinutes;
    m_cbCollect.EnableWindow(changed ? TRUE : FALSE);
    m_cbCollect.SetCheck(changed ? BST_CHECKED : BST_UNCHECKED);
    UpdateOkButton();
}

void CAlertsEdit::OnClickedSubjectBox()
{
    // The title shows the subject that would be in effect after saving, so clearing the box brings
    // back the starting one.
    SetTitle(m_cbSubject.GetCheck() == BST_CHECKED ? TextOf(m_edSubject) : m_strInitialSubject);
    UpdateOkButton();
}

void CAlertsEdit::OnClickedBox()
{
    UpdateOkButton();
}

void CAlertsEdit::OnSelchangeDurations()
{
    const int index = m_coDurations.GetCurSel();
    if (index < 0)
        return;
    // Setting the text makes the edit send EN_CHANGE, and OnChangeMinutes does the rest. Choosing
    // "8 hours" puts 480 into the edit, which then selects the same entry again and ticks the
    // collect box if 480 is not the starting value.
    m_edMinutes.SetWindowText(std::to_wstring(static_cast<long>(m_coDurations.GetItemData(index))).c_str());
}

void CAlertsEdit::OnRecipientTextChanged()
{
    // When CBN_SELCHANGE arrives the edit part may still show the old text, so a chosen entry
    // counts even if the text is empty.
    const bool chosen = m_coMail.GetCurSel() >= 0;
    m_pbAdd.EnableWindow(chosen || !TextOf(m_coMail).empty() ? TRUE : FALSE);
}

// Brings everything that depends on the list up to date: buttons, mail box and OK. It runs after
// selection changes and also directly after adding, removing and moving.
void CAlertsEdit::ReactOnSelchangeLcMail()
{
    m_pbRemove.EnableWindow(m_lcMail.HasSelection() ? TRUE : FALSE);
    UpdateMoveButtons();
    const bool changed = GetMailStringFromLcMail() != m_strInitialRecipients;
    // Keeps the box available for several alerts with differing recipients while the list is
    // empty, the same case that OnInitDialog enables. It is left unticked, so clearing all
    // recipients remains a deliberate click.
    const bool mixed = m_rows.size() > 1 && !m_bEqualRecipients && m_lcMail.GetRowCount() == 0;
    m_cbMail.SetCheck(changed ? BST_CHECKED : BST_UNCHECKED);
    m_cbMail.EnableWindow(changed || mixed ? TRUE : FALSE);
    UpdateOkButton();
}

void CAlertsEdit::OnAdd()
{
    std::wstring text = TextOf(m_coMail);
    if (text.empty() && m_coMail.GetCurSel() >= 0)
        m_coMail.GetLBText(m_coMail.GetCurSel(), text);
    if (text.empty()) {
        m_coMail.SetFocus();
        return;
    }
    // The blank separates recipients in the stored string, so an account containing one would come
    // back as two rows the next time.
    if (text.find(L' ') != std::wstring::npos) {
        AfxMessageBox(L"An email account may not contain a ' ' (blank)!", MB_OK);
        m_coMail.SetFocus();
        return;
    }
    // insert reports whether the text is new, and only then does it go into the combo box, which
    // avoids double entries. A recipient stays proposed even if the list refuses the row below.
    if (m_pProposals && m_pProposals->insert(text).second)
        m_coMail.AddString(text.c_str());
    auto* row = new CRowForVListCtrl;
    row->AddColumn<std::wstring>(kColRecipient, text);
    if (!m_lcMail.AddRow(row)) {
        delete row;
        m_coMail.SetFocus();
        return;
    }
    m_lcMail.AutoSizeColumns();
    if (m_lcMail.GetRowCount() == 1)
        m_lcMail.SelectRowAt(0, true, true);
    ReactOnSelchangeLcMail();
    // SetCurSel does not send CBN_SELCHANGE, so the button is disabled here and not left to
    // OnRecipientTextChanged.
    m_pbAdd.EnableWindow(FALSE);
    m_coMail.SetCurSel(-1);
    m_coMail.SetWindowText(L"");
    m_coMail.SetFocus();
}

void CAlertsEdit::OnRemove()
{
    if (m_lcMail.HasSelection())
        m_lcMail.DeleteSelectedRows();
    // Deleting takes the selection away; selecting the first remaining row lets the user press
    // Remove repeatedly.
    if (m_lcMail.GetRowCount() > 0)
        m_lcMail.SelectRowAt(0, true, true);
    ReactOnSelchangeLcMail();
    // With an empty list Remove has just been disabled, and a disabled button must not keep the
    // keyboard focus, so it moves on to the minutes.
    if (m_pbRemove.IsWindowEnabled())
        m_pbRemove.SetFocus();
    else
        m_edMinutes.SetFocus();
}

void CAlertsEdit::OnRemoveAll()
{
    if (m_lcMail.GetRowCount() == 0)
        return;
    m_lcMail.SetRedraw(FALSE);
    // Index -1 applies the state to all rows, after which OnRemove deletes the whole selection.
    // Redrawing is off so that the short full selection does not flicker.
    m_lcMail.SetItemState(-1, LVIS_SELECTED, LVIS_SELECTED);
    m_lcMail.SetRedraw(TRUE);
    OnRemove();
}

void CAlertsEdit::OnMoveUp()
{
    m_lcMail.MoveSelectedUp();
    // A new order gives a new joined string: "a b" turned into "b a" counts as a change and must
    // tick the mail box. The other move handlers need the call for the same reason.
    ReactOnSelchangeLcMail();
}

void CAlertsEdit::OnMoveTop()
{
    m_lcMail.MoveSelectedToTop();
    ReactOnSelchangeLcMail();
}

void CAlertsEdit::OnMoveDown()
{
    m_lcMail.MoveSelectedDown();
    ReactOnSelchangeLcMail();
}

void CAlertsEdit::OnMoveBottom()
{
    m_lcMail.MoveSelectedToBottom();
    ReactOnSelchangeLcMail();
}

void CAlertsEdit::OnItemchangedLcMail(NMHDR* /*pNMHDR*/, LRESULT* pResult)
{
    if (pResult)
        *pResult = 0;
    if (!m_bInitialising)
        ReactOnSelchangeLcMail();
}

void CAlertsEdit::OnDeleteKeyLcMail(NMHDR* /*pNMHDR*/, LRESULT* pResult)
{
    if (pResult)
        *pResult = 0;
    OnRemove();
}

void CAlertsEdit::OnRclickLcMail(NMHDR* /*pNMHDR*/, LRESULT* pResult)
{
    if (pResult)
        *pResult = 0;
    CPoint point;
    ::GetCursorPos(&point);
    DisplayRecipientsMenu(point, true);
}

// The returned popup is part of the menu passed in, so the caller has to keep that object alive
// until the popup has been closed.
CMenu* CAlertsEdit::PrepareRecipientsMenu(CMenu& menu)
{
    if (!menu.LoadMenu(kContextMenuRecipients))
        return nullptr;
    CMenu* popup = menu.GetSubMenu(0);
    if (!popup)
        return nullptr;
    auto state = [](bool enabled) { return MF_BYCOMMAND | (enabled ? MF_ENABLED : MF_GRAYED); };
    popup->EnableMenuItem(kIdCmdRemoveAll, state(m_lcMail.GetRowCount() > 0));
    popup->EnableMenuItem(kIdCmdRemoveSelected, state(m_lcMail.HasSelection()));
    // The move items copy the state of the buttons, so UpdateMoveButtons stays the one place that
    // decides what can be moved.
    popup->EnableMenuItem(kIdCmdMoveTop, state(m_pbTop.IsWindowEnabled() != FALSE));
    popup->EnableMenuItem(kIdCmdMoveUp, state(m_pbUp.IsWindowEnabled() != FALSE));
    popup->EnableMenuItem(kIdCmdMoveDown, state(m_pbDown.IsWindowEnabled() != FALSE));
    popup->EnableMenuItem(kIdCmdMoveBottom, state(m_pbBottom.IsWindowEnabled() != FALSE));
    return popup;
}

// If screen is true the point is used as it is, in screen coordinates. Otherwise the given point
// is ignored and a place at the first selected row is worked out.
void CAlertsEdit::DisplayRecipientsMenu(CPoint point, bool screen)
{
    CMenu menu;
    CMenu* popup = PrepareRecipientsMenu(menu);
    if (!popup)
        return;
    if (!screen) {
        const int first = m_lcMail.GetNextItem(-1, LVNI_SELECTED);
        RECT rect{};
        if (first >= 0) {
            // The row has to be scrolled into view first, or its rectangle could lie outside the
            // list and the menu would open away from it.
            m_lcMail.EnsureVisible(first, FALSE);
            m_lcMail.GetItemRect(first, &rect, LVIR_LABEL);
            // A label ending at x = 160 with its top at y = 20 gives the point (156, 24), just
            // inside the upper right corner. Without a selection the upper left corner of the list
            // is used.
            point = CPoint(rect.right - kMenuOffset, rect.top + kMenuOffset);
        } else {
            point = CPoint(kMenuOffset, kMenuOffset);
        }
        m_lcMail.ClientToScreen(&point);
    }
    // The chosen command is sent to this dialog as WM_COMMAND and arrives in OnMenuRange.
    popup->TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, point.x, point.y, this);
}

void CAlertsEdit::OnRecipientsMenuCommand(UINT id)
{
    switch (id) {
    case kIdCmdRemoveSelected:
        OnRemove();
        break;
    case kIdCmdRemoveAll:
        OnRemoveAll();
        break;
    case kIdCmdMoveUp:
        OnMoveUp();
        break;
    case kIdCmdMoveTop:
        OnMoveTop();
        break;
    case kIdCmdMoveDown:
        OnMoveDown();
        break;
    case kIdCmdMoveBottom:
        OnMoveBottom();
        break;
    // The message map passes on the whole id range from kIdCmdRemoveSelected to kIdCmdMoveBottom,
    // so a new id within it needs its own case here.
    default:
        KEZ_REPORT_ERROR(KezDebug::eInvalidCaseValue, L"", true);
        break;
    }
}

void CAlertsEdit::OnMenuRange(UINT id)
{
    OnRecipientsMenuCommand(id);
}

BOOL CAlertsEdit::PreTranslateMessage(MSG* pMsg)
{
    // F10 is delivered as WM_SYSKEYDOWN, so Shift+F10 would be missed if only WM_KEYDOWN were
    // looked at. Returning TRUE below means that the message is used up and not dispatched.
    if (pMsg && (pMsg->message == WM_KEYDOWN || pMsg->message == WM_SYSKEYDOWN)) {
        const auto key = static_cast<UINT>(pMsg->wParam);
        const bool control = KeyDown(VK_CONTROL);
        const bool shift = KeyDown(VK_SHIFT);
        const bool alt = KeyDown(VK_MENU);
        CWnd* focus = CWnd::GetFocus();
        const bool inList = focus == &m_lcMail;
        if (pMsg->message == WM_KEYDOWN && key == VK_ESCAPE && !control && !shift && !alt) {
            OnCancel();
            return TRUE;
        }
        if (inList && ((key == VK_F10 && shift) || (key == VK_APPS && !alt))) {
            DisplayRecipientsMenu(CPoint(), false);
            return TRUE;
        }
        if (control && !shift && !alt && key >= '1' && key <= '4') {
            // The order must match the digits in the menu texts: key '3' gives index 2, which is
            // kIdCmdMoveDown. Digits on the numeric keypad have other key codes and do not get
            // here.
            static const UINT commands[] = {kIdCmdMoveTop, kIdCmdMoveUp, kIdCmdMoveDown, kIdCmdMoveBottom};
            const UINT command = commands[key - '1'];
            const CButton* button = command == kIdCmdMoveTop    ? &m_pbTop
                                    : command == kIdCmdMoveUp   ? &m_pbUp
                                    : command == kIdCmdMoveDown ? &m_pbDown
                                                                : &m_pbBottom;
            // A disabled button means that the move is impossible; the key is swallowed all the
            // same.
            if (button->IsWindowEnabled())
                OnRecipientsMenuCommand(command);
            return TRUE;
        }
        const CEdit* comboEdit = m_coMail.GetEditCtrl();
        // The focus usually sits in the edit inside the combo box, not in the combo box itself, so
        // both are tested. Enter adds the recipient here; passed on, it would press the dialog's
        // default button.
        if (key == VK_RETURN && focus && (focus == &m_coMail || (comboEdit && focus == comboEdit))) {
            OnAdd();
            return TRUE;
        }
    }
    return CResizableDialog::PreTranslateMessage(pMsg);
}

// ---- Saving ----

CKezDbServer* CAlertsEdit::ServerToWrite()
{
    CAlertsFrame* frame = CAlertsFrame::FindOpen();
    if (!frame) {
        KEZ_REPORT_ERROR(KezDebug::eInvalidCaseValue, L"", true);
        return nullptr;
    }
    CVAlertsToolBar* toolBar = frame->GetAlertsToolBar();
    if (!toolBar) {
        KEZ_REPORT_ERROR(KezDebug::eInvalidCaseValue, L"", true);
        return nullptr;
    }
    const std::uint16_t serverId = toolBar->GetCurrentServer();
    // The choice of all servers names no single target and therefore ends like a server that is
    // gone.
    CKezDbServer* server =
        serverId == CCbServerBase::kAllServers ? nullptr : CKezDbServers::Instance()->GetServer(serverId);
    if (!server) {
        AfxMessageBox(L"Sorry,\nyour changes cannot be saved, because the server is not available anymore.", MB_OK);
        return nullptr;
    }
    if (server->GetUser().GetGroupID() != kAdministratorsGroup) {
        AfxMessageBox(L"Sorry,\nyour changes cannot be saved, because you are not logged in as an administrator.",
                      MB_OK);
        return nullptr;
    }
    return server;
}

// Runs one statement in a session acquired just for it. On false, failure holds the text to show;
// on true it is left untouched.
bool CAlertsEdit::Run(CKezDbServer& server, const std::string& statement, std::wstring& failure)
{
    CVAcquireExecuteSession acquire(
        CKezDbServers::Instance()->GetServerIdByName(CKezDbServerBase::GetDisplayName(&server)),
        L"CAlertsEdit::OnOK: CVDBEngine::ExecuteRQLStatement", nullptr);
    CKezDbServerBase* session = acquire.GetSession();
    if (!session) {
        failure = L"no session";
        return false;
    }
    CVDBEngine engine(session);
    bool ok = engine.ExecuteRQLStatement(statement.c_str()) >= 0;
    // A pending result after a write is its "no row": the alert is gone.
    if (ok && engine.Proceed()) {
        CVDBResult result;
        ok = engine.GetDBResult(result, 10, 30000, nullptr, nullptr, false, false) >= 0;
    }
    if (!ok)
        failure = CKezDbServerBase::GetErrorStringFromLastDBERROR(session, true);
    return ok;
}

// The dialog closes with IDOK even when something could not be written, so the result alone does
// not say that all was saved; m_bAllWritten does. Answering No to the warning is the one path that
// keeps the dialog open.
void CAlertsEdit::OnOK()
{
    m_bAllWritten = true;
    CKezDbServer* server = ServerToWrite();
    if (!server) {
        m_bAllWritten = false;
        End(IDOK);
        return;
    }
    const bool mailChecked = m_cbMail.GetCheck() == BST_CHECKED;
    const bool minutesChecked = m_cbCollect.GetCheck() == BST_CHECKED;
    std::wstring recipients = mailChecked ? GetMailStringFromLcMail() : std::wstring();
    const std::wstring minutes = TextOf(m_edMinutes);
    // An empty edit is stored as NULL and is not the same as 0, so IsMinutesText has to be tested
    // as well; MinutesOf gives 0 for both.
    if ((mailChecked || minutesChecked) && IsMinutesText(minutes) && MinutesOf(minutes) == 0) {
        // For a single alert the warning is pointless if nobody gets mail, so its recipients are
        // read from the list even when they will not be written. With several alerts the list may
        // not show what each one has, so the question is always asked.
        if (m_rows.size() == 1 && !mailChecked)
            recipients = GetMailStringFromLcMail();
        if (!(m_rows.size() == 1 && recipients.empty())) {
            const int answer = AfxMessageBox(
                L"You have set 'Collect for' to 0 minutes.\n\nBe aware, that this setting could - in case of a "
                L"serious problem - \nlead to flooding the mail server(s) resp. the mail box(es) of the mail "
                L"receipient(s).\n\nDo you really want to store this setting?",
                MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2);
            if (answer != IDYES) {
                m_coDurations.SetFocus();
                return;
            }
        }
    }
    const bool subjectChecked = m_cbSubject.GetCheck() == BST_CHECKED;
    const bool descriptionChecked = m_cbDescription.GetCheck() == BST_CHECKED;
    const std::wstring subject = subjectChecked ? TextOf(m_edSubject) : std::wstring();
    const std::wstring description = descriptionChecked ? TextOf(m_reDescription) : std::wstring();

    std::vector<std::wstring> failures;
    // Each alert gets its own statement per ticked field. A failing one is noted and the rest
    // still run, so part of the changes may have been saved when the message appears.
    for (const auto& row : m_rows) {
        const CUUID& uuid = row->GetRowUUID();
        std::vector<std::string> statements;
        if (subjectChecked)
            statements.push_back(BuildSetTextStatement(ColumnUUID(CRowSysAlert::eColSubject), uuid, subject));
        if (descriptionChecked)
            statements.push_back(BuildSetTextStatement(ColumnUUID(CRowSysAlert::eColDescription), uuid, description));
        if (mailChecked)
            statements.push_back(BuildSetTextStatement(ColumnUUID(CRowSysAlert::eColEmailAccount), uuid, recipients));
        if (minutesChecked) {
            const std::string statement =
                BuildSetMinutesStatement(ColumnUUID(CRowSysAlert::eColCollectForMinutes), uuid, minutes);
            if (statement.empty())
                failures.push_back(L"'" + minutes + L"' is not a number of minutes");
            else
                statements.push_back(statement);
        }
        for (const std::string& statement : statements) {
            std::wstring failure;
            if (!Run(*server, statement, failure))
                failures.push_back(failure);
        }
    }
    if (!failures.empty()) {
        m_bAllWritten = false;
        // The server's own reasons, once each.
        std::wstring text = L"Sorry,\nnot all of your changes could be saved:\n";
        std::set<std::wstring> shown;
        for (const std::wstring& failure : failures) {
            // If the same reason comes back for three alerts, insert succeeds only the first time
            // and the text shows it once, in the order of first appearance.
            if (shown.insert(failure).second)
                text += L"\n" + failure;
        }
        AfxMessageBox(text.c_str(), MB_OK | MB_ICONEXCLAMATION);
    }
    End(IDOK);
}

// ---- Closing ----

void CAlertsEdit::End(int result)
{
    // OnOK and OnCancel both close through here, so m_bEnded is set before the dialog ends.
    m_bEnded = true;
    EndDialog(result);
}

UINT CAlertsEdit::AskSaveChanges()
{
    CDlgAskExtended ask(this, L"You did some modification.\nDo you want to save them?",
                        GetApplicationName() + L" - Alerts", CDlgAskExtended::eIconQuestion, true);
    // Yes, the second button as No, and Cancel.
    ask.ButtonText(CDlgAskExtended::eYesToAll, L"&No");
    ask.HideButton(CDlgAskExtended::eNo, true);
    ask.HideButton(CDlgAskExtended::eNoToAll, true);
    ask.DefaultButton(CDlgAskExtended::eYes);
    return static_cast<UINT>(ask.DoModal());
}

void CAlertsEdit::OnCancel()
{
    // An enabled OK button is the sign of something to save. Without it, without alerts or before
    // the controls exist, the dialog closes unasked.
    if (!m_pbOK.GetSafeHwnd() || !m_pbOK.IsWindowEnabled() || m_rows.empty()) {
        End(IDCANCEL);
        return;
    }
    switch (AskSaveChanges()) {
    case CDlgAskExtended::eYes:
        // From here on saving works as if OK had been pressed, including the warning about 0
        // minutes, which can leave the dialog open.
        OnOK();
        break;
    case CDlgAskExtended::eYesToAll:
        End(IDCANCEL);
        break;
    // Neither saves nor closes, so the user returns to the unchanged dialog.
    case CDlgAskExtended::eCancel:
        break;
    default:
        KEZ_REPORT_ERROR(KezDebug::eInvalidCaseValue, L"", true);
        break;
    }
}
