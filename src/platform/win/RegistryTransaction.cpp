/*
 * Ties a registry transaction or a read snapshot to the lifetime of an object. Each constructor
 * resolves the key, gets the store of the key's file for the thread and begins there. m_store is
 * kept only if that succeeded, so it also tells whether something is open to be ended. A failed
 * step leaves its error in m_status.
 */
#include "platform/win/RegistryTransaction.h"

#include "platform/win/RegistryKeyTable.h"
#include "platform/win/RegistryStore.h"

namespace kez::win {

RegistryTransaction::RegistryTransaction(HKEY key)
{
    RegistryKeyRecord record;
    if (!ResolveRegistryKey(key, record)) {
        m_status = ERROR_INVALID_HANDLE;
        return;
    }
    DWORD status = ERROR_SUCCESS;
    std::shared_ptr<RegistryStore> store = RegistryStore::ForThread(record.file, &status);
    if (store == nullptr) {
        m_status = status;
        return;
    }
    m_status = store->BeginTransaction();
    if (m_status == ERROR_SUCCESS)
        m_store = std::move(store);
}

RegistryTransaction::~RegistryTransaction()
{
    // Does nothing after a Commit or Rollback, since both clear m_store.
    Rollback();
}

DWORD RegistryTransaction::Commit()
{
    if (m_store == nullptr)
        return ERROR_INVALID_PARAMETER;
    const DWORD result = m_store->CommitTransaction();
    // Released whatever the result, so a second Commit answers ERROR_INVALID_PARAMETER.
    m_store.reset();
    return result;
}

void RegistryTransaction::Rollback()
{
    if (m_store == nullptr)
        return;
    m_store->RollbackTransaction();
    m_store.reset();
}

RegistryReadSnapshot::RegistryReadSnapshot(HKEY key)
{
    RegistryKeyRecord record;
    if (!ResolveRegistryKey(key, record)) {
        m_status = ERROR_INVALID_HANDLE;
        return;
    }
    DWORD status = ERROR_SUCCESS;
    std::shared_ptr<RegistryStore> store = RegistryStore::ForThread(record.file, &status);
    if (store == nullptr) {
        m_status = status;
        return;
    }
    m_status = store->BeginSnapshot();
    if (m_status == ERROR_SUCCESS)
        m_store = std::move(store);
}

RegistryReadSnapshot::~RegistryReadSnapshot()
{
    if (m_store != nullptr)
        m_store->EndSnapshot();
}

} // namespace kez::win
