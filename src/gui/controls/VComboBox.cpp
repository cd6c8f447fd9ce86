#include "gui/controls/VComboBox.h"

#include <QFontMetrics>

#include <string>

namespace {

constexpr DWORD kRequiredStyles = CBS_OWNERDRAWVARIABLE | CBS_HASSTRINGS;
constexpr UINT kBold = 1;
constexpr UINT kItalic = 2;
constexpr UINT kUnderline = 4;
constexpr UINT kStrikeOut = 8;

template <class T> const T* Entry(const std::map<UINT, T>& map, int nIndex)
{
    if (nIndex < 0)
        return nullptr;
    auto it = map.find(static_cast<UINT>(nIndex));
    return it == map.end() ? nullptr : &it->second;
}

} // namespace

BEGIN_MESSAGE_MAP(CVComboBox, CSpecialStringComboBox)
ON_MESSAGE(WM_CREATE, &CVComboBox::OnCreateWindow)
ON_CONTROL_REFLECT_EX(CBN_SELCHANGE, &CVComboBox::OnSelChange)
END_MESSAGE_MAP()

CVComboBox::CVComboBox(const COLORREF* pDefaultBkColor, const COLORREF* pDefaultTextColor,
                       const SComboItemSeparator* pDefaultSeparator, const bool* pDefaultBold,
                       const bool* pDefaultItalic, const bool* pDefaultUnderline)
    : m_crDefaultBk(pDefaultBkColor ? *pDefaultBkColor : kNoColor),
      m_crDefaultText(pDefaultTextColor ? *pDefaultTextColor : kNoColor),
      m_defaultSeparator(pDefaultSeparator ? *pDefaultSeparator : SComboItemSeparator{}),
      m_bDefaultBold(pDefaultBold && *pDefaultBold), m_bDefaultItalic(pDefaultItalic && *pDefaultItalic),
      m_bDefaultUnderline(pDefaultUnderline && *pDefaultUnderline)
{
}

BOOL CVComboBox::PreCreateWindow(CREATESTRUCT& cs)
{
    cs.style |= static_cast<LONG>(kRequiredStyles);
    return CSpecialStringComboBox::PreCreateWindow(cs);
}

LRESULT CVComboBox::OnCreateWindow(WPARAM wParam, LPARAM lParam)
{
    if (OnCreateSpecial(wParam, lParam) == -1)
        return -1;
    return SetUpHeights() ? 0 : -1;
}

int CVComboBox::TextHeight() const
{
    return QFontMetrics(ControlFont()).height();
}

bool CVComboBox::SetUpHeights()
{
    if ((GetStyle() & kRequiredStyles) != kRequiredStyles)
        return false;
    return SetItemHeight(-1, static_cast<UINT>(TextHeight() + 2)) != CB_ERR;
}

void CVComboBox::MeasureItem(LPMEASUREITEMSTRUCT lpMeasureItemStruct)
{
    if (lpMeasureItemStruct->CtlType == ODT_COMBOBOX && lpMeasureItemStruct->itemID != static_cast<UINT>(-1))
        lpMeasureItemStruct->itemHeight = static_cast<UINT>(TextHeight());
}

// ----- attributes

template <class T> void CVComboBox::Shift(std::map<UINT, T>& map, int nFrom, int nBy)
{
    std::map<UINT, T> shifted;
    for (auto& [index, value] : map) {
        const auto i = static_cast<int>(index);
        if (i < nFrom)
            shifted.emplace(index, std::move(value));
        else if (i + nBy >= 0)
            shifted.emplace(static_cast<UINT>(i + nBy), std::move(value));
    }
    map = std::move(shifted);
}

void CVComboBox::ShiftEntries(int nFrom, int nBy)
{
    Shift(m_bkColors, nFrom, nBy);
    Shift(m_textColors, nFrom, nBy);
    Shift(m_bold, nFrom, nBy);
    Shift(m_italic, nFrom, nBy);
    Shift(m_underline, nFrom, nBy);
    Shift(m_separators, nFrom, nBy);
}

void CVComboBox::SetAttributes(int nIndex, const COLORREF* pBkColor, const COLORREF* pTextColor,
                               const std::int32_t* pBold, const std::int32_t* pItalic, const std::int32_t* pUnderline)
{
    const auto key = static_cast<UINT>(nIndex);
    auto colour = [key](std::map<UINT, COLORREF>& map, const COLORREF* value, COLORREF fallback) {
        if (!value || *value == kNoColor || *value == fallback)
            map.erase(key);
        else
            map[key] = *value;
    };
    auto flag = [key](std::map<UINT, bool>& map, const std::int32_t* value, bool fallback) {
        if (!value || *value == -1 || (*value == 0 && !fallback) || (*value == 1 && fallback))
            map.erase(key);
        else
            map[key] = *value != 0;
    };
    colour(m_bkColors, pBkColor, m_crDefaultBk);
    colour(m_textColors, pTextColor, m_crDefaultText);
    flag(m_bold, pBold, m_bDefaultBold);
    flag(m_italic, pItalic, m_bDefaultItalic);
    flag(m_underline, pUnderline, m_bDefaultUnderline);
}

int CVComboBox::AddItem(LPCWSTR lpszText, const COLORREF* pBkColor, const COLORREF* pTextColor,
                        const std::int32_t* pBold, const std::int32_t* pItalic, const std::int32_t* pUnderline)
{
    const int index = AddString(lpszText);
    if (index < 0)
        return index;
    SetAttributes(index, pBkColor, pTextColor, pBold, pItalic, pUnderline);
    return index;
}

int CVComboBox::InsertItem(int nIndex, LPCWSTR lpszText, const COLORREF* pBkColor, const COLORREF* pTextColor,
                           const std::int32_t* pBold, const std::int32_t* pItalic, const std::int32_t* pUnderline)
{
    const int index = InsertString(nIndex, lpszText);
    if (index < 0)
        return index;
    SetAttributes(index, pBkColor, pTextColor, pBold, pItalic, pUnderline);
    return index;
}

bool CVComboBox::SetItemSeparator(int nIndex, const SComboItemSeparator* pSeparator)
{
    if (nIndex < 0 || nIndex > GetCount() - 1)
        return false;
    const auto key = static_cast<UINT>(nIndex);
    if (m_separators.count(key))
        return false;
    const SComboItemSeparator separator = pSeparator ? *pSeparator : m_defaultSeparator;
    m_separators[key] = separator;
    const int height = GetItemHeight(nIndex);
    if (height == CB_ERR) {
        m_separators.erase(key);
        return false;
    }
    const auto grown = static_cast<WORD>(static_cast<std::int32_t>(height) + separator.nBottomDistance);
    if (SetItemHeight(nIndex, grown) == CB_ERR) {
        m_separators.erase(key);
        return false;
    }
    return true;
}

COLORREF CVComboBox::GetItemBkColor(int nIndex) const
{
    const COLORREF* own = Entry(m_bkColors, nIndex);
    return own ? *own : m_crDefaultBk;
}

COLORREF CVComboBox::GetItemTextColor(int nIndex) const
{
    const COLORREF* own = Entry(m_textColors, nIndex);
    return own ? *own : m_crDefaultText;
}

bool CVComboBox::IsItemBold(int nIndex) const
{
    const bool* own = Entry(m_bold, nIndex);
    return own ? *own : m_bDefaultBold;
}

bool CVComboBox::IsItemItalic(int nIndex) const
{
    const bool* own = Entry(m_italic, nIndex);
    return own ? *own : m_bDefaultItalic;
}

bool CVComboBox::IsItemUnderline(int nIndex) const
{
    const bool* own = Entry(m_underline, nIndex);
    return own ? *own : m_bDefaultUnderline;
}

const SComboItemSeparator* CVComboBox::GetItemSeparator(int nIndex) const
{
    return Entry(m_separators, nIndex);
}

void CVComboBox::DeleteItem(LPDELETEITEMSTRUCT lpDeleteItemStruct)
{
    if (lpDeleteItemStruct->CtlType != ODT_COMBOBOX || lpDeleteItemStruct->itemID == static_cast<UINT>(-1))
        return;
    const UINT key = lpDeleteItemStruct->itemID;
    m_bkColors.erase(key);
    m_textColors.erase(key);
    m_bold.erase(key);
    m_italic.erase(key);
    m_underline.erase(key);
    m_separators.erase(key);
}

LRESULT CVComboBox::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case CB_ADDSTRING:
    case CB_INSERTSTRING: {
        const LRESULT index = CSpecialStringComboBox::DefWindowProc(message, wParam, lParam);
        if (index >= 0)
            ShiftEntries(static_cast<int>(index), 1);
        return index;
    }
    case CB_DELETESTRING: {
        // The item's own entries went with WM_DELETEITEM; the later ones move up.
        const LRESULT left = CSpecialStringComboBox::DefWindowProc(message, wParam, lParam);
        if (left != CB_ERR)
            ShiftEntries(static_cast<int>(static_cast<INT_PTR>(wParam)) + 1, -1);
        return left;
    }
    case CB_SETCURSEL:
        ApplyItemStyle(static_cast<int>(static_cast<INT_PTR>(wParam)), false);
        break;
    default:
        break;
    }
    return CSpecialStringComboBox::DefWindowProc(message, wParam, lParam);
}

// ----- drawing

void CVComboBox::DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct)
{
    CDC* dc = CDC::FromHandle(lpDrawItemStruct->hDC);
    if (!dc || !dc->Painter() || lpDrawItemStruct->CtlType != ODT_COMBOBOX ||
        lpDrawItemStruct->itemID == static_cast<UINT>(-1))
        return;
    const auto index = static_cast<int>(lpDrawItemStruct->itemID);

    const QFont base = ControlFont();
    QFont font = base;
    const bool bold = IsItemBold(index);
    const bool italic = IsItemItalic(index);
    const bool underline = IsItemUnderline(index);
    if (base.bold() != bold || base.italic() != italic || base.underline() != underline) {
        font.setWeight(bold ? QFont::Bold : QFont::Normal);
        font.setItalic(italic);
        font.setUnderline(underline);
    }
    CFont itemFont;
    itemFont.SetQFont(font);
    CFont* oldFont = dc->SelectObject(&itemFont);

    const CRect rect(lpDrawItemStruct->rcItem);
    const SComboItemSeparator* separator = GetItemSeparator(index);
    COLORREF text = 0;
    COLORREF background = 0;
    if (lpDrawItemStruct->itemState & ODS_SELECTED) {
        text = ::GetSysColor(COLOR_HIGHLIGHTTEXT);
        background = ::GetSysColor(COLOR_HIGHLIGHT);
        CRect fill = rect;
        if (separator)
            fill.bottom -= separator->nBottomDistance;
        dc->FillSolidRect(&fill, background);
    } else {
        background = GetItemBkColor(index);
        if (background == kNoColor)
            background = dc->GetBkColor();
        dc->FillSolidRect(&rect, background);
        if (separator) {
            CPen pen(separator->nPenStyle, separator->nPenWidth, separator->crColor);
            CPen* oldPen = dc->SelectObject(&pen);
            const int y = rect.bottom - separator->nBottomDistance;
            dc->MoveTo(rect.left + separator->nInset, y);
            dc->LineTo(rect.right - separator->nInset, y);
            dc->SelectObject(oldPen);
        }
        text = GetItemTextColor(index);
        // An item without a text colour of its own or a default one takes the window's.
        if (text == kNoColor)
            text = ::GetSysColor(COLOR_WINDOWTEXT);
    }
    const COLORREF oldText = dc->SetTextColor(text);
    const COLORREF oldBk = dc->SetBkColor(background);
    const int oldMode = dc->SetBkMode(TRANSPARENT);

    std::wstring itemText;
    GetLBText(index, itemText);
    CRect textRect(rect.left + 2, rect.top, rect.right - 2, rect.bottom);
    dc->DrawText(itemText, &textRect, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);

    dc->SetBkMode(oldMode);
    dc->SetTextColor(oldText);
    dc->SetBkColor(oldBk);
    dc->SelectObject(oldFont);
}

// ----- the edit part

bool CVComboBox::ApplyItemStyle(int nIndex, bool bSetText)
{
    if (nIndex >= GetCount() || nIndex < -1)
        return false;
    if (nIndex == -1) {
        SetEditPartStyle(0, kBold | kItalic | kUnderline | kStrikeOut, kNoColor, kNoColor);
        if (bSetText && EditPart())
            SendMessage(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L""));
        return false;
    }
    UINT set = 0;
    UINT clear = 0;
    (IsItemBold(nIndex) ? set : clear) |= kBold;
    (IsItemItalic(nIndex) ? set : clear) |= kItalic;
    (IsItemUnderline(nIndex) ? set : clear) |= kUnderline;
    SetEditPartStyle(set, clear, GetItemTextColor(nIndex), GetItemBkColor(nIndex));
    if (bSetText && EditPart()) {
        std::wstring text;
        GetLBText(nIndex, text);
        SendMessage(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
    }
    return true;
}

void CVComboBox::SetEditPartStyle(UINT nSetBits, UINT nClearBits, COLORREF crText, COLORREF crBk)
{
    if (!EnsureEdit())
        return;
    CSpecialEdit* edit = GetInnerEdit();
    auto apply = [&](UINT bit, void (CSpecialEdit::*setter)(BOOL, BOOL)) {
        if (nSetBits & bit)
            (edit->*setter)(TRUE, FALSE);
        else if (nClearBits & bit)
            (edit->*setter)(FALSE, FALSE);
    };
    apply(kBold, &CSpecialEdit::SetBold);
    apply(kItalic, &CSpecialEdit::SetItalic);
    apply(kUnderline, &CSpecialEdit::SetUnderline);
    edit->SetTextColor(crText, FALSE);
    edit->SetBkColor(crBk, FALSE);
    if (edit->GetSafeHwnd())
        edit->Invalidate(TRUE);
}

BOOL CVComboBox::OnSelChange()
{
    const int current = GetCurSel();
    if (current >= 0) {
        ApplyItemStyle(current, true);
        Invalidate(TRUE);
        UpdateWindow();
    }
    // The parent hears of it too.
    return FALSE;
}
