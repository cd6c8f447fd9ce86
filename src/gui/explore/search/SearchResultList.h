#pragma once

#include "gui/controls/DragAndDropOptimize.h"
#include "gui/platform/ui/WindowDefs.h"

class CImageList;
class CRowFiles;
class CTotalsFromRowFiles;
class CVListCtrl;
class CWnd;

// The parts of a search-result view's list that the explorer's and the archives window's
// result views have alike.
namespace kez::search {

// Makes the list a child of the view as large as the view is made: a report list of owner
// data that always shows its selection. False when the window cannot be made.
bool CreateResultList(CVListCtrl& list, CWnd& view, const CREATESTRUCT& cs, UINT id);

// Before the columns: the program's tree icons as the small images, full-row selection and
// draggable headers, no label editing, the icon spacing, the Delete key notified as
// deleteNotify and no unique-key mode.
void PrepareResultList(CVListCtrl& list, UINT deleteNotify);

// After the columns: the sets of path with UUID and of path with checksum.
void AddResultColumnSets(CVListCtrl& list);

// The totals in the headers of the name, size, link, reference and keyword columns.
void DisplayTotalsInHeader(CVListCtrl& list, const CTotalsFromRowFiles& totals);

// The focus is on the list or on one of its inner widgets (its report or icon view).
bool ListHasFocus(const CVListCtrl& list);

// Shift+F10 or the menu key without Alt: the keys that open the context menu.
bool IsContextMenuKey(const MSG& msg);

// Where a context menu opened from the keyboard stands, in the list's coordinates: at the
// label of the first selected item, which is scrolled into view, else below the header.
POINT KeyboardMenuPoint(CVListCtrl& list);

// Switches between report and icon view; the icon view gets the large images.
void ToggleIconView(CVListCtrl& list, CImageList* largeImages);

// The dragged row that may overwrite target: the one row of a drag of other objects, of
// target's server and type with another UUID; else null. The files' header is loaded.
CRowFiles* OverwriteSource(NVDragAndDropOptimize::CVCacheClipboardKezFiles& files, COleDataObject* dataObject,
                           const CRowFiles& target);

// A drag over the list: onto a row that a dragged row may overwrite, a copy with the row
// highlighted; else keywords are linked; else nothing.
DROPEFFECT
DragOverResultList(CVListCtrl& list, NVDragAndDropOptimize::CVCacheClipboardKezFiles& files,
                   NVDragAndDropOptimize::CVCacheClipboardKezObject<ClipboardUtility::CClipboardKezKeywords>& keywords,
                   COleDataObject* dataObject, CPoint point);

// Takes the drop highlight off the list window; nothing for another window.
void ClearDropHighlight(CWnd* wnd);

} // namespace kez::search
