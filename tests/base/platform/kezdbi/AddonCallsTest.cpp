// The add-on calls of the client library against a server: templates, their groups and the
// add-ons of objects, with the engine's rules and the row notifications of the three tables.
#include "RqlServerFixture.h"
#include "UpdateListener.h"

#include "base/platform/dbcommon/VQZAddonTokens.h"
#include "base/platform/dbcommon/VQZAddonXML.h"
#include "base/platform/dbcommon/VQZAddonsXML.h"
#include "base/platform/engineapi/EngineError.h"
#include "base/platform/kezdbi/VQZAddons.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

using namespace NVQZAddons;
using kez::engine::EngineError;
using kez::test::kAdminPassword;
using kez::test::kPort;

namespace {

// The listener's notifications are matched against these ids. The tests pass a table and a row to
// WaitFor, and for a changed value the column as well. Where a row was added or removed the column
// argument is a null id.
const CUUID kTemplateTable("77441326-4F71-408A-AB415F6F270D4E39");
const CUUID kGroupTable("D5C8DED3-6936-426A-B977F1C7A9AC4793");
const CUUID kAddonTable("12F2252E-D0C1-41B2-A70AEB3E9F4EBFFE");
const CUUID kNameColumn("15E8A177-C060-4483-B0736E128F8BD804");
const CUUID kGroupIdColumn("AFE3A455-9498-45AA-9A91060EA443F920");
const CUUID kAddonDataColumn("7A9ABB63-AE6F-40A1-9343FC7D7EFF50E1");
// An id that no template, group or object in these tests is created with. Cases that use it are
// refused because the thing is missing, not because a name or a stage is wrong.
const CUUID kMissing("0BADF00D-0000-4000-8000000000000001");

// Builds a template that exists on the client side alone: its id is null until AddTemplate has
// stored it. The order of the two entries matters, because MakeAddon addresses the title as entry
// 0 and the clip as entry 1, and the reordering cases count on the same positions.
CVQZTemplate MakeTemplate(const std::string& name, EVStage stage, const CUUID& group = CUUID())
{
    CVQZTemplate made(CUUID(), name, 1, stage, eTemplateTypeUserDefined, CTimeVQZA(), 0, "about " + name, group, false,
                      true, CVQZTemplateData());
    made.AddSubEntry(CVQZTemplateEntry(CVQZTemplateEntryBase("Title", eDataTypeString, false, "", "")));
    CVQZTemplateEntry clip(CVQZTemplateEntryBase("Clip", eDataTypeXML, false, "", ""));
    // Gives the XML entry the sub-entries that describe a file. MakeAddon fills two of them, the
    // title and the extension, by their ids.
    clip.SetXMLFileSubEntries();
    made.AddSubEntry(clip);
    return made;
}

// The add-on of owner with a title and, for its XML entry, a document from a file.
CVQZAddon MakeAddon(const CUUID& object, const CVQZTemplate& owner, const std::string& title)
{
    // The data starts from the entries of the owner, so it has the owner's entries in the owner's
    // order. The owner must therefore come from MakeTemplate, and must have been added first if
    // the server is to find its id. A caller that wants an unknown template changes the id of a
    // copy beforehand.
    CVQZAddonData data(owner.GetTemplateData());
    data.SetSubEntryValue(0, title);
    CVQZAddonEntry* clip = data.GetSubEntry(1);
    clip->SetValue("<clip/>");
    clip->SetSubEntryValueByID(CVQZAddonTokens::GetFileTitleID(), "clip");
    clip->SetSubEntryValueByID(CVQZAddonTokens::GetFileExtensionID(), "xml");
    return CVQZAddon(object, owner.GetValues(), data);
}

} // namespace

// Prepares what the tests share: a listener with its own login, two files that differ in their
// rights, and one template for each of the stages published, retired and draft. Client calls go
// through m_admin and m_jane. Direct engine calls use m_engine with m_session, which belongs to
// the administrator. The tests compare exact row counts, so they depend on starting with just
// these three templates and no add-ons; another template added in SetUp would change the expected
// numbers.
class AddonCallsTest : public kez::test::RqlServerFixture
{
protected:
    void SetUp() override
    {
        RqlServerFixture::SetUp();
        // A failed ASSERT in the base SetUp returns from that function alone. Without this check
        // the code below would go on with a server or sessions that may not be there.
        if (HasFatalFailure())
            return;
        // The listener has to be logged in before the templates are added further down, because a
        // test waits for the notification of an add that happens in this function.
        ASSERT_TRUE(m_listener.OpenServerAny(kServer, "LOCALHOST", kPort)) << Describe(m_listener);
        ASSERT_TRUE(m_listener.Login("Administrator", kAdminPassword)) << Describe(m_listener);
        ASSERT_TRUE(m_admin.GetEngineSession(m_engine, m_session));
        CVDBConstants::DBERROR error;
        CUUID data;
        bool found = false;
        // The call reports success and the existence of the path separately, so both are asserted
        // before the id is used as the parent of the files.
        ASSERT_TRUE(m_engine->ResolvePath(m_session, "/data", 3, data, found, error)) << error.GetText();
        ASSERT_TRUE(found);
        std::vector<CUUID> made;
        kez::engine::NewFileRecord open;
        open.name = "open.png";
        open.type = 49;
        kez::engine::NewFileRecord closed;
        closed.name = "closed.png";
        closed.type = 49;
        ASSERT_TRUE(m_engine->AddFiles(m_session, data, {open, closed}, made, error)) << error.GetText();
        // The ids come back in the order of the records passed in, so the first belongs to
        // open.png and the second to closed.png.
        m_open = made[0];
        m_closed = made[1];
        // Everyone may write the one, only its owner the other.
        ASSERT_TRUE(m_engine->SetRights(m_session, m_open, 0x333, error)) << error.GetText();
        ASSERT_TRUE(m_engine->SetRights(m_session, m_closed, 0x113, error)) << error.GetText();

        m_published = MakeTemplate("Published", eStagePublished);
        m_retired = MakeTemplate("Retired", eStageRetired);
        m_draft = MakeTemplate("Draft", eStageDraft);
        // Pointers are used so that AddTemplate completes the members themselves. A braced list of
        // the objects would hold copies, and the ids assigned by the server would be lost with
        // them.
        for (CVQZTemplate* added : {&m_published, &m_retired, &m_draft})
            ASSERT_EQ(AddTemplate(&m_admin, *added, error), eErrorSuccess) << error.GetText();
    }

    // The set is built anew on each call from the members as they are then. It holds the ids that
    // SetUp obtained, but not the changes a test sends to the server through a copy.
    std::set<CVQZTemplate> Templates() const { return {m_published, m_retired, m_draft}; }

    // Reads the add-ons of an object as the administrator and interprets them with the three
    // templates. An object without add-ons answers eErrorNotFound, which counts here as an empty
    // set. Another code marks the test as failed but does not stop it, since ASSERT cannot be used
    // in a function that returns a value.
    std::set<CVQZAddon> Read(const CUUID& object)
    {
        std::set<CVQZAddon> addons;
        CVDBConstants::DBERROR error;
        const std::set<CVQZTemplate> templates = Templates();
        const EVErrorCode code = GetAddons(&m_admin, object, addons, error, &templates);
        EXPECT_TRUE(code == eErrorSuccess || code == eErrorNotFound) << code << " " << error.GetText();
        return addons;
    }

    // Counts what is stored by selecting the whole table through the engine, past the add-on
    // calls, so a row left behind by a refused write shows up even if those calls would not report
    // it. The table name goes into the statement unescaped and must be a plain constant.
    std::size_t CountRows(const char* table)
    {
        kez::engine::RqlResult result;
        CVDBConstants::DBERROR error;
        EXPECT_TRUE(m_engine->ExecuteRql(m_session, std::string("SELECT * FROM [") + table + "]", result, error))
            << error.GetText();
        return result.rows.size();
    }

    kez::test::CUpdateListener m_listener;
    std::shared_ptr<kez::engine::IServerEngine> m_engine;
    // Obtained from m_admin together with m_engine; the two belong together in each direct call. A
    // test that needs the rights of the other user fetches a separate session from m_jane.
    kez::engine::SessionId m_session = 0;
    CUUID m_open;
    CUUID m_closed;
    // These three hold the templates as AddTemplate completed them. Tests change copies, so that
    // later steps can still compare with what SetUp stored.
    CVQZTemplate m_published;
    CVQZTemplate m_retired;
    CVQZTemplate m_draft;
};

// Makes no write of its own: it examines what the adds in SetUp left in the template object, in
// the notifications and in the table.
TEST_F(AddonCallsTest, AddingATemplateCompletesIt)
{
    EXPECT_FALSE(m_published.GetID().IsNull());
    EXPECT_EQ(m_published.GetValues().GetModifiedBy(), 1);
    EXPECT_NE(m_published.GetValues().GetModifiedAt().GetTime(), 0);
    EXPECT_EQ(m_published.GetValues().GetComment(), "about Published");
    ASSERT_EQ(m_published.SizeOfSubEntries(), 2u);
    EXPECT_TRUE(m_published.GetSubEntry(1)->HasXMLFileSubEntries());
    // The add took place in SetUp, so this wait has to be met by a notification the listener may
    // have received long before.
    EXPECT_TRUE(m_listener.WaitFor(13, kTemplateTable, CUUID(), m_published.GetID()));

    // The row holds the template: what the caches read comes back the same.
    kez::engine::RqlResult result;
    CVDBConstants::DBERROR error;
    ASSERT_TRUE(m_engine->ExecuteRql(m_session, "SELECT * FROM [sys_AddOn_Template]", result, error));
    ASSERT_EQ(result.rows.size(), 3u);
    bool seen = false;
    // The order of the rows is not assumed; the template is found by its row id. The flag makes
    // the test fail if no row matches, as otherwise the checks inside the loop would be skipped
    // unnoticed.
    for (const auto& row : result.rows) {
        if (row.rowUuids[0] != m_published.GetID())
            continue;
        seen = true;
        EXPECT_EQ(row.values[0].AsText(), "Published");
        EXPECT_EQ(row.values[2].AsInt64(), eStagePublished);
        CVQZTemplate read;
        // The values are addressed by their position in the table's column order: 0 is the name, 2
        // the stage and 6 the XML. A new column placed before one of them would shift these
        // indexes.
        ASSERT_EQ(CVQZAddonXML::GetTemplate(read, row.values[6].AsText(), true, false, nullptr), eErrorSuccess);
        EXPECT_EQ(read, m_published);
    }
    EXPECT_TRUE(seen);
}

// First assigns two templates to a file, then runs the writes that must be refused, and last makes
// the ones that are allowed. The allowed writes come at the end because they rename, retire and
// remove the templates the refused cases rely on.
TEST_F(AddonCallsTest, TemplateWritesFollowTheirRules)
{
    CVDBConstants::DBERROR error;
    // Both templates now have an object, which the two removal cases for assigned templates need.
    // It also shows that a retired template can still be assigned, whereas a draft cannot.
    ASSERT_EQ(
        UpdateAddons(&m_admin, m_open, {MakeAddon(m_open, m_published, "a"), MakeAddon(m_open, m_retired, "b")}, error),
        eErrorSuccess)
        << error.GetText();
    // Published but without an object, so that its removal is refused for its stage and not for an
    // assignment. With the three of SetUp it makes four rows, the number expected after the
    // refused cases.
    CVQZTemplate unassigned = MakeTemplate("Unassigned", eStagePublished);
    ASSERT_EQ(AddTemplate(&m_admin, unassigned, error), eErrorSuccess) << error.GetText();

    // Takes the template by value and returns the changed copy. The members stay equal to what the
    // server holds, so one case does not influence the next.
    const auto with = [](CVQZTemplate changed, const std::function<void(CVQZTemplate&)>& change) {
        change(changed);
        return changed;
    };
    CVQZTemplateEntry extra(CVQZTemplateEntryBase("Extra", eDataTypeNumber, false, "", ""));
    struct SCase
    {
        const char* what;
        // The call is wrapped so that it runs inside the loop, under the trace with the name of
        // its case, and not while the list is being built.
        std::function<EVErrorCode(CVDBConstants::DBERROR&)> call;
        EVErrorCode code;
    };
    const std::vector<SCase> cases = {
        {"a user adds",
         [&](auto& e) {
             CVQZTemplate t = MakeTemplate("Mine", eStageDraft);
             return AddTemplate(&m_jane, t, e);
         },
         eErrorDBError},
        {"without a name",
         [&](auto& e) {
             CVQZTemplate t = MakeTemplate("", eStageDraft);
             return AddTemplate(&m_admin, t, e);
         },
         eErrorInvalidTemplateName},
        {"a name taken",
         [&](auto& e) {
             CVQZTemplate t = MakeTemplate("Draft", eStageDraft);
             return AddTemplate(&m_admin, t, e);
         },
         eErrorExists},
        {"an id taken",
         [&](auto& e) {
             CVQZTemplate t = MakeTemplate("Other", eStageDraft);
             // The name is free, so the id alone causes the refusal. The case before it is the
             // reverse: a null id and a name that is taken.
             t.GetValues().SetID(m_draft.GetID());
             return AddTemplate(&m_admin, t, e);
         },
         eErrorExists},
        {"an unknown group",
         [&](auto& e) {
             CVQZTemplate t = MakeTemplate("Grouped", eStageDraft, kMissing);
             return AddTemplate(&m_admin, t, e);
         },
         eErrorInvalidParam},
        {"an unknown stage",
         [&](auto& e) {
             CVQZTemplate t = MakeTemplate("Odd", static_cast<EVStage>(7));
             return AddTemplate(&m_admin, t, e);
         },
         eErrorTemplateDataInvalid},
        {"a user updates", [&](auto& e) { return UpdateTemplate(&m_jane, m_draft, e); }, eErrorDBError},
        {"an unknown template updated",
         [&](auto& e) { return UpdateTemplate(&m_admin, MakeTemplate("Ghost", eStageDraft), e); },
         eErrorInvalidTemplateID},
        {"a rename to a name taken",
         [&](auto& e) {
             return UpdateTemplate(&m_admin, with(m_draft, [](auto& t) { t.GetValues().SetName("Published"); }), e);
         },
         eErrorExists},
        {"a published template gains an entry",
         [&](auto& e) {
             // The entries of a published template are fixed, in number and in order. The same two
             // changes are accepted for the draft at the end of this test.
             return UpdateTemplate(&m_admin, with(m_published, [&](auto& t) { t.AddSubEntry(extra); }), e);
         },
         eErrorTemplateDataInvalid},
        {"a published template's entries reordered",
         [&](auto& e) {
             return UpdateTemplate(&m_admin, with(m_published, [](auto& t) { t.MoveSubEntryToFront(1); }), e);
         },
         eErrorTemplateDataInvalid},
        {"a published template back to draft",
         [&](auto& e) {
             return UpdateTemplate(&m_admin, with(m_published, [](auto& t) { t.GetValues().SetStage(eStageDraft); }),
                                   e);
         },
         eErrorNotSupported},
        {"a user removes", [&](auto& e) { return RemoveTemplate(&m_jane, m_draft.GetID(), e); }, eErrorDBError},
        {"an assigned published template removed",
         [&](auto& e) { return RemoveTemplate(&m_admin, m_published.GetID(), e); },
         eErrorCantDeleteTemplateHasAssignedSystemObjects},
        {"an assigned retired template removed",
         [&](auto& e) { return RemoveTemplate(&m_admin, m_retired.GetID(), e); },
         eErrorCantDeleteTemplateHasAssignedSystemObjects},
        {"a published template removed", [&](auto& e) { return RemoveTemplate(&m_admin, unassigned.GetID(), e); },
         eErrorNotSupported},
        {"an unknown template removed", [&](auto& e) { return RemoveTemplate(&m_admin, kMissing, e); },
         eErrorInvalidTemplateID},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        // A new error object for each case, so that a code left by the case before cannot satisfy
        // the check below.
        CVDBConstants::DBERROR failure;
        EXPECT_EQ(c.call(failure), c.code) << failure.GetText();
        // There are two kinds of refusal. Missing rights appear as eErrorDBError with the engine's
        // own access code. A broken rule appears as its specific code, while the engine's error is
        // errAddonRefused for each of them.
        if (c.code == eErrorDBError)
            EXPECT_EQ(failure.GetCode(), EngineError::errAccessDenied);
        else
            EXPECT_EQ(failure.GetCode(), EngineError::errAddonRefused);
    }
    // Nothing of the refused writes stayed.
    EXPECT_EQ(CountRows("sys_AddOn_Template"), 4u);
    const std::set<CVQZAddon> addons = Read(m_open);
    EXPECT_EQ(addons.size(), 2u);

    // What the rules allow.
    CVQZTemplate renamed = with(m_published, [](auto& t) {
        // Name, comment and stage may change although the template is published and assigned. The
        // stage moves on from published to retired; the way back to draft was refused above.
        t.GetValues().SetName("Renamed");
        t.GetValues().SetComment("now retired");
        t.GetValues().SetStage(eStageRetired);
    });
    ASSERT_EQ(UpdateTemplate(&m_admin, renamed, error), eErrorSuccess) << error.GetText();
    EXPECT_TRUE(m_listener.WaitFor(14, kTemplateTable, kNameColumn, m_published.GetID()));
    ASSERT_EQ(UpdateTemplate(&m_admin,
                             with(m_draft,
                                  [&](auto& t) {
                                      // The new entry is appended as index 2, after Title and
                                      // Clip, and then moved to the front, which gives Extra,
                                      // Title, Clip.
                                      t.AddSubEntry(extra);
                                      t.MoveSubEntryToFront(2);
                                  }),
                             error),
              eErrorSuccess)
        << error.GetText();
    std::uint32_t count = 0;
    // Asked as the ordinary user, who may not write templates but may read their assignments. The
    // count is 1 because only the first file was given the retired template.
    ASSERT_EQ(GetAssignedObjects(&m_jane, m_retired.GetID(), count, error), eErrorSuccess) << error.GetText();
    EXPECT_EQ(count, 1u);
    // The draft can go because it is neither published nor assigned. Of the four rows three
    // remain.
    ASSERT_EQ(RemoveTemplate(&m_admin, m_draft.GetID(), error), eErrorSuccess) << error.GetText();
    EXPECT_TRUE(m_listener.WaitFor(15, kTemplateTable, CUUID(), m_draft.GetID()));
    EXPECT_EQ(CountRows("sys_AddOn_Template"), 3u);
}

// Hands XML straight to the engine, since damaged text cannot be expressed as a template object of
// the client library. Each sample has one defect and must come back with the code for that defect.
TEST_F(AddonCallsTest, DamagedTemplatesAreRefusedWithTheirCode)
{
    std::string good;
    ASSERT_EQ(GetTemplateXML(MakeTemplate("Sound", eStageDraft), good, false), eErrorSuccess);
    std::string twice = good;
    // Copies the first entry and inserts it right behind itself, so one entry id occurs twice. The
    // 8 is the length of the closing tag, which the copy must include. The first entry is the
    // title, which has no sub-entries, so the next closing tag is its own.
    const std::size_t entry = twice.find("<entry ");
    const std::size_t end = twice.find("</entry>", entry) + 8;
    twice.insert(end, twice.substr(entry, end - entry));
    struct SCase
    {
        const char* what;
        std::string xml;
        EVErrorCode code;
    };
    const std::vector<SCase> cases = {
        {"empty", "", eErrorXMLDataEmpty},
        {"cut short", good.substr(0, good.size() / 2), eErrorInvalidXML},
        {"another root", "<kez-addons version=\"1\"/>", eErrorInvalidXML},
        {"a document type", "<!DOCTYPE x [<!ENTITY a \"b\">]>" + good, eErrorInvalidXML},
        {"no version", "<kez-addon-template name=\"x\"/>", eErrorXMLInvalidVersion},
        {"a later version", "<kez-addon-template version=\"2\" name=\"x\"/>", eErrorXMLIncompatibleReadVersion},
        {"a bad id", "<kez-addon-template version=\"1\" id=\"x\" name=\"x\"/>", eErrorInvalidTemplateID},
        {"one entry twice", twice, eErrorInvalidEntryID},
        {"too large", "<kez-addon-template version=\"1\" name=\"" + std::string(CVQZAddonXML::maxXmlSize, 'a') + "\"/>",
         eErrorInvalidXML},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        CVDBConstants::DBERROR error;
        std::string stored;
        // Large requests are refused before they reach the engine of a remote server.
        const bool added = m_engine->AddAddonTemplate(m_session, c.xml, stored, error);
        EXPECT_FALSE(added);
        // The limit of 1048576 bytes separates the samples that reach the engine from the
        // oversized one. For the latter only the refusal is checked, because the error may come
        // from an earlier stage and carry no add-on code.
        if (c.xml.size() < (std::size_t{1} << 20)) {
            EXPECT_EQ(error.GetCode(), EngineError::errAddonRefused) << error.GetText();
            // The third value of the error carries the add-on code, which tells the defects apart
            // while the engine's code is the same for them.
            EXPECT_EQ(error[2], c.code) << error.GetText();
            EXPECT_FALSE(m_engine->UpdateAddonTemplate(m_session, c.xml, error));
            EXPECT_EQ(error[2], c.code) << error.GetText();
        }
    }
    EXPECT_EQ(CountRows("sys_AddOn_Template"), 3u);
}

// UpdateGroups takes the complete set of groups: groups are matched by id, new ones are added,
// known ones changed and absent ones removed. The test stores two, tries sets that must be
// refused, and then sends one that does all three at once.
TEST_F(AddonCallsTest, GroupsBecomeExactlyTheSet)
{
    CVDBConstants::DBERROR error;
    const CVQZTemplateGroup top(CUUID("6A000000-0000-4000-8000000000000001"), "Top", 1, CUUID());
    const CVQZTemplateGroup inner(CUUID("6A000000-0000-4000-8000000000000002"), "Inner", 2, top.GetID());
    ASSERT_EQ(UpdateGroups(&m_admin, {top, inner}, error, nullptr), eErrorSuccess) << error.GetText();
    EXPECT_TRUE(m_listener.WaitFor(13, kGroupTable, CUUID(), inner.GetID()));
    // Placed in the inner group so that the removal of that group further down has a template to
    // affect.
    CVQZTemplate grouped = MakeTemplate("Grouped", eStageDraft, inner.GetID());
    ASSERT_EQ(AddTemplate(&m_admin, grouped, error), eErrorSuccess) << error.GetText();

    const auto group = [](const char* id, const char* name, const CUUID& parent) {
        return CVQZTemplateGroup(CUUID(id), name, 1, parent);
    };
    struct SCase
    {
        const char* what;
        const CKezDbI* session;
        std::set<CVQZTemplateGroup> groups;
        EVErrorCode code;
    };
    const std::vector<SCase> cases = {
        {"a user", &m_jane, {top}, eErrorDBError},
        {"a group without a name",
         &m_admin,
         {top, group("6A000000-0000-4000-8000000000000003", "", CUUID())},
         eErrorInvalidGroupName},
        {"a group without an id", &m_admin, {top, CVQZTemplateGroup(CUUID(), "None", 1, CUUID())}, eErrorInvalidParam},
        {"one name twice", &m_admin, {top, group("6A000000-0000-4000-8000000000000003", "Top", CUUID())}, eErrorExists},
        {"groups in a circle",
         &m_admin,
         {group("6A000000-0000-4000-8000000000000003", "A", CUUID("6A000000-0000-4000-8000000000000004")),
          group("6A000000-0000-4000-8000000000000004", "B", CUUID("6A000000-0000-4000-8000000000000003"))},
         eErrorInvalidParam},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        CVDBConstants::DBERROR failure;
        // The list contains a circle in which group 3 names group 4 as its parent and group 4
        // names group 3. Neither could be reached from the top, so the set is refused as a whole.
        EXPECT_EQ(UpdateGroups(c.session, c.groups, failure, nullptr), c.code) << failure.GetText();
    }
    EXPECT_EQ(CountRows("sys_AddOn_Template_GroupInfo"), 2u);

    // The inner group goes: its template is ungrouped; a renamed group and a new one whose
    // parent is not in the set (a top group then).
    const CVQZTemplateGroup renamed(top.GetID(), "Renamed", 1, CUUID());
    const CVQZTemplateGroup stray(CUUID("6A000000-0000-4000-8000000000000005"), "Stray", 3, kMissing);
    ASSERT_EQ(UpdateGroups(&m_admin, {renamed, stray}, error, nullptr), eErrorSuccess) << error.GetText();
    EXPECT_TRUE(m_listener.WaitFor(15, kGroupTable, CUUID(), inner.GetID()));
    // The top group keeps its id under a new name, so its row is reported as changed and not as
    // removed and added again.
    EXPECT_TRUE(m_listener.WaitFor(14, kGroupTable, CUUID("1F86DC85-A815-4A70-8A17C9D0C6B3F733"), top.GetID()));
    EXPECT_TRUE(m_listener.WaitFor(14, kTemplateTable, kGroupIdColumn, grouped.GetID()));
    kez::engine::RqlResult result;
    // Fetches a single value, addressed by column and row. Null here means that the template
    // survived the removal of its group and merely lost the reference.
    ASSERT_TRUE(m_engine->ExecuteRql(
        m_session, "RQL GET {AFE3A455-9498-45AA-9A91060EA443F920}.{" + grouped.GetID().ToString() + "}", result, error))
        << error.GetText();
    ASSERT_EQ(result.rows.size(), 1u);
    EXPECT_TRUE(result.rows[0].values[0].IsNull());
    ASSERT_TRUE(m_engine->ExecuteRql(
        m_session, "RQL GET {4930708F-9B3D-4CB3-8B77324285690FD5}.{" + stray.GetID().ToString() + "}", result, error))
        << error.GetText();
    ASSERT_EQ(result.rows.size(), 1u);
    EXPECT_TRUE(result.rows[0].values[0].IsNull());
}

TEST_F(AddonCallsTest, AddonWritesFollowTheirRules)
{
    // Equal to the published template except for the id, so the case that uses it can fail only
    // because the server does not know that id.
    CVQZTemplate other = m_published;
    other.GetValues().SetID(kMissing);
    CVQZAddon foreignEntry = MakeAddon(m_open, m_published, "x");
    // Adds a third entry, whose id is not among those of the template, to data that is otherwise
    // acceptable.
    foreignEntry.GetAddonData().AddSubEntry(CVQZAddonEntry(kMissing, "stray"));
    struct SCase
    {
        const char* what;
        const CKezDbI* session;
        CUUID object;
        std::set<CVQZAddon> addons;
        EVErrorCode code;
    };
    // The order counts: the first two cases store an add-on on each file, and the refused ones
    // after them must leave these as they are. In the case of another object's add-on the template
    // is retired and thus assignable, so only the mismatch of the two object ids is at fault.
    const std::vector<SCase> cases = {
        {"the owner", &m_admin, m_closed, {MakeAddon(m_closed, m_published, "mine")}, eErrorSuccess},
        {"a user who may write", &m_jane, m_open, {MakeAddon(m_open, m_published, "hers")}, eErrorSuccess},
        {"a user who may not", &m_jane, m_closed, {MakeAddon(m_closed, m_published, "hers")}, eErrorDBError},
        {"an object that is not there",
         &m_admin,
         kMissing,
         {MakeAddon(kMissing, m_published, "x")},
         eErrorSystemIDNotFound},
        {"a template that is not there", &m_admin, m_open, {MakeAddon(m_open, other, "x")}, eErrorInvalidTemplateID},
        {"a draft", &m_admin, m_open, {MakeAddon(m_open, m_draft, "x")}, eErrorNotSupported},
        {"an entry the template lacks", &m_admin, m_open, {foreignEntry}, eErrorInvalidEntryID},
        {"another object's add-on", &m_admin, m_open, {MakeAddon(m_closed, m_retired, "x")}, eErrorInvalidParam},
        {"no session", nullptr, m_open, {}, eErrorServerNoSession},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        CVDBConstants::DBERROR error;
        EXPECT_EQ(UpdateAddons(c.session, c.object, c.addons, error), c.code) << error.GetText();
    }
    std::set<CVQZAddon> open = Read(m_open);
    ASSERT_EQ(open.size(), 1u);
    EXPECT_EQ(*open.begin(), MakeAddon(m_open, m_published, "hers"));
    EXPECT_EQ(Read(m_closed).size(), 1u);

    // Reading: none is "not found", an object that is not there another code.
    std::set<CVQZAddon> addons;
    CVDBConstants::DBERROR error;
    // The file still had an add-on when it was removed. This prepares both the read of a missing
    // object and the count of assignments below.
    ASSERT_TRUE(m_engine->Kill(m_session, m_closed, error)) << error.GetText();
    EXPECT_EQ(GetAddons(&m_jane, m_closed, addons, error, nullptr), eErrorSystemIDNotFound);
    CUUID data;
    bool found = false;
    ASSERT_TRUE(m_engine->ResolvePath(m_session, "/data", 3, data, found, error));
    EXPECT_EQ(GetAddons(&m_jane, data, addons, error, nullptr), eErrorNotFound);
    EXPECT_TRUE(addons.empty());

    // The add-ons of an object that is gone do not count as assignments.
    std::uint32_t count = 0;
    std::vector<CUUID> objects;
    // Both files were given the published template, but one has been removed since, so 1 is
    // expected and not 2, and the list names the remaining file.
    ASSERT_EQ(GetAssignedObjects(&m_admin, m_published.GetID(), count, error, &objects), eErrorSuccess);
    EXPECT_EQ(count, 1u);
    EXPECT_EQ(objects, std::vector<CUUID>{m_open});
    EXPECT_EQ(GetAssignedObjects(&m_admin, kMissing, count, error), eErrorInvalidTemplateID);
}

TEST_F(AddonCallsTest, AnObjectKeepsItsOldOrItsNewAddons)
{
    CVDBConstants::DBERROR error;
    const std::set<CVQZAddon> before = {MakeAddon(m_open, m_published, "old"), MakeAddon(m_open, m_retired, "kept")};
    ASSERT_EQ(UpdateAddons(&m_admin, m_open, before, error), eErrorSuccess) << error.GetText();
    EXPECT_EQ(Read(m_open), before);

    // The second add-on is refused after the first was written: neither stays.
    CVQZTemplate gone = m_draft;
    gone.GetValues().SetID(kMissing);
    // The template of the second add-on is unknown, so the whole update fails and the title must
    // still read "old", with the retired template's add-on in place.
    EXPECT_EQ(
        UpdateAddons(&m_admin, m_open, {MakeAddon(m_open, m_published, "new"), MakeAddon(m_open, gone, "x")}, error),
        eErrorInvalidTemplateID);
    EXPECT_EQ(Read(m_open), before);

    // A complete set replaces the old one: changed, kept out.
    const std::set<CVQZAddon> after = {MakeAddon(m_open, m_published, "new")};
    ASSERT_EQ(UpdateAddons(&m_admin, m_open, after, error), eErrorSuccess) << error.GetText();
    EXPECT_EQ(Read(m_open), after);
    // An empty set is a valid update that removes the add-ons of the object. The row count
    // confirms that the rows themselves are gone and not just left out when reading.
    ASSERT_EQ(UpdateAddons(&m_admin, m_open, {}, error), eErrorSuccess) << error.GetText();
    EXPECT_TRUE(Read(m_open).empty());
    EXPECT_EQ(CountRows("sys_AddOn"), 0u);
}

TEST_F(AddonCallsTest, AssignmentsAreNotifiedAsRows)
{
    CVDBConstants::DBERROR error;
    ASSERT_EQ(UpdateAddons(&m_admin, m_open, {MakeAddon(m_open, m_published, "one")}, error), eErrorSuccess);
    kez::engine::RqlResult result;
    ASSERT_TRUE(m_engine->ExecuteRql(m_session, "SELECT * FROM [sys_AddOn]", result, error)) << error.GetText();
    ASSERT_EQ(result.rows.size(), 1u);
    // UpdateAddons does not return the id of the row it writes, so it is taken from the table,
    // where the add-on just made is the only row.
    const CUUID row = result.rows[0].rowUuids[0];
    EXPECT_EQ(result.rows[0].values[0].AsUuid(), m_open);
    EXPECT_TRUE(m_listener.WaitFor(13, kAddonTable, CUUID(), row));

    // A value changes: the row's checksum with it.
    ASSERT_EQ(UpdateAddons(&m_admin, m_open, {MakeAddon(m_open, m_published, "two")}, error), eErrorSuccess);
    // Waits for the same row id as before: a new value for the same object and template changes
    // the existing row and does not replace it.
    EXPECT_TRUE(m_listener.WaitFor(14, kAddonTable, kAddonDataColumn, row));
    ASSERT_EQ(UpdateAddons(&m_admin, m_open, {}, error), eErrorSuccess);
    EXPECT_TRUE(m_listener.WaitFor(15, kAddonTable, CUUID(), row));
}

TEST_F(AddonCallsTest, ReadingInterpretsWithTheTemplatesGiven)
{
    CVDBConstants::DBERROR error;
    ASSERT_EQ(UpdateAddons(&m_admin, m_open, {MakeAddon(m_open, m_published, "t")}, error), eErrorSuccess);
    // Without templates: the id and the name the server knows; the entries as stored.
    std::set<CVQZAddon> addons;
    ASSERT_EQ(GetAddons(&m_jane, m_open, addons, error, nullptr), eErrorSuccess) << error.GetText();
    ASSERT_EQ(addons.size(), 1u);
    EXPECT_EQ(addons.begin()->GetTemplateValues().GetName(), "Published");
    // The template is published, yet the stage reads as draft, because without templates the stage
    // is not filled in. Callers must not decide anything by the stage after such a read.
    EXPECT_EQ(addons.begin()->GetTemplateValues().GetStage(), eStageDraft);
    // An add-on built from just the two ids is found, so the order of the set depends on object
    // and template and not on the data.
    EXPECT_EQ(addons.count(CVQZAddon(m_open, m_published.GetID())), 1u);

    // A template that gained an entry since (in the caller's view) gives it an empty value.
    CVQZTemplate grown = m_published;
    // Inserted in front, the new entry moves Title from 0 to 1 and Clip from 1 to 2. The stored
    // values must follow their entries and not their positions: "t" is expected at 1, and "" at 0.
    grown.InsertSubEntry(0, CVQZTemplateEntry(CVQZTemplateEntryBase("First", eDataTypeString, false, "", "")));
    const std::set<CVQZTemplate> templates = {grown};
    // The set still holds the result of the first read. The read has to replace it, since
    // inserting an equal add-on into a set would keep the old one with its two entries.
    ASSERT_EQ(GetAddons(&m_jane, m_open, addons, error, &templates), eErrorSuccess);
    const CVQZAddonData& data = addons.begin()->GetAddonData();
    ASSERT_EQ(data.SizeOfSubEntries(), 3u);
    EXPECT_EQ(data.GetSubEntry(0)->GetValue(), "");
    EXPECT_EQ(data.GetSubEntry(1)->GetValue(), "t");
    EXPECT_EQ(data.GetSubEntry(2)->GetSubEntryByID(CVQZAddonTokens::GetFileTitleID())->GetValue(), "clip");
    EXPECT_EQ(addons.begin()->GetTemplateValues().GetStage(), eStagePublished);

    std::string xml;
    ASSERT_EQ(GetAddonsXML(addons, xml, true), eErrorSuccess);
    std::set<CVQZAddon> again;
    ASSERT_EQ(CVQZAddonsXML::GetAddons(again, xml), eErrorSuccess);
    EXPECT_EQ(again.size(), 1u);
}

TEST_F(AddonCallsTest, TheAddonTablesChangeOnlyThroughTheCalls)
{
    // A user's RQL write of any of the three tables is refused; an administrator's (a server
    // copy) is not.
    CVDBConstants::DBERROR error;
    kez::engine::RqlResult result;
    std::shared_ptr<kez::engine::IServerEngine> engine;
    kez::engine::SessionId jane = 0;
    ASSERT_TRUE(m_jane.GetEngineSession(engine, jane));
    // One statement for each of the three tables, run in the session of the ordinary user. The
    // delete has no condition, so the count of three afterwards shows that it removed nothing.
    for (const char* statement :
         {"INSERT [SystemID],Data INTO [sys_AddOn] VALUES ({0BADF00D-0000-4000-8000000000000001},1)",
          "INSERT [GroupID],GroupName,GroupSortID INTO [sys_AddOn_Template_GroupInfo] VALUES "
          "({0BADF00D-0000-4000-8000000000000001},'G',1)",
          "DELETE FROM [sys_AddOn_Template]"}) {
        SCOPED_TRACE(statement);
        EXPECT_FALSE(engine->ExecuteRql(jane, statement, result, error));
        EXPECT_EQ(error.GetCode(), EngineError::errAccessDenied);
    }
    EXPECT_EQ(CountRows("sys_AddOn_Template"), 3u);
    // The same kind of insert succeeds in the administrator's session, and it names a file that
    // exists, so the read below finds the object and can judge the row itself.
    ASSERT_TRUE(m_engine->ExecuteRql(
        m_session, "INSERT [SystemID],Data INTO [sys_AddOn] VALUES ({" + m_open.ToString() + "},1)", result, error))
        << error.GetText();
    // A row without values is no add-on.
    EXPECT_TRUE(Read(m_open).empty());
}
