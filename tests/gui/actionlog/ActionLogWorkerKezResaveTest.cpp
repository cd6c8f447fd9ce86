/*
 * Drives the re-save worker of the action log from the opening of its window to the closing, and
 * checks the commands that reach the renderer, the info text and status of the entries, and the
 * message boxes shown. A case calls Prepare(), which opens the window and completes a faked
 * dialog, then Run() to process the entries, and then compares what the renderer and the window
 * recorded. The earlier cases talk to a fake port inside the test, whose replies are set by status
 * and rules; the later ones let the worker start a real renderer process. Port option, timings,
 * dialogs and environment variables outlive a single worker, so the fixtures set them in SetUp()
 * and put them back or clear them in TearDown(). Closing the window is part of the behaviour under
 * test, because the worker then restores or ends the renderer.
 */
#include "gui/actionlog/ActionLogWorkerKezResave.h"

#include "base/abstractdata/ADDBVersion.h"
#include "base/options/KezDbManagerOptions.h"
#include "base/options/OptionsKezGeneral.h"
#include "base/platform/engineapi/ContentUnits.h"
#include "base/utilities/CaseFold.h"
#include "base/utilities/KezRenderer.h"
#include "base/utilities/TextConversion.h"
#include "gui/actionlog/ActionLogExploreOperations.h"
#include "gui/actionlog/FakeRendererPort.h"
#include "gui/actionlog/PreparationDialogs.h"
#include "gui/actionlog/ServerWorkerFixture.h"
#include "gui/explore/ExploreOperations.h"
#include "support/MessageBoxResponder.h"
#include "tools/qzpeer/RendererVersion.h"

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <algorithm>
#include <functional>

namespace kez::actionlog::test {
namespace {

using kez::renderer::kColVersionAfterSave;
using kez::renderer::kColVersionBeforeSave;

// Plays the re-save dialog: keeps what the worker hands over; the case then sets the rows'
// versions and the force choice and finishes it.
class CFakeResaveDialogs : public CNoPreparationDialogs
{
public:
    bool IsAvailable() const override { return true; }
    bool CreateKezResave(CWnd* parentWindow, const UINT* finishedMessage, std::vector<CRowFiles*>* preparedRows,
                         bool suppressRecursion, bool* forceResave) override
    {
        // Only the pointers are kept. The row list, the message id and the force flag stay with
        // the caller and have to be alive until Finish() uses them.
        parent = parentWindow;
        message = finishedMessage;
        prepared = preparedRows;
        force = forceResave;
        suppressed = suppressRecursion;
        return true;
    }
    // Stands for the user pressing OK. The force choice and the row versions are written first,
    // because the posted message makes the window read them. Posting returns at once, so the
    // entries appear only when the message loop runs, which is why Prepare() loops afterwards.
    void Finish(bool forceChoice, const std::function<void(CRowFiles&)>& version)
    {
        *force = forceChoice;
        for (CRowFiles* row : *prepared)
            version(*row);
        ::PostMessageW(parent->GetSafeHwnd(), *message, 1, 0);
    }

    // These are null until CreateKezResave() has been called, and Finish() dereferences them
    // unchecked. A caller therefore tests prepared first, as Prepare() does.
    CWnd* parent = nullptr;
    const UINT* message = nullptr;
    std::vector<CRowFiles*>* prepared = nullptr;
    bool* force = nullptr;
    bool suppressed = false;
};

// Base of all cases here: a server and console login from ServerWorkerFixture, a fake renderer
// port that the options point to, and the faked dialog in place of the real one.
class KezResaveWorkerTest : public ServerWorkerFixture
{
protected:
    void SetUp() override
    {
        // The base comes first, since the lines below need its serverId and the application's
        // options.
        ServerWorkerFixture::SetUp();
        previous = SetPreparationDialogs(&dialogs);
        // A temporary worker is built just to learn its type name, by which CloseWindows() later
        // finds the windows.
        workerTypes = {CDlgActionLog::GetWorkerTypeName(CActionLogWorkerKezResave(serverId))};
        options = CKezDbManagerOptions::Instance()->GetOptionsKezGeneral();
        // The old port has to be read before the next line overwrites it, as TearDown() writes it
        // back.
        oldPort = options->CopyValue<unsigned short>(COptionsKezGeneral::idPort);
        options->SetOptionValue<unsigned short>(COptionsKezGeneral::idPort, renderer.Port());
        CActionLogWorkerKezResave::SetTimings(10, 300, 0);
        // By default the renderer reports the console's own user on this server, so the worker
        // finds it ready and neither asks nor reconnects. Cases about logins replace this status.
        renderer.SetStatus(Login(consoleUser));
    }
    void TearDown() override
    {
        // The options go with the application at the fixture's end.
        options->SetOptionValue<unsigned short>(COptionsKezGeneral::idPort, oldPort);
        CActionLogWorkerKezResave::SetTimings(-1, -1, -1);
        ServerWorkerFixture::TearDown();
        // dialogs is a member of this fixture, so the previous object has to be installed again
        // before the fixture is destroyed. It comes after the base's TearDown(), so the fake stays
        // in place for as long as the base is cleaning up.
        SetPreparationDialogs(previous);
    }

    // Builds the status reply of a connected renderer. Login("jane") gives "1 CONNECTED jane
    // Studio LOCALHOST " followed by the test server's port.
    std::string Login(const std::string& user, const std::string& host = "LOCALHOST") const
    {
        return "1 CONNECTED " + user + " Studio " + host + " " + std::to_string(kez::test::kPort);
    }

    // Opens for the rows and finishes the dialog; null when the entries did not come.
    CDlgActionLog* Prepare(
        const std::vector<CRow*>& rows, bool force = false,
        const std::function<void(CRowFiles&)>& version = [](CRowFiles&) {})
    {
        // Cleared so that a list left by an earlier call cannot pass for a new one. Some cases
        // call Prepare() several times.
        dialogs.prepared = nullptr;
        CDlgActionLog* window = CActionLogWorkerKezResave::OpenActionLog(serverId, rows, nullptr, true, nullptr, false);
        if (!window || !dialogs.prepared)
            return nullptr;
        // The window may be one that already holds processed entries. With one old entry and one
        // new row, before is 1 and the loop waits for 2. The count is taken ahead of Finish(),
        // which sets off the adding.
        const std::size_t before = window->GetEntryCount();
        dialogs.Finish(force, version);
        if (!kez::ui::test::RunLoopUntil([&] { return window->GetEntryCount() == before + rows.size(); }))
            return nullptr;
        return window;
    }

    // Gives null for a null window and also when the window currently runs a worker of another
    // type.
    static CActionLogWorkerKezResave* WorkerOf(CDlgActionLog* window)
    {
        return window ? dynamic_cast<CActionLogWorkerKezResave*>(window->GetWorker()) : nullptr;
    }

    // Reads the version shown in the "after save" column. The result is empty when the item is no
    // file row, when the row has no value in that column, or when the value itself is null. The
    // entry index must exist.
    static std::optional<DBVERSION> After(CDlgActionLog& window, std::size_t entry)
    {
        const auto* row = dynamic_cast<const CRowFiles*>(window.GetEntryAt(entry)->GetItem());
        const AD<DBVERSION>* value = row ? KezAD::ADCast<DBVERSION>(row->FindValue(kColVersionAfterSave)) : nullptr;
        if (!value || !value->Get())
            return std::nullopt;
        return *value->Get();
    }

    // Writes a version tag to the object as the administrator, so that the worker finds it when it
    // reads the object back after a save. A failing ASSERT leaves only this helper; the calling
    // test goes on, but is marked as failed.
    void Tag(const CUUID& uuid, const char* app, const DBVERSION& version)
    {
        kez::engine::VersionTagRecord tag;
        tag.appName = app;
        tag.appVersion = version;
        CVDBConstants::DBERROR error;
        ASSERT_TRUE(engine->WriteUnits(admin, uuid, {}, tag, {}, error)) << error.GetText();
    }

    std::string Uuid(const CUUID& uuid) const { return uuid.ToFullString(CUUID::uuidFmt); }

    void CloseWindows()
    {
        // The windows are collected before the first one is destroyed, so the destruction cannot
        // disturb the search. Each must have finished processing before it goes.
        std::vector<CDlgActionLog*> windows;
        CDlgActionLog::FindByWorkerType(workerTypes[0], windows);
        for (CDlgActionLog* window : windows) {
            window->WaitForProcessingEnd();
            window->DestroyWindow();
        }
    }

    CFakeRendererPort renderer;
    CFakeResaveDialogs dialogs;
    IPreparationDialogs* previous = nullptr;
    // Belongs to the options manager; the fixture only borrows it.
    COptionsKezGeneral* options = nullptr;
    unsigned short oldPort = 0;
};

TEST_F(KezResaveWorkerTest, AReadyRendererGetsTheCommandsInOrderOnFourConnections)
{
    kez::test::MessageBoxResponder boxes;
    const CUUID file = AddFile("a.scn");
    auto row = Row(file, L"a.scn");
    CDlgActionLog* window = Prepare({row.get()});
    ASSERT_NE(window, nullptr);
    // Drops whatever reached the port while the window was being prepared, so that the comparison
    // below covers the run alone.
    renderer.TakeSent();
    ASSERT_TRUE(Run(*window));
    EXPECT_EQ(window->GetEntryAt(0)->GetStatus(), CDlgActionLog::eSucceeded);
    const std::string u = Uuid(file);
    // The number is the connection a command came in on. The version is asked twice on connections
    // of its own, registration and status share the second, and all commands for the object share
    // the fourth. The path is asked before SAVE, and CLOSE comes last.
    const std::vector<std::pair<int, std::string>> expected = {
        {1, "1 MAIN VERSION"},    {2, "1 ONAIR REGISTER"},   {2, "1 SWITCH_EXTERNAL HIDDEN"},
        {2, "1 DATABASE STATUS"}, {3, "1 MAIN VERSION"},     {4, "1 " + u + "*LOCATION_PATH GET"},
        {4, "1 SCENE SAVE " + u}, {4, "1 SCENE CLOSE " + u},
    };
    std::vector<std::pair<int, std::string>> sent;
    for (const auto& s : renderer.TakeSent())
        sent.emplace_back(s.connection, s.command);
    // Connection numbers count from the run's first.
    ASSERT_FALSE(sent.empty());
    // If the run began on connection 7, first becomes 6, and connections 7 to 10 are compared as 1
    // to 4.
    const int first = sent.front().first - 1;
    for (auto& s : sent)
        s.first -= first;
    EXPECT_EQ(sent, expected);
    EXPECT_EQ(WorkerOf(window)->GetTargetVersion(), DBVERSION(3, 2, 0, 0, false));
    EXPECT_EQ(boxes.Count(), 0u);
    // Nothing was changed on the renderer, so nothing is put back.
    CloseWindows();
    EXPECT_TRUE(renderer.TakeSent().empty());
}

TEST_F(KezResaveWorkerTest, EachOutcomeOfTheExchangeEndsItsEntry)
{
    kez::test::MessageBoxResponder boxes;
    struct Case
    {
        const char* name;
        unsigned short type;
        // Each rule pairs the beginning of a command with the reply to it. A rule without a reply
        // makes the command go unanswered, which the worker has to treat as a failed exchange.
        std::vector<std::pair<std::string, std::optional<std::string>>> rules; // "{u}" is the UUID
        const wchar_t* info;
        // A refused CLOSE still counts as success, because the object has been saved by then; only
        // the info text tells of it.
        bool succeeded;
    };
    const std::optional<std::string> drop;
    // All cases run as entries of one window. In the first, the reply "1 x ERROR <9> gone" ends as
    // "Command failed ERROR <9> gone": the text from ERROR onwards is kept and what precedes it is
    // dropped. For rows of type 60 with an empty location, the worker turns to the reply to GET:
    // "1 no" names no pool, while "1 invalid location IMAGE*q" yields IMAGE.
    const std::vector<Case> cases = {
        {"location error",
         48,
         {{"1 {u}*LOCATION_PATH", "1 x ERROR <9> gone"}},
         L"Command failed ERROR <9> gone",
         false},
        {"location dropped", 48, {{"1 {u}*LOCATION_PATH", drop}}, L"Failed to send command to kez!", false},
        {"no pool", 60, {{"1 {u}*LOCATION_PATH", "1 "}, {"1 {u} GET", "1 no"}}, L"Failed to find POOL name.", false},
        {"save refused", 48, {{"1 SCENE SAVE {u}", "1 ERROR <2>"}}, L"Failed to save object!", false},
        {"save dropped", 48, {{"1 SCENE SAVE {u}", drop}}, L"Failed to save object!", false},
        {"close refused", 48, {{"1 SCENE CLOSE {u}", "1 ERROR <3>"}}, L"Failed to send CLOSE command to kez!", true},
        {"pool from GET", 60, {{"1 {u}*LOCATION_PATH", "1 "}, {"1 {u} GET", "1 invalid location IMAGE*q"}}, L"", true},
    };
    // Owns the rows; selection holds plain pointers to them for the worker. Growing this vector
    // moves only the smart pointers, so the addresses in selection stay valid.
    std::vector<std::unique_ptr<CRowFiles>> rows;
    std::vector<CRow*> selection;
    std::vector<CUUID> uuids;
    for (const Case& c : cases) {
        uuids.push_back(AddFile(std::string(c.name) + ".scn"));
        rows.push_back(Row(uuids.back(), L"f", c.type));
        selection.push_back(rows.back().get());
        for (const auto& [prefix, reply] : c.rules) {
            std::string p = prefix;
            // Putting the object's own UUID into the rule keeps it from matching the commands of
            // the other entries. Every prefix must contain "{u}", since replace() throws when
            // find() comes back without a position.
            p.replace(p.find("{u}"), 3, Uuid(uuids.back()));
            renderer.AddRule({p, reply});
        }
    }
    CDlgActionLog* window = Prepare(selection);
    ASSERT_NE(window, nullptr);
    // The cases share one run, so an early failure must not stop the later entries from being
    // processed.
    ASSERT_TRUE(window->GetParams().m_bContinueOnError);
    renderer.TakeSent();
    ASSERT_TRUE(Run(*window));
    const std::vector<std::string> sent = renderer.TakeCommands();
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        // An empty text in the table means that the info is not compared, not that it has to be
        // empty.
        if (*cases[i].info) {
            EXPECT_EQ(Info(*window, i), cases[i].info);
        }
        EXPECT_EQ(window->GetEntryAt(i)->GetStatus(),
                  cases[i].succeeded ? CDlgActionLog::eSucceeded : CDlgActionLog::eFailed);
    }
    // The pool named by the refused GET is used; a type without pool sends no SAVE.
    const std::string imageSave = "1 IMAGE SAVE " + Uuid(uuids[6]);
    EXPECT_NE(std::find(sent.begin(), sent.end(), imageSave), sent.end());
    EXPECT_EQ(
        std::count_if(sent.begin(), sent.end(),
                      [&](const std::string& s) { return s.find("SAVE " + Uuid(uuids[2])) != std::string::npos; }),
        0);
    EXPECT_EQ(boxes.Count(), 0u);
}

TEST_F(KezResaveWorkerTest, AFailureWithoutContinueOnErrorPausesTheRun)
{
    kez::test::MessageBoxResponder boxes;
    const CUUID a = AddFile("a.scn");
    const CUUID b = AddFile("b.scn");
    auto rowA = Row(a, L"a.scn", 60);
    auto rowB = Row(b, L"b.scn");
    // The empty location together with type 60 makes the first entry fail for want of a pool,
    // while the second would succeed if it were reached.
    renderer.AddRule({"1 " + Uuid(a) + "*LOCATION_PATH", "1 "});
    CDlgActionLog* window = Prepare({rowA.get(), rowB.get()});
    ASSERT_NE(window, nullptr);
    auto* check = dynamic_cast<CCheckButton*>(window->GetDlgItem(CDlgActionLog::IDC_CHK_CONTINUE_ON_ERROR));
    ASSERT_NE(check, nullptr);
    // SetCheck() changes only the look of the box and notifies nobody. The WM_COMMAND after it
    // plays the click that makes the window take over the setting; with BN_CLICKED being 0, the
    // control id alone is the whole wParam.
    check->SetCheck(BST_UNCHECKED);
    window->SendMessage(WM_COMMAND, CDlgActionLog::IDC_CHK_CONTINUE_ON_ERROR, 0);
    ASSERT_FALSE(window->GetParams().m_bContinueOnError);
    ASSERT_TRUE(Run(*window));
    EXPECT_EQ(Info(*window, 0), L"Failed to find POOL name.");
    EXPECT_EQ(window->GetEntryAt(0)->GetStatus(), CDlgActionLog::eFailed);
    // The second entry must be left untouched, neither failed nor skipped.
    EXPECT_EQ(window->GetEntryAt(1)->GetStatus(), CDlgActionLog::eNotProcessed);
}

TEST_F(KezResaveWorkerTest, VersionsDecideWhatIsSavedAndWhatIsReadBack)
{
    kez::test::MessageBoxResponder boxes;
    const DBVERSION current(3, 2, 0, 0, false);
    struct Case
    {
        const char* name;
        bool folder;
        // Version entered in the "before save" column once the dialog is up; without a value the
        // column is left alone, and the worker must save the object.
        std::optional<DBVERSION> before;
        bool force;
        const char* tagApp; // the tag the object carries after the run
        const wchar_t* info;
        // For a skipped file this is the version it already had. For a saved one it is the version
        // read back from the tag, and empty if there is no tag or it names another program.
        std::optional<DBVERSION> after;
        bool saved;
    };
    const std::vector<Case> cases = {
        {"folder", true, std::nullopt, false, nullptr, L"Not a file - skipped!", std::nullopt, false},
        {"same version", false, current, false, nullptr, L"File has correct version - skipped!", current, false},
        {"newer version", false, DBVERSION(3, 3, 0, 0, false), false, nullptr,
         L"File was saved with newer version - skipped!", DBVERSION(3, 3, 0, 0, false), false},
        {"same version forced", false, current, true, "kez", L"Resave successful", DBVERSION(3, 2, 0, 9, false), true},
        {"older version", false, DBVERSION(2, 0, 0, 0, false), false, "kez", L"Resave successful",
         DBVERSION(3, 2, 0, 9, false), true},
        {"no version before", false, std::nullopt, false, "kez", L"Resave successful", DBVERSION(3, 2, 0, 9, false),
         true},
        {"saved by another program", false, std::nullopt, false, "other", L"", std::nullopt, true},
        {"saved without a tag", false, std::nullopt, false, nullptr, L"", std::nullopt, true},
        {"saved by another program forced", false, current, true, "other", L"", std::nullopt, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CUUID uuid =
            c.folder ? AddContainer(folder, c.name, CRowFiles::kTypeFolder) : AddFile(std::string(c.name) + ".scn");
        // Written ahead of the run, since the fake port only answers SAVE. Without the tag the
        // worker finds nothing to read back, which still counts as a success but leaves the info
        // empty.
        if (c.tagApp)
            Tag(uuid, c.tagApp, DBVERSION(3, 2, 0, 9, false));
        auto row = Row(uuid, L"f", c.folder ? CRowFiles::kTypeFolder : kTypeScene);
        CDlgActionLog* window = Prepare({row.get()}, c.force, [&](CRowFiles& prepared) {
            if (c.before)
                prepared.SetOrAddValue(kColVersionBeforeSave, AD<DBVERSION>(*c.before));
        });
        ASSERT_NE(window, nullptr);
        renderer.TakeSent();
        ASSERT_TRUE(Run(*window));
        // The entry added last is the one of this case, whatever the window held before.
        const std::size_t entry = window->GetEntryCount() - 1;
        const std::vector<std::string> sent = renderer.TakeCommands();
        // Unlike in the case table for the exchange, an empty text is compared here too: a save
        // that cannot be confirmed must not claim success in words.
        EXPECT_EQ(Info(*window, entry), c.info);
        EXPECT_EQ(window->GetEntryAt(entry)->GetStatus(), CDlgActionLog::eSucceeded);
        EXPECT_EQ(After(*window, entry), c.after);
        const bool saved = std::find(sent.begin(), sent.end(), "1 SCENE SAVE " + Uuid(uuid)) != sent.end();
        EXPECT_EQ(saved, c.saved);
        // A folder is turned away before the renderer is contacted at all, not merely before SAVE.
        if (c.folder) {
            EXPECT_TRUE(sent.empty());
        }
        CloseWindows();
    }
}

// The console's login has a password with a blank, which the connect command cannot carry.
TEST_F(KezResaveWorkerTest, ALoginTheCommandCannotCarryIsNeverSent)
{
    // The case depends on the blank in the password. Should the constant ever lose it, this line
    // fails instead of letting the test pass for the wrong reason.
    ASSERT_NE(std::string(kez::test::kAdminPassword).find(' '), std::string::npos);
    // Every question answered yes: no reconnect is offered, so nothing asks again.
    kez::test::MessageBoxResponder boxes(IDYES);
    renderer.SetStatus("1 DISCONNECTED");
    const CUUID a = AddFile("a.scn");
    auto row = Row(a, L"a.scn");
    CDlgActionLog* window = Prepare({row.get()});
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(Run(*window));
    EXPECT_EQ(Info(*window, 0), L"Kez not ready.");
    EXPECT_EQ(window->GetEntryAt(0)->GetStatus(), CDlgActionLog::eFailed);
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_NE(boxes.Boxes().front().text.find(L"cannot be handed to kez"), std::wstring::npos)
        << kez::utils::ToUtf8(boxes.Boxes().front().text);
    // Looks for the command anywhere in the line, so that a connect in whatever form is caught,
    // with or without a password.
    for (const std::string& command : renderer.TakeCommands())
        EXPECT_EQ(command.find("DATABASE CONNECT"), std::string::npos) << command;
}

// The console logged in as a plain user whose password the connect command can carry.
class KezResavePlainLoginTest : public KezResaveWorkerTest
{
protected:
    void SetUp() override
    {
        // Must be set before the base's SetUp(), which uses consoleUser to build the renderer's
        // status.
        consoleUser = "artist";
        KezResaveWorkerTest::SetUp();
    }
    // The full connect command expected for this user, with the password joined to the name by a
    // colon. The put-back command for another user has the name alone.
    std::string Connect() const
    {
        return "1 DATABASE CONNECT artist:" + std::string(kPlainPassword) + " Studio LOCALHOST " +
               std::to_string(kez::test::kPort);
    }
};

TEST_F(KezResavePlainLoginTest, ARendererOfAnotherUserIsAskedOnceThenReconnectedAndPutBackWithoutPassword)
{
    // IDNO is the button labelled "Ignore" here: the first object is saved under jane's login.
    kez::test::MessageBoxResponder boxes(IDNO);
    renderer.SetStatus(Login("jane"));
    const CUUID a = AddFile("a.scn");
    const CUUID b = AddFile("b.scn");
    auto rowA = Row(a, L"a.scn");
    auto rowB = Row(b, L"b.scn");
    CDlgActionLog* window = Prepare({rowA.get(), rowB.get()});
    ASSERT_NE(window, nullptr);
    renderer.TakeSent();
    ASSERT_TRUE(Run(*window));
    EXPECT_EQ(window->GetEntryAt(0)->GetStatus(), CDlgActionLog::eSucceeded);
    EXPECT_EQ(window->GetEntryAt(1)->GetStatus(), CDlgActionLog::eSucceeded);
    // "Ignore" on the first object; the second reconnects without asking.
    ASSERT_EQ(boxes.Count(), 1u);
    const auto box = boxes.Boxes().front();
    EXPECT_EQ(box.text, L"Kez is currently connected as user 'jane' to Studio.LOCALHOST.\nReconnect kez as user "
                        L"'artist' to server 'Studio.LOCALHOST' now?");
    EXPECT_EQ(box.buttonTexts.at(IDNO), L"Ignore");
    EXPECT_EQ(box.buttonTexts.at(IDYES), L"Reconnect kez");
    const std::vector<std::string> sent = renderer.TakeCommands();
    // Two objects but a single connect: the first was saved without it, and the second made the
    // change for the rest of the run.
    EXPECT_EQ(std::count(sent.begin(), sent.end(), Connect()), 1);
    ASSERT_EQ(WorkerOf(window)->GetKezConnections().size(), 1u);
    // The worker remembers the login it found, not the one it made, since this is what it has to
    // restore.
    EXPECT_EQ(WorkerOf(window)->GetKezConnections().front().user, "jane");

    // Put back on jane's connection, without anybody's password.
    CloseWindows();
    // Closing the window sets off the restore. The status is asked first, then jane is connected
    // by name only, and last the renderer is switched back to its edit mode.
    const std::vector<std::string> restore = renderer.TakeCommands();
    const std::vector<std::string> expected = {
        "1 DATABASE STATUS", "1 DATABASE CONNECT jane Studio LOCALHOST " + std::to_string(kez::test::kPort),
        "1 SWITCH_EDIT HIDDEN"};
    EXPECT_EQ(restore, expected);
}

TEST_F(KezResavePlainLoginTest, ADisconnectedRendererIsOfferedTheConnect)
{
    kez::test::MessageBoxResponder boxes;
    // One queued answer for the one question expected; the count of boxes below shows that no
    // second one came.
    boxes.QueueAnswers({IDYES});
    renderer.SetStatus("1 DISCONNECTED");
    const CUUID a = AddFile("a.scn");
    auto row = Row(a, L"a.scn");
    CDlgActionLog* window = Prepare({row.get()});
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(Run(*window));
    EXPECT_EQ(window->GetEntryAt(0)->GetStatus(), CDlgActionLog::eSucceeded);
    ASSERT_EQ(boxes.Count(), 1u);
    const auto box = boxes.Boxes().front();
    EXPECT_EQ(box.text, L"Kez is not connected.\nConnect kez to Studio.LOCALHOST as artist now?");
    EXPECT_EQ(box.buttonTexts.at(IDNO), L"Retry");
    // The fake port has taken over the login from the connect command, so its status now names the
    // console's user.
    EXPECT_EQ(renderer.Status(), Login("artist"));
}

TEST_F(KezResaveWorkerTest, ASecondServerWaitsUntilTheEntriesAreProcessed)
{
    kez::test::MessageBoxResponder boxes;
    const CUUID a = AddFile("a.scn");
    auto row = Row(a, L"a.scn");
    CDlgActionLog* window = Prepare({row.get()});
    ASSERT_NE(window, nullptr);
    const std::uint16_t other = static_cast<std::uint16_t>(serverId + 1);
    auto foreign = std::make_unique<CRowFiles>(other, a, L"a.scn", kTypeScene, 10, false);
    // The window still has an unprocessed entry of the first server, and a window works for one
    // server at a time. The call is refused with a box and null, and the worker keeps its server.
    EXPECT_EQ(CActionLogWorkerKezResave::OpenActionLog(other, {foreign.get()}, nullptr, true, nullptr, false), nullptr);
    ASSERT_EQ(boxes.Count(), 1u);
    // rfind() with position 0 tests only the beginning of the text; what follows the blank line is
    // left open.
    EXPECT_EQ(boxes.Boxes().back().text.rfind(L"Cannot re-save files from different servers at once!\n\n", 0), 0u);
    EXPECT_EQ(WorkerOf(window)->GetSourceServerId(), serverId);

    // Once processed, the window goes over to the other server.
    ASSERT_TRUE(Run(*window));
    // The dialog is not finished this time: the change of server happens on opening, before any
    // entry is added.
    CActionLogWorkerKezResave::OpenActionLog(other, {foreign.get()}, nullptr, true, nullptr, false);
    EXPECT_EQ(WorkerOf(window)->GetSourceServerId(), other);
    std::wstring title;
    window->GetWindowText(title);
    EXPECT_EQ(title, L"Re-save with kez... '" +
                         CKezDbServerBase::GetDisplayName(CActionLogWorkerKezResave::FindServer(other)) + L"'");
}

TEST_F(KezResaveWorkerTest, TheExplorersCommandOpensTheDialogWithTheRecursionChoice)
{
    // Returns the operations that were installed before, which go back in at the end of the test.
    kez::explore::IExploreOperations* replaced = InstallActionLogExploreOperations();
    EXPECT_TRUE(kez::explore::GetExploreOperations().IsAvailable(kez::explore::EExploreOperation::eResave));
    const auto row = Row(AddFile("a.scn"), L"a.scn");
    for (const bool noRecursion : {false, true}) {
        SCOPED_TRACE(noRecursion);
        dialogs.prepared = nullptr;
        kez::explore::SExploreOperationRequest request;
        request.operation = kez::explore::EExploreOperation::eResave;
        request.serverId = serverId;
        request.rows = {row.get()};
        request.noRecursion = noRecursion;
        EXPECT_TRUE(kez::explore::OpenOrReport(request));
        ASSERT_NE(dialogs.prepared, nullptr);
        EXPECT_EQ(dialogs.suppressed, noRecursion);
        ASSERT_EQ(dialogs.prepared->size(), 1u);
        EXPECT_EQ(dialogs.prepared->front()->GetUUID(), row->GetUUID());
        // Finishing the dialog gives the window its entry, so that each pass ends with a complete
        // window that CloseWindows() can remove before the next one.
        dialogs.Finish(false, [](CRowFiles&) {});
        ASSERT_TRUE(kez::ui::test::RunLoopUntil([&] {
            std::vector<CDlgActionLog*> windows;
            // windows[0] is read only if exactly one window was found, because && stops at a count
            // of 0.
            return CDlgActionLog::FindByWorkerType(workerTypes[0], windows) == 1 && windows[0]->GetEntryCount() == 1u;
        }));
        CloseWindows();
    }
    kez::explore::SetExploreOperations(replaced);
}

TEST_F(KezResaveWorkerTest, TheTypeColumnOrdersZeroProjectsFoldersThenNames)
{
    CActionLogWorkerKezResave worker(serverId);
    CVListCtrl::ColumnDefinitions columns;
    worker.DefineColumns(columns);
    const auto type = std::find_if(columns.begin(), columns.end(), [](const auto& c) {
        return c.first == static_cast<std::int32_t>(CRowFiles::eColType);
    });
    ASSERT_NE(type, columns.end());
    for (const unsigned id : {kColVersionBeforeSave, kColVersionAfterSave})
        EXPECT_NE(std::find_if(columns.begin(), columns.end(),
                               [&](const auto& c) { return c.first == static_cast<std::int32_t>(id); }),
                  columns.end());
    // Both look the type up for this server: one orders the values as the list does, the other
    // gives the text shown.
    const ADLesser<unsigned short, ADLesserDataTypeNameFromId> lesser{ADLesserDataTypeNameFromId(serverId)};
    const ADTexter<unsigned short, ADTexterDataTypeNameFromId> texter{ADTexterDataTypeNameFromId(serverId)};
    // In no useful order on purpose. The result must be 0, 2, 1 and then 48 and 49 by name, which
    // sorting by number would not give.
    std::vector<unsigned short> ids = {49, 1, 48, 0, 2};
    std::vector<AD<unsigned short>> values;
    for (unsigned short id : ids)
        values.emplace_back(id);
    std::sort(values.begin(), values.end(),
              [&](const AD<unsigned short>& a, const AD<unsigned short>& b) { return lesser.IsLess(&a, &b); });
    std::wstring first, second;
    texter.GetText(first, &values[3]);
    texter.GetText(second, &values[4]);
    EXPECT_EQ(*values[0].Get(), 0);
    EXPECT_EQ(*values[1].Get(), 2);
    EXPECT_EQ(*values[2].Get(), 1);
    // The order of the last two depends on their names, so only the relation is tested and not
    // which id comes first. The check for a non-empty text below is needed too, as two empty names
    // would also compare as equal.
    EXPECT_LE(kez::utils::CompareNoCase(first, second), 0);
    EXPECT_FALSE(first.empty());
}

// No renderer answers: the worker starts the stand-in from the option "KezExe".
class KezResaveStartTest : public KezResavePlainLoginTest
{
protected:
    void SetUp() override
    {
        // The base points the port option at the fake port and remembers the original value; the
        // lines below then override it. The base's TearDown() restores it.
        KezResavePlainLoginTest::SetUp();
        // A port nobody listens on, for the renderer to be started on.
        const int probe = ::socket(AF_INET, SOCK_STREAM, 0);
        // The zeroed address leaves the port at 0, so bind() picks a free one and getsockname()
        // tells which. The socket is closed again so that the renderer can listen there.
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof(address));
        socklen_t length = sizeof(address);
        ::getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length);
        ::close(probe);
        port = ntohs(address.sin_port);
        options->SetOptionValue<unsigned short>(COptionsKezGeneral::idPort, port);
        oldExe = options->CopyValue<std::wstring>(COptionsKezGeneral::idKezExe);
        // The renderer program learns its port, and the faults it is to play, from environment
        // variables. They have to be set before the worker starts it.
        options->SetOptionValue<std::wstring>(COptionsKezGeneral::idKezExe,
                                              kez::utils::Utf8ToWide(KEZ_TEST_RENDERER_EXE));
        ::setenv("QZPEER_RENDERER_PORT", std::to_string(port).c_str(), 1);
        ::unsetenv("QZPEER_RENDERER_FAULTS");
        // A real process needs longer to come up than the fake port needs to answer, hence the
        // much larger second value.
        CActionLogWorkerKezResave::SetTimings(20, 10000, 0);
    }
    void TearDown() override
    {
        // Restored before the base's TearDown(), since the options go away with the application
        // there.
        options->SetOptionValue<std::wstring>(COptionsKezGeneral::idKezExe, oldExe);
        KezResavePlainLoginTest::TearDown();
        ::unsetenv("QZPEER_RENDERER_PORT");
        ::unsetenv("QZPEER_RENDERER_FAULTS");
    }
    // Tells whether a renderer is listening on the port, by asking for its version with a worker
    // of its own. The worker of the open window and its state are not touched.
    bool Answers()
    {
        CActionLogWorkerKezResave probe(serverId);
        return probe.GetKezVersion();
    }

    std::uint16_t port = 0;
    std::wstring oldExe;
};

TEST_F(KezResaveStartTest, AStartedRendererIsConnectedWithoutQuestionSavesAndIsEndedWithTheWorker)
{
    kez::test::MessageBoxResponder boxes;
    // Nothing may be listening yet, or the worker would use that renderer instead of starting one.
    ASSERT_FALSE(Answers());
    const CUUID a = AddFile("a.scn");
    // The renderer saves as the console's user, who needs the right to.
    CVDBConstants::DBERROR error;
    ASSERT_TRUE(engine->SetOwner(admin, a, consoleUserId, error)) << error.GetText();
    auto row = Row(a, L"a.scn");
    CDlgActionLog* window = Prepare({row.get()});
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(Run(*window));
    EXPECT_EQ(boxes.Count(), 0u);
    EXPECT_TRUE(WorkerOf(window)->HasStartedKez());
    EXPECT_EQ(WorkerOf(window)->GetTargetVersion(), DBVERSION(kez::qzpeer::kRendererVersion));
    EXPECT_EQ(Info(*window, 0), L"Resave successful");
    // Here a real save has taken place, so the version comes from the tag the renderer itself
    // wrote.
    EXPECT_EQ(After(*window, 0), DBVERSION(kez::qzpeer::kRendererVersion));
    EXPECT_TRUE(Answers());
    CloseWindows();
    // The process takes a moment to go, so the port is asked repeatedly for up to 5000 ms.
    EXPECT_TRUE(kez::ui::test::RunLoopUntil([&] { return !Answers(); }, 5000));
}

TEST_F(KezResaveStartTest, ARendererTooSlowToStartIsGivenUpOnWhenTheUserSaysSo)
{
    kez::test::MessageBoxResponder boxes;
    boxes.QueueAnswers({IDNO});
    ::setenv("QZPEER_RENDERER_FAULTS", "startdelay:3000", 1);
    // The renderer is told to start 3000 ms late while the worker waits for only 200, so the
    // question is certain to come. It is answered with no.
    CActionLogWorkerKezResave::SetTimings(20, 200, 0);
    const CUUID a = AddFile("a.scn");
    auto row = Row(a, L"a.scn");
    CDlgActionLog* window = Prepare({row.get()});
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(Run(*window));
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Boxes().front().text,
              L"Kez did not start in time.\nDo you want to wait longer for kez being up and running?\n\nNote: If kez "
              L"is running, check your TCP communication port settings in preferences.");
    EXPECT_EQ(Info(*window, 0), L"Kez not ready.");
    // Given up on, it stays the worker's and goes with it.
    EXPECT_TRUE(WorkerOf(window)->HasStartedKez());
    // The process was not killed when it was given up on: after its delay it does answer. Only
    // closing the window ends it.
    EXPECT_TRUE(kez::ui::test::RunLoopUntil([&] { return Answers(); }, 10000));
    CloseWindows();
    EXPECT_TRUE(kez::ui::test::RunLoopUntil([&] { return !Answers(); }, 5000));
}

TEST_F(KezResaveStartTest, AStartedRendererThatHasEndedIsStartedAgain)
{
    kez::test::MessageBoxResponder boxes;
    const CUUID a = AddFile("a.scn");
    CVDBConstants::DBERROR error;
    ASSERT_TRUE(engine->SetOwner(admin, a, consoleUserId, error)) << error.GetText();
    auto row = Row(a, L"a.scn");
    CDlgActionLog* window = Prepare({row.get()});
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(Run(*window));
    const DWORD first = WorkerOf(window)->GetStartedKezProcessId();
    ASSERT_NE(first, 0u);
    // SIGKILL ends the process without any chance to sign off, so the worker has to notice the
    // loss by itself. The wait after it makes sure that the port is silent before the next object
    // is tried.
    ASSERT_EQ(::kill(static_cast<pid_t>(first), SIGKILL), 0);
    ASSERT_TRUE(kez::ui::test::RunLoopUntil([&] { return !Answers(); }, 5000));

    // Not trusted for having been started once: the next object starts a new one.
    const CUUID b = AddFile("b.scn");
    ASSERT_TRUE(engine->SetOwner(admin, b, consoleUserId, error)) << error.GetText();
    auto rowB = Row(b, L"b.scn");
    window = Prepare({rowB.get()});
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(Run(*window));
    // Index 1, because the window was taken up again and still shows the first object's entry at
    // index 0.
    EXPECT_EQ(Info(*window, 1), L"Resave successful");
    const DWORD second = WorkerOf(window)->GetStartedKezProcessId();
    EXPECT_NE(second, 0u);
    EXPECT_NE(second, first);
    EXPECT_EQ(boxes.Count(), 0u);
}

TEST_F(KezResaveStartTest, TheRenderersFaultsEndTheEntryAsTheyShould)
{
    struct Case
    {
        const char* faults;
        const wchar_t* info;
        bool succeeded;
        const wchar_t* box; // the one box expected, or null for none
    };
    // A fault in SAVE or in the location fails the entry without a box, and one in CLOSE leaves it
    // a success. A wrong id in the status reply, or refused connections, mean that the renderer
    // never gets ready, and these are the two cases that show a box.
    const Case cases[] = {
        {"SAVE=hang", L"Failed to save object!", false, nullptr},
        {"SAVE=error", L"Failed to save object!", false, nullptr},
        {"LOCATION=error", L"Command failed ERROR <fault LOCATION>", false, nullptr},
        {"LOCATION=wrongid", L"Failed to send command to kez!", false, nullptr},
        {"LOCATION=empty", L"Failed to send command to kez!", false, nullptr},
        {"CLOSE=close", L"Failed to send CLOSE command to kez!", true, nullptr},
        {"DATABASE STATUS=wrongid", L"Kez not ready.", false, L"Failed to get database state from kez."},
        {"refuse", L"Kez not ready.", false,
         L"Kez did not start in time.\nDo you want to wait longer for kez being up and running?\n\nNote: If kez is "
         L"running, check your TCP communication port settings in preferences."},
    };
    // Shortens the wait for the start, which the case "refuse" uses up completely before its
    // question comes.
    CActionLogWorkerKezResave::SetTimings(20, 300, 0);
    CVDBConstants::DBERROR error;
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.faults);
        // A hanging reply fails after the receive time-out, shortened for it alone: the other
        // replies, the renderer's login among them, may take long in a slow build.
        if (std::string(c.faults) == "SAVE=hang")
            kez::renderer::CKezSocketLink::SetTimeouts(5000, 5000, 5000);
        else
            kez::renderer::CKezSocketLink::ResetTimeouts();
        // Created anew for each case, so the count starts at zero. The answer no keeps the
        // questions from starting another round of waiting.
        kez::test::MessageBoxResponder boxes(IDNO);
        ::setenv("QZPEER_RENDERER_FAULTS", c.faults, 1);
        // The running number gives each case a file name of its own.
        const CUUID uuid = AddFile("f" + std::to_string(++n) + ".scn");
        ASSERT_TRUE(engine->SetOwner(admin, uuid, consoleUserId, error)) << error.GetText();
        auto row = Row(uuid, L"f");
        CDlgActionLog* window = Prepare({row.get()});
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(Run(*window));
        EXPECT_EQ(Info(*window, 0), c.info);
        EXPECT_EQ(window->GetEntryAt(0)->GetStatus(), c.succeeded ? CDlgActionLog::eSucceeded : CDlgActionLog::eFailed);
        ASSERT_EQ(boxes.Count(), c.box ? 1u : 0u);
        if (c.box) {
            EXPECT_EQ(boxes.Boxes().front().text, c.box);
        }
        CloseWindows();
        // The old process must be gone before the next case. Otherwise the worker would find it
        // ready and use it, with the faults of the case before.
        ASSERT_TRUE(kez::ui::test::RunLoopUntil([&] { return !Answers(); }, 5000));
    }
    // The time-outs are static and would otherwise reach into later tests.
    kez::renderer::CKezSocketLink::ResetTimeouts();
}

TEST_F(KezResaveStartTest, AMissingOrUnstartableProgramIsAskedForOrReported)
{
    // The process id in the name keeps test runs at the same time apart.
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("kez-resave-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const std::filesystem::path text = folder / "kez.exe";
    // This file exists, so the worker has no reason to ask for another, but it cannot be run.
    std::ofstream(text) << "not a program\n";
    // Hides the fixture's fake port of the same name; in this test it is the path of the program
    // that does start.
    const std::wstring renderer = kez::utils::Utf8ToWide(KEZ_TEST_RENDERER_EXE);
    struct Case
    {
        const char* name;
        std::wstring option;
        std::optional<std::wstring> chosen; // what the file dialog gives
        const wchar_t* info;
        const wchar_t* box;
    };
    // The case with a chosen program has to stay last. The choice is kept for the rest of the run,
    // while the cases before it expect GetStartedKezExe() to be empty.
    const Case cases[] = {
        {"missing, cancelled", (folder / "none.exe").wstring(), std::nullopt, L"Kez not ready.", nullptr},
        {"not a program", text.wstring(), std::nullopt, L"Kez not ready.",
         L"Failed to start kez!\nDo you want to try again?"},
        {"missing, chosen", (folder / "none.exe").wstring(), renderer, L"Resave successful", nullptr},
    };
    CVDBConstants::DBERROR error;
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        kez::test::MessageBoxResponder boxes(IDNO);
        int asked = 0;
        // The chooser refers to this pass's c and asked, so each pass installs a new one.
        CActionLogWorkerKezResave::SetExecutableChooser([&]() {
            ++asked;
            return c.chosen;
        });
        options->SetOptionValue<std::wstring>(COptionsKezGeneral::idKezExe, c.option);
        const CUUID uuid = AddFile("f" + std::to_string(++n) + ".scn");
        ASSERT_TRUE(engine->SetOwner(admin, uuid, consoleUserId, error)) << error.GetText();
        auto row = Row(uuid, L"f");
        CDlgActionLog* window = Prepare({row.get()});
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(Run(*window));
        EXPECT_EQ(Info(*window, 0), c.info);
        // Only a missing program is asked for, and only once. For the text file the start is tried
        // and the failure reported in a box.
        EXPECT_EQ(asked, c.option == text.wstring() ? 0 : 1);
        ASSERT_EQ(boxes.Count(), c.box ? 1u : 0u);
        if (c.box) {
            EXPECT_EQ(boxes.Boxes().front().text, c.box);
        }
        EXPECT_EQ(WorkerOf(window)->HasStartedKez(), c.chosen.has_value());
        // The chosen program is the run's from now on; the option stays.
        EXPECT_EQ(app->GetStartedKezExe(), c.chosen.value_or(L""));
        EXPECT_EQ(options->CopyValue<std::wstring>(COptionsKezGeneral::idKezExe), c.option);
        CloseWindows();
    }
    // The chooser is static and refers to variables that are gone by now, so it has to be removed.
    CActionLogWorkerKezResave::SetExecutableChooser(nullptr);
    std::filesystem::remove_all(folder);
}

} // namespace
} // namespace kez::actionlog::test
