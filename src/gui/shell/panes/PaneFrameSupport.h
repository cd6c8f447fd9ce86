#pragma once

// What the feature windows with their own panes share: the panes' sizes from their views'
// forms, reaching a pane's view and telling a plain key.

#include "base/platform/win/WinTypes.h"
#include "gui/platform/ui/Dialog.h"
#include "gui/shell/panes/PaneTemplates.h"

namespace kez::shell {

// The size in pixels of a pane view's form, from its template's size in dialog units.
template <class View> CSize GetFormSizeInPixels()
{
    if constexpr (requires { View::kTemplateWidth + View::kTemplateHeight; }) {
        const RECT rect = DialogUnitsToPixels(0, 0, View::kTemplateWidth, View::kTemplateHeight);
        return {rect.right - rect.left, rect.bottom - rect.top};
    } else {
        return {280, 320};
    }
}

// The view of the pane's small frame; null as soon as a link is missing (the pane or frame
// without a window included).
template <class View> View* GetViewOfPane(CVDockablePaneBase* pane)
{
    auto* typed = dynamic_cast<CVDockablePane<CVFrameWnd<View>>*>(pane);
    CVFrameWnd<View>* frame = typed && typed->GetSafeHwnd() ? typed->GetInnerFrame() : nullptr;
    View* view = frame && frame->GetSafeHwnd() ? frame->GetViewTyped() : nullptr;
    return view && view->GetSafeHwnd() ? view : nullptr;
}

// A key-down message with none of Alt, Ctrl and Shift held; key is its virtual key.
bool IsPlainKeyDown(const MSG* pMsg, WPARAM& key);

} // namespace kez::shell
