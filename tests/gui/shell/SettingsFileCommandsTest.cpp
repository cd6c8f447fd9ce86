#include "gui/shell/frame/SettingsFileCommands.h"

#include "base/platform/singles/ApplicationName.h"
#include "base/platform/win/Registry.h"
#include "base/servers/ManagerProfileShell.h"
#include "base/servers/ManagerProfileUtility.h"
#include "base/utilities/PasswordScrambler.h"
#include "base/utilities/ProgramConstants.h"
#include "base/utilities/RegistryKeyNode.h"
#include "base/utilities/TextConversion.h"
#include "base/utilities/VRegistryExportImport.h"
#include "gui/shell/frame/MainFrameServices.h"
#include "support/FileDialogTestSupport.h"
#include "support/MessageBoxResponder.h"
#include "support/TestEnvironment.h"

#include <QApplication>
#include <QFileDialog>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

namespace fs = std::filesystem;

namespace {

const std::wstring kSettingsKey = L"SOFTWARE\\talmo\\kez|db\\manager";
const std::wstring kImportGeneral = kSettingsKey + L"\\settings\\import\\general";

class ProfileShell : public IManagerProfileShell
{
public:
    ProfileShell() { m_previous = KezServers::SetManagerProfileShell(this); }
    ~ProfileShell() override { KezServers::SetManagerProfileShell(m_previous); }
    bool HasLayoutManager() const override { return true; }
    std::wstring GetCurrentLayoutName() const override { return L"Editing"; }
    bool IsCurrentLayoutLocked() const override { return false; }
    bool SetCurrentLayout(const std::wstring&, bool) override { return true; }
    void ExitApplication() override { ++exits; }
    int exits = 0;

private:
    IManagerProfileShell* m_previous = nullptr;
};

void SetText(const std::wstring& subKey, const wchar_t* name, const std::wstring& text)
{
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, subKey.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    EXPECT_EQ(RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                             static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t))),
              ERROR_SUCCESS);
    RegCloseKey(key);
}

bool HasValue(const std::wstring& subKey, const wchar_t* name)
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, subKey.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    const bool found = RegQueryValueExW(key, name, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
    RegCloseKey(key);
    return found;
}

std::string Contents(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class SettingsFileCommandsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        dir = kez::test::TestEnvironment::MakeTempDir("settings");
        SetText(kSettingsKey, L"Marker", L"exported");
        std::wstring pending;
        ASSERT_TRUE(CManagerProfileUtility::GetTempFileToImportFrom(pending));
        pendingFile = kez::utils::ToUtf8(pending);
        fs::remove(pendingFile);
    }
    void TearDown() override { fs::remove(pendingFile); }

    // Exports the current settings through the command into file.
    void Export(const fs::path& file)
    {
        kez::ui::test::WhenModalShown<QFileDialog>([file](QFileDialog& shown) {
            kez::ui::test::TypeFileName(shown, QString::fromStdString(file.string()));
            static_cast<QDialog&>(shown).accept();
        });
        kez::shell::ExportSettingsToFile(nullptr);
        ASSERT_TRUE(fs::exists(file));
    }

    // Imports file through the command; answers queued in boxes.
    void Import(const fs::path& file)
    {
        kez::ui::test::WhenModalShown<QFileDialog>([file](QFileDialog& shown) {
            kez::ui::test::TypeFileName(shown, QString::fromStdString(file.string()));
            static_cast<QDialog&>(shown).accept();
        });
        kez::shell::ImportSettingsFromFile(nullptr);
    }

    ProfileShell shell;
    kez::test::MessageBoxResponder boxes{IDNO};
    fs::path dir;
    fs::path pendingFile;
};

} // namespace

TEST(SettingsFileCommandsNameTest, DefaultNameHasApplicationComputerAndUser)
{
    const std::wstring name = kez::shell::GetDefaultSettingsExportName();
    EXPECT_EQ(name.rfind(GetApplicationName(false) + L" settings-", 0), 0u);
    EXPECT_NE(name.find(L"-" + kez::shell::GetWindowsUserName()), std::wstring::npos);
    EXPECT_EQ(name.find(L'/'), std::wstring::npos);
    EXPECT_EQ(name.find(L'\\'), std::wstring::npos);
}

TEST_F(SettingsFileCommandsTest, ExportProposesTheDefaultNameAndWritesTheFile)
{
    const fs::path file = dir / "out.kqzms";
    QString title;
    QString proposed;
    bool confirmsOverwrite = false;
    kez::ui::test::WhenModalShown<QFileDialog>([&](QFileDialog& shown) {
        title = shown.windowTitle();
        proposed = shown.selectedFiles().value(0);
        confirmsOverwrite = !shown.testOption(QFileDialog::DontConfirmOverwrite);
        kez::ui::test::TypeFileName(shown, QString::fromStdString(file.string()));
        static_cast<QDialog&>(shown).accept();
    });
    const fs::path cwd = fs::current_path();
    kez::shell::ExportSettingsToFile(nullptr);
    EXPECT_EQ(title.toStdWString(), L"Export " + GetApplicationName(false) + L" settings (incl. layouts) to...");
    EXPECT_TRUE(proposed.toStdWString().find(kez::shell::GetDefaultSettingsExportName()) != std::wstring::npos)
        << proposed.toStdString();
    EXPECT_TRUE(confirmsOverwrite);
    EXPECT_EQ(cwd, fs::current_path());
    std::wstring computer;
    EXPECT_EQ(CVRegistryExportImport::ReadSettingsFileHeader(file.wstring(), &computer),
              CVRegistryExportImport::eSuccess);
    EXPECT_EQ(computer, GetLocalComputerName());
}

TEST_F(SettingsFileCommandsTest, ExportProposesTheDocumentsOrHomeFolderNeverTheWorkingOne)
{
    const fs::path home = kez::test::TestEnvironment::MakeTempDir("home");
    const fs::path work = kez::test::TestEnvironment::MakeTempDir("work");
    const std::string savedHome = std::getenv("HOME") ? std::getenv("HOME") : "";
    const char* savedDocuments = std::getenv("XDG_DOCUMENTS_DIR");
    const std::string documents = savedDocuments ? savedDocuments : "";
    const fs::path savedCwd = fs::current_path();
    ::setenv("HOME", home.c_str(), 1);
    ::unsetenv("XDG_DOCUMENTS_DIR");
    fs::current_path(work);
    struct Case
    {
        const char* what;
        bool documentsExists;
        fs::path expected;
    } cases[] = {
        {"no documents folder: the home folder", false, home},
        {"the documents folder", true, home / "Documents"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.documentsExists)
            fs::create_directories(home / "Documents");
        QString proposed;
        kez::ui::test::WhenModalShown<QFileDialog>([&](QFileDialog& shown) {
            proposed = shown.selectedFiles().value(0);
            static_cast<QDialog&>(shown).reject();
        });
        kez::shell::ExportSettingsToFile(nullptr);
        const fs::path path = proposed.toStdString();
        EXPECT_EQ(fs::weakly_canonical(path.parent_path()), fs::weakly_canonical(c.expected)) << path;
        EXPECT_EQ(path.filename().wstring().rfind(kez::shell::GetDefaultSettingsExportName(), 0), 0u) << path;
    }
    fs::current_path(savedCwd);
    ::setenv("HOME", savedHome.c_str(), 1);
    if (savedDocuments)
        ::setenv("XDG_DOCUMENTS_DIR", documents.c_str(), 1);
}

TEST_F(SettingsFileCommandsTest, CancelledDialogsChangeNothing)
{
    kez::ui::test::WhenModalShown<QFileDialog>([](QFileDialog& shown) { static_cast<QDialog&>(shown).reject(); });
    kez::shell::ExportSettingsToFile(nullptr);
    EXPECT_TRUE(fs::is_empty(dir));

    kez::ui::test::WhenModalShown<QFileDialog>([](QFileDialog& shown) { static_cast<QDialog&>(shown).reject(); });
    kez::shell::ImportSettingsFromFile(nullptr);
    EXPECT_FALSE(fs::exists(pendingFile));
    EXPECT_EQ(boxes.Count(), 0u);
}

TEST_F(SettingsFileCommandsTest, StoredPasswordsLeaveOnlyInTheirStoredForm)
{
    const std::string stored = PasswordScrambler::ToStoredForm("Plain-Secret-42");
    ASSERT_FALSE(stored.empty());
    SetText(kSettingsKey + L"\\options\\general\\login", L"AutoLoginPassword", kez::utils::FromUtf8(stored));
    const fs::path file = dir / "secret.kqzms";
    Export(file);
    const std::string text = Contents(file);
    EXPECT_EQ(text.find("Plain-Secret-42"), std::string::npos);
    EXPECT_NE(text.find(stored), std::string::npos);
    EXPECT_EQ(fs::status(file).permissions() & (fs::perms::group_all | fs::perms::others_all), fs::perms::none);
}

TEST_F(SettingsFileCommandsTest, ImportNamesTheProgramsAndRefusalsChangeNothing)
{
    SetText(kImportGeneral, L"KezImportExe", L"/opt/elsewhere/bin/engine");
    SetText(kImportGeneral, L"LRU-TempPath", L"/home/someone");
    const fs::path file = dir / "programs.kqzms";
    Export(file);
    const std::vector<kez::shell::SSettingsFileProgram> programs =
        kez::shell::FindProgramPathsInSettingsFile(file.wstring());
    ASSERT_EQ(programs.size(), 1u);
    EXPECT_EQ(programs[0].valueName, L"KezImportExe");
    EXPECT_EQ(programs[0].path, L"/opt/elsewhere/bin/engine");

    struct Case
    {
        const char* name;
        std::vector<int> answers; // programs question, import question, exit question
        bool pending;
        std::size_t boxes;
    };
    const Case cases[] = {
        {"programs refused", {IDNO}, false, 1},
        {"import refused", {IDYES, IDNO}, false, 2},
        {"taken, no exit", {IDYES, IDYES, IDNO}, true, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(pendingFile);
        boxes.Clear();
        for (int answer : c.answers)
            boxes.QueueAnswer(answer);
        Import(file);
        EXPECT_EQ(fs::exists(pendingFile), c.pending);
        ASSERT_EQ(boxes.Count(), c.boxes);
        EXPECT_NE(boxes.Boxes()[0].text.find(L"KezImportExe: /opt/elsewhere/bin/engine"), std::wstring::npos);
    }
    EXPECT_EQ(shell.exits, 0);

    // The start applies the file without the folder it deletes at start-up.
    RegDeleteTreeW(HKEY_CURRENT_USER, kImportGeneral.c_str());
    ASSERT_TRUE(CManagerProfileUtility::FinishImport(kez::utils::FromUtf8(pendingFile.string())));
    EXPECT_TRUE(HasValue(kImportGeneral, L"KezImportExe"));
    EXPECT_FALSE(HasValue(kImportGeneral, L"LRU-TempPath"));
}

TEST_F(SettingsFileCommandsTest, InvalidFilesAreRefusedWithoutQuestions)
{
    const fs::path garbage = dir / "garbage.kqzms";
    std::ofstream(garbage) << "<not a settings file";
    Import(garbage);
    EXPECT_FALSE(fs::exists(pendingFile));
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_NE(boxes.Last().text.find(L"is not a valid"), std::wstring::npos);
}
