/*
 * Runs the analysis that precedes an archive export over small object graphs and compares what it
 * reports. Each case of a table names objects, folders and a selection; the fixture creates them
 * through the engine, fills a fake archive with checksums and turns the selection into prepared
 * rows. The analysis then works on those rows directly, so the test reads the results from the row
 * columns, the totals, the fake display and the entry point map. Build must run before Select,
 * because selecting looks up the ids that building stored.
 */
#include "gui/preparation/ArchiveExportAnalysis.h"
#include "gui/preparation/FakeAnalysisDisplay.h"
#include "gui/preparation/PreparationFixture.h"

#include "base/utilities/FormatUtilities.h"

#include <algorithm>
#include <cstring>
#include <map>

namespace kez::preparation::test {
namespace {

using D = IServerCopyAnalysisDisplay;
using EOutcome = CServerCopyAnalysis::EOutcome;

// The archive as the dialog would have loaded it.
class CFakeContent : public IArchiveExportContent
{
public:
    // Queueing and waiting just count their calls; the content is there from the start, and the
    // loaded flag alone decides whether the analysis sees a loaded archive.
    void QueueContentJob() override { ++queued; }
    void WaitForContent() override { ++waited; }
    bool IsDestroying() const override { return false; }
    bool IsArchiveLoaded() const override { return loaded; }
    const std::map<CUUID, CCRC64>& GetArchiveContent() const override { return content; }

    int queued = 0;
    int waited = 0;
    bool loaded = true;
    std::map<CUUID, CCRC64> content;
};

// What the fake archive holds for an object: no entry, an entry with a matching checksum, or one
// that differs. Only a match may lower the size to write.
enum class EArchived
{
    eNo,
    eSame,      // with the server's checksum
    eDifferent, // with another checksum
};

struct SObject
{
    const char* name;
    std::uint64_t size;
    std::vector<const char*> references = {};
    EArchived archived = EArchived::eNo;
    const char* folder = nullptr; // a folder below "work" (made when first named); null: "work"
};

// One expected row of the list after the run. A count of 0 stands for a row without the count
// column, and its size is then ignored.
struct SRow
{
    const char* name;
    unsigned count; // column 4711; 0: none
    std::uint64_t size;
};

// One run with its input and expected results. The defaults describe a finished run with zero
// totals, so a case names just what differs. The table uses designated initializers, which C++
// accepts in declaration order only: moving a member here can break the cases that name it.
struct SCase
{
    const char* name;
    std::vector<SObject> objects;
    std::vector<const char*> selection; // objects or folders, in order
    std::vector<const char*> emptyFolders = {};
    // The first selected row comes with count 7 and size 77 already set.
    bool presetFirst = false;
    bool sourceGone = false;
    bool archiveMissing = false;
    // Beginning of the step text at which the test asks the analysis to stop; null lets it run to
    // its end.
    const wchar_t* stopAtStep = nullptr;
    EOutcome outcome = EOutcome::eFinished;
    // Main objects are those counted through the selection, referenced ones those reached first
    // through a reference; an object counts on one side only. The write sizes leave out objects
    // the archive holds with the same checksum.
    std::uint64_t mainCount = 0, referencedCount = 0;
    std::uint64_t mainSize = 0, referencedSize = 0;
    std::uint64_t mainWrite = 0, referencedWrite = 0;
    std::vector<SRow> rows = {};
    std::vector<std::wstring> warnings = {}; // text + " #" + colour
    // One line per tree item, indented by depth, with a star on an object that was shown before.
    // Empty means that the tree is not compared.
    std::vector<std::wstring> tree = {};
    std::map<std::string, bool> entryPoints = {};
    std::wstring okText = L"Continue...";
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case name instead of
// the bytes of the struct.
void PrintTo(const SCase& c, std::ostream* out)
{
    *out << c.name;
}

const std::wstring kClean = L"Info: Analysis finished without any warnings or errors! #0";
const std::wstring kRed = L" #" + std::to_wstring(NVServerCopyEtcAnalysis::CRowWarning::kColorError);

class ArchiveExportAnalysisTest : public PreparationFixture, public ::testing::WithParamInterface<SCase>
{
protected:
    // Creates a folder at its first mention and returns the stored id afterwards, so that two
    // objects naming F land in the same folder instead of two of that name.
    CUUID FolderOf(const char* name)
    {
        if (!name)
            return folder;
        auto found = folders.find(name);
        if (found == folders.end())
            found = folders.emplace(name, AddContainer(folder, name, CRowFiles::kTypeFolder)).first;
        return found->second;
    }
    void Build(const SCase& c)
    {
        for (const char* name : c.emptyFolders)
            FolderOf(name);
        for (const SObject& object : c.objects) {
            kez::engine::NewFileRecord file;
            file.name = object.name;
            file.type = kTypeScene;
            file.size = object.size;
            CVDBConstants::DBERROR error;
            std::vector<CUUID> made;
            ASSERT_TRUE(engine->AddFiles(admin, FolderOf(object.folder), {file}, made, error)) << error.GetText();
            uuids[object.name] = made.front();
        }
        // A second pass, because an object may refer to one listed after it, and two may refer to
        // each other: the ids have to exist before references are set.
        for (const SObject& object : c.objects) {
            const CUUID uuid = uuids.at(object.name);
            // The checksum is read back from the server, so it matches whatever the engine holds
            // for the new file.
            if (object.archived == EArchived::eSame)
                content.content[uuid] = Object(uuid).checksum;
            else if (object.archived == EArchived::eDifferent)
                content.content[uuid] = CCRC64(0xDEAD, 0xBEEF);
            if (object.references.empty())
                continue;
            std::vector<CUUID> references;
            for (const char* name : object.references)
                references.push_back(uuids.at(name));
            CVDBConstants::DBERROR error;
            EXPECT_TRUE(engine->SetReferences(admin, uuid, references, error)) << error.GetText();
        }
    }
    void Select(const SCase& c)
    {
        for (const char* name : c.selection) {
            const auto container = folders.find(name);
            CRowFiles* row = container != folders.end()
                                 ? Prepared(container->second, Wide(name), CRowFiles::kTypeFolder)
                                 : Prepared(uuids.at(name), Wide(name), kTypeScene);
            // Prepared has already appended the row, so a size of 1 means the first selected one.
            if (c.presetFirst && prepared.size() == 1) {
                row->SetOrAddColumn<unsigned int>(CArchiveExportAnalysis::kColObjectCount, 7);
                row->SetOrAddColumn<std::uint64_t>(CArchiveExportAnalysis::kColObjectSize, 77);
            }
        }
    }
    std::string NameOf(const CUUID& uuid) const
    {
        for (const auto& [name, known] : uuids)
            if (known == uuid)
                return name;
        for (const auto& [name, known] : folders)
            if (known == uuid)
                return name;
        // An unknown id becomes a visible question mark and fails the comparison of entry points.
        return "?";
    }

    std::map<std::string, CUUID> folders;
    std::map<std::string, CUUID> uuids;
    CFakeDisplay display;
    CFakeContent content;
    CHolder holder;
};

TEST_P(ArchiveExportAnalysisTest, Analyses)
{
    const SCase& c = GetParam();
    Build(c);
    Select(c);
    content.loaded = !c.archiveMissing;
    const std::uint16_t source = c.sourceGone ? 200 : serverId;
    std::map<CUUID, bool> entryPoints;
    CArchiveExportAnalysis analysis(display, content, &prepared, &source, &entryPoints, &holder);
    bool folderStep = false;
    // Called from inside DoAnalyze, so the stop request arrives in the middle of a run. The flag
    // is gathered here because later steps overwrite the step text; the blank after the 1 keeps a
    // Step 10 from matching.
    display.onText = [&](int id, const std::wstring& text) {
        if (id != D::kIdStepText)
            return;
        folderStep = folderStep || text.starts_with(L"Step 1 ");
        if (c.stopAtStep && text.starts_with(c.stopAtStep))
            analysis.RequestStop();
    };
    analysis.DoAnalyze();

    EXPECT_EQ(analysis.GetOutcome(), c.outcome);
    ExpectTotals(analysis,
                 {c.mainCount, c.referencedCount, c.mainSize, c.referencedSize, c.mainWrite, c.referencedWrite});
    // The content job is queued once even if the run stops or the archive turns out not to be
    // loaded, but not when the source server is missing.
    EXPECT_EQ(content.queued, c.sourceGone ? 0 : 1);
    // Only a selected folder or project is walked.
    const bool folderSelected =
        std::any_of(c.selection.begin(), c.selection.end(), [&](const char* name) { return folders.count(name) != 0; });
    EXPECT_EQ(folderStep, folderSelected && !c.sourceGone);
    if (c.outcome == EOutcome::eFinished) {
        using KezUtilities::FormatByteSize;
        const auto bytes = [](std::uint64_t value) { return FormatByteSize(static_cast<std::int64_t>(value)); };
        EXPECT_EQ(content.waited, 1);
        EXPECT_EQ(display.texts[D::kIdTotalCount], KezUtilities::FormatNumber(c.mainCount + c.referencedCount));
        EXPECT_EQ(display.texts[D::kIdTotalSize], bytes(c.mainSize + c.referencedSize));
        EXPECT_EQ(display.texts[D::kIdMainTransferSize], bytes(c.mainWrite));
        EXPECT_EQ(display.texts[D::kIdReferencedTransferSize], bytes(c.referencedWrite));
        EXPECT_EQ(display.texts[D::kIdTotalTransferSize], bytes(c.mainWrite + c.referencedWrite));
        EXPECT_EQ(display.texts[D::kIdStepText], L"Step 6 - Analyzing objects in the archive:");
        EXPECT_EQ(display.scrolls, 1);
        // Stays empty even where checksums match: such objects are still counted and listed, they
        // just need no writing.
        EXPECT_TRUE(analysis.GetArchived().empty());
    }
    if (c.outcome != EOutcome::eStopped) {
        EXPECT_EQ(display.okText, c.okText);
        EXPECT_TRUE(display.okEnabled);
    }

    // Each row becomes one line such as a 2/15, count before size, so order, missing columns and
    // values are compared at once.
    std::vector<std::wstring> rows;
    for (const CRowFiles* row : prepared) {
        std::wstring line = row->GetName().GetText();
        if (row->HasColumn(CArchiveExportAnalysis::kColObjectCount))
            line += L" " + std::to_wstring(row->GetColumn<unsigned int>(CArchiveExportAnalysis::kColObjectCount)) +
                    L"/" + std::to_wstring(row->GetColumn<std::uint64_t>(CArchiveExportAnalysis::kColObjectSize));
        // The copy's columns stay out.
        EXPECT_FALSE(row->HasColumn(CServerCopyAnalysis::kColObjectSize + 1)) << line;
        rows.push_back(line);
    }
    std::vector<std::wstring> expectedRows;
    for (const SRow& row : c.rows)
        expectedRows.push_back(
            Wide(row.name) + (row.count ? L" " + std::to_wstring(row.count) + L"/" + std::to_wstring(row.size) : L""));
    EXPECT_EQ(rows, expectedRows);

    EXPECT_EQ(display.WarningLines(), c.warnings);
    if (!c.tree.empty()) {
        EXPECT_EQ(display.TreeLines(), c.tree);
    }
    std::map<std::string, bool> points;
    for (const auto& [uuid, container] : entryPoints)
        points[NameOf(uuid)] = container;
    EXPECT_EQ(points, c.entryPoints);
}

// In the first case a (10) refers to r (5) and b (20) stands alone: main 2 objects and 30,
// referenced 1 and 5, row a 2/15 with its reference included. With a and r archived unchanged,
// only b's 20 is left to write. A shared r enters the totals once but both rows, 2/15 and 2/25. If
// b is selected after a, which refers to it, b counts on the referenced side while its own row
// still shows 1/5.
const SCase kCases[] = {
    {.name = "NothingArchived",
     .objects = {{"a", 10, {"r"}}, {"r", 5}, {"b", 20}},
     .selection = {"a", "b"},
     .mainCount = 2,
     .referencedCount = 1,
     .mainSize = 30,
     .referencedSize = 5,
     .mainWrite = 30,
     .referencedWrite = 5,
     .rows = {{"a", 2, 15}, {"b", 1, 20}},
     .warnings = {kClean},
     .tree = {L"a", L"  r", L"b"},
     .entryPoints = {{"a", false}, {"b", false}}},
    {.name = "SameChecksumLowersOnlyTheSizeToWrite",
     .objects = {{"a", 10, {"r"}, EArchived::eSame},
                 {"r", 5, {}, EArchived::eSame},
                 {"b", 20, {}, EArchived::eDifferent}},
     .selection = {"a", "b"},
     .mainCount = 2,
     .referencedCount = 1,
     .mainSize = 30,
     .referencedSize = 5,
     .mainWrite = 20,
     .referencedWrite = 0,
     .rows = {{"a", 2, 15}, {"b", 1, 20}},
     .warnings = {kClean},
     .entryPoints = {{"a", false}, {"b", false}}},
    {.name = "SharedReferenceCountedOnceShownTwice",
     .objects = {{"a", 10, {"r"}}, {"b", 20, {"r"}}, {"r", 5}},
     .selection = {"a", "b"},
     .mainCount = 2,
     .referencedCount = 1,
     .mainSize = 30,
     .referencedSize = 5,
     .mainWrite = 30,
     .referencedWrite = 5,
     .rows = {{"a", 2, 15}, {"b", 2, 25}},
     .warnings = {kClean},
     .tree = {L"a", L"  r", L"b", L"  r*"},
     .entryPoints = {{"a", false}, {"b", false}}},
    {.name = "CycleEndsBelowTheMainObject",
     .objects = {{"a", 10, {"b"}}, {"b", 5, {"a"}}},
     .selection = {"a"},
     .mainCount = 1,
     .referencedCount = 1,
     .mainSize = 10,
     .referencedSize = 5,
     .mainWrite = 10,
     .referencedWrite = 5,
     .rows = {{"a", 2, 15}},
     .warnings = {kClean},
     .tree = {L"a", L"  b"},
     .entryPoints = {{"a", false}}},
    {.name = "SelectedObjectReferencedEarlierCountsAsReferenced",
     .objects = {{"a", 10, {"b"}}, {"b", 5}},
     .selection = {"a", "b"},
     .mainCount = 1,
     .referencedCount = 1,
     .mainSize = 10,
     .referencedSize = 5,
     .mainWrite = 10,
     .referencedWrite = 5,
     .rows = {{"a", 2, 15}, {"b", 1, 5}},
     .warnings = {kClean},
     .tree = {L"a", L"  b", L"b*"},
     .entryPoints = {{"a", false}, {"b", false}}},
    {.name = "AnExistingCountStays",
     .objects = {{"a", 10, {"r"}}, {"r", 5}},
     .selection = {"a"},
     .presetFirst = true,
     .mainCount = 1,
     .referencedCount = 1,
     .mainSize = 10,
     .referencedSize = 5,
     .mainWrite = 10,
     .referencedWrite = 5,
     .rows = {{"a", 7, 77}},
     .warnings = {kClean},
     .entryPoints = {{"a", false}}},
    {.name = "FolderExpandedAndDuplicateRemoved",
     .objects = {{"x", 10, {}, EArchived::eNo, "F"}, {"y", 20, {}, EArchived::eNo, "F"}},
     .selection = {"F", "x"},
     .mainCount = 2,
     .mainSize = 30,
     .mainWrite = 30,
     .rows = {{"x", 1, 10}, {"y", 1, 20}},
     .warnings = {kClean},
     .entryPoints = {{"F", true}, {"x", false}}},
    {.name = "OnlyEmptyFolders",
     .objects = {},
     .selection = {"E"},
     .emptyFolders = {"E"},
     .outcome = EOutcome::eFailed,
     .warnings = {L"Info: No objects were contained within the selected folders/projects!" + kRed},
     .entryPoints = {{"E", true}},
     .okText = L"Close"},
    {.name = "SourceServerGoneEmptiesTheList",
     .objects = {{"a", 10}},
     .selection = {"a"},
     .sourceGone = true,
     .outcome = EOutcome::eFailed,
     .warnings = {L"Error: The source server is not available anymore!" + kRed},
     .okText = L"Close"},
    {.name = "ArchiveNotLoadedKeepsTheAnalysedRows",
     .objects = {{"a", 10}},
     .selection = {"a"},
     .archiveMissing = true,
     .outcome = EOutcome::eFailed,
     .mainCount = 1,
     .mainSize = 10,
     .mainWrite = 10,
     .rows = {{"a", 1, 10}},
     .warnings = {L"Error: The archive content could not be loaded!" + kRed},
     .entryPoints = {{"a", false}},
     .okText = L"Close"},
    {.name = "StopInStep3LeavesRowsUncounted",
     .objects = {{"a", 10}, {"b", 20}},
     .selection = {"a", "b"},
     .stopAtStep = L"Step 3",
     .outcome = EOutcome::eStopped,
     .rows = {{"a", 0, 0}, {"b", 0, 0}},
     .entryPoints = {{"a", false}, {"b", false}}},
};

// The case name becomes part of the test name, so it has to be unique and made of letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, ArchiveExportAnalysisTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<SCase>& info) { return std::string(info.param.name); });

} // namespace
} // namespace kez::preparation::test
