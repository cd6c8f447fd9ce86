/*
 * Presents the archive's segment table as a list. The sheet receives the table from a job and
 * calls Set, which turns each segment into a row once; later calls just refresh the path. Rows
 * point into the sheet's table instead of copying its texts, so that table must stay unchanged
 * while rows exist. If the user opens the page before the table is there, OnSetActive shows a
 * progress window that Set takes down.
 */
#include "gui/archiveprops/PropPageArchiveSegs.h"

#include "base/abstractdata/AD.h"
#include "base/abstractdata/ADNumbers.h"
#include "base/abstractdata/ADPolicies.h"
#include "base/abstractdata/ADUUID.h"
#include "gui/archiveprops/PropSheetArchive.h"
#include "gui/platform/ui/ControlDefs.h"
#include "gui/platform/ui/DataExchange.h"
#include "gui/platform/ui/ListViewDefs.h"

namespace {

using SegsPage = CVPropPageArchiveSegs;

// Four 64-bit numbers, the kind, two text references and a UUID, each cell a multiple of 8.
constexpr std::size_t kCellBytes = 4 * 8 + 8 + 2 * 8 + 16;

// Makes a cell that stores the kind as a number appear as its name.
struct ADTexterDataARObjectType
{
    std::wstring& GetText(std::wstring& out, const short& kind) const
    {
        out = SegsPage::KindText(kind);
        return out;
    }
};

// By the type's text, ordinal.
struct ADLesserDataARObjectType
{
    // Sorting follows what the user reads, not the number: kind 10, "AddonTempl", comes before
    // kind 1, "Comment". Kinds without a name compare as digit strings, so "12" comes before "9".
    bool IsLess(const short& a, const short& b) const { return SegsPage::KindText(a) < SegsPage::KindText(b); }
};

} // namespace

CVPropPageArchiveSegs::CRowSeg::CRowSeg(const SArchiveSegment& segment)
{
    // Every column is a plain cell: one block holds them all, filled in column order.
    ReserveColumns(8);
    // The sum is 32 + 8 + 16 + 16 = 72 bytes, enough for a segment that has both texts and a UUID.
    // A column added to the row needs its share in kCellBytes and in the count above.
    ReserveHolderBytes(kCellBytes);
    AddColumn<std::uint64_t>(eColPosition, segment.m_ui64Position);
    AddColumn<short>(eColKind, segment.m_sKind);
    AddColumn<std::uint64_t>(eColSize, segment.m_ui64SizeOnDisk);
    AddColumn<std::uint64_t>(eColPrevious, segment.m_ui64PreviousPosition);
    AddColumn<std::uint64_t>(eColNext, segment.m_ui64NextPosition);
    // The texts stay in the sheet's segment table, which outlives the page's rows.
    if ((segment.m_uiPresent & SArchiveSegment::kDetailSet) != 0)
        AddReference<std::wstring>(eColDetail, &segment.m_Detail);
    // The presence bits decide, not the content: a segment without a name gets no cell, whereas a
    // name that is set but empty gets one.
    if ((segment.m_uiPresent & SArchiveSegment::kNameSet) != 0)
        AddReference<std::wstring>(eColName, &segment.m_Name);
    if ((segment.m_uiPresent & SArchiveSegment::kUuidSet) != 0)
        AddColumn<CUUID>(eColUuid, segment.m_Uuid);
}

CVPropPageArchiveSegs::CVPropPageArchiveSegs(CVPropSheetArchive* pSheet)
    : CVPropPageArchiveBase(pSheet, IDD, L"Segments", kIcon)
{
}

CVPropPageArchiveSegs::~CVPropPageArchiveSegs() = default;

std::wstring CVPropPageArchiveSegs::KindText(std::int16_t kind)
{
    // A segment keeps the library's own kind of block (kez::kza::SegmentKind): its free blocks
    // are 0, its unit data 8 and its entry-point table 14.
    switch (kind) {
    case 0:
        return L"FreeBlock";
    case 1:
        return L"Comment";
    case 2:
        return L"Keyword";
    case 3:
        return L"User";
    case 4:
        return L"FileHeader";
    case 5:
        return L"FileName";
    case 6:
        return L"PathName";
    case 7:
        return L"FileUnitHeader";
    case 8:
        return L"UnitData";
    case 10:
        return L"AddonTempl";
    case 11:
        return L"HeaderExt";
    case 14:
        return L"EntryPoint";
    // Kinds without a case, such as 9, 12 and 13, stay distinguishable by their number.
    default:
        return std::to_wstring(kind);
    }
}

void CVPropPageArchiveSegs::InitColumns()
{
    const ADTexter<short, ADTexterDataARObjectType> kindText;
    const ADLesser<short, ADLesserDataARObjectType> kindOrder;
    const KezAD::ADTexterBase& plain = KezAD::GetPlainTexter();
    const KezAD::ADLesserBase& plainOrder = KezAD::GetPlainLesser();
    constexpr auto kLeft = SVListCtrlColumn::kAlignLeft;
    constexpr auto kRight = SVListCtrlColumn::kAlignRight;
    CVListCtrl::ColumnDefinitions columns;
    // The same id serves as the key of the definition and as the row cell to show, so the display
    // order below is free to differ from the cell order: Size has id 3 but stands second.
    const auto add = [&](std::int32_t id, const wchar_t* title, std::uint32_t width, std::uint32_t alignment,
                         const KezAD::ADTexterBase& texter, const KezAD::ADLesserBase& lesser) {
        columns.emplace_back(id, SVListCtrlColumn::Plain(id, title, width, alignment, false, texter, lesser));
    };
    add(eColPosition, L"Position", 70, kRight, plain, plainOrder);
    add(eColSize, L"Size", 70, kRight, plain, plainOrder);
    add(eColPrevious, L"Previous", 70, kRight, plain, plainOrder);
    add(eColNext, L"Next", 70, kRight, plain, plainOrder);
    add(eColKind, L"Block Type", 120, kLeft, kindText, kindOrder);
    add(eColName, L"Name", 150, kLeft, plain, plainOrder);
    add(eColDetail, L"Type", 80, kLeft, plain, plainOrder);
    add(eColUuid, L"UUID", 250, kLeft, plain, plainOrder);
    m_lcSegments.SetColumns(columns);
    m_lcSegments.DisplayAllColumns();
}

BOOL CVPropPageArchiveSegs::OnInitDialog()
{
    // The controls are created before the base initialisation, as on the other pages here, and the
    // columns are defined before Set adds rows.
    CreatePathRow();
    CreateAt(m_lcSegments, *this, L"SysListView32", L"",
             WS_TABSTOP | WS_BORDER | LVS_REPORT | LVS_OWNERDATA | LVS_SHOWSELALWAYS, IDC_LC_SEGMENTS, 7, 30,
             kPageWidth - 14, kPageHeight - 37);
    AddAnchor(&m_lcSegments, TOP_LEFT, BOTTOM_RIGHT);
    CVPropPageArchiveBase::OnInitDialog();
    m_lcSegments.SetExtendedStyle(m_lcSegments.GetExtendedStyle() | LVS_EX_FULLROWSELECT | LVS_EX_HEADERDRAGDROP);
    m_lcSegments.SetUniqueKeyMode(CVListCtrl::eKeyModePlain);
    InitColumns();
    Set();
    return TRUE;
}

BOOL CVPropPageArchiveSegs::OnSetActive()
{
    const bool first = !m_bActivated;
    m_bActivated = true;
    const BOOL active = CVPropPageArchiveBase::OnSetActive();
    // Only the first activation may open the progress window, and only while neither the table nor
    // a load failure has come in. After a failure no table would follow to close it.
    if (first && !m_bFilled && !Sheet().HasLoadFailed())
        Sheet().ShowProgress(L"Reading segment table...");
    return active;
}

void CVPropPageArchiveSegs::DoDataExchange(CDataExchange* pDX)
{
    CVPropPageArchiveBase::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_ED_ARCHIVE, m_strPath);
}

bool CVPropPageArchiveSegs::Set()
{
    if (!CanSet())
        return false;
    CVPropSheetArchive& sheet = Sheet();
    if (sheet.HasFlag(CVPropSheetArchive::kGotHeader))
        m_strPath = sheet.GetProperties().m_FileName;
    // A failed load brings no segments, so the progress window from OnSetActive must be closed
    // here.
    if (sheet.HasLoadFailed())
        sheet.HideProgress();
    // Without the table, or once the rows exist, there is just the path to update. This keeps
    // repeated calls from adding the rows twice.
    if (!sheet.HasFlag(CVPropSheetArchive::kGotSegments) || m_bFilled) {
        UpdateData(FALSE);
        return true;
    }
    CVListCtrl::Rows rows;
    // The loop binds by reference to the sheet's own entries. A copy of the segment would die with
    // the loop step and leave the row's text references dangling.
    for (const auto& [position, segment] : sheet.GetSegments())
        rows.push_back(new CRowSeg(segment));
    m_lcSegments.AddRows(rows);
    m_bFilled = true;
    sheet.HideProgress();
    UpdateData(FALSE);
    return true;
}
