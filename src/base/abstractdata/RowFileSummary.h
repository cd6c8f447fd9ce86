#pragma once

// One line of a content summary: the objects of one type found in a selection, with their
// number and total size. Column 1 (the key) and column 2 hold the type id (column 2 is
// shown as the type's name), column 3 the count and column 4 the size in bytes, null when
// it is 0 (folders and projects have no size).

#include "base/abstractdata/ADUShort.h"
#include "base/abstractdata/RowKezDbType.h"

#include <cstdint>

class CRowFileSummary : public CRowKezDbTypePrimaryKey, public CImageableSmall
{
public:
    enum EColumn : unsigned int
    {
        eColKey = 1,
        eColType = 2,
        eColCount = 3,
        eColSize = 4,
    };

    CRowFileSummary(unsigned short typeId, unsigned int count, std::uint64_t size);
    CRowFileSummary(const CRowFileSummary&) = default;
    CRowFileSummary& operator=(const CRowFileSummary&) = default;
    ~CRowFileSummary() override;

    CRow* CreateNew() const override { return new CRowFileSummary(0, 0, 0); }
    CRow* Clone() const override { return new CRowFileSummary(*this); }
    int GetImageSmall(CImageList* = nullptr, CVListCtrl* = nullptr) override
    {
        return CImageableSmall::GetImageSmall();
    }
    void SetImageSmall(const int& image) override { CImageableSmall::SetImageSmall(image); }

    unsigned int GetCount() const { return GetColumn<unsigned int>(eColCount); }
    // 0 for a null size.
    std::uint64_t GetSize() const;
};
