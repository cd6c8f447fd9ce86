/*
 * Builds the rows of the Tavik tables list, adding all six columns at construction.
 */
#include "base/abstractdata/RowTavikTableInfo.h"

const CVRowTavikTableInfo::CKey& CVRowTavikTableInfo::GetKey()
{
    // A local static is built on the first call, so it is ready whichever source file's statics
    // run first.
    static const CKey s_key;
    return s_key;
}

namespace {
// Built with the other static key descriptions while the program starts.
[[maybe_unused]] const CUniqueKeyOfRow& g_tavikTableInfoKey = CVRowTavikTableInfo::GetKey();
} // namespace

CVRowTavikTableInfo::CVRowTavikTableInfo(const CUUID& tableId, const std::wstring& name, const unsigned long& entries,
                                         const unsigned char& type, const CCRC64& checkSum, const bool& flag)
    : CImageableSmall(0)
{
    ReserveColumns(6);
    AddColumn(eColUUID, tableId);
    AddColumn(eColName, name);
    AddColumn(eColEntries, entries);
    AddColumn(eColType, type);
    AddColumn(eColCheckSum, checkSum);
    AddColumn(eColFlag, flag);
}

CRow* CVRowTavikTableInfo::CreateNew() const
{
    // Placeholder values keep every column present with its type, so the getters find them on a
    // new row.
    return new CVRowTavikTableInfo(CUUID(), std::wstring(), 0, 0, CCRC64(0, 0), false);
}
