#include "base/utilities/UserKeyStore.h"

#include "base/utilities/KeyFileUserKeyStore.h"

#include <atomic>

namespace kez::utils {

namespace {

std::atomic<IUserKeyStore*> g_pStore{nullptr};

IUserKeyStore& GetKeyFileStore()
{
    static CKeyFileUserKeyStore store;
    return store;
}

} // namespace

IUserKeyStore* SetUserKeyStore(IUserKeyStore* store)
{
    IUserKeyStore* previous = g_pStore.exchange(store);
    return previous ? previous : &GetKeyFileStore();
}

IUserKeyStore& GetUserKeyStore()
{
    IUserKeyStore* store = g_pStore.load();
    return store ? *store : GetKeyFileStore();
}

} // namespace kez::utils
