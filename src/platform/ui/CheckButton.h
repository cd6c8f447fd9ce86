#pragma once

#include "platform/ui/Wnd.h"

#include <QPointer>

class QCheckBox;

constexpr UINT BM_GETCHECK = 0x00F0;
constexpr UINT BM_SETCHECK = 0x00F1;
constexpr int BST_UNCHECKED = 0;
constexpr int BST_CHECKED = 1;

// A check box button. A click by the user toggles it and sends WM_COMMAND (the id,
// BN_CLICKED, the button's handle) to the parent; SetCheck and BM_SETCHECK send nothing.
class CCheckButton : public CWnd
{
public:
    CCheckButton() = default;
    ~CCheckButton() override;

    int GetCheck() const;
    void SetCheck(int nCheck);
    void SetWindowTextW(LPCWSTR lpszString) override;
    QCheckBox* CheckBox() const;

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    QWidget* CreateWidget(const CREATESTRUCT& cs, QWidget* parentWidget) override;
    LPCWSTR GetDefaultClassName() const override { return L"Button"; }

private:
    QPointer<QCheckBox> m_box;
};
