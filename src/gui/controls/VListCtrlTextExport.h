#pragma once

#include "base/abstractdata/VListCtrlColumn.h"
#include "gui/controls/VListCtrl.h"

#include <cstdint>
#include <fstream>
#include <map>
#include <ostream>
#include <string>

class CRow;

// Writes rows of a list as lines of separated text, one field per column definition,
// with the texts the list shows. Every field, the last one included, is followed by the
// separator; fields are neither quoted nor escaped. The owner fills the fields, opens
// the stream for writing, writes the header once and then the rows, and closes the
// stream (checking its state for write errors).
class CVListCtrlTextExport
{
public:
    // Copies the list's column definitions and its map of defined columns.
    void SetColumnsOf(const CVListCtrl& list);

    // False, writing nothing, when the stream is not open or there are no columns.
    bool WriteHeader();
    // As WriteHeader; flushes the stream after the line.
    bool WriteRow(const CRow& row);
    // False, writing nothing, when the stream is in a failed state or there are no columns.
    bool WriteHeader(std::ostream& out);
    bool WriteRow(std::ostream& out, const CRow& row);

    // Each line starts with its writing date ("%Y-%m-%d") and time ("%H:%M:%S:mmm").
    bool m_bWithDateAndTime = false;
    std::string m_strSeparator = "\t";
    CVListCtrl::ColumnDefinitions m_vecColumns;
    std::map<std::int32_t, SVListCtrlColumn> m_mapDefinedColumns;
    std::ofstream m_out;

private:
    bool CanWrite(const std::ostream& out) const { return out.good() && !m_vecColumns.empty(); }
    void WriteField(std::ostream& out, const std::wstring& text);
};
