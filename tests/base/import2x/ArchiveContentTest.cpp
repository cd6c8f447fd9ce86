/*
 * Checks listing a 2.x archive with GetArchiveContentInfo and unpacking it with
 * WriteArchiveToDisk. Each test builds an archive with CObxWriter, runs one of the two calls with
 * Record as the callback, and compares the reports gathered in m_recorder with the files found on
 * disk. An object named "scene*a" is reported as "scene/a" and written as scene/a.vorn, with an
 * optional scene/a.icon beside it. A reported kind of -1 marks an object that was not written or,
 * when listing, a name that is refused. With a selection, the archive is read in passes, so that
 * objects referred to by written ones follow.
 */
#include "base/import2x/ArchiveContent.h"

#include "base/import2x/ObFile.h"
#include "base/platform/singles/KnownFolders.h"
#include "support/TestEnvironment.h"
#include "support/Vorn2xWriter.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace fs = std::filesystem;
using kez::test::Bytes;
using kez::test::CObxWriter;
using kez::test::MakeVornObject;
using namespace Kez26Utilities;

namespace {

// Collects the reports of a call and can ask for a cancel from inside the callback, which is how
// the tests stop a run at an exact object.
class CRecorder : public CCallbackUserData
{
public:
    // Grows across calls, in the order of the reports. Tests that run several calls clear it in
    // between or count on the earlier entries.
    std::vector<SArchiveObjectInfo> infos;
    // Sets the cancel byte once this many objects were reported.
    std::size_t cancelAfter = 0;
    // Points at the byte handed to the listing call; the variable must outlive that call. Writing
    // is cancelled through the control struct instead.
    volatile std::uint8_t* cancel = nullptr;

    // Only tells -1 from the rest: Paths(0) returns the paths of all kinds other than -1, so a
    // scene of kind 4 is included, and Paths(-1) returns the others.
    std::vector<std::wstring> Paths(std::int32_t kind) const
    {
        std::vector<std::wstring> paths;
        for (const SArchiveObjectInfo& info : infos) {
            if ((kind == -1) == (info.iKind == -1))
                paths.push_back(info.strRelativePath);
        }
        return paths;
    }
};

// Makes the cast in Record fail, so its reports are dropped.
class COtherUserData : public CCallbackUserData
{
};

void Record(const SArchiveObjectInfo& info, SArchiveWriteControl* control, CCallbackUserData* userData)
{
    // Gives null both for null user data and for an object of another class, so either may be
    // passed along with this callback.
    auto* recorder = dynamic_cast<CRecorder*>(userData);
    if (recorder == nullptr)
        return;
    recorder->infos.push_back(info);
    // Reports of kind -1 count too. With cancelAfter at 0 no cancel is requested, and the request
    // goes to whichever of the two cancel bytes is present.
    if (recorder->cancelAfter != 0 && recorder->infos.size() >= recorder->cancelAfter) {
        if (control != nullptr)
            control->ucCancel = 1;
        if (recorder->cancel != nullptr)
            *recorder->cancel = 1;
    }
}

// A file that can't be opened gives empty bytes, so a missing file shows up as a failed comparison
// and not as an exception.
Bytes ReadAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Every file below root, as paths relative to it.
std::vector<std::string> Tree(const fs::path& root)
{
    std::vector<std::string> files;
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
        // is_directory follows links, so a link to a folder needs the second test to be listed as
        // an entry. Empty folders are not listed.
        if (!it->is_directory() || it->is_symlink())
            files.push_back(fs::relative(it->path(), root).generic_string());
    }
    // Directory iteration has no fixed order; sorting lets tests compare with a literal list.
    std::sort(files.begin(), files.end());
    return files;
}

// GoogleTest creates a new fixture object for each test, so the recorder starts empty every time.
class Archive2xTest : public testing::Test
{
protected:
    void SetUp() override
    {
        m_folder = kez::test::TestEnvironment::MakeTempDir("archive2x");
        // The target lies inside the test's folder, so a file written one level too high lands in
        // m_folder, where Tree(m_folder) finds it.
        m_target = m_folder / "target";
        fs::create_directories(m_target);
    }

    // Uses EXPECT because ASSERT can't be used in a function that returns a value. Loops that keep
    // the default name write to the same path each time, which the file counts rely on.
    std::wstring WriteArchive(const CObxWriter& writer, const std::string& name = "pack.obx")
    {
        kez::test::SVornForm form;
        form.compressed = true;
        const fs::path path = m_folder / name;
        EXPECT_TRUE(kez::test::WriteBytes(path, writer.Build(form)));
        return path.wstring();
    }

    // The result is 1 for success and 0 for a file that is no readable archive; a cancel or a
    // refused name still gives 1.
    int Write(const std::wstring& archive, const std::set<std::wstring>* selection, SArchiveWriteControl* control)
    {
        return WriteArchiveToDisk(archive, m_target.wstring(), Record, selection, control, &m_recorder);
    }

    fs::path m_folder;
    fs::path m_target;
    CRecorder m_recorder;
};

// Refers to one material and one built-in object. The selection tests depend on these references,
// while kMaterial and kImage refer to nothing and so end a chain.
const Bytes kScene = MakeVornObject(obFile::kKindScene, {"material*m1", "BUILT_IN*cube"}, 40);
const Bytes kMaterial = MakeVornObject(obFile::kKindMaterial, {}, 10);
const Bytes kImage = MakeVornObject(obFile::kKindImage, {}, 300);

} // namespace

TEST(Archive2xPathTest, CombinePath)
{
    // Backslashes turn into slashes and runs of slashes shrink to one. A colon is kept in the
    // first part, as in a drive, but becomes an underscore in the second: "d:/x" and "y:z/w" give
    // "d:/x/y_z/w". An empty part adds no separator, and neither does a first part that is just
    // "/".
    const struct
    {
        const wchar_t* first;
        const wchar_t* second;
        const wchar_t* combined;
    } cases[] = {
        {L"C:\\temp\\", L"/image/a", L"C:/temp/image/a"},
        {L"", L"x:y", L"x_y"},
        {L"a", L"", L"a"},
        {L"", L"", L""},
        {L"a//", L"//b\\c", L"a/b/c"},
        {L"d:/x", L"y:z/w", L"d:/x/y_z/w"},
        {L"/", L"b", L"b"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CombinePath(c.first, c.second), c.combined) << c.first << " + " << c.second;
}

TEST(Archive2xPathTest, ConfinedRelativePaths)
{
    const struct
    {
        // A string object and not a pointer, because one entry holds a null character. Built with
        // its length of 9 it keeps the "b" after the null; read as a plain C string it would end
        // at "image/a", which is accepted.
        std::wstring path;
        // Dots are refused only as a whole component, so "..." and "a..b" pass while "." and ".."
        // do not. Empty components from a leading, doubled or trailing slash fail, a backslash
        // counts as a separator, and control characters fail.
        bool confined;
    } cases[] = {
        {L"image/a", true},
        {L"scene/cars/red.vorn", true},
        {L"image/...", true},
        {L"image/a..b", true},
        {L"", false},
        {L"/etc/passwd", false},
        {L"\\x", false},
        {L"..", false},
        {L"image/../x", false},
        {L"image\\..\\x", false},
        {L"image/./x", false},
        {L"image//x", false},
        {L"image/x/", false},
        {L"image/a\x01"
         L"b",
         false},
        {L"image/a\x7F", false},
        {std::wstring(L"image/a\0b", 9), false},
        {L"image/a\nb", false},
    };
    // Names the case by its index, since some paths hold control characters that would garble the
    // message.
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(IsConfinedRelativePath(cases[i].path), cases[i].confined) << "case " << i;
}

TEST_F(Archive2xTest, ListsTheTableOfContents)
{
    CObxWriter writer;
    // The kind is matched without regard to case and is reported in lower case.
    writer.AddObject("Scene*cars/red", kScene);
    // A kind that is not supported leaves no report at all, not even one of kind -1. That is why
    // six names give five reports.
    writer.AddObject("sound*beep", kImage);
    // A quoted network path counts as an image: the leading backslashes go, the colon becomes an
    // underscore and the file extension stays.
    writer.AddObject("\"\\\\server\\share:1\\pic.png\"", {1, 2, 3});
    writer.AddObject("MATERIAL*paint\\red", kMaterial);
    writer.AddObject("image*../../escape", kImage);
    // Adds a name to the table of contents without an object behind it. It is still listed, since
    // listing goes by the table.
    writer.AddTocName("geom*only/listed");
    const std::wstring archive = WriteArchive(writer);
    EXPECT_EQ(GetArchiveContentInfo(archive, Record, nullptr, &m_recorder), 1);
    const std::vector<std::wstring> listed = {L"scene/cars/red", L"image/server/share_1/pic.png", L"material/paint/red",
                                              L"geom/only/listed"};
    EXPECT_EQ(m_recorder.Paths(0), listed);
    ASSERT_EQ(m_recorder.infos.size(), 5u);
    EXPECT_EQ(m_recorder.infos[0].iKind, 4);
    EXPECT_EQ(m_recorder.infos[1].iKind, 0);
    EXPECT_EQ(m_recorder.infos[2].iKind, 1);
    EXPECT_EQ(m_recorder.infos[3].iKind, -1);
    // A refused name is still reported, with its ".." components left in, so that a caller can
    // show it.
    EXPECT_EQ(m_recorder.infos[3].strRelativePath, L"image/../../escape");
    EXPECT_EQ(m_recorder.infos[4].iKind, 3);
    // Listing writes nothing, so there is no file path to report.
    EXPECT_TRUE(m_recorder.infos[0].strFilePath.empty());
}

TEST_F(Archive2xTest, ListingStopsWhenCancelled)
{
    CObxWriter writer;
    writer.AddObject("scene*a", kScene);
    writer.AddObject("scene*b", kScene);
    const std::wstring archive = WriteArchive(writer);
    volatile std::uint8_t cancel = 0;
    // The recorder and the listing call must share this variable; the callback sets it and the
    // call reads it.
    m_recorder.cancel = &cancel;
    m_recorder.cancelAfter = 1;
    // A cancel ends the listing early but still counts as success.
    EXPECT_EQ(GetArchiveContentInfo(archive, Record, &cancel, &m_recorder), 1);
    EXPECT_EQ(m_recorder.infos.size(), 1u);
    // Another class of user data is handed over as it is.
    COtherUserData other;
    EXPECT_EQ(GetArchiveContentInfo(archive, Record, nullptr, &other), 1);
    // The callback may be null as well.
    EXPECT_EQ(GetArchiveContentInfo(archive, nullptr, nullptr, nullptr), 1);
}

TEST_F(Archive2xTest, FilesThatAreNoArchive)
{
    // A valid object file that is not of the archive kind; together with junk bytes and a missing
    // file it covers three ways to fail.
    const fs::path scene = m_folder / "scene.vorn";
    ASSERT_TRUE(kez::test::WriteBytes(scene, kScene));
    const fs::path junk = m_folder / "junk.obx";
    ASSERT_TRUE(kez::test::WriteBytes(junk, Bytes(100, 7)));
    for (const fs::path& path : {scene, junk, m_folder / "missing.obx"}) {
        SCOPED_TRACE(path.string());
        EXPECT_EQ(GetArchiveContentInfo(path.wstring(), Record, nullptr, &m_recorder), 0);
        EXPECT_EQ(Write(path.wstring(), nullptr, nullptr), 0);
        // The recorder is not cleared between the files, because no failing call may report
        // anything.
        EXPECT_TRUE(m_recorder.infos.empty());
    }
    EXPECT_TRUE(Tree(m_target).empty());
}

TEST_F(Archive2xTest, ArchiveWithOnlyTheEndOfContentsHoldsNothing)
{
    const std::wstring archive = WriteArchive(CObxWriter());
    EXPECT_EQ(GetArchiveContentInfo(archive, Record, nullptr, &m_recorder), 1);
    EXPECT_EQ(Write(archive, nullptr, nullptr), 1);
    const std::set<std::wstring> selection = {L"scene/a"};
    // A selected path that the archive does not hold is no error.
    EXPECT_EQ(Write(archive, &selection, nullptr), 1);
    EXPECT_TRUE(m_recorder.infos.empty());
    EXPECT_TRUE(Tree(m_target).empty());
}

TEST_F(Archive2xTest, WritesEveryObjectWithoutASelection)
{
    CObxWriter writer;
    // The third argument becomes the .icon file beside the object.
    writer.AddObject("Scene*cars/red", kScene, {9, 8, 7});
    writer.AddObject("sound*beep", kImage, {1});
    // An image from a network path is written as its bare bytes under its own extension, without
    // .vorn, and its icon is not written.
    writer.AddObject("\"\\\\server\\share:1\\pic.png\"", {1, 2, 3}, {4});
    writer.AddObject("material*paint\\red", kMaterial);
    writer.AddObject("image*empty", {});
    const std::wstring archive = WriteArchive(writer);
    EXPECT_EQ(Write(archive, nullptr, nullptr), 1);

    // Five objects give four files: the unsupported kind and the empty image write none, and only
    // the scene brings an icon.
    const std::vector<std::string> files = {"image/server/share_1/pic.png", "material/paint/red.vorn",
                                            "scene/cars/red.icon", "scene/cars/red.vorn"};
    EXPECT_EQ(Tree(m_target), files);
    EXPECT_EQ(ReadAll(m_target / "scene/cars/red.vorn"), kScene);
    EXPECT_EQ(ReadAll(m_target / "scene/cars/red.icon"), Bytes({9, 8, 7}));
    EXPECT_EQ(ReadAll(m_target / "image/server/share_1/pic.png"), Bytes({1, 2, 3}));

    ASSERT_EQ(m_recorder.infos.size(), 3u);
    const SArchiveObjectInfo& scene = m_recorder.infos[0];
    EXPECT_EQ(scene.strRelativePath, L"scene/cars/red");
    EXPECT_EQ(scene.iKind, 4);
    EXPECT_EQ(scene.ucReferenced, 0);
    EXPECT_EQ(scene.strFilePath, m_target.wstring() + L"/scene/cars/red.vorn");
    // Counts the data file alone, without the icon.
    EXPECT_EQ(scene.uiFileSize, kScene.size());
    EXPECT_EQ(m_recorder.infos[1].strFilePath, m_target.wstring() + L"/image/server/share_1/pic.png");
    EXPECT_EQ(m_recorder.infos[1].iKind, 0);
    EXPECT_EQ(m_recorder.infos[2].strRelativePath, L"material/paint/red");
}

TEST_F(Archive2xTest, EmptySelectionWritesNothing)
{
    CObxWriter writer;
    writer.AddObject("scene*a", kScene);
    // An empty set is not the same as null: null writes everything, an empty set nothing. Nothing
    // is even reported as skipped, unlike objects left out by a selection that has entries.
    const std::set<std::wstring> selection;
    EXPECT_EQ(Write(WriteArchive(writer), &selection, nullptr), 1);
    EXPECT_TRUE(m_recorder.infos.empty());
    EXPECT_TRUE(Tree(m_target).empty());
}

TEST_F(Archive2xTest, SelectedSceneBringsItsReferences)
{
    // The material comes first, so that a second pass writes it; the built-in object is
    // never followed.
    CObxWriter writer;
    writer.AddObject("material*m1", kMaterial);
    writer.AddObject("image*unrelated", kImage);
    writer.AddObject("scene*a", kScene);
    const std::set<std::wstring> selection = {L"scene/a"};
    EXPECT_EQ(Write(WriteArchive(writer), &selection, nullptr), 1);

    struct Seen
    {
        std::wstring path;
        std::int32_t kind;
        // 1 for an object that was written because another one refers to it, 0 for one that was
        // selected or skipped.
        std::uint8_t referenced;
    };
    // Writing scene/a in the first pass asks for material/m1, which has already gone by, so a
    // second pass is needed. That pass does not report scene/a again, and since m1 refers to
    // nothing, no third pass follows.
    const Seen expected[] = {
        {L"material/m1", -1, 0}, {L"image/unrelated", -1, 0}, {L"scene/a", 4, 0}, // first pass
        {L"material/m1", 1, 1},  {L"image/unrelated", -1, 0},                     // second pass
    };
    // Must be an ASSERT, because the loop below indexes the reports by the expected count.
    ASSERT_EQ(m_recorder.infos.size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(m_recorder.infos[i].strRelativePath, expected[i].path) << i;
        EXPECT_EQ(m_recorder.infos[i].iKind, expected[i].kind) << i;
        EXPECT_EQ(m_recorder.infos[i].ucReferenced, expected[i].referenced) << i;
    }
    EXPECT_EQ(Tree(m_target), (std::vector<std::string>{"material/m1.vorn", "scene/a.vorn"}));
}

TEST_F(Archive2xTest, ReferencesEndWhenEverythingIsWritten)
{
    // a -> m1 and g, g -> a (a cycle) and m1 (written before), and a selected path that the
    // archive does not hold: each object is written once and the passes end.
    CObxWriter writer;
    // Stored before the scene that refers to it, so it is skipped in the first pass and written in
    // the second. The material stands after the scene and is written in the first pass already,
    // which gives the order a, m1, g.
    writer.AddObject("geom*g", MakeVornObject(obFile::kKindGeom, {"scene*a", "material*m1", "image*missing"}));
    writer.AddObject("scene*a", MakeVornObject(obFile::kKindScene, {"material*m1", "geom*g"}));
    writer.AddObject("material*m1", kMaterial);
    const std::set<std::wstring> selection = {L"scene/a", L"scene/not-there"};
    EXPECT_EQ(Write(WriteArchive(writer), &selection, nullptr), 1);
    EXPECT_EQ(m_recorder.Paths(0), (std::vector<std::wstring>{L"scene/a", L"material/m1", L"geom/g"}));
    // Not selected in the first pass: g; none in the second (all written or processed).
    EXPECT_EQ(m_recorder.Paths(-1), (std::vector<std::wstring>{L"geom/g"}));
}

TEST_F(Archive2xTest, ReferencesAreNotFollowedWhenSwitchedOff)
{
    CObxWriter writer;
    writer.AddObject("scene*a", kScene);
    writer.AddObject("material*m1", kMaterial);
    SArchiveWriteControl control;
    // Following is on by default, as other tests that pass a control struct show. The material is
    // in the archive here, so only this switch keeps it from being written.
    control.ucFollowReferences = 0;
    const std::set<std::wstring> selection = {L"scene/a"};
    EXPECT_EQ(Write(WriteArchive(writer), &selection, &control), 1);
    EXPECT_EQ(m_recorder.Paths(0), std::vector<std::wstring>{L"scene/a"});
    EXPECT_EQ(Tree(m_target), std::vector<std::string>{"scene/a.vorn"});
}

TEST_F(Archive2xTest, ExistingFilesAreKeptOrReplaced)
{
    CObxWriter writer;
    writer.AddObject("scene*a", kScene, {5, 5});
    writer.AddObject("material*m1", kMaterial);
    writer.AddObject("material*m2", kMaterial);
    const std::wstring archive = WriteArchive(writer);
    // The scene on disk names m2, the one in the archive m1.
    const Bytes existing = MakeVornObject(obFile::kKindScene, {"material*m2"}, 700);
    const Bytes existingIcon = {1, 1, 1};
    for (const bool keep : {true, false}) {
        SCOPED_TRACE(keep ? "kept" : "replaced");
        // Starts each run from the same files, since the run that replaces them would otherwise
        // leave its own behind.
        fs::remove_all(m_target);
        fs::create_directories(m_target / "scene");
        ASSERT_TRUE(kez::test::WriteBytes(m_target / "scene/a.vorn", existing));
        ASSERT_TRUE(kez::test::WriteBytes(m_target / "scene/a.icon", existingIcon));
        m_recorder.infos.clear();
        SArchiveWriteControl control;
        control.ucKeepExistingFiles = keep ? 1 : 0;
        const std::set<std::wstring> selection = {L"scene/a"};
        EXPECT_EQ(Write(archive, &selection, &control), 1);
        ASSERT_FALSE(m_recorder.infos.empty());
        // The scene comes first in the archive, so it is the first report. The size is that of the
        // file now on disk, so a kept file reports its own.
        EXPECT_EQ(m_recorder.infos[0].uiFileSize, keep ? existing.size() : kScene.size());
        EXPECT_EQ(ReadAll(m_target / "scene/a.vorn"), keep ? existing : kScene);
        EXPECT_EQ(ReadAll(m_target / "scene/a.icon"), keep ? existingIcon : Bytes({5, 5}));
        // References come from the file that ends up on disk: a kept scene brings m2, a replaced
        // one m1.
        EXPECT_EQ(m_recorder.Paths(0), (std::vector<std::wstring>{L"scene/a", keep ? L"material/m2" : L"material/m1"}));
    }
}

TEST_F(Archive2xTest, EmptyContentWritesNoFileAndIsNotReported)
{
    CObxWriter writer;
    // Without data the icon is not written either, although it has bytes.
    writer.AddObject("scene*empty", {}, {1, 2});
    writer.AddObject("image*b", kImage);
    EXPECT_EQ(Write(WriteArchive(writer), nullptr, nullptr), 1);
    EXPECT_EQ(m_recorder.Paths(0), std::vector<std::wstring>{L"image/b"});
    EXPECT_EQ(Tree(m_target), std::vector<std::string>{"image/b.vorn"});
}

TEST_F(Archive2xTest, CancelStopsAtTheNextToken)
{
    CObxWriter writer;
    writer.AddObject("scene*a", kScene);
    writer.AddObject("material*m1", kMaterial);
    writer.AddObject("image*b", kImage);
    const std::wstring archive = WriteArchive(writer);
    for (const bool withSelection : {false, true}) {
        SCOPED_TRACE(withSelection ? "selection" : "everything");
        fs::remove_all(m_target);
        m_recorder.infos.clear();
        m_recorder.cancelAfter = 1;
        // Made anew in each run, because the callback leaves the cancel byte set and a reused
        // struct would stop the next run at once.
        SArchiveWriteControl control;
        const std::set<std::wstring> selection = {L"scene/a", L"image/b"};
        EXPECT_EQ(Write(archive, withSelection ? &selection : nullptr, &control), 1);
        // With the selection, image/b is selected but comes after the cancel, and no second pass
        // looks for the scene's material. The scene already written stays on disk.
        EXPECT_EQ(m_recorder.infos.size(), 1u);
        EXPECT_EQ(Tree(m_target), std::vector<std::string>{"scene/a.vorn"});
    }
}

TEST_F(Archive2xTest, EmptyTargetWritesIntoANewPrivateFolder)
{
    CObxWriter writer;
    writer.AddObject("image*b", kImage);
    // Only the last extension is dropped for the folder name, which therefore starts with
    // "my.pack-".
    const std::wstring archive = WriteArchive(writer, "my.pack.obx");
    EXPECT_EQ(WriteArchiveToDisk(archive, L"", Record, nullptr, nullptr, &m_recorder), 1);
    ASSERT_EQ(m_recorder.infos.size(), 1u);
    const fs::path written(m_recorder.infos[0].strFilePath);
    // The file lies at image/b.vorn below the new folder, hence two steps up.
    const fs::path folder = written.parent_path().parent_path();
    EXPECT_EQ(folder.parent_path(), KezSingles::GetPrivateTempFolder() / "kezimport");
    EXPECT_EQ(folder.filename().string().rfind("my.pack-", 0), 0u) << folder;
    EXPECT_EQ(written.filename(), "b.vorn");
    struct stat info = {};
    ASSERT_EQ(::stat(folder.c_str(), &info), 0);
    // The mask drops the file type bits. Only the owner may read, write or enter the folder.
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    EXPECT_EQ(ReadAll(written), kImage);
    // A second call makes a folder of its own.
    EXPECT_EQ(WriteArchiveToDisk(archive, L"", Record, nullptr, nullptr, &m_recorder), 1);
    ASSERT_EQ(m_recorder.infos.size(), 2u);
    // The second report sits at index 1 because the recorder was not cleared. Separate folders
    // keep two runs over the same archive from mixing their files.
    EXPECT_NE(fs::path(m_recorder.infos[1].strFilePath).parent_path().parent_path(), folder);
}

TEST_F(Archive2xTest, NamesLeadingOutsideAreRefused)
{
    // Placed exactly where the first name would lead: target/image/../../victim is
    // m_folder/victim.
    const fs::path victim = m_folder / "victim";
    const Bytes victimBytes = {42};
    // Not all of these names lead outside. A "." or empty component, a control character, an
    // overlong name and a very deep path are refused too.
    const std::string names[] = {
        "image*../../victim",
        "image*a/../../../victim",
        "\"\\\\..\\..\\victim\"",
        "image*./x",
        "image*a//b",
        "image*x\x01y",
        "material*..",
        "image*" + std::string(1100, 'n'),
        [] {
            // Gives 66 components: "image", 64 times "d", and "x".
            std::string deep = "image*";
            for (int i = 0; i < 64; ++i)
                deep += "d/";
            return deep + "x";
        }(),
    };
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(kez::test::WriteBytes(victim, victimBytes));
        fs::remove_all(m_target);
        fs::create_directories(m_target);
        m_recorder.infos.clear();
        CObxWriter writer;
        writer.AddObject(name, kImage, {1});
        // Stands after the refused object to show that a refusal skips one object and does not end
        // the run.
        writer.AddObject("image*fine", kImage);
        const std::wstring archive = WriteArchive(writer);
        // Each capture must be closed by GetCapturedStderr before the next iteration starts
        // another, as GoogleTest allows only one at a time.
        testing::internal::CaptureStderr();
        EXPECT_EQ(Write(archive, nullptr, nullptr), 1);
        const std::string messages = testing::internal::GetCapturedStderr();
        // rfind with position 0 tests for a prefix, so the refusal must be the first message.
        EXPECT_EQ(messages.rfind("2.x archive: refused \"", 0), 0u) << messages;
        ASSERT_EQ(m_recorder.infos.size(), 2u);
        EXPECT_EQ(m_recorder.infos[0].iKind, -1);
        EXPECT_EQ(m_recorder.infos[1].strRelativePath, L"image/fine");
        EXPECT_EQ(Tree(m_target), std::vector<std::string>{"image/fine.vorn"});
        EXPECT_EQ(ReadAll(victim), victimBytes);
        EXPECT_EQ(Tree(m_folder).size(), 3u); // archive, victim, the one file written
    }
}

TEST_F(Archive2xTest, ReferencesLeadingOutsideAreNotFollowed)
{
    CObxWriter writer;
    // The refused reference comes first, to show that the ones after it are still followed.
    writer.AddObject("scene*a", MakeVornObject(obFile::kKindScene, {"image*../../victim", "image*ok"}));
    writer.AddObject("image*ok", kImage);
    const std::set<std::wstring> selection = {L"scene/a"};
    testing::internal::CaptureStderr();
    EXPECT_EQ(Write(WriteArchive(writer), &selection, nullptr), 1);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("refused"), std::string::npos);
    EXPECT_EQ(m_recorder.Paths(0), (std::vector<std::wstring>{L"scene/a", L"image/ok"}));
    // Looks at the whole test folder, so a file written beside the target would be noticed.
    EXPECT_EQ(Tree(m_folder), (std::vector<std::string>{"pack.obx", "target/image/ok.vorn", "target/scene/a.vorn"}));
}

TEST_F(Archive2xTest, PlantedSymbolicLinksAreNotFollowed)
{
    const fs::path outside = m_folder / "outside";
    const fs::path victim = m_folder / "victim";
    const Bytes victimBytes = {42};
    CObxWriter writer;
    writer.AddObject("image*a", kImage, {7});
    writer.AddObject("scene*s/b", kScene);
    const std::wstring archive = WriteArchive(writer);
    const struct
    {
        const char* what;
        // Where the link is placed, relative to the target folder.
        const char* link;
        // Chooses what the link points at, the outside folder or the victim file, and which
        // outcome is expected.
        bool toFolder;
        bool keep;
    } cases[] = {
        {"folder of a kind", "image", true, false},
        {"folder inside a kind", "scene/s", true, false},
        {"data file", "image/a.vorn", false, false},
        {"data file, keeping existing files", "image/a.vorn", false, true},
        {"icon file, keeping existing files", "image/a.icon", false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // remove_all deletes a link itself and not what it points to, so the victim survives the
        // cleanup.
        fs::remove_all(m_target);
        fs::remove_all(outside);
        fs::create_directories(outside);
        ASSERT_TRUE(kez::test::WriteBytes(victim, victimBytes));
        const fs::path link = m_target / c.link;
        fs::create_directories(link.parent_path());
        // The link has to be in place before the archive is written, so that the writer comes
        // across it.
        fs::create_symlink(c.toFolder ? outside : victim, link);
        m_recorder.infos.clear();
        SArchiveWriteControl control;
        control.ucKeepExistingFiles = c.keep ? 1 : 0;
        EXPECT_EQ(Write(archive, nullptr, &control), 1);
        EXPECT_TRUE(fs::is_empty(outside));
        EXPECT_EQ(ReadAll(victim), victimBytes);
        if (!c.toFolder) {
            // The link itself is replaced by a file of the archive's bytes.
            EXPECT_FALSE(fs::is_symlink(link));
            // Holds with keeping switched on as well: a link does not count as an existing file to
            // keep.
            EXPECT_EQ(ReadAll(link), std::string(c.link).ends_with(".icon") ? Bytes({7}) : kImage);
        } else {
            // A link in place of a folder is left alone, and the objects that belong below it are
            // not written through it.
            EXPECT_TRUE(fs::is_symlink(link));
        }
    }
}

TEST_F(Archive2xTest, PassesAreCapped)
{
    // A chain s0 -> s1 -> ... stored in reverse order needs one pass per link.
    constexpr int kChain = 260;
    CObxWriter writer;
    // Stores s259 first and s0 last, so each scene's reference has already gone by when the scene
    // is written, and each pass writes just one.
    for (int i = kChain - 1; i >= 0; --i)
        writer.AddObject("scene*s" + std::to_string(i),
                         MakeVornObject(obFile::kKindScene, {"scene*s" + std::to_string(i + 1)}));
    const std::set<std::wstring> selection = {L"scene/s0"};
    testing::internal::CaptureStderr();
    EXPECT_EQ(Write(WriteArchive(writer), &selection, nullptr), 1);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("stopped after 256 passes"), std::string::npos);
    const std::vector<std::wstring> written = m_recorder.Paths(0);
    // Pass 1 writes s0 and pass 256 writes s255; s256 to s259 remain unwritten, and the call still
    // returns 1.
    ASSERT_EQ(written.size(), 256u);
    EXPECT_EQ(written.back(), L"scene/s255");
}

TEST_F(Archive2xTest, SkippedValuesAndSectionsAreIgnored)
{
    // Built token by token, because the test needs a section around an object that must be passed
    // over.
    kez::test::CVornStream stream;
    // A name without an object of its own; writing neither reports it nor creates a file for it.
    stream.Token(0x0F05).String("image*listed").Token(0xF0F3);
    // Has a name and image data like the object after it, but sits inside the enclosing section
    // and must leave no trace.
    stream.Token(0x0F09).Token(0x0F05).String("image*hidden").Token(0x0F07).Data(kImage).Token(0xF0F6);
    // The smaller block stands before the image data here, and both files are still expected.
    stream.Token(0x0F05).String("image*shown").Token(0x0F08).Data({1, 2}).Token(0x0F07).Data(kImage);
    stream.Token(0x0F06).Data({3});
    // Left at its defaults, whereas WriteArchive turns compression on.
    kez::test::SVornForm form;
    const fs::path path = m_folder / "sections.obx";
    ASSERT_TRUE(kez::test::WriteBytes(path, kez::test::MakeVornFile(obFile::kKindArchive, stream, form)));
    EXPECT_EQ(Write(path.wstring(), nullptr, nullptr), 1);
    EXPECT_EQ(m_recorder.Paths(0), std::vector<std::wstring>{L"image/shown"});
    EXPECT_EQ(Tree(m_target), (std::vector<std::string>{"image/shown.icon", "image/shown.vorn"}));
}
