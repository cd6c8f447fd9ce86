#pragma once

#include "gui/platform/ui/MessageMap.h"
#include "gui/platform/ui/Resizable.h"

#include <QSizeGrip>

// A child frame whose controls follow anchors as it resizes, with track-size limits and a
// saved rectangle. Frames get a client edge unless PreCreateWindow of a derived class
// removes it; a frame deletes itself when its window is gone.
class CResizableFrame : public CWnd, public CResizableLayout, public CResizableMinMax, public CResizableState
{
public:
    CResizableFrame() = default;

    BOOL PreCreateWindow(CREATESTRUCT& cs) override;

protected:
    CWnd* GetResizableWnd() const override { return const_cast<CResizableFrame*>(this); }
    void PostNcDestroy() override { delete this; }

    LRESULT HandleSize(WPARAM wParam, LPARAM lParam);
    int OnCreate(LPCREATESTRUCT lpCreateStruct);
    void OnDestroy();

    DECLARE_MESSAGE_MAP()
};
