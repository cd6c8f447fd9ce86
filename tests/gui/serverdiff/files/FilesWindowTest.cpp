// The files comparison of two real servers through the server diff window, and the actions on
// its differences: each asks first or opens its action-log window with this side's files of
// the selection, and nothing changes on a server before that.

#include "FilesWindowFixture.h"

#include "base/abstractdata/RowFiles.h"
#include "gui/actionlog/DlgActionLog.h"
#include "gui/actionlog/PreparationDialogs.h"
#include "gui/actionlog/ServerCopyDialogsFake.h"
#include "gui/actionlog/ServerCopyOptions.h"
#include "gui/platform/ui/Menu.h"
#include "gui/platform/ui/StatusBarCtrl.h"
#include "support/ServerDamage.h"

#include <set>

namespace {

using kez::serverdiff::test::FilesWindowTest;
using kez::ui::test::RunLoopUntil;

using SDRemoteFilesCompare = FilesWindowTest;

// Of the files in the fixture, a.scn is equal, as are the project and the folder, so the expected
// rows are the four others.
TEST_F(SDRemoteFilesCompare, ListsTheDifferencesOfBothServers)
{
    ASSERT_TRUE(Diff());
    const std::map<CUUID, std::string> expected{{uuids["b.scn"], "b.scn|B2.scn"},
                                                {uuids["c.scn"], "c.scn|"},
                                                {uuids["d.scn"], "d.scn|d.scn"},
                                                {uuids["e.scn"], "|e.scn"}};
    EXPECT_EQ(Rows(), expected);
    // The right list shows the same rows.
    EXPECT_EQ(files->GetRightView()->GetList().GetRows(), Left().GetRows());
    const CRowForVListCtrl* renamed = Left().GetRowAt(static_cast<std::uint64_t>(IndexOf("b.scn")));
    ASSERT_NE(renamed, nullptr);
    EXPECT_TRUE(renamed->HasColor(2, kez::serverdiff::kBackgroundColor, nullptr));
    EXPECT_TRUE(renamed->HasColor(202, kez::serverdiff::kBackgroundColor, nullptr));
    // Only the access rights of d.scn were changed, so column 217 has a colour while the equal
    // name has none.
    const CRowForVListCtrl* rights = Left().GetRowAt(static_cast<std::uint64_t>(IndexOf("d.scn")));
    ASSERT_NE(rights, nullptr);
    EXPECT_TRUE(rights->HasColor(217, kez::serverdiff::kBackgroundColor, nullptr));
    EXPECT_FALSE(rights->HasColor(2, kez::serverdiff::kBackgroundColor, nullptr));
    // Files without a partner wait until the end of the run and then become rows, so none may be
    // left waiting.
    EXPECT_EQ(files->GetWaitingCount(), 0U);
    EXPECT_EQ(files->GetTabFrame()->GetStatusBar()->GetPaneText(0), L"4 differences found");
    // Every stored object was read on both sides (the server's own "/data" project too).
    EXPECT_EQ(files->GetLeftView()->GetStatusBar().GetText(0), L"7 of 7");
    // Seven on each side: P, F, four files and "/data". On the right e.scn takes the place of the
    // deleted c.scn, so the totals agree although the content does not.
    EXPECT_EQ(files->GetRightView()->GetStatusBar().GetText(0), L"7 of 7");
    EXPECT_EQ(KezDebug::GetRecordingErrorReportUi().GetReportCount(), 0U);
}

// The three runs use the same window, and the boxes keep their state between them. Each case
// therefore sets both boxes, even those that do not change.
TEST_F(SDRemoteFilesCompare, OptionsChooseWhatIsListed)
{
    struct
    {
        bool showDifferences;
        bool onlyMissing;
        std::set<std::string> names;
    } const cases[] = {
        {false, false, {"P", "F", "a.scn"}},
        {true, true, {"c.scn", "e.scn"}},
        {true, false, {"b.scn", "c.scn", "d.scn", "e.scn"}},
    };
    for (const auto& c : cases) {
        SetCheck(options->GetChkShowDifferences(), c.showDifferences,
                 &CServerDiffOptionsView::OnBnClickedCbShowDifferences);
        SetCheck(options->GetChkShowOnlyMissing(), c.onlyMissing,
                 &CServerDiffOptionsView::OnBnClickedCbShowOnlyMissing);
        ASSERT_TRUE(Diff());
        // Turns the rows back into names through uuids. A row whose UUID is not in that map is
        // ignored, which keeps the server's own "/data" project out of the list of equal objects.
        std::set<std::string> names;
        for (const auto& [uuid, text] : Rows())
            for (const auto& [name, id] : uuids)
                if (id == uuid)
                    names.insert(name);
        EXPECT_EQ(names, c.names) << c.showDifferences << c.onlyMissing;
    }
}

// Types and users are stored as ids, and each column's texter looks them up on one server. Column
// 3 must use the left server and 211, the owner on the right, the right one; a mix-up would show
// names from the wrong side.
TEST_F(SDRemoteFilesCompare, TheSideColumnsShowTheSidesNames)
{
    ASSERT_TRUE(Diff());
    const SVListCtrlColumn* type = Left().GetColumn(3);
    ASSERT_NE(type, nullptr);
    // The cast gives null if the column uses another kind of texter, so the check below tests the
    // type as well.
    const auto* texter =
        dynamic_cast<const ADTexter<unsigned short, ADTexterDataTypeNameFromId>*>(type->m_ValueText.m_pTexter.get());
    ASSERT_NE(texter, nullptr);
    EXPECT_EQ(texter->GetData().GetServerId(), left);
    const SVListCtrlColumn* owner = files->GetRightView()->GetList().GetColumn(211);
    ASSERT_NE(owner, nullptr);
    const auto* users =
        dynamic_cast<const ADTexter<unsigned short, ADTexterDataUserNameFromId>*>(owner->m_ValueText.m_pTexter.get());
    ASSERT_NE(users, nullptr);
    EXPECT_EQ(users->GetData().GetServerId(), right);
}

using SDRemoteFilesActions = FilesWindowTest;

// The windows are found by the name of their worker class, so the text given must match that name
// exactly. The result is empty while none is open, which lets a test ask repeatedly until one
// appears.
std::vector<CDlgActionLog*> OpenLogs(const char* worker)
{
    std::vector<CDlgActionLog*> windows;
    CDlgActionLog::FindByWorkerType(worker, windows);
    return windows;
}

// Entries without an item, or with an item that is not a file row, are skipped. The set makes the
// comparison independent of the order in which the entries were added.
std::set<std::wstring> EntryNames(CDlgActionLog& log)
{
    std::set<std::wstring> names;
    for (std::size_t i = 0; i < log.GetEntryCount(); ++i)
        if (auto* row = dynamic_cast<const CRowFiles*>(log.GetEntryAt(i) ? log.GetEntryAt(i)->GetItem() : nullptr))
            names.insert(row->GetName().GetText());
    return names;
}

// Goes through a list made beforehand, so closing a window does not disturb the loop. The 50 ms
// afterwards let the messages of the closed windows be handled before the test goes on.
void CloseLogs(const char* worker)
{
    for (CDlgActionLog* log : OpenLogs(worker))
        log->DestroyWindow();
    RunLoopUntil([] { return false; }, 50);
}

TEST_F(SDRemoteFilesActions, DeleteOpensTheDeleteWindowWithThisSidesFiles)
{
    ASSERT_TRUE(Diff());
    Select({"b.scn", "c.scn", "e.scn"});
    View(true).OnCommandDeleteLcDiff();
    std::vector<CDlgActionLog*> logs;
    // The entries are added while messages are handled, so an open window is not enough: the names
    // are complete only once it has stopped adding.
    ASSERT_TRUE(RunLoopUntil([&] {
        logs = OpenLogs("CActionLogWorkerDeleteRowFiles");
        return !logs.empty() && !logs.front()->IsAddingEntries();
    }));
    // e.scn is missing on the left: only the left side's files.
    EXPECT_EQ(EntryNames(*logs.front()), (std::set<std::wstring>{L"b.scn", L"c.scn"}));
    EXPECT_FALSE(logs.front()->IsRunning()) << "nothing is deleted before the window's button";
    CloseLogs("CActionLogWorkerDeleteRowFiles");
    CUUID found;
    // Starts as false, so the check passes only if the search really found the file. The question
    // goes to the engine and not to the window, whose list could be out of date.
    bool exists = false;
    CVDBConstants::DBERROR error;
    ASSERT_TRUE(Engine("FilesLeft").FindChild(sessions["FilesLeft"], folder, "c.scn", -1, found, exists, error));
    EXPECT_TRUE(exists);
}

// The copy's preparation, which asks before anything is copied: it records what it is given
// and is cancelled.
class CRecordedPreparation : public kez::actionlog::CNoPreparationDialogs
{
public:
    bool IsAvailable() const override { return true; }
    bool CreatePrepareServerCopy(CWnd*, const UINT*, std::vector<CRowFiles*>* prepared, const std::uint16_t*,
                                 SServerCopyOptions*, const CUUID*) override
    {
        // The names are copied because the test reads them after this call, when the rows may be
        // gone.
        for (const CRowFiles* row : *prepared)
            names.insert(row->GetName().GetText());
        // False cancels the preparation, so the copy never gets as far as running.
        return false;
    }
    std::set<std::wstring> names;
};

TEST_F(SDRemoteFilesActions, DdcBetweenServersPreparesTheCopyFromThisSide)
{
    ASSERT_TRUE(Diff());
    CRecordedPreparation preparation;
    // Puts the local object in place of the current dialogs and keeps those to put them back.
    kez::actionlog::IPreparationDialogs* previous = kez::actionlog::SetPreparationDialogs(&preparation);
    Select({"c.scn", "e.scn"});
    View(true).OnCommandDDCLcDiff();
    std::vector<CDlgActionLog*> logs;
    // The result is kept and not asserted at once, since the dialogs have to be restored first. An
    // open window is not enough here either: the names arrive only when the preparation is called.
    const bool opened = RunLoopUntil([&] {
        logs = OpenLogs("CActionLogWorkerCopyEtcRowFiles");
        return !logs.empty() && !preparation.names.empty();
    });
    // Must come before the next ASSERT, which leaves the test on failure; the application would
    // otherwise keep a pointer to an object that is gone.
    kez::actionlog::SetPreparationDialogs(previous);
    ASSERT_TRUE(opened);
    // e.scn is missing on the left.
    EXPECT_EQ(preparation.names, (std::set<std::wstring>{L"c.scn"}));
    // Compares only the start of the title: rfind with position 0 gives 0 exactly when the text
    // begins with these words.
    EXPECT_EQ(logs.front()->GetParams().m_strTitle.rfind(L"Deploy Direct Copy... (from '", 0), 0U)
        << kez::utils::WideToUtf8(logs.front()->GetParams().m_strTitle);
    EXPECT_FALSE(logs.front()->IsRunning());
    CloseLogs("CActionLogWorkerCopyEtcRowFiles");
    CUUID found;
    // Starts as true, so the check below holds only if the search itself says that the file is not
    // there.
    bool exists = true;
    CVDBConstants::DBERROR error;
    ASSERT_TRUE(Engine("FilesRight").FindChild(sessions["FilesRight"], folder, "c.scn", -1, found, exists, error));
    EXPECT_FALSE(exists) << "nothing is copied without the copy's confirmation";
}

// The copy rebuilds the original structure on the other side; a file whose content does not
// give its checksum is refused there, and the folders made for it go again.
TEST_F(SDRemoteFilesActions, AFailedDdcLeavesNothingOnTheOtherSide)
{
    // Builds Q, H and h.scn on the left only. The copy then has to make both folders on the right
    // before it comes to the file, which gives it something to undo.
    kez::engine::IServerEngine& engine = Engine("FilesLeft");
    const kez::engine::SessionId session = sessions["FilesLeft"];
    CVDBConstants::DBERROR error;
    CUUID project;
    CUUID sub;
    ASSERT_TRUE(engine.AddContainer(session, CUUID(), "Q", 2, project, error)) << error.GetText();
    ASSERT_TRUE(engine.AddContainer(session, project, "H", 1, sub, error)) << error.GetText();
    uuids["h.scn"] = AddFile("FilesLeft", sub, "h.scn");
    // Done before the comparison and the copy, so that the copy meets a stored checksum that does
    // not fit the content.
    kez::test::ServerDamage damage("FilesLeft");
    ASSERT_TRUE(damage.ChecksumDiffersFromContent(uuids["h.scn"])) << damage.Failure();
    ASSERT_TRUE(Diff());
    // Guards the selection below, as an index of -1 would select the whole list.
    ASSERT_GE(IndexOf("h.scn"), 0);

    kez::actionlog::test::CServerCopyDialogsFake preparation;
    // Takes the place of the user's choice in the dialog. Without this mode the test could not
    // rely on Q and H being created on the other side.
    preparation.analyse = [](std::vector<CRowFiles*>&, SServerCopyOptions& options) {
        options.structureMode = CVDBConstants::eServerCopyRebuildOriginalStructure;
    };
    kez::actionlog::IPreparationDialogs* previous = kez::actionlog::SetPreparationDialogs(&preparation);
    Select({"h.scn"});
    View(true).OnCommandDDCLcDiff();
    std::vector<CDlgActionLog*> logs;
    const bool opened = RunLoopUntil([&] {
        logs = OpenLogs("CActionLogWorkerCopyEtcRowFiles");
        // Exactly one entry, as one file is selected; the copy is started only after it is in the
        // list.
        return !logs.empty() && logs.front()->GetEntryCount() == 1;
    });
    kez::actionlog::SetPreparationDialogs(previous);
    ASSERT_TRUE(opened);
    CDlgActionLog& log = *logs.front();
    log.OnAction();
    // The run counts as over when the worker has stopped and the Cancel button can be used again;
    // only then is the entry's text final.
    ASSERT_TRUE(RunLoopUntil([&] { return !log.IsRunning() && log.GetCancelButton().IsWindowEnabled(); }, 15000));
    const std::wstring info = log.GetEntryAt(0)->GetText(CDlgActionLog::eColInfo);
    EXPECT_EQ(info.rfind(L"Deploy Direct Copy NOT successful! (Reason: ", 0), 0u) << kez::utils::WideToUtf8(info);
    // The two objects are the folders Q and H. The file is not among them, as it was refused.
    EXPECT_NE(info.find(L"; the 2 objects copied before were removed again)"), std::wstring::npos)
        << kez::utils::WideToUtf8(info);
    CloseLogs("CActionLogWorkerCopyEtcRowFiles");
    CUUID found;
    bool exists = true;
    // Q was created with an empty UUID as its parent, so it is searched for at the same top level.
    // H lay inside it.
    ASSERT_TRUE(Engine("FilesRight").FindChild(sessions["FilesRight"], CUUID(), "Q", -1, found, exists, error));
    EXPECT_FALSE(exists) << "no folder is left for the file that was not copied";
}

// The same action from the right side: d.scn and e.scn both exist there, so both are entered. From
// the left, e.scn would be missing.
TEST_F(SDRemoteFilesActions, VerifyRestoreOpensTheRestoreWindow)
{
    ASSERT_TRUE(Diff());
    Select({"d.scn", "e.scn"});
    View(false).VerifyRestore();
    std::vector<CDlgActionLog*> logs;
    ASSERT_TRUE(RunLoopUntil([&] {
        logs = OpenLogs("CActionLogWorkerRestoreRowFiles");
        return !logs.empty() && !logs.front()->IsAddingEntries();
    }));
    EXPECT_EQ(EntryNames(*logs.front()), (std::set<std::wstring>{L"d.scn", L"e.scn"}));
    CloseLogs("CActionLogWorkerRestoreRowFiles");
}

TEST_F(SDRemoteFilesActions, RemoveCorruptAsksAndRemovesOnlyOnYes)
{
    ASSERT_TRUE(Diff());
    Select({"c.scn"});
    // The row index is read once and serves both calls, because answering No leaves the list as it
    // was.
    const int item = IndexOf("c.scn");
    // The answer has to be queued before the call, which shows its question and uses the answer
    // before it returns.
    boxes.QueueAnswer(IDNO);
    View(true).RemoveCorruptFile(item);
    ASSERT_EQ(boxes.Count(), 1U);
    EXPECT_EQ(boxes.Boxes().back().text,
              L"Are you really sure you want to remove this corrupt file from the database?");
    CUUID found;
    bool exists = false;
    CVDBConstants::DBERROR error;
    ASSERT_TRUE(Engine("FilesLeft").FindChild(sessions["FilesLeft"], folder, "c.scn", -1, found, exists, error));
    EXPECT_TRUE(exists) << "No keeps the file";

    // Two boxes follow: Yes for the question and OK for the message of success. With the first
    // question that makes three.
    boxes.QueueAnswers({IDYES, IDOK});
    View(true).RemoveCorruptFile(item);
    ASSERT_EQ(boxes.Count(), 3U);
    EXPECT_EQ(boxes.Boxes().back().text, L"The corrupt file has been successfully removed from the database!");
    ASSERT_TRUE(Engine("FilesLeft").FindChild(sessions["FilesLeft"], folder, "c.scn", -1, found, exists, error));
    EXPECT_FALSE(exists);
}

// Copy and delete need a selected file that exists on this side, while properties also needs it to
// be the only one. The row of c.scn is in the right list too, but its right side is empty, so all
// three are grey there.
TEST_F(SDRemoteFilesActions, ContextMenuStates)
{
    ASSERT_TRUE(Diff());
    struct
    {
        bool leftSide;
        std::vector<const char*> selection;
        bool copy;
        bool properties;
    } const cases[] = {
        {true, {"c.scn"}, true, true},
        {false, {"c.scn"}, false, false}, // missing on the right
        {true, {"b.scn", "d.scn"}, true, false},
    };
    for (const auto& c : cases) {
        CVListCtrl& list = View(c.leftSide).GetList();
        // Only the list of this side is selected here, as the menu is built from its own view.
        list.SetItemState(-1, 0, LVIS_SELECTED);
        for (const char* name : c.selection)
            list.SetItemState(IndexOf(name), LVIS_SELECTED, LVIS_SELECTED);
        CMenu menu;
        CMenu* popup = View(c.leftSide).PrepareContextMenu(menu, IndexOf(c.selection.front()));
        ASSERT_NE(popup, nullptr);
        // A command that is not in the menu counts as disabled too: its state is then 0xFFFFFFFF,
        // which contains the MF_GRAYED bit.
        const auto enabled = [popup](UINT id) { return (popup->GetMenuState(id, MF_BYCOMMAND) & MF_GRAYED) == 0; };
        EXPECT_EQ(enabled(CServerDiffTypeBaseView::kCmdCopy), c.copy) << c.selection.front();
        EXPECT_EQ(enabled(CServerDiffTypeBaseView::kCmdDelete), c.copy) << c.selection.front();
        EXPECT_EQ(enabled(CServerDiffTypeBaseView::kCmdProperties), c.properties) << c.selection.front();
        // No file here has size 0 or lacks its checksum.
        EXPECT_EQ(popup->GetMenuState(CServerDiffTypeBaseView::kCmdRemoveCorrupt, MF_BYCOMMAND), 0xFFFFFFFFU);
        menu.DestroyMenu();
    }
    CMenu menu;
    EXPECT_EQ(View(true).PrepareContextMenu(menu, -1), nullptr) << "no menu without an item";
}

} // namespace
