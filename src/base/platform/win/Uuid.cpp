#include "base/platform/win/Uuid.h"

#include <uuid.h>

RPC_STATUS UuidCreate(UUID* uuid)
{
    if (uuid == nullptr)
        return RPC_S_INVALID_ARG;
    uuid_t bytes;
    ::uuid_generate_random(bytes);
    // libuuid gives the bytes in textual order: the first three fields big-endian.
    uuid->Data1 = (std::uint32_t{bytes[0]} << 24) | (std::uint32_t{bytes[1]} << 16) | (std::uint32_t{bytes[2]} << 8) |
                  std::uint32_t{bytes[3]};
    uuid->Data2 = static_cast<std::uint16_t>((bytes[4] << 8) | bytes[5]);
    uuid->Data3 = static_cast<std::uint16_t>((bytes[6] << 8) | bytes[7]);
    for (int i = 0; i < 8; ++i)
        uuid->Data4[i] = bytes[8 + i];
    return RPC_S_OK;
}
