#include "gui/preferences/PropPageOptionsKez.h"

#include "FixedApplicationFolders.h"
#include "OptionsPageFixture.h"
#include "base/options/KezDbManagerOptions.h"
#include "base/platform/win/Registry.h"
#include "base/utilities/RecordingErrorReportUi.h"
#include "base/utilities/RegistryAccess.h"
#include "gui/preferences/ApplicationFolders.h"
#include "support/FileDialogTestSupport.h"
#include "support/TestEnvironment.h"
#include "support/UiTestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QTimer>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace kezoptions {
namespace {

namespace fs = std::filesystem;

using Page = CPropPageOptionsKez;
using Kez = COptionsKezGeneral;

constexpr wchar_t kVendorKey[] = L"SOFTWARE\\[talmo]";
constexpr wchar_t kInstalled[] = L"/opt/renderer/kez.exe";

using kez::test::CFixedFolders;

// What the file dialog showed, and how it is answered: with a file, or cancelled.
struct SFileDialogSeen
{
    bool shown = false;
    std::wstring title;
    std::wstring folder;
    QStringList filters;
    QString suffix;
    QFileDialog::FileMode mode = QFileDialog::AnyFile;
};

void AnswerFileDialog(SFileDialogSeen& seen, std::optional<fs::path> choice)
{
    kez::ui::test::WhenModalShown<QFileDialog>([&seen, choice](QFileDialog& dialog) {
        seen.shown = true;
        seen.title = dialog.windowTitle().toStdWString();
        seen.folder = dialog.directory().absolutePath().toStdWString();
        seen.filters = dialog.nameFilters();
        seen.suffix = dialog.defaultSuffix();
        seen.mode = dialog.fileMode();
        if (choice) {
            // Typed as the user types a whole path: selectFile would take a file of the same
            // name in the shown folder, and the dialog's own check races its folder listing.
            kez::ui::test::TypeFileName(dialog, QString::fromStdWString(choice->wstring()));
            dialog.QDialog::accept();
        } else {
            dialog.reject();
        }
    });
}

void Install(const wchar_t* path)
{
    SHDeleteKeyW(HKEY_LOCAL_MACHINE, kVendorKey);
    if (!path)
        return;
    HKEY key = nullptr;
    ASSERT_EQ(
        RegCreateKeyExW(HKEY_LOCAL_MACHINE, Kez::g_szInstallationKey, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr),
        ERROR_SUCCESS);
    const std::wstring text = path;
    EXPECT_EQ(RegSetValueExW(key, Kez::g_szInstallationPathValueName, 0, REG_SZ,
                             reinterpret_cast<const BYTE*>(text.c_str()),
                             static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t))),
              ERROR_SUCCESS);
    RegCloseKey(key);
}

class KezPageTest : public kez::test::OptionsPageFixture<Page, CPropSheetOptions::ePageKez>
{
protected:
    void SetUp() override
    {
        m_startDirectory = fs::current_path();
        folders.startup = kez::test::TestEnvironment::MakeTempDir("kez-start").wstring();
        folders.import = kez::test::TestEnvironment::MakeTempDir("kez-import").wstring();
        m_previousFolders = kez::preferences::SetApplicationFolders(&folders);
        Install(kInstalled);
        OptionsPageFixture::SetUp();
    }
    void TearDown() override
    {
        OptionsPageFixture::TearDown();
        kez::preferences::SetApplicationFolders(m_previousFolders);
        SHDeleteKeyW(HKEY_LOCAL_MACHINE, kVendorKey);
        fs::current_path(m_startDirectory);
        Reports().Reset();
    }
    void ResetOptions() override
    {
        Kez defaults(HKEY_CURRENT_USER);
        CKezDbManagerOptions::Instance()->SetOptionsKezGeneral(defaults);
    }
    // The stored set becomes port and program, and the page shows it afresh.
    void StoreAndReopen(unsigned short port, const std::wstring& exe)
    {
        Kez stored(HKEY_CURRENT_USER);
        stored.SetOptionValue<unsigned short>(Kez::idPort, port);
        stored.SetOptionValue<std::wstring>(Kez::idKezExe, exe);
        CKezDbManagerOptions::Instance()->SetOptionsKezGeneral(stored);
        Reopen();
    }

    static KezDebug::CRecordingErrorReportUi& Reports() { return KezDebug::GetRecordingErrorReportUi(); }
    static Kez& Current() { return *CKezDbManagerOptions::Instance()->GetOptionsKezGeneral(); }
    unsigned short WorkingPort() const { return page->GetWorkingOptions().GetValue<unsigned short>(Kez::idPort); }
    std::wstring WorkingExe() const { return page->GetWorkingOptions().GetOptionString(Kez::idKezExe); }
    void Type(UINT id, const wchar_t* text) { page->GetDlgItem(static_cast<int>(id))->SetWindowTextW(text); }
    std::wstring Text(UINT id) const
    {
        std::wstring text;
        page->GetDlgItem(static_cast<int>(id))->GetWindowText(text);
        return text;
    }
    // A renderer program in a folder of its own.
    static fs::path MakeProgram(const char* folder)
    {
        const fs::path program = kez::test::TestEnvironment::MakeTempDir(folder) / "kez.exe";
        std::ofstream(program) << "x";
        return program;
    }
    // Browse, answered as given, from a working directory that is not the start-up one.
    SFileDialogSeen Browse(std::optional<fs::path> choice)
    {
        fs::current_path(kez::test::TestEnvironment::MakeTempDir("kez-elsewhere"));
        SFileDialogSeen seen;
        AnswerFileDialog(seen, choice);
        Click(Page::IDC_PB_BROWSE);
        return seen;
    }

    CFixedFolders folders;

private:
    fs::path m_startDirectory;
    kez::preferences::IApplicationFolders* m_previousFolders = nullptr;
};

TEST_F(KezPageTest, OpensOnTheStoredSetUnderItsTreeNode)
{
    EXPECT_EQ(page->m_strCaption, L"Kez::General");
    EXPECT_EQ(page->GetTreeIconId(), 455u);
    EXPECT_EQ(page->m_psp.dwFlags & PSP_HASHELP, 0u);
    CTreeCtrl* tree = sheet->GetPageTreeControl();
    ASSERT_NE(tree, nullptr);
    const HTREEITEM item = sheet->GetPageTreeItem(sheet->GetPageIndex(page));
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(tree->GetItemText(item), L"General");
    EXPECT_EQ(tree->GetItemText(tree->GetParentItem(item)), L"Kez");

    EXPECT_EQ(Text(Page::IDC_ED_PORT), L"6100");
    EXPECT_EQ(Text(Page::IDC_ED_KEZ_EXE), std::wstring(L"Default (") + kInstalled + L")");
    EXPECT_FALSE(Enabled(Page::IDC_PB_PORT_SET_DEFAULT));
    EXPECT_FALSE(ApplyEnabled());
    EXPECT_EQ(boxes.Count(), 0u);

    auto* port = qobject_cast<QLineEdit*>(Widget(Page::IDC_ED_PORT));
    auto* exe = qobject_cast<QLineEdit*>(Widget(Page::IDC_ED_KEZ_EXE));
    ASSERT_NE(port, nullptr);
    ASSERT_NE(exe, nullptr);
    EXPECT_TRUE(port->alignment() & Qt::AlignRight);
    EXPECT_FALSE(port->isReadOnly());
    EXPECT_TRUE(exe->isReadOnly());

    // Stored values that are not the defaults.
    StoreAndReopen(7000, L"/usr/local/bin/kez.exe");
    EXPECT_EQ(Text(Page::IDC_ED_PORT), L"7000");
    EXPECT_EQ(Text(Page::IDC_ED_KEZ_EXE), L"/usr/local/bin/kez.exe");
    EXPECT_TRUE(Enabled(Page::IDC_PB_PORT_SET_DEFAULT));
    EXPECT_FALSE(ApplyEnabled());
}

TEST_F(KezPageTest, PortSetDefaultIsEnabledForEveryNumberButTheDefault)
{
    struct Case
    {
        const wchar_t* text;
        bool setDefault;
        unsigned short working;
    };
    const Case cases[] = {
        {L"6101", true, 6101},   {L"6100", false, 6100},
        {L"80", true, 80},       {L"", true, 0},
        {L"0", true, 0},         {L"06100", false, 6100},
        {L"65535", true, 65535}, {L"65536", true, 0},
        {L"6100", false, 6100},  {L"99999999999999999999", true, 0},
    };
    for (const Case& c : cases) {
        Type(Page::IDC_ED_PORT, c.text);
        EXPECT_EQ(Enabled(Page::IDC_PB_PORT_SET_DEFAULT), c.setDefault) << c.text;
        EXPECT_EQ(WorkingPort(), c.working) << c.text;
        EXPECT_EQ(ApplyEnabled(), c.working != 6100) << c.text;
    }
    EXPECT_EQ(boxes.Count(), 0u);
}

TEST_F(KezPageTest, EachDefaultLeavesTheOtherOptionAlone)
{
    StoreAndReopen(7000, L"/usr/local/bin/kez.exe");

    Click(Page::IDC_PB_PORT_SET_DEFAULT);
    EXPECT_EQ(Text(Page::IDC_ED_PORT), L"6100");
    EXPECT_EQ(WorkingPort(), 6100);
    EXPECT_FALSE(Enabled(Page::IDC_PB_PORT_SET_DEFAULT));
    EXPECT_EQ(WorkingExe(), L"/usr/local/bin/kez.exe");
    EXPECT_EQ(Text(Page::IDC_ED_KEZ_EXE), L"/usr/local/bin/kez.exe");
    EXPECT_TRUE(ApplyEnabled());

    Type(Page::IDC_ED_PORT, L"7100");
    Click(Page::IDC_PB_EXE_DEFAULT);
    EXPECT_TRUE(page->GetWorkingOptions().IsKezExeDefault());
    EXPECT_EQ(Text(Page::IDC_ED_KEZ_EXE), std::wstring(L"Default (") + kInstalled + L")");
    EXPECT_EQ(WorkingPort(), 7100);
    EXPECT_EQ(Text(Page::IDC_ED_PORT), L"7100");
    EXPECT_TRUE(ApplyEnabled());

    // Both back to what is stored: nothing left to apply.
    Type(Page::IDC_ED_PORT, L"7000");
    EXPECT_TRUE(ApplyEnabled());
    StoreAndReopen(7000, Kez::g_szKezExeDefault);
    Type(Page::IDC_ED_PORT, L"7001");
    Click(Page::IDC_PB_EXE_DEFAULT);
    Type(Page::IDC_ED_PORT, L"7000");
    EXPECT_FALSE(ApplyEnabled());
}

TEST_F(KezPageTest, ThePlaceholderShowsTheInstalledProgramOrSaysItIsMissing)
{
    struct Case
    {
        const char* label;
        const wchar_t* installed; // null: no installation entry
        std::wstring shown;
    };
    const Case cases[] = {
        {"installed", L"/opt/kez 3/kez.exe", L"Default (/opt/kez 3/kez.exe)"},
        {"not installed", nullptr, L"Default (kez.exe not found - not installed?)"},
        {"empty path", L"", L"Default (kez.exe not found - not installed?)"},
    };
    for (const Case& c : cases) {
        Install(c.installed);
        boxes.Clear();
        Reopen();
        EXPECT_EQ(Text(Page::IDC_ED_KEZ_EXE), c.shown) << c.label;
        // The page says it in the edit; no box about the missing entry.
        EXPECT_EQ(boxes.Count(), 0u) << c.label;
        // Not refused: the placeholder applies as it is.
        Type(Page::IDC_ED_PORT, L"6200");
        boxes.Clear();
        PressApply();
        EXPECT_EQ(boxes.Count(), 0u) << c.label;
        EXPECT_EQ(Current().GetValue<unsigned short>(Kez::idPort), 6200) << c.label;
        EXPECT_TRUE(Current().IsKezExeDefault()) << c.label;
        ResetOptions();
    }
}

TEST_F(KezPageTest, BrowseTakesTheChosenProgramAndCancelChangesNothing)
{
    const fs::path first = MakeProgram("kez-first");
    const fs::path second = MakeProgram("kez-second");

    // Cancelled, from the placeholder: the dialog starts in the import folder.
    SFileDialogSeen seen = Browse(std::nullopt);
    ASSERT_TRUE(seen.shown);
    EXPECT_EQ(seen.title, L"Please select the kez executable you want to use");
    EXPECT_EQ(seen.folder, folders.import);
    EXPECT_EQ(seen.filters, QStringList{QStringLiteral("Kez executable (kez.exe) (kez.exe)")});
    EXPECT_EQ(seen.suffix, QStringLiteral("exe"));
    EXPECT_EQ(seen.mode, QFileDialog::ExistingFile);
    EXPECT_EQ(fs::current_path(), fs::path(folders.startup));
    EXPECT_TRUE(page->GetWorkingOptions().IsKezExeDefault());
    EXPECT_EQ(Text(Page::IDC_ED_KEZ_EXE), std::wstring(L"Default (") + kInstalled + L")");
    EXPECT_FALSE(ApplyEnabled());

    seen = Browse(first);
    ASSERT_TRUE(seen.shown);
    EXPECT_EQ(fs::current_path(), fs::path(folders.startup));
    EXPECT_EQ(WorkingExe(), first.wstring());
    EXPECT_EQ(Text(Page::IDC_ED_KEZ_EXE), first.wstring());
    EXPECT_TRUE(Enabled(Page::IDC_PB_EXE_DEFAULT));
    EXPECT_TRUE(ApplyEnabled());
    EXPECT_EQ(WorkingPort(), 6100);

    // The next run starts in the chosen program's folder; a cancel keeps the choice.
    seen = Browse(std::nullopt);
    EXPECT_EQ(seen.folder, first.parent_path().wstring());
    EXPECT_EQ(WorkingExe(), first.wstring());
    EXPECT_EQ(fs::current_path(), fs::path(folders.startup));

    seen = Browse(second);
    EXPECT_EQ(WorkingExe(), second.wstring());
    PressApply();
    EXPECT_EQ(Current().GetOptionString(Kez::idKezExe), second.wstring());
    EXPECT_EQ(boxes.Count(), 0u);
    EXPECT_EQ(Reports().GetReportCount(), 0u);
}

TEST_F(KezPageTest, AWorkingDirectoryThatCannotBeRestoredIsReportedAndTheChoiceKept)
{
    const fs::path program = MakeProgram("kez-unrestored");
    Reports().Reset();
    Reports().SetEcho(false);
    folders.startup = (kez::test::TestEnvironment::Root() / "no such folder").wstring();
    const SFileDialogSeen seen = Browse(program);
    ASSERT_TRUE(seen.shown);
    ASSERT_EQ(Reports().GetReportCount(), 1u);
    const KezDebug::SErrorReport report = Reports().GetLastReport().report;
    EXPECT_EQ(report.kind, KezDebug::eFailedAssertion);
    EXPECT_TRUE(report.continuable);
    EXPECT_NE(report.locationText.find(L"PropPageOptionsKez"), std::wstring::npos);
    EXPECT_EQ(WorkingExe(), program.wstring());
}

TEST_F(KezPageTest, APortOfNoNumberIsRefusedOnItsEdit)
{
    struct Case
    {
        const wchar_t* text;
        bool refused;
    };
    const Case cases[] = {
        {L"0", true}, {L"", true}, {L"000", true}, {L"65536", true}, {L"1", false}, {L"65535", false},
    };
    for (const Case& c : cases) {
        Type(Page::IDC_ED_PORT, L"6300");
        PressApply();
        ASSERT_EQ(Current().GetValue<unsigned short>(Kez::idPort), 6300);
        boxes.Clear();
        Type(Page::IDC_ED_PORT, c.text);
        PressApply();
        if (c.refused) {
            ASSERT_EQ(boxes.Count(), 1u) << c.text;
            EXPECT_EQ(boxes.Last().text, L"The kez TCP communication port must not be 0!");
            EXPECT_EQ(sheet->GetActivePage(), page);
            EXPECT_EQ(sheet->GetWidget()->focusWidget(), Widget(Page::IDC_ED_PORT));
            EXPECT_TRUE(ApplyEnabled()) << c.text;
            EXPECT_EQ(Current().GetValue<unsigned short>(Kez::idPort), 6300) << c.text;
        } else {
            EXPECT_EQ(boxes.Count(), 0u) << c.text;
            EXPECT_EQ(Current().GetValue<unsigned short>(Kez::idPort), WorkingPort()) << c.text;
        }
    }
}

TEST_F(KezPageTest, ApplyStoresOnlyWhatDiffers)
{
    // From a tree without the set's values.
    Close();
    const std::wstring key = GetRegistryRootKeyPath() + L"\\options\\kez\\general";
    SHDeleteKeyW(HKEY_CURRENT_USER, key.c_str());
    CKezDbManagerOptions::Instance(CKezDbManagerOptions::eDelete);
    Open();

    Type(Page::IDC_ED_PORT, L"6200");
    PressApply();
    EXPECT_FALSE(ApplyEnabled());
    EXPECT_EQ(Current().GetValue<unsigned short>(Kez::idPort), 6200);

    HKEY opened = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, key.c_str(), 0, KEY_READ, &opened), ERROR_SUCCESS);
    DWORD size = 0;
    EXPECT_EQ(RegQueryValueExW(opened, L"Port", nullptr, nullptr, nullptr, &size), ERROR_SUCCESS);
    // The program stayed the default and was not written.
    EXPECT_NE(RegQueryValueExW(opened, L"KezExe", nullptr, nullptr, nullptr, &size), ERROR_SUCCESS);
    RegCloseKey(opened);

    Kez stored(HKEY_CURRENT_USER);
    ASSERT_TRUE(stored.LockAndLoad());
    EXPECT_EQ(stored.GetValue<unsigned short>(Kez::idPort), 6200);
    EXPECT_TRUE(stored.IsKezExeDefault());
}

TEST_F(KezPageTest, APageNeverShownAppliesNothing)
{
    Close();
    Page unshown;
    EXPECT_TRUE(unshown.OnValidate());
    EXPECT_TRUE(unshown.OnApply());
    EXPECT_EQ(boxes.Count(), 0u);
    EXPECT_EQ(Current().GetValue<unsigned short>(Kez::idPort), 6100);
}

TEST_F(KezPageTest, TextsFitAndControlsFollowTheirAnchors)
{
    QWidget* pageWidget = page->GetWidget();
    for (CWnd* control : page->GetChildren()) {
        QWidget* widget = control->GetWidget();
        if (!widget)
            continue;
        EXPECT_TRUE(pageWidget->rect().contains(widget->geometry())) << control->GetDlgCtrlID();
    }
    // With room to spare: the fonts of other platforms run wider than the offscreen one.
    for (UINT id : {Page::IDC_ST_PORT, Page::IDC_ST_KEZ_EXE, Page::IDC_PB_PORT_SET_DEFAULT, Page::IDC_PB_BROWSE,
                    Page::IDC_PB_EXE_DEFAULT}) {
        QWidget* widget = Widget(id);
        ASSERT_NE(widget, nullptr) << id;
        const int advance = widget->fontMetrics().horizontalAdvance(QString::fromStdWString(Text(id)));
        EXPECT_LE(advance + advance / 5 + 8, widget->width()) << id;
    }
    // The note may wrap; at a sixth less width it still fits its height.
    QWidget* note = Widget(Page::IDC_ST_NOTE);
    const QRect needed = note->fontMetrics().boundingRect(QRect(0, 0, note->width() * 5 / 6, 1000), Qt::TextWordWrap,
                                                          QString::fromStdWString(Text(Page::IDC_ST_NOTE)));
    EXPECT_LE(needed.height(), note->height());

    const std::vector<UINT> stretched = {Page::IDC_GB_COMMUNICATION, Page::IDC_GB_KEZ_EXE, Page::IDC_ED_PORT,
                                         Page::IDC_ED_KEZ_EXE, Page::IDC_ST_NOTE};
    const std::vector<UINT> right = {Page::IDC_PB_PORT_SET_DEFAULT, Page::IDC_PB_BROWSE, Page::IDC_PB_EXE_DEFAULT};
    const std::vector<UINT> fixed = {Page::IDC_ST_PORT, Page::IDC_ST_KEZ_EXE};
    auto geometries = [&](const std::vector<UINT>& ids) {
        std::vector<QRect> rects;
        for (UINT id : ids)
            rects.push_back(Widget(id)->geometry());
        return rects;
    };
    const std::vector<QRect> stretchedBefore = geometries(stretched);
    const std::vector<QRect> rightBefore = geometries(right);
    const std::vector<QRect> fixedBefore = geometries(fixed);
    pageWidget->resize(pageWidget->size() + QSize(80, 40));
    kez::ui::test::RunLoopUntil([] { return false; }, 20);
    for (size_t i = 0; i < stretched.size(); ++i)
        EXPECT_EQ(Widget(stretched[i])->geometry(), stretchedBefore[i].adjusted(0, 0, 80, 0)) << stretched[i];
    for (size_t i = 0; i < right.size(); ++i)
        EXPECT_EQ(Widget(right[i])->geometry(), rightBefore[i].translated(80, 0)) << right[i];
    for (size_t i = 0; i < fixed.size(); ++i)
        EXPECT_EQ(Widget(fixed[i])->geometry(), fixedBefore[i]) << fixed[i];
}

} // namespace
} // namespace kezoptions
