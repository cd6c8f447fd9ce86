/*
 * Decides where a dragged group, template or entry may land in the tree and carries out the move.
 * OnDragOver leaves its verdict in the tree as drop highlight and insert mark, and OnDropEx takes
 * the highlighted item as its target, so a refused position has nothing to drop on. A drag counts
 * only with exactly one row from the server the view shows. The drop handlers work out new orders
 * on copies and pass changed objects to the view's update methods; they do not rearrange tree
 * items themselves.
 */
#include "gui/addons/VAddOnsInfoViewDropTarget.h"

#include "base/abstractdata/RowAddOnTemplate.h"
#include "base/platform/kezdbi/VQZAddonSort.h"
#include "base/utilities/TextConversion.h"
#include "gui/addons/VAddOnsViewInfo.h"

#include <algorithm>
#include <map>
#include <vector>

namespace {

using EKind = CVAddOnsViewInfo::EKind;

// Accepts null, for which the cast gives null. The reference casts further down rely on this test
// having passed.
bool IsTree(CWnd* wnd)
{
    auto* tree = dynamic_cast<CTreeCtrl*>(wnd);
    return tree && tree->GetSafeHwnd();
}

// Whether the item's label lies wholly above the point.
bool LiesAbove(CTreeCtrl& tree, HTREEITEM item, CPoint point, bool orAt)
{
    RECT label{};
    // An item inside a collapsed branch has no rectangle; it then counts as not above the point.
    if (!tree.GetItemRect(item, &label, TRUE))
        return false;
    // With the label's bottom at 36, a point at 36 counts only when orAt is set, a point at 37 in
    // both cases.
    return orAt ? label.bottom <= point.y : label.bottom < point.y;
}

// The upper half of the item's label holds the point (its middle is at or below it).
bool InUpperHalf(CTreeCtrl& tree, HTREEITEM item, CPoint point)
{
    RECT label{};
    if (!tree.GetItemRect(item, &label, TRUE))
        return false;
    // For a label from 20 to 36 the middle is 28, so 28 still belongs to the upper half and 29
    // does not.
    return (label.top + label.bottom) / 2 >= point.y;
}

// Entries in the tree hold their names in UTF-8, so the row's name is converted once before it is
// compared with them.
std::string EntryName(const CRowAddOnTemplate& row)
{
    return kez::utils::ToUtf8(row.GetName());
}

} // namespace

CVAddOnsInfoViewDropTargetTcInfo::CVAddOnsInfoViewDropTargetTcInfo(const CVAddOnsInfoViewDropTargetTcInfo& other)
    : CVTreeCtrlAutoScroll(), CVTreeCtrlAutoExpand(), CKezDropTargetCachedKezAddOnTemplates(other)
{
}

// Tells the kind from the columns present, not from their values. The id column is required; with
// a group id it is a template, with a name an entry, with neither a group, and with both it is
// refused. For a group row the id column holds the group's own id, which is why FindGroupItem is
// later given GetTemplateId().
std::uint32_t CVAddOnsInfoViewDropTargetTcInfo::GetDraggedObjectKind(const CRow& row)
{
    const bool key = row.HasColumn(CRowAddOnTemplate::eColTemplateId);
    const bool group = row.HasColumn(CRowAddOnTemplate::eColGroupId);
    const bool name = row.HasColumn(CRowAddOnTemplate::eColName);
    if (!key || (group && name))
        return eDraggedNone;
    if (group)
        return eDraggedTemplate;
    if (name)
        return eDraggedEntry;
    return eDraggedGroup;
}

CVAddOnsViewInfo* CVAddOnsInfoViewDropTargetTcInfo::GetView(CWnd* tree)
{
    return tree ? dynamic_cast<CVAddOnsViewInfo*>(tree->GetParent()) : nullptr;
}

void CVAddOnsInfoViewDropTargetTcInfo::ClearDropFeedback(CTreeCtrl& tree)
{
    if (tree.GetDropHilightItem())
        tree.SelectDropTarget(nullptr);
    tree.SetInsertMark(nullptr);
}

// Removing the highlight is part of the refusal: OnDropEx reads its target from there and would
// otherwise use an item marked earlier.
DROPEFFECT CVAddOnsInfoViewDropTargetTcInfo::Refuse(CTreeCtrl& tree)
{
    ClearDropFeedback(tree);
    return DROPEFFECT_NONE;
}

// The highlight carries the target over to OnDropEx; the insert mark shows the user on which side
// of the item the object will land.
DROPEFFECT CVAddOnsInfoViewDropTargetTcInfo::MarkAfter(CTreeCtrl& tree, HTREEITEM item, bool after)
{
    tree.SelectDropTarget(item);
    tree.SetInsertMark(item, after ? TRUE : FALSE);
    return DROPEFFECT_MOVE;
}

// Shows no insert mark, because the object goes into this group and not to a place between items.
DROPEFFECT CVAddOnsInfoViewDropTargetTcInfo::HighlightOnly(CTreeCtrl& tree, HTREEITEM item)
{
    tree.SetInsertMark(nullptr);
    tree.SelectDropTarget(item);
    return DROPEFFECT_MOVE;
}

// Checks the server before loading any rows, and a view without a server (id 0) accepts nothing.
// The result points to a row held by m_templates, so OnDropEx is done with it before it calls
// ResetCache.
const CRowAddOnTemplate* CVAddOnsInfoViewDropTargetTcInfo::DraggedRow(CVAddOnsViewInfo& view,
                                                                      COleDataObject* dataObject)
{
    if (!m_templates.ResolveSourceServer(dataObject) || view.GetServerId() == 0 ||
        m_templates.GetSourceServerId() != view.GetServerId())
        return nullptr;
    const std::vector<CRow*>& rows = m_templates.LoadAll(dataObject);
    if (rows.size() != 1)
        return nullptr;
    const auto* row = dynamic_cast<const CRowAddOnTemplate*>(rows.front());
    return row && GetDraggedObjectKind(*row) != eDraggedNone ? row : nullptr;
}

// ---- Dragging over ----

DROPEFFECT CVAddOnsInfoViewDropTargetTcInfo::OnDragOver(CWnd* wnd, COleDataObject* dataObject, DWORD, CPoint point)
{
    const CLIPFORMAT format = m_state.m_usFoundFormat;
    if (!wnd || !dataObject || format != ClipboardUtility::GetFormatKezAddOnTemplates() || !IsTree(wnd))
        return DROPEFFECT_NONE;
    auto& tree = dynamic_cast<CTreeCtrl&>(*wnd);
    SHovered hovered;
    hovered.item = tree.HitTest(point);
    if (!hovered.item) {
        // Off any item there is nothing left to expand, so a pending expansion is stopped.
        CVTreeCtrlAutoExpand::Stop();
        return Refuse(tree);
    }
    CVAddOnsViewInfo* view = GetView(wnd);
    if (!view)
        return Refuse(tree);
    // Scrolling is tried before the item's kind is looked at, so it also works over items that
    // would refuse the drop. While it handles the event, the marks stay as they are.
    DWORD scroll = DROPEFFECT_MOVE;
    if (CVTreeCtrlAutoScroll::OnDragScroll(tree, hovered.item, scroll))
        return scroll;
    // The group is demanded here because the handlers below use it without a null test.
    if (!view->GetItemInfo(hovered.item, &hovered.kind, &hovered.templ, nullptr, &hovered.group, nullptr, nullptr) ||
        !hovered.group)
        return Refuse(tree);
    const CRowAddOnTemplate* row = DraggedRow(*view, dataObject);
    if (!row)
        return Refuse(tree);
    const std::uint32_t dragged = GetDraggedObjectKind(*row);
    if (hovered.kind == EKind::eKindGroup) {
        // Resting over a closed group opens it, so that a place between its templates can be
        // reached. Entries never go straight into a group.
        if (dragged == eDraggedTemplate)
            CVTreeCtrlAutoExpand::OnDragOver(tree, hovered.item);
        else if (dragged == eDraggedEntry)
            return Refuse(tree);
    }
    // Groups and templates cannot be placed among entries, so only a dragged entry may go on from
    // here.
    if (hovered.kind == EKind::eKindEntry && dragged != eDraggedEntry)
        return Refuse(tree);
    switch (dragged) {
    case eDraggedGroup:
        return DragOverGroup(tree, *view, hovered, *row, point);
    case eDraggedTemplate:
        return DragOverTemplate(tree, *view, hovered, *row, point);
    case eDraggedEntry:
        return DragOverEntry(tree, *view, hovered, *row);
    default:
        return Refuse(tree);
    }
}

// Accepts another group with an id as target. The mark goes below it when the dragged group lies
// above the pointer and above it otherwise: with A, B, C, dragging A onto C marks below C,
// dragging C onto A marks above A.
DROPEFFECT CVAddOnsInfoViewDropTargetTcInfo::DragOverGroup(CTreeCtrl& tree, CVAddOnsViewInfo& view,
                                                           const SHovered& hovered, const CRowAddOnTemplate& row,
                                                           CPoint point)
{
    if (hovered.kind != EKind::eKindGroup)
        return Refuse(tree);
    HTREEITEM draggedItem = view.FindGroupItem(row.GetTemplateId());
    if (!draggedItem || draggedItem == hovered.item || hovered.group->GetID().IsNull())
        return Refuse(tree);
    return MarkAfter(tree, hovered.item, LiesAbove(tree, draggedItem, point, true));
}

// Over a template the drop means "directly after it", over a group "first in it" or just "into
// it". Positions the dragged template already has are refused.
DROPEFFECT CVAddOnsInfoViewDropTargetTcInfo::DragOverTemplate(CTreeCtrl& tree, CVAddOnsViewInfo& view,
                                                              const SHovered& hovered, const CRowAddOnTemplate& row,
                                                              CPoint point)
{
    HTREEITEM draggedItem = view.FindTemplateItem(row.GetTemplateId());
    const CVQZTemplate* dragged = nullptr;
    if (draggedItem)
        view.GetItemInfo(draggedItem, nullptr, &dragged, nullptr, nullptr, nullptr, nullptr);
    if (hovered.kind == EKind::eKindTemplate) {
        if (!draggedItem || !dragged || draggedItem == hovered.item)
            return Refuse(tree);
        if (dragged->GetGroupID() != hovered.group->GetID())
            return MarkAfter(tree, hovered.item);
        // With T1 followed by T2, dragging T2 onto T1 would change nothing.
        if (tree.GetPrevSiblingItem(draggedItem) == hovered.item)
            return Refuse(tree);
        return MarkAfter(tree, hovered.item);
    }
    // Only a group can be hovered from here on: templates are handled above and entries were
    // refused by OnDragOver.
    HTREEITEM first = tree.GetChildItem(hovered.item);
    if (!first)
        return HighlightOnly(tree, hovered.item);
    if (dragged && dragged->GetGroupID() == hovered.group->GetID()) {
        // Dropping on the own group moves the template to the front, which is pointless if it is
        // there already.
        if (!draggedItem || first == draggedItem)
            return Refuse(tree);
        return MarkAfter(tree, hovered.item);
    }
    // For another group the upper half means joining it without a chosen place, the lower half
    // being put first. DropTemplate makes the same split from the drop point.
    return InUpperHalf(tree, hovered.item, point) ? HighlightOnly(tree, hovered.item) : MarkAfter(tree, hovered.item);
}

// Entries can be rearranged only inside their own template, and only while that is a draft.
DROPEFFECT CVAddOnsInfoViewDropTargetTcInfo::DragOverEntry(CTreeCtrl& tree, CVAddOnsViewInfo& view,
                                                           const SHovered& hovered, const CRowAddOnTemplate& row)
{
    if (hovered.kind == EKind::eKindGroup || !hovered.templ || hovered.templ->GetStage() != NVQZAddons::eStageDraft ||
        hovered.templ->GetID() != row.GetTemplateId())
        return Refuse(tree);
    const std::string name = EntryName(row);
    // A drop on the template puts the entry first, so there the first child is the one to compare.
    // With entries A and B, dragging A onto the template is refused and dragging B is accepted.
    HTREEITEM compared = hovered.item;
    if (hovered.kind == EKind::eKindTemplate) {
        compared = tree.GetChildItem(hovered.item);
        std::uint32_t kind = 0;
        if (!compared || !view.GetItemInfo(compared, &kind, nullptr, nullptr, nullptr, nullptr, nullptr) ||
            kind != EKind::eKindEntry)
            return Refuse(tree);
    }
    const CVQZTemplateEntry* entry = nullptr;
    if (!view.GetItemInfo(compared, nullptr, nullptr, &entry, nullptr, nullptr, nullptr) || !entry ||
        entry->GetName() == name)
        return Refuse(tree);
    return MarkAfter(tree, hovered.item);
}

void CVAddOnsInfoViewDropTargetTcInfo::OnDragLeave(CWnd* wnd)
{
    CVTreeCtrlAutoScroll::Stop();
    CVTreeCtrlAutoExpand::Stop();
    if (IsTree(wnd))
        ClearDropFeedback(dynamic_cast<CTreeCtrl&>(*wnd));
    // Resetting the state forgets the format found for this drag, so the next drag starts without
    // it.
    m_state = SDropState();
    CKezDropTargetCachedKezAddOnTemplates::OnDragLeave(wnd);
}

// ---- Dropping ----

DROPEFFECT CVAddOnsInfoViewDropTargetTcInfo::OnDropEx(CWnd* wnd, COleDataObject* dataObject, DROPEFFECT, DROPEFFECT,
                                                      CPoint point)
{
    CVTreeCtrlAutoScroll::Stop();
    CVTreeCtrlAutoExpand::Stop();
    CVAddOnsViewInfo* view = IsTree(wnd) ? GetView(wnd) : nullptr;
    if (!view || !dataObject)
        return DROPEFFECT_NONE;
    auto& tree = dynamic_cast<CTreeCtrl&>(*wnd);
    SHovered target;
    // Taken from the highlight and not from the point, so the drop hits the item the user saw
    // marked. No highlight means the last position was refused.
    target.item = tree.GetDropHilightItem();
    if (!target.item)
        return Refuse(tree);
    if (!view->GetItemInfo(target.item, &target.kind, &target.templ, nullptr, &target.group, nullptr, nullptr) ||
        !target.group)
        return Refuse(tree);
    const CRowAddOnTemplate* row = DraggedRow(*view, dataObject);
    if (!row)
        return Refuse(tree);
    const std::uint32_t kind = GetDraggedObjectKind(*row);
    if (kind == eDraggedGroup && target.kind != EKind::eKindGroup)
        return Refuse(tree);

    // The row only identifies the object; the item and its current data are looked up in the tree.
    // Groups and templates are found by id, an entry by its name among the children of its
    // template.
    HTREEITEM draggedItem = nullptr;
    if (kind == eDraggedGroup) {
        draggedItem = view->FindGroupItem(row->GetTemplateId());
    } else if (kind == eDraggedTemplate) {
        draggedItem = view->FindTemplateItem(row->GetTemplateId());
    } else if (HTREEITEM templateItem = view->FindTemplateItem(row->GetTemplateId())) {
        const std::string name = EntryName(*row);
        for (HTREEITEM child = tree.GetChildItem(templateItem); child; child = tree.GetNextSiblingItem(child)) {
            std::uint32_t childKind = 0;
            const CVQZTemplateEntry* entry = nullptr;
            if (!view->GetItemInfo(child, &childKind, nullptr, &entry, nullptr, nullptr, nullptr) ||
                childKind != EKind::eKindEntry)
                break;
            if (entry->GetName() == name) {
                draggedItem = child;
                break;
            }
        }
    }
    if (!draggedItem)
        return Refuse(tree);
    const CVQZTemplateGroup* draggedGroup = nullptr;
    const CVQZTemplate* draggedTemplate = nullptr;
    const CVQZTemplateEntry* draggedEntry = nullptr;
    std::uint32_t draggedKind = 0;
    if (!view->GetItemInfo(draggedItem, &draggedKind, &draggedTemplate, &draggedEntry, &draggedGroup, nullptr, nullptr))
        return Refuse(tree);
    // From here the row is no longer used: kind was copied and the tree's own objects have been
    // found, so feedback and cache can go.
    ClearDropFeedback(tree);
    ResetCache();

    if (kind == eDraggedGroup)
        return DropGroup(tree, *view, target, draggedItem, *draggedGroup, point);
    if (kind == eDraggedTemplate)
        return DropTemplate(tree, *view, target, draggedItem, *draggedTemplate, point);

    // Both pointers come from the same view, so comparing them tells whether the entry stays in
    // its template.
    if (target.templ != draggedTemplate || !draggedEntry)
        return DROPEFFECT_NONE;
    CVQZTemplate copy(*draggedTemplate);
    const CVQZTemplateEntry moved(*draggedEntry);
    // Removed first, so that the indexes below belong to the list without it. With A, B, C and A
    // dropped on C, the rest is B, C; C has index 1, the last, and A is appended. With C dropped
    // on A, it is inserted at index 1, giving A, C, B.
    copy.RemoveSubEntryByID(moved.GetID());
    if (target.kind == EKind::eKindTemplate) {
        copy.InsertSubEntry(0, moved);
    } else {
        const CVQZTemplateEntry* targetEntry = nullptr;
        view->GetItemInfo(target.item, nullptr, nullptr, &targetEntry, nullptr, nullptr, nullptr);
        std::size_t index = 0;
        // An entry dropped on itself is no longer in the copy, so the lookup fails and nothing is
        // sent.
        if (!targetEntry || !copy.GetSubEntryIndex(targetEntry->GetID(), index))
            return DROPEFFECT_NONE;
        if (index + 1 == copy.SizeOfSubEntries())
            copy.AddSubEntry(moved);
        else
            copy.InsertSubEntry(index + 1, moved);
    }
    view->UpdateTemplate(copy);
    return DROPEFFECT_NONE;
}

DROPEFFECT CVAddOnsInfoViewDropTargetTcInfo::DropTemplate(CTreeCtrl& tree, CVAddOnsViewInfo& view,
                                                          const SHovered& target, HTREEITEM draggedItem,
                                                          const CVQZTemplate& dragged, CPoint point)
{
    // The tree's data may change under the selection: work on a copy from here on.
    const CVQZTemplate moving(dragged);
    // Both ids are copied before SelectItem, because target points into the tree's data. The
    // template id stays null for a drop on a group.
    const CUUID targetGroupId = target.group->GetID();
    const CUUID targetTemplateId =
        target.templ && target.kind == EKind::eKindTemplate ? target.templ->GetID() : CUUID();
    const bool ontoGroup = target.kind == EKind::eKindGroup;
    tree.SelectItem(draggedItem);
    const bool crosses = moving.GetGroupID() != targetGroupId;
    // Only joins the group: the sort id is kept and no other template is touched.
    if (ontoGroup && crosses && InUpperHalf(tree, target.item, point)) {
        CVQZTemplate copy(moving);
        copy.GetValues().SetGroupID(targetGroupId);
        view.UpdateTemplate(copy);
        return DROPEFFECT_MOVE;
    }

    // Starts from the target group's present members in display order; if that order cannot be
    // determined, nothing is changed.
    std::set<CVQZTemplate> members;
    for (const CVQZTemplate& templ : view.GetAllTemplates())
        if (templ.GetGroupID() == targetGroupId)
            members.insert(templ);
    std::vector<CUUID> order;
    if (NVQZAddons::SortTemplates(members, view.GetAllGroups(), order) != NVQZAddons::eErrorSuccess)
        return DROPEFFECT_NONE;
    std::map<CUUID, CVQZTemplate> byId;
    for (const CVQZTemplate& templ : members)
        byId.emplace(templ.GetID(), templ);
    if (crosses) {
        // The template is not among the members yet, so its copy with the new group id is added.
        // Within one group it is taken out of the order instead, or it would stand there twice
        // after the insertion.
        CVQZTemplate copy(moving);
        copy.GetValues().SetGroupID(targetGroupId);
        byId.insert_or_assign(copy.GetID(), copy);
    } else {
        order.erase(std::remove(order.begin(), order.end(), moving.GetID()), order.end());
    }
    // The front is the place for a drop on the group. After a template the position moves one
    // further; if that template is not found, the dragged one goes to the end.
    auto at = order.begin();
    if (!ontoGroup) {
        at = std::find(order.begin(), order.end(), targetTemplateId);
        if (at != order.end())
            ++at;
    }
    order.insert(at, moving.GetID());

    // Renumbers from 0 and collects only what differs. With A 0, B 1, C 2 and C dropped on A, the
    // order A, C, B gives C 1 and B 2, so two templates are sent and A is not.
    std::set<CUUID> collected;
    for (std::size_t position = 0; position < order.size(); ++position) {
        const auto found = byId.find(order[position]);
        if (found == byId.end())
            continue;
        CVQZTemplateValues& values = found->second.GetValues();
        const auto sortId = static_cast<std::int32_t>(position);
        if (values.GetSortID() != sortId) {
            // A template from another group has to be sent even if its number happens to fit,
            // because its group id has changed.
            values.SetSortID(sortId);
            collected.insert(found->first);
        } else if (crosses && found->first == moving.GetID()) {
            collected.insert(found->first);
        }
    }
    for (const CUUID& id : collected)
        view.UpdateTemplate(byId.at(id));
    return DROPEFFECT_MOVE;
}

DROPEFFECT CVAddOnsInfoViewDropTargetTcInfo::DropGroup(CTreeCtrl& tree, CVAddOnsViewInfo& view, const SHovered& target,
                                                       HTREEITEM draggedItem, const CVQZTemplateGroup& dragged,
                                                       CPoint point)
{
    // Copies are taken because selecting an item below may change the data behind both references.
    const CVQZTemplateGroup moving(dragged);
    const CVQZTemplateGroup targetGroup(*target.group);
    // Measured before SelectItem, which can scroll the tree and so shift the labels against the
    // point.
    const bool after = LiesAbove(tree, draggedItem, point, false);
    tree.SelectItem(view.FindGroupItem(moving.GetID()));

    // Holds for a drop after the target; the other branch replaces it. The variable current is the
    // first group that may have to make room: the one after the target, or the target itself.
    std::int32_t sortId = targetGroup.GetSortID() + 1;
    HTREEITEM current = target.item;
    const CVQZTemplateGroup* currentGroup = &targetGroup;
    if (after) {
        current = nullptr;
        currentGroup = nullptr;
        HTREEITEM next = nullptr;
        if (view.GetSiblingGroup(target.item, &next, &currentGroup, true))
            current = next;
    } else {
        HTREEITEM previous = nullptr;
        const CVQZTemplateGroup* before = nullptr;
        // Placed before the target, the group takes the number after its predecessor's, or 0 if
        // there is none or the predecessor has no id.
        sortId = view.GetSiblingGroup(target.item, &previous, &before, false) && before && !before->GetID().IsNull()
                     ? before->GetSortID() + 1
                     : 0;
    }

    // Copies only: the tree's groups keep their values until the server's notifications come.
    std::vector<CVQZTemplateGroup> changed;
    if (moving.GetSortID() != sortId) {
        CVQZTemplateGroup copy(moving);
        copy.SetSortID(sortId);
        changed.push_back(copy);
    }
    std::int32_t give = sortId;
    // Pushes the following groups up only as far as needed. With A 0, B 1, C 2 and C dropped on A,
    // C gets 0, A 1 and B 2. With A 0, B 1, C 5 and A dropped on B, A gets 2, and C stops the loop
    // at once because 5 is at least 3.
    while (current && currentGroup) {
        // The moved group still stands at its old place in the tree; it is passed over and uses up
        // no number.
        if (currentGroup->GetID() != moving.GetID()) {
            ++give;
            if (currentGroup->GetSortID() >= give)
                break;
            CVQZTemplateGroup copy(*currentGroup);
            copy.SetSortID(give);
            changed.push_back(copy);
        }
        HTREEITEM next = nullptr;
        const CVQZTemplateGroup* nextGroup = nullptr;
        if (!view.GetSiblingGroup(current, &next, &nextGroup, true))
            break;
        current = next;
        currentGroup = nextGroup;
    }
    // The changed groups go out together in one call, with the moved group first if its number
    // changed.
    view.UpdateTemplateGroup(changed);
    return DROPEFFECT_MOVE;
}
