/*
 * Drives the explore list's clipboard, delete, drag, drop, menu and navigation paths in a real
 * main frame against an embedded server, and checks what the view asks for rather than what an
 * operation would do. The fixture swaps in a recorder for the explore operations, so a key press,
 * command message or direct view call ends as an entry in `operations.recorded` and the data on
 * the server stays as it was seeded. Test data goes in through a separate engine session, then
 * `Load` shows a folder and waits until the view is idle. Tests clear the recorder just before the
 * action they check, because the record, the clipboard and the list selection carry over from one
 * step to the next. `SetUp` and `TearDown` install and restore process-wide hooks in a fixed
 * order, and ownership of the server connections depends on whether a main frame exists.
 */
#include "gui/explore/list/ExploreView.h"

#include "ExploreTestIds.h"
#include "base/abstractdata/RowExternalFile.h"
#include "base/abstractdata/RowFilesForVListCtrl.h"
#include "base/platform/engine/core/ServerConnector.h"
#include "base/serverdata/ServerAttachment.h"
#include "base/servers/KezDbServer.h"
#include "base/servers/KezDbServers.h"
#include "gui/controls/ClipboardObjects.h"
#include "gui/explore/ExploreAssignedAddOns.h"
#include "gui/explore/ExploreOperations.h"
#include "gui/explore/ExploreWindows.h"
#include "gui/explore/tree/ExploreViewServersAndFolders.h"
#include "gui/platform/ui/Ole.h"
#include "gui/shell/ShellAppFixture.h"
#include "gui/shell/frame/MainFrame.h"
#include "gui/shell/startup/ServerDirectoryOfServers.h"
#include "support/AsciiText.h"
#include "support/MessageBoxResponder.h"
#include "support/TestServerRoot.h"
#include "support/UiTestSupport.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

using kez::explore::EExploreOperation;
using kez::ui::test::RunLoopUntil;

namespace {

using kez::test::explore::kLoginMask;
using kez::test::explore::kTypeImage;
using kez::test::explore::kTypeScene;

using kez::test::Wide;

// What a request named, copied while its rows still live.
struct SRecordedClipboardRequest
{
    // `eCount` marks "no operation"; the right-drop test also uses it in its table for cases where
    // nothing may be recorded.
    EExploreOperation operation = EExploreOperation::eCount;
    std::uint16_t serverId = 0;
    std::uint16_t targetServerId = 0;
    CUUID targetFolder;
    bool fromList = false;
    int firstItem = -1;
    // Holds names for `CRowFiles` and `CRowExternalFile` rows alone. A row of another type is
    // skipped, so this can be shorter than the request's row list.
    std::vector<std::wstring> rowNames;
    // Stays empty when the request has no target row or the target is not a `CRowFiles`.
    std::wstring targetRowName;
    std::vector<std::wstring> files;
    std::wstring archiveFile;
};

// Stands in for the real operations: `Open` copies the request into `recorded`, reports success
// and changes nothing. Because of that, one seeded file can be cut, moved and deleted in round
// after round of the same test.
class CRecordingClipboardOperations : public kez::explore::IExploreOperations
{
public:
    // Reports each operation as available, so an empty record means that the view itself held the
    // request back.
    bool IsAvailable(EExploreOperation) override { return true; }
    bool Open(const kez::explore::SExploreOperationRequest& request) override
    {
        SRecordedClipboardRequest r;
        r.operation = request.operation;
        r.serverId = request.serverId;
        r.targetServerId = request.targetServerId;
        r.targetFolder = request.targetFolder;
        r.fromList = request.list != nullptr;
        r.firstItem = request.firstItem;
        // Names are copied out as strings because the request carries pointers to rows, which need
        // not outlive this call.
        for (const CRow* row : request.rows) {
            if (const auto* file = dynamic_cast<const CRowFiles*>(row))
                r.rowNames.push_back(file->GetName().GetText());
            else if (const auto* external = dynamic_cast<const CRowExternalFile*>(row))
                r.rowNames.push_back(external->GetFileName());
        }
        // `dynamic_cast` on a null pointer gives null, so a request without a target needs no
        // check of its own.
        if (const auto* target = dynamic_cast<const CRowFiles*>(request.targetRow))
            r.targetRowName = target->GetName().GetText();
        r.files = request.files;
        r.archiveFile = request.archiveFile;
        recorded.push_back(r);
        return true;
    }
    std::vector<SRecordedClipboardRequest> recorded;
};

// Builds a seed record in which just the name and type vary; size and checksum are the same for
// every file. Tests that depend on a difference between files must get it from the type, as the
// overwrite cases do with a scene and an image.
kez::engine::NewFileRecord File(const std::string& name, std::uint16_t type)
{
    kez::engine::NewFileRecord file;
    file.name = name;
    file.type = type;
    file.size = 10;
    file.checksum = CCRC64(0x1234, 0x5678);
    return file;
}

// The application with the embedded server "Studio" logged in, a main frame whose explore
// frame holds the list, and a recording operations seam.
class ExploreViewClipboardTest : public kez::test::ShellAppTest
{
protected:
    // Runs in dependency order: the application starts first, the seams are in place before the
    // login, and the main frame is created after the server is attached. A failed ASSERT leaves
    // this method early and skips the test body, but GoogleTest still calls `TearDown`, which is
    // why that method checks what was really created.
    void SetUp() override
    {
        ShellAppTest::SetUp();
        ASSERT_TRUE(Start());
        // The values returned here and on the next line are the earlier seams, which `TearDown`
        // puts back.
        previousWindows = kez::explore::InstallExploreWindows();
        previousOperations = kez::explore::SetExploreOperations(&operations);
        KezAD::SetServerDirectory(&directory);
        ASSERT_TRUE(LogIn("Studio", studio));

        CVDBConstants::DBERROR error;
        // Opens a second way into the same server, next to the `CKezDbServer` made by `LogIn`.
        // `AddContainer` and `AddFiles` seed through this session and so do not pass through the
        // view under test.
        ASSERT_TRUE(kez::engine::ServerConnector::Connect("LOCALHOST", "Studio", kez::test::kPort, engine, error));
        kez::engine::SessionOpenRequest request;
        request.appName = "clipboard test";
        ASSERT_TRUE(engine->OpenSession(request, session, error));
        kez::engine::UserRecord user;
        ASSERT_TRUE(engine->Login(session, "Administrator", kez::test::kAdminPassword, user, error));

        mainFrame = new CMainFrame;
        ASSERT_TRUE(mainFrame->LoadMainFrame(IDR_MAINFRAME, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE));
        mainFrame->ShowWindow(SW_SHOW);
        explore = mainFrame->GetExploreFrame();
        ASSERT_NE(explore, nullptr);
        view = CVExploreView::GetFromFrame(explore);
        ASSERT_NE(view, nullptr);
        // The clipboard belongs to the whole process, so content from an earlier test could
        // otherwise satisfy a check in this one.
        QGuiApplication::clipboard()->clear();
    }

    // Undoes `SetUp` even when that stopped halfway. The drag hook goes first because it may hold
    // references to locals of the finished test body.
    void TearDown() override
    {
        ::SetDragHook(nullptr);
        ::SetMouseKeyStateOverride(std::nullopt);
        QGuiApplication::clipboard()->clear();
        // The session has to be closed while the engine still exists, so the reset comes after
        // this.
        if (engine && session)
            engine->CloseSession(session, true);
        engine.reset();
        // The main frame detaches and deletes every logged-in server as it goes.
        if (mainFrame) {
            // Destroying the frame deletes the server objects that `connections` still points to.
            // `release()` then gives up the pointers without deleting; without it the `clear()` at
            // the end would delete them a second time.
            mainFrame->DestroyWindow();
            for (auto& connection : connections)
                connection.release();
        } else {
            // With no main frame nobody else has deleted the servers. They are taken out of the
            // registry here while the objects still exist, since the display name is read from the
            // object, and are deleted by `connections.clear()` below.
            for (auto& connection : connections)
                CKezDbServers::Instance()->UnregisterServer(CKezDbServerBase::GetDisplayName(connection.get()));
        }
        // The recorder and the directory are members of this fixture, so the global pointers to
        // them must be replaced before the fixture is destroyed.
        kez::explore::SetExploreOperations(previousOperations);
        KezAD::SetServerDirectory(nullptr);
        kez::shell::SetExploreWindows(previousWindows);
        ShellAppTest::TearDown();
        // After the main-frame path this removes null pointers; after the other path it deletes
        // the servers, once the base class has shut down.
        connections.clear();
    }

    // Creates an embedded server, connects and logs in, registers it with the application and
    // attaches its data. On success `id` holds the server's number and `connections` owns the
    // object; on failure the result is false and the object is not added to `connections`.
    bool LogIn(const char* name, std::uint16_t& id)
    {
        CVDBConstants::DBERROR error;
        if (!kez::engine::ServerConnector::CreateServer(
                {"LOCALHOST", name, kez::test::kPort, kez::test::kAdminPassword}, error))
            return false;
        auto connection = std::make_unique<CKezDbServer>(
            L"", L"", 0, CKezDbI::ePriorityHigh, L"NULL", CKezDbI::eAccessReadWrite,
            static_cast<CKezDbI::eReceiveNotification>(kLoginMask), L"NULL", 15000, true);
        if (!connection->OpenServerAny(Wide(name), L"localhost", kez::test::kPort) ||
            !connection->DoLogin(L"Administrator", Wide(kez::test::kAdminPassword)))
            return false;
        // The new id is read from the end of `frame.attached`, so exactly one entry must have been
        // added. Without the size check, `back()` could return the id of a server that was
        // attached earlier.
        const std::size_t before = frame.attached.size();
        if (!app->AddToAvailableServers(connection.get(), false) || frame.attached.size() != before + 1)
            return false;
        id = frame.attached.back();
        if (!KezServerData::AttachServer(*connection, id))
            return false;
        connections.push_back(std::move(connection));
        return true;
    }

    // The display name is what clipboard data carries as its source, so tests compare with it or
    // build data from it instead of using the plain "Studio".
    std::wstring NameOf(std::uint16_t id) const
    {
        return CKezDbServerBase::GetDisplayName(CKezDbServers::Instance()->GetServer(id));
    }

    // A null `parent` places the container at the server's top level. EXPECT is used because
    // GoogleTest's ASSERT macros need a function returning void; a failure is therefore reported
    // but the test goes on with the returned id.
    CUUID AddContainer(const CUUID& parent, const std::string& name, std::uint16_t type = 1)
    {
        CVDBConstants::DBERROR error;
        CUUID uuid;
        EXPECT_TRUE(engine->AddContainer(session, parent, name, type, uuid, error)) << error.GetText();
        return uuid;
    }

    void AddFiles(const CUUID& folder, const std::vector<kez::engine::NewFileRecord>& files)
    {
        CVDBConstants::DBERROR error;
        std::vector<CUUID> uuids;
        EXPECT_TRUE(engine->AddFiles(session, folder, files, uuids, error)) << error.GetText();
    }

    // Shows `folder` in the list and waits for its rows. Server id 0 means "Studio", and a null
    // folder means the server's root. Call it again after seeding or switching folders, as the
    // other helpers look only at rows now in the list.
    bool Load(const CUUID& folder, std::uint16_t server = 0)
    {
        view->LoadInternal(server ? server : studio, folder, true, false, false, 4, 4);
        return WaitForLoad();
    }
    bool WaitForLoad()
    {
        // Idle processing is called by hand in each pass before the loading state is checked,
        // since no regular application loop is running here to do it.
        return RunLoopUntil(
            [this] {
                app->OnIdle(0);
                return !view->IsLoading();
            },
            20000);
    }

    CVListCtrl& List() { return view->GetListCtrl(); }
    // Finds the first `CRowFiles` row with exactly this name, or gives -1. Indexes are looked up
    // afresh for each use, so tests do not depend on the sort order.
    int IndexOf(const std::wstring& name)
    {
        for (int i = 0; i < List().GetItemCount(); ++i) {
            const auto* row = dynamic_cast<const CRowFiles*>(List().GetRowAt(static_cast<std::uint64_t>(i)));
            if (row && row->GetName().GetText() == name)
                return i;
        }
        return -1;
    }
    // Null when the name is not in the list. `FilesBytes` and the delete test dereference the
    // result directly, so they need the folder loaded first.
    CRowFiles* RowOf(const std::wstring& name)
    {
        const int index = IndexOf(name);
        return index < 0 ? nullptr : dynamic_cast<CRowFiles*>(List().GetRowAt(static_cast<std::uint64_t>(index)));
    }
    // Replaces the selection; an empty list of names just clears it. Each name must be in the
    // list: `IndexOf` gives -1 for a missing one, and to `SetItemState` item -1 means all rows.
    void Select(const std::vector<std::wstring>& names)
    {
        // Item -1 addresses every row, so this drops the old selection before the new one is
        // built.
        List().SetItemState(-1, 0, LVIS_SELECTED);
        for (const std::wstring& name : names)
            List().SetItemState(IndexOf(name), LVIS_SELECTED, LVIS_SELECTED);
    }
    // Sends a key the way a user would, through the focused widget, so the view's own key handling
    // is part of the test.
    void Press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QWidget* widget = List().GetWidget();
        widget->activateWindow();
        widget->setFocus();
        // `focusWidget()` is null when no window of the application is active, which can happen on
        // a headless platform; the key then goes straight to the list.
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : widget, key, modifiers);
    }
    // `SendMessage` returns after the handler has run, so the recorder can be checked on the next
    // line.
    void Command(UINT id) { view->SendMessage(WM_COMMAND, MAKEWPARAM(id, 0), 0); }

    // What the clipboard holds as "KezFiles", read whole; false when it holds none.
    static bool ClipboardFiles(ClipboardUtility::CClipboardKezFiles& object)
    {
        COleDataObject data;
        return ClipboardUtility::ReadFromClipboard(data, object, true);
    }
    // Puts arbitrary bytes under a format name, which lets tests present data that the application
    // would not write itself. The clipboard takes ownership of `data`, so it is not deleted here.
    static void PutBytes(const QString& mime, const QByteArray& bytes)
    {
        auto* data = new QMimeData;
        data->setData(mime, bytes);
        QGuiApplication::clipboard()->setMimeData(data);
    }

    // A "KezFiles" object of the rows, with the server name and header, as its bytes.
    QByteArray FilesBytes(const std::wstring& source, DWORD header, const std::vector<std::wstring>& names,
                          bool archive = false)
    {
        // `header` is the operation code: 0 for a drag, 1 for move, 2 for copy, 3 for link. With
        // `archive` set, `source` is the path of an archive file instead of a server name.
        ClipboardUtility::CClipboardKezFiles object(source, header, archive);
        for (const std::wstring& name : names)
            object.AddRow(*RowOf(name));
        const std::vector<std::uint8_t> bytes = ClipboardUtility::WriteToBytes(object);
        // This `QByteArray` constructor copies the data, so the local vector may go away on
        // return.
        return QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
    }

    // Writes a small real file and returns its path. `HOME` must be set. The temporary stream is
    // closed at the end of its statement, so the file is complete before the path is used.
    std::string TempFile(const std::string& name)
    {
        const std::string path = std::string(std::getenv("HOME")) + "/" + name;
        std::ofstream(path) << "content";
        return path;
    }

    kez::shell::IExploreWindows* previousWindows = nullptr;
    kez::explore::IExploreOperations* previousOperations = nullptr;
    CRecordingClipboardOperations operations;
    // Rows read from the clipboard find their server by its name.
    kez::shell::CServerDirectoryOfServers directory;
    // Owns the servers until a main frame takes over their deletion; see `TearDown`.
    std::vector<std::unique_ptr<CKezDbServer>> connections;
    std::uint16_t studio = 0;
    std::shared_ptr<kez::engine::IServerEngine> engine;
    kez::engine::SessionId session = 0;
    // Not owned through this pointer: `TearDown` ends the frame with `DestroyWindow`. It stays
    // null if `SetUp` stopped early, and `TearDown` chooses its path by that.
    CMainFrame* mainFrame = nullptr;
    CVExploreFrame* explore = nullptr;
    CVExploreView* view = nullptr;
    kez::test::TestServerRoot root{"naming"};
};

// The name under which "KezFiles" data lies on the Qt clipboard. It has to match the application's
// own format name, or the refusal tests would pass merely because the data was not recognised.
const QString kKezFilesMime = QStringLiteral("application/x-kez-KezFiles");

// Presses each key for the same two files and reads the clipboard back: Ctrl+C gives code 2,
// Ctrl+X gives 1 and Ctrl+Y gives 3.
TEST_F(ExploreViewClipboardTest, CutCopyAndLinkKeysPutTheSelectionWithItsHeader)
{
    const CUUID folder = AddContainer(CUUID(), "shots");
    AddContainer(folder, "sub");
    AddFiles(folder, {File("a.scn", kTypeScene), File("b.png", kTypeImage)});
    ASSERT_TRUE(Load(folder));

    struct SCase
    {
        Qt::Key key;
        DWORD header;
    };
    for (const SCase c : {SCase{Qt::Key_C, 2}, SCase{Qt::Key_X, 1}, SCase{Qt::Key_Y, 3}}) {
        SCOPED_TRACE(c.key);
        // Cleared in each round so that a key which does nothing cannot pass on the data of the
        // round before.
        QGuiApplication::clipboard()->clear();
        Select({L"a.scn", L"b.png"});
        Press(c.key, Qt::ControlModifier);
        ClipboardUtility::CClipboardKezFiles pasted;
        ASSERT_TRUE(ClipboardFiles(pasted));
        EXPECT_EQ(pasted.GetOperationCode(), c.header);
        EXPECT_EQ(pasted.GetSourceText(), NameOf(studio));
        ASSERT_EQ(pasted.GetRows().size(), 2u);
        // The folder id has to survive the trip through the stream, because a row read back is no
        // longer tied to the list it came from.
        for (const CRow* row : pasted.GetRows())
            EXPECT_EQ(dynamic_cast<const CRowFiles*>(row)->GetFolderUUID(), folder);
    }

    // A link of a folder is no link: the key puts nothing up.
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    // One folder among the selected rows is enough to refuse the link, even though "a.scn" alone
    // could be linked.
    Select({L"a.scn", L"sub"});
    Press(Qt::Key_Y, Qt::ControlModifier);
    // Both checks are needed: the old text is still there, and no "KezFiles" data was added beside
    // it.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("before"));
    EXPECT_FALSE(ClipboardUtility::IsFormatOnClipboard(ClipboardUtility::GetFormatKezFiles()));
}

// Puts rows up in one folder and pastes them in another. The code alone selects the operation: 1
// opens a move, 2 a duplicate and 3 a link, each with the folder now shown as target.
TEST_F(ExploreViewClipboardTest, PastingRowsOfTheSameServerOpensTheCopyWorkerOfTheHeader)
{
    const CUUID from = AddContainer(CUUID(), "from");
    const CUUID to = AddContainer(CUUID(), "to");
    AddFiles(from, {File("a.scn", kTypeScene), File("b.scn", kTypeScene)});
    struct SCase
    {
        DWORD header;
        EExploreOperation operation;
    };
    for (const SCase c : {SCase{1, EExploreOperation::eMove}, SCase{2, EExploreOperation::eDuplicate},
                          SCase{3, EExploreOperation::eLink}}) {
        SCOPED_TRACE(c.header);
        // Each round starts again in `from`, since the round before ended in `to`. The files are
        // still there after the move round because the recorder moves nothing.
        ASSERT_TRUE(Load(from));
        Select({L"a.scn", L"b.scn"});
        ASSERT_TRUE(view->PutSelectionOnClipboard(c.header));
        ASSERT_TRUE(Load(to));
        operations.recorded.clear();
        Press(Qt::Key_V, Qt::ControlModifier);
        ASSERT_EQ(operations.recorded.size(), 1u);
        const SRecordedClipboardRequest& r = operations.recorded.front();
        EXPECT_EQ(r.operation, c.operation);
        EXPECT_EQ(r.serverId, studio);
        EXPECT_EQ(r.targetServerId, studio);
        EXPECT_EQ(r.targetFolder, to);
        EXPECT_EQ(r.rowNames, (std::vector<std::wstring>{L"a.scn", L"b.scn"}));
    }
    EXPECT_EQ(view->GetPasteOffer().kind, CVExploreView::EPasteKind::eFiles);

    // Rows put up for a drag, or of a server not logged in, paste nothing.
    ASSERT_TRUE(Load(from));
    // Both byte strings are built from the row in the loaded `from` folder. The first has code 0,
    // which a normal paste does not accept although the right-drop commands do; the second has a
    // valid copy code but a source name that matches no server.
    for (const QByteArray& bytes : {FilesBytes(NameOf(studio), 0, {L"a.scn"}), FilesBytes(L"Nowhere", 2, {L"a.scn"})}) {
        PutBytes(kKezFilesMime, bytes);
        operations.recorded.clear();
        view->DoPaste();
        EXPECT_TRUE(operations.recorded.empty());
    }
}

// Across servers only a copy is possible, and it opens a direct deploy. Move and link end in a
// message box with no request recorded.
TEST_F(ExploreViewClipboardTest, PastingFromAnotherServerDuplicatesAndRefusesMoveAndLink)
{
    std::uint16_t backup = 0;
    ASSERT_TRUE(LogIn("Backup", backup));
    const CUUID from = AddContainer(CUUID(), "from");
    AddFiles(from, {File("a.scn", kTypeScene), File("b.scn", kTypeScene)});
    ASSERT_TRUE(Load(from));
    struct SCase
    {
        DWORD header;
        std::vector<std::wstring> rows;
        const wchar_t* message; // null: the deploy direct copy opens
    };
    // The wording follows the number of rows, not the operation: one row gives "The file ... is",
    // two rows give "The files ... are".
    const SCase cases[] = {
        {1, {L"a.scn"}, L"The file on the clipboard is from another server."},
        {3, {L"a.scn", L"b.scn"}, L"The files on the clipboard are from another server."},
        {2, {L"a.scn", L"b.scn"}, nullptr},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.header);
        // The previous round left the list showing "Backup", so the source folder has to be loaded
        // again before rows can be selected.
        ASSERT_TRUE(Load(from));
        Select(c.rows);
        ASSERT_TRUE(view->PutSelectionOnClipboard(c.header));
        // The null id is the top level of "Backup", which is accepted as a target for server rows.
        ASSERT_TRUE(Load(CUUID(), backup));
        // Created after the loads, so it counts just the boxes raised by this paste.
        kez::test::MessageBoxResponder boxes;
        operations.recorded.clear();
        Press(Qt::Key_V, Qt::ControlModifier);
        if (c.message) {
            EXPECT_TRUE(operations.recorded.empty());
            ASSERT_EQ(boxes.Count(), 1u);
            EXPECT_EQ(boxes.Last().text, std::wstring(c.message) +
                                             L"\nIt is not possible to link or move files from one server to another.");
        } else {
            EXPECT_EQ(boxes.Count(), 0u);
            ASSERT_EQ(operations.recorded.size(), 1u);
            EXPECT_EQ(operations.recorded[0].operation, EExploreOperation::eDeployDirectCopy);
            // `serverId` names the server the rows come from and `targetServerId` the one shown
            // when pasting; in the same-server test the two are equal.
            EXPECT_EQ(operations.recorded[0].serverId, studio);
            EXPECT_EQ(operations.recorded[0].targetServerId, backup);
            EXPECT_EQ(operations.recorded[0].rowNames, c.rows);
        }
    }
}

// Feeds broken or unusable data to both ways of taking the clipboard. Each case must end with no
// request and no message box, and a complete stream at the end proves that the setup itself can
// paste.
TEST_F(ExploreViewClipboardTest, ClipboardDataThatDoesNotDecodeIsRefused)
{
    const CUUID folder = AddContainer(CUUID(), "folder");
    AddFiles(folder, {File("a.scn", kTypeScene), File("b.scn", kTypeScene)});
    ASSERT_TRUE(Load(folder));
    const QByteArray valid = FilesBytes(NameOf(studio), 2, {L"a.scn", L"b.scn"});
    // A row without identifier stands for the server's top level.
    ClipboardUtility::CClipboardKezFiles topLevel(NameOf(studio), 1, false);
    // The row is well formed and names a server that is logged in, so it is its null id alone that
    // makes the paste unacceptable.
    topLevel.AddRow(CRowFiles(studio, CUUID(), L"top", CRowFiles::kTypeProject, 0, false));
    const std::vector<std::uint8_t> topBytes = ClipboardUtility::WriteToBytes(topLevel);
    // Builds the first 12 bytes of a stream, low byte first: four for the operation code and eight
    // for the row count. `header(2, 2)` gives 02 00 00 00 followed by 02 and seven zero bytes.
    auto header = [](std::uint32_t operation, std::uint64_t count) {
        QByteArray bytes;
        for (int i = 0; i < 4; ++i)
            bytes.append(static_cast<char>((operation >> (8 * i)) & 0xFF));
        for (int i = 0; i < 8; ++i)
            bytes.append(static_cast<char>((count >> (8 * i)) & 0xFF));
        return bytes;
    };
    struct SCase
    {
        const char* name;
        QString mime;
        QByteArray bytes;
    };
    // The cuts fall at different depths. `left(7)` keeps the code and three of the eight count
    // bytes; dropping 9 bytes from `valid` keeps the header but breaks the rows. The large counts
    // announce rows that do not follow, so a reader must not reserve memory by the count alone.
    // The garbage length of 24 includes the literal's closing null byte.
    const SCase cases[] = {
        {"empty", kKezFilesMime, QByteArray()},
        {"garbage", kKezFilesMime, QByteArray("\x01\x02\x03 not a stream at all", 24)},
        {"header cut short", kKezFilesMime, header(2, 2).left(7)},
        {"rows cut short", kKezFilesMime, valid.left(valid.size() - 9)},
        {"count without rows", kKezFilesMime, header(2, 2)},
        {"count beyond any size", kKezFilesMime, header(2, 0xFFFFFFFFFFFFull)},
        {"archives garbage", QStringLiteral("application/x-kez-KezArchives"), header(0, 0x7FFFFFFFull)},
        {"the top level", kKezFilesMime,
         QByteArray(reinterpret_cast<const char*>(topBytes.data()), static_cast<qsizetype>(topBytes.size()))},
        {"files of a far host", QStringLiteral("text/uri-list"), QByteArray("http://example.invalid/a.png\r\n")},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        PutBytes(c.mime, c.bytes);
        kez::test::MessageBoxResponder boxes;
        operations.recorded.clear();
        view->DoPaste();
        // The right-drop command reads the same clipboard by another route, so it has to refuse
        // the data as well.
        view->OnPopupLcFoldersAndFilesRightDrag(CVExploreView::kCmdLinkHere);
        EXPECT_TRUE(operations.recorded.empty());
        EXPECT_EQ(boxes.Count(), 0u);
    }
    // The same stream whole is taken.
    PutBytes(kKezFilesMime, valid);
    view->DoPaste();
    // Counts on the loop above having left the recorder empty, as it is not cleared again here.
    ASSERT_EQ(operations.recorded.size(), 1u);
    EXPECT_EQ(operations.recorded[0].rowNames.size(), 2u);
}

// Covers three sources that become imports: desktop files, rows taken out of an archive, and whole
// archives.
TEST_F(ExploreViewClipboardTest, FilesOfTheDesktopAndArchivesPasteAsImports)
{
    const CUUID folder = AddContainer(CUUID(), "folder");
    AddFiles(folder, {File("a.scn", kTypeScene)});
    const std::string image = TempFile("photo.png");
    // Ownership passes to the clipboard with `setMimeData`, so the object must not be deleted or
    // used afterwards.
    auto* files = new QMimeData;
    files->setUrls({QUrl::fromLocalFile(QString::fromStdString(image))});
    QGuiApplication::clipboard()->setMimeData(files);

    // At a server's root nothing is imported.
    ASSERT_TRUE(Load(CUUID()));
    // The offer and the paste are checked separately, because the offer describes what is possible
    // while `DoPaste` has to refuse by itself.
    EXPECT_EQ(view->GetPasteOffer().kind, CVExploreView::EPasteKind::eNone);
    view->DoPaste();
    EXPECT_TRUE(operations.recorded.empty());

    // The clipboard is unchanged since the root was shown; the loaded folder is what turns the
    // same data into an import.
    ASSERT_TRUE(Load(folder));
    EXPECT_EQ(view->GetPasteOffer().kind, CVExploreView::EPasteKind::eExternalFiles);
    Press(Qt::Key_V, Qt::ControlModifier);
    ASSERT_EQ(operations.recorded.size(), 1u);
    EXPECT_EQ(operations.recorded[0].operation, EExploreOperation::eImportExternalFiles);
    EXPECT_EQ(operations.recorded[0].targetFolder, folder);
    EXPECT_EQ(operations.recorded[0].files, std::vector<std::wstring>{Wide(image)});

    // Rows out of an archive: only while the archive exists.
    const std::string archive = TempFile("export.kza");
    for (const bool exists : {true, false}) {
        SCOPED_TRACE(exists);
        // With the archive flag set, the source text is read as a file path. The ".gone" path is
        // never created, so the second round differs from the first just in the missing file.
        PutBytes(kKezFilesMime, FilesBytes(Wide(exists ? archive : archive + ".gone"), 2, {L"a.scn"}, true));
        operations.recorded.clear();
        view->DoPaste();
        if (!exists) {
            EXPECT_TRUE(operations.recorded.empty());
            continue;
        }
        // The offer carries the bare file name, while the recorded request below carries the full
        // path.
        EXPECT_EQ(view->GetPasteOffer().archiveFileName, L"export.kza");
        ASSERT_EQ(operations.recorded.size(), 1u);
        EXPECT_EQ(operations.recorded[0].operation, EExploreOperation::eArchiveImport);
        EXPECT_EQ(operations.recorded[0].archiveFile, Wide(archive));
        EXPECT_EQ(operations.recorded[0].targetFolder, folder);
        EXPECT_EQ(operations.recorded[0].rowNames, std::vector<std::wstring>{L"a.scn"});
    }

    // A whole archive: the first one named, as one placeholder row for its root.
    ClipboardUtility::CClipboardKezArchives archives;
    archives.AddRow(CRowExternalFile(Wide(archive)));
    // The second archive exists on disk too, so its absence from the request shows that the order
    // decides and not a missing file.
    archives.AddRow(CRowExternalFile(Wide(TempFile("second.kza"))));
    const std::vector<std::uint8_t> bytes = ClipboardUtility::WriteToBytes(archives);
    PutBytes(QStringLiteral("application/x-kez-KezArchives"),
             QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size())));
    EXPECT_EQ(view->GetPasteOffer().kind, CVExploreView::EPasteKind::eArchive);
    operations.recorded.clear();
    view->DoPaste();
    ASSERT_EQ(operations.recorded.size(), 1u);
    EXPECT_EQ(operations.recorded[0].operation, EExploreOperation::eArchiveImport);
    EXPECT_EQ(operations.recorded[0].archiveFile, Wide(archive));
    EXPECT_EQ(operations.recorded[0].targetFolder, folder);
    // The placeholder has an empty name; the vector must hold that one entry and not be empty.
    EXPECT_EQ(operations.recorded[0].rowNames, std::vector<std::wstring>{L""});
}

// Checks that the modifiers held with Del pick the delete mode, and that the menu commands end in
// the same requests.
TEST_F(ExploreViewClipboardTest, DeleteKeysGiveTheirModesForTheSelection)
{
    const CUUID folder = AddContainer(CUUID(), "folder");
    AddFiles(folder, {File("a.scn", kTypeScene), File("b.scn", kTypeScene)});
    ASSERT_TRUE(Load(folder));
    struct SCase
    {
        const char* name;
        Qt::KeyboardModifiers modifiers;
        EExploreOperation operation;
    };
    // Alt has no mode of its own and gives the plain delete. Ctrl+Shift is a separate mode, not
    // one of the two single-modifier modes.
    const SCase cases[] = {
        {"Del", Qt::NoModifier, EExploreOperation::eDelete},
        {"Shift+Del", Qt::ShiftModifier, EExploreOperation::eDeletePhysically},
        {"Ctrl+Del", Qt::ControlModifier, EExploreOperation::eDeleteEverywhereElse},
        {"Ctrl+Shift+Del", Qt::ControlModifier | Qt::ShiftModifier, EExploreOperation::eDeleteWithAllReferences},
        {"Alt+Del", Qt::AltModifier, EExploreOperation::eDelete},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        Select({L"b.scn"});
        operations.recorded.clear();
        kez::test::MessageBoxResponder boxes;
        Press(Qt::Key_Delete, c.modifiers);
        ASSERT_EQ(operations.recorded.size(), 1u);
        EXPECT_EQ(operations.recorded[0].operation, c.operation);
        EXPECT_EQ(operations.recorded[0].serverId, studio);
        EXPECT_TRUE(operations.recorded[0].fromList);
        // The request also says where in the list the deletion begins, here the index of the one
        // selected row.
        EXPECT_EQ(operations.recorded[0].firstItem, IndexOf(L"b.scn"));
        // The view asks nothing itself; a box would show up in this count.
        EXPECT_EQ(boxes.Count(), 0u);
    }
    // The worker learns the folder each row leaves.
    EXPECT_EQ(RowOf(L"b.scn")->GetFolderUUID(), folder);

    // The menu's commands take the same way; nothing without a selection.
    operations.recorded.clear();
    // The selection of "b.scn" from the last round is still in place, since the recorder deleted
    // nothing.
    Command(CVExploreView::kCmdDeleteWithAllReferences);
    ASSERT_EQ(operations.recorded.size(), 1u);
    EXPECT_EQ(operations.recorded[0].operation, EExploreOperation::eDeleteWithAllReferences);
    Select({});
    operations.recorded.clear();
    Command(CVExploreView::kCmdDelete);
    EXPECT_TRUE(operations.recorded.empty());
}

// Exercises the commands of the right-drop menu. Rows set as pending external files are used
// first; with none pending, the command works on the server rows from the clipboard.
TEST_F(ExploreViewClipboardTest, RightDropCommandsTakeThePendingRowsOrTheClipboard)
{
    const CUUID folder = AddContainer(CUUID(), "folder");
    const CUUID sub = AddContainer(folder, "sub");
    AddFiles(folder, {File("a.scn", kTypeScene), File("b.scn", kTypeScene), File("c.png", kTypeImage)});
    ASSERT_TRUE(Load(folder));
    const std::string dropped = TempFile("dropped.png");
    CRowExternalFile external(Wide(dropped));
    CRowExternalFile* const entries[] = {&external};

    // External files go into the highlighted folder, else into the shown one.
    for (const bool onSub : {true, false}) {
        SCOPED_TRACE(onSub);
        // The second argument is the highlighted row's index; -1 means none, and the import then
        // goes to the shown folder.
        view->SetPendingExternalFiles(entries, onSub ? IndexOf(L"sub") : -1);
        EXPECT_EQ(view->GetPendingDropCount(), 1u);
        operations.recorded.clear();
        Command(CVExploreView::kCmdLinkHere);
        // Cancel after a chosen command must add nothing: the count stays at 1, and the pending
        // rows and the highlight are back at 0 and -1.
        Command(CVExploreView::kCmdCancelDrop);
        ASSERT_EQ(operations.recorded.size(), 1u);
        EXPECT_EQ(operations.recorded[0].operation, EExploreOperation::eImportExternalFiles);
        EXPECT_EQ(operations.recorded[0].targetFolder, onSub ? sub : folder);
        EXPECT_EQ(operations.recorded[0].files, std::vector<std::wstring>{Wide(dropped)});
        EXPECT_EQ(view->GetPendingDropCount(), 0u);
        EXPECT_EQ(view->GetPendingDropIndex(), -1);
    }
    // Cancel drops the pending rows and starts nothing.
    view->SetPendingExternalFiles(entries, IndexOf(L"sub"));
    operations.recorded.clear();
    Command(CVExploreView::kCmdCancelDrop);
    EXPECT_TRUE(operations.recorded.empty());
    EXPECT_EQ(view->GetPendingDropCount(), 0u);

    // Server rows from the clipboard: the mode follows the command; one file onto another
    // file of its type overwrites it, onto a file of another type nothing happens.
    struct SCase
    {
        const char* name;
        UINT command;
        std::wstring dragged;
        const wchar_t* onto;         // null: the shown folder
        EExploreOperation operation; // eCount: nothing
    };
    // The row under the drop matters as much as the command. Link onto "sub" or the open folder
    // would link, but link of "a.scn" onto "b.scn" overwrites because both are scenes. Onto
    // "c.png" the types differ, and onto "a.scn" the source and target are one file, so nothing is
    // recorded.
    const SCase cases[] = {
        {"link", CVExploreView::kCmdLinkHere, L"a.scn", nullptr, EExploreOperation::eLink},
        {"move", CVExploreView::kCmdMoveHere, L"a.scn", L"sub", EExploreOperation::eMove},
        {"duplicate", CVExploreView::kCmdDuplicateHere, L"a.scn", nullptr, EExploreOperation::eDuplicate},
        {"references", CVExploreView::kCmdDuplicateWithReferencesHere, L"a.scn", nullptr,
         EExploreOperation::eDuplicateAllReferences},
        {"overwrite", CVExploreView::kCmdLinkHere, L"a.scn", L"b.scn", EExploreOperation::eOverwriteFile},
        {"other type", CVExploreView::kCmdLinkHere, L"a.scn", L"c.png", EExploreOperation::eCount},
        {"onto itself", CVExploreView::kCmdLinkHere, L"a.scn", L"a.scn", EExploreOperation::eCount},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Code 0 marks the rows as dragged, leaving the mode to the command.
        PutBytes(kKezFilesMime, FilesBytes(NameOf(studio), 0, {c.dragged}));
        // The empty list leaves no external files pending, so the command turns to the clipboard;
        // the index still sets the highlight.
        view->SetPendingExternalFiles({}, c.onto ? IndexOf(c.onto) : -1);
        operations.recorded.clear();
        Command(c.command);
        if (c.operation == EExploreOperation::eCount) {
            EXPECT_TRUE(operations.recorded.empty());
            continue;
        }
        ASSERT_EQ(operations.recorded.size(), 1u);
        const SRecordedClipboardRequest& r = operations.recorded[0];
        EXPECT_EQ(r.operation, c.operation);
        EXPECT_EQ(r.serverId, studio);
        EXPECT_EQ(r.rowNames, std::vector<std::wstring>{c.dragged});
        // An overwrite is identified by its target row, the other modes by their target folder:
        // "sub" when dropped onto it, else the shown folder.
        if (c.operation == EExploreOperation::eOverwriteFile)
            EXPECT_EQ(r.targetRowName, c.onto);
        else
            EXPECT_EQ(r.targetFolder, c.onto ? sub : folder);
    }
}

// A left drop has no menu, so the point alone decides the target: a folder under it takes the
// files, and a file or empty space gives the shown folder.
TEST_F(ExploreViewClipboardTest, ALeftDropOfDesktopFilesImportsIntoTheFolderUnderThePoint)
{
    const CUUID folder = AddContainer(CUUID(), "folder");
    const CUUID sub = AddContainer(folder, "sub");
    AddFiles(folder, {File("a.scn", kTypeScene)});
    ASSERT_TRUE(Load(folder));
    const std::string dropped = TempFile("dropped.png");
    CRowExternalFile external(Wide(dropped));
    CRowExternalFile* const entries[] = {&external};
    // The hidden frame never laid the list out; it needs a size to be hit.
    List().GetWidget()->resize(600, 400);
    // Lets the resize take effect before row rectangles are read.
    QCoreApplication::processEvents();
    // Gives a point on the named row: 8 to the right of its left edge, and halfway between top and
    // bottom. The row must be in the list.
    auto centre = [this](const wchar_t* name) {
        RECT rect{};
        EXPECT_TRUE(List().GetItemRect(IndexOf(name), &rect, LVIR_BOUNDS));
        // Inside the first column: the list may be narrower than all its columns.
        return CPoint(rect.left + 8, (rect.top + rect.bottom) / 2);
    };
    struct SCase
    {
        const char* name;
        CPoint point;
        CUUID target;
    };
    // The last point lies at y 2000, far below the list's height of 400, so it hits no row.
    const SCase cases[] = {
        {"on a folder", centre(L"sub"), sub},
        {"on a file", centre(L"a.scn"), folder},
        {"below the rows", CPoint(5, 2000), folder},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        operations.recorded.clear();
        view->ImportExternalFilesAtPoint(entries, c.point);
        ASSERT_EQ(operations.recorded.size(), 1u);
        EXPECT_EQ(operations.recorded[0].operation, EExploreOperation::eImportExternalFiles);
        EXPECT_EQ(operations.recorded[0].targetFolder, c.target);
        EXPECT_EQ(operations.recorded[0].serverId, studio);
    }
}

// A drag with the right button leaves its rows on the clipboard for the drop menu, and the closing
// notice removes them. A left drag must not touch the clipboard at all.
TEST_F(ExploreViewClipboardTest, AfterARightButtonDragTheClipboardIsEmptyAndALeftDragKeepsIt)
{
    const CUUID folder = AddContainer(CUUID(), "folder");
    AddFiles(folder, {File("a.scn", kTypeScene)});
    ASSERT_TRUE(Load(folder));
    Select({L"a.scn"});
    for (const DWORD button : {static_cast<DWORD>(MK_LBUTTON), static_cast<DWORD>(MK_RBUTTON)}) {
        SCOPED_TRACE(button);
        QGuiApplication::clipboard()->setText(QStringLiteral("before"));
        ::SetMouseKeyStateOverride(button);
        // The hook below writes to this local by reference, so it is valid for this round alone;
        // the next round installs its own hook and `TearDown` removes the last one.
        std::size_t dragged = 0;
        ::SetDragHook([&](const ::DragRequest& request) {
            // Reads the data as a drop target would. `dragged` is set only if the stream decodes
            // and carries the drag code 0, so the count of 1 checked later proves both.
            COleDataObject data(request.data);
            ClipboardUtility::CClipboardKezFiles object;
            if (ClipboardUtility::ReadFromDataObject(data, object, true) && object.GetOperationCode() == 0)
                dragged = object.GetRows().size();
            // Reports that no target took the drop, so the drag ends without an effect.
            return DROPEFFECT_NONE;
        });
        view->BeginDragSelection(button == MK_RBUTTON);
        EXPECT_EQ(dragged, 1u);
        if (button == MK_LBUTTON) {
            EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("before"));
            continue;
        }
        // The right-drag menu's notice clears what the drag left.
        EXPECT_TRUE(ClipboardUtility::IsFormatOnClipboard(ClipboardUtility::GetFormatKezFiles()));
        Command(CVExploreView::kCmdCancelDrop);
        EXPECT_FALSE(ClipboardUtility::IsFormatOnClipboard(ClipboardUtility::GetFormatKezFiles()));
    }
    // A cut the user made is no drag's leftover: the notice leaves it.
    ASSERT_TRUE(view->PutSelectionOnClipboard(ClipboardUtility::kOperationMove));
    // The same notice now finds rows put up by a cut, which must stay; the view therefore has to
    // tell the two apart by more than the clipboard format.
    Command(CVExploreView::kCmdCancelDrop);
    EXPECT_TRUE(ClipboardUtility::IsFormatOnClipboard(ClipboardUtility::GetFormatKezFiles()));
}

// Both keyboard ways of asking for a context menu must open a popup while the list has the focus.
TEST_F(ExploreViewClipboardTest, TheMenuKeysOpenTheContextMenuOfTheFocusedList)
{
    const CUUID folder = AddContainer(CUUID(), "folder");
    AddFiles(folder, {File("a.scn", kTypeScene)});
    ASSERT_TRUE(Load(folder));
    List().GetWidget()->resize(600, 400);
    Select({L"a.scn"});
    struct SCase
    {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    };
    for (const SCase& c :
         {SCase{"application key", Qt::Key_Menu, Qt::NoModifier}, SCase{"Shift+F10", Qt::Key_F10, Qt::ShiftModifier}}) {
        SCOPED_TRACE(c.name);
        bool shown = false;
        // The menu runs its own loop; the timer closes it from inside.
        QTimer::singleShot(0, [&] {
            // Without a popup there is nothing to close and `shown` stays false, which fails the
            // check below.
            if (QWidget* popup = QApplication::activePopupWidget()) {
                shown = true;
                popup->close();
            }
        });
        // The timer has to be armed before this call, because the key press does not return until
        // the menu is closed.
        Press(c.key, c.modifiers);
        EXPECT_TRUE(shown);
    }
}

// Records which row's add-ons the view asks to show, each as "name|text".
class CRecordingAddOnsView : public kez::explore::IAssignedAddOnsView
{
public:
    void ShowAddOnsOfRow(CVExploreFrame*, const CRowFiles& row, const std::wstring& text) override
    {
        shown.push_back(row.GetName().GetText() + L"|" + text);
    }
    std::vector<std::wstring> shown;
};

// Checks the selection text for one row, all rows and none, and that add-ons are requested for the
// single row alone.
TEST_F(ExploreViewClipboardTest, TheSelectionCountShowsWithDigitGroupingAndOneRowItsAddOns)
{
    CRecordingAddOnsView addOns;
    // This seam is local to the test and not known to `TearDown`, so the earlier view is kept here
    // and put back below.
    kez::explore::IAssignedAddOnsView* const before = kez::explore::SetAssignedAddOnsView(&addOns);
    const CUUID folder = AddContainer(CUUID(), "many");
    std::vector<kez::engine::NewFileRecord> files;
    // 1234 files are enough to pass one thousand, so the grouping mark must appear: "1,234".
    for (int i = 0; i < 1234; ++i)
        files.push_back(File("f" + std::to_string(i) + ".scn", kTypeScene));
    AddFiles(folder, files);
    ASSERT_TRUE(Load(folder));
    List().SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
    EXPECT_EQ(view->GetSelectionText(), L"1 object selected");
    List().SetItemState(-1, LVIS_SELECTED, LVIS_SELECTED);
    EXPECT_EQ(view->GetSelectionText(), L"1,234 objects selected");
    List().SetItemState(-1, 0, LVIS_SELECTED);
    EXPECT_EQ(view->GetSelectionText(), L"");
    // Restored while `addOns` still exists, so that no global pointer to a dead local remains.
    kez::explore::SetAssignedAddOnsView(before);
    // Only the one selected row was shown; the whole selection and none were not.
    EXPECT_EQ(addOns.shown, std::vector<std::wstring>{L"f0.scn|"});
}

// Goes down and up the folder tree by mouse and keyboard. Unlike the other tests it opens the
// folder through the tree view instead of `Load`, so list and tree start at the same place.
TEST_F(ExploreViewClipboardTest, BackspaceEnterAndDoubleClickMoveThroughTheTree)
{
    const CUUID folder = AddContainer(CUUID(), "folder");
    const CUUID sub = AddContainer(folder, "sub");
    auto* tree = dynamic_cast<CVExploreViewServersAndFolders*>(CVExploreFrame::GetViewServersAndFolders(explore));
    ASSERT_NE(tree, nullptr);
    ASSERT_TRUE(tree->AttachServer(studio, false));
    // Selecting in the tree starts the list's loading, which is why the wait follows without a
    // call to `Load`.
    ASSERT_TRUE(tree->SelectFolderOrProject(studio, folder, nullptr, CUUID()));
    ASSERT_TRUE(WaitForLoad());
    ASSERT_EQ(view->GetCurrentFolder(), folder);

    // Builds by hand the notification a list control sends on a double click. `iItem` tells the
    // view which row was hit, and the local may be passed by address because `SendMessage` is
    // synchronous.
    NMITEMACTIVATE click;
    click.hdr.hwndFrom = List().GetSafeHwnd();
    click.hdr.idFrom = CVExploreView::kListId;
    click.hdr.code = NM_DBLCLK;
    click.iItem = IndexOf(L"sub");
    Select({L"sub"});
    view->SendMessage(WM_NOTIFY, CVExploreView::kListId, reinterpret_cast<LPARAM>(&click));
    ASSERT_TRUE(WaitForLoad());
    EXPECT_EQ(view->GetCurrentFolder(), sub);

    Press(Qt::Key_Backspace);
    ASSERT_TRUE(WaitForLoad());
    EXPECT_EQ(view->GetCurrentFolder(), folder);

    // Enter opens the one selected folder, but not right after a rename ended with Enter.
    Select({L"sub"});
    // Simulates an Enter that has just closed a name edit. The first Return is used up by clearing
    // this flag and the folder stays; the second one opens "sub".
    view->SetEnterEndedEdit(true);
    Press(Qt::Key_Return);
    // No load is expected here; the wait lets a wrongly started one finish before the folder is
    // compared.
    ASSERT_TRUE(WaitForLoad());
    EXPECT_EQ(view->GetCurrentFolder(), folder);
    EXPECT_FALSE(view->GetEnterEndedEdit());
    Press(Qt::Key_Return);
    ASSERT_TRUE(WaitForLoad());
    EXPECT_EQ(view->GetCurrentFolder(), sub);
}

} // namespace
