#pragma once

#include "gui/platform/ui/ControlDefs.h"
#include "gui/platform/ui/Gdi.h"
#include "gui/platform/ui/Wnd.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QString>

#include <memory>
#include <string>

class QLineEdit;
class QPlainTextEdit;
class QObject;

namespace kez::ui {
class EditKeyFilter;
}

// The user-entry limit of an edit and the length of its text at the last change.
struct SEditLimits
{
    int limit = 0;
    int lineLength = 0;
};

// An edit control: a line edit, or a plain-text editor with ES_MULTILINE. Positions
// count UTF-16 code units, as the platform's do. Every change of the text, by the user
// or by a member, sends EN_CHANGE to the parent as WM_COMMAND with the control's id.
// Before painting it asks its parent for its colours: with the edit colour message while
// it is writable and enabled, else with the static one.
//
// A key press that enters a character (text, backspace, Ctrl with a letter as the codes
// 1 to 26, return in a multi-line edit) reaches WindowProc first as WM_CHAR; the
// character takes effect only when the message comes to DefWindowProc, so a window that
// answers it itself refuses it. Ctrl+V and Shift+Insert, as the context menu's commands,
// go through WM_PASTE (and the other clipboard messages). Text an input method commits
// is offered the same way. Dropped text is not taken unless a drop target is registered.
class CEdit : public CWnd
{
public:
    CEdit() = default;
    ~CEdit() override;

    // The widget's text; CWnd's own text is only the window title.
    void SetWindowText(LPCWSTR lpszString);
    void SetWindowTextW(LPCWSTR lpszString) override { SetWindowText(lpszString); }
    void GetWindowText(std::wstring& text) const override;
    int GetWindowTextLength() const;

    // nEndChar -1 selects to the end; nStartChar -1 removes the selection.
    void SetSel(int nStartChar, int nEndChar, BOOL bNoScroll = FALSE);
    void SetSel(DWORD dwSelection, BOOL bNoScroll = FALSE);
    void GetSel(int& nStartChar, int& nEndChar) const;
    // The start in the low word and the end in the high word.
    DWORD GetSel() const;
    // Replaces the selection (or inserts at the caret); what would pass the text limit is
    // cut off, as the user's typing would be.
    void ReplaceSel(LPCWSTR lpszNewText, BOOL bCanUndo = FALSE);
    BOOL SetReadOnly(BOOL bReadOnly = TRUE);
    // Limits what the user can enter; text already there, or set with SetWindowText,
    // stays whole. 0 removes the limit.
    void LimitText(int nChars = 0);
    void SetLimitText(UINT nMax) { LimitText(static_cast<int>(nMax)); }
    UINT GetLimitText() const;

    void Undo();
    BOOL CanUndo() const;
    void Copy();
    void Cut();
    void Paste();
    void Clear();
    // The grey hint shown while the edit is empty.
    BOOL SetCueBanner(LPCWSTR lpszText);
    std::wstring GetCueBanner() const;
    void ScrollCaret();
    // The character nearest the client point in the low word, its line in the high word.
    int CharFromPos(CPoint pt) const;
    // The caret's rectangle in client coordinates.
    CRect GetCaretRect() const;
    // The formatting rectangle, where text is laid out, in client coordinates.
    void GetRect(LPRECT lpRect) const;

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    // Whether Ctrl is held for the WM_CHAR being handled: that of its key press, else the
    // keyboard's state now.
    bool IsControlHeldForChar() const;

    QLineEdit* LineEdit() const { return m_line; }
    QPlainTextEdit* PlainTextEdit() const { return m_plain; }

protected:
    QWidget* CreateWidget(const CREATESTRUCT& cs, QWidget* parentWidget) override;
    LPCWSTR GetDefaultClassName() const override { return L"Edit"; }
    // Takes over a line edit or plain text edit made elsewhere; null lets go of it.
    void OnAttachWidget(QWidget* widget) override;

private:
    friend class kez::ui::EditKeyFilter;

    // Sends a key press's WM_KEYDOWN or WM_CHAR; true when it came to the default.
    bool Offer(UINT message, WPARAM wParam, LPARAM lParam, bool control);
    // Puts the key, menu, drop and colour handling on the widget.
    void HookWidget();
    // The default of a WM_CHAR sent by code: the character is typed.
    void TypeChar(wchar_t ch);
    void ShowContextMenu(const QPoint& pos);

    static UINT ColorMessageOf(const CWnd& control);
    template <class F> void OnUiThread(F&& fn) const;
    QString Text() const;
    void NotifyParent(WORD code);
    void TrimUserInsertion(int position, int added);

    // Guarded: the widget goes with its window, which may be destroyed before this object.
    QPointer<QLineEdit> m_line;
    QPointer<QPlainTextEdit> m_plain;
    // Shared with the line edit's validator, which may be asked after this object is
    // gone (the widget is deleted later, and loses focus first).
    std::shared_ptr<SEditLimits> m_limits = std::make_shared<SEditLimits>();
    bool m_trimming = false;
    // The key press's message that is out; the default records that it was reached.
    UINT m_offering = 0;
    bool m_offerReachedDefault = false;
    bool m_offeredWithControl = false;
    // The widget owns its filter: guarded, as the widget may go first.
    QPointer<QObject> m_keyFilter;
};
