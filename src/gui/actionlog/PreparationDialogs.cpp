#include "gui/actionlog/PreparationDialogs.h"

#include "base/utilities/SeamSlot.h"

namespace kez::actionlog {
namespace {

TSeamSlot<IPreparationDialogs, CNoPreparationDialogs>& Slot()
{
    static TSeamSlot<IPreparationDialogs, CNoPreparationDialogs> slot;
    return slot;
}

} // namespace

IPreparationDialogs* SetPreparationDialogs(IPreparationDialogs* dialogs)
{
    return Slot().Set(dialogs);
}

IPreparationDialogs& GetPreparationDialogs()
{
    return Slot().Get();
}

} // namespace kez::actionlog
