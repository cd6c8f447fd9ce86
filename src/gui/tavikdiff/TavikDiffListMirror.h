#pragma once

// What the left and the right list of the Tavik differences window do to follow each other:
// the same scroll position, the same selected row by position, the same sort.

class CVListCtrl;

namespace kez::tavikdiff {

// The partner scrolls horizontally to the source's position.
void MirrorHorizontalScroll(CVListCtrl& source, CVListCtrl& partner);
// The partner scrolls vertically so that both show the same top row.
void MirrorVerticalScroll(CVListCtrl& source, CVListCtrl& partner);
// The vertical scroll, then the partner selects only the row at index.
void MirrorClick(CVListCtrl& source, CVListCtrl& partner, int index);
// Before the source sorts: the partner sends no sort notifications, forgets its keys and
// does not sort on a header click, so its own sort below is not sent back.
void SuspendPartnerSorting(CVListCtrl& partner);
// After the source sorted: the partner displays the source's columns (when asked), takes the
// source's keys and sorts; then its sort notifications and header-click sorting come back.
void TakeSorting(CVListCtrl& source, CVListCtrl& partner, bool sameColumns);

} // namespace kez::tavikdiff
