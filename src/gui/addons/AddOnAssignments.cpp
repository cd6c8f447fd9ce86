#include "gui/addons/AddOnAssignments.h"

#include "gui/addons/VAssignedAddOnsView.h"

#include <algorithm>

namespace kez::addons {

namespace {

std::vector<CVAssignedAddOnsView*>& Views()
{
    static std::vector<CVAssignedAddOnsView*> views;
    return views;
}

CAddOnAssignments g_assignments;

} // namespace

void CAddOnAssignments::Register(CVAssignedAddOnsView* view)
{
    if (view && std::find(Views().begin(), Views().end(), view) == Views().end())
        Views().push_back(view);
}

void CAddOnAssignments::Unregister(CVAssignedAddOnsView* view)
{
    std::erase(Views(), view);
}

const std::vector<CVAssignedAddOnsView*>& CAddOnAssignments::GetViews()
{
    return Views();
}

bool CAddOnAssignments::IsAssigningOnServer(unsigned short serverId)
{
    return std::any_of(Views().begin(), Views().end(), [serverId](CVAssignedAddOnsView* view) {
        return view->IsAssigning() && (serverId == kAnyServer || view->GetServerId() == serverId);
    });
}

bool CAddOnAssignments::IsFillRunning()
{
    return std::any_of(Views().begin(), Views().end(),
                       [](CVAssignedAddOnsView* view) { return view->IsFillRunning(); });
}

void CAddOnAssignments::StopAssignment()
{
    for (CVAssignedAddOnsView* view : Views()) {
        if (view->IsAssigning()) {
            view->SetClosing(true);
            view->StopAssignment();
        }
    }
}

void CAddOnAssignments::StopFill()
{
    for (CVAssignedAddOnsView* view : Views()) {
        if (view->IsFillRunning()) {
            view->SetClosing(true);
            view->StopAddObjectsThread(false);
        }
    }
}

void InstallAddOnAssignments()
{
    kez::shell::SetAddOnAssignments(&g_assignments);
}

void RemoveAddOnAssignments()
{
    kez::shell::SetAddOnAssignments(nullptr);
}

} // namespace kez::addons
