#include "gui/preparation/ServerCopyEtcAnalysis.h"

#include "base/abstractdata/VListCtrlColor.h"
#include "base/abstractdata/VListCtrlColorInfo.h"
#include "gui/controls/VListCtrl.h"

namespace NVServerCopyEtcAnalysis {

void CTreeEntrySource::CountSubtree(std::set<CUUID>& visited, std::uint64_t& count, std::uint64_t& size) const
{
    // Iterative: reference chains can be long.
    std::vector<const CTreeEntrySource*> pending{this};
    while (!pending.empty()) {
        const CTreeEntrySource* entry = pending.back();
        pending.pop_back();
        if (!entry || !visited.insert(entry->m_uuid).second)
            continue;
        ++count;
        size += entry->m_size;
        for (auto child = entry->m_children.rbegin(); child != entry->m_children.rend(); ++child)
            pending.push_back(*child);
    }
}

CRowWarning::CRowWarning(const std::wstring& message, HTREEITEM item) : m_treeItem(item)
{
    AddColumn<std::wstring>(kColMessage, message);
}

std::wstring CRowWarning::GetMessage() const
{
    return HasColumn(kColMessage) ? GetColumn<std::wstring>(kColMessage) : std::wstring();
}

void CRowWarning::SetTextColor(unsigned long color)
{
    SetColor(CVListCtrlColor(color, true), 0, CVListCtrlColorInfo::kTextColor);
}

void PrepareWarningList(CVListCtrl& list)
{
    constexpr COLORREF kWhite = 0xFFFFFF;
    list.SetBkColor(kWhite);
    list.SetTextBkColor(kWhite);
    list.SetUniqueKeyMode(CVListCtrl::eKeyModePlain);
    const SVListCtrlColumnADInfo text(KezAD::GetPlainTexter(), KezAD::GetGlobalDefaultNullTexter(), L"N/A");
    const SVListCtrlColumnNullInfo order(KezAD::GetPlainLesser(), KezAD::GetGlobalDefaultNullLesser());
    const SVListCtrlColumn common;
    CVListCtrl::ColumnDefinitions definitions;
    definitions.emplace_back(CRowWarning::kColMessage,
                             SVListCtrlColumn(CRowWarning::kColMessage, L"Infos, warnings & errors",
                                              SVListCtrlColumn::kWidthFill, SVListCtrlColumn::kAlignLeft, false, text,
                                              order, common.m_bOwnTextColor, common.m_uiTextColor,
                                              common.m_bOwnBackgroundColor, common.m_uiBackgroundColor,
                                              common.m_bShadeAsSortColumn, common.m_bShadeAlternateRows, false));
    list.SetColumns(definitions);
    list.DisplayAllColumns();
}

HTREEITEM GetSelectedWarningItem(CVListCtrl& list)
{
    if (list.GetSelectedCount() != 1)
        return nullptr;
    const int index = list.GetNextItem(-1, LVNI_SELECTED);
    if (index < 0)
        return nullptr;
    const auto* row = dynamic_cast<const CRowWarning*>(list.GetRowAt(static_cast<std::uint64_t>(index)));
    return row ? row->GetTreeItem() : nullptr;
}

} // namespace NVServerCopyEtcAnalysis
