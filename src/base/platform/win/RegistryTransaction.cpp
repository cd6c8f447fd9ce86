/*
 * Scoped wrappers that turn an HKEY into the calling thread's store and hold one open transaction
 * or read snapshot on it. The constructors keep the store pointer only when the begin call
 * succeeds, so a non-null m_store is the record that something is open. Commit, Rollback and the
 * destructors test it before ending anything.
 */
#include "base/platform/win/RegistryTransaction.h"

#include "base/platform/win/RegistryKeyTable.h"
#include "base/platform/win/RegistryStore.h"

namespace kez::win {

namespace {

// This thread's store of the file that key belongs to; null, with status saying why, when
// there is none.
std::shared_ptr<RegistryStore> StoreOf(HKEY key, DWORD& status)
{
    RegistryKeyRecord record;
    if (!ResolveRegistryKey(key, record)) {
        status = ERROR_INVALID_HANDLE;
        return nullptr;
    }
    // ForThread promises a reason in status only for a null result, so success is set beforehand.
    status = ERROR_SUCCESS;
    return RegistryStore::ForThread(record.file, &status);
}

} // namespace

RegistryTransaction::RegistryTransaction(HKEY key)
{
    std::shared_ptr<RegistryStore> store = StoreOf(key, m_status);
    if (store == nullptr)
        return;
    m_status = store->BeginTransaction();
    if (m_status == ERROR_SUCCESS)
        m_store = std::move(store);
}

RegistryTransaction::~RegistryTransaction()
{
    Rollback();
}

bool RegistryTransaction::HasFailedWrite() const
{
    return m_store != nullptr && m_store->InnermostFault() != ERROR_SUCCESS;
}

DWORD RegistryTransaction::Commit()
{
    if (m_store == nullptr)
        return ERROR_INVALID_PARAMETER;
    const DWORD result = m_store->CommitTransaction();
    // Dropped whatever the result, so the destructor does not roll back a scope that
    // CommitTransaction has already ended.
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
    std::shared_ptr<RegistryStore> store = StoreOf(key, m_status);
    if (store == nullptr)
        return;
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
