#include "base/abstractdata/OnlineUsersDefaults.h"

const DBVERSION& SOnlineUsersDefaults::AdministrationVersion()
{
    static const DBVERSION version(2, 2, 2, 0, false);
    return version;
}

const std::wstring& SOnlineUsersDefaults::SettingsKey()
{
    static const std::wstring key = L"settings";
    return key;
}

const std::wstring& SOnlineUsersDefaults::CommandsHistoryKey()
{
    static const std::wstring key = SettingsKey() + L"\\active sessions\\general\\history\\commands";
    return key;
}

CDBTask SOnlineUsersDefaults::OnceImmediateShutdownTask()
{
    CDBTask task;
    task.Interval = static_cast<std::int32_t>(kOnceImmediateIntervalSeconds);
    task.EndDateTime = 0;
    task.StartDateTime = 0;
    task.Cleanup = true;
    task.Name = L"Once immediate";
    task.Note = L"Once immediate task to be executed once immediatly after creation and then to be automatically "
                L"destroyed.";
    task.OwnerID = 1;
    task.CreationDate = 0;
    task.ModificationDate = 0;
    task.Paused = false;
    return task;
}
