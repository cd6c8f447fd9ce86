#include "gui/platform/ui/RichEditCtrl.h"

#include "base/platform/win/Messages.h"
#include "gui/platform/ui/Accelerators.h"
#include "gui/platform/ui/Gdi.h"
#include "gui/platform/ui/ListCtrlBridge.h"
#include "gui/platform/ui/ScrollDefs.h"
#include "gui/platform/ui/UiThread.h"

#include <QAbstractTextDocumentLayout>
#include <QChar>
#include <QKeyEvent>
#include <QPointer>
#include <QScrollBar>
#include <QString>
#include <QTextBlock>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

#include <algorithm>
#include <cmath>
#include <cwchar>
#include <vector>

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

QTextCharFormat ToQtFormat(const CHARFORMAT2W& cf)
{
    QTextCharFormat format;
    if (cf.dwMask & CFM_SIZE)
        format.setFontPointSize(cf.yHeight / 20.0);
    if (cf.dwMask & CFM_COLOR) {
        if (cf.dwEffects & CFE_AUTOCOLOR)
            format.clearForeground();
        else
            format.setForeground(ToQColor(cf.crTextColor));
    }
    if (cf.dwMask & CFM_FACE) {
        const std::size_t length = wcsnlen(cf.szFaceName, std::size(cf.szFaceName) - 1);
        format.setFontFamilies(QStringList{QString::fromWCharArray(cf.szFaceName, static_cast<int>(length))});
    }
    if (cf.dwMask & CFM_BOLD)
        format.setFontWeight(cf.dwEffects & CFE_BOLD ? QFont::Bold : QFont::Normal);
    if (cf.dwMask & CFM_ITALIC)
        format.setFontItalic((cf.dwEffects & CFE_ITALIC) != 0);
    if (cf.dwMask & CFM_UNDERLINE)
        format.setFontUnderline((cf.dwEffects & CFE_UNDERLINE) != 0);
    return format;
}

// The format as shown: what the text's format leaves open comes from the default.
CHARFORMAT2W FromQtFormat(const QTextCharFormat& format, const QTextCharFormat& defaults)
{
    QTextCharFormat merged = defaults;
    merged.merge(format);
    CHARFORMAT2W cf;
    cf.dwMask = CFM_SIZE | CFM_COLOR | CFM_FACE | CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE;
    cf.yHeight = static_cast<LONG>(std::lround(merged.fontPointSize() * 20.0));
    if (merged.hasProperty(QTextFormat::ForegroundBrush))
        cf.crTextColor = FromQColor(merged.foreground().color());
    else
        cf.dwEffects |= CFE_AUTOCOLOR;
    const QStringList families = merged.fontFamilies().toStringList();
    const QString face = families.isEmpty() ? QString() : families.front().left(31);
    face.toWCharArray(cf.szFaceName);
    cf.szFaceName[face.size()] = L'\0';
    if (merged.fontWeight() >= QFont::Bold)
        cf.dwEffects |= CFE_BOLD;
    if (merged.fontItalic())
        cf.dwEffects |= CFE_ITALIC;
    if (merged.fontUnderline())
        cf.dwEffects |= CFE_UNDERLINE;
    return cf;
}

// Clears the mask bits of the fields in which next differs from first.
void NarrowMask(CHARFORMAT2W& first, const CHARFORMAT2W& next)
{
    if (first.yHeight != next.yHeight)
        first.dwMask &= ~CFM_SIZE;
    if (first.crTextColor != next.crTextColor || ((first.dwEffects ^ next.dwEffects) & CFE_AUTOCOLOR))
        first.dwMask &= ~CFM_COLOR;
    if (std::wcscmp(first.szFaceName, next.szFaceName) != 0)
        first.dwMask &= ~CFM_FACE;
    if ((first.dwEffects ^ next.dwEffects) & CFE_BOLD)
        first.dwMask &= ~CFM_BOLD;
    if ((first.dwEffects ^ next.dwEffects) & CFE_ITALIC)
        first.dwMask &= ~CFM_ITALIC;
    if ((first.dwEffects ^ next.dwEffects) & CFE_UNDERLINE)
        first.dwMask &= ~CFM_UNDERLINE;
}

// The characters a key press enters, as WM_CHAR codes: control codes for Ctrl with a
// letter, 8 for Backspace, 13 for Enter, 9 for Tab; empty for keys that enter nothing.
QString CharsOfKey(const QKeyEvent& event)
{
    const Qt::KeyboardModifiers modifiers = event.modifiers();
    const bool ctrl = (modifiers & Qt::ControlModifier) != 0;
    const bool alt = (modifiers & Qt::AltModifier) != 0;
    const int key = event.key();
    if (ctrl && !alt) {
        if (key >= Qt::Key_A && key <= Qt::Key_Z)
            return {QChar(static_cast<char16_t>(key - Qt::Key_A + 1))};
        return {};
    }
    switch (key) {
    case Qt::Key_Backspace:
        return QStringLiteral("\b");
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return QStringLiteral("\r");
    case Qt::Key_Tab:
        return QStringLiteral("\t");
    default:
        break;
    }
    QString chars;
    for (const QChar c : event.text())
        if (c.unicode() >= 0x20 && c.unicode() != 0x7F)
            chars += c;
    return chars;
}

} // namespace

namespace kez::ui {

// Hands the edit's key presses to its window as messages before the widget sees them.
class RichEditKeyFilter : public QObject
{
public:
    RichEditKeyFilter(CRichEditCtrl* rich, QObject* parent) : QObject(parent), m_rich(rich) {}
    void Detach() { m_rich = nullptr; }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!m_rich || !m_rich->GetSafeHwnd() || watched != m_rich->m_edit)
            return QObject::eventFilter(watched, event);
        if (event->type() == QEvent::KeyRelease)
            m_rich->m_passedKey = nullptr;
        if (event->type() != QEvent::KeyPress)
            return QObject::eventFilter(watched, event);
        auto* key = static_cast<QKeyEvent*>(event);
        m_rich->m_passedKey = nullptr;
        if (!m_rich->TakesKey(*key)) {
            // Its messages come from the window's bridge, and the widget goes on with it.
            m_rich->m_passedKey = key;
            return QObject::eventFilter(watched, event);
        }
        event->accept();
        m_rich->OfferKey(key);
        return true;
    }

private:
    CRichEditCtrl* m_rich;
};

} // namespace kez::ui

// Sees a passed key after the window's bridge and before the widget: the messages for it
// have been sent by then.
class RichEditPassedKeyEnd : public QObject
{
public:
    RichEditPassedKeyEnd(CRichEditCtrl* rich, QObject* parent) : QObject(parent), m_rich(rich) {}
    void Detach() { m_rich = nullptr; }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (m_rich && event == m_rich->m_passedKey)
            m_rich->m_passedKey = nullptr;
        return QObject::eventFilter(watched, event);
    }

private:
    CRichEditCtrl* m_rich;
};

CRichEditCtrl::CRichEditCtrl() = default;

CRichEditCtrl::~CRichEditCtrl()
{
    if (m_keyFilter)
        static_cast<kez::ui::RichEditKeyFilter*>(m_keyFilter.data())->Detach();
    if (m_passedKeyEnd)
        static_cast<RichEditPassedKeyEnd*>(m_passedKeyEnd.data())->Detach();
}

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
    // Before the bridge, so after it in the order the filters run.
    m_passedKeyEnd = new RichEditPassedKeyEnd(this, edit);
    edit->installEventFilter(m_passedKeyEnd.data());
    ConnectWidget(edit);
    return edit;
}

void CRichEditCtrl::ConnectWidget(QTextEdit* edit)
{
    if (!edit || edit == m_edit)
        return;
    m_edit = edit;
    QObject::connect(edit, &QTextEdit::textChanged, edit, [this] { NotifyChange(); });
    QObject::connect(edit->verticalScrollBar(), &QScrollBar::valueChanged, edit,
                     [this](int value) { OnScrollValueChanged(value); });
}

void CRichEditCtrl::InstallKeyFilter()
{
    // Installed after the window's own bridge, so that it sees the keys first.
    if (!m_edit || m_keyFilter)
        return;
    m_keyFilter = new kez::ui::RichEditKeyFilter(this, m_edit);
    m_edit->installEventFilter(m_keyFilter.data());
}

void CRichEditCtrl::PreSubclassWindow()
{
    ConnectWidget(qobject_cast<QTextEdit*>(GetWidget()));
    InstallKeyFilter();
}

void CRichEditCtrl::OnAttachWidget(QWidget* widget)
{
    if (widget) {
        ConnectWidget(qobject_cast<QTextEdit*>(widget));
        InstallKeyFilter();
        return;
    }
    if (m_edit) {
        QObject::disconnect(m_edit, nullptr, nullptr, nullptr);
        QObject::disconnect(m_edit->verticalScrollBar(), nullptr, m_edit, nullptr);
    }
    if (m_keyFilter) {
        static_cast<kez::ui::RichEditKeyFilter*>(m_keyFilter.data())->Detach();
        m_keyFilter->deleteLater();
    }
    m_keyFilter = nullptr;
    m_edit = nullptr;
}

void CRichEditCtrl::OnScrollValueChanged(int value)
{
    if (!m_hWnd)
        return;
    if (m_edit->verticalScrollBar()->isSliderDown()) {
        SendMessage(WM_VSCROLL, MAKEWPARAM(static_cast<WORD>(SB_THUMBTRACK), static_cast<WORD>(value)), 0);
        return;
    }
    const CWnd* parent = GetParent();
    if ((m_eventMask & ENM_SCROLL) == 0 || !parent || !parent->GetSafeHwnd())
        return;
    ::SendMessageW(parent->GetSafeHwnd(), WM_COMMAND, MAKEWPARAM(static_cast<WORD>(GetDlgCtrlID()), EN_VSCROLL),
                   reinterpret_cast<LPARAM>(m_hWnd));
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

BOOL CRichEditCtrl::SetDefaultCharFormat(const CHARFORMAT2W& cf)
{
    if (!m_edit)
        return FALSE;
    OnUiThread([&] {
        // The document's font gives size and face; the palette's text colour the colour
        // of text without one of its own.
        const QTextCharFormat format = ToQtFormat(cf);
        QFont font = m_edit->document()->defaultFont();
        if (format.hasProperty(QTextFormat::FontPointSize))
            font.setPointSizeF(format.fontPointSize());
        if (format.hasProperty(QTextFormat::FontFamilies))
            font.setFamilies(format.fontFamilies().toStringList());
        if (cf.dwMask & CFM_BOLD)
            font.setBold((cf.dwEffects & CFE_BOLD) != 0);
        if (cf.dwMask & CFM_ITALIC)
            font.setItalic((cf.dwEffects & CFE_ITALIC) != 0);
        m_edit->document()->setDefaultFont(font);
        if ((cf.dwMask & CFM_COLOR) && !(cf.dwEffects & CFE_AUTOCOLOR)) {
            QPalette palette = m_edit->palette();
            palette.setColor(QPalette::Text, ToQColor(cf.crTextColor));
            m_edit->setPalette(palette);
        }
    });
    return TRUE;
}

DWORD CRichEditCtrl::GetDefaultCharFormat(CHARFORMAT2W& cf) const
{
    cf = CHARFORMAT2W{};
    if (!m_edit)
        return 0;
    OnUiThread([&] {
        QTextCharFormat defaults;
        defaults.setFont(m_edit->document()->defaultFont());
        defaults.setForeground(m_edit->palette().color(QPalette::Text));
        cf = FromQtFormat(QTextCharFormat(), defaults);
    });
    return cf.dwMask;
}

BOOL CRichEditCtrl::SetSelectionCharFormat(const CHARFORMAT2W& cf)
{
    if (!m_edit)
        return FALSE;
    OnUiThread([&] {
        QTextCursor cursor = m_edit->textCursor();
        if (cursor.hasSelection())
            cursor.mergeCharFormat(ToQtFormat(cf));
        else
            m_edit->mergeCurrentCharFormat(ToQtFormat(cf));
    });
    return TRUE;
}

BOOL CRichEditCtrl::SetWordCharFormat(const CHARFORMAT2W& cf)
{
    return SetSelectionCharFormat(cf);
}

BOOL CRichEditCtrl::SetRangeCharFormat(long nStart, long nEnd, const CHARFORMAT2W& cf)
{
    if (!m_edit || nStart < 0 || nEnd <= nStart)
        return FALSE;
    BOOL done = FALSE;
    OnUiThread([&] {
        const long size = m_edit->document()->characterCount() - 1;
        const long end = std::min(nEnd, size);
        if (nStart >= end)
            return;
        QTextCursor cursor(m_edit->document());
        cursor.setPosition(static_cast<int>(nStart));
        cursor.setPosition(static_cast<int>(end), QTextCursor::KeepAnchor);
        cursor.mergeCharFormat(ToQtFormat(cf));
        done = TRUE;
    });
    return done;
}

DWORD CRichEditCtrl::GetSelectionCharFormat(CHARFORMAT2W& cf) const
{
    cf = CHARFORMAT2W{};
    if (!m_edit)
        return 0;
    OnUiThread([&] {
        QTextCharFormat defaults;
        defaults.setFont(m_edit->document()->defaultFont());
        defaults.setForeground(m_edit->palette().color(QPalette::Text));
        const QTextCursor cursor = m_edit->textCursor();
        if (!cursor.hasSelection()) {
            cf = FromQtFormat(m_edit->currentCharFormat(), defaults);
            return;
        }
        const int start = cursor.selectionStart();
        const int end = cursor.selectionEnd();
        bool first = true;
        for (QTextBlock block = m_edit->document()->findBlock(start); block.isValid() && block.position() < end;
             block = block.next()) {
            for (auto it = block.begin(); !it.atEnd(); ++it) {
                const QTextFragment fragment = it.fragment();
                if (fragment.position() + fragment.length() <= start || fragment.position() >= end)
                    continue;
                const CHARFORMAT2W next = FromQtFormat(fragment.charFormat(), defaults);
                if (first)
                    cf = next;
                else
                    NarrowMask(cf, next);
                first = false;
            }
        }
        if (first)
            cf = FromQtFormat(m_edit->currentCharFormat(), defaults);
    });
    return cf.dwMask;
}

int CRichEditCtrl::GetLineCount() const
{
    int count = 1;
    if (m_edit)
        OnUiThread([&] { count = m_edit->document()->blockCount(); });
    return count;
}

int CRichEditCtrl::LineIndex(int nLine) const
{
    int index = -1;
    if (!m_edit)
        return nLine <= 0 ? 0 : -1;
    OnUiThread([&] {
        const QTextBlock block =
            nLine < 0 ? m_edit->textCursor().block() : m_edit->document()->findBlockByNumber(nLine);
        index = block.isValid() ? block.position() : -1;
    });
    return index;
}

int CRichEditCtrl::LineLength(int nChar) const
{
    int length = 0;
    if (!m_edit)
        return 0;
    OnUiThread([&] {
        const QTextBlock block =
            nChar < 0 ? m_edit->textCursor().block() : m_edit->document()->findBlock(static_cast<int>(nChar));
        length = block.isValid() ? block.length() - 1 : 0;
    });
    return length;
}

int CRichEditCtrl::GetLine(int nIndex, LPWSTR lpszBuffer, int nMaxLength) const
{
    if (!m_edit || !lpszBuffer || nMaxLength <= 0 || nIndex < 0)
        return 0;
    int copied = 0;
    OnUiThread([&] {
        const QTextBlock block = m_edit->document()->findBlockByNumber(nIndex);
        if (!block.isValid())
            return;
        QString text = block.text();
        if (block.next().isValid())
            text += QChar(u'\r');
        copied = static_cast<int>(std::min<qsizetype>(text.size(), nMaxLength));
        text.left(copied).toWCharArray(lpszBuffer);
    });
    return copied;
}

long CRichEditCtrl::LineFromChar(long nIndex) const
{
    long line = 0;
    if (!m_edit)
        return 0;
    OnUiThread([&] {
        const QTextDocument* document = m_edit->document();
        const long position =
            nIndex < 0 ? m_edit->textCursor().selectionStart() : std::min<long>(nIndex, document->characterCount() - 1);
        line = document->findBlock(static_cast<int>(position)).blockNumber();
    });
    return line;
}

std::wstring CRichEditCtrl::GetTextRange(long nFirst, long nLast) const
{
    std::wstring text;
    if (!m_edit)
        return text;
    OnUiThread([&] {
        const QTextDocument* document = m_edit->document();
        const long size = document->characterCount() - 1;
        const long first = std::clamp<long>(nFirst, 0, size);
        const long last = nLast < 0 ? size : std::clamp<long>(nLast, first, size);
        if (last <= first)
            return;
        if (last - first <= 256) {
            // A short range: the blocks it touches only.
            QTextCursor cursor(const_cast<QTextDocument*>(document));
            cursor.setPosition(static_cast<int>(first));
            cursor.setPosition(static_cast<int>(last), QTextCursor::KeepAnchor);
            const QString part = cursor.selectedText();
            text.resize(static_cast<std::size_t>(part.size()));
            for (qsizetype i = 0; i < part.size(); ++i)
                text[static_cast<std::size_t>(i)] = part[i] == QChar::ParagraphSeparator ? L'\r' : part[i].unicode();
            return;
        }
        // The raw text has one character per position, U+2029 for each paragraph break.
        const QString raw = document->toRawText();
        text.resize(static_cast<std::size_t>(last - first));
        for (long i = first; i < last; ++i) {
            const QChar c = raw[i];
            text[static_cast<std::size_t>(i - first)] = c == QChar::ParagraphSeparator ? L'\r' : c.unicode();
        }
    });
    return text;
}

int CRichEditCtrl::GetFirstVisibleLine() const
{
    int line = 0;
    if (!m_edit)
        return 0;
    OnUiThread([&] {
        // The last paragraph whose top is at or above the view's top. Asking for a paragraph's
        // box lays the text out up to it, so this holds while a lazy layout is under way; the
        // search gallops from the start so that it lays out little more than the view needs.
        QTextDocument* document = m_edit->document();
        QAbstractTextDocumentLayout* layout = document->documentLayout();
        const qreal top = m_edit->verticalScrollBar()->value();
        const auto topOf = [&](int number) {
            return layout->blockBoundingRect(document->findBlockByNumber(number)).top();
        };
        const int last = document->blockCount() - 1;
        int low = 0;
        int high = 1;
        while (high < last && topOf(high) <= top) {
            low = high;
            high *= 2;
        }
        high = std::min(high, last);
        while (low < high) {
            const int middle = (low + high + 1) / 2;
            if (topOf(middle) <= top)
                low = middle;
            else
                high = middle - 1;
        }
        line = low;
    });
    return line;
}

BOOL CRichEditCtrl::LineScroll(int nLines, int nChars)
{
    if (!m_edit)
        return FALSE;
    OnUiThread([&] {
        if (nLines == 0)
            return;
        QTextDocument* document = m_edit->document();
        const int first = GetFirstVisibleLine();
        const int target = std::clamp(first + nLines, 0, document->blockCount() - 1);
        const QTextBlock block = document->findBlockByNumber(target);
        const QRectF box = document->documentLayout()->blockBoundingRect(block);
        QScrollBar* bar = m_edit->verticalScrollBar();
        bar->setValue(std::clamp(static_cast<int>(box.top()), bar->minimum(), bar->maximum()));
    });
    return TRUE;
}

void CRichEditCtrl::GetRect(LPRECT lpRect) const
{
    if (!lpRect)
        return;
    *lpRect = RECT{};
    if (!m_edit)
        return;
    OnUiThread([&] {
        QRect area = m_edit->viewport()->geometry();
        const int margin = static_cast<int>(m_edit->document()->documentMargin());
        area.adjust(margin, margin, -margin, -margin);
        *lpRect = RECT{area.left(), area.top(), area.right() + 1, area.bottom() + 1};
    });
}

int CRichEditCtrl::CharFromPos(POINT pt) const
{
    int position = 0;
    if (!m_edit)
        return 0;
    OnUiThread([&] {
        const QPoint inViewport = QPoint(pt.x, pt.y) - m_edit->viewport()->pos();
        position = m_edit->cursorForPosition(inViewport).position();
    });
    return position;
}

long CRichEditCtrl::StreamIn(int nFormat, EDITSTREAM& es)
{
    es.dwError = 0;
    if (!m_edit || (nFormat & SF_TEXT) == 0 || !es.pfnCallback)
        return 0;
    std::string bytes;
    std::vector<BYTE> buffer(4096);
    while (static_cast<long>(bytes.size()) < kMaxStreamBytes) {
        LONG read = 0;
        const auto want = static_cast<LONG>(
            std::min<long>(static_cast<long>(buffer.size()), kMaxStreamBytes - static_cast<long>(bytes.size())));
        const DWORD error = es.pfnCallback(es.dwCookie, buffer.data(), want, &read);
        if (error != 0) {
            es.dwError = error;
            break;
        }
        if (read <= 0)
            break;
        bytes.append(reinterpret_cast<const char*>(buffer.data()), static_cast<std::size_t>(std::min(read, want)));
    }
    QString text = QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QChar(u'\r'), QChar(u'\n'));
    long count = 0;
    OnUiThread([&] {
        m_edit->setPlainText(text);
        count = m_edit->document()->characterCount() - 1;
    });
    return count;
}

bool CRichEditCtrl::IsControlHeldForKey() const
{
    if (m_offeredKey)
        return (m_offeredKey->modifiers() & Qt::ControlModifier) != 0;
    return ::GetKeyState(static_cast<int>(VK_CONTROL)) < 0;
}

bool CRichEditCtrl::TakesKey(const QKeyEvent& event) const
{
    // Keys that edit or move in an editable text; the others (a read-only text, Escape,
    // function keys, Alt, shortcuts of other windows) go their usual way, up to the parents.
    if (!m_edit || m_edit->isReadOnly() || (event.modifiers() & Qt::AltModifier))
        return false;
    const int key = event.key();
    if (event.modifiers() & Qt::ControlModifier) {
        switch (key) {
        case Qt::Key_A:
        case Qt::Key_C:
        case Qt::Key_V:
        case Qt::Key_X:
        case Qt::Key_Y:
        case Qt::Key_Z:
        case Qt::Key_Left:
        case Qt::Key_Right:
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_Home:
        case Qt::Key_End:
        case Qt::Key_Backspace:
        case Qt::Key_Delete:
            return true;
        default:
            return false;
        }
    }
    switch (key) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return !m_edit->tabChangesFocus() && key == Qt::Key_Tab;
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return true;
    default:
        break;
    }
    const QString chars = CharsOfKey(event);
    return !chars.isEmpty() && chars[0].unicode() >= 0x20;
}

void CRichEditCtrl::OfferKey(QKeyEvent* event)
{
    const QString chars = CharsOfKey(*event);
    QKeyEvent* outerKey = m_offeredKey;
    const bool outerEnters = m_offeredKeyEntersText;
    m_offeredKey = event;
    // Characters from Tab, Enter and up are the typing's; the others (Backspace, Ctrl
    // with a letter) leave the key to the widget.
    m_offeredKeyEntersText = !chars.isEmpty() && (chars[0].unicode() >= 0x20 || chars[0] == u'\t' || chars[0] == u'\r');
    auto bits = static_cast<LPARAM>(1 | ((event->nativeScanCode() & 0xFF) << 16));
    if (event->isAutoRepeat())
        bits |= LPARAM{1} << 30;
    const QPointer<QTextEdit> edit = m_edit;
    if (const unsigned vkey = kez::ui::ListCtrlBridge::VirtualKeyOf(event->key()); vkey != 0)
        SendMessage(WM_KEYDOWN, vkey, bits);
    else if (!m_offeredKeyEntersText && edit)
        // A key without a virtual code of ours that enters nothing: the widget's own.
        static_cast<QObject*>(edit.data())->event(event);
    for (const QChar c : chars) {
        if (!edit || !m_hWnd)
            break;
        SendMessage(WM_CHAR, c.unicode(), bits);
    }
    if (edit) {
        m_offeredKey = outerKey;
        m_offeredKeyEntersText = outerEnters;
    }
}

void CRichEditCtrl::DefaultKeyDown(WPARAM vkey)
{
    if (!m_edit)
        return;
    if (m_offeredKey) {
        if (!m_offeredKeyEntersText)
            static_cast<QObject*>(m_edit)->event(m_offeredKey);
        return;
    }
    // A key sent as a message: the editing keys that do something by themselves.
    OnUiThread([&] {
        if (m_edit->isReadOnly() && vkey != 'C')
            return;
        QTextCursor cursor = m_edit->textCursor();
        if (vkey == VK_DELETE) {
            cursor.deleteChar();
        } else if (vkey == VK_BACK) {
            cursor.deletePreviousChar();
        } else if (vkey == 'V' && IsControlHeldForKey()) {
            m_edit->paste();
            return;
        } else {
            return;
        }
        m_edit->setTextCursor(cursor);
    });
}

void CRichEditCtrl::DefaultChar(wchar_t ch)
{
    if (!m_edit)
        return;
    OnUiThread([&] {
        if (m_edit->isReadOnly())
            return;
        QString text;
        if (ch == L'\r' || ch == L'\n')
            text = QStringLiteral("\n");
        else if (ch == L'\t' || ch >= 0x20)
            text = QString::fromWCharArray(&ch, 1);
        if (text.isEmpty())
            return;
        // The edit's own cursor carries the typing format.
        QTextCursor cursor = m_edit->textCursor();
        cursor.insertText(text);
        m_edit->setTextCursor(cursor);
    });
}

LRESULT CRichEditCtrl::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CREATE:
        InstallKeyFilter();
        return CWnd::DefWindowProc(message, wParam, lParam);
    case WM_KEYDOWN:
    case WM_CHAR:
        // For a key the widget handles itself, the widget goes on with it.
        if (m_passedKey)
            return CWnd::DefWindowProc(message, wParam, lParam);
        if (message == WM_KEYDOWN)
            DefaultKeyDown(wParam);
        else
            DefaultChar(static_cast<wchar_t>(wParam));
        return 0;
    case WM_GETDLGCODE:
        return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_SETREDRAW:
        // While painting is off, the changes form one edit: one layout pass and one undo
        // step when painting resumes.
        if (m_edit) {
            OnUiThread([&] {
                if (wParam == FALSE && !m_batch) {
                    m_batch = std::make_unique<QTextCursor>(m_edit->document());
                    m_batch->beginEditBlock();
                } else if (wParam != FALSE && m_batch) {
                    m_batch->endEditBlock();
                    m_batch.reset();
                }
            });
        }
        return CWnd::DefWindowProc(message, wParam, lParam);
    case WM_PASTE:
        if (m_edit)
            OnUiThread([&] { m_edit->paste(); });
        return 0;
    case WM_COPY:
        if (m_edit)
            OnUiThread([&] { m_edit->copy(); });
        return 0;
    case WM_CUT:
        if (m_edit)
            OnUiThread([&] { m_edit->cut(); });
        return 0;
    default:
        return CWnd::DefWindowProc(message, wParam, lParam);
    }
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
    case EM_SETCHARFORMAT:
        if (!lParam)
            return FALSE;
        if (wParam & SCF_ALL)
            return SetRangeCharFormat(0, GetTextLength(), *reinterpret_cast<const CHARFORMAT2W*>(lParam));
        if (wParam & SCF_SELECTION)
            return SetSelectionCharFormat(*reinterpret_cast<const CHARFORMAT2W*>(lParam));
        return SetDefaultCharFormat(*reinterpret_cast<const CHARFORMAT2W*>(lParam));
    case EM_GETCHARFORMAT:
        if (!lParam)
            return 0;
        return static_cast<LRESULT>(wParam == SCF_DEFAULT
                                        ? GetDefaultCharFormat(*reinterpret_cast<CHARFORMAT2W*>(lParam))
                                        : GetSelectionCharFormat(*reinterpret_cast<CHARFORMAT2W*>(lParam)));
    case EM_GETLINECOUNT:
        return GetLineCount();
    case EM_LINEINDEX:
        return LineIndex(static_cast<int>(static_cast<LONG_PTR>(wParam)));
    case EM_LINELENGTH:
        return LineLength(static_cast<int>(static_cast<LONG_PTR>(wParam)));
    case EM_GETLINE: {
        // The buffer's first word holds its size, as the message expects.
        auto* buffer = reinterpret_cast<LPWSTR>(lParam);
        return buffer ? GetLine(static_cast<int>(wParam), buffer, static_cast<int>(static_cast<WORD>(buffer[0]))) : 0;
    }
    case EM_LINEFROMCHAR:
    case EM_EXLINEFROMCHAR:
        return LineFromChar(static_cast<long>(static_cast<LONG_PTR>(message == EM_LINEFROMCHAR ? wParam : lParam)));
    case EM_GETFIRSTVISIBLELINE:
        return GetFirstVisibleLine();
    case EM_LINESCROLL:
        return LineScroll(static_cast<int>(static_cast<LONG_PTR>(lParam)), static_cast<int>(wParam));
    case EM_GETRECT:
        GetRect(reinterpret_cast<LPRECT>(lParam));
        return 0;
    case EM_CHARFROMPOS:
        return lParam ? CharFromPos(*reinterpret_cast<const POINT*>(lParam)) : 0;
    case EM_STREAMIN:
        return lParam ? StreamIn(static_cast<int>(wParam), *reinterpret_cast<EDITSTREAM*>(lParam)) : 0;
    default:
        return CWnd::WindowProc(message, wParam, lParam);
    }
}
