#include "base/platform/engine/core/RqlTableChecks.h"

#include "base/platform/dbcommon/VQZAddonEnums.h"
#include "base/platform/dbcommon/VQZAddonXML.h"
#include "base/platform/engine/core/AddonStore.h"
#include "base/platform/engine/core/FilePool.h"
#include "base/platform/engine/core/FilePoolRights.h"
#include "base/platform/engine/core/RqlSessionRights.h"
#include "base/platform/engine/exec/RqlError.h"

#include <optional>
#include <string>
#include <vector>

namespace kez::engine {

using namespace NVQZAddons;
using DBERROR = CVDBConstants::DBERROR;
using EWrite = IRqlRights::EWrite;

namespace {

bool Invalid(DBERROR& error, const std::string& table, const std::string& why)
{
    return RqlError::Fail(error, RqlError::errRQLEngineError, RqlError::invalid,
                          "row of table [" + table + "] refused: " + why);
}

bool Denied(DBERROR& error, const std::string& table, const std::string& why)
{
    return RqlError::Fail(error, RqlError::errAccessDenied, RqlError::accessDenied,
                          "access denied to table [" + table + "]: " + why);
}

bool StoreFailed(DBERROR& error, const StoreError& storeError)
{
    return RqlError::Fail(error, RqlError::errDatabaseError, RqlError::databaseFailure,
                          "database error: " + storeError.message);
}

// The value of a column by name in a row of catalogue order; a null value when it is not there.
const StoreValue& ValueOf(const CatalogueTable& table, const std::vector<StoreValue>* values, const char* column)
{
    static const StoreValue s_null;
    const CatalogueColumn* found = table.FindColumnByName(column);
    if (found == nullptr || values == nullptr)
        return s_null;
    const auto index = static_cast<std::size_t>(found->position - 1);
    return index < values->size() ? (*values)[index] : s_null;
}

} // namespace

bool RqlTableChecks::Check(ITransaction& transaction, const IRqlRights::SRowWrite& write, DBERROR& error) const
{
    if (write.table == nullptr)
        return true;
    const std::string& name = write.table->name;
    if (name == RqlSessionRights::kAddonTemplateTable)
        return CheckTemplate(transaction, write, error);
    if (name == RqlSessionRights::kAddonTable)
        return CheckAddon(transaction, write, error);
    if (name == RqlSessionRights::kSchedulerTaskTable)
        return CheckTask(write, error);
    return true;
}

bool RqlTableChecks::CheckTemplate(ITransaction& transaction, const IRqlRights::SRowWrite& write, DBERROR& error) const
{
    const CatalogueTable& table = *write.table;
    if (!Rights::IsAllowed(Rights::EOperation::writeAddonTemplate, m_caller))
        return Denied(error, table.name, "add-on templates are written by administrators");
    const AddonStore store(m_sql, m_catalogue, m_session);
    StoreError storeError;
    if (write.kind == EWrite::remove) {
        std::vector<CUUID> objects;
        if (!store.ReadAssignedObjects(transaction, write.row, objects, storeError))
            return StoreFailed(error, storeError);
        if (!objects.empty())
            return Invalid(error, table.name, GetErrorCodeText(eErrorCantDeleteTemplateHasAssignedSystemObjects));
        return true;
    }

    const StoreValue& data = ValueOf(table, write.after, "Data");
    if (data.IsNull())
        return Invalid(error, table.name, GetErrorCodeText(eErrorTemplateDataInvalid));
    CVQZTemplate parsed;
    if (const EVErrorCode read = CVQZAddonXML::GetTemplate(parsed, data.AsText(), false, false, nullptr);
        read != eErrorSuccess)
        return Invalid(error, table.name, GetErrorCodeText(read));
    const std::string& templateName = ValueOf(table, write.after, "Name").AsText();
    if (templateName.empty() || templateName.size() > kMaxTextSize)
        return Invalid(error, table.name, GetErrorCodeText(eErrorInvalidTemplateName));
    if (!AddonStore::IsKnownStage(ValueOf(table, write.after, "StageID").AsInt64()))
        return Invalid(error, table.name, GetErrorCodeText(eErrorTemplateDataInvalid));
    if (const StoreValue& group = ValueOf(table, write.after, "GroupID"); !group.IsNull() && !group.AsUuid().IsNull()) {
        bool exists = false;
        if (!store.GroupExists(transaction, group.AsUuid(), exists, storeError))
            return StoreFailed(error, storeError);
        if (!exists)
            return Invalid(error, table.name, "the group " + group.AsUuid().ToString() + " does not exist");
    }
    bool taken = false;
    if (!store.TemplateNameTaken(transaction, templateName, write.row, taken, storeError))
        return StoreFailed(error, storeError);
    if (taken)
        return Invalid(error, table.name, GetErrorCodeText(eErrorExists));
    return true;
}

bool RqlTableChecks::CheckAddon(ITransaction& transaction, const IRqlRights::SRowWrite& write, DBERROR& error) const
{
    const CatalogueTable& table = *write.table;
    // Values kept for the row (an add-on written by UpdateAddons).
    std::int64_t withValues = 0;
    bool found = false;
    StoreError storeError;
    if (write.kind != EWrite::insert &&
        !m_sql.ReadInt(transaction, "SELECT COUNT(*) FROM engine_addon_values WHERE row = ?1",
                       {StoreValue::Uuid(write.row)}, withValues, found, storeError))
        return StoreFailed(error, storeError);

    // The caller must be allowed to write the object now carrying the add-on and, for a
    // change or a delete, the one that carried it.
    std::vector<CUUID> objects;
    if (write.kind != EWrite::remove)
        objects.push_back(ValueOf(table, write.after, "SystemID").AsUuid());
    if (write.kind != EWrite::insert) {
        const CUUID before = ValueOf(table, write.before, "SystemID").AsUuid();
        if (objects.empty() || objects.front() != before)
            objects.push_back(before);
    }
    for (const CUUID& object : objects) {
        std::optional<FilePool::SAccess> access;
        if (!FilePool(m_sql).ReadAccess(transaction, object, access, storeError))
            return StoreFailed(error, storeError);
        if (!access) {
            // A delete may remove the add-on of an object that is gone.
            if (write.kind == EWrite::remove)
                continue;
            return Invalid(error, table.name, GetErrorCodeText(eErrorSystemIDNotFound));
        }
        if (!filepool::MayWrite(m_caller, *access))
            return Denied(error, table.name, "the object " + object.ToString() + " is not writable");
        if (const int holder = filepool::OtherHolder(m_caller, *access); holder != 0)
            return filepool::HeldByOther(*access, holder, error);
    }

    if (write.kind == EWrite::remove) {
        if (withValues != 0 && !m_sql.Run(transaction, "DELETE FROM engine_addon_values WHERE row = ?1",
                                          {StoreValue::Uuid(write.row)}, storeError))
            return StoreFailed(error, storeError);
        return true;
    }
    if (withValues != 0 && objects.size() > 1)
        return Invalid(error, table.name, "an add-on keeps its object");
    if (ValueOf(table, write.after, "Data").AsInt64() < 0)
        return Invalid(error, table.name, "Data is a checksum, 0 or more");
    return true;
}

bool RqlTableChecks::CheckTask(const IRqlRights::SRowWrite& write, DBERROR& error) const
{
    const CatalogueTable& table = *write.table;
    if (write.kind == EWrite::remove)
        return true;
    const CUUID taskId = ValueOf(table, write.after, "TaskID").AsUuid();
    if (taskId.IsNull())
        return Invalid(error, table.name, "TaskID is null");
    if (write.kind == EWrite::update && taskId != write.row)
        return Invalid(error, table.name, "TaskID is the task's identity and does not change");
    if (ValueOf(table, write.after, "ApplicationID").AsUuid().IsNull())
        return Invalid(error, table.name, "ApplicationID is null");
    const std::string& taskName = ValueOf(table, write.after, "Name").AsText();
    if (taskName.size() > kMaxTextSize)
        return Invalid(error, table.name, "Name is longer than " + std::to_string(kMaxTextSize) + " bytes");
    const std::string& command = ValueOf(table, write.after, "Command").AsText();
    if (command.size() > kMaxTaskCommandSize)
        return Invalid(error, table.name, "Command is longer than " + std::to_string(kMaxTaskCommandSize) + " bytes");
    return true;
}

} // namespace kez::engine
