#pragma once

#include "platform/ui/ControlDefs.h"
#include "platform/ui/Wnd.h"

#include <QString>

#include <memory>
#include <string>

class QLineEdit;
class QPlainTextEdit;

// The user-entry limit of an edit and the length of its text at the last change.
struct SEditLimits
{
    int limit = 0;
    int lineLength = 0;
};

// An edit control: a line edit, or a plain-text editor with ES_MULTILINE. Positions
// count UTF-16 code units, as the platform's do. Every change of the text, by the user
// or by a member, sends EN_CHANGE to the parent as WM_COMMAND with the control's id.
class CEdit : public CWnd
{
public:
    CEdit() = default;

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

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    QWidget* CreateWidget(const CREATESTRUCT& cs, QWidget* parentWidget) override;
    LPCWSTR GetDefaultClassName() const override { return L"Edit"; }
    // Takes over a line edit or plain text edit made elsewhere; null lets go of it.
    void OnAttachWidget(QWidget* widget) override;

private:
    template <class F> void OnUiThread(F&& fn) const;
    QString Text() const;
    void NotifyParent(WORD code);
    void TrimUserInsertion(int position, int added);

    QLineEdit* m_line = nullptr;
    QPlainTextEdit* m_plain = nullptr;
    // Shared with the line edit's validator, which may be asked after this object is
    // gone (the widget is deleted later, and loses focus first).
    std::shared_ptr<SEditLimits> m_limits = std::make_shared<SEditLimits>();
    bool m_trimming = false;
};
