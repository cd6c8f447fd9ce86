#pragma once

#include "gui/platform/ui/ControlDefs.h"
#include "gui/platform/ui/RichEditDefs.h"
#include "gui/platform/ui/Wnd.h"

#include <QPointer>

#include <memory>
#include <string>

class QKeyEvent;
class QTextCharFormat;
class QTextCursor;
class QTextEdit;

namespace kez::ui {
class RichEditKeyFilter;
}
class RichEditPassedKeyEnd;

// A rich edit holding plain text. Character positions are the document's cursor
// positions: one per character and one per paragraph break, as the platform counts one
// '\r' per paragraph. Lines are paragraphs.
//
// The keys that edit an editable text reach the window as WM_KEYDOWN and then WM_CHAR for
// each character they enter; the default handling does the work there and then: WM_KEYDOWN
// the widget's own handling of keys that enter no character (moving, deleting, Backspace,
// the clipboard keys), WM_CHAR inserting the character in the format at the caret. Other
// keys reach the window as any widget's do and go on to the widget and its parents.
class CRichEditCtrl : public CWnd
{
public:
    CRichEditCtrl();
    ~CRichEditCtrl() override;
    CRichEditCtrl(const CRichEditCtrl&) = delete;
    CRichEditCtrl& operator=(const CRichEditCtrl&) = delete;

    void SetWindowText(LPCWSTR lpszString);
    void SetWindowTextW(LPCWSTR lpszString) override { SetWindowText(lpszString); }
    void GetWindowText(std::wstring& text) const override;
    long GetTextLength() const;

    // nEndChar -1 (or nStartChar 0 with nEndChar -1) selects to the end.
    void SetSel(long nStartChar, long nEndChar);
    void SetSel(CHARRANGE& cr) { SetSel(cr.cpMin, cr.cpMax); }
    void GetSel(long& nStartChar, long& nEndChar) const;
    void GetSel(CHARRANGE& cr) const;
    void ReplaceSel(LPCWSTR lpszNewText, BOOL bCanUndo = FALSE);
    BOOL SetReadOnly(BOOL bReadOnly = TRUE);
    // With ENM_CHANGE the parent gets EN_CHANGE after every change of the text, the
    // program's own included; the answer is the previous mask.
    DWORD SetEventMask(DWORD dwEventMask);
    DWORD GetEventMask() const { return m_eventMask; }

    // Searches chrg for lpstrText: with FR_DOWN from cpMin forwards to cpMax, without it
    // from cpMin backwards to cpMax (cpMax -1: the end, or the start backwards). Answers
    // the match's first position and fills chrgText, or -1.
    long FindText(DWORD dwFlags, FINDTEXTEX* pFindText) const;

    // Character formats. The default format is the one of text without a format of its
    // own; the selection's is the typing format when nothing is selected. SetWordCharFormat
    // formats the selection, or without one sets the typing format at the caret. The
    // answers of the getters are the mask of the fields that hold over the whole range.
    BOOL SetDefaultCharFormat(const CHARFORMAT2W& cf);
    DWORD GetDefaultCharFormat(CHARFORMAT2W& cf) const;
    BOOL SetSelectionCharFormat(const CHARFORMAT2W& cf);
    BOOL SetWordCharFormat(const CHARFORMAT2W& cf);
    DWORD GetSelectionCharFormat(CHARFORMAT2W& cf) const;
    // Formats the range [nStart, nEnd) without touching the selection; one call for the
    // whole range. FALSE for an empty or invalid range.
    BOOL SetRangeCharFormat(long nStart, long nEnd, const CHARFORMAT2W& cf);

    // Lines. nLine -1 stands for the caret's line; LineLength takes a character position
    // (-1: the caret's) and answers its line's length without the break. GetLine copies
    // at most nMaxLength characters, the paragraph break as '\r', without a terminator.
    int GetLineCount() const;
    int LineIndex(int nLine = -1) const;
    int LineLength(int nChar = -1) const;
    int GetLine(int nIndex, LPWSTR lpszBuffer, int nMaxLength) const;
    long LineFromChar(long nIndex) const;
    // Paragraph breaks as '\r'; nLast -1 for the end.
    std::wstring GetTextRange(long nFirst, long nLast) const;
    int GetFirstVisibleLine() const;
    // Scrolls by whole lines (nChars is ignored: the text does not scroll sideways here).
    BOOL LineScroll(int nLines, int nChars = 0);
    // The formatting rectangle in client coordinates.
    void GetRect(LPRECT lpRect) const;
    // The position of the character nearest to the client point.
    int CharFromPos(POINT pt) const;

    // Replaces the text by what the callback delivers (SF_TEXT only); answers the number
    // of characters read. A stream stops at the callback's error (kept in dwError) and at
    // kMaxStreamBytes.
    static constexpr long kMaxStreamBytes = 64L * 1024 * 1024;
    long StreamIn(int nFormat, EDITSTREAM& es);

    // While a key is being handled: whether Ctrl was held with it; otherwise Ctrl's state.
    bool IsControlHeldForKey() const;

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    QWidget* CreateWidget(const CREATESTRUCT& cs, QWidget* parentWidget) override;
    // Subclassing an existing rich edit's widget takes it over here, before a derived
    // class's own PreSubclassWindow work; detaching lets go of it.
    void PreSubclassWindow() override;
    void OnAttachWidget(QWidget* widget) override;

private:
    friend class kez::ui::RichEditKeyFilter;
    friend class RichEditPassedKeyEnd;

    template <class F> void OnUiThread(F&& fn) const;

    void ConnectWidget(QTextEdit* edit);
    void InstallKeyFilter();
    void NotifyChange();
    void OnScrollValueChanged(int value);
    // Whether the key is handled through the window's messages here.
    bool TakesKey(const QKeyEvent& event) const;
    // The key being handled, with the characters it enters.
    void OfferKey(QKeyEvent* event);
    void DefaultKeyDown(WPARAM vkey);
    void DefaultChar(wchar_t ch);

    // Both go with the widget when the window is destroyed.
    QPointer<QTextEdit> m_edit;
    QPointer<QObject> m_keyFilter;
    QPointer<QObject> m_passedKeyEnd;
    // A key left to the widget, while its messages are being sent.
    const QEvent* m_passedKey = nullptr;
    DWORD m_eventMask = ENM_NONE;
    std::unique_ptr<QTextCursor> m_batch;
    QKeyEvent* m_offeredKey = nullptr;
    bool m_offeredKeyEntersText = false;
};
