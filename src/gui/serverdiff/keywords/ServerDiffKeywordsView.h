#pragma once

// One side's list of the keywords comparison: name, count of objects and id; no menu and no
// double-click action.

#include "gui/platform/ui/FrameWnd.h"
#include "gui/serverdiff/ServerDiffTypeBaseView.h"

class CServerDiffKeywordsView : public CServerDiffTypeBaseView
{
    DECLARE_DYNCREATE(CServerDiffKeywordsView)

public:
    CServerDiffKeywordsView() = default;
    ~CServerDiffKeywordsView() override = default;

    void OnInitialUpdate() override;
    void DefineColumns();
};
