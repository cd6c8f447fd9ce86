// The add-on tree's commands, its in-place renaming and its writes to the server.

#include "gui/addons/VAddOnsViewInfo.h"

#include "base/abstractdata/DBFieldValue.h"
#include "base/abstractdata/RowAddOnTemplate.h"
#include "base/abstractdata/RowSysAddOnTemplate.h"
#include "base/abstractdata/RowSysAddOnTemplateGroup.h"
#include "base/abstractdata/RowUserTablesGeneric.h"
#include "base/platform/kezdbi/VDBEngine.h"
#include "base/platform/kezdbi/VDBResult.h"
#include "base/platform/kezdbi/VQZAddons.h"
#include "base/platform/win/Uuid.h"
#include "base/servers/KezDbServer.h"
#include "base/servers/KezDbServers.h"
#include "base/servers/VAcquireExecuteSession.h"
#include "gui/addons/VAddOnsDlg.h"
#include "gui/addons/VAddOnsDlgField.h"
#include "gui/addons/VAddOnsGroupDlg.h"
#include "gui/addons/VAssignedAddOnsView.h"
#include "gui/controls/KezDbManagerApp.h"
#include "gui/platform/ui/Menu.h"

#include <algorithm>

using NVQZAddons::EVErrorCode;
using NVQZAddons::EVStage;

namespace {

// Texts and key hints are kept apart because PrepareContextMenu puts the object's kind and name
// between them, for example "&Rename add-on 'X'" and then the keys. The tab moves the hint into
// the menu's shortcut column.
constexpr const wchar_t* kRenameText = L"&Rename";
constexpr const wchar_t* kRenameKeys = L"\tCtrl+R / F2";
constexpr const wchar_t* kRemoveText = L"Remo&ve";
constexpr const wchar_t* kRemoveKeys = L"\tDel";
constexpr const wchar_t* kPropertiesText = L"&Properties";

// One borrowed execute session for one library call.
class CSession
{
public:
    CSession(std::uint16_t serverId, const std::wstring& purpose) : m_session(serverId, purpose, nullptr) {}
    // Null when no session could be had, so AddTemplate, AddTemplateGroup and CallOnServer test it
    // before their first library call. The pointer belongs to m_session and must not be kept
    // beyond this object.
    const CKezDbI* Get() const { return m_session.GetSession(); }

private:
    CVAcquireExecuteSession m_session;
};

// A null template counts as no draft, so callers can pass the context's template untested. Only in
// a draft do the commands here add, insert, move or remove entries or rename the template and its
// entries in the tree.
bool IsDraft(const CVQZTemplate* templ)
{
    return templ && templ->GetStage() == NVQZAddons::eStageDraft;
}

} // namespace

// ---- Context record ----

void CVAddOnsViewInfo::ClearContext()
{
    m_context = SContext();
}

void CVAddOnsViewInfo::ForgetContextData(HTREEITEM item, const void* data)
{
    // The caret item is only noted beside the command's object, so its deletion drops just that
    // handle. The rest of the record stays usable.
    if (m_context.caretItem == item)
        m_context.caretItem = nullptr;
    // The null test on data matters: pointers the record does not use are null too and would equal
    // a null data, which would clear the record for an unrelated item.
    if (m_context.item == item ||
        (data && (m_context.group == data || m_context.templ == data || m_context.entry == data)))
        ClearContext();
}

// Clearing comes first so that a failing item cannot leave the previous object as the target of
// the next command. The pointers stored here are borrowed from what GetItemInfo resolves, which is
// why ForgetContextData has to be told of deletions.
bool CVAddOnsViewInfo::FillContext(HTREEITEM item)
{
    ClearContext();
    if (!item)
        return false;
    std::uint32_t kind = eKindNone;
    const CVQZTemplate* templ = nullptr;
    const CVQZTemplateEntry* entry = nullptr;
    const CVQZTemplateGroup* group = nullptr;
    if (!GetItemInfo(item, &kind, &templ, &entry, &group, nullptr, nullptr))
        return false;
    m_context.item = item;
    m_context.caretItem = m_tree.GetSelectedItem();
    m_context.kind = kind;
    m_context.templ = templ;
    m_context.entry = entry;
    m_context.group = group;
    return true;
}

// A published template has to be retired before it can go. An entry can go only from a draft that
// keeps at least one other: with two entries the test 2 >= 2 holds, with one it fails. The local
// group of null id is never removable.
bool CVAddOnsViewInfo::MayRemoveContext() const
{
    switch (m_context.kind) {
    case eKindGroup:
        return m_context.group && !m_context.group->GetID().IsNull();
    case eKindTemplate:
        return m_context.templ && m_context.templ->GetStage() != NVQZAddons::eStagePublished;
    case eKindEntry:
        return IsDraft(m_context.templ) && m_context.templ->SizeOfSubEntries() >= 2;
    default:
        return false;
    }
}

// ---- Context menu ----

void CVAddOnsViewInfo::OnContextMenu(CWnd* pWnd, CPoint point)
{
    // The returns below must not leave the object of an earlier menu behind for a later command.
    ClearContext();
    HTREEITEM item = nullptr;
    CPoint at = point;
    // Windows sends (-1, -1) when the menu is opened from the keyboard. The menu then belongs to
    // the selected item, which is scrolled into view first so that its rectangle is usable, and
    // opens just inside the upper right corner of its text.
    if (point.x == -1 && point.y == -1) {
        item = m_tree.GetSelectedItem();
        if (!item)
            return;
        m_tree.EnsureVisible(item);
        CRect rect;
        m_tree.GetItemRect(item, &rect, TRUE);
        at = CPoint(rect.right - 4, rect.top + 4);
        m_tree.ClientToScreen(&at);
    } else {
        if (pWnd != &m_tree)
            return;
        CPoint client = point;
        m_tree.ScreenToClient(&client);
        item = m_tree.HitTest(client);
    }
    HTREEITEM caret = m_tree.GetSelectedItem();
    // A click beside the items gives no item and still opens the menu, with an empty record, so
    // that the create commands stay reachable. Only an item that does not resolve stops here.
    if (item && !FillContext(item))
        return;
    // The clicked item looks selected while its menu is open.
    const bool highlight = item && item != caret;
    // The drop highlight marks the item without moving the selection, so no selection change runs
    // and the panes keep what they show. It has to be taken back on both paths below.
    if (highlight)
        m_tree.SelectDropTarget(item);
    CMenu popup;
    if (popup.CreatePopupMenu()) {
        PrepareContextMenu(popup);
        // The choice comes back as a return value and is run only after the highlight is gone,
        // because a command may open dialogs or change the tree.
        const UINT command = TrackContextMenu(popup, at);
        if (highlight)
            m_tree.SelectDropTarget(nullptr);
        if (command != 0)
            OnCommandRange(command);
    } else if (highlight) {
        m_tree.SelectDropTarget(nullptr);
    }
}

UINT CVAddOnsViewInfo::TrackContextMenu(CMenu& popup, CPoint screenPoint)
{
    // TPM_RETURNCMD makes the call answer the chosen command's id, or 0 when the menu is
    // dismissed, which is the value OnContextMenu tests.
    return static_cast<UINT>(
        popup.TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON | TPM_RETURNCMD, screenPoint.x, screenPoint.y, this));
}

// The same items appear for every object; what does not apply is greyed, not left out. The
// conditions here mirror the tests in OnCommandRange and the Do methods, so a changed rule has to
// be changed in both places.
void CVAddOnsViewInfo::PrepareContextMenu(CMenu& popup)
{
    // Ids 0 and 255 both count as no server, as in OnCommandRange and in the server operations.
    const bool server = m_usServerId != 0 && m_usServerId != 255;
    const SContext& c = m_context;
    const bool draft = IsDraft(c.templ);
    const bool ungrouped = c.kind == eKindGroup && c.group && c.group->GetID().IsNull();
    const auto flags = [](bool enabled) { return MF_STRING | (enabled ? 0u : MF_GRAYED); };

    popup.AppendMenu(flags(server), ID_CREATE_ADDON, L"&Create new add-on...\tCtrl+1");
    popup.AppendMenu(flags(server), ID_CREATE_ADDON_GROUP, L"Create new add-on &group...\tCtrl+2");
    popup.AppendMenu(MF_SEPARATOR);
    // Works from the template itself or from one of its entries, since both give the template in
    // the record. Only a draft takes new entries.
    popup.AppendMenu(flags(c.kind != eKindGroup && c.kind != eKindNone && draft), ID_ADD_ENTRY, L"Add new &entry...");

    // Positions of a draft template's entry: the moves that would change something.
    bool entryOfDraft = c.kind == eKindEntry && draft && c.entry;
    // index and last mean something only when found is true, so each condition below tests found
    // first. With three entries last is 2: index 0 may go down and to the bottom, index 2 up and
    // to the top, index 1 all four ways. A sole entry has index 0 and last 0 and cannot move.
    std::size_t index = 0;
    const bool found = entryOfDraft && c.templ->GetSubEntryIndex(c.entry->GetID(), index);
    const std::size_t last = entryOfDraft ? c.templ->SizeOfSubEntries() - 1 : 0;
    popup.AppendMenu(flags(found), ID_INSERT_ENTRY, L"&Insert new entry here...");
    CMenu moves;
    moves.CreatePopupMenu();
    moves.AppendMenu(flags(found && index < last), ID_MOVE_ENTRY_DOWN, L"&down");
    moves.AppendMenu(flags(found && index > 0), ID_MOVE_ENTRY_UP, L"&up");
    moves.AppendMenu(flags(found && index < last), ID_MOVE_ENTRY_TO_BOTTOM, L"to the &bottom");
    moves.AppendMenu(flags(found && index > 0), ID_MOVE_ENTRY_TO_TOP, L"to the &top");
    const std::wstring movesText =
        entryOfDraft ? L"&Move entry '" + ToTreeText(c.entry->GetName()) + L"'" : L"&Move entry";
    // Detach gives the submenu's handle up to the popup, which destroys its submenus together with
    // itself. Had the local object kept the handle, the submenu would be destroyed when this
    // method returns.
    popup.AppendMenu(MF_POPUP | (entryOfDraft ? 0u : MF_GRAYED), reinterpret_cast<UINT_PTR>(moves.Detach()),
                     movesText.c_str());
    popup.AppendMenu(MF_SEPARATOR);

    // The word and name of the record's object, used by the rename, remove and properties items.
    // Both stay empty for an empty record, and an empty word makes those three items fall back to
    // their plain greyed texts.
    std::wstring kindWord;
    std::wstring name;
    if (c.kind == eKindGroup && c.group) {
        kindWord = L"add-on group";
        name = ToTreeText(c.group->GetName());
    } else if (c.kind == eKindTemplate && c.templ) {
        kindWord = L"add-on";
        name = ToTreeText(c.templ->GetName());
    } else if (c.kind == eKindEntry && c.entry) {
        kindWord = L"entry";
        name = ToTreeText(c.entry->GetName());
    }
    const bool named = !kindWord.empty() && !ungrouped && server;
    // A group can be renamed whatever templates it holds; a template or an entry only while the
    // template is a draft. OnTvnBeginlabeledit applies the same rule once more when the edit
    // starts.
    const bool rename = named && (c.kind == eKindGroup || draft);
    const bool remove = named && MayRemoveContext();
    const std::wstring object = L" " + kindWord + L" '" + name + L"'";
    popup.AppendMenu(flags(rename), ID_RENAME,
                     (rename ? kRenameText + object + kRenameKeys : std::wstring(kRenameText) + kRenameKeys).c_str());
    popup.AppendMenu(MF_SEPARATOR);
    popup.AppendMenu(
        flags(remove), ID_REMOVE,
        (remove ? kRemoveText + object + L"..." + kRemoveKeys : std::wstring(kRemoveText) + L"..." + kRemoveKeys)
            .c_str());
    popup.AppendMenu(MF_SEPARATOR);

    // This item goes by the template alone and not by the kind, so on an entry it offers to
    // publish or retire the template that holds the entry, just as DoPublish acts.
    std::wstring publish = L"Pu&blish/retire...";
    bool publishable = false;
    if (c.templ) {
        const std::wstring addOn = L" add-on '" + ToTreeText(c.templ->GetName()) + L"'...";
        switch (c.templ->GetStage()) {
        case NVQZAddons::eStageDraft:
            publish = L"Pu&blish" + addOn;
            publishable = true;
            break;
        case NVQZAddons::eStagePublished:
            publish = L"Re&tire" + addOn;
            publishable = true;
            break;
        case NVQZAddons::eStageRetired:
        case NVQZAddons::eStageImported:
        case NVQZAddons::eStageCopied:
        case NVQZAddons::eStageFromArchive:
            publish = L"Repu&blish" + addOn;
            publishable = true;
            break;
        // A stage outside the known ones still names the add-on but stays greyed, matching
        // DoPublish, which returns without a question for it.
        default:
            publish = L"Pu&blish/retire" + addOn;
            break;
        }
    }
    popup.AppendMenu(flags(publishable && server), ID_PUBLISH, publish.c_str());
    popup.AppendMenu(MF_SEPARATOR);
    popup.AppendMenu(flags(named), ID_PROPERTIES,
                     (named ? std::wstring(kPropertiesText) + L" of " + kindWord + L" '" + name + L"'..."
                            : std::wstring(kPropertiesText) + L"...")
                         .c_str());
    popup.SetDefaultItem(ID_PROPERTIES);
    // A menu only refers to its bitmaps, so they are owned by the view's map and have to outlive
    // the popup. The same bitmap serves the checked and the unchecked state.
    for (const auto& [command, bitmap] : m_mapCommandBitmaps)
        popup.SetMenuItemBitmaps(command, MF_BYCOMMAND, bitmap.get(), bitmap.get());
}

// ---- Commands ----

void CVAddOnsViewInfo::OnBnClickedPbCreateAddOn()
{
    // The buttons act on the selected item, so the record is filled from it first; the new add-on
    // then lands in that item's group. Without a selected item that resolves, nothing happens.
    if (FillContext(m_tree.GetSelectedItem()))
        OnCommandRange(ID_CREATE_ADDON);
}

void CVAddOnsViewInfo::OnBnClickedPbCreateAddOnGroup()
{
    if (FillContext(m_tree.GetSelectedItem()))
        OnCommandRange(ID_CREATE_ADDON_GROUP);
}

// The common entry of the menu and the two create buttons, working on the record that FillContext
// has left. Commands without a server end here, before any dialog opens.
void CVAddOnsViewInfo::OnCommandRange(UINT id)
{
    if (m_usServerId == 0 || m_usServerId == 255)
        return;
    // The two create commands also work on an empty record; all others need a group, template or
    // entry to act on.
    if (id != ID_CREATE_ADDON && id != ID_CREATE_ADDON_GROUP &&
        (m_context.kind < eKindGroup || m_context.kind > eKindEntry))
        return;
    switch (id) {
    case ID_CREATE_ADDON:
        DoCreateAddOn();
        break;
    case ID_CREATE_ADDON_GROUP:
        DoCreateAddOnGroup();
        break;
    case ID_ADD_ENTRY:
        DoAddOrInsertEntry(false);
        break;
    case ID_INSERT_ENTRY:
        DoAddOrInsertEntry(true);
        break;
    case ID_MOVE_ENTRY_DOWN:
    case ID_MOVE_ENTRY_UP:
    case ID_MOVE_ENTRY_TO_BOTTOM:
    case ID_MOVE_ENTRY_TO_TOP:
        DoMoveEntry(id);
        break;
    case ID_RENAME:
        // This only opens the edit box. The write happens in EndLabelEdit, after the user has
        // confirmed the new text.
        if (m_context.kind == eKindGroup || IsDraft(m_context.templ))
            EditLabel(m_context.item);
        break;
    case ID_REMOVE:
        DoRemove();
        break;
    case ID_PUBLISH:
        DoPublish();
        break;
    case ID_PROPERTIES:
        DoProperties();
        break;
    default:
        break;
    }
}

void CVAddOnsViewInfo::FocusTree()
{
    // Does nothing while the tree has no window.
    if (m_tree.GetSafeHwnd())
        m_tree.SetFocus();
}

// The names come from all templates of the server, including those the filters hide. Pass the id
// of the template being edited as skip, or its own unchanged name would count as taken; pass null
// for a new one.
std::set<std::wstring> CVAddOnsViewInfo::TemplateNames(const CUUID* skip) const
{
    std::set<std::wstring> names;
    for (const CVQZTemplate& templ : m_setAllTemplates)
        if (!skip || templ.GetID() != *skip)
            names.insert(ToTreeText(templ.GetName()));
    return names;
}

std::set<std::wstring> CVAddOnsViewInfo::GroupNames(const CUUID* skip) const
{
    // The local group's name is put in from the start, so no real group can be given the name the
    // tree uses for "<ungrouped>".
    std::set<std::wstring> names{kUngroupedName};
    for (const CVQZTemplateGroup& group : m_setAllGroups)
        if (!skip || group.GetID() != *skip)
            names.insert(ToTreeText(group.GetName()));
    return names;
}

std::set<std::wstring> CVAddOnsViewInfo::EntryNames(const CVQZTemplate& templ, const CUUID* skip)
{
    std::set<std::wstring> names;
    // A position that yields no entry is passed over. The skipped id is that of the entry being
    // edited, which may keep its own name.
    for (std::size_t index = 0; index < templ.SizeOfSubEntries(); ++index)
        if (const CVQZTemplateEntry* entry = templ.GetSubEntry(index); entry && (!skip || entry->GetID() != *skip))
            names.insert(ToTreeText(entry->GetName()));
    return names;
}

// One more than the largest sort id in the group, so a new template goes last: ids 1, 2 and 5 give
// 6. The search starts at 0, so an empty group, or one with only negative ids, gives 1. Gaps are
// not filled.
std::int32_t CVAddOnsViewInfo::NextTemplateSortId(const CUUID& groupId) const
{
    std::int32_t largest = 0;
    for (const CVQZTemplate& templ : m_setAllTemplates)
        if (templ.GetGroupID() == groupId)
            largest = std::max(largest, templ.GetSortID());
    return std::max(largest + 1, 1);
}

// Same rule as for templates, taken over all groups of the server: ids 1 and 3 give 4, no groups
// give 1.
std::int32_t CVAddOnsViewInfo::NextGroupSortId() const
{
    std::int32_t largest = 0;
    for (const CVQZTemplateGroup& group : m_setAllGroups)
        largest = std::max(largest, group.GetSortID());
    return std::max(largest + 1, 1);
}

// Starts from an empty user-defined draft with a null id and a null group, which means ungrouped
// until a group is found below. The sort id is left to AddTemplate, which knows the group the
// dialog returned.
void CVAddOnsViewInfo::DoCreateAddOn()
{
    CVQZTemplate given(CUUID(), std::string(), 0, NVQZAddons::eStageDraft, NVQZAddons::eTemplateTypeUserDefined,
                       CTimeVQZA(), 0, std::string(), CUUID(), false, false, CVQZTemplateData());
    // The group of the object the command was given on, else of the caret item.
    const CVQZTemplateGroup* group = m_context.group;
    const CVQZTemplate* templ = m_context.templ;
    std::uint32_t kind = m_context.kind;
    // The record is empty when the menu was opened beside the items; the selected item then
    // decides the group.
    if (!m_context.item) {
        GetItemInfo(m_tree.GetSelectedItem(), &kind, &templ, nullptr, &group, nullptr, nullptr);
    }
    // A template or an entry passes on the group of its template, so the new add-on becomes a
    // sibling. The local group passes on its null id and leaves the add-on ungrouped.
    if (kind == eKindGroup && group)
        given.GetValues().SetGroupID(group->GetID());
    else if ((kind == eKindTemplate || kind == eKindEntry) && templ)
        given.GetValues().SetGroupID(templ->GetGroupID());

    const std::set<std::wstring> names = TemplateNames(nullptr);
    // Ends when the user cancels or the add succeeds. After a failed add, which has already been
    // reported, the dialog opens again with what the user had entered.
    for (;;) {
        CVQZTemplate edited;
        if (!RunTemplateDialog(given, names, edited))
            break;
        // The new add-on starts as a draft, so a filter on another stage would hide it. The switch
        // comes before the add so that the filter already fits when the server's notification
        // brings the template.
        if (m_uiStageFilter != kFilterAll && m_uiStageFilter != NVQZAddons::eStageDraft)
            SetStageFilter(NVQZAddons::eStageDraft);
        if (AddTemplate(edited))
            break;
        given = edited;
    }
    FocusTree();
}

void CVAddOnsViewInfo::DoCreateAddOnGroup()
{
    CVQZTemplateGroup given(CUUID(), std::string(), 0, CUUID());
    const std::set<std::wstring> names = GroupNames(nullptr);
    // The same retry as for add-ons: a failed add reopens the dialog with the entered values. Id
    // and sort id are not set here but in AddTemplateGroup.
    for (;;) {
        CVQZTemplateGroup edited;
        if (!RunGroupDialog(given, names, edited))
            break;
        if (AddTemplateGroup(edited))
            break;
        given = edited;
    }
    FocusTree();
}

void CVAddOnsViewInfo::DoAddOrInsertEntry(bool insert)
{
    const CVQZTemplate* templ = m_context.templ;
    // Adding works from a draft template or any of its entries. Inserting also needs the entry
    // whose position the new one takes.
    if (!IsDraft(templ) || m_context.kind == eKindGroup ||
        (insert && (m_context.kind != eKindEntry || !m_context.entry)))
        return;
    // Looked up before the dialog opens, so the user does not fill in an entry that has no place
    // to go. It stays 0 and unused when adding.
    std::size_t index = 0;
    if (insert && !templ->GetSubEntryIndex(m_context.entry->GetID(), index)) {
        ShowMessage(L"Could not find the index!", MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    CVQZTemplateEntry edited;
    // The dialog starts from a default entry and gets all entry names of the template as taken,
    // with none skipped because the entry is new.
    if (!RunEntryDialog(eAddOnDlgModeEdit, ToTreeText(templ->GetName()), CVQZTemplateEntry(),
                        EntryNames(*templ, nullptr), edited))
        return;
    // The view's template is never changed directly. The edit goes into a copy, the whole copy is
    // written, and the view follows when the notification arrives. If the copy refuses the entry,
    // nothing is sent.
    CVQZTemplate copy(*templ);
    if (!(insert ? copy.InsertSubEntry(index, edited) : copy.AddSubEntry(edited))) {
        ShowMessage(L"An entry with this name does already exist!", MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    FocusTree();
    UpdateTemplate(copy);
}

// An entry's position is part of its template, so a move rewrites the whole template from a
// changed copy.
void CVAddOnsViewInfo::DoMoveEntry(UINT id)
{
    const CVQZTemplate* templ = m_context.templ;
    if (m_context.kind != eKindEntry || !m_context.entry || !IsDraft(templ))
        return;
    std::size_t index = 0;
    if (!templ->GetSubEntryIndex(m_context.entry->GetID(), index)) {
        ShowMessage(L"Could not find the index!", MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    CVQZTemplate copy(*templ);
    switch (id) {
    case ID_MOVE_ENTRY_DOWN:
        copy.MoveSubEntryTowardsBack(index);
        break;
    case ID_MOVE_ENTRY_UP:
        copy.MoveSubEntryTowardsFront(index);
        break;
    case ID_MOVE_ENTRY_TO_BOTTOM:
        copy.MoveSubEntryToBack(index);
        break;
    // OnCommandRange sends only the four move commands here, so what remains is the move to the
    // top.
    default:
        copy.MoveSubEntryToFront(index);
        break;
    }
    UpdateTemplate(copy);
}

void CVAddOnsViewInfo::DoRemove()
{
    const SContext c = m_context;
    // The description opens a quote before the name and leaves it open; each message below closes
    // it with its own text, so a new message has to do the same.
    std::wstring description;
    if (c.kind == eKindGroup && c.group)
        description = L"add-on group '" + ToTreeText(c.group->GetName());
    else if (c.kind == eKindTemplate && c.templ)
        description = L"add-on '" + ToTreeText(c.templ->GetName());
    else if (c.kind == eKindEntry && c.entry)
        description = L"entry '" + ToTreeText(c.entry->GetName());
    else
        return;
    if (!MayRemoveContext())
        return;
    // A draft is removed without asking for assignments. For any other stage the server is asked
    // first, and a single assigned object is enough to refuse.
    if (c.kind == eKindTemplate && !IsDraft(c.templ)) {
        std::uint32_t count = 0;
        // Without a count the removal stops, since a count of 0 after a failure would look like an
        // unused add-on. The failure has already been shown.
        if (!GetAssignedObjects(c.templ->GetID(), count))
            return;
        if (count > 0) {
            ShowMessage(L"Sorry,\nbut there are still objects assigned to the " + description +
                            L"'.\n\nIt is not possible to remove an add-on with objects assigned to it.\n\nPlease "
                            L"remove all assignments first and then try again.",
                        MB_OK | MB_ICONEXCLAMATION);
            return;
        }
    }
    // "No" is the default button, so a quick Enter does not remove anything.
    if (ShowMessage(L"Do you really want to remove the " + description + L"'?",
                    MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES) {
        FocusTree();
        return;
    }
    FocusTree();
    if (c.kind == eKindGroup) {
        RemoveTemplateGroup(c.group->GetID());
    } else if (c.kind == eKindTemplate) {
        RemoveTemplate(c.templ->GetID());
    } else {
        // There is no server call for a single entry: the template is written again without it.
        // MayRemoveContext has made sure that at least one entry remains.
        CVQZTemplate copy(*c.templ);
        copy.RemoveSubEntryByID(c.entry->GetID());
        UpdateTemplate(copy);
    }
}

// Needs only a template in the record, so it also works from an entry and then changes the stage
// of the template that holds it.
void CVAddOnsViewInfo::DoPublish()
{
    const CVQZTemplate* templ = m_context.templ;
    if (!templ)
        return;
    const std::wstring name = ToTreeText(templ->GetName());
    std::wstring question;
    // Published is the target for a draft and for every form of republishing; only an already
    // published add-on goes the other way, to retired. A stage outside the six handled ones
    // returns without a question.
    EVStage stage = NVQZAddons::eStagePublished;
    switch (templ->GetStage()) {
    case NVQZAddons::eStageDraft:
        question = L"Do you really want to publish the add-on '" + name + L"'?";
        break;
    case NVQZAddons::eStagePublished:
        question = L"Do you really want to retire the add-on '" + name + L"'?";
        stage = NVQZAddons::eStageRetired;
        break;
    case NVQZAddons::eStageRetired:
    case NVQZAddons::eStageImported:
    case NVQZAddons::eStageCopied:
    case NVQZAddons::eStageFromArchive:
        question = L"Do you really want to republish the add-on '" + name + L"'?";
        break;
    default:
        return;
    }
    if (ShowMessage(question, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) == IDYES) {
        CVQZTemplate copy(*templ);
        copy.GetValues().SetStage(stage);
        UpdateTemplate(copy);
    }
    FocusTree();
}

void CVAddOnsViewInfo::DoProperties()
{
    const SContext c = m_context;
    if (c.kind == eKindEntry && c.templ && c.entry) {
        CVQZTemplateEntry edited;
        // The stage of the template decides the dialog's mode through GetEditModeForStage, so a
        // draft's entry opens in a different mode from a published one's. The entry's own name is
        // skipped among the taken ones so that it can be kept.
        if (RunEntryDialog(GetEditModeForStage(c.templ->GetStage()), ToTreeText(c.templ->GetName()), *c.entry,
                           EntryNames(*c.templ, &c.entry->GetID()), edited)) {
            FocusTree();
            CVQZTemplate copy(*c.templ);
            // A failed write of an entry is reported but the dialog does not open again, unlike
            // the template and group dialogs below.
            if (copy.ReplaceSubEntry(edited))
                UpdateTemplate(copy);
        }
    } else if (c.kind == eKindTemplate && c.templ) {
        const std::set<std::wstring> names = TemplateNames(&c.templ->GetID());
        CVQZTemplate given(*c.templ);
        // Runs until the user cancels or the update succeeds; the short-circuit keeps a cancelled
        // dialog from writing. After a failure the next round starts from the user's last values
        // and not from the stored ones.
        for (;;) {
            CVQZTemplate edited;
            if (!RunTemplateDialog(given, names, edited) || UpdateTemplate(edited))
                break;
            given = edited;
        }
    } else if (c.kind == eKindGroup && c.group && !c.group->GetID().IsNull()) {
        const std::set<std::wstring> names = GroupNames(&c.group->GetID());
        CVQZTemplateGroup given(*c.group);
        for (;;) {
            CVQZTemplateGroup edited;
            if (!RunGroupDialog(given, names, edited) || UpdateTemplateGroup(edited))
                break;
            given = edited;
        }
    }
    FocusTree();
}

// ---- Dialogs and boxes ----

bool CVAddOnsViewInfo::RunTemplateDialog(const CVQZTemplate& given, const std::set<std::wstring>& takenNames,
                                         CVQZTemplate& edited)
{
    CVAddOnsDlg dialog(&m_setAllGroups, &given, &takenNames, this);
    // Both OK and an object are needed. On false, edited is left untouched, so callers must look
    // at it only after true; the two dialogs below follow the same rule.
    if (dialog.DoModal() != IDOK || !dialog.GetWorkingCopy())
        return false;
    // Copied out because the dialog object ends with this method.
    edited = *dialog.GetWorkingCopy();
    return true;
}

bool CVAddOnsViewInfo::RunEntryDialog(EAddOnDlgMode mode, const std::wstring& templateName,
                                      const CVQZTemplateEntry& given, const std::set<std::wstring>& takenNames,
                                      CVQZTemplateEntry& edited)
{
    CVAddOnsDlgField dialog(mode, templateName, given, &takenNames, this);
    if (dialog.DoModal() != IDOK || !dialog.GetEditedEntry())
        return false;
    edited = *dialog.GetEditedEntry();
    return true;
}

bool CVAddOnsViewInfo::RunGroupDialog(const CVQZTemplateGroup& given, const std::set<std::wstring>& takenNames,
                                      CVQZTemplateGroup& edited)
{
    CVAddOnsGroupDlg dialog(&given, &takenNames, this);
    if (dialog.DoModal() != IDOK || !dialog.GetEditedGroup())
        return false;
    edited = *dialog.GetEditedGroup();
    return true;
}

int CVAddOnsViewInfo::ShowMessage(const std::wstring& text, UINT type)
{
    return ShowAppMessageBox(text.c_str(), nullptr, type, 0);
}

// ---- Server operations ----

bool CVAddOnsViewInfo::CheckNameOnServer(const CKezDbI& session, const SUserTableDescription& table,
                                         std::uint32_t column, const std::string& name, const std::wstring& takenText)
{
    // The name goes into the statement only as a quoted literal.
    std::string statement;
    // Asks only for the name column of rows with exactly this name. The dialogs check against the
    // view's own sets; this check goes to the server's table, where a name may exist that has not
    // reached the view. If no statement can be built, the add goes on.
    if (!CRowUserTablesGeneric::BuildSelectStatement(statement, table, {column},
                                                     {SDBFieldCondition(SDBFieldValue(column, name))}))
        return true;
    CVDBEngine engine(&session);
    CVDBResult result;
    engine.ExecuteRQLStatementAndGetDBResult(statement.c_str(), result, 10, 30000, nullptr, nullptr, false, false);
    // Only a valid first row proves the name taken. An empty result, which a failed query may also
    // give, lets the add continue, and the add call then reports its own errors.
    if (!result.empty() && result.front().GetEState() == CVDBRow::kStateValid) {
        ShowMessage(takenText, MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    return true;
}

bool CVAddOnsViewInfo::AddTemplate(CVQZTemplate& templ)
{
    if (m_usServerId == 0 || m_usServerId == 255)
        return false;
    // One session serves both the name check and the add, which is why this does not go through
    // CallOnServer.
    CSession session(m_usServerId, L"CVAddOnsViewInfo::AddTemplate");
    if (!session.Get()) {
        ShowMessage(L"Failed to acquire session!\n\nThe add-on could not be added!", MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    if (!CheckNameOnServer(*session.Get(), CRowSysAddOnTemplate::GetDescription(), CRowSysAddOnTemplate::eColName,
                           templ.GetName(),
                           L"An add-on with the name '" + ToTreeText(templ.GetName()) +
                               L"'\ndoes already exist.\nPlease choose another name."))
        return false;
    // Computed from the group the template has now, since the user may have chosen another one in
    // the dialog. It is written into the caller's object, so a retry passes through here again and
    // gets a fresh value.
    templ.GetValues().SetSortID(NextTemplateSortId(templ.GetGroupID()));
    CVDBConstants::DBERROR error;
    const EVErrorCode code = NVQZAddons::AddTemplate(session.Get(), templ, error);
    if (code != NVQZAddons::eErrorSuccess) {
        CVAssignedAddOnsView::ShowAddOnError(L"An error occurred while trying to add an add-on!", code, error);
        return false;
    }
    return true;
}

bool CVAddOnsViewInfo::AddTemplateGroup(CVQZTemplateGroup& group)
{
    if (m_usServerId == 0 || m_usServerId == 255)
        return false;
    CSession session(m_usServerId, L"CVAddOnsViewInfo::AddTemplateGroup");
    if (!session.Get()) {
        ShowMessage(L"Failed to acquire session!\n\nThe add-on group could not be added!", MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    if (!CheckNameOnServer(*session.Get(), CRowSysAddOnTemplateGroup::GetDescription(),
                           CRowSysAddOnTemplateGroup::eColGroupName, group.GetName(),
                           L"An add-on group with the name '" + ToTreeText(group.GetName()) +
                               L"'\ndoes already exist.\nPlease choose another name."))
        return false;
    // Number and id are both given here, since the library call below takes finished groups as a
    // set and not one new group.
    group.SetSortID(NextGroupSortId());
    UUID uuid{};
    group.SetID(UuidCreate(&uuid) == RPC_S_OK ? CUUID(uuid) : CUUID());
    // The library takes the complete set of groups, so the new one is added to a copy of all known
    // ones. Passing the new group alone would amount to dropping the others, as
    // RemoveTemplateGroup removes a group by leaving it out.
    std::set<CVQZTemplateGroup> groups = m_setAllGroups;
    groups.insert(group);
    CVDBConstants::DBERROR error;
    const EVErrorCode code = NVQZAddons::UpdateGroups(session.Get(), groups, error, &m_setAllTemplates);
    if (code != NVQZAddons::eErrorSuccess) {
        CVAssignedAddOnsView::ShowAddOnError(L"An error occurred while trying to add an add-on group!", code, error);
        return false;
    }
    return true;
}

bool CVAddOnsViewInfo::UpdateTemplate(const CVQZTemplate& templ)
{
    if (m_usServerId == 0 || m_usServerId == 255)
        return false;
    return CallOnServer(L"CVAddOnsViewInfo::UpdateTemplate",
                        L"Failed to acquire session!\n\nThe add-on could not be updated!",
                        L"An error occurred while trying to update the add-on!",
                        [&](const CKezDbI* session, CVDBConstants::DBERROR& error) {
                            return NVQZAddons::UpdateTemplate(session, templ, error);
                        });
}

bool CVAddOnsViewInfo::CallOnServer(const std::wstring& purpose, const std::wstring& noSessionText,
                                    const std::wstring& failureText, const ServerCall& call)
{
    // The server id is not tested here; every operation that leads here has refused 0 and 255
    // before. The call runs before this method returns, so the callers' lambdas may capture their
    // arguments by reference.
    CSession session(m_usServerId, purpose);
    if (!session.Get()) {
        ShowMessage(noSessionText, MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    CVDBConstants::DBERROR error;
    const EVErrorCode code = call(session.Get(), error);
    if (code != NVQZAddons::eErrorSuccess) {
        CVAssignedAddOnsView::ShowAddOnError(failureText, code, error);
        return false;
    }
    return true;
}

bool CVAddOnsViewInfo::UpdateGroupsOnServer(const std::set<CVQZTemplateGroup>& groups, const std::wstring& purpose,
                                            const std::wstring& noSessionText, const std::wstring& failureText)
{
    // The set has to hold every group that is to remain, not only the changed ones.
    return CallOnServer(purpose, noSessionText, failureText,
                        [&](const CKezDbI* session, CVDBConstants::DBERROR& error) {
                            return NVQZAddons::UpdateGroups(session, groups, error, &m_setAllTemplates);
                        });
}

bool CVAddOnsViewInfo::UpdateTemplateGroup(const std::vector<CVQZTemplateGroup>& groups)
{
    if (m_usServerId == 0 || m_usServerId == 255)
        return false;
    // Nothing to change counts as success and takes no session.
    if (groups.empty())
        return true;
    std::set<CVQZTemplateGroup> all = m_setAllGroups;
    for (const CVQZTemplateGroup& group : groups) {
        // Erase and insert replace the group, because inserting into a std::set leaves an equal
        // element as it is. An erase count of 0 means that the view does not know the group; the
        // whole update is then given up before anything is written.
        if (all.erase(group) == 0)
            return false;
        all.insert(group);
    }
    const std::wstring kindWord = groups.size() > 1 ? L"add-on groups" : L"add-on group";
    return UpdateGroupsOnServer(all, L"CVAddOnsViewInfo::UpdateTemplateGroup",
                                L"Failed to acquire session!\n\nThe " + kindWord + L" could not be updated!",
                                L"An error occurred while trying to update the " + kindWord + L"!");
}

bool CVAddOnsViewInfo::UpdateTemplateGroup(const CVQZTemplateGroup& group)
{
    return UpdateTemplateGroup(std::vector<CVQZTemplateGroup>{group});
}

void CVAddOnsViewInfo::RemoveTemplate(const CUUID& templateId)
{
    if (m_usServerId == 0 || m_usServerId == 255)
        return;
    CallOnServer(L"CVAddOnsViewInfo::RemoveTemplate", L"Failed to acquire session!\n\nThe add-on could not be removed!",
                 L"An error occurred while trying to remove the add-on!",
                 [&](const CKezDbI* session, CVDBConstants::DBERROR& error) {
                     return NVQZAddons::RemoveTemplate(session, templateId, error);
                 });
}

void CVAddOnsViewInfo::RemoveTemplateGroup(const CUUID& groupId)
{
    if (m_usServerId == 0 || m_usServerId == 255)
        return;
    // Removal means writing the set without the group. The temporary built from the id serves only
    // as a search key; a group the view does not know is left alone without a server call.
    std::set<CVQZTemplateGroup> rest = m_setAllGroups;
    if (rest.erase(CVQZTemplateGroup(groupId)) == 0)
        return;
    UpdateGroupsOnServer(rest, L"CVAddOnsViewInfo::RemoveTemplateGroup",
                         L"Failed to acquire session!\n\nThe add-on group could not be removed!",
                         L"An error occurred while trying to remove the add-on group!");
}

bool CVAddOnsViewInfo::GetAssignedObjects(const CUUID& templateId, std::uint32_t& count)
{
    // Also 0 after a failure, so a caller must test the return value before it reads 0 as "no
    // objects".
    count = 0;
    if (m_usServerId == 0 || m_usServerId == 255)
        return false;
    return CallOnServer(
        L"CVAddOnsViewInfo::GetAssignedObjects",
        L"Failed to acquire session!\n\nThe number of objects using this add-on could not be calculate!\n\n"
        L"It is therefore not possible right now to remove the add-on.",
        L"An error occurred while trying to calculate the number of objects using this add-on.\n\nIt is therefore "
        L"not possible right now to remove the add-on.",
        [&](const CKezDbI* session, CVDBConstants::DBERROR& error) {
            return NVQZAddons::GetAssignedObjects(session, templateId, count, error);
        });
}

// ---- Renaming in the tree ----

bool CVAddOnsViewInfo::EditLabel(HTREEITEM item)
{
    if (!item)
        return false;
    // A tree view control starts a label edit only while it has the focus. OnTvnBeginlabeledit
    // then decides whether the edit may open, and a refusal makes this return false.
    m_tree.SetFocus();
    return m_tree.EditLabel(item) != FALSE;
}

// A result of 1 refuses the edit and is set first, so every early return refuses; only the end of
// the method sets 0. The checks stand here and not just at the rename command, because the tree
// can also start an edit by itself.
void CVAddOnsViewInfo::OnTvnBeginlabeledit(NMHDR* pNMHDR, LRESULT* pResult)
{
    *pResult = 1;
    const auto* info = reinterpret_cast<NMTVDISPINFOW*>(pNMHDR);
    HTREEITEM item = info->item.hItem;
    std::uint32_t kind = eKindNone;
    const CVQZTemplate* templ = nullptr;
    const CVQZTemplateEntry* entry = nullptr;
    const CVQZTemplateGroup* group = nullptr;
    if (!GetItemInfo(item, &kind, &templ, &entry, &group, nullptr, nullptr) || m_bLabelEditOpen)
        return;
    // For an entry templ is the template that holds it, so the draft rule covers templates and
    // entries alike.
    if (kind == eKindGroup ? group->GetID().IsNull() : !IsDraft(templ))
        return;
    // After a rejected name the edit starts again from what the user typed. EndLabelEdit leaves
    // that text in the item itself for an entry and in m_pendingLabelText for a group or template.
    // Otherwise a group or template starts from its stored name.
    std::wstring start;
    if (kind == eKindEntry)
        start = m_tree.GetItemText(item);
    else if (m_pendingLabelText)
        start = *m_pendingLabelText;
    else
        start = ToTreeText(kind == eKindGroup ? group->GetName() : templ->GetName());
    m_tree.SetItemText(item, start.c_str());
    // Used up by this edit, so the next one starts from the stored name again.
    m_pendingLabelText.reset();
    m_bLabelEditOpen = true;
    m_bLabelEditConfirmed = false;
    *pResult = 0;
}

// The result of 0 keeps the tree from taking the typed text by itself; EndLabelEdit alone decides
// which text the item gets.
void CVAddOnsViewInfo::OnTvnEndlabeledit(NMHDR* pNMHDR, LRESULT* pResult)
{
    *pResult = 0;
    const auto* info = reinterpret_cast<NMTVDISPINFOW*>(pNMHDR);
    // The text is null when the edit was cancelled. Text without the confirmed flag counts as
    // cancelled too, and EndLabelEdit gets null for both.
    const bool confirmed = m_bLabelEditConfirmed && info->item.pszText;
    // Both flags are reset before EndLabelEdit runs, since it may ask for a new edit and
    // OnTvnBeginlabeledit refuses one while the open flag is set.
    m_bLabelEditOpen = false;
    m_bLabelEditConfirmed = false;
    const std::wstring text = info->item.pszText ? std::wstring(info->item.pszText) : std::wstring();
    EndLabelEdit(info->item.hItem, confirmed ? &text : nullptr);
}

// A null text means cancelled. The return is true only when the new name was written; unchanged,
// empty, taken and failed names all give false, but only empty and taken ones open the edit again.
bool CVAddOnsViewInfo::EndLabelEdit(HTREEITEM item, const std::wstring* text)
{
    m_pendingLabelText.reset();
    std::uint32_t kind = eKindNone;
    const CVQZTemplate* templ = nullptr;
    const CVQZTemplateEntry* entry = nullptr;
    const CVQZTemplateGroup* group = nullptr;
    if (!GetItemInfo(item, &kind, &templ, &entry, &group, nullptr, nullptr))
        return false;
    const std::string& oldName = kind == eKindGroup   ? group->GetName()
                                 : kind == eKindEntry ? entry->GetName()
                                                      : templ->GetName();
    const std::wstring oldText = ToTreeText(oldName);
    // The comparison is made on the text as the tree shows it. Writing the old text back also
    // undoes what a rejected earlier attempt left in the item.
    if (!text || *text == oldText) {
        m_tree.SetItemText(item, oldText.c_str());
        return false;
    }
    if (text->empty()) {
        ShowMessage(kind == eKindGroup   ? L"The add on group name must not be empty!"
                    : kind == eKindEntry ? L"The add on entry name must not be empty!"
                                         : L"The add on name must not be empty!",
                    MB_OK | MB_ICONEXCLAMATION);
        // An empty string in m_pendingLabelText is not the same as no value: it makes the next
        // edit open blank, while no value would bring the stored name back.
        if (kind == eKindEntry)
            m_tree.SetItemText(item, L"");
        else
            m_pendingLabelText = std::wstring();
        RestartLabelEdit(item);
        return false;
    }
    const std::string newName = ToLibraryText(*text);
    // No id is skipped, because the object's own unchanged name has already returned above. Group
    // and template names are compared exactly, so changing only the case of a name counts as a new
    // name.
    const bool taken = kind == eKindGroup   ? GroupNames(nullptr).contains(*text)
                       : kind == eKindEntry ? templ->ExistsSubEntryName(newName)
                                            : TemplateNames(nullptr).contains(*text);
    if (taken) {
        m_tree.SetItemText(item, text->c_str());
        ShowMessage(kind == eKindGroup   ? L"An add on group with this name does already exist!"
                    : kind == eKindEntry ? L"An add on entry with this name does already exist!"
                                         : L"An add on with this name does already exist!",
                    MB_OK | MB_ICONEXCLAMATION);
        if (kind != eKindEntry)
            m_pendingLabelText = *text;
        RestartLabelEdit(item);
        return false;
    }
    bool written = false;
    if (kind == eKindGroup) {
        CVQZTemplateGroup copy(*group);
        copy.SetName(newName);
        written = UpdateTemplateGroup(copy);
    } else if (kind == eKindTemplate) {
        CVQZTemplate copy(*templ);
        copy.GetValues().SetName(newName);
        written = UpdateTemplate(copy);
    } else {
        // The entry is found by its old name in a copy of the template, and the whole template is
        // written. If the old name is not found, the server is not called.
        CVQZTemplateEntry renamed(*entry);
        renamed.SetName(newName);
        CVQZTemplate copy(*templ);
        written = copy.ReplaceSubEntryByName(oldName, renamed) && UpdateTemplate(copy);
    }
    // The new name comes back with the server's notification; until then the entered text shows.
    m_tree.SetItemText(item, written ? text->c_str() : oldText.c_str());
    return written;
}

void CVAddOnsViewInfo::RestartLabelEdit(HTREEITEM item)
{
    // Posted and not called directly, because the tree is still inside its end-of-edit
    // notification. The new edit starts from OnEditLabel once that has returned.
    PostMessage(CLabelEdit::m_stcuiMessageIdEditLabel, reinterpret_cast<WPARAM>(item), 0);
}

LRESULT CVAddOnsViewInfo::OnEditLabel(WPARAM wParam, LPARAM lParam)
{
    // The message carries the item in wParam and nothing in lParam. Anything else is answered with
    // 1 and starts no edit.
    if (wParam == 0 || lParam != 0)
        return 1;
    EditLabel(reinterpret_cast<HTREEITEM>(wParam));
    return 0;
}
