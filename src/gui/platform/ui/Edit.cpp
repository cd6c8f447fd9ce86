#include "gui/platform/ui/Edit.h"

#include "base/platform/win/Messages.h"
#include "gui/platform/ui/ControlColors.h"
#include "gui/platform/ui/ListCtrlBridge.h"
#include "gui/platform/ui/UiThread.h"

#include <QApplication>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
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

    State validate(QString& input, int&) const override
    {
        const SEditLimits& l = *m_limits;
        if (l.limit > 0 && input.size() > l.limit && input.size() > l.lineLength)
            return Invalid;
        return Acceptable;
    }

private:
    std::shared_ptr<const SEditLimits> m_limits;
};

// The characters a key press enters, as WM_CHAR codes; empty for other keys.
QString CharsOfKey(const QKeyEvent& event, bool multiLine)
{
    const Qt::KeyboardModifiers modifiers = event.modifiers();
    const bool ctrl = (modifiers & Qt::ControlModifier) != 0;
    const bool alt = (modifiers & Qt::AltModifier) != 0;
    const int key = event.key();
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    if (ctrl && !alt) {
        if (key >= Qt::Key_A && key <= Qt::Key_Z)
            return QString(QChar(static_cast<char16_t>(key - Qt::Key_A + 1)));
        if (enter && multiLine)
            return QStringLiteral("\n");
        return QString();
    }
    if (key == Qt::Key_Backspace)
        return QStringLiteral("\b");
    if (enter)
        return multiLine ? QStringLiteral("\r") : QString();
    QString chars;
    for (const QChar c : event.text())
        if (c.unicode() >= 0x20 && c.unicode() != 0x7F)
            chars += c;
    return chars;
}

} // namespace

namespace kez::ui {

// Offers the characters of key presses to the edit's window before the widget sees them.
class EditKeyFilter : public QObject
{
public:
    EditKeyFilter(CEdit* edit, QObject* parent) : QObject(parent), m_edit(edit) {}
    void Detach() { m_edit = nullptr; }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!m_edit || !m_edit->GetSafeHwnd())
            return QObject::eventFilter(watched, event);
        if (event->type() == QEvent::InputMethod)
            return FilterCommit(*static_cast<QInputMethodEvent*>(event));
        if (event->type() != QEvent::KeyPress)
            return QObject::eventFilter(watched, event);
        // The whole key press is handled here, the window's messages first, so that it
        // reaches the window once, with the platform's character codes. What the window
        // takes counts as accepted.
        event->accept();
        const auto& key = *static_cast<QKeyEvent*>(event);
        auto bits = static_cast<LPARAM>(1 | ((key.nativeScanCode() & 0xFF) << 16));
        if (key.isAutoRepeat())
            bits |= LPARAM{1} << 30;
        if (const unsigned vkey = ListCtrlBridge::VirtualKeyOf(key.key());
            vkey != 0 && !m_edit->Offer(WM_KEYDOWN, vkey, bits, false))
            return true;
        if (!m_edit || !m_edit->GetSafeHwnd())
            return true;
        if (key.key() == Qt::Key_Insert && key.modifiers() == Qt::ShiftModifier) {
            m_edit->SendMessage(WM_PASTE);
            return true;
        }
        const QString chars = CharsOfKey(key, m_edit->m_plain != nullptr);
        if (chars.size() == 1) {
            const wchar_t ch = chars[0].unicode();
            if (!m_edit->Offer(WM_CHAR, ch, bits, (key.modifiers() & Qt::ControlModifier) != 0))
                return true;
            // The clipboard keys go through their messages, so a window can refuse them.
            const UINT command = ch == 3 ? WM_COPY : ch == 22 ? WM_PASTE : ch == 24 ? WM_CUT : ch == 26 ? WM_UNDO : 0;
            if (command) {
                if (m_edit && m_edit->GetSafeHwnd())
                    m_edit->SendMessage(command);
                return true;
            }
        } else if (chars.size() > 1) {
            // Several characters at once: the accepted ones are typed.
            std::wstring accepted;
            for (const QChar c : chars) {
                if (!m_edit || !m_edit->GetSafeHwnd())
                    return true;
                if (m_edit->Offer(WM_CHAR, c.unicode(), bits, false))
                    accepted += static_cast<wchar_t>(c.unicode());
            }
            if (m_edit && !accepted.empty())
                m_edit->ReplaceSel(accepted.c_str(), TRUE);
            return true;
        }
        // The widget's own handling, past the other filters; a key it leaves unaccepted
        // goes on to the parents (a dialog's Enter and Escape).
        if (m_edit && m_edit->GetSafeHwnd())
            static_cast<QObject*>(watched)->event(event);
        return true;
    }

private:
    // Text an input method commits is offered as typed characters too.
    bool FilterCommit(const QInputMethodEvent& event)
    {
        const QString commit = event.commitString();
        if (commit.isEmpty())
            return false;
        std::wstring accepted;
        bool refused = false;
        for (const QChar c : commit) {
            if (!m_edit || !m_edit->GetSafeHwnd())
                return true;
            if (m_edit->Offer(WM_CHAR, c.unicode(), 1, false))
                accepted += static_cast<wchar_t>(c.unicode());
            else
                refused = true;
        }
        if (!refused)
            return false;
        if (m_edit && !accepted.empty())
            m_edit->ReplaceSel(accepted.c_str(), TRUE);
        return true;
    }

    CEdit* m_edit;
};

} // namespace kez::ui

CEdit::~CEdit()
{
    if (m_keyFilter)
        static_cast<kez::ui::EditKeyFilter*>(m_keyFilter.data())->Detach();
    if (QWidget* widget = m_line ? static_cast<QWidget*>(m_line) : static_cast<QWidget*>(m_plain))
        QObject::disconnect(widget, nullptr, nullptr, nullptr);
}

UINT CEdit::ColorMessageOf(const CWnd& control)
{
    // A read-only or disabled edit asks as a static does.
    const auto* edit = dynamic_cast<const CEdit*>(&control);
    const bool readOnly =
        edit && ((edit->m_line && edit->m_line->isReadOnly()) || (edit->m_plain && edit->m_plain->isReadOnly()));
    const QWidget* widget = control.GetWidget();
    const bool enabled = widget && widget->isEnabled();
    return kez::ui::ToMessage(!readOnly && enabled ? kez::ui::ControlColorMessage::Edit
                                                   : kez::ui::ControlColorMessage::Static);
}

template <class F> void CEdit::OnUiThread(F&& fn) const
{
    if (kez::ui::IsUiThread())
        fn();
    else
        kez::ui::RunOnUiThread(fn);
}

void CEdit::OnAttachWidget(QWidget* widget)
{
    for (QObject* old : {static_cast<QObject*>(m_line), static_cast<QObject*>(m_plain)}) {
        if (old)
            QObject::disconnect(old, nullptr, old, nullptr);
    }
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
    if (m_line && !m_line->validator())
        m_line->setValidator(new LengthLimit(m_line, m_limits));
    HookWidget();
}

void CEdit::HookWidget()
{
    if (m_keyFilter) {
        static_cast<kez::ui::EditKeyFilter*>(m_keyFilter.data())->Detach();
        m_keyFilter = nullptr;
    }
    QWidget* widget = m_line ? static_cast<QWidget*>(m_line) : static_cast<QWidget*>(m_plain);
    if (!widget || !m_hWnd)
        return;
    // Dropped text would pass by the character check; a registered drop target accepts
    // drops again.
    if (!widget->property("kezDropTarget").toBool()) {
        widget->setAcceptDrops(false);
        if (m_plain)
            m_plain->viewport()->setAcceptDrops(false);
    }
    // Installed after the window's own event bridge, so it sees key presses first.
    m_keyFilter = new kez::ui::EditKeyFilter(this, widget);
    widget->installEventFilter(m_keyFilter);
    widget->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(widget, &QWidget::customContextMenuRequested, widget,
                     [this](const QPoint& pos) { ShowContextMenu(pos); });
    kez::ui::AskColorsBeforePaint(*this, m_plain ? *m_plain->viewport() : *widget, &CEdit::ColorMessageOf);
}

QWidget* CEdit::CreateWidget(const CREATESTRUCT& cs, QWidget* parentWidget)
{
    const QString initial = cs.lpszName ? QString::fromWCharArray(cs.lpszName) : QString();
    if (cs.style & ES_MULTILINE) {
        auto* plain = new QPlainTextEdit(parentWidget);
        plain->setPlainText(initial);
        plain->setReadOnly((cs.style & ES_READONLY) != 0);
        plain->setLineWrapMode((cs.style & ES_AUTOHSCROLL) ? QPlainTextEdit::NoWrap : QPlainTextEdit::WidgetWidth);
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
    if (cs.style & ES_CENTER)
        line->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    else if (cs.style & ES_RIGHT)
        line->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_limits->lineLength = static_cast<int>(initial.size());
    line->setValidator(new LengthLimit(line, m_limits));
    QObject::connect(line, &QLineEdit::textChanged, line, [this](const QString& text) {
        m_limits->lineLength = static_cast<int>(text.size());
        NotifyParent(EN_CHANGE);
    });
    m_line = line;
    return line;
}

void CEdit::NotifyParent(WORD code)
{
    // Text set while the widget is made precedes the handle; the platform sends nothing then.
    const CWnd* parent = GetParent();
    if (!m_hWnd || m_trimming || !parent || !parent->GetSafeHwnd())
        return;
    ::SendMessageW(parent->GetSafeHwnd(), WM_COMMAND, MAKEWPARAM(static_cast<WORD>(GetDlgCtrlID()), code),
                   reinterpret_cast<LPARAM>(m_hWnd));
}

void CEdit::TrimUserInsertion(int position, int added)
{
    if (m_trimming || m_limits->limit <= 0 || added <= 0 || !m_plain)
        return;
    QTextDocument* document = m_plain->document();
    // characterCount counts the final paragraph separator the text does not hold.
    const int excess = document->characterCount() - 1 - m_limits->limit;
    if (excess <= 0)
        return;
    const int cut = std::min(excess, added);
    m_trimming = true;
    QTextCursor cursor(document);
    cursor.setPosition(position + added - cut);
    cursor.setPosition(position + added, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    m_trimming = false;
    QApplication::beep();
}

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
        if (m_line) {
            m_line->setText(text);
            // As on the platform, the caret goes to the start: a narrow field shows the
            // beginning of the text.
            m_line->setCursorPosition(0);
        } else if (m_plain) {
            // Set text is not cut to the limit; only what the user enters is.
            m_trimming = true;
            m_plain->setPlainText(text);
            m_trimming = false;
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
        if (end < 0 || end > size)
            end = size;
        start = std::min(start, size);
        if (m_line) {
            m_line->setSelection(start, end - start);
        } else if (m_plain) {
            QTextCursor cursor = m_plain->textCursor();
            cursor.setPosition(start);
            cursor.setPosition(end, QTextCursor::KeepAnchor);
            m_plain->setTextCursor(cursor);
        }
    });
}

void CEdit::SetSel(DWORD dwSelection, BOOL bNoScroll)
{
    SetSel(static_cast<SHORT>(LOWORD(dwSelection)), static_cast<SHORT>(HIWORD(dwSelection)), bNoScroll);
}

void CEdit::GetSel(int& nStartChar, int& nEndChar) const
{
    nStartChar = 0;
    nEndChar = 0;
    OnUiThread([&] {
        if (m_line) {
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
    OnUiThread([&] { m_limits->limit = std::max(nChars, 0); });
}

UINT CEdit::GetLimitText() const
{
    int limit = 0;
    OnUiThread([&] { limit = m_limits->limit; });
    return limit > 0 ? static_cast<UINT>(limit) : static_cast<UINT>(INT_MAX - 1);
}

LRESULT CEdit::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case EM_GETSEL: {
        int start = 0;
        int end = 0;
        GetSel(start, end);
        if (wParam)
            *reinterpret_cast<DWORD*>(wParam) = static_cast<DWORD>(start);
        if (lParam)
            *reinterpret_cast<DWORD*>(lParam) = static_cast<DWORD>(end);
        return static_cast<LRESULT>(GetSel());
    }
    case EM_SETSEL:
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
    case EM_CANUNDO:
        return CanUndo();
    case EM_SETCUEBANNER:
        return SetCueBanner(reinterpret_cast<LPCWSTR>(lParam));
    case EM_GETCUEBANNER: {
        auto* buffer = reinterpret_cast<LPWSTR>(wParam);
        const auto size = static_cast<int>(lParam);
        if (!buffer || size <= 0)
            return FALSE;
        const std::wstring text = GetCueBanner();
        const auto count = std::min<std::size_t>(text.size(), static_cast<std::size_t>(size - 1));
        text.copy(buffer, count);
        buffer[count] = L'\0';
        return TRUE;
    }
    case EM_SCROLLCARET:
        ScrollCaret();
        return TRUE;
    case EM_CHARFROMPOS:
        return CharFromPos(CPoint(static_cast<SHORT>(LOWORD(static_cast<DWORD_PTR>(lParam))),
                                  static_cast<SHORT>(HIWORD(static_cast<DWORD_PTR>(lParam)))));
    case EM_GETRECT:
        GetRect(reinterpret_cast<LPRECT>(lParam));
        return 0;
    case WM_CREATE:
        HookWidget();
        return CWnd::WindowProc(message, wParam, lParam);
    default:
        return CWnd::WindowProc(message, wParam, lParam);
    }
}

bool CEdit::Offer(UINT message, WPARAM wParam, LPARAM lParam, bool control)
{
    const UINT offering = m_offering;
    const bool reached = m_offerReachedDefault;
    const bool withControl = m_offeredWithControl;
    m_offering = message;
    m_offerReachedDefault = false;
    m_offeredWithControl = control;
    SendMessage(message, wParam, lParam);
    const bool accepted = m_offerReachedDefault;
    m_offering = offering;
    m_offerReachedDefault = reached;
    m_offeredWithControl = withControl;
    return accepted;
}

bool CEdit::IsControlHeldForChar() const
{
    if (m_offering == WM_CHAR)
        return m_offeredWithControl;
    return (QGuiApplication::queryKeyboardModifiers() & Qt::ControlModifier) != 0;
}

void CEdit::TypeChar(wchar_t ch)
{
    OnUiThread([&] {
        if ((m_line && m_line->isReadOnly()) || (m_plain && m_plain->isReadOnly()))
            return;
        if (ch == 8) {
            if (m_line)
                m_line->backspace();
            else if (m_plain)
                m_plain->textCursor().deletePreviousChar();
            return;
        }
        if (ch == 13 || ch == 10) {
            if (m_plain)
                ReplaceSel(L"\n", TRUE);
            return;
        }
        if (ch < 0x20)
            return;
        const wchar_t text[2] = {ch, 0};
        ReplaceSel(text, TRUE);
    });
}

void CEdit::ShowContextMenu(const QPoint& pos)
{
    QWidget* widget = GetWidget();
    if (!widget || !m_hWnd)
        return;
    const bool readOnly = (m_line && m_line->isReadOnly()) || (m_plain && m_plain->isReadOnly());
    int start = 0;
    int end = 0;
    GetSel(start, end);
    const bool selection = start != end;
    QMenu menu(widget);
    const HWND self = m_hWnd;
    const auto send = [self](UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
        if (CWnd* wnd = CWnd::FromHandlePermanent(self))
            wnd->SendMessage(message, wParam, lParam);
    };
    menu.addAction(QObject::tr("&Undo"), [send] { send(WM_UNDO); })->setEnabled(!readOnly && CanUndo());
    menu.addSeparator();
    menu.addAction(QObject::tr("Cu&t"), [send] { send(WM_CUT); })->setEnabled(!readOnly && selection);
    menu.addAction(QObject::tr("&Copy"), [send] { send(WM_COPY); })->setEnabled(selection);
    menu.addAction(QObject::tr("&Paste"), [send] { send(WM_PASTE); })->setEnabled(!readOnly);
    menu.addAction(QObject::tr("&Delete"), [send] { send(WM_CLEAR); })->setEnabled(!readOnly && selection);
    menu.addSeparator();
    menu.addAction(QObject::tr("Select &All"), [send] { send(EM_SETSEL, 0, static_cast<LPARAM>(-1)); });
    menu.exec(widget->mapToGlobal(pos));
}

void CEdit::Undo()
{
    OnUiThread([&] {
        if (m_line)
            m_line->undo();
        else if (m_plain)
            m_plain->undo();
    });
}

BOOL CEdit::CanUndo() const
{
    bool can = false;
    OnUiThread([&] {
        if (m_line)
            can = m_line->isUndoAvailable();
        else if (m_plain)
            can = m_plain->document()->isUndoAvailable();
    });
    return can ? TRUE : FALSE;
}

void CEdit::Copy()
{
    OnUiThread([&] {
        if (m_line)
            m_line->copy();
        else if (m_plain)
            m_plain->copy();
    });
}

void CEdit::Cut()
{
    OnUiThread([&] {
        if (m_line)
            m_line->cut();
        else if (m_plain)
            m_plain->cut();
    });
}

void CEdit::Paste()
{
    OnUiThread([&] {
        if (m_line)
            m_line->paste();
        else if (m_plain)
            m_plain->paste();
    });
}

void CEdit::Clear()
{
    OnUiThread([&] {
        if (m_line && !m_line->isReadOnly())
            m_line->del();
        else if (m_plain && !m_plain->isReadOnly())
            m_plain->textCursor().removeSelectedText();
    });
}

BOOL CEdit::SetCueBanner(LPCWSTR lpszText)
{
    if (!m_line && !m_plain)
        return FALSE;
    OnUiThread([&] {
        const QString text = QString::fromWCharArray(lpszText ? lpszText : L"");
        if (m_line)
            m_line->setPlaceholderText(text);
        else
            m_plain->setPlaceholderText(text);
    });
    return TRUE;
}

std::wstring CEdit::GetCueBanner() const
{
    std::wstring text;
    OnUiThread([&] {
        if (m_line)
            text = m_line->placeholderText().toStdWString();
        else if (m_plain)
            text = m_plain->placeholderText().toStdWString();
    });
    return text;
}

void CEdit::ScrollCaret()
{
    OnUiThread([&] {
        if (m_plain)
            m_plain->ensureCursorVisible();
        // Setting the cursor again would drop a selection, whose end is kept in view anyway.
        else if (m_line && !m_line->hasSelectedText())
            m_line->setCursorPosition(m_line->cursorPosition());
    });
}

int CEdit::CharFromPos(CPoint pt) const
{
    int answer = 0;
    OnUiThread([&] {
        if (m_line) {
            answer = std::clamp(m_line->cursorPositionAt(QPoint(pt.x, pt.y)), 0, 0xFFFF);
        } else if (m_plain) {
            const QPoint inViewport = m_plain->viewport()->mapFrom(m_plain, QPoint(pt.x, pt.y));
            const QTextCursor cursor = m_plain->cursorForPosition(inViewport);
            const int position = std::clamp(cursor.position(), 0, 0xFFFF);
            const int line = std::clamp(cursor.blockNumber(), 0, 0xFFFF);
            answer = position | (line << 16);
        }
    });
    return answer;
}

CRect CEdit::GetCaretRect() const
{
    CRect rect;
    OnUiThread([&] {
        const QWidget* widget = GetWidget();
        if (!widget)
            return;
        const QRect caret = widget->inputMethodQuery(Qt::ImCursorRectangle).toRect();
        rect = CRect(caret.left(), caret.top(), caret.right() + 1, caret.bottom() + 1);
    });
    return rect;
}

void CEdit::GetRect(LPRECT lpRect) const
{
    if (!lpRect)
        return;
    *lpRect = RECT{};
    OnUiThread([&] {
        QRect area;
        if (m_line) {
            const QMargins margins = m_line->textMargins();
            area = m_line->contentsRect().marginsRemoved(margins);
        } else if (m_plain) {
            area = m_plain->viewport()->geometry();
            const int margin = static_cast<int>(m_plain->document()->documentMargin());
            area.adjust(margin, margin, -margin, -margin);
        }
        *lpRect = RECT{area.left(), area.top(), area.right() + 1, area.bottom() + 1};
    });
}

LRESULT CEdit::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CHAR:
    case WM_KEYDOWN:
        if (m_offering == message) {
            // The key's own handling follows in the widget.
            m_offerReachedDefault = true;
            return 0;
        }
        if (message == WM_CHAR)
            TypeChar(static_cast<wchar_t>(wParam));
        return CWnd::DefWindowProc(message, wParam, lParam);
    case WM_COPY:
        Copy();
        return 0;
    case WM_CUT:
        Cut();
        return 0;
    case WM_PASTE:
        Paste();
        return 0;
    case WM_CLEAR:
        Clear();
        return 0;
    case WM_UNDO:
    case EM_UNDO: {
        const BOOL could = CanUndo();
        Undo();
        return could;
    }
    default:
        return CWnd::DefWindowProc(message, wParam, lParam);
    }
}
