#pragma once

#include "base/platform/win/Registry.h"

#include <memory>

namespace kez::win {

class RegistryStore;

// Many registry writes as one: every write the calling thread makes to the same file
// (through any key of it) while the transaction lives joins it, and other threads and
// processes see the old tree until Commit and the new one after. Destroying it without
// Commit rolls every write back. When one of its writes fails in the store (a disk
// fault, an injected fault), Commit rolls back too and answers that code; a write that
// is merely refused (a missing key, a key with subkeys) does not spoil it.
//
// The outermost transaction holds the file's write lock: writers on other threads and in
// other processes wait for it (up to the busy time-out), so the holder must not wait for
// one of them. Transactions nest; an inner one is undone alone. Use it on the thread
// that made it.
class RegistryTransaction
{
public:
    // key: any key of the file, a predefined root or an open HKEY.
    explicit RegistryTransaction(HKEY key);
    ~RegistryTransaction();
    RegistryTransaction(const RegistryTransaction&) = delete;
    RegistryTransaction& operator=(const RegistryTransaction&) = delete;

    // ERROR_SUCCESS when the transaction began; otherwise ERROR_INVALID_HANDLE,
    // ERROR_ACCESS_DENIED (a read-only store), ERROR_BADDB (a damaged file), or the
    // store's code (ERROR_CANTWRITE when another writer kept the lock past the time-out,
    // or inside a read snapshot of this thread's).
    DWORD Status() const { return m_status; }
    bool IsActive() const { return m_store != nullptr; }
    // A write of it has failed in the store so far: Commit will roll it back.
    bool HasFailedWrite() const;

    // Makes the writes visible; on failure nothing is kept. ERROR_INVALID_PARAMETER when
    // the transaction is not active (never began, or already ended).
    DWORD Commit();
    void Rollback();

private:
    std::shared_ptr<RegistryStore> m_store;
    DWORD m_status = ERROR_SUCCESS;
};

// Many registry reads as one: every read the calling thread makes from the same file
// (through any key of it) while the snapshot lives sees the tree as it was when the
// snapshot began, whatever other threads and processes commit meanwhile, so a walk over
// many keys never mixes an old tree with a new one. Inside a RegistryTransaction it reads
// that transaction's tree. While a snapshot of its own is open, the thread's writes to
// the file and new transactions on it fail with ERROR_CANTWRITE. Snapshots nest; use it
// on the thread that made it, and keep it short: the file's log cannot be folded back
// past an open snapshot.
class RegistryReadSnapshot
{
public:
    // key: any key of the file, a predefined root or an open HKEY.
    explicit RegistryReadSnapshot(HKEY key);
    ~RegistryReadSnapshot();
    RegistryReadSnapshot(const RegistryReadSnapshot&) = delete;
    RegistryReadSnapshot& operator=(const RegistryReadSnapshot&) = delete;

    // ERROR_SUCCESS when the snapshot began; otherwise ERROR_INVALID_HANDLE, the code of
    // a file that cannot be opened, or the store's code.
    DWORD Status() const { return m_status; }
    bool IsActive() const { return m_store != nullptr; }

private:
    std::shared_ptr<RegistryStore> m_store;
    DWORD m_status = ERROR_SUCCESS;
};

} // namespace kez::win
