#pragma once

// The base of the data rows the per-server caches keep for a key (CVRowBaseForPrimaryKey,
// base/abstractdata/ServerObjectKeys.h, is the base of their key rows).

#include "base/abstractdata/RowSpecialized.h"

class CVRowBaseForData : public CRowSpecialized
{
public:
    // A new row of the concrete class with a copy of every column; the caller owns it.
    virtual CVRowBaseForData* CreateCopy() const = 0;

protected:
    CVRowBaseForData() = default;
    CVRowBaseForData(const CVRowBaseForData&) = default;
    CVRowBaseForData& operator=(const CVRowBaseForData&) = default;
};
