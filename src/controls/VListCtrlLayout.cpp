#include "controls/VListCtrl.h"

#include "utilities/RegistryUtilityCU.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cwchar>
#include <optional>

namespace {

constexpr wchar_t kViewMode[] = L"ViewMode";
constexpr wchar_t kColumns[] = L"columns";
constexpr wchar_t kId[] = L"Id";
constexpr wchar_t kWidth[] = L"Width";
constexpr wchar_t kSortIndex[] = L"SortIndex";
constexpr wchar_t kSortIsAscending[] = L"SortIsAscending";

std::wstring LayoutPath(const std::wstring& key, const std::wstring& subKey)
{
    return subKey.empty() ? key : key + L"\\" + subKey;
}

std::wstring ColumnKeyName(long position)
{
    wchar_t name[16] = {};
    std::swprintf(name, 16, L"%04ld", position);
    return name;
}

// A value that is missing gives the default; one that is there but no whole decimal in
// the int range cannot be read (nullopt).
std::optional<int> ReadInt(CRegistryUtility& reg, const wchar_t* name, int defaultValue)
{
    const std::wstring text = reg.GetString(name, L"", false, false, false);
    if (reg.GetOpenResult() != ERROR_SUCCESS || reg.GetLastResult() != ERROR_SUCCESS)
        return defaultValue;
    if (text.empty())
        return std::nullopt;
    errno = 0;
    wchar_t* end = nullptr;
    const long long value = std::wcstoll(text.c_str(), &end, 10);
    if (errno != 0 || !end || *end != L'\0' || value < INT_MIN || value > INT_MAX)
        return std::nullopt;
    return static_cast<int>(value);
}

std::optional<bool> ReadBool(CRegistryUtility& reg, const wchar_t* name, bool defaultValue)
{
    reg.GetString(name, L"", false, false, false);
    if (reg.GetOpenResult() != ERROR_SUCCESS || reg.GetLastResult() != ERROR_SUCCESS)
        return defaultValue;
    const bool value = reg.GetBool(name, defaultValue, false, false);
    if (reg.GetLastResult() != ERROR_SUCCESS)
        return std::nullopt;
    return value;
}

} // namespace

bool CVListCtrl::SaveSettingsToRegistry(const std::wstring& key, const std::wstring& subKey)
{
    CHeaderCtrl* header = m_hWnd ? GetHeaderCtrl() : nullptr;
    if (!header || !header->GetSafeHwnd() || key.empty())
        return false;
    const std::wstring path = LayoutPath(key, subKey);
    // The stored layout is replaced as a whole, so columns no longer shown leave no keys.
    SHDeleteKeyW(HKEY_CURRENT_USER, path.c_str());

    CRegistryUtilityCU layout(path);
    layout.WriteInt(kViewMode, static_cast<int>(m_dwViewStyle), false, false);
    const int count = header->GetItemCount();
    if (count < 0)
        return false;
    if (count == 0)
        return true;

    std::map<std::int32_t, std::pair<int, bool>> sortPositions;
    for (std::size_t i = 0; i < m_vecSortKeys.size(); ++i)
        sortPositions.emplace(m_vecSortKeys[i].m_iColumnId,
                              std::make_pair(static_cast<int>(i), m_vecSortKeys[i].m_bAscending));

    std::vector<int> order(static_cast<std::size_t>(count));
    if (!header->GetOrderArray(order.data(), count))
        return false;
    for (int position = 0; position < count; ++position) {
        const int index = order[static_cast<std::size_t>(position)];
        HDITEM item;
        item.mask = HDI_WIDTH | HDI_LPARAM;
        if (!header->GetItem(index, &item))
            return false;
        const std::int32_t id = GetColumnIdAt(index);
        CRegistryUtilityCU column(path + L"\\" + kColumns + L"\\" + ColumnKeyName(position));
        column.WriteInt(kId, id, false, false);
        column.WriteInt(kWidth, item.cxy, false, false);
        if (const auto found = sortPositions.find(id); found != sortPositions.end()) {
            column.WriteInt(kSortIndex, found->second.first, false, false);
            column.WriteBool(kSortIsAscending, found->second.second, false, false);
        }
    }
    return true;
}

bool CVListCtrl::LoadSettingsFromRegistry(const std::wstring& key, const std::wstring& subKey)
{
    if (key.empty())
        return false;
    const std::wstring path = LayoutPath(key, subKey);
    const CWnd* parent = GetParent();
    const bool stopped = m_hWnd && parent && parent->IsWindowVisible();
    if (stopped)
        StopDrawing();
    const auto resume = [this, stopped] {
        if (stopped) {
            ResumeDrawing();
            InvalidateList();
        }
    };

    CRegistryUtilityCU layout(path);
    int viewMode = ReadInt(layout, kViewMode, 1).value_or(1);
    if (viewMode < 0 || viewMode > static_cast<int>(LVS_TYPEMASK))
        viewMode = 1;
    const std::wstring columnsPath = path + L"\\" + kColumns;
    CRegistryUtilityCU columns(columnsPath);
    std::vector<std::wstring> names;
    columns.GetSubKeys(names, false, false);
    std::sort(names.begin(), names.end());
    if (names.empty()) {
        resume();
        return true;
    }

    const std::vector<SVListCtrlSortKey> previous = m_vecSortKeys;
    RemoveAllColumns();

    struct SStoredKey
    {
        int m_iIndex;
        SVListCtrlSortKey m_Key;
    };
    std::vector<SStoredKey> stored;
    for (const std::wstring& name : names) {
        CRegistryUtilityCU column(columnsPath + L"\\" + name);
        const std::optional<int> id = ReadInt(column, kId, -1);
        SVListCtrlColumn* definition = id ? GetColumn(*id) : nullptr;
        if (!definition)
            continue;
        const std::optional<int> width = ReadInt(column, kWidth, -1);
        const std::optional<int> sortIndex = ReadInt(column, kSortIndex, -1);
        if (!width || !sortIndex)
            continue;
        if (*width >= 0)
            definition->m_uiWidth = static_cast<std::uint32_t>(*width);
        DisplayColumn(*id, false);
        if (*sortIndex < 0)
            continue;
        if (const std::optional<bool> ascending = ReadBool(column, kSortIsAscending, true))
            stored.push_back({*sortIndex, {*id, *ascending, &definition->m_ValueOrder}});
    }

    std::stable_sort(stored.begin(), stored.end(),
                     [](const SStoredKey& a, const SStoredKey& b) { return a.m_iIndex < b.m_iIndex; });
    for (const SStoredKey& entry : stored) {
        const SVListCtrlColumn* definition = GetColumn(entry.m_Key.m_iColumnId);
        if (IsColumnDisplayed(entry.m_Key.m_iColumnId) && definition && definition->m_bSortable &&
            !IsSortKey(entry.m_Key.m_iColumnId))
            m_vecSortKeys.push_back(entry.m_Key);
    }
    UpdateHeaderSortMarks();

    if (static_cast<DWORD>(viewMode) != m_dwViewStyle)
        SetReportView(viewMode == static_cast<int>(LVS_REPORT), true);
    resume();

    bool resort = m_vecSortKeys.size() > previous.size();
    for (std::size_t i = 0; !resort && i < m_vecSortKeys.size() && i < previous.size(); ++i)
        resort = m_vecSortKeys[i].m_iColumnId != previous[i].m_iColumnId ||
                 m_vecSortKeys[i].m_bAscending != previous[i].m_bAscending;
    if (resort)
        Sort(true);
    return true;
}
