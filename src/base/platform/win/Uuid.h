#pragma once

#include "base/platform/win/WinTypes.h"

using RPC_STATUS = LONG;
constexpr RPC_STATUS RPC_S_OK = 0;
constexpr RPC_STATUS RPC_S_INVALID_ARG = 87;

// A random (version 4) identifier; its fields read as the textual form reads them.
RPC_STATUS UuidCreate(UUID* uuid);
