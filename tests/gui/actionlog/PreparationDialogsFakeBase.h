#pragma once

// The base of the played preparation dialogs: the owner, access, creation date and expiration
// date dialogs make nothing unless a fake overrides them, and a played dialog ends as the real
// ones do, by posting the worker's message to its window.

#include "base/platform/win/Messages.h"
#include "gui/actionlog/PreparationDialogs.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kez::actionlog::test {

class CPreparationDialogsFakeBase : public IPreparationDialogs
{
public:
    bool CreateOwner(CWnd*, const UINT*, const std::wstring&, const std::uint16_t*, std::uint16_t*,
                     std::vector<CRowFiles*>*, bool) override
    {
        return false;
    }
    bool CreateSetAccess(CWnd*, const UINT*, const std::wstring&, const CAccessRightsTable&, CAccessRightsTable*,
                         std::vector<CRowFiles*>*, bool) override
    {
        return false;
    }
    bool CreateCreateDate(CWnd*, const UINT*, SCreateDateSettings*, std::vector<CRowFiles*>*, bool) override
    {
        return false;
    }
    bool CreateExpirationDate(CWnd*, const UINT*, const std::wstring&, std::int64_t*, std::vector<CRowFiles*>*,
                              bool) override
    {
        return false;
    }

protected:
    // The end of a dialog: wParam 1 to go on, 0 when cancelled.
    static void PostFinished(CWnd* parent, UINT message, bool goOn)
    {
        ::PostMessageW(parent->GetSafeHwnd(), message, goOn ? 1 : 0, 0);
    }
};

} // namespace kez::actionlog::test
