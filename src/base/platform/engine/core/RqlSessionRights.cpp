#include "base/platform/engine/core/RqlSessionRights.h"

#include "base/platform/engine/core/TaskRunner.h"
#include "base/platform/engine/core/TavikCleanup.h"
#include "base/platform/engineapi/GroupRecord.h"

namespace kez::engine {

bool RqlSessionRights::MayRead(const CatalogueTable& table)
{
    return m_caller.loggedIn;
}

bool RqlSessionRights::MayWrite(const SRowWrite& write)
{
    if (!m_caller.loggedIn || write.table == nullptr)
        return false;
    if (m_caller.groupId == static_cast<int>(GroupRecord::kAdministrators))
        return true;
    // The Tavik clean-up tasks only delete rows of the Tavik tables, which every user may write:
    // an existing one may be changed as long as it stays that task.
    if (write.table->name == kSchedulerTaskTable)
        return write.kind == EWrite::update && IsTavikCleanupTaskRow(*write.table, write.before) &&
               IsTavikCleanupTaskRow(*write.table, write.after);
    if (write.table->name == kAlertTable || write.table->name == kAddonTemplateTable ||
        write.table->name == kAddonGroupTable || write.table->name == kAddonTable)
        return false;
    // Entries are added by every application; only administrators take them away.
    if (write.table->name == kJournalTable)
        return write.kind != EWrite::remove;
    if (write.table->name != kUserSettingsTable)
        return true;
    // An update must keep the row the caller's: both the stored and the new values count.
    switch (write.kind) {
    case EWrite::insert:
        return IsOwnSettingsRow(*write.table, write.after);
    case EWrite::update:
        return IsOwnSettingsRow(*write.table, write.before) && IsOwnSettingsRow(*write.table, write.after);
    case EWrite::remove:
        return IsOwnSettingsRow(*write.table, write.before);
    }
    return false;
}

bool RqlSessionRights::CheckWrite(ITransaction& transaction, const SRowWrite& write, CVDBConstants::DBERROR& error)
{
    return m_checks == nullptr || m_checks->Check(transaction, write, error);
}

bool RqlSessionRights::IsTavikCleanupTaskRow(const CatalogueTable& table, const std::vector<StoreValue>* values)
{
    const auto uuidOf = [&](const char* name) {
        const CatalogueColumn* column = table.FindColumnByName(name);
        if (column == nullptr || values == nullptr)
            return CUUID();
        const auto index = static_cast<std::size_t>(column->position - 1);
        if (index >= values->size() || (*values)[index].IsNull())
            return CUUID();
        return (*values)[index].AsUuid();
    };
    const CUUID task = uuidOf("TaskID");
    return uuidOf("ApplicationID") == CUUID(TaskRunner::kTavikApplicationId) && !task.IsNull() &&
           (task == CUUID(TavikCleanup::kDataTaskId) || task == CUUID(TavikCleanup::kChangeLogTaskId));
}

bool RqlSessionRights::IsOwnSettingsRow(const CatalogueTable& table, const std::vector<StoreValue>* values) const
{
    const CatalogueColumn* column = table.FindColumnByName(kUserIdColumn);
    if (column == nullptr || values == nullptr)
        return false;
    const auto index = static_cast<std::size_t>(column->position - 1);
    if (index >= values->size() || (*values)[index].IsNull())
        return false;
    return (*values)[index].AsInt64() == m_caller.userId;
}

} // namespace kez::engine
