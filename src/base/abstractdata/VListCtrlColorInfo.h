#pragma once

// The colours of one list cell (or of a whole row): a row whose column ids are colour
// kinds, each holding an AD<CRow> with a copy of a CVListCtrlColor.

#include "base/abstractdata/VListCtrlColor.h"

class CVListCtrlColorInfo : public CRow
{
public:
    static constexpr int kTextColor = 1;
    static constexpr int kBackgroundColor = 2;

    CVListCtrlColorInfo() = default;
    CVListCtrlColorInfo(const CVListCtrlColor& color, int kind) { SetColor(color, kind); }
    CVListCtrlColorInfo(const CVListCtrlColorInfo&) = default;
    CVListCtrlColorInfo& operator=(const CVListCtrlColorInfo&) = default;
    ~CVListCtrlColorInfo() override = default;

    CRow* CreateNew() const override { return new CVListCtrlColorInfo(); }
    CRow* Clone() const override { return new CVListCtrlColorInfo(*this); }

    // Replaces (Assign) or adds the kind's colour record.
    void SetColor(const CVListCtrlColor& color, int kind);
    // The kind's colour record, or null.
    const CRow* GetColor(int kind) const;
    bool RemoveColor(int kind) { return RemoveValue(static_cast<unsigned int>(kind)); }
};
