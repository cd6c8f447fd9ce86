#include "base/abstractdata/ServerDataNames.h"

#include "base/utilities/ValueConversion.h"

#include <atomic>

namespace KezAD {

namespace {
std::atomic<const IServerDataNames*> g_pNames{nullptr};
} // namespace

void SetServerDataNames(const IServerDataNames* names)
{
    g_pNames.store(names, std::memory_order_release);
}

const IServerDataNames* GetServerDataNames()
{
    return g_pNames.load(std::memory_order_acquire);
}

std::wstring GetTypeName(unsigned short serverId, unsigned short typeId)
{
    if (typeId == 0)
        return L"<No type!>";
    std::wstring name;
    const IServerDataNames* names = GetServerDataNames();
    if (names && names->FindTypeName(serverId, typeId, name))
        return name;
    return L"<" + kez::utils::ToWString(static_cast<unsigned int>(typeId)) + L">";
}

std::wstring GetUserName(unsigned short serverId, unsigned short userId)
{
    std::wstring name;
    const IServerDataNames* names = GetServerDataNames();
    if (userId != 0 && names)
        names->FindUserName(serverId, userId, name);
    return name;
}

std::wstring GetKeywordName(unsigned short serverId, unsigned short keywordId)
{
    if (keywordId == 0)
        return L"<No keyword!>";
    std::wstring name;
    const IServerDataNames* names = GetServerDataNames();
    if (names)
        names->FindKeywordName(serverId, keywordId, name);
    return name;
}

} // namespace KezAD
