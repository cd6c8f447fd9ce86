/*
 * Drives the tree of servers and folders through its menu, commands, keys, mouse, clipboard and
 * right drops, against servers created for the test. CCommandTree overrides the hooks through
 * which the tree reaches its neighbours, and CRecordingTreeOperations copies each requested
 * operation instead of carrying it out. `connection` is the login the tree works with; `other` is
 * a second login that prepares folders and reads back what the server really holds. SetUp goes
 * from the server to the tree, and TearDown takes the tree away before the connections it uses.
 */
#include "ExploreTestIds.h"
#include "gui/explore/ExploreOperations.h"
#include "gui/explore/tree/ExploreViewServersAndFolders.h"

#include "base/abstractdata/RowExternalFile.h"
#include "base/platform/engine/core/ServerConnector.h"
#include "base/serverdata/ServerAttachment.h"
#include "base/servers/KezDbServer.h"
#include "base/servers/KezDbServers.h"
#include "gui/controls/ClipboardObjects.h"
#include "gui/controls/KezDragDrop.h"
#include "gui/login/AutoLoginServers.h"
#include "gui/platform/ui/Accelerators.h"
#include "gui/platform/ui/Menu.h"
#include "gui/platform/ui/Ole.h"
#include "gui/preferences/ServerTextColors.h"
#include "gui/shell/FakeExploreSearch.h"
#include "gui/shell/ShellAppFixture.h"
#include "support/TestServerRoot.h"
#include "support/UiTestSupport.h"

#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <QUrl>

#include "gui/shell/seams/ShellSeams.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace {

using kez::explore::EExploreOperation;
using kez::ui::test::RunLoopUntil;
using View = CVExploreViewServersAndFolders;

using kez::test::explore::kLoginMask;

// What a request carried, copied while it was open.
struct SRecordedRequest
{
    EExploreOperation operation = EExploreOperation::eCount;
    std::uint16_t serverId = 0;
    std::vector<CUUID> rows;
    std::uint16_t targetServerId = 0;
    CUUID targetFolder;
    std::vector<std::wstring> files;
    std::wstring archiveFile;
    std::wstring proposedName;
};

// Takes the place of the real operations through SetExploreOperations. A request ends here as a
// record, so no command of these tests moves, deletes or exports anything on the server by way of
// an operation.
class CRecordingTreeOperations : public kez::explore::IExploreOperations
{
public:
    // Everything is offered unless a test puts it into `unavailable`, which starts empty.
    bool IsAvailable(EExploreOperation operation) override { return !unavailable.count(operation); }
    bool Open(const kez::explore::SExploreOperationRequest& request) override
    {
        SRecordedRequest copy;
        copy.operation = request.operation;
        copy.serverId = request.serverId;
        // Rows of a class other than CRowFiles are skipped without a sign, so a record can hold
        // fewer rows than its request did.
        for (const CRow* row : request.rows)
            if (const auto* file = dynamic_cast<const CRowFiles*>(row))
                copy.rows.push_back(file->GetUUID());
        copy.targetServerId = request.targetServerId;
        copy.targetFolder = request.targetFolder;
        copy.files = request.files;
        copy.archiveFile = request.archiveFile;
        copy.proposedName = request.proposedName;
        opened.push_back(copy);
        return true;
    }
    std::set<EExploreOperation> unavailable;
    std::vector<SRecordedRequest> opened;
};

// The tree with what its commands call around it recorded.
class CCommandTree : public CVExploreViewServersAndFolders
{
public:
    // Not owned; it points at the fixture's list. Null stands for a tree without an auto login
    // list, a case one of the menu tests sets up.
    CAutoLoginServers* autoLogin = nullptr;
    std::vector<std::pair<std::uint16_t, CUUID>> searches;
    std::vector<CRowFiles> properties;
    std::vector<std::uint16_t> logOffs;
    std::set<int> heldKeys;

protected:
    // The list's side answers true without doing anything, so items can be selected and opened
    // although the window holds no list.
    bool LoadContainerInList(std::uint16_t, const CUUID&, bool, const CUUID&) override { return true; }
    void ClearServerInList(std::uint16_t) override {}
    bool SelectObjectInList(const CUUID&) override { return true; }
    CAutoLoginServers* GetAutoLoginServers() override { return autoLogin; }
    void SearchInFolder(std::uint16_t serverId, const CUUID& folder) override
    {
        searches.emplace_back(serverId, folder);
    }
    bool ShowPropertiesOfRow(CRowFiles& row) override
    {
        // Keeps a copy, because the row comes by reference and may not outlive the call.
        properties.push_back(row);
        return true;
    }
    bool LogOffServer(std::uint16_t serverId) override
    {
        logOffs.push_back(serverId);
        return true;
    }
    // Modifier keys come from `heldKeys`, not from the keyboard, so a test decides what is held
    // and real key presses cannot disturb it.
    bool IsKeyDown(int virtualKey) const override { return heldKeys.count(virtualKey) != 0; }
};

// The server "Studio" with the folder Alpha (holding Inner, which holds Deep) and the project
// "/data", attached to a tree in a plain window; every operation offered and recorded.
class ExploreTreeCommandsTest : public kez::test::ShellAppTest
{
protected:
    void SetUp() override
    {
        ShellAppTest::SetUp();
        CVDBConstants::DBERROR error;
        ASSERT_TRUE(kez::engine::ServerConnector::CreateServer(
            {"LOCALHOST", "Studio", kez::test::kPort, kez::test::kAdminPassword}, error))
            << error.GetText();
        ASSERT_TRUE(Start());
        const std::string admin(kez::test::kAdminPassword);
        connection = std::make_unique<CKezDbServer>(
            L"", L"", 0, CKezDbI::ePriorityHigh, L"NULL", CKezDbI::eAccessReadWrite,
            static_cast<CKezDbI::eReceiveNotification>(kLoginMask), L"NULL", 15000, true);
        ASSERT_TRUE(connection->OpenServerAny(L"Studio", L"localhost", kez::test::kPort))
            << connection->GetLastErrorStr();
        ASSERT_TRUE(connection->DoLogin(L"Administrator", std::wstring(admin.begin(), admin.end())));
        // The server's id is not chosen here: adding the connection makes the frame note it in
        // `attached`, and the size check ensures that front() is the id of this server.
        ASSERT_TRUE(app->AddToAvailableServers(connection.get(), true));
        ASSERT_EQ(frame.attached.size(), 1u);
        serverId = frame.attached.front();
        ASSERT_TRUE(KezServerData::AttachServer(*connection, serverId));
        displayName = CKezDbServerBase::GetDisplayName(connection.get());

        // A login of its own, apart from the tree's, so the tests can change the server behind the
        // tree's back and check results without asking the tree.
        ASSERT_TRUE(other.OpenServerAny("Studio", "LOCALHOST", kez::test::kPort));
        ASSERT_TRUE(other.Login("Administrator", kez::test::kAdminPassword));
        // A null uuid as the parent means the top level. Inner goes below Alpha and Deep below
        // Inner, which gives the three levels that the expand and collapse test needs.
        alpha = other.AddFolder(CUUID(), "Alpha");
        inner = other.AddFolder(alpha, "Inner");
        deep = other.AddFolder(inner, "Deep");
        data = other.GetUuidFolder("/data");
        reel = other.AddProject(CUUID(), "Reel");
        ASSERT_FALSE(alpha.IsNull() || inner.IsNull() || deep.IsNull() || data.IsNull() || reel.IsNull());

        // The entry carries the server's display name and is checked. Without an auto login list
        // the root has no menu at all, and the check mark makes its entry read "Disable".
        CRowServerCheckable entry(displayName, 1, DBVERSION(2, 0, 0, 0, false), 1, L"Administrator", L"", false, 0);
        entry.SetCheck(true);
        ASSERT_TRUE(autoLogin.Add(entry));

        // The clipboard is shared by the tests of a run; what an earlier one left there would
        // bring a paste entry into the menus.
        ClipboardUtility::EmptyClipboard();
        previousOperations = kez::explore::SetExploreOperations(&operations);
        ASSERT_TRUE(
            parent.CreateEx(0, nullptr, L"Parent", WS_OVERLAPPED | WS_VISIBLE, CRect(0, 0, 300, 500), nullptr, 0));
        tree = new CCommandTree;
        tree->autoLogin = &autoLogin;
        ASSERT_TRUE(tree->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 300, 500), &parent, 1));
        tree->SendInitialUpdate();
        // Attached after the folders were added, so that the first load already finds them.
        ASSERT_TRUE(tree->AttachServer(serverId, false));
        // Later code uses the item of Alpha without a check of its own, so SetUp stops here if the
        // top level was not loaded.
        ASSERT_NE(Item(alpha), nullptr);
    }

    void TearDown() override
    {
        // SetUp may have stopped at any ASSERT, so the tree and the connections are checked before
        // use. The tree goes first: it is a child of `parent` and works with the operations and
        // servers that are taken away below.
        if (tree)
            tree->DestroyWindow();
        parent.DestroyWindow();
        kez::explore::SetExploreOperations(previousOperations);
        if (annex) {
            KezServerData::DetachServer(*annex, annexId);
            CKezDbServers::Instance()->UnregisterServer(CKezDbServerBase::GetDisplayName(annex.get()));
        }
        // The server data and the registry let go of the connection here, before the base class
        // shuts down.
        if (connection) {
            KezServerData::DetachServer(*connection, serverId);
            CKezDbServers::Instance()->UnregisterServer(displayName);
        }
        ShellAppTest::TearDown();
        // The connections are freed last, because the application was given plain pointers to them
        // and ends in the base class's TearDown.
        annex.reset();
        connection.reset();
    }

    // Logs in to a second server "Annex" with the folder Bay and attaches it to the tree.
    void AddSecondServer()
    {
        // An ASSERT failing in this helper ends only the helper, and the calling test goes on.
        CVDBConstants::DBERROR error;
        ASSERT_TRUE(kez::engine::ServerConnector::CreateServer(
            {"LOCALHOST", "Annex", kez::test::kPort, kez::test::kAdminPassword}, error))
            << error.GetText();
        const std::string admin(kez::test::kAdminPassword);
        annex = std::make_unique<CKezDbServer>(L"", L"", 0, CKezDbI::ePriorityHigh, L"NULL", CKezDbI::eAccessReadWrite,
                                               static_cast<CKezDbI::eReceiveNotification>(kLoginMask), L"NULL", 15000,
                                               true);
        ASSERT_TRUE(annex->OpenServerAny(L"Annex", L"localhost", kez::test::kPort)) << annex->GetLastErrorStr();
        ASSERT_TRUE(annex->DoLogin(L"Administrator", std::wstring(admin.begin(), admin.end())));
        ASSERT_TRUE(app->AddToAvailableServers(annex.get(), false));
        // Studio's id is the first entry, so with two entries back() is the id of the new server.
        ASSERT_EQ(frame.attached.size(), 2u);
        annexId = frame.attached.back();
        ASSERT_TRUE(KezServerData::AttachServer(*annex, annexId));
        // Added through the new connection itself, because `other` is logged in to Studio. It
        // comes before the attach, so the tree's first load finds it.
        bay = annex->AddFolder(CUUID(), "Bay");
        ASSERT_FALSE(bay.IsNull());
        ASSERT_TRUE(tree->AttachServer(annexId, false));
        ASSERT_NE(tree->GetItemOfServerAndUUID(annexId, bay), nullptr);
    }

    CVTreeCtrlEx& Tc() { return tree->GetTreeCtrl(); }
    // Null when the tree has not loaded an item for the uuid, even if the server has the folder;
    // the tests use this to tell loaded levels from unloaded ones.
    HTREEITEM Item(const CUUID& uuid) { return tree->GetItemOfServerAndUUID(serverId, uuid); }
    // A server's root is indexed under the null uuid.
    HTREEITEM Root() { return Item(CUUID()); }
    bool Expanded(HTREEITEM item) { return (Tc().GetItemState(item, TVIS_EXPANDED) & TVIS_EXPANDED) != 0; }
    std::vector<std::wstring> ChildTexts(HTREEITEM item)
    {
        // Sees just the loaded direct children, in the tree's order; nothing is expanded or asked
        // of the server.
        std::vector<std::wstring> texts;
        for (HTREEITEM child = Tc().GetChildItem(item); child; child = Tc().GetNextSiblingItem(child))
            texts.push_back(Tc().GetItemText(child));
        return texts;
    }
    HTREEITEM ChildNamed(HTREEITEM item, const std::wstring& text)
    {
        for (HTREEITEM child = Tc().GetChildItem(item); child; child = Tc().GetNextSiblingItem(child))
            if (Tc().GetItemText(child) == text)
                return child;
        return nullptr;
    }
    void Command(HTREEITEM item, UINT id)
    {
        // The handlers work on the context item, not on the selection, so it has to be set before
        // they are called.
        tree->SetContextItem(item);
        // The delete entries form one unbroken range of ids with a handler of their own. An id
        // added between the two ends would be sent to that handler as well.
        if (id >= View::ID_TC_DELETE && id <= View::ID_TC_DELETE_ALL_REFERENCES)
            tree->OnPopupDelete(id);
        else
            tree->OnPopupTcServersAndFolders(id);
    }
    // Presses the key in the tree with the modifiers held; whether the view took it.
    bool Key(WPARAM key, std::set<int> held = {}, UINT message = WM_KEYDOWN)
    {
        // Replaced on each call, so leaving out `held` means that no modifier is down, whatever
        // the call before had set.
        tree->heldKeys = std::move(held);
        MSG msg{};
        msg.hwnd = Tc().GetSafeHwnd();
        msg.message = message;
        msg.wParam = key;
        // The message goes straight into the view's key handling and is never posted, so its
        // effect is complete when this returns. False means that the key would travel on to
        // others.
        return tree->PreTranslateMessage(&msg) != FALSE;
    }
    // Types the text into the open label editor and ends the edit with Return.
    bool Confirm(const std::wstring& text)
    {
        // Editors of earlier edits wait for their deferred deletion.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // findChild returns the first line edit it meets, so an editor left over from an earlier
        // edit could be taken for the open one.
        auto* editor = Tc().GetView() ? Tc().GetView()->findChild<QLineEdit*>() : nullptr;
        if (!Tc().IsEditing() || !editor)
            return false;
        editor->setText(QString::fromStdWString(text));
        // Return reaches the view through the key walk first, then ends the edit.
        kez::ui::InstallPreTranslateWalk();
        // A Ctrl left over from an earlier Key() would turn the Return into a different key
        // combination.
        tree->heldKeys.clear();
        QTest::keyClick(editor, Qt::Key_Return);
        // True tells that the edit ended, not that the name was accepted; a refused name closes
        // the editor too and opens it again later through EditingRestarts' message.
        return !Tc().IsEditing();
    }
    // Runs the loop until the tree edits a label again.
    bool EditingRestarts(int timeoutMs = 5000)
    {
        // The loop has to run, because the restart arrives as a posted message and not during the
        // call that refused the name.
        return RunLoopUntil([&] { return Tc().IsEditing() != FALSE; }, timeoutMs);
    }
    // Asks the server through the second login, not the tree, and gives a null uuid when there is
    // no such child.
    CUUID ServerChild(const CUUID& parentUuid, const char* name) { return other.GetUuid(parentUuid, name, 3, nullptr); }

    // The first member is destroyed last, so the servers' directory outlives the connections
    // declared below it.
    kez::test::TestServerRoot root{"naming"};
    std::unique_ptr<CKezDbServer> connection;
    std::uint16_t serverId = 0;
    std::wstring displayName;
    CKezDbI other;
    CUUID alpha, inner, deep, data, reel;
    std::unique_ptr<CKezDbServer> annex;
    std::uint16_t annexId = 0;
    CUUID bay;
    CAutoLoginServers autoLogin;
    CRecordingTreeOperations operations;
    kez::explore::IExploreOperations* previousOperations = nullptr;
    CWnd parent;
    CCommandTree* tree = nullptr;
};

// ---- The context menu ----

struct SMenuEntry
{
    bool present = false;
    bool enabled = false;
    std::wstring text;
};

SMenuEntry EntryOf(CMenu& popup, UINT id)
{
    SMenuEntry entry;
    const UINT state = popup.GetMenuState(id, MF_BYCOMMAND);
    // This value is the Windows answer for an id that is not in the menu. It has to be sorted out
    // first: with all bits set it would otherwise read as a grayed entry.
    if (state == 0xFFFFFFFF)
        return entry;
    entry.present = true;
    entry.enabled = (state & (MF_GRAYED | MF_DISABLED)) == 0;
    popup.GetMenuString(id, entry.text, MF_BYCOMMAND);
    return entry;
}

TEST_F(ExploreTreeCommandsTest, TheMenuOfEachKindOfItemShowsItsEntries)
{
    // Expanding Alpha loads Inner, which the cases need as an item, and makes Alpha's own entry
    // read "Collapse".
    Tc().Expand(Item(alpha), TVE_EXPAND);
    // The root's Open entry is expected to be grayed because the root is already selected.
    Tc().SelectItem(Root());
    // The values serve as indexes into the item array in the loop below, so both must keep the
    // same order: eInnerFolder is 2 and picks Item(inner).
    enum EKind
    {
        eRoot,
        eTopFolder,
        eInnerFolder,
        eTopProject,
        eOtherTopProject
    };
    // These markers are compared by value with `expected`. The angle brackets keep them apart from
    // the texts of real entries.
    const std::wstring removed = L"<removed>";
    const std::wstring grayed = L"<grayed>";
    const std::wstring enabled = L"<enabled>";
    struct Case
    {
        EKind kind;
        UINT id;
        std::wstring expected; // removed, grayed, enabled, or the enabled entry's text
    };
    const std::wstring name = displayName;
    const Case cases[] = {
        {eRoot, View::ID_TC_DELETE, L"&Logout from server '" + name + L"'..."},
        {eRoot, View::ID_TC_DELETE_EVERYWHERE_ELSE, removed},
        {eRoot, View::ID_TC_DELETE_PHYSICALLY, removed},
        {eRoot, View::ID_TC_DELETE_ALL_REFERENCES, removed},
        {eRoot, View::ID_TC_SET_EXPIRATION_DATE, removed},
        {eRoot, View::ID_TC_SET_CREATION_DATE, removed},
        {eRoot, View::ID_TC_RESAVE, removed},
        {eRoot, View::ID_TC_COMPRESS_IMAGES, removed},
        {eRoot, View::ID_TC_LOWERCASE, removed},
        {eRoot, View::ID_TC_DEPLOY_TASK, L"&Check server '" + name + L"'..."},
        {eRoot, View::ID_TC_ARCHIVE, L"Import from &archive...\tShift+Ctrl+A"},
        {eRoot, View::ID_TC_OWNER, L"&Disable server '" + name + L"' for Auto login..."},
        {eRoot, View::ID_TC_ACCESS, L"&Set text color for server '" + name + L"'..."},
        {eRoot, View::ID_TC_SEARCH, grayed}, // no search form here
        {eRoot, View::ID_TC_DEPLOY, grayed},
        {eRoot, View::ID_TC_MOVE_THIS, grayed},
        {eRoot, View::ID_TC_RENAME, grayed},
        {eRoot, View::ID_TC_PASTE, removed},
        {eRoot, View::ID_TC_OPEN, grayed}, // the selected item
        {eRoot, View::ID_TC_EXPAND, L"Collaps&e"},
        {eRoot, View::ID_TC_PROPERTIES, L"&Properties..."},
        {eTopFolder, View::ID_TC_ARCHIVE, grayed},
        {eTopFolder, View::ID_TC_DEPLOY, grayed}, // one server logged in
        {eTopFolder, View::ID_TC_NEW_PROJECT, grayed},
        {eTopFolder, View::ID_TC_NEW_FOLDER, L"&Folder\tCtrl+2"},
        {eTopFolder, View::ID_TC_RENAME, L"&Rename\tCtrl+R / F2"},
        {eTopFolder, View::ID_TC_DELETE, L"&Delete...\tDel"},
        {eTopFolder, View::ID_TC_DELETE_PHYSICALLY, L"Delete &physically (all folderlinks)...\tShift+Del"},
        {eTopFolder, View::ID_TC_OWNER, L"Set o&wner..."},
        {eTopFolder, View::ID_TC_SET_EXPIRATION_DATE, enabled},
        {eTopFolder, View::ID_TC_SEARCH, grayed},
        {eTopFolder, View::ID_TC_OPEN, enabled},
        {eTopFolder, View::ID_TC_EXPAND, L"Collaps&e"},
        {eTopFolder, View::ID_TC_LOWERCASE, removed},
        {eInnerFolder, View::ID_TC_ARCHIVE, L"Export to arc&hive...\tShift+Ctrl+A"},
        {eInnerFolder, View::ID_TC_EXPAND, L"&Expand"},
        {eInnerFolder, View::ID_TC_EXPAND_COMPLETELY, enabled},
        {eInnerFolder, View::ID_TC_COLLAPSE_COMPLETELY, grayed}, // nothing loaded below it
        {eTopProject, View::ID_TC_ARCHIVE, L"Export to arc&hive...\tShift+Ctrl+A"},
        {eOtherTopProject, View::ID_TC_ARCHIVE, L"Export to arc&hive...\tShift+Ctrl+A"},
        {eTopProject, View::ID_TC_NEW_PROJECT, L"&Project\tCtrl+1"},
        {eTopProject, View::ID_TC_EXPAND, grayed}, // no button
        {eTopProject, View::ID_TC_EXPAND_COMPLETELY, grayed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.kind) + " / " + std::to_string(c.id));
        const HTREEITEM items[] = {Root(), Item(alpha), Item(inner), Item(data), Item(reel)};
        tree->SetContextItem(items[c.kind]);
        CMenu menu;
        // The menu is built anew for each case, so what one item removed or grayed does not carry
        // over to the next.
        ASSERT_TRUE(tree->BuildPopupMenu(menu));
        CMenu* popup = menu.GetSubMenu(0);
        ASSERT_NE(popup, nullptr);
        const SMenuEntry entry = EntryOf(*popup, c.id);
        if (c.expected == removed) {
            EXPECT_FALSE(entry.present);
            continue;
        }
        ASSERT_TRUE(entry.present);
        // A literal text asks for an enabled entry with exactly that text, "<enabled>" leaves the
        // text open, and for a grayed entry just the state is checked.
        EXPECT_EQ(entry.enabled, c.expected != grayed);
        if (c.expected != grayed && c.expected != enabled) {
            EXPECT_EQ(entry.text, c.expected);
        }
    }
}

TEST_F(ExploreTreeCommandsTest, TheDefaultEntryOpensOrExpands)
{
    Tc().Expand(Item(alpha), TVE_EXPAND);
    struct Case
    {
        const char* name;
        CUUID uuid;
        bool select;
        UINT expected;
    };
    // The order matters: Reaching the project unselected comes before the case that selects it.
    // With the same item, selection alone takes the default away, since there is nothing left to
    // open or expand.
    for (const Case& c :
         {Case{"expanded", alpha, false, View::ID_TC_EXPAND}, Case{"with a button", inner, false, View::ID_TC_EXPAND},
          Case{"without a button", data, false, View::ID_TC_OPEN},
          Case{"selected without a button", data, true, 0xFFFFFFFF}}) {
        SCOPED_TRACE(c.name);
        if (c.select)
            Tc().SelectItem(Item(c.uuid));
        tree->SetContextItem(Item(c.uuid));
        CMenu menu;
        ASSERT_TRUE(tree->BuildPopupMenu(menu));
        // GetDefaultItem answers 0xFFFFFFFF when a menu has no default entry.
        EXPECT_EQ(menu.GetSubMenu(0)->GetDefaultItem(0, FALSE), c.expected);
    }
}

TEST_F(ExploreTreeCommandsTest, OperationsNotOfferedAreGrayedAndARootNeedsTheAutoLoginList)
{
    operations.unavailable = {EExploreOperation::eSetOwner, EExploreOperation::eDelete,
                              EExploreOperation::eDeletePhysically, EExploreOperation::eCheckServer};
    struct Case
    {
        bool root;
        UINT id;
        bool enabled;
    };
    // The two delete variants still offered stay apart from the two withheld ones, so each entry
    // follows its own operation. The root's delete entry stays enabled although eDelete is
    // withheld, because on a root it logs out.
    for (const Case& c : {Case{false, View::ID_TC_OWNER, false}, Case{false, View::ID_TC_DELETE, false},
                          Case{false, View::ID_TC_DELETE_PHYSICALLY, false},
                          Case{false, View::ID_TC_DELETE_EVERYWHERE_ELSE, true}, Case{false, View::ID_TC_ACCESS, true},
                          Case{true, View::ID_TC_DEPLOY_TASK, false}, Case{true, View::ID_TC_DELETE, true}}) {
        SCOPED_TRACE(c.id);
        tree->SetContextItem(c.root ? Root() : Item(alpha));
        CMenu menu;
        ASSERT_TRUE(tree->BuildPopupMenu(menu));
        const SMenuEntry entry = EntryOf(*menu.GetSubMenu(0), c.id);
        ASSERT_TRUE(entry.present);
        EXPECT_EQ(entry.enabled, c.enabled);
    }
    // Without the list a root gets no menu, and neither does a tree without a context item. Both
    // are reported by the result, not by an empty menu.
    tree->autoLogin = nullptr;
    tree->SetContextItem(Root());
    CMenu none;
    EXPECT_FALSE(tree->BuildPopupMenu(none));
    tree->SetContextItem(nullptr);
    CMenu noItem;
    EXPECT_FALSE(tree->BuildPopupMenu(noItem));
}

TEST_F(ExploreTreeCommandsTest, ThePasteEntryFollowsTheClipboard)
{
    Tc().Expand(Item(alpha), TVE_EXPAND);
    // Builds the menu afresh so that the entry reflects the clipboard at this moment. It uses
    // EXPECT because an ASSERT cannot stand in a function that returns a value.
    const auto pasteEntry = [&](HTREEITEM item) {
        tree->SetContextItem(item);
        CMenu menu;
        EXPECT_TRUE(tree->BuildPopupMenu(menu));
        return EntryOf(*menu.GetSubMenu(0), View::ID_TC_PASTE);
    };
    struct Case
    {
        DWORD mode;
        std::wstring text;
    };
    for (const Case& c : {Case{ClipboardUtility::kOperationMove, L"&Move here...\tCtrl+V"},
                          Case{ClipboardUtility::kOperationDuplicate, L"&Duplicate here...\tCtrl+V"},
                          Case{ClipboardUtility::kOperationLink, L"&Link here...\tCtrl+V"}}) {
        SCOPED_TRACE(c.mode);
        // Inner lies on the same server as the target, so all three modes are possible and only
        // the entry's text follows the mode.
        ASSERT_TRUE(ClipboardUtility::CopyOrDragTreeItemRowFiles(Tc(), Item(inner), c.mode, false));
        const SMenuEntry entry = pasteEntry(Item(data));
        ASSERT_TRUE(entry.present);
        EXPECT_TRUE(entry.enabled);
        EXPECT_EQ(entry.text, c.text);
        // This holds for objects of the same server; objects out of an archive may go into a root.
        EXPECT_FALSE(pasteEntry(Root()).present) << "server objects are not pasted into a root";
    }

    // Ctrl+C on a folder puts it on the clipboard for moving, like Ctrl+X.
    Tc().SelectItem(Item(alpha));
    EXPECT_TRUE(Key('C', {static_cast<int>(VK_CONTROL)}));
    EXPECT_EQ(pasteEntry(Item(data)).text, L"&Move here...\tCtrl+V");
    Tc().SelectItem(Root());
    EXPECT_FALSE(Key('X', {static_cast<int>(VK_CONTROL)})) << "a root is not put on the clipboard";

    // The clipboard takes ownership of the mime data, so it is not deleted here.
    auto* mime = new QMimeData;
    mime->setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/picture.png"))});
    QGuiApplication::clipboard()->setMimeData(mime);
    EXPECT_EQ(pasteEntry(Item(alpha)).text, L"&Paste (Import here)...\tCtrl+V");
    // Files from outside need a folder or project as their target, so a root offers nothing for
    // them.
    EXPECT_FALSE(pasteEntry(Root()).present);

    ClipboardUtility::EmptyClipboard();
    EXPECT_FALSE(pasteEntry(Item(alpha)).present);
}

// ---- Commands ----

TEST_F(ExploreTreeCommandsTest, CommandsHandTheirOperationOverWithTheItem)
{
    Tc().Expand(Item(alpha), TVE_EXPAND);
    struct Case
    {
        bool root;
        UINT id;
        EExploreOperation operation;
    };
    const Case cases[] = {
        {false, View::ID_TC_OWNER, EExploreOperation::eSetOwner},
        {false, View::ID_TC_ACCESS, EExploreOperation::eSetAccess},
        {false, View::ID_TC_SET_EXPIRATION_DATE, EExploreOperation::eSetExpirationDate},
        {false, View::ID_TC_COMPRESS_IMAGES, EExploreOperation::eCompressImages},
        {false, View::ID_TC_SET_CREATION_DATE, EExploreOperation::eSetCreationDate},
        {false, View::ID_TC_RESAVE, EExploreOperation::eResave},
        {false, View::ID_TC_DELETE, EExploreOperation::eDelete},
        {false, View::ID_TC_DELETE_EVERYWHERE_ELSE, EExploreOperation::eDeleteEverywhereElse},
        {false, View::ID_TC_DELETE_PHYSICALLY, EExploreOperation::eDeletePhysically},
        {false, View::ID_TC_DELETE_ALL_REFERENCES, EExploreOperation::eDeleteWithAllReferences},
        {false, View::ID_TC_ARCHIVE, EExploreOperation::eArchiveExport},
        {true, View::ID_TC_ARCHIVE, EExploreOperation::eArchiveImport},
        {true, View::ID_TC_DEPLOY_TASK, EExploreOperation::eCheckServer},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        // Cleared for each case, so the size check proves that one command makes exactly one
        // request and front() is the one it made.
        operations.opened.clear();
        Command(c.root ? Root() : Item(inner), c.id);
        ASSERT_EQ(operations.opened.size(), 1u);
        const SRecordedRequest& request = operations.opened.front();
        EXPECT_EQ(request.operation, c.operation);
        EXPECT_EQ(request.serverId, serverId);
        if (c.root) {
            // A root's command names its server but no rows and no target folder, while an item's
            // command carries that single item as its row.
            EXPECT_TRUE(request.rows.empty());
            EXPECT_TRUE(request.targetFolder.IsNull());
        } else {
            EXPECT_EQ(request.rows, std::vector<CUUID>{inner});
        }
    }
    // The same entry has two directions: on a root it imports into that server, on an item it
    // exports, and the item's name becomes the proposed file name.
    Command(Root(), View::ID_TC_ARCHIVE);
    EXPECT_EQ(operations.opened.back().targetServerId, serverId);
    Command(Item(inner), View::ID_TC_ARCHIVE);
    EXPECT_EQ(operations.opened.back().proposedName, L"Inner");
    Command(Item(data), View::ID_TC_ARCHIVE);
    EXPECT_EQ(operations.opened.back().operation, EExploreOperation::eArchiveExport);
    EXPECT_EQ(operations.opened.back().rows, std::vector<CUUID>{data});
    // The project was looked up as "/data" but is proposed as "data", without the slash.
    EXPECT_EQ(operations.opened.back().proposedName, L"data");
    Command(Item(reel), View::ID_TC_ARCHIVE);
    EXPECT_EQ(operations.opened.back().operation, EExploreOperation::eArchiveExport);
    EXPECT_EQ(operations.opened.back().rows, std::vector<CUUID>{reel});
    EXPECT_EQ(operations.opened.back().proposedName, L"Reel");

    // Not handed over: a top-level export, a direct copy with one server, the lower-case
    // conversion, a root's owner entry with nobody answering yes.
    operations.opened.clear();
    Command(Item(alpha), View::ID_TC_ARCHIVE);
    Command(Item(alpha), View::ID_TC_DEPLOY);
    Command(Item(alpha), View::ID_TC_LOWERCASE);
    // A root's owner entry asks before it changes the auto login, so the question needs an answer
    // that leaves the list alone.
    boxes.SetDefaultAnswer(IDNO);
    Command(Root(), View::ID_TC_OWNER);
    EXPECT_TRUE(operations.opened.empty());

    // Those the tree does itself or asks its neighbours for.
    Command(Root(), View::ID_TC_DELETE_PHYSICALLY);
    // On a root even the physical delete means logging off. The hook merely notes the id, so the
    // server stays attached for the steps below.
    EXPECT_EQ(tree->logOffs, std::vector<std::uint16_t>{serverId});
    Command(Item(alpha), View::ID_TC_SEARCH);
    EXPECT_TRUE(tree->searches.empty()) << "searched without a search form";
    {
        // A search form exists just as long as this object does; the command before the block had
        // none and must not search.
        kez::test::FakeExploreSearch form;
        Command(Item(alpha), View::ID_TC_SEARCH);
        Command(Root(), View::ID_TC_SEARCH);
    }
    ASSERT_EQ(tree->searches.size(), 2u);
    EXPECT_EQ(tree->searches[0], std::make_pair(serverId, alpha));
    // Searching from a root passes the null uuid, which stands for the whole server.
    EXPECT_EQ(tree->searches[1], std::make_pair(serverId, CUUID()));
    Command(Item(alpha), View::ID_TC_PROPERTIES);
    Command(Root(), View::ID_TC_PROPERTIES);
    ASSERT_EQ(tree->properties.size(), 2u);
    EXPECT_EQ(tree->properties[0].GetUUID(), alpha);
    // For a root the tree hands over a row with this fixed uuid and type 0, not the null uuid
    // under which the root is indexed.
    EXPECT_EQ(tree->properties[1].GetUUID(), CUUID("EEEEEEEE-EEEE-EEEE-EEEEEEEEEEEEEEEE"));
    EXPECT_EQ(tree->properties[1].GetType(), 0);
    Command(Item(data), View::ID_TC_OPEN);
    EXPECT_EQ(Tc().GetSelectedItem(), Item(data));
}

TEST_F(ExploreTreeCommandsTest, AnOperationNotOfferedSaysSoWhenReachedByKey)
{
    operations.unavailable = {EExploreOperation::eArchiveExport};
    Tc().Expand(Item(alpha), TVE_EXPAND);
    Tc().SelectItem(Item(inner));
    // A key does not pass through the menu, where the entry would be grayed, so the command itself
    // has to notice and say so. The key still counts as handled.
    EXPECT_TRUE(Key('A', {static_cast<int>(VK_CONTROL), static_cast<int>(VK_SHIFT)}));
    EXPECT_TRUE(operations.opened.empty());
    ASSERT_EQ(boxes.Count(), 1u);
    // The expected text comes from the same function the tree uses, so this checks which operation
    // is named and not the wording.
    EXPECT_EQ(boxes.Last().text, kez::explore::GetNotAvailableText(EExploreOperation::eArchiveExport));
}

TEST_F(ExploreTreeCommandsTest, TheAutoLoginEntryOfARootAsksAndIsWritten)
{
    // The answers are used up in order: the first command meets No and must leave the entry
    // checked, the second meets Yes.
    boxes.QueueAnswers({IDNO, IDYES});
    Command(Root(), View::ID_TC_OWNER);
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Last().text, L"Are you sure you want to disable server '" + displayName + L"' for Auto login?");
    EXPECT_TRUE(autoLogin.Find(displayName)->IsChecked());

    Command(Root(), View::ID_TC_OWNER);
    EXPECT_FALSE(autoLogin.Find(displayName)->IsChecked());
    // A second list read from the storage shows that the change was written, not just made in the
    // fixture's list.
    CAutoLoginServers stored;
    stored.Read();
    ASSERT_NE(stored.Find(displayName), nullptr);
    EXPECT_FALSE(stored.Find(displayName)->IsChecked());
}

// Takes the place of the colour dialog; returning true means that the user confirmed the colour.
bool ChooseTeal(CWnd*, unsigned long& color)
{
    color = RGB(0, 128, 128);
    return true;
}

TEST_F(ExploreTreeCommandsTest, ARootsTextColourIsChosenStoredAndShown)
{
    // The chooser is global, so it is put back right after the command, before any check that
    // could leave the test.
    const kez::preferences::ColorChooser previous = kez::preferences::SetColorChooser(&ChooseTeal);
    Command(Root(), View::ID_TC_ACCESS);
    kez::preferences::SetColorChooser(previous);
    EXPECT_EQ(CAutoLoginServers::GetTextColor(*autoLogin.Find(displayName)), RGB(0, 128, 128));
    CAutoLoginServers stored;
    stored.Read();
    ASSERT_NE(stored.Find(displayName), nullptr);
    EXPECT_EQ(CAutoLoginServers::GetTextColor(*stored.Find(displayName)), RGB(0, 128, 128));
    // The colour belongs to the server, so the folder and the project below the root have to show
    // it as well.
    for (HTREEITEM item : {Root(), Item(alpha), Item(data)})
        EXPECT_EQ(Tc().GetItemColor(item), RGB(0, 128, 128));
}

TEST_F(ExploreTreeCommandsTest, ExpandAndCollapseCompletely)
{
    Command(Item(alpha), View::ID_TC_EXPAND_COMPLETELY);
    // Expanding completely has to load as it goes: SetUp left Inner and Deep unloaded, and Deep
    // exists as an item only after both levels above it were opened.
    ASSERT_NE(Item(deep), nullptr);
    EXPECT_TRUE(Expanded(Item(alpha)));
    EXPECT_TRUE(Expanded(Item(inner)));
    // Taken with Deep loaded. Collapsing removes Deep and loads Inner again, so the index ends up
    // exactly one item smaller.
    const std::size_t loaded = tree->GetIndexedItemCount(serverId);

    // The loaded levels go; selecting the item again loads its first level only.
    Command(Item(alpha), View::ID_TC_COLLAPSE_COMPLETELY);
    EXPECT_FALSE(Expanded(Item(alpha)));
    EXPECT_EQ(Item(deep), nullptr);
    EXPECT_NE(Item(inner), nullptr);
    EXPECT_EQ(tree->GetIndexedItemCount(serverId), loaded - 1);
    EXPECT_TRUE(Tc().ItemHasChildren(Item(alpha)));
    EXPECT_EQ(Tc().GetSelectedItem(), Item(alpha));

    // One entry works in both directions: the first call expands Alpha, the same call again
    // collapses it.
    Command(Item(alpha), View::ID_TC_EXPAND);
    EXPECT_EQ(ChildTexts(Item(alpha)), std::vector<std::wstring>{L"Inner"});
    Command(Item(alpha), View::ID_TC_EXPAND);
    EXPECT_FALSE(Expanded(Item(alpha)));
}

// ---- Renaming and creating ----

TEST_F(ExploreTreeCommandsTest, ARenameReachesTheServerOrIsRefusedWithTheServersNameKept)
{
    // Gamma is put on the server to take the name that the first case tries. It sits beside Alpha
    // at the top level, which is where the clash is looked for.
    ASSERT_FALSE(other.AddFolder(CUUID(), "Gamma").IsNull());
    struct Case
    {
        std::wstring typed;
        bool withReturn;
        std::wstring box;  // empty: none
        std::wstring text; // the item's text afterwards
        bool restarts;
    };
    // The first three names are refused with a box and edited again. An edit left without Return
    // is dropped silently, and typing the present name changes nothing, so neither shows a box.
    const Case cases[] = {
        {L"Gamma", true,
         L"The folder could not be renamed!\nA folder/project 'Gamma' already exists in the current project!\n\nPlease "
         L"try with another name.",
         L"Gamma", true},
        {L"", true, L"The name must not be empty!", L"", true},
        {L"Bad|Name", true,
         L"This is not a valid name for the Database!\nA corrected version of the name you entered will be proposed "
         L"now!\n(All invalid characters will be replaced by '_'!)",
         L"Bad_Name", true},
        {L"Whatever", false, L"", L"Alpha", false},
        {L"Alpha", true, L"", L"Alpha", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        boxes.Clear();
        // Called directly, without an open editor, so that both the text and the way the edit
        // ended can be chosen for each case.
        tree->EndLabelEdit(Item(alpha), &c.typed, c.withReturn);
        if (c.box.empty()) {
            EXPECT_EQ(boxes.Count(), 0u);
        } else {
            ASSERT_EQ(boxes.Count(), 1u);
            EXPECT_EQ(boxes.Last().text, c.box);
            EXPECT_EQ(boxes.Last().caption, L"Error");
        }
        // After a refusal the item shows the proposal for the next attempt, not the server's name:
        // "Bad|Name" becomes "Bad_Name".
        EXPECT_EQ(Tc().GetItemText(Item(alpha)), c.text);
        // The restart is a posted message: a short wait shows that none comes.
        EXPECT_EQ(EditingRestarts(c.restarts ? 5000 : 200), c.restarts);
        // Cancels the restarted edit, so the next case does not begin with an open editor.
        Tc().EndEditLabelNow(TRUE);
        EXPECT_EQ(ServerChild(CUUID(), "Alpha"), alpha) << "the server's name is kept";
    }

    boxes.Clear();
    Tc().SelectItem(Item(alpha));
    // This time the whole way is used: the key opens the editor, the text is typed and Return ends
    // it. The new name then has to appear on the server, in the item's text and in its row.
    ASSERT_TRUE(Key(VK_F2));
    ASSERT_TRUE(Confirm(L"Beta"));
    EXPECT_EQ(boxes.Count(), 0u);
    EXPECT_EQ(ServerChild(CUUID(), "Beta"), alpha);
    EXPECT_EQ(Tc().GetItemText(Item(alpha)), L"Beta");
    EXPECT_EQ(tree->GetItemRow(Item(alpha))->GetName().GetText(), L"Beta");

    // A rename the server refuses (the folder went meanwhile) leaves the name as it was.
    ASSERT_TRUE(other.KillFile(alpha) >= 0);
    const std::wstring zeta = L"Zeta";
    boxes.Clear();
    tree->EndLabelEdit(Item(alpha), &zeta, true);
    // Only the beginning of the text is compared, by a search that may match at position 0 alone.
    // The rest is the server's own error text.
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Last().text.rfind(L"The folder/project could not be renamed!\n\nError:\n", 0), 0u)
        << boxes.Last().text;
    EXPECT_EQ(Tc().GetItemText(Item(alpha)), L"Beta");
}

TEST_F(ExploreTreeCommandsTest, ANewFolderIsMadeInPlaceUnderAFreeName)
{
    // Two names are taken on the server, so the first free one is "New_Folder(2)".
    ASSERT_FALSE(other.AddFolder(alpha, "New_Folder").IsNull());
    ASSERT_FALSE(other.AddFolder(alpha, "New_Folder(1)").IsNull());
    Command(Item(alpha), View::ID_TC_NEW_FOLDER);
    EXPECT_TRUE(Expanded(Item(alpha)));
    HTREEITEM temporary = ChildNamed(Item(alpha), L"New_Folder(2)");
    ASSERT_NE(temporary, nullptr);
    // Until the name is confirmed the item exists in the tree alone, which its row shows by the
    // server index 0.
    EXPECT_EQ(tree->GetItemRow(temporary)->GetServerIndex(), 0);
    EXPECT_TRUE(Tc().IsEditing());
    Tc().EndEditLabelNow(TRUE);
    EXPECT_EQ(ChildNamed(Item(alpha), L"New_Folder(2)"), nullptr) << "a cancelled creation removes the item";

    // A clash keeps the text and edits again; a free name is created and selected.
    Command(Item(alpha), View::ID_TC_NEW_FOLDER);
    // The cancelled attempts left nothing on the server, so the free name is the same each time
    // and does not climb to "New_Folder(3)".
    temporary = ChildNamed(Item(alpha), L"New_Folder(2)");
    ASSERT_NE(temporary, nullptr);
    Tc().EndEditLabelNow(TRUE);
    Command(Item(alpha), View::ID_TC_NEW_FOLDER);
    temporary = ChildNamed(Item(alpha), L"New_Folder(2)");
    ASSERT_NE(temporary, nullptr);
    boxes.Clear();
    // Confirm succeeds here because the editor closed; the box tells that the name was refused.
    ASSERT_TRUE(Confirm(L"Inner"));
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Last().text, L"The folder could not be created!\nA folder/project 'Inner' already exists in the "
                                 L"current folder\n\nPlease try with another name.");
    // The temporary item stays with the refused text, so the user can correct it and need not
    // start again.
    EXPECT_EQ(Tc().GetItemText(temporary), L"Inner");
    EXPECT_TRUE(EditingRestarts());
    Tc().EndEditLabelNow(TRUE);

    Command(Item(alpha), View::ID_TC_NEW_FOLDER);
    temporary = ChildNamed(Item(alpha), L"New_Folder(2)");
    ASSERT_NE(temporary, nullptr);
    ASSERT_TRUE(Confirm(L"Made"));
    const CUUID created = ServerChild(alpha, "Made");
    ASSERT_FALSE(created.IsNull());
    // Confirming turns the temporary item into one that is found under the uuid the server gave.
    ASSERT_NE(Item(created), nullptr);
    EXPECT_EQ(Tc().GetSelectedItem(), Item(created));
    EXPECT_EQ(tree->GetItemRow(Item(created))->GetType(), CRowFiles::kTypeFolder);
}

TEST_F(ExploreTreeCommandsTest, ProjectsAreMadeOnlyOutsideFolders)
{
    Tc().SelectItem(Item(alpha));
    // Ctrl+1 is taken by the tree although the result is just a message; no editor opens.
    EXPECT_TRUE(Key('1', {static_cast<int>(VK_CONTROL)}));
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Last().text, L"It is not allowed to create a project within a folder.");
    EXPECT_FALSE(Tc().IsEditing());

    Command(Root(), View::ID_TC_NEW_PROJECT);
    // No project has the default name yet, so it comes without a number.
    HTREEITEM temporary = ChildNamed(Root(), L"New_Project");
    ASSERT_NE(temporary, nullptr);
    ASSERT_TRUE(Confirm(L"Shots"));
    const CUUID created = ServerChild(CUUID(), "Shots");
    ASSERT_FALSE(created.IsNull());
    EXPECT_EQ(tree->GetItemRow(Item(created))->GetType(), CRowFiles::kTypeProject);
}

// ---- Keys ----

TEST_F(ExploreTreeCommandsTest, DeleteKeysChooseTheModeAndLeaveRootsAlone)
{
    const int ctrl = static_cast<int>(VK_CONTROL);
    const int shift = static_cast<int>(VK_SHIFT);
    const int alt = static_cast<int>(VK_MENU);
    struct Case
    {
        std::set<int> held;
        UINT message;
        EExploreOperation operation;
    };
    Tc().SelectItem(Item(alpha));
    // With Alt held the key arrives as WM_SYSKEYDOWN instead of WM_KEYDOWN. That path has to reach
    // the delete too, and Alt with Ctrl gives the plain delete, not the Ctrl variant.
    for (const Case& c : {Case{{}, WM_KEYDOWN, EExploreOperation::eDelete},
                          Case{{shift}, WM_KEYDOWN, EExploreOperation::eDeletePhysically},
                          Case{{ctrl}, WM_KEYDOWN, EExploreOperation::eDeleteEverywhereElse},
                          Case{{ctrl, shift}, WM_KEYDOWN, EExploreOperation::eDeleteWithAllReferences},
                          Case{{alt, ctrl}, WM_SYSKEYDOWN, EExploreOperation::eDelete}}) {
        operations.opened.clear();
        EXPECT_TRUE(Key(VK_DELETE, c.held, c.message));
        ASSERT_EQ(operations.opened.size(), 1u);
        EXPECT_EQ(operations.opened[0].operation, c.operation);
        EXPECT_EQ(operations.opened[0].rows, std::vector<CUUID>{alpha});
    }
    operations.opened.clear();
    Tc().SelectItem(Root());
    // The key is swallowed on a root: it neither deletes nor logs off, unlike the root's delete
    // entry in the menu, which logs out.
    EXPECT_TRUE(Key(VK_DELETE));
    EXPECT_TRUE(operations.opened.empty());
    EXPECT_TRUE(tree->logOffs.empty());
}

TEST_F(ExploreTreeCommandsTest, KeysReachTheirCommandsOnTheSelectedItem)
{
    const int ctrl = static_cast<int>(VK_CONTROL);
    const int shift = static_cast<int>(VK_SHIFT);
    Tc().SelectItem(Item(alpha));
    {
        // The form has to exist while the keys are pressed, since without one the tree does not
        // search.
        kez::test::FakeExploreSearch form;
        EXPECT_TRUE(Key('F', {ctrl}));
        EXPECT_TRUE(Key('S', {ctrl, shift}));
        EXPECT_TRUE(Key(0x72));
        EXPECT_FALSE(Key(0x72, {shift}));
    }
    // Three of the four presses search; the one with Shift is not taken and adds nothing.
    EXPECT_EQ(tree->searches.size(), 3u);

    EXPECT_TRUE(Key('D', {ctrl})) << "handled though one server gives no direct copy";
    EXPECT_FALSE(Key('D', {ctrl, shift}));
    EXPECT_TRUE(operations.opened.empty());

    EXPECT_TRUE(Key(VK_F2));
    EXPECT_TRUE(Tc().IsEditing());
    // Escape while editing ends the edit without taking the text.
    EXPECT_TRUE(Key(VK_ESCAPE));
    EXPECT_FALSE(Tc().IsEditing());
    EXPECT_EQ(Tc().GetItemText(Item(alpha)), L"Alpha");
    // F2 renames only without Shift; otherwise the key travels on and no editor opens.
    EXPECT_FALSE(Key(VK_F2, {shift}));
    EXPECT_FALSE(Tc().IsEditing());

    Tc().SelectItem(Root());
    // Refusing the key lets it travel on, unlike Ctrl+D above, which is taken even when it has
    // nothing to do.
    EXPECT_FALSE(Key('R', {ctrl})) << "a root is not renamed";
    EXPECT_TRUE(Key('Z', {ctrl}));
    EXPECT_TRUE(operations.opened.empty()) << "no deploy task for a root";

    // Keys outside the tree go on, but for the search.
    tree->heldKeys = {ctrl};
    // Built by hand because Key() always addresses the tree's window. The root is selected, so if
    // Ctrl+2 were taken from the parent window, a "New_Folder" would appear below it.
    MSG msg{};
    msg.hwnd = parent.GetSafeHwnd();
    msg.message = WM_KEYDOWN;
    msg.wParam = '2';
    EXPECT_FALSE(tree->PreTranslateMessage(&msg));
    EXPECT_EQ(ChildNamed(Root(), L"New_Folder"), nullptr);
}

// ---- The mouse ----

void SendMouse(QWidget* viewport, QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons held, QPoint pos)
{
    // `button` is the one that changed and `held` those down afterwards. sendEvent delivers before
    // it returns, so the event can live on the stack.
    QMouseEvent event(type, QPointF(pos), viewport->mapToGlobal(QPointF(pos)), button, held, {});
    QCoreApplication::sendEvent(viewport, &event);
}

TEST_F(ExploreTreeCommandsTest, AnItemDraggedOutOfTheTreeCarriesItsRow)
{
    RECT rect{};
    ASSERT_TRUE(Tc().GetItemRect(Item(alpha), &rect, TRUE));
    const QPoint start((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
    // Qt starts a drag only once the pointer has moved far enough, so the end lies 4 pixels beyond
    // that distance: with a distance of 10 it is 14 to the right.
    const QPoint end = start + QPoint(QApplication::startDragDistance() + 4, 0);
    std::vector<CUUID> dragged;
    // The hook runs in place of the modal drag loop and reads the data as a drop target would. It
    // writes into the local `dragged`, so it has to be removed before the test ends.
    SetDragHook([&](const DragRequest& request) {
        COleDataObject data(request.data);
        ClipboardUtility::CClipboardKezFiles object;
        if (ClipboardUtility::ReadKezObjectFromDataObject(data, object, true))
            for (const CRow* row : object.GetRows())
                dragged.push_back(dynamic_cast<const CRowFiles&>(*row).GetUUID());
        return DROPEFFECT_NONE;
    });
    QWidget* viewport = Tc().GetView()->viewport();
    SendMouse(viewport, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, start);
    // During a move no button changes, so the first argument is NoButton while the left one counts
    // as held.
    SendMouse(viewport, QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, end);
    SendMouse(viewport, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, end);
    SetDragHook(nullptr);
    EXPECT_EQ(dragged, std::vector<CUUID>{alpha});
}

TEST_F(ExploreTreeCommandsTest, ARightClickShowsTheMenuOfTheItemUnderThePointer)
{
    RECT rect{};
    ASSERT_TRUE(Tc().GetItemRect(Item(data), &rect, TRUE));
    const QPoint point((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
    QWidget* viewport = Tc().GetView()->viewport();
    // Moving the pointer can be refused by the platform, so its position is read back; without the
    // move the test would look at whatever lies under the real pointer.
    QCursor::setPos(viewport->mapToGlobal(point));
    if (QCursor::pos() != viewport->mapToGlobal(point))
        GTEST_SKIP() << "the platform does not move the pointer";

    // The menu runs modally: a timer reads it and chooses its search entry.
    kez::test::FakeExploreSearch form;
    // The entry is found by its full text, which also proves that the menu belongs to this project
    // and not to the selected root.
    const QString search = QStringLiteral("Search in 'data'...\tCtrl+S / Ctrl+F / F3");
    QStringList shown;
    QTimer chooser;
    // Ticks before the menu is open find no popup and return. `shown` collects the entries on each
    // tick that finds the menu, so it may hold them more than once.
    QObject::connect(&chooser, &QTimer::timeout, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu)
            return;
        for (QAction* action : menu->actions()) {
            shown.push_back(action->text());
            if (action->text() == search)
                menu->setActiveAction(action);
        }
        // Return chooses the active action, which the loop above set to the search entry.
        QTest::keyClick(menu, Qt::Key_Return);
    });
    // Started before the click, because the call that opens the menu may not return until the menu
    // closes.
    chooser.start(10);
    SendMouse(viewport, QEvent::MouseButtonPress, Qt::RightButton, Qt::RightButton, point);
    SendMouse(viewport, QEvent::MouseButtonRelease, Qt::RightButton, Qt::NoButton, point);
    // Waits for the command's effect, not for the menu. If it never comes, the entries seen so far
    // are printed.
    EXPECT_TRUE(RunLoopUntil([&] { return !tree->searches.empty(); }, 5000)) << shown.join(u'|').toStdString();
    chooser.stop();
    EXPECT_EQ(tree->GetContextItem(), Item(data));
    EXPECT_TRUE(shown.contains(search));
    ASSERT_EQ(tree->searches.size(), 1u);
    EXPECT_EQ(tree->searches[0], std::make_pair(serverId, data));
    EXPECT_EQ(Tc().GetSelectedItem(), Root()) << "the right click selects nothing";
}

TEST_F(ExploreTreeCommandsTest, ShiftF10AndTheMenuKeyOpenTheMenuOfTheSelectedItem)
{
    struct Case
    {
        WPARAM key;
        std::set<int> held;
        UINT message;
    };
    Tc().SelectItem(Item(alpha));
    for (const Case& c : {Case{VK_F10, {static_cast<int>(VK_SHIFT)}, WM_SYSKEYDOWN}, Case{VK_APPS, {}, WM_KEYDOWN}}) {
        SCOPED_TRACE(c.key);
        // Cleared so that the item found there afterwards must have been set by this key.
        tree->SetContextItem(nullptr);
        QStringList shown;
        QTimer closer;
        QObject::connect(&closer, &QTimer::timeout, [&] {
            if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
                for (const QAction* action : menu->actions())
                    shown.push_back(action->text());
                // The menu is modal: unless it is closed from the timer, the Key() call below
                // would not return.
                menu->close();
            }
        });
        closer.start(10);
        EXPECT_TRUE(Key(c.key, c.held, c.message));
        closer.stop();
        EXPECT_EQ(tree->GetContextItem(), Item(alpha));
        // No search form exists in this test; the entry is listed all the same, merely grayed.
        EXPECT_TRUE(shown.contains(QStringLiteral("Search in 'Alpha'...\tCtrl+S / Ctrl+F / F3")));
    }
    EXPECT_FALSE(Key(VK_APPS, {static_cast<int>(VK_MENU)})) << "not with Alt";
}

// ---- Paste and right drops ----

TEST_F(ExploreTreeCommandsTest, PasteHandsTheClipboardsObjectsToTheirOperation)
{
    Tc().Expand(Item(alpha), TVE_EXPAND);
    struct Case
    {
        DWORD mode;
        EExploreOperation operation;
    };
    // The mode stored with the objects decides the operation, not the target. Source and target
    // server are the same here, which all three modes allow.
    for (const Case& c : {Case{ClipboardUtility::kOperationMove, EExploreOperation::eMove},
                          Case{ClipboardUtility::kOperationDuplicate, EExploreOperation::eDuplicate},
                          Case{ClipboardUtility::kOperationLink, EExploreOperation::eLink}}) {
        SCOPED_TRACE(c.mode);
        operations.opened.clear();
        ASSERT_TRUE(ClipboardUtility::CopyOrDragTreeItemRowFiles(Tc(), Item(inner), c.mode, false));
        tree->PasteOnItem(Item(data));
        ASSERT_EQ(operations.opened.size(), 1u);
        const SRecordedRequest& request = operations.opened[0];
        EXPECT_EQ(request.operation, c.operation);
        EXPECT_EQ(request.serverId, serverId);
        EXPECT_EQ(request.rows, std::vector<CUUID>{inner});
        EXPECT_EQ(request.targetServerId, serverId);
        EXPECT_EQ(request.targetFolder, data);
    }
    operations.opened.clear();
    // The menu leaves the entry out for this target, and a direct paste has to refuse it as well,
    // without a request.
    tree->PasteOnItem(Root());
    EXPECT_TRUE(operations.opened.empty()) << "not into the source server's root";

    // HOME has to be set, since its value goes straight into a string. The picture is really
    // written, so the path on the clipboard names an existing file.
    const std::string picture = std::string(std::getenv("HOME")) + "/picture.png";
    std::ofstream(picture) << "pixels";
    auto* mime = new QMimeData;
    mime->setUrls({QUrl::fromLocalFile(QString::fromStdString(picture))});
    QGuiApplication::clipboard()->setMimeData(mime);
    Tc().SelectItem(Item(alpha));
    // Goes through the key this time, so the target is the selected item and not one passed in.
    EXPECT_TRUE(Key('V', {static_cast<int>(VK_CONTROL)}));
    ASSERT_EQ(operations.opened.size(), 1u);
    EXPECT_EQ(operations.opened[0].operation, EExploreOperation::eImportExternalFiles);
    EXPECT_EQ(operations.opened[0].targetFolder, alpha);
    EXPECT_EQ(operations.opened[0].files, std::vector<std::wstring>{std::wstring(picture.begin(), picture.end())});
}

TEST_F(ExploreTreeCommandsTest, PasteHandsOnEveryObjectOnTheClipboard)
{
    Tc().Expand(Item(alpha), TVE_EXPAND);
    const std::string archive = std::string(std::getenv("HOME")) + "/several.kza";
    // The content does not matter, but the file has to exist: a missing archive offers no paste.
    std::ofstream(archive) << "archive";
    const std::wstring archivePath(archive.begin(), archive.end());
    struct Case
    {
        DWORD mode;
        bool fromArchive;
        EExploreOperation operation;
    };
    // Objects out of an archive carry no mode and lead to an import; the other three follow their
    // mode.
    for (const Case& c : {Case{ClipboardUtility::kOperationMove, false, EExploreOperation::eMove},
                          Case{ClipboardUtility::kOperationDuplicate, false, EExploreOperation::eDuplicate},
                          Case{ClipboardUtility::kOperationLink, false, EExploreOperation::eLink},
                          Case{ClipboardUtility::kOperationNone, true, EExploreOperation::eArchiveImport}}) {
        SCOPED_TRACE(c.mode);
        operations.opened.clear();
        // The source is named by the archive's path or by the server's display name, and the last
        // argument tells which of the two it is.
        ClipboardUtility::CClipboardKezFiles objects(c.fromArchive ? archivePath : displayName, c.mode, c.fromArchive);
        for (const CUUID& uuid : {inner, deep, alpha})
            objects.AddRow(CRowFiles(serverId, uuid, L"Object", CRowFiles::kTypeFolder, 0, false));
        ASSERT_TRUE(ClipboardUtility::PutOnClipboardOrDrag(objects, false, nullptr));
        tree->PasteOnItem(Item(data));
        ASSERT_EQ(operations.opened.size(), 1u);
        EXPECT_EQ(operations.opened[0].operation, c.operation);
        // One request carries all three rows, in the order in which they were added: Alpha comes
        // last although it is the parent of the others.
        EXPECT_EQ(operations.opened[0].rows, (std::vector<CUUID>{inner, deep, alpha}));
        EXPECT_EQ(operations.opened[0].targetFolder, data);
    }
}

TEST_F(ExploreTreeCommandsTest, BetweenServersOnlyCopiesGoAndADirectCopyIsOffered)
{
    AddSecondServer();
    Tc().Expand(Item(alpha), TVE_EXPAND);
    HTREEITEM target = tree->GetItemOfServerAndUUID(annexId, bay);
    // Like the other paste helpers, but fixed to Bay on the second server.
    const auto pasteEntry = [&] {
        tree->SetContextItem(target);
        CMenu menu;
        EXPECT_TRUE(tree->BuildPopupMenu(menu));
        return EntryOf(*menu.GetSubMenu(0), View::ID_TC_PASTE);
    };

    ASSERT_TRUE(
        ClipboardUtility::CopyOrDragTreeItemRowFiles(Tc(), Item(inner), ClipboardUtility::kOperationDuplicate, false));
    EXPECT_EQ(pasteEntry().text, L"&Copy here (DDC!)...\tCtrl+V");
    tree->PasteOnItem(target);
    ASSERT_EQ(operations.opened.size(), 1u);
    // Between two servers a duplicate becomes a direct copy, and the request names different
    // servers as source and target.
    EXPECT_EQ(operations.opened[0].operation, EExploreOperation::eDeployDirectCopy);
    EXPECT_EQ(operations.opened[0].serverId, serverId);
    EXPECT_EQ(operations.opened[0].rows, std::vector<CUUID>{inner});
    EXPECT_EQ(operations.opened[0].targetServerId, annexId);
    EXPECT_EQ(operations.opened[0].targetFolder, bay);

    operations.opened.clear();
    ASSERT_TRUE(
        ClipboardUtility::CopyOrDragTreeItemRowFiles(Tc(), Item(inner), ClipboardUtility::kOperationMove, false));
    // The menu still offers the move; that it cannot cross servers is said only when the paste is
    // carried out.
    EXPECT_EQ(pasteEntry().text, L"&Move here...\tCtrl+V");
    tree->PasteOnItem(target);
    EXPECT_TRUE(operations.opened.empty());
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Last().text, L"The file on the clipboard is from another server.\nIt is not possible to link or "
                                 L"move files from one server to another.");

    boxes.Clear();
    // Two rows bring the plural text, and a link is refused between servers just as a move is.
    ClipboardUtility::CClipboardKezFiles two(displayName, ClipboardUtility::kOperationLink, false);
    two.AddRow(*tree->GetItemRow(Item(inner)));
    two.AddRow(*tree->GetItemRow(Item(data)));
    ASSERT_TRUE(ClipboardUtility::PutOnClipboardOrDrag(two, false, nullptr));
    tree->PasteOnItem(target);
    EXPECT_TRUE(operations.opened.empty());
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Last().text, L"The files on the clipboard are from another server.\nIt is not possible to link "
                                 L"or move files from one server to another.");

    // With two servers the direct copy of a folder is offered; its targets are asked later.
    tree->SetContextItem(Item(alpha));
    CMenu menu;
    ASSERT_TRUE(tree->BuildPopupMenu(menu));
    EXPECT_TRUE(EntryOf(*menu.GetSubMenu(0), View::ID_TC_DEPLOY).enabled);
    Command(Item(alpha), View::ID_TC_DEPLOY);
    ASSERT_EQ(operations.opened.size(), 1u);
    EXPECT_EQ(operations.opened[0].operation, EExploreOperation::eDeployDirectCopy);
    // Server id 0 and the null folder mean that no target has been chosen yet, unlike the paste
    // above, which brought its own.
    EXPECT_EQ(operations.opened[0].targetServerId, 0);
    EXPECT_TRUE(operations.opened[0].targetFolder.IsNull());
}

TEST_F(ExploreTreeCommandsTest, ArchivesOnTheClipboardAreImportedIntoTheItem)
{
    const std::string home = std::getenv("HOME");
    const std::string archive = home + "/shots.kza";
    std::ofstream(archive) << "archive";
    const std::wstring archivePath(archive.begin(), archive.end());
    // Uses EXPECT for the build because the lambda returns the entry, which rules out an ASSERT.
    const auto pasteEntry = [&](HTREEITEM item) {
        tree->SetContextItem(item);
        CMenu menu;
        EXPECT_TRUE(tree->BuildPopupMenu(menu));
        return EntryOf(*menu.GetSubMenu(0), View::ID_TC_PASTE);
    };

    // A whole archive.
    ASSERT_TRUE(ClipboardUtility::CopyOrDragRowArchive(CRowExternalFile(archivePath), ClipboardUtility::kOperationNone,
                                                       false, nullptr));
    // The entry names the archive by its file name alone, while the request below carries the full
    // path.
    EXPECT_EQ(pasteEntry(Item(alpha)).text, L"&Paste (Import archive 'shots.kza')...\tCtrl+V");
    tree->PasteOnItem(Item(alpha));
    ASSERT_EQ(operations.opened.size(), 1u);
    EXPECT_EQ(operations.opened[0].operation, EExploreOperation::eArchiveImport);
    EXPECT_EQ(operations.opened[0].archiveFile, archivePath);
    EXPECT_EQ(operations.opened[0].targetFolder, alpha);

    // Objects out of an archive, also into a root.
    operations.opened.clear();
    ClipboardUtility::CClipboardKezFiles objects(archivePath, ClipboardUtility::kOperationNone, true);
    // The server id is 0 because the object comes out of a file and belongs to no server yet.
    objects.AddRow(CRowFiles(0, inner, L"Inner", CRowFiles::kTypeFolder, 0, false));
    ASSERT_TRUE(ClipboardUtility::PutOnClipboardOrDrag(objects, false, nullptr));
    EXPECT_EQ(pasteEntry(Root()).text, L"&Paste (Import from archive 'shots.kza')...\tCtrl+V");
    tree->PasteOnItem(Root());
    ASSERT_EQ(operations.opened.size(), 1u);
    EXPECT_EQ(operations.opened[0].operation, EExploreOperation::eArchiveImport);
    EXPECT_EQ(operations.opened[0].rows, std::vector<CUUID>{inner});
    EXPECT_EQ(operations.opened[0].archiveFile, archivePath);
    // The null folder stands for the root, so the import goes to the server's top level.
    EXPECT_TRUE(operations.opened[0].targetFolder.IsNull());

    // An archive file that is not there offers nothing.
    ClipboardUtility::CClipboardKezFiles missing(archivePath + L".gone", ClipboardUtility::kOperationNone, true);
    missing.AddRow(CRowFiles(0, inner, L"Inner", CRowFiles::kTypeFolder, 0, false));
    ASSERT_TRUE(ClipboardUtility::PutOnClipboardOrDrag(missing, false, nullptr));
    // The rows are on the clipboard as before, so the missing file alone makes the entry
    // disappear.
    EXPECT_FALSE(pasteEntry(Item(alpha)).present);
}

TEST_F(ExploreTreeCommandsTest, RightDropCommandsImportTheStoredFilesOrDropThem)
{
    // This test never creates these files: the command passes the paths on and leaves opening them
    // to the operation.
    CRowExternalFile first(L"/tmp/in/a.png");
    CRowExternalFile second(L"/tmp/in/b.tif");
    const std::vector<CRowExternalFile*> rows{&first, &second};

    tree->SetRightDragData(Item(alpha), rows);
    ASSERT_TRUE(tree->HasRightDragData());
    // For files from outside the link command of the right drop leads to an import, into the
    // target stored with the files.
    tree->OnPopupTcServersAndFoldersRightDrag(View::ID_TC_RDRAG_LINK);
    ASSERT_EQ(operations.opened.size(), 1u);
    EXPECT_EQ(operations.opened[0].operation, EExploreOperation::eImportExternalFiles);
    EXPECT_EQ(operations.opened[0].serverId, serverId);
    EXPECT_EQ(operations.opened[0].targetFolder, alpha);
    EXPECT_EQ(operations.opened[0].files, (std::vector<std::wstring>{L"/tmp/in/a.png", L"/tmp/in/b.tif"}));
    // The command uses the stored drop up, so a second one cannot import the same files again.
    EXPECT_FALSE(tree->HasRightDragData());
    EXPECT_TRUE(tree->GetRightDragRows().empty());

    operations.opened.clear();
    tree->SetRightDragData(Item(alpha), rows);
    // Cancelling empties the store too, which the link command after it proves: it finds nothing
    // and makes no request.
    tree->OnPopupTcServersAndFoldersRightDrag(View::ID_TC_RDRAG_CANCEL);
    EXPECT_FALSE(tree->HasRightDragData());
    tree->OnPopupTcServersAndFoldersRightDrag(View::ID_TC_RDRAG_LINK);
    EXPECT_TRUE(operations.opened.empty()) << "nothing is stored any more";

    // The stored target outlives its item.
    tree->SetRightDragData(Item(alpha), rows);
    // The item goes between the drop and the command. The request still names Alpha, so the store
    // has to keep the folder's uuid and not depend on the item's handle.
    Tc().DeleteItem(Item(alpha));
    tree->OnPopupTcServersAndFoldersRightDrag(View::ID_TC_RDRAG_LINK);
    ASSERT_EQ(operations.opened.size(), 1u);
    EXPECT_EQ(operations.opened[0].targetFolder, alpha);
}

} // namespace
