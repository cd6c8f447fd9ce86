/*
 * Checks how a module's version is looked up, first in a given directory and then among the loaded
 * modules. Small ".version" text files in a temporary directory supply versions for libraries,
 * while the test program carries its own embedded version.
 */
#include "gui/shell/startup/ModuleVersion.h"

#include "base/platform/kezdbi/VFileVersion.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <fstream>
#include <vector>

// The cases that look up the program itself expect this version back as 7.6.5.4.
KEZ_EMBED_VERSION_INFO(shellTestVersionInfo, "FileVersion=7.6.5.4\0");

using namespace kez::shell;

namespace {

struct ModuleCase
{
    const char* name;
    std::wstring baseName;
    std::wstring extension;
    // When false, the directory is skipped: KezDbI is then not found although its version file
    // lies there.
    bool lookFirst;
    bool useStartupDir; // else the program's own folder
    bool expectFound;
    bool expectInStartupDir;
    DBVERSION expectVersion;
    // Expected even when the lookup fails. With an empty extension no dot is added, so the
    // program's name stays as it is.
    std::wstring expectFileName;
};

TEST(ModuleVersionTest, ReadsFromStartupDirectoryThenLoadedModules)
{
    const std::filesystem::path dir = kez::test::TestEnvironment::MakeTempDir("modules");
    std::ofstream(dir / "KezDbI.dll.version") << "FileVersion=1.2.3.4\n";
    std::ofstream(dir / "KezArchive.dll.version") << "# no version here\nProductName=x\n";
    const std::wstring program = GetStartupDirectory().empty() ? L"" : L"test_shell";
    // An empty start-up directory leaves the program name empty and ends the test here.
    ASSERT_FALSE(program.empty());

    const std::vector<ModuleCase> cases = {
        {"side file in the start-up directory", L"KezDbI", L"dll", true, true, true, true, DBVERSION(1, 2, 3, 4, false),
         L"KezDbI.dll"},
        {"start-up directory not asked", L"KezDbI", L"dll", false, true, false, false, DBVERSION(), L"KezDbI.dll"},
        {"side file without the entry", L"KezArchive", L"dll", true, true, false, false, DBVERSION(),
         L"KezArchive.dll"},
        {"linked-in library has no file", L"KezDbImport", L"dll", true, true, false, false, DBVERSION(),
         L"KezDbImport.dll"},
        {"program among the loaded modules", program, L"", true, true, true, false, DBVERSION(7, 6, 5, 4, false),
         program},
        {"program in its own folder", program, L"", true, false, true, true, DBVERSION(7, 6, 5, 4, false), program},
        {"a path is not a module name", L"../KezDbI", L"dll", true, true, false, false, DBVERSION(), L"../KezDbI.dll"},
    };
    for (const ModuleCase& c : cases) {
        DBVERSION version(9, 9, 9, 9, false);
        // Starts as the opposite of the expected flag for the same reason.
        bool inStartupDir = !c.expectInStartupDir;
        std::wstring fileName;
        const bool found = GetModuleVersion(c.baseName, version, inStartupDir, fileName, c.extension, 0, c.lookFirst,
                                            c.useStartupDir ? dir : GetStartupDirectory());
        EXPECT_EQ(found, c.expectFound) << c.name;
        EXPECT_EQ(inStartupDir, c.expectInStartupDir) << c.name;
        EXPECT_EQ(version, c.expectVersion) << c.name;
        EXPECT_EQ(fileName, c.expectFileName) << c.name;
    }
}

TEST(ModuleVersionTest, ProgramVersionIsSet)
{
    EXPECT_FALSE(GetProgramVersion().IsEmpty());
}

} // namespace
