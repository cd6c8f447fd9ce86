/*
 * Carries out the calls of CCbServerI on a toolbar's combo box button. The button holds the texts
 * and ids in two parallel lists, and the changes go to the combo window as well when one exists.
 * Sorting is done here through Compare, which also puts "All servers" first. An added entry has
 * the id 0 until SetServerOfItem is called, and that must happen before its id is read.
 */
#include "gui/controls/CbServerInToolBar.h"

#include "base/utilities/KezDebug.h"
#include "gui/controls/WindowExists.h"
#include "gui/platform/ui/ComboBox.h"
#include "gui/platform/ui/ComboBoxDefs.h"
#include "gui/platform/ui/Edit.h"

#include <QString>

// MFC creates and restores the button by this class name and schema number, so changing either
// affects toolbar state already stored.
IMPLEMENT_SERIAL(CCbServerInToolBar, "CCbServerInToolBar", CFMFCToolBarComboBoxButton, 1)

CCbServerInToolBar::~CCbServerInToolBar() = default;

std::uint16_t CCbServerInToolBar::GetServerOfItem(int index)
{
    // -1 is what GetCurSel gives for no selection, so it is answered without an error report.
    if (index == -1)
        return 0;
    if (index < 0) {
        KEZ_REPORT_ERROR(KezDebug::eInvalidCaseValue, L"", false);
        return 0;
    }
    const DWORD_PTR data = GetItemData(index);
    if (data == 0 || data > 0xFFFF) {
        KEZ_REPORT_ERROR(KezDebug::eInvalidCaseValue, L"", false);
        return 0;
    }
    return static_cast<std::uint16_t>(data);
}

int CCbServerInToolBar::GetCount()
{
    return static_cast<int>(CMFCToolBarComboBoxButton::GetCount());
}

int CCbServerInToolBar::SetCurSel(int index)
{
    if (SelectItem(index, TRUE))
        return index;
    if (WindowExists(m_pWndCombo))
        m_pWndCombo->Invalidate();
    return -1;
}

int CCbServerInToolBar::GetCurSel()
{
    return static_cast<int>(CMFCToolBarComboBoxButton::GetCurSel());
}

bool CCbServerInToolBar::EnableCombo(bool enable)
{
    if (WindowExists(m_pWndCombo))
        m_pWndCombo->EnableWindow(enable ? TRUE : FALSE);
    if (WindowExists(m_pWndEdit))
        m_pWndEdit->EnableWindow(enable ? TRUE : FALSE);
    // Unlike the dialog's combo box, this answers true in any case, even when there is no window
    // to enable.
    return true;
}

int CCbServerInToolBar::AddString(const std::wstring& text)
{
    // Servers whose texts differ only in case are two entries.
    std::size_t pos = 0;
    // Passing equal entries puts the new one behind them: "Beta" added to "All servers", "Alpha"
    // and "beta" lands at 3. "All servers" itself stops at once and lands at 0.
    while (pos < m_lstItems.size() && Compare(text.c_str(), m_lstItems[pos].c_str()) >= 0)
        ++pos;
    m_lstItems.insert(m_lstItems.begin() + static_cast<std::ptrdiff_t>(pos), text);
    m_lstItemData.insert(m_lstItemData.begin() + static_cast<std::ptrdiff_t>(pos), 0);
    const int index = static_cast<int>(pos);
    // The selected entry moves down with the insertion: selection 1 becomes 2 when the text goes
    // in at 1. No selection, -1, stays as it is.
    if (m_iSelIndex >= index)
        ++m_iSelIndex;
    if (WindowExists(m_pWndCombo)) {
        m_pWndCombo->InsertString(index, text.c_str());
        // The window may take a first item as its selection: the button's own stays.
        m_pWndCombo->SetCurSel(m_iSelIndex);
    }
    return index;
}

int CCbServerInToolBar::InsertAllServers()
{
    return AddString(CCbServerBase::GetAllServersText());
}

int CCbServerInToolBar::DeleteString(int index)
{
    if (index < 0) {
        KEZ_REPORT_ERROR(KezDebug::eInvalidCaseValue, L"", false);
        return 0;
    }
    // Read before the deletion, which can change the selection.
    const int selected = GetCurSel();
    if (!DeleteItem(index))
        return -1;
    const int remaining = GetCount();
    if (WindowExists(m_pWndCombo)) {
        // Emptying the box is announced to the command handler. Losing the selected entry only
        // clears the selection silently, and the caller decides whether another is selected.
        if (remaining == 0)
            NotifyCommand(CBN_SELENDOK);
        else if (index == selected)
            SelectItem(-1, FALSE);
    }
    return remaining;
}

void CCbServerInToolBar::GetLBText(int index, std::wstring& text)
{
    if (index < 0) {
        KEZ_REPORT_ERROR(KezDebug::eInvalidCaseValue, L"", false);
        return;
    }
    const LPCWSTR item = GetItem(index);
    text = item ? item : L"";
}

int CCbServerInToolBar::SetServerOfItem(int index, std::uint16_t serverId)
{
    if (index < 0 || index >= GetCount())
        return -1;
    // The list and the window each hold the id, so both are written.
    m_lstItemData[static_cast<std::size_t>(index)] = serverId;
    if (WindowExists(m_pWndCombo))
        return m_pWndCombo->SetItemData(index, serverId);
    return 0;
}

int CCbServerInToolBar::Compare(LPCWSTR lpszItem1, LPCWSTR lpszItem2)
{
    const std::wstring& allServers = CCbServerBase::GetAllServersText();
    const std::wstring first = lpszItem1 ? lpszItem1 : L"";
    const std::wstring second = lpszItem2 ? lpszItem2 : L"";
    if (first == allServers)
        return -1;
    if (second == allServers)
        return 1;
    // Case folding comes first, so "beta" sorts before "Gamma", and "Beta" and "beta" compare as
    // equal.
    return QString::localeAwareCompare(QString::fromStdWString(first).toCaseFolded(),
                                       QString::fromStdWString(second).toCaseFolded());
}
