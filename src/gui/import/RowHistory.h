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
