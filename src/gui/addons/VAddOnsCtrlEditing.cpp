// What the value editor does when the user edits, and the results it yields.

#include "gui/addons/VAddOnsCtrl.h"

#include "base/journal/ExchangeXml.h"
#include "base/platform/dbcommon/VQZAddonTokens.h"
#include "base/utilities/KezDebug.h"
#include "base/utilities/TextConversion.h"
#include "gui/addons/EditXML.h"
#include "gui/addons/IsoDateTime.h"
#include "gui/addons/UserTablesAutoFormEdit.h"
#include "gui/addons/VAssignedAddOnsInterface.h"
#include "gui/controls/DlgAskExtended.h"
#include "gui/controls/EditUUIDDropable.h"
#include "gui/controls/KezDbManagerApp.h"
#include "gui/controls/PersistentWaitCursor.h"
#include "gui/controls/SpecialComboBox.h"
#include "gui/platform/ui/CheckButton.h"
#include "gui/platform/ui/ComboBoxDefs.h"
#include "gui/platform/ui/CommonDialogs.h"
#include "gui/platform/ui/ControlDefs.h"
#include "gui/platform/ui/DateTimeCtrl.h"
#include "gui/platform/ui/WindowDefs.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace {

using CColorDateTime = CColorCtrl<CFontCtrl<CDateTimeCtrl>>;

// The notification code of a click (BN_CLICKED).
constexpr UINT kButtonClicked = 0;

// A control that is missing or is no check button counts as unchecked, because dynamic_cast on
// null gives null too. Callers can therefore pass the result of GetItemControl directly.
int CheckOf(CWnd* control)
{
    auto* check = dynamic_cast<CCheckButton*>(control);
    return check ? check->GetCheck() : static_cast<int>(BST_UNCHECKED);
}

// A UUID field whose entry button shows the object's properties.
bool IsUUIDField(const CWnd* control)
{
    // The null test comes first because typeid on a dereferenced null pointer throws. Comparing
    // typeid matches exactly these two classes, so a class derived from them is not treated as a
    // UUID field.
    return control &&
           (typeid(*control) == typeid(CEditUUIDDropable) || typeid(*control) == typeid(CSpecialUUIDDropableComboBox));
}

// Puts a stored text into whichever kind of control the entry has. The specific types are tested
// first, and any other window simply gets the text.
void ShowText(CWnd* control, const std::wstring& text)
{
    if (auto* picker = dynamic_cast<CColorDateTime*>(control)) {
        SYSTEMTIME time{};
        // An empty text, or one that does not parse as an ISO date, leaves the picker without a
        // date instead of showing a wrong one.
        if (!text.empty() && ParseIsoDateTime(kez::utils::WideToUtf8(text), time))
            picker->SetTime(&time);
        else
            picker->SetTime(nullptr);
    } else if (auto* combo = dynamic_cast<CComboBox*>(control)) {
        // A text found in the list is selected there. Otherwise the result is negative and the
        // text goes into the edit part, so a value outside the list is still shown.
        const int index = ComboBoxFindStringExactCS(combo, text.c_str(), false);
        if (index >= 0)
            combo->SetCurSel(index);
        else
            combo->SetWindowTextW(text.c_str());
    } else if (control) {
        control->SetWindowTextW(text.c_str());
    }
}

void Colour(CVAddOnsCtrl::CLabel* label, COLORREF colour)
{
    if (label)
        label->SetTextColor(colour);
}

// The reason follows directly after the quoted path, so it has to continue that sentence, as in
// "is larger than 16 MB!".
std::wstring FileOpenFailure(const std::wstring& path, const std::wstring& reason)
{
    return L"Failed to load a file!\n\nReason:\nThe specified file\n'" + path + L"'\n" + reason;
}

} // namespace

// ---- Entry records ----

bool CVAddOnsCtrl::SEntryControls::UpdateModified()
{
    // Compares what the field holds now with initialText. With the initial text "10", typing "12"
    // sets the flag and answers true, going on to "123" answers false because the flag stays set,
    // and returning to "10" clears it and answers true again. OnValueChanged relies on this to
    // update the template and group at transitions only.
    std::wstring current;
    // GetControlText yields the stored form, so initialText has to be kept in that form as well. A
    // date in another notation would count as a change.
    GetControlText(value, current);
    const std::uint8_t now = current != initialText ? 1 : 0;
    if (now == modified)
        return false;
    modified = now;
    Colour(label, modified ? kModifiedColor : kNoColor);
    return true;
}

// With restore the field goes back to initialText. Without it the current content becomes the new
// initialText, which is how changes are accepted. Both ways end with the flag cleared and the
// label in its normal colour.
void CVAddOnsCtrl::SEntryControls::Reset(bool restore)
{
    if (!modified)
        return;
    if (!restore)
        GetControlText(value, initialText);
    Colour(label, kNoColor);
    if (restore)
        ShowText(value, initialText);
    modified = 0;
}

void CVAddOnsCtrl::SEntryControls::SetText(const std::wstring& text)
{
    // The initial text is replaced before the control is touched, so a change notification raised
    // by ShowText compares against the new text and not the previous one.
    initialText = text;
    ShowText(value, text);
}

// ---- Notifications of the rows ----

LRESULT CVAddOnsCtrl::OnNotify(WPARAM /*wParam*/, LPARAM lParam)
{
    // Answers 1 when one of the handlers dealt with the notification. A notification without an
    // identity or without a row cannot be assigned to an entry or template and is dropped.
    const CFTNControlCommandInfo* info = CFTNControlCommandInfo::FromNotify(reinterpret_cast<const NMHDR*>(lParam));
    if (!info || !info->GetIdentity() || !info->pItem)
        return 0;
    return OnControlCommand(*info) ? 1 : 0;
}

bool CVAddOnsCtrl::OnControlCommand(const CFTNControlCommandInfo& info)
{
    // A row's control may report through a notification header or through a plain command code;
    // the header's code wins when there is one.
    const UINT code = info.pControlHeader ? info.pControlHeader->code : info.uiControlCode;
    // The click code is 0, so the test for a missing header is needed as well: a header that
    // carries code 0 is not a click.
    if (code == kButtonClicked && !info.pControlHeader) {
        switch (info.uiControlId) {
        case eIdTemplateCheck:
            return OnTemplateCheckClicked(info.pItem);
        case eIdEntryXmlButton:
            return OnXMLButtonClicked(info.pItem);
        case eIdEntryButton:
            return OnEntryButtonClicked(info.pItem);
        default:
            return false;
        }
    }
    // At this moment a combo box still has the previous text in its edit part. The chosen list
    // text is copied there first, since OnValueChanged reads the field's text and would otherwise
    // compare the old value. A negative index means nothing is selected, and the text stays.
    if (code == CBN_SELCHANGE && info.uiControlId == eIdEntryValue) {
        if (auto* combo = dynamic_cast<CComboBox*>(info.pControlWnd)) {
            const int index = combo->GetCurSel();
            if (index >= 0) {
                std::wstring text;
                combo->GetLBText(index, text);
                combo->SetWindowTextW(text.c_str());
            }
        }
        return OnValueChanged(info.pItem);
    }
    if ((code == CBN_EDITCHANGE || code == EN_CHANGE || code == DTN_DATETIMECHANGE) &&
        info.uiControlId == eIdEntryValue)
        return OnValueChanged(info.pItem);
    return false;
}

// The item data is the address of a UUID, which must stay alive as long as the row. Comparing the
// record's row with the given one rejects a template or group row, or a record that belongs to
// another row, even if the id is found. TemplateOfRow and GroupOfRow work the same way on their
// own maps.
CVAddOnsCtrl::SEntryControls* CVAddOnsCtrl::EntryOfRow(CVFlexTreeItem* row)
{
    const std::uint64_t data = row ? GetItemData(row) : 0;
    if (!data)
        return nullptr;
    const auto found = m_entries.find(*reinterpret_cast<const CUUID*>(data));
    return found != m_entries.end() && found->second.row == row ? &found->second : nullptr;
}

CVAddOnsCtrl::STemplateState* CVAddOnsCtrl::TemplateOfRow(CVFlexTreeItem* row)
{
    const std::uint64_t data = row ? GetItemData(row) : 0;
    if (!data)
        return nullptr;
    const auto found = m_templates.find(*reinterpret_cast<const CUUID*>(data));
    return found != m_templates.end() && found->second.row == row ? &found->second : nullptr;
}

CVAddOnsCtrl::SGroupState* CVAddOnsCtrl::GroupOfRow(CVFlexTreeItem* row)
{
    const std::uint64_t data = row ? GetItemData(row) : 0;
    if (!data)
        return nullptr;
    const auto found = m_groups.find(*reinterpret_cast<const CUUID*>(data));
    return found != m_groups.end() && found->second.row == row ? &found->second : nullptr;
}

void CVAddOnsCtrl::PostToParent(WORD code)
{
    // The message is posted, not sent, so the parent handles it after the current handler has
    // returned. With the control id 1000 and kNotifyModified, wParam is 0x87DB03E8: the id in the
    // low word, the code in the high word.
    if (CWnd* parent = GetParent())
        parent->PostMessage(WM_COMMAND, MAKEWPARAM(static_cast<WORD>(GetDlgCtrlID()), code),
                            reinterpret_cast<LPARAM>(GetSafeHwnd()));
}

// Carries a change upwards from entry to template to group, and stops at the first level whose
// state stays the same. Take a template with entries A and B: changing A marks the template and
// its group, changing B finds the template already marked, undoing A leaves it marked because of
// B, and undoing B clears it and lets the group be checked again.
bool CVAddOnsCtrl::OnValueChanged(CVFlexTreeItem* row)
{
    // ResetChanges and SetAddons write into the fields themselves; they keep the flags consistent
    // on their own, so these notifications are swallowed as handled.
    if (m_bResetting)
        return true;
    SEntryControls* controls = EntryOfRow(row);
    if (!controls)
        return false;
    if (auto* validatable = dynamic_cast<CValidatableControl*>(controls->value))
        validatable->Validate(true, true);
    // The properties button of a UUID field depends on the text just typed. This runs before the
    // early return below, because the text can change while the modified flag stays the same.
    if (controls->entryButton && IsUUIDField(controls->value))
        controls->entryButton->EnableWindow(CanEnableEntryButton(*controls) ? TRUE : FALSE);

    if (!controls->UpdateModified())
        return true;
    STemplateState* state = TemplateOfRow(GetParentItem(row));
    if (!state)
        return false;
    if (controls->modified) {
        if (state->valuesModified)
            return true;
        state->valuesModified = 1;
        return UpdateGroupModifiedState(state->row, true);
    }
    if (!state->valuesModified)
        return true;
    // One entry went back to its initial text. The template stays modified as long as any of its
    // other entries still differs.
    std::vector<CVFlexTreeItem*> siblings;
    GetChildItems(state->row, siblings);
    for (CVFlexTreeItem* sibling : siblings)
        if (const SEntryControls* other = EntryOfRow(sibling); other && other->modified)
            return true;
    state->valuesModified = 0;
    // With valuesModified cleared, this is true just for a checked box on a template that was not
    // assigned to all objects at the fill. Checking it is a change of its own, so the group stays
    // modified.
    if (IsTemplateChecked(*state))
        return true;
    return UpdateGroupModifiedState(state->row, false);
}

// True when the template's values have to be stored, which is more than a set check box: a
// template already assigned to all objects counts only once a value has changed. HasCheckedEntry
// and GetEnteredAddons depend on this meaning.
bool CVAddOnsCtrl::IsTemplateChecked(const STemplateState& state) const
{
    return CheckOf(GetItemControl(state.row, eIdTemplateCheck)) == BST_CHECKED &&
           (state.checkState != CVAssignedAddOnsInterface::eAssignedToAll || state.valuesModified);
}

// Besides a click by the user, SetAddons calls this after checking a box itself. Entries are
// enabled and the row expanded only for the checked state, so a mixed box leaves them disabled and
// collapsed.
bool CVAddOnsCtrl::OnTemplateCheckClicked(CVFlexTreeItem* row)
{
    STemplateState* state = TemplateOfRow(row);
    if (!state)
        return false;
    const int check = CheckOf(GetItemControl(row, eIdTemplateCheck));
    const bool checked = check == BST_CHECKED;
    std::vector<CVFlexTreeItem*> entries;
    GetChildItems(row, entries);
    for (CVFlexTreeItem* entryRow : entries)
        if (SEntryControls* controls = EntryOfRow(entryRow))
            EnableEntry(*controls, checked);
    ExpandItem(row, checked);
    // The button's state is compared directly with checkState, so the two must use the same
    // numbers.
    const bool differs = static_cast<std::uint32_t>(check) != state->checkState;
    Colour(dynamic_cast<CLabel*>(GetItemControl(row, eIdTemplateLabel)), differs ? kModifiedColor : kNoColor);
    // When the box is back at assigned to all, edited values decide. Example: one value was
    // changed, then the box is unchecked and checked again; the box no longer differs, but
    // valuesModified is 1, so the group remains modified.
    const bool bothChecked = checked && state->checkState == CVAssignedAddOnsInterface::eAssignedToAll;
    return UpdateGroupModifiedState(row, bothChecked ? state->valuesModified != 0 : differs);
}

// The caller must have updated the template's own state before passing false, because the loop
// below evaluates all templates of the group, including the one that triggered the call.
bool CVAddOnsCtrl::UpdateGroupModifiedState(CVFlexTreeItem* templateRow, bool changed)
{
    CVFlexTreeItem* groupRow = GetParentItem(templateRow);
    SGroupState* group = GroupOfRow(groupRow);
    if (!group)
        return false;
    if (changed) {
        if (group->modified)
            return true;
        group->modified = 1;
    } else {
        if (!group->modified)
            return true;
        // One template was changed back, which does not yet clear the group: another one in it may
        // still be changed.
        std::vector<CVFlexTreeItem*> templates;
        GetChildItems(groupRow, templates);
        for (CVFlexTreeItem* other : templates) {
            const STemplateState* state = TemplateOfRow(other);
            if (state && IsTemplateChanged(*state))
                return true;
        }
        group->modified = 0;
    }
    Colour(dynamic_cast<CLabel*>(GetItemControl(groupRow, eIdGroupLabel)), group->modified ? kModifiedColor : kNoColor);
    // The parent hears of the unmodified state only when the last modified group is cleared. The
    // modified notification has no such test, so it is posted for each group that becomes
    // modified.
    if (!changed)
        for (const auto& [id, other] : m_groups)
            if (other.modified)
                return true;
    PostToParent(changed ? kNotifyModified : kNotifyUnmodified);
    return true;
}

// Unlike IsTemplateChecked this also reports a template that was unchecked since the fill, which
// has no values to store but is a change all the same.
bool CVAddOnsCtrl::IsTemplateChanged(const STemplateState& state) const
{
    // The check box differs from the fill, or the checked template has changed values.
    const int check = CheckOf(GetItemControl(state.row, eIdTemplateCheck));
    if (check == BST_CHECKED && state.checkState == CVAssignedAddOnsInterface::eAssignedToAll)
        return state.valuesModified != 0;
    return static_cast<std::uint32_t>(check) != state.checkState || (check == BST_CHECKED && state.valuesModified);
}

// ---- Putting states back ----

void CVAddOnsCtrl::ResetTemplateChanges(STemplateState& state, bool restore)
{
    // Entries are visited while valuesModified is set, so the flag is cleared only after the loop.
    // Entry records that are not modified ignore the call.
    if (state.valuesModified) {
        std::vector<CVFlexTreeItem*> entries;
        GetChildItems(state.row, entries);
        for (CVFlexTreeItem* entryRow : entries)
            if (SEntryControls* controls = EntryOfRow(entryRow))
                controls->Reset(restore);
        state.valuesModified = 0;
    }
    auto* check = dynamic_cast<CCheckButton*>(GetItemControl(state.row, eIdTemplateCheck));
    if (check && static_cast<std::uint32_t>(check->GetCheck()) != state.checkState) {
        // Setting the check state by code raises no click, so the entries have to be enabled or
        // disabled here. Only the fully checked state enables them; a restored mixed state
        // disables them. The expansion of the row is left as it is.
        if (restore) {
            check->SetCheck(static_cast<int>(state.checkState));
            const bool checked = state.checkState == BST_CHECKED;
            std::vector<CVFlexTreeItem*> entries;
            GetChildItems(state.row, entries);
            for (CVFlexTreeItem* entryRow : entries)
                if (SEntryControls* controls = EntryOfRow(entryRow))
                    EnableEntry(*controls, checked);
        } else {
            // Accepting the changes makes the present state of the box the one later clicks are
            // compared with.
            state.checkState = static_cast<std::uint32_t>(check->GetCheck());
        }
    }
    Colour(dynamic_cast<CLabel*>(GetItemControl(state.row, eIdTemplateLabel)), kNoColor);
}

void CVAddOnsCtrl::ResetChanges(bool restore)
{
    // Restoring texts makes the fields report changes; the flag keeps OnValueChanged from marking
    // templates and groups again while they are being cleared. The parent gets no notification
    // from this, so the caller has to update its own state.
    m_bResetting = true;
    for (auto& [id, state] : m_templates)
        ResetTemplateChanges(state, restore);
    for (auto& [id, group] : m_groups) {
        group.modified = 0;
        Colour(dynamic_cast<CLabel*>(GetItemControl(group.row, eIdGroupLabel)), kNoColor);
    }
    m_bResetting = false;
}

// Shows the given add-ons as if the objects already had them: texts become initial texts and
// templates count as assigned to all. Add-ons whose template has no row are skipped, and empty
// values leave their field alone. A value without an entry record ends the whole call, with the
// earlier add-ons already shown.
void CVAddOnsCtrl::SetAddons(const std::set<CVQZAddon>& addons)
{
    m_bResetting = true;
    for (const CVQZAddon& addon : addons) {
        const auto state = m_templates.find(addon.GetTemplateID());
        if (state == m_templates.end() || !state->second.row)
            continue;
        for (const CVQZAddonEntry& value : addon.GetAddonData().GetSubEntries()) {
            if (value.GetValue().empty())
                continue;
            const auto controls = m_entries.find(value.GetID());
            if (controls == m_entries.end()) {
                m_bResetting = false;
                return;
            }
            controls->second.SetText(kez::utils::Utf8ToWide(value.GetValue()));
        }
        // This has to precede the click handler below, which compares the box with checkState and
        // would otherwise colour the template as changed.
        state->second.checkState = CVAssignedAddOnsInterface::eAssignedToAll;
        auto* check = dynamic_cast<CCheckButton*>(GetItemControl(state->second.row, eIdTemplateCheck));
        if (check && check->GetCheck() != BST_CHECKED) {
            check->SetCheck(BST_CHECKED);
            // SetCheck alone would leave the entries disabled and the row collapsed, so the
            // handler is called as if the user had clicked.
            OnTemplateCheckClicked(state->second.row);
        }
    }
    m_bResetting = false;
}

// Makes GetChangedAddons yield the assigned templates even though nothing was edited. Entry flags,
// label colours and groups stay untouched and the parent is not notified. Answers false when no
// template was assigned to all objects.
bool CVAddOnsCtrl::MarkAssignedTemplatesModified()
{
    bool any = false;
    for (auto& [id, state] : m_templates) {
        if (state.checkState == CVAssignedAddOnsInterface::eAssignedToAll) {
            state.valuesModified = 1;
            any = true;
        }
    }
    return any;
}

bool CVAddOnsCtrl::HasCheckedEntry() const
{
    return std::ranges::any_of(m_templates, [this](const auto& pair) { return IsTemplateChecked(pair.second); });
}

bool CVAddOnsCtrl::IsAnyTemplateExpanded() const
{
    return std::ranges::any_of(m_templates, [this](const auto& pair) { return IsItemExpanded(pair.second.row); });
}

// ---- Results ----

void CVAddOnsCtrl::GetEnteredAddons(std::set<CVQZAddon>& addons, bool freeText)
{
    addons.clear();
    for (const auto& [id, state] : m_templates) {
        if (!IsTemplateChecked(state))
            continue;
        // The template is looked up by its id alone. If it is not among the shown ones the call
        // ends, and add-ons inserted up to then stay in the result.
        const auto item = m_shownTemplates.find(CVQZTemplate(id));
        if (item == m_shownTemplates.end())
            return;
        // Works on a copy of the template's data, so an entry whose field is empty keeps what the
        // template data holds for it.
        CVQZAddonData data(item->GetTemplateData());
        // The loop ends at the first index for which GetSubEntry yields null.
        for (std::size_t i = 0; CVQZAddonEntry* value = data.GetSubEntry(i); ++i) {
            const auto controls = m_entries.find(value->GetID());
            if (controls == m_entries.end() || !controls->second.row || !controls->second.value)
                return;
            std::wstring text;
            controls->second.value->GetWindowText(text);
            if (text.empty())
                continue;
            value->SetValue(kez::utils::WideToUtf8(text));
            value->SetIsFreeTextSearch(freeText);
        }
        addons.insert(CVQZAddon(CUUID(), item->GetValues(), data));
    }
}

// Adds to both sets without clearing them. Unchecked templates go to removed; checked ones that
// are new or have changed values go to addons after their fields were validated. On false the sets
// may be partly filled and must not be used as a complete result.
bool CVAddOnsCtrl::GetChangedAddons(std::set<CVQZAddon>& addons, std::set<CUUID>& removed)
{
    bool valid = true;
    for (const auto& [id, state] : m_templates) {
        const int check = CheckOf(GetItemControl(state.row, eIdTemplateCheck));
        if (check == BST_UNCHECKED) {
            // Also covers the mixed case: unchecking a template that just some of the objects had
            // removes it as well. One that none had needs no removal.
            if (state.checkState != CVAssignedAddOnsInterface::eAssignedToNone)
                removed.insert(id);
            continue;
        }
        // A box still in the mixed state is skipped, so the objects keep their differing
        // assignments. A template assigned to all without changed values has nothing to store.
        if (check != BST_CHECKED ||
            (state.checkState == CVAssignedAddOnsInterface::eAssignedToAll && !state.valuesModified))
            continue;

        const auto item = m_shownTemplates.find(CVQZTemplate(id));
        if (item == m_shownTemplates.end())
            return false;
        CVQZAddonData data(item->GetTemplateData());
        for (std::size_t i = 0; i < data.SizeOfSubEntries(); ++i) {
            const auto found = m_entries.find(data.GetSubEntry(i)->GetID());
            if (found == m_entries.end())
                return false;
            SEntryControls& controls = found->second;
            std::wstring text;
            GetControlText(controls.value, text);
            bool entryValid = true;
            // A mandatory entry is recognised by its marker control. The missing value is shown in
            // the label's colour, and the search goes on so that the user sees all missing entries
            // at once.
            if (controls.mandatory && text.empty()) {
                Colour(controls.label, kMissingColor);
                entryValid = false;
            }
            if (auto* validatable = dynamic_cast<CValidatableControl*>(controls.value);
                validatable && !validatable->IsValid(true))
                entryValid = false;
            if (!entryValid) {
                // The template is opened so that the faulty field is visible.
                ExpandItem(state.row, true);
                valid = false;
                continue;
            }
            // After the first invalid entry no more values are collected, for this template or the
            // following ones, but their fields are still checked.
            if (!valid)
                continue;
            std::string xml;
            std::string title;
            std::string extension;
            // For an XML field the window text is just the file's name or path, so the document is
            // stored as the value, with title and extension in sub entries. Other fields store
            // their text.
            if (GetXMLValue(controls.value, xml, title, extension)) {
                CVQZAddonEntry* value = data.GetSubEntry(i);
                value->SetSubEntryValueByID(CVQZAddonTokens::GetFileTitleID(), title);
                value->SetSubEntryValueByID(CVQZAddonTokens::GetFileExtensionID(), extension);
                value->SetValue(xml);
            } else {
                data.SetSubEntryValue(i, kez::utils::WideToUtf8(text));
            }
        }
        if (valid)
            addons.insert(CVQZAddon(CUUID(), item->GetValues(), data));
    }
    return valid;
}

// ---- Enabling ----

void CVAddOnsCtrl::EnableEntry(SEntryControls& controls, bool enable)
{
    const BOOL flag = enable ? TRUE : FALSE;
    for (CWnd* control : {static_cast<CWnd*>(controls.label), static_cast<CWnd*>(controls.xmlButton),
                          static_cast<CWnd*>(controls.mandatory)})
        if (control)
            control->EnableWindow(flag);
    // The field of an XML entry keeps its enabled state, since its content is handled through the
    // buttons beside it.
    if (controls.value && !controls.xmlButton)
        controls.value->EnableWindow(flag);
    // CanEnableEntryButton is evaluated only when enabling, which spares the server lookup for
    // UUID fields that are being disabled.
    if (controls.entryButton)
        controls.entryButton->EnableWindow(enable && CanEnableEntryButton(controls) ? TRUE : FALSE);
}

// Entries are switched on only below a checked template, so enabling the whole control does not
// open the entries of unchecked or mixed ones.
void CVAddOnsCtrl::EnableControls(bool enable)
{
    std::vector<CVFlexTreeItem*> tops;
    GetChildItems(GetRootItem(), tops);
    for (CVFlexTreeItem* top : tops) {
        // A top row with an expand button is handled as a group with templates below it; one
        // without is handled as an entry, and the call ends if it has no entry record.
        if (ItemHasButton(top)) {
            if (CWnd* label = GetItemControl(top, eIdGroupLabel))
                label->EnableWindow(enable ? TRUE : FALSE);
            std::vector<CVFlexTreeItem*> templates;
            GetChildItems(top, templates);
            for (CVFlexTreeItem* templateRow : templates) {
                CWnd* check = GetItemControl(templateRow, eIdTemplateCheck);
                for (UINT id : {eIdTemplateCheck, eIdTemplateLabel})
                    if (CWnd* control = GetItemControl(templateRow, id))
                        control->EnableWindow(enable ? TRUE : FALSE);
                const bool entriesOn = enable && CheckOf(check) == BST_CHECKED;
                std::vector<CVFlexTreeItem*> entries;
                GetChildItems(templateRow, entries);
                for (CVFlexTreeItem* entryRow : entries) {
                    SEntryControls* controls = EntryOfRow(entryRow);
                    if (!controls)
                        break;
                    EnableEntry(*controls, entriesOn);
                }
            }
        } else {
            SEntryControls* controls = EntryOfRow(top);
            if (!controls)
                return;
            EnableEntry(*controls, enable);
        }
    }
}

// An XML entry needs a document or a path to read it from. A UUID field needs a valid text and an
// object or task known to the server. Other fields with a value control can use their button at
// any time.
bool CVAddOnsCtrl::CanEnableEntryButton(const SEntryControls& controls)
{
    if (!controls.value)
        return false;
    if (controls.xmlButton) {
        const auto* edit = dynamic_cast<const CEditXML*>(controls.value);
        return edit && (!edit->m_strXML.empty() || !edit->m_strPath.empty());
    }
    if (IsUUIDField(controls.value)) {
        auto* validatable = dynamic_cast<CValidatableControl*>(controls.value);
        // Validity is tested before the text is turned into a UUID, so the server is asked only
        // about well-formed ids. OnValueChanged comes here on each change of such a field.
        if (!validatable || !validatable->IsValid(false))
            return false;
        std::wstring text;
        controls.value->GetWindowText(text);
        return ExistsObjectOrTask(m_serverId, CUUID(kez::utils::WideToUtf8(text).c_str()));
    }
    return true;
}

// ---- Buttons ----

bool CVAddOnsCtrl::OnEntryButtonClicked(CVFlexTreeItem* row)
{
    SEntryControls* controls = EntryOfRow(row);
    if (!controls || !controls->entryButton || !controls->label)
        return false;
    std::wstring text;
    auto* xmlEdit = dynamic_cast<CEditXML*>(controls->value);
    if (controls->xmlButton && xmlEdit) {
        // A loaded file is read only when its text is first needed: an empty m_strXML with a path
        // set means that it has not been read yet.
        if (xmlEdit->m_strXML.empty() && !xmlEdit->m_strPath.empty())
            ReadXMLFile(xmlEdit->m_strPath, xmlEdit->m_strXML);
        text = xmlEdit->m_strXML;
    } else {
        std::wstring caption;
        controls->entryButton->GetWindowText(caption);
        // The caption tells what the button does: "P" shows the properties of the object in the
        // field, any other caption opens the value dialog.
        if (caption == L"P") {
            std::wstring uuid;
            if (controls->value)
                controls->value->GetWindowText(uuid);
            ShowPropertiesOfUUID(CUUID(kez::utils::WideToUtf8(uuid).c_str()));
            return true;
        }
        if (controls->value)
            controls->value->GetWindowText(text);
    }
    // A disabled field or a combo box opens the dialog for reading only.
    const bool editable =
        controls->value && controls->value->IsWindowEnabled() && !dynamic_cast<CComboBox*>(controls->value);
    std::wstring name;
    controls->label->GetWindowText(name);
    if (EditValue(name, text, editable) != IDOK)
        return true;
    if (controls->xmlButton && xmlEdit) {
        xmlEdit->m_strXML = text;
        // An emptied document must lose its path too. Otherwise the next access would take the
        // empty text for a file not yet read and load it again.
        if (text.empty()) {
            xmlEdit->m_strPath.clear();
            xmlEdit->m_strTitle.clear();
            xmlEdit->m_strExtension.clear();
            xmlEdit->SetWindowTextW(L"");
        }
    } else if (controls->value) {
        controls->value->SetWindowTextW(text.c_str());
    }
    return true;
}

INT_PTR CVAddOnsCtrl::EditValue(const std::wstring& name, std::wstring& value, bool editable)
{
    CPersistentWaitCursor wait;
    CUserTablesAutoFormEdit dialog(name, value, editable, this);
    return dialog.DoModal();
}

// The dialog's generic buttons get new captions, so its results are mapped to the action numbers
// here. The fourth button is hidden, saving is the default, and closing the dialog in another way
// gives 0.
int CVAddOnsCtrl::AskXMLAction()
{
    CDlgAskExtended ask(this, L"What do you want to do?", GetApplicationName() + L" - Add-ons",
                        CDlgAskExtended::eIconQuestion, true);
    ask.ButtonText(CDlgAskExtended::eYes, L"&Clear file");
    ask.ButtonText(CDlgAskExtended::eYesToAll, L"&Save file as...");
    ask.ButtonText(CDlgAskExtended::eNo, L"&Load file...");
    ask.HideButton(CDlgAskExtended::eNoToAll, true);
    ask.DefaultButton(CDlgAskExtended::eYesToAll);
    switch (ask.DoModal()) {
    case CDlgAskExtended::eYes:
        return 1;
    case CDlgAskExtended::eYesToAll:
        return 2;
    case CDlgAskExtended::eNo:
        return 3;
    default:
        return 0;
    }
}

bool CVAddOnsCtrl::OnXMLButtonClicked(CVFlexTreeItem* row)
{
    SEntryControls* controls = EntryOfRow(row);
    auto* edit = controls ? dynamic_cast<CEditXML*>(controls->value) : nullptr;
    if (!edit)
        return false;
    std::wstring shown;
    edit->GetWindowText(shown);
    // An empty field has nothing to clear or save, so the question is skipped and the file dialog
    // opens at once.
    if (shown.empty()) {
        LoadXMLFile(*controls, *edit);
        return true;
    }
    switch (AskXMLAction()) {
    case 1:
        ClearXMLFile(*edit);
        break;
    case 2:
        SaveXMLFileAs(*edit);
        break;
    case 3:
        LoadXMLFile(*controls, *edit);
        break;
    default:
        break;
    }
    return true;
}

void CVAddOnsCtrl::ClearXMLFile(CEditXML& edit)
{
    edit.m_strXML.clear();
    edit.m_strPath.clear();
    edit.m_strTitle.clear();
    edit.m_strExtension.clear();
    edit.SetWindowTextW(L"");
}

// The three results are set only after the user confirmed; on cancel they stay as they were.
bool CVAddOnsCtrl::ChooseXMLFileToLoad(std::wstring& path, std::wstring& title, std::wstring& extension)
{
    CFileDialog dialog(TRUE, L"xml", nullptr,
                       OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_NOCHANGEDIR,
                       L"XML files (*.xml)|*.xml|Visio files (*.vdx)|*.vdx||", this);
    dialog.m_ofn.lpstrTitle = L"Please select a XML/Visio file";
    dialog.SetFileNameBufferSize(1048);
    // The toolkit's dialog never changes the working folder, so nothing is put back.
    if (dialog.DoModal() != IDOK)
        return false;
    path = dialog.GetPathName();
    title = dialog.GetFileTitle();
    extension = dialog.GetFileExt();
    return true;
}

void CVAddOnsCtrl::LoadXMLFile(SEntryControls& controls, CEditXML& edit)
{
    std::wstring path;
    std::wstring title;
    std::wstring extension;
    if (!ChooseXMLFileToLoad(path, title, extension))
        return;
    CPersistentWaitCursor wait;
    edit.SetWindowTextW(path.c_str());
    // Dropping the old text makes the later users of the field read the new path. The file is not
    // opened here, so a read error is reported only when its content is needed.
    edit.m_strXML.clear();
    edit.m_strPath = path;
    edit.m_strTitle = title;
    edit.m_strExtension = extension;
    // OnValueChanged updates the button of UUID fields only, so the button of an XML entry has to
    // be enabled here once there is a path.
    if (controls.entryButton)
        controls.entryButton->EnableWindow(TRUE);
}

bool CVAddOnsCtrl::ChooseXMLFileToSave(const std::wstring& proposed, const std::wstring& extension, std::wstring& path)
{
    CFileDialog dialog(FALSE, extension.c_str(), proposed.c_str(), OFN_OVERWRITEPROMPT | OFN_NOCHANGEDIR,
                       L"XML files (*.xml)|*.xml|Visio files (*.vdx)|*.vdx|All files (*.*)|*.*||", this);
    dialog.m_ofn.lpstrTitle = L"Save file as...";
    dialog.SetFileNameBufferSize(1048);
    if (dialog.DoModal() != IDOK)
        return false;
    path = dialog.GetPathName();
    return true;
}

void CVAddOnsCtrl::SaveXMLFileAs(CEditXML& edit)
{
    std::wstring proposed;
    std::error_code error;
    // The error code overload makes exists answer false instead of throwing. Without an existing
    // source file the name is built from title and extension, such as "plan" and "xml" giving
    // "plan.xml"; with neither, the dialog starts without a proposal.
    if (!edit.m_strPath.empty() &&
        std::filesystem::exists(std::filesystem::path(kez::utils::WideToUtf8(edit.m_strPath)), error))
        proposed = edit.m_strPath + L" (Copy)";
    else if (!edit.m_strTitle.empty())
        proposed = edit.m_strTitle + L"." + edit.m_strExtension;
    std::wstring path;
    if (!ChooseXMLFileToSave(proposed, edit.m_strExtension, path))
        return;
    CPersistentWaitCursor wait;
    if (edit.m_strXML.empty() && !edit.m_strPath.empty())
        ReadXMLFile(edit.m_strPath, edit.m_strXML);
    WriteXMLFile(path, edit.m_strXML);
}

bool CVAddOnsCtrl::ReadXMLFile(const std::wstring& path, std::wstring& content)
{
    std::string bytes;
    kez::journal::SExchangeFailure failure;
    // The size limit is enforced while reading, and its error is told apart so that the user
    // learns whether the file is too large or could not be read. The content is assigned only
    // after a successful read.
    if (!kez::journal::ReadFileCapped(std::filesystem::path(kez::utils::WideToUtf8(path)), kMaxXMLFileBytes, bytes,
                                      failure)) {
        const bool tooLarge = failure.error == kez::journal::EExchangeError::eTooLarge;
        ShowAppMessageBox(
            FileOpenFailure(path, tooLarge ? L"is larger than 16 MB!" : L"could not be opened for reading!").c_str(),
            nullptr, MB_ICONINFORMATION, 0);
        return false;
    }
    content = kez::utils::Utf8ToWide(bytes);
    return true;
}

bool CVAddOnsCtrl::WriteXMLFile(const std::wstring& path, const std::wstring& content)
{
    kez::journal::SExchangeFailure failure;
    // Any result other than 0 is a failure, and all of them give the same message.
    if (kez::journal::WriteFileReplacing(std::filesystem::path(kez::utils::WideToUtf8(path)),
                                         kez::utils::WideToUtf8(content), failure) != 0) {
        ShowAppMessageBox(
            (L"Failed to save as...!\n\nReason:\nThe specified file\n'" + path + L"'\ncould not be opened for writing!")
                .c_str(),
            nullptr, MB_ICONINFORMATION, 0);
        return false;
    }
    return true;
}

// False means that the control is no XML field and the outputs are unchanged; callers then use the
// plain text. An XML field without a document answers true with all three outputs empty.
bool CVAddOnsCtrl::GetXMLValue(CWnd* control, std::string& xml, std::string& title, std::string& extension)
{
    auto* edit = dynamic_cast<CEditXML*>(control);
    if (!edit)
        return false;
    // The text read here is kept in the field, so later calls work without the file.
    if (!edit->m_strPath.empty() && edit->m_strXML.empty())
        ReadXMLFile(edit->m_strPath, edit->m_strXML);
    xml.clear();
    title.clear();
    extension.clear();
    if (edit->m_strXML.empty())
        return true;
    xml = kez::utils::WideToUtf8(edit->m_strXML);
    if (!edit->m_strTitle.empty()) {
        title = kez::utils::WideToUtf8(edit->m_strTitle);
        extension = kez::utils::WideToUtf8(edit->m_strExtension);
        return true;
    }
    // Without a stored title the name comes from the shown text, split at the last dot:
    // "plan.v2.xml" gives "plan.v2" and "xml". Without a dot the result is "Unknown" and "xml";
    // with the last dot in front the title is "Unnamed" and the extension stays empty.
    std::wstring shown;
    edit->GetWindowText(shown);
    const std::size_t dot = shown.rfind(L'.');
    if (dot == std::wstring::npos) {
        title = "Unknown";
        extension = "xml";
    } else if (dot == 0) {
        title = "Unnamed";
    } else {
        title = kez::utils::WideToUtf8(shown.substr(0, dot));
        extension = kez::utils::WideToUtf8(shown.substr(dot + 1));
    }
    return true;
}
