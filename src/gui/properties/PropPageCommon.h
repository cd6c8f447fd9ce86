#pragma once

// What the pages of server objects and of objects inside an archive show alike: the General
// page's texts, preview and contents list, the Keywords list and the History list.

#include "base/abstractdata/AD.h"
#include "gui/platform/ui/WindowDefs.h"
#include "gui/properties/DlgPropertyPageBase.h"

#include <cstddef>
#include <cstdint>
#include <string>

class CBitmap;
class CStatic;
struct SPropPageHeader;
class CRowForVListCtrl;
class CVHistoryEntry;
class CVListCtrl;
class CVPBM;
class CWnd;

namespace kez::properties {

// ---- General ----

// The grid of the General pages in dialog units: a label column and a value column, rows
// from below the header.
namespace general_grid {
inline constexpr int kPageWidth = 300;
inline constexpr int kRowHeight = 14;
inline constexpr int kLabelX = 7;
inline constexpr int kValueX = 70;
inline constexpr int kFirstRowY = SPropPageHeader::kHeightDlu + 4;
} // namespace general_grid

// Creates the control as a visible child of the page; it is placed later.
bool CreatePageControl(CWnd& control, CWnd& page, LPCWSTR className, LPCWSTR text, DWORD style, UINT id);
// Moves the control to the rectangle in dialog units.
void PlacePageControl(CWnd& control, int x, int y, int cx, int cy);
// Lengthens or shortens the control down to the page's bottom margin of 7 dialog units,
// whatever the page's height; its top stays.
void ReachPageBottom(CWnd& control, CWnd& page);

inline constexpr wchar_t kMultiSelectionText[] = L"[multiselection]";
// Shown on a right click into a folder-links tree without any link.
extern const wchar_t kNoFolderLinksMessage[];

// "12,34 MB (124.562 bytes)": the size in KB or MB and the grouped byte count.
std::wstring SizeWithBytesText(std::uint64_t size);
// The menu text that opens a linked folder's or project's (type 2) properties.
std::wstring FolderLinkPropertiesText(unsigned short type, const std::wstring& name);
// The 64 x 64 header icon of several objects, of one folder or of one project.
UINT ContainerIconId(std::size_t rows, unsigned short type);
// Draws the picture centred on a cleared canvas of the preview's size into target; false,
// target untouched, for an empty picture.
bool DrawPreviewBitmap(const CVPBM& picture, CBitmap& target);
inline constexpr int kPreviewWidth = 154;
inline constexpr int kPreviewHeight = 116;

// The counted objects of a contents summary.
struct SContentsCounts
{
    std::uint64_t projects = 0;
    std::uint64_t folders = 0;
    std::uint64_t files = 0;
    std::uint64_t size = 0;
    bool withContainers = true; // false: no project and folder parts at all
};
// "1 project, 3 folders, 10 files, 5 MB": zero counts only with withZeros, the size only
// when not 0.
std::wstring ContentsSummaryText(const SContentsCounts& counts, bool withZeros);
// The Type, Count and Size columns of a contents list of summary rows, all shown, sorted by
// type, with the tree icons as small images.
void SetUpContentsColumns(CVListCtrl& list, const KezAD::ADTexterBase& typeTexter,
                          const KezAD::ADLesserBase& typeLesser);

// ---- Keywords ----

// "Name" (shown, filling the width, the sort key, without regard to case) and "Id" (defined
// only), on white.
void PrepareKeywordsList(CVListCtrl& list);

// ---- History ----

// The list's column ids.
enum EHistoryColumn : std::int32_t
{
    eHistoryDate = 1,
    eHistoryUser,
    eHistoryChanges,
    eHistorySerial,
    eHistoryModule,
    eHistoryVersion,
    eHistorySource,
};
// Date, User, Changes, Serial number, Module, Version and Source, all shown, sorted by date;
// the flag is the removable flag of the Date and User columns.
void SetUpHistoryColumns(CVListCtrl& list, const KezAD::ADTexterBase& dateTexter, const KezAD::ADTexterBase& userTexter,
                         const KezAD::ADLesserBase& userLesser, bool dateAndUserFlag, bool oldestFirst);
// The controls of a History page: the header, below it a line (ids and style of the line and
// the list given) and the list filling the rest of the page.
void CreateHistoryControls(CWnd& page, SPropPageHeader& header, CStatic& line, UINT lineId, DWORD lineStyle,
                           CVListCtrl& list, UINT listId);
// The row of one entry with every column but the user's.
CRowForVListCtrl* NewHistoryRow(const CVHistoryEntry& entry);

} // namespace kez::properties
