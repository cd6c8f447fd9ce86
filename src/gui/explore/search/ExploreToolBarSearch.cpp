/*
 * Runs the small toolbar above the search form: a type combo, a text combo with the history of the
 * chosen type, and a start button with two faces. OnReset puts the real combos in place of the
 * resource's buttons, and the other methods fetch them again by command id. The search kind
 * selects the history and is read back by the search form, so it is set before the form is told of
 * a change. CheckSearchText decides whether a search may start, and StartSearch records the text
 * before it calls the form.
 */
#include "gui/explore/search/ExploreToolBarSearch.h"

#include <QWidget>

#include "base/platform/win/MessageBox.h"
#include "gui/explore/search/ExploreSearchHistory.h"
#include "gui/explore/toolbars/ExploreToolBarsBase.h"
#include "gui/explore/toolbars/MFCToolBarComboBoxButtonWhat.h"
#include "gui/platform/ui/ComboBox.h"
#include "gui/platform/ui/ControlDefs.h"
#include "gui/platform/ui/Edit.h"
#include "gui/platform/ui/ToolBarTemplate.h"
#include "gui/shell/frame/MainFrame.h"
#include "gui/shell/seams/ShellSeams.h"

#include <deque>

// Counterpart of DECLARE_SERIAL in the class; the last argument is the schema number that goes
// with archived objects.
IMPLEMENT_SERIAL(CVExploreToolBarSearch, "CVExploreToolBarSearch", CFMFCToolBarNonFloatable, 1)

using kez::explore::ComboWindowOf;
using kez::explore::EditPartOf;

namespace {

constexpr int kSearchTypeWidth = 69;
constexpr int kSearchTextWidth = 146;
// Positions in the type combo, given by the order of the AddItem calls in OnReset. They run
// opposite to the kinds: position 0 is free text, whose kind is 1, and position 1 is name, whose
// kind is 0, so one must not be used for the other.
constexpr int kFreeTextIndex = 0;
constexpr int kNameIndex = 1;

// The buttons of the search toolbar's resource; its strip ends in the start button's cancel
// face.
const kez::ui::CToolBarTemplateRegistrar
    g_toolBarSearch(IDR_EXPLORE_SEARCH_TOOLBAR,
                    {{ID_EXPLORE_SEARCH_TYPE, ID_EXPLORE_SEARCH_TEXT, ID_EXPLORE_SEARCH_START}, 0, 1});

} // namespace

void CVExploreToolBarSearch::OnReset()
{
    if (!GetSafeHwnd())
        return;
    CFMFCToolBarComboBoxButton type(ID_EXPLORE_SEARCH_TYPE, -1, CBS_DROPDOWNLIST, kSearchTypeWidth);
    type.AddItem(L"Freetext:");
    type.AddItem(L"Name:");
    ReplaceButton(ID_EXPLORE_SEARCH_TYPE, type);
    // The selection is made on the button fetched from the toolbar, not on the local one, which
    // only served as the pattern for ReplaceButton.
    if (CFMFCToolBarComboBoxButton* replaced = GetSearchTypeComboButton())
        replaced->SelectItem(kFreeTextIndex, TRUE);
    ReplaceButton(ID_EXPLORE_SEARCH_TEXT,
                  CVMFCToolBarComboBoxButtonWhat(ID_EXPLORE_SEARCH_TEXT, -1, CBS_DROPDOWN, kSearchTextWidth));
    FillWhatList();
}

BOOL CVExploreToolBarSearch::PreTranslateMessage(MSG* pMsg)
{
    // Enter in a combo is offered to the forwarding helper first; only what it does not take
    // reaches the base class.
    if (kez::explore::ForwardEnterInCombo(*this, pMsg))
        return TRUE;
    return CFMFCToolBarNonFloatable::PreTranslateMessage(pMsg);
}

CFMFCToolBarComboBoxButton* CVExploreToolBarSearch::GetSearchTypeComboButton() const
{
    return kez::explore::FindToolBarButton<CFMFCToolBarComboBoxButton>(this, ID_EXPLORE_SEARCH_TYPE);
}

CVMFCToolBarComboBoxButtonWhat* CVExploreToolBarSearch::GetSearchTextComboButton() const
{
    return kez::explore::FindToolBarButton<CVMFCToolBarComboBoxButtonWhat>(this, ID_EXPLORE_SEARCH_TEXT);
}

void CVExploreToolBarSearch::FillWhatList()
{
    if (!GetSafeHwnd() || !kez::explore::GetMainFrameOfApp())
        return;
    std::deque<std::wstring> strings;
    // When the history cannot be read, the list keeps its present strings.
    if (!kez::explore::GetSearchHistoryStrings(m_nSearchKind, strings))
        return;
    CVMFCToolBarComboBoxButtonWhat* button = GetSearchTextComboButton();
    if (CComboBox* combo = ComboWindowOf(button))
        kez::explore::RefillComboKeepingText(*button, *combo, strings, /*rewriteEdit=*/false);
}

void CVExploreToolBarSearch::OnSearchTypeChanged()
{
    // Touching the type allows the same text to be searched again, even when the checks below end
    // the call early.
    m_bRepeatAllowed = true;
    CComboBox* combo = GetSafeHwnd() ? ComboWindowOf(GetSearchTypeComboButton()) : nullptr;
    if (!combo)
        return;
    const int selected = combo->GetCurSel();
    if (selected == CB_ERR)
        return;
    const std::uint32_t kind = selected == kFreeTextIndex ? kKindFreeText : kKindName;
    CMainFrame* main = kez::explore::GetMainFrameOfApp();
    kez::shell::IExploreSearch& search = kez::shell::GetExploreSearch();
    // Without a search form the kind stays as it was, so the toolbar and the form cannot drift
    // apart.
    if (kind == m_nSearchKind || !main || !main->GetExploreFrame() || !search.HasSearchForm())
        return;
    // The kind is stored before the other two steps: FillWhatList reads it to pick the history,
    // and the form asks the toolbar for it to learn whether the search is free text.
    m_nSearchKind = kind;
    FillWhatList();
    search.OnSearchTypeChanged();
}

bool CVExploreToolBarSearch::SetSearchType(bool freeText)
{
    CFMFCToolBarComboBoxButton* button = GetSafeHwnd() ? GetSearchTypeComboButton() : nullptr;
    CComboBox* combo = ComboWindowOf(button);
    if (!combo)
        return false;
    if (combo->SetCurSel(freeText ? kFreeTextIndex : kNameIndex) == CB_ERR)
        return false;
    // SetCurSel sends no selection notification of its own, so the button is told here. The kind
    // is then set directly, without the call to the search form that OnSearchTypeChanged makes.
    button->NotifyCommand(CBN_SELENDOK);
    m_nSearchKind = freeText ? kKindFreeText : kKindName;
    FillWhatList();
    return true;
}

std::wstring CVExploreToolBarSearch::GetSearchText() const
{
    CVMFCToolBarComboBoxButtonWhat* button = GetSearchTextComboButton();
    if (!button)
        return {};
    // The combo's window holds what the user is typing; the button's own text serves only while
    // there is no window.
    if (CComboBox* combo = ComboWindowOf(button)) {
        std::wstring text;
        combo->GetWindowText(text);
        return text;
    }
    return button->GetText();
}

void CVExploreToolBarSearch::SetSearchText(const std::wstring& text)
{
    CVMFCToolBarComboBoxButtonWhat* button = GetSearchTextComboButton();
    if (!button)
        return;
    if (m_nSearchKind == kKindFreeText)
        button->AddItemSorted(text.c_str(), 0);
    button->SetText(text.c_str());
    // The text goes into the button and also into its edit control, if that has a window, so both
    // hold the same string.
    if (CEdit* edit = button->GetEditCtrl(); edit && edit->GetSafeHwnd())
        edit->SetWindowTextW(text.c_str());
}

bool CVExploreToolBarSearch::CheckSearchText()
{
    if (!GetSafeHwnd())
        return false;
    std::wstring text;
    if (CComboBox* combo = ComboWindowOf(GetSearchTextComboButton()))
        combo->GetWindowText(text);
    // A text of exactly 245 characters already brings up the question, although cutting it to 245
    // changes nothing.
    if (text.size() >= kMaxSearchTextLength) {
        const int answer = AfxMessageBox(L"Warning: The search string is limited to 245 characters!\n"
                                         L"Continue the search with the first 245 characters you entered?",
                                         MB_YESNO | MB_ICONINFORMATION);
        if (answer != IDYES)
            return false;
        text.resize(kMaxSearchTextLength);
    }
    // A text that differs from the last one may start a search. An equal one may do so only while
    // the repeat mark is set, for instance after the text field lost the focus.
    if (IsSameAsLastSearch(text))
        return m_bRepeatAllowed;
    return true;
}

bool CVExploreToolBarSearch::IsSameAsLastSearch(const std::wstring& text)
{
    if (!GetSafeHwnd() || !kez::explore::GetMainFrameOfApp())
        return false;
    std::wstring last;
    if (!kez::explore::GetLastSearchHistoryString(m_nSearchKind, last))
        return false;
    return kez::explore::IsSameSearchText(last, text);
}

void CVExploreToolBarSearch::StartSearch()
{
    CVMFCToolBarComboBoxButtonWhat* button = GetSafeHwnd() ? GetSearchTextComboButton() : nullptr;
    CComboBox* combo = ComboWindowOf(button);
    CMainFrame* main = kez::explore::GetMainFrameOfApp();
    if (!combo || !main)
        return;
    std::wstring text;
    combo->GetWindowText(text);
    // An empty text stays out of the drop-down list but is still passed to the history below.
    if (!text.empty())
        button->AddSortedItem(text.c_str(), 0);
    if (m_nSearchKind == kKindFreeText && main->GetExploreFrame())
        main->SetSearchText(text, false);
    // The text is recorded before the search starts, so the next CheckSearchText compares with
    // this search.
    kez::explore::AddSearchHistoryString(m_nSearchKind, text);
    kez::shell::IExploreSearch& search = kez::shell::GetExploreSearch();
    if (main->GetExploreFrame() && search.HasSearchForm())
        search.StartToolBarSearch();
}

void CVExploreToolBarSearch::UpdateRepeatMarker()
{
    if (m_bRepeatAllowed)
        return;
    CVMFCToolBarComboBoxButtonWhat* button = GetSearchTextComboButton();
    // Without the button the mark stays cleared, because nothing shows that the focus has moved
    // away.
    if (button && !button->HasFocus())
        m_bRepeatAllowed = true;
}

bool CVExploreToolBarSearch::SetFocusToSearchText()
{
    CVMFCToolBarComboBoxButtonWhat* button = GetSafeHwnd() ? GetSearchTextComboButton() : nullptr;
    CEdit* edit = button ? button->GetEditCtrl() : nullptr;
    if (!edit || !edit->GetSafeHwnd())
        return false;
    if (QWidget* widget = edit->GetWidget())
        widget->setFocus(Qt::OtherFocusReason);
    // With the focus in the field, an unchanged text does not start the same search again until
    // UpdateRepeatMarker or a change of type allows it.
    m_bRepeatAllowed = false;
    return true;
}

bool CVExploreToolBarSearch::ShowStartImage()
{
    return GetSafeHwnd() && kez::explore::SetToolBarButtonImage(*this, ID_EXPLORE_SEARCH_START, kStartImage);
}

bool CVExploreToolBarSearch::ShowCancelImage()
{
    return GetSafeHwnd() && kez::explore::SetToolBarButtonImage(*this, ID_EXPLORE_SEARCH_START, kCancelImage);
}
