/*
 * Checks how the setups view exports selected rows to an XML file and imports such a file into the
 * server table. The fixture replaces the view's path chooser and overwrite question with lambdas,
 * so the tests run without a user: chosen is the path handed back, answers holds the queued
 * replies, and choices and questions record what was asked. Each test works in a temporary folder
 * of its own. The list follows the server through notifications, so tests that change rows wait
 * with Until() before they rely on the list.
 */
#include "VRStudioSetupsFixture.h"
#include "base/journal/AlertsXml.h"
#include "gui/controls/DlgAskExtended.h"
#include "gui/tools/vrstudio/KezVRStudioSetupsIds.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace kez::vrstudio::test {
namespace {

class VRStudioSetupsExchangeTest : public VRStudioSetupsFixture
{
protected:
    void SetUp() override
    {
        VRStudioSetupsFixture::SetUp();
        // A fatal failure inside the base SetUp() only leaves that function, so it has to be
        // checked here before the view is used.
        if (HasFatalFailure())
            return;
        // The hooks are static and outlast the test, while the lambdas refer to this fixture. The
        // previous ones are kept so that TearDown() can put them back.
        previousChooser = CKezVRStudioSetupsView::SetPathChooser(
            [this](CWnd*, bool open, const std::wstring& proposal, const std::wstring& folder) {
                choices.push_back({open, proposal, folder});
                // An empty path stands for a cancelled choice.
                return chosen;
            });
        previousQuestion = CKezVRStudioSetupsView::SetOverwriteQuestion([this](CWnd*, const std::wstring& text) {
            questions.push_back(text);
            // With nothing queued the answer is no, which leaves the stored row as it is; the
            // extra question still shows in questions.
            if (answers.empty())
                return static_cast<UINT>(CDlgAskExtended::eNo);
            const UINT answer = answers.front();
            answers.erase(answers.begin());
            return answer;
        });
        // Process id and test name together keep test runs side by side out of each other's files.
        folder =
            std::filesystem::temp_directory_path() / ("kez-vrstudio-" + std::to_string(::getpid()) + "-" +
                                                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(folder);
        file = folder / "setups.xml";
        chosen = Wide(file.string());
    }

    void TearDown() override
    {
        CKezVRStudioSetupsView::SetPathChooser(previousChooser);
        CKezVRStudioSetupsView::SetOverwriteQuestion(previousQuestion);
        // With an error code, remove_all() reports a failure there instead of throwing out of the
        // teardown.
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
        VRStudioSetupsFixture::TearDown();
    }

    // One call of the chooser: open is true for an import and false for an export.
    struct SChoice
    {
        bool open;
        std::wstring proposal;
        std::wstring folder;
    };

    // The three rows of the fixture again, with the list following.
    void Reset()
    {
        Rql("DELETE FROM [kez_VRStudio_Setup]");
        // The third argument is a literal of the statement, with its own quotes: 'it''s' is stored
        // as it's, and NULL without quotes as null.
        const std::vector<CUUID> rows = {AddSetup(1, 1, "'alpha'"), AddSetup(1, 2, "NULL"), AddSetup(2, 1, "'it''s'")};
        // The old rows read alike: wait for the new ones.
        ASSERT_TRUE(Until([&] {
            return List().GetRowCount() == rows.size() &&
                   std::all_of(rows.begin(), rows.end(), [&](const CUUID& row) { return Row(row) != nullptr; });
        }));
    }

    void WriteFile(const std::string& text)
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out << text;
    }

    // The defaults give a file that can be read. A test changes one argument at a time, so a
    // refusal can be traced to it.
    static std::string Envelope(const std::string& studios, const char* root = "NKEZXML", const char* version = "1")
    {
        return std::string("<") + root + " version=\"" + version +
               "\">\n<KEZApplication main=\"KezDb\" func=\"kez_VRStudio_Setup\" version=\"1\">\n<Server>s</Server>\n"
               "<Namingservice>n</Namingservice>\n" +
               studios + "</KEZApplication>\n</" + root + ">\n";
    }

    // Takes the ids as text so that tests can also write ones that are out of range or no number.
    // The value is inserted without escaping and must not contain markup characters.
    static std::string Studio(const std::string& studio, const std::string& camera, const std::string& value)
    {
        return "<Studio><StudioID>" + studio + "</StudioID><CameraID>" + camera + "</CameraID><Value>" + value +
               "</Value></Studio>\n";
    }

    CKezVRStudioSetupsView::PathChooser previousChooser;
    CKezVRStudioSetupsView::OverwriteQuestion previousQuestion;
    std::filesystem::path folder;
    std::filesystem::path file;
    std::wstring chosen;
    std::vector<SChoice> choices;
    std::vector<std::wstring> questions;
    std::vector<UINT> answers;
};

TEST_F(VRStudioSetupsExchangeTest, ExportWritesTheSelectionInListOrder)
{
    const std::wstring status = StatusText();
    // Selected in reverse, while the file is expected to hold alpha, empty, quoted: the order
    // comes from the list, not from the selection.
    Select({quoted, empty, alpha});
    EXPECT_TRUE(view->DoExport());
    ASSERT_EQ(choices.size(), 1u);
    EXPECT_FALSE(choices[0].open);
    std::wstring display;
    CKezDbServerBase::BuildServerDisplayName(view->GetServerName(), view->GetNamingService(), display, true);
    // Searching backwards from position 0 can only match at the start, so this tests for a prefix;
    // what follows the last underscore is left open.
    EXPECT_EQ(choices[0].proposal.rfind(L"KezVRStudioSetups_" + display + L"_", 0), 0u)
        << kez::utils::WideToUtf8(choices[0].proposal);
    EXPECT_EQ(CKezVRStudioSetupsView::GetLastUsedExportFile(), chosen);
    // The export must leave the status text as it found it.
    EXPECT_EQ(StatusText(), status);

    SVRStudioSetupsExport content;
    ASSERT_EQ(ReadVRStudioSetupsXmlFile(file, content), 0);
    EXPECT_EQ(content.server, kez::utils::WideToUtf8(view->GetServerName()));
    EXPECT_EQ(content.namingService, kez::utils::WideToUtf8(view->GetNamingService()));
    // The null Value is exported empty.
    EXPECT_EQ(content.setups, (std::vector<SVRStudioSetupXmlEntry>{{1, 1, "alpha"}, {1, 2, ""}, {2, 1, "it's"}}));
}

TEST_F(VRStudioSetupsExchangeTest, ExportIsRefusedForDuplicatesOrACancelledChoice)
{
    // The same pair (1, 1) as alpha with another value; an export of both would be ambiguous on
    // import.
    const CUUID twin = AddSetup(1, 1, "'twin'");
    ASSERT_TRUE(Until([&] { return Row(twin) != nullptr; }));
    struct Case
    {
        const char* name;
        std::vector<CUUID> selection;
        std::wstring path;
        // Zero means that the export is refused before a path is even asked for.
        std::size_t choices;
        std::wstring box;
    };
    const std::vector<Case> cases = {
        {"two rows of one pair",
         {alpha, twin},
         chosen,
         0,
         L"Sorry, the export cannot be done!\n\nReason:\nThere are one or more duplicate Kez VR Studio Setups in the "
         L"selection!\n\nPlease try again after you have deleted them."},
        {"nothing selected", {}, chosen, 0, L""},
        {"the choice cancelled", {alpha}, L"", 1, L""},
        {"a folder that does not exist",
         {alpha},
         Wide((folder / "missing" / "setups.xml").string()),
         1,
         L"Sorry, the export failed!\n\nReason:\nThe specified file\n'" +
             Wide((folder / "missing" / "setups.xml").string()) +
             L"'\ncould not be opened for writing!\n\nPlease try again\n1.) with a different file name or\n2.) after "
             L"checking the privileges on the file specified or its attributes."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Index -1 addresses all rows, which clears the selection of the previous case.
        List().SetItemState(-1, 0, LVIS_SELECTED);
        for (const CUUID& row : c.selection)
            List().SetItemState(IndexOf(row), LVIS_SELECTED, LVIS_SELECTED);
        choices.clear();
        chosen = c.path;
        boxes.Clear();
        EXPECT_FALSE(view->DoExport());
        EXPECT_EQ(choices.size(), c.choices);
        EXPECT_EQ(boxes.Count(), c.box.empty() ? 0u : 1u);
        if (!c.box.empty()) {
            EXPECT_EQ(boxes.Last().text, c.box);
        }
        EXPECT_FALSE(std::filesystem::exists(file));
        // An export that did not succeed is not remembered as the last file.
        EXPECT_EQ(CKezVRStudioSetupsView::GetLastUsedExportFile(), L"");
    }
}

TEST_F(VRStudioSetupsExchangeTest, ImportInsertsNewPairsAndTheAnswersDecideTheListedOnes)
{
    // New pairs around the listed ones; (5, 5) named twice is inserted once.
    WriteFile(Envelope(Studio("-3", "4", "new 'q'") + Studio("1", "1", "ALPHA") + Studio("1", "2", "") +
                       Studio("2", "1", "") + Studio("5", "5", "") + Studio("5", "5", "again")));
    // Stored() writes a row as studio, camera and value. A new pair with an empty Value is stored
    // as an empty text, hence "5,5," and not "5,5,NULL".
    const std::vector<SetupText> inserted = {"-3,4,new 'q'", "5,5,"};
    // Adds the inserted rows to those a case expects and sorts them as text, the order in which
    // the stored rows are compared.
    auto with = [&](std::vector<SetupText> rows) {
        rows.insert(rows.end(), inserted.begin(), inserted.end());
        std::sort(rows.begin(), rows.end());
        return rows;
    };
    const std::wstring question = L"A Kez VR Studio Setup with StudioID = '1' and CameraID = '1' does already "
                                  L"exist!\n\nDo you really want to overwrite it?";
    struct Case
    {
        const char* name;
        std::vector<UINT> answers;
        std::size_t questions;
        bool result;
        std::vector<SetupText> stored;
    };
    // The file is worked through in order: (-3, 4) is sent, then (1, 1) raises the first question.
    // Cancelling there keeps (-3, 4) but never reaches (5, 5), so that case does not use with().
    // Overwriting (2, 1) with the file's empty Value leaves null on the server, unlike an inserted
    // pair.
    const std::vector<Case> cases = {
        // (1, 2) is null on the server and empty in the file: nothing to send.
        {"yes to all asks once", {CDlgAskExtended::eYesToAll}, 1, true, with({"1,1,ALPHA", "1,2,NULL", "2,1,NULL"})},
        {"no to all asks once", {CDlgAskExtended::eNoToAll}, 1, true, with({"1,1,alpha", "1,2,NULL", "2,1,it's"})},
        {"yes, no, yes asks for each",
         {CDlgAskExtended::eYes, CDlgAskExtended::eNo, CDlgAskExtended::eYes},
         3,
         true,
         with({"1,1,ALPHA", "1,2,NULL", "2,1,NULL"})},
        {"cancel keeps what was sent before it",
         {CDlgAskExtended::eCancel},
         1,
         false,
         {"-3,4,new 'q'", "1,1,alpha", "1,2,NULL", "2,1,it's"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Reset() can fail with an assertion that leaves only Reset(); this wrapper ends the test
        // as well.
        ASSERT_NO_FATAL_FAILURE(Reset());
        questions.clear();
        answers = c.answers;
        choices.clear();
        EXPECT_EQ(view->DoImport(), c.result);
        // Stops the test here if no question was asked, since the next line reads the first one.
        ASSERT_EQ(questions.size(), c.questions);
        EXPECT_EQ(questions[0], question);
        EXPECT_EQ(Stored(), c.stored);
        // The notifications bring the server's rows into the list.
        ASSERT_TRUE(Until([&] {
            std::vector<SetupText> listed = Listed();
            // Rows reach the list in an order that is not fixed here, so both sides are compared
            // sorted.
            std::sort(listed.begin(), listed.end());
            return listed == c.stored;
        }));
        ASSERT_EQ(choices.size(), 1u);
        EXPECT_TRUE(choices[0].open);
    }
    // An import sets the same remembered path as an export.
    EXPECT_EQ(CKezVRStudioSetupsView::GetLastUsedExportFile(), chosen);

    // The remembered file is proposed; once it is gone, its folder.
    EXPECT_EQ(choices[0].proposal, chosen);
    std::filesystem::remove(file);
    choices.clear();
    boxes.Clear();
    // The chooser still returns the deleted file, so the import fails; what counts is what it
    // proposed before that.
    EXPECT_FALSE(view->DoImport());
    ASSERT_EQ(choices.size(), 1u);
    EXPECT_EQ(choices[0].proposal, L"");
    EXPECT_EQ(choices[0].folder, Wide(folder.string()));
}

TEST_F(VRStudioSetupsExchangeTest, ExportedSetupsImportBackWithoutAQuestionWhenNothingDiffers)
{
    Select({alpha, empty, quoted});
    ASSERT_TRUE(view->DoExport());
    // Only (1, 2) has camera 2, so two rows remain.
    Rql("DELETE FROM [kez_VRStudio_Setup] WHERE CameraID = 2");
    ASSERT_TRUE(Until([&] { return List().GetRowCount() == 2; }));
    answers = {CDlgAskExtended::eYesToAll};
    EXPECT_TRUE(view->DoImport());
    // The deleted pair comes back with an empty Value.
    EXPECT_EQ(Stored(), (std::vector<SetupText>{"1,1,alpha", "1,2,", "2,1,it's"}));
    // The pairs (1, 1) and (2, 1) are still listed, so the first raises a question although its
    // value is equal. The answer covers the second too.
    EXPECT_EQ(questions.size(), 1u);
}

TEST_F(VRStudioSetupsExchangeTest, TheFunctionKeysRunExportAndImport)
{
    Select({alpha});
    struct Case
    {
        WPARAM key;
        bool open;
    };
    // F7 exports, F6 imports the file just written.
    for (const Case& c : std::vector<Case>{{0x76, false}, {VK_F6, true}}) {
        // The export has to run first, because the import reads its file. That import meets the
        // listed pair (1, 1), and with no answer queued a question about it gets a no.
        choices.clear();
        MSG key{};
        key.hwnd = window->GetSafeHwnd();
        key.message = WM_KEYDOWN;
        key.wParam = c.key;
        EXPECT_TRUE(window->PreTranslateMessage(&key));
        ASSERT_EQ(choices.size(), 1u) << c.key;
        EXPECT_EQ(choices[0].open, c.open) << c.key;
    }
    EXPECT_TRUE(std::filesystem::exists(file));
}

TEST_F(VRStudioSetupsExchangeTest, FilesThatDoNotReadImportNothing)
{
    const std::wstring head = L"Sorry, the import failed!\n\nReason:\nThe specified file\n'";
    const std::wstring invalid = L"'\nseems not to be a valid XML file containing Kez VR Studio Setups!\n\nPlease try "
                                 L"again with another file.";
    struct Case
    {
        const char* name;
        // Without a value no file is written at all, which is not the same as an empty file.
        std::optional<std::string> text;
        std::wstring tail;
    };
    // Each text breaks one thing: 70000 fits into no 16-bit number, whereas an envelope without
    // any setup is well formed and gets a message of its own.
    const std::vector<Case> cases = {
        {"not XML", std::string("<NKEZXML version=\"1\"><KEZApplication"), invalid},
        {"another root", Envelope(Studio("7", "7", "x"), "KEZXML"), invalid},
        {"another version", Envelope(Studio("7", "7", "x"), "NKEZXML", "2"), invalid},
        {"a StudioID beyond 16 bits", Envelope(Studio("70000", "7", "x")), invalid},
        {"a StudioID that is no number", Envelope(Studio("seven", "7", "x")), invalid},
        {"no setup", Envelope(""),
         L"'\ndoes not contain a single Kez VR Studio Setup!\n\nPlease try again with another file."},
        {"no file", std::nullopt,
         L"'\ncould not be opened for reading!\n\nPlease try again\n1.) with a different file name or\n2.) after "
         L"checking the privileges on the file specified or its attributes."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::error_code ignored;
        // Removes what the previous case wrote, so that the case without a file really finds none.
        std::filesystem::remove(file, ignored);
        if (c.text)
            WriteFile(*c.text);
        boxes.Clear();
        EXPECT_FALSE(view->DoImport());
        ASSERT_EQ(boxes.Count(), 1u);
        EXPECT_EQ(boxes.Last().text, head + chosen + c.tail);
        // No row may have been sent before the file was found unusable.
        EXPECT_EQ(Stored(), (std::vector<SetupText>{"1,1,alpha", "1,2,NULL", "2,1,it's"}));
        EXPECT_EQ(CKezVRStudioSetupsView::GetLastUsedExportFile(), L"");
    }
}

} // namespace
} // namespace kez::vrstudio::test
