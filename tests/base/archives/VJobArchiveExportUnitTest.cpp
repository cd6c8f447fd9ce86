/*
 * Tests the job that copies one unit of an archived file out to a file on disk. SetUp writes an
 * archive holding one file with two units, and Export runs the job on it and hands back the result
 * message. The tests set that message against the disk, because a failed export must be told in
 * the message and must leave earlier files as they were. m_archive is the state they share: a test
 * that needs another archive changes it before the job runs.
 */
#include "support/ArchiveJobs.h"

#include "base/abstractdata/VJobMessageArchiveUnitExported.h"
#include "base/archives/VJobArchiveExportUnit.h"
#include "base/platform/kezdbi/FileToken.h"
#include "base/utilities/TextConversion.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace {

using namespace kez::test;
namespace fs = std::filesystem;

const CUUID kFile("E0000000-0000-0000-0000000000000001");
const CUUID kMissing("99999999-0000-0000-0000000000000002");

std::vector<std::uint8_t> ReadAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteAll(const fs::path& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

class VJobArchiveExportUnitTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_dir = TestEnvironment::MakeTempDir("export");
        // 70123 bytes are stored as two chunks, which ADamagedChunkIsNoExport relies on.
        m_raw.resize(70000 + 123);
        // The factor is odd, so the pattern passes through all 256 byte values before it repeats:
        // 5, 36, 67, and at index 9 it wraps from 284 to 28. A lost or moved piece then shows in
        // the comparison.
        for (std::size_t index = 0; index < m_raw.size(); ++index)
            m_raw[index] = static_cast<std::uint8_t>(index * 31 + 5);
        TOK::CTokenWriter writer;
        writer.Open(TOK::tokDocument);
        writer.Binary(m_raw.data(), 100);
        writer.Close(TOK::tokDocument);
        m_tokens = writer.Bytes();

        auto& content = m_content;
        auto file = FileRecord(kFile, 5, "data.bin", m_raw.size(), CUUID());
        // The records carry ids 1 and 2, but the content map and the job count units from 0, so
        // the raw unit is 0 and the token unit is 1.
        file.units = {UnitRecord(1, "raw", false), UnitRecord(2, "tokens", true)};
        content.units[{kFile, 0}] = m_raw;
        content.units[{kFile, 1}] = m_tokens;
        content.model.files = {file};
        m_archive = (m_dir / "source.kza").string();
        ASSERT_TRUE(content.Write(m_archive));
        fs::create_directory(m_dir / "out");
    }

    // Runs one export and returns its result message, which the caller then owns. The path parts
    // given to the job stay the same in each test; the archive to read is set by m_archive,
    // through the handle. A result (type 23) must come before the end message (0), after failed
    // exports too. With another number of messages the helper returns null.
    std::unique_ptr<CVJobMessageArchiveUnitExported> Export(const CUUID& file, std::uint32_t unit,
                                                            const fs::path& target, const std::string& password = {})
    {
        TestArchiveHandle handle(m_archive, password);
        TestJobOwner owner(&handle);
        JobReceiver receiver;
        CVJobArchiveExportUnit job(SFilePathParts(L"/tmp", L"source.kza", true), receiver.Hwnd(), nullptr, {file}, unit,
                                   kez::utils::FromUtf8(target.string()));
        EXPECT_EQ(job.m_uiJobType, 22u);
        owner.RunJob(&job);
        auto messages = receiver.Take();
        EXPECT_EQ(JobReceiver::Types(messages), (std::vector<std::uint32_t>{23, 0}));
        if (messages.size() != 2)
            return nullptr;
        auto* exported = dynamic_cast<CVJobMessageArchiveUnitExported*>(messages[0].release());
        EXPECT_NE(exported, nullptr);
        return std::unique_ptr<CVJobMessageArchiveUnitExported>(exported);
    }

    // Nothing but the files the test names stays in the output folder.
    std::vector<std::string> OutputNames() const
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(m_dir / "out"))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    ArchiveContent m_content;
    fs::path m_dir;
    std::string m_archive;
    std::vector<std::uint8_t> m_raw;
    std::vector<std::uint8_t> m_tokens;
};

TEST_F(VJobArchiveExportUnitTest, UnitsAreWrittenByteForByte)
{
    struct Case
    {
        std::uint32_t unit;
        const char* name;
        bool existing;
    };
    for (const Case c : {Case{0, "raw.bin", false}, Case{1, "tokens.bin", false}, Case{0, "old.bin", true}}) {
        SCOPED_TRACE(c.name);
        const fs::path target = m_dir / "out" / c.name;
        // The old content is longer than the 70123 bytes of the unit, so an export that overwrote
        // the file without shortening it would leave x bytes behind and fail the comparison.
        if (c.existing)
            WriteAll(target, std::string(200000, 'x'));
        auto message = Export(kFile, c.unit, target);
        ASSERT_NE(message, nullptr);
        EXPECT_TRUE(message->m_bExported);
        EXPECT_TRUE(message->m_ErrorText.empty());
        EXPECT_EQ(message->m_FileUuid, kFile);
        EXPECT_EQ(ReadAll(target), c.unit == 0 ? m_raw : m_tokens);
    }
    EXPECT_EQ(OutputNames(), (std::vector<std::string>{"old.bin", "raw.bin", "tokens.bin"}));
}

TEST_F(VJobArchiveExportUnitTest, AProtectedArchiveGivesItsPlainBytes)
{
    m_archive = (m_dir / "protected.kza").string();
    // The password goes to the handle and not to the job, and the output is compared with the
    // unencrypted m_raw.
    ASSERT_TRUE(m_content.Write(m_archive, "key"));
    const fs::path target = m_dir / "out" / "plain.bin";
    auto message = Export(kFile, 0, target, "key");
    ASSERT_NE(message, nullptr);
    EXPECT_TRUE(message->m_bExported);
    EXPECT_EQ(ReadAll(target), m_raw);
}

TEST_F(VJobArchiveExportUnitTest, ADamagedChunkIsNoExport)
{
    // Flip bytes in the midst of the unit's second stored chunk.
    std::streamoff start = 0;
    std::streamoff size = 0;
    {
        // The chunk list is a reference into this archive, so position and size are copied out
        // before the block ends. The block also ends the archive's life before the file is opened
        // for writing.
        CVDBArchive archive;
        ASSERT_TRUE(archive.Load(m_archive.c_str(), CVDBArchive::eModeContent));
        const auto& chunks = archive.GetFileTable()[kFile]->GetUnitHeader(0)->GetRecord().chunks;
        ASSERT_EQ(chunks.size(), 2u);
        start = static_cast<std::streamoff>(chunks[1].position);
        size = static_cast<std::streamoff>(chunks[1].storedSize);
    }
    {
        std::fstream file(m_archive, std::ios::in | std::ios::out | std::ios::binary);
        // With a stored size of 400 this changes bytes 100 to 199 of the chunk. Its ends and the
        // whole first chunk stay good, so the damage lies behind data that can still be read.
        for (std::streamoff at = start + size / 4; at < start + size / 2; ++at) {
            file.seekg(at);
            const char byte = static_cast<char>(file.get());
            // A file stream needs a seek between reading and writing, and get has moved on by one
            // byte, so the position is set back.
            file.seekp(at);
            file.put(static_cast<char>(byte ^ 0x5A));
        }
    }
    const fs::path target = m_dir / "out" / "damaged.bin";
    WriteAll(target, "before");
    auto message = Export(kFile, 0, target);
    ASSERT_NE(message, nullptr);
    EXPECT_FALSE(message->m_bExported);
    EXPECT_EQ(message->m_ErrorText, L"Failed to write file " + kez::utils::FromUtf8(target.string()));
    EXPECT_EQ(ReadAll(target), (std::vector<std::uint8_t>{'b', 'e', 'f', 'o', 'r', 'e'}));
    EXPECT_EQ(OutputNames(), std::vector<std::string>{"damaged.bin"});
}

TEST_F(VJobArchiveExportUnitTest, RefusedTargetsAndUnreadableUnits)
{
    const fs::path out = m_dir / "out";
    WriteAll(out / "kept.txt", "kept");
    fs::create_symlink(out / "kept.txt", out / "link.bin");
    fs::create_directory(out / "folder");
    const std::wstring noFolder = kez::utils::FromUtf8((out / "none" / "x.bin").string());
    struct Case
    {
        const char* name;
        CUUID file;
        std::uint32_t unit;
        fs::path target;
        std::wstring error;
        // For a missing file or unit the target is left behind as an empty file; where the target
        // itself is refused, nothing is created.
        bool createsEmpty;
    };
    const std::vector<Case> cases = {
        {"a folder that does not exist", kFile, 0, out / "none" / "x.bin", L"Failed to create file " + noFolder, false},
        {"a folder as target", kFile, 0, out / "folder",
         L"Failed to create file " + kez::utils::FromUtf8((out / "folder").string()), false},
        {"a link as target", kFile, 0, out / "link.bin",
         L"Failed to create file " + kez::utils::FromUtf8((out / "link.bin").string()), false},
        {"a file not in the archive", kMissing, 0, out / "missing.bin",
         L"Failed locate file " + kez::utils::FromUtf8(kMissing.ToString(15)), true},
        {"a unit past the last", kFile, 5, out / "nounit.bin", L"", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto message = Export(c.file, c.unit, c.target);
        ASSERT_NE(message, nullptr);
        EXPECT_FALSE(message->m_bExported);
        // For a unit past the last the text is empty, so m_bExported alone tells of the failure.
        EXPECT_EQ(message->m_ErrorText, c.error);
        if (c.createsEmpty) {
            EXPECT_TRUE(fs::is_regular_file(c.target));
            EXPECT_EQ(fs::file_size(c.target), 0u);
        }
    }
    // The link and the file behind it are as they were; no temporary file is left.
    EXPECT_TRUE(fs::is_symlink(out / "link.bin"));
    EXPECT_EQ(ReadAll(out / "kept.txt"), (std::vector<std::uint8_t>{'k', 'e', 'p', 't'}));
    EXPECT_EQ(OutputNames(), (std::vector<std::string>{"folder", "kept.txt", "link.bin", "missing.bin", "nounit.bin"}));
}

TEST_F(VJobArchiveExportUnitTest, NothingIsPostedWhenTheArchiveCannotBeRead)
{
    // No archive has this name, so loading fails and the end message comes without a result.
    // Export expects both, which is why the job is run by hand here.
    m_archive += ".none";
    TestArchiveHandle handle(m_archive);
    TestJobOwner owner(&handle);
    JobReceiver receiver;
    CVJobArchiveExportUnit job(SFilePathParts(L"/tmp", L"x.kza", true), receiver.Hwnd(), nullptr, {kFile}, 0,
                               kez::utils::FromUtf8((m_dir / "out" / "x.bin").string()));
    owner.RunJob(&job);
    EXPECT_EQ(JobReceiver::Types(receiver.Take()), (std::vector<std::uint32_t>{0}));
    EXPECT_TRUE(OutputNames().empty());
}

} // namespace
