/*
 * Saves a list's view mode, column order, widths and sort keys below a key of the current user's
 * registry root and puts them back later. Saving deletes the stored tree and writes it anew from
 * the header. Loading reads the column entries first and rebuilds the columns, sort keys and view
 * mode only when at least one entry can be used. Both directions share the value names and the
 * path scheme below, so a change to either must suit both.
 */
#include "gui/controls/VListCtrl.h"

#include "base/platform/win/Registry.h"
#include "base/utilities/RegistryUtilityCU.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cwchar>
#include <optional>
#include <vector>

namespace {

constexpr wchar_t kViewMode[] = L"ViewMode";
// 1 while the widths are the fitted ones, 0 once the user chose them; layouts written
// before it was kept have none.
constexpr wchar_t kFitColumns[] = L"FitColumns";
constexpr wchar_t kColumns[] = L"columns";
constexpr wchar_t kId[] = L"Id";
constexpr wchar_t kWidth[] = L"Width";
constexpr wchar_t kSortIndex[] = L"SortIndex";
constexpr wchar_t kSortIsAscending[] = L"SortIsAscending";

std::wstring LayoutPath(const std::wstring& key, const std::wstring& subKey)
{
    // An empty subKey puts the layout directly under key; otherwise "A" and "B" give "A\B".
    return subKey.empty() ? key : key + L"\\" + subKey;
}

std::wstring ColumnKeyName(long position)
{
    wchar_t name[16] = {};
    // The zero padding makes text order equal numeric order, which loading relies on when it sorts
    // the names: "0002" comes before "0010", while "2" would come after "10". This holds for
    // positions up to 9999.
    std::swprintf(name, 16, L"%04ld", position);
    return name;
}

// The open key at path below the current user's root; null when it cannot be opened.
class CLayoutKey
{
public:
    CLayoutKey(const std::wstring& path, bool forWrite)
    {
        // The results are not checked here: a failed open shows as a null handle, which
        // WriteNumber skips and ReadNumber answers with its default. Creating a key also makes the
        // missing keys above it, so a column's key needs no separate step for its parent.
        if (forWrite)
            RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr,
                            &m_hKey, nullptr);
        else
            RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &m_hKey);
    }
    ~CLayoutKey()
    {
        if (m_hKey)
            RegCloseKey(m_hKey);
    }
    // A copy would close the same handle a second time.
    CLayoutKey(const CLayoutKey&) = delete;
    CLayoutKey& operator=(const CLayoutKey&) = delete;

    HKEY Get() const { return m_hKey; }

private:
    HKEY m_hKey = nullptr;
};

void WriteNumber(const CLayoutKey& key, const wchar_t* name, int value)
{
    if (!key.Get())
        return;
    // A negative value keeps its bits: -1 is stored as 0xFFFFFFFF, and the cast through int32 in
    // ReadNumber turns it back into -1.
    const DWORD data = static_cast<DWORD>(value);
    RegSetValueExW(key.Get(), name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&data), sizeof data);
}

// A number stored as a DWORD, or as a decimal text in the int range (the form of older
// layouts). A missing value gives the default; one that reads as neither cannot be
// read (nullopt).
std::optional<int> ReadNumber(const CLayoutKey& key, const wchar_t* name, int defaultValue)
{
    if (!key.Get())
        return defaultValue;
    DWORD type = REG_NONE;
    DWORD size = 0;
    // Asks for type and size alone. Any failure here, not just a missing value, gives the default.
    if (RegQueryValueExW(key.Get(), name, nullptr, &type, nullptr, &size) != ERROR_SUCCESS)
        return defaultValue;
    if (type == REG_DWORD) {
        DWORD data = 0;
        // Type and size are checked again after the read, since the value can change between the
        // two queries.
        if (size != sizeof data ||
            RegQueryValueExW(key.Get(), name, nullptr, &type, reinterpret_cast<BYTE*>(&data), &size) != ERROR_SUCCESS ||
            type != REG_DWORD || size != sizeof data)
            return std::nullopt;
        return static_cast<int>(static_cast<std::int32_t>(data));
    }
    if (type != REG_SZ)
        return std::nullopt;
    // The size counts bytes. The extra zero element ends the text even when the stored data has no
    // terminator: with a two-byte wchar_t, 8 bytes give 5 elements.
    std::vector<wchar_t> buffer(size / sizeof(wchar_t) + 1, L'\0');
    if (RegQueryValueExW(key.Get(), name, nullptr, &type, reinterpret_cast<BYTE*>(buffer.data()), &size) !=
            ERROR_SUCCESS ||
        type != REG_SZ)
        return std::nullopt;
    const std::wstring text(buffer.data());
    if (text.empty())
        return std::nullopt;
    // wcstoll reports overflow through errno and does not reset it, so an older error must be
    // cleared first.
    errno = 0;
    wchar_t* end = nullptr;
    const long long value = std::wcstoll(text.c_str(), &end, 10);
    // The whole text has to be a number that fits an int: "120" gives 120, "120px" stops at the p
    // and is refused, and "3000000000" fits a long long but fails the range check.
    if (errno != 0 || !end || *end != L'\0' || value < INT_MIN || value > INT_MAX)
        return std::nullopt;
    return static_cast<int>(value);
}

std::optional<bool> ReadBool(CRegistryUtility& reg, const wchar_t* name, bool defaultValue)
{
    // Read as text first to tell a missing value from a bad one. No text gives the default; a text
    // on which GetBool fails gives nullopt, and loading then keeps the column but drops its sort
    // key.
    reg.GetString(name, L"", /*reportErrors=*/false, /*reportOpenErrors=*/false, /*mustNotBeEmpty=*/false);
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

    {
        const CLayoutKey layout(path, true);
        WriteNumber(layout, kViewMode, static_cast<int>(GetViewStyle()));
        WriteNumber(layout, kFitColumns, m_bFitColumnsPending ? 1 : 0);
    }
    const int count = header->GetItemCount();
    if (count < 0)
        return false;
    // Without columns just the view mode and the fit flag are stored. Loading finds no column
    // entries in such a layout and leaves the list alone.
    if (count == 0)
        return true;

    // Maps a column id to its rank among the sort keys and its direction. Sort keys on columns 7
    // and 3, in that order, give column 7 the rank 0 and column 3 the rank 1.
    std::map<std::int32_t, std::pair<int, bool>> sortPositions;
    for (std::size_t i = 0; i < m_vecSortKeys.size(); ++i)
        sortPositions.emplace(m_vecSortKeys[i].m_iColumnId,
                              std::make_pair(static_cast<int>(i), m_vecSortKeys[i].m_bAscending));

    // Maps display position to header index: with the order {2, 0, 1}, the key "0000" describes
    // the column at index 2.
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
        const std::wstring columnPath = path + L"\\" + kColumns + L"\\" + ColumnKeyName(position);
        const auto found = sortPositions.find(id);
        const CLayoutKey column(columnPath, true);
        WriteNumber(column, kId, id);
        WriteNumber(column, kWidth, item.cxy);
        // Columns outside the sorting get neither value; loading reads the missing index as -1,
        // which means no sort key.
        if (found != sortPositions.end()) {
            WriteNumber(column, kSortIndex, found->second.first);
            CRegistryUtilityCU(columnPath).WriteBool(kSortIsAscending, found->second.second, false, false);
        }
    }
    return true;
}

// False only for an empty key. True also covers a layout that is missing or has no usable entry.
bool CVListCtrl::LoadSettingsFromRegistry(const std::wstring& key, const std::wstring& subKey)
{
    if (key.empty())
        return false;
    const std::wstring path = LayoutPath(key, subKey);
    const CWnd* parent = GetParent();
    // resume undoes StopDrawing only when it was called here, so each way out after this point has
    // to go through resume.
    const bool stopped = m_hWnd && parent && parent->IsWindowVisible();
    if (stopped)
        StopDrawing();
    const auto resume = [this, stopped] {
        if (stopped) {
            ResumeDrawing();
            InvalidateList();
        }
    };

    int viewMode = 1;
    int fitColumns = -1;
    {
        // The -1 for a missing fit flag keeps layouts without one apart from a stored 0 or 1.
        const CLayoutKey layout(path, false);
        viewMode = ReadNumber(layout, kViewMode, 1).value_or(1);
        fitColumns = ReadNumber(layout, kFitColumns, -1).value_or(-1);
    }
    // Values outside the view type bits fall back to 1, the report view.
    if (viewMode < 0 || viewMode > static_cast<int>(LVS_TYPEMASK))
        viewMode = 1;
    const std::wstring columnsPath = path + L"\\" + kColumns;
    CRegistryUtilityCU columns(columnsPath);
    std::vector<std::wstring> names;
    columns.GetSubKeys(names, false, false);
    std::sort(names.begin(), names.end());

    // Every entry is read before the list changes; one that cannot be read is skipped,
    // and a layout without a single usable entry leaves the list as it is.
    struct SStoredColumn
    {
        int m_iId;
        int m_iWidth;
        int m_iSortIndex;
        std::optional<bool> m_bAscending;
    };
    std::vector<SStoredColumn> entries;
    for (const std::wstring& name : names) {
        const CLayoutKey column(columnsPath + L"\\" + name, false);
        const std::optional<int> id = ReadNumber(column, kId, -1);
        // An entry counts only while the list still defines its column, so ids dropped since the
        // save are passed over.
        if (!id || !GetColumn(*id))
            continue;
        // Missing and unreadable differ here: a missing width becomes -1 and keeps the
        // definition's width, while an unreadable one drops the whole entry.
        const std::optional<int> width = ReadNumber(column, kWidth, -1);
        const std::optional<int> sortIndex = ReadNumber(column, kSortIndex, -1);
        if (!width || !sortIndex)
            continue;
        std::optional<bool> ascending;
        if (*sortIndex >= 0) {
            CRegistryUtilityCU texts(columnsPath + L"\\" + name);
            ascending = ReadBool(texts, kSortIsAscending, true);
        }
        entries.push_back({*id, *width, *sortIndex, ascending});
    }
    if (entries.empty()) {
        resume();
        return true;
    }

    // Copied before the rebuild, so that the end can tell whether the sorting changed.
    const std::vector<SVListCtrlSortKey> previous = m_vecSortKeys;
    RemoveAllColumns();
    // Widths the user chose stay. Fitted ones are fitted again to the rows the list shows
    // first; those of an older layout, whichever they were, only widen to their texts.
    if (fitColumns == 0)
        m_bFitColumnsPending = false;
    m_bColumnsFitted = fitColumns != 1;

    struct SStoredKey
    {
        int m_iIndex;
        SVListCtrlSortKey m_Key;
    };
    std::vector<SStoredKey> stored;
    for (const SStoredColumn& entry : entries) {
        SVListCtrlColumn* definition = GetColumn(entry.m_iId);
        if (entry.m_iWidth >= 0)
            definition->m_uiWidth = static_cast<std::uint32_t>(entry.m_iWidth);
        DisplayColumn(entry.m_iId, false);
        // Gathered rather than entered at once: the entries come in display order, but the sort
        // keys must go in by sort index.
        if (entry.m_iSortIndex >= 0 && entry.m_bAscending)
            stored.push_back({entry.m_iSortIndex, {entry.m_iId, *entry.m_bAscending, &definition->m_ValueOrder}});
    }

    // Being stable, the sort leaves entries with equal indices in display order.
    std::stable_sort(stored.begin(), stored.end(),
                     [](const SStoredKey& a, const SStoredKey& b) { return a.m_iIndex < b.m_iIndex; });
    for (const SStoredKey& entry : stored) {
        const SVListCtrlColumn* definition = GetColumn(entry.m_Key.m_iColumnId);
        // A stored key is dropped when its column is not displayed, may no longer be sorted, or is
        // a sort key already.
        if (IsColumnDisplayed(entry.m_Key.m_iColumnId) && definition && definition->m_bSortable &&
            !IsSortKey(entry.m_Key.m_iColumnId))
            m_vecSortKeys.push_back(entry.m_Key);
    }
    UpdateHeaderSortMarks();

    if (static_cast<DWORD>(viewMode) != GetViewStyle())
        SetReportView(viewMode == static_cast<int>(LVS_REPORT), true);
    resume();

    // Fewer keys than before need no sorting if they match the front of the old ones: rows sorted
    // by columns 3 and 7 are also in order by column 3 alone. An added key, another column or a
    // turned direction does need it.
    bool resort = m_vecSortKeys.size() > previous.size();
    for (std::size_t i = 0; !resort && i < m_vecSortKeys.size() && i < previous.size(); ++i)
        resort = m_vecSortKeys[i].m_iColumnId != previous[i].m_iColumnId ||
                 m_vecSortKeys[i].m_bAscending != previous[i].m_bAscending;
    if (resort)
        Sort(true);
    return true;
}
