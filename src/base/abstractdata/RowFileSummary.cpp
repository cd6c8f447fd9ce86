/*
 * Stores a type's count and total size as row columns; a size of 0 becomes a null column, which
 * GetSize turns back into 0.
 */
#include "base/abstractdata/RowFileSummary.h"

CRowFileSummary::CRowFileSummary(unsigned short typeId, unsigned int count, std::uint64_t size)
    : CRowKezDbTypePrimaryKey(typeId)
{
    AddColumn(eColType, typeId);
    AddColumn(eColCount, count);
    if (size == 0)
        AddNullColumn<unsigned long>(eColSize);
    else
        AddColumn(eColSize, static_cast<unsigned long>(size));
}

CRowFileSummary::~CRowFileSummary() = default;

std::uint64_t CRowFileSummary::GetSize() const
{
    const AD<unsigned long>* size = GetColumnHolder<unsigned long>(eColSize);
    return size && size->Get() ? *size->Get() : 0;
}
