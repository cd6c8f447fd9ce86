#pragma once

#include "base/platform/dbcommon/UUID.h"

#include <vector>

// The objects an archive job works on, in the requester's order.
class CVJobArchiveGetStuffForUUIDs
{
public:
    CVJobArchiveGetStuffForUUIDs() = default;
    explicit CVJobArchiveGetStuffForUUIDs(const std::vector<CUUID>& uuids) : m_vecUuids(uuids) {}

    std::vector<CUUID> m_vecUuids;
};
