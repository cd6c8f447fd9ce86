#include "gui/platform/ui/ToolBarComboBoxButton.h"

#include "base/platform/win/Text.h"
#include "gui/platform/ui/ComboBox.h"
#include "gui/platform/ui/ControlDefs.h"
#include "gui/platform/ui/Edit.h"
#include "gui/platform/ui/Gdi.h"
#include "gui/platform/ui/LabelFit.h"

#include <QApplication>
#include <QWidget>
#include <QWidgetAction>

#include <algorithm>

IMPLEMENT_SERIAL(CMFCToolBarComboBoxButton, "CMFCToolBarComboBoxButton", CMFCToolBarButton, 1)

BOOL CMFCToolBarComboBoxButton::m_bFlat = FALSE;

namespace {

int CompareNoCase(const std::wstring& a, const std::wstring& b)
{
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        const char32_t ca = kez::win::CaseFoldChar(static_cast<char32_t>(a[i]));
        const char32_t cb = kez::win::CaseFoldChar(static_cast<char32_t>(b[i]));
        if (ca != cb)
            return ca < cb ? -1 : 1;
    }
    if (a.size() != b.size())
        return a.size() < b.size() ? -1 : 1;
    return 0;
}

bool Shown(const CWnd* wnd)
{
    return wnd && wnd->GetSafeHwnd() && (wnd->GetStyle() & WS_VISIBLE);
}

bool Exists(const CWnd* wnd)
{
    return wnd && wnd->GetSafeHwnd();
}

} // namespace

CMFCToolBarComboBoxButton::CMFCToolBarComboBoxButton() = default;

CMFCToolBarComboBoxButton::CMFCToolBarComboBoxButton(UINT uiID, int iImage, DWORD dwStyle, int iWidth)
    : CMFCToolBarButton(uiID, iImage), m_dwStyle(dwStyle), m_iWidth(iWidth > 0 ? iWidth : kDefaultWidth)
{
}

CMFCToolBarComboBoxButton::~CMFCToolBarComboBoxButton()
{
    DestroyWindows();
}

void CMFCToolBarComboBoxButton::DestroyWindows()
{
    if (m_pWndCombo) {
        m_pWndCombo->DestroyWindow();
        delete m_pWndCombo;
        m_pWndCombo = nullptr;
    }
    if (m_pWndEdit) {
        m_pWndEdit->DestroyWindow();
        delete m_pWndEdit;
        m_pWndEdit = nullptr;
    }
}

INT_PTR CMFCToolBarComboBoxButton::AddItem(LPCWSTR lpszItem, DWORD_PTR dwData)
{
    if (!lpszItem)
        return -1;
    const int found = FindItem(lpszItem);
    if (found >= 0)
        return found;
    m_lstItems.emplace_back(lpszItem);
    m_lstItemData.push_back(dwData);
    if (Exists(m_pWndCombo)) {
        const int index = m_pWndCombo->AddString(lpszItem);
        if (index >= 0)
            m_pWndCombo->SetItemData(index, dwData);
        FitWidthToItems();
    }
    return GetCount() - 1;
}

INT_PTR CMFCToolBarComboBoxButton::AddSortedItem(LPCWSTR lpszItem, DWORD_PTR dwData)
{
    if (!lpszItem)
        return -1;
    const int found = FindItem(lpszItem);
    if (found >= 0)
        return found;
    size_t pos = 0;
    while (pos < m_lstItems.size() && Compare(lpszItem, m_lstItems[pos].c_str()) >= 0)
        ++pos;
    m_lstItems.insert(m_lstItems.begin() + static_cast<std::ptrdiff_t>(pos), lpszItem);
    m_lstItemData.insert(m_lstItemData.begin() + static_cast<std::ptrdiff_t>(pos), dwData);
    if (m_iSelIndex >= static_cast<int>(pos))
        ++m_iSelIndex;
    if (Exists(m_pWndCombo)) {
        const int index = m_pWndCombo->InsertString(static_cast<int>(pos), lpszItem);
        if (index >= 0)
            m_pWndCombo->SetItemData(index, dwData);
        FitWidthToItems();
    }
    return static_cast<INT_PTR>(pos);
}

LPCWSTR CMFCToolBarComboBoxButton::GetItem(int iIndex) const
{
    if (iIndex == -1)
        iIndex = m_iSelIndex;
    if (iIndex < 0 || iIndex >= static_cast<int>(m_lstItems.size()))
        return nullptr;
    return m_lstItems[static_cast<size_t>(iIndex)].c_str();
}

DWORD_PTR CMFCToolBarComboBoxButton::GetItemData(int iIndex) const
{
    if (iIndex == -1)
        iIndex = m_iSelIndex;
    if (iIndex < 0 || iIndex >= static_cast<int>(m_lstItemData.size()))
        return 0;
    return m_lstItemData[static_cast<size_t>(iIndex)];
}

BOOL CMFCToolBarComboBoxButton::SelectItem(int iIndex, BOOL bNotify)
{
    if (iIndex < -1 || iIndex >= static_cast<int>(m_lstItems.size()))
        return FALSE;
    m_iSelIndex = iIndex;
    m_strEdit = iIndex >= 0 ? m_lstItems[static_cast<size_t>(iIndex)] : std::wstring();
    if (Exists(m_pWndCombo))
        m_pWndCombo->SetCurSel(iIndex);
    if (Exists(m_pWndEdit))
        m_pWndEdit->SetWindowTextW(m_strEdit.c_str());
    if (bNotify)
        NotifyOwner(CBN_SELCHANGE);
    return TRUE;
}

BOOL CMFCToolBarComboBoxButton::SelectItem(DWORD_PTR dwData)
{
    const auto it = std::find(m_lstItemData.begin(), m_lstItemData.end(), dwData);
    if (it == m_lstItemData.end())
        return FALSE;
    return SelectItem(static_cast<int>(it - m_lstItemData.begin()), FALSE);
}

BOOL CMFCToolBarComboBoxButton::SelectItem(LPCWSTR lpszText)
{
    const int index = FindItem(lpszText);
    if (index < 0)
        return FALSE;
    return SelectItem(index, FALSE);
}

int CMFCToolBarComboBoxButton::FindItem(LPCWSTR lpszText) const
{
    if (!lpszText)
        return -1;
    const std::wstring text(lpszText);
    for (size_t i = 0; i < m_lstItems.size(); ++i) {
        if (CompareNoCase(m_lstItems[i], text) == 0)
            return static_cast<int>(i);
    }
    return -1;
}

void CMFCToolBarComboBoxButton::RemoveAllItems()
{
    m_lstItems.clear();
    m_lstItemData.clear();
    m_iSelIndex = -1;
    m_strEdit.clear();
    if (Exists(m_pWndCombo))
        m_pWndCombo->ResetContent();
    if (Exists(m_pWndEdit))
        m_pWndEdit->SetWindowTextW(L"");
}

BOOL CMFCToolBarComboBoxButton::DeleteItem(int iIndex)
{
    if (iIndex < 0 || iIndex >= static_cast<int>(m_lstItems.size()))
        return FALSE;
    m_lstItems.erase(m_lstItems.begin() + iIndex);
    m_lstItemData.erase(m_lstItemData.begin() + iIndex);
    if (m_iSelIndex == iIndex) {
        m_iSelIndex = -1;
        m_strEdit.clear();
    } else if (m_iSelIndex > iIndex) {
        --m_iSelIndex;
    }
    if (Exists(m_pWndCombo))
        m_pWndCombo->DeleteString(static_cast<UINT>(iIndex));
    return TRUE;
}

void CMFCToolBarComboBoxButton::SetText(LPCWSTR lpszText)
{
    m_strEdit = lpszText ? lpszText : L"";
    if (Exists(m_pWndCombo)) {
        if ((m_dwStyle & CBS_TYPEMASK) == CBS_DROPDOWNLIST) {
            const int index = m_pWndCombo->FindStringExact(-1, m_strEdit.c_str());
            m_pWndCombo->SetCurSel(index);
            m_iSelIndex = index;
        } else {
            m_pWndCombo->SetWindowTextW(m_strEdit.c_str());
        }
    }
    if (Exists(m_pWndEdit))
        m_pWndEdit->SetWindowTextW(m_strEdit.c_str());
}

int CMFCToolBarComboBoxButton::Compare(LPCWSTR lpszItem1, LPCWSTR lpszItem2)
{
    const std::wstring a = lpszItem1 ? lpszItem1 : L"";
    const std::wstring b = lpszItem2 ? lpszItem2 : L"";
    if (const int folded = CompareNoCase(a, b); folded != 0)
        return folded;
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i] != b[i])
            return kez::win::CaseFoldChar(static_cast<char32_t>(a[i])) == static_cast<char32_t>(a[i]) ? -1 : 1;
    }
    return 0;
}

CComboBox* CMFCToolBarComboBoxButton::CreateCombo(CWnd* pWndParent, const CRect& rect)
{
    auto* combo = new CComboBox;
    if (!combo->Create(nullptr, nullptr, m_dwStyle | WS_CHILD | WS_VISIBLE | WS_VSCROLL, rect, pWndParent, m_nID)) {
        delete combo;
        return nullptr;
    }
    return combo;
}

CEdit* CMFCToolBarComboBoxButton::CreateEdit(CWnd* pWndParent, const CRect& rect, DWORD dwEditStyle)
{
    auto* edit = new CEdit;
    if (!edit->Create(nullptr, nullptr, dwEditStyle, rect, pWndParent, m_nID)) {
        delete edit;
        return nullptr;
    }
    return edit;
}

BOOL CMFCToolBarComboBoxButton::HasFocus() const
{
    const QWidget* focus = QApplication::focusWidget();
    if (!focus)
        return FALSE;
    for (const CWnd* wnd : {static_cast<const CWnd*>(m_pWndCombo), static_cast<const CWnd*>(m_pWndEdit)}) {
        if (Exists(wnd) && wnd->GetWidget() && (focus == wnd->GetWidget() || wnd->GetWidget()->isAncestorOf(focus)))
            return TRUE;
    }
    return FALSE;
}

void CMFCToolBarComboBoxButton::CopyFrom(const CMFCToolBarButton& src)
{
    CMFCToolBarButton::CopyFrom(src);
    const auto* combo = dynamic_cast<const CMFCToolBarComboBoxButton*>(&src);
    if (!combo)
        return;
    m_lstItems = combo->m_lstItems;
    m_lstItemData = combo->m_lstItemData;
    m_iSelIndex = combo->m_iSelIndex;
    m_strEdit = combo->m_strEdit;
    m_dwStyle = combo->m_dwStyle;
    m_iWidth = combo->m_iWidth;
}

SIZE CMFCToolBarComboBoxButton::OnCalculateSize(CDC* pDC, const CSize& sizeDefault, BOOL bHorz)
{
    m_bHorz = bHorz;
    m_sizeText = CSize(0, 0);
    // The window shown on a horizontal toolbar: the edit window in flat mode, else the
    // combo window.
    CWnd* shown = m_bFlat && m_pWndEdit ? static_cast<CWnd*>(m_pWndEdit) : static_cast<CWnd*>(m_pWndCombo);
    CWnd* other = shown == m_pWndCombo ? static_cast<CWnd*>(m_pWndEdit) : static_cast<CWnd*>(m_pWndCombo);
    const bool placed = IsVisible() && !IsHidden() && bHorz;
    if (Shown(other))
        other->ShowWindow(SW_HIDE);
    if (!placed && Shown(shown))
        shown->ShowWindow(SW_HIDE);
    if (!IsVisible() || IsHidden())
        return CSize(0, 0);
    if (!bHorz)
        return CMFCToolBarButton::OnCalculateSize(pDC, sizeDefault, FALSE);
    if (Exists(shown) && !Shown(shown))
        shown->ShowWindow(SW_SHOWNOACTIVATE);
    int height = sizeDefault.cy;
    if (Exists(m_pWndCombo)) {
        CRect window;
        m_pWndCombo->GetWindowRect(&window);
        height = std::max<int>(height, window.Height());
    }
    return CSize(m_iWidth, height);
}

HWND CMFCToolBarComboBoxButton::GetHwnd()
{
    return m_pWndCombo ? m_pWndCombo->GetSafeHwnd() : nullptr;
}

void CMFCToolBarComboBoxButton::FillCombo()
{
    if (!Exists(m_pWndCombo))
        return;
    m_pWndCombo->ResetContent();
    for (size_t i = 0; i < m_lstItems.size(); ++i) {
        const int index = m_pWndCombo->AddString(m_lstItems[i].c_str());
        if (index >= 0)
            m_pWndCombo->SetItemData(index, m_lstItemData[i]);
    }
    if (m_iSelIndex >= 0)
        m_pWndCombo->SetCurSel(m_iSelIndex);
    else if ((m_dwStyle & CBS_TYPEMASK) != CBS_DROPDOWNLIST)
        m_pWndCombo->SetWindowTextW(m_strEdit.c_str());
}

void CMFCToolBarComboBoxButton::OnChangeParentWnd(CWnd* pWndParent)
{
    CMFCToolBarButton::OnChangeParentWnd(pWndParent);
    DestroyWindows();
    if (!pWndParent || !pWndParent->GetSafeHwnd())
        return;
    const CRect rect(0, 0, m_iWidth, kDroppedHeight);
    m_pWndCombo = CreateCombo(pWndParent, rect);
    if (!m_pWndCombo)
        return;
    FillCombo();
    FitWidthToItems();
    if (m_bFlat && (m_dwStyle & CBS_TYPEMASK) == CBS_DROPDOWN) {
        CRect field;
        m_pWndCombo->GetWindowRect(&field);
        m_pWndEdit =
            CreateEdit(pWndParent, CRect(0, 0, m_iWidth, field.Height()), WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL);
        if (m_pWndEdit)
            m_pWndEdit->SetWindowTextW(m_strEdit.c_str());
    }
    if (m_holder) {
        for (CWnd* wnd : {static_cast<CWnd*>(m_pWndCombo), static_cast<CWnd*>(m_pWndEdit)}) {
            if (Exists(wnd) && wnd->GetWidget()) {
                wnd->GetWidget()->setParent(m_holder);
                wnd->GetWidget()->setVisible((wnd->GetStyle() & WS_VISIBLE) != 0);
            }
        }
    }
    OnMove();
}

void CMFCToolBarComboBoxButton::FitWidthToItems()
{
    if (!Exists(m_pWndCombo) || (m_dwStyle & CBS_TYPEMASK) != CBS_DROPDOWNLIST)
        return;
    const int more = kez::ui::TextShortfall(*m_pWndCombo);
    if (more <= 0)
        return;
    m_iWidth += more;
    OnMove();
}

void CMFCToolBarComboBoxButton::OnMove()
{
    for (CWnd* wnd : {static_cast<CWnd*>(m_pWndCombo), static_cast<CWnd*>(m_pWndEdit)}) {
        if (!Exists(wnd))
            continue;
        CRect window;
        wnd->GetWindowRect(&window);
        wnd->SetWindowPos(nullptr, 0, 0, m_iWidth, window.Height(), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    if (m_holder)
        m_holder->setFixedSize(std::max(m_iWidth, 0), std::max<int>(m_rect.Height(), m_holder->minimumHeight()));
}

BOOL CMFCToolBarComboBoxButton::NotifyCommand(int iNotifyCode)
{
    if (!Exists(m_pWndCombo))
        return FALSE;
    switch (iNotifyCode) {
    case CBN_SELCHANGE:
    case CBN_SELENDOK: {
        const int index = m_pWndCombo->GetCurSel();
        if (index >= 0 && index < static_cast<int>(m_lstItems.size())) {
            m_iSelIndex = index;
            m_strEdit = m_lstItems[static_cast<size_t>(index)];
            if (Exists(m_pWndEdit))
                m_pWndEdit->SetWindowTextW(m_strEdit.c_str());
        }
        return TRUE;
    }
    case CBN_EDITCHANGE:
    case CBN_EDITUPDATE: {
        std::wstring text;
        m_pWndCombo->GetWindowText(text);
        m_strEdit = text;
        return TRUE;
    }
    case EN_CHANGE:
        if (Exists(m_pWndEdit)) {
            std::wstring text;
            m_pWndEdit->GetWindowText(text);
            m_strEdit = text;
            m_pWndCombo->SetWindowTextW(text.c_str());
        }
        return TRUE;
    default:
        return TRUE;
    }
}

void CMFCToolBarComboBoxButton::NotifyOwner(WORD nCode)
{
    if (!Exists(m_pWndCombo) || !Exists(m_pWndParent))
        return;
    m_pWndParent->PostMessage(WM_COMMAND, MAKEWPARAM(static_cast<WORD>(m_nID), nCode),
                              reinterpret_cast<LPARAM>(m_pWndCombo->GetSafeHwnd()));
}

QAction* CMFCToolBarComboBoxButton::CreateAction(QWidget* pToolBarWidget)
{
    delete m_action.data();
    auto* action = new QWidgetAction(pToolBarWidget);
    auto* holder = new QWidget;
    holder->setMinimumHeight(1);
    action->setDefaultWidget(holder);
    m_holder = holder;
    m_action = action;
    return action;
}
