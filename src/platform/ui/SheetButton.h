#pragma once

#include "platform/ui/Wnd.h"

#include <QPointer>

class QPushButton;

// A push button of a property sheet's button row. A click sends WM_COMMAND (the id,
// BN_CLICKED, the button's handle) to the parent, as the platform's buttons do; the
// window text is the button's label.
class CSheetButton : public CWnd
{
public:
    ~CSheetButton() override;

    void SetWindowTextW(LPCWSTR lpszString) override;
    QPushButton* Button() const;

protected:
    // The sheet makes its buttons on the heap; each goes with its window.
    void PostNcDestroy() override { delete this; }
    QWidget* CreateWidget(const CREATESTRUCT& cs, QWidget* parentWidget) override;

private:
    // Outlives the window by a moment (deleted later); its click must not reach us then.
    QPointer<QPushButton> m_button;
};
