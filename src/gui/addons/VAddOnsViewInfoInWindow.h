#pragma once

// The template tree as the add-ons window's "Add-ons" view: what the window asks of its
// info view goes to the tree, and the window's default info-view factory makes it.

#include "gui/addons/VAddOnsFrame.h"
#include "gui/addons/VAddOnsViewInfo.h"

#include <cstdint>

class CVAddOnsViewInfoInWindow : public CVAddOnsViewInfo, public kez::addons::IAddOnsInfoView
{
public:
    void SetServer(std::uint16_t serverId) override { CVAddOnsViewInfo::SetServer(serverId); }
    void ShowTemplateXML() override { CVAddOnsViewInfo::ShowTemplateXML(); }
};

namespace kez::addons {

// Makes the template tree as the first pane of the frame, with its initial update.
CWnd* CreateTemplateTreeView(CFrameWnd* frame);

} // namespace kez::addons
