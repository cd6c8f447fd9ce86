/*
 * Caches the subject and description of a server's alerts, keyed by application ID and level. The
 * overrides give the base class what is special to this table: the select statements, the
 * conversion of full rows into keys and data rows, and the test for which table updates matter.
 * Changes go out through the Notify methods, which ask a receiver's filter before a column
 * handler. The public getters read the cached rows, and both subject and description queries run
 * through GetAlertTexts. Texts come from two static pools shared by the caches of all servers.
 */
#include "base/serverdata/VQZServerDataAlerts.h"

#include "base/abstractdata/UserTablesUtilities.h"
#include "base/serverdata/AddOnTemplateColumns.h"
#include "base/utilities/KezDebug.h"

#include <memory>
#include <new>

CVQZStringPool CVQZServerDataAlerts::m_stcSubjectPool;
CVQZStringPool CVQZServerDataAlerts::m_stcDescriptionPool;

namespace {

// Wraps the number in an AD value because GetText works on those; the local buffer is returned by
// value.
std::wstring LevelText(short level)
{
    const AD<short> value(level);
    std::wstring text;
    return KezAD::GetText(&value, text);
}

// The text of a present column (a null value as the empty text); null when it is missing.
const std::wstring* PoolColumn(CVQZStringPool& pool, const CRow& row, unsigned int column)
{
    // CreateDataRow takes null to mean that the cached text stays, so a missing column must not
    // turn into an empty text here.
    if (!row.HasColumn(column))
        return nullptr;
    return pool.GetPooledString(row.GetColumn<std::wstring>(column));
}

} // namespace

// Builds a new data row or, given an existing one, updates it in place. An update may carry only
// some columns: with a description but no subject, the subject is skipped and column 2 alone is
// written.
CVRowBaseForData* CVQZServerDataAlerts::CreateDataRow(const CRow* fullRow, CVRowBaseForData* existing)
{
    // Without a full row the result is null even if an existing row was given, and that row stays
    // untouched.
    if (fullRow == nullptr)
        return nullptr;
    const std::wstring* subject = PoolColumn(m_stcSubjectPool, *fullRow, CRowSysAlert::eColSubject);
    const std::wstring* description = PoolColumn(m_stcDescriptionPool, *fullRow, CRowSysAlert::eColDescription);
    if (existing != nullptr) {
        auto* data = dynamic_cast<CVRowSysAlertData*>(existing);
        // 1 and 2 number the columns of the cached data row, not of the table; GetAlertSubjects
        // and GetAlertDescriptions pass the same numbers.
        for (const auto& [column, text] : {std::pair{1u, subject}, std::pair{2u, description}}) {
            if (text == nullptr)
                continue;
            // Covers both a row of another type and a row lacking the column; the text is then
            // reported instead of written.
            if (data == nullptr || !data->HasColumn(column))
                KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", true);
            else
                data->SetText(column, text);
        }
        // This is the caller's own object again, not a second one to free.
        return existing;
    }
    // A new row has no earlier text to fall back on, so here a missing column is an error, unlike
    // in an update.
    if (subject == nullptr || description == nullptr)
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", true);
    return new (std::nothrow) CVRowSysAlertData(subject, description);
}

CVRowBaseForPrimaryKey* CVQZServerDataAlerts::CreatePrimaryKey(const CRow* fullRow)
{
    if (fullRow == nullptr)
        return nullptr;
    const auto* row = dynamic_cast<const CRowUserTablesGeneric*>(fullRow);
    // A row without a UUID gets no key, although the UUID is not part of the key: that consists of
    // application ID and level alone.
    if (row == nullptr || row->GetRowUUID().IsNull())
        return nullptr;
    return new (std::nothrow) CVRowSysAlertPrimaryKey(fullRow->GetColumn<CUUID>(CRowSysAlert::eColApplicationID),
                                                      fullRow->GetColumn<short>(CRowSysAlert::eColLevel));
}

std::wstring CVQZServerDataAlerts::GetLoadOneText(const CVRowBaseForPrimaryKey* key)
{
    const auto* alert = dynamic_cast<const CVRowSysAlertPrimaryKey*>(key);
    // A null key ends up here too, since a dynamic_cast of null gives null.
    if (alert == nullptr)
        return L"Get alert with ApplicationId '<unknown>' and Level '<unknown>' from Db";
    return L"Get alert with ApplicationId '" + KezServerData::UuidText(alert->GetApplicationID()) + L"' and Level '" +
           LevelText(alert->GetLevel()) + L"' from Db";
}

std::wstring CVQZServerDataAlerts::GetLoadAllText()
{
    return L"Get all alerts from Db";
}

// Makes a data row from the key alone: subject and description both become the application UUID
// and the level joined by " / ".
CVRowBaseForData* CVQZServerDataAlerts::CreateDataRowForKey(const CVRowBaseForPrimaryKey* key)
{
    const auto* alert = dynamic_cast<const CVRowSysAlertPrimaryKey*>(key);
    if (alert == nullptr)
        return nullptr;
    const std::wstring text =
        KezServerData::UuidText(alert->GetApplicationID()) + L" / " + LevelText(alert->GetLevel());
    return new (std::nothrow)
        CVRowSysAlertData(m_stcSubjectPool.GetPooledString(text), m_stcDescriptionPool.GetPooledString(text));
}

bool CVQZServerDataAlerts::IsTableOfThisCache(const std::uint16_t& serverId, const SUpdateInDBEngine& item)
{
    const SUserTableDescription& table = CRowSysAlert::GetDescription();
    if (serverId != GetServerId() || item.first != table.m_uuidTable)
        return false;
    // For any kind but a row update, matching server and table are enough. A row update counts
    // only if it touches one of the two cached columns, so a change to another column is not taken
    // as one of this cache.
    if (item.kind != kKindRowUpdate)
        return true;
    return item.second == table.GetColumn(CRowSysAlert::eColSubject).m_uuidColumn ||
           item.second == table.GetColumn(CRowSysAlert::eColDescription).m_uuidColumn;
}

void CVQZServerDataAlerts::BuildSelectAllStatement(std::string& out)
{
    // CreatePrimaryKey needs the first two columns and CreateDataRow the last two; dropping one
    // would break that step. The empty condition list leaves the rows unrestricted.
    BuildSelect(out, CRowSysAlert(),
                {CRowSysAlert::eColApplicationID, CRowSysAlert::eColLevel, CRowSysAlert::eColSubject,
                 CRowSysAlert::eColDescription},
                {});
}

void CVQZServerDataAlerts::BuildSelectOneStatement(std::string& out, const CVRowBaseForPrimaryKey* key)
{
    const auto* alert = dynamic_cast<const CVRowSysAlertPrimaryKey*>(key);
    if (alert == nullptr) {
        // Puts the marker text in place of a statement when the key is of another type or null.
        out = kSelectStatementNotSupported;
        return;
    }
    // Named locals, because ValueToRQLLiteral takes their addresses.
    const AD<short> level(alert->GetLevel());
    const AD<CUUID> application(alert->GetApplicationID());
    // Selects just the texts, as the caller already holds the key. Both conditions are needed: one
    // application can have alerts at several levels, each with its own key.
    BuildSelect(
        out, CRowSysAlert(), {CRowSysAlert::eColSubject, CRowSysAlert::eColDescription},
        {{KezDbDB::eDataTypeShort, CRowSysAlert::eColLevel,
          CUserTablesUtilities::ValueToRQLLiteral(&level, KezDbDB::eDataTypeShort), eUserTableOperatorEqual, true},
         {KezDbDB::eDataTypeUUID, CRowSysAlert::eColApplicationID,
          CUserTablesUtilities::ValueToRQLLiteral(&application, KezDbDB::eDataTypeUUID), eUserTableOperatorEqual,
          true}});
}

CRowUserTablesGeneric* CVQZServerDataAlerts::CreateFullRowShell(const CUUID& rowUUID, const CVRowBaseForPrimaryKey& key,
                                                                const CVRowBaseForData& data)
{
    return new (std::nothrow) CRowSysAlert(rowUUID);
}

CRowUserTablesGeneric* CVQZServerDataAlerts::FillRow(const CVDBRow& row, const CVDBResultInfo& resultInfo)
{
    return new (std::nothrow) CRowSysAlert(row, resultInfo, true);
}

void CVQZServerDataAlerts::NotifyAdded(IVUpdateReceiver* receiver, const std::uint16_t& serverId, const CRow& fullRow)
{
    NotifyAddedRow<CVQZServerDataAlertsUpdateReceiver, CRowSysAlert>(receiver, serverId, fullRow);
}

void CVQZServerDataAlerts::NotifyDeleted(IVUpdateReceiver* receiver, const std::uint16_t& serverId,
                                         const CVRowBaseForPrimaryKey& key, const CRow& fullRow)
{
    // Receivers learn only the key of a deleted alert; the full row is not passed on.
    NotifyDeletedKey<CVQZServerDataAlertsUpdateReceiver, CVRowSysAlertPrimaryKey>(receiver, serverId, key);
}

void CVQZServerDataAlerts::NotifyUpdated(IVUpdateReceiver* receiver, const std::uint16_t& serverId,
                                         const CVRowBaseForPrimaryKey& key, const CRow& fullRow, std::uint32_t columnId)
{
    auto* target = dynamic_cast<CVQZServerDataAlertsUpdateReceiver*>(receiver);
    const auto* alert = dynamic_cast<const CVRowSysAlertPrimaryKey*>(&key);
    // A receiver of another type is skipped silently, and so is a key that is not an alert key.
    if (target == nullptr || alert == nullptr)
        return;
    // Handles one column per call. The filter is asked first, so the text is read from the row
    // only for a receiver that wants it; any other column number announces nothing.
    if (columnId == CRowSysAlert::eColSubject && target->WantsSubjectChange(serverId, *alert))
        target->OnSubjectChanged(serverId, *alert, fullRow.GetColumn<std::wstring>(CRowSysAlert::eColSubject));
    else if (columnId == CRowSysAlert::eColDescription && target->WantsDescriptionChange(serverId, *alert))
        target->OnDescriptionChanged(serverId, *alert, fullRow.GetColumn<std::wstring>(CRowSysAlert::eColDescription));
}

void CVQZServerDataAlerts::GetAlertSubjects(std::map<CUUID, SAlertText>* subjects)
{
    GetAlertTexts(subjects, 1);
}

void CVQZServerDataAlerts::GetAlertDescriptions(std::map<CUUID, SAlertText>* descriptions)
{
    GetAlertTexts(descriptions, 2);
}

// Fills the map by row UUID, replacing an entry already there for the same row. Data column 1
// gives subjects, 2 descriptions.
void CVQZServerDataAlerts::GetAlertTexts(std::map<CUUID, SAlertText>* subjects, unsigned int column)
{
    // The level passes through an unsigned 16-bit type before it is widened, which prevents sign
    // extension: -1 becomes 65535, not 4294967295.
    FillFromCache<CVRowSysAlertPrimaryKey, CVRowSysAlertData>(
        subjects, [&](const CUUID& rowUUID, const CVRowSysAlertPrimaryKey& alert, const CVRowSysAlertData& data) {
            (*subjects)[rowUUID] = {alert.GetApplicationID(),
                                    static_cast<std::uint32_t>(static_cast<std::uint16_t>(alert.GetLevel())),
                                    data.TextOf(column)};
            return true;
        });
}

const CVRowSysAlertData* CVQZServerDataAlerts::FindAlert(const CUUID& applicationId, short level)
{
    // The temporary key lives only until this statement ends. The result is null if the lookup
    // returns null or a row of another type.
    return dynamic_cast<const CVRowSysAlertData*>(GetpDataByPrimaryKey(CVRowSysAlertPrimaryKey(applicationId, level)));
}
