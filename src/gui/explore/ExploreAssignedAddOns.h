#pragma once

// The view of the explore frame's assigned add-ons pane, which shows the add-ons assigned
// to one object. The add-ons windows fill it; until then the default shows nothing, so the
// pane stays empty.

#include <string>

class CRowFiles;
class CVExploreFrame;

namespace kez::explore {

class IAssignedAddOnsView
{
public:
    virtual ~IAssignedAddOnsView() = default;
    // The add-ons of the one selected row, with the text that names it.
    virtual void ShowAddOnsOfRow(CVExploreFrame* frame, const CRowFiles& row, const std::wstring& text) = 0;
};
IAssignedAddOnsView* SetAssignedAddOnsView(IAssignedAddOnsView* p);
IAssignedAddOnsView& GetAssignedAddOnsView();

} // namespace kez::explore
