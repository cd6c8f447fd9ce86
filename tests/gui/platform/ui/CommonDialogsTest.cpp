/*
 * Runs CFileDialog and CMFCColorDialog modally against the Qt dialogs they put up. DoModal blocks,
 * so a test first gives WhenModalShown a callback that reads the shown dialog, fills it in and
 * accepts or rejects it. The checks after DoModal then compare what the callback captured with
 * what the dialog object reports. The callbacks write to locals by reference, so those locals have
 * to live until DoModal returns. File tests share a fixture that makes a folder with three small
 * files.
 */
#include "support/UiTestSupport.h"

#include "gui/platform/ui/CommonDialogs.h"
#include "gui/platform/ui/WinApp.h"
#include "gui/platform/ui/Wnd.h"
#include "support/FileDialogTestSupport.h"
#include "support/TestEnvironment.h"

#include <QApplication>
#include <QColorDialog>
#include <QFileDialog>
#include <QLineEdit>
#include <QStandardPaths>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

#include <algorithm>
#include <cwchar>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

std::wstring Wide(const std::filesystem::path& path)
{
    return path.wstring();
}

// A filter string is a run of label|pattern pairs, and each pair becomes one Qt name filter: the
// label followed by its patterns in parentheses. A label keeps its own parentheses, so "Text
// (*.txt)|*.txt" gives "Text (*.txt) (*.txt)".
TEST(CommonDialogsTest, FilterConversion)
{
    struct Case
    {
        const wchar_t* filter;
        std::vector<std::wstring> expected;
    };
    // *.* turns into a plain *, and semicolons turn into single blanks even when a blank already
    // follows. The closing || may be missing. An empty pattern ends the list, so
    // "Empty||Later|*.x||" gives nothing, while a pattern of one blank drops just its own pair and
    // the pairs after it still count. A null filter gives an empty list.
    const std::vector<Case> cases = {
        {L"Text (*.txt)|*.txt|All (*.*)|*.*||", {L"Text (*.txt) (*.txt)", L"All (*.*) (*)"}},
        {L"XLS files (*.xls)|*.xls||", {L"XLS files (*.xls) (*.xls)"}},
        {L"XML files (*.xml)|*.xml|Visio files (*.vdx)|*.vdx||",
         {L"XML files (*.xml) (*.xml)", L"Visio files (*.vdx) (*.vdx)"}},
        {L"Images|*.png;*.jpg; *.bmp||", {L"Images (*.png *.jpg *.bmp)"}},
        {L"Kez Archives (*.kza)|*.kza", {L"Kez Archives (*.kza) (*.kza)"}},
        {L" | ||", {}},
        {L"Empty||Later|*.x||", {}},
        {L"Text|*.txt||Later|*.x||", {L"Text (*.txt)"}},
        {L"No patterns| |Text|*.txt||", {L"Text (*.txt)"}},
        {L"", {}},
        {nullptr, {}},
    };
    for (const Case& c : cases) {
        // Narrows the filter one character at a time, which works because the rows are plain
        // ASCII. The null row needs its own label since wcslen cannot take a null pointer.
        SCOPED_TRACE(c.filter ? std::string(c.filter, c.filter + std::wcslen(c.filter)) : "null");
        EXPECT_EQ(c.expected, CFileDialog::ConvertFilter(c.filter));
    }
}

class FileDialogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        dir = kez::test::TestEnvironment::MakeTempDir();
        // Each stream is a temporary, so a file is written and closed before the next one starts.
        // Dialogs with OFN_FILEMUSTEXIST need the files on disk before they are accepted.
        for (const char* name : {"a.txt", "b.log", "c.txt"})
            std::ofstream(dir / name) << "x";
    }

    std::filesystem::path dir;
};

TEST_F(FileDialogTest, OpenOneFileThroughTheDialog)
{
    CFileDialog dialog(TRUE, L"txt", nullptr, OFN_FILEMUSTEXIST | OFN_NOCHANGEDIR,
                       L"Text (*.txt)|*.txt|All (*.*)|*.*||");
    // lpstrInitialDir is a raw pointer, so the text needs a named local that lives past DoModal;
    // calling c_str() on the temporary from Wide would leave it dangling.
    const std::wstring initial = Wide(dir);
    dialog.m_ofn.lpstrInitialDir = initial.c_str();
    dialog.m_ofn.lpstrTitle = L"Please select a text file";
    // The index counts from 1, so 2 preselects the "All" pair, not the "Text" pair.
    dialog.m_ofn.nFilterIndex = 2;
    const auto cwd = std::filesystem::current_path();
    QString title;
    QStringList filters;
    QString selectedFilter;
    QString directory;
    // Starts with the value the test rejects, so the check below also fails if the callback never
    // ran.
    bool native = true;
    kez::ui::test::WhenModalShown<QFileDialog>([&](QFileDialog& shown) {
        title = shown.windowTitle();
        filters = shown.nameFilters();
        selectedFilter = shown.selectedNameFilter();
        directory = shown.directory().absolutePath();
        native = !shown.testOption(QFileDialog::DontUseNativeDialog);
        kez::ui::test::TypeFileName(shown, QStringLiteral("a.txt"));
        // accept() is protected in QFileDialog but public in QDialog, hence the cast. The call is
        // virtual, so QFileDialog's own handling of the typed name still runs.
        static_cast<QDialog&>(shown).accept();
    });
    ASSERT_EQ(IDOK, dialog.DoModal());
    EXPECT_EQ(QStringLiteral("Please select a text file"), title);
    EXPECT_EQ((QStringList{QStringLiteral("Text (*.txt) (*.txt)"), QStringLiteral("All (*.*) (*)")}), filters);
    // Shown without the patterns the toolkit reads.
    EXPECT_EQ(QStringLiteral("All (*.*)"), selectedFilter);
    EXPECT_EQ(QString::fromStdWString(initial), directory);
    EXPECT_FALSE(native);
    EXPECT_EQ(cwd, std::filesystem::current_path());

    EXPECT_EQ(Wide(dir / "a.txt"), dialog.GetPathName());
    EXPECT_EQ(L"a.txt", dialog.GetFileName());
    EXPECT_EQ(L"txt", dialog.GetFileExt());
    EXPECT_EQ(L"a", dialog.GetFileTitle());
    EXPECT_EQ(initial, dialog.GetFolderPath());
    EXPECT_EQ(Wide(dir / "a.txt"), std::wstring(dialog.m_ofn.lpstrFile));
    // GetNextPathName returns the path at pos and moves pos on; after the last path pos is null.
    // With a single result that happens on the first call.
    POSITION pos = dialog.GetStartPosition();
    EXPECT_EQ(Wide(dir / "a.txt"), dialog.GetNextPathName(pos));
    EXPECT_EQ(nullptr, pos);
}

TEST_F(FileDialogTest, MultiSelectResultsWalkInOrder)
{
    CFileDialog dialog(TRUE, nullptr, nullptr, OFN_ALLOWMULTISELECT | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST,
                       L"All (*.*)|*.*||");
    const std::wstring initial = Wide(dir);
    dialog.m_ofn.lpstrInitialDir = initial.c_str();
    // Starts as a mode other than the expected ExistingFiles, so the later check proves that
    // OFN_ALLOWMULTISELECT reached the Qt dialog.
    QFileDialog::FileMode mode = QFileDialog::AnyFile;
    kez::ui::test::WhenModalShown<QFileDialog>([&](QFileDialog& shown) {
        mode = shown.fileMode();
        auto* edit = shown.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(nullptr, edit);
        // Several names are typed as quoted words in one line, the form Qt's own dialog splits
        // into separate files.
        edit->setText(QStringLiteral("\"c.txt\" \"a.txt\""));
        static_cast<QDialog&>(shown).accept();
    });
    ASSERT_EQ(IDOK, dialog.DoModal());
    EXPECT_EQ(QFileDialog::ExistingFiles, mode);

    std::vector<std::wstring> walked;
    for (POSITION pos = dialog.GetStartPosition(); pos != nullptr;)
        walked.push_back(dialog.GetNextPathName(pos));
    ASSERT_EQ(2u, walked.size());
    std::vector<std::wstring> expected = {Wide(dir / "c.txt"), Wide(dir / "a.txt")};
    // Both lists are sorted, so this compares which files came back and not their order. The
    // buffer checks below tie the order to GetResults.
    std::sort(walked.begin(), walked.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(expected, walked);

    // The platform's buffer form: the folder, each name, then an empty name.
    const wchar_t* buffer = dialog.m_ofn.lpstrFile;
    EXPECT_EQ(initial, std::wstring(buffer));
    // Steps over a string and its terminator. With folder\0c.txt\0a.txt\0\0 the pointer moves from
    // the folder to c.txt, then to a.txt, and finally to the extra null that ends the list.
    buffer += std::wcslen(buffer) + 1;
    const std::wstring first = buffer;
    buffer += first.size() + 1;
    const std::wstring second = buffer;
    buffer += second.size() + 1;
    EXPECT_EQ(L'\0', *buffer);
    // The buffer holds bare names, so each is joined to the folder before it is compared with the
    // full path at the same index in GetResults.
    EXPECT_EQ(Wide(dir / first), dialog.GetResults()[0]);
    EXPECT_EQ(Wide(dir / second), dialog.GetResults()[1]);
}

TEST_F(FileDialogTest, SaveAddsTheDefaultExtensionAndCancelLeavesNoResult)
{
    CFileDialog save(FALSE, L"txt", nullptr, OFN_PATHMUSTEXIST, L"Text (*.txt)|*.txt||");
    const std::wstring initial = Wide(dir);
    save.m_ofn.lpstrInitialDir = initial.c_str();
    bool confirms = true;
    kez::ui::test::WhenModalShown<QFileDialog>([&](QFileDialog& shown) {
        // Qt asks before overwriting unless DontConfirmOverwrite is set, so a save dialog created
        // without OFN_OVERWRITEPROMPT has to set that option.
        confirms = !shown.testOption(QFileDialog::DontConfirmOverwrite);
        // Typed without an extension: the default "txt" from the constructor has to make it
        // report.txt.
        kez::ui::test::TypeFileName(shown, QStringLiteral("report"));
        static_cast<QDialog&>(shown).accept();
    });
    ASSERT_EQ(IDOK, save.DoModal());
    EXPECT_FALSE(confirms) << "no OFN_OVERWRITEPROMPT";
    EXPECT_EQ(Wide(dir / "report.txt"), save.GetPathName());

    // No lpstrInitialDir is set here, so the start folder can only come from the full path of
    // b.log.
    CFileDialog open(TRUE, nullptr, (dir / "b.log").wstring().c_str(), OFN_FILEMUSTEXIST);
    QString startDirectory;
    kez::ui::test::WhenModalShown<QFileDialog>([&](QFileDialog& shown) {
        startDirectory = shown.directory().absolutePath();
        shown.reject();
    });
    EXPECT_EQ(IDCANCEL, open.DoModal());
    EXPECT_EQ(QString::fromStdWString(initial), startDirectory) << "the start file's folder";
    // The dialog was given b.log as its start name, yet after a cancel it must report no path. A
    // null start position makes a loop over the results run zero times.
    EXPECT_TRUE(open.GetPathName().empty());
    EXPECT_EQ(nullptr, open.GetStartPosition());
}

// The folder a dialog given none opens in.
QString StartFolder(CFileDialog& dialog, const QString& pick = {})
{
    // Captured when the dialog appears, before a name is typed, so it is the folder the dialog
    // opened in. Without a pick the dialog is cancelled; with one it is accepted, which also
    // changes where later dialogs of that kind open.
    QString directory;
    kez::ui::test::WhenModalShown<QFileDialog>([&](QFileDialog& shown) {
        directory = shown.directory().absolutePath();
        if (pick.isEmpty()) {
            shown.reject();
            return;
        }
        kez::ui::test::TypeFileName(shown, pick);
        static_cast<QDialog&>(shown).accept();
    });
    dialog.DoModal();
    return directory;
}

TEST_F(FileDialogTest, WithoutAFolderTheDialogOpensWhereItsKindWasLastUsedNeverInTheWorkingFolder)
{
    const auto cwd = std::filesystem::current_path();
    // Makes the test folder the working folder, so a dialog that fell back to the working folder
    // would report it and fail the comparison with here.
    std::filesystem::current_path(dir);
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // The documents folder may be missing on a test machine; the home folder is expected then.
    const QString fallback = QFileInfo(documents).isDir() ? documents : QDir::homePath();
    const wchar_t* kLogs = L"Logs (*.log)|*.log||";
    const wchar_t* kSheets = L"Sheets (*.xls)|*.xls||";

    struct Case
    {
        const char* name;
        BOOL open;
        const wchar_t* defExt;
        const wchar_t* filter;
        const wchar_t* fileName;
        QString expected;
    };
    const QString here = QString::fromStdWString(Wide(dir));
    const Case before[] = {
        {"an open dialog", TRUE, nullptr, kLogs, nullptr, fallback},
        {"a save dialog with a bare name", FALSE, L"xls", kSheets, L"report.xls", fallback},
    };
    // These rows must run before a log is chosen below, while neither kind has a remembered
    // folder. Each dialog is shown twice and cancelled both times.
    for (const Case& c : before) {
        SCOPED_TRACE(c.name);
        CFileDialog dialog(c.open, c.defExt, c.fileName, OFN_FILEMUSTEXIST, c.filter);
        EXPECT_EQ(StartFolder(dialog), QFileInfo(c.expected).absoluteFilePath());
        EXPECT_NE(StartFolder(dialog), here);
    }

    // A log chosen in the test folder: logs open there next time, other kinds do not.
    CFileDialog chooser(TRUE, nullptr, nullptr, OFN_FILEMUSTEXIST, kLogs);
    // Starts the chooser outside the test folder, so the folder remembered afterwards has to come
    // from the picked file and not from the initial one.
    chooser.m_ofn.lpstrInitialDir = L"/";
    StartFolder(chooser, here + QStringLiteral("/b.log"));
    ASSERT_EQ(chooser.GetPathName(), Wide(dir / "b.log"));
    // Only the kind has changed hands: logs now open in the test folder, while the sheets row
    // still expects the same fallback as before the choice.
    const Case after[] = {
        {"the same kind", TRUE, nullptr, kLogs, nullptr, here},
        {"another kind", FALSE, L"xls", kSheets, L"report.xls", fallback},
    };
    for (const Case& c : after) {
        SCOPED_TRACE(c.name);
        CFileDialog dialog(c.open, c.defExt, c.fileName, OFN_FILEMUSTEXIST, c.filter);
        EXPECT_EQ(StartFolder(dialog), QFileInfo(c.expected).absoluteFilePath());
    }
    // The working folder belongs to the whole process, so it is put back for the tests that
    // follow.
    std::filesystem::current_path(cwd);
}

TEST(CommonDialogsTest, FileNameBufferSize)
{
    CFileDialog dialog(TRUE);
    EXPECT_TRUE(dialog.SetFileNameBufferSize(1048));
    EXPECT_EQ(1048u, dialog.m_ofn.nMaxFile);
    EXPECT_EQ(L'\0', dialog.m_ofn.lpstrFile[0]);
    // A size of zero is refused, and the earlier size of 1048 stays in force.
    EXPECT_FALSE(dialog.SetFileNameBufferSize(0));
    EXPECT_EQ(1048u, dialog.m_ofn.nMaxFile);
}

TEST(CommonDialogsTest, ColorDialogKeepsTheChosenColour)
{
    struct Case
    {
        const char* name;
        bool accept;
        INT_PTR expected;
        COLORREF color;
    };
    // A COLORREF keeps red in its lowest byte, so 0x00332211 is red 0x11, green 0x22 and blue
    // 0x33, which is the QColor the dialog should start with.
    const COLORREF initial = 0x00332211;
    const std::vector<Case> cases = {
        {"accepted", true, IDOK, 0x00FF8000},
        {"cancelled", false, IDCANCEL, initial},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CMFCColorDialog dialog(initial);
        QColor shownInitial;
        kez::ui::test::WhenModalShown<QColorDialog>([&](QColorDialog& shown) {
            shownInitial = shown.currentColor();
            // Red 0x00, green 0x80 and blue 0xFF pack into 0x00FF8000, the result of the accepted
            // row. The cancelled row picks the same colour but must still report the initial one.
            shown.setCurrentColor(QColor(0x00, 0x80, 0xFF));
            if (c.accept)
                static_cast<QDialog&>(shown).accept();
            else
                shown.reject();
        });
        EXPECT_EQ(c.expected, dialog.DoModal());
        EXPECT_EQ(QColor(0x11, 0x22, 0x33), shownInitial) << "0x00BBGGRR";
        EXPECT_EQ(c.color, dialog.GetColor());
    }
}

// A file or colour dialog blocks the console: it is kept over its owner's window, or
// without owner over the window the user was in or that has just opened for the user
// (before the window manager made it active), else the main window.
TEST(CommonDialogsTest, DialogStaysOverTheWindowItBlocks)
{
    CWinApp app(L"dialogs test");
    CWnd main;
    CWnd other;
    ASSERT_TRUE(
        main.CreateEx(0, nullptr, L"Main", WS_POPUP | WS_CAPTION | WS_VISIBLE, RECT{40, 30, 640, 430}, nullptr, 0));
    ASSERT_TRUE(
        other.CreateEx(0, nullptr, L"Other", WS_POPUP | WS_CAPTION | WS_VISIBLE, RECT{500, 300, 900, 600}, nullptr, 0));
    // Created without WS_VISIBLE so that a case can show it right before its dialog and thus make
    // it the window that has just opened.
    CWnd opened;
    ASSERT_TRUE(opened.CreateEx(0, nullptr, L"Opened", WS_POPUP | WS_CAPTION, RECT{100, 200, 500, 500}, nullptr, 0));
    app.m_pMainWnd = &main;
    struct Case
    {
        const char* name;
        bool file;
        CWnd* owner;
        CWnd* active;
        bool openFirst;
        CWnd* keptOver;
    };
    const Case cases[] = {
        {"file dialog with owner", true, &main, &other, false, &main},
        {"file dialog without owner", true, nullptr, &other, false, &other},
        {"colour dialog with owner", false, &other, &main, false, &other},
        {"colour dialog without owner", false, nullptr, &main, false, &main},
        {"file dialog without owner from a window just opened", true, nullptr, &main, true, &opened},
        {"colour dialog with owner, another window just opened", false, &other, &main, true, &other},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.active->GetWidget()->activateWindow();
        // Activation arrives through the event loop, so the test waits until Qt reports it;
        // otherwise the window of the previous case could still count as active.
        ASSERT_TRUE(kez::ui::test::RunLoopUntil([&] { return QApplication::activeWindow() == c.active->GetWidget(); }));
        QWindow* transient = nullptr;
        bool seen = false;
        // Shared by both dialog kinds. The transient parent is the window that the window system
        // keeps the dialog above; it is read while the dialog is up, and the reject then lets
        // DoModal return.
        const auto look = [&](QDialog& shown) {
            transient = shown.windowHandle() ? shown.windowHandle()->transientParent() : nullptr;
            seen = true;
            shown.reject();
        };
        // Comes after the wait for activation, with no further wait, so the new window is shown
        // while the active one is still the window set above.
        if (c.openFirst)
            opened.ShowWindow(SW_SHOW);
        if (c.file) {
            CFileDialog dialog(TRUE, nullptr, nullptr, OFN_NOCHANGEDIR, nullptr, c.owner);
            kez::ui::test::WhenModalShown<QFileDialog>([&](QFileDialog& shown) { look(shown); });
            EXPECT_EQ(IDCANCEL, dialog.DoModal());
        } else {
            CMFCColorDialog dialog(0, 0, c.owner);
            kez::ui::test::WhenModalShown<QColorDialog>([&](QColorDialog& shown) { look(shown); });
            EXPECT_EQ(IDCANCEL, dialog.DoModal());
        }
        // A callback that never ran and a dialog without a transient parent both leave transient
        // null; this check tells them apart.
        ASSERT_TRUE(seen);
        EXPECT_EQ(transient, c.keptOver->GetWidget()->windowHandle());
        // Hidden again so that it does not count as an open window in the next case.
        opened.ShowWindow(SW_HIDE);
    }
    // The application holds a plain pointer to a local window, so it is cleared before that window
    // is destroyed.
    app.m_pMainWnd = nullptr;
    opened.DestroyWindow();
    other.DestroyWindow();
    main.DestroyWindow();
}

} // namespace
