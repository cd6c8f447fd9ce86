#pragma once

// The database of a test's server reached through the server's own store, whichever backend
// holds it (its SQLite file or its PostgreSQL schema), so that a test that reads or changes
// rows behind the engine's back runs the same on both.

#include "base/platform/dbcommon/VDBConstants.h"
#include "base/platform/engine/core/ServerConnector.h"
#include "base/platform/engine/core/ServerStore.h"
#include "base/platform/engine/store/RelationalStore.h"

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace kez::test {

class ServerDatabase
{
public:
    // Opens the existing database of the server in folder with the process's engine settings.
    bool Open(const std::filesystem::path& folder, kez::engine::StoreError& error)
    {
        Close();
        CVDBConstants::DBERROR engineError;
        m_store = kez::engine::OpenServerStore(folder, kez::engine::EOpenMode::openExisting,
                                               kez::engine::ServerConnector::GetSettings(), error, engineError);
        if (m_store == nullptr && error.message.empty())
            error.message = "cannot open the server's store: " + std::string(engineError.GetText());
        return m_store != nullptr;
    }
    // The same for a server of a naming service under the test's naming root (KEZ_NAMING_ROOT).
    bool OpenServer(const std::string& server, kez::engine::StoreError& error,
                    const std::string& namingService = "LOCALHOST")
    {
        const char* root = std::getenv("KEZ_NAMING_ROOT");
        if (root == nullptr || *root == '\0') {
            error.message = "no naming root";
            return false;
        }
        return Open(std::filesystem::path(root) / namingService / server, error);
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
