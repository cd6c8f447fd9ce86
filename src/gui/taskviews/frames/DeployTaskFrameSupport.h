#pragma once

// What the three deploy-task frames share: the pane sizes from the views' forms, the panes'
// creation, the activated minimum size and the plain keys.

#include "gui/platform/ui/Dialog.h"
#include "gui/shell/panes/DockablePanesManagerStandard.h"
#include "gui/shell/panes/PaneFrameSupport.h"
#include "gui/shell/panes/PaneTemplates.h"
#include "gui/taskviews/frames/DeployTaskFrameIds.h"

namespace kez::taskviews {

using kez::shell::GetFormSizeInPixels;
using kez::shell::GetViewOfPane;

// Both panes of a window that was shown: each that has a window gets 180 x 80 as its
// minimum size.
void SetActivatedPaneMinSizes(CVDockablePanesManagerBase* panes);

using kez::shell::IsPlainKeyDown;

// The Pause key.
inline constexpr WPARAM kKeyPause = 0x13;

} // namespace kez::taskviews

// The outer panes manager's base: the filter pane (1) and the details pane (2) from the two
// views' forms, with the window's captions and ids.
class CVDeployTasksDockablePanesManagerBase : public CVDockablePanesManagerStandard
{
protected:
    template <class FilterView, class DetailsView>
    bool CreateFilterAndDetailsPanes(CFrameWndEx* frame, const wchar_t* filterCaption, UINT filterId,
                                     const wchar_t* detailsCaption, UINT detailsId)
    {
        if (!frame)
            return false;
        if (!CreateFormPane<FilterView>(frame, kez::shell::kStandardFilterPaneKey, filterCaption, filterId,
                                        kez::taskviews::GetFormSizeInPixels<FilterView>(),
                                        kez::taskviews::kIconFilterPane))
            return false;
        return CreateFormPane<DetailsView>(frame, kez::shell::kStandardDetailsPaneKey, detailsCaption, detailsId,
                                           kez::taskviews::GetFormSizeInPixels<DetailsView>(),
                                           kez::taskviews::kIconDetailsPane) != nullptr;
    }
};
