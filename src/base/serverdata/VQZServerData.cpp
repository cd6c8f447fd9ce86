#include "base/serverdata/VQZServerData.h"

#include "base/utilities/KezDebug.h"

namespace {

std::uint16_t IndexOf(std::uint16_t serverId)
{
    return serverId < 256 ? serverId : 0;
}

} // namespace

// The distributors name their worker threads after the index; the suffix is what the registry
// passes, the server id in decimal, which is the index for every object that runs threads.
CVQZServerData::CVQZServerData(std::uint16_t serverId, const DBVERSION& version, std::int64_t timeStamp,
                               std::uint16_t userId, const std::string& nameSuffix)
    : m_usIndex(IndexOf(serverId)), m_i64TimeStamp(timeStamp), m_usUserId(userId), m_Applications(m_usIndex),
      m_Alerts(m_usIndex), m_AddOnTemplateGroups(m_usIndex), m_AddOnTemplates(m_usIndex), m_Users(serverId),
      m_Groups(m_usIndex), m_Types(serverId), m_Keywords(serverId), m_UpdateInDBEngineDistributor(m_usIndex, version),
      m_ChangedUsersEtcDistributor(m_usIndex, version), m_MessageDistributor(m_usIndex, version)
{
    if (serverId == 255)
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", false);
}

CVQZServerData::~CVQZServerData() = default;

bool CVQZServerData::Pause()
{
    m_bPaused = true;
    return true;
}

BOOL CVQZServerData::ProcessAllNotificationQueuesOnIdle(LONG lCount)
{
    if (m_bPaused.load())
        return FALSE;
    const auto count = static_cast<unsigned>(lCount);
    bool more = m_UpdateInDBEngineDistributor.ProcessOneNotificationOnIdle(count);
    more = m_MessageDistributor.ProcessOneNotificationOnIdle(count) || more;
    more = m_ChangedUsersEtcDistributor.ProcessOneNotificationOnIdle(count) || more;
    return more ? TRUE : FALSE;
}
