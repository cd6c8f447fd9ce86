#pragma once

#include "base/platform/engine/core/Rights.h"
#include "base/platform/engine/core/RqlTableChecks.h"
#include "base/platform/engine/exec/RqlRights.h"

namespace kez::engine {

// The rights of a logged-in session over the user tables. Reads are open. Administrators may
// write every row. Another user may write no row of "sys_Scheduler_Task" (the server and the
// deploy agents run those tasks with rights of their own) but for changing one of the two Tavik
// clean-up tasks that stays that task, no row of "sys_Alert", may add and change
// rows of "sys_Journal" but not delete them, only the rows of "kez_UserSettings" that
// belong to that user (UserID), none of which may be handed to somebody else, no row of the
// add-on tables (the add-on calls check templates and values, and rights on the objects), and
// every row of the other tables. With the table checks, every allowed write of the add-on and
// task tables also passes the checks of those tables' own calls (RqlTableChecks).
class RqlSessionRights final : public IRqlRights
{
public:
    static constexpr const char* kUserSettingsTable = "kez_UserSettings";
    static constexpr const char* kSchedulerTaskTable = "sys_Scheduler_Task";
    static constexpr const char* kAlertTable = "sys_Alert";
    static constexpr const char* kJournalTable = "sys_Journal";
    static constexpr const char* kAddonTemplateTable = "sys_AddOn_Template";
    static constexpr const char* kAddonGroupTable = "sys_AddOn_Template_GroupInfo";
    static constexpr const char* kAddonTable = "sys_AddOn";
    static constexpr const char* kUserIdColumn = "UserID";

    explicit RqlSessionRights(const Rights::Caller& caller, const RqlTableChecks* checks = nullptr) noexcept
        : m_caller(caller), m_checks(checks)
    {
    }

    bool MayRead(const CatalogueTable& table) override;
    bool MayWrite(const SRowWrite& write) override;
    bool CheckWrite(ITransaction& transaction, const SRowWrite& write, CVDBConstants::DBERROR& error) override;

private:
    bool IsOwnSettingsRow(const CatalogueTable& table, const std::vector<StoreValue>* values) const;
    static bool IsTavikCleanupTaskRow(const CatalogueTable& table, const std::vector<StoreValue>* values);

    Rights::Caller m_caller;
    const RqlTableChecks* m_checks = nullptr;
};

} // namespace kez::engine
