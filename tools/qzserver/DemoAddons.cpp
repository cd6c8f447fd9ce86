/*
 * Fills a database with demo add-ons through the engine's session. Fill describes four templates,
 * stores the groups and then the templates, and finally assigns values to every shot and clip.
 * AddonsBuilder does the engine calls and keeps the caller's step text and counts up to date along
 * the way. The order matters: templates refer to group ids, and assignments are built from the
 * templates as the engine returned them. The first failure ends the run, and what was stored
 * before it is not taken back here.
 */
#include "DemoAddons.h"

#include "DemoBaseTime.h"
#include "base/platform/dbcommon/TimeVQZA.h"
#include "base/platform/dbcommon/VQZAddon.h"
#include "base/platform/dbcommon/VQZAddonTokens.h"
#include "base/platform/dbcommon/VQZAddonXML.h"
#include "base/platform/dbcommon/VQZAddonsXML.h"
#include "base/platform/dbcommon/VQZTemplate.h"
#include "base/platform/dbcommon/VQZTemplateGroup.h"

#include <cstdio>
#include <set>

namespace kez::qzserver {

namespace {

using namespace NVQZAddons;

// These ids tie the groups created in Groups to the templates made in Fill, so both places must
// use the same constants.
const CUUID kProductionGroup("5D1B6C2E-8A47-4F0B-9C3E2A71D4B86F10");
const CUUID kDeliveryGroup("A4E0F7B3-2C19-4D6A-8E51B0C9F3A27D42");

// The texts are borrowed pointers. Fill passes c_str() results, so build entries inside the
// MakeTemplate call rather than keeping them in a variable that may outlive the strings.
struct SEntry
{
    const char* name;
    EVDataType type;
    const char* comment;
    const char* defaultValue;
};

// The template starts with a null id; Add later replaces it with the stored form. The order of
// entries is a contract, because Assign matches values to them by index.
CVQZTemplate MakeTemplate(const char* name, EVStage stage, const CUUID& group, const char* info,
                          const std::vector<SEntry>& entries)
{
    CVQZTemplate made(CUUID(), name, 0, stage, eTemplateTypeUserDefined, CTimeVQZA(), 0, info, group, true, true,
                      CVQZTemplateData());
    for (const SEntry& entry : entries) {
        CVQZTemplateEntry added(CVQZTemplateEntryBase(entry.name, entry.type, true, entry.comment, entry.defaultValue));
        // Assign fills the file title and extension sub-entries of an XML entry, so they are set
        // up here.
        if (entry.type == eDataTypeXML)
            added.SetXMLFileSubEntries();
        made.AddSubEntry(added);
    }
    return made;
}

std::string Date(std::int64_t at)
{
    std::string text;
    CVQZAddonXML::FormatDateTime(CTimeVQZA(at), text);
    return text;
}

// The format must hold exactly one conversion for an int. Results longer than 63 characters are
// cut.
std::string Printf(const char* format, int value)
{
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// Holds references only, so the engine, summary, step and error passed in must outlive it. Each
// method sets m_step before its work, so after a false result the caller's step names the action
// that failed.
class AddonsBuilder
{
public:
    AddonsBuilder(engine::IServerEngine& engine, engine::SessionId session, DemoAddons::SSummary& summary,
                  std::string& step, CVDBConstants::DBERROR& error)
        : m_engine(engine), m_session(session), m_summary(summary), m_step(step), m_error(error)
    {
    }

    bool Groups()
    {
        m_step = "adding the add-on groups";
        return m_engine.UpdateAddonGroups(m_session,
                                          {CVQZTemplateGroup(kProductionGroup, "Production", 0, CUUID()),
                                           CVQZTemplateGroup(kDeliveryGroup, "Delivery", 1, CUUID())},
                                          m_error);
    }

    // Sends the template as XML and parses the XML that comes back into made. Assign must
    // therefore run after this, or it would use the local draft. The count goes up only once the
    // whole round trip has worked.
    bool Add(CVQZTemplate& made)
    {
        m_step = "adding the add-on template \"" + made.GetName() + "\"";
        std::string xml;
        std::string stored;
        if (CVQZAddonXML::GetTemplateXML(made, xml, false) != eErrorSuccess)
            return false;
        if (!m_engine.AddAddonTemplate(m_session, xml, stored, m_error))
            return false;
        CVQZTemplate kept;
        if (CVQZAddonXML::GetTemplate(kept, stored, true, false, nullptr) != eErrorSuccess)
            return false;
        made = kept;
        ++m_summary.templates;
        return true;
    }

    // The add-ons of one object, one per template with its values in entry order.
    bool Assign(const CUUID& object,
                const std::vector<std::pair<const CVQZTemplate*, std::vector<std::string>>>& values)
    {
        std::set<CVQZAddon> addons;
        for (const auto& [owner, texts] : values) {
            CVQZAddonData data(owner->GetTemplateData());
            // texts may be shorter than the template's entry list but not longer, since i indexes
            // the entries directly.
            for (std::size_t i = 0; i < texts.size(); ++i) {
                if (owner->GetTemplateData().GetSubEntry(i)->GetType() != eDataTypeXML) {
                    data.SetSubEntryValue(i, texts[i]);
                    continue;
                }
                // An XML entry takes the document as its value and the file's title and extension
                // as sub-entries, found by id rather than by position.
                CVQZAddonEntry* document = data.GetSubEntry(i);
                document->SetValue(texts[i]);
                document->SetSubEntryValueByID(CVQZAddonTokens::GetFileTitleID(), "delivery_requirements");
                document->SetSubEntryValueByID(CVQZAddonTokens::GetFileExtensionID(), "xml");
            }
            addons.insert(CVQZAddon(object, owner->GetValues(), data));
        }
        std::string xml;
        m_step = "assigning add-ons";
        // All add-ons of the object go out in one XML text and one update call, so a clip with two
        // templates is assigned in a single step.
        if (CVQZAddonsXML::GetAddonsXML(addons, xml, false) != eErrorSuccess ||
            !m_engine.UpdateAddons(m_session, object, xml, m_error))
            return false;
        m_summary.addons += static_cast<int>(addons.size());
        return true;
    }

private:
    engine::IServerEngine& m_engine;
    engine::SessionId m_session;
    DemoAddons::SSummary& m_summary;
    std::string& m_step;
    CVDBConstants::DBERROR& m_error;
};

} // namespace

bool DemoAddons::Fill(engine::IServerEngine& engine, engine::SessionId session, const std::vector<SShot>& shots,
                      const std::vector<SClip>& clips, SSummary& summary, std::string& step,
                      CVDBConstants::DBERROR& error)
{
    AddonsBuilder builder(engine, session, summary, step, error);
    CVQZTemplate shot = MakeTemplate(
        "Shot breakdown", eStagePublished, kProductionGroup, "Where a shot stands in production.",
        {{"Sequence", eDataTypeString, "The sequence the shot belongs to.", ""},
         {"Shot number", eDataTypeNumber, "", ""},
         {"Supervisor", eDataTypeString, "Who signs the shot off.", CVQZAddonTokens::GetTokenCurrentUser().c_str()},
         {"Due", eDataTypeDate, "When the shot is due.", ""},
         {"Notes", eDataTypeString, "", ""}});
    CVQZTemplate review = MakeTemplate("Review notes", eStageDraft, kProductionGroup, "Notes of a review session.",
                                       {{"Reviewer", eDataTypeString, "", ""}, {"Reviewed", eDataTypeDate, "", ""}});
    CVQZTemplate delivery =
        MakeTemplate("Delivery", eStagePublished, kDeliveryGroup, "What went to the client, and when.",
                     {{"Client", eDataTypeString, "", ""},
                      {"Delivered", eDataTypeDate, "", CVQZAddonTokens::GetTokenDateTime().c_str()},
                      {"Package", eDataTypeUUID, "The delivery package's id.", ""},
                      {"Requirements", eDataTypeXML, "What the client asked the delivery to hold.", ""}});
    CVQZTemplate rights = MakeTemplate("Usage rights", eStagePublished, CUUID(), "Licence of bought material.",
                                       {{"Licensor", eDataTypeString, "", ""}, {"Expires", eDataTypeDate, "", ""}});
    // The chain stops at the first failure. "Review notes" is stored as a template but no object
    // below gets it, and "Usage rights" has a null group id.
    if (!builder.Groups() || !builder.Add(shot) || !builder.Add(review) || !builder.Add(delivery) ||
        !builder.Add(rights))
        return false;

    static const char* const kSupervisors[] = {"ben", "carla", "anna"};
    for (const SShot& each : shots) {
        const std::string notes = each.shot % 30 == 0 ? "Waiting for the client's notes." : "";
        // Values follow the entry order of "Shot breakdown". For shot 120 of project "Alpha
        // Trailer": sequence "Alpha sq03" (1 + 120 / 60), number "120", supervisor ben (120 / 10 %
        // 3 = 0), due 180 days after the base time, and the note, as 120 is a multiple of 30. The
        // shot number must not be negative, or the supervisor index could be too.
        if (!builder.Assign(each.file,
                            {{&shot,
                              {each.project.substr(0, each.project.find(' ')) + Printf(" sq%02d", 1 + each.shot / 60),
                               Printf("%d", each.shot), kSupervisors[each.shot / 10 % 3],
                               Date(kDemoBaseTime + (60 + each.shot) * 86400), notes}}}))
            return false;
    }
    int index = 0;
    for (const SClip& each : clips) {
        // Made in two halves because Printf takes one value. Index 26 gives
        // "6F1C001A-3B2A-4C5D-8E9FA0B1C2D3001A", the same grouping as the group ids above, and a
        // different id for each clip.
        const std::string package = Printf("6F1C%04X-3B2A-4C5D-8E9F", index) + Printf("A0B1C2D3%04X", index);
        std::vector<std::pair<const CVQZTemplate*, std::vector<std::string>>> values = {
            {&delivery,
             {each.project, Date(kDemoBaseTime + (120 + index * 3) * 86400), package,
              "<delivery><format>ProRes 4444</format><resolution>3840x2160</resolution></delivery>"}}};
        // Clips 0, 3, 6 and so on also get usage rights, which expire 900 days after the base
        // time; the others get the delivery add-on alone.
        if (index % 3 == 0)
            values.push_back({&rights, {"Stock Footage Ltd", Date(kDemoBaseTime + 900 * 86400)}});
        if (!builder.Assign(each.file, values))
            return false;
        ++index;
    }
    return true;
}

} // namespace kez::qzserver
