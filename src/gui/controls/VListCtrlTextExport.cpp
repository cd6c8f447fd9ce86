/*
 * Turns list rows into separated text lines, using column definitions copied from a list by
 * SetColumnsOf. The overloads without a stream argument write to the member file once it is open;
 * they forward to the ones that take any stream, where the formatting is done. Header and rows
 * walk the same columns in the same order, which keeps the fields aligned.
 */
#include "gui/controls/VListCtrlTextExport.h"

#include "base/abstractdata/Row.h"
#include "base/utilities/FormatUtilities.h"
#include "base/utilities/TextConversion.h"

#include <cstdio>
#include <ctime>

namespace {

const wchar_t kMissingField[] = L"N/A";

} // namespace

void CVListCtrlTextExport::SetColumnsOf(const CVListCtrl& list)
{
    m_vecColumns = list.GetColumnDefinitions();
    m_mapDefinedColumns.clear();
    for (const auto& [id, column] : list.GetDefinedColumns())
        if (column)
            m_mapDefinedColumns.emplace(id, *column);
}

void CVListCtrlTextExport::WriteField(std::ostream& out, const std::wstring& text)
{
    out << kez::utils::ToUtf8(text) << m_strSeparator;
}

bool CVListCtrlTextExport::WriteHeader()
{
    // The open test is needed because an ofstream that was never opened still reports good(), so
    // CanWrite alone would accept it.
    return m_out.is_open() && WriteHeader(m_out);
}

bool CVListCtrlTextExport::WriteRow(const CRow& row)
{
    return m_out.is_open() && WriteRow(m_out, row);
}

bool CVListCtrlTextExport::WriteHeader(std::ostream& out)
{
    if (!CanWrite(out))
        return false;
    if (m_bWithDateAndTime)
        out << "Date" << m_strSeparator << "Time" << m_strSeparator;
    for (const auto& [id, column] : m_vecColumns)
        WriteField(out, column.m_strName);
    out << "\n";
    return true;
}

bool CVListCtrlTextExport::WriteRow(std::ostream& out, const CRow& row)
{
    if (!CanWrite(out))
        return false;
    if (m_bWithDateAndTime) {
        __timeb64 now{};
        KezUtilities::GetCurrentTimeB(&now);
        struct tm local
        {
        };
        const __int64 seconds = now.time;
        char date[32] = "";
        char time[32] = "";
        // If the conversion fails, both texts stay empty but their separators are still written,
        // so the columns don't shift.
        if (KezUtilities::LocalTime(&local, seconds, false)) {
            std::strftime(date, sizeof(date), "%Y-%m-%d", &local);
            const std::size_t length = std::strftime(time, sizeof(time), "%H:%M:%S", &local);
            // The milliseconds go after the 8 characters of the time: 7 ms at 13:05:09 gives
            // "13:05:09:007".
            std::snprintf(time + length, sizeof(time) - length, ":%03u", static_cast<unsigned int>(now.millitm));
        }
        out << date << m_strSeparator << time << m_strSeparator;
    }
    std::wstring text;
    for (const auto& [id, column] : m_vecColumns) {
        if (m_mapDefinedColumns.find(id) == m_mapDefinedColumns.end()) {
            WriteField(out, kMissingField);
            continue;
        }
        // A negative id would wrap to a huge unsigned one, so it counts as having no value.
        const KezAD::ADBase* value = id >= 0 ? row.FindValue(static_cast<unsigned int>(id)) : nullptr;
        column.m_ValueText.GetText(text, value, value != nullptr);
        WriteField(out, text);
    }
    out << "\n";
    out.flush();
    return true;
}
