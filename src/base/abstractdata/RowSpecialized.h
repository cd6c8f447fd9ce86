#pragma once

// The base of every typed row. A typed row is a key class (named after the row with
// the suffix PrimaryKey, derived from CRowSpecialized: the key columns, constructors
// from key values and GetUniqueKey returning its static nested CKey) and a full class
// derived from the key class (the data columns; it overrides CreateNew and Clone).
// Key classes inherit CreateNew and Clone from here, so a key row clones to a plain
// CRowSpecialized with the same columns. See Row.h for an example.

#include "base/abstractdata/RowForVListCtrl.h"

class CRowSpecialized : public CRowForVListCtrl
{
public:
    CRowSpecialized() = default;
    CRowSpecialized(const CRowSpecialized&) = default;
    CRowSpecialized(CRowSpecialized&&) noexcept = default;
    CRowSpecialized& operator=(const CRowSpecialized&) = default;
    CRowSpecialized& operator=(CRowSpecialized&&) noexcept = default;
    ~CRowSpecialized() override = default;

    CRow* CreateNew() const override { return new CRowSpecialized(); }
    CRow* Clone() const override { return new CRowSpecialized(*this); }
};
