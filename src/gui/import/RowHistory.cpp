/*
 * Turns the importer's text table into a list control: the first entry supplies the columns and
 * the later ones become rows. FillHistoryList drives this, asking the header helpers for each
 * column's caption, its texter and whether it is displayed. A row stores its texts by position, so
 * the column ids must equal the header positions. Status cells keep their original text;
 * ADTexterString2Status turns it into a word when a text is requested.
 */
#include "gui/import/RowHistory.h"

#include "base/abstractdata/VListCtrlColumn.h"
#include "gui/controls/VListCtrl.h"
#include "gui/platform/ui/ListViewDefs.h"

#include <algorithm>
#include <cwctype>

namespace {

constexpr std::uint32_t kColumnWidth = 50;
constexpr DWORD kHistoryExtendedStyle = LVS_EX_FULLROWSELECT | LVS_EX_HEADERDRAGDROP;
constexpr wchar_t kMissingText[] = L"N/A";

// Both strings must end together for a match: "STATUS" equals "Status", while "Stat" leaves the
// loop with b[i] at 'u' and fails.
bool SameLetters(const std::wstring& a, const wchar_t* b)
{
    std::size_t i = 0;
    for (; i < a.size() && b[i] != L'\0'; ++i) {
        if (std::towlower(static_cast<wint_t>(a[i])) != std::towlower(static_cast<wint_t>(b[i])))
            return false;
    }
    return i == a.size() && b[i] == L'\0';
}

} // namespace

CRowHistory::CRowHistory(const std::vector<std::wstring>& entry)
{
    unsigned int column = 0;
    // Ids count up from 0 in entry order, which is what ties a text to the column defined for the
    // same header position.
    for (const std::wstring& text : entry)
        AddColumn<std::wstring>(column++, text);
}

CRowHistory::~CRowHistory() = default;

// Skips blanks, takes one optional sign and stops at the first non-digit: " -3x" gives -3, "4 of
// 9" gives 4 and an empty text gives 0.
long long ADTexterString2Status::ReadNumber(const std::wstring& value)
{
    std::size_t i = 0;
    while (i < value.size() && std::iswspace(static_cast<wint_t>(value[i])))
        ++i;
    bool negative = false;
    if (i < value.size() && (value[i] == L'+' || value[i] == L'-')) {
        negative = value[i] == L'-';
        ++i;
    }
    // Saturates instead of overflowing; any such number is "Unknown" anyway.
    constexpr long long kLimit = 1000000000000LL;
    long long number = 0;
    for (; i < value.size() && value[i] >= L'0' && value[i] <= L'9'; ++i) {
        // Further digits are still consumed once the limit is reached, but no longer added, so the
        // value stays below ten times kLimit.
        if (number < kLimit)
            number = number * 10 + (value[i] - L'0');
    }
    return negative ? -number : number;
}

const wchar_t* ADTexterString2Status::StatusText(long long status)
{
    switch (status) {
    case 0:
        return L"Running";
    case 1:
        return L"Done";
    case 2:
        return L"Canceled";
    case 3:
        return L"Failed";
    case 4:
        return L"Overruled";
    default:
        return L"Unknown";
    }
}

std::wstring& ADTexterString2Status::GetText(std::wstring& out, const std::wstring& value) const
{
    out = StatusText(ReadNumber(value));
    return out;
}

namespace kez::import {

// Matched headers get a fixed spelling, so "UPDATED" becomes "Updated"; a header without a match
// is shown as it came.
std::wstring HistoryColumnName(const std::wstring& header)
{
    if (SameLetters(header, L"Oracle schema version"))
        return L"Schema";
    if (SameLetters(header, L"QZ version"))
        return L"QZ";
    if (SameLetters(header, L"Updated"))
        return L"Updated";
    if (SameLetters(header, L"Status"))
        return L"Status";
    return header;
}

bool IsHistoryStatusHeader(const std::wstring& header)
{
    return SameLetters(header, L"Status");
}

bool IsHistoryHiddenHeader(const std::wstring& header)
{
    return SameLetters(header, L"Updated");
}

void FillHistoryList(CVListCtrl& list, const std::vector<std::vector<std::wstring>>& history)
{
    // Old rows go first, before the columns they refer to are replaced.
    list.DeleteAllRows();
    list.SetUniqueKeyMode(CVListCtrl::eKeyModePlain);
    if (!history.empty()) {
        const std::vector<std::wstring>& headers = history.front();
        const ADTexter<std::wstring, ADTexterString2Status> statusTexter;
        const KezAD::ADTexterNull nullTexter(kMissingText);
        const SVListCtrlColumnNullInfo order(KezAD::GetPlainLesser(), KezAD::GetGlobalDefaultNullLesser());
        CVListCtrl::ColumnDefinitions columns;
        // Headers beyond the control's column limit get no column, although the rows still store
        // their texts.
        const std::size_t count = std::min(headers.size(), CVListCtrl::kMaxColumns);
        for (std::size_t i = 0; i < count; ++i) {
            // The id is the position in the header entry, the same number CRowHistory gives the
            // matching text.
            const auto id = static_cast<std::int32_t>(i);
            const KezAD::ADTexterBase& texter =
                IsHistoryStatusHeader(headers[i]) ? statusTexter : KezAD::GetPlainTexter();
            const SVListCtrlColumnADInfo text(texter, nullTexter, kMissingText);
            columns.emplace_back(id, SVListCtrlColumn(id, HistoryColumnName(headers[i]), kColumnWidth,
                                                      SVListCtrlColumn::kAlignLeft, false, text, order,
                                                      /*ownTextColor=*/false, 0, /*ownBackgroundColor=*/false, 0,
                                                      /*shadeAsSortColumn=*/true, /*shadeAlternateRows=*/true,
                                                      /*sortable=*/true));
        }
        list.SetExtendedStyle(list.GetExtendedStyle() | kHistoryExtendedStyle);
        list.SetColumns(columns);
        // The hidden column stays defined and is merely not displayed, so the ids after it keep
        // matching the row texts.
        for (std::size_t i = 0; i < count; ++i) {
            if (!IsHistoryHiddenHeader(headers[i]))
                list.DisplayColumn(static_cast<std::int32_t>(i), false);
        }
        // Starts at 1 because entry 0 holds the headers; a history with headers alone gives
        // columns and no rows.
        for (std::size_t i = 1; i < history.size(); ++i) {
            auto* row = new CRowHistory(history[i]);
            // A null result means the list did not take the row, so it is still owned here and
            // must be deleted.
            if (list.InsertRow(row) == nullptr)
                delete row;
        }
    }
    // Runs after the rows are in, since the fitted width depends on their contents as well as on
    // the header.
    for (int index = 0; index < list.GetColumnCount(); ++index)
        list.SetColumnWidth(index, LVSCW_AUTOSIZE_USEHEADER);
}

} // namespace kez::import
