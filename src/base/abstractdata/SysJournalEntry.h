#pragma once

// One entry of the server's journal table "sys_Journal" as a writer gives it, the table's
// description, and the insert of an entry. The columns: 1 "Date", 2 "ApplicationID",
// 3 "AlertLevel", 4 "SystemID" (the object or task the entry concerns; null for none), 5 "Data".

#include "base/abstractdata/UserTableDescription.h"
#include "base/platform/dbcommon/UUID.h"
#include "base/platform/dbcommon/VDBConstants.h"

#include <cstdint>
#include <string>

class CKezDbI;

struct SSysJournalEntry
{
    enum EColumn : std::uint32_t
    {
        eColDate = 1,
        eColApplicationID = 2,
        eColAlertLevel = 3,
        eColSystemID = 4,
        eColData = 5,
    };

    // The alert levels of the deploy agents' entries.
    static constexpr std::int16_t kAlertLevelSuccess = 10;
    static constexpr std::int16_t kAlertLevelFailure = 20;

    std::int64_t date = 0; // seconds since 1970-01-01 UTC
    CUUID applicationId;
    std::int16_t alertLevel = 0;
    CUUID systemId;
    std::wstring data;
};

const SUserTableDescription& SysJournalTableDescription();

// Appends the entry; false with the session's error. The text travels as a literal of the
// statement, its quotes escaped.
bool WriteSysJournalEntry(const CKezDbI* session, const SSysJournalEntry& entry, CVDBConstants::DBERROR& error);
