#pragma once

#include "base/platform/dbcommon/UUID.h"

#include <cstdint>

// One file of an archive whose icon a list wants.
struct SRequestedIcon
{
    CUUID uuid;
    std::uint16_t typeId = 0;
    // Linked into more than one folder: the icon shows the link mark.
    bool multiLinked = false;
};
