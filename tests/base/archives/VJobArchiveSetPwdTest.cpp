/*
 * Checks how a job sets, changes and removes an archive's password. Archive writes a new archive,
 * SetPwd runs one job on a handle and returns the posted result, and ProtectionOf loads the file
 * anew to see which password opens it. The result is 0 on success, kRefused for a wrong old
 * password, or a library error; a stopped job gives none.
 */
#include "support/ArchiveJobs.h"

#include "base/abstractdata/VJobMessageArchivePwdSet.h"
#include "base/archives/VJobArchiveSetPwd.h"

#include <gtest/gtest.h>

namespace {

using namespace kez::test;

const CUUID kFile("E0000000-0000-0000-0000000000000001");

// What a fresh reader of the file sees: "" for no protection, else whether password opens it.
struct Protection
{
    bool needsPassword;
    bool opensWith;
};

// NeedPassword is asked before Approve, so it describes the archive as loaded. The file table is
// searched only if the password was accepted.
Protection ProtectionOf(const std::string& path, const char* password)
{
    CVDBArchive archive;
    EXPECT_TRUE(archive.Load(path.c_str(), CVDBArchive::eModeContent));
    const bool needs = archive.NeedPassword();
    const bool opens = archive.Approve(password) && archive.GetFileTable()[kFile] != nullptr;
    return {needs, opens};
}

class VJobArchiveSetPwdTest : public ::testing::Test
{
protected:
    void SetUp() override { m_dir = TestEnvironment::MakeTempDir("pwd"); }

    // Each call uses a new name, a0.kza, then a1.kza, so the cases of a loop do not share a file.
    std::string Archive(const char* password)
    {
        ArchiveContent content;
        content.model.files = {FileRecord(kFile, 5, "a.txt", 1, CUUID())};
        const std::string path = (m_dir / ("a" + std::to_string(m_count++) + ".kza")).string();
        EXPECT_TRUE(content.Write(path, password));
        return path;
    }

    // The result posted, or nullopt when only the finished message came.
    std::optional<std::int32_t> SetPwd(TestArchiveHandle& handle, const wchar_t* newPassword,
                                       const wchar_t* oldPassword, int stopAfter = -1)
    {
        TestJobOwner owner(&handle);
        owner.m_stopAfter = stopAfter;
        JobReceiver receiver;
        // The archive changed is the one behind handle. These path parts do not name it; store.kza
        // only has to come back in the message.
        CVJobArchiveSetPwd job(SFilePathParts(L"/data", L"store.kza", true), 31, receiver.Hwnd(), nullptr, newPassword,
                               oldPassword);
        owner.Run(&job);
        // Both passwords must be gone from the job after every outcome, refusals and stops
        // included. The job is on the stack, so its members can still be read here.
        EXPECT_TRUE(job.m_NewPassword.IsEmpty());
        EXPECT_TRUE(job.m_OldPassword.IsEmpty());
        EXPECT_FALSE(handle.GetArchive().IsOpen());
        auto messages = receiver.Take();
        // A job that ran through posts type 22 and then 0; any other count becomes nullopt.
        if (messages.size() != 2)
            return std::nullopt;
        EXPECT_EQ(JobReceiver::Types(messages), (std::vector<std::uint32_t>{22, 0}));
        const auto* set = dynamic_cast<const CVJobMessageArchivePwdSet*>(messages[0].get());
        EXPECT_NE(set, nullptr);
        EXPECT_EQ(set->m_uiJobType, 31u);
        EXPECT_EQ(set->m_ArchiveFileName, L"store.kza");
        return set->m_iResult;
    }

    std::filesystem::path m_dir;
    int m_count = 0;
};

TEST_F(VJobArchiveSetPwdTest, PasswordIsSetChangedAndRemoved)
{
    struct Case
    {
        const char* name;
        const char* before;
        const wchar_t* newPassword;
        const wchar_t* oldPassword;
        std::int32_t result;
        const char* after; // the password that opens the file afterwards; "" none
    };
    // In the first case U+00E9 must reach the archive as UTF-8, the bytes C3 A9, or the password
    // would not open it. In the last, the old password is wrong, so old must still open the file.
    const std::vector<Case> cases = {
        {"set", nullptr, L"s\u00e9same", L"", 0, "s\xc3\xa9same"},
        {"changed", "old", L"new", L"old", 0, "new"},
        {"removed", "old", L"", L"old", 0, ""},
        {"wrong old password", "old", L"new", L"guess", CVJobArchiveSetPwd::kRefused, "old"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = Archive(c.before);
        TestArchiveHandle handle(path);
        EXPECT_EQ(SetPwd(handle, c.newPassword, c.oldPassword), c.result);
        const Protection protection = ProtectionOf(path, c.after);
        EXPECT_EQ(protection.needsPassword, *c.after != '\0');
        EXPECT_TRUE(protection.opensWith);
        if (*c.after != '\0') {
            EXPECT_FALSE(ProtectionOf(path, "guess").opensWith);
        }
    }
}

// Loading with the password does not replace the old password argument: guess is still refused.
// The refusal leaves the handle usable for the second job.
TEST_F(VJobArchiveSetPwdTest, AnArchiveLoadedWithItsPasswordTakesTheChange)
{
    const std::string path = Archive("old");
    TestArchiveHandle handle(path, "old");
    ASSERT_TRUE(handle.LoadToLevel(3, false));
    EXPECT_EQ(SetPwd(handle, L"new", L"guess"), CVJobArchiveSetPwd::kRefused);
    EXPECT_EQ(SetPwd(handle, L"new", L"old"), 0);
    EXPECT_TRUE(ProtectionOf(path, "new").opensWith);
    EXPECT_EQ(handle.GetLoadLevel(), 3);
}

TEST_F(VJobArchiveSetPwdTest, ALockedOrMissingArchiveGivesTheLibraryError)
{
    const std::string path = Archive("old");
    {
        // Another writer holds the archive (the locks are per open file description).
        CVDBArchive writer;
        ASSERT_TRUE(writer.Open(path.c_str(), CVDBArchive::eModeContent | CVDBArchive::eModeWritable));
        TestArchiveHandle handle(path);
        EXPECT_EQ(SetPwd(handle, L"new", L"old"), CVDBArchive::eErrInUse);
    }
    // Loaded once the writer is gone, to show that the failed attempt changed nothing.
    EXPECT_TRUE(ProtectionOf(path, "old").opensWith);

    TestArchiveHandle missing(path + ".none");
    const std::optional<std::int32_t> result = SetPwd(missing, L"new", L"old");
    // The exact code is left open, but it must be posted and differ from 0.
    ASSERT_TRUE(result.has_value());
    EXPECT_NE(*result, 0);
}

TEST_F(VJobArchiveSetPwdTest, AStopPostsNothingAndLeavesThePassword)
{
    for (const int stopAfter : {0, 1}) {
        SCOPED_TRACE(stopAfter);
        const std::string path = Archive("old");
        TestArchiveHandle handle(path);
        EXPECT_EQ(SetPwd(handle, L"new", L"old", stopAfter), std::nullopt);
        EXPECT_TRUE(ProtectionOf(path, "old").opensWith);
    }
}

} // namespace
