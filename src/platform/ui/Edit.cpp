/*
 * Gives a Qt line edit or plain text editor the interface of the platform's edit control.
 * CreateWidget picks one by ES_MULTILINE, or OnAttachWidget takes over an existing one; m_line and
 * m_plain then tell the members which kind they work on. A line edit made here checks the text
 * limit in a validator, an editor made here by cutting back what was just inserted. Text changes
 * reach the parent through NotifyParent, and WindowProc maps the edit messages onto the same
 * members.
 */
#include "platform/ui/Edit.h"

#include "platform/ui/UiThread.h"
#include "platform/win/Messages.h"

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QValidator>

#include <algorithm>
#include <climits>

namespace {

// Refuses a user edit that makes the text longer than the limit, but never one that
// shortens it, so text set over the limit can still be cut back.
class LengthLimit : public QValidator
{
public:
    // The line edit has already changed its text when it asks, so the length before the
    // edit comes from the last change it reported.
    LengthLimit(QLineEdit* edit, std::shared_ptr<const SEditLimits> limits)
        : QValidator(edit), m_limits(std::move(limits))
    {
    }

    // With a limit of 5 and 8 characters already set, lineLength is 8: deleting one leaves 7 and
    // is Acceptable, adding one makes 9 and is Invalid.
    State validate(QString& input, int&) const override
    {
        const SEditLimits& l = *m_limits;
        if (l.limit > 0 && input.size() > l.limit && input.size() > l.lineLength)
            return Invalid;
        return Acceptable;
    }

private:
    // Read through the shared object, so a new limit counts at once without a new validator.
    std::shared_ptr<const SEditLimits> m_limits;
};

} // namespace

// Callers capture locals by reference and read the results right afterwards, so fn must have
// finished when this returns. The direct call lets members nest, as when SetSel calls GetSel.
template <class F> void CEdit::OnUiThread(F&& fn) const
{
    if (kez::ui::IsUiThread())
        fn();
    else
        kez::ui::RunOnUiThread(fn);
}

void CEdit::OnAttachWidget(QWidget* widget)
{
    // The old widget's handlers capture this and would go on notifying for a widget the control
    // has let go.
    for (QObject* old : {static_cast<QObject*>(m_line), static_cast<QObject*>(m_plain)}) {
        if (old)
            QObject::disconnect(old, nullptr, old, nullptr);
    }
    // qobject_cast gives null for a null or unrelated widget, so at most one of the two pointers
    // is set.
    m_line = qobject_cast<QLineEdit*>(widget);
    m_plain = qobject_cast<QPlainTextEdit*>(widget);
    if (m_line) {
        m_limits->lineLength = static_cast<int>(m_line->text().size());
        QObject::connect(m_line, &QLineEdit::textChanged, m_line, [this](const QString& text) {
            m_limits->lineLength = static_cast<int>(text.size());
            NotifyParent(EN_CHANGE);
        });
    } else if (m_plain) {
        QObject::connect(m_plain, &QPlainTextEdit::textChanged, m_plain, [this] { NotifyParent(EN_CHANGE); });
    }
}

QWidget* CEdit::CreateWidget(const CREATESTRUCT& cs, QWidget* parentWidget)
{
    const QString initial = cs.lpszName ? QString::fromWCharArray(cs.lpszName) : QString();
    if (cs.style & ES_MULTILINE) {
        auto* plain = new QPlainTextEdit(parentWidget);
        plain->setPlainText(initial);
        plain->setReadOnly((cs.style & ES_READONLY) != 0);
        plain->setLineWrapMode((cs.style & ES_AUTOHSCROLL) ? QPlainTextEdit::NoWrap : QPlainTextEdit::WidgetWidth);
        // Connected after the initial text went in, so that text is not trimmed.
        QObject::connect(plain->document(), &QTextDocument::contentsChange, plain,
                         [this](int position, int, int added) { TrimUserInsertion(position, added); });
        QObject::connect(plain, &QPlainTextEdit::textChanged, plain, [this] { NotifyParent(EN_CHANGE); });
        m_plain = plain;
        return plain;
    }
    auto* line = new QLineEdit(parentWidget);
    line->setText(initial);
    line->setReadOnly((cs.style & ES_READONLY) != 0);
    if (cs.style & ES_PASSWORD)
        line->setEchoMode(QLineEdit::Password);
    // ES_CENTER wins when ES_RIGHT is set as well.
    if (cs.style & ES_CENTER)
        line->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    else if (cs.style & ES_RIGHT)
        line->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The initial text was set before textChanged was connected, so its length has to be recorded
    // here for the validator.
    m_limits->lineLength = static_cast<int>(initial.size());
    line->setValidator(new LengthLimit(line, m_limits));
    QObject::connect(line, &QLineEdit::textChanged, line, [this](const QString& text) {
        m_limits->lineLength = static_cast<int>(text.size());
        NotifyParent(EN_CHANGE);
    });
    m_line = line;
    return line;
}

// The send is synchronous, so the parent's handler can call back into this control before the
// change that caused it returns. While m_trimming is set nothing is sent.
void CEdit::NotifyParent(WORD code)
{
    // Text set while the widget is made precedes the handle; the platform sends nothing then.
    const CWnd* parent = GetParent();
    if (!m_hWnd || m_trimming || !parent || !parent->GetSafeHwnd())
        return;
    ::SendMessageW(parent->GetSafeHwnd(), WM_COMMAND, MAKEWPARAM(static_cast<WORD>(GetDlgCtrlID()), code),
                   reinterpret_cast<LPARAM>(m_hWnd));
}

// Cuts the end of what was just inserted and leaves the text around it alone. With a limit of 10,
// 8 characters present and 5 pasted at position 3, the excess is 3: positions 5 to 8 go and the
// first 2 pasted characters stay.
void CEdit::TrimUserInsertion(int position, int added)
{
    if (m_trimming || m_limits->limit <= 0 || added <= 0 || !m_plain)
        return;
    QTextDocument* document = m_plain->document();
    // characterCount counts the final paragraph separator the text does not hold.
    const int excess = document->characterCount() - 1 - m_limits->limit;
    if (excess <= 0)
        return;
    // Text set over the limit can make the excess larger than the insertion; then just the
    // insertion is taken back.
    const int cut = std::min(excess, added);
    // The removal changes the document again; the flag keeps that nested change from being trimmed
    // or notified.
    m_trimming = true;
    QTextCursor cursor(document);
    cursor.setPosition(position + added - cut);
    cursor.setPosition(position + added, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    m_trimming = false;
    QApplication::beep();
}

// Touches the widget directly, so the members call it inside OnUiThread.
QString CEdit::Text() const
{
    if (m_line)
        return m_line->text();
    if (m_plain)
        return m_plain->toPlainText();
    return QString();
}

void CEdit::SetWindowText(LPCWSTR lpszString)
{
    OnUiThread([&] {
        const QString text = lpszString ? QString::fromWCharArray(lpszString) : QString();
        if (m_line)
            m_line->setText(text);
        else if (m_plain) {
            // Set text is not cut to the limit; only what the user enters is.
            m_trimming = true;
            m_plain->setPlainText(text);
            m_trimming = false;
            // The flag also held back the notification from textChanged, so one is sent by hand.
            NotifyParent(EN_CHANGE);
        } else {
            CWnd::SetWindowTextW(lpszString);
        }
    });
}

void CEdit::GetWindowText(std::wstring& text) const
{
    if (!m_line && !m_plain) {
        CWnd::GetWindowText(text);
        return;
    }
    OnUiThread([&] { text = Text().toStdWString(); });
}

// Counts QString's UTF-16 units, which can be more than the length of the wstring from
// GetWindowText where wchar_t has 32 bits.
int CEdit::GetWindowTextLength() const
{
    int length = 0;
    OnUiThread([&] { length = static_cast<int>(Text().size()); });
    return length;
}

void CEdit::SetSel(int nStartChar, int nEndChar, BOOL bNoScroll)
{
    OnUiThread([&] {
        const int size = static_cast<int>(Text().size());
        int start = nStartChar;
        int end = nEndChar;
        if (start < 0) {
            // The caret stays where the selection ended.
            int oldStart = 0;
            GetSel(oldStart, end);
            start = end;
        }
        // Both ends are brought into the text: with 10 characters, (2, -1) selects 2 to 10, and
        // (12, 15) puts the caret at 10.
        if (end < 0 || end > size)
            end = size;
        start = std::min(start, size);
        if (m_line) {
            // The length may be negative: (7, 3) passes -4, which selects 3 to 7 with the caret at
            // 3.
            m_line->setSelection(start, end - start);
        } else if (m_plain) {
            QTextCursor cursor = m_plain->textCursor();
            // The first call moves anchor and caret together, the second just the caret, so a
            // reversed pair keeps its direction here too.
            cursor.setPosition(start);
            cursor.setPosition(end, QTextCursor::KeepAnchor);
            m_plain->setTextCursor(cursor);
        }
    });
}

void CEdit::SetSel(DWORD dwSelection, BOOL bNoScroll)
{
    // Each word is sign-extended, so 0xFFFF arrives as -1 with its special meaning. Positions
    // above 32767 would turn negative and need the other overload.
    SetSel(static_cast<SHORT>(LOWORD(dwSelection)), static_cast<SHORT>(HIWORD(dwSelection)), bNoScroll);
}

void CEdit::GetSel(int& nStartChar, int& nEndChar) const
{
    nStartChar = 0;
    nEndChar = 0;
    OnUiThread([&] {
        if (m_line) {
            // selectionStart answers -1 without a selection, so the caret position stands for both
            // ends then.
            if (m_line->hasSelectedText()) {
                nStartChar = m_line->selectionStart();
                nEndChar = m_line->selectionEnd();
            } else {
                nStartChar = nEndChar = m_line->cursorPosition();
            }
        } else if (m_plain) {
            const QTextCursor cursor = m_plain->textCursor();
            nStartChar = cursor.selectionStart();
            nEndChar = cursor.selectionEnd();
        }
    });
}

DWORD CEdit::GetSel() const
{
    int start = 0;
    int end = 0;
    GetSel(start, end);
    // Each end is capped to fit its word: 70000 comes back as 65535.
    return static_cast<DWORD>(std::min(start, 0xFFFF)) | (static_cast<DWORD>(std::min(end, 0xFFFF)) << 16);
}

void CEdit::ReplaceSel(LPCWSTR lpszNewText, BOOL bCanUndo)
{
    OnUiThread([&] {
        QString text = lpszNewText ? QString::fromWCharArray(lpszNewText) : QString();
        int start = 0;
        int end = 0;
        GetSel(start, end);
        if (m_limits->limit > 0) {
            // The selected text is about to go, so its length counts as free. With a limit of 10,
            // 9 characters and 4 of them selected, 5 may be inserted; text already over the limit
            // can leave room for none.
            const int room = std::max(0, m_limits->limit - (static_cast<int>(Text().size()) - (end - start)));
            text.truncate(room);
        }
        if (m_line) {
            // insert() runs the limit's validator, which the cut text always passes.
            m_line->insert(text);
        } else if (m_plain) {
            // One notification for the whole replacement, already cut to the limit.
            m_trimming = true;
            m_plain->textCursor().insertText(text);
            m_trimming = false;
            NotifyParent(EN_CHANGE);
        }
    });
}

BOOL CEdit::SetReadOnly(BOOL bReadOnly)
{
    if (!m_line && !m_plain)
        return FALSE;
    OnUiThread([&] {
        if (m_line)
            m_line->setReadOnly(bReadOnly != FALSE);
        else
            m_plain->setReadOnly(bReadOnly != FALSE);
    });
    return TRUE;
}

void CEdit::LimitText(int nChars)
{
    // Just stores the number for later edits to be checked against. A negative count becomes 0, no
    // limit.
    OnUiThread([&] { m_limits->limit = std::max(nChars, 0); });
}

UINT CEdit::GetLimitText() const
{
    int limit = 0;
    OnUiThread([&] { limit = m_limits->limit; });
    // Without a limit the answer is a very large number, not the 0 that is stored.
    return limit > 0 ? static_cast<UINT>(limit) : static_cast<UINT>(INT_MAX - 1);
}

LRESULT CEdit::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case EM_GETSEL: {
        int start = 0;
        int end = 0;
        GetSel(start, end);
        // Either pointer may be null. The positions written here are whole, while the packed
        // return value is capped at 65535 for each end.
        if (wParam)
            *reinterpret_cast<DWORD*>(wParam) = static_cast<DWORD>(start);
        if (lParam)
            *reinterpret_cast<DWORD*>(lParam) = static_cast<DWORD>(end);
        return static_cast<LRESULT>(GetSel());
    }
    case EM_SETSEL:
        // Going through LONG keeps the low 32 bits and their sign, so -1 stays -1 however it was
        // widened.
        SetSel(static_cast<int>(static_cast<LONG>(wParam)), static_cast<int>(static_cast<LONG>(lParam)));
        return 0;
    case EM_REPLACESEL:
        ReplaceSel(reinterpret_cast<LPCWSTR>(lParam), static_cast<BOOL>(wParam));
        return 0;
    case EM_LIMITTEXT:
        LimitText(static_cast<int>(wParam));
        return 0;
    case EM_GETLIMITTEXT:
        return static_cast<LRESULT>(GetLimitText());
    case EM_SETREADONLY:
        return SetReadOnly(static_cast<BOOL>(wParam));
    default:
        return CWnd::WindowProc(message, wParam, lParam);
    }
}
