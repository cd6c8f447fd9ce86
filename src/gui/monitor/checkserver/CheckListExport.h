#pragma once

// The export of a result list of the check-server utility as separated text: one field per
// shown column in the list's column order, each cell with the text of its column's texter
// (empty for a cell without value), the rows in the list's order. The texts are written as
// they are, never used as formats.

#include <string>
#include <vector>

class CVListCtrl;

namespace kez::checkserver {

// The separators of an export to a file and to the clipboard.
inline constexpr const wchar_t* kFileSeparator = L"; ";
inline constexpr const wchar_t* kClipboardSeparator = L";";
// The width of the "=" rules around a block written to a file.
constexpr std::size_t kExportRuleWidth = 136;

// The header line and one line per row, each ending with a line feed; false, with nothing,
// when the list has no rows.
bool ExportLines(const CVListCtrl& list, const std::wstring& separator, std::vector<std::wstring>& lines);
// A block of a file: rule, header, rule, the rows, rule and an empty line.
std::wstring ExportFileBlock(const std::vector<std::wstring>& lines);
// The clipboard's text: the header and the rows.
std::wstring ExportClipboardText(const std::vector<std::wstring>& lines);
// The bytes of a text file: UTF-8 with every line feed written as CR LF.
std::string ExportFileBytes(const std::wstring& text);

} // namespace kez::checkserver
