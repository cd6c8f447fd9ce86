/*
 * Turns one object's add-ons into plain text and shows it in the rich edit that the searchable
 * base creates. A request runs from the Display that looks up the templates of the host's server
 * to the Display that takes them as arguments; this one sorts the templates, lets BuildText
 * compose the text and hands it to the base with the search text. Both compare the object with
 * m_uuidShownObject first, so a repeated request does nothing until Init resets that id. BuildText
 * is static and touches no window, so it can be called without a view.
 */
#include "gui/addons/VAssignedAddOnsDisplayTypeTextView.h"

#include "base/platform/dbcommon/VQZTemplateGroup.h"
#include "base/platform/kezdbi/VQZAddonSort.h"
#include "base/serverdata/VQZServersData.h"
#include "base/utilities/KezDebug.h"
#include "base/utilities/TextConversion.h"
#include "gui/addons/VAssignedAddOnEntry.h"
#include "gui/addons/VAssignedAddOnsView.h"

#include <QFont>
#include <QWidget>

namespace {

} // namespace

IMPLEMENT_DYNCREATE(CVAssignedAddOnsDisplayTypeTextView, "CVAssignedAddOnsDisplayTypeTextView", CView)

BEGIN_MESSAGE_MAP(CVAssignedAddOnsDisplayTypeTextView, CResizableFormView)
ON_WM_CREATE()
END_MESSAGE_MAP()

CVAssignedAddOnsDisplayTypeTextView::CVAssignedAddOnsDisplayTypeTextView()
    : CVAssignedAddOnsDisplayTypeSearchableView(kTemplateId, IDC_RE_TEXT, IDC_ST_SEPARATOR)
{
}

CVAssignedAddOnsDisplayTypeTextView::~CVAssignedAddOnsDisplayTypeTextView() = default;

int CVAssignedAddOnsDisplayTypeTextView::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    if (CFormView::OnCreate(lpCreateStruct) == -1)
        return -1;
    // The controls become children of this window, so the base's OnCreate has to succeed first; -1
    // makes the creation of the window fail.
    if (!CreateSearchAndText(*lpCreateStruct))
        return -1;
    // Courier New, 8 points: the values line up under their names.
    if (QWidget* widget = m_reText.GetWidget()) {
        QFont font(QStringLiteral("Courier New"), 8);
        // With this hint Qt looks for another typewriter font where Courier New is not installed.
        font.setStyleHint(QFont::TypeWriter);
        widget->setFont(font);
    }
    return 0;
}

void CVAssignedAddOnsDisplayTypeTextView::OnInitialUpdate()
{
    CVAssignedAddOnsDisplayTypeSearchableView::OnInitialUpdate();
    // The anchors refer to the layout size that CreateSearchAndText stored during OnCreate.
    AnchorSearchAndText();
}

void CVAssignedAddOnsDisplayTypeTextView::Display(const CUUID& objectId, const std::wstring& search)
{
    // The other overload makes the same check; here it saves the template lookup.
    if (objectId == m_uuidShownObject)
        return;
    CVAssignedAddOnsView* host = GetHost();
    std::set<CVQZTemplate> templates;
    // Without a host or an object the set stays empty, and the overload below then shows no text.
    if (host && !objectId.IsNull()) {
        const std::int32_t stageFilter = kStageFilterAllButDraft;
        CVQZServersData::GetAddOnTemplates(host->GetServerId(), &templates, &stageFilter);
    }
    // Takes the place of the host's add-ons when there is no host.
    static const std::set<CVQZAddon> kNone;
    Display(objectId, templates, host ? host->GetCurrentAddOns() : kNone, search);
}

void CVAssignedAddOnsDisplayTypeTextView::Display(const CUUID& objectId, const std::set<CVQZTemplate>& templates,
                                                  const std::set<CVQZAddon>& addOns, const std::wstring& search)
{
    if (objectId == m_uuidShownObject)
        return;
    ClearText();
    // Stored before the text is built, so an object without add-ons also counts as shown and is
    // not built again.
    m_uuidShownObject = objectId;
    if (objectId.IsNull())
        return;
    std::vector<CUUID> order;
    // The order is what matters; a result code for an empty set of groups says nothing more.
    static_cast<void>(NVQZAddons::SortTemplates(templates, {}, order));
    const std::wstring text = BuildText(objectId, templates, order, addOns);
    if (!text.empty())
        ShowTextAndSearch(text, search);
}

void CVAssignedAddOnsDisplayTypeTextView::SetText(const std::wstring& text, const std::wstring& search)
{
    ShowTextAndSearch(text, search);
}

std::wstring CVAssignedAddOnsDisplayTypeTextView::BuildText(const CUUID& objectId,
                                                            const std::set<CVQZTemplate>& templates,
                                                            const std::vector<CUUID>& order,
                                                            const std::set<CVQZAddon>& addOns)
{
    std::wstring text;
    for (const CUUID& templateId : order) {
        // The key carries just the id, so the lookup works as long as the set orders templates by
        // id.
        const auto tmpl = templates.find(CVQZTemplate(templateId));
        if (tmpl == templates.end()) {
            KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", true);
            continue;
        }
        // The key joins object and template, so add-ons of other objects may be in the set and are
        // passed over.
        const auto addOn = addOns.find(CVQZAddon(objectId, templateId));
        if (addOn == addOns.end())
            continue;
        // Text already present means an earlier block was written, so the first block starts
        // without empty lines.
        if (!text.empty())
            text += L"\n\n";
        text += L"Add-On: " + kez::utils::Utf8ToWide(tmpl->GetName()) + L"\n\n";
        // Values pair with the template's entries by id: an add-on read without its template
        // (a retired one) holds what was stored, which may lack entries the template has now or
        // hold ones it lost. A value no entry names is not shown.
        const CVQZAddonData& values = addOn->GetAddonData();
        // Starts anew for each add-on. An add-on Paint with Color red and Size 5 gives "Add-On:
        // Paint", an empty line, "Color", a tab and "red", "Size", a tab and "5", each on its own
        // line.
        bool first = true;
        for (const CVQZTemplateEntry& entry : tmpl->GetTemplateData().GetSubEntries()) {
            std::string value;
            // An entry without a stored value still shows its name, with nothing after the tab.
            // XML entries show a display name instead of the stored value.
            if (const CVQZAddonEntry* stored = values.GetSubEntryByID(entry.GetID()))
                value = entry.GetType() == NVQZAddons::eDataTypeXML ? CVAssignedAddOnEntryXML::DisplayNameOf(*stored)
                                                                    : stored->GetValue();
            if (!first)
                text += L"\n";
            first = false;
            text += kez::utils::Utf8ToWide(entry.GetName()) + L"\n\t" + kez::utils::Utf8ToWide(value);
        }
    }
    return text;
}
