#pragma once

#include "gui/platform/ui/MenuDefs.h"
#include "gui/platform/ui/Wnd.h"

#include <QPointer>

class QPushButton;

// A push button that drops down a menu below itself when clicked. The chosen command (0
// when none) is kept in m_nMenuResult, then the parent gets the button's BN_CLICKED.
// Without a menu a click only notifies. GUI thread only.
class CMFCMenuButton : public CWnd
{
public:
    CMFCMenuButton() = default;
    ~CMFCMenuButton() override;

    void SetWindowTextW(LPCWSTR lpszString) override;
    QPushButton* Button() const;
    // While the menu shows, every item counts as handled, so none is greyed for want of a
    // handler; the choice is answered, not sent.
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;

    // The menu shown; the caller keeps it alive while the button may show it.
    HMENU m_hMenu = nullptr;
    UINT m_nMenuResult = 0;

protected:
    QWidget* CreateWidget(const CREATESTRUCT& cs, QWidget* parentWidget) override;
    LPCWSTR GetDefaultClassName() const override { return L"Button"; }

private:
    void OnClicked();

    QPointer<QPushButton> m_button;
    bool m_bTracking = false;
};
