/*
 * Runs the worker that links, duplicates and moves files and the worker that deletes them, in
 * their action log windows and against the fixture's server. A case opens a window with the
 * worker's OpenActionLog, lets Run process the entries or only reads their cells, and compares the
 * texts with what the server then holds. Paste and drop cases add entries to an open copy window
 * through the worker's menu commands and its drop target. The rows of a case table share one
 * server, so what an earlier row changed can be part of what a later one expects, and their order
 * matters.
 */
#include "base/platform/win/Messages.h"
#include "gui/actionlog/ActionLogWorkerCopyEtcRowFiles.h"
#include "gui/actionlog/ActionLogWorkerDeleteRowFiles.h"
#include "gui/actionlog/ServerCopyDialogsFake.h"
#include "gui/actionlog/ServerWorkerFixture.h"
#include "gui/controls/ClipboardObjects.h"
#include "gui/controls/KezDragDrop.h"
#include "gui/platform/ui/Menu.h"
#include "support/RecordingWindowTarget.h"

#include <QApplication>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <algorithm>

namespace kez::actionlog::test {
namespace {

using kez::ui::test::RunLoopUntil;

// Under /work: the folders "a" and "b", the scene "s.scn" listed in both.
class CopyEtcAndDeleteWorkersTest : public ServerWorkerFixture
{
protected:
    // The base comes first, because the tree is built with its folder and connection. AddFile
    // lists the scene in /work, and the folder link then lists the same object in a under the same
    // name, so one UUID has two places.
    void SetUp() override
    {
        ServerWorkerFixture::SetUp();
        // The analysis of a duplicate with references keeps the rows as they are.
        previousDialogs = SetPreparationDialogs(&dialogs);
        workerTypes = {"CActionLogWorkerCopyEtcRowFiles", "CActionLogWorkerDeleteRowFiles"};
        a = AddContainer(folder, "a", 1);
        b = AddContainer(folder, "b", 1);
        scene = AddFile("s.scn");
        ASSERT_TRUE(connection->WriteFolderLinkEx(scene, a, "s.scn")) << connection->GetLastErrorStr();
    }

    // The fake stays installed while the base tears down. The earlier dialogs must be put back
    // after that, since the installed pointer leads to a member that goes away with this fixture.
    void TearDown() override
    {
        ServerWorkerFixture::TearDown();
        SetPreparationDialogs(previousDialogs);
    }

    CServerCopyDialogsFake dialogs;
    IPreparationDialogs* previousDialogs = nullptr;

    // The folder decides what the workers make of a row: with it the entry has a source
    // ("work/a"), while a plain Row stands for a file whose place is not known.
    std::unique_ptr<CRowFiles> ListedRow(const CUUID& uuid, const std::wstring& name, const CUUID& in)
    {
        auto row = Row(uuid, name);
        row->AddFolderUUID(in);
        return row;
    }

    // The client library's own calls, not the connection's wide forms.
    CKezDbI& Db() { return *connection; }

    // Keeps the order of the window's entries, which lets a case check the sequence as well as the
    // texts.
    std::vector<std::wstring> Infos(const CDlgActionLog& window)
    {
        std::vector<std::wstring> infos;
        for (std::size_t i = 0; i < window.GetEntryCount(); ++i)
            infos.push_back(Info(window, i));
        return infos;
    }

    // A copy window over the scene listed in a, with b as target.
    CDlgActionLog* OpenCopy(std::uint32_t mode, int* result = nullptr)
    {
        // The row lives only until this returns, so a case reads the entry from the window and
        // never through the row.
        auto row = ListedRow(scene, L"s.scn", a);
        return CActionLogWorkerCopyEtcRowFiles::OpenActionLog(serverId, {row.get()}, serverId, b, mode, nullptr, false,
                                                              nullptr, result);
    }

    // Puts files of the server (or of another source) on the clipboard with the operation.
    void PutFiles(DWORD operation, std::vector<CRowFiles> rows, const std::wstring& source = std::wstring())
    {
        // Without a source the files carry the display name of the fixture's own server. Any other
        // name makes them files of a foreign server, which a paste refuses.
        ClipboardUtility::CClipboardKezFiles object(
            source.empty() ? CKezDbServerBase::GetDisplayName(connection.get()) : source, operation, false);
        for (const CRowFiles& row : rows)
            object.AddRow(row);
        ASSERT_TRUE(ClipboardUtility::PutOnClipboardOrDrag(object, false, nullptr));
    }

    // Answers the next modal dialog that shows with its button of that text.
    void ClickInNextModal(const QString& text)
    {
        // Has to be called before the code that opens the dialog: a modal dialog blocks its
        // caller, and this timer then fires from within the dialog's own event loop.
        m_modal = std::make_unique<QTimer>();
        QObject::connect(m_modal.get(), &QTimer::timeout, [this, text] {
            // Until the dialog is up, each tick just returns and the next one looks again 10 ms
            // later.
            QWidget* dialog = QApplication::activeModalWidget();
            if (!dialog || !dialog->isVisible())
                return;
            for (QPushButton* button : dialog->findChildren<QPushButton*>()) {
                if (button->text() == text) {
                    // Stopped before the click, because the click can run further events, and a
                    // later tick would press a button in whatever dialog is up by then.
                    m_modal->stop();
                    button->click();
                    return;
                }
            }
        });
        m_modal->start(10);
        // A dialog that was not answered must not hang the case.
        QTimer::singleShot(5000, m_modal.get(), [] {
            // The timer in m_modal is the context of this single shot, so replacing it in a later
            // call or destroying the fixture also cancels the pending close.
            if (QWidget* dialog = QApplication::activeModalWidget())
                dialog->close();
        });
    }

    // Held by the fixture because the polling must go on after ClickInNextModal has returned.
    std::unique_ptr<QTimer> m_modal;

    CUUID a;
    CUUID b;
    CUUID scene;
};

// Checks each mode three ways: by the entry's text, by the server's state, and by the done
// message, which only a successful run sends to the notify window.
TEST_F(CopyEtcAndDeleteWorkersTest, EachModeChangesTheServerAndNotifies)
{
    struct Case
    {
        const char* label;
        std::uint32_t mode;
        std::wstring info;
        std::function<void()> check;
    };
    // The order counts. The link puts the scene into b, so the duplicate finds the name taken and
    // becomes 's.scn(1)', and the move is refused because b already lists the file. The scene
    // therefore still has its name in a.
    const Case cases[] = {
        {"link", eCopyEtcLink, L"Linked successfully!", [&] { EXPECT_EQ(Db().GetName(b, scene), "s.scn"); }},
        {"duplicate", eCopyEtcDuplicate, L"Duplicated successfully! (Renamed to 's.scn(1)')",
         [&] { EXPECT_FALSE(Db().GetUuid(b, "s.scn(1)").IsNull()); }},
        {"move", eCopyEtcMove, L"Move NOT successful! (Reason: The file named 's.scn' is already linked to 'b'!)",
         [&] { EXPECT_EQ(Db().GetName(a, scene), "s.scn"); }},
    };
    int done = 0;
    // Counts only the copy worker's done message; others that reach the window are ignored.
    auto target = std::make_shared<kez::test::RecordingWindowTarget>([&](const MSG& msg) -> LRESULT {
        if (msg.message == CActionLogWorkerCopyEtcRowFiles::GetMessageIdCopyEtcDone())
            ++done;
        return 0;
    });
    const HWND notify = kez::win::CreateWindowHandle(target);
    int expectedDone = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        auto row = ListedRow(scene, L"s.scn", a);
        int result = -1;
        CDlgActionLog* window = CActionLogWorkerCopyEtcRowFiles::OpenActionLog(serverId, {row.get()}, serverId, b,
                                                                               c.mode, nullptr, false, notify, &result);
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(result, 0);
        ASSERT_EQ(window->GetEntryCount(), 1u);
        ASSERT_TRUE(Run(*window));
        EXPECT_EQ(Info(*window, 0), c.info);
        c.check();
        // The failure text contains "NOT" in capitals, the success texts do not. The expected
        // total therefore goes 1, 2, 2 over the three cases.
        if (c.info.find(L"NOT") == std::wstring::npos)
            ++expectedDone;
        // The messages have to be delivered before the count is compared, as the handler above
        // does the counting.
        target->DeliverAll();
        EXPECT_EQ(done, expectedDone);
        // Takes the handle out again, since the next case passes the same one to its own window.
        CDlgActionLog::RemoveNotifyWindow(notify);
        window->DestroyWindow();
    }
}

// A row as a search result holds it: no source folder and no folder-link count.
TEST_F(CopyEtcAndDeleteWorkersTest, EntriesWithoutSourceFolderTakeTheFoldersThatListTheFile)
{
    // Listed in /work alone, unlike the scene, which makes /work the one possible source of a
    // move.
    const CUUID only = AddFile("t.scn");
    struct Case
    {
        const char* label;
        CUUID file;
        std::uint32_t mode;
        std::vector<CUUID> folderLinks;
    };
    // A link needs no source, so its list stays empty. The other modes get every folder that lists
    // the file: one for t.scn, two for the scene.
    const Case cases[] = {
        {"move", only, eCopyEtcMove, {folder}},
        {"duplicate", only, eCopyEtcDuplicate, {folder}},
        {"duplicate with references", only, eCopyEtcDuplicateAllReferences, {folder}},
        {"link needs no source", only, eCopyEtcLink, {}},
        {"listed twice", scene, eCopyEtcDuplicate, {folder, a}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        auto row = Row(c.file, L"t.scn");
        CDlgActionLog* window = CActionLogWorkerCopyEtcRowFiles::OpenActionLog(serverId, {row.get()}, serverId, b,
                                                                               c.mode, nullptr, false, nullptr);
        ASSERT_NE(window, nullptr);
        // The entry is waited for, not expected at once, so the event loop can run until it is
        // there.
        ASSERT_TRUE(RunLoopUntil([&] { return window->GetEntryCount() == 1u; }));
        auto* worker = dynamic_cast<CActionLogWorkerCopyEtcRowFiles*>(window->GetWorker());
        auto* entry = dynamic_cast<CRowFiles*>(window->GetEntryAt(0)->GetItem());
        ASSERT_TRUE(worker && entry);
        const SCopyEtcItem item = worker->MakeCopyEtcItem(*entry);
        // The source folder stays null even when a single folder lists the file; what was found is
        // only in folderLinks.
        EXPECT_TRUE(item.sourceFolder.IsNull());
        // Both lists are sorted because the order of the found folders is not part of what is
        // checked.
        std::vector<CUUID> links = item.folderLinks;
        std::sort(links.begin(), links.end());
        std::vector<CUUID> expected = c.folderLinks;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(links, expected);
        EXPECT_EQ(item.targetFolder, b);
        window->DestroyWindow();
    }

    // The move of the search result goes from the one folder that lists the file.
    auto row = Row(only, L"t.scn");
    // None of the windows above was run, so t.scn is still listed in /work only. After this run it
    // has its name in b and none in /work.
    CDlgActionLog* window = CActionLogWorkerCopyEtcRowFiles::OpenActionLog(serverId, {row.get()}, serverId, b,
                                                                           eCopyEtcMove, nullptr, false, nullptr);
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(Run(*window));
    EXPECT_EQ(Info(*window, 0), L"Moved successfully!");
    EXPECT_EQ(Db().GetName(b, only), "t.scn");
    EXPECT_TRUE(Db().GetName(folder, only).empty());
    window->DestroyWindow();
}

// Reads the cells of entries that are never run, so the server stays as it was and each case sees
// the same tree.
TEST_F(CopyEtcAndDeleteWorkersTest, EntriesShowActionFromAndTo)
{
    const CUUID c = AddContainer(folder, "c", 1);
    auto listed = ListedRow(scene, L"s.scn", a);
    auto unlisted = Row(scene, L"s.scn");
    auto container = Row(c, L"c", 1);
    container->AddFolderUUID(folder);
    struct Case
    {
        const char* label;
        std::uint32_t mode;
        CRowFiles* row;
        std::wstring action;
        std::wstring from;
    };
    // The action can differ from the requested mode: a folder opened with the link mode is shown
    // as a move. A row without a folder still gets its entry, with "Not available" as its origin.
    const Case cases[] = {
        {"link", eCopyEtcLink, listed.get(), L"Link", L"work/a"},
        {"duplicate without a folder", eCopyEtcDuplicate, unlisted.get(), L"Duplicate", L"Not available"},
        {"a folder is moved", eCopyEtcLink, container.get(), L"Move", L"work"},
        {"with references", eCopyEtcDuplicateAllReferences, listed.get(), L"Duplicate with references", L"work/a"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        CDlgActionLog* window = CActionLogWorkerCopyEtcRowFiles::OpenActionLog(serverId, {c.row}, serverId, b, c.mode,
                                                                               nullptr, false, nullptr);
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(RunLoopUntil([&] { return window->GetEntryCount() == 1u; }));
        using W = CActionLogWorkerCopyEtcRowFiles;
        EXPECT_EQ(CellText(*window, 0, W::kColAction), c.action);
        EXPECT_EQ(CellText(*window, 0, W::kColFrom), c.from);
        EXPECT_EQ(CellText(*window, 0, W::kColTo), L"work/b");
        EXPECT_NE(CellText(*window, 0, W::kColTargetFolder), L"N/A");
        window->DestroyWindow();
    }
}

// With eCopyEtcAsk the mode comes from a modal dialog. A chosen mode opens the window with result
// 0; Cancel gives result 3 and no window.
TEST_F(CopyEtcAndDeleteWorkersTest, AnOpenWithoutModeAsksForIt)
{
    struct Case
    {
        const char* button;
        int result;
        std::wstring action;
    };
    const Case cases[] = {
        {"Move", 0, L"Move"},
        {"Duplicate", 0, L"Duplicate"},
        {"Cancel", 3, L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        // Armed first, because OpenCopy does not return before the dialog is answered.
        ClickInNextModal(c.button);
        int result = -1;
        CDlgActionLog* window = OpenCopy(eCopyEtcAsk, &result);
        EXPECT_EQ(result, c.result);
        if (c.action.empty()) {
            EXPECT_EQ(window, nullptr);
            continue;
        }
        ASSERT_NE(window, nullptr);
        ASSERT_EQ(window->GetEntryCount(), 1u);
        EXPECT_EQ(CellText(*window, 0, CActionLogWorkerCopyEtcRowFiles::kColAction), c.action);
        window->DestroyWindow();
    }
}

// The window is opened for links, yet a pasted entry gets the mode of the clipboard's operation,
// so a window is not bound to the mode it was opened with.
TEST_F(CopyEtcAndDeleteWorkersTest, PastedFilesTakeTheirModeFromTheClipboard)
{
    const CUUID other = AddFile("o.scn");
    CDlgActionLog* window = OpenCopy(eCopyEtcLink);
    ASSERT_NE(window, nullptr);
    auto* worker = dynamic_cast<CActionLogWorkerCopyEtcRowFiles*>(window->GetWorker());
    ASSERT_NE(worker, nullptr);
    CRowFiles listed(serverId, other, L"o.scn", kTypeScene, 10, false);
    listed.AddFolderUUID(folder);
    const CRowFiles unlisted(serverId, other, L"o.scn", kTypeScene, 10, false);
    struct Case
    {
        const char* label;
        DWORD operation;
        const CRowFiles* row;
        std::wstring source;
        std::wstring menuText;
        bool enabled;
        // The pasted entry's action; empty: nothing is added.
        std::wstring action;
    };
    // The menu and the command decide separately. Files without their folder have an enabled entry
    // but add nothing, and files of another server show a disabled entry that names the reason.
    const Case cases[] = {
        {"cut", ClipboardUtility::kOperationMove, &listed, L"", L"Add 'o.scn' to Move to 'work/b'\tCtrl+V", true,
         L"Move"},
        {"copy", ClipboardUtility::kOperationDuplicate, &listed, L"", L"Add 'o.scn' to Duplicate to 'work/b'\tCtrl+V",
         true, L"Duplicate"},
        {"link", ClipboardUtility::kOperationLink, &listed, L"", L"Add 'o.scn' to Link to 'work/b'\tCtrl+V", true,
         L"Link"},
        {"another server", ClipboardUtility::kOperationMove, &listed, L"Other@ELSEWHERE",
         L"Add 'o.scn' to Move to 'work/b' (Not the same server!)\tCtrl+V", false, L""},
        {"files without their folder", ClipboardUtility::kOperationLink, &unlisted, L"",
         L"Add 'o.scn' to Link to 'work/b'\tCtrl+V", true, L""},
        {"a drag's files", ClipboardUtility::kOperationNone, &listed, L"", L"", false, L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Each case adds to an emptied window.
        for (std::size_t i = window->GetEntryCount(); i > 0; --i)
            window->GetList().SetItemState(static_cast<int>(i - 1), LVIS_SELECTED, LVIS_SELECTED);
        // The command is posted, so the entries go only when the loop runs. Without the wait, the
        // entry counts below could still include those of the case before.
        window->PostCommand(CDlgActionLog::kCommandRemoveSelected);
        ASSERT_TRUE(RunLoopUntil([&] { return window->GetEntryCount() == 0; }, 5000));
        PutFiles(c.operation, {*c.row}, c.source);
        CMenu menu;
        ASSERT_TRUE(menu.CreatePopupMenu());
        worker->FillContextMenu(&menu, window, nullptr);
        std::wstring text;
        menu.GetMenuString(CActionLogWorkerBaseRowFiles::kCommandPaste, text, MF_BYCOMMAND);
        EXPECT_EQ(text, c.menuText);
        const UINT state = menu.GetMenuState(CActionLogWorkerBaseRowFiles::kCommandPaste, MF_BYCOMMAND);
        // GetMenuState returns 0xFFFFFFFF when the menu has no such command, which tells a missing
        // paste entry from a disabled one.
        if (c.menuText.empty()) {
            EXPECT_EQ(state, 0xFFFFFFFFu);
            // Only the properties entry stays, with no separator left before it.
            EXPECT_EQ(menu.GetMenuItemCount(), 1);
        } else {
            EXPECT_EQ((state & MF_GRAYED) == 0, c.enabled);
        }
        menu.DestroyMenu();
        // The command is run directly, even where its entry is missing or disabled, so the worker
        // itself has to refuse the files.
        const unsigned paste = CActionLogWorkerBaseRowFiles::kCommandPaste;
        worker->ExecuteContextMenuCommand(&paste, window);
        ASSERT_EQ(window->GetEntryCount(), c.action.empty() ? 0u : 1u);
        if (!c.action.empty()) {
            EXPECT_EQ(CellText(*window, 0, CActionLogWorkerCopyEtcRowFiles::kColAction), c.action);
        }
    }
    // The clipboard outlives this case, so its last files are taken off again.
    ClipboardUtility::EmptyClipboard();
}

// First compares the entries offered for a drop, then runs the command behind each choice: 2
// links, 5 duplicates, 6 moves, and 3 is Cancel.
TEST_F(CopyEtcAndDeleteWorkersTest, TheDropMenuOffersModesByFolderAndServer)
{
    CDlgActionLog* window = OpenCopy(eCopyEtcLink);
    ASSERT_NE(window, nullptr);
    auto* worker = dynamic_cast<CActionLogWorkerCopyEtcRowFiles*>(window->GetWorker());
    ASSERT_NE(worker, nullptr);
    auto listed = ListedRow(scene, L"s.scn", a);
    auto unlisted = Row(scene, L"s.scn");
    using Entry = std::tuple<unsigned, std::wstring, bool>;
    const std::wstring here = L" to 'work/b' here";
    struct Case
    {
        const char* label;
        std::vector<CRow*> rows;
        std::uint16_t dragServer;
        std::vector<Entry> entries;
    };
    // One row without a folder is enough to leave only the link for the whole drop. One file is
    // named in the text, several are counted. An unknown server keeps all three modes but disables
    // them and adds the reason.
    const Case cases[] = {
        {"one listed file",
         {listed.get()},
         serverId,
         {{2, L"Add 's.scn' to Link" + here, true},
          {5, L"Add 's.scn' to Duplicate" + here, true},
          {6, L"Add 's.scn' to Move" + here, true}}},
        {"files without folder are only linked",
         {unlisted.get(), listed.get()},
         serverId,
         {{2, L"Add 2 items to Link" + here, true}}},
        {"an unknown server",
         {listed.get()},
         CActionLogWorkerBase::kNoServer,
         {{2, L"Add 's.scn' to Link" + here + L" (Server not available anymore!)", false},
          {5, L"Add 's.scn' to Duplicate" + here + L" (Server not available anymore!)", false},
          {6, L"Add 's.scn' to Move" + here + L" (Server not available anymore!)", false}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        std::vector<Entry> seen;
        for (const auto& entry : worker->GetDropMenuEntries(c.rows, c.dragServer))
            seen.emplace_back(entry.command, entry.text, entry.enabled);
        // The separator and Cancel end the menu in every case, so they are added here and not
        // repeated in the table.
        std::vector<Entry> expected = c.entries;
        expected.emplace_back(0, L"", true);
        expected.emplace_back(3, L"Cancel", true);
        EXPECT_EQ(seen, expected);
    }
    // The drop menu's choices add the pending rows with their mode.
    struct Choice
    {
        unsigned command;
        std::wstring action;
    };
    const Choice choices[] = {{2, L"Link"}, {5, L"Duplicate"}, {6, L"Move"}};
    // Starts at 1 for the row the window was opened with and ends at 4 after the three choices.
    std::size_t entries = window->GetEntryCount();
    for (const Choice& choice : choices) {
        SCOPED_TRACE(choice.command);
        const std::string name = "o" + std::to_string(choice.command) + ".scn";
        // Each choice gets a file of its own (o2.scn, o5.scn, o6.scn), so no add meets an object
        // that the window already has.
        auto pending = std::make_unique<CRowFiles>(serverId, AddFile(name), Wide(name.c_str()), kTypeScene, 10, false);
        pending->AddFolderUUID(folder);
        // release() gives up the ownership here: the pending list holds plain pointers, and the
        // command has to leave it empty.
        worker->GetPendingRows().push_back(pending.release());
        worker->ExecuteContextMenuCommand(&choice.command, window);
        ASSERT_EQ(window->GetEntryCount(), ++entries);
        EXPECT_EQ(CellText(*window, entries - 1, CActionLogWorkerCopyEtcRowFiles::kColAction), choice.action);
        EXPECT_TRUE(worker->GetPendingRows().empty());
    }
}

// Files dragged with an operation are added with that one and need no menu. A right-button drag
// without an operation gets its mode from the drop menu.
TEST_F(CopyEtcAndDeleteWorkersTest, ADropAddsWithTheDraggedOperationOrTheMenusChoice)
{
    CDlgActionLog* window = OpenCopy(eCopyEtcLink);
    ASSERT_NE(window, nullptr);
    auto* worker = dynamic_cast<CActionLogWorkerCopyEtcRowFiles*>(window->GetWorker());
    ASSERT_NE(worker, nullptr);
    // A window other than the worker's list; a drop on it must add nothing, even with files that
    // are otherwise fine.
    CWnd elsewhere;
    ASSERT_TRUE(elsewhere.CreateEx(0, nullptr, L"Elsewhere", WS_OVERLAPPED, CRect(0, 0, 50, 50), nullptr, 0));
    struct Case
    {
        const char* label;
        CWnd* on;
        DWORD operation;
        bool rightButton;
        // The drop menu's entry to choose.
        QString choice;
        std::wstring action;
        // The files' server; empty: this one.
        std::wstring source;
    };
    const Case cases[] = {
        {"cut files", &window->GetList(), ClipboardUtility::kOperationMove, false, "", L"Move", L""},
        {"linked files", &window->GetList(), ClipboardUtility::kOperationLink, false, "", L"Link", L""},
        {"duplicate from the menu", &window->GetList(), ClipboardUtility::kOperationNone, true,
         "Add 'd.scn' to Duplicate to 'work/b' here", L"Duplicate", L""},
        {"another window", &elsewhere, ClipboardUtility::kOperationMove, false, "", L"", L""},
        {"files of another server", &window->GetList(), ClipboardUtility::kOperationMove, false, "", L"",
         L"Other@ELSEWHERE"},
    };
    QStringList shown;
    QTimer chooser;
    QString choice;
    // A popup menu runs its own event loop, so the choice is made from a timer. It notes the text
    // of each entry, makes the wanted one active and presses Return.
    QObject::connect(&chooser, &QTimer::timeout, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu || !menu->isVisible())
            return;
        for (QAction* action : menu->actions()) {
            shown.push_back(action->text());
            if (action->text() == choice)
                menu->setActiveAction(action);
        }
        QTest::keyClick(menu, Qt::Key_Return);
    });
    chooser.start(10);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const std::size_t before = window->GetEntryCount();
        // The label's first letter names the file: "duplicate from the menu" gives d.scn, the name
        // in that case's menu text. A new case needs a letter that is not yet used.
        const std::string name = std::string(1, c.label[0]) + ".scn";
        CRowFiles row(serverId, AddFile(name), Wide(name.c_str()), kTypeScene, 10, false);
        row.AddFolderUUID(folder);
        ClipboardUtility::CClipboardKezFiles object(
            c.source.empty() ? CKezDbServerBase::GetDisplayName(connection.get()) : c.source, c.operation, false);
        object.AddRow(row);
        // Has to come before WriteToBytes, which turns the object into the bytes that the drop
        // reads back.
        object.PrepareHeader();
        const std::vector<std::uint8_t> bytes = ClipboardUtility::WriteToBytes(object);
        QMimeData mime;
        mime.setData(MimeTypeOfFormat(object.GetClipboardFormat()),
                     QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size())));
        COleDataObject data(&mime);
        // No real drag takes place, so the state that tells a right-button drag is set by hand,
        // and set anew for each case.
        worker->GetDropTarget().GetDropState().m_bRightButtonDrag = c.rightButton;
        choice = c.choice;
        shown.clear();
        // The effect is DROPEFFECT_NONE in every case, also when files are added, so it says
        // nothing about success. The entry count, read after the loop has run, does.
        EXPECT_EQ(worker->OnDrop(c.on, &data, DROPEFFECT_COPY, DROPEFFECT_COPY, CPoint(5, 5)), DROPEFFECT_NONE);
        if (c.action.empty()) {
            // Gives an entry that should not come 100 ms to show up before the count is compared.
            RunLoopUntil([] { return false; }, 100);
            EXPECT_EQ(window->GetEntryCount(), before);
            continue;
        }
        ASSERT_TRUE(RunLoopUntil([&] { return window->GetEntryCount() == before + 1; }, 5000))
            << shown.join(u'|').toStdString();
        EXPECT_EQ(CellText(*window, before, CActionLogWorkerCopyEtcRowFiles::kColAction), c.action);
        EXPECT_EQ(shown.contains(c.choice), !c.choice.isEmpty()) << shown.join(u'|').toStdString();
    }
    chooser.stop();
    elsewhere.DestroyWindow();
}

TEST_F(CopyEtcAndDeleteWorkersTest, DeletesByModeInTypeOrder)
{
    struct Case
    {
        const char* label;
        unsigned mode;
        std::vector<std::wstring> infos;
        bool sceneExists;
    };
    // The first case removes the scene's other links and keeps the object. The second is given
    // only the folder a, yet has two entries: the scene inside is added and deleted before its
    // folder.
    const Case cases[] = {
        {"everywhere else", eDeleteEverywhereElse, {L"File deleted successfully"}, true},
        {"physically, the folder with its scene",
         eDeletePhysically,
         {L"File deleted successfully", L"Folder deleted successfully"},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        auto folderRow = Row(a, L"a", 1);
        auto sceneRow = ListedRow(scene, L"s.scn", a);
        std::vector<CRow*> rows = {sceneRow.get()};
        if (c.mode == eDeletePhysically)
            rows = {folderRow.get()};
        CDlgActionLog* window =
            CActionLogWorkerDeleteRowFiles::OpenActionLog(serverId, rows, nullptr, false, nullptr, c.mode);
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(Run(*window));
        EXPECT_EQ(Infos(*window), c.infos);
        // GetTypeEx returns 0 for an object that does not exist, which makes it the test for a
        // physical delete.
        EXPECT_EQ(Db().GetTypeEx(scene) != 0, c.sceneExists);
        window->DestroyWindow();
    }
    EXPECT_EQ(Db().GetTypeEx(a), 0);
}

// No window is run, so the scene keeps both of its places for all four modes. The path names the
// folders concerned: a for its own link, /work for everywhere else, "all folders" when the object
// itself goes.
TEST_F(CopyEtcAndDeleteWorkersTest, DeleteEntriesShowPathAndMode)
{
    struct Case
    {
        unsigned mode;
        std::wstring path;
        std::wstring modeText;
    };
    const Case cases[] = {
        {eDeleteFolderLinks, L"work/a", L"Delete folder-links"},
        {eDeletePhysically, L"all folders", L"Delete physically"},
        {eDeleteWithAllReferences, L"all folders", L"Delete with all references"},
        // The scene is listed in /work too.
        {eDeleteEverywhereElse, L"work", L"Delete folder-links (everywhere else)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        auto row = ListedRow(scene, L"s.scn", a);
        CDlgActionLog* window =
            CActionLogWorkerDeleteRowFiles::OpenActionLog(serverId, {row.get()}, nullptr, false, nullptr, c.mode);
        ASSERT_NE(window, nullptr);
        ASSERT_EQ(window->GetEntryCount(), 1u);
        EXPECT_EQ(CellText(*window, 0, CActionLogWorkerDeleteRowFiles::kColPath), c.path);
        EXPECT_EQ(CellText(*window, 0, CActionLogWorkerDeleteRowFiles::kColMode), c.modeText);
        window->DestroyWindow();
    }
}

// Calls the properties command directly and looks at the message box it leaves. Without exactly
// one selected entry, nothing is shown.
TEST_F(CopyEtcAndDeleteWorkersTest, PropertiesNeedOneSelectedEntryWhoseObjectExists)
{
    const CUUID other = AddFile("o.scn");
    auto first = ListedRow(scene, L"s.scn", a);
    auto second = Row(other, L"o.scn");
    CDlgActionLog* window = CActionLogWorkerDeleteRowFiles::OpenActionLog(serverId, {first.get(), second.get()},
                                                                          nullptr, false, nullptr, eDeleteFolderLinks);
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(window->GetEntryCount(), 2u);
    const std::wstring deleted = L"The object has already been deleted in the database.\nTherefore it is not anymore "
                                 L"possible to display it's properties.";
    struct Case
    {
        const char* label;
        std::vector<int> selected;
        std::function<void()> before;
        std::wstring box;
    };
    // The last two cases change the server for good and so have to stay last. The object is still
    // deleted when the server is unregistered, and the box then names the server: that check wins
    // over the one for the object.
    const Case cases[] = {
        {"nothing selected", {}, [] {}, L""},
        {"two selected", {0, 1}, [] {}, L""},
        {"an existing object", {1}, [] {}, L""},
        {"a deleted object",
         {1},
         [&] {
             Db().KillFile(other);
             ASSERT_EQ(Db().GetTypeEx(other), 0);
         },
         deleted},
        {"the server gone",
         {1},
         [&] { CKezDbServers::Instance()->UnregisterServer(CKezDbServerBase::GetDisplayName(connection.get())); },
         L"Sorry,\nthe server is not available anymore.\nThe properties cannot be displayed."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // The selection stays in the list between the cases, so it is cleared before the new one
        // is set.
        for (int i = 0; i < 2; ++i)
            window->GetList().SetItemState(i, 0, LVIS_SELECTED);
        for (const int i : c.selected)
            window->GetList().SetItemState(i, LVIS_SELECTED, LVIS_SELECTED);
        c.before();
        // Without this, Last() could still give the box of the case before.
        boxes.Clear();
        const unsigned properties = CActionLogWorkerBaseRowFiles::kCommandProperties;
        window->GetWorker()->ExecuteContextMenuCommand(&properties, window);
        EXPECT_EQ(boxes.Last().text, c.box);
    }
}

TEST_F(CopyEtcAndDeleteWorkersTest, RefusedDeleteIsRetriedAfterARunThatDeleted)
{
    ASSERT_TRUE(AddJane());
    const CUUID other = AddFile("o.scn");
    CVDBConstants::DBERROR error;
    // Jane's lock is what makes the server refuse to delete the scene; o.scn is free and goes
    // through.
    ASSERT_TRUE(engine->SetHold(jane, scene, kez::engine::IServerEngine::EHold::lock, true, error)) << error.GetText();
    auto held = Row(scene, L"s.scn");
    auto free = Row(other, L"o.scn");
    CDlgActionLog* window = CActionLogWorkerDeleteRowFiles::OpenActionLog(serverId, {held.get(), free.get()}, nullptr,
                                                                          false, nullptr, eDeletePhysically);
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(window->GetEntryCount(), 2u);
    ASSERT_TRUE(Run(*window));
    // The run deleted o.scn, so the refused s.scn runs once more by itself, fails again, and
    // then the window rests: a run that deleted nothing starts no further one.
    const auto* worker = dynamic_cast<CActionLogWorkerDeleteRowFiles*>(window->GetWorker());
    ASSERT_NE(worker, nullptr);
    // Between two runs the window is not running either, so a pending retry has to count as busy.
    // Otherwise the wait could end before the second attempt.
    const auto idle = [&] {
        return !window->IsRunning() && window->GetCancelButton().IsWindowEnabled() && !worker->IsRetryPending();
    };
    EXPECT_TRUE(RunLoopUntil(idle, 15000));
    // Here the wait is meant to time out: half a second without any activity shows that the failed
    // retry started no other.
    EXPECT_FALSE(RunLoopUntil([&] { return !idle(); }, 500));
    // The totals count entries and not attempts: s.scn was tried twice, but there are 2 processed
    // and 1 failed.
    EXPECT_EQ(window->GetProcessedTotal(), 2u);
    EXPECT_EQ(window->GetFailedTotal(), 1u);
    EXPECT_EQ(Info(*window, 1), L"File deleted successfully");
    // rfind with position 0 finds the text only at the start, so this checks the beginning and
    // leaves the server's reason open.
    EXPECT_EQ(Info(*window, 0).rfind(L"File could not be deleted! (Reason: ", 0), 0u) << Info(*window, 0);
    EXPECT_FALSE(ErrorCode(*window, 0).empty());
    EXPECT_NE(Db().GetTypeEx(scene), 0);
    EXPECT_EQ(Db().GetTypeEx(other), 0);
}

} // namespace
} // namespace kez::actionlog::test
