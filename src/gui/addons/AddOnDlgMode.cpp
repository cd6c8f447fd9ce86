/*
 * Turns a template's stage into a dialog mode, with view, the strictest, as the fallback for a
 * stage not listed.
 */
#include "gui/addons/AddOnDlgMode.h"

EAddOnDlgMode GetAddOnDlgMode(NVQZAddons::EVStage stage)
{
    switch (stage) {
    case NVQZAddons::eStageDraft:
        return eAddOnDlgModeEdit;
    case NVQZAddons::eStageRetired:
    case NVQZAddons::eStageImported:
    case NVQZAddons::eStageCopied:
    case NVQZAddons::eStageFromArchive:
        return eAddOnDlgModeLimited;
    default:
        return eAddOnDlgModeView;
    }
}
