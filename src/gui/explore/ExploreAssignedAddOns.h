#pragma once

// The view of the explore frame's assigned add-ons pane, which shows the add-ons assigned
// to one object. The add-ons windows fill it; until then the default shows nothing, so the
// pane stays empty.

#include <string>

class CRowFiles;
class CUUID;
struct CRuntimeClass;
class CVExploreFrame;

namespace kez::explore {

class IAssignedAddOnsView
{
public:
    virtual ~IAssignedAddOnsView() = default;
    // The add-ons of the one selected row, with the search text to highlight in them (empty: none).
    virtual void ShowAddOnsOfRow(CVExploreFrame* frame, const CRowFiles& row, const std::wstring& text) = 0;
    // The object is gone on its server (its tree item was deleted).
    virtual void RemoveObject(CVExploreFrame* frame, unsigned short serverId, const CUUID& uuid)
    {
        (void)frame;
        (void)serverId;
        (void)uuid;
    }
    // The server is about to be detached.
    virtual void ClearServer(CVExploreFrame* frame, unsigned short serverId)
    {
        (void)frame;
        (void)serverId;
    }
    // The run-time class of the pane's view; null for an empty pane.
    virtual const CRuntimeClass* GetPaneViewClass() { return nullptr; }
};
IAssignedAddOnsView* SetAssignedAddOnsView(IAssignedAddOnsView* p);
IAssignedAddOnsView& GetAssignedAddOnsView();

} // namespace kez::explore
