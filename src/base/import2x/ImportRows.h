#pragma once

// The rows of the import's three result lists (Imported, Processed, Corrupt) and the text
// colour of a Corrupt row.
//
// Columns of a CRowImportLog; an argument equal to its null marker (ImportRecords.h) is kept
// as a null value, which the lists show as an empty cell:
//    1 AD<unsigned long>          running index in its list (the key)
//    2 ADp<CTimeVQZA>             date of the event, on the row's own time
//    3 ADp<CTimeVQZA>             time of the event, on the row's own time
//    4 AD<unsigned char>          EImportFileType
//    5 ADp<CFileManagerFile>      the file: an entry of the dialog's tree of imported files
//      or AD<std::wstring>        (Imported list), or its path (the other lists)
//    6 AD<unsigned long>          size in bytes
//    7 AD<std::wstring>           Corrupt: the error text; Processed: the message
//    8 AD<unsigned char>          import level (null for analysis rows)
//    9 AD<unsigned short>         the engine's port
//   10 AD<unsigned char>          EImportSpecial
//   11 AD<unsigned char>          EImportPriority
//   12 AD<unsigned long>          duration in milliseconds (Imported list)
//
// The Tavik import's log rows have their own layout:
//    1 AD<unsigned long>          running index in the log (the key)
//    2 ADp<CTimeVQZA>             date of the line, on the row's own time
//    3 AD<unsigned short>         EImportLogLevel (ADTexterUShortLogLevel)
//    4 ADp<CTimeVQZA>             time of day of the line, on the row's own time
//    5 AD<std::wstring>           the text

#include "base/abstractdata/ADFileManagerFile.h"
#include "base/abstractdata/ADNumbers.h"
#include "base/abstractdata/ADTimeVQZA.h"
#include "base/abstractdata/ADUShort.h"
#include "base/abstractdata/RowSpecialized.h"

#include <cstdint>
#include <string>

class CRowImportLogPrimaryKey : public CRowSpecialized
{
public:
    enum EColumn : unsigned int
    {
        eColIndex = 1,
    };

    class CKey : public CUniqueKeyOfRow
    {
    public:
        CKey() : CUniqueKeyOfRow({eColIndex}) {}
    };
    static const CKey& GetKey();

    explicit CRowImportLogPrimaryKey(unsigned long index);
    CRowImportLogPrimaryKey(const CRowImportLogPrimaryKey&) = default;
    CRowImportLogPrimaryKey& operator=(const CRowImportLogPrimaryKey&) = default;
    ~CRowImportLogPrimaryKey() override;

    const CUniqueKeyOfRow& GetUniqueKey() const override { return GetKey(); }
    unsigned long GetIndex() const { return GetColumn<unsigned long>(eColIndex); }
};

class CRowImportLog : public CRowImportLogPrimaryKey
{
public:
    enum EColumn : unsigned int
    {
        eColDate = 2,
        eColTime = 3,
        eColType = 4,
        eColFile = 5,
        eColSize = 6,
        eColInfo = 7,
        eColLevel = 8,
        eColPort = 9,
        eColSpecial = 10,
        eColPriority = 11,
        eColDuration = 12,
    };
    // The columns of a Tavik log row.
    enum ETavikColumn : unsigned int
    {
        eColTavikDate = 2,
        eColTavikLevel = 3,
        eColTavikTime = 4,
        eColTavikText = 5,
    };

    // The row of the 2.x import; columns 5, 7 and 12 come with the setters.
    CRowImportLog(unsigned long index, const CTimeVQZA& time, std::uint8_t type, std::uint32_t size, std::uint8_t level,
                  std::uint16_t port, std::uint8_t special, std::uint8_t priority);
    // The row of a Tavik import's log line.
    CRowImportLog(unsigned long index, const CTimeVQZA& time, std::uint16_t level, const std::wstring& text);
    // A copy's date and time columns refer to the copy's own time.
    CRowImportLog(const CRowImportLog& other);
    CRowImportLog& operator=(const CRowImportLog& other);
    ~CRowImportLog() override;

    // The copy, not a plain row, so its date and time never refer to this row's time.
    CRow* Clone() const override { return new CRowImportLog(*this); }

    // Each setter adds its column only when the row has none yet (the first value stays) and
    // answers whether the column holds a value afterwards.
    // A reference on an entry that outlives the row (Imported list).
    bool SetFile(const CFileManagerFile* file);
    // A copy of the path (Corrupt and Processed lists).
    bool SetFile(const std::wstring& file);
    bool SetInfo(const std::wstring& info);
    bool SetDuration(unsigned long milliseconds);

    const CTimeVQZA& GetTime() const { return m_time; }

protected:
    // The key and the date and time columns only, for other imports' constructors.
    CRowImportLog(unsigned long index, const CTimeVQZA& time);

private:
    // Points the columns of a copy of source that refer to source's time (date and time of
    // either layout) at this row's time.
    void RebindTimeColumns(const CRowImportLog& source);
    bool HoldsValue(unsigned int columnId) const;

    CTimeVQZA m_time;
};

// The Corrupt list's rows: a CRowImportLog with a colour per column.
class CRowImportLogColorable : public CRowImportLog, public CColorable
{
public:
    CRowImportLogColorable(unsigned long index, const CTimeVQZA& time, std::uint8_t type, std::uint32_t size,
                           std::uint8_t level, std::uint16_t port, std::uint8_t special, std::uint8_t priority)
        : CRowImportLog(index, time, type, size, level, port, special, priority)
    {
    }
    CRowImportLogColorable(const CRowImportLogColorable&) = default;
    CRowImportLogColorable& operator=(const CRowImportLogColorable&) = default;
    ~CRowImportLogColorable() override;

    CRow* Clone() const override { return new CRowImportLogColorable(*this); }

    KEZ_ROW_FORWARD_COLORABLE
};

// What a Corrupt row's colour depends on: whether an engine thread reported the row and the
// results of that thread's current analysis and import jobs.
struct SImportRowReporter
{
    bool bHasThread = false;
    std::int32_t iAnalysisResult = 0;
    std::int32_t iImportResult = 0;
};

// Text colours (0x00BBGGRR) of Corrupt rows.
inline constexpr unsigned long g_ulImportColorRed = 0x0000FF;
inline constexpr unsigned long g_ulImportColorBlue = 0xFF0000;
inline constexpr unsigned long g_ulImportColorMagenta = 0xFF00FF;
inline constexpr unsigned long g_ulImportColorLightRed = 0x6173FF; // (255, 115, 97)

// The colour of a Corrupt row with this level (255: analysis phase). Import phase: light red
// for an import result of 0, else red. Analysis phase: red without a thread, blue for an
// analysis result of 0 or 1, else magenta. A row with a level always comes from a thread;
// the caller checks that before.
unsigned long GetImportCorruptRowColor(std::uint8_t level, const SImportRowReporter& reporter);
// Sets that colour as the text colour of the whole row.
void ApplyImportCorruptRowColor(CRowForVListCtrl& row, std::uint8_t level, const SImportRowReporter& reporter);
