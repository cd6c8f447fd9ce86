#pragma once

// A colour record of the list control: a row whose column 1 holds a colour
// reference (0x00BBGGRR) when the record has a colour.

#include "base/abstractdata/ADNumbers.h"
#include "base/abstractdata/Row.h"

class CVListCtrlColor : public CRow
{
public:
    static constexpr unsigned int kColorColumn = 1;

    CVListCtrlColor() = default;
    CVListCtrlColor(unsigned long color, bool hasColor);
    CVListCtrlColor(const CVListCtrlColor&) = default;
    CVListCtrlColor& operator=(const CVListCtrlColor&) = default;
    ~CVListCtrlColor() override = default;

    CRow* CreateNew() const override { return new CVListCtrlColor(); }
    CRow* Clone() const override { return new CVListCtrlColor(*this); }

    bool HasColor() const { return FindValue(kColorColumn) != nullptr; }
    // The colour, 0 without one.
    unsigned long GetColor() const { return GetColumn<unsigned long>(kColorColumn); }
};
