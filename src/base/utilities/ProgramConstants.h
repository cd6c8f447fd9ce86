#pragma once

// Values that exist once for the whole process.

#include "base/platform/dbcommon/UUID.h"

#include <string>

namespace kez::utils {

// Application ids under which the server's scheduler and journal keep the console's
// tasks. They are stored in the servers' tables, so they never change.
inline constexpr char kszDeployTaskApplicationId[] = "49DEE533-C6FB-4837-9841B0BF403E0C89";
inline constexpr char kszTavikCleanupApplicationId[] = "2E79C5CD-D4BE-47F9-B479E38C2C529587";
inline constexpr char kszShutdownTaskApplicationId[] = "6B9908E9-BE7B-46C8-99ECC3A6748CB2D4";

// The same as CUUID, built on first use so that static initialisers may read them.
const CUUID& GetDeployTaskApplicationId();
const CUUID& GetTavikCleanupApplicationId();
const CUUID& GetShutdownTaskApplicationId();

} // namespace kez::utils

// The process-wide name texts: empty until their first reader fills them, then kept for
// the rest of the run. Filling is serialised, so threads that ask first at the same time
// see one complete text.
// The computer's name (at most 15 characters).
const std::wstring& GetLocalComputerName();
// The current user's logon name (at most 256 characters).
const std::wstring& GetLocalUserName();
// The computer's name again, for the readers that take it as a standard string.
const std::wstring& GetLocalComputerNameStd();
