#pragma once

#include "gui/platform/ui/Wnd.h"

class QCheckBox;

constexpr UINT BST_UNCHECKED = 0;
constexpr UINT BST_CHECKED = 1;

// The check box looks like a push button: its text, in a frame, without the box.
constexpr DWORD BS_PUSHLIKE = 0x00001000;

// An automatic check box: a click toggles it and sends the parent WM_COMMAND with
// BN_CLICKED and the control's id. SetCheck never notifies. GUI thread only.
class CCheckButton : public CWnd
{
public:
    CCheckButton() = default;
    ~CCheckButton() override;

    // BST_CHECKED or BST_UNCHECKED; unchecked without a window.
    int GetCheck() const;
    void SetCheck(int nCheck);
    void SetWindowTextW(LPCWSTR lpszString) override;
    void GetWindowText(std::wstring& text) const override;
    QCheckBox* CheckBox() const;

protected:
    QWidget* CreateWidget(const CREATESTRUCT& cs, QWidget* parentWidget) override;
    LPCWSTR GetDefaultClassName() const override { return L"Button"; }

private:
    QPointer<QCheckBox> m_check;
};
