#include "app/MainMenuLink.h"

#include "gui/shell/frame/MainMenuTemplate.h"

namespace kez::app {

bool KeepMainMenuLinkedIn()
{
    return kez::shell::IsMainMenuRegistered();
}

} // namespace kez::app
