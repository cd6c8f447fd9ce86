#pragma once

#include "gui/platform/ui/Wnd.h"

class QCheckBox;

constexpr UINT BST_UNCHECKED = 0;
constexpr UINT BST_CHECKED = 1;
// A three-state box's third state: neither checked nor unchecked (several values differ).
constexpr UINT BST_INDETERMINATE = 2;

// The check box looks like a push button: its text, in a frame, without the box.
constexpr DWORD BS_PUSHLIKE = 0x00001000;
// The text on the left and the box on the right.
constexpr DWORD BS_LEFTTEXT = 0x00000020;
constexpr DWORD BS_RIGHTBUTTON = BS_LEFTTEXT;

// An automatic check box: a click toggles it and sends the parent WM_COMMAND with
// BN_CLICKED and the control's id. SetCheck never notifies. GUI thread only.
class CCheckButton : public CWnd
{
public:
    CCheckButton() = default;
    ~CCheckButton() override;

    // BST_CHECKED, BST_UNCHECKED or (three-state only) BST_INDETERMINATE; unchecked without
    // a window.
    int GetCheck() const;
    // BST_INDETERMINATE makes the box three-state first.
    void SetCheck(int nCheck);
    // A three-state box cycles through the three states when clicked.
    void SetThreeState(bool bThreeState);
    bool IsThreeState() const;
    void SetWindowTextW(LPCWSTR lpszString) override;
    void GetWindowText(std::wstring& text) const override;
    QCheckBox* CheckBox() const;

protected:
    QWidget* CreateWidget(const CREATESTRUCT& cs, QWidget* parentWidget) override;
    LPCWSTR GetDefaultClassName() const override { return L"Button"; }

private:
    QPointer<QCheckBox> m_check;
};
