/*
 * Provides a toolbar combo box whose items are kept sorted without regard to case, while texts
 * that differ only in case can stand as separate entries. The button keeps its own item and data
 * lists, which AddItemSorted updates together with the combo window if there is one. Compare sets
 * the order; the case-sensitive lookup in the window decides whether a text is already there.
 */
#include "gui/controls/VMFCToolBarComboBoxButtonCS.h"

#include "base/platform/win/Text.h"
#include "gui/controls/SpecialComboBox.h"
#include "gui/platform/ui/ComboBoxCS.h"
#include "gui/platform/ui/Edit.h"

IMPLEMENT_SERIAL(CVMFCToolBarComboBoxButtonCS, "CVMFCToolBarComboBoxButtonCS", CFMFCToolBarComboBoxButton, 1)

namespace {

// The lower-cased copy: the shared case fold.
std::wstring Lower(LPCWSTR text)
{
    return kez::win::CaseFold(text ? std::wstring_view(text) : std::wstring_view());
}

} // namespace

CComboBox* CVMFCToolBarComboBoxButtonCS::CreateCombo(CWnd* pWndParent, const CRect& rect)
{
    auto* combo = new CComboBoxCS;
    if (!combo->Create(nullptr, nullptr, m_dwStyle | WS_CHILD | WS_VISIBLE | WS_VSCROLL, rect, pWndParent, m_nID)) {
        // A failed window is deleted here, because the caller only gets null.
        delete combo;
        return nullptr;
    }
    combo->SetCaseSensitive(TRUE);
    return combo;
}

int CVMFCToolBarComboBoxButtonCS::Compare(LPCWSTR lpszItem1, LPCWSTR lpszItem2)
{
    const std::wstring a = Lower(lpszItem1);
    const std::wstring b = Lower(lpszItem2);
    return CFMFCToolBarComboBoxButton::Compare(a.c_str(), b.c_str());
}

INT_PTR CVMFCToolBarComboBoxButtonCS::AddItemSorted(LPCWSTR lpszText, DWORD_PTR dwData, BOOL bShowInEdit, BOOL bSelect,
                                                    BOOL bRemoveEditSel)
{
    if (!lpszText)
        return -1;
    const bool hasCombo = m_pWndCombo && m_pWndCombo->GetSafeHwnd();

    if (m_strEdit.empty()) {
        m_strEdit = lpszText;
        if (bShowInEdit && m_pWndEdit && m_pWndEdit->GetSafeHwnd())
            m_pWndEdit->SetWindowTextW(lpszText);
    }

    bool isNew = false;
    // A text missing from the window is new. If the window has it, or there is no window, the
    // button's own list decides.
    if (hasCombo && ComboBoxFindStringExactCS(m_pWndCombo, lpszText, false) < 0)
        isNew = true;
    else
        isNew = FindItem(lpszText) < 0;

    size_t pos = m_lstItems.size();
    bool insertedBefore = false;
    if (isNew) {
        for (size_t i = 0; i < m_lstItems.size(); ++i) {
            // The strict comparison puts a text after those equal to it: "ABC" added to "abc", "b"
            // lands at index 1.
            if (Compare(lpszText, m_lstItems[i].c_str()) < 0) {
                pos = i;
                insertedBefore = true;
                break;
            }
        }
        m_lstItems.insert(m_lstItems.begin() + static_cast<std::ptrdiff_t>(pos), lpszText);
        m_lstItemData.insert(m_lstItemData.begin() + static_cast<std::ptrdiff_t>(pos), dwData);
        // Keeps the same item selected: with "b", "d" and index 1 selected, adding "c" at 1 moves
        // the selection to 2.
        if (insertedBefore && m_iSelIndex >= static_cast<int>(pos))
            ++m_iSelIndex;
    }

    if (hasCombo) {
        // Looked up again so that an entry already in the window is reused and gets the new data,
        // not a duplicate.
        int index = ComboBoxFindStringExactCS(m_pWndCombo, lpszText, false);
        if (index < 0) {
            index = insertedBefore ? m_pWndCombo->InsertString(static_cast<int>(pos), lpszText)
                                   : m_pWndCombo->AddString(lpszText);
        }
        if (index >= 0) {
            if (bSelect)
                m_pWndCombo->SetCurSel(index);
            m_pWndCombo->SetItemData(index, dwData);
        }
        if (bRemoveEditSel)
            m_pWndCombo->SetEditSel(-1, 0);
    }

    if (insertedBefore)
        return static_cast<INT_PTR>(pos);
    return GetCount() - 1;
}
