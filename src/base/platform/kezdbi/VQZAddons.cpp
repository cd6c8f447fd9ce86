/*
 * Carries the add-on and template calls of a session to its server engine. Calls that send or
 * fetch a document convert it with CVQZAddonXML or CVQZAddonsXML around a single engine request,
 * while groups and ids go over as they are. Requests pass through Run, which finds the engine,
 * makes the call and has FromEngine turn a failure into an EVErrorCode. Nothing is kept between
 * calls; results come back through the reference parameters, and on reading, Interpret fits stored
 * add-ons to the caller's templates.
 */
#include "base/platform/kezdbi/VQZAddons.h"

#include "base/platform/dbcommon/VQZAddonXML.h"
#include "base/platform/dbcommon/VQZAddonsXML.h"
#include "base/platform/engineapi/EngineError.h"
#include "base/platform/engineapi/ServerEngine.h"
#include "base/platform/kezdbi/KezDbI.h"

#include <memory>

namespace NVQZAddons {

namespace {
using kez::engine::EngineError;
using DBERROR = CVDBConstants::DBERROR;

// Picks the code by the kind of engine error: a refusal carries its add-on code as parameter 2, a
// lost session has its own code, and the rest become a database error.
EVErrorCode FromEngine(const DBERROR& error)
{
    if (error.GetCode() == EngineError::errAddonRefused) {
        const int code = error[2];
        // Zero would read as no reason at all, so a refusal without a code becomes eErrorUnknown.
        return code != 0 ? static_cast<EVErrorCode>(code) : eErrorUnknown;
    }
    if (error.GetCode() == EngineError::errSessionNotActive)
        return eErrorServerSessionInvalid;
    return eErrorDBError;
}

// Runs call(engine, session id, error) on the session's engine; a failure is the session's last
// error too.
template <typename Call> EVErrorCode Run(const CKezDbI* session, DBERROR& error, Call call)
{
    // Cleared first, so an old record can't be taken for the outcome of this call. A null session
    // returns with the record still empty; the code alone tells the reason.
    error.Clear();
    if (session == nullptr)
        return eErrorServerNoSession;
    // The shared pointer held here keeps the engine alive until the call has returned.
    std::shared_ptr<kez::engine::IServerEngine> engine;
    kez::engine::SessionId id = 0;
    if (!session->GetEngineSession(engine, id)) {
        error = DBERROR(EngineError::errSessionNotActive, {}, "session not active: the session is not open");
        return eErrorServerSessionInvalid;
    }
    if (call(*engine, id, error))
        return eErrorSuccess;
    // Reached just when the engine call itself failed; a session that isn't open fills error but
    // leaves the session's last error alone.
    session->SetLastError(error);
    return FromEngine(error);
}

// The add-on as its template reads it.
CVQZAddon Interpret(const CVQZAddon& read, const CVQZTemplate& owner)
{
    const CVQZAddonData& stored = read.GetAddonData();
    CVQZAddonData data;
    // The template drives the loop, so its order and its entries decide the result. With template
    // entries A, B and stored values for B, C, the result is A empty, then B with its value; C is
    // dropped.
    for (const CVQZTemplateEntry& templateEntry : owner.GetTemplateData().GetSubEntries()) {
        CVQZAddonEntry entry(templateEntry);
        // A null result means the add-on has no value for this entry, which then stays as the
        // template entry made it.
        if (const CVQZAddonEntry* value = stored.GetSubEntryByID(templateEntry.GetID())) {
            entry.SetValue(value->GetValue());
            entry.SetIsFreeTextSearch(value->GetIsFreeTextSearch());
            for (const CVQZAddonEntry& sub : value->GetSubEntries())
                entry.SetSubEntryValueByID(sub.GetID(), sub.GetValue());
        }
        data.AddSubEntry(entry);
    }
    return CVQZAddon(read.GetObjectID(), owner.GetValues(), data);
}
} // namespace

EVErrorCode GetTemplateXML(const CVQZTemplate& source, std::string& xml, bool readable)
{
    return CVQZAddonXML::GetTemplateXML(source, xml, readable);
}

EVErrorCode GetAddons(const CKezDbI* session, const CUUID& objectId, std::set<CVQZAddon>& addons, DBERROR& error,
                      const std::set<CVQZTemplate>* templates, CancelCallback, void*)
{
    // Emptied before the request, so that on failure the caller holds no add-ons of an earlier
    // call.
    addons.clear();
    std::string xml;
    if (const EVErrorCode code = Run(session, error,
                                     [&](kez::engine::IServerEngine& engine, kez::engine::SessionId id,
                                         DBERROR& failure) { return engine.GetAddons(id, objectId, xml, failure); });
        code != eErrorSuccess)
        return code;
    std::set<CVQZAddon> read;
    // A document that can't be read gives the reader's code while error stays clear, since the
    // engine call had succeeded.
    if (const EVErrorCode code = CVQZAddonsXML::GetAddons(read, xml); code != eErrorSuccess)
        return code;
    for (const CVQZAddon& addon : read) {
        const CVQZTemplate* owner = nullptr;
        if (templates != nullptr) {
            // A template made from the id alone is the search key, so the match rests on the
            // ordering of the set.
            const auto found = templates->find(CVQZTemplate(addon.GetTemplateID()));
            if (found != templates->end())
                owner = &*found;
        }
        // Elements of a set can't be changed in place, so the interpreted add-on is built anew and
        // put into the second set.
        addons.insert(owner != nullptr ? Interpret(addon, *owner) : addon);
    }
    return addons.empty() ? eErrorNotFound : eErrorSuccess;
}

EVErrorCode UpdateAddons(const CKezDbI* session, const CUUID& objectId, const std::set<CVQZAddon>& addons,
                         DBERROR& error, CancelCallback, void*)
{
    // Cleared here too, because a failure to build the XML returns before Run is reached.
    error.Clear();
    std::string xml;
    if (const EVErrorCode code = CVQZAddonsXML::GetAddonsXML(addons, xml, false); code != eErrorSuccess)
        return code;
    return Run(session, error, [&](kez::engine::IServerEngine& engine, kez::engine::SessionId id, DBERROR& failure) {
        return engine.UpdateAddons(id, objectId, xml, failure);
    });
}

EVErrorCode GetAddonsXML(const std::set<CVQZAddon>& addons, std::string& xml, bool readable)
{
    return CVQZAddonsXML::GetAddonsXML(addons, xml, readable);
}

EVErrorCode AddTemplate(const CKezDbI* session, CVQZTemplate& added, DBERROR& error, CancelCallback, void*)
{
    error.Clear();
    std::string xml;
    if (const EVErrorCode code = CVQZAddonXML::GetTemplateXML(added, xml, false); code != eErrorSuccess)
        return code;
    // The server's answer, the template as it kept it, lands here and is read back below.
    std::string stored;
    if (const EVErrorCode code =
            Run(session, error,
                [&](kez::engine::IServerEngine& engine, kez::engine::SessionId id, DBERROR& failure) {
                    return engine.AddAddonTemplate(id, xml, stored, failure);
                });
        code != eErrorSuccess)
        return code;
    // Read into a separate template, so added keeps its former content when the answer can't be
    // read, even though the engine has accepted the template by then.
    CVQZTemplate kept;
    if (CVQZAddonXML::GetTemplate(kept, stored, true, false, nullptr) != eErrorSuccess)
        return eErrorXMLInvalid;
    added = std::move(kept);
    return eErrorSuccess;
}

EVErrorCode UpdateTemplate(const CKezDbI* session, const CVQZTemplate& changed, DBERROR& error, CancelCallback, void*)
{
    error.Clear();
    std::string xml;
    // Built before the session is looked at: a template that gives no XML is reported as such even
    // with a null session.
    if (const EVErrorCode code = CVQZAddonXML::GetTemplateXML(changed, xml, false); code != eErrorSuccess)
        return code;
    return Run(session, error, [&](kez::engine::IServerEngine& engine, kez::engine::SessionId id, DBERROR& failure) {
        return engine.UpdateAddonTemplate(id, xml, failure);
    });
}

EVErrorCode RemoveTemplate(const CKezDbI* session, const CUUID& templateId, DBERROR& error, CancelCallback, void*)
{
    return Run(session, error, [&](kez::engine::IServerEngine& engine, kez::engine::SessionId id, DBERROR& failure) {
        return engine.RemoveAddonTemplate(id, templateId, failure);
    });
}

EVErrorCode UpdateGroups(const CKezDbI* session, const std::set<CVQZTemplateGroup>& groups, DBERROR& error,
                         const std::set<CVQZTemplate>*, CancelCallback, void*)
{
    // The engine takes a vector; the groups go into it in the order of the set.
    const std::vector<CVQZTemplateGroup> list(groups.begin(), groups.end());
    return Run(session, error, [&](kez::engine::IServerEngine& engine, kez::engine::SessionId id, DBERROR& failure) {
        return engine.UpdateAddonGroups(id, list, failure);
    });
}

EVErrorCode GetAssignedObjects(const CKezDbI* session, const CUUID& templateId, std::uint32_t& count, DBERROR& error,
                               std::vector<CUUID>* objectIds, CancelCallback, void*)
{
    // Both results are reset before Run, so a null or closed session leaves zero and an empty
    // list, not old values.
    count = 0;
    if (objectIds != nullptr)
        objectIds->clear();
    return Run(session, error, [&](kez::engine::IServerEngine& engine, kez::engine::SessionId id, DBERROR& failure) {
        return engine.GetAddonAssignments(id, templateId, count, objectIds, failure);
    });
}

} // namespace NVQZAddons
