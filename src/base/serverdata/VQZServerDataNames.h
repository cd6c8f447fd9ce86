#pragma once

// The names the file rows and log rows show (types, users, keywords, groups, applications),
// answered from the caches of the server the row belongs to. The start-up function installs
// one with InstallServerDataNames.

#include "base/abstractdata/ServerDataNames.h"
#include "base/abstractdata/SysApplicationNames.h"
#include "base/serverdata/ServerDataCaches.h"

class CVQZServerDataNames : public KezAD::IServerDataNames, public KezAD::ISysApplicationNames
{
public:
    // caches: not owned; it must outlive this object.
    explicit CVQZServerDataNames(const IServerDataCaches& caches) : m_caches(caches) {}

    bool FindTypeName(unsigned short serverId, unsigned short typeId, std::wstring& name) const override;
    bool FindUserName(unsigned short serverId, unsigned short userId, std::wstring& name) const override;
    bool FindKeywordName(unsigned short serverId, unsigned short keywordId, std::wstring& name) const override;
    const ADpMT<std::wstring>* GetpTypeName(unsigned short serverId, unsigned short typeId) const override;
    const ADpMT<std::wstring>* GetpUserName(unsigned short serverId, unsigned short userId) const override;
    const ADpMT<std::wstring>* GetpKeywordName(unsigned short serverId, unsigned short keywordId) const override;
    const ADpMT<std::wstring>* GetpGroupName(unsigned short serverId, unsigned short groupId) const override;

    const ADpMT<std::wstring>* GetpApplicationName(unsigned short serverId, const CUUID& application) override;

private:
    const IServerDataCaches& m_caches;
};

namespace KezServerData {

// Installs the name look-ups of the data layer over these caches (null removes them); the
// object stays installed until the next call. For the start-up function and tests.
void InstallServerDataNames(const IServerDataCaches* caches);

} // namespace KezServerData
