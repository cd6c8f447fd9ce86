#include "gui/controls/VListCtrlTextExport.h"

#include "base/abstractdata/Row.h"
#include "base/utilities/FormatUtilities.h"
#include "base/utilities/TextConversion.h"

#include <cstdio>
#include <ctime>

namespace {

const wchar_t kNotAvailable[] = L"N/A";

} // namespace

void CVListCtrlTextExport::SetColumnsOf(const CVListCtrl& list)
{
    m_vecColumns = list.GetColumnDefinitions();
    m_mapDefinedColumns.clear();
    for (const auto& [id, column] : list.GetDefinedColumns())
        if (column)
            m_mapDefinedColumns.emplace(id, *column);
}

void CVListCtrlTextExport::WriteField(const std::wstring& text)
{
    m_out << kez::utils::ToUtf8(text) << m_strSeparator;
}

bool CVListCtrlTextExport::WriteHeader()
{
    if (!CanWrite())
        return false;
    if (m_bWithDateAndTime)
        m_out << "Date" << m_strSeparator << "Time" << m_strSeparator;
    for (const auto& [id, column] : m_vecColumns)
        WriteField(column.m_strName);
    m_out << "\n";
    return true;
}

bool CVListCtrlTextExport::WriteRow(const CRow& row)
{
    if (!CanWrite())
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
        if (KezUtilities::LocalTime(&local, seconds, false)) {
            std::strftime(date, sizeof(date), "%Y-%m-%d", &local);
            const std::size_t length = std::strftime(time, sizeof(time), "%H:%M:%S", &local);
            std::snprintf(time + length, sizeof(time) - length, ":%03u", static_cast<unsigned int>(now.millitm));
        }
        m_out << date << m_strSeparator << time << m_strSeparator;
    }
    std::wstring text;
    for (const auto& [id, column] : m_vecColumns) {
        if (m_mapDefinedColumns.find(id) == m_mapDefinedColumns.end()) {
            WriteField(kNotAvailable);
            continue;
        }
        const KezAD::ADBase* value = id >= 0 ? row.FindValue(static_cast<unsigned int>(id)) : nullptr;
        column.m_ValueText.GetText(text, value, value != nullptr);
        WriteField(text);
    }
    m_out << "\n";
    m_out.flush();
    return true;
}
