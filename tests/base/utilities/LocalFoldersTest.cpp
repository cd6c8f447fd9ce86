#include "base/utilities/LocalFolders.h"

#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

void WriteFile(const fs::path& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

std::set<std::string> Entries(const fs::path& folder)
{
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

// Points $XDG_DATA_HOME at a folder of the test's own, which does not exist yet.
class LocalFoldersTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (const char* value = std::getenv("XDG_DATA_HOME"))
            m_saved = value;
        m_root = kez::test::TestEnvironment::MakeTempDir("folders");
        SetDataHome(m_root / "data");
    }

    void TearDown() override
    {
        if (m_saved)
            ::setenv("XDG_DATA_HOME", m_saved->c_str(), 1);
        else
            ::unsetenv("XDG_DATA_HOME");
    }

    static void SetDataHome(const fs::path& folder) { ::setenv("XDG_DATA_HOME", folder.c_str(), 1); }

    fs::path m_root;
    std::optional<std::string> m_saved;
};

} // namespace

TEST_F(LocalFoldersTest, DataFolderIsMadeOnDemandAndPrivate)
{
    EXPECT_EQ(GetLocalDataSubfolder(), L"kez-qz-manager");

    std::wstring folder = L"stale";
    ASSERT_TRUE(GetLocalDataFolder(folder));
    const fs::path expected = m_root / "data" / "kez-qz-manager";
    EXPECT_EQ(folder, expected.wstring()) << "no trailing separator";
    ASSERT_TRUE(fs::is_directory(expected));
    EXPECT_EQ(fs::status(expected).permissions(), fs::perms::owner_all);
    EXPECT_EQ(fs::status(m_root / "data").permissions(), fs::perms::owner_all);

    std::wstring again;
    ASSERT_TRUE(GetLocalDataFolder(again));
    EXPECT_EQ(again, folder);
}

TEST_F(LocalFoldersTest, LogFilesFolderAddsExactlyThatFolder)
{
    const fs::path data = m_root / "data" / "kez-qz-manager";
    fs::create_directories(data);
    WriteFile(data / "Kez QZ Manager - Events.log", "x");

    std::wstring folder;
    ASSERT_TRUE(GetLogFilesFolder(folder));
    EXPECT_EQ(folder, (data / "LogFiles").wstring());
    EXPECT_EQ(Entries(data), (std::set<std::string>{"Kez QZ Manager - Events.log", "LogFiles"}));
    EXPECT_EQ(Entries(m_root / "data"), std::set<std::string>{"kez-qz-manager"});

    std::wstring again;
    ASSERT_TRUE(GetLogFilesFolder(again));
    EXPECT_EQ(again, folder);
}

TEST_F(LocalFoldersTest, FailuresLeaveAnEmptyText)
{
    struct Case
    {
        const char* what;
        // Makes the case's obstacle below root and returns the data home to use.
        fs::path (*prepare)(const fs::path& root);
        bool dataFolder;
    };
    const std::vector<Case> cases = {
        {"data home below a file",
         [](const fs::path& root) {
             WriteFile(root / "file", "x");
             return root / "file" / "data";
         },
         false},
        {"a file in the data folder's place",
         [](const fs::path& root) {
             fs::create_directory(root / "home1");
             WriteFile(root / "home1" / "kez-qz-manager", "x");
             return root / "home1";
         },
         false},
        {"a file in the log folder's place",
         [](const fs::path& root) {
             fs::create_directories(root / "home2" / "kez-qz-manager");
             WriteFile(root / "home2" / "kez-qz-manager" / "LogFiles", "x");
             return root / "home2";
         },
         true},
    };
    for (const Case& c : cases) {
        SetDataHome(c.prepare(m_root));
        std::wstring data = L"stale";
        std::wstring logs = L"stale";
        EXPECT_EQ(GetLocalDataFolder(data), c.dataFolder) << c.what;
        EXPECT_EQ(data.empty(), !c.dataFolder) << c.what;
        EXPECT_FALSE(GetLogFilesFolder(logs)) << c.what;
        EXPECT_EQ(logs, L"") << c.what;
    }
}

TEST_F(LocalFoldersTest, SpecialFoldersMapToTheUsersFolders)
{
    const auto env = [](const char* name) { return fs::path(std::getenv(name)).wstring(); };
    struct Case
    {
        int id;
        std::wstring expected;
    };
    const std::vector<Case> existing = {
        {CSIDL_APPDATA, env("XDG_CONFIG_HOME")},
        {CSIDL_INTERNET_CACHE, env("XDG_CACHE_HOME")},
        {CSIDL_COMMON_APPDATA, env("KEZ_LOCAL_MACHINE_DIR")},
        {CSIDL_PROFILE, env("HOME")},
        {CSIDL_PERSONAL, env("HOME")},
    };
    for (const Case& c : existing) {
        std::wstring folder;
        EXPECT_TRUE(GetSpecialFolderPath(folder, c.id, false)) << c.id;
        EXPECT_EQ(folder, c.expected) << c.id;
    }

    // The test's data home does not exist yet.
    const fs::path dataHome = m_root / "data";
    std::wstring folder = L"stale";
    EXPECT_FALSE(GetSpecialFolderPath(folder, CSIDL_LOCAL_APPDATA, false));
    EXPECT_EQ(folder, L"");
    EXPECT_FALSE(fs::exists(dataHome));
    EXPECT_TRUE(GetSpecialFolderPath(folder, CSIDL_LOCAL_APPDATA | CSIDL_FLAG_CREATE, false));
    EXPECT_EQ(folder, dataHome.wstring());
    EXPECT_TRUE(fs::is_directory(dataHome));

    SetDataHome(m_root / "other");
    EXPECT_TRUE(GetSpecialFolderPath(folder, CSIDL_LOCAL_APPDATA, true));
    EXPECT_TRUE(fs::is_directory(m_root / "other"));

    EXPECT_FALSE(GetSpecialFolderPath(folder, 0x0099, true)) << "an id without a folder here";
    EXPECT_EQ(folder, L"");
}

TEST_F(LocalFoldersTest, FileVersionFromTheVersionEntry)
{
    struct Case
    {
        std::optional<std::string> versionFile;
        bool found;
        WORD parts[4];
        DBVERSION version;
    };
    const std::vector<Case> cases = {
        {"FileVersion=5.6.7.8\n", true, {5, 6, 7, 8}, DBVERSION(5, 6, 7, 8, false)},
        {"FileVersion=1, 2, 3, 4\n", true, {1, 2, 3, 4}, DBVERSION(1, 2, 3, 4, false)},
        {"FileVersion=300.6.7.8\n", true, {300, 6, 7, 8}, DBVERSION(44, 6, 7, 8, false)},
        {"FileVersion=65535.65535.65535.65535\n",
         true,
         {65535, 65535, 65535, 65535},
         DBVERSION(255, 255, 65535, 65535, false)},
        {"FileVersion=2.1\n", true, {2, 1, 0, 0}, DBVERSION(2, 1, 0, 0, false)},
        {"FileVersion=70000.1.2.3\n", false, {}, DBVERSION()},
        {"FileVersion=1.2.3.4.5\n", false, {}, DBVERSION()},
        {"FileVersion=1..3\n", false, {}, DBVERSION()},
        {"FileVersion=1.2 beta\n", false, {}, DBVERSION()},
        {"FileVersion=\n", false, {}, DBVERSION()},
        {"ProductVersion=1.2.3.4\n", false, {}, DBVERSION()},
        {std::nullopt, false, {}, DBVERSION()},
    };
    int index = 0;
    for (const Case& c : cases) {
        const fs::path file = m_root / ("program" + std::to_string(index++));
        WriteFile(file, "not an ELF file");
        if (c.versionFile)
            WriteFile(file.string() + ".version", *c.versionFile);
        const std::string what = c.versionFile.value_or("no version file");

        WORD parts[4] = {9, 9, 9, 9};
        EXPECT_EQ(GetFileVersion(file.wstring(), parts[0], parts[1], parts[2], parts[3]), c.found) << what;
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(parts[i], c.parts[i]) << what << " part " << i;

        DBVERSION version(1, 1, 1, 1, true);
        EXPECT_EQ(GetFileVersion(file.wstring(), version), c.found) << what;
        EXPECT_EQ(version, c.version) << what << " gives " << version.ToString(false);
    }
}
