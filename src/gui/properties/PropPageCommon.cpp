/*
 * Supplies the building blocks that property pages share: creating and placing controls in dialog
 * units, composing display texts, painting a preview picture, and setting up the columns of
 * contents, keyword and history lists. The list functions define columns and a sort order but add
 * no rows. SetUpHistoryColumns and NewHistoryRow belong together through the EHistoryColumn ids: a
 * value the row leaves out is shown by the column's null text. Controls made by CreatePageControl
 * have a placeholder size until PlacePageControl moves them.
 */
#include "gui/properties/PropPageCommon.h"

#include "base/abstractdata/ADPolicies.h"
#include "base/abstractdata/ADTimeVQZA.h"
#include "base/abstractdata/PropPageHistoryTexts.h"
#include "base/abstractdata/RowFileSummary.h"
#include "base/abstractdata/RowForVListCtrl.h"
#include "base/abstractdata/RowKeyword.h"
#include "base/platform/dbcommon/VHistoryEntry.h"
#include "base/platform/dbcommon/VPBM.h"
#include "base/utilities/FormatUtilities.h"
#include "gui/controls/KezDbManagerApp.h"
#include "gui/controls/VListCtrl.h"
#include "gui/platform/ui/Dialog.h"
#include "gui/platform/ui/Gdi.h"
#include "gui/platform/ui/ListViewDefs.h"
#include "gui/properties/DlgPropertyPageBase.h"

#include <QImage>
#include <QPixmap>

#include <algorithm>
#include <vector>

namespace kez::properties {

namespace {

// White, used for the keyword list's background, its text background and its columns.
constexpr COLORREF kListBackground = 0xFFFFFF;

// Text policy for ADTexter: writes the number into the caller's string and returns that same
// string, so the result lives as long as the caller's buffer.
struct ADTexterDataGroupedNumber
{
    std::wstring& GetText(std::wstring& out, const unsigned int& value) const
    {
        out = KezUtilities::FormatNumber(value);
        return out;
    }
};

// Order policy for ADLesser. The comparison is strict, so equal values count as not less in both
// directions, as sorting needs.
template <class T> struct ADLesserDataNumber
{
    bool IsLess(const T& a, const T& b) const { return a < b; }
};

// Builds a column of the contents list with the settings its columns share: not removable, no text
// or background colour of its own, shaded as sort column and in alternate rows, sortable. A null
// value reads "N/A".
SVListCtrlColumn Column(std::int32_t id, const wchar_t* name, std::uint32_t width, std::uint32_t alignment,
                        const KezAD::ADTexterBase& texter, const KezAD::ADLesserBase& lesser)
{
    const SVListCtrlColumnADInfo text(texter, KezAD::ADTexterNull(L"N/A"), L"N/A");
    const SVListCtrlColumnNullInfo order(lesser, KezAD::GetGlobalDefaultNullLesser());
    return SVListCtrlColumn(id, name, width, alignment, false, text, order, false, 0, false, 0, true, true, true);
}

// Only exactly 1 takes the singular: 1 gives "1 file", while 0 gives "0 files".
std::wstring CountPart(std::uint64_t count, const wchar_t* one, const wchar_t* many)
{
    return count == 1 ? std::wstring(L"1 ") + one : KezUtilities::FormatNumber(count) + L" " + many;
}

} // namespace

const wchar_t kNoFolderLinksMessage[] =
    L"This object does not have any folder links,\nalthough it should at least have one!\n\nTo solve this problem,\nit "
    L"is strongly recommended to execute a 'Check...' on this server\nwith at least 'Check folder links' "
    L"activated!\n\nAlternatively you could try a 'Verify/restore...' on this object\nto fix this problem for this "
    L"object only.";

// The rectangle of 10 by 10 dialog units at the page's origin is a placeholder; follow up with
// PlacePageControl, or controls created this way lie on top of each other.
bool CreatePageControl(CWnd& control, CWnd& page, LPCWSTR className, LPCWSTR text, DWORD style, UINT id)
{
    return control.Create(className, text, WS_CHILD | WS_VISIBLE | style, ::DialogUnitsToPixels(0, 0, 10, 10), &page,
                          id) != FALSE;
}

void PlacePageControl(CWnd& control, int x, int y, int cx, int cy)
{
    const RECT rect = ::DialogUnitsToPixels(x, y, cx, cy);
    control.MoveWindow(&rect, TRUE);
}

// Moves the control's bottom edge to 7 dialog units above the page's, keeping its left, top and
// right edges. With a client height of 400 pixels, a margin of 11 and a control from 150 to 370,
// the bottom becomes 389 and the height 239.
void ReachPageBottom(CWnd& control, CWnd& page)
{
    RECT client{};
    page.GetClientRect(&client);
    RECT rect{};
    control.GetWindowRect(&rect);
    // GetWindowRect gives screen coordinates, but a child window is moved in those of its parent's
    // client area.
    page.ScreenToClient(&rect);
    // Converts the margin to pixels; just the height of this rectangle is used.
    const RECT margin = ::DialogUnitsToPixels(0, 0, 0, 7);
    const LONG bottom = client.bottom - (margin.bottom - margin.top);
    // On a page too short to leave room for the control, its size is left alone rather than
    // becoming zero or negative.
    if (bottom <= rect.top)
        return;
    rect.bottom = bottom;
    // Doesn't repaint, so a caller that resizes a control already on screen has to see to the
    // drawing.
    control.MoveWindow(&rect, FALSE);
}

std::wstring SizeWithBytesText(std::uint64_t size)
{
    return KezUtilities::FormatByteSize(static_cast<std::int64_t>(size)) + L" (" + KezUtilities::FormatNumber(size) +
           L" bytes)";
}

// Type 2 is a project and every other type counts as a folder, the same test as in
// ContainerIconId. The ampersand makes P the menu mnemonic. Type 2 with the name Demo gives
// "&Properties of project 'Demo'...".
std::wstring FolderLinkPropertiesText(unsigned short type, const std::wstring& name)
{
    return std::wstring(L"&Properties of ") + (type == 2 ? L"project" : L"folder") + L" '" + name + L"'...";
}

UINT ContainerIconId(std::size_t rows, unsigned short type)
{
    // With several rows the type no longer matters; they share one icon. Zero rows are treated
    // like one.
    if (rows > 1)
        return 425;
    return type == 2 ? 210 : 642;
}

// Paints the picture centred and unscaled into a bitmap of the fixed preview size. On false the
// target keeps the bitmap it had, because it is replaced only at the end.
bool DrawPreviewBitmap(const CVPBM& picture, CBitmap& target)
{
    if (picture.IsEmpty() || picture.GetBitsPerPixel() < 8)
        return false;
    QImage image(kPreviewWidth, kPreviewHeight, QImage::Format_ARGB32);
    // Fully transparent, so the area around a smaller picture shows what lies behind the preview.
    image.fill(0);
    const int width = static_cast<int>(picture.GetWidth());
    const int height = static_cast<int>(picture.GetHeight());
    const int bytes = static_cast<int>(picture.GetBitsPerPixel() / 8);
    // Centres the picture: for a preview 100 wide and a picture 40 wide, left is 50 - 20 = 30. A
    // picture wider than the preview gives a negative left, and the range test on x skips the
    // columns that fall outside.
    const int left = kPreviewWidth / 2 - width / 2;
    const int top = kPreviewHeight / 2 - height / 2;
    const std::vector<std::uint8_t>& pixels = picture.GetPixels();
    for (int row = 0; row < std::min(height, kPreviewHeight - 1); ++row) {
        const int y = top + row;
        if (y < 0 || y >= kPreviewHeight)
            continue;
        for (int column = 0; column < std::min(width, kPreviewWidth - 1); ++column) {
            const int x = left + column;
            if (x < 0 || x >= kPreviewWidth)
                continue;
            // Pixels are read as rows packed without padding, starting with the row drawn at the
            // top. With a width of 40 and 3 bytes per pixel, row 2, column 5 starts at (2 * 40 +
            // 5) * 3 = 255.
            const std::size_t at =
                (static_cast<std::size_t>(row) * static_cast<std::size_t>(width) + static_cast<std::size_t>(column)) *
                static_cast<std::size_t>(bytes);
            // Pixel data shorter than the stated dimensions leaves the missing pixels transparent
            // instead of reading past the end of the vector.
            if (at + static_cast<std::size_t>(bytes) > pixels.size())
                continue;
            // The bytes are taken in the order red, green, blue, and a fourth one is ignored. With
            // 8 bits per pixel the one byte serves as all three colours, which gives a grey.
            const std::uint8_t red = pixels[at];
            const std::uint8_t green = bytes >= 3 ? pixels[at + 1] : red;
            const std::uint8_t blue = bytes >= 3 ? pixels[at + 2] : red;
            // qRgb sets full opacity, so copied pixels stand out from the transparent ground even
            // when they are black.
            image.setPixel(x, y, qRgb(red, green, blue));
        }
    }
    // Releases the bitmap the target held so far before it takes on the new one.
    target.DeleteObject();
    target.CreateFromPixmap(QPixmap::fromImage(image));
    return true;
}

// Joins the nonzero counts with commas. With containers, 0 projects, 1 folder, 3 files and size 0
// it gives "1 folder, 3 files", and with withZeros "0 projects, 1 folder, 3 files". The text is
// empty when everything is zero and withZeros is off.
std::wstring ContentsSummaryText(const SContentsCounts& counts, bool withZeros)
{
    std::vector<std::wstring> parts;
    if (counts.withContainers && (counts.projects > 0 || withZeros))
        parts.push_back(CountPart(counts.projects, L"project", L"projects"));
    if (counts.withContainers && (counts.folders > 0 || withZeros))
        parts.push_back(CountPart(counts.folders, L"folder", L"folders"));
    if (counts.files > 0 || withZeros)
        parts.push_back(CountPart(counts.files, L"file", L"files"));
    // withZeros has no effect on the size: a size of zero is left out in either case.
    if (counts.size > 0)
        parts.push_back(KezUtilities::FormatByteSize(static_cast<std::int64_t>(counts.size)));
    std::wstring text;
    for (const std::wstring& part : parts)
        text += (text.empty() ? L"" : L", ") + part;
    return text;
}

void SetUpContentsColumns(CVListCtrl& list, const KezAD::ADTexterBase& typeTexter,
                          const KezAD::ADLesserBase& typeLesser)
{
    CVListCtrl::ColumnDefinitions columns;
    columns.emplace_back(CRowFileSummary::eColType, Column(CRowFileSummary::eColType, L"Type", 150,
                                                           SVListCtrlColumn::kAlignLeft, typeTexter, typeLesser));
    // Texter and lesser are instantiated for the same value type, unsigned int here and unsigned
    // long for the size; a change to the type of the row's cell has to be made in both.
    columns.emplace_back(CRowFileSummary::eColCount,
                         Column(CRowFileSummary::eColCount, L"Count", 60, SVListCtrlColumn::kAlignRight,
                                ADTexter<unsigned int, ADTexterDataGroupedNumber>(),
                                ADLesser<unsigned int, ADLesserDataNumber<unsigned int>>()));
    columns.emplace_back(CRowFileSummary::eColSize,
                         Column(CRowFileSummary::eColSize, L"Size", 150, SVListCtrlColumn::kAlignRight,
                                ADTexter<unsigned long, ADTexterDataDiskSpaceInMBOrGBFromSizeInBytes>(),
                                ADLesser<unsigned long, ADLesserDataNumber<unsigned long>>()));
    list.SetColumns(columns);
    list.DisplayAllColumns();
    list.SetExtendedStyle(list.GetExtendedStyle() | LVS_EX_FULLROWSELECT);
    // The icons belong to the application object and are shared with its trees. If the running
    // application is of another class, the list simply goes without icons.
    if (auto* app = dynamic_cast<CKezDbManagerApp*>(AfxGetApp()))
        list.SetImageList(app->GetCImageListOfTreeIcons(), LVSIL_SMALL);
    list.SortByColumn(CRowFileSummary::eColType, false, false, false, true);
}

void PrepareKeywordsList(CVListCtrl& list)
{
    // Drawing is off while colours and columns change, so the list doesn't flicker; it is turned
    // on again at the end, and an early return added in between would have to do so too.
    list.SetRedraw(FALSE);
    list.SetExtendedStyle(list.GetExtendedStyle() | LVS_EX_FULLROWSELECT);
    list.SetBkColor(kListBackground);
    list.SetTextBkColor(kListBackground);
    const SVListCtrlColumnNullInfo plainOrder(KezAD::GetPlainLesser(), KezAD::GetGlobalDefaultNullLesser());
    // Names are ordered by a comparison of their own, while the Id column uses the plain one.
    const SVListCtrlColumnNullInfo nameOrder(
        ADLesser<std::wstring, ADLesserDataCaseRegarding>(ADLesserDataCaseRegarding(true)),
        KezAD::GetGlobalDefaultNullLesser());
    const SVListCtrlColumnADInfo text(KezAD::GetPlainTexter(), KezAD::GetGlobalDefaultNullTexter(), L"N/A");
    CVListCtrl::ColumnDefinitions columns;
    // The two shading flags are off, unlike in the contents list, so the rows keep the plain white
    // background.
    columns.emplace_back(CRowKeyword::eColKeyword,
                         SVListCtrlColumn(CRowKeyword::eColKeyword, L"Name", SVListCtrlColumn::kWidthFill,
                                          SVListCtrlColumn::kAlignLeft, false, text, nameOrder, false, 0, false,
                                          kListBackground, false, false, true));
    columns.emplace_back(CRowKeyword::eColKeywordId,
                         SVListCtrlColumn(CRowKeyword::eColKeywordId, L"Id", 40, SVListCtrlColumn::kAlignRight, false,
                                          text, plainOrder, false, 0, false, kListBackground, false, false, true));
    list.SetColumns(columns);
    // Only the name column is displayed; the Id column is defined but stays hidden until something
    // displays it.
    list.DisplayColumn(CRowKeyword::eColKeyword, true);
    list.SortByColumn(CRowKeyword::eColKeyword, false, false, false, true);
    list.SetRedraw(TRUE);
    list.Invalidate();
}

// The caller supplies the date and user texters and the user order, since pages may hold the user
// in different forms; the remaining columns use the plain ones.
void SetUpHistoryColumns(CVListCtrl& list, const KezAD::ADTexterBase& dateTexter, const KezAD::ADTexterBase& userTexter,
                         const KezAD::ADLesserBase& userLesser, bool dateAndUserFlag, bool oldestFirst)
{
    const KezAD::ADTexterNull nullTexter(L"N/A");
    const KezAD::ADLesserNullGlobalDefault nullLesser;
    const struct
    {
        EHistoryColumn id;
        const wchar_t* name;
        std::uint32_t width;
        // Passed on as the column's removable setting, which the caller chooses for Date and User
        // together; it is false for the other columns.
        bool flag;
        const KezAD::ADTexterBase& texter;
        const KezAD::ADLesserBase& lesser;
    } columns[] = {
        {eHistoryDate, L"Date", 110, dateAndUserFlag, dateTexter, KezAD::GetPlainLesser()},
        {eHistoryUser, L"User", 60, dateAndUserFlag, userTexter, userLesser},
        {eHistoryChanges, L"Changes", 130, false, KezAD::GetPlainTexter(), KezAD::GetPlainLesser()},
        {eHistorySerial, L"Serial number", 130, false, KezAD::GetPlainTexter(), KezAD::GetPlainLesser()},
        {eHistoryModule, L"Module", 163, false, KezAD::GetPlainTexter(), KezAD::GetPlainLesser()},
        {eHistoryVersion, L"Version", 80, false, KezAD::GetPlainTexter(), KezAD::GetPlainLesser()},
        {eHistorySource, L"Source", 360, false, KezAD::GetPlainTexter(), KezAD::GetPlainLesser()},
    };
    // A default-constructed column, from which the colours and shading are taken so that these
    // columns follow the defaults of SVListCtrlColumn.
    const SVListCtrlColumn common;
    CVListCtrl::ColumnDefinitions definitions;
    for (const auto& column : columns)
        definitions.emplace_back(
            column.id, SVListCtrlColumn(column.id, column.name, column.width, SVListCtrlColumn::kAlignLeft, column.flag,
                                        SVListCtrlColumnADInfo(column.texter, nullTexter, L"N/A"),
                                        SVListCtrlColumnNullInfo(column.lesser, nullLesser), common.m_bOwnTextColor,
                                        common.m_uiTextColor, common.m_bOwnBackgroundColor, common.m_uiBackgroundColor,
                                        common.m_bShadeAsSortColumn, common.m_bShadeAlternateRows, true));
    list.SetColumns(definitions);
    list.DisplayAllColumns();
    // oldestFirst is the ascending argument: true puts the earliest date on top, false the latest.
    list.SortByColumn(eHistoryDate, false, false, false, oldestFirst);
}

// Stacks the header, a separator line and the list over the page's standard size. The line lies 4
// units below the header and the list 6 below the line. The list's height of height - top - 13
// makes it end at (top + 6) + (height - top - 13) = height - 7, a margin of 7 units.
void CreateHistoryControls(CWnd& page, SPropPageHeader& header, CStatic& line, UINT lineId, DWORD lineStyle,
                           CVListCtrl& list, UINT listId)
{
    constexpr int width = CDlgPropertyPageBase::kPageWidthDlu;
    constexpr int height = CDlgPropertyPageBase::kPageHeightDlu;
    header.Create(page, width);
    const int top = SPropPageHeader::kHeightDlu + 4;
    line.Create(L"Static", L"", WS_CHILD | WS_VISIBLE | WS_DISABLED | lineStyle,
                ::DialogUnitsToPixels(6, top, width - 12, 1), &page, lineId);
    list.Create(L"ListView", nullptr,
                WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_BORDER | LVS_REPORT | LVS_OWNERDATA | LVS_SINGLESEL |
                    LVS_SHOWSELALWAYS,
                ::DialogUnitsToPixels(6, top + 6, width - 12, height - top - 13), &page, listId);
}

// Makes a row for one history entry, which the caller receives as a new object and must pass on or
// delete. The user column is not filled here; that is left to the caller.
CRowForVListCtrl* NewHistoryRow(const CVHistoryEntry& entry)
{
    auto* item = new CRowForVListCtrl();
    // Stored as a time rather than as text, so the Date column sorts by time whatever format the
    // texter displays.
    item->AddColumn<CTimeVQZA>(eHistoryDate, CTimeVQZA(entry.GetTime()));
    item->AddColumn<std::wstring>(eHistoryChanges, kez::prophistory::ChangesText(entry.GetChanges()));
    item->AddColumn<std::wstring>(eHistorySerial, kez::prophistory::SerialText(entry.GetSN()));
    if (entry.HasExtraInfo()) {
        const kez::prophistory::SExtraColumns extra = kez::prophistory::ParseExtra(entry.GetExtraInfo());
        // Pairs each column id with a pointer to its text in extra, which outlives the loop. Empty
        // texts add no column, so the list shows "N/A" there instead of a blank cell.
        for (const auto& [id, text] :
             {std::pair{eHistoryModule, &extra.module}, std::pair{eHistoryVersion, &extra.version},
              std::pair{eHistorySource, &extra.source}})
            if (!text->empty())
                item->AddColumn<std::wstring>(id, *text);
    }
    return item;
}

} // namespace kez::properties
