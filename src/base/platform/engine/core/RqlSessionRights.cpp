#include "base/platform/engine/core/RqlSessionRights.h"

#include "base/platform/engine/core/TaskRunner.h"
#include "base/platform/engine/core/TavikCleanup.h"
#include "base/platform/engineapi/GroupRecord.h"
#include "base/platform/engineapi/TavikTables.h"

namespace kez::engine {

bool RqlSessionRights::MayRead(const CatalogueTable& table)
{
    return m_caller.loggedIn;
}

const std::vector<RqlSessionRights::STableRights>& RqlSessionRights::TableRights()
{
    using W = EWho;
    constexpr W all = W::everyone;
    constexpr W admins = W::administrators;
    static const std::vector<STableRights> s_rights = {
        // The server and the deploy agents run the tasks with rights of their own.
        {kSchedulerTaskTable, admins, admins, admins},
        {"sys_Scheduler_Exception", admins, admins, admins},
        {"sys_Application", admins, admins, admins},
        {kAlertTable, admins, admins, admins},
        // Entries are added by every application; only administrators take them away.
        {kJournalTable, all, all, admins},
        // The add-on calls check templates and values, and rights on the objects.
        {kAddonGroupTable, admins, admins, admins},
        {kAddonTemplateTable, admins, admins, admins},
        {kAddonTable, admins, admins, admins},
        {kUserSettingsTable, all, all, all},
        {"kez_VRStudio_Setup", admins, admins, admins},
        // The importer, the differences' deploy and the check need an administrator.
        {tavik::ImportState::kTable, admins, admins, admins},
        {tavik::DataElement::kTable, admins, admins, admins},
        {tavik::ElementKind::kTable, admins, admins, admins},
        {tavik::ElementLink::kTable, admins, admins, admins},
        {tavik::Sequence::kTable, admins, admins, admins},
        {tavik::ChangeLog::kTable, admins, admins, admins},
        {tavik::Lock::kTable, admins, admins, admins},
    };
    return s_rights;
}

RqlSessionRights::STableRights RqlSessionRights::RightsOf(std::string_view table)
{
    for (const STableRights& rights : TableRights())
        if (rights.table == table)
            return rights;
    return STableRights{table};
}

bool RqlSessionRights::MayWrite(const SRowWrite& write)
{
    if (!m_caller.loggedIn || write.table == nullptr)
        return false;
    const STableRights rights = RightsOf(write.table->name);
    EWho who = EWho::nobody;
    switch (write.kind) {
    case EWrite::insert:
        who = rights.insert;
        break;
    case EWrite::update:
        who = rights.update;
        break;
    case EWrite::remove:
        who = rights.remove;
        break;
    }
    if (who == EWho::nobody)
        return false;
    if (m_caller.groupId == static_cast<int>(GroupRecord::kAdministrators))
        return true;
    if (who == EWho::administrators)
        return write.table->name == kSchedulerTaskTable && write.kind == EWrite::update &&
               IsTavikCleanupTaskRow(*write.table, write.before) && IsTavikCleanupTaskRow(*write.table, write.after);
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
