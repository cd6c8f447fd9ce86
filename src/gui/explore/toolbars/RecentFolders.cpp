/*
 * Stores each server's recent folders as numbered registry values and reads them back in order.
 * SplitServerName and ServerKey turn a server's full name into one key name, KeyPath places it
 * below the registry root, and Load and Save work on that key. An empty server key marks an
 * unusable name: Load then returns nothing and Save returns false, without touching the registry.
 */
#include "gui/explore/toolbars/RecentFolders.h"

#include "base/utilities/RegistryAccess.h"
#include "base/utilities/RegistryUtilityCU.h"
#include "base/utilities/TextConversion.h"
#include "gui/controls/KezDbManagerApp.h"

#include <algorithm>
#include <set>
#include <utility>

namespace kez::explore::RecentFolders {

namespace {

constexpr const wchar_t* kSection = L"\\settings\\explorer\\lru_folders\\";
// Longer indexes are no index this list ever wrote.
constexpr std::size_t kMaxIndexDigits = 9;

// Nine digits give at most 999999999, which fits a 32-bit unsigned long. Leading zeros are
// accepted, so "01" and "1" both yield 1.
bool ParseIndex(const std::wstring& name, unsigned long& index)
{
    if (name.empty() || name.size() > kMaxIndexDigits)
        return false;
    index = 0;
    for (wchar_t c : name) {
        if (c < L'0' || c > L'9')
            return false;
        index = index * 10 + static_cast<unsigned long>(c - L'0');
    }
    return true;
}

} // namespace

bool SplitServerName(const std::wstring& fullName, std::wstring& name, std::wstring& host)
{
    // Later '@' characters stay in the host: "a@b@c" gives "a" and "b@c". On failure the output
    // strings are left as they were.
    const std::size_t at = fullName.find(L'@');
    if (at == std::wstring::npos || at == 0 || at + 1 == fullName.size())
        return false;
    name = fullName.substr(0, at);
    host = fullName.substr(at + 1);
    return true;
}

std::wstring CaseSymbols(const std::wstring& name)
{
    std::wstring symbols;
    CKezDbManagerApp::GetStringAsCaseSymbols(name, symbols);
    return symbols;
}

std::wstring ServerKey(const std::wstring& name, const std::wstring& host)
{
    if (name.empty() || host.empty())
        return {};
    // "Demo" on "HOST" gives "Demo_1000@HOST".
    const std::wstring raw = name + L"_" + CaseSymbols(name) + L"@" + host;
    std::wstring key;
    key.reserve(raw.size());
    for (std::size_t i = 0; i < raw.size(); ++i) {
        const wchar_t c = raw[i];
        // Looks at the raw neighbours, not the output, so both dots of "a..b" are escaped while
        // "a.b" stays as it is. Escaping '%' as well keeps a literal "%5C" distinct from an
        // escaped backslash.
        const bool dotRun = c == L'.' && ((i > 0 && raw[i - 1] == L'.') || (i + 1 < raw.size() && raw[i + 1] == L'.'));
        if (c == L'%')
            key += L"%25";
        else if (c == L'\\')
            key += L"%5C";
        else if (c == L'/')
            key += L"%2F";
        else if (dotRun)
            key += L"%2E";
        else
            key += c;
    }
    return key;
}

std::wstring KeyPath(const std::wstring& serverKey)
{
    return GetRegistryRootKeyPath() + kSection + serverKey;
}

std::vector<CUUID> Load(const std::wstring& serverKey)
{
    std::vector<CUUID> folders;
    if (serverKey.empty())
        return folders;
    CRegistryUtilityCU key(KeyPath(serverKey));
    std::vector<std::wstring> names;
    if (!key.GetSubValues(names, false, false))
        return folders;
    std::vector<std::pair<unsigned long, std::wstring>> indexed;
    for (std::wstring& name : names) {
        unsigned long index = 0;
        if (ParseIndex(name, index))
            indexed.emplace_back(index, std::move(name));
    }
    // Sorted as numbers, so 10 follows 9 and not 1; equal indexes keep the order in which the
    // registry listed them.
    std::stable_sort(indexed.begin(), indexed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::set<CUUID> seen;
    for (const auto& [index, name] : indexed) {
        // Counts accepted folders only, so skipped values do not use up places.
        if (folders.size() == kMaxInMemory)
            break;
        const std::wstring text =
            key.GetString(name, L"", /*reportErrors=*/false, /*reportOpenErrors=*/false, /*mustNotBeEmpty=*/false);
        if (text.empty() || text.size() > CUUID::maxTextLength)
            continue;
        CUUID uuid;
        if (!uuid.initFromString(kez::utils::WideToNarrow(text)) || uuid.IsNull() || !seen.insert(uuid).second)
            continue;
        folders.push_back(uuid);
    }
    return folders;
}

bool Save(const std::wstring& serverKey, const std::deque<CUUID>& folders)
{
    if (serverKey.empty())
        return false;
    CRegistryUtilityCU key(KeyPath(serverKey));
    // The whole key goes first: if ten values were stored and three are written now, 3 to 9 would
    // otherwise reappear in Load. An empty list therefore leaves no key.
    if (key.ExistsKey() && !key.DeleteSubKey(false, false))
        return false;
    const std::size_t count = std::min(folders.size(), kMaxWritten);
    for (std::size_t i = 0; i < count; ++i) {
        if (!key.WriteString(std::to_wstring(i), kez::utils::NarrowToWide(folders[i].ToString(CUUID::uuidFmt)), false,
                             false))
            return false;
    }
    return true;
}

} // namespace kez::explore::RecentFolders
