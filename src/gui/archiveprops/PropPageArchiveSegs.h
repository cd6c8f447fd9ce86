#pragma once

#include "base/abstractdata/ArchiveSegment.h"
#include "base/abstractdata/RowForVListCtrl.h"
#include "gui/archiveprops/PropPageArchiveBase.h"
#include "gui/controls/VListCtrl.h"

#include <cstdint>
#include <string>

class CDataExchange;

// The "Segments" page of an archive's sheet: every stored object of the file with its
// position, size and neighbours, in position order.
class CVPropPageArchiveSegs : public CVPropPageArchiveBase
{
public:
    enum : UINT
    {
        IDD = 949,
        kIcon = 939,
        IDC_LC_SEGMENTS = 1090,
    };
    enum EColumn : std::int32_t
    {
        eColPosition = 1,
        eColKind = 2,
        eColSize = 3,
        eColPrevious = 4,
        eColNext = 5,
        eColDetail = 6,
        eColName = 7,
        eColUuid = 8,
    };

    class CRowSeg : public CRowForVListCtrl
    {
    public:
        CRowSeg() = default;
        // The row refers to the segment's texts: the segment must outlive it.
        explicit CRowSeg(const SArchiveSegment& segment);
        CRow* CreateNew() const override { return new CRowSeg(); }
        CRow* Clone() const override { return new CRowSeg(*this); }
    };

    explicit CVPropPageArchiveSegs(CVPropSheetArchive* pSheet);
    ~CVPropPageArchiveSegs() override;

    bool Set();
    void InitColumns();
    bool IsFilled() const { return m_bFilled; }
    // The name of a block kind of the archive library ("Comment", "FileHeader", ...), else
    // the kind in decimal.
    static std::wstring KindText(std::int16_t kind);

    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;
    void DoDataExchange(CDataExchange* pDX) override;

    CVListCtrl m_lcSegments;

private:
    bool m_bFilled = false;
    bool m_bActivated = false;
};
