/*
 * Keeps the current assigned add-ons view in one slot shared by the whole program, with a view
 * that shows nothing as the default until another is set.
 */
#include "gui/explore/ExploreAssignedAddOns.h"

#include "base/utilities/SeamSlot.h"

namespace kez::explore {

namespace {

class CNoAssignedAddOnsView : public IAssignedAddOnsView
{
public:
    void ShowAddOnsOfRow(CVExploreFrame*, const CRowFiles&, const std::wstring&) override {}
};

TSeamSlot<IAssignedAddOnsView, CNoAssignedAddOnsView> g_view;

} // namespace

IAssignedAddOnsView* SetAssignedAddOnsView(IAssignedAddOnsView* p)
{
    return g_view.Set(p);
}

IAssignedAddOnsView& GetAssignedAddOnsView()
{
    return g_view.Get();
}

} // namespace kez::explore
