/*
 * Sets up and drives the list control of a search-result view: window, images, header totals,
 * keyboard menu position, view switching and drag feedback. The functions keep no state of their
 * own; the list and the clipboard caches are passed in by the caller. CreateResultList has to come
 * first, because the other setup calls act on the window it makes. During a drag,
 * DragOverResultList asks OverwriteSource whether the row under the cursor can take the dragged
 * one, and ClearDropHighlight removes the mark this may leave.
 */
#include "gui/explore/search/SearchResultList.h"

#include "base/abstractdata/RowFiles.h"
#include "base/abstractdata/TotalsFromRowFiles.h"
#include "base/utilities/FormatUtilities.h"
#include "gui/controls/KezDbManagerApp.h"
#include "gui/controls/VListCtrl.h"
#include "gui/platform/ui/Accelerators.h"
#include "gui/platform/ui/StringTable.h"
#include "gui/platform/ui/WinApp.h"
#include "gui/platform/ui/Wnd.h"

#include <QApplication>
#include <QWidget>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace kez::search {

bool CreateResultList(CVListCtrl& list, CWnd& view, const CREATESTRUCT& cs, UINT id)
{
    // A negative size is raised to 0, so cx = -5 gives an empty rectangle and not an inverted one.
    RECT client{0, 0, std::max(cs.cx, 0), std::max(cs.cy, 0)};
    return list.Create(L"ListView", nullptr,
                       WS_CHILD | WS_VISIBLE | WS_TABSTOP | LVS_REPORT | LVS_OWNERDATA | LVS_SHOWSELALWAYS, client,
                       &view, id) != FALSE;
}

void PrepareResultList(CVListCtrl& list, UINT deleteNotify)
{
    // Without an application object (a frame on its own) the rows show no small icons.
    if (auto* app = dynamic_cast<CKezDbManagerApp*>(AfxGetApp()))
        list.SetImageList(app->GetCImageListOfTreeIcons(), LVSIL_SMALL);
    // The current extended style is read first so that bits already set are kept.
    list.SetExtendedStyle(list.GetExtendedStyle() | LVS_EX_FULLROWSELECT | LVS_EX_HEADERDRAGDROP);
    if (list.GetStyle() & LVS_EDITLABELS)
        list.ModifyStyle(LVS_EDITLABELS, 0);
    list.SetIconSpacing(70, 90);
    list.SetNotifyDeleteKey(deleteNotify);
    list.SetUniqueKeyMode(0);
}

void AddResultColumnSets(CVListCtrl& list)
{
    list.AddColumnSet({CRowFiles::eColPath, CRowFiles::eColUUID});
    list.AddColumnSet({CRowFiles::eColPath, CRowFiles::eColChecksum});
}

void DisplayTotalsInHeader(CVListCtrl& list, const CTotalsFromRowFiles& totals)
{
    const auto number = [](std::uint64_t value) { return KezUtilities::FormatNumber(value); };
    // With the caption "File links" and a sum of 12 the header reads "File links (12)".
    const auto counted = [&number](UINT id, const wchar_t* fallback, std::uint64_t sum) {
        return kez::ui::LoadStringWithDefault(id, fallback) + L" (" + number(sum) + L")";
    };
    const CTotalsFromRowFiles& t = totals;
    // Projects, folders and files are added up: 1 project, 4 folders and 20 files show as 25.
    list.SetColumnName(CRowFiles::eColName,
                       L"Name (" + number(t.m_ui64Projects + t.m_ui64Folders + t.m_ui64Files) + L")");
    list.SetColumnName(CRowFiles::eColSizeAndType,
                       L"Size (" + KezUtilities::FormatByteSize(static_cast<std::int64_t>(t.m_ui64TotalSize)) + L")");
    list.SetColumnName(CRowFiles::eColFolderLinks, counted(172, L"Folder links", t.m_ui64FolderLinks));
    // The total of the file links column is the member called ReferencedBy, not a member named
    // after the column.
    list.SetColumnName(CRowFiles::eColFileLinks, counted(173, L"File links", t.m_ui64ReferencedBy));
    list.SetColumnName(CRowFiles::eColReferences, counted(174, L"References", t.m_ui64References));
    list.SetColumnName(CRowFiles::eColKeywordCount, counted(175, L"No. of keywords", t.m_ui64Keywords));
}

bool ListHasFocus(const CVListCtrl& list)
{
    // Returning here also keeps a null handle out of the comparison below.
    const HWND window = list.GetSafeHwnd();
    if (!window)
        return false;
    // The focus may sit on an inner widget, so the walk goes up through the parents until one
    // belongs to the list's window. With no focused widget the loop does not run and the answer is
    // false.
    for (const QWidget* widget = QApplication::focusWidget(); widget; widget = widget->parentWidget())
        if (kez::ui::WindowFromWidget(widget) == window)
            return true;
    return false;
}

bool IsContextMenuKey(const MSG& msg)
{
    // GetKeyState sets the high bit for a key that is down, which makes the value negative.
    const auto down = [](int key) { return ::GetKeyState(key) < 0; };
    // Windows sends F10 as WM_SYSKEYDOWN even without Alt, while the menu key comes as a plain
    // WM_KEYDOWN; hence the two different messages.
    const bool shiftF10 = msg.message == WM_SYSKEYDOWN && msg.wParam == VK_F10 && down(VK_SHIFT);
    const bool apps = msg.message == WM_KEYDOWN && msg.wParam == VK_APPS && !down(VK_MENU);
    return shiftF10 || apps;
}

POINT KeyboardMenuPoint(CVListCtrl& list)
{
    POINT point{4, 4};
    const int item = list.GetNextItem(-1, LVNI_SELECTED);
    RECT bounds{};
    if (item >= 0) {
        // Scrolling comes before measuring, because the item's rectangle depends on the scroll
        // position.
        list.EnsureVisible(item, FALSE);
        // The point lies 4 pixels inside the label's top right corner: right 110 and top 40 give
        // (106, 44). If there is no rectangle, (4, 4) stays.
        if (list.GetItemRect(item, &bounds, LVIR_LABEL))
            point = POINT{bounds.right - 4, bounds.top + 4};
    } else if (CHeaderCtrl* header = list.GetHeaderCtrl(); header && header->GetSafeHwnd()) {
        // Only the height is taken from these screen coordinates: top 300 and bottom 324 give y =
        // 28.
        header->GetWindowRect(&bounds);
        point = POINT{4, (bounds.bottom - bounds.top) + 4};
    }
    return point;
}

void ToggleIconView(CVListCtrl& list, CImageList* largeImages)
{
    if (!list.GetSafeHwnd())
        return;
    bool iconView = false;
    list.ToggleReportView(&iconView);
    // Back in report view the large images are taken off again by passing null.
    list.SetImageList(iconView ? largeImages : nullptr, LVSIL_NORMAL);
}

CRowFiles* OverwriteSource(NVDragAndDropOptimize::CVCacheClipboardKezFiles& files, COleDataObject* dataObject,
                           const CRowFiles& target)
{
    // Count and mix are tested before LoadContents, so a drag of several objects is turned down
    // without loading its rows.
    if (files.GetCount(dataObject) != 1 || files.GetMix(dataObject) != NVDragAndDropOptimize::eMixOthers)
        return nullptr;
    const std::vector<CRow*>& rows = files.LoadContents(dataObject);
    auto* dragged = rows.empty() ? nullptr : dynamic_cast<CRowFiles*>(rows.front());
    // A row dropped on itself has the target's UUID and is refused here.
    if (!dragged || dragged->GetServerIndex() != target.GetServerIndex() || dragged->GetType() != target.GetType() ||
        dragged->GetUUID() == target.GetUUID())
        return nullptr;
    // The row is the one in the cache's vector, not a copy, so the caller must not delete it.
    return dragged;
}

DROPEFFECT
DragOverResultList(CVListCtrl& list, NVDragAndDropOptimize::CVCacheClipboardKezFiles& files,
                   NVDragAndDropOptimize::CVCacheClipboardKezObject<ClipboardUtility::CClipboardKezKeywords>& keywords,
                   COleDataObject* dataObject, CPoint point)
{
    const int item = list.HitTest(point);
    const auto* target =
        item >= 0 ? dynamic_cast<const CRowFiles*>(list.GetRowAt(static_cast<std::uint64_t>(item))) : nullptr;
    if (target && files.LoadHeader(dataObject) && OverwriteSource(files, dataObject, *target)) {
        list.SetDropHighlight(item, true);
        return DROPEFFECT_COPY;
    }
    // Reached when no overwrite is possible. The item is not looked at, so keywords are accepted
    // at any point of the list, also where there is no row.
    if (keywords.LoadHeader(dataObject) && keywords.GetCount(dataObject) > 0)
        return DROPEFFECT_LINK;
    return DROPEFFECT_NONE;
}

void ClearDropHighlight(CWnd* wnd)
{
    // A null wnd fails the cast as well, so it needs no test of its own; -1 names no item.
    if (auto* list = dynamic_cast<CVListCtrl*>(wnd); list && list->GetSafeHwnd())
        list->SetDropHighlight(-1, true);
}

} // namespace kez::search
