// The Tavik roads, as an operator runs them: a demo Tavik source made by `qzserver
// tavik-source` (a SQLite file, read through the SQLite ODBC driver "SQLite3") is imported
// through the console's import wizard into a demo server and compared with the source element
// by element; and the Tavik differences window compares a server holding that source with
// another holding a smaller one and deploys its differences, after which both sides hold the
// same rows. Each server is checked by `qzserver check`. The target is in the console's own
// naming service or behind a serve. Without the driver the cases are skipped.

#include "base/platform/kezdbi/KezDbI.h"
#include "base/platform/tavik/TavikServerTables.h"
#include "base/platform/tavik/TavikSource.h"
#include "base/utilities/TextConversion.h"
#include "gui/controls/CbServer.h"
#include "gui/controls/KezDbManagerApp.h"
#include "gui/import/TavikImportPgConnect.h"
#include "gui/import/TavikImportSheet.h"
#include "gui/platform/ui/CheckButton.h"
#include "gui/platform/ui/PropertySheetDefs.h"
#include "gui/shell/frame/MainFrame.h"
#include "gui/tavikdiff/VTavikDiffFrame.h"
#include "gui/tavikdiff/VTavikDiffOverviewView.h"
#include "roads/RoadConsole.h"
#include "roads/RoadWorld.h"
#include "support/TestEnvironment.h"
#include "support/UiTestSupport.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <filesystem>
#include <map>
#include <sstream>

namespace kez::roads {
namespace {

namespace fs = std::filesystem;

using kez::ui::test::RunLoopUntil;

// The four tables of a side, by key.
struct STavikRows
{
    // ReadSource fills these four maps from the ODBC source and ReadServer fills them from a
    // server's tables. Both must use the same keys for Compare to match the rows.
    std::map<std::int32_t, tavik::SElementKind> kinds;
    std::map<std::int32_t, tavik::SDataElement> elements;
    // The key is (parent, child), so an element may appear under several parents, but each pair is
    // held once.
    std::map<std::pair<std::int32_t, std::int32_t>, tavik::SElementLink> links;
    std::map<std::string, tavik::SSequence> sequences;
};

// Row appears in no parameter, so it cannot be deduced and callers have to name both template
// arguments.
template <class Key, class Row> std::string KeyText(const Key& key)
{
    return tavik::STableTraits<Row>::KeyText(key);
}

// The rows that differ between the two sides, one line each.
template <class Key, class Row>
void Compare(const char* table, const std::map<Key, Row>& a, const std::map<Key, Row>& b,
             std::vector<std::string>& lines)
{
    // The first pass finds missing and changed rows, and the second looks only for extra keys, so
    // a changed row gives one line and not two. With keys 1 and 2 in a, and a changed 2 and a 3 in
    // b, the lines are "1: missing", "2: differs" and "3: only in the target".
    for (const auto& [key, row] : a) {
        const auto found = b.find(key);
        if (found == b.end())
            lines.push_back(std::string(table) + " " + KeyText<Key, Row>(key) + ": missing in the target");
        else if (!tavik::SameRow(row, found->second))
            lines.push_back(std::string(table) + " " + KeyText<Key, Row>(key) + ": differs");
    }
    for (const auto& [key, row] : b)
        if (!a.contains(key))
            lines.push_back(std::string(table) + " " + KeyText<Key, Row>(key) + ": only in the target");
}

// The order of the arguments matters for the texts: a is the expected side and b is the one called
// the target. An empty result means that all four tables agree.
std::vector<std::string> Differences(const STavikRows& a, const STavikRows& b)
{
    std::vector<std::string> lines;
    Compare("kinds", a.kinds, b.kinds, lines);
    Compare("elements", a.elements, b.elements, lines);
    Compare("links", a.links, b.links, lines);
    Compare("sequences", a.sequences, b.sequences, lines);
    return lines;
}

// Pass an empty map: emplace leaves an entry that is already there unchanged, so rows from an
// earlier read would stay and hide the new ones.
template <class Row, class Key> bool ReadTable(tavik::CServerTables& tables, std::map<Key, Row>& rows)
{
    tavik::STableContent<Row> content;
    if (!tables.Read(content))
        return false;
    for (const auto& [key, stored] : content.rows)
        rows.emplace(key, stored.row);
    // A map holds one row per key, so a key stored twice would not show up in the comparison. It
    // is turned into a failed read here.
    return content.duplicates.empty();
}

// The parameter says where the second server lives. The first one is embedded in every case.
class TavikRoadTest : public ::testing::TestWithParam<EWhere>
{
protected:
    // The source is made and probed before any server, so a machine without the driver skips the
    // case before the servers are built. GTEST_SKIP returns from SetUp and the test body is then
    // not run.
    void SetUp() override
    {
        std::string problem;
        folder = kez::test::TestEnvironment::MakeTempDir("tavikroad");
        source = MakeSource("source.db", 60);
        ASSERT_FALSE(source.empty());
        std::wstring error;
        tavik::CTavikSource reader;
        // Only a missing connection skips the case. Any other result of Open goes on, so that a
        // source that cannot be used fails the case later instead of being passed over.
        if (reader.Open(source, error) == TalmoQZImporterWrapper::eNoSourceConnection)
            GTEST_SKIP() << "no SQLite ODBC driver \"SQLite3\": " << kez::utils::ToUtf8(error);
        reader.Close();

        ASSERT_TRUE(world.MakeDemo("Demo", false, EWhere::embedded, first, problem)) << problem;
        ASSERT_TRUE(world.MakeDemo("Demo2", true, GetParam(), second, problem)) << problem;
        ASSERT_TRUE(console.Start(problem)) << problem;
        ASSERT_TRUE(console.LogIn(first, "Administrator", RoadWorld::kAdminPassword, firstId, problem)) << problem;
        ASSERT_TRUE(console.LogIn(second, "Administrator", RoadWorld::kAdminPassword, secondId, problem)) << problem;
        // The wizard's combo and the differences view are both driven by server id, so equal ids
        // would make the cases work on one server twice.
        ASSERT_NE(firstId, secondId);
    }
    void TearDown() override
    {
        // Import destroys the wizard itself when it gets to its end. One that is still here was
        // left by an assertion that returned early, and its thread may still be running, so it is
        // waited for before the window goes.
        if (CTavikImportSheet* wizard = App().GetTavikImportWizard(); wizard != nullptr && wizard->GetSafeHwnd()) {
            wizard->WaitForImportThread(CTavikImportSheet::kWaitSeconds);
            wizard->DestroyWindow();
        }
        if (CVTavikDiffFrame* frame = CVTavikDiffFrame::GetFrame(false); frame != nullptr) {
            // A running comparison or deploy is given time to end before the frame that holds its
            // view is destroyed.
            if (CVTavikDiffOverviewView* view = frame->GetOverviewView())
                RunLoopUntil([view] { return !view->IsOperationRunning(); }, 60000);
            frame->DestroyWindow();
        }
        // Events queued by the destroyed windows are handled while the console still runs.
        QCoreApplication::processEvents();
        console.Stop();
    }

    static CKezDbManagerApp& App() { return *dynamic_cast<CKezDbManagerApp*>(AfxGetApp()); }

    // A source of `qzserver tavik-source` with that many elements; its connection text.
    std::wstring MakeSource(const char* name, int elements)
    {
        const SToolRun made = RunTool(
            {KEZ_QZSERVER_BINARY, "tavik-source", (folder / name).string(), "--elements", std::to_string(elements)});
        // The ASSERT_ macros need a function that returns void, so failures here are recorded
        // without leaving the function. The caller learns of them through the empty text and has
        // to check for it.
        EXPECT_TRUE(made.Ok()) << made.Text();
        std::string connection;
        // The tool may print other lines as well. The first one that contains "Driver=" is taken
        // whole as the connection text.
        for (std::istringstream lines(made.out); std::getline(lines, connection);)
            if (connection.find("Driver=") != std::string::npos)
                return kez::utils::FromUtf8(connection);
        ADD_FAILURE() << "no connection text: " << made.Text();
        return {};
    }

    static bool ReadSource(const std::wstring& connection, STavikRows& rows, std::string& problem)
    {
        tavik::CTavikSource reader;
        std::wstring error;
        std::vector<tavik::SSkippedRow> skipped;
        // The && chain stops at the first step that fails, so error still holds that step's text
        // and the maps of the later tables stay empty.
        const bool read = reader.Open(connection, error) == TalmoQZImporterWrapper::eImportReady &&
                          reader.ReadKinds(
                              [&](const tavik::SElementKind& row) {
                                  rows.kinds[row.id] = row;
                                  return true;
                              },
                              skipped, error) &&
                          reader.ReadElements(
                              false,
                              [&](const tavik::SDataElement& row) {
                                  rows.elements[row.id] = row;
                                  return true;
                              },
                              skipped, error) &&
                          reader.ReadLinks(
                              false,
                              [&](const tavik::SElementLink& row) {
                                  rows.links[{row.parent, row.child}] = row;
                                  return true;
                              },
                              skipped, error) &&
                          reader.ReadSequences(
                              [&](const tavik::SSequence& row) {
                                  rows.sequences[row.name] = row;
                                  return true;
                              },
                              skipped, error);
        if (!read)
            problem = "cannot read the source: " + kez::utils::ToUtf8(error);
        else if (!skipped.empty())
            problem = "the source has refused rows: " + skipped.front().table + " " + skipped.front().reason;
        // A row the reader refused makes the whole read fail. Otherwise it would be absent from
        // the expected side and the comparison would blame the target for having it, or miss that
        // neither side does.
        return read && skipped.empty();
    }

    // The Tavik tables of a server, read through a session of its own.
    static bool ReadServer(const SRoadServer& server, STavikRows& rows, std::string& problem)
    {
        CKezDbI session;
        // Login is tried only on a server that was opened; both failures end in the same message.
        if (!session.OpenServerAny(server.server.c_str(), server.namingService.c_str(), server.port) ||
            !session.Login("Administrator", RoadWorld::kAdminPassword)) {
            problem = "cannot log in to " + server.server;
            return false;
        }
        tavik::CServerTables tables(session);
        const bool read = ReadTable(tables, rows.kinds) && ReadTable(tables, rows.elements) &&
                          ReadTable(tables, rows.links) && ReadTable(tables, rows.sequences);
        if (!read)
            problem = "cannot read the Tavik tables of " + server.server + ": " + kez::utils::ToUtf8(tables.Error());
        return read;
    }

    // The import wizard as the operator runs it: the destination chosen, the connection text
    // typed and verified, Next, then Import... and the run waited for.
    void Import(std::uint16_t destination, const std::wstring& connection)
    {
        ASSERT_TRUE(App().OpenTavikImportWizard());
        CTavikImportSheet* sheet = App().GetTavikImportWizard();
        ASSERT_NE(sheet, nullptr);
        CCbServer& combo = sheet->m_pgConnect.GetServerCombo();
        bool chosen = false;
        for (int i = 0; i < combo.GetCount(); ++i) {
            if (combo.GetServerOfItem(i) == destination) {
                combo.SetCurSel(i);
                // Setting the selection from code does not notify the page, so its handler is
                // called directly, as a choice by hand would cause.
                sheet->m_pgConnect.OnSelChangeServer();
                chosen = true;
            }
        }
        ASSERT_TRUE(chosen) << "the wizard does not offer the server";
        CTavikImportPgConnect& page = sheet->m_pgConnect;
        auto* box = static_cast<CCheckButton*>(page.GetDlgItem(CTavikImportPgConnect::IDC_CK_CONNECTION_STRING));
        ASSERT_NE(box, nullptr);
        // The box is touched only when it is clear. SetCheck changes just its state, so the click
        // is sent to the page as a command of its own; the zero in the high word is the code for a
        // click.
        if (box->GetCheck() != BST_CHECKED) {
            box->SetCheck(BST_CHECKED);
            page.SendMessage(WM_COMMAND, MAKEWPARAM(CTavikImportPgConnect::IDC_CK_CONNECTION_STRING, 0), 0);
        }
        CWnd* edit = page.GetDlgItem(CTavikImportPgConnect::IDC_ED_CONNECT);
        ASSERT_NE(edit, nullptr);
        edit->SetWindowText(connection.c_str());
        page.SendMessage(WM_COMMAND, MAKEWPARAM(CTavikImportPgConnect::IDC_ED_CONNECT, EN_CHANGE), 0);
        page.SendMessage(WM_COMMAND, MAKEWPARAM(CTavikImportPgConnect::IDC_PB_VERIFY, 0), 0);
        // The verification runs beside the message loop, so the loop has to be kept turning while
        // the flag is watched.
        ASSERT_TRUE(RunLoopUntil([&] { return !sheet->m_bRunning; }, 60000));
        // The flag is cleared after a failed verification too. The filled table list is what tells
        // success from failure.
        ASSERT_FALSE(sheet->m_listSourceTables.empty()) << "the source was not verified";
        Press(*sheet, ID_WIZNEXT);
        // Confirms that Next was accepted; otherwise the press that follows would go to the wrong
        // page.
        ASSERT_EQ(sheet->GetActivePage(), &sheet->m_pgWork);
        Press(*sheet, ID_WIZFINISH);
        // This must come before the wait. Had the press started nothing, m_bRunning would already
        // be false and the wait would end at once, as if an import had run.
        ASSERT_TRUE(sheet->m_bStarted);
        ASSERT_TRUE(RunLoopUntil([&] { return !sheet->m_bRunning; }, 300000));
        // A failed import is recorded but does not return, so that the thread is still waited for
        // and the sheet destroyed.
        EXPECT_FALSE(sheet->m_pgWork.IsFailed());
        sheet->WaitForImportThread(CTavikImportSheet::kWaitSeconds);
        sheet->DestroyWindow();
        QCoreApplication::processEvents();
    }
    static void Press(CTavikImportSheet& sheet, UINT id)
    {
        // The buttons are brought up to date first, since the page's state may have changed since
        // they were last set. SendMessage returns after the command is handled, and what it queued
        // is processed next.
        sheet.UpdateButtons();
        sheet.SendMessage(WM_COMMAND, MAKEWPARAM(id, 0), 0);
        QCoreApplication::processEvents();
    }

    void ExpectSound(const SRoadServer& server)
    {
        const SToolRun check = world.Check(server);
        // Not fatal, so a case that checks two servers reports on both.
        EXPECT_TRUE(check.Ok()) << server.server << ": " << check.Text();
    }

    // Members are destroyed in reverse order, so the console goes before the server records and
    // the world they came from. Keep world declared first.
    RoadWorld world;
    SRoadServer first;
    SRoadServer second;
    RoadConsole console;
    std::uint16_t firstId = 0;
    std::uint16_t secondId = 0;
    fs::path folder;
    std::wstring source;
};

TEST_P(TavikRoadTest, TheImportCarriesEveryElement)
{
    ASSERT_NO_FATAL_FAILURE(Import(secondId, source));
    STavikRows expected;
    STavikRows imported;
    std::string problem;
    // The expected rows come straight from the source and the imported ones through a new session,
    // so neither side depends on what the wizard reports.
    ASSERT_TRUE(ReadSource(source, expected, problem)) << problem;
    ASSERT_TRUE(ReadServer(second, imported, problem)) << problem;
    // Two empty sides would compare as equal. The count shows that the 60 elements made in SetUp
    // really arrived.
    EXPECT_EQ(imported.elements.size(), 60u);
    const std::vector<std::string> differences = Differences(expected, imported);
    EXPECT_TRUE(differences.empty()) << Lines(differences);
    ExpectSound(second);
}

// The first server holds the source, the second a smaller one; the deploy from the first
// makes the second hold the same rows.
TEST_P(TavikRoadTest, TheDiffDeploysItsDifferences)
{
    ASSERT_NO_FATAL_FAILURE(Import(firstId, source));
    const std::wstring smaller = MakeSource("smaller.db", 12);
    ASSERT_FALSE(smaller.empty());
    ASSERT_NO_FATAL_FAILURE(Import(secondId, smaller));
    STavikRows before;
    std::string problem;
    ASSERT_TRUE(ReadServer(second, before, problem)) << problem;
    // Shows that the target starts with 12 elements against 60, so the deploy has real work to do.
    ASSERT_EQ(before.elements.size(), 12u);

    CVTavikDiffFrame::Display(console.Frame());
    QCoreApplication::processEvents();
    CVTavikDiffFrame* frame = CVTavikDiffFrame::GetFrame(false);
    ASSERT_NE(frame, nullptr);
    CVTavikDiffOverviewView* view = frame->GetOverviewView();
    ASSERT_NE(view, nullptr);
    // Either side may be chosen already; the comparison then names the servers it compared.
    for (LONG pass = 0; App().OnIdle(pass); ++pass) {
    }
    view->SelectLeftServer(firstId);
    view->SelectRightServer(secondId);
    QCoreApplication::processEvents();
    view->OnCheckDifferences();
    // Idle alone is not enough: the view is also idle when a comparison has ended without a
    // result.
    ASSERT_TRUE(RunLoopUntil([&] { return !view->IsOperationRunning() && view->AreDifferencesKnown(); }, 120000));
    // The ids are checked before the deploy, because it writes to whichever servers the view has
    // compared.
    ASSERT_EQ(view->GetLeftServerId(), firstId);
    ASSERT_EQ(view->GetRightServerId(), secondId);
    ASSERT_TRUE(view->DoDifferencesExist());

    // The console's question is answered yes.
    view->DeployAllDifferences(true);
    // Differences were known to exist just before the deploy, so this cannot be met until the view
    // has a newer result that finds none. The lock has to be released too before the tables are
    // read.
    ASSERT_TRUE(RunLoopUntil(
        [&] {
            return !view->IsOperationRunning() && !view->IsDatabaseLocked() && view->AreDifferencesKnown() &&
                   !view->DoDifferencesExist();
        },
        300000));

    STavikRows left;
    STavikRows right;
    ASSERT_TRUE(ReadServer(first, left, problem)) << problem;
    ASSERT_TRUE(ReadServer(second, right, problem)) << problem;
    // Equal sides alone would also result if rows had been removed from the first server. Going
    // from 12 to 60 shows that the rows moved from the first to the second.
    EXPECT_EQ(right.elements.size(), 60u);
    const std::vector<std::string> differences = Differences(left, right);
    EXPECT_TRUE(differences.empty()) << Lines(differences);
    ExpectSound(first);
    ExpectSound(second);
}

// The name of the place becomes the last part of the case's name, so WhereName must give distinct
// texts of letters, digits or underscores, as GoogleTest demands.
INSTANTIATE_TEST_SUITE_P(Roads, TavikRoadTest, ::testing::Values(EWhere::embedded, EWhere::served),
                         [](const auto& info) { return std::string(WhereName(info.param)); });

} // namespace
} // namespace kez::roads
