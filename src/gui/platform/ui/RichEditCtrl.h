#pragma once

#include "gui/platform/ui/ControlDefs.h"
#include "gui/platform/ui/Wnd.h"

#include <string>

class QTextEdit;

// A rich edit holding plain text. Character positions are the document's cursor
// positions: one per character and one per paragraph break, as the platform counts one
// '\r' per paragraph.
class CRichEditCtrl : public CWnd
{
public:
    CRichEditCtrl() = default;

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

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    QWidget* CreateWidget(const CREATESTRUCT& cs, QWidget* parentWidget) override;

private:
    template <class F> void OnUiThread(F&& fn) const;

    void NotifyChange();

    QTextEdit* m_edit = nullptr;
    DWORD m_eventMask = ENM_NONE;
};
