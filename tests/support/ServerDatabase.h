#pragma once

// The database of a test's server reached through the server's own store, whichever backend
// holds it (its SQLite file or its PostgreSQL schema), so that a test that reads or changes
// rows behind the engine's back runs the same on both: OpenServerDatabase kept open by a
// fixture with the calls of a store.

#include "base/platform/engine/store/RelationalStore.h"
#include "support/ServerStoreAccess.h"

#include <filesystem>
#include <memory>
#include <string>

namespace kez::test {

class ServerDatabase
{
public:
    // Opens the existing database of the server in folder; the store's message in error.
    bool Open(const std::filesystem::path& folder, kez::engine::StoreError& error)
    {
        Close();
        m_store = OpenServerDatabase(folder, error.message);
        return m_store != nullptr;
    }
    void Close()
    {
        if (m_store != nullptr)
            m_store->Close();
        m_store.reset();
    }
    ~ServerDatabase() { Close(); }

    bool IsOpen() const { return m_store != nullptr && m_store->IsOpen(); }
    const kez::engine::Dialect& GetDialect() const { return m_store->GetDialect(); }
    std::unique_ptr<kez::engine::ITransaction> Begin(kez::engine::ETransactionKind kind, kez::engine::StoreError& error)
    {
        if (m_store == nullptr) {
            error.message = "the server's store is not open";
            return nullptr;
        }
        return m_store->Begin(kind, error);
    }
    bool ReadDataVersion(std::int64_t& version, kez::engine::StoreError& error)
    {
        return m_store->ReadDataVersion(version, error);
    }
    kez::engine::IRelationalStore& Store() { return *m_store; }

private:
    std::unique_ptr<kez::engine::IRelationalStore> m_store;
};

} // namespace kez::test
