#pragma once

#include "base/platform/engine/core/Rights.h"
#include "base/platform/engine/core/RqlTableChecks.h"
#include "base/platform/engine/exec/RqlRights.h"

#include <string_view>
#include <vector>

namespace kez::engine {

// The rights of a logged-in session over the user tables. Reads are open. Writes follow
// TableRights(): for each table of the catalogue, who may insert, update and delete its rows; a
// table it does not name is written by administrators only. Two rules narrow or widen it for a
// user who is no administrator:
//   "kez_UserSettings"    only the rows of that user's own (UserID), before and after the
//                         change, so that no row is handed to somebody else
//   "sys_Scheduler_Task"  one of the two Tavik clean-up tasks may be changed as long as it
//                         stays that task (the clean-up page lets every user edit them; the
//                         server runs them with rights of its own)
// With the table checks, every allowed write of the add-on and task tables also passes the
// checks of those tables' own calls (RqlTableChecks).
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

    // Who may write the rows of a table one way.
    enum class EWho
    {
        everyone,       // every logged-in user
        administrators, // members of the administrators' group
        nobody,
    };

    struct STableRights
    {
        std::string_view table;
        EWho insert = EWho::administrators;
        EWho update = EWho::administrators;
        EWho remove = EWho::administrators;
    };

    // One row for each table of a new server's catalogue.
    static const std::vector<STableRights>& TableRights();
    // The rights of the table of that name; administrators only for a table TableRights() does
    // not name.
    static STableRights RightsOf(std::string_view table);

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
