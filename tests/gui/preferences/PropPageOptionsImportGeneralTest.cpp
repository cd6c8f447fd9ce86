/*
 * Works the import page through its buttons, combo box and file dialogs, and checks the working
 * copy, the stored options and the folders left on disk. The dialogs are modal, so an answer is
 * registered first and runs inside the click that opens the dialog, recording what it showed. The
 * fixture swaps in fixed application folders and restores the working directory, since browsing is
 * expected to end in the start-up folder. Two tests without the fixture cover the page table and
 * the log folder proposal, which makes and removes real folders.
 */
#include "gui/preferences/PropPageOptionsImportGeneral.h"

#include "FixedApplicationFolders.h"
#include "OptionsPageFixture.h"
#include "base/options/KezDbManagerOptions.h"
#include "base/utilities/LocalFolders.h"
#include "base/utilities/RecordingErrorReportUi.h"
#include "gui/preferences/ApplicationFolders.h"
#include "gui/preferences/ImportLogRoot.h"
#include "support/FileDialogTestSupport.h"
#include "support/TestEnvironment.h"
#include "support/UiTestSupport.h"

#include <gtest/gtest.h>

#include <QFileDialog>
#include <QGroupBox>
#include <QLineEdit>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace importgeneral {
namespace {

namespace fs = std::filesystem;

using Page = CPropPageOptionsImportGeneral;
using Import = COptionsImportGeneral;

using kez::test::CFixedFolders;

// What a file or folder dialog showed; while it is up, whether a folder existed.
struct SDialogSeen
{
    // Stays false when no dialog came up, so a test must check it before it trusts the other
    // fields.
    bool shown = false;
    std::wstring title;
    std::wstring folder;
    QStringList filters;
    QString suffix;
    QFileDialog::FileMode mode = QFileDialog::AnyFile;
    // Also false when no folder was given to watch.
    bool watchedExisted = false;
};

// Answers the next dialog with the path typed in, or cancels it.
void AnswerDialog(SDialogSeen& seen, std::optional<fs::path> choice, fs::path watched = {})
{
    // The callback runs after this function has returned. The choice and the watched path are
    // therefore copied into it, while seen is held by reference and must live until the dialog has
    // closed.
    kez::ui::test::WhenModalShown<QFileDialog>([&seen, choice, watched](QFileDialog& dialog) {
        seen.shown = true;
        seen.title = dialog.windowTitle().toStdWString();
        seen.folder = dialog.directory().absolutePath().toStdWString();
        seen.filters = dialog.nameFilters();
        seen.suffix = dialog.defaultSuffix();
        seen.mode = dialog.fileMode();
        // The overload with an error code keeps a file system error from throwing inside the
        // dialog's event handling.
        std::error_code error;
        seen.watchedExisted = !watched.empty() && fs::is_directory(watched, error);
        if (choice) {
            kez::ui::test::TypeFileName(dialog, QString::fromStdWString(choice->wstring()));
            // The qualified call bypasses QFileDialog's own override of accept, so the dialog
            // closes with the typed name as it stands.
            dialog.QDialog::accept();
        } else {
            dialog.reject();
        }
    });
}

fs::path LogFilesSubfolder()
{
    std::wstring logFiles;
    // A fatal assertion is not possible in a function that returns a value, so a failure is
    // recorded and the path is built all the same.
    EXPECT_TRUE(GetLogFilesFolder(logFiles));
    return fs::path(logFiles) / kez::preferences::kImportLogSubfolderName;
}

class PropPageImportTest : public kez::test::OptionsPageFixture<Page, CPropSheetOptions::ePageImportGeneral>
{
protected:
    void SetUp() override
    {
        // Browsing changes the working directory of the whole process, so the original one is
        // remembered for TearDown.
        m_startDirectory = fs::current_path();
        folders.startup = kez::test::TestEnvironment::MakeTempDir("import-start").wstring();
        folders.import = kez::test::TestEnvironment::MakeTempDir("import-folder").wstring();
        // Both folders are filled in before the object is installed, and it is installed before
        // the page opens. Tests may still change a folder later, since the page works with this
        // same object.
        m_previousFolders = kez::preferences::SetApplicationFolders(&folders);
        OptionsPageFixture::SetUp();
    }
    void TearDown() override
    {
        OptionsPageFixture::TearDown();
        // The folders object is a member of this fixture, so the global pointer must stop
        // referring to it before the fixture is destroyed, but only after the page has gone.
        kez::preferences::SetApplicationFolders(m_previousFolders);
        fs::current_path(m_startDirectory);
        std::error_code error;
        // The subfolder often does not exist; the error code lets that pass without an exception.
        fs::remove_all(LogFilesSubfolder(), error);
        Reports().Reset();
    }
    void ResetOptions() override
    {
        Import defaults(HKEY_CURRENT_USER);
        CKezDbManagerOptions::Instance()->SetOptionsImportGeneral(defaults);
    }
    // The stored set becomes the given one, and the page shows it afresh.
    template <class Edit> void StoreAndReopen(Edit edit)
    {
        // Starts from a new set, not from the current one, so edits from an earlier call do not
        // carry over. A call that sets only the import directory leaves the log folder at its
        // default, even if the call before had changed it.
        Import stored(HKEY_CURRENT_USER);
        edit(stored);
        CKezDbManagerOptions::Instance()->SetOptionsImportGeneral(stored);
        Reopen();
    }
    // Clicks the button, its dialog answered as given, from a working directory that is not
    // the start-up one.
    SDialogSeen Browse(UINT button, std::optional<fs::path> choice, fs::path watched = {})
    {
        // Without this move the checks for the start-up folder could pass although the page had
        // never changed the working directory.
        fs::current_path(kez::test::TestEnvironment::MakeTempDir("import-elsewhere"));
        SDialogSeen seen;
        // The answer must be registered before the click, because Click returns only once the
        // modal dialog has been closed. That also keeps the local seen alive for the callback.
        AnswerDialog(seen, choice, watched);
        Click(button);
        return seen;
    }

    static KezDebug::CRecordingErrorReportUi& Reports() { return KezDebug::GetRecordingErrorReportUi(); }
    static Import& Current() { return *CKezDbManagerOptions::Instance()->GetOptionsImportGeneral(); }
    std::wstring Working(unsigned int id) const { return page->GetWorkingOptions().GetOptionString(id); }
    std::wstring Text(UINT id) const
    {
        std::wstring text;
        page->GetDlgItem(static_cast<int>(id))->GetWindowText(text);
        return text;
    }

    CFixedFolders folders;

private:
    fs::path m_startDirectory;
    kez::preferences::IApplicationFolders* m_previousFolders = nullptr;
};

TEST(PropPageImportTable, TheSheetMakesTheImportPageAtItsIndex)
{
    // Counting the matches instead of stopping at the first one catches a missing entry as well as
    // a doubled one.
    int found = 0;
    for (const CPropSheetOptions::SPageEntry& entry : CPropSheetOptions::GetPageTable()) {
        if (entry.index != CPropSheetOptions::ePageImportGeneral)
            continue;
        ++found;
        CPropPageOptionsBase* made = entry.create();
        EXPECT_NE(dynamic_cast<Page*>(made), nullptr);
        // The page was never handed to a sheet, so the test has to delete it.
        delete made;
    }
    EXPECT_EQ(found, 1);
}

TEST_F(PropPageImportTest, OpensAsTopLevelNodeOnTheStoredSet)
{
    EXPECT_EQ(page->m_strCaption, L"Import");
    EXPECT_EQ(page->GetTreeIconId(), 455u);
    // The page must not announce help of its own, which is what this flag would do.
    EXPECT_EQ(page->m_psp.dwFlags & PSP_HASHELP, 0u);
    CTreeCtrl* tree = sheet->GetPageTreeControl();
    ASSERT_NE(tree, nullptr);
    // The tree item is found by way of the page's index in the sheet. A null parent is what makes
    // it a top-level node.
    const HTREEITEM item = sheet->GetPageTreeItem(sheet->GetPageIndex(page));
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(tree->GetItemText(item), L"Import");
    EXPECT_EQ(tree->GetParentItem(item), nullptr);

    // The expected folders come from a new set instead of literals, so the test does not depend on
    // what the default paths are on this machine.
    const Import fresh(HKEY_CURRENT_USER);
    EXPECT_EQ(Text(Page::IDC_ED_LOG_FOLDER), fresh.GetOptionString(Import::idLogBaseDir));
    EXPECT_EQ(Text(Page::IDC_ED_TEMP_FOLDER), fresh.GetOptionString(Import::idTempBaseDir));
    EXPECT_EQ(Text(Page::IDC_ED_IMPORT_EXE), L"");
    EXPECT_TRUE(Checked(Page::IDC_CB_AUTO_START_RESUME));
    EXPECT_EQ(SelectedText(Page::IDC_CB_IMAGE_QUALITY), L"LOW");
    EXPECT_FALSE(Enabled(Page::IDC_PB_SET_DEFAULTS));
    EXPECT_FALSE(ApplyEnabled());
    for (UINT id : {Page::IDC_ED_LOG_FOLDER, Page::IDC_ED_TEMP_FOLDER, Page::IDC_ED_IMPORT_EXE}) {
        auto* edit = qobject_cast<QLineEdit*>(Widget(id));
        ASSERT_NE(edit, nullptr) << id;
        // The paths can be shown but not typed, so a change has to come through the buttons.
        EXPECT_TRUE(edit->isReadOnly()) << id;
    }

    // An option the page does not show still enables "Set defaults".
    StoreAndReopen([](Import& set) {
        set.SetOptionValue<std::wstring>(Import::idLogBaseDir, L"/srv/logs");
        set.SetOptionValue<std::wstring>(Import::idKezImportExe, L"/opt/import/kez_import.exe");
        set.SetOptionValue<bool>(Import::idDoAutoStartResume, false);
    });
    EXPECT_EQ(Text(Page::IDC_ED_LOG_FOLDER), L"/srv/logs");
    EXPECT_EQ(Text(Page::IDC_ED_IMPORT_EXE), L"/opt/import/kez_import.exe");
    EXPECT_FALSE(Checked(Page::IDC_CB_AUTO_START_RESUME));
    EXPECT_TRUE(Enabled(Page::IDC_PB_SET_DEFAULTS));
    EXPECT_FALSE(ApplyEnabled());
    // The three values from the previous call are back at their defaults here, so the import
    // directory is the only difference that can enable the button.
    StoreAndReopen([](Import& set) { set.SetOptionValue<std::wstring>(Import::idImportDir, L"Elsewhere"); });
    EXPECT_TRUE(Enabled(Page::IDC_PB_SET_DEFAULTS));
}

TEST_F(PropPageImportTest, ImageQualityShowsItsEntryAndAnUnknownValueStaysUntilPicked)
{
    struct Case
    {
        int stored;
        const wchar_t* shown;
    };
    // 0, 5 and 6 have entries of their own. 3 and -1 have none and are shown as LOW, but the
    // working copy keeps the stored number, so merely opening the page does not make it modified.
    const Case cases[] = {{0, L"LOW"}, {5, L"MEDIUM"}, {6, L"HIGH"}, {3, L"LOW"}, {-1, L"LOW"}};
    for (const Case& c : cases) {
        StoreAndReopen([&c](Import& set) { set.SetOptionValue<int>(Import::idImageQuality, c.stored); });
        EXPECT_EQ(SelectedText(Page::IDC_CB_IMAGE_QUALITY), c.shown) << c.stored;
        EXPECT_EQ(page->GetWorkingOptions().GetValue<int>(Import::idImageQuality), c.stored) << c.stored;
        EXPECT_FALSE(ApplyEnabled()) << c.stored;
    }

    // Stored 3 (shown as LOW): picking MEDIUM, then LOW, stores the entries' values.
    StoreAndReopen([](Import& set) { set.SetOptionValue<int>(Import::idImageQuality, 3); });
    // LOW is already selected for the stored 3, so the test moves to MEDIUM first and then back to
    // LOW.
    Choose(Page::IDC_CB_IMAGE_QUALITY, 1);
    EXPECT_EQ(page->GetWorkingOptions().GetValue<int>(Import::idImageQuality), 5);
    EXPECT_TRUE(ApplyEnabled());
    EXPECT_TRUE(Enabled(Page::IDC_PB_SET_DEFAULTS));
    Choose(Page::IDC_CB_IMAGE_QUALITY, 0);
    EXPECT_EQ(page->GetWorkingOptions().GetValue<int>(Import::idImageQuality), 0);
    // The combo box looks just as it did at opening, but the working value is now 0 and the stored
    // one 3, so there is a change to apply.
    EXPECT_TRUE(ApplyEnabled());
    // 0 is the default: only the stored 3 differs now.
    EXPECT_FALSE(Enabled(Page::IDC_PB_SET_DEFAULTS));
    PressApply();
    EXPECT_EQ(Current().GetValue<int>(Import::idImageQuality), 0);
    EXPECT_FALSE(ApplyEnabled());
}

TEST_F(PropPageImportTest, TheCheckBoxAndClearFollowTheStoredSet)
{
    Click(Page::IDC_CB_AUTO_START_RESUME);
    EXPECT_FALSE(page->GetWorkingOptions().GetValue<bool>(Import::idDoAutoStartResume));
    EXPECT_TRUE(ApplyEnabled());
    EXPECT_TRUE(Enabled(Page::IDC_PB_SET_DEFAULTS));
    Click(Page::IDC_CB_AUTO_START_RESUME);
    // The second click returns to the stored value, which here is also the default, so both
    // buttons go off.
    EXPECT_FALSE(ApplyEnabled());
    EXPECT_FALSE(Enabled(Page::IDC_PB_SET_DEFAULTS));

    StoreAndReopen(
        [](Import& set) { set.SetOptionValue<std::wstring>(Import::idKezImportExe, L"/opt/import/kez_import.exe"); });
    Click(Page::IDC_PB_CLEAR_IMPORT_EXE);
    EXPECT_EQ(Text(Page::IDC_ED_IMPORT_EXE), L"");
    EXPECT_EQ(Working(Import::idKezImportExe), L"");
    // An empty path is the default and nothing else was changed, so clearing it brings the whole
    // set back to its defaults. The stored path still differs, which keeps Apply enabled.
    EXPECT_FALSE(Enabled(Page::IDC_PB_SET_DEFAULTS));
    ASSERT_TRUE(ApplyEnabled());
    PressApply();
    EXPECT_EQ(Current().GetOptionString(Import::idKezImportExe), L"");
    // Loaded into a separate set to show that the empty text was really stored over the old path.
    Import stored(HKEY_CURRENT_USER);
    ASSERT_TRUE(stored.LockAndLoad());
    EXPECT_EQ(stored.GetOptionString(Import::idKezImportExe), L"");
    EXPECT_EQ(boxes.Count(), 0u);
}

TEST_F(PropPageImportTest, SetDefaultsResetsEveryOptionOfTheSet)
{
    // Most of these options have no control on the page. Resetting just the visible controls would
    // leave them changed, so the test sets them on purpose.
    StoreAndReopen([](Import& set) {
        set.SetOptionValue<std::wstring>(Import::idLogBaseDir, L"/srv/logs");
        set.SetOptionValue<std::wstring>(Import::idImportDir, L"Elsewhere");
        set.SetOptionValue<bool>(Import::idDoJustUseImportDir, true);
        set.SetOptionValue<bool>(Import::idDoWarnMeAboutImportDir, false);
        set.SetOptionValue<bool>(Import::idDoWarnMeAboutExpertSettings, false);
        set.SetOptionValue<int>(Import::idImageQuality, 6);
    });
    Click(Page::IDC_PB_SET_DEFAULTS);
    // Compares whole sets, so it covers the options without a control as well.
    EXPECT_TRUE(page->GetWorkingOptions() == Import(HKEY_CURRENT_USER));
    EXPECT_EQ(SelectedText(Page::IDC_CB_IMAGE_QUALITY), L"LOW");
    EXPECT_EQ(Text(Page::IDC_ED_LOG_FOLDER), Import(HKEY_CURRENT_USER).GetOptionString(Import::idLogBaseDir));
    EXPECT_FALSE(Enabled(Page::IDC_PB_SET_DEFAULTS));
    ASSERT_TRUE(ApplyEnabled());
    PressApply();
    EXPECT_EQ(Current().GetOptionString(Import::idImportDir), L"Kez_2x");
    EXPECT_TRUE(Current().GetValue<bool>(Import::idDoWarnMeAboutImportDir));
    EXPECT_FALSE(Current().GetValue<bool>(Import::idDoJustUseImportDir));
}

TEST_F(PropPageImportTest, TheExecutableIsChosenWithItsFilterFromTheImportFolder)
{
    const fs::path program = kez::test::TestEnvironment::MakeTempDir("import-exe") / "kez_import.exe";
    // The file has to exist, since the dialog is opened for existing files.
    std::ofstream(program) << "x";

    // The first run is cancelled with no executable stored, so the dialog has to fall back to the
    // import folder.
    SDialogSeen seen = Browse(Page::IDC_PB_BROWSE_IMPORT_EXE, std::nullopt);
    ASSERT_TRUE(seen.shown);
    EXPECT_EQ(seen.title, Page::kImportExeTitle);
    EXPECT_EQ(seen.folder, folders.import);
    EXPECT_EQ(seen.filters, QStringList{QStringLiteral("Import executable (kez_import.exe) (kez_import.exe)")});
    EXPECT_EQ(seen.suffix, QStringLiteral("exe"));
    EXPECT_EQ(seen.mode, QFileDialog::ExistingFile);
    // Browse() had moved the working directory elsewhere. It must return to the start-up folder
    // after a cancelled dialog too, as here, and not just after a choice.
    EXPECT_EQ(fs::current_path(), fs::path(folders.startup));
    EXPECT_EQ(Working(Import::idKezImportExe), L"");
    EXPECT_FALSE(ApplyEnabled());

    seen = Browse(Page::IDC_PB_BROWSE_IMPORT_EXE, program);
    ASSERT_TRUE(seen.shown);
    EXPECT_EQ(fs::current_path(), fs::path(folders.startup));
    EXPECT_EQ(Working(Import::idKezImportExe), program.wstring());
    EXPECT_EQ(Text(Page::IDC_ED_IMPORT_EXE), program.wstring());
    EXPECT_TRUE(Enabled(Page::IDC_PB_SET_DEFAULTS));
    EXPECT_TRUE(ApplyEnabled());
    // The next run starts where the chosen executable is.
    seen = Browse(Page::IDC_PB_BROWSE_IMPORT_EXE, std::nullopt);
    // The start folder comes from the working copy, since nothing has been applied yet.
    EXPECT_EQ(seen.folder, program.parent_path().wstring());
    EXPECT_EQ(Working(Import::idKezImportExe), program.wstring());
    PressApply();
    EXPECT_EQ(Current().GetOptionString(Import::idKezImportExe), program.wstring());
    EXPECT_EQ(Reports().GetReportCount(), 0u);
}

TEST_F(PropPageImportTest, TheTemporaryFolderStartsAtTheStoredOne)
{
    // Two different folders, so that the place where the dialog starts cannot be mistaken for the
    // one chosen in it.
    const fs::path stored = kez::test::TestEnvironment::MakeTempDir("import-temp-stored");
    const fs::path chosen = kez::test::TestEnvironment::MakeTempDir("import-temp-chosen");
    StoreAndReopen([&](Import& set) { set.SetOptionValue<std::wstring>(Import::idTempBaseDir, stored.wstring()); });

    SDialogSeen seen = Browse(Page::IDC_PB_BROWSE_TEMP_FOLDER, std::nullopt);
    ASSERT_TRUE(seen.shown);
    EXPECT_EQ(seen.title, Page::kTempFolderTitle);
    EXPECT_EQ(seen.folder, stored.wstring());
    EXPECT_EQ(fs::current_path(), fs::path(folders.startup));
    // Cancelling leaves the working value alone.
    EXPECT_EQ(Working(Import::idTempBaseDir), stored.wstring());

    seen = Browse(Page::IDC_PB_BROWSE_TEMP_FOLDER, chosen);
    ASSERT_TRUE(seen.shown);
    EXPECT_EQ(fs::current_path(), fs::path(folders.startup));
    EXPECT_EQ(Working(Import::idTempBaseDir), chosen.wstring());
    EXPECT_EQ(Text(Page::IDC_ED_TEMP_FOLDER), chosen.wstring());
    EXPECT_TRUE(ApplyEnabled());
    PressApply();
    EXPECT_EQ(Current().GetOptionString(Import::idTempBaseDir), chosen.wstring());
}

TEST_F(PropPageImportTest, AnEmptyLogFolderProposesTheLogFilesSubfolderForTheDialogOnly)
{
    const fs::path subfolder = LogFilesSubfolder();
    const fs::path other = kez::test::TestEnvironment::MakeTempDir("import-logs-other");
    struct Case
    {
        const char* label;
        std::optional<fs::path> choice;
        bool leaveFile; // the user puts a file into the proposal while the dialog is up
        std::wstring stored;
    };
    // All four cases begin with an empty log folder and no subfolder on disk. They differ in how
    // the dialog ends and in whether the proposed folder is still empty by then.
    const Case cases[] = {
        {"cancelled", std::nullopt, false, L""},
        {"the proposal chosen", subfolder, false, subfolder.wstring()},
        {"another folder chosen", other, false, other.wstring()},
        {"the proposal filled meanwhile", std::nullopt, true, L""},
    };
    for (const Case& c : cases) {
        std::error_code error;
        // Removed first, so that a subfolder seen during the dialog must have been made by the
        // click.
        fs::remove_all(subfolder, error);
        StoreAndReopen([](Import& set) { set.SetOptionValue<std::wstring>(Import::idLogBaseDir, L""); });
        SDialogSeen seen;
        fs::current_path(kez::test::TestEnvironment::MakeTempDir("import-elsewhere"));
        // Registered directly instead of through Browse(), because this answer also has to put a
        // file into the proposed folder while the dialog is open.
        kez::ui::test::WhenModalShown<QFileDialog>([&](QFileDialog& dialog) {
            seen.shown = true;
            seen.title = dialog.windowTitle().toStdWString();
            seen.folder = dialog.directory().absolutePath().toStdWString();
            // The subfolder is created before the dialog appears, since the dialog has to be able
            // to start in it.
            seen.watchedExisted = fs::is_directory(subfolder);
            if (c.leaveFile)
                std::ofstream(subfolder / "Imported.log") << "x";
            if (c.choice) {
                kez::ui::test::TypeFileName(dialog, QString::fromStdWString(c.choice->wstring()));
                dialog.QDialog::accept();
            } else {
                dialog.reject();
            }
        });
        Click(Page::IDC_PB_BROWSE_LOG_FOLDER);
        ASSERT_TRUE(seen.shown) << c.label;
        EXPECT_EQ(seen.title, Page::kLogFolderTitle) << c.label;
        EXPECT_EQ(seen.folder, subfolder.wstring()) << c.label;
        EXPECT_TRUE(seen.watchedExisted) << c.label;
        // An empty proposal goes again, even when it was chosen; a filled one stays.
        EXPECT_EQ(fs::exists(subfolder), c.leaveFile) << c.label;
        // When the proposal itself is chosen, its path is kept as the setting although the empty
        // folder has just been removed. When the user cancels, the setting stays empty, even if
        // the folder was filled and remains.
        EXPECT_EQ(Working(Import::idLogBaseDir), c.stored) << c.label;
        EXPECT_EQ(Text(Page::IDC_ED_LOG_FOLDER), c.stored) << c.label;
        // The stored value is empty, so only a case that ended with a path leaves something to
        // apply.
        EXPECT_EQ(ApplyEnabled(), !c.stored.empty()) << c.label;
        EXPECT_EQ(fs::current_path(), fs::path(folders.startup)) << c.label;
    }
    // A stored folder is where the dialog starts; nothing is proposed.
    fs::remove_all(subfolder);
    StoreAndReopen([&](Import& set) { set.SetOptionValue<std::wstring>(Import::idLogBaseDir, other.wstring()); });
    // The subfolder is passed as the watched one to show that it does not exist even while the
    // dialog is up.
    const SDialogSeen seen = Browse(Page::IDC_PB_BROWSE_LOG_FOLDER, std::nullopt, subfolder);
    EXPECT_EQ(seen.folder, other.wstring());
    // Browse() looked while the dialog was open; the next check looks again after it has closed.
    EXPECT_FALSE(seen.watchedExisted);
    EXPECT_FALSE(fs::exists(subfolder));
}

TEST_F(PropPageImportTest, AWorkingDirectoryThatCannotBeRestoredIsReportedAndTheChoiceKept)
{
    const fs::path chosen = kez::test::TestEnvironment::MakeTempDir("import-temp-unrestored");
    Reports().Reset();
    // The report below is expected, so it is not echoed into the test output.
    Reports().SetEcho(false);
    // Changed only after the page has opened. The folder does not exist, so making it the working
    // directory again has to fail once the dialog closes.
    folders.startup = (kez::test::TestEnvironment::Root() / "no such folder").wstring();
    const SDialogSeen seen = Browse(Page::IDC_PB_BROWSE_TEMP_FOLDER, chosen);
    ASSERT_TRUE(seen.shown);
    ASSERT_EQ(Reports().GetReportCount(), 1u);
    const KezDebug::SErrorReport report = Reports().GetLastReport().report;
    EXPECT_EQ(report.kind, KezDebug::eFailedAssertion);
    // The report must allow the program to continue, because the chosen folder still has to be
    // taken over afterwards.
    EXPECT_TRUE(report.continuable);
    EXPECT_EQ(Working(Import::idTempBaseDir), chosen.wstring());
}

TEST_F(PropPageImportTest, APageNeverShownAppliesNothing)
{
    // The fixture's own page is closed first, so that the page without a window is the only one
    // that could store something.
    Close();
    Page unshown;
    EXPECT_TRUE(unshown.OnApply());
    // The fixture began with default options, so any value written by the unshown page would show
    // as a difference.
    EXPECT_TRUE(Current() == Import(HKEY_CURRENT_USER));
}

// Checks the layout in three steps: the controls lie inside the page without overlapping, the
// texts have room in their controls, and after a resize each control has moved or grown as its
// anchors say. The controls to compare are collected first, because the frames have to be left
// out.
TEST_F(PropPageImportTest, TextsFitWithoutOverlapAndControlsFollowTheirAnchors)
{
    QWidget* pageWidget = page->GetWidget();
    std::vector<std::pair<int, QWidget*>> controls;
    for (CWnd* control : page->GetChildren()) {
        QWidget* widget = control->GetWidget();
        if (!widget)
            continue;
        EXPECT_TRUE(pageWidget->rect().contains(widget->geometry())) << control->GetDlgCtrlID();
        // Frames enclose other controls and would count as overlapping them, so they are only
        // checked against the page.
        if (!qobject_cast<QGroupBox*>(widget))
            controls.emplace_back(control->GetDlgCtrlID(), widget);
    }
    // Controls other than the frames never overlap.
    for (std::size_t i = 0; i < controls.size(); ++i)
        for (std::size_t j = i + 1; j < controls.size(); ++j)
            EXPECT_FALSE(controls[i].second->geometry().intersects(controls[j].second->geometry()))
                << controls[i].first << " " << controls[j].first;
    // With room to spare: the fonts of other platforms run wider than the offscreen one.
    for (UINT id : {Page::IDC_PB_BROWSE_LOG_FOLDER, Page::IDC_PB_CLEAR_IMPORT_EXE, Page::IDC_PB_SET_DEFAULTS,
                    Page::IDC_ST_IMAGE_QUALITY}) {
        QWidget* widget = Widget(id);
        ASSERT_NE(widget, nullptr) << id;
        // The text needs its own width plus a fifth and 8 pixels: a text 100 pixels wide asks for
        // a control of at least 100 + 20 + 8 = 128.
        const int advance = widget->fontMetrics().horizontalAdvance(QString::fromStdWString(Text(id)));
        EXPECT_LE(advance + advance / 5 + 8, widget->width()) << id;
    }
    // The labels wrap; at a sixth less width they still fit their height.
    for (UINT id : {Page::IDC_ST_LOG_FOLDER, Page::IDC_ST_TEMP_FOLDER, Page::IDC_ST_IMPORT_EXE}) {
        QWidget* label = Widget(id);
        // A label 300 pixels wide is measured at 250. The height of 1000 is just a generous limit,
        // so that the wrapped text can take as many lines as it needs.
        const QRect needed = label->fontMetrics().boundingRect(QRect(0, 0, label->width() * 5 / 6, 1000),
                                                               Qt::TextWordWrap, QString::fromStdWString(Text(id)));
        EXPECT_LE(needed.height(), label->height()) << id;
    }

    // Three groups by anchor: the first grows with the page's width, the second keeps its size and
    // follows the right edge, the third stays where it is. Set defaults is handled separately
    // because it also follows the bottom edge.
    const std::vector<UINT> stretched = {
        Page::IDC_GB_DIRECTORIES, Page::IDC_GB_BEHAVIOR,    Page::IDC_GB_TROUBLESHOOTING, Page::IDC_GB_IMAGE_IMPORT,
        Page::IDC_ED_LOG_FOLDER,  Page::IDC_ED_TEMP_FOLDER, Page::IDC_ED_IMPORT_EXE,      Page::IDC_CB_IMAGE_QUALITY};
    const std::vector<UINT> right = {Page::IDC_PB_BROWSE_LOG_FOLDER, Page::IDC_PB_BROWSE_TEMP_FOLDER,
                                     Page::IDC_PB_CLEAR_IMPORT_EXE, Page::IDC_PB_BROWSE_IMPORT_EXE};
    const std::vector<UINT> fixed = {Page::IDC_ST_LOG_FOLDER, Page::IDC_ST_TEMP_FOLDER, Page::IDC_ST_IMPORT_EXE,
                                     Page::IDC_ST_IMAGE_QUALITY, Page::IDC_CB_AUTO_START_RESUME};
    auto geometries = [&](const std::vector<UINT>& ids) {
        std::vector<QRect> rects;
        for (UINT id : ids)
            rects.push_back(Widget(id)->geometry());
        return rects;
    };
    // All positions are taken before the resize, since the widgets report only their current
    // geometry.
    const std::vector<QRect> stretchedBefore = geometries(stretched);
    const std::vector<QRect> rightBefore = geometries(right);
    const std::vector<QRect> fixedBefore = geometries(fixed);
    const QRect setDefaultsBefore = Widget(Page::IDC_PB_SET_DEFAULTS)->geometry();
    // The different amounts for width and height tell the two directions apart: a control that
    // wrongly followed the height would be off by 40, not 80.
    pageWidget->resize(pageWidget->size() + QSize(80, 40));
    // The condition is never met, so the loop runs for its full time and lets pending resize
    // events take effect before the positions are compared.
    kez::ui::test::RunLoopUntil([] { return false; }, 20);
    for (std::size_t i = 0; i < stretched.size(); ++i)
        EXPECT_EQ(Widget(stretched[i])->geometry(), stretchedBefore[i].adjusted(0, 0, 80, 0)) << stretched[i];
    for (std::size_t i = 0; i < right.size(); ++i)
        EXPECT_EQ(Widget(right[i])->geometry(), rightBefore[i].translated(80, 0)) << right[i];
    for (std::size_t i = 0; i < fixed.size(); ++i)
        EXPECT_EQ(Widget(fixed[i])->geometry(), fixedBefore[i]) << fixed[i];
    EXPECT_EQ(Widget(Page::IDC_PB_SET_DEFAULTS)->geometry(), setDefaultsBefore.translated(80, 40));
}

// The proposal when the log-files subfolder cannot be made: the fixed folder in the home
// folder, created by the first call only, and removed only when that call made it.
TEST(PropPageImportLogRoot, WithoutTheSubfolderTheFixedHomeFolderIsProposed)
{
    const fs::path subfolder = LogFilesSubfolder();
    const fs::path fixed = fs::path(std::getenv("HOME")) / kez::preferences::kImportLogFixedFolderName;
    std::error_code error;
    // Leftovers from earlier runs are removed, because createdByCall depends on whether the
    // folders were there already.
    fs::remove_all(subfolder, error);
    fs::remove_all(fixed, error);

    kez::preferences::SImportLogRootProposal made = kez::preferences::ProposeImportLogRoot();
    EXPECT_EQ(made.folder, subfolder.wstring());
    EXPECT_TRUE(made.isLogFilesSubfolder);
    EXPECT_TRUE(made.createdByCall);
    // The subfolder now exists, so this call proposes the same folder without having made it.
    const kez::preferences::SImportLogRootProposal again = kez::preferences::ProposeImportLogRoot();
    EXPECT_FALSE(again.createdByCall);
    // The subfolder is marked either way; removal needs it empty.
    EXPECT_TRUE(again.IsMarkedForRemoval());
    // Removal works even through the proposal that did not create the folder, because the
    // log-files subfolder is marked in any case and is still empty.
    EXPECT_TRUE(kez::preferences::RemoveImportLogRootProposal(again));
    EXPECT_FALSE(fs::exists(subfolder));

    // An ordinary file takes the subfolder's name, so the directory cannot be created there and
    // the proposal has to fall back to the home folder.
    std::ofstream(subfolder) << "a file where the subfolder would be";
    made = kez::preferences::ProposeImportLogRoot();
    EXPECT_EQ(made.folder, fixed.wstring());
    EXPECT_FALSE(made.isLogFilesSubfolder);
    EXPECT_TRUE(made.createdByCall);
    EXPECT_TRUE(fs::is_directory(fixed));
    // The folder lies in the home folder and is open to its owner alone: read, write and search
    // for the owner, nothing for group or others.
    EXPECT_EQ(fs::status(fixed).permissions() & fs::perms::all, fs::perms::owner_all);

    // Unlike the subfolder, the fixed folder is marked only when the call made it. This second
    // proposal found it there, so its removal is refused and the folder stays.
    const kez::preferences::SImportLogRootProposal existing = kez::preferences::ProposeImportLogRoot();
    EXPECT_EQ(existing.folder, fixed.wstring());
    EXPECT_FALSE(existing.createdByCall);
    EXPECT_FALSE(kez::preferences::RemoveImportLogRootProposal(existing));
    EXPECT_TRUE(fs::is_directory(fixed));

    // Even the proposal that made the folder must not remove it while it holds a log file. Once
    // the file is gone, the same proposal succeeds.
    std::ofstream(fixed / "Imported.log") << "x";
    EXPECT_FALSE(kez::preferences::RemoveImportLogRootProposal(made));
    fs::remove(fixed / "Imported.log");
    EXPECT_TRUE(kez::preferences::RemoveImportLogRootProposal(made));
    EXPECT_FALSE(fs::exists(fixed));
    // This removes the ordinary file, which would otherwise keep later tests from getting their
    // subfolder.
    fs::remove(subfolder);
}

} // namespace
} // namespace importgeneral
