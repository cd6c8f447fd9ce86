/*
 * Keeps a table's name, entry count, state and processed count as typed columns of one row, with
 * the state doubling as the row's small image. Both ways of changing the state or image end in
 * SetState, which keeps the two equal.
 */
#include "gui/import/RowTables.h"

// One key object serves all rows; it is built on the first call.
const CRowTables::CKey& CRowTables::GetKey()
{
    static const CKey s_key;
    return s_key;
}

CRowTables::CRowTables(const std::wstring& name, std::int64_t count)
{
    AddColumn<std::wstring>(eColName, name);
    // The column type given here has to match the one the getters and setters use for the same id.
    AddColumn<unsigned int>(eColEntries, static_cast<std::uint32_t>(count));
    AddColumn<unsigned short>(eColState, eStateNone);
    AddColumn<int>(eColProcessed, 0);
}

CRowTables::~CRowTables() = default;

CRow* CRowTables::CreateNew() const
{
    return new CRowTables(std::wstring(), 0);
}

int CRowTables::GetImageSmall(CImageList*, CVListCtrl*)
{
    return CImageableSmall::GetImageSmall();
}

void CRowTables::SetImageSmall(const int& image)
{
    SetState(static_cast<std::uint16_t>(image));
}

void CRowTables::SetEntries(std::uint32_t entries)
{
    SetColumn<unsigned int>(eColEntries, entries);
}

void CRowTables::SetState(std::uint16_t state)
{
    SetColumn<unsigned short>(eColState, state);
    // The qualified call reaches the base directly; a virtual call would come back through
    // SetImageSmall and recurse without end.
    CImageableSmall::SetImageSmall(state);
}

void CRowTables::SetProcessed(std::int32_t processed)
{
    SetColumn<int>(eColProcessed, processed);
}
