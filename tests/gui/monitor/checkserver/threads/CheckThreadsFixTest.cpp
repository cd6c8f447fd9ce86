/*
 * Hands rows to the fixing thread and looks at everything it leaves behind: the flag, colour and
 * error text on the row, the order of its messages, the calls counted by the server, and the
 * recovery projects at the top level. Rows are made by hand with the function the check itself
 * uses, so a repair can be tested without running a check and often without real damage. The
 * fixture owns the rows while thread and tests share plain pointers to them. Most tests go through
 * RunFix; the one about stopping drives the thread itself, and two others call single functions
 * without starting it.
 */
#include "gui/monitor/checkserver/threads/CheckThreadsFixture.h"

#include "base/abstractdata/VListCtrlColor.h"
#include "base/platform/engineapi/EngineCallKind.h"
#include "base/platform/kezdbi/VDBAdmin.h"
#include "base/platform/kezdbi/VDBFD.h"
#include "base/utilities/TextConversion.h"
#include "gui/monitor/checkserver/threads/VThreadServerChecks.h"
#include "support/StoredContentDamage.h"

#include <chrono>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace kez::monitor::test {
namespace {

using Rows = CVThreadFixErrors::Rows;

class CheckThreadsFixTest : public CheckThreadsServerTest
{
protected:
    // The rows were made with the connection, so they are released before the base class tears its
    // part down.
    void TearDown() override
    {
        owned.clear();
        CheckThreadsServerTest::TearDown();
    }

    // A check error row of the kind about the object, as the check makes it.
    CRowFilesForVListCtrlCoIS* Row(const CUUID& uuid, std::uint16_t type, int kind, const CUUID* other = nullptr)
    {
        // The pointer handed out stays valid until TearDown: when the vector grows it moves the
        // unique_ptrs, not the rows they own.
        owned.emplace_back(
            CVThreadServerChecks::MakeErrorRow(serverId, uuid, type, L"found", kind, other, connection.get()));
        return owned.back().get();
    }

    // Runs the fixing thread over the rows to its end on the window.
    void RunFix(Rows* rows, bool tavik, CRecordingCheckWindow& window, std::uint16_t server = 0)
    {
        // Server 0 stands for the server of the fixture; another number lets a test name one
        // without a session.
        CVThreadFixErrors fixer(server != 0 ? server : serverId, rows, tavik);
        fixer.SetWindowHandle(window.Handle());
        window.fixer = &fixer;
        int result = 0;
        ASSERT_TRUE(fixer.Start(&result)) << result;
        // The window has to answer the reports of the thread, so messages are handled here until
        // it has ended, and once more afterwards for those that came last.
        EXPECT_TRUE(window.PumpUntil([&] { return !fixer.IsRunning(); }));
        window.PumpUntil([] { return true; });
        // The fixer ends with this function but the window belongs to the caller, so the pointer
        // must be cleared.
        window.fixer = nullptr;
    }

    // The server's counters run on, so a test reads them before and after and uses the difference.
    // A call the server does not list counts as 0.
    std::uint32_t Calls(kez::engine::EEngineCall kind)
    {
        CVDBAdmin administration(connection.get());
        CVDBAdmin::MONITORING_DATA data{};
        EXPECT_TRUE(administration.GetMonitoringData(data, 0));
        for (const CVDBAdmin::FUNCTION_COUNTER& counter : data.Functions)
            if (counter.id == static_cast<std::uint32_t>(kind))
                return counter.tCalls;
        return 0;
    }

    // Fails the test when the row has no outcome yet, so a false result means a repair that did
    // not succeed and not a row nobody reached. To test for an untouched row, look for the missing
    // column instead.
    static bool Fixed(const CRowFilesForVListCtrlCoIS& row)
    {
        bool fixed = false;
        EXPECT_TRUE(CVThreadFixErrors::GetIsFixed(row, fixed));
        return fixed;
    }
    static unsigned long Background(const CRowFilesForVListCtrlCoIS& row)
    {
        CVListCtrlColor color;
        EXPECT_TRUE(static_cast<const CColorable&>(row).GetColor(color, 0, 2, true));
        return color.GetColor();
    }

    // The names of the recovery projects at the top level, and of what each holds.
    std::map<std::string, std::set<std::string>> RecoveryProjects()
    {
        std::map<std::string, std::set<std::string>> projects;
        // The entries are collected first and returned, so the children of a project are listed
        // after the outer enumeration has ended and not from inside its callback.
        const auto names = [this](const CUUID& parent, int selector) {
            std::vector<std::pair<CUUID, std::string>> found;
            connection->EnumTree(
                parent,
                [&found](const char*, const VDBFD* record, void*) {
                    // The callback can come without a record; returning true in either case keeps
                    // the enumeration going.
                    if (record != nullptr)
                        found.emplace_back(record->uuid, record->name);
                    return true;
                },
                nullptr, eRequestName, selector, 0, nullptr);
            return found;
        };
        for (const auto& [uuid, name] : names(CUUID(), 2)) {
            // With position 0, rfind looks only at the start of the name, which makes this a test
            // for the prefix.
            if (name.rfind(CVThreadFixErrors::kRecoveryPrefix, 0) != 0)
                continue;
            // Creates the entry before any child is seen, so an empty recovery project also
            // appears in the result. Tests that expect an empty map thus prove that the project
            // itself is gone, not just its content.
            std::set<std::string>& held = projects[name];
            for (const auto& child : names(uuid, 0))
                held.insert(child.second);
        }
        return projects;
    }

    // Sole owner of the rows; the lists given to the fixer only point to them.
    std::vector<std::unique_ptr<CRowFilesForVListCtrlCoIS>> owned;
};

// Four rows stand for two files, one that can be restored and one that cannot. The repair runs
// once per file, and the later row of a file takes over the outcome of the earlier one, whether
// good or bad.
TEST_F(CheckThreadsFixTest, RowsOfOneFileAreRestoredOnceAndShareTheOutcome)
{
    const CUUID sound = AddFile("sound.img");
    const CUUID lost = AddFile("lost.img");
    std::string failure;
    ASSERT_TRUE(kez::test::DamageStoredContent("Studio", lost, kez::test::EContentDamage::alterBytes, failure))
        << failure;
    // The rows of a file differ in kind on purpose: sharing must go by the object and not by the
    // kind of error.
    Rows rows = {Row(sound, kTypeImage, Coordinator::eKindFolderLink, &folder),
                 Row(sound, kTypeImage, Coordinator::eKindFileLink, &folder),
                 Row(lost, kTypeImage, Coordinator::eKindSizeOrChecksum),
                 Row(lost, kTypeImage, Coordinator::eKindReference, &folder)};
    // The first row failed in an earlier repair.
    rows[0]->AddColumn(eColCheckFixed, false);
    // Left from an earlier run. After a successful repair the text must be gone, or the row would
    // show as fixed and still give a reason for failing.
    rows[0]->AddColumn(eColCheckFixErrorText, std::wstring(L"earlier failure"));
    const std::uint32_t before = Calls(kez::engine::EEngineCall::restoreFile);
    CRecordingCheckWindow window;
    RunFix(&rows, false, window);
    // Two for four rows: one for the sound file and one for the lost file, whose failed restore
    // counts too and is not tried again for its second row.
    EXPECT_EQ(Calls(kez::engine::EEngineCall::restoreFile) - before, 2u) << "one restore per file";
    EXPECT_EQ(rows[0]->FindValue(eColCheckFixErrorText), nullptr) << "no reason of the earlier failure";

    EXPECT_TRUE(Fixed(*rows[0]));
    EXPECT_TRUE(Fixed(*rows[1]));
    EXPECT_EQ(Background(*rows[1]), CVThreadFixErrors::kColourFixed);
    for (const CRowFilesForVListCtrlCoIS* row : {rows[2], rows[3]}) {
        EXPECT_FALSE(Fixed(*row));
        EXPECT_EQ(Background(*row), CVThreadFixErrors::kColourNotFixed);
        EXPECT_NE(row->GetColumn<std::wstring>(eColCheckFixErrorText).find(L"no earlier content"), std::wstring::npos);
    }
    // The error detail is shared like the text, so both rows of the lost file tell the same
    // failure.
    EXPECT_EQ(rows[3]->GetColumn<SDbErrorDetail>(eColCheckFixErrorDetail),
              rows[2]->GetColumn<SDbErrorDetail>(eColCheckFixErrorDetail));

    // Every row reported in order with its count, then the end.
    ASSERT_EQ(window.Kinds(CVThreadFixErrors::m_stcuiEventMessage), (std::vector<WPARAM>{0, 0, 0, 0, 1}));
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(window.reports[i].fixedRow, rows[i]);
        EXPECT_EQ(window.reports[i].processed, i + 1);
        EXPECT_EQ(window.reports[i].total, rows.size());
    }
    // The end message carries 0 when the run went through; a stopped run sends 1.
    EXPECT_EQ(window.reports.back().value, 0u);
}

// For these kinds the thread tries nothing. A row without a flag becomes not fixed, a flag already
// there is kept, and the colour follows the flag in both cases.
TEST_F(CheckThreadsFixTest, KindsWithoutARepairKeepTheirFlag)
{
    const CUUID file = AddFile("a.img");
    CRowFilesForVListCtrlCoIS* checksum11 = Row(file, kTypeImage, Coordinator::eKindChecksum11);
    CRowFilesForVListCtrlCoIS* corrupt = Row(file, kTypeImage, Coordinator::eKindFileOpen);
    CRowFilesForVListCtrlCoIS* folderChild = Row(folder, 1, Coordinator::eKindFolderChild, &file);
    // The only row with a flag beforehand. Were the flag simply reset, this row would turn from
    // fixed to not fixed.
    corrupt->AddColumn(eColCheckFixed, true);
    Rows rows = {checksum11, corrupt, folderChild};
    CRecordingCheckWindow window;
    RunFix(&rows, false, window);
    EXPECT_FALSE(Fixed(*checksum11));
    EXPECT_EQ(Background(*checksum11), CVThreadFixErrors::kColourNotFixed);
    EXPECT_TRUE(Fixed(*corrupt));
    EXPECT_EQ(Background(*corrupt), CVThreadFixErrors::kColourFixed);
    EXPECT_FALSE(Fixed(*folderChild));
    // Nothing was tried, so there is no failure to explain, not even on the rows marked as not
    // fixed.
    for (const CRowFilesForVListCtrlCoIS* row : rows)
        EXPECT_EQ(row->FindValue(eColCheckFixErrorText), nullptr);
}

TEST_F(CheckThreadsFixTest, MissingDatesComeFromTheHistory)
{
    const CUUID file = AddFile("dated.img");
    // Gives the server a creation date of its own, so that the date found afterwards can be traced
    // to the repair.
    ASSERT_TRUE(connection->SetDate(file, 1000, CKezDbI::eFileDateCreated));
    CVDBConstants::DBERROR error;
    std::vector<kez::engine::HistoryRecord> history;
    ASSERT_TRUE(engine->GetHistory(admin, file, history, error)) << error.GetText();
    ASSERT_FALSE(history.empty());
    kez::engine::ObjectRecord object;
    ASSERT_TRUE(engine->GetObject(admin, file, CUUID(), object, error));
    // Kept from before the repair: only the missing date may be replaced.
    const std::int64_t modified = object.modified;

    // The row tells of a creation date 0 and a modification date that is there.
    CRowFilesForVListCtrlCoIS* row = Row(file, kTypeImage, Coordinator::eKindDates);
    // Without the column the creation date counts as missing, while the next line supplies a
    // modification date. The repair goes by the dates in the row, not by those on the server.
    row->RemoveValue(CRowFiles::eColDateCreated);
    row->SetOrAddColumn(CRowFiles::eColDateModified, CTimeVQZA(modified));
    Rows rows = {row};
    CRecordingCheckWindow window;
    RunFix(&rows, false, window);
    EXPECT_TRUE(Fixed(*row));
    ASSERT_TRUE(engine->GetObject(admin, file, CUUID(), object, error));
    // The new creation date is the time of the front entry of the history, read before the repair
    // added anything to it.
    EXPECT_EQ(object.created, history.front().time);
    EXPECT_EQ(object.modified, modified);
}

TEST_F(CheckThreadsFixTest, AChecksumMismatchIsResavedThroughATemporaryCopy)
{
    const CUUID file = AddFile("Logo");
    // A file of the temporary name is there already: the copy takes the next one.
    AddFile("Logo~tmp~resave");
    std::string failure;
    ASSERT_TRUE(kez::test::DamageStoredContent("Studio", file, kez::test::EContentDamage::alterBytes, failure))
        << failure;
    CCRC64 computed;
    // Makes sure of the starting point: the content can still be read, as the result 0 shows, but
    // its checksum differs from the stored one.
    ASSERT_EQ(connection->CalcCheckSum(file, computed), 0);
    ASSERT_FALSE(computed == connection->GetCheckSum(file));
    const std::uint32_t duplicates = Calls(kez::engine::EEngineCall::duplicate);

    CRowFilesForVListCtrlCoIS* row = Row(file, kTypeImage, Coordinator::eKindChecksumMismatch);
    Rows rows = {row};
    CRecordingCheckWindow window;
    RunFix(&rows, false, window);
    // Exactly one duplicate shows that the repair really went by way of a copy.
    EXPECT_EQ(Calls(kez::engine::EEngineCall::duplicate) - duplicates, 1u);
    // The temporary copy is gone again, with its recovery project; the file of that name stays.
    EXPECT_TRUE(connection->GetUuid(folder, "Logo~tmp~resave~1").IsNull());
    EXPECT_FALSE(connection->GetUuid(folder, "Logo~tmp~resave").IsNull());
    EXPECT_TRUE(RecoveryProjects().empty());
    // Fixed only when the content matches its checksum afterwards.
    ASSERT_EQ(connection->CalcCheckSum(file, computed), 0);
    // Whether the content matches after the re-save is left open. The test demands that the flag
    // agrees with a fresh calculation, and that a remaining difference is given as the reason.
    const bool matches = computed == connection->GetCheckSum(file);
    EXPECT_EQ(Fixed(*row), matches);
    if (!matches) {
        EXPECT_EQ(row->GetColumn<std::wstring>(eColCheckFixErrorText), CVThreadFixErrors::kChecksumStillDiffers);
    }
}

TEST_F(CheckThreadsFixTest, WithoutASessionNothingIsRepaired)
{
    const CUUID file = AddFile("a.img");
    Rows rows = {Row(file, kTypeImage, Coordinator::eKindSizeOrChecksum)};
    CRecordingCheckWindow window;
    // No session belongs to server 77, so the thread has nothing to work with.
    RunFix(&rows, false, window, 77);
    // No 0 among the messages, so no row was reported: the 2 announces the missing session and the
    // usual end still follows, which lets a window finish in the same way as after a normal run.
    EXPECT_EQ(window.Kinds(CVThreadFixErrors::m_stcuiEventMessage), (std::vector<WPARAM>{2, 1}));
    // The column stays absent. A false in it would claim that a repair had been tried.
    EXPECT_EQ(rows[0]->FindValue(eColCheckFixed), nullptr);
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Last().text,
              L"Sorry,\nfixing errors cannot be done!\n\nReason:\nThe Kez QZ server is not available anymore!");
}

// The rows have a kind without a repair, so the only thing that can hold the thread up is the wait
// for the window's answer.
TEST_F(CheckThreadsFixTest, AStopWhileWaitingForTheWindowEndsBeforeTheNextRow)
{
    const CUUID file = AddFile("a.img");
    Rows rows = {Row(file, kTypeImage, Coordinator::eKindChecksum11),
                 Row(file, kTypeImage, Coordinator::eKindChecksum11),
                 Row(file, kTypeImage, Coordinator::eKindChecksum11)};
    CRecordingCheckWindow window;
    // The window takes the reports but leaves them unanswered, which keeps the thread waiting
    // after its first row.
    window.answerFixer = false;
    CVThreadFixErrors fixer(serverId, &rows, false);
    fixer.SetWindowHandle(window.Handle());
    window.fixer = &fixer;
    int result = 0;
    ASSERT_TRUE(fixer.Start(&result));
    // Once the first report is here, the thread has dealt with row 0 and the stop falls into its
    // wait.
    ASSERT_TRUE(window.PumpUntil([&] { return !window.reports.empty(); }));
    const auto before = std::chrono::steady_clock::now();
    EXPECT_TRUE(fixer.Stop(nullptr, 1));
    // Stop must wake the waiting thread. If it only returned after the answer timeout had run out,
    // the test would fail here.
    EXPECT_LT(std::chrono::steady_clock::now() - before,
              std::chrono::milliseconds(CVThreadFixErrors::kAnswerTimeoutMs));
    window.PumpUntil([] { return true; });
    window.fixer = nullptr;
    // One row and the end: the second row was not begun. The value 1 of the end message marks the
    // run as stopped.
    EXPECT_EQ(window.Kinds(CVThreadFixErrors::m_stcuiEventMessage), (std::vector<WPARAM>{0, 1}));
    EXPECT_EQ(window.reports.back().value, 1u);
    EXPECT_EQ(rows[1]->FindValue(eColCheckFixed), nullptr);
}

// The copy can be made but its content cannot be written back, because another user holds the
// file. The copy may then be the only good content, so it must be kept and the row must tell where
// it is.
TEST_F(CheckThreadsFixTest, AResaveThatCannotCopyLeavesItsCopyAndSaysSo)
{
    // A failed ASSERT inside a helper leaves only the helper; this wrapper ends the test as well.
    ASSERT_NO_FATAL_FAILURE(AddPaul());
    const CUUID file = AddFile("Logo");
    CVDBConstants::DBERROR error;
    ASSERT_TRUE(engine->SetRights(admin, file, 0x333, error)) << error.GetText();
    kez::engine::SessionId paul = 0;
    ASSERT_TRUE(Login("paul", kPaulPassword, paul));
    // Another user holds the file: nobody may write its content meanwhile.
    ASSERT_TRUE(engine->SetHold(paul, file, kez::engine::IServerEngine::EHold::lock, true, error)) << error.GetText();

    CRowFilesForVListCtrlCoIS* row = Row(file, kTypeImage, Coordinator::eKindChecksumMismatch);
    Rows rows = {row};
    CRecordingCheckWindow window;
    RunFix(&rows, false, window);
    EXPECT_FALSE(Fixed(*row));
    const std::wstring text = row->GetColumn<std::wstring>(eColCheckFixErrorText);
    // The copy is in a recovery project, which the row names, and never beside the file.
    EXPECT_TRUE(connection->GetUuid(folder, "Logo~tmp~resave").IsNull());
    const std::map<std::string, std::set<std::string>> projects = RecoveryProjects();
    // Must stop the test when it fails, since the lines below read the first project.
    ASSERT_EQ(projects.size(), 1u);
    EXPECT_EQ(projects.begin()->second, (std::set<std::string>{"Logo~tmp~resave"}));
    // Names from the server are UTF-8 and the text of the row is wide, so the project name is
    // converted before the search.
    EXPECT_NE(text.find(L"the temporary copy \"Logo~tmp~resave\" stays in the project \"" +
                        kez::utils::FromUtf8(projects.begin()->first) + L"\""),
              std::wstring::npos)
        << std::string(text.begin(), text.end());
    engine->CloseSession(paul, true);
}

// Clearing up goes by the name of the file inside a recovery project. A project left empty by it
// goes too, while one that still holds something else stays.
TEST_F(CheckThreadsFixTest, TheNextRunClearsTheResaveCopiesALostRunLeft)
{
    const std::string prefix = CVThreadFixErrors::kRecoveryPrefix;
    // A run ended inside a re-save twice; a re-link kept a file in a third project.
    const CUUID lost = AddContainer(CUUID(), prefix + "2026_01_01-00=00=001", 2);
    AddFile("Logo~tmp~resave", kTypeImage, lost);
    const CUUID twice = AddContainer(CUUID(), prefix + "2026_01_01-00=00=002", 2);
    AddFile("Logo~tmp~resave~2", kTypeImage, twice);
    AddFile("Sky~tmp~resave", kTypeImage, twice);
    // Mixes all cases in one project: "Kept~tmp~resave" must go, while "Kept" and
    // "Kept~tmp~resaved", which only resembles a copy, must stay and keep their project alive.
    const CUUID kept = AddContainer(CUUID(), prefix + "2026_01_01-00=00=003", 2);
    AddFile("Kept", kTypeImage, kept);
    AddFile("Kept~tmp~resave", kTypeImage, kept);
    AddFile("Kept~tmp~resaved", kTypeImage, kept);
    // Outside recovery projects nothing is touched.
    const CUUID other = AddContainer(CUUID(), "Other", 2);
    AddFile("Logo~tmp~resave", kTypeImage, other);

    const CUUID file = AddFile("a.img");
    // This kind has no repair of its own, so what disappears was cleared by the run itself and not
    // by work on the row.
    Rows rows = {Row(file, kTypeImage, Coordinator::eKindChecksum11)};
    CRecordingCheckWindow window;
    RunFix(&rows, false, window);
    EXPECT_EQ(RecoveryProjects(), (std::map<std::string, std::set<std::string>>{
                                      {prefix + "2026_01_01-00=00=003", {"Kept", "Kept~tmp~resaved"}}}));
    EXPECT_FALSE(connection->GetUuid(other, "Logo~tmp~resave").IsNull());
}

TEST_F(CheckThreadsFixTest, AMissingFolderLinkIsMadeAgainThroughARecoveryProject)
{
    const CUUID file = AddFile("Logo");
    CRowFilesForVListCtrlCoIS* row = Row(file, kTypeImage, Coordinator::eKindFolderLinkMissing, &folder);
    // Never started and given no rows: the repair of this one kind is called directly on the
    // test's thread with the fixture's connection.
    CVThreadFixErrors fixer(serverId, nullptr, false);
    EXPECT_TRUE(fixer.FixFolderError3(*connection, *row));
    // The id must be the same, so it is the file itself that is linked in the folder and not a
    // copy under its name.
    EXPECT_EQ(connection->GetUuid(folder, "Logo"), file);
    EXPECT_TRUE(RecoveryProjects().empty());
}

// A copy's name is a non-empty name, then "~tmp~resave", then at most one "~" with a number.
// "Logo~tmp~resave~12" fits; "Logo~tmp~resave~" lacks the number, "~1~2" has one part too many,
// and "~tmp~resave" has no name in front. Files are deleted by this rule, so loosening it would
// put kept files at risk.
TEST(CheckThreadsResaveNames, OnlyNamesOfAResaveCountAsOne)
{
    const struct
    {
        const char* name;
        bool resave;
    } cases[] = {
        {"Logo~tmp~resave", true},      {"Logo~tmp~resave~1", true},
        {"Logo~tmp~resave~12", true},   {"~tmp~resave", false},
        {"Logo~tmp~resave~", false},    {"Logo~tmp~resave~x", false},
        {"Logo~tmp~resaved", false},    {"Logo", false},
        {"Logo~tmp~resave~1~2", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CVThreadFixErrors::IsResaveName(c.name), c.resave) << c.name;
}

} // namespace
} // namespace kez::monitor::test
