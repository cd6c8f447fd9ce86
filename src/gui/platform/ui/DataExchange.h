#pragma once

#include "base/platform/win/WinTypes.h"

#include <string>

class CWnd;

// One pass of a dialog's data exchange: from the controls into the members
// (m_bSaveAndValidate TRUE) or back. A failed exchange stops the pass; later exchange
// calls do nothing and UpdateData answers FALSE.
class CDataExchange
{
public:
    CDataExchange(CWnd* pDlgWnd, BOOL bSaveAndValidate);

    BOOL m_bSaveAndValidate;
    CWnd* m_pDlgWnd;

    // The dialog's control with the id, remembered as the one a failure focuses; fails
    // the pass when the dialog has no such control.
    CWnd* PrepareCtrl(int nIDC);
    CWnd* PrepareEditCtrl(int nIDC);
    // Ends the pass and gives the focus to the control that failed.
    void Fail();
    bool Failed() const { return m_failed; }

private:
    CWnd* m_lastControl = nullptr;
    bool m_failed = false;
};

// An edit's (or any control's) text.
void DDX_Text(CDataExchange* pDX, int nIDC, std::wstring& value);
// A whole number in an edit; when saving, text that is not one in int's range fails the
// pass after telling the user.
void DDX_Text(CDataExchange* pDX, int nIDC, int& value);
// A whole number of 0 or more in an edit; when saving, text that is not one in unsigned
// int's range (a sign among it) fails the pass after telling the user.
void DDX_Text(CDataExchange* pDX, int nIDC, unsigned int& value);
// When saving, a value outside minValue..maxValue fails the pass after telling the user the
// range; the last prepared control gets the focus. Nothing after a failed exchange.
void DDV_MinMaxUInt(CDataExchange* pDX, unsigned int value, unsigned int minValue, unsigned int maxValue);
// A check box: 0 unchecked, 1 checked, 2 indeterminate; another value loads as 0.
void DDX_Check(CDataExchange* pDX, int nIDC, int& value);
