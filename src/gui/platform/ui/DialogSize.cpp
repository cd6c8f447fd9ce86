/*
 * Keeps one process-wide table from template id to size in dialog units, under one mutex, and
 * converts an entry to pixels on request.
 */
#include "gui/platform/ui/DialogSize.h"

#include "gui/platform/ui/Dialog.h"

#include <map>
#include <mutex>

namespace {

struct SDialogUnits
{
    int cx = 0;
    int cy = 0;
};

std::mutex& SizesLock()
{
    static std::mutex lock;
    return lock;
}

std::map<UINT, SDialogUnits>& Sizes()
{
    static std::map<UINT, SDialogUnits> sizes;
    return sizes;
}

} // namespace

BOOL RegisterDialogSize(UINT nIDTemplate, SIZE dialogUnits)
{
    if (nIDTemplate == 0)
        return FALSE;
    const std::lock_guard<std::mutex> guard(SizesLock());
    // emplace leaves an existing entry alone, so a second call for the same id yields FALSE.
    return Sizes().emplace(nIDTemplate, SDialogUnits{dialogUnits.cx, dialogUnits.cy}).second ? TRUE : FALSE;
}

BOOL GetDialogSizeInPixels(UINT nIDTemplate, CSize& size)
{
    // The entry is copied out so that the lock is released before the conversion runs.
    SDialogUnits units;
    {
        const std::lock_guard<std::mutex> guard(SizesLock());
        const auto found = Sizes().find(nIDTemplate);
        if (found == Sizes().end())
            return FALSE;
        units = found->second;
    }
    const RECT pixels = ::DialogUnitsToPixels(0, 0, units.cx, units.cy);
    size = CSize(pixels.right - pixels.left, pixels.bottom - pixels.top);
    return TRUE;
}
