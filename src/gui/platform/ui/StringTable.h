#pragma once

#include "base/platform/win/WinTypes.h"

#include <optional>
#include <string>

// The string table: the texts of numeric string ids, compiled into the program from
// resources/strings.tsv (one "id<TAB>text" a line, the text with C escapes: \n \t \\ \"
// \' \r \0 and \xHH / \uHHHH; lines starting with '#' and empty lines are skipped).
// Loaded once on first use, from any thread.

// Copies at most nBufferMax - 1 characters and a terminator; answers the number copied
// without the terminator, 0 for an unknown id (the buffer then holds an empty text). With
// nBufferMax 0 nothing is copied and the answer is the text's length.
int LoadStringW(UINT uID, LPWSTR lpBuffer, int nBufferMax);
inline int LoadString(UINT uID, LPWSTR lpBuffer, int nBufferMax)
{
    return LoadStringW(uID, lpBuffer, nBufferMax);
}

namespace kez::ui {

// The text of the id; none for an unknown id.
std::optional<std::wstring> FindString(UINT uID);
// The text of the id, or the default when the table has none.
std::wstring LoadStringWithDefault(UINT uID, const std::wstring& defaultText = L"???");
// Parses one table text; answers whether every escape was valid (an invalid one is kept
// as written).
bool UnescapeTableText(const std::wstring& escaped, std::wstring& text);

} // namespace kez::ui
