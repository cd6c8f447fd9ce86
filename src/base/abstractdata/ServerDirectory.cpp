#include "base/abstractdata/ServerDirectory.h"

#include <atomic>

namespace KezAD {

namespace {
std::atomic<const IServerDirectory*> g_pDirectory{nullptr};

constexpr unsigned short kNoDirectoryServer = 255;
} // namespace

void SetServerDirectory(const IServerDirectory* directory)
{
    g_pDirectory.store(directory, std::memory_order_release);
}

const IServerDirectory* GetServerDirectory()
{
    return g_pDirectory.load(std::memory_order_acquire);
}

std::wstring GetServerDisplayName(unsigned short serverIndex)
{
    if (serverIndex == 0 || serverIndex >= kNoDirectoryServer)
        return {};
    const IServerDirectory* directory = GetServerDirectory();
    return directory ? directory->GetDisplayName(serverIndex) : std::wstring();
}

unsigned short GetServerIdByName(const std::wstring& displayName)
{
    const std::size_t at = displayName.rfind(L'@');
    if (at == std::wstring::npos || at + 1 == displayName.size())
        return 0;
    const IServerDirectory* directory = GetServerDirectory();
    const unsigned short id = directory ? directory->GetServerIdByName(displayName) : 0;
    return id < kNoDirectoryServer ? id : 0;
}

} // namespace KezAD
