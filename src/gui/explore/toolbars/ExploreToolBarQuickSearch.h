#pragma once

#include "gui/controls/KezDbServerListForCbServer.h"
#include "gui/explore/toolbars/ExploreToolBarsBase.h"

#include <cstdint>
#include <string>

class CCbServerInToolBar;
class CVMFCToolBarComboBoxButtonCS;

// The explore frame's quick-search toolbar (resource 730): the label "Search in:", the
// server combo (33677) of the toolbar's own list of attached servers, the free-text combo
// (33678) and the start button (33679), which shows its cancel face while a search runs.
// A quick search hands the text to the search form for the chosen server at once.
class CVExploreToolBarQuickSearch : public CVExploreToolBarsBase, public CKezDbServerListForCbServer
{
    DECLARE_SERIAL(CVExploreToolBarQuickSearch)

public:
    // The pictures of the start button.
    static constexpr int kStartImage = 3;
    static constexpr int kCancelImage = 4;

    CVExploreToolBarQuickSearch();
    ~CVExploreToolBarQuickSearch() override;

    // With a window: the label, the server combo bound to the server list, the text combo
    // with the free-text history, and the logged-in servers attached.
    void OnReset() override;

    // Whether the text equals, ignoring case, the last free-text search; false for an
    // empty text, without a window or without a main frame.
    bool IsSameAsLastSearch(const std::wstring& text);
    // Searches the text of 33678 on the chosen server; nothing without a text.
    void StartQuickSearch();
    void ShowStartImage();
    void ShowCancelImage();

    // The text of the free-text combo (its window's while it has one).
    std::wstring GetSearchText() const;
    // Enters the text into the free-text combo's list and makes it the combo's text.
    void SetSearchText(const std::wstring& text);

    // The quick search may start: a search form that is not cancelling, a window and a
    // server combo with an entry.
    bool CanStartQuickSearch();

    CCbServerInToolBar* GetServerComboButton() const;
    CVMFCToolBarComboBoxButtonCS* GetTextComboButton() const;

protected:
    // Choosing another server in the combo starts nothing; the search takes the server then.
    void OnAfterChangingServer() override {}
    // "CKezDbServerList::m_msgAttachServer": wParam the server id, lParam non-zero to select.
    LRESULT OnAttachServerMessage(WPARAM wParam, LPARAM lParam);
    void OnDestroy();

    // Enter in 33678 and the start button 33679, with their enabling.
    void OnEnterInText();
    void OnStartButton();
    void OnUpdateNeedsServerEntry(CCmdUI* pCmdUI);
    void OnUpdateServerCombo(CCmdUI* pCmdUI);
    void OnUpdateStartButton(CCmdUI* pCmdUI);

    DECLARE_MESSAGE_MAP()
};
