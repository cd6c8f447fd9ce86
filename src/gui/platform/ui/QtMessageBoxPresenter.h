#pragma once

#include "base/platform/win/MessageBoxPresenter.h"

#include <memory>
#include <string>
#include <vector>

namespace kez::ui {

// Shows message boxes as Qt message boxes on the GUI thread; a request from another
// thread waits there for the answer. Buttons, icon, default button, top-most and
// foreground follow the MB_* bits; MB_HELP adds a Help button that leaves the box open.
// Escape and the close button answer only where a Cancel button exists or the box has
// only OK. Without a GUI thread the box answers its default button.
class QtMessageBoxPresenter : public win::IMessageBoxPresenter
{
public:
    struct Button
    {
        int answer = 0;
        std::wstring label;
    };

    int Present(const win::MessageBoxRequest& request) override;

    // The answer buttons of the type, left to right; empty for an unknown set.
    static std::vector<Button> ButtonsOf(UINT type);
    // The answer of Escape or the close button; 0 when the box has none.
    static int EscapeAnswer(UINT type);
};

// Installs the Qt presenter for the program, with the application's name as the caption
// of AfxMessageBox; answers the presenter it replaced.
std::shared_ptr<win::IMessageBoxPresenter> InstallQtMessageBoxPresenter();

} // namespace kez::ui
