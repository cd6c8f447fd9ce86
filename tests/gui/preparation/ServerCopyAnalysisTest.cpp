/*
 * Runs the server copy analysis on two embedded servers and compares what it computes and shows
 * with a table of cases. For each case the test opens the target (unless the case duplicates on
 * one server), builds the objects, prepares rows for the selection, runs DoAnalyze directly and
 * checks totals, rows, warnings, tree and button. The order is fixed: Build makes copies only on a
 * target that is already open, and Select looks up what Build recorded. A second, smaller fixture
 * calls the analysis's callbacks and entry bookkeeping without any server.
 */
#include "gui/preparation/ServerCopyAnalysis.h"
#include "gui/preparation/FakeAnalysisDisplay.h"
#include "gui/preparation/PreparationFixture.h"

#include "base/abstractdata/ADPolicies.h"
#include "base/abstractdata/VListCtrlColor.h"
#include "base/abstractdata/VListCtrlColorInfo.h"
#include "base/platform/engineapi/ContentUnits.h"
#include "base/platform/kezdbi/VDBFD.h"
#include "base/servers/VExecuteSessionThread.h"
#include "base/utilities/FormatUtilities.h"
#include "gui/actionlog/ServerCopyOptions.h"

#include <cstring>
#include <functional>
#include <map>
#include <optional>

namespace kez::preparation::test {
// These cases' types and tables, apart from the other analysis tests' of the same names.
namespace servercopy {
namespace {

using NVServerCopyEtcAnalysis::CRowWarning;
using NVServerCopyEtcAnalysis::CTreeEntrySource;
using D = IServerCopyAnalysisDisplay;

// Where an object of the source also exists on the target.
enum class ETarget
{
    eNone,
    eSame,      // same UUID and content
    eDifferent, // same UUID, other content
    // Another object holds its name where the copy goes (the target's "work" and below):
    eNameTaken,            // a file of its type
    eNameTakenByOtherType, // a file of another type
    eNameTakenByFolder,    // a folder
};
// A hold on the target's copy, and who has it.
enum class EHolder
{
    eNobody,
    eJane,
    eConsole, // the user the console is logged in as on the target
};

// The table fills these fields by position, so a new field belongs at the end with a default;
// anywhere else it would shift the values of existing cases.
struct SObject
{
    const char* name;
    // Size and content come from one number: an object of 10 is ten bytes of value 10. Its
    // differing copy on the target is ten bytes of value 11, so size alone cannot tell the two
    // apart.
    std::uint8_t bytes; // content size; also its fill byte
    std::vector<const char*> references = {};
    ETarget target = ETarget::eNone;
    EHolder checkedOut = EHolder::eNobody;
    EHolder locked = EHolder::eNobody;
    const char* folder = nullptr; // a folder below "work" (made when first named); null: "work"
    std::uint16_t type = 48;
    const char* alsoIn = nullptr; // a second folder it is linked into
    bool declaredOnly = false;    // a size without content or checksum
};

// count and size cover the object and all it refers to, directly or not, each once and regardless
// of other rows. In ReferenceChainSharedAndCycle a gives 3 objects and 1 + 2 + 4 = 7 bytes, d
// gives 3 and 8 + 4 + 2 = 14, although b and c belong to both.
struct SRow
{
    const char* name;
    unsigned count; // column 4712; 0: none
    std::uint64_t size;
    const char* folder = nullptr; // column 25 names this folder; null: not checked
};

struct SWarning
{
    std::wstring message; // "{T}" stands for the object type's name
    unsigned long color;  // 0: none
};

// The table names the fields it sets, and C++ wants them in the order of their declaration, so
// moving a field here means moving it in the cases too. Fields left out keep the defaults below.
struct SCase
{
    const char* name;
    std::vector<SObject> objects;
    std::vector<const char*> selection; // names of objects or folders, in order
    std::vector<const char*> emptyFolders = {};
    bool plainTarget = false;
    bool duplicate = false;
    bool sourceGone = false;
    bool targetGone = false;
    // Compared as a prefix, so "Step 3" is enough to match the whole step text.
    const wchar_t* stopAtStep = nullptr; // the step text at which the user stops
    CServerCopyAnalysis::EOutcome outcome = CServerCopyAnalysis::EOutcome::eFinished;
    // An object counts on one side only. A selected object that an earlier selected one refers to
    // counts as referenced: in MainObjectReferencedByEarlierMain a and b are selected, but the
    // result is 1 main and 2 referenced.
    std::uint64_t mainCount = 0, referencedCount = 0;
    std::uint64_t mainSize = 0, referencedSize = 0;
    // Leaves out objects whose copy on the target has the same checksum. In
    // SameChecksumLowersTransfer a (10) and r (5) are there already, so 20 of the 30 main bytes
    // and 0 of the 5 referenced bytes are sent. The duplicate case expects 0 for both, whatever
    // the sizes.
    std::uint64_t mainTransfer = 0, referencedTransfer = 0;
    std::vector<SRow> rows;
    // In order and complete, closing lines included: a finished analysis ends with kClean alone,
    // or with an empty row and a summary after its findings. A stopped one has no rows at all.
    std::vector<SWarning> warnings;
    // An empty list means that the tree is not compared, not that it must be empty.
    std::vector<std::wstring> tree = {};
    // Compared in each case, so the empty default expects that no type filter change was reported.
    std::map<std::uint16_t, std::size_t> typeFilter = {}; // type -> objects counted
    std::wstring okText = L"Continue...";
    int beeps = 1;
    // The copy's options; by default it rebuilds the original structure and overwrites.
    bool keepObjects = false;
    bool keepReferences = false;
    std::uint32_t structureMode = CVDBConstants::eServerCopyRebuildOriginalStructure;
};

// gtest finds this overload by the argument's type and prints the name instead of the raw bytes of
// the case.
void PrintTo(const SCase& c, std::ostream* out)
{
    *out << c.name;
}

constexpr unsigned long kRed = CServerCopyAnalysis::kColorError;
constexpr unsigned long kOrange = CServerCopyAnalysis::kColorWarning;
const std::wstring kClean = L"Info: Analysis finished without any warnings or errors!";
// The tail of a message. Cases put the level, type and name in front of it, so the leading space
// belongs to the text.
const std::wstring kTakenKept =
    L" cannot be copied, since another object of its name is in its folder on the target server and is not "
    L"overwritten!";
const std::wstring kTakenOverwritten = L" overwrites another object of its name in its folder on the target server!";
const std::wstring kTakenByOtherType =
    L" cannot be copied, since an object of another type has its name in its folder on the target server!";
using EOutcome = CServerCopyAnalysis::EOutcome;

class ServerCopyAnalysisTest : public PreparationFixture, public ::testing::WithParamInterface<SCase>
{
protected:
    static constexpr const char* kPlainUser = "plain";

    void TearDown() override
    {
        // OpenTarget may have stopped halfway or never have run, so each part is undone only if it
        // exists; a session id of 0 means it was not opened. The sessions are closed while the
        // engine is still there, and the engine is released before the console's connection is
        // detached.
        if (targetEngine)
            for (kez::engine::SessionId session : {targetAdmin, targetJane, targetConsole})
                if (session)
                    targetEngine->CloseSession(session, true);
        targetEngine.reset();
        if (target) {
            KezServerData::DetachServer(*target, targetId);
            CKezDbServers::Instance()->UnregisterServer(CKezDbServerBase::GetDisplayName(target.get()));
        }
        PreparationFixture::TearDown();
        // The connection object is released last, so that nothing the base still does in its own
        // TearDown can meet a destroyed one.
        target.reset();
    }

    // The second embedded server "Backup" with jane, the console logged in to it as the
    // administrator or as a plain user.
    void OpenTarget(bool plain)
    {
        CVDBConstants::DBERROR error;
        ASSERT_TRUE(kez::engine::ServerConnector::CreateServer(
            {"LOCALHOST", "Backup", kez::test::kPort, kez::test::kAdminPassword}, error))
            << error.GetText();
        ASSERT_TRUE(
            kez::engine::ServerConnector::Connect("LOCALHOST", "Backup", kez::test::kPort, targetEngine, error));
        ASSERT_TRUE(TargetLogin("Administrator", kez::test::kAdminPassword, targetAdmin));
        // Copies with the UUID of their source go into this folder and not below "work", where the
        // copy would put them. They therefore meet the analysis by UUID and not by name.
        ASSERT_TRUE(
            targetEngine->AddContainer(targetAdmin, CUUID(), "copies", CRowFiles::kTypeFolder, targetCopies, error))
            << error.GetText();
        // Jane is an administrator, so Build needs no ownership for her holds, unlike those of the
        // plain user.
        ASSERT_TRUE(targetEngine->AddUser(
            targetAdmin,
            {0, "jane", "Jane Doe", 0, static_cast<int>(kez::engine::GroupRecord::kAdministrators), {}, true},
            kJanePassword, targetJaneId, error))
            << error.GetText();
        ASSERT_TRUE(TargetLogin("jane", kJanePassword, targetJane));
        const char* consoleName = "Administrator";
        const char* consolePassword = kez::test::kAdminPassword;
        // Whether the console's user is an administrator changes the result: a lock of jane's on a
        // differing object gives a warning in AdministratorGetsWarningsOnly, but an error in
        // LockedByOtherDifferentPlainTarget, where the user is the plain one.
        if (plain) {
            unsigned groupId = 0;
            ASSERT_TRUE(targetEngine->AddGroup(targetAdmin, {0, "Artists", 0, true}, groupId, error))
                << error.GetText();
            ASSERT_TRUE(targetEngine->AddUser(targetAdmin,
                                              {0, kPlainUser, "Plain User", 0, static_cast<int>(groupId), {}, true},
                                              kPlainPassword, targetPlainId, error))
                << error.GetText();
            consoleName = kPlainUser;
            consolePassword = kPlainPassword;
        }
        // A session of the same user as the connection opened below. The test uses it to place
        // holds in the console user's name, while the analysis works with the connection.
        ASSERT_TRUE(TargetLogin(consoleName, consolePassword, targetConsole));
        target = std::make_unique<CKezDbServer>(L"", L"", 0, CKezDbI::ePriorityHigh, L"NULL", CKezDbI::eAccessReadWrite,
                                                static_cast<CKezDbI::eReceiveNotification>(kLoginMask), L"NULL", 15000,
                                                true);
        ASSERT_TRUE(target->OpenServerAny(L"Backup", L"localhost", kez::test::kPort)) << target->GetLastErrorStr();
        ASSERT_TRUE(target->DoLogin(Wide(consoleName), Wide(consolePassword)));
        const std::size_t before = frame.attached.size();
        ASSERT_TRUE(app->AddToAvailableServers(target.get(), false));
        // Exactly one new entry must have appeared, otherwise back() could be the id of a server
        // attached earlier.
        ASSERT_EQ(frame.attached.size(), before + 1);
        targetId = frame.attached.back();
        ASSERT_TRUE(KezServerData::AttachServer(*target, targetId));
        // User names reach the cache through idle processing. The expected warnings name the
        // holder, so the analysis must not start before jane is known.
        ASSERT_TRUE(IdleUntil([&] {
            CVQZServersData::NameMap users;
            CVQZServersData::GetUserNames(targetId, &users);
            return users.count(static_cast<unsigned short>(targetJaneId)) != 0;
        }));
    }

    bool TargetLogin(const char* user, const char* password, kez::engine::SessionId& session)
    {
        CVDBConstants::DBERROR error;
        kez::engine::SessionOpenRequest request;
        request.appName = "analysis test";
        kez::engine::UserRecord record;
        // The && keeps Login from running on a session that did not open. Both calls report
        // through the same error object, which is dropped here; callers see only success or
        // failure.
        return targetEngine->OpenSession(request, session, error) &&
               targetEngine->Login(session, user, password, record, error);
    }

    static kez::engine::NewUnit Content(std::uint8_t bytes, std::uint8_t fill)
    {
        kez::engine::NewUnit unit;
        unit.header.size = bytes;
        auto data = std::make_shared<std::vector<std::uint8_t>>(bytes, fill);
        // The reader outlives this function, so the bytes and the position are held by shared
        // pointers that it captures. Copies of the reader then move one common position.
        auto offset = std::make_shared<std::size_t>(0);
        unit.reader = [data, offset](void* buffer, std::size_t size) -> long {
            // Hands out what is left, at most size bytes, and 0 at the end. Ten bytes read through
            // a buffer of 4 come as 4, 4, 2 and then 0.
            const std::size_t n = std::min(size, data->size() - *offset);
            std::memcpy(buffer, data->data() + *offset, n);
            *offset += n;
            return static_cast<long>(n);
        };
        return unit;
    }

    // Returns the UUID the file really got. Build passes a null UUID for a new object and the
    // source's UUID for a copy, and checks that the copy kept it. fill is apart from object.bytes
    // so that a copy can have the same size but other content.
    CUUID MakeFile(kez::engine::IServerEngine& server, kez::engine::SessionId session, const CUUID& in,
                   const SObject& object, const CUUID& uuid, std::uint8_t fill, int owner = 0)
    {
        kez::engine::NewFileWithContent file;
        file.folder = in;
        file.name = object.name;
        file.type = object.type;
        file.uuid = uuid;
        file.owner = owner;
        file.units.push_back(Content(object.bytes, fill));
        kez::engine::CreatedFile created;
        CVDBConstants::DBERROR error;
        EXPECT_TRUE(server.CreateFileWithContent(session, file, created, error)) << error.GetText();
        return created.uuid;
    }

    CUUID AddDeclared(const SObject& object)
    {
        // AddFiles takes a record without units, so the size is a mere number with no bytes behind
        // it. SourceFileWithoutChecksum depends on that.
        kez::engine::NewFileRecord file;
        file.name = object.name;
        file.type = object.type;
        file.size = object.bytes;
        std::vector<CUUID> made;
        CVDBConstants::DBERROR error;
        EXPECT_TRUE(engine->AddFiles(admin, SourceFolder(object.folder), {file}, made, error)) << error.GetText();
        return made.empty() ? CUUID() : made.front();
    }

    // "F" or "F/Sub" below "work", made when first named.
    CUUID SourceFolder(const char* name)
    {
        // No name means the fixture's own folder "work". It is not entered in folders, so a case
        // cannot select it by name.
        if (!name)
            return folder;
        const std::string path = name;
        auto found = folders.find(path);
        if (found == folders.end()) {
            const auto slash = path.rfind('/');
            // Missing parents are made by recursion. For "F/Sub" the slash is at 1, the parent is
            // SourceFolder("F") and the new folder is called "Sub".
            const CUUID parent = slash == std::string::npos ? folder : SourceFolder(path.substr(0, slash).c_str());
            const std::string own = slash == std::string::npos ? path : path.substr(slash + 1);
            // Stored under the whole path, so a later call or a selection of "F/Sub" finds this
            // folder instead of making a second one.
            found = folders.emplace(path, AddContainer(parent, own, CRowFiles::kTypeFolder)).first;
        }
        return found->second;
    }

    // The folder of the target where a copy rebuilding the original structure puts an object
    // of the source folder: "work" or below it, made when missing.
    CUUID TargetPlace(const char* name)
    {
        // A null UUID stands for the top level, where the search for "work" begins.
        CUUID parent;
        std::string path = std::string("work") + (name ? std::string("/") + name : std::string());
        std::size_t start = 0;
        // Goes down one name per round, with end set to the path's length when no slash is left.
        // For "work/F" the rounds are 0 to 4, "work", and 5 to 6, "F"; start is then 7, past the
        // length of 6, and the loop ends.
        while (start <= path.size()) {
            const std::size_t end = std::min(path.find('/', start), path.size());
            const std::string own = path.substr(start, end - start);
            CUUID child;
            bool found = false;
            CVDBConstants::DBERROR error;
            EXPECT_TRUE(targetEngine->FindChild(targetAdmin, parent, own, 3, child, found, error)) << error.GetText();
            // A missing child is reported through found and not as an error, so the call above
            // must succeed in both cases.
            if (!found) {
                EXPECT_TRUE(targetEngine->AddContainer(targetAdmin, parent, own, CRowFiles::kTypeFolder, child, error))
                    << error.GetText();
            }
            parent = child;
            start = end + 1;
        }
        return parent;
    }

    void Hold(const CUUID& uuid, EHolder holder, kez::engine::IServerEngine::EHold kind)
    {
        if (holder == EHolder::eNobody)
            return;
        CVDBConstants::DBERROR error;
        // The session decides who has the hold: it belongs to the user logged in there.
        EXPECT_TRUE(
            targetEngine->SetHold(holder == EHolder::eJane ? targetJane : targetConsole, uuid, kind, true, error))
            << error.GetText();
    }

    // Makes the case's objects on the source (and their copies on the target).
    void Build(const SCase& c)
    {
        for (const char* name : c.emptyFolders)
            SourceFolder(name);
        for (const SObject& object : c.objects) {
            const CUUID uuid = object.declaredOnly ? AddDeclared(object)
                                                   : MakeFile(*engine, admin, SourceFolder(object.folder), object,
                                                              CUUID(), object.bytes);
            // Objects are looked up by this name later, for references, for the selection and for
            // the row checks, so a name may stand for only one object in a case.
            uuids[object.name] = uuid;
            if (object.alsoIn)
                LinkInto(uuid, SourceFolder(object.alsoIn), object.name);
            // A duplicate case has no target engine, so its objects get no copies whatever their
            // target field says.
            if (object.target == ETarget::eNone || !targetEngine)
                continue;
            if (object.target == ETarget::eNameTaken || object.target == ETarget::eNameTakenByOtherType) {
                // The object that takes the name gets a UUID of its own and one value more as fill
                // byte, so it shares nothing but name, size and, for eNameTaken, the type. The
                // other variant uses the next type number.
                SObject other = object;
                other.type = object.target == ETarget::eNameTaken ? object.type : object.type + 1;
                EXPECT_FALSE(
                    MakeFile(*targetEngine, targetAdmin, TargetPlace(object.folder), other, CUUID(), object.bytes + 1)
                        .IsNull());
                // Also passes over the holds below, which apply only to copies with the source's
                // UUID.
                continue;
            }
            if (object.target == ETarget::eNameTakenByFolder) {
                CUUID made;
                CVDBConstants::DBERROR error;
                EXPECT_TRUE(targetEngine->AddContainer(targetAdmin, TargetPlace(object.folder), object.name,
                                                       CRowFiles::kTypeFolder, made, error))
                    << error.GetText();
                continue;
            }
            // The size stays the same either way; only the fill byte decides whether the checksums
            // agree.
            const std::uint8_t fill = object.target == ETarget::eSame ? object.bytes : object.bytes + 1;
            // The console's own holds need the right to change: the plain user owns those.
            const bool own = object.checkedOut == EHolder::eConsole || object.locked == EHolder::eConsole;
            // With the administrator as the console's user targetPlainId is still 0, the same
            // value as without an own hold. The check matters because the analysis has to find
            // this copy by the source's UUID.
            EXPECT_EQ(MakeFile(*targetEngine, targetAdmin, targetCopies, object, uuid, fill, own ? targetPlainId : 0),
                      uuid);
            Hold(uuid, object.checkedOut, kez::engine::IServerEngine::EHold::checkOut);
            Hold(uuid, object.locked, kez::engine::IServerEngine::EHold::lock);
        }
        // References wait for a second pass, when each object has its UUID: a case may refer to
        // objects listed later, or in a circle such as b to c and back to b.
        for (const SObject& object : c.objects) {
            if (object.references.empty())
                continue;
            std::vector<CUUID> references;
            for (const char* name : object.references)
                references.push_back(uuids.at(name));
            CVDBConstants::DBERROR error;
            EXPECT_TRUE(engine->SetReferences(admin, uuids.at(object.name), references, error)) << error.GetText();
        }
    }

    void Select(const SCase& c)
    {
        // Makes one row per name, repeats included. In DuplicatesInSelection the names a, b, a, F
        // and G become five rows, and the analysis must bring them down to a and b, since both
        // folders hold nothing but a.
        for (const char* name : c.selection) {
            // Folders are tried before objects, so an object with the same name as a folder could
            // not be selected.
            const auto container = folders.find(name);
            if (container != folders.end()) {
                Prepared(container->second, Wide(name), CRowFiles::kTypeFolder);
                continue;
            }
            const SObject* object = nullptr;
            for (const SObject& candidate : c.objects)
                if (std::strcmp(candidate.name, name) == 0)
                    object = &candidate;
            // Stops on a name the table does not define, before the pointer is used in the next
            // line.
            ASSERT_NE(object, nullptr) << name;
            Prepared(uuids.at(name), Wide(name), object->type);
        }
    }

    std::wstring TypeName(std::uint16_t type) const
    {
        std::wstring out;
        // The type's name is looked up from the source server's data, so the expected texts need
        // not contain it literally.
        ADTexterDataTypeNameFromId(serverId).GetText(out, type);
        return out;
    }

    // The console's own connection to the target. The engine sessions below reach the same server
    // beside it and are there for setting up objects and holds.
    std::unique_ptr<CKezDbServer> target;
    std::uint16_t targetId = 0;
    std::shared_ptr<kez::engine::IServerEngine> targetEngine;
    kez::engine::SessionId targetAdmin = 0;
    kez::engine::SessionId targetJane = 0;
    kez::engine::SessionId targetConsole = 0;
    int targetJaneId = 0;
    int targetPlainId = 0;
    CUUID targetCopies;
    std::map<std::string, CUUID> folders;
    std::map<std::string, CUUID> uuids;
    // The analysis is handed this display and the holder below. As members of the fixture they
    // outlive the analysis, which is a local of the test.
    CFakeDisplay display;
    CHolder holder;
};

TEST_P(ServerCopyAnalysisTest, Analyses)
{
    const SCase& c = GetParam();
    // A duplicate stays on the source server, so no second server is made and the source's id also
    // serves as the target's.
    if (!c.duplicate)
        OpenTarget(c.plainTarget);
    Build(c);
    Select(c);
    SServerCopyOptions options;
    options.targetServerId = c.duplicate ? serverId : targetId;
    options.structureMode = c.structureMode;
    // The cases say what is kept, the options what is overwritten, hence the negation. Objects and
    // references are set apart: in TakenNameOfAReferenceKept the taken name of a gives a warning
    // and that of r an error.
    options.overwrite = !c.keepObjects;
    options.overwriteReferences = !c.keepReferences;
    // An id under which the test attached nothing, so that looking up the server fails. The source
    // id below uses the same number for sourceGone.
    if (c.targetGone)
        options.targetServerId = 200;
    const std::uint16_t source = c.sourceGone ? 200 : serverId;
    // A null folder is the top level of the target. That is fine when the structure is rebuilt,
    // since files then land in "work" or below; with eServerCopyToTargetFolderOnly they would land
    // in the top level itself, which FilesIntoTheTopLevel expects to be refused.
    const CUUID targetFolder;
    CServerCopyAnalysis analysis(display, &prepared, &source, &options, &targetFolder, c.duplicate, &holder);
    // Must be in place before DoAnalyze. The callback runs when the analysis sets its step text,
    // so the stop comes at a known point without a second thread.
    if (c.stopAtStep)
        display.onText = [&](int id, const std::wstring& text) {
            if (id == D::kIdStepText && text.starts_with(c.stopAtStep))
                analysis.RequestStop();
        };
    analysis.DoAnalyze();

    EXPECT_EQ(analysis.GetOutcome(), c.outcome);
    ExpectTotals(analysis,
                 {c.mainCount, c.referencedCount, c.mainSize, c.referencedSize, c.mainTransfer, c.referencedTransfer});
    // These texts are compared only for a finished run; one that failed or stopped may have left
    // them half filled.
    if (c.outcome == EOutcome::eFinished) {
        using KezUtilities::FormatByteSize;
        using KezUtilities::FormatNumber;
        EXPECT_EQ(display.texts[D::kIdTotalCount], FormatNumber(c.mainCount + c.referencedCount));
        EXPECT_EQ(display.texts[D::kIdMainTransferSize], FormatByteSize(static_cast<std::int64_t>(c.mainTransfer)));
        EXPECT_EQ(display.texts[D::kIdReferencedTransferSize],
                  FormatByteSize(static_cast<std::int64_t>(c.referencedTransfer)));
        EXPECT_EQ(display.texts[D::kIdTotalTransferSize],
                  FormatByteSize(static_cast<std::int64_t>(c.mainTransfer + c.referencedTransfer)));
        EXPECT_EQ(display.texts[D::kIdTotalSize],
                  FormatByteSize(static_cast<std::int64_t>(c.mainSize + c.referencedSize)));
        // The last count text of step 5: every object compared.
        const std::wstring all = FormatNumber(c.mainCount + c.referencedCount);
        // The count text is rewritten as the step goes on and the display keeps the last one, so
        // with 3 objects in all it must read "3 of 3".
        EXPECT_EQ(display.texts[D::kIdStepCount], all + L" of " + all);
        EXPECT_EQ(display.texts[D::kIdStepText],
                  c.duplicate ? L"Step 5 - Analyzing objects:" : L"Step 5 - Analyzing objects on the target server:");
    }

    std::vector<std::wstring> rows;
    for (const CRowFiles* row : prepared) {
        // Each row becomes a line such as "a 3/7": name, object count and bytes. Comparing the
        // list of lines checks the order and the removed rows too. Rows are read without a null
        // test, so dropped ones must be gone from the list.
        std::wstring line = row->GetName().GetText();
        // After a stop the rows have no such columns. The line is then the bare name, which is
        // what a count of 0 in the table produces below.
        if (row->HasColumn(CServerCopyAnalysis::kColObjectCount))
            line += L" " + std::to_wstring(row->GetColumn<unsigned int>(CServerCopyAnalysis::kColObjectCount)) + L"/" +
                    std::to_wstring(row->GetColumn<std::uint64_t>(CServerCopyAnalysis::kColObjectSize));
        rows.push_back(line);
    }
    std::vector<std::wstring> expectedRows;
    for (const SRow& row : c.rows)
        expectedRows.push_back(
            Wide(row.name) + (row.count ? L" " + std::to_wstring(row.count) + L"/" + std::to_wstring(row.size) : L""));
    EXPECT_EQ(rows, expectedRows);
    for (const SRow& row : c.rows) {
        // No folder in the table means that the column is not compared, not that it must be
        // missing.
        if (!row.folder)
            continue;
        // The row is found by UUID. SourceFolder then returns the folder made during Build, as its
        // path is already known.
        const CRowFiles* found = PreparedRow(uuids[row.name]);
        ASSERT_NE(found, nullptr) << row.name;
        ASSERT_TRUE(found->HasColumn(CRowFiles::eColFolderUUID)) << row.name;
        EXPECT_EQ(found->GetColumn<CUUID>(CRowFiles::eColFolderUUID), SourceFolder(row.folder)) << row.name;
    }

    const std::vector<std::wstring> warnings = display.WarningLines();
    std::vector<std::wstring> expectedWarnings;
    // Taken by value, because the placeholder is replaced in the message. The name put in is that
    // of type 48, so an object expected in a warning has to be of this type.
    for (SWarning warning : c.warnings) {
        const auto at = warning.message.find(L"{T}");
        if (at != std::wstring::npos)
            warning.message.replace(at, 3, TypeName(48));
        // The colour is part of the line, so an error shown in the warning colour fails as well.
        expectedWarnings.push_back(warning.message + L" #" + std::to_wstring(warning.color));
    }
    EXPECT_EQ(warnings, expectedWarnings);
    // Compared only when the case gives a tree; most cases leave it out.
    if (!c.tree.empty()) {
        EXPECT_EQ(display.TreeLines(), c.tree);
    }
    EXPECT_EQ(display.typeRows, c.typeFilter);
    // A stopped analysis is not held to any state of the button.
    if (c.outcome != EOutcome::eStopped) {
        EXPECT_EQ(display.okText, c.okText);
        EXPECT_TRUE(display.okEnabled);
    }
    // A stopped run must not beep, so the default of 1 in the table is passed over for it.
    EXPECT_EQ(display.beeps, c.outcome == EOutcome::eStopped ? 0 : c.beeps);
    // Sizes only where an object shows first; a hold's row points at the object's item.
    for (const CFakeDisplay::SItem& item : display.items) {
        ASSERT_NE(item.entry, nullptr);
        std::wstring expected = item.entry->m_name + L" (" + TypeName(item.entry->m_type);
        // A coloured item is a repeated one and shows name and type only; the size belongs to the
        // first showing.
        if (item.color == 0)
            expected += L" - " + KezUtilities::FormatByteSize(static_cast<std::int64_t>(item.entry->m_size));
        EXPECT_EQ(item.text, expected + L")");
    }
    for (const auto& row : display.warnings) {
        // Rows without a tree item are passed over. The summary and the empty row must be among
        // them, as neither text contains an object's name.
        if (!row->GetTreeItem())
            continue;
        // Handles are index + 1, so 1 is taken off to get the position in items.
        const CTreeEntrySource* entry = display.items.at(reinterpret_cast<std::size_t>(row->GetTreeItem()) - 1).entry;
        // The quotes and the blanks around the name keep a short name such as "a" from matching
        // inside another word.
        EXPECT_NE(row->GetMessage().find(L" '" + entry->m_name + L"' "), std::wstring::npos) << row->GetMessage();
    }
}

// Sizes: every object's size is its content bytes.
const SCase kCases[] = {
    {.name = "MissingOnTarget",
     .objects = {{"a", 10}, {"b", 20}},
     .selection = {"a", "b"},
     .mainCount = 2,
     .mainSize = 30,
     .mainTransfer = 30,
     .rows = {{"a", 1, 10}, {"b", 1, 20}},
     .warnings = {{kClean, 0}},
     .tree = {L"a", L"b"}},
    {.name = "SameChecksumLowersTransfer",
     .objects = {{"a", 10, {"r"}, ETarget::eSame}, {"r", 5, {}, ETarget::eSame}, {"b", 20, {}, ETarget::eDifferent}},
     .selection = {"a", "b"},
     .mainCount = 2,
     .referencedCount = 1,
     .mainSize = 30,
     .referencedSize = 5,
     .mainTransfer = 20,
     .referencedTransfer = 0,
     .rows = {{"a", 2, 15}, {"b", 1, 20}},
     .warnings = {{kClean, 0}}},
    {.name = "CheckedOutByOtherPlainTarget",
     .objects = {{"d", 10, {}, ETarget::eDifferent, EHolder::eJane}, {"s", 7, {}, ETarget::eSame, EHolder::eJane}},
     .selection = {"d", "s"},
     .plainTarget = true,
     .mainCount = 2,
     .mainSize = 17,
     .mainTransfer = 10,
     .rows = {{"d", 1, 10}, {"s", 1, 7}},
     .warnings = {{L"Error: The {T} 'd' is checked out by 'jane' on the target server!", kRed},
                  {L"Warning: The {T} 's' is checked out by 'jane' on the target server!", kOrange},
                  {L"", 0},
                  {L"Info: Analysis finished with 1 errors and 1 warnings!", kRed}}},
    {.name = "HeldByTargetUserOrAdmin",
     .objects = {{"own", 10, {}, ETarget::eDifferent, EHolder::eConsole},
                 {"both", 3, {}, ETarget::eDifferent, EHolder::eConsole, EHolder::eConsole}},
     .selection = {"own", "both"},
     .plainTarget = true,
     .mainCount = 2,
     .mainSize = 13,
     .mainTransfer = 13,
     .rows = {{"own", 1, 10}, {"both", 1, 3}},
     .warnings = {{L"Warning: The {T} 'own' is checked out by 'plain' on the target server!", kOrange},
                  {L"Warning: The {T} 'both' is checked out by 'plain' on the target server!", kOrange},
                  {L"Warning: The {T} 'both' is locked by 'plain' on the target server!", kOrange},
                  {L"", 0},
                  {L"Warning: Analysis finished with 3 warnings!", kOrange}}},
    {.name = "AdministratorGetsWarningsOnly",
     .objects = {{"d", 10, {}, ETarget::eDifferent, EHolder::eNobody, EHolder::eJane}},
     .selection = {"d"},
     .mainCount = 1,
     .mainSize = 10,
     .mainTransfer = 10,
     .rows = {{"d", 1, 10}},
     .warnings = {{L"Warning: The {T} 'd' is locked by 'jane' on the target server!", kOrange},
                  {L"", 0},
                  {L"Warning: Analysis finished with 1 warnings!", kOrange}}},
    {.name = "LockedByOtherDifferentPlainTarget",
     .objects = {{"d", 10, {}, ETarget::eDifferent, EHolder::eNobody, EHolder::eJane}},
     .selection = {"d"},
     .plainTarget = true,
     .mainCount = 1,
     .mainSize = 10,
     .mainTransfer = 10,
     .rows = {{"d", 1, 10}},
     .warnings = {{L"Error: The {T} 'd' is locked by 'jane' on the target server!", kRed},
                  {L"", 0},
                  {L"Error: Analysis finished with 1 errors!", kRed}}},
    {.name = "ReferenceChainSharedAndCycle",
     // a -> b -> c -> b (cycle), a -> c; d -> c
     .objects = {{"a", 1, {"b", "c"}}, {"b", 2, {"c"}}, {"c", 4, {"b"}}, {"d", 8, {"c"}}},
     .selection = {"a", "d"},
     .mainCount = 2,
     .referencedCount = 2,
     .mainSize = 9,
     .referencedSize = 6,
     .mainTransfer = 9,
     .referencedTransfer = 6,
     .rows = {{"a", 3, 7}, {"d", 3, 14}},
     .warnings = {{kClean, 0}},
     .tree = {L"a", L"  b", L"    c", L"d", L"  c*", L"    b*"}},
    {.name = "MainObjectReferencedByEarlierMain",
     .objects = {{"a", 1, {"b"}}, {"b", 2, {"c"}}, {"c", 4}},
     .selection = {"a", "b"},
     .mainCount = 1,
     .referencedCount = 2,
     .mainSize = 1,
     .referencedSize = 6,
     .mainTransfer = 1,
     .referencedTransfer = 6,
     .rows = {{"a", 3, 7}, {"b", 2, 6}},
     .warnings = {{kClean, 0}},
     .tree = {L"a", L"  b", L"    c", L"b*", L"  c*"}},
    {.name = "DuplicatesInSelection",
     .objects = {{"a", 1, {}, ETarget::eNone, EHolder::eNobody, EHolder::eNobody, "F", 48, "G"}, {"b", 2}},
     .selection = {"a", "b", "a", "F", "G"},
     .mainCount = 2,
     .mainSize = 3,
     .mainTransfer = 3,
     .rows = {{"a", 1, 1}, {"b", 1, 2}},
     .warnings = {{kClean, 0}}},
    {.name = "FoldersExpanded",
     .objects = {{"x", 1, {}, ETarget::eNone, EHolder::eNobody, EHolder::eNobody, "F"},
                 {"y", 2, {}, ETarget::eNone, EHolder::eNobody, EHolder::eNobody, "F/Sub"},
                 {"z", 4}},
     .selection = {"z", "F"},
     .mainCount = 3,
     .mainSize = 7,
     .mainTransfer = 7,
     .rows = {{"z", 1, 4}, {"x", 1, 1, "F"}, {"y", 1, 2, "F/Sub"}},
     .warnings = {{kClean, 0}}},
    {.name = "TakenNamesRefusedWithoutOverwrite",
     .objects = {{"a", 10, {"r"}, ETarget::eNameTaken},
                 {"r", 5, {}, ETarget::eNameTaken, EHolder::eNobody, EHolder::eNobody, "F"}},
     .selection = {"a"},
     .mainCount = 1,
     .referencedCount = 1,
     .mainSize = 10,
     .referencedSize = 5,
     .mainTransfer = 10,
     .referencedTransfer = 5,
     .rows = {{"a", 2, 15}},
     .warnings = {{L"Error: The {T} 'a'" + kTakenKept, kRed},
                  {L"Error: The {T} 'r'" + kTakenKept, kRed},
                  {L"", 0},
                  {L"Error: Analysis finished with 2 errors!", kRed}},
     .keepObjects = true,
     .keepReferences = true},
    {.name = "TakenNamesOverwrittenWhenAsked",
     .objects = {{"a", 10, {"r"}, ETarget::eNameTaken}, {"r", 5, {}, ETarget::eNameTaken}},
     .selection = {"a"},
     .mainCount = 1,
     .referencedCount = 1,
     .mainSize = 10,
     .referencedSize = 5,
     .mainTransfer = 10,
     .referencedTransfer = 5,
     .rows = {{"a", 2, 15}},
     .warnings = {{L"Warning: The {T} 'a'" + kTakenOverwritten, kOrange},
                  {L"Warning: The {T} 'r'" + kTakenOverwritten, kOrange},
                  {L"", 0},
                  {L"Warning: Analysis finished with 2 warnings!", kOrange}}},
    {.name = "TakenNameOfAReferenceKept",
     .objects = {{"a", 10, {"r"}, ETarget::eNameTaken}, {"r", 5, {}, ETarget::eNameTaken}},
     .selection = {"a"},
     .mainCount = 1,
     .referencedCount = 1,
     .mainSize = 10,
     .referencedSize = 5,
     .mainTransfer = 10,
     .referencedTransfer = 5,
     .rows = {{"a", 2, 15}},
     .warnings = {{L"Warning: The {T} 'a'" + kTakenOverwritten, kOrange},
                  {L"Error: The {T} 'r'" + kTakenKept, kRed},
                  {L"", 0},
                  {L"Info: Analysis finished with 1 errors and 1 warnings!", kRed}},
     .keepReferences = true},
    {.name = "NameHeldByAnotherKind",
     .objects = {{"a", 10, {}, ETarget::eNameTakenByFolder}, {"b", 3, {}, ETarget::eNameTakenByOtherType}},
     .selection = {"a", "b"},
     .mainCount = 2,
     .mainSize = 13,
     .mainTransfer = 13,
     .rows = {{"a", 1, 10}, {"b", 1, 3}},
     .warnings = {{L"Error: The {T} 'a'" + kTakenByOtherType, kRed},
                  {L"Error: The {T} 'b'" + kTakenByOtherType, kRed},
                  {L"", 0},
                  {L"Error: Analysis finished with 2 errors!", kRed}}},
    {.name = "OtherContentKeptWithoutOverwrite",
     // Only the main object's copy is compared with its source.
     .objects = {{"d", 10, {"r"}, ETarget::eDifferent},
                 {"r", 5, {}, ETarget::eDifferent},
                 {"s", 7, {}, ETarget::eSame}},
     .selection = {"d", "s"},
     .mainCount = 2,
     .referencedCount = 1,
     .mainSize = 17,
     .referencedSize = 5,
     .mainTransfer = 10,
     .referencedTransfer = 5,
     .rows = {{"d", 2, 15}, {"s", 1, 7}},
     .warnings = {{L"Error: The {T} 'd' exists on the target server with other content and is not overwritten!", kRed},
                  {L"", 0},
                  {L"Error: Analysis finished with 1 errors!", kRed}},
     .keepObjects = true,
     .keepReferences = true},
    {.name = "SourceFileWithoutChecksum",
     .objects = {{"z", 10, {}, ETarget::eNone, EHolder::eNobody, EHolder::eNobody, nullptr, 48, nullptr, true},
                 {"y", 4}},
     .selection = {"z", "y"},
     .mainCount = 2,
     .mainSize = 14,
     .mainTransfer = 14,
     .rows = {{"z", 1, 10}, {"y", 1, 4}},
     .warnings = {{L"Error: The {T} 'z' cannot be copied, since it carries no checksum on the source server!", kRed},
                  {L"", 0},
                  {L"Error: Analysis finished with 1 errors!", kRed}}},
    {.name = "FilesIntoTheTopLevel",
     .objects = {{"a", 10}},
     .selection = {"a"},
     .mainCount = 1,
     .mainSize = 10,
     .mainTransfer = 10,
     .rows = {{"a", 1, 10}},
     .warnings = {{L"Error: The {T} 'a' cannot be copied into the top level of the target server!", kRed},
                  {L"", 0},
                  {L"Error: Analysis finished with 1 errors!", kRed}},
     .structureMode = CVDBConstants::eServerCopyToTargetFolderOnly},
    {.name = "EmptyFolderOnly",
     .objects = {},
     .selection = {"E"},
     .emptyFolders = {"E"},
     .outcome = EOutcome::eFailed,
     .rows = {},
     .warnings = {{L"Info: No objects were contained within the selected folders/projects!", kRed}},
     .okText = L"Close"},
    {.name = "SourceGone",
     .objects = {{"a", 1}},
     .selection = {"a"},
     .sourceGone = true,
     .outcome = EOutcome::eFailed,
     .rows = {},
     .warnings = {{L"Error: The source server is not available anymore!", kRed}},
     .okText = L"Close",
     .beeps = 0},
    {.name = "TargetGone",
     .objects = {{"a", 1}},
     .selection = {"a"},
     .targetGone = true,
     .outcome = EOutcome::eFailed,
     .rows = {},
     .warnings = {{L"Error: The target server is not available anymore!", kRed}},
     .okText = L"Close",
     .beeps = 0},
    {.name = "StopDuringReferences",
     .objects = {{"a", 1, {"b"}}, {"b", 2}, {"c", 3, {}, ETarget::eNone, EHolder::eNobody, EHolder::eNobody, "F"}},
     .selection = {"a", "F", "a"},
     .stopAtStep = L"Step 3",
     .outcome = EOutcome::eStopped,
     .rows = {{"a", 0, 0}, {"c", 0, 0}},
     .warnings = {}},
    {.name = "StopDuringFolderContents",
     .objects = {{"c", 3, {}, ETarget::eNone, EHolder::eNobody, EHolder::eNobody, "F"}},
     .selection = {"F", "F"},
     .stopAtStep = L"Step 1",
     .outcome = EOutcome::eStopped,
     .rows = {{"F", 0, 0}, {"F", 0, 0}},
     .warnings = {}},
    {.name = "DuplicateWithReferencesSkipsBaseFonts",
     .objects = {{"a", 1, {"font", "b"}},
                 {"font", 2, {}, ETarget::eNone, EHolder::eNobody, EHolder::eNobody, nullptr, 148},
                 {"b", 4}},
     .selection = {"a"},
     .duplicate = true,
     .mainCount = 1,
     .referencedCount = 1,
     .mainSize = 1,
     .referencedSize = 4,
     .mainTransfer = 0,
     .referencedTransfer = 0,
     .rows = {{"a", 2, 5}},
     .warnings = {{kClean, 0}},
     .tree = {L"a", L"  b"},
     .typeFilter = {{48, 1}}},
};

// The analysis's own bookkeeping, without servers.
class ServerCopyAnalysisEntriesTest : public ::testing::Test
{
protected:
    static VDBFD Record(const CUUID& uuid, std::uint64_t checksum)
    {
        VDBFD record;
        record.uuid = uuid;
        // The cast keeps the lower 32 bits only. The tests pass 1 and 2, which stay different.
        record.checksum = CCRC64(static_cast<std::uint32_t>(checksum), 0);
        return record;
    }
    CFakeDisplay display;
    // Raised before each use, so the UUIDs made within one test differ.
    std::uint32_t next = 0;
    std::vector<CRowFiles*> rows;
    std::uint16_t source = 1;
    SServerCopyOptions options;
    // Declared last, since members are initialised in the order of their declaration and this one
    // takes the addresses of those above. The target folder and the holder can be null because
    // these tests never call DoAnalyze.
    CServerCopyAnalysis analysis{display, &rows, &source, &options, nullptr, false, nullptr};
};

TEST_F(ServerCopyAnalysisEntriesTest, ATargetObjectReportedTwiceStops)
{
    const CUUID uuid = CUUID(++next);
    VDBFD record = Record(uuid, 1);
    // The callbacks get the analysis as a context pointer, and their result tells the enumeration
    // whether to go on.
    EXPECT_TRUE(CServerCopyAnalysis::OnEnumTargetObject("/", &record, &analysis));
    EXPECT_FALSE(analysis.IsStopRequested());
    // The same UUID a second time both ends the walk and asks the whole analysis to stop.
    EXPECT_FALSE(CServerCopyAnalysis::OnEnumTargetObject("/", &record, &analysis));
    EXPECT_TRUE(analysis.IsStopRequested());
    // After a stop every callback ends its walk.
    VDBFD other = Record(CUUID(++next), 2);
    // This UUID is new, so false can only come from the stop requested before.
    EXPECT_FALSE(CServerCopyAnalysis::OnEnumTargetObject("/", &other, &analysis));
    EXPECT_FALSE(CServerCopyAnalysis::OnEnumMainObject("/", &other, &analysis));
}

TEST_F(ServerCopyAnalysisEntriesTest, EntriesAreCountedOnceAndLinkedEveryTime)
{
    const CUUID a = CUUID(++next);
    const CUUID b = CUUID(++next);
    // Starts as true, so the first check proves that the call sets it.
    bool known = true;
    // Without a parent the entry counts as a main object; with one, as below, it counts as
    // referenced.
    CTreeEntrySource* main = analysis.AddSourceEntry(nullptr, a, CCRC64(), L"a", 48, 10, 2, known);
    ASSERT_NE(main, nullptr);
    EXPECT_FALSE(known);
    CTreeEntrySource* first = analysis.AddSourceEntry(main, b, CCRC64(), L"b", 48, 5, 0, known);
    EXPECT_FALSE(known);
    // b is added under the same parent again. The entry is found and returned, and the totals do
    // not grow, but the parent gets a second link to it.
    CTreeEntrySource* again = analysis.AddSourceEntry(main, b, CCRC64(), L"b", 48, 5, 0, known);
    EXPECT_TRUE(known);
    EXPECT_EQ(first, again);
    EXPECT_EQ(main->m_children, (std::vector<CTreeEntrySource*>{first, first}));
    EXPECT_TRUE(first->m_referenced);
    EXPECT_FALSE(main->m_referenced);
    EXPECT_EQ(analysis.GetMainCount(), 1u);
    EXPECT_EQ(analysis.GetReferencedCount(), 1u);
    EXPECT_EQ(analysis.GetMainSize(), 10u);
    // 5 and not 10: the second link to b adds no bytes.
    EXPECT_EQ(analysis.GetReferencedSize(), 5u);
    EXPECT_EQ(analysis.GetSourceSet().size(), 2u);

    // Remembers the objects already counted. b is linked twice but adds up once, so the results
    // are 2 objects and 10 + 5 = 15 bytes; in the same way a circle of references is not counted
    // again.
    std::set<CUUID> visited;
    std::uint64_t count = 0;
    std::uint64_t size = 0;
    main->CountSubtree(visited, count, size);
    EXPECT_EQ(count, 2u);
    EXPECT_EQ(size, 15u);
}

// The case's name becomes part of the test's name, so the names in the table must be unique and
// consist of letters and digits.
INSTANTIATE_TEST_SUITE_P(Cases, ServerCopyAnalysisTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<SCase>& info) { return std::string(info.param.name); });

} // namespace
} // namespace servercopy
} // namespace kez::preparation::test
