#pragma once

// What the console keeps for one server id: the eight caches and the three notification
// distributors. Ids below 256 are servers (0 the default, which never loads); an open
// archive (257 and above) has index 0, so only its users, types and keywords caches read a
// source, the archive's own tables.

#include "base/platform/dbcommon/DBVersion.h"
#include "base/platform/win/WinTypes.h"
#include "base/serverdata/VQZServerChangedUsersEtcReceiverDistributor.h"
#include "base/serverdata/VQZServerDataAddOnTemplateGroups.h"
#include "base/serverdata/VQZServerDataAddOnTemplates.h"
#include "base/serverdata/VQZServerDataAlerts.h"
#include "base/serverdata/VQZServerDataApplications.h"
#include "base/serverdata/VQZServerDataGroups.h"
#include "base/serverdata/VQZServerDataKeywords.h"
#include "base/serverdata/VQZServerDataTypes.h"
#include "base/serverdata/VQZServerDataUsers.h"
#include "base/serverdata/VQZServerMessageReceiverDistributor.h"
#include "base/serverdata/VQZServerUpdateInDBEngineReceiverDistributor.h"

#include <atomic>
#include <cstdint>
#include <string>

class CVQZServerData
{
public:
    CVQZServerData(std::uint16_t serverId, const DBVERSION& version, std::int64_t timeStamp, std::uint16_t userId,
                   const std::string& nameSuffix);
    CVQZServerData(const CVQZServerData&) = delete;
    CVQZServerData& operator=(const CVQZServerData&) = delete;
    ~CVQZServerData();

    bool Pause();
    // Clears the paused flag; whether it was set.
    bool Resume() { return m_bPaused.exchange(false); }
    bool IsPaused() const { return m_bPaused.load(); }

    // User-interface thread: at most one notification of each distributor; nonzero while any
    // of them wants another pass. A paused object touches no queue.
    BOOL ProcessAllNotificationQueuesOnIdle(LONG lCount);

    std::uint16_t GetIndex() const noexcept { return m_usIndex; }
    std::int64_t GetTimeStamp() const noexcept { return m_i64TimeStamp; }
    std::uint16_t GetUserId() const noexcept { return m_usUserId; }

private:
    const std::uint16_t m_usIndex;
    const std::int64_t m_i64TimeStamp;
    const std::uint16_t m_usUserId;
    std::atomic<bool> m_bPaused{false};

public:
    CVQZServerDataApplications m_Applications;
    CVQZServerDataAlerts m_Alerts;
    CVQZServerDataAddOnTemplateGroups m_AddOnTemplateGroups;
    CVQZServerDataAddOnTemplates m_AddOnTemplates;
    CVQZServerDataUsers m_Users;
    CVQZServerDataGroups m_Groups;
    CVQZServerDataTypes m_Types;
    CVQZServerDataKeywords m_Keywords;
    CVQZServerUpdateInDBEngineReceiverDistributor m_UpdateInDBEngineDistributor;
    CVQZServerChangedUsersEtcReceiverDistributor m_ChangedUsersEtcDistributor;
    CVQZServerMessageReceiverDistributor m_MessageDistributor;
};
