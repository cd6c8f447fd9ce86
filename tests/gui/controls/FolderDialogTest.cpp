/*
 * Tests the folder picker and the multi-selection helpers of the file dialog against real files in
 * a temporary folder. Dialog runs are modal, so each test first registers a callback that fills in
 * and closes the Qt dialog once it is shown, and only then calls DoModal. The folder tests follow
 * a start path through to the initial directory, the shown dialog and the resulting path. The
 * multi-selection tests need the enlarged buffer to be set before the run and read the paths after
 * it.
 */
#include "gui/controls/FolderDialog.h"
#include "gui/controls/VFileDialog.h"
#include "support/FileDialogTestSupport.h"
#include "support/TestEnvironment.h"
#include "support/UiTestSupport.h"

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QLineEdit>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

class FolderDialogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        dir = kez::test::TestEnvironment::MakeTempDir();
        std::filesystem::create_directory(dir / "sub");
        // The temporary stream closes at the end of the statement, so the file is complete on disk
        // before a test uses it.
        std::ofstream(dir / "file.txt") << "x";
    }

    std::filesystem::path dir;
};

TEST_F(FolderDialogTest, StartFolder)
{
    struct Case
    {
        const char* name;
        std::wstring path;
        std::wstring expected;
    };
    // Only a path that is known to be a file is cut to its folder. If the attributes can't be
    // read, the path stays whole, even when it looks like a file name.
    const std::vector<Case> cases = {
        {"empty: none", L"", L""},
        {"a folder whole", (dir / "sub").wstring(), (dir / "sub").wstring()},
        {"a file: its folder", (dir / "file.txt").wstring(), dir.wstring()},
        {"unreadable attributes: whole", (dir / "missing" / "x.txt").wstring(), (dir / "missing" / "x.txt").wstring()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CFolderDialog dialog(c.path.c_str(), L"Title");
        EXPECT_EQ(c.expected, dialog.GetStartFolder());
        EXPECT_EQ(c.expected, dialog.GetFolderPath()) << "before a run";
        // An empty start folder is passed on as a null pointer, not as an empty string.
        if (c.expected.empty())
            EXPECT_EQ(nullptr, dialog.m_ofn.lpstrInitialDir);
        else
            EXPECT_EQ(c.expected, std::wstring(dialog.m_ofn.lpstrInitialDir));
    }
}

TEST_F(FolderDialogTest, RunChoosesAFolder)
{
    struct Case
    {
        const char* name;
        const wchar_t* title;
        QString expectedTitle;
        bool accept;
        INT_PTR expected;
    };
    const std::vector<Case> cases = {
        {"default title, chosen", nullptr, QStringLiteral("Select folder"), true, IDOK},
        {"own title, chosen", L"Please select a folder where the new archive should be created in",
         QStringLiteral("Please select a folder where the new archive should be created in"), true, IDOK},
        {"cancelled", L"Pick", QStringLiteral("Pick"), false, IDCANCEL},
    };
    // Starting from a file makes the dialog open in its folder, dir, which is also the path left
    // after a cancel.
    const std::wstring start = (dir / "file.txt").wstring();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CFolderDialog dialog(start.c_str(), c.title, 0x88100C);
        QString title;
        QString directory;
        // Starts with a value other than the expected one, so a callback that never ran makes the
        // check fail.
        QFileDialog::FileMode mode = QFileDialog::AnyFile;
        bool dirsOnly = false;
        QStringList filters;
        kez::ui::test::WhenModalShown<QFileDialog>([&](QFileDialog& shown) {
            title = shown.windowTitle();
            directory = shown.directory().absolutePath();
            mode = shown.fileMode();
            dirsOnly = shown.testOption(QFileDialog::ShowDirsOnly);
            filters = shown.nameFilters();
            if (c.accept) {
                kez::ui::test::TypeFileName(shown, QStringLiteral("sub"));
                // QFileDialog declares accept as protected; through the QDialog base it is public,
                // and the virtual call still reaches the file dialog's version.
                static_cast<QDialog&>(shown).accept();
            } else {
                shown.reject();
            }
        });
        EXPECT_EQ(c.expected, dialog.DoModal());
        EXPECT_EQ(c.expectedTitle, title);
        EXPECT_EQ(QString::fromStdWString(dir.wstring()), directory);
        EXPECT_EQ(QFileDialog::Directory, mode);
        EXPECT_TRUE(dirsOnly);
        EXPECT_TRUE(filters.isEmpty() || filters == QStringList{QStringLiteral("All Files (*)")}) << "no file types";
        EXPECT_EQ(c.accept ? (dir / "sub").wstring() : dir.wstring(), dialog.GetFolderPath());
    }
}

TEST(VFileDialogTest, MultiSelectBufferSize)
{
    struct Case
    {
        int files;
        bool expected;
        DWORD chars;
    };
    // The buffer takes 522 characters per file, so 20 files give 10440. Zero and negative counts
    // are refused and leave the size as it was.
    const std::vector<Case> cases = {
        {1000, true, 522000}, {100, true, 52200}, {20, true, 10440}, {1, true, 522}, {0, false, 0}, {-5, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.files);
        CVFileDialog dialog(TRUE, L"kza", nullptr, OFN_ALLOWMULTISELECT, L"Kez Archives (*.kza)|*.kza||");
        const DWORD before = dialog.m_ofn.nMaxFile;
        EXPECT_EQ(c.expected, CVFileDialog::SetMultiSelectBufferSize(&dialog, c.files));
        EXPECT_EQ(c.expected ? c.chars : before, dialog.m_ofn.nMaxFile);
        // The buffer must begin as an empty string, since its content is the initial file name of
        // the dialog.
        EXPECT_EQ(L'\0', dialog.m_ofn.lpstrFile[0]);
    }
    EXPECT_FALSE(CVFileDialog::SetMultiSelectBufferSize(nullptr, 20));
}

TEST_F(FolderDialogTest, SelectedPathsOfAMultiSelection)
{
    std::ofstream(dir / "b.kza") << "x";
    std::ofstream(dir / "a.kza") << "x";
    // The stale entry shows that the output is emptied even when there is no dialog to read from.
    std::vector<std::wstring> paths = {L"stale"};
    EXPECT_EQ(0, CVFileDialog::GetSelectedPaths(nullptr, paths));
    EXPECT_TRUE(paths.empty());

    CVFileDialog dialog(TRUE, L"kza", nullptr, OFN_ALLOWMULTISELECT | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST,
                        L"Kez Archives (*.kza)|*.kza||");
    ASSERT_TRUE(CVFileDialog::SetMultiSelectBufferSize(&dialog, 1000));
    EXPECT_EQ(0, CVFileDialog::GetSelectedPaths(&dialog, paths)) << "before a run";
    const std::wstring initial = dir.wstring();
    // The structure keeps only the pointer, so the string has to live until DoModal has returned.
    dialog.m_ofn.lpstrInitialDir = initial.c_str();
    kez::ui::test::WhenModalShown<QFileDialog>([&](QFileDialog& shown) {
        auto* edit = shown.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(nullptr, edit);
        // Several names are typed as quoted strings separated by spaces, here deliberately not in
        // alphabetical order.
        edit->setText(QStringLiteral("\"b.kza\" \"a.kza\""));
        static_cast<QDialog&>(shown).accept();
    });
    ASSERT_EQ(IDOK, dialog.DoModal());
    ASSERT_EQ(2, CVFileDialog::GetSelectedPaths(&dialog, paths));
    std::vector<std::wstring> walked;
    // GetNextPathName advances pos and sets it to null after the last path, which ends the loop.
    for (POSITION pos = dialog.GetStartPosition(); pos;)
        walked.push_back(dialog.GetNextPathName(pos));
    EXPECT_EQ(walked, paths) << "the dialog's order";
    // The order was compared above; sorting makes the check of the names independent of it.
    std::sort(paths.begin(), paths.end());
    EXPECT_EQ((std::vector<std::wstring>{(dir / "a.kza").wstring(), (dir / "b.kza").wstring()}), paths);
}

} // namespace
