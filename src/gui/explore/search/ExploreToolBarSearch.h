#pragma once

#include "gui/controls/FMFCToolBar.h"

#include <cstdint>
#include <string>

class CFMFCToolBarComboBoxButton;
class CVMFCToolBarComboBoxButtonWhat;

// The search pane's toolbar and its ids.
constexpr UINT IDT_EXPLORE_SEARCH = 215;
constexpr UINT IDR_EXPLORE_SEARCH_TOOLBAR = 731;
constexpr UINT ID_EXPLORE_SEARCH_TYPE = 33680;
constexpr UINT ID_EXPLORE_SEARCH_TEXT = 33681;
constexpr UINT ID_EXPLORE_SEARCH_START = 33682;

// The toolbar of the search pane's frame (resource 731): the search type (33680, "Freetext:"
// or "Name:"), the search text (33681) with the history of the type, and the start button
// (33682), which shows its cancel face while a search runs. The search frame routes its
// commands.
class CVExploreToolBarSearch : public CFMFCToolBarNonFloatable
{
    DECLARE_SERIAL(CVExploreToolBarSearch)

public:
    // The kinds of search strings of the history.
    static constexpr std::uint32_t kKindName = 0;
    static constexpr std::uint32_t kKindFreeText = 1;
    // The pictures of the start button.
    static constexpr int kStartImage = 2;
    static constexpr int kCancelImage = 3;
    // Texts this long or longer are cut after a question.
    static constexpr std::size_t kMaxSearchTextLength = 245;

    CVExploreToolBarSearch() = default;

    // With a window: the type combo ("Freetext:" selected) and the text combo, filled with
    // the history of the present kind.
    void OnReset() override;
    BOOL PreTranslateMessage(MSG* pMsg) override;

    // The text combo's list from the history of m_nSearchKind; the typed text and its
    // selection stay.
    void FillWhatList();
    // The user chose a type in 33680.
    void OnSearchTypeChanged();
    // The search form switched itself; the form is not told. False without the combo.
    bool SetSearchType(bool freeText);
    // Enter in 33681: whether the search may start (the 245-character question, the
    // repeat rule).
    bool CheckSearchText();
    bool IsSameAsLastSearch(const std::wstring& text);
    // Keeps the text in the histories and lets the search form search.
    void StartSearch();
    // Allows a repeat once the text field lost the focus.
    void UpdateRepeatMarker();
    bool ShowStartImage();
    bool ShowCancelImage();
    // Gives the focus to the text field and clears the search button's mark; false without
    // the window, the button or its edit control.
    bool SetFocusToSearchText();

    // The text of 33681; SetSearchText also enters it into the list while the kind is free
    // text.
    std::wstring GetSearchText() const;
    void SetSearchText(const std::wstring& text);

    std::uint32_t GetSearchKind() const { return m_nSearchKind; }
    bool IsRepeatAllowed() const { return m_bRepeatAllowed; }
    void SetRepeatAllowed(bool allowed) { m_bRepeatAllowed = allowed; }

    CFMFCToolBarComboBoxButton* GetSearchTypeComboButton() const;
    CVMFCToolBarComboBoxButtonWhat* GetSearchTextComboButton() const;

protected:
    std::uint32_t m_nSearchKind = kKindFreeText;
    bool m_bRepeatAllowed = false;
};
