#pragma once

// The controls of the Preferences pages that the shared layer has no class for: a check
// box and a group box. Like the layer's button, a click of the check box sends its parent
// WM_COMMAND with the id and BN_CLICKED; the check state is read and set with
// GetCheck/SetCheck or the dialog data exchange (DDX_Check).

#include "platform/ui/Wnd.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QPointer>

#include <string>

namespace kez::preferences {

class CCheckBox : public CWnd
{
public:
    CCheckBox() = default;
    ~CCheckBox() override;

    void SetWindowTextW(LPCWSTR lpszString) override;
    // 1 checked, 0 not; a change made here sends no click.
    int GetCheck() const;
    void SetCheck(int nCheck);
    QCheckBox* CheckBox() const { return m_check.data(); }

protected:
    QWidget* CreateWidget(const CREATESTRUCT& cs, QWidget* parentWidget) override;
    LPCWSTR GetDefaultClassName() const override { return L"Button"; }

private:
    QPointer<QCheckBox> m_check;
};

// A frame with a title around other controls of the page (which stay the page's children).
class CGroupBox : public CWnd
{
public:
    CGroupBox() = default;
    ~CGroupBox() override;

    void SetWindowTextW(LPCWSTR lpszString) override;

protected:
    QWidget* CreateWidget(const CREATESTRUCT& cs, QWidget* parentWidget) override;
    LPCWSTR GetDefaultClassName() const override { return L"Button"; }

private:
    QPointer<QGroupBox> m_group;
};

// A control of a page at a template rectangle in dialog units.
bool CreatePageControl(CWnd& control, CWnd& page, LPCWSTR className, const std::wstring& text, DWORD style, UINT nID,
                       int x, int y, int cx, int cy);

} // namespace kez::preferences
