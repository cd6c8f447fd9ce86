/*
 * Builds the rows of the import's result lists and of the Tavik log, and picks the text colour of
 * Corrupt rows. A row keeps one time of its own, and its date and time columns only refer to it,
 * so copying and assignment must point those columns at the copy's time afterwards. The
 * constructors fill the columns known from the start, with null columns for marker values, and the
 * setters add file, info and duration later. The colour functions work from the level and the
 * reporter's results and read nothing from the row.
 */
#include "base/import2x/ImportRows.h"

#include "base/import2x/ImportRecords.h"

#include <string>

namespace {

// Callers name T explicitly, so that the fixed-width arguments are stored under the types the
// columns are read with, such as unsigned long for the 32-bit size.
template <class T> void AddValueOrNull(CRow& row, unsigned int columnId, const T& value, const T& nullMarker)
{
    if (value == nullMarker)
        row.AddNullColumn<T>(columnId);
    else
        row.AddColumn<T>(columnId, value);
}

} // namespace

const CRowImportLogPrimaryKey::CKey& CRowImportLogPrimaryKey::GetKey()
{
    // One key object serves every row; it is made on the first call.
    static const CKey s_key;
    return s_key;
}

CRowImportLogPrimaryKey::CRowImportLogPrimaryKey(unsigned long index)
{
    AddColumn<unsigned long>(eColIndex, index);
}

CRowImportLogPrimaryKey::~CRowImportLogPrimaryKey() = default;

CRowImportLog::CRowImportLog(unsigned long index, const CTimeVQZA& time) : CRowImportLogPrimaryKey(index), m_time(time)
{
    AddReference<CTimeVQZA>(eColDate, &m_time);
    AddReference<CTimeVQZA>(eColTime, &m_time);
}

CRowImportLog::CRowImportLog(unsigned long index, const CTimeVQZA& time, std::uint8_t type, std::uint32_t size,
                             std::uint8_t level, std::uint16_t port, std::uint8_t special, std::uint8_t priority)
    : CRowImportLog(index, time)
{
    // A level of 255 gives a null column 8, while a level of 0 is a real value and is stored.
    AddValueOrNull<unsigned char>(*this, eColType, type, g_ucImportNullCode);
    AddValueOrNull<unsigned long>(*this, eColSize, size, g_uiImportNullSize);
    AddValueOrNull<unsigned char>(*this, eColLevel, level, g_ucImportNullCode);
    AddValueOrNull<unsigned short>(*this, eColPort, port, g_usImportNullPort);
    AddValueOrNull<unsigned char>(*this, eColSpecial, special, g_ucImportNullCode);
    AddValueOrNull<unsigned char>(*this, eColPriority, priority, g_ucImportNullCode);
}

CRowImportLog::CRowImportLog(unsigned long index, const CTimeVQZA& time, std::uint16_t level, const std::wstring& text)
    : CRowImportLogPrimaryKey(index), m_time(time)
{
    AddReference<CTimeVQZA>(eColTavikDate, &m_time);
    AddColumn<unsigned short>(eColTavikLevel, level);
    AddReference<CTimeVQZA>(eColTavikTime, &m_time);
    AddColumn<std::wstring>(eColTavikText, text);
}

CRowImportLog::CRowImportLog(const CRowImportLog& other) : CRowImportLogPrimaryKey(other), m_time(other.m_time)
{
    // The base copy has taken over columns that still refer to the other row's time, which may be
    // gone before this row is.
    RebindTimeColumns(other);
}

CRowImportLog& CRowImportLog::operator=(const CRowImportLog& other)
{
    if (this != &other) {
        CRowImportLogPrimaryKey::operator=(other);
        m_time = other.m_time;
        RebindTimeColumns(other);
    }
    return *this;
}

CRowImportLog::~CRowImportLog() = default;

void CRowImportLog::RebindTimeColumns(const CRowImportLog& source)
{
    // Column 3 holds the time in the 2.x layout, column 4 in the Tavik layout; the holder's
    // type and target tell which.
    for (const unsigned int columnId : {static_cast<unsigned int>(eColDate), static_cast<unsigned int>(eColTime),
                                        static_cast<unsigned int>(eColTavikTime)}) {
        const AD<CTimeVQZA>* holder = GetColumnHolder<CTimeVQZA>(columnId);
        if (holder && holder->Get() == &source.m_time) {
            // The old column has to go first, because adding to a column that exists keeps the
            // first value.
            RemoveValue(columnId);
            AddReference<CTimeVQZA>(columnId, &m_time);
        }
    }
}

bool CRowImportLog::HoldsValue(unsigned int columnId) const
{
    // False both for a column that was never added and for one that holds null.
    const KezAD::ADBase* value = FindValue(columnId);
    return value != nullptr && !value->IsNull();
}

bool CRowImportLog::SetFile(const CFileManagerFile* file)
{
    AddReference<CFileManagerFile>(eColFile, file);
    return HoldsValue(eColFile);
}

bool CRowImportLog::SetFile(const std::wstring& file)
{
    AddColumn<std::wstring>(eColFile, file);
    return HoldsValue(eColFile);
}

bool CRowImportLog::SetInfo(const std::wstring& info)
{
    AddColumn<std::wstring>(eColInfo, info);
    return HoldsValue(eColInfo);
}

bool CRowImportLog::SetDuration(unsigned long milliseconds)
{
    // A second call with another duration changes nothing and still answers true.
    AddColumn<unsigned long>(eColDuration, milliseconds);
    return HoldsValue(eColDuration);
}

CRowImportLogColorable::~CRowImportLogColorable() = default;

unsigned long GetImportCorruptRowColor(std::uint8_t level, const SImportRowReporter& reporter)
{
    if (level != g_ucImportNullCode)
        return reporter.iImportResult == 0 ? g_ulImportColorLightRed : g_ulImportColorRed;
    if (!reporter.bHasThread)
        return g_ulImportColorRed;
    // The cast folds negative results into the failures: -12 becomes 4294967284, which is above 1
    // and gives magenta.
    return static_cast<std::uint32_t>(reporter.iAnalysisResult) <= 1 ? g_ulImportColorBlue : g_ulImportColorMagenta;
}

void ApplyImportCorruptRowColor(CRowForVListCtrl& row, std::uint8_t level, const SImportRowReporter& reporter)
{
    row.SetColor(CVListCtrlColor(GetImportCorruptRowColor(level, reporter), true), 0, CVListCtrlColorInfo::kTextColor);
}
