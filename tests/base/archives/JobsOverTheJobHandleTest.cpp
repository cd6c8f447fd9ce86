#include "support/ArchiveJobs.h"

#include "base/abstractdata/VJobMessageArchiveFileProp.h"
#include "base/abstractdata/VJobMessageArchivePwdSet.h"
#include "base/abstractdata/VJobMessageCommentSet.h"
#include "base/abstractdata/VJobMessageCompressed.h"
#include "base/archives/VDBArchiveForJobs.h"
#include "base/archives/VJobArchiveCompress.h"
#include "base/archives/VJobArchiveExportUnit.h"
#include "base/archives/VJobArchiveGetFileProp.h"
#include "base/archives/VJobArchiveGetFileTokens.h"
#include "base/archives/VJobArchiveGetSegments.h"
#include "base/archives/VJobArchiveSetComment.h"
#include "base/archives/VJobArchiveSetPwd.h"
#include "base/platform/kezdbi/FileToken.h"
#include "base/utilities/TextConversion.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace kez::test;

const CUUID kFile("E0000000-0000-0000-0000000000000001");

// The jobs one after another over the job handle the job manager keeps for an archive; the
// reading jobs leave the archive file open for the next one.
TEST(JobsOverTheJobHandle, EachJobPostsWhatItReads)
{
    const auto dir = TestEnvironment::MakeTempDir("handle");
    const std::string path = (dir / "store.kza").string();
    ArchiveContent content;
    auto file = FileRecord(kFile, 5, "a.txt", 3, CUUID());
    file.units = {UnitRecord(1, "tokens", true)};
    TOK::CTokenWriter writer;
    writer.Open(TOK::tokDocument);
    writer.Close(TOK::tokDocument);
    content.units[{kFile, 0}] = writer.Bytes();
    content.model.files = {file};
    ASSERT_TRUE(content.Write(path));

    CVDBArchiveForJobs handle;
    handle.SetFileName(path);
    TestJobOwner owner(&handle);
    JobReceiver receiver;
    const SFilePathParts parts(kez::utils::FromUtf8(dir.string()), L"store.kza", true);
    const HWND hwnd = receiver.Hwnd();
    struct Case
    {
        const char* name;
        std::function<CVJobArchive*()> make;
        std::vector<std::uint32_t> types;
    };
    const std::vector<Case> cases = {
        {"properties",
         [&] {
             return new CVJobArchiveGetFileProp(parts, hwnd, nullptr, {{kFile, 5}});
         },
         {17, 0}},
        {"tokens", [&] { return new CVJobArchiveGetFileTokens(parts, 9, hwnd, nullptr, {kFile}, 0, 10); }, {18, 0}},
        {"export",
         [&] {
             return new CVJobArchiveExportUnit(parts, hwnd, nullptr, {kFile}, 0,
                                               kez::utils::FromUtf8((dir / "unit.bin").string()));
         },
         {23, 0}},
        {"segments", [&] { return new CVJobArchiveGetSegments(parts, hwnd, nullptr); }, {2, 11, 21, 0}},
        {"comment", [&] { return new CVJobArchiveSetComment(parts, 9, hwnd, nullptr, L"note"); }, {2, 13, 0}},
        {"compress", [&] { return new CVJobArchiveCompress(parts, 9, hwnd); }, {2, 12, 0}},
        {"password", [&] { return new CVJobArchiveSetPwd(parts, 9, hwnd, nullptr, L"secret", L""); }, {22, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<CVJobArchive> job(c.make());
        owner.Run(job.get());
        const auto messages = receiver.Take();
        EXPECT_EQ(JobReceiver::Types(messages), c.types);
        for (const auto& message : messages) {
            if (const auto* set = dynamic_cast<const CVJobMessageCommentSet*>(message.get())) {
                EXPECT_TRUE(set->m_bSet);
            }
            if (const auto* packed = dynamic_cast<const CVJobMessageCompressed*>(message.get())) {
                EXPECT_TRUE(packed->m_bPacked);
            }
            if (const auto* pwd = dynamic_cast<const CVJobMessageArchivePwdSet*>(message.get())) {
                EXPECT_EQ(pwd->m_iResult, 0);
            }
            if (const auto* prop = dynamic_cast<const CVJobMessageArchiveFileProp*>(message.get())) {
                EXPECT_EQ(prop->m_Prop.m_Uuid, kFile);
            }
        }
    }
    CVDBArchive archive;
    ASSERT_TRUE(archive.Load(path.c_str(), CVDBArchive::eModeContent));
    EXPECT_TRUE(archive.NeedPassword());
    EXPECT_TRUE(archive.Approve("secret"));
    EXPECT_EQ(archive.GetComment(), "note");
}

} // namespace
