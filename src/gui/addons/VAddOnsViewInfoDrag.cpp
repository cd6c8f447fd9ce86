// The add-on tree as a drag source: the row that a dragged group, template or entry carries.

#include "gui/addons/VAddOnsViewInfo.h"

#include "base/abstractdata/RowAddOnTemplate.h"
#include "base/servers/KezDbServers.h"

// The arguments tell the three kinds apart: a group gives its id, a template its id and its
// group's id, an entry its template's id and its own name as the tree shows it. The row is reset
// first, so every false return leaves it null.
bool CVAddOnsViewInfo::BuildDragRow(HTREEITEM item, std::unique_ptr<CRow>& row) const
{
    row.reset();
    std::uint32_t kind = eKindNone;
    const CVQZTemplate* templ = nullptr;
    const CVQZTemplateEntry* entry = nullptr;
    const CVQZTemplateGroup* group = nullptr;
    if (!GetItemInfo(item, &kind, &templ, &entry, &group, nullptr, nullptr))
        return false;
    switch (kind) {
    case eKindGroup:
        // The local group of null id has no counterpart on the server, so it cannot be dragged.
        if (group->GetID().IsNull())
            return false;
        row = std::make_unique<CRowAddOnTemplate>(group->GetID());
        return true;
    case eKindTemplate:
        if (templ->GetID().IsNull())
            return false;
        row = std::make_unique<CRowAddOnTemplate>(templ->GetID(), templ->GetGroupID());
        return true;
    case eKindEntry:
        if (!templ || templ->GetID().IsNull())
            return false;
        row = std::make_unique<CRowAddOnTemplate>(templ->GetID(), ToTreeText(entry->GetName()));
        return true;
    default:
        return false;
    }
}

bool CVAddOnsViewInfo::StartDrag(HTREEITEM item)
{
    std::unique_ptr<CRow> row;
    if (!BuildDragRow(item, row))
        return false;
    // The drag carries the server's name, so none starts while the server list does not exist or
    // has no name for the shown server.
    const CKezDbServers* servers = CKezDbServers::PeekInstance();
    const std::wstring* name = servers ? servers->GetServerName(m_usServerId) : nullptr;
    if (!name || name->empty())
        return false;
    return ClipboardUtility::CopyOrDragRowAddOnTemplate(m_tree, item, *name, *row, ClipboardUtility::kOperationNone,
                                                        true);
}

void CVAddOnsViewInfo::OnTvnBegindrag(NMHDR* pNMHDR, LRESULT* pResult)
{
    *pResult = 0;
    const auto* info = reinterpret_cast<NMTREEVIEWW*>(pNMHDR);
    StartDrag(info->itemNew.hItem);
}
