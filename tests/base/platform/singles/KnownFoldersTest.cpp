/*
 * Checks where the application's per-user and machine folders are looked up and how they are
 * created with access for their owner alone. The lookups are steered through environment
 * variables, which ScopedEnvironment sets and puts back; as the environment belongs to the whole
 * process, these tests must not run side by side in threads. A lookup called with false is
 * expected only to compute a path, while one called with true also creates the folder. The later
 * tests work in a temporary folder of their own and change modes there to force a refusal or a
 * fallback.
 */
#include "base/platform/singles/KnownFolders.h"

#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Sets or clears environment variables for one test and restores them afterwards.
class ScopedEnvironment
{
public:
    ~ScopedEnvironment()
    {
        // Undone in reverse, so that a variable set twice ends with its first value: if it held X
        // and was set to A and then B, the saved values are X and A, and going backwards writes A
        // first and X last.
        for (auto it = m_saved.rbegin(); it != m_saved.rend(); ++it) {
            if (it->second)
                ::setenv(it->first.c_str(), it->second->c_str(), 1);
            else
                ::unsetenv(it->first.c_str());
        }
    }

    // No value removes the variable, whereas an empty string leaves it set but empty; the lookups
    // are tested with both.
    void Set(const std::string& name, const std::optional<std::string>& value)
    {
        const char* old = std::getenv(name.c_str());
        // The old value is copied into a string before the change, since setenv or unsetenv may
        // invalidate the pointer getenv returned.
        m_saved.emplace_back(name, old != nullptr ? std::optional<std::string>(old) : std::nullopt);
        if (value)
            ::setenv(name.c_str(), value->c_str(), 1);
        else
            ::unsetenv(name.c_str());
    }

private:
    // Name and former value in the order of the Set calls; no value means the variable did not
    // exist and is to be removed again.
    std::vector<std::pair<std::string, std::optional<std::string>>> m_saved;
};

// Uses lstat, so a symbolic link would be judged by itself and not by its target. The mask drops
// the file type and keeps the permission bits together with setuid, setgid and sticky. If lstat
// fails, the failure is recorded and the result is 0.
mode_t ModeOf(const fs::path& path)
{
    struct stat info = {};
    EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
    return info.st_mode & 07777;
}

// The explicit chmod is needed because the umask narrows what create_directories makes: with a
// umask of 022 a folder meant to be 0777 would end up as 0755.
void MakeFolder(const fs::path& path, mode_t mode)
{
    fs::create_directories(path);
    ASSERT_EQ(::chmod(path.c_str(), mode), 0);
}

struct FolderCase
{
    const char* name;
    std::vector<std::pair<std::string, std::optional<std::string>>> environment;
    fs::path (*lookup)();
    std::string expected; // "~" stands for $HOME
};

// The table holds plain function pointers without parameters, so these wrappers fix the argument
// to false; looking up paths such as /x/data must not try to create them.
fs::path DataFolder()
{
    return KezSingles::GetUserDataFolder(false);
}
fs::path LogFolder()
{
    return KezSingles::GetUserLogFilesFolder(false);
}
fs::path NamingRoot()
{
    return KezSingles::GetNamingRoot(false);
}
fs::path RegistryFile()
{
    return KezSingles::GetUserRegistryFile(false);
}

} // namespace

TEST(KnownFoldersTest, EnvironmentOverridesAndDefaults)
{
    const std::vector<FolderCase> cases = {
        {"data from XDG_DATA_HOME", {{"XDG_DATA_HOME", "/x/data"}}, DataFolder, "/x/data/kez-qz-manager"},
        {"data default", {{"XDG_DATA_HOME", std::nullopt}}, DataFolder, "~/.local/share/kez-qz-manager"},
        {"relative XDG_DATA_HOME ignored",
         {{"XDG_DATA_HOME", "rel/data"}},
         DataFolder,
         "~/.local/share/kez-qz-manager"},
        {"empty XDG_DATA_HOME ignored", {{"XDG_DATA_HOME", ""}}, DataFolder, "~/.local/share/kez-qz-manager"},
        {"log files", {{"XDG_DATA_HOME", "/x/data"}}, LogFolder, "/x/data/kez-qz-manager/LogFiles"},
        {"naming root override", {{"KEZ_NAMING_ROOT", "/srv/naming"}}, NamingRoot, "/srv/naming"},
        {"naming root default",
         {{"KEZ_NAMING_ROOT", std::nullopt}, {"XDG_DATA_HOME", "/x/data"}},
         NamingRoot,
         "/x/data/kez-qz-manager/naming"},
        {"registry file", {{"XDG_CONFIG_HOME", "/x/config"}}, RegistryFile, "/x/config/kez-qz-manager/registry.db"},
        {"registry file default",
         {{"XDG_CONFIG_HOME", std::nullopt}},
         RegistryFile,
         "~/.config/kez-qz-manager/registry.db"},
        {"local machine override",
         {{"KEZ_LOCAL_MACHINE_DIR", "/x/machine"}},
         KezSingles::GetLocalMachineFolder,
         "/x/machine"},
        {"local machine default",
         {{"KEZ_LOCAL_MACHINE_DIR", std::nullopt}},
         KezSingles::GetLocalMachineFolder,
         "/var/lib/kez-qz-manager"},
        {"cache default", {{"XDG_CACHE_HOME", std::nullopt}}, KezSingles::GetXdgCacheHome, "~/.cache"},
        {"runtime folder has no default", {{"XDG_RUNTIME_DIR", std::nullopt}}, KezSingles::GetXdgRuntimeDir, ""},
    };
    const std::string home = std::getenv("HOME");
    for (const FolderCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Built anew in each pass, so one case's variables are restored before the next case sets
        // its own.
        ScopedEnvironment environment;
        for (const auto& [name, value] : c.environment)
            environment.Set(name, value);
        std::string expected = c.expected;
        // Matches only a leading "~": with a home of /home/u, "~/.cache" becomes /home/u/.cache,
        // while absolute and empty expectations stay as they are.
        if (expected.rfind("~", 0) == 0)
            expected = home + expected.substr(1);
        EXPECT_EQ(c.lookup().string(), expected);
    }
}

TEST(KnownFoldersTest, HomeFallsBackToThePasswordDatabase)
{
    ScopedEnvironment environment;
    environment.Set("HOME", std::nullopt);
    const fs::path home = KezSingles::GetHomeFolder();
    // Only absoluteness can be checked, as the folder itself depends on the account running the
    // test.
    EXPECT_TRUE(home.is_absolute()) << home;
}

TEST(KnownFoldersTest, CreatesTheDataFoldersPrivately)
{
    const fs::path base = kez::test::TestEnvironment::MakeTempDir("data");
    ScopedEnvironment environment;
    environment.Set("XDG_DATA_HOME", (base / "share").string());
    environment.Set("KEZ_NAMING_ROOT", std::nullopt);

    const fs::path logs = KezSingles::GetUserLogFilesFolder(true);
    ASSERT_EQ(logs, base / "share" / "kez-qz-manager" / "LogFiles");
    EXPECT_TRUE(fs::is_directory(logs));
    EXPECT_EQ(ModeOf(base / "share" / "kez-qz-manager"), 0700u);
    EXPECT_EQ(KezSingles::GetNamingRoot(true), base / "share" / "kez-qz-manager" / "naming");
    EXPECT_TRUE(fs::is_directory(base / "share" / "kez-qz-manager" / "naming"));

    // A file where the folder should be is a failure, not a folder.
    std::FILE* blocker = std::fopen((base / "share" / "kez-qz-manager" / "LogFiles2").c_str(), "w");
    ASSERT_NE(blocker, nullptr);
    std::fclose(blocker);
    // The plain file now takes the place of the base folder, so the application's folder cannot be
    // made below it, and the lookup reports this with an empty path.
    environment.Set("XDG_DATA_HOME", (base / "share" / "kez-qz-manager" / "LogFiles2").string());
    EXPECT_TRUE(KezSingles::GetUserDataFolder(true).empty());
}

TEST(KnownFoldersTest, RegistryFileFolderIsCreatedOnRequest)
{
    const fs::path base = kez::test::TestEnvironment::MakeTempDir("config");
    ScopedEnvironment environment;
    environment.Set("XDG_CONFIG_HOME", (base / "cfg").string());
    EXPECT_EQ(KezSingles::GetUserRegistryFile(false), base / "cfg" / "kez-qz-manager" / "registry.db");
    // A lookup without creation leaves even the base folder unmade.
    EXPECT_FALSE(fs::exists(base / "cfg"));
    EXPECT_EQ(KezSingles::GetUserRegistryFile(true), base / "cfg" / "kez-qz-manager" / "registry.db");
    EXPECT_EQ(ModeOf(base / "cfg" / "kez-qz-manager"), 0700u);
    // Creation stops at the folder that is to hold the registry file; the file itself is not made.
    EXPECT_FALSE(fs::exists(base / "cfg" / "kez-qz-manager" / "registry.db"));
}

class PrivateFolderTest : public ::testing::Test
{
protected:
    // GoogleTest builds a new fixture object for each test, so each one gets its own folder.
    fs::path m_base = kez::test::TestEnvironment::MakeTempDir("private");
};

TEST_F(PrivateFolderTest, CreatesMissingFoldersWithMode0700)
{
    const fs::path folder = m_base / "a" / "b";
    ASSERT_TRUE(KezSingles::EnsurePrivateFolder(folder));
    EXPECT_EQ(ModeOf(folder), 0700u);
    // Missing parents get the private mode too, not just the last folder.
    EXPECT_EQ(ModeOf(m_base / "a"), 0700u);
    EXPECT_TRUE(KezSingles::EnsurePrivateFolder(folder)) << "an existing private folder is accepted";
}

TEST_F(PrivateFolderTest, NarrowsAFolderOthersMayOnlyRead)
{
    MakeFolder(m_base / "open", 0755);
    ASSERT_TRUE(KezSingles::EnsurePrivateFolder(m_base / "open"));
    // A folder of one's own that others can read but not write is repaired in place; the write
    // permissions in the next test lead to a refusal instead.
    EXPECT_EQ(ModeOf(m_base / "open"), 0700u);
}

TEST_F(PrivateFolderTest, RefusesUnsafeFolders)
{
    struct Case
    {
        const char* name;
        void (*prepare)(const fs::path& target);
        int expectedErrno;
    };
    const std::vector<Case> cases = {
        {"writable by others", [](const fs::path& p) { MakeFolder(p, 0777); }, EACCES},
        {"writable by the group", [](const fs::path& p) { MakeFolder(p, 0770); }, EACCES},
        {"a symlink to a private folder",
         [](const fs::path& p) {
             // The link's target is private and would pass by itself, so the refusal can only be
             // due to the link.
             MakeFolder(p.string() + "-real", 0700);
             fs::create_directory_symlink(p.string() + "-real", p);
         },
         ENOTDIR}, // the link itself is not a directory
        {"a regular file",
         [](const fs::path& p) {
             std::FILE* f = std::fopen(p.c_str(), "w");
             ASSERT_NE(f, nullptr);
             std::fclose(f);
         },
         ENOTDIR},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path target = m_base / ("case" + std::to_string(index++));
        c.prepare(target);
        // Cleared after the preparation, so that the value compared below cannot be left over from
        // it.
        errno = 0;
        EXPECT_FALSE(KezSingles::EnsurePrivateFolder(target));
        EXPECT_EQ(errno, c.expectedErrno);
    }
}

TEST_F(PrivateFolderTest, RefusesAFolderOfAnotherUser)
{
    fs::path target = m_base / "foreign";
    // Root may give a folder away, and has to, since /usr/bin would be its own; other users cannot
    // chown and so take a folder that root owns. Mode 0700 leaves ownership as the only reason to
    // refuse the prepared folder.
    if (::geteuid() == 0) {
        MakeFolder(target, 0700);
        ASSERT_EQ(::chown(target.c_str(), 65534, 65534), 0);
    } else {
        target = "/usr/bin"; // owned by root
    }
    errno = 0;
    EXPECT_FALSE(KezSingles::EnsurePrivateFolder(target));
    EXPECT_EQ(errno, EACCES);
}

TEST_F(PrivateFolderTest, TempFolderPrefersTheRuntimeFolderAndFallsBack)
{
    const fs::path runtime = m_base / "runtime";
    const fs::path cache = m_base / "cache";
    MakeFolder(runtime, 0700);
    ScopedEnvironment environment;
    environment.Set("XDG_RUNTIME_DIR", runtime.string());
    environment.Set("XDG_CACHE_HOME", cache.string());

    EXPECT_EQ(KezSingles::GetPrivateTempFolder(), runtime / "kez-qz-manager");
    EXPECT_EQ(ModeOf(runtime / "kez-qz-manager"), 0700u);

    // A runtime folder that others may write is not used.
    ASSERT_EQ(::chmod(runtime.c_str(), 0777), 0);
    // The application's folder below the runtime folder still exists with mode 0700, but the
    // parent's mode is enough to rule it out.
    EXPECT_EQ(KezSingles::GetPrivateTempFolder(), cache / "kez-qz-manager" / "tmp");
    EXPECT_EQ(ModeOf(cache / "kez-qz-manager" / "tmp"), 0700u);

    environment.Set("XDG_RUNTIME_DIR", std::nullopt);
    EXPECT_EQ(KezSingles::GetPrivateTempFolder(), cache / "kez-qz-manager" / "tmp");

    // With no safe place left the answer is empty rather than an unsafe folder.
    ASSERT_EQ(::chmod((cache / "kez-qz-manager").c_str(), 0777), 0);
    // The tmp folder is still private itself; its writable parent disqualifies it, and the runtime
    // folder is unset by now.
    EXPECT_TRUE(KezSingles::GetPrivateTempFolder().empty());
}

TEST_F(PrivateFolderTest, CrashReportsGoToTheCacheFolder)
{
    const fs::path runtime = m_base / "runtime";
    const fs::path cache = m_base / "cache";
    MakeFolder(runtime, 0700);
    ScopedEnvironment environment;
    environment.Set("XDG_RUNTIME_DIR", runtime.string());
    environment.Set("XDG_CACHE_HOME", cache.string());

    // The order is the reverse of that for temporary files: the cache folder comes first even
    // though a usable runtime folder exists.
    EXPECT_EQ(KezSingles::GetCrashReportFolder(), cache / "kez-qz-manager" / "crash");
    EXPECT_EQ(ModeOf(cache / "kez-qz-manager" / "crash"), 0700u);

    ASSERT_EQ(::chmod((cache / "kez-qz-manager").c_str(), 0777), 0);
    // Once the cache side is writable by others, the reports move to the runtime folder.
    EXPECT_EQ(KezSingles::GetCrashReportFolder(), runtime / "kez-qz-manager" / "crash");
}
