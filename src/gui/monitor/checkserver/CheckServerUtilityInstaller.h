#pragma once

// The ways into the check-server utility: the main menu's "&Check..." (no server given) and
// the explorer's check-server operation on a server of the tree (chained over the explorer's
// operations installed before).

#include "gui/explore/ExploreOperations.h"

namespace kez::shell {
class CFeatureWindowsTable;
}

namespace kez::checkserver {

// The explorer's check-server operation; every other operation goes on to the next one.
class CCheckServerExploreOperations : public kez::explore::IExploreOperations
{
public:
    // next: not owned, never null.
    explicit CCheckServerExploreOperations(kez::explore::IExploreOperations& next) : m_next(&next) {}

    bool IsAvailable(kez::explore::EExploreOperation operation) override;
    bool Open(const kez::explore::SExploreOperationRequest& request) override;

    kez::explore::IExploreOperations& GetNext() const { return *m_next; }
    // A removed chain link passes everything on.
    void SetRemoved(bool removed) { m_bRemoved = removed; }
    bool IsRemoved() const { return m_bRemoved; }

private:
    kez::explore::IExploreOperations* m_next;
    bool m_bRemoved = false;
};

// Installs both ways in (installing again changes nothing). Call after the explorer's other
// operations are installed.
void InstallCheckServerUtility(kez::shell::CFeatureWindowsTable& featureWindows);
// Takes them back: the operations installed before come back when none were installed over
// these since; otherwise these stay in the chain and pass every operation on.
void RemoveCheckServerUtility(kez::shell::CFeatureWindowsTable& featureWindows);

} // namespace kez::checkserver
