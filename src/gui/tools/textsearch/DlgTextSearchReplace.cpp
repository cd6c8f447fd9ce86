/*
 * Each control of the dialog has a handler that copies its value into the owner's parameters at
 * once, so an action only has to send a code: the owner finds the current values in place.
 * OnInitDialog runs the same handlers by hand to bring controls, parameters and buttons into step.
 * UpdateActionButtons decides from the text, the place and the mode what is enabled, while
 * ApplyModeToCheck remembers the check boxes across modes that forbid them. SwitchMode turns the
 * full replace layout, in which the controls are created, into the shorter search layout and back.
 */
#include "gui/tools/textsearch/DlgTextSearchReplace.h"

#include "base/platform/win/Messages.h"
#include "base/utilities/KezDebug.h"
#include "gui/platform/ui/Accelerators.h"
#include "gui/platform/ui/ComboBoxDefs.h"
#include "gui/platform/ui/FrameDefs.h"
#include "gui/platform/ui/ListViewDefs.h"
#include "gui/platform/ui/MessageMap.h"

#include <QEvent>
#include <QPushButton>
#include <QWidget>

#include <array>
#include <utility>

namespace {

constexpr WPARAM kVkF3 = 0x72;
constexpr int kChecked = static_cast<int>(BST_CHECKED);
constexpr int kUnchecked = static_cast<int>(BST_UNCHECKED);

// Callers go on after the report with their own handling, such as the test for a negative index or
// an early return.
void ReportFailedCheck()
{
    KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", true);
}

// GetKeyState sets the high bit of its signed 16-bit answer while the key is down, which makes the
// value negative. The toggle bit alone gives 1, which does not count as held.
bool IsKeyHeld(int key)
{
    return ::GetKeyState(key) < 0;
}

// A dialog hears WM_ACTIVATE when its window gains or loses activation.
class CActivationForwarder : public QObject
{
public:
    // The parent owns the filter. OnInitDialog passes the watched widget as parent, so the filter
    // goes when the widget goes.
    CActivationForwarder(HWND dialog, QObject* parent) : QObject(parent), m_dialog(dialog) {}

    // SendMessageW is synchronous, so the dialog's handler has finished before the widget itself
    // sees the event.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if (type == QEvent::WindowActivate || type == QEvent::WindowDeactivate)
            ::SendMessageW(m_dialog, WM_ACTIVATE, type == QEvent::WindowActivate ? WA_ACTIVE : WA_INACTIVE, 0);
        // The base answers false, so the event is not consumed and still reaches the widget.
        return QObject::eventFilter(watched, event);
    }

private:
    HWND m_dialog;
};

// A control's rectangle in the dialog's client coordinates.
CRect ClientRectOf(const CWnd& dialog, const CWnd& control)
{
    // SetWindowPos takes a child's position in the client coordinates of its parent, while
    // GetWindowRect answers in screen coordinates; hence the conversion.
    CRect rect;
    control.GetWindowRect(&rect);
    dialog.ScreenToClient(&rect);
    return rect;
}

} // namespace

// The two text boxes need both notifications, as picking from the list is not reported as an edit.
// OnBnClickedPbSearchPrev has no entry because no button stands for it: Shift+F3 in
// PreTranslateMessage calls it.
BEGIN_MESSAGE_MAP(CDlgTextSearchReplace, CDialog)
ON_MESSAGE(WM_ACTIVATE, &CDlgTextSearchReplace::OnActivateMessage)
ON_WM_CLOSE()
ON_CONTROL(CBN_SELCHANGE, CDlgTextSearchReplace::IDC_CB_SEARCH_TEXT, &CDlgTextSearchReplace::OnCbnSelchangeCbSearchText)
ON_CONTROL(CBN_EDITCHANGE, CDlgTextSearchReplace::IDC_CB_SEARCH_TEXT,
           &CDlgTextSearchReplace::OnCbnEditchangeCbSearchText)
ON_CONTROL(CBN_SELCHANGE, CDlgTextSearchReplace::IDC_CB_REPLACE_TEXT,
           &CDlgTextSearchReplace::OnCbnSelchangeCbReplaceText)
ON_CONTROL(CBN_EDITCHANGE, CDlgTextSearchReplace::IDC_CB_REPLACE_TEXT,
           &CDlgTextSearchReplace::OnCbnEditchangeCbReplaceText)
ON_CONTROL(CBN_SELCHANGE, CDlgTextSearchReplace::IDC_CB_SEARCH_WHERE,
           &CDlgTextSearchReplace::OnCbnSelchangeCbSearchWhere)
ON_CONTROL(CBN_SELCHANGE, CDlgTextSearchReplace::IDC_CB_SEARCH_MODE, &CDlgTextSearchReplace::OnCbnSelchangeCbSearchMode)
ON_COMMAND(CDlgTextSearchReplace::IDC_CB_DO_MATCH_CASE, &CDlgTextSearchReplace::OnBnClickedCbDoMatchCase)
ON_COMMAND(CDlgTextSearchReplace::IDC_CB_DO_MATCH_WORD, &CDlgTextSearchReplace::OnBnClickedCbDoMatchWord)
ON_COMMAND(CDlgTextSearchReplace::IDC_CB_DO_SEARCH_UP, &CDlgTextSearchReplace::OnBnClickedCbDoSearchUp)
ON_COMMAND(CDlgTextSearchReplace::IDC_PB_SEARCH_NEXT, &CDlgTextSearchReplace::OnBnClickedPbSearchNext)
ON_COMMAND(CDlgTextSearchReplace::IDC_PB_REPLACE, &CDlgTextSearchReplace::OnBnClickedPbReplace)
ON_COMMAND(CDlgTextSearchReplace::IDC_PB_REPLACE_ALL, &CDlgTextSearchReplace::OnBnClickedPbReplaceAll)
ON_COMMAND(CDlgTextSearchReplace::IDC_PB_MODE, &CDlgTextSearchReplace::OnBnClickedPbMode)
ON_COMMAND(CDlgTextSearchReplace::IDC_PB_CLOSE, &CDlgTextSearchReplace::OnBnClickedPbClose)
END_MESSAGE_MAP()

CDlgTextSearchReplace::CDlgTextSearchReplace(STextSearchParameters* parameters, bool searchOnly,
                                             TextSearchWhereMap where, std::uint32_t initialWhere,
                                             TextSearchModeMap modes, std::uint32_t initialMode, UINT searchNextCode,
                                             UINT searchPrevCode, UINT replaceCode, UINT replaceAllCode, CWnd* parent)
    : CDialog(IDD, parent), m_pParameters(parameters), m_bSearchOnly(searchOnly), m_mapWhere(std::move(where)),
      m_mapModes(std::move(modes)), m_nInitialWhere(initialWhere), m_nInitialMode(initialMode),
      m_nSearchNextCode(searchNextCode), m_nSearchPrevCode(searchPrevCode), m_nReplaceCode(replaceCode),
      m_nReplaceAllCode(replaceAllCode), m_pOwner(parent)
{
    KEZ_FUNCTION_TRACE(L"CDlgTextSearchReplace::CDlgTextSearchReplace");
    // The caption has to fit the replace layout, since OnInitDialog calls a switch function only
    // for a search-only dialog.
    m_strCaption = L"Replace";
    const RECT size = ::DialogUnitsToPixels(0, 0, 238, 98);
    // Only the width and height of the converted rectangle are used; the origin is set to 0, 0.
    m_rcInitial = RECT{0, 0, size.right - size.left, size.bottom - size.top};
    // Create comes last because the window's setup reads the members set before it: the
    // parameters, the maps and the initial keys.
    Create(IDD, parent);
}

CDlgTextSearchReplace::~CDlgTextSearchReplace()
{
    // Gone before the controls and the font the window uses.
    if (m_hWnd)
        DestroyWindow();
}

// Builds the full replace layout, which is what m_bCompactLayout = false stands for. SwitchMode
// moves controls relative to these positions, so a change to the rows here must keep the two in
// agreement.
void CDlgTextSearchReplace::CreateControls()
{
    constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
    constexpr DWORD kTab = kChild | WS_TABSTOP;
    // Positions and sizes are given in dialog units and converted to pixels here. A control that
    // cannot be created is reported, and the others are still made.
    const auto make = [this](CWnd& wnd, const wchar_t* cls, const wchar_t* text, DWORD style, int id, int x, int y,
                             int cx, int cy) {
        if (!wnd.Create(cls, text, style, ::DialogUnitsToPixels(x, y, cx, cy), this, static_cast<UINT>(id)))
            ReportFailedCheck();
    };
    // Rows 18 units apart; the labels and lists on the left, the buttons on the right.
    make(m_stSearchText, L"Static", L"Search what:", kChild, IDC_ST_SEARCH_TEXT, 7, 9, 50, 8);
    // CBS_DROPDOWN lets the user type a text of their own; the place and mode lists below use
    // CBS_DROPDOWNLIST, which allows picking only. None of the four has CBS_SORT, so AddString
    // appends, and the index checks made while filling rely on that.
    make(m_cbSearchText, L"ComboBox", L"", kTab | CBS_DROPDOWN | CBS_AUTOHSCROLL | WS_VSCROLL, IDC_CB_SEARCH_TEXT, 60,
         7, 118, 12);
    make(m_stReplaceText, L"Static", L"Replace with:", kChild, IDC_ST_REPLACE_TEXT, 7, 27, 50, 8);
    make(m_cbReplaceText, L"ComboBox", L"", kTab | CBS_DROPDOWN | CBS_AUTOHSCROLL | WS_VSCROLL, IDC_CB_REPLACE_TEXT, 60,
         25, 118, 12);
    make(m_stSearchWhere, L"Static", L"Search where:", kChild, IDC_ST_SEARCH_WHERE, 7, 45, 50, 8);
    make(m_cbSearchWhere, L"ComboBox", L"", kTab | CBS_DROPDOWNLIST | WS_VSCROLL, IDC_CB_SEARCH_WHERE, 60, 43, 118, 12);
    make(m_stSearchMode, L"Static", L"Search mode:", kChild, IDC_ST_SEARCH_MODE, 7, 63, 50, 8);
    make(m_cbSearchMode, L"ComboBox", L"", kTab | CBS_DROPDOWNLIST | WS_VSCROLL, IDC_CB_SEARCH_MODE, 60, 61, 118, 12);
    make(m_cbDoSearchUp, L"Button", L"Search up", kTab, IDC_CB_DO_SEARCH_UP, 7, 82, 50, 10);
    make(m_cbDoMatchWord, L"Button", L"Match whole word", kTab, IDC_CB_DO_MATCH_WORD, 60, 82, 72, 10);
    make(m_cbDoMatchCase, L"Button", L"Match case", kTab, IDC_CB_DO_MATCH_CASE, 134, 82, 48, 10);
    // The three action buttons start disabled; UpdateActionButtons enables them once there is a
    // text to search for.
    make(m_pbSearchNext, L"Button", L"Search next", kTab | WS_DISABLED, IDC_PB_SEARCH_NEXT, 184, 7, 47, 14);
    make(m_pbReplace, L"Button", L"Replace", kTab | WS_DISABLED, IDC_PB_REPLACE, 184, 25, 47, 14);
    make(m_pbReplaceAll, L"Button", L"Replace all", kTab | WS_DISABLED, IDC_PB_REPLACE_ALL, 184, 43, 47, 14);
    make(m_pbMode, L"Button", L"< Search only", kTab, IDC_PB_MODE, 184, 61, 47, 14);
    make(m_pbClose, L"Button", L"Close", kTab, IDC_PB_CLOSE, 184, 79, 47, 14);
}

BOOL CDlgTextSearchReplace::OnInitDialog()
{
    KEZ_FUNCTION_TRACE(L"CDlgTextSearchReplace::OnInitDialog");
    CDialog::OnInitDialog();
    ModifyStyleEx(0, WS_EX_TOOLWINDOW);
    CreateControls();
    // The size is in tenths of a point, so 80 means 8 points. Setting the font on the dialog does
    // not hand it to the children, so each gets it in the loop; if the font cannot be made, all
    // keep the one they have.
    if (m_font.CreatePointFont(80, L"Tahoma")) {
        SetFont(&m_font, FALSE);
        for (CWnd* child : GetChildren())
            child->SetFont(&m_font, FALSE);
    }
    if (QWidget* widget = GetWidget())
        widget->installEventFilter(new CActivationForwarder(m_hWnd, widget));
    SetDefaultButton(0);

    // Stands in for the owner's parameters when none were given, so the code below needs no null
    // checks.
    STextSearchParameters none;
    const STextSearchParameters& given = m_pParameters ? *m_pParameters : none;
    // These must be set before OnCbnSelchangeCbSearchMode runs at the end, because
    // ApplyModeToCheck restores the boxes from them.
    m_bRememberMatchCase = given.m_bMatchCase;
    m_bRememberMatchWholeWord = given.m_bMatchWholeWord;
    m_bRememberSearchUp = given.m_bSearchUp;
    m_cbDoMatchCase.SetCheck(given.m_bMatchCase ? kChecked : kUnchecked);
    m_cbDoMatchWord.SetCheck(given.m_bMatchWholeWord ? kChecked : kUnchecked);
    m_cbDoSearchUp.SetCheck(given.m_bSearchUp ? kChecked : kUnchecked);

    // The owner's texts are copied first: applying one writes into the parameters.
    const std::wstring searchText = given.m_strSearchText;
    const std::wstring replaceText = given.m_strReplaceText;
    m_cbSearchText.SetWindowText(searchText.c_str());
    // Called by hand to store the text and set the buttons as typing would. No place or mode is
    // selected yet, so at this point the text alone decides.
    OnCbnEditchangeCbSearchText();
    if (m_bSearchOnly) {
        SwitchToSearchMode();
    } else {
        m_cbReplaceText.SetWindowText(replaceText.c_str());
        OnCbnEditchangeCbReplaceText();
    }

    FillWhere();
    for (int i = 0; i < m_cbSearchWhere.GetCount(); ++i) {
        if (static_cast<std::uint32_t>(m_cbSearchWhere.GetItemData(i)) == m_nInitialWhere) {
            m_cbSearchWhere.SetCurSel(i);
            break;
        }
    }
    // From now on FillWhere finds no entry to preselect, so a refill on activation does not jump
    // back to the initial place; OnActivate restores the selection itself.
    m_nInitialWhere = kNoKey;
    if (m_cbSearchWhere.GetCurSel() < 0)
        m_cbSearchWhere.SetCurSel(0);
    // SetCurSel sends no CBN_SELCHANGE, so the choice is applied by hand. This also stores a
    // fallback: with an initial key 5 that is not listed and the listed keys 0 and 2, the first
    // entry is chosen and m_nWhere becomes 0. With an empty list the handler returns and m_nWhere
    // stays as it was.
    OnCbnSelchangeCbSearchWhere();

    // The map runs in ascending key order, which becomes the order of the list.
    for (const auto& [key, mode] : m_mapModes) {
        const int expected = m_cbSearchMode.GetCount();
        const int index = m_cbSearchMode.AddString(mode.m_strText.c_str());
        if (index != expected)
            ReportFailedCheck();
        if (index >= 0) {
            // The key goes along as item data because it differs from the index: the keys 0, 2 and
            // 5 stand at the indexes 0, 1 and 2.
            m_cbSearchMode.SetItemData(index, key);
            if (key == m_nInitialMode)
                m_cbSearchMode.SetCurSel(index);
        }
    }
    if (m_cbSearchMode.GetCurSel() < 0)
        m_cbSearchMode.SetCurSel(0);
    // Needs the remembered check states and the selection from above; it sets the three boxes, the
    // buttons and m_nMode.
    OnCbnSelchangeCbSearchMode();
    return TRUE;
}

// Rebuilds the list from the listed entries, in key order. ResetContent drops the selection too,
// and only an entry with the key m_nInitialWhere is selected again, so callers must see to a
// selection afterwards.
void CDlgTextSearchReplace::FillWhere()
{
    m_cbSearchWhere.ResetContent();
    for (const auto& [key, where] : m_mapWhere) {
        if (!where.m_bListed)
            continue;
        const int expected = m_cbSearchWhere.GetCount();
        const int index = m_cbSearchWhere.AddString(where.m_strText.c_str());
        if (index != expected)
            ReportFailedCheck();
        if (index >= 0) {
            m_cbSearchWhere.SetItemData(index, key);
            if (key == m_nInitialWhere)
                m_cbSearchWhere.SetCurSel(index);
        }
    }
}

// Without a selection the answer is kNoKey, which is not kWhereReplaceAllOnly, so a missing place
// does not restrict the buttons.
std::uint32_t CDlgTextSearchReplace::SelectedWhere() const
{
    const int selected = m_cbSearchWhere.GetCurSel();
    return selected < 0 ? kNoKey : static_cast<std::uint32_t>(m_cbSearchWhere.GetItemData(selected));
}

// Answers a pointer into m_mapModes, or null when nothing is selected or the key is not in the
// map. UpdateActionButtons takes null as a mode that allows everything; OnCbnSelchangeCbSearchMode
// reports it.
const STextSearchMode* CDlgTextSearchReplace::SelectedMode() const
{
    const int selected = m_cbSearchMode.GetCurSel();
    if (selected < 0)
        return nullptr;
    const auto it = m_mapModes.find(static_cast<std::uint32_t>(m_cbSearchMode.GetItemData(selected)));
    return it == m_mapModes.end() ? nullptr : &it->second;
}

void CDlgTextSearchReplace::UpdateActionButtons(const std::wstring& searchText)
{
    // Every rule at once: a text to search for, a place that allows the single steps, and a
    // mode that allows the action; so no rule undoes another.
    const STextSearchMode* mode = SelectedMode();
    const bool text = !searchText.empty();
    // With the text "abc", the place key 1 and a mode that allows everything, steps is false:
    // "Search next" and "Replace" are disabled, "Replace all" is enabled, and there is no default
    // button.
    const bool steps = SelectedWhere() != kWhereReplaceAllOnly;
    const bool next = text && steps && (!mode || mode->m_bSearchNext);
    const bool replace = text && (!mode || mode->m_bReplace);
    m_pbSearchNext.EnableWindow(next ? TRUE : FALSE);
    m_pbReplace.EnableWindow(replace && steps ? TRUE : FALSE);
    m_pbReplaceAll.EnableWindow(replace ? TRUE : FALSE);
    SetDefaultButton(next ? IDC_PB_SEARCH_NEXT : 0);
}

// Sets the default in two places that must agree: the dialog's default id and the default flag of
// the Qt buttons. An id of 0 matches none of the five buttons and so clears the flag on all of
// them.
void CDlgTextSearchReplace::SetDefaultButton(UINT id)
{
    SetDefID(id);
    for (CButton* button : {&m_pbSearchNext, &m_pbReplace, &m_pbReplaceAll, &m_pbMode, &m_pbClose})
        if (QPushButton* push = button->Button())
            push->setDefault(static_cast<UINT>(button->GetDlgCtrlID()) == id);
}

// The default is cleared first and set again only after the focus has moved, since a focus change
// can itself shift the default to another button. With "Search next" disabled nothing happens, as
// it could not take the focus.
void CDlgTextSearchReplace::RestoreDefaultButton()
{
    if (!m_pbSearchNext.IsWindowEnabled())
        return;
    SetDefaultButton(0);
    m_pbSearchNext.SetFocus();
    SetDefaultButton(IDC_PB_SEARCH_NEXT);
}

// The text goes into the edit part only; it joins the drop-down list when an action runs
// AddToRecent.
void CDlgTextSearchReplace::AddSearchText(const std::wstring& text)
{
    m_cbSearchText.SetWindowText(text.c_str());
    OnCbnEditchangeCbSearchText();
}

void CDlgTextSearchReplace::OnCbnEditchangeCbSearchText()
{
    std::wstring text;
    m_cbSearchText.GetWindowText(text);
    if (m_pParameters)
        m_pParameters->m_strSearchText = text;
    UpdateActionButtons(text);
}

// The text is taken from the list by index, because during CBN_SELCHANGE the edit part can still
// hold the previous text. With no selection the text is empty, which also disables the action
// buttons.
void CDlgTextSearchReplace::OnCbnSelchangeCbSearchText()
{
    std::wstring text;
    const int selected = m_cbSearchText.GetCurSel();
    if (selected >= 0)
        m_cbSearchText.GetLBText(selected, text);
    if (m_pParameters)
        m_pParameters->m_strSearchText = text;
    UpdateActionButtons(text);
}

// The buttons are not updated here: they don't depend on the replace text, and an empty one is a
// valid replacement.
void CDlgTextSearchReplace::OnCbnEditchangeCbReplaceText()
{
    std::wstring text;
    m_cbReplaceText.GetWindowText(text);
    if (m_pParameters)
        m_pParameters->m_strReplaceText = text;
}

// Reads the list entry rather than the edit part, for the same reason as the search box does.
void CDlgTextSearchReplace::OnCbnSelchangeCbReplaceText()
{
    std::wstring text;
    const int selected = m_cbReplaceText.GetCurSel();
    if (selected >= 0)
        m_cbReplaceText.GetLBText(selected, text);
    if (m_pParameters)
        m_pParameters->m_strReplaceText = text;
}

void CDlgTextSearchReplace::OnCbnSelchangeCbSearchWhere()
{
    if (m_cbSearchWhere.GetCurSel() < 0)
        return;
    if (m_pParameters)
        m_pParameters->m_nWhere = SelectedWhere();
    // The place changes which steps are allowed, so the buttons are worked out again with the text
    // that stands in the box.
    std::wstring text;
    m_cbSearchText.GetWindowText(text);
    UpdateActionButtons(text);
}

// Carries a check state over modes that forbid it. Say the user ticked the box and picks a mode
// that forbids it: remembered becomes true, the box is cleared and disabled, and parameter is
// false. A second forbidding mode finds the box disabled and leaves remembered alone. The next
// mode that allows it ticks the box again and sets parameter to true.
void CDlgTextSearchReplace::ApplyModeToCheck(CCheckButton& box, bool allowed, bool& remembered, bool& parameter)
{
    if (allowed) {
        box.EnableWindow(TRUE);
        box.SetCheck(remembered ? kChecked : kUnchecked);
        parameter = remembered;
        return;
    }
    // A box that an earlier mode disabled already shows no state of its own to keep.
    if (box.IsWindowEnabled())
        remembered = box.GetCheck() == kChecked;
    box.SetCheck(kUnchecked);
    box.EnableWindow(FALSE);
    parameter = false;
}

void CDlgTextSearchReplace::OnCbnSelchangeCbSearchMode()
{
    const int selected = m_cbSearchMode.GetCurSel();
    if (selected < 0)
        return;
    const auto key = static_cast<std::uint32_t>(m_cbSearchMode.GetItemData(selected));
    const STextSearchMode* mode = SelectedMode();
    // An entry is selected, so null here means that its key is not in the map. The boxes and
    // m_nMode are then left as they were.
    if (!mode) {
        ReportFailedCheck();
        return;
    }
    std::wstring text;
    m_cbSearchText.GetWindowText(text);
    UpdateActionButtons(text);
    // Takes the writes when the owner gave no parameters, so the boxes follow the mode all the
    // same.
    STextSearchParameters ignored;
    STextSearchParameters& parameters = m_pParameters ? *m_pParameters : ignored;
    ApplyModeToCheck(m_cbDoSearchUp, mode->m_bSearchUp, m_bRememberSearchUp, parameters.m_bSearchUp);
    ApplyModeToCheck(m_cbDoMatchWord, mode->m_bMatchWholeWord, m_bRememberMatchWholeWord, parameters.m_bMatchWholeWord);
    ApplyModeToCheck(m_cbDoMatchCase, mode->m_bMatchCase, m_bRememberMatchCase, parameters.m_bMatchCase);
    parameters.m_nMode = key;
}

// A click updates the remembered state as well as the parameter; otherwise the next change of mode
// would bring back the older state. The other two boxes work alike.
void CDlgTextSearchReplace::OnBnClickedCbDoMatchCase()
{
    m_bRememberMatchCase = m_cbDoMatchCase.GetCheck() == kChecked;
    if (m_pParameters)
        m_pParameters->m_bMatchCase = m_bRememberMatchCase;
}

void CDlgTextSearchReplace::OnBnClickedCbDoMatchWord()
{
    m_bRememberMatchWholeWord = m_cbDoMatchWord.GetCheck() == kChecked;
    if (m_pParameters)
        m_pParameters->m_bMatchWholeWord = m_bRememberMatchWholeWord;
}

void CDlgTextSearchReplace::OnBnClickedCbDoSearchUp()
{
    m_bRememberSearchUp = m_cbDoSearchUp.GetCheck() == kChecked;
    if (m_pParameters)
        m_pParameters->m_bSearchUp = m_bRememberSearchUp;
}

// Puts a new text at the top of the list. An empty text is skipped, and one already listed keeps
// its position: with "b" above "a", using "a" again changes nothing.
void CDlgTextSearchReplace::AddToRecent(CComboBox& box, const std::wstring& text)
{
    if (text.empty() || box.FindStringExact(-1, text.c_str()) >= 0)
        return;
    if (box.InsertString(0, text.c_str()) != 0)
        ReportFailedCheck();
}

// The owner tells the actions apart by the code alone, as the id is 0 for all of them. The header
// can live on the stack because SendMessageW returns only after the owner has handled it. Without
// an owner window nothing is sent.
void CDlgTextSearchReplace::Notify(UINT code)
{
    if (!m_pOwner || !m_pOwner->GetSafeHwnd())
        return;
    NMHDR header;
    header.hwndFrom = m_hWnd;
    header.idFrom = 0;
    header.code = code;
    ::SendMessageW(m_pOwner->GetSafeHwnd(), WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&header));
}

// The text comes from the parameters, which the edit and selection handlers keep equal to the box.
// It is listed before the owner is told, so it is kept whatever the search finds. Without
// parameters only the notification is sent.
void CDlgTextSearchReplace::OnBnClickedPbSearchNext()
{
    if (m_pParameters)
        AddToRecent(m_cbSearchText, m_pParameters->m_strSearchText);
    Notify(m_nSearchNextCode);
}

void CDlgTextSearchReplace::OnBnClickedPbSearchPrev()
{
    if (m_pParameters)
        AddToRecent(m_cbSearchText, m_pParameters->m_strSearchText);
    Notify(m_nSearchPrevCode);
}

// Both texts are listed; AddToRecent drops an empty replacement.
void CDlgTextSearchReplace::OnBnClickedPbReplace()
{
    if (m_pParameters) {
        AddToRecent(m_cbSearchText, m_pParameters->m_strSearchText);
        AddToRecent(m_cbReplaceText, m_pParameters->m_strReplaceText);
    }
    Notify(m_nReplaceCode);
}

void CDlgTextSearchReplace::OnBnClickedPbReplaceAll()
{
    if (m_pParameters) {
        AddToRecent(m_cbSearchText, m_pParameters->m_strSearchText);
        AddToRecent(m_cbReplaceText, m_pParameters->m_strReplaceText);
    }
    Notify(m_nReplaceAllCode);
}

BOOL CDlgTextSearchReplace::PreTranslateMessage(MSG* pMsg)
{
    // With Alt or Ctrl held the key is left to the base class, so combinations such as Ctrl+Enter
    // don't trigger an action here.
    if (pMsg && pMsg->message == WM_KEYDOWN && !IsKeyHeld(static_cast<int>(VK_MENU)) &&
        !IsKeyHeld(static_cast<int>(VK_CONTROL))) {
        const bool shift = IsKeyHeld(static_cast<int>(VK_SHIFT));
        if (pMsg->wParam == kVkF3) {
            if (shift)
                OnBnClickedPbSearchPrev();
            else
                OnBnClickedPbSearchNext();
            // TRUE marks the message as handled, so it is not dispatched to the focused control as
            // well.
            return TRUE;
        }
        if (pMsg->wParam == VK_RETURN && !shift) {
            // Tested before "Search next", or Enter on the focused "Close" button would start a
            // search whenever one is possible.
            if (CWnd::GetFocus() == &m_pbClose) {
                OnBnClickedPbClose();
                return TRUE;
            }
            if (m_pbSearchNext.IsWindowEnabled()) {
                OnBnClickedPbSearchNext();
                return TRUE;
            }
        }
    }
    return CDialog::PreTranslateMessage(pMsg);
}

// Unpacks the message: the low word of wParam is the state, the high word tells whether the window
// is minimized, and lParam is the other window. The forwarder above sends WA_ACTIVE or WA_INACTIVE
// with a high word and lParam of 0.
LRESULT CDlgTextSearchReplace::OnActivateMessage(WPARAM wParam, LPARAM lParam)
{
    OnActivate(LOWORD(wParam), CWnd::FromHandle(reinterpret_cast<HWND>(lParam)), HIWORD(wParam));
    return 0;
}

void CDlgTextSearchReplace::OnActivate(UINT nState, CWnd* pWndOther, BOOL bMinimized)
{
    Default();
    // Noted before FillWhere empties the list. SetCurSel answers a negative value when the index
    // no longer exists or was -1, and then the first entry is taken.
    const int noted = m_cbSearchWhere.GetCurSel();
    FillWhere();
    if (m_cbSearchWhere.GetCurSel() < 0 && m_cbSearchWhere.SetCurSel(noted) < 0)
        m_cbSearchWhere.SetCurSel(0);
    RestoreDefaultButton();
    // Has to follow RestoreDefaultButton, which moves the focus to "Search next"; in this order
    // the user can type a search text at once.
    m_cbSearchText.SetFocus();
}

// The window is only hidden, so texts, lists and check states are still there when it is shown
// again. The destructor destroys it.
void CDlgTextSearchReplace::OnClose()
{
    RestoreDefaultButton();
    ShowWindow(SW_HIDE);
}

void CDlgTextSearchReplace::OnBnClickedPbClose()
{
    OnClose();
}

void CDlgTextSearchReplace::OnBnClickedPbMode()
{
    // SwitchMode takes the layout wanted, so passing the current search-only flag asks for the
    // opposite one: true, now search only, leads to replace.
    SwitchMode(m_bSearchOnly);
    m_bSearchOnly = !m_bSearchOnly;
}

void CDlgTextSearchReplace::SwitchToReplaceMode()
{
    SwitchMode(true);
    m_bSearchOnly = false;
}

void CDlgTextSearchReplace::SwitchToSearchMode()
{
    SwitchMode(false);
    m_bSearchOnly = true;
}

void CDlgTextSearchReplace::SwitchMode(bool replace)
{
    // The title, the button text and the visibility are set on each call; only the moves below
    // depend on the layout shown.
    SetWindowText(replace ? L"Replace" : L"Search");
    m_pbMode.SetWindowText(replace ? L"< Search only" : L"> Replace");
    const int show = replace ? SW_SHOW : SW_HIDE;
    for (CWnd* control : std::array<CWnd*, 4>{&m_stReplaceText, &m_cbReplaceText, &m_pbReplace, &m_pbReplaceAll})
        control->ShowWindow(show);
    // The moves are relative, so running them twice for the same layout would push the controls a
    // row too far.
    if (m_bCompactLayout == !replace)
        return;
    m_bCompactLayout = !replace;

    // The row height is measured in pixels between two neighbouring labels that move together, so
    // it is the same in both layouts. If it is 30, going to search only moves the lower controls
    // up by 30, the mode button up by 60 and shortens the window by 30; going back adds the same
    // amounts.
    const int row = ClientRectOf(*this, m_stSearchMode).top - ClientRectOf(*this, m_stSearchWhere).top;
    const int step = replace ? row : -row;
    constexpr UINT kMove = SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE;
    for (CWnd* control : std::array<CWnd*, 8>{&m_stSearchWhere, &m_cbSearchWhere, &m_stSearchMode, &m_cbSearchMode,
                                              &m_pbClose, &m_cbDoSearchUp, &m_cbDoMatchWord, &m_cbDoMatchCase}) {
        const CRect rect = ClientRectOf(*this, *control);
        control->SetWindowPos(nullptr, rect.left, rect.top + step, 0, 0, kMove);
    }
    const CRect mode = ClientRectOf(*this, m_pbMode);
    // Two rows take the button, in dialog units, from 61 to 25, the place of the hidden "Replace"
    // button.
    m_pbMode.SetWindowPos(nullptr, mode.left, mode.top + 2 * step, 0, 0, kMove);
    CRect window;
    GetWindowRect(&window);
    // The window rectangle includes the frame, so the height changes by exactly one row.
    // SWP_NOMOVE makes the 0, 0 position ignored.
    SetWindowPos(nullptr, 0, 0, window.Width(), window.Height() + step, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}
