/*
 * Checks the archive class that forwards library callbacks to a receiver, the texts made from
 * notification flags, and the list of recent archive folders in the registry. RecordingReceiver
 * logs each call and gives preset answers, so the tests see both the order of calls and which
 * answers are passed on. The folder tests use real folders, because reading the list filters by
 * what is on disk, and they delete the registry key before and after each test.
 */
#include "base/archives/VQZMArchive.h"

#include "base/platform/win/Registry.h"
#include "base/utilities/RegistryAccess.h"
#include "base/utilities/RegistryUtilityCU.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

class TestEntry : public CAFileNameBase
{
public:
    int GetARObjectType() const noexcept override { return eFileName; }
    const std::string& Name() const noexcept override { return m_name; }
    CUUID GetUuid() const noexcept override { return CUUID(); }
    std::uint16_t GetType() const noexcept override { return 5; }
    CUUID GetFolder() const noexcept override { return CUUID(); }

private:
    std::string m_name = "notes.txt";
};

// Records every call and answers as set.
class RecordingReceiver : public IVQZMArchiveUpdateReceiver
{
public:
    bool IsAborted() override
    {
        calls.push_back("IsAborted");
        return aborted;
    }
    void OnNotify(CAFileNameBase* entry, std::uint32_t flags) override
    {
        calls.push_back("OnNotify");
        lastEntry = entry;
        lastFlags = flags;
    }
    GUID DoDuplicateSelect(const std::vector<GUID>& guids) override
    {
        calls.push_back("DoDuplicateSelect");
        duplicates = guids;
        return keep;
    }
    std::uint32_t OnFileError(CAFileNameBase* entry, std::uint32_t flags) override
    {
        calls.push_back("OnFileError");
        lastEntry = entry;
        lastFlags = flags;
        return fileErrorAnswer;
    }
    std::uint32_t OnRestore(CAFileNameBase* entry, std::uint32_t flags) override
    {
        calls.push_back("OnRestore");
        lastEntry = entry;
        lastFlags = flags;
        // Neither 1 nor 2, the answers expected from the archive's OnRestore, so a 7 passed on
        // would show up.
        return 7;
    }

    std::vector<std::string> calls;
    bool aborted = false;
    CAFileNameBase* lastEntry = nullptr;
    std::uint32_t lastFlags = 0;
    std::vector<GUID> duplicates;
    GUID keep = CUUID(42);
    std::uint32_t fileErrorAnswer = 0;
};

TEST(VQZMArchiveTest, CallbacksGoToTheReceiver)
{
    RecordingReceiver receiver;
    TestEntry entry;
    // The cast gives the null its pointer type, which selects the constructor.
    CVQZMArchive archive(&receiver, static_cast<CKezDbI*>(nullptr), false);

    EXPECT_TRUE(archive.OnNotify(&entry, 0x02000000));
    EXPECT_EQ(receiver.calls, (std::vector<std::string>{"IsAborted", "OnNotify"}));
    EXPECT_EQ(receiver.lastEntry, &entry);
    EXPECT_EQ(receiver.lastFlags, 0x02000000u);

    // An abort stops the library before the receiver hears of the notification.
    receiver.calls.clear();
    receiver.aborted = true;
    EXPECT_FALSE(archive.OnNotify(&entry, 0x04000000));
    EXPECT_EQ(receiver.calls, (std::vector<std::string>{"IsAborted"}));

    const std::vector<GUID> guids = {CUUID(1), CUUID(2)};
    EXPECT_EQ(CUUID(archive.DoDuplicateSelect(guids)), CUUID(42));
    EXPECT_EQ(receiver.duplicates.size(), 2u);

    // Here the receiver's own answer goes back to the library: eNotifyRetry is 0x800.
    receiver.fileErrorAnswer = CVDBArchive::eNotifyRetry;
    EXPECT_EQ(archive.OnFileError(&entry, 0x40000000), 0x800u);
    EXPECT_EQ(receiver.lastFlags, 0x40000000u);
}

TEST(VQZMArchiveTest, RestoreAnswersTheFlagOfConstructionForEveryEntry)
{
    for (const bool overwrite : {false, true}) {
        RecordingReceiver receiver;
        TestEntry entry;
        CVQZMArchive archive(&receiver, static_cast<CKezDbI*>(nullptr), overwrite);
        EXPECT_EQ(archive.IsOverwrite(), overwrite);
        // The words include 1, 2 and one with all bits set, so the answer can depend only on the
        // constructor flag. The receiver is told but cannot change it.
        for (const std::uint32_t flags : {0u, 0x1u, 0x2u, 0x00800000u, 0xFFFFFFFFu}) {
            receiver.calls.clear();
            EXPECT_EQ(archive.OnRestore(&entry, flags), overwrite ? 1u : 2u) << flags;
            EXPECT_EQ(receiver.calls, (std::vector<std::string>{"OnRestore"}));
            EXPECT_EQ(receiver.lastFlags, flags);
        }
    }
}

// Several names can appear, but only one phase. If more than one phase bit is set, the first of
// building tree, checksum, writing, loading, restoring and restored wins: 0x12000000 holds writing
// and calc_crc and gives Calculating checksum. The filedata bit has a name but no phase text.
TEST(VQZMArchiveTest, FlagWordTexts)
{
    const std::string all = "writing|loading|build_tree|filedata|restoring|restored|calc_crc|overwrite|skip|abort|"
                            "nofile|mismatch|identical|older|newer|duplicate|nospace|retry|all|sub|ask|error|notify";
    // For example, 0x02000021 is 0x02000000 for writing plus 0x21 for overwrite and identical.
    const struct
    {
        std::uint32_t flags;
        std::string names;
        std::string phase;
    } cases[] = {
        {0, "", ""},
        {0x100, "", ""},      // bit 8 has no name
        {0x000FF000, "", ""}, // nor have bits 12 to 19
        {0xFFFFFFFF, all, "Building tree"},
        {0x02000021, "writing|overwrite|identical", "Writing"},
        {0x10400000, "build_tree|calc_crc", "Building tree"},
        {0x12000000, "writing|calc_crc", "Calculating checksum"},
        {0x06000000, "writing|loading", "Writing"},
        {0x04800000, "loading|restoring", "Loading"},
        {0x08800000, "restoring|restored", "Restoring"},
        {0x08000000, "restored", "Restored"},
        {0x01000000, "filedata", ""},
        {0x80000a00, "duplicate|retry|notify", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CVQZMArchive::GetNotifyFlagNames(c.flags), c.names) << std::hex << c.flags;
        EXPECT_EQ(CVQZMArchive::GetNotifyPhaseText(c.flags), c.phase) << std::hex << c.flags;
        // Starts with text, so an empty phase must clear the string.
        std::wstring wide = L"old";
        CVQZMArchive::GetNotifyFlagsText(c.flags, wide);
        EXPECT_EQ(wide, std::wstring(c.phase.begin(), c.phase.end())) << std::hex << c.flags;
    }
}

TEST(VQZMArchiveTest, ExtensionIsTheLibrarys)
{
    EXPECT_EQ(g_strArchiveExtension, L"kza");
}

class ArchiveFoldersLruTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Covers a run that ended before its TearDown; old entries would change the order and the
        // count.
        SHDeleteKeyW(HKEY_CURRENT_USER, Key().c_str());
        dir = kez::test::TestEnvironment::MakeTempDir("lru");
    }
    void TearDown() override { SHDeleteKeyW(HKEY_CURRENT_USER, Key().c_str()); }

    static std::wstring Key() { return GetRegistryRootKeyPath() + kArchiveFoldersLruKey; }
    // Reads the values named 0, 1, 2 and so on up to their count, so a gap in the numbering shows
    // in the comparison.
    static std::vector<std::wstring> Stored()
    {
        CRegistryUtilityCU key(Key());
        std::vector<std::wstring> values;
        const DWORD count = key.NoOfValues(false, false);
        for (DWORD i = 0; i < count; ++i)
            values.push_back(key.GetString(std::to_wstring(i), L"<missing>", false, false, false));
        return values;
    }
    // With make false the path is built without creating the folder; a removed folder would
    // otherwise come back.
    std::wstring Folder(const std::string& name, bool make = true) const
    {
        const fs::path path = dir / name;
        if (make)
            fs::create_directories(path);
        return path.wstring();
    }

    fs::path dir;
};

TEST_F(ArchiveFoldersLruTest, AddingPutsTheFolderFirstOnce)
{
    AddArchiveFolderToLRU(L"/srv/a");
    AddArchiveFolderToLRU(L"/srv/b");
    AddArchiveFolderToLRU(L"/srv/c");
    EXPECT_EQ(Stored(), (std::vector<std::wstring>{L"/srv/c", L"/srv/b", L"/srv/a"}));

    // The same folder in other letters moves to the front with its new spelling.
    AddArchiveFolderToLRU(L"/SRV/A");
    EXPECT_EQ(Stored(), (std::vector<std::wstring>{L"/SRV/A", L"/srv/c", L"/srv/b"}));

    // With three entries stored already, 30 more make 33, and the cap of 30 drops the last three.
    for (int i = 0; i < 30; ++i)
        AddArchiveFolderToLRU(L"/srv/n" + std::to_wstring(i));
    const std::vector<std::wstring> stored = Stored();
    ASSERT_EQ(stored.size(), 30u);
    EXPECT_EQ(stored.front(), L"/srv/n29");
    EXPECT_EQ(stored.back(), L"/srv/n0"); // the three older ones dropped
}

TEST_F(ArchiveFoldersLruTest, ReadingTakesUsableFoldersUpToOneBeyondTheLimit)
{
    // Counts down so that f0 is added last and heads the list.
    for (int i = 14; i >= 0; --i)
        AddArchiveFolderToLRU(Folder("f" + std::to_string(i)));
    std::vector<std::wstring> folders = {L"stale"};
    GetArchiveFoldersFromLRU(folders, false, 10);
    // A limit of 10 gives 11 folders, f0 to f10, and the old content of the vector is replaced.
    ASSERT_EQ(folders.size(), 11u);
    EXPECT_EQ(folders.front(), Folder("f0", false));
    EXPECT_EQ(folders.back(), Folder("f10", false));

    // A folder that is gone, a relative one and a read-only one are skipped and stay stored.
    fs::remove(Folder("f1", false));
    fs::permissions(Folder("f2", false), fs::perms::owner_read | fs::perms::owner_exec);
    AddArchiveFolderToLRU(L"relative/path");
    // With false, the read-only f2 still counts. The relative path and the missing f1 are passed
    // over, so limit 3 gives f0, f2, f3 and f4.
    GetArchiveFoldersFromLRU(folders, false, 3);
    EXPECT_EQ(folders, (std::vector<std::wstring>{Folder("f0", false), Folder("f2", false), Folder("f3", false),
                                                  Folder("f4", false)}));
    // With true, f2 drops out as well and f5 moves up.
    GetArchiveFoldersFromLRU(folders, true, 3);
    // The superuser may write anywhere.
    if (::geteuid() != 0) {
        EXPECT_EQ(folders, (std::vector<std::wstring>{Folder("f0", false), Folder("f3", false), Folder("f4", false),
                                                      Folder("f5", false)}));
    }
    // The 15 folders and the relative path: reading deletes no entries.
    EXPECT_EQ(Stored().size(), 16u);
    fs::permissions(Folder("f2", false), fs::perms::owner_all);
}

// SetUp has deleted the key, and the vector must still be emptied.
TEST_F(ArchiveFoldersLruTest, NoKeyGivesNoFolders)
{
    std::vector<std::wstring> folders = {L"stale"};
    GetArchiveFoldersFromLRU(folders, true, 10);
    EXPECT_TRUE(folders.empty());
}

} // namespace
