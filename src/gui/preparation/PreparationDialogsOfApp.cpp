/*
 * Holds the single set of dialog openers and installs it for the action log.
 */
#include "gui/preparation/PreparationDialogsOfApp.h"

namespace kez::preparation {
namespace {

CPreparationDialogsOfApp g_dialogs;

} // namespace

kez::actionlog::IPreparationDialogs* InstallPreparationDialogs()
{
    return kez::actionlog::SetPreparationDialogs(&g_dialogs);
}

} // namespace kez::preparation
