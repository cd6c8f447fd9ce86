#include "gui/platform/ui/Beep.h"

#include <QApplication>

#include <utility>

namespace {

std::function<void(UINT)>& BeepHook()
{
    static std::function<void(UINT)> hook;
    return hook;
}

} // namespace

BOOL MessageBeep(UINT uType)
{
    if (const auto& hook = BeepHook())
        hook(uType);
    else
        QApplication::beep();
    return TRUE;
}

void kez::ui::SetBeepHook(std::function<void(UINT type)> hook)
{
    BeepHook() = std::move(hook);
}
