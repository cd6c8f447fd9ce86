#pragma once

// What the main frame asks of the assigned add-ons views when it closes or logs out: whether an
// assignment or a fill runs, and stopping them. Every created view counts.

#include "gui/shell/seams/ServerWorkSeams.h"

#include <vector>

class CVAssignedAddOnsView;

namespace kez::addons {

class CAddOnAssignments : public kez::shell::IAddOnAssignments
{
public:
    // The server id that stands for any server.
    static constexpr unsigned short kAnyServer = 255;

    bool IsAssigningOnServer(unsigned short serverId) override;
    bool IsFillRunning() override;
    // Both mark the views as closing first, as the close stages need.
    void StopAssignment() override;
    void StopFill() override;

    // Views register while their window exists. UI thread only.
    static void Register(CVAssignedAddOnsView* view);
    static void Unregister(CVAssignedAddOnsView* view);
    static const std::vector<CVAssignedAddOnsView*>& GetViews();
};

void InstallAddOnAssignments();
void RemoveAddOnAssignments();

} // namespace kez::addons
