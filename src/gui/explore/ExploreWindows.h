#pragma once

#include "gui/shell/seams/ShellSeams.h"

namespace kez::explore {

// The explorer's views and toolbars as the shell's explore frame makes them.
class CExploreWindows : public kez::shell::IExploreWindows
{
public:
    const CRuntimeClass* GetViewClass(kez::shell::EExploreView view) override;
    CMFCToolBar* NewToolBar(UINT toolBarId) override;
    bool MarkServerRedirection(CVExploreFrame* frame, CKezDbServer* server) override;
    void RefreshViews(CVExploreFrame* frame) override;
    void OnSearchResultLayoutLoaded(CVExploreFrame* frame) override;
};

// Installs the explorer's windows for the explore frame; answers the one it replaced.
kez::shell::IExploreWindows* InstallExploreWindows();

} // namespace kez::explore
