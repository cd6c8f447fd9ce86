/*
 * Runs the About dialog modally on made-up version data and checks its texts, the clipboard copy,
 * the credits and the layout after resizing. RunModalWithSteps drives the open dialog through a
 * list of callbacks, and the last one clicks OK so that the modal loop ends. Values needed later
 * are copied out inside a step, because the controls exist only while the dialog is open. The
 * credits test needs no dialog and splits the static text itself.
 */
#include "gui/controls/DlgAbout.h"

#include "base/utilities/StringUtilities.h"
#include "gui/controls/KezDbManagerApp.h"
#include "gui/controls/ModalDriver.h"
#include "gui/controls/TestKezDbManagerApp.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QPlainTextEdit>

#include <string>
#include <vector>

namespace {

using kez::test::ButtonOf;
using kez::test::DlgItemOf;
using kez::test::RunModalWithSteps;

// An id without a control gives an empty text, so a missing control shows up as a text mismatch
// and not as a crash.
std::wstring TextOf(QWidget& w, int nID)
{
    std::wstring text;
    if (CWnd* control = DlgItemOf(w, nID))
        control->GetWindowText(text);
    return text;
}

// The rectangle is relative to the parent widget, so moving the dialog does not change it. A
// missing control gives a null rectangle.
QRect GeometryOf(QWidget& w, int nID)
{
    CWnd* control = DlgItemOf(w, nID);
    return control && control->GetWidget() ? control->GetWidget()->geometry() : QRect();
}

// The filled versions differ from one another, so a value shown beside the wrong label is noticed.
// The empty fields exercise the replacement text, while importEngine already holds "N/A" and must
// pass through unchanged.
SAboutVersions Versions()
{
    SAboutVersions versions;
    versions.programLong = L"0.1.0.0 (debug)";
    versions.program = L"0.1.0.0";
    versions.importEngine = L"N/A";
    versions.kezDbI = L"2.5.0.0";
    versions.kezArchive = L""; // not read
    versions.kezDbImport = L"3.1.0.0";
    versions.rightsNotice = L"";
    return versions;
}

class DlgAboutTest : public kez::test::AppFixture
{
};

} // namespace

TEST_F(DlgAboutTest, ShowsTheVersionsAndNotAvailableForWhatWasNotRead)
{
    CDlgAbout dlg(nullptr, Versions());
    std::wstring caption;
    struct Case
    {
        int id;
        std::wstring text;
    };
    // The archive version and the rights notice are empty in the input and must appear as "N/A".
    // The title uses the long program version, the version field the short one.
    const std::vector<Case> cases = {
        {CDlgAbout::IDC_RE_TITLE, GetApplicationName(false) + L" 0.1.0.0 (debug)"},
        {CDlgAbout::IDC_ST_PROGRAM, GetApplicationName(true)},
        {CDlgAbout::IDC_ST_PROGRAM_VERSION, L"0.1.0.0"},
        {CDlgAbout::IDC_ST_IMPORT, L"Kez 2.x Import:"},
        {CDlgAbout::IDC_ST_IMPORT_VERSION, L"N/A"},
        {CDlgAbout::IDC_ST_LINKED, L"Linked against:"},
        {CDlgAbout::IDC_ST_KEZDBI, L"libkez_kezdbi:"},
        {CDlgAbout::IDC_ST_KEZARCHIVE, L"libkez_kezarchive:"},
        {CDlgAbout::IDC_ST_KEZDBIMPORT, L"libkez_imaging:"},
        {CDlgAbout::IDC_ST_KEZDBI_VERSION, L"2.5.0.0"},
        {CDlgAbout::IDC_ST_KEZARCHIVE_VERSION, L"N/A"},
        {CDlgAbout::IDC_ST_KEZDBIMPORT_VERSION, L"3.1.0.0"},
        {CDlgAbout::IDC_ST_RIGHTS, L"N/A"},
        {CDlgAbout::IDC_PB_COPY, L"Copy to clipboard"},
    };
    // Sized up front because the step fills it by index.
    std::vector<std::wstring> shown(cases.size());
    std::wstring credits;
    const INT_PTR result = RunModalWithSteps(dlg, {[&](QWidget& w) {
                                                       caption = w.windowTitle().toStdWString();
                                                       for (std::size_t i = 0; i < cases.size(); ++i)
                                                           shown[i] = TextOf(w, cases[i].id);
                                                       credits = TextOf(w, CDlgAbout::IDC_ED_LICENSE);
                                                   },
                                                   [](QWidget& w) { ButtonOf(w, CDlgAbout::IDC_PB_OK)->click(); }});
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(caption, L"About " + GetApplicationName(false));
    // Compared after closing; the id in the message tells which control failed.
    for (std::size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(shown[i], cases[i].text) << cases[i].id;
    // The control holds the credits with its own line ends.
    kez::utils::ReplaceAll(credits, std::wstring(L"\r\n"), std::wstring(L"\n"));
    // Compared with the static text after the line ends are made equal, so only the content
    // counts.
    EXPECT_EQ(credits, CDlgAbout::GetCreditsText());
}

TEST_F(DlgAboutTest, CopiesTheVersionListWithAlignedLabels)
{
    CDlgAbout dlg(nullptr, Versions());
    // Copying must leave the dialog open, since the next step still has to find its OK button.
    RunModalWithSteps(dlg, {[](QWidget& w) { ButtonOf(w, CDlgAbout::IDC_PB_COPY)->click(); },
                            [](QWidget& w) { ButtonOf(w, CDlgAbout::IDC_PB_OK)->click(); }});
    // The values start in column 20: the longest label, "libkez_kezarchive:", has 18 characters
    // plus one space, so "Kez 2.x Import:" with 15 gets four spaces. The program line stands apart
    // with a single space, and the last line has no line end.
    const std::wstring expected = GetApplicationName(true) + L": 0.1.0.0\r\n\r\n"
                                                             L"Kez 2.x Import:    N/A\r\n\r\n"
                                                             L"Linked against:\r\n"
                                                             L"libkez_kezdbi:     2.5.0.0\r\n"
                                                             L"libkez_imaging:    3.1.0.0\r\n"
                                                             L"libkez_kezarchive: N/A";
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdWString(), expected);
}

TEST_F(DlgAboutTest, CreditsNameEveryLinkedComponentOnce)
{
    const std::wstring credits = CDlgAbout::GetCreditsText();
    const std::wstring separator = L"________________________________\n";
    std::vector<std::wstring> sections;
    // Walks from separator to separator. With separators at 0 and 100 and a separator length of S,
    // the first section starts at S and has 100 - S characters.
    for (std::size_t at = credits.find(separator); at != std::wstring::npos;) {
        const std::size_t next = credits.find(separator, at + separator.size());
        // After the last separator next is npos, and passing npos as the count takes the rest of
        // the text.
        sections.push_back(
            credits.substr(at + separator.size(), next == std::wstring::npos ? next : next - at - separator.size()));
        at = next;
    }
    // rfind with position 0 matches only at the start, so this means that no text stands before
    // the first section.
    EXPECT_EQ(credits.rfind(separator, 0), 0u);
    const std::vector<std::wstring> components = {L"Qt 6",    L"ACE",     L"SQLite",     L"OpenSSL",       L"zlib",
                                                  L"pugixml", L"libuuid", L"QtKeychain", L"Kez QZ Manager"};
    // Has to stop the test on a mismatch, because the loop below indexes both lists with one
    // counter.
    ASSERT_EQ(sections.size(), components.size());
    for (std::size_t i = 0; i < components.size(); ++i) {
        // The order matters too: section i must begin with component i.
        EXPECT_EQ(sections[i].rfind(components[i], 0), 0u) << i;
        EXPECT_GT(sections[i].size(), components[i].size() + 20) << "a section holds its terms";
    }
}

TEST_F(DlgAboutTest, EnlargingGrowsValuesAndCreditsButKeepsLabelsAndButtons)
{
    CDlgAbout dlg(nullptr, Versions());
    RunModalWithSteps(dlg,
                      {[](QWidget& w) {
                           // The starting rectangles are taken before the resize, so the checks
                           // below compare differences and do not depend on font or screen
                           // scaling.
                           const QSize initial = w.size();
                           const QRect title = GeometryOf(w, CDlgAbout::IDC_RE_TITLE);
                           const QRect value = GeometryOf(w, CDlgAbout::IDC_ST_KEZDBI_VERSION);
                           const QRect group = GeometryOf(w, CDlgAbout::IDC_GB_VERSIONS);
                           const QRect credits = GeometryOf(w, CDlgAbout::IDC_ED_LICENSE);
                           const QRect label = GeometryOf(w, CDlgAbout::IDC_ST_KEZDBI);
                           const QRect copy = GeometryOf(w, CDlgAbout::IDC_PB_COPY);
                           const QRect ok = GeometryOf(w, CDlgAbout::IDC_PB_OK);

                           w.resize(initial.width() + 120, initial.height() + 80);
                           QCoreApplication::processEvents();
                           // The real growth is used and not the requested 120 and 80, as the
                           // window may end up with another size.
                           const int dx = w.width() - initial.width();
                           const int dy = w.height() - initial.height();
                           // With no growth the checks below would hold for a layout that never
                           // moves anything. A failed ASSERT leaves only this callback, and the
                           // next step still closes the dialog.
                           ASSERT_GT(dx, 0);
                           ASSERT_GT(dy, 0);
                           EXPECT_EQ(GeometryOf(w, CDlgAbout::IDC_RE_TITLE).width(), title.width() + dx);
                           EXPECT_EQ(GeometryOf(w, CDlgAbout::IDC_ST_KEZDBI_VERSION).width(), value.width() + dx);
                           // The group box may widen but not get taller; the extra height goes to
                           // the credits.
                           EXPECT_EQ(GeometryOf(w, CDlgAbout::IDC_GB_VERSIONS).size(), group.size() + QSize(dx, 0));
                           EXPECT_EQ(GeometryOf(w, CDlgAbout::IDC_ED_LICENSE).size(), credits.size() + QSize(dx, dy));
                           EXPECT_EQ(GeometryOf(w, CDlgAbout::IDC_ST_KEZDBI), label);
                           // The buttons keep their size and horizontal place and move down with
                           // the bottom edge.
                           EXPECT_EQ(GeometryOf(w, CDlgAbout::IDC_PB_COPY), copy.translated(0, dy));
                           EXPECT_EQ(GeometryOf(w, CDlgAbout::IDC_PB_OK), ok.translated(0, dy));
                       },
                       [](QWidget& w) { ButtonOf(w, CDlgAbout::IDC_PB_OK)->click(); }});
}
