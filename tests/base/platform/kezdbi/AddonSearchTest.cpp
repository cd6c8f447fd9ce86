// The file search by add-on values: add-on criteria (the attribute text), free text that looks
// into add-on values, and the rules around them.
#include "RqlServerFixture.h"

#include "base/platform/dbcommon/VQZAddonsXML.h"
#include "base/platform/engineapi/EngineError.h"
#include "base/platform/kezdbi/VDBSearchEx.h"
#include "base/platform/kezdbi/VQZAddons.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

using namespace NVQZAddons;
using kez::engine::EngineError;
using kez::engine::SearchFilter;
using kez::test::kAdminPassword;
using kez::test::kPort;

namespace {

using Names = std::set<std::string>;

// Entries are stored as plain string entries in the order given, so a position in this list is
// also the index that SValue uses later. The template itself is made with a null id.
CVQZTemplate MakeTemplate(const std::string& name, const std::vector<std::string>& entries)
{
    CVQZTemplate made(CUUID(), name, 1, eStagePublished, eTemplateTypeUserDefined, CTimeVQZA(), 0, "", CUUID(), false,
                      true, CVQZTemplateData());
    for (const std::string& entry : entries)
        made.AddSubEntry(CVQZTemplateEntry(CVQZTemplateEntryBase(entry, eDataTypeString, false, "", "")));
    return made;
}

// One value of an entry of a template, by the entry's index.
struct SValue
{
    // MakeAddons compares this pointer by address, so values meant for one add-on must all point
    // at the same template object, not at equal copies.
    const CVQZTemplate* owner;
    // Must be a valid index into the owner's entries, because the entry looked up with it is used
    // without a null check.
    std::size_t entry;
    std::string value;
    // False asks for the exact value; true accepts a part of it in any case. It matters for
    // criteria, where "Blue" finds nothing but "BLUE" as free text finds both Blue Moon and Blue
    // Sky.
    bool freeText = false;
};

// The add-ons that values make, one per template; for an object, or as criteria (null object).
std::set<CVQZAddon> MakeAddons(const CUUID& object, const std::vector<SValue>& values)
{
    // Values are grouped by template: "Blue Sky" and "Bob", both of m_film, fill two entries of
    // one add-on, while a value of m_licence opens a second add-on.
    std::vector<std::pair<const CVQZTemplate*, CVQZAddonData>> made;
    for (const SValue& value : values) {
        auto it = std::find_if(made.begin(), made.end(), [&](const auto& one) { return one.first == value.owner; });
        // The data starts from the template's own entries, so an index means the same in both. The
        // iterator is taken anew from insert because growing the vector invalidates the old one.
        if (it == made.end())
            it = made.insert(made.end(), {value.owner, CVQZAddonData(value.owner->GetTemplateData())});
        CVQZAddonEntry* entry = it->second.GetSubEntry(value.entry);
        entry->SetValue(value.value);
        entry->SetIsFreeTextSearch(value.freeText);
    }
    // The set is filled last, once the data of each template is complete, since elements of a
    // std::set cannot be changed in place.
    std::set<CVQZAddon> addons;
    for (const auto& [owner, data] : made)
        addons.insert(CVQZAddon(object, owner->GetValues(), data));
    return addons;
}

// Builds criteria through the same XML writer as the library, with a null object. The check is
// EXPECT and not ASSERT because ASSERT can only be used in a function that returns void.
std::string Criteria(const std::vector<SValue>& values)
{
    std::string text;
    EXPECT_EQ(CVQZAddonsXML::GetAddonsXML(MakeAddons(CUUID(), values), text, false), eErrorSuccess);
    return text;
}

} // namespace

class AddonSearchTest : public kez::test::RqlServerFixture
{
protected:
    void SetUp() override
    {
        RqlServerFixture::SetUp();
        // An ASSERT that fails in the base SetUp only leaves that function, so without this check
        // the code below would go on with a server that did not start.
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(m_admin.GetEngineSession(m_engine, m_session));
        CVDBConstants::DBERROR error;
        m_film = MakeTemplate("Film", {"Title", "Director"});
        m_licence = MakeTemplate("Licence", {"Region"});
        // The members themselves are passed, not copies, because the add-ons and criteria built
        // later take their template values from them. This must come before the first use of
        // MakeAddons.
        for (CVQZTemplate* added : {&m_film, &m_licence})
            ASSERT_EQ(AddTemplate(&m_admin, *added, error), eErrorSuccess) << error.GetText();

        CUUID data;
        bool found = false;
        ASSERT_TRUE(m_engine->ResolvePath(m_session, "/data", 3, data, found, error)) << error.GetText();
        ASSERT_TRUE(found);
        std::vector<kez::engine::NewFileRecord> files;
        // The order matters: made and assigned below are matched to these names by index.
        for (const char* name : {"one.png", "two.png", "three.png", "moon.txt", "gone.png"}) {
            kez::engine::NewFileRecord file;
            file.name = name;
            file.type = 49;
            files.push_back(file);
        }
        std::vector<CUUID> made;
        ASSERT_TRUE(m_engine->AddFiles(m_session, data, files, made, error)) << error.GetText();
        ASSERT_EQ(made.size(), files.size());
        // Kept now because the same vector is handed to the second AddFiles call further down.
        m_one = made[0];
        // One list per file, in file order. moon.txt gets none, so it can be found by its name
        // alone. gone.png repeats values of one.png, so any search that picked up left-over rows
        // would show it beside one.png.
        const std::vector<std::vector<SValue>> assigned = {
            {{&m_film, 0, "Blue Moon"}, {&m_film, 1, "Ann Lee"}, {&m_licence, 0, "Europe"}},
            {{&m_film, 0, "Blue Sky"}, {&m_film, 1, "Bob"}},
            {{&m_licence, 0, "Asia"}},
            {},
            {{&m_film, 0, "Blue Moon"}, {&m_licence, 0, "Europe"}},
        };
        for (std::size_t i = 0; i < assigned.size(); ++i) {
            if (assigned[i].empty())
                continue;
            ASSERT_EQ(UpdateAddons(&m_admin, made[i], MakeAddons(made[i], assigned[i]), error), eErrorSuccess)
                << error.GetText();
        }
        // Killed with its add-ons in place: those rows are left over.
        ASSERT_TRUE(m_engine->Kill(m_session, made[4], error)) << error.GetText();

        // More objects than add-ons on the server, fewer in the folder: the search reads the
        // add-ons of a batch once by range there, object by object here.
        files.clear();
        // With these there are 17 files against six add-ons, two each on one.png and gone.png and
        // one each on two.png and three.png. The "plain" names match no pattern used in the tests,
        // so they would only appear in a result by mistake.
        for (int i = 0; i < 12; ++i) {
            kez::engine::NewFileRecord file;
            file.name = "plain" + std::to_string(i) + ".txt";
            file.type = 49;
            files.push_back(file);
        }
        ASSERT_TRUE(m_engine->AddFiles(m_session, data, files, made, error)) << error.GetText();
        ASSERT_TRUE(m_engine->AddContainer(m_session, data, "Sub", 1, m_sub, error)) << error.GetText();
        // The folder holds a link to one.png and nothing else, so a search limited to it must drop
        // two.png even where its values match.
        ASSERT_TRUE(m_engine->AddLink(m_session, m_one, m_sub, "one.png", error)) << error.GetText();
    }

    // Collects the names in a set, so neither the order of the hits nor a repeated report of one
    // object affects the comparison. The count is not looked at.
    bool Search(const SearchFilter& filter, Names& names, CVDBConstants::DBERROR& error)
    {
        names.clear();
        int count = 0;
        return m_engine->Search(
            m_session, filter,
            [&](const kez::engine::ObjectRecord& object) {
                names.insert(object.name);
                return true;
            },
            count, error);
    }

    std::shared_ptr<kez::engine::IServerEngine> m_engine;
    kez::engine::SessionId m_session = 0;
    CVQZTemplate m_film;
    CVQZTemplate m_licence;
    CUUID m_one;
    CUUID m_sub;
};

TEST_F(AddonSearchTest, CriteriaAndFreeTextFindTheirObjects)
{
    struct SCase
    {
        const char* what;
        std::string attributes;
        std::string text;
        Names expected;
        bool inSub = false;
    };
    // The expected names follow from the values given in SetUp. "Blue Sky" with "Ann Lee" finds
    // nothing because the first belongs to two.png and the second to one.png: all criteria must
    // hold for the same object. "$freetext$moon" finds moon.txt by name and one.png by its title,
    // and the two narrower forms each keep just one of them.
    const std::vector<SCase> cases = {
        {"one entry, exactly", Criteria({{&m_film, 0, "Blue Moon"}}), "", {"one.png"}},
        {"an entry without free text compares exactly", Criteria({{&m_film, 0, "blue moon"}}), "", {}},
        {"a part of a value is no exact match", Criteria({{&m_film, 0, "Blue"}}), "", {}},
        {"two entries of one template", Criteria({{&m_film, 0, "Blue Sky"}, {&m_film, 1, "Bob"}}), "", {"two.png"}},
        {"two entries of one template, one differs",
         Criteria({{&m_film, 0, "Blue Sky"}, {&m_film, 1, "Ann Lee"}}),
         "",
         {}},
        {"two templates", Criteria({{&m_film, 0, "Blue Moon"}, {&m_licence, 0, "Europe"}}), "", {"one.png"}},
        {"two templates, one differs", Criteria({{&m_film, 1, "Bob"}, {&m_licence, 0, "Europe"}}), "", {}},
        {"a free-text entry is a part, any case", Criteria({{&m_film, 0, "BLUE", true}}), "", {"one.png", "two.png"}},
        {"a free-text entry and an exact one",
         Criteria({{&m_film, 0, "moon", true}, {&m_film, 1, "Ann Lee"}}),
         "",
         {"one.png"}},
        {"no match", Criteria({{&m_film, 0, "Red", true}}), "", {}},
        {"a template without values asks for its add-on",
         Criteria({{&m_licence, 0, ""}}),
         "",
         {"one.png", "three.png"}},
        {"criteria and a name pattern", Criteria({{&m_film, 0, "blue", true}}), "t*", {"two.png"}},
        {"free text in names and add-on values", "", "$freetext$moon", {"moon.txt", "one.png"}},
        {"free text in objects only", "", "$freetext$TreeViewOnly$moon", {"moon.txt"}},
        {"free text in add-ons only", "", "$freetext$AddOnOnly$moon", {"one.png"}},
        {"free text in add-ons only, any case", "", "$freetext$AddOnOnly$ASIA", {"three.png"}},
        {"free text star in add-ons only: objects with add-ons",
         "",
         "$freetext$AddOnOnly$*",
         {"one.png", "two.png", "three.png"}},
        {"free text in add-ons only, no match", "", "$freetext$AddOnOnly$Africa", {}},
        {"criteria in a folder", Criteria({{&m_film, 0, "blue", true}}), "", {"one.png"}, true},
        {"free text in a folder", "", "$freetext$europe", {"one.png"}, true},
        {"add-ons only in a folder", "", "$freetext$AddOnOnly$*", {"one.png"}, true},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        SearchFilter filter;
        filter.attributes = c.attributes;
        filter.text = c.text;
        // Without inSub the folder keeps its default, and the expected names then cover what lies
        // in "/data".
        if (c.inSub)
            filter.folder = m_sub;
        Names names;
        CVDBConstants::DBERROR error;
        ASSERT_TRUE(Search(filter, names, error)) << error.GetText();
        EXPECT_EQ(names, c.expected);
    }
}

TEST_F(AddonSearchTest, ValuesTravelAsTheyAreWritten)
{
    // Quotes, a percent sign and markup are values like any other, never part of a statement.
    CVDBConstants::DBERROR error;
    Names names;
    SearchFilter filter;
    // No stored value contains a percent sign. Taken as an SQL wildcard it would match all of
    // them, so an empty result shows that it is compared as a plain character.
    filter.text = "$freetext$AddOnOnly$%";
    ASSERT_TRUE(Search(filter, names, error)) << error.GetText();
    EXPECT_TRUE(names.empty());
    filter = {};
    // The quoted text would turn a pasted-together condition into one that is always true. The
    // second value also has to get through the XML of the criteria, where its angle brackets,
    // ampersand and quote need escaping.
    filter.attributes = Criteria({{&m_film, 0, "x' OR '1'='1", true}, {&m_licence, 0, "<Europe>&\""}});
    ASSERT_TRUE(Search(filter, names, error)) << error.GetText();
    EXPECT_TRUE(names.empty());
}

TEST_F(AddonSearchTest, ACallerNotLoggedInFindsNothing)
{
    // This connection is opened without a login. It still gets an engine and a session, so the
    // refusal has to come from the search itself.
    CKezDbI stranger;
    ASSERT_TRUE(stranger.OpenServerAny(kServer, "LOCALHOST", kPort)) << Describe(stranger);
    std::shared_ptr<kez::engine::IServerEngine> engine;
    kez::engine::SessionId session = 0;
    ASSERT_TRUE(stranger.GetEngineSession(engine, session));
    SearchFilter filter;
    // The same text finds three files for the logged-in session, so an empty result here cannot be
    // due to the pattern.
    filter.text = "$freetext$AddOnOnly$*";
    int found = 0;
    CVDBConstants::DBERROR error;
    EXPECT_FALSE(engine->Search(
        session, filter,
        [&](const kez::engine::ObjectRecord&) {
            ++found;
            return true;
        },
        found, error));
    EXPECT_EQ(found, 0);
    EXPECT_NE(error.GetCode(), 0);
}

TEST_F(AddonSearchTest, DamagedCriteriaAreRefused)
{
    const std::string valid = Criteria({{&m_film, 0, "Blue Moon"}});
    // In order: no XML at all, a document cut off in the middle, a well-formed root that asks for
    // nothing, and an add-on whose template id cannot be read. The third shows that empty criteria
    // are an error and do not mean "find everything".
    const std::vector<std::string> damaged = {
        "x=1",
        valid.substr(0, valid.size() / 2),
        "<kez-addons version=\"1\"/>",
        "<kez-addons version=\"1\"><addon template=\"{nonsense}\"/></kez-addons>",
    };
    for (const std::string& attributes : damaged) {
        SCOPED_TRACE(attributes);
        // The engine refuses it, as does the client library before it starts a search.
        SearchFilter filter;
        filter.attributes = attributes;
        Names names;
        CVDBConstants::DBERROR error;
        EXPECT_FALSE(Search(filter, names, error));
        EXPECT_EQ(error.GetCode(), EngineError::errInvalidArgument);
        EXPECT_NE(error.GetText().find("add-on criteria"), std::string::npos) << error.GetText();

        // The library path must report the same code and the same wording as the engine, so a
        // caller can treat both alike. Start has to fail at once instead of starting a search that
        // fails later.
        CVDBSearchEx search(m_admin);
        CVDBSearchEx::FILTER library;
        library.attributes = attributes;
        search.SetFilter(library);
        EXPECT_FALSE(search.Start());
        EXPECT_EQ(search.GetLastError(), EngineError::errInvalidArgument);
        EXPECT_NE(search.ErrorToString().find("add-on criteria"), std::string::npos) << search.ErrorToString();
    }
}
