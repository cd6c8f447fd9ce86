#pragma once

// A small modeless tool dialog that collects what to search for and, in its replace layout,
// what to replace it with. It does not search: it keeps the owner's search parameters up to
// date while the user types, picks and clicks, and sends the owner WM_NOTIFY with the code of
// each action (search next, search previous, replace, replace all). Closing hides it.

#include "gui/platform/ui/Button.h"
#include "gui/platform/ui/CheckButton.h"
#include "gui/platform/ui/ComboBox.h"
#include "gui/platform/ui/Dialog.h"
#include "gui/platform/ui/Gdi.h"
#include "gui/platform/ui/Static.h"

#include <cstdint>
#include <map>
#include <string>

struct STextSearchParameters
{
    std::wstring m_strSearchText;
    std::wstring m_strReplaceText;
    bool m_bMatchCase = false;
    bool m_bMatchWholeWord = false;
    bool m_bSearchUp = false;
    std::uint32_t m_nWhere = 0;
    std::uint32_t m_nMode = 0;
};

// A place to search in; only listed entries are offered. The key 1 allows "Replace all" only.
struct STextSearchWhere
{
    std::wstring m_strText;
    bool m_bListed = true;
};

// A kind of search with what it allows.
struct STextSearchMode
{
    std::wstring m_strText;
    bool m_bSearchNext = true;
    bool m_bReplace = true;
    bool m_bMatchCase = true;
    bool m_bMatchWholeWord = true;
    bool m_bSearchUp = true;
};

using TextSearchWhereMap = std::map<std::uint32_t, STextSearchWhere>;
using TextSearchModeMap = std::map<std::uint32_t, STextSearchMode>;

class CDlgTextSearchReplace : public CDialog
{
public:
    static constexpr UINT IDD = 463;
    static constexpr int IDC_PB_CLOSE = 1899;
    static constexpr int IDC_PB_SEARCH_NEXT = 1900;
    static constexpr int IDC_CB_SEARCH_TEXT = 1901;
    static constexpr int IDC_CB_DO_MATCH_CASE = 1902;
    static constexpr int IDC_CB_DO_SEARCH_UP = 1903;
    static constexpr int IDC_CB_DO_MATCH_WORD = 1904;
    static constexpr int IDC_CB_REPLACE_TEXT = 1905;
    static constexpr int IDC_PB_REPLACE = 1906;
    static constexpr int IDC_PB_REPLACE_ALL = 1907;
    static constexpr int IDC_PB_MODE = 1908;
    static constexpr int IDC_CB_SEARCH_WHERE = 1909;
    static constexpr int IDC_CB_SEARCH_MODE = 1910;
    static constexpr int IDC_ST_REPLACE_TEXT = 1911;
    static constexpr int IDC_ST_SEARCH_TEXT = 1912;
    static constexpr int IDC_ST_SEARCH_WHERE = 1913;
    static constexpr int IDC_ST_SEARCH_MODE = 1914;
    // The where key that leaves "Replace all" as the only action.
    static constexpr std::uint32_t kWhereReplaceAllOnly = 1;
    static constexpr std::uint32_t kNoKey = 0xFFFFFFFF;

    // Copies the maps, makes the dialog owned by parent and shows it.
    CDlgTextSearchReplace(STextSearchParameters* parameters, bool searchOnly, TextSearchWhereMap where,
                          std::uint32_t initialWhere, TextSearchModeMap modes, std::uint32_t initialMode,
                          UINT searchNextCode, UINT searchPrevCode, UINT replaceCode, UINT replaceAllCode,
                          CWnd* parent);
    ~CDlgTextSearchReplace() override;
    CDlgTextSearchReplace(const CDlgTextSearchReplace&) = delete;
    CDlgTextSearchReplace& operator=(const CDlgTextSearchReplace&) = delete;

    // Puts the text into the search box and applies it as if typed.
    void AddSearchText(const std::wstring& text);
    void SwitchToReplaceMode();
    void SwitchToSearchMode();
    bool IsSearchOnly() const { return m_bSearchOnly; }

    BOOL OnInitDialog() override;
    // F3 (Shift: previous), Enter on "Close" or with "Search next" enabled.
    BOOL PreTranslateMessage(MSG* pMsg) override;

protected:
    LRESULT OnActivateMessage(WPARAM wParam, LPARAM lParam);
    void OnActivate(UINT nState, CWnd* pWndOther, BOOL bMinimized);
    void OnClose();
    void OnCbnSelchangeCbSearchText();
    void OnCbnEditchangeCbSearchText();
    void OnCbnSelchangeCbReplaceText();
    void OnCbnEditchangeCbReplaceText();
    void OnCbnSelchangeCbSearchWhere();
    void OnCbnSelchangeCbSearchMode();
    void OnBnClickedCbDoMatchCase();
    void OnBnClickedCbDoMatchWord();
    void OnBnClickedCbDoSearchUp();
    void OnBnClickedPbSearchNext();
    void OnBnClickedPbSearchPrev();
    void OnBnClickedPbReplace();
    void OnBnClickedPbReplaceAll();
    void OnBnClickedPbMode();
    void OnBnClickedPbClose();

    DECLARE_MESSAGE_MAP()

private:
    void CreateControls();
    void FillWhere();
    // The action buttons follow the search text, the chosen place and the chosen mode.
    void UpdateActionButtons(const std::wstring& searchText);
    void SetDefaultButton(UINT id);
    void RestoreDefaultButton();
    // Moves the controls below the replace row by one row (the mode button by two) and
    // resizes the dialog; nothing when the layout is the asked one already.
    void SwitchMode(bool replace);
    void ApplyModeToCheck(CCheckButton& box, bool allowed, bool& remembered, bool& parameter);
    void AddToRecent(CComboBox& box, const std::wstring& text);
    void Notify(UINT code);
    std::uint32_t SelectedWhere() const;
    const STextSearchMode* SelectedMode() const;

    STextSearchParameters* m_pParameters;
    bool m_bSearchOnly;
    TextSearchWhereMap m_mapWhere;
    TextSearchModeMap m_mapModes;
    std::uint32_t m_nInitialWhere;
    std::uint32_t m_nInitialMode;
    UINT m_nSearchNextCode;
    UINT m_nSearchPrevCode;
    UINT m_nReplaceCode;
    UINT m_nReplaceAllCode;
    bool m_bRememberMatchCase = false;
    bool m_bRememberMatchWholeWord = false;
    bool m_bRememberSearchUp = false;
    CWnd* m_pOwner;
    // The layout shown: the controls moved up for search only.
    bool m_bCompactLayout = false;

    CFont m_font;
    CStatic m_stSearchText;
    CStatic m_stReplaceText;
    CStatic m_stSearchWhere;
    CStatic m_stSearchMode;
    CComboBox m_cbSearchText;
    CComboBox m_cbReplaceText;
    CComboBox m_cbSearchWhere;
    CComboBox m_cbSearchMode;
    CCheckButton m_cbDoSearchUp;
    CCheckButton m_cbDoMatchWord;
    CCheckButton m_cbDoMatchCase;
    CButton m_pbSearchNext;
    CButton m_pbReplace;
    CButton m_pbReplaceAll;
    CButton m_pbMode;
    CButton m_pbClose;
};
