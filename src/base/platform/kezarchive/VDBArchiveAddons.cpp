// Add-ons of export and import: the templates that travel into archives and the add-ons of the
// objects, read and written through the client library's add-on calls.

#include "base/platform/dbcommon/VQZAddonXML.h"
#include "base/platform/kezarchive/AAddonsAssignedXML.h"
#include "base/platform/kezarchive/KzaFormat.h"
#include "base/platform/kezarchive/VArchiveDB.h"
#include "base/platform/kezarchive/VDBArchive.h"
#include "base/platform/kezarchive/VDBArchiveState.h"
#include "base/platform/kezdbi/VDBEngine.h"
#include "base/platform/kezdbi/VQZAddons.h"

#include <pugixml.hpp>

#include <algorithm>
#include <memory>
#include <string_view>

namespace {

// The client library's "no row" detail of a select that found nothing.
constexpr int kDetailNoRow = 100;

// The server's add-on templates, whole, from their XML.
bool ReadServerTemplates(CVArchiveDB& db, std::set<CVQZTemplate>& templates, std::string& error)
{
    // The set is emptied first, so a caller may pass one filled earlier. After a failure it holds
    // nothing from the server.
    templates.clear();
    CVDBEngine engine(&db);
    CVDBResult result;
    if (engine.ExecuteRQLStatementAndGetDBResult("SELECT [Data] FROM [sys_AddOn_Template]", result) != 1) {
        // Having no templates at all is a normal state of a server: the select then reports an
        // error with the "no row" detail, and the caller gets true with an empty set.
        if (engine.GetLastErrorLocal()[4] == kDetailNoRow)
            return true;
        error = "The server's add-on templates cannot be read: " + engine.GetLastErrorLocal().GetText();
        return false;
    }
    for (const CVDBRow& row : result) {
        // Rows that cannot be used are passed over here and below, so one unreadable template does
        // not stop an export or import.
        if (row.GetEState() != CVDBRow::kStateValid || row.empty() || row[0].GetString() == nullptr)
            continue;
        CVQZTemplate read;
        if (CVQZAddonXML::GetTemplate(read, row[0].GetString(), true, false, nullptr) != NVQZAddons::eErrorSuccess)
            continue;
        templates.insert(std::move(read));
    }
    return true;
}

// The set is looked up elsewhere by a template built from an id alone, so a search by name has to
// walk it. The match is exact. The result points into the set and holds only while that element
// stays there; null means no template has the name.
const CVQZTemplate* TemplateNamed(const std::set<CVQZTemplate>& templates, const std::string& name)
{
    const auto found = std::find_if(templates.begin(), templates.end(),
                                    [&name](const CVQZTemplate& known) { return known.GetName() == name; });
    return found != templates.end() ? &*found : nullptr;
}

// How an import treats an archived template text: eTemplate is read, eOther is skipped without a
// message, and eDamaged ends the import.
enum class ETemplateForm
{
    eTemplate,
    eOther,
    eDamaged,
};

// Archives of older writers hold template texts of other forms, which an import passes over;
// text that is not XML at all is damage.
ETemplateForm FormOf(const std::string& xml)
{
    // The length is checked before the parser runs, so an oversized text costs no parsing and
    // counts as damage whatever it contains.
    if (xml.size() > kez::kza::format::kMaxXml)
        return ETemplateForm::eDamaged;
    pugi::xml_document document;
    if (!document.load_buffer(xml.data(), xml.size(), pugi::parse_default, pugi::encoding_utf8))
        return ETemplateForm::eDamaged;
    // Only the name of the root element decides here. Whether the rest makes a usable template is
    // found later, when GetTemplate reads it.
    return std::string_view(document.document_element().name()) == "kez-addon-template" ? ETemplateForm::eTemplate
                                                                                        : ETemplateForm::eOther;
}

// Joins the general text of the code with the server's own words in brackets, when there are any,
// as in "code text (server text)".
std::string AddonErrorText(NVQZAddons::EVErrorCode code, const CVDBConstants::DBERROR& error)
{
    std::string text = NVQZAddons::GetErrorCodeText(code);
    if (error.IsError() && !error.GetText().empty())
        text += " (" + error.GetText() + ")";
    return text;
}

} // namespace

// Fills addonTemplates with the server templates that may travel and adds those the archive lacks
// to it. The flag is set only at the end, so after a failure the next call starts over; templates
// already added by then are found in m_addonView and not added twice.
bool CVDBArchive::ExportState::ReadAddonTemplates(CVDBArchive& archive)
{
    if (addonTemplatesRead)
        return true;
    std::string error;
    if (!ReadServerTemplates(*archive.m_pDB, addonTemplates, error))
        return archive.Fail(eErrServer, error);
    // What remains also serves as the filter in AddonsXml: add-ons of a template removed here are
    // left out of the archive too.
    std::erase_if(addonTemplates, [](const CVQZTemplate& known) { return !known.GetValues().GetTransferByArchive(); });
    // Templates an archive loaded before holds already stay as they are.
    std::set<CUUID> held;
    std::uint32_t nextId = 1;
    for (const CAAddonTempl* templ : archive.m_addonView) {
        CVQZTemplate read;
        if (CVQZAddonXML::GetTemplate(read, templ->XML(), true, false, nullptr) == NVQZAddons::eErrorSuccess)
            held.insert(read.GetID());
        // Numbering goes on above the highest id in use, so held ids 1 and 4 give 5 for the next
        // one. A template whose XML cannot be read still counts here, though it is not in held.
        nextId = std::max(nextId, templ->GetID() + 1);
    }
    for (const CVQZTemplate& known : addonTemplates) {
        if (held.contains(known.GetID()))
            continue;
        kez::kza::AddonTemplateRecord record;
        record.id = nextId++;
        if (NVQZAddons::GetTemplateXML(known, record.xml, false) != NVQZAddons::eErrorSuccess)
            return archive.Fail(eErrInvalid, "The add-on template '" + known.GetName() + "' cannot be recorded");
        // m_addonTempls owns the object and m_addonView only points to it. The pointer stays good
        // when the vector grows, because the object sits behind a unique_ptr.
        archive.m_addonTempls.push_back(std::make_unique<CAAddonTempl>(record));
        archive.m_addonTempls.back()->SetArchive(&archive);
        archive.m_addonView.push_back(archive.m_addonTempls.back().get());
    }
    archive.m_dirty = true;
    addonTemplatesRead = true;
    return true;
}

// Gives the add-ons of one object as XML for its archive record. An empty xml with a true result
// means the object has none that travel.
bool CVDBArchive::ExportState::AddonsXml(CVDBArchive& archive, const CUUID& uuid, std::string& xml)
{
    xml.clear();
    if (addonTemplates.empty())
        return true;
    std::set<CVQZAddon> addons;
    CVDBConstants::DBERROR error;
    const NVQZAddons::EVErrorCode code = NVQZAddons::GetAddons(archive.m_pDB, uuid, addons, error, &addonTemplates);
    if (code == NVQZAddons::eErrorNotFound)
        return true;
    if (code != NVQZAddons::eErrorSuccess)
        return archive.Fail(eErrServer, "The add-ons of an object cannot be read: " + AddonErrorText(code, error));
    // The server may return add-ons whose template is not transferred by archive. They are
    // dropped, since the archive would not carry the template they depend on.
    std::erase_if(addons, [this](const CVQZAddon& addon) {
        return !addonTemplates.contains(CVQZTemplate(addon.GetTemplateID()));
    });
    if (!addons.empty() && !CAAddonsAssignedXML::Write(addons, addonTemplates, xml))
        return archive.Fail(eErrInvalid, "The add-ons of an object cannot be recorded");
    return true;
}

// Decodes the archived add-ons of one entry and keeps them in addons by uuid, for
// ImportAddonTemplates to check and ApplyAddons to store. Nothing is written to the server here,
// so damage shows before the object's add-ons are touched.
bool CVDBArchive::ImportState::CheckAddons(CVDBArchive& archive, const CAFileNameBase* entry)
{
    if ((archive.m_importMode & eImportAddons) == 0)
        return true;
    // An entry with a header is a file and has its add-ons in the file record. One without is
    // looked up among the folder records.
    const CAFileHeader* header = entry->GetHeader();
    const CUUID uuid = header != nullptr ? header->GetUuid() : entry->GetUuid();
    if (addons.contains(uuid))
        return true;
    const std::string* xml = nullptr;
    if (header != nullptr)
        xml = &header->GetRecord().addonsXml;
    else if (const CAPathName* path = archive.m_paths.Get(uuid))
        xml = &path->GetRecord().addonsXml;
    std::set<CVQZAddon> read;
    std::string error;
    if (xml != nullptr && !CAAddonsAssignedXML::Read(*xml, uuid, read, error))
        return archive.Fail(eErrInvalid, "The archive holds damaged add-ons of '" + entry->Name() + "': " + error);
    // An object without add-ons gets an empty set, so a second call for it returns early and
    // ApplyAddons has nothing to do.
    addons.emplace(uuid, std::move(read));
    return true;
}

// Works in three steps: read and match the templates, check that every collected add-on has one,
// then add the missing ones to the server. The first write comes after all checks, so a damaged
// archive leaves the server's templates unchanged.
bool CVDBArchive::ImportState::ImportAddonTemplates(CVDBArchive& archive)
{
    if ((archive.m_importMode & eImportAddons) == 0)
        return true;
    CVArchiveDB& db = *archive.m_pDB;
    std::vector<CVQZTemplate> missing;
    // Once the templates are done, a later call skips the matching and only runs the check below,
    // because addons may have grown since.
    if (!addonTemplatesDone) {
        std::string failure;
        if (!ReadServerTemplates(db, serverTemplates, failure))
            return archive.Fail(eErrServer, failure);
        // An earlier call may have failed halfway; its matches are thrown away and built again
        // from the fresh server list.
        archivedTemplates.clear();
        templateTargets.clear();
        for (const CAAddonTempl* templ : archive.m_addonView) {
            const ETemplateForm form = FormOf(templ->XML());
            if (form == ETemplateForm::eOther)
                continue;
            CVQZTemplate read;
            if (form == ETemplateForm::eDamaged ||
                CVQZAddonXML::GetTemplate(read, templ->XML(), true, false, nullptr) != NVQZAddons::eErrorSuccess ||
                read.GetID().IsNull() || read.GetName().empty())
                return archive.Fail(eErrInvalid, "The archive holds a damaged add-on template");
            if (archivedTemplates.contains(read.GetID()))
                return archive.Fail(eErrInvalid,
                                    "The archive holds the add-on template '" + read.GetName() + "' twice");
            // A copy, not a reference, because read itself is moved into archivedTemplates below.
            const CUUID id = read.GetID();
            // The server's own template of that id, or else of that name, takes the add-ons.
            if (const auto same = serverTemplates.find(read); same != serverTemplates.end())
                templateTargets.emplace(id, *same);
            else if (const CVQZTemplate* named = TemplateNamed(serverTemplates, read.GetName()))
                templateTargets.emplace(id, *named);
            else
                missing.push_back(read);
            archivedTemplates.emplace(id, std::move(read));
        }
    }
    // Every add-on to import needs its template, from the archive or on the server.
    for (const auto& [object, set] : addons)
        for (const CVQZAddon& addon : set) {
            const CUUID& id = addon.GetTemplateID();
            // A template of another form was skipped above and is not in archivedTemplates, so its
            // add-ons pass only if the server has a template with that very id.
            if (!archivedTemplates.contains(id) && !serverTemplates.contains(CVQZTemplate(id)))
                return archive.Fail(eErrInvalid, "The archive holds add-ons of the template '" +
                                                     addon.GetTemplateValues().GetName() +
                                                     "', which neither the archive nor the server holds");
        }
    if (addonTemplatesDone)
        return true;

    std::vector<CUUID> added;
    // Takes back the templates this call has added. Errors of the removal are ignored so that the
    // caller sees the failure that caused it. The maps need no cleaning: addonTemplatesDone is
    // still false, and the next call rebuilds them.
    const auto undo = [&] {
        for (const CUUID& id : added) {
            CVDBConstants::DBERROR ignored;
            NVQZAddons::RemoveTemplate(&db, id, ignored);
        }
    };
    for (CVQZTemplate& templ : missing) {
        templ.GetValues().SetStage(NVQZAddons::eStageFromArchive);
        CVQZTemplate stored = templ;
        CVDBConstants::DBERROR error;
        NVQZAddons::EVErrorCode code = NVQZAddons::AddTemplate(&db, stored, error);
        // Only a template that names a group gets the second try. It starts again from templ, not
        // from the copy the first call worked on.
        if (code == NVQZAddons::eErrorInvalidParam && !templ.GetGroupID().IsNull()) {
            // The template's group is not on this server: the template comes without one.
            stored = templ;
            stored.GetValues().SetGroupID(CUUID());
            code = NVQZAddons::AddTemplate(&db, stored, error);
        }
        if (code != NVQZAddons::eErrorSuccess) {
            undo();
            archive.m_lastError =
                CVDBConstants::DBERROR(eErrServer, error.GetDetail(),
                                       "The add-on template '" + templ.GetName() +
                                           "' of the archive cannot be stored: " + AddonErrorText(code, error));
            return false;
        }
        added.push_back(stored.GetID());
        // The key is the id used in the archive, the value the template as stored, so ApplyAddons
        // can go from an archived add-on straight to its template on the server.
        templateTargets.emplace(templ.GetID(), stored);
        serverTemplates.insert(stored);
    }
    addonTemplatesDone = true;
    return true;
}

// Stores the add-ons read for the archived object on the server object target. With merge, the
// target's present add-ons are the starting set and archived ones replace their equals; without
// it, only the archived ones are handed over.
bool CVDBArchive::ImportState::ApplyAddons(CVDBArchive& archive, const CUUID& archived, const CUUID& target, bool merge)
{
    if ((archive.m_importMode & eImportAddons) == 0)
        return true;
    const auto found = addons.find(archived);
    // An object with no archived add-ons leaves the target untouched, also when merge is off.
    if (found == addons.end() || found->second.empty())
        return true;
    CVArchiveDB& db = *archive.m_pDB;
    std::set<CVQZAddon> result;
    CVDBConstants::DBERROR error;
    if (merge) {
        const NVQZAddons::EVErrorCode code = NVQZAddons::GetAddons(&db, target, result, error, nullptr);
        if (code != NVQZAddons::eErrorSuccess && code != NVQZAddons::eErrorNotFound)
            return archive.Fail(eErrServer, "The add-ons of an object cannot be read: " + AddonErrorText(code, error));
    }
    for (const CVQZAddon& addon : found->second) {
        const CUUID& id = addon.GetTemplateID();
        const CVQZTemplate* owner = nullptr;
        // The mapping comes first because it also covers templates matched by name, whose id on
        // the server differs from the archived one.
        if (const auto mapped = templateTargets.find(id); mapped != templateTargets.end())
            owner = &mapped->second;
        else if (const auto known = serverTemplates.find(CVQZTemplate(id)); known != serverTemplates.end())
            owner = &*known;
        if (owner == nullptr)
            return archive.Fail(eErrInvalid, "The add-on template '" + addon.GetTemplateValues().GetName() +
                                                 "' is not on the server");
        const auto archivedOwner = archivedTemplates.find(id);
        // Values go to the entries of the same id, or of the same name when the server's template
        // of that name took the archived one's place.
        CVQZAddonData data(owner->GetTemplateData());
        for (const CVQZAddonEntry& value : addon.GetAddonData().GetSubEntries()) {
            std::size_t index = 0;
            bool placed = owner->GetSubEntryIndex(value.GetID(), index);
            // For example, an archived entry "Cost" with an id the server's template lacks: the id
            // lookup fails, the archived template gives the name "Cost", and the value goes to the
            // server's entry of that name. A value with no place by either way is left out.
            if (!placed && archivedOwner != archivedTemplates.end())
                if (const CVQZTemplateEntry* named = archivedOwner->second.GetSubEntryByID(value.GetID()))
                    placed = owner->GetTemplateData().GetSubEntryIndexByName(named->GetName(), index);
            if (!placed)
                continue;
            CVQZAddonEntry* entry = data.GetSubEntry(index);
            entry->SetValue(value.GetValue());
            entry->SetIsFreeTextSearch(value.GetIsFreeTextSearch());
            for (const CVQZAddonEntry& sub : value.GetSubEntries())
                entry->SetSubEntryValueByID(sub.GetID(), sub.GetValue());
        }
        CVQZAddon placedAddon(target, owner->GetValues(), data);
        // Inserting into a set does not replace an equal element, so the present one has to go
        // first or the archived values would be lost.
        result.erase(placedAddon);
        result.insert(std::move(placedAddon));
    }
    const NVQZAddons::EVErrorCode code = NVQZAddons::UpdateAddons(&db, target, result, error);
    if (code != NVQZAddons::eErrorSuccess)
        return archive.Fail(eErrServer, "The add-ons of an object cannot be stored: " + AddonErrorText(code, error));
    return true;
}
