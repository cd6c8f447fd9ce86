#pragma once

// Opens a test server's database behind the engine's back, as the engine opens it: its SQLite
// file, or its schema in PostgreSQL in the tests' PostgreSQL run. Damages and inspections go
// through it, so that they reach the server wherever it lives.

#include "base/platform/engine/core/ServerStore.h"

#include <filesystem>
#include <memory>
#include <string>

namespace kez::test {

// The opened store of the server in folder; nullptr with the store's message in failure.
inline std::unique_ptr<kez::engine::IRelationalStore> OpenServerDatabase(const std::filesystem::path& folder,
                                                                         std::string& failure)
{
    kez::engine::StoreError error;
    CVDBConstants::DBERROR openError{};
    std::unique_ptr<kez::engine::IRelationalStore> store = kez::engine::OpenServerStore(
        folder, kez::engine::EOpenMode::openExisting, kez::engine::EngineSettings{}, error, openError);
    if (!store)
        failure = error.message.empty() ? "the server's database does not open" : error.message;
    return store;
}

} // namespace kez::test
