#pragma once

#include "gui/platform/ui/FormView.h"
#include "gui/platform/ui/Resizable.h"

#include <QSizeGrip>

// A form view whose controls follow anchors. The anchors refer to the larger of the
// window and the form's total size, so the controls stretch as the window grows and the
// form scrolls, instead of squeezing, once the window is smaller than the form. With
// SetScaleToFitSize the anchors refer to the window alone (to the form's size while the
// window has none yet) and no scroll bar shows.
class CResizableFormView : public CFormView, public CResizableLayout, public CResizableState
{
public:
    explicit CResizableFormView(UINT nIDTemplate = 0) : CFormView(nIDTemplate) {}

protected:
    CWnd* GetResizableWnd() const override { return const_cast<CResizableFormView*>(this); }
    void GetTotalClientRect(LPRECT lpRect) const override;
    void OnViewResized() override;
    void OnControlsFitted(const std::vector<CWnd*>& controls) override;

    LRESULT HandleSize(WPARAM wParam, LPARAM lParam);
    void OnDestroy();

    DECLARE_MESSAGE_MAP()
};
