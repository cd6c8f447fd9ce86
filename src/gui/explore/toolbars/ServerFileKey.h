#pragma once

#include "base/platform/dbcommon/UUID.h"

#include <cstdint>

// The key of an address entry: an object of one server (the null identifier for its root).
class CServerFileKey
{
public:
    CServerFileKey() = default;
    CServerFileKey(const CUUID& uuid, std::uint16_t serverId) : m_uuid(uuid), m_usServerId(serverId) {}

    const CUUID& GetUUID() const { return m_uuid; }
    std::uint16_t GetServerId() const { return m_usServerId; }
    bool IsRoot() const { return m_uuid.IsNull(); }

    bool operator==(const CServerFileKey& other) const = default;

private:
    CUUID m_uuid;
    std::uint16_t m_usServerId = 0;
};
