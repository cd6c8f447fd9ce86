#include "gui/serverdiff/keywords/ServerDiffKeywordsView.h"

#include "base/abstractdata/VListCtrlColumn.h"
#include "gui/platform/ui/ListViewDefs.h"
#include "gui/serverdiff/ServerDiffDefs.h"
#include "gui/serverdiff/keywords/ADTexterDataKeywordAssignedCnt.h"
#include "gui/serverdiff/keywords/KeywordsMatcher.h"

IMPLEMENT_DYNCREATE(CServerDiffKeywordsView, "CServerDiffKeywordsView", CServerDiffTypeBaseView)

void CServerDiffKeywordsView::OnInitialUpdate()
{
    CServerDiffTypeBaseView::OnInitialUpdate();
    CVListCtrl& list = GetList();
    if (list.GetSafeHwnd())
        list.SetExtendedStyle(list.GetExtendedStyle() | LVS_EX_HEADERDRAGDROP);
    DefineColumns();
    list.AddColumnSet({static_cast<std::int32_t>(kez::serverdiff::kKeyColumn)});
}

void CServerDiffKeywordsView::DefineColumns()
{
    using kez::serverdiff::CKeywordsMatcher;
    const auto offset = static_cast<std::int32_t>(GetColumnOffset());
    const KezAD::ADTexterNullGlobalDefault noText;
    const KezAD::ADTexterNull missing(L"missing!");
    const KezAD::ADLesserNullGlobalDefault nullOrder;
    const KezAD::ADTexterBase& ownText = KezAD::GetPlainTexter();
    const KezAD::ADLesserBase& ownOrder = KezAD::GetPlainLesser();
    const SVListCtrlColumn common;
    const auto make = [&](std::int32_t id, const wchar_t* header, std::uint32_t width, std::uint32_t alignment,
                          bool removable, const KezAD::ADTexterBase& texter, const KezAD::ADTexterNullBase& nullText,
                          const wchar_t* missingText) {
        return SVListCtrlColumn(id, header, width, alignment, removable,
                                SVListCtrlColumnADInfo(texter, nullText, missingText),
                                SVListCtrlColumnNullInfo(ownOrder, nullOrder), false, common.m_uiTextColor, false,
                                common.m_uiBackgroundColor, common.m_bShadeAsSortColumn, common.m_bShadeAlternateRows,
                                /*sortable=*/true);
    };
    const std::int32_t name = offset + static_cast<std::int32_t>(CKeywordsMatcher::kColName);
    const std::int32_t count = offset + static_cast<std::int32_t>(CKeywordsMatcher::kColCount);
    const auto key = static_cast<std::int32_t>(kez::serverdiff::kKeyColumn);
    CVListCtrl::ColumnDefinitions columns;
    columns.emplace_back(name,
                         make(name, L"Name", 200, SVListCtrlColumn::kAlignLeft, false, ownText, missing, L"missing!"));
    // Wide enough for its header, which 60 pixels would cut.
    columns.emplace_back(count, make(count, L"No of ass. objects", 130, SVListCtrlColumn::kAlignRight, true,
                                     ADTexterKeywordAssignedCnt(ADTexterDataKeywordAssignedCnt(0)), noText, L""));
    columns.emplace_back(key, make(key, L"Id", 0, SVListCtrlColumn::kAlignRight, false, ownText, noText, L""));
    CVListCtrl& list = GetList();
    list.SetColumns(columns);
    list.DisplayAllColumns();
    list.SetUniqueKeyMode(0);
}
