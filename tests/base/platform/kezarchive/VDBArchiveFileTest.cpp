#include "ArchiveFixture.h"

#include "base/platform/kezarchive/VDBArchive.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <filesystem>
#include <fstream>

namespace {

using kez::test::ArchiveFixture;
namespace fs = std::filesystem;

// Keeps every debug text the library writes.
class CRecordingArchive : public CVDBArchive
{
public:
    void OnDebugInfo(const char* format, ...) override
    {
        char text[1024];
        va_list arguments;
        va_start(arguments, format);
        std::vsnprintf(text, sizeof text, format, arguments);
        va_end(arguments);
        m_texts.emplace_back(text);
    }
    bool OnNotify(CAFileNameBase* entry, std::uint32_t flags) override
    {
        m_notified.push_back(flags);
        EXPECT_NE(entry, nullptr);
        return m_answer;
    }
    std::vector<std::string> m_texts;
    std::vector<std::uint32_t> m_notified;
    bool m_answer = true;
};

class VDBArchiveFileTest : public ::testing::Test
{
protected:
    void SetUp() override { m_dir = kez::test::TestEnvironment::MakeTempDir("archive"); }

    std::string Path(const char* name = "fixture.kza") const { return (m_dir / name).string(); }

    // The fixture archive, written by the library; password empty: unprotected.
    void WriteFixture(const std::string& path, const char* password = nullptr)
    {
        CVDBArchive archive;
        ASSERT_TRUE(archive.LoadModel(m_fixture.Model()));
        ASSERT_TRUE(archive.SetUnitData(m_fixture.linked, 0, m_fixture.unit0));
        ASSERT_TRUE(archive.SetUnitData(m_fixture.linked, 1, m_fixture.unit1));
        ASSERT_TRUE(archive.SetUnitData(m_fixture.linked, 2, m_fixture.unit2));
        if (password != nullptr) {
            ASSERT_TRUE(archive.SetCrypted(password));
        }
        ASSERT_TRUE(archive.Save(path.c_str())) << archive.GetLastErrorStr();
    }

    static std::vector<std::uint8_t> ReadUnit(CVDBArchive& archive, const CUUID& file, std::size_t unit)
    {
        std::vector<std::uint8_t> bytes;
        CAFileHeader* header = archive.GetFileTable().GetFile(file);
        CADBFile data(header);
        data.ReadForTokens(false);
        if (!data.IsOpen() || data.Seek(header->GetUnitHeader(unit), 0, false) != 0)
            return bytes;
        std::uint8_t buffer[4096];
        for (long n; (n = data.Read(buffer, sizeof buffer)) > 0;)
            bytes.insert(bytes.end(), buffer, buffer + n);
        return bytes;
    }

    ArchiveFixture m_fixture;
    fs::path m_dir;
};

TEST_F(VDBArchiveFileTest, AnArchiveWrittenByTheLibraryReadsBackWhole)
{
    WriteFixture(Path());
    CVDBArchive archive;
    ASSERT_TRUE(archive.Load(Path().c_str(), 0x10000400)) << archive.GetLastErrorStr();
    EXPECT_TRUE(archive.IsOpen());
    EXPECT_EQ(archive.GetUserNameMfc(), "alice");
    EXPECT_EQ(archive.GetNumberEntries(), 3u);
    EXPECT_EQ(archive.GetPathTable().size(), 4u);
    EXPECT_TRUE(archive.HasQuickInfo());
    EXPECT_NE(archive.HasQuickInfoAny(), 0);
    EXPECT_FALSE(archive.GetCheckSum().IsNull());
    EXPECT_NE(archive.GetHeader().GetFirstFilePos(), 0u);
    EXPECT_EQ(archive.GetEntryPoints().size(), 2u);
    EXPECT_EQ(archive.GetMissingReferences().size(), 1u);
    EXPECT_EQ(ReadUnit(archive, m_fixture.linked, 0), m_fixture.unit0);
    EXPECT_EQ(ReadUnit(archive, m_fixture.linked, 2), m_fixture.unit2);

    // Every stored object stands at its position; the tables without an object of their own
    // report their kind.
    const auto segments = archive.GetSegments(true);
    std::map<int, int> kinds;
    for (const auto& [position, headers] : segments)
        for (const CAHeaderBase* header : headers) {
            EXPECT_EQ(header->GetPosition(true), position);
            EXPECT_GT(header->SizeOnDisk(true), header->SizeOnDisk(false));
            ++kinds[header->GetARObjectType()];
        }
    EXPECT_EQ(kinds[CAHeaderBase::eFileHeader], 3);
    EXPECT_EQ(kinds[CAHeaderBase::eFileName], 4);
    EXPECT_EQ(kinds[CAHeaderBase::ePathName], 4);
    EXPECT_EQ(kinds[CAHeaderBase::eUnitHeader], 3);
    EXPECT_EQ(kinds[CAHeaderBase::eUser], 2);
    EXPECT_EQ(kinds[CAHeaderBase::eAddonTempl], 1);
    EXPECT_EQ(kinds[CAHeaderBase::eUnitData], 4);

    // Jobs free the file and keep the tables.
    EXPECT_TRUE(archive.CloseFile());
    EXPECT_FALSE(archive.IsOpen());
    EXPECT_EQ(archive.GetFileTable().size(), 3u);
    EXPECT_TRUE(archive.OpenFile(0));
    EXPECT_EQ(ReadUnit(archive, m_fixture.linked, 1), m_fixture.unit1);
}

TEST_F(VDBArchiveFileTest, LoadAndIsArchiveTellMissingLockedAndForeignFiles)
{
    WriteFixture(Path());
    {
        std::ofstream(Path("other.kza")) << "not an archive at all, just text that is long enough to be read";
    }
    CVDBArchive writer;
    ASSERT_TRUE(writer.Open(Path().c_str(), 0x10000C02)) << writer.GetLastErrorStr();
    WriteFixture(Path("free.kza"));

    struct Case
    {
        std::string path;
        bool isArchive;
        int reply;
        bool loads;
        int error;
    };
    const std::vector<Case> cases = {
        {Path("free.kza"), true, 0, true, 0},
        {Path(), true, 13, false, 13},
        {Path("missing.kza"), false, 2, false, 2},
        {Path("other.kza"), false, kez::kza::kNotArchive, false, kez::kza::kNotArchive},
    };
    for (const Case& c : cases) {
        int reply = -1;
        EXPECT_EQ(CVDBArchive::IsArchive(c.path.c_str(), &reply), c.isArchive) << c.path;
        EXPECT_EQ(reply, c.reply) << c.path;
        CVDBArchive archive;
        EXPECT_EQ(archive.Load(c.path.c_str(), 0x10000200), c.loads) << c.path;
        EXPECT_EQ(archive.GetLastError(), c.error) << c.path;
        EXPECT_EQ(archive.GetFileName(), c.path);
    }
    EXPECT_STREQ(CVDBArchive::GetDefaultExtension(), "kza");
}

TEST_F(VDBArchiveFileTest, RemovalFreesSpaceThatPackGivesBack)
{
    WriteFixture(Path());
    const auto fullSize = fs::file_size(Path());
    {
        CVDBArchive archive;
        ASSERT_TRUE(archive.Open(Path().c_str(), 0x10000C02));
        ASSERT_TRUE(archive.Remove(m_fixture.linked, 0));
        ASSERT_TRUE(archive.Close(false)) << archive.GetLastErrorStr();
    }
    CVDBArchive archive;
    ASSERT_TRUE(archive.Load(Path().c_str(), 0x10003C00));
    EXPECT_EQ(archive.GetFileTable().GetFile(m_fixture.linked), nullptr);
    EXPECT_TRUE(archive.HasFreeSpace());
    ASSERT_TRUE(archive.OpenFile(0));
    archive.GetSegments(true);
    EXPECT_FALSE(archive.GetFreeBlocks().empty());
    const auto removedSize = fs::file_size(Path());

    ASSERT_TRUE(archive.ReOpen(0x10000C02));
    ASSERT_TRUE(archive.Pack()) << archive.GetLastErrorStr();
    EXPECT_TRUE(archive.CloseFile());
    EXPECT_LT(fs::file_size(Path()), removedSize);
    EXPECT_LT(fs::file_size(Path()), fullSize);

    CVDBArchive packed;
    ASSERT_TRUE(packed.Load(Path().c_str(), 0x10003C00));
    EXPECT_FALSE(packed.HasFreeSpace());
    EXPECT_EQ(packed.GetFileTable().size(), 2u);
    EXPECT_EQ(packed.GetPathTable().size(), 4u);
}

TEST_F(VDBArchiveFileTest, SavingUnderAnotherNameCopiesTheContent)
{
    WriteFixture(Path());
    CVDBArchive archive;
    ASSERT_TRUE(archive.Load(Path().c_str(), 0x10000200));
    ASSERT_TRUE(archive.Save(Path("copy.kza").c_str())) << archive.GetLastErrorStr();
    archive.Close(true);
    CVDBArchive copy;
    ASSERT_TRUE(copy.Load(Path("copy.kza").c_str(), 0x10000200));
    EXPECT_EQ(copy.GetFileTable().size(), 3u);
    EXPECT_EQ(ReadUnit(copy, m_fixture.linked, 0), m_fixture.unit0);
    EXPECT_EQ(ReadUnit(copy, m_fixture.linked, 1), m_fixture.unit1);
}

TEST_F(VDBArchiveFileTest, ChangesNeedAnArchiveOpenedForWriting)
{
    WriteFixture(Path());
    CVDBArchive archive;
    ASSERT_TRUE(archive.Load(Path().c_str(), 0x10000200));
    EXPECT_FALSE(archive.Remove(m_fixture.linked, 0));
    EXPECT_EQ(archive.GetLastError(), kez::kza::kReadOnly);
    EXPECT_FALSE(archive.SetComment("no"));

    ASSERT_TRUE(archive.ReOpen(0x10020002));
    ASSERT_TRUE(archive.SetComment("a comment"));
    ASSERT_TRUE(archive.CloseFile()) << archive.GetLastErrorStr();
    CVDBArchive again;
    ASSERT_TRUE(again.Load(Path().c_str(), 0x10000200));
    EXPECT_EQ(again.GetComment(), "a comment");
    EXPECT_EQ(again.GetFileTable().size(), 3u);
}

TEST_F(VDBArchiveFileTest, AFileChangedSinceLoadingIsNotReadThroughOldTables)
{
    WriteFixture(Path());
    CVDBArchive reader;
    ASSERT_TRUE(reader.Load(Path().c_str(), 0x10000200));
    ASSERT_TRUE(reader.CloseFile());
    {
        CVDBArchive writer;
        ASSERT_TRUE(writer.Open(Path().c_str(), 0x10000C02)) << writer.GetLastErrorStr();
        ASSERT_TRUE(writer.Remove(m_fixture.plain, 0));
        ASSERT_TRUE(writer.Close(false));
    }
    EXPECT_FALSE(reader.OpenFile(0));
    EXPECT_EQ(reader.GetLastError(), kez::kza::kDamaged);
}

TEST_F(VDBArchiveFileTest, AProtectedArchiveOpensWithItsPasswordOnly)
{
    WriteFixture(Path(), "first secret");
    CRecordingArchive archive;
    ASSERT_TRUE(archive.Load(Path().c_str(), 0x10000400)) << archive.GetLastErrorStr();
    EXPECT_TRUE(archive.NeedPassword());
    EXPECT_EQ(archive.GetNumberEntries(), 3u);
    EXPECT_EQ(archive.GetFileTable().size(), 0u);
    CVPWD stored;
    EXPECT_FALSE(archive.GetPwd(stored));
    EXPECT_EQ(archive.GetExtendedHeader().Find(2), nullptr);

    EXPECT_FALSE(archive.Approve("wrong"));
    EXPECT_EQ(archive.GetLastError(), kez::kza::kWrongPassword);
    EXPECT_EQ(archive.GetFileTable().size(), 0u);
    ASSERT_TRUE(archive.Approve("first secret")) << archive.GetLastErrorStr();
    EXPECT_EQ(archive.GetFileTable().size(), 3u);
    EXPECT_EQ(archive.GetUserNameMfc(), "alice");
    ASSERT_TRUE(archive.OpenFile(0));
    EXPECT_EQ(ReadUnit(archive, m_fixture.linked, 0), m_fixture.unit0);
    archive.CloseFile();

    // A new password: the old one is refused afterwards.
    ASSERT_TRUE(archive.ReOpen(0x10020002));
    ASSERT_TRUE(archive.SetCrypted("second secret"));
    ASSERT_TRUE(archive.CloseFile()) << archive.GetLastErrorStr();
    CRecordingArchive again;
    ASSERT_TRUE(again.Load(Path().c_str(), 0x10000200));
    EXPECT_FALSE(again.Approve("first secret"));
    EXPECT_TRUE(again.Approve("second secret"));
    EXPECT_EQ(again.GetComment(), "N/A");

    for (const auto* texts : {&archive.m_texts, &again.m_texts})
        for (const std::string& text : *texts) {
            EXPECT_EQ(text.find("secret"), std::string::npos) << text;
            EXPECT_EQ(text.find("wrong"), std::string::npos) << text;
        }
    EXPECT_FALSE(again.m_texts.empty());

    // Protection switched off.
    ASSERT_TRUE(again.ReOpen(0x10020002));
    ASSERT_TRUE(again.SetCrypted(""));
    ASSERT_TRUE(again.CloseFile()) << again.GetLastErrorStr();
    CVDBArchive plain;
    ASSERT_TRUE(plain.Load(Path().c_str(), 0x10000200));
    EXPECT_FALSE(plain.NeedPassword());
    EXPECT_EQ(plain.GetFileTable().size(), 3u);
}

TEST_F(VDBArchiveFileTest, LoadingReportsItsPhaseAndStopsWhenTheCallbackSaysSo)
{
    WriteFixture(Path());
    CRecordingArchive archive;
    ASSERT_TRUE(archive.Load(Path().c_str(), 0x10000200));
    ASSERT_FALSE(archive.m_notified.empty());
    EXPECT_NE(archive.m_notified.front() & CVDBArchive::eNotifyLoading, 0u);

    archive.m_answer = false;
    EXPECT_FALSE(archive.Load(Path().c_str(), 0x10000200));
    EXPECT_EQ(archive.GetLastError(), CVDBArchive::eErrAborted);
    EXPECT_FALSE(archive.IsOpen());
}

} // namespace
