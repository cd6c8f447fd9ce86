/*
 * Supplies the table-specific half of a cache that keeps one name per application id. FillRow
 * turns a result row into a full table row, and CreatePrimaryKey and CreateDataRow reduce a full
 * row to the id and a pooled name. IsTableOfThisCache decides which engine events concern the
 * cache, and the Notify methods pass changes to receivers of the matching type. Lookups go through
 * the base, which may load rows on the way.
 */
#include "base/serverdata/VQZServerDataApplications.h"

#include "base/abstractdata/UserTablesUtilities.h"
#include "base/serverdata/AddOnTemplateColumns.h"
#include "base/utilities/KezDebug.h"

#include <new>

CVQZStringPool CVQZServerDataApplications::m_stcNamePool;

CVRowBaseForData* CVQZServerDataApplications::CreateDataRow(const CRow* fullRow, CVRowBaseForData* existing)
{
    if (fullRow == nullptr)
        return nullptr;
    // Null stands for a full row without the name column. The two branches below treat that
    // differently: an update skips it, a new row reports it.
    const std::wstring* name =
        fullRow->HasColumn(CRowSysApplication::eColName)
            ? m_stcNamePool.GetPooledString(fullRow->GetColumn<std::wstring>(CRowSysApplication::eColName))
            : nullptr;
    if (existing != nullptr) {
        if (name != nullptr) {
            // The cached row must be an application row that already has column 1; otherwise the
            // error is reported and the row stays as it was.
            auto* data = dynamic_cast<CVRowSysApplicationData*>(existing);
            if (data == nullptr || !data->HasColumn(1))
                KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", true);
            else
                data->SetText(1, name);
        }
        return existing;
    }
    if (name == nullptr)
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", true);
    return new (std::nothrow) CVRowSysApplicationData(name);
}

CVRowBaseForPrimaryKey* CVQZServerDataApplications::CreatePrimaryKey(const CRow* fullRow)
{
    // A null fullRow also ends up here as a null cast result. A row without a row UUID is refused
    // because the base indexes its entries by that UUID as well; the UUID is not put into the key
    // here, the base adds it before inserting.
    const auto* row = dynamic_cast<const CRowUserTablesGeneric*>(fullRow);
    if (row == nullptr || row->GetRowUUID().IsNull())
        return nullptr;
    return new (std::nothrow)
        CVRowSysApplicationPrimaryKey(fullRow->GetColumn<CUUID>(CRowSysApplication::eColApplicationID));
}

std::wstring CVQZServerDataApplications::GetLoadOneText(const CVRowBaseForPrimaryKey* key)
{
    // The cast gives null for a null key and for a key of another type, so both get the
    // '<unknown>' text.
    const auto* application = dynamic_cast<const CVRowSysApplicationPrimaryKey*>(key);
    if (application == nullptr)
        return L"Get application with Id '<unknown>' from Db";
    return L"Get application with Id '" + KezServerData::UuidText(application->GetApplicationID()) + L"' from Db";
}

std::wstring CVQZServerDataApplications::GetLoadAllText()
{
    return L"Get all applications from Db";
}

// Used by the base for server id 0, where no database is asked: the application id written as text
// serves as the name.
CVRowBaseForData* CVQZServerDataApplications::CreateDataRowForKey(const CVRowBaseForPrimaryKey* key)
{
    const auto* application = dynamic_cast<const CVRowSysApplicationPrimaryKey*>(key);
    if (application == nullptr)
        return nullptr;
    return new (std::nothrow) CVRowSysApplicationData(
        m_stcNamePool.GetPooledString(KezServerData::UuidText(application->GetApplicationID())));
}

// Server and table must match first. A row update then passes only if it concerns the name column,
// the one cached value outside the key; an update of another column of this table returns false,
// while other kinds of event pass without a column check.
bool CVQZServerDataApplications::IsTableOfThisCache(const std::uint16_t& serverId, const SUpdateInDBEngine& item)
{
    const SUserTableDescription& table = CRowSysApplication::GetDescription();
    if (serverId != GetServerId() || item.first != table.m_uuidTable)
        return false;
    if (item.kind != kKindRowUpdate)
        return true;
    return item.second == table.GetColumn(CRowSysApplication::eColName).m_uuidColumn;
}

void CVQZServerDataApplications::BuildSelectAllStatement(std::string& out)
{
    // The empty last list means no condition, so the whole table is selected.
    BuildSelect(out, CRowSysApplication(), {CRowSysApplication::eColApplicationID, CRowSysApplication::eColName}, {});
}

void CVQZServerDataApplications::BuildSelectOneStatement(std::string& out, const CVRowBaseForPrimaryKey* key)
{
    const auto* application = dynamic_cast<const CVRowSysApplicationPrimaryKey*>(key);
    if (application == nullptr) {
        // The output is set even for an unusable key, so a caller never goes on with the previous
        // content of the string.
        out = kSelectStatementNotSupported;
        return;
    }
    const AD<CUUID> id(application->GetApplicationID());
    // Only the name is selected, since the id is already known from the key and serves as the
    // condition.
    BuildSelect(
        out, CRowSysApplication(), {CRowSysApplication::eColName},
        {{KezDbDB::eDataTypeUUID, CRowSysApplication::eColApplicationID,
          CUserTablesUtilities::ValueToRQLLiteral(&id, KezDbDB::eDataTypeUUID), eUserTableOperatorEqual, true}});
}

CRowUserTablesGeneric* CVQZServerDataApplications::CreateFullRowShell(const CUUID& rowUUID,
                                                                      const CVRowBaseForPrimaryKey& key,
                                                                      const CVRowBaseForData& data)
{
    // Only the row UUID is used; the id in the key and the name in the data are not copied into
    // the shell.
    return new (std::nothrow) CRowSysApplication(rowUUID);
}

CRowUserTablesGeneric* CVQZServerDataApplications::FillRow(const CVDBRow& row, const CVDBResultInfo& resultInfo)
{
    return new (std::nothrow) CRowSysApplication(row, resultInfo, true);
}

void CVQZServerDataApplications::NotifyAdded(IVUpdateReceiver* receiver, const std::uint16_t& serverId,
                                             const CRow& fullRow)
{
    NotifyAddedRow<CVQZServerDataApplicationsUpdateReceiver, CRowSysApplication>(receiver, serverId, fullRow);
}

void CVQZServerDataApplications::NotifyDeleted(IVUpdateReceiver* receiver, const std::uint16_t& serverId,
                                               const CVRowBaseForPrimaryKey& key, const CRow& fullRow)
{
    NotifyDeletedKey<CVQZServerDataApplicationsUpdateReceiver, CVRowSysApplicationPrimaryKey>(receiver, serverId, key);
}

void CVQZServerDataApplications::NotifyUpdated(IVUpdateReceiver* receiver, const std::uint16_t& serverId,
                                               const CVRowBaseForPrimaryKey& key, const CRow& fullRow,
                                               std::uint32_t columnId)
{
    // A receiver or key of another type becomes null here and the notification is dropped. The
    // name is read from the full row only after the receiver has said that it wants the change.
    auto* target = dynamic_cast<CVQZServerDataApplicationsUpdateReceiver*>(receiver);
    const auto* application = dynamic_cast<const CVRowSysApplicationPrimaryKey*>(&key);
    if (target && application && columnId == CRowSysApplication::eColName &&
        target->WantsNameChange(serverId, *application))
        target->OnNameChanged(serverId, *application, fullRow.GetColumn<std::wstring>(CRowSysApplication::eColName));
}

const CVRowSysApplicationData* CVQZServerDataApplications::FindApplication(const CUUID& applicationId)
{
    // The temporary key is enough because the base clones it when it has to store one. A miss in a
    // cache not yet fully loaded can trigger a query for this single row, and null means that no
    // row was obtained.
    return dynamic_cast<const CVRowSysApplicationData*>(
        GetpDataByPrimaryKey(CVRowSysApplicationPrimaryKey(applicationId)));
}

void CVQZServerDataApplications::GetApplicationNames(std::map<CUUID, SApplicationName>* names)
{
    FillFromCache<CVRowSysApplicationPrimaryKey, CVRowSysApplicationData>(
        names, [&](const CUUID& rowUUID, const CVRowSysApplicationPrimaryKey& application,
                   const CVRowSysApplicationData& data) {
            (*names)[rowUUID] = {application.GetApplicationID(), data.GetName()};
            return true;
        });
}
