/*
 * Drives the export and import of alerts through an open alerts window, with the file dialog and
 * the overwrite question replaced by callbacks. The callbacks record what they were asked and give
 * scripted answers. A typical case exports a selection, changes the stored alerts by RQL, waits
 * until the list shows the change, imports the same file and compares what the server holds. One
 * path in `chosen` serves both directions, so an import reads what the export wrote. The last test
 * needs no window and looks at the generated statements alone.
 */
#include "AlertsFixture.h"
#include "base/journal/AlertsXml.h"
#include "gui/controls/DlgAskExtended.h"
#include "gui/journalwin/alerts/AlertsFileExchange.h"
#include "gui/journalwin/alerts/AlertsIds.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace kez::alerts::test {
namespace {

// Adds to the alerts window an exchange of its own, a scratch folder named after the running test,
// and the script and record of both callbacks.
class AlertsExchangeTest : public AlertsFixture
{
protected:
    void SetUp() override
    {
        AlertsFixture::SetUp();
        // A failed ASSERT in the base SetUp returns from that function alone. Without this query
        // the rest would run on although the window or its view may be missing.
        if (HasFatalFailure())
            return;
        // The installed exchange is global and this one is a member of the fixture. The former
        // pointer is kept so that TearDown can put it back before `exchange` is destroyed.
        previous = SetAlertsExchange(&exchange);
        // Stands in for the file dialog: it notes the direction, the proposed name and the folder,
        // and answers with `chosen`. An empty `chosen` plays a dismissed dialog.
        exchange.SetPathChooser([this](CWnd*, bool open, const std::wstring& proposal, const std::wstring& folder) {
            choices.push_back({open, proposal, folder});
            return chosen;
        });
        exchange.SetOverwriteQuestion([this](CWnd*, const std::wstring& text) {
            questions.push_back(text);
            // A question no case has scripted is answered with No, so it overwrites nothing. Its
            // text has been recorded by then, so a check of the number of questions still notices
            // it.
            if (answers.empty())
                return static_cast<UINT>(CDlgAskExtended::eNo);
            // Answers are used up from the front, one for each question, in the order in which the
            // import asks.
            const UINT answer = answers.front();
            answers.erase(answers.begin());
            return answer;
        });
        // The process id and the test name keep test processes that run side by side from sharing
        // one alerts.xml.
        folder =
            std::filesystem::temp_directory_path() / ("kez-alerts-" + std::to_string(::getpid()) + "-" +
                                                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(folder);
        file = folder / "alerts.xml";
        chosen = Wide(file.string());
        // The remembered file is static and outlives the fixture. A path left by an earlier test
        // would otherwise turn up as the proposal of this one.
        CAlertsFileExchange::SetLastUsedFile(L"");
    }

    void TearDown() override
    {
        SetAlertsExchange(previous);
        // The overload with an error code does not throw, so a folder that cannot be removed does
        // not keep the base TearDown from running.
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
        AlertsFixture::TearDown();
    }

    struct SChoice
    {
        bool open;
        std::wstring proposal;
        std::wstring folder;
    };

    // The alert of the application and level as stored; nullopt when there is none.
    std::optional<SStoredAlert> StoredAt(const char* application, int level)
    {
        const kez::engine::RqlResult result =
            Rql(std::string("SELECT [Subject],[Description],[CollectForMinutes],[EmailAccount] FROM [sys_Alert] WHERE "
                            "[ApplicationID] = ") +
                application + " AND [Level] = " + std::to_string(level));
        // Anything but exactly one match counts as no alert, including two alerts that share
        // application and level.
        if (result.rows.size() != 1)
            return std::nullopt;
        // This query serves to find the row; the values come from Stored, so that both ways of
        // reading an alert build them alike and can be compared.
        return Stored(result.FieldRowUuid(0, 0));
    }

    // Both changes the import is to undo: one alert gone, another one renamed.
    void ChangeBehindTheConsolesBack()
    {
        // Of the fixture's alerts this level belongs to Deploy failed alone.
        Rql("DELETE FROM [sys_Alert] WHERE [Level] = 850");
        Rql("RQL SET {FABE68A4-B008-4451-9AACD19685DE9047}.{" + archiveFull.ToString() + "} = 'Renamed'");
        // The import asks about alerts that are in the list, so both changes must have arrived
        // there before it starts. Otherwise the deleted alert could still be listed and bring a
        // second question.
        ASSERT_TRUE(Until([&] {
            return List().GetRowCount() == 2 && Row(archiveFull) && Row(archiveFull)->GetSubject() == L"Renamed";
        }));
    }

    CAlertsFileExchange exchange;
    IAlertsExchange* previous = nullptr;
    std::filesystem::path folder;
    std::filesystem::path file;
    // The path the chooser returns next, for export and import alike.
    std::wstring chosen;
    std::vector<SChoice> choices;
    std::vector<std::wstring> questions;
    // Still unused answers; a case sets them before it imports.
    std::vector<UINT> answers;
};

TEST_F(AlertsExchangeTest, ExportsTheSelectionAndImportsItBack)
{
    // Taken before the export, these are the values the import has to bring back.
    const SStoredAlert failed = Stored(deployFailed);
    const SStoredAlert full = Stored(archiveFull);
    Select({deployFailed, archiveFull});
    EXPECT_TRUE(view->CanExport());
    // Export and import go through the menu command here, which covers its dispatch as well; the
    // other cases also call DoImport and DoExport directly to get the result.
    view->OnContextMenuCommands(kIdCmdExport);
    ASSERT_EQ(choices.size(), 1u);
    EXPECT_FALSE(choices[0].open);
    std::wstring display;
    CKezDbServerBase::BuildServerDisplayName(view->GetServerName(), view->GetServerHost(), display, true);
    // Searching backwards from position 0 can match at the start alone, so this checks the prefix
    // and leaves the rest of the name open.
    EXPECT_EQ(choices[0].proposal.rfind(L"Alerts_" + display + L"_", 0), 0u)
        << kez::utils::WideToNarrow(choices[0].proposal);
    ASSERT_TRUE(std::filesystem::exists(file));
    EXPECT_EQ(CAlertsFileExchange::GetLastUsedFile(), chosen);
    EXPECT_EQ(StatusText(), L"");

    // The file is read back on its own, so that an error shared by export and import cannot hide
    // behind a matching round trip.
    SAlertsXmlContent content;
    ASSERT_EQ(ReadAlertsXmlFile(file, content), 0);
    ASSERT_EQ(content.alerts.size(), 2u);
    EXPECT_EQ(content.server, kez::utils::WideToUtf8(view->GetServerName()));

    ChangeBehindTheConsolesBack();
    // One answer is enough: Deploy failed was deleted and is inserted without a question, while
    // Archive full is still listed.
    answers = {CDlgAskExtended::eYes};
    view->OnContextMenuCommands(kIdCmdImport);
    ASSERT_EQ(choices.size(), 2u);
    EXPECT_TRUE(choices[1].open);
    EXPECT_EQ(choices[1].proposal, chosen);
    // Only the listed alert is asked for.
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_EQ(questions[0], L"An alert for the application 'Archive' with level = '100' does already exist!\n\nDo "
                            L"you really want to overwrite it?");
    // The deleted alert is looked up by application and level, since its insert need not bring
    // back the old row UUID. Archive full was overwritten in place and is still found under its
    // UUID.
    EXPECT_EQ(StoredAt(kDeployApp, 850), failed);
    EXPECT_EQ(Stored(archiveFull), full);
    ASSERT_TRUE(Until([&] { return List().GetRowCount() == 3; }));
}

TEST_F(AlertsExchangeTest, TheAnswersDecideWhichListedAlertsAreOverwritten)
{
    Select({deployFailed, deployLate, archiveFull});
    view->OnContextMenuCommands(kIdCmdExport);
    ASSERT_TRUE(std::filesystem::exists(file));
    const std::map<CUUID, SStoredAlert> exported = {
        {deployFailed, Stored(deployFailed)}, {deployLate, Stored(deployLate)}, {archiveFull, Stored(archiveFull)}};

    // One script of answers and what it must lead to, run against the same exported file.
    struct Case
    {
        const char* name;
        std::vector<UINT> answers;
        std::size_t questions;
        // Which alerts hold the file's values afterwards.
        std::set<CUUID> restored;
        // What DoImport returns. Answering No, even to all, is still a completed import;
        // cancelling is not.
        bool result;
    };
    // In the file's (the list's) order: Archive full, Deploy failed, Deploy late.
    const std::vector<Case> cases = {
        {"yes to all asks once", {CDlgAskExtended::eYesToAll}, 1, {deployFailed, deployLate, archiveFull}, true},
        {"no to all asks once", {CDlgAskExtended::eNoToAll}, 1, {}, true},
        {"yes, then no, then yes",
         {CDlgAskExtended::eYes, CDlgAskExtended::eNo, CDlgAskExtended::eYes},
         3,
         {archiveFull, deployLate},
         true},
        {"cancel keeps what was written before",
         {CDlgAskExtended::eYes, CDlgAskExtended::eCancel},
         2,
         {archiveFull},
         false},
    };
    // The cases share one window and one file. Setting all three subjects to 'Changed' first
    // removes what the preceding case restored. In the third case Yes goes to Archive full, No to
    // Deploy failed and Yes to Deploy late, so Deploy failed alone keeps 'Changed' after three
    // questions.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const CUUID& row : {deployFailed, deployLate, archiveFull})
            Rql("RQL SET {FABE68A4-B008-4451-9AACD19685DE9047}.{" + row.ToString() + "} = 'Changed'");
        ASSERT_TRUE(Until([&] {
            for (const CUUID& row : {deployFailed, deployLate, archiveFull})
                if (!Row(row) || Row(row)->GetSubject() != L"Changed")
                    return false;
            return true;
        }));
        questions.clear();
        answers = c.answers;
        EXPECT_EQ(view->DoImport(), c.result);
        EXPECT_EQ(questions.size(), c.questions);
        // The subject is the one field that was altered, so it tells whether the file's values
        // were written.
        for (const CUUID& row : {deployFailed, deployLate, archiveFull})
            EXPECT_EQ(Stored(row).subject, c.restored.count(row) ? exported.at(row).subject : "Changed")
                << row.ToString();
    }
}

TEST_F(AlertsExchangeTest, WhatTheServerRefusesDuringAnImportIsShownWithItsReason)
{
    Select({archiveFull});
    view->OnContextMenuCommands(kIdCmdExport);
    // The stored alert must differ from the file. For equal fields OverwriteStatements yields
    // nothing, and the server would have nothing to refuse.
    Rql("RQL SET {FABE68A4-B008-4451-9AACD19685DE9047}.{" + archiveFull.ToString() + "} = 'Renamed'");
    ASSERT_TRUE(Until([&] { return Row(archiveFull) && Row(archiveFull)->GetSubject() == L"Renamed"; }));
    // The alert goes while the question is open, so that its overwrite finds no row.
    exchange.SetOverwriteQuestion([&](CWnd*, const std::wstring&) {
        Rql("DELETE FROM [sys_Alert] WHERE [Level] = 100");
        return static_cast<UINT>(CDlgAskExtended::eYes);
    });
    boxes.Clear();
    // A refused alert does not make the import fail as a whole: the result stays true and the
    // message box carries the refusal.
    EXPECT_TRUE(view->DoImport());
    ASSERT_EQ(boxes.Count(), 1u);
    const std::wstring head = L"Sorry,\nnot all of the Alerts could be imported:\n\n";
    const std::wstring text = boxes.Last().text;
    ASSERT_EQ(text.substr(0, head.size()), head);
    // Whatever follows the heading is the reason. Its wording is left open; it just must not be
    // empty.
    EXPECT_GT(text.size(), head.size());
    EXPECT_FALSE(StoredAt(kArchiveApp, 100).has_value());
}

TEST_F(AlertsExchangeTest, AFileThatIsNoAlertsFileIsRefused)
{
    struct Case
    {
        const char* name;
        std::string text;
        const wchar_t* reason;
    };
    // The second text is well-formed XML with the NKEZXML root but without alerts, so being
    // parseable is not enough to be accepted.
    for (const Case& c : std::vector<Case>{
             {"no XML", "not xml at all", L"seems not to be a valid XML file containing Alerts!"},
             {"another document", "<NKEZXML version=\"1\"><Other/></NKEZXML>",
              L"seems not to be a valid XML file containing Alerts!"},
         }) {
        SCOPED_TRACE(c.name);
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the file before the import opens it.
        std::ofstream(file, std::ios::binary) << c.text;
        boxes.Clear();
        EXPECT_FALSE(view->DoImport());
        ASSERT_EQ(boxes.Count(), 1u);
        EXPECT_NE(boxes.Last().text.find(c.reason), std::wstring::npos) << kez::utils::WideToNarrow(boxes.Last().text);
        EXPECT_NE(boxes.Last().text.find(chosen), std::wstring::npos);
    }
    // A file that is not there cannot be read.
    std::filesystem::remove(file);
    boxes.Clear();
    EXPECT_FALSE(view->DoImport());
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_NE(boxes.Last().text.find(L"could not be opened for reading!"), std::wstring::npos);
    // None of the three refusals may have touched the list.
    EXPECT_EQ(List().GetRowCount(), 3u);
}

TEST_F(AlertsExchangeTest, ARememberedFileThatIsGoneLeavesItsFolder)
{
    CAlertsFileExchange::SetLastUsedFile(Wide((folder / "gone.xml").string()));
    // With no path returned the import ends after the chooser, whose arguments are what this case
    // is about.
    chosen.clear();
    EXPECT_FALSE(view->DoImport());
    ASSERT_EQ(choices.size(), 1u);
    EXPECT_TRUE(choices[0].open);
    EXPECT_EQ(choices[0].proposal, L"");
    // The name gone.xml was never created, so it is not proposed, but its folder exists and is
    // still where the chooser starts.
    EXPECT_EQ(choices[0].folder, Wide(folder.string()));
}

TEST_F(AlertsExchangeTest, AnExportThatCannotBeWrittenSaysSo)
{
    Select({deployFailed});
    // The folder "missing" is never created, so opening the file for writing fails although the
    // path itself is well formed.
    chosen = Wide((folder / "missing" / "alerts.xml").string());
    boxes.Clear();
    EXPECT_FALSE(view->DoExport());
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_NE(boxes.Last().text.find(L"could not be opened for writing!"), std::wstring::npos)
        << kez::utils::WideToNarrow(boxes.Last().text);
    // A path that could not be written is not remembered; the value is still the one SetUp stored.
    EXPECT_EQ(CAlertsFileExchange::GetLastUsedFile(), L"");
    EXPECT_EQ(StatusText(), L"");
}

// A plain TEST without the fixture: both functions are static and turn a row and a file entry into
// text, so no server is started.
TEST(AlertsExchangeStatementsTest, OverwritesOnlyTheFieldsThatDiffer)
{
    CRowSysAlert row(CUUID(std::string("6B9908E9-BE7B-46C8-99ECC3A6748CB2D4")));
    row.AddColumn<std::wstring>(CRowSysAlert::eColSubject, L"Disk full");
    row.AddColumn<std::wstring>(CRowSysAlert::eColDescription, L"The disk is full");
    const std::string rowText = "{6B9908E9-BE7B-46C8-99ECC3A6748CB2D4}";
    // The entry leaves minutes and recipients unset and the row has no such columns. That must
    // count as equal, or the result would not be empty.
    SAlertXmlEntry same;
    same.subject = "Disk full";
    same.description = "The disk is full";
    EXPECT_TRUE(CAlertsFileExchange::OverwriteStatements(row, same).empty());

    SAlertXmlEntry changed = same;
    changed.subject = "Disk 'D' full";
    changed.sendMailTo = "ops@kez.invalid";
    changed.collectForMinutes = 30;
    // There is one statement for each differing field, in this order. The description is equal and
    // therefore missing, each apostrophe in 'D' is doubled inside the literal, and the number 30
    // stands without quotes.
    EXPECT_EQ(CAlertsFileExchange::OverwriteStatements(row, changed),
              (std::vector<std::string>{
                  "RQL SET {FABE68A4-B008-4451-9AACD19685DE9047}." + rowText + " = 'Disk ''D'' full'",
                  "RQL SET {74329E25-576C-4812-A4298775C257F0FB}." + rowText + " = 'ops@kez.invalid'",
                  "RQL SET {FF293A89-E066-4F7F-9EF65F989A914657}." + rowText + " = 30",
              }));

    // Fragments are compared rather than the whole statement, so the column order of the insert is
    // not pinned down here.
    const std::string insert = CAlertsFileExchange::InsertStatement(changed);
    EXPECT_NE(insert.find("INTO [sys_Alert]"), std::string::npos) << insert;
    EXPECT_NE(insert.find("'Disk ''D'' full'"), std::string::npos) << insert;
}

} // namespace
} // namespace kez::alerts::test
