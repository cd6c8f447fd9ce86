#include "base/serverdata/VQZServerDataNames.h"

#include "base/serverdata/VQZServerDataApplications.h"
#include "base/serverdata/VQZServerDataGroups.h"
#include "base/serverdata/VQZServerDataKeywords.h"
#include "base/serverdata/VQZServerDataTypes.h"
#include "base/serverdata/VQZServerDataUsers.h"

#include <memory>
#include <mutex>
#include <vector>

namespace {

bool CopyName(const ADpMT<std::wstring>* holder, std::wstring& name)
{
    const std::wstring* text = holder ? holder->Get() : nullptr;
    if (text == nullptr)
        return false;
    name = *text;
    return true;
}

} // namespace

const ADpMT<std::wstring>* CVQZServerDataNames::GetpTypeName(unsigned short serverId, unsigned short typeId) const
{
    CVQZServerDataTypes* cache = typeId ? m_caches.GetTypesCache(serverId) : nullptr;
    const CVRowDbTypeData* data = cache ? cache->FindType(typeId) : nullptr;
    return data ? data->GetpName() : nullptr;
}

const ADpMT<std::wstring>* CVQZServerDataNames::GetpUserName(unsigned short serverId, unsigned short userId) const
{
    CVQZServerDataUsers* cache = userId ? m_caches.GetUsersCache(serverId) : nullptr;
    const CVRowDbUserData* data = cache ? cache->FindUser(userId) : nullptr;
    return data ? data->GetpName() : nullptr;
}

const ADpMT<std::wstring>* CVQZServerDataNames::GetpKeywordName(unsigned short serverId, unsigned short keywordId) const
{
    CVQZServerDataKeywords* cache = keywordId ? m_caches.GetKeywordsCache(serverId) : nullptr;
    const CVRowDbKeywordData* data = cache ? cache->FindKeyword(keywordId) : nullptr;
    return data ? data->GetpName() : nullptr;
}

const ADpMT<std::wstring>* CVQZServerDataNames::GetpGroupName(unsigned short serverId, unsigned short groupId) const
{
    CVQZServerDataGroups* cache = groupId ? m_caches.GetGroupsCache(serverId) : nullptr;
    const CVRowDbGroupData* data = cache ? cache->FindGroup(groupId) : nullptr;
    return data ? data->GetpName() : nullptr;
}

bool CVQZServerDataNames::FindTypeName(unsigned short serverId, unsigned short typeId, std::wstring& name) const
{
    return CopyName(GetpTypeName(serverId, typeId), name);
}

bool CVQZServerDataNames::FindUserName(unsigned short serverId, unsigned short userId, std::wstring& name) const
{
    return CopyName(GetpUserName(serverId, userId), name);
}

bool CVQZServerDataNames::FindKeywordName(unsigned short serverId, unsigned short keywordId, std::wstring& name) const
{
    return CopyName(GetpKeywordName(serverId, keywordId), name);
}

const ADpMT<std::wstring>* CVQZServerDataNames::GetpApplicationName(unsigned short serverId, const CUUID& application)
{
    CVQZServerDataApplications* cache = m_caches.GetApplicationsCache(serverId);
    const CVRowSysApplicationData* data = cache ? cache->FindApplication(application) : nullptr;
    return data ? data->GetpName() : nullptr;
}

namespace KezServerData {

void InstallServerDataNames(const IServerDataCaches* caches)
{
    // Rows may still hold the previous object's answers, so an installed object is kept for
    // the rest of the run; each installation adds one.
    static std::mutex mutex;
    static std::vector<std::unique_ptr<CVQZServerDataNames>> installed;
    std::lock_guard lock(mutex);
    if (caches == nullptr) {
        KezAD::SetServerDataNames(nullptr);
        KezAD::SetSysApplicationNames(nullptr);
        return;
    }
    installed.push_back(std::make_unique<CVQZServerDataNames>(*caches));
    KezAD::SetServerDataNames(installed.back().get());
    KezAD::SetSysApplicationNames(installed.back().get());
}

} // namespace KezServerData
