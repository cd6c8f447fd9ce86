// The Tavik import wizard over the embedded server "Studio" with a SQLite source: one wizard
// per application, the destination text, the connection check's results as the thread
// reports them, the buttons while an import runs and after, and the question at exit.

#include "TavikWizardFixture.h"

#include "base/import2x/ImportRows.h"
#include "base/platform/tavik/TavikSessions.h"
#include "base/platform/win/Messages.h"
#include "gui/platform/ui/SystemMenu.h"
#include "gui/shell/seams/ShellSeams.h"

#include <string>
#include <vector>

namespace kez::import::test {
namespace {

using TalmoQZImporterWrapper::IImporter;

// Matches a part of the text in the boxes recorded since the last Clear, so callers clear first
// when an earlier box could match too.
bool HasBox(const kez::test::MessageBoxResponder& boxes, const std::wstring& part)
{
    for (const auto& box : boxes.Boxes())
        if (box.text.find(part) != std::wstring::npos)
            return true;
    return false;
}

// The log lines the work page holds; its window is made for them.
std::vector<std::wstring> LogLines(CTavikImportSheet& sheet)
{
    // The page gets its window when it is first activated. It is therefore activated once and the
    // former page put back, so the caller finds the wizard where it was; the events are then
    // processed before the list is read.
    if (sheet.m_pgWork.GetSafeHwnd() == nullptr) {
        const int active = sheet.GetActiveIndex();
        sheet.SetActivePage(&sheet.m_pgWork);
        sheet.SetActivePage(active);
        QCoreApplication::processEvents();
    }
    std::vector<std::wstring> lines;
    // Rows of another type are passed over, since the text column used here belongs to
    // CRowImportLog.
    for (const CRowForVListCtrl* row : sheet.m_pgWork.GetLogList().GetRows())
        if (const auto* log = dynamic_cast<const CRowImportLog*>(row))
            lines.push_back(log->GetColumn<std::wstring>(CRowImportLog::eColTavikText));
    return lines;
}

// Compares whole lines, unlike HasBox, which is content with a part.
bool HasLine(const std::vector<std::wstring>& lines, const std::wstring& text)
{
    for (const std::wstring& line : lines)
        if (line == text)
            return true;
    return false;
}

using TavikSheetTest = TavikWizardTest;
using TavikThreadTest = TavikWizardTest;

TEST_F(TavikSheetTest, OpeningTwiceKeepsOneWizard)
{
    CTavikImportSheet* first = Open();
    ASSERT_NE(first, nullptr);
    std::wstring title;
    first->GetWindowText(title);
    EXPECT_EQ(title, L"Import Tavik data") << "the wizard is titled by its page";
    EXPECT_TRUE(kez::shell::GetTavikImportSheet().HasSheet());
    // The second call reports success too, but has to leave the first sheet in place; the pointer
    // comparison below shows that no other was made.
    EXPECT_TRUE(App().OpenTavikImportWizard());
    EXPECT_EQ(Wizard(), first);
    first->DestroyWindow();
    // The events have to be processed before the application is asked again for its wizard.
    QCoreApplication::processEvents();
    EXPECT_EQ(Wizard(), nullptr);
}

TEST_F(TavikSheetTest, DestinationTextNamesTheServerWithoutPassword)
{
    CTavikImportSheet* sheet = Open();
    ASSERT_NE(sheet, nullptr);
    const std::wstring text = sheet->GetDestinationConnectionString(serverId);
    EXPECT_EQ(text, L"Server=LOCALHOST;Port=" + std::to_wstring(kez::test::kPort) +
                        L";User Id=Administrator;Database=Studio;");
    EXPECT_EQ(text.find(L"Password"), std::wstring::npos);
    // Reads the text back and looks the server up by its values, so the text must hold enough to
    // lead to the same server id even though the password is left out.
    kez::tavik::SServerConnectionValues values;
    ASSERT_TRUE(kez::tavik::ParseServerConnection(text, values));
    EXPECT_EQ(KezServers::CTavikSessionSource::FindServer(values), serverId);
    // Ids that stand for no usable server give an empty text, not one with gaps.
    for (std::uint16_t id : {std::uint16_t{0}, std::uint16_t{255}, std::uint16_t{200}})
        EXPECT_EQ(sheet->GetDestinationConnectionString(id), L"") << id;
    // Only the case of the first letter differs from "Administrator", and 0 is the answer for no
    // match.
    values.user = L"administrator";
    EXPECT_EQ(KezServers::CTavikSessionSource::FindServer(values), 0) << "the user is matched exactly";
}

TEST_F(TavikThreadTest, CheckReportsEachInitialisationResult)
{
    struct SCase
    {
        const char* name;
        kez::tavik::SSourceContent content;
        bool missingFile;
        std::wstring line;
        std::wstring cause;
    };
    // Differs from the default content in the schema version alone, so the mismatch can have no
    // other cause.
    kez::tavik::SSourceContent otherSchema;
    otherSchema.schemaVersion = "2";
    // An empty line stands for the successful check, where no box may appear; the others name the
    // log line and the cause shown in the box.
    const SCase cases[] = {
        {"ready", {}, false, L"", L""},
        {"no source", {}, true, L"Server not available", L"Cause: No connection to source."},
        {"schema", otherSchema, false, L"Oracle schema version does not match", L"Cause: Wrong source schema."},
    };
    // Each case writes its source and opens a new wizard, because an importer that has once
    // succeeded takes another path at its next check, as SecondCheckUpdatesTheSettingsOnly shows.
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(WriteSource(c.content));
        CTavikImportSheet* sheet = Open();
        ASSERT_NE(sheet, nullptr);
        boxes.Clear();
        // The folder is missing as well as the file: SQLite can create a missing database file,
        // but not the folder for it.
        const std::wstring source =
            c.missingFile ? kez::tavik::SqliteOdbcConnection(folder / "no such folder" / "x.db") : SourceConnection();
        ASSERT_TRUE(Verify(*sheet, source));
        // Whatever the result, the sheet must be back in idle mode once the check is over.
        EXPECT_EQ(sheet->m_uiMode, CVTavikImportThread::eModeIdle);
        const std::vector<std::wstring> lines = LogLines(*sheet);
        if (c.line.empty()) {
            // Success confirms the connect page and fills both table lists.
            EXPECT_TRUE(sheet->m_pgConnect.m_bConfirmed);
            EXPECT_FALSE(sheet->m_listSourceTables.empty());
            EXPECT_FALSE(sheet->m_listTargetTables.empty());
            EXPECT_EQ(boxes.Count(), 0u);
        } else {
            EXPECT_TRUE(HasLine(lines, c.line));
            EXPECT_TRUE(HasBox(boxes, c.cause));
        }
        sheet->DestroyWindow();
        QCoreApplication::processEvents();
    }
}

// Three checks run on one sheet, and their order matters: the first succeeds, the second fails
// while updating settings, the third fails while initialising. The log is read between the last
// two because the line expected at the end must still be absent there.
TEST_F(TavikThreadTest, SecondCheckUpdatesTheSettingsOnly)
{
    CTavikImportSheet* sheet = Open();
    ASSERT_NE(sheet, nullptr);
    ASSERT_TRUE(Verify(*sheet, SourceConnection()));
    ASSERT_TRUE(sheet->m_pgConnect.m_bConfirmed);
    const std::wstring missing = kez::tavik::SqliteOdbcConnection(folder / "gone" / "x.db");
    // After a success the importer only updates its settings: a failure there has no line.
    ASSERT_TRUE(Verify(*sheet, missing));
    EXPECT_FALSE(HasLine(LogLines(*sheet), L"Server not available"));
    EXPECT_TRUE(HasBox(boxes, L"Unknown error detected."));
    // That failure cleared the importer's state: the next check initialises again.
    ASSERT_TRUE(Verify(*sheet, missing));
    EXPECT_TRUE(HasLine(LogLines(*sheet), L"Server not available"));
}

TEST_F(TavikSheetTest, ProgressOutsideImportAndDeletionIsDropped)
{
    CTavikImportSheet* sheet = Open();
    ASSERT_NE(sheet, nullptr);
    // Called for its side effect: it makes the work page's window, so the label is read from a
    // real page. The returned lines are not needed.
    LogLines(*sheet);
    const std::wstring before = sheet->m_pgWork.GetStepLabel();
    for (std::uint32_t mode : {CVTavikImportThread::eModeIdle, CVTavikImportThread::eModeCheck}) {
        sheet->m_uiMode = mode;
        // The object travels as the message's lParam. The progress message is registered with
        // EParamOwner::LParam, so ownership goes with it and the test must not delete it, even
        // though the sheet drops the progress.
        auto* data = new IImporter::SProgressData{L"tvk_Kinds", 10, 5};
        ASSERT_TRUE(PostMessageW(sheet->GetSafeHwnd(), GetTavikImportMsgProgress(),
                                 TalmoQZImporterWrapper::eProgressCopy, reinterpret_cast<LPARAM>(data)));
        QCoreApplication::processEvents();
        EXPECT_EQ(sheet->m_pgWork.GetStepLabel(), before) << mode;
    }
    // The loop ends in check mode although no check is running, so the idle mode is put back
    // before the sheet is torn down.
    sheet->m_uiMode = CVTavikImportThread::eModeIdle;
}

TEST_F(TavikSheetTest, ButtonsWhileAnImportRunsAndAfter)
{
    CTavikImportSheet* sheet = Open();
    ASSERT_NE(sheet, nullptr);
    ASSERT_TRUE(Verify(*sheet, SourceConnection()));
    PressNext(*sheet);
    ASSERT_EQ(sheet->GetActivePage(), &sheet->m_pgWork);
    // The button states are brought up to date explicitly before they are read, so the
    // expectations do not depend on when the sheet would do it by itself.
    sheet->UpdateButtons();
    EXPECT_EQ(ButtonText(*sheet, ID_WIZFINISH), L"Import...");
    EXPECT_TRUE(sheet->IsCloseEnabled());
    EXPECT_TRUE(sheet->GetWidget()->windowFlags() & Qt::WindowCloseButtonHint);

    // From here on the import runs on its own thread; m_bStarted stays set after the end, while
    // m_bRunning may already be false again at the next line.
    PressFinish(*sheet);
    ASSERT_TRUE(sheet->m_bStarted);
    EXPECT_FALSE(sheet->IsCloseEnabled());
    // The greyed Close of the system menu: no close button, and the window system's close
    // requests are refused.
    EXPECT_FALSE(sheet->GetWidget()->windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_TRUE(sheet->GetWidget()->windowFlags() & Qt::CustomizeWindowHint);
    EXPECT_FALSE(kez::ui::IsCloseCommandEnabled(*sheet->GetWidget()));
    // While it runs: only Cancel (the import may be over before the first look).
    if (sheet->m_bRunning) {
        sheet->UpdateButtons();
        for (int id : {ID_WIZBACK, ID_WIZNEXT, ID_WIZFINISH})
            EXPECT_FALSE(ButtonEnabled(*sheet, id)) << id;
        EXPECT_TRUE(ButtonEnabled(*sheet, IDCANCEL));
    }
    // The expectations below hold only after the thread has reported its end, so the test stops
    // here if that does not happen.
    ASSERT_TRUE(WaitForDone(*sheet));
    EXPECT_TRUE(sheet->m_bFinished);
    sheet->UpdateButtons();
    EXPECT_TRUE(ButtonEnabled(*sheet, ID_WIZBACK));
    EXPECT_TRUE(ButtonEnabled(*sheet, ID_WIZFINISH));
    // With the import over there is nothing left to cancel, and "Finish" takes the place of
    // "Import...".
    EXPECT_FALSE(ButtonEnabled(*sheet, IDCANCEL));
    EXPECT_EQ(ButtonText(*sheet, ID_WIZFINISH), L"Finish");
    // After the import the close box is back and closes the wizard.
    EXPECT_FALSE(sheet->m_baseCounts.week.empty());
    EXPECT_TRUE(sheet->IsCloseEnabled());
    EXPECT_TRUE(kez::ui::IsCloseCommandEnabled(*sheet->GetWidget()));
    EXPECT_TRUE(sheet->GetWidget()->windowFlags() & Qt::WindowCloseButtonHint);
    // Closes through the Qt widget, the way the window system would. The wizard may go away later
    // than this call, hence the wait of up to 10000 ms.
    sheet->GetWidget()->close();
    EXPECT_TRUE(QTest::qWaitFor([] { return Wizard() == nullptr; }, 10000));
}

// Sets the flags by hand instead of running an import, so that each combination can be checked
// without depending on the thread's timing.
TEST_F(TavikSheetTest, ButtonStatesFollowTheFlags)
{
    CTavikImportSheet* sheet = Open();
    ASSERT_NE(sheet, nullptr);
    ASSERT_TRUE(Verify(*sheet, SourceConnection()));
    PressNext(*sheet);
    ASSERT_EQ(sheet->GetActivePage(), &sheet->m_pgWork);
    // The importer thread has to exist already, although no import is started here.
    ASSERT_NE(sheet->m_pImportThread, nullptr);
    struct SCase
    {
        const char* name;
        bool running, finished, started, startAllowed;
        bool back, next, finish, cancel;
        const wchar_t* finishText;
    };
    // A forbidden start disables just the finish button. A running import leaves Cancel alone
    // enabled, and an ended one disables Cancel alone. The button text follows "started": it is
    // "Import..." in the first two cases and "Finish" in the last two.
    const SCase cases[] = {
        {"ready", false, false, false, true, true, true, true, true, L"Import..."},
        {"not allowed", false, false, false, false, true, true, false, true, L"Import..."},
        {"running", true, false, true, true, false, false, false, true, L"Finish"},
        {"ended", false, true, true, true, true, true, true, false, L"Finish"},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        sheet->m_bRunning = c.running;
        sheet->m_bFinished = c.finished;
        sheet->m_bStarted = c.started;
        sheet->m_bStartAllowed = c.startAllowed;
        sheet->UpdateButtons();
        EXPECT_EQ(ButtonEnabled(*sheet, ID_WIZBACK), c.back);
        EXPECT_EQ(ButtonEnabled(*sheet, ID_WIZNEXT), c.next);
        EXPECT_EQ(ButtonEnabled(*sheet, ID_WIZFINISH), c.finish);
        EXPECT_EQ(ButtonEnabled(*sheet, IDCANCEL), c.cancel);
        EXPECT_EQ(ButtonText(*sheet, ID_WIZFINISH), c.finishText);
    }
    // Takes the made-up state back before the sheet is closed, since a set m_bRunning means an
    // import in progress to the exit check.
    sheet->m_bRunning = false;
    sheet->m_bStarted = false;
}

TEST_F(TavikSheetTest, ExitWithARunningImportAsks)
{
    struct SCase
    {
        int answer;
        bool closable, stopped;
    };
    // Answering No must keep the wizard open, answering Yes lets it close. Each answer gets a
    // sheet of its own.
    for (const SCase& c : {SCase{IDNO, false, false}, SCase{IDYES, true, true}}) {
        SCOPED_TRACE(c.answer);
        CTavikImportSheet* sheet = Open();
        ASSERT_NE(sheet, nullptr);
        boxes.Clear();
        // Starts as true so that the false expected below proves the call wrote it.
        bool asked = true;
        EXPECT_TRUE(kez::shell::GetTavikImportSheet().IsSheetClosable(&asked));
        EXPECT_FALSE(asked);
        EXPECT_EQ(boxes.Count(), 0u);

        // Only the flag is set; no import runs, so the question can be tested without waiting for
        // a thread.
        sheet->m_bRunning = true;
        // The answer has to be queued before the call, because the box is shown and answered
        // inside it.
        boxes.QueueAnswer(c.answer);
        EXPECT_EQ(kez::shell::GetTavikImportSheet().IsSheetClosable(&asked), c.closable);
        // The out value does not tell that a question was shown: after No it is false although one
        // box appeared. It becomes true only when the user agreed to the abort.
        EXPECT_EQ(asked, c.stopped);
        ASSERT_EQ(boxes.Count(), 1u);
        EXPECT_EQ(boxes.Last().caption, L"Abort");
        EXPECT_EQ(boxes.Last().text, L"A tavik import is currently running and has not yet finished!\n\nDo you "
                                     L"really want to abort the import?");
        // The second button must be the default, so that a hasty Enter does not take the first
        // one.
        EXPECT_EQ(boxes.Last().type & MB_DEFBUTTON2, static_cast<UINT>(MB_DEFBUTTON2));
        // Cleared before the sheet is destroyed, so that no import seems to be running at that
        // point.
        sheet->m_bRunning = false;
        sheet->DestroyWindow();
        QCoreApplication::processEvents();
    }
}

TEST_F(TavikSheetTest, DetachedDestinationLeavesTheList)
{
    CTavikImportSheet* sheet = Open();
    ASSERT_NE(sheet, nullptr);
    ChooseDestination(*sheet, serverId);
    EXPECT_EQ(sheet->GetDestinationServerId(), serverId);
    // Detaching the chosen server resets the choice to 0, which is what makes both import calls
    // below fail.
    kez::shell::GetTavikImportSheet().OnDetachServer(serverId);
    EXPECT_EQ(sheet->GetDestinationServerId(), 0);
    boxes.Clear();
    // The two ways of calling Import begin their messages differently, "Failed import" and "Import
    // failed". Neither text contains the other, so both boxes can be looked up without clearing in
    // between.
    EXPECT_FALSE(sheet->Import(true));
    EXPECT_TRUE(HasBox(boxes, L"Failed import: current QZ not avialable!"));
    EXPECT_FALSE(sheet->Import());
    EXPECT_TRUE(HasBox(boxes, L"Import failed: current QZ not avialable!"));
    // A refused import must not leave the sheet in a working mode.
    EXPECT_EQ(sheet->m_uiMode, CVTavikImportThread::eModeIdle);
}

// Without a connected server.
class TavikSheetNoServerTest : public kez::test::StudioServerTest
{
protected:
    TavikSheetNoServerTest() : StudioServerTest("tavik wizard test") {}
    // A fatal failure inside StartStudio leaves only that function; the macro passes it on so that
    // the test body does not run without a server.
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(StartStudio()); }
};

TEST_F(TavikSheetNoServerTest, NoConnectedServerOpensNoWizard)
{
    // Must exist before the wizard is asked for, as the refusal brings up a message box.
    kez::test::MessageBoxResponder boxes(IDOK);
    auto* app = dynamic_cast<CKezDbManagerApp*>(AfxGetApp());
    ASSERT_NE(app, nullptr);
    EXPECT_FALSE(app->OpenTavikImportWizard());
    EXPECT_EQ(app->GetTavikImportWizard(), nullptr);
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Last().text,
              L"Import not possible!\nReason: You are not connected to any server where import is allowed.");
}

TEST(TavikThreadMessages, RegisteredUnderTheirTextsWithTheirOwnership)
{
    // Done first, because the ownership of the messages is looked up below.
    RegisterTavikImportMessages();
    using kez::win::EParamOwner;
    struct SCase
    {
        UINT id;
        const wchar_t* text;
        EParamOwner owner;
    };
    // The owner names the parameter that carries an object the message is responsible for. None
    // means that neither parameter does, as for the plain notices such as Done.
    const SCase cases[] = {
        {GetTavikImportMsgCancelImport(), L"CVTavikImportThread::CancelImport", EParamOwner::None},
        {GetTavikImportMsgTotalCount(), L"CVTavikImportThread::TotalCount", EParamOwner::None},
        {GetTavikImportMsgDone(), L"CVTavikImportThread::Done", EParamOwner::None},
        {GetTavikImportMsgHistoryInfo(), L"CVTavikImportThread::HistoryInfo", EParamOwner::WParam},
        {GetTavikImportMsgLog(), L"CVTavikImportThread::Log", EParamOwner::LParam},
        {GetTavikImportMsgProgress(), L"CVTavikImportThread::Progress", EParamOwner::LParam},
        {GetTavikImportMsgStatus(), L"CVTavikImportThread::Status", EParamOwner::None},
        {GetTavikImportMsgTargetInfo(), L"CVTavikImportThread::TargetInfo", EParamOwner::WParam},
        {GetTavikImporterMsgUpdateUI(), L"TAVIK_IMPORTER::UpdateUI", EParamOwner::None},
        {GetTavikImporterMsgUpdateData(), L"TAVIK_IMPORTER::UpdateData", EParamOwner::None},
    };
    for (const SCase& c : cases) {
        // RegisterWindowMessageW returns 0 on failure.
        EXPECT_NE(c.id, 0u);
        // Registering the same text again yields the same id, so this proves which text stands
        // behind each getter.
        EXPECT_EQ(RegisterWindowMessageW(c.text), c.id);
        EXPECT_EQ(kez::win::GetMessageOwnership(c.id).owner, c.owner);
    }
}

} // namespace
} // namespace kez::import::test
