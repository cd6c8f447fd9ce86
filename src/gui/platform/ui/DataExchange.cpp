/*
 * Moves values between a dialog's controls and its members, one DDX call per control, in the
 * direction m_bSaveAndValidate gives. Each call gets its control from PrepareCtrl, which also
 * remembers it, then reads or writes the widget. Numbers are parsed when saving; a bad one tells
 * the user and calls Fail. The pass object carries the failure, so later calls get no control and
 * leave their values alone. A range check belongs right after the exchange of its value, because
 * Fail focuses the control prepared last.
 */
#include "gui/platform/ui/DataExchange.h"

#include "base/platform/win/MessageBox.h"
#include "gui/platform/ui/Wnd.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cwctype>

namespace {

// A control without a widget fails each cast, as qobject_cast passes null through, and ends at the
// window text.
std::wstring ControlText(CWnd* control)
{
    QWidget* widget = control->GetWidget();
    if (auto* edit = qobject_cast<QLineEdit*>(widget))
        return edit->text().toStdWString();
    if (auto* plain = qobject_cast<QPlainTextEdit*>(widget))
        return plain->toPlainText().toStdWString();
    if (auto* rich = qobject_cast<QTextEdit*>(widget))
        return rich->toPlainText().toStdWString();
    if (auto* button = qobject_cast<QAbstractButton*>(widget))
        return button->text().toStdWString();
    if (auto* label = qobject_cast<QLabel*>(widget))
        return label->text().toStdWString();
    std::wstring text;
    control->GetWindowText(text);
    return text;
}

void SetControlText(CWnd* control, const std::wstring& value)
{
    QWidget* widget = control->GetWidget();
    const QString text = QString::fromStdWString(value);
    if (auto* edit = qobject_cast<QLineEdit*>(widget))
        edit->setText(text);
    else if (auto* plain = qobject_cast<QPlainTextEdit*>(widget))
        plain->setPlainText(text);
    else if (auto* rich = qobject_cast<QTextEdit*>(widget))
        rich->setPlainText(text);
    else if (auto* button = qobject_cast<QAbstractButton*>(widget))
        button->setText(text);
    else if (auto* label = qobject_cast<QLabel*>(widget))
        label->setText(text);
    else
        control->SetWindowTextW(value.c_str());
}

// Surrounding blanks allowed, as the platform's edits accept them.
bool ParseInt(const std::wstring& text, int& value)
{
    const wchar_t* begin = text.c_str();
    wchar_t* end = nullptr;
    // wcstol leaves errno alone on success, so an old ERANGE would refuse a good number. ERANGE
    // catches overflow where long has 32 bits, the INT_MIN and INT_MAX tests where it has 64.
    errno = 0;
    const long parsed = std::wcstol(begin, &end, 10);
    if (end == begin || errno == ERANGE || parsed < INT_MIN || parsed > INT_MAX)
        return false;
    while (*end != L'\0' && std::iswspace(static_cast<wint_t>(*end)))
        ++end;
    if (*end != L'\0')
        return false;
    // Written only on success, so a member keeps its old number when the text is refused.
    value = static_cast<int>(parsed);
    return true;
}

// Digits only, surrounding blanks allowed.
bool ParseUnsigned(const std::wstring& text, unsigned int& value)
{
    std::size_t at = 0;
    while (at < text.size() && std::iswspace(static_cast<wint_t>(text[at])))
        ++at;
    unsigned long long parsed = 0;
    std::size_t digits = 0;
    for (; at < text.size() && text[at] >= L'0' && text[at] <= L'9'; ++at, ++digits) {
        parsed = parsed * 10 + static_cast<unsigned>(text[at] - L'0');
        // Testing after each digit keeps the sum itself from overflowing: with a 32-bit unsigned
        // int, "4294967296" goes from 429496729 to 4294967296, one above UINT_MAX, and is refused.
        if (parsed > UINT_MAX)
            return false;
    }
    while (at < text.size() && std::iswspace(static_cast<wint_t>(text[at])))
        ++at;
    // "-5" stops at the sign with no digits and "12a" stops before the end, so both are refused.
    if (digits == 0 || at != text.size())
        return false;
    value = static_cast<unsigned int>(parsed);
    return true;
}

} // namespace

CDataExchange::CDataExchange(CWnd* pDlgWnd, BOOL bSaveAndValidate)
    : m_bSaveAndValidate(bSaveAndValidate), m_pDlgWnd(pDlgWnd)
{
}

CWnd* CDataExchange::PrepareCtrl(int nIDC)
{
    if (m_failed || !m_pDlgWnd)
        return nullptr;
    CWnd* control = m_pDlgWnd->GetDlgItem(nIDC);
    // A missing control fails the pass without replacing m_lastControl, and shows no message.
    if (!control || !control->GetSafeHwnd()) {
        m_failed = true;
        return nullptr;
    }
    m_lastControl = control;
    return control;
}

CWnd* CDataExchange::PrepareEditCtrl(int nIDC)
{
    return PrepareCtrl(nIDC);
}

void CDataExchange::Fail()
{
    // Set before the control is looked at, so the pass fails even with nothing to focus.
    m_failed = true;
    if (!m_lastControl)
        return;
    if (QWidget* widget = m_lastControl->GetWidget()) {
        widget->setFocus(Qt::OtherFocusReason);
        if (auto* edit = qobject_cast<QLineEdit*>(widget))
            edit->selectAll();
    }
}

void DDX_Text(CDataExchange* pDX, int nIDC, std::wstring& value)
{
    CWnd* control = pDX->PrepareEditCtrl(nIDC);
    if (!control)
        return;
    if (pDX->m_bSaveAndValidate)
        value = ControlText(control);
    else
        SetControlText(control, value);
}

void DDX_Text(CDataExchange* pDX, int nIDC, int& value)
{
    CWnd* control = pDX->PrepareEditCtrl(nIDC);
    if (!control)
        return;
    if (!pDX->m_bSaveAndValidate) {
        SetControlText(control, std::to_wstring(value));
        return;
    }
    if (!ParseInt(ControlText(control), value)) {
        AfxMessageBox(L"Please enter a whole number.", MB_OK | MB_ICONEXCLAMATION);
        pDX->Fail();
    }
}

void DDX_Text(CDataExchange* pDX, int nIDC, unsigned int& value)
{
    CWnd* control = pDX->PrepareEditCtrl(nIDC);
    if (!control)
        return;
    if (!pDX->m_bSaveAndValidate) {
        SetControlText(control, std::to_wstring(value));
        return;
    }
    if (!ParseUnsigned(ControlText(control), value)) {
        AfxMessageBox(L"Please enter a whole number of 0 or more.", MB_OK | MB_ICONEXCLAMATION);
        pDX->Fail();
    }
}

void DDV_MinMaxUInt(CDataExchange* pDX, unsigned int value, unsigned int minValue, unsigned int maxValue)
{
    // After a failed exchange the value is still the old one; the Failed test keeps it from
    // raising a second message.
    if (!pDX->m_bSaveAndValidate || pDX->Failed() || (value >= minValue && value <= maxValue))
        return;
    const std::wstring text =
        L"Please enter a whole number from " + std::to_wstring(minValue) + L" to " + std::to_wstring(maxValue) + L".";
    AfxMessageBox(text.c_str(), MB_OK | MB_ICONEXCLAMATION);
    pDX->Fail();
}

void DDX_Check(CDataExchange* pDX, int nIDC, int& value)
{
    CWnd* control = pDX->PrepareCtrl(nIDC);
    if (!control)
        return;
    auto* button = qobject_cast<QAbstractButton*>(control->GetWidget());
    auto* check = qobject_cast<QCheckBox*>(button);
    if (pDX->m_bSaveAndValidate) {
        if (check)
            value = check->checkState() == Qt::Checked ? 1 : check->checkState() == Qt::PartiallyChecked ? 2 : 0;
        else
            value = button && button->isChecked() ? 1 : 0;
        return;
    }
    // A button that is no QCheckBox has only two states here, so 2 leaves it unchecked.
    const int state = value >= 0 && value <= 2 ? value : 0;
    if (check)
        check->setCheckState(state == 1 ? Qt::Checked : state == 2 ? Qt::PartiallyChecked : Qt::Unchecked);
    else if (button)
        button->setChecked(state == 1);
}
