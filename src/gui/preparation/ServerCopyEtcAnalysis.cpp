#include "gui/preparation/ServerCopyEtcAnalysis.h"

#include "base/abstractdata/VListCtrlColor.h"
#include "base/abstractdata/VListCtrlColorInfo.h"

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

} // namespace NVServerCopyEtcAnalysis
