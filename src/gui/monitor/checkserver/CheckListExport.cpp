/*
 * Turns the rows of a list control into text for a file or the clipboard. ExportLines comes first
 * and makes the header and row lines from the visible columns; ExportFileBlock or
 * ExportClipboardText then joins those lines. ExportFileBytes encodes a finished text for writing,
 * so the lines carry a bare line feed up to that last step.
 */
#include "gui/monitor/checkserver/CheckListExport.h"

#include "base/utilities/TextConversion.h"
#include "gui/controls/VListCtrl.h"

namespace kez::checkserver {

namespace {

// The shown columns' ids in the list's order of columns.
std::vector<std::int32_t> ShownColumns(const CVListCtrl& list)
{
    const int count = list.GetColumnCount();
    std::vector<int> order(static_cast<std::size_t>(count > 0 ? count : 0));
    if (count <= 0)
        return {};
    // When the list can't tell its order, the columns are taken by index, 0 to count - 1.
    if (!list.GetColumnOrderArray(order.data(), count))
        for (int i = 0; i < count; ++i)
            order[static_cast<std::size_t>(i)] = i;
    std::vector<std::int32_t> ids;
    // A column of width 0 counts as hidden and is left out of the header and of every row.
    for (const int index : order)
        if (list.GetColumnWidth(index) > 0)
            ids.push_back(list.GetColumnIdAt(index));
    return ids;
}

} // namespace

bool ExportLines(const CVListCtrl& list, const std::wstring& separator, std::vector<std::wstring>& lines)
{
    lines.clear();
    if (list.GetRowCount() == 0)
        return false;
    const std::vector<std::int32_t> ids = ShownColumns(list);
    std::wstring header;
    for (std::size_t i = 0; i < ids.size(); ++i) {
        if (i > 0)
            header += separator;
        if (const SVListCtrlColumn* column = list.GetColumn(ids[i]))
            header += column->m_strName;
    }
    lines.push_back(header + L"\n");
    for (std::size_t r = 0; r < list.GetRowCount(); ++r) {
        const CRowForVListCtrl* row = list.GetRowAt(r);
        std::wstring line;
        // The separator is added before the cell is looked at, so a missing value still keeps its
        // place: the values a, null, c become "a; ; c" with the file separator.
        for (std::size_t i = 0; i < ids.size(); ++i) {
            if (i > 0)
                line += separator;
            const SVListCtrlColumn* column = list.GetColumn(ids[i]);
            const KezAD::ADBase* value = row ? row->FindValue(static_cast<unsigned>(ids[i])) : nullptr;
            if (!column || !value || value->IsNull())
                continue;
            std::wstring text;
            line += column->m_ValueText.GetText(text, value, true);
        }
        lines.push_back(line + L"\n");
    }
    return true;
}

std::wstring ExportFileBlock(const std::vector<std::wstring>& lines)
{
    const std::wstring rule = std::wstring(kExportRuleWidth, L'=') + L"\n";
    std::wstring text;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i == 0)
            text += rule;
        text += lines[i];
        if (i == 0)
            text += rule;
    }
    // No lines give an empty text without rules; a header alone gives rule, header, rule, rule and
    // the empty line.
    if (!lines.empty())
        text += rule + L"\n";
    return text;
}

std::wstring ExportClipboardText(const std::vector<std::wstring>& lines)
{
    std::wstring text;
    for (const std::wstring& line : lines)
        text += line;
    return text;
}

std::string ExportFileBytes(const std::wstring& text)
{
    const std::string utf8 = kez::utils::WideToUtf8(text);
    std::string bytes;
    bytes.reserve(utf8.size() + utf8.size() / 16);
    // Working on the UTF-8 bytes is enough, because the bytes of a multi-byte character are all
    // 0x80 or above and can't be mistaken for a line feed.
    for (const char c : utf8) {
        if (c == '\n')
            bytes += '\r';
        bytes += c;
    }
    return bytes;
}

} // namespace kez::checkserver
