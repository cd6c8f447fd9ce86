/*
 * Wraps the add-on value editor for searching and converts between three forms of the same
 * criteria: values in the editor's fields, a flat set of search values, and the attribute text.
 * Fill comes first, since SetAddons, GetAttributeFromAddons and CheckEntriesWithValues look at the
 * templates the editor shows. Going out, ToValues flattens the entered add-ons; coming back,
 * ToAddons groups the values per template.
 */
#include "gui/addons/SearchAddOnsCtrl.h"

#include "base/platform/dbcommon/VQZAddonsXML.h"
#include "base/utilities/TextConversion.h"
#include "gui/platform/ui/CheckButton.h"

#include <map>
#include <memory>

namespace kez::addons {

bool CSearchAddOnsCtrl::Create(CWnd& parent, UINT id, const RECT& rect)
{
    return m_editor.Create(rect, &parent, id, true) != FALSE;
}

CWnd* CSearchAddOnsCtrl::GetWindow()
{
    // The editor is a member and exists from the start, so its window handle tells whether Create
    // has succeeded; several other methods use the same test.
    return m_editor.GetSafeHwnd() ? &m_editor : nullptr;
}

int CSearchAddOnsCtrl::GetTotalHeight() const
{
    return m_editor.GetSafeHwnd() ? static_cast<int>(m_editor.GetTotalHeight()) : 0;
}

int CSearchAddOnsCtrl::GetHeightChange() const
{
    return m_editor.GetLastHeightChange();
}

void CSearchAddOnsCtrl::EnableControls(bool enable)
{
    if (m_editor.GetSafeHwnd())
        m_editor.EnableControls(enable);
}

int CSearchAddOnsCtrl::Fill(std::uint16_t serverId, const std::set<CVQZTemplateGroup>& groups,
                            const std::set<CVQZTemplate>& templates)
{
    if (!m_editor.GetSafeHwnd())
        return 0;
    m_serverId = serverId;
    // The modes come from the last SetFillModes, or the defaults, so a later change of them shows
    // only at the next Fill.
    return static_cast<int>(m_editor.Fill(groups, templates, serverId, nullptr, m_expandAll, m_searchMode, m_grouped));
}

void CSearchAddOnsCtrl::Detach()
{
    // The editor keeps its contents; just the server id is forgotten.
    m_serverId = 0;
}

bool CSearchAddOnsCtrl::HasCheckedEntry() const
{
    return m_editor.GetSafeHwnd() && m_editor.HasCheckedEntry();
}

bool CSearchAddOnsCtrl::HasExpandedEntry() const
{
    return m_editor.GetSafeHwnd() && m_editor.IsAnyTemplateExpanded();
}

void CSearchAddOnsCtrl::GetEnteredAddons(std::set<kez::search::SSearchAddOnValue>& values, bool freeText)
{
    // Cleared before the window test, so the caller's old values do not survive a call that finds
    // no window.
    values.clear();
    if (!m_editor.GetSafeHwnd())
        return;
    std::set<CVQZAddon> addons;
    m_editor.GetEnteredAddons(addons, freeText);
    ToValues(addons, values);
}

std::string CSearchAddOnsCtrl::GetAttributeFromAddons(const std::set<kez::search::SSearchAddOnValue>& values)
{
    if (values.empty())
        return {};
    std::set<CVQZAddon> addons;
    ToAddons(values, m_editor.GetShownTemplates(), addons);
    std::string attribute;
    // A failed conversion gives an empty text and not a half-written one, the same result as for
    // no values.
    if (CVQZAddonsXML::GetAddonsXML(addons, attribute, false) != NVQZAddons::eErrorSuccess)
        attribute.clear();
    return attribute;
}

void CSearchAddOnsCtrl::SetFillModes(bool expandAll, bool searchMode, bool grouped)
{
    m_expandAll = expandAll;
    m_searchMode = searchMode;
    m_grouped = grouped;
}

void CSearchAddOnsCtrl::SetAddons(const std::set<kez::search::SSearchAddOnValue>& values)
{
    if (!m_editor.GetSafeHwnd())
        return;
    std::set<CVQZAddon> addons;
    ToAddons(values, m_editor.GetShownTemplates(), addons);
    m_editor.SetAddons(addons);
    // Shown criteria are criteria entered: they are handed out again.
    m_editor.MarkAssignedTemplatesModified();
}

bool CSearchAddOnsCtrl::CheckEntriesWithValues()
{
    if (!m_editor.GetSafeHwnd())
        return false;
    // The typed texts of the templates not checked yet; showing them as values checks them.
    std::set<CVQZAddon> typed;
    for (const CVQZTemplate& shown : m_editor.GetShownTemplates()) {
        const auto* check = dynamic_cast<const CCheckButton*>(m_editor.GetTemplateCheck(shown.GetID()));
        // Templates already checked are left as they are, and those without a check box are passed
        // over.
        if (check == nullptr || check->GetCheck() == BST_CHECKED)
            continue;
        // Starts from the template's own entries, so each value has the id by which its field is
        // found.
        CVQZAddonData data(shown.GetTemplateData());
        bool any = false;
        for (std::size_t index = 0; CVQZAddonEntry* value = data.GetSubEntry(index); ++index) {
            const CVAddOnsCtrl::SEntryControls* controls = m_editor.FindEntry(value->GetID());
            if (controls == nullptr || controls->value == nullptr)
                continue;
            std::wstring text;
            controls->value->GetWindowText(text);
            // An empty field sets no value: fields holding a, nothing and b lead to two values
            // being set.
            if (text.empty())
                continue;
            value->SetValue(kez::utils::WideToUtf8(text));
            any = true;
        }
        // A template without typed text stays out of the set, and if that holds for all of them
        // the method returns false.
        if (any)
            typed.insert(CVQZAddon(CUUID(), shown.GetValues(), data));
    }
    if (typed.empty())
        return false;
    m_editor.SetAddons(typed);
    m_editor.MarkAssignedTemplatesModified();
    return true;
}

bool CSearchAddOnsCtrl::GetAddonsFromAttribute(const std::set<CVQZTemplate>& templates, const std::string& attribute,
                                               std::set<kez::search::SSearchAddOnValue>& values)
{
    values.clear();
    std::set<CVQZAddon> read;
    if (attribute.empty() || CVQZAddonsXML::GetAddons(read, attribute) != NVQZAddons::eErrorSuccess)
        return false;
    // Only values of entries the server's templates still have count.
    std::set<CVQZAddon> known;
    for (const CVQZAddon& addon : read) {
        // The lookup key is a template made from the id alone, which relies on the set comparing
        // templates by id.
        const auto owner = templates.find(CVQZTemplate(addon.GetTemplateID()));
        if (owner == templates.end())
            continue;
        CVQZAddonData data;
        for (const CVQZAddonEntry& entry : addon.GetAddonData().GetSubEntries())
            if (owner->GetSubEntryByID(entry.GetID()) != nullptr)
                data.AddSubEntry(entry);
        // An add-on whose entries have all gone is still inserted, but ToValues makes nothing of
        // it, and with no other values the result is false.
        known.insert(CVQZAddon(CUUID(), owner->GetValues(), data));
    }
    ToValues(known, values);
    return !values.empty();
}

void CSearchAddOnsCtrl::ToValues(const std::set<CVQZAddon>& addons, std::set<kez::search::SSearchAddOnValue>& values)
{
    values.clear();
    for (const CVQZAddon& addon : addons)
        for (const CVQZAddonEntry& entry : addon.GetAddonData().GetSubEntries()) {
            // Empty values are no criteria, so a template with only such entries yields nothing
            // and does not come back through ToAddons.
            if (entry.GetValue().empty())
                continue;
            values.insert({addon.GetTemplateID(), entry.GetID(), kez::utils::Utf8ToWide(entry.GetValue()),
                           entry.GetIsFreeTextSearch()});
        }
}

void CSearchAddOnsCtrl::ToAddons(const std::set<kez::search::SSearchAddOnValue>& values,
                                 const std::set<CVQZTemplate>& templates, std::set<CVQZAddon>& addons)
{
    addons.clear();
    // The values are collected per template first, because one add-on holds all entries of its
    // template: two values of template A and one of B give two add-ons, A's with two entries.
    std::map<CUUID, CVQZAddonData> byTemplate;
    for (const kez::search::SSearchAddOnValue& value : values) {
        CVQZAddonEntry entry(value.entryId, kez::utils::WideToUtf8(value.value));
        entry.SetIsFreeTextSearch(value.freeText);
        byTemplate[value.templateId].AddSubEntry(entry);
    }
    for (const auto& [id, data] : byTemplate) {
        const auto owner = templates.find(CVQZTemplate(id));
        // A template missing from the set still gets its add-on, with template values made from
        // the id alone, so its criteria are kept.
        addons.insert(CVQZAddon(CUUID(), owner != templates.end() ? owner->GetValues() : CVQZTemplateValues(id), data));
    }
}

namespace {
std::unique_ptr<kez::search::ISearchAddOnsCtrl> MakeSearchAddOnsCtrl()
{
    return std::make_unique<CSearchAddOnsCtrl>();
}
} // namespace

void InstallSearchAddOnsCtrl()
{
    // Each call of the factory makes a control of its own, which has no window until Create.
    kez::search::SetSearchAddOnsCtrlFactory(&MakeSearchAddOnsCtrl);
}

} // namespace kez::addons
