#pragma once

#include "base/platform/engine/core/Rights.h"
#include "base/platform/engine/exec/RqlRights.h"

namespace kez::engine {

// The rights of a logged-in session over the user tables. Reads are open. Administrators may
// write every row; another user may write every table but "kez_UserSettings", where only the
// rows that belong to that user (UserID) may be added, changed or deleted, and none may be
// handed to somebody else.
class RqlSessionRights final : public IRqlRights
{
public:
    static constexpr const char* kUserSettingsTable = "kez_UserSettings";
    static constexpr const char* kUserIdColumn = "UserID";

    explicit RqlSessionRights(const Rights::Caller& caller) noexcept : m_caller(caller) {}

    bool MayRead(const CatalogueTable& table) override;
    bool MayWrite(const SRowWrite& write) override;

private:
    bool IsOwnSettingsRow(const CatalogueTable& table, const std::vector<StoreValue>* values) const;

    Rights::Caller m_caller;
};

} // namespace kez::engine
