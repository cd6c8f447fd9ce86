// The add-on service: templates, their groups and the add-ons of objects (AddonStore).
#include "base/platform/dbcommon/VQZAddonXML.h"
#include "base/platform/dbcommon/VQZAddonsXML.h"
#include "base/platform/engine/core/AddonStore.h"
#include "base/platform/engine/core/EmbeddedServerEngine.h"
#include "base/platform/engine/core/FilePoolRights.h"
#include "base/platform/win/Uuid.h"

#include <map>
#include <set>

namespace kez::engine {

using namespace NVQZAddons;
using EOperation = Rights::EOperation;

namespace {

// Puts a refusal into the DBERROR, carrying the code twice: as readable text and as a 16-bit
// number in the AddonRefused detail. Callers return its result directly, so a refusal ends the
// transaction's lambda at once. Failures of the store itself take the other route: they travel in
// the StoreError and the lambda returns a plain false.
bool Refuse(CVDBConstants::DBERROR& error, EVErrorCode code)
{
    return EngineError::Fail(error, EngineError::errAddonRefused, GetErrorCodeText(code),
                             EngineError::AddonRefused(static_cast<std::int16_t>(code)));
}

// Whether two templates have the same entries as add-on values see them: ids and data types,
// in order, with the same sub-entry ids.
bool SameEntries(const CVQZTemplate& a, const CVQZTemplate& b)
{
    // Equal sizes are checked first because the loop below uses one index for both templates. The
    // same holds for the sub-entries further down.
    if (a.SizeOfSubEntries() != b.SizeOfSubEntries())
        return false;
    for (std::size_t i = 0; i < a.SizeOfSubEntries(); ++i) {
        const CVQZTemplateEntry& x = *a.GetSubEntry(i);
        const CVQZTemplateEntry& y = *b.GetSubEntry(i);
        // Only ids, types and sub-entry counts are compared, at matching positions. Entries 1, 2
        // against 2, 1 therefore count as different, while a change to an entry's name alone goes
        // unnoticed.
        if (x.GetID() != y.GetID() || x.GetType() != y.GetType() || x.SizeOfSubEntries() != y.SizeOfSubEntries())
            return false;
        for (std::size_t j = 0; j < x.SizeOfSubEntries(); ++j) {
            if (x.GetSubEntry(j)->GetID() != y.GetSubEntry(j)->GetID())
                return false;
        }
    }
    return true;
}

// The add-on made to fit its template: its entries in the template's order. Fails with the code
// of an entry the template does not have.
EVErrorCode FitToTemplate(const CVQZAddon& addon, const CVQZTemplate& owner, CVQZAddon& fitted)
{
    // Works in two passes: the first rejects entries and sub-entries unknown to the template, the
    // second copies the accepted ones. On a failure the output add-on is left untouched.
    const CVQZAddonData& given = addon.GetAddonData();
    for (const CVQZAddonEntry& entry : given.GetSubEntries()) {
        const CVQZTemplateEntry* templateEntry = owner.GetSubEntryByID(entry.GetID());
        if (templateEntry == nullptr)
            return eErrorInvalidEntryID;
        // Only the file sub-entries of an XML entry hold values.
        for (const CVQZAddonEntry& sub : entry.GetSubEntries()) {
            if (templateEntry->GetType() != eDataTypeXML || templateEntry->GetSubEntryByID(sub.GetID()) == nullptr)
                return eErrorInvalidEntryID;
        }
    }
    CVQZAddonData data;
    // Walking the template rather than the add-on gives the order. With template entries 1, 2, 3
    // and given entries 3, 1, the result holds 1, 3; entry 2 has no value and is simply left out.
    for (const CVQZTemplateEntry& templateEntry : owner.GetTemplateData().GetSubEntries()) {
        if (const CVQZAddonEntry* entry = given.GetSubEntryByID(templateEntry.GetID()))
            data.AddSubEntry(*entry);
    }
    // The fitted add-on carries just the template's id: no template name and a null object.
    // GetAddons fills in both when it reads, so a later rename of the template needs no rewrite of
    // stored add-ons.
    CVQZTemplateValues values(owner.GetID());
    fitted = CVQZAddon(CUUID(), values, data);
    return eErrorSuccess;
}

CUUID NewTemplateId()
{
    UUID fresh{};
    // Any status other than RPC_S_OK, including the one for an id that is unique only on this
    // computer, gives a null id. The caller must check for null before using it.
    return UuidCreate(&fresh) == RPC_S_OK ? CUUID(fresh) : CUUID();
}

} // namespace

// Rebuilds the add-ons of one object from their stored rows. Each row holds the XML of a single
// add-on, which is parsed, given its object and current template name, and merged with the others
// into one XML text.
bool EmbeddedServerEngine::GetAddons(SessionId session, const CUUID& object, std::string& addonsXml, DBERROR& error)
{
    addonsXml.clear();
    return ReadLoggedIn(session, error, [&](ITransaction& transaction, StoreError& storeError, DBERROR& failure) {
        std::optional<FilePool::SAccess> access;
        // A false return here means the store failed and has filled storeError. An object that
        // does not exist is a successful read with empty access, answered by the refusal that
        // follows.
        if (!FilePool(m_sql).ReadAccess(transaction, object, access, storeError))
            return false;
        if (!access)
            return Refuse(failure, eErrorSystemIDNotFound);
        const AddonStore store(m_sql, m_catalogue, session);
        std::vector<AddonStore::SAddonRow> rows;
        if (!store.ReadAddons(transaction, object, rows, storeError))
            return false;
        std::set<CVQZAddon> addons;
        for (const AddonStore::SAddonRow& row : rows) {
            std::set<CVQZAddon> one;
            // UpdateAddons stores one add-on per row, so a row that yields none or several counts
            // as invalid, and the whole read is refused instead of returning a partial list.
            if (CVQZAddonsXML::GetAddons(one, row.values) != eErrorSuccess || one.size() != 1)
                return Refuse(failure, eErrorXMLInvalid);
            CVQZAddon addon = *one.begin();
            addon.SetObjectID(object);
            std::optional<AddonStore::STemplateRow> owner;
            if (!store.ReadTemplate(transaction, row.templateId, owner, storeError))
                return false;
            // The values start with the id alone, so an add-on whose template row is not found is
            // still returned, just without a template name.
            CVQZTemplateValues values(row.templateId);
            if (owner)
                values.SetName(owner->name);
            addon.SetTemplateValues(values);
            addons.insert(std::move(addon));
        }
        if (const EVErrorCode code = CVQZAddonsXML::GetAddonsXML(addons, addonsXml, false); code != eErrorSuccess)
            return Refuse(failure, code);
        return true;
    });
}

// Checks the whole list of add-ons against the object and the templates, collects the rows to
// store, and writes them in a single call at the end.
bool EmbeddedServerEngine::UpdateAddons(SessionId session, const CUUID& object, const std::string& addonsXml,
                                        DBERROR& error)
{
    std::set<CVQZAddon> given;
    // Parsing needs no database, so it happens before the transaction starts. Its result is judged
    // only after the access checks, so a caller who may not write the object gets that answer and
    // not a complaint about the XML.
    const EVErrorCode read = CVQZAddonsXML::GetAddons(given, addonsXml);
    return Write(session, error,
                 [&](ITransaction& transaction, Notes& notes, StoreError& storeError, DBERROR& failure) {
                     Rights::Caller caller;
                     // Write hands over no caller, unlike AuthorizedWrite, so the caller is
                     // resolved here. Permission depends on the object's own access data and not
                     // on a general operation right.
                     if (!ResolveLoggedIn(transaction, session, caller, storeError, failure))
                         return false;
                     std::optional<FilePool::SAccess> access;
                     if (!FilePool(m_sql).ReadAccess(transaction, object, access, storeError))
                         return false;
                     if (!access)
                         return Refuse(failure, eErrorSystemIDNotFound);
                     if (!filepool::MayWrite(caller, *access))
                         return filepool::Denied(failure);
                     // Having write permission is not enough: while somebody else holds the
                     // object, the change is turned down and the holder is reported.
                     if (const int holder = filepool::OtherHolder(caller, *access); holder != 0)
                         return filepool::HeldByOther(*access, holder, failure);
                     if (read != eErrorSuccess)
                         return Refuse(failure, read);

                     const AddonStore store(m_sql, m_catalogue, session);
                     std::vector<AddonStore::SAddonRow> rows;
                     std::set<CUUID> templates;
                     for (const CVQZAddon& addon : given) {
                         // The XML may leave the object out, but if it names one it must be the
                         // object being updated.
                         if (!addon.GetObjectID().IsNull() && addon.GetObjectID() != object)
                             return Refuse(failure, eErrorInvalidParam);
                         // A null object and the object itself may both name one template.
                         if (!templates.insert(addon.GetTemplateID()).second)
                             return Refuse(failure, eErrorExists);
                         std::optional<AddonStore::STemplateRow> row;
                         if (!store.ReadTemplate(transaction, addon.GetTemplateID(), row, storeError))
                             return false;
                         if (!row)
                             return Refuse(failure, eErrorInvalidTemplateID);
                         CVQZTemplate owner;
                         if (!AddonStore::ReadTemplateRow(*row, owner))
                             return Refuse(failure, eErrorTemplateDataInvalid);
                         // Drafts change freely; their add-ons would lose their pairing.
                         if (owner.GetStage() == eStageDraft)
                             return Refuse(failure, eErrorNotSupported);
                         CVQZAddon fitted;
                         // From here on the fitted copy is used and not the given add-on, so what
                         // gets stored has the template's entry order and no object id, however
                         // the client sent it.
                         if (const EVErrorCode code = FitToTemplate(addon, owner, fitted); code != eErrorSuccess)
                             return Refuse(failure, code);
                         AddonStore::SAddonRow stored;
                         stored.templateId = owner.GetID();
                         if (const EVErrorCode code = CVQZAddonsXML::GetAddonsXML({fitted}, stored.values, false);
                             code != eErrorSuccess)
                             return Refuse(failure, code);
                         rows.push_back(std::move(stored));
                     }
                     // Reached only when every add-on has passed, so a refusal of the last one
                     // leaves the earlier ones unwritten too. An empty list passes as well and
                     // arrives here with no rows.
                     return store.WriteAddons(transaction, object, rows, notes, storeError);
                 });
}

// Shared first half of adding and updating a template: parses, checks the right, validates what
// both cases have in common and stamps the change. The body then does its own checks and the write
// inside the same transaction.
bool EmbeddedServerEngine::WriteAddonTemplate(SessionId session, const std::string& templateXml, DBERROR& error,
                                              const TemplateBody& body)
{
    CVQZTemplate given;
    const EVErrorCode read = CVQZAddonXML::GetTemplate(given, templateXml, true, false, nullptr);
    return AuthorizedWrite(session, EOperation::writeAddonTemplate, error,
                           [&](ITransaction& transaction, const Rights::Caller& caller, Notes& notes,
                               StoreError& storeError, DBERROR& failure) {
                               // The parse result is looked at only inside the authorized write,
                               // so the operation right is decided before the XML is judged.
                               if (read != eErrorSuccess)
                                   return Refuse(failure, read);
                               if (given.GetName().empty())
                                   return Refuse(failure, eErrorInvalidTemplateName);
                               if (!AddonStore::IsKnownStage(given.GetStage()))
                                   return Refuse(failure, eErrorTemplateDataInvalid);
                               const AddonStore store(m_sql, m_catalogue, session);
                               // A null group id means the template belongs to no group and needs
                               // no lookup. Any other id must name a stored group.
                               if (!given.GetGroupID().IsNull()) {
                                   bool exists = false;
                                   if (!store.GroupExists(transaction, given.GetGroupID(), exists, storeError))
                                       return false;
                                   if (!exists)
                                       return Refuse(failure, eErrorInvalidParam);
                               }
                               // The server tells who changed it and when.
                               given.GetValues().SetModifiedBy(static_cast<std::int16_t>(caller.userId));
                               given.GetValues().SetModifiedAt(CTimeVQZA::Now());
                               // The body gets the template by non-const reference and already
                               // stamped, so it can still set an id, and the row it builds
                               // includes the new modification data.
                               return body(transaction, caller, given, notes, storeError, failure);
                           });
}

// Adds a template and hands back its data as stored, which can differ from the XML sent: the id
// may be new, and the modification data is the server's.
bool EmbeddedServerEngine::AddAddonTemplate(SessionId session, const std::string& templateXml, std::string& stored,
                                            DBERROR& error)
{
    // The stored text is collected here and moved to the output only after the whole write has
    // succeeded, so on a failure the caller's string is unchanged.
    std::string kept;
    if (!WriteAddonTemplate(session, templateXml, error,
                            [&](ITransaction& transaction, const Rights::Caller&, CVQZTemplate& added, Notes& notes,
                                StoreError& storeError, DBERROR& failure) {
                                const AddonStore store(m_sql, m_catalogue, session);
                                // An id supplied by the client is kept; one is generated only when
                                // it is null. This must come before the lookups and the building
                                // of the row, which all use the id.
                                if (added.GetID().IsNull()) {
                                    const CUUID id = NewTemplateId();
                                    if (id.IsNull())
                                        return Refuse(failure, eErrorCantGenerateNewTemplateID);
                                    added.GetValues().SetID(id);
                                }
                                std::optional<AddonStore::STemplateRow> existing;
                                bool taken = false;
                                if (!store.ReadTemplate(transaction, added.GetID(), existing, storeError) ||
                                    !store.TemplateNameTaken(transaction, added.GetName(), added.GetID(), taken,
                                                             storeError))
                                    return false;
                                // A used id and a used name give the same error code, so the
                                // caller cannot tell from it which of the two clashed.
                                if (existing || taken)
                                    return Refuse(failure, eErrorExists);
                                AddonStore::STemplateRow row;
                                if (!AddonStore::MakeTemplateRow(added, row))
                                    return Refuse(failure, eErrorXMLCreationFailed);
                                // The data is copied out after the row has been built, when the id
                                // and the modification data are final.
                                kept = row.data;
                                return store.InsertTemplate(transaction, row, notes, storeError);
                            }))
        return false;
    stored = std::move(kept);
    return true;
}

// Replaces a stored template. A draft may change in any way that passes the common checks, while a
// template past that stage keeps its entries and may not return to draft.
bool EmbeddedServerEngine::UpdateAddonTemplate(SessionId session, const std::string& templateXml, DBERROR& error)
{
    return WriteAddonTemplate(
        session, templateXml, error,
        [&](ITransaction& transaction, const Rights::Caller&, CVQZTemplate& changed, Notes& notes,
            StoreError& storeError, DBERROR& failure) {
            const AddonStore store(m_sql, m_catalogue, session);
            std::optional<AddonStore::STemplateRow> before;
            if (!store.ReadTemplate(transaction, changed.GetID(), before, storeError))
                return false;
            if (changed.GetID().IsNull() || !before)
                return Refuse(failure, eErrorInvalidTemplateID);
            bool taken = false;
            // The template's own id goes along with the name because an update that leaves the
            // name alone finds that name already stored under this very id.
            if (!store.TemplateNameTaken(transaction, changed.GetName(), changed.GetID(), taken, storeError))
                return false;
            if (taken)
                return Refuse(failure, eErrorExists);
            if (before->stage != eStageDraft) {
                // Objects' add-ons pair with the entries of a template that left the drafts.
                if (changed.GetStage() == eStageDraft)
                    return Refuse(failure, eErrorNotSupported);
                CVQZTemplate old;
                // For a template past the draft stage holding entries 1 and 2, adding an entry 3
                // is refused because the sizes differ, and so is swapping the two. Changing its
                // name, group or description of entries is not caught by this comparison.
                if (AddonStore::ReadTemplateRow(*before, old) && !SameEntries(old, changed))
                    return Refuse(failure, eErrorTemplateDataInvalid);
            }
            AddonStore::STemplateRow after;
            if (!AddonStore::MakeTemplateRow(changed, after))
                return Refuse(failure, eErrorXMLCreationFailed);
            return store.UpdateTemplate(transaction, *before, after, notes, storeError);
        });
}

// Deletes a template that no object uses and that is not published. The use by objects is checked
// first, so a published template with assigned objects is refused for the objects and not for its
// stage.
bool EmbeddedServerEngine::RemoveAddonTemplate(SessionId session, const CUUID& id, DBERROR& error)
{
    return AuthorizedWrite(
        session, EOperation::writeAddonTemplate, error,
        [&](ITransaction& transaction, const Rights::Caller&, Notes& notes, StoreError& storeError, DBERROR& failure) {
            const AddonStore store(m_sql, m_catalogue, session);
            std::optional<AddonStore::STemplateRow> row;
            if (!store.ReadTemplate(transaction, id, row, storeError))
                return false;
            if (id.IsNull() || !row)
                return Refuse(failure, eErrorInvalidTemplateID);
            std::vector<CUUID> objects;
            if (!store.ReadAssignedObjects(transaction, id, objects, storeError))
                return false;
            if (!objects.empty())
                return Refuse(failure, eErrorCantDeleteTemplateHasAssignedSystemObjects);
            if (row->stage == eStagePublished)
                return Refuse(failure, eErrorNotSupported);
            // What is left are the add-ons of objects that are gone.
            return store.DeleteAddonsOfTemplate(transaction, id, notes, storeError) &&
                   store.DeleteTemplate(transaction, id, notes, storeError);
        });
}

// Checks the given groups as one complete set: parents are looked up among the groups of this call
// and not in the database. The set is validated and repaired in memory before anything is written.
bool EmbeddedServerEngine::UpdateAddonGroups(SessionId session, const std::vector<CVQZTemplateGroup>& groups,
                                             DBERROR& error)
{
    return AuthorizedWrite(
        session, EOperation::writeAddonTemplate, error,
        [&](ITransaction& transaction, const Rights::Caller&, Notes& notes, StoreError& storeError, DBERROR& failure) {
            // Keyed by id for the parent lookups below. It also means the groups reach the store
            // in id order and not in the order given.
            std::map<CUUID, CVQZTemplateGroup> byId;
            std::set<std::string> names;
            for (const CVQZTemplateGroup& group : groups) {
                if (group.GetID().IsNull())
                    return Refuse(failure, eErrorInvalidParam);
                if (group.GetName().empty())
                    return Refuse(failure, eErrorInvalidGroupName);
                // Ids and names must both be unique within the list. Names are compared exactly,
                // so two that differ only in case are both accepted.
                if (!byId.emplace(group.GetID(), group).second || !names.insert(group.GetName()).second)
                    return Refuse(failure, eErrorExists);
            }
            // A group whose parent is not in the list becomes a top group instead of being
            // refused. This must run before the chain check, whose lookup with at() would throw
            // for an unknown parent.
            for (auto& [id, group] : byId) {
                if (!group.GetParentID().IsNull() && !byId.contains(group.GetParentID()))
                    group.SetParentID(CUUID());
            }
            // Every chain of parents must end at a top group.
            for (const auto& [id, group] : byId) {
                CUUID at = group.GetParentID();
                // Meeting the starting group again reveals a loop through it; the step limit
                // catches loops further up. With A under B, B under C and C under B, a walk from A
                // visits B, C, B, C without meeting A and is refused once steps reaches 3, the
                // number of groups. A valid chain has fewer parents than there are groups, so it
                // ends before the limit.
                for (std::size_t steps = 0; !at.IsNull(); ++steps) {
                    if (steps >= byId.size() || at == id)
                        return Refuse(failure, eErrorInvalidParam);
                    at = byId.at(at).GetParentID();
                }
            }
            std::vector<CVQZTemplateGroup> kept;
            kept.reserve(byId.size());
            for (const auto& [id, group] : byId)
                kept.push_back(group);
            return AddonStore(m_sql, m_catalogue, session).WriteGroups(transaction, kept, notes, storeError);
        });
}

// Tells how many objects are assigned to a template and, if the caller passes a list, which ones.
// A null list pointer asks for the count alone.
bool EmbeddedServerEngine::GetAddonAssignments(SessionId session, const CUUID& templateId, std::uint32_t& count,
                                               std::vector<CUUID>* objects, DBERROR& error)
{
    // Both outputs are reset up front, so after a failure the caller sees zero and an empty list
    // and no leftovers from an earlier call.
    count = 0;
    if (objects != nullptr)
        objects->clear();
    std::vector<CUUID> found;
    if (!ReadLoggedIn(session, error, [&](ITransaction& transaction, StoreError& storeError, DBERROR& failure) {
            const AddonStore store(m_sql, m_catalogue, session);
            std::optional<AddonStore::STemplateRow> row;
            if (!store.ReadTemplate(transaction, templateId, row, storeError))
                return false;
            // An unknown template is refused, which keeps it apart from a known template without
            // objects; that one succeeds with a count of 0.
            if (!row)
                return Refuse(failure, eErrorInvalidTemplateID);
            return store.ReadAssignedObjects(transaction, templateId, found, storeError);
        }))
        return false;
    // The count has to be taken before the list is moved out, since the size of a moved-from
    // vector cannot be relied on.
    count = static_cast<std::uint32_t>(found.size());
    if (objects != nullptr)
        *objects = std::move(found);
    return true;
}

} // namespace kez::engine
