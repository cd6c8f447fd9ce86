#pragma once

#include "gui/platform/ui/Wnd.h"

#include <QPointer>

class QPushButton;

namespace kez::ui {
// Sends the control's parent WM_COMMAND with BN_CLICKED and the control's id, while the
// control has a window and a parent.
void NotifyParentClicked(CWnd& control);
} // namespace kez::ui

// A push button. A click sends WM_COMMAND (the id, BN_CLICKED, the button's handle) to
// the parent, as the platform's buttons do; the window text is the button's label. Enter
// presses what the dialog decides, never the focused button by itself.
class CButton : public CWnd
{
public:
    // With deleteWithWindow the object deletes itself when its window is gone, for
    // buttons made on the heap and left to their window.
    explicit CButton(bool deleteWithWindow = false) : m_bDeleteWithWindow(deleteWithWindow) {}
    ~CButton() override;

    void SetWindowTextW(LPCWSTR lpszString) override;
    QPushButton* Button() const;
    // Asks the parent for its colours with the button colour message before painting.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    void PostNcDestroy() override
    {
        if (m_bDeleteWithWindow)
            delete this;
    }
    QWidget* CreateWidget(const CREATESTRUCT& cs, QWidget* parentWidget) override;
    LPCWSTR GetDefaultClassName() const override { return L"Button"; }

private:
    // Outlives the window by a moment (deleted later); its click must not reach us then.
    QPointer<QPushButton> m_button;
    bool m_bDeleteWithWindow;
};
