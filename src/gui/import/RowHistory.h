#pragma once

// The import history list of the Tavik import wizard: one row per earlier import, and the
// texter that shows an import's status number as a word.

#include "base/abstractdata/RowSpecialized.h"

#include <string>
#include <vector>

// Column i holds the i-th text of one history entry. No key columns: rows are never matched.
class CRowHistory : public CRowSpecialized
{
public:
    explicit CRowHistory(const std::vector<std::wstring>& entry);
    ~CRowHistory() override;
};

// Texter data for ADTexter<std::wstring, ADTexterString2Status>: the leading decimal number of
// the text (blanks and a sign allowed, 0 without digits) as "Running", "Done", "Canceled",
// "Failed", "Overruled" or "Unknown".
struct ADTexterString2Status
{
    std::wstring& GetText(std::wstring& out, const std::wstring& value) const;
    // The number the text starts with.
    static long long ReadNumber(const std::wstring& value);
    static const wchar_t* StatusText(long long status);
};

class CVListCtrl;

namespace kez::import {

// Column names shown for the importer's headers (compared without regard to case).
std::wstring HistoryColumnName(const std::wstring& header);
bool IsHistoryStatusHeader(const std::wstring& header);
// The "Updated" column is defined but never displayed.
bool IsHistoryHiddenHeader(const std::wstring& header);

// Empties the list and, for a non-empty history, defines one column per header of its first
// entry (width 50, "N/A" for missing values) and adds a row for every further entry; then
// fits every displayed column to its header and contents.
void FillHistoryList(CVListCtrl& list, const std::vector<std::vector<std::wstring>>& history);

} // namespace kez::import
