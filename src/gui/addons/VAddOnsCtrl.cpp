/*
 * Builds a tree of groups, templates and entry rows, with a label and an edit field, list or date
 * picker for each entry. Fill clears the tree and inserts groups before templates, because a
 * template looks up its group's row. Records for the rows sit in three maps keyed by UUID, and a
 * row carries the address of its map key as item data. OnItemDeleting follows that address back to
 * drop the record. Entry values come from GetValueText, which merges the values of the assigned
 * add-ons or falls back to a default, using a session borrowed per entry. The Find and Get methods
 * at the end look rows and controls up through the same maps.
 */
#include "gui/addons/VAddOnsCtrl.h"

#include "base/abstractdata/UserTablesUtilities.h"
#include "base/platform/kezdbi/KezDbI.h"
#include "base/platform/kezdbi/VDBUser.h"
#include "base/platform/kezdbi/VQZAddonDefault.h"
#include "base/platform/kezdbi/VQZAddonSort.h"
#include "base/serverdata/VQZServerDataUsers.h"
#include "base/serverdata/VQZServersData.h"
#include "base/servers/KezDbServer.h"
#include "base/servers/KezDbServers.h"
#include "base/servers/VAcquireExecuteSession.h"
#include "base/utilities/FormatUtilities.h"
#include "base/utilities/KezDebug.h"
#include "base/utilities/LocaleInfo.h"
#include "base/utilities/TextConversion.h"
#include "gui/addons/EditXML.h"
#include "gui/addons/IsoDateTime.h"
#include "gui/addons/VAssignedAddOn.h"
#include "gui/addons/VAssignedAddOnsInterface.h"
#include "gui/controls/EditTyped.h"
#include "gui/controls/EditUUIDDropable.h"
#include "gui/controls/SpecialComboBox.h"
#include "gui/platform/ui/CheckButton.h"
#include "gui/platform/ui/ComboBoxDefs.h"
#include "gui/platform/ui/ControlDefs.h"
#include "gui/platform/ui/DateTimeCtrl.h"
#include "gui/platform/ui/MessageMap.h"
#include "gui/platform/ui/WindowDefs.h"

#include <algorithm>
#include <optional>

using namespace NVQZAddons;

namespace {

// Button styles of the template check box; the flex tree makes a check box for them.
constexpr DWORD kAutoCheckBox = 0x00000003;
// The button type is a number in the low four bits of the style, not a set of flags: 3 and 6
// combined would give 7. CreateItemControl therefore masks with 0xF and compares the whole number.
constexpr DWORD kAuto3State = 0x00000006;

constexpr std::int64_t kGroupHeight = 20;
constexpr std::int64_t kTemplateHeight = 20;
constexpr std::int64_t kEntryHeight = 22;
// Four pixels more than a normal entry, which leaves a gap below the last entry of a template.
constexpr std::int64_t kLastEntryHeight = 26;
constexpr int kValueHeight = 21;
// This width and kMarkWidth add up to the 28 pixels that InsertTemplateEntryIntoTree takes off the
// row width, so a change to either has to be made there too.
constexpr int kSmallButton = 18;
constexpr int kMarkWidth = 10;

using CColorDateTime = CColorCtrl<CFontCtrl<CDateTimeCtrl>>;

std::wstring Wide(const std::string& text)
{
    return kez::utils::Utf8ToWide(text);
}

// Describes one control for AddItemControl. WS_CHILD and WS_VISIBLE are added here, so callers
// pass just the styles that are special to their control.
SFTNControlInfo Control(UINT kind, const RECT& rect, const std::wstring& text, DWORD style, DWORD exStyle,
                        ANCHOR topLeft, ANCHOR bottomRight, UINT id)
{
    SFTNControlInfo info;
    info.uiKind = kind;
    info.rect = rect;
    info.strText = text;
    info.dwStyle = style | WS_CHILD | WS_VISIBLE;
    info.dwExStyle = exStyle;
    info.anchorTopLeft = topLeft;
    info.anchorBottomRight = bottomRight;
    info.uiControlId = id;
    return info;
}

const std::wstring& StageSuffix(EVStage stage)
{
    static const std::wstring retired = L" (retired!)";
    // The escaped question marks keep the text intact where trigraphs are enabled: two question
    // marks followed by a closing parenthesis would be read there as a closing square bracket.
    static const std::wstring draft = L" (DRAFT!(\?\?\?))";
    static const std::wstring imported = L" (imported!)";
    static const std::wstring copied = L" (copied!)";
    static const std::wstring archive = L" (imported from archive!)";
    // A published template gets no suffix; the empty string is needed as an object because the
    // function returns a reference. Being static, all these strings stay valid after the call.
    static const std::wstring published;
    static const std::wstring unknown = L" (UNKNOWN STAGE!(\?\?\?))";
    switch (stage) {
    case eStageRetired:
        return retired;
    case eStageDraft:
        return draft;
    case eStageImported:
        return imported;
    case eStageCopied:
        return copied;
    case eStageFromArchive:
        return archive;
    case eStagePublished:
        return published;
    }
    // Reached for a stage value that none of the cases names, so an unexpected number still gives
    // a visible label.
    return unknown;
}

// The picker's display form: the user's short date, a blank and the time.
std::wstring PickerFormat()
{
    const CLocaleInfo* locale = CLocaleInfo::Instance();
    // With a date pattern of dd.MM.yyyy and a time pattern of HH:mm:ss the picker shows dd.MM.yyyy
    // HH:mm:ss. This is for display; GetControlText writes the value in ISO form whatever the
    // locale.
    return locale->GetShortDatePattern() + L" " + locale->GetTimePattern();
}

} // namespace

// The borrowed execute session of the default seam.
class CVAddOnsCtrlSessionLease : public CVAddOnsCtrl::CConnectionLease
{
public:
    CVAddOnsCtrlSessionLease(std::uint16_t serverId, const std::wstring& purpose)
        : m_session(serverId, purpose, nullptr)
    {
    }
    // Can be null when no session was acquired. BorrowConnection checks this once and hands out no
    // lease in that case, so its callers test the lease alone.
    const CKezDbI* GetConnection() const override { return m_session.GetSession(); }

private:
    // Held by value, so the session lasts exactly as long as the lease. A connection pointer taken
    // from the lease must not be kept beyond it.
    CVAcquireExecuteSession m_session;
};

BEGIN_MESSAGE_MAP(CVAddOnsCtrl, CVFlexTreeCtrlEx)
ON_MESSAGE(WM_NOTIFY, &CVAddOnsCtrl::OnNotify)
END_MESSAGE_MAP()

const std::wstring& CVAddOnsCtrl::GetUngroupedText()
{
    static const std::wstring text = L"<ungrouped>";
    return text;
}

const std::wstring& CVAddOnsCtrl::GetMixedValuesText()
{
    static const std::wstring text = L"<mixed values!>";
    return text;
}

CVAddOnsCtrl::CVAddOnsCtrl() = default;

// The window has to go in the destructor body, while the three maps still exist. Members are
// destroyed before the base class destructor runs, so leaving the window to the base would let row
// deletions reach maps that are gone.
CVAddOnsCtrl::~CVAddOnsCtrl()
{
    // The rows go with the window; the records must not outlive the announcements.
    if (GetSafeHwnd())
        DestroyWindow();
}

// Adds the two kinds of control this tree needs beyond the base class: the XML edit and the check
// box. On success the caller receives a raw pointer to an object released from its unique_ptr; if
// the window cannot be created, the object is freed and null is returned.
CWnd* CVAddOnsCtrl::CreateItemControl(CWnd* pItemWnd, const RECT& rect, UINT nID, const SFTNControlInfo& info)
{
    if (info.uiKind == FTN_KIND_EDIT_XML) {
        auto edit = std::make_unique<CEditXML>();
        if (!edit->CreateEx(info.dwExStyle, L"Edit", info.strText.c_str(), info.dwStyle, rect, pItemWnd, nID))
            return nullptr;
        return edit.release();
    }
    // A plain push button has type 0 and falls through to the base class, as the small buttons of
    // the entry rows do. A button with any other type number becomes a CCheckButton here.
    if (info.uiKind == FTN_KIND_BUTTON && (info.dwStyle & 0xF) != 0) {
        auto check = std::make_unique<CCheckButton>();
        // The type bits are removed before creation and the choice between two and three states is
        // passed through SetThreeState instead.
        if (!check->CreateEx(info.dwExStyle, L"Button", info.strText.c_str(), info.dwStyle & ~0xFu, rect, pItemWnd,
                             nID))
            return nullptr;
        check->SetThreeState((info.dwStyle & 0xF) == kAuto3State);
        return check.release();
    }
    return CVFlexTreeCtrlEx::CreateItemControl(pItemWnd, rect, nID, info);
}

void CVAddOnsCtrl::OnItemDeleting(CVFlexTreeItem* pItem)
{
    const std::uint64_t data = GetItemData(pItem);
    if (!data)
        return;
    // The key is copied because the item data points into the map record itself. Erasing through a
    // reference to that key would leave it dangling during the call.
    const CUUID key = *reinterpret_cast<const CUUID*>(data);
    const int depth = GetItemLevel(pItem);
    // Depth alone is not enough: in an ungrouped fill the entries sit at the root, at depth 1 like
    // groups. Entries are inserted without an expand button, and that tells the two apart.
    const bool expander = ItemHasButton(pItem);
    if (depth == 1 && expander)
        m_groups.erase(key);
    else if (depth == 2)
        m_templates.erase(key);
    else
        m_entries.erase(key);
}

// Rebuilds the whole tree and returns its total height. A source that has no objects leaves the
// tree empty and gives 0, while a null source is allowed and shows the templates with their
// defaults. Without grouping, just the entries of the first template are shown, directly at the
// root.
std::uint64_t CVAddOnsCtrl::Fill(const std::set<CVQZTemplateGroup>& groups, const std::set<CVQZTemplate>& templates,
                                 std::uint16_t serverId, CVAssignedAddOnsInterface* source, bool expandAll,
                                 bool searchMode, bool grouped)
{
    KEZ_FUNCTION_TRACE(L"CVAddOnsCtrl::Fill");
    // Drawing stays off while rows are removed and inserted. Each way out of the method has to
    // switch it on again and invalidate, including the early return.
    SetRedraw(FALSE);
    DeleteAllItems();
    m_serverId = 0;
    m_searchMode = 0;

    const std::uint64_t numberOfObjects = source ? source->GetNumberOfObjects() : 0;
    if (source && numberOfObjects == 0) {
        SetRedraw(TRUE);
        Invalidate();
        return 0;
    }
    m_serverId = serverId;
    m_searchMode = searchMode ? 1 : 0;
    // The caller may pass m_shownTemplates itself to fill again from the kept set; then there is
    // nothing to copy. The code below reads the member, not the parameter.
    if (&templates != &m_shownTemplates)
        m_shownTemplates = templates;

    const std::vector<CVAssignedAddOn*> none;
    if (!grouped) {
        if (!m_shownTemplates.empty())
            InsertTemplateEntriesIntoTree(nullptr, *m_shownTemplates.begin(), serverId, none, 0, false, searchMode);
    } else {
        std::vector<CUUID> groupOrder;
        SortGroups(groups, groupOrder);
        // The group with the null UUID goes in first, as the fallback row for templates whose own
        // group is not in the tree. It is removed again at the end if no template landed in it.
        InsertGroupIntoTree(CVQZTemplateGroup(CUUID(), kez::utils::WideToUtf8(GetUngroupedText()), 0, CUUID()), true);
        for (const CUUID& id : groupOrder) {
            const auto group = groups.find(CVQZTemplateGroup(id));
            if (group != groups.end())
                InsertGroupIntoTree(*group, true);
        }

        std::vector<CUUID> templateOrder;
        SortTemplates(m_shownTemplates, groups, templateOrder);
        for (const CUUID& id : templateOrder) {
            // The sorted order holds IDs only, so a template made from the ID alone serves as the
            // search key for the full one in the set.
            const auto item = m_shownTemplates.find(CVQZTemplate(id));
            if (item == m_shownTemplates.end())
                continue;
            // Outside search mode templates in any other stage are left out, even when they are
            // assigned. The stage suffix on a label therefore shows up in search mode.
            if (!searchMode && item->GetStage() != eStagePublished)
                continue;
            std::uint32_t state = CVAssignedAddOnsInterface::eAssignedToNone;
            const std::vector<CVAssignedAddOn*>* addOns = nullptr;
            if (source)
                state = source->GetTemplateAssignment(id, &addOns);
            // A template that is assigned to at least some objects opens expanded even without
            // expandAll, so its values are visible at once.
            InsertTemplateIntoTree(*item, serverId, state, addOns ? *addOns : none, numberOfObjects,
                                   expandAll || state != CVAssignedAddOnsInterface::eAssignedToNone, searchMode);
        }

        std::vector<CVFlexTreeItem*> tops;
        GetChildItems(GetRootItem(), tops);
        // Groups that received no template are removed. The loop runs over a copied list of rows,
        // so deleting one does not disturb it.
        for (CVFlexTreeItem* top : tops) {
            std::vector<CVFlexTreeItem*> children;
            GetChildItems(top, children);
            if (children.empty())
                DeleteItem(top);
        }
    }
    SetRedraw(TRUE);
    Invalidate();
    return static_cast<std::uint64_t>(GetTotalHeight());
}

// Adds a top-level row and returns false for a group ID that is already shown. The map record must
// be made first, because the row stores the address of the record's key. If no row results, the
// record is erased here; once a row exists, DeleteItem leaves that to OnItemDeleting.
bool CVAddOnsCtrl::InsertGroupIntoTree(const CVQZTemplateGroup& group, bool expanded)
{
    const auto [record, added] = m_groups.emplace(group.GetID(), SGroupState{});
    if (!added)
        return false;
    CVFlexTreeItem* row = InsertItem(nullptr, true, expanded, DataOf(record->first), kGroupHeight);
    if (!row) {
        m_groups.erase(record);
        return false;
    }
    record->second.row = row;
    RECT rect{};
    if (!GetItemClientRect(row, &rect)) {
        DeleteItem(row);
        return false;
    }
    const RECT labelRect{0, 2, rect.right - rect.left, 2 + kValueHeight - 4};
    AddItemControl(row, Control(FTN_KIND_COLOR_STATIC, labelRect, Wide(group.GetName()), SS_NOTIFY | SS_WORDELLIPSIS,
                                WS_EX_TRANSPARENT, ANCHOR{0, 0}, ANCHOR{100, 0}, eIdGroupLabel));
    return true;
}

// Adds a template row with check box and label, then its entries. The record is made before the
// row and cleaned up as in InsertGroupIntoTree. A template whose group is unknown goes under the
// null UUID group; if that is absent too, or the template is already shown, nothing is inserted.
bool CVAddOnsCtrl::InsertTemplateIntoTree(const CVQZTemplate& item, std::uint16_t serverId, std::uint32_t checkState,
                                          const std::vector<CVAssignedAddOn*>& addOns, std::uint64_t numberOfObjects,
                                          bool expanded, bool searchMode)
{
    auto group = m_groups.find(item.GetGroupID());
    if (group == m_groups.end())
        group = m_groups.find(CUUID());
    if (group == m_groups.end() || !group->second.row)
        return false;

    const auto [record, added] = m_templates.emplace(item.GetID(), STemplateState{});
    if (!added)
        return false;
    CVFlexTreeItem* row = InsertItem(group->second.row, true, expanded, DataOf(record->first), kTemplateHeight);
    if (!row) {
        m_templates.erase(record);
        return false;
    }
    record->second.row = row;
    RECT rect{};
    if (!GetItemClientRect(row, &rect)) {
        DeleteItem(row);
        return false;
    }

    // The third state needs more than one object. With 3 objects of which 2 have the template the
    // box starts indeterminate; with a single object it can only be checked or unchecked.
    const bool threeState = numberOfObjects > 1 && checkState == CVAssignedAddOnsInterface::eAssignedToSome;
    auto* check = dynamic_cast<CCheckButton*>(AddItemControl(
        row, Control(FTN_KIND_BUTTON, RECT{0, 2, 16, 17}, L"", (threeState ? kAuto3State : kAutoCheckBox) | WS_TABSTOP,
                     0, ANCHOR{0, 0}, ANCHOR{0, 0}, eIdTemplateCheck)));

    // Decides whether the entry fields start disabled. For 3 objects they are enabled if all have
    // the template, and disabled if some or none have it. With no objects the unchecked template
    // keeps its fields enabled. In search mode the box is left untouched and the fields stay
    // disabled.
    bool disabled = true;
    if (!searchMode && check) {
        if (threeState) {
            check->SetCheck(BST_INDETERMINATE);
            record->second.checkState = CVAssignedAddOnsInterface::eAssignedToSome;
        } else if (checkState == CVAssignedAddOnsInterface::eAssignedToAll) {
            check->SetCheck(BST_CHECKED);
            record->second.checkState = CVAssignedAddOnsInterface::eAssignedToAll;
            disabled = false;
        } else {
            check->SetCheck(BST_UNCHECKED);
            disabled = numberOfObjects != 0;
        }
    }

    const std::wstring text = Wide(item.GetName()) + StageSuffix(item.GetStage());
    auto* label = dynamic_cast<CLabel*>(AddItemControl(
        row, Control(FTN_KIND_COLOR_STATIC, RECT{18, 2, rect.right - rect.left, 2 + kValueHeight - 4}, text,
                     SS_NOTIFY | SS_WORDELLIPSIS, WS_EX_TRANSPARENT, ANCHOR{0, 0}, ANCHOR{100, 0}, eIdTemplateLabel)));
    if (label && GetToolTip() && !item.GetValues().GetComment().empty())
        GetToolTip()->AddTool(label, Wide(item.GetValues().GetComment()).c_str());

    return InsertTemplateEntriesIntoTree(row, item, serverId, addOns, numberOfObjects, disabled, searchMode);
}

// Inserts the entries in template order; a null parent puts them at the root. The result is true
// even if single entries were skipped, for example because their ID is already in the tree.
bool CVAddOnsCtrl::InsertTemplateEntriesIntoTree(CVFlexTreeItem* parent, const CVQZTemplate& item,
                                                 std::uint16_t serverId, const std::vector<CVAssignedAddOn*>& addOns,
                                                 std::uint64_t numberOfObjects, bool disabled, bool searchMode)
{
    // Expand buttons are switched off for the entry rows, which have no children, and on again
    // afterwards. The flag is set to true rather than to its former value, so a caller cannot keep
    // it off across this call.
    m_bShowExpandButtons = false;
    const std::size_t count = item.SizeOfSubEntries();
    for (std::size_t i = 0; i < count; ++i)
        InsertTemplateEntryIntoTree(parent, i + 1 == count, *item.GetSubEntry(i), serverId, addOns, numberOfObjects,
                                    disabled, searchMode);
    m_bShowExpandButtons = true;
    return true;
}

// Builds one entry row: works out the kind of field, reads the value, creates the controls and
// records the starting text. An entry ID can appear once in the whole tree, not once per template,
// so a second one gets no row and returns false.
bool CVAddOnsCtrl::InsertTemplateEntryIntoTree(CVFlexTreeItem* parent, bool isLast, const CVQZTemplateEntry& entry,
                                               std::uint16_t serverId, const std::vector<CVAssignedAddOn*>& addOns,
                                               std::uint64_t numberOfObjects, bool disabled, bool searchMode)
{
    const auto [record, added] = m_entries.emplace(entry.GetID(), SEntryControls{});
    if (!added)
        return false;
    CVFlexTreeItem* row =
        InsertItem(parent, false, false, DataOf(record->first), isLast ? kLastEntryHeight : kEntryHeight);
    if (!row) {
        m_entries.erase(record);
        return false;
    }
    SEntryControls& controls = record->second;
    controls.row = row;
    RECT rect{};
    if (!GetItemClientRect(row, &rect)) {
        DeleteItem(row);
        return false;
    }

    // The kind of value field.
    EVDataType type = entry.GetType();
    // From here on the local type counts, not the entry's own. In search mode a date is edited as
    // plain text, so it gets a string field and also the small button that strings have.
    if (type == eDataTypeDate && searchMode)
        type = eDataTypeString;
    const bool isXml = type == eDataTypeXML;
    const bool fromUsers = entry.GetEntrySource() == eEntrySourceAllUsers;
    // XML is never a list, even with proposals. A date that has proposals becomes a list, and the
    // picker is used just for dates without them.
    const bool isCombo = !isXml && (entry.SizeOfSubEntries() > 0 || fromUsers);
    const bool isDate = !isCombo && type == eDataTypeDate;
    // A restricted entry allows only picking from its list, but in search mode the list stays
    // editable so that other text can be typed.
    const bool dropList = isCombo && entry.GetIsRestricted() && !searchMode;
    const bool xmlButton = isXml && !searchMode;

    // Geometry.
    const int width = static_cast<int>(rect.right - rect.left) - 28;
    // For a row 328 pixels wide, width is 300 and the label takes 120. The value spans 120 to 300,
    // the mark 300 to 310 and the button 310 to 328. With an XML button the value ends at 282 and
    // that button fills 282 to 300, so marks line up in all rows. The 40 percent matches the 40 in
    // the anchors.
    const int labelWidth = width * 40 / 100;
    const int valueWidth = width - labelWidth - (xmlButton ? kSmallButton : 0);
    const RECT labelRect{0, 3, labelWidth, 3 + kValueHeight - 4};
    const RECT valueRect{labelWidth, 0, labelWidth + valueWidth, kValueHeight};
    const RECT xmlRect{valueRect.right, 0, valueRect.right + kSmallButton, kValueHeight};
    const int markLeft = valueRect.right + (xmlButton ? kSmallButton : 0);
    const RECT markRect{markLeft, 3, markLeft + kMarkWidth, kValueHeight};
    const int right = static_cast<int>(rect.right - rect.left);
    const RECT buttonRect{right - kSmallButton, 0, right, kValueHeight};
    const DWORD disabledStyle = disabled ? WS_DISABLED : 0;

    controls.label = dynamic_cast<CLabel*>(
        AddItemControl(row, Control(FTN_KIND_COLOR_STATIC, labelRect, Wide(entry.GetName()) + L":",
                                    SS_NOTIFY | SS_WORDELLIPSIS | disabledStyle, WS_EX_TRANSPARENT, ANCHOR{0, 0},
                                    ANCHOR{40, 0}, eIdEntryLabel)));
    if (controls.label && GetToolTip() && !entry.GetComment().empty())
        GetToolTip()->AddTool(controls.label, Wide(entry.GetComment()).c_str());

    // The value text, read on a borrowed session.
    std::wstring valueText;
    std::wstring xmlText;
    std::set<std::string> proposals;
    bool haveProposals = false;
    if (!searchMode) {
        // The session is borrowed for the reading alone and given back at the end of this block,
        // before the value control is created. Without a session the field stays empty and is not
        // treated as mixed.
        std::unique_ptr<CConnectionLease> lease =
            BorrowConnection(serverId, L"CVAddOnsCtrl::InsertTemplateEntryIntoTree - GetValueText (for Proposals)");
        if (lease) {
            std::string value;
            std::string xml;
            GetValueText(value, xml, entry, addOns, lease->GetConnection(), numberOfObjects, &proposals);
            valueText = Wide(value);
            xmlText = Wide(xml);
            haveProposals = true;
        }
    }
    // More than one distinct value among the assigned add-ons. GetValueText collects no proposals
    // for XML, so an XML entry is not marked as mixed.
    const bool mixed = haveProposals && proposals.size() > 1;
    const bool mandatoryColour = entry.GetIsMandatory() && !searchMode;

    if (isDate) {
        DWORD style = WS_TABSTOP | disabledStyle;
        // DTS_SHOWNONE gives the picker a check box for having no date. A mandatory date that
        // already has a value goes without it and cannot be cleared; one that is still empty needs
        // it to show that nothing is set.
        if (!(entry.GetIsMandatory() && !valueText.empty()))
            style |= DTS_SHOWNONE;
        auto* picker = dynamic_cast<CColorDateTime*>(AddItemControl(
            row, Control(FTN_KIND_COLOR_DATETIME, valueRect, L"", style, WS_EX_CLIENTEDGE | WS_EX_TRANSPARENT,
                         ANCHOR{40, 0}, ANCHOR{100, 0}, eIdEntryValue)));
        controls.value = picker;
        if (picker) {
            const std::optional<SYSTEMTIME> earliest = KezUtilities::LocalSystemTime(0);
            const std::optional<SYSTEMTIME> latest = KezUtilities::LocalSystemTime(0x7FFFFFFF);
            // The range is set only if both limits could be converted to local time; otherwise the
            // picker keeps its own limits.
            if (earliest && latest)
                picker->SetRange(&*earliest, &*latest);
            picker->SetFormat(PickerFormat().c_str());
            SYSTEMTIME time{};
            if (!valueText.empty() && ParseIsoDateTime(kez::utils::WideToUtf8(valueText), time))
                picker->SetTime(&time);
            else
                picker->SetTime(nullptr);
            if (mandatoryColour)
                picker->SetBkColor(kMandatoryBackground);
        }
    } else if (!isCombo) {
        UINT kind = FTN_KIND_EDIT;
        switch (type) {
        case eDataTypeString:
            kind = FTN_KIND_EDIT_STRING;
            break;
        case eDataTypeUUID:
            kind = FTN_KIND_EDIT_UUID_DROPABLE;
            break;
        case eDataTypeNumber:
            kind = FTN_KIND_EDIT_LONG;
            break;
        case eDataTypeXML:
            kind = FTN_KIND_EDIT_XML;
            break;
        default:
            break;
        }
        CWnd* edit = AddItemControl(
            row, Control(kind, valueRect, valueText, ES_AUTOHSCROLL | WS_TABSTOP | disabledStyle,
                         WS_EX_CLIENTEDGE | WS_EX_TRANSPARENT, ANCHOR{40, 0}, ANCHOR{100, 0}, eIdEntryValue));
        controls.value = edit;
        // The document is kept beside the short text shown in the box, since the visible text of
        // an XML entry is not the XML itself.
        if (auto* xmlEdit = dynamic_cast<CEditXML*>(edit))
            xmlEdit->m_strXML = xmlText;
        // A cue banner is not part of the window text, so GetControlText does not read the mixed
        // hint as a value.
        if (auto* plain = dynamic_cast<CEdit*>(edit); plain && mixed)
            plain->SetCueBanner(GetMixedValuesText().c_str());
        if (auto* special = dynamic_cast<CSpecialEdit*>(edit); special && mandatoryColour)
            special->SetBkColor(kMandatoryBackground);
    } else {
        UINT kind = FTN_KIND_COMBOBOX;
        switch (type) {
        case eDataTypeString:
            kind = FTN_KIND_SPECIAL_STRING_COMBOBOX;
            break;
        case eDataTypeUUID:
            kind = FTN_KIND_SPECIAL_UUID_DROPABLE_COMBOBOX;
            break;
        case eDataTypeNumber:
            kind = FTN_KIND_SPECIAL_LONG_COMBOBOX;
            break;
        default:
            break;
        }
        const DWORD style = WS_VSCROLL | WS_HSCROLL | CBS_AUTOHSCROLL | (dropList ? CBS_DROPDOWNLIST : CBS_DROPDOWN) |
                            (fromUsers ? CBS_SORT : 0) | WS_TABSTOP | disabledStyle;
        RECT comboRect = valueRect;
        // The height given when a combo box is created includes its drop-down list, so without the
        // extra 200 pixels there would be hardly any room for the list.
        comboRect.bottom += 200;
        auto* combo =
            dynamic_cast<CComboBox*>(AddItemControl(row, Control(kind, comboRect, L"", style, WS_EX_TRANSPARENT,
                                                                 ANCHOR{40, 0}, ANCHOR{100, 0}, eIdEntryValue)));
        controls.value = combo;
        if (combo) {
            if (auto* special = dynamic_cast<CSpecialComboBox*>(combo); special && mandatoryColour)
                special->SetEditBkColor(kMandatoryBackground);
            combo->SetRedraw(FALSE);
            std::vector<std::wstring> items;
            std::wstring select = valueText;
            if (fromUsers) {
                std::map<unsigned short, std::wstring> users;
                GetUserList(serverId, users);
                std::wstring currentUser;
                // An entry without a value preselects a user: the one logged in to the server, or
                // the name stored as the default. ID 0 stands for nobody and is not looked up,
                // which is also how search mode avoids a preselection.
                if (valueText.empty()) {
                    if (entry.GetDefaultKind() == eDefaultCurrentUser) {
                        const unsigned short id = searchMode ? 0 : GetLoggedInUserId(serverId);
                        const auto found = id ? users.find(id) : users.end();
                        if (found != users.end())
                            currentUser = found->second;
                    } else {
                        currentUser = Wide(entry.GetDefaultUninterpreted());
                    }
                    select = currentUser;
                }
                for (const auto& [id, name] : users)
                    items.push_back(name);
            } else {
                for (const CVQZTemplateEntryBase& proposal : entry.GetSubEntries())
                    items.push_back(Wide(proposal.GetName()));
            }
            combo->InitStorage(static_cast<int>(items.size()) + (mixed ? 1 : 0), 10);
            bool selected = false;
            if (mixed) {
                // The mixed text is added as a list item of its own and selected. Setting selected
                // keeps the loop below from choosing one of the real values instead.
                combo->SetCurSel(combo->AddString(GetMixedValuesText().c_str()));
                selected = true;
            }
            for (const std::wstring& text : items) {
                const int index = combo->AddString(text.c_str());
                // AddString returns a negative number on failure, so the index is checked before
                // use. The comparison is case-sensitive, and the first of several equal texts
                // wins.
                if (!selected && index >= 0 && !select.empty() && text == select) {
                    combo->SetCurSel(index);
                    selected = true;
                }
            }
            // Sorted lists move items; the selection follows the text.
            if (selected && !mixed && fromUsers)
                combo->SetCurSel(ComboBoxFindStringExactCS(combo, select.c_str(), false));
            // A value outside the list is shown as free text if the entry allows that. For a
            // restricted entry nothing is selected.
            if (!selected && !entry.GetIsRestricted() && !valueText.empty())
                combo->SetWindowTextW(valueText.c_str());
            combo->SetRedraw(TRUE);
        }
    }

    if (xmlButton) {
        controls.xmlButton = dynamic_cast<CButton*>(
            AddItemControl(row, Control(FTN_KIND_BUTTON, xmlRect, L"...", WS_TABSTOP | disabledStyle, 0, ANCHOR{100, 0},
                                        ANCHOR{100, 0}, eIdEntryXmlButton)));
    }
    if (entry.GetIsMandatory()) {
        controls.mandatory = dynamic_cast<CLabel*>(
            AddItemControl(row, Control(FTN_KIND_COLOR_STATIC, markRect, L"*", SS_CENTER | SS_NOTIFY | disabledStyle,
                                        WS_EX_TRANSPARENT, ANCHOR{100, 0}, ANCHOR{100, 0}, eIdEntryMandatory)));
        if (controls.mandatory && !searchMode)
            controls.mandatory->SetTextColor(kMissingColor);
    }
    if (type == eDataTypeString || type == eDataTypeUUID || isXml) {
        controls.entryButton = dynamic_cast<CButton*>(AddItemControl(
            row, Control(FTN_KIND_BUTTON, buttonRect, type == eDataTypeUUID ? L"P" : L"E", WS_TABSTOP | disabledStyle,
                         0, ANCHOR{100, 0}, ANCHOR{100, 0}, eIdEntryButton)));
        // An XML entry needs a document for its button to work on, and for the others
        // CanEnableEntryButton decides. Fields that start disabled were created with WS_DISABLED,
        // so they are skipped.
        if (controls.entryButton && !disabled && ((isXml && xmlText.empty()) || !CanEnableEntryButton(controls)))
            controls.entryButton->EnableWindow(FALSE);
    }

    // The starting text is read back from the control instead of taken from valueText, so it
    // matches what GetControlText returns later, such as a reformatted date or the selected list
    // item. This must stay after all filling.
    GetControlText(controls.value, controls.initialText);
    controls.modified = 0;
    return true;
}

// Merges the values of one entry over the assigned add-ons. Without add-ons the result is the
// default. If all objects have an add-on, it is their common value, or the default if they differ
// or are empty. If only some have one, value stays empty and just the proposals are collected.
void CVAddOnsCtrl::GetValueText(std::string& value, std::string& xml, const CVQZTemplateEntry& entry,
                                const std::vector<CVAssignedAddOn*>& addOns, const CKezDbI* connection,
                                std::uint64_t numberOfObjects, std::set<std::string>* proposals)
{
    KEZ_FUNCTION_TRACE(L"CVAddOnsCtrl::GetValueText");
    if (numberOfObjects < addOns.size())
        KEZ_REPORT_ERROR(KezDebug::eFailedPrecondition, L"", true);
    value.clear();
    xml.clear();
    if (entry.GetType() == eDataTypeXML)
        proposals = nullptr;
    if (proposals)
        proposals->clear();

    if (addOns.empty()) {
        value = GetDefault(entry, connection, CUUID());
        return;
    }
    // With 3 objects and 2 add-ons this is false. Then the loop is worth running only to gather
    // proposals, and without a set for them the method ends with empty results.
    const bool everyObject = addOns.size() >= numberOfObjects;
    if (!everyObject && !proposals)
        return;

    std::string current;
    std::string first;
    bool allEqual = true;
    std::size_t counted = 0;
    for (const CVAssignedAddOn* addOn : addOns) {
        // An object without a value for the entry has none: never the one before it.
        current.clear();
        if (const CVAssignedAddOnEntry* found = addOn ? addOn->FindEntry(entry.GetID()) : nullptr) {
            current = found->GetValue();
            if (const std::string* document = found->GetXML())
                xml = *document;
        }
        // Empty values are not collected and the set drops duplicates, so its size is the number
        // of distinct real values. The caller's test for mixed values relies on that.
        if (proposals && !current.empty())
            proposals->insert(current);
        if (everyObject) {
            if (counted == 0)
                first = current;
            else if (current != first) {
                allEqual = false;
                // Once two values differ the result is settled, so the loop may stop. With
                // proposals it has to go on, or later values would be missing from the set.
                if (!proposals)
                    break;
            }
        }
        ++counted;
    }
    // Values A and A give A; A and B give the default. When all are equal, current holds the same
    // text as first, so testing it also catches the case where no object has a value.
    if (everyObject)
        value = allEqual && !current.empty() ? first : GetDefault(entry, connection, CUUID());
}

// Reads the value a control holds. The text is cleared first, so a null control, a control without
// a window and a picker with no date all give an empty string.
void CVAddOnsCtrl::GetControlText(const CWnd* control, std::wstring& text)
{
    text.clear();
    if (!control || !control->GetSafeHwnd())
        return;
    // The picker is handled before the general case because its window text follows the user's
    // locale, while values are kept in ISO form.
    if (const auto* picker = dynamic_cast<const CColorDateTime*>(control)) {
        SYSTEMTIME time{};
        const DWORD state = picker->GetTime(&time);
        if (state == GDT_VALID)
            FormatIsoDateTime(time, text);
        else if (state != GDT_NONE)
            KEZ_REPORT_ERROR(KezDebug::eInvalidCaseValue, L"", true);
        return;
    }
    control->GetWindowText(text);
}

std::unique_ptr<CVAddOnsCtrl::CConnectionLease> CVAddOnsCtrl::BorrowConnection(std::uint16_t serverId,
                                                                               const std::wstring& purpose)
{
    auto lease = std::make_unique<CVAddOnsCtrlSessionLease>(serverId, purpose);
    if (!lease->GetConnection())
        return nullptr;
    return lease;
}

// The map is cleared first, so it comes back empty when there is no server data or no user cache
// for the server.
void CVAddOnsCtrl::GetUserList(std::uint16_t serverId, std::map<unsigned short, std::wstring>& users)
{
    users.clear();
    CVQZServersData* data = KezServerData::GetServersData();
    if (CVQZServerDataUsers* cache = data ? data->GetUsersCache(serverId) : nullptr)
        cache->GetUserNames(&users);
}

// Returns 0 when the server is not known. The ID is narrowed to unsigned short to match the keys
// of the map from GetUserList.
unsigned short CVAddOnsCtrl::GetLoggedInUserId(std::uint16_t serverId)
{
    CKezDbServers* servers = CKezDbServers::PeekInstance();
    CKezDbServer* server = servers ? servers->GetServer(serverId) : nullptr;
    return server ? static_cast<unsigned short>(server->GetUser().GetID()) : 0;
}

bool CVAddOnsCtrl::ExistsObjectOrTask(std::uint16_t serverId, const CUUID& uuid)
{
    CKezDbServers* servers = CKezDbServers::PeekInstance();
    CKezDbServer* server = servers ? servers->GetServer(serverId) : nullptr;
    return server && CUserTablesUtilities::ExistsObjectOrTask(server, uuid);
}

// Uses the server ID remembered by the last Fill and does nothing if no such server is found.
void CVAddOnsCtrl::ShowPropertiesOfUUID(const CUUID& uuid)
{
    CKezDbServers* servers = CKezDbServers::PeekInstance();
    if (CKezDbServer* server = servers ? servers->GetServer(m_serverId) : nullptr)
        CUserTablesUtilities::DisplayPropertiesOfUUID(server, uuid, this);
}

// The pointer leads into the map and is valid until the entry's row is deleted, so it must not be
// kept across another Fill. FindTemplate and FindGroup follow the same rule.
const CVAddOnsCtrl::SEntryControls* CVAddOnsCtrl::FindEntry(const CUUID& entryId) const
{
    const auto found = m_entries.find(entryId);
    return found != m_entries.end() ? &found->second : nullptr;
}

const CVAddOnsCtrl::STemplateState* CVAddOnsCtrl::FindTemplate(const CUUID& templateId) const
{
    const auto found = m_templates.find(templateId);
    return found != m_templates.end() ? &found->second : nullptr;
}

const CVAddOnsCtrl::SGroupState* CVAddOnsCtrl::FindGroup(const CUUID& groupId) const
{
    const auto found = m_groups.find(groupId);
    return found != m_groups.end() ? &found->second : nullptr;
}

CWnd* CVAddOnsCtrl::GetTemplateCheck(const CUUID& templateId) const
{
    const STemplateState* state = FindTemplate(templateId);
    return state ? GetItemControl(state->row, eIdTemplateCheck) : nullptr;
}

// Null for an unknown template as well as for a control that is not a CLabel.
CVAddOnsCtrl::CLabel* CVAddOnsCtrl::GetTemplateLabel(const CUUID& templateId) const
{
    const STemplateState* state = FindTemplate(templateId);
    return state ? dynamic_cast<CLabel*>(GetItemControl(state->row, eIdTemplateLabel)) : nullptr;
}

CVAddOnsCtrl::CLabel* CVAddOnsCtrl::GetGroupLabel(const CUUID& groupId) const
{
    const SGroupState* state = FindGroup(groupId);
    return state ? dynamic_cast<CLabel*>(GetItemControl(state->row, eIdGroupLabel)) : nullptr;
}
