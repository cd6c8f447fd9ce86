#pragma once

// The base of the played preparation dialogs: the owner, access, creation date and expiration
// date dialogs make nothing unless a fake overrides them, and a played dialog ends as the real
// ones do, by posting the worker's message to its window.

#include "base/platform/win/Messages.h"
#include "gui/actionlog/PreparationDialogs.h"

namespace kez::actionlog::test {

class CPreparationDialogsFakeBase : public CNoPreparationDialogs
{
public:
    bool IsAvailable() const override { return true; }

protected:
    // The end of a dialog: wParam 1 to go on, 0 when cancelled.
    static void PostFinished(CWnd* parent, UINT message, bool goOn)
    {
        ::PostMessageW(parent->GetSafeHwnd(), message, goOn ? 1 : 0, 0);
    }
};

} // namespace kez::actionlog::test
