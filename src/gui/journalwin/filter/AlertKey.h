#pragma once

// One alert selected in the journal filter: the application and the alert level.

#include "base/platform/dbcommon/UUID.h"

#include <cstdint>

struct SAlertKey
{
    CUUID ApplicationID;
    std::uint16_t Level = 0;

    bool operator==(const SAlertKey& other) const
    {
        return ApplicationID == other.ApplicationID && Level == other.Level;
    }
};
