#pragma once

#include "base/platform/dbcommon/UUID.h"

#include <ace/Time_Value.h>

#include <cstdint>
#include <string>

// One entry of the server's journal (sys_Journal) as it travels through journal backup
// files.
struct VSysJournalData
{
    // Null when unknown.
    CUUID ApplicationID;
    // The system (server) the entry concerns; null when unknown.
    CUUID SystemID;
    std::int16_t AlertLevel = 0;
    // UTF-8.
    std::string Data;
    // Only whole seconds since 1970-01-01 00:00 UTC are kept in files.
    ACE_Time_Value Date;
};
