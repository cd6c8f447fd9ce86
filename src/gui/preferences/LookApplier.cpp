/*
 * Keeps the installed look applier in one slot for the process, backed by an applier that does
 * nothing, so callers of GetLookApplier need no null check.
 */
#include "gui/preferences/LookApplier.h"

#include "base/utilities/SeamSlot.h"

namespace kez::preferences {

namespace {

class CNoLookApplier : public ILookApplier
{
public:
    void ApplyVisualStyle() override {}
};

TSeamSlot<ILookApplier, CNoLookApplier> g_applier;

} // namespace

ILookApplier& GetLookApplier()
{
    return g_applier.Get();
}

ILookApplier* SetLookApplier(ILookApplier* applier)
{
    return g_applier.Set(applier);
}

} // namespace kez::preferences
