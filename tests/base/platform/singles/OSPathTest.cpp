/*
 * Checks the application's name, the folder paths derived from it and the conversion between path
 * bytes and wide text. The path object and the message box caption provider are shared by the
 * whole process, so tests that change them put them back. Expected paths are built from the
 * KnownFolders lookups, which ties both sources of paths to the same places.
 */
#include "base/platform/singles/OSPath.h"
#include "base/platform/singles/ApplicationName.h"
#include "base/platform/singles/KnownFolders.h"
#include "base/platform/singles/PathText.h"
#include "base/platform/win/MessageBox.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

std::wstring Wide(const std::string& text)
{
    return KezSingles::PathToWide(text);
}

// Every test leaves the process-wide path object as the application has it.
class OSPathTest : public ::testing::Test
{
protected:
    void TearDown() override { KezSingles::Get_WindowsPath()->SetAppName(GetApplicationName(false), L""); }
};

} // namespace

TEST(ApplicationNameTest, NameWithAndWithoutSuffix)
{
    EXPECT_EQ(GetApplicationName(false), L"Kez QZ Manager");
    EXPECT_EQ(GetApplicationName(true), L"Kez QZ Manager 64");
    EXPECT_EQ(GetApplicationName(), L"Kez QZ Manager");
}

TEST(ApplicationNameTest, CaptionOfTheApplicationsMessageBoxes)
{
    KezSingles::InstallApplicationCaption();
    EXPECT_EQ(kez::win::GetApplicationCaption(), L"Kez QZ Manager");
    // Removes the provider again, so that later tests in this process do not get this caption.
    kez::win::SetMessageBoxCaptionProvider(nullptr);
}

TEST_F(OSPathTest, OneProcessWideObject)
{
    EXPECT_NE(KezSingles::Get_WindowsPath(), nullptr);
    EXPECT_EQ(KezSingles::Get_WindowsPath(), KezSingles::Get_WindowsPath());
}

TEST_F(OSPathTest, ApplicationFoldersFollowTheApplicationName)
{
    struct Case
    {
        std::wstring name;
        std::wstring second;
        std::wstring folder;
    };
    // Letters are lowered and spaces become hyphens, and a second name adds a subfolder.
    // Separators inside a name turn into hyphens and ".." becomes "_", so a name cannot lead out
    // of the base folder: "../etc" gives "..-etc". The capital É stays, as only ASCII letters are
    // lowered.
    const std::vector<Case> cases = {
        {L"Kez QZ Manager", L"", L"kez-qz-manager"},
        {L"Kez QZ Deploy Agent", L"", L"kez-qz-deploy-agent"},
        {L"Kez QZ Manager", L"Import Logs", L"kez-qz-manager/import-logs"},
        {L"..", L"", L"_"},
        {L"../etc", L"a\\b", L"..-etc/a-b"},
        {L"Caf\u00C9", L"", L"caf\u00C9"},
    };
    KezSingles::OSPath* path = KezSingles::Get_WindowsPath();
    const std::wstring data = Wide(KezSingles::GetXdgDataHome().string());
    const std::wstring config = Wide(KezSingles::GetXdgConfigHome().string());
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.folder.begin(), c.folder.end()));
        path->SetAppName(c.name, c.second);
        EXPECT_EQ(path->GetAppFolderName(), c.folder);
        EXPECT_EQ(path->Get_LOCALAPPDATA(), data + L"/" + c.folder + L"/");
        EXPECT_EQ(path->Get_APPDATA(), config + L"/" + c.folder + L"/");
    }
}

// Sets no name itself and so relies on the one the other tests restore in TearDown.
TEST_F(OSPathTest, DefaultNameIsTheDataFolderOfTheConsole)
{
    EXPECT_EQ(KezSingles::Get_WindowsPath()->Get_LOCALAPPDATA(),
              Wide(KezSingles::GetUserDataFolder(false).string()) + L"/");
}

TEST_F(OSPathTest, ProgramDataAndTempFolders)
{
    KezSingles::OSPath* path = KezSingles::Get_WindowsPath();
    EXPECT_EQ(path->Get_ProgramData(), Wide(KezSingles::GetLocalMachineFolder().string()) + L"/");
    const std::wstring temp = path->Get_TempPath();
    ASSERT_FALSE(temp.empty());
    EXPECT_EQ(temp, Wide(KezSingles::GetPrivateTempFolder().string()));
    // Unlike the other folders of this object, the temporary one comes without a trailing slash.
    EXPECT_NE(temp.back(), L'/');
}

TEST(PathTextTest, Utf8PathsAndInvalidBytes)
{
    struct Case
    {
        std::string bytes;
        std::wstring text;
        bool roundTrip;
    };
    // Invalid bytes become U+FFFD, so the original cannot be recovered and the way back is not
    // tested. A lone lead byte gives one replacement, while the overlong form and the surrogate
    // give one for each of their three bytes.
    const std::vector<Case> cases = {
        {"/home/a b", L"/home/a b", true},
        {"/d/\xC3\xA9t\xC3\xA9", L"/d/\u00E9t\u00E9", true},
        {"/\xF0\x9F\x98\x80", L"/\U0001F600", true},
        {"/\xFF", L"/\uFFFD", false},
        {"/\xC3", L"/\uFFFD", false},
        {"/\xE0\x80\xAF", L"/\uFFFD\uFFFD\uFFFD", false}, // overlong form
        {"/\xED\xA0\x80", L"/\uFFFD\uFFFD\uFFFD", false}, // encoded surrogate
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        EXPECT_EQ(KezSingles::PathToWide(c.bytes), c.text);
        if (c.roundTrip) {
            EXPECT_EQ(KezSingles::WideToPath(c.text).native(), c.bytes);
        }
    }
}
