#pragma once

#include "gui/platform/ui/Wnd.h"

#include <QPointer>

class QRadioButton;

// The button kinds of a radio button.
constexpr DWORD BS_RADIOBUTTON = 0x0004;
constexpr DWORD BS_AUTORADIOBUTTON = 0x0009;

// A radio button. A click sends the parent WM_COMMAND with BN_CLICKED and the control's id;
// an automatic one (BS_AUTORADIOBUTTON) is checked first and unchecks the other automatic
// radio buttons of its group: the radio buttons of the same parent from the last one made
// with WS_GROUP (or the first one) up to the next one made with WS_GROUP. A button that is
// not automatic keeps its state. SetCheck never notifies and touches no other button.
// GUI thread only.
class CRadioButton : public CWnd
{
public:
    CRadioButton() = default;
    ~CRadioButton() override;

    // BST_CHECKED or BST_UNCHECKED; unchecked without a window.
    int GetCheck() const;
    void SetCheck(int nCheck);
    void SetWindowTextW(LPCWSTR lpszString) override;
    void GetWindowText(std::wstring& text) const override;
    QRadioButton* RadioButton() const;

protected:
    QWidget* CreateWidget(const CREATESTRUCT& cs, QWidget* parentWidget) override;
    LPCWSTR GetDefaultClassName() const override { return L"Button"; }

private:
    void OnClicked();

    QPointer<QRadioButton> m_radio;
    bool m_bAuto = false;
};
