/*
 * Checks the explore list's context menu, the commands behind it, and the label edit that renames
 * rows or creates folders. A test loads a folder, selects rows by name, and then either prepares
 * the menu and reads its items or sends a command to the view. Commands that need a worker end in
 * a recorder that keeps the request, except where a test installs the real workers; renames, new
 * folders and removals go to the server and are checked there. Server notices arrive through idle
 * work, so WaitFor has to run before a test expects rows to come or go.
 */
#include "gui/explore/list/ExploreView.h"

#include "ExploreTestIds.h"
#include "ExploreViewFixture.h"
#include "gui/actionlog/ActionLogExploreOperations.h"
#include "gui/actionlog/DlgActionLog.h"
#include "support/AsciiText.h"

#include "base/abstractdata/RowExternalFile.h"
#include "base/abstractdata/RowFilesForVListCtrl.h"
#include "base/abstractdata/VListCtrlColorInfo.h"
#include "base/platform/engine/core/ServerConnector.h"
#include "base/serverdata/ServerAttachment.h"
#include "base/servers/KezDbServer.h"
#include "base/servers/KezDbServers.h"
#include "base/utilities/RecordingErrorReportUi.h"
#include "base/utilities/TextConversion.h"
#include "gui/controls/ClipboardObjects.h"
#include "gui/controls/KezDragDrop.h"
#include "gui/explore/ExploreOperations.h"
#include "gui/explore/ExploreWindows.h"
#include "gui/explore/list/ExploreListChangesApply.h"
#include "gui/explore/list/ExploreListMenu.h"
#include "gui/explore/toolbars/ExploreToolBarFoldersAndFiles.h"
#include "gui/platform/ui/Menu.h"
#include "gui/shell/ShellAppFixture.h"
#include "gui/shell/frame/MainFrame.h"
#include "support/MessageBoxResponder.h"
#include "support/PopupTestSupport.h"
#include "support/TestServerRoot.h"
#include "support/UiTestSupport.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using kez::ui::test::RunLoopUntil;
namespace lm = kez::explore::listmenu;
using kez::explore::EExploreOperation;

namespace {

using kez::test::explore::kTypeScene;

using kez::test::Wide;

// Offers every operation and records what it is asked to open.
class CRecordingMenuOperations : public kez::explore::IExploreOperations
{
public:
    bool IsAvailable(EExploreOperation) override { return available; }
    bool Open(const kez::explore::SExploreOperationRequest& request) override
    {
        requests.push_back(request);
        return true;
    }
    bool available = true;
    std::vector<kez::explore::SExploreOperationRequest> requests;
};

// The application with a logged-in embedded server "Studio" and a main frame whose explore
// frame holds the list; the folder "shots" holds two files, a corrupt one, a file linked
// into a second folder and a subfolder.
class ExploreViewMenuTest : public kez::test::ExploreViewFixture
{
protected:
    void SetUp() override
    {
        ExploreViewFixture::SetUp();
        // A fatal failure in the base SetUp returns from that function alone; without this check
        // the code below would go on with a null engine.
        if (HasFatalFailure())
            return;
        // The recorder is installed through a plain pointer, so TearDown has to put the previous
        // operations back while the recorder still exists.
        previousOperations = kez::explore::SetExploreOperations(&operations);
        CVDBConstants::DBERROR error;
        // The clipboard is the process's: what an earlier test left there is gone.
        QGuiApplication::clipboard()->clear();
        // A null CUUID as parent means the root. Type 1 makes a plain folder; the tests that need
        // a project add a container of type 2.
        shots = AddContainer(CUUID(), "shots", 1);
        other = AddContainer(CUUID(), "other", 1);
        // The order matters: tests address the uuids as files[0] for a.scn, files[1] for b.scn and
        // files[2] for broken.scn, which has size 0 and no checksum.
        files = AddFiles(shots, {File("a.scn", kTypeScene, 5), File("b.scn", kTypeScene, 6),
                                 File("broken.scn", kTypeScene, 0, false)});
        ASSERT_EQ(files.size(), 3u);
        linked = AddFiles(other, {File("linked.scn", kTypeScene, 7)}).front();
        // The link gives one file a second parent: the same uuid is now found in both other and
        // shots, which is the case the 'Delete here' and delete-everywhere-else items are for.
        ASSERT_TRUE(engine->AddLink(session, linked, shots, "linked.scn", error)) << error.GetText();
        sub = AddContainer(shots, "sub", 1);
    }

    void TearDown() override
    {
        kez::explore::SetExploreOperations(previousOperations);
        ExploreViewFixture::TearDown();
    }

    // Pumps the idle work (the server's notifications among it) until the condition holds.
    bool WaitFor(const std::function<bool()>& condition, int timeoutMs = 20000)
    {
        return RunLoopUntil(
            [&] {
                // OnIdle returns false once nothing is left to do, which normally ends the loop.
                // The bound of 1000 passes keeps idle work that goes on asking for more from
                // blocking the timeout.
                for (LONG count = 0; count < 1000 && app->OnIdle(count); ++count) {
                }
                return !view->IsLoading() && condition();
            },
            timeoutMs);
    }
    // Hides the base fixture's Load. The condition holds at once, so the wait ends with the load
    // itself; the pump underneath repeats idle passes rather than making one per poll.
    bool Load(const CUUID& folder)
    {
        view->LoadInternal(serverId, folder, true, false, false, 4, 4);
        return WaitFor([] { return true; });
    }

    // The index into GetRows doubles as the list's item number, as Select uses it. It is good
    // until rows are added, removed or sorted; -1 means no row has the name.
    int Item(const std::wstring& name) const
    {
        const auto& rows = view->GetListCtrl().GetRows();
        for (std::size_t i = 0; i < rows.size(); ++i)
            if (const auto* file = dynamic_cast<const CRowFiles*>(rows[i]); file && file->GetName().GetText() == name)
                return static_cast<int>(i);
        return -1;
    }
    // Replaces the selection, so an empty vector clears it. A missing name fails the test, but the
    // ASSERT leaves just this function: the names after it stay unselected and the caller goes on.
    void Select(const std::vector<std::wstring>& names)
    {
        CVListCtrl& list = view->GetListCtrl();
        list.DeselectAllRows();
        for (const std::wstring& name : names) {
            const int item = Item(name);
            ASSERT_GE(item, 0) << kez::utils::WideToUtf8(name);
            list.SetItemState(item, LVIS_SELECTED, LVIS_SELECTED);
        }
    }

    // The menu as the view prepares it for the current state.
    struct SMenu
    {
        CMenu menu;
        // Points into menu, so it is good while this object lives; Prepare returns the object on
        // the heap, where its address stays put.
        CMenu* popup = nullptr;
        bool Has(UINT id) const { return popup->GetMenuState(id, MF_BYCOMMAND) != 0xFFFFFFFF; }
        // GetMenuState gives 0xFFFFFFFF for an item that is missing. False here means greyed or
        // absent; where the difference matters, ask Has as well.
        bool Enabled(UINT id) const
        {
            const UINT state = popup->GetMenuState(id, MF_BYCOMMAND);
            return state != 0xFFFFFFFF && (state & (MF_GRAYED | MF_DISABLED)) == 0;
        }
        // The New entry opens a submenu and is found by position instead of by command. A missing
        // entry counts as disabled too, since 0xFFFFFFFF masked with MF_GRAYED | MF_DISABLED is
        // not 0.
        bool NewEnabled() const
        {
            return (popup->GetMenuState(lm::kPositionNew, MF_BYPOSITION) & (MF_GRAYED | MF_DISABLED)) == 0;
        }
        std::wstring Text(UINT id) const
        {
            std::wstring text;
            popup->GetMenuString(id, text, MF_BYCOMMAND);
            return text;
        }
        UINT Default() const { return popup->GetDefaultItem(0); }
    };
    // Gives a snapshot: the view sets up a freshly loaded menu from its present folder, selection
    // and clipboard, so a test has to call this again after changing one of them. The menu is
    // registered first because LoadMenu looks it up by its resource.
    std::unique_ptr<SMenu> Prepare()
    {
        lm::RegisterContextMenu();
        auto menu = std::make_unique<SMenu>();
        EXPECT_TRUE(menu->menu.LoadMenu(lm::kMenuResource));
        menu->popup = menu->menu.GetSubMenu(0);
        EXPECT_NE(menu->popup, nullptr);
        view->PrepareContextMenu(*menu->popup);
        return menu;
    }

    // The edit open on the list, null when none is.
    QLineEdit* Editor() const
    {
        CEdit* edit = view->GetListCtrl().GetEditControl();
        return edit ? qobject_cast<QLineEdit*>(edit->GetWidget()) : nullptr;
    }
    // Types the text into the open edit and ends it with the key; then lets a reopened edit
    // arrive.
    void EndEdit(const QString& text, Qt::Key key = Qt::Key_Return)
    {
        QLineEdit* editor = Editor();
        ASSERT_NE(editor, nullptr);
        editor->setText(text);
        // Turns null when the widget is destroyed, which marks the end of this edit. Asking
        // Editor() for null would not do, since a refused name puts a new editor in its place.
        const QPointer<QLineEdit> before(editor);
        QTest::keyClick(editor, key);
        // The list ends the edit after the key; a refused name opens a new one.
        ASSERT_TRUE(RunLoopUntil([&] { return before.isNull(); }));
        // After this Editor() gives the outcome: null when the edit has ended, a new editor when
        // the name was refused.
        ASSERT_TRUE(RunLoopUntil([this] { return !view->IsReEditPending() || view->GetListCtrl().GetEditControl(); }));
    }
    // Asks the server, not the list, for the name in shots. The qualified call runs CKezDbI's own
    // version rather than an override.
    std::string ServerName(const CUUID& uuid) const { return connection->CKezDbI::GetName(shots, uuid); }

    CRecordingMenuOperations operations;
    kez::explore::IExploreOperations* previousOperations = nullptr;
    CUUID shots, other, sub, linked;
    std::vector<CUUID> files;
};

// The folder is loaded once; between the cases the selection changes, and a new menu is prepared
// for each.
TEST_F(ExploreViewMenuTest, ItemsFollowTheSelection)
{
    ASSERT_TRUE(Load(shots));
    struct SCase
    {
        const char* what;
        std::vector<std::wstring> selection;
        std::vector<UINT> enabled;
        std::vector<UINT> greyed;
        std::vector<std::pair<UINT, const wchar_t*>> texts;
        UINT defaultItem;
        bool removeCorrupt;
    };
    // The default follows the selection: a folder opens, a single file shows its properties, and
    // several rows or none give 0xFFFFFFFF, no default. The delete text says 'here' when the one
    // selected file is linked elsewhere; with a.scn added it reads 'Delete...' again, though the
    // delete-everywhere-else item stays enabled.
    const SCase cases[] = {
        {"nothing selected below the root",
         {},
         {lm::kShowAsIcons, lm::kNewFolder, lm::kDeleteWithAllReferences},
         {lm::kOpen, lm::kRename, lm::kArchive, lm::kDuplicate, lm::kDelete, lm::kProperties, lm::kCheckIn},
         {{lm::kArchive, L"Export to &archive...\tShift+Ctrl+A"}},
         0xFFFFFFFF,
         false},
        {"one file",
         {L"a.scn"},
         {lm::kRename, lm::kLink, lm::kDuplicate, lm::kDelete, lm::kCheckIn, lm::kArchive, lm::kProperties},
         {lm::kOpen, lm::kDeploy, lm::kDeleteEverywhereElse},
         {{lm::kDuplicate, L"&Duplicate (Copy)\tCtrl+C"}, {lm::kDelete, L"&Delete...\tDel"}},
         lm::kProperties,
         false},
        {"two files",
         {L"a.scn", L"b.scn"},
         {lm::kLink, lm::kCheckOut, lm::kLock},
         {lm::kOpen, lm::kRename, lm::kDeploy},
         {},
         0xFFFFFFFF,
         false},
        {"a folder",
         {L"sub"},
         {lm::kOpen, lm::kRename, lm::kDuplicate, lm::kSetOwner},
         {lm::kLink, lm::kAddKeywords, lm::kRemoveKeywords, lm::kReplaceReferences, lm::kCheckOut, lm::kCheckIn,
          lm::kLock, lm::kUnlock, lm::kRestore},
         {{lm::kDuplicate, L"&Copy\tCtrl+C"}},
         lm::kOpen,
         false},
        {"a file linked into two folders",
         {L"linked.scn"},
         {lm::kDeleteEverywhereElse},
         {},
         {{lm::kDelete, L"&Delete here...\tDel"}},
         lm::kProperties,
         false},
        {"a file and a linked one",
         {L"a.scn", L"linked.scn"},
         {lm::kDeleteEverywhereElse},
         {},
         {{lm::kDelete, L"&Delete...\tDel"}},
         0xFFFFFFFF,
         false},
        {"a corrupt file", {L"broken.scn"}, {lm::kRemoveCorrupt}, {}, {}, lm::kProperties, true},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        Select(c.selection);
        const auto menu = Prepare();
        for (UINT id : c.enabled)
            EXPECT_TRUE(menu->Enabled(id)) << id;
        for (UINT id : c.greyed)
            EXPECT_FALSE(menu->Enabled(id)) << id;
        for (const auto& [id, text] : c.texts)
            EXPECT_EQ(menu->Text(id), text) << id;
        EXPECT_EQ(menu->Default(), c.defaultItem);
        EXPECT_EQ(menu->Has(lm::kRemoveCorrupt), c.removeCorrupt);
        EXPECT_TRUE(menu->NewEnabled());
        // The clipboard holds nothing to paste.
        EXPECT_FALSE(menu->Has(lm::kPaste));
        // A single selected folder is searched itself, otherwise the folder shown: selecting sub
        // gives 'sub', selecting a.scn gives 'shots'.
        EXPECT_EQ(menu->Text(lm::kSearch),
                  L"Search in '" +
                      std::wstring(c.selection.size() == 1 && c.selection[0] == L"sub" ? L"sub" : L"shots") +
                      L"'...\tCtrl+S / Ctrl+F / F3");
    }
}

TEST_F(ExploreViewMenuTest, TheShownMenuKeepsItsStatesAndSendsTheChoice)
{
    ASSERT_TRUE(Load(shots));
    Select({L"a.scn"});
    std::map<std::wstring, bool> enabled;
    // The handler is set before the menu opens and acts while it is shown: it notes the entry
    // states, then picks 'Set owner' as a user would with the keyboard.
    kez::ui::test::WhenPopupShows([&enabled](QMenu* popup) {
        enabled = kez::ui::test::PopupEntryStates(*popup);
        for (QAction* action : popup->actions())
            if (action->text() == QStringLiteral("Set &owner..."))
                popup->setActiveAction(action);
        QTest::keyClick(popup, Qt::Key_Return);
    });
    view->DisplayContextMenu(CPoint(10, 10), false);
    EXPECT_FALSE(enabled[L"&Open"]);
    EXPECT_TRUE(enabled[L"&Rename\tCtrl+R / F2"]);
    EXPECT_FALSE(enabled[L"Deplo&y...\tCtrl+D"]);
    // The choice arrives as a command to the view.
    ASSERT_TRUE(WaitFor([&] { return !operations.requests.empty(); }));
    EXPECT_EQ(operations.requests[0].operation, EExploreOperation::eSetOwner);
}

TEST_F(ExploreViewMenuTest, TheRootPlainFoldersAndTheSeamChangeTheMenu)
{
    ASSERT_FALSE(AddContainer(CUUID(), "reel", 2).IsNull());
    // A null folder shows the root, where an empty selection turns the archive item from export
    // into import.
    ASSERT_TRUE(Load(CUUID()));
    auto menu = Prepare();
    EXPECT_EQ(menu->Text(lm::kArchive), L"Import from &archive...\tShift+Ctrl+A");
    EXPECT_TRUE(menu->Enabled(lm::kArchive));
    EXPECT_TRUE(menu->Enabled(lm::kNewProject));
    // Items with a picture show it; others show none.
    EXPECT_FALSE(menu->popup->GetItemAction(lm::kNewFolder, MF_BYCOMMAND)->icon().isNull());
    EXPECT_FALSE(menu->popup->GetItemAction(lm::kCheckIn, MF_BYCOMMAND)->icon().isNull());
    EXPECT_TRUE(menu->popup->GetItemAction(lm::kRename, MF_BYCOMMAND)->icon().isNull());

    // At the top projects are exported, folders are not.
    const std::pair<std::vector<std::wstring>, bool> topSelections[] = {
        {{L"shots"}, false},          {{L"data"}, true}, {{L"reel"}, true}, {{L"data", L"reel"}, true},
        {{L"data", L"shots"}, false},
    };
    // One folder is enough to block the export: data with reel may go, data with shots may not.
    // This test does not add data; it is in the root already.
    for (const auto& [selection, exportable] : topSelections) {
        SCOPED_TRACE(kez::utils::WideToUtf8(selection.back()) + " of " + std::to_string(selection.size()));
        Select(selection);
        menu = Prepare();
        EXPECT_EQ(menu->Enabled(lm::kArchive), exportable);
        EXPECT_EQ(menu->Text(lm::kArchive), L"Export to &archive...\tShift+Ctrl+A");
    }

    ASSERT_TRUE(Load(shots));
    // Set by hand: the view is told that it shows a plain folder, in which a project cannot be
    // made while a folder still can.
    view->SetFolderIsPlainFolder(true);
    menu = Prepare();
    EXPECT_FALSE(menu->Enabled(lm::kNewProject));
    EXPECT_TRUE(menu->Enabled(lm::kNewFolder));

    // Without the workers every item that needs one is greyed.
    operations.available = false;
    Select({L"a.scn"});
    menu = Prepare();
    for (UINT id :
         {lm::kSetOwner, lm::kCheckIn, lm::kLock, lm::kDelete, lm::kDeletePhysically, lm::kArchive, lm::kAddKeywords})
        EXPECT_FALSE(menu->Enabled(id)) << id;
    // Rename and duplicate stay enabled because they do not depend on the operations being
    // available.
    EXPECT_TRUE(menu->Enabled(lm::kRename));
    EXPECT_TRUE(menu->Enabled(lm::kDuplicate));
}

TEST_F(ExploreViewMenuTest, TheHoldItemsReachTheirWorkers)
{
    kez::actionlog::CActionLogExploreOperations workers;
    // From here commands go to the real action log workers. The object is local, so the recorder
    // has to be installed again before the test returns.
    kez::explore::SetExploreOperations(&workers);
    ASSERT_TRUE(Load(shots));
    Select({L"a.scn"});
    auto menu = Prepare();
    for (UINT id :
         {lm::kCheckIn, lm::kCheckOut, lm::kLock, lm::kUnlock, lm::kDelete, lm::kDeletePhysically, lm::kRestore})
        EXPECT_TRUE(menu->Enabled(id)) << id;
    // The menu asks operation by operation: this set offers nothing for the owner, so that item is
    // greyed while those above stay enabled.
    EXPECT_FALSE(menu->Enabled(lm::kSetOwner));

    view->OnPopupLcFoldersAndFiles(lm::kLock);
    std::vector<CDlgActionLog*> windows;
    ASSERT_EQ(CDlgActionLog::FindByWorkerType("CActionLogWorkerLockRowFiles", windows), 1u);
    CDlgActionLog* window = windows[0];
    ASSERT_EQ(window->GetEntryCount(), 1u);
    window->OnAction();
    // OnAction starts the run and its result comes through the loop; the entry's text is read once
    // the run has ended and the cancel button is usable again.
    EXPECT_TRUE(WaitFor([&] { return !window->IsRunning() && window->GetCancelButton().IsWindowEnabled(); }));
    EXPECT_EQ(window->GetEntryAt(0)->GetText(CDlgActionLog::eColInfo), L"Locked successfully!");
    CVDBConstants::DBERROR error;
    kez::engine::ObjectRecord object;
    // Read through the separate engine session, so the lock is seen on the server and not merely
    // in the console's data.
    ASSERT_TRUE(engine->GetObject(session, files[0], CUUID(), object, error)) << error.GetText();
    EXPECT_NE(object.lockedBy, 0);
    window->DestroyWindow();
    kez::explore::SetExploreOperations(&operations);
}

TEST_F(ExploreViewMenuTest, ThePasteItemTakesTheClipboardsForm)
{
    ASSERT_TRUE(Load(shots));
    const std::string archive = std::string(std::getenv("HOME")) + "/shots.kza";
    // The temporary stream closes at the end of the statement, so the file is on disk when the
    // menu looks for it.
    std::ofstream(archive) << "x";

    Select({L"a.scn"});
    ASSERT_TRUE(view->PutSelectionOnClipboard(2));
    auto menu = Prepare();
    EXPECT_EQ(menu->Text(lm::kPaste), L"&Paste...\tCtrl+V");
    EXPECT_TRUE(menu->Enabled(lm::kPaste));
    ASSERT_TRUE(Load(CUUID()));
    EXPECT_FALSE(Prepare()->Has(lm::kPaste));

    ASSERT_TRUE(Load(shots));
    ASSERT_TRUE(ClipboardUtility::CopyOrDragRowArchive(CRowExternalFile(Wide(std::getenv("HOME")), L"shots", L"kza"),
                                                       ClipboardUtility::kOperationDuplicate, false, nullptr));
    EXPECT_EQ(Prepare()->Text(lm::kPaste), L"&Paste (Import archive 'shots.kza')...\tCtrl+V");

    // Here the row lies inside the archive: the clipboard carries the archive's path together with
    // the row, and the text changes from importing the archive to importing from it.
    ClipboardUtility::CClipboardKezFiles fromArchive(Wide(archive.c_str()), ClipboardUtility::kOperationDuplicate,
                                                     true);
    fromArchive.AddRow(CRowFiles(serverId, files[0], L"a.scn", kTypeScene, 5, false));
    ASSERT_TRUE(ClipboardUtility::PutOnClipboardOrDrag(fromArchive, false, nullptr));
    EXPECT_EQ(Prepare()->Text(lm::kPaste), L"&Paste (Import from archive 'shots.kza')...\tCtrl+V");

    // An archive that is gone offers nothing.
    std::remove(archive.c_str());
    // The clipboard still names the archive, so the item depends on a look at the disk made when
    // the menu is prepared.
    EXPECT_FALSE(Prepare()->Has(lm::kPaste));

    // Files of the desktop are imported into a folder, never at the root.
    const std::string photo = std::string(std::getenv("HOME")) + "/photo.png";
    std::ofstream(photo) << "x";
    auto* desktop = new QMimeData;
    desktop->setUrls({QUrl::fromLocalFile(QString::fromStdString(photo))});
    // The clipboard takes ownership of the mime data, so it must not be deleted here.
    QGuiApplication::clipboard()->setMimeData(desktop);
    EXPECT_EQ(Prepare()->Text(lm::kPaste), L"&Paste (Import)...\tCtrl+V");
    ASSERT_TRUE(Load(CUUID()));
    EXPECT_FALSE(Prepare()->Has(lm::kPaste));
}

TEST_F(ExploreViewMenuTest, CommandsHandTheSelectionToTheirOperation)
{
    ASSERT_TRUE(Load(shots));
    Select({L"b.scn"});
    const int item = Item(L"b.scn");
    const std::pair<UINT, EExploreOperation> cases[] = {
        {lm::kSetOwner, EExploreOperation::eSetOwner},
        {lm::kSetAccess, EExploreOperation::eSetAccess},
        {lm::kSetExpirationDate, EExploreOperation::eSetExpirationDate},
        {lm::kCompressImages, EExploreOperation::eCompressImages},
        {lm::kSetCreationDate, EExploreOperation::eSetCreationDate},
        {lm::kResave, EExploreOperation::eResave},
        {lm::kAddKeywords, EExploreOperation::eAssignKeywords},
        {lm::kRemoveKeywords, EExploreOperation::eUnassignKeywords},
        {lm::kCheckIn, EExploreOperation::eCheckIn},
        {lm::kCheckOut, EExploreOperation::eCheckOut},
        {lm::kLock, EExploreOperation::eLock},
        {lm::kUnlock, EExploreOperation::eUnlock},
        {lm::kRestore, EExploreOperation::eRestore},
        {lm::kReplaceReferences, EExploreOperation::eReplaceReferences},
        {lm::kArchive, EExploreOperation::eArchiveExport},
    };
    for (const auto& [command, operation] : cases) {
        SCOPED_TRACE(command);
        operations.requests.clear();
        view->OnPopupLcFoldersAndFiles(command);
        ASSERT_EQ(operations.requests.size(), 1u);
        const kez::explore::SExploreOperationRequest& request = operations.requests[0];
        EXPECT_EQ(request.operation, operation);
        EXPECT_EQ(request.serverId, serverId);
        EXPECT_EQ(request.list, &view->GetListCtrl());
        EXPECT_EQ(request.firstItem, item);
    }
    // Left over from the last case, the archive export: it proposes the name of the selected row.
    EXPECT_EQ(operations.requests[0].proposedName, L"b.scn");

    // One server: no direct deploy; nothing selected: no worker.
    operations.requests.clear();
    view->OnPopupLcFoldersAndFiles(lm::kDeploy);
    Select({});
    view->OnPopupLcFoldersAndFiles(lm::kCheckIn);
    EXPECT_TRUE(operations.requests.empty());

    // The main menu's deploy task, when the view gets it, names no rows.
    view->SendMessage(WM_COMMAND, MAKEWPARAM(lm::kCreateDeployTask, 0), 0);
    // SendMessage has run the handler by now, so no wait is needed.
    ASSERT_EQ(operations.requests.size(), 1u);
    EXPECT_EQ(operations.requests[0].operation, EExploreOperation::eDeployTask);
    EXPECT_EQ(operations.requests[0].list, nullptr);
    EXPECT_EQ(operations.requests[0].serverId, serverId);
    operations.requests.clear();

    // At the root without selection the archive item imports into the root.
    ASSERT_FALSE(AddContainer(CUUID(), "reel", 2).IsNull());
    ASSERT_TRUE(Load(CUUID()));
    // The same command id serves both directions, and the view decides from folder and selection:
    // nothing selected at the root gives an import with a null target, a selected project gives an
    // export.
    view->OnPopupLcFoldersAndFiles(lm::kArchive);
    ASSERT_EQ(operations.requests.size(), 1u);
    EXPECT_EQ(operations.requests[0].operation, EExploreOperation::eArchiveImport);
    EXPECT_TRUE(operations.requests[0].targetFolder.IsNull());
    // There a project is exported; a top-level folder is not.
    operations.requests.clear();
    Select({L"shots"});
    view->OnPopupLcFoldersAndFiles(lm::kArchive);
    // The command refuses by itself, without relying on the menu having greyed the item.
    EXPECT_TRUE(operations.requests.empty());
    for (const wchar_t* project : {L"data", L"reel"}) {
        SCOPED_TRACE(kez::utils::WideToUtf8(project));
        operations.requests.clear();
        Select({project});
        view->OnPopupLcFoldersAndFiles(lm::kArchive);
        ASSERT_EQ(operations.requests.size(), 1u);
        EXPECT_EQ(operations.requests[0].operation, EExploreOperation::eArchiveExport);
        EXPECT_EQ(operations.requests[0].firstItem, Item(project));
        EXPECT_EQ(operations.requests[0].proposedName, project);
    }
}

TEST_F(ExploreViewMenuTest, AdministratorOnlyCommandsSayWhyTheyRefuse)
{
    ASSERT_TRUE(Load(shots));
    Select({L"a.scn"});
    kez::test::MessageBoxResponder boxes;
    const int group = connection->GetUser().GetGroupID();
    // Changes the group on the console's user object, and is undone before the checks so that a
    // failing one cannot skip it.
    connection->GetUser().SetGroup(2);
    view->OnPopupLcFoldersAndFiles(lm::kReplaceReferences);
    view->OnPopupLcFoldersAndFiles(lm::kRestore);
    connection->GetUser().SetGroup(group);
    EXPECT_TRUE(operations.requests.empty());
    ASSERT_EQ(boxes.Count(), 2u);
    EXPECT_EQ(boxes.Boxes()[0].text, L"You have to log on as an Administrator to be able to use 'Replace references'!");
    EXPECT_EQ(boxes.Boxes()[1].text, L"You have to log on as an Administrator to be able to use 'Restore'!");
}

TEST_F(ExploreViewMenuTest, PropertiesSayTheyAreNotAvailableWithoutTheirSheets)
{
    // The list asks the application's main window for the properties.
    struct SMainWindow
    {
        CWinApp& app;
        // Read while mainWindow is initialised, before the pointer is changed below. The
        // destructor puts it back also when an ASSERT leaves the test early, so TearDown finds the
        // application's earlier main window again.
        CWnd* previous;
        ~SMainWindow() { app.m_pMainWnd = previous; }
    } mainWindow{*app, app->m_pMainWnd};
    app->m_pMainWnd = mainFrame;
    ASSERT_TRUE(Load(shots));
    for (const std::vector<std::wstring>& selection :
         {std::vector<std::wstring>{L"a.scn"}, std::vector<std::wstring>{L"a.scn", L"sub"}}) {
        SCOPED_TRACE(selection.size());
        Select(selection);
        kez::test::MessageBoxResponder boxes;
        view->OnPopupLcFoldersAndFiles(lm::kProperties);
        ASSERT_EQ(boxes.Count(), 1u);
        EXPECT_EQ(boxes.Last().text, L"'Properties' is not available in this version.");
    }
}

TEST_F(ExploreViewMenuTest, ReplaceReferencesBringsTheListBackToItsRows)
{
    ASSERT_TRUE(Load(shots));
    Select({L"a.scn", L"b.scn"});
    // The view notes its folder and selection on this message and blocks the items listed below
    // until the finishing message comes.
    view->SendMessage(CVExploreView::m_stcuiMessageReplaceReferencesStarting, 0, 0);
    EXPECT_TRUE(view->IsReplaceReferencesPreparationRunning());
    const auto menu = Prepare();
    EXPECT_FALSE(menu->NewEnabled());
    for (UINT id : {lm::kArchive, lm::kOpen, lm::kDuplicate, lm::kDelete, lm::kCheckIn, lm::kProperties})
        EXPECT_FALSE(menu->Enabled(id)) << id;
    EXPECT_TRUE(menu->Enabled(lm::kDeleteEverywhereElse) || !menu->Has(lm::kDeleteEverywhereElse));
    EXPECT_TRUE(menu->Enabled(lm::kDeletePhysically));
    EXPECT_FALSE(menu->Has(lm::kPaste));

    // Leaves the folder and with it the selection, so that there is something to bring back.
    ASSERT_TRUE(Load(other));
    view->SendMessage(CVExploreView::m_stcuiMessageReplaceReferencesFinished, 0, 0);
    // Going back takes a load, so the wait asks for both the folder and the two selected rows; the
    // folder alone could be current before the selection is restored.
    ASSERT_TRUE(
        WaitFor([&] { return view->GetCurrentFolder() == shots && view->GetListCtrl().GetSelectedCount() == 2; }));
    EXPECT_FALSE(view->IsReplaceReferencesPreparationRunning());
    EXPECT_EQ(view->GetListCtrl().GetItemState(Item(L"a.scn"), LVIS_SELECTED), LVIS_SELECTED);
}

TEST_F(ExploreViewMenuTest, RemovingACorruptFileAsksFirst)
{
    ASSERT_TRUE(Load(shots));
    const int item = Item(L"broken.scn");
    kez::test::MessageBoxResponder boxes;
    // The first call is answered with No and leaves the file alone, so item still names the same
    // row for the second call, answered with Yes.
    boxes.QueueAnswers({IDNO, IDYES});
    view->DoForcedRemoveCorruptFile(item);
    EXPECT_NE(connection->GetTypeEx(files[2]), 0);
    view->DoForcedRemoveCorruptFile(item);
    EXPECT_EQ(connection->GetTypeEx(files[2]), 0);
    // The command removes nothing that is sound, and asks nothing.
    Select({L"a.scn"});
    view->OnPopupLcFoldersAndFiles(lm::kRemoveCorrupt);
    EXPECT_NE(connection->GetTypeEx(files[0]), 0);
    const auto shown = boxes.Boxes();
    // Three boxes: the question answered No, the question answered Yes, and the success message. A
    // fourth would mean that the command had shown one for a.scn.
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[0].text, L"Are you really sure you want to remove this corrupt file from the database?");
    EXPECT_EQ(shown[0].type & MB_DEFMASK, static_cast<UINT>(MB_DEFBUTTON2));
    EXPECT_EQ(shown[2].text, L"The corrupt file has been successfully removed from the database!");
    // The row goes with the server's notice.
    EXPECT_TRUE(WaitFor([&] { return Item(L"broken.scn") < 0; }));
}

// The first edit goes through three tries in a chain: 'a*b.scn' fails the name check, 'b.scn'
// fails on the server, and the first name ends it. Each later try types into the editor that the
// refusal before it opened.
TEST_F(ExploreViewMenuTest, RenamingChecksTheNameThenTheServer)
{
    ASSERT_TRUE(Load(shots));
    kez::test::MessageBoxResponder boxes;
    Select({L"a.scn"});

    // Refused by the name check: the corrected name is proposed in a new edit.
    ASSERT_TRUE(view->EditLabelOfSelection());
    EndEdit(QStringLiteral("a*b.scn"));
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Last().caption, L"Error");
    EXPECT_NE(boxes.Last().text.find(L"This is not a valid name for the Database!"), std::wstring::npos);
    ASSERT_NE(Editor(), nullptr);
    EXPECT_EQ(Row(L"a_b.scn"), Row(L"a_b.scn"));
    // The row already shows the corrected name, with _ for *, while the new edit is open.
    EXPECT_NE(Row(L"a_b.scn"), nullptr);

    // Refused by the server: the name is taken; nothing changes there, the edit opens again.
    EndEdit(QStringLiteral("b.scn"));
    ASSERT_EQ(boxes.Count(), 2u);
    EXPECT_EQ(boxes.Last().text, L"The file could not be renamed!\nA file with the name 'b.scn' already exists in the "
                                 L"actual folder/project!\n\nPlease try with another name.");
    EXPECT_EQ(ServerName(files[0]), "a.scn");
    ASSERT_NE(Editor(), nullptr);

    // The first name again sends nothing; the row shows it.
    EndEdit(QStringLiteral("a.scn"));
    // Still 2: going back to the starting name raises no 'already exists' message against the file
    // itself.
    EXPECT_EQ(boxes.Count(), 2u);
    EXPECT_EQ(Editor(), nullptr);
    EXPECT_NE(Row(L"a.scn"), nullptr);

    // Accepted: the server has it and the cell is marked.
    Select({L"a.scn"});
    ASSERT_TRUE(view->EditLabelOfSelection());
    EndEdit(QStringLiteral("c.scn"));
    EXPECT_EQ(boxes.Count(), 2u);
    // There is no wait before this check: the rename has reached the server by the time the edit
    // has ended.
    EXPECT_EQ(ServerName(files[0]), "c.scn");
    CVListCtrlColor color;
    ASSERT_NE(Row(L"c.scn"), nullptr);
    EXPECT_TRUE(Row(L"c.scn")->GetColor(color, CRowFiles::eColName, CVListCtrlColorInfo::kBackgroundColor, true));
    EXPECT_TRUE(view->GetEnterEndedEdit());

    // A folder's name is checked against every container of the folder.
    AddContainer(shots, "taken", 1);
    ASSERT_TRUE(WaitFor([&] { return Row(L"taken") != nullptr; }));
    Select({L"sub"});
    ASSERT_TRUE(view->EditLabelOfSelection());
    EndEdit(QStringLiteral("taken"));
    EXPECT_EQ(boxes.Last().text, L"The folder could not be renamed!\nA folder/project 'taken' already exists in the "
                                 L"current folder!\n\nPlease try with another name.");
    EndEdit(QStringLiteral("scenes"));
    // Asked by uuid alone: the folder keeps its identity under the new name.
    EXPECT_EQ(connection->CKezDbI::GetName(sub), "scenes");
    EXPECT_NE(Row(L"scenes"), nullptr);

    // Escape restores the name shown.
    Select({L"c.scn"});
    ASSERT_TRUE(view->EditLabelOfSelection());
    EndEdit(QStringLiteral("zzz"), Qt::Key_Escape);
    EXPECT_NE(Row(L"c.scn"), nullptr);
    EXPECT_EQ(ServerName(files[0]), "c.scn");
    EXPECT_FALSE(view->GetEnterEndedEdit());
}

TEST_F(ExploreViewMenuTest, AnEditEndsOnItsOwnRowWhenRowsMoveMeanwhile)
{
    ASSERT_TRUE(Load(shots));
    kez::test::MessageBoxResponder boxes;
    Select({L"b.scn"});
    ASSERT_TRUE(view->EditLabelOfSelection());
    // A file that sorts before the edited one arrives while the edit is open.
    AddFiles(shots, {File("aa.scn", kTypeScene, 3)});
    ASSERT_TRUE(WaitFor([&] { return Row(L"aa.scn") != nullptr; }));
    ASSERT_NE(Editor(), nullptr);
    // b.scn has moved down a row by now. An edit bound to the old index would rename another file;
    // files[1] getting the name shows that the edit stays with its row.
    EndEdit(QStringLiteral("moved.scn"));
    EXPECT_EQ(ServerName(files[1]), "moved.scn");
    EXPECT_EQ(ServerName(files[0]), "a.scn");
    EXPECT_EQ(boxes.Count(), 0u);
}

TEST_F(ExploreViewMenuTest, NewFoldersAndProjectsAreMadeWhereTheListShows)
{
    ASSERT_TRUE(Load(shots));
    AddContainer(shots, "New_Folder", 1);
    AddContainer(shots, "New_Folder(1)", 1);
    // New_Folder and New_Folder(1) are taken, so the first free number is 2. This is asked before
    // the wait for the new rows, so the proposal does not depend on the list showing them.
    EXPECT_EQ(view->ProposeNewName(false), L"New_Folder(2)");
    EXPECT_EQ(view->ProposeNewName(true), L"New_Project");
    ASSERT_TRUE(WaitFor([&] { return Row(L"New_Folder(1)") != nullptr; }));
    kez::test::MessageBoxResponder boxes;
    const std::size_t rows = view->GetListCtrl().GetRowCount();

    // Escape takes the placeholder away.
    view->OnPopupLcFoldersAndFiles(lm::kNewFolder);
    ASSERT_NE(Editor(), nullptr);
    EXPECT_EQ(Editor()->text(), QStringLiteral("New_Folder(2)"));
    EXPECT_EQ(view->GetListCtrl().GetRowCount(), rows + 1);
    EndEdit(QStringLiteral("ignored"), Qt::Key_Escape);
    EXPECT_EQ(view->GetListCtrl().GetRowCount(), rows);

    // A taken name reopens the edit; a free one makes the folder, selected in the list.
    const std::uint64_t folders = view->GetFolderCount();
    view->NewFolderOrProject(false);
    EndEdit(QStringLiteral("sub"));
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Last().text, L"The folder could not be created!\nA folder/project 'sub' already exists in the "
                                 L"current folder!\n\nPlease try with another name.");
    ASSERT_NE(Editor(), nullptr);
    EndEdit(QStringLiteral("renders"));
    EXPECT_EQ(boxes.Count(), 1u);
    const CUUID made = connection->GetUuid(shots, "renders", 3);
    ASSERT_FALSE(made.IsNull());
    ASSERT_NE(Row(L"renders"), nullptr);
    // The row has the server's uuid already, before the notice of the new folder is waited for.
    EXPECT_EQ(Row(L"renders")->GetUUID(), made);
    EXPECT_EQ(view->GetListCtrl().GetSelectedCount(), 1u);
    EXPECT_EQ(view->GetFolderCount(), folders + 1);
    // The server's notice of the new folder adds no second row.
    ASSERT_TRUE(WaitFor([&] { return true; }));
    EXPECT_EQ(view->GetListCtrl().GetRowCount(), rows + 1);

    // A project inside a plain folder is refused before any row is added.
    view->SetFolderIsPlainFolder(true);
    view->NewFolderOrProject(true);
    EXPECT_EQ(boxes.Last().text, L"It is not allowed to create a project within a folder.");
    EXPECT_EQ(Editor(), nullptr);
    EXPECT_EQ(view->GetListCtrl().GetRowCount(), rows + 1);
    view->SetFolderIsPlainFolder(false);

    // With folders hidden the project is made, and only a notice tells of it.
    CVExploreToolBarFoldersAndFiles* toolBar = dynamic_cast<CVExploreToolBarFoldersAndFiles*>(
        CVExploreDockablePanesManager::GetToolBarFoldersAndFiles(CVExploreFrame::GetExplorePanesManager(explore)));
    ASSERT_NE(toolBar, nullptr);
    view->OnPopupLcFoldersAndFiles(lm::kShowProjectsAndFolders);
    // sub leaving the list shows that the toggle has taken effect; the count below then serves as
    // the base without folders.
    ASSERT_TRUE(WaitFor([&] { return Row(L"sub") == nullptr; }));
    const std::size_t filesOnly = view->GetListCtrl().GetRowCount();
    view->NewFolderOrProject(true);
    EndEdit(QStringLiteral("Film"));
    EXPECT_FALSE(connection->GetUuid(shots, "Film", 3).IsNull());
    EXPECT_NE(boxes.Last().text.find(L"The new folder/project has been created."), std::wstring::npos);
    // The placeholder is gone again, since a project has no row while folders are hidden.
    EXPECT_EQ(view->GetListCtrl().GetRowCount(), filesOnly);
    EXPECT_TRUE(KezDebug::GetRecordingErrorReportUi().GetReportCount() == 0);
}

} // namespace
