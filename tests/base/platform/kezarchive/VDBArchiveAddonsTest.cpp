// Add-ons through archives: templates and the add-ons of objects exported from one server and
// imported into another over the embedded engine.
#include "ArchiveFixture.h"

#include "base/platform/dbcommon/VQZAddonXML.h"
#include "base/platform/engineapi/ServerEngine.h"
#include "base/platform/kezarchive/VArchiveDB.h"
#include "base/platform/kezarchive/VDBArchive.h"
#include "base/platform/kezdbi/VDBEngine.h"
#include "base/platform/kezdbi/VQZAddons.h"
#include "support/TestEnvironment.h"
#include "support/TestServerRoot.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

using namespace NVQZAddons;

namespace {

using kez::test::TestServerRoot;
namespace engine = kez::engine;

// Title is always entry 0 and Count entry 1, an order that MakeAddon relies on. The travels
// argument decides whether an export takes the template and its add-ons along.
CVQZTemplate MakeTemplate(const std::string& name, bool travels)
{
    CVQZTemplate made(CUUID(), name, 1, eStagePublished, eTemplateTypeUserDefined, CTimeVQZA(), 0, "about " + name,
                      CUUID(), false, travels, CVQZTemplateData());
    made.AddSubEntry(CVQZTemplateEntry(CVQZTemplateEntryBase("Title", eDataTypeString, false, "", "")));
    made.AddSubEntry(CVQZTemplateEntry(CVQZTemplateEntryBase("Count", eDataTypeNumber, false, "", "")));
    return made;
}

// The data starts as a copy of the template's, so the entries keep their ids, and the values are
// then set by index. The owner must have at least two entries in the order of MakeTemplate.
CVQZAddon MakeAddon(const CUUID& object, const CVQZTemplate& owner, const std::string& title, const std::string& count)
{
    CVQZAddonData data(owner.GetTemplateData());
    data.SetSubEntryValue(0, title);
    data.SetSubEntryValue(1, count);
    return CVQZAddon(object, owner.GetValues(), data);
}

// Reads the stored templates with a query instead of asking an archive. The map is keyed by name,
// so of two templates with the same name the later row would remain.
std::map<std::string, CVQZTemplate> TemplatesOf(CVArchiveDB& db)
{
    std::map<std::string, CVQZTemplate> templates;
    CVDBEngine rql(&db);
    CVDBResult result;
    // Any result but 1 gives an empty map.
    if (rql.ExecuteRQLStatementAndGetDBResult("SELECT [Data] FROM [sys_AddOn_Template]", result) != 1)
        return templates;
    for (const CVDBRow& row : result) {
        CVQZTemplate read;
        EXPECT_EQ(CVQZAddonXML::GetTemplate(read, row[0].GetString(), true, false, nullptr), eErrorSuccess);
        templates[read.GetName()] = read;
    }
    return templates;
}

// An object without add-ons is reported as eErrorNotFound, which counts here as an empty set and
// not as a failure.
std::set<CVQZAddon> AddonsOf(CVArchiveDB& db, const CUUID& object)
{
    std::set<CVQZAddon> addons;
    CVDBConstants::DBERROR error;
    const EVErrorCode code = GetAddons(&db, object, addons, error, nullptr);
    EXPECT_TRUE(code == eErrorSuccess || code == eErrorNotFound) << error.GetText();
    return addons;
}

// The values of each add-on by template name, for comparing add-ons of two servers.
std::map<std::string, std::vector<std::string>> ValuesOf(const std::set<CVQZAddon>& addons,
                                                         const std::map<std::string, CVQZTemplate>& templates)
{
    std::map<std::string, std::vector<std::string>> values;
    // Ids are turned into template names because a target may hold its own template of the same
    // name under another id. An add-on whose template is not in the map is left out. The source's
    // a.txt gives "Rating" with "two\r\nlines <&>" and "4", in the order of the entries.
    for (const CVQZAddon& addon : addons)
        for (const auto& [name, known] : templates)
            if (known.GetID() == addon.GetTemplateID())
                for (const CVQZAddonEntry& entry : addon.GetAddonData().GetSubEntries())
                    values[name].push_back(entry.GetValue());
    return values;
}

// Each test has two servers of its own, both reached as administrator. The source is filled with
// folders, a file and add-ons, the target stays empty, and Export and Import carry an archive
// between them.
class VDBArchiveAddonsTest : public ::testing::Test
{
protected:
    static constexpr const char* kSource = "AddonSource";
    static constexpr const char* kTarget = "AddonTarget";

    void SetUp() override
    {
        std::string failure;
        ASSERT_TRUE(TestServerRoot::CreateServer(kSource, failure)) << failure;
        ASSERT_TRUE(TestServerRoot::CreateServer(kTarget, failure)) << failure;
        // An ASSERT inside a helper ends just that helper, so the macro is needed to stop SetUp as
        // well. The servers must exist before the connections, and BuildSource needs the source's
        // connection.
        ASSERT_NO_FATAL_FAILURE(Connect(m_source, kSource));
        ASSERT_NO_FATAL_FAILURE(Connect(m_target, kTarget));
        m_dir = kez::test::TestEnvironment::MakeTempDir("addons");
        ASSERT_NO_FATAL_FAILURE(BuildSource());
    }

    static void Connect(std::unique_ptr<CVArchiveDB>& db, const char* server)
    {
        db = std::make_unique<CVArchiveDB>(CKezDbI());
        ASSERT_TRUE(db->OpenServerAny(server, "LOCALHOST", TestServerRoot::kPort)) << db->GetLastErrorStr();
        ASSERT_TRUE(db->Login("Administrator", TestServerRoot::kAdminPassword)) << db->GetLastErrorStr();
    }

    // Creates the file through the engine session behind db and returns the uuid the server gave
    // it. No content is set.
    static CUUID AddFile(CVArchiveDB& db, const CUUID& folder, const std::string& name)
    {
        std::shared_ptr<engine::IServerEngine> server;
        engine::SessionId session = 0;
        EXPECT_TRUE(db.GetEngineSession(server, session));
        engine::NewFileWithContent file;
        file.folder = folder;
        file.name = name;
        file.type = 48;
        engine::CreatedFile created;
        CVDBConstants::DBERROR error;
        EXPECT_TRUE(server->CreateFileWithContent(session, file, created, error)) << error.GetText();
        return created.uuid;
    }

    // /data/src with a.txt and the project sub; "Rating" travels into archives, "Local" does not.
    void BuildSource()
    {
        CVArchiveDB& db = *m_source;
        const CUUID data = db.GetUuidFast("/data", -1);
        m_src = db.AddFolder(data, "src");
        ASSERT_FALSE(m_src.IsNull()) << db.GetLastErrorStr();
        m_sub = db.AddProject(m_src, "sub");
        ASSERT_FALSE(m_sub.IsNull()) << db.GetLastErrorStr();
        m_a = AddFile(db, m_src, "a.txt");
        m_rating = MakeTemplate("Rating", true);
        m_local = MakeTemplate("Local", false);
        CVDBConstants::DBERROR error;
        // Both templates have to be on the server before the add-ons that refer to them.
        ASSERT_EQ(AddTemplate(&db, m_rating, error), eErrorSuccess) << error.GetText();
        ASSERT_EQ(AddTemplate(&db, m_local, error), eErrorSuccess) << error.GetText();
        // The value with a line break and markup characters is the hard one: an XML reader turns a
        // plain "\r\n" into "\n" and stumbles over a bare '<' or '&', so it comes back whole only
        // if the export escapes all of them.
        ASSERT_EQ(UpdateAddons(&db, m_a,
                               {MakeAddon(m_a, m_rating, "two\r\nlines <&>", "4"), MakeAddon(m_a, m_local, "x", "1")},
                               error),
                  eErrorSuccess)
            << error.GetText();
        // The Count of this add-on is empty. It must still come back as an entry, or the values
        // would be one short.
        ASSERT_EQ(UpdateAddons(&db, m_sub, {MakeAddon(m_sub, m_rating, "folder", "")}, error), eErrorSuccess)
            << error.GetText();
    }

    std::string Path(const char* name = "addons.kza") const { return (m_dir / name).string(); }

    void Export(const std::string& path)
    {
        CVDBArchive archive(m_source.get());
        ASSERT_TRUE(archive.SetServerExt(m_source.get()));
        // The root is set before Add. The import uses the same root, so src ends up as /data/src
        // there too.
        ASSERT_TRUE(m_source->SetRoot("/data"));
        ASSERT_TRUE(archive.Add(m_src, true)) << archive.GetLastErrorStr();
        ASSERT_TRUE(archive.Save(path.c_str())) << archive.GetLastErrorStr();
    }

    // Returns what Restore returns: the number of restored objects, or -1 when the import is
    // refused.
    int Import(const std::string& path, bool addons, std::string* error = nullptr)
    {
        CVDBArchive archive(m_target.get());
        EXPECT_TRUE(archive.Load(path.c_str(), 0)) << archive.GetLastErrorStr();
        std::uint32_t mode = archive.GetMode();
        // Sets or clears the one add-on bit and keeps the rest of the mode as it stands after
        // Load.
        mode = addons ? mode | CVDBArchive::eImportAddons : mode & ~CVDBArchive::eImportAddons;
        archive.SetMode(mode);
        EXPECT_TRUE(m_target->SetRoot("/data"));
        const int count = archive.Restore("/");
        // The text is copied here because the archive object that holds it ends with this
        // function.
        if (error != nullptr)
            *error = archive.GetLastErrorStr();
        return count;
    }

    // Members are destroyed in reverse order, so the connections below are closed before the
    // server root goes.
    kez::test::TestServerRoot m_root{"naming"};
    std::unique_ptr<CVArchiveDB> m_source;
    std::unique_ptr<CVArchiveDB> m_target;
    std::filesystem::path m_dir;
    CUUID m_src;
    CUUID m_sub;
    CUUID m_a;
    CVQZTemplate m_rating;
    CVQZTemplate m_local;
};

TEST_F(VDBArchiveAddonsTest, TemplatesAndAddonsThatTravelComeBackOnTheOtherServer)
{
    ASSERT_NO_FATAL_FAILURE(Export(Path()));
    {
        // This archive object has no connection, so the template count comes from the file alone,
        // before any server has a part in it.
        CVDBArchive archive;
        ASSERT_TRUE(archive.Load(Path().c_str(), 0)) << archive.GetLastErrorStr();
        EXPECT_TRUE(archive.HasAddonTemplates());
        EXPECT_EQ(archive.GetAddonTemplates().size(), 1u); // "Local" stays home
    }
    std::string error;
    ASSERT_EQ(Import(Path(), true, &error), 3) << error; // src, sub, a.txt

    const auto templates = TemplatesOf(*m_target);
    ASSERT_EQ(templates.size(), 1u);
    const CVQZTemplate& rating = templates.at("Rating");
    EXPECT_EQ(rating.GetID(), m_rating.GetID());
    // The stage is what changes on the way: the source published the template, while the target
    // marks it as one that came from an archive. Id, entries and the travel flag stay the same.
    EXPECT_EQ(rating.GetStage(), eStageFromArchive);
    EXPECT_EQ(rating.GetTemplateData(), m_rating.GetTemplateData());
    EXPECT_TRUE(rating.GetValues().GetTransferByArchive());

    const auto sourceTemplates = TemplatesOf(*m_source);
    // The expected values are read back from the source, so both sides pass through the same
    // functions. "Local" is taken out because neither the template nor its add-on is exported.
    auto expected = ValuesOf(AddonsOf(*m_source, m_a), sourceTemplates);
    expected.erase("Local");
    EXPECT_EQ(ValuesOf(AddonsOf(*m_target, m_a), templates), expected);
    // The file is asked for under its source uuid, which the import keeps, whereas the project is
    // looked up by its path on the target.
    const CUUID sub = m_target->GetUuidFast("/data/src/sub", 3);
    EXPECT_EQ(ValuesOf(AddonsOf(*m_target, sub), templates), ValuesOf(AddonsOf(*m_source, m_sub), sourceTemplates));
}

TEST_F(VDBArchiveAddonsTest, WithoutTheAddonsModeNeitherTemplatesNorAddonsAreImported)
{
    ASSERT_NO_FATAL_FAILURE(Export(Path()));
    std::string error;
    // The count is still 3: the objects are restored, and the cleared mode bit leaves out just the
    // templates and add-ons.
    ASSERT_EQ(Import(Path(), false, &error), 3) << error;
    EXPECT_TRUE(TemplatesOf(*m_target).empty());
    EXPECT_TRUE(AddonsOf(*m_target, m_a).empty());
}

TEST_F(VDBArchiveAddonsTest, ATemplateOfTheSameNameTakesTheValuesByEntryName)
{
    ASSERT_NO_FATAL_FAILURE(Export(Path()));
    // The target's own "Rating": another id, its entries in another order.
    CVQZTemplate own(CUUID(), "Rating", 1, eStagePublished, eTemplateTypeUserDefined, CTimeVQZA(), 0, "", CUUID(),
                     false, false, CVQZTemplateData());
    // Count comes first here and Title second, the reverse of the archived template.
    own.AddSubEntry(CVQZTemplateEntry(CVQZTemplateEntryBase("Count", eDataTypeNumber, false, "", "")));
    own.AddSubEntry(CVQZTemplateEntry(CVQZTemplateEntryBase("Title", eDataTypeString, false, "", "")));
    CVDBConstants::DBERROR dbError;
    ASSERT_EQ(AddTemplate(m_target.get(), own, dbError), eErrorSuccess) << dbError.GetText();

    std::string error;
    ASSERT_EQ(Import(Path(), true, &error), 3) << error;
    const auto templates = TemplatesOf(*m_target);
    // The target's template is used in place of the archived one, so no second "Rating" appears
    // and the id stays the target's own.
    ASSERT_EQ(templates.size(), 1u);
    EXPECT_EQ(templates.at("Rating").GetID(), own.GetID());
    const auto values = ValuesOf(AddonsOf(*m_target, m_a), templates);
    // The values follow the target's entry order, "4" for Count and then the text for Title.
    // Matching by position would give them the other way round.
    EXPECT_EQ(values.at("Rating"), (std::vector<std::string>{"4", "two\r\nlines <&>"}));
}

TEST_F(VDBArchiveAddonsTest, AnOverwrittenObjectKeepsItsAddonsOfOtherTemplates)
{
    ASSERT_NO_FATAL_FAILURE(Export(Path()));
    std::string error;
    ASSERT_EQ(Import(Path(), true, &error), 3) << error;
    CVQZTemplate kept = MakeTemplate("Kept", false);
    CVDBConstants::DBERROR dbError;
    ASSERT_EQ(AddTemplate(m_target.get(), kept, dbError), eErrorSuccess) << dbError.GetText();
    // The present add-ons are read first and handed back together with the new one, so the
    // imported "Rating" is still there when the second import starts.
    std::set<CVQZAddon> now = AddonsOf(*m_target, m_a);
    now.insert(MakeAddon(m_a, kept, "mine", "9"));
    ASSERT_EQ(UpdateAddons(m_target.get(), m_a, now, dbError), eErrorSuccess) << dbError.GetText();

    CVDBArchive archive(m_target.get());
    ASSERT_TRUE(archive.Load(Path().c_str(), 0));
    // The objects exist by now, so this restore needs the overwrite bits, which Import does not
    // set. That is why the archive is loaded here directly.
    archive.SetMode(archive.GetMode() | CVDBArchive::eImportAddons | CVDBArchive::eImportOverwrite |
                    CVDBArchive::eImportAlways);
    ASSERT_GT(archive.Restore("/"), 0) << archive.GetLastErrorStr();
    const auto values = ValuesOf(AddonsOf(*m_target, m_a), TemplatesOf(*m_target));
    // The two are "Rating", which the archive brings again, and "Kept", which the archive knows
    // nothing about and must not remove.
    EXPECT_EQ(values.size(), 2u);
    EXPECT_EQ(values.at("Kept"), (std::vector<std::string>{"mine", "9"}));
}

TEST_F(VDBArchiveAddonsTest, DamagedAddonDataIsRefusedBeforeAnythingIsStored)
{
    kez::test::ArchiveFixture fixture;
    CVQZTemplate archived = MakeTemplate("Archived", true);
    // The fixed id lets the last add-on case name another id, ending in 9, that is sure to be
    // neither archived nor on the server.
    archived.GetValues().SetID(CUUID("7E000000-0000-4000-8000000000000001"));
    std::string templateXml;
    ASSERT_EQ(GetTemplateXML(archived, templateXml, false), eErrorSuccess);
    const std::string t = " t=\"" + archived.GetID().ToFullString() + "\"";
    // The entry's id is taken from the template itself, so the XML put together by hand refers to
    // a real entry.
    const std::string title = archived.GetSubEntry(0)->GetID().ToFullString();
    // A correct add-on for the file that is restored first. If checking and storing went hand in
    // hand, that file would already be on the server when the damage in a later object is found.
    const std::string good = "<a n=\"Archived\"" + t + "><en><e n=\"Title\" id=\"" + title + "\"><v>x</v></e></en></a>";
    struct Case
    {
        const char* label;
        std::string firstFile; // picture.png, restored first
        std::string lastFile;  // deep.txt, restored last
        std::string folder;    // Gamma
        std::vector<std::string> templates;
    };
    // Each row has one fault, in the last file's add-ons, the folder's add-ons or the templates,
    // and is otherwise correct. The label therefore names the reason for the refusal.
    const std::vector<Case> cases = {
        {"add-ons not XML", good, "<a n=\"R\"" + t + "><en>", "", {templateXml}},
        {"add-on without template", good, "<a n=\"R\"/>", "", {templateXml}},
        {"entry id repeats",
         good,
         "<a" + t + "><en><e id=\"" + title + "\"/><e id=\"" + title + "\"/></en></a>",
         "",
         {templateXml}},
        {"template twice on one object", good, "<a" + t + "/><a" + t + "/>", "", {templateXml}},
        {"damaged add-ons of a folder", good, "", "<a><en/></a>", {templateXml}},
        {"template neither archived nor on the server",
         good,
         "<a n=\"Gone\" t=\"{7E000000-0000-4000-8000000000000009}\"/>",
         "",
         {templateXml}},
        {"damaged template", good, "", "", {templateXml, "<kez-addon-template version=\"1\" id=\"bad\"/>"}},
        {"template not XML", good, "", "", {"<kez-addon-template"}},
        {"template twice", good, "", "", {templateXml, templateXml}},
    };
    const CUUID data = m_target->GetUuidFast("/data", 3);
    for (const Case& c : cases) {
        // A fresh model for each row keeps the damage of one case out of the next.
        auto model = fixture.Model();
        model.files[0].addonsXml = c.firstFile;
        model.files[2].addonsXml = c.lastFile;
        model.paths[2].addonsXml = c.folder;
        model.addonTemplates.clear();
        // Archived templates are numbered from 1, so the row with templateXml twice gets the ids 1
        // and 2 and repeats only the content.
        for (std::size_t index = 0; index < c.templates.size(); ++index)
            model.addonTemplates.push_back({static_cast<std::uint32_t>(index + 1), c.templates[index], 0});
        CVDBArchive archive(m_target.get());
        // LoadModel and Save take the damaged texts as they are. The refusal is expected from the
        // import, so these steps have to succeed.
        ASSERT_TRUE(archive.LoadModel(model)) << c.label;
        const std::string path = Path("damaged.kza");
        ASSERT_TRUE(archive.Save(path.c_str())) << c.label;
        std::string error;
        EXPECT_EQ(Import(path, true, &error), -1) << c.label;
        EXPECT_NE(error.find("add-on"), std::string::npos) << c.label << ": " << error;
        // All rows share one target server, so whatever a refused import left there would also
        // show up in the rows after it.
        EXPECT_TRUE(m_target->GetUuid(data, "Alpha", 3).IsNull()) << c.label;
        EXPECT_TRUE(m_target->GetUuid(data, "Project", 3).IsNull()) << c.label;
        EXPECT_TRUE(TemplatesOf(*m_target).empty()) << c.label;
    }
}

TEST_F(VDBArchiveAddonsTest, ATemplateTheServerRefusesLeavesNoTemplateOfTheImportBehind)
{
    kez::test::ArchiveFixture fixture;
    auto model = fixture.Model();
    model.addonTemplates.clear();
    // Two templates of one name: the server takes the first and refuses the second.
    for (const char* id : {"7E000000-0000-4000-8000000000000001", "7E000000-0000-4000-8000000000000002"}) {
        CVQZTemplate archived = MakeTemplate("Twin", true);
        // The id is set before the XML is made, so the two texts have the same name and different
        // ids.
        archived.GetValues().SetID(CUUID(id));
        std::string xml;
        ASSERT_EQ(GetTemplateXML(archived, xml, false), eErrorSuccess);
        model.addonTemplates.push_back({static_cast<std::uint32_t>(model.addonTemplates.size() + 1), xml, 0});
    }
    CVDBArchive archive(m_target.get());
    ASSERT_TRUE(archive.LoadModel(model));
    const std::string path = Path("twins.kza");
    ASSERT_TRUE(archive.Save(path.c_str()));
    std::string error;
    EXPECT_EQ(Import(path, true, &error), -1);
    EXPECT_NE(error.find("'Twin'"), std::string::npos) << error;
    // The server had already accepted the first "Twin" when it refused the second, so the import
    // has to take it back.
    EXPECT_TRUE(TemplatesOf(*m_target).empty());
    // Objects depend on their templates, so a failure there must also keep the folders from being
    // stored.
    EXPECT_TRUE(m_target->GetUuidFast("/data/Alpha", 3).IsNull());
}

TEST_F(VDBArchiveAddonsTest, AUserWhoMayNotAddTemplatesIsRefusedBeforeAnythingIsStored)
{
    ASSERT_NO_FATAL_FAILURE(Export(Path()));
    std::shared_ptr<engine::IServerEngine> server;
    engine::SessionId session = 0;
    // The new user is added through the administrator's session, so this must happen before
    // m_target is replaced below.
    ASSERT_TRUE(m_target->GetEngineSession(server, session));
    CVDBConstants::DBERROR dbError;
    int id = 0;
    ASSERT_TRUE(server->AddUser(session, {0, "jane", "Jane Doe", 0, 2, {}, true}, "jane's secret", id, dbError))
        << dbError.GetText();
    // Import works through m_target, so from here on it runs with the new user's rights, not with
    // the administrator's.
    m_target = std::make_unique<CVArchiveDB>(CKezDbI());
    ASSERT_TRUE(m_target->OpenServerAny(kTarget, "LOCALHOST", TestServerRoot::kPort));
    ASSERT_TRUE(m_target->Login("jane", "jane's secret")) << m_target->GetLastErrorStr();

    std::string error;
    EXPECT_EQ(Import(Path(), true, &error), -1);
    // The message has to name the template that could not be added, and the checks after it show
    // that the folder was not created either.
    EXPECT_NE(error.find("'Rating'"), std::string::npos) << error;
    EXPECT_TRUE(m_target->GetUuidFast("/data/src", 3).IsNull());
    EXPECT_TRUE(TemplatesOf(*m_target).empty());
}

TEST_F(VDBArchiveAddonsTest, AnOlderArchiveWithoutAddonsImports)
{
    // Add-on texts and a template of an older writer, which this one does not know.
    kez::test::ArchiveFixture fixture;
    CVDBArchive archive(m_target.get());
    // The fixture's model goes in unchanged, with add-on texts that cannot be read as this format.
    // Unlike the damaged ones above, they must not stop the import.
    ASSERT_TRUE(archive.LoadModel(fixture.Model()));
    const std::string path = Path("older.kza");
    ASSERT_TRUE(archive.Save(path.c_str()));
    std::string error;
    EXPECT_GT(Import(path, true, &error), 0) << error;
    EXPECT_FALSE(m_target->GetUuidFast("/data/Alpha/Beta", 3).IsNull());
    // The unknown texts are passed over: the folders arrive, but no template and no add-on is made
    // from them.
    EXPECT_TRUE(TemplatesOf(*m_target).empty());
    EXPECT_TRUE(AddonsOf(*m_target, fixture.linked).empty());
}

} // namespace
