#pragma once

#include "gui/platform/ui/Wnd.h"

#include <QPointer>

class QGroupBox;

// A group box: a frame with a title drawn around controls that stay the parent's children
// (made after it, so they stand in front of it).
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
