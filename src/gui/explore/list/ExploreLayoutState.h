#pragma once

#include "gui/shell/seams/ShellSeams.h"

namespace kez::explore {

// The column settings of the explorer's lists below a layout's key, as the main frame
// saves and restores its state per layout.
class CExploreLayoutState : public kez::shell::IExploreLayoutState
{
public:
    void LoadListSettings(CVExploreFrame* frame, const std::wstring& layoutKey) override;
    void SaveListSettings(CVExploreFrame* frame, const std::wstring& layoutKey) override;
};

// Installs it for the main frame; answers the one it replaced.
kez::shell::IExploreLayoutState* InstallExploreLayoutState();

} // namespace kez::explore
