// The fuzz corpus of the archive reader: small archives made by the writer ("good-*") and
// damaged copies of them ("bad-*"). Run with KEZ_WRITE_KZA_CORPUS=1 to write them anew.
#include "base/platform/kezarchive/KzaFile.h"

#include "base/platform/dbcommon/VQZAddonXML.h"
#include "base/platform/kezarchive/AAddonsAssignedXML.h"

#include "base/platform/kezarchive/KzaTestModel.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace {

using namespace kez::test::kza;
namespace fs = std::filesystem;

const fs::path kCorpus = KEZ_KZA_CORPUS;
// Shared by the protected fixture and LoadAll, so committed fixtures stop opening if it changes
// without being rewritten.
constexpr const char* kPassword = "fuzz";

// 3600 raw bytes in all, small enough for the 16 KiB limit on each fixture. The empty third item
// covers a unit without content.
UnitData SmallData()
{
    return {{{0, 0}, Compressible(3000)}, {{0, 1}, Incompressible(600)}, {{1, 0}, {}}};
}

// Writes the good archives first, then derives the bad ones from the bytes of good-full.kza. It
// serves both the corpus folder and a temporary one, so existing files of the same names may be
// there already.
void WriteFixtures(const fs::path& folder)
{
    fs::create_directories(folder);
    const UnitData data = SmallData();
    // Returns the model after WriteNew has entered the segment positions in it, which the damages
    // below need as offsets.
    auto write = [&](const std::string& name, std::string_view password, bool quick) {
        ArchiveModel model = FullModel();
        // EXPECT and not ASSERT, because ASSERT leaves with a plain return and the lambda has to
        // return a model.
        EXPECT_TRUE(WriteNew((folder / name).string(), model, password, quick, &data)) << name;
        return model;
    };
    const ArchiveModel full = write("good-full.kza", {}, true);
    {
        // Add-ons and a template in the forms an import reads.
        ArchiveModel model = FullModel();
        CVQZTemplate rating(CUUID("7E000000-0000-4000-8000000000000001"), "Rating", 1, NVQZAddons::eStagePublished,
                            NVQZAddons::eTemplateTypeUserDefined, CTimeVQZA(), 0, "", CUUID(), false, true,
                            CVQZTemplateData());
        rating.AddSubEntry(CVQZTemplateEntry(
            CVQZTemplateEntryBase("Stars", CUUID("E0000000-0000-4000-8000000000000001"), NVQZAddons::eDataTypeString)));
        // The values are laid out after the template's data, so the entry must have been added
        // before this point; index 0 is Stars.
        CVQZAddonData values(rating.GetTemplateData());
        values.SetSubEntryValue(0, "4");
        const CVQZAddon addon(model.files[0].uuid, rating.GetValues(), values);
        // The XML goes straight into the file's record, so it has to be made before WriteNew
        // stores the model.
        EXPECT_TRUE(CAAddonsAssignedXML::Write({addon}, {rating}, model.files[0].addonsXml));
        model.addonTemplates.resize(1);
        EXPECT_EQ(CVQZAddonXML::GetTemplateXML(rating, model.addonTemplates[0].xml, false), NVQZAddons::eErrorSuccess);
        EXPECT_TRUE(WriteNew((folder / "good-addons.kza").string(), model, {}, true, &data));
    }
    write("good-noquick.kza", {}, false);
    write("good-protected.kza", kPassword, true);
    {
        ArchiveModel empty;
        KzaWriter writer;
        EXPECT_TRUE(writer.BeginNew((folder / "good-empty.kza").string(), {}) && writer.Commit(empty, true));
    }
    {
        // Writes a complete archive, then opens it for writing and commits a model with the first
        // file taken out, which gives an archive that was changed after it was made.
        write("good-changed.kza", {}, true);
        KzaFile file;
        ArchiveModel model;
        ASSERT_TRUE(file.Open((folder / "good-changed.kza").string(), KzaFile::Access::Write));
        ASSERT_TRUE(file.ReadModel(model, true));
        model.files.erase(model.files.begin());
        KzaWriter writer;
        EXPECT_TRUE(writer.BeginChange(file) && writer.Commit(model, true));
    }
    const Bytes good = Load((folder / "good-full.kza").string());
    // Plain flips leave a checksum wrong. Where a Resign call follows, the checksum is right again
    // and the reader has to notice the bad value itself.
    const std::pair<const char*, std::function<void(Bytes&)>> damages[] = {
        {"bad-truncated.kza", [](Bytes& b) { b.resize(b.size() - 50); }},
        {"bad-header-flip.kza", [](Bytes& b) { b[30] ^= 0x04; }},
        {"bad-table-flip.kza", [&](Bytes& b) { b[full.files[0].position + 60] ^= 0x01; }},
        {"bad-chunk-flip.kza", [&](Bytes& b) { b[full.files[0].units[1].chunks[0].position + 50] ^= 0x01; }},
        {"bad-cycle.kza",
         [&](Bytes& b) {
             // Offset 20 of a segment holds the position of the next one, so the second user leads
             // back to the first.
             Put(b, full.users[1].position + 20, full.users[0].position, 8);
             ResignSegment(b, full.users[1].position);
         }},
        {"bad-huge-count.kza",
         [&](Bytes& b) {
             // Skips the 28-byte segment head, the 16-byte uuid and the 2-byte type, which puts
             // the length at offset 46 of the segment.
             Put(b, full.files[0].position + 28 + 16 + 2, 0x7FFFFFFF, 4); // the type name's length
             ResignSegment(b, full.files[0].position);
         }},
        {"bad-entry-count.kza",
         [](Bytes& b) {
             // The entry count in the header, set far above the number of files in the archive.
             Put(b, 20, 1000, 4);
             ResignHeader(b);
         }},
    };
    for (const auto& [name, damage] : damages) {
        // Each damage starts from a new copy, so they don't add up.
        Bytes bytes = good;
        damage(bytes);
        Save((folder / name).string(), bytes);
    }
}

// Opens, loads and reads every chunk; the first error, or kOk.
int LoadAll(const std::string& path)
{
    KzaFile file;
    if (!file.Open(path, KzaFile::Access::Read))
        return file.GetLastError();
    if (file.NeedPassword() && !file.Unlock(kPassword))
        return file.GetLastError();
    ArchiveModel quick;
    ArchiveModel full;
    if (!file.ReadModel(quick, true) || !file.ReadModel(full, false))
        return file.GetLastError();
    // Quick info and the full tables must describe the same archive. A result of -1 stands for
    // reads that succeed but disagree.
    if (Dump(quick) != Dump(full))
        return -1;
    // Taken one by one, the file headers are those the model holds, in the same order.
    for (const bool useQuickInfo : {true, false}) {
        ArchiveModel taken;
        std::vector<FileHeaderRecord> files;
        if (!file.ReadModel(taken, useQuickInfo,
                            [&files](FileHeaderRecord&& header) { files.push_back(std::move(header)); }))
            return file.GetLastError();
        // With a callback the headers go to it and not into the model. They are put back below so
        // that the two dumps can be compared.
        if (!taken.files.empty())
            return -1;
        taken.files = std::move(files);
        if (Dump(taken) != Dump(full))
            return -1;
    }
    std::vector<std::uint8_t> bytes;
    for (const FileHeaderRecord& header : full.files)
        for (const UnitRecord& unit : header.units)
            if (!ReadUnit(file, unit, bytes))
                return file.GetLastError();
    return kOk;
}

TEST(KzaCorpusTest, FixturesLoadOrFailAsTheirNamesSay)
{
    const char* rewrite = std::getenv("KEZ_WRITE_KZA_CORPUS");
    if (rewrite != nullptr && std::string(rewrite) == "1") {
        WriteFixtures(kCorpus);
        // Writing leaves lock files beside the archives, and they are not part of the corpus.
        for (const auto& entry : fs::directory_iterator(kCorpus))
            if (entry.path().extension() == ".lock")
                fs::remove(entry.path());
    }
    // Copies of the committed fixtures (opening one leaves its lock file beside it) and the
    // fixtures as this build writes them.
    const fs::path committed = kez::test::TestEnvironment::MakeTempDir("kza-corpus");
    for (const auto& entry : fs::directory_iterator(kCorpus))
        fs::copy_file(entry.path(), committed / entry.path().filename());
    const fs::path fresh = kez::test::TestEnvironment::MakeTempDir("kza-corpus");
    WriteFixtures(fresh);
    int good = 0;
    int bad = 0;
    for (const fs::path& folder : {committed, fresh})
        for (const auto& entry : fs::directory_iterator(folder)) {
            const std::string name = entry.path().filename().string();
            if (entry.path().extension() != ".kza")
                continue;
            SCOPED_TRACE(entry.path().string());
            const int code = LoadAll(entry.path().string());
            // rfind with start 0 tests for the prefix; whatever does not begin with "good-" has to
            // fail.
            if (name.rfind("good-", 0) == 0) {
                EXPECT_EQ(code, kOk);
                ++good;
            } else {
                EXPECT_TRUE(code == kDamaged || code == kNotArchive) << code;
                ++bad;
            }
            EXPECT_LE(fs::file_size(entry.path()), 16u * 1024);
        }
    // Six good and seven bad names, each met in both folders. A new fixture has to be in
    // WriteFixtures and in the corpus folder, and raises its count by two.
    EXPECT_EQ(good, 12);
    EXPECT_EQ(bad, 14);
}

} // namespace
