#include "base/abstractdata/SysJournalEntry.h"

#include "base/abstractdata/DBFieldValue.h"
#include "base/abstractdata/RowUserTablesGeneric.h"
#include "base/abstractdata/UserTablesUtilities.h"
#include "base/platform/dbcommon/DataTypes.h"

#include <vector>

const SUserTableDescription& SysJournalTableDescription()
{
    using E = SSysJournalEntry;
    static const SUserTableDescription s_description = [] {
        SUserTableDescription description(CUUID("1499A210-8D61-439F-8F58892F7A8B4127"), L"sys_Journal");
        description.SetColumns({
            {E::eColDate, {CUUID("78FD30E5-1F91-4DB0-B3E332F96474AE57"), L"Date", 7, false, 0}},
            {E::eColApplicationID, {CUUID("72D2C691-A665-4EFF-884C7193B360880A"), L"ApplicationID", 6, false, 0}},
            {E::eColAlertLevel, {CUUID("E85D0BF3-7DF3-4AA6-88D7225BB2014B8C"), L"AlertLevel", 1, false, 0}},
            {E::eColSystemID, {CUUID("C80936C1-BC24-47F6-9098099512330CB3"), L"SystemID", 6, true, 0}},
            {E::eColData, {CUUID("46EA1166-07D6-466A-8CB69CCFC2F60388"), L"Data", 5, false, 0}},
        });
        return description;
    }();
    return s_description;
}

bool WriteSysJournalEntry(const CKezDbI* session, const SSysJournalEntry& entry, CVDBConstants::DBERROR& error)
{
    using E = SSysJournalEntry;
    error = CVDBConstants::DBERROR();
    if (session == nullptr)
        return false;
    const std::vector<SUserTableColumnValue> values = {
        SDBFieldValue(E::eColDate, entry.date, KezDbDB::eDataTypeTime),
        SDBFieldValue(E::eColApplicationID, entry.applicationId),
        SDBFieldValue(E::eColAlertLevel, entry.alertLevel),
        entry.systemId.IsNull() ? SDBFieldValue(E::eColSystemID) : SDBFieldValue(E::eColSystemID, entry.systemId),
        SDBFieldValue(E::eColData, entry.data),
    };
    std::string statement;
    if (!CRowUserTablesGeneric::BuildInsertStatement(statement, SysJournalTableDescription(), values))
        return false;
    return CUserTablesUtilities::ExecuteWrite(*session, statement, error);
}
