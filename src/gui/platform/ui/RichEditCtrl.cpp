#include "gui/platform/ui/RichEditCtrl.h"

#include "base/platform/win/Messages.h"
#include "gui/platform/ui/UiThread.h"

#include <QChar>
#include <QString>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

#include <algorithm>

namespace {

bool IsWordChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_';
}

bool MatchesAt(const QString& text, long pos, const QString& what, DWORD flags)
{
    const Qt::CaseSensitivity cs = (flags & FR_MATCHCASE) ? Qt::CaseSensitive : Qt::CaseInsensitive;
    if (QStringView(text).mid(pos, what.size()).compare(what, cs) != 0)
        return false;
    if (!(flags & FR_WHOLEWORD))
        return true;
    const long end = pos + what.size();
    if (pos > 0 && IsWordChar(text[pos - 1]) && IsWordChar(what.front()))
        return false;
    if (end < text.size() && IsWordChar(text[end]) && IsWordChar(what.back()))
        return false;
    return true;
}

} // namespace

template <class F> void CRichEditCtrl::OnUiThread(F&& fn) const
{
    if (kez::ui::IsUiThread())
        fn();
    else
        kez::ui::RunOnUiThread(fn);
}

QWidget* CRichEditCtrl::CreateWidget(const CREATESTRUCT& cs, QWidget* parentWidget)
{
    auto* edit = new QTextEdit(parentWidget);
    edit->setAcceptRichText(false);
    edit->setPlainText(cs.lpszName ? QString::fromWCharArray(cs.lpszName) : QString());
    edit->setReadOnly((cs.style & ES_READONLY) != 0);
    // Without ES_MULTILINE the control is one line: no wrapping and no scroll bars; a
    // multi-line one shows the scroll bars its style asks for.
    const bool multiLine = (cs.style & ES_MULTILINE) != 0;
    edit->setLineWrapMode(multiLine && (cs.style & (ES_AUTOHSCROLL | WS_HSCROLL)) == 0 ? QTextEdit::WidgetWidth
                                                                                       : QTextEdit::NoWrap);
    edit->setVerticalScrollBarPolicy(multiLine && (cs.style & WS_VSCROLL) != 0 ? Qt::ScrollBarAsNeeded
                                                                               : Qt::ScrollBarAlwaysOff);
    edit->setHorizontalScrollBarPolicy(multiLine && (cs.style & WS_HSCROLL) != 0 ? Qt::ScrollBarAsNeeded
                                                                                 : Qt::ScrollBarAlwaysOff);
    m_edit = edit;
    QObject::connect(edit, &QTextEdit::textChanged, edit, [this] { NotifyChange(); });
    return edit;
}

DWORD CRichEditCtrl::SetEventMask(DWORD dwEventMask)
{
    const DWORD previous = m_eventMask;
    m_eventMask = dwEventMask;
    return previous;
}

void CRichEditCtrl::NotifyChange()
{
    // Text set while the widget is made precedes the handle; nothing is sent then.
    const CWnd* parent = GetParent();
    if ((m_eventMask & ENM_CHANGE) == 0 || !m_hWnd || !parent || !parent->GetSafeHwnd())
        return;
    ::SendMessageW(parent->GetSafeHwnd(), WM_COMMAND, MAKEWPARAM(static_cast<WORD>(GetDlgCtrlID()), EN_CHANGE),
                   reinterpret_cast<LPARAM>(m_hWnd));
}

void CRichEditCtrl::SetWindowText(LPCWSTR lpszString)
{
    if (!m_edit) {
        CWnd::SetWindowTextW(lpszString);
        return;
    }
    OnUiThread([&] { m_edit->setPlainText(lpszString ? QString::fromWCharArray(lpszString) : QString()); });
}

void CRichEditCtrl::GetWindowText(std::wstring& text) const
{
    if (!m_edit) {
        CWnd::GetWindowText(text);
        return;
    }
    OnUiThread([&] { text = m_edit->toPlainText().toStdWString(); });
}

long CRichEditCtrl::GetTextLength() const
{
    long length = 0;
    if (m_edit)
        OnUiThread([&] { length = m_edit->document()->characterCount() - 1; });
    return length;
}

void CRichEditCtrl::SetSel(long nStartChar, long nEndChar)
{
    if (!m_edit)
        return;
    OnUiThread([&] {
        const long size = m_edit->document()->characterCount() - 1;
        long start = nStartChar;
        long end = nEndChar;
        if (start < 0) {
            // Removes the selection, the caret staying at its end.
            end = m_edit->textCursor().selectionEnd();
            start = end;
        }
        if (end < 0 || end > size)
            end = size;
        start = std::min(start, size);
        QTextCursor cursor = m_edit->textCursor();
        cursor.setPosition(static_cast<int>(start));
        cursor.setPosition(static_cast<int>(end), QTextCursor::KeepAnchor);
        m_edit->setTextCursor(cursor);
    });
}

void CRichEditCtrl::GetSel(long& nStartChar, long& nEndChar) const
{
    nStartChar = 0;
    nEndChar = 0;
    if (!m_edit)
        return;
    OnUiThread([&] {
        const QTextCursor cursor = m_edit->textCursor();
        nStartChar = cursor.selectionStart();
        nEndChar = cursor.selectionEnd();
    });
}

void CRichEditCtrl::GetSel(CHARRANGE& cr) const
{
    long start = 0;
    long end = 0;
    GetSel(start, end);
    cr.cpMin = static_cast<LONG>(start);
    cr.cpMax = static_cast<LONG>(end);
}

void CRichEditCtrl::ReplaceSel(LPCWSTR lpszNewText, BOOL bCanUndo)
{
    if (!m_edit)
        return;
    OnUiThread([&] {
        QTextCursor cursor = m_edit->textCursor();
        cursor.insertText(lpszNewText ? QString::fromWCharArray(lpszNewText) : QString());
        m_edit->setTextCursor(cursor);
    });
}

BOOL CRichEditCtrl::SetReadOnly(BOOL bReadOnly)
{
    if (!m_edit)
        return FALSE;
    OnUiThread([&] { m_edit->setReadOnly(bReadOnly != FALSE); });
    return TRUE;
}

long CRichEditCtrl::FindText(DWORD dwFlags, FINDTEXTEX* pFindText) const
{
    if (!pFindText || !pFindText->lpstrText || !m_edit)
        return -1;
    long found = -1;
    OnUiThread([&] {
        // The plain text has one character per cursor position: paragraph breaks become '\n'.
        const QString text = m_edit->document()->toPlainText();
        const QString what = QString::fromWCharArray(pFindText->lpstrText);
        const long size = text.size();
        const long length = what.size();
        if (length == 0 || length > size)
            return;
        const long from = std::clamp<long>(pFindText->chrg.cpMin, 0, size);
        if (dwFlags & FR_DOWN) {
            const long limit = pFindText->chrg.cpMax < 0 ? size : std::min<long>(pFindText->chrg.cpMax, size);
            for (long pos = from; pos + length <= limit; ++pos) {
                if (MatchesAt(text, pos, what, dwFlags)) {
                    found = pos;
                    break;
                }
            }
        } else {
            const long limit = pFindText->chrg.cpMax < 0 ? 0 : std::min<long>(pFindText->chrg.cpMax, size);
            for (long pos = from - length; pos >= limit; --pos) {
                if (MatchesAt(text, pos, what, dwFlags)) {
                    found = pos;
                    break;
                }
            }
        }
    });
    if (found >= 0) {
        pFindText->chrgText.cpMin = static_cast<LONG>(found);
        pFindText->chrgText.cpMax =
            static_cast<LONG>(found + static_cast<long>(QString::fromWCharArray(pFindText->lpstrText).size()));
    } else {
        pFindText->chrgText.cpMin = pFindText->chrgText.cpMax = -1;
    }
    return found;
}

LRESULT CRichEditCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case EM_FINDTEXTEXW:
        return FindText(static_cast<DWORD>(wParam), reinterpret_cast<FINDTEXTEX*>(lParam));
    case EM_EXGETSEL:
        if (lParam)
            GetSel(*reinterpret_cast<CHARRANGE*>(lParam));
        return 0;
    case EM_EXSETSEL:
        if (lParam)
            SetSel(*reinterpret_cast<CHARRANGE*>(lParam));
        return 0;
    case EM_REPLACESEL:
        ReplaceSel(reinterpret_cast<LPCWSTR>(lParam), static_cast<BOOL>(wParam));
        return 0;
    case EM_SETREADONLY:
        return SetReadOnly(static_cast<BOOL>(wParam));
    case EM_SETEVENTMASK:
        return static_cast<LRESULT>(SetEventMask(static_cast<DWORD>(lParam)));
    case EM_GETEVENTMASK:
        return static_cast<LRESULT>(GetEventMask());
    default:
        return CWnd::WindowProc(message, wParam, lParam);
    }
}
