#pragma once

#include "gui/explore/toolbars/ExploreToolBarsBase.h"

// The explore frame's main toolbar (resource 623): three toggles that show and hide the
// servers-and-folders, search and add-ons panes; the fourth button (33526) is never shown.
class CVExploreToolBarMain : public CVExploreToolBarsBase
{
    DECLARE_SERIAL(CVExploreToolBarMain)

public:
    CVExploreToolBarMain() = default;

    void OnReset() override;
};
