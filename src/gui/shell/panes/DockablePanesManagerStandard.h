#pragma once

#include "gui/shell/panes/PaneTemplates.h"
#include "gui/shell/panes/PanesManager.h"
#include "gui/shell/panes/StandardListIds.h"

#include <memory>
#include <new>

// The outer panes manager of a standard list window: a filter pane under key 1 and a
// details pane under key 2. A concrete window's DoCreateDockablePanes makes them, usually
// with CreateFormPane, filter first.
class CVDockablePanesManagerStandard : public CVDockablePanesManagerBase
{
public:
    ~CVDockablePanesManagerStandard() override;

    // The pane when it exists and has a window; null otherwise.
    CVDockablePaneBase* GetFilterPane() const { return GetPaneWithWindow(kez::shell::kStandardFilterPaneKey); }
    CVDockablePaneBase* GetDetailsPane() const { return GetPaneWithWindow(kez::shell::kStandardDetailsPaneKey); }
    // True when the pane exists, has a window and is visible.
    bool IsFilterPaneVisible() const;
    bool IsDetailsPaneVisible() const;

protected:
    CVDockablePaneBase* GetPaneWithWindow(unsigned key) const;

    // Makes the filter (key 1) or details (key 2) pane: a pane whose frame holds one
    // FormView, formSize being the form's size in pixels. The pane gets the caption, the
    // small icon iconId (none for 0), docking on all sides and the form's size plus 4 by 4
    // as its minimum, is docked in the frame and kept under the key. Null when it cannot
    // be made; nothing is kept then.
    template <class FormView>
    CVDockablePane<CVFrameWnd<FormView>>* CreateFormPane(CFrameWndEx* frame, unsigned key, const wchar_t* caption,
                                                         UINT controlId, CSize formSize, UINT iconId)
    {
        auto pane = std::unique_ptr<CVDockablePane<CVFrameWnd<FormView>>>(new (std::nothrow)
                                                                              CVDockablePane<CVFrameWnd<FormView>>);
        if (!pane || !frame)
            return nullptr;
        if (!CreatePaneWindow(*pane, frame, key, caption, controlId, formSize, iconId))
            return nullptr;
        if (!AddPane(key, pane.get())) {
            pane->DestroyWindow();
            return nullptr;
        }
        return pane.release();
    }

private:
    bool CreatePaneWindow(CVDockablePaneBase& pane, CFrameWndEx* frame, unsigned key, const wchar_t* caption,
                          UINT controlId, CSize formSize, UINT iconId);
};
