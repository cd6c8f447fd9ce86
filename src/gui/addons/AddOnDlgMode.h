#pragma once

#include "base/platform/dbcommon/VQZAddonEnums.h"

#include <cstdint>

// What the template and entry dialogs allow, from the stage of the template they show.
enum EAddOnDlgMode : std::int32_t
{
    eAddOnDlgModeEdit = 0,    // a draft: everything can be changed
    eAddOnDlgModeLimited = 1, // everything but the entry list's order, its members and data types
    eAddOnDlgModeView = 2,    // a published template: only group, info and defaults
};

// Draft: edit; retired, imported, copied and from archive: limited; published and any other
// stage: view.
EAddOnDlgMode GetAddOnDlgMode(NVQZAddons::EVStage stage);
