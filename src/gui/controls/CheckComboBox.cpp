/*
 * Runs a drop-down list with check boxes on top of an owner-drawn combo. Mouse and key messages of
 * the open list go through OnListMessage to Toggle, which changes the state through SetCheck and
 * tells the parent. SetCheck marks the joined text stale, and RecalcText rebuilds it when painting
 * or a text query next needs it. The separator is read from the locale once and then kept.
 */
#include "gui/controls/CheckComboBox.h"

#include "base/platform/win/Locale.h"
#include "gui/platform/ui/Gdi.h"
#include "gui/platform/ui/Ole.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QFontMetrics>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>

#include <algorithm>
#include <cwctype>

namespace {

constexpr DWORD kRemovedStyles = 0x0004 | 0x0008;
constexpr DWORD kCheckComboStyles = CBS_DROPDOWNLIST | CBS_OWNERDRAWVARIABLE | CBS_HASSTRINGS;
// LOCALE_SLIST is at most this long.
constexpr int kSeparatorMax = 20;

// Right and bottom edges are outside, so a point on the border of two adjoining rows belongs to
// one of them.
bool ContainsPoint(const RECT& rect, int x, int y)
{
    return x >= rect.left && x < rect.right && y >= rect.top && y < rect.bottom;
}

} // namespace

BEGIN_MESSAGE_MAP(CCheckComboBox, CComboBox)
ON_MESSAGE(WM_GETTEXT, &CCheckComboBox::OnGetText)
ON_MESSAGE(WM_GETTEXTLENGTH, &CCheckComboBox::OnGetTextLength)
ON_CONTROL_REFLECT_EX(CBN_DROPDOWN, &CCheckComboBox::OnDropDown)
END_MESSAGE_MAP()

BOOL CCheckComboBox::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return CComboBox::Create(L"ComboBox", nullptr, dwStyle, rect, pParentWnd, nID);
}

BOOL CCheckComboBox::PreCreateWindow(CREATESTRUCT& cs)
{
    auto style = static_cast<DWORD>(cs.style);
    // Sorting is cleared so that added items stay in call order, and fixed owner drawing so that
    // it does not stand beside the variable kind set next.
    style &= ~(kRemovedStyles | CBS_TYPEMASK | CBS_OWNERDRAWFIXED | CBS_SORT);
    style |= kCheckComboStyles;
    cs.style = static_cast<LONG>(style);
    return CComboBox::PreCreateWindow(cs);
}

int CCheckComboBox::GetCheck(int nIndex) const
{
    // The signed cast keeps CB_ERR at -1, which callers test before they take the value for a
    // state.
    return static_cast<int>(static_cast<INT_PTR>(GetItemData(nIndex)));
}

int CCheckComboBox::SetCheck(int nIndex, int nCheck)
{
    const int result = SetItemData(nIndex, static_cast<DWORD_PTR>(nCheck));
    // A refused index leaves the joined text and the painting as they were.
    if (result != CB_ERR) {
        m_bTextUpdated = false;
        RepaintItems();
    }
    return result;
}

void CCheckComboBox::CheckAll(int nCheck)
{
    // Goes through SetCheck, so the parent gets no CBN_SELCHANGE from here; Toggle is what sends
    // it.
    const int count = GetCount();
    for (int i = 0; i < count; ++i)
        SetCheck(i, nCheck);
}

void CCheckComboBox::Refresh()
{
    if (m_bListSeen)
        RepaintItems();
}

void CCheckComboBox::BuildSeparator()
{
    if (m_bSeparatorBuilt)
        return;
    m_bSeparatorBuilt = true;
    wchar_t buffer[kSeparatorMax + 1] = {};
    const int length = ::GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SLIST, buffer, kSeparatorMax + 1);
    m_strSeparator = length > 0 ? std::wstring(buffer) : std::wstring();
    if (m_strSeparator.empty())
        m_strSeparator = L";";
    // A locale's separator may already end in blanks. They are cut before one space is added, so
    // both "," and ", " end up as ", ".
    while (!m_strSeparator.empty() && std::iswspace(static_cast<wint_t>(m_strSeparator.back())))
        m_strSeparator.pop_back();
    m_strSeparator += L' ';
}

void CCheckComboBox::RecalcText()
{
    if (m_bTextUpdated)
        return;
    BuildSeparator();
    std::wstring text;
    const int count = GetCount();
    // Items A, B and C with the states 1, 0 and 2 give "A; !C" when the separator is "; ".
    for (int i = 0; i < count; ++i) {
        const int state = GetCheck(i);
        if (state == 0 || state == CB_ERR)
            continue;
        std::wstring item;
        GetLBText(i, item);
        if (!text.empty())
            text += m_strSeparator;
        if (state > 1)
            text += L'!';
        text += item;
    }
    m_strText = std::move(text);
    m_bTextUpdated = true;
}

LRESULT CCheckComboBox::OnGetText(WPARAM wParam, LPARAM lParam)
{
    RecalcText();
    auto* buffer = reinterpret_cast<LPWSTR>(lParam);
    const auto size = static_cast<std::size_t>(wParam);
    if (!buffer || size == 0)
        return 0;
    // The size counts the terminating null, the answer does not. For "A; B" and a size of 3, two
    // characters and the null are written and 2 is returned.
    const std::size_t count = std::min(m_strText.size(), size - 1);
    std::copy_n(m_strText.begin(), count, buffer);
    buffer[count] = L'\0';
    return static_cast<LRESULT>(count);
}

LRESULT CCheckComboBox::OnGetTextLength(WPARAM, LPARAM)
{
    RecalcText();
    return static_cast<LRESULT>(m_strText.size());
}

void CCheckComboBox::MeasureItem(LPMEASUREITEMSTRUCT lpMeasureItemStruct)
{
    const QFontMetrics metrics(ControlFont());
    // The two extra pixels are what DrawItem takes off again when it insets the check box by one
    // at the top and one at the bottom.
    lpMeasureItemStruct->itemHeight = static_cast<UINT>(metrics.height() + 2 + metrics.leading());
    // The selection field is as high as the items; it is measured first.
    m_bItemHeightSet = true;
}

void CCheckComboBox::DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct)
{
    CDC* dc = CDC::FromHandle(lpDrawItemStruct->hDC);
    QPainter* painter = dc ? dc->Painter() : nullptr;
    if (!painter)
        return;
    const QFontMetrics metrics(ControlFont());
    CRect item(lpDrawItemStruct->rcItem);
    CRect textArea = item;
    std::wstring text;
    // The closed field comes either with ODS_COMBOBOXEDIT or with the item number -1. It shows the
    // joined text and has no box.
    const bool field =
        (lpDrawItemStruct->itemState & ODS_COMBOBOXEDIT) != 0 || lpDrawItemStruct->itemID == static_cast<UINT>(-1);
    if (field) {
        RecalcText();
        text = m_strText;
    } else {
        const auto index = static_cast<int>(lpDrawItemStruct->itemID);
        GetLBText(index, text);
        // With a font height of 15, no leading and an item 17 high, this area is 21 wide and 15
        // high. The square drawn in it has a side of 15 and starts (21 - 15) / 2 = 3 pixels in.
        const CRect box(item.left, item.top + 1, item.left + metrics.height() + metrics.leading() + 6, item.bottom - 1);
        textArea.left = box.right;
        const int state = GetCheck(index);
        if (state != CB_ERR) {
            // The box keeps the window colour even on a selected row; the highlight fills the text
            // area alone.
            dc->FillSolidRect(&box, ::GetSysColor(COLOR_WINDOW));
            QStyleOptionButton option;
            const int side = std::min(box.right - box.left, box.bottom - box.top);
            option.rect = QRect(box.left + (box.right - box.left - side) / 2, box.top, side, side);
            option.state = QStyle::State_Enabled;
            option.state |= state == 0 ? QStyle::State_Off : state == 1 ? QStyle::State_On : QStyle::State_NoChange;
            option.palette = QApplication::palette();
            QApplication::style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &option, painter);
        }
    }

    const bool selected = (lpDrawItemStruct->itemState & ODS_SELECTED) != 0;
    const COLORREF background = ::GetSysColor(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW);
    const COLORREF foreground = ::GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT);
    dc->FillSolidRect(&textArea, background);
    const COLORREF oldText = dc->SetTextColor(foreground);
    const COLORREF oldBack = dc->SetBkColor(background);
    CRect textRect = textArea;
    // DT_NOPREFIX draws an ampersand in an item's text as it stands instead of underlining the
    // next letter.
    dc->DrawText(L" " + text, &textRect, DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX);
    dc->SetTextColor(oldText);
    dc->SetBkColor(oldBack);

    if (selected && (lpDrawItemStruct->itemState & ODS_FOCUS)) {
        QStyleOptionFocusRect focus;
        focus.rect = QRect(textArea.left, textArea.top, textArea.right - textArea.left, textArea.bottom - textArea.top);
        focus.palette = QApplication::palette();
        focus.backgroundColor = ToQColor(background);
        QApplication::style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, painter);
    }
}

BOOL CCheckComboBox::OnDropDown()
{
    m_bListSeen = true;
    BuildSeparator();
    // FALSE lets the parent receive CBN_DROPDOWN as well, as with other reflected MFC handlers.
    return FALSE;
}

void CCheckComboBox::Toggle(int nIndex, int nNewState)
{
    const int state = GetCheck(nIndex);
    if (state == CB_ERR)
        return;
    // The new state counts only from unchecked: Ctrl+click takes 0 to 2, but takes both 1 and 2
    // back to 0.
    SetCheck(nIndex, state != 0 ? 0 : nNewState);
    NotifyParent(CBN_SELCHANGE);
}

BOOL CCheckComboBox::OnListClick(LPARAM lParam, int nNewState)
{
    QAbstractItemView* view = ListView();
    if (!view)
        return FALSE;
    // The halves are signed, so a point left of or above the list stays negative and fails the
    // client test: 0xFFFF is -1, not 65535.
    const int x = static_cast<SHORT>(LOWORD(static_cast<DWORD_PTR>(lParam)));
    const int y = static_cast<SHORT>(HIWORD(static_cast<DWORD_PTR>(lParam)));
    const QRect client = view->viewport()->rect();
    if (!client.contains(x, y))
        return FALSE;
    const int height = GetListItemHeight(0);
    if (height <= 0)
        return FALSE;
    // The height of the first row gives a guess at the index, and that row's own rectangle must
    // then confirm it. A click below the last row therefore toggles nothing.
    const int index = GetListTopIndex() + y / height;
    RECT item;
    if (!GetListItemRect(index, &item) || !ContainsPoint(item, x, y))
        return FALSE;
    view->viewport()->update(QRect(item.left, item.top, item.right - item.left, item.bottom - item.top));
    Toggle(index, nNewState);
    // The list still sees the press, which moves its current item.
    return FALSE;
}

BOOL CCheckComboBox::OnListMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    m_bListSeen = true;
    switch (message) {
    case WM_LBUTTONUP:
        // Swallowed, so the list stays open.
        return TRUE;
    case WM_LBUTTONDOWN:
        return OnListClick(lParam, (wParam & MK_CONTROL) && m_bAllowThirdState ? 2 : 1);
    case WM_RBUTTONDOWN:
        if (!m_bAllowThirdState)
            return FALSE;
        return OnListClick(lParam, 2);
    case WM_CHAR: {
        if (wParam != L' ')
            return FALSE;
        // With no current item the space is swallowed all the same, so the list does not act on
        // it.
        const int current = GetListCurSel();
        if (current < 0)
            return TRUE;
        RECT item;
        if (GetListItemRect(current, &item)) {
            if (QAbstractItemView* view = ListView())
                view->viewport()->update(QRect(item.left, item.top, item.right - item.left, item.bottom - item.top));
        }
        // The keyboard gives state 1 or 0; the third state is reached by mouse.
        Toggle(current, 1);
        return TRUE;
    }
    default:
        return FALSE;
    }
}
