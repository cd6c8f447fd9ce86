#pragma once

// The value policies of the user settings' two id columns: the user column shows the user's
// name on the side's server, the category column the category's name.

#include "base/abstractdata/ADPolicies.h"

#include <cstdint>
#include <string>

namespace kez::serverdiff {

// The name of a settings category: the table's name, empty for 0 and 12, any other number as
// its grouped decimal text between angle brackets.
std::wstring GetUserSettingsCategoryName(short category);

} // namespace kez::serverdiff

struct ADTexterCategoryNameFromID
{
    std::wstring& GetText(std::wstring& out, const short& category) const;
};

// Bracketed numbers (outside the table) by number among themselves and before the named
// categories; names without regard to case; 0 first.
struct ADLesserCategoryName
{
    bool IsLess(const short& a, const short& b) const;
};

// A user id as the user's name in the cache of the server; 0 (no server) shows the number.
class ADTexterDataUserNameFromIDs
{
public:
    explicit ADTexterDataUserNameFromIDs(std::uint16_t serverId = 0) : m_serverId(serverId) {}
    std::wstring& GetText(std::wstring& out, const short& userId) const;
    std::uint16_t GetServerId() const { return m_serverId; }

private:
    std::uint16_t m_serverId;
};

// Users by name without regard to case (unknown ones, empty, first), id 0 before all.
class ADLesserDataUserNameFromIDs
{
public:
    explicit ADLesserDataUserNameFromIDs(std::uint16_t serverId = 0) : m_serverId(serverId) {}
    bool IsLess(const short& a, const short& b) const;
    std::uint16_t GetServerId() const { return m_serverId; }

private:
    std::uint16_t m_serverId;
};

using ADTexterCategoryName = ADTexter<short, ADTexterCategoryNameFromID>;
using ADLesserCategory = ADLesser<short, ADLesserCategoryName>;
using ADTexterUserNameFromIDs = ADTexter<short, ADTexterDataUserNameFromIDs>;
using ADLesserUserNameFromIDs = ADLesser<short, ADLesserDataUserNameFromIDs>;
