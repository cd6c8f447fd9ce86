#include "gui/explore/search/SearchResultList.h"

#include "base/abstractdata/RowFiles.h"
#include "base/abstractdata/TotalsFromRowFiles.h"
#include "base/utilities/FormatUtilities.h"
#include "gui/controls/KezDbManagerApp.h"
#include "gui/controls/VListCtrl.h"
#include "gui/platform/ui/StringTable.h"
#include "gui/platform/ui/WinApp.h"
#include "gui/platform/ui/Wnd.h"

#include <QApplication>
#include <QWidget>

#include <algorithm>
#include <cstdint>
#include <string>

namespace kez::search {

bool CreateResultList(CVListCtrl& list, CWnd& view, const CREATESTRUCT& cs, UINT id)
{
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
    const auto counted = [&number](UINT id, const wchar_t* fallback, std::uint64_t sum) {
        return kez::ui::LoadStringWithDefault(id, fallback) + L" (" + number(sum) + L")";
    };
    const CTotalsFromRowFiles& t = totals;
    list.SetColumnName(CRowFiles::eColName,
                       L"Name (" + number(t.m_ui64Projects + t.m_ui64Folders + t.m_ui64Files) + L")");
    list.SetColumnName(CRowFiles::eColSizeAndType,
                       L"Size (" + KezUtilities::FormatByteSize(static_cast<std::int64_t>(t.m_ui64TotalSize)) + L")");
    list.SetColumnName(CRowFiles::eColFolderLinks, counted(172, L"Folder links", t.m_ui64FolderLinks));
    list.SetColumnName(CRowFiles::eColFileLinks, counted(173, L"File links", t.m_ui64ReferencedBy));
    list.SetColumnName(CRowFiles::eColReferences, counted(174, L"References", t.m_ui64References));
    list.SetColumnName(CRowFiles::eColKeywordCount, counted(175, L"No. of keywords", t.m_ui64Keywords));
}

bool ListHasFocus(const CVListCtrl& list)
{
    const HWND window = list.GetSafeHwnd();
    if (!window)
        return false;
    for (const QWidget* widget = QApplication::focusWidget(); widget; widget = widget->parentWidget())
        if (kez::ui::WindowFromWidget(widget) == window)
            return true;
    return false;
}

POINT KeyboardMenuPoint(CVListCtrl& list)
{
    POINT point{4, 4};
    const int item = list.GetNextItem(-1, LVNI_SELECTED);
    RECT bounds{};
    if (item >= 0) {
        list.EnsureVisible(item, FALSE);
        if (list.GetItemRect(item, &bounds, LVIR_LABEL))
            point = POINT{bounds.right - 4, bounds.top + 4};
    } else if (CHeaderCtrl* header = list.GetHeaderCtrl(); header && header->GetSafeHwnd()) {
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
    list.SetImageList(iconView ? largeImages : nullptr, LVSIL_NORMAL);
}

} // namespace kez::search
