/*
 * Runs the step that extracts chosen archive entries into a temporary folder ahead of an import.
 * The fixture writes one small archive below a source root; Run passes a map of archive paths and
 * entry names to the dialog and pumps events until the owner window has recorded the result
 * message. The tests then compare the files on disk with the entries asked for. Error reports are
 * shared by the whole process, so SetUp clears them and TearDown demands that none came in.
 */
#include "LongActionFixture.h"
#include "base/import2x/ObFile.h"
#include "base/utilities/KezDebug.h"
#include "base/utilities/RecordingErrorReportUi.h"
#include "gui/import/DlgCancelLongAction.h"
#include "support/TestEnvironment.h"
#include "support/Vorn2xWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace kez::import::test {
namespace {

namespace fs = std::filesystem;
using kez::test::MakeVornObject;

// Every file below root, relative to it.
std::vector<std::string> FilesBelow(const fs::path& root)
{
    std::vector<std::string> files;
    // recursive_directory_iterator throws on a missing root; a folder that was not created counts
    // as empty instead.
    if (!fs::exists(root))
        return files;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root))
        if (entry.is_regular_file())
            files.push_back(fs::relative(entry.path(), root).generic_string());
    // The iteration order is unspecified, so the list is sorted to compare with a fixed one.
    std::sort(files.begin(), files.end());
    return files;
}

std::string ReadAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// An archive whose scene refers to a material, beside an image.
void WriteArchive(const fs::path& path)
{
    // The archive names an object "scene*a"; requests call it "scene/a" and the extracted file is
    // scene/a.vorn.
    kez::test::CObxWriter writer;
    writer.AddObject("scene*a", MakeVornObject(obFile::kKindScene, {"material*m1"}, 20));
    writer.AddObject("material*m1", MakeVornObject(obFile::kKindMaterial, {}, 10));
    writer.AddObject("image*b", MakeVornObject(obFile::kKindImage, {}, 30));
    fs::create_directories(path.parent_path());
    ASSERT_TRUE(kez::test::WriteBytes(path, writer.Build()));
}

class LongActionExtractToImportTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        KezDebug::GetRecordingErrorReportUi().Reset();
        KezDebug::GetRecordingErrorReportUi().SetEcho(false);
        KezDebug::ResetReportStateForTests();
        m_root = kez::test::TestEnvironment::MakeTempDir("longaction-resume");
        m_source = m_root / "archives";
        m_temp = m_root / "temp";
        fs::create_directories(m_temp);
        WriteArchive(m_source / "sub" / "a.obx");
    }
    void TearDown() override { EXPECT_EQ(KezDebug::GetRecordingErrorReportUi().GetReportCount(), 0u); }

    bool Run(std::map<std::wstring, std::set<std::wstring>>& archives)
    {
        // The request keeps pointers to this string and to the map, so both have to outlive the
        // dialog, which is destroyed first on return.
        const std::wstring temp = m_temp.wstring();
        SExtractFilesToImportFromArchiveRequest request;
        request.pArchives = &archives;
        request.pTempFolder = &temp;
        // The part of the archive path to drop: archives/sub/a.obx is extracted to temp/sub/a.
        request.nSourceFolderLength = m_source.wstring().size();
        auto dialog =
            std::make_unique<CDlgExtractFilesToImportFromArchive>(&owner, eLongActionExtractFilesToImport, request);
        if (!owner.WaitForResult())
            return false;
        EXPECT_EQ(owner.posted[0].wParam, static_cast<WPARAM>(eLongActionExtractFilesToImport));
        return !owner.posted[0].canceled;
    }

    CLongActionOwner owner;
    fs::path m_root;
    fs::path m_source;
    fs::path m_temp;
};

// Only the listed entries, into the archive's folder below the temporary folder; references
// are not followed and files already there are kept.
TEST_F(LongActionExtractToImportTest, ExtractsTheListedEntriesKeepingExistingFiles)
{
    const fs::path target = m_temp / "sub" / "a";
    for (const bool existing : {false, true}) {
        SCOPED_TRACE(existing);
        // WaitForResult returns at once while a message is recorded, so one left from the first
        // round would end the second before its work.
        owner.posted.clear();
        fs::remove_all(target);
        if (existing) {
            fs::create_directories(target / "scene");
            std::ofstream(target / "scene" / "a.vorn") << "kept";
        }
        std::map<std::wstring, std::set<std::wstring>> archives{
            {(m_source / "sub" / "a.obx").wstring(), {L"scene/a", L"image/b"}}};
        ASSERT_TRUE(Run(archives));
        // The scene refers to material/m1, which was not listed, so it has to be absent.
        EXPECT_EQ(FilesBelow(target), (std::vector<std::string>{"image/b.vorn", "scene/a.vorn"}));
        EXPECT_EQ(ReadAll(target / "scene" / "a.vorn") == "kept", existing);
    }
}

// A missing archive is neither a cancel nor an error report: the ok message still arrives and no
// file appears.
TEST_F(LongActionExtractToImportTest, ArchiveThatCannotBeReadEndsNormally)
{
    std::map<std::wstring, std::set<std::wstring>> archives{{(m_source / "missing.obx").wstring(), {L"scene/a"}}};
    ASSERT_TRUE(Run(archives));
    EXPECT_TRUE(FilesBelow(m_temp).empty());
}

} // namespace
} // namespace kez::import::test
