#pragma once

// The ways into the deploy-task sheet from the rest of the console: the explorer's
// deploy-task operation (chained over the operations installed before), the search results'
// task of the search criteria, the user tables' stored tasks and the main menu's new Tavik
// data sync task.

#include "gui/explore/ExploreOperations.h"

namespace kez::shell {
class CFeatureWindowsTable;
class CUserTablesPropertiesShell;
} // namespace kez::shell

namespace kez::tasks {

// The notify message every deploy-task sheet of the console posts to its parent on closing.
constexpr UINT kDeployTaskSheetNotifyMessage = 12;

// The explorer's deploy-task operation; every other operation goes on to the next one.
class CDeployTaskExploreOperations : public kez::explore::IExploreOperations
{
public:
    // next: not owned, never null.
    explicit CDeployTaskExploreOperations(kez::explore::IExploreOperations& next) : m_next(&next) {}

    bool IsAvailable(kez::explore::EExploreOperation operation) override;
    bool Open(const kez::explore::SExploreOperationRequest& request) override;

    kez::explore::IExploreOperations& GetNext() const { return *m_next; }
    // A removed chain link passes everything on.
    void SetRemoved(bool bRemoved) { m_bRemoved = bRemoved; }
    bool IsRemoved() const { return m_bRemoved; }

private:
    kez::explore::IExploreOperations* m_next;
    bool m_bRemoved = false;
};

// Installs every way in (installing again changes nothing). Call after the explorer's other
// operations are installed; the user tables' shell and the feature windows are the
// program's.
void InstallDeployTaskSheets(kez::shell::CUserTablesPropertiesShell& userTables,
                             kez::shell::CFeatureWindowsTable& featureWindows);
// Takes them back: the operations installed before come back when none were installed over
// these since; otherwise these stay in the chain and pass every operation on.
void RemoveDeployTaskSheets(kez::shell::CUserTablesPropertiesShell& userTables,
                            kez::shell::CFeatureWindowsTable& featureWindows);

} // namespace kez::tasks
