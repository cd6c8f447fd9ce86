#pragma once

// What the online-users window starts with before it reads anything from a server: its
// window id, refresh interval, the session limits not read yet, the server version that
// administration from it needs, the key of its remembered commands, and the record of the
// server's shutdown task that runs once, immediately.

#include "base/abstractdata/DBTask.h"
#include "base/platform/dbcommon/DBVersion.h"

#include <string>

struct SOnlineUsersDefaults
{
    // Also the window's template id.
    static constexpr unsigned kWindowId = 289;
    static constexpr unsigned kRefreshIntervalSeconds = 10;
    static constexpr long kSessionLimitNotRead = -999;
    static constexpr unsigned kOnceImmediateIntervalSeconds = 86400;

    // 2.2.2.0: session limits, the shutdown task and disconnects need this server version.
    static const DBVERSION& AdministrationVersion();
    // "settings"
    static const std::wstring& SettingsKey();
    // "settings\active sessions\general\history\commands"
    static const std::wstring& CommandsHistoryKey();
    // The "Once immediate" task: runs once right after it is made and is then removed.
    static CDBTask OnceImmediateShutdownTask();
};
